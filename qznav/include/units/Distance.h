#pragma once

// A distance in one of the units that the display rules know. The kind (the variant's index)
// is part of the value: kilometres are held as float and centimetres as int32, the others as
// double, exactly as the engine and the HMI hand them over.

#include <boost/variant.hpp>
#include <cstdint>

namespace qz {
namespace nav {
namespace units {
namespace rounding {
namespace distance {

struct Meters {
    double value = 0.0;
};
struct Kilometers {
    float value = 0.0f;
};
struct Feet {
    double value = 0.0;
};
struct Yards {
    double value = 0.0;
};
struct Miles {
    double value = 0.0;
};
struct QuarterMiles {
    double value = 0.0;
};
struct Centimeters {
    int32_t value = 0;
};

// The order of the alternatives is the kind index and must not change.
typedef boost::variant<Meters, Kilometers, Feet, Yards, Miles, QuarterMiles, Centimeters> Distance;

// The distance in metres.
double toMeters(const Distance& distance);

}  // namespace distance
}  // namespace rounding
}  // namespace units
}  // namespace nav
}  // namespace qz
