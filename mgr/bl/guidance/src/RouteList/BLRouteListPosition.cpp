// The car's position and remaining time as the route list follows them.

#include "guidance/BLRouteListPosition.h"

#include <cstdlib>

namespace bl {
namespace mgr {
namespace guidance {

// Decides whether a new position is worth a refresh. Small moves are not stored, so they add up
// against the old position: 30 m is ignored, another 30 m makes 60, over 50.
BLRouteListPosition::Step BLRouteListPosition::move(
    std::int32_t positionCm, std::optional<std::int32_t> firstElementLengthM,
    std::optional<std::int32_t> highwayFirstDistanceM) {
    Step step;
    if (!m_carPosition) {
        m_carPosition = positionCm;
        step.taken = true;
        return step;
    }
    const std::int32_t oldM = static_cast<std::int32_t>(*m_carPosition * 0.01);
    const std::int32_t newM = static_cast<std::int32_t>(positionCm * 0.01);
    // Only a shrinking distance counts here, and the flag can be set on a step that is not taken.
    if (firstElementLengthM && oldM - newM > *firstElementLengthM) step.sendFullList = true;
    const std::int32_t moved = std::abs(oldM - newM);
    if (moved > 50) {
        step.taken = true;
    } else if (highwayFirstDistanceM && moved > *highwayFirstDistanceM) {
        step.taken = true;
        step.resetThrottle = true;
    }
    if (step.taken) m_carPosition = positionCm;
    return step;
}

// Only a jump of over 60 s against the previous value asks for new times: 600 to 530 does, a slow
// drift does not. Lists are then held back until updatedTime.
BLRouteListPosition::Time BLRouteListPosition::positionTime(std::int32_t seconds) {
    Time time;
    m_currentTravelTime = seconds;
    if (m_baseTravelTime && !m_updatePending && std::abs(*m_baseTravelTime - seconds) > 60) {
        time.updateAll = true;
        m_updatePending = true;
    } else {
        m_baseTravelTime = seconds;
    }
    time.sendList = !m_updatePending;
    return time;
}

void BLRouteListPosition::updatedTime(std::int32_t seconds) {
    m_updatePending = false;
    m_currentTravelTime = seconds;
    m_baseTravelTime = seconds;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
