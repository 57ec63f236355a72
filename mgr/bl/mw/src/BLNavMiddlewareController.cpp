#include "mw/BLNavMiddlewareController.h"

#include "common/LoopbackConnect.h"

#include <cerrno>
#include <chrono>
#include <pthread.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace bl {
namespace mgr {
namespace mw {

namespace {

typedef std::unique_lock<std::mutex> Lock;

const std::chrono::seconds RETRY(1);


void putInt32(std::string& out, std::int32_t value) {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

std::int32_t int32At(const char* bytes) {
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(bits);
}

}  // namespace

BLNavMiddlewareController::BLNavMiddlewareController(const ::qz::core::ResourcesBinder& binder,
                                                     tts::IBLTtsController* ttsController,
                                                     std::uint16_t port)
    : m_agent(binder.getAgent()),
      m_logContext(typeid(BLNavMiddlewareController)),
      m_ttsController(ttsController),
      m_port(port != 0 ? port : common::configuredPort("middleware_port", DEFAULT_PORT)) {}

BLNavMiddlewareController::~BLNavMiddlewareController() {
    {
        Lock lock(m_sendLock);
        m_stopping = true;
        // Wakes a reader blocked on the socket.
        if (m_sockFd >= 0) ::shutdown(m_sockFd, SHUT_RDWR);
    }
    m_wake.notify_all();
    if (m_reader.joinable()) m_reader.join();
    closeSocket();
}

std::string BLNavMiddlewareController::frame(std::int32_t id, const std::string& payload) {
    std::string out;
    putInt32(out, static_cast<std::int32_t>(payload.size()) + HEADER_SIZE);
    putInt32(out, id);
    out += payload;
    return out;
}

void BLNavMiddlewareController::logNotServed(const char* line) { m_logContext.debug("%s", line); }

// ---- NavMiddleware

void BLNavMiddlewareController::HeartBeat(Call<HeartBeatRecord> call) {
    if (m_createClientPending) {
        m_createClientPending = false;
        createSocketClient();
    }
    if (m_ignoredHeartBeats < 2 && !m_ipcFinished) {
        m_logContext.debug("<- MW HeartBeat（ignore Earlier than ipcfinished）");
        ++m_ignoredHeartBeats;
        // Not passed on, but answered: a caller must not wait for ever.
        call.complete(HeartBeatRecord::STATUS_RESULT);
        return;
    }
    m_logContext.debug("<- MW HeartBeat");
    sendNavMessage(HEART_BEAT);
    call.complete(HeartBeatRecord::STATUS_RESULT);
}

// ---- IBLNavMiddleware

void BLNavMiddlewareController::registerNavMiddlewareListener(INavMiddlewareListener* listener) {
    if (listener == nullptr) return;
    m_logContext.debug("registerNavMiddlewareListener: %p", static_cast<void*>(listener));
    m_listeners.insert(listener);
}

void BLNavMiddlewareController::unregisterNavMiddlewareListener(INavMiddlewareListener* listener) {
    if (listener == nullptr) return;
    m_logContext.debug("unregisterNavMiddlewareListener: %p", static_cast<void*>(listener));
    m_listeners.erase(listener);
}

void BLNavMiddlewareController::sendStateFlag(bool release) {
    sendNavMessage(release ? AUDIO_CHANNEL_RELEASE : AUDIO_CHANNEL_REQUEST);
}

void BLNavMiddlewareController::setIPCfinished() {
    m_logContext.debug("<- MW setIPCfinished");
    if (m_ipcFinished) return;
    m_ipcFinished = true;
    sendNavMessage(IPC_FINISH);
}

bool BLNavMiddlewareController::isConnected() const { return m_connected; }

bool BLNavMiddlewareController::linkConnected() {
    Lock lock(m_sendLock);
    return m_sockFd >= 0;
}

// ---- the link

void BLNavMiddlewareController::sendNavMessage(std::int32_t id, const std::string& payload) {
    Lock lock(m_sendLock);
    if (id != 7) {
        m_logContext.debug("<- MW SendNavMessage (iDataBytes:%u, enMsgID:%d, pData:%p)",
                           static_cast<unsigned>(payload.size()), id,
                           static_cast<const void*>(payload.data()));
    }
    if (m_sockFd < 0 || id <= 0) return;
    m_logContext.debug("m_sockFd:%d", m_sockFd);
    const std::string bytes = frame(id, payload);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::send(m_sockFd, bytes.data() + written, bytes.size() - written,
                                 MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_logContext.debug("write error!");
            // The reader sees the connection end and connects again.
            ::shutdown(m_sockFd, SHUT_RDWR);
            return;
        }
        written += static_cast<std::size_t>(n);
        m_logContext.debug("write data: %u bytes", static_cast<unsigned>(n));
    }
}

void BLNavMiddlewareController::createSocketClient() {
    m_logContext.debug("<- MW CreateSocketClient() start");
    try {
        m_reader = std::thread(&BLNavMiddlewareController::clientThread, this);
    } catch (const std::system_error&) {
        m_logContext.debug("pthread_create error");
        return;
    }
    m_logContext.debug("<- MW CreateSocketClient() end");
}

void BLNavMiddlewareController::closeSocket() {
    Lock lock(m_sendLock);
    if (m_sockFd >= 0) ::close(m_sockFd);
    m_sockFd = -1;
}

bool BLNavMiddlewareController::readExactly(int fd, char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, buffer + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void BLNavMiddlewareController::clientThread() {
    ::pthread_setname_np(::pthread_self(), "BL_Middleware");
    m_logContext.debug("<- MW Client_Thread() start");
    // The frames go to the agent; a job that finds the controller gone does nothing.
    const auto alive = m_lifetime.weak();
    for (;;) {
        std::string error;
        const int fd = common::connectLoopback(m_port, error);
        {
            Lock lock(m_sendLock);
            if (m_stopping) {
                if (fd >= 0) ::close(fd);
                return;
            }
            if (fd < 0) {
                m_logContext.debug("connect() error:%s", error.c_str());
                m_wake.wait_for(lock, RETRY, [this] { return m_stopping; });
                continue;
            }
            m_sockFd = fd;
        }
        for (;;) {
            char header[HEADER_SIZE];
            if (!readExactly(fd, header, 4)) {
                m_logContext.debug("read size error");
                break;
            }
            if (!readExactly(fd, header + 4, 4)) {
                m_logContext.debug("read func error");
                break;
            }
            const std::int32_t length = int32At(header);
            const std::int32_t id = int32At(header + 4);
            if (length > MAX_FRAME_SIZE) {
                m_logContext.debug("frame of %d bytes refused", length);
                break;
            }
            std::string payload;
            if (length > HEADER_SIZE) {
                payload.assign(static_cast<std::size_t>(length - HEADER_SIZE), '\0');
                if (!readExactly(fd, &payload[0], payload.size())) {
                    m_logContext.debug("read data error");
                    break;
                }
            } else if (length < HEADER_SIZE) {
                continue;
            }
            ::qz::core::post(m_agent, alive.guard([this, id, payload] { dispatch(id, payload); }));
        }
        closeSocket();
    }
}

// ---- received messages (agent)

void BLNavMiddlewareController::dispatch(std::int32_t id, const std::string& payload) {
    switch (id) {
    case START_NAVI:
        if (m_naviStopped) {
            m_logContext.debug("<- MW StartNavi");
            if (m_ttsController != nullptr) m_ttsController->setMute(false);
        } else {
            m_logContext.debug("<- MW StartNavi already start doing nothing");
        }
        m_naviStopped = false;
        break;
    case STOP_NAVI:
        if (!m_naviStopped) {
            m_logContext.debug("<- MW StopNavi");
        } else {
            m_logContext.debug("<- MW StopNavi already stop, doing nothing");
        }
        m_naviStopped = true;
        break;
    case SET_SYSTEM_LANGUAGE: {
        if (payload.size() < 4) return;
        const std::int32_t value = int32At(payload.data());
        m_logContext.debug("<- MW SetSystemLanguage (System_Language:%d)", value);
        // 1 Vietnamese and 2 Russian; anything else is English (0).
        const int language = value == 1 || value == 2 ? value : 0;
        // A copy: a listener may unregister while it is told.
        const std::set<INavMiddlewareListener*> listeners = m_listeners;
        for (INavMiddlewareListener* listener : listeners) listener->onSetSystemLanguage(language);
        NotifySystemLanguageRecord::status_type status;
        status.systemLanguage =
            static_cast<::qz::iface::mgr::com::quellor::navigation::NavMiddlewareInfos::System_Language>(
                language);
        setAttributeNotifySystemLanguage(status);
        break;
    }
    case SET_CONNECTED: {
        m_logContext.debug("<- MW SetConnected");
        m_connected = true;
        const std::set<INavMiddlewareListener*> listeners = m_listeners;
        for (INavMiddlewareListener* listener : listeners) listener->onConnectOutside();
        setAttributeNotifyConnected(attributeNotifyConnected().getValue());
        break;
    }
    default:
        break;
    }
}

}  // namespace mw
}  // namespace mgr
}  // namespace bl
