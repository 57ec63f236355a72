// Traffic's records and enumerations on the JSON wire, whole: each enumeration by exactly its
// names and numbers, each record by exactly its keys and the kinds of their values, and the
// "args" of the list requests by exactly their keys, as the interface's JSON tables list them
// (WireTables.h).

#include "idl/jsonws/navigation/Traffic.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace traffictables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(TrafficMessageInfos::TrafficMessageListType,
            {{"ALL_TM", 0}, {"ALONG_CURRENT_ROUTE", 1}}),
    WIRE_NAMES(TrafficMessageInfos::TrafficMessageTextType,
            {{"INVALID", 0}, {"DETAILED", 1}, {"LIST", 2}, {"DETAILED_WITH_HEADING", 3}}),
    WIRE_NAMES(TrafficMessageInfos::TrafficMessageUserRule,
            {{"RULE_NONE", 0}, {"RULE_BLOCK", 1}, {"RULE_IGNORE", 2}}),
    WIRE_NAMES(TrafficMessageInfos::TrafficMessageSource,
            {{"UNKOWN", 0}, {"CONNECT_TRAFFIC", 1}, {"TMC_TUNER", 2}, {"TRAFFIC_TRIP_REPLAY", 3}}),
    WIRE_NAMES(TrafficMessageInfos::TrafficReceptionState,
            {{"UNKNOWN", 0}, {"OK", 1}, {"TRIP_REPLAY_FAILED", 2}, {"NOT_SUBSCRIBED", 3},
             {"NOT_AVAILABLE", 4}, {"NO_ANTENNA", 5}, {"NO_SIGNAL", 6},
             {"TEMPORARITY_NOT_AVAILABLE", 7}, {"INACTIVE", 8}, {"NO_INTERNET_CONNECTION", 9},
             {"AUTHENTICATION_INVALID", 10}, {"CONNECTION_LOST", 11},
             {"SUBSCRIPTION_EXPIRED", 12}}),
    WIRE_NAMES(TrafficMessageInfos::TrafficIconSelectionCriteria,
            {{"ALL_TRAFFIC_INFORMATION", 0}, {"TRAFFIC_JAM", 1}, {"SLOW_TRAFFIC", 2},
             {"TRAFFIC_FLOWING_FREELY", 3}, {"ROAD_CLOSED", 4}, {"ACCIDENT", 5}, {"ROADWORKS", 6},
             {"NARROW_LANES", 7}, {"ALL_OTHER_EVENTS", 8}, {"NUMBER_OF_SELECTION_CRITERIA", 9}}),
    WIRE_NAMES(TrafficSettings::TrafficTestServerType,
            {{"STANDARD", 0}, {"CUSTOMER", 1}, {"TARVO_TEST_1", 2}, {"TARVO_TEST_2", 3},
             {"TARVO_TEST_3", 4}}),
    WIRE_NAMES(LocationBasedServicesSettings::WeatherInformationSource,
            {{"SXM", 0}, {"TOMTOM", 1}}),
    WIRE_NAMES(WeatherInfos::WeatherReceptionState,
            {{"UNKNOWN", 0}, {"OK", 1}, {"INACTIVE", 2}, {"NO_INTERNET_CONNECTION", 3},
             {"AUTHENTICATION_INVALID", 4}, {"CONNECTION_LOST", 5}, {"SUBSCRIPTION_EXPIRED", 6}}),
};

// TrafficMessageInfo and TrafficMessageDetailsInfo share their first 14 keys and then part: the
// list message ends with coordinate and text, the details with textSections. A change to a shared
// key therefore touches both rows. trafficRequestFrequencyInSecond is the one SInt here, and
// TrafficWireTest.cpp sends -5 through it. A measure and its display text are separate keys, such
// as distanceToTmInMeters as UInt (1200) and distance as Str ("1.2 km"). The WIRE_KEYS_OF rows
// spell their type from mgr down and cover arguments of mgr::Traffic itself.
const wiretables::Row kRecords[] = {
    WIRE_KEYS(TrafficMessageInfos::TrafficMessageInfo,
            {{"id", UInt}, {"index", UInt}, {"distanceToTmInMeters", UInt}, {"distance", Str},
             {"direction", Name}, {"directionValid", Bool}, {"userRule", Name},
             {"tmLengthInMeters", UInt}, {"isAlongRoute", Bool}, {"flowColor", Obj},
             {"flowColorValid", Bool}, {"imageBlobs", Arr}, {"trafficTimeDelayInMinutes", UInt},
             {"trafficTimeDelayInMinutesValid", Bool}, {"coordinate", Obj}, {"text", Str}}),
    WIRE_KEYS(TrafficMessageInfos::TrafficMessageListInfos,
            {{"countOfAllTrafficMessages", UInt}, {"visualRangeStartIndex", UInt},
             {"focusedElementIndex", UInt}, {"focusedElementIndexValid", Bool},
             {"trafficMessageInfos", Arr}}),
    WIRE_KEYS(TrafficMessageInfos::EventCategoryTextIconPair,
            {{"eventCategoryText", Str}, {"icon", Obj}}),
    WIRE_KEYS(TrafficMessageInfos::TrafficIconSelectionItem,
            {{"trafficIconSelectionCriteria", Name}, {"eventCategoryTextIconPair", Obj}}),
    WIRE_KEYS(TrafficMessageInfos::TrafficIconSelectionListInfo,
            {{"trafficIconSelectionItemList", Arr}}),
    WIRE_KEYS(TrafficMessageInfos::TrafficServiceReceptionStatusInfo,
            {{"serviceName", Str}, {"trafficMessageSource", Name},
             {"trafficServiceReceptionStatus", Bool}, {"trafficReceptionState", Name},
             {"trafficReceptionTime", Str}, {"trafficReceptionTimeUTC", UInt},
             {"trafficReceptionTimeValid", Bool}}),
    WIRE_KEYS(TrafficSettings::TrafficSettings,
            {{"trafficIncidents", Bool}, {"trafficFlow", Bool}, {"usePremiumTraffic", Bool},
             {"useNonPremiumTraffic", Bool}, {"downloadWheneverDestinationIsSet", Bool},
             {"trafficRequestFrequencyInSecond", SInt},
             {"trafficRequestFrequencyInSecondValid", Bool}, {"trafficIconFilterCriteriaList", Arr},
             {"testServerType", Name}, {"testServerPort", UInt}, {"testServerPortValid", Bool}}),
    WIRE_KEYS(LocationBasedServicesSettings::LocationBasedServicesSettings,
            {{"weatherInformationSource", Name}, {"weatherDataCommunicationEnabled", Bool}}),
    WIRE_KEYS(WeatherInfos::WeatherConfigurationInformation,
            {{"timeInterval", UInt}, {"numberOfHours", UInt}, {"geoCoordinate", Obj},
             {"geoCoordinateValid", Bool}, {"destinationIndex", UInt},
             {"destinationIndexValid", Bool}}),
    WIRE_KEYS(WeatherInfos::WeatherReportConfiguration,
            {{"weatherReportType", Name}, {"locationType", Name},
             {"weatherConfigurationInformation", Obj}}),
    WIRE_KEYS(WeatherInfos::WeatherDataInfos, {{"requestId", UInt}, {"weatherDataInfoList", Arr}}),
    WIRE_KEYS_OF(mgr::Traffic::RequestTrafficMessageListArg,
            {{"startIndex", UInt}, {"numElements", UInt}, {"listType", Name}, {"textType", Name}}),
    WIRE_KEYS_OF(mgr::Traffic::RequestTrafficMessageListForRangeArg,
            {{"maxDistanceInMeters", UInt}, {"listType", Name}, {"textType", Name},
             {"isFreeFlowMessagesRequired", Bool}, {"isIncidentTrafficMessagesRequired", Bool}}),
    WIRE_KEYS(TrafficMessageInfos::TrafficMessageDetailsInfo,
            {{"id", UInt}, {"index", UInt}, {"distanceToTmInMeters", UInt}, {"distance", Str},
             {"direction", Name}, {"directionValid", Bool}, {"userRule", Name},
             {"tmLengthInMeters", UInt}, {"isAlongRoute", Bool}, {"flowColor", Obj},
             {"flowColorValid", Bool}, {"imageBlobs", Arr}, {"trafficTimeDelayInMinutes", UInt},
             {"trafficTimeDelayInMinutesValid", Bool}, {"textSections", Arr}}),
};

// A row must hold the whole enumeration. A criterion added after ALL_OTHER_EVENTS, for example,
// would take 9 and push NUMBER_OF_SELECTION_CRITERIA to 10, so the row would need one new pair and
// one changed pair.
TEST(TrafficWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

// A row gives the keys and the outer kind of each value; an Obj or Arr such as flowColor or
// imageBlobs is not described further there. The texts in TrafficWireTest.cpp show what such
// values hold, for example flowColor with red, green, blue and alpha.
TEST(TrafficWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

}  // namespace traffictables
}  // namespace
