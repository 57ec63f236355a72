#include "strings/Levenshtein.h"

#include <gtest/gtest.h>

#include <string>

namespace qz {
namespace base {
namespace strings {
namespace {

struct DistanceCase {
    int maximumLength;
    std::string a;
    std::string b;
    unsigned expected;
};

const DistanceCase kDistanceCases[] = {
    {50, "saturday", "sunday", 3},
    {50, "sunday", "saturday", 3},
    {50, "kitten", "sitting", 3},
    {50, "", "", 0},
    {50, "", "abc", 3},
    {50, "abc", "", 3},
    {50, "abc", "abc", 0},
    {50, "abc", "ABC", 3},            // case-sensitive
    {50, "\xC3\xA4", "a", 2},          // bytes, not characters: a two-byte letter costs two
    // Only the first maximum-length bytes count.
    {50, std::string(50, 'x') + "tail", std::string(50, 'x') + "other end", 0},
    {3, "abcdef", "abcxyz", 0},
    {3, "abcdef", "abzdef", 1},
    {0, "ab", "ac", 0},                // 0 becomes 1: only the first byte counts
    {-5, "ab", "xb", 1},
    // The cells are eight bits: no distance exceeds 255.
    {400, std::string(300, 'a'), std::string(300, 'b'), 255},
    {400, std::string(300, 'a'), "", 255},
    {400, "", std::string(300, 'a'), 255},
    {400, std::string(254, 'a'), std::string(254, 'b'), 254},
};

TEST(Levenshtein, DistanceTable) {
    for (const DistanceCase& c : kDistanceCases) {
        SCOPED_TRACE("max " + std::to_string(c.maximumLength) + " '" + c.a.substr(0, 20) +
                     "' / '" + c.b.substr(0, 20) + "'");
        Levenshtein metric(c.maximumLength);
        EXPECT_EQ(metric.distance(c.a, c.b), c.expected);
        EXPECT_EQ(metric.distance(c.a.c_str(), c.b.c_str()), c.expected);
    }
}

TEST(Levenshtein, MaximumLengthOfZeroOrLessBecomesOne) {
    EXPECT_EQ(Levenshtein(0).maximumLength(), 1);
    EXPECT_EQ(Levenshtein(-3).maximumLength(), 1);
    EXPECT_EQ(Levenshtein(50).maximumLength(), 50);
}

TEST(Levenshtein, ReusedMetricGivesSameResultsAfterLongerAndShorterTexts) {
    // The work rows are kept between calls; stale cells must never leak into a later result.
    Levenshtein metric(100);
    ITextMetric& m = metric;
    EXPECT_EQ(m.distance("saturday", "sunday"), 3u);
    EXPECT_EQ(m.distance(std::string(80, 'q'), std::string(90, 'r')), 90u);
    EXPECT_EQ(m.distance("saturday", "sunday"), 3u);
    EXPECT_EQ(m.distance("", "ab"), 2u);
    EXPECT_EQ(m.distance("ab", ""), 2u);
}

TEST(Levenshtein, NullTextCountsAsEmpty) {
    Levenshtein metric(50);
    EXPECT_EQ(metric.distance(nullptr, "abc"), 3u);
    EXPECT_EQ(metric.distance("abcd", nullptr), 4u);
    EXPECT_EQ(metric.distance(static_cast<const char*>(nullptr), nullptr), 0u);
}

}  // namespace
}  // namespace strings
}  // namespace base
}  // namespace qz
