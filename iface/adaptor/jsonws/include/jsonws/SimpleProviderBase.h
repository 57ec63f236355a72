#pragma once

// The base of every generated interface provider: follows the availability of the local
// interface behind it and keeps the deferred subscriptions that subscribe every attribute while
// dynamic subscriptions are off (configuration "interface" / "private_json_dynamic_subscriptions",
// default false).
//
// The availability callback is registered with the local proxy only once the task has taken
// the provider (and cleared when it lets go), so no report can reach a provider that is still
// being built or that the task does not know. Reports run on the agent given with the source.

#include "comm/DynamicProxyBase.h"
#include "core/Agent.h"
#include "jsonws/Provider.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class SimpleProviderBase : public Provider {
public:
    using DeferredSubscription = std::function<void()>;

    SimpleProviderBase(const std::string& component, const std::string& interface);
    ~SimpleProviderBase() override;

    // Registers or clears the availability callback with the source, then stores the task.
    bool setCommunicationTask(const core::AutoPtr<JsonWsCommunicationTask>& task) override;

    // The availability callback: on a change, tells the task's listeners and, on becoming
    // available with dynamic subscriptions off, runs every deferred subscription in order (again
    // after each return of the interface).
    void setConnected(bool available);

    bool hasDynamicSubscriptions() const { return m_DynamicSubscriptions; }
    void addDeferredSubscription(const DeferredSubscription& subscription);
    std::size_t getDeferredSubscriptionCount() const { return m_Deferred.size(); }

protected:
    // The proxy of the local interface whose availability the provider follows, and the agent
    // the reports run on (the task's). Called by the derived constructor; the proxy must live as
    // long as the provider.
    void setAvailabilitySource(comm::DynamicProxyBase* proxy, const core::Agent& agent);

private:
    void watchAvailability();

    bool m_DynamicSubscriptions;
    std::vector<DeferredSubscription> m_Deferred;
    comm::DynamicProxyBase* m_Source = nullptr;
    core::Agent m_SourceAgent;
    bool m_Watching = false;
    // Reports already posted when the provider goes find this expired.
    std::shared_ptr<SimpleProviderBase*> m_Lifetime;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
