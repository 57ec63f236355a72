#pragma once

#include "common/BLLocation.h"
#include "proto/LocalRouteSettings.h"

namespace bl {
namespace mgr {
namespace common {

// One waypoint of a BL route: the place and the route settings in force for it.
struct BLRouteWaypoint {
    BLLocation location;
    route::LocalRouteSettings settings;
    // Given by the route controller on insertion and carried with the waypoint.
    bool flag = false;
    bool finalDestination = false;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
