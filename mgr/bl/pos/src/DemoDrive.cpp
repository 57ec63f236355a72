/*
 * Simulates a vehicle position, either a fixed point or a drive round a closed route. The drive's
 * state is a cursor: the index of the current leg and the metres covered on it. advance moves the
 * cursor by elapsed time and speed, and current turns it into position, heading and speed without
 * changing it. While the drive is inactive, current returns the fixed point instead.
 */
#include "pos/DemoDrive.h"

#include <algorithm>
#include <cmath>

namespace bl {
namespace mgr {
namespace pos {

namespace {
const double PI = 3.14159265358979323846;
const double EARTH_RADIUS_M = 6371000.0;
double radians(double degrees) { return degrees * PI / 180.0; }
double degrees(double radians) { return radians * 180.0 / PI; }
}  // namespace

DemoDrive::DemoDrive()
    : m_route{{48.3984, 9.9916}, {48.4010, 10.0010}, {48.3960, 10.0060}, {48.3930, 9.9950}} {
    m_fixed.latitude = m_route.front().latitude;
    m_fixed.longitude = m_route.front().longitude;
    m_fixed.heading = 90.0;
}

// The heading needs only to be finite, since setFixedPosition folds it into one turn.
bool DemoDrive::isValid(double latitude, double longitude, double heading) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::isfinite(heading) &&
           latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

bool DemoDrive::setFixedPosition(double latitude, double longitude, double heading) {
    if (!isValid(latitude, longitude, heading)) return false;
    m_fixed.latitude = latitude;
    m_fixed.longitude = longitude;
    // fmod keeps the sign, so negative results are lifted by a full turn: 450 becomes 90, and -90
    // becomes 270.
    double h = std::fmod(heading, 360.0);
    if (h < 0) h += 360.0;
    m_fixed.heading = h;
    return true;
}

// Switching on starts at the first route point again, even if the drive was already active. Either
// way a suspension is lifted.
void DemoDrive::setActive(bool active) {
    m_active = active;
    m_suspended = false;
    if (active) restart();
}

void DemoDrive::setSpeedKmh(double speed) {
    // NaN must be caught before std::min, which would pass it through. Infinity also ends as 0,
    // not as the maximum.
    if (!std::isfinite(speed) || speed < 0) speed = 0;
    m_speedKmh = std::min(speed, MAX_SPEED_KMH);
}

void DemoDrive::restart() {
    m_leg = 0;
    m_alongLeg = 0.0;
}

double DemoDrive::bearing(const GeoPoint& from, const GeoPoint& to) {
    const double phi1 = radians(from.latitude), phi2 = radians(to.latitude);
    const double dl = radians(to.longitude - from.longitude);
    const double y = std::sin(dl) * std::cos(phi2);
    const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dl);
    // atan2 yields -180 to 180 degrees, with 0 as north and 90 as east; west comes out as -90 and
    // is returned as 270.
    double b = degrees(std::atan2(y, x));
    return b < 0 ? b + 360.0 : b;
}

double DemoDrive::distanceMetres(const GeoPoint& from, const GeoPoint& to) {
    // Equirectangular: exact enough for legs of a few hundred metres.
    const double x = radians(to.longitude - from.longitude) *
                     std::cos(radians((from.latitude + to.latitude) / 2));
    const double y = radians(to.latitude - from.latitude);
    return std::sqrt(x * x + y * y) * EARTH_RADIUS_M;
}

PositionSample DemoDrive::advance(double seconds) {
    if (m_active && !m_suspended && seconds > 0 && m_speedKmh > 0) {
        // 36 km/h for 2 seconds is 36 / 3.6 * 2 = 20 metres.
        double metres = m_speedKmh / 3.6 * seconds;
        // Bounded: a whole lap at most per step.
        for (std::size_t i = 0; i <= m_route.size() && metres > 0; ++i) {
            const GeoPoint& from = m_route[m_leg];
            const GeoPoint& to = m_route[(m_leg + 1) % m_route.size()];
            const double left = distanceMetres(from, to) - m_alongLeg;
            // Strictly less, so reaching a point exactly moves on to the next leg and m_alongLeg
            // stays below the leg's length. With 20 metres to go and 15 left, the cursor lands 5
            // metres into the next leg. Metres remaining after the last pass are dropped.
            if (metres < left) {
                m_alongLeg += metres;
                metres = 0;
            } else {
                metres -= left;
                m_leg = (m_leg + 1) % m_route.size();
                m_alongLeg = 0;
            }
        }
    }
    return current();
}

PositionSample DemoDrive::current() const {
    if (!m_active) return m_fixed;
    const GeoPoint& from = m_route[m_leg];
    const GeoPoint& to = m_route[(m_leg + 1) % m_route.size()];
    const double length = distanceMetres(from, to);
    // The check avoids dividing by zero when two neighbouring route points are equal.
    const double t = length > 0 ? m_alongLeg / length : 0.0;
    PositionSample s;
    s.latitude = from.latitude + (to.latitude - from.latitude) * t;
    s.longitude = from.longitude + (to.longitude - from.longitude) * t;
    s.heading = bearing(from, to);
    // A suspended drive keeps its place on the route but reports standing still with speed 0.
    s.moving = !m_suspended && m_speedKmh > 0;
    s.speedKmh = s.moving ? m_speedKmh : 0.0;
    return s;
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
