// NavMiddleware's records and enumerations on the JSON wire, whole: each enumeration by exactly
// its names and numbers, the favourite by exactly its keys and the kinds of their values, and
// each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/navigation/NavMiddleware.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace navmiddlewaretables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

// Each row pairs an enumerator's wire name with its number, and the numbers aren't interchangeable
// between enumerations: 1 is BACKGROUND in Navi_Fore_Back but FORE in Navi_FgBg_State.
// System_Theme starts at 1, so 0 has no name; NavMiddlewareWireTest pushes a theme of 0 and
// expects it to be written as an empty string.
const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(NavMiddlewareInfos::Navi_Fore_Back, {{"FOREGROUND", 0}, {"BACKGROUND", 1}}),
    WIRE_NAMES(NavMiddlewareInfos::Navi_FgBg_State, {{"STARTED", 0}, {"FORE", 1}, {"BACK", 2}}),
    WIRE_NAMES(NavMiddlewareInfos::Window_Disp_Mode,
            {{"DISP_HALF_TOP", 0}, {"DISP_FULL_SCREEN", 1}, {"DISP_HIDDEN", 2}}),
    WIRE_NAMES(NavMiddlewareInfos::System_Language,
            {{"LANGUAGE_EN", 0}, {"LANGUAGE_VN", 1}, {"LANGUAGE_RU", 2}}),
    WIRE_NAMES(NavMiddlewareInfos::System_Theme, {{"THEME_1", 1}, {"THEME_2", 2}, {"THEME_3", 3}}),
    WIRE_NAMES(NavMiddlewareInfos::Vehicle_Type,
            {{"EV", 0}, {"HEV", 1}, {"PHEV", 2}, {"BEV", 3}, {"FUEL", 4}}),
};

// The key is spelled "longtitude" on the wire, and the JSON texts in NavMiddlewareWireTest use the
// same spelling, so correcting it here alone would break the match. The coordinates are Real while
// seqNO is a signed integer.
const wiretables::Row kRecords[] = {
    WIRE_KEYS(NavMiddlewareInfos::Favorite_Info,
            {{"seqNO", SInt}, {"name", Str}, {"longtitude", Real}, {"latitude", Real}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::NavMiddleware::SetNavFgBgArg, {{"NaviForeBack", Name}}),
    WIRE_KEYS_OF(mgr::NavMiddleware::SetNavWindowDispModeArg, {{"windowDispMode", Name}}),
    WIRE_KEYS_OF(mgr::NavMiddleware::SetCallNumberArg, {{"callNumber", Str}}),
    WIRE_KEYS_OF(mgr::NavMiddleware::RequestBeepArg, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::HeartBeatArg, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::GetFgBgStateArg, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::IPCFinishArg, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NaviHalfScreenFinishArg, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NaviFullScreenFinishArg, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NaviInactiveArg, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::SetNavFgBgRes, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::SetNavWindowDispModeRes, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::SetCallNumberRes, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::RequestBeepRes, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::HeartBeatRes, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::GetFgBgStateRes, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::IPCFinishRes, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NaviHalfScreenFinishRes, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NaviFullScreenFinishRes, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NaviInactiveRes, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NotifyNaviFgBgToNaviStatus, {{"naviForeBack", Name}}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NotifyNaviFgBgStateStatus, {{"naviForeBack", Name}}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NotifySystemLanguageStatus, {{"systemLanguage", Name}}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NotifySystemThemeStatus, {{"systemTheme", Name}}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NotifyRestoreFactorySettingsStatus, {}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NotifyRestoreSettingsStatus, {{"restored", Bool}}),
    WIRE_KEYS_OF(mgr::NavMiddleware::DisplayModeOfSystemStatus, {{"windowDispMode", Name}}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NotifyResidualMileageStatus,
            {{"vehicleType", Name}, {"residualMileage", SInt}, {"isLowerPower", Bool}}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NotifyFavoriteRouteCalcStatus, {{"favorite", Obj}}),
    WIRE_KEYS_OF(mgr::NavMiddleware::NotifyConnectedStatus, {}),
};

// An enumerator that is added, renamed or renumbered needs its row in kEnumerations changed along
// with it.
TEST(NavMiddlewareWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

// The favourite's inner keys are listed in kRecords because the NotifyFavoriteRouteCalcStatus row
// in kMessages describes "favorite" merely as an Obj.
TEST(NavMiddlewareWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

// Key case matters: the request SetNavFgBg uses "NaviForeBack", while the two signals use
// "naviForeBack". A Name entry doesn't say which enumeration is meant: NotifyNaviFgBgToNavi
// defaults to FOREGROUND and NotifyNaviFgBgState to STARTED under the same key, which
// NavMiddlewareWireTest pins down. An empty list stands for a message without fields, as with all
// ten results; the state asked for by GetFgBgState therefore arrives as a signal.
TEST(NavMiddlewareWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace navmiddlewaretables
}  // namespace
