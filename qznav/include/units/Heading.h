#pragma once

// A compass heading in degrees, clockwise from north, always in [0, 360) once built. The
// great-circle computation of GeoPos returns it, and the BL names it as a compass point.

namespace qz {
namespace nav {
namespace units {

class Heading {
public:
    Heading() = default;
    // Any finite angle is folded into [0, 360); not-a-number stays not-a-number.
    explicit Heading(float degrees);

    float getValue() const { return m_Degrees; }

private:
    float m_Degrees = 0.0f;
};

}  // namespace units
}  // namespace nav
}  // namespace qz
