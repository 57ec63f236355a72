#pragma once

// The detour lengths the jam-ahead list offers: section "IVI" key "detour_length_in_m" of the
// product configuration, one entry per listed value in metres, with the label the HMI shows
// ("500 m", "2 km"). Filled at the route controller's start; main manager's agent only.

#include "common/BLLogContext.h"

#include <cstdint>
#include <map>
#include <string>

namespace bl {
namespace mgr {
namespace route {

class ConfigFromIni {
public:
    struct DetourEntry {
        std::int32_t lengthCm = 0;
        std::string label;
    };
    using DetourTable = std::map<std::uint32_t, DetourEntry>;

    ConfigFromIni();
    virtual ~ConfigFromIni() = default;

    // Replaces the table with what the configuration lists now; empty without the key. A value
    // that is no number is a length of 0.
    void readDetourMappingTable();
    const DetourTable& detourMappingTable() const { return m_detourMappingTable; }

private:
    common::BLLogContext m_logContext;
    DetourTable m_detourMappingTable;
};

}  // namespace route
}  // namespace mgr
}  // namespace bl
