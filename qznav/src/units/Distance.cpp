/*
 * Converts a distance in any of seven units to metres, with a visitor choosing the factor by the
 * unit's type.
 */
#include "units/Distance.h"

namespace qz {
namespace nav {
namespace units {
namespace rounding {
namespace distance {
namespace {

// A unit in the variant without a matching overload here fails to compile. Two quarter miles, for
// example, give 2 * 402.336 = 804.672 m.
struct MetersOf : boost::static_visitor<double> {
    double operator()(const Meters& d) const { return d.value; }
    double operator()(const Kilometers& d) const { return d.value * 1000.0; }
    double operator()(const Feet& d) const { return d.value * 0.3048; }
    double operator()(const Yards& d) const { return d.value * 0.9144; }
    double operator()(const Miles& d) const { return d.value * 1609.344; }
    double operator()(const QuarterMiles& d) const { return d.value * 402.336; }
    double operator()(const Centimeters& d) const { return d.value * 0.01; }
};

}  // namespace

double toMeters(const Distance& distance) { return boost::apply_visitor(MetersOf(), distance); }

}  // namespace distance
}  // namespace rounding
}  // namespace units
}  // namespace nav
}  // namespace qz
