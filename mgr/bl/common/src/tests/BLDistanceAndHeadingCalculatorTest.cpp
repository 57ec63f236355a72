/*
 * Pins down the calculator's results for heading, distance and compass points. The last two tests
 * meet at the index: toCompassPoint turns degrees into a sector number, and compassPointName turns
 * that number into a text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/BLDistanceAndHeadingCalculator.h"

namespace bl {
namespace mgr {
namespace common {
namespace {

using qz::nav::geo::GeoPos;

TEST(BLDistanceAndHeadingCalculator, CalculatesHeadingAndAirDistance) {
    double heading = -1.0;
    double distance = -1.0;
    // GeoPos takes the longitude first, so this goes one degree east along the equator: heading
    // 90, distance 6367444.657 * pi / 180, about 111132.87.
    BLDistanceAndHeadingCalculator::calculate(GeoPos(0.0, 0.0), GeoPos(1.0, 0.0), heading,
                                              distance);
    EXPECT_NEAR(90.0, heading, 1e-3);
    EXPECT_NEAR(6367444.657 * M_PI / 180.0, distance, 0.01);

    // Equal points have no direction; both results must be exactly 0, not what the first call left
    // in them.
    BLDistanceAndHeadingCalculator::calculate(GeoPos(139.7, 35.6), GeoPos(139.7, 35.6), heading,
                                              distance);
    EXPECT_EQ(0.0, heading);
    EXPECT_EQ(0.0, distance);
}

TEST(BLDistanceAndHeadingCalculator, CompassPointIsTheSectorStartingAtOrBelowTheHeading) {
    const struct {
        double heading;
        int index;
    } cases[] = {
        {0.0, 0},
        {11.2, 0},
        {22.4999, 0},
        {22.5, 1},
        {90.0, 4},
        {180.0, 8},
        {337.5, 15},
        {359.99, 15},
        {360.0, 16},
        {-1.0, -1},
        {std::numeric_limits<double>::quiet_NaN(), 16},
        {1e300, 16},
    };
    // Each sector is 22.5 degrees wide: 337.5 / 22.5 = 15, while 360 gives 16, one past the last
    // name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        EXPECT_EQ(c.index, BLDistanceAndHeadingCalculator::toCompassPoint(c.heading));
    }
}

TEST(BLDistanceAndHeadingCalculator, NamesSixteenCompassPoints) {
    const char* const names[] = {
        "NORTH", "NORTH_NORTH_EAST", "NORTH_EAST", "EAST_NORTH_EAST",
        "EAST",  "EAST_SOUTH_EAST",  "SOUTH_EAST", "SOUTH_SOUTH_EAST",
        "SOUTH", "SOUTH_SOUTH_WEST", "SOUTH_WEST", "WEST_SOUTH_WEST",
        "WEST",  "WEST_NORTH_WEST",  "NORTH_WEST", "NORTH_NORTH_WEST",
    };
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(names[index], BLDistanceAndHeadingCalculator::compassPointName(index)) << index;
    }
    // 16 and -1 are indices toCompassPoint can return, so they must be answered too.
    EXPECT_EQ("", BLDistanceAndHeadingCalculator::compassPointName(16));
    EXPECT_EQ("", BLDistanceAndHeadingCalculator::compassPointName(-1));
}

}  // namespace
}  // namespace common
}  // namespace mgr
}  // namespace bl
