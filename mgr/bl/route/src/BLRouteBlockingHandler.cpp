/*
 * Blocks stretches of route in the engine for two uses, a detour around a jam ahead and the
 * avoidance of a route-list element, and reports how each went. Both follow one chain: the road
 * book turns a route section into location ids, the blocking service blocks them, observers are
 * told so that the route is recalculated, and the outcome comes back through onRerouteSucceeded or
 * onRerouteFailed. Tickets carry the kind and data of a request from reply to reply. One blockage
 * id is kept per use, 0 for none. start, connection and stop belong in that order.
 */
#include "route/BLRouteBlockingHandler.h"

#include "config/Configuration.h"
#include "common/ObserverWalk.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace route {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace RouteInfos = ::qz::iface::mgr::com::quellor::navigation::RouteInfos;
using ActivityStatus = RouteInfos::ActivityStatus;

// Serves the log lines; a value outside the enumeration gives an empty string.
const char* statusName(ActivityStatus status) {
    switch (status) {
        case ActivityStatus::ACTIVE: return "ACTIVE";
        case ActivityStatus::NO_DETOUR_POSSIBLE: return "NO_DETOUR_POSSIBLE";
        case ActivityStatus::INACTIVE: return "INACTIVE";
    }
    return "";
}

// The map draws a line from the roads' ids, four bytes each, least significant first.
std::vector<IBlockingLine::LocationData> lineLocations(
    const std::vector<pellium::roadbook::LocationInformation>& locations) {
    // Each location becomes one byte string with its ids joined in order: id 0x01020304 gives the
    // bytes 04 03 02 01. Shifting works on the value, so the result does not depend on the
    // processor's byte order.
    std::vector<IBlockingLine::LocationData> result;
    for (const auto& location : locations) {
        IBlockingLine::LocationData bytes;
        for (std::uint32_t id : location.m_LocationIds) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
        }
        result.push_back(bytes);
    }
    return result;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new kind lacks a name; the last return
// covers values outside the enumeration.
const char* BLRouteBlockingHandler::CallTicket::nameOf(Kind kind) {
    switch (kind) {
        case Kind::REMOVE_FOR_CANCEL_JAM_AHEAD: return "RemoveBlockagesForCancelJamAhead";
        case Kind::REMOVE_LAST_FOR_DETOUR: return "RemoveLastBlockagesForDetour";
        case Kind::REMOVE_LAST_FOR_ROUTE_LIST: return "RemoveLastBlockagesForRouteList";
        case Kind::BLOCK_ROUTE_LIST_ELEMENT: return "AddBlockingForAvoidRouteListElements";
        case Kind::REMOVE_FOR_CANCEL_ROUTE_LIST_ELEMENT:
            return "RemoveBlockagesForCancelAvoidRouteListElements";
        case Kind::REQUEST_JAM_AHEAD_LIST: return "CallRequestJamAheadList";
        case Kind::BLOCK_JAM_AHEAD: return "AddBlockingForJamAhead";
        case Kind::CHECK_WHETHER_DETOUR: return "CheckWhetherDetour";
        case Kind::UNSUBSCRIBE_HANDLE: return "SubscriptionHandle";
        case Kind::REMOVE_ROUTE_LIST_ELEMENT_AT_DESTINATION: return "BlockageIdList";
    }
    return "unknown";
}

BLRouteBlockingHandler::BLRouteBlockingHandler(const qz::core::ResourcesBinder& binder,
                                               const ConfigFromIni& config,
                                               const RouteContainerPtr& currentRoute, Publish publish)
    : EngineListeners(binder),
      m_logContext("bl::mgr::route::BLRouteBlockingHandler", 3343),
      m_config(config),
      m_currentRoute(currentRoute),
      m_publish(std::move(publish)) {
    m_jamAheadListInfo.jamAheadActivityStatus = ActivityStatus::INACTIVE;
}

// Takes off only the listeners, and only those that stop has not already removed. Blockages are
// not removed here, so stop has to run first if they are to go.
BLRouteBlockingHandler::~BLRouteBlockingHandler() {
    if (m_blockingListening && m_pPelliumBlocking != nullptr) {
        m_pPelliumBlocking->removeListener(listenerFor(m_pPelliumBlocking));
    }
    if (m_roadbookListening && m_pPelliumRoadbook != nullptr) {
        m_pPelliumRoadbook->removeListener(listenerFor(m_pPelliumRoadbook));
    }
}

// -- Tickets ----------------------------------------------------------------------------------

BLRouteBlockingHandler::Ticket BLRouteBlockingHandler::newTicket(TicketPtr ticket) {
    // The ticket's address is its key and must be read before the move. It stays unique as long as
    // m_tickets owns the ticket, that is until takeTicket.
    const Ticket key = static_cast<Ticket>(ticket.get());
    m_tickets[key] = std::move(ticket);
    return key;
}

// Hands a ticket out once and removes it, so a repeated answer, or one to a request made before
// stop, finds nothing and is ignored by the reply handlers. Null belongs to requests whose outcome
// does not matter.
BLRouteBlockingHandler::TicketPtr BLRouteBlockingHandler::takeTicket(Ticket ticket) {
    if (ticket == nullptr) return nullptr;
    const auto it = m_tickets.find(ticket);
    if (it == m_tickets.end()) return nullptr;
    TicketPtr owned = std::move(it->second);
    m_tickets.erase(it);
    return owned;
}

void BLRouteBlockingHandler::unmatched(const CallTicket&, bool warning) {
    if (warning) {
        m_logContext.warn("no matched CallBaseTicket");
    } else {
        m_logContext.debug("no matched CallBaseTicket");
    }
}

// -- Lifecycle ----------------------------------------------------------------------------------

void BLRouteBlockingHandler::start(Blocking* blocking, Roadbook* roadbook) {
    m_logContext.debug("start BLRouteBlockingHandler");
    // Only stores the interfaces. Listening begins with connection, so the answer to a request
    // sent between the two would not arrive here.
    m_pPelliumBlocking = blocking;
    m_pPelliumRoadbook = roadbook;
}

// Can be called repeatedly, as each registration has its own flag and is made once. A missing
// blocking service does not keep the road book from being connected, while a missing road book
// ends the call, since the rest needs it.
void BLRouteBlockingHandler::connection() {
    m_logContext.debug("connection");
    if (m_pPelliumBlocking == nullptr) {
        m_logContext.error("ERROR - m_pPelliumBlocking is NULL Point!!!");
    } else if (!m_blockingListening) {
        m_pPelliumBlocking->addListener(listenerFor(m_pPelliumBlocking));
        m_blockingListening = true;
    }
    if (m_pPelliumRoadbook == nullptr) {
        m_logContext.error("ERROR - m_pPelliumRoadbook is NULL Point!!!");
        return;
    }
    if (!m_roadbookListening) {
        m_pPelliumRoadbook->addListener(listenerFor(m_pPelliumRoadbook));
        m_roadbookListening = true;
    }
    // Progress and subscription updates depend on the configuration and are off by default.
    // m_roadbookEnabled also opens setVehiclePositionInformation, so without the setting no
    // vehicle position reaches the jam-ahead list.
    const bool enabled = ::qz::base::config::Configuration::getSection("IVI_REG_ENABLE")
                             .getValue("blocking_roadbook")
                             .asBool(0, false);
    if (enabled && !m_roadbookEnabled) {
        m_roadbookEnabled = true;
        m_pPelliumRoadbook->registerProgress();
        m_pPelliumRoadbook->registerSubscriptionUpdate();
    }
}

// The order matters: blockages are removed while the engine pointer is still there, then the
// registrations are undone, and only then are flags and pointers cleared. The removal goes without
// a ticket, because this handler no longer listens when its answer is due.
void BLRouteBlockingHandler::stop() {
    m_logContext.debug("stop BLRouteBlockingHandler");
    if (m_pPelliumBlocking != nullptr) {
        std::vector<std::uint32_t> ids;
        if (m_blockingIdOfRouteListElement != 0) ids.push_back(m_blockingIdOfRouteListElement);
        if (m_blockageIdOfJamAhead != 0) ids.push_back(m_blockageIdOfJamAhead);
        if (!ids.empty()) sendRemoveBlockages(ids, nullptr);
        // They are gone: after a restart neither may count as a detour or an avoided element.
        m_blockingIdOfRouteListElement = 0;
        m_blockageIdOfJamAhead = 0;
    }
    if (m_pPelliumRoadbook != nullptr) {
        // Only what this handler started: the road book's other listeners keep theirs.
        if (m_roadbookEnabled) {
            m_pPelliumRoadbook->unregisterProgress();
            m_pPelliumRoadbook->unregisterSubscriptionUpdate();
        }
        if (m_roadbookListening) {
            m_pPelliumRoadbook->removeListener(listenerFor(m_pPelliumRoadbook));
        }
    }
    m_roadbookEnabled = false;
    m_roadbookListening = false;
    m_pPelliumRoadbook = nullptr;
    if (m_pPelliumBlocking != nullptr && m_blockingListening) {
        m_pPelliumBlocking->removeListener(listenerFor(m_pPelliumBlocking));
    }
    m_blockingListening = false;
    m_pPelliumBlocking = nullptr;
    // Nothing answers the requests still open.
    m_tickets.clear();
    // This is a key into m_tickets and would dangle after the clear; a later ticket could even get
    // the same address.
    m_jamAheadRequest = nullptr;
}

// -- Observers ------------------------------------------------------------------------------------

void BLRouteBlockingHandler::addBlockingHandlerObserver(IBlockingHandlerObserver* observer) {
    if (observer != nullptr) m_observers.insert(observer);
}

void BLRouteBlockingHandler::removeBlockingHandlerObserver(IBlockingHandlerObserver* observer) {
    if (observer != nullptr) m_observers.erase(observer);
}

// The reason goes out to the observers and comes back as the argument of onRerouteSucceeded or
// onRerouteFailed, which choose by it what to report.
void BLRouteBlockingHandler::notifyNewBlockage(std::int32_t reason) {
    common::forEachLive(m_observers, [&](IBlockingHandlerObserver* o) { o->onNewBlockage(reason); });
}

void BLRouteBlockingHandler::notifyBlockageRemoved(std::int32_t reason) {
    common::forEachLive(m_observers, [&](IBlockingHandlerObserver* o) { o->onBlockageRemoved(reason); });
}

void BLRouteBlockingHandler::notifyAvoidElementsStatus(std::uint32_t status) {
    common::forEachLive(m_observers, [&](IBlockingHandlerObserver* o) { o->onAvoidElementsStatus(status); });
}

void BLRouteBlockingHandler::notifyRecalculateForAvoidElementsStatus(std::uint32_t status) {
    common::forEachLive(m_observers,
                        [&](IBlockingHandlerObserver* o) { o->onRecalculateForAvoidElementsStatus(status); });
}

// -- Engine requests ------------------------------------------------------------------------------

const BLRouteBlockingHandler::RouteContainerPtr& BLRouteBlockingHandler::guidedRoute() const {
    // The method returns a reference, so the empty result has to outlive the call. Callers must
    // test for it before they use the route.
    static const RouteContainerPtr none;
    return m_guidance != nullptr ? m_guidance->getGuidedRoute() : none;
}

// Centimetres left to the end of the route. The last reported position counts if it was measured
// on this very route; before the first one the whole length is taken. m_vehicleRoute does not keep
// its route alive, and one that has expired does not match. guided must not be empty.
std::int32_t BLRouteBlockingHandler::distanceToEndOfRoute(const RouteContainerPtr& guided) const {
    return m_vehicleRoute.lock() == guided ? m_vehicleDistanceCm : guided->distanceCm;
}

bool BLRouteBlockingHandler::guidanceActive() const {
    return m_guidance != nullptr && m_guidance->isGuidanceActive();
}

// Without the engine the error handler runs inside this call. Callers therefore have to put their
// own state in order before they send, and must not overwrite it afterwards.
void BLRouteBlockingHandler::sendRemoveBlockages(const std::vector<std::uint32_t>& ids,
                                                 Ticket ticket) {
    m_logContext.debug("Send RemoveBlockages to Blocking of PL, the size of blockageIdList : %zu",
                       ids.size());
    for (std::uint32_t id : ids) m_logContext.debug(" RemoveBlockageId = %u", id);
    if (m_pPelliumBlocking == nullptr) {
        m_logContext.error("ERROR - m_pPelliumBlocking is NULL Point!!!");
        // Answered as the engine would refuse it, so that every flow ends.
        if (ticket != nullptr) onRemoveBlockagesError(ticket);
        return;
    }
    m_pPelliumBlocking->removeBlockages(ids, ticket);
}

// A missing road book is answered at once as an error, so the flow behind the ticket goes on. For
// CHECK_WHETHER_DETOUR this means that checkWhetherDetour runs before the call returns and ends
// the selection itself.
void BLRouteBlockingHandler::sendUnsubscribe(std::uint32_t handle, Ticket ticket) {
    m_logContext.debug("Send Unsubscribe to Roadbook of PL, subscriptionHandle = %u", handle);
    if (m_pPelliumRoadbook == nullptr) {
        m_logContext.error("ERROR - m_pPelliumRoadbook is NULL Point!!!");
        onUnsubscribeError(ticket);
        return;
    }
    m_pPelliumRoadbook->unsubscribe(handle, ticket);
}

// Asks for the locations of one section of a route. The uid and watermark are parameters because a
// route-list element brings its own, while a jam-ahead detour uses those of the guided route.
// route must not be empty.
void BLRouteBlockingHandler::sendGetLocation(const RouteContainerPtr& route, std::uint32_t uid,
                                             std::uint32_t watermark, std::int32_t start,
                                             std::int32_t end, Ticket ticket) {
    RouteUid routeUid;
    routeUid.m_Uid = uid;
    routeUid.m_Watermark = watermark;
    pellium::roadbook::RouteSection section;
    section.m_Start = start;
    section.m_End = end;
    m_logContext.debug("Send GetLocation to Roadbook of PL");
    m_logContext.debug("  RouteHandle = %u, routeUidIn.m_Uid = %u, routeUidIn.m_Watermark%u",
                       route->getRouteHandle(), uid, watermark);
    m_logContext.debug("  RouteSection.m_Start = %d, RouteSection.m_End = %d", start, end);
    if (m_pPelliumRoadbook == nullptr) {
        m_logContext.error("ERROR - m_pPelliumRoadbook is NULL Point!!!");
        onGetLocationError(ticket);
        return;
    }
    m_pPelliumRoadbook->getLocation(route->getRouteHandle(), routeUid, {section}, ticket);
}

// Second step of both uses. The ticket is the one that came back with the locations, so its kind
// goes on to onAddLocationId. One section was asked for, and the ids of the first location are
// blocked; the list must not be empty, which onGetLocation checks.
void BLRouteBlockingHandler::sendAddLocationId(const std::vector<LocationInformation>& locations,
                                               TicketPtr ticket) {
    pellium::blocking::BlockingInfo info;
    info.m_BlockingFlags = STRETCH_BLOCKING_FLAGS;
    info.m_RoutingMode = STRETCH_ROUTING_MODE;
    const std::vector<std::uint32_t>& ids = locations.front().m_LocationIds;
    m_logContext.debug("Send AddLocationId to Blocking of PL");
    m_logContext.debug("  info.m_BlockingFlags = %u, info.m_RoutingMode = %u, locationId.size = %zu",
                       info.m_BlockingFlags, info.m_RoutingMode, ids.size());
    // Registered before the test for the engine, because the error handler can take the ticket
    // only by its key.
    const Ticket key = newTicket(std::move(ticket));
    if (m_pPelliumBlocking == nullptr) {
        m_logContext.error("ERROR - m_pPelliumBlocking is NULL Point!!!");
        onAddLocationIdError(key);
        return;
    }
    m_pPelliumBlocking->addLocationId(info, ids, key);
}

// -- Jam-ahead list -------------------------------------------------------------------------------

void BLRouteBlockingHandler::notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus status) {
    m_logContext.debug("notifyEmptyJamAheadListAndJamAheadActivityStatus with JamAheadActivityStatus:%s",
                       statusName(status));
    // Emptying the list has a second effect: the next notifyJamAheadListInfo publishes even if the
    // number of reachable detours has not changed.
    m_jamAheadListInfo.jamAheadList.clear();
    m_jamAheadListInfo.jamAheadActivityStatus = status;
    if (m_publish) m_publish(m_jamAheadListInfo);
}

// Closes what selectJamAheadListEntry began. The flag lets position updates fill the list again,
// which was held back while the detour was being worked out.
void BLRouteBlockingHandler::endSelection(ActivityStatus status) {
    notifyEmptyJamAheadListAndJamAheadActivityStatus(status);
    flagOfNotifyJamAheadListForSelect = true;
}

// Builds the list from the configured detours and publishes it if it changed. A detour is enabled
// only if it is shorter than the way left: with 250,000 cm to go, one of 200,000 cm is enabled and
// listed as 2000 m, while with exactly 200,000 cm to go it is not.
void BLRouteBlockingHandler::notifyJamAheadListInfo(std::int32_t distanceToEndOfRouteCm) {
    const RouteContainerPtr& guided = guidedRoute();
    if (!guided) {
        notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::NO_DETOUR_POSSIBLE);
        return;
    }
    m_logContext.debug("notifyJamAheadListInfo with routeHandle:%u, routeuid:%u,distanceToEndOfRoute:%d[cm]",
                       guided->getRouteHandle(), guided->uid, distanceToEndOfRouteCm);
    std::vector<RouteInfos::JamAheadListEntry> list;
    std::int32_t reachable = 0;
    for (const auto& entry : m_config.detourMappingTable()) {
        RouteInfos::JamAheadListEntry item;
        item.distance = entry.second.label;
        // Without the lower bound a negative length would turn into a huge unsigned number.
        item.distanceMeter = static_cast<std::uint32_t>(std::max(0, entry.second.lengthCm / 100));
        item.enabled = entry.second.lengthCm < distanceToEndOfRouteCm;
        if (item.enabled) ++reachable;
        list.push_back(item);
    }
    const ActivityStatus status =
        m_blockageIdOfJamAhead != 0 ? ActivityStatus::ACTIVE : ActivityStatus::INACTIVE;
    // The count is enough to notice a change. Detours are enabled by their length, so with the
    // same table two distances that enable equally many enable the same ones. A list emptied in
    // between is sent in any case.
    if (!m_jamAheadListInfo.jamAheadList.empty() && reachable == m_numberOfReachableDetours) return;
    m_jamAheadListInfo.jamAheadList = list;
    m_jamAheadListInfo.jamAheadActivityStatus = status;
    m_numberOfReachableDetours = reachable;
    if (m_publish) m_publish(m_jamAheadListInfo);
}

// Subscribes to the guided route; the list itself is published when onSubscribe arrives. A further
// request replaces the one before it, even if that has not been answered yet.
void BLRouteBlockingHandler::requestJamAheadList() {
    const RouteContainerPtr& guided = guidedRoute();
    if (!guidanceActive() || !guided) {
        m_logContext.debug("Guidance is Inactivity");
        notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::INACTIVE);
        return;
    }
    hasPendingRequestJamAheadList = true;
    // Both flags are put back, so that a selection or cancellation that has not ended cannot hold
    // back the new list.
    flagOfNotifyJamAheadListForSelect = true;
    flagOfNotifyJamAheadListForCancelJamAhead = true;
    m_jamAheadListInfo.jamAheadList.clear();
    m_jamAheadListInfo.jamAheadActivityStatus = ActivityStatus::INACTIVE;
    m_numberOfReachableDetours = 0;
    if (m_pPelliumRoadbook == nullptr) {
        m_logContext.error("ERROR - m_pPelliumRoadbook is NULL Point!!!");
        notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::INACTIVE);
        return;
    }
    if (m_jamAheadSubscriptionHandle != 0) {
        m_logContext.debug("Unsubscribe Last subscriptionHandle = %u", m_jamAheadSubscriptionHandle);
        // For this kind unsubscribeAnswered only writes a log line: the old handle stays in the
        // member until onSubscribe writes the new one over it.
        sendUnsubscribe(m_jamAheadSubscriptionHandle, newTicket(Kind::REQUEST_JAM_AHEAD_LIST));
    }
    // onSubscribe accepts only the answer with this key. The answer to an earlier request is
    // recognised by the difference, and its subscription is ended again.
    m_jamAheadRequest = newTicket(Kind::REQUEST_JAM_AHEAD_LIST);
    m_pPelliumRoadbook->subscribe(guided->getRouteHandle(), 1, {JAM_AHEAD_ELEMENT_TYPE}, {-1, -1},
                                  m_jamAheadRequest);
}

// Gives up the list but not the detour: a jam-ahead blockage is left as it is. Forgetting
// m_jamAheadRequest covers a subscription still under way, which onSubscribe then ends on arrival.
void BLRouteBlockingHandler::releaseJamAheadList() {
    if (!hasPendingRequestJamAheadList) {
        m_logContext.debug("No RequestJamAheadList exists");
        return;
    }
    hasPendingRequestJamAheadList = false;
    m_jamAheadRequest = nullptr;
    flagOfNotifyJamAheadListForSelect = true;
    flagOfNotifyJamAheadListForCancelJamAhead = true;
    // Not subscribed yet (the answer is still to come): nothing to end.
    if (m_jamAheadSubscriptionHandle == 0) return;
    TicketPtr ticket(new CallTicket(Kind::UNSUBSCRIBE_HANDLE));
    ticket->subscriptionHandle = m_jamAheadSubscriptionHandle;
    // The member is not cleared here. The answer does that, and it recognises the subscription by
    // the handle in the ticket.
    sendUnsubscribe(m_jamAheadSubscriptionHandle, newTicket(std::move(ticket)));
}

// First step of a detour: asks for the locations between the vehicle and the end of the chosen
// length. The index is both the place in the published list and the key in the detour table, so
// the keys have to run 0, 1, 2 in the order of the table. A failed check sends nothing and
// publishes an empty list with NO_DETOUR_POSSIBLE.
void BLRouteBlockingHandler::selectJamAheadListEntry(std::uint32_t index) {
    if (!guidanceActive() || !hasPendingRequestJamAheadList) {
        m_logContext.debug("Guidance is Inactivity or No RequestJamAheadList exists");
        notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::NO_DETOUR_POSSIBLE);
        return;
    }
    m_logContext.debug("selectJamAheadListEntry the index = %u", index);
    const auto& table = m_config.detourMappingTable();
    const auto entry = table.find(index);
    // The bounds test has to come before the access: the list is empty after each finished
    // selection and until the first subscription is answered.
    if (index >= m_jamAheadListInfo.jamAheadList.size() ||
        !m_jamAheadListInfo.jamAheadList[index].enabled || entry == table.end()) {
        m_logContext.debug("Error : SelectJamAheadListEntry index mismatch ");
        notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::NO_DETOUR_POSSIBLE);
        return;
    }
    const RouteContainerPtr& guided = guidedRoute();
    if (!guided || !guidanceActive()) {
        m_logContext.debug("Guidance is Inactivity");
        notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::NO_DETOUR_POSSIBLE);
        return;
    }
    // Set before the request, because a missing road book answers inside the call and endSelection
    // then sets the flag back.
    flagOfNotifyJamAheadListForSelect = false;
    const std::int32_t ahead = distanceToEndOfRoute(guided);
    // Positions count down to the end of the route. With 1,200,000 cm to go and a detour of
    // 200,000 cm the section starts at 1,200,000 and ends at 1,000,000.
    sendGetLocation(guided, guided->uid, guided->watermark, ahead, ahead - entry->second.lengthCm,
                    newTicket(Kind::BLOCK_JAM_AHEAD));
}

void BLRouteBlockingHandler::drawBlockingLine() {
    // The drawing is optional; without it the detour runs in the same way.
    if (m_blockingLine != nullptr) {
        m_blockingLine->createBlockingElementFromLocationId(lineLocations(m_jamAheadLocations));
    }
}

// Makes the blockage the current one. The id has to be stored before the observers hear of it,
// because the check after their recalculation searches the route for exactly this id.
void BLRouteBlockingHandler::blockedJamAhead(std::uint32_t blockageId) {
    m_blockageIdOfJamAhead = blockageId;
    drawBlockingLine();
    m_logContext.debug("recalculateRoute owing to EREASONFORBLOCKAGE_JAMAHEADDETOUR");
    notifyNewBlockage(EREASONFORBLOCKAGE_JAMAHEADDETOUR);
}

// Without a blockage the list is just published as INACTIVE. Otherwise the id is kept until
// onRemoveBlockages confirms the removal, so that a refusal leaves the detour in force.
void BLRouteBlockingHandler::cancelJamAhead() {
    if (m_blockageIdOfJamAhead == 0) {
        m_logContext.debug("nothing to do");
        notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::INACTIVE);
        return;
    }
    m_logContext.debug("remove blocking item");
    // Holds back list updates until the cancellation has ended. It must precede the request, since
    // the error handler can run inside it and sets the flag again.
    flagOfNotifyJamAheadListForCancelJamAhead = false;
    sendRemoveBlockages({m_blockageIdOfJamAhead}, newTicket(Kind::REMOVE_FOR_CANCEL_JAM_AHEAD));
}

// -- After the recalculation ----------------------------------------------------------------------

void BLRouteBlockingHandler::onRerouteSucceeded(std::int32_t reason) {
    // Last step of a use, chosen by the reason the observers were given. A jam-ahead detour is not
    // reported as ACTIVE yet: checkDetourState first has the blocking elements of the new route
    // looked at.
    switch (reason) {
        case EREASONFORBLOCKAGE_INVALID:
            m_logContext.debug("rerouteReason is EREASONFORBLOCKAGE_INVALID");
            break;
        case EREASONFORBLOCKAGE_JAMAHEADDETOUR:
            checkDetourState();
            break;
        case EREASONFORBLOCKAGE_CANCELJAMAHEADDETOUR:
            m_logContext.debug("notifyJamAheadDetourActive for CancelJamAheadDetour");
            notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::INACTIVE);
            flagOfNotifyJamAheadListForCancelJamAhead = true;
            break;
        case EREASONFORBLOCKAGE_AVOIDROUTELISTELEMENTS:
            notifyRecalculateForAvoidElementsStatus(0);
            break;
        case EREASONFORBLOCKAGE_CANCELAVOIDROUTELISTELEMENTS:
            m_logContext.debug("notifyAvoidElementsDetourActive for CancelAvoidRouteListElements");
            notifyAvoidElementsStatus(4);
            break;
        default:
            break;
    }
}

void BLRouteBlockingHandler::onRerouteFailed(std::int32_t reason) {
    // The blockage ids are not touched by a failure, so a later cancellation can still remove what
    // was blocked. Both jam-ahead cases open the list again for position updates.
    switch (reason) {
        case EREASONFORBLOCKAGE_INVALID:
            m_logContext.debug("RerouteReason is INVALID");
            break;
        case EREASONFORBLOCKAGE_JAMAHEADDETOUR:
            m_logContext.debug("notify JamAheadList for JamaheadDetour");
            endSelection(ActivityStatus::NO_DETOUR_POSSIBLE);
            break;
        case EREASONFORBLOCKAGE_CANCELJAMAHEADDETOUR:
            m_logContext.debug("notify JamAheadList for CancelCancelJamAhead");
            notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::NO_DETOUR_POSSIBLE);
            flagOfNotifyJamAheadListForCancelJamAhead = true;
            break;
        case EREASONFORBLOCKAGE_AVOIDROUTELISTELEMENTS:
            m_logContext.debug("notify JamAheadList for AvoidRouteListElements");
            notifyAvoidElementsStatus(2);
            break;
        case EREASONFORBLOCKAGE_CANCELAVOIDROUTELISTELEMENTS:
            m_logContext.debug("notify JamAheadList for CancelAvoidRouteListElements");
            notifyAvoidElementsStatus(5);
            break;
        default:
            break;
    }
}

void BLRouteBlockingHandler::checkDetourState() {
    m_logContext.debug("checkDetourState for Detour");
    // Only one check runs at a time. The earlier subscription has to end first, and its answer,
    // good or bad, leads from unsubscribeAnswered to checkWhetherDetour.
    if (m_subscriptionHandleForCheckWhetherDetour != 0) {
        m_logContext.debug("Unsubscribe Last subscriptionHandleForCheckWhetherDetour = %u",
                           m_subscriptionHandleForCheckWhetherDetour);
        sendUnsubscribe(m_subscriptionHandleForCheckWhetherDetour,
                        newTicket(Kind::CHECK_WHETHER_DETOUR));
        return;
    }
    checkWhetherDetour();
}

void BLRouteBlockingHandler::checkWhetherDetour() {
    // The check is made on the current route, the one just recalculated. Its result is judged by
    // processNotificationSetToCheckBlockingId, from the subscription's answer or from later
    // progress.
    if (!m_currentRoute) {
        m_logContext.debug("m_pCurrentRouteInstanceHandle is empty");
        endSelection(ActivityStatus::INACTIVE);
        return;
    }
    const std::uint8_t handle = m_currentRoute->getRouteHandle();
    m_logContext.debug("send Subscribe to PL with routeHandle:%u, pathRole: GUIDED, typelist: "
                       "BLOCKING for checkWhetherDetour",
                       handle);
    if (m_pPelliumRoadbook == nullptr) {
        m_logContext.error("ERROR - m_pPelliumRoadbook is NULL Point!!!");
        endSelection(ActivityStatus::NO_DETOUR_POSSIBLE);
        return;
    }
    m_pPelliumRoadbook->subscribe(handle, 1, {BLOCKING_ELEMENT_TYPE}, {-1, -1},
                                  newTicket(Kind::CHECK_WHETHER_DETOUR));
}

void BLRouteBlockingHandler::processNotificationSetToCheckBlockingId(
    const std::vector<ProgressInformation>& sets) {
    m_logContext.debug("processNotificationSetToCheckBlockingId");
    // A set that lists the blockage decides at once; one that does not decides only if
    // m_CalculationRange is 0. For blockage 7 a set with 5 and 7 is enough, and so is a set with 5
    // alone and range 0. With another range the next set, or a later notification, has to decide.
    for (const ProgressInformation& set : sets) {
        if (set.m_ElementType != BLOCKING_ELEMENT_TYPE) continue;
        bool found = false;
        for (const auto& element : set.m_UpdateInformation) {
            // get_if gives null for an element whose detail has another type, and that element is
            // passed over. The value is compared by its low 32 bits, the width of a blockage id.
            const std::uint64_t* value = std::get_if<std::uint64_t>(&element.detail);
            if (value != nullptr && static_cast<std::uint32_t>(*value) == m_blockageIdOfJamAhead) {
                found = true;
                break;
            }
        }
        if (found) {
            m_logContext.debug("find blockingId = %d, JamAhead Detour is failed",
                               static_cast<int>(m_blockageIdOfJamAhead));
        } else if (set.m_CalculationRange == 0) {
            m_logContext.debug("don't find blockingId = %d, JamAhead Detour is successful",
                               static_cast<int>(m_blockageIdOfJamAhead));
        } else {
            continue;
        }
        // Either way the detour is taken: the blockage stays until cancelled.
        endSelection(ActivityStatus::ACTIVE);
        TicketPtr ticket(new CallTicket(Kind::UNSUBSCRIBE_HANDLE));
        ticket->subscriptionHandle = m_subscriptionHandleForCheckWhetherDetour;
        // The check is over and its subscription no longer needed. The handle is kept until the
        // answer, which compares it and resets the member.
        sendUnsubscribe(m_subscriptionHandleForCheckWhetherDetour, newTicket(std::move(ticket)));
        return;
    }
}

// -- Route-list elements --------------------------------------------------------------------------

void BLRouteBlockingHandler::avoidRouteListElements(std::int32_t indexAlternative,
                                                    std::int32_t startIndex, std::int32_t endIndex) {
    m_logContext.debug("   indexAlternative:%d, startIndex:%d, endIndex:%d", indexAlternative,
                       startIndex, endIndex);
    // Goes out before anything is sent, so that it precedes the status 2 which a missing engine
    // can cause within this very call.
    notifyAvoidElementsStatus(0);
    // One element is avoided at a time. An older blockage is removed first while the new index
    // waits in the ticket; the answer, good or bad, then calls blockRouteListElement with it.
    if (m_blockingIdOfRouteListElement != 0) {
        m_logContext.debug("send RemoveBlockages to PL for AvoidRouteListElementsCall with old "
                           "blockingIdOfRouteListElement = %u",
                           m_blockingIdOfRouteListElement);
        TicketPtr ticket(new CallTicket(Kind::REMOVE_LAST_FOR_ROUTE_LIST));
        ticket->startIndex = startIndex;
        sendRemoveBlockages({m_blockingIdOfRouteListElement}, newTicket(std::move(ticket)));
        return;
    }
    blockRouteListElement(startIndex);
}

// The list is asked only now, as the index may have waited for a removal. The element brings its
// own route, uid, watermark and section, so this does not rely on the guided route. If the list
// cannot supply them, status 2 ends the request.
void BLRouteBlockingHandler::blockRouteListElement(std::int32_t index) {
    std::uint32_t uid = 0;
    std::uint32_t watermark = 0;
    guidance::RouteSection section;
    RouteContainerPtr route;
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (index < 0 || m_routeList == nullptr ||
        !m_routeList->getRouteListElementInfo(static_cast<std::uint32_t>(index), uid, watermark,
                                              section, route)) {
        m_logContext.debug("Error - can get the RouteList info about this RouteList");
        notifyAvoidElementsStatus(2);
        return;
    }
    if (!route) {
        m_logContext.debug("Error - can get the Route about this RouteList");
        notifyAvoidElementsStatus(2);
        return;
    }
    sendGetLocation(route, uid, watermark, section.m_Start, section.m_End,
                    newTicket(Kind::BLOCK_ROUTE_LIST_ELEMENT));
}

// With nothing blocked, status 4 goes out at once, the same as after a cancellation whose
// recalculation succeeded. Otherwise 3 is sent now, and 4 or 5 follows when the removal and the
// recalculation have ended.
void BLRouteBlockingHandler::cancelAvoidRouteListElements() {
    if (m_blockingIdOfRouteListElement == 0) {
        m_logContext.debug("there is not m_blockingIdOfRouteListElement to remove");
        notifyAvoidElementsStatus(4);
        return;
    }
    m_logContext.debug("remove blocking item, m_blockingIdOfRouteListElement = %u",
                       m_blockingIdOfRouteListElement);
    notifyAvoidElementsStatus(3);
    sendRemoveBlockages({m_blockingIdOfRouteListElement},
                        newTicket(Kind::REMOVE_FOR_CANCEL_ROUTE_LIST_ELEMENT));
}

// Removes the blockage without telling the observers, so no recalculation is asked for. The id
// also travels in the ticket, because another element may be blocked before the answer comes: the
// member is reset only if it still holds an id from this removal.
void BLRouteBlockingHandler::removeBlockingIdOfRouteListElement() {
    m_logContext.debug("removeBlockingIdOfRouteListElement - blockingId: %u",
                       m_blockingIdOfRouteListElement);
    if (m_blockingIdOfRouteListElement == 0) return;
    TicketPtr ticket(new CallTicket(Kind::REMOVE_ROUTE_LIST_ELEMENT_AT_DESTINATION));
    const std::vector<std::uint32_t> ids{m_blockingIdOfRouteListElement};
    ticket->blockageIds = ids;
    sendRemoveBlockages(ids, newTicket(std::move(ticket)));
}

// -- Vehicle positions ------------------------------------------------------------------------------

void BLRouteBlockingHandler::setVehiclePositionInformation(
    const std::vector<VehiclePosition>& positions) {
    if (!m_roadbookEnabled) return;
    m_logContext.debug("BLRouteBlockingHandler::setVehiclePositionInformation called");
    // Only the first position is used, and only if its route is both the guided and the current
    // one. The two can differ while routes change, and the distance would then belong to the wrong
    // route.
    if (positions.empty() || !guidanceActive()) return;
    const VehiclePosition& position = positions.front();
    const RouteContainerPtr& guided = guidedRoute();
    if (position.m_RouteHandle == 0 || !guided || !m_currentRoute ||
        position.m_RouteHandle != guided->getRouteHandle() ||
        position.m_RouteHandle != m_currentRoute->getRouteHandle()) {
        return;
    }
    // The engine's value is unsigned. What lies above the signed range is limited to its end, so
    // 3,000,000,000 becomes 2147483647 and not a negative distance.
    const std::int32_t distance = static_cast<std::int32_t>(
        std::min<std::uint32_t>(position.carPositionCm, 0x7fffffff));
    // A repeated position ends here, before the list is worked out again.
    if (position.uid.m_Uid == guided->uid && position.uid.m_Watermark == guided->watermark &&
        distance == distanceToEndOfRoute(guided)) {
        return;
    }
    // Written into the route because selectJamAheadListEntry sends both values along with the
    // section it asks for.
    guided->uid = position.uid.m_Uid;
    guided->watermark = position.uid.m_Watermark;
    // Kept here, not in the route: guidance reads the route's distance as its whole length.
    m_vehicleRoute = guided;
    m_vehicleDistanceCm = distance;
    // While a selection or cancellation is open its outcome is still to be published, and a list
    // sent now would get ahead of it.
    if (hasPendingRequestJamAheadList && flagOfNotifyJamAheadListForSelect &&
        flagOfNotifyJamAheadListForCancelJamAhead) {
        m_logContext.debug("setVehiclePositionInformation - hasPendingRequestJamAheadList, "
                           "flagOfNotifyJamAheadListForSelect, "
                           "flagOfNotifyJamAheadListForCancelJamAhead all true");
        notifyJamAheadListInfo(distanceToEndOfRoute(guided));
    }
}

// -- Blocking replies -------------------------------------------------------------------------------

void BLRouteBlockingHandler::onAddLocationId(Ticket ticket, std::uint32_t blockage) {
    TicketPtr owned = takeTicket(ticket);
    if (!owned) return;
    m_logContext.debug("onAddLocationId with blockageId = %u", blockage);
    switch (owned->kind) {
        case Kind::BLOCK_JAM_AHEAD:
            // A first blockage is taken over at once. With an older detour in place the new
            // blockage already exists in the engine and the old one is removed next; both ids
            // travel in the ticket, and blockedJamAhead takes the new one when the answer comes.
            if (m_blockageIdOfJamAhead == 0) {
                blockedJamAhead(blockage);
                return;
            }
            m_logContext.debug("remove last blocking item, m_blockageIdOfJamAhead = %u",
                               m_blockageIdOfJamAhead);
            {
                TicketPtr remove(new CallTicket(Kind::REMOVE_LAST_FOR_DETOUR));
                remove->lastBlockageId = m_blockageIdOfJamAhead;
                remove->newBlockageId = blockage;
                sendRemoveBlockages({m_blockageIdOfJamAhead}, newTicket(std::move(remove)));
            }
            return;
        case Kind::BLOCK_ROUTE_LIST_ELEMENT:
            // Stored even if it is 0, which the handler reads as no blockage. No recalculation is
            // asked for in that case, and status 2 ends the request.
            m_blockingIdOfRouteListElement = blockage;
            if (blockage != 0) {
                m_logContext.debug("recalculateRoute owing to EREASONFORBLOCKAGE_AVOIDROUTELISTELEMENTS");
                notifyNewBlockage(EREASONFORBLOCKAGE_AVOIDROUTELISTELEMENTS);
            } else {
                m_logContext.debug("there is not Blocking to recalculateRoute");
                notifyAvoidElementsStatus(2);
            }
            return;
        default:
            unmatched(*owned, true);
    }
}

void BLRouteBlockingHandler::onAddLocationIdError(Ticket ticket) {
    TicketPtr owned = takeTicket(ticket);
    if (!owned) return;
    m_logContext.warn("onAddLocationIdError");
    // The new stretch was not blocked, so only the waiting use is told. The id of an older
    // jam-ahead detour is kept, and cancelJamAhead can still remove it.
    switch (owned->kind) {
        case Kind::BLOCK_JAM_AHEAD:
            endSelection(ActivityStatus::NO_DETOUR_POSSIBLE);
            return;
        case Kind::BLOCK_ROUTE_LIST_ELEMENT:
            m_logContext.debug("there is not Blocking to recalculateRoute");
            notifyAvoidElementsStatus(2);
            return;
        default:
            unmatched(*owned, true);
    }
}

void BLRouteBlockingHandler::onRemoveBlockages(Ticket ticket) {
    TicketPtr owned = takeTicket(ticket);
    if (!owned) return;
    // Each kind goes on where its flow was waiting: a cancellation asks the observers for a
    // recalculation, while a replacement moves on to its new blockage or element.
    switch (owned->kind) {
        case Kind::REMOVE_FOR_CANCEL_JAM_AHEAD:
            m_logContext.debug("Remove BlockageId For CancelJamAhead, BlockageId = %u, Set "
                               "m_blockageIdOfJamAhead to 0",
                               m_blockageIdOfJamAhead);
            // Cleared before the observers are told, so that a list built from now on shows
            // INACTIVE.
            m_blockageIdOfJamAhead = 0;
            if (m_blockingLine != nullptr) m_blockingLine->destroyBlockingLine();
            notifyBlockageRemoved(EREASONFORBLOCKAGE_CANCELJAMAHEADDETOUR);
            return;
        case Kind::REMOVE_LAST_FOR_DETOUR:
            m_logContext.debug("Remove LastBlockages For Detour");
            m_logContext.debug("  m_lastBlockageId = %u, m_newBlockageId = %u",
                               owned->lastBlockageId, owned->newBlockageId);
            blockedJamAhead(owned->newBlockageId);
            return;
        case Kind::REMOVE_LAST_FOR_ROUTE_LIST:
            m_logContext.debug("Remove LastBlockages For RouteList");
            m_logContext.debug(" m_blockingIdOfRouteListElement = %u", m_blockingIdOfRouteListElement);
            // Cleared first, because the next step may fail, and the old element is no longer
            // blocked either way.
            m_blockingIdOfRouteListElement = 0;
            blockRouteListElement(owned->startIndex);
            return;
        case Kind::REMOVE_FOR_CANCEL_ROUTE_LIST_ELEMENT:
            m_logContext.debug("Remove BlockageId For CancelAvoidRouteListElements, "
                               "m_blockingIdOfRouteListElement = %u",
                               m_blockingIdOfRouteListElement);
            m_blockingIdOfRouteListElement = 0;
            notifyBlockageRemoved(EREASONFORBLOCKAGE_CANCELAVOIDROUTELISTELEMENTS);
            return;
        case Kind::REMOVE_ROUTE_LIST_ELEMENT_AT_DESTINATION:
            if (std::find(owned->blockageIds.begin(), owned->blockageIds.end(),
                          m_blockingIdOfRouteListElement) != owned->blockageIds.end()) {
                m_logContext.debug("remove m_blockingIdOfRouteListElement = %u",
                                   m_blockingIdOfRouteListElement);
                m_blockingIdOfRouteListElement = 0;
            } else {
                m_logContext.debug("there are blockageIdList removed");
                for (std::uint32_t id : owned->blockageIds) m_logContext.debug(" blockageId = %u", id);
            }
            return;
        default:
            unmatched(*owned, true);
    }
}

void BLRouteBlockingHandler::onRemoveBlockagesError(Ticket ticket) {
    TicketPtr owned = takeTicket(ticket);
    if (!owned) return;
    m_logContext.warn("onRemoveBlockagesError");
    // A refused removal does not stop a replacement, which goes on with the new blockage or
    // element. A refused cancellation keeps its id and reports that the blockage remains.
    switch (owned->kind) {
        case Kind::REMOVE_FOR_CANCEL_JAM_AHEAD:
            // The blockage is still there: the detour stays active, nothing is recalculated.
            m_logContext.debug("Remove BlockageId Error For CancelJamAhead, BlockageId = %u",
                               m_blockageIdOfJamAhead);
            flagOfNotifyJamAheadListForCancelJamAhead = true;
            notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::ACTIVE);
            return;
        case Kind::REMOVE_LAST_FOR_DETOUR:
            m_logContext.debug("Remove LastBlockages Error For Detour");
            m_logContext.debug("  m_lastBlockageId = %u, m_newBlockageId = %u",
                               owned->lastBlockageId, owned->newBlockageId);
            blockedJamAhead(owned->newBlockageId);
            return;
        case Kind::REMOVE_LAST_FOR_ROUTE_LIST:
            m_logContext.debug("Remove LastBlockages Error For RouteList");
            m_logContext.debug(" m_blockingIdOfRouteListElement = %u", m_blockingIdOfRouteListElement);
            blockRouteListElement(owned->startIndex);
            return;
        case Kind::REMOVE_FOR_CANCEL_ROUTE_LIST_ELEMENT:
            m_logContext.debug("Remove BlockageId Error For CancelAvoidRouteListElements, "
                               "m_blockingIdOfRouteListElement = %u",
                               m_blockingIdOfRouteListElement);
            m_logContext.debug("notify HMI there is AvoidRouteListElements");
            notifyAvoidElementsStatus(5);
            return;
        case Kind::REMOVE_ROUTE_LIST_ELEMENT_AT_DESTINATION:
            if (std::find(owned->blockageIds.begin(), owned->blockageIds.end(),
                          m_blockingIdOfRouteListElement) != owned->blockageIds.end()) {
                m_logContext.debug("remove error m_blockingIdOfRouteListElement = %u",
                                   m_blockingIdOfRouteListElement);
            } else {
                m_logContext.debug("there are blockageIdList removed error");
                for (std::uint32_t id : owned->blockageIds) m_logContext.debug(" blockageId = %u", id);
            }
            return;
        default:
            unmatched(*owned, true);
    }
}

// -- Road-book replies ------------------------------------------------------------------------------

void BLRouteBlockingHandler::onGetLocation(Ticket ticket, std::uint8_t route, RouteUid uid,
                                           const std::vector<LocationInformation>& locations) {
    (void)route;
    (void)uid;
    TicketPtr owned = takeTicket(ticket);
    if (!owned) return;
    // An answer without locations ends the use here. Otherwise the same ticket moves on to
    // sendAddLocationId, so owned must not be read after the move.
    switch (owned->kind) {
        case Kind::BLOCK_JAM_AHEAD:
            if (locations.empty()) {
                m_logContext.debug("No valid information about AddBlockingForJamAhead is returned");
                endSelection(ActivityStatus::NO_DETOUR_POSSIBLE);
                return;
            }
            // A copy for drawBlockingLine, which runs only once the blockage is confirmed, when
            // the road book's answer is no longer at hand.
            m_jamAheadLocations = locations;
            sendAddLocationId(locations, std::move(owned));
            return;
        case Kind::BLOCK_ROUTE_LIST_ELEMENT:
            if (locations.empty()) {
                m_logContext.debug(
                    "No valid information about AddBlockingForAvoidRouteListElements is returned");
                notifyAvoidElementsStatus(2);
                return;
            }
            sendAddLocationId(locations, std::move(owned));
            return;
        default:
            unmatched(*owned, true);
    }
}

void BLRouteBlockingHandler::onGetLocationError(Ticket ticket) {
    TicketPtr owned = takeTicket(ticket);
    if (!owned) return;
    m_logContext.warn("onGetLocationError");
    switch (owned->kind) {
        case Kind::BLOCK_JAM_AHEAD:
            endSelection(ActivityStatus::NO_DETOUR_POSSIBLE);
            return;
        case Kind::BLOCK_ROUTE_LIST_ELEMENT:
            notifyAvoidElementsStatus(2);
            return;
        default:
            unmatched(*owned, true);
    }
}

void BLRouteBlockingHandler::onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle,
                                         std::uint8_t route, RouteUid uid, std::int32_t routePathRole,
                                         const std::vector<ProgressInformation>& progress) {
    (void)routePathRole;
    TicketPtr owned = takeTicket(ticket);
    if (!owned) return;
    // 666 is logged in place of a size when the answer has no progress; front must not be called
    // on an empty vector.
    m_logContext.debug("onSubscribe! SubscriptionHandle: %u RouteHandleOut: %u UpdateSize: %zu",
                       subscriptionHandle, route,
                       progress.empty() ? std::size_t{666} : progress.front().m_UpdateInformation.size());
    switch (owned->kind) {
        case Kind::REQUEST_JAM_AHEAD_LIST: {
            // owned still holds the ticket during this comparison, so its address cannot have
            // passed to a newer request.
            if (ticket != m_jamAheadRequest) {
                m_logContext.debug("subscription of an earlier or released jam ahead list request: unsubscribe %u",
                                   subscriptionHandle);
                if (subscriptionHandle != 0) unsubscribeLeftOver(subscriptionHandle);
                return;
            }
            m_jamAheadRequest = nullptr;
            const RouteContainerPtr& guided = guidedRoute();
            if (route == 0 || !guided || route != guided->getRouteHandle()) {
                m_logContext.debug(" routeHandleOut is 0 or routeHandleOut is not matched to GuidedRouteHandle!");
                // Subscribed for a route no longer guided: nothing reads it.
                if (subscriptionHandle != 0) unsubscribeLeftOver(subscriptionHandle);
                notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::INACTIVE);
                return;
            }
            // From here on this is the current subscription: onSubscriptionUpdate reacts to its
            // handle, and releaseJamAheadList can end it.
            m_jamAheadSubscriptionHandle = subscriptionHandle;
            // The route is brought up to the engine's uid and watermark before the list goes out,
            // because an entry may be selected as soon as it is published.
            if (uid.m_Uid != guided->uid || uid.m_Watermark != guided->watermark) {
                m_logContext.debug("update Current RouteUid:%u", uid.m_Uid);
                guided->uid = uid.m_Uid;
                guided->watermark = uid.m_Watermark;
            }
            notifyJamAheadListInfo(distanceToEndOfRoute(guided));
            return;
        }
        case Kind::CHECK_WHETHER_DETOUR:
            if (route == 0 || !m_currentRoute || route != m_currentRoute->getRouteHandle()) {
                m_logContext.debug(" routeHandleOut is 0 or routeHandleOut is not matched with "
                                   "CurrentRouteHandle for JamAheadDetour!");
                endSelection(ActivityStatus::INACTIVE);
                return;
            }
            m_logContext.debug("have Subscribed for BLOCKING, RouteHandle = %u", route);
            // Stored before the progress is judged, as a decision unsubscribes with this very
            // handle.
            m_subscriptionHandleForCheckWhetherDetour = subscriptionHandle;
            if (!progress.empty()) processNotificationSetToCheckBlockingId(progress);
            return;
        default:
            unmatched(*owned, false);
    }
}

void BLRouteBlockingHandler::onSubscribeError(Ticket ticket) {
    TicketPtr owned = takeTicket(ticket);
    if (!owned) return;
    m_logContext.warn("onSubscribeError!");
    switch (owned->kind) {
        case Kind::CHECK_WHETHER_DETOUR:
            endSelection(ActivityStatus::NO_DETOUR_POSSIBLE);
            return;
        case Kind::REQUEST_JAM_AHEAD_LIST:
            // Only the request still waited for ends the list.
            if (ticket != m_jamAheadRequest) return;
            m_jamAheadRequest = nullptr;
            notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus::INACTIVE);
            return;
        default:
            unmatched(*owned, false);
    }
}

// Ends a subscription that was not taken over as the current one. Its handle is in neither member,
// so the answer leads only to log lines and the current subscriptions stay as they are.
void BLRouteBlockingHandler::unsubscribeLeftOver(std::uint32_t subscriptionHandle) {
    TicketPtr ticket(new CallTicket(Kind::UNSUBSCRIBE_HANDLE));
    ticket->subscriptionHandle = subscriptionHandle;
    sendUnsubscribe(subscriptionHandle, newTicket(std::move(ticket)));
}

void BLRouteBlockingHandler::onUnsubscribe(Ticket ticket, std::uint32_t subscriptionHandle) {
    (void)subscriptionHandle;
    unsubscribeAnswered(ticket, false);
}

void BLRouteBlockingHandler::onUnsubscribeError(Ticket ticket) {
    unsubscribeAnswered(ticket, true);
}

// Common end of both answers; error changes only the log lines. The handle comes from the ticket,
// because an error reply brings none.
void BLRouteBlockingHandler::unsubscribeAnswered(Ticket ticket, bool error) {
    TicketPtr owned = takeTicket(ticket);
    if (!owned) return;
    // Either way the subscription is gone for this handler.
    if (error) m_logContext.warn("onUnsubscribeError!");
    switch (owned->kind) {
        case Kind::CHECK_WHETHER_DETOUR:
            m_logContext.debug(error ? "onUnsubscribeError the subscriptionHandle of checkWhetherDetour"
                                     : "Unsubscribe the subscriptionHandle of checkWhetherDetour");
            // Reset before the new check, whose subscription brings the next handle.
            m_subscriptionHandleForCheckWhetherDetour = 0;
            checkWhetherDetour();
            return;
        case Kind::UNSUBSCRIBE_HANDLE: {
            const std::uint32_t handle = owned->subscriptionHandle;
            // A member is reset only if it still holds the handle that was ended. A newer
            // subscription may have taken its place in the meantime, and that one has to survive.
            if (handle == m_jamAheadSubscriptionHandle) {
                m_logContext.debug(error ? "error - Unsubscribe current subscriptionHandle for ReleaseJamAheadList"
                                         : "Unsubscribe current subscriptionHandle for ReleaseJamAheadList");
                m_logContext.debug(" current subscriptionHandle for waypoint =%u", handle);
                m_jamAheadSubscriptionHandle = 0;
            } else if (handle == m_subscriptionHandleForCheckWhetherDetour) {
                m_logContext.debug(error ? "error - Unsubscribe the subscriptionHandle because finish checkWhetherDetour"
                                         : "Unsubscribe the subscriptionHandle because finish checkWhetherDetour");
                m_logContext.debug(" current checkWhetherDetour subscriptionHandle = %u", handle);
                m_subscriptionHandleForCheckWhetherDetour = 0;
            } else {
                m_logContext.debug(error ? "error - Unsubscribe and do not find the correct subscriptionHandle"
                                         : "Unsubscribe and do not find the correct subscriptionHandle");
                m_logContext.debug("  feedback subscriptionHandle = %u, current subscriptionHandle for "
                                   "waypoint = %u, current checkWhetherDetour subscriptionHandle = %u",
                                   handle, m_jamAheadSubscriptionHandle,
                                   m_subscriptionHandleForCheckWhetherDetour);
            }
            return;
        }
        case Kind::REQUEST_JAM_AHEAD_LIST:
            m_logContext.debug(error ? "onUnsubscribeError last subscriptionHandle"
                                     : "Unsubscribe last subscriptionHandle");
            return;
        default:
            unmatched(*owned, false);
    }
}

void BLRouteBlockingHandler::onSubscriptionUpdate(const std::vector<std::uint32_t>& subscriptionHandles,
                                                  std::uint8_t route, RouteUid uid) {
    if (route == 0) return;
    m_logContext.debug("onSubscriptionUpdate - routeHandle:%u", route);
    // Only the jam-ahead subscription on the guided route counts. Handle 0 is ruled out
    // separately, since it would equal the member while nothing is subscribed.
    for (std::uint32_t handle : subscriptionHandles) {
        const RouteContainerPtr& guided = guidedRoute();
        if (handle == 0 || handle != m_jamAheadSubscriptionHandle || !guided ||
            guided->getRouteHandle() != route) {
            continue;
        }
        if (guided->uid == uid.m_Uid && guided->watermark == uid.m_Watermark) {
            m_logContext.debug("don't update Current RouteUid");
        } else {
            m_logContext.debug("update Current RouteUid:%u", uid.m_Uid);
            guided->uid = uid.m_Uid;
            guided->watermark = uid.m_Watermark;
        }
    }
}

void BLRouteBlockingHandler::onSubscriptionUpdateError() { m_logContext.warn("onSubscriptionUpdateError!"); }

void BLRouteBlockingHandler::onProgressNotification(std::uint8_t route, RouteUid uid,
                                                    const std::vector<ProgressInformation>& progress) {
    (void)uid;
    // Without an open check there is nothing to judge. The route must still be the current one,
    // because a blockage missing from another route says nothing about this detour.
    if (progress.empty() || m_subscriptionHandleForCheckWhetherDetour == 0 || route == 0 ||
        !m_currentRoute || m_currentRoute->getRouteHandle() != route) {
        return;
    }
    m_logContext.debug("onProgressNotification: RouteHandle = %d", static_cast<int>(route));
    processNotificationSetToCheckBlockingId(progress);
}

void BLRouteBlockingHandler::onVehiclePositionInformationError() {
    m_logContext.warn("onVehiclePositionInformationError!");
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
