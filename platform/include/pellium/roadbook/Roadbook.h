#pragma once

// The engine's road book of a route: where the vehicle is on it and how long the rest takes.
// Every position on a route is its distance to the end of the route in centimetres. Requests
// return at once; answers and notifications reach every listener through its queue (listener
// protocol of pellium/common/Session.h).

#include "pellium/Types.h"

#include <cstdint>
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
    virtual RequestId subscribeVehiclePositionInformation() = 0;
    virtual RequestId unsubscribeVehiclePositionInformation() = 0;

protected:
    ~Roadbook() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::roadbook
