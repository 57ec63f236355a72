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

}  // namespace testing
}  // namespace guidance
}  // namespace mgr
}  // namespace bl
