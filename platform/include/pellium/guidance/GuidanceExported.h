#pragma once

// The engine's guidance data for displays outside the map: the meta information of the guided
// route's maneuvers (what the maneuver is, where it lies, its intersection, the lanes to take),
// read by maneuver index. Requests return at once; the answer (on<Op>, on<Op>Error or
// on<Op>NotProcessed, with the caller's ticket) reaches every listener through its queue
// (listener protocol of pellium/common/Session.h).

#include "pellium/Types.h"
#include "pellium/guidance/Guidance.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium::guidance {

// One record of a detail group: for roundabouts (group kind 4) type 6 holds the exit angle
// for traffic on the right, type 7 for traffic on the left (degrees).
struct ManeuverMetaInfoRecord {
    int32_t type = 0;
    double angle = 0;
};

struct ManeuverMetaInfoGroup {
    int32_t kind = 0;
    std::vector<ManeuverMetaInfoRecord> records;
};

struct ManeuverMetaInfo {
    // The engine's maneuver type and direction (as in ManeuverDetail).
    int32_t maneuverType = 0;
    int32_t direction = 0;
    // The route this was read from (the handle asked for).
    RouteHandle routeHandle = 0;
    std::string intersectionName;
    // Where the maneuver is: WGS84 degrees, and its distance to the end of the route (cm).
    double latitude = 0;
    double longitude = 0;
    uint32_t distanceToEndCm = 0;
    std::vector<ManeuverMetaInfoGroup> details;
    // Lane sets before the maneuver, nearest last; each left to right.
    std::vector<std::vector<LaneRecord>> laneRecommendation;
};

class GuidanceExported {
public:
    class IListener {
    public:
        // By maneuver index; indices the route does not have are left out.
        virtual void onGetManeuverMetaInfoListExported(
            Ticket ticket, const std::map<uint16_t, ManeuverMetaInfo>& metaInfos) {}
        virtual void onGetManeuverMetaInfoListExportedError(Ticket ticket) {}
        virtual void onGetManeuverMetaInfoListExportedNotProcessed(Ticket ticket) {}

        virtual void onAvailable(GuidanceExported* service) {}
        virtual void onUnavailable(GuidanceExported* service) {}
        virtual void onEventsPending(GuidanceExported* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // The meta information of the route's maneuvers of these indices (as GetManeuversList
    // numbers them); an error for a route the engine does not have.
    virtual RequestId getManeuverMetaInfoListExported(RouteHandle route,
                                                      const std::vector<uint16_t>& maneuverIndices,
                                                      Ticket ticket) = 0;

protected:
    ~GuidanceExported() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::guidance
