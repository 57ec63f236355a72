#include "log/LogFileStream.h"

#include "log/LogContentQueue.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qz {
namespace base {
namespace log {

LogFileStream::LogFileStream(const std::shared_ptr<LogContentQueue>& queue,
                             const std::string& path, bool withStorageHeader)
    : m_Context(typeid(LogFileStream)),
      m_Queue(queue),
      m_Path(path),
      m_WithStorageHeader(withStorageHeader) {
    // A plain descriptor: one write system call per frame and no user-space buffer to flush.
    m_Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_Fd < 0) {
        const int error = errno;
        // The log itself may be this very file: say it where it is seen.
        std::fprintf(stderr, "can't open log file '%s': %s\n", path.c_str(), std::strerror(error));
        m_Context.error("can't open log file '%s': %s", path.c_str(), std::strerror(error));
    }
    if (m_Queue) m_Queue->setStream(this);
}

LogFileStream::~LogFileStream() {
    if (m_Queue) m_Queue->detach(this);
    if (m_Fd >= 0) ::close(m_Fd);
}

void LogFileStream::write(const uint8_t* data, uint32_t length) {
    // Runs under the content queue's mutex: no logging here, it would come straight back.
    if (m_Fd < 0) return;
    const std::string& frame = writeFrame(data, length, m_WithStorageHeader);
    const char* next = frame.data();
    std::size_t left = frame.size();
    while (left > 0) {
        const ssize_t written = ::write(m_Fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            ++m_FailedWrites;
            return;
        }
        next += written;
        left -= std::size_t(written);
    }
}

uint32_t LogFileStream::queuedCount() { return m_Queue ? m_Queue->queuedCount() : 0; }

void LogFileStream::flushQueue() {
    if (m_Queue) m_Queue->flushQueue();
}

}  // namespace log
}  // namespace base
}  // namespace qz
