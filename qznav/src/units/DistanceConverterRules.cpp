/*
 * Reads the three tables that steer how a distance is rounded and written, and answers lookups in
 * them. load() splits each configured entry into fields, checks them and fills the quantization,
 * format and unit text lists in that order, because the unit texts may have to be built from the
 * format labels. A table with one malformed entry is dropped as a whole and replaced by a
 * fallback. The lookups return pointers into these lists, so a later load() invalidates what they
 * returned.
 */
#include "units/DistanceConverterRules.h"

#include <cfloat>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>

#include "config/Configuration.h"
#include "strings/StringUtils.h"

namespace qz {
namespace nav {
namespace units {
namespace rounding {
namespace distance {
namespace detail {
namespace {

const char* const QUANTIZATION_KEY = "quantization_table";
const char* const FORMAT_KEY = "format_table";
const char* const UNIT_TABLE_PREFIX = "unit_table";
const char* const WHITE_SPACE = " \t\r\n\f\v";

// Widths and precisions beyond this would only make every text huge; negative ones are the
// stream's own (no padding, its default precision).
const int32_t MAX_FORMAT_PARAMETER = 64;

// Fields between separators, trimmed; empty ones are dropped.
std::vector<std::string> fieldsOf(const std::string& entry, const char* separator) {
    std::vector<std::string> parts;
    base::strings::split(entry, separator, parts, false, nullptr);
    std::vector<std::string> fields;
    for (std::string& part : parts) {
        base::strings::trim(part, WHITE_SPACE);
        // Dropping empty fields shifts the later ones left: "1;;2;3" yields 1, 2 and 3. Callers
        // therefore check the field count after this step, and a value cannot be left out by
        // leaving its place empty.
        if (!part.empty()) fields.push_back(part);
    }
    return fields;
}

// A number in its entirety, or "INF" in any letter case for the largest double.
bool parseNumber(const std::string& text, double& value) {
    if (base::strings::toLower(text) == "inf") {
        value = DBL_MAX;
        return true;
    }
    std::istringstream in(text);
    // The classic locale keeps '.' as the decimal point whatever the global locale of the process
    // is.
    in.imbue(std::locale::classic());
    double parsed = 0.0;
    in >> parsed;
    // Reaching the end of the text is part of the check: "12x" reads as 12 but leaves the x behind
    // and is refused. The output is written only on success.
    if (in.fail() || !in.eof()) return false;
    value = parsed;
    return true;
}

bool parseFormatParameter(const std::string& text, int32_t& value) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // Wider than the result, so that a number outside the int32 range can still be read and then
    // refused by the comparison below. "7.5" stops at the point and is refused as well.
    long long parsed = 0;
    in >> parsed;
    if (in.fail() || !in.eof() || parsed < INT32_MIN || parsed > MAX_FORMAT_PARAMETER) return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// Kind names are matched in their exact letter case, unlike "INF" and the labels. "float" needs
// exactly two parameters, width first and precision second; "float:7" is refused.
bool parseNumberFormat(const std::string& text, NumberFormat& format) {
    const std::vector<std::string> parts = fieldsOf(text, ":");
    if (parts.empty()) return false;
    if (parts[0] == "fraction") {
        format.kind = NUMBER_FORMAT_FRACTION;
        format.parameters.clear();
        return true;
    }
    if (parts[0] != "float" || parts.size() != 3) return false;
    int32_t width = 0;
    int32_t precision = 0;
    // Both numbers are checked before the format is touched, so a refused text leaves it as it
    // was.
    if (!parseFormatParameter(parts[1], width) || !parseFormatParameter(parts[2], precision)) {
        return false;
    }
    format.kind = NUMBER_FORMAT_FLOAT;
    format.parameters = {std::make_shared<TypedParameter<int>>(width),
                         std::make_shared<TypedParameter<int>>(precision)};
    return true;
}

// Exact match, so "Meters" is unknown; the unit is then left unset and the caller has to discard
// the entry.
bool parseDisplayUnit(const std::string& name, int32_t& unit) {
    static const struct {
        const char* name;
        DisplayUnit unit;
    } units[] = {
        {"meters", DISPLAY_UNIT_METERS}, {"kilometers", DISPLAY_UNIT_KILOMETERS},
        {"feet", DISPLAY_UNIT_FEET},     {"yards", DISPLAY_UNIT_YARDS},
        {"miles", DISPLAY_UNIT_MILES},   {"quarter_miles", DISPLAY_UNIT_QUARTER_MILES},
    };
    for (const auto& known : units) {
        if (name == known.name) {
            unit = known.unit;
            return true;
        }
    }
    return false;
}

// Format labels and unit texts are both keyed through this function, which is what lets
// findUnitText() compare plainly and still match "KM" with "km".
std::string labelKeyOf(const std::string& label) { return base::strings::toLower(label); }

// The range starts at 1 m, so with these rules 0.4 m has no entry and cannot be converted.
QuantizationEntry defaultQuantization() { return QuantizationEntry{1.0, DBL_MAX, 1.0}; }

FormatEntry defaultFormat() {
    FormatEntry entry;
    entry.lower = 1.0;
    entry.upper = DBL_MAX;
    entry.labelKey = labelKeyOf("m");
    entry.format.kind = NUMBER_FORMAT_FLOAT;
    entry.format.parameters = {std::make_shared<TypedParameter<int>>(7),
                               std::make_shared<TypedParameter<int>>(3)};
    entry.unit = DISPLAY_UNIT_METERS;
    return entry;
}

UnitTextEntry defaultUnitText() { return UnitTextEntry{labelKeyOf("m"), "m"}; }

// Both bounds belong to the range and the first match wins, so a value on a shared bound goes to
// the earlier entry. With the ranges 0 to 99 and 100 to INF, 99.5 falls in the gap and gives null.
// NaN fails both comparisons and gives null too.
template <typename Entry>
const Entry* findInRange(const std::vector<Entry>& entries, double value) {
    for (const Entry& entry : entries) {
        if (entry.lower <= value && value <= entry.upper) return &entry;
    }
    return nullptr;
}

}  // namespace

// Starts with one default entry in each list, so the lookups work even before load().
DistanceConverterRules::DistanceConverterRules()
    : m_Log(typeid(DistanceConverterRules), nullptr, base::log::DEFAULT_MASK),
      m_Quantizations{defaultQuantization()},
      m_Formats{defaultFormat()},
      m_UnitTexts{defaultUnitText()} {}

// The result tells only whether the format table came from the configuration: true also covers
// default rounding and unit texts made from labels.
bool DistanceConverterRules::load(const std::string& tableName, const std::string& country) {
    const base::config::Section section = base::config::Configuration::getSection(tableName);

    const base::config::Value quantizations = section.getValue(QUANTIZATION_KEY);
    m_Quantizations.clear();
    for (const std::string& entry : quantizations) {
        const std::vector<std::string> fields = fieldsOf(entry, ";");
        QuantizationEntry parsed;
        // The step must be above DBL_MIN, which refuses zero and negative steps.
        if (fields.size() != 3 || !parseNumber(fields[0], parsed.lower) ||
            !parseNumber(fields[1], parsed.upper) || !parseNumber(fields[2], parsed.step) ||
            !(parsed.step > DBL_MIN)) {
            m_Log.warn("[%s] %s entry '%s' is not 'lower;upper;step': default rounding used",
                       tableName.c_str(), QUANTIZATION_KEY, entry.c_str());
            // Good entries read earlier go too, so the rules are never a mix of a partly read
            // table and the default.
            m_Quantizations.clear();
            break;
        }
        m_Quantizations.push_back(parsed);
    }
    if (m_Quantizations.empty()) m_Quantizations.push_back(defaultQuantization());

    const base::config::Value formats = section.getValue(FORMAT_KEY);
    m_Formats.clear();
    // Keeps the labels as written, since labelKey holds them in lower case only; they may be
    // needed below as visible texts.
    std::vector<std::string> formatLabels;
    for (const std::string& entry : formats) {
        const std::vector<std::string> fields = fieldsOf(entry, ";");
        FormatEntry parsed;
        if (fields.size() != 5 || !parseNumber(fields[0], parsed.lower) ||
            !parseNumber(fields[1], parsed.upper) || !parseNumberFormat(fields[3], parsed.format) ||
            !parseDisplayUnit(fields[4], parsed.unit)) {
            m_Log.warn(
                "[%s] %s entry '%s' is not 'lower;upper;label;float:w:p|fraction;unit': "
                "default format used",
                tableName.c_str(), FORMAT_KEY, entry.c_str());
            m_Formats.clear();
            break;
        }
        parsed.labelKey = labelKeyOf(fields[2]);
        formatLabels.push_back(fields[2]);
        m_Formats.push_back(parsed);
    }
    if (m_Formats.empty()) {
        // A malformed entry has already been warned about; only an absent or empty table is
        // reported here.
        if (formats.size() == 0) {
            m_Log.debug("[%s] no %s: default format used", tableName.c_str(), FORMAT_KEY);
        }
        m_Formats = {defaultFormat()};
        // The default format carries the label "m", so its matching text has to come back with it.
        // The configured unit table is not read in this case.
        m_UnitTexts = {defaultUnitText()};
        return false;
    }

    const std::string unitKey = std::string(UNIT_TABLE_PREFIX) + "_" + country;
    const base::config::Value unitTexts = section.getValue(unitKey);
    m_UnitTexts.clear();
    for (const std::string& entry : unitTexts) {
        const std::vector<std::string> fields = fieldsOf(entry, ";");
        if (fields.size() != 2) {
            m_Log.warn("[%s] %s entry '%s' is not 'label;text': labels shown as unit texts",
                       tableName.c_str(), unitKey.c_str(), entry.c_str());
            m_UnitTexts.clear();
            break;
        }
        m_UnitTexts.push_back(UnitTextEntry{labelKeyOf(fields[0]), fields[1]});
    }
    // Covers a missing table and a malformed one: the label "Km" gets the key "km" and the text
    // "Km". A valid table that merely lacks a label is not completed, and that label then finds no
    // text.
    if (m_UnitTexts.empty()) {
        for (const std::string& label : formatLabels) {
            m_UnitTexts.push_back(UnitTextEntry{labelKeyOf(label), label});
        }
    }
    return true;
}

const QuantizationEntry* DistanceConverterRules::findQuantization(double meters) const {
    return findInRange(m_Quantizations, meters);
}

const FormatEntry* DistanceConverterRules::findFormat(double meters) const {
    return findInRange(m_Formats, meters);
}

// Expects a key already in lower case, as FormatEntry::labelKey is. If a label occurs twice, the
// first text wins.
const UnitTextEntry* DistanceConverterRules::findUnitText(const std::string& labelKey) const {
    for (const UnitTextEntry& entry : m_UnitTexts) {
        if (entry.labelKey == labelKey) return &entry;
    }
    return nullptr;
}

}  // namespace detail
}  // namespace distance
}  // namespace rounding
}  // namespace units
}  // namespace nav
}  // namespace qz
