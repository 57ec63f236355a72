#pragma once

// How a log line names personal data without writing it (the rule: mgr/bl/README.md, "Personal
// data in the log"): a text by its size, a place by its kind. The line keeps its words.

#include "geo/GeoPos.h"

#include <string>

namespace bl {
namespace mgr {
namespace common {

// "<12 bytes>".
inline std::string sizeOf(const std::string& text) {
    return "<" + std::to_string(text.size()) + " bytes>";
}

// "<position>" for a place, "<no position>" where both values are 0.
inline const char* positionKind(double latitude, double longitude) {
    return latitude == 0 && longitude == 0 ? "<no position>" : "<position>";
}
inline const char* positionKind(const qz::nav::geo::GeoPos& position) {
    return position.latitude == 0 && position.longitude == 0 ? "<no position>" : "<position>";
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
