#pragma once

// The engine's road book of a route: where the vehicle is on it and how long the rest takes.
// Every position on a route is its distance to the end of the route in centimetres. Requests
// return at once; answers and notifications reach every listener through its queue (listener
// protocol of pellium/common/Session.h).

#include "pellium/Types.h"

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace qz::sdk::com::quellor::pellium::roadbook {

typedef uint8_t RouteHandle;

// One calculation of a route; a recalculation keeps the handle and changes the uid.
struct RouteUid {
    uint32_t m_Uid = 0;
    uint32_t m_Watermark = 0;
};

// Where the vehicle is on a route (kind 1: on the route).
struct VehiclePosition {
    uint32_t kind = 1;
    RouteHandle m_RouteHandle = 0;
    RouteUid uid;
    uint32_t carPositionCm = 0;
};

// A point given to GetRemainingTravelTime and the travel time from it to the end.
struct TravelTime {
    uint32_t distanceCm = 0;
    uint32_t travelTimeS = 0;
};

// Element types of a road book.
enum ElementType : int32_t {
    ELEMENT_WAYPOINT = 1,
    ELEMENT_MANEUVER = 2,
    ELEMENT_DECISION_POINT = 3,
    ELEMENT_START_OF_ROUTE = 10,
    ELEMENT_SERVICE_AREA = 1000,
    ELEMENT_PARKING_AREA = 1001,
    ELEMENT_MOTORWAY_ENTRY = 1003,
    ELEMENT_MOTORWAY_EXIT = 1004,
    ELEMENT_MOTORWAY_JUNCTION = 1005,
    ELEMENT_MOTORWAY_SECTION = 1006,
    ELEMENT_TOLL_BOOTH = 1100,
    ELEMENT_ROAD_NAME = 1510,
    ELEMENT_ROAD_NUMBER = 1511,
    // The blockages the route still runs through; the detail is the blockage id.
    ELEMENT_BLOCKING = 114,
    ELEMENT_FERRY = 2000,
    ELEMENT_TRAFFIC_FLOW = 3001,
};

// Where a facility lies: kind 1 on the route. Motorway entries and exits carry the kind of
// their interchange as well: 1 when it has only this ramp (an entry-only or exit-only
// interchange), 0 for a full interchange.
struct PositionInfo {
    int32_t m_IsOnRoute = 0;
    int32_t m_InterchangeKind = 0;
};

// The traffic on a stretch: the level of service (0 unknown, 1 free, 2 heavy, 3 slow, 4
// queuing, 5 stationary, 6 no traffic, 254 not assigned, 255 incident) and the delay (s).
struct TrafficFlowDetail {
    int32_t m_LevelOfService = 0;
    uint32_t m_Delay = 0;
};

// One item of the road book, from StartOfEvent down to EndOfEvent (distances to the end).
// The detail is a number for waypoints (the waypoint number), maneuvers (the maneuver index)
// and sections, a position for facilities, the traffic for traffic-flow stretches.
struct UpdateInformation {
    uint32_t kind = 0;
    uint32_t elementId = 0;
    std::vector<uint8_t> locationId;
    std::variant<uint64_t, PositionInfo, TrafficFlowDetail> detail;
    uint32_t StartOfEvent = 0;
    uint32_t EndOfEvent = 0;
};

// What the road book knows of one element type: the items so far, and up to where (distance
// to the end) it has looked; 0 means the whole route is done for the type.
struct ProgressInformation {
    int32_t m_ElementType = 0;
    uint32_t m_CalculationRange = 0;
    std::vector<UpdateInformation> m_UpdateInformation;
};

// Where a point of a route lies: its distance to the end (cm) and its coordinates (degrees).
struct GeoPosition {
    uint32_t distanceCm = 0;
    double latitude = 0.0;
    double longitude = 0.0;
};

// A stretch of a route from m_Start down to m_End (distances to the end, cm).
struct RouteSection {
    int32_t m_Start = 0;
    int32_t m_End = 0;
};

// The roads of one stretch asked for: where the roads found begin and end (distances to the
// end, cm) and their location ids in driving order.
struct LocationInformation {
    uint32_t m_Start = 0;
    uint32_t m_End = 0;
    std::vector<uint32_t> m_LocationIds;
};

// A location SearchLocationsOfTypes found on a route: its element type and identifier.
struct LocationOfType {
    int32_t m_ElementType = 0;
    std::vector<uint8_t> locationId;
};

// How SearchLocationsOfTypes searches: the engine's three values.
struct LocationSearch {
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
};

// Time modes of GetRemainingTravelTime: distances from the vehicle, or to the end of the route.
enum TimeMode : int32_t {
    TIME_MODE_FROM_VEHICLE = 1,
    TIME_MODE_TO_END = 2,
};

class Roadbook {
public:
    class IListener {
    public:
        // One entry per distance asked for, in request order.
        virtual void onGetRemainingTravelTime(Ticket ticket, RouteHandle route, RouteUid uid,
                                              const std::vector<TravelTime>& times) {}
        virtual void onGetRemainingTravelTimeError(Ticket ticket) {}
        virtual void onGetRemainingTravelTimeNotProcessed(Ticket ticket) {}

        // Notification after its subscription.
        virtual void onVehiclePositionInformation(const std::vector<VehiclePosition>& positions) {}
        virtual void onVehiclePositionInformationError() {}

        // One entry per distance asked for, in request order.
        virtual void onGetGeoPosition(Ticket ticket, RouteHandle route, RouteUid uid,
                                      const std::vector<GeoPosition>& positions) {}
        virtual void onGetGeoPositionError(Ticket ticket) {}
        virtual void onGetGeoPositionNotProcessed(Ticket ticket) {}

        // One entry per stretch that has roads, in request order.
        virtual void onGetLocation(Ticket ticket, RouteHandle route, RouteUid uid,
                                   const std::vector<LocationInformation>& locations) {}
        virtual void onGetLocationError(Ticket ticket) {}
        virtual void onGetLocationNotProcessed(Ticket ticket) {}
        // The first location of the forward type from the route's start, and the first of the
        // backward type from its end (each list empty when the route has none).
        virtual void onSearchFirstLocationOfTypes(Ticket ticket, RouteHandle route,
                                                  int32_t routePathRole, int32_t forwardType,
                                                  int32_t backwardType,
                                                  const std::vector<LocationOfType>& forward,
                                                  const std::vector<LocationOfType>& backward) {}
        virtual void onSearchFirstLocationOfTypesError(Ticket ticket) {}
        virtual void onSearchFirstLocationOfTypesNotProcessed(Ticket ticket) {}

        // The road book of a route, with what is known of it already.
        virtual void onSubscribe(Ticket ticket, uint32_t subscriptionHandle, RouteHandle route,
                                 RouteUid uid, int32_t routePathRole,
                                 const std::vector<ProgressInformation>& progress) {}
        virtual void onSubscribeError(Ticket ticket) {}
        virtual void onSubscribeNotProcessed(Ticket ticket) {}
        virtual void onUnsubscribe(Ticket ticket, uint32_t subscriptionHandle) {}
        virtual void onUnsubscribeError(Ticket ticket) {}
        virtual void onUnsubscribeNotProcessed(Ticket ticket) {}
        // Notifications after RegisterProgress / RegisterSubscriptionUpdate: more of the road
        // book, and a route recalculated under the same handle (a new uid).
        virtual void onProgressNotification(RouteHandle route, RouteUid uid,
                                            const std::vector<ProgressInformation>& progress) {}
        virtual void onProgressNotificationError() {}
        virtual void onSubscriptionUpdate(const std::vector<uint32_t>& subscriptionHandles,
                                          RouteHandle route, RouteUid uid) {}
        virtual void onSubscriptionUpdateError() {}

        virtual void onAvailable(Roadbook* service) {}
        virtual void onUnavailable(Roadbook* service) {}
        virtual void onEventsPending(Roadbook* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId getRemainingTravelTime(RouteHandle route, const RouteUid& uid,
                                             int32_t timeMode,
                                             const std::vector<uint32_t>& distancesCm,
                                             Ticket ticket) = 0;
    // The coordinates of points of a route given by their distances to its end.
    virtual RequestId getGeoPosition(RouteHandle route, const RouteUid& uid,
                                     const std::vector<uint32_t>& distancesCm, Ticket ticket) = 0;
    // The location ids of the roads of stretches of a route.
    virtual RequestId getLocation(RouteHandle route, const RouteUid& uid,
                                  const std::vector<RouteSection>& sections, Ticket ticket) = 0;
    // The route's first location of one of the forward types and, searched from its end, of
    // one of the backward types.
    virtual RequestId searchLocationsOfTypes(RouteHandle route, int32_t routePathRole,
                                             const std::vector<int32_t>& forwardTypes,
                                             const std::vector<int32_t>& backwardTypes,
                                             const LocationSearch& search, Ticket ticket) = 0;
    virtual RequestId subscribeVehiclePositionInformation() = 0;
    virtual RequestId unsubscribeVehiclePositionInformation() = 0;
    // The road book of a route for the given element types; range is (-1, -1) for all of it.
    virtual RequestId subscribe(RouteHandle route, int32_t routePathRole,
                                const std::vector<int32_t>& elementTypes,
                                const std::pair<int32_t, int32_t>& range, Ticket ticket) = 0;
    virtual RequestId unsubscribe(uint32_t subscriptionHandle, Ticket ticket) = 0;
    virtual RequestId registerProgress() = 0;
    virtual RequestId unregisterProgress() = 0;
    virtual RequestId registerSubscriptionUpdate() = 0;
    virtual RequestId unregisterSubscriptionUpdate() = 0;

protected:
    ~Roadbook() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::roadbook
