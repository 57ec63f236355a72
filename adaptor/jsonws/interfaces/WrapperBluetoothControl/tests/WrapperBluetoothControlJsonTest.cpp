// WrapperBluetoothControl over JSON: the generic provider suite, and its records on the wire as
// peers expect them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/WrapperBluetoothControl.h"
#include "idl/jsonws/framework/WrapperBluetoothControlProvider.h"
#include "idl/testing/framework/WrapperBluetoothControl.h"
#include "WireText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

QZ_JSON_PROVIDER_TESTS(framework, WrapperBluetoothControl);

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;

TEST(WrapperBluetoothControlWire, StatusesAndResultsAsDocumented) {
    EXPECT_EQ(parse(R"({"isConnected": false})"),
              written(mgr::WrapperBluetoothControl::ResponsePhoneConnectedStatus{}));
    mgr::WrapperBluetoothControl::ResponseDialPhoneStatus dial;
    dial.status = true;
    EXPECT_EQ(parse(R"({"status": true})"), written(dial));
    EXPECT_TRUE(written(mgr::WrapperBluetoothControl::RequestDialPhoneRes{}).isNull());
}

// A peer can dial only a number: the text is refused unless it has the dialable characters and
// length, so a request naming anything else is answered as invalid arguments.
TEST(WrapperBluetoothControlWire, DialNeedsADialableNumberAsAText) {
    mgr::WrapperBluetoothControl::RequestDialPhoneArg arg;
    ASSERT_TRUE(fromJson(parse(R"({"phoneNumber": "+4930123456"})"), arg));
    EXPECT_EQ("+4930123456", arg.phoneNumber);
    for (const char* text : {R"({"phoneNumber": 4930123456})", R"({})", R"(null)"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJson(parse(text), arg));
    }
    struct Case {
        const char* number;
        bool dialable;
    };
    const Case cases[] = {
        {"+81 3-1234-5678", true}, {"(030) 123.456", true}, {"*31#0800123", true},
        {"110", true}, {"12345678901234567890123456789012", true},
        {"123456789012345678901234567890123", false}, {"", false}, {"+", false},
        {" - ", false}, {"0800+123", false}, {"++49", false}, {"0800123p9", false},
        {"0800,123", false}, {"tel:0800", false}, {"0800\n123", false}, {"\u0660123", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Json::Value args(Json::objectValue);
        args["phoneNumber"] = c.number;
        mgr::WrapperBluetoothControl::RequestDialPhoneArg read;
        EXPECT_EQ(c.dialable, fromJson(args, read));
        if (c.dialable) {
            EXPECT_EQ(c.number, read.phoneNumber);
        }
    }
    mgr::WrapperBluetoothControl::RequestPhoneConnectedArg none;
    EXPECT_TRUE(fromJson(Json::Value(), none));
}

// Over the wire: a number with a pause is refused before any call, a dialable one reaches the
// framework side unchanged.
TEST(WrapperBluetoothControlJson, OnlyDialableNumbersReachTheFrameworkSide) {
    using World = qz::iface::adaptor::jsonws::test::ProviderWorld<
        qz::iface::adaptor::jsonws::com::quellor::framework::WrapperBluetoothControlProvider,
        qz::iface::testing::com::quellor::framework::WrapperBluetoothControlFakeServer>;
    World world;
    world.server.setAutoAnswer(1);
    auto queue = world.open();
    world.server.clearEvents();  // the attributes' sign-ins at availability
    world.receive(queue, world.request("RequestDialPhone",
                                       R"(,"args":{"phoneNumber":"0800123p9"},"token":3)"));
    std::vector<std::string> replies = World::taken(queue);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ("InvalidArguments", parse(replies[0])["builtinError"].asString());
    EXPECT_TRUE(world.server.events().empty());

    world.receive(queue, world.request("RequestDialPhone",
                                       R"(,"args":{"phoneNumber":"+49 30 123456"},"token":4)"));
    replies = World::taken(queue);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ("result", parse(replies[0])["type"].asString());
    const auto events = world.server.events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(qz::iface::mgr::com::quellor::framework::WrapperBluetoothControl::
                  RequestDialPhoneOperation::INDEX,
              events[0].index);
}

}  // namespace
