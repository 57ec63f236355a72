// Guidance in process with real agents: what is this interface's own on the road from a host's
// client object to the manager-side interface and back (statuses of two fields and of none, the
// sparse visibility values, the 8-bit route handle, variant details converted on the way), the
// cost of a large pushed value, and the facade serving the interface from a host.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/GuidanceFacade.h"
#include "idl/fcallcpp/navigation/GuidanceProvider.h"
#include "idl/testing/navigation/Guidance.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, Guidance);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, Guidance);
using G = mgr::Guidance;

class GuidanceInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST_F(GuidanceInProcess, ArgumentsArriveWithTheirOwnValues) {
    world.client->SetGuidanceViewVisible(sdk::GuidanceInfos::VisibilityMode::VISIBLE, token(1));
    world.client->IsUpdateGuidedRoute(
        255, sdk::GuidanceInfos::GuidedRouteChangeMode::WITHOUT_UPDATE_GUIDED_ROUTE, token(2));
    world.client->RequestDistanceTraveTimeList({}, token(3));
    world.client->RequestGuidanceManeuverList(500, 20, token(4));
    ASSERT_TRUE(world.server.waitForCalls<G::RequestGuidanceManeuverListOperation>(1));
    EXPECT_TRUE(world.server.answer<G::SetGuidanceViewVisibleOperation>(
        1, [](G::SetGuidanceViewVisibleRecord& r) {
            return static_cast<int>(r.m_Argument.VisibilityMode) == 0x8FFF;
        }));
    EXPECT_TRUE(world.server.answer<G::IsUpdateGuidedRouteOperation>(
        2, [](G::IsUpdateGuidedRouteRecord& r) {
            return r.m_Argument.routeHandle == 255 &&
                   r.m_Argument.guidedRouteChangeMode ==
                       mgr::GuidanceInfos::GuidedRouteChangeMode::WITHOUT_UPDATE_GUIDED_ROUTE;
        }));
    EXPECT_TRUE(world.server.answer<G::RequestDistanceTraveTimeListOperation>(
        0, [](G::RequestDistanceTraveTimeListRecord& r) { return r.m_Argument.Distancelist.empty(); }));
    EXPECT_TRUE(world.server.answer<G::RequestGuidanceManeuverListOperation>(
        1, [](G::RequestGuidanceManeuverListRecord& r) {
            return r.m_Argument.distance == 500 && r.m_Argument.count == 20;
        }));
    ASSERT_TRUE(world.listener.waitForEvents(4));
    EXPECT_EQ(token(1), world.listener.events("onSetGuidanceViewVisible").at(0).token);
    EXPECT_EQ(token(2), world.listener.events("onIsUpdateGuidedRouteError").at(0).token);
    EXPECT_EQ(token(3), world.listener.events("onRequestDistanceTraveTimeListNotProcessed").at(0).token);
    EXPECT_EQ(token(4), world.listener.events("onRequestGuidanceManeuverList").at(0).token);
}

// A status of two fields reaches the listener as two arguments, an empty one as none.
TEST_F(GuidanceInProcess, StatusesOfSeveralFieldsAndOfNoneReachTheirCallbacks) {
    world.client->subscribeDistanceToDestination();
    world.client->subscribeFuelEmptyToDestination();
    world.client->subscribeClearTurnList();
    ASSERT_TRUE(world.server.waitForEvents(3));
    world.server.push<G::DistanceToDestinationAttribute>(G::DistanceToDestinationStatus{1200, 800});
    world.server.push<G::FuelEmptyToDestinationAttribute>(
        G::FuelEmptyToDestinationStatus{true, mgr::GuidanceInfos::VehicleType::BEV});
    world.server.push<G::ClearTurnListAttribute>(G::ClearTurnListStatus{});
    world.server.push<G::ClearTurnListAttribute>(G::ClearTurnListStatus{});
    ASSERT_TRUE(world.listener.waitForEvents(4));
    EXPECT_EQ("distanceToEnd=1200, currentDistanceToEnd=800",
              world.listener.events("onDistanceToDestination").at(0).arguments);
    EXPECT_EQ("isFuelEmptyToDestination=true, vehicleType=BEV",
              world.listener.events("onFuelEmptyToDestination").at(0).arguments);
    const auto events = world.listener.events("onClearTurnList");
    ASSERT_EQ(2u, events.size()) << "every event arrives, also when nothing changed";
    EXPECT_EQ("", events[0].arguments);
}

// A maneuver list reaches the host on the client's side with every entry's detail in its own
// alternative, and its push costs the model no more blocks than a flag's.
TEST_F(GuidanceInProcess, AManeuverListArrivesWithItsDetailsAndCostsNoMoreBlocksThanAFlag) {
    world.client->subscribeGuidanceManeuverList();
    world.client->subscribeRoadOnHighway();
    ASSERT_TRUE(world.server.waitForEvents(2));
    world.settleAll();

    const long before = world.model.allocations();
    world.server.push<G::RoadOnHighwayAttribute>(G::RoadOnHighwayStatus{true});
    ASSERT_TRUE(world.listener.waitFor("onRoadOnHighway"));
    world.settleAll();
    const long perFlag = world.model.allocations() - before;

    G::GuidanceManeuverListStatus list;
    list.maxCount = 100;
    list.maneuverInfoList.resize(100);
    for (std::size_t i = 0; i < list.maneuverInfoList.size(); ++i) {
        fillSample(list.maneuverInfoList[i], static_cast<int>(i));
    }
    const long start = world.model.allocations();
    world.server.push<G::GuidanceManeuverListAttribute>(list);
    ASSERT_TRUE(world.listener.waitFor("onGuidanceManeuverList"));
    world.settleAll();
    EXPECT_EQ(perFlag, world.model.allocations() - start);

    const std::string heard = world.listener.events("onGuidanceManeuverList").at(0).arguments;
    struct {
        std::vector<sdk::GuidanceInfos::ManeuverInfo> maneuverInfoList;
    } expected;
    for (const auto& entry : list.maneuverInfoList) expected.maneuverInfoList.push_back(toSdk(entry));
    std::set<std::size_t> details;
    for (const auto& entry : expected.maneuverInfoList) details.insert(entry.ManeuverData.index());
    EXPECT_EQ(4u, details.size()) << "the samples hold every kind of detail";
    std::ostringstream printed;
    printed << "maxCount=100, maneuverInfoList=[";
    for (std::size_t i = 0; i < expected.maneuverInfoList.size(); ++i) {
        if (i != 0) printed << ", ";
        sdk::GuidanceInfos::printValue(printed, expected.maneuverInfoList[i]);
    }
    printed << ']';
    EXPECT_EQ(printed.str(), heard);
}

using FacadeWorld = qz::iface::adaptor::fcallcpp::testing::FacadeWorld<
    qz::iface::adaptor::fcallcpp::com::quellor::navigation::GuidanceFacade, Provider,
    fake::GuidanceFakeHost, fake::GuidanceRecordingListener>;

// The facade serves the interface from a host's client-side implementation: a consumer's call
// reaches the host and its answer comes back; the host's values reach the subscribed consumer.
TEST(GuidanceFacade, ServesCallsAndValuesOfAHostImplementation) {
    FacadeWorld world;
    ASSERT_TRUE(world.available());
    world.client->SetGuidanceViewVisible(sdk::GuidanceInfos::VisibilityMode::VISIBLE, token(5));
    ASSERT_TRUE(world.host.waitFor("SetGuidanceViewVisible"));
    const auto call = world.host.events("SetGuidanceViewVisible").at(0);
    EXPECT_EQ("VisibilityMode=VISIBLE", call.arguments);
    world.host.listener()->onSetGuidanceViewVisible(call.token);
    ASSERT_TRUE(world.listener.waitFor("onSetGuidanceViewVisible"));
    EXPECT_EQ(token(5), world.listener.events("onSetGuidanceViewVisible").at(0).token);

    world.client->subscribeDistanceToDestination();
    ASSERT_TRUE(world.host.waitFor("subscribeDistanceToDestination"));
    world.host.listener()->onDistanceToDestination(30, 20);
    ASSERT_TRUE(world.listener.waitFor("onDistanceToDestination"));
    EXPECT_EQ("distanceToEnd=30, currentDistanceToEnd=20",
              world.listener.events("onDistanceToDestination").at(0).arguments);
}

}  // namespace
