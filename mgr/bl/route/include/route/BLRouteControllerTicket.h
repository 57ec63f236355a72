#pragma once

// The ticket of one route calculation: it travels as the engine ticket with every request of
// the calculation and says, when a reply comes back, which flow the reply belongs to.

#include <cstdint>

namespace bl {
namespace mgr {
namespace route {

struct BLRouteControllerTicket {
    enum Kind : int32_t {
        START_ROUTE_CALCULATION = 0,
        START_STORED_ROUTE_CALCULATION_WITH_DESTINATION_MEMORY_ID = 1,
        START_TOUR_CALCULATION = 2,
        CALCULATE_MORE_ROUTES = 3,
        RECALCULATE_FOR_DETOUR = 4,
        RECALCULATE_FOR_CANCEL_DETOUR = 5,
        CALCULATE_ALTERNATIVE_ROUTES = 6,
        SKIP_NEXT_WAYPOINT = 7,
        RECORD_ROUTE_HANDLE = 8,
        CALC_ROUTE_FOR_ROUTE_CRITERIA_CHANGED = 9,
        CALC_ROUTE_FOR_ROUTE_OPTION_CHANGED = 10,
        RECALCULATE_FOR_AVOID_ROUTE_LIST_ELEMENTS = 11,
        RECALCULATE_FOR_CANCEL_AVOID_ROUTE_LIST_ELEMENTS = 12,
        APPLY_WAYPOINT_LIST_CHANGE = 13,
    };

    explicit BLRouteControllerTicket(Kind kind) : kind(kind) {}

    // The ticket class's name, for log lines.
    const char* name() const { return nameOf(kind); }
    static const char* nameOf(Kind kind);
    // A recalculation for a reroute reason (a detour, avoided route-list elements, or their
    // cancel).
    bool isReroute() const {
        return kind == RECALCULATE_FOR_DETOUR || kind == RECALCULATE_FOR_CANCEL_DETOUR ||
               kind == RECALCULATE_FOR_AVOID_ROUTE_LIST_ELEMENTS ||
               kind == RECALCULATE_FOR_CANCEL_AVOID_ROUTE_LIST_ELEMENTS;
    }

    // A recalculation of the guided route for a changed route criterion or option.
    bool isSettingsRecalculation() const {
        return kind == CALC_ROUTE_FOR_ROUTE_CRITERIA_CHANGED ||
               kind == CALC_ROUTE_FOR_ROUTE_OPTION_CHANGED;
    }
    // The kinds a reply's handling names; the others (CalculateMoreRoutes and
    // ApplyWaypointListChangeTicket) are logged as unmatched at the chain's end.
    bool isMatched() const { return kind != CALCULATE_MORE_ROUTES && kind != APPLY_WAYPOINT_LIST_CHANGE; }

    const Kind kind;
    // The engine's route, once CreateRoute has answered.
    uint8_t routeHandle = 0;
    // Set when the HMI cancelled the calculation: whatever still answers ends it quietly.
    bool cancelled = false;
};

}  // namespace route
}  // namespace mgr
}  // namespace bl
