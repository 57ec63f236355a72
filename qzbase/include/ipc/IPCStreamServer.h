#pragma once

// The server side of the framework IPC over a byte stream. Each connection of the stream (a
// socket stream server's client) gets an IPCServerClient with its own decoder: ATTACH packets
// for ids of the registry are answered ATTACHED and make the connection receive the broadcasts
// of that id; REQUEST packets go to handleRequest, which a concrete server implements, and are
// answered REQUEST_FAILED when it does not serve them.
//
// The connection table is guarded by the server's own lock, held only for short look-ups:
// handlers and sends run without it, so the stream's callbacks and the owner's broadcasts may
// come from different threads. A connection whose peer announces oversized frames is closed
// through the sender.

#include "ipc/IPCDecoder.h"
#include "ipc/IPCInterfaces.h"
#include "log/Context.h"
#include "net/StreamInterfaces.h"
#include "os/Mutex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace qz {
namespace base {
namespace ipc {

// Attachable ids and their names.
using IPCRegistry = std::map<uint32_t, std::string>;

class IPCServerClient;

class IPCStreamServer : public os::IServerStreamReceiver, public IIPCServerInterface {
public:
    // The registry is copied. The log context is named after the owner's type followed by
    // "::IPCStreamServer".
    IPCStreamServer(const IPCRegistry& registry, const std::type_info& ownerType);
    ~IPCStreamServer() override;
    IPCStreamServer(const IPCStreamServer&) = delete;
    IPCStreamServer& operator=(const IPCStreamServer&) = delete;

    void data(int connection, const uint8_t* bytes, uint32_t length) override;
    void connected(int connection, std::size_t count) override;
    void disconnected(int connection, std::size_t count) override;

    void sendTo(int connection, IPCEncoder& encoder) override;
    // Without a sender the bytes are dropped.
    void sendRaw(int connection, const std::vector<uint8_t>& bytes) override;
    void broadcast(IPCEncoder& encoder) override;
    // Bytes of a connection that was never announced are dropped.
    void receive(int connection, const uint8_t* bytes, uint32_t length) override;
    void onConnected(int connection, std::size_t count) override;
    void onDisconnected(int connection, std::size_t count) override;
    std::size_t clientCount() const override;

    void setStreamSender(std::shared_ptr<os::IServerStreamSender> sender);
    const std::shared_ptr<os::IServerStreamSender>& getStreamSender() const { return m_StreamSender; }

    const IPCRegistry& registry() const { return m_Registry; }
    const log::ContextStandard& context() const { return m_Log; }

private:
    friend class IPCServerClient;

    const IPCRegistry m_Registry;
    log::ContextStandard m_Log;
    mutable os::Mutex m_Mutex;
    std::map<int, std::shared_ptr<IPCServerClient>> m_Clients;
    std::shared_ptr<os::IServerStreamSender> m_StreamSender;
};

// One connection of an IPC stream server.
class IPCServerClient : public IIPCServer {
public:
    IPCServerClient(IPCStreamServer& server, int connection);
    ~IPCServerClient() override;

    void onAttach(IPCDecoder& decoder) override;
    void onRequest(IPCDecoder& decoder) override;

    int connection() const { return m_Connection; }
    IPCDecoder& decoder() { return m_Decoder; }
    // The ids this connection attached, in attach order (an id attached twice is listed
    // twice). Read under the server's lock.
    const std::vector<uint32_t>& attached() const { return m_Attached; }

private:
    const IPCRegistry& m_Registry;
    const int m_Connection;
    IPCStreamServer& m_Server;
    log::ContextStandard m_Log;
    IPCDecoder m_Decoder;
    std::vector<uint32_t> m_Attached;
};

}  // namespace ipc
}  // namespace base
}  // namespace qz
