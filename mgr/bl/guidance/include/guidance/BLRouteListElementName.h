#pragma once
// The display name of a route list element: each kind of item the element holds offers a
// name of its own priority, and a name is only replaced by a non-empty one of higher
// priority. Items without a usable name fall back to built-in texts in the HMI's language.

#include "guidance/BLRouteListElements.h"
#include "idl/mgr/common/InfoTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {

struct RouteListNameInfo {
    std::string name;
    std::int32_t nameType = 0;  // priority, see RouteListNameType
};

enum RouteListNameType : std::int32_t {
    NAME_INVALID = 0,
    NAME_PLACE = 60,
    NAME_MANEUVER = 65,
    NAME_ROAD = 70,
    NAME_TOLL = 80,
    NAME_POI = 85,
    NAME_MOTORWAY_JUNCTION = 90,
    NAME_MOTORWAY_ENTRY_EXIT = 95,
    NAME_FERRY = 100,
    NAME_WAYPOINT = 105,
};

// What the engine resolved for an item's location: an address (part type, text) or a POI.
struct RouteListAddress {
    std::vector<std::pair<std::uint16_t, std::string>> parts;
};
struct RouteListPoi {
    std::string name;
    // Its picture and further ones (kind 0: none).
    std::string iconPath;
    std::vector<std::pair<std::int32_t, std::string>> icons;
};
typedef std::variant<RouteListAddress, RouteListPoi> RouteListLocationData;

struct RouteListNameSource {
    // The location data of one of the element's items (absent when none was resolved).
    std::function<std::optional<RouteListLocationData>(const RouteListElement&, std::int32_t type)>
        locationData;
    // The display text of the element's waypoint location (empty when unknown).
    std::string waypointText;
    std::optional<std::string> maneuverMetaName;
    std::optional<std::string> maneuverName;
};

struct RouteListDefaultNames {
    const char* unnamedRoad;
    const char* ferry;
    const char* tollGate;
    const char* highwayJunction;
};
// "vie" and "rus" have texts of their own; every other code takes the English row.
const RouteListDefaultNames& routeListDefaultNames(const std::string& language);

void setName(RouteListNameInfo& info, const std::string& text, std::int32_t priority);
// The address parts a road's name is made of, and a place's (a quarter's).
extern const std::vector<std::uint16_t> ROAD_NAME_PARTS;
extern const std::vector<std::uint16_t> PLACE_NAME_PARTS;
// The first part of the address among those part types; empty for a POI or without one.
std::string addressTextOf(const RouteListLocationData& data, const std::vector<std::uint16_t>& partTypes);
const char* nameTypeText(std::int32_t nameType);

// The pictures of the element's service area (else its parking area) as the engine resolved
// it: the POI's own icon, then its further icons of a kind, as PNG files; none for an address.
std::vector<::qz::iface::mgr::com::quellor::navigation::InfoTypes::Image> getDetailInfoIcons(
    const RouteListElement& element, const RouteListNameSource& source);

// Fills `info` (its start value counts) for the element at `position`; `places` are the
// quarter elements whose section may hold the position; an empty filter admits every type.
void getNameInfo(RouteListNameInfo& info, const RouteListElement& element, std::int32_t position,
                 const RouteListElementMap& places, const std::vector<std::int32_t>& filter,
                 const std::string& language, const RouteListNameSource& source);

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
