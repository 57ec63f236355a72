#include "jsonws/WebsocketppEndpoints.h"

#include "Loop.h"
#include "TrimHeap.h"
#include "WebsocketppSupport.h"
#include "core/RefCountedPtr.h"

#include <websocketpp/concurrency/none.hpp>
#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include <boost/asio/io_service.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

using detail::Handle;
using detail::HandleLess;
namespace {
// What the peer of one connection has sent of a message it has not finished yet. The library
// asks a connection's manager for a message at the first frame of every message it reads (and
// for the frames this side sends, which say so): the latest of the peer's is watched, and its
// start is told to the server, which looks at every connection's unfinished message then.
class UnfinishedMessage {
public:
    virtual ~UnfinishedMessage() = default;
    // The bytes the peer's message holds so far (0 once it was handed on) and when it began.
    virtual std::size_t bytes() = 0;
    std::chrono::steady_clock::time_point since;
    // Told at the start of each of the peer's messages; empty once the server let it go.
    std::function<void()> started;
};

// Set while the server asks a connection for its manager.
QZ_STATIC_TLS thread_local UnfinishedMessage* t_probed = nullptr;
QZ_STATIC_TLS thread_local bool t_probing = false;

template <class Message>
class PeerMessages : public websocketpp::message_buffer::alloc::con_msg_manager<Message>,
                     public UnfinishedMessage {
    using Base = websocketpp::message_buffer::alloc::con_msg_manager<Message>;

public:
    typedef PeerMessages type;
    typedef std::shared_ptr<PeerMessages> ptr;
    typedef std::weak_ptr<PeerMessages> weak_ptr;
    typedef typename Message::ptr message_ptr;

    message_ptr get_message() { return Base::get_message(); }
    message_ptr get_message(websocketpp::frame::opcode::value op, size_t size) {
        message_ptr message = Base::get_message(op, size);
        if (t_probing) {
            t_probed = this;
        } else if (!detail::t_makingOwnFrame && !websocketpp::frame::opcode::is_control(op)) {
            m_peers = message;
            since = std::chrono::steady_clock::now();
            if (started) started();
        }
        return message;
    }
    std::size_t bytes() override {
        const message_ptr message = m_peers.lock();
        return message ? message->get_raw_payload().size() : 0;
    }

private:
    std::weak_ptr<Message> m_peers;
};

// Every handler of the endpoint runs on its one thread (the task's loop or the server's own;
// other threads only post to it), so the library's strand per connection, which every read,
// write and timer went through, and its locks serve nothing.
struct ServerConfig : websocketpp::config::asio {
    typedef ServerConfig type;
    typedef websocketpp::concurrency::none concurrency_type;
    typedef websocketpp::log::basic<concurrency_type, websocketpp::log::elevel> elog_type;
    typedef websocketpp::log::basic<concurrency_type, websocketpp::log::alevel> alog_type;
    struct transport_config : websocketpp::config::asio::transport_config {
        typedef type::concurrency_type concurrency_type;
        typedef type::elog_type elog_type;
        typedef type::alog_type alog_type;
        static bool const enable_multithreading = false;
    };
    typedef websocketpp::transport::asio::endpoint<transport_config> transport_type;
    typedef PeerMessages<message_type> con_msg_manager_type;
    typedef websocketpp::message_buffer::alloc::endpoint_msg_manager<con_msg_manager_type>
        endpoint_msg_manager_type;
};
}  // namespace

using ServerEndpoint = websocketpp::server<ServerConfig>;

namespace {
// The loop of the task's agent when it is a LoopAgent.
std::shared_ptr<LoopAgent::Loop> loopOf(JsonWsCommunicationTask* task) {
    auto* agent = task ? dynamic_cast<LoopAgent*>(task->getAgent().getImplementation()) : nullptr;
    return agent ? agent->loop() : std::shared_ptr<LoopAgent::Loop>();
}
}  // namespace

struct WebsocketppServer::Impl {
    Impl(WebsocketppServer& owner_, const WebsocketSettings& settings_,
         std::shared_ptr<LoopAgent::Loop> loop_)
        : owner(owner_),
          settings(settings_),
          loop(std::move(loop_)),
          io(loop ? std::shared_ptr<boost::asio::io_service>(loop, &loop->io)
                  : std::make_shared<boost::asio::io_service>()) {
        connections.peerLines = [this](const char* format) { return peerLines(format); };
    }
    // A connection the library still holds must not reach this object any more.
    ~Impl() {
        for (auto& entry : unfinished) entry.second->started = nullptr;
    }

    // How soon the unfinished messages are looked at again while any grows.
    static constexpr long UNFINISHED_CHECK_MS = 10;
    // A connection that had much unsent at a time (detail::MUCH_UNSENT) has its memory handed
    // back to the system once it is gone, beside the loop.
    std::shared_ptr<detail::HeapTrimmer> trimmer;
    // On the loop, from the task: whether the connection's peer left; it is then cut, after
    // the handler that asked (a message handler of the library's, at times).
    bool peerLeft(const Handle& handle, IMessageQueue& queue);

    void install();
    // Accepts the next peer; the library's own loop would try again at once after a failed
    // accept and spin while no descriptor is left.
    void acceptNext();
    void onAccepted(const ServerEndpoint::connection_ptr& connection,
                    const websocketpp::lib::error_code& ec);
    // Out of descriptors: the oldest connections still without a handshake close, and
    // accepting waits a while (longer while the spell lasts).
    void backOff(int error);
    static constexpr long BACK_OFF_FIRST_MS = 20;
    static constexpr long BACK_OFF_LAST_MS = 1000;
    long backOffMs = 0;  // 0: the last accept went well
    // A spell lasts until accepting went without a shortage for this long: one line for it.
    static constexpr std::chrono::seconds SPELL_GAP{10};
    std::chrono::steady_clock::time_point lastShortage;
    bool inSpell = false;
    ServerEndpoint::timer_ptr acceptTimer;
    // Accepted and without a finished handshake yet, with when they came.
    std::map<Handle, std::chrono::steady_clock::time_point, HandleLess> accepted;
    // Drops those the library let go without a word (a peer gone before its request).
    void pruneAccepted() {
        for (auto it = accepted.begin(); it != accepted.end();)
            it = it->first.expired() ? accepted.erase(it) : std::next(it);
    }
    bool onValidate(Handle handle);
    // Whether the handshake's page (its Origin, sent by browsers only) may connect.
    bool originAllowed(Handle handle);
    // At the limit: the connection idle the longest, if any, closes for a new client.
    bool makeRoom();
    // Closes the connections idle past the time, then looks again after a while.
    void armSweep();
    void sweep();
    void closeIdle(const Handle& handle, const char* reason);
    // Looks at the messages peers have begun (soon, once per turn of the loop, however many
    // began): over the budget the connections holding the most close, and so does one whose
    // message is older than the idle time; while any is unfinished it looks again shortly.
    void watchUnfinished();
    void checkUnfinished();
    void closeUnfinished(const Handle& handle, std::size_t bytes, const char* reason);
    // The task's limiter of lines of that format, so that peers coming and going without end
    // cannot fill the log; none once the task let the server go.
    base::log::Limiter* peerLines(const char* format) {
        return owner.m_Task ? owner.m_Task->peerLines(format) : nullptr;
    }
    // At the limit: a listener closes (1013 "room for a new client").
    void closeForRoom(const Handle& handle);
    void onOpen(Handle handle);
    // Watches the messages the connection's peer begins; unwatch lets the connection go.
    void watch(const Handle& handle);
    void unwatch(const Handle& handle);
    void onFail(Handle handle);
    void onClose(Handle handle);
    void onMessage(Handle handle, ServerEndpoint::message_ptr message);
    void shutdown();
    // Sets the library up and opens the listening socket, once; a failure keeps its reason.
    void prepare(uint16_t port);
    // Opens the socket when not done yet and begins accepting; throws when it cannot.
    void begin(uint16_t port);
    // Nothing open or opening is left.
    bool finished() const { return connections.queues.empty() && handshakes.empty(); }
    // A server retired on the loop whose last connection went.
    void stopped() {
        const State state = owner.getState();
        if (!retired || (state != STARTING && state != RUNNING)) return;
        owner.m_Log.debug("stopped websocket server on port %u",
                          static_cast<unsigned>(owner.m_Port));
        owner.setState(STOPPED);
    }
    void resume(const Handle& handle) {
        connections.resume(owner.m_Log, owner.maxInFlight(), endpoint, handle);
    }
    void transmit(const Handle& handle, std::string&& text, bool framedHere) {
        connections.transmit(endpoint, owner.m_Log, handle, std::move(text),
                             settings.maxBufferedBytes, framedHere);
    }
    void transmitShared(const Handle& handle, const SharedText& text) {
        connections.transmitShared(endpoint, owner.m_Log, handle, text, settings.maxBufferedBytes,
                                   lastShared);
    }

    WebsocketppServer& owner;
    WebsocketSettings settings;
    // The task's loop when the server runs on it; null with a thread of its own.
    std::shared_ptr<LoopAgent::Loop> loop;
    // Shared with the queues, so that a frame handed to a queue after the endpoint went is
    // only dropped; declared before the library endpoint, which must go first.
    std::shared_ptr<boost::asio::io_service> io;
    ServerEndpoint endpoint;
    // Touched only on the endpoint thread.
    detail::Connections connections;
    detail::Connections::LastShared<ServerEndpoint> lastShared;
    std::set<Handle, HandleLess> handshakes;
    // Closed for idling until their close arrives; they count no more against the limit.
    std::set<Handle, HandleLess> leaving;
    ServerEndpoint::timer_ptr sweepTimer;
    // The peers' unfinished messages by connection, and those closed for theirs (their memory
    // is handed back once they are gone).
    std::map<Handle, std::shared_ptr<UnfinishedMessage>, HandleLess> unfinished;
    std::set<Handle, HandleLess> cutForUnfinished;
    ServerEndpoint::timer_ptr unfinishedTimer;
    bool unfinishedCheckDue = false;
    // What is posted to the loop runs only while this object is there.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    bool shuttingDown = false;
    bool retired = false;  // handed to the loop by a task that let it go
    bool prepared = false;  // set up once; listening tells whether the socket opened
    bool listening = false;
    std::string failure;
};

class WebsocketppServer::WebsocketppServerMessageQueue : public IMessageQueue {
public:
    WebsocketppServerMessageQueue(WebsocketppServer::Impl* owner,
                                  std::shared_ptr<boost::asio::io_service> io, Handle handle,
                                  bool framedHere)
        : m_Owner(owner), m_Io(std::move(io)), m_Handle(std::move(handle)),
          m_FramedHere(framedHere) {}

    void send(std::string text) override {
        // The task on the server's loop writes at once, in the order it sends.
        if (m_Owner->loop && m_Owner->loop->onLoopThread()) {
            m_Owner->transmit(m_Handle, std::move(text), m_FramedHere);
            return;
        }
        m_Io->post([owner = m_Owner, handle = m_Handle, text = std::move(text),
                    framed = m_FramedHere]() mutable {
            owner->transmit(handle, std::move(text), framed);
        });
    }

    void sendShared(const SharedText& text) override {
        if (!m_FramedHere) {
            send(std::string(*text));
            return;
        }
        if (m_Owner->loop && m_Owner->loop->onLoopThread()) {
            m_Owner->transmitShared(m_Handle, text);
            return;
        }
        m_Io->post([owner = m_Owner, handle = m_Handle, text] {
            owner->transmitShared(handle, text);
        });
    }

    void resumeReading() override {
        m_Io->post([owner = m_Owner, handle = m_Handle] { owner->resume(handle); });
    }

    // The socket is the loop's: a server on a thread of its own is not asked.
    bool peerLeft() override {
        if (hasClosed()) return true;
        if (!m_Owner->loop || !m_Owner->loop->onLoopThread()) return false;
        return m_Owner->peerLeft(m_Handle, *this);
    }
    void askPeer() override {
        if (hasClosed() || !m_Owner->loop || !m_Owner->loop->onLoopThread()) return;
        detail::guarded(m_Owner->owner.m_Log, "failed sending message", [&] {
            m_Owner->connections.askPeer(m_Owner->endpoint, m_Handle);
        });
    }

private:
    WebsocketppServer::Impl* m_Owner;
    std::shared_ptr<boost::asio::io_service> m_Io;
    Handle m_Handle;
    const bool m_FramedHere;  // the connection's frames are made by transmit
};

WebsocketppServer::WebsocketppServer(JsonWsCommunicationTask* task, uint16_t port,
                                     const WebsocketSettings& settings, bool onTaskLoop)
    : WebsocketppBase(task, typeid(WebsocketppServer)),
      m_Port(port),
      m_Impl(new Impl(*this, settings,
                        onTaskLoop ? loopOf(task) : std::shared_ptr<LoopAgent::Loop>())) {}

WebsocketppServer::~WebsocketppServer() {
    shutdownAndJoin();
}

void WebsocketppServer::requestShutdown() {
    Impl* impl = m_Impl.get();
    impl->io->post([impl] { impl->shutdown(); });
}

// Nothing thrown in a handler may reach the event loop: it would end the server for everyone.
void WebsocketppServer::Impl::install() {
    const base::log::Context& log = owner.m_Log;
    endpoint.set_validate_handler([this, &log](Handle h) {
        bool accepted = false;
        detail::guarded(log, "failed validating connection", [&] { accepted = onValidate(h); });
        return accepted;
    });
    endpoint.set_open_handler([this, &log](Handle h) {
        detail::guarded(log, "failed opening connection", [&] { onOpen(h); });
    });
    endpoint.set_fail_handler([this, &log](Handle h) {
        detail::guarded(log, "failed dropping connection", [&] { onFail(h); });
    });
    endpoint.set_close_handler([this, &log](Handle h) {
        detail::guarded(log, "failed closing connection", [&] { onClose(h); });
    });
    endpoint.set_message_handler([this, &log](Handle h, ServerEndpoint::message_ptr m) {
        detail::guarded(log, "failed receiving message", [&] { onMessage(h, std::move(m)); });
    });
    endpoint.set_tcp_post_init_handler([this](Handle h) { detail::disableNagle(endpoint, h); });
    // The pong is queued by connections, never by the library (false).
    endpoint.set_ping_handler([this](Handle h, std::string payload) {
        connections.pinged(endpoint, owner.m_Log, h, payload, settings.maxBufferedBytes);
        return false;
    });
}

namespace {
// The system's words for why a socket cannot listen there: the library only says "Underlying
// Transport Error". The same steps on a socket of our own fail the same way.
std::string listenFailure(const boost::asio::ip::tcp::endpoint& where) {
    boost::asio::io_service io;
    boost::asio::ip::tcp::acceptor acceptor(io);
    boost::system::error_code ec;
    acceptor.open(where.protocol(), ec);
    if (!ec) acceptor.set_option(boost::asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(where, ec);
    if (!ec) acceptor.listen(detail::LISTEN_BACKLOG, ec);
    if (!ec) return std::string();
    // A port in use names the option that gives another one.
    if (ec == boost::asio::error::address_in_use)
        return ec.message() + " (another port: --interface.json_port=PORT)";
    return ec.message();
}
}  // namespace

bool WebsocketppServer::listen(std::string& reason) {
    if (getState() != IDLE) {
        reason = "the server runs already";
        return false;
    }
    if (!m_Impl->prepared) {
        try {
            m_Impl->prepare(m_Port);
        } catch (const std::exception& e) {
            m_Impl->failure = e.what();
        }
    }
    reason = m_Impl->failure;
    return m_Impl->listening;
}

void WebsocketppServer::Impl::prepare(uint16_t port) {
    prepared = true;
    endpoint.clear_access_channels(websocketpp::log::alevel::all);
    endpoint.clear_error_channels(websocketpp::log::elevel::all);
    endpoint.init_asio(io.get());
    endpoint.set_reuse_addr(true);
    install();
    endpoint.set_listen_backlog(detail::LISTEN_BACKLOG);
    endpoint.set_max_message_size(settings.maxMessageSize);

    boost::system::error_code addressError;
    const boost::asio::ip::address address =
        boost::asio::ip::make_address(settings.address, addressError);
    if (addressError) {
        failure = "invalid listen address '" + settings.address + "'";
        return;
    }
    // Every process of the unit may be a peer, no one else: the network is reached only where
    // the configuration says so expressly.
    if (!detail::isLoopback(address)) {
        if (!settings.allowNonLoopback) {
            failure = "'" + settings.address +
                      "' is not a loopback address (json_allow_non_loopback = true allows it)";
            return;
        }
        owner.m_Log.warn("listening on %s, which is not a loopback address: peers on the network "
                         "reach every served interface",
                         settings.address.c_str());
    }
    const boost::asio::ip::tcp::endpoint where(address, port);
    websocketpp::lib::error_code ec;
    endpoint.listen(where, ec);
    if (ec) {
        failure = listenFailure(where);
        if (failure.empty()) failure = ec.message();
        return;
    }
    listening = true;
}

void WebsocketppServer::Impl::begin(uint16_t port) {
    // The task has usually opened the socket while the deployment wired.
    if (!prepared) prepare(port);
    if (!listening)
        throw websocketpp::exception(settings.address + " port " + std::to_string(port) + ": " +
                                     failure);
    if (!endpoint.is_listening()) throw websocketpp::exception("not listening");
    acceptNext();
    armSweep();
}

void WebsocketppServer::Impl::acceptNext() {
    if (shuttingDown || !endpoint.is_listening()) return;
    websocketpp::lib::error_code ec;
    ServerEndpoint::connection_ptr connection = endpoint.get_connection();
    if (!connection) {
        backOff(ENOMEM);
        return;
    }
    endpoint.async_accept(connection,
                          [this, connection, alive = std::weak_ptr<int>(lifetime)](
                              const websocketpp::lib::error_code& accepted) {
                              if (alive.expired()) return;
                              detail::guarded(owner.m_Log, "failed accepting a connection",
                                              [&] { onAccepted(connection, accepted); });
                          },
                          ec);
    if (ec) connection->terminate(websocketpp::lib::error_code());
}

namespace {
// Why an accept failed when it was for want of descriptors (EMFILE, ENFILE), else 0: the
// library hands the system's error on as "pass through", so a descriptor is asked for.
int descriptorShortage() {
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        return 0;
    }
    return errno == EMFILE || errno == ENFILE ? errno : 0;
}
}  // namespace

void WebsocketppServer::Impl::onAccepted(const ServerEndpoint::connection_ptr& connection,
                                         const websocketpp::lib::error_code& ec) {
    if (!ec) {
        accepted.emplace(connection->get_handle(), std::chrono::steady_clock::now());
        connection->start();
        if (backOffMs != 0) {
            owner.m_Log.debug("accepting JSON peers again");
            backOffMs = 0;
        }
        acceptNext();
        return;
    }
    connection->terminate(ec);
    if (ec == websocketpp::error::make_error_code(websocketpp::error::operation_canceled)) return;
    const int shortage = descriptorShortage();
    if (shortage == 0 && backOffMs == 0) {
        // A peer that went before it was taken, say: the next one is taken at once.
        acceptNext();
        return;
    }
    backOff(shortage != 0 ? shortage : EAGAIN);
}

void WebsocketppServer::Impl::backOff(int error) {
    if (shuttingDown) return;
    const auto now = std::chrono::steady_clock::now();
    if (!inSpell || now - lastShortage >= SPELL_GAP) {
        owner.m_Log.warn("cannot accept JSON peers: %s; connections without a finished handshake "
                         "close first, the oldest first, and accepting waits",
                         std::strerror(error));
        inSpell = true;
    }
    lastShortage = now;
    backOffMs = backOffMs == 0 ? BACK_OFF_FIRST_MS : std::min(BACK_OFF_LAST_MS, backOffMs * 2);
    // The oldest eighth of those without a handshake, at least one.
    std::vector<std::pair<std::chrono::steady_clock::time_point, Handle>> oldest;
    pruneAccepted();
    for (const auto& entry : accepted) oldest.emplace_back(entry.second, entry.first);
    std::sort(oldest.begin(), oldest.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t closing = std::min(oldest.size(), std::max<std::size_t>(1, oldest.size() / 8));
    for (std::size_t i = 0; i < closing; ++i) {
        const Handle handle = oldest[i].second;
        accepted.erase(handle);
        handshakes.erase(handle);
        detail::guarded(owner.m_Log, "failed closing connection", [&] {
            websocketpp::lib::error_code ignored;
            auto connection = endpoint.get_con_from_hdl(handle, ignored);
            if (connection) connection->terminate(websocketpp::lib::error_code());
        });
    }
    acceptTimer = endpoint.set_timer(backOffMs, [this](const websocketpp::lib::error_code& ec) {
        if (ec) return;
        detail::guarded(owner.m_Log, "failed accepting a connection", [&] { acceptNext(); });
    });
}

void WebsocketppServer::Impl::armSweep() {
    if (settings.idleTimeoutMs == 0 || shuttingDown) return;
    // A tenth of the time, so that an idle connection goes little after it; not more often
    // than every 10 ms nor less often than every second.
    const long every =
        static_cast<long>(std::min<std::size_t>(1000, std::max<std::size_t>(10, settings.idleTimeoutMs / 10)));
    sweepTimer = endpoint.set_timer(every, [this](const websocketpp::lib::error_code& ec) {
        if (ec || shuttingDown) return;
        detail::guarded(owner.m_Log, "failed closing idle connections", [&] { sweep(); });
        armSweep();
    });
}

void WebsocketppServer::Impl::sweep() {
    const auto now = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(settings.idleTimeoutMs);
    std::vector<Handle> idle;
    for (const auto& entry : connections.queues) {
        if (leaving.count(entry.first) || connections.overflowed.count(entry.first)) continue;
        if (entry.second->isIdle() && now - entry.second->lastHeard() >= limit)
            idle.push_back(entry.first);
    }
    for (const Handle& handle : idle) closeIdle(handle, "idle");
    pruneAccepted();
    checkUnfinished();
}

void WebsocketppServer::Impl::watchUnfinished() {
    if (unfinishedCheckDue || shuttingDown) return;
    unfinishedCheckDue = true;
    // After the read that began the message; a post costs the loop less than a timer would.
    boost::asio::post(*io, [this, alive = std::weak_ptr<int>(lifetime)] {
        if (alive.expired()) return;
        unfinishedCheckDue = false;
        detail::guarded(owner.m_Log, "failed closing connections", [&] { checkUnfinished(); });
    });
}

void WebsocketppServer::Impl::checkUnfinished() {
    struct Held {
        Handle handle;
        std::size_t bytes;
        std::chrono::steady_clock::time_point since;
    };
    std::vector<Held> held;
    std::size_t total = 0;
    for (const auto& entry : unfinished) {
        if (cutForUnfinished.count(entry.first)) continue;
        const std::size_t bytes = entry.second->bytes();
        if (bytes == 0) continue;
        held.push_back(Held{entry.first, bytes, entry.second->since});
        total += bytes;
    }
    const auto now = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(settings.idleTimeoutMs);
    std::vector<Held> within;
    for (const Held& h : held) {
        if (settings.idleTimeoutMs != 0 && now - h.since >= limit) {
            closeUnfinished(h.handle, h.bytes, "not finished within the idle time");
            total -= h.bytes;
        } else {
            within.push_back(h);
        }
    }
    // The largest first, of those the oldest: a client sending one large message at its usual
    // pace finishes it long before.
    std::sort(within.begin(), within.end(), [](const Held& a, const Held& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.since < b.since;
    });
    std::size_t kept = 0;
    for (const Held& h : within) {
        if (total > settings.maxUnfinishedBytes) {
            closeUnfinished(h.handle, h.bytes, "over the budget of unfinished messages");
            total -= h.bytes;
        } else {
            ++kept;
        }
    }
    if (kept == 0 || shuttingDown || unfinishedCheckDue) return;
    // Growing messages are looked at again soon: what peers add meanwhile stays within what
    // the loop reads in that time.
    unfinishedCheckDue = true;
    unfinishedTimer = endpoint.set_timer(UNFINISHED_CHECK_MS, [this](
                                                 const websocketpp::lib::error_code& ec) {
        if (ec) return;
        unfinishedCheckDue = false;
        detail::guarded(owner.m_Log, "failed closing connections", [&] { checkUnfinished(); });
    });
}

void WebsocketppServer::Impl::closeUnfinished(const Handle& handle, std::size_t bytes,
                                              const char* reason) {
    const char* const line =
        "closing a connection whose unfinished message holds %zu bytes (%s)";
    owner.m_Log.warnArg(peerLines(line), line, bytes, reason);
    cutForUnfinished.insert(handle);
    leaving.insert(handle);
    detail::guarded(owner.m_Log, "failed closing connection", [&] {
        websocketpp::lib::error_code ec;
        auto connection = endpoint.get_con_from_hdl(handle, ec);
        detail::check(ec);
        // The peer is still sending what it began: its memory goes with the connection at
        // once, without waiting for a closing handshake behind that message.
        connection->close(websocketpp::close::status::message_too_big, reason, ec);
        boost::system::error_code ignored;
        connection->get_raw_socket().set_option(boost::asio::socket_base::linger(true, 0),
                                                ignored);
        connection->get_raw_socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both,
                                              ignored);
    });
}

bool WebsocketppServer::Impl::makeRoom() {
    // The idle connection silent the longest; else, of those that only listen, the one that
    // came last, so that the listeners there before keep their places. A connection with a
    // request in flight, or one that serves this side, stays.
    const Handle* chosen = nullptr;
    bool chosenIdle = false;
    std::chrono::steady_clock::time_point since;
    for (const auto& entry : connections.queues) {
        if (leaving.count(entry.first) || connections.overflowed.count(entry.first)) continue;
        const IMessageQueue& queue = *entry.second;
        if (queue.isIdle()) {
            if (!chosenIdle || queue.lastHeard() < since) {
                chosen = &entry.first;
                chosenIdle = true;
                since = queue.lastHeard();
            }
        } else if (!chosenIdle && queue.onlyListens()) {
            if (!chosen || queue.openedAt() > since) {
                chosen = &entry.first;
                since = queue.openedAt();
            }
        }
    }
    if (!chosen) return false;
    const Handle handle = *chosen;
    if (chosenIdle)
        closeIdle(handle, "idle, room for a new client");
    else
        closeForRoom(handle);
    return true;
}

void WebsocketppServer::Impl::closeForRoom(const Handle& handle) {
    const char* const line =
        "closing the listener that came last: %zu connections open (limit %zu)";
    owner.m_Log.warnArg(peerLines(line), line, connections.queues.size(),
                        settings.maxConnections);
    leaving.insert(handle);
    detail::guarded(owner.m_Log, "failed closing connection", [&] {
        websocketpp::lib::error_code ec;
        endpoint.close(handle, websocketpp::close::status::try_again_later,
                       "room for a new client", ec);
        detail::check(ec);
    });
    connections.cutIfStillOpen(endpoint, owner.m_Log, handle);
}

void WebsocketppServer::Impl::closeIdle(const Handle& handle, const char* reason) {
    auto it = connections.queues.find(handle);
    if (it == connections.queues.end()) return;
    const auto idleMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - it->second->lastHeard());
    const char* const line =
        "closing a connection without registration or request for %lld ms (%s)";
    owner.m_Log.warnArg(peerLines(line), line, static_cast<long long>(idleMs.count()), reason);
    leaving.insert(handle);
    detail::guarded(owner.m_Log, "failed closing connection", [&] {
        websocketpp::lib::error_code ec;
        endpoint.close(handle, websocketpp::close::status::normal, reason, ec);
        detail::check(ec);
    });
    // A peer that does not answer the closing frame does not hold the place either.
    connections.cutIfStillOpen(endpoint, owner.m_Log, handle);
}

bool WebsocketppServer::startOnLoop() {
    if (!m_Impl->loop) return false;
    auto body = [this] {
        setState(STARTING);
        m_Log.debug("start websocket server on port %u", static_cast<unsigned>(m_Port));
        setState(detail::startLogged(m_Log, [this] { m_Impl->begin(m_Port); }) ? RUNNING : FAILED);
    };
    // The task starts its endpoints on the loop; from elsewhere, waitForStart waits for this.
    if (m_Impl->loop->onLoopThread())
        body();
    else
        boost::asio::post(m_Impl->loop->io, body);
    return true;
}

bool WebsocketppServer::retireOnLoop(const core::AutoPtr<WebsocketppBase>& self) {
    Impl* impl = m_Impl.get();
    if (!impl->loop || !impl->loop->onLoopThread() || self.get() != this) return false;
    // The task may go before the closing handshakes are over.
    m_Task = nullptr;
    impl->retired = true;
    const State state = getState();
    if (state == STARTING || state == RUNNING) impl->shutdown();
    auto kept = std::make_shared<core::AutoPtr<WebsocketppBase>>(self);
    if (!impl->loop->keep(kept, [impl] { return impl->finished(); })) return false;
    if (impl->finished()) impl->stopped();
    return true;
}

void WebsocketppServer::run() {
    setState(STARTING);
    m_Log.debug("start websocket server on port %u", static_cast<unsigned>(m_Port));
    Impl& impl = *m_Impl;
    const bool ran = detail::startLogged(m_Log, [&] {
        impl.begin(m_Port);
        impl.endpoint.set_timer(0, [this](const websocketpp::lib::error_code&) { enterRunning(); });
        markLoopReady();
        impl.endpoint.run();
        m_Log.debug("stopped websocket server on port %u", static_cast<unsigned>(m_Port));
    });
    setState(ran ? STOPPED : FAILED);
}

namespace {
// What a line may show of a header a peer wrote: short printable text as it is, else its length.
std::string shown(const std::string& text) {
    constexpr std::size_t SHOWN = 100;
    bool printable = text.size() <= SHOWN;
    for (const char c : text) printable = printable && c >= 0x20 && c < 0x7f;
    return printable ? "'" + text + "'" : "of " + std::to_string(text.size()) + " bytes";
}
}  // namespace

bool WebsocketppServer::Impl::originAllowed(Handle handle) {
    auto connection = endpoint.get_con_from_hdl(handle);
    // The drafts before RFC 6455 named the header differently.
    std::string origin = connection->get_request_header("Origin");
    if (origin.empty()) origin = connection->get_request_header("Sec-WebSocket-Origin");
    if (origin.empty()) return true;
    for (const std::string& allowed : settings.allowedOrigins)
        if (origin == allowed) return true;
    const char* const line =
        "refusing connection from a page of origin %s (not in json_allowed_origins)";
    owner.m_Log.warnArg(peerLines(line), line, shown(origin).c_str());
    connection->set_status(websocketpp::http::status_code::forbidden);
    return false;
}

bool WebsocketppServer::Impl::onValidate(Handle handle) {
    if (!shuttingDown && !originAllowed(handle)) return false;
    const auto open = [this] {
        return connections.queues.size() + handshakes.size() - leaving.size();
    };
    if (!shuttingDown && open() >= settings.maxConnections) makeRoom();
    if (shuttingDown || open() >= settings.maxConnections) {
        const char* const line = "refusing connection: %zu connections open or opening (limit %zu)";
        owner.m_Log.warnArg(peerLines(line), line, open(), settings.maxConnections);
        detail::guarded(owner.m_Log, "failed refusing connection", [&] {
            endpoint.get_con_from_hdl(handle)->set_status(
                websocketpp::http::status_code::service_unavailable);
        });
        return false;
    }
    handshakes.insert(handle);
    return true;
}

void WebsocketppServer::Impl::onOpen(Handle handle) {
    handshakes.erase(handle);
    accepted.erase(handle);
    JsonWsCommunicationTask* task = owner.m_Task;
    core::memory::Model* model = owner.m_Task ? owner.m_Task->getMemoryModel() : nullptr;
    bool framedHere = false;
    detail::guarded(owner.m_Log, "failed reading the protocol version", [&] {
        framedHere = detail::framesAsRfc6455(*endpoint.get_con_from_hdl(handle));
    });
    auto queue =
        core::memory::pointer::refcounted::RefCountedPtr<WebsocketppServerMessageQueue>::create(
            model, this, io, handle, framedHere);
    if (!queue) {
        owner.m_Log.error("no memory for the queue of a new connection; closing it");
        detail::guarded(owner.m_Log, "failed closing connection", [&] {
            websocketpp::lib::error_code ec;
            endpoint.close(handle, websocketpp::close::status::internal_endpoint_error, "", ec);
            detail::check(ec);
        });
        return;
    }
    core::AutoPtr<IMessageQueue> entry(queue);
    entry->opened(std::chrono::steady_clock::now());
    connections.queues.emplace(handle, entry);
    watch(handle);
    if (task) task->postOpenConnection(entry);
    if (shuttingDown || !task) {
        detail::guarded(owner.m_Log, "failed closing connection", [&] {
            websocketpp::lib::error_code ec;
            endpoint.close(handle, detail::GOING_AWAY, detail::GOING_AWAY_REASON, ec);
            detail::check(ec);
        });
    }
}

void WebsocketppServer::Impl::onFail(Handle handle) {
    handshakes.erase(handle);
    accepted.erase(handle);
    if (finished()) stopped();
}

void WebsocketppServer::Impl::watch(const Handle& handle) {
    UnfinishedMessage* found = nullptr;
    detail::guarded(owner.m_Log, "failed watching connection", [&] {
        auto connection = endpoint.get_con_from_hdl(handle);
        t_probed = nullptr;
        t_probing = true;
        connection->get_message(websocketpp::frame::opcode::text, 0);
        t_probing = false;
        found = t_probed;
    });
    t_probing = false;
    auto* messages = dynamic_cast<PeerMessages<ServerConfig::message_type>*>(found);
    if (!messages) return;
    std::shared_ptr<PeerMessages<ServerConfig::message_type>> kept(messages->shared_from_this(),
                                                                  messages);
    kept->started = [this] { watchUnfinished(); };
    unfinished.emplace(handle, kept);
}

void WebsocketppServer::Impl::unwatch(const Handle& handle) {
    auto it = unfinished.find(handle);
    if (it == unfinished.end()) return;
    it->second->started = nullptr;
    unfinished.erase(it);
}

void WebsocketppServer::Impl::onClose(Handle handle) {
    handshakes.erase(handle);
    accepted.erase(handle);
    leaving.erase(handle);
    unwatch(handle);
    // The frames a peer left unread, or the message it never finished, are freed with its
    // connection, after this handler: then their memory goes back to the system, which the
    // allocator would keep for the process's lifetime.
    const bool unfinishedCut = cutForUnfinished.erase(handle) > 0;
    if (unfinishedCut || connections.overflowed.count(handle) ||
        connections.heldMuch.count(handle)) {
        if (!trimmer) trimmer = detail::HeapTrimmer::shared();
        trimmer->request(detail::CLOSED_TRIM_QUIET);
    }
    connections.closed(owner.m_Log, owner.m_Task, handle);
    if (finished()) stopped();
}

bool WebsocketppServer::Impl::peerLeft(const Handle& handle, IMessageQueue& queue) {
    // Closed here already: its close is on its way to the task.
    if (!connections.queues.count(handle)) {
        queue.markClosed();
        return true;
    }
    if (!connections.peerLeft(endpoint, handle)) return false;
    queue.markClosed();
    boost::asio::post(*io, [this, handle, alive = std::weak_ptr<int>(lifetime)] {
        if (!alive.expired()) connections.cut(endpoint, owner.m_Log, handle);
    });
    return true;
}

void WebsocketppServer::Impl::onMessage(Handle handle, ServerEndpoint::message_ptr message) {
    connections.received(owner.m_Log, owner.m_Task, endpoint, handle, *message);
}

void WebsocketppServer::Impl::shutdown() {
    owner.m_Log.debug("shutting down websocket server");
    shuttingDown = true;
    if (sweepTimer) {
        sweepTimer->cancel();
        sweepTimer.reset();
    }
    if (acceptTimer) {
        acceptTimer->cancel();
        acceptTimer.reset();
    }
    if (unfinishedTimer) {
        unfinishedTimer->cancel();
        unfinishedTimer.reset();
    }
    detail::guarded(owner.m_Log, "failed stop_listening", [&] {
        websocketpp::lib::error_code ec;
        endpoint.stop_listening(ec);
        detail::check(ec);
    });
    connections.closeAll(endpoint, owner.m_Log);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
