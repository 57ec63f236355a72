#include "common/BLDisplayHelpers.h"

namespace bl {
namespace mgr {
namespace common {

std::string utcTimeText(std::time_t secondsSinceEpoch) {
    std::tm calendar{};
    if (!gmtime_r(&secondsSinceEpoch, &calendar)) return std::string();
    // asctime's layout, written without asctime's fixed buffer (which overflows after 9999).
    char text[64];
    if (std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &calendar) == 0) {
        return std::string();
    }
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
    return 0xFF000000u | uint32_t(c.blue) << 16 | uint32_t(c.green) << 8 | c.red;
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
