#include "log/LogContentQueue.h"

#include "log/Assertion.h"

namespace qz {
namespace base {
namespace log {

std::shared_ptr<LogContentQueue> LogContentQueue::create(uint32_t capacity) {
    return std::shared_ptr<LogContentQueue>(new LogContentQueue(capacity));
}

LogContentQueue::LogContentQueue(uint32_t capacity)
    : m_Context(typeid(LogContentQueue)), m_Capacity(capacity == 0 ? 1 : capacity) {}

LogContentQueue::~LogContentQueue() = default;

void LogContentQueue::setStream(ILogStream* stream) {
    os::Mutex::ScopedLock lock(m_Mutex);
    m_LogStream = stream;
}

void LogContentQueue::detach(ILogStream* stream) {
    os::Mutex::ScopedLock lock(m_Mutex);
    if (m_LogStream == stream) m_LogStream = nullptr;
}

bool LogContentQueue::isReady() { return true; }

void LogContentQueue::write(const uint8_t* data, uint32_t length) {
    os::Mutex::ScopedLock lock(m_Mutex);
    if (m_LogStream != nullptr && m_LogStream->isReady()) {
        m_LogStream->write(data, length);
        return;
    }
    if (m_Bodies.size() >= m_Capacity) {
        m_Bodies.pop_front();
        ++m_Lost;
    }
    m_Bodies.emplace_back(reinterpret_cast<const char*>(data), length);
}

uint32_t LogContentQueue::queuedCount() {
    os::Mutex::ScopedLock lock(m_Mutex);
    return uint32_t(m_Bodies.size());
}

uint32_t LogContentQueue::lostCount() const {
    os::Mutex::ScopedLock lock(m_Mutex);
    return m_Lost;
}

void LogContentQueue::flushQueue() {
    uint32_t held;
    uint32_t lost;
    {
        os::Mutex::ScopedLock lock(m_Mutex);
        held = uint32_t(m_Bodies.size());
        lost = m_Lost;
    }
    m_Context.debug("Queue saved:%u lost:%u", held, lost);
    os::Mutex::ScopedLock lock(m_Mutex);
    drain();
}

void LogContentQueue::writeDirect(const uint8_t* data, uint32_t length) {
    os::Mutex::ScopedLock lock(m_Mutex);
    if (m_LogStream != nullptr) m_LogStream->writeDirect(data, length);
}

void LogContentQueue::drain() {
    os::Mutex::ScopedLock lock(m_Mutex);
    if (m_LogStream == nullptr) {
        assertionFailed("qzbase/src/log/LogContentQueue", 78, "m_LogStream != 0", nullptr);
    }
    while (!m_Bodies.empty()) {
        const std::string& body = m_Bodies.front();
        if (m_LogStream != nullptr) {
            m_LogStream->writeDirect(reinterpret_cast<const uint8_t*>(body.data()),
                                     uint32_t(body.size()));
        }
        m_Bodies.pop_front();
    }
    m_Lost = 0;
}

}  // namespace log
}  // namespace base
}  // namespace qz
