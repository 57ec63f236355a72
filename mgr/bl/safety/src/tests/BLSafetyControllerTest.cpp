// The safety controller against the stand-in engine, on the main manager's agent as the main
// manager runs it: settings take effect when applied, the wrong-way detection follows the
// engine's position statuses through its four states, the HMI clears events and cancels the
// warning, and a finished wrong-way drive leaves the warning ready for the next one.

#include "safety/BLSafetyController.h"

#include "FakePosition.h"
#include "FakeTts.h"
#include "guidancetest/FakeGuidanceController.h"
#include "routetest/FakeRouteController.h"
#include "idl/testing/navigation/ExtCanMsgService.h"
#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/testing/StandInEngineTest.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/CaseName.h"
#include "qztest/ManualTimers.h"
#include "qztest/Agents.h"
#include "qztest/AttributeProbe.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::safety::BLSafetyController;
using State = bl::mgr::safety::WrongWayDetectionStateHolder::State;
using SafetyExtension = navigation::SafetyExtension;

template <class Record>
using Probe = qztest::AttributeProbe<Record>;

const std::uint32_t WRONG_WAY = pellium::pos::POS_STATUS_FLAG_WRONG_WAY;
using TimerMgr = qz::iface::mgr::system::timer::TimerMgr;

using qztest::ManualTimers;

class SafetyControllerTest : public bltest::StandInEngineTest {
protected:
    void SetUp() override { start("[IVI_REG_ENABLE]\nwarning=true\n[engineering]\nenabled=true\n"); }

    void start(const std::string& configuration) {
        control::reset();
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(configuration);
        m_client = qz_sdk_createPelliumClient();
        const char* arguments[] = {"qz_pellium_client"};
        m_client->start(1, arguments);
        for (auto availability : {control::Availability::AVAILABLE}) {
            control::setAvailability<pellium::pos::Positioning>(availability);
            control::setAvailability<pellium::warning::Warning>(availability);
            control::setAvailability<pellium::vics::DSSSService>(availability);
            control::setAvailability<pellium::roadbook::Roadbook>(availability);
        }
        ASSERT_NO_FATAL_FAILURE(startEngine());
        onMain([this] {
            const qz::core::ResourcesBinder binder(&m_model, m_main);
            m_safety.reset(new BLSafetyController(binder, &m_factory, &m_tts, nullptr,
                                                  [this] { return m_now.load(); }));
            m_safety->setPositionController(&m_position, &m_position);
            m_safety->setGuidanceController(&m_guidance);
            m_safety->setRouteController(&m_route);
            m_safety->setTimerMgr(qz::comm::DynamicProxy<TimerMgr>(qz::comm::LocalProxy<TimerMgr>(
                m_main, qz::core::AutoPtr<TimerMgr>(&m_timers, nullptr))));
            m_safety->signInSafetySettings(m_settings.registration());
            m_safety->signInSafeDrivingEventFlags(m_events.registration());
            m_safety->onStart();
        });
        ASSERT_TRUE(waitOnMain([this] { return m_safety->getOperationState() == 3; }));
        // The stand-in reports the vehicle once subscribed; the statuses of a test follow it.
        if (configuration.find("warning=true") != std::string::npos) {
            ASSERT_TRUE(waitOnMain([this] { return m_safety->posStatusCount() == 1; }));
        }
    }

    void TearDown() override {
        if (m_safety) onMain([this] { m_safety->onStop(0); });
        m_agents.stop();
        m_safety.reset();
        releaseEngine();
    }

    // One position status from the engine, handled once the controller saw it.
    void status(std::uint32_t flags, float speed) {
        pellium::pos::PosStatus s;
        s.m_Flags = flags;
        s.m_Speed = speed;
        s.m_RoadClass = pellium::pos::POS_ROAD_CLASS_OTHER;
        std::size_t before = 0;
        onMain([&] { before = m_safety->posStatusCount(); });
        ASSERT_TRUE(control::notify<pellium::pos::Positioning>(
            [s](pellium::pos::Positioning::IListener& l) { l.onPosStatus(s); }));
        ASSERT_TRUE(waitOnMain([&] { return m_safety->posStatusCount() > before; }));
    }

    State state() {
        State s = State::IDLE;
        onMain([&] { s = m_safety->wrongWayState(); });
        return s;
    }
    std::uint32_t lastEvents() const {
        auto values = m_events.values();
        return values.empty() ? 0xFFFFFFFFu : values.back().m_safeDrivingEventFlags;
    }

    template <class Record>
    int call(void (SafetyExtension::*slot)(qz::comm::InterfaceBase::Call<Record>),
             std::function<void(Record&)> fill) {
        auto record = std::make_shared<Record>();
        record->m_Routine = [](Record&) {};
        fill(*record);
        onMain([&] { (m_safety.get()->*slot)(qz::comm::InterfaceBase::Call<Record>(record.get())); });
        return record->m_Status;
    }
    // A DSSS debug command as the engineering proxy hands it on; true when the controller
    // answers the call with a result and an empty text.
    bool debugCommand(const std::string& command) {
        using Record = BLSafetyController::DebugCommandRecord;
        auto record = std::make_shared<Record>();
        record->m_Routine = [](Record&) {};
        record->m_Argument.debugInterface =
            navigation::EngineeringInfos::DebugInterface::DEBUGINTERFACE_DSSS;
        record->m_Argument.debugCommand = command;
        record->m_Result.debugCommandResult = "unset";
        onMain([&] { m_safety->executeDebugCommand(qz::comm::InterfaceBase::Call<Record>(record.get())); });
        return record->m_Status == Record::STATUS_RESULT && record->m_Result.debugCommandResult.empty();
    }
    void updateSettings(const BLSafetyController::Settings& settings) {
        EXPECT_EQ(1, call<SafetyExtension::UpdateSettingsRecord>(
                         &SafetyExtension::UpdateSettings,
                         [&](SafetyExtension::UpdateSettingsRecord& r) { r.m_Argument.m_settings = settings; }));
    }
    BLSafetyController::Settings current() {
        BLSafetyController::Settings s;
        onMain([&] { s = BLSafetyController::toInterface(m_safety->getSafetySettings()); });
        return s;
    }
    // The HMI's switch of the speed-limit reminder, applied.
    void switchReminder(bool on) {
        BLSafetyController::Settings settings = current();
        settings.m_speedLimitReminderSettings.m_isSwitchOn = on;
        updateSettings(settings);
        onMain([this] { m_safety->applySettings(0); });
    }

    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    CInterfaceFactory m_factory;
    safetytest::FakeTts m_tts;
    guidancetest::FakeGuidanceController m_guidance;
    routetest::FakeRouteController m_route;
    // The position controller (on the main agent only) and the reminder's clock.
    safetytest::FakePosition m_position;
    std::atomic<std::uint64_t> m_now{1000000};
    ManualTimers m_timers;
    Probe<SafetyExtension::SafetySettingsRecord> m_settings;
    Probe<SafetyExtension::SafeDrivingEventFlagsRecord> m_events;
    std::unique_ptr<BLSafetyController> m_safety;
};

TEST_F(SafetyControllerTest, PublishesTheDefaultsAndAppliesAnUpdateOnlyWhenApplied) {
    auto values = m_settings.values();
    ASSERT_FALSE(values.empty());
    const auto& defaults = values.back().m_safetySettings;
    EXPECT_TRUE(defaults.m_curveInformationEnabled);
    EXPECT_TRUE(defaults.m_wrongDirectionOnFreewayWarningEnabled);
    EXPECT_FALSE(defaults.m_speedLimitReminderSettings.m_isSwitchOn);
    EXPECT_EQ(120u, defaults.m_speedLimitReminderSettings.m_highwaySpeed);
    EXPECT_EQ(80u, defaults.m_speedLimitReminderSettings.m_expresswaySpeed);
    EXPECT_EQ(60u, defaults.m_speedLimitReminderSettings.m_normalwaySpeed);

    BLSafetyController::Settings settings = defaults;
    settings.m_speedLimitReminderSettings.m_isSwitchOn = true;
    settings.m_speedLimitReminderSettings.m_normalwaySpeed = 30;
    settings.m_railroadCrossingInformationEnabled =
        navigation::SafetyExtensionTypes::RailroadCrossingInformationMode::NONE;
    const std::size_t pushed = m_settings.values().size();
    updateSettings(settings);
    EXPECT_EQ(pushed, m_settings.values().size());
    onMain([this] { m_safety->applySettings(0); });
    values = m_settings.values();
    ASSERT_EQ(pushed + 1, values.size());
    EXPECT_EQ(30u, values.back().m_safetySettings.m_speedLimitReminderSettings.m_normalwaySpeed);
    EXPECT_EQ(navigation::SafetyExtensionTypes::RailroadCrossingInformationMode::NONE,
              values.back().m_safetySettings.m_railroadCrossingInformationEnabled);
    bool running = false;
    onMain([&] { running = m_safety->speedWarningHandler().isRunning(); });
    EXPECT_TRUE(running);
    // Nothing changed: nothing more is applied.
    updateSettings(settings);
    onMain([this] { m_safety->applySettings(0); });
    EXPECT_EQ(pushed + 1, m_settings.values().size());
}

// The states one drive goes through, status by status: (flags, speed) -> state, event set,
// warnings spoken so far.
// A client of the guidance and the route controller from its start to its stop, and again
// after a new start.
TEST_F(SafetyControllerTest, FollowsGuidanceAndTheRouteControllerWhileItRuns) {
    auto registered = [this] {
        bool guidance = false;
        bool route = false;
        onMain([&] {
            const auto& clients = m_guidance.clients;
            guidance = std::find(clients.begin(), clients.end(),
                                 static_cast<bl::mgr::guidance::IGuidanceCtrlClient*>(m_safety.get())) !=
                       clients.end();
            route = m_route.clients.count(static_cast<bl::mgr::route::IRouteCtrlClient*>(m_safety.get())) != 0;
        });
        return std::make_pair(guidance, route);
    };
    EXPECT_EQ(registered(), std::make_pair(true, true));
    onMain([this] { m_safety->onStop(0); });
    EXPECT_EQ(registered(), std::make_pair(false, false));
    onMain([this] { m_safety->onStart(); });
    ASSERT_TRUE(waitOnMain([this] { return m_safety->getOperationState() == 3; }));
    EXPECT_EQ(registered(), std::make_pair(true, true));
}

TEST_F(SafetyControllerTest, WrongWayDetectionFollowsTheDrive) {
    struct Step {
        std::uint32_t flags;
        float speed;
        State state;
        std::uint32_t events;
        std::size_t spoken;
    };
    const Step steps[] = {
        {0, 50, State::IDLE, 0, 0},
        {0x2, 50, State::IDLE, 0, 0},              // the other algorithm's bit
        {WRONG_WAY, 0, State::STOP, 1, 0},         // standing: flagged, silent
        {WRONG_WAY, 0.00005F, State::STOP, 1, 0},  // still standing
        {WRONG_WAY, 0.0002F, State::ACTIVE, 1, 1}, // moving off: spoken
        {WRONG_WAY, 50, State::ACTIVE, 1, 1},
        {WRONG_WAY, 0, State::STOP, 1, 1},
        {WRONG_WAY, 40, State::ACTIVE, 1, 2},
        {0, 40, State::IDLE, 0, 2},                // over: cleared, ready for the next one
        {WRONG_WAY, 40, State::ACTIVE, 1, 3},
    };
    for (const Step& step : steps) {
        status(step.flags, step.speed);
        EXPECT_EQ(step.state, state()) << step.flags << " at " << step.speed;
        EXPECT_EQ(step.events, lastEvents() & 1u) << step.flags << " at " << step.speed;
        EXPECT_EQ(step.spoken, m_tts.functions().size()) << step.flags << " at " << step.speed;
    }
    for (const std::string& function : m_tts.functions()) EXPECT_EQ("wrong_way", function);
}

// DSSS information ahead, as the engineering menu's debug command hands it in: the nearest
// state's kinds become events (the earlier one on a tie) and are announced; an empty state
// clears them. Each step: command -> events pushed, function spoken ("" none).
TEST_F(SafetyControllerTest, DsssInformationBecomesEventsAndAnnouncements) {
    BLSafetyController::Settings settings = current();
    settings.m_DSSSIRBeaconInformationEnabled = true;
    updateSettings(settings);
    onMain([this] { m_safety->applySettings(0); });
    struct Step {
        const char* command;
        std::uint32_t events;
        const char* spoken;
    };
    const Step steps[] = {
        {"ServiceAvailable 120 1", 32, "traffic_light"},
        {"ServiceAvailable 80 6", 16 | 64, "stop_sign"},
        {"ServiceAvailable 80 4", 64, "rear_end"},
        {"ServiceAvailable 80 8", 4, "encounter_left"},
        {"ServiceAvailable 80 16", 8, "encounter_right"},
        {"ServiceAvailable 80 0", 0, ""},
        {"SchoolZonePopUp", 2, ""},
        {"SafeDrivingEvent 12", 12, ""},
        {"SafeDrivingEvent x", 0, ""},
    };
    for (const Step& step : steps) {
        const std::size_t pushed = m_events.values().size();
        const std::size_t spoken = m_tts.functions().size();
        EXPECT_TRUE(debugCommand(step.command)) << step.command;
        ASSERT_EQ(pushed + 1, m_events.values().size()) << step.command;
        EXPECT_EQ(step.events, lastEvents()) << step.command;
        const auto functions = m_tts.functions();
        if (*step.spoken == 0) {
            EXPECT_EQ(spoken, functions.size()) << step.command;
        } else {
            ASSERT_EQ(spoken + 1, functions.size()) << step.command;
            EXPECT_EQ(step.spoken, functions.back()) << step.command;
        }
    }
    // A traffic light with vehicles stopping behind it says so.
    EXPECT_TRUE(debugCommand("ServiceAvailable 50 5"));
    EXPECT_TRUE(std::get<bool>(m_tts.requests().back().arguments.at("IsRearEnd")));
    // The pop-up and the debug sets were shown only: the next push carries the stored set.
    onMain([&] {
        m_safety->onServiceAvailable({{2, 300}, {8, 100}, {1, 100}});
    });
    EXPECT_EQ(4u, lastEvents());
    // Unusable or unknown commands change nothing.
    const std::size_t pushed = m_events.values().size();
    for (const char* command : {"", "ServiceAvailable 80", "ServiceAvailable x 1", "Nonsense 1",
                                "SafeDrivingEvent"}) {
        EXPECT_TRUE(debugCommand(command)) << command;
    }
    EXPECT_EQ(pushed, m_events.values().size());
}

// The HMI clears the roadside events it showed: they go from the stored set but are not pushed
// again; the next push carries the set without them. Bit 2 is not the HMI's to clear.
TEST_F(SafetyControllerTest, ClearedRoadsideEventsAreNotPushedUntilTheNextPush) {
    BLSafetyController::Settings settings = current();
    settings.m_DSSSIRBeaconInformationEnabled = true;
    updateSettings(settings);
    onMain([this] { m_safety->applySettings(0); });
    EXPECT_TRUE(debugCommand("ServiceAvailable 80 5"));
    ASSERT_EQ(96u, lastEvents());
    const std::size_t pushed = m_events.values().size();
    EXPECT_EQ(1, call<SafetyExtension::ClearSafeDrivingEventFlagsRecord>(
                     &SafetyExtension::ClearSafeDrivingEventFlags,
                     [](SafetyExtension::ClearSafeDrivingEventFlagsRecord& r) { r.m_Argument.m_flags = 0x7E; }));
    EXPECT_EQ(pushed, m_events.values().size());
    onMain([&] { m_safety->setWrongWayDrivingFlag(); });
    EXPECT_EQ(1u, lastEvents());
}

// A DSSS announcement is pending until the TTS controller reports its end (from any thread, as
// the audio player's does): an empty list cancels one still running, and none that ended.
TEST_F(SafetyControllerTest, AnEmptyDsssListCancelsOnlyTheAnnouncementStillRunning) {
    BLSafetyController::Settings settings = current();
    settings.m_DSSSIRBeaconInformationEnabled = true;
    updateSettings(settings);
    onMain([this] { m_safety->applySettings(0); });
    const auto announce = [this](const char* command) {
        EXPECT_TRUE(debugCommand(command));
        return static_cast<std::uint32_t>(m_tts.requests().size() + 1);  // the fake's handle
    };
    const auto clear = [this] { onMain([this] { m_safety->onServiceAvailable({}); }); };

    const std::uint32_t running = announce("ServiceAvailable 80 1");
    clear();
    EXPECT_EQ((std::vector<std::uint32_t>{running}), m_tts.cancelled());
    // Nothing pending any more: the empty kind is announced, which speaks nothing.
    const std::size_t requests = m_tts.requests().size();
    clear();
    EXPECT_EQ(1u, m_tts.cancelled().size());
    EXPECT_EQ(requests, m_tts.requests().size());
    EXPECT_EQ(1u, m_capture.count(qz::base::log::LEVEL_DEBUG, "anounceDSSSSentence, serviceKind: 0"));

    // Outcomes of other handles leave the pending one.
    const std::uint32_t pending = announce("ServiceAvailable 80 2");
    m_tts.finish(running);
    m_tts.finish(pending + 1);
    onMain([] {});  // the outcomes are taken on the controller's agent
    clear();
    EXPECT_EQ((std::vector<std::uint32_t>{running, pending}), m_tts.cancelled());

    const std::uint32_t ended = announce("ServiceAvailable 80 2");
    m_tts.finish(ended);
    onMain([] {});
    clear();
    EXPECT_EQ((std::vector<std::uint32_t>{running, pending}), m_tts.cancelled())
        << "the ended announcement was cancelled";
}

// The engine's DSSS service: subscribed once connected, its states become events, and the
// vehicle's brake lamp goes to it as a brake state.
TEST_F(SafetyControllerTest, TheEnginesDsssServiceAndTheBrakeLamp) {
    EXPECT_EQ(1u, control::callCount("vics::DSSSService", "SubscribeServiceAvailable"));
    BLSafetyController::Settings settings = current();
    settings.m_DSSSIRBeaconInformationEnabled = true;
    updateSettings(settings);
    onMain([this] { m_safety->applySettings(0); });
    const std::size_t pushed = m_events.values().size();
    ASSERT_TRUE(control::notify<pellium::vics::DSSSService>([](pellium::vics::DSSSService::IListener& l) {
        l.onServiceAvailable({{pellium::vics::DSSS_STOP_SIGN, 90}});
    }));
    ASSERT_TRUE(waitOnMain([&] { return m_events.values().size() == pushed + 1; }));
    EXPECT_EQ(16u, lastEvents());

    using Can = qz::iface::testing::com::quellor::navigation::ExtCanMsgServiceFakeServer;
    Can can;
    onMain([&] {
        m_safety->setProxy(qz::comm::DynamicProxy<BLSafetyController::ExtCanMsgService>(
            qz::comm::LocalProxy<BLSafetyController::ExtCanMsgService>(
                m_main, qz::core::AutoPtr<BLSafetyController::ExtCanMsgService>(&can, nullptr))));
    });
    ASSERT_TRUE(waitOnMain([&] { return can.subscriberCount<Can::NaviSignalBrakeLampStatusAttribute>() == 1; }));
    struct Case {
        std::uint8_t lamp;
        const char* brake;
    };
    const Case cases[] = {{0, "2"}, {1, "1"}, {2, "0"}, {7, "0"}};
    std::size_t count = 0;
    for (const Case& c : cases) {
        onMain([&] { can.push<Can::NaviSignalBrakeLampStatusAttribute>({c.lamp}); });
        ASSERT_TRUE(control::waitForCall("vics::DSSSService", "SetBrakeStatus", ++count,
                                         std::chrono::seconds(5)));
        EXPECT_EQ(c.brake, control::calls("vics::DSSSService").back().arguments.at(0)) << int(c.lamp);
    }
    // Stopped, the brake lamp no longer goes to the engine.
    onMain([&] {
        m_safety->onStop(0);
        can.push<Can::NaviSignalBrakeLampStatusAttribute>({1});
    });
    qztest::settle(m_main);
    EXPECT_EQ(count, control::callCount("vics::DSSSService", "SetBrakeStatus"));
    EXPECT_EQ(1u, control::callCount("vics::DSSSService", "UnsubscribeServiceAvailable"));
    onMain([&] { m_safety.reset(); });
    // The sign-out from the CAN fake is a job of its own: it runs before the fake goes.
    qztest::settle(m_main);
}

TEST_F(SafetyControllerTest, DsssInformationIsIgnoredWhenOffOrWhileDrivingTheWrongWay) {
    const std::size_t pushed = m_events.values().size();
    EXPECT_TRUE(debugCommand("ServiceAvailable 80 1"));
    EXPECT_EQ(pushed, m_events.values().size());
    BLSafetyController::Settings settings = current();
    settings.m_DSSSIRBeaconInformationEnabled = true;
    updateSettings(settings);
    onMain([this] { m_safety->applySettings(0); });
    status(WRONG_WAY, 40);
    const std::size_t before = m_events.values().size();
    const std::size_t spoken = m_tts.functions().size();
    EXPECT_TRUE(debugCommand("ServiceAvailable 80 1"));
    EXPECT_EQ(before, m_events.values().size());
    EXPECT_EQ(spoken, m_tts.functions().size());
}

TEST_F(SafetyControllerTest, TheHmiCancelsTheWarningForTheRestOfThatDrive) {
    status(WRONG_WAY, 50);
    ASSERT_EQ(State::ACTIVE, state());
    EXPECT_EQ(1, call<SafetyExtension::ClearSafeDrivingEventFlagsRecord>(
                     &SafetyExtension::ClearSafeDrivingEventFlags,
                     [](SafetyExtension::ClearSafeDrivingEventFlagsRecord& r) { r.m_Argument.m_flags = 0x7F; }));
    EXPECT_EQ(State::CANCEL, state());
    EXPECT_EQ(0u, lastEvents());
    // Stopping and moving off again in the same drive stays silent.
    status(WRONG_WAY, 0);
    status(WRONG_WAY, 30);
    EXPECT_EQ(State::CANCEL, state());
    EXPECT_EQ(1u, m_tts.functions().size());
    status(0, 30);
    EXPECT_EQ(State::IDLE, state());
    status(WRONG_WAY, 30);
    EXPECT_EQ(State::ACTIVE, state());
    EXPECT_EQ(2u, m_tts.functions().size());
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "the wrong-way warning is cancelled by the HMI"));
}

TEST_F(SafetyControllerTest, SwitchingTheWarningOffResetsItAndIsLogged) {
    status(WRONG_WAY, 50);
    ASSERT_EQ(State::ACTIVE, state());
    BLSafetyController::Settings settings = current();
    settings.m_wrongDirectionOnFreewayWarningEnabled = false;
    updateSettings(settings);
    EXPECT_EQ(State::IDLE, state());
    EXPECT_EQ(0u, lastEvents());
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "the wrong-way warning is switched off by the HMI"));
    // Off: findings change nothing, and cancelling is refused but answered.
    status(WRONG_WAY, 50);
    EXPECT_EQ(State::IDLE, state());
    EXPECT_EQ(1, call<SafetyExtension::ClearSafeDrivingEventFlagRecord>(
                     &SafetyExtension::ClearSafeDrivingEventFlag,
                     [](SafetyExtension::ClearSafeDrivingEventFlagRecord& r) {
                         r.m_Argument.m_flag = navigation::SafetyExtensionTypes::SafeDrivingEventFlag::WRONGWAY_DRIVING;
                     }));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, "Cancel WWD, but WWD is not enabled"));
    // On again during the same drive: the moving vehicle is warned again.
    settings.m_wrongDirectionOnFreewayWarningEnabled = true;
    updateSettings(settings);
    status(WRONG_WAY, 50);
    EXPECT_EQ(State::ACTIVE, state());
    EXPECT_EQ(2u, m_tts.functions().size());
}

TEST_F(SafetyControllerTest, TheOtherSwitchesAreAnsweredAndLogged) {
    EXPECT_EQ(1, call<SafetyExtension::SetSafetyAlertsOnOrOffRecord>(
                     &SafetyExtension::SetSafetyAlertsOnOrOff,
                     [](SafetyExtension::SetSafetyAlertsOnOrOffRecord& r) { r.m_Argument.m_isSafetyAlertsOn = false; }));
    EXPECT_EQ(1, call<SafetyExtension::SetDangerWarningOnOrOffRecord>(
                     &SafetyExtension::SetDangerWarningOnOrOff,
                     [](SafetyExtension::SetDangerWarningOnOrOffRecord& r) { r.m_Argument.m_isDangerWarningOn = false; }));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "the HMI switches the safety alerts off"));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "the HMI switches the danger warnings off"));
}

TEST_F(SafetyControllerTest, ALostEngineStopsTheController) {
    control::setAvailability<pellium::pos::Positioning>(control::Availability::UNAVAILABLE);
    EXPECT_TRUE(waitOnMain([this] { return m_safety->getOperationState() == 7; }));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, "Pellium was disconnected during state: 3 stopping controller now!"));
}

// The wrong-way warning's repetition period: a timer of that many seconds (in 64 bits), none
// without a period or with one that does not repeat.
struct Repetition {
    const char* name;
    const char* configured;
    std::vector<std::int64_t> periods;
};
QZ_CASE_PRINTS_NAME(Repetition)

class SafetyControllerRepetitionTest : public SafetyControllerTest,
                                       public ::testing::WithParamInterface<Repetition> {
protected:
    void SetUp() override {
        start(std::string("[IVI_REG_ENABLE]\nwarning=true\n[IVI]\n") + GetParam().configured);
    }
};

TEST_P(SafetyControllerRepetitionTest, RepeatsTheWarningAtTheConfiguredPeriod) {
    status(WRONG_WAY, 50);
    ASSERT_EQ(State::ACTIVE, state());
    // The sign-in reaches the timer manager as a job.
    const std::size_t timers = GetParam().periods.size();
    ASSERT_TRUE(waitOnMain([&] { return m_timers.running() == timers; }));
    EXPECT_EQ(GetParam().periods, m_timers.periods());
    for (std::size_t spoken : {2u, 3u}) {
        onMain([this] { m_timers.fire(); });
        const std::size_t expected = timers == 0 ? 1u : spoken;
        EXPECT_TRUE(waitOnMain([&] { return m_tts.functions().size() == expected; }));
    }
    EXPECT_EQ(timers == 0 ? 1u : 3u, m_tts.functions().size());
    // Standing ends the repetition; the event stays.
    status(WRONG_WAY, 0);
    EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
    EXPECT_EQ(1u, lastEvents());
}

INSTANTIATE_TEST_SUITE_P(
    Periods, SafetyControllerRepetitionTest,
    ::testing::Values(Repetition{"NotConfigured", "", {}},
                      Repetition{"Zero", "safety_warning_repetition_period=0\n", {}},
                      Repetition{"Negative", "safety_warning_repetition_period=-5\n", {}},
                      Repetition{"ThreeSeconds", "safety_warning_repetition_period=3\n", {3000000}},
                      Repetition{"ThreeThousandSeconds", "safety_warning_repetition_period=3000\n",
                                 {3000000000LL}}),
    qztest::caseName);

// A timer the manager ends leaves the reminder switched on without checks; settings that keep it
// on start none, switching it off and on again starts a new timer.
TEST_F(SafetyControllerTest, ACancelledReminderTimerComesBackOnlyWithTheSwitch) {
    switchReminder(true);
    ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 1; }));
    m_timers.cancelAll();
    onMain([this] { m_safety->applySettings(0); });
    bool running = false;
    onMain([&] { running = m_safety->speedWarningHandler().isRunning(); });
    EXPECT_TRUE(running);
    EXPECT_EQ(0u, m_timers.running());
    switchReminder(false);
    switchReminder(true);
    EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 1; }));
}

// A stopped controller speaks no more: its reminder checks end with it.
TEST_F(SafetyControllerTest, StoppingEndsTheReminderChecks) {
    switchReminder(true);
    ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 1; }));
    onMain([this] { m_safety->onStop(0); });
    EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
    EXPECT_EQ(7, m_safety->getOperationState());
}

// The reminder checks the position controller's speed on its road, with the engine warning
// features (and the controller's own position statuses) on or off; a demo drive keeps it quiet.
class SafetyReminderTest : public SafetyControllerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { start(GetParam() ? "[IVI_REG_ENABLE]\nwarning=true\n" : "[IVI]\n"); }

    // Checks every half second for the time.
    void drive(std::uint64_t forMs) {
        for (std::uint64_t t = 0; t < forMs; t += 500) {
            m_timers.fire();
            onMain([] {});  // the check has run
            m_now += 500;
        }
    }
    std::size_t speedWarnings() const {
        std::size_t count = 0;
        for (const std::string& function : m_tts.functions()) count += function == "speed_limited";
        return count;
    }
};

TEST_P(SafetyReminderTest, WarnsOnThePositionControllersSpeedAndNotDuringADemoDrive) {
    switchReminder(true);
    ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 1; }));
    onMain([this] {
        m_position.setRoad(3, 0);
        m_position.setSpeed(90);
        m_position.demo = true;
    });
    // The engine's own status to the safety controller says nothing of the reminder's speed.
    if (GetParam()) status(0, 0.0F);
    drive(30000);
    EXPECT_EQ(0u, speedWarnings()) << "spoken during the demo drive";
    onMain([this] { m_position.demo = false; });
    drive(6000);
    ASSERT_EQ(1u, speedWarnings());
    const auto request = m_tts.requests().back();
    EXPECT_EQ(90, std::get<std::int32_t>(request.arguments.at("current_speed")));
    EXPECT_EQ(60, std::get<std::int32_t>(request.arguments.at("limited_speed")));
}

INSTANTIATE_TEST_SUITE_P(WarningFeatures, SafetyReminderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

// Without the engine warning features the position statuses are not subscribed.
class SafetyControllerWithoutWarningsTest : public SafetyControllerTest {
protected:
    void SetUp() override { start("[IVI]\n"); }
};

// The debug commands fake warnings: without the engineering functions they do nothing.
TEST_F(SafetyControllerWithoutWarningsTest, DebugCommandsNeedTheEngineeringFunctions) {
    const std::size_t pushed = m_events.values().size();
    EXPECT_TRUE(debugCommand("SafeDrivingEvent 12"));
    EXPECT_EQ(pushed, m_events.values().size());
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_WARN,
                              "[DSSS] debug commands need [engineering] enabled: SafeDrivingEvent 12"));
    // The command comes from outside: its control characters are logged as escapes.
    EXPECT_TRUE(debugCommand("SafeDrivingEvent\n12"));
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG,
                              "[DSSS] process call ExecuteDebugCommand : SafeDrivingEvent\\n12"));
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_WARN,
                              "[DSSS] debug commands need [engineering] enabled: SafeDrivingEvent\\n12"));
}

// The switch of the engine warning features gates the position statuses, the controller's own
// active warnings and the destination memory's registration; the camera and railway warnings
// run either way: the camera type is registered at the connection and a camera the engine
// reports reaches CameraTypeAndSpeed and is spoken.
class SafetyWarningSwitchTest : public SafetyControllerTest,
                                public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { start(GetParam() ? "[IVI_REG_ENABLE]\nwarning=true\n" : "[IVI]\n"); }

    static std::vector<std::string> registrations() {
        std::vector<std::string> out;
        for (const auto& call : control::calls("warning::Warning"))
            if (call.operation == "Register") out.push_back(call.arguments.front());
        return out;
    }

    // Outlives the controller, which TearDown ends.
    Probe<SafetyExtension::CameraTypeAndSpeedRecord> m_cameras;
};

TEST_P(SafetyWarningSwitchTest, GatesItsFeaturesButNotTheCameraWarnings) {
    const bool on = GetParam();
    onMain([&] { m_safety->signInCameraTypeAndSpeed(m_cameras.registration()); });
    // The traffic camera always (distance 500), the railway crossing not without guidance.
    ASSERT_TRUE(waitOnMain([] { return registrations().size() == 1; }));
    EXPECT_EQ(std::vector<std::string>{"6:500:0:0:1"}, registrations());
    EXPECT_EQ(on ? 1u : 0u, control::callCount("pos::Positioning", "SubscribePosStatus"));
    // The warning handler's subscription, and the controller's with the switch on.
    EXPECT_EQ(on ? 2u : 1u, control::callCount("warning::Warning", "SubscribeActiveWarnings"));
    onMain([this] { m_safety->registerWarning(); });
    const std::vector<std::string> withMemory =
        on ? std::vector<std::string>{"6:500:0:0:1", "1000:0:0:0:0"}
           : std::vector<std::string>{"6:500:0:0:1"};
    EXPECT_EQ(withMemory, registrations());

    // A red-light and speed camera of 13.9 m/s comes: its data, then its place.
    ASSERT_TRUE(waitOnMain([this] { return m_safety->warningHandler().registrations().count(6) == 1; }));
    pellium::warning::WarningData data;
    data.m_WarningId = 41;
    data.m_WarningType = pellium::warning::WARNING_TRAFFICCAMERA;
    data.m_RouteHandle = 1;
    data.m_Uid = 7;
    data.m_Distance = 2345;
    pellium::warning::WarningEvent event;
    event.m_Camera.m_SpeedLimit = 13.9F;
    event.m_Camera.m_CameraType = 7;
    data.m_Events.push_back(event);
    control::scriptReply<pellium::warning::Warning>(
        "GetWarningData", [data](pellium::warning::Warning::IListener& l, pellium::Ticket t) {
            l.onGetWarningData(t, data);
        });
    control::scriptReply<pellium::roadbook::Roadbook>(
        "GetGeoPosition", [](pellium::roadbook::Roadbook::IListener& l, pellium::Ticket t) {
            l.onGetGeoPosition(t, 1, {7, 0}, {{2345, 48.1, 11.5}});
        });
    pellium::warning::ActiveWarning coming;
    coming.m_WarningType = pellium::warning::WARNING_TRAFFICCAMERA;
    coming.m_WarningId = 41;
    coming.m_Status = pellium::warning::WARNING_STATUS_COMING;
    const std::size_t before = m_cameras.values().size();
    ASSERT_TRUE(control::notify<pellium::warning::Warning>(
        [coming](pellium::warning::Warning::IListener& l) { l.onActiveWarnings({coming}); }));
    ASSERT_TRUE(waitOnMain([&] { return m_cameras.values().size() > before; }));
    const auto value = m_cameras.values().back();
    EXPECT_EQ(navigation::SafetyExtensionTypes::TrafficCameraType::CAMERA_FIXED_SPEED_AND_RED_LIGHT,
              value.m_cameraType);
    EXPECT_EQ(50u, value.m_limitedSpeed);
    ASSERT_TRUE(waitOnMain([this] { return !m_tts.functions().empty(); }));
    EXPECT_EQ(std::vector<std::string>{"saftye_camera"}, m_tts.functions());
}

INSTANTIATE_TEST_SUITE_P(WarningFeatures, SafetyWarningSwitchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

// The destination memory's registration goes to the engine once; a stop and a new connection
// send it again.
TEST_F(SafetyControllerTest, TheWarningRegistrationIsSentOnceAndAgainAtTheNextConnection) {
    auto registrations = [] {
        std::vector<std::string> out;
        for (const auto& call : control::calls("warning::Warning"))
            if (call.operation == "Register" && call.arguments.front().rfind("1000:", 0) == 0)
                out.push_back(call.arguments.front());
        return out;
    };
    onMain([this] {
        m_safety->registerWarning();
        m_safety->registerWarning();
    });
    EXPECT_EQ((std::vector<std::string>{"1000:0:0:0:0"}), registrations());
    onMain([this] { m_safety->onStop(0); });
    onMain([this] { m_safety->onStart(); });
    ASSERT_TRUE(waitOnMain([this] { return m_safety->getOperationState() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"1000:0:0:0:0", "1000:0:0:0:0"}), registrations());
}

// What the destination memory hears back of its registration and hotspots.
class HotspotAnswers : public bl::mgr::safety::ICustomHotspotClient {
public:
    void onRegisterWarning(bool success) override { lines.push_back(success ? "register 1" : "register 0"); }
    void onAddCustomHotspot(std::uint64_t warningId, bool success, std::uint32_t token) override {
        lines.push_back("add " + std::to_string(success) + " token " + std::to_string(token));
        if (success) warningIds.push_back(warningId);
    }
    void onUpdateCustomHotspot(bool success, int) override { lines.push_back("update " + std::to_string(success)); }
    void onRemoveCustomHotspot(bool success, int) override { lines.push_back("remove " + std::to_string(success)); }
    std::vector<std::string> lines;
    std::vector<std::uint64_t> warningIds;
};

// Hotspots reach the engine with their place, headings and distance; the engine's answers come
// back with the request's token, an unknown id's update as a failure.
TEST_F(SafetyControllerTest, CustomHotspotsGoToTheEngineAndTheirAnswersBackWithTheirTokens) {
    HotspotAnswers answers;
    pellium::warning::CustomHotspotData hotspot;
    hotspot.HotspotKind = 1;
    hotspot.GeoPosData.latitude = 48.5;
    hotspot.GeoPosData.longitude = 11.25;
    hotspot.MainHeading = 90;
    hotspot.LeftHeading = 180;
    hotspot.RightHeading = 360;
    hotspot.Distance = 300;
    onMain([&] {
        m_safety->setCustomHotspotClient(&answers);
        m_safety->registerWarning();
        m_safety->addCustomHotspot(hotspot, 0x01000005);
    });
    ASSERT_TRUE(waitOnMain([&] { return answers.lines.size() == 2; }));
    ASSERT_EQ(1u, answers.warningIds.size());
    const std::uint64_t id = answers.warningIds.front();
    onMain([&] {
        m_safety->updateCustomHotspot(id, hotspot, 0);
        m_safety->updateCustomHotspot(id + 1, hotspot, 0);
        m_safety->removeCustomHotspot({id}, 0);
        m_safety->updateCustomHotspot(id, hotspot, 0);
    });
    ASSERT_TRUE(waitOnMain([&] { return answers.lines.size() == 6; }));
    EXPECT_EQ((std::vector<std::string>{"register 1", "add 1 token 16777221", "update 1", "update 0",
                                        "remove 1", "update 0"}),
              answers.lines);
    EXPECT_EQ(1u, control::callCount("warning::Warning", "AddCustomHotspot"));
    for (const auto& call : control::calls("warning::Warning")) {
        if (call.operation == "AddCustomHotspot") {
            EXPECT_EQ("1:48.5:11.25:90:180:360:300", call.arguments.front());
        }
    }
    onMain([&] { m_safety->setCustomHotspotClient(nullptr); });
}

// With the engine warnings off nothing is added (and nothing answered); removals still go.
TEST_F(SafetyControllerWithoutWarningsTest, AddsNoHotspotsButStillRemovesThem) {
    HotspotAnswers answers;
    onMain([&] {
        m_safety->setCustomHotspotClient(&answers);
        m_safety->addCustomHotspot(pellium::warning::CustomHotspotData(), 7);
        m_safety->removeCustomHotspot({5}, 0);
    });
    ASSERT_TRUE(waitOnMain([&] { return answers.lines.size() == 1; }));
    EXPECT_EQ(std::vector<std::string>{"remove 1"}, answers.lines);
    EXPECT_EQ(0u, control::callCount("warning::Warning", "AddCustomHotspot"));
    onMain([&] { m_safety->setCustomHotspotClient(nullptr); });
}

}  // namespace
