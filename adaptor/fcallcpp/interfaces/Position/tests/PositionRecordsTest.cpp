// The Position records: defaults, enumerator values the wire and the controller rely on, and
// conversion between the two sides.

#include "idl/convert/navigation/Position.h"
#include "idl/testing/navigation/Position.h"

#include "fcallcpp/testing/RecordSuites.h"

#include <gtest/gtest.h>

QZ_RECORD_ROUND_TRIP_TESTS(
    navigation, Position,
    RecordSides<sdk::PositionInfos::PositionInfo, mgr::PositionInfos::PositionInfo>,
    RecordSides<sdk::PositionInfos::SdsPositionInfo, mgr::PositionInfos::SdsPositionInfo>,
    RecordSides<sdk::PositionInfos::PositionStatusInfo, mgr::PositionInfos::PositionStatusInfo>,
    RecordSides<sdk::PositionInfos::WhereAmIInfo, mgr::PositionInfos::WhereAmIInfo>,
    RecordSides<sdk::PositionInfos::GnssDataInfo, mgr::PositionInfos::GnssDataInfo>,
    RecordSides<sdk::PositionInfos::TripReplayStatusInfo, mgr::PositionInfos::TripReplayStatusInfo>,
    RecordSides<sdk::PositionInfos::TripRecordingStatusInfo,
                mgr::PositionInfos::TripRecordingStatusInfo>,
    RecordSides<sdk::PositionInfos::CurrentLocationInfo, mgr::PositionInfos::CurrentLocationInfo>,
    RecordSides<sdk::PositionInfos::CarSpeedInfo, mgr::PositionInfos::CarSpeedInfo>);

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;

// A status starts at zero: the JSON adaptor sends such a default, marked invalid, before the
// controller has delivered anything.
TEST(PositionRecords, StatusesStartAtZero) {
    EXPECT_EQ(mgr::PositionInfos::PositionQuality::UNKNOWN,
              mgr::Position::PositionQualityStatus().positionQuality);
    EXPECT_EQ(mgr::PositionInfos::HomePositionStatus::NAVI_NOT_ADOPTED,
              mgr::Position::HomeStatusStatus().homePositionStatus);
    EXPECT_FALSE(mgr::Position::SimulationActiveStatus().isSimulationActive);
    const mgr::PositionInfos::PositionStatusInfo p;
    EXPECT_EQ(0.0, p.latitude + p.longitude + p.heading + p.speed);
    EXPECT_FALSE(p.mapMatchedPositionAccuracyValid);
    const mgr::PositionInfos::WhereAmIInfo w;
    EXPECT_FALSE(w.nextSideStreetValid || w.previousSideStreetValid);
    EXPECT_TRUE(mgr::PositionInfos::GnssDataInfo().gbsssatinfos.empty());
}

TEST(PositionRecords, SetterArgumentsCarryDegreesAndAHeading) {
    mgr::Position::SetPositionByCoordinatesArg byCoordinates;
    byCoordinates.geoCoordinate.latitude = 48.5;
    byCoordinates.geoCoordinate.longitude = 9.25;
    byCoordinates.heading = 270.0;
    mgr::Position::SetDemoModePositionArg demo{48.5, 9.25, 270.0};
    EXPECT_EQ(byCoordinates.geoCoordinate.latitude, demo.latitude);
    EXPECT_EQ(byCoordinates.geoCoordinate.longitude, demo.longitude);
    EXPECT_EQ(byCoordinates.heading, demo.heading);
}

}  // namespace
