#pragma once

// The generic part of a recording fake host service: what a generated fake implementation of a
// client-side interface delegates to. It writes down every operation (with its token and its
// printed arguments) and every subscribe and unsubscribe in arrival order, and keeps the
// listeners it was given, so that a test can answer through them as a host service does.
//
// Calls arrive on the facade's agent; the test reads and answers from its own thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

template <class Listener>
class FakeHost {
public:
    struct Event {
        std::string name;     // of the operation, or subscribe<Attr> / unsubscribe<Attr>
        void* token;          // the caller token of an operation, else null
        std::string arguments;
    };

    FakeHost() = default;
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // Runs on the calling thread after an event is written down, outside the fake's lock: a
    // host that answers from inside its methods.
    void setOnEvent(std::function<void(const Event&)> onEvent) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_OnEvent = std::move(onEvent);
    }

    std::vector<Event> events() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }
    std::vector<std::string> names() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> out;
        for (const Event& e : m_Events) out.push_back(e.name);
        return out;
    }
    std::vector<Event> events(const std::string& name) const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<Event> out;
        for (const Event& e : m_Events)
            if (e.name == name) out.push_back(e);
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.clear();
    }
    // Waits until `count` events of that name were written; false after a generous bound.
    bool waitFor(const std::string& name, std::size_t count = 1) const {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(20), [&] {
            std::size_t n = 0;
            for (const Event& e : m_Events) n += e.name == name ? 1 : 0;
            return n >= count;
        });
    }

    // The listener added last and not removed; null when there is none.
    Listener* listener() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Listeners.empty() ? nullptr : m_Listeners.back();
    }
    int added() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Added;
    }
    int removed() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Removed;
    }

protected:
    void happened(const char* name, void* token, std::string arguments) {
        std::function<void(const Event&)> onEvent;
        Event event{name, token, std::move(arguments)};
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Events.push_back(event);
            onEvent = m_OnEvent;
        }
        m_Changed.notify_all();
        if (onEvent) onEvent(event);
    }
    bool add(Listener* listener) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Added;
        m_Listeners.push_back(listener);
        return true;
    }
    bool remove(Listener* listener) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Removed;
        for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it) {
            if (*it != listener) continue;
            m_Listeners.erase(it);
            return true;
        }
        return false;
    }

private:
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Changed;
    std::vector<Event> m_Events;
    std::vector<Listener*> m_Listeners;
    std::function<void(const Event&)> m_OnEvent;
    int m_Added = 0;
    int m_Removed = 0;
};

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
