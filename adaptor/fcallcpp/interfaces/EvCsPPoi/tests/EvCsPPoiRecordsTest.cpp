// The EvCsPPoi records: a station's defaults and conversion between the two sides.

#include "idl/convert/navigation/EvCsPPoi.h"
#include "idl/testing/navigation/EvCsPPoi.h"

#include "fcallcpp/testing/RecordSuites.h"

#include <gtest/gtest.h>

// Runs the round-trip suite over the charging spot and the station that holds a list of them, and
// checks what a newly made manager-side record contains.
QZ_RECORD_ROUND_TRIP_TESTS(navigation, EvCsPPoi,
                           RecordSides<sdk::EvCsPPoiTypes::ChargingSpot, mgr::EvCsPPoiTypes::ChargingSpot>,
                           RecordSides<sdk::EvCsPPoiTypes::EvCsPPoiInfo, mgr::EvCsPPoiTypes::EvCsPPoiInfo>);

namespace {

namespace mgr = qz::iface::mgr::com::quellor::navigation;

TEST(EvCsPPoiRecords, AStationStartsEmptyWithTheFirstConnector) {
    const mgr::EvCsPPoi::EvCsPPoiInfo station;
    // Adding the two unsigned numbers lets one comparison cover both the station's own id and the
    // index in its membership record.
    EXPECT_EQ(0u, station.uniqueId + station.evCsPoiMembershipInfo.index);
    EXPECT_TRUE(station.name.empty() && station.phoneNumber.empty() && station.chargingSpotList.empty());
    EXPECT_EQ(0.0, station.coordinate.latitude + station.coordinate.longitude);
    EXPECT_FALSE(station.twentyFourHrsOpen);
    const mgr::EvCsPPoi::ChargingSpot spot;
    // An unset connector is not marked as unknown: it reads as SAE_J1772_2009, so a reader cannot
    // tell it from one chosen on purpose.
    EXPECT_EQ(mgr::EvCsPPoi::ConnectorType::SAE_J1772_2009, spot.connectorType);
    EXPECT_FALSE(spot.quickCharge || spot.freeOfCharge);
    // A result that is never filled in reports SUCCESS, so a failure has to be set explicitly.
    EXPECT_EQ(mgr::EvCsPPoi::EvCsPPoiStatusCode::SUCCESS, mgr::EvCsPPoi::AddEvCsPPoiRes().evCsPPoiStatusCode);
}

}  // namespace
