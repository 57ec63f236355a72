#pragma once

// What the server and the client endpoint share inside the sources: the library
// configuration, the guarded calls into the library, the send path of a frame and the table of
// open connections.

#include "jsonws/IMessageQueue.h"
#include "jsonws/JsonWsCommunicationTask.h"
#include "log/Context.h"

#include <websocketpp/close.hpp>
#include <websocketpp/common/connection_hdl.hpp>
#include <websocketpp/error.hpp>
#include <websocketpp/frame.hpp>
#include <websocketpp/processors/base.hpp>

#include <boost/asio/ip/tcp.hpp>

#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>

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

// Throws an error code as the library's exception, so that guarded() logs it.
inline void check(const websocketpp::lib::error_code& ec) {
    if (ec) throw websocketpp::exception(ec);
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

// Sends one text frame on the endpoint thread. A connection whose unsent frames would exceed
// the cap is closed (1008): its peer does not read, and buffering for it without end would
// exhaust memory. Frames for a connection closed that way are dropped quietly.
template <class Endpoint>
void transmitFrame(Endpoint& endpoint, const base::log::Context& log, const Handle& handle,
                   const std::string& text, std::size_t maxBuffered,
                   std::set<Handle, HandleLess>& overflowed) {
    try {
        if (overflowed.count(handle)) return;
        websocketpp::lib::error_code ec;
        auto connection = endpoint.get_con_from_hdl(handle, ec);
        check(ec);
        const std::size_t buffered = connection->get_buffered_amount();
        if (buffered > 0 && buffered + text.size() > maxBuffered) {
            log.warn("closing connection whose peer does not read (%zu bytes wait to be sent)",
                     buffered);
            overflowed.insert(handle);
            guarded(log, "failed closing connection", [&] {
                websocketpp::lib::error_code closeError;
                connection->close(websocketpp::close::status::policy_violation, "send buffer full",
                                  closeError);
                check(closeError);
            });
            return;
        }
        ec = connection->send(text, websocketpp::frame::opcode::text);
        if (ec == websocketpp::processor::error::make_error_code(
                      websocketpp::processor::error::invalid_payload) ||
            ec == websocketpp::error::make_error_code(websocketpp::error::payload_violation)) {
            log.warn("failed sending message (contains non UTF-8 characters): %s", text.c_str());
            return;
        }
        check(ec);
    } catch (const websocketpp::exception& e) {
        log.warn("failed sending message (websocketpp error: %s)", e.what());
    } catch (const std::exception& e) {
        log.warn("failed sending message (unexpected exception: %s)", e.what());
    } catch (...) {
        log.warn("failed sending message (unknown unexpected exception)");
    }
}

// The open connections of an endpoint with their queues at the task, and those closed for not
// reading. Touched only on the endpoint thread.
struct Connections {
    std::map<Handle, core::AutoPtr<IMessageQueue>, HandleLess> queues;
    std::set<Handle, HandleLess> overflowed;

    // The connection leaves the task; an unknown one is only logged.
    void closed(const base::log::Context& log, JsonWsCommunicationTask& task,
                const Handle& handle) {
        overflowed.erase(handle);
        auto it = queues.find(handle);
        if (it == queues.end()) {
            log.warn("unknown client disconnected!");
            return;
        }
        task.postCloseConnection(it->second);
        queues.erase(it);
    }

    // Binary frames reach the task like text frames; a frame of an unknown connection is
    // dropped.
    void received(const base::log::Context& log, JsonWsCommunicationTask& task,
                  const Handle& handle, std::string payload) {
        auto it = queues.find(handle);
        if (it == queues.end()) {
            log.warn("unknown client tries to send message; blocked!");
            return;
        }
        task.postIncomingMessage(std::move(payload), it->second);
    }

    // Says goodbye (1001) to every open connection.
    template <class Endpoint>
    void closeAll(Endpoint& endpoint, const base::log::Context& log) {
        for (auto& entry : queues) {
            guarded(log, "failed closing connection", [&] {
                websocketpp::lib::error_code ec;
                endpoint.close(entry.first, GOING_AWAY, GOING_AWAY_REASON, ec);
                check(ec);
            });
        }
    }
};

}  // namespace detail
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
