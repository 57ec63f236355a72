// NavMiddleware in process with real agents: what is particular to this interface (the foreground request, the call number, events without values).
// The generic road is covered by the shared adaptor suites.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "idl/fcallcpp/navigation/NavMiddlewareProvider.h"
#include "idl/testing/navigation/NavMiddleware.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, NavMiddleware);

class NavMiddlewareInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

using MW = mgr::NavMiddleware;
namespace I = mgr::NavMiddlewareInfos;

TEST(NavMiddlewareRecords, StatusesStartAtTheirFirstEnumerator) {
    EXPECT_EQ(I::System_Theme::THEME_1, MW::NotifySystemThemeStatus().systemTheme);
    EXPECT_EQ(I::Navi_FgBg_State::STARTED, MW::NotifyNaviFgBgStateStatus().naviForeBack);
    EXPECT_EQ(I::Navi_Fore_Back::FOREGROUND, MW::NotifyNaviFgBgToNaviStatus().naviForeBack);
    const MW::NotifyResidualMileageStatus mileage;
    EXPECT_EQ(I::Vehicle_Type::EV, mileage.vehicleType);
    EXPECT_EQ(0, mileage.residualMileage);
    EXPECT_FALSE(mileage.isLowerPower);
}

// The request carries Navi_Fore_Back unchanged: FOREGROUND is 0 at the server too; the call
// number passes unchanged in process (the host is trusted) and prints masked.
TEST_F(NavMiddlewareInProcess, ForegroundAndCallNumberArriveUnchanged) {
    world.client->SetNavFgBg(qz::sdk::com::quellor::navigation::NavMiddlewareInfos::Navi_Fore_Back::FOREGROUND, token(1));
    world.client->SetCallNumber("+49 30 123456", token(2));
    ASSERT_TRUE(world.server.waitForCalls<MW::SetCallNumberOperation>(1));
    EXPECT_TRUE(world.server.answer<MW::SetNavFgBgOperation>(1, [](MW::SetNavFgBgRecord& r) {
        return r.m_Argument.NaviForeBack == I::Navi_Fore_Back::FOREGROUND;
    }));
    std::string printed;
    EXPECT_TRUE(world.server.answer<MW::SetCallNumberOperation>(1, [&](MW::SetCallNumberRecord& r) {
        std::ostringstream os;
        printValue(os, r.m_Argument);
        printed = os.str();
        return r.m_Argument.callNumber == "+49 30 123456";
    }));
    EXPECT_EQ("{callNumber=***}", printed);
    ASSERT_TRUE(world.listener.waitForEvents(2));
    EXPECT_EQ("onSetNavFgBgResult", world.listener.events()[0].name);
}

TEST_F(NavMiddlewareInProcess, EventsWithoutValuesAndTheThreeMileageValues) {
    using Connected = MW::NotifyConnectedAttribute;
    using Mileage = MW::NotifyResidualMileageAttribute;
    world.client->subscribeNotifyConnected();
    world.client->subscribeNotifyResidualMileage();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Connected::INDEX));
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Mileage::INDEX));
    world.server.push<Connected>(MW::NotifyConnectedStatus{});
    world.server.push<Mileage>(MW::NotifyResidualMileageStatus{I::Vehicle_Type::FUEL, -3, true});
    ASSERT_TRUE(world.listener.waitFor("onNotifyConnectedStatus"));
    ASSERT_TRUE(world.listener.waitFor("onNotifyResidualMileageStatus"));
    EXPECT_EQ("", world.listener.events("onNotifyConnectedStatus")[0].arguments);
    EXPECT_EQ("vehicleType=FUEL, residualMileage=-3, isLowerPower=true",
              world.listener.events("onNotifyResidualMileageStatus")[0].arguments);
}

}  // namespace
