// Guidance over JSON. The wire texts below are typed from the interface's JSON tables (keys,
// letter case and enumerator names as peers spell them), never produced by the generator: the
// name table, the record forms with their double-nested lanes and one-key variants, the argument
// shapes of the requests, and signals without "args".

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"
#include "JsonText.h"
#include "ProviderCases.h"

#include "idl/jsonws/navigation/Guidance.h"
#include "idl/jsonws/navigation/GuidanceProvider.h"
#include "idl/testing/navigation/Guidance.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Runs the generic provider and facade cases for Guidance, then checks its records and its
// provider separately. Record tests fill a struct and give it to expectWire with a golden text, or
// give a text to reads where a refusal or a single field matters. Provider tests build a World,
// open a queue, feed it requests or registrations, answer or push on the server side, call settle,
// and only then take the replies. The builders lane, oneLane and entry are paired with the texts
// LANES and entryText, so a value changed in a builder must change in its text too. Each test
// creates its own values and World, so none depends on another having run.
QZ_JSON_PROVIDER_TESTS(navigation, Guidance);
QZ_JSON_FACADE_TESTS(navigation, Guidance);

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, Guidance);
using mgr::GuidanceInfos::ManeuverData;
using mgr::GuidanceInfos::PoiAttributeValue;
namespace GI = mgr::GuidanceInfos;
namespace RI = mgr::RouteInfos;

// Writes the value and compares it with the golden text, then reads the golden text back.
template <class T>
void expectWire(const T& value, const std::string& golden) {
    // The two directions are checked apart: the writer against the golden text, then the reader
    // from that same text. A spelling error shared by writer and reader therefore still fails,
    // which a plain round trip would miss.
    Json::Value written;
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller carries
    // on with its next statement.
    ASSERT_TRUE(toJson(written, value));
    // The golden text is parsed and printed again, so its spacing and key order do not count:
    // Json::Value keeps object members sorted by key. A missing key, an extra key or a different
    // value still shows.
    EXPECT_EQ(jsontext::text(jsontext::parse(golden)), jsontext::text(written));
    // Reading starts from a default object, so a field the reader skips shows up as a difference,
    // but only where the test value is not the default. Give a field a value of its own when its
    // reading matters.
    T read{};
    ASSERT_TRUE(fromJson(jsontext::parse(golden), read)) << golden;
    EXPECT_TRUE(read == value) << golden;
}

// Returns whether the text was accepted and leaves the result in target. Callers look at target
// only after a successful read, since nothing here restores it after a refusal.
template <class T>
bool reads(const std::string& text, T& target) {
    return fromJson(jsontext::parse(text), target);
}

TEST(GuidanceJson, NameTableIsTheInterfacesSpelling) {
    // The sets are compared whole further down, so a handler that is missing and a handler that is
    // not listed both fail. Spelling counts to the letter: stopNavi is the one operation that
    // starts with a small letter.
    const std::set<std::string> operations = {
        "GetVersion", "StartGuidance", "StartRouteCalculationAndGuidance",
        "RestartGuidanceToLastDestination", "StopGuidance", "SetSpeedLimitData", "SetRerouteOption",
        "RetriggerAcousticOutput", "SpeakSamplePhrase", "SpeakPoiAlert", "UpdateGuidanceSettings",
        "UpdateSafetyGuidanceSettings", "UpdateSafetyCameraSettings",
        "UpdateGuidanceExtensionSettings", "SetDistanceToDestinationDisplay",
        "SetEstimatedArrivalTimeDisplay", "SwitchArrivalTimeType", "SetDistanceToViaOrDestination",
        "SwitchArrivalTimeTypeAlternative", "SetDistanceToViaOrDestinationAlternative",
        "RequestGuidanceManeuverList", "RequestDistanceTraveTimeList", "StopGuidanceNoCancelRoute",
        "SetGuidanceViewVisible", "SuppressGuidanceView", "RequestGuidanceManeuverNoRouteList",
        "RequestGuidanceRouteRecorveryStatus", "SetDistanceToFuelEmpty", "GetEtaToDestination",
        "IsUpdateGuidedRoute", "stopNavi", "SetEnlargeViewDisable"};
    const std::set<std::string> signals = {
        "NotifyActiveRouteChange", "GuidanceActive", "FinalDestinationReached", "ArrivalInfos",
        "DestinationInfos", "ArrivalInfosGuidedRoute", "DestinationInfosGuidedRoute",
        "ArrivalInfosAlternatives", "TrafficImpactRouteAlternativeInfos", "RouteCalcDurationInfos",
        "NextManeuverInfos", "ManeuverViewInfo", "SignPostInfo", "LaneInfos", "SpeedInfo",
        "SpeedCamInfo", "TrafficSignInfo", "TrafficEnforcementInfo", "DestinationReachedInfo",
        "HorizonEventInfo", "GuidanceSettingsChanged", "SafetyGuidanceSettings",
        "SafetyCameraSettings", "GuidanceExtensionSettings", "DistanceToDestinationDisplay",
        "EstimatedArrivalTimeDisplay", "GuidanceManeuverList", "DistanceTraveTimeList",
        "HighwayNoRouteList", "GeneralNoRoute", "TrafficFlowList", "DistanceToDestination",
        "SpeedLimit", "GuidanceRouteRecorvery", "FuelEmptyToDestination", "EtaToDestination",
        "RouteUpdate", "RouteUpdateForDRG", "ClearTurnList", "HideSimpleManeuver", "RoadOnHighway",
        "Carplay"};
    // A set drops duplicates, so a name typed twice in the lists above would lower the count. The
    // fixed sizes catch that before the comparison, and they must be raised whenever an operation
    // or signal is added.
    ASSERT_EQ(32u, operations.size());
    ASSERT_EQ(42u, signals.size());
    World world;
    std::set<std::string> methods, registered;
    // Only the keys of the handler tables are collected; the handlers themselves are not called in
    // this test.
    for (const auto& entry : world.provider->getMethodHandlers()) methods.insert(entry.first);
    for (const auto& entry : world.provider->getSignalHandlers()) registered.insert(entry.first);
    EXPECT_EQ(operations, methods);
    EXPECT_EQ(signals, registered);
    EXPECT_EQ("com.quellor.navigation.Guidance", world.provider->getInterface());
    // The signal is registered as Carplay, while its notify name carries the prefix and reads
    // notifyCarplay. The two names are separate, and peers see the one without the prefix.
    EXPECT_EQ("notifyCarplay", world.provider->getSignalHandlers().at("Carplay")->getNotifyName());
}

// Only the status and the kinds vary. The other four fields are fixed to the values typed in
// LANES, with -1 showing that a lane direction may be negative on the wire.
GI::LaneInfo lane(GI::LaneStatus status, std::vector<GI::LaneKind> kinds) {
    GI::LaneInfo l;
    l.laneStatus = status;
    l.combinedFollowingLaneDirection = -1;
    l.guidedFollowingLaneDirection = 4;
    l.isHOVLane = true;
    l.laneOccupancy = 2;
    l.laneKinds = kinds;
    return l;
}

// The text of what oneLane() builds, already wrapped in its inner LaneInfos key, so that tests can
// splice it in right after an outer key. As it is a plain character pointer, the text before it
// must be a std::string for the + to compile.
const char* const LANES =
    R"({"LaneInfos":[{"laneStatus":"RECOMMENDED","combinedFollowingLaneDirection":-1,)"
    R"("guidedFollowingLaneDirection":4,"isHOVLane":true,"laneOccupancy":2,)"
    R"("laneKinds":["LK_TOLL_CASH","LK_TOLL_ETC"]}]})";

// The value that belongs to LANES. Change both together, or every golden text that includes LANES
// fails.
GI::LaneInfos oneLane() {
    GI::LaneInfos lanes;
    lanes.LaneInfos.push_back(lane(GI::LaneStatus::RECOMMENDED,
                                   {GI::LaneKind::LK_TOLL_CASH, GI::LaneKind::LK_TOLL_ETC}));
    return lanes;
}

// Wherever a record holds lanes under "LaneInfos", the key nests twice.
TEST(GuidanceJson, LanesNestTheirKeyTwiceAndTheNextManeuverCarriesItsDirectionByName) {
    // Here the outer key starts with a small letter and the inner one with a capital:
    // {"laneInfos":{"LaneInfos":[...]}}. In NextManeuverInfos further down both are capitalised.
    mgr::Guidance::LaneInfosStatus status;
    status.laneInfos = oneLane();
    expectWire(status, std::string(R"({"laneInfos":)") + LANES + "}");

    GI::LaneInfos lanes;
    // The target is a single lane, not the list, so an object that holds only a LaneInfos array
    // lacks all the keys of a lane and is refused.
    EXPECT_FALSE(reads(R"({"LaneInfos":[]})", lanes.LaneInfos.emplace_back()));
    // This text is the whole status, but the target is the inner record. Its top-level key is
    // laneInfos, which does not match LaneInfos, so the letter case alone decides the refusal.
    EXPECT_FALSE(reads(std::string(R"({"laneInfos":)") + LANES + "}", lanes))
        << "the inner key is capitalised";

    GI::NextManeuverInfos next;
    // The numbers differ from one another (250, 20, 3, 1), so two fields written under each
    // other's keys would not go unnoticed.
    next.turnToStreets = "Ring";
    next.distanceManeuver = 250;
    next.traveTimeToManeuver = 20;
    next.etaTimeToManeuver = 1700000000u;
    next.distanceUnit = mgr::InfoTypes::DistanceUnit::YARD;
    next.roadEntryPointDirection = mgr::InfoTypes::Direction::NORTH_NORTH_WEST;
    next.nextManeuverSymbolInfo.maneuverSymbolType =
        GI::ManeuverSymbolType::ROAD_ENTRY_POINT_DIRECTION_SYMBOL;
    next.nextManeuverSymbolInfo.symbolIndex = GI::ManeuverSymbol::TOLL_BOOTH;
    // The exit number is set while its valid flag stays false. The golden text expects both 3 and
    // false, so the writer must neither drop an unflagged number nor raise the flag itself.
    next.nextManeuverSymbolInfo.roundaboutExitNumber = 3;
    next.nextManeuverSymbolInfo.maneuverType = GI::ManeuverType::MT_WAYPOINT;
    next.waypointIndex = 1;
    next.LaneInfos = oneLane();
    expectWire(next,
               std::string(R"({"turnToStreets":"Ring","distanceManeuver":250,"traveTimeToManeuver":20,)"
                           R"("etaTimeToManeuver":1700000000,"distanceUnit":"YARD",)"
                           R"("roadEntryPointDirection":"NORTH_NORTH_WEST",)"
                           R"("nextManeuverSymbolInfo":{"maneuverSymbolType":"ROAD_ENTRY_POINT_DIRECTION_SYMBOL",)"
                           R"("symbolIndex":"TOLL_BOOTH","roundaboutExitNumber":3,)"
                           R"("roundaboutExitNumberValid":false,"maneuverType":"MT_WAYPOINT"},)"
                           R"("waypointIndex":1,"LaneInfos":)") +
                   LANES + "}");
}

// Builds one maneuver list entry in which only the detail varies. All other fields are fixed and
// are repeated by hand in entryText, so the two functions must be edited together.
GI::ManeuverInfo entry(ManeuverData data) {
    GI::ManeuverInfo e;
    e.Distance = 1200;
    e.ElementType = GI::ManeuverElementType::TOLL_GATE;
    e.Name = "A9";
    // Both coordinates are exact in binary (48.5 and 11.25), so they print without rounding digits
    // and can be compared as text.
    e.geoCoordinate.latitude = 48.5;
    e.geoCoordinate.longitude = 11.25;
    e.ManeuverOpeType = GI::ManeuverOpeType::MANEUVEROPE_UPDATE;
    e.ManeuverData = std::move(data);
    e.HighWay = true;
    e.ManeuverTraveTime.Distance = 1000;
    e.ManeuverTraveTime.DistanceToEnd = 9000;
    e.ManeuverTraveTime.DistanceToEndTime = 600;
    e.ManeuverTraveTime.ETATime = 1700000600u;
    e.ManeuverTraveTime.isETA = true;
    e.ManeuverTraveTime.DistanceToDestination = "9 km";
    return e;
}

// The JSON text that matches entry(). The argument is pasted in as the value of ManeuverData, so
// it must be one complete JSON value, braces included.
std::string entryText(const std::string& data) {
    return R"({"Distance":1200,"ElementType":"TOLL_GATE","Name":"A9",)"
           R"("geoCoordinate":{"latitude":48.5,"longitude":11.25},)"
           R"("ManeuverOpeType":"MANEUVEROPE_UPDATE","ManeuverData":)" +
           data +
           R"(,"HighWay":true,"ManeuverTraveTime":{"Distance":1000,"DistanceToEnd":9000,)"
           R"("DistanceToEndTime":600,"ETATime":1700000600,"isETA":true,)"
           R"("DistanceToDestination":"9 km"}})";
}

// The travel times to the HMI's points: one list under one key, each point's keys as written.
TEST(GuidanceJson, DistanceTraveTimeListCarriesItsPointsUnderOneKey) {
    mgr::Guidance::DistanceTraveTimeListStatus status;
    GI::ManeuverTraveTime point;
    point.Distance = 5000;
    point.DistanceToEnd = 12000;
    point.DistanceToEndTime = 630;
    point.ETATime = 1700000630u;
    // The flag is false and DistanceToDestination is never set, yet both keys appear in the golden
    // text, the second as an empty text.
    point.isETA = false;
    // The second point is a default one. It shows that zeros, false and empty texts are written
    // out and that the list keeps its order.
    status.maneuverTraveTimeList = {point, GI::ManeuverTraveTime()};
    expectWire(status, R"({"maneuverTraveTimeList":[)"
                       R"({"Distance":5000,"DistanceToEnd":12000,"DistanceToEndTime":630,)"
                       R"("ETATime":1700000630,"isETA":false,"DistanceToDestination":""},)"
                       R"({"Distance":0,"DistanceToEnd":0,"DistanceToEndTime":0,"ETATime":0,)"
                       R"("isETA":false,"DistanceToDestination":""}]})");
}

// Wraps a value in an attribute whose other fields are fixed. Type is 65535, the largest 16-bit
// unsigned value, which must appear as that number and not as -1.
GI::PoiAttribute attribute(const char* name, PoiAttributeValue value) {
    GI::PoiAttribute a;
    a.Name = name;
    a.AttrId = 9;
    a.Type = 65535;
    a.Value = std::move(value);
    return a;
}

// Each alternative of the maneuver detail, and of the POI attribute value inside it, travels as
// an object whose one key names it.
TEST(GuidanceJson, ManeuverDetailsTravelAsOneKeyNamingTheirAlternative) {
    GI::GuidanceManeuver maneuver;
    maneuver.ManeuverSymbol = GI::ManeuverSymbol::ROUNDABOUT_TRAFFICSENSE_RIGHT_HALFLEFT;
    maneuver.LaneInfos = oneLane();

    GI::ManeuverPoi poi;
    poi.Name = "Rest area";
    // The C++ type picks the alternative, and the alternative picks the key, so the types are
    // spelled out: std::int64_t{-5} travels as SignedInt64Data and std::uint64_t{7} as
    // UnsignedInt64Data. A wrong key on reading would give another alternative, and the comparison
    // in expectWire would fail even if the number were the same. The bytes 0 and 255 are the two
    // ends of their range.
    poi.Attributes = {attribute("s", std::string("open")), attribute("d", 2.5),
                      attribute("i", std::int64_t{-5}), attribute("u", std::uint64_t{7}),
                      attribute("b", std::vector<std::uint8_t>{0, 255})};
    poi.IconPath = "/i.png";
    poi.BrandIconPath = "/b.png";
    poi.CategoryIconPath = "/c.png";
    poi.onRoute = true;

    GI::TollBooth booth;
    // 12.5 is exact in a float, so it prints as 12.5. An amount such as 0.1 would bring rounding
    // digits into the text comparison.
    booth.MonetaryValue.amount = 12.5f;
    booth.MonetaryValue.currency = "EUR";
    booth.LaneInfos = oneLane();

    struct Case {
        const char* name;
        ManeuverData data;
        std::string text;
    };
    // One case for each alternative of the maneuver detail, in the order of the variant. The data
    // and its text sit side by side, so the list check further down can reuse them in pairs.
    const std::vector<Case> cases = {
        {"number", ManeuverData(std::uint64_t{7}), R"({"UnsignedNumber":7})"},
        {"maneuver", ManeuverData(maneuver),
         std::string(R"({"GuidanceManeuver":{"ManeuverSymbol":"ROUNDABOUT_TRAFFICSENSE_RIGHT_HALFLEFT",)"
                     R"("LaneInfos":)") +
             LANES + "}}"},
        {"poi", ManeuverData(poi),
         R"({"ManeuverPoi":{"Name":"Rest area","Attributes":[)"
         R"({"Name":"s","AttrId":9,"Type":65535,"Value":{"StringData":"open"}},)"
         R"({"Name":"d","AttrId":9,"Type":65535,"Value":{"DoubleData":2.5}},)"
         R"({"Name":"i","AttrId":9,"Type":65535,"Value":{"SignedInt64Data":-5}},)"
         R"({"Name":"u","AttrId":9,"Type":65535,"Value":{"UnsignedInt64Data":7}},)"
         R"({"Name":"b","AttrId":9,"Type":65535,"Value":{"ByteStreamData":[0,255]}}],)"
         R"("IconPath":"/i.png","BrandIconPath":"/b.png","CategoryIconPath":"/c.png","onRoute":true}})"},
        {"toll booth", ManeuverData(booth),
         std::string(R"({"TollBooth":{"MonetaryValue":{"amount":12.5,"currency":"EUR"},"LaneInfos":)") +
             LANES + "}}"},
    };
    for (const Case& c : cases) {
        // The failures are raised inside expectWire, where each case looks alike; the trace adds
        // the name of the case to the message.
        SCOPED_TRACE(c.name);
        expectWire(entry(c.data), entryText(c.text));
    }

    // The lists hold the entries in order; the highway no-route list has no "maxCount".
    mgr::Guidance::GuidanceManeuverListStatus list;
    // The maximum is 40 while the list holds two entries: maxCount is a plain number of its own
    // and is not worked out from the list.
    list.maxCount = 40;
    // Data and text are taken from the same indexes, 0 and 3, here and in the golden text, so the
    // pairs match as long as both sides use the same index.
    list.maneuverInfoList = {entry(cases[0].data), entry(cases[3].data)};
    expectWire(list, R"({"maxCount":40,"maneuverInfoList":[)" + entryText(cases[0].text) + "," +
                         entryText(cases[3].text) + "]}");
    mgr::Guidance::HighwayNoRouteListStatus highway;
    // A default status holds an empty list, which must be written as [] and neither as null nor by
    // leaving the key out.
    expectWire(highway, R"({"maneuverInfoList":[]})");
}

// A variant is read by testing its keys in the order of its alternatives; the first key whose
// value is not null selects, and the keys after it are not looked at.
TEST(GuidanceJson, VariantsAreReadByTheirFirstPresentKey) {
    ManeuverData data;
    // The TollBooth object lacks the keys its record needs, so this read can succeed only if
    // reading stops at UnsignedNumber.
    ASSERT_TRUE(reads(R"({"UnsignedNumber":7,"TollBooth":{"bad":1}})", data));
    // The alternative is asserted before std::get, which throws std::bad_variant_access when the
    // variant holds another one. With ASSERT the test ends here with a clear message instead.
    ASSERT_EQ(0u, data.index());
    EXPECT_EQ(7u, std::get<0>(data));
    // The variable still holds the number 7 from the read before, so this also shows that a read
    // replaces the alternative, from index 0 to index 2. A null value counts as an absent key.
    ASSERT_TRUE(reads(R"({"UnsignedNumber":null,"ManeuverPoi":{"Name":"x","Attributes":[],)"
                      R"("IconPath":"","BrandIconPath":"","CategoryIconPath":"","onRoute":false}})",
                      data));
    EXPECT_EQ(2u, data.index());
    // An integral amount reads as a float.
    ASSERT_TRUE(reads(std::string(R"({"TollBooth":{"MonetaryValue":{"amount":3,"currency":"JPY"},)"
                                  R"("LaneInfos":{"LaneInfos":[]}}})"),
                      data));
    ASSERT_EQ(3u, data.index());
    EXPECT_EQ(3.0f, std::get<3>(data).MonetaryValue.amount);

    PoiAttributeValue value;
    // The same rule one level down: the null StringData is passed over, and the integral 2 is
    // taken by DoubleData as 2.0, at index 1.
    ASSERT_TRUE(reads(R"({"StringData":null,"DoubleData":2})", value));
    ASSERT_EQ(1u, value.index());
    EXPECT_EQ(2.0, std::get<1>(value));

    // In turn: no key at all, a known key that is null, a negative number for an unsigned
    // alternative, a maneuver without its LaneInfos key, and an array where an object is needed. A
    // variant never falls back to a default alternative.
    for (const char* refused : {R"({})", R"({"UnsignedNumber":null})", R"({"UnsignedNumber":-1})",
                                R"({"GuidanceManeuver":{"ManeuverSymbol":"FOLLOW"}})", R"([7])"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(reads(refused, data));
    }
    // The first key with a value decides, and a value that does not fit it is an error, not a
    // reason to try another key: -5 is not taken as signed, and 256 is one more than a byte can
    // hold.
    for (const char* refused : {R"({"UnsignedInt64Data":-5})", R"({"ByteStreamData":[256]})"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(reads(refused, value));
    }
}

// The sparse enumerations: names only for the listed values, "" for the others, which no reader
// takes back.
TEST(GuidanceJson, SparseEnumerationsHaveNamesOnlyForTheirListedValues) {
    GI::ManeuverSymbolInfo symbol;
    // The cast makes a value that has no enumerator name, as 41 does for the symbol on the next
    // line.
    symbol.maneuverType = static_cast<GI::ManeuverType>(5);
    symbol.symbolIndex = static_cast<GI::ManeuverSymbol>(41);
    Json::Value written;
    // Writing succeeds even so. The missing name shows only as an empty text, so a true result
    // from toJson does not promise that the record can be read again.
    ASSERT_TRUE(toJson(written, symbol));
    EXPECT_EQ("", written["maneuverType"].asString());
    EXPECT_EQ("", written["symbolIndex"].asString());
    EXPECT_FALSE(fromJson(written, symbol));

    GI::ManeuverInfo e;
    e.ElementType = static_cast<GI::ManeuverElementType>(1002);
    // The value is emptied before it is used again, so that no key of the symbol record can remain
    // in the entry's JSON.
    written = Json::Value();
    ASSERT_TRUE(toJson(written, e));
    EXPECT_EQ("", written["ElementType"].asString());
    // Only this one key is replaced, and the rest is what the writer produced for a default entry.
    // With a listed name in place the record reads, and FERRY gives 2000, so the number comes from
    // the table and not from the position in a list.
    written["ElementType"] = "FERRY";
    ASSERT_TRUE(fromJson(written, e));
    EXPECT_EQ(2000, static_cast<int>(e.ElementType));

    GI::TrafficFlowData flow;
    flow.TrafficFlowInfo.LOS = GI::LevelOfService::E_INCIDENT;
    flow.TrafficFlowInfo.Delay = 30;
    mgr::Guidance::TrafficFlowListStatus flows;
    flows.trafficFlowDataList = {flow};
    expectWire(flows, R"({"trafficFlowDataList":[{"StartDistanceToEnd":0,"EndDistanceToEnd":0,)"
                      R"("CalculationRange":0,"TrafficFlowInfo":{"LOS":"E_INCIDENT","Delay":30}}]})");

    GI::SignPostInfo sign;
    // The alpha of the text colour is 256, one above the largest value a colour part can take. The
    // whole record is refused for it; the number is neither cut down to 255 nor wrapped round to
    // 0.
    EXPECT_FALSE(reads(R"({"isSignPostAvailable":true,"signpostRoadNumberInfos":[],"textLines":[],)"
                       R"("exitNumber":"","backgroundColor":{"red":0,"green":0,"blue":0,"alpha":0},)"
                       R"("textColor":{"red":0,"green":0,"blue":0,"alpha":256},"countryCode":"",)"
                       R"("signPostPosition":"RIGHT"})",
                       sign));
    // The blue part is written as 255.0 and is still read as the integer 255, because a number
    // with no fractional part counts as integral.
    ASSERT_TRUE(reads(R"({"isSignPostAvailable":true,"signpostRoadNumberInfos":[],"textLines":["A"],)"
                      R"("exitNumber":"12","backgroundColor":{"red":0,"green":0,"blue":255.0,"alpha":255},)"
                      R"("textColor":{"red":255,"green":255,"blue":255,"alpha":255},"countryCode":"DE",)"
                      R"("signPostPosition":"LEFT"})",
                      sign));
    EXPECT_EQ(GI::SignPostPosition::LEFT, sign.signPostPosition);
    EXPECT_EQ(255, sign.backgroundColor.blue);
}

// A default traffic sign names its sign although its flag is false; durations without a value
// still write all twelve keys.
TEST(GuidanceJson, DefaultsAndOptionalValuesWriteEveryKey) {
    // All fields are left at their defaults, so this pins the default enumerator names as well as
    // the keys. Changing a default in the record, such as transfer being BLOB, fails here.
    mgr::Guidance::TrafficSignInfoStatus sign;
    expectWire(sign, R"({"trafficSignInfo":{"signId":"NO_OVERTAKING","signIdValid":false,)"
                     R"("distanceWithUnit":"","distanceMeter":0,"beep":false,)"
                     R"("trafficSignImage":{"size":0,"imageDataBlob":[],"imageDataPtr":0,)"
                     R"("imageFilePath":"","type":"UNDEFINED","transfer":"BLOB","id":0,"idValid":false}}})");

    mgr::Guidance::RouteCalcDurationInfosStatus durations;
    // One duration of the six is set and its flag is left false. The golden text expects 90 beside
    // false, so value and flag are written independently, as with the roundabout exit number
    // above.
    durations.routeCalculationDurationInfos.routeCalDurationEcoToNextDest = 90;
    expectWire(durations,
               R"({"routeCalculationDurationInfos":{"routeCalDurationFastToFinalDest":0,)"
               R"("routeCalDurationFastToFinalDestValid":false,"routeCalDurationEcoToFinalDest":0,)"
               R"("routeCalDurationEcoToFinalDestValid":false,"routeCalDurationShortToFinalDest":0,)"
               R"("routeCalDurationShortToFinalDestValid":false,"routeCalDurationFastToNextDest":0,)"
               R"("routeCalDurationFastToNextDestValid":false,"routeCalDurationEcoToNextDest":90,)"
               R"("routeCalDurationEcoToNextDestValid":false,"routeCalDurationShortToNextDest":0,)"
               R"("routeCalDurationShortToNextDestValid":false}})");

    mgr::Guidance::RouteUpdateForDRGStatus drg;
    // 255 is the largest route handle that is accepted; the request cases further down show 256
    // and -1 refused.
    drg.routeUpdateForDRG.routeHandle = 255;
    drg.routeUpdateForDRG.shortenTimeHoursNoUnit = "1";
    // The minutes are a text, so the leading zero of 05 must survive, which it would not if the
    // value passed through a number.
    drg.routeUpdateForDRG.shortenTimeMinutesNoUnit = "05";
    drg.routeUpdateForDRG.shortenTimeValid = true;
    expectWire(drg, R"({"routeUpdateForDRG":{"routeHandle":255,"shortenTimeHoursNoUnit":"1",)"
                    R"("shortenTimeMinutesNoUnit":"05","shortenTimeValid":true,"shortenDistance":"",)"
                    R"("shortenDistanceValid":false}})");
}

// The off-route and demo flags travel under their own keys, as one flag each.
TEST(GuidanceJson, TheOffRouteAndDemoFlagsTravelAsOneKeyEach) {
    // Both values are tried because a writer that left out false flags would pass with true alone.
    expectWire(mgr::Guidance::NotifyActiveRouteChangeStatus{true}, R"({"isOffRoute":true})");
    expectWire(mgr::Guidance::NotifyActiveRouteChangeStatus{false}, R"({"isOffRoute":false})");
    // The key is isDemoOn although the status is named for Carplay, so the key cannot be derived
    // from the signal's name.
    expectWire(mgr::Guidance::CarplayStatus{true}, R"({"isDemoOn":true})");
}

// The arrival records: capitalised date keys, and "tollToDestination" as a list of texts in one
// record and a money object in the other.
TEST(GuidanceJson, ArrivalRecordsKeepTheirTwoFormsOfTheTollKey) {
    RI::ArrivalInfos arrival;
    arrival.isETA = true;
    // The index is 5 although only one arrival is added below: the records carry the number as
    // given and do not compare it with the length of the list.
    arrival.currentDestinationIndex = 5;
    arrival.tollToDestination = {"3 EUR"};
    arrival.tollToDestinationValid = true;
    // The reference points into the vector and stays valid only until the vector grows, so a
    // second arrival must not be added while item is still in use.
    RI::ArrivalInfo& item = arrival.arrivalInfos.emplace_back();
    // The values are given by position, from year down to second. The golden text below shows the
    // order: 2026 is Year, 12 is Month, 28 is Day, then 4, 5 and 6 are Hour, Minute and Second.
    item.timeOfArrival = {2026, 12, 28, 4, 5, 6};
    item.distanceUnit = mgr::InfoTypes::DistanceUnit::KILOMETERS;
    item.poiOpeningHoursStatus = RI::PoiOpeningHoursStatus::CLOSED_SOON_AFTER_ARRIVAL;
    // A negative time to the destination is legal and must come out as -20, so the field has to
    // stay signed.
    item.timeToDest = -20;
    item.routeInfoProperties.finalDestination = RI::RouteInfoPropertyPresence::PRESENT;
    item.routeInfoProperties.tollRoad = RI::RouteInfoPropertyPresence::PRESENT_DESPITE_AVOIDING;
    item.stateOfChargeAndReachabilityInfo.reachabilityMode = RI::ReachabilityMode::ECO_ECO_MODE;
    Json::Value written;
    ASSERT_TRUE(toJson(written, arrival));
    EXPECT_EQ(jsontext::text(jsontext::parse(R"(["3 EUR"])")),
              jsontext::text(written["tollToDestination"]));
    // Refers into written and does not copy it, so it may be used only while written keeps its
    // contents.
    const Json::Value& first = written["arrivalInfos"][0];
    EXPECT_EQ(jsontext::text(jsontext::parse(
                  R"({"Year":2026,"Month":12,"Day":28,"Hour":4,"Minute":5,"Second":6})")),
              jsontext::text(first["timeOfArrival"]));
    EXPECT_EQ("KILOMETERS", first["distanceUnit"].asString());
    EXPECT_EQ("CLOSED_SOON_AFTER_ARRIVAL", first["poiOpeningHoursStatus"].asString());
    EXPECT_EQ(-20, first["timeToDest"].asInt());
    EXPECT_EQ("PRESENT_DESPITE_AVOIDING", first["routeInfoProperties"]["tollRoad"].asString());
    EXPECT_EQ("PRESENT", first["routeInfoProperties"]["finalDestination"].asString());
    // Only two properties were set, yet all 22 keys must be there. The count catches a property
    // that is missing or added without a check for each name.
    EXPECT_EQ(22u, first["routeInfoProperties"].size());
    EXPECT_EQ("ECO_ECO_MODE",
              first["stateOfChargeAndReachabilityInfo"]["reachabilityMode"].asString());
    RI::ArrivalInfos back;
    // This reads back the writer's own output and not a golden text, so it shows only that writer
    // and reader agree. The spelling rests on the single checks above.
    ASSERT_TRUE(fromJson(written, back));
    EXPECT_TRUE(back == arrival);

    RI::ArrivalInfosAlternativeItem alternative;
    alternative.routeCriterion = mgr::RouteInfos::RouteCriterion::AUTONOMOUS;
    alternative.tollToDestination.amount = 5.0f;
    // From here on the reference first must not be used, as the arrival it pointed to is gone.
    written = Json::Value();
    ASSERT_TRUE(toJson(written, alternative));
    EXPECT_EQ("AUTONOMOUS", written["routeCriterion"].asString());
    EXPECT_TRUE(written["tollToDestination"].isObject());
    // Only the toll is replaced and the other keys stay as written, so acceptance or refusal
    // depends on this one value. The integral 5 reads as the float 5.0.
    written["tollToDestination"] = jsontext::parse(R"({"amount":5,"currency":"CHF"})");
    ASSERT_TRUE(fromJson(written, alternative));
    EXPECT_EQ(5.0f, alternative.tollToDestination.amount);
    // A list of texts is the form the arrival record above accepts under the same key. Here it is
    // refused, so the two records cannot share one reader for the toll.
    written["tollToDestination"] = jsontext::parse(R"(["5 CHF"])");
    EXPECT_FALSE(fromJson(written, alternative));
}

TEST(GuidanceJson, SettingsTravelWithTheirKeysAndNames) {
    mgr::Guidance::GuidanceSettingsChangedStatus changed;
    // Three fields are set and the others keep their defaults, so the golden text also pins
    // defaults such as audioTone being MALE.
    changed.guidanceSettings.voiceGuidanceMode = true;
    changed.guidanceSettings.voiceGuidanceFrequenceMode =
        mgr::GuidanceSettings::VoiceGuidanceFrequenceMode::NORMAL;
    changed.guidanceSettings.crossPointDisplayed = true;
    expectWire(changed,
               R"({"guidanceSettings":{"voiceGuidanceMode":true,"trafficAnnouncements":false,)"
               R"("trafficSignInformation":false,"tollBoothInformation":false,)"
               R"("borderCrossingInformation":false,"isETA":false,"isUseDestination":false,)"
               R"("dynamicRoutingPlanning":false,"voiceGuidanceFrequenceMode":"NORMAL",)"
               R"("trafficManual":false,"speedLimit":false,"crossPointDisplayed":true,"audioTone":"MALE"}})");
    mgr::Guidance::GuidanceExtensionSettingsStatus extension;
    // Only two modes are set; intersectionInfoMode is left alone and must be written as ALWAYS,
    // its default.
    extension.guidanceExtensionSettings.localRoadSignsMode = mgr::GuidanceExtension::DisplayMode::NONE;
    extension.guidanceExtensionSettings.intersectionVoiceGuidanceMode =
        mgr::GuidanceExtension::IntersectionVoiceGuidanceMode::LEVEL_3;
    expectWire(extension,
               R"({"guidanceExtensionSettings":{"laneVoiceGuidanceEnabled":false,)"
               R"("cityHighwayEntranceViewEnabled":false,"intersectionInfoMode":"ALWAYS",)"
               R"("localRoadSignsMode":"NONE","intersectionVoiceGuidanceMode":"LEVEL_3"}})");
    mgr::Guidance::SafetyCameraSettingsStatus camera;
    camera.safetyCameraSettings.trafficEnforcementZoneWarningSource =
        mgr::GuidanceSettings::TrafficEnforcementZoneWarningSource::POI_SERVER;
    expectWire(camera,
               R"({"safetyCameraSettings":{"safetyCameraIcon":false,"safetyCameraWarning":false,)"
               R"("trafficEnforcementZoneDisplayOnMap":false,"trafficEnforcementZoneWarningSymbolic":false,)"
               R"("trafficEnforcementZoneWarningAcoustic":false,"trafficEnforcementZoneWarningSource":"POI_SERVER"}})");

    // Filled by position, and the two distances differ, so 1200 under currentDistanceToEnd would
    // be noticed.
    mgr::Guidance::DistanceToDestinationStatus distance{1200, 800};
    expectWire(distance, R"({"distanceToEnd":1200,"currentDistanceToEnd":800})");
    mgr::Guidance::SpeedLimitStatus limit{50};
    // This key is speedlimit, all in small letters, while the safety guidance settings in the
    // request cases below use speedLimit. Keys cannot be carried over from one record to another.
    expectWire(limit, R"({"speedlimit":50})");
    mgr::Guidance::FuelEmptyToDestinationStatus fuel{true, GI::VehicleType::PHEV};
    expectWire(fuel, R"({"isFuelEmptyToDestination":true,"vehicleType":"PHEV"})");
    mgr::Guidance::DistanceToDestinationDisplayStatus display{true};
    expectWire(display, R"({"isShowDistancetoDestination":true})");
}

// The argument shapes of the requests, keys spelled as peers spell them; the Guidance side
// receives what the request said.
TEST(GuidanceJson, RequestsAreIssuedWithTheirArgumentsOrRefusedAsInvalid) {
    // Each row gives an operation, the text of its arguments and whether the request is issued.
    // Many rows come in pairs that differ in one detail. VISIBLE passes and visible does not,
    // since names and keys are matched to the letter. Route handle 255 passes, 256 and -1 do not.
    // A count of 3.0 is integral and passes, while a sensitivity of 2.5 is refused and -3 is
    // allowed. The number 1 is not taken as true, an empty Distancelist is valid, and leaving out
    // count refuses the request.
    Cases::expectIssuedOrRefused({
        {"stopNavi", "", true},
        {"StartGuidance", "{}", true},
        {"StartGuidance", "7", false},
        {"SetGuidanceViewVisible", R"({"VisibilityMode":"VISIBLE"})", true},
        {"SetGuidanceViewVisible", R"({"VisibilityMode":"visible"})", false},
        {"SetGuidanceViewVisible", R"({"visibilityMode":"VISIBLE"})", false},
        {"SuppressGuidanceView", R"({"SuppressMode":"NONE_MANEUVER"})", true},
        {"IsUpdateGuidedRoute",
         R"({"routeHandle":255,"guidedRouteChangeMode":"WITHOUT_UPDATE_GUIDED_ROUTE"})", true},
        {"IsUpdateGuidedRoute",
         R"({"routeHandle":256,"guidedRouteChangeMode":"WITHOUT_UPDATE_GUIDED_ROUTE"})", false},
        {"IsUpdateGuidedRoute",
         R"({"routeHandle":-1,"guidedRouteChangeMode":"WITHOUT_UPDATE_GUIDED_ROUTE"})", false},
        {"RequestDistanceTraveTimeList", R"({"Distancelist":[]})", true},
        {"RequestDistanceTraveTimeList", R"({"distancelist":[100]})", false},
        {"RequestGuidanceManeuverList", R"({"distance":100})", false},
        {"RequestGuidanceManeuverList", R"({"distance":100,"count":3.0})", true},
        {"SetEnlargeViewDisable", R"({"isDisable":1})", false},
        {"SetDistanceToDestinationDisplay", R"({"isShowDistancetoDestination":true})", true},
        {"SetDistanceToDestinationDisplay", R"({"isShowDistanceToDestination":true})", false},
        {"SpeakSamplePhrase", R"({"samplePhraseType":"VOICE_OUTPUT"})", true},
        {"SpeakPoiAlert", R"({"poiAlertType":"UNREACHABLE_DESTINATION"})", true},
        {"SetSpeedLimitData",
         R"({"speedLimitData":{"speedLimitUsage":"SPEEDLIMIT_AND_OVERSPEEDWARNING_FROM_EXTERNAL_SOURCE",)"
         R"("speedLimitFromExternalSource":80,"speedUnit":"MI_PER_HOUR","overspeedWarningFromExternalSource":true}})",
         true},
        {"SetSpeedLimitData",
         R"({"speedLimitData":{"speedLimitUsage":"SPEEDLIMIT_FROM_EXTERNAL_SOURCE",)"
         R"("speedLimitFromExternalSource":80,"speedUnit":"MI_PER_HOUR","overSpeedWarningFromExternalSource":true}})",
         false},
        {"UpdateSafetyGuidanceSettings",
         R"({"safetyGuidanceSettings":{"speedLimit":true,"overSpeedWarning":false,"speedLimitSensitivity":-3}})",
         true},
        {"UpdateSafetyGuidanceSettings",
         R"({"safetyGuidanceSettings":{"speedLimit":true,"overSpeedWarning":false,"speedLimitSensitivity":2.5}})",
         false},
    });

    // The rows above settle only whether a request is issued. This second part uses its own World
    // to look at the decoded arguments.
    World world;
    auto queue = world.open();
    // What the Guidance side receives.
    world.receive(queue, world.request("SetGuidanceViewVisible",
                                       R"(,"args":{"VisibilityMode":"VISIBLE"},"token":3)"));
    world.receive(queue, world.request("IsUpdateGuidedRoute",
                                       R"(,"args":{"routeHandle":255,"guidedRouteChangeMode":)"
                                       R"("WITHOUT_UPDATE_GUIDED_ROUTE"},"token":4)"));
    // The predicate is given the record of the request, so the argument can be compared in its C++
    // form, after the JSON has been read.
    EXPECT_TRUE(world.server.answer<mgr::Guidance::SetGuidanceViewVisibleOperation>(
        1, [](mgr::Guidance::SetGuidanceViewVisibleRecord& r) {
            // On the wire the mode is the name VISIBLE, while inside it is the number 0x8FFF, or
            // 36863. The cast compares that number directly, so a renumbered enumerator fails here
            // although its name still travels correctly.
            return static_cast<int>(r.m_Argument.VisibilityMode) == 0x8FFF;
        }));
    EXPECT_TRUE(world.server.answer<mgr::Guidance::IsUpdateGuidedRouteOperation>(
        1, [](mgr::Guidance::IsUpdateGuidedRouteRecord& r) {
            // Both arguments are compared, so a request whose fields were filled in wrongly would
            // not be matched by its route handle alone.
            return r.m_Argument.routeHandle == 255 &&
                   r.m_Argument.guidedRouteChangeMode ==
                       GI::GuidedRouteChangeMode::WITHOUT_UPDATE_GUIDED_ROUTE;
        }));
    // The replies are taken only after settle, once both requests have been answered. Two requests
    // were sent and two messages are expected, so neither goes unanswered or is answered twice.
    world.settle();
    EXPECT_EQ(2u, World::taken(queue).size());
}

// Pure events carry no "args": before the first one a forced registration gets only "invalid",
// after it neither.
TEST(GuidanceJson, PureEventsCarryNoArgs) {
    World world;
    auto queue = world.open();
    // The forced registration is sent before any push, so there is no event to report yet, and the
    // reply has to say so with invalid.
    world.receive(queue, world.registration("ClearTurnList", true));
    Lines replies = World::taken(queue);
    ASSERT_EQ(1u, replies.size());
    // The whole message is compared, not single keys, so an args key in it, even an empty one,
    // would fail the test.
    EXPECT_EQ(jsontext::text(jsontext::parse(
                  R"({"type":"signal","component":"PelliumBL",)"
                  R"("signal":"com.quellor.navigation.Guidance.ClearTurnList","invalid":true})")),
              jsontext::text(jsontext::parse(replies[0])));
    world.server.push<mgr::Guidance::ClearTurnListAttribute>(mgr::Guidance::ClearTurnListStatus{});
    world.settle();
    replies = World::taken(queue);
    // The first reply was already taken, so exactly one new message is expected for the push.
    ASSERT_EQ(1u, replies.size());
    // The same message without invalid: once the event has happened, the signal's name is all that
    // a peer receives.
    EXPECT_EQ(jsontext::text(jsontext::parse(
                  R"({"type":"signal","component":"PelliumBL",)"
                  R"("signal":"com.quellor.navigation.Guidance.ClearTurnList"})")),
              jsontext::text(jsontext::parse(replies[0])));
}

// A pushed next maneuver reaches a registered peer as the record's JSON form.
TEST(GuidanceJson, APushedNextManeuverReachesARegisteredPeer) {
    World world;
    auto queue = world.open();
    // The registration is not forced and comes before the push. The queue is not taken in between,
    // so the single reply expected below also shows that registering alone sent nothing.
    world.receive(queue, world.registration("NextManeuverInfos", false));
    mgr::Guidance::NextManeuverInfosStatus status;
    status.nextManeuverInfos.turnToStreets = "Exit 12";
    // SIZE is an enumerator like the others for the wire and must travel by its name, not be
    // refused or left empty.
    status.nextManeuverInfos.roadEntryPointDirection = mgr::InfoTypes::Direction::SIZE;
    status.nextManeuverInfos.LaneInfos = oneLane();
    world.server.push<mgr::Guidance::NextManeuverInfosAttribute>(status);
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(1u, replies.size());
    const Json::Value signal = jsontext::parse(replies[0]);
    EXPECT_EQ("com.quellor.navigation.Guidance.NextManeuverInfos", signal["signal"].asString());
    // A signal that carries a value must not have the invalid key at all, not even as false.
    EXPECT_FALSE(signal.isMember("invalid"));
    // The record does not lie directly in args but under the name of the status field,
    // nextManeuverInfos, so a peer has to go one level deeper.
    const Json::Value& next = signal["args"]["nextManeuverInfos"];
    EXPECT_EQ("Exit 12", next["turnToStreets"].asString());
    EXPECT_EQ("SIZE", next["roadEntryPointDirection"].asString());
    // The lanes are compared with the same text as in the record tests, so the pushed form and the
    // plain written form cannot drift apart.
    EXPECT_EQ(jsontext::text(jsontext::parse(LANES)), jsontext::text(next["LaneInfos"]));
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
