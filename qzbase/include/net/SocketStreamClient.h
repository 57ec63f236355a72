#pragma once

// Joins a socket client adapter to a stream receiver (the IPC stream client): the adapter's
// callbacks go to the receiver, and the receiver's owner sends through this object.

#include "net/SocketClient.h"
#include "net/StreamInterfaces.h"

#include <memory>

namespace qz {
namespace base {
namespace os {

class SocketStreamClient : public SocketClient, public IClientStreamSender {
public:
    // The receiver is not owned; callbacks stop once it is gone.
    SocketStreamClient(std::shared_ptr<SocketClientAdapter> adapter,
                       std::weak_ptr<IClientStreamReceiver> receiver);
    ~SocketStreamClient() override;

    void onReceive(const uint8_t* data, uint32_t length) override;
    void onConnected() override;
    void onDisconnected() override;

    bool send(const uint8_t* bytes, uint32_t length) override;
    void close() override;

private:
    std::weak_ptr<IClientStreamReceiver> m_Receiver;
};

}  // namespace os
}  // namespace base
}  // namespace qz
