// Routing on the wire: signal and request texts typed from the interface's JSON
// tables (keys and their spellings, enumerator names, numbers and nesting),
// against the provider on the whole road with a recording fake of the
// manager-side interface.

#include "ProviderCases.h"
#include "WireSignals.h"

#include "idl/jsonws/navigation/Routing.h"
#include "idl/jsonws/navigation/RoutingProvider.h"
#include "idl/testing/navigation/Routing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {
namespace {

// Checks the values Routing puts on the wire and takes from it, in both directions. For a signal,
// a test fills a status record, signalArgs pushes it through the provider, and the resulting
// arguments are compared with a hand-typed text. For a request, Cases::expectIssued sends a JSON
// text and hands the decoded argument record to a callback that inspects it, while
// Cases::expectRefused lists texts that must not get through. Both sides of a signal comparison
// are parsed Json::Value objects, so key order and spacing do not matter, but keys, value types
// and values do. Each test builds its own records.
QZ_JSON_PROVIDER_CASES(navigation, Routing);
using R = mgr::Routing;
namespace RI = mgr::RouteInfos;
namespace RS = mgr::RouteSettings;

// Attribute has to be named at the call, as in signalArgs<R::WaypointInfosAttribute>(status),
// because the compiler cannot deduce it from a type nested inside Attribute::Record. Naming it
// also fixes the status type, so a record of an unrelated signal does not compile.
template <class Attribute>
Json::Value signalArgs(const typename Attribute::Record::status_type& value) {
    // The prefix is the interface's full name and ends with a dot.
    return pushedSignalArgs<World, Attribute>("com.quellor.navigation.Routing.", value);
}

// Every address field gets a different letter, so two swapped keys fail the comparison just as a
// missing one does. The keys stateinfo and distinationToEnd must stay spelled exactly this way,
// because the text is matched key by key.
TEST(RoutingWire, AWaypointSignalCarriesTheAddressUnderItsOwnSpellings) {
    R::DestinationInfoStatus status;
    RI::WayPointData& p = status.wayPointData;
    p.name = "Home";
    // 48.5 and 9.25 have exact binary forms, so they can be compared for equality without a
    // rounding tolerance.
    p.coordinate.latitude = 48.5;
    p.coordinate.longitude = 9.25;
    p.addressString = "a";
    p.addressCode = "b";
    p.countryCode = "c";
    p.country = "d";
    p.stateinfo = "e";
    p.stateCode = "f";
    p.city = "g";
    p.county = "h";
    p.province = "i";
    p.zipCode = "j";
    p.district = "k";
    p.street = "l";
    p.blockNumber = "m";
    p.houseNumber = "n";
    p.telephone = "o";
    // The display text and the number of metres are separate fields. Both are set by hand, and
    // neither is derived from the other here.
    p.distinationToEnd = "12 km";
    p.distinationToEndMeter = 12000;
    // 5000000000 is above the 32-bit limit of 4294967296, so a field cut to 32 bits anywhere on
    // the way would arrive as 705032704 and fail.
    p.etaTime = 5000000000ll;
    // A negative time shows that the sign is kept; read as unsigned, -60 would turn into a huge
    // positive number.
    p.arriveTime = -60;
    EXPECT_EQ(parse(
                  R"({"wayPointData":{"name":"Home","coordinate":{"latitude":48.5,"longitude":9.25},
        "addressString":"a","addressCode":"b","countryCode":"c","country":"d","stateinfo":"e",
        "stateCode":"f","city":"g","county":"h","province":"i","zipCode":"j","district":"k",
        "street":"l","blockNumber":"m","houseNumber":"n","telephone":"o","distinationToEnd":"12 km",
        "distinationToEndMeter":12000,"etaTime":5000000000,"arriveTime":-60}})"),
              signalArgs<R::DestinationInfoAttribute>(status));
}

// The key waypointInfos appears twice, once for the signal's record and once for the list inside
// it. Fields left unset still travel with their defaults, which is why the expected text holds a
// zero coordinate and an empty startPositionInfo.
TEST(RoutingWire, TheWaypointListNestsItsListUnderTheSameKeyAndCarriesClearedOptionals) {
    R::WaypointInfosStatus status;
    RI::WaypointInfos& w = status.waypointInfos;
    w.waypointInfos.resize(1);
    w.waypointInfos[0].locationString = "Stop";
    w.waypointInfos[0].routeCriterion = RS::RouteCriterion::SHORT;
    w.waypointInfos[0].finalDestination = true;
    // The matching flag optimizeFromSegmentValid stays false, yet the 2 is still expected on the
    // wire: a cleared flag marks the value as not valid but does not remove it. The other segment
    // sets its flag, so both cases are covered, and the different numbers 2 and 4 would expose a
    // swap.
    w.optimizeFromSegment = 2;
    w.optimizeToSegment = 4;
    w.optimizeToSegmentValid = true;
    w.optimizationStatus = RI::OptimizationStatus::COMPLETED_WITH_CHANGED_DEST_ORDER;
    w.currentDestinationIndex = 1;
    // Coordinates are written 0.0 and not 0 because Json::Value equality compares the type before
    // the value, and a real zero is not equal to an integer zero.
    EXPECT_EQ(parse(R"({"waypointInfos":{"waypointInfos":[{"locationString":"Stop",
        "routeCriterion":"SHORT","finalDestination":true,
        "coordinate":{"latitude":0.0,"longitude":0.0},"waypointReachedInGuidedRoute":false}],
        "optimizeFromSegment":2,"optimizeFromSegmentValid":false,"optimizeToSegment":4,
        "optimizeToSegmentValid":true,"optimizationStatus":"COMPLETED_WITH_CHANGED_DEST_ORDER",
        "currentDestinationIndex":1,"skipCurrentWaypointOnDeviations":false,
        "startPositionInfo":{"locationString":"","startPositionCoordinate":{"latitude":0.0,"longitude":0.0}},
        "startPositionInfoValid":false}})"),
              signalArgs<R::WaypointInfosAttribute>(status));
}

// Covers six signals in turn, each with its own status record, so a failure in one comparison does
// not stop or influence the next.
TEST(RoutingWire, CalculationSignals) {
    R::RouteCalculationInfoStatus info;
    info.routeCalculationInfo.status = RI::CalculationInfoStatus::STATUS_ERROR;
    info.routeCalculationInfo.routeCalculationInfoError =
        RI::CalculationInfoError::ROUTE_IMPOSSIBLE;
    // The flag is a separate field and is not set by assigning the error above. The index below is
    // given the value 7 without its flag, so the text expects one true flag and one false one.
    info.routeCalculationInfo.routeCalculationInfoErrorValid = true;
    info.routeCalculationInfo.indexActiveAternative = 7;
    info.routeCalculationInfo.routeCalculationInfoAlternatives.resize(1);
    info.routeCalculationInfo.routeCalculationInfoAlternatives[0].reason =
        RI::RouteCalculationReason::FIRST_CALCULATION;
    EXPECT_EQ(parse(R"({"routeCalculationInfo":{"status":"STATUS_ERROR",
        "routeCalculationInfoError":"ROUTE_IMPOSSIBLE","routeCalculationInfoErrorValid":true,
        "indexActiveAternative":7,"indexActiveAternativeValid":false,
        "routeCalculationInfoAlternatives":[{"reason":"FIRST_CALCULATION"}]}})"),
              signalArgs<R::RouteCalculationInfoAttribute>(info));

    R::RouteCalculationSuccessStatus success;
    // 373 lies in the gap between 372 and 389 in RoadPreferenceSource and has no name. It is
    // expected as an empty string that keeps its place, so the list still has three entries and
    // the positions of the others do not shift.
    success.roadPreferenceSources = {RI::RoadPreferenceSource::TUNNELS,
                                     RI::RoadPreferenceSource::BLOCKING_AREAS,
                                     static_cast<RI::RoadPreferenceSource>(373)};
    EXPECT_EQ(parse(R"({"roadPreferenceSources":["TUNNELS","BLOCKING_AREAS",""]})"),
              signalArgs<R::RouteCalculationSuccessAttribute>(success));

    R::RouteCalculationErrorInfoStatus error;
    // The enumerator's number is 306, but the wire carries only its name.
    error.calculationErrorCode = RI::CalculationErrorCode::UNMATCHED_POSITION;
    EXPECT_EQ(parse(R"({"calculationErrorCode":"UNMATCHED_POSITION"})"),
              signalArgs<R::RouteCalculationErrorInfoAttribute>(error));

    R::RouteCalculationStatusStatus progress;
    progress.routeCalculationStatus = RI::RouteCalculationStatus::IN_PROGRESS;
    EXPECT_EQ(parse(R"({"routeCalculationStatus":"IN_PROGRESS"})"),
              signalArgs<R::RouteCalculationStatusAttribute>(progress));

    R::NotifyCalcMulitRouteStatus multi;
    multi.iscalc = true;
    EXPECT_EQ(parse(R"({"iscalc":true})"), signalArgs<R::NotifyCalcMulitRouteAttribute>(multi));
    // An empty list must go out as [] under its key, neither left out nor sent as null.
    EXPECT_EQ(parse(R"({"wayPointDatas":[]})"),
              signalArgs<R::DistanceETAChangedAttribute>(R::DistanceETAChangedStatus()));
}

// The fields set on the options are all given values other than zero. Unset fields appear as the
// enumerator numbered 0, such as ON or ALWAYS, so a lost assignment would show up as that default
// instead of passing unnoticed.
TEST(RoutingWire, SettingsSignals) {
    R::RouteOptionsSettingsStatus options;
    RS::RouteOptionsSettings& o = options.routeOptionsSettings;
    o.optionMotorways = RS::RoadUsageOption::PREFER;
    o.optionRealTimeTraffic = RS::TrafficOption::OFF;
    o.optionUnpavedRoads = RS::MinimizeOption::MINIMIZE;
    o.numPassengersHOVLanes = 3;
    o.isHOVLaneGuidanceActive = RS::SwitchOption::OFF;
    o.optionClosedForWinter = RS::RestrictionOption::WHEN_OPEN;
    o.moreRoutesType = RS::MoreRoutesType::ALTERNATIVE;
    // SwitchOption names only 0 and 1, so the value 2 has no name and is expected as an empty
    // string, while its key stays in the record.
    o.optionSubscriptionRoads = static_cast<RS::SwitchOption>(2);
    // This text is kept in a variable because two signals must produce exactly the same arguments
    // from the same settings. It lists the untouched options too, so a new option field has to be
    // added here.
    const Json::Value expected = parse(R"({"routeOptionsSettings":{"optionMotorways":"PREFER",
        "optionSubscriptionRoads":"","optionTimeRestrictedRoads":"ALWAYS",
        "optionSeasonalRestrictedRoads":"ALWAYS","optionTollRoads":"ON","optionFerries":"ON",
        "optionUnpavedRoads":"MINIMIZE","optionIPD":"ON","optionRealTimeTraffic":"OFF",
        "optionBorderCrossings":"ON","optionAvoidArea":"ON","optionCarShuttleTrain":"ON",
        "numPassengersHOVLanes":3,"optionLearnedRoutes":"ON","moreRoutesType":"ALTERNATIVE",
        "optionFreeways":"ON","isHOVLaneGuidanceActive":"OFF","optionUseRouteAlternative":"ON",
        "optionUseEndToEndNavigation":"ON","optionUseAutomaticGuidanceProposal":"ON",
        "optionAutoReroute":"ON","optionSmartIC":"ON","optionAlongside":"ON",
        "optionClosedForWinter":"WHEN_OPEN","optionTunnels":"ON","optionStatisticalTraffic":"ON"}})");
    EXPECT_EQ(expected, signalArgs<R::RouteOptionsSettingsAttribute>(options));
    R::RouteOptionSettingsFromRouteStatus fromRoute;
    // Copying the filled record gives the second signal the same content, including the unnamed
    // value, so only the attribute differs between the two comparisons.
    fromRoute.routeOptionsSettings = options.routeOptionsSettings;
    EXPECT_EQ(expected, signalArgs<R::RouteOptionSettingsFromRouteAttribute>(fromRoute));

    R::VehicleProfileSettingsStatus profiles;
    profiles.vehicleProfileSettings.configNumOfVehicleProfilesSupported = 4;
    profiles.vehicleProfileSettings.activeVehicleProfileType =
        RS::ActiveVehicleProfileType::DEFAULT;
    // Nothing in the default profile is set by this test, so this text records the defaults of a
    // fresh profile record. Changing a default in that record means changing it here.
    const char* profile =
        R"({"optionVehicleType":"PASSENGER_CAR","unitSystemForVehicleProfile":"METRIC",
        "maxSpeed":0,"heightOfVehicle":0,"widthOfVehicle":0,"lengthOfVehicle":0,"maxWeightOfVehicle":0,
        "maxLoadPerAxleOfVehicle":0,"ecoVehicleType":0,"ecoEngineType":0,
        "optionRoofLoad":"USE_NO_ROOFLOAD","optionTrailer":"USE_NO_TRAILER","optionCargoType":"WATER_POLLUTING"})";
    // The std::string around the first piece is required, since two plain character pointers
    // cannot be joined with +. The profile text is spliced in as a nested object, not as a quoted
    // string.
    EXPECT_EQ(
        parse(std::string(R"({"vehicleProfileSettings":{"defaultVehicleProfile":)") + profile +
              R"(,"vehicleProfileList":[],"configNumOfVehicleProfilesSupported":4,
                    "activeVehicleProfileType":"DEFAULT"}})"),
        signalArgs<R::VehicleProfileSettingsAttribute>(profiles));

    R::RouteCriteriaSettingsStatus criteria;
    criteria.routeCriteriaSettings.routeCriterion = RS::RouteCriterion::AUTONOMOUS;
    EXPECT_EQ(parse(R"({"routeCriteriaSettings":{"routeCriterion":"AUTONOMOUS"}})"),
              signalArgs<R::RouteCriteriaSettingsAttribute>(criteria));
}

// Fills one list with one element, one index-map entry and one signpost, setting some fields and
// leaving others alone. The expected text therefore shows set values and defaults side by side at
// each level of nesting.
TEST(RoutingWire, TheRouteListAndItsElement) {
    R::RouteListInfosStatus status;
    RI::RouteListInfos& l = status.routeListInfos;
    l.indexAlternative = 1;
    // 65535 is the largest value of 16 unsigned bits; treated as a signed 16-bit number it would
    // come out as -1.
    l.totalNumberOfElements = 65535;
    l.avoidElementsStatus = RI::ActivityStatus::NO_DETOUR_POSSIBLE;
    l.routeListElementIndexMap.resize(1);
    l.routeListElementIndexMap[0].currentIndex = 4;
    l.routeListElementIndexMap[0].isExtendedElement = true;
    l.routeListElementInfos.resize(1);
    // The reference points into the vector, so the list must have its final size before this line.
    // A later resize could move the element and leave e dangling.
    RI::RouteListElementInfo& e = l.routeListElementInfos[0];
    e.indexInRouteList = 9;
    e.roadInfo = "A8";
    e.elementType = RI::RouteListElementType::FERRY;
    // Only the numeric length is set. The text lengthOfElement stays empty in the expected result,
    // so the provider is not expected to fill one from the other.
    e.lengthOfElementAsValue = 12.5;
    e.lengthAndDistanceAsValueUnitSystem = mgr::ConfigurationInfos::DistanceUnitSystem::IMPERIAL;
    e.timeOfElementSecond = 30;
    e.turnListIconType = mgr::RouteInfosExtensionTypes::TurnIconType::INVALID;
    e.trafficSense = RI::TrafficSense::LEFTHAND_TRAFFIC;
    e.roadNumberImageBlobs.resize(1);
    e.roadNumberImageBlobs[0].iconFilePath = "a8.png";
    e.routeInfoProperties.ferry = RI::RouteInfoPropertyPresence::PRESENT_DESPITE_AVOIDING;
    // trafficInfoValid is left false, and the icon type is still expected on the wire. The exit
    // information below sets its flag, which covers the opposite case.
    e.trafficInfo.trafficIconType = RI::TrafficIconType::BLOB;
    // The ull suffix is needed because shifting a 32-bit integer by 40 is undefined. The result,
    // 1099511627776, does not fit in 32 bits, so it also checks that the identifier keeps its full
    // width.
    e.exitPOIInfo.poiData.poiId = 1ull << 40;
    e.exitPOIInfo.availablePOICategories = {mgr::POIInfos::ExitPoiCategory::ATM};
    e.exitPOIInfoValid = true;
    e.destinationOfSegment = 2;
    e.signPostInfoList.resize(1);
    e.signPostInfoList[0].exitNumber = "12";
    e.signPostInfoList[0].textLines = {"Nord"};
    std::string properties;
    // Each road property is expected to be NOT_PRESENT except ferry, the one set above. Building
    // the text from the key list keeps that single exception visible; a property added to the
    // record needs its key added here.
    for (const char* key : {"tollRoad",
                            "motorway",
                            "freeway",
                            "ferry",
                            "autoTrain",
                            "timeRestrictedRoad",
                            "subscriptionRoad",
                            "unpavedRoad",
                            "hovRoad",
                            "tunnel",
                            "seasonalClosed",
                            "offRoad",
                            "prohibitionOnFollowingTurn",
                            "inConstruction",
                            "currentlyClosed",
                            "vehicleDimensionExceeded",
                            "borderCrossing",
                            "serviceAccess",
                            "controlledAccessExit",
                            "motorwayIntersection",
                            "waypoint",
                            "finalDestination"}) {
        // The comma goes in front of each entry but the first, so the result begins
        // "tollRoad":"NOT_PRESENT","motorway":"NOT_PRESENT" with no stray comma to break the
        // parse. The key is wrapped in std::string so that == compares the characters and not the
        // pointers.
        properties += std::string(properties.empty() ? "" : ",") + "\"" + key + "\":\"" +
                      (std::string(key) == "ferry" ? "PRESENT_DESPITE_AVOIDING" : "NOT_PRESENT") +
                      "\"";
    }
    // The generated properties are inserted between two raw strings, inside the braces opened by
    // the first and closed by the second.
    const Json::Value expected = parse(
        R"({"routeListInfos":{"indexAlternative":1,"totalNumberOfElements":65535,
        "currentDestinationIndex":0,"avoidElementsStatus":"NO_DETOUR_POSSIBLE",
        "routeListElementInfos":[{"indexInRouteList":9,"roadInfo":"A8","elementType":"FERRY",
          "lengthOfElement":"","lengthOfElementAsValue":12.5,"distanceToStartOfElement":"",
          "distanceToStartOfElementAsValue":0.0,"lengthAndDistanceAsValueUnitSystem":"IMPERIAL",
          "timeOfElement":"","timeOfElementSecond":30,"timeToStartOfElement":"",
          "timeToStartOfElementSecond":0,"etaAtStartOfElement":"","turnListIconType":"INVALID",
          "trafficSense":"LEFTHAND_TRAFFIC","roadNumberImageBlobs":[{"iconFilePath":"a8.png"}],
          "routeInfoProperties":{)" +
        properties + R"(},
          "coordinate":{"latitude":0.0,"longitude":0.0},
          "trafficInfo":{"trafficIconType":"BLOB","trafficImageBlobs":[]},"trafficInfoValid":false,
          "exitPOIInfo":{"poiData":{"poiId":1099511627776,"selectionCriterion":0,
            "coordinate":{"latitude":0.0,"longitude":0.0}},"availablePOICategories":["ATM"]},
          "exitPOIInfoValid":true,"destinationOfSegment":2,
          "signPostInfoList":[{"exitNumber":"12","exitName":"","signpostRoadNumberInfos":[],
            "textLines":["Nord"]}]}],
        "routeListElementIndexMap":[{"currentIndex":4,"previousIndex":0,"isExtendedElement":true}]}})");
    EXPECT_EQ(expected, signalArgs<R::RouteListInfosAttribute>(status));
}

TEST(RoutingWire, JamAheadAndAvoidAreas) {
    R::JamAheadListInfoStatus jams;
    jams.jamAheadListInfo.jamAheadList.resize(1);
    jams.jamAheadListInfo.jamAheadList[0].distance = "2 km";
    jams.jamAheadListInfo.jamAheadList[0].distanceMeter = 2000;
    jams.jamAheadListInfo.jamAheadList[0].enabled = true;
    jams.jamAheadListInfo.jamAheadActivityStatus = RI::ActivityStatus::ACTIVE;
    EXPECT_EQ(parse(
                  R"({"jamAheadListInfo":{"jamAheadList":[{"distance":"2 km","distanceMeter":2000,
        "enabled":true}],"jamAheadActivityStatus":"ACTIVE"}})"),
              signalArgs<R::JamAheadListInfoAttribute>(jams));

    R::AvoidAreaInfosStatus areas;
    // The empty status is checked before any area is added, and the same record is then filled for
    // the second comparison, so this line has to stay above the resize.
    EXPECT_EQ(parse(R"({"avoidAreaInfos":[]})"), signalArgs<R::AvoidAreaInfosAttribute>(areas));
    areas.avoidAreaInfos.resize(1);
    mgr::ConfigurationInfos::AvoidAreaInfo& a = areas.avoidAreaInfos[0];
    // The largest 64-bit identifier, 18446744073709551615, would become -1 as a signed number and
    // would be rounded as a double, so it only matches if it stays an unsigned integer throughout.
    a.id = std::numeric_limits<std::uint64_t>::max();
    a.avoidAreaName = "Centre";
    a.avoidAreaSize = mgr::ConfigurationInfos::AvoidAreaSize::SMALL;
    a.avoidAreaMapScale = 50;
    a.avoidAreaEdgeLength = 1000;
    a.avoidAreaOptions = mgr::ConfigurationInfos::AvoidAreaOptions::USE_MOTORWAYS;
    // A southern latitude checks the minus sign, while the longitude is left at its default of
    // 0.0.
    a.centerGeoCoordinate.latitude = -33.5;
    EXPECT_EQ(parse(
                  R"({"avoidAreaInfos":[{"id":18446744073709551615,"avoidAreaName":"Centre",
        "avoidAreaSize":"SMALL","avoidAreaMapScale":50,"avoidAreaEdgeLength":1000,
        "avoidAreaOptions":"USE_MOTORWAYS","centerGeoCoordinate":{"latitude":-33.5,"longitude":0.0}}]})"),
              signalArgs<R::AvoidAreaInfosAttribute>(areas));
}

// The callbacks look at the decoded C++ records, so these cases check that names become
// enumerators, numbers keep their range and nested objects land in the right fields.
TEST(RoutingWire, RequestsReachTheManagerSideWithTheirValues) {
    Cases::expectIssued<R::InsertWaypointOperation>(
        R"({"newIndex":3,"waypointEditMode":"WITHOUT_RECALCULATION","waypointType":"VIA"})",
        [](const R::InsertWaypointArg& a) {
            EXPECT_EQ(3u, a.newIndex);
            EXPECT_EQ(RI::WaypointEditMode::WITHOUT_RECALCULATION, a.waypointEditMode);
            // The request says "VIA" and the record must hold 293. Comparing the number also
            // guards against decoding by position, which would give 2.
            EXPECT_EQ(293, static_cast<int>(a.waypointType));
        });
    Cases::expectIssued<R::AddAvoidAreaAOperation>(
        R"({"avoidAreaName":"x","centerGeoCoordinate":{"latitude":1.5,"longitude":2},
            "avoidAreaSize":"SMALL","avoidAreaMapScale":7,"edgeLength":1000,"avoidAreaOptions":"NONE"})",
        [](const R::AddAvoidAreaAArg& a) {
            EXPECT_EQ("x", a.avoidAreaName);
            // The text gives the longitude as 2 without a fraction, so a whole number must be
            // accepted where a real one is expected.
            EXPECT_EQ(2.0, a.centerGeoCoordinate.longitude);
            EXPECT_EQ(4, static_cast<int>(a.avoidAreaSize));
            EXPECT_EQ(1000u, a.edgeLength);
        });
    Cases::expectIssued<R::AddAvoidAreaBOperation>(
        R"({"avoidAreaName":"","screenCoordinates":[{"xPos":65535,"yPos":0}],"avoidAreaOptions":"USE_MOTORWAYS"})",
        [](const R::AddAvoidAreaBArg& a) {
            // ASSERT_EQ and not EXPECT_EQ, because the next line indexes the list and must not run
            // when it is empty. It returns only from this callback, which therefore has to return
            // void.
            ASSERT_EQ(1u, a.screenCoordinates.size());
            EXPECT_EQ(65535, a.screenCoordinates[0].xPos);
        });
    Cases::expectIssued<R::DeleteAvoidAreaOperation>(
        R"({"avoidAreaId":18446744073709551615})", [](const R::DeleteAvoidAreaArg& a) {
            // The largest identifier has to survive on the way in as well, matching the avoid-area
            // signal that sends the same number out.
            EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), a.avoidAreaId);
        });
    Cases::expectIssued<R::StartRouteListInfoOperation>(
        R"({"indexAlternative":0,"routeListConfiguration":"WITH_FREEWAY_EXITS"})",
        [](const R::StartRouteListInfoArg& a) {
            EXPECT_EQ(1, static_cast<int>(a.routeListConfiguration));
        });
    Cases::expectIssued<R::SetTimeWindowsForAllWaypointsOperation>(
        R"({"waypointOptimizationDetails":[true,false,true]})",
        [](const R::SetTimeWindowsForAllWaypointsArg& a) {
            // The extra parentheses keep the commas inside the braces from being read as further
            // macro arguments.
            EXPECT_EQ((std::vector<bool>{true, false, true}), a.waypointOptimizationDetails);
        });
    // Sends the complete set of options, here under the key settings and not routeOptionsSettings
    // as in the signals. The callback samples several enumeration types and the passenger count
    // instead of repeating every field.
    Cases::expectIssued<R::ApplySettingsToRouteOperation>(
        std::string(
            R"({"settings":{"optionMotorways":"OFF","optionSubscriptionRoads":"ON",
            "optionTimeRestrictedRoads":"NEVER","optionSeasonalRestrictedRoads":"ALWAYS",
            "optionTollRoads":"ON","optionFerries":"ON","optionUnpavedRoads":"ON","optionIPD":"ON",
            "optionRealTimeTraffic":"PROMPT","optionBorderCrossings":"ON","optionAvoidArea":"ON",
            "optionCarShuttleTrain":"ON","numPassengersHOVLanes":2,"optionLearnedRoutes":"OFF",
            "moreRoutesType":"MULTIPLE","optionFreeways":"OFF","isHOVLaneGuidanceActive":"ON",
            "optionUseRouteAlternative":"ON","optionUseEndToEndNavigation":"ON",
            "optionUseAutomaticGuidanceProposal":"ON","optionAutoReroute":"ON","optionSmartIC":"ON",
            "optionAlongside":"ON","optionClosedForWinter":"ALWAYS","optionTunnels":"PREFER",
            "optionStatisticalTraffic":"OFF"}})"),
        [](const R::ApplySettingsToRouteArg& a) {
            EXPECT_EQ(RS::RoadUsageOption::OFF, a.settings.optionMotorways);
            EXPECT_EQ(RS::RestrictionOption::NEVER, a.settings.optionTimeRestrictedRoads);
            EXPECT_EQ(RS::TrafficOption::PROMPT, a.settings.optionRealTimeTraffic);
            EXPECT_EQ(2u, a.settings.numPassengersHOVLanes);
            EXPECT_EQ(RS::RoadUsageOption::PREFER, a.settings.optionTunnels);
            EXPECT_EQ(RS::SwitchOption::OFF, a.settings.optionStatisticalTraffic);
        });
    Cases::expectIssued<R::StartTourCalculationOperation>(
        R"({"tour":[{"location":{"name":"Shop","coordinate":{"latitude":1,"longitude":2},
            "locationDetails":{"phoneNumber":"+49 1","address":"Main St 1","icon":{"size":0,
              "imageDataBlob":[],"imageDataPtr":0,"imageFilePath":"","type":"PNG","transfer":"FILE",
              "id":0,"idValid":false}},"locationDetailsValid":true},
            "routeCriterion":"FAST","routeCriterionValid":false}]})",
        [](const R::StartTourCalculationArg& a) {
            ASSERT_EQ(1u, a.tour.size());
            EXPECT_EQ("Main St 1", a.tour[0].location.locationDetails.address);
            // The criterion must arrive as FAST even though its flag is false. As with the
            // signals, the flag travels beside the value and does not suppress it.
            EXPECT_EQ(RS::RouteCriterion::FAST, a.tour[0].routeCriterion);
            EXPECT_FALSE(a.tour[0].routeCriterionValid);
        });
}

// Arguments of the wrong shape never reach the manager side.
TEST(RoutingWire, MisshapenArgumentsAreRefused) {
    // Each entry breaks one rule. Arguments must be an object, and no key may be missing. An index
    // of 2.5, -1, "2" or 4294967296, one above the 32-bit maximum, is refused. The number 1 is no
    // boolean and null is no empty list. Enumerations need their exact name, so "fast", "Fast "
    // and the number 293 all fail. AddAvoidAreaA fails because it uses avoidAreaEdgeLength where
    // the request expects edgeLength, and 65536 is one past the largest screen coordinate accepted
    // above.
    Cases::expectRefused({
        {"GetVersion", "[]"},
        {"RequestWaypointInfo", "{}"},
        {"RequestWaypointInfo", R"({"index":2.5})"},
        {"RequestWaypointInfo", R"({"index":-1})"},
        {"RequestWaypointInfo", R"({"index":4294967296})"},
        {"RequestWaypointInfo", R"({"index":"2"})"},
        {"IsSendRouteInfo", R"({"isSend":1})"},
        {"SetRouteCriterionForOptimization", R"({"routeCriterion":"fast"})"},
        {"StartRouteListInfo", R"({"indexAlternative":0})"},
        {"DeleteWaypoints",
         R"({"waypointIndexList":null,"waypointEditMode":"WITH_RECALCULATION"})"},
        {"InsertWaypoint",
         R"({"newIndex":0,"waypointEditMode":"WITH_RECALCULATION","waypointType":293})"},
        {"AddAvoidAreaA",
         R"({"avoidAreaName":"x","centerGeoCoordinate":{"latitude":0,"longitude":0},
            "avoidAreaSize":"SMALL","avoidAreaMapScale":7,"avoidAreaEdgeLength":1,"avoidAreaOptions":"NONE"})"},
        {"AddAvoidAreaB",
         R"({"avoidAreaName":"x","screenCoordinates":[{"xPos":65536,"yPos":0}],
            "avoidAreaOptions":"NONE"})"},
        {"DeleteAvoidArea", R"({"avoidAreaId":-1})"},
        {"UpdateRouteCriteriaSettings", R"({"routeCriteriaSettings":{"routeCriterion":"Fast "}})"},
    });
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
