// The where-am-I address read into its summary: each key with its kind, later elements over
// earlier ones, wrong kinds left out with an error.

#include "pos/WhereAmI.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using bl::mgr::pos::summarizeWhereAmI;
using bl::mgr::pos::WhereAmISummary;
namespace location = qz::sdk::com::quellor::pellium::location;
using Elements = std::vector<location::WhereAmIElement>;

// Feeds one address holding two elements for key 173 and an unlisted key 999, then checks the
// whole summary, so a key wired to the wrong field shows up as a mismatch.
TEST(WhereAmI, EveryKeyFillsItsField) {
    bl::mgr::common::BLLogContext log("WhereAmITest");
    // The explicit std::string and int32_t settle each element's kind, which has to match what its
    // key expects.
    const Elements address = {
        {160, 48.3985},         {161, 9.9919},
        {166, std::string("Germany")},  {1005, std::string("DEU")},
        {167, std::string("Baden-Wuerttemberg")}, {1009, std::string("DE-BW")},
        {168, std::string("Ulm")},      {169, std::string("89073")},
        {170, std::string("Neue Strasse")}, {171, std::string("12")},
        {172, std::string("Hirschstrasse")},
        {173, std::string("Mitte")},    {173, std::string("Weststadt")},
        {1002, int32_t{7}},             {999, std::string("ignored")},
        {17, int32_t{-90}},             {18, int32_t{60}},
        {19, int32_t{2}}};
    const WhereAmISummary s = summarizeWhereAmI(address, log);
    // Exact comparison works because the same double literal goes in and comes out; a detour
    // through float would break it.
    EXPECT_EQ(48.3985, s.latitude);
    EXPECT_EQ(9.9919, s.longitude);
    EXPECT_EQ("Germany", s.country);
    EXPECT_EQ("DEU", s.isoCountryCode);
    EXPECT_EQ("Baden-Wuerttemberg", s.state);
    EXPECT_EQ("DE-BW", s.isoSubCountryCode);
    EXPECT_EQ("Ulm", s.city);
    EXPECT_EQ("89073", s.zipCode);
    EXPECT_EQ("Neue Strasse", s.street);
    EXPECT_EQ("12", s.houseNumber);
    EXPECT_EQ("Hirschstrasse", s.crossing);
    // The last district wins; the list keeps both, run together.
    EXPECT_EQ("Weststadt", s.district);
    EXPECT_EQ("MitteWeststadt", s.districtList);
    // Offsets are signed minutes, so a zone west of UTC keeps its minus sign.
    EXPECT_EQ(-90, s.timeZoneOffset);
    EXPECT_EQ(60, s.daylightSavingOffset);
    // The flag arrives as the integer 2: any nonzero value counts as active, not just 1.
    EXPECT_TRUE(s.daylightSavingActive);
    EXPECT_TRUE(s.timeZoneValid);
    // Stays 0 although the address carries the integer 7 under key 1002.
    EXPECT_EQ(0, s.updateRegion);
}

TEST(WhereAmI, ValuesOfTheWrongKindAreLeftOutWithAnError) {
    qztest::LogCapture capture;
    bl::mgr::common::BLLogContext log("WhereAmITest");
    struct Case {
        location::WhereAmIElement element;
        const char* error;
    };
    // Kinds are neither parsed nor converted: the text "+60" does not become 60, and the integer
    // 48 is not widened to a latitude of 48.0.
    const Case cases[] = {
        {{17, std::string("+60")}, "GENIVI_TIMEZONE_OFFSET: unexpected data type text"},
        {{19, 1.0}, "GENIVI_DAYLIGHT_ACTIVE: unexpected data type double"},
        {{160, int32_t{48}}, "GENIVI_LATITUDE: unexpected data type integer"},
        {{168, 3.5}, "GENIVI_CITY: unexpected data type double"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The good city comes first, so in the last case the double 3.5 for the same key 168 must
        // leave "Ulm" standing rather than overwrite or clear it.
        const WhereAmISummary s = summarizeWhereAmI({{168, std::string("Ulm")}, c.element}, log);
        EXPECT_EQ("Ulm", s.city);
        EXPECT_EQ(0, s.timeZoneOffset);
        EXPECT_FALSE(s.daylightSavingActive);
        EXPECT_EQ(0.0, s.latitude);
        // One capture serves all the cases, so each expected text names a different key and cannot
        // be met by an earlier case's error.
        EXPECT_TRUE(capture.has(qz::base::log::LEVEL_ERROR, c.error));
    }
    // No time zone in the address: valid, with no offsets.
    const WhereAmISummary none = summarizeWhereAmI({}, log);
    // The flag tells that an address was summarized, not that it held a zone; offset 0 may mean
    // either.
    EXPECT_TRUE(none.timeZoneValid);
    EXPECT_EQ(0, none.timeZoneOffset);
}

}  // namespace
