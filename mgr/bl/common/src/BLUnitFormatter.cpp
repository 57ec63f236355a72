/*
 * Turns distances, coordinates and durations into short display texts, without any state. The
 * distance methods differ in input unit and rounding: formatDistance cuts off whole numbers,
 * formatMeters takes metres instead of centimetres, and formatDistanceValueAndUnit rounds to the
 * nearest unit and also returns the parts. formatTime relies on splitDuration, which rounds to
 * full minutes before the fields are taken apart.
 */
#include "common/BLUnitFormatter.h"

#include <cstdio>
#include <string>

namespace bl {
namespace mgr {
namespace common {
namespace {

// Shown for an unknown unit system and for values that pass no range test, such as negative ones
// or NaN.
const char* const UNKNOWN_DISTANCE = "UNKNOW";

std::string printf2f(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

std::string BLUnitFormatter::getUnitText(int32_t unit) {
    switch (unit) {
        case DISTANCE_UNIT_METERS:
            return "m";
        case DISTANCE_UNIT_KILOMETERS:
            return "km";
        case DISTANCE_UNIT_MILES:
            return "mi";
        case DISTANCE_UNIT_YARDS:
            return "yd";
        default:
            return std::string();
    }
}

// Rounds to whole metres, then to a step that grows with the distance: 10, 50, 100 or 1000 metres.
// 123456 centimetres become 1235 metres and then 1200.
int32_t BLUnitFormatter::roundDistance(int32_t centimeters) {
    // 64 bits for the sum, so that the largest inputs do not overflow.
    const int32_t meters = static_cast<int32_t>((int64_t(centimeters) + 50) / 100);
    // Compared and divided as unsigned, as the stored tables were computed: a negative distance
    // falls into the last step.
    const uint32_t m = static_cast<uint32_t>(meters);
    uint32_t rounded = 0;
    if (m <= 199) {
        rounded = (m + 5) / 10 * 10;
    } else if (m <= 999) {
        rounded = (m + 25) / 50 * 50;
    } else if (m <= 9999) {
        rounded = (m + 50) / 100 * 100;
    } else {
        rounded = (m + 500) / 1000 * 1000;
    }
    return static_cast<int32_t>(rounded);
}

// Below 10 metres or yards the text is a plain zero. 123456 centimetres give 1.23km.
std::string BLUnitFormatter::formatDistance(double centimeters, int32_t unitSystem) {
    if (unitSystem == UNIT_SYSTEM_METRIC) {
        const double m = centimeters / 100.0;
        if (m >= 0.0 && m < 10.0) return "0m";
        if (m >= 10.0 && m < 1000.0) return std::to_string(static_cast<long long>(m)) + "m";
        if (m >= 1000.0 && m < 10000.0) {
            // The decimals are dropped when the whole metres are a multiple of 1000, so 2000.4
            // metres read 2km and not 2.00km.
            if (static_cast<long long>(m) % 1000 != 0) return printf2f(m / 1000.0) + "km";
            return std::to_string(static_cast<long long>(m / 1000.0)) + "km";
        }
        if (m >= 10000.0 && m < 9999000.0) {
            return std::to_string(static_cast<long long>(m / 1000.0)) + "km";
        }
        if (m >= 9999000.0) return "9999km";
        return UNKNOWN_DISTANCE;
    }
    if (unitSystem == UNIT_SYSTEM_IMPERIAL) {
        // Converts centimetres to yards. A mile has 1760 yards, so miles start at a tenth of a
        // mile, decimals end at 10 miles and the cap is 9999 miles; 1000 yards read 0.57mi.
        const double y = centimeters * 0.0109361;
        if (y >= 0.0 && y < 10.0) return "0yd";
        if (y >= 10.0 && y < 176.0) return std::to_string(static_cast<long long>(y)) + "yd";
        if (y >= 176.0 && y < 17600.0) {
            if (static_cast<long long>(y) % 1760 != 0) return printf2f(y / 1760.0) + "mi";
            return std::to_string(static_cast<long long>(y / 1760.0)) + "mi";
        }
        if (y >= 17600.0 && y < 17598240.0) {
            return std::to_string(static_cast<long long>(y / 1760.0)) + "mi";
        }
        if (y >= 17598240.0) return "9999mi";
        return UNKNOWN_DISTANCE;
    }
    return UNKNOWN_DISTANCE;
}

// One decimal is rounded between 1000 and 9999 metres, so 9999 reads 10.0km; from 10000 on the
// rest is cut off and 10999 reads 10km.
std::string BLUnitFormatter::formatMeters(uint32_t meters) {
    char text[32];
    if (meters < 1000) {
        std::snprintf(text, sizeof text, "%um", meters);
    } else if (meters <= 9999) {
        std::snprintf(text, sizeof text, "%.1fkm", static_cast<double>(float(meters) / 1000.0f));
    } else {
        std::snprintf(text, sizeof text, "%ukm", meters / 1000);
    }
    return text;
}

// Rounds twice, first to metres and then, from 1000 metres on, to kilometres. 149999 centimetres
// become 1500 metres and then 2km.
void BLUnitFormatter::formatDistanceValueAndUnit(int32_t centimeters, std::string& valueText,
                                                 int32_t& unit, std::string& text) {
    const int64_t meters = (int64_t(centimeters) + 50) / 100;
    int64_t value = meters;
    unit = DISTANCE_UNIT_METERS;
    if (meters >= 1000) {
        value = (meters + 500) / 1000;
        unit = DISTANCE_UNIT_KILOMETERS;
    }
    valueText = std::to_string(value);
    text = valueText + getUnitText(unit);
}

std::string BLUnitFormatter::formatCoordinate(const qz::nav::geo::GeoPos& position,
                                              int32_t precisionKind) {
    char text[64];
    // Latitude comes first; kind 1 gives six decimals, any other value three.
    std::snprintf(text, sizeof text, precisionKind == 1 ? "%.6f, %.6f" : "%.3f, %.3f",
                  position.getLatitude(), position.getLongitude());
    return text;
}

// Only the duration layout folds days into hours and shows a sign: 90000 seconds read 25:00 there
// and 1:00 as a time of day. An unknown layout gives an empty text.
std::string BLUnitFormatter::formatTime(int32_t seconds, int32_t layout) {
    const Duration d = splitDuration(seconds);
    char text[64];
    switch (layout) {
        case TIME_LAYOUT_DURATION: {
            // The sign goes in front of the whole duration: under an hour it would be lost on
            // the hours alone ("-0:30", not "0:30").
            const uint32_t hours = d.hours + 24 * d.days;
            const bool negative = d.sign < 0 && (hours != 0 || d.minutes != 0);
            std::snprintf(text, sizeof text, "%s%u:%02u", negative ? "-" : "", hours, d.minutes);
            return text;
        }
        case TIME_LAYOUT_APPROXIMATE_TIME:
            std::snprintf(text, sizeof text, "%u:%02u \xE9\xA0\x83", d.hours, d.minutes);
            return text;
        case TIME_LAYOUT_TIME_OF_DAY:
            std::snprintf(text, sizeof text, "%u:%02u", d.hours, d.minutes);
            return text;
        default:
            return std::string();
    }
}

BLUnitFormatter::Duration BLUnitFormatter::splitDuration(int32_t seconds) {
    Duration d;
    // Unsigned magnitude: the most negative int32 has no positive counterpart.
    uint32_t magnitude = static_cast<uint32_t>(seconds);
    if (seconds < 0) {
        d.sign = -1;
        magnitude = 0u - magnitude;
    }
    // Half a minute is added before splitting, so that the carry reaches the hours: 3599 seconds
    // become 1 hour 0 minutes, not 0 hours 60. Negative input rounds by its magnitude.
    const uint32_t s = magnitude + 30;
    d.minutes = (s / 60) % 60;
    d.hours = (s / 3600) % 24;
    d.days = s / 86400;
    return d;
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
