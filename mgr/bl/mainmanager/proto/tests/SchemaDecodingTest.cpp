// How stored values are read: list encodings, unknown and mistyped fields, open enumerations,
// malformed input, and text that is not valid UTF-8.

#include "WireBytes.h"

#include "CommonLocation.pb.h"
#include "DestinationInfo.pb.h"
#include "DestinationMemoryControllerSettings.pb.h"
#include "FreeTextInputHistory.pb.h"
#include "MapControllerSettings.pb.h"
#include "PoiControllerSettings.pb.h"
#include "RouteControllerSettings.pb.h"
#include "TpegControllerSettings.pb.h"
#include "VicsControllerSettings.pb.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <vector>

namespace {

namespace route = bl::mgr::proto::settings::route;
namespace vics = bl::mgr::proto::settings::vics;
namespace dm = bl::mgr::proto::settings::destinationmemory;
namespace map = bl::mgr::proto::settings::map;
namespace poi = bl::mgr::proto::settings::poi;
namespace tpeg = bl::mgr::proto::settings::tpeg;
namespace location = bl::mgr::proto::common::location;
namespace dinfo = bl::mgr::proto::destinationmemory::destinationinfo;
namespace history = bl::mgr::proto::fts::inputhistory;

TEST(SchemaDecoding, ListsAcceptPackedOneByOneAndMixedForms)
{
    struct Case {
        const char* name;
        const char* hex;
        std::vector<int> categories;
    };
    // 9B 09 is the varint of 1179 (0x1B + 9 * 128). 0A announces a block of packed values and 08 a
    // single one. The mixed form keeps the order of arrival: 101, 201, 3.
    const Case cases[] = {
        {"packed", "0A 03 65 9B 09", {101, 1179}},
        {"one by one", "08 65 08 9B 09", {101, 1179}},
        {"mixed", "08 65 0A 02 C9 01 08 03", {101, 201, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map::MapIconSettings icons;
        ASSERT_TRUE(icons.ParseFromString(wiretest::bytes(c.hex)));
        EXPECT_EQ(std::vector<int>(icons.enabledmappoicategories().begin(), icons.enabledmappoicategories().end()),
                  c.categories);
    }

    location::CommonLocation one;
    ASSERT_TRUE(one.ParseFromString(wiretest::bytes("98 01 05 98 01 07")));
    ASSERT_EQ(one.poievnochargingstations_size(), 2);
    EXPECT_EQ(one.poievnochargingstations(1), 7u);
    // Values that came one by one are written as one packed block. 98 01 is the key of field 19
    // holding a number, 9A 01 the key of the same field holding a length.
    EXPECT_EQ(wiretest::hex(wiretest::encode(one)), "9A 01 02 05 07");
}

TEST(SchemaDecoding, UnknownAndMistypedFieldsAreSkipped)
{
    struct Case {
        const char* name;
        const char* hex;
        uint32_t reached;
    };
    // B8 3E is the key of field 999 (999 * 8 = 7992), A2 06 that of field 100. The wire type in
    // the low three bits of a key tells how much to skip, so values with fields unknown to this
    // schema stay readable.
    const Case cases[] = {
        {"unknown varint and length-delimited fields", "08 03 B8 3E 07 A2 06 02 41 42", 3},
        {"unknown fixed fields", "0D 01 02 03 04 08 04 11 01 02 03 04 05 06 07 08", 4},
        {"declared number with the wrong wire type", "0A 01 41", 0},
        {"singular field twice keeps the last", "08 03 08 05", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm::DestinationMemoryControllerSettings settings;
        // A wrong wire type is no error: parsing succeeds and the field keeps its default 0.
        ASSERT_TRUE(settings.ParseFromString(wiretest::bytes(c.hex)));
        EXPECT_EQ(settings.lastguidedroutenumberofwaypointsreached(), c.reached);
    }

    // A message field that arrives as a number is not the message.
    tpeg::TpegControllerSettings mistyped;
    ASSERT_TRUE(mistyped.ParseFromString(wiretest::bytes("08 01")));
    // The part must count as absent, not as present with defaults, since the map and route holders
    // treat these two differently.
    EXPECT_FALSE(mistyped.has_masterswitchtraffic());

    // Occurrences of a message field merge.
    tpeg::TpegControllerSettings merged;
    ASSERT_TRUE(merged.ParseFromString(wiretest::bytes("0A 02 08 01 0A 00")));
    // The first occurrence sets the switch and the second is empty. Merging keeps true; replacing
    // would read false.
    EXPECT_TRUE(merged.masterswitchtraffic().ison());
}

TEST(SchemaDecoding, EnumerationsKeepUndeclaredNumbers)
{
    route::VehicleProfileType profile;
    // 58 and 60 are the keys of fields 11 and 12, and 32 is 50. The nine FF and the 01 are -1: a
    // negative enumeration number is extended to 64 bits and takes ten bytes.
    ASSERT_TRUE(profile.ParseFromString(wiretest::bytes("58 32 60 FF FF FF FF FF FF FF FF FF 01")));
    EXPECT_EQ(profile.optionroofload(), 50);
    EXPECT_EQ(profile.optiontrailer(), -1);
    // Undeclared numbers are also written back unchanged, so reading and storing again does not
    // lose them.
    EXPECT_EQ(wiretest::hex(wiretest::encode(profile)), "58 32 60 FF FF FF FF FF FF FF FF FF 01");

    map::MapTrackingDotsSettings tracking;
    ASSERT_TRUE(tracking.ParseFromString(wiretest::bytes("10 07")));
    EXPECT_EQ(tracking.maptrackingdotsdistance(), 7);

    dinfo::DestinationInfo info;
    ASSERT_TRUE(info.ParseFromString(wiretest::bytes("18 63")));
    EXPECT_EQ(info.sound(), 99);
}

// Unlike the skipped fields above, these bytes have an invalid key or a value whose end cannot be
// found, so the reader cannot go on to a next field and refuses the whole message.
TEST(SchemaDecoding, MalformedInputFails)
{
    const char* const cases[] = {
        "0A 05 08",                           // length beyond the end
        "08 FF FF FF FF FF FF FF FF FF FF 01", // varint longer than ten bytes
        "49 00 00",                           // truncated fixed64 (field 9)
        "0F",                                 // wire type 7
        "0A",                                 // key without value
        "00 01",                              // field number 0
    };
    for (const char* hex : cases) {
        SCOPED_TRACE(hex);
        map::MapControllerSettings settings;
        EXPECT_FALSE(settings.ParseFromString(wiretest::bytes(hex)));
    }
}

// One text with invalid UTF-8 must not make the record around it unreadable: each case stores a
// bad text next to a number and checks that both read back.
TEST(SchemaDecoding, InvalidUtf8TextStillReads)
{
    // C3 announces a two-byte character, but 28 is not a continuation byte, and FF occurs nowhere
    // in UTF-8.
    const std::string bad("\xC3\x28\xFF", 3);
    struct Case {
        const char* name;
        // The common base class lets messages of different types share one table. The check
        // receives only bytes and parses them as the type it expects.
        std::function<std::shared_ptr<google::protobuf::MessageLite>()> write;
        std::function<void(const std::string& encoded)> check;
    };
    const Case cases[] = {
        {"route avoid area name",
         [&] {
             auto m = std::make_shared<route::RouteControllerSettings>();
             m->mutable_avoidareas()->add_avoidareainfos()->set_avoidareaname(bad);
             // The criterion belongs to the outer message and follows the areas, so reading it
             // back shows that the parser got past the bad text.
             m->set_routecriterion(route::ROUTE_CRITERION_SHORT);
             return m;
         },
         [&](const std::string& e) {
             route::RouteControllerSettings m;
             // A failed ASSERT leaves only this lambda; the loop goes on with the next case.
             ASSERT_TRUE(m.ParseFromString(e));
             EXPECT_EQ(m.avoidareas().avoidareainfos(0).avoidareaname(), bad);
             EXPECT_EQ(m.routecriterion(), route::ROUTE_CRITERION_SHORT);
         }},
        {"VICS area text",
         [&] {
             auto m = std::make_shared<vics::VicsControllerSettings>();
             m->mutable_vicsfminfoarea()->set_text(bad);
             m->set_masterswitchtraffic(true);
             return m;
         },
         [&](const std::string& e) {
             vics::VicsControllerSettings m;
             ASSERT_TRUE(m.ParseFromString(e));
             EXPECT_EQ(m.vicsfminfoarea().text(), bad);
             EXPECT_TRUE(m.masterswitchtraffic());
         }},
        {"map avoid area name and address",
         [&] {
             auto m = std::make_shared<map::MapControllerSettings>();
             auto* area = m->mutable_avoidareaprotoinfolist()->add_avoidareaprotoinfos();
             area->set_name(bad);
             area->set_address(bad);
             m->mutable_mapscale()->set_scaleid(7);
             return m;
         },
         [&](const std::string& e) {
             map::MapControllerSettings m;
             ASSERT_TRUE(m.ParseFromString(e));
             EXPECT_EQ(m.avoidareaprotoinfolist().avoidareaprotoinfos(0).address(), bad);
             EXPECT_EQ(m.mapscale().scaleid(), 7);
         }},
        {"POI category name",
         [&] {
             auto m = std::make_shared<poi::PoiControllerSettings>();
             auto* shortcuts = m->mutable_categoryshortcuts()->add_contextcategoryshortcuts();
             auto* category = shortcuts->mutable_locationcategoryinfos()->add_locationcategoryinfos();
             category->set_categoryname(bad);
             // The number sits in the same innermost message as the bad text, so that message
             // itself has to survive.
             category->set_poicategoryid(101);
             return m;
         },
         [&](const std::string& e) {
             poi::PoiControllerSettings m;
             ASSERT_TRUE(m.ParseFromString(e));
             const auto& category =
                 m.categoryshortcuts().contextcategoryshortcuts(0).locationcategoryinfos().locationcategoryinfos(0);
             EXPECT_EQ(category.categoryname(), bad);
             EXPECT_EQ(category.poicategoryid(), 101u);
         }},
        {"destination phone number",
         [&] {
             auto m = std::make_shared<dinfo::DestinationInfo>();
             m->add_phonenumberlist("0123");
             // A valid entry comes before the bad one, so the check covers the count and the
             // position within a repeated field.
             m->add_phonenumberlist(bad);
             m->set_showonmap(true);
             return m;
         },
         [&](const std::string& e) {
             dinfo::DestinationInfo m;
             ASSERT_TRUE(m.ParseFromString(e));
             ASSERT_EQ(m.phonenumberlist_size(), 2);
             EXPECT_EQ(m.phonenumberlist(1), bad);
             EXPECT_TRUE(m.showonmap());
         }},
        {"location description and long description",
         [&] {
             auto m = std::make_shared<location::CommonLocation>();
             m->set_description(bad);
             m->add_poilongdescription(bad);
             m->add_poilongdescriptiongroup(1);
             return m;
         },
         [&](const std::string& e) {
             location::CommonLocation m;
             ASSERT_TRUE(m.ParseFromString(e));
             EXPECT_EQ(m.description(), bad);
             EXPECT_EQ(m.poilongdescriptiongroup_size(), 1);
         }},
        {"input history text",
         [&] {
             auto m = std::make_shared<history::FreeTextInputHistory>();
             auto* detail = m->add_inputhistorydetails();
             detail->set_inputstring(bad);
             detail->set_inputcount(4);
             return m;
         },
         [&](const std::string& e) {
             history::FreeTextInputHistory m;
             ASSERT_TRUE(m.ParseFromString(e));
             EXPECT_EQ(m.inputhistorydetails(0).inputstring(), bad);
             EXPECT_EQ(m.inputhistorydetails(0).inputcount(), 4u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message returned by write lives until the end of this statement, long enough to be
        // encoded.
        c.check(wiretest::encode(*c.write()));
    }

    // The same bytes as a text field of a stored route value, built by hand.
    route::RouteControllerSettings stored;
    // 0C covers the avoid-area part: an area of 8 bytes with id 1, the name C3 28 and an empty
    // centre (3A 00), then the next id 5. 20 02 after it is the criterion.
    ASSERT_TRUE(stored.ParseFromString(wiretest::bytes("0A 0C 0A 08 08 01 12 02 C3 28 3A 00 10 05 20 02")));
    EXPECT_EQ(stored.avoidareas().avoidareainfos(0).avoidareaname(), std::string("\xC3\x28", 2));
    EXPECT_EQ(stored.avoidareas().nextavoidareaid(), 5u);
}

// The runtime refuses a whole proto3 message when one `string` field holds invalid UTF-8, so a
// single bad text would make a settings file unreadable: every schema declares its texts
// `bytes`. Read from the schema files themselves, so a schema added later is held to it too.
TEST(SchemaDecoding, NoSchemaDeclaresATextThatFailsItsWholeFile)
{
    std::vector<std::string> schemas;
    // If the directory cannot be opened the list stays empty and the count check below fails, so
    // the test cannot pass without having found schemas.
    if (DIR* dir = ::opendir(QZ_SCHEMA_DIR)) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // Asking for more than six characters keeps the subtraction from wrapping below zero
            // on short names and leaves out a file called just .proto.
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".proto") == 0) schemas.push_back(name);
        }
        ::closedir(dir);
    }
    // A lower bound, so a schema added later needs no change here.
    ASSERT_GE(schemas.size(), 14u) << QZ_SCHEMA_DIR;
    // The keyword must follow a line start, white space, a semicolon or a brace, and a name and an
    // equals sign must come after it. A field such as bytes string_id = 1 therefore does not
    // match.
    const std::regex textField(R"((^|[\s;{])(repeated\s+|optional\s+)?string\s+\w+\s*=)");
    for (const std::string& name : schemas) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(QZ_SCHEMA_DIR) + "/" + name);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            // Cuts off a line comment, so that words in it do not count. Without one, find gives
            // npos and substr keeps the whole line.
            line = line.substr(0, line.find("//"));
            // EXPECT goes on after a hit, so one run lists the offending lines of all the schemas
            // found.
            EXPECT_FALSE(std::regex_search(line, textField)) << "line " << number << ": " << line;
        }
    }
}

}  // namespace
