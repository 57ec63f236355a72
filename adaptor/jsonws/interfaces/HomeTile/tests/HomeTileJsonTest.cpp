// HomeTile over JSON: the generic provider suite, and its two records on the wire as peers
// expect them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/HomeTile.h"
#include "idl/jsonws/framework/HomeTileProvider.h"
#include "idl/testing/framework/HomeTile.h"
#include "WireText.h"

#include <gtest/gtest.h>

// Runs the shared provider suite for HomeTile, then calls toJson and fromJson directly on the two
// status records. Expected trees are parsed from literal texts, so key order and spacing play no
// part in the comparison. Writing and reading treat odd values differently: an enumeration value
// without a name is still written, as "", while reading refuses a misspelt name, a missing key or
// a value of the wrong JSON type.
QZ_JSON_PROVIDER_TESTS(framework, HomeTile);

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;

TEST(HomeTileWire, DefaultsAreTheDocumentedPlaceholders) {
    Json::Value written;
    ASSERT_TRUE(toJson(written, mgr::HomeTile::SelectListItemStatus{}));
    EXPECT_EQ(parse(R"({"listItemType": "DEFAULT",
                        "coordinate": {"latitude": 0.0, "longitude": 0.0}})"), written);
    // Emptied so that no key of the first record can linger in the tree compared next.
    written = Json::Value();
    ASSERT_TRUE(toJson(written, mgr::HomeTile::SelectButtonStatus{}));
    EXPECT_EQ(parse(R"({"buttonType": "DEFAULT"})"), written);
}

TEST(HomeTileWire, EnumeratorsTravelByNameAndUnnamedValuesAsAnEmptyText) {
    struct Case {
        int value;
        const char* name;
    };
    // 4 is the first value past SEARCH and -1 lies below DEFAULT; toJson still succeeds for both.
    for (const Case& c : {Case{2, "HOME_ADD"}, Case{3, "SEARCH"}, Case{4, ""}, Case{-1, ""}}) {
        SCOPED_TRACE(c.value);
        mgr::HomeTile::SelectButtonStatus status;
        status.buttonType = static_cast<mgr::HomeTile::ButtonType>(c.value);
        Json::Value written;
        ASSERT_TRUE(toJson(written, status));
        EXPECT_EQ(Json::Value(c.name), written["buttonType"]);
    }
    for (const Case& c : {Case{7, "COMMUTE_OTHER"}, Case{8, ""}}) {
        mgr::HomeTile::SelectListItemStatus status;
        status.listItemType = static_cast<mgr::HomeTile::ListItemType>(c.value);
        // A nonzero latitude shows that the unnamed value 8 does not keep the rest of the record
        // from being written.
        status.coordinate.latitude = 1.5;
        Json::Value written;
        ASSERT_TRUE(toJson(written, status));
        EXPECT_EQ(Json::Value(c.name), written["listItemType"]);
        EXPECT_EQ(1.5, written["coordinate"]["latitude"].asDouble());
    }
}

TEST(HomeTileWire, ReadingNeedsEveryKeyWithItsType) {
    mgr::HomeTile::SelectListItemStatus read;
    // The integer 48 is accepted for a floating-point field and reads as 48.0.
    ASSERT_TRUE(fromJson(parse(R"({"listItemType": "FUEL",
                                   "coordinate": {"latitude": 48, "longitude": 11.5}})"), read));
    EXPECT_EQ(mgr::HomeTile::ListItemType::FUEL, read.listItemType);
    EXPECT_EQ(48.0, read.coordinate.latitude);
    EXPECT_EQ(11.5, read.coordinate.longitude);
    // Each text breaks one rule: letter case, a missing longitude, a number sent as text, an
    // enumerator sent by number (2 is FUEL's own), a missing listItemType.
    for (const char* text :
         {R"({"listItemType": "fuel", "coordinate": {"latitude": 0, "longitude": 0}})",
          R"({"listItemType": "FUEL", "coordinate": {"latitude": 0}})",
          R"({"listItemType": "FUEL", "coordinate": {"latitude": "0", "longitude": 0}})",
          R"({"listItemType": 2, "coordinate": {"latitude": 0, "longitude": 0}})",
          R"({"coordinate": {"latitude": 0, "longitude": 0}})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJson(parse(text), read));
    }
}

}  // namespace
