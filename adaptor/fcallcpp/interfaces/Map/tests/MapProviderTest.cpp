// Map in process with real agents: what is particular to this interface. An optional argument
// travels with its flag as two parameters, a result of two fields reaches the listener as two
// arguments, a gesture variant arrives whole, and the three picking attributes, which share one
// value shape, stay apart. The generic road is covered by the shared adaptor suites.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "idl/fcallcpp/navigation/MapProvider.h"
#include "idl/testing/navigation/Map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, Map);
using M = mgr::Map;

class MapInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST_F(MapInProcess, AnOptionalScaleTravelsWithItsFlagAndCameraInfosComeBackAsTwoArguments) {
    sdk::InfoTypes::GeoCoordinateDegree centre;
    centre.latitude = 48.5;
    centre.longitude = 9.25;
    world.client->CenterMapToGeoPosition(sdk::MapInfos::MapViewId::SECONDARY, centre, 5000, false,
                                         sdk::MapInfos::CameraAnimation::SLOW, token(1));
    world.client->GetMapCameraInfos(sdk::MapInfos::MapViewId::FOUR, token(2));
    ASSERT_TRUE(world.server.waitForCalls<M::GetMapCameraInfosOperation>(1));
    EXPECT_TRUE(world.server.answer<M::CenterMapToGeoPositionOperation>(
        1, [](M::CenterMapToGeoPositionRecord& r) {
            const M::CenterMapToGeoPositionArg& a = r.m_Argument;
            return a.mapViewId == mgr::MapInfos::MapViewId::SECONDARY && a.geoCoordinate.latitude == 48.5 &&
                   a.geoCoordinate.longitude == 9.25 && a.mapScale == 5000 && !a.mapScaleValid &&
                   a.cameraAnimation == mgr::MapInfos::CameraAnimation::SLOW;
        }));
    EXPECT_TRUE(world.server.answer<M::GetMapCameraInfosOperation>(1, [](M::GetMapCameraInfosRecord& r) {
        if (r.m_Argument.MapViewId != mgr::MapInfos::MapViewId::FOUR) return false;
        r.m_Result.outMapViewId = mgr::MapInfos::MapViewId::THREE;
        r.m_Result.mapCameraInfos.formattedMapScale = "1:5000";
        r.m_Result.mapCameraInfos.scaleBarWidthInPixel = 65535;
        return true;
    }));
    ASSERT_TRUE(world.listener.waitForEvents(2));
    world.settleAll();
    EXPECT_EQ(token(1), world.listener.events("onCenterMapToGeoPosition").at(0).token);
    const auto infos = world.listener.events("onGetMapCameraInfos");
    ASSERT_EQ(1u, infos.size());
    EXPECT_EQ(token(2), infos[0].token);
    EXPECT_EQ(0u, infos[0].arguments.find("outMapViewId=THREE")) << infos[0].arguments;
    EXPECT_NE(std::string::npos, infos[0].arguments.find("\"1:5000\"")) << infos[0].arguments;
    EXPECT_NE(std::string::npos, infos[0].arguments.find("65535")) << infos[0].arguments;
}

TEST_F(MapInProcess, AGestureArrivesWholeAndThePickingAttributesStayApart) {
    using Touch = M::TouchEventInfoAttribute;
    using Details = M::PickingResultDetailsAttribute;
    world.client->subscribeTouchEventInfo();
    world.client->subscribePickingResultDetails();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Touch::INDEX));
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Details::INDEX));
    M::TouchEventInfoStatus touch;
    touch.mapViewId = mgr::MapInfos::MapViewId::SECONDARY;
    touch.touchEventInfo.touchGestureType = mgr::MapInfos::TouchGestureType::ROTATE;
    touch.touchEventInfo.touchGestureTypeDetail = mgr::MapInfos::TouchGestureRotate{-5};
    world.server.push<Touch>(touch);
    M::PickingResultDetailsStatus details;
    details.pickingResults.airDistanceMeter = 5000000000ull;
    world.server.push<Details>(details);
    ASSERT_TRUE(world.listener.waitForEvents(2));
    world.settleAll();
    const auto touched = world.listener.events("onTouchEventInfo");
    ASSERT_EQ(1u, touched.size());
    EXPECT_EQ(0u, touched[0].arguments.find("mapViewId=SECONDARY")) << touched[0].arguments;
    EXPECT_NE(std::string::npos, touched[0].arguments.find("ROTATE")) << touched[0].arguments;
    EXPECT_NE(std::string::npos, touched[0].arguments.find("-5")) << touched[0].arguments;
    ASSERT_EQ(1u, world.listener.events("onPickingResultDetails").size());
    EXPECT_NE(std::string::npos,
              world.listener.events("onPickingResultDetails")[0].arguments.find("5000000000"));
    EXPECT_TRUE(world.listener.events("onPickingResults").empty());
    EXPECT_TRUE(world.listener.events("onPickingResultDistanceUpdate").empty());
}

}  // namespace
