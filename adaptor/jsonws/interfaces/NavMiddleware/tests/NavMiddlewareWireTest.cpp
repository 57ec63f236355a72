// NavMiddleware on the wire: signal and request texts typed from the interface's JSON tables,
// against the provider on the whole road with a recording fake of the manager side; the
// foreground request and the call number as the middleware link needs them.

#include "JsonText.h"
#include "ProviderCases.h"

#include "idl/jsonws/navigation/NavMiddleware.h"
#include "idl/jsonws/navigation/NavMiddlewareProvider.h"
#include "idl/testing/navigation/NavMiddleware.h"
#include "jsonws/Sensitive.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, NavMiddleware);
using MW = mgr::NavMiddleware;
namespace I = mgr::NavMiddlewareInfos;

TEST(NavMiddlewareWire, NameTableHoldsEveryOperationAndAttribute) {
    Cases::expectNameTable<fake::NavMiddlewareWiring>(10, 10, "com.quellor.navigation.NavMiddleware");
}

// A register with forceSend before any value: the default status, marked invalid; the two
// events without fields carry no "args".
TEST(NavMiddlewareWire, DefaultsBeforeAnyValue) {
    Cases::expectParsedPlaceholders({
        {"NotifyNaviFgBgToNavi", R"({"naviForeBack":"FOREGROUND"})"},
        {"NotifyNaviFgBgState", R"({"naviForeBack":"STARTED"})"},
        {"NotifySystemLanguage", R"({"systemLanguage":"LANGUAGE_EN"})"},
        {"NotifySystemTheme", R"({"systemTheme":"THEME_1"})"},
        {"NotifyRestoreFactorySettings", ""},
        {"NotifyRestoreSettings", R"({"restored":false})"},
        {"DisplayModeOfSystem", R"({"windowDispMode":"DISP_HALF_TOP"})"},
        {"NotifyResidualMileage", R"({"vehicleType":"EV","residualMileage":0,"isLowerPower":false})"},
        {"NotifyFavoriteRouteCalc",
         R"({"favorite":{"seqNO":0,"name":"","longtitude":0.0,"latitude":0.0}})"},
        {"NotifyConnected", ""},
    });
}

TEST(NavMiddlewareWire, SignalsCarryTheirValues) {
    World world;
    auto queue = world.open();
    for (const char* signal : {"NotifyNaviFgBgState", "NotifyResidualMileage", "NotifyFavoriteRouteCalc",
                               "NotifySystemTheme"})
        world.receive(queue, world.registration(signal, false));
    world.server.push<MW::NotifyNaviFgBgStateAttribute>(MW::NotifyNaviFgBgStateStatus{I::Navi_FgBg_State::BACK});
    world.server.push<MW::NotifyResidualMileageAttribute>(
        MW::NotifyResidualMileageStatus{I::Vehicle_Type::PHEV, -12, true});
    MW::NotifyFavoriteRouteCalcStatus favorite;
    favorite.favorite = {3, "Home", 139.75, 35.5};
    world.server.push<MW::NotifyFavoriteRouteCalcAttribute>(favorite);
    // A theme without an enumerator is written as an empty name.
    world.server.push<MW::NotifySystemThemeAttribute>(
        MW::NotifySystemThemeStatus{static_cast<I::System_Theme>(0)});
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(4u, replies.size());
    EXPECT_EQ(parse(R"({"naviForeBack":"BACK"})"), parse(replies[0])["args"]);
    EXPECT_EQ(parse(R"({"vehicleType":"PHEV","residualMileage":-12,"isLowerPower":true})"),
              parse(replies[1])["args"]);
    EXPECT_EQ(parse(R"({"favorite":{"seqNO":3,"name":"Home","longtitude":139.75,"latitude":35.5}})"),
              parse(replies[2])["args"]);
    EXPECT_EQ(parse(R"({"systemTheme":""})"), parse(replies[3])["args"]);
}

// SetNavFgBg carries Navi_Fore_Back under "NaviForeBack": FOREGROUND arrives as FOREGROUND and
// BACKGROUND as BACKGROUND; the navigation state's names and the signal's key are refused.
TEST(NavMiddlewareWire, ForegroundRequestArrivesAsNaviForeBack) {
    const struct {
        const char* args;
        bool issued;
        I::Navi_Fore_Back value;
    } cases[] = {
        {R"({"NaviForeBack":"FOREGROUND"})", true, I::Navi_Fore_Back::FOREGROUND},
        {R"({"NaviForeBack":"BACKGROUND"})", true, I::Navi_Fore_Back::BACKGROUND},
        {R"({"NaviForeBack":"FORE"})", false, {}},
        {R"({"NaviForeBack":"STARTED"})", false, {}},
        {R"({"NaviForeBack":1})", false, {}},
        {R"({"naviForeBack":"FOREGROUND"})", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        World world;
        auto queue = world.open();
        world.server.clearEvents();
        world.receive(queue, world.request("SetNavFgBg", std::string(",\"args\":") + c.args + ",\"token\":1"));
        if (!c.issued) {
            const auto replies = World::taken(queue);
            ASSERT_EQ(1u, replies.size());
            EXPECT_EQ("InvalidArguments", parse(replies[0])["builtinError"].asString());
            EXPECT_TRUE(world.server.events().empty());
            continue;
        }
        bool arrived = false;
        EXPECT_TRUE(world.server.answer<MW::SetNavFgBgOperation>(1, [&](MW::SetNavFgBgRecord& r) {
            arrived = true;
            EXPECT_EQ(c.value, r.m_Argument.NaviForeBack);
            return true;
        }));
        EXPECT_TRUE(arrived);
    }
    EXPECT_EQ(0, static_cast<int>(I::Navi_Fore_Back::FOREGROUND));
    EXPECT_EQ(1, static_cast<int>(I::Navi_Fore_Back::BACKGROUND));
}

// The middleware link passes on 31 characters besides blanks: a longer number is refused before
// any call instead of being dialled cut short, as is one with a control character; pauses pass.
TEST(NavMiddlewareWire, CallNumbersThatWouldBeCutShortAreRefused) {
    const auto number = [](const char* callNumber) {
        Json::Value args(Json::objectValue);
        args["callNumber"] = callNumber;
        return jsontext::text(args);
    };
    Cases::expectIssuedOrRefused({
        {"SetCallNumber", number("+81 3-1234-5678"), true},
        {"SetCallNumber", number(""), true},
        {"SetCallNumber", number("1234567890123456789012345678901"), true},
        {"SetCallNumber", number("1234567890 123456789012345678901"), true},
        {"SetCallNumber", number("12345678901234567890123456789012"), false},
        {"SetCallNumber", number("0800123p9,1;2"), true},
        {"SetCallNumber", number("0800\r\n123"), false},
        {"SetCallNumber", R"({"callNumber":110})", false},
    });
}

// The number is personal data: the transport's log lines show it masked.
TEST(NavMiddlewareWire, CallNumberIsMaskedInLogLines) {
    EXPECT_TRUE(isSensitiveKey("callNumber"));
    const std::string logged = redacted(
        R"({"type":"request","method":"com.quellor.navigation.NavMiddleware.SetCallNumber",)"
        R"("args":{"callNumber":"+4930123456"},"token":1})");
    EXPECT_EQ(std::string::npos, logged.find("4930123456"));
    EXPECT_NE(std::string::npos, logged.find("***"));
}

// GetFgBgState answers without a value: the state comes as NotifyNaviFgBgState.
TEST(NavMiddlewareWire, OperationsWithoutArgumentsTakeAnObjectOrNothing) {
    Cases::expectIssuedOrRefused({
        {"GetFgBgState", "", true},
        {"GetFgBgState", "{}", true},
        {"GetFgBgState", "null", true},
        {"GetFgBgState", "[]", false},
    });
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
