#pragma once

// Plain records of the location kinds, copyable by value, that the kind classes translate to
// and from their extension of the base data. A default record has every number 0, every flag
// false and every text and list empty. Members narrower than their stored field take its low
// bits on reading.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace qz {
namespace nav {
namespace location {

struct RoadSegmentInfo {
    uint64_t id = 0;
    int32_t type = 0;  // 0..3
};

struct NdsAddressInfo {
    uint8_t valueA = 0;
    int32_t valueB = 0;
    std::vector<int32_t> containInIds;
    std::vector<int32_t> extTileIds;
    std::vector<RoadSegmentInfo> roadSegments;
};

struct AddressEntryInfo {
    uint32_t valueA = 0;
    std::string textA;
    std::string textB;
    uint16_t valueB = 0;
    uint8_t valueC = 0;
    int32_t valueD = 0;
    int32_t valueE = 0;
    uint32_t valueF = 0;
};

struct CommonAddressInfo {
    uint16_t valueA = 0;
    std::vector<AddressEntryInfo> entries;
};

struct PoiAttributeInfo {
    uint32_t key = 0;
    std::string value;
};

// The member order differs from the field numbers of the stored message on purpose: it is the
// record layout callers were built against.
struct PoiInfo {
    uint16_t valueA = 0;
    int32_t kindA = 0;  // 0..6
    uint8_t valueB = 0;
    int32_t valueC = 0;
    uint16_t valueD = 0;
    std::string textA;
    uint32_t valueE = 0;
    uint32_t valueG = 0;
    uint32_t valueH = 0;
    std::string textC;
    std::string textD;
    std::string textE;
    std::string textB;
    uint32_t valueF = 0;
    int32_t kindB = 0;  // 0..3
    std::vector<PoiAttributeInfo> attributes;
};

struct ParkingInfo {
    uint32_t dynParkingId = 0;  // 0: no valid identifier
    uint32_t valueA = 0;
    uint8_t valueB = 0;
    bool flagA = false;
    std::vector<RoadSegmentInfo> roadSegments;  // not stored with the location
};

struct FacilityInfo {
    uint32_t itsFacilityId = 0;  // 0: no valid identifier
    uint32_t valueA = 0;
    uint8_t valueB = 0;
    int32_t kindA = 0;                          // 0..3
    std::vector<RoadSegmentInfo> roadSegments;  // not stored with the location
};

// Identifier, values and road segments; flagA does not take part.
bool operator==(const ParkingInfo& a, const ParkingInfo& b);
bool operator!=(const ParkingInfo& a, const ParkingInfo& b);
bool operator==(const FacilityInfo& a, const FacilityInfo& b);
bool operator!=(const FacilityInfo& a, const FacilityInfo& b);

// Only the identifier: "dynParkingId=17", or "dynParkingId=INV" for 0.
std::ostream& operator<<(std::ostream& out, const ParkingInfo& info);
// "itsFacilityId=17", or "itsFacilityId=INV" for 0.
std::ostream& operator<<(std::ostream& out, const FacilityInfo& info);

}  // namespace location
}  // namespace nav
}  // namespace qz
