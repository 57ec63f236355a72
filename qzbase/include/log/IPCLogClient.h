#pragma once

// The log output over the framework IPC: every message body the content queue hands on is sent
// as one IPC request "LogMessage" (one BYTE value, tokens counting up from 1) to an IPC log
// server of another process, which writes it into its own log output. The stream is ready only
// while the socket stream below it is connected; meanwhile the queue holds the bodies, and on
// every connect the held ones go out first, in a few large sends. Nothing waits for answers.

#include "ipc/IPCDescription.h"
#include "ipc/IPCStreamClient.h"
#include "basics/NoCopy.h"
#include "log/FlushBatch.h"
#include "log/ILogStream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

namespace IPC {
class Packet;
}  // namespace IPC

namespace qz {
namespace base {
namespace log {

class LogContentQueue;

// The client side of the log service: answers to "LogMessage" requests reach two hooks that
// do nothing; the other packets are not for it.
class IPCLogClientBase : public ipc::IPCStreamClient, public basics::NoCopy {
public:
    explicit IPCLogClientBase(const std::type_info& ownerType);
    ~IPCLogClientBase() override;

    // The log service's one request: "LogMessage", id 0, one BYTE argument, no result.
    static const ipc::RequestEntry& logMessageEntry();

    void onEvent(ipc::IPCDecoder& decoder) override;
    void onAttached(ipc::IPCDecoder& decoder) override;
    void onAttachFailed(ipc::IPCDecoder& decoder) override;
    void onRequestFailed(ipc::IPCDecoder& decoder) override;
    void onResponse(ipc::IPCDecoder& decoder) override;

protected:
    virtual void onLogMessageFailed(uint32_t token, const IPC::Packet& packet);
    virtual void onLogMessageResponse(uint32_t token, const IPC::Packet& packet);

    std::atomic<uint32_t> m_Token{0};
};

class IPCLogClient : public IPCLogClientBase, public LogStream {
public:
    // Attaches itself to the queue as its output; the owner sets the stream sender.
    explicit IPCLogClient(const std::shared_ptr<LogContentQueue>& queue);
    ~IPCLogClient() override;

    // Log stream.
    bool isReady() override { return isConnected(); }
    // Sends one "LogMessage" request; runs under the queue's mutex, so tokens rise in order.
    void write(const uint8_t* data, uint32_t length) override;
    uint32_t queuedCount() override;
    void flushQueue() override;
    void writeDirect(const uint8_t* data, uint32_t length) override { write(data, length); }

    // Stream receiver: a connect sends what the queue held.
    void connected() override;
    void sendRaw(const std::vector<uint8_t>& bytes) override;

    // The token of the last request sent (0 before the first).
    uint32_t lastToken() const { return m_Token; }

private:
    std::shared_ptr<LogContentQueue> m_Queue;
    FlushBatch m_Batch;
};

}  // namespace log
}  // namespace base
}  // namespace qz
