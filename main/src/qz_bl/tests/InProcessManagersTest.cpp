// The in-process provider and facade manager templates in real deployments: which manager is
// current, when clients can be had, and how the host's implementation meets the facade.

#include "LogCapture.h"

#include "qz_bl/FCallCppFacade.h"
#include "qz_bl/FCallCppProvider.h"

#include "comm/SimpleDynamicProxyMaster.h"
#include "config/Configuration.h"
#include "core/RefCountedPtr.h"
#include "deploy/Deploy.h"
#include "log/LoggingInitialization.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qztest_bl {

// The manager form and the client form of a test interface.
struct IManagerService {
    virtual ~IManagerService() = default;
};
// Used in both directions: a provider hands it out to the host, which gives it back with reset(),
// and the host hands in its own implementation, on which a facade registers as listener.
// TestClient plays the first part, HostService the second.
class ClientService {
public:
    struct IListener {
        virtual ~IListener() = default;
    };
    virtual ~ClientService() = default;
    virtual void reset() = 0;
    virtual void addListener(IListener* listener) = 0;
    virtual void removeListener(IListener* listener) = 0;
};

using qz::core::memory::pointer::refcounted::RefCountedPtr;

// Atomic because host threads create clients while the main thread starts and stops deployments.
std::atomic<int> g_Providers{0};
std::atomic<int> g_ProvidersGone{0};
std::atomic<bool> g_LastBound{false};
// Not among the values SetUp resets, so the check in the last test also covers clients made by
// earlier tests in the same process.
std::atomic<int> g_ClientsOfAProviderGoing{0};

// A client that keeps itself alive until reset, as the generated clients do.
class TestClient : public ClientService {
public:
    // Drops the client's reference to itself. If it was the last one, the client is destroyed
    // during this call, so a caller with only a raw pointer must not use it afterwards.
    void reset() override { m_Self.reset(); }
    void addListener(IListener*) override {}
    void removeListener(IListener*) override {}
    // A deliberate cycle, closed in createClient(). A client that is never reset is therefore
    // never freed.
    RefCountedPtr<TestClient> m_Self;
};

// The provider type given to the manager macro. It records what the template does with it: how
// many are built and destroyed, whether the proxy was bound, and whether a client is requested
// during destruction.
class TestProvider {
public:
    using ManagerInterface = IManagerService;
    using ClientInterface = ClientService;
    TestProvider(const qz::comm::DynamicProxy<IManagerService>& proxy, qz::core::memory::Model* model,
                 const qz::core::Agent&)
        : m_Proxy(proxy), m_Model(model) {
        ++g_Providers;
        // The proxy may be unbound here, since a provider is built even when no manager publishes
        // the interface.
        g_LastBound = proxy.isBound();
    }
    ~TestProvider() {
        // Cleared before anything else, so that a createClient() call arriving while the
        // destructor runs is counted as an error.
        m_Alive = false;
        ++g_ProvidersGone;
    }
    RefCountedPtr<ClientService> createClient() {
        if (!m_Alive) ++g_ClientsOfAProviderGoing;
        auto client = RefCountedPtr<TestClient>::create(m_Model);
        // Must happen before the local pointer goes. This reference keeps the client alive once
        // the caller holds a raw pointer only. If creation gave null, null is returned.
        if (client) client->m_Self = client;
        return client;
    }

private:
    qz::comm::DynamicProxy<IManagerService> m_Proxy;
    qz::core::memory::Model* m_Model;
    std::atomic<bool> m_Alive{true};
};

// A facade with the attach rules of the external-service facades.
class TestFacade : public IManagerService, public ClientService::IListener {
public:
    explicit TestFacade(const qz::core::Agent&) {}
    // Takes the listener off the host's object, which outlives the facade and would otherwise keep
    // a registration for a destroyed one. When nothing is attached, this does nothing.
    ~TestFacade() override { attachImplementation(nullptr); }
    qz::comm::SimpleDynamicProxyMaster& getMaster() { return m_Master; }
    ClientService* getImplementation() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Implementation;
    }
    // Holds one implementation at a time. Attaching a gives true, attaching a or b again gives
    // false, null detaches and gives true, and then b can be attached. The manager's true for an
    // implementation already in use therefore cannot come from this return value.
    bool attachImplementation(ClientService* implementation) {
        // Held across the listener calls too, so an implementation must not call back into the
        // facade from addListener or removeListener: the mutex is not recursive.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (implementation != nullptr) {
            if (m_Implementation != nullptr) return false;
            m_Implementation = implementation;
            implementation->addListener(this);
            // Set last, so that whoever sees the interface become available finds the
            // implementation stored and the listener registered.
            m_Master.setAvailable(true);
            return true;
        }
        if (m_Implementation != nullptr) {
            m_Implementation->removeListener(this);
            m_Master.setAvailable(false);
            m_Implementation = nullptr;
        }
        return true;
    }

private:
    std::mutex m_Mutex;
    qz::comm::SimpleDynamicProxyMaster m_Master;
    // Not owned: the host keeps the object alive while it is attached. Null goes together with an
    // unavailable master.
    ClientService* m_Implementation = nullptr;
};

// The host's implementation: counts the facade's listener registrations.
class HostService : public ClientService {
public:
    // Empty because the tests hold these objects as local variables, so there is no self-reference
    // to drop.
    void reset() override {}
    void addListener(IListener*) override { ++added; }
    void removeListener(IListener*) override { ++removed; }
    std::atomic<int> added{0};
    std::atomic<int> removed{0};
};

// Publishes the manager form, as the main manager does.
class ServicePublisher : public qz::app::manager::Common, public IManagerService {
public:
    using Common::Common;
    // The proxy refers to this manager and to its m_Master, so it is usable only while the manager
    // lives. Without this entry in a deployment, the provider's proxy stays unbound.
    void provideResources(qz::app::manager::ConjunctionList& resources) override {
        qz::comm::DynamicProxy<IManagerService> proxy(
            qz::comm::LocalProxy<IManagerService>(getAgent(), qz::core::AutoPtr<IManagerService>(this, nullptr)),
            &m_Master);
        resources.emplace_back(qz::app::manager::resourceName<IManagerService>(),
                               std::make_shared<qz::app::manager::ProxyConjunction<IManagerService>>(proxy));
    }

private:
    qz::comm::SimpleDynamicProxyMaster m_Master;
};

class ServicePublisherFactory : public qz::app::manager::IManagerFactory {
public:
    std::shared_ptr<qz::app::manager::Common> create(const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<ServicePublisher>(binder);
    }
    // Deployment texts select the factory by this string, so it must match the "Name" used in the
    // tests below.
    std::string getName() const override { return "BLTestInProcessPublisher"; }
    bool isInternal() const override { return false; }
};

// The first argument becomes part of the generated names, here FCallCppProviderBLTest and
// ManagerFactoryFCallCppProviderBLTest, which the registrations and tests below use.
QZ_FCALLCPP_PROVIDER_MANAGER(BLTest, TestProvider);
QZ_FCALLCPP_FACADE_MANAGER(BLTest, TestFacade, IManagerService, ClientService);

const qz::app::manager::FactoryRegistration g_Publisher(std::make_shared<ServicePublisherFactory>());
const qz::app::manager::FactoryRegistration g_ProviderFactory(
    std::make_shared<ManagerFactoryFCallCppProviderBLTest>());
const qz::app::manager::FactoryRegistration g_FacadeFactory(std::make_shared<ManagerFactoryFCallCppFacadeBLTest>());

}  // namespace qztest_bl

namespace {

using namespace qztest_bl;
using Deploy = qz::app::deploy::Deploy;

class InProcessManagers : public ::testing::Test {
protected:
    void SetUp() override {
        g_Providers = 0;
        g_ProvidersGone = 0;
        g_LastBound = false;
        // Clearing comes first, or it would wipe the callback setting, and logging is initialised
        // once that setting is loaded. The captured text is emptied so that waiting for a message
        // cannot match one from an earlier test.
        qz::base::config::Configuration::clear();
        LogCapture::instance().clear();
        qz::base::config::Configuration::loadString(std::string("[DLT]\nLogCallback = ") + LogCapture::NAME + "\n");
        qz::base::log::initializeLogging("");
    }
    // Takes the instances as comma-separated JSON objects and wraps them in the "Instances" array.
    static std::shared_ptr<Deploy> deploy(const std::string& instances) {
        auto d = Deploy::create();
        d->start("inprocess.json", "{ \"Instances\": [ " + instances + " ] }");
        return d;
    }
    // Takes the pointer by reference and empties it, so the caller's share of the deployment is
    // gone before the next expectation runs.
    static void stop(std::shared_ptr<Deploy>& d) {
        d->stop();
        d.reset();
    }
    static ClientService* newClient() { return FCallCppProviderBLTest::createClient(); }
};

TEST_F(InProcessManagers, FactoriesAreNamedAfterTheInterfaceAndNotInternal) {
    ManagerFactoryFCallCppProviderBLTest provider;
    ManagerFactoryFCallCppFacadeBLTest facade;
    EXPECT_EQ(provider.getName(), "FCallCppProviderBLTest");
    EXPECT_EQ(facade.getName(), "FCallCppFacadeBLTest");
    EXPECT_FALSE(provider.isInternal());
    EXPECT_FALSE(facade.isInternal());
    EXPECT_EQ(provider.createShared(), nullptr);
    EXPECT_EQ(facade.createShared(), nullptr);

    auto manager = provider.create(qz::core::ResourcesBinder());
    qz::app::manager::DesireList desires;
    manager->declareResources(desires);
    ASSERT_EQ(desires.size(), 1u);
    EXPECT_EQ(desires[0]->kindText(), "PROXY");
    EXPECT_EQ(desires[0]->name(), typeid(IManagerService).name());
    // Required, yet a deployment without a publisher still builds the provider, as a later test
    // shows.
    EXPECT_TRUE(desires[0]->isRequired());
}

TEST_F(InProcessManagers, FirstConstructedManagerStaysCurrentUntilItGoes) {
    ManagerFactoryFCallCppProviderBLTest factory;
    auto first = factory.create(qz::core::ResourcesBinder());
    auto second = factory.create(qz::core::ResourcesBinder());
    EXPECT_EQ(FCallCppProviderBLTest::current(), first.get());
    EXPECT_EQ(newClient(), nullptr) << "no provider before the wiring";
    // The end of a manager that is not current must leave the current one in place.
    second.reset();
    EXPECT_EQ(FCallCppProviderBLTest::current(), first.get());
    // Built while the first is still current, so that a living candidate exists when the first
    // goes.
    auto third = factory.create(qz::core::ResourcesBinder());
    first.reset();
    EXPECT_EQ(FCallCppProviderBLTest::current(), nullptr) << "a later manager never takes over";
}

TEST_F(InProcessManagers, WiredProviderHandsOutANewClientPerCall) {
    auto d = deploy("{ \"Name\": \"BLTestInProcessPublisher\" }, { \"Name\": \"FCallCppProviderBLTest\" }");
    EXPECT_TRUE(g_LastBound.load());
    ClientService* a = newClient();
    ClientService* b = newClient();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // This message ends the start's logging. Waiting for it keeps the check for an absent "assign
    // failed" from running too early.
    EXPECT_TRUE(LogCapture::instance().waitFor("to wire"));
    EXPECT_FALSE(LogCapture::instance().contains("assign failed"));
    a->reset();
    b->reset();
    stop(d);
    EXPECT_EQ(newClient(), nullptr);
    EXPECT_EQ(g_ProvidersGone.load(), g_Providers.load());
}

TEST_F(InProcessManagers, UnpublishedInterfaceStillGetsAProviderAndSaysAssignFailed) {
    auto d = deploy("{ \"Name\": \"FCallCppProviderBLTest\" }");
    EXPECT_TRUE(LogCapture::instance().waitFor("assign failed"));
    // On the provider template's context, not on the concrete manager's.
    EXPECT_TRUE(LogCapture::instance().contains("qz::iface::adaptor::fcallcpp::FCallCppProvider<"));
    EXPECT_FALSE(g_LastBound.load());
    ClientService* client = newClient();
    EXPECT_NE(client, nullptr);
    if (client) client->reset();
    stop(d);
}

TEST_F(InProcessManagers, SecondProviderManagerIsNeverHandedOut) {
    auto d = deploy(
        "{ \"Name\": \"BLTestInProcessPublisher\" }, { \"Name\": \"FCallCppProviderBLTest\" },"
        " { \"Name\": \"FCallCppProviderBLTest\", \"Alias\": \"again\" }");
    // Both managers get a provider of their own, but clients come only from the current manager.
    EXPECT_EQ(g_Providers.load(), 2);
    const qz::app::manager::Common* first = nullptr;
    for (const auto& instance : d->getInstances()) {
        if (instance.m_Name == "FCallCppProviderBLTest" && first == nullptr) first = instance.m_Manager.get();
    }
    EXPECT_EQ(FCallCppProviderBLTest::current(), first);
    stop(d);
    EXPECT_EQ(FCallCppProviderBLTest::current(), nullptr);
}

TEST_F(InProcessManagers, ImplementationHandedInBeforeStartIsAttachedAndKeptForTheNextStart) {
    // A local object whose address the facade manager keeps beyond a stop, so the test has to hand
    // in null before it returns.
    HostService host;
    EXPECT_TRUE(FCallCppFacadeBLTest::setImplementation(&host)) << "no facade yet: only kept";
    EXPECT_EQ(host.added.load(), 0);

    auto d = deploy("{ \"Name\": \"FCallCppFacadeBLTest\" }");
    EXPECT_EQ(host.added.load(), 1);
    ASSERT_NE(FCallCppFacadeBLTest::current(), nullptr);
    EXPECT_TRUE(FCallCppFacadeBLTest::current()->getFacade()->getMaster().isAvailable());
    stop(d);
    EXPECT_EQ(host.removed.load(), 1) << "stop detaches";
    EXPECT_EQ(FCallCppFacadeBLTest::pendingImplementation(), &host);

    d = deploy("{ \"Name\": \"FCallCppFacadeBLTest\" }");
    EXPECT_EQ(host.added.load(), 2);
    // Null detaches at once and also clears the kept pointer. The removal count goes from 1 to 2
    // here, and the stop below finds nothing left to detach.
    EXPECT_TRUE(FCallCppFacadeBLTest::setImplementation(nullptr));
    EXPECT_EQ(host.removed.load(), 2);
    stop(d);
    EXPECT_EQ(host.removed.load(), 2);
}

TEST_F(InProcessManagers, RunningFacadeKeepsItsImplementationUntilNullReplacesIt) {
    HostService first;
    HostService second;
    auto d = deploy("{ \"Name\": \"FCallCppFacadeBLTest\" }");
    EXPECT_TRUE(FCallCppFacadeBLTest::setImplementation(&first));
    EXPECT_TRUE(FCallCppFacadeBLTest::setImplementation(&first)) << "already attached: in use";
    EXPECT_FALSE(FCallCppFacadeBLTest::setImplementation(&second)) << "refused while one is attached";
    EXPECT_EQ(first.added.load(), 1);
    EXPECT_EQ(second.added.load(), 0);
    // A refused implementation still replaces the kept one, although the first stays attached to
    // the running facade.
    EXPECT_EQ(FCallCppFacadeBLTest::pendingImplementation(), &second);
    EXPECT_FALSE(FCallCppFacadeBLTest::setImplementation(&second)) << "still refused";
    EXPECT_EQ(second.added.load(), 0);

    EXPECT_TRUE(FCallCppFacadeBLTest::setImplementation(nullptr));
    EXPECT_EQ(first.removed.load(), 1);
    EXPECT_FALSE(FCallCppFacadeBLTest::current()->getFacade()->getMaster().isAvailable());
    EXPECT_TRUE(FCallCppFacadeBLTest::setImplementation(&second));
    EXPECT_EQ(second.added.load(), 1);
    stop(d);
    EXPECT_EQ(second.removed.load(), 1);
    // The stop has detached second but not forgotten it. Without this call, the next facade to
    // start would attach a local object that no longer exists.
    FCallCppFacadeBLTest::setImplementation(nullptr);
}

// Host threads taking clients and handing in services while deployments start and stop: each
// getter answers a client that works or null, never one of a provider being destroyed, and a
// client outlives the deployment that made it.
TEST_F(InProcessManagers, GettersAndSettersDuringStopsGetAWorkingClientOrNull) {
    std::atomic<bool> done{false};
    std::atomic<int> made{0};
    std::vector<std::thread> hosts;
    for (int i = 0; i < 3; ++i) {
        hosts.emplace_back([&] {
            while (!done) {
                if (ClientService* client = newClient()) {
                    client->addListener(nullptr);
                    client->reset();
                    ++made;
                }
                // Null exercises the setter against starts and stops without leaving a kept
                // implementation behind.
                FCallCppFacadeBLTest::setImplementation(nullptr);
            }
        });
    }
    for (int round = 0; round < 20; ++round) {
        auto d = deploy("{ \"Name\": \"BLTestInProcessPublisher\" }, { \"Name\": \"FCallCppProviderBLTest\" },"
                        " { \"Name\": \"FCallCppFacadeBLTest\" }");
        // Each round waits for 10 more clients, so 20 rounds give the 200 expected below. The
        // 30-second limit turns a round without clients into a failed count instead of an endless
        // wait.
        const int before = made;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (made < before + 10 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        // The host threads are still calling at this point, which is the overlap the test is
        // after.
        stop(d);
    }
    // Must be set before the joins, since the threads loop until they see it.
    done = true;
    for (std::thread& host : hosts) host.join();
    EXPECT_GE(made.load(), 200);
    EXPECT_EQ(g_ClientsOfAProviderGoing.load(), 0);
    EXPECT_EQ(g_ProvidersGone.load(), g_Providers.load());
    EXPECT_EQ(newClient(), nullptr);

    // A client the host still holds at a stop is reset after it, its deployment gone.
    auto d = deploy("{ \"Name\": \"BLTestInProcessPublisher\" }, { \"Name\": \"FCallCppProviderBLTest\" }");
    ClientService* kept = newClient();
    ASSERT_NE(kept, nullptr);
    stop(d);
    kept->reset();
}

}  // namespace
