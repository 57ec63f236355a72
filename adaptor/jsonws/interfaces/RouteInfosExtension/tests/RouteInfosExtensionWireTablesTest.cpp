// RouteInfosExtension's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers, each record by exactly its keys and the kinds of their values,
// and each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/navigation/RouteInfosExtension.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace routeinfosextensiontables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

// Each row has to list its enumeration completely, so a new enumerator needs its pair here as
// well. The same name can carry different numbers: INVALID is 0 in HighwayListElementType but 26,
// the last one, in TurnIconType, where 0 is ROUNDABOUT_EXIT_STRAIGHT. A zeroed turn icon is
// therefore a real direction and not an invalid one. The numbers of TurnIconType do not run around
// the compass either, with UTURN_LEFT at 14 before TURN_SHARP_LEFT at 15 and UTURN_RIGHT at 20, so
// they have to be copied from the interface's table and cannot be worked out.
const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(RouteInfosExtensionTypes::HighwayInterchangeDirectionType,
            {{"HIGHWAY_INTERCHANGE_DIRECTION_TYPE_ENTRY", 0},
             {"HIGHWAY_INTERCHANGE_DIRECTION_TYPE_EXIT", 1}}),
    WIRE_NAMES(RouteInfosExtensionTypes::HighwayListElementType,
            {{"INVALID", 0}, {"SERVICEAREA", 1}, {"PARKINGAREA", 2}, {"INTERSECTION", 3},
             {"TOLLGATE_IN", 4}, {"TOLLGATE_OUT", 5}, {"JUNCTION", 6}, {"INTERCHANGE", 7},
             {"INTERCHANGE_IN", 8}, {"INTERCHANGE_OUT", 9}}),
    WIRE_NAMES(RouteInfosExtensionTypes::TurnIconType,
            {{"ROUNDABOUT_EXIT_STRAIGHT", 0}, {"ROUNDABOUT_EXIT_HALF_RIGHT", 1},
             {"ROUNDABOUT_EXIT_RIGHT", 2}, {"ROUNDABOUT_EXIT_SHARP_RIGHT", 3},
             {"ROUNDABOUT_EXIT_BACK", 4}, {"ROUNDABOUT_EXIT_SHARP_LEFT", 5},
             {"ROUNDABOUT_EXIT_LEFT", 6}, {"ROUNDABOUT_EXIT_HALF_LEFT", 7}, {"KEEP_LEFT", 8},
             {"KEEP_RIGHT", 9}, {"TURN_STRAIGHT", 10}, {"TURN_HALF_RIGHT", 11}, {"TURN_RIGHT", 12},
             {"TURN_SHARP_RIGHT", 13}, {"UTURN_LEFT", 14}, {"TURN_SHARP_LEFT", 15},
             {"TURN_LEFT", 16}, {"TURN_HALF_LEFT", 17}, {"EXIT_LEFT", 18}, {"EXIT_RIGHT", 19},
             {"UTURN_RIGHT", 20}, {"MOTORWAY_INTERSECTION", 21}, {"BORDER_CROSSING", 22},
             {"WAYPOINT_FLAG", 23}, {"DESTINATION_FLAG", 24}, {"SERVICE_ACCESS", 25},
             {"INVALID", 26}}),
    WIRE_NAMES(RouteInfosExtensionTypes::GateType, {{"ETC", 0}, {"GENERAL", 1}, {"COMBINED", 2}}),
};

// A row gives the outer kind of each value and says nothing about what is inside an Arr or Obj.
// The elements of highwayListElements, tollGateGuidance and highwayEntryExitListElements have rows
// of their own in this table. roadNumberIcon and laneGuidance have none; their inner keys are
// spelled out in the HighwaySignals test of RouteInfosExtensionWireTest.cpp. Similar names can
// differ in kind: remainingDistance is a text and remainingDistanceMeter a real number,
// expectedArrivalTime is a text and remainingSecondTime an unsigned integer.
const wiretables::Row kRecords[] = {
    WIRE_KEYS(RouteInfosExtensionTypes::TollGateInfo,
            {{"gateType", Name}, {"isHighlighted", Bool}}),
    WIRE_KEYS(RouteInfosExtensionTypes::HighwayListElement,
            {{"indexInCompleteList", UInt}, {"elementType", Name}, {"elementDetailInfoIcons", Arr},
             {"elementTrafficInfoIcons", Arr}, {"congestionDegree", UInt},
             {"expectedArrivalTime", Str}, {"remainingSecondTime", UInt},
             {"remainingDistance", Str}, {"remainingDistanceMeter", Real}, {"nameOfElement", Str},
             {"tollOfElement", Str}, {"turnIconType", Name}, {"roadNumberIcon", Obj},
             {"laneGuidance", Obj}, {"tollGateGuidance", Arr}}),
    WIRE_KEYS(RouteInfosExtensionTypes::HighwayListInfos,
            {{"totalNumberOfElements", UInt}, {"activeElementIndex", UInt},
             {"highwayListElements", Arr}, {"totalToll", Str}}),
    WIRE_KEYS(RouteInfosExtensionTypes::HighwayEntryExitListElement,
            {{"indexInCompleteList", UInt}, {"isConfluent", Bool}, {"nameOfElement", Str}}),
    WIRE_KEYS(RouteInfosExtensionTypes::HighwayEntryExitElementInfos,
            {{"totalNumberOfElements", UInt}, {"defaultElementIndex", UInt},
             {"highwayEntryExitListElements", Arr}}),
    WIRE_KEYS(RouteInfosExtensionTypes::HighwayDefaultEntryExitElementInfo,
            {{"nameOfEntryElement", Str}, {"nameOfExitElement", Str}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::RouteInfosExtension::HighwayListInfosStatus, {{"highwayListInfos", Obj}}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::HighwayEntryExitElementInfosStatus,
            {{"highwayEntryExitElementInfos", Obj}}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::HighwayDefaultEntryExitElementInfoStatus,
            {{"highwayDefaultEntryExitElementInfo", Obj}}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::RequestHighwayListArg,
            {{"startIndex", UInt}, {"numOfElements", UInt}}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::RequestHighwayEntryExitListArg,
            {{"direction", Name}, {"startIndex", UInt}, {"numOfElements", UInt}}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::SelectHighwayEntryExitElementArg,
            {{"direction", Name}, {"idx", UInt}}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::HighlightHighwayEntryExitElementArg,
            {{"direction", Name}, {"idx", UInt}}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::StartHighwayListInfoArg, {}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::StopHighwayListInfoArg, {}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::StartHighwayEntryExitArg, {}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::StopHighwayEntryExitArg, {}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::RequestHighwayListRes, {}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::RequestHighwayEntryExitListRes, {}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::SelectHighwayEntryExitElementRes, {}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::HighlightHighwayEntryExitElementRes, {}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::StartHighwayListInfoRes, {}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::StopHighwayListInfoRes, {}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::StartHighwayEntryExitRes, {}),
    WIRE_KEYS_OF(mgr::RouteInfosExtension::StopHighwayEntryExitRes, {}),
};

// The three tables are checked in separate tests, so the name of a failing test already tells
// whether an enumeration, a record or a message has drifted from its table.
TEST(RouteInfosExtensionWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(RouteInfosExtensionWireTables, RecordsTravelByExactlyTheirKeys) {
    // The table is passed as an array without a count, so a row added to it is checked with no
    // change here.
    wiretables::checkRows(kRecords);
}

// The 19 rows of kMessages are 3 signals, 8 requests and 8 results, which agrees with the 8
// operations and 3 attributes of the name table in RouteInfosExtensionWireTest.cpp. An operation
// that is added needs two rows, one for its argument and one for its result. A row with empty
// braces is a check too: it stands for a message that has no keys, as all eight results here do.
TEST(RouteInfosExtensionWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace routeinfosextensiontables
}  // namespace
