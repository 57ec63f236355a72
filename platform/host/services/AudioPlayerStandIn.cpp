/*
 * Serves one connected client in a single loop: serve waits in poll for bytes, for the end of the
 * current play time or for the wake descriptor, then cuts the received bytes into frames and acts
 * on each. Playing is no more than a flag and a deadline, both local to serve, so a new connection
 * starts idle with an empty buffer. Each end of a text goes through report, which chooses between
 * the socket and the status sink.
 */
#include "AudioPlayerStandIn.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qzhost {

namespace {

const std::uint16_t PLAYED = 0x0802;
const std::uint16_t ABORTED = 0x0804;
const std::size_t HEADER = 4;

std::uint16_t uint16At(const std::string& bytes, std::size_t at) {
    // Low byte first: 02 08 gives 0x0802. The casts keep bytes from 0x80 up from being
    // sign-extended. The caller must make sure that at + 1 is inside the string.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

bool sendStatus(int client, std::uint16_t status) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(status & 0xFF),
                                    static_cast<unsigned char>(status >> 8)};
    // MSG_NOSIGNAL turns a closed peer into a failed send, which ends serve, rather than a SIGPIPE
    // that would end the process.
    return ::send(client, bytes, sizeof(bytes), MSG_NOSIGNAL) == 2;
}

}  // namespace

AudioPlayerStandIn::AudioPlayerStandIn(std::uint16_t port, std::chrono::milliseconds playTime,
                                       StatusSink statusSink)
    : LoopbackStandIn("audio player", "QZ_AUDIO_JOURNAL"),
      m_playTime(playTime),
      m_statusSink(std::move(statusSink)) {
    // Comes last so that the play time and the sink are set before serve can use them.
    begin(port, DEFAULT_PORT, PORT_OPTION);
}

AudioPlayerStandIn::~AudioPlayerStandIn() { end(); }

bool AudioPlayerStandIn::report(int client, std::uint16_t status) {
    if (!m_statusSink) return sendStatus(client, status);
    // The sink takes the status without its 0x0800 base: PLAYED becomes 2 and ABORTED becomes 4.
    m_statusSink(status - 0x0800);
    return true;
}

// Plays one text at a time; its status goes out when its time is over or a stop ends it.
// Returns false when the host stops, true when the peer went away.
bool AudioPlayerStandIn::serve(int client) {
    typedef std::chrono::steady_clock Clock;
    std::string pending;
    bool playing = false;
    Clock::time_point playedAt;
    for (;;) {
        int timeout = -1;
        if (playing) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(playedAt - Clock::now());
            // A deadline already past must give 0, because poll takes a negative timeout as
            // waiting without end.
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        pollfd fds[2] = {{client, POLLIN, 0}, {wakeDescriptor(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) return true;
        if (fds[1].revents != 0) return false;
        // Checked before any bytes are read, so a stop that arrives once the time is over finds
        // nothing playing and the text gets one status, played.
        if (playing && Clock::now() >= playedAt) {
            playing = false;
            journal("played");
            if (!report(client, PLAYED)) return true;
        }
        // Without an event on the client, recv would block and hold up both the deadline and the
        // wake descriptor.
        if (ready <= 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        char buffer[4096];
        const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) return true;
        pending.append(buffer, static_cast<std::size_t>(got));
        // TCP may split or join frames, so bytes stay in pending until a whole frame is there: 01
        // 00 03 00 needs three more bytes, seven in all. The first test must stay first, as the
        // size can be read only once the header is complete.
        while (pending.size() >= HEADER && pending.size() >= HEADER + uint16At(pending, 2)) {
            const std::uint16_t type = uint16At(pending, 0);
            const std::size_t size = uint16At(pending, 2);
            const std::string payload = pending.substr(HEADER, size);
            pending.erase(0, HEADER + size);
            // A settings frame whose payload is not four bytes long falls through to the last
            // branch and is logged as unknown frame 0.
            if (type == 0 && payload.size() == 4) {
                const std::uint32_t value = uint16At(payload, 0) | (uint16At(payload, 2) << 16);
                journal("settings " + std::to_string(value));
            } else if (type == 1) {
                // A text that is still playing is cut short by the next one, as if stopped.
                if (playing) {
                    journal("aborted");
                    if (!report(client, ABORTED)) return true;
                }
                // The link puts a space before every text.
                journal("speak " + (payload.compare(0, 1, " ") == 0 ? payload.substr(1) : payload));
                playing = true;
                playedAt = Clock::now() + m_playTime;
            } else if (type == 2) {
                journal("stop");
                if (playing) {
                    playing = false;
                    journal("aborted");
                    if (!report(client, ABORTED)) return true;
                }
            } else {
                journal("unknown frame " + std::to_string(type));
            }
        }
    }
}

}  // namespace qzhost
