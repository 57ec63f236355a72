// The demo handler against the stand-in engine's demo control: what the engine receives in each
// state of a demo drive and what the guidance controller is told of the engine's answers.

#include "pos/BLDemoHandler.h"

#include "StandInEngine.h"

#include "guidancetest/FakeGuidanceController.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bl::mgr::pos::BLDemoHandler;
namespace control = qz::platform::control;
using DemoControl = qz::sdk::com::quellor::pellium::pos::PositionDemoControl;

class BLDemoHandlerTest : public StandInEngineTest {
protected:
    void SetUp() override {
        startEngine("");
        control::setAvailability<DemoControl>(control::Availability::AVAILABLE);
        // The engine takes every demo route the tests give.
        control::setReply<DemoControl>("SetDemoRoute",
                                       [](DemoControl::IListener& l, control::Ticket t) { l.onSetDemoRoute(t); });
        onMain([this] {
            m_handler.reset(new BLDemoHandler(qz::core::ResourcesBinder(&m_model, m_main), &m_factory,
                                              &m_guidance));
        });
    }
    void TearDown() override {
        onMain([this] { m_handler.reset(); });
        stopEngine();
    }
    void startHandler() {
        onMain([this] { m_handler->start(); });
        sent();
    }
    // The requests the engine received since the last look, as "Operation arg ...", the token
    // left out.
    std::vector<std::string> sent() {
        const std::vector<std::string> texts = requestTexts(DEMO, m_seen);
        m_seen = control::calls(DEMO).size();
        return texts;
    }
    // The token of the last request of the operation.
    std::string lastToken(const char* operation) {
        std::string token;
        for (const control::Call& c : control::calls(DEMO))
            if (c.operation == operation && !c.arguments.empty()) token = c.arguments.back();
        return token;
    }
    void run(std::function<void(BLDemoHandler&)> f) {
        onMain([&] { f(*m_handler); });
    }
    void startRunningDemo(std::uint8_t route) {
        run([route](BLDemoHandler& h) {
            BLDemoHandler::PosStatus start;
            start.m_Latitude = 48.5;
            start.m_Longitude = 9.25;
            start.m_Heading = 90.0F;
            h.setStartPosition(start);
            h.startDemo(route);
            h.startGuidanceNotify();
        });
    }

    guidancetest::FakeGuidanceController m_guidance;
    std::unique_ptr<BLDemoHandler> m_handler;
    std::size_t m_seen = 0;
};

TEST_F(BLDemoHandlerTest, StartAttachesAndSwitchesTheSimulationOff) {
    onMain([this] { m_handler->start(); });
    EXPECT_EQ(1u, control::listenerCount<DemoControl>());
    EXPECT_EQ((std::vector<std::string>{"Enable 0"}), sent());
    EXPECT_EQ(control::pointerText(nullptr), lastToken("Enable"));
    onMain([this] { m_handler->stop(); });
    EXPECT_EQ(0u, control::listenerCount<DemoControl>());
}

TEST_F(BLDemoHandlerTest, ADemoRunsOnlyOnceGuidanceHasStarted) {
    startHandler();
    // Guidance that starts without a demo leaves the engine alone.
    run([](BLDemoHandler& h) { h.startGuidanceNotify(); });
    EXPECT_TRUE(sent().empty());

    startRunningDemo(7);
    EXPECT_EQ((std::vector<std::string>{"SetPosition 48.5 9.25 90", "SetDemoRoute 7", "Enable 1",
                                        "SetSpeed 30"}),
              sent());
    run([](BLDemoHandler& h) { EXPECT_TRUE(h.getDemoStatus()); });
    // A running demo is not restarted, and a second guidance start sends nothing.
    run([](BLDemoHandler& h) {
        h.startDemo(8);
        h.startGuidanceNotify();
    });
    EXPECT_TRUE(sent().empty());
}

TEST_F(BLDemoHandlerTest, SpeedSuspendAndRecoveryReachTheEngineOnlyWhileTheDemoRuns) {
    startHandler();
    run([](BLDemoHandler& h) {
        h.setDemoSpeed(3000);
        h.suspendDemo();
        h.recoveryDemo();
    });
    EXPECT_TRUE(sent().empty());
    startRunningDemo(3);
    sent();
    run([](BLDemoHandler& h) {
        h.setDemoSpeed(2550);
        h.suspendDemo();
        h.recoveryDemo();
    });
    EXPECT_EQ((std::vector<std::string>{"SetSpeed 25", "SetSpeed 0", "SetSpeed 25"}), sent());
}

TEST_F(BLDemoHandlerTest, TheDemoSpeedIsAHundredthAtMostSixty) {
    const struct {
        std::uint32_t value;
        float speed;
    } cases[] = {{200, 2.0F}, {2550, 25.0F}, {99, 0.0F}, {6000, 60.0F}, {7000, 60.0F}, {30000, 60.0F}};
    for (const auto& c : cases) {
        run([&c](BLDemoHandler& h) {
            h.setDemoSpeed(c.value);
            EXPECT_EQ(c.speed, h.demoSpeed()) << c.value;
        });
    }
}

TEST_F(BLDemoHandlerTest, AStopClearsTheRouteAndGuidanceGoesOnWithoutTheDemo) {
    qztest::LogCapture log;
    startHandler();
    startRunningDemo(5);
    sent();
    run([](BLDemoHandler& h) { h.stopDemo(); });
    EXPECT_EQ((std::vector<std::string>{"ClearDemoRoute", "Enable 0"}), sent());
    EXPECT_EQ(control::pointerText(BLDemoHandler::stopToken()), lastToken("ClearDemoRoute"));
    run([](BLDemoHandler& h) {
        EXPECT_FALSE(h.getDemoStatus());
        EXPECT_TRUE(h.isDemoStopped());
    });
    // The engine's answers: demo guidance starts with the route and ends at the stop.
    ASSERT_TRUE(qztest::waitOnAgent(m_main, [this] { return m_guidance.demoCalls.size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"start 1", "stop", "start 0"}), m_guidance.demoCalls);
    // Each answer's line as it stands, nothing of the answer appended.
    std::vector<std::string> answers;
    for (const qztest::LogLine& line : log.lines())
        if (line.m_Text.find("DemoRoute") != std::string::npos && line.m_Level == qz::base::log::LEVEL_DEBUG)
            answers.push_back(line.m_Text);
    EXPECT_EQ((std::vector<std::string>{"BLDemoHandler::onSetDemoRoute ", "BLDemoHandler::onClearDemoRoute "}),
              answers);
}

TEST_F(BLDemoHandlerTest, AReplayStartsTheRunningDemoAgainFromItsStart) {
    startHandler();
    startRunningDemo(4);
    sent();
    run([](BLDemoHandler& h) { h.replayDemo(); });
    EXPECT_EQ((std::vector<std::string>{"ClearDemoRoute", "SetPosition 48.5 9.25 90", "SetDemoRoute 4",
                                        "Enable 1"}),
              sent());
    EXPECT_EQ(control::pointerText(nullptr), lastToken("ClearDemoRoute"));
    run([](BLDemoHandler& h) {
        EXPECT_FALSE(h.getDemoStatus());
        EXPECT_FALSE(h.isDemoStopped());
    });
    // The sign-out's answer (token 0) only ends demo guidance; the new route starts it again.
    ASSERT_TRUE(qztest::waitOnAgent(m_main, [this] { return m_guidance.demoCalls.size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"start 1", "stop", "start 1"}), m_guidance.demoCalls);
}

TEST_F(BLDemoHandlerTest, WithoutAStartOrAServiceOnlyTheFlagsChange) {
    // A replay without any demo before has no route to drive.
    startHandler();
    run([](BLDemoHandler& h) { h.replayDemo(); });
    EXPECT_TRUE(sent().empty());
    onMain([this] { m_handler->stop(); });
    run([](BLDemoHandler& h) {
        h.startDemo(2);
        h.stopDemo();
        EXPECT_TRUE(h.isDemoStopped());
        h.setDemoStopped(false);
        EXPECT_FALSE(h.isDemoStopped());
    });
    EXPECT_TRUE(sent().empty());
}

// The route the engine's simulation drives is given once and taken back only when it was given,
// whoever gave it: a demo's start gives it, its stop or sign-out takes it back.
TEST_F(BLDemoHandlerTest, TheEnginesDemoRouteIsGivenOnceAndTakenBackOnlyWhenGiven) {
    startHandler();
    const struct {
        const char* what;
        std::function<bool(BLDemoHandler&)> step;
        bool done;
        std::vector<std::string> sent;
        std::uint8_t route;
    } steps[] = {
        {"nothing to take back", [](BLDemoHandler& h) { return h.takeBackDemoRoute(); }, false, {}, 0},
        {"given", [](BLDemoHandler& h) { return h.giveDemoRoute(4); }, true, {"SetDemoRoute 4"}, 4},
        {"given again", [](BLDemoHandler& h) { return h.giveDemoRoute(4); }, false, {}, 4},
        {"no route", [](BLDemoHandler& h) { return h.giveDemoRoute(0); }, false, {}, 4},
        {"taken back", [](BLDemoHandler& h) { return h.takeBackDemoRoute(); }, true, {"ClearDemoRoute"}, 0},
        {"a demo's start",
         [](BLDemoHandler& h) {
             h.startDemo(5);
             h.startGuidanceNotify();
             return h.giveDemoRoute(5);
         },
         false, {"SetPosition 0 0 0", "SetDemoRoute 5", "Enable 1", "SetSpeed 30"}, 5},
        {"its stop",
         [](BLDemoHandler& h) {
             h.stopDemo();
             return h.takeBackDemoRoute();
         },
         false, {"ClearDemoRoute", "Enable 0"}, 0},
        {"another route", [](BLDemoHandler& h) { return h.giveDemoRoute(6); }, true, {"SetDemoRoute 6"}, 6},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        run([&s](BLDemoHandler& h) {
            EXPECT_EQ(s.done, s.step(h));
            EXPECT_EQ(s.route, h.demoRoute());
        });
        EXPECT_EQ(s.sent, sent());
    }
    // A new attachment knows of no route.
    onMain([this] {
        m_handler->stop();
        m_handler->start();
        EXPECT_EQ(0u, m_handler->demoRoute());
    });
}

}  // namespace
