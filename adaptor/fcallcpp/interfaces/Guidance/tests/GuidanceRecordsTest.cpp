// The guidance, route-information and settings records: the defaults and enumerator values the
// wire and the controller rely on (sparse values, non-zero defaults), the tagged details, and
// conversion between the two sides.

#include "idl/testing/navigation/Guidance.h"

#include "fcallcpp/testing/RecordRoundTrip.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;

// Pins down the data records on their own, with no agents or listener: first the defaults of fresh
// records, then the numbers behind selected enumerators, then conversion by toSdk and toMgr.
// Hand-written cases cover values that a conversion could easily normalise or drop, such as
// unlisted enumerators, empty variants and out-of-range indexes. The typed suite at the end then
// sends generated samples of each listed record pair through both directions. A change to a
// default, an enumerator or a variant's order of alternatives should show up here.
TEST(GuidanceRecords, DefaultsAreZeroButTheTrafficSignAndTheViewVisibility) {
    const sdk::GuidanceInfos::TrafficSignInfo sign;
    EXPECT_EQ(sdk::GuidanceInfos::TrafficSignId::NO_OVERTAKING, sign.signId);
    EXPECT_FALSE(sign.signIdValid);
    // The manager-side twin must start with the same non-zero id, 1, or an untouched record would
    // differ between the sides.
    EXPECT_EQ(1, static_cast<int>(mgr::GuidanceInfos::TrafficSignInfo{}.signId));

    const mgr::Guidance::SetGuidanceViewVisibleArg visible;
    // 0x8000 is 32768, the number of VisibilityMode::INVISIBLE in the enumerator table below, so
    // an argument nobody filled in reads as invisible rather than as 0.
    EXPECT_EQ(0x8000, static_cast<int>(visible.VisibilityMode));

    const sdk::GuidanceInfos::ManeuverInfo entry;
    EXPECT_EQ(0, static_cast<int>(entry.ElementType)) << "0 has no enumerator";
    EXPECT_EQ(sdk::GuidanceInfos::ManeuverOpeType::MANEUVEROPE_INVALID, entry.ManeuverOpeType);
    // ASSERT stops the test here if another alternative is held, because std::get<0> would then
    // throw. Alternative 0 is a plain number in this variant, while in PoiAttributeValue below it
    // is a type with empty().
    ASSERT_EQ(0u, entry.ManeuverData.index());
    EXPECT_EQ(0u, std::get<0>(entry.ManeuverData));
    EXPECT_EQ(sdk::GuidanceInfos::ManeuverTraveTime{}, entry.ManeuverTraveTime);
    const sdk::GuidanceInfos::PoiAttributeValue value;
    ASSERT_EQ(0u, value.index());
    EXPECT_TRUE(std::get<0>(value).empty());

    const sdk::GuidanceSettings::GuidanceSettings settings;
    EXPECT_EQ(sdk::GuidanceSettings::VoiceGuidanceFrequenceMode::FREQUENT,
              settings.voiceGuidanceFrequenceMode);
    EXPECT_EQ(sdk::GuidanceSettings::AudioTone::MALE, settings.audioTone);
    const sdk::GuidanceExtension::GuidanceExtensionSettings extension;
    EXPECT_EQ(sdk::GuidanceExtension::DisplayMode::ALWAYS, extension.localRoadSignsMode);
    EXPECT_EQ(sdk::GuidanceExtension::IntersectionVoiceGuidanceMode::INVALID,
              extension.intersectionVoiceGuidanceMode);

    const sdk::RouteInfos::ArrivalInfos arrival;
    // The three flags are checked as one, so a failure says that one of them starts as true but
    // not which.
    EXPECT_FALSE(arrival.isETA || arrival.isUseDestination || arrival.tollToDestinationValid);
    EXPECT_TRUE(arrival.arrivalInfos.empty() && arrival.tollToDestination.empty());
    EXPECT_EQ(0u, arrival.currentDestinationIndex);
}

TEST(GuidanceRecords, EnumeratorValuesAreThoseOfTheInterface) {
    // Each value is widened to long long so that enumerators of unrelated types fit into one
    // table.
    struct Case {
        const char* name;
        long long value;
        long long expected;
    };
    namespace GI = sdk::GuidanceInfos;
    // The expected numbers are written out by hand, so inserting or reordering an enumerator fails
    // here instead of silently changing the values. Gaps are part of the contract:
    // ManeuverElementType goes from 1003 to 1100, 1101 and 2000. The two SIZE rows lie one above
    // the last listed value, for example 39 for ManeuverSymbol::TOLL_BOOTH and 40 for SIZE, so an
    // enumerator added before SIZE moves it.
    const Case cases[] = {
        {"VisibilityMode::INVISIBLE", static_cast<long long>(GI::VisibilityMode::INVISIBLE), 32768},
        {"VisibilityMode::VISIBLE", static_cast<long long>(GI::VisibilityMode::VISIBLE), 36863},
        {"ManeuverType::MT_WAYPOINT", static_cast<long long>(GI::ManeuverType::MT_WAYPOINT), 17},
        {"ManeuverType::MT_ENTER_FERRY", static_cast<long long>(GI::ManeuverType::MT_ENTER_FERRY), 38},
        {"ManeuverType::MT_TOLL_BOOTH", static_cast<long long>(GI::ManeuverType::MT_TOLL_BOOTH), 46},
        {"ManeuverElementType::MOTORWAY_ENTRY",
         static_cast<long long>(GI::ManeuverElementType::MOTORWAY_ENTRY), 1003},
        {"ManeuverElementType::TOLL_BOOTH", static_cast<long long>(GI::ManeuverElementType::TOLL_BOOTH),
         1100},
        {"ManeuverElementType::TOLL_GATE", static_cast<long long>(GI::ManeuverElementType::TOLL_GATE),
         1101},
        {"ManeuverElementType::FERRY", static_cast<long long>(GI::ManeuverElementType::FERRY), 2000},
        {"ManeuverSymbol::TOLL_BOOTH", static_cast<long long>(GI::ManeuverSymbol::TOLL_BOOTH), 39},
        {"ManeuverSymbol::SIZE", static_cast<long long>(GI::ManeuverSymbol::SIZE), 40},
        {"LaneKind::LK_TOLL_CASH", static_cast<long long>(GI::LaneKind::LK_TOLL_CASH), 10},
        {"LaneKind::LK_TOLL_ETC", static_cast<long long>(GI::LaneKind::LK_TOLL_ETC), 11},
        {"SignPostPosition::RIGHT", static_cast<long long>(GI::SignPostPosition::RIGHT), 0},
        {"SignPostPosition::LEFT", static_cast<long long>(GI::SignPostPosition::LEFT), 2},
        {"LevelOfService::E_NOT_ASSIGNED", static_cast<long long>(GI::LevelOfService::E_NOT_ASSIGNED),
         254},
        {"LevelOfService::E_INCIDENT", static_cast<long long>(GI::LevelOfService::E_INCIDENT), 255},
        {"TrafficEnforcementCameraType::UNKNOWN",
         static_cast<long long>(GI::TrafficEnforcementCameraType::UNKNOWN), 18},
        {"TrafficSignId::PROTECTED_PASSING", static_cast<long long>(GI::TrafficSignId::PROTECTED_PASSING),
         2},
        {"Direction::NORTH_NORTH_WEST", static_cast<long long>(sdk::InfoTypes::Direction::NORTH_NORTH_WEST),
         15},
        {"Direction::SIZE", static_cast<long long>(sdk::InfoTypes::Direction::SIZE), 16},
        {"ReachabilityMode::NOT", static_cast<long long>(sdk::RouteInfos::ReachabilityMode::NOT), 4},
        {"TrafficImpactCause::INVALID",
         static_cast<long long>(sdk::RouteInfos::TrafficImpactCause::INVALID), 4},
        {"TrafficEnforcementZoneWarningSource::POI_SERVER",
         static_cast<long long>(sdk::GuidanceSettings::TrafficEnforcementZoneWarningSource::POI_SERVER), 2},
        {"IntersectionVoiceGuidanceMode::LEVEL_3",
         static_cast<long long>(sdk::GuidanceExtension::IntersectionVoiceGuidanceMode::LEVEL_3), 4},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong row by its name.
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.value) << c.name;
}

// Values outside the lists, a route handle at its 8-bit limit and an index beyond its list
// cross unchanged; the detail keeps its alternative.
TEST(GuidanceRecords, ConversionCarriesUnlistedValuesAndTheHeldDetail) {
    mgr::GuidanceInfos::ManeuverInfo entry;
    // 1002 is one below MOTORWAY_ENTRY and has no name. A conversion that switched over the known
    // names would lose it, so the number itself has to be carried.
    entry.ElementType = static_cast<mgr::GuidanceInfos::ManeuverElementType>(1002);
    mgr::GuidanceInfos::TollBooth booth;
    booth.MonetaryValue = {12.6f, "EUR"};
    // Only the second of the two lanes gets kinds, which shows that lanes keep their number and
    // position even when the first one is empty.
    booth.LaneInfos.LaneInfos.resize(2);
    booth.LaneInfos.LaneInfos[1].laneKinds = {mgr::GuidanceInfos::LaneKind::LK_TOLL_CASH,
                                             mgr::GuidanceInfos::LaneKind::LK_TOLL_ETC};
    entry.ManeuverData = booth;
    const sdk::GuidanceInfos::ManeuverInfo client = toSdk(entry);
    EXPECT_EQ(1002, static_cast<int>(client.ElementType));
    // The toll booth is alternative 3 on the client side too. The check must precede std::get<3>,
    // which throws for any other alternative.
    ASSERT_EQ(3u, client.ManeuverData.index());
    const auto& converted = std::get<3>(client.ManeuverData);
    // Exact float comparison is right here, because the amount is to be carried over and not
    // recomputed.
    EXPECT_EQ(12.6f, converted.MonetaryValue.amount);
    EXPECT_EQ("EUR", converted.MonetaryValue.currency);
    ASSERT_EQ(2u, converted.LaneInfos.LaneInfos.size());
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ((std::vector<sdk::GuidanceInfos::LaneKind>{sdk::GuidanceInfos::LaneKind::LK_TOLL_CASH,
                                                         sdk::GuidanceInfos::LaneKind::LK_TOLL_ETC}),
              converted.LaneInfos.LaneInfos[1].laneKinds);

    // Reassigning the detail replaces the alternative and its lanes.
    sdk::GuidanceInfos::ManeuverInfo copy = client;
    // Moves the copy from alternative 3 to alternative 2. The source still reports 3 afterwards,
    // so the two records share no detail.
    copy.ManeuverData = sdk::GuidanceInfos::ManeuverPoi{};
    EXPECT_EQ(2u, copy.ManeuverData.index());
    EXPECT_EQ(3u, client.ManeuverData.index());

    sdk::GuidanceInfos::PoiAttribute attribute;
    // An empty vector is a held value and not the same as an unset attribute, which would be
    // alternative 0. Conversion must therefore go by the index and not by whether there is
    // content.
    attribute.Value = std::vector<std::uint8_t>{};
    EXPECT_EQ(4u, toMgr(attribute).Value.index()) << "an empty byte stream is still alternative 4";

    sdk::RouteInfos::ArrivalInfos arrival;
    arrival.arrivalInfos.resize(3);
    arrival.arrivalInfos[2].distanceToDestination = "final";
    // Index 5 points past the three entries. Conversion neither clamps nor rejects it, so whoever
    // reads the index has to check it against the list size.
    arrival.currentDestinationIndex = 5;
    const mgr::RouteInfos::ArrivalInfos manager = toMgr(arrival);
    ASSERT_EQ(3u, manager.arrivalInfos.size());
    EXPECT_EQ("final", manager.arrivalInfos[2].distanceToDestination);
    EXPECT_EQ(5u, manager.currentDestinationIndex);

    sdk::RouteInfos::TrafficImpactRouteAlternativeInfos impact;
    // The path is set while trafficImageBlobValid keeps its default of false. Conversion copies
    // both as they are: it does not drop the path because the flag is false, nor raise the flag
    // because a path is present.
    impact.trafficImageBlob.iconFilePath = "/jam.png";
    EXPECT_EQ("/jam.png", toMgr(impact).trafficImageBlob.iconFilePath);
    EXPECT_FALSE(toMgr(impact).trafficImageBlobValid);

    mgr::GuidanceSettings::SafetyCameraSettings camera;
    // An unlisted number again, this time through toSdk on a settings record, where 7 must come
    // out as 7.
    camera.trafficEnforcementZoneWarningSource =
        static_cast<mgr::GuidanceSettings::TrafficEnforcementZoneWarningSource>(7);
    EXPECT_EQ(7, static_cast<int>(toSdk(camera).trafficEnforcementZoneWarningSource));
}

// The fixture is empty because the type parameter carries all that varies, namely one pair of
// client-side and manager-side record types. A new record is covered by adding its pair to the
// list below.
template <class Sides>
class GuidanceRoundTrip : public testing::Test {};

using qz::iface::adaptor::fcallcpp::testing::RecordSides;
// The records the attributes and arguments carry whole; samples vary the held detail.
using Records = testing::Types<
    RecordSides<sdk::GuidanceInfos::ManeuverInfo, mgr::GuidanceInfos::ManeuverInfo>,
    RecordSides<sdk::GuidanceInfos::NextManeuverInfos, mgr::GuidanceInfos::NextManeuverInfos>,
    RecordSides<sdk::GuidanceInfos::ManeuverViewInfo, mgr::GuidanceInfos::ManeuverViewInfo>,
    RecordSides<sdk::GuidanceInfos::SignPostInfo, mgr::GuidanceInfos::SignPostInfo>,
    RecordSides<sdk::GuidanceInfos::SpeedCamInfo, mgr::GuidanceInfos::SpeedCamInfo>,
    RecordSides<sdk::GuidanceInfos::TrafficEnforcementInfo,
                mgr::GuidanceInfos::TrafficEnforcementInfo>,
    RecordSides<sdk::GuidanceInfos::HorizonEventInfo, mgr::GuidanceInfos::HorizonEventInfo>,
    RecordSides<sdk::GuidanceInfos::TrafficFlowData, mgr::GuidanceInfos::TrafficFlowData>,
    RecordSides<sdk::GuidanceInfos::RouteUpdateForDRG, mgr::GuidanceInfos::RouteUpdateForDRG>,
    RecordSides<sdk::GuidanceInfos::SpeedLimitData, mgr::GuidanceInfos::SpeedLimitData>,
    RecordSides<sdk::RouteInfos::ArrivalInfos, mgr::RouteInfos::ArrivalInfos>,
    RecordSides<sdk::RouteInfos::ArrivalInfosAlternatives, mgr::RouteInfos::ArrivalInfosAlternatives>,
    RecordSides<sdk::RouteInfos::DestinationInfos, mgr::RouteInfos::DestinationInfos>,
    RecordSides<sdk::RouteInfos::TrafficImpactRouteAlternativeInfos,
                mgr::RouteInfos::TrafficImpactRouteAlternativeInfos>,
    RecordSides<sdk::RouteInfos::RouteCalculationDurationInfos,
                mgr::RouteInfos::RouteCalculationDurationInfos>,
    RecordSides<sdk::GuidanceSettings::GuidanceSettings, mgr::GuidanceSettings::GuidanceSettings>,
    RecordSides<sdk::GuidanceExtension::GuidanceExtensionSettings,
                mgr::GuidanceExtension::GuidanceExtensionSettings>>;

// The name generator puts a type name into each test name, where GoogleTest would otherwise use
// just the position in the list.
TYPED_TEST_SUITE(GuidanceRoundTrip, Records, qztest::TypeName);

// Several seeds are used because a single sample holds just one alternative of a variant and would
// leave the conversion of the others untried. When a variant gains an alternative, check that
// these seeds still reach it.
TYPED_TEST(GuidanceRoundTrip, EveryFieldSurvivesBothConversions) {
    qz::iface::adaptor::fcallcpp::testing::expectSamplesConvertBothWays<TypeParam>({1, 2, 3, 4});
}

}  // namespace
