// The Map JSON client stub: a local caller's calls and subscriptions go to the peer that serves
// the interface over a fake connection. The generic suite covers the road; here the results and
// signals with fields, read as the peer types them, and those that do not read.

#include "FacadeSuites.h"

#include "idl/jsonws/navigation/MapProvider.h"
#include "idl/testing/navigation/Map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs the generic facade suite for Map, then plays the peer by hand against the client stub. A
// test connects, lets a local caller send a request or subscription, and feeds back raw JSON as
// the peer's result or signal. What the caller heard comes back as strings, so the checks compare
// texts such as "result 1.2 v" or "error". Settling before reading is needed because a reply must
// repeat the token of the message just sent.
QZ_JSON_FACADE_TESTS(navigation, Map);

namespace qz::iface::adaptor::jsonws::test {
namespace {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
using M = mgr::Map;

class MapFacadeTest : public FacadeWorld<MapFacadeKind> {
protected:
    MapFacadeTest() : FacadeWorld<MapFacadeKind>("com.quellor.navigation.Map") {}

    // Calls the operation, answers it at the peer with `reply` (the members after the token) and
    // returns what the caller heard.
    template <class Operation>
    std::vector<std::string> answered(const typename Operation::Record::argument_type& argument,
                                      const std::string& reply) {
        runner.run([&] { ASSERT_TRUE(caller.template makeRequest<Operation>(proxy, argument)); });
        settle();
        const auto requests = sent();
        // The marker matches none of the texts the tests look for, so a missing or extra message
        // fails the test instead of reading past the end. Several calls in one test rely on sent()
        // giving only what is new.
        if (requests.size() != 1) return {"no single request"};
        // The token goes back as the JSON text it came in. compact() ends its text with one
        // character that is not part of the token, hence the pop_back().
        std::string token = compact(requests[0]["token"]);
        token.pop_back();
        receive("{\"type\":\"result\",\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation.Map." +
                std::string(Operation::NAME) + "\",\"token\":" + token + ",\"args\":" + reply + "}");
        return caller.take();
    }
};

TEST_F(MapFacadeTest, ResultsWithFieldsReadAsThePeerTypesThem) {
    connect();
    auto heard = answered<M::GetVersionOperation>(
        {}, R"({"apiVersion":{"MajorNum":1,"MinorNum":2,"MicroNum":3,"VersionString":"v"}})");
    EXPECT_EQ((std::vector<std::string>{"result 1.2 v"}), heard);
    // 256 is one past the largest 8-bit number, so the whole result is refused; cut to eight bits
    // it would have read as 0.
    heard = answered<M::GetVersionOperation>(
        {}, R"({"apiVersion":{"MajorNum":256,"MinorNum":2,"MicroNum":3,"VersionString":"v"}})");
    EXPECT_EQ((std::vector<std::string>{"error"}), heard);

    // A number in quotes is not converted: "30" is an error, while the bare 30 below is a result.
    heard = answered<M::GetCurrentCameraTiltAngleOperation>({}, R"({"CurrentTileAngle":"30"})");
    EXPECT_EQ((std::vector<std::string>{"error"}), heard);
    heard = answered<M::GetCurrentCameraTiltAngleOperation>({}, R"({"CurrentTileAngle":30})");
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(0u, heard[0].find("result")) << heard[0];
    EXPECT_NE(std::string::npos, heard[0].find("30")) << heard[0];

    heard = answered<M::MapDeleteAvoidAreaOperation>({}, R"({"AvoidAreaIdListOut":[]})");
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(0u, heard[0].find("result")) << heard[0];

    heard = answered<M::GetMapCameraInfosOperation>(
        {}, R"({"outMapViewId":"THREE","mapCameraInfos":{"cameraHeading":1.5,"mapScale":-3,
        "formattedMapScale":"x","scaleBarWidthInPixel":65535,"cameraHeadingValue":2}})");
    ASSERT_EQ(1u, heard.size());
    EXPECT_NE(std::string::npos, heard[0].find("THREE")) << heard[0];
    EXPECT_NE(std::string::npos, heard[0].find("65535")) << heard[0];
    // The stub reads the id under the key avoidareaid, all in lower case, so avoidAreaId counts as
    // a missing field and the result fails.
    heard = answered<M::EditAvoidAreaOperation>(
        {}, R"({"AvoidAreaDetailInfo":{"name":"n","avoidAreaId":1,"address":"a"}})");
    EXPECT_EQ((std::vector<std::string>{"error"}), heard);
}

TEST_F(MapFacadeTest, ASignalThatDoesNotReadLeavesTheValueAndCallsNoSubscriber) {
    connect();
    using Touch = M::TouchEventInfoAttribute;
    runner.run([&] { ASSERT_NE(nullptr, caller.makeSubscription<Touch>(proxy)); });
    settle();
    const auto messages = sent();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("com.quellor.navigation.Map.TouchEventInfo", messages[0]["signal"].asString());
    // Drops whatever the caller heard while subscribing, so that the empty checks below speak of
    // the signals alone.
    caller.take();
    const std::string signal =
        "{\"type\":\"signal\",\"component\":\"PelliumBL\",\"signal\":"
        "\"com.quellor.navigation.Map.TouchEventInfo\",\"args\":";
    // One fault each: a number in place of the record, a view name that does not exist, and a
    // PINCH whose detail holds no gesture.
    for (const char* args :
         {R"({"mapViewId":"PRIMARY","touchEventInfo":5})",
          R"({"mapViewId":"FIVE","touchEventInfo":{"touchGestureType":"PINCH",
              "touchGestureTypeDetail":{"touchGesturePinch":{"pinchFactor":2}}}})",
          R"({"mapViewId":"PRIMARY","touchEventInfo":{"touchGestureType":"PINCH",
              "touchGestureTypeDetail":{}}})"}) {
        SCOPED_TRACE(args);
        receive(signal + args + "}");
        EXPECT_TRUE(caller.take().empty());
    }
    // A null alternative counts as absent, so the detail still reads as the pinch beside it.
    receive(signal + R"({"mapViewId":"SECONDARY","touchEventInfo":{"touchGestureType":"PINCH",
        "touchGestureTypeDetail":{"touchGestureTap":null,"touchGesturePinch":{"pinchFactor":2}}}}})");
    // One entry in all also shows that none of the three refused signals was delivered late.
    const auto heard = caller.takeAtLeast(1);
    ASSERT_EQ(1u, heard.size());
    EXPECT_NE(std::string::npos, heard[0].find("SECONDARY")) << heard[0];
    EXPECT_NE(std::string::npos, heard[0].find("PINCH")) << heard[0];
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
