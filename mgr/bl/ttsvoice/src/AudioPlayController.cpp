#include "ttsvoice/AudioPlayController.h"

#include "common/LoopbackConnect.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bl {
namespace mgr {
namespace tts {

namespace {

typedef std::unique_lock<std::mutex> Lock;
typedef std::chrono::steady_clock Clock;

const std::chrono::milliseconds RETRY(500);
// The middleware needs a second between giving the channel back and handing it out.
const std::uint32_t CHANNEL_SPACING_MS = 1000;

void putUint16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// The monotonic clock in milliseconds, as the channel spacing counts them.
std::uint32_t monotonicMs() {
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

std::string uint32Bytes(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}

int msUntil(Clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// The shorter of two poll time-outs, -1 being none.
int sooner(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

}  // namespace

AudioPlayController::AudioPlayController(std::uint16_t port)
    : m_logContext("AudioPlayController"),
      m_port(port != 0 ? port : common::configuredPort("audio_player_port", DEFAULT_PORT)),
      m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_wakeFd < 0) {
        m_logContext.warn("no wake descriptor (%s): a waiting text may go up to %u ms late",
                          std::strerror(errno), static_cast<unsigned>(RETRY.count()));
    }
}

AudioPlayController::~AudioPlayController() {
    if (m_navMiddleware != nullptr && m_listening)
        m_navMiddleware->unregisterNavMiddlewareListener(this);
    // From here the reader sends no waiting text and reports nothing.
    m_stopping = true;
    {
        Lock order(m_textMutex);
        // Nobody is left to hear an outcome.
        dropWaitingText("dropped at shutdown", false);
        m_abortsToReport = 0;
        switchAudioChannel(false);
    }
    wakeReader();
    {
        Lock lock(m_mutex);
        // Also wakes a reader that has no wake descriptor; the reader closes the socket.
        if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
    }
    if (m_reader.joinable()) m_reader.join();
    Lock lock(m_mutex);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

std::string AudioPlayController::frame(std::uint16_t type, const std::string& payload) {
    std::string out;
    putUint16(out, type);
    putUint16(out, static_cast<std::uint16_t>(payload.size()));
    out += payload;
    return out;
}

void AudioPlayController::start() {
    if (m_reader.joinable()) return;
    if (m_navMiddleware != nullptr) {
        if (m_navMiddleware->isConnected()) {
            m_logContext.debug("ttsvoice middleware was already connected.");
            Lock order(m_textMutex);
            switchAudioChannel(false);
        } else {
            m_logContext.debug("ttsvoice middleware is not connected.");
            // Its connection gives the channel back.
            m_navMiddleware->registerNavMiddlewareListener(this);
            m_listening = true;
        }
    }
    m_logContext.debug("audioplayController start.");
    bool created = true;
    try {
        m_reader = std::thread(&AudioPlayController::readLoop, this);
    } catch (const std::system_error&) {
        created = false;
    }
    m_logContext.debug("Thread create : ret=%sthis=%p", created ? "success" : "failed",
                       static_cast<void*>(this));
}

bool AudioPlayController::isConnected() {
    Lock lock(m_mutex);
    return m_fd >= 0;
}

void AudioPlayController::startVoice(const std::vector<std::string>& contexts) {
    std::string text = " ";
    for (const std::string& context : contexts) {
        if (context.find("navdata") == std::string::npos) text += context;
    }
    if (text.size() > 1) {
        m_logContext.debug("BL -> startVoice[vector] strings. length=%u, count = %u",
                           static_cast<unsigned>(text.size()),
                           static_cast<unsigned>(contexts.size()));
    } else {
        m_logContext.debug("BL -> startVoice[vector] strings. length = 0, cancel voice, count = %u",
                           static_cast<unsigned>(contexts.size()));
    }
    sendText(text);
}

void AudioPlayController::sendText(const std::string& text) {
    if (!isConnected()) {
        m_logContext.debug("BL -> startVoice, connect=false");
        return;
    }
    std::string payload = text;
    if (payload.size() > MAX_PAYLOAD) {
        // The size field cannot say more; the rest would be read as further frames.
        m_logContext.warn("text of %u bytes cut to %u", static_cast<unsigned>(payload.size()),
                          static_cast<unsigned>(MAX_PAYLOAD));
        payload.resize(MAX_PAYLOAD);
    }
    Lock order(m_textMutex);
    // The newest announcement is the one to hear.
    dropWaitingText("replaced by a newer one", false);
    const std::uint32_t wait = channelWaitMs();
    if (wait == 0) {
        speak(payload);
        return;
    }
    // The reader sends it when the second is over, so that the caller's thread goes on.
    m_waitingText.swap(payload);
    m_textWaiting = true;
    m_logContext.debug("text waits %u ms for the audio channel", static_cast<unsigned>(wait));
    wakeReader();
}

void AudioPlayController::speak(const std::string& payload) {
    if (!isConnected()) {
        m_logContext.debug("BL -> startVoice, connect=false");
        return;
    }
    switchAudioChannel(true);
    if (sendFrame(SPEAK_TEXT, payload)) {
        m_logContext.debug("write successed: (type=%u,size=%u,string=%s)",
                           static_cast<unsigned>(SPEAK_TEXT), static_cast<unsigned>(payload.size()),
                           payload.c_str());
    }
}

void AudioPlayController::dropWaitingText(const char* why, bool reportAbort) {
    if (!m_textWaiting) return;
    m_logContext.debug("waiting text %s: %s", why, m_waitingText.c_str());
    m_textWaiting = false;
    m_waitingText.clear();
    if (!reportAbort) return;
    ++m_abortsToReport;
    wakeReader();
}

void AudioPlayController::stopVoice() {
    Lock order(m_textMutex);
    // Never heard, but its outcome is still reported, as for a text the player stops (also
    // when the connection is gone: the TTS controller waits for it).
    dropWaitingText("cancelled by a stop", true);
    if (!isConnected()) {
        m_logContext.debug("BL -> stopVoice, connect=false");
        return;
    }
    m_logContext.debug("BL -> stopVoice, connect=true");
    switchAudioChannel(false);
    sendFrame(STOP, std::string());
}

void AudioPlayController::setVoiceSettings(std::uint32_t language, std::uint32_t tone) {
    if (!isConnected()) {
        m_logContext.debug("BL -> startVoice, connect=false");
        return;
    }
    if (sendFrame(VOICE_SETTINGS, uint32Bytes(language | tone))) {
        m_logContext.debug("write successed: (country=%u,gender=%u)", language, tone);
    }
}

void AudioPlayController::onConnectOutside() {
    Lock order(m_textMutex);
    switchAudioChannel(false);
}

std::uint32_t AudioPlayController::channelWaitMs() const {
    if (m_navMiddleware == nullptr) return 0;
    const std::uint32_t elapsed = monotonicMs() - m_lastReleaseMs;
    return elapsed < CHANNEL_SPACING_MS ? CHANNEL_SPACING_MS - elapsed : 0;
}

void AudioPlayController::switchAudioChannel(bool acquire) {
    if (m_navMiddleware == nullptr) return;
    // Callers keep the spacing (channelWaitMs): the channel is never waited for here.
    const std::uint32_t current = monotonicMs();
    m_logContext.debug("request channel by middleware %s, last ms=%u, cur ms=%u",
                       acquire ? "true" : "false", static_cast<unsigned>(m_lastReleaseMs),
                       static_cast<unsigned>(current));
    m_navMiddleware->sendStateFlag(!acquire);
    if (!acquire) m_lastReleaseMs = current;
}

bool AudioPlayController::sendFrame(std::uint16_t type, const std::string& payload) {
    const std::string bytes = frame(type, payload);
    Lock lock(m_mutex);
    if (m_fd < 0) return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::send(m_fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // The frame is dropped; the reader notices a lost connection.
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool AudioPlayController::connectOnce() {
    std::string error;
    // The wake descriptor ends an attempt at once, so a stop does not wait for it. A wake
    // from before is taken first (the loop serves the waiting text after every attempt);
    // the stop's own is set after m_stopping.
    drainWake();
    if (m_stopping) return false;
    const int fd = common::connectLoopback(m_port, error, m_wakeFd);
    if (fd < 0) {
        m_logContext.debug("socket error:%s", error.c_str());
        return false;
    }
    Lock lock(m_mutex);
    if (m_stopping) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void AudioPlayController::closeConnection() {
    Lock lock(m_mutex);
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_fd = -1;
    }
}

int AudioPlayController::descriptor() {
    Lock lock(m_mutex);
    return m_fd;
}

void AudioPlayController::wakeReader() {
    if (m_wakeFd < 0) return;
    const std::uint64_t one = 1;
    // A full counter has woken the reader already.
    while (::write(m_wakeFd, &one, sizeof(one)) < 0 && errno == EINTR) {
    }
}

void AudioPlayController::drainWake() {
    if (m_wakeFd < 0) return;
    std::uint64_t count = 0;
    while (::read(m_wakeFd, &count, sizeof(count)) < 0 && errno == EINTR) {
    }
}

int AudioPlayController::serveWaitingText() {
    unsigned aborted = 0;
    {
        Lock order(m_textMutex);
        if (m_stopping) return -1;
        std::swap(aborted, m_abortsToReport);
    }
    // Outside the lock: the TTS controller answers with its next part, which may wait in turn.
    // Not the player's word (it never had the text), so not logged as one: with the HALL
    // reporting outcomes the player's connection says nothing itself.
    for (; aborted > 0; --aborted) {
        if (m_ttsController != nullptr)
            m_ttsController->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_ABORT_OK);
        m_logContext.debug("BL <- outcome of a text never sent: NAVI_TTSVOICE_STATUS_ABORT_OK");
    }
    Lock order(m_textMutex);
    if (m_stopping || !m_textWaiting) return -1;
    const std::uint32_t wait = channelWaitMs();
    if (wait > 0) return static_cast<int>(wait);
    std::string payload;
    payload.swap(m_waitingText);
    m_textWaiting = false;
    speak(payload);
    return -1;
}

// One thread reads the statuses and sends the waiting text: a poll on the socket and the wake
// descriptor, with the time until that text is due (or until the next connection attempt).
void AudioPlayController::readLoop() {
    m_logContext.debug("pController = %p", static_cast<void*>(this));
    ::pthread_setname_np(::pthread_self(), "BL_AudioPlay");
    unsigned char status[2];
    std::size_t got = 0;
    Clock::time_point nextAttempt = Clock::now();
    while (!m_stopping) {
        int fd = descriptor();
        if (fd < 0 && Clock::now() >= nextAttempt) {
            got = 0;
            if (connectOnce()) continue;
            m_logContext.debug("Connect to AudioPlayerServer failed.");
            nextAttempt = Clock::now() + RETRY;
        }
        int timeout = serveWaitingText();
        if (fd < 0) timeout = sooner(timeout, msUntil(nextAttempt));
        if (m_wakeFd < 0) timeout = sooner(timeout, static_cast<int>(RETRY.count()));
        // A negative descriptor is left out by poll.
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, timeout) <= 0) continue;
        if (fds[1].revents != 0) drainWake();
        if (fd < 0 || fds[0].revents == 0) continue;
        // Only this thread closes the descriptor, so it stays valid while it reads.
        const ssize_t n = ::recv(fd, status + got, sizeof(status) - got, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            closeConnection();
            got = 0;
            continue;
        }
        got += static_cast<std::size_t>(n);
        if (got < sizeof(status)) continue;
        got = 0;
        dispatch(static_cast<std::uint16_t>(status[0] | (status[1] << 8)));
    }
}

void AudioPlayController::dispatch(std::uint16_t value) {
    static const char* const NAMES[] = {"INVALID", "PLAY_FAIL", "PLAY_OK", "ABORT_FAIL",
                                        "ABORT_OK"};
    if (value < STATUS_BASE || value > STATUS_BASE + NAVI_ANNOUNCEMENT_STATUS_ABORT_OK) {
        m_logContext.debug("Inavlid status = %u", static_cast<unsigned>(value));
        return;
    }
    const int status = value - STATUS_BASE;
    // A finished text gives the channel back; an abort's stop already did.
    if (status <= NAVI_ANNOUNCEMENT_STATUS_PLAY_OK) {
        Lock order(m_textMutex);
        switchAudioChannel(false);
    }
    if (m_ttsController != nullptr) m_ttsController->onVoiceStatus(status);
    m_logContext.debug("BL <- onStatus:NAVI_TTSVOICE_STATUS_%s", NAMES[status]);
}

}  // namespace tts
}  // namespace mgr
}  // namespace bl
