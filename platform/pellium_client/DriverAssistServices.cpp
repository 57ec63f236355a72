// The ADAS and warning services. The warning stand-in knows two traffic cameras on every
// route the guidance drives: a fixed speed camera (50 km/h) 1.5 km after the start and a
// speed and red-light camera (60 km/h) 3 km after it (on a short route at two fifths and three
// quarters of it). A camera's warning comes once the
// vehicle is within the distance its type was registered with, and ends (passed) when the
// vehicle reaches it; a new route ends the warnings of the old one. Tests add warnings of
// their own through control::notify and scripted replies.

#include "ServiceStandIn.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

namespace {

namespace adas = pellium::adas;

// The horizon: its subscriptions are taken; positions and branch lists come from tests
// (control::notify).
class AdasBranchStandIn final : public ServiceStandIn<adas::AdasBranch> {
public:
    explicit AdasBranchStandIn(EngineCore& core) : ServiceStandIn(core, "adas::AdasBranch") {}

    // The four subscription calls go straight to recorded(). They keep no state in this class, so
    // subscribing twice or unsubscribing first makes no difference here.
    RequestId subscribeCurrentPositionReference() override {
        return recorded("SubscribeCurrentPositionReference");
    }
    RequestId unsubscribeCurrentPositionReference() override {
        return recorded("UnsubscribeCurrentPositionReference");
    }
    RequestId subscribeCurrentBranches() override {
        return recorded("SubscribeCurrentBranches");
    }
    RequestId unsubscribeCurrentBranches() override {
        return recorded("UnsubscribeCurrentBranches");
    }
};

// Traffic on the horizon's links: clients get ids from 1 up; an unknown id is answered with the
// error; every link asked for comes back without traffic.
class AdasTrafficStandIn final : public ServiceStandIn<adas::AdasTraffic> {
public:
    explicit AdasTrafficStandIn(EngineCore& core) : ServiceStandIn(core, "adas::AdasTraffic") {}

    // Ids count upwards and are not handed out again after an unregister: with clients 1 and 2,
    // removing 1 and registering anew gives 3.
    RequestId ClientRegister(Ticket ticket) override {
        return request(
            "ClientRegister", {}, ticket,
            [this] {
                // Incremented inside the job, on the engine thread, so two registrations in quick
                // succession cannot draw the same id.
                const uint32_t id = ++m_lastClient;
                m_clients.push_back(id);
                return Reply([id](Listener& l, Ticket t) { l.onClientRegister(t, id); });
            },
            [](Listener& l, Ticket t) { l.onClientRegisterNotProcessed(t); });
    }

    RequestId ClientUnregister(uint32_t clientId, Ticket ticket) override {
        return request(
            "ClientUnregister", {std::to_string(clientId)}, ticket,
            [this, clientId] {
                // The id is erased on success, so a second unregister of the same id takes the
                // error path.
                const auto known = std::find(m_clients.begin(), m_clients.end(), clientId);
                if (known == m_clients.end()) {
                    return Reply([](Listener& l, Ticket t) { l.onClientUnregisterError(t); });
                }
                m_clients.erase(known);
                return Reply([](Listener& l, Ticket t) { l.onClientUnregister(t); });
            },
            [](Listener& l, Ticket t) { l.onClientUnregisterNotProcessed(t); });
    }

    // Checks the client id and nothing more. The two id lists appear in the journal as counts and
    // are not captured by the job, so the scope has no effect on later answers.
    RequestId SetUpdateScope(uint32_t clientId, const std::vector<uint64_t>& firstIds,
                             const std::vector<uint64_t>& secondIds, Ticket ticket) override {
        return request(
            "SetUpdateScope",
            {std::to_string(clientId), std::to_string(firstIds.size()),
             std::to_string(secondIds.size())},
            ticket,
            [this, clientId] {
                if (std::find(m_clients.begin(), m_clients.end(), clientId) == m_clients.end()) {
                    return Reply([](Listener& l, Ticket t) { l.onSetUpdateScopeError(t, 0); });
                }
                return Reply([](Listener& l, Ticket t) { l.onSetUpdateScope(t); });
            },
            [](Listener& l, Ticket t) { l.onSetUpdateScopeNotProcessed(t); });
    }

    RequestId GetLinkTraffic(const std::vector<uint64_t>& linkIds, Ticket ticket) override {
        return request(
            "GetLinkTraffic", {std::to_string(linkIds.size())}, ticket,
            [linkIds] {
                // The result has one element per requested link, in the same order and with
                // duplicates kept; fields other than the link id stay at their defaults. An empty
                // request gives an empty list.
                std::vector<adas::LinkTraffic> links(linkIds.size());
                for (std::size_t i = 0; i < linkIds.size(); ++i) links[i].m_LinkId = linkIds[i];
                return Reply([links](Listener& l, Ticket t) { l.onGetLinkTraffic(t, links); });
            },
            [](Listener& l, Ticket t) { l.onGetLinkTrafficNotProcessed(t); });
    }

    RequestId subscribeTrafficUpdate() override {
        return recorded("SubscribeTrafficUpdate");
    }
    RequestId unsubscribeTrafficUpdate() override {
        return recorded("UnsubscribeTrafficUpdate");
    }

private:
    // Engine thread only.
    uint32_t m_lastClient = 0;
    // The ids registered at present; SetUpdateScope and ClientUnregister accept no others.
    std::vector<uint32_t> m_clients;
};

namespace warning = pellium::warning;

// Keeps three separate sets: registrations, which decide how early a camera is announced; cameras,
// which belong to the current route; and custom hotspots, which are stored but never announced by
// follow. Requests change the registrations and hotspots, while the drive's steps replace the
// cameras and move their states.
class WarningStandIn final : public ServiceStandIn<warning::Warning> {
public:
    explicit WarningStandIn(EngineCore& core) : ServiceStandIn(core, "warning::Warning") {
        // Set before the engine thread runs any job; the services outlive the thread.
        core.warningObserver() = [this](const DrivePosition& position) { follow(position); };
    }

    RequestId registerWarnings(const std::vector<warning::RegistrationEntry>& entries,
                               Ticket ticket) override {
        // One text per entry, with the fields joined by colons: type 4, distance 500, zeros in
        // both reserved fields and flags 1 give "4:500:0:0:1".
        std::vector<std::string> arguments;
        for (const auto& e : entries) {
            arguments.push_back(std::to_string(e.m_WarningType) + ":" + std::to_string(e.m_Distance) +
                                ":" + std::to_string(e.m_Reserved1) + ":" +
                                std::to_string(e.m_Reserved2) + ":" + std::to_string(e.m_Flags));
        }
        return request(
            "Register", arguments, ticket,
            [this, entries] {
                // Ids start at 1. Each call makes a registration of its own, even with equal
                // entries, so each has to be unregistered by its own id.
                const int32_t id = ++m_lastRegistration;
                m_registrations[id] = entries;
                return Reply([id](Listener& l, Ticket t) { l.onRegister(t, id); });
            },
            [](Listener& l, Ticket t) { l.onRegisterNotProcessed(t); });
    }

    RequestId unregisterWarnings(int32_t registrationId, Ticket ticket) override {
        return request(
            "Unregister", {std::to_string(registrationId)}, ticket,
            [this, registrationId] {
                // erase returns the number of removed elements, so 0 means the id was unknown or
                // already unregistered.
                if (m_registrations.erase(registrationId) == 0) {
                    return Reply([](Listener& l, Ticket t) { l.onUnregisterError(t); });
                }
                return Reply([](Listener& l, Ticket t) { l.onUnregister(t); });
            },
            [](Listener& l, Ticket t) { l.onUnregisterNotProcessed(t); });
    }

    RequestId getWarningData(uint64_t warningId, Ticket ticket) override {
        return request(
            "GetWarningData", {std::to_string(warningId)}, ticket,
            [this, warningId] {
                // Looks among the cameras of the current route only. An id from an earlier route
                // or of a custom hotspot gets the error.
                const auto known = m_cameras.find(warningId);
                if (known == m_cameras.end()) {
                    return Reply([](Listener& l, Ticket t) { l.onGetWarningDataError(t); });
                }
                const warning::WarningData data = known->second.data;
                return Reply([data](Listener& l, Ticket t) { l.onGetWarningData(t, data); });
            },
            [](Listener& l, Ticket t) { l.onGetWarningDataNotProcessed(t); });
    }

    RequestId addCustomHotspot(const warning::CustomHotspotData& hotspot, Ticket ticket) override {
        return request(
            "AddCustomHotspot", {hotspotText(hotspot)}, ticket,
            [this, hotspot] {
                // The counter fills the low bits under the base, so the first hotspot gets
                // 0xC500000000000001. Camera ids are built from a 32-bit uid shifted by 16 and so
                // leave the top 16 bits zero, which keeps the two ranges apart.
                const uint64_t id = CUSTOM_HOTSPOT_BASE | ++m_lastHotspot;
                m_hotspots[id] = hotspot;
                return Reply([id](Listener& l, Ticket t) { l.onAddCustomHotspot(t, id); });
            },
            [](Listener& l, Ticket t) { l.onAddCustomHotspotNotProcessed(t); });
    }

    RequestId updateCustomHotspot(uint64_t warningId, const warning::CustomHotspotData& hotspot,
                                  Ticket ticket) override {
        return request(
            "UpdateCustomHotspot", {std::to_string(warningId), hotspotText(hotspot)}, ticket,
            [this, warningId, hotspot] {
                // An update never creates a hotspot; the id must come from addCustomHotspot and
                // stays the same afterwards.
                const auto known = m_hotspots.find(warningId);
                if (known == m_hotspots.end()) {
                    return Reply([](Listener& l, Ticket t) { l.onUpdateCustomHotspotError(t); });
                }
                known->second = hotspot;
                return Reply([](Listener& l, Ticket t) { l.onUpdateCustomHotspot(t); });
            },
            [](Listener& l, Ticket t) { l.onUpdateCustomHotspotNotProcessed(t); });
    }

    RequestId removeCustomHotspots(const std::vector<uint64_t>& warningIds, Ticket ticket) override {
        std::vector<std::string> arguments;
        for (uint64_t id : warningIds) arguments.push_back(std::to_string(id));
        return request(
            "RemoveCustomHotspots", arguments, ticket,
            [this, warningIds] {
                // Unknown or repeated ids are passed over, and the request still succeeds.
                for (uint64_t id : warningIds) m_hotspots.erase(id);
                return Reply([](Listener& l, Ticket t) { l.onRemoveCustomHotspots(t); });
            },
            [](Listener& l, Ticket t) { l.onRemoveCustomHotspotsNotProcessed(t); });
    }

    // Both calls set one shared flag, not a counter: after two subscriptions a single unsubscribe
    // stops the broadcasts.
    RequestId subscribeActiveWarnings() override { return flag("SubscribeActiveWarnings", true); }
    RequestId unsubscribeActiveWarnings() override {
        return flag("UnsubscribeActiveWarnings", false);
    }

private:
    // Custom hotspot ids stay apart from the cameras' ids.
    static constexpr uint64_t CUSTOM_HOTSPOT_BASE = 0xC500000000000000ULL;

    // "kind:latitude:longitude:main:left:right:distance" for the journal.
    static std::string hotspotText(const warning::CustomHotspotData& h) {
        std::string text = std::to_string(h.HotspotKind);
        for (double value : {h.GeoPosData.latitude, h.GeoPosData.longitude, h.MainHeading,
                             h.LeftHeading, h.RightHeading}) {
            text += ":" + shortNumber(value);
        }
        return text + ":" + std::to_string(h.Distance);
    }
    static std::string shortNumber(double value) {
        // "%g" keeps six significant digits, so 48.137154 becomes "48.1372". Its longest output is
        // far shorter than the 32 characters.
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

    // A camera and its warning state. active is true between the coming status and the ended or
    // passed one, and follow keeps it up to date even while nobody is subscribed.
    struct Camera {
        warning::WarningData data;
        bool active = false;
    };

    // Subscriptions have no ticket and no answer callback, hence the null ticket and the empty
    // replies. The flag is still changed in a job, because follow reads it on the engine thread.
    RequestId flag(const char* operation, bool on) {
        return request(
            operation, {}, nullptr,
            [this, on] {
                m_subscribed = on;
                return Reply();
            },
            Reply());
    }

    // The distance (m) the type was registered with; 0 when it is not registered.
    uint32_t registeredDistance(int32_t type) const {
        // Several registrations may name the same type, and the largest distance wins: 300 and 800
        // give 800. Removing the one with 800 brings it back to 300.
        uint32_t distance = 0;
        for (const auto& registration : m_registrations) {
            for (const auto& entry : registration.second) {
                if (entry.m_WarningType == type) distance = std::max(distance, entry.m_Distance);
            }
        }
        return distance;
    }

    // Engine thread: the cameras of the route the vehicle is on.
    void placeCameras(const DrivePosition& position) {
        // The route is remembered even if no plan is found below; otherwise follow would take each
        // further step for a new route.
        m_route = position.route;
        m_uid = position.uid;
        m_cameras.clear();
        m_lastDistanceCm = 0;
        // Without a plan the length is unknown, so the route gets no cameras and follow has
        // nothing to announce.
        const auto plan = core().routePlans().find(position.route);
        if (plan == core().routePlans().end()) return;
        const uint32_t lengthCm = plan->second.lengthCm();
        // The drive starts at the route's start.
        m_lastDistanceCm = lengthCm;
        struct Placement {
            uint32_t fromStartCm;
            double share;
            float speedLimitMs;
            uint32_t cameraType;
        };
        // Distance from the start in cm, the share of the length that caps it, the limit in m/s
        // (13.9 is about 50 km/h, 16.7 about 60 km/h) and the camera type.
        const Placement placements[] = {{150000, 0.4, 13.9F, 1}, {300000, 0.75, 16.7F, 7}};
        uint64_t index = 0;
        for (const Placement& p : placements) {
            // The smaller value wins. On a 10 km route the first camera stands at 150000 cm, as 40
            // % would be 400000. On a 2 km route 40 % gives 80000 cm and the second camera stands
            // at 150000.
            const uint32_t fromStartCm =
                std::min(p.fromStartCm, static_cast<uint32_t>(lengthCm * p.share));
            Camera camera;
            // The uid sits above bit 16, the route from bit 8 and the index, from 1, at the
            // bottom: uid 5, route 1 and the first camera give 327937. The uid makes the ids
            // differ when a route handle is used again.
            camera.data.m_WarningId =
                (static_cast<uint64_t>(position.uid) << 16) | (uint64_t{position.route} << 8) | ++index;
            camera.data.m_WarningType = warning::WARNING_TRAFFICCAMERA;
            camera.data.m_RouteHandle = position.route;
            camera.data.m_Uid = position.uid;
            // Stored as the distance to the route's end in cm, to compare directly with the
            // position's distanceToEndCm: 150000 cm after the start of a 1000000 cm route is
            // 850000.
            camera.data.m_Distance = lengthCm - fromStartCm;
            warning::WarningEvent event;
            event.m_EventType = 1;
            event.m_Camera.m_SpeedLimit = p.speedLimitMs;
            event.m_Camera.m_CameraType = p.cameraType;
            camera.data.m_Events.push_back(event);
            m_cameras[camera.data.m_WarningId] = camera;
        }
    }

    // Engine thread: every step of the drive.
    void follow(const DrivePosition& position) {
        // Changes are collected over the whole step and sent as one event, so the end of an old
        // route's warnings and the first warnings of the new one can arrive together.
        std::vector<warning::ActiveWarning> changes;
        auto change = [&changes](const Camera& camera, int32_t status) {
            warning::ActiveWarning entry;
            entry.m_WarningType = camera.data.m_WarningType;
            entry.m_WarningId = camera.data.m_WarningId;
            entry.m_Status = status;
            changes.push_back(entry);
        };
        // Either value differing means a new route, so one that reuses the handle with another uid
        // is noticed.
        if (position.route != m_route || position.uid != m_uid) {
            // This must come before placeCameras, which clears the map and with it the knowledge
            // of which warnings were active.
            for (auto& known : m_cameras) {
                if (known.second.active) change(known.second, warning::WARNING_STATUS_ENDED);
            }
            placeCameras(position);
        }
        // Converted from metres to cm, and read anew at each step, so a changed registration takes
        // effect with the next position. With 0, near and crossed are both false.
        const uint32_t aheadCm = registeredDistance(warning::WARNING_TRAFFICCAMERA) * 100;
        for (auto& known : m_cameras) {
            Camera& camera = known.second;
            // Distances count down to the route's end, so a larger value lies earlier. Standing
            // exactly at the camera is no longer before it.
            const bool before = position.distanceToEndCm > camera.data.m_Distance;
            // The test of before comes first because the subtraction is unsigned and would wrap
            // once the camera is behind. With a camera at 850000 and 500 m registered, near holds
            // from 900000 down to 850001.
            const bool near = before && aheadCm > 0 &&
                              position.distanceToEndCm - camera.data.m_Distance <= aheadCm;
            // A fast drive may step over the whole stretch ahead of a camera in one go.
            const bool crossed = !before && m_lastDistanceCm > camera.data.m_Distance &&
                                 aheadCm > 0;
            // The active check makes the coming status go out once and not at each step of the
            // approach.
            if (near && !camera.active) {
                camera.active = true;
                change(camera, warning::WARNING_STATUS_COMING);
            } else if (crossed && !camera.active) {
                // Listeners still get the usual pair in order. For the camera at 850000, a step
                // from 910000 to 840000 with 500 m registered sends both at once, and active stays
                // false.
                change(camera, warning::WARNING_STATUS_COMING);
                change(camera, warning::WARNING_STATUS_PASSED);
            } else if (!near && camera.active) {
                // Still before the camera means the warning lost its ground, for example because
                // the registration was removed, and it ends. Otherwise the camera was reached and
                // counts as passed.
                camera.active = false;
                change(camera, before ? warning::WARNING_STATUS_ENDED
                                      : warning::WARNING_STATUS_PASSED);
            }
        }
        // Has to follow the loop, where crossed still needs the distance of the previous step.
        m_lastDistanceCm = position.distanceToEndCm;
        // Without a subscription the changes are dropped, not kept for later, though the cameras'
        // states have moved on.
        if (m_subscribed && !changes.empty()) {
            broadcastEvent([changes](Listener& l) { l.onActiveWarnings(changes); });
        }
    }

    // Engine thread only.
    bool m_subscribed = false;
    // The last id given out, counted up before use, so 0 is not the id of the first registration.
    int32_t m_lastRegistration = 0;
    std::map<int32_t, std::vector<warning::RegistrationEntry>> m_registrations;
    // With m_uid, names the route m_cameras was built for; follow compares both with each
    // position.
    uint8_t m_route = 0;
    uint32_t m_uid = 0;
    // The vehicle's distance to the end at the last step on this route.
    uint32_t m_lastDistanceCm = 0;
    // Keyed by warning id. The index is in the id's lowest bits, so the cameras of a route are
    // visited in the order they were placed.
    std::map<uint64_t, Camera> m_cameras;
    uint64_t m_lastHotspot = 0;
    std::map<uint64_t, warning::CustomHotspotData> m_hotspots;
};

}  // namespace

MadeService<pellium::warning::Warning> makeWarningStandIn(EngineCore& core) {
    return makeStandIn<pellium::warning::Warning, WarningStandIn>(core);
}

MadeService<pellium::adas::AdasBranch> makeAdasBranchStandIn(EngineCore& core) {
    return makeStandIn<pellium::adas::AdasBranch, AdasBranchStandIn>(core);
}

MadeService<pellium::adas::AdasTraffic> makeAdasTrafficStandIn(EngineCore& core) {
    return makeStandIn<pellium::adas::AdasTraffic, AdasTrafficStandIn>(core);
}

}  // namespace qz::platform
