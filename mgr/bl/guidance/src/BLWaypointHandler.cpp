#include "guidance/BLWaypointHandler.h"

#include "mainmanager/IInterfaceFactory.h"
#include "common/ObserverWalk.h"

namespace bl {
namespace mgr {
namespace guidance {

namespace GuidanceInfos = ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos;

BLWaypointHandler::BLWaypointHandler(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory)
    : m_logContext("bl::mgr::guidance::BLWaypointHandler"), m_updateHandler(binder, factory) {}

BLWaypointHandler::~BLWaypointHandler() { stop(); }

void BLWaypointHandler::registerObserver(IBLManeuverListHandlerObserver* observer) {
    if (observer != nullptr) m_observers.insert(observer);
}

void BLWaypointHandler::deregisterObserver(IBLManeuverListHandlerObserver* observer) {
    m_observers.erase(observer);
}

void BLWaypointHandler::start() {
    m_updateHandler.start();
    m_updateHandler.registerObserver(this);
}

void BLWaypointHandler::start(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook) {
    m_updateHandler.start(roadBook);
    m_updateHandler.registerObserver(this);
}

void BLWaypointHandler::stop() {
    m_updateHandler.stop();
    m_updateHandler.deregisterObserver(this);
}

void BLWaypointHandler::startGuidance(std::uint8_t routeHandle) {
    m_waypoints.clear();
    m_RouteHandle = routeHandle;
}

void BLWaypointHandler::stopGuidance() {
    m_updateHandler.clearDistanceList();
    m_waypoints.clear();
}

void BLWaypointHandler::setVehiclePositionInformation(
    const std::vector<::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition>&) {
    m_logContext.debug("BLWaypointHandler::setVehiclePositionInformation called");
}

void BLWaypointHandler::onNotifyData(const std::vector<ManeuverInfo>& list) {
    for (const ManeuverInfo& entry : list) {
        if (entry.Distance == 0) continue;
        if (entry.ManeuverOpeType == GuidanceInfos::ManeuverOpeType::MANEUVEROPE_ADD) {
            m_waypoints.emplace(entry.Distance, route::WaypointTravelTime());
            m_logContext.debug("BLWaypointHandler::onNotifyData add m_Distance = %u", entry.Distance);
        } else if (entry.ManeuverOpeType == GuidanceInfos::ManeuverOpeType::MANEUVEROPE_DELETE) {
            if (m_waypoints.erase(entry.Distance) == 0) continue;
            notifyObservers();
            m_logContext.debug("BLWaypointHandler::onNotifyData erease m_Distance = %u", entry.Distance);
        }
    }
}

void BLWaypointHandler::onNotifyTraveTime(const std::vector<ManeuverTraveTime>& list) {
    for (const ManeuverTraveTime& entry : list) {
        const auto found = m_waypoints.find(entry.Distance);
        if (found == m_waypoints.end()) continue;
        found->second.m_distance = entry.DistanceToEnd;
        found->second.m_travelTime = entry.DistanceToEndTime;
        m_logContext.debug("BLWaypointHandler::onNotifyTraveTime m_DistanceToEnd = %u m_distance = %u "
                           "m_travelTime = %u",
                           found->first, found->second.m_distance, found->second.m_travelTime);
    }
    notifyObservers();
}

void BLWaypointHandler::notifyObservers() {
    common::forEachLive(m_observers, [&](IBLManeuverListHandlerObserver* observer) { observer->onWaypointTravelTimes(m_waypoints); });
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
