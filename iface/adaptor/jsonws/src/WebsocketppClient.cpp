/*
 * Keeps an outgoing websocket connection to one URL, trying again after a pause whenever an
 * attempt fails or the connection is lost. run() sets the library up and turns the loop on the
 * client's own thread; onOpen makes a queue for the connection and hands it to the task, and
 * arriving messages go to the task through connections. The queue's calls and the shutdown are
 * posted to io, so endpoint and connections are worked on by the loop's thread alone and need no
 * lock.
 */
#include "jsonws/WebsocketppEndpoints.h"

#include "TrimHeap.h"
#include "WebsocketppSupport.h"
#include "config/SecretSettings.h"
#include "core/RefCountedPtr.h"

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

#include <boost/asio/io_service.hpp>

#include <map>
#include <random>
#include <set>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

using detail::Handle;
using detail::HandleLess;
using ClientEndpoint = websocketpp::client<websocketpp::config::asio_client>;

namespace {
// A fixed pause that does not grow with repeated failures. The retry line in run() spells out "1s"
// as text, so the two change together.
constexpr long RETRY_MS = 1000;
}

struct WebsocketppClient::Impl {
    Impl(WebsocketppClient& owner_, const WebsocketSettings& settings_)
        : owner(owner_), settings(settings_), io(std::make_shared<boost::asio::io_service>()) {}
    ~Impl() { current.reset(); }

    void install();
    void connect();
    void onOpen(Handle handle);
    void onClose(Handle handle);
    void onMessage(Handle handle, ClientEndpoint::message_ptr message);
    void shutdown();
    void resume(const Handle& handle) {
        connections.resume(owner.m_Log, owner.maxInFlight(), endpoint, handle);
    }
    void transmit(const Handle& handle, std::string&& text) {
        connections.transmit(endpoint, owner.m_Log, handle, std::move(text),
                             settings.maxBufferedBytes);
    }

    WebsocketppClient& owner;
    WebsocketSettings settings;
    // Shared with the queues (see the server); declared before the library endpoint.
    std::shared_ptr<boost::asio::io_service> io;
    ClientEndpoint endpoint;
    ClientEndpoint::connection_ptr current;
    detail::Connections connections;
    // Handed to pinged for the pong: RFC 6455 has a client mask every frame it sends, which a
    // server does not do.
    std::random_device maskingKeys;
    // Null until a connection in overflowed closes, so a client that never has one starts no
    // trimmer thread.
    std::shared_ptr<detail::HeapTrimmer> trimmer;
};

class WebsocketppClient::WebsocketppClientMessageQueue : public IMessageQueue {
public:
    WebsocketppClientMessageQueue(WebsocketppClient::Impl* owner,
                                  std::shared_ptr<boost::asio::io_service> io, Handle handle)
        : m_Owner(owner), m_Io(std::move(io)), m_Handle(std::move(handle)) {}

    void send(std::string text) override {
        // Posted even from the loop's own thread, so the text is not yet written when send
        // returns. A queue that outlives the client still has a live service to post to, but with
        // run() over nothing takes the work up, and m_Owner is not touched.
        m_Io->post([owner = m_Owner, handle = m_Handle, text = std::move(text)]() mutable {
            owner->transmit(handle, std::move(text));
        });
    }

    void resumeReading() override {
        m_Io->post([owner = m_Owner, handle = m_Handle] { owner->resume(handle); });
    }

private:
    WebsocketppClient::Impl* m_Owner;
    std::shared_ptr<boost::asio::io_service> m_Io;
    Handle m_Handle;
};

// m_Url is what connects; the masked m_ShownUrl is for log lines and error texts, so that what
// maskedUrls hides stays out of them.
WebsocketppClient::WebsocketppClient(JsonWsCommunicationTask* task, const std::string& url,
                                     const WebsocketSettings& settings)
    : WebsocketppBase(task, typeid(WebsocketppClient)),
      m_Url(url),
      m_ShownUrl(base::config::maskedUrls(url)),
      m_Impl(new Impl(*this, settings)) {}

WebsocketppClient::~WebsocketppClient() {
    // Must happen here: m_Impl is still alive for the loop, and the virtual requestShutdown still
    // resolves to this class, which it no longer does in the base destructor.
    shutdownAndJoin();
}

void WebsocketppClient::requestShutdown() {
    Impl* impl = m_Impl.get();
    // Only posts, because the base calls this with m_Mutex held and shutdown() takes that mutex
    // again in setState.
    impl->io->post([impl] { impl->shutdown(); });
}

// Nothing thrown in a handler may reach the event loop.
void WebsocketppClient::Impl::install() {
    const base::log::Context& log = owner.m_Log;
    endpoint.set_open_handler([this, &log](Handle h) {
        detail::guarded(log, "failed opening connection", [&] { onOpen(h); });
    });
    endpoint.set_close_handler([this, &log](Handle h) {
        detail::guarded(log, "failed closing connection", [&] { onClose(h); });
    });
    endpoint.set_message_handler([this, &log](Handle h, ClientEndpoint::message_ptr m) {
        detail::guarded(log, "failed receiving message", [&] { onMessage(h, std::move(m)); });
    });
    endpoint.set_tcp_post_init_handler([this](Handle h) { detail::disableNagle(endpoint, h); });
    // The pong is queued by connections, never by the library (false), as the server's.
    endpoint.set_ping_handler([this](Handle h, std::string payload) {
        connections.pinged(endpoint, owner.m_Log, h, payload, settings.maxBufferedBytes,
                           &maskingKeys);
        return false;
    });
}

void WebsocketppClient::run() {
    setState(STARTING);
    m_Log.debug("start websocket client for remote address %s", m_ShownUrl.c_str());
    Impl& impl = *m_Impl;
    // A failure is logged as the server's.
    const bool ran = detail::startLogged(m_Log, [&] {
        impl.endpoint.clear_access_channels(websocketpp::log::alevel::all);
        impl.endpoint.clear_error_channels(websocketpp::log::elevel::all);
        impl.endpoint.init_asio(impl.io.get());
        impl.install();
        impl.endpoint.set_max_message_size(impl.settings.maxMessageSize);
        // Runs as the loop's work, so RUNNING means that the loop turns, not that the server was
        // reached: waitForStart can answer true while the attempts still fail.
        impl.endpoint.set_timer(0, [this](const websocketpp::lib::error_code&) { enterRunning(); });
        impl.endpoint.set_timer(0,
                                [&impl](const websocketpp::lib::error_code&) { impl.connect(); });
        // Comes after init_asio and install, since from here on a shutdown may be posted; one
        // asked earlier is posted now and ends the first run() below.
        markLoopReady();
        for (;;) {
            impl.endpoint.run();
            // The loop runs out of work after a failed attempt and after a lost connection alike.
            if (getState() != RUNNING) break;
            if (m_Log.isVerboseEnabled())
                m_Log.verbose("failed to connect to %s, will retry in 1s.", m_ShownUrl.c_str());
            // A service that ran out of work returns from run() at once until it is reset. Work
            // posted in the meantime, a shutdown included, stays queued for the next run().
            impl.endpoint.reset();
            // The pending timer is also the work that keeps the next run() from returning at once.
            // If it is cancelled, ec is set and no attempt is made.
            impl.endpoint.set_timer(RETRY_MS, [&impl](const websocketpp::lib::error_code& ec) {
                if (!ec) impl.connect();
            });
        }
        m_Log.debug("stopped websocket client on URI %s", m_ShownUrl.c_str());
    });
    setState(ran ? STOPPED : FAILED);
}

void WebsocketppClient::Impl::connect() {
    // A failure is not passed on to run(): the attempt just leaves no work behind, the loop runs
    // dry and the next attempt follows after RETRY_MS, even for a URL that can never work.
    detail::guarded(owner.m_Log, "failed connecting to server", [&] {
        websocketpp::lib::error_code ec;
        // A "wss" URL is refused here: this transport has no TLS.
        ClientEndpoint::connection_ptr connection = endpoint.get_connection(owner.m_Url, ec);
        detail::check(ec);
        if (!connection) throw websocketpp::exception("no connection for " + owner.m_ShownUrl);
        // Replaces the reference to the previous attempt's connection, so at most one is held
        // here.
        current = connection;
        endpoint.connect(connection);
    });
}

void WebsocketppClient::Impl::onOpen(Handle handle) {
    owner.m_Log.debug("connected to %s", owner.m_ShownUrl.c_str());
    core::memory::Model* model = owner.m_Task ? owner.m_Task->getMemoryModel() : nullptr;
    auto queue =
        core::memory::pointer::refcounted::RefCountedPtr<WebsocketppClientMessageQueue>::create(
            model, this, io, handle);
    // Without a queue the task never hears of the connection; once the close is through, the loop
    // runs dry and run() connects anew.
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
    // The map and the task share one reference-counted queue, so it outlives its removal from the
    // map while the task still holds it. It is entered before the task is told of it.
    connections.queues.emplace(handle, entry);
    owner.m_Task->postOpenConnection(entry);
}

void WebsocketppClient::Impl::onClose(Handle handle) {
    owner.m_Log.debug("disconnected from %s", owner.m_ShownUrl.c_str());
    // As the server's: the frames a peer left unread go back to the system after this handler.
    if (connections.overflowed.count(handle)) {
        if (!trimmer) trimmer = detail::HeapTrimmer::shared();
        // Only sets a due time and returns, so the loop does not wait for the trim; the quiet time
        // leaves room for the frames to be freed first.
        trimmer->request(detail::CLOSED_TRIM_QUIET);
    }
    connections.closed(owner.m_Log, owner.m_Task, handle);
}

void WebsocketppClient::Impl::onMessage(Handle handle, ClientEndpoint::message_ptr message) {
    connections.received(owner.m_Log, owner.m_Task, endpoint, handle, *message);
}

void WebsocketppClient::Impl::shutdown() {
    owner.m_Log.debug("shutting down websocket client");
    // Set before the loop stops: run() looks at the state once endpoint.run() returns, and would
    // start another attempt if it still read RUNNING.
    owner.setState(SHUTTING_DOWN);
    endpoint.stop();
    connections.closeAll(endpoint, owner.m_Log);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
