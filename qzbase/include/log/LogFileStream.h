#pragma once

// The log output into one file: every message body becomes one DLT frame, with the storage
// header a DLT log file needs (the default of "Logger" = "file"). The file is truncated when
// the stream is created and every frame reaches the file with one write, so a crash loses at
// most the frame being written.

#include "log/Context.h"
#include "log/ILogStream.h"

#include <memory>
#include <string>

namespace qz {
namespace base {
namespace log {

class LogContentQueue;

class LogFileStream : public LogStream {
public:
    // Opens (creates or truncates) the file and attaches itself as the queue's output. A file
    // that cannot be opened is reported on standard error and in the log; its frames are
    // dropped.
    LogFileStream(const std::shared_ptr<LogContentQueue>& queue, const std::string& path,
                  bool withStorageHeader);
    ~LogFileStream() override;
    LogFileStream(const LogFileStream&) = delete;
    LogFileStream& operator=(const LogFileStream&) = delete;

    bool isReady() override { return true; }
    void write(const uint8_t* data, uint32_t length) override;
    uint32_t queuedCount() override;
    void flushQueue() override;

    bool isOpen() const { return m_Fd >= 0; }
    const std::string& path() const { return m_Path; }
    // Frames that did not reach the file whole (a failed or short write).
    uint32_t failedWrites() const { return m_FailedWrites; }

private:
    ContextStandard m_Context;
    std::shared_ptr<LogContentQueue> m_Queue;
    std::string m_Path;
    int m_Fd = -1;
    bool m_WithStorageHeader;
    uint32_t m_FailedWrites = 0;
};

}  // namespace log
}  // namespace base
}  // namespace qz
