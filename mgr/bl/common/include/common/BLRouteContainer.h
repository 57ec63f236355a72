#pragma once

#include "common/IRouteDeleter.h"

#include <cstdint>

namespace bl {
namespace mgr {
namespace common {

// The owner of one calculated engine route, held through a shared pointer by everybody who uses
// the route: the last holder to let go deletes the route in the engine. Handle 0 is no route.
// The deleter must outlive every container it is given to.
class BLRouteContainer {
public:
    BLRouteContainer(IRouteDeleter* deleter, uint8_t routeHandle)
        : m_deleter(deleter), m_routeHandle(routeHandle) {}
    ~BLRouteContainer() {
        if (m_routeHandle != 0 && m_deleter != nullptr) m_deleter->deleteRoute(m_routeHandle);
    }
    BLRouteContainer(const BLRouteContainer&) = delete;
    BLRouteContainer& operator=(const BLRouteContainer&) = delete;

    uint8_t getRouteHandle() const { return m_routeHandle; }

    // Why the route was calculated.
    enum RouteType : int32_t {
        ROUTE_TYPE_NONE = 0,
        ROUTE_TYPE_NORMAL = 1,
        ROUTE_TYPE_ALTERNATIVE = 2,
        ROUTE_TYPE_SKIPPED_WAYPOINT = 3,
        ROUTE_TYPE_ROUTE_SETTING_CHANGED = 4,
        ROUTE_TYPE_APPLY_WAYPOINT_LIST_CHANGE = 5,
    };

    // What the route controller learns of the route; 0 until it is known.
    int32_t routeType = ROUTE_TYPE_NONE;
    // 0 single route; 1 first, 2 further, 3 last route of a set.
    int32_t setPosition = 0;
    int32_t routeCriterion = 0;
    int32_t distanceCm = 0;
    int32_t timeToDestinationS = 0;
    uint32_t uid = 0;
    uint32_t watermark = 0;
    int32_t initialDistanceCm = 0;
    // 1 to 4 within a set, 0 otherwise.
    int32_t routeIndex = 0;

private:
    IRouteDeleter* m_deleter;
    uint8_t m_routeHandle;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
