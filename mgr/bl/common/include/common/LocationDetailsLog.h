#pragma once

// The dump of a location's details as a controller publishes them: one line per detail, then
// the location type, the motorway status, the coordinate and the destination-memory alias.
// Contents, names and the coordinate are personal: they appear by size and kind. The callers
// give the three values as their lines print them (names or numbers).

#include "idl/mgr/common/InfoTypes.h"
#include "log/Context.h"

#include <string>

namespace bl {
namespace mgr {
namespace common {

void logLocationDetails(const qz::base::log::Context& log,
                        const ::qz::iface::mgr::com::quellor::navigation::InfoTypes::LocationDetailInfos& details,
                        const std::string& locationType, const std::string& motorwaySelectionStatus,
                        const std::string& destinationMemoryEntryCategory);

}  // namespace common
}  // namespace mgr
}  // namespace bl
