#pragma once

// The deployable manager behind an in-process interface: it binds a proxy onto whatever
// component published the interface and builds the interface's provider on it, through which
// the application object's getter hands the host a new client per call. The first manager
// constructed for an interface is its current one until it is destroyed.
//
// Provider is built as Provider(const comm::DynamicProxy<ManagerInterface>&, Model*, Agent) and
// offers ManagerInterface, ClientInterface and createClient() (a counted pointer to a client
// that keeps itself alive until the host's reset). QZ_FCALLCPP_PROVIDER_MANAGER declares the
// concrete manager and its factory.

#include "application/Common.h"
#include "application/DeployInfo.h"
#include "application/Desire.h"
#include "application/IManagerFactory.h"
#include "comm/DynamicProxy.h"
#include "core/Memory.h"
#include "core/UniquePtr.h"
#include "log/Context.h"

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {

// Where the in-process clients and their calls take their storage: the host resets a client
// whenever it likes, after the stop that destroyed the deployment's own model too, so this model
// lives as long as the process (it is never destroyed). Like the deployment's, it is the C
// library's allocator.
inline core::memory::Model* clientModel() {
    static core::memory::Model* const model = new core::memory::DefaultModel;
    return model;
}

// True for an interface that no manager of this system publishes (EtcExtension): its provider
// is still deployed and hands out clients; its desire stays required, and the publisher it
// cannot find is reported as a warning rather than as the deployment's error at every start.
template <class ManagerInterface>
struct PublishedByNothing : std::false_type {};

template <class Provider>
class FCallCppProvider : public app::manager::Common {
public:
    using ManagerInterface = typename Provider::ManagerInterface;
    using ClientInterface = typename Provider::ClientInterface;

    explicit FCallCppProvider(const core::ResourcesBinder& binder) : Common(binder) {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_instance == nullptr) s_instance = this;
    }
    // A getter still creating a client on this manager's provider finishes first; later ones
    // find no manager.
    ~FCallCppProvider() override {
        ProviderPtr doomed;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            if (s_instance == this) s_instance = nullptr;
            doomed.swap(m_provider);
        }
        doomed.reset();
    }

    void declareResources(app::manager::DesireList& desires) override {
        app::manager::Desire::addProxy<ManagerInterface>(desires);
        desires.back()->setAbsenceExpected(PublishedByNothing<ManagerInterface>::value);
    }

    // Always true; the provider is built even without a binding, so that clients can be
    // created and learn that the interface is unavailable.
    bool connectResources(app::deploy::DeployInfo& info) override {
        comm::DynamicProxy<ManagerInterface> proxy;
        const bool bound = info.getProxy(proxy, std::string());
        auto created = ProviderPtr::create(getModel(), proxy, clientModel(), getAgent());
        // The earlier provider goes only once the new one is in place and no getter uses it.
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            m_provider.swap(created);
        }
        created.reset();
        // Written by this template, so named after it, whichever manager it serves.
        if (!bound) base::log::ContextStandard(typeid(FCallCppProvider)).warn("assign failed");
        return true;
    }

    // Only on the manager's own agent, or while no stop can run.
    Provider* getProvider() const { return m_provider.get(); }
    static FCallCppProvider* current() {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_instance;
    }

    // A new client of the current manager's provider, or null when there is none. Any host
    // thread, also during a stop: the lock keeps the manager and its provider from going while
    // the client is made; the client copies what it needs of the provider (its proxy, its agent).
    static ClientInterface* createClient() {
        std::lock_guard<std::mutex> lock(s_mutex);
        Provider* provider = s_instance ? s_instance->m_provider.get() : nullptr;
        if (provider == nullptr) return nullptr;
        // The client holds a reference to itself until the host's reset.
        return provider->createClient().get();
    }

private:
    using ProviderPtr = core::memory::pointer::unique::UniquePtr<Provider>;
    ProviderPtr m_provider;
    // Guards s_instance and the current manager's m_provider against the getters.
    static std::mutex s_mutex;
    static FCallCppProvider* s_instance;
};

template <class Provider>
std::mutex FCallCppProvider<Provider>::s_mutex;
template <class Provider>
FCallCppProvider<Provider>* FCallCppProvider<Provider>::s_instance = nullptr;

}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// FCallCppProvider<Name> and ManagerFactoryFCallCppProvider<Name> in the current namespace.
#define QZ_FCALLCPP_PROVIDER_MANAGER(Name, P)                                                    \
    class FCallCppProvider##Name : public ::qz::iface::adaptor::fcallcpp::FCallCppProvider<P> { \
    public:                                                                                      \
        using ::qz::iface::adaptor::fcallcpp::FCallCppProvider<P>::FCallCppProvider;            \
    };                                                                                           \
    class ManagerFactoryFCallCppProvider##Name : public ::qz::app::manager::IManagerFactory {    \
    public:                                                                                      \
        std::shared_ptr<::qz::app::manager::Common> createShared() override { return nullptr; } \
        std::shared_ptr<::qz::app::manager::Common> create(                                     \
            const ::qz::core::ResourcesBinder& binder) override {                                \
            return std::make_shared<FCallCppProvider##Name>(binder);                             \
        }                                                                                        \
        std::string getName() const override { return "FCallCppProvider" #Name; }               \
        bool isInternal() const override { return false; }                                       \
    }
