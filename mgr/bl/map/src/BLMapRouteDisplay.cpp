// Which routes a map view draws (guided, calculated, alternatives), framing them on the
// screen, and the route controller's avoid areas drawn as squares.

#include "map/BLMapCommandBroker.h"

#include "common/LogPrivacy.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace bl {
namespace mgr {
namespace map {

namespace {

namespace mapviewer = ::qz::sdk::com::quellor::pellium::mapviewer;
using Mode = MapInfos::MapCameraMode;
using Route = common::BLRouteContainer;

// The low 48 bits are zero and take the running number, so the first polygon after a reset has the
// element id 0x1001000000000001.
constexpr std::uint64_t kAvoidAreaPolygonBase = 0x10010000ULL << 32;
// Engine units of 180 / 2^31 degree per metre (20 000 km to 180 degrees).
constexpr double kUnitsPerMetre = 107.3741824;
// The full 2^31 units span 180 degrees, which makes one unit about 0.000000084 degree.
constexpr double kDegreesPerUnit = 180.0 / 2147483648.0;

// One counter serves all brokers in the process, so polygons of different views get different ids.
// Being atomic, it hands out no number twice even when views count up at the same time.
std::atomic<std::uint64_t>& polygonCounter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

// Compares handles, not pointers: two containers with the same handle count as the same route.
// Empty pointers in the list are passed over.
bool holds(const std::vector<IBLMapCommandBroker::RouteContainerPtr>& list, std::uint8_t handle) {
    return std::any_of(list.begin(), list.end(), [handle](const auto& r) {
        return r && r->getRouteHandle() == handle;
    });
}

}  // namespace

// The next polygon gets number 1 again. Polygons created earlier must be gone from the engine by
// then, or two elements would share an id.
void resetAvoidAreaPolygonIds() { polygonCounter() = 0; }

std::int32_t BLMapCommandBroker::displayStyle(const Route& route) {
    // Alternatives of a set are told apart by their criterion; everything else is plain.
    if (route.routeType != Route::ROUTE_TYPE_ALTERNATIVE || route.setPosition == 0) return 0;
    // Indexed by the criterion: 0 gives style 1, 1 gives 4, 2 gives 2 and 3 gives 3. The range
    // check below has to come before the access; a criterion outside 0 to 3 is drawn plain.
    static const std::int32_t byCriterion[] = {1, 4, 2, 3};
    if (route.routeCriterion < 0 || route.routeCriterion > 3) return 0;
    return byCriterion[route.routeCriterion];
}

// The handles come in the order in which the routes were added to the display, which displayRoutes
// uses to frame them.
std::vector<std::uint8_t> BLMapCommandBroker::displayedRouteHandles() const {
    std::vector<std::uint8_t> handles;
    for (const auto& r : m_displayedRoutes)
        if (r) handles.push_back(r->getRouteHandle());
    return handles;
}

std::vector<std::uint8_t> BLMapCommandBroker::availableRouteHandles() const {
    std::vector<std::uint8_t> handles;
    for (const auto& r : m_availableRoutes)
        if (r) handles.push_back(r->getRouteHandle());
    return handles;
}

// Draws those of the given routes that are not on the screen yet and, if fitted is set, frames the
// map around them. It hides nothing: callers that want other routes gone call hideRoutes or
// hideRoute. The argument may be m_availableRoutes itself, so nothing called from the loop may
// change that list.
void BLMapCommandBroker::displayRoutes(const std::vector<RouteContainerPtr>& routes, bool fitted) {
    m_logContext.debug("displayRoute (num routeHandles = %zu)", routes.size());
    if (m_mapViewerControl == nullptr) {
        m_logContext.error("mapViewerControl not set");
        return;
    }
    if (routes.empty()) {
        m_logContext.error("routeContainerList empty");
        return;
    }
    for (const auto& route : routes) {
        if (!route) continue;
        // Makes repeated calls cheap: updateRouteDisplay can hand over the full list each time and
        // only the newcomers reach the engine.
        if (holds(m_displayedRoutes, route->getRouteHandle())) continue;
        m_mapViewerControl->displayRouteEx(m_mapSessionHandle, m_mapViewInstanceHandle,
                                           route->getRouteHandle(), displayStyle(*route), nullptr);
        // Entered before HighlightRoute is called below. That method adds a route missing from
        // this list, so the other order would enter the route twice when it is itself the
        // highlighted one.
        m_displayedRoutes.push_back(route);
        // A new alternative is drawn over the others: the chosen one comes to the front again.
        // Routes already on the screen leave the highlight as it is.
        if (route->routeType == Route::ROUTE_TYPE_ALTERNATIVE && route->setPosition != 0 &&
            route->setPosition != 1 && m_mapController != nullptr) {
            Map::HighlightRouteArg arg;
            arg.mapViewId = mapViewId();
            // The index comes from the map controller, while HighlightRoute looks it up at the
            // route controller. Its result is not needed here: if no route is found, the new
            // alternative simply stays in front.
            arg.routeIndex = m_mapController->getHighlightedRouteIndex();
            HighlightRoute(arg);
        }
    }
    if (!fitted) return;
    // Takes in all routes on the screen, not just those passed in, so adding a second route widens
    // the frame to hold both.
    const std::vector<std::uint8_t> handles = displayedRouteHandles();
    // The section stays untouched for the view with id 3, after the carsor was entered from free,
    // and in ROUTE_RUBBER mode, even if the caller asked for fitting.
    if (handles.empty() || static_cast<int>(mapViewId()) == 3 || m_carsorEnteredFromFree ||
        cameraMode() == Mode::ROUTE_RUBBER)
        return;
    mapviewer::ScreenRectangle rectangle;
    // The area is stored as left, top, right, bottom. Each value is narrowed to 16 bits and so has
    // to lie between 0 and 65535.
    rectangle.left = static_cast<std::uint16_t>(m_routeOverviewArea[0]);
    rectangle.top = static_cast<std::uint16_t>(m_routeOverviewArea[1]);
    rectangle.right = static_cast<std::uint16_t>(m_routeOverviewArea[2]);
    rectangle.bottom = static_cast<std::uint16_t>(m_routeOverviewArea[3]);
    m_mapViewerControl->fitMapViewToContent(m_mapSessionHandle, m_mapViewInstanceHandle, rectangle,
                                            {}, 0, 1, handles, {}, nullptr);
}

// Draws one route and frames the map around what is shown. The framing also happens when the route
// was already on the screen, since displayRoutes skips only the drawing then.
void BLMapCommandBroker::displayRoute(const RouteContainerPtr& route) {
    if (!route) {
        m_logContext.error("displayRoute routeContainer empty");
        return;
    }
    m_logContext.debug("displayRoute (routeHandle = %d)", route->getRouteHandle());
    if (m_mapViewerControl == nullptr) {
        m_logContext.error("mapViewerControl not set");
        return;
    }
    displayRoutes({route}, true);
}

// Differs from displayRoute in leaving the map section as it is. guidedRouteChanged relies on
// this, so that a change of guidance does not move the map.
void BLMapCommandBroker::displaySingleRoute(const RouteContainerPtr& route) {
    if (!route) {
        m_logContext.error("displayRoute routeContainer empty");
        return;
    }
    m_logContext.debug("displayRoute (routeHandle = %d)", route->getRouteHandle());
    if (m_mapViewerControl == nullptr) {
        m_logContext.error("mapViewerControl not set");
        return;
    }
    displayRoutes({route}, false);
}

void BLMapCommandBroker::hideRoute(const RouteContainerPtr& route) {
    if (!route) return;
    // Taken by value, because the argument may refer to an entry of m_displayedRoutes that the
    // erase below moves or destroys.
    const std::uint8_t handle = route->getRouteHandle();
    m_logContext.debug("hideRoute handle: %d", handle);
    // A route that is not on the screen is ignored, so callers need not check first. Without a
    // viewer control the entry stays in the list.
    if (m_mapViewerControl == nullptr || !holds(m_displayedRoutes, handle)) return;
    m_logContext.debug("hideRoute (routeHandle = %d)", handle);
    m_mapViewerControl->hideRoute(m_mapSessionHandle, m_mapViewInstanceHandle, handle, nullptr);
    m_displayedRoutes.erase(std::remove_if(m_displayedRoutes.begin(), m_displayedRoutes.end(),
                                           [handle](const RouteContainerPtr& r) {
                                               return r && r->getRouteHandle() == handle;
                                           }),
                            m_displayedRoutes.end());
}

// Empties the screen but leaves m_availableRoutes and m_guidedRoute alone, so updateRouteDisplay
// can draw from them again right away.
void BLMapCommandBroker::hideRoutes() {
    m_logContext.debug("hideRoutes, %zu displayed routes", m_displayedRoutes.size());
    if (m_mapViewerControl != nullptr) {
        for (const auto& route : m_displayedRoutes) {
            if (!route) continue;
            m_logContext.debug("hideRoute (routeHandle = %d)", route->getRouteHandle());
            m_mapViewerControl->hideRoute(m_mapSessionHandle, m_mapViewInstanceHandle,
                                          route->getRouteHandle(), nullptr);
        }
    }
    // Cleared even without a viewer control, unlike in hideRoute. Were entries left over,
    // displayRoutes would take those routes for visible and skip them.
    m_displayedRoutes.clear();
}

void BLMapCommandBroker::newRouteAvailable(const RouteContainerPtr& route) {
    if (!route) {
        m_logContext.error("newRouteAvailable routeContainer empty");
        return;
    }
    m_logContext.debug("newRouteAvailable (routeHandle=%d, type=%d)", route->getRouteHandle(),
                       route->routeType);
    // At most one normal route is available at a time.
    if (route->routeType == Route::ROUTE_TYPE_NORMAL) removeRoutesOfType(Route::ROUTE_TYPE_NORMAL);
    // A handle already known changes neither the list nor the flag, but the display is still
    // brought up to date below.
    if (!holds(m_availableRoutes, route->getRouteHandle())) {
        m_availableRoutes.push_back(route);
        // Read by updateRouteDisplay, which in ROUTE_RUBBER mode spares the newest route from
        // being hidden.
        m_newRouteAdded = true;
    }
    updateRouteDisplay();
}

// Hides the routes of one type and drops them from the available ones. The guided route is kept
// even if it has this type; removeRoute is the method that also resets it.
void BLMapCommandBroker::removeRoutesOfType(std::int32_t type) {
    // Walks a copy: the list is pruned below, after every entry was hidden.
    const std::vector<RouteContainerPtr> available = m_availableRoutes;
    for (const auto& route : available) {
        if (!route || route->routeType != type) continue;
        m_logContext.debug("removeRoute (routeHandle=%d, type=%d)", route->getRouteHandle(), type);
        hideRoute(route);
    }
    m_availableRoutes.erase(std::remove_if(m_availableRoutes.begin(), m_availableRoutes.end(),
                                           [type](const RouteContainerPtr& r) {
                                               return r && r->routeType == type;
                                           }),
                            m_availableRoutes.end());
}

// Goes by the handle, so the caller may pass another container for the same route. Matching
// entries are hidden first and then dropped from the list.
void BLMapCommandBroker::removeRoute(const RouteContainerPtr& route) {
    if (!route) return;
    const std::uint8_t handle = route->getRouteHandle();
    m_logContext.debug("removeRoute (routeHandle=%d, type=%d)", handle, route->routeType);
    const std::vector<RouteContainerPtr> available = m_availableRoutes;
    for (const auto& entry : available)
        if (entry && entry->getRouteHandle() == handle) hideRoute(entry);
    m_availableRoutes.erase(std::remove_if(m_availableRoutes.begin(), m_availableRoutes.end(),
                                           [handle](const RouteContainerPtr& r) {
                                               return r && r->getRouteHandle() == handle;
                                           }),
                            m_availableRoutes.end());
    // Otherwise the default branch of updateRouteDisplay would draw the removed route again.
    if (m_guidedRoute && m_guidedRoute->getRouteHandle() == handle) m_guidedRoute.reset();
}

void BLMapCommandBroker::guidedRouteChanged(const RouteContainerPtr& route) {
    // The old route must be hidden before m_guidedRoute is overwritten, since its handle is taken
    // from there. In the overview it stays visible beside the others. If the new route has the
    // same handle, outside the overview it is hidden and then drawn afresh.
    if (cameraMode() != Mode::ROUTE_OVERVIEW && m_guidedRoute) hideRoute(m_guidedRoute);
    m_guidedRoute = route;
    if (route) {
        m_logContext.debug("guidedRouteChanged: routeHandle=%d", route->getRouteHandle());
        displaySingleRoute(route);
    } else {
        m_logContext.debug("guidedRouteChanged: no guided route");
    }
}

// Brings the screen in line with the camera mode: the overview shows the normal route or all
// available ones, ROUTE_RUBBER may thin them out, and other modes show the guided route alone.
void BLMapCommandBroker::updateRouteDisplay() {
    m_logContext.debug("updateRouteDisplay (mapCameraMode = %s, currentMapViewMode = %d)",
                       cameraModeToString(cameraMode()), m_currentMapViewMode);
    switch (cameraMode()) {
        case Mode::ROUTE_OVERVIEW:
            // Mode 1 is set by ShowRouteOverview for NONE and means the normal route alone; 2 and
            // 3 stand for the two kinds of alternatives and are treated alike here.
            if (m_currentMapViewMode == 1) {
                const auto main = std::find_if(
                    m_availableRoutes.begin(), m_availableRoutes.end(), [](const RouteContainerPtr& r) {
                        return r && r->routeType == Route::ROUTE_TYPE_NORMAL;
                    });
                // If no normal route is available, the screen stays as it is instead of going
                // empty.
                if (main != m_availableRoutes.end()) {
                    const RouteContainerPtr route = *main;
                    // Removes alternatives left from an earlier mode. As the list is then empty,
                    // displayRoute draws the route anew instead of skipping it.
                    hideRoutes();
                    displayRoute(route);
                }
            } else {
                displayRoutes(m_availableRoutes, true);
                m_newRouteAdded = false;
            }
            break;
        case Mode::ROUTE_RUBBER:
            displayRoutes(m_availableRoutes, true);
            // Keeps the highlighted route and, if one has just come in, the newest. With handles
            // 4, 5 and 6 shown and 5 highlighted, a new route means that only 4 is hidden; without
            // one, 4 and 6 go.
            if (m_rubberAfterOverview && !m_displayedRoutes.empty()) {
                std::vector<RouteContainerPtr> toHide;
                const std::uint8_t highlighted =
                    m_highlightedRoute ? m_highlightedRoute->getRouteHandle() : 0;
                for (std::size_t i = 0; i < m_displayedRoutes.size(); ++i) {
                    const RouteContainerPtr& r = m_displayedRoutes[i];
                    if (!r || r->getRouteHandle() == highlighted) continue;
                    // The newest route is the last entry because displayRoutes appends.
                    if (m_newRouteAdded && i + 1 == m_displayedRoutes.size()) continue;
                    toHide.push_back(r);
                }
                // The exemption holds for one update: the next one hides this route too, unless it
                // is highlighted by then.
                if (m_newRouteAdded) m_newRouteAdded = false;
                // Done after the loop, because hideRoute erases from m_displayedRoutes and would
                // shift the entries under the running index.
                for (const auto& r : toHide) hideRoute(r);
            }
            break;
        default:
            hideRoutes();
            // A guided route with handle 0 is treated as none, which leaves the screen without
            // routes.
            if (m_guidedRoute && m_guidedRoute->getRouteHandle() != 0) displayRoute(m_guidedRoute);
            m_newRouteAdded = false;
            break;
    }
}

// Chooses what the overview shows by setting m_currentMapViewMode, which updateRouteDisplay reads.
// A return of true means that the request was meant for this view, not that the routes are already
// drawn.
bool BLMapCommandBroker::ShowRouteOverview(const Map::ShowRouteOverviewArg& arg) {
    if (m_mapViewerControl == nullptr) {
        m_logContext.error("mapViewerControl not set");
        return false;
    }
    if (arg.mapViewId != mapViewId()) {
        m_logContext.error("ShowRouteOverview invalid mapViewId");
        return false;
    }
    if (arg.showAlternatives == MapInfos::ShowAlternatives::NONE) {
        // Set before the update, which would otherwise still go by the previous mode.
        m_currentMapViewMode = 1;
        updateRouteDisplay();
        if (m_routeController != nullptr) m_routeController->resetHighlightedRouteIndex();
        return true;
    }
    if (arg.showAlternatives == MapInfos::ShowAlternatives::ALL) {
        // The routes of the set arrive later through newRouteAvailable.
        if (arg.moreRouteTypesValue == MapInfos::MoreRouteTypesValue::MULTIPLE) {
            // The mode is set before the calculation is started, so that routes coming in find it
            // other than 1 and are all drawn.
            m_currentMapViewMode = 3;
            if (m_routeController != nullptr) m_routeController->calculateAlternativeRoutes(0);
        } else if (arg.moreRouteTypesValue == MapInfos::MoreRouteTypesValue::ALTERNATIVE) {
            m_currentMapViewMode = 2;
            if (m_routeController != nullptr) m_routeController->calculateAlternativeRoutes(1);
        }
    }
    return true;
}

// Turns the index into a route through the route controller, remembers it and draws it in front.
// Both the HMI's request and displayRoutes come through here; it must not call displayRoutes in
// turn, or the two could call each other without end.
bool BLMapCommandBroker::HighlightRoute(const Map::HighlightRouteArg& arg) {
    m_logContext.debug("HighlightRouteArg routeIndex = %u", static_cast<unsigned>(arg.routeIndex));
    if (m_mapViewerControl == nullptr) {
        m_logContext.error("Error HighlightRouteArg: mapViewerControl not set");
        return false;
    }
    RouteContainerPtr route;
    if (m_routeController != nullptr)
        route = m_routeController->getAlternativeRoute(static_cast<std::uint32_t>(arg.routeIndex));
    // Stored before the check: an index without a route clears the earlier highlight, and
    // updateRouteDisplay then has no highlighted route to keep.
    m_highlightedRoute = route;
    if (!route) {
        m_logContext.error("Error HighlightRouteArg: routeIndex =%ucan't find routeContainer",
                           static_cast<unsigned>(arg.routeIndex));
        return false;
    }
    // Entered in the list so that hideRoute and hideRoutes can find the route later.
    if (!holds(m_displayedRoutes, route->getRouteHandle())) m_displayedRoutes.push_back(route);
    // Drawn again when already shown, which brings it to the front.
    m_mapViewerControl->displayRouteEx(m_mapSessionHandle, m_mapViewInstanceHandle,
                                       route->getRouteHandle(), displayStyle(*route), nullptr);
    return true;
}

void BLMapCommandBroker::EnableDirectionLine(Call<Map::EnableDirectionLineRecord> call) {
    const bool on = call->m_Argument.IsEnable;
    m_logContext.debug("Call<Map::EnableDirectionLine> processed IsEnable = %d", on ? 1 : 0);
    // Entries 4120 and 4122 follow the switch, while 4121 is 0 in either case. The values are kept
    // in the list even without a viewer control, and the engine is given the whole list, not just
    // these three.
    m_mapSettingList[4120] = on ? 1 : 0;
    m_mapSettingList[4121] = 0;
    m_mapSettingList[4122] = on ? 1 : 0;
    if (m_mapViewerControl != nullptr)
        m_mapViewerControl->setMapViewSettingList(m_mapSessionHandle, m_mapViewInstanceHandle,
                                                  m_mapSettingList, nullptr);
    publishMapSettings();
    // Comes last, after the new values have been entered and published.
    if (m_mapController != nullptr) m_mapController->executePersistSettings();
    ::qz::comm::succeedCallNoResult(call);
}

// Forgets the routes without telling the engine, in contrast to hideRoutes.
void BLMapCommandBroker::clearRouteLists() {
    // Routes of an engine life that ended must not be kept alive or hidden by stale handles.
    m_displayedRoutes.clear();
    m_availableRoutes.clear();
    m_guidedRoute.reset();
    m_highlightedRoute.reset();
    // The flag speaks of the last entry of a list that is now empty; left set, it would exempt an
    // unrelated route at the next update.
    m_newRouteAdded = false;
    // The element ids go with the polygons, so hideAvoidAreasInMap has nothing left to destroy
    // afterwards.
    m_routeAvoidAreaPolygons.clear();
}

// -- Avoid areas of the route controller --------------------------------------------------------

std::int32_t BLMapCommandBroker::convertOperationToPreviewStyle(std::int32_t options) const {
    m_logContext.debug("convertOperationToPreviewStyle");
    // NONE avoids the freeways too; USE_MOTORWAYS and anything else lets them through.
    const std::int32_t style = options == 0 ? DENY_FREEWAYS : ALLOW_FREEWAYS;
    m_logContext.debug("type = %d", style);
    return style;
}

// Together with convertOperationToPreviewStyle this takes option 0 to polygon type 1 and all other
// options to type 3.
std::int32_t BLMapCommandBroker::selectPolygonType(std::int32_t style) const {
    m_logContext.debug("selectPolygonType");
    const std::int32_t type = style == DENY_FREEWAYS ? 1 : 3;
    m_logContext.debug("type = %d", type);
    return type;
}

// Works out a square around the centre from an edge length in metres. An edge of 1000 m gives 500
// m to each side, 53687 whole units or about 0.0045 degree of latitude.
BLMapCommandBroker::AvoidAreaPolygon BLMapCommandBroker::avoidAreaSquare(double latitude,
                                                                      double longitude,
                                                                      double edgeLength) {
    AvoidAreaPolygon polygon;
    polygon.centre = {latitude, longitude};
    const double half = edgeLength / 2.0;
    const double dLat = std::fabs(std::trunc(half * kUnitsPerMetre)) * kDegreesPerUnit;
    // The latitude in whole engine units before its cosine is taken.
    const double latUnits = std::trunc(latitude / kDegreesPerUnit);
    const double cosine = std::cos(latUnits * kDegreesPerUnit * M_PI / 180.0);
    // A degree of longitude gets shorter towards the poles, so the same distance needs more units.
    // At 60 degrees the cosine is about 0.5, and 500 m become 107374 units or about 0.009 degree.
    const double lonUnits =
        cosine == 0.0 ? 2147483647.0 : std::fabs(std::trunc(half * kUnitsPerMetre / cosine));
    const double dLon = lonUnits * kDegreesPerUnit;
    polygon.north = latitude + dLat;
    polygon.south = latitude - dLat;
    polygon.west = longitude - dLon;
    polygon.east = longitude + dLon;
    // Clockwise from the north-west corner; the first corner is not repeated at the end.
    polygon.corners = {{polygon.north, polygon.west},
                       {polygon.north, polygon.east},
                       {polygon.south, polygon.east},
                       {polygon.south, polygon.west}};
    return polygon;
}

BLMapCommandBroker::AvoidAreaPolygon BLMapCommandBroker::makeAvoidAreaPolygon(
    double latitude, double longitude, std::uint32_t edgeLength, std::int32_t style) const {
    // Avoid areas are the driver's places: their kind, not their coordinates.
    const char* where = common::positionKind(latitude, longitude);
    m_logContext.debug("calculateBoundingBoxAndGeoPos(%s, %s, %u)", where, where, edgeLength);
    AvoidAreaPolygon polygon = avoidAreaSquare(latitude, longitude, edgeLength);
    m_logContext.debug("boundingBox(%s, %s)->(%s, %s)", where, where, where, where);
    // Counting up before use makes 1 the first number, and the bits of base and number do not
    // overlap.
    polygon.elementId = kAvoidAreaPolygonBase | ++polygonCounter();
    polygon.style = style;
    return polygon;
}

// Replaces the areas shown so far with the given ones; an empty list just removes them. Each
// area's options decide the style, and the style decides the polygon type.
void BLMapCommandBroker::showAvoidAreasInMap(
    const std::vector<route::LocalRouteSettings::AvoidAreaInfo>& areas) {
    m_logContext.debug("showAvoidAreasInMap %zu areas", areas.size());
    // The old polygons must go first: their ids are stored in this list alone and are needed to
    // destroy them.
    if (!m_routeAvoidAreaPolygons.empty()) hideAvoidAreasInMap();
    // Reserved, so that each kept polygon stays where its token points.
    m_routeAvoidAreaPolygons.reserve(areas.size());
    for (const auto& area : areas) {
        const std::int32_t style = convertOperationToPreviewStyle(area.avoidAreaOptions);
        m_routeAvoidAreaPolygons.push_back(
            makeAvoidAreaPolygon(area.centerGeoCoordinate.latitude,
                                 area.centerGeoCoordinate.longitude, area.avoidAreaEdgeLength, style));
        // This address serves as the ticket, and it ends with the next hideAvoidAreasInMap or
        // clearRouteLists. The answer handlers below do not read it; one that did could meet a
        // polygon that no longer exists.
        AvoidAreaPolygon& polygon = m_routeAvoidAreaPolygons.back();
        const std::int32_t type = selectPolygonType(style);
        // Without a valid instance the polygon is still kept in the list, it is just not sent.
        if (instanceValid())
            m_mapViewerControl->createPolygon(m_mapSessionHandle, m_mapViewInstanceHandle,
                                              makeElementIdBytes(polygon.elementId),
                                              polygon.corners, 0, type, 0,
                                              static_cast<Ticket>(&polygon));
    }
}

void BLMapCommandBroker::hideAvoidAreasInMap() {
    m_logContext.debug("hideAvoidAreasInMap %zu areas", m_routeAvoidAreaPolygons.size());
    std::vector<mapviewer::ElementId> ids;
    for (const auto& polygon : m_routeAvoidAreaPolygons) ids.push_back(makeElementIdBytes(polygon.elementId));
    // One call destroys all polygons together and is left out when there are none. The list is
    // emptied in either case.
    if (!ids.empty() && instanceValid())
        m_mapViewerControl->destroyElements(m_mapSessionHandle, m_mapViewInstanceHandle, ids,
                                            nullptr);
    m_routeAvoidAreaPolygons.clear();
}

void BLMapCommandBroker::onCreatePolygon(Ticket) { m_logContext.debug("CreatePolygon successful"); }
void BLMapCommandBroker::onCreatePolygonError(Ticket) { m_logContext.debug("CreatePolygon error"); }
void BLMapCommandBroker::onCreatePolygonNotProcessed(Ticket) {
    m_logContext.debug("CreatePolygon notProcessed");
}
void BLMapCommandBroker::onDisplayRouteEx(Ticket) {
    m_logContext.debug("DisplayRouteEx onResult received");
}
// The answer does not alter m_displayedRoutes, so that list tells what was requested, not what the
// engine confirmed.
void BLMapCommandBroker::onDisplayRouteExError(Ticket) {
    m_logContext.error("DisplayRouteEx Error received");
}
void BLMapCommandBroker::onHideRoute(Ticket) { m_logContext.debug("HideRoute onResult received"); }
// The route left the list when the request was sent and is not put back here.
void BLMapCommandBroker::onHideRouteError(Ticket) { m_logContext.error("HideRoute Error received"); }
void BLMapCommandBroker::onHighlightElements(Ticket) { m_logContext.debug("onHighlightElements"); }
void BLMapCommandBroker::onHighlightElementsError(Ticket) {
    m_logContext.debug("onHighlightElementsError");
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
