#include "units/Heading.h"

#include <cmath>

namespace qz {
namespace nav {
namespace units {

Heading::Heading(float degrees) {
    // Float arithmetic throughout: stored headings of the engine were normalised the same way,
    // and a tiny negative angle must end as 0, not as a 360 that rounding produced.
    float x = degrees - std::floor(degrees * 0.0027777778f) * 360.0f;
    if (x >= 360.0f) {
        x = 0.0f;
    } else if (x < 0.0f) {
        x += 360.0f;
        if (x == 360.0f) x = 0.0f;
    }
    m_Degrees = x;
}

}  // namespace units
}  // namespace nav
}  // namespace qz
