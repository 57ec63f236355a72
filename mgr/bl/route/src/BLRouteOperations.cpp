// The Routing operations the route controller serves. Each answers its call before it returns;
// a calculation it starts reports through the status attributes.

#include "route/BLRouteController.h"

#include "common/BLUnitFormatter.h"
#include "common/LogPrivacy.h"
#include "route/BLRouteCalculateOption.h"
#include "strings/Utf8.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace bl {
namespace mgr {
namespace route {

namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace RouteInfos = navigation::RouteInfos;

// Ends an operation that has carried out its work and has no data to return. Refused input goes
// through failCall instead, followed by a return, so that a call is not answered twice.
template <class Record>
void answer(const qz::comm::InterfaceBase::Call<Record>& call) {
    qz::comm::succeedCallNoResult(call);
}

// With another mode the edit stays in m_editRoutePoints and is calculated once
// ApplyWaypointListChange arrives.
bool recalculate(RouteInfos::WaypointEditMode mode) {
    return mode == RouteInfos::WaypointEditMode::WITH_RECALCULATION;
}

}  // namespace

// The common way out for the waypoint edits when an index is refused. They call it after
// prepareEditRoute but before resetNewRouteInstance and before changing the list, so a refused
// edit neither disturbs a running calculation nor alters a waypoint. The caller must return right
// after it, because the call is answered here.
template <class Record>
void BLRouteController::answerIndexError(Call<Record>& call, const char* line) {
    m_logContext.error("%s", line);
    // The HMI sees the list as it still is.
    publishWaypointInfos(m_editRoutePoints);
    // Failed last, so the unchanged list is already published when the HMI learns of the refusal.
    qz::comm::failCall(call);
}

void BLRouteController::GetVersion(Call<Routing::GetVersionRecord> call) {
    m_logContext.debug("ERROR: GetVersion not implemented");
    // 0.0.0 with an empty text.
    answer(call);
}

// -- Settings -------------------------------------------------------------------------------

void BLRouteController::UpdateRouteCriteriaSettings(Call<UpdateRouteCriteriaSettingsRecord> call) {
    m_logContext.debug("receive UpdateRouteCriteriaSettings call");
    const auto criterion =
        static_cast<std::int32_t>(call->m_Argument.routeCriteriaSettings.routeCriterion);
    // Checked before anything is stored: a refused criterion changes neither the flag nor the
    // setting.
    if (!isValidRouteCriterion(criterion)) {
        m_logContext.error("UpdateRouteCriteriaSettings: criterion %d out of range",
                           static_cast<int>(criterion));
        qz::comm::failCall(call);
        return;
    }
    m_criteriaChanged = true;
    // Waypoints inserted from now on are given this criterion with the rest of m_routeSettings.
    // Those already in the edit list are not touched here; SetRouteCriterionForWaypoint changes
    // them one at a time.
    m_routeSettings.routeCriterion = criterion;
    answer(call);
}

void BLRouteController::UpdateRouteOptionSettings(Call<UpdateRouteOptionSettingsRecord> call) {
    m_logContext.debug("receive UpdateRouteOptionSettings call");
    LocalRouteSettings::RouteOptionsSettings options =
        fromInterface(call->m_Argument.routeOptionsSettings);
    // The check returns the names of the fields that are out of range, so an empty result means
    // the whole record is accepted. The log names the first one only.
    const std::vector<std::string> invalid = checkRouteOptions(options);
    if (!invalid.empty()) {
        // Nothing is taken over from a record with a value no enumeration has.
        m_logContext.error("UpdateRouteOptionSettings: %s out of range", invalid.front().c_str());
        qz::comm::failCall(call);
        return;
    }
    m_optionsChanged = true;
    // The blockings follow the option before the new options are stored.
    if (options.optionAvoidArea != m_routeSettings.routeOptions.optionAvoidArea) {
        m_avoidAreas.setAvoidAreaOption(options.optionAvoidArea);
    }
    // Stored last because the comparison above needs the previous optionAvoidArea. If the options
    // were stored first, both values would be equal and the avoid areas would not hear of the
    // change.
    m_routeSettings.routeOptions = options;
    answer(call);
}

void BLRouteController::UpdateVehicleProfileSettings(Call<UpdateVehicleProfileSettingsRecord> call) {
    LocalRouteSettings::VehicleProfileSettings profiles =
        fromInterface(call->m_Argument.vehicleProfileSettings);
    // All or nothing, as for the route options: one value out of range refuses the whole record,
    // and the stored profiles and the changed flag stay as they were.
    const std::vector<std::string> invalid = checkVehicleProfiles(profiles);
    if (!invalid.empty()) {
        m_logContext.error("UpdateVehicleProfileSettings: %s out of range", invalid.front().c_str());
        qz::comm::failCall(call);
        return;
    }
    m_vehicleProfileChanged = true;
    m_routeSettings.vehicleProfileSettings = profiles;
    answer(call);
}

// -- Avoid areas ----------------------------------------------------------------------------

void BLRouteController::AddAvoidAreaA(Call<AddAvoidAreaARecord> call) {
    m_logContext.debug("received AddAvoidAreaA Call");
    const auto& a = call->m_Argument;
    // Stored, and sent to JSON peers, who cannot be sent a text that is not UTF-8.
    if (!qz::base::strings::isWellFormedUtf8(a.avoidAreaName)) {
        m_logContext.error("AddAvoidAreaA: the name is not UTF-8");
        qz::comm::failCall(call);
        return;
    }
    // The interface record is turned into the form the avoid area store takes: the enumerations
    // become plain integers and the edge length is taken over as metres, without conversion.
    BLRouteAvoidAreas::NewArea area;
    area.name = a.avoidAreaName;
    area.latitude = a.centerGeoCoordinate.latitude;
    area.longitude = a.centerGeoCoordinate.longitude;
    area.size = static_cast<std::int32_t>(a.avoidAreaSize);
    area.mapScale = a.avoidAreaMapScale;
    area.edgeLengthMetres = a.edgeLength;
    area.options = static_cast<std::int32_t>(a.avoidAreaOptions);
    // The store may still refuse the area after the name has passed; the HMI then gets a failure
    // instead of an answer that suggests the area exists.
    if (!m_avoidAreas.addAvoidArea(area)) {
        qz::comm::failCall(call);
        return;
    }
    answer(call);
}

void BLRouteController::ModifyAvoidAreaA(Call<ModifyAvoidAreaARecord> call) {
    m_logContext.debug("received ModifyAvoidAreaA Call");
    // As at the add: the name is stored and sent to JSON peers.
    if (!qz::base::strings::isWellFormedUtf8(call->m_Argument.avoidAreaInfo.avoidAreaName)) {
        m_logContext.error("ModifyAvoidAreaA: the name is not UTF-8");
        qz::comm::failCall(call);
        return;
    }
    // A modification the store refuses fails the call, unlike a deletion, where an unknown id
    // counts as success.
    if (!m_avoidAreas.modifyAvoidArea(fromInterface(call->m_Argument.avoidAreaInfo))) {
        qz::comm::failCall(call);
        return;
    }
    answer(call);
}

void BLRouteController::DeleteAvoidArea(Call<DeleteAvoidAreaRecord> call) {
    m_logContext.debug("received DeleteAvoidArea Call");
    // An id that names no area is no failure: the areas are as the HMI wanted them.
    m_avoidAreas.deleteAvoidArea(call->m_Argument.avoidAreaId);
    answer(call);
}

// Comes from the map and not from an HMI call, so there is nothing to answer; the avoid area store
// works out what the blockage ids mean for its areas.
void BLRouteController::onSetAvoidAreaInfoFromMap(const std::vector<std::uint32_t>& blockageIds) {
    m_logContext.debug("onSetAvoidAreaInfoFromMap called");
    m_avoidAreas.onSetAvoidAreaInfoFromMap(blockageIds);
}

void BLRouteController::DeleteAllAvoidAreas(Call<DeleteAllAvoidAreasRecord> call) {
    m_logContext.debug("received DeleteAllAvoidAreas Call");
    m_avoidAreas.deleteAllAvoidAreas();
    answer(call);
}

void BLRouteController::DeleteLearnedRoutes(Call<DeleteLearnedRoutesRecord> call) {
    m_logContext.debug("receive DeleteLearnedRoutes not implemented");
    // The deletion is carried out whatever the log line above says: learned routes and learned
    // destinations are both removed. Without a learning interface nothing is deleted and the call
    // still succeeds.
    if (m_pLearning != nullptr) {
        m_pLearning->deleteLearnedData(::qz::sdk::com::quellor::pellium::learning::LEARNED_ROUTES, 0);
        m_pLearning->deleteLearnedData(::qz::sdk::com::quellor::pellium::learning::LEARNED_DESTINATIONS, 0);
    }
    answer(call);
}

// This operation and the others that go through notServedWith change no controller state of their
// own. Each hands over its call and its log line, so how such a call ends is decided in one place;
// an operation that gets served must stop using it and answer the call itself.
void BLRouteController::ApplySettingsToRoute(Call<ApplySettingsToRouteRecord> call) {
    notServedWith(call, "receive ApplySettingsToRoute not implemented");
}

void BLRouteController::SetStartPosition(Call<SetStartPositionRecord> call) {
    notServedWith(call, "receive SetStartPosition not implemented");
}

void BLRouteController::DeleteStartPosition(Call<DeleteStartPositionRecord> call) {
    notServedWith(call, "receive DeleteStartPosition not implemented");
}

void BLRouteController::StopRouteCalculation(Call<StopRouteCalculationRecord> call) {
    notServedWith(call, "receive StopRouteCalculation not implemented");
}

void BLRouteController::StartRangePredictionAtWaypointOrDestination(
    Call<StartRangePredictionAtWaypointOrDestinationRecord> call) {
    notServedWith(call, "receive StartRangePredictionAtWaypointOrDestination not implemented");
}

void BLRouteController::StopRangePredictionAtWaypointOrDestination(
    Call<StopRangePredictionAtWaypointOrDestinationRecord> call) {
    notServedWith(call, "receive StopRangePredictionAtWaypointOrDestination not implemented");
}

void BLRouteController::SkipWaypoint(Call<SkipWaypointRecord> call) {
    notServedWith(call, "ERROR: SkipWaypoint not implemented");
}

void BLRouteController::SetRouteCriterionForOptimization(Call<SetRouteCriterionForOptimizationRecord> call) {
    notServedWith(call, "ERROR: SetRouteCriterionForOptimization not implemented");
}

void BLRouteController::SetTimeWindowsForAllWaypoints(Call<SetTimeWindowsForAllWaypointsRecord> call) {
    notServedWith(call, "ERROR: SetTimeWindowsForAllWaypoints not implemented");
}

void BLRouteController::SetFinalDestinationForOptimization(Call<SetFinalDestinationForOptimizationRecord> call) {
    notServedWith(call, "ERROR: SetFinalDestinationForOptimization not implemented");
}

void BLRouteController::SetOptimizationRange(Call<SetOptimizationRangeRecord> call) {
    notServedWith(call, "ERROR: SetOptimizationRange not implemented");
}

void BLRouteController::ApplyRouteOptimization(Call<ApplyRouteOptimizationRecord> call) {
    notServedWith(call, "ERROR: ApplyRouteOptimization not implemented");
}

void BLRouteController::CancelRouteOptimization(Call<CancelRouteOptimizationRecord> call) {
    notServedWith(call, "ERROR: CancelRouteOptimization not implemented");
}

void BLRouteController::SetOptimizationSettingsForRoute(Call<SetOptimizationSettingsForRouteRecord> call) {
    notServedWith(call, "ERROR: SetOptimizationSettingsForRoute not implemented");
}

void BLRouteController::AcceptTrafficImpactRouteAlternative(Call<AcceptTrafficImpactRouteAlternativeRecord> call) {
    notServedWith(call, "ERROR: AcceptTrafficImpactRouteAlternative not implemented");
}

void BLRouteController::RejectTrafficImpactRouteAlternative(Call<RejectTrafficImpactRouteAlternativeRecord> call) {
    notServedWith(call, "ERROR: RejectTrafficImpactRouteAlternative not implemented");
}

void BLRouteController::StartStoredRouteCalculation(Call<StartStoredRouteCalculationRecord> call) {
    notServedWith(call, "ERROR: StartStoredRouteCalculation not implemented");
}

void BLRouteController::AddAvoidAreaB(Call<AddAvoidAreaBRecord> call) {
    notServedWith(call, "ERROR: AddAvoidAreaB not implemented");
}

void BLRouteController::ModifyAvoidAreaB(Call<ModifyAvoidAreaBRecord> call) {
    notServedWith(call, "ERROR: ModifyAvoidAreaB not implemented");
}

void BLRouteController::CalculateMoreRoutes(Call<CalculateMoreRoutesRecord> call) {
    // The words as they have always been written, misspelt.
    notServedWith(call, "ERROR: CalculateMoreRotues not implemented");
}

void BLRouteController::ActivateHighlightedRoute(Call<ActivateHighlightedRouteRecord> call) {
    notServedWith(call, "Call<ActivateHighlightedRoute>");
}

// -- Jam ahead and avoided route-list elements ---------------------------------------------

void BLRouteController::AvoidRouteListElements(Call<AvoidRouteListElementsRecord> call) {
    m_logContext.debug("received AvoidRouteListElements Call");
    const auto& argument = call->m_Argument;
    // The handler takes signed indexes, hence the casts from the interface's types. It reports
    // nothing back here, so the call succeeds once the range has been handed over.
    m_blockingHandler.avoidRouteListElements(static_cast<std::int32_t>(argument.indexAlternative),
                                             static_cast<std::int32_t>(argument.startIndex),
                                             static_cast<std::int32_t>(argument.endIndex));
    answer(call);
}

void BLRouteController::CancelAvoidRouteListElements(Call<CancelAvoidRouteListElementsRecord> call) {
    m_logContext.debug("received CancelAvoidRouteListElements Call");
    m_blockingHandler.cancelAvoidRouteListElements();
    answer(call);
}

void BLRouteController::RequestJamAheadList(Call<RequestJamAheadListRecord> call) {
    m_logContext.debug("received RequestJamAheadList Call");
    // The handler runs before the answer, so what it publishes during this call may reach the HMI
    // ahead of the answer.
    m_blockingHandler.requestJamAheadList();
    answer(call);
}

void BLRouteController::ReleaseJamAheadList(Call<ReleaseJamAheadListRecord> call) {
    m_logContext.debug("received ReleaseJamAheadList Call");
    m_blockingHandler.releaseJamAheadList();
    answer(call);
}

void BLRouteController::SelectJamAheadListEntry(Call<SelectJamAheadListEntryRecord> call) {
    m_logContext.debug("received SelectJamAheadListEntry Call");
    m_blockingHandler.selectJamAheadListEntry(call->m_Argument.index);
    answer(call);
}

void BLRouteController::CancelJamAhead(Call<CancelJamAheadRecord> call) {
    m_logContext.debug("received CancelJamAhead Call");
    m_blockingHandler.cancelJamAhead();
    answer(call);
}

// Passes the vehicle's positions to the blocking handler, which also serves the jam ahead and
// avoided element operations above. No HMI call is behind it, so nothing is answered.
void BLRouteController::setVehiclePositionInformation(
    const std::vector<::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition>& positions) {
    m_logContext.debug("BLRouteController::setVehiclePositionInformation called");
    m_blockingHandler.setVehiclePositionInformation(positions);
}

// -- Calculations ---------------------------------------------------------------------------

void BLRouteController::StartTourCalculation(Call<StartTourCalculationRecord> call) {
    m_logContext.debug("receive StartTourCalculation call");
    const auto& tour = call->m_Argument.tour;
    // Refused before anything is reset: an empty tour leaves the edit list and a running
    // calculation untouched.
    if (tour.empty()) {
        m_logContext.error("StartTourCalculation: empty tour");
        qz::comm::failCall(call);
        return;
    }
    // The whole tour is checked before the first change. If the third of five points has no valid
    // coordinate, the log names tour point 2, the call fails and no part of the tour is taken
    // over. Checking inside the building loop below would leave half a tour in the edit list.
    for (std::size_t i = 0; i < tour.size(); ++i) {
        const auto& coordinate = tour[i].location.coordinate;
        if (!common::BLLocation::isValidCoordinate(coordinate.latitude, coordinate.longitude)) {
            m_logContext.error("StartTourCalculation: tour point %zu has no valid coordinate", i);
            qz::comm::failCall(call);
            return;
        }
    }
    // A calculation in progress is abandoned; its engine route goes with its container.
    resetNewRouteInstance();
    // The tour replaces the list being edited; it is not added to it.
    m_editRoutePoints.clear();
    for (const auto& element : tour) {
        common::BLLocation::TourStop stop;
        stop.locationText = element.location.name;
        stop.latitude = element.location.coordinate.latitude;
        stop.longitude = element.location.coordinate.longitude;
        // Phone number and address are taken over only when the element marks its details as
        // valid; otherwise the stop keeps its defaults for them.
        stop.hasPoiTexts = element.location.locationDetailsValid;
        if (stop.hasPoiTexts) {
            stop.phoneNumber = element.location.locationDetails.phoneNumber;
            stop.address = element.location.locationDetails.address;
        }
        // A fresh copy for each stop, so a criterion that comes with one element applies to that
        // stop alone. With a stored criterion of 1 and only the second of three elements bringing
        // 2, the stops are inserted with 1, 2 and 1, and m_routeSettings still holds 1.
        LocalRouteSettings settings = m_routeSettings;
        if (element.routeCriterionValid) {
            settings.routeCriterion = static_cast<std::int32_t>(element.routeCriterion);
        }
        const common::BLLocation location(stop);
        logStoredWaypoint(location);
        m_logContext.debug(" Before adding a new way point, LocationList size : %zu",
                           m_editRoutePoints.getNumberOfWaypoints());
        // Inserting at the present count appends, which keeps the tour's order: the stops go in at
        // 0, 1, 2 and so on.
        m_editRoutePoints.insertWaypoint(m_editRoutePoints.getNumberOfWaypoints(), location,
                                         settings, m_waypointFlag);
        m_logContext.debug(" After adding a new way point, LocationList size : %zu",
                           m_editRoutePoints.getNumberOfWaypoints());
    }
    // Done once after the loop, when the last stop is known. It marks that stop as the final
    // destination and publishes the list before the route is requested.
    updateWaypointList(m_editRoutePoints);
    // The ticket tells the later result which operation asked for the route, so each way of
    // starting a calculation passes its own.
    sendCreateRoute(BLRouteControllerTicket::START_TOUR_CALCULATION);
    answer(call);
}

void BLRouteController::StartStoredRouteCalculationWithDestinationMemoryId(
    Call<StartStoredRouteCalculationWithDestinationMemoryIdRecord> call) {
    const auto& a = call->m_Argument;
    m_logContext.debug(
        "receive StartStoredRouteCalculationWithDestinationMemoryId call - routeId:%llu,numberOfWaypointsToSkip:%u",
        static_cast<unsigned long long>(a.routeId), a.numberOfWaypointsToSkip);
    // The stored route is read into local copies. If reading fails, the edit list, the running
    // calculation and m_routeSettings are as before.
    common::BLRoute stored;
    LocalRouteSettings settings = m_routeSettings;
    // m_storedRoutes is a callback that may not be set; that is treated like a route that cannot
    // be read.
    if (!m_storedRoutes || !m_storedRoutes(a.routeId, stored, settings, m_waypointFlag)) {
        m_logContext.error(" ERROR - getStoredRoutePoints failed!!!");
        qz::comm::failCall(call);
        return;
    }
    // A calculation in progress is abandoned; its engine route goes with its container.
    resetNewRouteInstance();
    m_editRoutePoints = stored;
    // The skipped waypoints stay in the list and count as passed. With 2 to skip out of 5, index 2
    // becomes the current one, and later edits of positions 0 and 1 are refused by
    // checkWaypointIndexValid. This must follow the assignment above, which would overwrite the
    // index.
    m_editRoutePoints.setCurrentWaypointIndex(static_cast<std::int32_t>(a.numberOfWaypointsToSkip));
    updateWaypointList(m_editRoutePoints);
    sendCreateRoute(BLRouteControllerTicket::START_STORED_ROUTE_CALCULATION_WITH_DESTINATION_MEMORY_ID);
    answer(call);
}

void BLRouteController::CancelRouteCalculation(Call<CancelRouteCalculationRecord> call) {
    m_logContext.debug("receive CancelRouteCalculation not implemented");
    // Only the first route of a set of one route per criterion can be cancelled.
    if (m_remainingRouteCount == BLRouteCalculateOption::getInstance().getNumberOfMultipleRoutes()) {
        if (!m_newRoute) {
            m_logContext.debug("CancelRouteCalculation m_pNewRouteInstanceHandle is empty");
            return;  // not processed
        }
        // The engine is told by route handle to stop. m_newRoute is not released here, unlike in
        // the operations that call resetNewRouteInstance.
        m_logContext.debug("send CancelRouteCalculation to PL with routeHandle: %d", m_newRoute->getRouteHandle());
        if (m_pRouting != nullptr) {
            m_pRouting->cancelRouteCalculation(m_sessionHandle, m_newRoute->getRouteHandle(), nullptr);
        }
    }
    // Also reached when the remaining count showed that the first route was already done: nothing
    // is cancelled then, and the call still succeeds.
    answer(call);
}

void BLRouteController::RequestWaypointList(Call<RequestWaypointListRecord> call) {
    m_logContext.debug("receive RequestWaypointList call");
    // A list being edited takes precedence, so the HMI sees its own pending changes. An empty edit
    // list means no edit is going on, and the adopted route is shown.
    publishWaypointInfos(m_editRoutePoints.getNumberOfWaypoints() > 0 ? m_editRoutePoints
                                                                      : m_calculatedRoute);
    answer(call);
}

void BLRouteController::CancelEditWaypointsMode(Call<CancelEditWaypointsModeRecord> call) {
    m_logContext.debug("receive CancelEditWaypointsMode call");
    // Emptying the list is what ends the edit: prepareEditRoute takes an empty list as the sign to
    // start again from the calculated route. The pending changes are lost, and the HMI is shown
    // the calculated route again.
    m_editRoutePoints.clear();
    publishWaypointInfos(m_calculatedRoute);
    answer(call);
}

void BLRouteController::ApplyWaypointListChange(Call<ApplyWaypointListChangeRecord> call) {
    m_logContext.debug("receive ApplyWaypointListChange call");
    // Calculates the edit list as the earlier edits left it. Those made without recalculation have
    // already marked the final destination and published the list, so neither is repeated here.
    applyWaypointListChange();
    answer(call);
}

// The location comes from a callback that may not be set; a default-constructed location then
// stands in for it.
common::BLLocation BLRouteController::currentLocation() const {
    return m_readLocation ? m_readLocation() : common::BLLocation();
}

// The place is the user's: its text's size and the coordinates' kind only.
void BLRouteController::logStoredWaypoint(const common::BLLocation& location) const {
    const char* where = common::positionKind(location.getGeoCoordinate());
    m_logContext.debug("Store a new way point, m_locationString=%s, m_latitude=%s, m_longitude=%s",
                       common::sizeOf(location.getDescription()).c_str(), where, where);
}

// Makes the current location the only waypoint of the edit list and publishes it. On false the
// error attributes have already been set and the edit list is left empty, so a caller has nothing
// more to report. The restore flag only selects the log text.
bool BLRouteController::startWithCurrentLocation(bool restore) {
    m_editRoutePoints.clear();
    const common::BLLocation location = currentLocation();
    // Both coordinates must be close to 0 for the location to count as not set. A pair of 0.00005
    // and 0.00003 is refused, while latitude 0.0 with longitude 9.0, a real place on the equator,
    // is accepted.
    if (std::fabs(location.getLatitude()) < 0.0001 && std::fabs(location.getLongitude()) < 0.0001) {
        // No place of the user's: the coordinates are (about) 0.
        m_logContext.error(restore ? "RestoreRouteCalculationWithCurrentLocation: no valid location is "
                                     "set: string=%s, lat=%.4f, lon=%.4f"
                                   : "startRouteCalculationWithCurrentLocation: no valid location is "
                                     "set: string=%s, lat=%.4f, lon=%.4f",
                           common::sizeOf(location.getDescription()).c_str(), location.getLatitude(),
                           location.getLongitude());
        // The callers answer their calls with success even in this case, so these two attributes
        // are how the HMI learns that no calculation will come.
        setAttributeRouteCalculationStatus({RouteInfos::RouteCalculationStatus::UNDEFINED});
        RouteInfos::RouteCalculationInfo info;
        info.status = RouteInfos::CalculationInfoStatus::STATUS_ERROR;
        info.routeCalculationInfoError = RouteInfos::CalculationInfoError::CALCULATION_FAILED;
        info.routeCalculationInfoErrorValid = false;
        setAttributeRouteCalculationInfo({info});
        return false;
    }
    logStoredWaypoint(location);
    m_logContext.debug(" Before adding a new way point, LocationList size : %zu",
                       m_editRoutePoints.getNumberOfWaypoints());
    // The list was cleared above, so position 0 is both the first and the last waypoint, and
    // updateWaypointList marks it as the final destination.
    m_editRoutePoints.insertWaypoint(0, location, m_routeSettings, m_waypointFlag);
    m_logContext.debug(" After adding a new way point, LocationList size : %zu",
                       m_editRoutePoints.getNumberOfWaypoints());
    updateWaypointList(m_editRoutePoints);
    return true;
}

void BLRouteController::StartRouteCalculation(Call<StartRouteCalculationRecord> call) {
    m_logContext.debug("receive StartRouteCalculation call");
    // The result is not read: a missing location has been reported through the status attributes,
    // and the call itself succeeds.
    startRouteCalculationFromCurrentPosition();
    answer(call);
}

// Prepares the calculation without requesting an engine route itself. It returns true once the
// current location is in the edit list, even when the notification below was not sent.
bool BLRouteController::startRouteCalculationFromCurrentPosition() {
    if (!startWithCurrentLocation(false)) return false;
    {
        RouteInfos::WaypointInfos visible;
        // The test uses the list as the HMI sees it, without the VIA point. A normal location
        // gives one entry; a location tagged as the VIA point gives none, although
        // m_editRoutePoints holds one waypoint in both cases.
        m_editRoutePoints.fillWaypointInfos(visible);
        // A VIA point alone is no destination.
        if (visible.waypointInfos.size() == 1) {
            m_logContext.debug("startRouteCalculationWithCurrentLocation with mulit route");
            // The edit list becomes the calculated route before the notification goes out, so
            // whoever reacts to the attribute finds the new destination there.
            m_calculatedRoute = m_editRoutePoints;
            setAttributeNotifyCalcMulitRoute({true});
        }
    }
    return true;
}

void BLRouteController::skipNextWaypoint() {
    m_logContext.debug("skipNextWaypoint");
    if (m_calculatedRoute.getNumberOfWaypoints() == 0) {
        // Nothing adopted: a calculation of an empty list could only fail.
        m_logContext.error("skipNextWaypoint: no calculated route");
        return;
    }
    resetNewRouteInstance();
    // Starts from the calculated route, so changes still pending in the edit list are dropped.
    m_editRoutePoints = m_calculatedRoute;
    // Skipping moves the index and removes nothing. With current index 0 in a list of 3, the index
    // becomes 1 and the first waypoint counts as passed. Set after the copy, which brings the old
    // index with it.
    m_editRoutePoints.setCurrentWaypointIndex(m_editRoutePoints.getCurrentWaypointIndex() + 1);
    updateWaypointList(m_editRoutePoints);
    sendCreateRoute(BLRouteControllerTicket::SKIP_NEXT_WAYPOINT);
}

// Inserts a waypoint and calculates at once, for callers inside the program: there is no call to
// answer, and a refused index shows in the log only. The index is a position in the full list with
// the VIA point counted, so it does not go through listPosition.
void BLRouteController::insertWaypointAndCalculate(std::uint32_t index,
                                                   const common::BLLocation& location) {
    prepareEditRoute();
    // Appending is not possible here: with 3 waypoints, index 3 is refused, while InsertWaypoint
    // accepts it.
    if (!checkWaypointIndexValid(index, m_editRoutePoints)) {
        m_logContext.error("InsertWaypoint. index invalid!!");
        return;
    }
    logStoredWaypoint(location);
    m_logContext.debug(" Before adding a new way point, LocationList size : %zu",
                       m_editRoutePoints.getNumberOfWaypoints());
    m_editRoutePoints.insertWaypoint(index, location, m_routeSettings, m_waypointFlag);
    m_logContext.debug(" After adding a new way point, LocationList size : %zu",
                       m_editRoutePoints.getNumberOfWaypoints());
    updateWaypointList(m_editRoutePoints);
    // A calculation in progress is superseded by this one, not released first.
    sendCreateRoute(BLRouteControllerTicket::RECORD_ROUTE_HANDLE);
}

void BLRouteController::RestoreRouteCalculation(Call<RestoreRouteCalculationRecord> call) {
    m_logContext.debug("receive RestoreRouteCalculation call");
    // On false the error attributes are set and no route is requested, yet the call is answered
    // with success. Unlike StartRouteCalculation, this way requests the engine route directly.
    if (startWithCurrentLocation(true)) {
        m_logContext.debug("RestoreRouteCalculationWithCurrentLocation with normal route");
        sendCreateRoute(BLRouteControllerTicket::START_ROUTE_CALCULATION);
    }
    answer(call);
}

void BLRouteController::InsertWaypoint(Call<InsertWaypointRecord> call) {
    const auto& a = call->m_Argument;
    m_logContext.debug("InsertWaypoint: (index: %u, mode: %d)", a.newIndex,
                       static_cast<int>(a.waypointEditMode));
    // Must come before listPosition, which translates the index against the edit list. On the
    // first edit that list is still empty, and no index would translate properly.
    prepareEditRoute();
    const std::uint32_t at = listPosition(a.newIndex);
    // Two questions in one: a valid position inserts before an existing waypoint, and a position
    // equal to the count appends. With 3 waypoints and current index 1, positions 1 and 2 insert,
    // 3 appends, and 0 (passed) and anything beyond 3 are refused. The check logs an error for an
    // append too, though the operation goes on.
    if (!checkWaypointIndexValid(at, m_editRoutePoints)) {
        if (at != m_editRoutePoints.getNumberOfWaypoints()) {
            answerIndexError(call, "InsertWaypoint. index invalid!!");
            return;
        }
        m_logContext.debug("InsertWaypoint, insertWaypoint to list end.");
    }
    // Only after the index has been accepted, so that a refused insertion leaves a calculation in
    // progress running.
    resetNewRouteInstance();
    // The call carries no place: what is inserted is the current location, which must have been
    // set beforehand.
    common::BLLocation location = currentLocation();
    logStoredWaypoint(location);
    m_logContext.debug(" Before adding a new way point, LocationList size : %zu",
                       m_editRoutePoints.getNumberOfWaypoints());
    bool inserted = false;
    if (a.waypointType == RouteInfos::WaypointType::VIA) {
        // The tag is how the VIA point is recognised later, when it is left out of the HMI's list
        // and of the arrival records. The tagged location is also written back, if a writer is
        // set, so that the current location carries the tag as well.
        location.setTag(common::BLLocation::kInsertedWaypointTag);
        if (m_writeLocation) m_writeLocation(location);
        const auto& waypoints = m_editRoutePoints.getWaypoints();
        for (std::size_t i = 0; i < waypoints.size(); ++i) {
            // Looks for a VIA point that is already in the list. If one stands at position 1 and a
            // new one is asked for at 2, position 1 gets the new location, the requested position
            // is not used and the list keeps its length.
            if (waypoints[i].location.getTag() != common::BLLocation::kInsertedWaypointTag) continue;
            // One VIA point at most: the one there is moves.
            m_editRoutePoints.setWaypointLocation(i, location);
            inserted = true;
            break;
        }
    }
    // Reached by normal waypoints and by the first VIA point of a list.
    if (!inserted) m_editRoutePoints.insertWaypoint(at, location, m_routeSettings, m_waypointFlag);
    m_logContext.debug(" After adding a new way point, LocationList size : %zu",
                       m_editRoutePoints.getNumberOfWaypoints());
    updateWaypointList(m_editRoutePoints);
    // Comes after updateWaypointList, so the calculation works with a list whose final destination
    // is marked.
    if (recalculate(a.waypointEditMode)) applyWaypointListChange();
    answer(call);
}

void BLRouteController::ReplaceWaypointLocation(Call<ReplaceWaypointLocationRecord> call) {
    const auto& a = call->m_Argument;
    m_logContext.debug("receive ReplaceWaypointLocation call (index: %u, mode: %d)", a.index,
                       static_cast<int>(a.waypointEditMode));
    prepareEditRoute();
    const std::uint32_t at = listPosition(a.index);
    // The position must name an existing waypoint that has not been passed; the end of the list,
    // allowed when inserting, names nothing to replace.
    if (!checkWaypointIndexValid(at, m_editRoutePoints)) {
        answerIndexError(call, "ERROR - index is invalid!!!");
        return;
    }
    resetNewRouteInstance();
    const common::BLLocation location = currentLocation();
    // The waypoint keeps its place in the list and gets the current location, as in
    // InsertWaypoint.
    m_editRoutePoints.setWaypointLocation(at, location);
    const char* where = common::positionKind(location.getGeoCoordinate());
    m_logContext.debug("replace a way point, replace index=%d, m_locationString=%s, m_latitude=%s, "
                       "m_longitude=%s",
                       static_cast<int>(a.index), common::sizeOf(location.getDescription()).c_str(), where,
                       where);
    updateWaypointList(m_editRoutePoints);
    if (recalculate(a.waypointEditMode)) applyWaypointListChange();
    answer(call);
}

void BLRouteController::DeleteWaypoints(Call<DeleteWaypointsRecord> call) {
    const auto& indices = call->m_Argument.waypointIndexList;
    m_logContext.debug("receive DeleteWaypoints call! ");
    m_logContext.debug("waypointIndexList size:%zu", indices.size());
    prepareEditRoute();
    std::vector<std::uint32_t> positions;
    // All indexes are translated against the list before anything is removed. Deleting one by one
    // would move the later waypoints up, and the remaining indexes would name others than the HMI
    // meant.
    for (std::uint32_t i : indices) positions.push_back(listPosition(i));
    // An index beyond the list names nothing and is ignored; a passed waypoint is refused, and
    // nothing is deleted then. An empty list deletes nothing and goes on as any other.
    const std::size_t count = m_editRoutePoints.getNumberOfWaypoints();
    // The comparison with the count comes first, so an index beyond the list, including the
    // UINT32_MAX that listPosition returns, passes without an error in the log. With 3 waypoints
    // and current index 1, positions 2 and 7 are accepted and 7 is ignored; positions 0 and 2 are
    // refused together because 0 is passed.
    const bool valid = std::all_of(positions.begin(), positions.end(), [this, count](std::uint32_t i) {
        return i >= count || checkWaypointIndexValid(i, m_editRoutePoints);
    });
    if (!valid) {
        answerIndexError(call, "DeleteWaypoints. index invalid!!");
        return;
    }
    resetNewRouteInstance();
    m_logContext.debug("   deleteWaypointIndexList, LocationList size: %zu",
                       m_editRoutePoints.getNumberOfWaypoints());
    m_editRoutePoints.deleteWaypoints(positions);
    // The last waypoint may have been among those deleted, so the final destination is marked
    // anew.
    updateWaypointList(m_editRoutePoints);
    if (recalculate(call->m_Argument.waypointEditMode)) applyWaypointListChange();
    answer(call);
}

void BLRouteController::MoveWaypoint(Call<MoveWaypointRecord> call) {
    const auto& a = call->m_Argument;
    m_logContext.debug("receive MoveWaypoint call! fromOldIndex:%u-> toNewIndex:%u", a.fromOldIndex,
                       a.toNewIndex);
    prepareEditRoute();
    const std::uint32_t from = listPosition(a.fromOldIndex);
    const std::uint32_t to = listPosition(a.toNewIndex);
    // Both ends must be existing waypoints from the current one on. With 4 waypoints and current
    // index 1, moving 3 to 1 is accepted, moving 3 to 0 is refused because 0 is passed, and 4 as a
    // target is refused because it is not in the list.
    if (!checkWaypointIndexValid(from, m_editRoutePoints) ||
        !checkWaypointIndexValid(to, m_editRoutePoints)) {
        answerIndexError(call, " ERROR - move Waypoint failed that index is invalid!!");
        return;
    }
    // A calculation in progress was made for the old order, so it is abandoned even though no new
    // one follows until the HMI applies the change.
    resetNewRouteInstance();
    // Put at the shown waypoint's place in the shortened list, it takes that rank among the
    // shown ones, moved up or down.
    m_editRoutePoints.moveWaypoint(from, to);
    updateWaypointList(m_editRoutePoints);
    // A move never starts a calculation.
    answer(call);
}

void BLRouteController::SetRouteCriterionForWaypoint(Call<SetRouteCriterionForWaypointRecord> call) {
    const auto& a = call->m_Argument;
    m_logContext.debug("receive SetRouteCriterionForWaypoint request, index:%uCriterion:%d", a.index,
                       static_cast<int>(a.routeCriterion));
    prepareEditRoute();
    const std::uint32_t at = listPosition(a.index);
    if (!checkWaypointIndexValid(at, m_editRoutePoints)) {
        answerIndexError(call, "SetRouteCriterionForWaypoint. index invalid!!");
        return;
    }
    resetNewRouteInstance();
    // Changes one waypoint's criterion and leaves m_routeSettings alone. No calculation follows;
    // the HMI has to apply the list for that.
    m_editRoutePoints.setWaypointRouteCriterion(at, static_cast<std::int32_t>(a.routeCriterion));
    // Publishing is enough here: no waypoint was added, moved or removed, so there is no new final
    // destination to mark.
    publishWaypointInfos(m_editRoutePoints);
    answer(call);
}

// The record goes out as WaypointInfo; the call's result carries nothing.
void BLRouteController::RequestWaypointInfo(Call<RequestWaypointInfoRecord> call) {
    m_logContext.debug("received RequestWaypointInfo Call");
    WayPointData data;
    // An index that names no waypoint leaves the record at its defaults; it is published all the
    // same and the call succeeds.
    getWaypointData(false, waypointSource(), call->m_Argument.index, data);
    setAttributeWaypointInfo({data});
    // The record is in WaypointInfo: the request was carried out, and an unanswered call would
    // reach the HMI as not processed.
    answer(call);
}

// The current destination as DestinationInfo, answered like RequestWaypointInfo.
void BLRouteController::RequestDestinationInfo(Call<RequestDestinationInfoRecord> call) {
    m_logContext.debug("received RequestDestinationInfo Call");
    const common::BLRoute& route = waypointSource();
    // The current index can be negative, and it is passed on as unsigned: without the lower limit,
    // -1 would become 4294967295 and name no waypoint. With the limit, the first waypoint is
    // taken.
    const std::int32_t current = std::max(route.getCurrentWaypointIndex(), 0);
    WayPointData data;
    // True asks for the current destination by its position in the full list. The whole route's
    // figures are used only if that position is also the last one; otherwise the waypoint's own
    // arrival figures are.
    getWaypointData(true, route, static_cast<std::uint32_t>(current), data);
    setAttributeDestinationInfo({data});
    answer(call);
}

// Publishes the distances and arrival times still ahead: a record for each waypoint on the way
// that guidance has figures for, then the destination as the last record. It is not started by an
// HMI call, so nothing is answered.
void BLRouteController::remainingTravelTime() {
    m_logContext.debug("remainingTravelTime");
    const common::BLRoute& route = waypointSource();
    const std::size_t count = route.getNumberOfWaypoints();
    const std::size_t current = static_cast<std::size_t>(std::max(route.getCurrentWaypointIndex(), 0));
    Routing::DistanceETAChangedStatus status;
    // The waypoints still ahead that the HMI lists; the last one is the destination, whose
    // record comes from the route itself.
    for (const auto& entry : m_waypointArrivalInfos) {
        const std::size_t position = entry.first;
        // With 4 waypoints and current index 1, positions 1 and 2 get a record here; 0 is passed,
        // and 3 is the destination, added below. Written as position + 1 because count - 1 would
        // wrap around for an empty route and let stale figures through.
        if (position < current || position + 1 >= count) continue;
        // The HMI does not list the VIA point, so it has no shown index to report it under.
        if (route.getWaypoints()[position].location.getTag() ==
            common::BLLocation::kInsertedWaypointTag) {
            continue;
        }
        WayPointData data;
        // The arrival figures are keyed by position in the full list, while getWaypointData
        // expects the HMI's index and translates it back. With the VIA point at position 1,
        // position 2 is shown as 1 and becomes 2 again inside.
        getWaypointData(false, route, static_cast<std::uint32_t>(route.shownBefore(position)), data);
        status.wayPointDatas.push_back(data);
    }
    // The destination's figures are the whole route's: they go with its last waypoint (none
    // without a route: the record keeps its defaults).
    WayPointData destination;
    // The last position is count - 1. For an empty route 0 is passed, which fillWaypointData finds
    // out of range.
    getWaypointData(true, route, static_cast<std::uint32_t>(count > 0 ? count - 1 : 0), destination);
    status.wayPointDatas.push_back(destination);
    for (const WayPointData& data : status.wayPointDatas) logWaypointData(data);
    setAttributeDistanceETAChanged(status);
}

// -- Waypoint lists -------------------------------------------------------------------------

bool BLRouteController::checkWaypointIndexValid(std::uint32_t index,
                                                const common::BLRoute& route) const {
    // Widened to a signed 64-bit value because the current index can be negative. Compared as
    // unsigned, -1 would become 4294967295 and refuse nearly every index; this way -1 means that
    // no waypoint has been passed and the whole list may be edited.
    const std::int64_t current = route.getCurrentWaypointIndex();
    // The index must not lie before the current waypoint and must lie inside the list. The current
    // waypoint itself may still be edited; an index equal to the count is refused, and
    // InsertWaypoint makes its own exception for that.
    if (current <= static_cast<std::int64_t>(index) && index < route.getNumberOfWaypoints()) {
        return true;
    }
    m_logContext.error("checkWaypointIndexValid. index invalid!!");
    return false;
}

// The HMI's list leaves the VIA point out: its indexes name the waypoints it shows.
std::uint32_t BLRouteController::listPosition(std::uint32_t shownIndex) const {
    // Depends on the edit list being filled, so prepareEditRoute has to run first.
    const std::size_t position = m_editRoutePoints.positionOfShown(shownIndex);
    // A position equal to the count is kept, because InsertWaypoint needs it to append. Anything
    // larger becomes UINT32_MAX: with 3 waypoints, 3 stays 3 and 5 becomes UINT32_MAX, which fails
    // the range check. Comparing before the cast keeps a large size_t from being cut down to a
    // position that exists.
    return position > m_editRoutePoints.getNumberOfWaypoints() ? UINT32_MAX
                                                                : static_cast<std::uint32_t>(position);
}

void BLRouteController::prepareEditRoute() {
    // An empty edit list means that no edit is going on. The first edit starts from a copy of the
    // calculated route; later ones build on the pending changes. m_calculatedRoute itself is not
    // changed, which is what lets CancelEditWaypointsMode go back to it.
    if (m_editRoutePoints.getNumberOfWaypoints() == 0) m_editRoutePoints = m_calculatedRoute;
}

void BLRouteController::publishWaypointInfos(const common::BLRoute& route) {
    RouteInfos::WaypointInfos infos;
    route.fillWaypointInfos(infos);
    setAttributeWaypointInfos({infos});
}

// To be called after a change to which waypoints the list holds or to their order, since another
// one may now be last. The mark is set before publishing so that the HMI gets it with the list;
// this is why the route is not const here.
void BLRouteController::updateWaypointList(common::BLRoute& route) {
    route.markFinalDestination();
    publishWaypointInfos(route);
}

// Requests a route for the edit list as it stands. Shared by ApplyWaypointListChange and by the
// edits that ask for recalculation, so both report under the same ticket.
void BLRouteController::applyWaypointListChange() {
    sendCreateRoute(BLRouteControllerTicket::APPLY_WAYPOINT_LIST_CHANGE);
}

// The adopted route once there is one with an engine route, else the list being edited.
const common::BLRoute& BLRouteController::waypointSource() const {
    // A route handle of 0 means the engine has no route yet, and the edit list is used until it
    // has. The returned reference is to a member list, so it follows later changes to that list;
    // callers use it within the same operation.
    if (m_currentRoute && m_currentRoute->getRouteHandle() != 0) return m_calculatedRoute;
    return m_editRoutePoints;
}

void BLRouteController::getWaypointData(bool isDestination, const common::BLRoute& route,
                                        std::uint32_t index, WayPointData& data) const {
    m_logContext.debug(" getWaypointData destination %d index = %u", isDestination ? 1 : 0, index);
    // A waypoint's index is the HMI's, which leaves the VIA point out; the destination's is its
    // position in the route.
    const std::size_t position = isDestination ? index : route.positionOfShown(index);
    // The whole route's figures are the final destination's; a current destination before it
    // has its own.
    const bool final = isDestination && position + 1 == route.getNumberOfWaypoints();
    // In a route of 3, a current destination at position 0 gives false here and gets guidance's
    // figures for position 0; at position 2 it gives true and gets those of the whole route.
    fillWaypointData(final, route, position, data);
}

// Fills a record from a route position: first distance and times, if there are any, then the
// place. isDestination means the final destination here, which is narrower than the flag
// getWaypointData takes.
void BLRouteController::fillWaypointData(bool isDestination, const common::BLRoute& route,
                                         std::size_t position, WayPointData& data) const {
    // Also covers the empty route. The record keeps its defaults, and the callers publish it like
    // that.
    if (position >= route.getNumberOfWaypoints()) return;
    const common::BLLocation& location = route.getWaypoints()[position].location;
    // The user's places: each text's size only.
    using Text = std::string (common::BLLocation::*)() const;
    // Pairs each log line with the getter for its text, so the loop below can write them alike and
    // reduce each to its size. The table is built once, on first use.
    static const std::pair<const char*, Text> TEXTS[] = {
        {" getWaypointData getCountryString = %s", &common::BLLocation::getCountryString},
        {" getWaypointData getStateString = %s", &common::BLLocation::getStateString},
        {" getWaypointData getCityString = %s", &common::BLLocation::getCityString},
        {" getWaypointData getZipcodeString = %s", &common::BLLocation::getZipcodeString},
        {" getWaypointData getStreetString = %s", &common::BLLocation::getStreetString},
        {" getWaypointData getHouseNumberString = %s", &common::BLLocation::getHouseNumberString},
        {" getWaypointData getCrossStreetString = %s", &common::BLLocation::getCrossStreetString},
        {" getWaypointData getDistrictString = %s", &common::BLLocation::getDistrictString},
        {" getWaypointData getAzaString = %s", &common::BLLocation::getAzaString},
        {" getWaypointData getGaikuString = %s", &common::BLLocation::getGaikuString},
        {" getWaypointData getTibanString = %s", &common::BLLocation::getTibanString},
        {" getWaypointData getEdbanString = %s", &common::BLLocation::getEdbanString},
        {" getWaypointData getPoiNameString = %s", &common::BLLocation::getPoiNameString},
        {" getWaypointData getPoiCategoryString = %s", &common::BLLocation::getPoiCategoryString},
        {" getWaypointData getPoiBrandString = %s", &common::BLLocation::getPoiBrandString},
        {" getWaypointData getPoiAddressString = %s", &common::BLLocation::getPoiAddressString},
        {" getWaypointData getPoiPhoneNumberString = %s",
         &common::BLLocation::getPoiPhoneNumberString},
        {" getWaypointData getAddressString = %s", &common::BLLocation::getAddressString},
        {" getWaypointData name = %s", &common::BLLocation::getAddressString},
    };
    // Each getter returns a string by value, so the check spares building all these texts when
    // verbose logging is off.
    if (m_logContext.isVerboseEnabled()) {
        for (const auto& text : TEXTS) {
            m_logContext.verbose(text.first, common::sizeOf((location.*text.second)()).c_str());
        }
    }
    // Stays false when there is no current route, or when guidance has no figures for the
    // waypoint. The distance and time fields then keep their defaults, while the place is still
    // filled in below.
    bool known = false;
    std::int32_t distanceCm = 0;
    std::int32_t timeS = 0;
    if (isDestination) {
        if (m_currentRoute) {
            known = true;
            distanceCm = m_currentRoute->distanceCm;
            timeS = m_currentRoute->timeToDestinationS;
        }
    } else if (static_cast<std::int64_t>(position) >= route.getCurrentWaypointIndex()) {
        // Guidance's figures, for a waypoint not yet passed.
        const auto found = m_waypointArrivalInfos.find(static_cast<std::uint32_t>(position));
        // The figures are looked up by position in the full list, VIA point counted, and not by
        // the HMI's index.
        if (found != m_waypointArrivalInfos.end()) {
            known = true;
            distanceCm = found->second.distanceCm;
            timeS = found->second.timeToWaypointS;
        }
    }
    if (known) {
        // Despite its name this is a duration: the seconds left until arrival. The time of day
        // goes to etaTime.
        data.arriveTime = timeS;
        // The lifecycle provider formats the distance if there is one; without it the unit
        // formatter is called directly. Both are given centimetres.
        data.distinationToEnd =
            m_pLifecycleProvider != nullptr
                ? m_pLifecycleProvider->formatDistance(static_cast<double>(distanceCm))
                : common::BLUnitFormatter::formatDistance(static_cast<double>(distanceCm), 0);
        data.distinationToEndMeter =
            static_cast<std::uint32_t>(common::BLUnitFormatter::roundDistance(distanceCm));
        // The clock's present time plus the seconds left. At a clock value of 1000000 with 600
        // seconds to go, etaTime is 1000600 and arriveTime is 600.
        data.etaTime = m_clock() + timeS;
        if (isDestination) {
            m_logContext.debug(" getWaypointData m_distance_cm = %d", distanceCm);
            m_logContext.debug(" getWaypointData m_timeToDest_s = %d", timeS);
            m_logContext.debug(" getWaypointData m_distinationToEnd = %s", data.distinationToEnd.c_str());
            m_logContext.debug(" getWaypointData m_etaTime = %lld", static_cast<long long>(data.etaTime));
        } else {
            m_logContext.debug(" getWaypointData via m_distance_cm = %d", distanceCm);
            m_logContext.debug(" getWaypointData via m_timeToDest_s = %d", timeS);
            m_logContext.debug(" getWaypointData via m_distinationToEnd = %s", data.distinationToEnd.c_str());
            m_logContext.debug(" getWaypointData via m_etaTime = %lld", static_cast<long long>(data.etaTime));
        }
    }
    // The place as the user sees it named: its display text, not the text it was stored with.
    data.name = location.getAddressString();
    // The name and the address line carry the same display text.
    data.addressString = location.getAddressString();
    data.country = location.getCountryString();
    data.city = location.getCityString();
    data.zipCode = location.getZipcodeString();
    data.street = location.getStreetString();
    data.houseNumber = location.getHouseNumberString();
    data.telephone = location.getPoiPhoneNumberString();
    // The record gets the exact coordinates, since the HMI needs them; only the log line below is
    // limited to their kind.
    data.coordinate.latitude = location.getLatitude();
    data.coordinate.longitude = location.getLongitude();
    const char* where = common::positionKind(location.getGeoCoordinate());
    m_logContext.debug(" getWaypointData m_longitude %s m_latitude = %s", where, where);
}

// Personal texts as their sizes, coordinates as their kind.
void BLRouteController::logWaypointData(const WayPointData& data) const {
    // Fields that fillWaypointData does not set, such as addressCode, county and blockNumber, are
    // logged with whatever the record holds by default. Distance and times are written out in
    // full, as they are not personal texts.
    m_logContext.debug("remainingTravelTime %s", common::sizeOf(data.name).c_str());
    m_logContext.debug("remainingTravelTime m_addressString = %s",
                       common::sizeOf(data.addressString).c_str());
    m_logContext.debug("remainingTravelTime m_addressCode = %s", common::sizeOf(data.addressCode).c_str());
    m_logContext.debug("remainingTravelTime m_countryCode = %s", common::sizeOf(data.countryCode).c_str());
    m_logContext.debug("remainingTravelTime m_country = %s", common::sizeOf(data.country).c_str());
    m_logContext.debug("remainingTravelTime m_stateinfo = %s", common::sizeOf(data.stateinfo).c_str());
    m_logContext.debug("remainingTravelTime m_stateCode = %s", common::sizeOf(data.stateCode).c_str());
    m_logContext.debug("remainingTravelTime m_city = %s", common::sizeOf(data.city).c_str());
    m_logContext.debug("remainingTravelTime m_county = %s", common::sizeOf(data.county).c_str());
    m_logContext.debug("remainingTravelTime m_province = %s", common::sizeOf(data.province).c_str());
    m_logContext.debug("remainingTravelTime m_zipCode = %s", common::sizeOf(data.zipCode).c_str());
    m_logContext.debug("remainingTravelTime m_district = %s", common::sizeOf(data.district).c_str());
    m_logContext.debug("remainingTravelTime m_street = %s", common::sizeOf(data.street).c_str());
    m_logContext.debug("remainingTravelTime m_blockNumber = %s", common::sizeOf(data.blockNumber).c_str());
    m_logContext.debug("remainingTravelTime m_houseNumber = %s", common::sizeOf(data.houseNumber).c_str());
    m_logContext.debug("remainingTravelTime m_telephone = %s", common::sizeOf(data.telephone).c_str());
    m_logContext.debug("remainingTravelTime m_distinationToEnd = %s", data.distinationToEnd.c_str());
    m_logContext.debug("remainingTravelTime m_etaTime = %lld", static_cast<long long>(data.etaTime));
    m_logContext.debug("remainingTravelTime m_arriveTime = %d", data.arriveTime);
    // One kind describes the pair of coordinates, so the same word appears for both in the log
    // line.
    const char* where = common::positionKind(data.coordinate.latitude, data.coordinate.longitude);
    m_logContext.debug("remainingTravelTime m_coordinate lang = %s lat = %s", where, where);
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
