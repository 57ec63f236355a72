// Stored route settings are checked when read: a number no enumeration has goes back to the
// built-in value, an avoid area off the globe is dropped, and everything that held is kept.

#include "route/BLRouteSettings.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace pb = bl::mgr::proto::settings::route;
using bl::mgr::route::CheckedRouteSettings;
using bl::mgr::route::LocalRouteSettings;

// A stored record with values a user could have chosen, every one different from the
// built-in value where the enumeration allows.
pb::RouteControllerSettings storedRecord() {
    LocalRouteSettings chosen;
    chosen.routeOptions.optionMotorways = pb::OPTION_MOTORWAYS_PREFER;
    chosen.routeOptions.optionTollRoads = pb::OPTION_TOLL_ROADS_OFF;
    chosen.routeOptions.moreRoutesType = pb::MORE_ROUTES_TYPE_ALTERNATIVE;
    chosen.routeOptions.numPassengersHOVLanes = 3;
    chosen.routeCriterion = pb::ROUTE_CRITERION_SHORT;
    chosen.vehicleProfileSettings.defaultVehicleProfile.optionTrailer = pb::OPTION_TRAILER_USE_TRAILER_MID;
    // The list already has entries without any push_back: a default holder carries three vehicle
    // profiles, so index 1 is the middle one and the two around it keep their built-in values.
    chosen.vehicleProfileSettings.vehicleProfileList[1].optionRoofLoad =
        pb::OPTION_ROOF_LOAD_USE_ROOFLOAD_SMALL;
    chosen.vehicleProfileSettings.activeVehicleProfileType = pb::ACTIVE_VEHICLE_PROFILE_TYPE_USER_2;
    LocalRouteSettings::AvoidAreaEntry area;
    area.info.id = 4;
    area.info.avoidAreaName = "centre";
    area.info.avoidAreaSize = pb::AVOID_AREA_SIZE_SMALL;
    area.info.avoidAreaEdgeLength = 1000;
    area.info.centerGeoCoordinate = {48.137, 11.575};
    area.blockageId = 12;
    chosen.avoidAreaInfos.push_back(area);
    // The same entry is filled again, so the second area keeps the small size, the edge length of
    // 1000 and the blockage id 12 of the first; only id, name and centre differ.
    area.info.id = 5;
    area.info.avoidAreaName = "north";
    area.info.centerGeoCoordinate = {48.2, 11.6};
    chosen.avoidAreaInfos.push_back(area);
    // One above the highest id in use, 5. It is stored with the areas, and the pole case expects
    // it back as 6 after area 4 is dropped.
    chosen.nextAvoidAreaId = 6;
    pb::RouteControllerSettings message;
    chosen.toProto(message);
    return message;
}

// Each case damages a good record, reads it through CheckedRouteSettings and compares the holder
// and the warnings. The last check counts the warnings, so a field reported although it was fine
// fails the test as much as a damaged one that went unreported.
TEST(RouteSettingsCheck, StoredValuesOutsideTheirRangeFallBackAndTheRestIsKept) {
    struct Case {
        const char* name;
        std::function<void(pb::RouteControllerSettings&)> damage;
        std::vector<std::string> replaced;
        std::function<void(const LocalRouteSettings&)> expect;
    };
    // Returns a reference into the message, so a setter called on it changes the record that is
    // read afterwards. The cases capture this helper by reference, which holds because both live
    // until the test ends.
    auto options = [](pb::RouteControllerSettings& m) -> pb::RouteOptionsSettingsType& {
        return *m.mutable_routeoptionssettings();
    };
    auto profiles = [](pb::RouteControllerSettings& m) -> pb::VehicleProfileSettingsType& {
        return *m.mutable_vehicleprofilesettings();
    };
    const std::vector<Case> cases = {
        {"nothing wrong", [](auto&) {}, {}, [](const LocalRouteSettings& s) {
             EXPECT_EQ(s.routeOptions.optionMotorways, pb::OPTION_MOTORWAYS_PREFER);
             EXPECT_EQ(s.avoidAreaInfos.size(), 2u);
         }},
        {"a three-way option at 3",
         [&](auto& m) { options(m).set_optiontollroads(static_cast<pb::OptionTollRoads>(3)); },
         {"optionTollRoads"},
         [](const LocalRouteSettings& s) {
             // Compared with a fresh holder instead of a named constant: the rule under test is
             // that the built-in value comes back, whatever it is.
             EXPECT_EQ(s.routeOptions.optionTollRoads, LocalRouteSettings().routeOptions.optionTollRoads);
         }},
        {"a switch at -1",
         [&](auto& m) { options(m).set_moreroutestype(static_cast<pb::MoreRoutesType>(-1)); },
         {"moreRoutesType"},
         [](const LocalRouteSettings& s) {
             // The record stored ALTERNATIVE, so MULTIPLE can only come from the fallback. A
             // negative number is refused just like one that is too large.
             EXPECT_EQ(s.routeOptions.moreRoutesType, pb::MORE_ROUTES_TYPE_MULTIPLE);
         }},
        {"two options at once",
         [&](auto& m) {
             options(m).set_optionmotorways(static_cast<pb::OptionMotorways>(77));
             options(m).set_optionstatisticaltraffic(static_cast<pb::OptionStatisticalTraffic>(2));
         },
         {"optionMotorways", "optionStatisticalTraffic"},
         [](const LocalRouteSettings& s) {
             EXPECT_EQ(s.routeOptions.optionMotorways, pb::OPTION_MOTORWAYS_ON);
             EXPECT_EQ(s.routeOptions.optionStatisticalTraffic, pb::OPTION_STATISTICAL_TRAFFIC_OFF);
         }},
        {"a criterion at 4",
         [](auto& m) { m.set_routecriterion(static_cast<pb::RouteCriterion>(4)); },
         {"routeCriterion"},
         [](const LocalRouteSettings& s) { EXPECT_EQ(s.routeCriterion, pb::ROUTE_CRITERION_FAST); }},
        {"a roof load between its percentages",
         [&](auto& m) {
             // A number between two valid ones has to be refused as well, so for this option a
             // test against the lowest and highest value would not be enough: 50 lies inside the
             // range but has no enumerator.
             profiles(m).mutable_vehicleprofilelist(1)->set_optionroofload(
                 static_cast<pb::OptionRoofLoad>(50));
         },
         {"vehicleProfileList[1].optionRoofLoad"},
         [](const LocalRouteSettings& s) {
             EXPECT_EQ(s.vehicleProfileSettings.vehicleProfileList[1].optionRoofLoad, 0);
             // The default profile's own choice stays.
             EXPECT_EQ(s.vehicleProfileSettings.defaultVehicleProfile.optionTrailer,
                       pb::OPTION_TRAILER_USE_TRAILER_MID);
         }},
        {"a cargo type and an active profile beyond their lists",
         [&](auto& m) {
             // The two expected names show how a path is built: a field of a profile is prefixed
             // with the profile it sits in, while the active profile type belongs to the settings
             // themselves and stands alone.
             profiles(m).mutable_defaultvehicleprofile()->set_optioncargotype(
                 static_cast<pb::OptionCargoType>(40));
             profiles(m).set_activevehicleprofiletype(static_cast<pb::ActiveVehicleProfileType>(4));
         },
         {"defaultVehicleProfile.optionCargoType", "activeVehicleProfileType"},
         [](const LocalRouteSettings& s) {
             EXPECT_EQ(s.vehicleProfileSettings.defaultVehicleProfile.optionCargoType,
                       pb::OPTION_CARGO_TYPE_NO_LOAD);
             EXPECT_EQ(s.vehicleProfileSettings.activeVehicleProfileType,
                       pb::ACTIVE_VEHICLE_PROFILE_TYPE_DEFAULT);
         }},
        {"an avoid area north of the pole",
         [](auto& m) {
             m.mutable_avoidareas()->mutable_avoidareainfos(0)->mutable_centergeocoordinate()->set_latitude(95);
         },
         {"avoidAreaInfos[0]"},
         [](const LocalRouteSettings& s) {
             // A failed ASSERT leaves only this lambda, not the test; it keeps the next lines from
             // indexing an empty list. The checks in the loop still run after it.
             ASSERT_EQ(s.avoidAreaInfos.size(), 1u);
             // After the drop "north" moves from index 1 to index 0, while the warning names the
             // dropped entry by its index in the stored record.
             EXPECT_EQ(s.avoidAreaInfos[0].info.avoidAreaName, "north");
             EXPECT_EQ(s.avoidAreaInfos[0].info.id, 5u);
             // The dropped area's id is never handed out again.
             EXPECT_EQ(s.nextAvoidAreaId, 6u);
         }},
        {"an avoid area at not-a-number and one of an unknown size",
         [](auto& m) {
             // An ordering comparison with not-a-number is false, so a check that only asks
             // whether the longitude is below or above its limits would let it through.
             auto* areas = m.mutable_avoidareas();
             areas->mutable_avoidareainfos(0)->mutable_centergeocoordinate()->set_longitude(
                 std::numeric_limits<double>::quiet_NaN());
             // The second expected name, avoidAreaInfos[1], shows that indexes count stored
             // entries: the drop of entry 0 does not shift it.
             areas->mutable_avoidareainfos(1)->set_avoidareasize(static_cast<pb::AvoidAreaSize>(9));
         },
         {"avoidAreaInfos[0]", "avoidAreaInfos[1]"},
         [](const LocalRouteSettings& s) { EXPECT_TRUE(s.avoidAreaInfos.empty()); }},
    };
    // The persistence client hands the stored bytes; the message form is checked alike.
    for (const bool fromBytes : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (fromBytes ? ", from the stored bytes" : ", from the message"));
        // Made anew for each case and before the read, so the count at the end sees this case's
        // warnings only.
        qztest::LogCapture capture;
        bl::mgr::common::BLLogContext log("test.route.settings");
        pb::RouteControllerSettings message = storedRecord();
        c.damage(message);
        LocalRouteSettings held;
        CheckedRouteSettings checked(held, log);
        if (fromBytes) {
            const std::string data = message.SerializeAsString();
            std::string leftOut;
            // Succeeds in every case, damaged ones included: a bad value is replaced or dropped
            // and does not make the read fail.
            ASSERT_TRUE(checked.fromBytes(data.data(), data.size(), leftOut));
            EXPECT_EQ(leftOut, "");
        } else {
            ASSERT_TRUE(checked.fromProto(message));
        }
        c.expect(held);
        // Whatever was not damaged came back.
        EXPECT_EQ(held.routeOptions.numPassengersHOVLanes, 3u);
        EXPECT_EQ(held.vehicleProfileSettings.vehicleProfileList.size(), 3u);
        std::size_t warnings = 0;
        for (const std::string& name : c.replaced) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(capture.contains(qz::base::log::LEVEL_WARN,
                                         "stored route setting " + name + " out of range"));
            ++warnings;
        }
        // With no name in the list this demands zero warnings; with two names, exactly two. That
        // catches an extra warning which the search by text above would miss.
        EXPECT_EQ(capture.texts(qz::base::log::LEVEL_WARN).size(), warnings);
    }
}

// What an in-process caller hands in is checked the same way, the option that is never
// stored included.
TEST(RouteSettingsCheck, GivenOptionsAndProfilesAreCheckedLikeStoredOnes) {
    LocalRouteSettings::RouteOptionsSettings options = LocalRouteSettings().routeOptions;
    // The built-in values must pass their own check, or a fallback would itself be out of range.
    EXPECT_TRUE(bl::mgr::route::checkRouteOptions(options).empty());
    options.optionUseAutomaticGuidanceProposal = 2;
    options.optionClosedForWinter = 3;
    // The names come in the check's own order, not in the order the fields were set above: the
    // automatic guidance option was spoiled first and is listed last.
    EXPECT_EQ(bl::mgr::route::checkRouteOptions(options),
              (std::vector<std::string>{"optionClosedForWinter", "optionUseAutomaticGuidanceProposal"}));
    // The check repairs the options it was given in place and returns the names only as a report.
    EXPECT_EQ(options.optionUseAutomaticGuidanceProposal, 0);
    EXPECT_EQ(options.optionClosedForWinter, pb::OPTION_SEASONAL_RESTRICTED_ROADS_WHEN_OPEN);

    auto profiles = LocalRouteSettings().vehicleProfileSettings;
    profiles.vehicleProfileList[2].unitSystemForVehicleProfile = 3;
    profiles.vehicleProfileList[0].optionVehicleType = 14;
    EXPECT_EQ(bl::mgr::route::checkVehicleProfiles(profiles),
              (std::vector<std::string>{"vehicleProfileList[0].optionVehicleType",
                                        "vehicleProfileList[2].unitSystemForVehicleProfile"}));
}

// The interface records and the holder carry the same numbers both ways.
TEST(RouteSettingsCheck, InterfaceRecordsAndTheHolderConvertBothWays) {
    LocalRouteSettings settings;
    settings.routeOptions.optionFerries = pb::OPTION_FERRIES_OFF;
    settings.routeOptions.optionUseAutomaticGuidanceProposal = 1;
    settings.routeOptions.numPassengersHOVLanes = 2;
    settings.routeOptions.optionTunnels = pb::OPTION_TUNNELS_PREFER;
    // The last entry is changed so that a conversion which stops short of the full list shows up.
    settings.vehicleProfileSettings.vehicleProfileList[2].optionTrailer = pb::OPTION_TRAILER_USE_TRAILER_LARGE;
    settings.vehicleProfileSettings.vehicleProfileList[2].ecoEngineType = 7;
    settings.vehicleProfileSettings.vehicleProfileList[2].maxSpeed = 120;
    const auto options = bl::mgr::route::toInterface(settings.routeOptions);
    using navigation_RouteSettings = bl::mgr::route::RouteSettings::RoadUsageOption;
    // The middle form is checked too: two conversions with the same mistake would cancel out in a
    // round trip.
    EXPECT_EQ(options.optionFerries, navigation_RouteSettings::OFF);
    EXPECT_EQ(options.optionTunnels, navigation_RouteSettings::PREFER);
    const auto back = bl::mgr::route::fromInterface(options);
    EXPECT_EQ(back.optionFerries, pb::OPTION_FERRIES_OFF);
    EXPECT_EQ(back.optionUseAutomaticGuidanceProposal, 1);
    EXPECT_EQ(back.numPassengersHOVLanes, 2u);
    EXPECT_EQ(back.optionTimeRestrictedRoads, settings.routeOptions.optionTimeRestrictedRoads);
    const auto profiles = bl::mgr::route::fromInterface(
        bl::mgr::route::toInterface(settings.vehicleProfileSettings));
    ASSERT_EQ(profiles.vehicleProfileList.size(), 3u);
    EXPECT_EQ(profiles.vehicleProfileList[2].optionTrailer, pb::OPTION_TRAILER_USE_TRAILER_LARGE);
    EXPECT_EQ(profiles.vehicleProfileList[2].ecoEngineType, 7u);
    EXPECT_EQ(profiles.vehicleProfileList[2].maxSpeed, 120u);
    EXPECT_EQ(profiles.activeVehicleProfileType, pb::ACTIVE_VEHICLE_PROFILE_TYPE_DEFAULT);
    EXPECT_EQ(profiles.defaultVehicleProfile.optionCargoType, pb::OPTION_CARGO_TYPE_NO_LOAD);
}

}  // namespace
