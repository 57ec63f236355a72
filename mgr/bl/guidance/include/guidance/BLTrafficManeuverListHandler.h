#pragma once

// The traffic along the guided route: the handler subscribes the route's road book for its
// traffic-flow stretches and hands each notification of them on as a list of sections (the
// distances still in centimetres), and every 32nd vehicle position on the route together with
// the route's length. Main manager's agent only.

#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "idl/mgr/navigation/GuidanceInfos.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/roadbook/Roadbook.h"

#include <cstdint>
#include <set>
#include <vector>

namespace bl {
namespace mgr {
namespace main {
class IInterfaceFactory;
}
namespace guidance {

class IBLGuidanceController;

typedef ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::TrafficFlowData TrafficFlowData;

class IBLTrafficManeuverListHandlerObserver {
public:
    virtual void onTrafficFlowList(const std::vector<TrafficFlowData>& list) = 0;
    // The route's length and the vehicle's distance to its end (cm).
    virtual void onDistanceToDestination(std::uint32_t distanceToEnd, std::uint32_t currentDistanceToEnd) = 0;

protected:
    ~IBLTrafficManeuverListHandlerObserver() = default;
};

class IBLTrafficManeuverListHandlerPublisher {
public:
    virtual void registerObserver(IBLTrafficManeuverListHandlerObserver* observer) = 0;
    virtual void deregisterObserver(IBLTrafficManeuverListHandlerObserver* observer) = 0;

protected:
    ~IBLTrafficManeuverListHandlerPublisher() = default;
};

class BLTrafficManeuverListHandler
    : public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>,
      public IBLTrafficManeuverListHandlerPublisher {
public:
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::RouteUid RouteUid;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::ProgressInformation ProgressInformation;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition VehiclePosition;

    // Every 32nd position of the route is reported.
    static constexpr std::uint32_t POSITIONS_PER_REPORT = 32;

    BLTrafficManeuverListHandler(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory,
                                 IBLGuidanceController* guidanceController);
    ~BLTrafficManeuverListHandler();

    void registerObserver(IBLTrafficManeuverListHandlerObserver* observer) override;
    void deregisterObserver(IBLTrafficManeuverListHandlerObserver* observer) override;

    void start();
    // Injected in tests.
    void start(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook);
    void stop();
    void subscribeGuidedRoute(std::uint8_t routeHandle);
    void subscribeRoadBook(std::uint8_t routeHandle, std::int32_t routePathRole);
    void unsubscribe();
    void setVehiclePositionInformation(const std::vector<VehiclePosition>& positions);

    // Engine road book.
    void onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle, std::uint8_t route, RouteUid uid,
                     std::int32_t routePathRole, const std::vector<ProgressInformation>& progress) override;
    void onUnsubscribe(Ticket ticket, std::uint32_t subscriptionHandle) override;
    void onUnsubscribeError(Ticket ticket) override;
    void onUnsubscribeNotProcessed(Ticket ticket) override;
    void onProgressNotification(std::uint8_t route, RouteUid uid,
                                const std::vector<ProgressInformation>& progress) override;
    void onProgressNotificationError() override;

    // What the tests look at.
    std::uint8_t routeHandle() const { return m_RouteHandle; }
    std::uint32_t subscriptionHandle() const { return m_subscriptionHandle; }
    std::size_t observerCount() const { return m_observers.size(); }
    bool subscribed() const { return m_subscribed; }

private:
    void attach(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook);
    std::set<IBLTrafficManeuverListHandlerObserver*> m_observers;
    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* m_roadBook = nullptr;
    std::uint8_t m_RouteHandle = 0;
    std::uint32_t m_subscriptionHandle = 0;
    std::uint32_t m_Uid = 0;
    std::uint32_t m_Watermark = 0;
    IBLGuidanceController* const m_guidanceController;
    std::uint32_t m_positionCounter = 0;
    std::uint32_t m_routeLength = 0;
    bool m_subscribed = false;
    // The engine confirms every listener's subscriptions to each of them: this handler's carry
    // its own ticket.
    const Ticket m_ticket;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
