#pragma once

// The highway entry/exit controller: serves the entry and exit members of RouteInfosExtension
// for the main manager (behind the route controller's proxy; the highway list members stay with
// the route controller). Started on a calculated route, it asks the engine for the motorway
// interchanges along it and keeps two lists in route order: the interchanges where the car can
// enter the motorway and those where it can leave it. The default pair is the first entry and
// the last exit; the HMI pages either list, selects another entry or exit (an entry must lie
// before the chosen exit) and highlights one, whose position the map reads through
// getCoordinateByIndex. A new route searches again; no route ends the lists. Once the road
// book's scan of the guided route has found its first motorway entry and last exit, those
// (named through the engine's location service) become the default pair. It is a lifecycle
// client; everything runs on the main manager's agent.
//
// Interchange names are map data, not personal; positions stay out of the log
// (mgr/bl/README.md).

#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "idl/controller/navigation/RouteInfosExtensionControllerBase.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "moveic/IBLMoveICController.h"
#include "pellium/location/Location.h"
#include "pellium/poi/POISearch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace moveic {

namespace detail {
typedef IListenerAdaptor::EngineListeners<::qz::sdk::com::quellor::pellium::poi::POISearch,
                                          ::qz::sdk::com::quellor::pellium::location::Location>
    EngineListeners;
}  // namespace detail

class BLMoveICController
    : public ::qz::iface::mgr::com::quellor::navigation::RouteInfosExtensionControllerBase,
      public IBLMoveICController,
      public ILifecycleClient,
      public detail::EngineListeners,
      public IProxyConnector::IConnectorConsumer {
public:
    using RouteInfosExtension = ::qz::iface::mgr::com::quellor::navigation::RouteInfosExtension;
    using Direction = ::qz::iface::mgr::com::quellor::navigation::RouteInfosExtensionTypes::
        HighwayInterchangeDirectionType;
    using ListElement = ::qz::iface::mgr::com::quellor::navigation::RouteInfosExtensionTypes::
        HighwayEntryExitListElement;
    using PoiCoordinate = ::qz::sdk::com::quellor::pellium::poi::PoiCoordinate;
    using MotorwayInterchange = ::qz::sdk::com::quellor::pellium::poi::MotorwayInterchange;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    // The calculated route's points from the car on (car, waypoints, destination) in degrees;
    // false while there is no calculated route.
    using RouteSource = std::function<bool(std::vector<PoiCoordinate>& points)>;
    // The guided route's first motorway entry and last motorway exit as the road book's scan
    // found them: the facilities' location ids, empty when there is none or nothing is known.
    using RouteEndsSource =
        std::function<void(std::vector<std::uint8_t>& firstEntry, std::vector<std::uint8_t>& lastExit)>;

    static constexpr const char* CLIENT_NAME = "bl.mgr.moveic.BLMoveICController";
    // Half width of the corridor in which an interchange counts as on the route, metres.
    static constexpr std::uint32_t ROUTE_CORRIDOR_METRES = 2000;

    // The factory and the lifecycle provider are borrowed (either may be null in tests).
    BLMoveICController(const qz::core::ResourcesBinder& binder,
                       main::IInterfaceFactory* interfaceFactory,
                       ILifecycleProvider* lifecycleProvider);
    ~BLMoveICController();
    BLMoveICController(const BLMoveICController&) = delete;
    BLMoveICController& operator=(const BLMoveICController&) = delete;

    void setRouteSource(RouteSource source) { m_route = std::move(source); }
    void setRouteEndsSource(RouteEndsSource source) { m_routeEnds = std::move(source); }
    // The road book's scan of the guided route finished: a started input asks its ends.
    void routeScanFinished();
    // The calculated route changed or went: a started input searches the new route again.
    void routeChanged();

    // RouteInfosExtension, the entry and exit members.
    void StartHighwayEntryExit(Call<StartHighwayEntryExitRecord> call) override;
    void StopHighwayEntryExit(Call<StopHighwayEntryExitRecord> call) override;
    void RequestHighwayEntryExitList(Call<RequestHighwayEntryExitListRecord> call) override;
    void SelectHighwayEntryExitElement(Call<SelectHighwayEntryExitElementRecord> call) override;
    void HighlightHighwayEntryExitElement(
        Call<HighlightHighwayEntryExitElementRecord> call) override;

    // IBLMoveICController.
    std::optional<qz::nav::geo::GeoPos> getCoordinateByIndex(int index) const override;

    // Lifecycle client.
    const char* getClientName() override { return CLIENT_NAME; }
    void start() override;
    void stop(int emergency) override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // POISearch replies.
    void onSearchInterchangesAlongRoute(Ticket ticket,
                                        const std::vector<MotorwayInterchange>& list) override;
    void onSearchInterchangesAlongRouteError(Ticket ticket) override;
    void onSearchInterchangesAlongRouteNotProcessed(Ticket ticket) override;
    // Location replies: the names of the route's ends.
    void onResolveLocationId(std::uint32_t requestId, std::int32_t kind,
                             const ::qz::sdk::com::quellor::pellium::location::ResolvedLocation& answer) override;
    void onResolveLocationIdError(std::uint32_t requestId) override;
    void onResolveLocationIdNotProcessed(std::uint32_t requestId) override;

protected:
    void logNotServed(const char* line) override { m_log.debug("%s", line); }

private:
    // One interchange of a list; order is its place among all interchanges along the route.
    struct Element {
        std::string name;
        double latitude = 0.0;
        double longitude = 0.0;
        bool isJunction = false;
        std::size_t order = 0;
    };
    struct Page {
        Direction direction = Direction::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_ENTRY;
        std::uint32_t start = 0;
        std::uint32_t count = 0;
    };

    void report(std::int32_t state);
    bool searchRoute();
    // The reply belongs to the search in flight.
    bool awaited(Ticket ticket) const;
    void finishSearch(const std::vector<MotorwayInterchange>* found);
    void clearLists();
    // Asks the names of the scan's first entry and last exit.
    void askRouteEnds();
    void endNotResolved(std::uint32_t requestId, const char* line);
    // The last name asked came (or failed): the pair with the ends found.
    void routeEndAnswered();
    // The scan's ends as the default choice, where the lists hold them in order; true when the
    // choice changed.
    bool chooseRouteEnds();
    void publishDefaultPair();
    void publishPage(const Page& page);
    const std::vector<Element>& list(Direction direction) const;
    std::uint32_t chosen(Direction direction) const;
    bool knownDirection(Direction direction) const;

    main::IInterfaceFactory* const m_interfaceFactory;
    ILifecycleProvider* const m_lifecycleProvider;
    common::BLLogContext m_log;
    ::qz::sdk::com::quellor::pellium::poi::POISearch* m_search = nullptr;
    IProxyConnector::Connector m_connector;
    bool m_connected = false;
    RouteSource m_route;
    RouteEndsSource m_routeEnds;
    ::qz::sdk::com::quellor::pellium::location::Location* m_location = nullptr;
    // The location service answers every listener: this controller's requests, true for the exit.
    std::map<std::uint32_t, bool> m_endRequests;
    std::uint32_t m_lastEndRequest = 0;
    std::optional<std::string> m_scanEntryName;
    std::optional<std::string> m_scanExitName;
    // The scan's names the default pair shows, until the HMI chooses or the lists go.
    std::optional<std::string> m_entryFromScan;
    std::optional<std::string> m_exitFromScan;
    // The HMI chose an entry or exit since the lists came: the scan no longer moves the choice.
    bool m_userChose = false;

    bool m_started = false;
    bool m_searching = false;
    // Numbers the searches; a reply to an earlier one is dropped.
    std::uintptr_t m_searchSerial = 0;
    // A page asked for while the search ran, published when it ends.
    std::optional<Page> m_pendingPage;
    // The page last published, published again when its list's choice changes.
    std::optional<Page> m_shownPage;
    std::vector<Element> m_entries;
    std::vector<Element> m_exits;
    std::uint32_t m_chosenEntry = 0;
    std::uint32_t m_chosenExit = 0;
    // The list getCoordinateByIndex reads.
    Direction m_lastDirection = Direction::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_ENTRY;
};

}  // namespace moveic
}  // namespace mgr
}  // namespace bl
