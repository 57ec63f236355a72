#include "jsonws/SimpleProviderBase.h"

#include "config/Configuration.h"

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

SimpleProviderBase::SimpleProviderBase(const std::string& component, const std::string& interface)
    : Provider(component, interface),
      m_DynamicSubscriptions(base::config::Configuration::getSection("interface")
                                 .getBool("private_json_dynamic_subscriptions", false)),
      m_Lifetime(std::make_shared<SimpleProviderBase*>(this)) {}

SimpleProviderBase::~SimpleProviderBase() {
    // The source (a member of the derived provider) is gone already and took the callback
    // with it; reports posted before find the provider expired.
    m_Lifetime.reset();
    m_Deferred.clear();
}

bool SimpleProviderBase::setCommunicationTask(const core::AutoPtr<JsonWsCommunicationTask>& task) {
    const bool hadTask = getCommunicationTask() != nullptr;
    Provider::setCommunicationTask(task);
    if (task && !hadTask) {
        watchAvailability();
    } else if (!task && hadTask) {
        if (m_Watching && m_Source) m_Source->clearAvailabilityCallback();
        m_Watching = false;
        // The task told its listeners on unregistration; a later registration starts over.
        setConnectedFlag(false);
    }
    return true;
}

void SimpleProviderBase::setAvailabilitySource(comm::DynamicProxyBase* proxy,
                                               const core::Agent& agent) {
    if (m_Watching && m_Source) m_Source->clearAvailabilityCallback();
    m_Watching = false;
    m_Source = proxy;
    m_SourceAgent = agent;
    if (getCommunicationTask()) watchAvailability();
}

void SimpleProviderBase::watchAvailability() {
    if (!m_Source || m_Watching) return;
    std::weak_ptr<SimpleProviderBase*> alive = m_Lifetime;
    m_Watching = m_Source->setAvailabilityCallback(
        [alive](bool available) {
            if (auto self = alive.lock()) (*self)->setConnected(available);
        },
        m_SourceAgent);
}

void SimpleProviderBase::setConnected(bool available) {
    if (available == isConnected()) return;
    setConnectedFlag(available);
    if (!available) {
        notifyDisconnected();
        return;
    }
    notifyConnected();
    if (m_DynamicSubscriptions) return;
    // By index: a subscription step may add to the list.
    for (std::size_t i = 0; i < m_Deferred.size(); ++i)
        if (m_Deferred[i]) m_Deferred[i]();
}

void SimpleProviderBase::addDeferredSubscription(const DeferredSubscription& subscription) {
    if (subscription) m_Deferred.push_back(subscription);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
