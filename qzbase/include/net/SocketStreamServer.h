#pragma once

// Joins a socket server adapter to a stream receiver (the IPC stream server): the adapter's
// callbacks go to the receiver, and the receiver sends to its connections through this object.

#include "net/SocketServer.h"
#include "net/StreamInterfaces.h"

#include <memory>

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

private:
    std::weak_ptr<IServerStreamReceiver> m_Receiver;
};

}  // namespace os
}  // namespace base
}  // namespace qz
