// The demo drive: positions from outside are range-checked, the fixed position stays put, and
// in demo mode the vehicle moves along the route at the demo speed.

#include "pos/DemoDrive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using bl::mgr::pos::DemoDrive;

// The limits themselves are valid, so 90 and 180 degrees pass. A heading may be any finite number,
// such as 720; infinity and NaN are refused in each place tried.
TEST(DemoDrive, PositionsFromOutsideAreRangeChecked) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double latitude, longitude, heading;
        bool valid;
    };
    const Case cases[] = {
        {48.0, 9.0, 90.0, true},     {90.0, 180.0, 0.0, true},   {-90.0, -180.0, 720.0, true},
        {90.5, 9.0, 0.0, false},     {-91.0, 9.0, 0.0, false},   {48.0, 180.1, 0.0, false},
        {48.0, -181.0, 0.0, false},  {48.0, 9.0, inf, false},    {48.0, 9.0, nan, false},
        {nan, 9.0, 0.0, false},      {48.0, -inf, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.longitude << " " << c.heading);
        EXPECT_EQ(c.valid, DemoDrive::isValid(c.latitude, c.longitude, c.heading));
        DemoDrive drive;
        // A refused position must leave the drive as it was, so the state before the call is kept
        // for comparison.
        const auto before = drive.current();
        EXPECT_EQ(c.valid, drive.setFixedPosition(c.latitude, c.longitude, c.heading));
        if (!c.valid) {
            EXPECT_EQ(before.latitude, drive.current().latitude);
            EXPECT_EQ(before.heading, drive.current().heading);
        }
    }
}

TEST(DemoDrive, FixedPositionStaysAndDemoModeMovesAtItsSpeed) {
    DemoDrive drive;
    ASSERT_TRUE(drive.setFixedPosition(52.5, 13.4, -90.0));
    const auto fixed = drive.advance(10.0);
    EXPECT_EQ(52.5, fixed.latitude);
    // Headings are brought into the range from 0 to below 360: -90 + 360 = 270.
    EXPECT_EQ(270.0, fixed.heading);
    EXPECT_FALSE(fixed.moving);

    drive.setActive(true);
    drive.setSpeedKmh(36.0);  // 10 m/s
    // Read after demo mode is switched on, so the distance is measured along the route and not
    // from the fixed position.
    const auto start = drive.current();
    const auto later = drive.advance(5.0);
    EXPECT_TRUE(later.moving);
    EXPECT_EQ(36.0, later.speedKmh);
    // One degree of latitude is about 111195 m; a degree of longitude shrinks with the cosine of
    // the latitude. 10 m/s for 5 s should give 50 m.
    const double dLat = (later.latitude - start.latitude) * 111195.0;
    const double dLon = (later.longitude - start.longitude) * 111195.0 *
                        std::cos(start.latitude * 3.14159265358979 / 180.0);
    EXPECT_NEAR(50.0, std::sqrt(dLat * dLat + dLon * dLon), 1.0);

    drive.setSuspended(true);
    const auto suspended = drive.advance(5.0);
    EXPECT_EQ(later.latitude, suspended.latitude);
    EXPECT_FALSE(suspended.moving);

    // Too high a speed is cut to the maximum, not refused.
    drive.setSpeedKmh(1000.0);
    EXPECT_EQ(DemoDrive::MAX_SPEED_KMH, drive.speedKmh());
}

// A long step goes round the closed route and stays on it.
TEST(DemoDrive, LongStepsWrapAroundTheRoute) {
    DemoDrive drive;
    drive.setActive(true);
    drive.setSpeedKmh(250.0);
    for (int i = 0; i < 100; ++i) {
        const auto s = drive.advance(60.0);
        // The box is only about 2.2 km high, while 60 s at 250 km/h make nearly 4.2 km, so a step
        // that ran straight on would leave it.
        EXPECT_NEAR(48.397, s.latitude, 0.01);
        EXPECT_NEAR(9.998, s.longitude, 0.02);
        EXPECT_GE(s.heading, 0.0);
        EXPECT_LT(s.heading, 360.0);
    }
}

}  // namespace
