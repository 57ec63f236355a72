#pragma once

// The engine's route guidance on a calculated route. A session sets the route calculation mode
// and starts guidance on a route handle; from then on the engine reports the guidance status,
// the next maneuver (its handle and distance), every waypoint it reaches and every change of
// the route it guides (the vehicle off the route, a route taken), to the listeners
// that subscribed to those notifications. The maneuvers themselves are read by index. Every
// request returns at once; its answer (on<Op>, on<Op>Error or on<Op>NotProcessed, with the
// caller's ticket) reaches every listener through its queue (listener protocol of
// pellium/common/Session.h).

#include "pellium/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium::guidance {

typedef uint8_t SessionHandle;
typedef uint8_t RouteHandle;

// The guidance status notification's values.
enum GuidanceStatus : int32_t {
    GUIDANCE_STATUS_NONE = 0,
    GUIDANCE_STATUS_INACTIVE = 0x60,
    GUIDANCE_STATUS_ACTIVE = 0x61,
};

// Why the engine's active route changed (ActiveRouteChanged): the vehicle left the guided
// route; a route the engine now guides instead of the one before, or the guided route taken
// anew after a recalculation (an alternative or a recalculated route taken).
enum ActiveRouteChangeCause : int32_t {
    ACTIVE_ROUTE_CHANGE_ROUTE_TAKEN = 0x210,
    ACTIVE_ROUTE_CHANGE_OFF_ROUTE = 0x211,
};

// Options of StartGuidance.
enum StartGuidanceOption : int32_t {
    START_OPTION_UPDATE_GUIDED_ROUTE = 0x9001,
    START_OPTION_AUTONOMOUS_DRIVING = 0x9002,
};

// How the next guidance follows the route: mode 1 with a flag the engine reads as reroute or,
// on a simulated vehicle, as demo driving.
struct RouteCalculationMode {
    uint8_t mode = 1;
    uint8_t flag = 0;
};

// One detail of a maneuver: the engine's maneuver type (16 destination, 17 waypoint, 54
// leaving a roundabout, ...), direction (112 straight on, 128 left, 131 right, ...) and the
// roundabout exit (0 none).
struct ManeuverDetail {
    int32_t type = 0;
    int32_t direction = 0;
    uint16_t roundaboutExit = 0;
};

// The direction of one lane and whether it follows the route (flag 3). Codes: 1 U-turn left,
// 2 U-turn right, 3 right one, 4 right two, 5 right three, 6 ahead, 7 left three, 8 left two,
// 9 left one.
struct LaneDirection {
    int32_t code = 0;
    int32_t flag = 0;
};

// One lane before the maneuver: kind 1 is a lane; recommendation 1 not, 2 recommended, 3 best
// recommended; the lane kinds (1 and 2 high-occupancy, 10 cash toll, 11 electronic toll).
struct LaneRecord {
    int32_t kind = 1;
    int32_t recommendation = 1;
    std::vector<int32_t> laneKinds;
    std::vector<LaneDirection> directions;
};

struct Maneuver {
    std::string roadNumberAfter;
    std::string roadNameAfter;
    std::string intersectionName;
    std::vector<ManeuverDetail> details;
    // The maneuver's own second direction (not its details'): for squares and roundabouts
    // whether the way out lies to the right (131) or not.
    int32_t secondDirection = 131;
    // The lanes before the maneuver, left to right; empty where the road has no lane data.
    std::vector<LaneRecord> lanes;
    // Where the maneuver is: its distance to the end of the route, centimetres.
    uint32_t distanceToEndCm = 0;
};

// What the engine knows of a decision point (a fork without a maneuver of its own): the
// intersection's name and the lanes before it, left to right.
struct DecisionPointInfo {
    std::string intersectionName;
    std::vector<LaneRecord> lanes;
};

// What the announcements say beyond the maneuver itself: the lane to take (the user's lane voice
// guidance switch), two further parts the BL always has on, and the engine's detail level. The
// meaning of the last three is the engine's.
struct AnnouncementConfig {
    bool laneVoiceGuidance = false;
    bool second = true;
    bool third = true;
    int32_t level = 2;
};

class Guidance {
public:
    class IListener {
    public:
        virtual void onSetRouteCalculationMode(Ticket ticket) {}
        virtual void onSetRouteCalculationModeError(Ticket ticket) {}
        virtual void onSetRouteCalculationModeNotProcessed(Ticket ticket) {}
        virtual void onStartGuidance(Ticket ticket) {}
        virtual void onStartGuidanceError(Ticket ticket) {}
        virtual void onStartGuidanceNotProcessed(Ticket ticket) {}
        // value 1 when the stop ended demo driving.
        virtual void onStopGuidance(Ticket ticket, int32_t value) {}
        virtual void onStopGuidanceError(Ticket ticket) {}
        virtual void onStopGuidanceNotProcessed(Ticket ticket) {}
        // The maneuvers from the first index asked for, of the guided route.
        virtual void onGetManeuversList(Ticket ticket, uint16_t numberOfManeuvers,
                                        const std::vector<Maneuver>& maneuvers) {}
        virtual void onGetManeuversListError(Ticket ticket) {}
        virtual void onGetManeuversListNotProcessed(Ticket ticket) {}
        // One entry per location-id list asked for, in that order.
        virtual void onGetDecisionPointInfo(Ticket ticket, const std::vector<DecisionPointInfo>& infos) {}
        virtual void onGetDecisionPointInfoError(Ticket ticket) {}
        virtual void onGetDecisionPointInfoNotProcessed(Ticket ticket) {}
        virtual void onSetAnnouncementConfig(Ticket ticket) {}
        virtual void onSetAnnouncementConfigError(Ticket ticket) {}
        virtual void onSetAnnouncementConfigNotProcessed(Ticket ticket) {}

        // Notifications, each after its subscription.
        virtual void onGuidanceStatusChanged(int32_t status) {}
        // The maneuver ahead (-1 none) of the route and the distance to it.
        virtual void onGuidanceManeuverInfo(bool valid, RouteHandle route, int16_t maneuverHandle,
                                            int32_t distanceCm, int32_t phase, int32_t nextPhase,
                                            uint16_t calculatedNumber) {}
        virtual void onWaypointReached(bool isDestination) {}
        virtual void onActiveRouteChanged(int32_t cause) {}

        virtual void onAvailable(Guidance* service) {}
        virtual void onUnavailable(Guidance* service) {}
        virtual void onEventsPending(Guidance* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId setRouteCalculationMode(SessionHandle session,
                                              const RouteCalculationMode& mode,
                                              Ticket ticket) = 0;
    virtual RequestId startGuidance(SessionHandle session, RouteHandle route,
                                    const std::vector<int32_t>& options, Ticket ticket) = 0;
    // flag 0 a normal stop, 1 the end of demo driving.
    virtual RequestId stopGuidance(SessionHandle session, int32_t flag, Ticket ticket) = 0;
    virtual RequestId getManeuversList(uint16_t count, uint16_t firstIndex, Ticket ticket) = 0;
    // The decision points named by the road book's location ids of their items.
    virtual RequestId getDecisionPointInfo(const std::vector<std::vector<uint8_t>>& locationIds,
                                           Ticket ticket) {
        return 0;
    }

    // Voice guidance: spoken maneuver announcements on or off (the text is unused, empty),
    // the voice output state (66 on, 65 off) and how often it speaks (4 frequent, 2 normal).
    // The announcements reach the speech output the BL lent the engine client.
    virtual RequestId setVoiceGuidance(bool on, const std::string& text, Ticket ticket) {
        return 0;
    }
    virtual RequestId setVoiceOutputState(int32_t state) { return 0; }
    virtual RequestId setAnnouncementLevel(SessionHandle session, int32_t level) { return 0; }
    virtual RequestId setAnnouncementConfig(SessionHandle session, const AnnouncementConfig& config,
                                            Ticket ticket) {
        return 0;
    }
    // Speaks the current announcement again (argument 0).
    virtual RequestId retriggerAcousticOutput(int32_t which) { return 0; }
    // Asks the engine to bring its own arrival figures up to date (argument 0).
    virtual RequestId requestArrivalUpdate(int32_t which) { return 0; }

    virtual RequestId subscribeGuidanceStatusChanged() = 0;
    virtual RequestId unsubscribeGuidanceStatusChanged() = 0;
    virtual RequestId subscribeGuidanceManeuverInfo() = 0;
    virtual RequestId unsubscribeGuidanceManeuverInfo() = 0;
    virtual RequestId subscribeWaypointReached() = 0;
    virtual RequestId unsubscribeWaypointReached() = 0;
    virtual RequestId subscribeActiveRouteChanged() { return 0; }
    virtual RequestId unsubscribeActiveRouteChanged() { return 0; }

protected:
    ~Guidance() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::guidance
