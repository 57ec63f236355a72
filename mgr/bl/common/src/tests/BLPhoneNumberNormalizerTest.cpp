#include <gtest/gtest.h>

#include <string>

#include "common/BLPhoneNumberNormalizer.h"

namespace bl {
namespace mgr {
namespace common {
namespace {

struct NumberCase {
    const char* input;
    const char* expected;
};

TEST(BLPhoneNumberNormalizer, ToDomesticReplacesALeadingCountryCode) {
    const NumberCase cases[] = {
        {"+813-1234-5678", "03-1234-5678"},
        {"00813-1234-5678", "03-1234-5678"},
        {"03-1234-5678", "03-1234-5678"},
        // Only a prefix counts, not a country code later in the number.
        {"12+81-5678", "12+81-5678"},
        {"120081", "120081"},
        {"0081", "0"},
        {"+81", "0"},
        {"", ""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.expected, BLPhoneNumberNormalizer::toDomesticNumber(c.input));
    }
}

TEST(BLPhoneNumberNormalizer, ToInternationalPutsTheCountryCodeInFront) {
    const NumberCase cases[] = {
        {"03 1234 5678", "0081312345678"},
        {"+81 3 1234", "008131234"},
        {"0081312345678", "0081312345678"},
        {"5678", "00815678"},
        {"+1 555 0100",
         "00811555"
         "0100"},
        {"0 3+12", "0081312"},
        // Shorter than "0081": unchanged, blanks included.
        {"0 3", "0 3"},
        {"03", "03"},
        {"", ""},
        // A lone "0" left after the blanks is no domestic prefix.
        {"0   ", "00810"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.expected, BLPhoneNumberNormalizer::toInternationalNumber(c.input));
    }
}

TEST(BLPhoneNumberNormalizer, OnlyJapaneseNumbersTakeTheJapaneseInternationalForm) {
    const NumberCase cases[] = {
        {"+81 3 1234 5678", "0081312345678"},
        {"0081 3-1234-5678", "00813-1234-5678"},
        {" +81 90 1111 2222", "00819011112222"},
        // Other countries' numbers, in any form, are kept exactly as given.
        {"+49 89 2900810", "+49 89 2900810"},
        {"0049 89 2900810", "0049 89 2900810"},
        {"089 2900810", "089 2900810"},
        {"+1 212 555 0100", "+1 212 555 0100"},
        {"5678", "5678"},
        {"+8", "+8"},
        {"", ""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.expected, BLPhoneNumberNormalizer::toInternationalNumberIfJapanese(c.input));
    }
}

TEST(BLPhoneNumberNormalizer, DomesticAndInternationalFormsRoundTrip) {
    for (const char* number : {"0312345678", "09012345678", "0467891234"}) {
        SCOPED_TRACE(number);
        const std::string international = BLPhoneNumberNormalizer::toInternationalNumber(number);
        EXPECT_EQ(0u, international.find("0081"));
        EXPECT_EQ(number, BLPhoneNumberNormalizer::toDomesticNumber(international));
    }
}

}  // namespace
}  // namespace common
}  // namespace mgr
}  // namespace bl
