#include "platformcontrol/Control.h"
#include "positioning/Positioning.h"

#include <gtest/gtest.h>

namespace {

namespace control = qz::platform::control;
using control::Operation;

class PositioningStandIn : public ::testing::Test {
protected:
    void SetUp() override { control::reset(); }
    void TearDown() override { control::reset(); }
};

TEST_F(PositioningStandIn, FactoryReturnsNullOnlyWhileAbsent) {
    control::setPositioningAbsent(true);
    EXPECT_EQ(qz_sdk_createPositioning(), nullptr);
    control::setPositioningAbsent(false);
    qz::sdk::Positioning* positioning = qz_sdk_createPositioning();
    ASSERT_NE(positioning, nullptr);
    positioning->release();

    const std::vector<control::Call> calls = control::calls("Positioning");
    ASSERT_EQ(calls.size(), 3U);
    EXPECT_EQ(calls[0].result, "null");
    EXPECT_EQ(calls[1].result, control::pointerText(positioning));
}

TEST_F(PositioningStandIn, StartAndActivateAnswerTheirScriptedResults) {
    struct Case {
        const char* name;
        int start;
        int activate;
    };
    const Case cases[] = {{"both accept", 0, 0}, {"start refuses", 2, 0}, {"activate fails", 0, 7}};
    const char* argv[] = {"qz_pos", "--pos.replay=true"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control::reset();
        control::setResult(Operation::POSITIONING_START, c.start);
        control::setResult(Operation::POSITIONING_ACTIVATE, c.activate);
        qz::sdk::Positioning* positioning = qz_sdk_createPositioning();
        ASSERT_NE(positioning, nullptr);
        EXPECT_EQ(positioning->start(2, argv), c.start);
        EXPECT_EQ(positioning->activate(), c.activate);
        EXPECT_EQ(control::calls("Positioning")[1].arguments,
                  (std::vector<std::string>{"qz_pos", "--pos.replay=true"}));
        positioning->release();
    }
}

TEST_F(PositioningStandIn, RecordsTheCallSequenceWithItsArguments) {
    qz::sdk::Positioning* positioning = qz_sdk_createPositioning();
    ASSERT_NE(positioning, nullptr);
    int persistence = 0;
    const char* argv[] = {"qz_pos"};
    positioning->setContextLogging(nullptr);
    positioning->start(1, argv);
    positioning->activate();
    control::setResult(Operation::POSITIONING_SET_PERSISTENCE, 0);
    EXPECT_FALSE(positioning->setPersistence(
        reinterpret_cast<qz::sdk::com::quellor::pellium::common::Persistence*>(&persistence)));
    EXPECT_EQ(positioning->start(-3, argv), -1);
    positioning->stop();
    positioning->release();

    EXPECT_EQ(control::operations("Positioning"),
              (std::vector<std::string>{"qz_sdk_createPositioning", "setContextLogging", "start",
                                        "activate", "setPersistence", "start", "stop", "release"}));
    const std::vector<control::Call> calls = control::calls("Positioning");
    EXPECT_EQ(calls[1].arguments, std::vector<std::string>{"null"});
    EXPECT_EQ(calls[4].arguments, std::vector<std::string>{control::pointerText(&persistence)});
    EXPECT_EQ(calls[5].result, "-1");
}

}  // namespace
