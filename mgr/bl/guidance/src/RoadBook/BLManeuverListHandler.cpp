// The maneuver list window over the road-book store and its travel times.

#include "guidance/BLManeuverListHandler.h"

#include "mainmanager/IInterfaceFactory.h"

#include <algorithm>
#include <memory>

namespace bl {
namespace mgr {
namespace guidance {

namespace {
namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace GuidanceInfos = ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos;
typedef std::vector<ManeuverInfo> ManeuverInfoList;
}  // namespace

// -- Travel times ---------------------------------------------------------------------------

struct BLManeuverTraveTime::Pending {
    ManeuverInfoList list;
    std::uint64_t window;
};

BLManeuverTraveTime::BLManeuverTraveTime(const qz::core::ResourcesBinder& binder,
                                         main::IInterfaceFactory* factory)
    : IListenerAdaptor(binder),
      m_logContext("bl::mgr::guidance::BLManeuverTraveTime"),
      m_interfaceFactory(factory) {}

BLManeuverTraveTime::~BLManeuverTraveTime() {
    stop();
    for (Ticket ticket : m_pending) delete static_cast<Pending*>(ticket);
}

void BLManeuverTraveTime::start() {
    start(m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr);
}

void BLManeuverTraveTime::start(pellium::roadbook::Roadbook* roadBook) {
    m_roadBook = roadBook;
    if (m_roadBook != nullptr) m_roadBook->addListener(this);
}

void BLManeuverTraveTime::stop() {
    if (m_roadBook == nullptr) return;
    m_logContext.debug("stop: disconnect Listeners");
    m_roadBook->removeListener(this);
    m_roadBook = nullptr;
}

void BLManeuverTraveTime::registerObserver(IBLManeuverListHandlerObserver* observer) {
    if (observer != nullptr) m_observers.insert(observer);
}

void BLManeuverTraveTime::deregisterObserver(IBLManeuverListHandlerObserver* observer) {
    m_observers.erase(observer);
}

void BLManeuverTraveTime::requestTravelTimes(std::uint8_t route, std::uint32_t uid,
                                             std::uint32_t watermark, ManeuverInfoList list,
                                             std::uint32_t position) {
    std::vector<std::uint32_t> distances;
    for (ManeuverInfo& info : list) {
        if (info.Distance > position) continue;
        distances.push_back(position - info.Distance);
        info.ManeuverTraveTime.Distance = info.Distance;
        info.ManeuverTraveTime.DistanceToEnd = position - info.Distance;
        info.ManeuverTraveTime.DistanceToEndTime = 0;
        info.ManeuverTraveTime.ETATime = 0;
        info.ManeuverTraveTime.isETA = false;
    }
    m_routeHandle = route;
    m_routeUid.m_Uid = uid;
    m_routeUid.m_Watermark = watermark;
    if (m_roadBook == nullptr) return;
    Ticket ticket = new Pending{std::move(list), m_window};
    m_pending.insert(ticket);
    m_roadBook->getRemainingTravelTime(route, m_routeUid, pellium::roadbook::TIME_MODE_FROM_VEHICLE,
                                       distances, ticket);
}

void BLManeuverTraveTime::dropPending() { ++m_window; }

bool BLManeuverTraveTime::take(Ticket ticket) {
    return ticket != nullptr && m_pending.erase(ticket) != 0;
}

void BLManeuverTraveTime::onGetRemainingTravelTime(
    Ticket ticket, std::uint8_t route, RoadBookRouteUid uid,
    const std::vector<pellium::roadbook::TravelTime>& times) {
    if (!take(ticket)) return;
    std::unique_ptr<Pending> pending(static_cast<Pending*>(ticket));
    if (pending->window != m_window) return;
    const ManeuverInfoList* list = &pending->list;
    if (route != m_routeHandle || uid.m_Uid != m_routeUid.m_Uid ||
        uid.m_Watermark != m_routeUid.m_Watermark) {
        return;
    }
    ManeuverInfoList completed;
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
    const BLRoadBookData& store = BLRoadBookData::getInstance();
    for (IBLManeuverListHandlerObserver* observer : m_observers) {
        observer->onManeuverList(store.getSubscriptionKind(), store.getElementCount(), completed);
    }
}

void BLManeuverTraveTime::onGetRemainingTravelTimeError(Ticket ticket) {
    if (!take(ticket)) return;
    m_logContext.warn("onGetRemainingTravelTimeError");
    delete static_cast<Pending*>(ticket);
}

void BLManeuverTraveTime::onGetRemainingTravelTimeNotProcessed(Ticket ticket) {
    if (take(ticket)) delete static_cast<Pending*>(ticket);
}

// -- Maneuver list --------------------------------------------------------------------------

BLManeuverListHandler::BLManeuverListHandler(BLManeuverTraveTime& travelTime)
    : m_logContext("bl::mgr::guidance::BLManeuverListHandler"), m_travelTime(travelTime) {}

void BLManeuverListHandler::registerObserver(IBLManeuverListHandlerObserver* observer) {
    if (observer != nullptr) m_observers.insert(observer);
}

void BLManeuverListHandler::deregisterObserver(IBLManeuverListHandlerObserver* observer) {
    m_observers.erase(observer);
}

void BLManeuverListHandler::setListRange(std::uint32_t startDistance, std::uint32_t count) {
    m_startDistance = startDistance;
    m_count = count;
    m_shown.clear();
    m_travelTime.dropPending();
    refreshList();
}

void BLManeuverListHandler::refreshList() {
    const BLRoadBookData& store = BLRoadBookData::getInstance();
    if (store.getSubscriptionKind() == 1) {
        BLRoadBookData::FirstElementName first;
        if (store.getFirstElementName(first)) {
            for (IBLManeuverListHandlerObserver* observer : m_observers) {
                observer->onGeneralNoRoute({first.name, first.value});
            }
        }
        return;
    }
    RoadBookElements picked;
    store.selectElements(m_vehiclePosition, m_startDistance, m_count, m_shown, picked);
    if (picked.empty()) return;
    ManeuverInfoList list;
    BLRoadBookDataConvert::getInstance().convertElements(
        GuidanceInfos::ManeuverOpeType::MANEUVEROPE_ADD, picked, list);
    m_travelTime.requestTravelTimes(m_routeHandle, m_routeUid.m_Uid, m_routeUid.m_Watermark,
                                    std::move(list), m_vehiclePosition);
}

void BLManeuverListHandler::setVehiclePosition(std::uint8_t route, std::uint32_t position) {
    m_routeHandle = route;
    m_vehiclePosition = position;
    std::vector<std::uint32_t> passed;
    std::vector<std::uint32_t> kept;
    for (std::uint32_t distance : m_shown) {
        (distance > position ? passed : kept).push_back(distance);
    }
    if (passed.empty()) return;
    m_shown = kept;
    const BLRoadBookData& store = BLRoadBookData::getInstance();
    RoadBookElements elements;
    store.collectElements(passed, elements);
    if (!elements.empty()) {
        ManeuverInfoList list;
        BLRoadBookDataConvert::getInstance().convertElements(
            GuidanceInfos::ManeuverOpeType::MANEUVEROPE_DELETE, elements, list);
        for (IBLManeuverListHandlerObserver* observer : m_observers) {
            observer->onManeuverList(store.getSubscriptionKind(), store.getElementCount(), list);
        }
    }
    refreshList();
}

void BLManeuverListHandler::onRoadBookElementsAdded(const std::vector<std::uint32_t>& distances) {
    if (!distances.empty()) refreshList();
}

void BLManeuverListHandler::onRoadBookCleared() {
    for (IBLManeuverListHandlerObserver* observer : m_observers) observer->onClearTurnList();
}

void BLManeuverListHandler::onManeuverList(std::int32_t kind, std::uint32_t count,
                                           const ManeuverInfoList& list) {
    if (list.empty()) return;
    for (IBLManeuverListHandlerObserver* observer : m_observers) {
        observer->onManeuverList(kind, count, list);
    }
}

void BLManeuverListHandler::onDistanceTraveTimeList(const std::vector<ManeuverTraveTime>& list) {
    for (IBLManeuverListHandlerObserver* observer : m_observers) observer->onDistanceTraveTimeList(list);
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
