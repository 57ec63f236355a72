#pragma once

// Test control of the platform stand-ins (engine client, positioning, window manager). Tests
// script what the stand-ins answer and read back every call they received, with its arguments,
// in one journal across the three libraries. The BL never uses this header.
//
// Scripts and modes set here apply to objects created later as well as to live ones; reset()
// returns everything to the defaults (call it at the start of each test).

#include "pellium/Types.h"

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qz::base::config {
class IConfiguration;
}  // namespace qz::base::config

namespace qz::platform::control {

using qz::sdk::com::quellor::pellium::Ticket;

// One call received by a stand-in.
struct Call {
    uint64_t sequence = 0;
    // "PelliumClient", "Positioning", "WindowManager", or an engine service such as
    // "common::Session".
    std::string object;
    // The operation's own name: "qz_pellium_load", "placeWindow", "CreateSession", ...
    std::string operation;
    std::vector<std::string> arguments;
    // The answer as text ("0", "true", a pointer, "request 3"); empty when there is none.
    std::string result;
};

// The operations whose result can be scripted, delayed or blocked.
enum class Operation {
    CLIENT_START,                 // PelliumClient start, default 0
    CLIENT_NOTIFY_STARTED,        // PelliumClient notifyStarted, default 0
    ENGINE_LOAD,                  // qz_pellium_load, default 0
    ENGINE_START,                 // qz_pellium_start, default 0
    ENGINE_STOP,                  // qz_pellium_stop, default 0
    ENGINE_UNLOAD,                // qz_pellium_unload, default 0
    SET_PERSISTENCE,              // PelliumClient setPersistence, default 1 (true)
    CONFIRM_PERSISTENCE,          // PelliumClient confirmPersistence, default 1 (true)
    SET_TTS_ENGINE,               // PelliumClient setTtsEngine, default 1 (true)
    POSITIONING_START,            // Positioning start, default 0
    POSITIONING_ACTIVATE,         // Positioning activate, default 0
    POSITIONING_SET_PERSISTENCE,  // Positioning setPersistence, default 1 (true)
    WINDOW_INITIALIZE,            // WindowManager initialize, default 0
    WINDOW_PLACE,                 // WindowManager placeWindow, default 0
    DBU_CONFIGURE,                // DBULibrary configure, default 0 (15 without "DBU" first)
    DBU_START,                    // DBULibrary start, default 0 (15 unless configured)
};

// When an engine service reports itself available. FOLLOW_ENGINE: from a successful
// qz_pellium_start until a successful qz_pellium_stop.
enum class Availability { FOLLOW_ENGINE, AVAILABLE, UNAVAILABLE };

void reset();

// The journal, oldest first (the newest 10000 calls are kept).
std::vector<Call> calls();
std::vector<Call> calls(const std::string& object);
// The operation names of one object's calls, in order.
std::vector<std::string> operations(const std::string& object);
// Calls of one operation since the last reset (not limited by the journal's size).
std::size_t callCount(const std::string& object, const std::string& operation);
// Waits until the operation has been called at least count times; false when the time ran out.
bool waitForCall(const std::string& object, const std::string& operation, std::size_t count,
                 std::chrono::milliseconds timeout);

// Results of the blocking and returning operations. Bool operations take 0 for false.
void setResult(Operation operation, int result);
// The call waits this long before it returns (after it has been recorded).
void setDelay(Operation operation, std::chrono::milliseconds delay);
// Calls of the operation wait, after being recorded, until unblock or reset.
void block(Operation operation);
void unblock(Operation operation);
// qz_sdk_createPositioning returns null while set.
void setPositioningAbsent(bool absent);
// The stand-in's guided drive steps on its own clock; a test that must see the vehicle at a
// known place holds it: the vehicle then stands where it is (each step still reports it there)
// until releaseDrive lets it take that many more steps, or drive on (no count). reset()
// releases it.
void holdDrive();
void releaseDrive(std::size_t steps = static_cast<std::size_t>(-1));

// The text the journal uses for a pointer: "null" or "0x...".
std::string pointerText(const void* pointer);
// The configuration the live window manager keeps, or empty.
boost::shared_ptr<qz::base::config::IConfiguration> windowManagerConfiguration();

// Engine services, named by their interface type (e.g. common::Session). A reply replaces the
// default answer of one request and runs on the listener that pulls it, once per listener.
template <class Service>
using Reply = std::function<void(typename Service::IListener&, Ticket)>;
template <class Service>
using Notification = std::function<void(typename Service::IListener&)>;

namespace detail {
void scriptReply(const std::string& service, const std::string& operation,
                 std::shared_ptr<void> reply, bool always);
bool notify(const std::string& service, std::shared_ptr<void> notification);
void setAvailability(const std::string& service, Availability availability);
std::size_t listenerCount(const std::string& service);

template <class Service>
std::string serviceKey() {
    return typeid(Service).name();
}
}  // namespace detail

// The answer to the next request of that operation (scripts queue up, one per request).
template <class Service>
void scriptReply(const std::string& operation, Reply<Service> reply) {
    detail::scriptReply(detail::serviceKey<Service>(), operation,
                        reply ? std::make_shared<Reply<Service>>(std::move(reply)) : nullptr,
                        false);
}
// The answer to every request of that operation that no queued script takes.
template <class Service>
void setReply(const std::string& operation, Reply<Service> reply) {
    detail::scriptReply(detail::serviceKey<Service>(), operation,
                        reply ? std::make_shared<Reply<Service>>(std::move(reply)) : nullptr, true);
}
// The next request of that operation is never answered.
template <class Service>
void scriptNoReply(const std::string& operation) {
    detail::scriptReply(detail::serviceKey<Service>(), operation, nullptr, false);
}
// Delivers a notification to every listener of the live service; false when there is none.
template <class Service>
bool notify(Notification<Service> notification) {
    if (!notification) {
        return false;
    }
    return detail::notify(detail::serviceKey<Service>(),
                          std::make_shared<Notification<Service>>(std::move(notification)));
}
template <class Service>
void setAvailability(Availability availability) {
    detail::setAvailability(detail::serviceKey<Service>(), availability);
}
// The live engine client asks the speech output the BL lent it (setTtsEngine) to prepare and
// speak the text (or to speak it at once), as engine guidance does; false when no engine
// client is there. The exchange is journaled under "tts::TtsEngine".
bool announce(const std::string& text, bool immediately = false);
// Speaks the last announced text again; false when there is none or no engine client.
bool repeatAnnouncement();

// Listeners of the live service; 0 when there is none.
template <class Service>
std::size_t listenerCount() {
    return detail::listenerCount(detail::serviceKey<Service>());
}

}  // namespace qz::platform::control
