#pragma once

// Air distance and heading between two positions, and the 16-point compass name of a heading,
// for the location-input, destination-memory and POI lists. Stateless.

#include <string>

#include "geo/GeoPos.h"

namespace bl {
namespace mgr {
namespace common {

class BLDistanceAndHeadingCalculator {
public:
    // Number of compass points; also the index given for a heading that names none.
    static constexpr int COMPASS_POINTS = 16;

    // Initial heading in degrees [0, 360) and great-circle distance in metres.
    static void calculate(const qz::nav::geo::GeoPos& from, const qz::nav::geo::GeoPos& to,
                          double& heading, double& distance);

    // The point whose sector starts at or below the heading: floor(heading / 22.5), so 0 up to
    // 22.5 degrees is north. Headings are not wrapped: 360 gives 16, which names no point, and so
    // does a heading that is not a number.
    static int toCompassPoint(double heading);

    // "NORTH", "NORTH_NORTH_EAST", ... "NORTH_NORTH_WEST"; empty outside 0..15.
    static std::string compassPointName(int index);
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
