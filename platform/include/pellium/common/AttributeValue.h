#pragma once

// Attribute values as the engine hands them with location records, POI search results and
// waypoint descriptions: an attribute id and one value whose kind the id determines.

#include "pellium/Types.h"

#include <boost/variant.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qz::sdk::com::quellor::pellium {

typedef uint32_t AttributeId;

// Kinds in this order; readers use boost::get with the kind their id requires.
typedef boost::variant<uint16_t, int32_t, int64_t, double, std::string, Bytes> AttributeValue;

struct Attribute {
    AttributeId id = 0;
    AttributeValue value;
};

typedef std::vector<Attribute> Attributes;

}  // namespace qz::sdk::com::quellor::pellium
