// The persistency manager deployed with the framework's timer manager: the write delay runs on
// a real timer subscription, and stopping the deployment writes out what is held.

#include "blpersistency/BLPersistencyManager.h"

#include "AgentTestSupport.h"
#include "StoreTestSupport.h"
#include "blpersistency/FilePersistency.h"
#include "config/Configuration.h"
#include "core/Procedure.h"
#include "core/StartupSync.h"
#include "deploy/Deploy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using bl::mgr::persistency::BLPersistencyManager;
using qz::app::deploy::Deploy;

namespace {

const char WITH_TIMER[] =
    R"({ "FinishTimeout": 5000, "DrainTimeout": 5000,
         "Instances": [ { "Name": "TimerManagerInstance" }, { "Name": "BLPersistencyManager" } ] })";
const char WITHOUT_TIMER[] = R"({ "Instances": [ { "Name": "BLPersistencyManager" } ] })";

constexpr std::chrono::seconds FAILURE_BOUND(20);

class PersistencyDeployment : public persisttest::StoreTest {
protected:
    void TearDown() override {
        stop();
        StoreTest::TearDown();
    }

    bool start(const char* script, const std::string& writeDelayUs) {
        qz::core::exec::WaitAllStartupSync().reset();
        qz::base::config::Configuration::loadString("[main]\nPersistenceWriteDelay = " +
                                                    writeDelayUs + "\n");
        m_deploy = Deploy::create();
        const bool started = m_deploy->start("persistency.json", script);
        for (const auto& info : m_deploy->getInstances()) {
            if (auto manager = std::dynamic_pointer_cast<BLPersistencyManager>(info.m_Manager)) {
                m_manager = manager;
            }
        }
        return started;
    }
    void stop() {
        if (!m_deploy) return;
        m_manager.reset();
        m_deploy->stop();
        m_deploy.reset();
    }

    // Runs the function on the manager's agent and waits for it.
    void onAgent(const std::function<void(BLPersistencyManager&)>& function) {
        BLPersistencyManager& manager = *m_manager;
        ASSERT_TRUE(persisttest::runOnAgent(manager.getAgent(), [&] { function(manager); }));
    }
    void write(const std::string& key, const std::string& value) {
        onAgent([&](BLPersistencyManager& manager) { EXPECT_TRUE(manager.write(key, bytes(value))); });
    }
    std::string onDisk(const std::string& storageKey) {
        BLPersistencyManager::Bytes out;
        if (!bl::mgr::persistency::FilePersistency(storageKey).read(out)) return "<none>";
        return std::string(out.begin(), out.end());
    }
    bool waitForDisk(const std::string& storageKey, const std::string& value) {
        const auto end = std::chrono::steady_clock::now() + FAILURE_BOUND;
        while (onDisk(storageKey) != value) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::shared_ptr<Deploy> m_deploy;
    std::shared_ptr<BLPersistencyManager> m_manager;
};

}  // namespace

TEST_F(PersistencyDeployment, HeldWritesReachTheirFileWhenTheDelayExpires) {
    ASSERT_TRUE(start(WITH_TIMER, "20000"));
    ASSERT_NE(nullptr, m_manager);
    write("k", "first");
    EXPECT_EQ("first", onDisk("k.User_0"));
    write("k", "second");
    write("k", "third");
    EXPECT_TRUE(waitForDisk("k.User_0", "third"));
}

TEST_F(PersistencyDeployment, StoppingTheDeploymentWritesWhatIsHeld) {
    ASSERT_TRUE(start(WITH_TIMER, "300000000"));
    ASSERT_NE(nullptr, m_manager);
    write("k", "first");
    write("k", "held");
    EXPECT_EQ("first", onDisk("k.User_0"));
    stop();
    EXPECT_EQ("held", onDisk("k.User_0"));
}

TEST_F(PersistencyDeployment, NeedsTheTimerManager) {
    EXPECT_FALSE(start(WITHOUT_TIMER, "300000000"));
    EXPECT_NE(nullptr, m_manager);
}
