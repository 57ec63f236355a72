/*
 * Turns the configured detour lengths into a table of centimetres and display labels, keyed by the
 * position of each value in the configuration. A reading starts from an empty table, so it can be
 * repeated, and a missing key leaves the table empty.
 */
#include "route/ConfigFromIni.h"

#include "config/Configuration.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace bl {
namespace mgr {
namespace route {

ConfigFromIni::ConfigFromIni() : m_logContext("bl::mgr::route::ConfigFromIni", 3343) {}

void ConfigFromIni::readDetourMappingTable() {
    m_logContext.debug("read DetourMappingTable From 'qz_vorel.ini' file");
    m_detourMappingTable.clear();
    // The section's keys compare without regard to letter case.
    const auto values = ::qz::base::config::Configuration::getSection("IVI").getValues();
    const auto found = values.find("detour_length_in_m");
    if (found == values.end() || !found->second) {
        m_logContext.debug("can't find detour_length_in_m in 'qz_vorel.ini' file");
        return;
    }
    const ::qz::base::config::Value& value = *found->second;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The 0 is the fallback for a value that is no number; such a value still takes its place
        // in the table.
        const std::uint32_t metres = value.asUInt(i, 0);
        // The label drops the remainder while the length keeps it: 2500 becomes "2 km" with 250000
        // cm.
        const bool km = metres >= 1000;
        char label[32];
        std::snprintf(label, sizeof label, "%d %s", static_cast<int>(km ? metres / 1000 : metres),
                      km ? "km" : "m");
        // Beyond what a route can be long anyway: the longest length there is.
        const std::uint64_t lengthCm = std::uint64_t{metres} * 100;
        m_detourMappingTable[static_cast<std::uint32_t>(i)] = {
            static_cast<std::int32_t>(std::min<std::uint64_t>(lengthCm, INT32_MAX)), label};
    }
    m_logContext.debug("m_detourMappingTable size = %zu", m_detourMappingTable.size());
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
