/*
 * Turns a length in metres into display text in steps driven by a rule table: round to a step,
 * choose unit and number format, write the number, append the unit label. Rounding is done in
 * metres and comes first, so the format is chosen by the rounded value. Each step reports failure
 * with false, and the callers pass that on without touching their output. convertToDisplay takes a
 * distance in any unit and stops after the choice of unit.
 */
#include "units/DistanceConverterBase.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <locale>
#include <numeric>
#include <sstream>

namespace qz {
namespace nav {
namespace units {
namespace rounding {
namespace distance {
namespace {

// Halves away from zero; infinities saturate and not-a-number counts as the lowest value, so
// that no range test can accept it by accident. Adding 0.0 turns a -0 (from -0.5 < x < 0) into
// 0, which the stream would otherwise write with its sign.
double roundHalfAway(double value) {
    if (std::isnan(value)) return -DBL_MAX;
    if (std::isinf(value)) return value > 0 ? DBL_MAX : -DBL_MAX;
    return std::round(value) + 0.0;
}

// A unit code without a case of its own falls back to metres. Kilometres are held as float, so
// they carry fewer digits than the other results here.
Distance inDisplayUnit(double meters, int32_t unit) {
    switch (unit) {
        case detail::DISPLAY_UNIT_KILOMETERS:
            return Kilometers{static_cast<float>(meters * 0.001)};
        case detail::DISPLAY_UNIT_FEET:
            return Feet{meters * 3.280839895013124};
        case detail::DISPLAY_UNIT_YARDS:
            return Yards{meters * 1.0936132983377078};
        case detail::DISPLAY_UNIT_MILES:
            return Miles{meters * 0.0006213711922373339};
        case detail::DISPLAY_UNIT_QUARTER_MILES:
            return QuarterMiles{meters * 0.0024854847689493357};
        default:
            return Meters{meters};
    }
}

template <typename T>
struct FractionLimits;
template <>
struct FractionLimits<double> {
    // The bounds are exclusive. A double can hold -2147483649, so the lowest int32 is still
    // accepted.
    static constexpr double low = -2147483649.0;
    static constexpr double high = 2147483648.0;
};
template <>
struct FractionLimits<float> {
    // A float cannot hold -2147483649, so the bound is the lowest int32 itself, which is thereby
    // excluded.
    static constexpr float low = -2147483648.0f;
    static constexpr float high = 2147483648.0f;
};

// Not-a-number fails both comparisons and is turned down, so the casts to an integer that follow
// stay within range.
template <typename T>
bool fitsInt32(T value) {
    return value > FractionLimits<T>::low && value < FractionLimits<T>::high;
}

// Continued-fraction approximation within 0.01. A value (or a partial quotient) that does not
// fit an int32 cannot be written as a fraction: false, not an exception.
template <typename T>
bool approximate(T value, int64_t& numerator, int64_t& denominator) {
    const T tolerance = static_cast<T>(0.01);
    if (!fitsInt32(value)) return false;
    // For 2.5, t is 2 and the error 0.5; then h = 1 / 0.5 = 2, n = 1 + 2 * 2 = 5 and d = 0 + 2 * 1
    // = 2, which gives 5/2 exactly.
    int64_t t = static_cast<int64_t>(value);
    int64_t n = t;
    int64_t d = 1;
    int64_t previousN = 1;
    int64_t previousD = 0;
    T h = value;
    // The approximation converges in a few steps; the bound only guards against rounding loops.
    for (int step = 0; std::fabs(value - static_cast<T>(n) / static_cast<T>(d)) > tolerance;
         ++step) {
        if (step == 64) return false;
        // If h has no fractional part left, the division gives infinity, which the next line
        // rejects.
        h = static_cast<T>(1) / (h - static_cast<T>(t));
        if (!fitsInt32(h)) return false;
        t = static_cast<int64_t>(h);
        // The factors fit in 32 bits, so the 64-bit products cannot overflow.
        const int64_t nextN = previousN + t * n;
        const int64_t nextD = previousD + t * d;
        previousN = n;
        previousD = d;
        n = nextN;
        d = nextD;
        // Also keeps a zero denominator out of the division in the loop condition.
        if (d == 0 || std::llabs(n) > INT32_MAX || std::llabs(d) > INT32_MAX) return false;
    }
    const int64_t divisor = std::gcd(n, d);
    if (divisor != 0) {
        n /= divisor;
        d /= divisor;
    }
    // Negative values can end with the sign below the line: -2.5 arrives as 5/-2 and becomes -5/2.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    numerator = n;
    denominator = d;
    return true;
}

// Expects a reduced fraction with a positive denominator. 5/2 becomes "2 1/2" and 4/1 becomes "4";
// values below one, negative ones included, stay a plain fraction.
std::string fractionText(int64_t n, int64_t d) {
    std::ostringstream out;
    if (d == 1) {
        out << n;
    } else if (n > d) {
        out << n / d << ' ' << n % d << '/' << d;
    } else {
        out << n << '/' << d;
    }
    return out.str();
}

// An absent parameter, or one that is not an int, counts as 0.
int parameter(const detail::NumberFormat& format, std::size_t index) {
    if (index >= format.parameters.size()) return 0;
    const auto* typed =
        dynamic_cast<const detail::TypedParameter<int>*>(format.parameters[index].get());
    return typed ? typed->getValue() : 0;
}

// Holds references to the format and the output text, so it must not outlive the call that creates
// it.
struct ValueWriter : boost::static_visitor<bool> {
    const detail::NumberFormat& format;
    std::string& text;

    ValueWriter(const detail::NumberFormat& f, std::string& t) : format(f), text(t) {}

    template <typename T>
    bool writeReal(T value) const {
        std::ostringstream out;
        // Keeps the decimal point and the lack of digit grouping independent of the global locale.
        out.imbue(std::locale::classic());
        // Parameter 0 is the least width and parameter 1 the number of decimals: with 4 and 1, the
        // value 2.5 is written as 02.5.
        if (format.kind == detail::NUMBER_FORMAT_FLOAT) {
            out << std::fixed << std::setprecision(parameter(format, 1))
                << std::setw(parameter(format, 0)) << std::setfill('0') << value;
        } else if (format.kind == detail::NUMBER_FORMAT_FRACTION) {
            int64_t n = 0;
            int64_t d = 1;
            if (!approximate(value, n, d)) return false;
            out << fractionText(n, d);
        } else {
            out << value;
        }
        text = out.str();
        return true;
    }

    bool operator()(const Meters& d) const { return writeReal(d.value); }
    bool operator()(const Kilometers& d) const { return writeReal(d.value); }
    bool operator()(const Feet& d) const { return writeReal(d.value); }
    bool operator()(const Yards& d) const { return writeReal(d.value); }
    bool operator()(const Miles& d) const { return writeReal(d.value); }
    bool operator()(const QuarterMiles& d) const { return writeReal(d.value); }
    // The value is a whole number, so the decimals parameter is not used and a fraction has the
    // denominator 1.
    bool operator()(const Centimeters& d) const {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        if (format.kind == detail::NUMBER_FORMAT_FLOAT) {
            out << std::setw(parameter(format, 0)) << std::setfill('0') << d.value;
        } else if (format.kind == detail::NUMBER_FORMAT_FRACTION) {
            out << fractionText(d.value, 1);
        } else {
            out << d.value;
        }
        text = out.str();
        return true;
    }
};

}  // namespace

DistanceConverterBase::DistanceConverterBase(const std::string& tableName,
                                             const std::string& country)
    : m_Log(typeid(DistanceConverterBase), nullptr, base::log::DEFAULT_MASK) {
    // A failed load is only logged at debug level; construction still succeeds.
    if (!m_Rules.load(tableName, country)) {
        m_Log.debug("[%s] distance formats: defaults", tableName.c_str());
    }
}

DistanceConverterBase::~DistanceConverterBase() = default;

// With a step of 50, 130 m becomes round(2.6) * 50 = 150 m. Without an entry for the length,
// rounded is left alone.
bool DistanceConverterBase::quantize(double meters, double& rounded) const {
    const detail::QuantizationEntry* entry = m_Rules.findQuantization(meters);
    if (!entry) return false;
    rounded = roundHalfAway(meters / entry->step) * entry->step;
    return true;
}

bool DistanceConverterBase::toDisplay(double rounded, Distance& display,
                                      const detail::FormatEntry*& format) const {
    // Looked up by the rounded length: 996 m rounded to 1000 m gets the format for 1000 m.
    format = m_Rules.findFormat(rounded);
    if (!format) return false;
    display = inDisplayUnit(rounded, format->unit);
    return true;
}

bool DistanceConverterBase::writeValue(const Distance& display, const detail::NumberFormat& format,
                                       std::string& text) const {
    return boost::apply_visitor(ValueWriter(format, text), display);
}

bool DistanceConverterBase::convert(double meters, std::string& text) const {
    double rounded = 0.0;
    Distance display;
    const detail::FormatEntry* format = nullptr;
    // The order is fixed, since toDisplay needs the rounded length and the label lookup needs the
    // format it finds.
    if (!quantize(meters, rounded) || !toDisplay(rounded, display, format)) return false;
    const detail::UnitTextEntry* unitText = m_Rules.findUnitText(format->labelKey);
    if (!unitText) return false;
    std::string value;
    if (!writeValue(display, format->format, value)) {
        // Reached when a fraction cannot be formed. A missing rule returns false without a
        // warning.
        m_Log.warn("distance %f m cannot be written in its number format", meters);
        return false;
    }
    text = value + " " + unitText->text;
    return true;
}

bool DistanceConverterBase::convertToDisplay(const Distance& distance, Distance& display) const {
    double rounded = 0.0;
    Distance converted;
    const detail::FormatEntry* format = nullptr;
    // Goes through metres because the rules are looked up by metres, whatever unit the distance
    // came in.
    if (!quantize(toMeters(distance), rounded) || !toDisplay(rounded, converted, format)) {
        return false;
    }
    display = converted;
    return true;
}

}  // namespace distance
}  // namespace rounding
}  // namespace units
}  // namespace nav
}  // namespace qz
