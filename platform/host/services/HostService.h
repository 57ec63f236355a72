#pragma once

// The host side of a service that the host implements for the BL (client-side interface
// Service, e.g. qz::sdk::com::quellor::navigation::SpeechService): listeners with one queue of
// callbacks each, and one thread of the service's own on which requests are worked off.
//
// Requests only queue work (post), so the BL may call them with its own locks held. Work
// queues callbacks for the listeners (deliver) and tells each listener whose queue stopped being
// empty through notifyPending, on the service's thread; the listener drains with dispatchNext.
// A new listener is told onAvailable first. removeListener waits until the service's thread is
// no longer inside that listener, so the listener may be destroyed once it returns.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qzhost {

template <class Service>
class HostService : public Service {
public:
    using Listener = typename Service::IListener;
    using Callback = std::function<void(Listener&)>;

    HostService() : m_Thread([this] { work(); }) {}
    HostService(const HostService&) = delete;
    HostService& operator=(const HostService&) = delete;
    // Derived stand-ins call shutdown() first, while their own members still exist.
    virtual ~HostService() { shutdown(); }

    bool addListener(Listener* listener) override {
        if (listener == nullptr) return false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Queues.emplace(listener, std::deque<Callback>()).second) return false;
        }
        post([this, listener] {
            deliverTo(listener, [this](Listener& l) { l.onAvailable(this); });
        });
        return true;
    }

    bool removeListener(Listener* listener) override {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_Queues.erase(listener) == 0) return false;
        if (std::this_thread::get_id() != m_Thread.get_id())
            m_Idle.wait(lock, [&] { return m_Notifying != listener; });
        return true;
    }

    bool dispatchNext(Listener* listener) override {
        Callback next;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            auto it = m_Queues.find(listener);
            if (it == m_Queues.end() || it->second.empty()) return false;
            next = std::move(it->second.front());
            it->second.pop_front();
        }
        next(*listener);
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_Queues.find(listener);
        return it != m_Queues.end() && !it->second.empty();
    }

    // Runs `work` on the service's thread, after the work posted before it; false once the
    // service shuts down.
    bool post(std::function<void()> work) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Stopping) return false;
        m_Work.push_back(std::move(work));
        m_Wake.notify_one();
        return true;
    }

    // Waits until the work posted so far is done. Not while the service is being destroyed.
    void drain() {
        std::mutex doneMutex;
        std::condition_variable doneSignal;
        bool done = false;
        const bool posted = post([&] {
            std::lock_guard<std::mutex> lock(doneMutex);
            done = true;
            doneSignal.notify_one();
        });
        if (!posted) return;
        std::unique_lock<std::mutex> lock(doneMutex);
        doneSignal.wait(lock, [&] { return done; });
    }

protected:
    // On the service's thread: queues `callback` for every listener.
    void deliver(const Callback& callback) {
        std::vector<Listener*> listeners;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            for (auto& entry : m_Queues) listeners.push_back(entry.first);
        }
        for (Listener* listener : listeners) deliverTo(listener, callback);
    }

    // Ends the thread; queued work is dropped. Safe to call twice.
    void shutdown() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
            m_Work.clear();
            m_Wake.notify_one();
        }
        if (m_Thread.joinable()) m_Thread.join();
    }

private:
    void deliverTo(Listener* listener, const Callback& callback) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            auto it = m_Queues.find(listener);
            if (it == m_Queues.end()) return;
            const bool wasEmpty = it->second.empty();
            it->second.push_back(callback);
            if (!wasEmpty) return;
            m_Notifying = listener;
        }
        listener->notifyPending(this);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Notifying = nullptr;
        m_Idle.notify_all();
    }

    void work() {
        for (;;) {
            std::function<void()> next;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [&] { return m_Stopping || !m_Work.empty(); });
                if (m_Stopping) return;
                next = std::move(m_Work.front());
                m_Work.pop_front();
            }
            next();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::map<Listener*, std::deque<Callback>> m_Queues;
    std::deque<std::function<void()>> m_Work;
    Listener* m_Notifying = nullptr;
    bool m_Stopping = false;
    std::thread m_Thread;
};

}  // namespace qzhost
