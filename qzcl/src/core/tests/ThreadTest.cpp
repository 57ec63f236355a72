#include "core/Thread.h"
#include "core/Timestamp.h"

#include <gtest/gtest.h>

namespace qz {
namespace core {
namespace thread {
namespace {

TEST(ThreadName, PartAfterLastColonCutTo15WithoutTrailingBlanksAndStars) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"a:my very long worker name", "my very long wo"},
        {"worker *", "worker"},
        {"ns::Worker* *", "Worker"},
        {"plain", "plain"},
        {"a:b:c", "c"},
        {"trailing:", ""},
        {"exactly fifteen", "exactly fifteen"},
        {"sixteen chars xx", "sixteen chars x"},
        {"cut lands on blank here", "cut lands on bl"},
        {"abcdefghijklmn *", "abcdefghijklmn"},
        {"pool#1", "pool#1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, threadNameFor(c.name)) << c.name;
}

void* recordName(void* out) {
    currentThreadName(*static_cast<std::string*>(out));
    return nullptr;
}

TEST(Thread, CreatedThreadCarriesTheRuleNameAndJoinsOnce) {
    pthread::Thread thread;
    EXPECT_FALSE(thread.join());
    std::string name;
    ASSERT_TRUE(createThread(thread, &recordName, &name, "x:my very long worker name"));
    EXPECT_TRUE(thread.isJoinable());
    EXPECT_TRUE(thread.join());
    EXPECT_EQ("my very long wo", name);
    EXPECT_FALSE(thread.isJoinable());
    EXPECT_FALSE(thread.join());
    EXPECT_FALSE(thread.detach());
}

TEST(ThreadPool, RunningFollowsTheLastThread) {
    ThreadPool empty(0);
    EXPECT_FALSE(empty.isRunning());
    ThreadPool pool(2);
    std::string a, b;
    ASSERT_TRUE(createThread(pool[0], &recordName, &a, "p#1"));
    EXPECT_FALSE(pool.isRunning());
    ASSERT_TRUE(createThread(pool[1], &recordName, &b, "p#2"));
    EXPECT_TRUE(pool.isRunning());
    EXPECT_TRUE(pool.joinAll());
    EXPECT_FALSE(pool.isRunning());
    EXPECT_EQ("p#1", a);
    EXPECT_EQ("p#2", b);
    EXPECT_FALSE(pool.joinAll());
}

TEST(Timestamp, MonotonicNanoseconds) {
    EXPECT_EQ(1000000000u, system::Timestamp::frequency());
    const auto a = system::Timestamp::now();
    const auto b = system::Timestamp::now();
    EXPECT_NE(0u, a);
    EXPECT_LE(a, b);
}

}  // namespace
}  // namespace thread
}  // namespace core
}  // namespace qz
