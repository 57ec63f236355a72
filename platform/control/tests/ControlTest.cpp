#include "platformcontrol/StandInHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace control = qz::platform::control;
namespace hooks = qz::platform::control::hooks;
using control::Operation;

namespace {

// Upper limit for waits on another thread. waitForCall returns as soon as the call is there, so a
// passing test does not spend this time.
const std::chrono::milliseconds kBound(10000);

// The smallest shape the service templates need.
struct FakeService {
    struct IListener {
        int last = 0;
    };
};

// Needs a non-null reply. The shared_ptr<void> must hold exactly a Reply<FakeService>, since the
// static cast checks nothing.
int runReply(const hooks::ScriptedReply& scripted) {
    FakeService::IListener listener;
    (*std::static_pointer_cast<control::Reply<FakeService>>(scripted.reply))(listener, nullptr);
    return listener.last;
}

control::Reply<FakeService> setting(int value) {
    return [value](FakeService::IListener& listener, control::Ticket) { listener.last = value; };
}

class StandInControl : public ::testing::Test {
protected:
    void SetUp() override { control::reset(); }
    // Resetting afterwards as well keeps a leftover script or block from reaching tests of another
    // fixture in the same program.
    void TearDown() override { control::reset(); }
};

TEST_F(StandInControl, ScriptedResultsReplaceTheFallbackAndAreRecorded) {
    struct Case {
        Operation operation;
        bool scripted;
        int value;
        const char* object;
        const char* name;
        int expected;
    };
    const Case cases[] = {
        {Operation::ENGINE_LOAD, false, 0, "PelliumClient", "qz_pellium_load", 0},
        {Operation::ENGINE_LOAD, true, 5, "PelliumClient", "qz_pellium_load", 5},
        {Operation::ENGINE_START, true, 3, "PelliumClient", "qz_pellium_start", 3},
        {Operation::SET_PERSISTENCE, true, 0, "PelliumClient", "setPersistence", 0},
        {Operation::POSITIONING_ACTIVATE, true, -2, "Positioning", "activate", -2},
        {Operation::WINDOW_PLACE, false, 0, "WindowManager", "placeWindow", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start per case, so that the journal holds exactly the one call checked below.
        control::reset();
        if (c.scripted) {
            control::setResult(c.operation, c.value);
        }
        EXPECT_EQ(hooks::enter(c.operation, {"a", "b"}, 0), c.expected);
        const std::vector<control::Call> calls = control::calls();
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0].object, c.object);
        EXPECT_EQ(calls[0].operation, c.name);
        EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(calls[0].result, std::to_string(c.expected));
    }
}

TEST_F(StandInControl, BlockedCallIsRecordedAndWaitsUntilUnblocked) {
    control::block(Operation::ENGINE_LOAD);
    control::setResult(Operation::ENGINE_LOAD, 5);
    std::atomic<int> result{-1};
    std::thread caller([&] { result = hooks::enter(Operation::ENGINE_LOAD, {}, 0); });

    // The call is recorded before it blocks, so this returns while the caller is still held.
    ASSERT_TRUE(control::waitForCall("PelliumClient", "qz_pellium_load", 1, kBound));
    // Other operations are not held.
    EXPECT_EQ(hooks::enter(Operation::ENGINE_START, {}, 0), 0);
    // Still the initial -1: enter has not returned on the other thread.
    EXPECT_EQ(result.load(), -1);

    control::unblock(Operation::ENGINE_LOAD);
    caller.join();
    EXPECT_EQ(result.load(), 5);
}

TEST_F(StandInControl, ResetFreesBlockedCallsAndForgetsEverything) {
    control::block(Operation::ENGINE_STOP);
    control::setResult(Operation::ENGINE_STOP, 9);
    control::setPositioningAbsent(true);
    control::scriptReply<FakeService>("Op", setting(1));
    control::setAvailability<FakeService>(control::Availability::AVAILABLE);
    std::thread caller([] { hooks::enter(Operation::ENGINE_STOP, {}, 0); });
    ASSERT_TRUE(control::waitForCall("PelliumClient", "qz_pellium_stop", 1, kBound));

    // Must come before the join: the caller is blocked in enter and would otherwise not finish.
    control::reset();
    caller.join();

    EXPECT_TRUE(control::calls().empty());
    EXPECT_EQ(control::callCount("PelliumClient", "qz_pellium_stop"), 0U);
    EXPECT_EQ(hooks::enter(Operation::ENGINE_STOP, {}, 0), 0);
    EXPECT_FALSE(hooks::positioningAbsent());
    EXPECT_FALSE(hooks::takeReply(control::detail::serviceKey<FakeService>(), "Op").scripted);
    EXPECT_EQ(hooks::availability(control::detail::serviceKey<FakeService>()),
              control::Availability::FOLLOW_ENGINE);
}

TEST_F(StandInControl, WaitForCallGivesUpWhenTheCallNeverComes) {
    hooks::record("X", "op", {});
    // A zero timeout still succeeds when the count has already been reached; one recorded call
    // satisfies 1 but not 2.
    EXPECT_TRUE(control::waitForCall("X", "op", 1, std::chrono::milliseconds(0)));
    EXPECT_FALSE(control::waitForCall("X", "op", 2, std::chrono::milliseconds(0)));
    EXPECT_FALSE(control::waitForCall("X", "other", 1, std::chrono::milliseconds(0)));
}

TEST_F(StandInControl, JournalKeepsTheNewestCallsButCountsEveryCall) {
    // Five more than the journal keeps: entries "0" to "4" drop out, "5" becomes the oldest and
    // "10004" the newest. Sequence numbers start at 1, so the last call has 10005.
    const std::size_t total = 10005;
    for (std::size_t i = 0; i < total; ++i) {
        hooks::record("X", "op", {std::to_string(i)});
    }
    const std::vector<control::Call> calls = control::calls();
    ASSERT_EQ(calls.size(), 10000U);
    EXPECT_EQ(calls.front().arguments, std::vector<std::string>{"5"});
    EXPECT_EQ(calls.back().arguments, std::vector<std::string>{"10004"});
    EXPECT_EQ(calls.back().sequence, total);
    EXPECT_EQ(control::callCount("X", "op"), total);
}

TEST_F(StandInControl, QueuedRepliesComeFirstThenTheStandingReply) {
    const std::string key = control::detail::serviceKey<FakeService>();
    control::scriptReply<FakeService>("Op", setting(1));
    control::scriptNoReply<FakeService>("Op");
    control::scriptReply<FakeService>("Op", setting(2));
    control::setReply<FakeService>("Op", setting(7));

    EXPECT_EQ(runReply(hooks::takeReply(key, "Op")), 1);
    const hooks::ScriptedReply silent = hooks::takeReply(key, "Op");
    EXPECT_TRUE(silent.scripted);
    EXPECT_FALSE(silent.reply);
    EXPECT_EQ(runReply(hooks::takeReply(key, "Op")), 2);
    // The queue (1, silence, 2) is used up, so the standing reply answers from here on and is not
    // consumed.
    EXPECT_EQ(runReply(hooks::takeReply(key, "Op")), 7);
    EXPECT_EQ(runReply(hooks::takeReply(key, "Op")), 7);
    EXPECT_FALSE(hooks::takeReply(key, "Other").scripted);
}

TEST_F(StandInControl, ArgumentListsRefuseMalformedVectors) {
    const char* entries[] = {"qz_pellium_client", nullptr, "--x=1"};
    struct Case {
        const char* name;
        int argc;
        const char* const* argv;
        bool accepted;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"three entries", 3, entries, true, {"qz_pellium_client", "(null)", "--x=1"}},
        {"empty", 0, nullptr, true, {}},
        {"negative count", -1, entries, false, {}},
        {"missing vector", 2, nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Content from before the call shows that the list is cleared, also when the vector is
        // refused.
        std::vector<std::string> out{"stale"};
        EXPECT_EQ(hooks::argumentList(c.argc, c.argv, out), c.accepted);
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(StandInControl, PointerTextNamesNullAndAddresses) {
    int value = 0;
    EXPECT_EQ(control::pointerText(nullptr), "null");
    EXPECT_EQ(control::pointerText(&value).substr(0, 2), "0x");
    // The address one past the value is only formed and printed, not read.
    EXPECT_NE(control::pointerText(&value), control::pointerText(&value + 1));
}

}  // namespace
