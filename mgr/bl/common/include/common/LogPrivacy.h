#pragma once

// How a log line names personal data without writing it (the rule: mgr/bl/README.md, the
// skeleton's log line): a text by its size, a place by its kind. The line keeps its words.

#include "geo/GeoPos.h"

#include <string>

namespace bl {
namespace mgr {
namespace common {

// "<12 bytes>".
inline std::string sizeOf(const std::string& text) {
    return "<" + std::to_string(text.size()) + " bytes>";
}

// "<coordinate>" for one degree value of a place, "0" for 0 (none).
inline const char* coordinateKind(double degrees) { return degrees == 0 ? "0" : "<coordinate>"; }

// "<coordinate>" for a place, "0" where both values are 0 (no place).
inline const char* positionKind(double latitude, double longitude) {
    return latitude == 0 && longitude == 0 ? "0" : "<coordinate>";
}
inline const char* positionKind(const qz::nav::geo::GeoPos& position) {
    return position.latitude == 0 && position.longitude == 0 ? "0" : "<coordinate>";
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
