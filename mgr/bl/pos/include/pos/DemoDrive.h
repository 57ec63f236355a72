#pragma once

// Where the vehicle is when the engine's positioning reports nothing: a fixed position, or in
// demo mode a drive along a closed route of waypoints at the demo speed. Pure arithmetic, so
// that it can be tested without an engine.

#include <cstdint>
#include <vector>

namespace bl {
namespace mgr {
namespace pos {

struct PositionSample {
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    double heading = 0.0;    // degrees clockwise from north, [0, 360)
    double speedKmh = 0.0;
    bool moving = false;
};

struct GeoPoint {
    double latitude;
    double longitude;
};

class DemoDrive {
public:
    // The fixed default position (Ulm, heading east) and the demo route around it.
    DemoDrive();

    // Range checks of positions given from outside: latitude within [-90, 90], longitude within
    // [-180, 180], a finite heading.
    static bool isValid(double latitude, double longitude, double heading);

    // Sets the fixed position (and, in demo mode, where the drive starts again); false and no
    // change for an invalid one.
    bool setFixedPosition(double latitude, double longitude, double heading);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setSuspended(bool suspended) { m_suspended = suspended; }
    bool isSuspended() const { return m_suspended; }
    // Demo speed in km/h, at most MAX_SPEED_KMH.
    void setSpeedKmh(double speed);
    double speedKmh() const { return m_speedKmh; }
    // Starts the route again from its first waypoint.
    void restart();

    // Moves on by the given time (in demo mode, not suspended) and returns the position.
    PositionSample advance(double seconds);
    PositionSample current() const;

    static constexpr double MAX_SPEED_KMH = 250.0;

private:
    static double bearing(const GeoPoint& from, const GeoPoint& to);
    static double distanceMetres(const GeoPoint& from, const GeoPoint& to);

    std::vector<GeoPoint> m_route;
    PositionSample m_fixed;
    bool m_active = false;
    bool m_suspended = false;
    double m_speedKmh = 50.0;
    // Position on the route: the leg (from waypoint m_leg to the next) and metres along it.
    std::size_t m_leg = 0;
    double m_alongLeg = 0.0;
};

}  // namespace pos
}  // namespace mgr
}  // namespace bl
