#pragma once

// The POI controller: serves POI for the main manager (behind its proxy) over the engine's POI
// search. A POI input starts with a category (predefined, or engine category ids) or as the
// category list of a hierarchical input; the controller searches the categories around the
// vehicle position (from the position source, or the coordinate of the chosen category entry
// when there is none), keeps the result list nearest first and publishes it through PoiEntries
// page by page, the details of an entry through PoiEntryDetails and the engine's categories
// through PoiShortcutCategoryInfos. A search may be narrowed by a keyword, run along the
// calculated route, and its EV charging stations filtered by the user's filter, which is
// persisted with the controller's settings. Operations it does not serve are answered with an error and
// the log line "<Op> not supported". It is a lifecycle client.
//
// Everything runs on the main manager's agent: calls through the proxy, lifecycle hooks and the
// engine's replies, which the listener adaptor pulls there.
//
// Personal data (POI names, addresses, phone numbers, positions) stays out of the log
// (mgr/bl/README.md): lines name entries by index.

#include "blpersistency/ILifecycleClientPersistence.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "common/BLLocation.h"
#include "common/BLLogContext.h"
#include "comm/DynamicProxy.h"
#include "core/ResourcesBinder.h"
#include "idl/controller/navigation/POIControllerBase.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "pellium/poi/POISearch.h"
#include "poi/IBLPoiController.h"
#include "proto/LocalPoiSettings.h"
#include "timer/TimerMgr.h"
#include "units/DistanceConverterMetric.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace poi {

class BLPoiController;

namespace detail {
typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::poi::POISearch>
    SearchListener;
typedef ILifecycleClientPersistence<
    BLPoiController,
    ::qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider,
    ::qz::sdk::com::quellor::pellium::common::Persistence,
    proto::settings::poi::PoiControllerSettings>
    PoiSettingsClient;
}  // namespace detail

class BLPoiController : public ::qz::iface::mgr::com::quellor::navigation::POIControllerBase,
                        public IBLPoiController,
                        public detail::PoiSettingsClient,
                        public detail::SearchListener,
                        public IProxyConnector::IConnectorConsumer {
public:
    using POI = ::qz::iface::mgr::com::quellor::navigation::POI;
    using LocationInfo = ::qz::iface::mgr::com::quellor::navigation::LocationInfos::LocationInfo;
    using LocationInfos = ::qz::iface::mgr::com::quellor::navigation::LocationInfos::LocationInfos;
    using SortOrder = ::qz::iface::mgr::com::quellor::navigation::LocationInfos::SortOrder;
    using PoiCategory = ::qz::sdk::com::quellor::pellium::poi::PoiCategory;
    using PoiSearchResult = ::qz::sdk::com::quellor::pellium::poi::PoiSearchResult;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using TimerMgr = ::qz::iface::mgr::system::timer::TimerMgr;
    using PoiCoordinate = ::qz::sdk::com::quellor::pellium::poi::PoiCoordinate;
    using EvCsPoiFilter = ::qz::iface::mgr::com::quellor::navigation::EvCsPoiFilterTypes::EvCsPoiFilter;
    // The vehicle position in degrees; false while there is none.
    using PositionSource = std::function<bool(double& latitude, double& longitude)>;
    // The calculated route's points (start, waypoints, destination) in degrees; false while
    // there is no calculated route.
    using RouteSource = std::function<bool(std::vector<PoiCoordinate>& points)>;
    // Takes the POI chosen in the input as the current location (the location input's).
    using LocationSink = std::function<void(const common::BLLocation& location)>;
    // Minutes since local midnight, for the "open now" filter.
    using ClockSource = std::function<std::uint32_t()>;

    static constexpr const char* CLIENT_NAME = "bl.mgr.poi.BLPoiController";
    // Entries published at once when a list is ready; RequestPoiEntries pages further.
    static constexpr std::uint32_t FIRST_PAGE_SIZE = 20;
    // Most POIs a search keeps.
    static constexpr std::uint32_t MAX_RESULTS = 50;
    // Search radius of the default area and of the reachable area, metres.
    static constexpr std::uint32_t DEFAULT_RADIUS_METRES = 10000;
    static constexpr std::uint32_t REACHABLE_RADIUS_METRES = 50000;
    // Half width of the corridor of an along-route search, default and reachable area.
    static constexpr std::uint32_t ROUTE_CORRIDOR_METRES = 2000;
    static constexpr std::uint32_t REACHABLE_CORRIDOR_METRES = 5000;
    // Most shortcuts a context keeps (also the most its settings read from a file).
    static constexpr std::size_t MAX_SHORTCUTS = LocalPoiSettings::kMaxShortcuts;
    // Longest keyword taken, bytes.
    static constexpr std::size_t MAX_KEYWORD_BYTES = 256;
    // Charging speed from which a station counts as quick charging, kW.
    static constexpr double QUICK_CHARGE_KW = 50.0;

    // The factory and the lifecycle provider are borrowed; the main manager owns them.
    BLPoiController(const qz::core::ResourcesBinder& binder,
                    main::IInterfaceFactory* interfaceFactory,
                    ILifecycleProvider* lifecycleProvider);
    ~BLPoiController();
    BLPoiController(const BLPoiController&) = delete;
    BLPoiController& operator=(const BLPoiController&) = delete;

    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    void setPositionSource(PositionSource source) { m_position = std::move(source); }
    void setRouteSource(RouteSource source) { m_route = std::move(source); }
    void setClockSource(ClockSource source) { m_clock = std::move(source); }
    void setLocationSink(LocationSink sink) { m_locationSink = std::move(sink); }

    // POI.
    void GetVersion(Call<GetVersionRecord> call) override;
    void StartHierarchicalPoiInput(Call<StartHierarchicalPoiInputRecord> call) override;
    void startlPoiInputWithKeyWord(Call<startlPoiInputWithKeyWordRecord> call) override;
    void StartPoiInputWithCategoryShortcut(
        Call<StartPoiInputWithCategoryShortcutRecord> call) override;
    void StartPoiInputWithCategories(Call<StartPoiInputWithCategoriesRecord> call) override;
    void StartPoiInputWithPredefinedCategory(
        Call<StartPoiInputWithPredefinedCategoryRecord> call) override;
    void StartPoiInputWithInFtsChosenCategory(
        Call<StartPoiInputWithInFtsChosenCategoryRecord> call) override;
    void SetPoiSortOrder(Call<SetPoiSortOrderRecord> call) override;
    void SetPoiSearchScope(Call<SetPoiSearchScopeRecord> call) override;
    void SetPoiSearchSource(Call<SetPoiSearchSourceRecord> call) override;
    void SetPoiSearchKeyWord(Call<SetPoiSearchKeyWordRecord> call) override;
    void RequestPoiEntryDetails(Call<RequestPoiEntryDetailsRecord> call) override;
    void RequestPoiEntries(Call<RequestPoiEntriesRecord> call) override;
    void SelectPoiEntry(Call<SelectPoiEntryRecord> call) override;
    void SelectAllPoiCategory(Call<SelectAllPoiCategoryRecord> call) override;
    void UndoLastPoiEntrySelection(Call<UndoLastPoiEntrySelectionRecord> call) override;
    void SetLocationWithCurrentPoiInput(Call<SetLocationWithCurrentPoiInputRecord> call) override;
    void LeaveHierarchicalPoiInput(Call<LeaveHierarchicalPoiInputRecord> call) override;
    void ResetPoiShortcutsToFactoryDefaults(
        Call<ResetPoiShortcutsToFactoryDefaultsRecord> call) override;
    void StoreCurrentPoiCategoryAsShortcut(
        Call<StoreCurrentPoiCategoryAsShortcutRecord> call) override;
    void GetChildrenPoiEntries(Call<GetChildrenPoiEntriesRecord> call) override;
    void GetParentPoiCategoryId(Call<GetParentPoiCategoryIdRecord> call) override;
    void ResetEvCsPoiFilter(Call<ResetEvCsPoiFilterRecord> call) override;
    void SetEvCsPoiFilterContent(Call<SetEvCsPoiFilterContentRecord> call) override;
    void GetEvCsPoiFilterContent(Call<GetEvCsPoiFilterContentRecord> call) override;
    void RequestEvCsPoiMembershipInfos(Call<RequestEvCsPoiMembershipInfosRecord> call) override;
    // The motorway-exit categories are never published: a sign-in gets no value, and a
    // sign-out still ends the subscription.
    void signInExitPoiCategoryInfos(Registration<ExitPoiCategoryInfosRecord> registration) override;

    // IBLPoiController.
    bool getPoiItemByIndex(std::uint32_t index, BLPoiItem& item) const override;

    // Lifecycle client, after the settings are read.
    void onStart() override;
    void onStop(int emergency) override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // POISearch replies.
    void onGetPoiCategories(Ticket ticket, const std::vector<PoiCategory>& categories) override;
    void onGetPoiCategoriesError(Ticket ticket) override;
    void onGetPoiCategoriesNotProcessed(Ticket ticket) override;
    void onSearchPoisAround(Ticket ticket, const std::vector<PoiSearchResult>& results) override;
    void onSearchPoisAroundError(Ticket ticket) override;
    void onSearchPoisAroundNotProcessed(Ticket ticket) override;
    void onSearchPois(Ticket ticket, const std::vector<PoiSearchResult>& results) override;
    void onSearchPoisError(Ticket ticket) override;
    void onSearchPoisNotProcessed(Ticket ticket) override;
    void onGetChargingNetworks(Ticket ticket, const std::vector<std::string>& names) override;
    void onGetChargingNetworksError(Ticket ticket) override;
    void onGetChargingNetworksNotProcessed(Ticket ticket) override;

    // Whether a charging station passes the filter at the given time of day (minutes); other
    // POIs always pass.
    static bool passesFilter(const PoiSearchResult& result, const LocalPoiSettings::EvCsFilter& filter,
                             POI::PoiCategoryFilter categoryFilter, std::uint32_t minuteOfDay);

    // The controller's own rounding of distances by the metric rules.
    const qz::nav::units::rounding::distance::IDistanceConverter& distanceConverter() const {
        return m_distanceConverter;
    }

protected:
    void logNotServed(const char* line) override { m_log.debug("%s", line); }

    // The engine's category id of a predefined category, and back; false where there is none.
    static bool engineCategoryOf(POI::PredefinedPoiCategory predefined, std::uint16_t& categoryId);
    static bool predefinedOf(std::uint16_t categoryId, POI::PredefinedPoiCategory& predefined);

private:
    enum class ListKind { NONE, CATEGORIES, POIS };

    template <class Record>
    void notSupported(Call<Record>& call, const char* operation);
    // Checks the scope, source and filter of a start; answers the call with an error otherwise.
    template <class Record>
    bool acceptStart(Call<Record>& call, const char* operation);
    bool acceptScope(const ::qz::iface::mgr::com::quellor::navigation::LocationInfos::LocationSearchScope& scope,
                     const char* operation);
    // Starts the search of the categories (with the input's keyword, scope and filters) around
    // the centre or along the route; false without the engine, a position or a route.
    bool search(const std::vector<std::uint16_t>& categories, const LocationInfo* around);
    // Searches the current POI list's categories again; false when there is none.
    bool searchAgain();
    void requestNetworks();
    // The shortcuts of the input's context: the user's stored ones, else the engine's
    // categories; published through PoiShortcutCategoryInfos.
    std::vector<LocalPoiSettings::CategoryShortcut> shortcuts() const;
    void publishShortcuts();
    void publishMemberships();
    EvCsPoiFilter interfaceFilter() const;
    void takeAnswer(Ticket ticket, const std::vector<PoiSearchResult>* results);
    void finishSearch(const std::vector<PoiSearchResult>* results);
    void showCategories();
    // Publishes the window of the current list.
    void publishEntries(std::uint32_t startIndex, std::uint32_t count);
    void publishInputInfo(bool validDestination);
    LocationInfo toEntry(std::uint32_t index, const PoiSearchResult& result) const;
    void sortResults();
    bool searchCategoriesOf(const LocationInfo& entry);

    main::IInterfaceFactory* const m_interfaceFactory;
    ILifecycleProvider* const m_lifecycleProvider;
    common::BLLogContext m_log;
    IProxyConnector::Connector m_connector;
    ::qz::sdk::com::quellor::pellium::poi::POISearch* m_search = nullptr;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    PositionSource m_position;
    RouteSource m_route;
    ClockSource m_clock;
    LocationSink m_locationSink;
    qz::nav::units::rounding::distance::DistanceConverterMetric m_distanceConverter{
        qz::nav::units::rounding::distance::METRIC_TABLE,
        qz::nav::units::rounding::distance::METRIC_COUNTRY};
    // The POI chosen with SelectPoiEntry, an index into m_results; none after a new list.
    static constexpr std::size_t NONE_CHOSEN = static_cast<std::size_t>(-1);
    std::size_t m_chosen = NONE_CHOSEN;
    bool m_connected = false;
    LocalPoiSettings m_localSettings;
    // The engine's charging networks; a membership's index is its place here.
    std::vector<std::string> m_networks;

    std::vector<PoiCategory> m_categories;
    // The current input.
    ListKind m_list = ListKind::NONE;
    POI::StartHierarchicalPoiInputArg m_input;
    std::vector<std::uint16_t> m_searchCategories;
    std::string m_keyword;
    POI::PoiCategoryFilter m_categoryFilter = POI::PoiCategoryFilter::NO_FILTER;
    // The chosen category entry, whose coordinate is the centre without a vehicle position.
    bool m_hasAround = false;
    LocationInfo m_aroundEntry;
    SortOrder m_sortOrder = SortOrder::BY_AIR_DISTANCE;
    // The last POI result list, in the current sort order, and the centre it was found around.
    std::vector<PoiSearchResult> m_results;
    // The same, in the engine's order.
    std::vector<PoiSearchResult> m_engineOrder;
    double m_centreLatitude = 0.0;
    double m_centreLongitude = 0.0;
    // Counts the searches: only the newest one's answer is taken.
    std::uintptr_t m_searchNumber = 0;
    bool m_searching = false;
};

}  // namespace poi
}  // namespace mgr
}  // namespace bl
