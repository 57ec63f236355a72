/*
 * Finds the name shown for a route-list element by trying its item types in a fixed order, and
 * collects the icons of a service or parking area. Each naming step writes through setName, which
 * lets a text replace another only with a higher name type, and the type reached so far decides
 * which later steps still run. Location data is fetched through the callback in the name source,
 * so an answer not yet there simply leaves a step without text. Where a step has a default name,
 * that depends on the language.
 */
#include "guidance/BLRouteListElementName.h"

#include "common/BLLogContext.h"
#include "guidance/BLRouteListElementDetails.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

namespace {
using namespace routelisttype;

const common::BLLogContext& logContext() { return routeListElementLog(); }

// The element must hold the type and the filter must allow it. An empty filter allows every type.
bool hasElementType(const RouteListElement& element, std::int32_t type, const std::vector<std::int32_t>& filter) {
    return element.holds(type) &&
           (filter.empty() || std::find(filter.begin(), filter.end(), type) != filter.end());
}

// Asks the callback only for types the element holds. No callback, a type not held and no data all
// give the same empty result.
std::optional<RouteListLocationData> dataOf(const RouteListNameSource& source, const RouteListElement& element,
                                            std::int32_t type) {
    if (!source.locationData || !element.holds(type)) return std::nullopt;
    return source.locationData(element, type);
}

// The pointer leads into the optional passed in, so callers keep that in a named variable for as
// long as they use the POI. Data of another kind gives null.
const RouteListPoi* poiOf(const std::optional<RouteListLocationData>& data) {
    return data ? std::get_if<RouteListPoi>(&*data) : nullptr;
}

// Without data the result is an empty text, which setName ignores.
std::string addressText(const RouteListNameSource& source, const RouteListElement& element, std::int32_t type,
                        const std::vector<std::uint16_t>& partTypes) {
    const std::optional<RouteListLocationData> data = dataOf(source, element, type);
    return data ? addressTextOf(*data, partTypes) : std::string();
}

// The default gets the full priority of its step. A waypoint without text is therefore named as an
// unnamed road with NAME_WAYPOINT, and a real name of lower priority can't replace it.
void setDefaultName(RouteListNameInfo& info, const char* text, std::int32_t priority) {
    logContext().debug("using default name");
    setName(info, text, priority);
}

// Steps 3 and 4: a motorway entry's or exit's own POI name.
void setInterchangeName(RouteListNameInfo& info, const RouteListNameSource& source, const RouteListElement& element,
                        std::int32_t type, const char* logText) {
    const std::optional<RouteListLocationData> data = dataOf(source, element, type);
    // There is no default here: without a POI, or with an empty POI name, info stays as it is and
    // the later steps may still find a name.
    if (const RouteListPoi* poi = poiOf(data)) {
        setName(info, poi->name, NAME_MOTORWAY_ENTRY_EXIT);
        logContext().debug("%s%s", logText, info.name.c_str());
    }
}
}  // namespace

// Created at the first call and shared by all users afterwards.
const common::BLLogContext& routeListElementLog() {
    static const common::BLLogContext context("bl::mgr::guidance::RouteListElementInformation");
    return context;
}

// Returns a reference to a static table, which stays valid. Any language other than the two
// compared here gets the English names.
const RouteListDefaultNames& routeListDefaultNames(const std::string& language) {
    static const RouteListDefaultNames english{"Unnamed road", "Ferry", "Toll gate", "Highway junction"};
    static const RouteListDefaultNames vietnamese{"Tuyến đường chưa có tên", "Phà", "Cổng thu phí",
                                                  "Ngã ba đường cao tốc"};
    static const RouteListDefaultNames russian{"Безымянная дорога", "Паром", "Платные ворота",
                                               "Шоссейная развязка"};
    if (language == "vie") return vietnamese;
    if (language == "rus") return russian;
    return english;
}

// An empty text never replaces a name, and at equal priority the earlier text stays. The order of
// the calls therefore decides between sources of the same name type.
void setName(RouteListNameInfo& info, const std::string& text, std::int32_t priority) {
    if (text.empty() || info.nameType >= priority) return;
    info.name = text;
    info.nameType = priority;
}

// addressTextOf goes through the address in its own order and takes the first part whose type is
// listed, so the order of these numbers gives no preference.
const std::vector<std::uint16_t> ROAD_NAME_PARTS{170, 175, 327, 172};
const std::vector<std::uint16_t> PLACE_NAME_PARTS{1010};

std::string addressTextOf(const RouteListLocationData& data, const std::vector<std::uint16_t>& partTypes) {
    const RouteListAddress* address = std::get_if<RouteListAddress>(&data);
    if (address == nullptr) return std::string();
    for (const auto& part : address->parts) {
        if (std::find(partTypes.begin(), partTypes.end(), part.first) != partTypes.end()) return part.second;
    }
    return std::string();
}

// Used for log lines. An unknown type gives an empty text rather than null, so it can be passed
// for %s.
const char* nameTypeText(std::int32_t nameType) {
    switch (nameType) {
        case NAME_INVALID: return "INVALID";
        case NAME_PLACE: return "PlaceName";
        case NAME_MANEUVER: return "ManeuverName";
        case NAME_ROAD: return "RoadName";
        case NAME_TOLL: return "TollName";
        case NAME_POI: return "PoiName";
        case NAME_MOTORWAY_JUNCTION: return "MotorwayJunctionName";
        case NAME_MOTORWAY_ENTRY_EXIT: return "MotorwayEntryExitName";
        case NAME_FERRY: return "FerryName";
        case NAME_WAYPOINT: return "WayPointName";
        default: return "";
    }
}

// The POI's main icon comes first, then its further icons. Data that isn't a POI gives an empty
// list.
std::vector<::qz::iface::mgr::com::quellor::navigation::InfoTypes::Image> getDetailInfoIcons(
    const RouteListElement& element, const RouteListNameSource& source) {
    namespace InfoTypes = ::qz::iface::mgr::com::quellor::navigation::InfoTypes;
    std::vector<InfoTypes::Image> images;
    if (!source.locationData) return images;
    std::optional<RouteListLocationData> data = source.locationData(element, routelisttype::SERVICE_AREA);
    // The parking area is asked only when there is no service area data at all.
    if (!data) data = source.locationData(element, routelisttype::PARKING_AREA);
    const RouteListPoi* poi = poiOf(data);
    if (poi == nullptr) return images;
    auto add = [&images](const std::string& path) {
        InfoTypes::Image image;
        image.imageFilePath = path;
        image.type = InfoTypes::ImageType::PNG;
        image.transfer = InfoTypes::ImageTransfer::FILE;
        images.push_back(image);
    };
    if (!poi->iconPath.empty()) add(poi->iconPath);
    for (const auto& icon : poi->icons) {
        // Entries with the number 0 or without a path are left out.
        if (icon.first != 0 && !icon.second.empty()) add(icon.second);
    }
    return images;
}

// Runs from the strongest name to the weakest, with info carrying the best name so far from step
// to step. The numbers in the conditions are on the same scale as the NAME_ constants, so changing
// a constant means checking these limits too. The position is compared with the ranges of the
// quarters in places.
void getNameInfo(RouteListNameInfo& info, const RouteListElement& element, std::int32_t position,
                 const RouteListElementMap& places, const std::vector<std::int32_t>& filter,
                 const std::string& language, const RouteListNameSource& source) {
    const RouteListDefaultNames& defaults = routeListDefaultNames(language);
    if (hasElementType(element, WAYPOINT, filter)) {
        if (source.waypointText.empty()) {
            setDefaultName(info, defaults.unnamedRoad, NAME_WAYPOINT);
        } else {
            setName(info, source.waypointText, NAME_WAYPOINT);
        }
    }
    if (info.nameType <= 104 && hasElementType(element, FERRY, filter)) setName(info, defaults.ferry, NAME_FERRY);
    if (info.nameType < 100 && hasElementType(element, MOTORWAY_ENTRY, filter)) {
        setInterchangeName(info, source, element, MOTORWAY_ENTRY,
                           "RouteListElementInformation::getNameInfo(MOTORWAY_ENTRY_EXIT_NAME) nameStringOut: ");
    }
    if (info.nameType <= 104 && hasElementType(element, MOTORWAY_EXIT, filter)) {
        setInterchangeName(
            info, source, element, MOTORWAY_EXIT,
            "RouteListElementInformation::getNameInfo(MOTORWAY_ENTRY_EXIT_NAME < WAY_POINT_NAME) nameStringOut: ");
    }
    if (info.nameType <= 94 && hasElementType(element, MOTORWAY_JUNCTION, filter)) {
        const std::optional<RouteListLocationData> data = dataOf(source, element, MOTORWAY_JUNCTION);
        // The default is used only when there is no POI data. A POI with an empty name sets
        // nothing, and the steps below go on.
        if (const RouteListPoi* poi = poiOf(data)) {
            setName(info, poi->name, NAME_MOTORWAY_JUNCTION);
            logContext().debug("RouteListElementInformation::getNameInfo(JUNCTION_NAME) nameStringOut: %s",
                               info.name.c_str());
        } else {
            setDefaultName(info, defaults.highwayJunction, NAME_MOTORWAY_JUNCTION);
        }
    }
    // The parking area comes first, so its name stays over a service area's.
    for (std::int32_t type : {PARKING_AREA, SERVICE_AREA}) {
        if (info.nameType >= 90 || !hasElementType(element, type, filter)) continue;
        const std::optional<RouteListLocationData> data = dataOf(source, element, type);
        if (const RouteListPoi* poi = poiOf(data)) setName(info, poi->name, NAME_POI);
    }
    // A toll booth needs no location data, as its name is the default text.
    if (info.nameType < 80 && hasElementType(element, TOLL_BOOTH, filter)) {
        setDefaultName(info, defaults.tollGate, NAME_TOLL);
    }
    if (info.nameType < 80 && hasElementType(element, ROAD_NAME, filter)) {
        setName(info, addressText(source, element, ROAD_NAME, ROAD_NAME_PARTS), NAME_ROAD);
        // An empty road name left nameType untouched, which is how this line knows that the
        // default is needed.
        if (info.nameType < 70) setDefaultName(info, defaults.unnamedRoad, NAME_ROAD);
    }
    if (info.nameType < 70 && hasElementType(element, MANEUVER, filter)) {
        // The meta name is tried first. If it was taken, the next call has the same priority and
        // changes nothing.
        if (info.nameType <= 64 && source.maneuverMetaName) setName(info, *source.maneuverMetaName, NAME_MANEUVER);
        if (info.nameType <= 64 && source.maneuverName) setName(info, *source.maneuverName, NAME_MANEUVER);
        if (info.nameType < 60) {
            setName(info, addressText(source, element, QUARTER, PLACE_NAME_PARTS), NAME_PLACE);
            // Looks for the quarter around the position. A name already found for the element's
            // own quarter has the same priority and stays.
            for (const auto& entry : places) {
                const RouteListElement& place = entry.second;
                if (place.items.empty()) continue;
                const RouteListItem& first = place.items.front().second;
                // The end is excluded and the start included, so quarters that meet don't both
                // claim the border. A quarter from 9000 down to 4000 contains 9000 but not 4000.
                if (static_cast<std::int32_t>(first.endOfEvent) < position &&
                    position <= static_cast<std::int32_t>(first.startOfEvent)) {
                    setName(info, addressText(source, place, QUARTER, PLACE_NAME_PARTS), NAME_PLACE);
                    // Only the first matching quarter is asked, even if it has no text yet; the
                    // default then follows.
                    break;
                }
            }
            if (info.nameType < 60) setDefaultName(info, defaults.unnamedRoad, NAME_PLACE);
        }
    }
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
