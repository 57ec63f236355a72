#pragma once

// The log output to TCP peers that connect: every message body becomes one DLT frame
// (optionally with the storage header), sent alike to every connected client in connection
// order. The stream is ready only while a client is connected; the first client receives what
// the content queue held until then, later ones ("companion loggers") only the live output from
// their connect on. The server adapter listens on 127.0.0.1 unless configured otherwise.

#include "log/Context.h"
#include "log/ILogStream.h"
#include "log/Limiter.h"
#include "net/SocketServer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qz {
namespace base {
namespace log {

class LogContentQueue;

class LogSocketServer : public LogStream, public os::SocketServer {
public:
    // Registers as the queue's output; the creator starts the adapter with this listener.
    LogSocketServer(const std::shared_ptr<LogContentQueue>& queue,
                    std::shared_ptr<os::SocketServerAdapter> adapter, bool withStorageHeader);
    ~LogSocketServer() override;

    bool isReady() override;
    // writeDirect when a client is connected; otherwise nothing.
    void write(const uint8_t* data, uint32_t length) override;
    uint32_t queuedCount() override;
    // Nothing: the server flushes the queue itself when its first client connects.
    void flushQueue() override;
    // The frame, built once, to every connected client.
    void writeDirect(const uint8_t* data, uint32_t length) override;

    // On the adapter's service thread. Received bytes are ignored.
    void onReceive(int clientId, const uint8_t* data, uint32_t length) override;
    void onClientConnected(int clientId,
                           const std::shared_ptr<os::SocketServerAdapter::Connection>& connection) override;
    void onClientDisconnected(int clientId) override;

    // Connected client ids in connection order.
    std::vector<int> clients();

private:
    ContextStandard m_Context;
    // Any local client can connect again and again.
    std::unique_ptr<Limiter> m_CompanionLines = makePeerLineLimiter();
    std::shared_ptr<LogContentQueue> m_Queue;
    // Under the listener lock.
    std::vector<int> m_Clients;
    const bool m_WithStorageHeader;
    bool m_HasClients = false;
};

}  // namespace log
}  // namespace base
}  // namespace qz
