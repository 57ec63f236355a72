// Position's records and enumerations on the JSON wire, whole: each enumeration by exactly its
// names and numbers and each record by exactly its keys and the kinds of their values, as the
// interface's JSON tables list them (WireTables.h).

#include "idl/jsonws/navigation/Position.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace positiontables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(PositionInfos::PositionStatus,
            {{"NO_INFO", 0}, {"NO_DATABASE_AVAILABLE", 1}, {"OFF_MAP", 2}, {"OFF_ROAD", 3},
             {"ON_ROAD", 4}}),
    WIRE_NAMES(PositionInfos::HemisphereLatitude, {{"NONE", 0}, {"NORTHERN", 1}, {"SOUTHERN", 2}}),
    WIRE_NAMES(PositionInfos::HemisphereLongitude, {{"NONE", 0}, {"EASTERN", 1}, {"WESTERN", 2}}),
    WIRE_NAMES(PositionInfos::RoadClass,
            {{"NONE", 0}, {"MOTORWAY", 1}, {"FREEWAY", 2}, {"HIGHWAY", 3}, {"ARTERIAL", 4},
             {"COLLECTOR", 5}, {"LOCAL", 6}, {"ADRESSABLESTREET", 7}, {"TRAIL", 8}}),
    WIRE_NAMES(PositionInfos::GnssSystem,
            {{"GPS", 0}, {"GLONASS", 1}, {"GALILEO", 2}, {"COMPASS", 3}, {"SBAS", 4}, {"QZSS", 5},
             {"UNKNOWN", 6}}),
    WIRE_NAMES(PositionInfos::SatelliteStatus,
            {{"NONE", 0}, {"TRACKED", 1}, {"USED_FOR_POS_CALC", 2}}),
    WIRE_NAMES(PositionInfos::GnssMode,
            {{"UNKNOWN", 0}, {"NO_FIX", 1}, {"Mode_2D_FIX", 2}, {"Mode_3D_FIX", 3}}),
    WIRE_NAMES(PositionInfos::TripReplayStatus,
            {{"UNKNOWN", 0}, {"RESERVED", 1}, {"NOT_ACTIVE", 2}, {"ACTIVE", 3},
             {"FILE_NOT_FOUND_ERROR", 4}, {"INTERNAL_ERROR", 5}}),
    WIRE_NAMES(PositionInfos::TripRecordingStatus,
            {{"UNKNOWN", 0}, {"NOT_ACTIVE", 1}, {"ACTIVE", 2}}),
    WIRE_NAMES(PositionInfos::HomePositionStatus,
            {{"NAVI_NOT_ADOPTED", 0}, {"UNDER_OPERATION", 1}, {"IN_HOME", 2}, {"OUT_OF_HOME", 3},
             {"HOME_NOT_SET", 4}}),
    WIRE_NAMES(PositionInfos::PositionQuality,
            {{"UNKNOWN", 0}, {"SUFFICIENT", 1}, {"INSUFFICIENT", 2}}),
    WIRE_NAMES(PositionInfos::RnwDataAvailability,
            {{"UNKNOWN", 0}, {"SUFFICIENT", 1}, {"INSUFFICIENT", 2}}),
    WIRE_NAMES(PositionInfos::VehicleMovingStatus,
            {{"UNKNOWN", 0}, {"NOT_MOVING", 1}, {"MOVING", 2}}),
    WIRE_NAMES(PositionInfos::DemoModeState, {{"OFF", 0}, {"ON", 1}}),
    WIRE_NAMES(PositionInfos::SimulationMode, {{"OFF", 0}, {"ON", 1}, {"DRIVINGALONGROUTE_ON", 2}}),
};

const wiretables::Row kRecords[] = {
    WIRE_KEYS(PositionInfos::PositionInfo,
            {{"currentCountry", Str}, {"currentState", Str}, {"currentCity", Str},
             {"currentCityDistrict", Str}, {"currentStreet", Str}, {"currentStreetNumber", Str},
             {"positionInfo", Str}, {"currentIntersection", Str}, {"currentZipCode", Str}}),
    WIRE_KEYS(PositionInfos::SdsNamedObject,
            {{"objectName", Str}, {"namedObjectId", UInt}, {"updateRegionSpecifier", UInt}}),
    WIRE_KEYS(PositionInfos::SdsPositionInfo,
            {{"currentCountry", Obj}, {"currentState", Obj}, {"currentCity", Obj},
             {"currentCityDistrict", Obj}, {"currentStreet", Obj}, {"currentIntersection", Obj},
             {"currentZipCode", Obj}}),
    WIRE_KEYS(PositionInfos::RoadProperties,
            {{"roadPropertyMask1", UInt}, {"roadPropertyMask2", UInt}}),
    WIRE_KEYS(PositionInfos::PositionStatusInfo,
            {{"positionStatusInfo", Name}, {"speedAsString", Str}, {"headingAsString", Str},
             {"latitudeAsString", Str}, {"hemisphereLatitude", Name}, {"longitudeAsString", Str},
             {"hemisphereLongitude", Name}, {"altitudeAsString", Str}, {"latitude", Real},
             {"longitude", Real}, {"altitude", UInt}, {"heading", Real}, {"speed", Real},
             {"countryCode", Str}, {"stateCode", Str}, {"roadClass", Name}, {"roadProperties", Obj},
             {"directionOfPrayer", Real}, {"mapMatchedPositionAccuracy", Real},
             {"mapMatchedPositionAccuracyValid", Bool}}),
    WIRE_KEYS(PositionInfos::StreetInfo,
            {{"cityName", Str}, {"streetName", Str}, {"streetNumber", Str},
             {"roadNrImageData", Arr}}),
    WIRE_KEYS(PositionInfos::SideStreetInfo, {{"info", Obj}, {"distance", Str}}),
    WIRE_KEYS(PositionInfos::WhereAmIInfo,
            {{"currentStreet", Obj}, {"nextSideStreet", Obj}, {"nextSideStreetValid", Bool},
             {"previousSideStreet", Obj}, {"previousSideStreetValid", Bool},
             {"houseNumberOnLeftHandSide", Str}, {"houseNumberOnRightHandSide", Str}}),
    WIRE_KEYS(PositionInfos::GnssChannelInfo,
            {{"gnssSystem", Name}, {"gnssSystemLetter", UInt}, {"satelliteNum", UInt},
             {"posX", Real}, {"posY", Real}, {"status", Name}, {"cnr", UInt}}),
    WIRE_KEYS(PositionInfos::GnssSatInfo,
            {{"Id", UInt}, {"Elevation", UInt}, {"Azimuth", UInt}, {"SNR", UInt},
             {"Frequency", Real}, {"Residual", SInt}, {"Flags", UInt}}),
    WIRE_KEYS(PositionInfos::GnssDataInfo,
            {{"time", Str}, {"timeSecond", SInt}, {"gnssDataInfo", Str}, {"latitude", Str},
             {"hemisphereLatitude", Name}, {"longitude", Str}, {"hemisphereLongitude", Name},
             {"altitudeAsString", Str}, {"hdopValue", Str}, {"pdopValue", Str}, {"heading", Str},
             {"speedAsString", Str}, {"satelliteTypeUsed", Str}, {"gnssMode", Name},
             {"gnssPosition", Obj}, {"speed", SInt}, {"speedReliability", UInt},
             {"numberOfVisibleSatellites", SInt}, {"numberOfReceivedSatellites", SInt},
             {"numberOfUsedSatellites", SInt}, {"altitude", SInt}, {"almanacValid", Bool},
             {"gnssChannelInfos", Arr}, {"gbsssatinfos", Arr}}),
    WIRE_KEYS(PositionInfos::TripReplayStatusInfo,
            {{"tripReplayStatus", Name}, {"loopModeActive", Bool}, {"tripFileName", Str},
             {"progress", UInt}, {"syncSegment", UInt}, {"countSyncSegments", UInt},
             {"speed", UInt}}),
    WIRE_KEYS(PositionInfos::TripRecordingStatusInfo,
            {{"tripRecordingStatus", Name}, {"tripFileName", Str}}),
    WIRE_KEYS(PositionInfos::CurrentLocationInfo,
            {{"addressCode", Str}, {"addressString", Str}, {"currentCountryCode", Str},
             {"currentCountry", Str}, {"currentStateCode", Str}, {"currentState", Str},
             {"currentCity", Str}, {"currentCounty", Str}, {"currentProvince", Str},
             {"currentZipCode", Str}, {"currentDistrict", Str}, {"currentStreet", Str},
             {"currentBlockNumber", Str}, {"currentHouseNumber", Str}, {"currentTelephone", Str},
             {"currentLatitude", Real}, {"currentLongitude", Real}, {"currentAltitude", Real}}),
    WIRE_KEYS(PositionInfos::CarSpeedInfo, {{"carbody", Str}, {"speed", SInt}}),
};

TEST(PositionWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(PositionWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

}  // namespace positiontables
}  // namespace
