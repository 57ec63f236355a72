#pragma once

// The travel time from the vehicle to the next maneuver: for each new next-maneuver record the
// road book is asked the remaining times at the vehicle and at the maneuver; their difference
// completes the record, which goes to the observers. Main manager's agent only.

#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "guidance/BLManeuverListHandler.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/roadbook/Roadbook.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace bl {
namespace mgr {
namespace main {
class IInterfaceFactory;
}
namespace guidance {

class BLManeuverInfoHandler
    : public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>,
      public IBLManeuverListHandlerPublisher {
public:
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::RouteUid RouteUid;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::TravelTime TravelTime;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition VehiclePosition;

    BLManeuverInfoHandler(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory);
    ~BLManeuverInfoHandler();

    void registerObserver(IBLManeuverListHandlerObserver* observer) override;
    void deregisterObserver(IBLManeuverListHandlerObserver* observer) override;

    void start();
    // Injected in tests.
    void start(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook);
    void stop();
    void startGuidance(std::uint8_t routeHandle);
    void stopGuidance();
    void setVehiclePositionInformation(const std::vector<VehiclePosition>& positions);
    // A new next maneuver of the route calculation `uid`.
    void updateDistanceTraveTime(const NextManeuverRecord& record, const RouteUid& uid);

    // Engine road book.
    void onGetRemainingTravelTime(Ticket ticket, std::uint8_t route, RouteUid uid,
                                  const std::vector<TravelTime>& times) override;
    void onGetRemainingTravelTimeError(Ticket ticket) override;
    void onVehiclePositionInformationError() override;

    // What the tests look at.
    std::uint32_t distanceToEnd() const { return m_DistanceToEnd; }
    bool active() const { return m_active; }

private:
    void attach(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook);

    std::set<IBLManeuverListHandlerObserver*> m_observers;
    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* m_roadBook = nullptr;
    std::uint8_t m_RouteHandle = 0;
    std::uint32_t m_Uid = 0;
    std::uint32_t m_Watermark = 0;
    std::uint32_t m_DistanceToEnd = 0;
    // Requested road-book positions: 0 the vehicle's, 1 the maneuver's.
    std::map<std::uint32_t, std::int32_t> m_requests;
    NextManeuverRecord m_record;
    bool m_active = false;
    // The engine answers every road-book listener: this handler's requests carry its own ticket.
    const Ticket m_ticket;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
