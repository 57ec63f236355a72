#include "guidance/BLRouteListElementName.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace bl::mgr::guidance;

RouteListItem namedItem(std::uint32_t start, std::uint32_t end, const std::string& id = std::string()) {
    RouteListItem u;
    u.startOfEvent = start;
    u.endOfEvent = end;
    u.locationId.assign(id.begin(), id.end());
    return u;
}

RouteListElement element(std::int32_t key, std::vector<std::pair<std::int32_t, RouteListItem>> items) {
    RouteListElement e;
    e.key = key;
    e.items = std::move(items);
    return e;
}

// Location data as the tests give it: per element type, an address or a POI.
struct Data {
    std::map<std::int32_t, RouteListLocationData> byType;
    RouteListNameSource source() const {
        RouteListNameSource s;
        const auto copy = byType;
        s.locationData = [copy](const RouteListElement&, std::int32_t type) -> std::optional<RouteListLocationData> {
            const auto found = copy.find(type);
            if (found == copy.end()) return std::nullopt;
            return found->second;
        };
        return s;
    }
};

RouteListLocationData address(std::vector<std::pair<std::uint16_t, std::string>> parts) {
    return RouteListAddress{std::move(parts)};
}
RouteListLocationData poi(const std::string& name) {
    RouteListPoi data;
    data.name = name;
    return data;
}

RouteListNameInfo nameOf(const RouteListElement& e, RouteListNameSource source, const std::string& language = "eng",
                         const RouteListElementMap& places = RouteListElementMap(),
                         const std::vector<std::int32_t>& filter = {}) {
    RouteListNameInfo info;
    getNameInfo(info, e, e.key, places, filter, language, source);
    return info;
}

TEST(RouteListElementName, EachKindOfItemNamesTheElementByItsPriority) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> types;
        Data data;
        std::string waypointText;
        std::string name;
        std::int32_t nameType;
    };
    const std::vector<Case> cases{
        {"waypoint with its location's text", {1, 1100}, {}, "Augsburg", "Augsburg", 105},
        {"waypoint without text, a toll booth cannot replace it", {1, 1100}, {}, "", "Unnamed road", 105},
        {"ferry over a road name", {2000, 1510}, {{{1510, address({{170, "Main St"}})}}}, "", "Ferry", 100},
        {"motorway entry's POI name", {1003, 1100}, {{{1003, poi("AS Dachau")}}}, "", "AS Dachau", 95},
        {"motorway exit's POI name", {1004}, {{{1004, poi("AS Sulzemoos")}}}, "", "AS Sulzemoos", 95},
        {"an entry without POI data names nothing", {1003}, {{{1003, address({{170, "A8"}})}}}, "", "", 0},
        {"junction's POI name", {1005}, {{{1005, poi("AD Eschenried")}}}, "", "AD Eschenried", 90},
        {"junction without data", {1005, 1510}, {}, "", "Highway junction", 90},
        {"parking area stays over service area", {1000, 1001},
         {{{1000, poi("Service")}, {1001, poi("Parking")}}}, "", "Parking", 85},
        {"service area alone", {1000}, {{{1000, poi("Service")}}}, "", "Service", 85},
        {"toll booth over a road name without a name part", {1100, 1510},
         {{{1510, address({{171, "ignored"}})}}}, "", "Toll gate", 80},
        {"road name from its first listed part", {1510},
         {{{1510, address({{1, "x"}, {327, "B2"}, {170, "Main St"}})}}}, "", "B2", 70},
        {"road name without data", {1510}, {}, "", "Unnamed road", 70},
        {"maneuver without any name", {2}, {}, "", "Unnamed road", 60},
        {"no item that names", {1006}, {}, "", "", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::int32_t, RouteListItem>> items;
        for (std::int32_t type : c.types) items.emplace_back(type, namedItem(900, 500));
        RouteListNameSource source = c.data.source();
        source.waypointText = c.waypointText;
        const RouteListNameInfo info = nameOf(element(500, items), source);
        EXPECT_EQ(info.name, c.name) << c.what;
        EXPECT_EQ(info.nameType, c.nameType) << c.what;
    }
}

TEST(RouteListElementName, DefaultNamesFollowTheLanguage) {
    const RouteListElement junction = element(0, {{1005, namedItem(0, 0)}});
    const RouteListElement toll = element(0, {{1100, namedItem(0, 0)}});
    const RouteListElement ferry = element(0, {{2000, namedItem(0, 0)}});
    const RouteListElement road = element(0, {{1510, namedItem(0, 0)}});
    struct Case {
        std::string language;
        std::vector<std::string> names;  // junction, toll, ferry, road
    };
    const std::vector<Case> cases{
        {"eng", {"Highway junction", "Toll gate", "Ferry", "Unnamed road"}},
        {"deu", {"Highway junction", "Toll gate", "Ferry", "Unnamed road"}},
        {"vie", {"Ngã ba đường cao tốc", "Cổng thu phí", "Phà", "Tuyến đường chưa có tên"}},
        {"rus", {"Шоссейная развязка", "Платные ворота", "Паром", "Безымянная дорога"}},
        {"RUS", {"Highway junction", "Toll gate", "Ferry", "Unnamed road"}},
    };
    for (const Case& c : cases) {
        const RouteListNameSource none;
        EXPECT_EQ(nameOf(junction, none, c.language).name, c.names[0]) << c.language;
        EXPECT_EQ(nameOf(toll, none, c.language).name, c.names[1]) << c.language;
        EXPECT_EQ(nameOf(ferry, none, c.language).name, c.names[2]) << c.language;
        EXPECT_EQ(nameOf(road, none, c.language).name, c.names[3]) << c.language;
    }
}

TEST(RouteListElementName, AManeuverTakesItsOwnNamesThenThePlaceItLiesIn) {
    const RouteListElement maneuver = element(5000, {{2, namedItem(5000, 5000)}});
    RouteListNameSource source;
    source.maneuverMetaName = std::string("Meta");
    source.maneuverName = std::string("Record");
    EXPECT_EQ(nameOf(maneuver, source).name, "Meta");
    source.maneuverMetaName.reset();
    EXPECT_EQ(nameOf(maneuver, source).nameType, 65);
    EXPECT_EQ(nameOf(maneuver, source).name, "Record");

    // Quarters: 5000..1000 holds the position 5000, 9000..5000 does not (a section's end is
    // outside it).
    RouteListElementMap places;
    places[1000] = element(1000, {{1509, namedItem(5000, 1000, "Lower")}});
    places[5000] = element(5000, {{1509, namedItem(9000, 5000, "Upper")}});
    RouteListNameSource placed;
    placed.locationData = [](const RouteListElement& e, std::int32_t type) -> std::optional<RouteListLocationData> {
        if (type != 1509) return std::nullopt;
        const RouteListItem& quarter = e.items.front().second;
        return address({{1010, std::string(quarter.locationId.begin(), quarter.locationId.end())}});
    };
    RouteListNameInfo info = nameOf(maneuver, placed, "eng", places);
    EXPECT_EQ(info.name, "Lower");
    EXPECT_EQ(info.nameType, 60);

    // A name given before is only replaced by a higher priority.
    info = RouteListNameInfo{"Earlier", 70};
    getNameInfo(info, maneuver, maneuver.key, places, {}, "eng", placed);
    EXPECT_EQ(info.name, "Earlier");
}

TEST(RouteListElementName, TheFilterHidesTypesNotShown) {
    const RouteListElement e = element(0, {{1100, namedItem(0, 0)}, {1510, namedItem(0, 0)}});
    EXPECT_EQ(nameOf(e, RouteListNameSource(), "eng", RouteListElementMap(), {1510}).name, "Unnamed road");
    EXPECT_EQ(nameOf(e, RouteListNameSource(), "eng", RouteListElementMap(), {1100}).name, "Toll gate");
}

TEST(RouteListElementName, PriorityTexts) {
    const std::vector<std::pair<std::int32_t, std::string>> cases{
        {0, "INVALID"},    {60, "PlaceName"},   {65, "ManeuverName"},          {70, "RoadName"},
        {80, "TollName"},  {85, "PoiName"},     {90, "MotorwayJunctionName"}, {95, "MotorwayEntryExitName"},
        {100, "FerryName"}, {105, "WayPointName"}, {61, ""}};
    for (const auto& c : cases) EXPECT_EQ(nameTypeText(c.first), c.second) << c.first;
}

}  // namespace

namespace {

RouteListLocationData poiWithIcons(const std::string& icon, std::vector<std::pair<std::int32_t, std::string>> icons) {
    RouteListPoi data;
    data.name = "Rasthof";
    data.iconPath = icon;
    data.icons = std::move(icons);
    return data;
}

TEST(RouteListElementName, DetailIconsAreTheServiceOrParkingAreasPictures) {
    namespace InfoTypes = ::qz::iface::mgr::com::quellor::navigation::InfoTypes;
    struct Case {
        const char* what;
        Data data;
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases{
        {"the POI's icon, then its further icons of a kind with a path",
         {{{1000, poiWithIcons("sa.png", {{0, "none.png"}, {2, "fuel.png"}, {3, ""}, {4, "wc.png"}})}}},
         {"sa.png", "fuel.png", "wc.png"}},
        {"the service area's before the parking area's",
         {{{1000, poiWithIcons("sa.png", {})}, {1001, poiWithIcons("pa.png", {})}}}, {"sa.png"}},
        {"the parking area's without a service area", {{{1001, poiWithIcons("", {{1, "pa.png"}})}}}, {"pa.png"}},
        {"an address has none", {{{1000, address({{170, "A8"}})}}}, {}},
        {"an exit's POI is not a detail", {{{1004, poiWithIcons("ic.png", {})}}}, {}},
        {"nothing resolved", {}, {}},
    };
    const RouteListElement e = element(5000, {{1000, namedItem(5000, 5000)}, {1001, namedItem(5000, 5000)}, {1004, namedItem(5000, 5000)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<InfoTypes::Image> images = getDetailInfoIcons(e, c.data.source());
        std::vector<std::string> paths;
        for (const InfoTypes::Image& image : images) {
            paths.push_back(image.imageFilePath);
            EXPECT_EQ(InfoTypes::ImageType::PNG, image.type);
            EXPECT_EQ(InfoTypes::ImageTransfer::FILE, image.transfer);
            EXPECT_EQ(0u, image.size);
        }
        EXPECT_EQ(c.paths, paths);
    }
}

}  // namespace
