#pragma once

// A listening TCP port that a socket listener (SocketServer) serves: the adapter accepts any
// number of connections, gives each a client id and reports received bytes, connects and
// disconnects to its listener.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qz {
namespace base {
namespace os {

class SocketServer;

class SocketServerAdapter {
public:
    // One accepted connection, as handed to the listener's onClientConnected.
    class Connection {
    public:
        virtual ~Connection();
        virtual int getClientId() const = 0;
        // The peer's IP address as text ("127.0.0.1"); empty when it could not be read.
        virtual std::string getRemoteAddress() const = 0;
        // True when the peer came over the loopback interface (127.0.0.0/8, ::1, or 127.x in
        // its IPv4-mapped IPv6 form).
        virtual bool isLoopbackPeer() const = 0;
    };

    virtual ~SocketServerAdapter();
    // Sets the listener (once) and prepares the service thread; runNow starts it as well.
    virtual void start(SocketServer* listener, bool runNow) = 0;
    virtual void runServiceThread() = 0;
    // Ends every connection (without disconnect callbacks) and the service thread.
    virtual void closeAll() = 0;
    virtual std::size_t clientCount() const = 0;
    // Sends a copy of the bytes to one client; unknown ids and data beyond the limits are
    // dropped.
    virtual void send(int clientId, const void* data, uint32_t length) = 0;
    // Ends one connection; the listener sees it disconnect.
    virtual void closeClient(int clientId) = 0;
    // The port the acceptor is bound to (the chosen one when created with port 0).
    virtual uint16_t getPort() const = 0;
};

}  // namespace os
}  // namespace base
}  // namespace qz
