#pragma once

// The deployable manager behind an external service that the host implements: it owns the
// service's facade, publishes it as the service's manager interface, and attaches the host's
// implementation to it, whichever comes first, the application object's setter or the
// deployment. The last implementation handed in is kept for the next deployment.
//
// Facade is built as Facade(Agent), derives from ManagerInterface and offers getMaster() (its
// proxy master) and attachImplementation(ClientInterface*), which takes null to detach.
// QZ_FCALLCPP_FACADE_MANAGER declares the concrete manager and its factory.

#include "application/Common.h"
#include "application/Conjunction.h"
#include "application/IManagerFactory.h"
#include "comm/DynamicProxy.h"
#include "comm/LocalProxy.h"
#include "core/AutoPtr.h"
#include "core/Memory.h"
#include "core/UniquePtr.h"

#include <atomic>
#include <memory>
#include <string>
#include <type_traits>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {

template <class Facade, class ManagerInterface, class ClientInterface>
class FCallCppFacade : public app::manager::Common {
public:
    explicit FCallCppFacade(const core::ResourcesBinder& binder)
        : Common(binder),
          m_facade(core::memory::pointer::unique::UniquePtr<Facade>::create(getModel(), getAgent())) {
        FCallCppFacade* none = nullptr;
        s_instance.compare_exchange_strong(none, this);
    }
    ~FCallCppFacade() override {
        FCallCppFacade* self = this;
        s_instance.compare_exchange_strong(self, nullptr);
        // The facade detaches the implementation in its own destructor.
        m_facade.reset();
    }

    // Without a facade (no storage) nothing is published.
    void provideResources(app::manager::ConjunctionList& resources) override {
        if (!m_facade) return;
        comm::LocalProxy<ManagerInterface> local(
            getAgent(), core::AutoPtr<ManagerInterface>(m_facade.get(), &core::memory::control::none::shared()));
        comm::DynamicProxy<ManagerInterface> proxy(local, &m_facade->getMaster());
        resources.emplace_back(app::manager::resourceName<ManagerInterface>(),
                               std::make_shared<app::manager::ProxyConjunction<ManagerInterface>>(proxy));
        ClientInterface* pending = s_implementation.load();
        if (current() == this && pending != nullptr) attach(*m_facade, pending);
    }

    Facade* getFacade() const { return m_facade.get(); }
    static FCallCppFacade* current() { return s_instance.load(); }

    // The application object's setter: keeps the implementation for later deployments and
    // attaches it to the running facade. False when the running facade refused it.
    static bool setImplementation(ClientInterface* implementation) {
        s_implementation = implementation;
        FCallCppFacade* manager = current();
        if (manager == nullptr || !manager->m_facade) return true;
        return attach(*manager->m_facade, implementation);
    }
    static ClientInterface* pendingImplementation() { return s_implementation.load(); }

private:
    static bool attach(Facade& facade, ClientInterface* implementation) {
        if constexpr (std::is_void<decltype(facade.attachImplementation(implementation))>::value) {
            facade.attachImplementation(implementation);
            return true;
        } else {
            return facade.attachImplementation(implementation);
        }
    }

    core::memory::pointer::unique::UniquePtr<Facade> m_facade;
    static std::atomic<FCallCppFacade*> s_instance;
    static std::atomic<ClientInterface*> s_implementation;
};

template <class F, class M, class C>
std::atomic<FCallCppFacade<F, M, C>*> FCallCppFacade<F, M, C>::s_instance{nullptr};
template <class F, class M, class C>
std::atomic<C*> FCallCppFacade<F, M, C>::s_implementation{nullptr};

}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// FCallCppFacade<Name> and ManagerFactoryFCallCppFacade<Name> in the current namespace.
#define QZ_FCALLCPP_FACADE_MANAGER(Name, F, MgrI, SdkI)                                              \
    class FCallCppFacade##Name : public ::qz::iface::adaptor::fcallcpp::FCallCppFacade<F, MgrI, SdkI> { \
    public:                                                                                          \
        using ::qz::iface::adaptor::fcallcpp::FCallCppFacade<F, MgrI, SdkI>::FCallCppFacade;        \
    };                                                                                               \
    class ManagerFactoryFCallCppFacade##Name : public ::qz::app::manager::IManagerFactory {          \
    public:                                                                                          \
        std::shared_ptr<::qz::app::manager::Common> createShared() override { return nullptr; }     \
        std::shared_ptr<::qz::app::manager::Common> create(                                         \
            const ::qz::core::ResourcesBinder& binder) override {                                    \
            return std::make_shared<FCallCppFacade##Name>(binder);                                   \
        }                                                                                            \
        std::string getName() const override { return "FCallCppFacade" #Name; }                      \
        bool isInternal() const override { return false; }                                           \
    }
