#pragma once

// One entry of the main manager's table of controllers: the proxy through which a controller
// serves its interface, and whether that proxy is a lifecycle client. The manager creates the
// slots in table order after the lifecycle controller, walks them in that order (registration
// of lifecycle clients, publication of the interfaces) and destroys them in reverse order,
// before the controllers they forward to.

#include "application/Common.h"
#include "comm/LocalProxy.h"
#include "core/AutoPtr.h"
#include "core/ResourcesBinder.h"
#include "lifecycle/ILifecycleClient.h"

#include <memory>

namespace bl {
namespace mgr {
namespace main {

class ControllerSlot {
public:
    virtual ~ControllerSlot() = default;
    // The slot's name in logs and in QZ_EXCLUDE lists: the controller's interface.
    virtual const char* name() const = 0;
    // The proxy as a lifecycle client, or null when it is none (the Lifecycle proxy).
    virtual ILifecycleClient* lifecycleClient() = 0;
    // Publishes the proxy as the provider of the interface, with an empty name.
    virtual void publish(qz::app::manager::ConjunctionList& resources) = 0;
};

// The interface published as a binding to the proxy: calls through it run on the proxy's agent.
template <class Interface, class Proxy>
void publishBinding(qz::app::manager::ConjunctionList& resources, Proxy& proxy) {
    const qz::comm::LocalProxy<Interface> binding(
        proxy.getAgent(), qz::core::AutoPtr<Interface>(static_cast<Interface*>(&proxy), nullptr));
    resources.emplace_back(
        qz::app::manager::resourceName<Interface>(),
        std::make_shared<qz::app::manager::ProxyConjunction<Interface>>(binding));
}

// The usual slot: a generated controller proxy of Interface forwarding to the controller.
template <class Interface, class Proxy>
class ProxySlot : public ControllerSlot {
public:
    ProxySlot(const char* name, const qz::core::ResourcesBinder& binder, Interface* controller,
              bool lifecycleClient)
        : m_name(name), m_proxy(binder, controller), m_lifecycleClient(lifecycleClient) {}
    // A proxy of two controllers (SplitProxySlot).
    template <class Second>
    ProxySlot(const char* name, const qz::core::ResourcesBinder& binder, Interface* controller,
              Second* second, bool lifecycleClient)
        : m_name(name), m_proxy(binder, controller, second), m_lifecycleClient(lifecycleClient) {}

    const char* name() const override { return m_name; }
    ILifecycleClient* lifecycleClient() override { return m_lifecycleClient ? &m_proxy : nullptr; }
    // Calls through the published binding run on the proxy's agent, the manager's.
    void publish(qz::app::manager::ConjunctionList& resources) override {
        publishBinding<Interface>(resources, m_proxy);
    }
    Proxy& proxy() { return m_proxy; }

private:
    const char* const m_name;
    Proxy m_proxy;
    const bool m_lifecycleClient;
};

// A proxy that serves two interfaces as one object (the route controller's Routing and
// RouteInfosExtension): both are published, each with an empty name.
template <class First, class Second, class Proxy>
class DualProxySlot : public ControllerSlot {
public:
    DualProxySlot(const char* name, const qz::core::ResourcesBinder& binder, First* first,
                  Second* second, bool lifecycleClient)
        : m_name(name), m_proxy(binder, first, second), m_lifecycleClient(lifecycleClient) {}
    // The second interface split between two controllers.
    DualProxySlot(const char* name, const qz::core::ResourcesBinder& binder, First* first,
                  Second* second, Second* secondSplit, bool lifecycleClient)
        : m_name(name),
          m_proxy(binder, first, second, secondSplit),
          m_lifecycleClient(lifecycleClient) {}

    const char* name() const override { return m_name; }
    ILifecycleClient* lifecycleClient() override { return m_lifecycleClient ? &m_proxy : nullptr; }
    void publish(qz::app::manager::ConjunctionList& resources) override {
        publishAs<First>(resources);
        publishAs<Second>(resources);
    }
    Proxy& proxy() { return m_proxy; }

private:
    template <class Interface>
    void publishAs(qz::app::manager::ConjunctionList& resources) {
        publishBinding<Interface>(resources, m_proxy);
    }

    const char* const m_name;
    Proxy m_proxy;
    const bool m_lifecycleClient;
};

// The second interface of a proxy that a SplitProxySlot owns, published at its own place in
// the order. The owning slot's proxy is the lifecycle client, if any.
template <class Interface, class Proxy>
class FacetSlot : public ControllerSlot {
public:
    FacetSlot(const char* name, Proxy& proxy) : m_name(name), m_proxy(proxy) {}

    const char* name() const override { return m_name; }
    ILifecycleClient* lifecycleClient() override { return nullptr; }
    void publish(qz::app::manager::ConjunctionList& resources) override {
        publishBinding<Interface>(resources, m_proxy);
    }

private:
    const char* const m_name;
    Proxy& m_proxy;
};

// A proxy that serves two interfaces as one object, the second published later in the order
// than the first (the position controller's Position and NavigationExtAgent): this slot
// publishes the first, the slot that secondSlot makes the second. That slot must go after this
// one in the table, so that it is destroyed first.
template <class First, class Second, class Proxy>
class SplitProxySlot : public ProxySlot<First, Proxy> {
public:
    SplitProxySlot(const char* name, const qz::core::ResourcesBinder& binder, First* first,
                   Second* second, bool lifecycleClient)
        : ProxySlot<First, Proxy>(name, binder, first, second, lifecycleClient) {}

    std::unique_ptr<ControllerSlot> secondSlot(const char* name) {
        return std::unique_ptr<ControllerSlot>(new FacetSlot<Second, Proxy>(name, this->proxy()));
    }
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
