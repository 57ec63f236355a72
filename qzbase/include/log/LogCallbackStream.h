#pragma once

// The log output into a function of the host: every message body becomes one DLT frame
// (without storage header) handed to the callback. The host registers the callback in code;
// the configuration can only select a registered callback by name, never give an address.

#include "log/Context.h"
#include "log/ILogStream.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qz {
namespace base {
namespace log {

class LogContentQueue;

// Receives one frame; the bytes are valid only during the call. Runs under the content queue's
// mutex, on whichever thread logs: it must not log itself.
using LogCallback = std::function<void(const uint8_t* data, uint32_t length)>;

class LogCallbackStream : public LogStream {
public:
    LogCallbackStream(const std::shared_ptr<LogContentQueue>& queue, LogCallback callback);
    ~LogCallbackStream() override;
    LogCallbackStream(const LogCallbackStream&) = delete;
    LogCallbackStream& operator=(const LogCallbackStream&) = delete;

    bool isReady() override { return true; }
    // Exceptions of the callback are swallowed: logging never throws into the logging code.
    void write(const uint8_t* data, uint32_t length) override;
    uint32_t queuedCount() override;
    void flushQueue() override;

private:
    ContextStandard m_Context;
    std::shared_ptr<LogContentQueue> m_Queue;
    LogCallback m_Callback;
    bool m_WithStorageHeader = false;
};

}  // namespace log
}  // namespace base
}  // namespace qz
