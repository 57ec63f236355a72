/*
 * Writes one location's details to the given context as a block of debug lines. The texts that
 * could show a place, namely the line contents and the alias name, go out by size and the
 * coordinate by kind, while type names, statuses and categories are written as they are.
 */
#include "common/LocationDetailsLog.h"

#include "common/LogPrivacy.h"

namespace bl {
namespace mgr {
namespace common {

void logLocationDetails(const qz::base::log::Context& log,
                        const ::qz::iface::mgr::com::quellor::navigation::InfoTypes::LocationDetailInfos& details,
                        const std::string& locationType, const std::string& motorwaySelectionStatus,
                        const std::string& destinationMemoryEntryCategory) {
    log.debug(" LocationDetails:");
    log.debug("    locationDetails list");
    for (const auto& line : details.locationDetails) {
        // The enum is cast because a printf-style %d needs a plain int.
        log.debug("       type=%d, typeName='%s', content='%s'", static_cast<int>(line.type),
                  line.typeName.c_str(), sizeOf(line.content).c_str());
    }
    log.debug("    locationType=%s", locationType.c_str());
    log.debug("    motorwaySelectionStatus=%s", motorwaySelectionStatus.c_str());
    // Both placeholders come out alike, since positionKind is given the same latitude and
    // longitude pair each time.
    log.debug("    coordinate valid=%d, latitude=%s, longitude=%s", details.coordinateValid ? 1 : 0,
              positionKind(details.coordinate.latitude, details.coordinate.longitude),
              positionKind(details.coordinate.latitude, details.coordinate.longitude));
    log.debug("    destinationMemoryAliasInfo valid=%d, name='%s', destinationMemoryEntryCategory=%s",
              details.destinationMemoryAliasInfoValid ? 1 : 0,
              sizeOf(details.destinationMemoryAliasInfo.name).c_str(),
              destinationMemoryEntryCategory.c_str());
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
