// What the clients are sent: the route list and highway list windows, and the notice to
// reload after an avoidance.

#include "guidance/BLRouteListHandler.h"

#include "common/LogPrivacy.h"

#include <cstdio>
#include <string>

namespace bl {
namespace mgr {
namespace guidance {

namespace {
namespace RouteInfos = ::qz::iface::mgr::com::quellor::navigation::RouteInfos;

// A waypoint's and the destination's names are the user's places: only their size is written.
std::string shownName(const RouteInfos::RouteListElementInfo& info) {
    // Used for the debug lines alone; the clients get the names unchanged.
    if (info.elementType == RouteInfos::RouteListElementType::WAYPOINT ||
        info.elementType == RouteInfos::RouteListElementType::DESTINATION) {
        return common::sizeOf(info.roadInfo);
    }
    return info.roadInfo;
}
}  // namespace

// Sends one window to the clients, then writes its entries to the debug log. Nothing is sent
// before the route list was started or while notifications are held back for an avoidance.
void BLRouteListHandler::notifyRouteList(const RouteListInfos& infos) {
    m_logContext.debug("notifyRouteList with %zu entries (totalNumberOfElements=%u)",
                       infos.routeListElementInfos.size(), infos.totalNumberOfElements);
    if (!mayNotify(m_routeListStarted, "did not execute startRouteListInfo before")) return;
    for (IRouteListClient* client : m_routeListClients) client->notifyRouteList(infos);
    // Spares the loop and its name strings when debug output is off.
    if (!m_logContext.isDebugEnabled()) return;
    std::size_t n = 0;
    for (const RouteInfos::RouteListElementInfo& info : infos.routeListElementInfos) {
        m_logContext.debug("element: %zu, type: %d, name: %s, time: %u, length: %.0f, wayPoint: %u", ++n,
                           static_cast<int>(info.elementType), shownName(info).c_str(), info.timeOfElementSecond,
                           info.lengthOfElementAsValue, info.destinationOfSegment);
    }
}

// The gate for both lists. A list that was not started is worth a warning; one held back during a
// recalculation is expected and only a debug line. The hold begins in onAvoidElementsStatus and
// ends with the next avoidance or recalculation status. sendReloadNotice does not pass through
// here.
bool BLRouteListHandler::mayNotify(bool started, const char* notStarted) const {
    if (!started) {
        m_logContext.warn("%s", notStarted);
        return false;
    }
    if (!m_flagOfNotifyRouteList) {
        m_logContext.debug("don't notifyRouteList, RecalulateRoute for AvoidRouteListElements or "
                           "CancelAvoidRouteListElements");
        return false;
    }
    return true;
}

// Cuts the window the client asked for out of the complete highway list. The total, the start
// index and the toll sum are filled in even when no entry falls into the window, so the client can
// still see how long the list is.
IRouteListClient::HighwayListInfos BLRouteListHandler::buildHighwayListInfos() const {
    IRouteListClient::HighwayListInfos window;
    const auto& all = m_highwayListInfos.highwayListElements;
    const std::uint32_t total = static_cast<std::uint32_t>(all.size());
    window.totalNumberOfElements = total;
    window.activeElementIndex = m_highwayStart;
    window.totalToll = m_highwayListInfos.totalToll;
    if (m_highwayStart >= total) {
        // An empty list is the normal state off the motorway, at every refresh until the car
        // is on one: only a window past a list that has entries is the client's mistake.
        if (total > 0) {
            m_logContext.warn("startIndex too large: (%d) >= (%d)", static_cast<int>(m_highwayStart),
                              static_cast<int>(total));
        } else if (m_highwayNum > 0) {
            m_logContext.debug("startIndex too large: (%d) >= (%d)", static_cast<int>(m_highwayStart),
                               static_cast<int>(total));
        }
        return window;
    }
    std::uint32_t end = windowEnd(m_highwayStart, m_highwayNum);
    // A window reaching past the end is shortened, not refused: with 5 entries, a start of 3 and
    // an end of 7, the end becomes 5 and entries 3 and 4 are sent.
    if (end > total) {
        m_logContext.warn("endIndex too large: (%u) > (%d)", end, static_cast<int>(total));
        end = total;
    }
    // The start is below the total and the end at most the total by now, so neither iterator runs
    // past the list.
    window.highwayListElements.assign(all.begin() + m_highwayStart, all.begin() + end);
    return window;
}

// The debug text is put together before the gate, so it also appears for a list that is then not
// sent.
void BLRouteListHandler::notifyHighwayList(const IRouteListClient::HighwayListInfos& infos) {
    if (m_logContext.isDebugEnabled()) {
        std::string dump;
        std::size_t i = 0;
        for (const auto& element : infos.highwayListElements) {
            char line[160];
            // snprintf cuts the line at the buffer's size. The name is appended afterwards as a
            // string, so a long one is neither cut nor able to overrun the buffer.
            std::snprintf(line, sizeof line, "element[%zu] type: %d, time: %u, distance: %.0f, name: ", i++,
                          static_cast<int>(element.elementType), element.remainingSecondTime,
                          static_cast<double>(element.remainingDistanceMeter));
            dump += line + element.nameOfElement + ", detailInfoIcon size: " +
                    std::to_string(element.elementDetailInfoIcons.size());
            for (const auto& icon : element.elementDetailInfoIcons) dump += " " + icon.imageFilePath;
            dump += "; ";
        }
        m_logContext.debug("notifyHighwayList with %zu entries (totalNumberOfElements=%u)elements: %s",
                           infos.highwayListElements.size(), infos.totalNumberOfElements, dump.c_str());
    }
    if (!mayNotify(m_highwayListStarted, "did not execute startHighwayListInfo before")) return;
    for (IRouteListClient* client : m_routeListClients) client->notifyHighwayList(infos);
    // Remembers the distance of the first entry as last sent. A list stopped by mayNotify leaves
    // the old value in place, and an empty list clears it, since there is no first entry to
    // measure by.
    if (infos.highwayListElements.empty()) {
        m_firstHighwayDistance.reset();
    } else {
        m_firstHighwayDistance = static_cast<std::int32_t>(infos.highwayListElements.front().remainingDistanceMeter);
    }
}

// Decides what an avoidance request means for the clients: 1, 4 and 5 make them reload, 0 and 3
// hold the lists back while the route is recalculated, and 2 makes them reload and notes the
// failure.
void BLRouteListHandler::onAvoidElementsStatus(std::uint32_t status) {
    m_logContext.debug(" current m_flagOfNotifyRouteList = %s", m_flagOfNotifyRouteList ? "true" : "false");
    // Set before the switch, so an earlier hold ends with any status; only 0 and 3 start a new
    // one.
    m_flagOfNotifyRouteList = true;
    switch (status) {
        case 1:
        case 4:
        case 5:
            m_logContext.debug(" avoidElementsStatus = %u", status);
            sendReloadNotice();
            break;
        case 0:
        case 3:
            m_logContext.debug("startRecalculate for avoidElementsStatus = %u set m_flagOfNotifyRouteList to false",
                               status);
            m_flagOfNotifyRouteList = false;
            break;
        case 2:
            m_logContext.debug("AvoidElementsFailed");
            // updateRouteInfo puts this into the next route list window it builds and then clears
            // it.
            m_avoidElementsFailed = true;
            sendReloadNotice();
            break;
        default:
            m_logContext.debug("unknown avoidElementsStatus");
            break;
    }
}

// Ends the hold that onAvoidElementsStatus began. Success and failure both lead to a reload
// notice; an unknown status lifts the hold but sends none.
void BLRouteListHandler::onRecalculateForAvoidElementsStatus(std::uint32_t status) {
    m_flagOfNotifyRouteList = true;
    if (status == 0) {
        m_logContext.debug("RecalculateForAvoidElementsSuccessful");
        // currentRoute may be unset, so it is tested before it is called; a missing function
        // counts like a missing route.
        if (m_routeSource.currentRoute && m_routeSource.currentRoute()) {
            m_logContext.debug("AvoidElementsSuccessful");
        } else {
            // Nothing was calculated to show: the avoidance failed after all.
            m_logContext.debug("can't get the CurrentRoute");
            m_avoidElementsFailed = true;
        }
    } else if (status == 1) {
        m_avoidElementsFailed = true;
    } else {
        m_logContext.debug("unknown RecalculateForAvoidElementsStatus");
        return;
    }
    sendReloadNotice();
}

// The notice is a route list without entries whose total is 0xFFFF, that is 65535. It goes
// straight to the clients, also while the lists are held back or not started.
void BLRouteListHandler::sendReloadNotice() {
    RouteListInfos notice;
    notice.totalNumberOfElements = 0xFFFF;
    m_logContext.debug(" totalNumberOfElements%u", notice.totalNumberOfElements);
    for (IRouteListClient* client : m_routeListClients) client->notifyRouteList(notice);
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
