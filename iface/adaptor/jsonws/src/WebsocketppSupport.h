#pragma once

// What the server and the client endpoint share inside the sources: the library
// configuration, the guarded calls into the library, the send path of a frame and the table of
// open connections.

#include "jsonws/IMessageQueue.h"
#include "jsonws/JsonWsCommunicationTask.h"
#include "jsonws/Kinds.h"
#include "jsonws/Sensitive.h"
#include "log/Context.h"
#include "strings/Utf8.h"

#include <websocketpp/close.hpp>
#include <websocketpp/common/connection_hdl.hpp>
#include <websocketpp/common/network.hpp>
#include <websocketpp/error.hpp>
#include <websocketpp/frame.hpp>
#include <websocketpp/processors/base.hpp>
#include <websocketpp/processors/processor.hpp>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace detail {

using Handle = websocketpp::connection_hdl;
using HandleLess = std::owner_less<Handle>;

constexpr int LISTEN_BACKLOG = 128;
constexpr unsigned short GOING_AWAY = 1001;
constexpr const char* GOING_AWAY_REASON = "bye bye...";
// A peer that does not read cannot be sent the closing frame, which waits behind its unsent
// answers, so the library's closing handshake (and its time-out) never begins: a connection
// closed for not reading is cut after a grace. At shutdown every peer gets a grace to answer
// the closing frame (a peer that reads answers within milliseconds), so that one that does not
// read cannot hold the stop for the library's 5 s.
constexpr long STALLED_CLOSE_GRACE_MS = 500;
constexpr long SHUTDOWN_CLOSE_GRACE_MS = 1000;
// What a queued frame costs beside its payload: the message, its header and the queues'
// entries (a pong without payload took about 290 bytes).
constexpr std::size_t QUEUED_FRAME_COST = 256;
// A connection that had this much unsent at once leaves that memory to the allocator, which
// keeps it for the process's lifetime: once the connection is gone it is handed back, once for
// the closes of a short while (peers that pinged without reading leave megabytes of small
// frames each), after the handlers that free its frames.
constexpr std::size_t MUCH_UNSENT = std::size_t(256) << 10;
constexpr std::chrono::milliseconds CLOSED_TRIM_QUIET{50};

// The library finds the byte order of 64-bit frame lengths on first use, in a static it writes
// unguarded (two threads framing their first long frames at once race there): found at
// start-up, before any thread frames, it is only read afterwards.
inline const uint64_t BYTE_ORDER_FOUND = websocketpp::lib::net::_htonll(0);

// Set while this side asks a connection for a message to send: the server's message managers
// then know it is none of the peer's. The library's own thread-local flags are static TLS
// (initial-exec): the host loads the library with dlopen, and the dynamic TLS an unloaded
// library leaves in a thread's vector makes LeakSanitizer's scan of the threads crash.
#define QZ_STATIC_TLS __attribute__((tls_model("initial-exec")))
QZ_STATIC_TLS inline thread_local bool t_makingOwnFrame = false;

// A message of the connection for a frame this side sends.
template <class Connection>
auto ownMessage(Connection& connection, websocketpp::frame::opcode::value op) {
    struct Making {
        Making() { t_makingOwnFrame = true; }
        ~Making() { t_makingOwnFrame = false; }
    } making;
    return connection.get_message(op, 0);
}

// Runs one call into the library; an exception is logged at WARN as "<what> (websocketpp
// error: ...)", "(unexpected exception: ...)" or "(unknown unexpected exception)". False
// after an exception.
template <class Call>
bool guarded(const base::log::Context& log, const char* what, Call&& call) {
    try {
        call();
        return true;
    } catch (const websocketpp::exception& e) {
        log.warn("%s (websocketpp error: %s)", what, e.what());
    } catch (const std::exception& e) {
        log.warn("%s (unexpected exception: %s)", what, e.what());
    } catch (...) {
        log.warn("%s (unknown unexpected exception)", what);
    }
    return false;
}

// Runs an endpoint from its start (the server's and the client's alike); false, with the line
// "failed to start websocket server (...)" (ERROR for the library's exception, else WARN),
// when that throws.
template <class Body>
bool startLogged(const base::log::Context& log, Body&& body) {
    try {
        body();
        return true;
    } catch (const websocketpp::exception& e) {
        log.error("failed to start websocket server (websocketpp error: %s)", e.what());
    } catch (const std::exception& e) {
        log.warn("failed to start websocket server (unexpected exception: %s)", e.what());
    } catch (...) {
        log.warn("failed to start websocket server (unknown unexpected exception)");
    }
    return false;
}

// Throws an error code as the library's exception, so that guarded() logs it.
inline void check(const websocketpp::lib::error_code& ec) {
    if (ec) throw websocketpp::exception(ec);
}

// Whether the address is one of this machine's loopback addresses (also as an IPv4-mapped
// IPv6 address).
inline bool isLoopback(const boost::asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6())
            .is_loopback();
    return address.is_loopback();
}

// A text that is not UTF-8 is not sent; the line shows it as every line of a message does,
// sensitive values withheld.
inline void refuseNotUtf8(const base::log::Context& log, const std::string& text) {
    log.warn("failed sending message (contains non UTF-8 characters): %s", redacted(text).c_str());
}

// Whether frames of the connection may be framed by us: the framing of every version since
// the 7th draft (that of RFC 6455); the oldest drafts frame otherwise.
template <class Connection>
bool framesAsRfc6455(Connection& connection) {
    return connection.is_server() &&
           websocketpp::processor::get_websocket_version(connection.get_request()) >= 7;
}

// Small replies must not wait for delayed acknowledgements.
template <class Endpoint>
void disableNagle(Endpoint& endpoint, const Handle& handle) {
    websocketpp::lib::error_code ec;
    auto connection = endpoint.get_con_from_hdl(handle, ec);
    if (ec || !connection) return;
    boost::system::error_code ignored;
    connection->get_raw_socket().set_option(boost::asio::ip::tcp::no_delay(true), ignored);
}

// The open connections of an endpoint with their queues at the task, those closed for not
// reading and those whose reading is paused. Touched only on the endpoint thread.
struct Connections {
    std::map<Handle, core::AutoPtr<IMessageQueue>, HandleLess> queues;
    std::set<Handle, HandleLess> overflowed;
    // The library holds a connection only through its pending operations: one that reads
    // nothing and has nothing left to write would be destroyed (and its socket closed without a
    // close event), so the paused ones are held here.
    std::map<Handle, std::shared_ptr<void>, HandleLess> paused;
    // Cancels the pending cut of a closing connection.
    std::map<Handle, std::function<void()>, HandleLess> cuts;
    // The pongs queued on a connection and not written yet, oldest first, with what each
    // costs. The library's buffered amount counts payloads only, and a pong mostly has none:
    // a peer that pings without reading would make it queue pongs without end. A pong is
    // written once the library lets its frame go.
    struct UnsentPong {
        std::weak_ptr<void> frame;
        std::size_t cost;
    };
    struct UnsentPongs {
        std::deque<UnsentPong> frames;
        std::size_t bytes = 0;
    };
    std::map<Handle, UnsentPongs, HandleLess> pongs;
    // Those that had MUCH_UNSENT or more unsent at a time.
    std::set<Handle, HandleLess> heldMuch;
    // The limiter of the lines of that format that any number of peers can cause (null: none),
    // so that peers that do not read cannot fill the log.
    std::function<base::log::Limiter*(const char*)> peerLines;

    base::log::Limiter* linesOf(const char* format) const {
        return peerLines ? peerLines(format) : nullptr;
    }

    // Sends one text frame on the endpoint thread. A connection whose unsent frames would
    // exceed the cap is closed (1008): its peer does not read, and buffering for it without end
    // would exhaust memory. Frames for a connection closed that way are dropped quietly. The
    // text becomes the frame's payload (the library's send of a text would copy it first).
    // With framedHere (a server's frames, neither masked nor compressed) the frame is made
    // here as the library would make it, so that its send neither copies the text into a second
    // message nor checks it byte by byte.
    template <class Endpoint>
    void transmit(Endpoint& endpoint, const base::log::Context& log, const Handle& handle,
                  std::string&& text, std::size_t maxBuffered, bool framedHere = false) {
        guarded(log, "failed sending message", [&] {
            auto connection = admit(endpoint, log, handle, text.size(), maxBuffered);
            if (!connection) return;
            auto message = ownMessage(*connection, websocketpp::frame::opcode::text);
            if (framedHere) {
                if (!base::strings::isWellFormedUtf8(text)) {
                    refuseNotUtf8(log, text);
                    return;
                }
                frame(*message, text.size());
            } else {
                message->set_compressed(true);  // as the library's send of a text
            }
            message->get_raw_payload().swap(text);
            hand(*connection, log, message);
        });
    }

    // A text other connections are sent too, on a connection whose frames are made here (as
    // transmit's framedHere): the frame made for the connection before is handed on as it is,
    // since the library writes a frame it was given prepared without touching it. So the text
    // is checked, framed and copied once for all of them; the cap, the order and the closing
    // stay each connection's own.
    template <class Endpoint>
    struct LastShared {
        // Weak, so that neither outlives the last connection that still has it to write.
        std::weak_ptr<const std::string> text;
        std::weak_ptr<typename Endpoint::message_ptr::element_type> frame;
    };
    template <class Endpoint>
    void transmitShared(Endpoint& endpoint, const base::log::Context& log, const Handle& handle,
                        const SharedText& text, std::size_t maxBuffered,
                        LastShared<Endpoint>& last) {
        guarded(log, "failed sending message", [&] {
            auto connection = admit(endpoint, log, handle, text->size(), maxBuffered);
            if (!connection) return;
            typename Endpoint::message_ptr message;
            if (last.text.lock() == text) message = last.frame.lock();
            if (!message) {
                if (!base::strings::isWellFormedUtf8(*text)) {
                    refuseNotUtf8(log, *text);
                    return;
                }
                message = ownMessage(*connection, websocketpp::frame::opcode::text);
                frame(*message, text->size());
                message->get_raw_payload() = *text;
                last.text = text;
                last.frame = message;
            }
            hand(*connection, log, message);
        });
    }

    // The connection, when a frame of `size` bytes may be queued on it; empty when it was
    // closed for not reading, or is closed now because its unsent frames would exceed the cap.
    template <class Endpoint>
    typename Endpoint::connection_ptr admit(Endpoint& endpoint, const base::log::Context& log,
                                            const Handle& handle, std::size_t size,
                                            std::size_t maxBuffered) {
        if (overflowed.count(handle)) return {};
        websocketpp::lib::error_code ec;
        auto connection = endpoint.get_con_from_hdl(handle, ec);
        check(ec);
        const std::size_t buffered = connection->get_buffered_amount() + unsentPongBytes(handle);
        if (buffered + size >= MUCH_UNSENT) heldMuch.insert(handle);
        if (buffered == 0 || buffered + size <= maxBuffered) return connection;
        const char* const line =
            "closing connection whose peer does not read (%zu bytes wait to be sent)";
        log.warnArg(linesOf(line), line, buffered);
        overflowed.insert(handle);
        guarded(log, "failed closing connection", [&] {
            websocketpp::lib::error_code closeError;
            connection->close(websocketpp::close::status::policy_violation, "send buffer full",
                              closeError);
            check(closeError);
        });
        cutIfStillOpen(endpoint, log, handle);
        return {};
    }

    // What the pongs of the connection that are not written yet cost.
    std::size_t unsentPongBytes(const Handle& handle) {
        auto it = pongs.find(handle);
        if (it == pongs.end()) return 0;
        UnsentPongs& unsent = it->second;
        while (!unsent.frames.empty() && unsent.frames.front().frame.expired()) {
            unsent.bytes -= unsent.frames.front().cost;
            unsent.frames.pop_front();
        }
        if (!unsent.frames.empty()) return unsent.bytes;
        pongs.erase(it);
        return 0;
    }

    // Answers a connection's ping with its pong, queued here instead of by the library and
    // counted with the connection's unsent frames: a peer that pings without reading is closed
    // (1008) like one that does not read its answers, and pings reaching a connection closed
    // that way go unanswered. A ping comes only on a connection of the framing made here (the
    // oldest drafts have none). A client's pong is masked with a key of maskingKeys (a
    // client's frames are masked, with a key its server cannot foresee).
    template <class Endpoint>
    void pinged(Endpoint& endpoint, const base::log::Context& log, const Handle& handle,
                const std::string& payload, std::size_t maxBuffered,
                std::random_device* maskingKeys = nullptr) {
        guarded(log, "failed answering a ping", [&] {
            const std::size_t cost = payload.size() + QUEUED_FRAME_COST;
            auto connection = admit(endpoint, log, handle, cost, maxBuffered);
            if (!connection) return;
            auto message = ownMessage(*connection, websocketpp::frame::opcode::pong);
            message->get_raw_payload() = payload;
            if (maskingKeys) {
                using namespace websocketpp::frame;
                masking_key_type key;
                key.i = static_cast<uint32_t>((*maskingKeys)());
                std::string& masked = message->get_raw_payload();
                byte_mask(masked.begin(), masked.end(), key);
                message->set_header(
                    prepare_header(basic_header(opcode::pong, payload.size(), true, true),
                                   extended_header(payload.size(), key.i)));
                message->set_prepared(true);
            } else {
                frame(*message, payload.size(), websocketpp::frame::opcode::pong);
            }
            check(connection->send(message));
            UnsentPongs& unsent = pongs[handle];
            unsent.frames.push_back(UnsentPong{message, cost});
            unsent.bytes += cost;
        });
    }

    // A server's frame as the library would make it: final, unmasked, uncompressed.
    template <class Message>
    static void frame(Message& message, std::size_t size,
                      websocketpp::frame::opcode::value op = websocketpp::frame::opcode::text) {
        using namespace websocketpp::frame;
        message.set_header(
            prepare_header(basic_header(op, size, true, false, false), extended_header(size)));
        message.set_prepared(true);
    }

    template <class Connection, class Message>
    static void hand(Connection& connection, const base::log::Context& log,
                     const Message& message) {
        const websocketpp::lib::error_code ec = connection.send(message);
        if (ec == websocketpp::processor::error::make_error_code(
                      websocketpp::processor::error::invalid_payload) ||
            ec == websocketpp::error::make_error_code(websocketpp::error::payload_violation)) {
            refuseNotUtf8(log, message->get_payload());
            return;
        }
        check(ec);
    }

    // After the grace, shuts the socket of a connection that is still open down: the library
    // then ends it as a lost connection. Its close resets the connection, dropping what is left
    // unsent: the system would otherwise keep the socket with its buffers for minutes, trying
    // to send them to a peer that reads nothing (and one that goes on writing would wait as
    // long). The timer goes with the connection, so that it never holds the event loop beyond
    // the last close.
    template <class Endpoint>
    void cutIfStillOpen(Endpoint& endpoint, const base::log::Context& log, const Handle& handle,
                        long graceMs = STALLED_CLOSE_GRACE_MS) {
        if (cuts.count(handle)) return;
        auto timer = endpoint.set_timer(graceMs, [this, &endpoint, &log,
                                                  handle](const websocketpp::lib::error_code& ec) {
            if (ec) return;
            cuts.erase(handle);
            if (!queues.count(handle)) return;
            websocketpp::lib::error_code missing;
            auto connection = endpoint.get_con_from_hdl(handle, missing);
            if (missing || !connection) return;
            const char* const line =
                "dropping connection whose peer does not answer the closing frame";
            log.warnArg(linesOf(line), "%s", line);
            boost::system::error_code ignored;
            connection->get_raw_socket().set_option(boost::asio::socket_base::linger(true, 0),
                                                    ignored);
            connection->get_raw_socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both,
                                                  ignored);
        });
        cuts.emplace(handle, [timer] { timer->cancel(); });
    }

    // The connection leaves the task; an unknown one is only logged. Without a task (the
    // endpoint outlives a task that stopped) nobody is told.
    void closed(const base::log::Context& log, JsonWsCommunicationTask* task,
                const Handle& handle) {
        overflowed.erase(handle);
        paused.erase(handle);
        pongs.erase(handle);
        heldMuch.erase(handle);
        auto cut = cuts.find(handle);
        if (cut != cuts.end()) {
            cut->second();
            cuts.erase(cut);
        }
        auto it = queues.find(handle);
        if (it == queues.end()) {
            log.warn("unknown client disconnected!");
            return;
        }
        if (task) task->postCloseConnection(it->second);
        queues.erase(it);
    }

    // Binary frames reach the task like text frames; a frame of an unknown connection is
    // dropped. With more than maxInFlight messages of the connection in flight, reading stops
    // (the library still hands out the frames of the buffer it has read) until half of them
    // settled; the queue's resumeReading then calls resume on this thread.
    template <class Endpoint, class Message>
    void received(const base::log::Context& log, JsonWsCommunicationTask* task,
                  Endpoint& endpoint, const Handle& handle, Message& message) {
        auto it = queues.find(handle);
        if (it == queues.end()) {
            log.warn("unknown client tries to send message; blocked!");
            return;
        }
        if (!task) return;  // stopped: the connection is closing
        it->second->heard(std::chrono::steady_clock::now());
        std::string payload = std::move(message.get_raw_payload());
        // The library checks only text frames. A binary one that is no UTF-8 is no JSON text:
        // it reaches the task empty, which is answered MalformedMessage as any text that is not
        // JSON, and none of its bytes goes further.
        if (message.get_opcode() != websocketpp::frame::opcode::text &&
            !base::strings::isWellFormedUtf8(payload)) {
            const char* const line =
                "binary message that is not UTF-8 (%zu bytes); read as no JSON";
            log.warnArg(task->peerLines(line), line, payload.size());
            payload.clear();
        }
        IMessageQueue& queue = *it->second;
        task->postIncomingMessage(std::move(payload), it->second);
        const std::size_t limit = task->getSettings().maxInFlight;
        if (queue.getInFlight() <= limit || paused.count(handle)) return;
        websocketpp::lib::error_code ec;
        auto connection = endpoint.get_con_from_hdl(handle, ec);
        if (ec || !connection) return;
        // We are inside the library's read handler on its only thread: clearing the flag
        // directly keeps the handler from issuing its next read. (pause_reading would only
        // post that, after the next read has been issued, and a later resume would then read
        // twice at once.)
        connection->handle_pause_reading();
        paused.emplace(handle, connection);
        // Never resumed inline: the read handler that paused is still running.
        if (queue.awaitSettling(static_cast<uint32_t>(limit / 2))) queue.resumeReading();
    }

    // Endpoint thread: whether the connection's peer has left (its socket was reset: a socket
    // closed answers what it is sent so), whatever it sent before is still unread. A
    // connection that is not read learns of its close only once it has read everything before
    // it. A peer that only shut its sending side still reads: it stays.
    template <class Endpoint>
    bool peerLeft(Endpoint& endpoint, const Handle& handle) {
        websocketpp::lib::error_code ec;
        auto connection = endpoint.get_con_from_hdl(handle, ec);
        if (ec || !connection) return false;
        pollfd watched{};
        watched.fd = connection->get_raw_socket().native_handle();
        return ::poll(&watched, 1, 0) == 1 && (watched.revents & (POLLHUP | POLLERR));
    }

    // Endpoint thread: a ping to the peer when nothing else is on its way to it, so that a
    // peer that has left resets the connection (see peerLeft). The pong is not waited for.
    template <class Endpoint>
    void askPeer(Endpoint& endpoint, const Handle& handle) {
        websocketpp::lib::error_code ec;
        auto connection = endpoint.get_con_from_hdl(handle, ec);
        if (ec || !connection || overflowed.count(handle)) return;
        if (connection->get_buffered_amount() != 0 || unsentPongBytes(handle) != 0) return;
        connection->ping(std::string(), ec);
    }

    // Endpoint thread, outside the connection's own handlers: ends a connection whose peer
    // left, unread; its close reaches the task as any other.
    template <class Endpoint>
    void cut(Endpoint& endpoint, const base::log::Context& log, const Handle& handle) {
        guarded(log, "failed closing connection", [&] {
            websocketpp::lib::error_code ec;
            auto connection = endpoint.get_con_from_hdl(handle, ec);
            if (ec || !connection) return;
            connection->terminate(websocketpp::lib::error_code());
        });
    }

    // On the endpoint thread, after the queue said enough settled: reads on, or waits again
    // when more arrived meanwhile. A connection whose peer left meanwhile is cut instead of
    // read on.
    template <class Endpoint>
    void resume(const base::log::Context& log, std::size_t maxInFlight, Endpoint& endpoint,
                const Handle& handle) {
        if (!paused.count(handle)) return;
        auto it = queues.find(handle);
        if (it == queues.end()) {
            paused.erase(handle);
            return;
        }
        if (it->second->hasClosed() || peerLeft(endpoint, handle)) {
            it->second->markClosed();
            cut(endpoint, log, handle);
            return;
        }
        const uint32_t resumeAt = static_cast<uint32_t>(maxInFlight / 2);
        if (it->second->getInFlight() > resumeAt) {
            if (it->second->awaitSettling(resumeAt)) it->second->resumeReading();
            return;
        }
        guarded(log, "failed resuming connection", [&] {
            websocketpp::lib::error_code ec;
            auto connection = endpoint.get_con_from_hdl(handle, ec);
            check(ec);
            check(connection->resume_reading());
        });
        // Held until the resume, which the library posts, holds it itself.
        paused.erase(handle);
    }

    // Says goodbye (1001) to every open connection; paused ones read again, so that the peer's
    // closing frame is seen, and those that have not answered it after the grace are cut.
    template <class Endpoint>
    void closeAll(Endpoint& endpoint, const base::log::Context& log) {
        for (auto& entry : queues) {
            guarded(log, "failed closing connection", [&] {
                websocketpp::lib::error_code ec;
                auto connection = endpoint.get_con_from_hdl(entry.first, ec);
                check(ec);
                if (paused.erase(entry.first) > 0) connection->resume_reading();
                endpoint.close(entry.first, GOING_AWAY, GOING_AWAY_REASON, ec);
                check(ec);
                cutIfStillOpen(endpoint, log, entry.first, SHUTDOWN_CLOSE_GRACE_MS);
            });
        }
    }
};

}  // namespace detail
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
