#include "net/BoostSocketClientAdapter.h"

#include "log/Assertion.h"
#include "log/Context.h"
#include "log/Limiter.h"
#include "net/SocketClient.h"
#include "os/BoostThread.h"
#include "os/ThreadId.h"
#include "ThreadReaper.h"

#include <boost/asio.hpp>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace qz {
namespace base {
namespace os {

namespace {

using boost::asio::ip::tcp;
using Bytes = std::vector<uint8_t>;

constexpr auto RETRY_PAUSE = std::chrono::seconds(1);

std::string adapterName(const std::string& host, uint16_t port) {
    return "BoostSocketClientAdapter|" + host + "|" + std::to_string(port);
}

}  // namespace

// One connection attempt: its socket and the writes waiting for it. Touched only on the
// worker thread.
struct ClientConnection {
    explicit ClientConnection(boost::asio::io_context& io) : socket(io) {}

    tcp::socket socket;
    std::deque<std::shared_ptr<Bytes>> waiting;
    bool writing = false;
    bool connected = false;
};

class BoostSocketClientAdapter::Impl {
public:
    Impl(const std::string& host, uint16_t port, uint32_t pendingLimit)
        : m_Name(adapterName(host, port)),
          m_Log(m_Name.c_str(), log::DEFAULT_MASK),
          m_Host(host),
          m_Port(port),
          m_PendingLimit(pendingLimit) {}

    ~Impl() {
        // Sockets go before the I/O service they were made on.
        m_Server.reset();
    }

    void start();
    // reportMissing: a stop without a running worker is a caller's fault worth an assertion.
    // On the worker thread (inside a callback) it only asks the worker to end.
    void stop(bool reportMissing);
    void setListener(SocketClient* listener) {
        std::lock_guard<std::recursive_mutex> lock(m_ListenerMutex);
        m_Listener = listener;
    }
    bool isActive() const { return m_HasSocket && !m_ServiceStopped; }
    // Needs no lock, so that the worker's own calls never wait for a thread joining it.
    bool onWorkerThread() const {
        const ThreadHandle worker = m_WorkerHandle;
        return worker != 0 && worker == currentThreadHandle();
    }
    bool send(const void* data, uint32_t length);
    void closeConnection();

private:
    bool connectionLoop();
    boost::system::error_code connect(ClientConnection& connection, const tcp::endpoint& endpoint);
    void serveConnection(const std::shared_ptr<ClientConnection>& connection);
    void endConnection(const std::shared_ptr<ClientConnection>& connection);
    void startRead(const std::shared_ptr<ClientConnection>& connection);
    void onRead(const std::shared_ptr<ClientConnection>& connection,
                const boost::system::error_code& error, std::size_t length);
    void enqueue(const std::shared_ptr<Bytes>& bytes);
    void writeNext(const std::shared_ptr<ClientConnection>& connection);

    // start and stop called from inside a callback, where the worker cannot wait for itself.
    void startOnWorker();
    void stopOnWorker(bool reportMissing);

    bool stopping() {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        return m_Stopping;
    }
    // Waits for the retry pause; returns early on stop.
    void pause() {
        std::unique_lock<std::mutex> lock(m_StateMutex);
        m_Wake.wait_for(lock, RETRY_PAUSE, [this] { return m_Stopping; });
    }
    // Lets the I/O service run the handlers of a connection attempt; false when stopping.
    // An attempt leaves the stopped state that isActive reports as it was.
    bool restartForAttempt() {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        if (m_Stopping) return false;
        m_IoService.restart();
        return true;
    }
    // The connection is up: the service leaves its stopped state unless a stop came first.
    bool restartForConnection() {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        if (m_Stopping) return false;
        m_IoService.restart();
        m_ServiceStopped = false;
        return true;
    }
    // Ends the run of the connection of the moment.
    void stopService() {
        m_ServiceStopped = true;
        m_IoService.stop();
    }
    // Under m_StateMutex.
    void requestStopLocked() {
        m_Stopping = true;
        stopService();
    }

    template <class Call> void notifyListener(Call call) {
        std::lock_guard<std::recursive_mutex> lock(m_ListenerMutex);
        if (m_Listener != nullptr) call(*m_Listener);
    }

    const std::string m_Name;
    log::ContextStandard m_Log;
    const std::string m_Host;
    const uint16_t m_Port;
    boost::asio::io_context m_IoService;
    std::shared_ptr<ClientConnection> m_Server;
    std::array<uint8_t, 2048> m_Buffer{};
    std::shared_ptr<BoostThread> m_WorkerThread;
    const uint32_t m_PendingLimit;
    std::atomic<uint32_t> m_Pending{0};

    std::atomic<bool> m_HasSocket{false};
    // The stopped state that isActive reports: entered when a connection ends and on stop,
    // left when the next connection is up. Kept apart from the I/O service's own state,
    // which every connection attempt enters and leaves as it runs the connect.
    std::atomic<bool> m_ServiceStopped{false};
    std::atomic<bool> m_Connected{false};
    // Counts the connections made.
    std::atomic<uint32_t> m_Generation{0};

    // Held around every listener callback, so that setListener waits for a running one.
    std::recursive_mutex m_ListenerMutex;
    SocketClient* m_Listener = nullptr;

    // Set by the worker while it runs the connection loop.
    std::atomic<ThreadHandle> m_WorkerHandle{0};

    std::mutex m_ControlMutex;  // start and stop from other threads than the worker
    std::mutex m_StateMutex;
    std::condition_variable m_Wake;
    // The worker is to end. Set alone by a stop from inside a callback: the worker then counts
    // as dropped and is joined by the next start or stop or by the destruction.
    bool m_Stopping = false;
    // Another thread waits for the worker to end; a start inside a callback cannot undo that.
    bool m_Joining = false;
};

namespace {

void reportAssertion(const char* expression) {
    log::assertionFailed("qzbase/src/os/BoostSocketClientAdapter", 0, expression, nullptr);
}

}  // namespace

void BoostSocketClientAdapter::Impl::start() {
    m_Log.debug("Start");
    if (onWorkerThread()) {
        startOnWorker();
        return;
    }
    std::lock_guard<std::mutex> control(m_ControlMutex);
    if (m_WorkerThread) {
        bool ending = false;
        {
            std::lock_guard<std::mutex> lock(m_StateMutex);
            ending = m_Stopping;
            if (ending) m_Joining = true;
        }
        if (!ending) {
            reportAssertion("m_WorkerThread == 0");
            return;
        }
        // Stopped from inside its own callback: it ends by itself, and is waited for here so
        // that two workers never share the socket.
        m_WorkerThread->stop();
        m_WorkerThread.reset();
    }
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        m_Stopping = false;
        m_Joining = false;
    }
    m_WorkerThread = BoostThread::create(m_Name);
    m_WorkerThread->start([this] { return connectionLoop(); }, IThread::StopFunction());
}

void BoostSocketClientAdapter::Impl::startOnWorker() {
    std::lock_guard<std::mutex> lock(m_StateMutex);
    if (m_Stopping && !m_Joining) {
        // Stopped earlier in this callback: the worker carries on instead of ending, as a new
        // one would. The connection the stop ended stays ended.
        m_Stopping = false;
        return;
    }
    reportAssertion("m_WorkerThread == 0");
}

void BoostSocketClientAdapter::Impl::stopOnWorker(bool reportMissing) {
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        if (m_Stopping) {
            if (reportMissing) reportAssertion("m_WorkerThread != 0");
            return;
        }
        requestStopLocked();
    }
    m_Wake.notify_all();
}

void BoostSocketClientAdapter::Impl::stop(bool reportMissing) {
    if (onWorkerThread()) {
        stopOnWorker(reportMissing);
        return;
    }
    std::lock_guard<std::mutex> control(m_ControlMutex);
    if (!m_WorkerThread) {
        if (reportMissing) reportAssertion("m_WorkerThread != 0");
        return;
    }
    bool stoppedAlready = false;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        stoppedAlready = m_Stopping;
        m_Joining = true;
        requestStopLocked();
    }
    m_Wake.notify_all();
    // A worker stopped inside its callback is gone for the caller; it is joined all the same.
    if (stoppedAlready && reportMissing) reportAssertion("m_WorkerThread != 0");
    m_WorkerThread->stop();
    m_WorkerThread.reset();
}

bool BoostSocketClientAdapter::Impl::send(const void* data, uint32_t length) {
    // Bytes handed over before the connection is up would be lost, so they are refused.
    if (!m_Connected) return false;
    if (m_Pending.fetch_add(1) >= m_PendingLimit) {
        m_Pending.fetch_sub(1);
        return false;
    }
    try {
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        auto bytes = std::make_shared<Bytes>(begin, begin + length);
        // Socket operations stay on the worker thread; the queue there keeps one write in
        // flight, so the bytes of two sends never interleave.
        boost::asio::post(m_IoService, [this, bytes] { enqueue(bytes); });
    } catch (const std::exception& e) {
        m_Pending.fetch_sub(1);
        m_Log.error("boost::asio::async_write(): %s", e.what());
        return false;
    } catch (...) {
        m_Pending.fetch_sub(1);
        m_Log.error("boost::asio::async_write(): unknown exception");
        return false;
    }
    return true;
}

void BoostSocketClientAdapter::Impl::closeConnection() {
    // Meant for the connection of the moment, not for one that comes up later.
    const uint32_t generation = m_Generation;
    boost::asio::post(m_IoService, [this, generation] {
        if (m_Server && m_Server->connected && generation == m_Generation) stopService();
    });
}

bool BoostSocketClientAdapter::Impl::connectionLoop() {
    struct WorkerMark {
        explicit WorkerMark(std::atomic<ThreadHandle>& handle) : m_Handle(handle) {
            m_Handle = currentThreadHandle();
        }
        // Cleared on the way out: the system may give the handle to another thread later.
        ~WorkerMark() { m_Handle = 0; }
        std::atomic<ThreadHandle>& m_Handle;
    } mark(m_WorkerHandle);

    std::unique_ptr<log::Limiter> tryLimiter(new log::LimitExponentially);
    std::unique_ptr<log::Limiter> failLimiter(new log::LimitExponentially);

    // A failure here leaves the work function; the worker thread logs it and calls again.
    tcp::resolver resolver(m_IoService);
    tcp::resolver::results_type endpoints =
        resolver.resolve(m_Host, std::to_string(m_Port), tcp::resolver::numeric_service);
    auto next = endpoints.begin();

    while (!stopping()) {
        m_Log.debugArg(tryLimiter.get(), "Try connect %s:%d", m_Host.c_str(), int(m_Port));
        std::shared_ptr<ClientConnection> connection;
        try {
            m_Server.reset();
            connection = std::make_shared<ClientConnection>(m_IoService);
            m_Server = connection;
            m_HasSocket = true;
        } catch (const std::exception& e) {
            m_HasSocket = false;
            m_Log.error("m_Server.reset(): %s", e.what());
            pause();
            continue;
        } catch (...) {
            m_HasSocket = false;
            m_Log.error("m_Server.reset(): unknown exception");
            pause();
            continue;
        }

        if (next == endpoints.end()) {
            try {
                endpoints = resolver.resolve(m_Host, std::to_string(m_Port),
                                             tcp::resolver::numeric_service);
                next = endpoints.begin();
            } catch (const std::exception& e) {
                m_Log.error("resolver.resolve(): %s", e.what());
                pause();
                continue;
            } catch (...) {
                m_Log.error("resolver.resolve(): unknown exception");
                pause();
                continue;
            }
            if (next == endpoints.end()) {
                pause();
                continue;
            }
        }
        const tcp::endpoint endpoint = *next++;

        boost::system::error_code error;
        try {
            connection->socket.open(endpoint.protocol());
            error = connect(*connection, endpoint);
        } catch (const std::exception& e) {
            m_Log.error("m_Server->connect(): %s", e.what());
            pause();
            continue;
        } catch (...) {
            m_Log.error("m_Server->connect(): unknown exception");
            pause();
            continue;
        }
        if (stopping()) break;

        if (error) {
            m_Log.warnArg(failLimiter.get(), "failed to connect to %s:%d (%s)", m_Host.c_str(),
                          int(m_Port), error.message().c_str());
            boost::system::error_code closeError;
            try {
                connection->socket.close(closeError);
            } catch (...) {
                m_Log.error("m_Server->close(): unknown exception");
            }
            if (closeError) m_Log.error("m_Server->close(): %s", closeError.message().c_str());
        } else {
            m_Log.debug("Connected to %s:%d", m_Host.c_str(), int(m_Port));
            tryLimiter.reset(new log::LimitExponentially);
            failLimiter.reset(new log::LimitExponentially);
            serveConnection(connection);
        }
        pause();
    }
    boost::system::error_code ignored;
    if (m_Server) m_Server->socket.close(ignored);
    return false;
}

boost::system::error_code BoostSocketClientAdapter::Impl::connect(ClientConnection& connection,
                                                                  const tcp::endpoint& endpoint) {
    // Run on the I/O service rather than blocking, so that stop does not wait for the
    // system's connect time-out. The result lives on the heap: an interrupted attempt's
    // handler runs later, during a following run.
    struct Result {
        bool done = false;
        boost::system::error_code error = boost::asio::error::operation_aborted;
    };
    auto result = std::make_shared<Result>();
    if (!restartForAttempt()) return boost::asio::error::operation_aborted;
    connection.socket.async_connect(endpoint, [result](const boost::system::error_code& error) {
        result->done = true;
        result->error = error;
    });
    m_IoService.run();
    if (!result->done) {
        boost::system::error_code ignored;
        connection.socket.close(ignored);
    }
    return result->error;
}

void BoostSocketClientAdapter::Impl::serveConnection(
    const std::shared_ptr<ClientConnection>& connection) {
    ++m_Generation;
    connection->connected = true;
    m_Connected = true;
    try {
        // The service leaves its stopped state before the listener hears of the connection,
        // so that isActive holds from onConnected on.
        const bool running = restartForConnection();
        notifyListener([](SocketClient& listener) { listener.onConnected(); });
        startRead(connection);
        if (running) m_IoService.run();
    } catch (const std::exception& e) {
        m_Log.error("boost::asio::async_read()++: %s", e.what());
        endConnection(connection);
        notifyListener([](SocketClient& listener) { listener.onDisconnected(); });
        return;
    } catch (...) {
        m_Log.error("boost::asio::async_read()++: unknown exception");
        endConnection(connection);
        notifyListener([](SocketClient& listener) { listener.onDisconnected(); });
        return;
    }
    endConnection(connection);
    notifyListener([](SocketClient& listener) { listener.onDisconnected(); });

    boost::system::error_code error;
    connection->socket.shutdown(tcp::socket::shutdown_both, error);
    if (error) m_Log.error("socket.shutdown error: %s", error.message().c_str());
    connection->socket.close(error);
    if (error) m_Log.error("socket.close error: %s", error.message().c_str());
}

void BoostSocketClientAdapter::Impl::endConnection(
    const std::shared_ptr<ClientConnection>& connection) {
    m_ServiceStopped = true;
    m_Connected = false;
    connection->connected = false;
    // The write in flight counts itself off when its handler runs.
    m_Pending.fetch_sub(static_cast<uint32_t>(connection->waiting.size()));
    connection->waiting.clear();
}

void BoostSocketClientAdapter::Impl::startRead(const std::shared_ptr<ClientConnection>& connection) {
    connection->socket.async_read_some(
        boost::asio::buffer(m_Buffer),
        [this, connection](const boost::system::error_code& error, std::size_t length) {
            onRead(connection, error, length);
        });
}

void BoostSocketClientAdapter::Impl::onRead(const std::shared_ptr<ClientConnection>& connection,
                                            const boost::system::error_code& error,
                                            std::size_t length) {
    if (connection != m_Server || !connection->connected) return;
    if (error) {
        // Any failed read ends the connection; the loop then connects again.
        stopService();
        return;
    }
    notifyListener([this, length](SocketClient& listener) {
        listener.onReceive(m_Buffer.data(), static_cast<uint32_t>(length));
    });
    try {
        startRead(connection);
    } catch (const std::exception& e) {
        m_Log.error("boost::asio::async_read(): %s", e.what());
    } catch (...) {
        m_Log.error("boost::asio::async_read(): unknown exception");
    }
}

void BoostSocketClientAdapter::Impl::enqueue(const std::shared_ptr<Bytes>& bytes) {
    if (!m_Server || !m_Server->connected) {
        m_Pending.fetch_sub(1);
        return;
    }
    m_Server->waiting.push_back(bytes);
    writeNext(m_Server);
}

void BoostSocketClientAdapter::Impl::writeNext(const std::shared_ptr<ClientConnection>& connection) {
    if (connection->writing || connection->waiting.empty()) return;
    std::shared_ptr<Bytes> bytes = connection->waiting.front();
    connection->waiting.pop_front();
    connection->writing = true;
    try {
        boost::asio::async_write(
            connection->socket, boost::asio::buffer(*bytes),
            [this, connection, bytes](const boost::system::error_code& error, std::size_t) {
                m_Pending.fetch_sub(1);
                connection->writing = false;
                if (!connection->connected) return;
                if (error) {
                    stopService();
                    return;
                }
                writeNext(connection);
            });
    } catch (const std::exception& e) {
        connection->writing = false;
        m_Pending.fetch_sub(1);
        m_Log.error("boost::asio::async_write(): %s", e.what());
    }
}

BoostSocketClientAdapter::BoostSocketClientAdapter(const std::string& host, uint16_t port,
                                                   uint32_t pendingLimit)
    : m_Impl(std::make_shared<Impl>(host, port, pendingLimit)) {}

std::shared_ptr<BoostSocketClientAdapter> BoostSocketClientAdapter::create(
    const std::type_info& ownerType, const std::string& host, uint16_t port,
    uint32_t pendingLimit) {
    try {
        return std::shared_ptr<BoostSocketClientAdapter>(
            new BoostSocketClientAdapter(host, port, pendingLimit));
    } catch (const std::exception& e) {
        log::ContextStandard context(adapterName(host, port).c_str(), log::DEFAULT_MASK);
        context.error("Error opening tcp socket! host=%s, port=%d, err=%s", host.c_str(),
                      int(port), e.what());
        return nullptr;
    }
}

BoostSocketClientAdapter::~BoostSocketClientAdapter() {
    m_Impl->setListener(nullptr);
    if (m_Impl->onWorkerThread()) {
        // The last owner let go inside a callback: the worker cannot wait for itself. It is
        // told to end, and another thread joins it and then frees what it runs on.
        // No reference may stay on this thread, or the worker could free itself.
        m_Impl->stop(false);
        joinElsewhere([impl = std::move(m_Impl)] { impl->stop(false); });
        return;
    }
    m_Impl->stop(false);
}

void BoostSocketClientAdapter::start() {
    m_Impl->start();
}

void BoostSocketClientAdapter::stop() {
    m_Impl->stop(true);
}

void BoostSocketClientAdapter::setListener(SocketClient* listener) {
    m_Impl->setListener(listener);
}

bool BoostSocketClientAdapter::isActive() const {
    return m_Impl->isActive();
}

bool BoostSocketClientAdapter::send(const void* data, uint32_t length) {
    return m_Impl->send(data, length);
}

void BoostSocketClientAdapter::closeConnection() {
    m_Impl->closeConnection();
}

}  // namespace os
}  // namespace base
}  // namespace qz
