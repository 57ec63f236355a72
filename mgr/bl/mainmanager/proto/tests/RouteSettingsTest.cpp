// Rules of the route settings holder: built-in values, the avoid-area id counter, areas without a
// centre, and which route options and profile values survive a restart.

#include "HolderSupport.h"

#include "proto/LocalRouteSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using bl::mgr::route::LocalRouteSettings;
using wiretest::load;
using wiretest::restart;
using wiretest::stored;

namespace routepb = bl::mgr::proto::settings::route;

TEST(RouteSettings, BuiltInValues)
{
    const LocalRouteSettings h;
    const auto& o = h.routeOptions;
    struct Option {
        const char* name;
        // The options come from different enumerations and one is a count, so they are brought to
        // int32_t to share one table whose names appear in a failure.
        int32_t value;
        int32_t expected;
    };
    // optionClosedForWinter is compared with a value of the seasonal enumeration, and the
    // automatic guidance proposal with a plain 0.
    const Option options[] = {
        {"optionMotorways", o.optionMotorways, routepb::OPTION_MOTORWAYS_ON},
        {"optionSubscriptionRoads", o.optionSubscriptionRoads, routepb::OPTION_SUBSCRIPTION_ROADS_ON},
        {"optionTimeRestrictedRoads", o.optionTimeRestrictedRoads, routepb::OPTION_TIME_RESTRICTED_ROADS_WHEN_OPEN},
        {"optionSeasonalRestrictedRoads", o.optionSeasonalRestrictedRoads, routepb::OPTION_SEASONAL_RESTRICTED_ROADS_ALWAYS},
        {"optionTollRoads", o.optionTollRoads, routepb::OPTION_TOLL_ROADS_ON},
        {"optionFerries", o.optionFerries, routepb::OPTION_FERRIES_ON},
        {"optionUnpavedRoads", o.optionUnpavedRoads, routepb::OPTION_UNPAVED_ROADS_OFF},
        {"optionIPD", o.optionIPD, routepb::OPTION_IPD_OFF},
        {"optionRealTimeTraffic", o.optionRealTimeTraffic, routepb::OPTION_REAL_TIME_TRAFFIC_AUTOMATIC},
        {"optionBorderCrossings", o.optionBorderCrossings, routepb::OPTION_BORDER_CROSSINGS_ON},
        {"optionAvoidArea", o.optionAvoidArea, routepb::OPTION_AVOID_AREA_ON},
        {"optionCarShuttleTrain", o.optionCarShuttleTrain, routepb::OPTION_CAR_SHUTTLE_TRAIN_ON},
        {"numPassengersHOVLanes", static_cast<int32_t>(o.numPassengersHOVLanes), 0},
        {"optionLearnedRoutes", o.optionLearnedRoutes, routepb::OPTION_LEARNED_ROUTES_ON},
        {"moreRoutesType", o.moreRoutesType, routepb::MORE_ROUTES_TYPE_MULTIPLE},
        {"optionFreeways", o.optionFreeways, routepb::OPTION_FREEWAYS_ON},
        {"isHOVLaneGuidanceActive", o.isHOVLaneGuidanceActive, routepb::IS_HOV_LANE_GUIDANCE_ACTIVE_OFF},
        {"optionUseRouteAlternative", o.optionUseRouteAlternative, routepb::OPTION_USE_ROUTE_ALTERNATIVE_OFF},
        {"optionUseEndToEndNavigation", o.optionUseEndToEndNavigation, routepb::OPTION_USE_END_TO_END_NAVIGATION_OFF},
        {"optionUseAutomaticGuidanceProposal", o.optionUseAutomaticGuidanceProposal, 0},
        {"optionAutoReroute", o.optionAutoReroute, routepb::OPTION_AUTO_REROUTE_ON},
        {"optionSmartIC", o.optionSmartIC, routepb::OPTION_SMART_IC_ON},
        {"optionAlongside", o.optionAlongside, routepb::OPTION_ALONGSIDE_OFF},
        {"optionClosedForWinter", o.optionClosedForWinter, routepb::OPTION_SEASONAL_RESTRICTED_ROADS_WHEN_OPEN},
        {"optionTunnels", o.optionTunnels, routepb::OPTION_TUNNELS_ON},
        {"optionStatisticalTraffic", o.optionStatisticalTraffic, routepb::OPTION_STATISTICAL_TRAFFIC_OFF},
    };
    for (const Option& option : options) {
        SCOPED_TRACE(option.name);
        EXPECT_EQ(option.value, option.expected);
    }

    EXPECT_EQ(h.routeCriterion, routepb::ROUTE_CRITERION_FAST);
    const auto& profiles = h.vehicleProfileSettings;
    EXPECT_EQ(profiles.defaultVehicleProfile.optionCargoType, routepb::OPTION_CARGO_TYPE_NO_LOAD);
    ASSERT_EQ(profiles.vehicleProfileList.size(), 3u);
    for (const auto& profile : profiles.vehicleProfileList) {
        EXPECT_EQ(profile.optionCargoType, routepb::OPTION_CARGO_TYPE_NO_LOAD);
        EXPECT_EQ(profile.optionVehicleType, routepb::OPTION_VEHICLE_TYPE_PASSENGER_CAR);
    }
    // The supported count starts at 0 although three profiles are held: it is a value of its own
    // and not the size of the list.
    EXPECT_EQ(profiles.configNumOfVehicleProfilesSupported, 0u);
    EXPECT_EQ(profiles.activeVehicleProfileType, routepb::ACTIVE_VEHICLE_PROFILE_TYPE_DEFAULT);
    EXPECT_TRUE(h.avoidAreaInfos.empty());
    // The 0 belongs to a holder that has read nothing yet; reading stored values brings the
    // counter to 1 or more.
    EXPECT_EQ(h.nextAvoidAreaId, 0u);
}

// Stored: "0A" AvoidAreasType { one "0A" area per id with an empty centre, then "10" next id }.
std::string storedAvoidAreas(const std::vector<uint64_t>& ids, uint64_t next)
{
    routepb::RouteControllerSettings message;
    for (uint64_t id : ids) {
        auto* area = message.mutable_avoidareas()->add_avoidareainfos();
        area->set_id(id);
        // Calling the mutable accessor makes the centre present although it stays empty. Without
        // it the holder would drop the area on reading and the number of areas would not match.
        area->mutable_centergeocoordinate();
    }
    // This also creates the avoid-area part when there are no ids, so the counter can be stored
    // without areas.
    message.mutable_avoidareas()->set_nextavoidareaid(next);
    return wiretest::encode(message);
}

// The counter becomes the larger of the stored one and the largest id plus one. Ids 4 and 9 give
// 10 with a stored 7 and 12 with a stored 12; no areas and no counter give 1. This keeps a new
// area from getting the id of a stored one.
TEST(RouteSettings, AvoidAreaCounterStaysAboveEveryStoredId)
{
    struct Case {
        const char* name;
        std::vector<uint64_t> ids;
        uint64_t storedNext;
        uint64_t expected;
    };
    const Case cases[] = {
        {"stored counter below the largest id", {4, 9}, 7, 10},
        {"stored counter above the largest id", {4, 9}, 12, 12},
        {"stored counter equal to the largest id", {4, 9}, 9, 10},
        {"ids out of order", {9, 4}, 0, 10},
        {"no areas and no counter", {}, 0, 1},
        {"no areas but a counter", {}, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalRouteSettings h;
        // The held counter has no say in the result: if reading took the larger of old and new, 99
        // would remain in these cases.
        h.nextAvoidAreaId = 99;
        const std::string bytes = storedAvoidAreas(c.ids, c.storedNext);
        ASSERT_TRUE(bl::mgr::proto::decodeSettings(bytes, h));
        EXPECT_EQ(h.nextAvoidAreaId, c.expected);
        EXPECT_EQ(h.avoidAreaInfos.size(), c.ids.size());
    }
}

TEST(RouteSettings, AreasWithoutCentreAreDroppedButTheirIdsStillCount)
{
    LocalRouteSettings h;
    // Area 1 "A" with an empty centre, area 8 without one, next id 2.
    load("0A 0F 0A 07 08 01 12 01 41 3A 00 0A 02 08 08 10 02", h);
    // The presence of the centre decides, not its value: 3A 00 is an empty centre and is enough to
    // keep area 1.
    ASSERT_EQ(h.avoidAreaInfos.size(), 1u);
    EXPECT_EQ(h.avoidAreaInfos[0].info.id, 1u);
    EXPECT_EQ(h.avoidAreaInfos[0].info.avoidAreaName, "A");
    // The dropped area's id 8 leads to 9. The stored counter and the kept area would both lead to
    // 2, so the ids have to be counted before areas are dropped.
    EXPECT_EQ(h.nextAvoidAreaId, 9u);
}

TEST(RouteSettings, AvoidAreasSurviveARestartInOrderWithTheirCentres)
{
    LocalRouteSettings before;
    // Ids 3 and 1 are out of order to show that nothing is sorted. The centre at 0, 0 has to be
    // written as present, or this area would be dropped on reading.
    before.avoidAreaInfos.push_back({{3, "Work", 2, 1000, 250, 0, {0.0, 0.0}}, 17});
    before.avoidAreaInfos.push_back({{1, "Home", 4, 500, 100, 1, {-33.5, 151.25}}, 0});
    // One above the largest id, the lowest counter that reading leaves unchanged.
    before.nextAvoidAreaId = 4;

    LocalRouteSettings after;
    restart(before, after);
    ASSERT_EQ(after.avoidAreaInfos.size(), 2u);
    EXPECT_EQ(after.avoidAreaInfos[0].info.avoidAreaName, "Work");
    EXPECT_EQ(after.avoidAreaInfos[0].blockageId, 17u);
    EXPECT_EQ(after.avoidAreaInfos[1].info.id, 1u);
    EXPECT_EQ(after.avoidAreaInfos[1].info.avoidAreaOptions, routepb::AVOID_AREA_OPTIONS_USE_MOTORWAYS);
    EXPECT_EQ(after.avoidAreaInfos[1].info.centerGeoCoordinate.latitude, -33.5);
    EXPECT_EQ(after.avoidAreaInfos[1].info.centerGeoCoordinate.longitude, 151.25);
    EXPECT_EQ(after.nextAvoidAreaId, 4u);
}

TEST(RouteSettings, WhatARestartKeepsOfOptionsAndProfiles)
{
    LocalRouteSettings before;
    before.routeOptions.optionUseAutomaticGuidanceProposal = 1;
    // 0x103 is 259; cut to eight bits it would come back as 3.
    before.routeOptions.numPassengersHOVLanes = 0x103;
    before.routeOptions.optionRealTimeTraffic = routepb::OPTION_REAL_TIME_TRAFFIC_PROMPT;
    before.vehicleProfileSettings.defaultVehicleProfile.ecoVehicleType = 5;
    before.vehicleProfileSettings.defaultVehicleProfile.ecoEngineType = 2;
    before.vehicleProfileSettings.vehicleProfileList[1].ecoEngineType = 3;
    before.vehicleProfileSettings.vehicleProfileList[1].optionRoofLoad = routepb::OPTION_ROOF_LOAD_USE_ROOFLOAD_SMALL;
    // Two profiles are left, while the reading holder starts with three. Getting two back shows
    // that the stored list replaces the held one and is neither appended nor merged.
    before.vehicleProfileSettings.vehicleProfileList.pop_back();
    before.vehicleProfileSettings.configNumOfVehicleProfilesSupported = 2;

    LocalRouteSettings after;
    after.routeOptions.optionUseAutomaticGuidanceProposal = 0;
    restart(before, after);
    // Not stored: keeps the value the reading holder had.
    EXPECT_EQ(after.routeOptions.optionUseAutomaticGuidanceProposal, 0);
    // Stored as given, not in eight bits.
    EXPECT_EQ(after.routeOptions.numPassengersHOVLanes, 0x103u);
    EXPECT_EQ(after.routeOptions.optionRealTimeTraffic, routepb::OPTION_REAL_TIME_TRAFFIC_PROMPT);
    // Every profile value comes back, the consumption-model types included.
    EXPECT_EQ(after.vehicleProfileSettings.defaultVehicleProfile.ecoVehicleType, 5u);
    EXPECT_EQ(after.vehicleProfileSettings.defaultVehicleProfile.ecoEngineType, 2u);
    ASSERT_EQ(after.vehicleProfileSettings.vehicleProfileList.size(), 2u);
    EXPECT_EQ(after.vehicleProfileSettings.vehicleProfileList[1].ecoEngineType, 3u);
    EXPECT_EQ(after.vehicleProfileSettings.vehicleProfileList[1].optionRoofLoad, routepb::OPTION_ROOF_LOAD_USE_ROOFLOAD_SMALL);
    EXPECT_EQ(after.vehicleProfileSettings.configNumOfVehicleProfilesSupported, 2u);
}

TEST(RouteSettings, AbsentPartsLeaveOptionsAndProfilesButNotCriterionOrAreas)
{
    LocalRouteSettings h;
    h.routeOptions.optionTollRoads = routepb::OPTION_TOLL_ROADS_OFF;
    h.vehicleProfileSettings.vehicleProfileList.clear();
    h.avoidAreaInfos.push_back({});
    // Field 4 with value 2 is the criterion alone. The options keep their OFF and the profile list
    // stays empty, whereas the held area is cleared and the counter becomes 1, as for a stored
    // part without areas.
    load("20 02", h);
    EXPECT_EQ(h.routeOptions.optionTollRoads, routepb::OPTION_TOLL_ROADS_OFF);
    EXPECT_TRUE(h.vehicleProfileSettings.vehicleProfileList.empty());
    EXPECT_EQ(h.routeCriterion, routepb::ROUTE_CRITERION_SHORT);
    EXPECT_TRUE(h.avoidAreaInfos.empty());
    EXPECT_EQ(h.nextAvoidAreaId, 1u);

    // A criterion that is absent reads as ECONOMIC (0).
    load("12 00", h);
    EXPECT_EQ(h.routeCriterion, routepb::ROUTE_CRITERION_ECONOMIC);
    // The options part is present but empty, so it replaces the held options: toll roads change
    // from OFF to ON, which an absent part did not do above.
    EXPECT_EQ(h.routeOptions.optionTollRoads, routepb::OPTION_TOLL_ROADS_ON);
}

// A stored profile part restores the default profile also when it holds none: every value then
// reads as the message's default (cargo type 0), not the one held before (3).
TEST(RouteSettings, AStoredProfilePartWithoutADefaultProfileRestoresItsDefaults)
{
    LocalRouteSettings h;
    // A reference into the holder, so the checks below see what each load writes. It stays valid
    // because the default profile is a member of the settings and not an element of the list.
    auto& profile = h.vehicleProfileSettings.defaultVehicleProfile;
    profile.maxSpeed = 90;
    profile.heightOfVehicle = 4;
    profile.optionTrailer = routepb::OPTION_TRAILER_USE_TRAILER_MID;
    profile.ecoVehicleType = 5;
    // Field 3 { activeVehicleProfileType USER_2 }.
    load("1A 02 20 01", h);
    EXPECT_EQ(profile.optionCargoType, routepb::OPTION_CARGO_TYPE_WATER_POLLUTING);
    EXPECT_EQ(profile.maxSpeed, 0u);
    EXPECT_EQ(profile.heightOfVehicle, 0u);
    EXPECT_EQ(profile.optionTrailer, 0);
    // The consumption-model types come from the stored profile like the rest.
    EXPECT_EQ(profile.ecoVehicleType, 0u);
    // The part's empty list replaces the three built-in profiles too, although the bytes name only
    // the active type.
    EXPECT_TRUE(h.vehicleProfileSettings.vehicleProfileList.empty());
    EXPECT_EQ(h.vehicleProfileSettings.activeVehicleProfileType, routepb::ACTIVE_VEHICLE_PROFILE_TYPE_USER_2);

    // Without the part the held profile stays.
    profile.maxSpeed = 90;
    // These bytes carry only the criterion, so the 90 just set must outlast them.
    load("20 02", h);
    EXPECT_EQ(profile.maxSpeed, 90u);
}

TEST(RouteSettings, ResetKeepsTheAvoidAreaCounter)
{
    LocalRouteSettings h;
    h.nextAvoidAreaId = 12;
    h.avoidAreaInfos.push_back({});
    h.routeCriterion = routepb::ROUTE_CRITERION_SHORT;
    h.resetToDefaults();
    // The areas and the criterion go back to their built-in state, but the counter does not return
    // to 0, so ids given out before the reset are not given to later areas.
    EXPECT_EQ(h.nextAvoidAreaId, 12u);
    EXPECT_TRUE(h.avoidAreaInfos.empty());
    EXPECT_EQ(h.routeCriterion, routepb::ROUTE_CRITERION_FAST);
}

}  // namespace
