// The Guidance operations the guidance controller serves, and its settings (stored at once,
// applied and persisted by the lifecycle's apply step).

#include "guidance/BLGuidanceController.h"

#include "BLGuidanceInternal.h"

#include "common/BLUnitFormatter.h"

#include <limits>

namespace bl {
namespace mgr {
namespace guidance {

namespace {

namespace GuidanceInfos = navigation::GuidanceInfos;
namespace GuidanceSettings = navigation::GuidanceSettings;
namespace GuidanceExtension = navigation::GuidanceExtension;
using Local = LocalGuidanceSettings;

// Copies the stored settings field by field into the interface record that publishSettings sends
// out. The two enum fields are plain casts of the stored numbers, without a range check. A field
// added to the settings needs a line here, in fromInterface and in sameCompared.
GuidanceSettings::GuidanceSettings toInterface(const Local::GuidanceSettings& s) {
    GuidanceSettings::GuidanceSettings r;
    r.voiceGuidanceMode = s.voiceGuidanceMode;
    r.trafficAnnouncements = s.trafficAnnouncements;
    r.trafficSignInformation = s.trafficSignInformation;
    r.tollBoothInformation = s.tollBoothInformation;
    r.borderCrossingInformation = s.borderCrossingInformation;
    r.isETA = s.isETA;
    r.isUseDestination = s.isUseDestination;
    r.dynamicRoutingPlanning = s.dynamicRoutingPlanning;
    r.voiceGuidanceFrequenceMode =
        static_cast<GuidanceSettings::VoiceGuidanceFrequenceMode>(s.voiceGuidanceFrequenceMode);
    r.trafficManual = s.trafficManual;
    r.speedLimit = s.speedLimit;
    r.crossPointDisplayed = s.crossPointDisplayed;
    r.audioTone = static_cast<GuidanceSettings::AudioTone>(s.audioTone);
    return r;
}

// The reverse direction, for settings arriving from the HMI. The result starts from a default
// record and replaces the stored settings as a whole, so a field not copied here would fall back
// to its default with each update.
Local::GuidanceSettings fromInterface(const GuidanceSettings::GuidanceSettings& r) {
    Local::GuidanceSettings s;
    s.voiceGuidanceMode = r.voiceGuidanceMode;
    s.trafficAnnouncements = r.trafficAnnouncements;
    s.trafficSignInformation = r.trafficSignInformation;
    s.tollBoothInformation = r.tollBoothInformation;
    s.borderCrossingInformation = r.borderCrossingInformation;
    s.isETA = r.isETA;
    s.isUseDestination = r.isUseDestination;
    s.dynamicRoutingPlanning = r.dynamicRoutingPlanning;
    s.voiceGuidanceFrequenceMode = static_cast<std::int32_t>(r.voiceGuidanceFrequenceMode);
    s.trafficManual = r.trafficManual;
    s.speedLimit = r.speedLimit;
    s.crossPointDisplayed = r.crossPointDisplayed;
    s.audioTone = static_cast<std::int32_t>(r.audioTone);
    return s;
}

// Every field but borderCrossingInformation.
bool sameCompared(const Local::GuidanceSettings& a, const Local::GuidanceSettings& b) {
    // Equality here decides whether an update raises m_settingsChanged. A field left out is still
    // stored, but a change of it alone starts no apply and is published with whichever apply comes
    // next.
    return a.voiceGuidanceMode == b.voiceGuidanceMode &&
           a.trafficAnnouncements == b.trafficAnnouncements &&
           a.trafficSignInformation == b.trafficSignInformation &&
           a.tollBoothInformation == b.tollBoothInformation && a.isETA == b.isETA &&
           a.isUseDestination == b.isUseDestination &&
           a.dynamicRoutingPlanning == b.dynamicRoutingPlanning &&
           a.voiceGuidanceFrequenceMode == b.voiceGuidanceFrequenceMode &&
           a.trafficManual == b.trafficManual && a.speedLimit == b.speedLimit &&
           a.crossPointDisplayed == b.crossPointDisplayed && a.audioTone == b.audioTone;
}

GuidanceExtension::GuidanceExtensionSettings toInterface(const Local::GuidanceExtensionSettings& s) {
    GuidanceExtension::GuidanceExtensionSettings r;
    r.laneVoiceGuidanceEnabled = s.laneVoiceGuidanceEnabled;
    r.cityHighwayEntranceViewEnabled = s.cityHighwayEntranceViewEnabled;
    r.intersectionInfoMode = static_cast<GuidanceExtension::DisplayMode>(s.intersectionInfoMode);
    r.localRoadSignsMode = static_cast<GuidanceExtension::DisplayMode>(s.localRoadSignsMode);
    r.intersectionVoiceGuidanceMode =
        static_cast<GuidanceExtension::IntersectionVoiceGuidanceMode>(s.intersectionVoiceGuidanceMode);
    return r;
}

// The record also brings the HMI's own intersectionVoiceGuidanceMode along;
// UpdateGuidanceExtensionSettings puts the derived level back before it keeps the rest.
Local::GuidanceExtensionSettings fromInterface(const GuidanceExtension::GuidanceExtensionSettings& r) {
    Local::GuidanceExtensionSettings s;
    s.laneVoiceGuidanceEnabled = r.laneVoiceGuidanceEnabled;
    s.cityHighwayEntranceViewEnabled = r.cityHighwayEntranceViewEnabled;
    s.intersectionInfoMode = static_cast<std::int32_t>(r.intersectionInfoMode);
    s.localRoadSignsMode = static_cast<std::int32_t>(r.localRoadSignsMode);
    s.intersectionVoiceGuidanceMode = static_cast<std::int32_t>(r.intersectionVoiceGuidanceMode);
    return s;
}

// The voice level is compared too, although the HMI's value for it is not kept. If LEVEL_1 is
// stored and the HMI sends LEVEL_3 with all else equal, the records differ, an apply becomes due,
// and that apply publishes the derived level again.
bool sameExtension(const Local::GuidanceExtensionSettings& a,
                   const Local::GuidanceExtensionSettings& b) {
    return a.laneVoiceGuidanceEnabled == b.laneVoiceGuidanceEnabled &&
           a.cityHighwayEntranceViewEnabled == b.cityHighwayEntranceViewEnabled &&
           a.intersectionInfoMode == b.intersectionInfoMode &&
           a.localRoadSignsMode == b.localRoadSignsMode &&
           a.intersectionVoiceGuidanceMode == b.intersectionVoiceGuidanceMode;
}

}  // namespace

// -- Answered at once -----------------------------------------------------------------------

void BLGuidanceController::GetVersion(Call<Guidance::GetVersionRecord> call) {
    m_logContext.debug("ERROR: GetVersion not implemented");
    // 0.0.0 with an empty text.
    answer(call);
}

void BLGuidanceController::RestartGuidanceToLastDestination(
    Call<RestartGuidanceToLastDestinationRecord> call) {
    m_logContext.debug("ERROR: RestartGuidanceToLastDestination not implemented");
    answer(call);
}

void BLGuidanceController::SetSpeedLimitData(Call<SetSpeedLimitDataRecord> call) {
    m_logContext.debug("ERROR: SetSpeedLimitData not implemented");
    answer(call);
}

void BLGuidanceController::SpeakSamplePhrase(Call<SpeakSamplePhraseRecord> call) {
    m_logContext.debug("ERROR: SpeakSamplePhrase not implemented");
    answer(call);
}

void BLGuidanceController::SpeakPoiAlert(Call<SpeakPoiAlertRecord> call) {
    m_logContext.debug("ERROR: SpeakPoiAlert not implemented");
    answer(call);
}

void BLGuidanceController::UpdateSafetyGuidanceSettings(
    Call<UpdateSafetyGuidanceSettingsRecord> call) {
    m_logContext.debug("ERROR: UpdateSafetyGuidanceSettings not implemented");
    answer(call);
}

void BLGuidanceController::UpdateSafetyCameraSettings(Call<UpdateSafetyCameraSettingsRecord> call) {
    m_logContext.debug("ERROR: UpdateSafetyCameraSettings not implemented");
    answer(call);
}

// -- Start and stop -------------------------------------------------------------------------

void BLGuidanceController::StartGuidance(Call<StartGuidanceRecord> call) {
    // The call is kept rather than answered here, because the outcome may come later. Without a
    // usable route it waits for a calculation; with one, guidance starts at once. It is failed
    // here when neither a calculation nor the start gets under way.
    m_logContext.debug("receive StartGuidance call");
    // An earlier call still waiting is answered not processed as its handle goes.
    m_pendingStartGuidanceCall = call;
    // Without a route controller this is an empty pointer, which takes the same branch as a
    // missing route.
    const RouteContainerPtr route =
        m_routeController != nullptr ? m_routeController->getCurrentRoute() : RouteContainerPtr();
    // A route container with handle 0 counts as no route, just as onGuidanceManeuverInfo ignores
    // route 0.
    if (!route || route->getRouteHandle() == 0) {
        // No route yet: the current location is listed for a set of routes, and the call
        // waits for the route the HMI adopts from it (newRouteAvailable starts guidance).
        if (m_routeController == nullptr ||
            !m_routeController->startRouteCalculationFromCurrentPosition()) {
            m_logContext.debug("StartGuidance: no calculated route and no current location");
            qz::comm::failCall(m_pendingStartGuidanceCall);
        }
        return;
    }
    // A new start replaces the guidance running: its tracking starts over.
    if (m_guidedRoute) resetTracking();
    // startGuidance returns nothing that is looked at; m_startAfterMode is read right after it to
    // tell whether the start is under way. If it is not set, the waiting call fails and no
    // guidance info goes out.
    startGuidance(route);
    if (!m_startAfterMode) {
        qz::comm::failCall(m_pendingStartGuidanceCall);
        return;
    }
    // The second argument is 0 on this start path and 1 wherever guidance is stopped or replaced
    // by a new calculation.
    sendGuidanceInfo(0, 0);
}

// Unlike StartGuidance, this call does not wait: success means that the calculation was accepted,
// not that guidance is running. The calculation is requested first, so a refusal returns before
// the running guidance is touched.
void BLGuidanceController::StartRouteCalculationAndGuidance(
    Call<StartRouteCalculationAndGuidanceRecord> call) {
    m_logContext.debug("receive StartRouteCalculationAndGuidance call");
    if (m_routeController == nullptr || !m_routeController->startRouteCalculationFromCurrentPosition()) {
        m_logContext.error("startRouteCalculationWithCurrentLocation error");
        qz::comm::failCall(call);
        return;
    }
    // Only an accepted calculation ends the guidance of the old route, and the head unit is told
    // so after the clean-up.
    if (m_guidedRoute) {
        cleanUpGuidance();
        sendGuidanceInfo(0, 1);
    }
    // Set after the calculation was accepted, so that a refused request leaves no automatic start
    // armed for some later route.
    m_startGuidanceAfterCalculation = true;
    answer(call);
}

// Three outcomes: with no guided route the call succeeds at once, without the engine interface the
// stop is done locally and the call fails, and otherwise the call is kept for the engine's reply
// while the stop runs.
void BLGuidanceController::StopGuidance(Call<StopGuidanceRecord> call) {
    m_logContext.debug("receive StopGuidance call");
    if (!m_guidedRoute) {
        // Cleared even though nothing is running, so that the stored state agrees with the
        // request. Stopping twice is therefore no error for the caller.
        persistGuidanceActive(false);
        m_logContext.warn("StopGuidance: no guidance running. Ignore this!");
        answer(call);
        return;
    }
    if (m_guidanceControl == nullptr) {
        // No engine reply can come; the head unit still hears the stop.
        sendGuidanceInfo(0, 1);
        stopRouteGuidance();
        Call<StopGuidanceRecord> failed = call;
        qz::comm::failCall(failed);
        return;
    }
    // Kept before stopRouteGuidance is entered, so the call is already in place should the
    // engine's reply arrive while the stop is being carried out.
    m_pendingStopGuidanceCall = call;
    sendGuidanceInfo(0, 1);
    stopRouteGuidance();
}

// Asks the engine directly instead of going through stopRouteGuidance, so m_guidedRoute is not
// released here. Without the engine interface nothing is sent to the head unit either, yet the
// call still succeeds.
void BLGuidanceController::StopGuidanceNoCancelRoute(Call<StopGuidanceNoCancelRouteRecord> call) {
    if (m_guidanceControl != nullptr) {
        sendGuidanceInfo(0, 1);
        m_guidanceControl->stopGuidance(m_sessionHandle, 0, nullptr);
    }
    // Answered once the stop is asked for: nobody waits for the engine's status.
    answer(call);
}

// Despite its name this neither calls the engine nor drops the guided route, in contrast to the
// StopGuidance operation. It mutes the voice and publishes the Carplay attribute.
void BLGuidanceController::stopGuidance() {
    m_logContext.debug("stopGuidance");
    if (m_tts != nullptr) m_tts->setMute(true);
    // m_demoRunning may be unset; the attribute is then false, and the empty function is not
    // called.
    setAttributeCarplay({m_demoRunning && m_demoRunning()});
}

// The reroute choice goes to the engine alone. It is not written to m_guidanceSettings, so the
// settings publishing and persisting do not carry it.
void BLGuidanceController::SetRerouteOption(Call<SetRerouteOptionRecord> call) {
    if (m_guidanceControl != nullptr) {
        m_guidanceControl->setRouteCalculationMode(
            m_sessionHandle, {1, static_cast<std::uint8_t>(call->m_Argument.isReroute)}, nullptr);
    }
    answer(call);
}

void BLGuidanceController::stopNavi(Call<stopNaviRecord> call) {
    // Guidance goes on; only the voice is muted.
    if (m_tts != nullptr) m_tts->setMute(true);
    answer(call);
}

void BLGuidanceController::IsUpdateGuidedRoute(Call<IsUpdateGuidedRouteRecord> call) {
    const auto& argument = call->m_Argument;
    // The engine is asked only if the HMI wants the update, guidance is active and the handle is
    // that of the guided route. With route 5 guided, a request for route 7 does nothing and is
    // still answered with success.
    if (argument.guidedRouteChangeMode == GuidanceInfos::GuidedRouteChangeMode::WITH_UPDATE_GUIDED_ROUTE &&
        isGuidanceActive() && m_guidedRoute &&
        m_guidedRoute->getRouteHandle() == argument.routeHandle) {
        if (m_guidanceControl != nullptr) {
            // This starts guidance on the route already guided, with an option marking it as an
            // update. The option list is built afresh for this start, so running autonomous
            // driving has to be named in it again.
            std::vector<std::int32_t> options{pellium::guidance::START_OPTION_UPDATE_GUIDED_ROUTE};
            if (m_autonomousDrivingIsActive)
                options.push_back(pellium::guidance::START_OPTION_AUTONOMOUS_DRIVING);
            m_guidanceControl->startGuidance(m_sessionHandle, argument.routeHandle, options,
                                             nullptr);
        } else {
            m_logContext.error("m_guidanceControl is empty!");
        }
    }
    answer(call);
}

void BLGuidanceController::RequestGuidanceRouteRecorveryStatus(
    Call<RequestGuidanceRouteRecorveryStatusRecord> call) {
    m_logContext.debug(" GuidanceRouteRecorveryStatus not implemented");
    // The value comes from the flag in the stored settings, not from m_guidedRoute or
    // isGuidanceActive().
    setAttributeGuidanceRouteRecorvery({m_guidanceSettings.isGuidanceActive});
    answer(call);
}

// -- Arrival --------------------------------------------------------------------------------

void BLGuidanceController::SetDistanceToDestinationDisplay(
    Call<SetDistanceToDestinationDisplayRecord> call) {
    setAttributeDistanceToDestinationDisplay({call->m_Argument.isShowDistancetoDestination});
    answer(call);
}

void BLGuidanceController::SetEstimatedArrivalTimeDisplay(
    Call<SetEstimatedArrivalTimeDisplayRecord> call) {
    setAttributeEstimatedArrivalTimeDisplay({call->m_Argument.isEstimatedArrivalTime});
    answer(call);
}

void BLGuidanceController::SetDistanceToFuelEmpty(Call<SetDistanceToFuelEmptyRecord> call) {
    m_logContext.debug("SetDistanceToFuelEmpty, distance=%u", call->m_Argument.distance);
    answer(call);
}

void BLGuidanceController::GetEtaToDestination(Call<GetEtaToDestinationRecord> call) {
    // The text reaches the HMI through the attribute, since the answer carries no result. Without
    // a guided route an empty text is published, which replaces the one of an earlier route.
    const std::string eta =
        m_guidedRoute ? common::BLUnitFormatter::formatTime(
                            m_guidedRoute->timeToDestinationS,
                            common::BLUnitFormatter::TIME_LAYOUT_TIME_OF_DAY)
                      : std::string();
    setAttributeEtaToDestination({eta});
    answer(call);
}

// -- Maneuver lists -------------------------------------------------------------------------

void BLGuidanceController::RequestGuidanceManeuverList(Call<RequestGuidanceManeuverListRecord> call) {
    m_logContext.debug(" RequestGuidanceManeuverList not implemented");
    // Sets the range of the list handler and does not return a list in the answer. Lists reach the
    // HMI through onManeuverList.
    m_maneuverListHandler.setListRange(call->m_Argument.distance, call->m_Argument.count);
    answer(call);
}

void BLGuidanceController::RequestGuidanceManeuverNoRouteList(
    Call<RequestGuidanceManeuverNoRouteListRecord> call) {
    m_logContext.debug(" RequestGuidanceManeuverNoRouteList not implemented");
    // The same handler and the same setter as in RequestGuidanceManeuverList: the two operations
    // do not have separate ranges here.
    m_maneuverListHandler.setListRange(call->m_Argument.distance, call->m_Argument.count);
    answer(call);
}

void BLGuidanceController::onManeuverList(std::int32_t kind, std::uint32_t count,
                                          const std::vector<ManeuverInfo>& list) {
    // Works on a copy, because the handler's list is const and must keep its unrounded distances.
    // The clock is read once, so all entries of one list refer to the same moment.
    std::vector<ManeuverInfo> published = list;
    const std::int64_t now = m_clock();
    for (ManeuverInfo& info : published) {
        info.Distance = static_cast<std::uint32_t>(
            common::BLUnitFormatter::roundDistance(static_cast<std::int32_t>(info.Distance)));
        info.ManeuverTraveTime.isETA = m_guidanceSettings.guidanceSettings.isETA;
        // DistanceToEndTime is added to the clock as a time in seconds, whatever its name
        // suggests. With the clock at 1000 and 600 seconds left, ETATime becomes 1600. Remaining
        // time and arrival time both travel in the entry, along with the isETA setting as it
        // stands now.
        info.ManeuverTraveTime.ETATime =
            static_cast<std::uint32_t>(now + info.ManeuverTraveTime.DistanceToEndTime);
    }
    // Kind 0 goes to the guided route's list together with the count as passed in, kind 2 to the
    // highway list without a route. Any other kind is dropped without a log entry.
    if (kind == 0) {
        setAttributeGuidanceManeuverList({count, published});
    } else if (kind == 2) {
        setAttributeHighwayNoRouteList({published});
    }
}

void BLGuidanceController::onClearTurnList() { setAttributeClearTurnList({}); }

void BLGuidanceController::onWaypointTravelTimes(const route::WaypointTravelTimes& times) {
    if (m_routeController != nullptr) m_routeController->setWaypointTravelTimes(times);
}

void BLGuidanceController::onTrafficFlowList(const std::vector<TrafficFlowData>& list) {
    Guidance::TrafficFlowListStatus status;
    status.trafficFlowDataList = list;
    // The handler's stretches are in centimetres; the HMI's in metres.
    for (TrafficFlowData& entry : status.trafficFlowDataList) {
        // Integer division drops the part below a metre, so 12390 becomes 123. A stretch from
        // 12310 to 12390 therefore gets the same start and end. Only the copy in status is
        // changed.
        entry.StartDistanceToEnd /= 100;
        entry.EndDistanceToEnd /= 100;
    }
    setAttributeTrafficFlowList(status);
}

void BLGuidanceController::onDistanceToDestination(std::uint32_t distanceToEnd,
                                                   std::uint32_t currentDistanceToEnd) {
    setAttributeDistanceToDestination({distanceToEnd, currentDistanceToEnd});
}

void BLGuidanceController::RequestDistanceTraveTimeList(Call<RequestDistanceTraveTimeListRecord> call) {
    if (m_guidedRoute && m_guidedRoute->getRouteHandle() != 0) {
        // The HMI gives metres, the road book counts centimetres. A point farther than the
        // road book can count lies on no route: dropped rather than wrapped onto one.
        std::vector<std::uint32_t> distancesCm;
        for (std::uint32_t metres : call->m_Argument.Distancelist) {
            // The limit is 42949672 m, which gives 4294967200 cm and still fits into 32 bits. One
            // metre more would be 4294967300 and wrap round to 4 cm, a point right at the near end
            // of the count.
            if (metres > std::numeric_limits<std::uint32_t>::max() / 100) {
                m_logContext.warn("RequestDistanceTraveTimeList: %u m is off every route", metres);
                continue;
            }
            distancesCm.push_back(metres * 100);
        }
        // Dropped points leave no placeholder, so the request may hold fewer entries than the HMI
        // sent, or none at all. The remaining ones keep their order.
        m_maneuverListHandler.requestDistanceTraveTimeList(distancesCm);
    }
    // Answered without waiting for the times; these are published by onDistanceTraveTimeList.
    // Without a guided route the call succeeds as well, but nothing is requested.
    answer(call);
}

void BLGuidanceController::onDistanceTraveTimeList(const std::vector<ManeuverTraveTime>& list) {
    std::vector<ManeuverTraveTime> published = list;
    const std::int64_t now = m_clock();
    // Arrival times are formed as in onManeuverList, from the remaining time and a single clock
    // reading. Distance and DistanceToEnd are each rounded on their own, so their rounded sum can
    // differ from the sum before rounding.
    for (ManeuverTraveTime& entry : published) {
        entry.isETA = m_guidanceSettings.guidanceSettings.isETA;
        entry.ETATime = static_cast<std::uint32_t>(now + entry.DistanceToEndTime);
        entry.Distance = static_cast<std::uint32_t>(
            common::BLUnitFormatter::roundDistance(static_cast<std::int32_t>(entry.Distance)));
        entry.DistanceToEnd = static_cast<std::uint32_t>(
            common::BLUnitFormatter::roundDistance(static_cast<std::int32_t>(entry.DistanceToEnd)));
    }
    setAttributeDistanceTraveTimeList({published});
}

void BLGuidanceController::onGeneralNoRoute(const GeneralNoRouteData& data) {
    setAttributeGeneralNoRoute({{data.name, static_cast<std::uint32_t>(data.value)}});
}

void BLGuidanceController::onSubscribeUpdate(std::uint8_t routeHandle) {
    setAttributeRouteUpdate({routeHandle});
}

// -- Settings -------------------------------------------------------------------------------

void BLGuidanceController::UpdateGuidanceSettings(Call<UpdateGuidanceSettingsRecord> call) {
    const Local::GuidanceSettings wanted = fromInterface(call->m_Argument.guidanceSettings);
    // A reference to the live settings, so the comparisons must be finished before the assignment
    // further down; after it no difference would be left to see.
    Local::GuidanceSettings& stored = m_guidanceSettings.guidanceSettings;
    m_logContext.debug("receive UpdateGuidanceSettings call, (voiceGuidanceMode:%s)",
                       wanted.voiceGuidanceMode ? "true" : "false");
    if (!sameCompared(wanted, stored)) {
        // The change flags are raised here and not taken back. If crossPointDisplayed is switched
        // on and off again before the next apply, its flag stays set, and the apply then sets the
        // view to the final value.
        if (wanted.voiceGuidanceMode != stored.voiceGuidanceMode) m_voiceGuidanceModeChanged = true;
        if (wanted.crossPointDisplayed != stored.crossPointDisplayed)
            m_crossPointDisplayedChanged = true;
        m_settingsChanged = true;
    }
    // Stored in every case, so that a change of borderCrossingInformation alone is not lost.
    stored = wanted;
    answer(call);
}

void BLGuidanceController::UpdateGuidanceExtensionSettings(
    Call<UpdateGuidanceExtensionSettingsRecord> call) {
    const Local::GuidanceExtensionSettings wanted =
        fromInterface(call->m_Argument.guidanceExtensionSettings);
    m_logContext.debug("receive UpdateGuidanceExtensionSettings call, (intersectionInforMode:%d)",
                       wanted.intersectionInfoMode);
    Local::GuidanceExtensionSettings& stored = m_guidanceSettings.guidanceExtensionSettings;
    if (!sameExtension(wanted, stored)) {
        // The voice level is derived by the apply; the HMI's value does not override it.
        const std::int32_t derived = stored.intersectionVoiceGuidanceMode;
        stored = wanted;
        stored.intersectionVoiceGuidanceMode = derived;
        // Published and persisted by the next apply rather than left stale until a restart.
        m_settingsChanged = true;
    }
    answer(call);
}

// Does nothing unless a change is pending or force is not 0; a forced run applies, publishes and
// writes the settings as they are. The order matters: the voice level is derived before
// publishSettings and requestWrite, so that the HMI and the stored settings get the new one.
void BLGuidanceController::applySettings(std::int32_t force) {
    if (!m_settingsChanged && force == 0) return;
    m_logContext.debug("applySettings, guidanceSettingsChanged(voiceGuidanceMode=%d, trafficAnnounce = %d",
                       m_guidanceSettings.guidanceSettings.voiceGuidanceMode ? 1 : 0,
                       m_guidanceSettings.guidanceSettings.trafficAnnouncements ? 1 : 0);
    applyVoiceGuidanceMode();
    // The view mode is set on a change of its own setting, not on every apply. A forced run
    // without such a change leaves it as it is.
    if (m_crossPointDisplayedChanged) setEnlargeViewMode(m_guidanceSettings.guidanceSettings.crossPointDisplayed);
    m_crossPointDisplayedChanged = false;
    if (m_trafficAnnouncementSink)
        m_trafficAnnouncementSink(m_guidanceSettings.guidanceSettings.trafficAnnouncements);
    m_trafficAlternativeHandler.setDynamicRoutingPlanning(
        m_guidanceSettings.guidanceSettings.dynamicRoutingPlanning);
    // The intersection voice level follows the announcement frequency: NORMAL gives LEVEL_1, every
    // other value LEVEL_3.
    const std::int32_t level =
        m_guidanceSettings.guidanceSettings.voiceGuidanceFrequenceMode ==
                static_cast<std::int32_t>(GuidanceSettings::VoiceGuidanceFrequenceMode::NORMAL)
            ? static_cast<std::int32_t>(GuidanceExtension::IntersectionVoiceGuidanceMode::LEVEL_1)
            : static_cast<std::int32_t>(GuidanceExtension::IntersectionVoiceGuidanceMode::LEVEL_3);
    m_guidanceSettings.guidanceExtensionSettings.intersectionVoiceGuidanceMode = level;
    if (m_guidanceControl != nullptr) {
        // The first value is trafficManual inverted: manual traffic sends 0, otherwise 1 is sent.
        m_guidanceControl->setRouteCalculationMode(
            m_sessionHandle,
            {static_cast<std::uint8_t>(!m_guidanceSettings.guidanceSettings.trafficManual), 0},
            nullptr);
    }
    publishSettings();
    applyAudioTone(false);
    requestWrite();
    // Cleared last, once everything has been handed on. Until the next update or reset, a further
    // applySettings(0) returns at once.
    m_settingsChanged = false;
}

// atStart affects nothing but the log entry; the tone is handled alike in both cases.
void BLGuidanceController::applyAudioTone(bool atStart) {
    const std::int32_t tone = m_guidanceSettings.guidanceSettings.audioTone;
    if (atStart) {
        // Every start writes it: not a warning.
        m_logContext.debug("BLGuidanceController::onStart() tone = %d", tone);
    } else {
        m_logContext.warn("BLGuidanceController::applySettings() tone = %d", tone);
    }
    // fromInterface casts the HMI's value without checking it, so a number other than MALE or
    // FEMALE can be stored. Such a tone is not passed on, and no substitute is chosen.
    const bool known = tone == static_cast<std::int32_t>(GuidanceSettings::AudioTone::MALE) ||
                       tone == static_cast<std::int32_t>(GuidanceSettings::AudioTone::FEMALE);
    if (known && m_tts != nullptr) m_tts->setTTSTone(tone);
}

// Of the engine's announcement configuration only the lane guidance follows the user's settings;
// the other three values are fixed here. The traffic announcement sink is told even when the
// engine interface is missing.
void BLGuidanceController::sendAnnouncementSettings() {
    if (m_guidanceControl != nullptr) {
        pellium::guidance::AnnouncementConfig config;
        config.laneVoiceGuidance = m_guidanceSettings.guidanceExtensionSettings.laneVoiceGuidanceEnabled;
        config.second = true;
        config.third = true;
        config.level = 2;
        m_guidanceControl->setAnnouncementConfig(m_sessionHandle, config, nullptr);
    }
    if (m_trafficAnnouncementSink)
        m_trafficAnnouncementSink(m_guidanceSettings.guidanceSettings.trafficAnnouncements);
}

// Neither this reply nor the error below changes any state or repeats the request.
void BLGuidanceController::onSetAnnouncementConfig(Ticket) { m_logContext.debug("onSetAnnouncementConfig()"); }

void BLGuidanceController::onSetAnnouncementConfigError(Ticket) {
    m_logContext.debug("onSetAnnouncementConfigError()");
}

void BLGuidanceController::resetOperation(std::int32_t resetType) {
    m_logContext.debug("resetOperation: %d", resetType);
    // All, and sound and warnings.
    if (resetType != 0 && resetType != 3) return;
    // Guidance is stopped while the old settings are still in place; the defaults come afterwards.
    if (m_guidedRoute) {
        // The head unit hears that guidance ends, as with every other stop.
        sendGuidanceInfo(0, 1);
        stopRouteGuidance();
    }
    // Saved across the reset, because borderCrossingInformation has to keep the user's choice
    // while resetToDefaults runs over the settings.
    const bool border = m_guidanceSettings.guidanceSettings.borderCrossingInformation;
    m_guidanceSettings.resetToDefaults();
    m_guidanceSettings.guidanceSettings.borderCrossingInformation = border;
    m_settingsReset = true;
    // With this flag set, applySettings(0) below does not return early. The two flags after it
    // mark voice mode and crossing view as changed even if the defaults equal the old values, so
    // the view mode is set again in any case.
    m_settingsChanged = true;
    m_voiceGuidanceModeChanged = true;
    m_crossPointDisplayedChanged = true;
    applySettings(0);
}

// Requests the write without applying anything. m_settingsChanged stays as it is, so a pending
// change is still applied and published later.
void BLGuidanceController::executePersistSettings() {
    m_logContext.debug("BLGuidanceController::executePersistSettings");
    requestWrite();
}

// Publishes both records in full from the stored settings, whichever field changed. It does not
// derive the voice level itself, which is why applySettings updates that first. The traffic light
// sink gets intersectionInfoMode as the stored number, not as the interface's enum.
void BLGuidanceController::publishSettings() {
    setAttributeGuidanceSettingsChanged({toInterface(m_guidanceSettings.guidanceSettings)});
    if (m_trafficLightSink)
        m_trafficLightSink(m_guidanceSettings.guidanceExtensionSettings.intersectionInfoMode);
    setAttributeGuidanceExtensionSettings(
        {toInterface(m_guidanceSettings.guidanceExtensionSettings)});
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
