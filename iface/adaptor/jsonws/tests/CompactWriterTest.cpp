#include "../src/CompactWriter.h"

#include <json/value.h>
#include <json/writer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

Json::Value object(std::initializer_list<std::pair<std::string, Json::Value>> members) {
    Json::Value out(Json::objectValue);
    for (const auto& member : members) out[member.first] = member.second;
    return out;
}

Json::Value array(std::initializer_list<Json::Value> items) {
    Json::Value out(Json::arrayValue);
    for (const auto& item : items) out.append(item);
    return out;
}

// Byte for byte the library's compact text, whether written here or handed to the library
// (reals, strings beyond printable ASCII, keys of either kind, the extremes of both integers).
TEST(CompactWriter, WritesTheLibrarysCompactTextOfEveryKindOfValue) {
    struct Case {
        const char* name;
        Json::Value value;
    } cases[] = {
        {"null", Json::Value()},
        {"booleans", array({true, false})},
        {"integers", array({0, -1, 42, Json::Value(std::numeric_limits<Json::Int64>::min()),
                            Json::Value(std::numeric_limits<Json::Int64>::max())})},
        {"unsigned integers",
         array({Json::Value(0u), Json::Value(std::numeric_limits<Json::UInt64>::max())})},
        {"reals", array({1.5, -0.0, 1e300, 0.1, 3.0, 123456789.125})},
        {"plain strings", array({"", "PelliumBL", "a b~!#$%&'()*+,-.:;<=>?@[]^_`{|}"})},
        {"strings the library escapes",
         array({"q\"uote", "back\\slash", "sl/ash", "tab\tnl\nnul" + std::string(1, '\0'),
                "\x01\x1f\x7f", "caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xff\xfe"})},
        {"objects in the library's order",
         object({{"type", "x"}, {"args", object({{"b", 1}, {"a", array({})}})}, {"Z", 2},
                 {"", Json::Value(Json::objectValue)}})},
        {"keys the library escapes",
         object({{"k\"ey", 1}, {"caf\xc3\xa9", 2}, {std::string("a\0b", 3), 3}, {"\n", 4}})},
        {"nested", array({array({array({object({{"x", array({Json::Value(), 1.25, "s"})}})})})})},
    };
    Json::FastWriter library;
    library.omitEndingLineFeed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = library.write(c.value);
        std::string written = "prefix:";
        compact::value(c.value, library, written);
        EXPECT_EQ("prefix:" + expected, written);
    }
    // A method's wire name quoted, also when its parts need the library's escapes.
    struct Name {
        std::string interface;
        std::string name;
    } names[] = {{"com.quellor.navigation.Test", "Echo"}, {"", "Alone"}, {"x.Y\xc3\xa9", "O\"p"}};
    for (const Name& n : names) {
        SCOPED_TRACE(n.interface + " " + n.name);
        std::string written;
        compact::wireName(n.interface, n.name, library, written);
        EXPECT_EQ(library.write(Json::Value(n.interface.empty() ? n.name
                                                                : n.interface + "." + n.name)),
                  written);
    }
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
