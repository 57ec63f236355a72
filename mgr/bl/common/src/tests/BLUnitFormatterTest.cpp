/*
 * Pins the exact texts and roundings for distances, coordinates, times and durations, and then a
 * few display helpers for dates, colours and the display time. Most tests run a table of inputs
 * through a single function, with values on both sides of each point where the unit, the rounding
 * step or the number of decimals changes. The limits of int32_t, infinity and NaN are there
 * because they are where conversions overflow or lose their meaning. The functions are called
 * without an object, so the order of the cases does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/BLDisplayHelpers.h"
#include "common/BLUnitFormatter.h"

namespace bl {
namespace mgr {
namespace common {
namespace {

struct RoundCase {
    int32_t centimeters;
    int32_t meters;
};

// The step grows with the distance: 225 m goes to 250, 1250 m to 1300 and 10500 m to 11000. 450 cm
// is 4.5 m yet gives 10, so it has to count as 5 m before the step of ten is applied. Negative
// distances give 0.
TEST(BLUnitFormatter, RoundDistanceUsesTheStepOfEachRange) {
    const RoundCase cases[] = {
        {0, 0},           {49, 0},
        {450, 10},        {1949, 20},
        {19949, 200},     {19950, 200},
        {22500, 250},     {99949, 1000},
        {100000, 1000},   {125000, 1300},
        {999949, 10000},  {1000049, 10000},
        {1049949, 10000}, {1050000, 11000},
        {-1000, 0},       {std::numeric_limits<int32_t>::max(), 21475000},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.centimeters);
        EXPECT_EQ(c.meters, BLUnitFormatter::roundDistance(c.centimeters));
    }
}

struct DistanceTextCase {
    // A double, so that NaN and infinity can be passed as well.
    double centimeters;
    // 0 is metric and 1 imperial; any other value tested gives the text for an unknown distance.
    int32_t unitSystem;
    const char* expected;
};

TEST(BLUnitFormatter, FormatDistanceInTheMetricAndImperialSystems) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Below 10 m the text is "0m". Metres are cut, so 99999 cm is "999m", while kilometres under
    // ten are rounded to two decimals, so 999999 cm is "10.00km". Large distances are cut again
    // and stop at 9999, infinity included.
    const DistanceTextCase cases[] = {
        {999, 0, "0m"},
        {1000, 0, "10m"},
        {52300, 0, "523m"},
        {99999, 0, "999m"},
        {125000, 0, "1.25km"},
        {200000, 0, "2km"},
        {999999, 0, "10.00km"},
        {1500000, 0, "15km"},
        {999899999, 0, "9998km"},
        {1200000000, 0, "9999km"},
        {inf, 0, "9999km"},
        {-1, 0, "UNKNOW"},
        {nan, 0, "UNKNOW"},
        {500, 1, "0yd"},
        {10000, 1, "109yd"},
        {161000, 1, "1mi"},
        {170000, 1, "1.06mi"},
        {160934.4, 1, "1.00mi"},
        {1609344000, 1, "9999mi"},
        {-5, 1, "UNKNOW"},
        {nan, 1, "UNKNOW"},
        {10000, 2, "UNKNOW"},
        {10000, -1, "UNKNOW"},
    };
    for (const DistanceTextCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.centimeters) + " system " + std::to_string(c.unitSystem));
        EXPECT_EQ(c.expected, BLUnitFormatter::formatDistance(c.centimeters, c.unitSystem));
    }
}

// From 1000 to 9999 m one rounded decimal is shown, which turns 9999 into "10.0km". From 10000 m
// on whole kilometres are cut, so 10999 is still "10km".
TEST(BLUnitFormatter, FormatMetersSwitchesToKilometresAt1000) {
    const struct {
        uint32_t meters;
        const char* expected;
    } cases[] = {
        {0, "0m"},        {999, "999m"},   {1000, "1.0km"}, {1234, "1.2km"},
        {9999, "10.0km"}, {10000, "10km"}, {10999, "10km"}, {4294967295u, "4294967km"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meters);
        EXPECT_EQ(c.expected, BLUnitFormatter::formatMeters(c.meters));
    }
}

// The unit is chosen after rounding to metres: 99950 cm is 999.5 m, counts as 1000 and becomes
// "1km". For -20000 cm the result is -199, which is what adding a half and cutting toward zero
// gives.
TEST(BLUnitFormatter, FormatDistanceValueAndUnitRoundsToMetresOrKilometres) {
    const struct {
        int32_t centimeters;
        const char* value;
        int32_t unit;
        const char* text;
    } cases[] = {
        {0, "0", 0, "0m"},
        {99900, "999", 0, "999m"},
        {99950, "1", 1, "1km"},
        {149949, "1", 1, "1km"},
        {150000, "2", 1, "2km"},
        {-20000, "-199", 0, "-199m"},
        {std::numeric_limits<int32_t>::max(), "21475", 1, "21475km"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centimeters);
        // None of the three starting values is ever expected, so each output must have been
        // written.
        std::string value = "x";
        int32_t unit = -1;
        std::string text = "x";
        BLUnitFormatter::formatDistanceValueAndUnit(c.centimeters, value, unit, text);
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.unit, unit);
        EXPECT_EQ(c.text, text);
    }
}

TEST(BLUnitFormatter, UnitTextsOfTheInterfaceUnits) {
    // Index 3 is a unit without a text; codes outside the table get the same empty string.
    const char* const expected[] = {"m", "km", "mi", "", "yd"};
    for (int unit = 0; unit < 5; ++unit) {
        EXPECT_EQ(expected[unit], BLUnitFormatter::getUnitText(unit)) << unit;
    }
    EXPECT_EQ("", BLUnitFormatter::getUnitText(-1));
    EXPECT_EQ("", BLUnitFormatter::getUnitText(5));
}

TEST(BLUnitFormatter, FormatCoordinateWritesLatitudeFirst) {
    // The constructor takes longitude first, the reverse of the order in the text.
    const qz::nav::geo::GeoPos position(139.5, 35.25);
    EXPECT_EQ("35.250000, 139.500000", BLUnitFormatter::formatCoordinate(position, 1));
    EXPECT_EQ("35.250, 139.500", BLUnitFormatter::formatCoordinate(position, 0));
    // Only 1 selects six decimals; 7 falls back to three, as 0 does.
    EXPECT_EQ("35.250, 139.500", BLUnitFormatter::formatCoordinate(position, 7));
    EXPECT_EQ("0.000000, 0.000000",
              BLUnitFormatter::formatCoordinate(qz::nav::geo::GeoPos(0.0, 0.0), 1));
}

struct TimeCase {
    int32_t seconds;
    // 0 is a signed duration whose hours run past 24, 2 a time of day that wraps, and 1 the same
    // followed by a blank and one more character. Other values tested give an empty text.
    int32_t layout;
    const char* expected;
};

TEST(BLUnitFormatter, FormatTimeRoundsToTheMinute) {
    // Rounding comes before wrapping: 86399 s becomes 24:00 and then "0:00". The sign goes by the
    // rounded value, so -29 has none. The lowest int32_t has no positive counterpart in that type,
    // yet its 35791394 minutes must come out as 596523:14.
    const TimeCase cases[] = {
        {0, 0, "0:00"},
        {29, 0, "0:00"},
        {30, 0, "0:01"},
        {3629, 0, "1:00"},
        {90000, 0, "25:00"},
        {-3630, 0, "-1:01"},
        // Under an hour the sign must survive too.
        {-1800, 0, "-0:30"},
        {-29, 0, "0:00"},
        {std::numeric_limits<int32_t>::min(), 0, "-596523:14"},
        {45000, 1, "12:30 \xE9\xA0\x83"},
        {86399, 1, "0:00 \xE9\xA0\x83"},
        {45000, 2, "12:30"},
        {86399, 2, "0:00"},
        {90000, 2, "1:00"},
        {45000, 3, ""},
        {45000, -1, ""},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " layout " + std::to_string(c.layout));
        EXPECT_EQ(c.expected, BLUnitFormatter::formatTime(c.seconds, c.layout));
    }
}

// Rounding carries upward: 86369 s is 23:59, one second more is a full day. The sign follows the
// input, not the rounded result, so -1 gives sign -1 with three zeros, unlike formatTime.
TEST(BLUnitFormatter, SplitDurationGivesSignDaysHoursMinutes) {
    const struct {
        int32_t seconds;
        int32_t sign;
        uint32_t days;
        uint32_t hours;
        uint32_t minutes;
    } cases[] = {
        {0, 1, 0, 0, 0},
        {3629, 1, 0, 1, 0},
        {-90061, -1, 1, 1, 1},
        {86369, 1, 0, 23, 59},
        {86370, 1, 1, 0, 0},
        {-1, -1, 0, 0, 0},
        {std::numeric_limits<int32_t>::max(), 1, 24855, 3, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const BLUnitFormatter::Duration d = BLUnitFormatter::splitDuration(c.seconds);
        EXPECT_EQ(c.sign, d.sign);
        EXPECT_EQ(c.days, d.days);
        EXPECT_EQ(c.hours, d.hours);
        EXPECT_EQ(c.minutes, d.minutes);
    }
}

TEST(BLDisplayHelpers, UtcTimeTextHasTheAsctimeLayout) {
    EXPECT_EQ("Thu Jan  1 00:00:00 1970\n", utcTimeText(0));
    EXPECT_EQ("Tue Nov 14 22:13:20 2023\n", utcTimeText(1700000000));
    EXPECT_EQ("Wed Dec 31 23:59:59 1969\n", utcTimeText(-1));
    // With a 64-bit time_t the year of this time does not fit the calendar fields, and the text is
    // empty instead of wrong.
    EXPECT_EQ("", utcTimeText(std::numeric_limits<std::time_t>::max()));
}

TEST(BLDisplayHelpers, ColorOfEachKind) {
    // Kinds 5 and 6 share one colour, which the largest possible kind gets too.
    const uint32_t expected[] = {0xFF990000u, 0xFFFF144Cu, 0xFF8000FFu, 0xFF489C00u,
                                 0xFFB4D258u, 0xFF0000FFu, 0xFF0000FFu};
    for (uint32_t kind = 0; kind < 7; ++kind) {
        EXPECT_EQ(expected[kind], colorForKind(kind)) << kind;
    }
    EXPECT_EQ(0xFF0000FFu, colorForKind(0xFFFFFFFFu));
}

// displayTimePlus accepts this type declared here, so it is a template and needs only a
// getDisplayTimePlus method. The counter shows that the provider is asked exactly once.
struct FakeTimeProvider {
    int64_t getDisplayTimePlus(int32_t seconds) {
        ++calls;
        return 1000 + seconds;
    }
    int calls = 0;
};

TEST(BLDisplayHelpers, DisplayTimePlusAsksTheTimeProvider) {
    FakeTimeProvider provider;
    EXPECT_EQ(1090, displayTimePlus(provider, 90));
    EXPECT_EQ(1, provider.calls);
}

}  // namespace
}  // namespace common
}  // namespace mgr
}  // namespace bl
