// NavDataUpdate in process, end to end with real agents: a client object of the provider, the
// recording fake server behind the published interface, and a recording listener. The generic
// suites walk every operation and attribute; the tests here check what is particular.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/NavDataUpdateProvider.h"
#include "idl/testing/navigation/NavDataUpdate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, NavDataUpdate);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, NavDataUpdate);
using Wiring = fake::NavDataUpdateWiring;

class NavDataUpdateInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST(NavDataUpdateWiring, TheTableHoldsTheOperationsAndAttributesOfNavDataUpdate) {
    const std::vector<Wiring::OperationCase> operations = Wiring::operations();
    const std::vector<Wiring::AttributeCase> attributes = Wiring::attributes();
    ASSERT_EQ(15u, operations.size());
    ASSERT_EQ(9u, attributes.size());
    EXPECT_EQ("GetVersion", operations.front().name);
    EXPECT_EQ("RequestAvailableUpdatesB", operations[3].name);
    EXPECT_EQ("ZTDBUpdateCancle", operations.back().name);
    EXPECT_EQ("AvailableUpdateInfo", attributes.front().name);
    EXPECT_EQ("ZTDBUpdateProgress", attributes.back().name);
    EXPECT_EQ("onUpdateStatusEnded", attributes[2].cancelledCallback);
}

// The path is carried as the text the client gave; the signed count and the bytes unchanged.
TEST_F(NavDataUpdateInProcess, PathCountAndCompatibilityDataTravelUnchanged) {
    world.client->RequestAvailableUpdatesB(3, "../../etc/NaviUpdate",
                                           sdk::NavDataUpdateInfos::NavDataUpdateRequestType::LIST_SCROLL_REQUEST,
                                           token(1));
    world.client->RequestAvailableUpdatesList(10, -1, token(2));
    world.client->CheckNavDataCompatibility("", {0, 255}, token(3));
    using B = mgr::NavDataUpdate::RequestAvailableUpdatesBOperation;
    using List = mgr::NavDataUpdate::RequestAvailableUpdatesListOperation;
    using Check = mgr::NavDataUpdate::CheckNavDataCompatibilityOperation;
    ASSERT_TRUE(world.server.waitForCalls<Check>(1));
    EXPECT_TRUE(world.server.answer<B>(1, [](mgr::NavDataUpdate::RequestAvailableUpdatesBRecord& r) {
        return r.m_Argument.deviceId == 3 && r.m_Argument.path == "../../etc/NaviUpdate" &&
               r.m_Argument.requestType == mgr::NavDataUpdateInfos::NavDataUpdateRequestType::LIST_SCROLL_REQUEST;
    }));
    EXPECT_TRUE(world.server.answer<List>(1, [](mgr::NavDataUpdate::RequestAvailableUpdatesListRecord& r) {
        return r.m_Argument.startIndex == 10 && r.m_Argument.nbrOfElements == -1;
    }));
    EXPECT_TRUE(world.server.answer<Check>(1, [](mgr::NavDataUpdate::CheckNavDataCompatibilityRecord& r) {
        return r.m_Argument.navigationVersionString.empty() &&
               r.m_Argument.compatibilityInfoData == std::vector<std::uint8_t>{0, 255};
    }));
    ASSERT_TRUE(world.listener.waitForEvents(3));
    world.settleAll();
    const auto heard = world.listener.events();
    ASSERT_EQ(3u, heard.size());
    EXPECT_EQ("onRequestAvailableUpdatesB", heard[0].name);
    EXPECT_EQ(token(1), heard[0].token);
    EXPECT_EQ("", heard[0].arguments);
}

// The car maker's progress reaches the listener as its two fields; a cancel ends it.
TEST_F(NavDataUpdateInProcess, ProgressArrivesAsStatusAndPercentAndIsCancelled) {
    using Progress = mgr::NavDataUpdate::ZTDBUpdateProgressAttribute;
    world.client->subscribeZTDBUpdateProgress();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Progress::INDEX));
    world.server.push<Progress>(
        mgr::NavDataUpdate::ZTDBUpdateProgressStatus{mgr::NavDataUpdateInfos::ZTDBUpdateStatus::ZTDBU_STATUS_FAILD, 255});
    ASSERT_TRUE(world.listener.waitFor("onZTDBUpdateProgress"));
    EXPECT_EQ("updateStatus=ZTDBU_STATUS_FAILD, Percent=255",
              world.listener.events("onZTDBUpdateProgress")[0].arguments);
    world.server.cancelAll<Progress>();
    ASSERT_TRUE(world.listener.waitFor("onZTDBUpdateProgressEnded"));
}

}  // namespace
