#include "core/ReportAssertion.h"

#include <gtest/gtest.h>

namespace qz {
namespace core {
namespace {

TEST(ReportAssertion, NonFatalWritesOneLineWithTheKindName) {
    struct Case {
        int kind;
        const char* line;
    } cases[] = {
        {1, "x.cpp#7:REQUIRE(a != 0) failed\n"},   {2, "x.cpp#7:PROOF(a != 0) failed\n"},
        {3, "x.cpp#7:CHECK(a != 0) failed\n"},     {4, "x.cpp#7:UNREACHABLE(a != 0) failed\n"},
        {0, "x.cpp#7:ASSERTION(a != 0) failed\n"}, {9, "x.cpp#7:ASSERTION(a != 0) failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        testing::internal::CaptureStderr();
        reportAssertion(c.kind, 0, "a != 0", "x.cpp", 7);
        EXPECT_EQ(c.line, testing::internal::GetCapturedStderr());
    }
}

TEST(ReportAssertionDeathTest, FatalAborts) {
    EXPECT_DEATH(reportAssertion(1, 1, "m_CallPtr != 0", "qzcl/include/comm/Interface", 72),
                 "qzcl/include/comm/Interface#72:REQUIRE\\(m_CallPtr != 0\\) failed");
}

}  // namespace
}  // namespace core
}  // namespace qz
