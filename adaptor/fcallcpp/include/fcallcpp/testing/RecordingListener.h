#pragma once

// The generic part of a recording listener: a generated listener of a client-side interface
// writes every callback down here with its token and its printed arguments. Callbacks arrive on
// the client's agent (drained from notifyPending) or on the thread that calls dispatchNext.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

class RecordingListener {
public:
    struct Event {
        std::string name;
        const void* token;  // the caller's token, or the client object for availability
        std::string arguments;
    };

    RecordingListener() = default;
    RecordingListener(const RecordingListener&) = delete;
    RecordingListener& operator=(const RecordingListener&) = delete;
    virtual ~RecordingListener();

    // Whether notifyPending drains the queue at once (the default, as the listener's default
    // does) or leaves it to the test's dispatchNext.
    void setDrainOnNotify(bool drain);

    std::vector<Event> events() const;
    // The events of that name, in order.
    std::vector<Event> events(const std::string& name) const;
    void clear();
    std::size_t notifyCount() const;

    // Wait until at least `count` events (of that name) were written; false after a generous
    // bound.
    bool waitForEvents(std::size_t count) const;
    bool waitFor(const std::string& name, std::size_t count = 1) const;
    bool waitForNotify(std::size_t count) const;

protected:
    void record(const char* name, const void* token, std::string arguments);
    // Counts one notifyPending; true when the listener drains.
    bool notified();

private:
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Changed;
    std::vector<Event> m_Events;
    std::size_t m_Notified = 0;
    bool m_Drain = true;
};

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
