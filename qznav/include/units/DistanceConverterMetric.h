#pragma once

// The distance converter the BL owns: built with a configuration section of display rules
// (for example "measprov_distance_table_def_metric") and a country code (for example "JP")
// whose unit texts it shows.

#include <string>

#include "units/DistanceConverterBase.h"
#include "units/IDistanceConverter.h"

namespace qz {
namespace nav {
namespace units {
namespace rounding {
namespace distance {

// The rules and country the BL's own converters are built with.
constexpr const char METRIC_TABLE[] = "measprov_distance_table_def_metric";
constexpr const char METRIC_COUNTRY[] = "JP";

class DistanceConverterMetric : public IDistanceConverter, public DistanceConverterBase {
public:
    DistanceConverterMetric(const std::string& tableName, const std::string& country);

    bool toText(const Meters& distance, std::string& text) const override;
    bool toText(const Kilometers& distance, std::string& text) const override;
    bool toText(const Centimeters& distance, std::string& text) const override;
    bool toText(const Feet& distance, std::string& text) const override;
    bool toText(const Yards& distance, std::string& text) const override;
    bool toText(const Miles& distance, std::string& text) const override;
    bool toDisplayDistance(const Distance& distance, Distance& display) const override;
};

}  // namespace distance
}  // namespace rounding
}  // namespace units
}  // namespace nav
}  // namespace qz
