/*
 * Keeps the interchanges along the route in two lists, one for entering and one for leaving the
 * motorway, and publishes a default pair and pages cut from them. searchRoute sends the route to
 * POISearch while askRouteEnds has Location name the scan's two ends. The two run side by side,
 * and the one that finishes last publishes the pair: finishSearch holds it back while
 * m_endRequests has entries, routeEndAnswered while m_searching is set. Answers are matched by
 * ticket or request id, so clearing these two members makes a late answer fall away. A search is
 * accepted only after start has run and the engine has connected.
 */
#include "moveic/BLMoveICController.h"

#include "common/LifecycleNumbers.h"
#include "common/LocationRequestIds.h"

#include <algorithm>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace moveic {

namespace {
namespace location = ::qz::sdk::com::quellor::pellium::location;
// This controller's location request ids, apart from the other location listeners'.
constexpr std::uint32_t END_REQUEST_BASE = common::MOVEIC_LOCATION_REQUEST_BASE;
}  // namespace

// Registering hands out this, which the destructor takes back. With a null lifecycleProvider the
// controller runs without registration or state reports.
BLMoveICController::BLMoveICController(const qz::core::ResourcesBinder& binder,
                                       main::IInterfaceFactory* interfaceFactory,
                                       ILifecycleProvider* lifecycleProvider)
    : detail::EngineListeners(binder),
      m_interfaceFactory(interfaceFactory),
      m_lifecycleProvider(lifecycleProvider),
      m_log(typeid(BLMoveICController)),
      m_connector(this, binder.getAgent()) {
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    report(lcm::OPERATION_STATE_INITIAL);
}

BLMoveICController::~BLMoveICController() {
    m_connector.disconnect();
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

void BLMoveICController::report(std::int32_t state) {
    if (m_lifecycleProvider != nullptr)
        m_lifecycleProvider->setClientOperationState(getClientName(), state);
}

void BLMoveICController::start() {
    m_log.debug("start");
    report(lcm::OPERATION_STATE_STARTING);
    m_search = m_interfaceFactory != nullptr ? m_interfaceFactory->getPOISearch() : nullptr;
    if (m_search == nullptr) {
        // Without the engine every start is refused.
        m_log.error("POISearch is not available");
    } else {
        m_connector.addListener(m_search, listenerFor(m_search));
        m_connector.connect();
    }
    // Only names the route's ends: the lists do without it.
    m_location = m_interfaceFactory != nullptr ? m_interfaceFactory->getLocation() : nullptr;
    if (m_location != nullptr) m_location->addListener(listenerFor(m_location));
    report(lcm::OPERATION_STATE_UP);
}

void BLMoveICController::stop(int emergency) {
    m_log.debug("stop (emergency %d)", emergency);
    report(lcm::OPERATION_STATE_STOPPING);
    m_connector.disconnect();
    m_search = nullptr;
    m_connected = false;
    if (m_location != nullptr) m_location->removeListener(listenerFor(m_location));
    m_location = nullptr;
    // Must come before finishSearch, which holds the pair back while requests are open; the
    // listener that would get their answers is already removed.
    m_endRequests.clear();
    if (m_searching) finishSearch(nullptr);
    report(lcm::OPERATION_STATE_DOWN);
}

void BLMoveICController::onConnectionChanged(bool allConnected) {
    m_log.debug("onConnectionChanged: %d", allConnected ? 1 : 0);
    m_connected = allConnected && m_search != nullptr;
    // A search in flight is not answered any more.
    if (!m_connected && m_searching) finishSearch(nullptr);
}

// Both refusals come before anything is changed, so false leaves the lists and a running search as
// they were and the caller decides what to drop. After true the old lists stay until finishSearch
// replaces them.
bool BLMoveICController::searchRoute() {
    std::vector<PoiCoordinate> points;
    if (!(m_route && m_route(points) && points.size() >= 2)) {
        m_log.error("no calculated route");
        return false;
    }
    if (m_search == nullptr || !m_connected) {
        m_log.error("POISearch is not connected");
        return false;
    }
    // The serial is the ticket. If a search is repeated while ticket 4 is in flight, the new one
    // gets 5 and awaited drops the answer to 4.
    ++m_searchSerial;
    m_searching = true;
    m_log.debug("-> [PL:searchInterchangesAlongRoute] (%zu route points)", points.size());
    m_search->searchInterchangesAlongRoute(points, ROUTE_CORRIDOR_METRES,
                                           reinterpret_cast<Ticket>(m_searchSerial));
    return true;
}

// The serial alone is not enough: after StopHighwayEntryExit it still equals the last ticket, and
// only the cleared m_searching turns that answer away.
bool BLMoveICController::awaited(Ticket ticket) const {
    return m_searching && reinterpret_cast<std::uintptr_t>(ticket) == m_searchSerial;
}

void BLMoveICController::onSearchInterchangesAlongRoute(
    Ticket ticket, const std::vector<MotorwayInterchange>& list) {
    if (!awaited(ticket)) return;
    m_log.debug("<- PL onSearchInterchangesAlongRoute (%zu interchanges)", list.size());
    finishSearch(&list);
}

void BLMoveICController::onSearchInterchangesAlongRouteError(Ticket ticket) {
    if (!awaited(ticket)) return;
    m_log.error("<- PL onSearchInterchangesAlongRouteError");
    finishSearch(nullptr);
}

void BLMoveICController::onSearchInterchangesAlongRouteNotProcessed(Ticket ticket) {
    if (!awaited(ticket)) return;
    m_log.error("<- PL onSearchInterchangesAlongRouteNotProcessed");
    finishSearch(nullptr);
}

// Common end of answered, failed and broken-off searches. Null gives the same empty lists as an
// answer without interchanges.
void BLMoveICController::finishSearch(const std::vector<MotorwayInterchange>* found) {
    m_searching = false;
    clearLists();
    if (found != nullptr) {
        // The position i in the whole answer becomes the order, which makes elements of both lists
        // comparable. With A entry only, B both and C exit only, m_entries holds A (0) and B (1),
        // m_exits holds B (1) and C (2). Index 0 then means A in one list and B in the other, and
        // the default exit is index 1, C.
        for (std::size_t i = 0; i < found->size(); ++i) {
            const MotorwayInterchange& m = (*found)[i];
            const Element element{m.name, m.latitude, m.longitude, m.isJunction, i};
            if (m.hasEntry) m_entries.push_back(element);
            if (m.hasExit) m_exits.push_back(element);
        }
    }
    // The motorway from its first entry on the route to its last exit; the road book's scan
    // knows them better where it has them.
    m_chosenExit = m_exits.empty() ? 0 : static_cast<std::uint32_t>(m_exits.size() - 1);
    // Must be reset before chooseRouteEnds, which leaves a user's pair alone. The list defaults
    // must also be set by then, because they stand in for an end the scan does not give.
    m_userChose = false;
    chooseRouteEnds();
    m_log.debug("%zu entries, %zu exits", m_entries.size(), m_exits.size());
    // With the route's ends still being named, their answer publishes the pair.
    if (m_endRequests.empty()) publishDefaultPair();
    // This request was already answered with success while the search ran. Its start index could
    // not be checked then, so the page may come out empty.
    if (m_pendingPage) {
        const Page page = *m_pendingPage;
        m_pendingPage.reset();
        publishPage(page);
    }
}

// Index 0 in an empty list stands for no element, so readers compare it with the size first.
// m_scanEntryName and m_scanExitName survive, so finishSearch can still apply names that arrived
// before the lists.
void BLMoveICController::clearLists() {
    m_entries.clear();
    m_exits.clear();
    m_chosenEntry = 0;
    m_chosenExit = 0;
    m_entryFromScan.reset();
    m_exitFromScan.reset();
}

void BLMoveICController::routeScanFinished() {
    if (!m_started) return;
    m_log.debug("routeScanFinished: the first entry and last exit are asked");
    askRouteEnds();
}

// Begins a new round: without the old ids their answers are unknown, and without the old names an
// earlier scan's end cannot mix with this one. An end with an empty id is not asked. If neither is
// asked, m_endRequests stays empty and the search publishes the list defaults.
void BLMoveICController::askRouteEnds() {
    m_endRequests.clear();
    m_scanEntryName.reset();
    m_scanExitName.reset();
    std::vector<std::uint8_t> ends[2];
    if (m_routeEnds) m_routeEnds(ends[0], ends[1]);
    for (int exit = 0; exit < 2; ++exit) {
        if (ends[exit].empty()) continue;
        if (m_location == nullptr) {
            m_log.error("Location is not available: the route's %s stays unnamed", exit ? "last exit" : "first entry");
            continue;
        }
        // The counter fills the low 24 bits beneath the base, so an id comes back only after
        // 16,777,216 requests.
        const std::uint32_t requestId = END_REQUEST_BASE | (++m_lastEndRequest & 0xFFFFFFu);
        // Entered before the call, so the answer finds its id; the value is true for the last
        // exit.
        m_endRequests[requestId] = exit == 1;
        m_log.debug("-> [PL:resolveLocationId] the route's %s", exit ? "last exit" : "first entry");
        m_location->resolveLocationId(ends[exit], requestId);
    }
}

void BLMoveICController::onResolveLocationId(std::uint32_t requestId, std::int32_t,
                                             const location::ResolvedLocation& answer) {
    const auto request = m_endRequests.find(requestId);
    if (request == m_endRequests.end()) return;
    const bool exit = request->second;
    // Erased whether or not a name came: routeEndAnswered waits for an empty map, and an end left
    // in it would keep the pair from being published.
    m_endRequests.erase(request);
    const location::PoiItemEx* poi = std::get_if<location::PoiItemEx>(&answer);
    if (poi == nullptr || poi->name.empty()) {
        m_log.warn("<- PL onResolveLocationId: the route's %s has no name", exit ? "last exit" : "first entry");
    } else {
        m_log.debug("<- PL onResolveLocationId: the route's %s is %s", exit ? "last exit" : "first entry",
                    poi->name.c_str());
        (exit ? m_scanExitName : m_scanEntryName) = poi->name;
    }
    routeEndAnswered();
}

void BLMoveICController::onResolveLocationIdError(std::uint32_t requestId) {
    endNotResolved(requestId, "<- PL onResolveLocationIdError");
}

void BLMoveICController::onResolveLocationIdNotProcessed(std::uint32_t requestId) {
    endNotResolved(requestId, "<- PL onResolveLocationIdNotProcessed");
}

// A failed end counts as answered. Its name stays unset, and the other end can still be used.
void BLMoveICController::endNotResolved(std::uint32_t requestId, const char* line) {
    if (m_endRequests.erase(requestId) == 0) return;
    m_log.error("%s", line);
    routeEndAnswered();
}

void BLMoveICController::routeEndAnswered() {
    // A search still running publishes the pair when it ends.
    if (!m_endRequests.empty() || !m_started || m_searching) return;
    // The pair is published even if nothing moved, because finishSearch may have held it back for
    // these answers. The page is sent again only after a change, since its default index may
    // differ.
    const bool moved = chooseRouteEnds();
    publishDefaultPair();
    if (moved && m_shownPage) publishPage(*m_shownPage);
}

bool BLMoveICController::chooseRouteEnds() {
    // Both ends at once: one alone could pass the other.
    if (m_userChose || !m_endRequests.empty() || (!m_scanEntryName && !m_scanExitName)) return false;
    // Compares the exact name and takes the first element if a name occurs twice.
    auto indexOf = [](const std::vector<Element>& elements,
                      const std::optional<std::string>& name) -> std::optional<std::uint32_t> {
        if (!name) return std::nullopt;
        const auto it = std::find_if(elements.begin(), elements.end(),
                                     [&name](const Element& e) { return e.name == *name; });
        if (it == elements.end()) return std::nullopt;
        return static_cast<std::uint32_t>(it - elements.begin());
    };
    const std::optional<std::uint32_t> entryFound = indexOf(m_entries, m_scanEntryName);
    const std::optional<std::uint32_t> exitFound = indexOf(m_exits, m_scanExitName);
    // The car enters the motorway before it leaves it. Only two ends the lists both hold can be
    // compared: an end the search missed (it looks from the car, which may be past the route's
    // first entry) is no interchange of the lists, and the list element in its place says
    // nothing of where the scan's end lies.
    if (entryFound && exitFound && m_entries[*entryFound].order >= m_exits[*exitFound].order) {
        m_log.warn("the scan's first entry does not lie before its last exit: the default pair stays");
        return false;
    }
    // An end without a match keeps its current index. With 12 exits and only the exit named, found
    // at index 7, the exit moves from 11 to 7 and the entry stays at 0.
    const std::uint32_t entry = entryFound.value_or(m_chosenEntry);
    const std::uint32_t exit = exitFound.value_or(m_chosenExit);
    // The pair names the route's own ends also where the search along the route missed them.
    const bool changed = entry != m_chosenEntry || exit != m_chosenExit ||
                         m_entryFromScan != m_scanEntryName || m_exitFromScan != m_scanExitName;
    m_chosenEntry = entry;
    m_chosenExit = exit;
    m_entryFromScan = m_scanEntryName;
    m_exitFromScan = m_scanExitName;
    return changed;
}

// A refused search empties the lists but leaves m_started set, so a later route change searches
// again without a new start call.
void BLMoveICController::routeChanged() {
    if (!m_started) return;
    m_log.debug("routeChanged: the lists are searched again");
    // The page was cut from the old lists. If it were kept, a late name could send it again,
    // filled from the new ones.
    m_shownPage.reset();
    if (searchRoute()) {
        // The ends the road book knows now; a new guided route's scan asks again.
        askRouteEnds();
    } else {
        // Otherwise a name still on its way would publish a pair although there is no route to
        // list.
        m_endRequests.clear();
        m_searching = false;
        m_pendingPage.reset();
        clearLists();
        publishDefaultPair();
        setAttributeHighwayEntryExitElementInfos({});
    }
}

// Any value other than EXIT gives the entry list, so a direction taken from a call has to pass
// knownDirection as well.
const std::vector<BLMoveICController::Element>& BLMoveICController::list(Direction direction) const {
    return direction == Direction::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_EXIT ? m_exits : m_entries;
}

std::uint32_t BLMoveICController::chosen(Direction direction) const {
    return direction == Direction::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_EXIT ? m_chosenExit
                                                                            : m_chosenEntry;
}

bool BLMoveICController::knownDirection(Direction direction) const {
    return direction == Direction::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_ENTRY ||
           direction == Direction::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_EXIT;
}

// The scan's name goes before the list element, as it may belong to an interchange the search did
// not find. With empty lists and no scan names neither name is filled in, which is how clearLists
// followed by this call withdraws the pair.
void BLMoveICController::publishDefaultPair() {
    RouteInfosExtension::HighwayDefaultEntryExitElementInfoStatus status;
    auto& pair = status.highwayDefaultEntryExitElementInfo;
    if (m_entryFromScan) {
        pair.nameOfEntryElement = *m_entryFromScan;
    } else if (m_chosenEntry < m_entries.size()) {
        pair.nameOfEntryElement = m_entries[m_chosenEntry].name;
    }
    if (m_exitFromScan) {
        pair.nameOfExitElement = *m_exitFromScan;
    } else if (m_chosenExit < m_exits.size()) {
        pair.nameOfExitElement = m_exits[m_chosenExit].name;
    }
    setAttributeHighwayDefaultEntryExitElementInfo(status);
}

void BLMoveICController::publishPage(const Page& page) {
    const std::vector<Element>& elements = list(page.direction);
    RouteInfosExtension::HighwayEntryExitElementInfosStatus status;
    auto& infos = status.highwayEntryExitElementInfos;
    infos.totalNumberOfElements = static_cast<std::uint32_t>(elements.size());
    infos.defaultElementIndex = chosen(page.direction);
    // Comparing the distance from the start avoids the overflow of start + count: 8 + 4294967295
    // would wrap to 7 in 32 bits and give no elements. With 12 elements, start 8 and count 10 give
    // indices 8 to 11.
    for (std::uint32_t i = page.start; i < elements.size() && i - page.start < page.count; ++i) {
        ListElement element;
        element.indexInCompleteList = i;
        element.isConfluent = elements[i].isJunction;
        element.nameOfElement = elements[i].name;
        infos.highwayEntryExitListElements.push_back(element);
    }
    // Remembered so that a selection or a late scan can send the same page again with its new
    // default index.
    m_shownPage = page;
    m_lastDirection = page.direction;
    setAttributeHighwayEntryExitElementInfos(status);
}

// The same index can mean another place once m_lastDirection changes. While a search runs, the
// previous lists still answer.
std::optional<qz::nav::geo::GeoPos> BLMoveICController::getCoordinateByIndex(int index) const {
    m_log.debug("getCoordinateByIndex index = [%d]", index);
    const std::vector<Element>& elements = list(m_lastDirection);
    if (index < 0 || static_cast<std::size_t>(index) >= elements.size()) {
        m_log.warn("Error: can't not find pos with invalid index");
        return std::nullopt;
    }
    const Element& element = elements[static_cast<std::size_t>(index)];
    // GeoPos takes the longitude first, the reverse of the order in Element.
    return qz::nav::geo::GeoPos(element.longitude, element.latitude);
}

}  // namespace moveic
}  // namespace mgr
}  // namespace bl
