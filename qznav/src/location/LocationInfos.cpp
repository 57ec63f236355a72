/*
 * Compares the parking and facility records by value and prints them to a stream by their id
 * alone, with both record types sharing the segment comparison and the id writer.
 */
#include "location/LocationInfos.h"

#include <ostream>

namespace qz {
namespace nav {
namespace location {
namespace {

// Order matters: the same segments in another order are unequal. The size check comes first
// because the loop indexes b by a's length.
bool sameSegments(const std::vector<RoadSegmentInfo>& a, const std::vector<RoadSegmentInfo>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].type != b[i].type) return false;
    }
    return true;
}

std::ostream& writeId(std::ostream& out, const char* name, uint32_t id) {
    out << name << '=';
    // Id 0 counts as invalid, giving "dynParkingId=INV", while 12 gives "dynParkingId=12".
    if (id == 0) return out << "INV";
    return out << id;
}

}  // namespace

// flagA takes no part, so infos differing only there are equal.
bool operator==(const ParkingInfo& a, const ParkingInfo& b) {
    return a.dynParkingId == b.dynParkingId && a.valueA == b.valueA && a.valueB == b.valueB &&
           sameSegments(a.roadSegments, b.roadSegments);
}

bool operator!=(const ParkingInfo& a, const ParkingInfo& b) { return !(a == b); }

bool operator==(const FacilityInfo& a, const FacilityInfo& b) {
    return a.itsFacilityId == b.itsFacilityId && a.valueA == b.valueA && a.valueB == b.valueB &&
           a.kindA == b.kindA && sameSegments(a.roadSegments, b.roadSegments);
}

bool operator!=(const FacilityInfo& a, const FacilityInfo& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& out, const ParkingInfo& info) {
    return writeId(out, "dynParkingId", info.dynParkingId);
}

std::ostream& operator<<(std::ostream& out, const FacilityInfo& info) {
    return writeId(out, "itsFacilityId", info.itsFacilityId);
}

}  // namespace location
}  // namespace nav
}  // namespace qz
