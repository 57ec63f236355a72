/*
 * Stores the callbacks a client makes as a list of events in order of arrival and counts its
 * notifications, so that a test on another thread can wait for them and inspect them. Both writers
 * change the state under the mutex and wake the waiters after releasing it. Queries return copies,
 * which later callbacks do not alter.
 */
#include "fcallcpp/testing/RecordingListener.h"

#include <chrono>
#include <utility>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

namespace {
// Ends a wait whose condition does not come true; the wait then returns false and a test can fail
// instead of hanging.
constexpr std::chrono::seconds FAILURE_BOUND(20);
}  // namespace

RecordingListener::~RecordingListener() = default;

void RecordingListener::setDrainOnNotify(bool drain) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Drain = drain;
}

std::vector<RecordingListener::Event> RecordingListener::events() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events;
}

std::vector<RecordingListener::Event> RecordingListener::events(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Event> out;
    // Keeps the order of arrival, so index 0 is the earliest event of that name.
    for (const Event& event : m_Events)
        if (event.name == name) out.push_back(event);
    return out;
}

void RecordingListener::clear() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.clear();
    // The count restarts together with the events, so later waits count from this point; the drain
    // setting stays.
    m_Notified = 0;
}

std::size_t RecordingListener::notifyCount() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Notified;
}

bool RecordingListener::waitForEvents(std::size_t count) const {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, FAILURE_BOUND, [&] { return m_Events.size() >= count; });
}

bool RecordingListener::waitFor(const std::string& name, std::size_t count) const {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, FAILURE_BOUND, [&] {
        // Recounted at each wake-up, so events recorded before the wait began are included.
        std::size_t n = 0;
        for (const Event& event : m_Events) n += event.name == name;
        return n >= count;
    });
}

bool RecordingListener::waitForNotify(std::size_t count) const {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, FAILURE_BOUND, [&] { return m_Notified >= count; });
}

void RecordingListener::record(const char* name, const void* token, std::string arguments) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(Event{name, token, std::move(arguments)});
    }
    m_Changed.notify_all();
}

bool RecordingListener::notified() {
    // Copied under the lock, as setDrainOnNotify may change the member from another thread; the
    // caller learns from the result whether to drain the queue now.
    bool drain;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Notified;
        drain = m_Drain;
    }
    m_Changed.notify_all();
    return drain;
}

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
