#pragma once

// Joins a socket server adapter to a stream receiver (the IPC stream server): the adapter's
// callbacks go to the receiver, and the receiver sends to its connections through this object.
// A peer filter can keep connections away from the receiver: a refused connection is closed at
// once, and the receiver hears neither of it nor of its bytes.

#include "log/Context.h"
#include "log/Limiter.h"
#include "net/SocketServer.h"
#include "net/StreamInterfaces.h"

#include <functional>
#include <memory>
#include <set>

namespace qz {
namespace base {
namespace os {

class SocketStreamServer : public SocketServer, public IServerStreamSender {
public:
    // The receiver is not owned; callbacks stop once it is gone.
    SocketStreamServer(std::shared_ptr<SocketServerAdapter> adapter,
                       std::weak_ptr<IServerStreamReceiver> receiver);
    ~SocketStreamServer() override;

    void onReceive(int clientId, const uint8_t* data, uint32_t length) override;
    void onClientConnected(int clientId,
                           const std::shared_ptr<SocketServerAdapter::Connection>& connection) override;
    void onClientDisconnected(int clientId) override;
    // Marks the server stopped and ends every connection.
    void stop() override;

    void send(int connection, const uint8_t* bytes, uint32_t length) override;
    void close(int connection) override;

    // True: serve the connection. Set it before the adapter starts; without one every
    // connection is served.
    using PeerFilter = std::function<bool(const SocketServerAdapter::Connection& connection)>;
    void setPeerFilter(PeerFilter filter);
    // Serves peers on the loopback interface only.
    static bool loopbackOnly(const SocketServerAdapter::Connection& connection);

private:
    bool isRefused(int clientId);

    log::ContextStandard m_Log;
    // A refused peer may connect again and again.
    std::unique_ptr<log::Limiter> m_RefusalLines = log::makePeerLineLimiter();
    std::weak_ptr<IServerStreamReceiver> m_Receiver;
    PeerFilter m_PeerFilter;
    // Connections the filter refused that the adapter has not closed yet; under the listener
    // lock.
    std::set<int> m_Refused;
};

}  // namespace os
}  // namespace base
}  // namespace qz
