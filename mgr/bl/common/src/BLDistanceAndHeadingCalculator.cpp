#include "common/BLDistanceAndHeadingCalculator.h"

#include <climits>
#include <cmath>

namespace bl {
namespace mgr {
namespace common {
namespace {

const char* const COMPASS_NAMES[BLDistanceAndHeadingCalculator::COMPASS_POINTS] = {
    "NORTH", "NORTH_NORTH_EAST", "NORTH_EAST", "EAST_NORTH_EAST",
    "EAST",  "EAST_SOUTH_EAST",  "SOUTH_EAST", "SOUTH_SOUTH_EAST",
    "SOUTH", "SOUTH_SOUTH_WEST", "SOUTH_WEST", "WEST_SOUTH_WEST",
    "WEST",  "WEST_NORTH_WEST",  "NORTH_WEST", "NORTH_NORTH_WEST",
};

}  // namespace

void BLDistanceAndHeadingCalculator::calculate(const qz::nav::geo::GeoPos& from,
                                               const qz::nav::geo::GeoPos& to, double& heading,
                                               double& distance) {
    from.headingAndDistanceTo(to, heading, distance);
}

int BLDistanceAndHeadingCalculator::toCompassPoint(double heading) {
    const double sector = std::floor(heading / 22.5);
    // Not a number, or too far out for an int: no compass point rather than an undefined one.
    if (!(sector >= INT_MIN && sector <= INT_MAX)) return COMPASS_POINTS;
    return static_cast<int>(sector);
}

std::string BLDistanceAndHeadingCalculator::compassPointName(int index) {
    if (index < 0 || index >= COMPASS_POINTS) return std::string();
    return COMPASS_NAMES[index];
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
