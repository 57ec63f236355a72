#include "moveic/BLMoveICController.h"

#include "common/LifecycleNumbers.h"

#include <typeinfo>

namespace bl {
namespace mgr {
namespace moveic {

BLMoveICController::BLMoveICController(const qz::core::ResourcesBinder& binder,
                                       main::IInterfaceFactory* interfaceFactory,
                                       ILifecycleProvider* lifecycleProvider)
    : detail::InterchangeListener(binder),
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
        m_connector.addListener(m_search, static_cast<detail::InterchangeListener*>(this));
        m_connector.connect();
    }
    report(lcm::OPERATION_STATE_UP);
}

void BLMoveICController::stop(int emergency) {
    m_log.debug("stop (emergency %d)", emergency);
    report(lcm::OPERATION_STATE_STOPPING);
    m_connector.disconnect();
    m_search = nullptr;
    m_connected = false;
    if (m_searching) finishSearch(nullptr);
    report(lcm::OPERATION_STATE_DOWN);
}

void BLMoveICController::onConnectionChanged(bool allConnected) {
    m_log.debug("onConnectionChanged: %d", allConnected ? 1 : 0);
    m_connected = allConnected && m_search != nullptr;
    // A search in flight is not answered any more.
    if (!m_connected && m_searching) finishSearch(nullptr);
}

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
    ++m_searchSerial;
    m_searching = true;
    m_log.debug("-> [PL:searchInterchangesAlongRoute] (%zu route points)", points.size());
    m_search->searchInterchangesAlongRoute(points, ROUTE_CORRIDOR_METRES,
                                           reinterpret_cast<Ticket>(m_searchSerial));
    return true;
}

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

void BLMoveICController::finishSearch(const std::vector<MotorwayInterchange>* found) {
    m_searching = false;
    clearLists();
    if (found != nullptr) {
        for (std::size_t i = 0; i < found->size(); ++i) {
            const MotorwayInterchange& m = (*found)[i];
            const Element element{m.name, m.latitude, m.longitude, m.isJunction, i};
            if (m.hasEntry) m_entries.push_back(element);
            if (m.hasExit) m_exits.push_back(element);
        }
    }
    // The motorway from its first entry on the route to its last exit.
    m_chosenExit = m_exits.empty() ? 0 : static_cast<std::uint32_t>(m_exits.size() - 1);
    m_log.debug("%zu entries, %zu exits", m_entries.size(), m_exits.size());
    publishDefaultPair();
    if (m_pendingPage) {
        const Page page = *m_pendingPage;
        m_pendingPage.reset();
        publishPage(page);
    }
}

void BLMoveICController::clearLists() {
    m_entries.clear();
    m_exits.clear();
    m_chosenEntry = 0;
    m_chosenExit = 0;
}

void BLMoveICController::routeChanged() {
    if (!m_started) return;
    m_log.debug("routeChanged: the lists are searched again");
    m_shownPage.reset();
    if (!searchRoute()) {
        m_searching = false;
        m_pendingPage.reset();
        clearLists();
        publishDefaultPair();
        setAttributeHighwayEntryExitElementInfos({});
    }
}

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

void BLMoveICController::publishDefaultPair() {
    RouteInfosExtension::HighwayDefaultEntryExitElementInfoStatus status;
    auto& pair = status.highwayDefaultEntryExitElementInfo;
    if (m_chosenEntry < m_entries.size()) pair.nameOfEntryElement = m_entries[m_chosenEntry].name;
    if (m_chosenExit < m_exits.size()) pair.nameOfExitElement = m_exits[m_chosenExit].name;
    setAttributeHighwayDefaultEntryExitElementInfo(status);
}

void BLMoveICController::publishPage(const Page& page) {
    const std::vector<Element>& elements = list(page.direction);
    RouteInfosExtension::HighwayEntryExitElementInfosStatus status;
    auto& infos = status.highwayEntryExitElementInfos;
    infos.totalNumberOfElements = static_cast<std::uint32_t>(elements.size());
    infos.defaultElementIndex = chosen(page.direction);
    for (std::uint32_t i = page.start; i < elements.size() && i - page.start < page.count; ++i) {
        ListElement element;
        element.indexInCompleteList = i;
        element.isConfluent = elements[i].isJunction;
        element.nameOfElement = elements[i].name;
        infos.highwayEntryExitListElements.push_back(element);
    }
    m_shownPage = page;
    m_lastDirection = page.direction;
    setAttributeHighwayEntryExitElementInfos(status);
}

std::optional<qz::nav::geo::GeoPos> BLMoveICController::getCoordinateByIndex(int index) const {
    m_log.debug("getCoordinateByIndex index = [%d]", index);
    const std::vector<Element>& elements = list(m_lastDirection);
    if (index < 0 || static_cast<std::size_t>(index) >= elements.size()) {
        m_log.warn("Error: can't not find pos with invalid index");
        return std::nullopt;
    }
    const Element& element = elements[static_cast<std::size_t>(index)];
    return qz::nav::geo::GeoPos(element.longitude, element.latitude);
}

}  // namespace moveic
}  // namespace mgr
}  // namespace bl
