#pragma once

// The POI controller: serves POI for the main manager (behind its proxy) over the engine's POI
// search. A POI input starts with a category (predefined, or engine category ids) or as the
// category list of a hierarchical input; the controller searches the categories around the
// vehicle position (from the position source, or the coordinate of the chosen category entry
// when there is none), keeps the result list nearest first and publishes it through PoiEntries
// page by page, the details of an entry through PoiEntryDetails and the engine's categories
// through PoiShortcutCategoryInfos. Operations it does not serve are answered with an error and
// the log line "<Op> not supported". It is a lifecycle client.
//
// Everything runs on the main manager's agent: calls through the proxy, lifecycle hooks and the
// engine's replies, which the listener adaptor pulls there.
//
// Personal data (POI names, addresses, phone numbers, positions) stays out of the log: lines
// name entries by index.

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
#include "timer/TimerMgr.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace bl {
namespace mgr {
namespace poi {

namespace detail {
typedef IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::poi::POISearch>
    SearchListener;
}  // namespace detail

class BLPoiController : public ::qz::iface::mgr::com::quellor::navigation::POIControllerBase,
                        public IBLPoiController,
                        public ILifecycleClient,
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
    // The vehicle position in degrees; false while there is none.
    using PositionSource = std::function<bool(double& latitude, double& longitude)>;

    static constexpr const char* CLIENT_NAME = "bl.mgr.poi.BLPoiController";
    // Entries published at once when a list is ready; RequestPoiEntries pages further.
    static constexpr std::uint32_t FIRST_PAGE_SIZE = 20;
    // Most POIs a search keeps.
    static constexpr std::uint32_t MAX_RESULTS = 50;
    // Search radius of the default area and of the reachable area, metres.
    static constexpr std::uint32_t DEFAULT_RADIUS_METRES = 10000;
    static constexpr std::uint32_t REACHABLE_RADIUS_METRES = 50000;

    // The factory and the lifecycle provider are borrowed; the main manager owns them.
    BLPoiController(const qz::core::ResourcesBinder& binder,
                    main::IInterfaceFactory* interfaceFactory,
                    ILifecycleProvider* lifecycleProvider);
    ~BLPoiController();
    BLPoiController(const BLPoiController&) = delete;
    BLPoiController& operator=(const BLPoiController&) = delete;

    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    void setPositionSource(PositionSource source) { m_position = std::move(source); }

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

    // Lifecycle client.
    const char* getClientName() override { return CLIENT_NAME; }
    void start() override;
    void stop(int emergency) override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // POISearch replies.
    void onGetPoiCategories(Ticket ticket, const std::vector<PoiCategory>& categories) override;
    void onGetPoiCategoriesError(Ticket ticket) override;
    void onGetPoiCategoriesNotProcessed(Ticket ticket) override;
    void onSearchPoisAround(Ticket ticket, const std::vector<PoiSearchResult>& results) override;
    void onSearchPoisAroundError(Ticket ticket) override;
    void onSearchPoisAroundNotProcessed(Ticket ticket) override;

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
    // Starts the search of the categories around the centre; false without the engine.
    bool search(const std::vector<std::uint16_t>& categories, const LocationInfo* around);
    void finishSearch(const std::vector<PoiSearchResult>* results);
    void showCategories();
    // Publishes the window of the current list.
    void publishEntries(std::uint32_t startIndex, std::uint32_t count);
    void publishInputInfo(bool validDestination);
    LocationInfo toEntry(std::uint32_t index, const PoiSearchResult& result) const;
    void sortResults();
    bool searchCategoriesOf(const LocationInfo& entry);
    void report(std::int32_t state);

    main::IInterfaceFactory* const m_interfaceFactory;
    ILifecycleProvider* const m_lifecycleProvider;
    common::BLLogContext m_log;
    IProxyConnector::Connector m_connector;
    ::qz::sdk::com::quellor::pellium::poi::POISearch* m_search = nullptr;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    PositionSource m_position;
    bool m_connected = false;

    std::vector<PoiCategory> m_categories;
    // The current input.
    ListKind m_list = ListKind::NONE;
    POI::StartHierarchicalPoiInputArg m_input;
    std::vector<std::uint16_t> m_searchCategories;
    SortOrder m_sortOrder = SortOrder::BY_AIR_DISTANCE;
    // The last POI result list, in the current sort order, and the centre it was found around.
    std::vector<PoiSearchResult> m_results;
    double m_centreLatitude = 0.0;
    double m_centreLongitude = 0.0;
    // Counts the searches: only the newest one's answer is taken.
    std::uintptr_t m_searchNumber = 0;
    bool m_searching = false;
};

}  // namespace poi
}  // namespace mgr
}  // namespace bl
