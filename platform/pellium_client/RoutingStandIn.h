#pragma once

// Stand-in of the engine's route calculation. Routes live on the engine thread: a created route
// takes waypoints and a transportation means, and its first calculation runs from where the
// engine's vehicle is (EngineCore::vehiclePosition) through the waypoints' coordinates; one
// calculated again keeps that start until new waypoints are set. Its result is a plausible road
// route: the straight legs lengthened by a road factor, each cut into roads of the kinds that
// fit its length (roadsOfLeg), each driven at its kind's speed. A calculation takes simulated
// time (a few milliseconds per kilometre), so that a caller can cancel it; a destination beyond 85 degrees of latitude has no roads and
// fails as unreachable.

#include "ServiceStandIn.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qz::platform {

class RoutingStandIn final : public ServiceStandIn<sdk::com::quellor::pellium::route::Routing> {
public:
    using SessionHandle = sdk::com::quellor::pellium::route::SessionHandle;
    using RouteHandle = sdk::com::quellor::pellium::route::RouteHandle;
    using WaypointDescriptions = sdk::com::quellor::pellium::route::WaypointDescriptions;

    // Roads are longer than the straight line.
    static constexpr double kRoadFactor = 1.25;
    static constexpr double kCalculationMillisecondsPerKilometre = 2.0;
    // Each alternative is this much longer and slower than the one before.
    static constexpr double kAlternativeDetour = 0.08;
    // While traffic alternatives are subscribed, the congestion ahead on a guided route of more
    // than kAlternativeMinCm left makes one alternative at the drive's first position: this
    // much shorter in distance and time than the rest of the route.
    static constexpr uint32_t kAlternativeMinCm = 1000000;
    static constexpr double kTrafficAlternativeGain = 0.15;
    // The stand-in's congestion message on the route (traffic messages, id 1).
    static constexpr uint32_t kCongestionMessageId = 1;
    // Live routes at most; a further createRoute fails.
    static constexpr std::size_t kMaxRoutes = 32;

    explicit RoutingStandIn(EngineCore& core);
    ~RoutingStandIn() override;

    void detach() override;

    // Journal arguments: handles, counts and modes; coordinates stay out.
    RequestId createRoute(SessionHandle session, Ticket ticket) override;
    RequestId setWaypointsWithRouteOptions(SessionHandle session, RouteHandle route,
                                           uint32_t mode, const WaypointDescriptions& waypoints,
                                           Ticket ticket) override;
    RequestId setTransportationMeans(SessionHandle session, RouteHandle route,
                                     const std::vector<int32_t>& means, Ticket ticket) override;
    // Journal arguments: handles, the mass, the unit (kWh 1) and the number of curve points.
    RequestId setEcoConsumptionParameter(
        SessionHandle session, RouteHandle route,
        const sdk::com::quellor::pellium::route::EcoConsumptionParameter& parameter,
        Ticket ticket) override;
    RequestId setNumberOfAlternatives(SessionHandle session, RouteHandle route, uint8_t count,
                                      Ticket ticket) override;
    RequestId getAlternativeRoutes(SessionHandle session, RouteHandle route,
                                   Ticket ticket) override;
    RequestId calculateRoute(SessionHandle session, RouteHandle route, Ticket ticket) override;
    RequestId cancelRouteCalculation(SessionHandle session, RouteHandle route,
                                     Ticket ticket) override;
    RequestId deleteRoute(SessionHandle session, RouteHandle route, Ticket ticket) override;
    RequestId getRouteOverview(SessionHandle session, RouteHandle route,
                               const std::vector<uint16_t>& keys, Ticket ticket) override;
    RequestId subscribeTrafficAlternatives() override;
    RequestId unsubscribeTrafficAlternatives() override;
    // Journaled and answered; a request names no listener, so every listener keeps hearing
    // every calculation whatever was subscribed.
    RequestId subscribeCalculationProgress() override;
    RequestId subscribeCalculationResults() override;
    RequestId subscribeRouteInvalidation() override;
    RequestId getRoutingCapabilities() override;
    RequestId getSupportedTransportationMeans() override;
    RequestId unsubscribeCalculationProgress() override;
    RequestId unsubscribeCalculationResults() override;
    RequestId unsubscribeRouteInvalidation() override;

    struct Point {
        double latitude = 0;
        double longitude = 0;
    };
    struct Segment {
        double lengthMetres = 0;
        int32_t seconds = 0;
        uint32_t locationId = 0;
        RoadKind roadKind = RoadKind::TOWN;
        bool endsLeg = false;
        // Where it ends, on the straight line of its leg.
        Point end;
    };
    // The road route from start through the points; empty when a point has no roads. A
    // segment's road id depends only on where its leg runs, so a route calculated again runs
    // on the same roads.
    static std::vector<Segment> planRoute(const Point& start, const std::vector<Point>& points);
    // The roads of a leg of the given road length, in driving order.
    struct Piece {
        RoadKind kind;
        double metres;
    };
    static std::vector<Piece> roadsOfLeg(const Point& from, const Point& to, double metres);
    // Roads of blockages of roads are left for a longer way round, on a road of its own.
    static void avoidBlockedRoads(std::vector<Segment>& segments, const EngineCore& core);
    // How much longer the way round a blocked road is.
    static constexpr double kBlockedRoadDetour = 0.5;

private:
    struct Route {
        // Where the vehicle was when the first calculation since the waypoints were set began.
        Point start;
        bool started = false;
        std::vector<Point> waypoints;
        bool hasTransportationMeans = false;
        bool hasConsumptionModel = false;
        // Alternatives asked for, and those the last calculation made; until GetAlternativeRoutes
        // hands them out they go with the route (deleted or calculated again).
        uint8_t alternativeCount = 0;
        std::vector<RouteHandle> alternatives;
        bool alternativesHandedOut = false;
        // Counts up with every calculation, so that a superseded or cancelled one ends quietly.
        uint32_t calculation = 0;
        bool calculating = false;
        std::vector<Segment> segments;
    };

    // A request without arguments that the listeners' confirmation answers.
    RequestId confirmed(const char* operation, void (Listener::*confirmation)(Ticket));

    // Engine thread only.
    RouteHandle newHandle();
    void finishCalculation(RouteHandle route, uint32_t calculation);
    // Deletes the route's alternatives nobody was given.
    void dropAlternatives(Route& route);
    // A calculated route's plan for guidance.
    void storePlan(RouteHandle route, uint32_t uid, const Point& start,
                   const std::vector<Segment>& segments, const std::vector<Point>& waypoints);

    // Runs job on the engine thread after the delay; dropped once detached.
    void postAfter(std::chrono::milliseconds delay, std::function<void()> job);
    void runTimer();

    // Engine thread only: a drive position; makes the route's traffic alternative.
    void followDrive(const DrivePosition& position);

    std::map<RouteHandle, Route> m_routes;
    RouteHandle m_lastHandle = 0;
    bool m_trafficAlternatives = false;

    std::mutex m_timerMutex;
    std::condition_variable m_timerWake;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_timers;
    bool m_timerStopping = false;
    std::thread m_timerThread;
};

}  // namespace qz::platform
