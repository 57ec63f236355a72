#pragma once

// The route controller's working list of waypoints: edited on HMI requests and turned into the
// engine's waypoint descriptions when a route is calculated. Waypoint indices are zero-based;
// index 0 is the first waypoint after the start. Used on the route controller's agent only.

#include "common/BLRouteWaypoint.h"

#include "pellium/route/WaypointDescription.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {
namespace common {

class BLRoute {
public:
    // Route criteria as the route settings hold them.
    enum RouteCriterion : int32_t {
        ROUTE_CRITERION_ECONOMIC = 0,
        ROUTE_CRITERION_FAST = 1,
        ROUTE_CRITERION_SHORT = 2,
        ROUTE_CRITERION_AUTONOMOUS = 3,
    };

    BLRoute() = default;

    // Inserts before position index (appends at index == count); a larger index does nothing.
    void insertWaypoint(size_t index, const BLLocation& location,
                        const route::LocalRouteSettings& settings, bool flag);
    // Replaces the place and clears finalDestination; false, changing nothing, for an index
    // that names no waypoint.
    bool setWaypointLocation(size_t index, const BLLocation& location);
    // Only the last waypoint is the final destination.
    void markFinalDestination();
    // An index that names no waypoint is ignored.
    void setWaypointRouteCriterion(size_t index, int32_t criterion);
    void setRouteCriterionForAll(int32_t criterion, int32_t optionTollRoads);
    bool hasRouteCriterion(int32_t criterion) const;
    // The criterion of the current waypoint; SHORT when the current index names none.
    int32_t getCurrentRouteCriterion() const;
    void setRouteSettingsForAll(const route::LocalRouteSettings& settings);

    // Rebuilds the Routing interface's waypoint list (a record with waypointInfos and
    // currentDestinationIndex): one entry per waypoint without the inserted-waypoint tag, the
    // current index counted in that list.
    template <typename WaypointInfos>
    void fillWaypointInfos(WaypointInfos& infos) const;
    // The HMI's indexes count the waypoints that list shows. The position in the whole list
    // of the shown waypoint at shownIndex; the list's size for the index just past the last
    // shown one, and more than that beyond.
    size_t positionOfShown(size_t shownIndex) const;
    // The shown waypoints before position.
    size_t shownBefore(size_t position) const;

    // Replaces the list by one location record per waypoint, tagged ones included.
    void fillLocationList(std::vector<BLLocation::DestinationInfoItem>& list) const;

    // One description per waypoint from the current one on, numbered by position in the whole
    // list without the inserted-waypoint-tagged ones before it.
    void buildEngineWaypoints(
        qz::sdk::com::quellor::pellium::route::WaypointDescriptions& descriptions) const;

    // Removes the listed indices; the current index follows its waypoint, or the last kept one
    // before it, and stays as it is when nothing before it was kept.
    void deleteWaypoints(const std::vector<uint32_t>& indices);
    // Takes waypoint from out and inserts it before position to of the shortened list; false,
    // changing nothing, when either index is out of range.
    bool moveWaypoint(size_t from, size_t to);
    void clear();

    const std::vector<BLRouteWaypoint>& getWaypoints() const { return m_waypoints; }
    size_t getNumberOfWaypoints() const { return m_waypoints.size(); }
    int32_t getCurrentWaypointIndex() const { return m_currentIndex; }
    void setCurrentWaypointIndex(int32_t index) { m_currentIndex = index; }

    // The engine's calculation mode for a route criterion.
    static uint32_t calculationModeFor(int32_t criterion);

    // A waypoint criterion as the engine's stored-location code and options (the options are
    // emptied first); an unknown criterion leaves the code as it is.
    typedef std::vector<std::pair<int32_t, int32_t>> EngineRouteOptions;
    static void toEngineRouteCriterion(int32_t criterion, int32_t& code, EngineRouteOptions& options);
    // The way back; an unknown code is ECONOMIC.
    static void fromEngineRouteCriterion(int32_t code, const EngineRouteOptions& options,
                                         int32_t& criterion);

private:
    std::vector<BLRouteWaypoint> m_waypoints;
    int32_t m_currentIndex = 0;
};

template <typename WaypointInfos>
void BLRoute::fillWaypointInfos(WaypointInfos& infos) const {
    typedef typename decltype(infos.waypointInfos)::value_type Entry;
    infos.waypointInfos.clear();
    infos.currentDestinationIndex = static_cast<decltype(infos.currentDestinationIndex)>(
        shownBefore(static_cast<size_t>(std::max<int32_t>(m_currentIndex, 0))));
    for (const BLRouteWaypoint& waypoint : m_waypoints) {
        if (waypoint.location.getTag() == BLLocation::kInsertedWaypointTag) continue;
        Entry entry;
        entry.locationString = waypoint.location.getAddressString();
        entry.routeCriterion =
            static_cast<decltype(entry.routeCriterion)>(waypoint.settings.routeCriterion);
        entry.finalDestination = waypoint.finalDestination;
        entry.coordinate.latitude = waypoint.location.getLatitude();
        entry.coordinate.longitude = waypoint.location.getLongitude();
        entry.waypointReachedInGuidedRoute = false;
        infos.waypointInfos.push_back(std::move(entry));
    }
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
