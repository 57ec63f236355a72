// WrapperPopupControl's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers, each record by exactly its keys and the kinds of their values,
// and each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/framework/WrapperPopupControl.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace wrapperpopupcontroltables {

namespace mgr = ::qz::iface::mgr::com::quellor::framework;
namespace sdk = ::qz::sdk::com::quellor::framework;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(WrapperPopupControlTypes::SPECIAL_POPUP_TYPE,
            {{"SPECIAL_POPUP_TYPE_DS_FATIGUED", 0}, {"SPECIAL_POPUP_TYPE_DS_HIGHLY_FATIGUED", 1},
             {"SPECIAL_POPUP_TYPE_DS_UNRESPONSIVE", 2},
             {"SPECIAL_POPUP_TYPE_DS_UNRESPONSIVE_4_SEC", 3},
             {"SPECIAL_POPUP_TYPE_DS_UNKNOWN_SPEEDOMETER", 4},
             {"SPECIAL_POPUP_TYPE_DS_UNKNOWN_CAMERA", 5},
             {"SPECIAL_POPUP_TYPE_DS_UNKNOWN_SUNGLASSES", 6},
             {"SPECIAL_POPUP_TYPE_PITCH_WARNING", 7}, {"SPECIAL_POPUP_TYPE_ROLL_WARNING", 8},
             {"SPECIAL_POPUP_TYPE_PITCH_ROLL_WARNING", 9},
             {"SPECIAL_POPUP_TYPE_LOW_TRACTION_LAUNCH", 10},
             {"SPECIAL_POPUP_TYPE_TURN_AUTO_MESSAGE_1", 11},
             {"SPECIAL_POPUP_TYPE_TURN_AUTO_MESSAGE_2", 12}, {"SPECIAL_POPUP_TYPE_OPTIMIZING", 13},
             {"SPECIAL_POPUP_TYPE_ANNOUNCEMENT", 14}, {"SPECIAL_POPUP_TYPE_CCD", 15},
             {"SPECIAL_POPUP_TYPE_CONNECTED_1_DEVICE", 16},
             {"SPECIAL_POPUP_TYPE_CONNECTED_2_DEVICE", 17},
             {"SPECIAL_POPUP_TYPE_SPEECH_NOT_YET_AVAILABLE", 18}, {"SPECIAL_POPUP_TYPE_MAX", 19}}),
    WIRE_NAMES(WrapperPopupControlTypes::POPUP_TYPE,
            {{"POPUP_TYPE_ALERT", 0}, {"POPUP_TYPE_POPUP", 1}, {"POPUP_TYPE_NOTIFICATION", 2},
             {"POPUP_TYPE_INCOMINGCALL", 3}}),
    WIRE_NAMES(WrapperPopupControlTypes::POPUP_SIDE_TYPE,
            {{"POPUP_SIDE_TYPE_NONE", 0}, {"POPUP_SIDE_TYPE_ONEBUTTON", 1},
             {"POPUP_SIDE_TYPE_TWOBUTTON", 2}, {"POPUP_SIDE_TYPE_PROGRESS", 3}}),
    WIRE_NAMES(WrapperPopupControlTypes::POPUP_SIZE,
            {{"POPUP_SIZE_SMALL", 0}, {"POPUP_SIZE_MEDIUM", 1}, {"POPUP_SIZE_LARGE", 2},
             {"POPUP_SIZE_FULL", 3}}),
    WIRE_NAMES(WrapperPopupControlTypes::POPUP_RESPONSE,
            {{"POPUP_RESPONSE_OK", 0}, {"POPUP_RESPONSE_FAIL", 1}, {"POPUP_RESPONSE_INVALID", 2},
             {"POPUP_RESPONSE_PENDING", 3}, {"POPUP_RESPONSE_DENIED", 4}}),
    WIRE_NAMES(WrapperPopupControlTypes::POPUP_RESULT,
            {{"POPUP_RESULT_CLOSE", 0}, {"POPUP_RESULT_BUTTON1", 1}, {"POPUP_RESULT_BUTTON2", 2},
             {"POPUP_RESULT_BUTTON3", 3}, {"POPUP_RESULT_TIMEOUT", 4}}),
    WIRE_NAMES(WrapperPopupControlTypes::POPUP_DISPLAY_STATUS,
            {{"POPUP_DISPLAY_STATUS_FOREGROUND", 0}, {"POPUP_DISPLAY_STATUS_BACKGROUND", 1},
             {"POPUP_DISPLAY_STATUS_HIDE", 2}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::WrapperPopupControl::RequestShowPopupArg,
            {{"clientSessionID", UInt}, {"ePopupType", Name}, {"ePopupSideType", Name},
             {"ePopupSize", Name}, {"popupContext", Str}, {"priority", UInt}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::RequestHidePopupArg,
            {{"clientSessionID", UInt}, {"handle", UInt}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::RequestUpdatePopupArg,
            {{"clientSessionID", UInt}, {"handle", UInt}, {"popupContext", Str}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::RequestShowSpecialPopupArg,
            {{"clientSessionID", UInt}, {"eSpecialPopupType", Name}, {"popupContext", Str},
             {"priority", UInt}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupTitleArg, {{"title", Str}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupContentArg, {{"content", Str}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupButtonArg, {{"buttonText", Str}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupCheckBoxArg,
            {{"checkBoxText", Str}, {"isChecked", Bool}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupImageArg, {{"imagePath", Str}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupTimerArg, {{"timeoutCount", UInt}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupInfoArg, {{"informationText", Str}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::StartPopupJSONContextArg, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::FinishPopupJSONContextArg, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::GetPopupContextArg, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::GetPopupContextRes, {{"popupContext", Str}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::RequestShowPopupRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::RequestHidePopupRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::RequestUpdatePopupRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::RequestShowSpecialPopupRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::StartPopupJSONContextRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::FinishPopupJSONContextRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupTitleRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupContentRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupButtonRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupCheckBoxRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupImageRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupTimerRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::AddJSONPopupInfoRes, {}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::ResponseShowPopupStatus,
            {{"clientSessionID", UInt}, {"handle", UInt}, {"ePopupResponse", Name}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::ResponseHidePopupStatus,
            {{"clientSessionID", UInt}, {"handle", UInt}, {"ePopupResponse", Name}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::ResponseUpdatePopupStatus,
            {{"clientSessionID", UInt}, {"handle", UInt}, {"ePopupResponse", Name}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::NotifyPopupResultStatus,
            {{"clientSessionID", UInt}, {"handle", UInt}, {"ePopupResult", Name},
             {"isChecked", Bool}}),
    WIRE_KEYS_OF(mgr::WrapperPopupControl::NotifyStatusChangedStatus,
            {{"clientSessionID", UInt}, {"handle", UInt}, {"ePopupDisplayStatus", Name}}),
};

TEST(WrapperPopupControlWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(WrapperPopupControlWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace wrapperpopupcontroltables
}  // namespace
