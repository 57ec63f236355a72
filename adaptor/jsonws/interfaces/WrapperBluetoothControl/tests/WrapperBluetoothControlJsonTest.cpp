// WrapperBluetoothControl over JSON: the generic provider suite, and its records on the wire as
// peers expect them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/WrapperBluetoothControl.h"
#include "idl/jsonws/framework/WrapperBluetoothControlProvider.h"
#include "idl/testing/framework/WrapperBluetoothControl.h"
#include "WireText.h"
#include "qztest/LogCapture.h"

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

// A dialler takes pauses, waits, letters and an empty text, so a number is refused only for a
// control character that could break the peer's line or a log; the text reaches it unchanged.
TEST(WrapperBluetoothControlWire, DialTakesWhatADiallerTakesAsAText) {
    mgr::WrapperBluetoothControl::RequestDialPhoneArg arg;
    ASSERT_TRUE(fromJson(parse(R"({"phoneNumber": "+4930123456"})"), arg));
    EXPECT_EQ("+4930123456", arg.phoneNumber);
    for (const char* text : {R"({"phoneNumber": 4930123456})", R"({})", R"(null)"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJson(parse(text), arg));
    }
    // The numbers as JSON texts, escapes included.
    struct Case {
        const char* number;
        bool taken;
    };
    const Case cases[] = {
        {R"("+81 3-1234-5678")", true}, {R"("(030) 123.456")", true}, {R"("*31#0800123")", true},
        {R"("")", true}, {R"("12,34")", true}, {R"("123p45")", true}, {R"("0711;1")", true},
        {R"("0800w123")", true}, {R"("tel:0800")", true}, {R"("\u0660123")", true},
        {R"("123456789012345678901234567890123")", true},
        {R"("0800\n123")", false}, {R"("0800\r123")", false}, {R"("0800\u0000123")", false},
        {R"("0800\u001b[2J")", false}, {R"("0800\u007f")", false}, {R"("0800\u0085")", false},
        {R"("0800\u009b2J")", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const Json::Value args = parse(std::string(R"({"phoneNumber": )") + c.number + "}");
        mgr::WrapperBluetoothControl::RequestDialPhoneArg read;
        EXPECT_EQ(c.taken, fromJson(args, read));
        if (c.taken) {
            EXPECT_EQ(args["phoneNumber"].asString(), read.phoneNumber);
        }
    }
    mgr::WrapperBluetoothControl::RequestPhoneConnectedArg none;
    EXPECT_TRUE(fromJson(Json::Value(), none));
}

// Over the wire: a number with a control character is refused before any call, under the log
// context of this interface's provider, and one with a pause reaches the framework side
// unchanged.
TEST(WrapperBluetoothControlJson, OnlyDialableNumbersReachTheFrameworkSide) {
    qztest::LogCapture log;
    using World = qz::iface::adaptor::jsonws::test::ProviderWorld<
        qz::iface::adaptor::jsonws::com::quellor::framework::WrapperBluetoothControlProvider,
        qz::iface::testing::com::quellor::framework::WrapperBluetoothControlFakeServer>;
    World world;
    world.server.setAutoAnswer(1);
    auto queue = world.open();
    world.server.clearEvents();  // the attributes' sign-ins at availability
    world.receive(queue, world.request("RequestDialPhone",
                                       R"(,"args":{"phoneNumber":"0800\u001b123"},"token":3)"));
    std::vector<std::string> replies = World::taken(queue);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ("InvalidArguments", parse(replies[0])["builtinError"].asString());
    EXPECT_TRUE(world.server.events().empty());
    const std::string provider =
        "qz::iface::adaptor::jsonws::SimpleProvider<qz::iface::mgr::com::quellor::framework::"
        "WrapperBluetoothControl>";
    EXPECT_EQ((std::vector<std::string>{"failed to deserialize message!"}),
              log.texts(qz::base::log::LEVEL_ERROR, provider));
    // Its processors name their operation or attribute as well.
    world.receive(queue, world.registration("ResponsePhoneConnected", false));
    EXPECT_TRUE(World::taken(queue).empty());
    EXPECT_EQ(1u, log.texts(qz::base::log::LEVEL_DEBUG,
                            provider + "::SignInMessageProcessor<qz::iface::mgr::com::quellor::"
                                       "framework::WrapperBluetoothControl::"
                                       "ResponsePhoneConnectedAttribute>")
                      .size());

    world.receive(queue, world.request("RequestDialPhone",
                                       R"(,"args":{"phoneNumber":"0711;1p9"},"token":4)"));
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
