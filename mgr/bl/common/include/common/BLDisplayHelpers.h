#pragma once

// Small helpers beside the unit formatter: the UTC time text of the log lines, a display time
// some seconds ahead, and the colour of a guidance record's kind.

#include <cstdint>
#include <ctime>
#include <string>

namespace bl {
namespace mgr {
namespace common {

// The asctime layout of the UTC calendar time, line feed included
// ("Thu Jan  1 00:00:00 1970\n"); empty when the time has no calendar form.
std::string utcTimeText(std::time_t secondsSinceEpoch);

// The time provider's display time (UTC plus the display offset) that many seconds ahead.
template <class TimeProvider>
auto displayTimePlus(TimeProvider& provider, int32_t seconds)
    -> decltype(provider.getDisplayTimePlus(seconds)) {
    return provider.getDisplayTimePlus(seconds);
}

// Red in the lowest byte, then green, then blue, 0xFF on top; opaque red for kinds above 4.
uint32_t colorForKind(uint32_t kind);

}  // namespace common
}  // namespace mgr
}  // namespace bl
