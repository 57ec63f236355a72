/*
 * Checks the metric converter from configuration text to finished output. A test writes table
 * entries into the process-wide configuration, builds a converter for the country "JP" and
 * compares the text or display distance it gives. Two parameterised suites cover valid rules and
 * malformed format entries; the single tests cover fallbacks of the other tables, input units and
 * display distances. Many expectations rest on the built-in rules for whichever table a case
 * leaves out, so changing those defaults changes results here too.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <ostream>
#include <string>

#include "config/Configuration.h"
#include "units/DistanceConverterMetric.h"
#include "qztest/CaseName.h"

namespace qz {
namespace nav {
namespace units {
namespace rounding {
namespace distance {
namespace {

using base::config::Configuration;

const char* const kTable = "measprov_distance_table_def_metric";

// The configuration is process-wide: each test starts and ends without any.
class DistanceConverter : public ::testing::Test {
protected:
    void SetUp() override { Configuration::clear(); }
    void TearDown() override { Configuration::clear(); }

    static void configure(const std::string& body) {
        // Puts the body under the section the converters read. In the body "=" gives a key its
        // first entry and "+=" adds further ones.
        Configuration::loadString(std::string("[") + kTable + "]\n" + body);
    }

    // Folds the return value and the output into one string. A refused conversion must read
    // "false:untouched", which also proves that the output argument was not written.
    static std::string text(const DistanceConverterMetric& converter, double meters) {
        std::string out = "untouched";
        if (!converter.toText(Meters{meters}, out)) return "false:" + out;
        return out;
    }
};

// 12.4 rounds to 12 and is filled with zeros to the width of 7, giving "012.000". 1234.49 rounds
// to 1234, whose text is 8 characters long: the width is a minimum and cuts nothing.
TEST_F(DistanceConverter, WithoutConfigurationUsesTheBuiltInRules) {
    const DistanceConverterMetric converter(kTable, "JP");
    EXPECT_EQ("012.000 m", text(converter, 12.4));
    EXPECT_EQ("1234.000 m", text(converter, 1234.49));
    // Below the default lower bound of 1 m.
    EXPECT_EQ("false:untouched", text(converter, 0.4));
}

struct TextCase {
    const char* name;
    const char* configuration;
    double meters;
    const char* expected;
};

const TextCase kTextCases[] = {
    {"each range has its step, halves round away from zero",
     "quantization_table = 0;99;1\nquantization_table += 100;INF;10\n", 104.9, "100.000 m"},
    {"a half step rounds up", "quantization_table = 0;99;1\nquantization_table += 100;INF;10\n",
     105.0, "110.000 m"},
    {"just below zero rounds to an unsigned zero",
     "quantization_table = -10;INF;1\nformat_table = -10;INF;m;float:7:3;meters\n", -0.4,
     "000.000 m"},
    {"fraction of quarter miles as a mixed number",
     "format_table = 1;INF;qm;fraction;quarter_miles\nunit_table_JP = qm;qmi\n", 603.5,
     "1 1/2 qmi"},
    {"fraction below one",
     "quantization_table = 0;INF;0.5\n"
     "format_table = 0;INF;m;fraction;meters\n",
     0.5, "1/2 m"},
    {"fraction of a whole number", "format_table = 0;INF;m;fraction;meters\n", 3.0, "3 m"},
    {"negative fraction keeps the sign on the numerator",
     "quantization_table = -10;10;0.5\n"
     "format_table = -10;10;m;fraction;meters\n",
     -1.5, "-3/2 m"},
    {"float with its own width and precision, in kilometres",
     "format_table = 1;999;m;float:3:0;meters\n"
     "format_table += 1000;INF;km;float:1:1;kilometers\n"
     "unit_table_JP = m;m\nunit_table_JP += km;km\n",
     12345.0, "12.3 km"},
    {"a negative width pads nothing and a negative precision is the stream's default",
     "format_table = 1;INF;km;float:-5:-1;kilometers\n", 12345.0, "12.345000 km"},
    {"labels match without regard to letter case",
     "format_table = 1;INF;KM;float:1:2;kilometers\nunit_table_JP = km;\xE3\x82\xAD\xE3\x83\xAD\n",
     1500.0, "1.50 \xE3\x82\xAD\xE3\x83\xAD"},
    {"without a unit table the label is the unit text",
     "format_table = 1;INF;Km;float:1:1;kilometers\n", 2500.0, "2.5 Km"},
    {"unit table of another country is not used",
     "format_table = 1;INF;yd;float:1:0;yards\nunit_table_UK = yd;yards\n", 100.0, "109 yd"},
    {"key names are matched without regard to letter case",
     "Quantization_Table = 0;INF;100\nFORMAT_TABLE = 0;INF;m;float:1:0;meters\n", 149.0, "100 m"},
    {"empty fields between separators do not count",
     "quantization_table = 1;;1000;;100\nformat_table = 1;INF; m ;float:1:0;meters\n", 250.0,
     "300 m"},
    {"a gap between format ranges converts nothing", "format_table = 1;50;m;float:1:0;meters\n",
     100.0, "false:untouched"},
    {"a label without unit text converts nothing",
     "format_table = 1;INF;m;float:1:0;meters\nunit_table_JP = km;km\n", 100.0, "false:untouched"},
    {"a fraction beyond the int32 range is refused, not thrown",
     "format_table = 1;INF;m;fraction;meters\n", 3e9, "false:untouched"},
    {"not-a-number is outside every range", "quantization_table = -INF;INF;1\n",
     std::numeric_limits<double>::quiet_NaN(), "false:untouched"},
};

QZ_CASE_PRINTS_NAME(TextCase)

class DistanceText : public DistanceConverter, public ::testing::WithParamInterface<TextCase> {};

TEST_P(DistanceText, RoundsAndWritesByTheConfiguredRules) {
    // The rules are put in place before the converter is built, as in the other tests that
    // configure a table.
    configure(GetParam().configuration);
    const DistanceConverterMetric converter(kTable, "JP");
    EXPECT_EQ(GetParam().expected, text(converter, GetParam().meters));
}

// The generator keeps only letters and digits, and GoogleTest needs unique names within a suite,
// so two case names must differ in more than spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, DistanceText, ::testing::ValuesIn(kTextCases), qztest::caseName);

struct FallbackCase {
    const char* name;
    const char* configuration;
};

// Every one of these must leave the format table at its default, whatever else it holds.
const FallbackCase kFormatFallbacks[] = {
    {"unit name in the wrong letter case", "format_table = 1;INF;m;float:7:3;Meters\n"},
    {"number format in the wrong letter case", "format_table = 1;INF;m;Float:7:3;meters\n"},
    {"float without precision", "format_table = 1;INF;m;float:7;meters\n"},
    {"float with a width that is not whole", "format_table = 1;INF;m;float:7.5:3;meters\n"},
    {"float with an absurd width", "format_table = 1;INF;m;float:2000000000:3;meters\n"},
    {"four fields", "format_table = 1;INF;m;meters\n"},
    {"bound that is not a number", "format_table = 1;lots;m;float:1:0;meters\n"},
    {"one bad entry spoils the table",
     "format_table = 1;99;m;float:1:0;meters\nformat_table += 100;INF;km;float:1:0;kilo\n"},
};

QZ_CASE_PRINTS_NAME(FallbackCase)

class FormatFallback : public DistanceConverter,
                       public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FormatFallback, FallsBackToTheDefaultFormat) {
    // The unit table added here is valid on purpose. If it were still used beside the default
    // format, the text would end in "metres" instead of "m".
    configure(std::string(GetParam().configuration) + "unit_table_JP = m;metres\n");
    const DistanceConverterMetric converter(kTable, "JP");
    // The default unit text comes back with the default format.
    EXPECT_EQ("012.000 m", text(converter, 12.4));
    // A single entry shows that nothing read before the bad one survived. In the last case the
    // first entry is good and would have written 12 without decimals.
    ASSERT_EQ(1u, converter.getRules().getFormats().size());
    ASSERT_EQ(1u, converter.getRules().getUnitTexts().size());
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatFallback, ::testing::ValuesIn(kFormatFallbacks),
                         qztest::caseName);

TEST_F(DistanceConverter, BadQuantizationEntryFallsBackAloneToTheDefaultStep) {
    // In turn: too few fields, a zero step, a step that is no number, too many fields, and a bound
    // that is no number.
    for (const char* entry : {"0;99", "0;99;0", "0;99;x", "0;99;1;2", "abc;99;1"}) {
        SCOPED_TRACE(entry);
        // SetUp() runs once for the test, not for each turn of the loop, so the previous entry has
        // to be cleared here.
        Configuration::clear();
        // The good entry comes first and covers the tested value. Had it survived, 104.4 would
        // round in steps of 10 to 100.0; the default step of 1 gives 104.0.
        configure(std::string("quantization_table = 100;INF;10\nquantization_table += ") + entry +
                  "\nformat_table = 1;INF;m;float:1:1;meters\n");
        const DistanceConverterMetric converter(kTable, "JP");
        ASSERT_EQ(1u, converter.getRules().getQuantizations().size());
        EXPECT_EQ(1.0, converter.getRules().getQuantizations()[0].step);
        // The format table was still read.
        EXPECT_EQ("104.0 m", text(converter, 104.4));
    }
}

TEST_F(DistanceConverter, EmptyFieldsLeaveAValidThreeFieldEntry) {
    // Four places but three values: the empty one is dropped before the fields are counted, so 2
    // becomes the upper bound and 3 the step.
    configure("quantization_table = 1;;2;3\n");
    const DistanceConverterMetric converter(kTable, "JP");
    ASSERT_EQ(1u, converter.getRules().getQuantizations().size());
    const detail::QuantizationEntry& entry = converter.getRules().getQuantizations()[0];
    EXPECT_EQ(1.0, entry.lower);
    EXPECT_EQ(2.0, entry.upper);
    EXPECT_EQ(3.0, entry.step);
}

// "km;kilo;metres" has three fields instead of two, which discards the whole unit table. The good
// entry for "m" goes with it, so 12 m ends in "m" and not in "metres", and "Km" keeps the letter
// case of the format table.
TEST_F(DistanceConverter, BadUnitTextEntryRebuildsTextsFromTheLabels) {
    configure(
        "format_table = 1;999;m;float:1:0;meters\nformat_table += "
        "1000;INF;Km;float:1:1;kilometers\n"
        "unit_table_JP = m;metres\nunit_table_JP += km;kilo;metres\n");
    const DistanceConverterMetric converter(kTable, "JP");
    EXPECT_EQ("12 m", text(converter, 12.0));
    EXPECT_EQ("1.5 Km", text(converter, 1500.0));
}

// The built-in step of 1 m applies after the conversion: 1249 cm is 12.49 m and gives 12, 10 feet
// are 3.048 m and give 3, 100 yards are 91.44 m and give 91, and a mile is 1609.344 m and gives
// 1609.
TEST_F(DistanceConverter, OtherUnitsAreConvertedToMetresFirst) {
    const DistanceConverterMetric converter(kTable, "JP");
    std::string out;
    ASSERT_TRUE(converter.toText(Kilometers{1.5f}, out));
    EXPECT_EQ("1500.000 m", out);
    ASSERT_TRUE(converter.toText(Centimeters{1249}, out));
    EXPECT_EQ("012.000 m", out);
    ASSERT_TRUE(converter.toText(Feet{10.0}, out));
    EXPECT_EQ("003.000 m", out);
    ASSERT_TRUE(converter.toText(Yards{100.0}, out));
    EXPECT_EQ("091.000 m", out);
    ASSERT_TRUE(converter.toText(Miles{1.0}, out));
    EXPECT_EQ("1609.000 m", out);
}

// Rounding happens in metres, before the change to the display unit. 449 m goes down to 400 m; a
// mile, 1609.344 m, becomes 1600 m and is shown as 1.6 km.
TEST_F(DistanceConverter, DisplayDistanceIsTheRoundedValueInItsDisplayUnit) {
    configure(
        "quantization_table = 0;INF;100\n"
        "format_table = 0;999;m;float:1:0;meters\n"
        "format_table += 1000;9999;km;float:1:1;kilometers\n"
        "format_table += 10000;INF;mi;fraction;miles\n");
    const DistanceConverterMetric converter(kTable, "JP");

    Distance display;
    ASSERT_TRUE(converter.toDisplayDistance(Meters{449.0}, display));
    // which() is the position of the held type in the variant, so reordering the types of Distance
    // changes these numbers. Asserting it first stops the test before boost::get could throw on
    // another type.
    ASSERT_EQ(0, display.which());
    EXPECT_EQ(400.0, boost::get<Meters>(display).value);

    ASSERT_TRUE(converter.toDisplayDistance(Miles{1.0}, display));
    ASSERT_EQ(1, display.which());
    EXPECT_FLOAT_EQ(1.6f, boost::get<Kilometers>(display).value);

    // 100 quarter miles are 40233.6 m and round to 40200 m, which selects the miles entry. Its
    // fraction format affects text only: the display value stays the plain quotient, about 24.98.
    ASSERT_TRUE(converter.toDisplayDistance(QuarterMiles{100.0}, display));
    ASSERT_EQ(4, display.which());
    EXPECT_DOUBLE_EQ(40200.0 * 0.0006213711922373339, boost::get<Miles>(display).value);

    // -5 m lies below the lower bound of each configured range. Starting from centimetres, a unit
    // no format here uses, shows that a refused call leaves the old content alone.
    Distance untouched = Centimeters{7};
    EXPECT_FALSE(converter.toDisplayDistance(Meters{-5.0}, untouched));
    EXPECT_EQ(6, untouched.which());
}

}  // namespace
}  // namespace distance
}  // namespace rounding
}  // namespace units
}  // namespace nav
}  // namespace qz
