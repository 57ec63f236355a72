/*
 * Feeds lines to the limiters and checks which ones pass and what report goes with them. check()
 * returns true for a line to be dropped, so a passing line is a false result. Limiters keep state
 * between calls, and each case therefore starts with a new one. Separate tests cover elapsed time,
 * null text and checks from several threads.
 */
#include "log/Limiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qz::base::log;

// Runs the texts through the limiter: which checks (1-based) passed, and the report after each.
struct CheckRun {
    std::vector<int> passed;
    std::vector<std::string> reports;
};

CheckRun run(Limiter& limiter, const std::vector<std::string>& texts) {
    CheckRun result;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!limiter.check(texts[i].c_str())) result.passed.push_back(int(i + 1));
        result.reports.push_back(limiter.getReport());
    }
    return result;
}

std::vector<std::string> repeat(const std::string& text, int n) {
    return std::vector<std::string>(size_t(n), text);
}

// A count limiter passes the first line and then every n-th, so 10 gives 1, 10, 20, 30. Reports
// read passed/checked: the exponential one has passed 1 and 2 by check 3, hence 2/3. LimitSame
// reports on the passing line, counting the passes before it: "b" is the fourth check after one
// pass, hence 1/4.
TEST(Limiters, PassPatternsAndReports) {
    struct Case {
        const char* what;
        // Returns a new object that the caller owns; the loop below puts it into a unique_ptr.
        std::function<Limiter*()> make;
        std::vector<std::string> texts;
        std::vector<int> passed;
        // (check number, report after it); other reports are not looked at.
        std::vector<std::pair<int, std::string>> reports;
    } cases[] = {
        {"count 10", [] { return new LimitByCount(10); }, repeat("x", 30), {1, 10, 20, 30},
         {{10, "LimitByCount(10)"}, {11, "LimitByCount(10)"}}},
        {"count 1", [] { return new LimitByCount(1); }, repeat("x", 5), {1, 2, 3, 4, 5},
         {{5, ""}}},
        {"count 0 behaves as 1", [] { return new LimitByCount(0); }, repeat("x", 3), {1, 2, 3},
         {}},
        {"exponential", [] { return new LimitExponentially; }, repeat("x", 10), {1, 2, 4, 8},
         {{3, "LimitExponentially 2/3"}, {4, ""}, {8, ""}, {10, "LimitExponentially 4/10"}}},
        {"same", [] { return new LimitSame; }, {"a", "a", "a", "b"}, {1, 4},
         {{2, ""}, {4, "LimitSame 1/4"}}},
        {"same drops a first empty text", [] { return new LimitSame; }, {"", "x"}, {2},
         {{2, "LimitSame 0/2"}}},
        {"like 5", [] { return new LimitLike(5); },
         {"short", "abcdefghij", "abcdefghiX", "0123456789"}, {2, 4},
         {{4, "LimitLike(10>5) 1/4"}}},
        {"same and exponential", [] {
             return new LimiterANDContainer(new LimitSame, new LimitExponentially);
         },
         {"r", "r", "r", "r", "r", "r", "r", "r", "r", "r", "other"}, {1, 2, 4, 8, 11},
         {{3, "LimitExponentially 2/3"}}},
        {"OR without children", [] { return new LimiterORContainer; }, repeat("x", 3),
         {1, 2, 3}, {}},
        {"AND without children", [] { return new LimiterANDContainer; }, repeat("x", 3), {}, {}},
        {"OR of count and same", [] {
             return new LimiterORContainer(new LimitByCount(2), nullptr, new LimitSame);
         },
         {"a", "b", "c", "c"}, {1, 2}, {{3, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Limiter> limiter(c.make());
        const CheckRun result = run(*limiter, c.texts);
        EXPECT_EQ(c.passed, result.passed);
        for (const auto& report : c.reports) {
            EXPECT_EQ(report.second, result.reports[size_t(report.first - 1)])
                << "after check " << report.first;
        }
    }
}

TEST(Limiters, ContainerCarriesTheDroppedRunsReportToTheNextPassingLine) {
    LimiterANDContainer limiter(new LimitSame, new LimitExponentially);
    EXPECT_FALSE(limiter.check("r"));
    EXPECT_FALSE(limiter.check("r"));
    EXPECT_TRUE(limiter.check("r"));
    EXPECT_EQ("LimitExponentially 2/3", limiter.getReport());
    // The fourth line passes, and the report from the dropped third line is still there for it.
    // The next passing line finds it used up.
    EXPECT_FALSE(limiter.check("r"));
    EXPECT_EQ("LimitExponentially 2/3", limiter.getReport()) << "the passing line carries it";
    EXPECT_FALSE(limiter.check("other"));
    EXPECT_EQ("", limiter.getReport());
}

TEST(Limiters, NullTextCountsAsEmpty) {
    LimitSame same;
    EXPECT_TRUE(same.check(nullptr));
    // Limit 0 drops only a text equal to the remembered one, which starts out empty; "x" differs
    // by 1 and passes.
    LimitLike like(0);
    EXPECT_TRUE(like.check(nullptr));
    EXPECT_FALSE(like.check("x"));
}

TEST(Limiters, ByTimeDropsWithinTheInterval) {
    // A minute is far longer than the test runs, so the interval can't end between the checks.
    LimitByTime limiter(60000);
    EXPECT_FALSE(limiter.check("a"));
    EXPECT_TRUE(limiter.check("b"));
    EXPECT_TRUE(limiter.check("c"));
    EXPECT_EQ("", limiter.getReport());
}

TEST(Limiters, ByTimePassesAfterTheIntervalWithReport) {
    LimitByTime limiter(20);
    EXPECT_FALSE(limiter.check("a"));
    EXPECT_TRUE(limiter.check("b"));
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_FALSE(limiter.check("c"));
    // One line had passed before, and this is the third check, hence 1/3.
    EXPECT_EQ("LimitByTime(20) 1/3", limiter.getReport());
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_FALSE(limiter.check("d"));
    EXPECT_EQ("", limiter.getReport()) << "nothing was dropped in between";
}

TEST(Limiters, ConcurrentChecksCountEveryLine) {
    LimitByCount limiter(4);
    std::atomic<int> passed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                if (!limiter.check("x")) ++passed;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(1 + 8000 / 4, passed.load());
}

}  // namespace
