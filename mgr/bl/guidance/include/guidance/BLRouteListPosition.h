#pragma once

// How the route list follows the car: which reported positions it takes over (small steps
// are ignored unless the highway list's first element is nearer than the step) and when the
// remaining times of all elements are asked again (the car's remaining time drifted by more
// than a minute from the time they were asked against). Main manager's agent only.

#include <cstdint>
#include <optional>

namespace bl {
namespace mgr {
namespace guidance {

class BLRouteListPosition {
public:
    struct Step {
        bool taken = false;              // the position is stored and its travel time asked
        bool resetThrottle = false;      // the next list goes out at once
        bool sendFullList = false;       // the car passed more than the first element
    };
    // A new road-book position (cm to the end of the route), with the route list's first
    // element length and the highway list's first element distance (whole metres) when known.
    Step move(std::int32_t positionCm, std::optional<std::int32_t> firstElementLengthM,
              std::optional<std::int32_t> highwayFirstDistanceM);

    struct Time {
        bool updateAll = false;  // ask the times of every element again
        bool sendList = false;   // the list can go out now
    };
    // The answer for the car's remaining time.
    Time positionTime(std::int32_t seconds);
    // The answer of a full update.
    void updatedTime(std::int32_t seconds);
    // An error answer ends a full update.
    void updateFailed() { m_updatePending = false; }

    std::optional<std::int32_t> carPosition() const { return m_carPosition; }
    // The end of a demo drive puts the vehicle back at the route's start.
    void resetCarPosition(std::int32_t positionCm) { m_carPosition = positionCm; }
    std::optional<std::int32_t> currentTravelTime() const { return m_currentTravelTime; }
    std::optional<std::int32_t> baseTravelTime() const { return m_baseTravelTime; }
    bool updatePending() const { return m_updatePending; }
    void reset() { *this = BLRouteListPosition(); }

private:
    std::optional<std::int32_t> m_carPosition;
    std::optional<std::int32_t> m_currentTravelTime;
    std::optional<std::int32_t> m_baseTravelTime;
    bool m_updatePending = false;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
