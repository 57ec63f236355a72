// The shared kind converters against the reading rules: bounds, integral reals, no conversion
// between kinds, vectors that fail part way, records without fields and enumeration names.

#include "JsonText.h"
#include "jsonws/Kinds.h"

#include <json/reader.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using jsontext::parse;

using namespace qz::iface::adaptor::jsonws;

// Reads source as a T and widens the result to long double, so that one table column can hold the
// expected value for bool, integers and reals alike. When fromJson refuses, out keeps what the
// caller put there. The 64-bit bounds are compared exactly only where long double has at least 64
// bits of mantissa.
template <class T>
bool readAs(const Json::Value& source, long double& out) {
    T value{};
    if (!fromJson(source, value)) {
        return false;
    }
    out = static_cast<long double>(value);
    return true;
}

// Gives each field type's writer the one signature a FieldOut row stores, with the value behind a
// void pointer. The cast is unchecked, so T must be the exact type of the field whose address
// stands in the same row, as writeAs<std::uint32_t> is for &record.size.
template <class T>
bool writeAs(Json::Value& target, const void* value) {
    return toJson(target, *static_cast<const T*>(value));
}

// Picks the reader by the kind's name in the table, because a template argument cannot come from
// data. A kind new to the table needs a line here too.
bool readKind(const std::string& kind, const Json::Value& source, long double& out) {
    if (kind == "bool") return readAs<bool>(source, out);
    if (kind == "u8") return readAs<std::uint8_t>(source, out);
    if (kind == "u16") return readAs<std::uint16_t>(source, out);
    if (kind == "u32") return readAs<std::uint32_t>(source, out);
    if (kind == "u64") return readAs<std::uint64_t>(source, out);
    if (kind == "i8") return readAs<std::int8_t>(source, out);
    if (kind == "i16") return readAs<std::int16_t>(source, out);
    if (kind == "i32") return readAs<std::int32_t>(source, out);
    if (kind == "i64") return readAs<std::int64_t>(source, out);
    if (kind == "float") return readAs<float>(source, out);
    if (kind == "double") return readAs<double>(source, out);
    // False alone would look like a refusal, and a misspelt kind in a row that expects one would
    // pass; the added failure prevents that.
    ADD_FAILURE() << "no kind " << kind;
    return false;
}

// One row of the reader table. The value counts only when reads is true; rows that expect a
// refusal carry 0 there as filler.
struct KindCase {
    const char* kind;
    const char* json;
    bool reads;
    long double value;
};

// Bounds mostly come as the last value that fits and the first that does not, such as 65535 and
// 65536 for u16. An integer kind takes a real without a fraction, so 7.0 and 7e0 read as 7, while
// 3.5 is refused. The fractions expected from float and double, 0.5 and 3.25, are exact in binary,
// which lets the test compare with plain equality.
const KindCase kKindCases[] = {
    {"u8", "255", true, 255},
    {"u8", "0", true, 0},
    {"u8", "256", false, 0},
    {"u8", "-1", false, 0},
    {"u8", "3.5", false, 0},
    {"u8", "\"7\"", false, 0},
    {"u8", "true", false, 0},
    {"u8", "null", false, 0},
    {"u8", "7.0", true, 7},
    {"u8", "7e0", true, 7},
    {"u16", "65535", true, 65535},
    {"u16", "65536", false, 0},
    {"u16", "-1", false, 0},
    {"i16", "-32768", true, -32768},
    {"i16", "32767", true, 32767},
    {"i16", "-32769", false, 0},
    {"i16", "32768", false, 0},
    {"i8", "-128", true, -128},
    {"i8", "128", false, 0},
    {"i32", "-2147483648", true, -2147483648.0L},
    {"i32", "2147483648", false, 0},
    {"i32", "7.5", false, 0},
    {"u32", "4294967295", true, 4294967295.0L},
    {"u32", "4294967296", false, 0},
    {"u32", "-1", false, 0},
    {"u64", "18446744073709551615", true, 18446744073709551615.0L},
    {"u64", "-1", false, 0},
    {"u64", "{}", false, 0},
    {"i64", "-9223372036854775808", true, -9223372036854775808.0L},
    {"i64", "9223372036854775808", false, 0},
    {"double", "3", true, 3},
    {"double", "-3", true, -3},
    {"double", "3.25", true, 3.25},
    {"double", "\"3\"", false, 0},
    {"double", "null", false, 0},
    {"float", "0.5", true, 0.5},
    {"float", "true", false, 0},
    {"bool", "true", true, 1},
    {"bool", "false", true, 0},
    {"bool", "0", false, 0},
    {"bool", "1", false, 0},
    {"bool", "\"true\"", false, 0},
};

TEST(JsonKinds, ReadersFollowKindAndRange) {
    for (const auto& c : kKindCases) {
        SCOPED_TRACE(std::string(c.kind) + " from " + c.json);
        long double out = -12345;
        // The value is wrapped in an array so that no row depends on the parser taking a bare
        // scalar as a whole document. The element lives inside the temporary tree parse returns,
        // which lasts until the end of this statement; a reference to it must not be kept longer.
        const bool reads = readKind(c.kind, parse(std::string("[") + c.json + "]")[0], out);
        EXPECT_EQ(c.reads, reads);
        if (c.reads && reads) {
            EXPECT_EQ(c.value, out);
        }
    }
}

TEST(JsonKinds, StringsReadOnlyFromStrings) {
    std::string text = "kept";
    // Json::Value's own asString would turn 5 into "5", true into "true" and null into an empty
    // text, so these refusals show that the kind is checked before the text is taken.
    EXPECT_FALSE(fromJson(Json::Value(5), text));
    EXPECT_FALSE(fromJson(Json::Value(Json::nullValue), text));
    EXPECT_FALSE(fromJson(Json::Value(true), text));
    EXPECT_TRUE(fromJson(Json::Value("5"), text));
    EXPECT_EQ("5", text);
}

// Texts as a peer writes them, read by the library's reader: what decodes to UTF-8 reads, what
// does not (a lone surrogate escape, raw bytes that are no UTF-8) is refused and left as it was.
// The raw byte forms are rows of Utf8.WellFormedTable, the check the reader calls.
TEST(JsonKinds, StringsReadOnlyWhenTheirTextIsUtf8) {
    // A hex escape in a C++ literal runs on for as long as hex digits follow. In these rows a
    // space, a quote, a backslash or a letter beyond F ends it; a text such as "\xfeed" would need
    // splitting into two literals.
    const struct {
        const char* what;
        std::string json;
        bool reads;
        // A std::string and not a char pointer, because the row with the escaped NUL expects three
        // bytes, and a pointer would end at the first of them.
        std::string value;
    } cases[] = {
        {"two, three and four bytes", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97\"", true,
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97"},
        {"a surrogate pair escaped", "\"\\ud83d\\ude97\"", true, "\xf0\x9f\x9a\x97"},
        {"an escaped NUL", "\"a\\u0000b\"", true, std::string("a\0b", 3)},
        {"a lone low surrogate escaped", "\"Bad\\udc80Name\"", false, ""},
        {"a surrogate written raw", "\"\xed\xb2\x80\"", false, ""},
        {"bytes ff fe", "\"Bad\xff\xfeName\"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "kept";
        // parse fails the test if the library rejects the text, so a row that expects a refusal
        // must get through the parser and be turned down by fromJson.
        EXPECT_EQ(c.reads, fromJson(parse("[" + c.json + "]")[0], text));
        EXPECT_EQ(c.reads ? c.value : std::string("kept"), text);
    }
}

TEST(JsonKinds, WritersGiveTheKindsJsonForm) {
    Json::Value value;
    // The largest 64-bit value does not fit a signed integer, so it shows that the writer keeps
    // the number unsigned. The same Json::Value is reused below, which makes each write replace a
    // value of another kind.
    ASSERT_TRUE(toJson(value, std::uint64_t{18446744073709551615ull}));
    EXPECT_TRUE(value.isUInt64());
    EXPECT_EQ(18446744073709551615ull, value.asUInt64());
    ASSERT_TRUE(toJson(value, std::int16_t{-32768}));
    EXPECT_EQ(-32768, value.asInt());
    // The fraction matters: the library's isIntegral is also true for a real such as 2.0, so only
    // a value like 2.5 can make the check below false.
    ASSERT_TRUE(toJson(value, 2.5f));
    EXPECT_TRUE(value.isDouble());
    EXPECT_FALSE(value.isIntegral());
    ASSERT_TRUE(toJson(value, false));
    EXPECT_TRUE(value.isBool());
    ASSERT_TRUE(toJson(value, std::string("abc")));
    EXPECT_EQ("abc", value.asString());
}

TEST(JsonKinds, VectorsAreArraysAndFailPartWay) {
    Json::Value value;
    // A vector without elements must become an empty array and not stay null, since null is
    // refused when a vector is read.
    ASSERT_TRUE(toJson(value, std::vector<std::uint32_t>{}));
    EXPECT_TRUE(value.isArray());
    EXPECT_EQ(0u, value.size());

    std::vector<std::uint32_t> numbers{9, 9, 9};
    EXPECT_TRUE(fromJson(parse("[]"), numbers));
    EXPECT_TRUE(numbers.empty());

    numbers = {9};
    // Reading drops the old 9, stores 4 and stops at "x", so 5 is not reached. Unlike a refused
    // string, a refused vector does not keep its earlier content.
    EXPECT_FALSE(fromJson(parse("[4, \"x\", 5]"), numbers));
    EXPECT_EQ(std::vector<std::uint32_t>{4}, numbers);

    numbers = {9};
    // A source that is no array also empties the vector before it is refused.
    EXPECT_FALSE(fromJson(parse("null"), numbers));
    EXPECT_TRUE(numbers.empty());
    EXPECT_FALSE(fromJson(parse("{}"), numbers));

    std::vector<std::uint8_t> blob;
    // Elements follow the rules of their single kind: 7.0 reads as 7, and 256 below fails the
    // whole vector.
    EXPECT_TRUE(fromJson(parse("[0, 255, 7.0]"), blob));
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::vector<std::uint8_t>{0, 255, 7}), blob);
    EXPECT_FALSE(fromJson(parse("[0, 256]"), blob));

    std::vector<std::string> texts;
    EXPECT_TRUE(fromJson(parse("[\"a\", \"\"]"), texts));
    ASSERT_TRUE(toJson(value, texts));
    EXPECT_EQ(parse("[\"a\", \"\"]"), value);
}

TEST(JsonKinds, RecordWithoutFieldsIsNull) {
    Json::Value value;
    ASSERT_TRUE(emptyToJson(value));
    EXPECT_TRUE(value.isNull());
    // Null and any object read as a record without fields, and the object's members are ignored;
    // arrays and scalars are refused.
    EXPECT_TRUE(emptyFromJson(parse("null")));
    EXPECT_TRUE(emptyFromJson(parse("{\"any\": [1, 2]}")));
    EXPECT_FALSE(emptyFromJson(parse("[]")));
    EXPECT_FALSE(emptyFromJson(parse("5")));
}

// Fields written one after another into the same tree, as a request processor keeps its last
// result: each write leaves exactly its own values, whatever the tree held before (written by
// the same table, parsed from text with the same keys, or other members).
TEST(JsonKinds, FieldsWrittenOverAnEarlierTreeLeaveTheirOwnValues) {
    // Declared out of the map's (byte) order, so that a member taken by position is wrong.
    static const char* const kKeys[] = {"size", "name", "active"};
    struct Record {
        std::uint32_t size;
        std::string name;
        bool active;
    };
    // Writes the record through a field table built for this call. The rows point into the record,
    // which must therefore outlive the call. The count 3 has to match the rows, and kKeys lists
    // the same names in the same order.
    const auto write = [](Json::Value& target, const Record& record, const char* const* keys) {
        const FieldOut fields[] = {{"size", &writeAs<std::uint32_t>, &record.size},
                                   {"name", &writeAs<std::string>, &record.name},
                                   {"active", &writeAs<bool>, &record.active}};
        return writeFields(target, fields, 3, keys);
    };
    // The order of the steps is part of the test: a step with a null before writes over the tree
    // its predecessor left, so moving or removing one changes what the next one covers.
    const struct {
        const char* before;  // null: the tree of the step before
        Record record;
        const char* keys;  // "table": kKeys, else the fields' own
        const char* after;
    } steps[] = {
        {"null", {7, "seven", true}, "", R"({"active":true,"name":"seven","size":7})"},
        {nullptr, {0, "", false}, "", R"({"active":false,"name":"","size":0})"},
        {nullptr, {4294967295u, "a\"b", true}, "table",
         R"({"active":true,"name":"a\"b","size":4294967295})"},
        {nullptr, {3, "three", false}, "", R"({"active":false,"name":"three","size":3})"},
        // The same text again, then another of its length.
        {nullptr, {4, "three", false}, "", R"({"active":false,"name":"three","size":4})"},
        {nullptr, {4, "there", false}, "", R"({"active":false,"name":"there","size":4})"},
        // The same keys as texts of their own.
        {R"({"size":1,"name":"one","active":true})", {2, "two", false}, "",
         R"({"active":false,"name":"two","size":2})"},
        // As many members, one of another key: it stays, the missing one is added.
        {R"({"size":1,"name":"one","other":[1]})", {5, "five", true}, "",
         R"({"active":true,"name":"five","other":[1],"size":5})"},
        // Other kinds under the keys are replaced whole.
        {R"({"size":"x","name":{"a":1},"active":[true]})", {6, "six", true}, "",
         R"({"active":true,"name":"six","size":6})"},
        {nullptr, {8, "eight", false}, "", R"({"active":false,"name":"eight","size":8})"},
    };
    Json::Value tree;
    for (const auto& step : steps) {
        if (step.before) tree = parse(step.before);
        const bool table = std::string(step.keys) == "table";
        // An assertion rather than an expectation, since later steps start from this tree and
        // would report follow-on failures.
        ASSERT_TRUE(write(tree, step.record, table ? kKeys : nullptr)) << step.after;
        // The text lists members in the tree's key order, active, name, size, although size is
        // written first.
        EXPECT_EQ(std::string(step.after), jsontext::text(tree));
    }
    // A null target becomes an object, as in the first step, but a target that already holds a
    // number is refused.
    Json::Value number(5);
    EXPECT_FALSE(write(number, Record{1, "", false}, nullptr));
}

// The two enumerations share the name WORK with different numbers, 1 here and 0 in Other, so a
// name has a meaning only within the table passed along. The gap before 7 leaves 5 as a value
// without a name.
enum class Category : std::int32_t { HOME = 0, WORK = 1, SIZEOF = 7 };
enum class Other : std::int32_t { NONE = 3, WORK = 0 };

const EnumName<Category> kCategories[] = {
    {"HOME", Category::HOME}, {"WORK", Category::WORK}, {"SIZEOF", Category::SIZEOF}};
const EnumName<Other> kOthers[] = {{"NONE", Other::NONE}, {"WORK", Other::WORK}};

TEST(JsonKinds, EnumerationsTravelByExactName) {
    const struct {
        const char* json;
        bool reads;
        Category value;
    } cases[] = {
        {"\"HOME\"", true, Category::HOME},    {"\"SIZEOF\"", true, Category::SIZEOF},
        {"\"home\"", false, Category::HOME},   {"\" HOME\"", false, Category::HOME},
        {"\"NONE\"", false, Category::HOME},   {"\"\"", false, Category::HOME},
        {"0", false, Category::HOME},          {"null", false, Category::HOME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Starts at a value no row expects, so a match with HOME, whose number is 0, must come
        // from the reader.
        Category read = Category::WORK;
        EXPECT_EQ(c.reads, enumFromJson(parse(std::string("[") + c.json + "]")[0], read,
                                        kCategories));
        if (c.reads) {
            EXPECT_EQ(c.value, read);
        }
    }
    Other other = Other::NONE;
    EXPECT_TRUE(enumFromJson(Json::Value("WORK"), other, kOthers));
    EXPECT_EQ(Other::WORK, other);

    Json::Value value;
    ASSERT_TRUE(enumToJson(value, Category::SIZEOF, kCategories));
    EXPECT_EQ("SIZEOF", value.asString());
}

TEST(JsonKinds, UnnamedEnumerationValueIsWrittenEmptyAndNotReadBack) {
    Json::Value value;
    // The cast is well defined because the enumeration has a fixed underlying type. The writer
    // reports success and gives an empty text, which matches no name in the table, so the value is
    // lost on the way back.
    EXPECT_TRUE(enumToJson(value, static_cast<Category>(5), kCategories));
    EXPECT_EQ(Json::Value(""), value);
    Category read = Category::WORK;
    EXPECT_FALSE(enumFromJson(value, read, kCategories));
}

}  // namespace
