#pragma once

// What the BL calls to show a distance to the driver: the distance rounded to the step of its
// range and written with the unit and number format of that range. Implemented by
// DistanceConverterMetric; search sessions and the POI controller each own one.

#include <string>

#include "units/Distance.h"

namespace qz {
namespace nav {
namespace units {
namespace rounding {
namespace distance {

class IDistanceConverter {
public:
    virtual ~IDistanceConverter() = default;

    // Each fills text and returns true, or returns false with text untouched when no rule
    // covers the distance.
    virtual bool toText(const Meters& distance, std::string& text) const = 0;
    virtual bool toText(const Kilometers& distance, std::string& text) const = 0;
    virtual bool toText(const Centimeters& distance, std::string& text) const = 0;
    virtual bool toText(const Feet& distance, std::string& text) const = 0;
    virtual bool toText(const Yards& distance, std::string& text) const = 0;
    virtual bool toText(const Miles& distance, std::string& text) const = 0;
    // The rounded distance in its display unit, without text; false when no rule covers it.
    virtual bool toDisplayDistance(const Distance& distance, Distance& display) const = 0;
};

}  // namespace distance
}  // namespace rounding
}  // namespace units
}  // namespace nav
}  // namespace qz
