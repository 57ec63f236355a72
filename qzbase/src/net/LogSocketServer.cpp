#include "log/LogSocketServer.h"

#include "log/LogContentQueue.h"

#include <algorithm>

namespace qz {
namespace base {
namespace log {

LogSocketServer::LogSocketServer(const std::shared_ptr<LogContentQueue>& queue,
                                 std::shared_ptr<os::SocketServerAdapter> adapter,
                                 bool withStorageHeader)
    : SocketServer(std::move(adapter)),
      m_Context(typeid(LogSocketServer)),
      m_Queue(queue),
      m_WithStorageHeader(withStorageHeader) {
    if (m_Queue) m_Queue->setStream(this);
}

LogSocketServer::~LogSocketServer() {
    if (m_Queue) m_Queue->detach(this);
    detach();
}

bool LogSocketServer::isReady() {
    os::Mutex::ScopedLock lock(m_Mutex);
    return m_HasClients;
}

void LogSocketServer::write(const uint8_t* data, uint32_t length) {
    if (isReady()) writeDirect(data, length);
}

uint32_t LogSocketServer::queuedCount() { return m_Queue ? m_Queue->queuedCount() : 0; }

void LogSocketServer::flushQueue() {}

void LogSocketServer::writeDirect(const uint8_t* data, uint32_t length) {
    if (!m_Adapter) return;
    const std::string& frame = writeFrame(data, length, m_WithStorageHeader);
    if (frame.empty()) return;
    os::Mutex::ScopedLock lock(m_Mutex);
    for (int client : m_Clients) {
        m_Adapter->send(client, frame.data(), static_cast<uint32_t>(frame.size()));
    }
}

void LogSocketServer::onReceive(int, const uint8_t*, uint32_t) {}

void LogSocketServer::onClientConnected(
    int clientId, const std::shared_ptr<os::SocketServerAdapter::Connection>&) {
    bool first = false;
    {
        os::Mutex::ScopedLock lock(m_Mutex);
        first = m_Clients.empty();
        m_Clients.push_back(clientId);
    }
    // Without the server lock: logging and flushing take the queue's lock, which the write
    // path takes before the server lock.
    if (!first) {
        m_Context.warnArg(m_CompanionLines.get(),
                          "Connected as companion logger, previous log output done to first logger only");
    } else if (m_Queue) {
        m_Queue->flushQueue();
    }
    {
        os::Mutex::ScopedLock lock(m_Mutex);
        m_HasClients = !m_Clients.empty();
    }
    // Lines logged by other threads while the first client was being served the held ones
    // went to the queue; they would wait there for the next first client.
    if (first && m_Queue && m_Queue->queuedCount() > 0) m_Queue->flushQueue();
}

void LogSocketServer::onClientDisconnected(int clientId) {
    // Arrives with the listener lock held: nothing may be logged here.
    os::Mutex::ScopedLock lock(m_Mutex);
    m_Clients.erase(std::remove(m_Clients.begin(), m_Clients.end(), clientId), m_Clients.end());
    m_HasClients = !m_Clients.empty();
}

std::vector<int> LogSocketServer::clients() {
    os::Mutex::ScopedLock lock(m_Mutex);
    return m_Clients;
}

}  // namespace log
}  // namespace base
}  // namespace qz
