#pragma once

// The engine's route calculation. A route is an engine object named by an 8-bit handle (0 is
// none): the caller creates it, gives it its waypoints and transportation means, calculates
// it, reads its overview and deletes it. Every request starts with the caller's session handle
// and returns at once; its answer (on<Op>, on<Op>Error or on<Op>NotProcessed, with the
// caller's ticket) and the notifications of a running calculation reach every listener
// through its queue (listener protocol of pellium/common/Session.h).

#include "pellium/Types.h"
#include "pellium/common/AttributeValue.h"
#include "pellium/roadbook/Roadbook.h"
#include "pellium/route/WaypointDescription.h"

#include <cstdint>
#include <map>
#include <vector>

namespace qz::sdk::com::quellor::pellium::route {

typedef uint8_t SessionHandle;
typedef uint8_t RouteHandle;

// The result of a finished calculation, by engine key (the unfulfilled road preferences
// 368, 369, 370, 371 and 389 among them).
typedef std::map<uint32_t, AttributeValue> CalculationResult;
// The overview values asked for, by key: 399 distance to the destination (double, metres),
// 398 time to the destination (int32, seconds), 395 number of route segments (int32), 394
// arrival time (int32, seconds of the day), 393 traffic delay (int32, seconds).
typedef std::map<uint16_t, AttributeValue> RouteOverview;

// Error codes of a failed calculation.
enum CalculationError : int32_t {
    CALCULATION_ERROR_INVALID = 0,
    CALCULATION_ERROR_UNMATCHED_POSITION = 306,
    CALCULATION_ERROR_UNREACHABLE_DESTINATION = 307,
    CALCULATION_ERROR_CANCELLED = 310,
};

// The vehicle's energy consumption model for energy-aware routes: consumption by speed (litres
// or kWh per kilometre, m_IsConsumptionGivenInUnitKWH says which) and physical constants.
struct SpeedConsumption {
    double speedKmPerH = 0;
    double consumption = 0;
};
struct EcoConsumptionParameter {
    double m_TipSpeedInKmPerH = 0;
    int32_t m_MassInKg = 0;
    int32_t m_JoulePerLiterFuel = 0;
    bool m_IsConsumptionGivenInUnitKWH = false;
    int32_t m_SlopeUpEffPercent = 0;
    int32_t m_SlopeDownEffPercent = 0;
    int32_t m_AccEffPercent = 0;
    int32_t m_DecEffPercent = 0;
    std::vector<SpeedConsumption> m_CSC;
};

// What the routing of this engine can do, answered to GetRoutingCapabilities.
struct RoutingCapabilities {
    // Waypoints after the start of one route, and alternatives beside one route, at most.
    uint16_t maxWaypoints = 0;
    uint8_t maxAlternatives = 0;
    // Live routes of all sessions at once, at most.
    uint16_t maxRoutes = 0;
};

// What made the engine look for a traffic alternative: the traffic message on the route.
struct TrafficAlternativeTrigger {
    uint32_t messageId = 0;
};

class Routing {
public:
    class IListener {
    public:
        virtual void onCreateRoute(Ticket ticket, RouteHandle route) {}
        virtual void onCreateRouteError(Ticket ticket) {}
        virtual void onCreateRouteNotProcessed(Ticket ticket) {}
        virtual void onSetWaypointsWithRouteOptions(Ticket ticket) {}
        virtual void onSetWaypointsWithRouteOptionsError(Ticket ticket) {}
        virtual void onSetWaypointsWithRouteOptionsNotProcessed(Ticket ticket) {}
        virtual void onSetTransportationMeans(Ticket ticket) {}
        virtual void onSetTransportationMeansError(Ticket ticket) {}
        virtual void onSetTransportationMeansNotProcessed(Ticket ticket) {}
        virtual void onSetEcoConsumptionParameter(Ticket ticket) {}
        virtual void onSetEcoConsumptionParameterError(Ticket ticket) {}
        virtual void onSetEcoConsumptionParameterNotProcessed(Ticket ticket) {}
        virtual void onSetNumberOfAlternatives(Ticket ticket) {}
        virtual void onSetNumberOfAlternativesError(Ticket ticket) {}
        virtual void onSetNumberOfAlternativesNotProcessed(Ticket ticket) {}
        // The calculated route and the alternatives the engine made beside it, each a route of
        // its own that the caller deletes.
        virtual void onGetAlternativeRoutes(Ticket ticket, RouteHandle mainRoute,
                                            const std::vector<RouteHandle>& alternatives) {}
        virtual void onGetAlternativeRoutesError(Ticket ticket) {}
        virtual void onGetAlternativeRoutesNotProcessed(Ticket ticket) {}
        // The calculation has started; its end comes as a notification.
        virtual void onCalculateRoute(Ticket ticket) {}
        virtual void onCalculateRouteError(Ticket ticket, int32_t errorCode) {}
        virtual void onCalculateRouteNotProcessed(Ticket ticket) {}
        virtual void onCancelRouteCalculation(Ticket ticket) {}
        virtual void onCancelRouteCalculationError(Ticket ticket) {}
        virtual void onCancelRouteCalculationNotProcessed(Ticket ticket) {}
        virtual void onDeleteRoute(Ticket ticket) {}
        virtual void onDeleteRouteError(Ticket ticket) {}
        virtual void onDeleteRouteNotProcessed(Ticket ticket) {}
        virtual void onGetRouteOverview(Ticket ticket, const RouteOverview& overview) {}
        virtual void onGetRouteOverviewError(Ticket ticket) {}
        virtual void onGetRouteOverviewNotProcessed(Ticket ticket) {}

        // Notifications of a calculation, named by its route.
        virtual void onRouteCalculationSuccessful(RouteHandle route,
                                                  const CalculationResult& result) {}
        virtual void onRouteCalculationFailed(RouteHandle route, int32_t errorCode) {}
        virtual void onRouteCalculationProgressUpdate(RouteHandle route, int32_t status,
                                                      int32_t progress) {}
        // Notification after SubscribeTrafficAlternatives: traffic on the reference route made
        // a better variant of it, named by its uid; its road book is the reference route's
        // under route path role 2.
        virtual void onTrafficAlternativeAvailable(RouteHandle referenceRoute,
                                                   const roadbook::RouteUid& alternative,
                                                   const std::vector<TrafficAlternativeTrigger>& triggers) {}
        virtual void onTrafficAlternativesAvailableError() {}

        // Answers of the connection requests (no ticket of the caller's: it is null).
        virtual void onSubscribeCalculationProgress(Ticket ticket) {}
        virtual void onSubscribeCalculationResults(Ticket ticket) {}
        virtual void onSubscribeRouteInvalidation(Ticket ticket) {}
        virtual void onGetRoutingCapabilities(Ticket ticket, const RoutingCapabilities& capabilities) {}
        virtual void onGetSupportedTransportationMeans(Ticket ticket, const std::vector<int32_t>& means) {}

        virtual void onAvailable(Routing* service) {}
        virtual void onUnavailable(Routing* service) {}
        virtual void onEventsPending(Routing* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId createRoute(SessionHandle session, Ticket ticket) = 0;
    // The waypoints after the start, in driving order; mode 1 replaces the route's list.
    virtual RequestId setWaypointsWithRouteOptions(SessionHandle session, RouteHandle route,
                                                   uint32_t mode,
                                                   const WaypointDescriptions& waypoints,
                                                   Ticket ticket) = 0;
    virtual RequestId setTransportationMeans(SessionHandle session, RouteHandle route,
                                             const std::vector<int32_t>& means,
                                             Ticket ticket) = 0;
    // Used by the route's economic legs; refused without a curve.
    virtual RequestId setEcoConsumptionParameter(SessionHandle session, RouteHandle route,
                                                 const EcoConsumptionParameter& parameter,
                                                 Ticket ticket) = 0;
    // How many alternatives a successful calculation of the route makes beside it, at most.
    virtual RequestId setNumberOfAlternatives(SessionHandle session, RouteHandle route,
                                              uint8_t count, Ticket ticket) = 0;
    virtual RequestId getAlternativeRoutes(SessionHandle session, RouteHandle route,
                                           Ticket ticket) = 0;
    virtual RequestId calculateRoute(SessionHandle session, RouteHandle route, Ticket ticket) = 0;
    // A calculation still running ends with onRouteCalculationFailed (CANCELLED).
    virtual RequestId cancelRouteCalculation(SessionHandle session, RouteHandle route,
                                             Ticket ticket) = 0;
    virtual RequestId deleteRoute(SessionHandle session, RouteHandle route, Ticket ticket) = 0;
    virtual RequestId getRouteOverview(SessionHandle session, RouteHandle route,
                                       const std::vector<uint16_t>& keys, Ticket ticket) = 0;
    virtual RequestId subscribeTrafficAlternatives() = 0;
    virtual RequestId unsubscribeTrafficAlternatives() = 0;
    // A client's connection: it asks for the progress and the outcome of calculations and for
    // the routes that became invalid, then what the routing can do; the unsubscriptions end
    // the first three and are not answered.
    virtual RequestId subscribeCalculationProgress() = 0;
    virtual RequestId subscribeCalculationResults() = 0;
    virtual RequestId subscribeRouteInvalidation() = 0;
    virtual RequestId getRoutingCapabilities() = 0;
    virtual RequestId getSupportedTransportationMeans() = 0;
    virtual RequestId unsubscribeCalculationProgress() = 0;
    virtual RequestId unsubscribeCalculationResults() = 0;
    virtual RequestId unsubscribeRouteInvalidation() = 0;

protected:
    ~Routing() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::route
