#pragma once

// The route list as clients see it: the window of the complete list a client asked for, and
// the throttle that sends a changed list at most once per interval (the periodic timer
// delivers what a throttled change held back). Main manager's agent only.

#include "common/BLLogContext.h"
#include "idl/mgr/navigation/RoutingTypes.h"

#include <cstdint>
#include <optional>

namespace bl {
namespace mgr {
namespace guidance {

typedef ::qz::iface::mgr::com::quellor::navigation::RouteInfos::RouteListInfos RouteListInfos;

// The end of a window the HMI asks for: a count reaching past 2^32 would wrap below the start.
inline std::uint32_t windowEnd(std::uint32_t start, std::uint32_t num) {
    return num > UINT32_MAX - start ? UINT32_MAX : start + num;
}

class BLRouteListWindow {
public:
    BLRouteListWindow();

    // A client's request: the list of alternative `index`, `num` entries from `start`
    // (0 entries: up to the end).
    void request(std::uint32_t index, std::uint32_t start, std::uint32_t num);
    // Without route info the next full list reaches the first twenty entries.
    void setSendRouteInfo(bool on);
    // The car has passed more than the first element: the next window starts at 0 again and
    // reaches as far as any client asked.
    void sendFullList() { m_sendFullList = true; }
    // The element data were thrown away: the largest count asked and the first element's
    // length go, the window the client asked for stays.
    void resetOutput() {
        m_maxRequestedCount = 0;
        m_firstElementLength.reset();
    }

    RouteListInfos build(const RouteListInfos& complete);

    // Whole metres of the first real element, known once a list had one.
    std::optional<std::int32_t> firstElementLength() const { return m_firstElementLength; }
    std::uint32_t maxRequestedCount() const { return m_maxRequestedCount; }

private:
    common::BLLogContext m_logContext;
    std::uint32_t m_index = 0;
    std::uint32_t m_start = 0;
    std::uint32_t m_num = 0;
    std::uint32_t m_maxRequestedCount = 0;
    bool m_sendFullList = false;
    std::optional<std::int32_t> m_firstElementLength;
};

class BLRouteListThrottle {
public:
    explicit BLRouteListThrottle(std::uint32_t intervalMs = 5000) : m_intervalMs(intervalMs) {}

    void setInterval(std::uint32_t intervalMs) { m_intervalMs = intervalMs; }
    // The next change goes out at once, whenever the last one went.
    void resetLastUpdate() { m_lastUpdateMs = 0; }
    // Whether an output pass runs now. An unforced call does nothing while the output is up
    // to date; a call inside the interval leaves the output stale for a later call.
    bool due(bool force, std::uint64_t nowMs);

private:
    std::uint32_t m_intervalMs;
    std::uint64_t m_lastUpdateMs = 0;
    bool m_upToDate = false;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
