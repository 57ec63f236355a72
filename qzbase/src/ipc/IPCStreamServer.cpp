/*
 * Server end of the IPC streams: keeps one IPCServerClient per connection, each with its own
 * decoder, so partial frames of different peers do not mix. Bytes travel from receive through that
 * decoder to the client's onAttach or onRequest, which answer through the server's sendRaw.
 * broadcast goes the other way and reaches the connections that attached to the packet's id.
 * m_Mutex guards the client map and the attached lists; handlers, sends and log lines run outside
 * it.
 */
#include "ipc/IPCStreamServer.h"

#include "ipc/IPCEncoder.h"
#include "log/Assertion.h"

#include <algorithm>

namespace qz {
namespace base {
namespace ipc {

IPCStreamServer::IPCStreamServer(const IPCRegistry& registry, const std::type_info& ownerType)
    : m_Registry(registry),
      m_Log(ownerType, "IPCStreamServer", log::DEFAULT_MASK),
      m_Mutex("IPCStreamServer") {}

IPCStreamServer::~IPCStreamServer() = default;

void IPCStreamServer::data(int connection, const uint8_t* bytes, uint32_t length) {
    receive(connection, bytes, length);
}

void IPCStreamServer::connected(int connection, std::size_t count) {
    onConnected(connection, count);
}

void IPCStreamServer::disconnected(int connection, std::size_t count) {
    onDisconnected(connection, count);
}

void IPCStreamServer::receive(int connection, const uint8_t* bytes, uint32_t length) {
    std::shared_ptr<IPCServerClient> client;
    {
        os::Mutex::ScopedLock lock(m_Mutex);
        const auto it = m_Clients.find(connection);
        if (it == m_Clients.end()) return;
        client = it->second;
    }
    // The handlers run without the lock; the client stays alive through this copy even when
    // its connection goes meanwhile.
    if (!client->decoder().decode(bytes, length) && m_StreamSender) {
        m_StreamSender->close(connection);
    }
}

void IPCStreamServer::onConnected(int connection, std::size_t count) {
    // Log lines are written after the lock is released: a log back end may itself send.
    bool known = false;
    std::size_t clients = 0;
    {
        os::Mutex::ScopedLock lock(m_Mutex);
        known = m_Clients.count(connection) != 0;
        // A second connect for the same number keeps the existing client, with its decoder state
        // and attached ids, and ends in an assertion message.
        if (!known) {
            m_Clients.emplace(connection, std::make_shared<IPCServerClient>(*this, connection));
        }
        clients = m_Clients.size();
    }
    // For a duplicate the map did not grow, so one is added: with two clients held, the line says
    // 3.
    m_Log.debug("Client %x connected (%d)", unsigned(connection), int(known ? clients + 1 : clients));
    if (known) log::assertionFailed("qzbase/src/ipc/IPCServer", 0, "it == m_Clients.end()", nullptr);
}

void IPCStreamServer::onDisconnected(int connection, std::size_t count) {
    // Keeps the client past the lock, so if this is the last reference its destructor runs after
    // the mutex is released.
    std::shared_ptr<IPCServerClient> leaving;
    std::size_t clients = 0;
    {
        os::Mutex::ScopedLock lock(m_Mutex);
        // Counted before the erase, so the log line still includes the leaving client.
        clients = m_Clients.size();
        const auto it = m_Clients.find(connection);
        if (it != m_Clients.end()) {
            leaving = it->second;
            m_Clients.erase(it);
        }
    }
    m_Log.debug("Client %x disconnected (%d)", unsigned(connection), int(clients));
}

void IPCStreamServer::sendTo(int connection, IPCEncoder& encoder) {
    std::vector<uint8_t> bytes;
    if (encoder.finish(bytes)) sendRaw(connection, bytes);
}

void IPCStreamServer::sendRaw(int connection, const std::vector<uint8_t>& bytes) {
    if (m_StreamSender) {
        m_StreamSender->send(connection, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
}

void IPCStreamServer::broadcast(IPCEncoder& encoder) {
    std::vector<uint8_t> bytes;
    if (!encoder.finish(bytes)) return;
    const uint32_t id = encoder.packet().id();
    // Targets are collected under the lock and served after it, so a slow send does not hold up
    // other connections; one of them may go in between and still get a send call.
    std::vector<int> targets;
    {
        os::Mutex::ScopedLock lock(m_Mutex);
        for (const auto& entry : m_Clients) {
            const std::vector<uint32_t>& attached = entry.second->attached();
            // An id attached twice still gives one copy.
            if (std::find(attached.begin(), attached.end(), id) != attached.end()) {
                targets.push_back(entry.first);
            }
        }
    }
    for (int connection : targets) sendRaw(connection, bytes);
}

std::size_t IPCStreamServer::clientCount() const {
    os::Mutex::ScopedLock lock(m_Mutex);
    return m_Clients.size();
}

void IPCStreamServer::setStreamSender(std::shared_ptr<os::IServerStreamSender> sender) {
    m_StreamSender = std::move(sender);
}

// The decoder gets this object as its server handler and no client handler, so packets meant for a
// client are dropped. The server is held by reference and must outlive this object.
IPCServerClient::IPCServerClient(IPCStreamServer& server, int connection)
    : m_Registry(server.registry()),
      m_Connection(connection),
      m_Server(server),
      m_Log(server.context().getName().c_str(), log::DEFAULT_MASK, "IPCServerClient"),
      m_Decoder(this, nullptr) {}

IPCServerClient::~IPCServerClient() = default;

void IPCServerClient::onAttach(IPCDecoder& decoder) {
    const uint32_t id = decoder.id();
    const auto it = m_Registry.find(id);
    std::vector<uint8_t> answer;
    if (it == m_Registry.end()) {
        m_Log.debug("Client %x attachError %x", unsigned(m_Connection), id);
        if (IPCEncoder::buildAttachFailed(id, answer)) m_Server.sendRaw(m_Connection, answer);
        return;
    }
    {
        // broadcast reads this list under the same mutex. The id goes in before the answer leaves,
        // so an event can reach the peer ahead of the attached answer.
        os::Mutex::ScopedLock lock(m_Server.m_Mutex);
        m_Attached.push_back(id);
    }
    m_Log.debug("Client %x attached %s:%x", unsigned(m_Connection), it->second.c_str(), id);
    if (IPCEncoder::buildAttached(id, answer)) m_Server.sendRaw(m_Connection, answer);
    m_Server.onAttached(m_Connection, decoder);
}

void IPCServerClient::onRequest(IPCDecoder& decoder) {
    // True means the request was taken care of and nothing more is sent here; false is answered
    // with the request's own id and token, so the peer can match it.
    if (m_Server.handleRequest(m_Connection, decoder)) return;
    std::vector<uint8_t> answer;
    if (IPCEncoder::buildRequestFailed(decoder.id(), decoder.token(), answer)) {
        m_Server.sendRaw(m_Connection, answer);
    }
}

}  // namespace ipc
}  // namespace base
}  // namespace qz
