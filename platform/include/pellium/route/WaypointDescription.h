#pragma once

// A waypoint as the route calculation takes it: its attributes, the calculation mode and the
// route criteria, each criterion a pair (value, criterion id).

#include "pellium/common/AttributeValue.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace qz::sdk::com::quellor::pellium::route {

typedef std::pair<uint32_t, uint32_t> RouteCriterion;  // (value, criterion id)

struct WaypointDescription {
    std::map<AttributeId, AttributeValue> attributes;
    uint32_t calculationMode = 0;
    std::vector<RouteCriterion> criteria;
    std::vector<RouteCriterion> trafficCriteria;
};

typedef std::vector<WaypointDescription> WaypointDescriptions;

}  // namespace qz::sdk::com::quellor::pellium::route
