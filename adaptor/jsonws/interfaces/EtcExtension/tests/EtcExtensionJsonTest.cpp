// EtcExtension over JSON against a recording fake of the manager-side interface: the 16-bit and
// 8-bit arguments, the capitalised keys, results and the placeholders of forced registrations,
// and values that leave as the record holds them.

#include "ProviderCases.h"

#include "idl/jsonws/navigation/EtcExtension.h"
#include "idl/jsonws/navigation/EtcExtensionProvider.h"
#include "idl/testing/navigation/EtcExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, EtcExtension);
using Etc = mgr::EtcExtension;
namespace types = mgr::EtcExtensionTypes;

const std::string DATE = "{\"day\":0,\"month\":0,\"year\":0}";
const std::string BASIC_INFORMATION =
    "{\"etcBasicInformation\":{\"ASLId\":\"\",\"dsrcSetUp\":false,\"etcDate\":" + DATE +
    ",\"etcExpirationDateResult\":\"RESULT_OK\",\"etcSetUp\":false,\"identificationCode\":\"\","
    "\"manufacturer\":\"\",\"serialNumber\":\"\",\"softwareVersion\":\"\",\"unitManagementNumber\":\"\","
    "\"unitRegistrationNumber\":\"\"}}";

TEST(EtcExtensionJson, NameTableHoldsEveryOperationAndAttribute) {
    Cases::expectNameTable<fake::EtcExtensionWiring>(6, 5, "com.quellor.navigation.EtcExtension");
}

TEST(EtcExtensionJson, RequestArgumentsAreReadOrRefusedAsInvalid) {
    using History = Etc::RequestEtcUsageDataHistoryListOperation;
    using LogSwitch = Etc::SetEtcLogSwitchOperation;
    using Settings = Etc::UpdateEtcSettingsOperation;
    using LogPath = Etc::GetEtcLogPathOperation;
    using Basic = Etc::RequestEtcBasicInformationOperation;
    using Cancel = Etc::CancelEtcUsageDataHistoryListRequestOperation;
    const std::string path = "{\"EtcLogPath\":\"\"}";
    const std::string switched = "{\"SetLogSwitchResult\":false}";
    Cases::expectRequests({
        {"16-bit bounds", "RequestEtcUsageDataHistoryList", "{\"startIndex\":65535,\"numElements\":0}",
         Cases::answered<History>, "{startIndex=65535, numElements=0}", ""},
        {"16-bit overflow", "RequestEtcUsageDataHistoryList", "{\"startIndex\":65536,\"numElements\":0}",
         nullptr, "", ""},
        {"negative index", "RequestEtcUsageDataHistoryList", "{\"startIndex\":-1,\"numElements\":0}", nullptr,
         "", ""},
        {"index as text", "RequestEtcUsageDataHistoryList", "{\"startIndex\":\"1\",\"numElements\":0}",
         nullptr, "", ""},
        {"count missing", "RequestEtcUsageDataHistoryList", "{\"startIndex\":1}", nullptr, "", ""},
        {"largest level", "SetEtcLogSwitch", "{\"EtcLogSwitch\":true,\"EtcLogLevel\":255}",
         Cases::answered<LogSwitch>, "{EtcLogSwitch=true, EtcLogLevel=255}", switched},
        {"level overflow", "SetEtcLogSwitch", "{\"EtcLogSwitch\":true,\"EtcLogLevel\":256}", nullptr, "", ""},
        {"switch as number", "SetEtcLogSwitch", "{\"EtcLogSwitch\":1,\"EtcLogLevel\":1}", nullptr, "", ""},
        {"keys in lower case", "SetEtcLogSwitch", "{\"etcLogSwitch\":true,\"etcLogLevel\":1}", nullptr, "",
         ""},
        {"whole settings", "UpdateEtcSettings",
         "{\"settings\":{\"noCardWarningEnabled\":true,\"cardForgettingWarningEnabled\":false,"
         "\"voiceAnnounceEnabled\":true}}",
         Cases::answered<Settings>,
         "{settings={noCardWarningEnabled=true, cardForgettingWarningEnabled=false, voiceAnnounceEnabled=true}}",
         ""},
        {"settings lacking a flag", "UpdateEtcSettings",
         "{\"settings\":{\"noCardWarningEnabled\":true,\"cardForgettingWarningEnabled\":false}}", nullptr, "",
         ""},
        {"path, no args", "GetEtcLogPath", "", Cases::answered<LogPath>, "{}", path},
        {"path, null args", "GetEtcLogPath", "null", Cases::answered<LogPath>, "{}", path},
        {"path, unrelated keys", "GetEtcLogPath", "{\"x\":1}", Cases::answered<LogPath>, "{}", path},
        {"path, array args", "GetEtcLogPath", "[]", nullptr, "", ""},
        {"basic information", "RequestEtcBasicInformation", "{}", Cases::answered<Basic>, "{}",
         BASIC_INFORMATION},
        {"cancel", "CancelEtcUsageDataHistoryListRequest", "null", Cases::answered<Cancel>, "{}",
         "{\"cancelResult\":false}"},
        {"cancel, array args", "CancelEtcUsageDataHistoryListRequest", "[1]", nullptr, "", ""},
    });
}

TEST(EtcExtensionJson, ForcedRegistrationBeforeAnyValueGetsTheDefaultValue) {
    Cases::expectPlaceholders({
        {"EtcUsageDataHistoryCompleted",
         "{\"etcUsageDataHistoryList\":{\"etcUsageDataEntries\":[],\"listStatus\":\"STATUS_OK\","
         "\"totalHistoryDataCount\":0}}"},
        {"TollGateIndicationInformation", "{\"tollGateIndicationInformation\":\"NO_PASSAGE\"}"},
        {"EtcTollFee", "{\"etcTollFee\":{\"date\":" + DATE +
                           ",\"fee\":0,\"feeString\":\"\",\"time\":{\"hour\":0,\"minute\":0,\"second\":0}}}"},
        {"EtcStatusInformation", "{\"etcStatusInformation\":\"NONE\"}"},
        {"EtcSettingInformation",
         "{\"etcExtensionSetting\":{\"cardForgettingWarningEnabled\":false,\"noCardWarningEnabled\":false,"
         "\"voiceAnnounceEnabled\":false}}"},
    });
}

TEST(EtcExtensionJson, ValuesLeaveAsTheRecordHoldsThem) {
    World world;
    auto queue = world.open();
    for (const char* name : {"EtcUsageDataHistoryCompleted", "TollGateIndicationInformation", "EtcStatusInformation"})
        world.receive(queue, world.registration(name, false));

    // The total counts the whole history, not the entries of this page.
    types::EtcUsageDataHistoryList page;
    page.listStatus = types::EtcListStatus::STATUS_NO_CARD;
    page.totalHistoryDataCount = 65535;
    world.server.push<Etc::EtcUsageDataHistoryCompletedAttribute>(Etc::EtcUsageDataHistoryCompletedStatus{page});
    page.listStatus = types::EtcListStatus::STATUS_OK;
    page.etcUsageDataEntries.resize(1);
    types::EtcUsageDataEntry& entry = page.etcUsageDataEntries[0];
    entry.entranceGate = "In";
    entry.entranceRoadName = "R1";
    entry.etcEntranceSectionStatus = types::EtcSectionStatus::FLAT_RATE;
    entry.exitGate = "Out";
    entry.exitRoadName = "R2";
    entry.etcExitSectionStatus = types::EtcSectionStatus::NO_GATE_NAME;
    entry.tollFee.date = types::EtcDate{2026, 12, 28};
    entry.tollFee.time = types::EtcTime{23, 59, 1};
    entry.tollFee.feeString = "1,200";
    entry.tollFee.fee = -1200;
    world.server.push<Etc::EtcUsageDataHistoryCompletedAttribute>(Etc::EtcUsageDataHistoryCompletedStatus{page});
    // Values without a name leave as empty names.
    world.server.push<Etc::TollGateIndicationInformationAttribute>(
        Etc::TollGateIndicationInformationStatus{types::TollGateIndicationInformation::PASSAGE_UNKNOWN});
    world.server.push<Etc::TollGateIndicationInformationAttribute>(
        Etc::TollGateIndicationInformationStatus{static_cast<types::TollGateIndicationInformation>(26)});
    world.server.push<Etc::EtcStatusInformationAttribute>(
        Etc::EtcStatusInformationStatus{static_cast<types::EtcStatusInformation>(9)});
    world.settle();
    EXPECT_EQ((Lines{
                  Cases::signal("EtcUsageDataHistoryCompleted",
                                "{\"etcUsageDataHistoryList\":{\"etcUsageDataEntries\":[],"
                                "\"listStatus\":\"STATUS_NO_CARD\",\"totalHistoryDataCount\":65535}}",
                                false),
                  Cases::signal("EtcUsageDataHistoryCompleted",
                                "{\"etcUsageDataHistoryList\":{\"etcUsageDataEntries\":[{\"entranceGate\":\"In\","
                                "\"entranceRoadName\":\"R1\",\"etcEntranceSectionStatus\":\"FLAT_RATE\","
                                "\"etcExitSectionStatus\":\"NO_GATE_NAME\",\"exitGate\":\"Out\","
                                "\"exitRoadName\":\"R2\","
                                "\"tollFee\":{\"date\":{\"day\":28,\"month\":12,\"year\":2026},\"fee\":-1200,"
                                "\"feeString\":\"1,200\",\"time\":{\"hour\":23,\"minute\":59,\"second\":1}}}],"
                                "\"listStatus\":\"STATUS_OK\",\"totalHistoryDataCount\":65535}}",
                                false),
                  Cases::signal("TollGateIndicationInformation",
                                "{\"tollGateIndicationInformation\":\"PASSAGE_UNKNOWN\"}", false),
                  Cases::signal("TollGateIndicationInformation", "{\"tollGateIndicationInformation\":\"\"}", false),
                  Cases::signal("EtcStatusInformation", "{\"etcStatusInformation\":\"\"}", false),
              }),
              World::taken(queue));
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
