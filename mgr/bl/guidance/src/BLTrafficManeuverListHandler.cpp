#include "guidance/BLTrafficManeuverListHandler.h"

#include "guidance/IBLGuidanceController.h"
#include "mainmanager/IInterfaceFactory.h"
#include "common/ObserverWalk.h"

#include <variant>

namespace bl {
namespace mgr {
namespace guidance {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace roadbook = pellium::roadbook;
namespace GuidanceInfos = ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos;

namespace {
// A number, never an address nobody owns; only compared.
pellium::Ticket newHandlerTicket() {
    static std::uintptr_t last = 0x54460000;
    return reinterpret_cast<pellium::Ticket>(++last);
}
}  // namespace

BLTrafficManeuverListHandler::BLTrafficManeuverListHandler(const qz::core::ResourcesBinder& binder,
                                                           main::IInterfaceFactory* factory,
                                                           IBLGuidanceController* guidanceController)
    : IListenerAdaptor(binder),
      m_logContext("bl::mgr::guidance::BLTrafficManeuverListHandler"),
      m_interfaceFactory(factory),
      m_guidanceController(guidanceController),
      m_ticket(newHandlerTicket()) {}

BLTrafficManeuverListHandler::~BLTrafficManeuverListHandler() { stop(); }

void BLTrafficManeuverListHandler::registerObserver(IBLTrafficManeuverListHandlerObserver* observer) {
    if (observer != nullptr) m_observers.insert(observer);
}

void BLTrafficManeuverListHandler::deregisterObserver(IBLTrafficManeuverListHandlerObserver* observer) {
    m_observers.erase(observer);
}

// The start line comes before the road book is asked for.
void BLTrafficManeuverListHandler::start() {
    m_logContext.debug("BLTrafficManeuverListHandler start: connect Listeners");
    attach(m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr);
}

void BLTrafficManeuverListHandler::start(roadbook::Roadbook* roadBook) {
    m_logContext.debug("BLTrafficManeuverListHandler start: connect Listeners");
    attach(roadBook);
}

void BLTrafficManeuverListHandler::attach(roadbook::Roadbook* roadBook) {
    m_roadBook = roadBook;
    if (m_roadBook != nullptr) m_roadBook->addListener(this);
}

void BLTrafficManeuverListHandler::stop() {
    m_logContext.debug("BLTrafficManeuverListHandler stop: disconnect Listeners");
    if (m_roadBook == nullptr) return;
    m_roadBook->removeListener(this);
    m_roadBook = nullptr;
}

void BLTrafficManeuverListHandler::subscribeGuidedRoute(std::uint8_t routeHandle) {
    m_positionCounter = 0;
    m_RouteHandle = 0;
    m_routeLength = 0;
    subscribeRoadBook(routeHandle, 1);
}

void BLTrafficManeuverListHandler::subscribeRoadBook(std::uint8_t routeHandle, std::int32_t routePathRole) {
    if (routeHandle == 0) {
        m_logContext.debug("BLTrafficManeuverListHandler subscribeRoadBook pRouteContainer is empty!");
        return;
    }
    m_logContext.debug("BLTrafficManeuverListHandler subscribeRoadBook. routeHandle: %u routePathRole: %d",
                       static_cast<unsigned>(routeHandle), routePathRole);
    if (m_roadBook != nullptr) {
        m_roadBook->subscribe(routeHandle, routePathRole, {roadbook::ELEMENT_TRAFFIC_FLOW}, {-1, -1}, m_ticket);
    }
    m_RouteHandle = routeHandle;
    if (m_guidanceController != nullptr) {
        const IBLGuidanceController::RouteContainerPtr& route = m_guidanceController->getGuidedRoute();
        if (route) m_routeLength = static_cast<std::uint32_t>(route->distanceCm);
    }
    if (m_roadBook != nullptr) {
        m_roadBook->registerProgress();
        m_subscribed = true;
    }
}

void BLTrafficManeuverListHandler::unsubscribe() {
    m_positionCounter = 0;
    m_RouteHandle = 0;
    m_routeLength = 0;
    if (m_roadBook == nullptr || m_subscriptionHandle == 0) return;
    m_subscribed = false;
    m_roadBook->unsubscribe(m_subscriptionHandle, m_ticket);
    m_roadBook->unregisterProgress();
}

void BLTrafficManeuverListHandler::setVehiclePositionInformation(const std::vector<VehiclePosition>& positions) {
    if (!m_subscribed) return;
    m_logContext.debug("BLTrafficManeuverListHandler::setVehiclePositionInformation");
    for (const VehiclePosition& position : positions) {
        if (position.m_RouteHandle != m_RouteHandle || position.uid.m_Uid != m_Uid ||
            position.uid.m_Watermark != m_Watermark) {
            continue;
        }
        if (m_guidanceController == nullptr || !m_guidanceController->getGuidedRoute()) continue;
        if (m_positionCounter < POSITIONS_PER_REPORT - 1) {
            ++m_positionCounter;
            continue;
        }
        common::forEachLive(m_observers, [&](IBLTrafficManeuverListHandlerObserver* observer) {
            observer->onDistanceToDestination(m_routeLength, position.carPositionCm);
        });
        m_positionCounter = 0;
    }
}

void BLTrafficManeuverListHandler::onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle,
                                               std::uint8_t route, RouteUid uid, std::int32_t routePathRole,
                                               const std::vector<ProgressInformation>&) {
    // Traced for every listener's answer; only our own subscription's is taken.
    m_logContext.debug("BLTrafficManeuverListHandler onSubscribe with routePathRole: %d routeHandle:%u "
                       "subscriptionHandle:%u routeUid:%u",
                       routePathRole, static_cast<unsigned>(route), subscriptionHandle, uid.m_Uid);
    if (ticket != m_ticket) return;
    if (route != m_RouteHandle) {
        m_logContext.error("BLTrafficManeuverListHandler The route handle is invalid: routeHandle: %u",
                           static_cast<unsigned>(route));
        return;
    }
    m_subscriptionHandle = subscriptionHandle;
    m_Uid = uid.m_Uid;
    m_Watermark = uid.m_Watermark;
}

void BLTrafficManeuverListHandler::onUnsubscribe(Ticket ticket, std::uint32_t) {
    m_logContext.debug("onUnsubscribe!");
}

void BLTrafficManeuverListHandler::onUnsubscribeError(Ticket ticket) {
    m_logContext.debug("onUnsubscribeError!");
}

void BLTrafficManeuverListHandler::onUnsubscribeNotProcessed(Ticket ticket) {
    m_logContext.debug("onUnsubscribeNotProcessed!");
}

void BLTrafficManeuverListHandler::onProgressNotification(std::uint8_t route, RouteUid,
                                                          const std::vector<ProgressInformation>& progress) {
    if (route != m_RouteHandle || m_RouteHandle == 0) return;
    for (const ProgressInformation& record : progress) {
        if (record.m_ElementType != roadbook::ELEMENT_TRAFFIC_FLOW) continue;
        std::vector<TrafficFlowData> list;
        if (record.m_CalculationRange == 0) {
            list.emplace_back();
        } else {
            for (const roadbook::UpdateInformation& item : record.m_UpdateInformation) {
                const auto* flow = std::get_if<roadbook::TrafficFlowDetail>(&item.detail);
                if (flow == nullptr) continue;
                TrafficFlowData entry;
                entry.StartDistanceToEnd = item.StartOfEvent;
                entry.EndDistanceToEnd = item.EndOfEvent;
                entry.CalculationRange = record.m_CalculationRange;
                entry.TrafficFlowInfo.LOS = static_cast<GuidanceInfos::LevelOfService>(flow->m_LevelOfService);
                entry.TrafficFlowInfo.Delay = flow->m_Delay;
                list.push_back(entry);
            }
        }
        common::forEachLive(m_observers, [&](IBLTrafficManeuverListHandlerObserver* observer) { observer->onTrafficFlowList(list); });
    }
}

void BLTrafficManeuverListHandler::onProgressNotificationError() {
    m_logContext.warn("BLTrafficManeuverListHandler::onProgressNotificationError");
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
