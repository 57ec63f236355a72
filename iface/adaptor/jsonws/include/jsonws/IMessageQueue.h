#pragma once

// The outgoing queue of one WebSocket connection. The endpoint that accepted or opened the
// connection creates it; the communication task keeps it under the connection's id.

#include <cstdint>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class IMessageQueue {
public:
    // Hands one text frame to the connection's endpoint thread; callable from any thread, never
    // waits for the network. Failures are logged by the endpoint, not reported.
    virtual void send(std::string text) = 0;

    // Written and read by the communication task on its agent only: 0 until the task registers
    // the connection and again after it handled the close.
    uint32_t getConnectionId() const { return m_ConnectionId; }
    void setConnectionId(uint32_t id) { m_ConnectionId = id; }

protected:
    IMessageQueue() = default;
    virtual ~IMessageQueue();
    IMessageQueue(const IMessageQueue&) = delete;
    IMessageQueue& operator=(const IMessageQueue&) = delete;

private:
    uint32_t m_ConnectionId = 0;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
