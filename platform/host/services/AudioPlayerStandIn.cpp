#include "AudioPlayerStandIn.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qzhost {

namespace {

const std::uint16_t PLAYED = 0x0802;
const std::uint16_t ABORTED = 0x0804;
const std::size_t HEADER = 4;

std::uint16_t uint16At(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

bool sendStatus(int client, std::uint16_t status) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(status & 0xFF),
                                    static_cast<unsigned char>(status >> 8)};
    return ::send(client, bytes, sizeof(bytes), MSG_NOSIGNAL) == 2;
}

}  // namespace

std::uint16_t AudioPlayerStandIn::portFromArguments(int argc, char** argv) {
    const char prefix[] = "--IVI.audio_player_port=";
    std::uint16_t port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, sizeof(prefix) - 1) != 0) continue;
        char* end = nullptr;
        const unsigned long value = std::strtoul(argv[i] + sizeof(prefix) - 1, &end, 10);
        if (end != nullptr && *end == '\0' && value > 0 && value <= 0xFFFF)
            port = static_cast<std::uint16_t>(value);
    }
    return port;
}

AudioPlayerStandIn::AudioPlayerStandIn(std::uint16_t port, std::chrono::milliseconds playTime)
    : m_playTime(playTime) {
    if (const char* file = std::getenv("QZ_AUDIO_JOURNAL")) m_journalFile = file;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    m_wakeRead = pipeEnds[0];
    m_wakeWrite = pipeEnds[1];
    const bool listening = port != 0 ? listenOn(port) : listenOn(DEFAULT_PORT) || listenOn(0);
    if (!listening) {
        std::fprintf(stderr, "qz_host: no audio player on port %u: %s\n",
                     static_cast<unsigned>(port), std::strerror(errno));
        return;
    }
    std::fprintf(stderr, "qz_host: audio player on 127.0.0.1:%u\n", static_cast<unsigned>(m_port));
    m_thread = std::thread(&AudioPlayerStandIn::run, this);
}

bool AudioPlayerStandIn::listenOn(std::uint16_t port) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return false;
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listen, 1) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        ::close(m_listen);
        m_listen = -1;
        errno = error;
        return false;
    }
    m_port = ntohs(address.sin_port);
    return true;
}

AudioPlayerStandIn::~AudioPlayerStandIn() {
    if (m_wakeWrite >= 0) {
        const char stop = 's';
        (void)!::write(m_wakeWrite, &stop, 1);
    }
    if (m_thread.joinable()) m_thread.join();
    for (int fd : {m_listen, m_wakeRead, m_wakeWrite})
        if (fd >= 0) ::close(fd);
}

void AudioPlayerStandIn::run() {
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const bool stopping = !serve(client);
        ::close(client);
        if (stopping) return;
    }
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
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        pollfd fds[2] = {{client, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) return true;
        if (fds[1].revents != 0) return false;
        if (playing && Clock::now() >= playedAt) {
            playing = false;
            journal("played");
            if (!sendStatus(client, PLAYED)) return true;
        }
        if (ready <= 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        char buffer[4096];
        const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) return true;
        pending.append(buffer, static_cast<std::size_t>(got));
        while (pending.size() >= HEADER && pending.size() >= HEADER + uint16At(pending, 2)) {
            const std::uint16_t type = uint16At(pending, 0);
            const std::size_t size = uint16At(pending, 2);
            const std::string payload = pending.substr(HEADER, size);
            pending.erase(0, HEADER + size);
            if (type == 0 && payload.size() == 4) {
                const std::uint32_t value = uint16At(payload, 0) | (uint16At(payload, 2) << 16);
                journal("settings " + std::to_string(value));
            } else if (type == 1) {
                // A text that is still playing is cut short by the next one, as if stopped.
                if (playing) {
                    journal("aborted");
                    if (!sendStatus(client, ABORTED)) return true;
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
                    if (!sendStatus(client, ABORTED)) return true;
                }
            } else {
                journal("unknown frame " + std::to_string(type));
            }
        }
    }
}

void AudioPlayerStandIn::journal(const std::string& line) {
    std::fprintf(stderr, "qz_host: audio player: %s\n", line.c_str());
    if (m_journalFile.empty()) return;
    std::ofstream out(m_journalFile, std::ios::app);
    out << line << '\n';
}

}  // namespace qzhost
