#pragma once

// Watches the availability of the engine services a controller uses. The controller creates one
// ListenerHandler per service (the service, its own listener on it, the connector) and hands it
// to its Connector, which owns it from then on. Connector::connect registers every handler and
// every controller listener; the consumer hears onConnectionChanged(true) once, when the last
// service has become available, and onConnectionChanged(false) on every later change that
// leaves a service unavailable, until the next connect.
//
// Threads: a handler hears availability on the thread that signals it (an engine thread) and
// pulls its own events there. A connector built with an agent posts the consumer's reports to
// that agent, in the order they were decided, and drops those decided before the latest
// connect or disconnect; one built without an agent reports on the signalling thread. connect,
// disconnect and destruction belong on the consumer's agent.

#include "core/Agent.h"
#include "core/Post.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>

namespace bl {
namespace mgr {
namespace IProxyConnector {

class IConnectorConsumer {
public:
    virtual void onConnectionChanged(bool allConnected) = 0;

protected:
    ~IConnectorConsumer() = default;
};

class IConnector {
public:
    // A handler's availability changed.
    virtual void onListenerHandlerChanged() = 0;

protected:
    ~IConnector() = default;
};

class IListenerHandler {
public:
    virtual ~IListenerHandler() = default;
    virtual bool isAvailable() const = 0;
    virtual void connect() = 0;
    virtual void disconnect() = 0;
};

// The availability probe on one service, beside the controller's own listener on it.
template <class S, class L = typename S::IListener>
class ListenerHandler : public L, public IListenerHandler {
public:
    // Nothing is owned. A null service never becomes available and is never called.
    ListenerHandler(S* service, L* listener, IConnector* connector)
        : m_service(service), m_listener(listener), m_connector(connector) {}

    ListenerHandler(const ListenerHandler&) = delete;
    ListenerHandler& operator=(const ListenerHandler&) = delete;

    bool isAvailable() const override { return m_available.load(); }

    // The probe first, so that the controller's listener is never registered alone.
    void connect() override {
        if (m_service == nullptr) {
            return;
        }
        m_service->addListener(this);
        m_service->addListener(m_listener);
    }
    // The controller's listener first.
    void disconnect() override {
        if (m_service == nullptr) {
            return;
        }
        m_service->removeListener(m_listener);
        m_service->removeListener(this);
    }

    void onAvailable(S*) override {
        m_available.store(true);
        changed();
    }
    void onUnavailable(S*) override {
        m_available.store(false);
        changed();
    }
    // At once, on the calling thread.
    void onEventsPending(S* service) override {
        while (service->dispatchEvents(this)) {
        }
    }

private:
    void changed() {
        if (m_connector != nullptr) {
            m_connector->onListenerHandlerChanged();
        }
    }

    S* const m_service;
    L* const m_listener;
    IConnector* const m_connector;
    std::atomic<bool> m_available{false};
};

class Connector : public IConnector {
public:
    // Reports on the signalling thread.
    explicit Connector(IConnectorConsumer* consumer) : m_consumer(consumer) {}
    // Reports as jobs on the agent (an empty handle reports nothing).
    Connector(IConnectorConsumer* consumer, const qz::core::Agent& agent)
        : m_consumer(consumer), m_agent(agent), m_posting(true) {}

    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;

    // Deletes the handlers without disconnecting them.
    ~Connector() {
        std::set<IListenerHandler*> handlers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            handlers.swap(m_handlers);
            ++m_generation;
        }
        for (IListenerHandler* handler : handlers) {
            delete handler;
        }
    }

    // Takes ownership; null is ignored.
    void addHandler(IListenerHandler* handler) {
        if (handler == nullptr) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handlers.insert(handler);
    }
    // A new handler of the service with the controller's listener on it.
    template <class S, class L>
    void addListener(S* service, L* listener) {
        addHandler(new ListenerHandler<S, typename S::IListener>(service, listener, this));
    }

    void connect() {
        std::set<IListenerHandler*> handlers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_connectPending = true;
            ++m_generation;
            handlers = m_handlers;
        }
        // Without the lock: a service may signal availability from inside addListener.
        for (IListenerHandler* handler : handlers) {
            handler->connect();
        }
    }

    // Disconnects and deletes every handler, and drops a connect still waiting for its
    // services: a service that signals while it is being left finds an empty set, which would
    // count as all connected and report a start to a controller that has just stopped.
    void disconnect() {
        std::set<IListenerHandler*> handlers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            handlers.swap(m_handlers);
            m_connectPending = false;
            ++m_generation;
        }
        // Without the lock: removeListener waits for engine threads inside a handler, and
        // those may be on their way into onListenerHandlerChanged.
        for (IListenerHandler* handler : handlers) {
            handler->disconnect();
            delete handler;
        }
    }

    void onListenerHandlerChanged() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            bool all = true;
            for (const IListenerHandler* handler : m_handlers) {
                all = handler->isAvailable() && all;  // every handler is asked
            }
            if (m_consumer == nullptr) {
                return;
            }
            if (m_connectPending) {
                if (!all) {
                    return;
                }
                m_connectPending = false;
            } else if (all) {
                return;
            }
            if (m_posting) {
                post(all);
                return;
            }
            // Queued in the order decided; one thread at a time tells them.
            m_reports.push_back({m_generation, all});
            if (m_telling) {
                return;
            }
            m_telling = true;
        }
        tellQueued();
    }

    bool empty() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handlers.empty();
    }

private:
    struct Report {
        uint64_t generation;
        bool all;
    };

    // Without the lock, so that the controller may disconnect from its report (a stop on a
    // loss); a report decided before a disconnect or connect is dropped.
    void tellQueued() {
        for (;;) {
            Report next{};
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_reports.empty()) {
                    m_telling = false;
                    return;
                }
                next = m_reports.front();
                m_reports.pop_front();
                if (next.generation != m_generation) {
                    continue;
                }
            }
            m_consumer->onConnectionChanged(next.all);
        }
    }

    // Under the lock, so that reports keep the order in which they were decided.
    void post(bool all) {
        const uint64_t generation = m_generation;
        qz::core::post(m_agent, m_lifetime.weak().guard([this, generation, all] {
            deliver(generation, all);
        }));
    }

    // On the agent.
    void deliver(uint64_t generation, bool all) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (generation != m_generation) {
                return;
            }
        }
        m_consumer->onConnectionChanged(all);
    }

    mutable std::mutex m_mutex;  // the handler set, the pending connect, the generation, the queue
    std::set<IListenerHandler*> m_handlers;
    std::deque<Report> m_reports;  // decided, not yet told (reports on the signalling thread)
    bool m_telling = false;
    IConnectorConsumer* const m_consumer;
    bool m_connectPending = false;
    const qz::core::Agent m_agent;
    const bool m_posting = false;
    uint64_t m_generation = 0;
    // Last: a report still queued when the connector goes does nothing.
    qz::core::LifetimeToken m_lifetime;
};

}  // namespace IProxyConnector
}  // namespace mgr
}  // namespace bl
