// The Lifecycle interface of the lifecycle controller, called directly on the test's thread
// (the controller's own agent is not needed for answers and pushes).

#include "lifecycle/BLLifecycleController.h"

#include "RecordingClient.h"
#include "config/Configuration.h"
#include "core/Memory.h"
#include "fcallcpp/testing/CountingModel.h"
#include "qztest/LogCapture.h"
#include "qztest/AttributeProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using bl::mgr::lcm::BLLifecycleController;
using qz::base::log::LEVEL_DEBUG;
using qz::base::log::LEVEL_ERROR;
using Lifecycle = qz::iface::mgr::com::quellor::navigation::Lifecycle;
using Texts = std::vector<std::string>;

// Answer statuses of calls made through answerOf.
std::vector<int>& answers() {
    // Shared by all instantiations of recordAnswer: the routine is handed nothing but the record,
    // so the status has to travel through a static. It keeps its contents from one call to the
    // next until answerOf clears it.
    static std::vector<int> statuses;
    return statuses;
}
// Each record type gets its own instantiation, whose address goes into m_Routine. It reads
// m_Status at the moment the routine runs, so a status written afterwards is not seen.
template <class Record>
void recordAnswer(Record& record) {
    answers().push_back(record.m_Status);
}

template <class Record>
using Probe = qztest::AttributeProbe<Record>;

// One controller per test, with one registered client whose calls land in m_journal as text such
// as A.state(7). Nothing here runs a bring-up, so the system state stays 0 until a test or a call
// changes it.
class LifecycleOperationsTest : public ::testing::Test {
public:
    LifecycleOperationsTest() {
        // Done before the controller is built, so that values another test left in the shared
        // configuration cannot reach it.
        qz::base::config::Configuration::clear();
        m_controller.reset(
            new BLLifecycleController(qz::core::ResourcesBinder(&m_model, {}), nullptr, nullptr));
        m_client.setup(&m_journal, "A");
        m_controller->registerLifecycleClient(&m_client);
    }
    // The body runs before any member is destroyed, so the client is taken off the controller
    // while both still exist.
    ~LifecycleOperationsTest() override { m_controller->deregisterLifecycleClient(&m_client); }

    // Makes the call with the argument filled in; the status it was answered with, -1 for none.
    template <class Record>
    int answerOf(void (Lifecycle::*slot)(Lifecycle::Call<Record>),
                 std::function<void(Record&)> fill = {}, Record* out = nullptr) {
        Record record;
        record.m_Routine = &recordAnswer<Record>;
        if (fill) fill(record);
        // Cleared immediately before the call, so whatever is found afterwards belongs to it. An
        // empty list becomes -1, which keeps a call that was never answered apart from one
        // answered with status 0.
        answers().clear();
        (static_cast<Lifecycle&>(*m_controller).*slot)(Lifecycle::Call<Record>(&record));
        if (out != nullptr) *out = record;
        return answers().empty() ? -1 : answers().back();
    }

    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    std::vector<std::string> m_journal;
    lcmtest::RecordingClient m_client;
    // Declared last and therefore destroyed first: the controller's binder was made from the
    // address of m_model, so the model has to outlive it.
    std::unique_ptr<BLLifecycleController> m_controller;
};

// All rows run against the same controller, in table order. Stop comes last because it moves the
// system to state 7, while the log line checked below expects SetLanguage to be refused in state
// 0.
TEST_F(LifecycleOperationsTest, EveryOperationIsAnsweredAsItsKindRequires) {
    struct Case {
        const char* m_Name;
        std::function<int()> m_Call;
        int m_Status;  // 1 result, 2 error, 0 not processed
    };
    LifecycleOperationsTest& t = *this;
    const Case cases[] = {
        {"GetVersion", [&] { return t.answerOf(&Lifecycle::GetVersion); }, 1},
        {"GetNavigationVersion", [&] { return t.answerOf(&Lifecycle::GetNavigationVersion); }, 1},
        {"GetDBVersion without engine", [&] { return t.answerOf(&Lifecycle::GetDBVersion); }, 1},
        {"ApplySettings", [&] { return t.answerOf(&Lifecycle::ApplySettings); }, 1},
        {"DeactivateLimitedMode", [&] { return t.answerOf(&Lifecycle::DeactivateLimitedMode); }, 1},
        {"SetLanguage outside Ready", [&] { return t.answerOf(&Lifecycle::SetLanguage); }, 2},
        {"RestoreDefaultSettings outside Ready",
         [&] { return t.answerOf(&Lifecycle::RestoreDefaultSettings); }, 2},
        {"SetDisplayTimeOffset", [&] { return t.answerOf(&Lifecycle::SetDisplayTimeOffset); }, 1},
        {"SetDateFormat", [&] { return t.answerOf(&Lifecycle::SetDateFormat); }, 1},
        {"ConfigureLightMode", [&] { return t.answerOf(&Lifecycle::ConfigureLightMode); }, 1},
        {"SetDefaultPosition", [&] { return t.answerOf(&Lifecycle::SetDefaultPosition); }, 2},
        {"SetSystemPowerMode", [&] { return t.answerOf(&Lifecycle::SetSystemPowerMode); }, 2},
        {"SetTCUStatus", [&] { return t.answerOf(&Lifecycle::SetTCUStatus); }, 2},
        {"CopyUserProfileToUser", [&] { return t.answerOf(&Lifecycle::CopyUserProfileToUser); }, 2},
        {"SetSystemState", [&] { return t.answerOf(&Lifecycle::SetSystemState); }, 2},
        {"SetConfigItems", [&] { return t.answerOf(&Lifecycle::SetConfigItems); }, 2},
        {"SetUserProfile outside Ready", [&] { return t.answerOf(&Lifecycle::SetUserProfile); }, 2},
        {"SetVehicleModeType", [&] { return t.answerOf(&Lifecycle::SetVehicleModeType); }, 1},
        {"GetVehicleFuelType", [&] { return t.answerOf(&Lifecycle::GetVehicleFuelType); }, 1},
        {"SetWindowMode", [&] { return t.answerOf(&Lifecycle::SetWindowMode); }, 0},
        {"GetWindowMode", [&] { return t.answerOf(&Lifecycle::GetWindowMode); }, 0},
        {"FCallConnectTest", [&] { return t.answerOf(&Lifecycle::FCallConnectTest); }, 1},
        {"Stop", [&] { return t.answerOf(&Lifecycle::Stop); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(c.m_Status, c.m_Call());
    }
    EXPECT_TRUE(m_capture.has(LEVEL_DEBUG, "ERROR: SetTCUStatus not implemented"));
    EXPECT_TRUE(m_capture.has(LEVEL_ERROR, "got SetLanguage but system is in: 0"));
    // The refused user change broadcast nothing; the stop before the engine start drains at once.
    EXPECT_EQ((Texts{"A.state(7)"}), m_journal);
}

TEST_F(LifecycleOperationsTest, SystemVersionAndTheCallsThatNeedReady) {
    Lifecycle::GetSystemVersionRecord version;
    EXPECT_EQ(1, answerOf<Lifecycle::GetSystemVersionRecord>(&Lifecycle::GetSystemVersion, {},
                                                           &version));
    EXPECT_EQ("remotes/origin/dev/for_target", version.m_Result.SystemVersion);
    EXPECT_TRUE(m_capture.has(LEVEL_DEBUG, "GIT_TAG:remotes/origin/dev/for_target"));

    // Sets the state directly instead of driving the machine through a bring-up. With 3 in place,
    // the two calls that were answered with 2 in state 0 are answered with 1.
    m_controller->broadcastSystemState(3);
    EXPECT_EQ(1, answerOf(&Lifecycle::SetLanguage));
    // Has to follow SetLanguage: this call takes the system from 3 to 4, and both calls are to be
    // made while the state is 3.
    EXPECT_EQ(1, answerOf(&Lifecycle::SetUserProfile));
    EXPECT_EQ(4, m_controller->getSystemState()) << "the user change has begun";
}

TEST_F(LifecycleOperationsTest, LimitedModeReachesEveryClientWithItsFeatures) {
    struct LimitedClient : lcmtest::RecordingClient {
        void setLimitedMode(const bool& active,
                            const std::vector<RequiredFeature>& features) override {
            // A bool turns into 1 or 0 here, so activation with three features is noted as 1:3 and
            // deactivation, which passes an empty list, as 0:0.
            m_calls.push_back(std::to_string(active) + ":" + std::to_string(features.size()));
        }
        const char* getClientName() override { return "limited"; }
        std::vector<std::string> m_calls;
    } limited;
    m_controller->registerLifecycleClient(&limited);
    using Feature = lcmtest::RecordingClient::RequiredFeature;
    // The record type is spelled out because a lambda is not a std::function, and deduction from
    // that parameter would fail.
    EXPECT_EQ(1, answerOf<Lifecycle::ActivateLimitedModeRecord>(
                     &Lifecycle::ActivateLimitedMode, [](Lifecycle::ActivateLimitedModeRecord& r) {
                         r.m_Argument.requiredFeatures = {Feature::MAP_DISPLAY,
                                                          Feature::LOCATION_INPUT,
                                                          Feature::ROUTE_GUIDANCE};
                     }));
    EXPECT_EQ(1, answerOf(&Lifecycle::DeactivateLimitedMode));
    EXPECT_EQ((Texts{"1:3", "0:0"}), limited.m_calls);
    EXPECT_TRUE(m_capture.has(LEVEL_DEBUG, "Sending ActivateLimitedMode to all clients, type: 3"));
    // The client is a local of this test and the fixture's destructor removes only m_client, so it
    // has to be taken off before it goes out of scope.
    m_controller->deregisterLifecycleClient(&limited);
}

TEST_F(LifecycleOperationsTest, StateOfOperationReachesEveryRegistrationUntilItSignsOut) {
    Probe<Lifecycle::StateOfOperationRecord> first;
    Probe<Lifecycle::StateOfOperationRecord> second;
    // Signing in delivers the current value at once, which is the leading 0 in both expected
    // lists.
    m_controller->signInStateOfOperation(first.registration());
    m_controller->signInStateOfOperation(second.registration());
    m_controller->notifyHmiState(2);
    // Falls between the two notifications, so first gets 0 and 2 while second also gets the 1.
    // Signing out ends the registration as well, which ended() shows.
    m_controller->signOutStateOfOperation(&first.record);
    m_controller->notifyHmiState(1);
    auto states = [](const std::vector<Lifecycle::StateOfOperationStatus>& values) {
        std::vector<int> out;
        for (const auto& v : values) out.push_back(static_cast<int>(v.stateOfOperation));
        return out;
    };
    EXPECT_EQ((std::vector<int>{0, 2}), states(first.values()));
    EXPECT_EQ((std::vector<int>{0, 2, 1}), states(second.values()));
    EXPECT_TRUE(first.ended());
    EXPECT_FALSE(second.ended());
    m_controller->signOutStateOfOperation(&first.record);  // not in the list any more: ignored
    m_controller->signOutStateOfOperation(&second.record);
    EXPECT_TRUE(second.ended());
}

TEST_F(LifecycleOperationsTest, InitialValuesOfTheOtherAttributes) {
    Probe<Lifecycle::NotifyIsEngineerModeRecord> engineer;
    Probe<Lifecycle::DBVersionRecord> db;
    Probe<Lifecycle::SystemLanguageChangedRecord> language;
    Probe<Lifecycle::DistanceUnitChangedRecord> unit;
    Probe<Lifecycle::NotifyMarketRecord> market;
    m_controller->signInNotifyIsEngineerMode(engineer.registration());
    m_controller->signInDBVersion(db.registration());
    m_controller->signInSystemLanguageChanged(language.registration());
    m_controller->signInDistanceUnitChanged(unit.registration());
    m_controller->signInNotifyMarket(market.registration());
    // Stops the test when no value arrived, since reading element 0 of an empty list would be
    // undefined. The exact count also shows that one sign-in brings one push.
    ASSERT_EQ(1u, engineer.values().size());
    EXPECT_FALSE(engineer.values()[0].isEngineerMode);
    ASSERT_EQ(1u, db.values().size());
    EXPECT_EQ("", db.values()[0].DBVersion);
    ASSERT_EQ(1u, language.values().size());
    EXPECT_EQ(15, static_cast<int>(language.values()[0].LanguageCode));
    ASSERT_EQ(1u, unit.values().size());
    EXPECT_EQ(1, static_cast<int>(unit.values()[0].distanceUnit));
    ASSERT_EQ(1u, market.values().size());
    EXPECT_EQ(0, static_cast<int>(market.values()[0].market));
    m_controller->signOutNotifyIsEngineerMode(&engineer.record);
    m_controller->signOutDBVersion(&db.record);
    m_controller->signOutSystemLanguageChanged(&language.record);
    m_controller->signOutDistanceUnitChanged(&unit.record);
    m_controller->signOutNotifyMarket(&market.record);
}

TEST_F(LifecycleOperationsTest, DatabaseVersionIsTheLastFlaggedEntryElseTheFirst) {
    using Info = qz::sdk::com::quellor::pellium::common::NDSDBInfo;
    struct Case {
        const char* m_Name;
        std::vector<Info> m_Infos;
        const char* m_Version;
    };
    // In these rows the first number counts as flagged when its lowest bit is set: 1 and 3 do, 0
    // and 2 do not. So in the second row B wins although C comes later, because C has 2. The
    // version text is the name, a space and the last number; an empty list gives a blank name and
    // 0.
    const Case cases[] = {
        {"second flagged", {{0, "BASE", 1}, {1, "QZ_NDS", 7}}, "QZ_NDS 7"},
        {"two flagged: the last", {{1, "A", 1}, {3, "B", 2}, {2, "C", 3}}, "B 2"},
        {"none flagged: the first", {{0, "FIRST", 4}, {2, "SECOND", 5}}, "FIRST 4"},
        {"empty list", {}, " 0"},
    };
    Probe<Lifecycle::DBVersionRecord> db;
    m_controller->signInDBVersion(db.registration());
    // The same controller takes all replies one after another, so a row also shows that nothing of
    // the previous reply is kept: the empty list replaces FIRST 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_controller->onGetNDSDBInfo(c.m_Infos);
        ASSERT_FALSE(db.values().empty());
        EXPECT_EQ(c.m_Version, db.values().back().DBVersion);
    }
    EXPECT_EQ(5u, db.values().size()) << "the initial value and one push per reply";
    m_controller->signOutDBVersion(&db.record);
}

// The state machine lives in a block of the binder's memory model, and goes with the
// controller. A model without room for it leaves the controller without a machine: it says so,
// and nothing it is asked moves the system (here a stop, which otherwise broadcasts Stopped).
TEST(LifecycleStateMachine, ComesFromTheBindersMemoryModel) {
    struct Case {
        const char* m_Name;
        bool m_Refusing;
        bool m_Error;
        Texts m_Journal;
    };
    const Case cases[] = {
        {"room for it", false, false, {"A.state(7)"}},
        {"no room", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        qz::base::config::Configuration::clear();
        qztest::LogCapture capture;
        qz::iface::adaptor::fcallcpp::testing::CountingModel model;
        // Must come before the controller is built, because the block for the machine is requested
        // in the constructor.
        model.refuse(c.m_Refusing);
        Texts journal;
        lcmtest::RecordingClient client;
        client.setup(&journal, "A");
        {
            BLLifecycleController controller(qz::core::ResourcesBinder(&model, {}), nullptr, nullptr);
            EXPECT_EQ(c.m_Refusing ? 0 : 1, model.live());
            EXPECT_EQ(c.m_Error, capture.has(LEVEL_ERROR, "Error allocation StateMachineWrapperPtr"));
            controller.registerLifecycleClient(&client);
            Lifecycle::StopRecord stop;
            stop.m_Routine = &recordAnswer<Lifecycle::StopRecord>;
            static_cast<Lifecycle&>(controller).Stop(Lifecycle::Call<Lifecycle::StopRecord>(&stop));
            EXPECT_EQ(c.m_Journal, journal);
            controller.deregisterLifecycleClient(&client);
        }
        // Checked after the inner block has destroyed the controller: the one live block has to be
        // back in the model. In the refusing row the count was 0 all along.
        EXPECT_EQ(0, model.live());
    }
}

}  // namespace
