#pragma once

// Blockings of the route being driven: a jam ahead (the guided route blocked from the vehicle
// onward over a length the driver picks from the jam-ahead list) and an avoided route-list
// element. Each blocking goes to the engine's blocking service as the roads (location ids) the
// road book names for the stretch; the route controller is then told to recalculate
// (IBlockingHandlerObserver) and reports back how that ended (IRerouteObserver). After a
// jam-ahead detour a BLOCKING road-book subscription checks the new route, the map shows the
// blocked stretch as a line, and the HMI follows it all through JamAheadListInfo.
//
// Every request carries a ticket of this handler; a reply whose ticket is not one of them
// (another listener's request, or none) is left alone. Main manager's agent only.

#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "guidance/IRouteListClient.h"
#include "idl/mgr/navigation/RoutingTypes.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/blocking/Blocking.h"
#include "pellium/roadbook/Roadbook.h"
#include "route/BLRouteAvoidAreas.h"
#include "route/ConfigFromIni.h"
#include "route/IRouteCtrlClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace bl {
namespace mgr {
namespace route {

// The map's line over a blocked stretch; the main manager hands in the map controller.
class IBlockingLine {
public:
    using LocationData = std::vector<std::uint8_t>;
    virtual void createBlockingElementFromLocationId(const std::vector<LocationData>& locations) = 0;
    virtual void destroyBlockingLine() = 0;

protected:
    ~IBlockingLine() = default;
};

template <class Map>
class BlockingLineAdaptor : public IBlockingLine {
public:
    explicit BlockingLineAdaptor(Map& map) : m_map(map) {}
    void createBlockingElementFromLocationId(const std::vector<LocationData>& locations) override {
        m_map.createBlockingElementFromLocationId(locations);
    }
    void destroyBlockingLine() override { m_map.destroyBlockingLine(); }

private:
    Map& m_map;
};

class IBlockingHandlerPublisher {
public:
    // Ordered by address; null and a second registration are ignored.
    virtual void addBlockingHandlerObserver(IBlockingHandlerObserver* observer) = 0;
    virtual void removeBlockingHandlerObserver(IBlockingHandlerObserver* observer) = 0;
    virtual void notifyNewBlockage(std::int32_t reason) = 0;
    virtual void notifyBlockageRemoved(std::int32_t reason) = 0;
    virtual void notifyAvoidElementsStatus(std::uint32_t status) = 0;
    virtual void notifyRecalculateForAvoidElementsStatus(std::uint32_t status) = 0;

protected:
    ~IBlockingHandlerPublisher() = default;
};

class BLRouteBlockingHandler
    : public IListenerAdaptor::EngineListeners<::qz::sdk::com::quellor::pellium::blocking::Blocking,
                                               ::qz::sdk::com::quellor::pellium::roadbook::Roadbook>,
      public IBlockingHandlerPublisher,
      public IRerouteObserver {
public:
    using Blocking = ::qz::sdk::com::quellor::pellium::blocking::Blocking;
    using Roadbook = ::qz::sdk::com::quellor::pellium::roadbook::Roadbook;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using RouteUid = ::qz::sdk::com::quellor::pellium::roadbook::RouteUid;
    using ProgressInformation = ::qz::sdk::com::quellor::pellium::roadbook::ProgressInformation;
    using LocationInformation = ::qz::sdk::com::quellor::pellium::roadbook::LocationInformation;
    using VehiclePosition = ::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition;
    using RouteContainerPtr = IRouteCtrlClient::RouteContainerPtr;
    using JamAheadListInfo = ::qz::iface::mgr::com::quellor::navigation::RouteInfos::JamAheadListInfo;
    using ActivityStatus = ::qz::iface::mgr::com::quellor::navigation::RouteInfos::ActivityStatus;
    using Publish = std::function<void(const JamAheadListInfo&)>;

    // The road-book element types asked for.
    static constexpr std::int32_t JAM_AHEAD_ELEMENT_TYPE = 1;
    static constexpr std::int32_t BLOCKING_ELEMENT_TYPE = 114;
    // The blocking of a stretch: kept out of, routes recalculated round it.
    static constexpr std::uint32_t STRETCH_BLOCKING_FLAGS = 3;
    static constexpr std::uint32_t STRETCH_ROUTING_MODE = 1;

    // Borrowed, all of the route controller: its detour table and the holder of its current
    // route. publish sends JamAheadListInfo to its subscribers.
    BLRouteBlockingHandler(const qz::core::ResourcesBinder& binder, const ConfigFromIni& config,
                           const RouteContainerPtr& currentRoute, Publish publish);
    ~BLRouteBlockingHandler();

    // Borrowed; each may stay null (nothing guided, no route list, no line in the map).
    void setGuidance(IRouteGuidance* guidance) { m_guidance = guidance; }
    void setRouteListControl(guidance::IBLRouteListControl* control) { m_routeList = control; }
    void setBlockingLine(IBlockingLine* line) { m_blockingLine = line; }

    // Lifecycle: the services at the controller's start (either may be null), listening once
    // the engine is connected, and at stop the blockings of this handler go.
    void start(Blocking* blocking, Roadbook* roadbook);
    void connection();
    void stop();

    // Routing operations; what became of them travels through JamAheadListInfo and the
    // observers.
    void requestJamAheadList();
    void releaseJamAheadList();
    void selectJamAheadListEntry(std::uint32_t index);
    void cancelJamAhead();
    void avoidRouteListElements(std::int32_t indexAlternative, std::int32_t startIndex,
                                std::int32_t endIndex);
    void cancelAvoidRouteListElements();
    // The destination is reached: the avoided element's blockage goes.
    void removeBlockingIdOfRouteListElement();
    std::uint32_t getBlockingIdOfRouteListElement() const { return m_blockingIdOfRouteListElement; }
    // The vehicle on the guided route (only the first record counts); republishes the list
    // when the number of reachable detour lengths changes.
    void setVehiclePositionInformation(const std::vector<VehiclePosition>& positions);

    // IRerouteObserver: how the recalculation a notification started ended.
    void onRerouteSucceeded(std::int32_t reason) override;
    void onRerouteFailed(std::int32_t reason) override;

    // IBlockingHandlerPublisher.
    void addBlockingHandlerObserver(IBlockingHandlerObserver* observer) override;
    void removeBlockingHandlerObserver(IBlockingHandlerObserver* observer) override;
    void notifyNewBlockage(std::int32_t reason) override;
    void notifyBlockageRemoved(std::int32_t reason) override;
    void notifyAvoidElementsStatus(std::uint32_t status) override;
    void notifyRecalculateForAvoidElementsStatus(std::uint32_t status) override;

    // Engine replies.
    void onAddLocationId(Ticket ticket, std::uint32_t blockage) override;
    void onAddLocationIdError(Ticket ticket) override;
    void onAddLocationIdNotProcessed(Ticket ticket) override { onAddLocationIdError(ticket); }
    void onRemoveBlockages(Ticket ticket) override;
    void onRemoveBlockagesError(Ticket ticket) override;
    void onRemoveBlockagesNotProcessed(Ticket ticket) override { onRemoveBlockagesError(ticket); }
    void onGetLocation(Ticket ticket, std::uint8_t route, RouteUid uid,
                       const std::vector<LocationInformation>& locations) override;
    void onGetLocationError(Ticket ticket) override;
    void onGetLocationNotProcessed(Ticket ticket) override { onGetLocationError(ticket); }
    void onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle, std::uint8_t route,
                     RouteUid uid, std::int32_t routePathRole,
                     const std::vector<ProgressInformation>& progress) override;
    void onSubscribeError(Ticket ticket) override;
    void onSubscribeNotProcessed(Ticket ticket) override { onSubscribeError(ticket); }
    void onUnsubscribe(Ticket ticket, std::uint32_t subscriptionHandle) override;
    void onUnsubscribeError(Ticket ticket) override;
    void onUnsubscribeNotProcessed(Ticket ticket) override { onUnsubscribeError(ticket); }
    void onSubscriptionUpdate(const std::vector<std::uint32_t>& subscriptionHandles,
                              std::uint8_t route, RouteUid uid) override;
    void onSubscriptionUpdateError() override;
    void onProgressNotification(std::uint8_t route, RouteUid uid,
                                const std::vector<ProgressInformation>& progress) override;
    void onVehiclePositionInformationError() override;

    // What the tests look at.
    const JamAheadListInfo& jamAheadListInfo() const { return m_jamAheadListInfo; }
    std::uint32_t blockageIdOfJamAhead() const { return m_blockageIdOfJamAhead; }
    std::uint32_t jamAheadSubscriptionHandle() const { return m_jamAheadSubscriptionHandle; }
    std::uint32_t detourCheckSubscriptionHandle() const {
        return m_subscriptionHandleForCheckWhetherDetour;
    }
    std::size_t pendingRequests() const { return m_tickets.size(); }

private:
    enum class Kind {
        REMOVE_FOR_CANCEL_JAM_AHEAD,
        REMOVE_LAST_FOR_DETOUR,
        REMOVE_LAST_FOR_ROUTE_LIST,
        BLOCK_ROUTE_LIST_ELEMENT,
        REMOVE_FOR_CANCEL_ROUTE_LIST_ELEMENT,
        REQUEST_JAM_AHEAD_LIST,
        BLOCK_JAM_AHEAD,
        CHECK_WHETHER_DETOUR,
        UNSUBSCRIBE_HANDLE,
        REMOVE_ROUTE_LIST_ELEMENT_AT_DESTINATION,
    };
    struct CallTicket {
        explicit CallTicket(Kind k) : kind(k) {}
        Kind kind;
        std::uint32_t lastBlockageId = 0;
        std::uint32_t newBlockageId = 0;
        std::int32_t startIndex = 0;
        std::uint32_t subscriptionHandle = 0;
        std::vector<std::uint32_t> blockageIds;
        static const char* nameOf(Kind kind);
    };
    using TicketPtr = std::unique_ptr<CallTicket>;

    Ticket newTicket(TicketPtr ticket);
    Ticket newTicket(Kind kind) { return newTicket(TicketPtr(new CallTicket(kind))); }
    // Null for a ticket of no request of this handler.
    TicketPtr takeTicket(Ticket ticket);
    // A reply whose ticket is of a kind the reply does not take.
    void unmatched(const CallTicket& ticket, bool warning);

    const RouteContainerPtr& guidedRoute() const;
    bool guidanceActive() const;
    // Where the vehicle is on the guided route: as the last position said, else the route's end.
    std::int32_t distanceToEndOfRoute(const RouteContainerPtr& guided) const;
    void sendRemoveBlockages(const std::vector<std::uint32_t>& ids, Ticket ticket);
    void sendUnsubscribe(std::uint32_t handle, Ticket ticket);
    void unsubscribeLeftOver(std::uint32_t subscriptionHandle);
    void sendGetLocation(const RouteContainerPtr& route, std::uint32_t uid, std::uint32_t watermark,
                         std::int32_t start, std::int32_t end, Ticket ticket);
    void sendAddLocationId(const std::vector<LocationInformation>& locations, TicketPtr ticket);

    void notifyJamAheadListInfo(std::int32_t distanceToEndOfRouteCm);
    void notifyEmptyJamAheadListAndJamAheadActivityStatus(ActivityStatus status);
    // The end of a selection, a detour check or their failure: positions may republish.
    void endSelection(ActivityStatus status);
    void drawBlockingLine();
    void checkDetourState();
    void checkWhetherDetour();
    void processNotificationSetToCheckBlockingId(const std::vector<ProgressInformation>& sets);
    void blockRouteListElement(std::int32_t index);
    void blockedJamAhead(std::uint32_t blockageId);
    void unsubscribeAnswered(Ticket ticket, bool error);

    std::set<IBlockingHandlerObserver*> m_observers;
    Blocking* m_pPelliumBlocking = nullptr;
    Roadbook* m_pPelliumRoadbook = nullptr;
    bool m_blockingListening = false;
    bool m_roadbookListening = false;
    common::BLLogContext m_logContext;
    IRouteGuidance* m_guidance = nullptr;
    guidance::IBLRouteListControl* m_routeList = nullptr;
    IBlockingLine* m_blockingLine = nullptr;
    const ConfigFromIni& m_config;
    const RouteContainerPtr& m_currentRoute;
    Publish m_publish;
    std::uint32_t m_blockingIdOfRouteListElement = 0;
    bool hasPendingRequestJamAheadList = false;
    bool flagOfNotifyJamAheadListForSelect = true;
    bool flagOfNotifyJamAheadListForCancelJamAhead = true;
    std::int32_t m_numberOfReachableDetours = 0;
    std::uint32_t m_blockageIdOfJamAhead = 0;
    std::vector<LocationInformation> m_jamAheadLocations;
    std::uint32_t m_jamAheadSubscriptionHandle = 0;
    // The list request whose subscription is kept; an answer to any other (asked for again or
    // released before it came) is unsubscribed at once.
    Ticket m_jamAheadRequest = nullptr;
    std::uint32_t m_subscriptionHandleForCheckWhetherDetour = 0;
    JamAheadListInfo m_jamAheadListInfo;
    bool m_roadbookEnabled = false;
    std::weak_ptr<common::BLRouteContainer> m_vehicleRoute;
    std::int32_t m_vehicleDistanceCm = 0;
    std::map<Ticket, TicketPtr> m_tickets;
};

}  // namespace route
}  // namespace mgr
}  // namespace bl
