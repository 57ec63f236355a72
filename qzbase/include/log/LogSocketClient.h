#pragma once

// The log output to a TCP peer: every message body becomes one DLT frame (optionally with the
// storage header) sent over a socket client adapter, which keeps the connection up and
// reconnects. The stream is ready only while connected; meanwhile the content queue holds the
// bodies, and on every connect the held bodies go out first, in a few large sends.

#include "log/Context.h"
#include "log/FlushBatch.h"
#include "log/ILogStream.h"
#include "net/SocketClient.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace qz {
namespace base {
namespace log {

class LogContentQueue;

class LogSocketClient : public LogStream, public os::SocketClient {
public:
    // Registers as the adapter's listener and as the queue's output; the adapter is started
    // afterwards by the creator.
    LogSocketClient(const std::shared_ptr<LogContentQueue>& queue,
                    std::shared_ptr<os::SocketClientAdapter> adapter, bool withStorageHeader);
    ~LogSocketClient() override;

    bool isReady() override { return m_Connected; }
    // A frame the adapter does not take (full send queue, connection going down) is dropped.
    void write(const uint8_t* data, uint32_t length) override;
    uint32_t queuedCount() override;
    void flushQueue() override;

    // On the adapter's I/O thread. Received bytes are ignored.
    void onReceive(const uint8_t* data, uint32_t length) override;
    void onConnected() override;
    void onDisconnected() override;

private:
    ContextStandard m_Context;
    std::shared_ptr<LogContentQueue> m_Queue;
    std::atomic<bool> m_Connected{false};
    const bool m_WithStorageHeader;
    FlushBatch m_Batch;
};

}  // namespace log
}  // namespace base
}  // namespace qz
