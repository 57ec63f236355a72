#pragma once

// The words the guidance logs print for the engine's numbers: road-book element types,
// maneuver types and directions, and the maneuver symbols of the next-maneuver panel. Each
// returns the empty text for a number it does not know; the texts are the ones the people who
// read the logs filter by, so they stay as they are, misspellings included.

#include <cstdint>

namespace bl {
namespace mgr {
namespace guidance {

// Road-book element types (engine numbers).
const char* elementTypeToString(std::int32_t elementType);
// Engine maneuver types (MT_...).
const char* maneuverTypeToString(std::int32_t maneuverType);
// Engine maneuver directions.
const char* maneuverDirectionToString(std::int32_t direction);
// Maneuver symbols, by the Guidance interface's symbolIndex.
const char* maneuverSymbolToString(std::int32_t symbol);

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
