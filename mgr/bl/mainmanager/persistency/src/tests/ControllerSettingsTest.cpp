// Controller settings through the real persistency manager: a small controller with the TPEG
// settings holder, a recording lifecycle provider, and the manager deployed beside the
// framework's timer manager over a temporary directory. The test thread plays the controller's
// agent; the lifecycle's modes go through a PersistencyControl client.

#include "blpersistency/BLPersistencyManager.h"
#include "blpersistency/ILifecycleClientPersistence.h"
#include "lifecycle/FakeLifecycle.h"

#include "AgentTestSupport.h"
#include "StoreTestSupport.h"
#include "qztest/Agents.h"
#include "application/Conjunction.h"
#include "blpersistency/FilePersistency.h"
#include "core/Procedure.h"
#include "core/StartupSync.h"
#include "deploy/Deploy.h"
#include "idl/fcallcpp/persistency/PersistencyControlProvider.h"
#include "idl/testing/persistency/PersistencyControl.h"
#include "log/Context.h"
#include "proto/LocalTpegSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using bl::mgr::persistency::BLPersistencyManager;
using qz::app::deploy::Deploy;
using qz::base::log::LEVEL_ERROR;

namespace {

namespace control = qz::sdk::com::quellor::persistency;
using ModeValue = control::PersistencyControlTypes::Mode;
using Profile = qz::sdk::com::quellor::navigation::CommonTypes::UserProfile;
using ControlListener =
    qz::iface::testing::com::quellor::persistency::PersistencyControlRecordingListener;
using Bytes = std::vector<std::uint8_t>;

constexpr std::chrono::seconds FAILURE_BOUND(20);

const char SCRIPT[] =
    R"({ "FinishTimeout": 5000, "DrainTimeout": 5000,
         "Instances": [ { "Name": "TimerManagerInstance" }, { "Name": "BLPersistencyManager" } ] })";

// Waits, with a generous bound, until the predicate holds under the mutex.
class Waiter {
public:
    template <class F>
    void change(F&& f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        f();
        m_changed.notify_all();
    }
    template <class P>
    bool waitFor(P&& predicate) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, FAILURE_BOUND, predicate);
    }
    std::mutex& mutex() { return m_mutex; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Each change under the waiter's lock, so that a test can wait for it.
class RecordingLifecycle : public FakeLifecycle {
public:
    RecordingLifecycle() { systemState = 0; }
    void registerLifecycleClient(bl::mgr::ILifecycleClient* client) override {
        waiter.change([&] { registered = client; });
    }
    void deregisterLifecycleClient(bl::mgr::ILifecycleClient*) override {
        waiter.change([&] { registered = nullptr; });
    }
    void setClientOperationState(const std::string& name, const int32_t& state) override {
        waiter.change([&] { reports.emplace_back(name, state); });
    }
    std::vector<int32_t> states() {
        std::lock_guard<std::mutex> lock(waiter.mutex());
        std::vector<int32_t> out;
        for (const auto& report : reports) out.push_back(report.second);
        return out;
    }
    bool waitForState(int32_t state, std::size_t count = 1) {
        return waiter.waitFor([&] {
            std::size_t seen = 0;
            for (const auto& report : reports) seen += report.second == state ? 1 : 0;
            return seen >= count;
        });
    }

    Waiter waiter;
    bl::mgr::ILifecycleClient* registered = nullptr;
};

class FakeTpegController;
using SettingsPersistence = bl::mgr::ILifecycleClientPersistence<
    FakeTpegController, BLPersistencyManager::PersistenceProvider,
    qz::sdk::com::quellor::pellium::common::Persistence,
    bl::mgr::proto::settings::tpeg::TpegControllerSettings>;

class FakeTpegController : public SettingsPersistence {
public:
    explicit FakeTpegController(bl::mgr::ILifecycleProvider* lifecycle)
        : SettingsPersistence(lifecycle, "bl.mgr.tpeg.BLTpegController") {
        m_settings = &settings;
        setOperationState(0);
    }

    void onStart() override {
        waiter.change([&] {
            ++starts;
            startThread = std::this_thread::get_id();
            valueAtStart = settings.masterSwitchTraffic;
        });
        setOperationState(3);
    }
    void onStop(int emergency) override {
        waiter.change([&] { stops.push_back(emergency); });
        setOperationState(7);
    }
    void applySettings(int32_t force) override {
        waiter.change([&] {
            applied.push_back(force);
            valueApplied = settings.masterSwitchTraffic;
        });
    }

    bl::mgr::tpeg::LocalTpegSettings settings;
    Waiter waiter;
    int starts = 0;
    std::thread::id startThread;
    bool valueAtStart = false;
    bool valueApplied = false;
    std::vector<int> stops;
    std::vector<int32_t> applied;
};

Bytes stored(bool masterSwitch) {
    bl::mgr::tpeg::LocalTpegSettings holder;
    holder.masterSwitchTraffic = masterSwitch;
    bl::mgr::proto::settings::tpeg::TpegControllerSettings message;
    holder.toProto(message);
    const std::string text = message.SerializeAsString();
    return Bytes(text.begin(), text.end());
}

class ControllerSettings : public persisttest::StoreTest {
protected:
    static constexpr const char* KEY = "bl_mgr_tpeg_settings";

    void SetUp() override {
        StoreTest::SetUp();
        // Every write goes straight to its file: what is on disk is what was answered.
        qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + directory() +
                                                    "\nPersistenceWriteDelay = 0\n");
        qz::core::exec::WaitAllStartupSync().reset();
        m_deploy = Deploy::create();
        ASSERT_TRUE(m_deploy->start("persistency.json", SCRIPT));
        for (const auto& info : m_deploy->getInstances()) {
            if (auto manager = std::dynamic_pointer_cast<BLPersistencyManager>(info.m_Manager))
                m_manager = manager;
        }
        ASSERT_TRUE(m_manager && m_manager->getPersistenceProvider());
        m_control = m_manager->getPersistencyControlProvider()->createClient();
        ASSERT_TRUE(m_control);
        m_control->addListener(&m_controlListener);
        {
            std::lock_guard<std::mutex> lock(m_lifecycle.waiter.mutex());
            m_lifecycle.reports.clear();
        }
        m_controller = std::make_unique<FakeTpegController>(&m_lifecycle);
    }
    // A fresh manager, controller and directory for the next case of a table.
    void restart() {
        TearDown();
        SetUp();
        bl::mgr::persistency::FilePersistency(std::string(KEY) + ".User_0").remove();
    }
    // restart() with the switch stored on, and the controller connected.
    void restartWithStoredSwitchOn() {
        restart();
        ASSERT_TRUE(bl::mgr::persistency::FilePersistency(std::string(KEY) + ".User_0")
                        .write(stored(true)));
        connect();
    }
    std::size_t errors(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& line : m_Log.texts(LEVEL_ERROR))
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    // The DEBUG lines that begin with `start`.
    std::size_t debugLines(const std::string& start) const {
        std::size_t n = 0;
        for (const std::string& line : m_Log.texts(qz::base::log::LEVEL_DEBUG))
            n += line.rfind(start, 0) == 0 ? 1 : 0;
        return n;
    }
    void TearDown() override {
        releaseManager();  // a test that failed while the manager was held
        // Callbacks are drained on the manager's agent (the product drains them on the agent
        // that also destroys the controller): let go of the client and let a drain that is
        // still running end there before the controller goes.
        if (m_controller && m_manager) {
            m_controller->setProviderPtr(nullptr);
            settle();
        }
        m_controller.reset();
        if (m_control) m_control->reset();
        m_control = BLPersistencyManager::PersistencyControlProvider::ClientPtr();
        m_manager.reset();
        if (m_deploy) m_deploy->stop();
        m_deploy.reset();
        m_modes = m_profiles = 0;
        m_controlListener.clear();
        StoreTest::TearDown();
    }

    void connect() { m_controller->setProviderPtr(m_manager->getPersistenceProvider()); }
    void setMode(ModeValue mode) {
        m_control->SetMode(mode, nullptr);
        ASSERT_TRUE(m_controlListener.waitFor("onSetMode", ++m_modes));
        settle();
    }
    void setProfile(Profile profile) {
        m_control->SetUserProfile(profile, nullptr);
        ASSERT_TRUE(m_controlListener.waitFor("onSetUserProfile", ++m_profiles));
    }
    // Lets everything queued on the manager's agent run: calls, their answers and the drains
    // of the answers each queue the next step there.
    void settle() {
        for (int round = 0; round < 4; ++round)
            ASSERT_TRUE(persisttest::runOnAgent(m_manager->getAgent(), [] {}));
    }
    std::thread::id managerThread() { return persisttest::agentThread(m_manager->getAgent()); }
    bool waitForStart() {
        return m_controller->waiter.waitFor([&] { return m_controller->starts > 0; });
    }
    std::string onDisk(const std::string& storageKey) {
        Bytes out;
        if (!bl::mgr::persistency::FilePersistency(storageKey).read(out)) return "<none>";
        return std::string(out.begin(), out.end());
    }
    static std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

    // Starts the controller in normal mode on what is stored, runs `between`, then stops it
    // in write-through mode and waits for the stop's answer.
    template <class Between>
    void startAndStop(Between between) {
        connect();
        setMode(ModeValue::NORMAL);
        m_controller->start();
        ASSERT_TRUE(waitForStart());
        between();
        m_controller->stop(0);
        setMode(ModeValue::WRITE_THROUGH);
        settle();
        ASSERT_TRUE(m_controller->waiter.waitFor([&] { return !m_controller->stops.empty(); }));
    }

    // Starts the controller in normal mode, then keeps the manager's agent busy until
    // releaseManager(), so that the writes requested meanwhile queue up behind it.
    void startAndHoldManager() {
        connect();
        setMode(ModeValue::NORMAL);
        m_controller->start();
        settle();
        ASSERT_TRUE(waitForStart());
        m_gate.change([&] { m_open = false; });
        qz::core::exec::Procedure hold([this](bool) { m_gate.waitFor([this] { return m_open; }); });
        ASSERT_TRUE(m_manager->getAgent().post(hold));
    }
    void releaseManager() { m_gate.change([&] { m_open = true; }); }

    std::shared_ptr<Deploy> m_deploy;
    std::shared_ptr<BLPersistencyManager> m_manager;
    BLPersistencyManager::PersistencyControlProvider::ClientPtr m_control;
    ControlListener m_controlListener;
    std::size_t m_modes = 0;
    std::size_t m_profiles = 0;
    RecordingLifecycle m_lifecycle;
    std::unique_ptr<FakeTpegController> m_controller;
    Waiter m_gate;
    bool m_open = false;
};

}  // namespace

TEST_F(ControllerSettings, RegistersAndReportsInitialUnderItsName) {
    EXPECT_EQ(m_controller.get(), m_lifecycle.registered);
    ASSERT_EQ(2u, m_lifecycle.reports.size());
    for (const auto& report : m_lifecycle.reports) {
        EXPECT_EQ("bl.mgr.tpeg.BLTpegController", report.first);
        EXPECT_EQ(0, report.second);
    }
    EXPECT_STREQ("bl.mgr.tpeg.BLTpegController", m_controller->getClientName());
    m_controller.reset();
    EXPECT_EQ(nullptr, m_lifecycle.registered);
}

// Whatever the status when the lifecycle starts the controller, it starts only after the read,
// on the persistency manager's agent, with the stored value.
TEST_F(ControllerSettings, StartsAfterTheReadWhateverTheStatusAtStart) {
    const struct {
        const char* name;
        std::vector<ModeValue> before;  // modes set before start
        std::vector<ModeValue> after;   // modes set after start
    } cases[] = {
        {"status NONE", {}, {ModeValue::READ_ONLY, ModeValue::NORMAL}},
        {"status READ_ONLY", {ModeValue::READ_ONLY}, {ModeValue::NORMAL}},
        {"status READ_WRITE", {ModeValue::NORMAL}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(restartWithStoredSwitchOn());
        for (ModeValue mode : c.before) setMode(mode);
        m_controller->start();
        if (c.before.empty()) {
            settle();
            EXPECT_EQ(0, m_controller->starts) << "started before the settings were read";
        }
        for (ModeValue mode : c.after) setMode(mode);
        ASSERT_TRUE(waitForStart());
        settle();
        EXPECT_EQ(1, m_controller->starts);
        EXPECT_TRUE(m_controller->valueAtStart);
        EXPECT_EQ(managerThread(), m_controller->startThread);
        EXPECT_EQ((std::vector<int32_t>{0, 0, 1, 3}), m_lifecycle.states());
    }
}

// Given an agent of its own with the provider, the controller hears the read there and starts
// on that agent, where its lifecycle runs, not on the persistency manager's.
TEST_F(ControllerSettings, StartsOnTheAgentGivenWithTheProvider) {
    qz::core::Agent own = qztest::startedAgent("controller");
    ASSERT_TRUE(bl::mgr::persistency::FilePersistency(std::string(KEY) + ".User_0").write(stored(true)));
    m_controller->setProviderPtr(m_manager->getPersistenceProvider(), own);
    setMode(ModeValue::NORMAL);
    ASSERT_TRUE(qztest::runOnAgent(own, [this] { m_controller->start(); }));
    ASSERT_TRUE(waitForStart());
    EXPECT_TRUE(m_controller->valueAtStart);
    EXPECT_EQ(qztest::agentThread(own), m_controller->startThread);
    EXPECT_NE(managerThread(), m_controller->startThread);
    m_controller.reset();
    own.getImplementation()->stop();
    own.getImplementation()->join();
}

// Nothing stored, or stored bytes that do not parse: the controller starts with its defaults.
// Bytes that do not parse are kept aside with the next write instead of being lost to it.
TEST_F(ControllerSettings, UnreadableSettingsStartWithDefaultsAndAreKeptAside) {
    const Bytes garbage = {0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(bl::mgr::persistency::FilePersistency(std::string(KEY) + ".User_0").write(garbage));
    connect();
    setMode(ModeValue::NORMAL);
    m_controller->start();
    ASSERT_TRUE(waitForStart());
    EXPECT_FALSE(m_controller->valueAtStart);
    EXPECT_TRUE(m_Log.contains(LEVEL_ERROR, "unreadable"));
    const auto debug = m_Log.texts(qz::base::log::LEVEL_DEBUG);
    EXPECT_NE(debug.end(), std::find(debug.begin(), debug.end(), "onRead Error "));

    m_controller->settings.masterSwitchTraffic = true;
    EXPECT_TRUE(m_controller->requestWrite());
    settle();
    EXPECT_EQ(text(stored(true)), onDisk(std::string(KEY) + ".User_0"));
    EXPECT_EQ(text(garbage), onDisk(std::string(KEY) + ".bad.User_0"));
}

namespace {
// Keeps an agent busy from construction until release() (or destruction): what is posted there
// meanwhile waits.
class AgentHold {
public:
    explicit AgentHold(const qz::core::Agent& agent) : m_held(std::make_shared<std::atomic<bool>>(true)) {
        auto held = m_held;
        m_posted = qz::core::post(agent, [held] {
            while (held->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    ~AgentHold() { release(); }
    bool posted() const { return m_posted; }
    void release() { m_held->store(false); }

private:
    std::shared_ptr<std::atomic<bool>> m_held;
    bool m_posted = false;
};
}  // namespace

// A WRITE_THROUGH push while the start's read is not sent yet (status NONE at the start): the
// read goes out and what it read is written, not the defaults; the controller is not started,
// the write's answer ends the stop. A stop after the push and before the read's answer ends at
// once, while the persistency manager still answers nothing, and nothing is written.
TEST_F(ControllerSettings, AWriteThroughDuringTheReadWritesWhatWasReadOrNothingAtAStop) {
    const struct {
        const char* name;
        bool stopDuringRead;
        std::size_t writes;
    } cases[] = {
        {"read answered", false, 1},
        {"stop during the read", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const std::string key = std::string(KEY) + ".User_0";
        ASSERT_TRUE(bl::mgr::persistency::FilePersistency(key).write(stored(true)));
        qz::core::Agent own = qztest::startedAgent("controller");
        m_controller->setProviderPtr(m_manager->getPersistenceProvider(), own);
        settle();
        ASSERT_TRUE(qztest::runOnAgent(own, [this] { m_controller->start(); }));
        const std::size_t writesBefore = debugLines("BL Write key=" + std::string(KEY) + " ");
        {
            // The push waits on the controller's agent until the manager is held: the read it
            // sends is then not answered before the stop.
            AgentHold onOwn(own);
            ASSERT_TRUE(onOwn.posted());
            setMode(ModeValue::WRITE_THROUGH);
            AgentHold onManager(m_manager->getAgent());
            ASSERT_TRUE(onManager.posted());
            onOwn.release();
            ASSERT_TRUE(m_lifecycle.waitForState(6));
            if (c.stopDuringRead) {
                ASSERT_TRUE(qztest::runOnAgent(own, [this] { m_controller->stop(0); }));
                EXPECT_EQ(std::vector<int>{0}, m_controller->stops) << "the stop waited";
            }
        }
        ASSERT_TRUE(m_controller->waiter.waitFor([&] { return !m_controller->stops.empty(); }));
        settle();
        ASSERT_TRUE(qztest::runOnAgent(own, [] {}));
        settle();
        EXPECT_TRUE(m_Log.contains(qz::base::log::LEVEL_WARN, "not read yet"));
        EXPECT_EQ(text(stored(true)), onDisk(key));
        EXPECT_EQ(writesBefore + c.writes, debugLines("BL Write key=" + std::string(KEY) + " "));
        EXPECT_EQ(0, m_controller->starts);
        EXPECT_EQ(std::vector<int>{0}, m_controller->stops);
        EXPECT_EQ((std::vector<int32_t>{0, 0, 6, 7}), m_lifecycle.states());
        EXPECT_EQ(0u, errors("NOT saved"));
        m_controller.reset();
        own.getImplementation()->stop();
        own.getImplementation()->join();
    }
}

// Stored bytes that do not parse, on a folder that turned read-only: their write under ".bad"
// fails, and the write of the settings that waits for it is given up, so the stored bytes stay
// the only copy and are still held; once the folder takes writes, the next write puts them
// aside first and then writes the settings.
TEST_F(ControllerSettings, AFailedWriteOfTheKeptAsideBytesKeepsThemForTheNextWrite) {
    restart();
    QZ_SMALL_FOLDER(folder, m_Temp.file("small"));
    qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + m_Temp.file("small") + "\n");
    const Bytes garbage = {0xFF, 0xFF, 0xFF};
    const std::string key = std::string(KEY) + ".User_0";
    const std::string aside = std::string(KEY) + ".bad.User_0";
    ASSERT_TRUE(bl::mgr::persistency::FilePersistency(key).write(garbage));
    ASSERT_TRUE(folder.setReadOnly(true));
    connect();
    setMode(ModeValue::NORMAL);
    m_controller->start();
    ASSERT_TRUE(waitForStart());
    settle();
    m_controller->settings.masterSwitchTraffic = true;
    EXPECT_TRUE(m_controller->requestWrite());
    settle();
    EXPECT_EQ(2u, errors("settings kept aside could not be written"));
    EXPECT_EQ(1u, errors("[ERROR] onWrite Error persistence NOT saved"));
    EXPECT_EQ(SettingsPersistence::PersistReady, m_controller->getPersistPhase());
    EXPECT_EQ(text(garbage), onDisk(key));
    EXPECT_EQ("<none>", onDisk(aside));

    ASSERT_TRUE(folder.setReadOnly(false));
    EXPECT_TRUE(m_controller->requestWrite());
    settle();
    EXPECT_EQ(text(garbage), onDisk(aside));
    EXPECT_EQ(text(stored(true)), onDisk(key));
    EXPECT_EQ(1u, errors("[ERROR] onWrite Error persistence NOT saved"));
    qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + directory() + "\n");
}

// A stop while the kept-aside bytes are not safe yet does not wait for their write: the write of
// the settings is given up at once (NOT saved), while the persistency manager still answers
// nothing, and the stored bytes stay as they are.
TEST_F(ControllerSettings, AStopWithTheKeptAsideBytesNotSafeEndsAtOnceAndKeepsThem) {
    restart();
    QZ_SMALL_FOLDER(folder, m_Temp.file("small"));
    qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + m_Temp.file("small") + "\n");
    const Bytes garbage = {0xFF, 0xFF, 0xFF};
    const std::string key = std::string(KEY) + ".User_0";
    ASSERT_TRUE(bl::mgr::persistency::FilePersistency(key).write(garbage));
    ASSERT_TRUE(folder.setReadOnly(true));
    qz::core::Agent own = qztest::startedAgent("controller");
    m_controller->setProviderPtr(m_manager->getPersistenceProvider(), own);
    setMode(ModeValue::NORMAL);
    ASSERT_TRUE(qztest::runOnAgent(own, [this] { m_controller->start(); }));
    ASSERT_TRUE(waitForStart());
    settle();
    ASSERT_TRUE(qztest::runOnAgent(own, [this] {
        m_controller->settings.masterSwitchTraffic = true;
        m_controller->stop(0);
    }));
    {
        AgentHold onOwn(own);
        ASSERT_TRUE(onOwn.posted());
        setMode(ModeValue::WRITE_THROUGH);
        AgentHold onManager(m_manager->getAgent());
        ASSERT_TRUE(onManager.posted());
        onOwn.release();
        ASSERT_TRUE(m_controller->waiter.waitFor([&] { return !m_controller->stops.empty(); }))
            << "the stop waited";
    }
    settle();
    ASSERT_TRUE(qztest::runOnAgent(own, [] {}));
    settle();
    EXPECT_EQ(std::vector<int>{0}, m_controller->stops);
    EXPECT_EQ(1u, errors("[ERROR] onWrite Error persistence NOT saved"));
    ASSERT_TRUE(folder.setReadOnly(false));
    EXPECT_EQ(text(garbage), onDisk(key));
    m_controller.reset();
    own.getImplementation()->stop();
    own.getImplementation()->join();
    qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + directory() + "\n");
}

// A write asked for before the read is refused; in READ_ONLY it waits for READ_WRITE, and a
// further READ_ONLY push instead gives it up with the error text.
TEST_F(ControllerSettings, RequestedWritesFollowTheStatus) {
    connect();
    EXPECT_FALSE(m_controller->requestWrite());
    setMode(ModeValue::READ_ONLY);
    m_controller->start();
    ASSERT_TRUE(waitForStart());

    const struct {
        const char* name;
        ModeValue next;
        const char* onDisk;
        bool errorLogged;
    } cases[] = {
        {"READ_WRITE sends it", ModeValue::NORMAL, "on", false},
        {"READ_ONLY gives it up", ModeValue::READ_ONLY, "<none>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(ModeValue::READ_ONLY);
        bl::mgr::persistency::FilePersistency(std::string(KEY) + ".User_0").remove();
        const std::size_t before = errors("[ERROR] onWrite Error persistence NOT saved");
        m_controller->settings.masterSwitchTraffic = true;
        EXPECT_TRUE(m_controller->requestWrite());
        EXPECT_EQ(SettingsPersistence::PersistWriting, m_controller->getPersistPhase());
        settle();
        EXPECT_EQ("<none>", onDisk(std::string(KEY) + ".User_0"));
        setMode(c.next);
        settle();
        EXPECT_EQ(std::string(c.onDisk) == "on" ? text(stored(true)) : std::string("<none>"),
                  onDisk(std::string(KEY) + ".User_0"));
        EXPECT_EQ(c.errorLogged ? before + 1 : before,
                  errors("[ERROR] onWrite Error persistence NOT saved"));
        EXPECT_EQ(SettingsPersistence::PersistReady, m_controller->getPersistPhase());
    }
}

// An orderly stop waits for the WRITE_THROUGH push and stops after the write; an emergency
// stop stops at once, and a stopped controller neither writes nor stops again on the push.
TEST_F(ControllerSettings, StopWritesOnWriteThroughUnlessItIsAnEmergency) {
    const struct {
        const char* name;
        int emergency;
    } cases[] = {{"orderly", 0}, {"emergency", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        connect();
        setMode(ModeValue::NORMAL);
        m_controller->start();
        ASSERT_TRUE(waitForStart());
        m_controller->settings.masterSwitchTraffic = true;
        m_controller->stop(c.emergency);
        settle();
        EXPECT_EQ(c.emergency ? 1u : 0u, m_controller->stops.size());
        EXPECT_EQ("<none>", onDisk(std::string(KEY) + ".User_0"));
        setMode(ModeValue::WRITE_THROUGH);
        settle();
        EXPECT_EQ(c.emergency ? std::string("<none>") : text(stored(true)),
                  onDisk(std::string(KEY) + ".User_0"));
        ASSERT_EQ(1u, m_controller->stops.size());
        EXPECT_EQ(c.emergency, m_controller->stops[0]);
        const std::vector<int32_t> orderly = {0, 0, 1, 3, 6, 6, 7};
        const std::vector<int32_t> emergency = {0, 0, 1, 3, 7};
        EXPECT_EQ(c.emergency ? emergency : orderly, m_lifecycle.states());
    }
}

// A stop while the start still waits for its settings gives the start up: the read's answer,
// coming after the stop, does not start the controller again, and the settings it never read
// are not written over the stored ones. A stop before any start ends alike, at once.
TEST_F(ControllerSettings, AStopBeforeTheReadIsAnsweredGivesTheStartUp) {
    const struct {
        const char* name;
        bool readable;  // a status before the start, so that its read is sent at once
        int emergency;
        bool started = true;
    } cases[] = {
        {"orderly, no status yet", false, 0},
        {"orderly, read in flight", true, 0},
        {"emergency, read in flight", true, 1},
        {"orderly, never started", true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(restartWithStoredSwitchOn());
        if (c.readable) setMode(ModeValue::NORMAL);
        // The read and its answer wait on the manager's agent until the stop was made.
        auto held = std::make_shared<std::atomic<bool>>(true);
        ASSERT_TRUE(qz::core::post(m_manager->getAgent(), [held] {
            while (held->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
        if (c.started) m_controller->start();
        m_controller->stop(c.emergency);
        held->store(false);
        settle();
        if (!c.readable) setMode(ModeValue::NORMAL);
        setMode(ModeValue::WRITE_THROUGH);
        settle();
        EXPECT_EQ(0, m_controller->starts) << "started after its stop";
        EXPECT_EQ(std::vector<int>{c.emergency}, m_controller->stops);
        EXPECT_EQ((std::vector<int32_t>{0, 0, 7}), m_lifecycle.states());
        EXPECT_EQ(text(stored(true)), onDisk(std::string(KEY) + ".User_0"));
    }
}

// Persistence gone while a stop waits: 5 is reported and the stop still waits for its write.
TEST_F(ControllerSettings, AStopWaitingForItsWriteOutlivesPersistenceGoingAway) {
    connect();
    setMode(ModeValue::NORMAL);
    m_controller->start();
    ASSERT_TRUE(waitForStart());
    m_controller->stop(0);
    setMode(ModeValue::STOPPED);
    ASSERT_TRUE(m_lifecycle.waitForState(5));
    EXPECT_TRUE(m_controller->stops.empty());
    setMode(ModeValue::WRITE_THROUGH);
    ASSERT_TRUE(m_controller->waiter.waitFor([&] { return !m_controller->stops.empty(); }));
    EXPECT_EQ(text(stored(false)), onDisk(std::string(KEY) + ".User_0"));
}

// A user change as the lifecycle runs it: the settings go to the old profile's file only, and
// the new profile's settings are read and applied.
TEST_F(ControllerSettings, AUserChangeWritesTheOldProfileAndAppliesTheNewOne) {
    ASSERT_TRUE(
        bl::mgr::persistency::FilePersistency(std::string(KEY) + ".User_2").write(stored(false)));
    connect();
    setMode(ModeValue::NORMAL);
    m_controller->start();
    ASSERT_TRUE(waitForStart());
    m_controller->settings.masterSwitchTraffic = true;
    EXPECT_TRUE(m_controller->requestWrite());
    settle();

    m_lifecycle.systemState = 4;
    setMode(ModeValue::WRITE_THROUGH);
    ASSERT_TRUE(m_lifecycle.waitForState(5));
    setMode(ModeValue::STOPPED);
    setProfile(Profile::USER_PROFILE__2);
    setMode(ModeValue::NORMAL);
    ASSERT_TRUE(m_lifecycle.waitForState(3, 2));
    settle();

    EXPECT_EQ(text(stored(true)), onDisk(std::string(KEY) + ".User_0"));
    EXPECT_EQ(text(stored(false)), onDisk(std::string(KEY) + ".User_2"));
    EXPECT_EQ((std::vector<int32_t>{1}), m_controller->applied);
    EXPECT_FALSE(m_controller->valueApplied);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1, 3, 4, 5, 3}), m_lifecycle.states());
}

// Two requests in flight at once are each matched to their own token: neither answer is taken
// for a stale one, and the later value is the one on disk.
TEST_F(ControllerSettings, TwoRequestsInFlightAreMatchedToTheirOwnTokens) {
    // Both writes are queued before either is answered.
    ASSERT_NO_FATAL_FAILURE(startAndHoldManager());
    m_controller->settings.masterSwitchTraffic = false;
    EXPECT_TRUE(m_controller->requestWrite());
    m_controller->settings.masterSwitchTraffic = true;
    EXPECT_TRUE(m_controller->requestWrite());
    releaseManager();
    settle();
    EXPECT_EQ(0u, errors("wrong ticket"));
    EXPECT_EQ(0u, errors("NOT saved"));
    EXPECT_EQ(text(stored(true)), onDisk(std::string(KEY) + ".User_0"));
    EXPECT_EQ(SettingsPersistence::PersistReady, m_controller->getPersistPhase());
}

// Changes faster than the disk: while the first write waits behind a busy manager, a hundred
// more changes make one more write, with the last value, not a hundred queued behind it that a
// kill would lose. With the delay at 0 the last change is on disk two writes after it was made.
TEST_F(ControllerSettings, ABurstOfChangesCostsTwoWritesAndTheLastOneReachesTheDisk) {
    ASSERT_NO_FATAL_FAILURE(startAndHoldManager());
    const auto writes = [&] {
        std::size_t n = 0;
        for (const std::string& line : m_Log.texts(qz::base::log::LEVEL_DEBUG))
            n += line.rfind("BL Write key=" + std::string(KEY) + " ", 0) == 0 ? 1 : 0;
        return n;
    };
    const std::size_t before = writes();
    for (int change = 1; change <= 100; ++change) {
        m_controller->settings.masterSwitchTraffic = change % 2 == 0;
        EXPECT_TRUE(m_controller->requestWrite());
    }
    releaseManager();
    const auto deadline = std::chrono::steady_clock::now() + FAILURE_BOUND;
    while (m_controller->getPersistPhase() != SettingsPersistence::PersistReady ||
           onDisk(std::string(KEY) + ".User_0") != text(stored(true))) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the last change never reached the disk";
        settle();
    }
    settle();
    EXPECT_EQ(before + 2, writes());
    EXPECT_EQ(0u, errors("NOT saved"));
    EXPECT_EQ(SettingsPersistence::PersistReady, m_controller->getPersistPhase());
}

// A stop while a write is on its way and a later change waits for the next one: the answer of
// the write on its way does not end the stop before the later change is written.
TEST_F(ControllerSettings, AStopDuringAWriteStillWritesTheChangeMadeAfterIt) {
    ASSERT_NO_FATAL_FAILURE(startAndHoldManager());
    m_controller->settings.masterSwitchTraffic = false;
    EXPECT_TRUE(m_controller->requestWrite());
    m_controller->settings.masterSwitchTraffic = true;
    EXPECT_TRUE(m_controller->requestWrite());
    m_controller->stop(0);
    releaseManager();
    ASSERT_TRUE(m_controller->waiter.waitFor([&] { return !m_controller->stops.empty(); }));
    settle();
    EXPECT_EQ(text(stored(true)), onDisk(std::string(KEY) + ".User_0"));
    EXPECT_EQ(1u, m_controller->stops.size());
    EXPECT_EQ(0u, errors("NOT saved"));
}

// Defaults that were never stored and never changed lose nothing when they cannot be written:
// a stop on a folder that takes no writes counts nothing as lost, one on a folder that does
// writes them. A change is written, or counted when its file cannot be written.
TEST_F(ControllerSettings, AStopCountsNoDefaultsThatWereNeverStoredNorChangedAsLost) {
    const struct {
        const char* name;
        bool folderFails;
        bool changed;
        std::size_t unsaved;
        bool onDisk;
    } cases[] = {
        {"unchanged, failing folder", true, false, 0, false},
        {"changed, failing folder", true, true, 1, false},
        {"unchanged, working folder", false, false, 0, true},
        {"changed, working folder", false, true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const std::size_t errorsBefore = errors("[ERROR] onWrite Error persistence NOT saved");
        if (c.folderFails) {
            // A file where the folder should be: nothing is read, no write gets through.
            const std::string blocker = m_Temp.write("blocker", "x");
            qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + blocker +
                                                        "/persist\n");
        }
        ASSERT_NO_FATAL_FAILURE(startAndStop([&] {
            if (c.changed) m_controller->settings.masterSwitchTraffic = true;
        }));
        EXPECT_EQ(c.unsaved, m_manager->unsavedKeys().size());
        EXPECT_EQ(errorsBefore + c.unsaved, errors("[ERROR] onWrite Error persistence NOT saved"));
        qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + directory() + "\n");
        EXPECT_EQ(c.onDisk ? text(stored(c.changed)) : std::string("<none>"),
                  onDisk(std::string(KEY) + ".User_0"));
    }
}

namespace {
// The small folders below are mounted in a mount namespace of the process's own, which it can
// take only while it has one thread (every thread then sees them): before the first test.
const bool g_ownMounts = [] {
    const std::string path = "/tmp/qz-own-mounts-" + std::to_string(::getpid());
    { persisttest::SmallFolder first(path); }
    ::rmdir(path.c_str());
    return true;
}();
}  // namespace

// What the holder derives from stored bytes when it reads them (here: a field it does not keep
// is dropped) is no change: the stop on a folder that turned read-only after the read loses
// nothing and the file keeps its bytes; a real change is still counted, or written.
TEST_F(ControllerSettings, AValueDerivedAtTheReadIsNoChangeForTheStop) {
    const struct {
        const char* name;
        bool readOnly;
        bool changed;
        std::size_t unsaved;
    } cases[] = {
        {"unchanged, read-only after the read", true, false, 0},
        {"changed, read-only after the read", true, true, 1},
        {"unchanged, working folder", false, false, 0},
        {"changed, working folder", false, true, 0},
    };
    Bytes original = stored(true);
    for (const std::uint8_t byte : {0xC0, 0x3E, 0x01}) original.push_back(byte);  // field 1000
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        QZ_SMALL_FOLDER(folder, m_Temp.file("small"));
        qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + m_Temp.file("small") + "\n");
        const std::string key = std::string(KEY) + ".User_0";
        ASSERT_TRUE(bl::mgr::persistency::FilePersistency(key).write(original));
        const std::size_t errorsBefore = errors("[ERROR] onWrite Error persistence NOT saved");
        ASSERT_NO_FATAL_FAILURE(startAndStop([&] {
            ASSERT_TRUE(m_controller->valueAtStart);
            if (c.readOnly) {
                ASSERT_TRUE(folder.setReadOnly(true));
            }
            if (c.changed) m_controller->settings.masterSwitchTraffic = false;
        }));
        EXPECT_EQ(c.unsaved, m_manager->unsavedKeys().size());
        EXPECT_EQ(errorsBefore + c.unsaved, errors("[ERROR] onWrite Error persistence NOT saved"));
        EXPECT_EQ(c.changed && !c.readOnly ? text(stored(false)) : text(original), onDisk(key));
        if (c.readOnly) {
            ASSERT_TRUE(folder.setReadOnly(false));
        }
        qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + directory() + "\n");
    }
}
