/*
 * Checks that the log helpers reduce a text to its byte count and a position or coordinate to a
 * fixed word, with exact zero kept apart from the other values tried.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/LogPrivacy.h"

namespace bl {
namespace mgr {
namespace common {
namespace {

TEST(LogPrivacy, ATextIsItsSizeInBytes) {
    EXPECT_EQ(sizeOf(""), "<0 bytes>");
    EXPECT_EQ(sizeOf("Hauptstrasse 12"), "<15 bytes>");
    // Bytes, not characters: "Straße" is seven.
    EXPECT_EQ(sizeOf("Stra\xc3\x9f" "e"), "<7 bytes>");
}

TEST(LogPrivacy, APlaceIsItsKindAndNoPlaceIsZero) {
    struct Case {
        double latitude;
        double longitude;
        const char* expected;
    };
    // Only two zeros count as no place: a position on the equator or the prime meridian has one
    // zero and is still reported as a coordinate.
    const Case cases[] = {
        {0, 0, "0"},
        {48.137, 11.575, "<coordinate>"},
        {0, 11.575, "<coordinate>"},
        {-33.9, 0, "<coordinate>"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(positionKind(c.latitude, c.longitude), c.expected) << c.latitude << "," << c.longitude;
        // GeoPos is built longitude first, the reverse of the two-argument overload.
        EXPECT_STREQ(positionKind(qz::nav::geo::GeoPos(c.longitude, c.latitude)), c.expected) << c.latitude << "," << c.longitude;
    }
    EXPECT_STREQ(coordinateKind(0), "0");
    EXPECT_STREQ(coordinateKind(-0.0001), "<coordinate>");
}

}  // namespace
}  // namespace common
}  // namespace mgr
}  // namespace bl
