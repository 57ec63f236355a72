// Position on the JSON wire, checked against texts written down from the interface's JSON
// documentation: enumerations by their exact names, records with every key required, the
// optional pairs written whole, integer ranges per field and the keys that are not the
// attribute's name.

#include "idl/jsonws/navigation/Position.h"
#include "WireText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

// Every name and number of the enumerations: PositionWireTablesTest.cpp. A name is read only as
// spelled, and a number outside the table writes as the empty text.
TEST(PositionWire, EnumerationsReadOnlyTheirExactNames) {
    // The GNSS record further down reads "Mode_3D_FIX", so names mix upper and lower case. A text
    // in all capitals or all small letters is therefore refused, and so is the number 2, because
    // an enumeration is read from a text and not from its number.
    mgr::PositionInfos::GnssMode mode{};
    EXPECT_FALSE(fromJson(Json::Value("MODE_2D_FIX"), mode));
    EXPECT_FALSE(fromJson(Json::Value("mode_2d_fix"), mode));
    EXPECT_FALSE(fromJson(Json::Value(2), mode));
    // Outside the table: written as the empty text, which does not read back.
    Json::Value written;
    // The writer returns true even for a number that has no name, so its result does not tell the
    // caller that the value was lost. It is the reader, a few lines down, that refuses the empty
    // text.
    ASSERT_TRUE(toJson(written, static_cast<mgr::PositionInfos::RoadClass>(9)));
    EXPECT_EQ(Json::Value(""), written);
    mgr::PositionInfos::RoadClass road{};
    EXPECT_FALSE(fromJson(written, road));
}

// A default position status as the PositionStatusInfo signal carries it: the optional accuracy
// is written beside its flag.
const char* const kDefaultPositionStatus = R"({"positionStatusInfo": {
    "positionStatusInfo": "NO_INFO", "speedAsString": "", "headingAsString": "",
    "latitudeAsString": "", "hemisphereLatitude": "NONE", "longitudeAsString": "",
    "hemisphereLongitude": "NONE", "altitudeAsString": "", "latitude": 0.0, "longitude": 0.0,
    "altitude": 0, "heading": 0.0, "speed": 0.0, "countryCode": "", "stateCode": "",
    "roadClass": "NONE", "roadProperties": {"roadPropertyMask1": 0, "roadPropertyMask2": 0},
    "directionOfPrayer": 0.0, "mapMatchedPositionAccuracy": 0.0,
    "mapMatchedPositionAccuracyValid": false}})";

// The status is default constructed, so this pins the default of each field as well as its key: a
// changed default or a new field has to be entered in kDefaultPositionStatus too.
TEST(PositionWire, DefaultPositionStatusCarriesEveryKey) {
    Json::Value written;
    ASSERT_TRUE(toJson(written, mgr::Position::PositionStatusInfoStatus()));
    // As text: the unsigned altitude is an unsigned JSON integer, the parsed 0 a signed one.
    EXPECT_EQ(text(parse(kDefaultPositionStatus)), text(written));
    // The parsed altitude 0 is a signed JSON integer and still reads into the unsigned field, so
    // reading goes by the value and not by the kind of the JSON integer. What is checked here is
    // that the text is accepted; the fields read are not compared.
    mgr::Position::PositionStatusInfoStatus back;
    EXPECT_TRUE(fromJson(parse(kDefaultPositionStatus), back));
}

// A where-am-I view whose side streets are not valid still carries them whole.
const char* const kWhereAmI = R"({"whereAmIInfo": {
    "currentStreet": {"cityName": "Ulm", "streetName": "Hauptstrasse", "streetNumber": "12",
                      "roadNrImageData": []},
    "nextSideStreet": {"info": {"cityName": "", "streetName": "", "streetNumber": "",
                                "roadNrImageData": []}, "distance": ""},
    "nextSideStreetValid": false,
    "previousSideStreet": {"info": {"cityName": "Ulm", "streetName": "Bahnhofstrasse",
                                    "streetNumber": "", "roadNrImageData": []},
                           "distance": "200 m"},
    "previousSideStreetValid": true,
    "houseNumberOnLeftHandSide": "11", "houseNumberOnRightHandSide": "12"}})";

TEST(PositionWire, WhereAmIWritesItsSideStreetsWholeAndRequiresThem) {
    mgr::Position::WhereAmIInfoStatus status;
    auto& w = status.whereAmIInfo;
    w.currentStreet.cityName = "Ulm";
    w.currentStreet.streetName = "Hauptstrasse";
    w.currentStreet.streetNumber = "12";
    // nextSideStreet and its flag are left at their defaults. That is where the empty record and
    // the false in kWhereAmI come from.
    w.previousSideStreet.info.cityName = "Ulm";
    w.previousSideStreet.info.streetName = "Bahnhofstrasse";
    w.previousSideStreet.distance = "200 m";
    w.previousSideStreetValid = true;
    w.houseNumberOnLeftHandSide = "11";
    w.houseNumberOnRightHandSide = "12";
    Json::Value written;
    ASSERT_TRUE(toJson(written, status));
    // The values can be compared directly because this record holds texts, flags and empty arrays.
    // JsonCpp treats a signed and an unsigned integer of the same value as different, which is why
    // the position status above is compared as text instead.
    EXPECT_EQ(parse(kWhereAmI), written);

    // The flag of this side street is false, yet leaving out the record is an error: the reader
    // does not let the flag excuse a missing key.
    Json::Value missing = parse(kWhereAmI);
    missing["whereAmIInfo"].removeMember("nextSideStreet");
    mgr::Position::WhereAmIInfoStatus back;
    EXPECT_FALSE(fromJson(missing, back));
    // The opposite half of an optional pair: the accuracy is present and its flag is missing. That
    // is refused too, rather than read as not valid.
    Json::Value noFlag = parse(kDefaultPositionStatus);
    noFlag["positionStatusInfo"].removeMember("mapMatchedPositionAccuracyValid");
    mgr::Position::PositionStatusInfoStatus position;
    EXPECT_FALSE(fromJson(noFlag, position));
}

// A complete record with an accepted value under each key. The cases below replace one key at a
// time, so a refusal can only come from the value put in.
const char* const kTripReplay = R"({"tripReplayStatus": "ACTIVE", "loopModeActive": true,
    "tripFileName": "drive.trp", "progress": 7, "syncSegment": 65535, "countSyncSegments": 3,
    "speed": 100})";

// Integer fields take what their width holds; flags and texts take only their own JSON kind.
TEST(PositionWire, FieldsReadOnlyTheirOwnRange) {
    struct Case {
        const char* key;
        Json::Value value;
        bool accepted;
    };
    // progress takes 0 to 255 and syncSegment goes up to 65535, so 256 and 65536 are the first
    // values too large. A number with a decimal point counts as an integer when it is whole: 7.0
    // is taken and 7.5 is not. The number 1 does not pass for true, and "active" fails because the
    // name is ACTIVE.
    const Case cases[] = {
        {"progress", 255, true},          {"progress", 256, false},
        {"progress", -1, false},          {"progress", 7.0, true},
        {"progress", 7.5, false},         {"syncSegment", 65535, true},
        {"syncSegment", 65536, false},    {"loopModeActive", 1, false},
        {"tripFileName", 5, false},       {"tripReplayStatus", "active", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + text(c.value));
        // The text is parsed anew for each case, so a bad value from one case cannot make the next
        // one fail.
        Json::Value in = parse(kTripReplay);
        in[c.key] = c.value;
        mgr::PositionInfos::TripReplayStatusInfo info;
        EXPECT_EQ(c.accepted, fromJson(in, info));
    }
    // The unchanged record is read once more to check the values themselves, since the loop looks
    // only at whether a text is accepted.
    mgr::PositionInfos::TripReplayStatusInfo info;
    ASSERT_TRUE(fromJson(parse(kTripReplay), info));
    EXPECT_EQ(mgr::PositionInfos::TripReplayStatus::ACTIVE, info.tripReplayStatus);
    EXPECT_EQ(7, info.progress);
    EXPECT_EQ(65535, info.syncSegment);

    // Unlike progress, this speed is signed and keeps -3. carbody takes a text and refuses the
    // number 5.
    mgr::PositionInfos::CarSpeedInfo car;
    EXPECT_TRUE(fromJson(parse(R"({"carbody": "SEDAN", "speed": -3})"), car));
    EXPECT_EQ(-3, car.speed);
    EXPECT_FALSE(fromJson(parse(R"({"carbody": 5, "speed": 0})"), car));
}

// In the position status latitude is a number and altitude unsigned; in the GNSS data latitude
// is a text and altitude signed; the 64-bit time is read exactly.
TEST(PositionWire, PositionAndGnssRecordsDifferInTheirKinds) {
    // PositionStatusInfo is the inner record, so the object is taken out from under its key. The
    // key around it belongs to PositionStatusInfoStatus.
    Json::Value position = parse(kDefaultPositionStatus)["positionStatusInfo"];
    // An integer is accepted for a real field: 48 reads as 48.0.
    position["latitude"] = 48;
    mgr::PositionInfos::PositionStatusInfo p;
    ASSERT_TRUE(fromJson(position, p));
    EXPECT_EQ(48.0, p.latitude);
    // The same object was accepted just before, so the refusal comes from the negative altitude
    // alone.
    position["altitude"] = -5;
    EXPECT_FALSE(fromJson(position, p));

    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold: on a way through
    // a double it would end in 992. 4294967295 is 2^32 - 1, the largest value of an unsigned
    // 32-bit field. Both would show a detour through a narrower or inexact type.
    const char* const gnss = R"({"time": "12:00:00", "timeSecond": 9007199254740993,
        "gnssDataInfo": "", "latitude": "48.4", "hemisphereLatitude": "NORTHERN",
        "longitude": "9.9", "hemisphereLongitude": "EASTERN", "altitudeAsString": "",
        "hdopValue": "", "pdopValue": "", "heading": "90", "speedAsString": "",
        "satelliteTypeUsed": "GPS", "gnssMode": "Mode_3D_FIX",
        "gnssPosition": {"latitude": 48.4, "longitude": 9.9}, "speed": 50,
        "speedReliability": 1, "numberOfVisibleSatellites": 9, "numberOfReceivedSatellites": 8,
        "numberOfUsedSatellites": 7, "altitude": -5, "almanacValid": true,
        "gnssChannelInfos": [],
        "gbsssatinfos": [{"Id": 3, "Elevation": 40, "Azimuth": 120, "SNR": 35,
                          "Frequency": 1575.42, "Residual": -2, "Flags": 4294967295}]})";
    mgr::PositionInfos::GnssDataInfo g;
    ASSERT_TRUE(fromJson(parse(gnss), g));
    EXPECT_EQ(-5, g.altitude);
    EXPECT_EQ(INT64_C(9007199254740993), g.timeSecond);
    ASSERT_EQ(1u, g.gbsssatinfos.size());
    // Frequency is a float, so the expected number needs the f suffix. The double 1575.42 is a
    // slightly different value and would not compare equal.
    EXPECT_EQ(1575.42f, g.gbsssatinfos[0].Frequency);
    EXPECT_EQ(4294967295u, g.gbsssatinfos[0].Flags);
    EXPECT_TRUE(g.gnssChannelInfos.empty());
    Json::Value written;
    ASSERT_TRUE(toJson(written, g));
    // Writing widens the float without rounding it back, so the JSON number is 1575.4200439453125
    // and not 1575.42. The expected value therefore goes through float as well.
    EXPECT_EQ(Json::Value(static_cast<double>(1575.42f)), written["gbsssatinfos"][0]["Frequency"]);
    // The expected value is built as Json::UInt because JsonCpp also compares the integer's kind.
    EXPECT_EQ(Json::Value(Json::UInt(4294967295u)), written["gbsssatinfos"][0]["Flags"]);

    Json::Value textLatitude = parse(gnss);
    textLatitude["latitude"] = 48;
    EXPECT_FALSE(fromJson(textLatitude, g));
    // The list is empty in the accepted text, but its key is still required: an absent list is not
    // read as an empty one.
    Json::Value noChannels = parse(gnss);
    noChannels.removeMember("gnssChannelInfos");
    EXPECT_FALSE(fromJson(noChannels, g));
    Json::Value badChannel = parse(gnss);
    // append stores a copy, so changing the status afterwards leaves the first channel good and
    // makes only the second one bad. The size of 1 after the refusal shows that a failed read does
    // not restore its target: the channel read before the bad one stays. The content of a record
    // counts only when fromJson has returned true.
    Json::Value channel = parse(R"({"gnssSystem": "GPS", "gnssSystemLetter": 0, "satelliteNum": 1,
        "posX": 0.5, "posY": 0.5, "status": "TRACKED", "cnr": 30})");
    badChannel["gnssChannelInfos"].append(channel);
    channel["status"] = "LOST";
    badChannel["gnssChannelInfos"].append(channel);
    EXPECT_FALSE(fromJson(badChannel, g));
    EXPECT_EQ(1u, g.gnssChannelInfos.size());
    // An empty array does not pass for a record, although it holds no wrong value.
    Json::Value array = parse(kDefaultPositionStatus)["positionStatusInfo"];
    array["roadProperties"] = Json::Value(Json::arrayValue);
    EXPECT_FALSE(fromJson(array, p));
}

// The keys of the attribute values, seven of them not the attribute's name.
TEST(PositionWire, AttributeValuesTravelUnderTheirKeys) {
    struct Case {
        const char* expected;
        Json::Value written;
    };
    // EXPECT_TRUE and not ASSERT_TRUE, because the ASSERT macros return without a value and cannot
    // be used in a lambda that returns one.
    auto write = [](const auto& status) {
        Json::Value v;
        EXPECT_TRUE(toJson(v, status));
        return v;
    };
    using P = mgr::Position;
    // The write calls run while this array is being built, so a toJson that fails is reported
    // before the loop starts and without the trace that names the case.
    const Case cases[] = {
        {R"({"positionQuality": "UNKNOWN"})", write(P::PositionQualityStatus())},
        {R"({"rnwDataAvailability": "SUFFICIENT"})",
         write(P::RnwDataAvailabilityAtCurrentPositionStatus{
             mgr::PositionInfos::RnwDataAvailability::SUFFICIENT})},
        {R"({"vehicleMovingStatus": "MOVING"})",
         write(P::VehicleMovingStateStatus{mgr::PositionInfos::VehicleMovingStatus::MOVING})},
        {R"({"homePositionStatus": "NAVI_NOT_ADOPTED"})", write(P::HomeStatusStatus())},
        {R"({"isDemoModeActive": true})", write(P::DemoModeActiveStatus{true})},
        {R"({"isSimulationActive": false})", write(P::SimulationActiveStatus())},
        {R"({"demoReach": false})", write(P::DemoReachStatus())},
        {R"({"carInfo": {"carbody": "", "speed": 0}})", write(P::CarInformationStatus())},
        {R"({"tripRecordingStatusInfo": {"tripRecordingStatus": "UNKNOWN", "tripFileName": ""}})",
         write(P::TripRecordingStatusInfoStatus())},
        {R"({"positionInfo": {"currentCountry": "", "currentState": "", "currentCity": "",
             "currentCityDistrict": "", "currentStreet": "", "currentStreetNumber": "",
             "positionInfo": "", "currentIntersection": "", "currentZipCode": ""}})",
         write(P::PositionInfoStatus())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(parse(c.expected), c.written);
    }
    // For this large record the keys are counted and not listed. A field added to or dropped from
    // the record changes the 18.
    Json::Value location = write(P::CurrentLocationStatus());
    ASSERT_TRUE(location.isMember("locationInfo"));
    EXPECT_EQ(18u, location["locationInfo"].size());
    EXPECT_EQ(0.0, location["locationInfo"]["currentAltitude"].asDouble());
}

// The demo position travels flat, the position by coordinates nested; the seek value is a
// signed 16-bit number.
TEST(PositionWire, SetterArgumentsHaveTheirOwnShapes) {
    // Each of the two shapes is offered to both argument types. The demo position refuses the
    // nested text because latitude and longitude are missing at its top level, and the nested type
    // refuses the flat text because geoCoordinate is missing.
    mgr::Position::SetDemoModePositionArg demo;
    EXPECT_TRUE(fromJson(parse(R"({"latitude": 48.1, "longitude": 11.5, "heading": 90})"), demo));
    EXPECT_EQ(90.0, demo.heading);
    EXPECT_FALSE(fromJson(
        parse(R"({"geoCoordinate": {"latitude": 48.1, "longitude": 11.5}, "heading": 90})"), demo));
    mgr::Position::SetPositionByCoordinatesArg nested;
    EXPECT_TRUE(fromJson(
        parse(R"({"geoCoordinate": {"latitude": 48.1, "longitude": 11.5}, "heading": 90})"), nested));
    EXPECT_FALSE(fromJson(parse(R"({"latitude": 48.1, "longitude": 11.5, "heading": 90})"), nested));

    struct Seek {
        Json::Value value;
        bool accepted;
    };
    // Both ends of the signed 16-bit range are accepted and the next value beyond each is refused.
    // As with the other integer fields, 2.0 is whole and taken, 1.5 is not, and the text "5" is
    // not converted.
    const Seek seeks[] = {{-32768, true}, {32767, true}, {2.0, true},  {32768, false},
                          {-32769, false}, {1.5, false},  {"5", false}};
    for (const Seek& s : seeks) {
        SCOPED_TRACE(text(s.value));
        Json::Value in;
        in["seekValue"] = s.value;
        mgr::Position::SeekTripReplayArg arg;
        EXPECT_EQ(s.accepted, fromJson(in, arg));
    }
    // Keys are compared with their case. This argument's key starts with a capital, as does
    // DemoMode in the result below, while most keys in these texts start with a small letter.
    mgr::Position::CarInfoDisplayOptionArg display;
    EXPECT_FALSE(fromJson(parse(R"({"isDisplay": true})"), display));
    EXPECT_TRUE(fromJson(parse(R"({"IsDisplay": true})"), display));
    mgr::Position::GetDemoModeRes res;
    res.DemoMode = true;
    Json::Value written;
    ASSERT_TRUE(toJson(written, res));
    EXPECT_EQ(parse(R"({"DemoMode": true})"), written);
}

}  // namespace
