/*
 * The text overloads bring their value to metres and hand it to the inherited convert(), so
 * rounding and formatting start from one unit whatever the caller passed. The display overload
 * leaves the unit to convertToDisplay(). Table name and country go to the base class unchanged.
 */
#include "units/DistanceConverterMetric.h"

namespace qz {
namespace nav {
namespace units {
namespace rounding {
namespace distance {

DistanceConverterMetric::DistanceConverterMetric(const std::string& tableName,
                                                 const std::string& country)
    : DistanceConverterBase(tableName, country) {}

bool DistanceConverterMetric::toText(const Meters& distance, std::string& text) const {
    return convert(distance.value, text);
}

bool DistanceConverterMetric::toText(const Kilometers& distance, std::string& text) const {
    // The factor is a double, so the product is formed in double: 1.5 km arrives as 1500.0.
    return convert(distance.value * 1e3, text);
}

bool DistanceConverterMetric::toText(const Centimeters& distance, std::string& text) const {
    return convert(distance.value * 0.01, text);
}

bool DistanceConverterMetric::toText(const Feet& distance, std::string& text) const {
    return convert(distance.value * 0.3048, text);
}

bool DistanceConverterMetric::toText(const Yards& distance, std::string& text) const {
    return convert(distance.value * 0.9144, text);
}

bool DistanceConverterMetric::toText(const Miles& distance, std::string& text) const {
    return convert(distance.value * 1609.344, text);
}

bool DistanceConverterMetric::toDisplayDistance(const Distance& distance, Distance& display) const {
    // Not scaled here: the variant goes on with its own unit still in it.
    return convertToDisplay(distance, display);
}

}  // namespace distance
}  // namespace rounding
}  // namespace units
}  // namespace nav
}  // namespace qz
