/*
 * Checks the position conversions, the texts and the great-circle computation, largely with tables
 * of cases whose loops name the failing row through SCOPED_TRACE. Stored units are compared
 * exactly, while values that went through the datum shift or the trigonometry get a tolerance. The
 * edge cases cover saturation, not-a-number, carries between mesh squares, positions off the mesh
 * grid, the date line and identical positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "geo/GeoPos.h"

namespace qz {
namespace nav {
namespace geo {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct UnitsCase {
    double longitude;
    double latitude;
    int32_t longitudeUnits;
    int32_t latitudeUnits;
};

TEST(GeoPos, DegreesTruncateTowardZeroAndSaturate) {
    // 1e-7 degree is about 1.19 units and stores 1; -1e-7 stores -1, where rounding down would
    // give -2. Latitude is not limited to 90 degrees, so -500 runs into the int32 limit just as a
    // longitude does.
    const UnitsCase cases[] = {
        {0.0, 0.0, 0, 0},
        {180.0, 90.0, kMax, 1073741824},
        {-180.0, -90.0, kMin, -1073741824},
        {1e-7, -1e-7, 1, -1},
        {500.0, -500.0, kMax, kMin},
        {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), kMax,
         kMin},
        {std::nan(""), std::nan(""), 0, 0},
    };
    for (const UnitsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.longitude) + " " + std::to_string(c.latitude));
        const GeoPos position(c.longitude, c.latitude);
        EXPECT_EQ(c.longitudeUnits, position.longitude);
        EXPECT_EQ(c.latitudeUnits, position.latitude);
    }
}

TEST(GeoPos, ThreeComponentsHoldTheAltitudeInHundredths) {
    // 12.345 is 1234.5 hundredths and is cut to 1234; 3e7 would need 3e9 hundredths and saturates.
    const struct {
        double altitude;
        int32_t stored;
    } cases[] = {
        {0.0, 0}, {12.345, 1234}, {-12.345, -1234}, {0.009, 0}, {3e7, kMax}, {-3e7, kMin},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.altitude);
        const GeoPos3D position(180.0, -90.0, c.altitude);
        EXPECT_EQ(GeoPos(180.0, -90.0), position.position);
        EXPECT_EQ(c.stored, position.altitude);
    }
}

TEST(GeoPos, ReadsBackDegreesAndRadians) {
    const GeoPos east(180.0, 90.0);
    // 180 degrees saturate one unit short, about 8.4e-8 degree, hence strictly below 180 yet
    // within 1e-7. -180 is exactly the smallest int32 and reads back unchanged.
    EXPECT_LT(east.getLongitude(), 180.0);
    EXPECT_NEAR(180.0, east.getLongitude(), 1e-7);
    EXPECT_DOUBLE_EQ(90.0, east.getLatitude());
    EXPECT_DOUBLE_EQ(-180.0, GeoPos(-180.0, 0.0).getLongitude());
    EXPECT_NEAR(M_PI / 2, east.getLatitudeRad(), 1e-12);
    EXPECT_NEAR(-M_PI, GeoPos(-180.0, 0.0).getLongitudeRad(), 1e-12);
}

TEST(GeoPos, WritesPlainAndStreamTexts) {
    // Neither value is a whole number of units, so both are stored a fraction of a unit nearer
    // zero; the six digits of the texts round that away.
    const GeoPos position(1.5, -2.25);
    EXPECT_EQ("1.500000 -2.250000", position.toString());
    EXPECT_EQ("-180.000000 -90.000000", GeoPos(-180.0, -90.0).toString());
    std::ostringstream out;
    out << position;
    EXPECT_EQ("(1.5,-2.25)", out.str());
}

struct DmsCase {
    double longitude;
    double latitude;
    std::string expected;
};

TEST(GeoPos, WritesDegreesMinutesSecondsWithHemisphereLetters) {
    // The literals are split after the degree sign because a hex escape takes in every hex digit
    // that follows, here the digits of the minutes.
    const DmsCase cases[] = {
        {139.5, 35.5,
         "139\xC2\xB0"
         "30'0\"E, 35\xC2\xB0"
         "30'0\"N"},
        {-0.5, 0.0,
         "0\xC2\xB0"
         "30'0\"W, 0\xC2\xB0"
         "0'0\"N"},
        {0.0, -33.8568,
         "0\xC2\xB0"
         "0'0\"E, 33\xC2\xB0"
         "51'24\"S"},
        // 59.9999 seconds round up into the next minute and degree.
        {10.0 - 0.1 / 3600.0, 0.0,
         "10\xC2\xB0"
         "0'0\"E, 0\xC2\xB0"
         "0'0\"N"},
    };
    for (const DmsCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected, GeoPos(c.longitude, c.latitude).toDmsString());
    }
}

TEST(GeoPos, TokyoDatumShiftsAreInverse) {
    double lon = 0.0;
    double lat = 0.0;
    tokyoToWgs84(139.625, 35.5, lon, lat);
    // The expected values spell the formula out again, so a changed coefficient in the
    // implementation fails here even if the inverse was changed to match.
    EXPECT_NEAR(139.625 * 0.999916957 - 35.5 * 4.6038e-5 + 0.01004, lon, 1e-12);
    EXPECT_NEAR(35.5 * 0.99989305 + 139.625 * 1.7464e-5 + 0.0046017, lat, 1e-12);
    double backLon = 0.0;
    double backLat = 0.0;
    wgs84ToTokyo(lon, lat, backLon, backLat);
    EXPECT_NEAR(139.625, backLon, 1e-9);
    EXPECT_NEAR(35.5, backLat, 1e-9);

    const GeoPos position = GeoPos::fromTokyoDatum(139.625, 35.5);
    EXPECT_EQ(GeoPos(lon, lat), position);
    // The tolerance is wider than the 1e-9 above because this position was truncated to units of
    // about 8.4e-8 degree.
    position.toTokyoDatum(backLon, backLat);
    EXPECT_NEAR(139.625, backLon, 1e-6);
    EXPECT_NEAR(35.5, backLat, 1e-6);
}

TEST(GeoPos, MeshCodeGivesTheSouthWestCornerOfItsSquare) {
    // Equality is exact in stored units; the shortened decimal constants below are off by far less
    // than one unit.
    EXPECT_EQ(GeoPos::fromTokyoDatum(139.625, 53 * 2.0 / 3.0 + 4 / 12.0),
              GeoPos::fromMeshCode(533945, 0, 0));
    // Offsets count in 1/10000 of the square: 1/8 degree wide, 1/12 degree high.
    EXPECT_EQ(GeoPos::fromTokyoDatum(139.625 + 0.0625, 35.6666666666666 + 0.0833333333333 / 4),
              GeoPos::fromMeshCode(533945, 5000, 2500));
}

struct MeshCase {
    const char* name;
    double tokyoLongitude;
    double tokyoLatitude;
    uint32_t code;
    uint16_t x;
    uint16_t y;
};

TEST(GeoPos, MeshCodeOfAPositionCarriesIntoTheNextSquare) {
    // One x offset is 1.25e-5 degree, so 2e-6 short of the edge is offset 9999.84, which rounds to
    // 10000 and must carry. In latitude 1e-6 is 0.12 of an offset and carries likewise.
    const MeshCase cases[] = {
        {"inside", 139.625 + 0.0625, 35.7, 533945, 5000, 4000},
        {"east edge rounds into the next column", 139.75 - 2e-6, 35.7, 533946, 0, 4000},
        {"east edge of column 7 rounds into the next band", 140.0 - 2e-6, 35.7, 534040, 0, 4000},
        {"north edge rounds into the next row", 139.7, 35.75 - 1e-6, 533955, 6000, 0},
        {"north edge of row 7 rounds into the next band", 139.7, 36.0 - 1e-6, 543905, 6000, 0},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t code = 0;
        uint16_t x = 0;
        uint16_t y = 0;
        GeoPos::fromTokyoDatum(c.tokyoLongitude, c.tokyoLatitude).toMeshCode(code, x, y);
        // The code must match exactly, while truncation to units can tip an offset over a rounding
        // boundary, so x and y may differ by one.
        EXPECT_EQ(c.code, code);
        EXPECT_NEAR(c.x, x, 1);
        EXPECT_NEAR(c.y, y, 1);
    }
}

TEST(GeoPos, MeshCodeRoundTripsThroughAPosition) {
    // Offsets 1234 and 8765 lie well inside the square, so no carry can change the code on the way
    // back.
    for (uint32_t code : {533945u, 523536u, 644142u, 362475u}) {
        SCOPED_TRACE(code);
        uint32_t back = 0;
        uint16_t x = 0;
        uint16_t y = 0;
        GeoPos::fromMeshCode(code, 1234, 8765).toMeshCode(back, x, y);
        EXPECT_EQ(code, back);
        EXPECT_NEAR(1234, x, 1);
        EXPECT_NEAR(8765, y, 1);
    }
}

TEST(GeoPos, MeshCodeOutsideTheGridIsBandZeroNotGarbage) {
    // The outputs start at 1 so that a zero proves they were written.
    uint32_t code = 1;
    uint16_t x = 1;
    uint16_t y = 1;
    GeoPos(-10.0, -10.0).toMeshCode(code, x, y);
    EXPECT_EQ(0u, code);
    EXPECT_EQ(0u, x);
    EXPECT_EQ(0u, y);
}

struct TrackCase {
    const char* name;
    GeoPos from;
    GeoPos to;
    double heading;
    double distance;
};

TEST(GeoPos, GreatCircleHeadingAndDistance) {
    // Length of one degree of arc, about 111133 m, on the sphere radius the implementation uses.
    const double degree = 6367444.657 * M_PI / 180.0;
    // The two date-line rows have raw longitude differences of -359 and 359 degrees, so they fail
    // if the heading's side is taken from the sign alone.
    const TrackCase cases[] = {
        {"east along the equator", GeoPos(0.0, 0.0), GeoPos(1.0, 0.0), 90.0, degree},
        {"west along the equator", GeoPos(0.0, 0.0), GeoPos(-1.0, 0.0), 270.0, degree},
        {"north along the prime meridian", GeoPos(0.0, 0.0), GeoPos(0.0, 1.0), 0.0, degree},
        {"south along the prime meridian", GeoPos(0.0, 1.0), GeoPos(0.0, 0.0), 180.0, degree},
        {"quarter of the equator", GeoPos(0.0, 0.0), GeoPos(90.0, 0.0), 90.0, 90 * degree},
        {"east over the date line", GeoPos(179.5, 0.0), GeoPos(-179.5, 0.0), 90.0, degree},
        {"west over the date line", GeoPos(-179.5, 0.0), GeoPos(179.5, 0.0), 270.0, degree},
        {"north-east at mid latitude", GeoPos(139.0, 35.0), GeoPos(140.0, 36.0), 38.86, 143302.6},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        double heading = -1.0;
        double distance = -1.0;
        c.from.headingAndDistanceTo(c.to, heading, distance);
        EXPECT_NEAR(c.heading, heading, 0.1);
        EXPECT_NEAR(c.distance, distance, c.distance * 1e-3);

        units::Heading typed;
        double typedDistance = -1.0;
        c.from.distanceAndHeadingTo(c.to, typed, typedDistance);
        // The double was widened from a float, so casting it back restores the identical value and
        // exact comparison holds.
        EXPECT_EQ(static_cast<float>(heading), typed.getValue());
        EXPECT_EQ(distance, typedDistance);
    }
}

TEST(GeoPos, IdenticalPositionsAreZeroApartHeadingNorth) {
    // Rounding can make the cosine of the angle between identical positions exceed 1, and the
    // heading formula divides 0 by 0 there: neither may leak out as not-a-number.
    for (const GeoPos& position :
         {GeoPos(0.0, 0.0), GeoPos(139.7, 35.6), GeoPos(-73.98, 40.75), GeoPos(12.5, -89.9)}) {
        SCOPED_TRACE(position.toString());
        double heading = -1.0;
        double distance = -1.0;
        position.headingAndDistanceTo(position, heading, distance);
        // Exact zeros are expected: with the cosine at 1, both parts of the heading fraction are 0
        // and the heading keeps its initial north.
        EXPECT_EQ(0.0, distance);
        EXPECT_EQ(0.0, heading);
    }
}

}  // namespace
}  // namespace geo
}  // namespace nav
}  // namespace qz
