/*
 * Turns a time into a UTC calendar text and a kind number into a packed colour, in two independent
 * functions.
 */
#include "common/BLDisplayHelpers.h"

#include <cstdio>

namespace bl {
namespace mgr {
namespace common {

// The text ends in a newline, and 0 gives "Thu Jan  1 00:00:00 1970"; a time that gmtime_r cannot
// convert gives an empty text.
std::string utcTimeText(std::time_t secondsSinceEpoch) {
    std::tm calendar{};
    if (!gmtime_r(&secondsSinceEpoch, &calendar)) return std::string();
    // asctime's layout and English names whatever the process's locale, written without
    // asctime's fixed buffer (which overflows after 9999).
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (calendar.tm_wday < 0 || calendar.tm_wday > 6 || calendar.tm_mon < 0 || calendar.tm_mon > 11)
        return std::string();
    char text[64];
    // tm_year counts from 1900 and may lie near the int limit, so 1900LL widens the sum.
    const int length = std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %lld\n", days[calendar.tm_wday],
                                     months[calendar.tm_mon], calendar.tm_mday, calendar.tm_hour, calendar.tm_min,
                                     calendar.tm_sec, 1900LL + calendar.tm_year);
    // snprintf returns the length the whole text needs, so 64 or more means it was cut.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return std::string();
    return text;
}

uint32_t colorForKind(uint32_t kind) {
    static const struct {
        uint8_t red;
        uint8_t green;
        uint8_t blue;
    } colors[] = {{0, 0, 153}, {76, 20, 255}, {255, 0, 128}, {0, 156, 72}, {88, 210, 180}};
    if (kind >= sizeof colors / sizeof colors[0]) return 0xFF0000FFu;  // opaque red
    const auto& c = colors[kind];
    // Red is the lowest byte, alpha the highest: kind 1 (76, 20, 255) gives 0xFFFF144C.
    return 0xFF000000u | uint32_t(c.blue) << 16 | uint32_t(c.green) << 8 | c.red;
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
