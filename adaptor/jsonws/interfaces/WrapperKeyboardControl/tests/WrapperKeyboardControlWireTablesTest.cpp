// WrapperKeyboardControl's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers, each record by exactly its keys and the kinds of their values,
// and each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/framework/WrapperKeyboardControl.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace wrapperkeyboardcontroltables {

namespace mgr = ::qz::iface::mgr::com::quellor::framework;
namespace sdk = ::qz::sdk::com::quellor::framework;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(WrapperKeyboardControlTypes::KEYBOARD_TYPE,
            {{"KEYBOARD_TYPE_QWERTY", 0}, {"KEYBOARD_TYPE_QWERTY_NUMBER", 1},
             {"KEYBOARD_TYPE_MAX", 2}}),
    WIRE_NAMES(WrapperKeyboardControlTypes::KEYBOARD_RESPONSE,
            {{"KEYBOARD_RESPONSE_OK", 0}, {"KEYBOARD_RESPONSE_FAIL", 1},
             {"KEYBOARD_RESPONSE_DENIED", 2}, {"KEYBOARD_RESPONSE_MAX", 3}}),
    WIRE_NAMES(WrapperKeyboardControlTypes::KEYBOARD_RESULT,
            {{"KEYBOARD_RESULT_DONE", 0}, {"KEYBOARD_RESULT_CANCEL", 1},
             {"KEYBOARD_RESULT_MAX", 2}}),
    WIRE_NAMES(WrapperKeyboardControlTypes::E_KEYBOARD_CANDIDATE_DATA_TYPE,
            {{"E_KEYBOARD_CANDIDATE_DATA_TYPE_TEXT", 0},
             {"E_KEYBOARD_CANDIDATE_DATA_TYPE_ICON_TEXT", 1},
             {"E_KEYBOARD_CANDIDATE_DATA_TYPE_MAX", 2}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::RequestShowKeyboardArg,
            {{"eKeyboardType", Name}, {"preFilledText", Str}, {"defaultText", Str},
             {"maxLength", UInt}}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::ResponseCandidateInfoArg,
            {{"userInputID", UInt}, {"candidateSessionID", UInt}, {"suggestionCount", UInt},
             {"userInputText", Str}, {"suggestionResultContext", Str}}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::ResponseCandidateListArg,
            {{"candidateSessionID", UInt}, {"userInputText", Str}, {"startIndex", UInt},
             {"endIndex", UInt}, {"candidateListContext", Str}}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::AddJSONKeyboardCandidateDataTypeArg,
            {{"candidateDataType", Name}}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::AddJSONKeyboardCandidateData1Arg, {{"text", Str}}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::AddJSONKeyboardCandidateData2Arg,
            {{"iconPath", Str}, {"text", Str}}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::RequestHideKeyboardArg, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::StartKeyboardJSONContextArg, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::FinishKeyboardJSONContextArg, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::StartJSONKeyboardArrayForamtArg, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::EndJSONKeyboardArrayForamtArg, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::GetKeyboardContextArg, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::GetKeyboardContextRes, {{"keyboardContext", Str}}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::RequestShowKeyboardRes, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::RequestHideKeyboardRes, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::ResponseCandidateInfoRes, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::ResponseCandidateListRes, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::StartKeyboardJSONContextRes, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::FinishKeyboardJSONContextRes, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::StartJSONKeyboardArrayForamtRes, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::EndJSONKeyboardArrayForamtRes, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::AddJSONKeyboardCandidateDataTypeRes, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::AddJSONKeyboardCandidateData1Res, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::AddJSONKeyboardCandidateData2Res, {}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::ResponseShowKeyboardStatus,
            {{"eKeyboardResponse", Name}}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::ResponseHideKeyboardStatus,
            {{"eKeyboardResponse", Name}}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::NotifyKeyboardResultStatus,
            {{"eKeyboardResult", Name}, {"userInputText", Str}}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::RequestCandidateInfoStatus,
            {{"inputID", UInt}, {"userInputText", Str}}),
    WIRE_KEYS_OF(mgr::WrapperKeyboardControl::RequestCandidateListStatus,
            {{"candidateSessionID", UInt}, {"userInputText", Str}, {"startIndex", UInt},
             {"endIndex", UInt}}),
};

TEST(WrapperKeyboardControlWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(WrapperKeyboardControlWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace wrapperkeyboardcontroltables
}  // namespace
