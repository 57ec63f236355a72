#pragma once

// The shape every stand-in engine service shares: its listener list, a queue of events per
// listener, the notify-then-pull delivery, availability, and requests that are recorded and
// answered on the engine thread. A service derives from ServiceStandIn<Service> and writes each
// request as one call of request() with its default answer.
//
// Threads: requests, addListener, removeListener and dispatchEvents come from any thread;
// answers are built and queued on the engine thread, which then calls onEventsPending. Events
// run on the thread that pulls them. A listener is never touched once it has been removed.

#include "EngineCore.h"
#include "ServiceMakers.h"
#include "platformcontrol/StandInHooks.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qz::platform {

// A service with requests derives from it; one without requests is served by it as it is.
template <class Service>
class ServiceStandIn : public Service,
                       public StandInService,
                       private control::hooks::ServiceHook {
public:
    using Listener = typename Service::IListener;
    using Event = std::function<void(Listener&)>;
    using Reply = control::Reply<Service>;
    using Ticket = sdk::com::quellor::pellium::Ticket;
    using RequestId = sdk::com::quellor::pellium::RequestId;

    ServiceStandIn(EngineCore& core, std::string journalName)
        : m_core(core),
          m_name(std::move(journalName)),
          m_key(control::detail::serviceKey<Service>()),
          m_available(resolve(control::hooks::availability(m_key), core.started())) {
        control::hooks::attach(m_key, this);
        m_attached = true;
    }

    ~ServiceStandIn() override { detach(); }

    ServiceStandIn(const ServiceStandIn&) = delete;
    ServiceStandIn& operator=(const ServiceStandIn&) = delete;

    void detach() override {
        if (m_attached) {
            control::hooks::detach(m_key, this);
            m_attached = false;
        }
    }

    void engineStateChanged(bool started) override {
        setAvailable(resolve(control::hooks::availability(m_key), started));
    }

    bool addListener(Listener* listener) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool added = listener != nullptr && find(listener) == nullptr;
        if (added) {
            auto entry = std::make_shared<Entry>();
            entry->listener = listener;
            m_entries.push_back(entry);
            if (m_available) {
                // Posted under the lock so that it keeps its place among availability changes.
                m_core.thread().post([this, entry] { deliver({entry}, availableEvent()); });
            }
        }
        control::hooks::record(m_name, "addListener", {control::pointerText(listener)},
                               added ? "true" : "false");
        return added;
    }

    bool removeListener(Listener* listener) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto position = std::find_if(m_entries.begin(), m_entries.end(),
                                     [listener](const auto& e) { return e->listener == listener; });
        const bool found = position != m_entries.end();
        control::hooks::record(m_name, "removeListener", {control::pointerText(listener)},
                               found ? "true" : "false");
        if (!found) {
            return false;
        }
        std::shared_ptr<Entry> entry = *position;
        m_entries.erase(position);
        entry->removed = true;
        entry->queue.clear();
        // The caller may free the listener as soon as this returns: wait for other threads
        // still inside a call to it. The calling thread itself may be one of them.
        const std::thread::id self = std::this_thread::get_id();
        m_idle.wait(lock, [&] {
            return std::all_of(entry->busy.begin(), entry->busy.end(),
                               [self](std::thread::id id) { return id == self; });
        });
        return true;
    }

    bool dispatchEvents(Listener* listener) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::shared_ptr<Entry> entry = find(listener);
        if (!entry || entry->queue.empty()) {
            return false;
        }
        Event event = std::move(entry->queue.front());
        entry->queue.pop_front();
        {
            BusyScope busy(*this, *entry, lock);
            event(*listener);
        }
        return !entry->removed && !entry->queue.empty();
    }

protected:
    // Records the request and answers it on the engine thread: with the reply a test scripted,
    // with notProcessed while the service is unavailable, otherwise with what makeAnswer (run
    // on the engine thread, where the service's own state lives) returns. An empty reply means
    // no answer. Every listener receives the answer.
    RequestId request(const char* operation, std::vector<std::string> arguments, Ticket ticket,
                      std::function<Reply()> makeAnswer, Reply notProcessed) {
        const RequestId id = m_core.nextRequestId();
        arguments.push_back(control::pointerText(ticket));
        const control::hooks::ScriptedReply script = control::hooks::takeReply(m_key, operation);
        std::lock_guard<std::mutex> lock(m_mutex);
        control::hooks::record(m_name, operation, arguments, "request " + std::to_string(id));
        const bool available = m_available;
        m_core.thread().post([this, script, available, ticket, makeAnswer = std::move(makeAnswer),
                              notProcessed = std::move(notProcessed)] {
            Reply reply;
            if (script.scripted) {
                if (script.reply) {
                    reply = *std::static_pointer_cast<Reply>(script.reply);
                }
            } else if (!available) {
                reply = notProcessed;
            } else if (makeAnswer) {
                reply = makeAnswer();
            }
            if (reply) {
                broadcast([reply, ticket](Listener& listener) { reply(listener, ticket); });
            }
        });
        return id;
    }

    // A request without arguments or answer (subscribing, unsubscribing): only written down.
    RequestId recorded(const char* operation) { return request(operation, {}, nullptr, nullptr, Reply()); }

    Service* self() { return this; }

    EngineCore& core() { return m_core; }

    // Engine thread: an event of the service's own (a notification) for every listener.
    void broadcastEvent(const Event& event) { broadcast(event); }

private:
    struct Entry {
        Listener* listener = nullptr;
        std::deque<Event> queue;
        // Threads inside a call to the listener (one entry per call in progress).
        std::vector<std::thread::id> busy;
        bool removed = false;
    };

    // Marks the entry busy for the calling thread while the lock is released.
    class BusyScope {
    public:
        BusyScope(ServiceStandIn& owner, Entry& entry, std::unique_lock<std::mutex>& lock)
            : m_owner(owner), m_entry(entry), m_lock(lock) {
            m_entry.busy.push_back(std::this_thread::get_id());
            m_lock.unlock();
        }
        ~BusyScope() {
            m_lock.lock();
            auto position =
                std::find(m_entry.busy.begin(), m_entry.busy.end(), std::this_thread::get_id());
            if (position != m_entry.busy.end()) {
                m_entry.busy.erase(position);
            }
            m_owner.m_idle.notify_all();
        }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        ServiceStandIn& m_owner;
        Entry& m_entry;
        std::unique_lock<std::mutex>& m_lock;
    };

    static bool resolve(control::Availability availability, bool engineStarted) {
        switch (availability) {
            case control::Availability::AVAILABLE:
                return true;
            case control::Availability::UNAVAILABLE:
                return false;
            case control::Availability::FOLLOW_ENGINE:
                break;
        }
        return engineStarted;
    }

    std::shared_ptr<Entry> find(Listener* listener) const {
        for (const auto& entry : m_entries) {
            if (entry->listener == listener) {
                return entry;
            }
        }
        return nullptr;
    }

    Event availableEvent() {
        return [this](Listener& listener) { listener.onAvailable(self()); };
    }

    void setAvailable(bool available) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_available == available) {
            return;
        }
        m_available = available;
        Event event = available
                          ? availableEvent()
                          : Event([this](Listener& listener) { listener.onUnavailable(self()); });
        // Only the listeners of this moment: one added later learns the state from addListener.
        std::vector<std::shared_ptr<Entry>> targets = m_entries;
        m_core.thread().post([this, event, targets] { deliver(targets, event); });
    }

    // Engine thread: queue the event for every current listener, then tell each one.
    void broadcast(const Event& event) {
        std::vector<std::shared_ptr<Entry>> targets;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            targets = m_entries;
        }
        deliver(targets, event);
    }

    // Engine thread: queue the event for the given registrations that are still there.
    void deliver(const std::vector<std::shared_ptr<Entry>>& targets, const Event& event) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& entry : targets) {
                if (!entry->removed) {
                    entry->queue.push_back(event);
                }
            }
        }
        for (const auto& entry : targets) {
            notifyPending(entry);
        }
    }

    void notifyPending(const std::shared_ptr<Entry>& entry) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Already pulled, or gone: nothing to tell.
        if (entry->removed || entry->queue.empty()) {
            return;
        }
        Listener* listener = entry->listener;
        BusyScope busy(*this, *entry, lock);
        listener->onEventsPending(self());
    }

    // ServiceHook, called by the control registry.
    void applyAvailability(control::Availability availability) override {
        setAvailable(resolve(availability, m_core.started()));
    }

    void notify(const std::shared_ptr<void>& notification) override {
        auto function = std::static_pointer_cast<control::Notification<Service>>(notification);
        m_core.thread().post([this, function] {
            broadcast([function](Listener& listener) { (*function)(listener); });
        });
    }

    std::size_t listenerCount() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }

    EngineCore& m_core;
    const std::string m_name;
    const std::string m_key;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::shared_ptr<Entry>> m_entries;
    bool m_available;
    bool m_attached = false;
};

template <class Service, class StandIn, class... Arguments>
MadeService<Service> makeStandIn(Arguments&&... arguments) {
    auto standIn = std::make_unique<StandIn>(std::forward<Arguments>(arguments)...);
    Service* service = standIn.get();
    return {std::move(standIn), service};
}

// Instantiated explicitly, service by service, in the source of the service's group.
template <class Service>
MadeService<Service> makePlainService(EngineCore& core, const char* journalName) {
    return makeStandIn<Service, ServiceStandIn<Service>>(core, journalName);
}

}  // namespace qz::platform
