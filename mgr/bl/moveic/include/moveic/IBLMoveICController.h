#pragma once

// What other BL parts read of the highway entry/exit controller: the positions of the
// interchanges of its entry or exit list (the map view broker shows them in the map).

#include "geo/GeoPos.h"

#include <optional>

namespace bl {
namespace mgr {
namespace moveic {

class IBLMoveICController {
public:
    // The position of the interchange at that index of the list last paged, selected or
    // highlighted (the entry list before any); none, with a warning, for an index not in it.
    // Only reads.
    virtual std::optional<qz::nav::geo::GeoPos> getCoordinateByIndex(int index) const = 0;

protected:
    ~IBLMoveICController() = default;
};

}  // namespace moveic
}  // namespace mgr
}  // namespace bl
