// The C++ the generator writes for the test descriptions: defaults, conversions between the two
// sides, values outside an enumeration, variants and the printers used by generated test code.

#include "idl/testing/ifacegentest/Shapes.h"

#include "fcallcpp/testing/RecordRoundTrip.h"
#include "qzgen/Bounds.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;

// Nothing is assigned between construction and the checks, so every value comes from the default
// member initialisers the generator wrote. Fields with a declared default must carry it, and the
// rest must be zero, empty or false rather than indeterminate.
TEST(GeneratedRecords, DefaultsAreZeroExceptWhereDeclared) {
    const sdk::Shapes::Defaults client;
    const mgr::Shapes::Defaults manager;
    EXPECT_EQ(sdk::Kinds::Sparse::VISIBLE, client.byName);
    // Compares the number instead of an enumerator, which pins the underlying value itself. 36863
    // does not fit a signed 16-bit type, so the enumeration needs a wider or unsigned one.
    EXPECT_EQ(36863, static_cast<int>(manager.byName));
    EXPECT_EQ(7, static_cast<int>(client.byNumber));
    EXPECT_EQ(0u, static_cast<unsigned>(client.zeroless));
    EXPECT_EQ(42u, client.count);
    EXPECT_EQ(-3, manager.offset);
    EXPECT_TRUE(client.enabled);
    EXPECT_EQ("n/a", manager.label);
    EXPECT_DOUBLE_EQ(1.5, client.scale);

    const sdk::Shapes::Everything everything;
    EXPECT_FALSE(everything.flag);
    EXPECT_EQ(0u, everything.huge);
    EXPECT_EQ(0, everything.signed64);
    EXPECT_TRUE(everything.text.empty());
    EXPECT_TRUE(everything.matrix.empty());
    // A default-constructed std::variant holds its first alternative, value-initialised. That is
    // why index 0 goes together with the number 0 here.
    EXPECT_EQ(0u, everything.choice.index());
    EXPECT_EQ(0u, std::get<0>(everything.choice));
    EXPECT_FALSE(everything.holderValid);
}

// Sample values fill every field with a value of its own, the same on both sides; a conversion
// that drops, swaps or truncates a field breaks the round trip.
template <class Pair>
class RoundTrip : public testing::Test {};

using qz::iface::adaptor::fcallcpp::testing::RecordSides;

using RecordTypes = testing::Types<
    RecordSides<sdk::Shapes::Lane, mgr::Shapes::Lane>,
    RecordSides<sdk::Shapes::Holder, mgr::Shapes::Holder>,
    RecordSides<sdk::Shapes::Everything, mgr::Shapes::Everything>,
    RecordSides<sdk::Shapes::Defaults, mgr::Shapes::Defaults>,
    RecordSides<sdk::Kinds::Kinds, mgr::Kinds::Kinds>,
    RecordSides<sdk::Kinds::Empty, mgr::Kinds::Empty>>;
// The test below runs once for each pair in the list, so a new record is covered only after its
// pair is added to RecordTypes.
TYPED_TEST_SUITE(RoundTrip, RecordTypes, qztest::TypeName);

TYPED_TEST(RoundTrip, SamplesConvertIntoEachOtherBothWays) {
    qz::iface::adaptor::fcallcpp::testing::expectSamplesConvertBothWays<TypeParam>({1, 2, 17, 9999});
}

// The round trip proves something only if samples vary. Two seeds must give unequal records, two
// number fields of one record must differ so that a swap shows, and a nested list must have
// elements to convert.
TEST(GeneratedRecords, SamplesOfDifferentSeedsDiffer) {
    sdk::Shapes::Everything a, b;
    fillSample(a, 1);
    fillSample(b, 2);
    EXPECT_NE(a, b);
    EXPECT_NE(a.large, a.huge);
    EXPECT_EQ(2u, a.matrix.size());
}

// The seed picks from the non-zero enumerators and wraps around. Sparse has three, so seed 3 gives
// MINUS again as seed 0 did; Wide has two, so seeds 1 and 3 both give TOP. A sample of zero would
// equal a defaulted field and hide a conversion that drops it.
TEST(GeneratedRecords, EnumerationSamplesTakeTheListedValuesOtherThanZeroInTurn) {
    struct Case {
        int seed;
        sdk::Kinds::Sparse sparse;
        sdk::Kinds::Wide wide;
    };
    const Case cases[] = {
        {0, sdk::Kinds::Sparse::MINUS, sdk::Kinds::Wide::FIRST},
        {1, sdk::Kinds::Sparse::VISIBLE, sdk::Kinds::Wide::TOP},
        {2, sdk::Kinds::Sparse::LOWEST, sdk::Kinds::Wide::FIRST},
        {3, sdk::Kinds::Sparse::MINUS, sdk::Kinds::Wide::TOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        // Starts from zero, a value no expected sample has, so a fillSample that writes nothing
        // fails the comparison.
        sdk::Kinds::Sparse sparse{};
        sdk::Kinds::Wide wide{};
        mgr::Kinds::Sparse managerSparse{};
        fillSample(sparse, c.seed);
        fillSample(wide, c.seed);
        fillSample(managerSparse, c.seed);
        EXPECT_EQ(c.sparse, sparse);
        EXPECT_EQ(c.wide, wide);
        // The two sides declare distinct enumeration types, so they can be compared only through
        // their numbers.
        EXPECT_EQ(static_cast<int>(c.sparse), static_cast<int>(managerSparse));
    }
    std::ostringstream os;
    printValue(os, sdk::Kinds::Wide::TOP);
    os << ' ';
    printValue(os, sdk::Kinds::Sparse::LOWEST);
    EXPECT_EQ("TOP LOWEST", os.str());
}

// Conversion has to carry the number across as it is. One that switched over the known enumerators
// would lose 12345, which has no name here.
TEST(GeneratedRecords, EnumerationValuesWithoutNameTravelUnchanged) {
    sdk::Shapes::Lane lane;
    lane.kinds = {static_cast<sdk::Kinds::Sparse>(12345), sdk::Kinds::Sparse::LOWEST};
    sdk::Kinds::Kinds kinds;
    kinds.wide = static_cast<sdk::Kinds::Wide>(0xFFFFFFFEu);
    const mgr::Shapes::Lane converted = toMgr(lane);
    // Stops the test on a wrong size, because the next checks index into the list.
    ASSERT_EQ(2u, converted.kinds.size());
    EXPECT_EQ(12345, static_cast<int>(converted.kinds[0]));
    EXPECT_EQ(mgr::Kinds::Sparse::LOWEST, converted.kinds[1]);
    // Compared as unsigned 32-bit: the value is above the largest int, and a cast to int would
    // make it negative.
    EXPECT_EQ(0xFFFFFFFEu, static_cast<std::uint32_t>(toMgr(kinds).wide));
}

// Alternatives 0 and 1 have the same type and hold the same 5u, so only the index tells them
// apart. A conversion that chose by type could not do so, and the values must be built with
// in_place_index for the same reason.
TEST(GeneratedRecords, VariantsKeepTheirAlternativeEvenWhenTwoShareAType) {
    struct Case {
        const char* name;
        sdk::Shapes::Choice value;
    };
    sdk::Shapes::Lane lane;
    lane.width = 3;
    const Case cases[] = {
        {"first u32", sdk::Shapes::Choice(std::in_place_index<0>, 5u)},
        {"second u32", sdk::Shapes::Choice(std::in_place_index<1>, 5u)},
        {"record", sdk::Shapes::Choice(std::in_place_index<2>, lane)},
        {"text", sdk::Shapes::Choice(std::in_place_index<3>, std::string("x"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk::Shapes::Everything everything;
        everything.choice = c.value;
        everything.choices = {c.value, c.value};
        const mgr::Shapes::Everything converted = toMgr(everything);
        EXPECT_EQ(c.value.index(), converted.choice.index());
        EXPECT_EQ(c.value.index(), converted.choices[1].index());
        // Variant equality compares the index before the value, so this also covers the list
        // element not checked above.
        EXPECT_EQ(everything, toSdk(converted));
    }
}

TEST(GeneratedRecords, PrintersShowFieldsNamesAndEnumerators) {
    sdk::Shapes::Lane lane;
    lane.width = 300;
    // The second value has no enumerator, so the printer must fall back to its number, 12.
    lane.kinds = {sdk::Kinds::Sparse::MINUS, static_cast<sdk::Kinds::Sparse>(12)};
    std::ostringstream os;
    printValue(os, lane);
    EXPECT_EQ("{width=300, kinds=[MINUS, 12]}", os.str());

    sdk::Shapes::Everything everything;
    everything.small = 200;
    everything.text = "t";
    everything.choice = sdk::Shapes::Choice(std::in_place_index<3>, std::string("v"));
    std::ostringstream all;
    printValue(all, everything);
    // Searches for fragments, so other fields can change without breaking the test. The trailing
    // comma keeps 200 from matching the start of a longer number.
    EXPECT_NE(std::string::npos, all.str().find("small=200, "));
    EXPECT_NE(std::string::npos, all.str().find("text=\"t\""));
    // A variant prints as its index, a colon and the value, which keeps alternatives of the same
    // type distinguishable.
    EXPECT_NE(std::string::npos, all.str().find("choice=3:\"v\""));
}

// Every text, list, byte list and coordinate of a record is held to its bound, however deep it
// sits (lists, maps, variants, nested and optional records); the innermost field over its bound
// is named; the limits can be changed and hold at their exact values.
TEST(GeneratedRecords, EveryValueIsHeldToItsBoundAndTheFieldOverItNamed) {
    using qz::gen::Limit;
    // The limits are shared state that outlives this test, so the old values are kept, name first
    // and list second, for the end.
    const std::size_t saved[] = {qz::gen::limit(qz::gen::LIMIT_NAME), qz::gen::limit(qz::gen::LIMIT_LIST)};
    // Small limits keep the cases short: "abcd" is at the name bound and passes, "abcde" is over
    // it.
    qz::gen::setLimit(qz::gen::LIMIT_NAME, 4);
    qz::gen::setLimit(qz::gen::LIMIT_LIST, 3);
    struct Case {
        const char* what;
        // Applied to a freshly made record, so each case breaks at most one bound. NaN needs its
        // own case because it compares false with both ends of a range, and a test for "below or
        // above" would let it through.
        std::function<void(mgr::Shapes::Bounded&)> change;
        // Names the innermost named field: a long text inside everything gives "text", and an
        // element gives the name of its list. The matrix case has one row of four, so the outer
        // list is within the limit of 3 and only the row exceeds it. Ten bytes in blob pass, since
        // byte lists are not counted against the list limit.
        const char* where;  // null: within its bounds
    } cases[] = {
        {"as made", [](mgr::Shapes::Bounded&) {}, nullptr},
        {"name at its bound", [](mgr::Shapes::Bounded& b) { b.name = "abcd"; }, nullptr},
        {"name over", [](mgr::Shapes::Bounded& b) { b.name = "abcde"; }, "name"},
        {"an alias over", [](mgr::Shapes::Bounded& b) { b.aliases = {"a", "abcde"}; }, "aliases"},
        {"too many aliases", [](mgr::Shapes::Bounded& b) { b.aliases = {"a", "b", "c", "d"}; }, "aliases"},
        {"an address element over the address bound",
         [](mgr::Shapes::Bounded& b) { b.address[1] = std::string(1025, 'x'); }, "address"},
        {"an address element over the name bound only",
         [](mgr::Shapes::Bounded& b) { b.address[1] = "abcdefgh"; }, nullptr},
        {"the poles and the date line",
         [](mgr::Shapes::Bounded& b) { b.latitude = -90; b.longitude = 180; }, nullptr},
        {"latitude 1000", [](mgr::Shapes::Bounded& b) { b.latitude = 1000; }, "latitude"},
        {"longitude -5000", [](mgr::Shapes::Bounded& b) { b.longitude = -5000; }, "longitude"},
        {"NaN", [](mgr::Shapes::Bounded& b) { b.latitude = std::nan(""); }, "latitude"},
        {"any text over", [](mgr::Shapes::Bounded& b) { b.everything.text.assign(65537, 't'); }, "text"},
        {"a byte list over",
         [](mgr::Shapes::Bounded& b) { b.everything.blob.assign(1048577, 1); }, "blob"},
        {"a long byte list is no list", [](mgr::Shapes::Bounded& b) { b.everything.blob.assign(10, 1); },
         nullptr},
        {"an inner list over",
         [](mgr::Shapes::Bounded& b) { b.everything.matrix = {{1, 2, 3, 4}}; }, "matrix"},
        {"a text in a variant in a list",
         [](mgr::Shapes::Bounded& b) { b.everything.choices = {mgr::Shapes::Choice(std::in_place_index<3>,
                                                                                  std::string(65537, 'v'))}; },
         "choices"},
        {"a list in an optional record",
         [](mgr::Shapes::Bounded& b) { b.everything.holder.Shapes.resize(4); }, "Shapes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mgr::Shapes::Bounded value;
        c.change(value);
        // A marker that matches no expected field, so a failing check that leaves where untouched
        // is noticed.
        const char* where = "unset";
        const bool within = qz::gen::withinBounds(value, where);
        // A null name stands for a record within its bounds, so one comparison covers both
        // outcomes.
        EXPECT_EQ(c.where == nullptr, within);
        if (c.where != nullptr) {
            ASSERT_NE(nullptr, where);
            EXPECT_STREQ(c.where, where);
        }
    }
    qz::gen::setLimit(qz::gen::LIMIT_NAME, saved[0]);
    qz::gen::setLimit(qz::gen::LIMIT_LIST, saved[1]);
}

}  // namespace
