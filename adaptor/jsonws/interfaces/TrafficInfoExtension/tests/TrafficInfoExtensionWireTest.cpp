// TrafficInfoExtension on the wire: signal, request and result texts typed from the interface's
// JSON tables, against the provider on the whole road with a recording fake of the manager side.

#include "JsonText.h"
#include "ProviderCases.h"

#include "idl/jsonws/navigation/TrafficInfoExtension.h"
#include "idl/jsonws/navigation/TrafficInfoExtensionProvider.h"
#include "idl/testing/navigation/TrafficInfoExtension.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, TrafficInfoExtension);
using TIE = mgr::TrafficInfoExtension;
namespace V = mgr::TrafficInfoExtensionTypes;

TEST(TrafficInfoExtensionWire, NameTableHoldsEveryOperationAndAttribute) {
    Cases::expectNameTable<fake::TrafficInfoExtensionWiring>(9, 11, "com.quellor.navigation.TrafficInfoExtension");
}

const char* const DEFAULT_PAGE =
    R"({"history":0,"receptionTimeUTC":0,"kind":"FM_TOP","fmProgramNo":0,"pageNo":0,
        "isImportantPage":false})";

TEST(TrafficInfoExtensionWire, DefaultsBeforeAnyValue) {
    Cases::expectParsedPlaceholders({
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
    });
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
    Cases::expectIssuedOrRefused({
        {"RequestHistory", "null", true},
        {"RequestPage", page("65535", "255"), true},
        {"RequestPage", page("65536", "1"), false},
        {"RequestPage", page("1", "256"), false},
        {"UpdateMasterSwitchTrafficSettings", R"({"Traffic":true})", true, R"({"isChanged":false})"},
        {"UpdateMasterSwitchTrafficSettings", R"({"Traffic":1})", false},
        {"UpdateMasterSwitchTrafficSettings", R"({"traffic":true})", false},
        {"GetTrafficMasterSettingStatus", "{}", true, R"({"IsOn":false})"},
    });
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
}  // namespace qz::iface::adaptor::jsonws::test
