// Position in process, end to end with real agents: a client object of the provider, the
// recording fake server behind the published interface, and a recording listener. The generic
// suites walk every operation and attribute; the tests here check what is particular.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/PositionProvider.h"
#include "idl/testing/navigation/Position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, Position);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, Position);
using Wiring = fake::PositionWiring;

class PositionInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST(PositionWiring, TheTableHoldsTheOperationsAndAttributesOfPosition) {
    const std::vector<Wiring::OperationCase> operations = Wiring::operations();
    const std::vector<Wiring::AttributeCase> attributes = Wiring::attributes();
    ASSERT_EQ(25u, operations.size());
    ASSERT_EQ(16u, attributes.size());
    EXPECT_EQ("GetVersion", operations.front().name);
    EXPECT_EQ("SetDemoModePosition", operations[12].name);
    EXPECT_EQ("GetDemoMode", operations.back().name);
    EXPECT_EQ("PositionInfo", attributes.front().name);
    EXPECT_EQ("HomeStatus", attributes[10].name);
    EXPECT_EQ("DemoReach", attributes.back().name);
    EXPECT_EQ("onGnssDataInfoError", attributes[6].cancelledCallback);
}

// The demo-mode flag is the one result besides the version; the position setter's three
// doubles arrive unchanged.
TEST_F(PositionInProcess, DemoModeFlagAndCoordinatesTravelUnchanged) {
    sdk::InfoTypes::GeoCoordinateDegree where;
    where.latitude = -33.8688;
    where.longitude = 151.2093;
    world.client->SetPositionByCoordinates(where, 359.5, token(2));
    world.client->GetDemoMode(token(3));
    using SetPosition = mgr::Position::SetPositionByCoordinatesOperation;
    using GetDemoMode = mgr::Position::GetDemoModeOperation;
    ASSERT_TRUE(world.server.waitForCalls<GetDemoMode>(1));
    EXPECT_TRUE(world.server.answer<SetPosition>(1, [](mgr::Position::SetPositionByCoordinatesRecord& r) {
        return r.m_Argument.geoCoordinate.latitude == -33.8688 &&
               r.m_Argument.geoCoordinate.longitude == 151.2093 && r.m_Argument.heading == 359.5;
    }));
    EXPECT_TRUE(world.server.answer<GetDemoMode>(1, [](mgr::Position::GetDemoModeRecord& r) {
        r.m_Result.DemoMode = true;
        return true;
    }));
    ASSERT_TRUE(world.listener.waitForEvents(2));
    world.settleAll();
    const auto heard = world.listener.events();
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ("onSetPositionByCoordinates", heard[0].name);
    EXPECT_EQ(token(2), heard[0].token);
    EXPECT_EQ("onGetDemoMode", heard[1].name);
    EXPECT_EQ("DemoMode=true", heard[1].arguments);
}

// An enumeration attribute reaches the listener by value; a cancel ends the subscription.
TEST_F(PositionInProcess, VehicleMovingStateIsPushedAndCancelled) {
    using Moving = mgr::Position::VehicleMovingStateAttribute;
    world.client->subscribeVehicleMovingState();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Moving::INDEX));
    world.server.push<Moving>(
        mgr::Position::VehicleMovingStateStatus{mgr::PositionInfos::VehicleMovingStatus::MOVING});
    ASSERT_TRUE(world.listener.waitFor("onVehicleMovingState"));
    EXPECT_EQ("vehicleMovingStatus=MOVING", world.listener.events("onVehicleMovingState")[0].arguments);
    world.server.cancelAll<Moving>();
    ASSERT_TRUE(world.listener.waitFor("onVehicleMovingStateError"));
}

}  // namespace
