// Stored settings must stay byte-compatible with the files already written in the field. Each
// case builds a message through the generated API and checks its exact encoding; where no byte
// string was given with the schema, it is built by hand from the field number and wire type.

#include "WireBytes.h"

#include "CommonLocation.pb.h"
#include "DestinationInfo.pb.h"
#include "DestinationMemoryControllerSettings.pb.h"
#include "GuidanceControllerSettings.pb.h"
#include "InfoTypes.pb.h"
#include "LocationInfos.pb.h"
#include "MapControllerSettings.pb.h"
#include "RouteControllerSettings.pb.h"
#include "SafetyControllerSettings.pb.h"
#include "TpegControllerSettings.pb.h"
#include "VicsControllerSettings.pb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

namespace types = bl::mgr::proto::settings::types;
namespace li = bl::mgr::proto::settings::locationinfos;
namespace route = bl::mgr::proto::settings::route;
namespace guidance = bl::mgr::proto::settings::guidance;
namespace safety = bl::mgr::proto::settings::safety;
namespace vics = bl::mgr::proto::settings::vics;
namespace dm = bl::mgr::proto::settings::destinationmemory;
namespace map = bl::mgr::proto::settings::map;
namespace tpeg = bl::mgr::proto::settings::tpeg;
namespace location = bl::mgr::proto::common::location;
namespace dinfo = bl::mgr::proto::destinationmemory::destinationinfo;

using MessagePtr = std::shared_ptr<google::protobuf::MessageLite>;

// Checks, message by message, that the protobuf schemas still produce one exact byte sequence. A
// table row pairs a builder with the expected hex, and a single parameterized test runs over the
// rows: it builds the message, encodes it, compares bytes and length, then parses the expected
// bytes into an empty message of the same type and encodes that again. The rows share no state, so
// their order does not matter. A separate plain test compares the full type names of selected
// messages with fixed strings.
struct GoldenCase {
    const char* name;
    // The builder is called inside the test body, so the table holds only callables and no message
    // exists until its own case runs.
    std::function<MessagePtr()> build;
    // Pairs of hex digits separated by spaces. The empty string is a valid expectation: it stands
    // for a message that writes no bytes, such as one whose plain number fields are all zero.
    const char* hex;
};

// M has to be named by the caller, because it appears only inside the std::function parameter and
// a lambda cannot supply it. That explicit type is also what the auto& parameter of the fill
// lambdas becomes. The result is returned as a pointer to the MessageLite base, so rows of
// unrelated message types fit in one table.
template <typename M>
MessagePtr make(std::function<void(M&)> fill)
{
    auto message = std::make_shared<M>();
    fill(*message);
    return message;
}

const GoldenCase kGoldenCases[] = {
    // Route settings.
    {"RouteRootWithEmptyPartsAndEconomic",
     [] {
         // Calling mutable_ on a submessage is enough to make it present, and a present empty
         // submessage is written as key plus length 0 (0A 00, 12 00). Field 3 holds one empty
         // child, so it has length 2: 1A 02 0A 00. ECONOMIC is the zero value, so its key 20 does
         // not appear at all.
         return make<route::RouteControllerSettings>([](auto& m) {
             m.mutable_avoidareas();
             m.mutable_routeoptionssettings();
             m.mutable_vehicleprofilesettings()->mutable_defaultvehicleprofile();
             m.set_routecriterion(route::ROUTE_CRITERION_ECONOMIC);
         });
     },
     "0A 00 12 00 1A 02 0A 00"},
    {"RouteCriterionShort",
     [] { return make<route::RouteControllerSettings>([](auto& m) { m.set_routecriterion(route::ROUTE_CRITERION_SHORT); }); },
     "20 02"},
    {"RouteCriterionMinusOneTakesTenBytes",
     [] {
         // Enums are written as varints sign-extended to 64 bits. All 64 bits of -1 are set, which
         // gives nine groups of seven bits (FF) and a last byte 01, ten bytes after the key 20.
         return make<route::RouteControllerSettings>(
             [](auto& m) { m.set_routecriterion(static_cast<route::RouteCriterion>(-1)); });
     },
     "20 FF FF FF FF FF FF FF FF FF 01"},
    {"StatisticalTrafficOffHasTwoByteKey",
     [] {
         // A key is the field number times 8 plus the wire type, itself a varint. Field 25 gives
         // 200, which no longer fits in seven bits and becomes C8 01; the final 01 is the value.
         // Keys need a second byte from field 16 upwards.
         return make<route::RouteOptionsSettingsType>(
             [](auto& m) { m.set_optionstatisticaltraffic(route::OPTION_STATISTICAL_TRAFFIC_OFF); });
     },
     "C8 01 01"},
    {"ClosedForWinterNeverUsesSeasonalValues",
     [] {
         // Field 23 gives key 184, written B8 01. The value 2 comes from the seasonal enum's
         // NEVER, so swapping in a constant of another option enum could change the stored number.
         return make<route::RouteOptionsSettingsType>(
             [](auto& m) { m.set_optionclosedforwinter(route::OPTION_SEASONAL_RESTRICTED_ROADS_NEVER); });
     },
     "B8 01 02"},
    {"PassengersForHovLanes",
     [] { return make<route::RouteOptionsSettingsType>([](auto& m) { m.set_numpassengershovlanes(2); }); },
     "68 02"},
    {"RoofLoadMidIsSixtySix",
     [] {
         // Key 58 is field 11 as a varint, and hex 42 is 66. The stored number is the enum's
         // declared value, not its position in the list, so renumbering the enum would change
         // existing data.
         return make<route::VehicleProfileType>(
             [](auto& m) { m.set_optionroofload(route::OPTION_ROOF_LOAD_USE_ROOFLOAD_MID); });
     },
     "58 42"},
    {"TrailerLargeIsOneHundred",
     [] {
         // Hex 64 is 100, still below 128, so the value takes one byte after the key 60 of field
         // 12.
         return make<route::VehicleProfileType>(
             [](auto& m) { m.set_optiontrailer(route::OPTION_TRAILER_USE_TRAILER_LARGE); });
     },
     "60 64"},
    {"ActiveProfileDefault",
     [] {
         return make<route::VehicleProfileSettingsType>(
             [](auto& m) { m.set_activevehicleprofiletype(route::ACTIVE_VEHICLE_PROFILE_TYPE_DEFAULT); });
     },
     "20 03"},
    {"AvoidAreaWithNameAndEmptyCentre",
     [] {
         // Covers three encodings in one message: a varint (08 01), a string with its length (12
         // 01 41) and an empty submessage in field 7, whose key is 7 * 8 + 2 = 58, hex 3A.
         return make<route::AvoidAreaInfosType>([](auto& m) {
             m.set_id(1);
             m.set_avoidareaname("A");
             m.mutable_centergeocoordinate();
         });
     },
     "08 01 12 01 41 3A 00"},
    {"NextAvoidAreaIdIsFieldTwo",
     [] { return make<route::AvoidAreasType>([](auto& m) { m.set_nextavoidareaid(300); }); },
     "10 AC 02"},

    // Guidance settings.
    {"GuidanceRootWithEmptyParts",
     [] {
         // The keys 0A, 22 and 2A are fields 1, 4 and 5. Fields 2 and 3 are not filled here and
         // must leave no trace in the bytes.
         return make<guidance::GuidanceControllerSettings>([](auto& m) {
             m.mutable_guidancesettings();
             m.mutable_guidanceextensionsettings();
             m.mutable_guidancestatus();
         });
     },
     "0A 00 22 00 2A 00"},
    {"AudioToneFemaleIsFieldTwelve",
     [] { return make<guidance::GuidanceSettingsType>([](auto& m) { m.set_audiotone(guidance::AUDIO_TONE_FEMALE); }); },
     "60 01"},
    {"FrequenceModeNormalIsFieldSeven",
     [] {
         return make<guidance::GuidanceSettingsType>(
             [](auto& m) { m.set_voiceguidancefrequencemode(guidance::VOICE_GUIDANCE_FREQUENCE_MODE_NORMAL); });
     },
     "38 01"},
    {"IntersectionVoiceLevelTwo",
     [] {
         // The name says level 2 but the stored number is 3, so the constant must not be replaced
         // by the digit in its name.
         return make<guidance::GuidanceExtensionSettings>([](auto& m) {
             m.set_intersectionvoiceguidancemode(guidance::INTERSECTION_VOICE_GUIDANCE_MODE_LEVEL_2);
         });
     },
     "28 03"},
    {"GuidanceActive",
     [] { return make<guidance::GuidanceStatusType>([](auto& m) { m.set_isguidanceactive(true); }); },
     "08 01"},

    // Safety settings.
    {"SafetyRootWithEmptyParts",
     [] {
         // Asking for the nested reminder also creates its parent. The parent's content is the two
         // bytes 5A 00 (field 11, empty), hence 0A 02 5A 00, followed by the empty state message
         // in field 2.
         return make<safety::SafetyControllerSettings>([](auto& m) {
             m.mutable_safetysettings()->mutable_speedlimitremindersettings();
             m.mutable_prewrongwaydetectionstate();
         });
     },
     "0A 02 5A 00 12 00"},
    {"RailroadCrossingNone",
     [] {
         // Although the setter's name ends in Enabled, it takes a mode with several values. NONE
         // is stored as 2 and not as 0, so switching the information off still writes the field.
         return make<safety::SafetySettingsType>([](auto& m) {
             m.set_railroadcrossinginformationenabled(safety::RAILROAD_CROSSING_INFORMATION_MODE_NONE);
         });
     },
     "40 02"},
    {"GreetingAndDateIsFieldNine",
     [] { return make<safety::SafetySettingsType>([](auto& m) { m.set_greetinganddateenabled(true); }); },
     "48 01"},
    {"HighwaySpeed",
     [] { return make<safety::SpeedLimitReminderSettingsType>([](auto& m) { m.set_highwayspeed(120); }); },
     "10 78"},
    {"NegativeSpeedTakesTenBytes",
     [] { return make<safety::SpeedLimitReminderSettingsType>([](auto& m) { m.set_normalwayspeed(-60); }); },
     "20 C4 FF FF FF FF FF FF FF FF 01"},

    // VICS settings.
    {"VicsRootWithEmptyArea",
     [] { return make<vics::VicsControllerSettings>([](auto& m) { m.mutable_vicsfminfoarea(); }); },
     "62 00"},
    {"MasterSwitchIsFieldSixteen",
     [] { return make<vics::VicsControllerSettings>([](auto& m) { m.set_masterswitchtraffic(true); }); },
     "80 01 01"},
    {"RealTimeTrafficMapIsFieldSeventeen",
     [] { return make<vics::VicsControllerSettings>([](auto& m) { m.set_vicsrealtimetrafficmap(true); }); },
     "88 01 01"},
    {"VicsAreaWithIndexAndText",
     [] {
         // Both calls to mutable_vicsfminfoarea return the same submessage, so index and text end
         // up in one field 12. Its length is 5: two bytes for the index and three for the text.
         return make<vics::VicsControllerSettings>([](auto& m) {
             m.mutable_vicsfminfoarea()->set_index(3);
             m.mutable_vicsfminfoarea()->set_text("A");
         });
     },
     "62 05 08 03 12 01 41"},
    {"VicsHistoryIsOneFieldPerArea",
     [] {
         // Each add_ call appends a new element. Repeated submessages cannot be packed, so each
         // element is written with its own key 7A and length 02, in the order they were added.
         return make<vics::VicsControllerSettings>([](auto& m) {
             m.add_vicsfminfoareahistorylist()->set_index(1);
             m.add_vicsfminfoareahistorylist()->set_index(2);
         });
     },
     "7A 02 08 01 7A 02 08 02"},
    {"VicsTargetRoadDoNotDisplay",
     [] {
         return make<vics::VicsControllerSettings>(
             [](auto& m) { m.set_vicsdisplaytargetroad(vics::VICS_DISPLAY_TARGET_ROAD_DO_NOT_DISPLAY); });
     },
     "58 03"},

    // Destination memory settings.
    {"WaypointsReachedZeroIsEmpty",
     [] { return make<dm::DestinationMemoryControllerSettings>([](auto&) {}); },
     ""},
    {"WaypointsReachedThree",
     [] {
         return make<dm::DestinationMemoryControllerSettings>(
             [](auto& m) { m.set_lastguidedroutenumberofwaypointsreached(3); });
     },
     "08 03"},
    {"WaypointsReachedThreeHundred",
     [] {
         // 300 is 2 * 128 + 44. The low seven bits go first with the continuation bit set (44 +
         // 128 = hex AC), then 02.
         return make<dm::DestinationMemoryControllerSettings>(
             [](auto& m) { m.set_lastguidedroutenumberofwaypointsreached(300); });
     },
     "08 AC 02"},

    // Map settings.
    {"MapRootWithTheAlwaysWrittenParts",
     [] {
         // The keys show fields 1, 2, 4, 5, 6, 8 and 9; fields 3 and 7 are not set. The bytes come
         // out in field-number order, whatever order the calls are made in.
         return make<map::MapControllerSettings>([](auto& m) {
             m.mutable_mapsettings();
             m.mutable_maptextfiltersettings();
             m.mutable_mapdetailtriggersettings();
             m.mutable_changemapviewsettings();
             m.mutable_mapviewsettings();
             m.mutable_maptrackingdotssettings();
             m.mutable_mapscale();
         });
     },
     "0A 00 12 00 22 00 2A 00 32 00 42 00 4A 00"},
    {"IconCategoriesArePackedAndOpen",
     [] {
         // Packed numbers share one key and one length: 101 is the single byte 65, 1179 is 9 * 128
         // + 27 and becomes 9B 09, so the length is 3 bytes for 2 elements. The casts allow
         // category numbers to be stored without naming an enum constant.
         return make<map::MapIconSettings>([](auto& m) {
             m.add_enabledmappoicategories(static_cast<map::MapIconCategory>(101));
             m.add_enabledmappoicategories(static_cast<map::MapIconCategory>(1179));
         });
     },
     "0A 03 65 9B 09"},
    {"TrackingDistanceFiveHundred",
     [] {
         // The enum constant carries the distance itself: 500 is 3 * 128 + 116, written F4 03. The
         // stored value is therefore not a small index.
         return make<map::MapTrackingDotsSettings>([](auto& m) {
             m.set_maptrackingdotsdistance(map::MAP_TRACKING_DOTS_DISTANCE_FIVE_HUNDRED_METER);
         });
     },
     "10 F4 03"},
    {"DirectionLineHasTwoByteKey",
     [] { return make<map::MapSettings>([](auto& m) { m.set_isdirectionlineenabled(true); }); },
     "B0 01 01"},
    {"TrackDotWithoutLatitude",
     [] {
         // Doubles use wire type 1 and take eight bytes, lowest byte first, so 1.0 ends in F0 3F
         // and 10.0 in 24 40. The latitude is left at 0.0 and is skipped, and the output starts
         // with field 2 (key 11).
         return make<map::MapTrackDotType>([](auto& m) {
             m.set_longitude(1.0);
             m.set_dotvalue(10.0);
         });
     },
     "11 00 00 00 00 00 00 F0 3F 19 00 00 00 00 00 00 24 40"},
    {"ChangeMapViewSettingsIsFieldFive",
     [] {
         // Both submessages hold a field 1 varint, so only the outer keys 2A and 32 tell them
         // apart. Different values, 3 and 1, make a swap of fields 5 and 6 visible.
         return make<map::MapControllerSettings>([](auto& m) {
             m.mutable_changemapviewsettings()->set_maphmisplitmode(static_cast<map::MapHmiSplitMode>(3));
             m.mutable_mapviewsettings()->set_mapview(static_cast<map::MapView>(1));
         });
     },
     "2A 02 08 03 32 02 08 01"},
    {"AvoidAreaWithFirstPolygonId",
     [] {
         // 1118481 takes three bytes: remainder 17 gives 91, then remainder 34 gives A2, then 68
         // is 44. The name comes first and the polygon id sits in field 5 (key 28); fields 3 and 4
         // are unset and absent.
         return make<map::AvoidAreaProtoInfo>([](auto& m) {
             m.set_name("N");
             m.set_avoidareaid(1);
             m.set_polygonid(1118481);
         });
     },
     "0A 01 4E 10 01 28 91 A2 44"},

    // TPEG settings.
    {"TpegSwitchOn",
     [] { return make<tpeg::TpegControllerSettings>([](auto& m) { m.mutable_masterswitchtraffic()->set_ison(true); }); },
     "0A 02 08 01"},
    {"TpegSwitchOffIsStillPresent",
     [] { return make<tpeg::TpegControllerSettings>([](auto& m) { m.mutable_masterswitchtraffic()->set_ison(false); }); },
     "0A 00"},

    // Destination info.
    {"WarningDistanceIsMetresNotEnumValue",
     [] { return make<dinfo::DestinationInfo>([](auto& m) { m.set_distance(static_cast<dinfo::DestinationWarningDistance>(300)); }); },
     "40 AC 02"},
    {"GroupsArePacked",
     [] {
         // The two enum values share one key: 4A is field 9, followed by length 2 and the values
         // 02 and 03.
         return make<dinfo::DestinationInfo>([](auto& m) {
             m.add_grouplist(types::DESTINATION_GROUP_FAMILY);
             m.add_grouplist(types::DESTINATION_GROUP_FRIENDS);
         });
     },
     "4A 02 02 03"},
    {"PhoneNumbersAreOneFieldEach",
     [] {
         // Strings are length-delimited and cannot be packed, in contrast to the group list. The
         // key 52 and a length are repeated for each number, and the list order is kept.
         return make<dinfo::DestinationInfo>([](auto& m) {
             m.add_phonenumberlist("1");
             m.add_phonenumberlist("2");
             m.add_phonenumberlist("3");
         });
     },
     "52 01 31 52 01 32 52 01 33"},
    {"SoundCountValue",
     [] { return make<dinfo::DestinationInfo>([](auto& m) { m.set_sound(dinfo::DESTINATION_SOUND_SIZEOF); }); },
     "18 0E"},

    // Common location.
    {"LocationWithPositionOnly",
     [] {
         // The two 09 bytes mean different things: the first is the submessage length, one key
         // byte plus eight bytes of double, and the second is the key of field 1 with wire type 1.
         return make<location::CommonLocation>([](auto& m) { m.mutable_coordinate()->set_latitude(1.0); });
     },
     "0A 09 09 00 00 00 00 00 00 F0 3F"},
    {"ChargingPointsWithTheirGroups",
     [] {
         // These two packed lists have keys that differ only in their second byte: field 19 is 154
         // (9A 01) and field 35 is 282 (9A 02). Different contents, 2 and 4 against 1 and 2, would
         // reveal a mix-up.
         return make<location::CommonLocation>([](auto& m) {
             m.add_poievnochargingstations(2);
             m.add_poievnochargingstations(4);
             m.add_poievnochargingstationsgroup(1);
             m.add_poievnochargingstationsgroup(2);
         });
     },
     "9A 01 02 02 04 9A 02 02 01 02"},
    {"VoltAboveTwoToTheSixtyThree",
     [] { return make<location::CommonLocation>([](auto& m) { m.add_poievpowervolt(0x8000000000000001ULL); }); },
     "B2 01 0A 81 80 80 80 80 80 80 80 80 01"},

    // Shared types.
    {"CoordinateAtZeroIsEmpty",
     [] { return make<types::GeoCoordinateDegree>([](auto& m) { m.set_latitude(0.0); m.set_longitude(0.0); }); },
     ""},
    {"PresentEmptyCoordinateIsWritten",
     [] { return make<types::Location>([](auto& m) { m.mutable_coordinate(); }); },
     "12 00"},
    {"DetailLinesInListOrder",
     [] {
         // Each line becomes its own field 1 entry of four bytes. Readers get the lines back in
         // the order they were added, so that order is part of the stored value.
         return make<types::LocationDetailInfos>([](auto& m) {
             m.add_locationdetails()->set_type(types::LOCATION_DETAIL_INFO_TYPE_SHORT_DESCRIPTION);
             m.add_locationdetails()->set_type(types::LOCATION_DETAIL_INFO_TYPE_LONG_DESCRIPTION);
             m.add_locationdetails()->set_type(types::LOCATION_DETAIL_INFO_TYPE_ADDRESS);
         });
     },
     "0A 02 08 01 0A 02 08 02 0A 02 08 03"},
    {"RequiredFeaturesArePacked",
     [] {
         return make<types::LimitedFeatureMode>([](auto& m) {
             m.add_requiredfeatures(types::LIMITED_FEATURE_TYPE_LOCATION_INPUT);
             m.add_requiredfeatures(types::LIMITED_FEATURE_TYPE_ROUTE_GUIDANCE);
         });
     },
     "0A 02 01 02"},
    {"InputHistoryTimeIsSignExtended",
     [] { return make<types::InputHistoryDetail>([](auto& m) { m.set_lastinputtime(-1); }); },
     "10 FF FF FF FF FF FF FF FF FF 01"},
    {"GuiNavigationContextIsEmpty",
     [] { return make<li::LocationContext>([](auto&) {}); },
     ""},
    {"SdsContextWithInstance",
     [] {
         // Fields 1 and 3 are written and the unset field 2 between them leaves no placeholder.
         return make<li::LocationContext>([](auto& m) {
             m.set_hmicontext(li::HMI_CONTEXT_SDS);
             m.set_inputinstancenumber(2);
         });
     },
     "08 01 18 02"},
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of GoldenCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.hex << ")";
}

class SchemaEncoding : public testing::TestWithParam<GoldenCase> {};

// Checks both directions against the same expectation. Encoding shows what would be written now;
// parsing the expected bytes shows that data already stored is still understood, even if the
// builder side were changed to match a new layout.
TEST_P(SchemaEncoding, WritesTheStoredBytesAndReadsThemBack)
{
    const GoldenCase& c = GetParam();
    const MessagePtr message = c.build();
    const std::string expected = wiretest::bytes(c.hex);

    // Both sides are turned back into hex so that a mismatch is shown as readable text; converting
    // the expectation too evens out its spacing.
    EXPECT_EQ(wiretest::hex(wiretest::encode(*message)), wiretest::hex(expected));
    // The size is computed separately from the encoded string, so it is checked against the
    // expected length as well.
    EXPECT_EQ(message->ByteSizeLong(), expected.size());

    // New() creates an empty message of the same concrete type through the base pointer. The
    // caller owns it, hence the unique_ptr.
    std::unique_ptr<google::protobuf::MessageLite> reread(message->New());
    // Fatal on purpose: re-encoding a message that failed to parse would only add a misleading
    // second error. Zero bytes parse successfully to an empty message, so the rows with an empty
    // expectation pass here too.
    ASSERT_TRUE(reread->ParseFromString(expected));
    EXPECT_EQ(wiretest::hex(wiretest::encode(*reread)), wiretest::hex(expected));
}

// The row name becomes part of the test name, so names must be unique and limited to letters and
// digits. The Golden prefix registers these cases as Golden/SchemaEncoding, apart from the plain
// SchemaEncoding test below.
INSTANTIATE_TEST_SUITE_P(Golden, SchemaEncoding, testing::ValuesIn(kGoldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

// Pairs a factory for an empty message with the name it must report. No fields are filled, since
// the name depends on the type alone.
struct TypeNameCase {
    std::function<MessagePtr()> build;
    const char* typeName;
};

// The type name is part of the stored container's identity and of diagnostic lines.
TEST(SchemaEncoding, MessagesReportTheirFullNames)
{
    const TypeNameCase cases[] = {
        {[] { return std::make_shared<types::Location>(); }, "bl.mgr.proto.settings.types.Location"},
        {[] { return std::make_shared<li::LocationCategoryInfos>(); },
         "bl.mgr.proto.settings.locationinfos.LocationCategoryInfos"},
        {[] { return std::make_shared<route::RouteControllerSettings>(); },
         "bl.mgr.proto.settings.route.RouteControllerSettings"},
        {[] { return std::make_shared<guidance::GuidanceControllerSettings>(); },
         "bl.mgr.proto.settings.guidance.GuidanceControllerSettings"},
        {[] { return std::make_shared<map::MapControllerSettings>(); },
         "bl.mgr.proto.settings.map.MapControllerSettings"},
        {[] { return std::make_shared<safety::preWrongWayDetectionStateType>(); },
         "bl.mgr.proto.settings.safety.preWrongWayDetectionStateType"},
        {[] { return std::make_shared<vics::VicsFmInfoArea>(); }, "bl.mgr.proto.settings.vics.VicsFmInfoArea"},
        {[] { return std::make_shared<dm::DestinationMemoryControllerSettings>(); },
         "bl.mgr.proto.settings.destinationmemory.DestinationMemoryControllerSettings"},
        {[] { return std::make_shared<location::CommonLocation>(); }, "bl.mgr.proto.common.location.CommonLocation"},
        {[] { return std::make_shared<dinfo::DestinationInfo>(); },
         "bl.mgr.proto.destinationmemory.destinationinfo.DestinationInfo"},
        {[] { return std::make_shared<tpeg::MasterSwitchTraffic>(); }, "bl.mgr.proto.settings.tpeg.MasterSwitchTraffic"},
    };
    // Non-fatal checks let the loop go on after a mismatch, and the trace names the row that
    // failed.
    for (const TypeNameCase& c : cases) {
        SCOPED_TRACE(c.typeName);
        // GetTypeName gives a std::string, so the comparison with the C string is by content. The
        // package is included, so moving a message to another package fails here even if its
        // encoding stays the same.
        EXPECT_EQ(c.build()->GetTypeName(), c.typeName);
    }
}

}  // namespace
