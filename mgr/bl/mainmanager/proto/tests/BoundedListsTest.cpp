// Stored lists longer than their holders keep them (a forged file, or one another build wrote):
// each holder reads up to its bounds an entry at a time, keeps what it keeps when reading the
// whole message, says what it left out, and loses nothing else of the file.

#include "HolderSupport.h"

#include "proto/LocalEvCsPPoiSettings.h"
#include "proto/LocalMapSettings.h"
#include "proto/LocalPoiSettings.h"
#include "proto/LocalRouteSettings.h"
#include "proto/LocalVicsSettings.h"
#include "proto/StoredElements.h"
#include "qzgen/Bounds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bl::mgr::evcsppoi::LocalEvCsPPoiSettings;
using bl::mgr::map::LocalMapSettings;
using bl::mgr::poi::LocalPoiSettings;
using bl::mgr::route::LocalRouteSettings;
using bl::mgr::vics::LocalVicsSettings;
using wiretest::bytes;
using wiretest::hex;
using wiretest::stored;

namespace routepb = bl::mgr::proto::settings::route;
namespace mappb = bl::mgr::proto::settings::map;
namespace poipb = bl::mgr::proto::settings::poi;
namespace vicspb = bl::mgr::proto::settings::vics;
namespace evpb = bl::mgr::proto::settings::evcsppoi;

// The walk finds the elements wherever decoding would: in every occurrence of the enclosing
// field, beside other fields, numbers packed and one by one; what is not the list stays in the
// rest as stored, and a broken encoding fails the walk.
TEST(StoredElements, ListsAreFoundWhereDecodingFindsThemAndTheRestKeepsTheOtherFields)
{
    // In "two occurrences with other fields", the first field 1 holds element 41 and field 3, the
    // second only element 42. The rest keeps both enclosing fields, shortened to 0A 02 18 05 and
    // 0A 00, with 10 07 still between them. In "packed and one by one", 0A 02 01 02 is a packed
    // run of 1 and 2, and 08 03 adds a single 3 to the same list.
    const struct {
        const char* name;
        const char* stored;
        bool numbers;  // the list at {3, 1} holds numbers; else messages at {1, 2}
        bool decodes;
        // Messages are given as the hex of their bytes, numbers in decimal.
        std::vector<std::string> elements;
        const char* rest;
    } cases[] = {
        {"one element", "0A 04 12 02 08 01", false, true, {"08 01"}, "0A 00"},
        {"two occurrences with other fields", "0A 05 12 01 41 18 05 10 07 0A 03 12 01 42", false, true,
         {"41", "42"}, "0A 02 18 05 10 07 0A 00"},
        {"the list's number with another wire type", "0A 02 10 05", false, true, {}, "0A 02 10 05"},
        {"the enclosing number with another wire type", "08 05 0A 00", false, true, {}, "08 05 0A 00"},
        {"packed and one by one", "1A 06 0A 02 01 02 08 03 20 01", true, true, {"1", "2", "3"}, "1A 00 20 01"},
        {"an element cut short", "0A 04 12 05 08 01", false, false, {}, ""},
        {"an enclosing message cut short", "0A 05 12 01", false, false, {}, ""},
        {"a packed value cut short", "1A 03 0A 01 FF", true, false, {}, ""},
        {"a tag 0", "0A 00 00", false, false, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = bytes(c.stored);
        std::vector<std::string> elements;
        std::string rest;
        bool decoded = false;
        if (c.numbers) {
            decoded = bl::mgr::proto::forEachStoredNumber(data.data(), data.size(), {3, 1},
                                                          [&](uint64_t value) {
                                                              elements.push_back(std::to_string(value));
                                                              // The callback accepts everything, so only the
                                                              // encoding can make a walk fail here.
                                                              return true;
                                                          },
                                                          &rest);
        } else {
            decoded = bl::mgr::proto::forEachStoredElement(
                data.data(), data.size(), {1, 2},
                [&](const void* element, std::size_t size) {
                    // The pointer leads into data, so the element's bytes are copied out to be
                    // compared after the walk.
                    elements.push_back(hex(std::string(static_cast<const char*>(element), size)));
                    return true;
                },
                &rest);
        }
        EXPECT_EQ(decoded, c.decodes);
        // A failed walk leaves behind what it had reached, so elements and rest mean nothing then:
        // in "a tag 0" the rest already holds 0A 00 when the stray zero byte ends the walk.
        if (c.decodes) {
            EXPECT_EQ(elements, c.elements);
            EXPECT_EQ(hex(rest), c.rest);
        }
    }
}

// The holders' lists with a small [bounds] list_entries, so that a few entries go beyond it.
class BoundedLists : public ::testing::Test {
protected:
    // With a limit of 3, five stored entries are enough to have two left out. Lists with a bound
    // of their own, such as tracking dots, stations and shortcuts, are not cut to 3.
    void SetUp() override { qz::gen::setLimit(qz::gen::LIMIT_LIST, 3); }
    void TearDown() override
    {
        // The limit outlives the fixture, so it goes back to its default for the tests that run
        // afterwards in the same process.
        qz::gen::setLimit(qz::gen::LIMIT_LIST, qz::gen::LIMIT_DEFAULTS[qz::gen::LIMIT_LIST].value);
    }
};

// Gives "1,2,3", and an empty text for an empty list, which is why some expected texts below have
// two spaces in a row.
template <typename T>
std::string joined(const std::vector<T>& values)
{
    std::string text;
    for (const T& value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

// Reads the stored bytes an entry at a time and as a whole message: both keep the same.
template <typename Holder>
std::string readBoth(const std::string& data, std::string& leftOut, const std::function<std::string(Holder&)>& describe)
{
    // This reading goes through the bytes and is the one that reports what was left out; the
    // second, from the parsed message, has no such text.
    Holder fromBytes;
    EXPECT_TRUE(bl::mgr::proto::decodeSettings(data, fromBytes, &leftOut));
    typename Holder::Message message;
    EXPECT_TRUE(message.ParseFromString(data));
    Holder fromMessage;
    EXPECT_TRUE(fromMessage.fromProto(message));
    // Comparing what both holders would store also covers fields that describe does not mention.
    EXPECT_EQ(hex(stored(fromBytes)), hex(stored(fromMessage)));
    return describe(fromBytes);
}

// Five areas against a limit of 3 leave out ids 4 and 20. The next id must still be 21, one above
// the highest stored id, so the counter has to take the left-out areas into account; from the kept
// ones alone it would be 4.
std::string routeAreas()
{
    routepb::RouteControllerSettings m;
    for (uint64_t id : {1, 2, 3, 4, 20}) {
        auto& area = *m.mutable_avoidareas()->add_avoidareainfos();
        area.set_id(id);
        area.mutable_centergeocoordinate()->set_latitude(1.0);
    }
    // A field outside the list's enclosing message, to show that it survives the cut.
    m.set_routecriterion(routepb::ROUTE_CRITERION_SHORT);
    return m.SerializeAsString();
}

// The default profile and the active type lie in the same enclosing message as the list, so they
// are read only if the walk keeps the neighbours of the elements it takes out.
std::string routeProfiles()
{
    routepb::RouteControllerSettings m;
    auto& profiles = *m.mutable_vehicleprofilesettings();
    for (uint32_t speed : {10, 20, 30, 40, 50}) profiles.add_vehicleprofilelist()->set_maxspeed(speed);
    profiles.mutable_defaultvehicleprofile()->set_maxspeed(99);
    profiles.set_activevehicleprofiletype(routepb::ACTIVE_VEHICLE_PROFILE_TYPE_USER_2);
    return m.SerializeAsString();
}

// Puts the bounded lists and their neighbouring fields into one line, so that a single comparison
// shows both what was kept and what else was read. With no profiles stored, the holder's own three
// show up as "0,0,0".
std::string describeRoute(LocalRouteSettings& h)
{
    std::vector<uint64_t> areas;
    for (const auto& a : h.avoidAreaInfos) areas.push_back(a.info.id);
    std::vector<uint32_t> speeds;
    for (const auto& p : h.vehicleProfileSettings.vehicleProfileList) speeds.push_back(p.maxSpeed);
    return "areas " + joined(areas) + " next " + std::to_string(h.nextAvoidAreaId) + " criterion " +
           std::to_string(h.routeCriterion) + " profiles " + joined(speeds) + " default " +
           std::to_string(h.vehicleProfileSettings.defaultVehicleProfile.maxSpeed) + " active " +
           std::to_string(h.vehicleProfileSettings.activeVehicleProfileType);
}

// Each dot's latitude is its index, so the dots that remain can be told by number. With a bound of
// 100000, dots 0 to 100001 are stored and the two oldest, 0 and 1, must go, which gives "from 2 to
// 100001".
std::string mapDots()
{
    mappb::MapControllerSettings m;
    auto& tracking = *m.mutable_maptrackingdotssettings();
    for (std::size_t i = 0; i < LocalMapSettings::kMaxTrackDots + 2; ++i)
        tracking.add_trackingdots()->set_latitude(static_cast<double>(i));
    tracking.set_maptrackingdotsdistance(mappb::MAP_TRACKING_DOTS_DISTANCE_FIVE_HUNDRED_METER);
    return m.SerializeAsString();
}

// Ids and corner latitudes both count from 1, so the expected text shows which entries were kept.
// The scale lies outside the area list and must come through as 7.
std::string mapAreas(std::size_t areas, std::size_t corners)
{
    mappb::MapControllerSettings m;
    for (std::size_t a = 1; a <= areas; ++a) {
        auto& area = *m.mutable_avoidareaprotoinfolist()->add_avoidareaprotoinfos();
        area.set_avoidareaid(a);
        for (std::size_t c = 1; c <= corners; ++c) area.add_cornerpositions()->set_latitude(static_cast<double>(c));
    }
    m.mutable_mapscale()->set_scaleid(7);
    return m.SerializeAsString();
}

// Corners of all areas run together into one list, which stays clear because the corner case
// stores a single area. Of the dots only the count and both ends are given, as there can be a
// hundred thousand.
std::string describeMap(LocalMapSettings& h)
{
    std::vector<uint64_t> areas;
    std::vector<int> corners;
    for (const auto& a : h.m_avoidAreaProtoInfoList) {
        areas.push_back(a.id);
        for (const auto& c : a.corners) corners.push_back(static_cast<int>(c.latitude));
    }
    std::string text = "areas " + joined(areas) + " corners " + joined(corners) + " categories " +
                       joined(h.poiCategoryIds) + " scale " + std::to_string(h.mapScaleId) + " distance " +
                       std::to_string(h.mapTrackingDotsDistance) + " dots " + std::to_string(h.trackList.size());
    // Most cases store no dots, and front and back need at least one.
    if (!h.trackList.empty()) {
        text += " from " + std::to_string(static_cast<int>(h.trackList.front().latitude)) + " to " +
                std::to_string(static_cast<int>(h.trackList.back().latitude));
    }
    return text;
}

// Adds one more context entry even if that context is already there, which lets poiContexts store
// a duplicate. The shortcuts get the category ids 1 up to the given count.
poipb::ContextCategoryShortcuts& addContext(poipb::PoiControllerSettings& m, int hmiContext, uint32_t shortcuts)
{
    auto& context = *m.mutable_categoryshortcuts()->add_contextcategoryshortcuts();
    context.mutable_context()->set_hmicontext(static_cast<bl::mgr::proto::settings::locationinfos::HmiContext>(hmiContext));
    for (uint32_t id = 1; id <= shortcuts; ++id)
        context.mutable_locationcategoryinfos()->add_locationcategoryinfos()->set_poicategoryid(id);
    return context;
}

// Six entries but five different contexts. Contexts 0, 1 and 2 are kept, 3 and 4 are the two left
// out, and the repeated 0 is in neither number. The expected "0:1" also shows that the first entry
// for context 0 wins, since the second would give "0:1,2".
std::string poiContexts()
{
    poipb::PoiControllerSettings m;
    addContext(m, 0, 1);
    addContext(m, 0, 2);  // the same context again: not taken, not counted
    for (int context = 1; context <= 4; ++context) addContext(m, context, 1);
    return m.SerializeAsString();
}

// The bound here is the holder's kMaxShortcuts of 20, not the list limit of 3, so 25 stored
// shortcuts leave out five.
std::string poiShortcuts()
{
    poipb::PoiControllerSettings m;
    addContext(m, 1, LocalPoiSettings::kMaxShortcuts + 5);
    return m.SerializeAsString();
}

// The quick-charge flag sits in the same filter message as the names and must be kept when two of
// the names are not.
std::string poiNames()
{
    poipb::PoiControllerSettings m;
    auto& filter = *m.mutable_evcspoifilter();
    for (const char* name : {"a", "b", "c", "d", "e"}) filter.add_membershipnames(name);
    filter.set_quickcharge(true);
    return m.SerializeAsString();
}

// Writes each context as its number, a colon and its category ids, so "1:1,2" is context 1 with
// categories 1 and 2.
std::string describePoi(LocalPoiSettings& h)
{
    std::string text = "contexts";
    for (const auto& c : h.contexts()) {
        std::vector<uint32_t> ids;
        for (const auto& s : c.categories) ids.push_back(s.poiCategoryId);
        text += " " + std::to_string(c.hmiContext) + ":" + joined(ids);
    }
    text += " names";
    for (const std::string& name : h.evCsFilter().membershipNames) text += " " + name;
    return text + (h.evCsFilter().quickCharge ? " quick" : "");
}

// The entries are numbered by index, so "history 1,2,3" shows that the first were kept and not the
// newest, unlike the tracking dots. The update time is a field beside the list.
std::string vicsHistory()
{
    vicspb::VicsControllerSettings m;
    for (int index = 1; index <= 5; ++index) m.add_vicsfminfoareahistorylist()->set_index(index);
    m.set_masterswitchtraffic(false);
    m.set_vicstrafficupdatetimeinseconds(300);
    return m.SerializeAsString();
}

std::string describeVics(LocalVicsSettings& h)
{
    std::vector<int32_t> indices;
    for (const auto& a : h.vicsSettings.vicsFmInfoAreaHistoryList) indices.push_back(a.Index);
    return "history " + joined(indices) + " update " + std::to_string(h.vicsSettings.vicsTrafficUpdateTimeInSeconds);
}

// Ids start at 1 because the holder leaves out a station with id 0, which would upset the counts.
// Connector types count from 1 so that the kept spots can be told apart.
std::string evStations(uint32_t stations, uint32_t spots)
{
    evpb::EvCsPPoiControllerSettings m;
    for (uint32_t id = 1; id <= stations; ++id) {
        auto& station = *m.add_stations();
        station.set_uniqueid(id);
        for (int type = 1; type <= static_cast<int>(spots); ++type) station.add_chargingspots()->set_connectortype(type);
    }
    return m.SerializeAsString();
}

// Needs at least one kept station, as it lists the spots of the first; both cases that use it
// store valid ones.
std::string describeEv(LocalEvCsPPoiSettings& h)
{
    std::string text = "stations " + std::to_string(h.stations().size()) + " spots of the first";
    for (const auto& spot : h.stations().front().chargingSpots) text += " " + std::to_string(spot.connectorType);
    return text;
}

TEST_F(BoundedLists, EachHolderKeepsItsBoundAndEverythingElse)
{
    // The packed POI category case stores 65 66 as one run, then 67 and 68 singly: 101 to 104. The
    // limit of 3 counts across both forms, so 103 is kept and 104 left out, while the scale 7
    // behind the list is still read. Stations have a bound of their own: 21 stored leave 20 and
    // one left out, even with the list limit at 3.
    const struct {
        const char* name;
        // A function rather than the bytes, so that large data, such as the tracking dots, is
        // built only when its own case runs.
        std::function<std::string()> stored;
        std::function<std::string(const std::string&, std::string&)> read;
        const char* kept;
        // Compared as a whole, so a second note from another list would fail the case too.
        const char* leftOut;
    } cases[] = {
        {"route avoid areas: the first, the counter above every stored id", routeAreas,
         [](const std::string& d, std::string& l) { return readBoth<LocalRouteSettings>(d, l, describeRoute); },
         "areas 1,2,3 next 21 criterion 2 profiles 0,0,0 default 0 active 3",
         "avoid areas: the first 3 kept, 2 left out"},
        {"route vehicle profiles: the first", routeProfiles,
         [](const std::string& d, std::string& l) { return readBoth<LocalRouteSettings>(d, l, describeRoute); },
         "areas  next 1 criterion 0 profiles 10,20,30 default 99 active 1",
         "vehicle profiles: the first 3 kept, 2 left out"},
        {"map tracking dots: the newest, oldest first", mapDots,
         [](const std::string& d, std::string& l) { return readBoth<LocalMapSettings>(d, l, describeMap); },
         "areas  corners  categories  scale 3 distance 500 dots 100000 from 2 to 100001",
         "tracking dots: the newest 100000 kept, 2 left out"},
        {"map POI categories packed and one by one: the first",
         [] { return bytes("1A 08 0A 02 65 66 08 67 08 68 4A 02 08 07"); },
         [](const std::string& d, std::string& l) { return readBoth<LocalMapSettings>(d, l, describeMap); },
         "areas  corners  categories 101,102,103 scale 7 distance 0 dots 0",
         "POI categories: the first 3 kept, 1 left out"},
        {"map avoid areas: the first", [] { return mapAreas(5, 0); },
         [](const std::string& d, std::string& l) { return readBoth<LocalMapSettings>(d, l, describeMap); },
         "areas 1,2,3 corners  categories  scale 7 distance 0 dots 0", "avoid areas: the first 3 kept, 2 left out"},
        {"map avoid-area corners: the square's four", [] { return mapAreas(1, 6); },
         [](const std::string& d, std::string& l) { return readBoth<LocalMapSettings>(d, l, describeMap); },
         "areas 1 corners 1,2,3,4 categories  scale 7 distance 0 dots 0",
         "corners of an avoid area: the first 4 kept, 2 left out"},
        {"POI contexts: the first of each, up to the bound", poiContexts,
         [](const std::string& d, std::string& l) { return readBoth<LocalPoiSettings>(d, l, describePoi); },
         "contexts 0:1 1:1 2:1 names", "POI shortcut contexts: the first 3 kept, 2 left out"},
        {"POI shortcuts of a context: as many as can be stored", poiShortcuts,
         [](const std::string& d, std::string& l) { return readBoth<LocalPoiSettings>(d, l, describePoi); },
         "contexts 1:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20 names",
         "shortcuts of a context: the first 20 kept, 5 left out"},
        {"POI membership names: the first", poiNames,
         [](const std::string& d, std::string& l) { return readBoth<LocalPoiSettings>(d, l, describePoi); },
         "contexts names a b c quick", "membership names: the first 3 kept, 2 left out"},
        {"VICS history: the first three", vicsHistory,
         [](const std::string& d, std::string& l) { return readBoth<LocalVicsSettings>(d, l, describeVics); },
         "history 1,2,3 update 300", "FM information areas of the history: the first 3 kept, 2 left out"},
        {"charging spots of a station: the first", [] { return evStations(1, 5); },
         [](const std::string& d, std::string& l) { return readBoth<LocalEvCsPPoiSettings>(d, l, describeEv); },
         "stations 1 spots of the first 1 2 3", "charging spots of a station: the first 3 kept, 2 left out"},
        {"stations: the first twenty", [] { return evStations(LocalEvCsPPoiSettings::kMaxStations + 1, 1); },
         [](const std::string& d, std::string& l) { return readBoth<LocalEvCsPPoiSettings>(d, l, describeEv); },
         "stations 20 spots of the first 1", "stations: the first 20 kept, 1 left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, because notes are appended and one from an earlier case would
        // otherwise show up here.
        std::string leftOut;
        EXPECT_EQ(c.read(c.stored(), leftOut), c.kept);
        EXPECT_EQ(leftOut, c.leftOut);
    }
}

// An entry beyond the bound is not kept, but it is decoded all the same: one that does not
// decode fails the whole read, which leaves the holder as it was.
TEST_F(BoundedLists, AnEntryBeyondTheBoundThatDoesNotDecodeFailsTheRead)
{
    // A fourth profile of one byte, a varint cut short.
    const std::string data = routeProfiles() + bytes("1A 03 12 01 80");
    // Protobuf merges encodings that are joined end to end, so the appended field 3 adds its entry
    // to the profiles already stored and lies beyond the limit of 3. Its only byte, 80, announces
    // a further byte that never comes.
    LocalRouteSettings h;
    std::string leftOut;
    EXPECT_FALSE(bl::mgr::proto::decodeSettings(data, h, &leftOut));
    // A new holder already has three profiles, so the size alone does not show that nothing was
    // taken over. The default profile's speed does: it is still 0 and not the stored 99.
    EXPECT_EQ(h.vehicleProfileSettings.vehicleProfileList.size(), 3u);
    EXPECT_EQ(h.vehicleProfileSettings.defaultVehicleProfile.maxSpeed, 0u);
    EXPECT_EQ(h.routeCriterion, routepb::ROUTE_CRITERION_FAST);
}

}  // namespace
