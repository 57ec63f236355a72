#pragma once

// The three rule tables of the distance display, read from one configuration section:
// "quantization_table" (range and rounding step), "format_table" (range, unit label, number
// format, display unit) and "unit_table_<country>" (the text shown for a label). Each value of
// a key is one entry, its fields separated by ";". A table that cannot be read falls back to
// its built-in default, with a warning naming the entry at fault.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basics/NoCopy.h"
#include "log/Context.h"

namespace qz {
namespace nav {
namespace units {
namespace rounding {
namespace distance {
namespace detail {

// A parameter of a number format.
class ParameterBase {
public:
    virtual ~ParameterBase() = default;
};

template <typename T>
class TypedParameter : public ParameterBase {
public:
    explicit TypedParameter(T value) : m_Value(value) {}
    T getValue() const { return m_Value; }

private:
    T m_Value;
};

typedef std::vector<std::shared_ptr<ParameterBase>> ParameterList;

enum NumberFormatKind : int32_t {
    NUMBER_FORMAT_FLOAT = 1,     // parameters: width, precision
    NUMBER_FORMAT_FRACTION = 2,  // no parameters
};

enum DisplayUnit : int32_t {
    DISPLAY_UNIT_METERS = 1,
    DISPLAY_UNIT_KILOMETERS = 2,
    DISPLAY_UNIT_FEET = 3,
    DISPLAY_UNIT_YARDS = 4,
    DISPLAY_UNIT_MILES = 5,
    DISPLAY_UNIT_QUARTER_MILES = 6,
};

struct NumberFormat {
    int32_t kind = NUMBER_FORMAT_FLOAT;
    ParameterList parameters;
};

struct QuantizationEntry {
    double lower = 0.0;
    double upper = 0.0;
    double step = 0.0;
};

// Labels are matched without regard to letter case; the key is the lower-cased label.
struct FormatEntry {
    double lower = 0.0;
    double upper = 0.0;
    std::string labelKey;
    NumberFormat format;
    int32_t unit = DISPLAY_UNIT_METERS;
};

struct UnitTextEntry {
    std::string labelKey;
    std::string text;
};

class DistanceConverterRules : public base::basics::NoCopy {
public:
    // Starts with the built-in defaults.
    DistanceConverterRules();

    // Reads the section tableName of the process configuration. True when the format table
    // was read; every table that could not be read holds its default afterwards.
    bool load(const std::string& tableName, const std::string& country);

    // The first entry, in configuration order, whose range holds the value; null for none.
    const QuantizationEntry* findQuantization(double meters) const;
    const FormatEntry* findFormat(double meters) const;
    const UnitTextEntry* findUnitText(const std::string& labelKey) const;

    const std::vector<QuantizationEntry>& getQuantizations() const { return m_Quantizations; }
    const std::vector<FormatEntry>& getFormats() const { return m_Formats; }
    const std::vector<UnitTextEntry>& getUnitTexts() const { return m_UnitTexts; }

private:
    base::log::ContextStandard m_Log;
    std::vector<QuantizationEntry> m_Quantizations;
    std::vector<FormatEntry> m_Formats;
    std::vector<UnitTextEntry> m_UnitTexts;
};

}  // namespace detail
}  // namespace distance
}  // namespace rounding
}  // namespace units
}  // namespace nav
}  // namespace qz
