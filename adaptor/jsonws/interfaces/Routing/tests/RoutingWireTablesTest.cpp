// Routing's enumerations, route list, jam-ahead and avoid-area records on the JSON wire, whole:
// each enumeration by exactly its names and numbers, each record by exactly its keys and the
// kinds of their values, and the "args" of the route-list and avoid-area requests and of every
// signal by exactly their keys, as the interface's JSON tables list them (WireTables.h).

#include "idl/jsonws/navigation/Routing.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace routingtables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

// Spells out the JSON form expected of Routing's types in three constant tables and checks each
// table with one test. A row ties a C++ type either to its enumerator names and numbers or to its
// keys and the kind of value under each key. The tests only read the tables, so they share no
// changing state and can run in any order. The expected spellings are typed by hand and not taken
// from the types, so a changed name, number or key has to be changed here too. Actual values and
// their nesting are covered in RoutingWireTest.cpp.
const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(RouteSettings::RouteCriterion,
            {{"ECONOMIC", 0}, {"FAST", 1}, {"SHORT", 2}, {"AUTONOMOUS", 3}}),
    WIRE_NAMES(RouteSettings::RoadUsageOption, {{"ON", 0}, {"PREFER", 1}, {"OFF", 2}}),
    WIRE_NAMES(RouteSettings::SwitchOption, {{"ON", 0}, {"OFF", 1}}),
    WIRE_NAMES(RouteSettings::MinimizeOption, {{"ON", 0}, {"MINIMIZE", 1}, {"OFF", 2}}),
    WIRE_NAMES(RouteSettings::TrafficOption, {{"AUTOMATIC", 0}, {"PROMPT", 1}, {"OFF", 2}}),
    WIRE_NAMES(RouteSettings::RestrictionOption, {{"ALWAYS", 0}, {"WHEN_OPEN", 1}, {"NEVER", 2}}),
    WIRE_NAMES(RouteSettings::MoreRoutesType, {{"MULTIPLE", 0}, {"ALTERNATIVE", 1}}),
    WIRE_NAMES(RouteSettings::ActiveVehicleProfileType,
            {{"USER_1", 0}, {"USER_2", 1}, {"USER_3", 2}, {"DEFAULT", 3}}),
    WIRE_NAMES(ConfigurationInfos::AvoidAreaSize,
            {{"LARGE", 0}, {"MEDIUM_LARGE", 1}, {"MEDIUM", 2}, {"SMALL_MEDIUM", 3}, {"SMALL", 4}}),
    WIRE_NAMES(ConfigurationInfos::AvoidAreaOptions, {{"NONE", 0}, {"USE_MOTORWAYS", 1}}),
    WIRE_NAMES(RouteInfos::WaypointEditMode,
            {{"WITH_RECALCULATION", 0}, {"WITHOUT_RECALCULATION", 1}}),
    WIRE_NAMES(RouteInfos::WaypointType, {{"INVALID", 0}, {"MAGNET_POINT", 292}, {"VIA", 293}}),
    WIRE_NAMES(RouteInfos::OptimizationStatus,
            {{"UNKNOWN", 0}, {"NO_OPTIMIZATION_REQUESTED", 1}, {"IN_PROGRESS", 2},
             {"COMPLETED_WITH_CHANGED_DEST_ORDER", 3}, {"COMPLETED_WITH_UNCHANGED_DEST_ORDER", 4},
             {"FAILED_TIME_WINDOWS_NOT_APPLICABLE", 5}, {"FAILED_NO_OPTIMIZATION_POSSIBLE", 6}}),
    WIRE_NAMES(RouteInfos::RouteCalculationReason,
            {{"UNKNOWN", 0}, {"NO_CALCULATION", 1}, {"FIRST_CALCULATION", 2}, {"OPTIMIZE_ROUTE", 3},
             {"REGARDING_TRAFFIC_MESSAGE", 4}, {"DISREGARD_ROUTE", 5},
             {"REGARDING_USER_TRAFFIC_MESSAGE", 6}, {"ROUTE_OPTION_CHANGED", 7},
             {"ROUTE_CRITERION_CHANGED", 8}, {"ROUTE_OPTION_CRITERION_CHANGED", 9},
             {"ENTRY_POINT_EVALUATION", 10}}),
    WIRE_NAMES(RouteInfos::RoadPreferenceSource,
            {{"FERRY", 368}, {"TOLL_ROADS", 369}, {"TUNNELS", 370}, {"HIGHWAYS_MOTORWAYS", 371},
             {"VEHICLE_SIZE_LIMIT", 372}, {"BLOCKING_AREAS", 389}}),
    WIRE_NAMES(RouteInfos::RouteCalculationStatus,
            {{"UNDEFINED", 0}, {"IN_PROGRESS", 1}, {"COMPLETED", 2}}),
    WIRE_NAMES(RouteInfos::CalculationErrorCode,
            {{"INVALID", 0}, {"UNMATCHED_POSITION", 306}, {"UNREACHABLE_DESTINATION", 307},
             {"UNFULFILLED_PREFERENCE_MODE", 308}}),
    WIRE_NAMES(RouteInfos::CalculationInfoStatus,
            {{"NOT_STARTED", 0}, {"ROUTE_AVAILABLE", 1}, {"STATUS_ERROR", 2}}),
    WIRE_NAMES(RouteInfos::CalculationInfoError,
            {{"UNKNOWN", 0}, {"INVALID_LOCATION", 1}, {"CALCULATION_FAILED", 2},
             {"ROUTE_IMPOSSIBLE", 3}}),
    WIRE_NAMES(RouteInfos::RouteListElementType,
            {{"INVALID", 0}, {"SERVICEAREA", 1}, {"PARKINGAREA", 2}, {"INTERSECTION", 3},
             {"TOLLGATE_IN", 4}, {"TOLLGATE_OUT", 5}, {"JUNCTION", 6}, {"INTERCHANGE", 7},
             {"INTERCHANGE_IN", 8}, {"INTERCHANGE_OUT", 9}, {"WAYPOINT", 10}, {"DESTINATION", 11},
             {"FERRY", 12}, {"ROADNAME", 13}}),
    WIRE_NAMES(RouteInfos::TrafficSense,
            {{"RIGHTHAND_TRAFFIC", 0}, {"LEFTHAND_TRAFFIC", 1}, {"UNKNOWN", 2}}),
    WIRE_NAMES(RouteInfos::TrafficIconType, {{"HMI_RESOURCE", 0}, {"BLOB", 1}}),
    WIRE_NAMES(RouteInfos::RouteListConfiguration, {{"DEFAULT", 0}, {"WITH_FREEWAY_EXITS", 1}}),
    WIRE_NAMES(RouteInfos::ActivityStatus,
            {{"INACTIVE", 0}, {"ACTIVE", 1}, {"NO_DETOUR_POSSIBLE", 2}}),
    WIRE_NAMES(POIInfos::ExitPoiCategory,
            {{"RESTAURANT", 0}, {"PETROL_STATION", 1}, {"HOTEL", 2}, {"ATM", 3},
             {"VEHICLE_REPAIR", 4}}),
};

// Enumeration fields have the kind Name because they travel as the enumerator's text. Obj and Arr
// describe only the outer value, so what lies inside needs a row of its own: routeListElementInfos
// is just Arr in RouteListInfos, and its entries are described by the RouteListElementInfo row.
// Similar records may spell a key differently: the edge length is avoidAreaEdgeLength in
// AvoidAreaInfo but edgeLength in AddAvoidAreaAArg, so a row cannot be copied from one to the
// other.
const wiretables::Row kRecords[] = {
    WIRE_KEYS(RouteInfos::RouteListInfos,
            {{"indexAlternative", UInt}, {"totalNumberOfElements", UInt},
             {"currentDestinationIndex", UInt}, {"avoidElementsStatus", Name},
             {"routeListElementInfos", Arr}, {"routeListElementIndexMap", Arr}}),
    WIRE_KEYS(RouteInfos::RouteListElementInfo,
            {{"indexInRouteList", UInt}, {"roadInfo", Str}, {"elementType", Name},
             {"lengthOfElement", Str}, {"lengthOfElementAsValue", Real},
             {"distanceToStartOfElement", Str}, {"distanceToStartOfElementAsValue", Real},
             {"lengthAndDistanceAsValueUnitSystem", Name}, {"timeOfElement", Str},
             {"timeOfElementSecond", UInt}, {"timeToStartOfElement", Str},
             {"timeToStartOfElementSecond", UInt}, {"etaAtStartOfElement", Str},
             {"turnListIconType", Name}, {"trafficSense", Name}, {"roadNumberImageBlobs", Arr},
             {"routeInfoProperties", Obj}, {"coordinate", Obj}, {"trafficInfo", Obj},
             {"trafficInfoValid", Bool}, {"exitPOIInfo", Obj}, {"exitPOIInfoValid", Bool},
             {"destinationOfSegment", UInt}, {"signPostInfoList", Arr}}),
    WIRE_KEYS(RouteInfos::ExitPOIInfo, {{"poiData", Obj}, {"availablePOICategories", Arr}}),
    WIRE_KEYS(RouteInfos::RouteListSignPostInfo,
            {{"exitNumber", Str}, {"exitName", Str}, {"signpostRoadNumberInfos", Arr},
             {"textLines", Arr}}),
    WIRE_KEYS(ConfigurationInfos::AvoidAreaInfo,
            {{"id", UInt}, {"avoidAreaName", Str}, {"avoidAreaSize", Name},
             {"avoidAreaMapScale", UInt}, {"avoidAreaEdgeLength", UInt}, {"avoidAreaOptions", Name},
             {"centerGeoCoordinate", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::AddAvoidAreaAArg,
            {{"avoidAreaName", Str}, {"centerGeoCoordinate", Obj}, {"avoidAreaSize", Name},
             {"avoidAreaMapScale", UInt}, {"edgeLength", UInt}, {"avoidAreaOptions", Name}}),
    WIRE_KEYS(RouteInfos::RouteListElementIndexMapEntry,
            {{"currentIndex", UInt}, {"previousIndex", UInt}, {"isExtendedElement", Bool}}),
    WIRE_KEYS(RouteInfos::RouteListTrafficInfo,
            {{"trafficIconType", Name}, {"trafficImageBlobs", Arr}}),
    WIRE_KEYS(RouteInfos::JamAheadListInfo,
            {{"jamAheadList", Arr}, {"jamAheadActivityStatus", Name}}),
    WIRE_KEYS(RouteInfos::JamAheadListEntry,
            {{"distance", Str}, {"distanceMeter", UInt}, {"enabled", Bool}}),
    WIRE_KEYS_OF(mgr::Routing::AddAvoidAreaBArg,
            {{"avoidAreaName", Str}, {"screenCoordinates", Arr}, {"avoidAreaOptions", Name}}),
    WIRE_KEYS_OF(mgr::Routing::RequestRouteListArg,
            {{"indexAlternative", UInt}, {"startIndex", UInt}, {"numOfElements", UInt}}),
    WIRE_KEYS_OF(mgr::Routing::AvoidRouteListElementsArg,
            {{"indexAlternative", UInt}, {"startIndex", UInt}, {"endIndex", UInt}}),
    WIRE_KEYS(InfoTypes::ImageBlob, {{"iconFilePath", Str}}),
    WIRE_KEYS_OF(mgr::Routing::ModifyAvoidAreaAArg, {{"avoidAreaInfo", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::ModifyAvoidAreaBArg,
            {{"avoidAreaInfo", Obj}, {"screenCoordinates", Arr}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::Routing::RouteCriteriaSettingsStatus, {{"routeCriteriaSettings", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::VehicleProfileSettingsStatus, {{"vehicleProfileSettings", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::RouteOptionSettingsFromRouteStatus, {{"routeOptionsSettings", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::RouteOptionsSettingsStatus, {{"routeOptionsSettings", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::RouteCalculationStatusStatus, {{"routeCalculationStatus", Name}}),
    WIRE_KEYS_OF(mgr::Routing::RouteCalculationSuccessStatus, {{"roadPreferenceSources", Arr}}),
    WIRE_KEYS_OF(mgr::Routing::RouteCalculationInfoStatus, {{"routeCalculationInfo", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::RouteCalculationErrorInfoStatus, {{"calculationErrorCode", Name}}),
    WIRE_KEYS_OF(mgr::Routing::WaypointInfosStatus, {{"waypointInfos", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::NotifyCalcMulitRouteStatus, {{"iscalc", Bool}}),
    WIRE_KEYS_OF(mgr::Routing::RouteListInfosStatus, {{"routeListInfos", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::JamAheadListInfoStatus, {{"jamAheadListInfo", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::AvoidAreaInfosStatus, {{"avoidAreaInfos", Arr}}),
    WIRE_KEYS_OF(mgr::Routing::DestinationInfoStatus, {{"wayPointData", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::WaypointInfoStatus, {{"wayPointData", Obj}}),
    WIRE_KEYS_OF(mgr::Routing::DistanceETAChangedStatus, {{"wayPointDatas", Arr}}),
};

// A new enumerator needs its name and number added to the row of its enumeration, and a new
// enumeration needs a new row. The names matter beyond this test, since a value without a name
// goes out as an empty string: SwitchOption stops at 1, and RoutingWireTest.cpp expects "" for the
// value 2.
TEST(RoutingWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

// Kinds are compared here, not values. A length shows the difference: lengthOfElement is display
// text (Str), while lengthOfElementAsValue is the number (Real), and both keys must be present.
// The argument records of the route-list and avoid-area requests are checked by this test as well,
// because their rows sit in kRecords.
TEST(RoutingWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

// The rows of kMessages are signal values, each wrapping its content in a single key. That key
// need not follow the signal's name: RouteOptionSettingsFromRoute and RouteOptionsSettings both
// use routeOptionsSettings, and DestinationInfo and WaypointInfo both use wayPointData.
// DistanceETAChanged carries an array and uses the plural wayPointDatas.
TEST(RoutingWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace routingtables
}  // namespace
