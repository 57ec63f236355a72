// The speed-limit reminder on its own, with a hand-driven clock and checks, on the speed and
// road attributes of a fake position controller: the limit of the road type, the five-second
// wait, the twenty-second repetition on its grid, and the pause during a demo drive.

#include "safety/SpeedWarningHandler.h"

#include "FakePosition.h"
#include "FakeTts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using bl::mgr::safety::SpeedWarningHandler;

class SpeedWarningHandlerTest : public ::testing::Test {
protected:
    SpeedWarningHandlerTest()
        : m_handler(qz::core::ResourcesBinder::getDefault(), &m_tts, [this] { return m_now; }) {
        m_handler.setPosition(&m_position, &m_position);
        m_handler.start();
        m_handler.setSpeedLimits(120, 80, 60);
        m_handler.startOverSpeedWarning();
    }
    ~SpeedWarningHandlerTest() override { m_handler.stop(); }

    // Checks every half second for the given time at the speed.
    void drive(float speed, std::uint64_t forMs) {
        m_position.setSpeed(speed);
        for (std::uint64_t t = 0; t < forMs; t += 500) {
            m_handler.check();
            m_now += 500;
        }
    }
    // (current, limited) of every warning.
    std::vector<std::pair<std::int32_t, std::int32_t>> warnings() const {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (const auto& r : m_tts.requests()) {
            EXPECT_EQ("warnings", r.scriptName);
            EXPECT_EQ("speed_limited", std::get<std::string>(r.arguments.at("Function")));
            out.emplace_back(std::get<std::int32_t>(r.arguments.at("current_speed")),
                             std::get<std::int32_t>(r.arguments.at("limited_speed")));
        }
        return out;
    }

    std::uint64_t m_now = 1000000;
    safetytest::FakePosition m_position;
    safetytest::FakeTts m_tts;
    SpeedWarningHandler m_handler;
};

TEST_F(SpeedWarningHandlerTest, EachRoadTypeHasItsReminderSpeed) {
    struct Case {
        std::uint32_t roadClass;
        std::uint32_t attribute;
        std::uint32_t limit;
    };
    for (const Case& c : {Case{1, 0, 120}, Case{1, 5, 60}, Case{2, 0, 80}, Case{2, 1, 60},
                          Case{3, 0, 60}, Case{0, 0, 60}}) {
        m_position.setRoad(c.roadClass, c.attribute);
        m_handler.check();
        EXPECT_EQ(c.limit, m_handler.currentLimit()) << c.roadClass << "/" << c.attribute;
    }
}

TEST_F(SpeedWarningHandlerTest, WarnsAfterFiveSecondsOverTheLimitWithTheRoundedSpeed) {
    m_position.setRoad(1, 0);
    drive(120.4F, 10000);  // rounds to 120: not over
    EXPECT_TRUE(warnings().empty());
    drive(120.5F, 5500);  // 121 from the first check on: five seconds are not yet more
    EXPECT_TRUE(warnings().empty());
    drive(120.5F, 500);
    EXPECT_EQ((std::vector<std::pair<std::int32_t, std::int32_t>>{{121, 120}}), warnings());
}

TEST_F(SpeedWarningHandlerTest, ACheckAtTheLimitRestartsTheWait) {
    m_position.setRoad(3, 0);
    drive(70, 4000);
    drive(60, 500);
    drive(70, 5000);
    EXPECT_TRUE(warnings().empty());
    drive(70, 1000);
    EXPECT_EQ(1u, warnings().size());
}

TEST_F(SpeedWarningHandlerTest, RepeatsEveryTwentySecondsFromTheFirstWarning) {
    m_position.setRoad(3, 0);
    drive(90, 6000);  // first warning at the first check more than 5 s on
    ASSERT_EQ(1u, warnings().size());
    drive(90, 20000);
    EXPECT_EQ(1u, warnings().size());
    drive(90, 500);
    EXPECT_EQ(2u, warnings().size());
    drive(90, 20000);
    EXPECT_EQ(3u, warnings().size());
}

// A demo drive pauses the checks where they are; afterwards they catch up with the grid of the
// first warning, one warning per check, then the twenty-second spacing resumes.
TEST_F(SpeedWarningHandlerTest, ADemoDrivePausesTheChecksAndTheGridCatchesUpAfterwards) {
    m_position.setRoad(3, 0);
    m_position.setDemo(true);
    drive(90, 30000);
    EXPECT_TRUE(warnings().empty()) << "nothing during a demo drive";
    m_position.setDemo(false);
    drive(90, 6000);
    ASSERT_EQ(1u, warnings().size());
    m_position.setDemo(true);
    drive(90, 60000);
    EXPECT_EQ(1u, warnings().size());
    m_position.setDemo(false);
    drive(90, 1500);  // three checks, each more than 20 s past the grid's last warning
    EXPECT_EQ(4u, warnings().size());
    drive(90, 14000);
    EXPECT_EQ(4u, warnings().size());
    drive(90, 6000);
    EXPECT_EQ(5u, warnings().size());
}

// The phase waits through a demo drive too: over the limit before it, the first warning comes
// at the first check after it.
TEST_F(SpeedWarningHandlerTest, TheWaitGoesOnOverADemoDrive) {
    m_position.setRoad(3, 0);
    drive(90, 2000);
    m_position.setDemo(true);
    drive(90, 10000);
    m_position.setDemo(false);
    EXPECT_TRUE(warnings().empty());
    drive(90, 500);
    EXPECT_EQ(1u, warnings().size());
}

// The road attributes come from the provider: known ones at the start, each announced change
// after it, other properties ignored; without a position controller nothing is over a limit.
TEST_F(SpeedWarningHandlerTest, ReadsTheRoadOfThePositionProvider) {
    m_handler.stop();
    m_position.setRoad(2, 0);
    m_handler.start();
    m_handler.check();
    EXPECT_EQ(80u, m_handler.currentLimit()) << "known before the start";
    m_position.road.words[0] = 1;
    m_position.notifyObservers(bl::mgr::pos::POSITION_PROPERTY_CURRENT_POSITION);
    m_handler.check();
    EXPECT_EQ(80u, m_handler.currentLimit()) << "not an attributes change";
    m_position.setRoad(1, 0);
    m_handler.check();
    EXPECT_EQ(120u, m_handler.currentLimit());
    m_handler.stop();
    m_position.setRoad(3, 0);
    m_handler.check();
    EXPECT_EQ(120u, m_handler.currentLimit()) << "no longer observed";

    SpeedWarningHandler alone(qz::core::ResourcesBinder::getDefault(), &m_tts, [this] { return m_now; });
    alone.start();
    alone.setSpeedLimits(120, 80, 60);
    alone.startOverSpeedWarning();
    for (int i = 0; i < 40; ++i, m_now += 500) alone.check();
    alone.stop();
    EXPECT_TRUE(warnings().empty());
}

TEST_F(SpeedWarningHandlerTest, ReversingCountsAsStandingAndTheSwitchIsIdempotent) {
    m_position.setRoad(3, 0);
    drive(-90, 10000);
    EXPECT_TRUE(warnings().empty());
    m_handler.stopOverSpeedWarning();
    EXPECT_FALSE(m_handler.isRunning());
    m_handler.stopOverSpeedWarning();
    m_handler.startOverSpeedWarning();
    EXPECT_TRUE(m_handler.isRunning());
}

TEST_F(SpeedWarningHandlerTest, NewLimitsTakeEffectAtTheNextCheck) {
    m_position.setRoad(3, 0);
    m_handler.check();
    EXPECT_EQ(60u, m_handler.currentLimit());
    m_handler.setSpeedLimits(120, 80, 40);
    m_handler.check();
    EXPECT_EQ(40u, m_handler.currentLimit());
}

}  // namespace
