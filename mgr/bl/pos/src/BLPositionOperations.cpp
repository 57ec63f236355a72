// The Position operations of the position controller, one function each. Positions given from
// outside are checked first: a latitude outside [-90, 90], a longitude outside [-180, 180] or a
// heading that is not finite is answered with an error and changes nothing. The position itself
// is the engine's: what these operations hand it comes back as its position status.

#include "pos/BLPositionController.h"

#include <algorithm>
#include <cmath>

namespace bl {
namespace mgr {
namespace pos {

namespace navigation = qz::iface::mgr::com::quellor::navigation;
using navigation::Position;

namespace {
template <class Record>
void answer(const qz::comm::InterfaceBase::Call<Record>& call) {
    qz::comm::succeedCallNoResult(call);
}
// An operation the controller does not carry out: its line, and a default result.
template <class Record>
void answerNotServed(const common::BLLogContext& log,
                     const qz::comm::InterfaceBase::Call<Record>& call, const char* line) {
    log.debug("%s", line);
    answer(call);
}

// SetDemoModeSpeed takes a hundredth of its value as km/h, at most 60.
const unsigned MAX_DEMO_MODE_SPEED = 60;
// The engine's demo speed of a start, in hundredths.
const std::uint32_t START_DEMO_SPEED = 200;

bool isValidPosition(double latitude, double longitude, double heading) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::isfinite(heading) &&
           latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}
}  // namespace

void BLPositionController::GetVersion(Call<GetVersionRecord> call) {
    m_log.debug("ERROR: GetVersion not implemented");
    call->m_Result.apiVersion = navigation::CommonTypes::Version{};
    answer(call);
}

void BLPositionController::StartTripReplay(Call<StartTripReplayRecord> call) {
    answerNotServed(m_log, call, "ERROR: StartTripReplay not implemented");
}

void BLPositionController::StopTripReplay(Call<StopTripReplayRecord> call) {
    answerNotServed(m_log, call, "ERROR: StopTripReplay not implemented");
}

void BLPositionController::SeekTripReplay(Call<SeekTripReplayRecord> call) {
    answerNotServed(m_log, call, "ERROR: SeekTripReplay not implemented");
}

void BLPositionController::SetTripReplayMode(Call<SetTripReplayModeRecord> call) {
    answerNotServed(m_log, call, "ERROR: SetTripReplayMode not implemented");
}

void BLPositionController::WriteTripMarker(Call<WriteTripMarkerRecord> call) {
    answerNotServed(m_log, call, "ERROR: WriteTripMarker not implemented");
}

void BLPositionController::SetPositionSimulationMode(Call<SetPositionSimulationModeRecord> call) {
    answerNotServed(m_log, call, "ERROR: SetPositionSimulationMode not implemented");
}

void BLPositionController::SetPositionByCoordinates(Call<SetPositionByCoordinatesRecord> call) {
    const auto& a = call->m_Argument;
    m_log.debug("SetPositionByCoordinates - real position");
    if (!isValidPosition(a.geoCoordinate.latitude, a.geoCoordinate.longitude, a.heading)) {
        m_log.warn("SetPositionByCoordinates: position out of range");
        qz::comm::failCall(call);
        return;
    }
    // A real position switches the engine's simulation off, and the engine takes it.
    if (m_positionDemoControl != nullptr) m_positionDemoControl->enable(false, nullptr);
    if (m_posInput != nullptr)
        m_posInput->setRealPosition(a.geoCoordinate.longitude, a.geoCoordinate.latitude, a.heading, nullptr);
    answer(call);
}

void BLPositionController::EnableWhereAmIInfo(Call<EnableWhereAmIInfoRecord> call) {
    m_log.debug("EnableWhereAmIInfo");
    answer(call);
    m_whereAmIEnabled = true;
}

void BLPositionController::DisableWhereAmIInfo(Call<DisableWhereAmIInfoRecord> call) {
    m_log.debug("DisableWhereAmIInfo");
    answer(call);
    m_whereAmIEnabled = false;
}

// With a guided route the engine's simulation starts where PositionStatusInfo last showed the
// vehicle; the answer to the switch gives it the route (onEnable).
void BLPositionController::ActivateDemoMode(Call<ActivateDemoModeRecord> call) {
    m_log.debug("ActivateDemoMode");
    const double MIN_DEGREES = 1e-7;
    const navigation::PositionInfos::PositionStatusInfo& shown =
        attributePositionStatusInfo().getValue().positionStatusInfo;
    if (std::fabs(shown.latitude) >= MIN_DEGREES && std::fabs(shown.longitude) >= MIN_DEGREES &&
        guidedRouteHandle() != 0 && m_positionDemoControl != nullptr) {
        const qz::sdk::com::quellor::pellium::pos::DemoCoordinate at{shown.latitude, shown.longitude};
        m_positionDemoControl->setPosition(&at, static_cast<float>(shown.heading), nullptr);
        m_log.debug("changed the demo car position to the previous real position");
    }
    activateDemo();
    answer(call);
}

void BLPositionController::DeactivateDemoMode(Call<DeactivateDemoModeRecord> call) {
    m_log.debug("DeactivateDemoMode");
    deactivateDemo();
    answer(call);
}

void BLPositionController::SetDemoModeSpeed(Call<SetDemoModeSpeedRecord> call) {
    const unsigned speed = std::min<unsigned>(call->m_Argument.speedInPercent / 100, MAX_DEMO_MODE_SPEED);
    m_log.debug("SetDemoModeSpeed: speedInPercent =  %u", call->m_Argument.speedInPercent);
    if (m_positionDemoControl != nullptr) m_positionDemoControl->setSpeed(static_cast<float>(speed), nullptr);
    answer(call);
}

void BLPositionController::SetDemoModePosition(Call<SetDemoModePositionRecord> call) {
    const auto& a = call->m_Argument;
    m_log.debug("SetDemoModePosition");
    if (!isValidPosition(a.latitude, a.longitude, a.heading)) {
        m_log.warn("SetDemoModePosition: position out of range");
        qz::comm::failCall(call);
        return;
    }
    if (m_positionDemoControl != nullptr) {
        const qz::sdk::com::quellor::pellium::pos::DemoCoordinate at{a.latitude, a.longitude};
        m_positionDemoControl->setPosition(&at, static_cast<float>(a.heading), nullptr);
    }
    answer(call);
}

// The engine's simulation drives the guided route (from the engine's last position status, at
// the demo speed once guidance has started); without a guided route there is nothing to drive.
void BLPositionController::StartDemo(Call<StartDemoRecord> call) {
    m_log.debug("BLPositionController StartDemo");
    const std::uint8_t route = guidedRouteHandle();
    if (route != 0) {
        m_demoHandler.setDemoSpeed(START_DEMO_SPEED);
        m_demoHandler.setStartPosition(m_posStatus);
        m_demoHandler.startDemo(route);
        sendGuidanceInfo(1, 0);
    }
    answer(call);
}

// In demo mode the simulation goes on along the guided route; otherwise the demo drive ends
// (the engine's simulation is switched off, and its answer must not give it the route again).
// Demo mode itself stays as it is.
void BLPositionController::StopDemo(Call<StopDemoRecord> call) {
    m_log.debug("BLPositionController StopDemo");
    m_demoHandler.stopDemo();
    notifyDemoStateChanged();
    if (m_demoMode == 1) {
        if (m_positionDemoControl != nullptr) m_positionDemoControl->enable(true, nullptr);
        const std::uint8_t route = guidedRouteHandle();
        if (route != 0) m_demoHandler.giveDemoRoute(route);
    } else {
        sendGuidanceInfo(1, 1);
    }
    answer(call);
}

void BLPositionController::SuspendDemo(Call<SuspendDemoRecord> call) {
    m_log.debug("BLPositionController SuspendDemo");
    m_demoHandler.suspendDemo();
    answer(call);
}

void BLPositionController::RecoveryDemo(Call<RecoveryDemoRecord> call) {
    m_log.debug("BLPositionController RecoveryDemo");
    m_demoHandler.recoveryDemo();
    answer(call);
}

void BLPositionController::ReplayDemo(Call<ReplayDemoRecord> call) {
    m_log.debug("BLPositionController ReplayDemo");
    m_demoHandler.replayDemo();
    notifyDemoStateChanged();
    answer(call);
}

void BLPositionController::SetDemoSpeed(Call<SetDemoSpeedRecord> call) {
    m_log.debug("BLPositionController SetDemoSpeed");
    m_demoHandler.setDemoSpeed(call->m_Argument.demoSpeed);
    answer(call);
}

void BLPositionController::SetCarGyroConfig(Call<SetCarGyroConfigRecord> call) {
    m_log.debug("BLPositionController SetCarGyroConfig");
    // 1 is an SUV, anything else a sedan. Only the angles are sent: the car body the head unit
    // reported stays.
    sendCarBodyAngles(call->m_Argument.carBody == 1);
    answer(call);
}

void BLPositionController::CarInfoDisplayOption(Call<CarInfoDisplayOptionRecord> call) {
    m_sendCarInfo = call->m_Argument.IsDisplay;
    m_log.debug("BLPositionController CarInfoDisplayOption m_IsSendCarInfo=%d", m_sendCarInfo ? 1 : 0);
    answer(call);
}

void BLPositionController::GetCurrentLocation(Call<GetCurrentLocationRecord> call) {
    m_log.debug("GetCurrentLocation");
    Position::CurrentLocationStatus location;
    if (!m_whereAmIAddressReceived) {
        m_log.debug("Current location is invalid");
    } else {
        const WhereAmILocation address = locationOfWhereAmI(m_whereAmIElements, m_log);
        navigation::PositionInfos::CurrentLocationInfo& info = location.locationInfo;
        info.currentCountry = address.country;
        info.currentCountryCode = address.isoCountryCode;
        info.currentState = address.state;
        info.currentStateCode = address.isoSubCountryCode;
        info.currentCity = address.city;
        info.currentDistrict = address.district;
        info.currentStreet = address.street;
        info.currentHouseNumber = address.houseNumber;
        info.currentBlockNumber = address.cityBlock;
        // Where the vehicle is now, not where the address was looked up.
        info.currentLatitude = m_currentPosition.getLatitude();
        info.currentLongitude = m_currentPosition.getLongitude();
    }
    setAttributeCurrentLocation(location);
    answer(call);
}

// With guidance running the engine's simulation drives the guided route at once; otherwise it
// gets the route of the next guidance started (setCurrentDemoMode).
void BLPositionController::SetDemoMode(Call<SetDemoModeRecord> call) {
    const std::int32_t state = static_cast<std::int32_t>(call->m_Argument.demoModeState);
    m_log.debug("SetDemoMode called m_currentDemoMode:%d", state);
    if (state != m_demoMode) {
        m_demoMode = state;
        if (state == 1) {
            if (m_positionDemoControl != nullptr) m_positionDemoControl->enable(true, nullptr);
            setDemoModeActive(true);
            const std::uint8_t route = guidedRouteHandle();
            if (m_guidanceController != nullptr && m_guidanceController->isGuidanceActive() && route != 0) {
                m_demoHandler.setDemoSpeed(START_DEMO_SPEED);
                m_demoHandler.giveDemoRoute(route);
            }
        } else {
            deactivateDemo();
        }
    }
    answer(call);
}

void BLPositionController::GetDemoMode(Call<GetDemoModeRecord> call) {
    m_log.debug("get current demo mode m_DemoMode:%d", m_demoMode);
    call->m_Result.DemoMode = m_demoMode == 1;
    answer(call);
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
