#pragma once

// Short display texts of distances, coordinates and times for the guidance, route, traffic,
// POI and free-text-search controllers. Stateless; every operation may run on any agent.
// A value and its unit are written without a blank ("523m", "1.25km").

#include <cstdint>
#include <string>

#include "geo/GeoPos.h"

namespace bl {
namespace mgr {
namespace common {

class BLUnitFormatter {
public:
    // Distance units of the interfaces.
    enum DistanceUnit : int32_t {
        DISTANCE_UNIT_METERS = 0,
        DISTANCE_UNIT_KILOMETERS = 1,
        DISTANCE_UNIT_MILES = 2,
        DISTANCE_UNIT_FEET = 3,
        DISTANCE_UNIT_YARDS = 4,
    };
    // Unit systems of formatDistance.
    enum UnitSystem : int32_t {
        UNIT_SYSTEM_METRIC = 0,
        UNIT_SYSTEM_IMPERIAL = 1,
    };
    // Layouts of formatTime.
    enum TimeLayout : int32_t {
        TIME_LAYOUT_DURATION = 0,          // "-1:01": all hours and minutes
        TIME_LAYOUT_APPROXIMATE_TIME = 1,  // "13:05 頃": a time of day, about
        TIME_LAYOUT_TIME_OF_DAY = 2,       // "13:05"
    };

    // A number of seconds rounded to the nearest minute.
    struct Duration {
        int32_t sign = 1;  // 1 or -1
        uint32_t days = 0;
        uint32_t hours = 0;    // 0..23
        uint32_t minutes = 0;  // 0..59
    };

    // "m", "km", "mi", "yd"; empty for feet and unknown units.
    static std::string getUnitText(int32_t unit);

    // Centimetres to display metres: 10 m steps below 200 m, 50 m below 1000 m, 100 m up to
    // 9999 m, 1000 m above, each rounded half up.
    static int32_t roundDistance(int32_t centimeters);

    // Metric (metres up to 999, then km with two decimals below 10 km, whole km up to 9999) or
    // imperial (yards below 176 yd, then miles the same way); "UNKNOW" for a negative or
    // not-a-number distance and for other unit systems.
    static std::string formatDistance(double centimeters, int32_t unitSystem);

    // "999m", "10.0km" (1000..9999 m), "10km".
    static std::string formatMeters(uint32_t meters);

    // Rounded metres below 1000 m, else rounded kilometres: the number, its unit (metres or
    // kilometres) and both joined.
    static void formatDistanceValueAndUnit(int32_t centimeters, std::string& valueText,
                                           int32_t& unit, std::string& text);

    // "latitude, longitude" in degrees: six decimals for precision kind 1, else three.
    static std::string formatCoordinate(const qz::nav::geo::GeoPos& position,
                                        int32_t precisionKind);

    // The empty text for an unknown layout.
    static std::string formatTime(int32_t seconds, int32_t layout);

    static Duration splitDuration(int32_t seconds);
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
