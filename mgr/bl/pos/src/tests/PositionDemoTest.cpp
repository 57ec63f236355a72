// The position controller's demo drive on the engine: with a guided route StartDemo hands the
// engine the current position and the route, the speed follows guidance's start, the position
// is the engine's while the demo runs, and the destination ends the demo.

#include "pos/BLPositionController.h"

#include "StandInEngine.h"

#include "guidancetest/FakeGuidanceController.h"
#include "mw/NullNavMiddleware.h"
#include "qztest/AttributeProbe.h"

#include <gtest/gtest.h>

#include <atomic>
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
    std::vector<std::string> sent() {
        std::vector<std::string> texts;
        for (const control::Call& c : control::calls(DEMO)) {
            if (c.operation == "addListener" || c.operation == "removeListener") continue;
            std::string text = c.operation;
            for (std::size_t a = 0; a + 1 < c.arguments.size(); ++a) text += " " + c.arguments[a];
            texts.push_back(text);
        }
        return texts;
    }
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

// Without a guided route the controller drives its own demo route; the engine only hears the stop.
TEST_F(PositionDemoTest, WithoutAGuidedRouteTheControllersOwnDemoDrives) {
    call(&Position::StartDemo);
    onMain([this] { EXPECT_TRUE(m_controller->isDemoDriveActive()); });
    call(&Position::StopDemo);
    onMain([this] { EXPECT_FALSE(m_controller->isDemoDriveActive()); });
    EXPECT_EQ((std::vector<std::string>{"Enable 0", "ClearDemoRoute", "Enable 0"}), sent());
    EXPECT_EQ((std::vector<bool>{true, false}), m_client.seen);
}

// The head unit's link: the demo's guidance states and headings it is told while up.
class DemoHeadUnit : public bl::mgr::mw::NullNavMiddleware {
public:
    bool isConnected() const override { return connected; }
    void setGuidanceInfo(std::int32_t mode, std::int32_t action) override {
        told.push_back("guidance " + std::to_string(mode) + " " + std::to_string(action));
    }
    void setCarHeadingDirection(std::int32_t sector) override {
        told.push_back("heading " + std::to_string(sector));
    }
    std::atomic<bool> connected{false};
    std::vector<std::string> told;
};

// The demo's start on a guided route and its stop are guidance states of mode 1; one that finds
// the link away waits, replaced by a later one, and goes out first when the link comes up.
TEST_F(PositionDemoTest, TheHeadUnitHearsTheDemosGuidanceStartAndStop) {
    DemoHeadUnit headUnit;
    onMain([&] { m_controller->setNavMiddleware(&headUnit); });
    m_guidance.guide(6);
    engineAt(48.1, 11.5);
    call(&Position::StartDemo);
    onMain([&] {
        EXPECT_TRUE(headUnit.told.empty());
        headUnit.connected = true;
        m_controller->onConnectOutside();
        m_controller->onConnectOutside();
    });
    call(&Position::StopDemo);
    headUnit.connected = false;
    call(&Position::StartDemo);
    call(&Position::StopDemo);
    onMain([&] {
        headUnit.connected = true;
        m_controller->onConnectOutside();
        m_controller->setNavMiddleware(nullptr);
    });
    // The engine's demo positions may add headings in between; the states come in order.
    std::vector<std::string> states;
    for (const std::string& entry : headUnit.told)
        if (entry.rfind("guidance ", 0) == 0) states.push_back(entry);
    EXPECT_EQ((std::vector<std::string>{"guidance 1 0", "guidance 1 1", "guidance 1 1"}), states);
    // A pending state goes before the heading the link's coming up repeats; the stop while away
    // replaced the start.
    const std::size_t n = headUnit.told.size();
    ASSERT_GE(n, 4u);
    EXPECT_EQ("guidance 1 0", headUnit.told[0]);
    EXPECT_EQ(0u, headUnit.told[1].rfind("heading ", 0));
    EXPECT_EQ("guidance 1 1", headUnit.told[n - 2]);
    EXPECT_EQ(0u, headUnit.told[n - 1].rfind("heading ", 0));
}

}  // namespace
