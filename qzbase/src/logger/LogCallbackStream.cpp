#include "log/LogCallbackStream.h"

#include "log/LogContentQueue.h"

namespace qz {
namespace base {
namespace log {

LogCallbackStream::LogCallbackStream(const std::shared_ptr<LogContentQueue>& queue,
                                     LogCallback callback)
    : m_Context(typeid(LogCallbackStream)), m_Queue(queue), m_Callback(std::move(callback)) {
    if (m_Queue) m_Queue->setStream(this);
}

LogCallbackStream::~LogCallbackStream() {
    if (m_Queue) m_Queue->detach(this);
}

void LogCallbackStream::write(const uint8_t* data, uint32_t length) {
    if (!m_Callback) return;
    const std::string& frame = writeFrame(data, length, m_WithStorageHeader);
    if (frame.empty()) return;
    try {
        m_Callback(reinterpret_cast<const uint8_t*>(frame.data()), uint32_t(frame.size()));
    } catch (...) {
        // The host's failure must not travel into the code that logged.
    }
}

uint32_t LogCallbackStream::queuedCount() { return m_Queue ? m_Queue->queuedCount() : 0; }

void LogCallbackStream::flushQueue() {
    if (m_Queue) m_Queue->flushQueue();
}

}  // namespace log
}  // namespace base
}  // namespace qz
