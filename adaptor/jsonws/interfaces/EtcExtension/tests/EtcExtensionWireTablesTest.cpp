// EtcExtension's records and enumerations on the JSON wire, whole: each enumeration by exactly
// its names and numbers, each record by exactly its keys and the kinds of their values, and each
// request's, result's and signal's "args" by exactly its keys, as the interface's JSON tables
// list them (WireTables.h).

#include "idl/jsonws/navigation/EtcExtension.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace etcextensiontables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(EtcExtensionTypes::EtcExpirationDateResult,
            {{"RESULT_OK", 0}, {"RESULT_NO_ETC_SETUP", 1}, {"RESULT_NO_INSERT_CARD", 2},
             {"RESULT_ERROR", 3}}),
    WIRE_NAMES(EtcExtensionTypes::EtcSectionStatus,
            {{"NORMAL", 0}, {"FLAT_RATE", 1}, {"NO_GATE_NAME", 2}}),
    WIRE_NAMES(EtcExtensionTypes::EtcListStatus,
            {{"STATUS_OK", 0}, {"STATUS_ERROR", 1}, {"STATUS_NO_CARD", 2}}),
    WIRE_NAMES(EtcExtensionTypes::EtcStatusInformation,
            {{"NONE", 0}, {"SETUP_OK", 1}, {"SETUP_ERROR", 2}, {"NO_ETC_CARD", 3},
             {"CARD_CONFIRMED", 4}, {"CARD_EJECTED", 5}, {"CARD_READ_ERROR", 6},
             {"CARD_EXPIRED", 7}, {"CARD_ERROR", 8}}),
    WIRE_NAMES(EtcExtensionTypes::TollGateIndicationInformation,
            {{"NO_PASSAGE", 0}, {"PASSAGE_IN_CHARGE", 1}, {"PASSAGE_NO_CHARGE", 2},
             {"PASSAGE_IN_CHARGE_STOP", 3}, {"PASSAGE_NO_CHARGE_STOP", 4},
             {"PASSAGE_IN_CHARGE_NO_ETC_GATE", 5}, {"PASSAGE_NO_CHARGE_NO_ETC_GATE", 6},
             {"PASSAGE_IN_CHARGE_AVAILABLE_ETC_GATE", 7},
             {"PASSAGE_NO_CHARGE_AVAILABLE_ETC_GATE", 8},
             {"PASSAGE_IN_CHARGE_TO_RIGHT_NO_ETC_GATE", 9},
             {"PASSAGE_NO_CHARGE_TO_RIGHT_NO_ETC_GATE", 10},
             {"PASSAGE_IN_CHARGE_TO_RIGHT_AVAILABLE_ETC_GATE", 11},
             {"PASSAGE_NO_CHARGE_TO_RIGHT_AVAILABLE_ETC_GATE", 12},
             {"PASSAGE_IN_CHARGE_TO_LEFT_NO_ETC_GATE", 13},
             {"PASSAGE_NO_CHARGE_TO_LEFT_NO_ETC_GATE", 14},
             {"PASSAGE_IN_CHARGE_TO_LEFT_AVAILABLE_ETC_GATE", 15},
             {"PASSAGE_NO_CHARGE_TO_LEFT_AVAILABLE_ETC_GATE", 16},
             {"PASSAGE_IN_CHARGE_TO_CENTER_NO_ETC_GATE", 17},
             {"PASSAGE_NO_CHARGE_TO_CENTER_NO_ETC_GATE", 18},
             {"PASSAGE_IN_CHARGE_TO_CENTER_AVAILABLE_ETC_GATE", 19},
             {"PASSAGE_NO_CHARGE_TO_CENTER_AVAILABLE_ETC_GATE", 20},
             {"PASSAGE_IN_CHARGE_CRAWL_NO_ETC_GATE", 21},
             {"PASSAGE_NO_CHARGE_CRAWL_NO_ETC_GATE", 22},
             {"PASSAGE_IN_CHARGE_CRAWL_AVAILABLE_ETC_GATE", 23},
             {"PASSAGE_NO_CHARGE_CRAWL_AVAILABLE_ETC_GATE", 24}, {"PASSAGE_UNKNOWN", 25}}),
};

const wiretables::Row kRecords[] = {
    WIRE_KEYS(EtcExtensionTypes::EtcBasicInformation,
            {{"unitManagementNumber", Str}, {"unitRegistrationNumber", Str}, {"manufacturer", Str},
             {"serialNumber", Str}, {"softwareVersion", Str}, {"identificationCode", Str},
             {"ASLId", Str}, {"etcSetUp", Bool}, {"dsrcSetUp", Bool}, {"etcDate", Obj},
             {"etcExpirationDateResult", Name}}),
    WIRE_KEYS(EtcExtensionTypes::EtcDate, {{"year", UInt}, {"month", UInt}, {"day", UInt}}),
    WIRE_KEYS(EtcExtensionTypes::EtcTime, {{"hour", UInt}, {"minute", UInt}, {"second", UInt}}),
    WIRE_KEYS(EtcExtensionTypes::EtcTollFee,
            {{"date", Obj}, {"time", Obj}, {"feeString", Str}, {"fee", SInt}}),
    WIRE_KEYS(EtcExtensionTypes::EtcUsageDataEntry,
            {{"entranceGate", Str}, {"entranceRoadName", Str}, {"etcEntranceSectionStatus", Name},
             {"exitGate", Str}, {"exitRoadName", Str}, {"etcExitSectionStatus", Name},
             {"tollFee", Obj}}),
    WIRE_KEYS(EtcExtensionTypes::EtcUsageDataHistoryList,
            {{"listStatus", Name}, {"etcUsageDataEntries", Arr}, {"totalHistoryDataCount", UInt}}),
    WIRE_KEYS(EtcExtensionTypes::EtcExtensionSettings,
            {{"noCardWarningEnabled", Bool}, {"cardForgettingWarningEnabled", Bool},
             {"voiceAnnounceEnabled", Bool}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::EtcExtension::RequestEtcBasicInformationArg, {}),
    WIRE_KEYS_OF(mgr::EtcExtension::RequestEtcUsageDataHistoryListArg,
            {{"startIndex", UInt}, {"numElements", UInt}}),
    WIRE_KEYS_OF(mgr::EtcExtension::CancelEtcUsageDataHistoryListRequestArg, {}),
    WIRE_KEYS_OF(mgr::EtcExtension::UpdateEtcSettingsArg, {{"settings", Obj}}),
    WIRE_KEYS_OF(mgr::EtcExtension::SetEtcLogSwitchArg,
            {{"EtcLogSwitch", Bool}, {"EtcLogLevel", UInt}}),
    WIRE_KEYS_OF(mgr::EtcExtension::GetEtcLogPathArg, {}),
    WIRE_KEYS_OF(mgr::EtcExtension::RequestEtcBasicInformationRes, {{"etcBasicInformation", Obj}}),
    WIRE_KEYS_OF(mgr::EtcExtension::RequestEtcUsageDataHistoryListRes, {}),
    WIRE_KEYS_OF(mgr::EtcExtension::CancelEtcUsageDataHistoryListRequestRes,
            {{"cancelResult", Bool}}),
    WIRE_KEYS_OF(mgr::EtcExtension::UpdateEtcSettingsRes, {}),
    WIRE_KEYS_OF(mgr::EtcExtension::SetEtcLogSwitchRes, {{"SetLogSwitchResult", Bool}}),
    WIRE_KEYS_OF(mgr::EtcExtension::GetEtcLogPathRes, {{"EtcLogPath", Str}}),
    WIRE_KEYS_OF(mgr::EtcExtension::EtcUsageDataHistoryCompletedStatus,
            {{"etcUsageDataHistoryList", Obj}}),
    WIRE_KEYS_OF(mgr::EtcExtension::TollGateIndicationInformationStatus,
            {{"tollGateIndicationInformation", Name}}),
    WIRE_KEYS_OF(mgr::EtcExtension::EtcTollFeeStatus, {{"etcTollFee", Obj}}),
    WIRE_KEYS_OF(mgr::EtcExtension::EtcStatusInformationStatus, {{"etcStatusInformation", Name}}),
    WIRE_KEYS_OF(mgr::EtcExtension::EtcSettingInformationStatus, {{"etcExtensionSetting", Obj}}),
};

TEST(EtcExtensionWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(EtcExtensionWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

TEST(EtcExtensionWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace etcextensiontables
}  // namespace
