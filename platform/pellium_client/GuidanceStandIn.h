#pragma once

// Stand-ins of the engine's guidance and road book. The stand-in engine has no vehicle of its
// own: every guidance it starts drives a simulated vehicle along the calculated route (the
// segments the route calculation made, each ending at a maneuver, a leg ending at a waypoint),
// at the route's own speed times the demo speed. On every step (a tenth of a second of real
// time) it reports the maneuver ahead and the distance to it, and the road book the vehicle's
// position; passing a leg's end reports the waypoint, the last one the destination, after
// which guidance ends by itself (status inactive). Maneuvers are the same for the same route:
// turns, a roundabout exit, the waypoints and the destination, with road names and lanes.
// A start on another route during a drive, or on the guided one as its update, reports the
// active route changed (a route taken); the vehicle leaving the route (the positioning's
// "off_route" request) reports it off route, and a second later the route taken anew from
// where the vehicle is (the stand-in's recalculation keeps the route as it is).

#include "ServiceStandIn.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qz::platform {

class GuidanceStandIn final : public ServiceStandIn<sdk::com::quellor::pellium::guidance::Guidance> {
public:
    using SessionHandle = sdk::com::quellor::pellium::guidance::SessionHandle;
    using RouteHandle = sdk::com::quellor::pellium::guidance::RouteHandle;
    using RouteCalculationMode = sdk::com::quellor::pellium::guidance::RouteCalculationMode;
    using Maneuver = sdk::com::quellor::pellium::guidance::Maneuver;

    static constexpr std::chrono::milliseconds kStep{100};

    explicit GuidanceStandIn(EngineCore& core);
    ~GuidanceStandIn() override;

    void detach() override;

    RequestId setRouteCalculationMode(SessionHandle session, const RouteCalculationMode& mode,
                                      Ticket ticket) override;
    RequestId startGuidance(SessionHandle session, RouteHandle route,
                            const std::vector<int32_t>& options, Ticket ticket) override;
    RequestId stopGuidance(SessionHandle session, int32_t flag, Ticket ticket) override;
    RequestId getManeuversList(uint16_t count, uint16_t firstIndex, Ticket ticket) override;
    // The forks the road book names (as "Fork <n>"): each keeps left, on the left of two lanes.
    // An id of no fork answers an error.
    RequestId getDecisionPointInfo(const std::vector<std::vector<uint8_t>>& locationIds,
                                   Ticket ticket) override;
    // Voice guidance: while on, the drive speaks an announcement for the maneuver ahead as it
    // comes within 2 km and within 500 m, and one at every waypoint and at the destination,
    // through the speech output the BL lent (journaled under "tts::TtsEngine").
    RequestId setVoiceGuidance(bool on, const std::string& text, Ticket ticket) override;
    RequestId setVoiceOutputState(int32_t state) override;
    RequestId setAnnouncementLevel(SessionHandle session, int32_t level) override;
    // Recorded with its values (session, lane guidance, second, third, level) and answered; the
    // stand-in's announcements do not change with it.
    RequestId setAnnouncementConfig(SessionHandle session,
                                    const sdk::com::quellor::pellium::guidance::AnnouncementConfig& config,
                                    Ticket ticket) override;
    // Repeats the last announcement while guidance drives.
    RequestId retriggerAcousticOutput(int32_t which) override;
    // Recorded only: the stand-in's arrival figures come from the road book.
    RequestId requestArrivalUpdate(int32_t which) override;

    RequestId subscribeGuidanceStatusChanged() override;
    RequestId unsubscribeGuidanceStatusChanged() override;
    RequestId subscribeGuidanceManeuverInfo() override;
    RequestId unsubscribeGuidanceManeuverInfo() override;
    RequestId subscribeWaypointReached() override;
    RequestId unsubscribeWaypointReached() override;
    RequestId subscribeActiveRouteChanged() override;
    RequestId unsubscribeActiveRouteChanged() override;

    // How long after leaving the route the vehicle is guided on it again.
    static constexpr std::chrono::milliseconds kRerouteDelay{1000};

    // The maneuvers of a route, one per segment end, in driving order.
    static std::vector<Maneuver> maneuversOf(const RoutePlan& plan);
    // What voice guidance says of a maneuver at a distance in metres.
    static std::string announcementOf(const Maneuver& maneuver, uint32_t metres);
    // The distances before a maneuver at which it is announced, farthest first (cm).
    static const std::vector<uint32_t>& announcementDistancesCm();

private:
    enum Notification { STATUS, MANEUVER, WAYPOINT, ACTIVE_ROUTE };

    RequestId subscription(const char* operation, Notification which, bool on);
    // Engine thread.
    void endDrive();
    void step(uint32_t drive);
    void publishStatus(int32_t status);
    void publishActiveRouteChange(int32_t cause);
    void leaveRoute();
    void announceAhead(std::size_t maneuver, uint32_t toManeuverCm);
    void announce(const std::string& text);

    void postAfter(std::chrono::milliseconds delay, std::function<void()> job);
    void runTimer();

    // Engine thread only.
    std::map<Notification, bool> m_subscribed;
    bool m_driving = false;
    RouteHandle m_route = 0;
    RoutePlan m_plan;
    double m_elapsedS = 0;
    std::size_t m_legsPassed = 0;
    // A drive stopped short of its end, and the demo positions set by then.
    bool m_stopped = false;
    uint32_t m_stoppedPlacements = 0;
    // Counts up with every drive, so that the steps of an ended one do nothing.
    uint32_t m_drive = 0;
    bool m_voiceGuidance = false;
    // The maneuver last announced and the nearest of its distances already said (-1 none).
    std::size_t m_voiceManeuver = static_cast<std::size_t>(-1);
    int m_voiceStage = -1;

    std::mutex m_timerMutex;
    std::condition_variable m_timerWake;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_timers;
    bool m_timerStopping = false;
    std::thread m_timerThread;
};

class RoadbookStandIn final : public ServiceStandIn<sdk::com::quellor::pellium::roadbook::Roadbook> {
public:
    using RouteHandle = sdk::com::quellor::pellium::roadbook::RouteHandle;
    using RouteUid = sdk::com::quellor::pellium::roadbook::RouteUid;

    explicit RoadbookStandIn(EngineCore& core);

    // Travel times are proportional to the distance, at the route's average speed.
    RequestId getRemainingTravelTime(RouteHandle route, const RouteUid& uid, int32_t timeMode,
                                     const std::vector<uint32_t>& distancesCm,
                                     Ticket ticket) override;
    // Points of a known route lie on a straight line going north-east from the start.
    RequestId getGeoPosition(RouteHandle route, const RouteUid& uid,
                             const std::vector<uint32_t>& distancesCm, Ticket ticket) override;
    // The roads of each stretch (those a segment of the route shares with it); an error for a
    // route the engine does not have.
    RequestId getLocation(RouteHandle route, const RouteUid& uid,
                          const std::vector<sdk::com::quellor::pellium::roadbook::RouteSection>& sections,
                          Ticket ticket) override;
    // Searches the motorway stretch of the route's road book (its entry, its exits).
    RequestId searchLocationsOfTypes(RouteHandle route, int32_t routePathRole,
                                     const std::vector<int32_t>& forwardTypes,
                                     const std::vector<int32_t>& backwardTypes,
                                     const sdk::com::quellor::pellium::roadbook::LocationSearch& search,
                                     Ticket ticket) override;
    RequestId subscribeVehiclePositionInformation() override;
    RequestId unsubscribeVehiclePositionInformation() override;
    // The whole road book of the route comes with the confirmation (range 0 for every type
    // asked for); the route's road book does not change afterwards. Under role 2 it is the
    // route's traffic alternative's (its start only), an error while the route has none.
    static constexpr int32_t kTrafficAlternativeRole = 2;
    RequestId subscribe(RouteHandle route, int32_t routePathRole,
                        const std::vector<int32_t>& elementTypes,
                        const std::pair<int32_t, int32_t>& range, Ticket ticket) override;
    RequestId unsubscribe(uint32_t subscriptionHandle, Ticket ticket) override;
    RequestId registerProgress() override;
    RequestId unregisterProgress() override;
    RequestId registerSubscriptionUpdate() override;
    RequestId unregisterSubscriptionUpdate() override;

    using ProgressInformation = sdk::com::quellor::pellium::roadbook::ProgressInformation;
    // The road book of a route for the given element types, in the order asked: the start of
    // the route, a road name per segment, a maneuver at every segment end (numbered as
    // GetManeuversList numbers them) and a waypoint at every leg end (numbered from the start
    // location, 0); the blockages the route still runs through (each once, with the road
    // where the route meets it first) from the core's blockings.
    static std::vector<ProgressInformation> roadBookOf(const RoutePlan& plan,
                                                      const std::vector<int32_t>& elementTypes,
                                                      const EngineCore* core = nullptr);

private:
    RequestId flag(const char* operation, bool& which, bool on);

    // Engine thread only.
    bool m_positionSubscribed = false;
    bool m_progressRegistered = false;
    bool m_updateRegistered = false;
    uint32_t m_lastSubscription = 0;
    std::map<uint32_t, RouteHandle> m_subscriptions;
};

// The guidance views of a drive: a junction view for a turn and an intersection map for a
// roundabout, reported visible while the vehicle is within kViewRangeCm of the maneuver and
// invisible once it is passed or the drive ends; only for the view kinds the BL leaves on.
class GuidanceViewerStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::guidanceviewer::GuidanceViewer> {
public:
    static constexpr uint32_t kViewRangeCm = 200000;

    explicit GuidanceViewerStandIn(EngineCore& core);
    ~GuidanceViewerStandIn() override;

    RequestId setGuidanceViewVisible(uint8_t viewHandle, int32_t visibilityMode,
                                     Ticket ticket) override;
    RequestId setViewKindDisplaySettingList(uint8_t session, int32_t scope,
                                            const std::map<int32_t, bool>& kinds,
                                            Ticket ticket) override;
    RequestId setTheme(uint8_t session, int32_t theme, Ticket ticket) override;
    RequestId setPoiViewList(uint8_t session, uint8_t viewHandle,
                             const std::map<uint16_t, uint8_t>& categories, Ticket ticket) override;
    RequestId subscribeGuidanceViewWindow() override;
    RequestId unsubscribeGuidanceViewWindow() override;

    // The view kind of maneuver `index` of a route plan, 0 for none.
    static int32_t viewKindOf(const RoutePlan& plan, std::size_t index);

private:
    void follow(const DrivePosition& position);
    void report(int32_t visibility);

    // Engine thread only.
    bool m_subscribed = false;
    std::map<int32_t, bool> m_kinds;
    // The maneuver whose view is shown (-1 none) and its kind.
    int16_t m_shown = -1;
    int32_t m_shownKind = 0;
};

// The meta information of a route's maneuvers, read from the same maneuvers GetManeuversList
// gives: type, direction, intersection, where the maneuver lies (the end of its segment), the
// lanes before it, and a roundabout's exit angle.
class GuidanceExportedStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::guidance::GuidanceExported> {
public:
    using RouteHandle = sdk::com::quellor::pellium::guidance::RouteHandle;
    using ManeuverMetaInfo = sdk::com::quellor::pellium::guidance::ManeuverMetaInfo;

    explicit GuidanceExportedStandIn(EngineCore& core);

    RequestId getManeuverMetaInfoListExported(RouteHandle route,
                                              const std::vector<uint16_t>& maneuverIndices,
                                              Ticket ticket) override;

    // The meta information of maneuver `index` of a route plan (false: no such maneuver).
    static bool metaInfoOf(const RoutePlan& plan, std::size_t index, ManeuverMetaInfo& info);
};

// Where a route runs on the map's motorway, as distances to the route's end (from the entry
// down to the exit); false when it does not use the motorway.
bool motorwaySpanOf(const RoutePlan& plan, uint32_t& entryToEndCm, uint32_t& exitToEndCm);
// The toll booth of a route's motorway stretch, kTollBoothBeforeExitCm before the exit it
// leaves by (the fee for the stretch is paid there): its name ("Toll <exit>", also its location
// id) and distance to the route's end; false without a stretch long enough to hold it.
constexpr uint32_t kTollBoothBeforeExitCm = 50000;
bool tollBoothOf(const RoutePlan& plan, std::string& name, uint32_t& positionCm);

}  // namespace qz::platform
