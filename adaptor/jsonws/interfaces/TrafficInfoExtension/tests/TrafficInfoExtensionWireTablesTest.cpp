// TrafficInfoExtension's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers and each record by exactly its keys and the kinds of their
// values, as the interface's JSON tables list them (WireTables.h).

#include "idl/jsonws/navigation/TrafficInfoExtension.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace trafficinfoextensiontables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(TrafficInfoExtensionTypes::VicsPageKind,
            {{"FM_TOP", 0}, {"FM_TEXT", 1}, {"FM_FIGURE", 2}, {"FM_EMERGENCY", 3},
             {"BEACON_EMERGENCY", 4}, {"DSRC_EMERGENCY", 5}, {"BEACON_CAUTION", 6},
             {"DSRC_CAUTION", 7}, {"DSRC_CAUTION_LOCAL", 8}, {"BEACON_FIGURE", 9},
             {"DSRC_OBSTACLE", 10}, {"BEACON_MESSAGE", 11}, {"DSRC_MESSAGE", 12},
             {"DSRC_MESSAGE_LOCAL", 13}, {"DSRC_MESSAGE_GENERAL", 14}, {"BEACON_NETWORK", 15},
             {"DSRC_NETWORK", 16}, {"DSRC_SAFETY_DRIVE", 17}, {"DSRC_SAFETY_DRIVE_LOCAL", 18},
             {"DSRC_READ_SENTENCE", 19}, {"DSRC_DIGITAL_SIGNS", 20}, {"MORAVANE_ATTENTION", 21},
             {"MORAVANE_EMERGENCY", 22}, {"MORAVANE_MESSAGE", 23}, {"FM_REQUIRED_TIME", 24},
             {"BEACON_REQUIRED_TIME", 25}}),
    WIRE_NAMES(TrafficInfoExtensionTypes::DetourTrigger,
            {{"INVALID", 0}, {"DL_MANUAL_AFTER_ROUTECAL", 1},
             {"DL_AROUND_CAR_ROUTESEARCH_BY_VOICE_OR_MENU", 2},
             {"DL_AROUND_CAR_LOCATION_BY_MENU", 3}, {"DL_AROUND_SCROLLED_LOCATION_BY_MENU", 4},
             {"DL_AROUND_SCROLLED_LOCATION", 5}, {"DL_AROUND_CAR_LOCATION_TO_DISPLAY", 6},
             {"DL_AROUND_SCROLLED_LOCATION_TO_DISPLAY", 7}, {"DL_MANUAL_TELEMATICS", 8},
             {"DL_AUTOMATIC", 9}}),
    WIRE_NAMES(TrafficInfoExtensionSettings::VicsDisplayTargetRoad,
            {{"ALL_ROADS", 0}, {"TOLL_ROADS", 1}, {"ORDINARY_ROADS", 2}, {"DO_NOT_DISPLAY", 3}}),
    WIRE_NAMES(TrafficInfoExtensionTypes::DetourStatus,
            {{"INVALID", 0}, {"ERROR_OCCURED", 1}, {"NEW_OPTIMIZED_ROUTE_ACTIVATED", 2},
             {"NO_SUITABLE_ROUTE_FOUND", 3}}),
    WIRE_NAMES(TrafficInfoExtensionTypes::DetourReason,
            {{"INVALID", 0}, {"TRAFFIC_JAM", 1}, {"TIME_RESTRICTION", 2}, {"ROAD_RESTRICTION", 3},
             {"ROUTE_STATUS_UPDATE", 4}}),
    WIRE_NAMES(TrafficInfoExtensionTypes::VicsDetourType, {{"NONE", 0}, {"GENERIC", 1}}),
    WIRE_NAMES(TrafficInfoExtensionTypes::VicsSource,
            {{"INVALID", 0}, {"FM", 1}, {"BEACON", 2}, {"DSRC", 3}}),
};

const wiretables::Row kRecords[] = {
    WIRE_KEYS(TrafficInfoExtensionTypes::SelectPage,
            {{"history", UInt}, {"receptionTimeUTC", UInt}, {"kind", Name}, {"fmProgramNo", UInt},
             {"pageNo", UInt}, {"isImportantPage", Bool}}),
    WIRE_KEYS(TrafficInfoExtensionTypes::KeyCodeMapEntry, {{"keyCode", UInt}, {"selectPage", Obj}}),
    WIRE_KEYS(TrafficInfoExtensionTypes::VicsRequiredTime,
            {{"startPoint", Str}, {"endPoint", Str}, {"travelTime", Str}, {"viaPoints", Arr}}),
    WIRE_KEYS(TrafficInfoExtensionTypes::VicsPage,
            {{"currentPage", Obj}, {"svgMsgData", Str}, {"msgDataLen", UInt}, {"audioMessage", Str},
             {"keyCodeMap", Arr}, {"disabledKeys", Arr}, {"pagesInProgram", Arr},
             {"pageAudioPlaying", Bool}, {"requiredTime", Obj}, {"highestPageInProgram", UInt},
             {"fmStatusString", Str}}),
    WIRE_KEYS(TrafficInfoExtensionTypes::WideEmergencyMessage,
            {{"kind", Str}, {"caption", Str}, {"details", Str}, {"indexInCompleteList", SInt}}),
    WIRE_KEYS(TrafficInfoExtensionTypes::WideEmergencyMessageList,
            {{"messageList", Arr}, {"totalCount", UInt}}),
    WIRE_KEYS(TrafficInfoExtensionTypes::VicsFmInfoArea, {{"Index", UInt}, {"Text", Str}}),
    WIRE_KEYS(TrafficInfoExtensionSettings::VicsSettings,
            {{"vicsDisplayTargetRoad", Name}, {"etc20ReceivingSound", Bool},
             {"etc20SoundAutoPlay", Bool}, {"etc20ProbeInformation", Bool},
             {"vicsDisplayTrafficJam", Bool}, {"vicsDisplayTrafficCongestion", Bool},
             {"vicsDisplaySmoothTraffic", Bool}, {"vicsDisplayAccidentInfo", Bool},
             {"vicsDisplayParkingInfo", Bool}, {"vicsDisplaySaPaInfo", Bool},
             {"vicsFmInfoAreaAuto", Bool}, {"vicsFmInfoArea", Obj},
             {"vicsTrafficInfoDownloadWhenDestinationIsSet", Bool},
             {"vicsTrafficUpdateTimeInSeconds", SInt}, {"vicsFmInfoAreaHistoryList", Arr},
             {"vicsRealTimeTrafficMap", Bool}}),
    WIRE_KEYS(TrafficInfoExtensionTypes::DetourRouteData,
            {{"detourStatus", Name}, {"detourSourceFlags", UInt}, {"timeAdvantageAsSeconds", SInt},
             {"distanceAdvantageAsCentimeters", SInt}, {"trigger", Name}, {"detourReason", Name}}),
};

TEST(TrafficInfoExtensionWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(TrafficInfoExtensionWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

}  // namespace trafficinfoextensiontables
}  // namespace
