#include "platformcontrol/StandInHooks.h"

#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace qz::platform::control {
namespace {

// Past this many entries the oldest call is dropped; the counts are kept apart and go on rising.
const std::size_t kJournalLimit = 10000;

struct OperationInfo {
    Operation operation;
    const char* object;
    const char* name;
};

// An operation needs a row here before it can be scripted or entered, because info() throws for
// one it does not find.
const OperationInfo kOperations[] = {
    {Operation::CLIENT_START, "PelliumClient", "start"},
    {Operation::CLIENT_NOTIFY_STARTED, "PelliumClient", "notifyStarted"},
    {Operation::ENGINE_LOAD, "PelliumClient", "qz_pellium_load"},
    {Operation::ENGINE_START, "PelliumClient", "qz_pellium_start"},
    {Operation::ENGINE_STOP, "PelliumClient", "qz_pellium_stop"},
    {Operation::ENGINE_UNLOAD, "PelliumClient", "qz_pellium_unload"},
    {Operation::SET_PERSISTENCE, "PelliumClient", "setPersistence"},
    {Operation::CONFIRM_PERSISTENCE, "PelliumClient", "confirmPersistence"},
    {Operation::SET_TTS_ENGINE, "PelliumClient", "setTtsEngine"},
    {Operation::POSITIONING_START, "Positioning", "start"},
    {Operation::POSITIONING_ACTIVATE, "Positioning", "activate"},
    {Operation::POSITIONING_SET_PERSISTENCE, "Positioning", "setPersistence"},
    {Operation::WINDOW_INITIALIZE, "WindowManager", "initialize"},
    {Operation::WINDOW_PLACE, "WindowManager", "placeWindow"},
    {Operation::DBU_CONFIGURE, "DBULibrary", "configure"},
    {Operation::DBU_START, "DBULibrary", "start"},
};

const OperationInfo& info(Operation operation) {
    for (const OperationInfo& entry : kOperations) {
        if (entry.operation == operation) {
            return entry;
        }
    }
    throw std::invalid_argument("unknown stand-in operation");
}

// Replies in once are used up in order before always is considered. hasAlways is a flag of its own
// because a null pointer is a reply that can be scripted.
struct Scripts {
    std::deque<std::shared_ptr<void>> once;
    bool hasAlways = false;
    std::shared_ptr<void> always;
};

// Journal, scripts and modes; one lock, never held while a stand-in or a hook is called.
struct State {
    std::mutex mutex;
    // Shared by waitForCall and by calls held in enter, which wait for different things; hence
    // notify_all, with each waiter testing its own condition.
    std::condition_variable changed;
    uint64_t nextSequence = 1;
    std::deque<Call> journal;
    std::map<std::pair<std::string, std::string>, std::size_t> counts;
    std::map<Operation, int> results;
    std::map<Operation, std::chrono::milliseconds> delays;
    std::set<Operation> blocked;
    bool positioningAbsent = false;
    // Steps the guided drive may still take; negative: no limit.
    long long driveSteps = -1;
    // Weak, so that noting the configuration here does not keep it alive after its owners let go.
    boost::weak_ptr<qz::base::config::IConfiguration> windowConfiguration;
    std::map<std::pair<std::string, std::string>, Scripts> replies;
    std::map<std::string, Availability> availability;
};

// Live services; its lock is held while a hook runs.
struct Registry {
    std::mutex mutex;
    // Not owned. The last hook in each list is the current one; earlier ones stay attached behind
    // it.
    std::map<std::string, std::vector<hooks::ServiceHook*>> services;

    // The caller must hold the mutex, and keep it for as long as the returned hook is used.
    hooks::ServiceHook* current(const std::string& service) {
        auto found = services.find(service);
        if (found == services.end() || found->second.empty()) {
            return nullptr;
        }
        return found->second.back();
    }
};

State& state() {
    static State instance;
    return instance;
}

Registry& registry() {
    static Registry instance;
    return instance;
}

// The caller must hold s.mutex. Sequence numbers are not reused when old entries go: after 10001
// calls since a reset the journal starts at sequence 2.
void recordLocked(State& s, const std::string& object, const std::string& operation,
                  const std::vector<std::string>& arguments, const std::string& result) {
    Call call;
    call.sequence = s.nextSequence++;
    call.object = object;
    call.operation = operation;
    call.arguments = arguments;
    call.result = result;
    s.journal.push_back(std::move(call));
    if (s.journal.size() > kJournalLimit) {
        s.journal.pop_front();
    }
    ++s.counts[std::make_pair(object, operation)];
    s.changed.notify_all();
}

}  // namespace

// Clears scripts and journal but leaves the services attached, only putting them back to following
// the engine.
void reset() {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.nextSequence = 1;
        s.journal.clear();
        s.counts.clear();
        s.results.clear();
        s.delays.clear();
        s.blocked.clear();
        s.positioningAbsent = false;
        s.driveSteps = -1;
        s.replies.clear();
        s.availability.clear();
        // Calls held in enter wake here and go on, since nothing is blocked any more.
        s.changed.notify_all();
    }
    // The state's lock is already released at this point; hooks run below, and one that asks for
    // its scripts needs that lock.
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& entry : r.services) {
        for (hooks::ServiceHook* hook : entry.second) {
            hook->applyAvailability(Availability::FOLLOW_ENGINE);
        }
    }
}

std::vector<Call> calls() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::vector<Call>(s.journal.begin(), s.journal.end());
}

std::vector<Call> calls(const std::string& object) {
    std::vector<Call> result;
    // calls() returns a copy, so moving entries out of it leaves the journal whole.
    for (Call& call : calls()) {
        if (call.object == object) {
            result.push_back(std::move(call));
        }
    }
    return result;
}

std::vector<std::string> operations(const std::string& object) {
    std::vector<std::string> result;
    for (Call& call : calls(object)) {
        result.push_back(std::move(call.operation));
    }
    return result;
}

// Counts since the last reset, including calls the journal has already dropped.
std::size_t callCount(const std::string& object, const std::string& operation) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.counts.find(std::make_pair(object, operation));
    return found == s.counts.end() ? 0 : found->second;
}

// Counts from the last reset, not from this call: with two calls already made, a count of 2
// returns at once and 3 waits for one more. Returns false when the timeout passes first.
bool waitForCall(const std::string& object, const std::string& operation, std::size_t count,
                 std::chrono::milliseconds timeout) {
    State& s = state();
    const auto key = std::make_pair(object, operation);
    std::unique_lock<std::mutex> lock(s.mutex);
    return s.changed.wait_for(lock, timeout, [&] {
        auto found = s.counts.find(key);
        return found != s.counts.end() && found->second >= count;
    });
}

void setResult(Operation operation, int result) {
    // Called only for its exception, before anything is stored, so an unknown operation leaves no
    // entry behind.
    info(operation);
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.results[operation] = result;
}

void setDelay(Operation operation, std::chrono::milliseconds delay) {
    info(operation);
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.delays[operation] = std::max(delay, std::chrono::milliseconds(0));
}

// A blocked call is journalled before it is held, so waitForCall can tell a test that the call has
// arrived and is waiting.
void block(Operation operation) {
    info(operation);
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.blocked.insert(operation);
}

void unblock(Operation operation) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.blocked.erase(operation);
    s.changed.notify_all();
}

void setPositioningAbsent(bool absent) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.positioningAbsent = absent;
}

// With a limit of 0 takeDriveStep refuses each step until releaseDrive sets another or reset lifts
// it.
void holdDrive() { releaseDrive(0); }

// Sets the remaining steps and does not add to them: 3 released while 2 are left makes 3. A count
// too large for long long, such as the greatest size_t on a 64-bit platform, lifts the limit.
void releaseDrive(std::size_t steps) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.driveSteps = steps > static_cast<std::size_t>(std::numeric_limits<long long>::max())
                       ? -1
                       : static_cast<long long>(steps);
}

std::string pointerText(const void* pointer) {
    // The text %p gives for null differs between platforms, so null gets a fixed one.
    if (pointer == nullptr) {
        return "null";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

boost::shared_ptr<qz::base::config::IConfiguration> windowManagerConfiguration() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.windowConfiguration.lock();
}

namespace detail {

// One-time replies queue up, while a new standing reply replaces the one before.
void scriptReply(const std::string& service, const std::string& operation,
                 std::shared_ptr<void> reply, bool always) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Scripts& scripts = s.replies[std::make_pair(service, operation)];
    if (always) {
        scripts.hasAlways = true;
        scripts.always = std::move(reply);
    } else {
        scripts.once.push_back(std::move(reply));
    }
}

// Reaches only the hook attached last, and returns false when there is none. The registry's mutex
// is not recursive, so the hook must not attach, detach or notify from the same thread.
bool notify(const std::string& service, std::shared_ptr<void> notification) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    hooks::ServiceHook* hook = r.current(service);
    if (hook == nullptr) {
        return false;
    }
    hook->notify(notification);
    return true;
}

// Stored first, so that a service created later can still ask for it, then applied to all live
// hooks of that name and not just the current one.
void setAvailability(const std::string& service, Availability availability) {
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.availability[service] = availability;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.services.find(service);
    if (found != r.services.end()) {
        for (hooks::ServiceHook* hook : found->second) {
            hook->applyAvailability(availability);
        }
    }
}

std::size_t listenerCount(const std::string& service) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    hooks::ServiceHook* hook = r.current(service);
    return hook == nullptr ? 0 : hook->listenerCount();
}

}  // namespace detail

namespace hooks {

// The result is fixed and journalled before the call is held, so setResult during a block affects
// only later calls. The delay is read after the block ends, so one set meanwhile still counts.
int enter(Operation operation, const std::vector<std::string>& arguments, int fallback) {
    const OperationInfo& entry = info(operation);
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    auto scripted = s.results.find(operation);
    const int result = scripted == s.results.end() ? fallback : scripted->second;
    recordLocked(s, entry.object, entry.name, arguments, std::to_string(result));
    s.changed.wait(lock, [&] { return s.blocked.count(operation) == 0; });
    auto delay = s.delays.find(operation);
    const std::chrono::milliseconds wait =
        delay == s.delays.end() ? std::chrono::milliseconds(0) : delay->second;
    lock.unlock();
    if (wait.count() > 0) {
        std::this_thread::sleep_for(wait);
    }
    return result;
}

void record(const std::string& object, const std::string& operation,
            const std::vector<std::string>& arguments, const std::string& result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    recordLocked(s, object, operation, arguments, result);
}

// out is emptied even on failure. No arguments with a null argv is valid and gives an empty list;
// a null element becomes "(null)", as a string cannot be built from null.
bool argumentList(int argc, const char* const* argv, std::vector<std::string>& out) {
    out.clear();
    if (argc < 0 || (argc > 0 && argv == nullptr)) {
        return false;
    }
    for (int i = 0; i < argc; ++i) {
        out.push_back(argv[i] == nullptr ? "(null)" : argv[i]);
    }
    return true;
}

bool positioningAbsent() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.positioningAbsent;
}

// After releaseDrive(2) this gives true, true, then false. A negative limit is never counted down,
// so it stays unlimited.
bool takeDriveStep() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.driveSteps == 0) return false;
    if (s.driveSteps > 0) --s.driveSteps;
    return true;
}

void noteWindowManagerConfiguration(
    const boost::shared_ptr<qz::base::config::IConfiguration>& configuration) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.windowConfiguration = configuration;
}

// With A and B scripted once and C always, the answers are A, B, C, C and so on. When nothing is
// left, scripted stays false, which tells that case from a scripted null reply.
ScriptedReply takeReply(const std::string& service, const std::string& operation) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ScriptedReply result;
    auto found = s.replies.find(std::make_pair(service, operation));
    if (found == s.replies.end()) {
        return result;
    }
    Scripts& scripts = found->second;
    if (!scripts.once.empty()) {
        result.scripted = true;
        result.reply = scripts.once.front();
        scripts.once.pop_front();
    } else if (scripts.hasAlways) {
        result.scripted = true;
        result.reply = scripts.always;
    }
    return result;
}

// A service with nothing set follows the engine, the same state reset returns to.
Availability availability(const std::string& service) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.availability.find(service);
    return found == s.availability.end() ? Availability::FOLLOW_ENGINE : found->second;
}

namespace {
struct Announcers {
    std::mutex mutex;
    std::vector<Announcer*> live;
};
Announcers& announcers() {
    static Announcers instance;
    return instance;
}
}  // namespace

void attachAnnouncer(Announcer* announcer) {
    Announcers& a = announcers();
    std::lock_guard<std::mutex> lock(a.mutex);
    a.live.push_back(announcer);
}

// Returns once no announce through it is running.
void detachAnnouncer(Announcer* announcer) {
    Announcers& a = announcers();
    std::lock_guard<std::mutex> lock(a.mutex);
    a.live.erase(std::remove(a.live.begin(), a.live.end(), announcer), a.live.end());
}

void attach(const std::string& service, ServiceHook* hook) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.services[service].push_back(hook);
}

// Waits for a running hook call to end, as those hold the same lock, so the hook may be destroyed
// once this returns. Removing the current hook makes the one attached before it current again.
void detach(const std::string& service, ServiceHook* hook) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.services.find(service);
    if (found == r.services.end()) {
        return;
    }
    auto& hooks = found->second;
    hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
    if (hooks.empty()) {
        r.services.erase(found);
    }
}

}  // namespace hooks
}  // namespace qz::platform::control

namespace qz::platform::control {

// Goes to the announcer attached last and returns its answer, or false when none is live. The lock
// is held throughout, so an announcer must not detach itself from inside the call.
bool announce(const std::string& text, bool immediately) {
    hooks::Announcers& a = hooks::announcers();
    std::lock_guard<std::mutex> lock(a.mutex);
    return !a.live.empty() && a.live.back()->announce(text, immediately);
}

bool repeatAnnouncement() {
    hooks::Announcers& a = hooks::announcers();
    std::lock_guard<std::mutex> lock(a.mutex);
    return !a.live.empty() && a.live.back()->repeatLast();
}

}  // namespace qz::platform::control
