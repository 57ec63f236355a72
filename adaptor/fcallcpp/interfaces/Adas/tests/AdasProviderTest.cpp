// Adas in process against the recording fake of the framework side: the generic suites walk
// both operations and attributes; here the two settings answers of one shape, each to its own
// callback, and the traffic-jam pilot state.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/framework/AdasProvider.h"
#include "idl/testing/framework/Adas.h"

#include <gtest/gtest.h>

// Sends two settings requests and one subscription through an in-process world and checks what
// comes back. Requests go from world.client to world.server, where the test answers them; the
// answers and one pushed value then reach world.listener as named events with a token and printed
// arguments. The events are read by position, so the order of answering and pushing is part of the
// test.
QZ_IN_PROCESS_PROVIDER_TESTS(framework, Adas);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(framework, Adas);

TEST(AdasInProcess, SettingsAnswersAndPilotStateReachTheirOwnCallbacks) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    // Empties the record after registration, so that the positions and the count of three below
    // start at the first answer.
    world.listener.clear();
    world.client->GetDcmFatigueAlert(token(1));
    world.client->GetDcmNearbyRestAreas(token(2));
    using Alert = mgr::Adas::GetDcmFatigueAlertOperation;
    using Rest = mgr::Adas::GetDcmNearbyRestAreasOperation;
    ASSERT_TRUE(world.server.waitForCalls<Rest>(1));
    EXPECT_TRUE(world.server.answer<Alert>(1, [](mgr::Adas::GetDcmFatigueAlertRecord& r) {
        r.m_Result.settingOnOffState = mgr::Adas::SettingOnOffState::ON;
        return true;
    }));
    // No result field is filled in, and the leading argument is 2 where the alert's was 1; the
    // listener hears this answer as onGetDcmNearbyRestAreasError, still with token(2).
    EXPECT_TRUE(world.server.answer<Rest>(2, [](mgr::Adas::GetDcmNearbyRestAreasRecord&) {
        return true;
    }));
    using Pilot = mgr::Adas::TrafficJamPilotAttribute;
    world.client->subscribeTrafficJamPilot();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Pilot::INDEX));
    mgr::Adas::TrafficJamPilotStatus pilot;
    pilot.trafficJamPilotState = mgr::Adas::TrafficJamPilotState::DEACTIVATING;
    world.server.push<Pilot>(pilot);
    ASSERT_TRUE(world.listener.waitForEvents(3));
    // Having waited for three events does not rule out a fourth; settling first lets the exact
    // count below catch an extra callback.
    world.settleAll();
    const auto heard = world.listener.events();
    ASSERT_EQ(3u, heard.size());
    EXPECT_EQ("onGetDcmFatigueAlertResult", heard[0].name);
    EXPECT_EQ("settingOnOffState=ON", heard[0].arguments);
    EXPECT_EQ("onGetDcmNearbyRestAreasError", heard[1].name);
    EXPECT_EQ(token(2), heard[1].token);
    EXPECT_EQ("onTrafficJamPilotUpdate", heard[2].name);
    EXPECT_EQ("trafficJamPilotState=DEACTIVATING", heard[2].arguments);
}

}  // namespace
