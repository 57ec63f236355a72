// RestoreDefaultSettings and RestoreFactorySettings: the system-state check, the client resets,
// the persisted-data wipe and the calibration reset through the engine's command service.

#include "ConfigurationTestSupport.h"

namespace lcconfigtest {
namespace {

using Hooks = std::vector<std::string>;
using Lifecycle = BLConfigurationProviderImpl::LifecycleInterface;
namespace infos = bl::mgr::configuration::infos;

// A call record whose answer the test reads: answered once the routine has been taken.
template <class Record>
struct TestCall {
    // The routine starts as an empty callable because answered() takes a null routine as the sign
    // of an answer; without it a fresh call would already look answered.
    TestCall() {
        record.m_Routine = [](Record&) {};
    }
    // The handle points at the member record, so this object must stay alive for as long as a
    // provider may still answer the call.
    qz::comm::InterfaceBase::Call<Record> handle() { return qz::comm::InterfaceBase::Call<Record>(&record); }
    bool answered() const { return record.m_Routine == nullptr; }
    int status() const { return record.m_Status; }
    Record record;
};
using DefaultsCall = TestCall<Lifecycle::RestoreDefaultSettingsRecord>;
using FactoryCall = TestCall<Lifecycle::RestoreFactorySettingsRecord>;
const int RESULT = 1;
const int ERROR = 2;

// The doubled backslashes are C++ escapes, so the expected name holds single ones. Name and
// content are compared for equality with the arguments of the engine request.
const std::string CALIBRATION_NAME = "\\qz_pellium\\mgr\\posphysical\\command.json";
const std::string CALIBRATION_CONTENT = "{ \"Command\": { \"Name\": \"ResetCalibration\" } }";

// Only state 3 lets a request through. There, groups 0, 2 and 3 each reach the clients as a single
// reset, while 5 and -1 reach nobody, leave a log line and are still answered with RESULT. States
// 1 and 7 give ERROR before the group matters.
TEST_F(ConfigurationTest, DefaultSettingsResetOneGroupInEveryClientOnlyWhenReady) {
    struct Case {
        int32_t state;
        int32_t group;
        Hooks hooks;
        int status;
        const char* line;
        int level;
    };
    const Case cases[] = {
        {3, 0, {"reset 0"}, RESULT, "Sending resetOperation to all clients, type: 0", LEVEL_DEBUG},
        {3, 2, {"reset 2"}, RESULT, "Sending resetOperation to all clients, type: 2", LEVEL_DEBUG},
        {3, 3, {"reset 3"}, RESULT, "Sending resetOperation to all clients, type: 3", LEVEL_DEBUG},
        {3, 5, {}, RESULT, "ERROR: RestoreDefaultSettings not implemented for type: 5", LEVEL_DEBUG},
        {3, -1, {}, RESULT, "ERROR: RestoreDefaultSettings not implemented for type: -1", LEVEL_DEBUG},
        {1, 2, {}, ERROR, "got RestoreDefaultSettings but system is in: 1", LEVEL_ERROR},
        {7, 0, {}, ERROR, "got RestoreDefaultSettings but system is in: 7", LEVEL_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.group));
        qztest::LogCapture log;
        // All rows share the fixture's provider, so the hooks of the row before must go or they
        // would show up in this row's comparison.
        m_provider.m_hooks.clear();
        m_provider.m_systemState = c.state;
        DefaultsCall call;
        // The cast from a plain number lets rows pass groups the provider does not implement, such
        // as 5 and -1.
        call.record.m_Argument.settingsGroup = static_cast<infos::SettingsGroup>(c.group);
        m_provider.restoreDefaultSettings(call.handle());
        EXPECT_EQ(m_provider.m_hooks, c.hooks);
        EXPECT_TRUE(call.answered());
        EXPECT_EQ(call.status(), c.status);
        EXPECT_TRUE(log.has(c.level, c.line));
    }
}

// Each row runs in two stages. The request itself sends the calibration command (for ALL only),
// the wipe and the client reset, and leaves the call open; the persistency's answer then closes it
// with RESULT or ERROR.
TEST_F(ConfigurationTest, FactoryResetWipesResetsClientsAndAnswersWithTheWipesOutcome) {
    struct Case {
        const char* name;
        infos::RestoreType type;
        bool calibration;
        // Plays the persistency's answer by calling the provider directly, which lets the test
        // look at the call while it is still open.
        std::function<void(BLConfigurationProviderImpl&)> persistencyAnswer;
        int status;
    };
    const Case cases[] = {
        {"user data, wiped", infos::RestoreType::USER_DATA, false,
         [](auto& p) { p.onPersistencyRestoreFactorySettings(); }, RESULT},
        {"all, wiped", infos::RestoreType::ALL, true,
         [](auto& p) { p.onPersistencyRestoreFactorySettings(); }, RESULT},
        {"all, wipe failed", infos::RestoreType::ALL, true,
         [](auto& p) { p.onPersistencyRestoreFactorySettingsError(); }, ERROR},
        {"user data, wipe not processed", infos::RestoreType::USER_DATA, false,
         [](auto& p) { p.onPersistencyRestoreFactorySettingsNotProcessed(); }, ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the last row, which expects no delegate request, would still find those of
        // the two ALL rows before it.
        clearJournal();
        qztest::LogCapture log;
        m_provider.m_hooks.clear();
        FactoryCall call;
        call.record.m_Argument.restoreType = c.type;
        call.record.m_Argument.userProfileGroup = infos::UserProfileGroup::ALL_USERS;
        m_provider.restoreFactorySettings(call.handle());

        // The calibration command goes out before the wipe; each client gets 4 and then 0.
        EXPECT_EQ(m_provider.m_hooks, (Hooks{"persistency restore", "reset 4,0"}));
        const auto delegates = requests("mpd::MpdConsumer", "delegate");
        if (c.calibration) {
            EXPECT_EQ(delegates,
                      (std::vector<std::vector<std::string>>{{CALIBRATION_NAME, CALIBRATION_CONTENT}}));
            EXPECT_TRUE(log.has(LEVEL_DEBUG, "Delegate calibration reset, name: " + CALIBRATION_NAME +
                                                 ", content: " + CALIBRATION_CONTENT));
        } else {
            EXPECT_TRUE(delegates.empty());
        }
        EXPECT_TRUE(log.has(LEVEL_DEBUG, "Sending resetOperation to all clients, type: " +
                                             std::to_string(static_cast<int>(c.type))));
        // The wipe has been requested but not answered, so the caller must not have a status yet.
        EXPECT_FALSE(call.answered());

        c.persistencyAnswer(m_provider);
        EXPECT_TRUE(call.answered());
        EXPECT_EQ(call.status(), c.status);
        // Comparing two booleans checks both directions: the line must be there after a successful
        // wipe and absent after a failed or unprocessed one.
        EXPECT_EQ(log.has(LEVEL_DEBUG, "onRestoreFactorySettings Successful"), c.status == RESULT);
        // The engine's answer to the command is only logged.
        if (c.calibration) {
            // The engine's reply reaches the provider only when the listener is drained, so the
            // test has to drain until the line appears. The call was already answered above
            // without it.
            EXPECT_TRUE(drainUntil([&] { return log.has(LEVEL_DEBUG, "onDelegate"); }));
        }
    }
}

// The state check comes before every step: in state 7 the call gets ERROR, and neither a hook nor
// an engine request is recorded.
TEST_F(ConfigurationTest, FactoryResetOutsideReadyDoesNothing) {
    m_provider.m_systemState = 7;
    FactoryCall call;
    call.record.m_Argument.restoreType = infos::RestoreType::ALL;
    m_provider.restoreFactorySettings(call.handle());
    EXPECT_TRUE(m_log.has(LEVEL_ERROR, "got RestoreFactorySettings but system is in: 7"));
    EXPECT_EQ(call.status(), ERROR);
    EXPECT_TRUE(m_provider.m_hooks.empty());
    EXPECT_TRUE(requests("mpd::MpdConsumer", "delegate").empty());
}

// With nobody to wipe the data there is no answer to wait for, so the call gets RESULT within the
// request itself, and the client reset is the only hook left.
TEST_F(ConfigurationTest, FactoryResetWithoutPersistencyOrEngineSkipsThoseSteps) {
    RecordingProvider provider;  // no engine services
    provider.m_persistencyHeld = false;
    FactoryCall call;
    call.record.m_Argument.restoreType = infos::RestoreType::ALL;
    provider.restoreFactorySettings(call.handle());
    EXPECT_EQ(provider.m_hooks, Hooks{"reset 4,0"});
    EXPECT_EQ(call.status(), RESULT);
    EXPECT_TRUE(requests("mpd::MpdConsumer", "delegate").empty());
}

// Waiting calls form a queue. The first answer (success) closes the first call, the second (error)
// closes the second, and the third is still open when the provider is destroyed, which answers it
// with ERROR.
TEST_F(ConfigurationTest, FactoryResetsWaitingForTheWipeAreAnsweredInOrderOrAtDestruction) {
    // Declared outside the block so that they outlive the provider, whose destruction still writes
    // an answer into the third record.
    FactoryCall first, second, third;
    {
        RecordingProvider provider;
        provider.restoreFactorySettings(first.handle());
        provider.restoreFactorySettings(second.handle());
        provider.restoreFactorySettings(third.handle());
        provider.onPersistencyRestoreFactorySettings();
        EXPECT_EQ(first.status(), RESULT);
        EXPECT_FALSE(second.answered());
        provider.onPersistencyRestoreFactorySettingsError();
        EXPECT_EQ(second.status(), ERROR);
        EXPECT_FALSE(third.answered());
    }
    EXPECT_TRUE(third.answered());
    EXPECT_EQ(third.status(), ERROR);
    // An answer with nothing waiting is only logged.
    m_provider.onPersistencyRestoreFactorySettings();
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "onRestoreFactorySettings Successful"));
}

}  // namespace
}  // namespace lcconfigtest
