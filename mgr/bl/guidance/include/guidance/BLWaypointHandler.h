#pragma once

// The waypoints ahead of the guided route: a table by each waypoint's distance to the end of
// the route of the distance and travel time from the vehicle to it. Entries come and go with
// the maneuver list's add and delete notifications, their figures with the travel times; the
// whole table goes to the observers each time it is updated. Main manager's agent only.

#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "guidance/BLManeuverDataHandler.h"
#include "guidance/BLManeuverListHandler.h"
#include "route/IRouteCtrlClient.h"

#include <cstdint>
#include <set>
#include <vector>

namespace bl {
namespace mgr {
namespace main {
class IInterfaceFactory;
}
namespace guidance {

class BLWaypointHandler : public IBLManeuverDataObserver,
                          public IBLManeuverListHandlerPublisher,
                          public IBLRoadbookObserver {
public:
    BLWaypointHandler(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory);
    ~BLWaypointHandler();
    BLWaypointHandler(const BLWaypointHandler&) = delete;
    BLWaypointHandler& operator=(const BLWaypointHandler&) = delete;

    void registerObserver(IBLManeuverListHandlerObserver* observer) override;
    void deregisterObserver(IBLManeuverListHandlerObserver* observer) override;

    void start();
    // Injected in tests.
    void start(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook);
    void stop();
    void startGuidance(std::uint8_t routeHandle);
    void stopGuidance();
    void setVehiclePositionInformation(
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition>& positions);

    // IBLManeuverDataObserver.
    void onNotifyTraveTime(const std::vector<ManeuverTraveTime>& list) override;
    void onNotifyData(const std::vector<ManeuverInfo>& list) override;

    const route::WaypointTravelTimes& waypoints() const { return m_waypoints; }
    std::uint8_t routeHandle() const { return m_RouteHandle; }
    std::size_t observerCount() const { return m_observers.size(); }
    // The travel-time source of the table.
    BLManeuverUpdateHandler& updateHandler() { return m_updateHandler; }

private:
    void notifyObservers();

    std::set<IBLManeuverListHandlerObserver*> m_observers;
    common::BLLogContext m_logContext;
    BLManeuverUpdateHandler m_updateHandler;
    std::uint8_t m_RouteHandle = 0;
    route::WaypointTravelTimes m_waypoints;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
