#pragma once

// A WGS-84 position as two fixed-point integers (longitude, then latitude; one unit is
// 360 / 2^32 degree), the form in which BL controllers pass positions around and store them.
// Offers degree and radian views, the Tokyo datum, Japanese grid-square (mesh) codes, a
// degrees-minutes-seconds text and the great-circle distance and heading to another position.
// Every int32 pair is a position: (0, 0), on the equator and the prime meridian, included.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "units/Heading.h"

namespace qz {
namespace nav {
namespace geo {

// Linear datum shifts between the Tokyo datum and WGS-84, in degrees; each is the exact
// inverse of the other.
void tokyoToWgs84(double longitude, double latitude, double& outLongitude, double& outLatitude);
void wgs84ToTokyo(double longitude, double latitude, double& outLongitude, double& outLatitude);

class GeoPos {
public:
    static constexpr double DEGREES_TO_UNITS = 11930464.711111112;     // 2^32 / 360
    static constexpr double UNITS_TO_DEGREES = 8.381903171539307e-8;   // 360 / 2^32
    static constexpr double UNITS_TO_RADIANS = 1.4629180792671596e-9;  // 2 pi / 2^32

    GeoPos() = default;
    // Degrees are truncated toward zero and saturate at the int32 limits (+180 degrees is held
    // as 2147483647 units); a not-a-number coordinate is held as 0.
    GeoPos(double longitudeDegrees, double latitudeDegrees);
    static GeoPos fromUnits(int32_t longitude, int32_t latitude);
    // Units as a real number, truncated toward zero and saturated at the int32 limits;
    // not-a-number gives 0.
    static int32_t unitsOf(double units);

    // From Tokyo-datum degrees, shifted to WGS-84.
    static GeoPos fromTokyoDatum(double longitude, double latitude);
    // From a six-digit second-level grid-square code and offsets inside the square in units of
    // 1/10000 of its width (x) and height (y).
    static GeoPos fromMeshCode(uint32_t code, uint32_t x, uint32_t y);

    double getLongitude() const { return longitude * UNITS_TO_DEGREES; }
    double getLatitude() const { return latitude * UNITS_TO_DEGREES; }
    double getLongitudeRad() const { return longitude * UNITS_TO_RADIANS; }
    double getLatitudeRad() const { return latitude * UNITS_TO_RADIANS; }

    void toTokyoDatum(double& longitude, double& latitude) const;
    // The grid square holding the position and the offsets inside it; a position west or south
    // of the grid's origin gives band 0 and offset 0 rather than a wrapped number.
    void toMeshCode(uint32_t& code, uint16_t& x, uint16_t& y) const;

    // "%f %f": longitude then latitude in degrees.
    std::string toString() const;
    // 139°30'0"E, 35°30'0"N: whole seconds, hemisphere letters instead of signs.
    std::string toDmsString() const;

    // Initial heading and great-circle distance in metres to target. Between two identical
    // positions the distance is 0 and the heading 0.
    void distanceAndHeadingTo(const GeoPos& target, units::Heading& heading,
                              double& distance) const;
    void headingAndDistanceTo(const GeoPos& target, double& heading, double& distance) const;

    bool operator==(const GeoPos& other) const {
        return longitude == other.longitude && latitude == other.latitude;
    }
    bool operator!=(const GeoPos& other) const { return !(*this == other); }

    int32_t longitude = 0;
    int32_t latitude = 0;
};

// A position with a third component (an altitude): the two GeoPos units and the third value
// in hundredths, truncated toward zero and saturated like the units.
struct GeoPos3D {
    GeoPos3D() = default;
    GeoPos3D(double longitudeDegrees, double latitudeDegrees, double altitude);

    bool operator==(const GeoPos3D& other) const {
        return position == other.position && altitude == other.altitude;
    }
    bool operator!=(const GeoPos3D& other) const { return !(*this == other); }

    GeoPos position;
    int32_t altitude = 0;
};

// "(" longitude "," latitude ")" in degrees, with the stream's number formatting.
std::ostream& operator<<(std::ostream& out, const GeoPos& position);

}  // namespace geo
}  // namespace nav
}  // namespace qz
