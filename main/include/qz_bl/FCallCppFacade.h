#pragma once

// The deployable manager behind an external service that the host implements: it owns the
// service's facade, publishes it as the service's manager interface, and attaches the host's
// implementation to it, whichever comes first, the application object's setter or the
// deployment. The last implementation handed in is kept for the next deployment.
//
// Facade is built as Facade(Agent), derives from ManagerInterface and offers getMaster() (its
// proxy master), attachImplementation(ClientInterface*), which takes null to detach, and
// getImplementation().
// QZ_FCALLCPP_FACADE_MANAGER declares the concrete manager and its factory.

#include "application/Common.h"
#include "application/Conjunction.h"
#include "application/IManagerFactory.h"
#include "comm/DynamicProxy.h"
#include "comm/LocalProxy.h"
#include "core/AutoPtr.h"
#include "core/Memory.h"
#include "core/UniquePtr.h"

#include <memory>
#include <mutex>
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
          m_facade(FacadePtr::create(getModel(), getAgent())) {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_instance == nullptr) s_instance = this;
    }
    // A setter still attaching to this manager's facade finishes first; later ones find no
    // manager.
    ~FCallCppFacade() override {
        FacadePtr doomed;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            if (s_instance == this) s_instance = nullptr;
            doomed.swap(m_facade);
        }
        // The facade detaches the implementation in its own destructor.
        doomed.reset();
    }

    // Without a facade (no storage) nothing is published.
    void provideResources(app::manager::ConjunctionList& resources) override {
        if (!m_facade) return;
        comm::LocalProxy<ManagerInterface> local(
            getAgent(), core::AutoPtr<ManagerInterface>(m_facade.get(), &core::memory::control::none::shared()));
        comm::DynamicProxy<ManagerInterface> proxy(local, &m_facade->getMaster());
        resources.emplace_back(app::manager::resourceName<ManagerInterface>(),
                               std::make_shared<app::manager::ProxyConjunction<ManagerInterface>>(proxy));
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_instance == this && s_implementation != nullptr) attach(*m_facade, s_implementation);
    }

    // Only on the manager's own agent, or while no stop can run.
    Facade* getFacade() const { return m_facade.get(); }
    static FCallCppFacade* current() {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_instance;
    }

    // The application object's setter: keeps the implementation for later deployments and
    // attaches it to the running facade. False when the running facade refused it for another
    // one; the same one handed in again is in use, so true. Any host
    // thread, also during a stop: the lock keeps the manager and its facade from going meanwhile.
    static bool setImplementation(ClientInterface* implementation) {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_implementation = implementation;
        if (s_instance == nullptr || !s_instance->m_facade) return true;
        Facade& facade = *s_instance->m_facade;
        return attach(facade, implementation) || facade.getImplementation() == implementation;
    }
    static ClientInterface* pendingImplementation() {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_implementation;
    }

private:
    static bool attach(Facade& facade, ClientInterface* implementation) {
        if constexpr (std::is_void<decltype(facade.attachImplementation(implementation))>::value) {
            facade.attachImplementation(implementation);
            return true;
        } else {
            return facade.attachImplementation(implementation);
        }
    }

    using FacadePtr = core::memory::pointer::unique::UniquePtr<Facade>;
    FacadePtr m_facade;
    // Guards the three below against the setters.
    static std::mutex s_mutex;
    static FCallCppFacade* s_instance;
    static ClientInterface* s_implementation;
};

template <class F, class M, class C>
std::mutex FCallCppFacade<F, M, C>::s_mutex;
template <class F, class M, class C>
FCallCppFacade<F, M, C>* FCallCppFacade<F, M, C>::s_instance = nullptr;
template <class F, class M, class C>
C* FCallCppFacade<F, M, C>::s_implementation = nullptr;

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
