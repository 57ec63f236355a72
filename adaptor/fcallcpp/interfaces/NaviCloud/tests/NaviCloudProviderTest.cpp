// NaviCloud in process with real agents: what is particular to this interface (the price result, the secrets).
// The generic road is covered by the shared adaptor suites.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "idl/fcallcpp/navigation/NaviCloudProvider.h"
#include "idl/testing/navigation/NaviCloud.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, NaviCloud);

class NaviCloudInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

using NC = mgr::NaviCloud;

TEST_F(NaviCloudInProcess, ThePriceIsTheOneResultWithAValue) {
    world.client->RequestFuelPricesPOI("48.5,9.25", token(1));
    world.client->RequestUserprofileFromCloud(token(2));
    ASSERT_TRUE(world.server.waitForCalls<NC::RequestUserprofileFromCloudOperation>(1));
    EXPECT_TRUE(world.server.answer<NC::RequestFuelPricesPOIOperation>(1, [](NC::RequestFuelPricesPOIRecord& r) {
        r.m_Result.price = "1.79";
        return r.m_Argument.coordinates == "48.5,9.25";
    }));
    EXPECT_TRUE(world.server.answer<NC::RequestUserprofileFromCloudOperation>(1));
    ASSERT_TRUE(world.listener.waitForEvents(2));
    const auto heard = world.listener.events();
    EXPECT_EQ("onRequestFuelPricesPOIResult", heard[0].name);
    EXPECT_EQ("price=\"1.79\"", heard[0].arguments);
    EXPECT_EQ("onRequestUserprofileFromCloudResult", heard[1].name);
    EXPECT_EQ(token(2), heard[1].token);
    EXPECT_EQ("", heard[1].arguments);
}

// In process the secrets reach the server unchanged; every printer shows them masked.
TEST_F(NaviCloudInProcess, SecretsArriveUnchangedAndPrintMasked) {
    world.client->SetVehicleAuthToken("s3cr3t", "WVWZZZ1JZXW000001", token(1));
    world.client->SetUserVehicleNumber(7, true, "login-token", token(2));
    ASSERT_TRUE(world.server.waitForCalls<NC::SetUserVehicleNumberOperation>(1));
    std::string printed;
    EXPECT_TRUE(world.server.answer<NC::SetVehicleAuthTokenOperation>(1, [&](NC::SetVehicleAuthTokenRecord& r) {
        std::ostringstream os;
        printValue(os, r.m_Argument);
        printed = os.str();
        return r.m_Argument.token == "s3cr3t" && r.m_Argument.vin == "WVWZZZ1JZXW000001";
    }));
    EXPECT_TRUE(world.server.answer<NC::SetUserVehicleNumberOperation>(1, [&](NC::SetUserVehicleNumberRecord& r) {
        std::ostringstream os;
        printValue(os, r.m_Argument);
        printed += os.str();
        return r.m_Argument.profileid == 7 && r.m_Argument.loginstatus && r.m_Argument.tokeninfo == "login-token";
    }));
    EXPECT_EQ(std::string::npos, printed.find("s3cr3t")) << printed;
    EXPECT_EQ(std::string::npos, printed.find("WVWZZZ")) << printed;
    EXPECT_EQ(std::string::npos, printed.find("login-token")) << printed;
    EXPECT_NE(std::string::npos, printed.find("token=***")) << printed;
}

}  // namespace
