// The persistency manager as its users reach it: deployed beside the framework's timer manager,
// through client objects of the two providers it publishes, with recording listeners.

#include "blpersistency/BLPersistencyManager.h"

#include "AgentTestSupport.h"
#include "StoreTestSupport.h"
#include "application/Conjunction.h"
#include "blpersistency/FilePersistency.h"
#include "config/Configuration.h"
#include "core/Procedure.h"
#include "core/StartupSync.h"
#include "log/Context.h"
#include "deploy/Deploy.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "idl/fcallcpp/persistency/PersistencyControlProvider.h"
#include "idl/testing/pellium/common/Persistence.h"
#include "idl/testing/persistency/PersistencyControl.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <memory>
#include <string>
#include <thread>

using bl::mgr::persistency::BLPersistencyManager;
using qz::app::deploy::Deploy;

namespace {

namespace common = qz::sdk::com::quellor::pellium::common;
namespace control = qz::sdk::com::quellor::persistency;
using PersistenceListener =
    qz::iface::testing::com::quellor::pellium::common::PersistenceRecordingListener;
using ControlListener =
    qz::iface::testing::com::quellor::persistency::PersistencyControlRecordingListener;
using Profile = qz::sdk::com::quellor::navigation::CommonTypes::UserProfile;
using ModeValue = control::PersistencyControlTypes::Mode;

void* token(int n) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(n)); }

const char SCRIPT[] =
    R"({ "FinishTimeout": 5000, "DrainTimeout": 5000,
         "Instances": [ { "Name": "TimerManagerInstance" }, { "Name": "BLPersistencyManager" } ] })";

// A listener that notes the thread its status pushes run on.
class ThreadNotingListener : public PersistenceListener {
public:
    void onStatus(common::PersistenceTypes::Status status) override {
        statusThread = std::this_thread::get_id();
        PersistenceListener::onStatus(status);
    }
    std::atomic<std::thread::id> statusThread{};
};

class PersistenceService : public persisttest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        qz::core::exec::WaitAllStartupSync().reset();
        m_deploy = Deploy::create();
        ASSERT_TRUE(m_deploy->start("persistency.json", SCRIPT));
        for (const auto& info : m_deploy->getInstances()) {
            if (std::dynamic_pointer_cast<BLPersistencyManager>(info.m_Manager)) m_info = &info;
        }
        ASSERT_NE(nullptr, m_info);
        m_persistence = published<BLPersistencyManager::PersistenceProvider>();
        m_control = published<BLPersistencyManager::PersistencyControlProvider>();
        ASSERT_TRUE(m_persistence && m_control);
        m_controlClient = m_control->createClient();
        ASSERT_TRUE(m_controlClient);
        m_controlClient->addListener(&m_controlListener);
    }
    void TearDown() override {
        for (auto& client : m_clients) client->reset();
        if (m_controlClient) m_controlClient->reset();
        m_clients.clear();
        m_controlClient.reset();
        m_persistence.reset();
        m_control.reset();
        m_info = nullptr;
        if (m_deploy) m_deploy->stop();
        m_deploy.reset();
        StoreTest::TearDown();
    }

    template <class Provider>
    std::shared_ptr<Provider> published() {
        for (const auto& entry : m_info->m_Provided) {
            if (entry.first != qz::app::manager::resourceName<Provider>()) continue;
            auto* pointer =
                dynamic_cast<qz::app::manager::PointerConjunction<Provider>*>(entry.second.get());
            if (pointer) return pointer->getPointer();
        }
        return nullptr;
    }
    // Listeners outlive the clients, which TearDown resets.
    common::Persistence* client(PersistenceListener& listener) {
        m_clients.push_back(m_persistence->createClient());
        m_clients.back()->addListener(&listener);
        return m_clients.back().get();
    }
    void setMode(ModeValue mode, int tag) {
        m_controlClient->SetMode(mode, token(tag));
        ASSERT_TRUE(m_controlListener.waitFor("onSetMode", ++m_modeAnswers));
    }
    std::thread::id managerThread() {
        return persisttest::agentThread(m_info->m_Manager->getAgent());
    }
    std::string onDisk(const std::string& storageKey) {
        BLPersistencyManager::Bytes out;
        if (!bl::mgr::persistency::FilePersistency(storageKey).read(out)) return "<none>";
        return std::string(out.begin(), out.end());
    }

    std::shared_ptr<Deploy> m_deploy;
    const qz::app::deploy::DeployInfo* m_info = nullptr;
    std::shared_ptr<BLPersistencyManager::PersistenceProvider> m_persistence;
    std::shared_ptr<BLPersistencyManager::PersistencyControlProvider> m_control;
    std::vector<BLPersistencyManager::PersistenceProvider::ClientPtr> m_clients;
    BLPersistencyManager::PersistencyControlProvider::ClientPtr m_controlClient;
    ControlListener m_controlListener;
    std::size_t m_modeAnswers = 0;
    ThreadNotingListener m_first, m_second;
};

}  // namespace

TEST_F(PersistenceService, PublishesBothInterfacesThenBothProviders) {
    using qz::app::manager::resourceName;
    ASSERT_EQ(4u, m_info->m_Provided.size());
    const struct {
        std::string name;
        const char* kind;
    } expected[] = {
        {resourceName<BLPersistencyManager::PersistenceInterface>(), "PROXY"},
        {resourceName<BLPersistencyManager::ControlInterface>(), "PROXY"},
        {resourceName<BLPersistencyManager::PersistenceProvider>(), "POINTER"},
        {resourceName<BLPersistencyManager::PersistencyControlProvider>(), "POINTER"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].name, m_info->m_Provided[i].first) << i;
        EXPECT_EQ(expected[i].kind, m_info->m_Provided[i].second->kindText()) << i;
        EXPECT_EQ("", m_info->m_Provided[i].second->taste()) << i;
    }
}

// Values go to the file of the current profile and come back to the token that asked; a
// failed read reaches only the client that issued it.
TEST_F(PersistenceService, ReadWriteAndClearAnswerTheirOwnClient) {
    PersistenceListener& first = m_first;
    PersistenceListener& second = m_second;
    common::Persistence* a = client(first);
    common::Persistence* b = client(second);
    a->Write("bl_mgr_map_settings", bytes("map"), token(1));
    ASSERT_TRUE(first.waitFor("onWrite"));
    EXPECT_EQ(token(1), first.events("onWrite")[0].token);
    EXPECT_EQ("map", onDisk("bl_mgr_map_settings.User_0"));
    EXPECT_EQ(0600u, mode(fileOf("bl_mgr_map_settings.User_0")));

    a->Read("bl_mgr_map_settings", token(2));
    a->Read("missing", token(3));
    ASSERT_TRUE(first.waitFor("onReadError"));
    ASSERT_TRUE(first.waitFor("onRead"));
    EXPECT_EQ(token(2), first.events("onRead")[0].token);
    EXPECT_EQ("data=[109, 97, 112]", first.events("onRead")[0].arguments);
    EXPECT_EQ(token(3), first.events("onReadError")[0].token);

    b->Clear("bl_mgr_map_settings", true, token(4));
    ASSERT_TRUE(second.waitFor("onClear"));
    EXPECT_EQ(token(4), second.events("onClear")[0].token);
    EXPECT_FALSE(exists(fileOf("bl_mgr_map_settings.User_0")));
    EXPECT_TRUE(second.events("onRead").empty());
    EXPECT_TRUE(second.events("onReadError").empty());
    EXPECT_TRUE(first.events("onClear").empty());
}

// One subscription per client however often it subscribes; every client gets its own pushes,
// and they run on the manager's agent.
TEST_F(PersistenceService, EachClientHasOneStatusSubscriptionServedOnTheManagersAgent) {
    ThreadNotingListener& first = m_first;
    ThreadNotingListener& second = m_second;
    common::Persistence* a = client(first);
    common::Persistence* b = client(second);
    a->subscribeStatus();
    a->subscribeStatus();
    b->subscribeStatus();
    ASSERT_TRUE(first.waitFor("onStatus"));
    ASSERT_TRUE(second.waitFor("onStatus"));
    setMode(ModeValue::READ_ONLY, 1);
    setMode(ModeValue::NORMAL, 2);
    ASSERT_TRUE(first.waitFor("onStatus", 3));
    ASSERT_TRUE(second.waitFor("onStatus", 3));
    for (PersistenceListener* listener : {&first, &second}) {
        const auto pushes = listener->events("onStatus");
        ASSERT_EQ(3u, pushes.size());
        EXPECT_EQ("status=NONE", pushes[0].arguments);
        EXPECT_EQ("status=READ_ONLY", pushes[1].arguments);
        EXPECT_EQ("status=READ_WRITE", pushes[2].arguments);
    }

    const std::thread::id agentThread = managerThread();
    EXPECT_EQ(agentThread, first.statusThread.load());
    EXPECT_EQ(agentThread, second.statusThread.load());

    a->unsubscribeStatus();
    setMode(ModeValue::WRITE_THROUGH, 3);
    ASSERT_TRUE(second.waitFor("onStatus", 4));
    EXPECT_EQ(3u, first.events("onStatus").size());
    EXPECT_TRUE(first.events("onStatusError").empty());
}

// The profile changes only while the status is NONE; later reads use the new profile's files.
// Copying a profile is refused rather than reported as done.
TEST_F(PersistenceService, ProfileChangesOnlyWhileStoppedAndSelectsTheFiles) {
    PersistenceListener& listener = m_first;
    common::Persistence* persistence = client(listener);
    ASSERT_TRUE(bl::mgr::persistency::FilePersistency("k.User_2").write(bytes("two")));
    setMode(ModeValue::NORMAL, 1);
    m_controlClient->SetUserProfile(Profile::USER_PROFILE__2, token(2));
    ASSERT_TRUE(m_controlListener.waitFor("onSetUserProfileError"));
    EXPECT_TRUE(m_Log.contains(qz::base::log::LEVEL_ERROR,
                               "Tried to set User while not in State NONE!"));

    setMode(ModeValue::STOPPED, 3);
    m_controlClient->SetUserProfile(Profile::USER_PROFILE__2, token(4));
    ASSERT_TRUE(m_controlListener.waitFor("onSetUserProfile"));
    EXPECT_EQ(token(4), m_controlListener.events("onSetUserProfile")[0].token);
    persistence->Read("k", token(5));
    ASSERT_TRUE(listener.waitFor("onRead"));
    EXPECT_EQ("data=[116, 119, 111]", listener.events("onRead")[0].arguments);

    m_controlClient->CopyUserProfile(Profile::USER_PROFILE__1, token(6));
    ASSERT_TRUE(m_controlListener.waitFor("onCopyUserProfileError"));
}

// A factory restore that cannot list the directory answers with an error, and writes stay
// refused; a restore that works answers with a result and removes the files.
TEST_F(PersistenceService, FactoryRestoreAnswersItsOutcome) {
    PersistenceListener& listener = m_first;
    common::Persistence* persistence = client(listener);
    persistence->Write("k", bytes("v"), token(1));
    ASSERT_TRUE(listener.waitFor("onWrite"));
    m_controlClient->RestoreFactorySettings(token(2));
    ASSERT_TRUE(m_controlListener.waitFor("onRestoreFactorySettings"));
    EXPECT_FALSE(exists(fileOf("k.User_0")));

    qz::base::config::Configuration::clear();
    m_controlClient->RestoreFactorySettings(token(3));
    ASSERT_TRUE(m_controlListener.waitFor("onRestoreFactorySettingsError"));
    persistence->Write("k", bytes("v"), token(4));
    ASSERT_TRUE(listener.waitFor("onWriteError"));
    EXPECT_EQ(token(4), listener.events("onWriteError")[0].token);
}

// A client let go only after the deployment has stopped its agents, as on a slow stop where a
// controller releases its client late: the Status sign-out can never reach the manager, and
// neither the subscription nor the client (nor the agent it reports on) is left behind.
TEST_F(PersistenceService, AClientResetAfterTheAgentsStoppedLeavesNothingBehind) {
    common::Persistence* persistence = client(m_first);
    persistence->subscribeStatus();
    ASSERT_TRUE(m_first.waitFor("onStatus"));
    BLPersistencyManager::PersistenceProvider::ClientPtr late = m_clients.back();
    m_clients.clear();
    bool stopped = false;
    m_deploy->setAgentsStoppedHook([&, agent = m_info->m_Manager->getAgent()] {
        qz::core::exec::Procedure probe([](bool) {});
        stopped = !agent.post(probe);
        late->removeListener(&m_first);
        late->reset();
    });
    m_controlClient->reset();
    m_controlClient.reset();
    m_persistence.reset();
    m_control.reset();
    m_info = nullptr;
    m_deploy->stop();
    ASSERT_TRUE(stopped) << "the manager's agent had stopped before the reset";
    EXPECT_EQ(1, late.useCount()) << "nothing but the test holds the client";
    late.reset();
    m_deploy.reset();
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(0, __lsan_do_recoverable_leak_check()) << "LeakSanitizer found blocks left behind";
#endif
}
