#pragma once

// The free-text search controller's conversation with the engine's free-text search: an
// explicit state machine whose states are objects. Every operation the controller hands on
// and every engine reply or notification goes to the current state, whose handler acts and
// returns the state to change to (or none); a change runs the old state's exit and the new
// state's enter. The session obtains and deletes the engine's search handle, sets a search up
// (country, sources, option, centre), starts it, follows its status and result count, fetches
// windows of the result list and the details of single results, and publishes result pages
// and details through its publisher.
//
// Everything runs on the main manager's agent: the engine's events are pulled there by the
// listener adaptor. Every operation handed to a state is answered at once; results follow
// through the attributes.

#include "common/BLLocation.h"
#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "fts/SearchContext.h"
#include "idl/mgr/navigation/FreeTextSearch.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/fts/FreeTextSearch.h"
#include "units/DistanceConverterMetric.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace fts {

namespace pellium = ::qz::sdk::com::quellor::pellium;
using EngineFts = pellium::fts::FreeTextSearch;
using FreeTextSearch = ::qz::iface::mgr::com::quellor::navigation::FreeTextSearch;
using LocationDetailInfos = ::qz::iface::mgr::com::quellor::navigation::InfoTypes::LocationDetailInfos;

// Where the session's pages and details go (the controller's attributes).
class ISearchPublisher {
public:
    virtual void publishResultInfos(const LocationInfos::LocationInfos& page) = 0;
    virtual void publishResultDetails(const LocationDetailInfos& details) = 0;

protected:
    ~ISearchPublisher() = default;
};

class SearchSession : public IListenerAdaptor::IListenerAdaptor<EngineFts> {
public:
    template <class Record>
    using Call = ::qz::comm::InterfaceBase::Call<Record>;
    using Ticket = pellium::Ticket;
    using Handle = pellium::fts::FtsSearchHandle;

    // Tokens of GetDetailsEx: details that complete a hand-over, and details for the HMI.
    static constexpr std::uintptr_t HANDOVER_TOKEN = 1;
    static constexpr std::uintptr_t DETAILS_TOKEN = 2;

    class State {
    public:
        // `type` names the log context of the state's own handlers.
        State(SearchSession& session, const char* name, const std::type_info& type);
        virtual ~State() = default;
        const std::string& name() const { return m_name; }

        virtual void enter() {}
        virtual void exit() {}
        virtual State* startFTS();
        virtual State* stopFTS();
        virtual State* StartFreeTextSearchInput(Call<FreeTextSearch::StartFreeTextSearchInputRecord> call);
        virtual State* RequestFreeTextSearchResults(
            Call<FreeTextSearch::RequestFreeTextSearchResultsRecord> call);
        virtual State* RequestFreeTextSearchCancel(
            Call<FreeTextSearch::RequestFreeTextSearchCancelRecord> call);
        virtual State* LeaveFreeTextSearchInput(Call<FreeTextSearch::LeaveFreeTextSearchInputRecord> call);
        virtual State* RequestFreeTextSearchResultDetails(
            Call<FreeTextSearch::RequestFreeTextSearchResultDetailsRecord> call);
        virtual State* SetLocationWithFreeTextSearchResult(
            Call<FreeTextSearch::SetLocationWithFreeTextSearchResultRecord> call);
        virtual State* onCreateFtsSearchHandle(Handle handle);
        virtual State* onCreateFtsSearchHandleError(std::int32_t errCode);
        virtual State* onDeleteFtsSearchHandle();
        virtual State* onDeleteFtsSearchHandleError(std::int32_t errCode);
        virtual State* onSetSource();
        virtual State* onSetSourceError();
        virtual State* onSetCountry();
        virtual State* onSetCountryError();
        virtual State* onSetSearchOption();
        virtual State* onSetSearchOptionError(std::int32_t errCode);
        virtual State* onSetCenter();
        virtual State* onSetCenterError();
        virtual State* onStartFtsSearch();
        virtual State* onStartFtsSearchError(std::int32_t errCode);
        virtual State* onRequestResultList(std::int32_t status, std::uint32_t size,
                                           const pellium::fts::FtsResultItems& items);
        virtual State* onRequestResultListError(std::int32_t errCode);
        virtual State* onCancelFtsSearch();
        virtual State* onCancelFtsSearchError(std::int32_t errCode);
        virtual State* onGetDetailsEx(Ticket token, const pellium::fts::FtsDetails& details);
        virtual State* onGetDetailsExError(std::int32_t errCode);
        virtual State* onFtsStatus(Handle handle, std::int32_t status);
        virtual State* onFtsStatusError();
        virtual State* onResultListChanged(Handle handle, std::uint32_t size);
        virtual State* onResultListChangedError();

    protected:
        // A reply this state does not expect: logged (with the error code where the reply
        // carries one), the state stays.
        State* unexpected(const char* callback, bool error, const std::int32_t* errCode = nullptr);

        SearchSession& m_session;
        const std::string m_name;
        // The default handlers write to the context of State, a state's own handlers to the
        // context of its class.
        common::BLLogContext m_stateLog;
        common::BLLogContext m_logContext;
    };

    // formatDistance turns centimetres into the display text of the unit system in force.
    SearchSession(const qz::core::ResourcesBinder& binder, SearchContext& context,
                  ResultList& resultList, const SearchSources& sources,
                  ISearchPublisher& publisher, std::function<std::string(double)> formatDistance);
    ~SearchSession();
    SearchSession(const SearchSession&) = delete;
    SearchSession& operator=(const SearchSession&) = delete;

    // The engine connection is up: the first start enters Down, then startFTS.
    void start(EngineFts* service);
    // The session leaves the engine's listeners and goes Down; the handle is forgotten.
    void stop();
    // Whether operations can be delivered (the session has started once).
    bool hasState() const { return m_currentState != nullptr; }
    const std::string& currentStateName() const;
    // The session's own rounding of distances by the metric rules.
    const qz::nav::units::rounding::distance::IDistanceConverter& distanceConverter() const {
        return m_distanceConverter;
    }

    // Operations of the controller: the state's handler answers the call.
    template <class Record>
    void deliver(const char* event, State* (State::*handler)(Call<Record>), Call<Record> call) {
        if (m_currentState == nullptr) return;
        trace(event, false);
        transit((m_currentState->*handler)(std::move(call)));
    }
    // Publishes a window of the current results (or repeats the last one with resend).
    void requestFreeTextSearchResults(std::uint32_t startIndex, std::uint32_t numElements,
                                      bool resend);

    // Engine replies and notifications.
    void onCreateFtsSearchHandle(Ticket ticket, Handle handle) override;
    void onCreateFtsSearchHandleError(Ticket ticket, std::int32_t errCode) override;
    void onDeleteFtsSearchHandle(Ticket ticket) override;
    void onDeleteFtsSearchHandleError(Ticket ticket, std::int32_t errCode) override;
    void onSetCountry(Ticket ticket) override;
    void onSetCountryError(Ticket ticket) override;
    void onSetSource(Ticket ticket) override;
    void onSetSourceError(Ticket ticket) override;
    void onStartFtsSearch(Ticket ticket) override;
    void onStartFtsSearchError(Ticket ticket, std::int32_t errCode) override;
    void onCancelFtsSearch(Ticket ticket) override;
    void onCancelFtsSearchError(Ticket ticket, std::int32_t errCode) override;
    void onRequestResultList(Ticket ticket, std::int32_t status, std::uint32_t resultListSize,
                             const pellium::fts::FtsResultItems& items) override;
    void onRequestResultListError(Ticket ticket, std::int32_t errCode) override;
    void onGetDetailsEx(Ticket ticket, const pellium::fts::FtsDetails& details) override;
    void onGetDetailsExError(Ticket ticket, std::int32_t errCode) override;
    void onSetSearchOption(Ticket ticket) override;
    void onSetSearchOptionError(Ticket ticket, std::int32_t errCode) override;
    void onSetCenter(Ticket ticket) override;
    void onSetCenterError(Ticket ticket) override;
    void onFtsStatus(Handle handle, std::int32_t status) override;
    void onFtsStatusError() override;
    void onResultListChanged(Handle handle, std::uint32_t resultListSize) override;
    void onResultListChangedError() override;

    // The engine's value names (sources, sort orders, statuses, item types); empty for a value
    // not listed.
    static const char* engineValueText(std::int32_t value);
    // What the log lines print: the name, or the decimal number of a value not listed; a
    // status of 0 reads as STATUS_RESERVED.
    static std::string engineValueLog(std::int32_t value);
    static std::string engineStatusLog(std::int32_t status);

private:
    class Down;
    class Initial;
    class Idle;
    class Wait4CreateSearchHandle;
    class Wait4SetSearchContext;
    class Wait4Start;
    class Wait4Results;
    class Wait4Cancel;
    class Wait4DeleteSearchHandle;

    void trace(const char* event, bool error) const;
    void transit(State* next);
    template <class... Args>
    void engineEvent(const char* event, bool error, State* (State::*handler)(Args...),
                     Args... args) {
        if (m_currentState == nullptr) return;
        trace(event, error);
        transit((m_currentState->*handler)(args...));
    }

    // Steps shared by the states.
    void initialiseData();
    // A new search while one runs: cancelled first, the new one set up when the cancel ends.
    State* supersede(const char* line,
                     Call<FreeTextSearch::RequestFreeTextSearchResultsRecord> call,
                     const common::BLLogContext& log);
    void sendStartFtsSearch();
    bool sendSetCenter();
    void requestLocationDetails(std::uint32_t itemId, std::uintptr_t token);
    void handOver(const FtsResultItem& item, const common::BLLogContext& log);
    // Handlers of the states that follow the search: they write to the state's context.
    void resultListChanged(Handle handle, std::uint32_t size, const common::BLLogContext& log);
    // Returns whether the status is the own handle's.
    bool trackStatus(Handle handle, std::int32_t status, const common::BLLogContext& log);
    void publishResultPage(std::int32_t status, const pellium::fts::FtsResultItems& items,
                           const common::BLLogContext& log);
    // The page without results; `window` marks the one a window request publishes.
    void sendEmptyResultInfos(bool window = false);
    // The sort order, scope and source lines of a page's log.
    void logPageFields(const LocationInfos::LocationInfos& page,
                       const common::BLLogContext& log) const;
    void sendCancelPage();
    void sendLocationDetails(const common::BLLocation& location);
    LocationInfos::LocationInfo toLocationInfo(const FtsResultItem& item,
                                               const qz::nav::geo::GeoPos& car,
                                               const common::BLLogContext& log) const;
    std::string formatDistance(double centimetres) const;
    qz::nav::geo::GeoPos carPosition(const common::BLLogContext& log) const;
    bool subscribesNotifications() const;
    void unsubscribeNotifications();

    common::BLLogContext m_logContext;
    EngineFts* m_freeTextSearch = nullptr;
    SearchContext* m_searchContext;
    ResultList* m_resultList;
    SearchSources m_sources;
    ISearchPublisher& m_publisher;
    std::function<std::string(double)> m_formatDistance;
    qz::nav::units::rounding::distance::DistanceConverterMetric m_distanceConverter{
        qz::nav::units::rounding::distance::METRIC_TABLE,
        qz::nav::units::rounding::distance::METRIC_COUNTRY};
    std::uint32_t m_startIndex = 0;
    std::uint32_t m_numElements = 0;
    std::int32_t m_ftsStatus = pellium::fts::STATUS_RESERVED;
    std::uint32_t m_resultListSize = 0;
    bool m_isCancelFinish = false;
    // A search asked for while the session could not set it up yet (no handle, or the running
    // one still being cancelled): set up as soon as it can be.
    bool m_searchPending = false;
    bool m_subscribed = false;
    // The result each details token was last asked for (its position fills address details).
    FtsResultItem m_detailsItem[3];

    std::unique_ptr<State> m_down;
    std::unique_ptr<State> m_initial;
    std::unique_ptr<State> m_idle;
    std::unique_ptr<State> m_wait4Start;
    std::unique_ptr<State> m_wait4Cancel;
    std::unique_ptr<State> m_wait4SetSearchContext;
    std::unique_ptr<State> m_wait4Results;
    std::unique_ptr<State> m_wait4CreateSearchHandle;
    std::unique_ptr<State> m_wait4DeleteSearchHandle;
    State* m_currentState = nullptr;
};

}  // namespace fts
}  // namespace mgr
}  // namespace bl
