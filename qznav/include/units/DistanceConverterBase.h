#pragma once

// The work of the distance display: holds the rules of one configuration section and runs the
// steps of a conversion (round to the range's step, pick the format, change to the display
// unit, find the unit text, write the number). DistanceConverterMetric puts the interface on
// top of it.

#include <string>

#include "log/Context.h"
#include "units/Distance.h"
#include "units/DistanceConverterRules.h"

namespace qz {
namespace nav {
namespace units {
namespace rounding {
namespace distance {

class DistanceConverterBase {
public:
    // Loads the rules of section tableName with the unit texts of the country; problems are
    // logged and the defaults take over.
    DistanceConverterBase(const std::string& tableName, const std::string& country);
    virtual ~DistanceConverterBase();
    DistanceConverterBase(const DistanceConverterBase&) = delete;
    DistanceConverterBase& operator=(const DistanceConverterBase&) = delete;

    const detail::DistanceConverterRules& getRules() const { return m_Rules; }

protected:
    // The distance rounded to the step of the first quantization entry that holds it.
    bool quantize(double meters, double& rounded) const;
    // The rounded distance in the display unit of the first format entry that holds it.
    bool toDisplay(double rounded, Distance& display, const detail::FormatEntry*& format) const;
    // The number alone, in the entry's number format; false when it cannot be written.
    bool writeValue(const Distance& display, const detail::NumberFormat& format,
                    std::string& text) const;
    // All steps: "<number> <unit text>".
    bool convert(double meters, std::string& text) const;
    bool convertToDisplay(const Distance& distance, Distance& display) const;

private:
    base::log::ContextStandard m_Log;
    detail::DistanceConverterRules m_Rules;
};

}  // namespace distance
}  // namespace rounding
}  // namespace units
}  // namespace nav
}  // namespace qz
