/*
 * Holds avoid areas, route options, vehicle profiles and the route criterion, and converts them to
 * and from the route settings message. Helper pairs map a profile or the options field by field,
 * so a new field needs a line in both the writing and the reading helper to survive a restart. For
 * reading, fromProto and fromBytes gather areas and profiles in a local StoredLists, which limits
 * their number and tracks the highest area id. takeOver then installs them with the rest of the
 * message and works out the next area id from the stored counter and that highest id.
 */
#include "proto/LocalRouteSettings.h"

#include "proto/StoredElements.h"

#include <algorithm>

namespace bl::mgr::route {

namespace pb = proto::settings::route;

namespace {

// The holder keeps enum settings as plain numbers, so they are cast on the way out; readProfile
// needs no cast, as a protobuf enum converts to a number by itself. No range is checked here.
void writeProfile(const LocalRouteSettings::VehicleProfile& from, pb::VehicleProfileType& to)
{
    to.set_optionvehicletype(static_cast<pb::OptionVehicleType>(from.optionVehicleType));
    to.set_unitsystemforvehicleprofile(
        static_cast<pb::UnitSystemForVehicleProfile>(from.unitSystemForVehicleProfile));
    to.set_maxspeed(from.maxSpeed);
    to.set_heightofvehicle(from.heightOfVehicle);
    to.set_widthofvehicle(from.widthOfVehicle);
    to.set_lengthofvehicle(from.lengthOfVehicle);
    to.set_maxweightofvehicle(from.maxWeightOfVehicle);
    to.set_maxloadperaxleofvehicle(from.maxLoadPerAxleOfVehicle);
    to.set_ecovehicletype(from.ecoVehicleType);
    to.set_ecoenginetype(from.ecoEngineType);
    to.set_optionroofload(static_cast<pb::OptionRoofLoad>(from.optionRoofLoad));
    to.set_optiontrailer(static_cast<pb::OptionTrailer>(from.optionTrailer));
    to.set_optioncargotype(static_cast<pb::OptionCargoType>(from.optionCargoType));
}

// Sets the fields that writeProfile writes, so a profile passes through both unchanged. Fields
// absent from the message get the message's default and not the one VehicleProfile starts with.
LocalRouteSettings::VehicleProfile readProfile(const pb::VehicleProfileType& from)
{
    LocalRouteSettings::VehicleProfile to;
    to.optionVehicleType = from.optionvehicletype();
    to.unitSystemForVehicleProfile = from.unitsystemforvehicleprofile();
    to.maxSpeed = from.maxspeed();
    to.heightOfVehicle = from.heightofvehicle();
    to.widthOfVehicle = from.widthofvehicle();
    to.lengthOfVehicle = from.lengthofvehicle();
    to.maxWeightOfVehicle = from.maxweightofvehicle();
    to.maxLoadPerAxleOfVehicle = from.maxloadperaxleofvehicle();
    to.ecoVehicleType = from.ecovehicletype();
    to.ecoEngineType = from.ecoenginetype();
    to.optionRoofLoad = from.optionroofload();
    to.optionTrailer = from.optiontrailer();
    to.optionCargoType = from.optioncargotype();
    return to;
}

// Leaves out optionUseAutomaticGuidanceProposal, so a value of that option lasts only as long as
// this holder and until the next reset.
void writeOptions(const LocalRouteSettings::RouteOptionsSettings& o, pb::RouteOptionsSettingsType& m)
{
    m.set_optionmotorways(static_cast<pb::OptionMotorways>(o.optionMotorways));
    m.set_optionsubscriptionroads(static_cast<pb::OptionSubscriptionRoads>(o.optionSubscriptionRoads));
    m.set_optiontimerestrictedroads(
        static_cast<pb::OptionTimeRestrictedRoads>(o.optionTimeRestrictedRoads));
    m.set_optionseasonalrestrictedroads(
        static_cast<pb::OptionSeasonalRestrictedRoads>(o.optionSeasonalRestrictedRoads));
    m.set_optiontollroads(static_cast<pb::OptionTollRoads>(o.optionTollRoads));
    m.set_optionferries(static_cast<pb::OptionFerries>(o.optionFerries));
    m.set_optionunpavedroads(static_cast<pb::OptionUnpavedRoads>(o.optionUnpavedRoads));
    m.set_optionipd(static_cast<pb::OptionIPD>(o.optionIPD));
    m.set_optionrealtimetraffic(static_cast<pb::OptionRealTimeTraffic>(o.optionRealTimeTraffic));
    m.set_optionbordercrossings(static_cast<pb::OptionBorderCrossings>(o.optionBorderCrossings));
    m.set_optionavoidarea(static_cast<pb::OptionAvoidArea>(o.optionAvoidArea));
    m.set_optioncarshuttletrain(static_cast<pb::OptionCarShuttleTrain>(o.optionCarShuttleTrain));
    // All 32 bits: a value the HMI was told is set must come back after a restart as it was.
    m.set_numpassengershovlanes(o.numPassengersHOVLanes);
    m.set_optionlearnedroutes(static_cast<pb::OptionLearnedRoutes>(o.optionLearnedRoutes));
    m.set_moreroutestype(static_cast<pb::MoreRoutesType>(o.moreRoutesType));
    m.set_optionfreeways(static_cast<pb::OptionFreeways>(o.optionFreeways));
    m.set_ishovlaneguidanceactive(static_cast<pb::IsHOVLaneGuidanceActive>(o.isHOVLaneGuidanceActive));
    m.set_optionuseroutealternative(
        static_cast<pb::OptionUseRouteAlternative>(o.optionUseRouteAlternative));
    m.set_optionuseendtoendnavigation(
        static_cast<pb::OptionUseEndToEndNavigation>(o.optionUseEndToEndNavigation));
    m.set_optionautoreroute(static_cast<pb::OptionAutoReroute>(o.optionAutoReroute));
    m.set_optionsmartic(static_cast<pb::OptionSmartIC>(o.optionSmartIC));
    m.set_optionalongside(static_cast<pb::OptionAlongside>(o.optionAlongside));
    // Shares the enum of the seasonal roads option; resetToDefaults also takes its default from
    // there. The two are still separate settings with a field each.
    m.set_optionclosedforwinter(
        static_cast<pb::OptionSeasonalRestrictedRoads>(o.optionClosedForWinter));
    m.set_optiontunnels(static_cast<pb::OptionTunnels>(o.optionTunnels));
    m.set_optionstatisticaltraffic(
        static_cast<pb::OptionStatisticalTraffic>(o.optionStatisticalTraffic));
}

// Overwrites the options in place instead of returning a new set, so that an option with no stored
// counterpart keeps its current value. Building a fresh RouteOptionsSettings here would lose it.
void readOptions(const pb::RouteOptionsSettingsType& m, LocalRouteSettings::RouteOptionsSettings& o)
{
    o.optionMotorways = m.optionmotorways();
    o.optionSubscriptionRoads = m.optionsubscriptionroads();
    o.optionTimeRestrictedRoads = m.optiontimerestrictedroads();
    o.optionSeasonalRestrictedRoads = m.optionseasonalrestrictedroads();
    o.optionTollRoads = m.optiontollroads();
    o.optionFerries = m.optionferries();
    o.optionUnpavedRoads = m.optionunpavedroads();
    o.optionIPD = m.optionipd();
    o.optionRealTimeTraffic = m.optionrealtimetraffic();
    o.optionBorderCrossings = m.optionbordercrossings();
    o.optionAvoidArea = m.optionavoidarea();
    o.optionCarShuttleTrain = m.optioncarshuttletrain();
    o.numPassengersHOVLanes = m.numpassengershovlanes();
    o.optionLearnedRoutes = m.optionlearnedroutes();
    o.moreRoutesType = m.moreroutestype();
    o.optionFreeways = m.optionfreeways();
    o.isHOVLaneGuidanceActive = m.ishovlaneguidanceactive();
    o.optionUseRouteAlternative = m.optionuseroutealternative();
    o.optionUseEndToEndNavigation = m.optionuseendtoendnavigation();
    o.optionAutoReroute = m.optionautoreroute();
    o.optionSmartIC = m.optionsmartic();
    o.optionAlongside = m.optionalongside();
    o.optionClosedForWinter = m.optionclosedforwinter();
    o.optionTunnels = m.optiontunnels();
    o.optionStatisticalTraffic = m.optionstatisticaltraffic();
}

}  // namespace

// Gives a new holder the same values as a later reset, so that reading a message which lacks the
// options or the profiles leaves usable defaults in place.
LocalRouteSettings::LocalRouteSettings()
{
    resetToDefaults();
}

// Areas and profiles are appended, so the message must come in without them, or they would be
// stored twice. The parts are created even when their lists are empty; for options and profiles
// this matters, because takeOver skips a part that is absent.
bool LocalRouteSettings::toProto(Message& message)
{
    pb::AvoidAreasType& areas = *message.mutable_avoidareas();
    for (const AvoidAreaEntry& entry : avoidAreaInfos) {
        pb::AvoidAreaInfosType& area = *areas.add_avoidareainfos();
        area.set_id(entry.info.id);
        area.set_avoidareaname(entry.info.avoidAreaName);
        area.set_avoidareasize(static_cast<pb::AvoidAreaSize>(entry.info.avoidAreaSize));
        area.set_avoidareamapscale(entry.info.avoidAreaMapScale);
        area.set_avoidareaedgelength(entry.info.avoidAreaEdgeLength);
        area.set_avoidareaoptions(static_cast<pb::AvoidAreaOptions>(entry.info.avoidAreaOptions));
        // Always present: a stored area without a centre is dropped when read back.
        auto& centre = *area.mutable_centergeocoordinate();
        centre.set_latitude(entry.info.centerGeoCoordinate.latitude);
        centre.set_longitude(entry.info.centerGeoCoordinate.longitude);
        area.set_blockageid(entry.blockageId);
    }
    // The counter is stored besides the ids because the areas alone cannot tell it: once the area
    // with the highest id has been deleted, its id would otherwise be given again after a restart.
    areas.set_nextavoidareaid(nextAvoidAreaId);

    writeOptions(routeOptions, *message.mutable_routeoptionssettings());

    pb::VehicleProfileSettingsType& profiles = *message.mutable_vehicleprofilesettings();
    writeProfile(vehicleProfileSettings.defaultVehicleProfile, *profiles.mutable_defaultvehicleprofile());
    // The order of the list is kept, both here and on reading, so a profile's position stays the
    // same after a restart.
    for (const VehicleProfile& profile : vehicleProfileSettings.vehicleProfileList) {
        writeProfile(profile, *profiles.add_vehicleprofilelist());
    }
    profiles.set_confignumofvehicleprofilessupported(
        vehicleProfileSettings.configNumOfVehicleProfilesSupported);
    profiles.set_activevehicleprofiletype(
        static_cast<pb::ActiveVehicleProfileType>(vehicleProfileSettings.activeVehicleProfileType));

    message.set_routecriterion(static_cast<pb::RouteCriterion>(routeCriterion));
    return true;
}

namespace {

// The stored lists as the holder keeps them, an entry at a time, from a message or from the
// stored bytes. Neither list has a bound of its own: each keeps no more entries than a caller may
// hand in one list ([bounds] list_entries), which no user comes near.
struct StoredLists {
    const std::size_t bound = proto::storedListBound();
    std::vector<LocalRouteSettings::AvoidAreaEntry> areas;
    std::size_t areasLeftOut = 0;
    // Stays 0 when no area is stored, which makes takeOver start the counter at 1 unless a higher
    // one was stored.
    uint64_t highestId = 0;
    std::vector<LocalRouteSettings::VehicleProfile> profiles;
    std::size_t profilesLeftOut = 0;

    // The order of the checks matters. With a bound of 2 and stored ids 4, 9 (without a centre), 5
    // and 7, the areas 4 and 5 are kept, areasLeftOut is 1 for 7, and highestId is 9.
    void takeArea(const pb::AvoidAreaInfosType& area)
    {
        // The counter stays above every stored id, also that of an area dropped below.
        highestId = std::max(highestId, area.id());
        // Dropped without being counted: areasLeftOut stands only for areas that were complete but
        // beyond the bound.
        if (!area.has_centergeocoordinate()) {
            return;
        }
        if (areas.size() >= bound) {
            ++areasLeftOut;
            return;
        }
        LocalRouteSettings::AvoidAreaEntry entry;
        entry.info.id = area.id();
        entry.info.avoidAreaName = area.avoidareaname();
        entry.info.avoidAreaSize = area.avoidareasize();
        entry.info.avoidAreaMapScale = area.avoidareamapscale();
        entry.info.avoidAreaEdgeLength = area.avoidareaedgelength();
        entry.info.avoidAreaOptions = area.avoidareaoptions();
        entry.info.centerGeoCoordinate.latitude = area.centergeocoordinate().latitude();
        entry.info.centerGeoCoordinate.longitude = area.centergeocoordinate().longitude();
        entry.blockageId = area.blockageid();
        areas.push_back(std::move(entry));
    }

    // Keeps the first profiles in stored order and counts the others, so the positions of those
    // kept do not shift.
    void takeProfile(const pb::VehicleProfileType& profile)
    {
        if (profiles.size() >= bound) {
            ++profilesLeftOut;
            return;
        }
        profiles.push_back(readProfile(profile));
    }
};

}  // namespace

// Goes through the same StoredLists as fromBytes, so both ways of reading keep the same entries.
// The gathered lists are local, and the members are not touched before takeOver.
bool LocalRouteSettings::fromProto(const Message& message)
{
    StoredLists lists;
    for (const pb::AvoidAreaInfosType& area : message.avoidareas().avoidareainfos()) {
        lists.takeArea(area);
    }
    for (const pb::VehicleProfileType& profile : message.vehicleprofilesettings().vehicleprofilelist()) {
        lists.takeProfile(profile);
    }
    takeOver(message, lists.areas, lists.highestId, lists.profiles);
    return true;
}

// Reads the two lists entry by entry straight from the bytes and parses only the remainder as a
// Message, so surplus entries are never all held in memory as objects. On false neither the
// members nor leftOut has been changed by this method.
bool LocalRouteSettings::fromBytes(const void* data, std::size_t size, std::string& leftOut)
{
    StoredLists lists;
    // Scratch messages into which the entries are decoded one after another. takeArea and
    // takeProfile copy what they need, so nothing kept refers to them.
    pb::AvoidAreaInfosType area;
    pb::VehicleProfileType profile;
    std::string withoutAreas;
    std::string rest;
    Message message;
    // The second pass needs the first one's remainder, and the parse needs the second one's.
    // takeOver asks the parsed remainder whether the profile part is present, so that part has to
    // stay in the bytes even when its list entries are taken out; otherwise the profiles gathered
    // here would not be installed.
    if (!proto::forEachStoredElement(
            data, size, {Message::kAvoidAreasFieldNumber, pb::AvoidAreasType::kAvoidAreaInfosFieldNumber},
            proto::decodedElements(area, [&](const pb::AvoidAreaInfosType& a) { lists.takeArea(a); }),
            &withoutAreas) ||
        !proto::forEachStoredElement(
            withoutAreas.data(), withoutAreas.size(),
            {Message::kVehicleProfileSettingsFieldNumber,
             pb::VehicleProfileSettingsType::kVehicleProfileListFieldNumber},
            proto::decodedElements(profile, [&](const pb::VehicleProfileType& p) { lists.takeProfile(p); }),
            &rest) ||
        !message.ParseFromString(rest)) {
        return false;
    }
    // Has to come before takeOver, which moves the lists away and would leave the sizes to be
    // reported as 0.
    proto::noteLeftOut(leftOut, "avoid areas", lists.areas.size(), lists.areasLeftOut);
    proto::noteLeftOut(leftOut, "vehicle profiles", lists.profiles.size(), lists.profilesLeftOut);
    takeOver(message, lists.areas, lists.highestId, lists.profiles);
    return true;
}

// Both lists are handed over for good: they may be moved from, so the callers must be done with
// them. highestId has to cover the dropped areas too, since the next id is derived from it.
void LocalRouteSettings::takeOver(const Message& message, std::vector<AvoidAreaEntry>& areas,
                                  uint64_t highestId, std::vector<VehicleProfile>& profiles)
{
    // Absent parts leave what the holder has; stored values never carry
    // optionUseAutomaticGuidanceProposal, so it keeps the current value. Within a part that is
    // there, what it lacks reads as the message's default, the default profile included.
    if (message.has_routeoptionssettings()) {
        readOptions(message.routeoptionssettings(), routeOptions);
    }
    if (message.has_vehicleprofilesettings()) {
        const pb::VehicleProfileSettingsType& stored = message.vehicleprofilesettings();
        // If the part is there but its default profile is not, the accessor returns the default
        // instance, and the profile set by resetToDefaults is replaced by message defaults.
        vehicleProfileSettings.defaultVehicleProfile = readProfile(stored.defaultvehicleprofile());
        // Replaces the list as a whole, so its length is the stored one and not the three entries
        // of resetToDefaults. A stored part with no list entries leaves it empty.
        vehicleProfileSettings.vehicleProfileList = std::move(profiles);
        vehicleProfileSettings.configNumOfVehicleProfilesSupported =
            stored.confignumofvehicleprofilessupported();
        vehicleProfileSettings.activeVehicleProfileType = stored.activevehicleprofiletype();
    }

    // Taken without a presence check, like the areas below: a message without a criterion gives
    // the message's default, and one without areas empties the list.
    routeCriterion = message.routecriterion();

    avoidAreaInfos = std::move(areas);
    const uint64_t storedNext = message.avoidareas().nextavoidareaid();
    // The next id must be above every id seen. A stored counter of 9 with highest id 5 stays 9; a
    // counter of 5 with highest id 5 becomes 6; with neither stored, 0 and 0 give 1.
    nextAvoidAreaId = storedNext > highestId ? storedNext : highestId + 1;
}

// Starts from the member defaults of RouteOptionsSettings and then sets the options whose default
// differs or is to be explicit, so an option not named here has the value of its declaration.
// nextAvoidAreaId is not touched: the counter goes on from its present value although the areas
// are cleared.
void LocalRouteSettings::resetToDefaults()
{
    routeOptions = RouteOptionsSettings();
    routeOptions.optionTimeRestrictedRoads = pb::OPTION_TIME_RESTRICTED_ROADS_WHEN_OPEN;
    routeOptions.optionUnpavedRoads = pb::OPTION_UNPAVED_ROADS_OFF;
    routeOptions.optionIPD = pb::OPTION_IPD_OFF;
    routeOptions.isHOVLaneGuidanceActive = pb::IS_HOV_LANE_GUIDANCE_ACTIVE_OFF;
    routeOptions.optionUseRouteAlternative = pb::OPTION_USE_ROUTE_ALTERNATIVE_OFF;
    routeOptions.optionUseEndToEndNavigation = pb::OPTION_USE_END_TO_END_NAVIGATION_OFF;
    routeOptions.optionAlongside = pb::OPTION_ALONGSIDE_OFF;
    routeOptions.optionClosedForWinter = pb::OPTION_SEASONAL_RESTRICTED_ROADS_WHEN_OPEN;
    routeOptions.optionStatisticalTraffic = pb::OPTION_STATISTICAL_TRAFFIC_OFF;

    routeCriterion = pb::ROUTE_CRITERION_FAST;

    // One profile serves as the template for the default profile and the list entries; each gets
    // its own copy, so changing one later does not affect the others.
    VehicleProfile profile;
    profile.optionCargoType = pb::OPTION_CARGO_TYPE_NO_LOAD;
    vehicleProfileSettings.defaultVehicleProfile = profile;
    // assign drops the previous content first, so after a reset there are exactly three entries,
    // however many were read or set before.
    vehicleProfileSettings.vehicleProfileList.assign(3, profile);
    vehicleProfileSettings.configNumOfVehicleProfilesSupported = 0;
    vehicleProfileSettings.activeVehicleProfileType = pb::ACTIVE_VEHICLE_PROFILE_TYPE_DEFAULT;

    avoidAreaInfos.clear();
}

const char* LocalRouteSettings::getSettingsName() const
{
    return kSettingsName;
}

}  // namespace bl::mgr::route
