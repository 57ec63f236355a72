// The position controller's demo drive on the engine: with a guided route StartDemo hands the
// engine the current position and the route, the speed follows guidance's start, the position
// is the engine's while the demo runs, and the destination ends the demo. Demo mode gives the
// engine's simulation the guided route; without one the simulation drives a demo of its own;
// the published position is the engine's throughout.

#include "pos/BLPositionController.h"

#include "StandInEngine.h"

#include "guidancetest/FakeGuidanceController.h"
#include "qztest/AttributeProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using bl::mgr::pos::BLPositionController;
namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using Position = qz::iface::mgr::com::quellor::navigation::Position;
using DemoControl = pellium::pos::PositionDemoControl;
using DemoModeState = qz::iface::mgr::com::quellor::navigation::PositionInfos::DemoModeState;

class DemoClient : public bl::mgr::pos::IPositionCtrlClient {
public:
    void onDemoStateChanged() override { seen.push_back(position->isDemoDriveActive()); }
    BLPositionController* position = nullptr;
    std::vector<bool> seen;
};

class PositionDemoTest : public StandInEngineTest {
protected:
    void SetUp() override {
        startEngine("[IVI_REG_ENABLE]\npos = true\n");
        // Every service: the demo handler attaches at the full connection.
        control::setAvailability<DemoControl>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::pos::Positioning>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::location::Location>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::mpd::MpdConsumer>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::pos::PosInput>(control::Availability::AVAILABLE);
        control::setReply<DemoControl>(
            "SetDemoRoute", [](DemoControl::IListener& l, control::Ticket t) { l.onSetDemoRoute(t); });
        // The positions of these tests are their own: the stand-in's simulation is left off.
        if (!engineDrives())
            control::setReply<DemoControl>("Enable", [](DemoControl::IListener& l, control::Ticket t) { l.onEnable(t); });
        onMain([this] {
            const qz::core::ResourcesBinder binder(&m_model, m_main);
            m_controller.reset(new BLPositionController(binder, &m_factory, nullptr, nullptr, -1));
            m_controller->setGuidanceController(&m_guidance);
            m_client.position = m_controller.get();
            m_controller->registerPositionCtrlClient(&m_client);
            m_controller->signInPositionStatusInfo(m_status.registration());
            m_controller->signInDemoReach(m_reach.registration());
            m_controller->start();
        });
        // The engine's own first status, before the tests' ones, and the demo handler attached.
        ASSERT_TRUE(qztest::waitOnAgent(m_main, [this] {
            return m_controller->getPosStatus().m_PosMode == pellium::pos::POS_MODE_ON_ROAD &&
                   control::callCount(DEMO, "Enable") == 1;
        }));
    }
    void TearDown() override {
        onMain([this] {
            m_controller->stop(0);
            m_controller->deregisterPositionCtrlClient(&m_client);
            m_controller.reset();
        });
        stopEngine();
    }
    virtual bool engineDrives() const { return false; }
    template <class Record>
    void call(void (Position::*slot)(Position::Call<Record>)) {
        onMain([&] {
            Record record;
            (static_cast<Position&>(*m_controller).*slot)(Position::Call<Record>(&record));
        });
    }
    // The demo control's requests since the handler switched the simulation off at the start.
    std::vector<std::string> sent() { return requestTexts(DEMO); }
    // An engine position status, taken up by the next five-second step.
    void engineAt(double latitude, double longitude) {
        pellium::pos::PosStatus record;
        record.m_Latitude = latitude;
        record.m_Longitude = longitude;
        record.m_Heading = 30.0F;
        record.m_Speed = 72.0F;
        ASSERT_TRUE(control::notify<pellium::pos::Positioning>(
            [record](pellium::pos::Positioning::IListener& l) { l.onPosStatus(record); }));
        ASSERT_TRUE(qztest::waitOnAgent(
            m_main, [&] { return m_controller->getPosStatus().m_Latitude == latitude; }));
        onMain([this] { m_controller->step(5.0); });
    }

    void setDemoMode(bool on) {
        onMain([&] {
            Position::SetDemoModeRecord record;
            record.m_Argument.demoModeState = on ? DemoModeState::ON : DemoModeState::OFF;
            static_cast<Position&>(*m_controller).SetDemoMode(Position::Call<Position::SetDemoModeRecord>(&record));
        });
    }
    // The demo control's requests since the last look.
    std::vector<std::string> sentSince() {
        const std::vector<std::string> all = sent();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(m_looked, all.size())),
                                       all.end());
        m_looked = all.size();
        return fresh;
    }
    // Until guidance has heard the demo calls, and every answer is taken up.
    void waitForDemoCalls(const std::vector<std::string>& calls) {
        ASSERT_TRUE(qztest::waitOnAgent(m_main, [&] { return m_guidance.demoCalls.size() >= calls.size(); }));
        ASSERT_TRUE(qztest::settle(m_main));
        EXPECT_EQ(calls, m_guidance.demoCalls);
    }
    bool demoModeActive() {
        bool active = false;
        onMain([&] { active = m_controller->isDemoModeActive(); });
        return active;
    }

    guidancetest::FakeGuidanceController m_guidance;
    std::unique_ptr<BLPositionController> m_controller;
    std::size_t m_looked = 0;
    DemoClient m_client;
    qztest::AttributeProbe<Position::PositionStatusInfoRecord> m_status;
    qztest::AttributeProbe<Position::DemoReachRecord> m_reach;
};

TEST_F(PositionDemoTest, AGuidedRouteIsDrivenByTheEngineUntilItsDestination) {
    m_guidance.guide(6);
    engineAt(48.1, 11.5);
    call(&Position::StartDemo);
    EXPECT_EQ((std::vector<std::string>{"Enable 0", "SetPosition 48.1 11.5 30", "SetDemoRoute 6",
                                        "Enable 1"}),
              sent());
    // The engine took the route: demo guidance starts; once guidance has started the demo runs.
    ASSERT_TRUE(qztest::waitOnAgent(m_main, [this] { return m_guidance.demoCalls.size() == 1; }));
    EXPECT_EQ("start 1", m_guidance.demoCalls.back());
    onMain([this] {
        EXPECT_FALSE(m_controller->isDemoDriveActive());
        m_guidance.client()->guidanceStarted();
        EXPECT_TRUE(m_controller->isDemoDriveActive());
        EXPECT_TRUE(m_controller->getDemoStatus());
    });
    EXPECT_EQ("SetSpeed 2", sent().back());
    EXPECT_EQ(std::vector<bool>{true}, m_client.seen);

    // The position is the engine's.
    engineAt(48.2, 11.6);
    const auto info = m_status.values().back().positionStatusInfo;
    EXPECT_EQ(48.2, info.latitude);
    EXPECT_EQ(11.6, info.longitude);
    EXPECT_EQ(30.0, info.heading);
    EXPECT_EQ(72.0, info.speed);

    // A waypoint goes on; the destination ends the demo and says so.
    m_reach.clear();
    onMain([this] {
        m_guidance.client()->demoDestinationReached(false);
        EXPECT_TRUE(m_controller->isDemoDriveActive());
        m_guidance.client()->demoDestinationReached(true);
        EXPECT_FALSE(m_controller->isDemoDriveActive());
        // Guidance reads and clears the flag through the controller interface.
        bl::mgr::pos::IBLPositionController& asController = *m_controller;
        EXPECT_TRUE(asController.isDemoStopped());
        asController.setDemoStopped(false);
        EXPECT_FALSE(m_controller->isDemoStopped());
        asController.setDemoStopped(true);
    });
    const std::vector<std::string> all = sent();
    EXPECT_EQ((std::vector<std::string>{"ClearDemoRoute", "Enable 0"}),
              std::vector<std::string>(all.end() - 2, all.end()));
    ASSERT_EQ(1u, m_reach.values().size());
    EXPECT_TRUE(m_reach.values().back().demoReach);
    EXPECT_EQ((std::vector<bool>{true, false}), m_client.seen);
    // The engine's answer to the stop: guidance goes on without the demo.
    ASSERT_TRUE(qztest::waitOnAgent(m_main, [this] { return m_guidance.demoCalls.size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"start 1", "stop", "start 0"}), m_guidance.demoCalls);
}

// A real position from the HMI switches the engine's simulation off and becomes the engine's
// position.
TEST_F(PositionDemoTest, ARealPositionGoesToTheEngine) {
    control::setAvailability<pellium::pos::PosInput>(control::Availability::AVAILABLE);
    onMain([this] {
        Position::SetPositionByCoordinatesRecord record;
        record.m_Argument.geoCoordinate.latitude = 47.5;
        record.m_Argument.geoCoordinate.longitude = 8.25;
        record.m_Argument.heading = 270.0;
        static_cast<Position&>(*m_controller)
            .SetPositionByCoordinates(Position::Call<Position::SetPositionByCoordinatesRecord>(&record));
    });
    EXPECT_EQ("Enable 0", sent().back());
    EXPECT_EQ(std::vector<std::string>{"SetRealPosition 8.25 47.5 270"}, requestTexts("pos::PosInput"));
    ASSERT_TRUE(qztest::waitOnAgent(m_main, [this] { return m_controller->getPosStatus().m_Latitude == 47.5; }));
    onMain([this] {
        EXPECT_EQ(8.25, m_controller->getPosStatus().m_Longitude);
        EXPECT_EQ(270.0F, m_controller->getPosStatus().m_Heading);
    });
}

// The demo mode's speed (a hundredth, at most 60) and position go to the engine's simulation.
TEST_F(PositionDemoTest, TheDemoModesSpeedAndPositionGoToTheEngine) {
    onMain([this] {
        Position& position = *m_controller;
        Position::SetDemoModeSpeedRecord speed;
        speed.m_Argument.speedInPercent = 25600;
        position.SetDemoModeSpeed(Position::Call<Position::SetDemoModeSpeedRecord>(&speed));
        speed.m_Argument.speedInPercent = 5999;
        position.SetDemoModeSpeed(Position::Call<Position::SetDemoModeSpeedRecord>(&speed));
        Position::SetDemoModePositionRecord at;
        at.m_Argument.latitude = 50.5;
        at.m_Argument.longitude = 7.25;
        at.m_Argument.heading = 180.0;
        position.SetDemoModePosition(Position::Call<Position::SetDemoModePositionRecord>(&at));
        // Out of range: refused, the engine hears nothing.
        at.m_Argument.latitude = 91.0;
        position.SetDemoModePosition(Position::Call<Position::SetDemoModePositionRecord>(&at));
    });
    EXPECT_EQ((std::vector<std::string>{"Enable 0", "SetSpeed 60", "SetSpeed 59", "SetPosition 50.5 7.25 180"}),
              sent());
}

// Without a guided route StartDemo starts nothing, and demo mode stays off; the engine only
// hears the stop.
TEST_F(PositionDemoTest, WithoutAGuidedRouteStartDemoStartsNothing) {
    call(&Position::StartDemo);
    onMain([this] {
        EXPECT_FALSE(m_controller->isDemoDriveActive());
        EXPECT_FALSE(m_controller->isDemoModeActive());
        EXPECT_FALSE(m_controller->getDemoStatus());
    });
    call(&Position::StopDemo);
    onMain([this] { EXPECT_FALSE(m_controller->isDemoDriveActive()); });
    EXPECT_EQ((std::vector<std::string>{"Enable 0", "ClearDemoRoute", "Enable 0"}), sent());
    EXPECT_EQ(std::vector<bool>{false}, m_client.seen);
}

// Demo mode switched on during guidance has the engine's simulation drive the guided route,
// given once: the engine's answer restarts guidance as demo guidance, whose start must not give
// the route again (each answer would restart it without end). Switched off, the route is taken
// back, which ends demo guidance.
TEST_F(PositionDemoTest, DemoModeDuringGuidanceHasTheEngineDriveTheGuidedRoute) {
    struct Case {
        const char* name;
        std::function<void()> on, off;
        std::vector<std::string> sentOn;
    };
    const Case cases[] = {
        {"SetDemoMode", [this] { setDemoMode(true); }, [this] { setDemoMode(false); },
         {"Enable 1", "SetDemoRoute 6"}},
        // From where the vehicle was last published; the answer to the switch gives the route.
        {"ActivateDemoMode", [this] { call(&Position::ActivateDemoMode); },
         [this] { call(&Position::DeactivateDemoMode); }, {"SetPosition 48.1 11.5 30", "Enable 1", "SetDemoRoute 6"}},
    };
    m_guidance.guide(6);
    m_guidance.active = true;
    engineAt(48.1, 11.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_guidance.demoCalls.clear();
        sentSince();
        c.on();
        waitForDemoCalls({"start 1"});
        EXPECT_EQ(c.sentOn, sentSince());
        EXPECT_TRUE(demoModeActive());
        // Demo guidance has started.
        onMain([this] { m_guidance.client()->guidanceStarted(); });
        ASSERT_TRUE(qztest::settle(m_main));
        EXPECT_TRUE(sentSince().empty());
        // The simulated vehicle is the published position.
        engineAt(48.2, 11.6);
        EXPECT_EQ(48.2, m_status.values().back().positionStatusInfo.latitude);

        c.off();
        EXPECT_EQ((std::vector<std::string>{"ClearDemoRoute", "Enable 0"}), sentSince());
        waitForDemoCalls({"start 1", "stop"});
        EXPECT_FALSE(demoModeActive());
        engineAt(48.1, 11.5);
    }
}

// Switched on before guidance, the engine's simulation is on; once guidance starts the guided
// route becomes the engine's demo route, and the end of guidance takes it back.
TEST_F(PositionDemoTest, DemoModeGivesTheEngineTheRouteOfTheNextGuidance) {
    engineAt(48.1, 11.5);
    setDemoMode(true);
    EXPECT_EQ((std::vector<std::string>{"Enable 0", "Enable 1"}), sentSince());
    onMain([this] { m_controller->step(5.0); });
    EXPECT_EQ(48.1, m_status.values().back().positionStatusInfo.latitude);

    m_guidance.guide(6);
    m_guidance.active = true;
    onMain([this] {
        m_guidance.client()->guidedRouteChanged(m_guidance.getGuidedRoute());
        m_guidance.client()->guidanceStarted();
    });
    EXPECT_EQ(std::vector<std::string>{"SetDemoRoute 6"}, sentSince());
    waitForDemoCalls({"start 1"});
    onMain([this] { m_guidance.client()->guidanceStarted(); });
    ASSERT_TRUE(qztest::settle(m_main));
    EXPECT_TRUE(sentSince().empty());
    engineAt(48.2, 11.6);
    EXPECT_EQ(48.2, m_status.values().back().positionStatusInfo.latitude);

    m_guidance.guide(0);
    m_guidance.active = false;
    onMain([this] { m_guidance.client()->guidedRouteChanged(m_guidance.getGuidedRoute()); });
    EXPECT_EQ(std::vector<std::string>{"ClearDemoRoute"}, sentSince());
    EXPECT_TRUE(demoModeActive());
    engineAt(48.3, 11.7);
    EXPECT_EQ(48.3, m_status.values().back().positionStatusInfo.latitude);
}

// A demo stopped in demo mode goes on as the simulation of the guided route.
TEST_F(PositionDemoTest, AStoppedDemoInDemoModeKeepsTheSimulationOnTheGuidedRoute) {
    m_guidance.guide(6);
    m_guidance.active = true;
    engineAt(48.1, 11.5);
    setDemoMode(true);
    waitForDemoCalls({"start 1"});
    call(&Position::StartDemo);
    waitForDemoCalls({"start 1", "start 1"});
    onMain([this] { m_guidance.client()->guidanceStarted(); });
    sentSince();
    call(&Position::StopDemo);
    EXPECT_EQ((std::vector<std::string>{"ClearDemoRoute", "Enable 0", "Enable 1", "SetDemoRoute 6"}), sentSince());
    // The stop's answer ends demo guidance and restarts guidance; the route's starts demo
    // guidance again.
    waitForDemoCalls({"start 1", "start 1", "stop", "start 0", "start 1"});
    EXPECT_TRUE(demoModeActive());
    onMain([this] { EXPECT_FALSE(m_controller->isDemoDriveActive()); });
}

// Without a route given to the engine, switching demo mode off sends no clearing, whose answer
// would end the guidance of a real drive.
TEST_F(PositionDemoTest, SwitchingDemoModeOffLeavesARealGuidanceAlone) {
    m_guidance.guide(6);
    m_guidance.active = true;
    sentSince();
    call(&Position::DeactivateDemoMode);
    EXPECT_EQ(std::vector<std::string>{"Enable 0"}, sentSince());
    ASSERT_TRUE(qztest::settle(m_main));
    EXPECT_TRUE(m_guidance.demoCalls.empty());
}

// Outside demo mode the published position is the engine's position status.
TEST_F(PositionDemoTest, OutsideTheDemoTheEnginesPositionIsPublished) {
    engineAt(48.2, 11.6);
    const auto info = m_status.values().back().positionStatusInfo;
    EXPECT_EQ(48.2, info.latitude);
    EXPECT_EQ(11.6, info.longitude);
    EXPECT_EQ(30.0, info.heading);
    EXPECT_EQ(72.0, info.speed);
    onMain([this] {
        EXPECT_EQ(48.2, m_controller->currentSample().latitude);
        EXPECT_EQ(11.6, m_controller->currentSample().longitude);
    });
}

// The stand-in's own simulation: switched on without a guided route it drives a demo of its
// own, whose positions are what the controller publishes; switched off the vehicle stands.
class PositionEngineDemoTest : public PositionDemoTest {
protected:
    bool engineDrives() const override { return true; }
    // Five-second steps until the engine's record has moved on from the given latitude; the
    // record and PositionStatusInfo of the last step.
    void stepUntilMovedFrom(double latitude, pellium::pos::PosStatus& engine,
                            qz::iface::mgr::com::quellor::navigation::PositionInfos::PositionStatusInfo& shown) {
        ASSERT_TRUE(qztest::waitOnAgent(m_main, [&] {
            m_controller->step(5.0);
            engine = m_controller->getPosStatus();
            shown = m_status.values().back().positionStatusInfo;
            return engine.m_Latitude != latitude;
        }));
    }
};

TEST_F(PositionEngineDemoTest, DemoModeWithoutAGuidedRoutePublishesTheEnginesDemo) {
    pellium::pos::PosStatus engine;
    qz::iface::mgr::com::quellor::navigation::PositionInfos::PositionStatusInfo shown;
    onMain([&] {
        m_controller->step(5.0);
        engine = m_controller->getPosStatus();
    });
    const double standing = engine.m_Latitude;
    setDemoMode(true);
    double last = standing;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        stepUntilMovedFrom(last, engine, shown);
        // What the step took up is the engine's record, moving at the demo's speed.
        EXPECT_EQ(engine.m_Latitude, shown.latitude);
        EXPECT_EQ(engine.m_Longitude, shown.longitude);
        EXPECT_EQ(static_cast<double>(engine.m_Heading), shown.heading);
        EXPECT_GT(shown.speed, 0.0);
        last = engine.m_Latitude;
        // The next step takes up a later record.
        ASSERT_TRUE(qztest::waitOnAgent(m_main, [&] { return m_controller->getPosStatus().m_Latitude != last; }));
    }
    onMain([this] { EXPECT_FALSE(m_controller->isDemoDriveActive()); });
    setDemoMode(false);
    ASSERT_TRUE(qztest::waitOnAgent(m_main, [&] {
        m_controller->step(5.0);
        return m_status.values().back().positionStatusInfo.speed == 0.0;
    }));
    EXPECT_EQ(standing, m_status.values().back().positionStatusInfo.latitude);
}

}  // namespace
