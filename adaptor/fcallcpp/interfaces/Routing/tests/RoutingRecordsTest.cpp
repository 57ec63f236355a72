// The Routing records: the enumerator numbers in-process clients exchange as
// they are (gaps and all), the defaults before the first push, and the deepest
// records on both sides.

#include "idl/convert/navigation/Routing.h"
#include "idl/testing/navigation/Routing.h"

#include "fcallcpp/testing/RecordRoundTrip.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;

// Each row holds an enumerator's number next to the literal it must equal. Inserting or reordering
// enumerators in the interface shifts the numbers and fails here, even though code that uses only
// the names would still build.
TEST(RoutingRecords, EnumeratorNumbersAreThoseOfTheInterface) {
    struct Case {
        const char* name;
        long long value;
        long long expected;
    };
    using namespace sdk;
// The # operator turns the enumerator into text for the failure message, and the cast brings
// values of many enumeration types into one integer column.
#define QZ_CASE(e, v) \
    { #e, static_cast < long long>(e), v }
    // The same name can have different numbers: OFF is 1 in SwitchOption but 2 in RoadUsageOption,
    // so a number means nothing without its enumeration.
    const Case cases[] = {
        QZ_CASE(RouteSettings::RouteCriterion::FAST, 1),
        QZ_CASE(RouteSettings::SwitchOption::OFF, 1),
        QZ_CASE(RouteSettings::RoadUsageOption::OFF, 2),
        QZ_CASE(RouteSettings::ActiveVehicleProfileType::DEFAULT, 3),
        QZ_CASE(RouteInfos::WaypointType::MAGNET_POINT, 292),
        QZ_CASE(RouteInfos::WaypointType::VIA, 293),
        QZ_CASE(RouteInfos::CalculationErrorCode::UNMATCHED_POSITION, 306),
        QZ_CASE(RouteInfos::CalculationErrorCode::UNFULFILLED_PREFERENCE_MODE, 308),
        QZ_CASE(RouteInfos::RoadPreferenceSource::FERRY, 368),
        QZ_CASE(RouteInfos::RoadPreferenceSource::BLOCKING_AREAS, 389),
        QZ_CASE(RouteInfos::RouteListElementType::FERRY, 12),
        QZ_CASE(RouteInfos::RouteListElementType::ROADNAME, 13),
        QZ_CASE(RouteInfos::OptimizationStatus::FAILED_NO_OPTIMIZATION_POSSIBLE, 6),
        QZ_CASE(RouteInfos::RouteCalculationReason::ENTRY_POINT_EVALUATION, 10),
        QZ_CASE(RouteInfos::TrafficSense::UNKNOWN, 2),
        QZ_CASE(RouteInfos::RouteInfoPropertyPresence::PRESENT_DESPITE_AVOIDING, 2),
        QZ_CASE(RouteInfosExtensionTypes::TurnIconType::INVALID, 26),
        QZ_CASE(ConfigurationInfos::AvoidAreaSize::SMALL, 4),
        QZ_CASE(ConfigurationInfos::AvoidAreaOptions::USE_MOTORWAYS, 1),
        QZ_CASE(POIInfos::ExitPoiCategory::VEHICLE_REPAIR, 4),
        QZ_CASE(GuidanceInfos::LaneKind::LK_TOLL_CASH, 10),
    };
#undef QZ_CASE
    // EXPECT_EQ does not stop the loop, so one run reports every row that differs, each by name.
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.value) << c.name;
}

// What a status holds before its first push, and what an argument record starts
// from.
TEST(RoutingRecords, DefaultsAreZeroEvenWhereZeroIsNotNone) {
    // An options record that nobody filled in is not neutral: it reads as motorways ON, HOV lane
    // guidance ON and winter closures ALWAYS. A caller that wants something else has to set the
    // field.
    const sdk::RouteSettings::RouteOptionsSettings options;
    EXPECT_EQ(sdk::RouteSettings::RoadUsageOption::ON, options.optionMotorways);
    EXPECT_EQ(sdk::RouteSettings::SwitchOption::ON, options.isHOVLaneGuidanceActive);
    EXPECT_EQ(sdk::RouteSettings::RestrictionOption::ALWAYS, options.optionClosedForWinter);
    EXPECT_EQ(sdk::RouteSettings::TrafficOption::AUTOMATIC, options.optionRealTimeTraffic);
    EXPECT_EQ(sdk::RouteSettings::MoreRoutesType::MULTIPLE, options.moreRoutesType);
    EXPECT_EQ(0u, options.numPassengersHOVLanes);
    const sdk::RouteSettings::VehicleProfileSettings profiles;
    // The active profile reads USER_1 although the profile list is empty, so the type alone does
    // not prove that a matching list entry exists.
    EXPECT_EQ(sdk::RouteSettings::ActiveVehicleProfileType::USER_1,
              profiles.activeVehicleProfileType);
    EXPECT_TRUE(profiles.vehicleProfileList.empty());
    const sdk::RouteInfos::WaypointInfos waypoints;
    EXPECT_EQ(sdk::RouteInfos::OptimizationStatus::UNKNOWN, waypoints.optimizationStatus);
    // Joining the flags with "or" makes the check fail as soon as one of them starts out true.
    EXPECT_FALSE(waypoints.startPositionInfoValid || waypoints.optimizeFromSegmentValid ||
                 waypoints.optimizeToSegmentValid);
    EXPECT_TRUE(waypoints.startPositionInfo.locationString.empty());
    const mgr::Routing::RouteCalculationSuccessStatus success;
    EXPECT_TRUE(success.roadPreferenceSources.empty());
}

// A flag that says "not set" does not empty its value: both travel.
TEST(RoutingRecords, ValuesBehindClearedFlagsAreCarried) {
    // Only the values are set here. Their Valid flags keep the default false, which is the
    // combination under test.
    sdk::RouteInfos::RouteCalculationInfo info;
    info.routeCalculationInfoError = sdk::RouteInfos::CalculationInfoError::ROUTE_IMPOSSIBLE;
    info.indexActiveAternative = 3;
    // Two default alternatives give the list a length to preserve, so the final comparison also
    // notices a dropped or shortened list.
    info.routeCalculationInfoAlternatives.resize(2);
    const mgr::RouteInfos::RouteCalculationInfo converted = toMgr(info);
    EXPECT_FALSE(converted.routeCalculationInfoErrorValid || converted.indexActiveAternativeValid);
    EXPECT_EQ(3u, converted.indexActiveAternative);
    EXPECT_EQ(3, static_cast<int>(converted.routeCalculationInfoError));
    // Equality covers the whole record after both conversions. A field left at its default in info
    // could still be lost unnoticed, which is why the values of interest are set and also checked
    // on the manager side.
    EXPECT_EQ(info, toSdk(converted));
}

// The fixture is empty because the type parameter carries all that differs. GoogleTest
// instantiates the suite once for each entry in Records, so a further record is covered by adding
// its pair there.
template <class T>
class RoutingRoundTrip : public ::testing::Test {};
using qz::iface::adaptor::fcallcpp::testing::RecordSides;
using Records =
    ::testing::Types<RecordSides<sdk::RouteInfos::RouteListInfos, mgr::RouteInfos::RouteListInfos>,
                     RecordSides<sdk::RouteInfos::WaypointInfos, mgr::RouteInfos::WaypointInfos>,
                     RecordSides<sdk::RouteInfos::TourElement, mgr::RouteInfos::TourElement>,
                     RecordSides<sdk::RouteSettings::VehicleProfileSettings,
                                 mgr::RouteSettings::VehicleProfileSettings>>;
// The third argument generates the suffix for each instantiation, so a failing suite can be told
// apart by more than its position in Records.
TYPED_TEST_SUITE(RoutingRoundTrip, Records, qztest::TypeName);

TYPED_TEST(RoutingRoundTrip, EveryFieldSurvivesBothConversions) {
    qz::iface::adaptor::fcallcpp::testing::expectSamplesConvertBothWays<TypeParam>({1, 5, 250});
}

}  // namespace
