#pragma once
// A calculated route of named places, for the tests of the handlers that name waypoints.

#include "common/BLLocation.h"
#include "common/BLRoute.h"

#include <cstdint>
#include <initializer_list>

namespace bl {
namespace mgr {
namespace guidance {
namespace testing {

inline common::BLRoute routeThrough(std::initializer_list<const char*> places, uint32_t currentWaypoint) {
    common::BLRoute route;
    for (const char* name : places) {
        common::BLLocation location;
        location.setDescription(name);
        route.insertWaypoint(route.getNumberOfWaypoints(), location, route::LocalRouteSettings(), false);
    }
    route.setCurrentWaypointIndex(currentWaypoint);
    return route;
}

// Places named otherwise than by a description: a POI picked on the map, an address.
inline common::BLLocation poiNamed(const char* name) {
    common::BLLocation location;
    location.setPoiName(name);
    return location;
}
inline common::BLLocation addressOf(const char* country, const char* city, const char* street) {
    common::BLLocation location;
    location.setCountry(country);
    location.setCity(city);
    location.setStreet(street);
    return location;
}

// Found by free-text search: its address as description, its name as the POI's.
inline common::BLLocation freeTextPoi() {
    common::BLLocation location = poiNamed("Hotel Ulm");
    location.setDescription("Hauptstrasse 5, Ulm");
    return location;
}

inline common::BLRoute routeOf(std::initializer_list<common::BLLocation> places, uint32_t currentWaypoint) {
    common::BLRoute route;
    for (const common::BLLocation& location : places)
        route.insertWaypoint(route.getNumberOfWaypoints(), location, route::LocalRouteSettings(), false);
    route.setCurrentWaypointIndex(currentWaypoint);
    return route;
}

}  // namespace testing
}  // namespace guidance
}  // namespace mgr
}  // namespace bl
