#include "qztest/LogCapture.h"

#include "log/Context.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using qz::base::log::ContextStandard;
using qz::base::log::LEVEL_WARN;

// Lines logged while no back end is installed wait in the start-up queue, which hands them to
// the next back end installed: a capture of a later test must not count them as its own.
TEST(LogCapture, TakesOnlyTheLinesOfItsLifetime)
{
    ContextStandard context("qz.test.Capture", 0x1F);
    context.warn("before any capture");
    {
        qztest::LogCapture first;
        context.warn("in the first");
        std::thread([&] { context.warn("from another thread"); }).join();
        EXPECT_FALSE(first.has(LEVEL_WARN, "before any capture"));
        EXPECT_TRUE(first.has(LEVEL_WARN, "in the first"));
        EXPECT_TRUE(first.has(LEVEL_WARN, "from another thread"));
    }
    context.warn("between the captures");
    qztest::LogCapture second;
    context.warn("in the second");
    EXPECT_EQ(second.texts(LEVEL_WARN, "qz.test"),
              std::vector<std::string>{"in the second"});
}

}  // namespace
