#include "ttsvoice/AudioPlayController.h"

#include "common/LoopbackConnect.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bl {
namespace mgr {
namespace tts {

namespace {

typedef std::unique_lock<std::mutex> Lock;

const std::chrono::milliseconds RETRY(500);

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

}  // namespace

AudioPlayController::AudioPlayController(std::uint16_t port)
    : m_logContext("AudioPlayController"),
      m_port(port != 0 ? port : common::configuredPort("audio_player_port", DEFAULT_PORT)) {}

AudioPlayController::~AudioPlayController() {
    if (m_navMiddleware != nullptr) {
        if (m_listening) m_navMiddleware->unregisterNavMiddlewareListener(this);
        switchAudioChannel(false);
    }
    {
        Lock lock(m_mutex);
        m_stopping = true;
        // Wakes a reader blocked on the socket; the reader closes it.
        if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
    }
    m_wake.notify_all();
    if (m_reader.joinable()) m_reader.join();
    Lock lock(m_mutex);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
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
    m_logContext.debug("Thread create : ret=%s this=%p", created ? "success" : "failed",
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
    switchAudioChannel(true);
    if (sendFrame(SPEAK_TEXT, payload)) {
        m_logContext.debug("write successed: (type=%u,size=%u,string=%s)",
                           static_cast<unsigned>(SPEAK_TEXT), static_cast<unsigned>(payload.size()),
                           payload.c_str());
    }
}

void AudioPlayController::stopVoice() {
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

void AudioPlayController::onConnectOutside() { switchAudioChannel(false); }

void AudioPlayController::switchAudioChannel(bool acquire) {
    if (m_navMiddleware == nullptr) return;
    std::uint32_t current = monotonicMs();
    if (acquire) {
        const std::uint32_t elapsed = current - m_lastReleaseMs;
        // The middleware needs a second between giving the channel back and handing it out.
        if (elapsed < 1000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 - elapsed));
            current = monotonicMs();
        }
    }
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
    const int fd = common::connectLoopback(m_port, error);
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

bool AudioPlayController::readStatus(int fd, std::uint16_t& value) {
    unsigned char bytes[2];
    std::size_t got = 0;
    while (got < sizeof(bytes)) {
        const ssize_t n = ::recv(fd, bytes + got, sizeof(bytes) - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    value = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

void AudioPlayController::readLoop() {
    m_logContext.debug("pController = %p", static_cast<void*>(this));
    ::pthread_setname_np(::pthread_self(), "BL_AudioPlay");
    for (;;) {
        int fd = -1;
        {
            Lock lock(m_mutex);
            if (m_stopping) return;
            fd = m_fd;
        }
        if (fd < 0) {
            if (connectOnce()) continue;
            m_logContext.debug("Connect to AudioPlayerServer failed.");
            Lock lock(m_mutex);
            m_wake.wait_for(lock, RETRY, [this] { return m_stopping; });
            continue;
        }
        // Only this thread closes the descriptor, so it stays valid while it reads.
        std::uint16_t value = 0;
        if (!readStatus(fd, value)) {
            closeConnection();
            continue;
        }
        dispatch(value);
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
    if (status <= NAVI_ANNOUNCEMENT_STATUS_PLAY_OK) switchAudioChannel(false);
    if (m_ttsController != nullptr) m_ttsController->onVoiceStatus(status);
    m_logContext.debug("BL <- onStatus:NAVI_TTSVOICE_STATUS_%s", NAMES[status]);
}

}  // namespace tts
}  // namespace mgr
}  // namespace bl
