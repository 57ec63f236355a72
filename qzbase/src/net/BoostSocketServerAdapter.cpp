/*
 * Runs a TCP server whose accepts, reads and queued writes complete on one service thread and
 * whose events go to one SocketServer listener. The acceptor is opened while the adapter is built;
 * start then sets the listener, and the service thread, started at once or later by
 * runServiceThread, runs the I/O. An accepted client enters a table under an integer id, and a
 * failed read or write or a closeClient takes it out again. Other threads meet the service thread
 * either under the listener's mutex, which guards the table and the send queues, or by posting
 * work to the io_context. closeAll is final: it ends the thread and closes the acceptor.
 */
#include "net/BoostSocketServerAdapter.h"

#include "config/Configuration.h"
#include "log/Assertion.h"
#include "log/Context.h"
#include "net/SocketServer.h"
#include "os/BoostThread.h"
#include "ThreadReaper.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/asio.hpp>

#include <array>
#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

namespace qz {
namespace base {
namespace os {

namespace {

using boost::asio::ip::tcp;
using Bytes = std::vector<uint8_t>;

const char* const DEFAULT_BIND_ADDRESS = "127.0.0.1";

std::string adapterName(uint16_t port) {
    return "BoostSocketServerAdapter|" + std::to_string(port);
}

// Each step uses the throwing overload, so a bad address or a port in use surfaces as an
// exception, which create turns into a null pointer.
tcp::acceptor openAcceptor(boost::asio::io_context& io, const std::string& address,
                           uint16_t port) {
    // An address given by the caller wins over the configured one, and the loopback default comes
    // last. It must be a numeric address, because make_address does not resolve host names.
    std::string where = address;
    if (where.empty()) {
        where = config::Configuration::getSection("main").getString("socket_bind_address",
                                                                    DEFAULT_BIND_ADDRESS);
    }
    const tcp::endpoint endpoint(boost::asio::ip::make_address(where), port);
    tcp::acceptor acceptor(io);
    acceptor.open(endpoint.protocol());
    // Has to precede bind to take effect; it lets a restarted server bind again while old
    // connections on the port linger in TIME_WAIT.
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    // From here the system completes handshakes by itself, so clients that connect before the
    // service thread runs wait in this backlog.
    acceptor.listen(128);
    return acceptor;
}

}  // namespace

// State of one client, shared by the table, the pending handlers and the listener. A handler's own
// reference keeps the socket and buffer alive after the table entry is gone, which is why handlers
// test m_Closed rather than rely on the object's lifetime.
class BoostSocketServerAdapter::TcpConnection : public SocketServerAdapter::Connection {
public:
    TcpConnection(boost::asio::io_context& io, int clientId) : m_Socket(io), m_ClientId(clientId) {}
    int getClientId() const override { return m_ClientId; }
    std::string getRemoteAddress() const override { return m_RemoteAddress; }
    bool isLoopbackPeer() const override { return m_Loopback; }

    // Taken once at accept, before the listener hears of the connection.
    void notePeer() {
        // The peer may have gone already; the address then stays empty and the peer does not count
        // as loopback.
        boost::system::error_code error;
        const tcp::endpoint peer = m_Socket.remote_endpoint(error);
        if (error) return;
        boost::asio::ip::address address = peer.address();
        m_RemoteAddress = address.to_string();
        if (address.is_v6() && address.to_v6().is_v4_mapped()) {
            address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
        }
        m_Loopback = address.is_loopback();
    }

    tcp::socket m_Socket;
    // Filled by the one read outstanding at a time, and overwritten by the next.
    std::array<uint8_t, 2048> m_Buffer{};
    const int m_ClientId;
    std::string m_RemoteAddress;
    bool m_Loopback = false;
    // Under the listener lock from here on.
    uint32_t m_WritesInProgress = 0;
    std::deque<std::shared_ptr<Bytes>> m_SendQueue;
    // True from the start of an async_write until writeDone; the bytes in flight have already left
    // m_SendQueue.
    bool m_Writing = false;
    // Set once and never cleared. Handlers that complete after the close see it and leave without
    // touching the socket or the listener.
    bool m_Closed = false;
};

class BoostSocketServerAdapter::Impl {
public:
    Impl(uint16_t port, uint32_t pendingLimit, const std::string& bindAddress);
    ~Impl();

    void start(SocketServer* listener, bool runNow);
    void runServiceThread();
    void closeAll();
    std::size_t clientCount() const;
    void send(int clientId, const void* data, uint32_t length);
    void closeClient(int clientId);

    uint16_t port() const { return m_Port; }
    bool onServiceThread() const { return m_ServiceThread && m_ServiceThread->isCurrentThread(); }
    TransferMode transferMode() const { return m_TransferMode; }

private:
    using ConnectionPtr = std::shared_ptr<TcpConnection>;

    static TransferMode configuredTransferMode(const log::Context& context);

    void startAccept();
    void handleAccept(const ConnectionPtr& connection, const boost::system::error_code& error);
    void startRead(const ConnectionPtr& connection);
    void handleRead(const ConnectionPtr& connection, const boost::system::error_code& error,
                    std::size_t length);
    // On the service thread.
    void closeClientNow(int clientId);
    void sendNext(const ConnectionPtr& connection);
    void writeDone(const ConnectionPtr& connection, const boost::system::error_code& error);
    void syncWrite(const ConnectionPtr& connection, const void* data, uint32_t length);
    bool serviceLoop();

    // Declared first, so destroyed last: the acceptor and the clients' sockets need it when they
    // are destroyed. The order below matters as well, since the port comes from the acceptor, the
    // name from the port and the log from the name.
    boost::asio::io_context m_IoService;
    // Keeps run() from returning when no handler is pending.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_Work;
    tcp::acceptor m_Acceptor;
    // Read back from the acceptor, so that a request for port 0 yields the port the system chose.
    const uint16_t m_Port;
    const std::string m_Name;
    log::ContextStandard m_Log;
    // Null until start and never cleared afterwards, not even by closeAll; a second start is
    // therefore refused for the whole life of the adapter.
    std::atomic<SocketServer*> m_Server{nullptr};
    // Guarded by the listener's mutex once there is a listener. Before that it stays empty, as
    // handleAccept adds clients only for a listener.
    std::map<int, ConnectionPtr> m_Clients;
    // Needs no lock: the constructor takes the first id, and later ones are taken on the service
    // thread. A failed accept uses up an id too.
    int m_NextClientId = 0;
    std::shared_ptr<BoostThread> m_ServiceThread;
    const uint32_t m_PendingLimit;
    TransferMode m_TransferMode;
};

BoostSocketServerAdapter::Impl::Impl(uint16_t port, uint32_t pendingLimit,
                                     const std::string& bindAddress)
    : m_Work(boost::asio::make_work_guard(m_IoService)),
      m_Acceptor(openAcceptor(m_IoService, bindAddress, port)),
      m_Port(m_Acceptor.local_endpoint().port()),
      m_Name(adapterName(m_Port)),
      m_Log(m_Name.c_str(), log::DEFAULT_MASK),
      m_PendingLimit(pendingLimit),
      m_TransferMode(configuredTransferMode(m_Log)) {
    m_Log.debug("Start BoostSocketServerAdapter on port %u transfer mode %d", unsigned(m_Port),
                int(m_TransferMode));
    // The first accept is queued here, but its handler cannot run before the service thread calls
    // run(), by which time start has set the listener.
    startAccept();
}

BoostSocketServerAdapter::Impl::~Impl() {
    // The listener may be gone already; with the service thread joined nothing else touches
    // the table, so it is emptied without the listener lock.
    if (m_ServiceThread) m_ServiceThread->stop();
    for (auto& entry : m_Clients) {
        entry.second->m_Closed = true;
        boost::system::error_code ignored;
        entry.second->m_Socket.close(ignored);
    }
    m_Clients.clear();
    boost::system::error_code ignored;
    m_Acceptor.close(ignored);
}

// Matching ignores case. A missing setting, an unknown value and async_thread all end in the queue
// mode. The result is fixed for the life of the adapter.
BoostSocketServerAdapter::TransferMode BoostSocketServerAdapter::Impl::configuredTransferMode(
    const log::Context& context) {
    const std::string value = boost::algorithm::to_lower_copy(
        config::Configuration::getSection("main").getString("socket_transfer_mode", "async_queue"));
    if (value == "sync") return STM_SYNC;
    if (value == "async") return STM_ASYNC;
    if (value == "async_queue") return STM_ASYNC_QUEUE;
    if (value == "async_thread") {
        log::assertionFailed("qzbase/src/os/BoostSocketServerAdapter", 67,
                             "m_TransferMode != STM_ASYNC_THREAD",
                             "not implemented");
        return STM_ASYNC_QUEUE;
    }
    context.debug("Unknown value for socket_transfer_mode: %s", value.c_str());
    return STM_ASYNC_QUEUE;
}

// The listener is set before the thread is started, so the first handler already finds it. With
// runNow false the caller can finish its own set-up and call runServiceThread later.
void BoostSocketServerAdapter::Impl::start(SocketServer* listener, bool runNow) {
    if (m_Server != nullptr) {
        // The running service thread keeps calling the first listener.
        log::assertionFailed("qzbase/src/os/BoostSocketServerAdapter", 0, "m_Server == 0", nullptr);
        return;
    }
    m_Server = listener;
    m_Log.debug("Start BoostSocketServerAdapter Server on port %u", unsigned(m_Port));
    m_ServiceThread = BoostThread::create(m_Name);
    if (runNow) runServiceThread();
}

// Does nothing before start or when the thread already runs. The second function passed to the
// thread is what makes a blocked run() return on stop.
void BoostSocketServerAdapter::Impl::runServiceThread() {
    if (!m_ServiceThread || m_ServiceThread->isStarted()) return;
    m_Log.debug("runServiceThread");
    m_ServiceThread->start([this] { return serviceLoop(); }, [this] { m_IoService.stop(); });
}

bool BoostSocketServerAdapter::Impl::serviceLoop() {
    try {
        m_IoService.run();
    } catch (const std::exception& e) {
        m_Log.error("IOService: %s", e.what());
    } catch (...) {
        m_Log.error("IOService: unknown exception");
    }
    // A stopped io_context makes further run() calls return at once until it is restarted; when
    // the thread is to end, it is left stopped on purpose.
    if (!m_ServiceThread->isStopRequested()) m_IoService.restart();
    return true;
}

// Clients closed here get no onClientDisconnected. Later sends find no table entry and return
// without effect.
void BoostSocketServerAdapter::Impl::closeAll() {
    // The service thread goes first, so that no completion touches a socket while it is
    // closed here; the listener lock is not held while it is joined.
    if (m_ServiceThread) m_ServiceThread->stop();
    SocketServer* listener = m_Server;
    std::unique_ptr<Mutex::ScopedLock> lock;
    if (listener != nullptr) lock.reset(new Mutex::ScopedLock(listener->getMutex()));
    for (auto& entry : m_Clients) {
        entry.second->m_Closed = true;
        boost::system::error_code ignored;
        entry.second->m_Socket.close(ignored);
    }
    m_Clients.clear();
    // A stopped service thread is not started again; nobody would accept.
    boost::system::error_code ignored;
    m_Acceptor.close(ignored);
}

std::size_t BoostSocketServerAdapter::Impl::clientCount() const {
    SocketServer* listener = m_Server;
    if (listener == nullptr) return m_Clients.size();
    Mutex::ScopedLock lock(listener->getMutex());
    return m_Clients.size();
}

// Keeps one accept pending: each handler that carries on queues the next. The socket is created in
// advance because the accept fills it in.
void BoostSocketServerAdapter::Impl::startAccept() {
    const int clientId = m_NextClientId++;
    auto connection = std::make_shared<TcpConnection>(m_IoService, clientId);
    m_Log.debug("startAccept() on client %d", clientId);
    m_Acceptor.async_accept(connection->m_Socket,
                            [this, connection](const boost::system::error_code& error) {
                                handleAccept(connection, error);
                            });
}

void BoostSocketServerAdapter::Impl::handleAccept(const ConnectionPtr& connection,
                                                  const boost::system::error_code& error) {
    // The acceptor was closed: nothing more to accept.
    if (error == boost::asio::error::operation_aborted || !m_Acceptor.is_open()) return;
    const int clientId = connection->m_ClientId;
    SocketServer* listener = m_Server;
    if (error) {
        m_Log.error("handleAccept() for client %d '%s'", clientId, error.message().c_str());
    } else if (listener != nullptr) {
        m_Log.debug("handleAccept() for client %d", clientId);
        connection->notePeer();
        // Safe before the table entry exists: completions run on this same thread, so handleRead
        // cannot come before onClientConnected has returned.
        startRead(connection);
        {
            // The entry is made before the callback, so the listener can already send to the
            // client from within it. The lock is released first, so onClientConnected runs without
            // it.
            Mutex::ScopedLock lock(listener->getMutex());
            m_Clients[clientId] = connection;
        }
        try {
            listener->onClientConnected(clientId, connection);
        } catch (const std::exception& e) {
            m_Log.error("IOService: %s", e.what());
        } catch (...) {
            m_Log.error("IOService: unknown exception");
        }
    }
    // Reached after a failed accept and after a throwing listener as well; otherwise one such case
    // would end accepting for good.
    startAccept();
}

void BoostSocketServerAdapter::Impl::startRead(const ConnectionPtr& connection) {
    connection->m_Socket.async_read_some(
        boost::asio::buffer(connection->m_Buffer),
        [this, connection](const boost::system::error_code& error, std::size_t length) {
            handleRead(connection, error, length);
        });
}

void BoostSocketServerAdapter::Impl::handleRead(const ConnectionPtr& connection,
                                                const boost::system::error_code& error,
                                                std::size_t length) {
    // Closing the socket completes its pending read with an error; returning here keeps that from
    // being handled as a second disconnect.
    if (connection->m_Closed) return;
    if (error) {
        // End of file, a reset or any other failure: the connection is of no further use, and
        // a client left in the table without reads would never be noticed as gone.
        closeClientNow(connection->m_ClientId);
        return;
    }
    SocketServer* listener = m_Server;
    if (listener != nullptr) {
        try {
            // Called without the listener lock. The data is valid only during the call, and since
            // TCP is a byte stream, one message may arrive in several calls or several in one, at
            // most 2048 bytes each.
            listener->onReceive(connection->m_ClientId, connection->m_Buffer.data(),
                                static_cast<uint32_t>(length));
        } catch (const std::exception& e) {
            m_Log.error("IOService: %s", e.what());
        } catch (...) {
            m_Log.error("IOService: unknown exception");
        }
    }
    // The callback may have let go of the adapter, whose destructor closes all clients.
    if (!connection->m_Closed) startRead(connection);
}

// Posted, so it can be called from any thread, also inside a callback, and returns before the
// client is closed. An id no longer in the table is ignored.
void BoostSocketServerAdapter::Impl::closeClient(int clientId) {
    boost::asio::post(m_IoService, [this, clientId] { closeClientNow(clientId); });
}

void BoostSocketServerAdapter::Impl::closeClientNow(int clientId) {
    SocketServer* listener = m_Server;
    if (listener == nullptr) return;
    std::string failure;
    {
        Mutex::ScopedLock lock(listener->getMutex());
        const auto it = m_Clients.find(clientId);
        // Whichever of several closes comes first removes the entry, so onClientDisconnected is
        // called at most once for a client.
        if (it == m_Clients.end()) return;
        const ConnectionPtr connection = it->second;
        connection->m_Closed = true;
        boost::system::error_code ignored;
        connection->m_Socket.close(ignored);
        // Removed before the callback, so a listener that asks for the client count there no
        // longer finds this client in it.
        m_Clients.erase(it);
        try {
            listener->onClientDisconnected(clientId);
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown exception";
        }
    }
    // Logged without the listener lock: a log stream may be this adapter's listener.
    if (!failure.empty()) m_Log.error("IOService: %s", failure.c_str());
}

// Reports nothing back: data for an unknown or closed client, or beyond the pending limit, is
// dropped without a word to the caller.
void BoostSocketServerAdapter::Impl::send(int clientId, const void* data, uint32_t length) {
    SocketServer* listener = m_Server;
    if (listener == nullptr) return;
    Mutex::ScopedLock lock(listener->getMutex());
    const auto it = m_Clients.find(clientId);
    if (it == m_Clients.end()) return;
    const ConnectionPtr& connection = it->second;
    if (connection->m_Closed) return;

    const uint8_t* begin = static_cast<const uint8_t*>(data);
    switch (m_TransferMode) {
    case STM_SYNC:
        syncWrite(connection, data, length);
        return;
    case STM_ASYNC:
        // Counts waiting writes and the one in flight. With a limit of 2, a third send is dropped
        // while the first is still being written; the queue mode counts only waiting ones, so it
        // would hold two besides the one in flight.
        if (connection->m_WritesInProgress >= m_PendingLimit) return;
        ++connection->m_WritesInProgress;
        break;
    default:
        if (connection->m_SendQueue.size() >= m_PendingLimit) return;
        break;
    }
    // Writes start on the service thread, one at a time per connection, so the bytes of two
    // sends never interleave.
    connection->m_SendQueue.push_back(std::make_shared<Bytes>(begin, begin + length));
    // connection refers into the table, whose entry may be erased before the posted handler runs,
    // so the handler gets a reference of its own.
    ConnectionPtr target = connection;
    boost::asio::post(m_IoService, [this, target] { sendNext(target); });
}

void BoostSocketServerAdapter::Impl::sendNext(const ConnectionPtr& connection) {
    SocketServer* listener = m_Server;
    if (listener == nullptr) return;
    Mutex::ScopedLock lock(listener->getMutex());
    // Every send posts a call here, so finding a write under way is normal: its writeDone takes
    // the next bytes from the queue.
    if (connection->m_Closed || connection->m_Writing || connection->m_SendQueue.empty()) return;
    std::shared_ptr<Bytes> bytes = connection->m_SendQueue.front();
    connection->m_SendQueue.pop_front();
    connection->m_Writing = true;
    // asio needs the buffer to outlive the operation and allows no other write on the socket
    // meanwhile; the captured bytes give the first, m_Writing the second.
    boost::asio::async_write(
        connection->m_Socket, boost::asio::buffer(*bytes),
        [this, connection, bytes](const boost::system::error_code& error, std::size_t) {
            writeDone(connection, error);
        });
}

// Calls closeClientNow and sendNext while holding the listener lock, and both take it again, so
// that mutex must be recursive.
void BoostSocketServerAdapter::Impl::writeDone(const ConnectionPtr& connection,
                                               const boost::system::error_code& error) {
    SocketServer* listener = m_Server;
    if (listener == nullptr) return;
    Mutex::ScopedLock lock(listener->getMutex());
    connection->m_Writing = false;
    // Counted off before the closed test, so the count stays right for a closed connection too.
    // Only STM_ASYNC raises it.
    if (m_TransferMode == STM_ASYNC && connection->m_WritesInProgress > 0) {
        --connection->m_WritesInProgress;
    }
    if (connection->m_Closed) return;
    if (error) {
        closeClientNow(connection->m_ClientId);
        return;
    }
    sendNext(connection);
}

void BoostSocketServerAdapter::Impl::syncWrite(const ConnectionPtr& connection, const void* data,
                                               uint32_t length) {
    // Written on the native descriptor with a deadline: a peer that stops reading must not
    // hold the sender (and, through the listener lock, every other sender) for ever. The
    // descriptor stays open meanwhile, because closing takes the listener lock held here.
    const int fd = connection->m_Socket.native_handle();
    const uint8_t* next = static_cast<const uint8_t*>(data);
    std::size_t left = length;
    // One deadline covers the whole block rather than each piece, so a peer that reads a few bytes
    // at a time cannot extend the wait whenever the socket is full.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(SYNC_WRITE_TIMEOUT_MS);
    while (left > 0) {
        // MSG_DONTWAIT reports a full socket buffer as EAGAIN instead of blocking, and
        // MSG_NOSIGNAL turns a broken connection into an error instead of a SIGPIPE that would end
        // the process. A partial write is normal: of 5000 bytes, 3000 may go now and 2000 in the
        // next round.
        const ssize_t written = ::send(fd, next, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            next += written;
            left -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The cast cuts off fractions, so less than one millisecond left counts as expired.
            if (remaining.count() <= 0) break;
            // The result of poll is not needed: after readiness, time-out or error alike, the next
            // send or the deadline decides.
            pollfd waitFor{fd, POLLOUT, 0};
            ::poll(&waitFor, 1, static_cast<int>(remaining.count()));
            continue;
        }
        break;
    }
    // The service thread's read then ends and the client is closed as after a reset.
    if (left > 0) ::shutdown(fd, SHUT_RDWR);
}

BoostSocketServerAdapter::BoostSocketServerAdapter(uint16_t port, uint32_t pendingLimit,
                                                   const std::string& bindAddress)
    : m_Impl(std::make_shared<Impl>(port, pendingLimit, bindAddress)) {}

// Failure to open the port gives a null pointer and a log entry rather than an exception. The log
// context is made on the spot, since the one inside Impl does not exist then.
std::shared_ptr<BoostSocketServerAdapter> BoostSocketServerAdapter::create(
    const std::type_info& ownerType, uint16_t port, uint32_t pendingLimit,
    const std::string& bindAddress) {
    try {
        return std::shared_ptr<BoostSocketServerAdapter>(
            new BoostSocketServerAdapter(port, pendingLimit, bindAddress));
    } catch (const std::exception& e) {
        log::ContextStandard context(adapterName(port).c_str(), log::DEFAULT_MASK);
        context.error("Error opening tcp socket! port=%d, err=%s", int(port), e.what());
        return nullptr;
    }
}

// On any other thread the body does nothing, and releasing m_Impl runs its destructor, which ends
// the service thread before the sockets go.
BoostSocketServerAdapter::~BoostSocketServerAdapter() {
    if (m_Impl->onServiceThread()) {
        // The last owner let go inside a callback: the service thread cannot wait for itself.
        // It is told to end; another thread frees the rest, which joins it first.
        // No reference may stay on this thread: the last one would free the io_context
        // under the run() it is still in.
        m_Impl->closeAll();
        joinElsewhere([impl = std::move(m_Impl)] {});
    }
}

void BoostSocketServerAdapter::start(SocketServer* listener, bool runNow) {
    m_Impl->start(listener, runNow);
}

void BoostSocketServerAdapter::runServiceThread() {
    m_Impl->runServiceThread();
}

void BoostSocketServerAdapter::closeAll() {
    m_Impl->closeAll();
}

std::size_t BoostSocketServerAdapter::clientCount() const {
    return m_Impl->clientCount();
}

void BoostSocketServerAdapter::send(int clientId, const void* data, uint32_t length) {
    m_Impl->send(clientId, data, length);
}

void BoostSocketServerAdapter::closeClient(int clientId) {
    m_Impl->closeClient(clientId);
}

uint16_t BoostSocketServerAdapter::getPort() const {
    return m_Impl->port();
}

BoostSocketServerAdapter::TransferMode BoostSocketServerAdapter::getTransferMode() const {
    return m_Impl->transferMode();
}

}  // namespace os
}  // namespace base
}  // namespace qz
