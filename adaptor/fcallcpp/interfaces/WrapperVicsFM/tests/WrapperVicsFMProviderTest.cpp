// WrapperVicsFM in process against the recording fake of the framework side: the generic
// suites walk both operations and the four attributes; here the station list and the DARC data
// blocks, carried whole and in order.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/framework/WrapperVicsFMProvider.h"
#include "idl/testing/framework/WrapperVicsFM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

QZ_IN_PROCESS_PROVIDER_TESTS(framework, WrapperVicsFM);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(framework, WrapperVicsFM);

// Names the suite for TEST_F; the world used in the cases is inherited from the base.
class WrapperVicsFMInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST_F(WrapperVicsFMInProcess, StationListArrivesInTheCallersOrder) {
    // The largest value, a zero and a repeated 82500, deliberately unsorted: sorting, removing
    // duplicates or stopping at zero would each change the list.
    const std::vector<uint32_t> stations = {4294967295u, 0u, 82500u, 82500u};
    world.client->NaviUpdateVicsStationList(stations, token(3));
    using Update = mgr::WrapperVicsFM::NaviUpdateVicsStationListOperation;
    ASSERT_TRUE(world.server.waitForCalls<Update>(1));
    EXPECT_TRUE(world.server.answer<Update>(
        1, [&](mgr::WrapperVicsFM::NaviUpdateVicsStationListRecord& r) {
            // Vector equality covers length, order and every element at once.
            return r.m_Argument.aU32VicsStationList == stations;
        }));
    ASSERT_TRUE(world.listener.waitFor("onNaviUpdateVicsStationListResult"));
    // The token shows that the answer belongs to this very call.
    EXPECT_EQ(token(3), world.listener.events("onNaviUpdateVicsStationListResult")[0].token);
}

TEST_F(WrapperVicsFMInProcess, DarcBlocksArriveByteForByteInOrder) {
    using Darc = mgr::WrapperVicsFM::NaviSignalVicsDarcDataAttribute;
    world.client->subscribeNaviSignalVicsDarcData();
    // The push waits for the sign-in, so that there is a subscriber to receive it.
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Darc::INDEX));
    mgr::WrapperVicsFM::NaviSignalVicsDarcDataStatus status;
    status.u32Frequency = 82500;
    // Block 1 is left as resize made it. It is expected below as zeros with an empty list, so an
    // empty block in the middle must keep its place and not be skipped.
    status.aVicsDarcDataList.resize(3);
    // The data holds a 0 and a 255, which handling as text or as signed bytes would spoil.
    status.aVicsDarcDataList[0] = {1, 2, {0, 255, 7}};
    status.aVicsDarcDataList[2] = {255, 9, {}};
    world.server.push<Darc>(status);
    ASSERT_TRUE(world.listener.waitFor("onNaviSignalVicsDarcDataUpdate"));
    // The whole status is compared as one string, so a missing, swapped or additional block fails
    // the test.
    EXPECT_EQ("u32Frequency=82500, aVicsDarcDataList=[{u8RegisterStatus=1, "
              "u8RegisterBlockNumber=2, aU8VicsData=[0, 255, 7]}, {u8RegisterStatus=0, "
              "u8RegisterBlockNumber=0, aU8VicsData=[]}, {u8RegisterStatus=255, "
              "u8RegisterBlockNumber=9, aU8VicsData=[]}]",
              world.listener.events("onNaviSignalVicsDarcDataUpdate")[0].arguments);
}

}  // namespace
