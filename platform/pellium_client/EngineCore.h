#pragma once

// What the stand-in services of one engine client share: the engine thread, the request
// numbers, whether the engine runs, the calculated routes (for guidance to drive along) and
// where the simulated vehicle is on the guided route.

#include "EngineThread.h"
#include "pellium/Types.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qz::platform {

// The kinds of road the stand-in's network has, each with the speed it is driven at, its speed
// limit and how the positioning and the where-am-I road attributes class it.
enum class RoadKind : uint8_t { TOWN, COUNTRY, EXPRESSWAY, MOTORWAY };
struct RoadKindInfo {
    double speedKmh;
    uint8_t limitKmh;
    // The where-am-I road class and link kind (0 the main road, 1 a minor one) and whether it
    // is a motorway; the positioning's road class (Positioning.h).
    uint32_t whereAmIClass;
    uint32_t linkKind;
    bool motorway;
    int32_t positioningClass;
};
inline const RoadKindInfo& roadKindInfo(RoadKind kind) {
    static const RoadKindInfo kinds[] = {
        {40.0, 50, 5, 1, false, 3},     // town street: other road
        {80.0, 100, 3, 1, false, 3},    // country road: other road
        {100.0, 100, 2, 0, false, 2},   // expressway
        {120.0, 120, 1, 0, true, 1},    // motorway: highway
    };
    return kinds[static_cast<std::size_t>(kind)];
}

// A calculated route as guidance drives it: its segments in driving order, each ending at a
// maneuver; a segment that ends a leg ends at a waypoint (the last one at the destination).
struct RoutePlan {
    struct Point {
        double latitude = 0.0;
        double longitude = 0.0;
    };
    struct Segment {
        uint32_t lengthCm = 0;
        uint32_t seconds = 0;
        bool endsLeg = false;
        // The road's id, as blockings and the road book name it.
        uint32_t locationId = 0;
        RoadKind roadKind = RoadKind::TOWN;
        // Where the segment ends; it starts where the one before ends, the first at start.
        Point end;
    };
    uint32_t uid = 0;
    Point start;
    std::vector<Segment> segments;
    // Where the route runs: its start, then each waypoint, in degrees.
    std::vector<Point> points;

    uint32_t lengthCm() const {
        uint32_t total = 0;
        for (const Segment& s : segments) total += s.lengthCm;
        return total;
    }
    uint32_t seconds() const {
        uint32_t total = 0;
        for (const Segment& s : segments) total += s.seconds;
        return total;
    }
    // The segment the vehicle is on the given distance before the route's end (the last one at
    // the end); null without segments.
    const Segment* segmentAt(uint32_t toEndCm) const {
        uint32_t remaining = lengthCm();
        for (const Segment& s : segments) {
            remaining -= std::min(remaining, s.lengthCm);
            if (toEndCm > remaining) return &s;
        }
        return segments.empty() ? nullptr : &segments.back();
    }
    // The point the given distance before the route's end and the heading there (degrees
    // clockwise from north), on the straight line of its segment.
    Point pointAt(uint32_t toEndCm, double& heading) const {
        heading = 0.0;
        if (segments.empty()) return start;
        double travelled = static_cast<double>(lengthCm()) - toEndCm;
        Point from = start;
        for (const Segment& s : segments) {
            const double part = s.lengthCm > 0 ? std::min(1.0, std::max(0.0, travelled / s.lengthCm)) : 1.0;
            const double toRadians = M_PI / 180.0;
            const double east = (s.end.longitude - from.longitude) * std::cos(from.latitude * toRadians);
            const double north = s.end.latitude - from.latitude;
            if (east != 0.0 || north != 0.0) {
                heading = std::atan2(east, north) / toRadians;
                if (heading < 0) heading += 360.0;
            }
            if (travelled <= s.lengthCm || &s == &segments.back()) {
                return {from.latitude + (s.end.latitude - from.latitude) * part,
                        from.longitude + (s.end.longitude - from.longitude) * part};
            }
            travelled -= s.lengthCm;
            from = s.end;
        }
        return from;
    }
};

// The place the positioning reports outside a guided drive (GNSS snapshot, where-am-I): Ulm.
constexpr double FIXED_PLACE_LATITUDE = 48.3985;
constexpr double FIXED_PLACE_LONGITUDE = 9.9919;

// The demo control's own demo drive, while its simulation is on without a demo route: a closed
// loop of town streets, a rectangle of 600 m ahead and 400 m to the right, driven clockwise from
// where it begins, in the heading it begins with.
class DemoLoop {
public:
    static constexpr double kAheadM = 600.0;
    static constexpr double kAcrossM = 400.0;

    void begin(const RoutePlan::Point& start, double heading) {
        m_running = true;
        m_start = start;
        m_heading = std::fmod(heading, 360.0);
        if (!(m_heading >= 0.0)) m_heading = m_heading < 0.0 ? m_heading + 360.0 : 0.0;
        m_travelledM = 0.0;
    }
    void stop() { m_running = false; }
    bool running() const { return m_running; }
    // Moves on along the loop (a negative or unknown distance holds it).
    void advance(double metres) {
        if (!(metres > 0.0)) return;
        m_travelledM = std::fmod(m_travelledM + metres, lengthM());
    }
    static double lengthM() { return 2.0 * (kAheadM + kAcrossM); }
    // Where the vehicle is on the loop and its heading there (degrees clockwise from north).
    RoutePlan::Point position(double& heading) const {
        // Along the legs in the loop's own frame: metres ahead of and to the right of its start.
        const double legs[4] = {kAheadM, kAcrossM, kAheadM, kAcrossM};
        const double stepAhead[4] = {1.0, 0.0, -1.0, 0.0};
        const double stepRight[4] = {0.0, 1.0, 0.0, -1.0};
        double ahead = 0.0, right = 0.0, left = m_travelledM;
        std::size_t leg = 0;
        for (; leg < 3 && left >= legs[leg]; ++leg) {
            ahead += stepAhead[leg] * legs[leg];
            right += stepRight[leg] * legs[leg];
            left -= legs[leg];
        }
        ahead += stepAhead[leg] * left;
        right += stepRight[leg] * left;
        heading = std::fmod(m_heading + 90.0 * static_cast<double>(leg), 360.0);
        const double toRadians = M_PI / 180.0;
        const double h = m_heading * toRadians;
        const double north = ahead * std::cos(h) - right * std::sin(h);
        const double east = ahead * std::sin(h) + right * std::cos(h);
        const double metresPerDegree = 6371000.0 * toRadians;
        const double latitude = m_start.latitude + north / metresPerDegree;
        const double longitude =
            m_start.longitude + east / (metresPerDegree * std::cos(m_start.latitude * toRadians));
        return {latitude, longitude};
    }

private:
    bool m_running = false;
    RoutePlan::Point m_start;
    double m_heading = 0.0;
    double m_travelledM = 0.0;
};

// The demo drive of the position demo control: while enabled with a demo route, guidance drives
// that route at the demo speed (a multiple of the start arguments' pace, 0 holding it); while
// enabled without one, the demo control drives its loop at the town street's speed times the
// demo speed, from the demo position when one was set for it, else from where the vehicle was.
struct RealPosition {
    bool set = false;
    RoutePlan::Point position;
    double heading = 0.0;
};

struct DemoSimulation {
    bool enabled = false;
    // The usual pace until a speed is set.
    float speed = 1.0F;
    uint8_t route = 0;
    // A demo position for the next loop to begin at (a new one moves a running loop there).
    bool positioned = false;
    RoutePlan::Point position;
    float heading = 0.0F;
    // Counts the demo positions set: a drive stopped before the latest one does not go on from
    // where it stood.
    uint32_t placements = 0;
    DemoLoop loop;
    bool loops() const { return enabled && route == 0 && loop.running(); }
    // The loop's speed as the positioning reports it.
    double loopSpeedKmh() const { return roadKindInfo(RoadKind::TOWN).speedKmh * std::max(0.0F, speed); }
};

// Where the simulated vehicle is: the guided route and its distance to the route's end.
struct DrivePosition {
    uint8_t route = 0;
    uint32_t uid = 0;
    uint32_t distanceToEndCm = 0;
    // The vehicle's speed on the route's road (0 standing).
    float speedKmh = 0.0F;
};

class EngineCore {
public:
    EngineCore() : m_thread("pellium_engine") {}

    EngineThread& thread() { return m_thread; }

    sdk::com::quellor::pellium::RequestId nextRequestId() {
        sdk::com::quellor::pellium::RequestId id = ++m_lastRequest;
        if (id == 0) {
            id = ++m_lastRequest;
        }
        return id;
    }

    bool started() const { return m_started.load(); }
    void setStarted(bool started) { m_started.store(started); }

    // Engine thread only: told of the client's start arguments (the destination storage takes
    // its file's folder from them).
    std::function<void(const std::vector<std::string>&)>& startObserver() { return m_startObserver; }

    // Engine thread only: the routes by handle, written by the route calculation.
    std::map<uint8_t, RoutePlan>& routePlans() { return m_routePlans; }
    // Engine thread only: told of every route the route calculation stores (the toll fees
    // follow them).
    std::function<void(uint8_t, const RoutePlan&)>& routeCalculatedObserver() {
        return m_routeCalculatedObserver;
    }
    // Engine thread only: the rectangles and roads route calculation keeps out of, by blockage
    // id, written by the blockings. A blockage of roads has location ids and no rectangle.
    struct BlockedArea {
        double south = 0, west = 0, north = 0, east = 0;
        bool blocks = false;
        std::vector<uint32_t> locationIds;
    };
    std::map<uint32_t, BlockedArea>& blockedAreas() { return m_blockedAreas; }
    // The blockage that keeps routes off the road, 0 for none.
    uint32_t blockageOfRoad(uint32_t locationId) const {
        for (const auto& entry : m_blockedAreas) {
            if (!entry.second.blocks) continue;
            for (uint32_t id : entry.second.locationIds) {
                if (id == locationId) return entry.first;
            }
        }
        return 0;
    }
    // Engine thread only: the road book follows the drive of the guidance.
    std::function<void(const DrivePosition&)>& driveObserver() { return m_driveObserver; }
    const DrivePosition& drivePosition() const { return m_drivePosition; }
    // Engine thread only: written by the demo control, read by guidance and the positioning.
    DemoSimulation& demoSimulation() { return m_demoSimulation; }
    // Engine thread only: the vehicle's real position as the BL set it; where it stands
    // outside a drive and the demo, and once set after a drive's last step, until the next.
    const RealPosition& realPosition() const { return m_realPosition; }
    void setRealPosition(const RoutePlan::Point& position, double heading) {
        m_realPosition.set = true;
        m_realPosition.position = position;
        m_realPosition.heading = heading;
        m_realAfterDrive = true;
    }
    // Engine thread only: where the vehicle is and its heading: on the demo control's loop
    // while it drives one, on the guided route while a drive has one, else where the BL put it
    // or at the fixed place. Routes start here and the positioning reports it.
    RoutePlan::Point vehiclePosition(double& heading) const {
        const auto plan = m_routePlans.find(m_drivePosition.route);
        if (m_demoSimulation.loops()) return m_demoSimulation.loop.position(heading);
        if (!m_realAfterDrive && m_drivePosition.route != 0 && plan != m_routePlans.end()) {
            return plan->second.pointAt(m_drivePosition.distanceToEndCm, heading);
        }
        heading = m_realPosition.set ? m_realPosition.heading : 0.0;
        if (m_realPosition.set) return m_realPosition.position;
        return {FIXED_PLACE_LATITUDE, FIXED_PLACE_LONGITUDE};
    }
    // Engine thread only: the vehicle's speed: the loop's, the drive's on its route, else 0.
    double vehicleSpeedKmh() const {
        if (m_demoSimulation.loops()) return m_demoSimulation.loopSpeedKmh();
        if (m_realAfterDrive || m_drivePosition.route == 0) return 0.0;
        return m_drivePosition.speedKmh;
    }
    // Engine thread only: after a change of the demo simulation, given where the vehicle was
    // before it: the loop begins (at the demo position set for it, else there) or ends.
    void followDemoLoop(const RoutePlan::Point& before, double heading) {
        DemoSimulation& demo = m_demoSimulation;
        if (!demo.enabled || demo.route != 0) {
            demo.loop.stop();
            return;
        }
        if (demo.loop.running()) return;
        if (demo.positioned) {
            demo.loop.begin(demo.position, demo.heading);
            demo.positioned = false;
        } else {
            demo.loop.begin(before, heading);
        }
    }
    // Engine thread only: the road the vehicle is on, null off a route (a town street, the
    // demo loop's too).
    const RoutePlan::Segment* vehicleRoad() const {
        if (m_demoSimulation.loops()) return nullptr;
        const auto plan = m_routePlans.find(m_drivePosition.route);
        if (m_realAfterDrive || m_drivePosition.route == 0 || plan == m_routePlans.end()) return nullptr;
        return plan->second.segmentAt(m_drivePosition.distanceToEndCm);
    }
    // Engine thread only: the vehicle position follows it too.
    std::function<void(const DrivePosition&)>& positionObserver() { return m_positionObserver; }
    // Engine thread only: and the traffic alternatives of the route calculation.
    std::function<void(const DrivePosition&)>& alternativeObserver() { return m_alternativeObserver; }
    // Engine thread only: the traffic alternative made for a guided route (by its handle), its
    // distance to the end and its travel time from where the vehicle was when it was made.
    struct TrafficAlternative {
        uint32_t uid = 0;
        uint32_t distanceToEndCm = 0;
        uint32_t seconds = 0;
    };
    std::map<uint8_t, TrafficAlternative>& trafficAlternatives() { return m_trafficAlternatives; }
    // Engine thread only: and the warnings along the route.
    std::function<void(const DrivePosition&)>& warningObserver() { return m_warningObserver; }
    // Engine thread only: and the guidance views; told of the end of a drive by a position
    // on no route.
    std::function<void(const DrivePosition&)>& viewObserver() { return m_viewObserver; }
    // Engine thread only: and the where-am-I road the vehicle is on.
    std::function<void(const DrivePosition&)>& roadObserver() { return m_roadObserver; }
    // Set once before the engine thread runs: speaks a text through the BL's speech output
    // (false without one), and repeats the last one.
    std::function<bool(const std::string&, bool)>& announcer() { return m_announcer; }
    std::function<bool()>& repeatAnnouncement() { return m_repeatAnnouncement; }
    // Engine thread only: the drive ended; the vehicle stands where it did.
    void endDrive() { m_drivePosition.speedKmh = 0.0F; }
    // Engine thread only: whether the vehicle still stands where a drive of this route left it,
    // short of its end (neither the BL nor the demo loop has moved it since).
    bool standsOnRoute(uint8_t route, uint32_t uid) const {
        return !m_realAfterDrive && !m_demoSimulation.loops() && m_drivePosition.route == route &&
               m_drivePosition.uid == uid && m_drivePosition.distanceToEndCm > 0;
    }
    void setDrivePosition(const DrivePosition& position) {
        m_drivePosition = position;
        m_realAfterDrive = false;
        if (m_driveObserver) m_driveObserver(position);
        if (m_positionObserver) m_positionObserver(position);
        if (m_alternativeObserver) m_alternativeObserver(position);
        if (m_warningObserver) m_warningObserver(position);
        if (m_viewObserver) m_viewObserver(position);
        if (m_roadObserver) m_roadObserver(position);
    }

    // Engine thread only: the guidance hears that the vehicle left its route (scripted through
    // the positioning's request file).
    std::function<void()>& offRouteObserver() { return m_offRouteObserver; }

    // Engine thread only: the traffic messages take in each TPEG file the traffic control
    // decodes.
    std::function<void(const std::string&)>& trafficFileObserver() { return m_trafficFileObserver; }
    // Engine thread only: the VICS information takes in the raw data the VICS control receives,
    // by source (0 FM multiplex, 1 beacon, 2 ETC 2.0).
    std::function<void(int32_t)>& vicsDataObserver() { return m_vicsDataObserver; }

    // How many times faster than real time the simulated vehicle drives ("--pellium.demo_speed"
    // among the client's start arguments).
    double demoSpeed() const { return m_demoSpeed.load(); }
    void setDemoSpeed(double speed) { m_demoSpeed.store(speed); }

private:
    std::map<uint8_t, RoutePlan> m_routePlans;
    std::map<uint32_t, BlockedArea> m_blockedAreas;
    std::function<void(uint8_t, const RoutePlan&)> m_routeCalculatedObserver;
    std::function<void(const std::vector<std::string>&)> m_startObserver;
    std::function<void(const DrivePosition&)> m_driveObserver;
    std::function<void(const DrivePosition&)> m_positionObserver;
    std::function<void(const DrivePosition&)> m_alternativeObserver;
    std::map<uint8_t, TrafficAlternative> m_trafficAlternatives;
    std::function<void(const DrivePosition&)> m_warningObserver;
    std::function<void(const DrivePosition&)> m_viewObserver;
    std::function<void()> m_offRouteObserver;
    std::function<void(const DrivePosition&)> m_roadObserver;
    std::function<bool(const std::string&, bool)> m_announcer;
    std::function<bool()> m_repeatAnnouncement;
    DrivePosition m_drivePosition;
    DemoSimulation m_demoSimulation;
    RealPosition m_realPosition;
    bool m_realAfterDrive = false;
    std::function<void(const std::string&)> m_trafficFileObserver;
    std::function<void(int32_t)> m_vicsDataObserver;
    std::atomic<double> m_demoSpeed{10.0};
    std::atomic<sdk::com::quellor::pellium::RequestId> m_lastRequest{0};
    std::atomic<bool> m_started{false};
    EngineThread m_thread;
};

}  // namespace qz::platform
