// TrafficInfoExtension on the wire: signal, request and result texts typed from the interface's
// JSON tables, against the provider on the whole road with a recording fake of the manager side.

#include "JsonText.h"
#include "ProviderWorld.h"

#include "idl/jsonws/navigation/TrafficInfoExtension.h"
#include "idl/jsonws/navigation/TrafficInfoExtensionProvider.h"
#include "idl/testing/navigation/TrafficInfoExtension.h"

#include <gtest/gtest.h>

#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

using jsontext::parse;
namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace fake = ::qz::iface::testing::com::quellor::navigation;
using Provider = com::quellor::navigation::TrafficInfoExtensionProvider;
using World = ProviderWorld<Provider, fake::TrafficInfoExtensionFakeServer>;
using TIE = mgr::TrafficInfoExtension;
namespace V = mgr::TrafficInfoExtensionTypes;

TEST(TrafficInfoExtensionWire, NameTableHoldsEveryOperationAndAttribute) {
    World world;
    world.expectNameTable<fake::TrafficInfoExtensionWiring>(9, 11);
    EXPECT_EQ("com.quellor.navigation.TrafficInfoExtension", world.provider->getInterface());
}

const char* const DEFAULT_PAGE =
    R"({"history":0,"receptionTimeUTC":0,"kind":"FM_TOP","fmProgramNo":0,"pageNo":0,
        "isImportantPage":false})";

TEST(TrafficInfoExtensionWire, DefaultsBeforeAnyValue) {
    const struct {
        const char* signal;
        std::string args;
    } cases[] = {
        {"VicsSourceConnection", R"({"vicsSource":"INVALID","isConnected":false})"},
        {"TrafficDetourStatus", R"({"vicsDetourType":"NONE"})"},
        {"UpdateHistory", R"({"availablePagesHistory":[]})"},
        {"PageAvailable", std::string(R"({"availablePage":)") + DEFAULT_PAGE + "}"},
        {"EmergencyMessageLatestList", R"({"wideEmergencyMessageList":{"messageList":[],"totalCount":0}})"},
        {"DetourRouteData",
         R"({"detourRouteData":{"detourStatus":"INVALID","detourSourceFlags":0,
             "timeAdvantageAsSeconds":0,"distanceAdvantageAsCentimeters":0,"trigger":"INVALID",
             "detourReason":"INVALID"}})"},
        {"VicsSettings",
         R"({"vicsSettings":{"vicsDisplayTargetRoad":"ALL_ROADS","etc20ReceivingSound":false,
             "etc20SoundAutoPlay":false,"etc20ProbeInformation":false,"vicsDisplayTrafficJam":false,
             "vicsDisplayTrafficCongestion":false,"vicsDisplaySmoothTraffic":false,
             "vicsDisplayAccidentInfo":false,"vicsDisplayParkingInfo":false,"vicsDisplaySaPaInfo":false,
             "vicsFmInfoAreaAuto":false,"vicsFmInfoArea":{"Index":0,"Text":""},
             "vicsTrafficInfoDownloadWhenDestinationIsSet":false,"vicsTrafficUpdateTimeInSeconds":0,
             "vicsFmInfoAreaHistoryList":[],"vicsRealTimeTrafficMap":false}})"},
    };
    World world;
    auto queue = world.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        world.receive(queue, world.registration(c.signal, true));
        const auto replies = World::taken(queue);
        ASSERT_EQ(1u, replies.size());
        EXPECT_EQ(parse(std::string(R"({"type":"signal","component":"PelliumBL",
            "signal":"com.quellor.navigation.TrafficInfoExtension.)") + c.signal +
                        R"(","invalid":true,"args":)" + c.args + "}"),
                  parse(replies[0]));
    }
}

TEST(TrafficInfoExtensionWire, PageAndAreaSignals) {
    World world;
    auto queue = world.open();
    for (const char* signal : {"UpdatePage", "UpdateVicsFmInfoAreaList", "EmergencyMessageHistoryList"})
        world.receive(queue, world.registration(signal, false));
    TIE::UpdatePageStatus page;
    V::VicsPage& p = page.vicsPage;
    p.currentPage = {4000000000u, 18446744073709551615ull, V::VicsPageKind::BEACON_REQUIRED_TIME, 65535, 255, true};
    p.svgMsgData = "<svg/>";
    p.msgDataLen = 6;
    p.audioMessage = "Jam ahead";
    p.keyCodeMap.resize(1);
    p.keyCodeMap[0].keyCode = 3;
    p.keyCodeMap[0].selectPage.kind = V::VicsPageKind::FM_TEXT;
    p.disabledKeys = {1, 255};
    p.pagesInProgram = {0};
    p.pageAudioPlaying = true;
    p.requiredTime = {"A", "B", "10 min", {"C"}};
    p.highestPageInProgram = 9;
    p.fmStatusString = "NHK";
    world.server.push<TIE::UpdatePageAttribute>(page);
    TIE::UpdateVicsFmInfoAreaListStatus areas;
    areas.vicsFmInfoAreaList = {{1, "Kanto"}, {2, "Kansai"}};
    world.server.push<TIE::UpdateVicsFmInfoAreaListAttribute>(areas);
    TIE::EmergencyMessageHistoryListStatus history;
    history.wideEmergencyMessageList.messageList = {{"quake", "Caption", "Details", -1}};
    history.wideEmergencyMessageList.totalCount = 5;
    world.server.push<TIE::EmergencyMessageHistoryListAttribute>(history);
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(3u, replies.size());
    EXPECT_EQ(parse(R"({"vicsPage":{"currentPage":{"history":4000000000,
        "receptionTimeUTC":18446744073709551615,"kind":"BEACON_REQUIRED_TIME","fmProgramNo":65535,
        "pageNo":255,"isImportantPage":true},"svgMsgData":"<svg/>","msgDataLen":6,
        "audioMessage":"Jam ahead","keyCodeMap":[{"keyCode":3,"selectPage":{"history":0,
        "receptionTimeUTC":0,"kind":"FM_TEXT","fmProgramNo":0,"pageNo":0,"isImportantPage":false}}],
        "disabledKeys":[1,255],"pagesInProgram":[0],"pageAudioPlaying":true,
        "requiredTime":{"startPoint":"A","endPoint":"B","travelTime":"10 min","viaPoints":["C"]},
        "highestPageInProgram":9,"fmStatusString":"NHK"}})"),
              parse(replies[0])["args"]);
    EXPECT_EQ(parse(R"({"vicsFmInfoAreaList":[{"Index":1,"Text":"Kanto"},{"Index":2,"Text":"Kansai"}]})"),
              parse(replies[1])["args"]);
    EXPECT_EQ(parse(R"({"wideEmergencyMessageList":{"messageList":[{"kind":"quake","caption":"Caption",
        "details":"Details","indexInCompleteList":-1}],"totalCount":5}})"),
              parse(replies[2])["args"]);
}

std::string page(const std::string& fmProgramNo, const std::string& pageNo) {
    return R"({"selectPage":{"history":1,"receptionTimeUTC":2,"kind":"DSRC_MESSAGE",)"
           R"("fmProgramNo":)" + fmProgramNo + R"(,"pageNo":)" + pageNo + R"(,"isImportantPage":false}})";
}

TEST(TrafficInfoExtensionWire, RequestsAreReadOrRefused) {
    struct Case {
        const char* method;
        std::string args;
        bool issued;
    };
    const Case cases[] = {
        {"RequestHistory", "null", true},
        {"RequestPage", page("65535", "255"), true},
        {"RequestPage", page("65536", "1"), false},
        {"RequestPage", page("1", "256"), false},
        {"UpdateMasterSwitchTrafficSettings", R"({"Traffic":true})", true},
        {"UpdateMasterSwitchTrafficSettings", R"({"Traffic":1})", false},
        {"UpdateMasterSwitchTrafficSettings", R"({"traffic":true})", false},
        {"GetTrafficMasterSettingStatus", "{}", true},
    };
    World world;
    world.server.setAutoAnswer(1);
    auto queue = world.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.args);
        world.server.clearEvents();
        world.receive(queue, world.request(c.method, ",\"args\":" + c.args + ",\"token\":2"));
        const auto replies = World::taken(queue);
        ASSERT_EQ(1u, replies.size());
        const Json::Value reply = parse(replies[0]);
        if (c.issued) {
            EXPECT_EQ("result", reply["type"].asString());
            EXPECT_EQ(1u, world.server.events().size());
        } else {
            EXPECT_EQ("InvalidArguments", reply["builtinError"].asString());
            EXPECT_TRUE(world.server.events().empty());
        }
    }
}

// The master switch's flags: "Traffic" in, "isChanged" and "IsOn" out.
TEST(TrafficInfoExtensionWire, MasterSwitchResults) {
    World world;
    auto queue = world.open();
    world.receive(queue, world.request("UpdateMasterSwitchTrafficSettings", R"(,"args":{"Traffic":true},"token":1)"));
    world.receive(queue, world.request("GetTrafficMasterSettingStatus", R"(,"token":2)"));
    EXPECT_TRUE(world.server.answer<TIE::UpdateMasterSwitchTrafficSettingsOperation>(
        1, [](TIE::UpdateMasterSwitchTrafficSettingsRecord& r) {
            r.m_Result.isChanged = true;
            return r.m_Argument.Traffic;
        }));
    EXPECT_TRUE(world.server.answer<TIE::GetTrafficMasterSettingStatusOperation>(
        1, [](TIE::GetTrafficMasterSettingStatusRecord& r) {
            r.m_Result.IsOn = true;
            return true;
        }));
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(2u, replies.size());
    EXPECT_EQ(parse(R"({"type":"result","component":"PelliumBL",
        "method":"com.quellor.navigation.TrafficInfoExtension.UpdateMasterSwitchTrafficSettings",
        "token":1,"args":{"isChanged":true}})"),
              parse(replies[0]));
    EXPECT_EQ(parse(R"({"type":"result","component":"PelliumBL",
        "method":"com.quellor.navigation.TrafficInfoExtension.GetTrafficMasterSettingStatus",
        "token":2,"args":{"IsOn":true}})"),
              parse(replies[1]));
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
