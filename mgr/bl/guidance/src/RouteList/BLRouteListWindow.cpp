// The window of the route list and its throttle.

#include "guidance/BLRouteListWindow.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

namespace {
namespace RouteInfos = ::qz::iface::mgr::com::quellor::navigation::RouteInfos;
}  // namespace

BLRouteListWindow::BLRouteListWindow() : m_logContext("bl::mgr::guidance::BLRouteListHandler") {}

void BLRouteListWindow::request(std::uint32_t index, std::uint32_t start, std::uint32_t num) {
    m_index = index;
    m_start = start;
    m_num = num;
    m_maxRequestedCount = std::max(m_maxRequestedCount, windowEnd(start, num));
}

void BLRouteListWindow::setSendRouteInfo(bool on) {
    if (!on) m_maxRequestedCount = 20;
}

RouteListInfos BLRouteListWindow::build(const RouteListInfos& complete) {
    RouteListInfos window;
    window.indexAlternative = m_index;
    const auto& all = complete.routeListElementInfos;
    const std::uint32_t total = static_cast<std::uint32_t>(all.size());
    window.totalNumberOfElements = total;
    window.currentDestinationIndex = 0;
    window.avoidElementsStatus = RouteInfos::ActivityStatus::INACTIVE;
    std::uint32_t start = m_start;
    std::uint32_t end = windowEnd(m_start, m_num);
    // The full list reaches as far as any client ever asked, while the list shrinks as the car
    // passes its entries: running past its end then is normal, not a client's mistake.
    const bool fullList = m_sendFullList;
    if (m_sendFullList) {
        start = 0;
        end = m_maxRequestedCount;
        m_sendFullList = false;
    }
    if (start >= total) {
        m_logContext.warn("startIndex too large: (%d) >= (%d)", static_cast<int>(start), static_cast<int>(total));
        return window;
    }
    if (total < end || m_num == 0) {
        if (fullList) {
            m_logContext.debug("endIndex too large: (%u) > (%d)", end, static_cast<int>(total));
        } else {
            m_logContext.warn("endIndex too large: (%u) > (%d)", end, static_cast<int>(total));
        }
        end = total;
    }
    window.routeListElementInfos.assign(all.begin() + start, all.begin() + end);
    if (total >= 2) {
        m_firstElementLength = static_cast<std::int32_t>(all[1].lengthOfElementAsValue);
    } else {
        m_firstElementLength.reset();
    }
    return window;
}

bool BLRouteListThrottle::due(bool force, std::uint64_t nowMs) {
    if (m_upToDate && !force) return false;
    m_upToDate = false;
    if (nowMs < m_lastUpdateMs + m_intervalMs) return false;
    m_lastUpdateMs = nowMs;
    m_upToDate = true;
    return true;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
