// HomeTile's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers, each record by exactly its keys and the kinds of their values,
// and each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/framework/HomeTile.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace hometiletables {

namespace mgr = ::qz::iface::mgr::com::quellor::framework;
namespace sdk = ::qz::sdk::com::quellor::framework;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(HomeTileTypes::ListItemType,
            {{"DEFAULT", 0}, {"TRAFFIC", 1}, {"FUEL", 2}, {"REST", 3}, {"RECENT", 4},
             {"COMMUTE_HOME", 5}, {"COMMUTE_WORK", 6}, {"COMMUTE_OTHER", 7}}),
    WIRE_NAMES(HomeTileTypes::ButtonType,
            {{"DEFAULT", 0}, {"HOME", 1}, {"HOME_ADD", 2}, {"SEARCH", 3}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::HomeTile::SelectListItemStatus,
            {{"listItemType", Name}, {"coordinate", Obj}}),
    WIRE_KEYS_OF(mgr::HomeTile::SelectButtonStatus, {{"buttonType", Name}}),
};

TEST(HomeTileWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(HomeTileWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace hometiletables
}  // namespace
