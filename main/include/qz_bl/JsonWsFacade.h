#pragma once

// The deployable manager behind an interface that a JSON peer serves: it owns the interface's
// JSON facade and publishes it as the interface's manager side, so that the deployment's
// desires for the interface (the in-process and JSON providers, the BL's own proxies) bind to
// the peer. The facade is registered with the JSON communication task while the deployment
// connects; from then on the peer that lists the interface under the facade's component in its
// answer to "GetAvailableInterfaces" (or later through "UpdateInterface") serves it, and the
// published proxy is available exactly while that peer's connection is.
//
// The manager serves only with "interface" / "json_framework_side" true (default false): while
// the facade is registered, the task asks every connection that opens which interfaces it
// serves, a request that HMI clients need not expect. Without it the manager publishes nothing,
// so the interface has no provider at all (over JSON: no such interface).
//
// The facade runs on the task's agent (it calls the task, which takes no locks), so the
// published proxy names its agent through a resolver: the task and its agent are known only
// once the deployment connects this manager, after every manager has published.
//
// F is built as F(ResourcesBinder, component, interface) and derives from the manager interface
// If and jsonws::Facade. QZ_JSONWS_FACADE_MANAGER declares the concrete manager and its factory.

#include "application/Common.h"
#include "application/Conjunction.h"
#include "application/DeployInfo.h"
#include "application/Desire.h"
#include "application/IManagerFactory.h"
#include "comm/DynamicProxy.h"
#include "comm/LocalProxy.h"
#include "config/Configuration.h"
#include "core/AutoPtr.h"
#include "core/Memory.h"
#include "core/UniquePtr.h"
#include "jsonws/JsonWsCommunicationTask.h"
#include "log/Context.h"

#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

template <class F, class If>
class JsonWsFacade : public app::manager::Common {
public:
    // The component under which the peer serves the framework side's interfaces.
    static constexpr const char* DEFAULT_COMPONENT = "Framework";

    JsonWsFacade(const core::ResourcesBinder& binder, const std::string& component,
                 const std::string& interfaceName)
        : Common(binder), m_Component(component), m_InterfaceName(interfaceName) {}
    ~JsonWsFacade() override {
        // Unregisters from the task it still has; no proxy reaches it once the deployment is gone.
        m_Facade.reset();
    }

    // Without the framework side, or without storage for the facade, nothing is published.
    void provideResources(app::manager::ConjunctionList& resources) override {
        if (!isEnabled()) return;
        if (!m_Facade)
            m_Facade = core::memory::pointer::unique::UniquePtr<F>::create(
                getModel(), core::ResourcesBinder(getModel(), getAgent()), m_Component,
                m_InterfaceName);
        if (!m_Facade) return;
        comm::LocalProxy<If> local(
            core::AutoPtr<If>(m_Facade.get(), &core::memory::control::none::shared()),
            &JsonWsFacade::resolveAgent, this);
        comm::DynamicProxy<If> proxy(local, &m_Facade->getProxyMaster());
        resources.emplace_back(app::manager::resourceName<If>(),
                               std::make_shared<app::manager::ProxyConjunction<If>>(proxy));
    }

    void declareResources(app::manager::DesireList& desires) override {
        app::manager::Desire::addPointer<JsonWsCommunicationTask>(desires);
    }

    // Always true: without the task the interface stays unavailable, which the deployment has
    // already reported as an unmet desire.
    bool connectResources(app::deploy::DeployInfo& info) override {
        std::shared_ptr<JsonWsCommunicationTask> task;
        if (!m_Facade || !info.getPointer(task, std::string()) || !task)
            return true;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_TaskAgent = task->getAgent();
        }
        if (!task->registerFacade(m_Facade.get()))
            base::log::ContextStandard(typeid(*this)).warn("the facade of %s is not registered",
                                                           m_InterfaceName.c_str());
        return true;
    }

    F* getFacade() const { return m_Facade.get(); }
    const std::string& getComponent() const { return m_Component; }
    const std::string& getInterfaceName() const { return m_InterfaceName; }

    static bool isEnabled() {
        return base::config::Configuration::getSection("interface").getBool(SETTING, false);
    }
    static constexpr const char* SETTING = "json_framework_side";

private:
    // Empty until the deployment connected the manager; the proxy asks again on its next use.
    static core::Agent resolveAgent(void* context) {
        auto* self = static_cast<JsonWsFacade*>(context);
        std::lock_guard<std::mutex> lock(self->m_Mutex);
        return self->m_TaskAgent;
    }

    std::string m_Component;
    std::string m_InterfaceName;
    core::memory::pointer::unique::UniquePtr<F> m_Facade;
    std::mutex m_Mutex;
    core::Agent m_TaskAgent;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// JsonWsFacade<Name> and ManagerFactoryJsonWsFacade<Name> in the current namespace, for the
// facade class F of the manager interface If that a peer serves under jsonName.
#define QZ_JSONWS_FACADE_MANAGER(Name, F, If, jsonName)                                             \
    class JsonWsFacade##Name : public ::qz::iface::adaptor::jsonws::JsonWsFacade<F, If> {           \
    public:                                                                                         \
        explicit JsonWsFacade##Name(const ::qz::core::ResourcesBinder& binder)                      \
            : ::qz::iface::adaptor::jsonws::JsonWsFacade<F, If>(                                    \
                  binder, ::qz::iface::adaptor::jsonws::JsonWsFacade<F, If>::DEFAULT_COMPONENT,     \
                  jsonName) {}                                                                      \
    };                                                                                              \
    class ManagerFactoryJsonWsFacade##Name : public ::qz::app::manager::IManagerFactory {           \
    public:                                                                                         \
        std::shared_ptr<::qz::app::manager::Common> createShared() override { return nullptr; }    \
        std::shared_ptr<::qz::app::manager::Common> create(                                        \
            const ::qz::core::ResourcesBinder& binder) override {                                   \
            return std::make_shared<JsonWsFacade##Name>(binder);                                    \
        }                                                                                           \
        std::string getName() const override { return "JsonWsFacade" #Name; }                     \
        bool isInternal() const override { return false; }                                          \
    }
