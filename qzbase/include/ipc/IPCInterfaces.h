#pragma once

// The roles of the framework IPC. A decoder hands every packet to the handler of its nature:
// client-side packets (events, attach answers, responses and failures) to an IIPCClient,
// server-side packets (attach and request) to an IIPCServer. IIPCClientInterface and
// IIPCServerInterface are what the owners of a stream client or server call.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz {
namespace base {
namespace ipc {

class IPCDecoder;
class IPCEncoder;
struct EventEntry;

// Each handler receives the decoder that holds the packet; its values are read from there.
class IIPCClient {
public:
    virtual ~IIPCClient();
    virtual void onEvent(IPCDecoder& decoder) = 0;
    virtual void onAttached(IPCDecoder& decoder) = 0;
    virtual void onAttachFailed(IPCDecoder& decoder) = 0;
    virtual void onRequestFailed(IPCDecoder& decoder) = 0;
    virtual void onResponse(IPCDecoder& decoder) = 0;
};

class IIPCClientInterface {
public:
    virtual ~IIPCClientInterface();
    virtual bool isConnected() const = 0;
    // Asks the server for the entry's events; false when the frame could not be built.
    virtual bool attach(const EventEntry& entry) = 0;
    // Finishes the encoder and sends the frame; a frame that cannot be built is not sent.
    virtual void send(IPCEncoder& encoder) = 0;
    // Bytes received from the stream.
    virtual void receive(const uint8_t* bytes, uint32_t length) = 0;
    virtual void sendRaw(const std::vector<uint8_t>& bytes) = 0;
};

class IIPCServer {
public:
    virtual ~IIPCServer();
    virtual void onAttach(IPCDecoder& decoder) = 0;
    virtual void onRequest(IPCDecoder& decoder) = 0;
};

// Connections are the stream server's connection handles (the socket adapter's client ids).
class IIPCServerInterface {
public:
    virtual ~IIPCServerInterface();
    // True when the request was served; otherwise the client receives REQUEST_FAILED.
    virtual bool handleRequest(int connection, IPCDecoder& decoder) = 0;
    virtual void sendTo(int connection, IPCEncoder& encoder) = 0;
    virtual void sendRaw(int connection, const std::vector<uint8_t>& bytes) = 0;
    // Called after a connection attached an id and was answered ATTACHED.
    virtual void onAttached(int connection, IPCDecoder& decoder) = 0;
    // Sends the event once to every connection that attached its id.
    virtual void broadcast(IPCEncoder& encoder) = 0;
    virtual void receive(int connection, const uint8_t* bytes, uint32_t length) = 0;
    virtual void onConnected(int connection, std::size_t count) = 0;
    virtual void onDisconnected(int connection, std::size_t count) = 0;
    virtual std::size_t clientCount() const = 0;
};

}  // namespace ipc
}  // namespace base
}  // namespace qz
