#pragma once

// The deployable manager that puts one interface on the JSON WebSocket: while the deployment
// connects it, it takes the JSON communication task and a proxy onto the local implementation
// of the interface, builds the interface's JSON provider P on them and registers it with the
// task. From then on the task owns and serves the provider; the manager runs nothing.
//
// P is built as P(JsonWsCommunicationTask*, const comm::DynamicProxy<If>&, component, interface).
// QZ_JSONWS_PROVIDER_MANAGER declares the concrete manager and its factory for one interface.

#include "application/Common.h"
#include "application/DeployInfo.h"
#include "application/Desire.h"
#include "application/IManagerFactory.h"
#include "comm/DynamicProxy.h"
#include "core/AutoPtr.h"
#include "core/RefCountedPtr.h"
#include "jsonws/JsonWsCommunicationTask.h"
#include "jsonws/Provider.h"
#include "log/Context.h"

#include <memory>
#include <string>
#include <typeinfo>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

template <class P, class If>
class JsonWsProvider : public app::manager::Common {
public:
    JsonWsProvider(const core::ResourcesBinder& binder, const std::string& component,
                   const std::string& interfaceName)
        : Common(binder), componentName(component), m_InterfaceName(interfaceName) {}

    void declareResources(app::manager::DesireList& desires) override {
        app::manager::Desire::addPointer<JsonWsCommunicationTask>(desires);
        app::manager::Desire::addProxy<If>(desires);
    }

    // Always true: a missing piece leaves the interface unserved, which the deployment has
    // already reported as an unmet desire.
    bool connectResources(app::deploy::DeployInfo& info) override {
        std::shared_ptr<JsonWsCommunicationTask> task;
        comm::DynamicProxy<If> proxy;
        if (!info.getPointer(task, std::string())) return true;
        if (!info.getProxy(proxy, std::string())) {
            base::log::ContextStandard(typeid(*this)).warn("assign failed");
            return true;
        }
        auto provider = core::memory::pointer::refcounted::RefCountedPtr<P>::create(
            getModel(), task.get(), proxy, componentName, m_InterfaceName);
        // A second provider for the same interface is refused and goes with this reference.
        if (provider) task->registerProvider(core::AutoPtr<Provider>(provider));
        return true;
    }

    const std::string& getInterfaceName() const { return m_InterfaceName; }

protected:
    std::string componentName;

private:
    std::string m_InterfaceName;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// JsonWsProvider<Name> and ManagerFactoryJsonWsProvider<Name> in the current namespace, for the
// provider class P of the manager interface If served under jsonName to component "PelliumBL".
#define QZ_JSONWS_PROVIDER_MANAGER(Name, P, If, jsonName)                                           \
    class JsonWsProvider##Name : public ::qz::iface::adaptor::jsonws::JsonWsProvider<P, If> {       \
    public:                                                                                         \
        explicit JsonWsProvider##Name(const ::qz::core::ResourcesBinder& binder)                    \
            : ::qz::iface::adaptor::jsonws::JsonWsProvider<P, If>(binder, "PelliumBL", jsonName) {} \
    };                                                                                              \
    class ManagerFactoryJsonWsProvider##Name : public ::qz::app::manager::IManagerFactory {         \
    public:                                                                                         \
        std::shared_ptr<::qz::app::manager::Common> createShared() override { return nullptr; }    \
        std::shared_ptr<::qz::app::manager::Common> create(                                        \
            const ::qz::core::ResourcesBinder& binder) override {                                   \
            return std::make_shared<JsonWsProvider##Name>(binder);                                  \
        }                                                                                           \
        std::string getName() const override { return "JsonWsProvider" #Name; }                    \
        bool isInternal() const override { return false; }                                          \
    }
