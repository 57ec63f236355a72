#pragma once

// Whole tables of the JSON wire in the conversion tests, written down from the interfaces' JSON
// documentation: an enumeration travels by exactly its names (each name reads as its number on
// both sides and the number writes back as the name; every other number near the table writes
// as ""), a record by exactly its keys (the default record writes those keys and no other,
// each value of its kind; every key is needed to read it, and a value of another kind refuses
// it), and a variant by one key per alternative. A test holds one row per type and checks them
// in one loop:
//
//     const wiretables::Row kRows[] = {
//         WIRE_NAMES(InfoTypes::ImageType, {{"UNDEFINED", 0}, {"PNG", 1}, {"JPEG", 2}}),
//         WIRE_KEYS(CommonTypes::Version, {{"MajorNum", UInt}, ..., {"VersionString", Str}}),
//         WIRE_KEYS_OF(mgr::Engineering::GetDBInfoRes, {{"DBInfoResult", Str}}),
//         WIRE_ALTERNATIVES(GuidanceInfos::ManeuverData, {{"UnsignedNumber", UInt}, ...}),
//     };
//
// Include it after the interface's generated header, which brings the fromJson and toJson
// overloads; WIRE_NAMES, WIRE_KEYS and WIRE_ALTERNATIVES name the type through the test's
// namespace aliases `mgr` and `sdk`.

#include "JsonText.h"
#include "WireNames.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace wiretables {

using qz::iface::adaptor::jsonws::fromJson;
using qz::iface::adaptor::jsonws::toJson;

// The kind of a key's value as a peer reads the text: a string, an enumerator's name, a boolean,
// an unsigned, signed or either integer, a real (written with a fraction, read from any number),
// an object, an array, or null (a record without fields).
enum Kind { Str, Name, Bool, UInt, SInt, Int, Real, Obj, Arr, Null };

struct Key {
    const char* name;
    Kind kind;
    // The JSON text read under the key in place of the default's, where the default is no
    // value a reader takes (an enumeration at a number without a name), or IGNORED.
    const char* readAs = nullptr;
};

// A key the reader does not look at (a value a peer may not choose): it is not needed.
inline const char* const IGNORED = "ignored by the reader";
using Keys = std::initializer_list<Key>;

// One row of a test's table: the type's name for the trace and its check.
struct Row {
    const char* type;
    void (*check)();
};

inline void checkRows(const Row* begin, const Row* end) {
    for (const Row* row = begin; row != end; ++row) {
        SCOPED_TRACE(row->type);
        row->check();
    }
}

template <std::size_t N>
void checkRows(const Row (&rows)[N]) {
    checkRows(rows, rows + N);
}

inline bool isOfKind(const Json::Value& value, Kind kind) {
    switch (kind) {
        case Str:
        case Name:
            return value.isString();
        case Bool:
            return value.isBool();
        case UInt:
        case SInt:
        case Int:
            return value.type() == Json::intValue || value.type() == Json::uintValue;
        case Real:
            return value.type() == Json::realValue;
        case Obj:
            return value.isObject();
        case Arr:
            return value.isArray();
        case Null:
            return value.isNull();
    }
    return false;
}

// A value of another kind than `kind`, which a reader of that kind refuses.
inline Json::Value otherKind(Kind kind) {
    switch (kind) {
        case Str:
        case Name:
            return Json::Value(7);
        case Bool:
            return Json::Value(1);
        case UInt:
        case SInt:
        case Int:
        case Real:
            return Json::Value("7");
        case Obj:
            return Json::Value(Json::arrayValue);
        case Arr:
            return Json::Value(Json::objectValue);
        case Null:
            return Json::Value("");
    }
    return Json::Value();
}

template <class Record>
bool reads(const Json::Value& source) {
    Record record{};
    return fromJson(source, record);
}

// The record's default writes exactly `keys`, each of its kind, and reads back; a record
// without one of the keys, or with a value of another kind under it, does not read; a name
// that is no enumerator's does not read; an unsigned key refuses -1 and a signed one takes it.
template <class Record>
void expectKeys(Keys keys) {
    Json::Value out;
    ASSERT_TRUE(toJson(out, Record{}));
    const Json::Value written = out.isNull() ? out : jsontext::parse(jsontext::text(out));
    if (keys.size() == 0) {
        EXPECT_TRUE(written.isNull()) << jsontext::text(written);
        EXPECT_TRUE(reads<Record>(Json::Value()));
        EXPECT_TRUE(reads<Record>(jsontext::parse(R"({"any": 1})")));
        return;
    }
    ASSERT_TRUE(written.isObject()) << jsontext::text(written);
    std::set<std::string> expected;
    for (const Key& key : keys) expected.insert(key.name);
    ASSERT_EQ(keys.size(), expected.size()) << "a key listed twice";
    const std::vector<std::string> members = written.getMemberNames();
    EXPECT_EQ(expected, std::set<std::string>(members.begin(), members.end()));
    Json::Value readable = written;
    for (const Key& key : keys)
        if (key.readAs != nullptr && key.readAs != IGNORED)
            readable[key.name] = jsontext::parse(key.readAs);
    EXPECT_TRUE(reads<Record>(readable)) << jsontext::text(readable);
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        if (!written.isMember(key.name)) continue;
        EXPECT_TRUE(isOfKind(written[key.name], key.kind)) << jsontext::text(written[key.name]);
        if (key.readAs == IGNORED) continue;
        Json::Value changed = readable;
        changed.removeMember(key.name);
        EXPECT_FALSE(reads<Record>(changed)) << "read without the key";
        changed[key.name] = otherKind(key.kind);
        EXPECT_FALSE(reads<Record>(changed)) << "read " << jsontext::text(changed[key.name]);
        if (key.kind == Name) {
            changed[key.name] = "";
            EXPECT_FALSE(reads<Record>(changed)) << "read an empty name";
        } else if (key.kind == UInt || key.kind == SInt) {
            changed[key.name] = -1;
            EXPECT_EQ(key.kind == SInt, reads<Record>(changed)) << "reading -1";
        }
    }
}

template <class V, std::size_t... I>
V alternative(std::size_t index, std::index_sequence<I...>) {
    V value;
    ((index == I ? (void)value.template emplace<I>() : (void)0), ...);
    return value;
}

// A variant travels as an object with one key, which names the alternative held: each
// alternative of the table (in declaration order, its default value) writes its key alone with a
// value of its kind and reads back as that alternative; a value of another kind under the key,
// and an object without any of the keys, do not read.
template <class V>
void expectAlternatives(Keys alternatives) {
    constexpr std::size_t count = std::variant_size_v<V>;
    ASSERT_EQ(count, alternatives.size());
    std::size_t index = 0;
    for (const Key& key : alternatives) {
        SCOPED_TRACE(key.name);
        Json::Value out;
        ASSERT_TRUE(toJson(out, alternative<V>(index, std::make_index_sequence<count>())));
        const Json::Value written = jsontext::parse(jsontext::text(out));
        EXPECT_EQ(std::vector<std::string>{key.name}, written.getMemberNames());
        EXPECT_TRUE(isOfKind(written[key.name], key.kind)) << jsontext::text(written);
        V read = alternative<V>((index + 1) % count, std::make_index_sequence<count>());
        EXPECT_TRUE(fromJson(written, read)) << jsontext::text(written);
        EXPECT_EQ(index, read.index());
        Json::Value changed = written;
        changed[key.name] = otherKind(key.kind);
        EXPECT_FALSE(reads<V>(changed)) << "read " << jsontext::text(changed);
        ++index;
    }
    EXPECT_FALSE(reads<V>(jsontext::parse(R"({"unknown": 0})")));
}

// The numbers that the scan of an enumeration writes: every number from two below the
// smallest to two above the largest of the table where that is a short stretch, else the
// stretches two either side of each number of the table; all within the enumeration's type.
template <class E>
std::vector<long long> numbersAround(const wirenames::Names& names) {
    using U = std::underlying_type_t<E>;
    const long long lowest = static_cast<long long>(std::numeric_limits<U>::min());
    const long long highest = static_cast<long long>(std::numeric_limits<U>::max());
    std::set<long long> numbers;
    auto stretch = [&](long long from, long long to) {
        for (long long n = std::max(from, lowest); n <= std::min(to, highest); ++n)
            numbers.insert(n);
    };
    long long low = names.begin()->second;
    long long high = low;
    for (const auto& entry : names) {
        low = std::min(low, entry.second);
        high = std::max(high, entry.second);
    }
    if (high - low <= 4096) {
        stretch(low - 2, high + 2);
    } else {
        for (const auto& entry : names) stretch(entry.second - 2, entry.second + 2);
    }
    return std::vector<long long>(numbers.begin(), numbers.end());
}

template <class E>
void expectOnlyTheseNumbersNamed(const wirenames::Names& names) {
    std::set<long long> named;
    for (const auto& entry : names) named.insert(entry.second);
    for (long long number : numbersAround<E>(names)) {
        if (named.count(number) != 0) continue;
        Json::Value written;
        ASSERT_TRUE(toJson(written, static_cast<E>(number)));
        EXPECT_EQ(Json::Value(""), written) << number << " has a name";
    }
}

// Every name of the table travels both ways as its number, and no other number near the table
// has a name, on both sides.
template <class Mgr, class Sdk>
void expectNames(wirenames::Names names) {
    ASSERT_NE(0u, names.size());
    std::set<std::string> distinct;
    for (const auto& entry : names) distinct.insert(entry.first);
    ASSERT_EQ(names.size(), distinct.size()) << "a name listed twice";
    wirenames::expectWireNames<Mgr, Sdk>(names);
    expectOnlyTheseNumbersNamed<Mgr>(names);
    expectOnlyTheseNumbersNamed<Sdk>(names);
}

}  // namespace wiretables

// A row for enumeration T of both sides, read through the test's namespace aliases.
#define WIRE_NAMES(T, ...) \
    ::wiretables::Row { #T, [] { ::wiretables::expectNames<mgr::T, sdk::T>(__VA_ARGS__); } }

// A row for an enumeration of both sides named in full (one of another package).
#define WIRE_NAMES_OF(Mgr, Sdk, ...) \
    ::wiretables::Row { #Mgr, [] { ::wiretables::expectNames<Mgr, Sdk>(__VA_ARGS__); } }

// A row for record T of both sides (a record declared on the client side only is its own twin).
#define WIRE_KEYS(T, ...)                                  \
    ::wiretables::Row {                                    \
        #T, [] {                                           \
            using namespace ::wiretables;                  \
            ::wiretables::expectKeys<mgr::T>(__VA_ARGS__); \
            ::wiretables::expectKeys<sdk::T>(__VA_ARGS__); \
        }                                                  \
    }

// A row for variant T of both sides: its alternatives' keys in declaration order.
#define WIRE_ALTERNATIVES(T, ...)                                  \
    ::wiretables::Row {                                            \
        #T, [] {                                                   \
            using namespace ::wiretables;                          \
            ::wiretables::expectAlternatives<mgr::T>(__VA_ARGS__); \
            ::wiretables::expectAlternatives<sdk::T>(__VA_ARGS__); \
        }                                                          \
    }

// A row for one record type: an argument, result or status record of the manager side, or a
// record declared on one side only.
#define WIRE_KEYS_OF(T, ...)                          \
    ::wiretables::Row {                               \
        #T, [] {                                      \
            using namespace ::wiretables;             \
            ::wiretables::expectKeys<T>(__VA_ARGS__); \
        }                                             \
    }
