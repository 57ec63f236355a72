#pragma once

// The road book of one route for the maneuver lists: the handler subscribes it on the engine,
// gathers the progress per element type until every type it waits for has reported, has the
// requester complete the items (maneuvers with their symbols, waypoints with their names,
// motorway sections as ranges) and merges the completed elements into the road-book store,
// telling its observers. Main manager's agent only.
//
// The engine answers every listener of the road book and the guidance service; the handlers
// pass their own heap tickets and take only those back, so that the answers to the controller
// and to the other handlers are left alone.

#include "common/BLLogContext.h"
#include "common/BLRoute.h"
#include "core/ResourcesBinder.h"
#include "guidance/BLRoadBookData.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/guidance/Guidance.h"
#include "pellium/guidance/GuidanceExported.h"
#include "pellium/location/Location.h"
#include "pellium/roadbook/Roadbook.h"
#include "pellium/toll/Toll.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {
namespace main {
class IInterfaceFactory;
}
namespace guidance {

typedef ::qz::sdk::com::quellor::pellium::roadbook::RouteUid RoadBookRouteUid;

class IBLRoadbookObserver {
public:
    virtual void onRoadBookElements(const RoadBookElements& elements) { (void)elements; }
    // Distances just merged into the store, ascending.
    virtual void onRoadBookElementsAdded(const std::vector<std::uint32_t>& distances) {
        (void)distances;
    }
    virtual void onRouteUidChanged(const RoadBookRouteUid& uid) { (void)uid; }
    virtual void onRoadBookSubscribed() {}
    // The route got a new identity; the store is cleared right after.
    virtual void onRoadBookCleared() {}

protected:
    ~IBLRoadbookObserver() = default;
};

class IBLRoadbookPublisher {
public:
    virtual void registerObserver(IBLRoadbookObserver* observer) = 0;
    virtual void deregisterObserver(IBLRoadbookObserver* observer) = 0;

protected:
    ~IBLRoadbookPublisher() = default;
};

// What travels with one detail request: the items' distances (StartOfEvent) and ranges, the
// maneuver indices asked for, and the elements completed so far.
struct BLManeuverDataKey {
    std::vector<std::uint32_t> distances;
    std::int32_t elementType = 0;
    std::vector<std::uint16_t> maneuverIndices;
    RoadBookElements elements;
    std::uint8_t routeHandle = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> valuePairs;
    std::int8_t onRoute = 0;

    bool distance(std::size_t i, std::uint32_t& out) const {
        if (i >= distances.size()) return false;
        out = distances[i];
        return true;
    }
    bool maneuverIndex(std::size_t i, std::uint16_t& out) const {
        if (i >= maneuverIndices.size()) return false;
        out = maneuverIndices[i];
        return true;
    }
    bool valuePair(std::size_t i, std::pair<std::uint32_t, std::uint32_t>& out) const {
        if (i >= distances.size() || i >= valuePairs.size()) return false;
        out = valuePairs[i];
        return true;
    }
};

// Which element types have reported since the last batch; a type whose calculation range
// reached 0 is done and holds back no later batch.
class BLManeuverMotowaySection {
public:
    BLManeuverMotowaySection();
    void reset(const std::vector<std::int32_t>& types);
    void markReceived(const ::qz::sdk::com::quellor::pellium::roadbook::ProgressInformation& record);
    bool allReceived() const;
    void setAll(bool received);

private:
    common::BLLogContext m_logContext;
    std::map<std::int32_t, bool> m_received;
};

// Completes road-book items of one element type and hands the elements to its observers:
// maneuvers from the guidance service (with their meta information where the exported guidance
// service is there), service and parking areas and motorway entries and exits from the
// location service (one request per item), toll booths' fees from the toll service and their
// names and lanes from guidance, waypoints from the route.
class BLManeuverData
    : public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>,
      public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::guidance::Guidance>,
      public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::guidance::GuidanceExported>,
      public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::location::Location>,
      public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::toll::Toll>,
      public IBLRoadbookPublisher {
public:
    typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>
        RoadbookListener;
    typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::guidance::GuidanceExported>
        GuidanceExportedListener;
    typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::toll::Toll> TollListener;
    typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::guidance::Guidance>
        GuidanceListener;
    typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::location::Location>
        LocationListener;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::UpdateInformation Item;
    typedef ::qz::sdk::com::quellor::pellium::guidance::Maneuver Maneuver;
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;
    // The route's location of a waypoint number (0 the start): its name and position; false
    // when the route has no such location.
    typedef std::function<bool(std::uint64_t number, std::string& name, double& latitude,
                               double& longitude)>
        WaypointLookup;
    // The calculated route as it is now; false when there is none.
    typedef std::function<bool(common::BLRoute& route)> CalculatedRoute;
    // Waypoints named from the calculated route's places, counted from its start (0, not kept
    // by the route): waypoint n is the route's place n, also after waypoints were reached.
    static WaypointLookup waypointsOf(CalculatedRoute calculatedRoute);

    BLManeuverData(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory,
                   WaypointLookup waypoints);
    ~BLManeuverData();

    // Injected in tests; the factory's services otherwise.
    void start(::qz::sdk::com::quellor::pellium::guidance::Guidance* guidance,
               ::qz::sdk::com::quellor::pellium::location::Location* location = nullptr,
               ::qz::sdk::com::quellor::pellium::guidance::GuidanceExported* guidanceExported = nullptr,
               ::qz::sdk::com::quellor::pellium::toll::Toll* toll = nullptr,
               ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook = nullptr);
    void start();
    void stop();
    void registerObserver(IBLRoadbookObserver* observer) override;
    void deregisterObserver(IBLRoadbookObserver* observer) override;

    void requestElementDetails(std::uint8_t route, std::uint32_t uid, std::uint32_t watermark,
                               const BLManeuverDataKey& key, const std::vector<Item>& items);
    // The answers to what was asked so far belong to a road book that is gone: they are dropped.
    void dropPending() { ++m_generation; }

    void onGetManeuversList(Ticket ticket, std::uint16_t numberOfManeuvers,
                            const std::vector<Maneuver>& maneuvers) override;
    void onGetManeuversListError(Ticket ticket) override;
    void onGetManeuversListNotProcessed(Ticket ticket) override;
    void onResolveLocationId(std::uint32_t requestId, std::int32_t kind,
                             const ::qz::sdk::com::quellor::pellium::location::ResolvedLocation& answer) override;
    void onResolveLocationIdError(std::uint32_t requestId) override;
    void onResolveLocationIdNotProcessed(std::uint32_t requestId) override;
    void onGetManeuverMetaInfoListExported(
        Ticket ticket,
        const std::map<std::uint16_t, ::qz::sdk::com::quellor::pellium::guidance::ManeuverMetaInfo>& metaInfos) override;
    void onGetManeuverMetaInfoListExportedError(Ticket ticket) override;
    void onGetManeuverMetaInfoListExportedNotProcessed(Ticket ticket) override;
    void onGetTollInfo(Ticket ticket, std::uint8_t route, std::uint32_t routeUid,
                       const std::vector<::qz::sdk::com::quellor::pellium::toll::TollInfo>& infos) override;
    void onGetTollInfoError(Ticket ticket) override;
    void onGetTollInfoNotProcessed(Ticket ticket) override;
    void onGetDecisionPointInfo(
        Ticket ticket, const std::vector<::qz::sdk::com::quellor::pellium::guidance::DecisionPointInfo>& infos) override;
    void onGetDecisionPointInfoError(Ticket ticket) override;
    void onGetDecisionPointInfoNotProcessed(Ticket ticket) override;

    std::size_t pendingLocations() const { return m_locationRequests.size(); }
    std::size_t pendingRequests() const { return m_pending.size(); }

private:
    void attach(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook,
                ::qz::sdk::com::quellor::pellium::guidance::Guidance* guidance,
                ::qz::sdk::com::quellor::pellium::guidance::GuidanceExported* guidanceExported,
                ::qz::sdk::com::quellor::pellium::location::Location* location,
                ::qz::sdk::com::quellor::pellium::toll::Toll* toll);
    // The key back from the engine when it is one this requester sent; null otherwise.
    std::unique_ptr<BLManeuverDataKey> takeKey(Ticket ticket);
    // The same, tracing the reply's line for an answer without a ticket.
    std::unique_ptr<BLManeuverDataKey> takeKey(Ticket ticket, const char* nullLine);
    std::unique_ptr<BLManeuverDataKey> takeLocationKey(std::uint32_t requestId);
    void requestLocations(const BLManeuverDataKey& key, const std::vector<Item>& items);
    // Decision points: their names and lanes, one entry per item.
    void requestDecisionPoints(const BLManeuverDataKey& key, const std::vector<Item>& items);
    void requestTollInfo(std::uint8_t route, std::uint32_t uid, std::uint32_t watermark,
                         const BLManeuverDataKey& key, const std::vector<Item>& items);
    Ticket send(std::unique_ptr<BLManeuverDataKey> key);
    // The maneuvers of a key whose meta information did not come: delivered as they are.
    void deliverWithoutMetaInfo(Ticket ticket, const char* line);
    void notifyElements(const RoadBookElements& elements);

    std::set<IBLRoadbookObserver*> m_observers;
    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    WaypointLookup m_waypoints;
    ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* m_roadBook = nullptr;
    ::qz::sdk::com::quellor::pellium::guidance::Guidance* m_guidance = nullptr;
    ::qz::sdk::com::quellor::pellium::location::Location* m_location = nullptr;
    ::qz::sdk::com::quellor::pellium::guidance::GuidanceExported* m_guidanceExported = nullptr;
    ::qz::sdk::com::quellor::pellium::toll::Toll* m_toll = nullptr;
    // The keys on their way, with the generation they were asked in.
    std::map<Ticket, std::uint32_t> m_pending;
    // The location service answers by request id, every listener alike: this requester's ids
    // and their keys.
    std::map<std::uint32_t, std::pair<std::unique_ptr<BLManeuverDataKey>, std::uint32_t>> m_locationRequests;
    std::uint32_t m_lastLocationRequest = 0;
    std::uint32_t m_generation = 0;
};

class BLManeuverDataHandler
    : public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>,
      public IBLRoadbookPublisher,
      public IBLRoadbookObserver {
public:
    typedef ::qz::sdk::com::quellor::pellium::roadbook::ProgressInformation ProgressInformation;
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;

    // The road book's own notifications (progress, recalculation) are asked for with every
    // subscription while "maneuver_roadbook" ([IVI_REG_ENABLE]) is on.
    BLManeuverDataHandler(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory,
                          BLManeuverData::WaypointLookup waypoints);
    ~BLManeuverDataHandler();

    void start();
    // Injected in tests.
    void start(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook,
               ::qz::sdk::com::quellor::pellium::guidance::Guidance* guidance,
               ::qz::sdk::com::quellor::pellium::location::Location* location = nullptr,
               ::qz::sdk::com::quellor::pellium::guidance::GuidanceExported* guidanceExported = nullptr,
               ::qz::sdk::com::quellor::pellium::toll::Toll* toll = nullptr);
    void stop();
    void subscribeRoadBook(std::uint8_t routeHandle, int subscriptionKind);
    void unSubscribeRoadBook();

    void registerObserver(IBLRoadbookObserver* observer) override;
    void deregisterObserver(IBLRoadbookObserver* observer) override;

    // From the requester.
    void onRoadBookElements(const RoadBookElements& elements) override;
    void onRoadBookElementsAdded(const std::vector<std::uint32_t>& distances) override;
    void onRouteUidChanged(const RoadBookRouteUid& uid) override;
    void onRoadBookSubscribed() override;
    void onRoadBookCleared() override;

    // Engine road book.
    void onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle, std::uint8_t route,
                     RoadBookRouteUid uid, std::int32_t routePathRole,
                     const std::vector<ProgressInformation>& progress) override;
    void onSubscribeError(Ticket ticket) override;
    void onUnsubscribe(Ticket ticket, std::uint32_t subscriptionHandle) override;
    void onUnsubscribeError(Ticket ticket) override;
    void onSubscriptionUpdate(const std::vector<std::uint32_t>& subscriptionHandles,
                              std::uint8_t route, RoadBookRouteUid uid) override;
    void onSubscriptionUpdateError() override;
    void onProgressNotification(std::uint8_t route, RoadBookRouteUid uid,
                                const std::vector<ProgressInformation>& progress) override;
    void onProgressNotificationError() override;

    std::uint32_t subscriptionHandle() const { return m_subscriptionHandle; }
    // The requester, which receives the guidance service's answers.
    BLManeuverData& maneuverData() { return m_maneuverData; }
    const std::vector<std::int32_t>& elementTypes() const { return m_elementTypes; }
    // Subscription kinds: the route path role and the element types asked for.
    static std::pair<std::int32_t, std::vector<std::int32_t>> subscriptionOf(int kind);

private:
    void processProgress(const std::vector<ProgressInformation>& progress);
    void requestElements(const ProgressInformation& record);

    std::set<IBLRoadbookObserver*> m_observers;
    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* m_roadBook = nullptr;
    std::uint8_t m_RouteHandle = 0;
    std::uint32_t m_subscriptionHandle = 0;
    RoadBookRouteUid m_routeUid;
    std::vector<std::int32_t> m_elementTypes;
    BLManeuverData m_maneuverData;
    BLManeuverMotowaySection m_tracker;
    std::vector<ProgressInformation> m_pending;
    // The subscriptions this handler asked for and the engine has not confirmed yet: only their
    // confirmations are this handler's. The last one is the one wanted, until an unsubscription.
    std::set<Ticket> m_subscribeTickets;
    Ticket m_wantedSubscription = nullptr;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
