#pragma once

// An outgoing TCP connection that a socket listener (SocketClient) uses: the adapter keeps the
// connection up and reports received bytes, connects and disconnects to its listener.

#include <cstdint>

namespace qz {
namespace base {
namespace os {

class SocketClient;

class SocketClientAdapter {
public:
    virtual ~SocketClientAdapter();
    virtual void start() = 0;
    virtual void stop() = 0;
    // The listener is not owned; an empty one stops the callbacks. Once this returns, no
    // callback runs on the previous listener any more.
    virtual void setListener(SocketClient* listener) = 0;
    virtual bool isActive() const = 0;
    // Queues a copy of the bytes; false when they were not taken.
    virtual bool send(const void* data, uint32_t length) = 0;
    // Ends the current connection; the adapter connects again as after a peer's close.
    virtual void closeConnection() = 0;
};

}  // namespace os
}  // namespace base
}  // namespace qz
