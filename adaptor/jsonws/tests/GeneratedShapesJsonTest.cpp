// The generated converters on the generator's test descriptions: every field kind, nested
// vectors, sparse and unsigned enumerations, variants (one key naming the alternative, also
// where two alternatives share a type) and enumeration defaults that have no name.

#include "JsonText.h"
#include "idl/jsonws/ifacegentest/Shapes.h"
#include "idl/testing/ifacegentest/Shapes.h"

#include <json/reader.h>
#include <json/writer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

namespace {

using jsontext::parse;
using jsontext::text;

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;
using qz::iface::adaptor::jsonws::fromJson;
using qz::iface::adaptor::jsonws::toJson;

template <class T>
void samplesComeBack() {
    for (int seed : {0, 1, 2, 3, 11}) {
        SCOPED_TRACE(seed);
        T sample{};
        fillSample(sample, seed);
        Json::Value written;
        ASSERT_TRUE(toJson(written, sample));
        T read{};
        ASSERT_TRUE(fromJson(parse(text(written)), read)) << text(written);
        EXPECT_EQ(sample, read);
    }
}

// Runs check(T{}) for every generated shape the checks cover, on both sides.
template <class Check>
void forEveryShape(Check check) {
    check(sdk::Shapes::Everything{});
    check(mgr::Shapes::Everything{});
    check(sdk::Shapes::Holder{});
    check(mgr::Shapes::Lane{});
    check(sdk::Kinds::Kinds{});
    check(sdk::Shapes::Choice{});
}

TEST(GeneratedShapesJson, SamplesOfEveryKindComeBackOnBothSides) {
    forEveryShape([](auto shape) { samplesComeBack<decltype(shape)>(); });
}

// A result or a pushed value is written over the tree of the one before (only the values
// change): whatever that held, the text is the fresh write's.
template <class T>
void writesOverAnyEarlierValue() {
    const int seeds[] = {0, 1, 2, 3, 11};
    for (int before : seeds) {
        for (int seed : seeds) {
            SCOPED_TRACE(std::to_string(before) + " then " + std::to_string(seed));
            T earlier{};
            fillSample(earlier, before);
            T sample{};
            fillSample(sample, seed);
            Json::Value fresh;
            ASSERT_TRUE(toJson(fresh, sample));
            Json::Value kept;
            ASSERT_TRUE(toJson(kept, earlier));
            ASSERT_TRUE(toJson(kept, sample));
            EXPECT_EQ(text(fresh), text(kept));
        }
    }
}

TEST(GeneratedShapesJson, AValueWrittenOverAnEarlierOneWritesTheFreshText) {
    forEveryShape([](auto shape) { writesOverAnyEarlierValue<decltype(shape)>(); });
}

// Read from the first key, in declared order, whose value is not null; written as that key alone.
TEST(GeneratedShapesJson, VariantIsReadFromTheFirstKeyThatIsNotNull) {
    const struct {
        const char* json;
        bool reads;
        std::size_t index;
        const char* writes;  // what the value read writes back
    } cases[] = {
        {R"({"Count":5})", true, 0, R"({"Count":5})"},
        {R"({"Other":5})", true, 1, R"({"Other":5})"},
        {R"({"Lane":{"width":3,"kinds":["MINUS","LOWEST"]}})", true, 2,
         R"({"Lane":{"kinds":["MINUS","LOWEST"],"width":3}})"},
        {R"({"Text":"x"})", true, 3, R"({"Text":"x"})"},
        {R"({"Other":6,"Count":5})", true, 0, R"({"Count":5})"},
        {R"({"Count":null,"Other":6,"Text":"later"})", true, 1, R"({"Other":6})"},
        {R"({"Unknown":1,"Text":"x"})", true, 3, R"({"Text":"x"})"},
        // The first key that is not null decides, even when it does not read.
        {R"({"Count":"five","Other":6})", false, 0, ""},
        {R"({"Text":5})", false, 0, ""},
        {R"({"Count":null})", false, 0, ""},
        {R"({"Unknown":5})", false, 0, ""},
        {R"({})", false, 0, ""},
        {R"(5)", false, 0, ""},
        {R"(null)", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        sdk::Shapes::Choice choice;
        EXPECT_EQ(c.reads, fromJson(parse(c.json), choice));
        if (c.reads) {
            EXPECT_EQ(c.index, choice.index());
            Json::Value written;
            ASSERT_TRUE(toJson(written, choice));
            EXPECT_EQ(c.writes, text(written));
        }
    }
}

TEST(GeneratedShapesJson, EnumerationsAndNestedVectorsByName) {
    sdk::Shapes::Lane lane;
    ASSERT_TRUE(fromJson(parse(R"({"kinds":["LOWEST","VISIBLE","MINUS"],"width":65535})"), lane));
    EXPECT_EQ(65535, lane.width);
    ASSERT_EQ(3u, lane.kinds.size());
    EXPECT_EQ(sdk::Kinds::Sparse::LOWEST, lane.kinds[0]);
    EXPECT_FALSE(fromJson(parse(R"({"kinds":[-5],"width":1})"), lane));
    EXPECT_FALSE(fromJson(parse(R"({"kinds":[],"width":65536})"), lane));

    sdk::Kinds::Kinds kinds;
    ASSERT_TRUE(fromJson(parse(R"({"sparse":"ZERO","wide":"TOP"})"), kinds));
    EXPECT_EQ(sdk::Kinds::Wide::TOP, kinds.wide);

    sdk::Shapes::Everything everything;
    fillSample(everything, 4);
    Json::Value written;
    ASSERT_TRUE(toJson(written, everything));
    written["matrix"] = parse("[[1,2],[],[4294967295]]");
    ASSERT_TRUE(fromJson(written, everything));
    ASSERT_EQ(3u, everything.matrix.size());
    EXPECT_TRUE(everything.matrix[1].empty());
    EXPECT_EQ(4294967295u, everything.matrix[2][0]);
    written["matrix"] = parse("[[1],[-1]]");
    EXPECT_FALSE(fromJson(written, everything));
    EXPECT_TRUE(written["nothing"].isNull());
}

TEST(GeneratedShapesJson, DefaultWithoutNameIsWrittenEmptyAndRefused) {
    const sdk::Shapes::Defaults defaults;
    Json::Value written;
    ASSERT_TRUE(toJson(written, defaults));
    EXPECT_EQ("VISIBLE", written["byName"].asString());
    EXPECT_EQ("", written["byNumber"].asString());
    EXPECT_EQ("", written["zeroless"].asString());
    EXPECT_EQ("n/a", written["label"].asString());
    sdk::Shapes::Defaults read;
    EXPECT_FALSE(fromJson(written, read));
}

}  // namespace
