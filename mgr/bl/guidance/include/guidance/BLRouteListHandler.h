#pragma once

// The route list of the guided route: the handler subscribes the route's road book on the
// engine, collects its items into elements (BLRouteListElements), asks the remaining travel
// times at their ends, waits until the road book and every answer up to a distance are in,
// and then sends the clients the window of the list they asked for, refreshed as the car
// moves and at most once per interval. Main manager's agent only.
//
// The engine answers every listener of the road book; the handler sends its own tickets and
// takes back only those, and drops the ones of a road book it has thrown away.

#include "comm/Callback.h"
#include "common/BLRoute.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "guidance/BLRouteListElementDetails.h"
#include "guidance/BLRouteListElements.h"
#include "guidance/BLRouteListPosition.h"
#include "guidance/BLRouteListWindow.h"
#include "guidance/IBLGuidanceController.h"
#include "guidance/BLRouteListElementName.h"
#include "guidance/IRouteListClient.h"
#include "lifecycle/IBLConfigurationProvider.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/guidance/Guidance.h"
#include "pellium/guidance/GuidanceExported.h"
#include "pellium/location/Location.h"
#include "pellium/roadbook/Roadbook.h"
#include "pellium/toll/Toll.h"
#include "timer/TimerMgr.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace main {
class IInterfaceFactory;
}
namespace route {
class IBLRouteController;
}
namespace guidance {

class BLRouteListHandler
    : public qz::comm::Callback<BLRouteListHandler, qz::core::ResourcesBinder>,
      public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>,
      public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::location::Location>,
      public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::guidance::Guidance>,
      public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::guidance::GuidanceExported>,
      public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::toll::Toll>,
      public IGuidanceCtrlClient,
      public IBLConfigurationObserver {
public:
    typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>
        RoadbookListener;
    typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::location::Location>
        LocationListener;
    typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::guidance::Guidance>
        GuidanceListener;
    typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::guidance::GuidanceExported>
        GuidanceExportedListener;
    typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::toll::Toll> TollListener;
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::Roadbook EngineRoadbook;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::ProgressInformation ProgressInformation;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::UpdateInformation UpdateInformation;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::LocationOfType LocationOfType;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::RouteUid RouteUid;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::TravelTime TravelTime;
    typedef ::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition VehiclePosition;
    typedef ::qz::iface::mgr::system::timer::TimerMgr TimerMgr;
    typedef qz::comm::Callback<BLRouteListHandler, qz::core::ResourcesBinder>::Subscription<
        TimerMgr::TimerAttribute>
        RefreshTimer;
    // The display name of the route's location `number` (0 the start); false when unknown.
    typedef std::function<bool(std::uint64_t number, std::string& name)> WaypointName;
    // Monotonic milliseconds and the time of day in seconds (arrival times).
    typedef std::function<std::uint64_t()> Clock;
    // What the handler reads of the route controller: its current route, its alternatives
    // (zero-based) and its calculated route (the waypoints and the current destination index).
    // A part left unset reads as none.
    struct RouteSource {
        std::function<RouteContainerPtr()> currentRoute;
        std::function<RouteContainerPtr(std::uint32_t index)> alternativeRoute;
        std::function<bool(common::BLRoute& route)> calculatedRoute;
    };

    // Kinds of a travel-time request.
    enum TravelTimeKind : std::int32_t {
        TT_START = 1,
        TT_END = 2,
        TT_DESTINATION = 3,
        TT_POSITION = 4,
        TT_UPDATE = 5,
    };

    BLRouteListHandler(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory,
                       IBLGuidanceController* guidanceController, WaypointName waypointName,
                       Clock monotonicMs = nullptr, Clock secondsOfDay = nullptr);
    ~BLRouteListHandler();
    BLRouteListHandler(const BLRouteListHandler&) = delete;
    BLRouteListHandler& operator=(const BLRouteListHandler&) = delete;

    void start();
    // Injected in tests; the factory's services otherwise. Without the location service the
    // elements' locations stay unnamed; without both guidance services they have no maneuver
    // (no turn icon). The toll service is never listened to: the lists show no fee.
    void start(EngineRoadbook* roadBook, ::qz::sdk::com::quellor::pellium::location::Location* location = nullptr,
               ::qz::sdk::com::quellor::pellium::guidance::Guidance* guidance = nullptr,
               ::qz::sdk::com::quellor::pellium::guidance::GuidanceExported* guidanceExported = nullptr);
    void stop();
    // The language of the names; borrowed, may stay unset (English).
    void setConfigurationProvider(IBLConfigurationProvider* provider);
    // IBLConfigurationObserver: a new locale names every location again.
    void onUpdate(const TConfigurationPropertyIds& propertyId) override;
    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    // Borrowed: the route controller outlives the handler.
    void setRouteSource(RouteSource source) { m_routeSource = std::move(source); }

    void registerRouteListClient(IRouteListClient* client);
    void deregisterRouteListClient(IRouteListClient* client);
    void startRouteListInfo(std::uint32_t index, std::int32_t configuration);
    void requestRouteList(std::uint32_t index, std::uint32_t start, std::uint32_t num);
    void isSendRouteInfo(bool on);
    void stopRouteListInfo(std::uint32_t index);
    void startHighwayListInfo();
    void requestHighwayList(std::uint32_t index, std::uint32_t start, std::uint32_t num);
    void stopHighwayListInfo();
    // The subscribed route's first motorway entry and last motorway exit, once its scan is
    // finished: the location identifier and the waypoint index of the route's first (last)
    // waypoint. False without the facility, or (with the identifier set) without a waypoint.
    bool getFirstHighwayEntryOnRoute(std::vector<std::uint8_t>& locationId, std::uint32_t& waypointIndex) const;
    bool getLastHighwayExitOnRoute(std::vector<std::uint8_t>& locationId, std::uint32_t& waypointIndex) const;
    // The route controller has a new current route: a list waiting for a road book takes it
    // when it is the guided one (a route removed and calculated again without a new guidance).
    void newRouteAvailable(const RouteContainerPtr& route);
    // The route controller's current route is gone.
    void removeRoute(const RouteContainerPtr& route);
    // The route-list element of that indexInRouteList: the subscribed calculation, the
    // stretch of its first item and the route. False before the list started or without it.
    bool getRouteListIndex(std::uint32_t index, std::uint32_t& routeUid, std::uint32_t& watermark,
                           RouteSection& section, RouteContainerPtr& route) const;
    // The car's position on the road books of the engine.
    void setVehiclePositionInformation(const std::vector<VehiclePosition>& positions);
    // The engine confirmed the end of demo guidance: the vehicle is back at the route's start.
    void demoChangedOff();
    // Avoiding route-list elements: a calculation starts (0, 3), failed (2) or ended (1, 4, 5).
    void onAvoidElementsStatus(std::uint32_t status);
    void onRecalculateForAvoidElementsStatus(std::uint32_t status);

    // IGuidanceCtrlClient.
    const char* getClientName() override { return "BLRouteListHandler"; }
    void guidedRouteChanged(const RouteContainerPtr& route) override;

    // Engine road book.
    void onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle, std::uint8_t route,
                     RouteUid uid, std::int32_t routePathRole,
                     const std::vector<ProgressInformation>& progress) override;
    void onSubscribeError(Ticket ticket) override;
    void onSubscribeNotProcessed(Ticket ticket) override;
    void onUnsubscribe(Ticket ticket, std::uint32_t subscriptionHandle) override;
    void onUnsubscribeError(Ticket ticket) override;
    void onUnsubscribeNotProcessed(Ticket ticket) override;
    void onSubscriptionUpdate(const std::vector<std::uint32_t>& subscriptionHandles,
                              std::uint8_t route, RouteUid uid) override;
    void onSubscriptionUpdateError() override;
    void onProgressNotification(std::uint8_t route, RouteUid uid,
                                const std::vector<ProgressInformation>& progress) override;
    void onProgressNotificationError() override;
    void onGetRemainingTravelTime(Ticket ticket, std::uint8_t route, RouteUid uid,
                                  const std::vector<TravelTime>& times) override;
    void onGetRemainingTravelTimeError(Ticket ticket) override;
    void onGetRemainingTravelTimeNotProcessed(Ticket ticket) override;
    void onSearchFirstLocationOfTypes(Ticket ticket, std::uint8_t route, std::int32_t routePathRole,
                                      std::int32_t forwardType, std::int32_t backwardType,
                                      const std::vector<LocationOfType>& forward,
                                      const std::vector<LocationOfType>& backward) override;
    void onSearchFirstLocationOfTypesError(Ticket ticket) override;
    void onSearchFirstLocationOfTypesNotProcessed(Ticket ticket) override;
    // Engine location: what an element's item is, by its location id.
    void onResolveLocationId(std::uint32_t requestId, std::int32_t kind,
                             const ::qz::sdk::com::quellor::pellium::location::ResolvedLocation& answer) override;
    void onResolveLocationIdError(std::uint32_t requestId) override;
    void onResolveLocationIdNotProcessed(std::uint32_t requestId) override;
    // Engine road book: where the elements lie. The handler asks none itself.
    void onGetGeoPosition(Ticket ticket, std::uint8_t route, RouteUid uid,
                          const std::vector<::qz::sdk::com::quellor::pellium::roadbook::GeoPosition>& positions) override;
    void onGetGeoPositionError(Ticket ticket) override;
    void onGetGeoPositionNotProcessed(Ticket ticket) override;
    // Engine guidance: the lanes and name of the toll booths' decision points.
    void onGetDecisionPointInfo(
        Ticket ticket, const std::vector<::qz::sdk::com::quellor::pellium::guidance::DecisionPointInfo>& infos) override;
    void onGetDecisionPointInfoError(Ticket ticket) override;
    void onGetDecisionPointInfoNotProcessed(Ticket ticket) override;
    // Engine guidance: the maneuvers of the road book's maneuver items, and their meta
    // information, each matched to its item by the maneuver's index.
    void onGetManeuversList(Ticket ticket, std::uint16_t numberOfManeuvers,
                            const std::vector<::qz::sdk::com::quellor::pellium::guidance::Maneuver>& maneuvers) override;
    void onGetManeuversListError(Ticket ticket) override;
    void onGetManeuversListNotProcessed(Ticket ticket) override;
    void onGetManeuverMetaInfoListExported(
        Ticket ticket,
        const std::map<std::uint16_t, ::qz::sdk::com::quellor::pellium::guidance::ManeuverMetaInfo>& metaInfos) override;
    void onGetManeuverMetaInfoListExportedError(Ticket ticket) override;
    void onGetManeuverMetaInfoListExportedNotProcessed(Ticket ticket) override;

    // Timer.
    void onStatus(RefreshTimer& timer, const ::qz::iface::mgr::system::timer::TimerStatus&);
    void onCancel(RefreshTimer& timer);
    // What the refresh timer does; the tests call it directly.
    void refresh() { updateRouteInfo(false); }

    // What the tests look at.
    std::uint32_t subscriptionHandle() const { return m_subscriptionHandle; }
    std::uint8_t subscribedRouteHandle() const { return m_subscribedRouteHandle; }
    const RouteListInfos& completeRouteList() const { return m_routeListInfos; }
    const IRouteListClient::HighwayListInfos& completeHighwayList() const { return m_highwayListInfos; }
    bool routeListStarted() const { return m_routeListStarted; }
    std::size_t openTickets() const { return m_tickets.size() + m_subscribeTickets.size(); }
    std::int32_t openLocationRequests() const { return m_openRequests; }
    // The position keys of the elements ready for the route list, in route order.
    std::vector<std::int32_t> readyKeys() const;
    // The turn icon (TurnIconType) of the element at that key: its own maneuver's; INVALID
    // without an element or maneuver.
    std::int32_t turnIconAt(std::int32_t key) const;

private:
    // One request's context: {position key, kind, element type}, and for maneuvers their index.
    struct Descriptor {
        std::int32_t key = 0;
        std::int32_t kind = 0;
        std::int32_t type = 0;
        std::int32_t index = -1;
    };
    typedef std::vector<Descriptor> Descriptors;
    // What the handler knows of one element besides its items.
    struct ElementState {
        std::uint32_t pending = 0;
        std::optional<std::int32_t> timeAtStart;
        std::optional<std::int32_t> timeAtEnd;
        bool readyForRouteList = false;
        bool readyForHighwayList = false;
        std::optional<bool> inTurnList;
        std::optional<bool> highwayElement;
        // indexInRouteList in the last list built.
        std::optional<std::uint32_t> outputIndex;
        std::optional<std::string> name;
        // Its route-list type and highway-list types, kept once known.
        std::optional<std::int32_t> elementType;
        RouteListElementTypeCache elementTypes;
        std::uint32_t waypointIndex = 0;
        // What the engine resolved of its items' locations, by element type.
        std::map<std::int32_t, RouteListLocationData> locationData;
        // The decision point of its toll booth: lanes and intersection name.
        bool decisionPoint = false;
        std::vector<::qz::sdk::com::quellor::pellium::guidance::LaneRecord> lanes;
        std::string intersectionName;
        // Where it lies, when the engine said.
        std::optional<std::pair<double, double>> coordinate;
        // Its maneuver item's index, and the maneuver and meta information the engine gave.
        std::optional<std::uint16_t> maneuverIndex;
        std::optional<RouteListManeuver> maneuver;
        std::optional<RouteListManeuverMetaInfo> metaInfo;
    };
    // Travel-time requests gathered while one notification is processed.
    struct Collector {
        std::vector<std::uint32_t> distances;
        Descriptors descriptors;
        std::vector<std::vector<std::uint8_t>> decisionPointIds;
        Descriptors decisionPoints;
        std::vector<std::uint16_t> maneuverIndices;
        Descriptors maneuvers;
        Descriptors metaInfos;
    };

    void subscribeRoadBook(const RouteContainerPtr& route, std::int32_t routePathRole);
    // Index 0 the current route, n the alternative n - 1: subscribed when it is the guided one.
    void subscribeToRouteIndex(std::uint32_t index);
    // The calculated route's current destination: the waypoints the road book counts from.
    void updateCurrentDestinationIndex() const;
    // The name of the element's waypoint item: the calculated route's waypoint that the
    // engine's number names (counted from the current destination, the vehicle's start 0),
    // the last waypoint for the destination; empty when the route has none.
    std::string waypointTextOf(const RouteListElement& element, const RouteListItem& waypoint) const;
    void unsubscribeRoadbook();
    // The road book's progress and subscription-update notifications off.
    void switchOffRoadbookNotifications();
    // A subscription the engine will not make (error, not processed): no route is subscribed.
    void failSubscription(Ticket ticket, const char* line);
    void resetElementData();
    void processUpdateInformationList(const std::vector<ProgressInformation>& progress);
    void processNotificationSets(const std::vector<UpdateInformation>& items, std::int32_t type,
                                 Collector& collector);
    void collectTravelTimes(std::int32_t key, Collector& collector);
    // The details an item asks for: its location's name.
    // With a collector, decision points are collected as well.
    void processUpdateInformation(std::int32_t key, std::int32_t type, const RouteListItem& item,
                                  Collector* collector);
    // An element detail that will not come (error, not processed): nothing waits for any.
    void failDetailRequest(Ticket ticket, const char* line);
    // The element a detail answer is for, its pending count taken down; null (logged) when the
    // element is gone.
    ElementState* answeredElement(std::int32_t key, const RouteListElementMap& elements, const char* outOfRange);
    void collectManeuver(std::int32_t key, ElementState& state, Collector& collector);
    void sendManeuverRequests(Collector& collector);
    void resolveLocation(std::int32_t key, std::int32_t type, const std::vector<std::uint8_t>& locationId);
    void processLocaleChanged();
    void failLocationRequest(std::uint32_t requestId, const char* line);
    void sendTravelTimes(Collector& collector);
    // Travel times that will not come: as a detail that will not come, and the car's update
    // is not waited for either.
    void failTravelTimeRequest(Ticket ticket, const char* line);
    void requestPositionTravelTime();
    void updateTravelTime();
    void updateElementStatus();
    void checkElementStatus();
    bool allRequestsDoneBeyond(std::uint32_t range) const;
    void clearElementStatus();
    void clearRequestCount();
    void updateRouteInfo(bool force);
    void transformElementInformationListIntoOutputList();
    // The route list's and the highway list's entries of the elements; the highway section range.
    std::uint32_t buildOutputLists(const BLRouteListElements::Snapshot& snapshot);
    void notifyRouteList(const RouteListInfos& infos);
    void notifyHighwayList(const IRouteListClient::HighwayListInfos& infos);
    // Whether a list may go out: started, and no recalculation for an avoidance under way.
    bool mayNotify(bool started, const char* notStarted) const;
    void notifyRouteScanFinished();
    // What the search for the first entry's or last exit's waypoint says.
    struct HighwayFacilityLines {
        const char* empty;
        const char* found;
        const char* waypoint;  // index, key
    };
    bool waypointOfHighwayFacility(const HighwayFacilityLines& lines, const std::vector<std::uint8_t>& found,
                                   bool last, std::vector<std::uint8_t>& locationId,
                                   std::uint32_t& waypointIndex) const;
    IRouteListClient::HighwayListInfos buildHighwayListInfos() const;
    // How far ahead of the position the motorway or toll road sections reach.
    std::uint32_t highwaySectionRange(std::uint32_t position) const;
    std::string nameOf(const RouteListElement& element, ElementState& state) const;
    // The route list's name of the element, worked out afresh (not kept).
    RouteListNameInfo routeListNameOf(const RouteListElement& element, const ElementState& state) const;
    // A highway list entry's name: only its facilities name it, a ferry's name is not kept.
    std::string highwayNameOf(const RouteListElement& element, ElementState& state) const;
    // The element's locations as the engine resolved them; valid while both live.
    RouteListNameSource locationSourceOf(const RouteListElement& element, const ElementState& state) const;
    ::qz::iface::mgr::com::quellor::navigation::RouteInfos::RouteListElementInfo routeListElement(const RouteListElement& element, ElementState& state,
                                                std::uint32_t index, std::int64_t h,
                                                std::int32_t travelTime, std::uint64_t now) const;
    void sendReloadNotice();
    void setRouteListTimer(std::int64_t delayUs);
    void cancelRouteListTimer();
    bool isSubscribedRoute(std::uint8_t route, const RouteUid& uid) const;
    std::unique_ptr<Descriptors> takeTicket(Ticket ticket);
    Ticket newTicket(Descriptors descriptors);
    Ticket nextTicket();

    // Written by the const builders of the lists too.
    mutable common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    IBLGuidanceController* const m_guidanceController;
    WaypointName m_waypointName;
    Clock m_monotonicMs;
    Clock m_secondsOfDay;
    EngineRoadbook* m_roadBook = nullptr;
    ::qz::sdk::com::quellor::pellium::location::Location* m_location = nullptr;
    ::qz::sdk::com::quellor::pellium::guidance::Guidance* m_guidance = nullptr;
    ::qz::sdk::com::quellor::pellium::guidance::GuidanceExported* m_guidanceExported = nullptr;
    IBLConfigurationProvider* m_configurationProvider = nullptr;
    std::string m_language = "eng";
    // The location service answers every listener by request id: this handler's ids, with
    // the element and the item type they name.
    std::map<std::uint32_t, Descriptor> m_resolveRequests;
    std::uint32_t m_lastResolveRequest = 0;
    std::int32_t m_openRequests = 0;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    RefreshTimer* m_timer = nullptr;
    bool m_started = false;

    std::set<IRouteListClient*> m_routeListClients;
    RouteContainerPtr m_guidedRoute;
    RouteContainerPtr m_subscribedRoute;
    std::uint32_t m_subscriptionHandle = 0;
    std::uint8_t m_subscribedRouteHandle = 0;
    RouteUid m_routeIdentification;
    std::int32_t m_routePathRole = 0;
    std::vector<std::int32_t> m_requestedElementTypes;
    std::uint32_t m_routeIndex = 0;
    std::int32_t m_routeListConfiguration = 0;
    bool m_routeListStarted = false;
    bool m_positionNotificationsOn = false;
    bool m_flagOfNotifyRouteList = true;
    bool m_avoidElementsFailed = false;
    bool m_isSendRouteInfo = false;
    // Read from the calculated route once when unknown.
    mutable std::optional<std::uint32_t> m_currentDestinationIndex;
    RouteSource m_routeSource;

    // Elements and what was asked of them.
    BLRouteListElements m_elements;
    std::map<std::int32_t, ElementState, std::greater<std::int32_t>> m_states;
    // The quarters' (place names'): what the engine resolved of each, and the answers awaited.
    std::map<std::int32_t, RouteListLocationData> m_quarterLocations;
    std::map<std::int32_t, std::uint32_t> m_quarterPending;
    std::map<Ticket, std::unique_ptr<Descriptors>> m_tickets;
    // Subscriptions asked for and not confirmed yet; the last one is the one wanted.
    std::set<Ticket> m_subscribeTickets;
    std::uintptr_t m_lastTicket = 0;
    Ticket m_subscribeTicket = nullptr;
    // Every unsubscription of this handler carries it: the other listeners' answers are theirs.
    char m_unsubscribeTag = 0;
    Ticket unsubscribeTicket() { return &m_unsubscribeTag; }
    std::map<std::int32_t, std::uint32_t> m_rangeWithRouteList;
    std::uint32_t m_lastRangeWithRouteList = ~0u;
    std::vector<std::uint32_t> m_pendingRangesWithRouteList;
    std::map<std::int32_t, std::uint32_t> m_rangeWithoutRouteList;
    std::uint32_t m_lastRangeWithoutRouteList = ~0u;
    std::vector<std::uint32_t> m_pendingRangesWithoutRouteList;

    // Travel times and the car.
    BLRouteListPosition m_position;
    std::optional<std::uint32_t> m_lengthToDest;

    // Output.
    BLRouteListWindow m_window;
    BLRouteListThrottle m_throttle;
    RouteListInfos m_routeListInfos;
    bool m_positionChanged = false;
    // The highway list.
    bool m_highwayListStarted = false;
    std::uint32_t m_highwayIndex = 0;  // kept as asked; the window needs start and num only
    std::uint32_t m_highwayStart = 0;
    std::uint32_t m_highwayNum = 0;
    IRouteListClient::HighwayListInfos m_highwayListInfos;
    std::optional<std::int32_t> m_firstHighwayDistance;
    // The scan of the subscribed route for its first motorway entry and last exit; only the
    // answer to the latest scan counts.
    Ticket m_scanTicket = nullptr;
    std::vector<std::uint8_t> m_firstEntryLocationId;
    std::vector<std::uint8_t> m_lastExitLocationId;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
