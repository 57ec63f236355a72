/*
 * Converts route settings between the interface form, with typed enumerations, and the local form,
 * which holds the options as plain numbers, and corrects numbers that the stored enumerations do
 * not know. Macro tables list the option fields once, and copy and check macros are run over them,
 * so a field added to an enumeration table is copied both ways and checked too. Converting checks
 * nothing; the check functions change the settings in place and return the names of what they
 * changed. checkRouteSettings combines them, and CheckedRouteSettings applies it after a
 * successful load and logs each name.
 */
#include "route/BLRouteSettings.h"

#include "common/BLLocation.h"

namespace bl {
namespace mgr {
namespace route {

namespace {

namespace pb = proto::settings::route;

// Every enumerated route option with the stored enumeration that says which numbers it takes.
// numPassengersHOVLanes is a count and optionUseAutomaticGuidanceProposal is never stored;
// both are handled beside the table.
#define QZ_ROUTE_OPTIONS(X)                                         \
    X(optionMotorways, OptionMotorways)                             \
    X(optionSubscriptionRoads, OptionSubscriptionRoads)             \
    X(optionTimeRestrictedRoads, OptionTimeRestrictedRoads)         \
    X(optionSeasonalRestrictedRoads, OptionSeasonalRestrictedRoads) \
    X(optionTollRoads, OptionTollRoads)                             \
    X(optionFerries, OptionFerries)                                 \
    X(optionUnpavedRoads, OptionUnpavedRoads)                       \
    X(optionIPD, OptionIPD)                                         \
    X(optionRealTimeTraffic, OptionRealTimeTraffic)                 \
    X(optionBorderCrossings, OptionBorderCrossings)                 \
    X(optionAvoidArea, OptionAvoidArea)                             \
    X(optionCarShuttleTrain, OptionCarShuttleTrain)                 \
    X(optionLearnedRoutes, OptionLearnedRoutes)                     \
    X(moreRoutesType, MoreRoutesType)                               \
    X(optionFreeways, OptionFreeways)                               \
    X(isHOVLaneGuidanceActive, IsHOVLaneGuidanceActive)             \
    X(optionUseRouteAlternative, OptionUseRouteAlternative)         \
    X(optionUseEndToEndNavigation, OptionUseEndToEndNavigation)     \
    X(optionAutoReroute, OptionAutoReroute)                         \
    X(optionSmartIC, OptionSmartIC)                                 \
    X(optionAlongside, OptionAlongside)                             \
    X(optionClosedForWinter, OptionSeasonalRestrictedRoads)         \
    X(optionTunnels, OptionTunnels)                                 \
    X(optionStatisticalTraffic, OptionStatisticalTraffic)

// The vehicle profile's enumerated fields, each with the stored enumeration that checkProfile
// tests it against.
#define QZ_PROFILE_ENUMS(X)                                 \
    X(optionVehicleType, OptionVehicleType)                 \
    X(unitSystemForVehicleProfile, UnitSystemForVehicleProfile) \
    X(optionRoofLoad, OptionRoofLoad)                       \
    X(optionTrailer, OptionTrailer)                         \
    X(optionCargoType, OptionCargoType)

// Profile fields copied as they are. checkProfile does not look at them, so an odd number here
// passes through unchanged.
#define QZ_PROFILE_NUMBERS(X) \
    X(maxSpeed)               \
    X(heightOfVehicle)        \
    X(widthOfVehicle)         \
    X(lengthOfVehicle)        \
    X(maxWeightOfVehicle)     \
    X(maxLoadPerAxleOfVehicle) \
    X(ecoVehicleType)         \
    X(ecoEngineType)

// The field lists are expanded into one assignment per field, so a profile field missing from both
// tables would silently keep its default in the result.
RouteSettings::VehicleProfile toInterface(const LocalRouteSettings::VehicleProfile& from) {
    RouteSettings::VehicleProfile to;
// The cast goes to the type of the target field, so the same macro serves both directions, number
// to enumeration and back. Both copy macros stay defined past this function because the
// conversions below use them, up to the #undef lines.
#define QZ_COPY_ENUM(field, Stored) to.field = static_cast<decltype(to.field)>(from.field);
#define QZ_COPY_NUMBER(field) to.field = from.field;
    QZ_PROFILE_ENUMS(QZ_COPY_ENUM)
    QZ_PROFILE_NUMBERS(QZ_COPY_NUMBER)
    return to;
}

LocalRouteSettings::VehicleProfile fromInterface(const RouteSettings::VehicleProfile& from) {
    LocalRouteSettings::VehicleProfile to;
    QZ_PROFILE_ENUMS(QZ_COPY_ENUM)
    QZ_PROFILE_NUMBERS(QZ_COPY_NUMBER)
    return to;
}

// Replaces each enumerated field holding an unknown number with the one from builtIn and appends
// its name to changed. The prefix tells the profiles apart: with "vehicleProfileList[2]" a bad
// optionTrailer is listed as "vehicleProfileList[2].optionTrailer".
void checkProfile(LocalRouteSettings::VehicleProfile& profile,
                  const LocalRouteSettings::VehicleProfile& builtIn, const std::string& prefix,
                  std::vector<std::string>& changed) {
#define QZ_CHECK_ENUM(field, Stored)                 \
    if (!pb::Stored##_IsValid(profile.field)) {      \
        profile.field = builtIn.field;               \
        changed.push_back(prefix + "." #field);      \
    }
    QZ_PROFILE_ENUMS(QZ_CHECK_ENUM)
#undef QZ_CHECK_ENUM
}

}  // namespace

// The automatic guidance proposal and the passenger count are not in the option table, so they are
// copied by hand; both have to be kept in step with fromInterface below.
RouteSettings::RouteOptionsSettings toInterface(const LocalRouteSettings::RouteOptionsSettings& from) {
    RouteSettings::RouteOptionsSettings to;
    QZ_ROUTE_OPTIONS(QZ_COPY_ENUM)
    to.optionUseAutomaticGuidanceProposal =
        static_cast<RouteSettings::SwitchOption>(from.optionUseAutomaticGuidanceProposal);
    to.numPassengersHOVLanes = from.numPassengersHOVLanes;
    return to;
}

LocalRouteSettings::RouteOptionsSettings fromInterface(const RouteSettings::RouteOptionsSettings& from) {
    LocalRouteSettings::RouteOptionsSettings to;
    QZ_ROUTE_OPTIONS(QZ_COPY_ENUM)
    to.optionUseAutomaticGuidanceProposal =
        static_cast<std::int32_t>(from.optionUseAutomaticGuidanceProposal);
    to.numPassengersHOVLanes = from.numPassengersHOVLanes;
    return to;
}

RouteSettings::VehicleProfileSettings toInterface(
    const LocalRouteSettings::VehicleProfileSettings& from) {
    RouteSettings::VehicleProfileSettings to;
    to.defaultVehicleProfile = toInterface(from.defaultVehicleProfile);
    // Profiles keep their order, so an index means the same profile in both forms.
    for (const auto& profile : from.vehicleProfileList) to.vehicleProfileList.push_back(toInterface(profile));
    to.configNumOfVehicleProfilesSupported = from.configNumOfVehicleProfilesSupported;
    to.activeVehicleProfileType =
        static_cast<RouteSettings::ActiveVehicleProfileType>(from.activeVehicleProfileType);
    return to;
}

LocalRouteSettings::VehicleProfileSettings fromInterface(
    const RouteSettings::VehicleProfileSettings& from) {
    LocalRouteSettings::VehicleProfileSettings to;
    to.defaultVehicleProfile = fromInterface(from.defaultVehicleProfile);
    for (const auto& profile : from.vehicleProfileList) to.vehicleProfileList.push_back(fromInterface(profile));
    to.configNumOfVehicleProfilesSupported = from.configNumOfVehicleProfilesSupported;
    to.activeVehicleProfileType = static_cast<std::int32_t>(from.activeVehicleProfileType);
    return to;
}
#undef QZ_COPY_ENUM
#undef QZ_COPY_NUMBER

// Written out field by field, without a table. Size and options are cast unchecked;
// isValidAvoidArea is the test for their range.
ConfigurationInfos::AvoidAreaInfo toInterface(const LocalRouteSettings::AvoidAreaInfo& from) {
    ConfigurationInfos::AvoidAreaInfo to;
    to.id = from.id;
    to.avoidAreaName = from.avoidAreaName;
    to.avoidAreaSize = static_cast<ConfigurationInfos::AvoidAreaSize>(from.avoidAreaSize);
    to.avoidAreaMapScale = from.avoidAreaMapScale;
    to.avoidAreaEdgeLength = from.avoidAreaEdgeLength;
    to.avoidAreaOptions = static_cast<ConfigurationInfos::AvoidAreaOptions>(from.avoidAreaOptions);
    to.centerGeoCoordinate.latitude = from.centerGeoCoordinate.latitude;
    to.centerGeoCoordinate.longitude = from.centerGeoCoordinate.longitude;
    return to;
}

LocalRouteSettings::AvoidAreaInfo fromInterface(const ConfigurationInfos::AvoidAreaInfo& from) {
    LocalRouteSettings::AvoidAreaInfo to;
    to.id = from.id;
    to.avoidAreaName = from.avoidAreaName;
    to.avoidAreaSize = static_cast<std::int32_t>(from.avoidAreaSize);
    to.avoidAreaMapScale = from.avoidAreaMapScale;
    to.avoidAreaEdgeLength = from.avoidAreaEdgeLength;
    to.avoidAreaOptions = static_cast<std::int32_t>(from.avoidAreaOptions);
    to.centerGeoCoordinate.latitude = from.centerGeoCoordinate.latitude;
    to.centerGeoCoordinate.longitude = from.centerGeoCoordinate.longitude;
    return to;
}

bool isValidRouteCriterion(std::int32_t criterion) { return pb::RouteCriterion_IsValid(criterion); }

// An area needs a known size, known options and a valid center coordinate; one failure is enough
// to reject it. Its name, map scale and edge length are not examined.
bool isValidAvoidArea(const LocalRouteSettings::AvoidAreaInfo& area) {
    return pb::AvoidAreaSize_IsValid(area.avoidAreaSize) &&
           pb::AvoidAreaOptions_IsValid(area.avoidAreaOptions) &&
           common::BLLocation::isValidCoordinate(area.centerGeoCoordinate.latitude,
                                                 area.centerGeoCoordinate.longitude);
}

// Repairs the options in place and returns the names of the replaced fields, empty when all were
// in range. The passenger count is not checked, being a count without an enumeration.
std::vector<std::string> checkRouteOptions(LocalRouteSettings::RouteOptionsSettings& options) {
    // A freshly constructed settings object supplies the built-in values, so the defaults are not
    // repeated here.
    const LocalRouteSettings builtIn;
    const auto& defaults = builtIn.routeOptions;
    std::vector<std::string> changed;
// The generated _IsValid function tells whether a number is a value of the stored enumeration.
// optionClosedForWinter shares its enumeration with optionSeasonalRestrictedRoads, so both accept
// the same numbers.
#define QZ_CHECK_OPTION(field, Stored)           \
    if (!pb::Stored##_IsValid(options.field)) {  \
        options.field = defaults.field;          \
        changed.push_back(#field);               \
    }
    QZ_ROUTE_OPTIONS(QZ_CHECK_OPTION)
#undef QZ_CHECK_OPTION
    // A switch like the others, though not stored.
    if (!pb::OptionAutoReroute_IsValid(options.optionUseAutomaticGuidanceProposal)) {
        options.optionUseAutomaticGuidanceProposal = defaults.optionUseAutomaticGuidanceProposal;
        changed.push_back("optionUseAutomaticGuidanceProposal");
    }
    return changed;
}

// Checks the default profile, then each listed one, then the active profile type. Bad values in
// listed profiles fall back to the built-in default profile, not to the default profile held in
// these settings.
std::vector<std::string> checkVehicleProfiles(LocalRouteSettings::VehicleProfileSettings& profiles) {
    const LocalRouteSettings builtIn;
    const auto& defaults = builtIn.vehicleProfileSettings;
    std::vector<std::string> changed;
    checkProfile(profiles.defaultVehicleProfile, defaults.defaultVehicleProfile,
                 "defaultVehicleProfile", changed);
    for (std::size_t i = 0; i < profiles.vehicleProfileList.size(); ++i) {
        checkProfile(profiles.vehicleProfileList[i], defaults.defaultVehicleProfile,
                     "vehicleProfileList[" + std::to_string(i) + "]", changed);
    }
    if (!pb::ActiveVehicleProfileType_IsValid(profiles.activeVehicleProfileType)) {
        profiles.activeVehicleProfileType = defaults.activeVehicleProfileType;
        changed.push_back("activeVehicleProfileType");
    }
    return changed;
}

// Runs every check on the settings and returns all names in one list. Options, profiles and the
// criterion are repaired with built-in values, whereas an invalid avoid area is dropped, since
// there is no built-in area to put in its place.
std::vector<std::string> checkRouteSettings(LocalRouteSettings& settings) {
    std::vector<std::string> changed = checkRouteOptions(settings.routeOptions);
    for (std::string& name : checkVehicleProfiles(settings.vehicleProfileSettings)) {
        changed.push_back(std::move(name));
    }
    if (!isValidRouteCriterion(settings.routeCriterion)) {
        settings.routeCriterion = LocalRouteSettings().routeCriterion;
        changed.push_back("routeCriterion");
    }
    // Named by their place in the stored list (their ids are given anew at every start).
    std::vector<LocalRouteSettings::AvoidAreaEntry> kept;
    // The index counts places before anything is dropped. Of three areas with a bad second one,
    // the first and third are kept in order and "avoidAreaInfos[1]" is reported.
    for (std::size_t i = 0; i < settings.avoidAreaInfos.size(); ++i) {
        if (isValidAvoidArea(settings.avoidAreaInfos[i].info)) {
            kept.push_back(settings.avoidAreaInfos[i]);
        } else {
            changed.push_back("avoidAreaInfos[" + std::to_string(i) + "]");
        }
    }
    settings.avoidAreaInfos.swap(kept);
    return changed;
}

namespace {

// The call in the loop header does the repair as well as naming the changes, so held is already
// corrected when the first warning is written.
void logReplaced(common::BLLogContext& log, LocalRouteSettings& held) {
    for (const std::string& name : checkRouteSettings(held)) {
        log.warn("stored route setting %s out of range, the built-in value is used", name.c_str());
    }
}

}  // namespace

// A failed load returns false at once, without a check or a warning. After a successful one the
// held values are corrected before the caller sees true, so it does not meet an unknown option
// number.
bool CheckedRouteSettings::fromProto(const Message& message) {
    if (!m_held.fromProto(message)) return false;
    logReplaced(m_log, m_held);
    return true;
}

// Same order as fromProto: load, then repair. leftOut is filled by the held settings' own
// fromBytes; replaced values go to the log and are not added to it.
bool CheckedRouteSettings::fromBytes(const void* data, std::size_t size, std::string& leftOut) {
    if (!m_held.fromBytes(data, size, leftOut)) return false;
    logReplaced(m_log, m_held);
    return true;
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
