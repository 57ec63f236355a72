// The position controller's demo drive on the engine: with a guided route StartDemo hands the
// engine the current position and the route, the speed follows guidance's start, the position
// is the engine's while the demo runs, and the destination ends the demo.

#include "pos/BLPositionController.h"

#include "StandInEngine.h"

#include "guidancetest/FakeGuidanceController.h"
#include "qztest/AttributeProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using bl::mgr::pos::BLPositionController;
namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using Position = qz::iface::mgr::com::quellor::navigation::Position;
using DemoControl = pellium::pos::PositionDemoControl;
const char* const DEMO = "pos::PositionDemoControl";

class DemoClient : public bl::mgr::pos::IPositionCtrlClient {
public:
    void demoDriveStatusChanged() override { seen.push_back(position->isDemoDriveActive()); }
    BLPositionController* position = nullptr;
    std::vector<bool> seen;
};

class PositionDemoTest : public StandInEngineTest {
protected:
    void SetUp() override {
        startEngine("[IVI_REG_ENABLE]\npos = true\n");
        control::setAvailability<DemoControl>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::pos::Positioning>(control::Availability::AVAILABLE);
        control::setReply<DemoControl>(
            "SetDemoRoute", [](DemoControl::IListener& l, control::Ticket t) { l.onSetDemoRoute(t); });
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
        // The engine's own first status, before the tests' ones.
        ASSERT_TRUE(qztest::waitOnAgent(m_main, [this] {
            return m_controller->getPosStatus().m_PosMode == pellium::pos::POS_MODE_ON_ROAD;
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
    template <class Record>
    void call(void (Position::*slot)(Position::Call<Record>)) {
        onMain([&] {
            Record record;
            (static_cast<Position&>(*m_controller).*slot)(Position::Call<Record>(&record));
        });
    }
    // The demo control's requests since the handler switched the simulation off at the start.
    std::vector<std::string> sent() { return requestTexts(DEMO); }
    // An engine position status, taken up by the next step.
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
        onMain([this] { m_controller->step(1.0); });
    }

    guidancetest::FakeGuidanceController m_guidance;
    std::unique_ptr<BLPositionController> m_controller;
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
        EXPECT_TRUE(m_controller->isDemoStopped());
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

// Without a guided route the controller drives its own demo route; the engine only hears the stop.
TEST_F(PositionDemoTest, WithoutAGuidedRouteTheControllersOwnDemoDrives) {
    call(&Position::StartDemo);
    onMain([this] {
        EXPECT_TRUE(m_controller->isDemoDriveActive());
        // Guidance is not the engine's demo guidance then: it ends at its destination as usual.
        EXPECT_FALSE(m_controller->getDemoStatus());
    });
    call(&Position::StopDemo);
    onMain([this] { EXPECT_FALSE(m_controller->isDemoDriveActive()); });
    EXPECT_EQ((std::vector<std::string>{"Enable 0", "ClearDemoRoute", "Enable 0"}), sent());
    EXPECT_EQ((std::vector<bool>{true, false}), m_client.seen);
}

}  // namespace
