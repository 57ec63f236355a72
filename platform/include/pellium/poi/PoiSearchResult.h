#pragma once

// One result element of the engine's POI search: its name, its coordinate and its detail
// attributes.

#include "pellium/Types.h"

#include <boost/variant.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium::poi {

// The kind numbers the engine writes into a detail's valueType.
enum PoiDetailValueType : uint32_t {
    POI_DETAIL_BYTES = 177,
    POI_DETAIL_TEXT = 500,
    POI_DETAIL_INTEGER = 501,
    POI_DETAIL_COORDINATE = 502,
    POI_DETAIL_DOUBLE = 503,
    POI_DETAIL_NUMBER = 504,
};

struct PoiCoordinate {
    double latitude = 0.0;
    double longitude = 0.0;
};

// The value is of the kind valueType names; a detail whose value holds another kind is malformed.
typedef boost::variant<std::string, int64_t, double, PoiCoordinate, Bytes> PoiDetailValue;

struct PoiDetail {
    std::string name;
    uint32_t attributeId = 0;
    uint32_t valueType = POI_DETAIL_TEXT;
    PoiDetailValue value;
    uint64_t group = 0;
};

// Latitude and longitude are degrees, or GeoPos units (360/2^32 degree) where the engine's data
// source gives those: a reader tells them apart by range.
struct PoiSearchResult {
    // The engine's POI id and its category (0 where the source gives none).
    uint64_t poiId = 0;
    uint16_t categoryId = 0;
    std::string name;
    double latitude = 0.0;
    double longitude = 0.0;
    std::vector<PoiDetail> details;
};

}  // namespace qz::sdk::com::quellor::pellium::poi
