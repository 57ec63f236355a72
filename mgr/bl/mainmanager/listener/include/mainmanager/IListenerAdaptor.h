#pragma once

// A controller's listener on one engine service S: a base class of the controller that moves
// the engine's event delivery onto the controller's agent. The engine only says that events
// wait (onEventsPending, from one of its threads); the adaptor posts one job to the agent, and
// that job pulls every waiting event there, so each callback the controller overrides runs on
// its own agent. Without an agent (a binder with an empty agent handle) nothing is dispatched.

#include "core/Agent.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"

namespace bl {
namespace mgr {
namespace IListenerAdaptor {

template <class S, class L = typename S::IListener>
class IListenerAdaptor : public L {
public:
    explicit IListenerAdaptor(const qz::core::ResourcesBinder& binder)
        : m_agent(binder.getAgent()) {}

    IListenerAdaptor(const IListenerAdaptor&) = delete;
    IListenerAdaptor& operator=(const IListenerAdaptor&) = delete;

    // Engine thread. Several jobs may queue up; one that finds nothing waiting ends at once.
    void onEventsPending(S* service) override {
        if (!m_agent.isAvailable() || service == nullptr) {
            return;
        }
        pullLater(service);
    }

protected:
    ~IListenerAdaptor() = default;

    qz::core::Agent m_agent;

private:
    void pullLater(S* service) {
        // A job still queued when the listener is gone (and with it, often, the library that
        // owned the service) ends at once; a removed listener has nothing waiting either.
        qz::core::post(m_agent, m_lifetime.weak().guard([this, service] {
            try {
                while (service->dispatchEvents(this)) {
                }
            } catch (...) {
                // The agent logs what threw. The service may not tell again for the events
                // still waiting behind it: pull them in a job of their own.
                pullLater(service);
                throw;
            }
        }));
    }

    qz::core::LifetimeToken m_lifetime;
};

// A controller's listeners on all the engine services it hears, declared as one base: one
// IListenerAdaptor per service, each on the controller's agent, so that the controller only
// overrides the events it handles. listenerFor(service) is the listener to register with
// that service (the bases alone would be ambiguous where services share a callback name).
template <class... Services>
class EngineListeners : public IListenerAdaptor<Services>... {
public:
    explicit EngineListeners(const qz::core::ResourcesBinder& binder)
        : IListenerAdaptor<Services>(binder)... {}

    template <class S>
    IListenerAdaptor<S>* listenerFor(S*) {
        return this;
    }

protected:
    ~EngineListeners() = default;
};

}  // namespace IListenerAdaptor
}  // namespace mgr
}  // namespace bl
