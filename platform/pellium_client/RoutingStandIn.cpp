/*
 * Invents routes between the waypoints a client sets, with no road network behind them: a leg is
 * the distance between its ends times kRoadFactor, cut into town, country, expressway and motorway
 * pieces. A client creates a handle, sets waypoints and calculates; a timer then stands for the
 * calculating time and posts finishCalculation to the engine thread. The result is kept in
 * m_routes for this service's own answers and, as a RoutePlan, in the engine core for the other
 * services. m_routes belongs to the engine thread, while the timer queue is shared under
 * m_timerMutex. A number per calculation tells a late timer from the current one and becomes the
 * plan's uid.
 */
#include "RoutingStandIn.h"

#include "PoiSearchStandIn.h"

#include <algorithm>
#include <cmath>

namespace qz::platform {
namespace {

namespace pellium = sdk::com::quellor::pellium;
namespace route = pellium::route;

// The waypoint attributes that carry the coordinate, in degrees.
constexpr pellium::AttributeId kLatitude = 160;
constexpr pellium::AttributeId kLongitude = 161;
// How a leg is cut into roads: a leg shorter than kTownLegMetres is three town streets; a
// longer one runs through town for kTownMetres at either end, a leg of kMotorwayLegMetres or
// more (or one along the map's motorway) takes the motorway in the middle, reached by
// kFeederMetres of expressway and left for as much country road; the others run on a country
// road between the towns.
constexpr double kTownLegMetres = 8000.0;
// Must stay above twice kTownMetres plus kFeederMetres, 20 km in all, or the motorway in the
// middle would get a negative length.
constexpr double kMotorwayLegMetres = 40000.0;
constexpr double kTownMetres = 2000.0;
constexpr double kFeederMetres = 8000.0;
// The map's motorway is taken where the leg passes its interchanges, at least this far from the
// leg's ends, when it runs there for at least kShortestMotorwayMetres and half the leg.
constexpr double kMotorwayFromEndsMetres = 3000.0;
constexpr double kShortestMotorwayMetres = 1000.0;
constexpr uint32_t kInterchangeRadiusMetres = 1000;
// Roads end this far from the poles.
constexpr double kLastRoadLatitude = 85.0;
// The result key of a blocked area the route could not keep out of.
constexpr uint32_t kBlockingAreasPreference = 389;

// Great-circle distance by the haversine formula on a sphere. One degree of latitude gives about
// 111,195 m.
double haversineMetres(const RoutingStandIn::Point& a, const RoutingStandIn::Point& b) {
    const double radius = 6371000.0;
    const double toRadians = M_PI / 180.0;
    const double dLat = (b.latitude - a.latitude) * toRadians;
    const double dLon = (b.longitude - a.longitude) * toRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(a.latitude * toRadians) * std::cos(b.latitude * toRadians) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1 for points on opposite sides of the globe, and asin
    // would then give NaN.
    return 2 * radius * std::asin(std::min(1.0, std::sqrt(h)));
}

// False when the attribute is absent or holds something other than a double; value is then left
// alone.
bool readDegrees(const route::WaypointDescription& waypoint, pellium::AttributeId id,
                 double& value) {
    const auto it = waypoint.attributes.find(id);
    if (it == waypoint.attributes.end()) return false;
    // Given a pointer, boost::get returns null on another type instead of throwing.
    const double* degrees = boost::get<double>(&it->second);
    if (degrees == nullptr) return false;
    value = *degrees;
    return true;
}

// A road id from the leg's ends (to a metre or so) and the segment's place in the leg; the
// top bit stays free for the ways round blocked roads.
uint32_t roadId(const RoutingStandIn::Point& from, const RoutingStandIn::Point& to, int index) {
    // An FNV-1a hash over the rounded coordinates and the index. The same ends give the same ids
    // in every calculation, which is how a blocked road is recognised when its route is calculated
    // again.
    uint32_t hash = 2166136261u;
    const auto mix = [&hash](int64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash ^= static_cast<uint8_t>(value >> (8 * i));
            hash *= 16777619u;
        }
    };
    // Five decimals are kept: 48.123456 goes in as 4812346. From and to are mixed in order, so the
    // way back normally gets other ids than the way there.
    mix(std::llround(from.latitude * 1e5));
    mix(std::llround(from.longitude * 1e5));
    mix(std::llround(to.latitude * 1e5));
    mix(std::llround(to.longitude * 1e5));
    mix(index);
    hash &= 0x7fffffffu;
    // 0 is kept out of the ids.
    return hash == 0 ? 1 : hash;
}

// Marks the way round a blocked road. roadId clears this bit, so a detour never shares an id with
// an ordinary road.
constexpr uint32_t kDetourRoadBit = 0x80000000u;

}  // namespace

// The timer thread starts running here, in the initializer list. The mutex, the condition
// variable, the queue and the stop flag it uses must therefore be declared before m_timerThread in
// the class.
RoutingStandIn::RoutingStandIn(EngineCore& core)
    : ServiceStandIn(core, "route::Routing"), m_timerThread([this] { runTimer(); }) {
    // Set before the engine thread runs any job; the services outlive the thread.
    core.alternativeObserver() = [this](const DrivePosition& position) { followDrive(position); };
}

RoutingStandIn::RequestId RoutingStandIn::subscribeTrafficAlternatives() {
    return request("SubscribeTrafficAlternatives", {}, nullptr, [this] {
        m_trafficAlternatives = true;
        return Reply();
    }, Reply());
}

RoutingStandIn::RequestId RoutingStandIn::unsubscribeTrafficAlternatives() {
    return request("UnsubscribeTrafficAlternatives", {}, nullptr, [this] {
        m_trafficAlternatives = false;
        return Reply();
    }, Reply());
}

// For subscriptions that need no state here: the reply calls the listener method it was given and
// nothing is remembered.
RoutingStandIn::RequestId RoutingStandIn::confirmed(const char* operation,
                                                    void (Listener::*confirmation)(Ticket)) {
    return request(operation, {}, nullptr, [confirmation] {
        return Reply([confirmation](Listener& l, Ticket t) { (l.*confirmation)(t); });
    }, Reply());
}

RoutingStandIn::RequestId RoutingStandIn::subscribeCalculationProgress() {
    return confirmed("SubscribeCalculationProgress", &Listener::onSubscribeCalculationProgress);
}

RoutingStandIn::RequestId RoutingStandIn::subscribeCalculationResults() {
    return confirmed("SubscribeCalculationResults", &Listener::onSubscribeCalculationResults);
}

// No map data changes under the stand-in: no route ever becomes invalid.
RoutingStandIn::RequestId RoutingStandIn::subscribeRouteInvalidation() {
    return confirmed("SubscribeRouteInvalidation", &Listener::onSubscribeRouteInvalidation);
}

RoutingStandIn::RequestId RoutingStandIn::getRoutingCapabilities() {
    return request("GetRoutingCapabilities", {}, nullptr, [] {
        return Reply([](Listener& l, Ticket t) {
            route::RoutingCapabilities capabilities;
            capabilities.maxWaypoints = 100;
            capabilities.maxAlternatives = 3;
            // The same limit at which newHandle stops giving out handles; the two have to agree.
            capabilities.maxRoutes = static_cast<uint16_t>(kMaxRoutes);
            l.onGetRoutingCapabilities(t, capabilities);
        });
    }, Reply());
}

// The car alone.
RoutingStandIn::RequestId RoutingStandIn::getSupportedTransportationMeans() {
    return request("GetSupportedTransportationMeans", {}, nullptr, [] {
        return Reply([](Listener& l, Ticket t) { l.onGetSupportedTransportationMeans(t, {384}); });
    }, Reply());
}

RoutingStandIn::RequestId RoutingStandIn::unsubscribeCalculationProgress() {
    return recorded("UnsubscribeCalculationProgress");
}

RoutingStandIn::RequestId RoutingStandIn::unsubscribeCalculationResults() {
    return recorded("UnsubscribeCalculationResults");
}

RoutingStandIn::RequestId RoutingStandIn::unsubscribeRouteInvalidation() {
    return recorded("UnsubscribeRouteInvalidation");
}

// Offers a faster way for the rest of the driven route, once per calculation. The offer is stored
// in the core before it is broadcast, so a listener that reacts at once finds it there.
void RoutingStandIn::followDrive(const DrivePosition& position) {
    if (!m_trafficAlternatives || position.route == 0) return;
    const auto plan = core().routePlans().find(position.route);
    // The uid check drops a position that still belongs to an earlier calculation of the same
    // handle. The length check keeps the division below from dividing by zero, and near the
    // destination no alternative is offered.
    if (plan == core().routePlans().end() || plan->second.uid != position.uid ||
        plan->second.lengthCm() == 0 || position.distanceToEndCm <= kAlternativeMinCm) {
        return;
    }
    auto& alternatives = core().trafficAlternatives();
    const auto known = alternatives.find(position.route);
    // One per calculation of the route; the alternative's uid follows the route's.
    const uint32_t uid = position.uid | 0x80000000u;
    // A recalculated route has a new uid, so it gets an offer of its own, which replaces the old
    // one.
    if (known != alternatives.end() && known->second.uid == uid) return;
    const double rest = static_cast<double>(position.distanceToEndCm);
    // The remaining time is the route's time in proportion to the distance left: 30 km to go on a
    // 60 km route of 2400 s makes 1200 s.
    const double seconds = rest * plan->second.seconds() / plan->second.lengthCm();
    EngineCore::TrafficAlternative alternative;
    alternative.uid = uid;
    alternative.distanceToEndCm = static_cast<uint32_t>(rest * (1 - kTrafficAlternativeGain));
    // Adding 0.5 rounds to the nearest second, as the cast alone would cut the fraction off.
    alternative.seconds = static_cast<uint32_t>(seconds * (1 - kTrafficAlternativeGain) + 0.5);
    alternatives[position.route] = alternative;
    const RouteHandle route = position.route;
    broadcastEvent([route, uid](Listener& l) {
        sdk::com::quellor::pellium::roadbook::RouteUid alternativeUid;
        alternativeUid.m_Uid = uid;
        sdk::com::quellor::pellium::route::TrafficAlternativeTrigger trigger;
        trigger.messageId = kCongestionMessageId;
        l.onTrafficAlternativeAvailable(route, alternativeUid, {trigger});
    });
}

// The timer thread uses members of this object, so it is joined before they are destroyed. After
// an earlier detach the join is skipped.
RoutingStandIn::~RoutingStandIn() {
    detach();
    // The engine thread reads the observer while it drives: it is stopped by now, not at detach.
    core().alternativeObserver() = nullptr;
}

// Waiting jobs are dropped, not run: a calculation still in progress reports no result after this.
// The timer thread posts to the engine thread and must have ended before that one stops.
void RoutingStandIn::detach() {
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        m_timerStopping = true;
        m_timers.clear();
    }
    m_timerWake.notify_all();
    if (m_timerThread.joinable()) m_timerThread.join();
    ServiceStandIn::detach();
}

// Any thread may call this. After detach the job is silently discarded.
void RoutingStandIn::postAfter(std::chrono::milliseconds delay, std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        if (m_timerStopping) return;
        m_timers.emplace(std::chrono::steady_clock::now() + delay, std::move(job));
    }
    // The new job may be due before the one the timer thread is waiting for, so the thread is
    // woken to look at the front of the queue again.
    m_timerWake.notify_all();
}

// Takes jobs in the order they fall due and passes them on. The jobs run on the engine thread,
// never here, so they may touch m_routes without a lock.
void RoutingStandIn::runTimer() {
    std::unique_lock<std::mutex> lock(m_timerMutex);
    while (!m_timerStopping) {
        if (m_timers.empty()) {
            m_timerWake.wait(lock);
            continue;
        }
        const auto due = m_timers.begin()->first;
        // Going back to the top of the loop after the wait covers early wake-ups, a new front job
        // and a stop request alike.
        if (std::chrono::steady_clock::now() < due) {
            m_timerWake.wait_until(lock, due);
            continue;
        }
        // Moved out before the erase, which destroys the queue's entry.
        std::function<void()> job = std::move(m_timers.begin()->second);
        m_timers.erase(m_timers.begin());
        core().thread().post(std::move(job));
    }
}

// Cuts a leg of the given road length into pieces whose lengths add up to it again. metres already
// contains kRoadFactor, and the interchanges' fractions along the straight line are applied to it.
std::vector<RoutingStandIn::Piece> RoutingStandIn::roadsOfLeg(const Point& from, const Point& to,
                                                               double metres) {
    // A 6 km leg becomes three streets of 2 km. Two full town ends would leave such short legs
    // little or nothing in between.
    if (metres < kTownLegMetres) {
        return {{RoadKind::TOWN, metres / 3}, {RoadKind::TOWN, metres / 3}, {RoadKind::TOWN, metres / 3}};
    }
    // Where the leg runs along the map's motorway: from its first entry to the last exit after it.
    double entry = 0.0;
    double exit = 0.0;
    const auto placed = PoiSearchStandIn::interchangesPlaced(
        {{from.latitude, from.longitude}, {to.latitude, to.longitude}}, kInterchangeRadiusMetres);
    std::size_t first = 0;
    std::size_t last = 0;
    if (PoiSearchStandIn::motorwaySpan(placed, first, last)) {
        // The clamps keep both feeders at 1 km or more, since the town ends take 2 km of the 3 km.
        // On a 30 km leg an interchange at fraction 0.05 would be at 1.5 km, and the entry moves
        // to 3 km.
        entry = std::max(placed[first].fraction * metres, kMotorwayFromEndsMetres);
        exit = std::min(placed[last].fraction * metres, metres - kMotorwayFromEndsMetres);
    }
    // Without a motorway span both values are still 0, so this branch is taken. On a 30 km leg
    // with interchanges at fractions 0.2 and 0.8 the motorway runs from 6 to 24 km; its 18 km
    // exceed half the leg and it is used. With 0.2 and 0.6 it would have 12 km, and the leg
    // becomes 2 km of town, 26 km of country road and 2 km of town.
    if (exit - entry < std::max(kShortestMotorwayMetres, metres / 2)) {
        if (metres < kMotorwayLegMetres) {
            return {{RoadKind::TOWN, kTownMetres},
                    {RoadKind::COUNTRY, metres - 2 * kTownMetres},
                    {RoadKind::TOWN, kTownMetres}};
        }
        // A long leg away from the map's motorway gets one all the same: 60 km become 2 km town, 8
        // km expressway, 40 km motorway, 8 km country road and 2 km town.
        entry = kTownMetres + kFeederMetres;
        exit = metres - kTownMetres - kFeederMetres;
    }
    return {{RoadKind::TOWN, kTownMetres},
            {RoadKind::EXPRESSWAY, entry - kTownMetres},
            {RoadKind::MOTORWAY, exit - entry},
            {RoadKind::COUNTRY, metres - kTownMetres - exit},
            {RoadKind::TOWN, kTownMetres}};
}

// Strings the legs together from the start through every waypoint. It depends on nothing but its
// arguments and the built-in map, so calculateRoute can use it for the delay and finishCalculation
// gets the same roads later.
std::vector<RoutingStandIn::Segment> RoutingStandIn::planRoute(const Point& start,
                                                               const std::vector<Point>& points) {
    std::vector<Segment> segments;
    Point from = start;
    for (const Point& to : points) {
        // One waypoint out of reach empties the whole plan, which finishCalculation reports as an
        // unreachable destination.
        if (!std::isfinite(to.latitude) || !std::isfinite(to.longitude) ||
            std::fabs(to.latitude) > kLastRoadLatitude || std::fabs(to.longitude) > 180.0) {
            return {};
        }
        const double leg = haversineMetres(from, to) * kRoadFactor;
        const std::vector<Piece> pieces = roadsOfLeg(from, to, leg);
        // Length of the leg covered so far. A segment's end is placed at that share of the
        // straight line between the leg's ends, so the drawn route is straight while its length is
        // the road length.
        double done = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            Segment segment;
            segment.lengthMetres = pieces[i].metres;
            segment.roadKind = pieces[i].kind;
            // km/h divided by 3.6 gives metres per second: 2000 m at 50 km/h would take 144 s.
            segment.seconds = static_cast<int32_t>(
                std::lround(segment.lengthMetres / (roadKindInfo(segment.roadKind).speedKmh / 3.6)));
            segment.locationId = roadId(from, to, static_cast<int>(i));
            segment.endsLeg = i + 1 == pieces.size();
            done += pieces[i].metres;
            // A leg of length 0, with the vehicle already at the waypoint, must not divide by
            // zero. The minimum keeps rounding in the sum from carrying the end past the waypoint.
            const double part = leg > 0 ? std::min(1.0, done / leg) : 1.0;
            segment.end.latitude = from.latitude + (to.latitude - from.latitude) * part;
            segment.end.longitude = from.longitude + (to.longitude - from.longitude) * part;
            segments.push_back(segment);
        }
        from = to;
    }
    return segments;
}

// Makes blocked roads longer and slower instead of removing them. Their end points stay, so the
// segments still join up.
void RoutingStandIn::avoidBlockedRoads(std::vector<Segment>& segments, const EngineCore& core) {
    for (Segment& segment : segments) {
        if (core.blockageOfRoad(segment.locationId) == 0) continue;
        segment.lengthMetres *= 1.0 + kBlockedRoadDetour;
        segment.seconds = static_cast<int32_t>(std::lround(segment.seconds * (1.0 + kBlockedRoadDetour)));
        // The bit is set after the lookup, which needs the plain id. A later calculation starts
        // from plain ids again, so an unblocked road returns to its normal length.
        segment.locationId |= kDetourRoadBit;
    }
}

// Reserves a free handle, or returns 0 when kMaxRoutes routes exist; 0 is therefore never a route.
// The search goes on from the last handle given, so a deleted route's handle is not reused at
// once. It is sure to end as long as kMaxRoutes is no more than 255.
RoutingStandIn::RouteHandle RoutingStandIn::newHandle() {
    if (m_routes.size() >= kMaxRoutes) return 0;
    RouteHandle handle = m_lastHandle;
    do {
        // After 255 comes 1. With 7 given last and 8 still in use, the result is 9.
        handle = static_cast<RouteHandle>(handle == 255 ? 1 : handle + 1);
    } while (m_routes.count(handle) != 0);
    m_lastHandle = handle;
    // The lookup creates the empty route, which is what marks the handle as taken.
    m_routes[handle];
    return handle;
}

RoutingStandIn::RequestId RoutingStandIn::createRoute(SessionHandle session, Ticket ticket) {
    return request(
        "CreateRoute", {std::to_string(session)}, ticket,
        [this] {
            const RouteHandle handle = newHandle();
            if (handle == 0) return Reply([](Listener& l, Ticket t) { l.onCreateRouteError(t); });
            return Reply([handle](Listener& l, Ticket t) { l.onCreateRoute(t, handle); });
        },
        [](Listener& l, Ticket t) { l.onCreateRouteNotProcessed(t); });
}

// Replaces the route's waypoints; nothing is calculated until calculateRoute is called. The
// coordinates are read out on the caller's side, so the job owns plain points.
RoutingStandIn::RequestId RoutingStandIn::setWaypointsWithRouteOptions(
    SessionHandle session, RouteHandle route, uint32_t mode, const WaypointDescriptions& waypoints,
    Ticket ticket) {
    std::vector<Point> points;
    bool readable = true;
    for (const auto& waypoint : waypoints) {
        Point point;
        // Once a waypoint cannot be read, the rest are not tried, and the whole set is refused in
        // the job.
        readable = readable && readDegrees(waypoint, kLatitude, point.latitude) &&
                   readDegrees(waypoint, kLongitude, point.longitude);
        points.push_back(point);
    }
    return request(
        "SetWaypointsWithRouteOptions",
        {std::to_string(session), std::to_string(route), std::to_string(mode),
         std::to_string(waypoints.size())},
        ticket,
        [this, route, points, readable] {
            const auto it = m_routes.find(route);
            if (it == m_routes.end() || !readable || points.empty()) {
                return Reply([](Listener& l, Ticket t) { l.onSetWaypointsWithRouteOptionsError(t); });
            }
            it->second.waypoints = points;
            // New waypoints make a new journey: the next calculation starts from wherever the
            // vehicle is then.
            it->second.started = false;
            return Reply([](Listener& l, Ticket t) { l.onSetWaypointsWithRouteOptions(t); });
        },
        [](Listener& l, Ticket t) { l.onSetWaypointsWithRouteOptionsNotProcessed(t); });
}

RoutingStandIn::RequestId RoutingStandIn::setTransportationMeans(SessionHandle session,
                                                                 RouteHandle route,
                                                                 const std::vector<int32_t>& means,
                                                                 Ticket ticket) {
    std::vector<std::string> arguments{std::to_string(session), std::to_string(route)};
    for (int32_t m : means) arguments.push_back(std::to_string(m));
    return request(
        "SetTransportationMeans", arguments, ticket,
        [this, route, means] {
            const auto it = m_routes.find(route);
            // An empty list is an error just like an unknown route.
            if (it == m_routes.end() || means.empty()) {
                return Reply([](Listener& l, Ticket t) { l.onSetTransportationMeansError(t); });
            }
            it->second.hasTransportationMeans = true;
            return Reply([](Listener& l, Ticket t) { l.onSetTransportationMeans(t); });
        },
        [](Listener& l, Ticket t) { l.onSetTransportationMeansNotProcessed(t); });
}

RoutingStandIn::RequestId RoutingStandIn::setEcoConsumptionParameter(
    SessionHandle session, RouteHandle route, const route::EcoConsumptionParameter& parameter,
    Ticket ticket) {
    // Judged here so that the job needs one bool and no copy of the parameter. A consumption curve
    // without points or a mass of 0 is refused.
    const bool usable = !parameter.m_CSC.empty() && parameter.m_MassInKg > 0;
    return request(
        "SetEcoConsumptionParameter",
        {std::to_string(session), std::to_string(route), std::to_string(parameter.m_MassInKg),
         parameter.m_IsConsumptionGivenInUnitKWH ? "1" : "0",
         std::to_string(parameter.m_CSC.size())},
        ticket,
        [this, route, usable] {
            const auto it = m_routes.find(route);
            if (it == m_routes.end() || !usable) {
                return Reply([](Listener& l, Ticket t) { l.onSetEcoConsumptionParameterError(t); });
            }
            it->second.hasConsumptionModel = true;
            return Reply([](Listener& l, Ticket t) { l.onSetEcoConsumptionParameter(t); });
        },
        [](Listener& l, Ticket t) { l.onSetEcoConsumptionParameterNotProcessed(t); });
}

// Confirms at once and delivers the result later through finishCalculation. Calling it again while
// a calculation runs restarts it: the number goes up and the earlier timer finds itself outdated.
RoutingStandIn::RequestId RoutingStandIn::calculateRoute(SessionHandle session, RouteHandle route,
                                                         Ticket ticket) {
    return request(
        "CalculateRoute", {std::to_string(session), std::to_string(route)}, ticket,
        [this, route] {
            const auto it = m_routes.find(route);
            if (it == m_routes.end() || it->second.waypoints.empty()) {
                return Reply([](Listener& l, Ticket t) {
                    l.onCalculateRouteError(t, route::CALCULATION_ERROR_INVALID);
                });
            }
            Route& state = it->second;
            state.calculating = true;
            // Until the new result is there, getRouteOverview and getAlternativeRoutes answer with
            // an error, as both look for segments.
            state.segments.clear();
            const uint32_t calculation = ++state.calculation;
            // A route calculated again (round a blocked road, with other settings) keeps its
            // start, as it keeps its roads.
            if (!state.started) {
                double heading = 0;
                const RoutePlan::Point vehicle = core().vehiclePosition(heading);
                state.start = {vehicle.latitude, vehicle.longitude};
                state.started = true;
            }
            // Planned here just to know the length for the delay. Blocked roads are left out of
            // account, because blockings may still change before the timer fires;
            // finishCalculation looks at them then.
            std::vector<Segment> planned = planRoute(state.start, state.waypoints);
            double metres = 0;
            for (const Segment& s : planned) metres += s.lengthMetres;
            // An unreachable waypoint gives an empty plan and a delay of 0, so that failure is
            // reported without waiting.
            const auto delay = std::chrono::milliseconds(
                static_cast<long>(metres / 1000.0 * kCalculationMillisecondsPerKilometre));
            postAfter(delay, [this, route, calculation] { finishCalculation(route, calculation); });
            return Reply([route](Listener& l, Ticket t) {
                l.onCalculateRoute(t);
                l.onRouteCalculationProgressUpdate(route, 1, 0);
            });
        },
        [](Listener& l, Ticket t) { l.onCalculateRouteNotProcessed(t); });
}

// Runs on the engine thread when the calculation's time is up. The plans must be in the core
// before the success is broadcast and the observer called, as the receivers look them up there.
void RoutingStandIn::finishCalculation(RouteHandle route, uint32_t calculation) {
    const auto it = m_routes.find(route);
    // The route may have been deleted, calculated again or cancelled since the timer was set; each
    // of these ends the job without a word.
    if (it == m_routes.end() || it->second.calculation != calculation || !it->second.calculating) {
        return;
    }
    Route& state = it->second;
    state.calculating = false;
    state.segments = planRoute(state.start, state.waypoints);
    avoidBlockedRoads(state.segments, core());
    if (state.segments.empty()) {
        broadcastEvent([route](Listener& l) {
            l.onRouteCalculationFailed(route, route::CALCULATION_ERROR_UNREACHABLE_DESTINATION);
        });
        return;
    }
    storePlan(route, calculation, state.start, state.segments, state.waypoints);
    // The alternatives: the same waypoints by longer roads, each a route of its own.
    dropAlternatives(state);
    // The old alternatives were dropped first, which frees their handles for the new ones. When
    // the handles run out, the route simply has fewer alternatives than asked for.
    for (uint8_t i = 1; i <= state.alternativeCount; ++i) {
        const RouteHandle handle = newHandle();
        if (handle == 0) break;
        Route& alternative = m_routes[handle];
        Route& main = m_routes[route];
        alternative.waypoints = main.waypoints;
        alternative.start = main.start;
        alternative.started = true;
        alternative.hasTransportationMeans = true;
        alternative.calculation = 1;
        // The segments are copies of the main route's, detours included, each stretched by the
        // alternative's number: the second is longer by twice kAlternativeDetour. Road ids and end
        // points stay those of the main route.
        for (Segment segment : main.segments) {
            segment.lengthMetres *= 1.0 + kAlternativeDetour * i;
            segment.seconds = static_cast<int32_t>(std::lround(segment.seconds * (1.0 + kAlternativeDetour * i)));
            alternative.segments.push_back(segment);
        }
        storePlan(handle, 1, alternative.start, alternative.segments, alternative.waypoints);
        main.alternatives.push_back(handle);
    }
    // A waypoint inside a blocked area is reached anyway; the result names the blocking as
    // the road preference that could not be met. Every other preference is met.
    route::CalculationResult result;
    for (const Point& p : state.waypoints) {
        for (const auto& entry : core().blockedAreas()) {
            const EngineCore::BlockedArea& a = entry.second;
            // Areas that list location ids block roads and were dealt with by avoidBlockedRoads,
            // so only plain rectangles count here. The edges belong to the area.
            if (a.blocks && a.locationIds.empty() && p.latitude >= a.south && p.latitude <= a.north &&
                p.longitude >= a.west && p.longitude <= a.east) {
                result[kBlockingAreasPreference] = static_cast<int32_t>(1);
            }
        }
    }
    broadcastEvent([route, result](Listener& l) {
        l.onRouteCalculationProgressUpdate(route, 2, 100);
        l.onRouteCalculationSuccessful(route, result);
    });
    // After the success, as the engine's other services learn of a route once it is there.
    if (core().routeCalculatedObserver()) {
        // The main route comes first, then its alternatives, each with its own plan, so a toll fee
        // is announced for every one of them.
        core().routeCalculatedObserver()(route, core().routePlans()[route]);
        for (RouteHandle h : m_routes[route].alternatives) {
            core().routeCalculatedObserver()(h, core().routePlans()[h]);
        }
    }
}

// An alternative belongs to this route until getAlternativeRoutes has named it. From then on the
// client may be using it and has to delete it itself, so it is merely forgotten here.
void RoutingStandIn::dropAlternatives(Route& route) {
    if (!route.alternativesHandedOut) {
        for (RouteHandle h : route.alternatives) {
            m_routes.erase(h);
            core().routePlans().erase(h);
        }
    }
    route.alternatives.clear();
    route.alternativesHandedOut = false;
}

// Writes the route into the core in the form the other services read, replacing an earlier plan of
// the same handle. The uid is the calculation's number, by which a reader can tell that the plan
// has changed.
void RoutingStandIn::storePlan(RouteHandle route, uint32_t uid, const Point& start,
                               const std::vector<Segment>& segments,
                               const std::vector<Point>& waypoints) {
    RoutePlan& plan = core().routePlans()[route];
    plan.uid = uid;
    plan.start = {start.latitude, start.longitude};
    // The points begin with the start, so there is one more of them than there are waypoints.
    plan.points.assign(1, plan.start);
    for (const Point& p : waypoints) plan.points.push_back({p.latitude, p.longitude});
    plan.segments.clear();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        RoutePlan::Segment segment;
        // Metres become whole centimetres: 1234.567 m is stored as 123457.
        segment.lengthCm = static_cast<uint32_t>(std::lround(segments[i].lengthMetres * 100));
        // Times are signed here and unsigned in the plan; a negative one would turn into a huge
        // value.
        segment.seconds = static_cast<uint32_t>(std::max<int32_t>(0, segments[i].seconds));
        // The last segment ends a leg in any case, so a plan with segments always closes its final
        // leg.
        segment.endsLeg = segments[i].endsLeg || i + 1 == segments.size();
        segment.locationId = segments[i].locationId;
        segment.roadKind = segments[i].roadKind;
        segment.end = {segments[i].end.latitude, segments[i].end.longitude};
        plan.segments.push_back(segment);
    }
}

RoutingStandIn::RequestId RoutingStandIn::setNumberOfAlternatives(SessionHandle session,
                                                                  RouteHandle route, uint8_t count,
                                                                  Ticket ticket) {
    return request(
        "SetNumberOfAlternatives",
        {std::to_string(session), std::to_string(route), std::to_string(count)}, ticket,
        [this, route, count] {
            const auto it = m_routes.find(route);
            if (it == m_routes.end()) {
                return Reply([](Listener& l, Ticket t) { l.onSetNumberOfAlternativesError(t); });
            }
            // Takes effect with the next calculation; alternatives that exist already stay as they
            // are.
            it->second.alternativeCount = count;
            return Reply([](Listener& l, Ticket t) { l.onSetNumberOfAlternatives(t); });
        },
        [](Listener& l, Ticket t) { l.onSetNumberOfAlternativesNotProcessed(t); });
}

RoutingStandIn::RequestId RoutingStandIn::getAlternativeRoutes(SessionHandle session,
                                                               RouteHandle route, Ticket ticket) {
    return request(
        "GetAlternativeRoutes", {std::to_string(session), std::to_string(route)}, ticket,
        [this, route] {
            const auto it = m_routes.find(route);
            if (it == m_routes.end() || it->second.segments.empty()) {
                return Reply([](Listener& l, Ticket t) { l.onGetAlternativeRoutesError(t); });
            }
            // Those deleted meanwhile are no longer offered.
            std::vector<RouteHandle> alternatives;
            for (RouteHandle h : it->second.alternatives) {
                if (m_routes.count(h) != 0) alternatives.push_back(h);
            }
            // From here on the client knows the handles, and neither a new calculation nor
            // deleting the main route removes them.
            it->second.alternativesHandedOut = true;
            return Reply([route, alternatives](Listener& l, Ticket t) {
                l.onGetAlternativeRoutes(t, route, alternatives);
            });
        },
        [](Listener& l, Ticket t) { l.onGetAlternativeRoutesNotProcessed(t); });
}

RoutingStandIn::RequestId RoutingStandIn::cancelRouteCalculation(SessionHandle session,
                                                                 RouteHandle route, Ticket ticket) {
    return request(
        "CancelRouteCalculation", {std::to_string(session), std::to_string(route)}, ticket,
        [this, route] {
            const auto it = m_routes.find(route);
            if (it == m_routes.end()) {
                return Reply([](Listener& l, Ticket t) { l.onCancelRouteCalculationError(t); });
            }
            const bool wasCalculating = it->second.calculating;
            it->second.calculating = false;
            // Raising the number turns the waiting timer into an outdated one. calculateRoute has
            // already cleared the segments, so a cancelled route has no overview until it is
            // calculated again.
            ++it->second.calculation;
            return Reply([route, wasCalculating](Listener& l, Ticket t) {
                l.onCancelRouteCalculation(t);
                // The failure follows the confirmation, and is left out when nothing was being
                // calculated.
                if (wasCalculating) {
                    l.onRouteCalculationFailed(route, route::CALCULATION_ERROR_CANCELLED);
                }
            });
        },
        [](Listener& l, Ticket t) { l.onCancelRouteCalculationNotProcessed(t); });
}

RoutingStandIn::RequestId RoutingStandIn::deleteRoute(SessionHandle session, RouteHandle route,
                                                      Ticket ticket) {
    return request(
        "DeleteRoute", {std::to_string(session), std::to_string(route)}, ticket,
        [this, route] {
            const auto it = m_routes.find(route);
            if (it == m_routes.end()) {
                return Reply([](Listener& l, Ticket t) { l.onDeleteRouteError(t); });
            }
            // Has to come before the erase, which destroys the list of alternatives.
            dropAlternatives(it->second);
            m_routes.erase(route);
            core().routePlans().erase(route);
            return Reply([](Listener& l, Ticket t) { l.onDeleteRoute(t); });
        },
        [](Listener& l, Ticket t) { l.onDeleteRouteNotProcessed(t); });
}

// Works out every value it knows and returns those the caller asked for. An unknown key is no
// error; it is missing from the answer.
RoutingStandIn::RequestId RoutingStandIn::getRouteOverview(SessionHandle session,
                                                           RouteHandle route,
                                                           const std::vector<uint16_t>& keys,
                                                           Ticket ticket) {
    return request(
        "GetRouteOverview",
        {std::to_string(session), std::to_string(route), std::to_string(keys.size())}, ticket,
        [this, route, keys] {
            const auto it = m_routes.find(route);
            if (it == m_routes.end() || it->second.segments.empty()) {
                return Reply([](Listener& l, Ticket t) { l.onGetRouteOverviewError(t); });
            }
            double metres = 0;
            int32_t seconds = 0;
            for (const Segment& s : it->second.segments) {
                metres += s.lengthMetres;
                seconds += s.seconds;
            }
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            const int32_t secondOfDay = static_cast<int32_t>(
                std::chrono::duration_cast<std::chrono::seconds>(now).count() % 86400);
            route::RouteOverview all;
            // The stored type is part of the answer: the length is a double in metres, the time an
            // int32_t in seconds.
            all[399] = metres;
            all[398] = seconds;
            all[395] = static_cast<int32_t>(it->second.segments.size());
            // Arrival as a second of the day, counted from midnight UTC and wrapped past the next
            // one: at 23:50 (85800) a drive of 1200 s gives 87000, which becomes 600, or 00:10.
            all[394] = static_cast<int32_t>((secondOfDay + seconds) % 86400);
            all[393] = static_cast<int32_t>(0);
            route::RouteOverview overview;
            for (uint16_t key : keys) {
                const auto value = all.find(key);
                if (value != all.end()) overview.insert(*value);
            }
            return Reply([overview](Listener& l, Ticket t) { l.onGetRouteOverview(t, overview); });
        },
        [](Listener& l, Ticket t) { l.onGetRouteOverviewNotProcessed(t); });
}

}  // namespace qz::platform
