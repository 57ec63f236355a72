#include "log/SocketLogOutputs.h"

#include "log/Assertion.h"
#include "log/IPCLogClient.h"
#include "log/IPCLogServer.h"
#include "log/LogContentQueue.h"
#include "log/LogSocketClient.h"
#include "log/LogSocketServer.h"
#include "net/BoostSocketClientAdapter.h"
#include "net/BoostSocketServerAdapter.h"
#include "net/SocketStreamClient.h"
#include "net/SocketStreamServer.h"

namespace qz {
namespace base {
namespace log {

namespace {

// The IPC log client and server are told about their sockets through weak references, which
// the socket's thread turns into strong ones for each callback: released there, the last owner
// would tear down the socket from inside its own callback. These holders own client or server
// together with its socket and end the socket's thread before either goes; the logger keeps
// only references into them.
struct IpcClientHolder {
    ~IpcClientHolder() {
        if (m_StreamClient && m_StreamClient->getAdapter()) m_StreamClient->getAdapter()->stop();
    }
    std::shared_ptr<IPCLogClient> m_Client;
    std::shared_ptr<os::SocketStreamClient> m_StreamClient;
};

struct IpcServerHolder {
    ~IpcServerHolder() {
        if (m_SocketServer) m_SocketServer->stop();
    }
    std::shared_ptr<IPCLogServer> m_Server;
    std::shared_ptr<os::SocketStreamServer> m_SocketServer;
};

}  // namespace

std::shared_ptr<ILogStream> SocketLogOutputs::createSocketClient(
    const std::shared_ptr<LogContentQueue>& queue, const std::string& host, uint16_t port,
    bool withStorageHeader) {
    auto adapter = os::BoostSocketClientAdapter::create(typeid(LogSocketClient), host, port,
                                                        CLIENT_PENDING_LIMIT);
    if (!adapter) return nullptr;
    auto stream = std::make_shared<LogSocketClient>(queue, adapter, withStorageHeader);
    adapter->start();
    return stream;
}

std::shared_ptr<ILogStream> SocketLogOutputs::createSocketServer(
    const std::shared_ptr<LogContentQueue>& queue, uint16_t port, uint32_t pendingLimit,
    bool withStorageHeader) {
    auto adapter = os::BoostSocketServerAdapter::create(typeid(LogSocketServer), port, pendingLimit);
    if (!adapter) return nullptr;
    auto stream = std::make_shared<LogSocketServer>(queue, adapter, withStorageHeader);
    adapter->start(stream.get(), true);
    return stream;
}

std::shared_ptr<ILogStream> SocketLogOutputs::createIpcClient(
    const std::shared_ptr<LogContentQueue>& queue, const std::string& host, uint16_t port,
    std::shared_ptr<os::IClientStreamSender>& sender) {
    // The adapter comes first: the client attaches itself to the queue, and one dropped
    // again would leave the queue without the output that is still in place.
    auto adapter = os::BoostSocketClientAdapter::create(typeid(IPCLogClient), host, port,
                                                        CLIENT_PENDING_LIMIT);
    if (!adapter) return nullptr;
    auto holder = std::make_shared<IpcClientHolder>();
    holder->m_Client = std::make_shared<IPCLogClient>(queue);
    holder->m_StreamClient = std::make_shared<os::SocketStreamClient>(adapter, holder->m_Client);
    if (holder->m_Client->getStreamSender()) {
        fatalAssertionFailed("qzbase/src/ipc/IPCClient", 0, "!m_StreamSender", nullptr);
    }
    holder->m_Client->setStreamSender(holder->m_StreamClient);
    if (adapter->isActive()) holder->m_Client->connected();
    adapter->start();
    sender = std::shared_ptr<os::IClientStreamSender>(holder, holder->m_StreamClient.get());
    return std::shared_ptr<ILogStream>(holder, holder->m_Client.get());
}

std::shared_ptr<IPCLogServer> SocketLogOutputs::createIpcServer(
    const std::shared_ptr<LogContentQueue>& queue, uint16_t port, bool remotePeers,
    std::shared_ptr<os::SocketStreamServer>& streamServer) {
    auto adapter = os::BoostSocketServerAdapter::create(typeid(IPCLogServer), port,
                                                        IPC_SERVER_PENDING_LIMIT);
    if (!adapter) return nullptr;
    auto holder = std::make_shared<IpcServerHolder>();
    holder->m_Server = std::make_shared<IPCLogServer>(queue);
    holder->m_SocketServer = std::make_shared<os::SocketStreamServer>(adapter, holder->m_Server);
    // Whatever a peer sends becomes part of this process's log.
    if (!remotePeers) holder->m_SocketServer->setPeerFilter(os::SocketStreamServer::loopbackOnly);
    if (holder->m_Server->getStreamSender()) {
        fatalAssertionFailed("qzbase/src/ipc/IPCServer", 0, "!m_StreamSender", nullptr);
    }
    // The sender is in place before the first request can arrive, so refusals are answered.
    holder->m_Server->setStreamSender(holder->m_SocketServer);
    adapter->start(holder->m_SocketServer.get(), true);
    streamServer = std::shared_ptr<os::SocketStreamServer>(holder, holder->m_SocketServer.get());
    return std::shared_ptr<IPCLogServer>(holder, holder->m_Server.get());
}

void installSocketLogOutputs() {
    if (!ISocketLogOutputs::installed()) ISocketLogOutputs::install(std::make_shared<SocketLogOutputs>());
}

}  // namespace log
}  // namespace base
}  // namespace qz
