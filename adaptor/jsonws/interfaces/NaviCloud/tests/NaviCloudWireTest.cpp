// NaviCloud on the wire: request and result texts typed from the interface's JSON tables,
// against the provider on the whole road with a recording fake of the manager side; the
// tokens and the VIN as secrets that go into protocol headers later.

#include "JsonText.h"
#include "JsonText.h"
#include "ProviderCases.h"

#include "idl/jsonws/navigation/NaviCloud.h"
#include "idl/jsonws/navigation/NaviCloudProvider.h"
#include "idl/testing/navigation/NaviCloud.h"
#include "jsonws/Sensitive.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, NaviCloud);
using NC = mgr::NaviCloud;

TEST(NaviCloudWire, NameTableHoldsEveryOperation) {
    Cases::expectNameTable<fake::NaviCloudWiring>(6, 0, "com.quellor.navigation.NaviCloud");
}

TEST(NaviCloudWire, RequestsAreReadOrRefused) {
    Cases::expectIssuedOrRefused({
        {"RequestFuelPrices", "null", true},
        // The price request is answered with the fake's empty price.
        {"RequestFuelPricesPOI", R"({"coordinates":"48.5,9.25"})", true, R"({"price":""})"},
        {"RequestFuelPricesPOI", R"({"coordinates":48.5})", false},
        {"UpdateUserProfileToCloud",
         R"({"favouriteList":{"entryList":[]},"homeList":{"entryList":[]},"destList":{"itemList":[]}})", true},
        {"UpdateUserProfileToCloud",
         R"({"favouriteList":{"entryList":[]},"homeList":{"entryList":[]},"destList":{}})", false},
        {"SetUserVehicleNumber", R"({"profileid":7.0,"loginstatus":true,"tokeninfo":"abc.def"})", true},
        {"SetUserVehicleNumber", R"({"profileid":4294967295,"loginstatus":false,"tokeninfo":""})", true},
        {"SetUserVehicleNumber", R"({"profileid":4294967296,"loginstatus":true,"tokeninfo":"t"})", false},
        {"SetUserVehicleNumber", R"({"profileid":-1,"loginstatus":true,"tokeninfo":"t"})", false},
        {"SetUserVehicleNumber", R"({"profileid":1,"loginstatus":1,"tokeninfo":"t"})", false},
        // Control characters would end the header the token goes into.
        {"SetUserVehicleNumber", R"({"profileid":1,"loginstatus":true,"tokeninfo":"t\r\nX-Admin: 1"})", false},
        {"SetVehicleAuthToken", R"({"token":"eyJhbGciOi.J9","vin":"WVWZZZ1JZXW000001"})", true},
        {"SetVehicleAuthToken", R"({"token":"a\nb","vin":"WVWZZZ1JZXW000001"})", false},
        {"SetVehicleAuthToken", R"({"token":"a\u0000b","vin":"V"})", false},
        {"SetVehicleAuthToken", R"({"token":"a\u007fb","vin":"V"})", false},
        {"SetVehicleAuthToken", R"({"token":"t"})", false},
    });
}

// The arguments arrive unchanged; the price is the one result with a value.
TEST(NaviCloudWire, TokensArriveAndThePriceComesBack) {
    World world;
    auto queue = world.open();
    world.receive(queue, world.request("SetVehicleAuthToken",
                                       R"(,"args":{"token":"eyJ0 x.y","vin":"WVWZZZ1JZXW000001"},"token":1)"));
    world.receive(queue, world.request("SetUserVehicleNumber",
                                       R"(,"args":{"profileid":7,"loginstatus":true,"tokeninfo":"tk"},"token":2)"));
    world.receive(queue, world.request("RequestFuelPricesPOI", R"(,"args":{"coordinates":"48.5,9.25"},"token":3)"));
    EXPECT_TRUE(world.server.answer<NC::SetVehicleAuthTokenOperation>(1, [](NC::SetVehicleAuthTokenRecord& r) {
        return r.m_Argument.token == "eyJ0 x.y" && r.m_Argument.vin == "WVWZZZ1JZXW000001";
    }));
    EXPECT_TRUE(world.server.answer<NC::SetUserVehicleNumberOperation>(1, [](NC::SetUserVehicleNumberRecord& r) {
        return r.m_Argument.profileid == 7 && r.m_Argument.loginstatus && r.m_Argument.tokeninfo == "tk";
    }));
    EXPECT_TRUE(world.server.answer<NC::RequestFuelPricesPOIOperation>(1, [](NC::RequestFuelPricesPOIRecord& r) {
        r.m_Result.price = "1.79 EUR";
        return r.m_Argument.coordinates == "48.5,9.25";
    }));
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(3u, replies.size());
    EXPECT_EQ(parse(R"({"type":"result","component":"PelliumBL",
        "method":"com.quellor.navigation.NaviCloud.RequestFuelPricesPOI","token":3,
        "args":{"price":"1.79 EUR"}})"),
              parse(replies[2]));
}

// The secrets and the car's place never reach a log line: the transport shows their values
// masked.
TEST(NaviCloudWire, SecretsAndPlacesAreMaskedInLogLines) {
    for (const char* key : {"token", "tokeninfo", "vin", "coordinates"})
        EXPECT_TRUE(isSensitiveKey(key)) << key;
    const std::string logged = redacted(
        R"({"type":"request","method":"com.quellor.navigation.NaviCloud.SetVehicleAuthToken",)"
        R"("args":{"token":"s3cr3t-token","vin":"WVWZZZ1JZXW000001"},"token":1})");
    EXPECT_EQ(std::string::npos, logged.find("s3cr3t-token"));
    EXPECT_EQ(std::string::npos, logged.find("WVWZZZ1JZXW000001"));
    const std::string place = redacted(
        R"({"type":"request","method":"com.quellor.navigation.NaviCloud.RequestFuelPricesPOI",)"
        R"("args":{"coordinates":"48.5,9.25"},"token":2})");
    EXPECT_EQ(std::string::npos, place.find("48.5,9.25"));
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
