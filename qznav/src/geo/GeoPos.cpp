/*
 * Converts positions between degrees, 32-bit integer units, the Tokyo datum, mesh codes and text,
 * and computes great-circle distance and heading. Degrees are scaled and truncated to units once,
 * when a position is built, and later calculations start from the degrees or radians read back
 * from those units. Mesh codes are laid out on Tokyo degrees, so decoding shifts to WGS84 before
 * storing and encoding shifts back before splitting. The unit and mesh conversions bound a double
 * in one of two helpers before casting it to an integer.
 */
#include "geo/GeoPos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

namespace qz {
namespace nav {
namespace geo {
namespace {

constexpr double EARTH_DIAMETER = 12734889.314;  // metres, twice a radius of 6367444.657 m
constexpr double RADIANS_TO_DEGREES = 57.29577951308232;
constexpr double PI = 3.14159265358979323846;

// Truncates toward zero and saturates at the int32 limits; not-a-number gives 0.
int32_t toInt32(double units) {
    // Not-a-number has to be caught first: it fails both comparisons below and would reach the
    // cast, which is undefined for values an int32 cannot hold.
    if (std::isnan(units)) return 0;
    if (units >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (units <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(units);
}

// 90 degrees give 1073741824 units; 180 degrees would give 2147483648, one more than int32 holds,
// and are stored as 2147483647.
int32_t degreesToUnits(double degrees) { return toInt32(degrees * GeoPos::DEGREES_TO_UNITS); }

// Truncates toward zero; negative and not-a-number values give 0 and values beyond the range
// the largest unsigned, so that odd positions give odd codes rather than undefined ones.
uint32_t toUnsigned(double value) {
    // The negated comparison is also true for not-a-number, which a plain value <= 0.0 would let
    // through.
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

std::string dmsPart(double value, char positive, char negative) {
    char letter = positive;
    if (value < 0.0) {
        value = -value;
        letter = negative;
    }
    // Rounding to whole seconds comes before the split so that a carry reaches minutes and
    // degrees: 9.99997 degrees are 35999.9 seconds, become 36000 and print as 10, 0 and 0.
    const double seconds = std::round(value * 3600.0);
    const long whole = static_cast<long>(seconds);
    char text[64];
    std::snprintf(text, sizeof text, "%ld\xC2\xB0%ld'%ld\"%c", static_cast<long>(seconds / 3600.0),
                  static_cast<long>(seconds / 60.0) % 60, whole % 60, letter);
    return text;
}

}  // namespace

// The inputs are copies, so the outputs may be the same variables the caller passed in. Tokyo
// 139.625, 35.5 becomes about 139.6218, 35.5032.
void tokyoToWgs84(double longitude, double latitude, double& outLongitude, double& outLatitude) {
    outLongitude = longitude * 0.999916957 - latitude * 4.6038e-5 + 0.01004;
    outLatitude = latitude * 0.99989305 + longitude * 1.7464e-5 + 0.0046017;
}

void wgs84ToTokyo(double longitude, double latitude, double& outLongitude, double& outLatitude) {
    const double dl = longitude - 0.01004;
    const double db = latitude - 0.0046017;
    // The divisor is the determinant of the forward matrix.
    outLongitude = (db * 4.6038e-5 + dl * 0.99989305) / 0.9998100166854564;
    outLatitude = (db * 0.999916957 - dl * 1.7464e-5) / 0.9998100166854564;
}

GeoPos::GeoPos(double longitudeDegrees, double latitudeDegrees)
    : longitude(degreesToUnits(longitudeDegrees)), latitude(degreesToUnits(latitudeDegrees)) {}

GeoPos3D::GeoPos3D(double longitudeDegrees, double latitudeDegrees, double altitude)
    : position(longitudeDegrees, latitudeDegrees), altitude(toInt32(altitude * 100.0)) {}

int32_t GeoPos::unitsOf(double units) { return toInt32(units); }

GeoPos GeoPos::fromUnits(int32_t longitude, int32_t latitude) {
    GeoPos position;
    position.longitude = longitude;
    position.latitude = latitude;
    return position;
}

GeoPos GeoPos::fromTokyoDatum(double longitude, double latitude) {
    double wgsLongitude = 0.0;
    double wgsLatitude = 0.0;
    tokyoToWgs84(longitude, latitude, wgsLongitude, wgsLatitude);
    return GeoPos(wgsLongitude, wgsLatitude);
}

GeoPos GeoPos::fromMeshCode(uint32_t code, uint32_t x, uint32_t y) {
    // 533945 splits into bands 53 and 39, row 4 and column 5: longitude 100 + 39 + 0.625 =
    // 139.625, latitude 35.3333 + 0.3333 = 35.6667.
    const uint32_t latitudeBand = code / 10000;
    const uint32_t longitudeBand = (code / 100) % 100;
    const uint32_t row = (code % 100) / 10;
    const uint32_t column = code % 10;
    const double tokyoLongitude = 100.0 + longitudeBand + column * 0.125 + x * 0.125 / 10000.0;
    const double tokyoLatitude =
        latitudeBand * 2.0 / 3.0 + row / 12.0 + y * 0.08333333333333333 / 10000.0;
    return fromTokyoDatum(tokyoLongitude, tokyoLatitude);
}

void GeoPos::toTokyoDatum(double& outLongitude, double& outLatitude) const {
    wgs84ToTokyo(getLongitude(), getLatitude(), outLongitude, outLatitude);
}

void GeoPos::toMeshCode(uint32_t& code, uint16_t& x, uint16_t& y) const {
    double tokyoLongitude = 0.0;
    double tokyoLatitude = 0.0;
    toTokyoDatum(tokyoLongitude, tokyoLatitude);

    // u and v in units of 1/120 degree; a square is 120 / 8 wide and 80 / 8 high.
    double u = (tokyoLongitude - 100.0) * 120.0;
    double v = tokyoLatitude * 120.0;
    // Tokyo 139.6875, 35.7 gives u = 4762.5 and v = 4284. Bands 39 and 53 leave 82.5 and 44,
    // column 5 and row 4 leave 7.5 and 4, and the offsets come to 5000 and 4000. A negative u or v
    // gives 0 for its band, square and offset.
    uint32_t longitudeBand = toUnsigned(u) / 120;
    uint32_t latitudeBand = toUnsigned(v) / 80;
    u -= 120.0 * longitudeBand;
    v -= 80.0 * latitudeBand;
    uint32_t column = toUnsigned(u) / 15;
    uint32_t row = toUnsigned(v) / 10;
    uint32_t offsetX = toUnsigned((u - 15.0 * column) * 80000.0 / 120.0 + 0.5);
    uint32_t offsetY = toUnsigned((v - 10.0 * row) * 120000.0 / 120.0 + 0.5);

    // An offset that rounds up to the full square belongs to the next square.
    if (offsetX == 10000) {
        offsetX = 0;
        if (column == 7) {
            column = 0;
            ++longitudeBand;
        } else {
            ++column;
        }
    }
    if (offsetY == 10000) {
        offsetY = 0;
        if (row == 7) {
            row = 0;
            ++latitudeBand;
        } else {
            ++row;
        }
    }
    // After the carry both offsets are at most 9999, so the narrowing loses nothing.
    x = static_cast<uint16_t>(offsetX);
    y = static_cast<uint16_t>(offsetY);
    code = latitudeBand * 10000 + longitudeBand * 100 + row * 10 + column;
}

std::string GeoPos::toString() const {
    char text[30];
    std::snprintf(text, sizeof text, "%f %f", getLongitude(), getLatitude());
    return text;
}

std::string GeoPos::toDmsString() const {
    return dmsPart(getLongitude(), 'E', 'W') + ", " + dmsPart(getLatitude(), 'N', 'S');
}

void GeoPos::distanceAndHeadingTo(const GeoPos& target, units::Heading& heading,
                                  double& distance) const {
    const double lat1 = getLatitudeRad();
    const double lat2 = target.getLatitudeRad();
    const double deltaLongitude = target.getLongitudeRad() - getLongitudeRad();

    // Rounding can push the cosine of (nearly) identical positions just past 1, where acos has
    // no value; the clamp keeps such distances at 0.
    double cosC = std::cos(lat1) * std::cos(lat2) * std::cos(deltaLongitude) +
                  std::sin(lat1) * std::sin(lat2);
    cosC = std::max(-1.0, std::min(1.0, cosC));
    distance = std::acos(cosC) * EARTH_DIAMETER * 0.5;

    // By the spherical law of cosines e is the cosine of the heading at this position; the square
    // root is the sine of the angle between the two positions.
    double e =
        (std::sin(lat2) - std::sin(lat1) * cosC) / (std::cos(lat1) * std::sqrt(1.0 - cosC * cosC));
    float h = 0.0f;
    // e is 0/0 only when there is no direction to speak of (the same position); north then.
    if (!std::isnan(e)) {
        e = std::max(-1.0, std::min(1.0, e));
        h = static_cast<float>(std::acos(e) * RADIANS_TO_DEGREES);
        // acos yields only 0 to 180 degrees, so the side comes from the longitude difference,
        // which is not wrapped: 179.5 to -179.5 gives -359 degrees and stays east, the way back
        // gives 359 and turns west. Heading then folds -90 into 270.
        if ((deltaLongitude > -PI && deltaLongitude < 0.0) || deltaLongitude > PI) h = -h;
    }
    heading = units::Heading(h);
}

void GeoPos::headingAndDistanceTo(const GeoPos& target, double& heading, double& distance) const {
    units::Heading local;
    double localDistance = 0.0;
    distanceAndHeadingTo(target, local, localDistance);
    // The value has passed through the float in Heading, so the double carries float precision
    // only.
    heading = local.getValue();
    distance = localDistance;
}

std::ostream& operator<<(std::ostream& out, const GeoPos& position) {
    return out << "(" << position.getLongitude() << "," << position.getLatitude() << ")";
}

}  // namespace geo
}  // namespace nav
}  // namespace qz
