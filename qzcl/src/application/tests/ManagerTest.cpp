#include "application/Common.h"
#include "application/DeployInfo.h"
#include "application/IManagerFactory.h"
#include "application/ISavePersistency.h"

#include "../../core/tests/AgentTestSupport.h"
#include "log/Context.h"
#include "log/ContextImplementation.h"
#include "log/IContextLogging.h"
#include "log/LogGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <thread>

namespace qz {
namespace app {
namespace manager {
namespace {

using core::testsupport::LogCapture;

// The shared fallback context exists from the library's load on, before any manager needs it:
// the start of logging announces it with the other contexts made by then.
TEST(Common, TheSharedDeployContextIsThereFromTheLoad) {
    qz::base::log::ensureGlobalContextLogging();
    qz::base::log::ContextImplementation::reinitializeAll(true);
    auto registry = qz::base::log::Context::getContextLogging();
    ASSERT_TRUE(registry);
    qz::base::log::IContextLogging::Hashes hashes;
    registry->getHashes(hashes);
    EXPECT_TRUE(std::any_of(hashes.begin(), hashes.end(),
                            [](const auto& entry) { return entry.first == "LogDeploy"; }));
}

TEST(Common, BaseSlotsDoNothingAndAnswerTrue) {
    Common manager;
    EXPECT_FALSE(manager.getAgent().isAvailable());
    EXPECT_EQ(nullptr, manager.getModel());
    EXPECT_FALSE(manager.isBooted());
    EXPECT_FALSE(manager.isFinished());
    ConjunctionList provided;
    DesireList desires;
    deploy::DeployInfo info;
    manager.provideResources(provided);
    manager.declareResources(desires);
    EXPECT_TRUE(manager.connectResources(info));
    EXPECT_TRUE(manager.isDrained());
    EXPECT_TRUE(provided.empty());
    EXPECT_TRUE(desires.empty());
}

class Saver : public Common, public ISavePersistency {
public:
    explicit Saver(SaveTracker& tracker) : m_Tracker(tracker) {}
    void savePersistency() override {
        ++saves;
        reportDuringSave = m_Tracker.report();
    }
    using Common::savePersistency;
    int saves = 0;
    std::string reportDuringSave;

private:
    SaveTracker& m_Tracker;
};

TEST(Common, SaveAsksISavePersistencyWhileTheRecordIsListed) {
    core::memory::DefaultModel model;
    SaveTracker tracker;
    Saver saver(tracker);
    deploy::DeployInfo info;
    info.m_Name = "Saver";
    struct Case {
        std::uint32_t value;
        int saves;
    } cases[] = {{0, 1}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        saver.saves = 0;
        saver.savePersistency(info, SystemInformation::create(&model, &tracker, c.value));
        EXPECT_EQ(c.saves, saver.saves);
        EXPECT_EQ(0u, tracker.count());
        EXPECT_EQ("for 0(0) manager:", tracker.report());
    }
    EXPECT_EQ("for 1(1) manager: {Saver}", saver.reportDuringSave);

    // A manager without ISavePersistency has nothing to save.
    Common plain;
    plain.savePersistency(info, SystemInformation::create(&model, &tracker));
    EXPECT_EQ(0u, tracker.count());
}

TEST(Common, MarkFinishedReportsAnAssertionForManagersWithAnAgentAndStillFinishes) {
    struct Case {
        bool withAgent;
        std::size_t assertions;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withAgent);
        LogCapture capture;
        Common manager(nullptr, c.withAgent ? core::testsupport::makeAgent() : core::Agent());
        manager.markFinished();
        EXPECT_TRUE(manager.isFinished());
        EXPECT_EQ(c.assertions,
                  capture.find(core::log::LEVEL_FATAL,
                               "ASSERTION FAILED in qzcl/src/application/Manager(139) expression: "
                               "!getAgent().isAvailable()")
                      .size());
    }
}

class Draining : public Common {
public:
    bool isDrained() override { return drained; }
    std::atomic<bool> drained{false};
};

TEST(Common, CallDrainWaitsForFinishedThenDrained) {
    LogCapture capture;
    Draining manager;
    std::thread worker([&] {
        manager.setFinished(true);
        manager.drained = true;
    });
    const double seconds = manager.call_drain("m", 60000);
    worker.join();
    EXPECT_GE(seconds, 0.0);
    EXPECT_TRUE(capture.find(core::log::LEVEL_ERROR, "call_drain()").empty());
}

TEST(Common, CallDrainGivesUpAtTheTimeOutOfEachPhase) {
    struct Case {
        bool finished;
        const char* error;
    } cases[] = {
        {false, "m::call_drain() wait for boot/finish exit after timeout"},
        {true, "m::call_drain() exit after timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        LogCapture capture;
        Draining manager;
        manager.setFinished(c.finished);
        manager.call_drain("m", 0);
        const auto errors = capture.find(core::log::LEVEL_ERROR, "call_drain()");
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ(c.error, errors[0]);
    }
}

class NamedFactory : public IManagerFactory {
public:
    NamedFactory(std::string name, int id) : m_Name(std::move(name)), m_Id(id) {}
    std::shared_ptr<Common> create(const core::ResourcesBinder& binder) override {
        return std::make_shared<Common>(binder);
    }
    std::string getName() const override { return m_Name; }
    bool isInternal() const override { return false; }
    int id() const { return m_Id; }

private:
    std::string m_Name;
    int m_Id;
};

// Registered from a static initialiser, as the factories of every subsystem are.
const FactoryRegistration g_LoadTime(std::make_shared<NamedFactory>("LoadTime", 0));

TEST(FactoryRegistry, HoldsLoadTimeFactoriesAndKeepsRegistrationOrder) {
    static int run = 0;  // unique names per run keep repeated runs apart
    const std::string twice = "Twice" + std::to_string(++run);
    const std::size_t before = factoryRegistry().size();
    registerFactory(std::make_shared<NamedFactory>(twice, 1));
    registerFactory(std::make_shared<NamedFactory>("Other", 2));
    registerFactory(std::make_shared<NamedFactory>(twice, 3));
    registerFactory(nullptr);
    ASSERT_EQ(before + 3, factoryRegistry().size());
    std::shared_ptr<IManagerFactory> found, loadTime;
    for (const auto& factory : factoryRegistry()) {
        if (!found && factory->getName() == twice) found = factory;
        if (factory->getName() == "LoadTime") loadTime = factory;
    }
    EXPECT_NE(nullptr, loadTime);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(1, std::static_pointer_cast<NamedFactory>(found)->id());
    // A factory answers an empty manager from the creation it does not implement.
    EXPECT_EQ(nullptr, found->createShared());
    core::memory::DefaultModel model;
    auto manager = found->create(core::ResourcesBinder(&model, core::Agent()));
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(&model, manager->getModel());
}

// The framework's factories register from units whose initialisers may run in any order; the
// registry keeps them in their own order, and every other factory where and as it came.
TEST(FactoryRegistry, KeepsTheFrameworkFactoriesInTheirOrderWhateverOrderTheyRegisterIn) {
    using F = FrameworkFactory;
    const std::string names[] = {"FrameworkA", "FrameworkB", "FrameworkC", "FrameworkD"};
    const struct {
        const char* what;
        F places[4];
    } orders[] = {
        {"reversed", {F::TimerManagerInstance, F::TimerServiceManagerInstance, F::LogFactories,
                      F::SystemInformationServer}},
        {"timers linked first", {F::TimerManagerInstance, F::TimerServiceManagerInstance,
                                 F::SystemInformationServer, F::LogFactories}},
        {"mixed", {F::LogFactories, F::TimerManagerInstance, F::SystemInformationServer,
                   F::TimerServiceManagerInstance}},
        {"in order", {F::SystemInformationServer, F::LogFactories, F::TimerServiceManagerInstance,
                      F::TimerManagerInstance}},
    };
    static int serial = 0;  // ids grow in registration order, across cases and repeated runs
    for (const auto& order : orders) {
        SCOPED_TRACE(order.what);
        for (F place : order.places) {
            registerFactory(place, std::make_shared<NamedFactory>(names[static_cast<int>(place)], ++serial));
            registerFactory(std::make_shared<NamedFactory>("Plain", ++serial));
        }
        registerFactory(F::LogFactories, nullptr);

        int lastPlace = -1, lastPlain = 0;
        std::map<std::string, int> firstFound;
        std::map<std::string, int> earliest;
        for (const auto& factory : factoryRegistry()) {
            const auto* named = dynamic_cast<const NamedFactory*>(factory.get());
            ASSERT_NE(nullptr, named) << "a null factory is skipped";
            const std::string name = named->getName();
            if (name == "Plain") {
                EXPECT_LT(lastPlain, named->id()) << "other factories keep their order";
                lastPlain = named->id();
                continue;
            }
            const auto place = std::find(std::begin(names), std::end(names), name) - std::begin(names);
            if (place == 4) continue;
            EXPECT_LE(lastPlace, place) << name << " comes after a framework factory that follows it";
            lastPlace = static_cast<int>(place);
            firstFound.emplace(name, named->id());
            auto it = earliest.emplace(name, named->id()).first;
            it->second = std::min(it->second, named->id());
        }
        EXPECT_EQ(4u, firstFound.size());
        EXPECT_EQ(earliest, firstFound) << "a look-up by name finds the one registered first";
    }
}

}  // namespace
}  // namespace manager
}  // namespace app
}  // namespace qz
