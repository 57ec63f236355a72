/*
 * Drives a simulated vehicle along a stored route plan and answers guidance, road book and view
 * requests from such plans. startGuidance begins a drive; step then schedules itself through
 * postAfter and the timer thread, works out the position from the elapsed time, sends the events
 * and hands the position to the core. The road book and the view service hear of the drive through
 * observers set on the core. Requests and steps are jobs of the engine thread, so the drive's
 * state has no lock; the timers have their own mutex. Positions along a route are centimetres to
 * its end, so they shrink while driving.
 */
#include "GuidanceStandIn.h"

#include "PoiSearchStandIn.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace qz::platform {
namespace {

namespace pellium = sdk::com::quellor::pellium;
namespace guidance = pellium::guidance;
namespace roadbook = pellium::roadbook;

// Engine maneuver types and directions the drive uses.
constexpr int32_t kTurn = 2;
constexpr int32_t kDestination = 16;
constexpr int32_t kWaypoint = 17;
constexpr int32_t kLeaveRoundabout = 54;
constexpr int32_t kStraightOn = 112;
constexpr int32_t kLeft = 128;
constexpr int32_t kRight = 131;

// The engine's lane direction codes the stand-in uses: one step left, ahead, one step right.
constexpr int32_t kLaneLeftOne = 9;
constexpr int32_t kLaneAhead = 6;
constexpr int32_t kLaneRightOne = 3;

// Three lanes, left to right: left, ahead, right; the one towards the maneuver is recommended
// and follows the route.
std::vector<guidance::LaneRecord> lanesFor(int32_t direction) {
    // The two arrays run in parallel. For kRight the third lane gets recommendation 3 and the
    // direction {3, 3}, while the others get recommendation 1 and {9, 0} and {6, 0}. A direction
    // that is in neither lane leaves all three without a recommendation of 3.
    const int32_t maneuvers[] = {kLeft, kStraightOn, kRight};
    const int32_t codes[] = {kLaneLeftOne, kLaneAhead, kLaneRightOne};
    std::vector<guidance::LaneRecord> lanes;
    for (std::size_t i = 0; i < 3; ++i) {
        guidance::LaneRecord lane;
        const bool towards = maneuvers[i] == direction;
        lane.recommendation = towards ? 3 : 1;
        lane.directions.push_back({codes[i], towards ? 3 : 0});
        lanes.push_back(lane);
    }
    return lanes;
}

}  // namespace

// The timer thread starts with the object and sleeps while there are no timers; the first
// postAfter wakes it.
GuidanceStandIn::GuidanceStandIn(EngineCore& core)
    : ServiceStandIn(core, "guidance::Guidance"), m_timerThread([this] { runTimer(); }) {
    // Set before the engine thread runs any job; the services outlive the thread.
    core.offRouteObserver() = [this] { leaveRoute(); };
}

GuidanceStandIn::~GuidanceStandIn() { detach(); }

// Ends the timer thread before the base class detaches, so that no timer posts a job to the engine
// thread from then on. A repeated call, as from the destructor, finds the thread no longer
// joinable and skips the join.
void GuidanceStandIn::detach() {
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        // Once this is set, postAfter drops what it is given, so a step still running on the
        // engine thread cannot schedule another.
        m_timerStopping = true;
        m_timers.clear();
    }
    m_timerWake.notify_all();
    // Joined without the lock held, because runTimer needs the mutex to come back from its wait
    // and see the flag.
    if (m_timerThread.joinable()) m_timerThread.join();
    ServiceStandIn::detach();
}

// Makes one maneuver for the end of each segment, so maneuver i and segment i belong together;
// step, metaInfoOf and the view service count on that. Segments of 100000, 200000 and 300000 cm
// with no stop between give distances to the end of 500000, 300000 and 0, as a turn, a roundabout
// and the destination.
std::vector<GuidanceStandIn::Maneuver> GuidanceStandIn::maneuversOf(const RoutePlan& plan) {
    std::vector<Maneuver> maneuvers;
    uint32_t remaining = plan.lengthCm();
    std::size_t leg = 0;
    for (std::size_t i = 0; i < plan.segments.size(); ++i) {
        const RoutePlan::Segment& segment = plan.segments[i];
        // The minimum keeps the unsigned remainder from wrapping around should the segments add up
        // to more than the route length.
        remaining -= std::min(remaining, segment.lengthCm);
        Maneuver maneuver;
        maneuver.distanceToEndCm = remaining;
        guidance::ManeuverDetail detail;
        // Tested first, so the last segment is the destination even when it is also marked as the
        // end of a leg.
        if (i + 1 == plan.segments.size()) {
            detail.type = kDestination;
            maneuver.intersectionName = "Destination";
        } else if (segment.endsLeg) {
            detail.type = kWaypoint;
            // leg counts the legs finished before this one, so the first stop is "Stop 1".
            maneuver.intersectionName = "Stop " + std::to_string(leg + 1);
        } else if (i % 3 == 1) {
            // Segments 1, 4, 7 and so on end in a roundabout unless they end a leg. With i = 1 the
            // road after it is B301, and roadBookOf gives segment 2 the same number.
            detail.type = kLeaveRoundabout;
            detail.direction = kStraightOn;
            detail.roundaboutExit = 2;
            maneuver.roadNumberAfter = "B" + std::to_string(300 + i);
            maneuver.roadNameAfter = "Ring Road";
        } else {
            detail.type = kTurn;
            // Turns go right on the first leg, left on the second and so on in alternation, so a
            // test can tell the legs apart by direction.
            detail.direction = leg % 2 == 0 ? kRight : kLeft;
            maneuver.roadNameAfter = "Street " + std::to_string(i + 1);
            maneuver.lanes = lanesFor(detail.direction);
        }
        // Counted after the name was formed, so that both the stop's number and the turn direction
        // belong to the leg just driven.
        if (segment.endsLeg) ++leg;
        maneuver.details.push_back(detail);
        maneuvers.push_back(maneuver);
    }
    return maneuvers;
}

GuidanceExportedStandIn::GuidanceExportedStandIn(EngineCore& core)
    : ServiceStandIn(core, "guidance::GuidanceExported") {}

// Fills info for one maneuver of a plan. An index past the last maneuver gives false and leaves
// info untouched.
bool GuidanceExportedStandIn::metaInfoOf(const RoutePlan& plan, std::size_t index,
                                         ManeuverMetaInfo& info) {
    const std::vector<GuidanceStandIn::Maneuver> maneuvers = GuidanceStandIn::maneuversOf(plan);
    if (index >= maneuvers.size() || maneuvers[index].details.empty()) return false;
    const GuidanceStandIn::Maneuver& maneuver = maneuvers[index];
    const guidance::ManeuverDetail& detail = maneuver.details.front();
    // Reset first, so that nothing from an earlier use of the same object remains in the lists or
    // in fields not set below.
    info = ManeuverMetaInfo();
    info.maneuverType = detail.type;
    info.direction = detail.direction;
    info.intersectionName = maneuver.intersectionName;
    // The maneuver lies where its segment ends, hence the same index into the segments.
    info.latitude = plan.segments[index].end.latitude;
    info.longitude = plan.segments[index].end.longitude;
    info.distanceToEndCm = maneuver.distanceToEndCm;
    if (!maneuver.lanes.empty()) info.laneRecommendation.push_back(maneuver.lanes);
    if (detail.roundaboutExit != 0) {
        // Counter-clockwise traffic: each exit a quarter turn further round.
        const double angle = 90.0 * detail.roundaboutExit;
        info.details.push_back({4, {{6, angle}}});
    }
    return true;
}

GuidanceExportedStandIn::RequestId GuidanceExportedStandIn::getManeuverMetaInfoListExported(
    RouteHandle route, const std::vector<uint16_t>& maneuverIndices, Ticket ticket) {
    std::vector<std::string> arguments{std::to_string(route)};
    for (uint16_t index : maneuverIndices) arguments.push_back(std::to_string(index));
    return request(
        "GetManeuverMetaInfoListExported", std::move(arguments), ticket,
        [this, route, maneuverIndices] {
            // Route 0 stands for no route and is refused along with routes that have no plan.
            const auto plan = core().routePlans().find(route);
            if (route == 0 || plan == core().routePlans().end()) {
                return Reply([](Listener& l, Ticket t) { l.onGetManeuverMetaInfoListExportedError(t); });
            }
            // Keyed by index, so an index asked for twice appears once. An index without a
            // maneuver is left out rather than failing the request; with only such indices the
            // answer is a success with an empty map.
            std::map<uint16_t, ManeuverMetaInfo> infos;
            for (uint16_t index : maneuverIndices) {
                ManeuverMetaInfo info;
                if (!metaInfoOf(plan->second, index, info)) continue;
                info.routeHandle = route;
                infos[index] = info;
            }
            return Reply([infos](Listener& l, Ticket t) {
                l.onGetManeuverMetaInfoListExported(t, infos);
            });
        },
        [](Listener& l, Ticket t) { l.onGetManeuverMetaInfoListExportedNotProcessed(t); });
}

GuidanceStandIn::RequestId GuidanceStandIn::setRouteCalculationMode(
    SessionHandle session, const RouteCalculationMode& mode, Ticket ticket) {
    return request(
        "SetRouteCalculationMode",
        {std::to_string(session), std::to_string(mode.mode), std::to_string(mode.flag)}, ticket,
        [] { return Reply([](Listener& l, Ticket t) { l.onSetRouteCalculationMode(t); }); },
        [](Listener& l, Ticket t) { l.onSetRouteCalculationModeNotProcessed(t); });
}

GuidanceStandIn::RequestId GuidanceStandIn::startGuidance(SessionHandle session, RouteHandle route,
                                                          const std::vector<int32_t>& options,
                                                          Ticket ticket) {
    std::vector<std::string> arguments{std::to_string(session), std::to_string(route)};
    for (int32_t option : options) arguments.push_back(std::to_string(option));
    const bool update = std::find(options.begin(), options.end(),
                                  guidance::START_OPTION_UPDATE_GUIDED_ROUTE) != options.end();
    return request(
        "StartGuidance", std::move(arguments), ticket,
        [this, route, update] {
            // A plan without segments is refused here because step takes the last segment as
            // size() - 1 on arrival, which needs at least one.
            const auto plan = core().routePlans().find(route);
            if (route == 0 || plan == core().routePlans().end() || plan->second.segments.empty()) {
                return Reply([](Listener& l, Ticket t) { l.onStartGuidanceError(t); });
            }
            // A start on a guided route takes it over from where the vehicle is, and so does one
            // on the route of a drive stopped where the vehicle still stands (guidance started
            // again after a demo drive): only a demo position set since starts it afresh.
            const bool standing = m_stopped && m_route == route && m_plan.uid == plan->second.uid &&
                                  m_stoppedPlacements == core().demoSimulation().placements &&
                                  core().standsOnRoute(route, m_plan.uid);
            // A resumed drive keeps m_elapsedS and with it its place on the route. Driving route
            // 5, a start on 5 goes on from there, while a start on 7 begins at zero.
            const bool resume = (m_driving && m_route == route) || standing;
            m_stopped = false;
            // Read before m_driving is set below, since a first start takes nothing over. A start
            // on the guided route counts as a takeover only with the update option.
            const bool taken = m_driving && (m_route != route || update);
            m_driving = true;
            m_route = route;
            // A copy, so the drive keeps to the plan it was started with even if the core's entry
            // changes or goes.
            m_plan = plan->second;
            if (!resume) {
                m_elapsedS = 0;
                m_legsPassed = 0;
                // No maneuver has this index, so the first announceAhead of the drive treats
                // whatever lies ahead as new.
                m_voiceManeuver = static_cast<std::size_t>(-1);
                m_voiceStage = -1;
            }
            // The new number makes any step still waiting from an earlier start return at once.
            // Without it a restart would leave two chains of steps moving the same vehicle.
            const uint32_t drive = ++m_drive;
            // Posted instead of called, so the status goes out in a job after the one that answers
            // the request; a takeover follows the status for the same reason.
            core().thread().post([this] { publishStatus(guidance::GUIDANCE_STATUS_ACTIVE); });
            if (taken) {
                core().thread().post(
                    [this] { publishActiveRouteChange(guidance::ACTIVE_ROUTE_CHANGE_ROUTE_TAKEN); });
            }
            // The first step is due one interval after the start, so a fresh drive stands at the
            // beginning of the route until then.
            postAfter(kStep, [this, drive] { step(drive); });
            return Reply([](Listener& l, Ticket t) { l.onStartGuidance(t); });
        },
        [](Listener& l, Ticket t) { l.onStartGuidanceNotProcessed(t); });
}

GuidanceStandIn::RequestId GuidanceStandIn::stopGuidance(SessionHandle session, int32_t flag,
                                                         Ticket ticket) {
    return request(
        "StopGuidance", {std::to_string(session), std::to_string(flag)}, ticket,
        [this, flag] {
            // Remembered only when a drive really ends here and before endDrive clears m_driving.
            // A second stop therefore keeps what the first one noted, and startGuidance can still
            // resume from it.
            if (m_driving) {
                m_stopped = true;
                m_stoppedPlacements = core().demoSimulation().placements;
            }
            endDrive();
            // Sent on each stop, also when no drive was running.
            core().thread().post([this] { publishStatus(guidance::GUIDANCE_STATUS_INACTIVE); });
            return Reply([flag](Listener& l, Ticket t) { l.onStopGuidance(t, flag); });
        },
        [](Listener& l, Ticket t) { l.onStopGuidanceNotProcessed(t); });
}

GuidanceStandIn::RequestId GuidanceStandIn::getManeuversList(uint16_t count, uint16_t firstIndex,
                                                             Ticket ticket) {
    return request(
        "GetManeuversList", {std::to_string(count), std::to_string(firstIndex)}, ticket,
        [this, count, firstIndex] {
            // The list belongs to the drive, not to a route handle, so there is none to give
            // without a drive.
            if (!m_driving) {
                return Reply([](Listener& l, Ticket t) { l.onGetManeuversListError(t); });
            }
            const std::vector<Maneuver> all = maneuversOf(m_plan);
            std::vector<Maneuver> some;
            // Starts at firstIndex and takes up to count entries: of four maneuvers, count 3 from
            // index 2 gives the last two. A first index past the end gives an empty list, not an
            // error; the number reported is that of the whole route.
            for (std::size_t i = firstIndex; i < all.size() && some.size() < count; ++i) {
                some.push_back(all[i]);
            }
            const uint16_t number = static_cast<uint16_t>(all.size());
            return Reply([number, some](Listener& l, Ticket t) {
                l.onGetManeuversList(t, number, some);
            });
        },
        [](Listener& l, Ticket t) { l.onGetManeuversListNotProcessed(t); });
}

GuidanceStandIn::RequestId GuidanceStandIn::getDecisionPointInfo(
    const std::vector<std::vector<uint8_t>>& locationIds, Ticket ticket) {
    std::vector<std::string> arguments;
    // A location id is the bytes of a name such as "Fork 1", as the road book hands it out. Turned
    // back into text, it serves both as the request's argument and for the lookup.
    for (const std::vector<uint8_t>& id : locationIds) arguments.emplace_back(id.begin(), id.end());
    return request(
        "GetDecisionPointInfo", arguments, ticket,
        [arguments] {
            std::vector<guidance::DecisionPointInfo> infos;
            for (const std::string& name : arguments) {
                guidance::DecisionPointInfo info;
                // Only the beginning is compared, since the rest is the exit's name, which this
                // service does not check.
                if (name.rfind("Toll ", 0) == 0) {
                    // A toll plaza: three lanes straight on, the right one for electronic toll.
                    info.intersectionName = name;
                    for (int lane = 0; lane < 3; ++lane) {
                        guidance::LaneRecord record;
                        record.recommendation = lane == 2 ? 2 : 3;
                        record.laneKinds.push_back(lane == 2 ? 11 : 10);
                        record.directions.push_back({kLaneAhead, 3});
                        info.lanes.push_back(record);
                    }
                    infos.push_back(info);
                    continue;
                }
                // One name with neither prefix fails the whole request, even when the names before
                // it were recognised.
                if (name.rfind("Fork ", 0) != 0) {
                    return Reply([](Listener& l, Ticket t) { l.onGetDecisionPointInfoError(t); });
                }
                info.intersectionName = name;
                guidance::LaneRecord left;
                left.recommendation = 3;
                left.directions.push_back({kLaneLeftOne, 3});
                guidance::LaneRecord right;
                right.directions.push_back({kLaneAhead, 0});
                // The fork has two lanes: the left one is recommended and follows the route, the
                // right one keeps the default recommendation and does not.
                info.lanes = {left, right};
                infos.push_back(info);
            }
            return Reply([infos](Listener& l, Ticket t) { l.onGetDecisionPointInfo(t, infos); });
        },
        [](Listener& l, Ticket t) { l.onGetDecisionPointInfoNotProcessed(t); });
}

GuidanceStandIn::RequestId GuidanceStandIn::setVoiceGuidance(bool on, const std::string& text,
                                                             Ticket ticket) {
    return request(
        "SetVoiceGuidance", {on ? "1" : "0", text}, ticket,
        [this, on] {
            // Changes on the engine thread, between steps. The empty reply means that no listener
            // method is called for the request.
            m_voiceGuidance = on;
            return Reply();
        },
        Reply());
}

GuidanceStandIn::RequestId GuidanceStandIn::setVoiceOutputState(int32_t state) {
    // No ticket, no job and no callback: the request is passed on with its argument and changes
    // nothing in the drive. The announcement level and the arrival update below work the same way.
    return request("SetVoiceOutputState", {std::to_string(state)}, nullptr, nullptr, Reply());
}

GuidanceStandIn::RequestId GuidanceStandIn::setAnnouncementLevel(SessionHandle session,
                                                                 int32_t level) {
    return request("SetAnnouncementLevel", {std::to_string(session), std::to_string(level)},
                   nullptr, nullptr, Reply());
}

GuidanceStandIn::RequestId GuidanceStandIn::setAnnouncementConfig(
    SessionHandle session, const guidance::AnnouncementConfig& config, Ticket ticket) {
    return request(
        "SetAnnouncementConfig",
        {std::to_string(session), config.laneVoiceGuidance ? "1" : "0", config.second ? "1" : "0",
         config.third ? "1" : "0", std::to_string(config.level)},
        ticket, [] { return Reply([](Listener& l, Ticket t) { l.onSetAnnouncementConfig(t); }); },
        [](Listener& l, Ticket t) { l.onSetAnnouncementConfigNotProcessed(t); });
}

GuidanceStandIn::RequestId GuidanceStandIn::retriggerAcousticOutput(int32_t which) {
    return request(
        "RetriggerAcousticOutput", {std::to_string(which)}, nullptr,
        [this] {
            // Needs a drive, voice guidance switched on and a repeat function set in the core. The
            // second pair of brackets calls that function.
            if (m_driving && m_voiceGuidance && core().repeatAnnouncement())
                core().repeatAnnouncement()();
            return Reply();
        },
        Reply());
}

GuidanceStandIn::RequestId GuidanceStandIn::requestArrivalUpdate(int32_t which) {
    return request("RequestArrivalUpdate", {std::to_string(which)}, nullptr, nullptr, Reply());
}

const std::vector<uint32_t>& GuidanceStandIn::announcementDistancesCm() {
    // Farthest first: 2000 m and 500 m. announceAhead takes the last entry reached as the current
    // stage, so a new distance has to keep the descending order.
    static const std::vector<uint32_t> distances{200000, 50000};
    return distances;
}

// Puts the distance before the action: 50000 cm to the first turn of a route arrive here as 500
// and give "In 500 meters turn right onto Street 1".
std::string GuidanceStandIn::announcementOf(const Maneuver& maneuver, uint32_t metres) {
    std::string what;
    // Falls back to a default detail, because front() on an empty list is undefined.
    const guidance::ManeuverDetail detail =
        maneuver.details.empty() ? guidance::ManeuverDetail() : maneuver.details.front();
    if (detail.type == kDestination) {
        what = "you reach your destination";
    } else if (detail.type == kWaypoint) {
        what = "you reach " + maneuver.intersectionName;
    } else if (detail.type == kLeaveRoundabout) {
        what = "at the roundabout take exit " + std::to_string(detail.roundaboutExit) + " onto " +
               (maneuver.roadNumberAfter.empty() ? "" : maneuver.roadNumberAfter + " ") +
               maneuver.roadNameAfter;
    } else {
        // Taken for each type not handled above; a direction other than kLeft is spoken as right.
        what = std::string("turn ") + (detail.direction == kLeft ? "left" : "right") + " onto " +
               maneuver.roadNameAfter;
    }
    // Whole kilometres are spoken as such: 2000 gives "2 kilometers", while 1500 stays "1500
    // meters".
    const std::string distance = metres >= 1000 && metres % 1000 == 0
                                     ? std::to_string(metres / 1000) + " kilometers"
                                     : std::to_string(metres) + " meters";
    return "In " + distance + " " + what;
}

// Engine thread: one announcement per step at most, at the nearest distance reached.
void GuidanceStandIn::announceAhead(std::size_t maneuver, uint32_t toManeuverCm) {
    // Returns before the stage is noted, so switching voice guidance on in mid-approach still
    // brings the announcement for the distance already reached.
    if (!m_voiceGuidance) return;
    // A new maneuver starts with no stage said, whatever was announced for the one before.
    if (maneuver != m_voiceManeuver) {
        m_voiceManeuver = maneuver;
        m_voiceStage = -1;
    }
    const std::vector<uint32_t>& distances = announcementDistancesCm();
    // Finds the nearest distance already reached. 250000 cm leave -1, 120000 give stage 0 and
    // 40000 give stage 1. A maneuver first seen at 40000 goes straight to stage 1, and the 2 km
    // announcement is left out.
    int stage = -1;
    for (std::size_t i = 0; i < distances.size(); ++i) {
        if (toManeuverCm <= distances[i]) stage = static_cast<int>(i);
    }
    // Each stage is spoken once per maneuver. It also covers the case where no distance is
    // reached, as -1 is not above -1.
    if (stage <= m_voiceStage) return;
    m_voiceStage = stage;
    const std::vector<Maneuver> maneuvers = maneuversOf(m_plan);
    if (maneuver >= maneuvers.size()) return;
    announce(announcementOf(maneuvers[maneuver], distances[static_cast<std::size_t>(stage)] / 100));
}

void GuidanceStandIn::announce(const std::string& text) {
    // The arrival texts from step come here directly, so the voice setting is tested here as well
    // as in announceAhead.
    if (!m_voiceGuidance || !core().announcer()) return;
    core().announcer()(text, false);
}

GuidanceStandIn::RequestId GuidanceStandIn::subscription(const char* operation, Notification which,
                                                         bool on) {
    // All subscribe and unsubscribe calls come through here. The flag changes in an engine job and
    // so in order with the events: one published by an earlier job is still judged by the old
    // flag. It is a plain on or off, so a single unsubscription ends it.
    return request(
        operation, {}, nullptr,
        [this, which, on] {
            m_subscribed[which] = on;
            return Reply();
        },
        Reply());
}

GuidanceStandIn::RequestId GuidanceStandIn::subscribeGuidanceStatusChanged() {
    return subscription("SubscribeGuidanceStatusChanged", STATUS, true);
}
GuidanceStandIn::RequestId GuidanceStandIn::unsubscribeGuidanceStatusChanged() {
    return subscription("UnsubscribeGuidanceStatusChanged", STATUS, false);
}
GuidanceStandIn::RequestId GuidanceStandIn::subscribeGuidanceManeuverInfo() {
    return subscription("SubscribeGuidanceManeuverInfo", MANEUVER, true);
}
GuidanceStandIn::RequestId GuidanceStandIn::unsubscribeGuidanceManeuverInfo() {
    return subscription("UnsubscribeGuidanceManeuverInfo", MANEUVER, false);
}
GuidanceStandIn::RequestId GuidanceStandIn::subscribeWaypointReached() {
    return subscription("SubscribeWaypointReached", WAYPOINT, true);
}
GuidanceStandIn::RequestId GuidanceStandIn::unsubscribeWaypointReached() {
    return subscription("UnsubscribeWaypointReached", WAYPOINT, false);
}
GuidanceStandIn::RequestId GuidanceStandIn::subscribeActiveRouteChanged() {
    return subscription("SubscribeActiveRouteChanged", ACTIVE_ROUTE, true);
}
GuidanceStandIn::RequestId GuidanceStandIn::unsubscribeActiveRouteChanged() {
    return subscription("UnsubscribeActiveRouteChanged", ACTIVE_ROUTE, false);
}

void GuidanceStandIn::endDrive() {
    // The route and plan are kept, as startGuidance compares them to resume a stopped drive. The
    // new drive number makes a waiting step or a pending reroute notice of this drive return
    // without effect.
    m_driving = false;
    ++m_drive;
    // The vehicle stands where the drive ended; the road book has its position already.
    core().endDrive();
    if (core().positionObserver()) core().positionObserver()(core().drivePosition());
    // No view outlives the drive.
    if (core().viewObserver()) core().viewObserver()(DrivePosition());
}

void GuidanceStandIn::publishStatus(int32_t status) {
    // Tested when the status is published, which may be a later job than the request that caused
    // it.
    if (!m_subscribed[STATUS]) return;
    broadcastEvent([status](Listener& l) { l.onGuidanceStatusChanged(status); });
}

void GuidanceStandIn::publishActiveRouteChange(int32_t cause) {
    if (!m_subscribed[ACTIVE_ROUTE]) return;
    broadcastEvent([cause](Listener& l) { l.onActiveRouteChanged(cause); });
}

// Engine thread: only a drive has a route to leave; the drive itself goes on.
void GuidanceStandIn::leaveRoute() {
    if (!m_driving) return;
    // Reports the departure at once and, after kRerouteDelay, that a route was taken again. Route,
    // plan and elapsed time stay as they are.
    publishActiveRouteChange(guidance::ACTIVE_ROUTE_CHANGE_OFF_ROUTE);
    const uint32_t drive = m_drive;
    postAfter(kRerouteDelay, [this, drive] {
        // The drive may have ended or been started anew during the delay; the number tells the
        // drives apart, which m_driving alone could not.
        if (m_driving && drive == m_drive) publishActiveRouteChange(guidance::ACTIVE_ROUTE_CHANGE_ROUTE_TAKEN);
    });
}

// Moves the vehicle by one interval and derives the rest from the new elapsed time. A step left
// over from an earlier drive is recognised by its number and leaves without scheduling another.
void GuidanceStandIn::step(uint32_t drive) {
    if (!m_driving || drive != m_drive) return;
    // The demo control's simulation drives its demo route at its demo speed, a multiple of the
    // start arguments' pace.
    const DemoSimulation& demo = core().demoSimulation();
    // A held drive stands where it is: a test's way to see the vehicle at a known place.
    const bool moves = control::hooks::takeDriveStep();
    // Zero while the drive is held, the demo speed on the demo's own route with negative values
    // taken as zero, and 1 in other cases.
    const double demoFactor =
        !moves ? 0.0 : demo.enabled && demo.route == m_route ? std::max(0.0F, demo.speed) : 1.0;
    // The two speeds multiply: a core demo speed of 2 and a demo factor of 3 make each step count
    // for six times kStep.
    const double factor = core().demoSpeed() * demoFactor;
    const double stepS = std::chrono::duration<double>(kStep).count() * std::max(0.0, factor);
    // This is the only stored measure of progress; segment, distance and legs are worked out from
    // it each time. Negative speeds were cut to zero above, so the vehicle never goes backwards.
    m_elapsedS += stepS;
    // Where the vehicle is now: the segment it is on and how far along.
    const uint32_t lengthCm = m_plan.lengthCm();
    double timeBefore = 0;
    double travelledCm = 0;
    // Stays at the number of segments when the loop finds none that is unfinished, which is how
    // arrival is recognised.
    std::size_t current = m_plan.segments.size();
    std::size_t legsPassed = 0;
    for (std::size_t i = 0; i < m_plan.segments.size(); ++i) {
        const RoutePlan::Segment& segment = m_plan.segments[i];
        const double end = timeBefore + segment.seconds;
        if (m_elapsedS < end) {
            // The distance within a segment grows evenly with time. Take segments of 10 s with
            // 100000 cm and 20 s with 400000 cm: at 15 s the first is done and a quarter of the
            // second, so 200000 cm are travelled and 300000 remain.
            const double fraction = segment.seconds > 0 ? (m_elapsedS - timeBefore) / segment.seconds : 1;
            travelledCm += fraction * segment.lengthCm;
            current = i;
            break;
        }
        travelledCm += segment.lengthCm;
        timeBefore = end;
        // Counts only legs whose last segment is completely driven, since an unfinished segment
        // leaves the loop above.
        if (segment.endsLeg) ++legsPassed;
    }
    const bool arrived = current == m_plan.segments.size();
    const uint32_t toEnd =
        arrived ? 0 : lengthCm - std::min<uint32_t>(lengthCm, static_cast<uint32_t>(travelledCm));
    // On arrival no segment is current, so the last maneuver is reported, at distance 0.
    const std::size_t maneuver = arrived ? m_plan.segments.size() - 1 : current;
    uint32_t maneuverToEnd = lengthCm;
    // Leaves the distance from the maneuver to the end of the route. With the segments above and 5
    // s driven, 450000 cm remain to the end and 400000 from the first maneuver, so it is 50000 cm
    // ahead.
    for (std::size_t i = 0; i <= maneuver; ++i) maneuverToEnd -= m_plan.segments[i].lengthCm;
    // The minimum keeps the unsigned difference at zero or more when rounding puts the vehicle
    // slightly past the maneuver.
    const int32_t toManeuver = static_cast<int32_t>(toEnd - std::min(toEnd, maneuverToEnd));
    if (m_subscribed[MANEUVER]) {
        const RouteHandle route = m_route;
        const int16_t handle = static_cast<int16_t>(maneuver);
        const uint16_t count = static_cast<uint16_t>(m_plan.segments.size());
        broadcastEvent([route, handle, toManeuver, count](Listener& l) {
            l.onGuidanceManeuverInfo(true, route, handle, toManeuver, 0, 0, count);
        });
    }
    // Runs without regard to the maneuver subscription: the voice depends on its own switch only.
    if (!arrived) announceAhead(maneuver, static_cast<uint32_t>(toManeuver));
    // The speed of the segment driven, as if at real time; the demo's simulated vehicle drives
    // its demo speed times as fast.
    float speedKmh = 0.0F;
    if (!arrived && m_plan.segments[current].seconds > 0) {
        // The factor 0.036 turns centimetres per second into km/h: 100000 cm in 40 s are 2500
        // cm/s, or 90 km/h. The core's demo speed is left out, so a faster test run still shows
        // the speed of the road.
        speedKmh = static_cast<float>(m_plan.segments[current].lengthCm * 0.036 /
                                      m_plan.segments[current].seconds * demoFactor);
    }
    // Has to come before endDrive below, which passes the core's drive position on to the position
    // observer.
    core().setDrivePosition({m_route, m_plan.uid, toEnd, speedKmh});
    // Every leg end passed since the last step: the waypoints, the last one the destination.
    for (; m_legsPassed < legsPassed; ++m_legsPassed) {
        // A fast step can pass several legs, and only the last one on arrival is the destination.
        // Of three legs with one passed before, an arriving step reports Stop 2 first and the
        // destination after it.
        const bool destination = arrived && m_legsPassed + 1 == legsPassed;
        announce(destination ? std::string("You have reached your destination")
                             : "You have reached Stop " + std::to_string(m_legsPassed + 1));
        if (m_subscribed[WAYPOINT]) {
            broadcastEvent([destination](Listener& l) { l.onWaypointReached(destination); });
        }
    }
    if (arrived) {
        // The drive is closed before INACTIVE is published, and returning here ends the chain of
        // steps.
        endDrive();
        publishStatus(guidance::GUIDANCE_STATUS_INACTIVE);
        return;
    }
    // Each step schedules just one successor, and only after its own work, so slow steps delay the
    // drive but never pile up.
    postAfter(kStep, [this, drive] { step(drive); });
}

// Runs a job on the engine thread once the delay is over. After detach has begun the job is
// dropped without notice.
void GuidanceStandIn::postAfter(std::chrono::milliseconds delay, std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        if (m_timerStopping) return;
        m_timers.emplace(std::chrono::steady_clock::now() + delay, std::move(job));
    }
    // The timer thread may be waiting for a later time than the new one and has to look at the
    // first entry again.
    m_timerWake.notify_all();
}

void GuidanceStandIn::runTimer() {
    // The lock is held for the whole loop except during the waits, which release it so that
    // postAfter and detach can get in.
    std::unique_lock<std::mutex> lock(m_timerMutex);
    while (!m_timerStopping) {
        if (m_timers.empty()) {
            m_timerWake.wait(lock);
            continue;
        }
        const auto due = m_timers.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            // Can return early for a new timer, a stop or no reason at all. Going round the loop
            // again checks the flag and the first entry afresh, so a job is never posted before
            // its time.
            m_timerWake.wait_until(lock, due);
            continue;
        }
        std::function<void()> job = std::move(m_timers.begin()->second);
        m_timers.erase(m_timers.begin());
        // The timer thread only hands the job over; running it here would touch the drive's state
        // without a lock. Posting under the timer mutex cannot deadlock with postAfter, because
        // the engine thread runs its jobs with its own mutex released.
        core().thread().post(std::move(job));
    }
}

RoadbookStandIn::RoadbookStandIn(EngineCore& core) : ServiceStandIn(core, "roadbook::Roadbook") {
    // Set before the engine thread runs any job; the services outlive the thread.
    core.driveObserver() = [this](const DrivePosition& position) {
        // The observer stays set for good, and the subscription only decides whether a position
        // becomes an event.
        if (!m_positionSubscribed) return;
        roadbook::VehiclePosition entry;
        entry.m_RouteHandle = position.route;
        entry.uid.m_Uid = position.uid;
        entry.carPositionCm = position.distanceToEndCm;
        broadcastEvent([entry](Listener& l) { l.onVehiclePositionInformation({entry}); });
    };
}

RoadbookStandIn::RequestId RoadbookStandIn::getRemainingTravelTime(
    RouteHandle route, const RouteUid& uid, int32_t timeMode,
    const std::vector<uint32_t>& distancesCm, Ticket ticket) {
    return request(
        "GetRemainingTravelTime",
        {std::to_string(route), std::to_string(uid.m_Uid), std::to_string(timeMode),
         std::to_string(distancesCm.size()), std::to_string(uid.m_Watermark)},
        ticket,
        [this, route, uid, distancesCm] {
            const auto plan = core().routePlans().find(route);
            // A length of zero is refused because the pace below divides by it.
            if (plan == core().routePlans().end() || plan->second.lengthCm() == 0) {
                return Reply([](Listener& l, Ticket t) { l.onGetRemainingTravelTimeError(t); });
            }
            // One average pace for the whole route, without regard to single segments. With 600 s
            // for 1000000 cm, a distance of 250000 cm takes 150 s.
            double secondsPerCm =
                static_cast<double>(plan->second.seconds()) / plan->second.lengthCm();
            const auto alternative = core().trafficAlternatives().find(route);
            // The alternative's pace is used only when the caller asks with the alternative's uid;
            // for the route's own uid the plan's pace stands. Its length is tested here too
            // because it becomes the divisor.
            if (alternative != core().trafficAlternatives().end() &&
                alternative->second.uid == uid.m_Uid && alternative->second.distanceToEndCm != 0) {
                secondsPerCm = static_cast<double>(alternative->second.seconds) /
                               alternative->second.distanceToEndCm;
            }
            std::vector<roadbook::TravelTime> times;
            for (uint32_t distance : distancesCm) {
                // Adding 0.5 before the cut rounds to the nearest second.
                times.push_back({distance, static_cast<uint32_t>(distance * secondsPerCm + 0.5)});
            }
            return Reply([route, uid, times](Listener& l, Ticket t) {
                l.onGetRemainingTravelTime(t, route, uid, times);
            });
        },
        [](Listener& l, Ticket t) { l.onGetRemainingTravelTimeNotProcessed(t); });
}

namespace {

// The stretch of the map's motorway a route drives: entered at the first interchange along it
// that has an entry, left at the last one that has an exit; of those between, the junctions
// and the exits are passed.
struct MotorwayStretch {
    // One place on the stretch; its position is the distance to the end of the route, like the
    // other positions here.
    struct Facility {
        int32_t type = 0;
        std::string name;
        uint32_t positionCm = 0;
        // Entries and exits: 1 when the interchange has only that ramp.
        int32_t interchangeKind = 0;
    };
    // As distances to the end of the route, the entry has the larger value and the exit the
    // smaller one.
    uint32_t startCm = 0;
    uint32_t endCm = 0;
    std::vector<Facility> facilities;
    // Slow traffic around the last exit passed before the one the route leaves by (none when
    // the stretch passes none).
    uint32_t slowFromCm = 0;
    // addMotorwayItems takes a slowFromCm of zero to mean that there is no slow traffic.
    uint32_t slowToCm = 0;
};

// Slow traffic: from kSlowBeforeCm before the exit to kSlowAfterCm after it, level of service 3.
constexpr uint32_t kSlowBeforeCm = 300000;
// Ahead of the exit means farther from the end of the route, so the first length is added to the
// exit's position and this one subtracted.
constexpr uint32_t kSlowAfterCm = 100000;
constexpr int32_t kSlowLevelOfService = 3;
constexpr uint32_t kSlowDelaySeconds = 120;

constexpr uint32_t kMotorwayRadiusMetres = 1000;

// Works out the stretch from the plan's points on each call and keeps nothing, so callers see the
// plan as it is now.
std::optional<MotorwayStretch> motorwayOf(const RoutePlan& plan) {
    std::vector<pellium::poi::PoiCoordinate> line;
    for (const RoutePlan::Point& p : plan.points) line.push_back({p.latitude, p.longitude});
    const auto placed = PoiSearchStandIn::interchangesPlaced(line, kMotorwayRadiusMetres);
    std::size_t first = 0;
    std::size_t last = 0;
    // Without both an entry and an exit along the line the route has no motorway, and the callers
    // give no such items.
    if (!PoiSearchStandIn::motorwaySpan(placed, first, last)) return std::nullopt;
    const auto entry = placed.begin() + static_cast<std::ptrdiff_t>(first);
    // One past the exit, for use as the end of the loop. Entry and exit have to be two different
    // interchanges, since the toll booth check below looks at the last facility but one.
    const auto exitEnd = placed.begin() + static_cast<std::ptrdiff_t>(last) + 1;
    const uint32_t length = plan.lengthCm();
    auto at = [length](double fraction) {
        // Turns a share of the way driven into a distance to the end: 0.25 of 1000000 cm gives
        // 750000. Shares above 1 count as 1, so the result does not go below zero.
        return static_cast<uint32_t>(std::lround(length * (1.0 - std::min(1.0, fraction))));
    };
    MotorwayStretch stretch;
    stretch.startCm = at(entry->fraction);
    stretch.endCm = at((exitEnd - 1)->fraction);
    for (auto i = entry; i != exitEnd; ++i) {
        int32_t type = 0;
        // The place in the stretch is tested before the kind of interchange: the first is the
        // entry and the last the exit, even if it is also a junction.
        if (i == entry) {
            type = roadbook::ELEMENT_MOTORWAY_ENTRY;
        } else if (i == exitEnd - 1) {
            type = roadbook::ELEMENT_MOTORWAY_EXIT;
        } else if (i->interchange.isJunction) {
            type = roadbook::ELEMENT_MOTORWAY_JUNCTION;
        } else if (i->interchange.hasExit) {
            type = roadbook::ELEMENT_MOTORWAY_EXIT;
        } else {
            // An interchange between the two that offers only an entry is of no use to a vehicle
            // already on the motorway and is left out.
            continue;
        }
        // True when just one of the two ramps exists; with both or neither the kind stays 0.
        const bool halfInterchange = i->interchange.hasEntry != i->interchange.hasExit;
        stretch.facilities.push_back({type, i->interchange.name, at(i->fraction), halfInterchange ? 1 : 0});
    }
    // Goes backwards from the last facility but one, so the exit the route leaves by is skipped
    // and the nearest exit before it is found.
    for (auto f = stretch.facilities.rbegin() + 1; f != stretch.facilities.rend(); ++f) {
        if (f->type != roadbook::ELEMENT_MOTORWAY_EXIT) continue;
        // For an exit at 500000 cm the slow traffic runs from 800000 to 400000. It does not reach
        // back beyond the entry.
        stretch.slowFromCm = std::min(stretch.startCm, f->positionCm + kSlowBeforeCm);
        // Compared before subtracting, as the values are unsigned: an exit at 80000 cm gives 0
        // instead of wrapping around.
        stretch.slowToCm = f->positionCm > kSlowAfterCm ? f->positionCm - kSlowAfterCm : 0;
        break;
    }
    // The fee for the stretch is paid just before the exit it is left by.
    const std::string exitName = stretch.facilities.back().name;
    // Added, because a place before the exit is farther from the end of the route.
    const uint32_t booth = stretch.facilities.back().positionCm + kTollBoothBeforeExitCm;
    // The booth is placed only if it still lies after the facility before the exit; a shorter last
    // part gets none. Inserted before the last element, it keeps the list in driving order, which
    // searchLocationsOfTypes relies on.
    if (booth < stretch.facilities[stretch.facilities.size() - 2].positionCm) {
        stretch.facilities.insert(stretch.facilities.end() - 1,
                                  {roadbook::ELEMENT_TOLL_BOOTH, "Toll " + exitName, booth});
    }
    return stretch;
}

// Decides whether roadBookOf asks addMotorwayItems or walks the segments. A new motorway type has
// to be added here too, or it would end in the segment walk and get no items.
bool isMotorwayType(int32_t type) {
    return type == roadbook::ELEMENT_MOTORWAY_ENTRY || type == roadbook::ELEMENT_MOTORWAY_EXIT ||
           type == roadbook::ELEMENT_MOTORWAY_JUNCTION || type == roadbook::ELEMENT_MOTORWAY_SECTION ||
           type == roadbook::ELEMENT_TOLL_BOOTH || type == roadbook::ELEMENT_TRAFFIC_FLOW;
}

// The motorway's items of one type: the section, or the facilities (named, on the route).
void addMotorwayItems(const MotorwayStretch& stretch, int32_t type,
                      std::vector<roadbook::UpdateInformation>& items) {
    // The section has id 100, the slow traffic 150, and the facilities count from 101 in driving
    // order.
    uint32_t id = 100;
    if (type == roadbook::ELEMENT_MOTORWAY_SECTION) {
        roadbook::UpdateInformation item;
        item.elementId = id;
        item.detail = uint64_t{0};
        item.StartOfEvent = stretch.startCm;
        item.EndOfEvent = stretch.endCm;
        items.push_back(item);
        return;
    }
    if (type == roadbook::ELEMENT_TRAFFIC_FLOW) {
        // Zero means that the stretch passes no exit before its own, so the type gets an empty
        // list.
        if (stretch.slowFromCm == 0) return;
        roadbook::UpdateInformation item;
        item.elementId = id + 50;
        item.detail = roadbook::TrafficFlowDetail{kSlowLevelOfService, kSlowDelaySeconds};
        item.StartOfEvent = stretch.slowFromCm;
        item.EndOfEvent = stretch.slowToCm;
        items.push_back(item);
        return;
    }
    for (const MotorwayStretch::Facility& facility : stretch.facilities) {
        // Counted before the type is compared, so a facility keeps its id whichever type is asked
        // for: the entry is 101, and the next facility 102 even when entries are not wanted.
        ++id;
        if (facility.type != type) continue;
        roadbook::UpdateInformation item;
        item.elementId = id;
        item.locationId.assign(facility.name.begin(), facility.name.end());
        roadbook::PositionInfo position;
        position.m_IsOnRoute = 1;
        // Junctions have no ramps to tell apart and keep the default.
        if (type != roadbook::ELEMENT_MOTORWAY_JUNCTION) position.m_InterchangeKind = facility.interchangeKind;
        item.detail = position;
        // A facility is a point on the route, so the event starts and ends at the same distance.
        item.StartOfEvent = item.EndOfEvent = facility.positionCm;
        items.push_back(item);
    }
}

}  // namespace

// Gives the name and position of the first booth on the plan's motorway. When it returns false,
// because there is no motorway or no room for a booth, the two outputs are unchanged.
bool tollBoothOf(const RoutePlan& plan, std::string& name, uint32_t& positionCm) {
    const std::optional<MotorwayStretch> motorway = motorwayOf(plan);
    if (!motorway) return false;
    for (const MotorwayStretch::Facility& facility : motorway->facilities) {
        if (facility.type != roadbook::ELEMENT_TOLL_BOOTH) continue;
        name = facility.name;
        positionCm = facility.positionCm;
        return true;
    }
    return false;
}

// Both outputs are distances to the end of the route, entry first and therefore the larger; they
// are left alone when there is no motorway.
bool motorwaySpanOf(const RoutePlan& plan, uint32_t& entryToEndCm, uint32_t& exitToEndCm) {
    const std::optional<MotorwayStretch> motorway = motorwayOf(plan);
    if (!motorway) return false;
    entryToEndCm = motorway->startCm;
    exitToEndCm = motorway->endCm;
    return true;
}

// Gives one entry for each type asked for, in the order asked, also when nothing of that type is
// on the route. core may be null; blockings are then left out, as they are not part of the plan.
std::vector<RoadbookStandIn::ProgressInformation> RoadbookStandIn::roadBookOf(
    const RoutePlan& plan, const std::vector<int32_t>& elementTypes, const EngineCore* core) {
    std::vector<ProgressInformation> progress;
    // Worked out once before the loop, since several of the types may need it.
    const std::optional<MotorwayStretch> motorway = motorwayOf(plan);
    for (int32_t type : elementTypes) {
        ProgressInformation entry;
        entry.m_ElementType = type;
        entry.m_CalculationRange = 0;
        if (isMotorwayType(type)) {
            if (motorway) addMotorwayItems(*motorway, type, entry.m_UpdateInformation);
            progress.push_back(entry);
            continue;
        }
        // Segment borders are found by subtracting lengths from the start: segments of 100000 and
        // 400000 cm cover 500000 to 400000 and 400000 to 0.
        uint32_t start = plan.lengthCm();
        uint64_t leg = 0;
        if (type == roadbook::ELEMENT_START_OF_ROUTE) {
            roadbook::UpdateInformation item;
            item.detail = uint64_t{0};
            item.StartOfEvent = item.EndOfEvent = start;
            entry.m_UpdateInformation.push_back(item);
        }
        for (std::size_t i = 0; i < plan.segments.size(); ++i) {
            const RoutePlan::Segment& segment = plan.segments[i];
            const uint32_t end = start - std::min(start, segment.lengthCm);
            roadbook::UpdateInformation item;
            // Segment items count from 1 with the segment, so ids have gaps for types that only
            // some segments carry.
            item.elementId = static_cast<uint32_t>(i + 1);
            if (type == roadbook::ELEMENT_ROAD_NAME) {
                const std::string name = "Street " + std::to_string(i + 1);
                item.locationId.assign(name.begin(), name.end());
                item.detail = uint64_t{0};
                item.StartOfEvent = start;
                item.EndOfEvent = end;
                entry.m_UpdateInformation.push_back(item);
            } else if (type == roadbook::ELEMENT_ROAD_NUMBER && i % 3 == 2) {
                // The road the roundabout before leads onto.
                const std::string number = "B" + std::to_string(299 + i);
                // Segment 2 gets B301, the number maneuversOf gives for the road after the
                // roundabout that ends segment 1.
                item.locationId.assign(number.begin(), number.end());
                item.detail = uint64_t{0};
                item.StartOfEvent = start;
                item.EndOfEvent = end;
                entry.m_UpdateInformation.push_back(item);
            } else if (type == roadbook::ELEMENT_DECISION_POINT && i % 3 == 0) {
                // A fork halfway along every road a turn leads onto.
                const std::string name = "Fork " + std::to_string(i + 1);
                item.locationId.assign(name.begin(), name.end());
                item.detail = uint64_t{0};
                // Half the length is added to the end instead of averaging the two values, whose
                // sum might not fit 32 bits. From 400000 to 100000 the fork is at 250000.
                // getDecisionPointInfo recognises the name by its beginning.
                item.StartOfEvent = item.EndOfEvent = end + (start - end) / 2;
                entry.m_UpdateInformation.push_back(item);
            } else if (type == roadbook::ELEMENT_MANEUVER) {
                // The detail is the maneuver's index from 0, the same that getManeuversList and
                // the maneuver events use, while the element id is one higher.
                item.detail = uint64_t{i};
                item.StartOfEvent = item.EndOfEvent = end;
                entry.m_UpdateInformation.push_back(item);
            } else if (type == roadbook::ELEMENT_WAYPOINT && segment.endsLeg) {
                // Waypoints are numbered from 1, and a last segment that ends its leg counts as
                // one too.
                item.detail = uint64_t{++leg};
                item.StartOfEvent = item.EndOfEvent = end;
                entry.m_UpdateInformation.push_back(item);
            } else if (type == roadbook::ELEMENT_BLOCKING && core != nullptr) {
                // A blockage can cover several segments but is listed once, with the range of the
                // first segment it is met on. The items of this entry all hold a uint64_t, which
                // std::get needs; another type would make it throw.
                const uint32_t blockage = core->blockageOfRoad(segment.locationId);
                const bool listed = std::any_of(
                    entry.m_UpdateInformation.begin(), entry.m_UpdateInformation.end(),
                    [blockage](const roadbook::UpdateInformation& u) {
                        return std::get<uint64_t>(u.detail) == blockage;
                    });
                // Zero means that the road is not blocked.
                if (blockage != 0 && !listed) {
                    item.detail = uint64_t{blockage};
                    item.StartOfEvent = start;
                    item.EndOfEvent = end;
                    entry.m_UpdateInformation.push_back(item);
                }
            }
            // Must run for each segment, whether or not it gave an item, or the distances of the
            // later ones would be wrong.
            start = end;
        }
        progress.push_back(entry);
    }
    return progress;
}

RoadbookStandIn::RequestId RoadbookStandIn::subscribe(RouteHandle route, int32_t routePathRole,
                                                      const std::vector<int32_t>& elementTypes,
                                                      const std::pair<int32_t, int32_t>& range,
                                                      Ticket ticket) {
    std::vector<std::string> arguments{std::to_string(route), std::to_string(routePathRole)};
    for (int32_t type : elementTypes) arguments.push_back(std::to_string(type));
    arguments.push_back(std::to_string(range.first));
    arguments.push_back(std::to_string(range.second));
    return request(
        "Subscribe", std::move(arguments), ticket,
        [this, route, routePathRole, elementTypes] {
            const auto plan = core().routePlans().find(route);
            if (plan == core().routePlans().end()) {
                return Reply([](Listener& l, Ticket t) { l.onSubscribeError(t); });
            }
            const uint32_t handle = ++m_lastSubscription;
            m_subscriptions[handle] = route;
            RouteUid uid;
            uid.m_Uid = plan->second.uid;
            std::vector<ProgressInformation> progress;
            const auto alternative = core().trafficAlternatives().find(route);
            if (routePathRole == kTrafficAlternativeRole) {
                // The traffic alternative's road book holds its start only.
                if (alternative == core().trafficAlternatives().end()) {
                    return Reply([](Listener& l, Ticket t) { l.onSubscribeError(t); });
                }
                // The alternative has a uid and a length of its own, so the answer carries these
                // instead of the plan's. Types other than the start of the route get no entry at
                // all here, unlike in roadBookOf.
                uid.m_Uid = alternative->second.uid;
                for (int32_t type : elementTypes) {
                    if (type != roadbook::ELEMENT_START_OF_ROUTE) continue;
                    ProgressInformation entry;
                    entry.m_ElementType = type;
                    roadbook::UpdateInformation item;
                    item.detail = uint64_t{0};
                    item.StartOfEvent = item.EndOfEvent = alternative->second.distanceToEndCm;
                    entry.m_UpdateInformation.push_back(item);
                    progress.push_back(entry);
                }
            } else {
                // The core goes along so that blocked roads are included.
                progress = roadBookOf(plan->second, elementTypes, &core());
            }
            return Reply([handle, route, uid, routePathRole, progress](Listener& l, Ticket t) {
                l.onSubscribe(t, handle, route, uid, routePathRole, progress);
            });
        },
        [](Listener& l, Ticket t) { l.onSubscribeNotProcessed(t); });
}

RoadbookStandIn::RequestId RoadbookStandIn::getLocation(
    RouteHandle route, const RouteUid& uid, const std::vector<roadbook::RouteSection>& sections,
    Ticket ticket) {
    std::vector<std::string> arguments{std::to_string(route), std::to_string(uid.m_Uid)};
    for (const roadbook::RouteSection& s : sections) {
        arguments.push_back(std::to_string(s.m_Start) + "-" + std::to_string(s.m_End));
    }
    return request(
        "GetLocation", std::move(arguments), ticket,
        [this, route, sections] {
            const auto plan = core().routePlans().find(route);
            if (plan == core().routePlans().end()) {
                return Reply([](Listener& l, Ticket t) { l.onGetLocationError(t); });
            }
            std::vector<roadbook::LocationInformation> locations;
            RouteUid current;
            // The answer names the uid of the plan as it is now, not the one the caller sent, so a
            // caller can notice that the route has changed.
            current.m_Uid = plan->second.uid;
            for (const roadbook::RouteSection& section : sections) {
                // The two ends of a section may come in either order. The 64-bit signed values let
                // a segment's end fall below zero without wrapping.
                const int64_t high = std::max(section.m_Start, section.m_End);
                const int64_t low = std::min(section.m_Start, section.m_End);
                roadbook::LocationInformation found;
                int64_t start = plan->second.lengthCm();
                for (const RoutePlan::Segment& segment : plan->second.segments) {
                    const int64_t end = start - segment.lengthCm;
                    // Takes each segment that shares some length with the section; touching at a
                    // border is not enough. With segments from 500000 to 400000 and from 400000 to
                    // 0, a section from 450000 to 300000 takes both.
                    if (start > low && end < high) {
                        // The range reported is that of the whole segments, not of the section
                        // asked for: in the example above it runs from 500000 to 0.
                        if (found.m_LocationIds.empty()) found.m_Start = static_cast<uint32_t>(start);
                        found.m_End = static_cast<uint32_t>(std::max<int64_t>(0, end));
                        found.m_LocationIds.push_back(segment.locationId);
                    }
                    start = end;
                }
                // A section that meets no segment is left out, so the answer can be shorter than
                // the question and is not matched to it by index.
                if (!found.m_LocationIds.empty()) locations.push_back(found);
            }
            return Reply([route, current, locations](Listener& l, Ticket t) {
                l.onGetLocation(t, route, current, locations);
            });
        },
        [](Listener& l, Ticket t) { l.onGetLocationNotProcessed(t); });
}

RoadbookStandIn::RequestId RoadbookStandIn::unsubscribe(uint32_t subscriptionHandle, Ticket ticket) {
    return request(
        "Unsubscribe", {std::to_string(subscriptionHandle)}, ticket,
        [this, subscriptionHandle] {
            // A handle works once: unsubscribing it again, or one never given out, is answered
            // with the error.
            if (m_subscriptions.erase(subscriptionHandle) == 0) {
                return Reply([](Listener& l, Ticket t) { l.onUnsubscribeError(t); });
            }
            return Reply([subscriptionHandle](Listener& l, Ticket t) {
                l.onUnsubscribe(t, subscriptionHandle);
            });
        },
        [](Listener& l, Ticket t) { l.onUnsubscribeNotProcessed(t); });
}

// Shared by the four register calls. The job runs later and writes through the reference, so which
// has to be a member; a local variable would be gone by then.
RoadbookStandIn::RequestId RoadbookStandIn::flag(const char* operation, bool& which, bool on) {
    return request(
        operation, {}, nullptr,
        [&which, on] {
            which = on;
            return Reply();
        },
        Reply());
}

RoadbookStandIn::RequestId RoadbookStandIn::registerProgress() {
    return flag("RegisterProgress", m_progressRegistered, true);
}
RoadbookStandIn::RequestId RoadbookStandIn::unregisterProgress() {
    return flag("UnregisterProgress", m_progressRegistered, false);
}
RoadbookStandIn::RequestId RoadbookStandIn::registerSubscriptionUpdate() {
    return flag("RegisterSubscriptionUpdate", m_updateRegistered, true);
}
RoadbookStandIn::RequestId RoadbookStandIn::unregisterSubscriptionUpdate() {
    return flag("UnregisterSubscriptionUpdate", m_updateRegistered, false);
}

RoadbookStandIn::RequestId RoadbookStandIn::getGeoPosition(RouteHandle route, const RouteUid& uid,
                                                           const std::vector<uint32_t>& distancesCm,
                                                           Ticket ticket) {
    return request(
        "GetGeoPosition",
        {std::to_string(route), std::to_string(uid.m_Uid), std::to_string(distancesCm.size())},
        ticket,
        [this, route, uid, distancesCm] {
            const auto plan = core().routePlans().find(route);
            if (plan == core().routePlans().end()) {
                return Reply([](Listener& l, Ticket t) { l.onGetGeoPositionError(t); });
            }
            std::vector<roadbook::GeoPosition> positions;
            for (uint32_t distance : distancesCm) {
                // On the route, as the vehicle would be there.
                double heading = 0.0;
                // pointAt also gives the heading, which this answer has no field for.
                const RoutePlan::Point point = plan->second.pointAt(distance, heading);
                positions.push_back({distance, point.latitude, point.longitude});
            }
            return Reply([route, uid, positions](Listener& l, Ticket t) {
                l.onGetGeoPosition(t, route, uid, positions);
            });
        },
        [](Listener& l, Ticket t) { l.onGetGeoPositionNotProcessed(t); });
}

RoadbookStandIn::RequestId RoadbookStandIn::searchLocationsOfTypes(
    RouteHandle route, int32_t routePathRole, const std::vector<int32_t>& forwardTypes,
    const std::vector<int32_t>& backwardTypes, const roadbook::LocationSearch&, Ticket ticket) {
    return request(
        "SearchLocationsOfTypes",
        {std::to_string(route), std::to_string(routePathRole),
         std::to_string(forwardTypes.size()), std::to_string(backwardTypes.size())},
        ticket,
        [this, route, routePathRole, forwardTypes, backwardTypes] {
            // The plan supplies the facilities, while the role is only handed back in the answer.
            // The search starts from the ends of the whole route, not from the vehicle.
            const auto plan = core().routePlans().find(route);
            if (plan == core().routePlans().end()) {
                return Reply([](Listener& l, Ticket t) { l.onSearchFirstLocationOfTypesError(t); });
            }
            const std::optional<MotorwayStretch> motorway = motorwayOf(plan->second);
            // The first facility of a wanted type in driving order, or against it.
            auto first = [&motorway](const std::vector<int32_t>& types, bool backwards) {
                std::vector<roadbook::LocationOfType> found;
                if (!motorway) return found;
                // The order of the wanted types does not matter: with exit and junction wanted,
                // whichever comes first on the road is found.
                auto match = [&types](const MotorwayStretch::Facility& f) {
                    return std::find(types.begin(), types.end(), f.type) != types.end();
                };
                const auto& all = motorway->facilities;
                const MotorwayStretch::Facility* hit = nullptr;
                if (backwards) {
                    // Going backwards gives the match nearest to the end of the route. With an
                    // entry, a junction and an exit, looking for a junction or an exit finds the
                    // junction forwards and the exit backwards.
                    const auto it = std::find_if(all.rbegin(), all.rend(), match);
                    if (it != all.rend()) hit = &*it;
                } else {
                    const auto it = std::find_if(all.begin(), all.end(), match);
                    if (it != all.end()) hit = &*it;
                }
                // At most one location is given, and none if nothing matches or the route has no
                // motorway; that is a normal answer, not an error.
                if (hit != nullptr) {
                    found.push_back({hit->type, std::vector<uint8_t>(hit->name.begin(), hit->name.end())});
                }
                return found;
            };
            const auto forward = first(forwardTypes, false);
            const auto backward = first(backwardTypes, true);
            // Echoes the first type asked for in each direction, even if another was found, and 0
            // for an empty list. The type found is in the location itself.
            const int32_t forwardType = forwardTypes.empty() ? 0 : forwardTypes.front();
            const int32_t backwardType = backwardTypes.empty() ? 0 : backwardTypes.front();
            return Reply([=](Listener& l, Ticket t) {
                l.onSearchFirstLocationOfTypes(t, route, routePathRole, forwardType, backwardType,
                                               forward, backward);
            });
        },
        [](Listener& l, Ticket t) { l.onSearchFirstLocationOfTypesNotProcessed(t); });
}

RoadbookStandIn::RequestId RoadbookStandIn::subscribeVehiclePositionInformation() {
    return request(
        "SubscribeVehiclePositionInformation", {}, nullptr,
        [this] {
            // The observer set in the constructor reads this flag for each position, so events
            // begin with the next one and nothing is sent for the current place.
            m_positionSubscribed = true;
            return Reply();
        },
        Reply());
}

RoadbookStandIn::RequestId RoadbookStandIn::unsubscribeVehiclePositionInformation() {
    return request(
        "UnsubscribeVehiclePositionInformation", {}, nullptr,
        [this] {
            m_positionSubscribed = false;
            return Reply();
        },
        Reply());
}

}  // namespace qz::platform

namespace qz::platform {

namespace viewer = sdk::com::quellor::pellium::guidanceviewer;

// All three view kinds are on until setViewKindDisplaySettingList turns one off.
GuidanceViewerStandIn::GuidanceViewerStandIn(EngineCore& core)
    : ServiceStandIn(core, "guidanceviewer::GuidanceViewer"),
      m_kinds{{viewer::VIEW_KIND_INTERSECTION_MAP, true},
              {viewer::VIEW_KIND_JUNCTION_VIEW, true},
              {viewer::VIEW_KIND_SIGNPOST, true}} {
    // Set before the engine thread runs any job.
    core.viewObserver() = [this](const DrivePosition& position) { follow(position); };
}

GuidanceViewerStandIn::~GuidanceViewerStandIn() {
    // The engine thread has stopped by now: nothing calls the observer any more.
    core().viewObserver() = nullptr;
}

// Turns get a junction view and roundabouts an intersection map. Stops, the destination and an
// index past the end give 0, which means no view.
int32_t GuidanceViewerStandIn::viewKindOf(const RoutePlan& plan, std::size_t index) {
    const std::vector<GuidanceStandIn::Maneuver> maneuvers = GuidanceStandIn::maneuversOf(plan);
    if (index >= maneuvers.size() || maneuvers[index].details.empty()) return 0;
    switch (maneuvers[index].details.front().type) {
        case kTurn: return viewer::VIEW_KIND_JUNCTION_VIEW;
        case kLeaveRoundabout: return viewer::VIEW_KIND_INTERSECTION_MAP;
        default: return 0;
    }
}

// Engine thread: the maneuver ahead within range gets its view; a view passed goes.
void GuidanceViewerStandIn::follow(const DrivePosition& position) {
    // -1 stands for no view and is what remains when there is no route, nothing ahead, or nothing
    // in range.
    int16_t ahead = -1;
    int32_t kind = 0;
    const auto plan = core().routePlans().find(position.route);
    if (position.route != 0 && plan != core().routePlans().end()) {
        uint32_t end = plan->second.lengthCm();
        for (std::size_t i = 0; i < plan->second.segments.size(); ++i) {
            end -= std::min(end, plan->second.segments[i].lengthCm);
            // Skips maneuvers that are passed or just reached. With 300000 cm left, one at 400000
            // is behind and one at 100000 is 200000 cm ahead.
            if (end >= position.distanceToEndCm) continue;
            // The first maneuver still ahead.
            const int32_t found = viewKindOf(plan->second, i);
            const auto offered = m_kinds.find(found);
            // The subtraction cannot wrap, as end is the smaller value here. A kind that is
            // switched off or not in the table gets no view.
            if (found != 0 && position.distanceToEndCm - end <= kViewRangeCm &&
                offered != m_kinds.end() && offered->second) {
                ahead = static_cast<int16_t>(i);
                kind = found;
            }
            // Only the next maneuver counts: if it has no view, a later one is not shown early in
            // its place.
            break;
        }
    }
    // Positions come far more often than the view changes, so only a change is reported.
    if (ahead == m_shown) return;
    // Has to come before m_shown and m_shownKind are replaced, because report reads them: the old
    // view goes with its own index and kind, and then the new one appears.
    if (m_shown >= 0) report(viewer::VISIBILITY_INVISIBLE);
    m_shown = ahead;
    m_shownKind = kind;
    if (m_shown >= 0) report(viewer::VISIBILITY_VISIBLE);
}

void GuidanceViewerStandIn::report(int32_t visibility) {
    // follow keeps track of the view even without a subscriber. One who subscribes while a view is
    // showing therefore hears first of its disappearance.
    if (!m_subscribed) return;
    // Copied into the event, since the members may already belong to the next view when a listener
    // is called.
    const int16_t maneuver = m_shown;
    const int32_t kind = m_shownKind;
    broadcastEvent([maneuver, visibility, kind](Listener& l) {
        l.onGuidanceViewWindow(maneuver, visibility, kind);
    });
}

GuidanceViewerStandIn::RequestId GuidanceViewerStandIn::setGuidanceViewVisible(
    uint8_t viewHandle, int32_t visibilityMode, Ticket ticket) {
    return request(
        "SetGuidanceViewVisible", {std::to_string(viewHandle), std::to_string(visibilityMode)},
        ticket, [] { return Reply([](Listener& l, Ticket t) { l.onSetGuidanceViewVisible(t); }); },
        [](Listener& l, Ticket t) { l.onSetGuidanceViewVisibleError(t); });
}

GuidanceViewerStandIn::RequestId GuidanceViewerStandIn::setViewKindDisplaySettingList(
    uint8_t session, int32_t scope, const std::map<int32_t, bool>& kinds, Ticket ticket) {
    std::vector<std::string> arguments{std::to_string(session), std::to_string(scope)};
    for (const auto& kind : kinds) {
        // A kind and its switch make one argument, such as "3:1" for kind 3 turned on.
        arguments.push_back(std::to_string(kind.first) + (kind.second ? ":1" : ":0"));
    }
    return request(
        "SetViewKindDisplaySettingList", std::move(arguments), ticket,
        [this, kinds] {
            // Merges into the table: kinds not named keep their setting. A view already showing is
            // not withdrawn at once, because the table is read only when follow gets a position.
            for (const auto& kind : kinds) m_kinds[kind.first] = kind.second;
            return Reply([](Listener& l, Ticket t) { l.onSetViewKindDisplaySettingList(t); });
        },
        [](Listener& l, Ticket t) { l.onSetViewKindDisplaySettingListError(t); });
}

GuidanceViewerStandIn::RequestId GuidanceViewerStandIn::setTheme(uint8_t session, int32_t theme,
                                                                 Ticket ticket) {
    return request(
        "SetTheme", {std::to_string(session), std::to_string(theme)}, ticket,
        [] { return Reply([](Listener& l, Ticket t) { l.onSetTheme(t); }); },
        [](Listener& l, Ticket t) { l.onSetThemeError(t); });
}

GuidanceViewerStandIn::RequestId GuidanceViewerStandIn::setPoiViewList(
    uint8_t session, uint8_t viewHandle, const std::map<uint16_t, uint8_t>& categories,
    Ticket ticket) {
    // Joins all categories into one argument, ordered by key as in the map: 5 with 1 and 7 with 0
    // give "5:1 7:0".
    std::string list;
    for (const auto& entry : categories)
        list += (list.empty() ? "" : " ") + std::to_string(entry.first) + ":" +
                std::to_string(entry.second);
    return request(
        "SetPoiViewList", {std::to_string(session), std::to_string(viewHandle), list}, ticket,
        [] { return Reply([](Listener& l, Ticket t) { l.onSetPoiViewList(t); }); },
        [](Listener& l, Ticket t) { l.onSetPoiViewListError(t); });
}

GuidanceViewerStandIn::RequestId GuidanceViewerStandIn::subscribeGuidanceViewWindow() {
    return request(
        "SubscribeGuidanceViewWindow", {}, nullptr,
        [this] {
            // Only opens the way for later changes; the current view is not sent again.
            m_subscribed = true;
            return Reply();
        },
        Reply());
}

GuidanceViewerStandIn::RequestId GuidanceViewerStandIn::unsubscribeGuidanceViewWindow() {
    return request(
        "UnsubscribeGuidanceViewWindow", {}, nullptr,
        [this] {
            m_subscribed = false;
            return Reply();
        },
        Reply());
}

}  // namespace qz::platform
