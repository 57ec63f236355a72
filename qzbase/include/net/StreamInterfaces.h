#pragma once

// The byte-stream seams between the socket listeners and the framework IPC: a receiver is told
// about bytes, connects and disconnects of a stream; a sender puts bytes on it. The socket
// stream client and server implement the senders and call the receivers; the IPC stream client
// and server implement the receivers.

#include <cstddef>
#include <cstdint>

namespace qz {
namespace base {
namespace os {

// Told about one outgoing stream, on the stream's I/O thread.
class IClientStreamReceiver {
public:
    virtual ~IClientStreamReceiver();
    // The bytes are valid only during the call.
    virtual void data(const uint8_t* bytes, uint32_t length) = 0;
    virtual void connected() = 0;
    virtual void disconnected() = 0;
};

// Told about the connections of a server, on the server's I/O thread. A connection is the
// server adapter's client id; count is the number of connections the adapter holds.
class IServerStreamReceiver {
public:
    virtual ~IServerStreamReceiver();
    virtual void data(int connection, const uint8_t* bytes, uint32_t length) = 0;
    virtual void connected(int connection, std::size_t count) = 0;
    virtual void disconnected(int connection, std::size_t count) = 0;
};

class IClientStreamSender {
public:
    virtual ~IClientStreamSender();
    // False when the bytes were not taken (no connection, send limit reached).
    virtual bool send(const uint8_t* bytes, uint32_t length) = 0;
    // Drops the current connection, for a peer that broke the protocol; a reconnecting stream
    // connects again later.
    virtual void close() = 0;
};

class IServerStreamSender {
public:
    virtual ~IServerStreamSender();
    virtual void send(int connection, const uint8_t* bytes, uint32_t length) = 0;
    // Drops one connection, for a peer that broke the protocol.
    virtual void close(int connection) = 0;
};

}  // namespace os
}  // namespace base
}  // namespace qz
