#pragma once

// What other BL parts read of the POI controller: the items of its last POI result list (the map
// view broker shows them in the map).

#include <cstdint>
#include <string>

namespace bl {
namespace mgr {
namespace poi {

// One item of a POI result list: its name and position (degrees) and the engine's ids.
struct BLPoiItem {
    std::string name;
    double latitude = 0.0;
    double longitude = 0.0;
    bool positionValid = false;
    std::uint16_t categoryId = 0;
    std::uint64_t poiId = 0;
};

class IBLPoiController {
public:
    // False, with the item untouched, when the index is not smaller than the number of items of
    // the last POI result list; otherwise the item is copied out. Only reads.
    virtual bool getPoiItemByIndex(std::uint32_t index, BLPoiItem& item) const = 0;

protected:
    ~IBLPoiController() = default;
};

}  // namespace poi
}  // namespace mgr
}  // namespace bl
