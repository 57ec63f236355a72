/*
 * Connects socket adapters, which do the transport, to stream receivers and senders.
 * SocketStreamClient and SocketStreamServer pass connects, data and disconnects on to a weakly
 * held receiver and hand outgoing bytes to the adapter. The server can also turn peers away
 * through a filter; it keeps their ids in a set under m_Mutex so that the receiver hears nothing
 * of them. The client and server destructors detach from the adapter before their members go.
 */
#include "net/SocketClient.h"
#include "net/SocketClientAdapter.h"
#include "net/SocketServer.h"
#include "net/SocketServerAdapter.h"
#include "net/SocketStreamClient.h"
#include "net/SocketStreamServer.h"
#include "net/StreamInterfaces.h"

namespace qz {
namespace base {
namespace os {

IClientStreamReceiver::~IClientStreamReceiver() = default;
IServerStreamReceiver::~IServerStreamReceiver() = default;
IClientStreamSender::~IClientStreamSender() = default;
IServerStreamSender::~IServerStreamSender() = default;
SocketClientAdapter::~SocketClientAdapter() = default;
SocketServerAdapter::~SocketServerAdapter() = default;
SocketServerAdapter::Connection::~Connection() = default;

SocketClient::SocketClient(std::shared_ptr<SocketClientAdapter> adapter)
    : m_Adapter(std::move(adapter)) {
    if (m_Adapter) m_Adapter->setListener(this);
}

SocketClient::~SocketClient() {
    detach();
}

void SocketClient::detach() {
    // The adapter is shared and may outlive this object, so its pointer back to the listener has
    // to be cleared. A derived destructor calls this before the base destructor does, so it must
    // bear being run twice.
    if (m_Adapter) m_Adapter->setListener(nullptr);
}

SocketServer::SocketServer(std::shared_ptr<SocketServerAdapter> adapter)
    : m_Mutex("SocketServer"), m_Adapter(std::move(adapter)) {}

SocketServer::~SocketServer() {
    detach();
}

void SocketServer::stop() {
    m_Stopped = true;
}

void SocketServer::detach() {
    if (m_Adapter) m_Adapter->closeAll();
}

SocketStreamClient::SocketStreamClient(std::shared_ptr<SocketClientAdapter> adapter,
                                       std::weak_ptr<IClientStreamReceiver> receiver)
    : SocketClient(std::move(adapter)), m_Receiver(std::move(receiver)) {}

SocketStreamClient::~SocketStreamClient() {
    // Detaching waits for no base destructor: by then m_Receiver would be gone and the overrides
    // below no longer in effect.
    detach();
}

void SocketStreamClient::onReceive(const uint8_t* data, uint32_t length) {
    // lock() keeps the receiver alive for the length of the call; if its owner has already
    // released it, the data is dropped.
    if (auto receiver = m_Receiver.lock()) receiver->data(data, length);
}

void SocketStreamClient::onConnected() {
    if (auto receiver = m_Receiver.lock()) receiver->connected();
}

void SocketStreamClient::onDisconnected() {
    if (auto receiver = m_Receiver.lock()) receiver->disconnected();
}

bool SocketStreamClient::send(const uint8_t* bytes, uint32_t length) {
    return m_Adapter ? m_Adapter->send(bytes, length) : false;
}

void SocketStreamClient::close() {
    if (m_Adapter) m_Adapter->closeConnection();
}

SocketStreamServer::SocketStreamServer(std::shared_ptr<SocketServerAdapter> adapter,
                                       std::weak_ptr<IServerStreamReceiver> receiver)
    : SocketServer(std::move(adapter)),
      m_Log(typeid(SocketStreamServer)),
      m_Receiver(std::move(receiver)) {}

SocketStreamServer::~SocketStreamServer() {
    detach();
}

void SocketStreamServer::setPeerFilter(PeerFilter filter) {
    Mutex::ScopedLock lock(m_Mutex);
    m_PeerFilter = std::move(filter);
}

bool SocketStreamServer::loopbackOnly(const SocketServerAdapter::Connection& connection) {
    return connection.isLoopbackPeer();
}

bool SocketStreamServer::isRefused(int clientId) {
    Mutex::ScopedLock lock(m_Mutex);
    return m_Refused.count(clientId) != 0;
}

void SocketStreamServer::onReceive(int clientId, const uint8_t* data, uint32_t length) {
    // Bytes from a refused client can arrive before its connection is closed, and they must not
    // reach a receiver that was not told of the client.
    if (m_Stopped || isRefused(clientId)) return;
    if (auto receiver = m_Receiver.lock()) receiver->data(clientId, data, length);
}

void SocketStreamServer::onClientConnected(
    int clientId, const std::shared_ptr<SocketServerAdapter::Connection>& connection) {
    PeerFilter filter;
    {
        Mutex::ScopedLock lock(m_Mutex);
        // The filter is copied so that it runs without the lock; setPeerFilter() may replace it
        // meanwhile, and the new one counts from the next client on.
        filter = m_PeerFilter;
    }
    // With a filter set, a client without a connection object is refused, since there is nothing
    // to judge it by. Without a filter everyone is let in.
    if (filter && (!connection || !filter(*connection))) {
        {
            Mutex::ScopedLock lock(m_Mutex);
            // The id is recorded before closeClient(), so that data or a disconnect arriving
            // during the close is already recognised as a refused client's.
            m_Refused.insert(clientId);
        }
        m_Log.warnArg(m_RefusalLines.get(), "Client %d from '%s' refused", clientId,
                   connection ? connection->getRemoteAddress().c_str() : "");
        if (m_Adapter) m_Adapter->closeClient(clientId);
        return;
    }
    if (auto receiver = m_Receiver.lock()) {
        receiver->connected(clientId, m_Adapter ? m_Adapter->clientCount() : 0);
    }
}

void SocketStreamServer::onClientDisconnected(int clientId) {
    // Arrives with the listener lock held: nothing is logged here.
    {
        Mutex::ScopedLock lock(m_Mutex);
        // The receiver got no connected() for this id, so it gets no disconnected() either.
        // Erasing also frees the id, should a later client be given the same one.
        if (m_Refused.erase(clientId) != 0) return;
    }
    if (auto receiver = m_Receiver.lock()) {
        receiver->disconnected(clientId, m_Adapter ? m_Adapter->clientCount() : 0);
    }
}

void SocketStreamServer::stop() {
    // The flag is set before the connections close, so onReceive() and send() already drop data
    // during the close. Disconnects are still reported.
    SocketServer::stop();
    if (m_Adapter) m_Adapter->closeAll();
}

void SocketStreamServer::send(int connection, const uint8_t* bytes, uint32_t length) {
    if (m_Stopped || !m_Adapter) return;
    m_Adapter->send(connection, bytes, length);
}

void SocketStreamServer::close(int connection) {
    if (m_Adapter) m_Adapter->closeClient(connection);
}

}  // namespace os
}  // namespace base
}  // namespace qz
