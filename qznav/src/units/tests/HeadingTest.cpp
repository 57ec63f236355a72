/*
 * Checks that a heading folds finite angles into the range from 0 up to but excluding 360, and how
 * it treats NaN and default construction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "units/Heading.h"

namespace qz {
namespace nav {
namespace units {
namespace {

struct HeadingCase {
    float input;
    float expected;
};

TEST(Heading, FoldsEveryFiniteAngleIntoOneTurn) {
    const HeadingCase cases[] = {
        {0.0f, 0.0f},
        {45.25f, 45.25f},
        {359.5f, 359.5f},
        {-90.0f, 270.0f},
        {360.0f, 0.0f},
        {-360.0f, 0.0f},
        {720.5f, 0.5f},
        {-720.25f, 359.75f},
        // 360 - 1e-6 is 360 in float: the result must still be inside [0, 360).
        {-1e-6f, 0.0f},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.input);
        const float value = Heading(c.input).getValue();
        EXPECT_FLOAT_EQ(c.expected, value);
        // EXPECT_FLOAT_EQ tolerates a few units in the last place, so the bounds are checked
        // exactly.
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 360.0f);
    }
}

TEST(Heading, NotANumberStaysNotANumber) {
    // NaN fails both comparisons in the constructor, so neither branch replaces it.
    EXPECT_TRUE(std::isnan(Heading(std::nanf("")).getValue()));
    EXPECT_EQ(0.0f, Heading().getValue());
}

}  // namespace
}  // namespace units
}  // namespace nav
}  // namespace qz
