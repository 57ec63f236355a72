#pragma once

// Dynamic route guidance: when the engine reports a traffic alternative for the guided route,
// the alternative's remaining distance and time are measured on its road book and compared
// with the guided route's; an alternative that saves more than the configured time or distance
// becomes a detour proposal for the HMI. Main manager's agent only.

#include "common/BLLogContext.h"
#include "common/BLRouteContainer.h"
#include "core/ResourcesBinder.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/roadbook/Roadbook.h"
#include "pellium/route/Routing.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace bl {
namespace mgr {
namespace main {
class IInterfaceFactory;
}
namespace guidance {

struct RouteInfo {
    std::uint8_t m_routeHandle = 0;  // 0: no route
    std::uint32_t m_subscriptionHandle = 0;
    ::qz::sdk::com::quellor::pellium::roadbook::RouteUid m_routeUid;
    std::int32_t m_routePathRole = 0;  // 1 guided route, 2 traffic alternative
    std::int32_t m_travelTime = 0;     // seconds
    std::int32_t m_distance = 0;       // centimetres
    // The guided route's info only: the controller rewrites its remaining distance and time
    // from its travel-time replies, so a comparison sees the values of that moment.
    std::shared_ptr<common::BLRouteContainer> m_route;
};

class IBLMinimalRoadbookHandlerObserver {
public:
    virtual void onNotifyTimeToDestination(RouteInfo& info) { (void)info; }

protected:
    ~IBLMinimalRoadbookHandlerObserver() = default;
};

class IBLMinimalRoadbookHandlerPublisher {
public:
    virtual void registerObserver(IBLMinimalRoadbookHandlerObserver* observer) = 0;
    virtual void deregisterObserver(IBLMinimalRoadbookHandlerObserver* observer) = 0;

protected:
    ~IBLMinimalRoadbookHandlerPublisher() = default;
};

// Measures one route at a time: its START_OF_ROUTE element gives the remaining distance, the
// engine's travel time from there the remaining time; then the subscription ends.
class BLMinimalRoadbookHandler
    : public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>,
      public IBLMinimalRoadbookHandlerPublisher {
public:
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::RouteUid RouteUid;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::ProgressInformation ProgressInformation;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::TravelTime TravelTime;

    BLMinimalRoadbookHandler(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory);
    virtual ~BLMinimalRoadbookHandler();

    void registerObserver(IBLMinimalRoadbookHandlerObserver* observer) override;
    void deregisterObserver(IBLMinimalRoadbookHandlerObserver* observer) override;

    void start();
    // Injected in tests.
    void start(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook);
    void stop();
    void getTiRouteInfo(const RouteInfo& info);
    void clearRouteInfo();

    void onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle, std::uint8_t route, RouteUid uid,
                     std::int32_t routePathRole, const std::vector<ProgressInformation>& progress) override;
    void onSubscribeError(Ticket ticket) override;
    void onSubscribeNotProcessed(Ticket ticket) override;
    void onUnsubscribe(Ticket ticket, std::uint32_t subscriptionHandle) override;
    void onUnsubscribeError(Ticket ticket) override;
    void onUnsubscribeNotProcessed(Ticket ticket) override;
    void onGetRemainingTravelTime(Ticket ticket, std::uint8_t route, RouteUid uid,
                                  const std::vector<TravelTime>& times) override;
    void onGetRemainingTravelTimeError(Ticket ticket) override;
    void onProgressNotification(std::uint8_t route, RouteUid uid,
                                const std::vector<ProgressInformation>& progress) override;
    void onProgressNotificationError() override;

    const RouteInfo& routeInfo() const { return m_RouteInfo; }

private:
    void processNotificationSet(const std::vector<ProgressInformation>& progress);
    void notifyTimeToDestination();
    bool ownTicket(Ticket ticket) const;

    std::set<IBLMinimalRoadbookHandlerObserver*> m_observers;
    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* m_roadBook = nullptr;
    RouteInfo m_RouteInfo;
    // Every road-book listener is answered: the requests carry this handler's own ticket.
    Ticket m_ticket;
};

class IBLTrafficAlternativeHandlerObserver {
public:
    virtual void onNotifyRouteChanged(std::uint8_t routeHandle, std::uint32_t uid, std::uint32_t watermark,
                                      std::int32_t routePathRole, bool changed) {
        (void)routeHandle, (void)uid, (void)watermark, (void)routePathRole, (void)changed;
    }
    // Asks for a fresh remaining travel time of the guided route.
    virtual void updateDRGDestinationInfo() {}

protected:
    ~IBLTrafficAlternativeHandlerObserver() = default;
};

class IBLTrafficAlternativeHandlerPublisher {
public:
    virtual void registerObserver(IBLTrafficAlternativeHandlerObserver* observer) = 0;
    virtual void deregisterObserver(IBLTrafficAlternativeHandlerObserver* observer) = 0;

protected:
    ~IBLTrafficAlternativeHandlerPublisher() = default;
};

// The detour proposal as the HMI sees it (RouteUpdateForDRG).
struct DetourProposal {
    std::uint8_t routeHandle = 0;
    std::string shortenTimeHoursNoUnit;
    std::string shortenTimeMinutesNoUnit;
    bool shortenTimeValid = false;
    std::string shortenDistance;
    bool shortenDistanceValid = false;
};

class BLTrafficAlternativeHandler
    : public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::route::Routing>,
      public IBLMinimalRoadbookHandlerObserver,
      public IBLTrafficAlternativeHandlerPublisher {
public:
    typedef ::qz::sdk::com::quellor::pellium::route::TrafficAlternativeTrigger Trigger;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::RouteUid RouteUid;
    typedef std::function<std::string(double centimetres)> DistanceFormatter;
    typedef std::function<void(const DetourProposal&)> ProposalSink;

    BLTrafficAlternativeHandler(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory,
                                DistanceFormatter formatDistance);
    virtual ~BLTrafficAlternativeHandler();

    void start();
    // Injected in tests.
    void start(::qz::sdk::com::quellor::pellium::route::Routing* routing,
               ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook);
    void stop();
    void startGuidedRoute(const std::shared_ptr<common::BLRouteContainer>& route);
    void stopGuidedRoute();
    void UpdateTrafficRouteInfo();

    void registerObserver(IBLTrafficAlternativeHandlerObserver* observer) override;
    void deregisterObserver(IBLTrafficAlternativeHandlerObserver* observer) override;
    void registerDetourClient(void* client);
    void deregisterDetourClient(void* client);
    void setDynamicRoutingPlanning(bool on) { m_dynamicRoutingPlanning = on; }

    void onTrafficAlternativeAvailable(std::uint8_t referenceRouteHandle, const RouteUid& uid,
                                       const std::vector<Trigger>& triggers) override;
    void onTrafficAlternativesAvailableError() override;

    void onNotifyTimeToDestination(RouteInfo& info) override;

    // Where a new proposal goes (the attribute's subscribers); the last one stays readable.
    void setProposalSink(ProposalSink sink) { m_sink = std::move(sink); }
    const DetourProposal& routeUpdateForDRG() const { return m_routeUpdateForDRG; }

    static void convertSecondsToTimeString(std::int32_t seconds, std::string& hours, std::string& minutes);

    const RouteInfo& trafficRouteInfo() const { return m_trafficRouteInfo; }
    std::size_t detourClientCount() const { return m_detourClients.size(); }
    bool startGuidanceActive() const { return m_startGuidanceActive; }
    BLMinimalRoadbookHandler& minimalRoadbookHandler() { return m_minimalRoadbookHandler; }

private:
    static bool trafficEnabled();
    void readThresholds();
    void clearRouteInfo();
    void clearTrafficRouteInfo();
    void routeDataCompare(const RouteInfo& guided, const RouteInfo& traffic);

    std::set<IBLTrafficAlternativeHandlerObserver*> m_observers;
    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    ::qz::sdk::com::quellor::pellium::route::Routing* m_routing = nullptr;
    std::set<void*> m_detourClients;
    BLMinimalRoadbookHandler m_minimalRoadbookHandler;
    RouteInfo m_guidedRouteInfo;
    RouteInfo m_trafficRouteInfo;
    std::uint32_t m_minRouteCompareTimeS = 300;
    std::int32_t m_minRouteCompareDistanceCm = 300000;
    bool m_dynamicRoutingPlanning = false;
    bool m_startGuidanceActive = false;
    DetourProposal m_routeUpdateForDRG;
    DistanceFormatter m_formatDistance;
    ProposalSink m_sink;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
