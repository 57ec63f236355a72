// The maneuver list window over the road-book store and its travel times.

#include "guidance/BLManeuverListHandler.h"

#include "mainmanager/IInterfaceFactory.h"
#include "common/ObserverWalk.h"

#include <algorithm>
#include <memory>

namespace bl {
namespace mgr {
namespace guidance {

namespace {
namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace GuidanceInfos = ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos;
// Keeps a window of road-book elements ahead of the vehicle up to date and looks up their
// remaining travel times before publishing them. The list handler picks elements not yet shown
// from the shared BLRoadBookData store, converts them and passes them to the travel-time
// requester, whose later reply carries them to its observers. A second requester does the same for
// bare distances, driven by vehicle positions. Distances shrink along the drive, so an element
// with a distance greater than the vehicle's position has been passed. Both requesters need
// start() with a Roadbook before they can ask anything, and replies are tied to requests by ticket
// and route.
typedef std::vector<ManeuverInfo> ManeuverInfoList;
}  // namespace

// -- Travel times ---------------------------------------------------------------------------

BLManeuverTraveTime::BLManeuverTraveTime(const qz::core::ResourcesBinder& binder,
                                         main::IInterfaceFactory* factory)
    : IListenerAdaptor(binder),
      m_logContext("bl::mgr::guidance::BLManeuverTraveTime"),
      m_interfaceFactory(factory) {}

// Deregisters before the object goes, because start() handed the road book a raw pointer to this
// listener.
BLManeuverTraveTime::~BLManeuverTraveTime() { stop(); }

void BLManeuverTraveTime::start() {
    // Without a factory the road book is null and the object stays idle: a request then records
    // its route but sends nothing.
    start(m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr);
}

void BLManeuverTraveTime::start(pellium::roadbook::Roadbook* roadBook) {
    m_roadBook = roadBook;
    if (m_roadBook != nullptr) m_roadBook->addListener(this);
}

void BLManeuverTraveTime::stop() {
    m_logContext.debug("stop: disconnect Listeners");
    // Makes repeated calls harmless: m_roadBook is nulled after removal, so the destructor's
    // stop() after an explicit one returns here.
    if (m_roadBook == nullptr) return;
    m_roadBook->removeListener(this);
    m_roadBook = nullptr;
}

// Takes the list by value because it is annotated here and then moved into the pending entry,
// where it waits for the reply. DistanceToEnd is the gap between vehicle and element and doubles
// as the key for matching that reply. With position 5000 and an element at 3000, the road book is
// asked about 2000.
void BLManeuverTraveTime::requestTravelTimes(std::uint8_t route, std::uint32_t uid,
                                             std::uint32_t watermark, ManeuverInfoList list,
                                             std::uint32_t position) {
    std::vector<std::uint32_t> distances;
    for (ManeuverInfo& info : list) {
        // Keeps the unsigned subtraction below from wrapping: 3000 - 5000 would give a number
        // above four billion. An element exactly at the vehicle's position gets through with a gap
        // of 0. A skipped entry stays in the list but is not asked about.
        if (info.Distance > position) continue;
        distances.push_back(position - info.Distance);
        info.ManeuverTraveTime.Distance = info.Distance;
        info.ManeuverTraveTime.DistanceToEnd = position - info.Distance;
        info.ManeuverTraveTime.DistanceToEndTime = 0;
        info.ManeuverTraveTime.ETATime = 0;
        info.ManeuverTraveTime.isETA = false;
    }
    // Remembered before the request goes out, because the reply is compared with these values.
    m_routeHandle = route;
    m_routeUid.m_Uid = uid;
    m_routeUid.m_Watermark = watermark;
    if (m_roadBook == nullptr) return;
    // The current window number is stored with the list, so dropPending() can make this entry
    // stale without knowing its ticket.
    Ticket ticket = m_pending.hand(Pending{std::move(list), m_window});
    m_roadBook->getRemainingTravelTime(route, m_routeUid, pellium::roadbook::TIME_MODE_FROM_VEHICLE,
                                       distances, ticket);
}

// Waiting entries stay in m_pending until their reply or error arrives; raising the counter makes
// the reply handler discard them. A request sent at window 3 is ignored once the counter is 4.
void BLManeuverTraveTime::dropPending() { ++m_window; }

void BLManeuverTraveTime::onGetRemainingTravelTime(
    Ticket ticket, std::uint8_t route, RoadBookRouteUid uid,
    const std::vector<pellium::roadbook::TravelTime>& times) {
    // Taken out before the checks so that a stale reply releases its entry too. A null result
    // means nothing is waiting under this ticket.
    const std::unique_ptr<Pending> pending = m_pending.take(ticket);
    if (!pending || pending->window != m_window) return;
    const ManeuverInfoList* list = &pending->list;
    // A newer request may have moved on to another route, or to another watermark of the same one,
    // and the earlier times no longer fit.
    if (route != m_routeHandle || uid.m_Uid != m_routeUid.m_Uid ||
        uid.m_Watermark != m_routeUid.m_Watermark) {
        return;
    }
    ManeuverInfoList completed;
    // Times are matched by distance, not by order or count, so a partial or reordered answer still
    // reaches the right entries. A time with distanceCm 2000 completes the entry whose gap was
    // 2000. A time without an entry is dropped, and an entry without a time is left out of this
    // notification.
    for (const pellium::roadbook::TravelTime& time : times) {
        const auto found = std::find_if(list->begin(), list->end(), [&](const ManeuverInfo& info) {
            return info.ManeuverTraveTime.DistanceToEnd == time.distanceCm;
        });
        if (found == list->end()) continue;
        ManeuverInfo info = *found;
        info.ManeuverTraveTime.DistanceToEndTime = time.travelTimeS;
        info.ManeuverTraveTime.ETATime = 0;
        info.ManeuverTraveTime.isETA = false;
        completed.push_back(info);
    }
    if (completed.empty()) return;
    // Kind and element count are read when the reply arrives, so they describe the store as it is
    // now, not as it was at the request.
    const BLRoadBookData& store = BLRoadBookData::getInstance();
    common::forEachLive(m_observers, [&](IBLManeuverListHandlerObserver* observer) {
        observer->onManeuverList(store.getSubscriptionKind(), store.getElementCount(), completed);
    });
}

void BLManeuverTraveTime::onGetRemainingTravelTimeError(Ticket ticket) {
    // Taking the ticket discards the waiting list. An unknown ticket yields null and is not
    // logged.
    if (m_pending.take(ticket)) m_logContext.warn("onGetRemainingTravelTimeError");
}

void BLManeuverTraveTime::onGetRemainingTravelTimeNotProcessed(Ticket ticket) {
    m_pending.take(ticket);
}

// -- Travel times to the HMI's points -------------------------------------------------------

BLManeuverUpdateHandler::BLManeuverUpdateHandler(const qz::core::ResourcesBinder& binder,
                                                 main::IInterfaceFactory* factory)
    : IListenerAdaptor(binder),
      m_logContext("bl::mgr::guidance::BLManeuverUpdateHandler"),
      m_interfaceFactory(factory) {}

BLManeuverUpdateHandler::~BLManeuverUpdateHandler() { stop(); }

void BLManeuverUpdateHandler::start() {
    start(m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr);
}

void BLManeuverUpdateHandler::start(pellium::roadbook::Roadbook* roadBook) {
    m_logContext.debug("start: connect Listeners");
    m_roadBook = roadBook;
    if (m_roadBook != nullptr) m_roadBook->addListener(this);
}

void BLManeuverUpdateHandler::stop() {
    m_logContext.debug("stop: disconnect Listeners");
    if (m_roadBook == nullptr) return;
    m_roadBook->removeListener(this);
    m_roadBook = nullptr;
}

// Stores the distances and sends nothing itself: the request goes out from
// setVehiclePositionInformation() once a position for this exact route arrives. The new list
// replaces the previous one as a whole.
void BLManeuverUpdateHandler::requestDistanceTraveTimeList(std::uint8_t route, std::uint32_t uid,
                                                           std::uint32_t watermark,
                                                           std::vector<std::uint32_t> distances) {
    m_logContext.debug("requestDistanceTraveTimeList m_RouteHandle = %u m_Uid = %u  m_Watermark = %u",
                       route, uid, watermark);
    for (std::uint32_t distance : distances) {
        m_logContext.debug("requestDistanceTraveTimeList distance = %u", distance);
    }
    m_logContext.debug("requestDistanceTraveTimeList End");
    m_distancelist = std::move(distances);
    m_RouteHandle = route;
    m_routeUid.m_Uid = uid;
    m_routeUid.m_Watermark = watermark;
    // The next position of this route asks for the first times.
    m_lastUpdatePosition = 0;
}

// With no distances left, later positions are ignored. A request already sent is not withdrawn, as
// its points are held under its ticket.
void BLManeuverUpdateHandler::clearDistanceList() {
    m_distancelist.clear();
    m_lastUpdatePosition = 0;
}

void BLManeuverUpdateHandler::setVehiclePositionInformation(
    const std::vector<pellium::roadbook::VehiclePosition>& positions) {
    if (m_distancelist.empty()) {
        m_logContext.verbose("BLManeuverUpdateHandler::onVehiclePositionInformation m_distancelist empty");
        return;
    }
    // Handle, uid and watermark must all match, so a position for another watermark of the same
    // route does not count.
    const auto found = std::find_if(positions.begin(), positions.end(), [&](const auto& p) {
        return p.m_RouteHandle == m_RouteHandle && p.uid.m_Uid == m_routeUid.m_Uid &&
               p.uid.m_Watermark == m_routeUid.m_Watermark;
    });
    // Logs the entries the search went past: those before the match, or the whole vector if
    // nothing matched.
    for (auto other = positions.begin(); other != found; ++other) {
        m_logContext.debug("onVehiclePositionInformation m_RouteHandle = %u m_Uid = %u  m_Watermark = %u",
                           m_RouteHandle, m_routeUid.m_Uid, m_routeUid.m_Watermark);
        m_logContext.debug(
            "onVehiclePositionInformation current m_RouteHandle = %u m_Uid = %u  m_Watermark = %u",
            other->m_RouteHandle, other->uid.m_Uid, other->uid.m_Watermark);
    }
    if (found == positions.end()) return;
    m_carPosition = found->carPositionCm;
    // Zero means no times have been requested yet, so the first matching position asks at once.
    // Later the reference moves along with a request, which lets small steps add up: from 5000, a
    // position of 4900 differs by 100 and waits, while 4899 differs by 101 and updates. A rise
    // from 4900 to 5000 wraps to 4294967196, far over the limit.
    if (m_lastUpdatePosition == 0) {
        m_lastUpdatePosition = m_carPosition;
        updateDistanceTraveTime(m_carPosition);
        return;
    }
    // Unsigned on purpose: a position that grew (a new calculation) wraps and updates too.
    if (static_cast<std::uint32_t>(m_lastUpdatePosition - m_carPosition) > 100) {
        updateDistanceTraveTime(m_carPosition);
        m_lastUpdatePosition = m_carPosition;
    }
}

void BLManeuverUpdateHandler::updateDistanceTraveTime(std::uint32_t car) {
    if (m_distancelist.empty()) {
        m_logContext.debug("updateDistanceTraveTime m_distancelist empty");
        return;
    }
    // The bare gaps go to the road book, the full points wait under the ticket to be completed by
    // the reply. At car position 8000, a distance of 6500 puts a gap of 1500 into both, while 9000
    // lies behind the vehicle and enters neither.
    std::vector<std::uint32_t> distances;
    std::vector<ManeuverTraveTime> points;
    for (std::uint32_t distance : m_distancelist) {
        if (distance > car) continue;  // passed
        ManeuverTraveTime point;
        point.Distance = distance;
        point.DistanceToEnd = car - distance;
        point.DistanceToEndTime = 0;
        point.ETATime = 0;
        point.isETA = false;
        distances.push_back(point.DistanceToEnd);
        m_logContext.debug("updateDistanceTraveTime m_DistanceToEnd = %u m_DistanceToDestination = %s",
                          point.DistanceToEnd, point.DistanceToDestination.c_str());
        points.push_back(std::move(point));
    }
    if (m_roadBook == nullptr) return;
    m_roadBook->getRemainingTravelTime(m_RouteHandle, m_routeUid,
                                       pellium::roadbook::TIME_MODE_FROM_VEHICLE, distances,
                                       m_pending.hand(std::move(points)));
}

void BLManeuverUpdateHandler::onGetRemainingTravelTime(
    Ticket ticket, std::uint8_t route, RoadBookRouteUid uid,
    const std::vector<pellium::roadbook::TravelTime>& times) {
    // The ticket gives back the very points its request was built from, so the gaps still match if
    // the vehicle has moved or m_distancelist was replaced since.
    const std::unique_ptr<std::vector<ManeuverTraveTime>> points = m_pending.take(ticket);
    if (!points) return;
    if (route != m_RouteHandle || uid.m_Uid != m_routeUid.m_Uid ||
        uid.m_Watermark != m_routeUid.m_Watermark) {
        return;
    }
    std::vector<ManeuverTraveTime> completed;
    for (const pellium::roadbook::TravelTime& time : times) {
        const auto found = std::find_if(points->begin(), points->end(), [&](const auto& point) {
            return point.DistanceToEnd == time.distanceCm;
        });
        if (found == points->end()) continue;
        ManeuverTraveTime point = *found;
        point.DistanceToEndTime = time.travelTimeS;
        point.ETATime = 0;
        point.isETA = false;
        completed.push_back(std::move(point));
    }
    if (completed.empty()) return;
    common::forEachLive(m_observers, [&](IBLManeuverDataObserver* observer) { observer->onNotifyTraveTime(completed); });
}

void BLManeuverUpdateHandler::onGetRemainingTravelTimeError(Ticket ticket) {
    if (m_pending.take(ticket)) m_logContext.warn("onGetRemainingTravelTimeError");
}

void BLManeuverUpdateHandler::onGetRemainingTravelTimeNotProcessed(Ticket ticket) {
    m_pending.take(ticket);
}

// -- Maneuver list --------------------------------------------------------------------------

BLManeuverListHandler::BLManeuverListHandler(BLManeuverTraveTime& travelTime,
                                             BLManeuverUpdateHandler& update)
    : m_logContext("bl::mgr::guidance::BLManeuverListHandler"),
      m_travelTime(travelTime),
      m_update(update) {}

// Starts the window afresh: with m_shown empty, elements reported earlier count as new and are
// requested again as additions. A startDistance of 0 means the beginning of the store.
void BLManeuverListHandler::setListRange(std::uint32_t startDistance, std::uint32_t count) {
    m_startDistance = startDistance;
    m_count = count;
    m_shown.clear();
    // Has to come before refreshList(). The new request then captures the raised window number;
    // raising it afterwards would discard that request's own reply.
    m_travelTime.dropPending();
    refreshList();
}

// Handles just the elements missing from m_shown, so it can be called after any change without
// repeating entries. Additions are not announced here: m_travelTime publishes them when their
// times come back.
void BLManeuverListHandler::refreshList() {
    const BLRoadBookData& store = BLRoadBookData::getInstance();
    // Kind 1 bypasses the window and the travel times. Observers get the name and value of the
    // first element, and an empty store causes no call.
    if (store.getSubscriptionKind() == 1) {
        BLRoadBookData::FirstElementName first;
        if (store.getFirstElementName(first)) {
            common::forEachLive(m_observers, [&](IBLManeuverListHandlerObserver* observer) {
                observer->onGeneralNoRoute({first.name, first.value});
            });
        }
        return;
    }
    RoadBookElements picked;
    // Also records its picks in m_shown, which makes the next refresh leave them out.
    store.selectElements(m_vehiclePosition, m_startDistance, m_count, m_shown, picked);
    if (picked.empty()) return;
    ManeuverInfoList list;
    BLRoadBookDataConvert::getInstance().convertElements(
        GuidanceInfos::ManeuverOpeType::MANEUVEROPE_ADD, picked, list);
    m_travelTime.requestTravelTimes(m_routeHandle, m_routeUid.m_Uid, m_routeUid.m_Watermark,
                                    std::move(list), m_vehiclePosition);
}

// Route and position are recorded on each call, but the list changes just when a shown element
// falls behind. With 900, 700 and 300 shown and position 800, 900 is reported as deleted, 700 and
// 300 stay, and the refresh can fill the free place.
void BLManeuverListHandler::setVehiclePosition(std::uint8_t route, std::uint32_t position) {
    m_routeHandle = route;
    m_vehiclePosition = position;
    std::vector<std::uint32_t> passed;
    std::vector<std::uint32_t> kept;
    for (std::uint32_t distance : m_shown) {
        (distance > position ? passed : kept).push_back(distance);
    }
    if (passed.empty()) return;
    // Without this the same elements would be reported as deleted again at the next position.
    m_shown = kept;
    const BLRoadBookData& store = BLRoadBookData::getInstance();
    RoadBookElements elements;
    // Delete entries are built from the store, so a distance it no longer holds gets none. They go
    // out at once, since a deletion needs no travel time.
    store.collectElements(passed, elements);
    if (!elements.empty()) {
        ManeuverInfoList list;
        BLRoadBookDataConvert::getInstance().convertElements(
            GuidanceInfos::ManeuverOpeType::MANEUVEROPE_DELETE, elements, list);
        common::forEachLive(m_observers, [&](IBLManeuverListHandlerObserver* observer) {
            observer->onManeuverList(store.getSubscriptionKind(), store.getElementCount(), list);
        });
    }
    refreshList();
}

// The distances serve as a trigger only. The refresh works out from the window and m_shown which
// elements are new, so additions outside the window stay unreported.
void BLManeuverListHandler::onRoadBookElementsAdded(const std::vector<std::uint32_t>& distances) {
    if (!distances.empty()) refreshList();
}

void BLManeuverListHandler::onRoadBookCleared() {
    common::forEachLive(m_observers, [&](IBLManeuverListHandlerObserver* observer) { observer->onClearTurnList(); });
}

void BLManeuverListHandler::onManeuverList(std::int32_t kind, std::uint32_t count,
                                           const ManeuverInfoList& list) {
    if (list.empty()) return;
    common::forEachLive(m_observers, [&](IBLManeuverListHandlerObserver* observer) {
        observer->onManeuverList(kind, count, list);
    });
}

void BLManeuverListHandler::onDistanceTraveTimeList(const std::vector<ManeuverTraveTime>& list) {
    common::forEachLive(m_observers, [&](IBLManeuverListHandlerObserver* observer) { observer->onDistanceTraveTimeList(list); });
}

// Passes the update handler's result on to the list observers, whose interface has its own method
// for it.
void BLManeuverListHandler::onNotifyTraveTime(const std::vector<ManeuverTraveTime>& list) {
    onDistanceTraveTimeList(list);
}

// Uses the route handle from the latest setVehiclePosition(). The update handler compares it with
// incoming positions, so a position should have been set before this call.
void BLManeuverListHandler::requestDistanceTraveTimeList(const std::vector<std::uint32_t>& distances) {
    m_update.requestDistanceTraveTimeList(m_routeHandle, m_routeUid.m_Uid, m_routeUid.m_Watermark,
                                          distances);
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
