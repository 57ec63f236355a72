// The GNSS snapshot: the record built from a whole file, the time-zone shift across days,
// months and years, and short or malformed texts refused without reading past their end.

#include "pos/GnssSnapshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bl::mgr::pos::GnssSnapshot;
using bl::mgr::pos::parseGnssSnapshot;
namespace infos = qz::iface::mgr::com::quellor::navigation::PositionInfos;

// Builds a file around the given date and time, which go in unescaped. It also holds a comment, a
// nested satellite list and a second satellite whose id is no number, all of which the reader has
// to accept.
std::string snapshot(const std::string& date, const std::string& time) {
    return R"({ /* written by the positioning */
      "Base": [{"date": ")" + date + R"(", "time": ")" + time + R"(", "latitude": -33.5,
                "longitude": 151.25, "altitude": 12, "heading": 90, "speed": 48, "fixtype": 3}],
      "Quality": [{"hdop": 2, "pdop": 3}],
      "Satinfo": [{"systems": "65", "inview": 9, "inuse": 7, "altitude": 14,
                   "Satellites": [[{"id": 3, "elevation": 40, "azimuth": 120, "snr": 35,
                                    "frequency": 1575.42, "residual": -2, "flags": "1f"},
                                   {"id": "x"}]]}]})";
}

TEST(GnssSnapshot, BuildsTheRecordFromTheWholeFile) {
    GnssSnapshot s;
    std::string error;
    ASSERT_TRUE(parseGnssSnapshot(snapshot("24.12.2026", "10:20:30.1234"), 0, s, error)) << error;
    const infos::GnssDataInfo& g = s.info;
    EXPECT_EQ("24.12.2026", g.gnssDataInfo);
    EXPECT_EQ("10:20:30.1234", g.time);
    // The sign goes into the hemisphere and the text keeps the magnitude with six decimals: -33.5
    // becomes "33.500000" and southern.
    EXPECT_EQ("33.500000", g.latitude);
    EXPECT_EQ(infos::HemisphereLatitude::SOUTHERN, g.hemisphereLatitude);
    EXPECT_EQ(infos::HemisphereLongitude::EASTERN, g.hemisphereLongitude);
    EXPECT_EQ(infos::GnssMode::Mode_3D_FIX, g.gnssMode);
    EXPECT_EQ("GPS, GLONASS", g.satelliteTypeUsed);
    EXPECT_EQ(48, g.speed);
    EXPECT_EQ("2", g.hdopValue);
    EXPECT_EQ(9, g.numberOfReceivedSatellites);
    // Taken from the satellite section, which says 14, and not from the base section's 12.
    EXPECT_EQ(14, g.altitude);
    ASSERT_EQ(2u, g.gbsssatinfos.size());
    // The flags text is read as hexadecimal: "1f" is 31.
    EXPECT_EQ(0x1fu, g.gbsssatinfos[0].Flags);
    EXPECT_EQ(-2, g.gbsssatinfos[0].Residual);
    // The unreadable id counts as 0 and the entry stays in the list, hence the two satellites
    // above.
    EXPECT_EQ(0u, g.gbsssatinfos[1].Id);
    EXPECT_EQ(2026, s.dateTime.year);
    // The fraction is dropped here, while the time text above keeps it.
    EXPECT_EQ(30, s.dateTime.second);
}

// The year is what stands from the seventh character on, at most four of them, whatever the
// text's length.
TEST(GnssSnapshot, TheYearIsReadFromItsFourPlaces) {
    const struct {
        const char* date;
        int year;
    } cases[] = {{"24.12.2026", 2026}, {"24.12.26", 26}, {"24.12.202", 202}, {"24.12.20261", 2026}};
    // Short years are taken as they stand, with no century added: "26" gives 26. A fifth digit is
    // ignored, so "20261" gives 2026.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        GnssSnapshot s;
        std::string error;
        ASSERT_TRUE(parseGnssSnapshot(snapshot(c.date, "10:20:30.0"), 0, s, error)) << error;
        EXPECT_EQ(c.year, s.dateTime.year);
    }
}

TEST(GnssSnapshot, TimeZoneShiftMovesTheDate) {
    struct Case {
        const char* date;
        const char* time;
        int zone;
        const char* expectedDate;
        const char* expectedTime;
    };
    // The zone is in whole hours. 23:59:59 plus 9 is 32:59:59, so 24 hours come off and the day
    // carries into month and year. February has 29 days in 2028 but 28 in 2027, and the same shift
    // from the 28th shows both.
    const Case cases[] = {
        {"31.12.2026", "23:59:59.0", 9, "01.01.2027", "08:59:59.0"},
        {"28.02.2028", "20:00:00.0", 5, "29.02.2028", "01:00:00.0"},
        {"28.02.2027", "20:00:00.0", 5, "01.03.2027", "01:00:00.0"},
        {"01.01.2027", "02:00:00.0", -5, "31.12.2026", "21:00:00.0"},
        {"01.03.2028", "00:30:00.0", -1, "29.02.2028", "23:30:00.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        GnssSnapshot s;
        std::string error;
        ASSERT_TRUE(parseGnssSnapshot(snapshot(c.date, c.time), c.zone, s, error)) << error;
        EXPECT_EQ(c.expectedDate, s.info.gnssDataInfo);
        EXPECT_EQ(c.expectedTime, s.info.time);
    }
}

TEST(GnssSnapshot, ShortOrMalformedInputIsRefused) {
    // The inputs cover texts too short for their fields, valid JSON that is no object, JSON that
    // breaks off, and no text at all.
    const std::string inputs[] = {
        snapshot("1.1", "10:20:30.0"), snapshot("24.12.2026", "10:2"), snapshot("", ""),
        "[1, 2]", "{\"Base\": ", "",
        // Nested past the reader's depth limit.
        std::string(1001, '[') + std::string(1001, ']'),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        GnssSnapshot s;
        std::string error;
        EXPECT_FALSE(parseGnssSnapshot(input, 0, s, error));
        // A refusal has to come with a reason for the caller to report.
        EXPECT_FALSE(error.empty());
    }
    // Absent sections count as defaults: the date and time then default too.
    GnssSnapshot s;
    std::string error;
    // An absent date is accepted, unlike the empty one refused above.
    ASSERT_TRUE(parseGnssSnapshot("{}", 0, s, error));
    EXPECT_EQ(infos::GnssMode::NO_FIX, s.info.gnssMode);
    EXPECT_EQ("00:00:00.0000", s.info.time);
    EXPECT_TRUE(s.info.gbsssatinfos.empty());
}

}  // namespace
