#pragma once

// The free-text search controller: serves FreeTextSearch for the main manager (behind its
// generated proxy). It keeps the search context, the engine's results and the search session
// that talks to the engine's free-text search; it answers the context setters itself and hands
// the operations that need the engine to the session, which answers them at once and
// publishes results and details through the attributes. A lifecycle client: started once the
// lifecycle brings the engine up, stopped with it.
//
// Everything runs on the main manager's agent. Typed search texts, results' names and
// positions are personal: the log names them by size and kind (mgr/bl/README.md). The texts
// set are counted in a bounded, persisted input history that the HMI can search and clear.

#include "common/BLLogContext.h"
#include "common/FreeTextInputHistoryStore.h"
#include "core/ResourcesBinder.h"
#include "fts/SearchContext.h"
#include "fts/SearchSession.h"
#include "idl/controller/navigation/FreeTextSearchControllerBase.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IProxyConnector.h"

#include <cstdint>
#include <memory>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace fts {

// What the map reads of the current results, by position in the list.
class IBLFreeTextSearchController {
public:
    virtual bool getFtsItemByIndex(std::uint32_t position, FtsResultItem& item) = 0;

protected:
    ~IBLFreeTextSearchController() = default;
};

class BLFreeTextSearchController
    : public ::qz::iface::mgr::com::quellor::navigation::FreeTextSearchControllerBase,
      public ILifecycleClient,
      public IBLFreeTextSearchController,
      public IProxyConnector::IConnectorConsumer,
      private ISearchPublisher {
public:
    // The factory and the lifecycle provider are borrowed (either may be null in tests).
    BLFreeTextSearchController(const qz::core::ResourcesBinder& binder,
                               main::IInterfaceFactory* interfaceFactory,
                               ILifecycleProvider* lifecycleProvider,
                               const SearchSources& sources);
    ~BLFreeTextSearchController();
    BLFreeTextSearchController(const BLFreeTextSearchController&) = delete;
    BLFreeTextSearchController& operator=(const BLFreeTextSearchController&) = delete;

    // FreeTextSearch.
    void GetVersion(Call<GetVersionRecord> call) override;
    void StartFreeTextSearchInput(Call<StartFreeTextSearchInputRecord> call) override;
    void SetFreeTextSearchString(Call<SetFreeTextSearchStringRecord> call) override;
    void SetFreeTextSearchScope(Call<SetFreeTextSearchScopeRecord> call) override;
    void SetFreeTextSearchSource(Call<SetFreeTextSearchSourceRecord> call) override;
    void SetFreeTextSearchSortOrder(Call<SetFreeTextSearchSortOrderRecord> call) override;
    void RequestFreeTextSearchResults(Call<RequestFreeTextSearchResultsRecord> call) override;
    void RequestFreeTextSearchResultDetails(
        Call<RequestFreeTextSearchResultDetailsRecord> call) override;
    void SetLocationWithFreeTextSearchResult(
        Call<SetLocationWithFreeTextSearchResultRecord> call) override;
    void UndoFreeTextSearchElementSelection(
        Call<UndoFreeTextSearchElementSelectionRecord> call) override;
    void LeaveFreeTextSearchInput(Call<LeaveFreeTextSearchInputRecord> call) override;
    void RequestFreeTextSearchCancel(Call<RequestFreeTextSearchCancelRecord> call) override;
    void ClearFreeTextSearchHistory(Call<ClearFreeTextSearchHistoryRecord> call) override;
    void CustomSearchHistory(Call<CustomSearchHistoryRecord> call) override;

    // IBLFreeTextSearchController.
    bool getFtsItemByIndex(std::uint32_t position, FtsResultItem& item) override;

    // Lifecycle. Named by its run-time type, as the other clients name themselves.
    const char* getClientName() override { return typeid(*this).name(); }
    void start() override;
    void stop(int emergency) override;
    void onSystemStateChanged(const std::int32_t& state) override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // What the tests look at.
    std::int32_t getOperationState() const { return m_state; }
    const SearchContext& searchContext() const { return m_searchContext; }
    const SearchSession& searchSession() const { return m_searchSession; }
    const ResultList& resultList() const { return m_resultList; }
    const common::FreeTextInputHistoryStore& inputHistory() const { return m_inputHistory; }

protected:
    void logNotServed(const char* line) override { m_logContext.debug("%s", line); }

private:
    // ISearchPublisher.
    void publishResultInfos(const LocationInfos::LocationInfos& page) override;
    void publishResultDetails(const LocationDetailInfos& details) override;

    void reportState(std::int32_t state);
    // Hands the call to the session's current state; before the session's first start there
    // is none, and the call is answered with an error.
    template <class Record>
    void toSession(const char* event, SearchSession::State* (SearchSession::State::*handler)(
                                          SearchSession::Call<Record>),
                   Call<Record> call);
    // The result entry a LocationInfo names must be among the current results.
    template <class Record>
    bool knownEntry(Call<Record>& call);

    main::IInterfaceFactory* const m_interfaceFactory;
    ILifecycleProvider* const m_lifecycleProvider;
    EngineFts* m_freeTextSearch = nullptr;
    common::BLLogContext m_logContext;
    ResultList m_resultList;
    SearchContext m_searchContext;
    SearchSession m_searchSession;
    std::int32_t m_state = 0;
    IProxyConnector::Connector m_connector;
    // Loaded once here, written after every change.
    common::FreeTextInputHistoryStore m_inputHistory;
    std::function<std::int64_t()> m_utcTime;
};

}  // namespace fts
}  // namespace mgr
}  // namespace bl
