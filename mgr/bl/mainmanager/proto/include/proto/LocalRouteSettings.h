#pragma once

#include "proto/ISettings.h"

#include "RouteControllerSettings.pb.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl::mgr::route {

// The route controller's persisted settings: route options, route criterion, vehicle profiles and
// the user's avoid areas, stored as RouteControllerSettings under "bl_mgr_route_settings". The
// same value is copied into every waypoint of a BL route, so it is a plain copyable value.
// Enumeration members hold the Routing interface's numbers unchanged (the values of the
// enumerations of RouteControllerSettings.proto). Used on the main manager's agent only.
class LocalRouteSettings : public proto::ISettings<proto::settings::route::RouteControllerSettings> {
public:
    struct RouteOptionsSettings {
        int32_t optionMotorways = 0;
        int32_t optionSubscriptionRoads = 0;
        int32_t optionTimeRestrictedRoads = 0;
        int32_t optionSeasonalRestrictedRoads = 0;
        int32_t optionTollRoads = 0;
        int32_t optionFerries = 0;
        int32_t optionUnpavedRoads = 0;
        int32_t optionIPD = 0;
        int32_t optionRealTimeTraffic = 0;
        int32_t optionBorderCrossings = 0;
        int32_t optionAvoidArea = 0;
        int32_t optionCarShuttleTrain = 0;
        uint32_t numPassengersHOVLanes = 0;
        int32_t optionLearnedRoutes = 0;
        int32_t moreRoutesType = 0;
        int32_t optionFreeways = 0;
        int32_t isHOVLaneGuidanceActive = 0;
        int32_t optionUseRouteAlternative = 0;
        int32_t optionUseEndToEndNavigation = 0;
        // Not persisted: a read leaves it as it is.
        int32_t optionUseAutomaticGuidanceProposal = 0;
        int32_t optionAutoReroute = 0;
        int32_t optionSmartIC = 0;
        int32_t optionAlongside = 0;
        int32_t optionClosedForWinter = 0;
        int32_t optionTunnels = 0;
        int32_t optionStatisticalTraffic = 0;
    };

    struct VehicleProfile {
        int32_t optionVehicleType = 0;
        int32_t unitSystemForVehicleProfile = 0;
        uint32_t maxSpeed = 0;
        uint32_t heightOfVehicle = 0;
        uint32_t widthOfVehicle = 0;
        uint32_t lengthOfVehicle = 0;
        uint32_t maxWeightOfVehicle = 0;
        uint32_t maxLoadPerAxleOfVehicle = 0;
        uint32_t ecoVehicleType = 0;
        uint32_t ecoEngineType = 0;
        int32_t optionRoofLoad = 0;
        int32_t optionTrailer = 0;
        int32_t optionCargoType = 0;
    };

    struct VehicleProfileSettings {
        VehicleProfile defaultVehicleProfile;
        std::vector<VehicleProfile> vehicleProfileList;
        uint32_t configNumOfVehicleProfilesSupported = 0;
        int32_t activeVehicleProfileType = 0;
    };

    struct GeoCoordinate {
        double latitude = 0.0;
        double longitude = 0.0;
    };

    struct AvoidAreaInfo {
        uint64_t id = 0;
        std::string avoidAreaName;
        int32_t avoidAreaSize = 0;
        uint32_t avoidAreaMapScale = 0;
        uint32_t avoidAreaEdgeLength = 0;
        int32_t avoidAreaOptions = 0;
        GeoCoordinate centerGeoCoordinate;
    };

    // One avoid area with the engine blockage the route calculation holds for it.
    struct AvoidAreaEntry {
        AvoidAreaInfo info;
        uint32_t blockageId = 0;
    };

    static constexpr const char* kSettingsName = "bl_mgr_route_settings";

    LocalRouteSettings();

    bool toProto(Message& message) override;
    // Avoid areas and user profiles are kept up to [bounds] list_entries each, the first ones.
    bool fromProto(const Message& message) override;
    // The same from the stored bytes, an avoid area and a profile at a time: those beyond the
    // bound are decoded (the file must decode as a whole) but never held.
    bool fromBytes(const void* data, std::size_t size, std::string& leftOut) override;
    // Avoid areas are emptied; nextAvoidAreaId keeps its value.
    void resetToDefaults() override;
    const char* getSettingsName() const override;

    RouteOptionsSettings routeOptions;
    int32_t routeCriterion = 0;
    VehicleProfileSettings vehicleProfileSettings;
    std::vector<AvoidAreaEntry> avoidAreaInfos;
    uint64_t nextAvoidAreaId = 0;

private:
    // What fromProto and fromBytes share once the lists are read: the other values from the
    // message (whose lists are not read here), the lists as given.
    void takeOver(const Message& message, std::vector<AvoidAreaEntry>& areas, uint64_t highestId,
                  std::vector<VehicleProfile>& profiles);
};

}  // namespace bl::mgr::route
