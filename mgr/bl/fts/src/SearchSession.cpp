// The search session's states and transitions, and the engine requests they send.

#include "fts/SearchSession.h"

#include "common/LogPrivacy.h"
#include "config/Configuration.h"

namespace bl {
namespace mgr {
namespace fts {

namespace {

namespace efts = pellium::fts;

// The session's trace: deliveries, transitions and the first start.
common::BLLogContext& traceLog() {
    // The context is built on the first call, so no logging is set up during static
    // initialisation. After that every call returns the same object.
    static common::BLLogContext context("bl::mgr::fts::state::log::DefaultLogging");
    return context;
}

// Tells the caller that its request has been taken, without a result value. The states answer as
// soon as they have noted a request and don't wait for the engine, so a search outcome never
// travels back through this call. An empty call has nobody to answer and is skipped.
template <class Record>
void answer(const ::qz::comm::InterfaceBase::Call<Record>& call) {
    if (!call.isEmpty()) ::qz::comm::succeedCallNoResult(call);
}


}  // namespace

// -- The states -----------------------------------------------------------------------------

class SearchSession::Down : public State {
public:
    // Down is both the state before the first start and the one stopFTS returns to. It overrides
    // only startFTS. All other events fall through to the defaults in State.
    explicit Down(SearchSession& s) : State(s, "SearchSession_Down", typeid(Down)) {}
    State* startFTS() override {
        m_logContext.debug("startFTS");
        return m_session.m_initial.get();
    }
};

// The service is running but no search input is open. This is the one state that overrides
// StartFreeTextSearchInput, so a handle can be created from here only.
class SearchSession::Initial : public State {
public:
    explicit Initial(SearchSession& s) : State(s, "SearchSession_Initial", typeid(Initial)) {}
    State* StartFreeTextSearchInput(
        Call<FreeTextSearch::StartFreeTextSearchInputRecord> call) override {
        answer(call);
        // Zero stands for "no handle". A handle still held in the context is reused and the
        // session goes straight to Idle, so no second one is requested from the engine.
        if (m_session.m_searchContext->m_ftsSearchHandle != 0) {
            m_logContext.debug(" ftsSearchHandle is already available");
            return m_session.m_idle.get();
        }
        m_logContext.debug(" creating ftsSearchHandle");
        m_logContext.debug("-> [PL:CreateFtsSearchHandle]");
        // The request goes out before the transition, while Initial is still the current state.
        // The reply has to arrive after this handler has returned: Initial doesn't override
        // onCreateFtsSearchHandle, so an earlier reply would only be logged and the handle lost.
        m_session.m_freeTextSearch->createFtsSearchHandle(nullptr);
        return m_session.m_wait4CreateSearchHandle.get();
    }
};

class SearchSession::Wait4CreateSearchHandle : public State {
public:
    explicit Wait4CreateSearchHandle(SearchSession& s)
        : State(s, "SearchSession_Wait4CreateSearchHandle", typeid(Wait4CreateSearchHandle)) {}
    // The HMI may ask for results before the engine has named the search: the search is set
    // up as soon as the handle is there.
    State* RequestFreeTextSearchResults(
        Call<FreeTextSearch::RequestFreeTextSearchResultsRecord> call) override {
        m_session.m_startIndex = call->m_Argument.startIndex;
        m_session.m_numElements = call->m_Argument.numElements;
        // Only the window and this flag are kept. If several requests arrive while waiting, the
        // last window wins and a single search follows.
        m_session.m_searchPending = true;
        answer(call);
        return nullptr;
    }
    State* onCreateFtsSearchHandle(Handle handle) override {
        m_logContext.debug("<- PL onCreateFtsSearchHandle (ftsSearchHandle:%u)", handle);
        // The handle must be stored before the next state is entered, because
        // Wait4SetSearchContext reads it from the context in enter() for its first engine request.
        m_session.m_searchContext->m_ftsSearchHandle = handle;
        // Subscribing belongs to the life of a handle: it happens when the handle arrives and is
        // undone when the handle is deleted or the session stops. m_subscribed records it, and
        // unsubscribeNotifications does nothing unless that flag is set.
        if (m_session.subscribesNotifications()) {
            m_session.m_freeTextSearch->subscribeFtsStatus();
            m_session.m_freeTextSearch->subscribeResultListChanged();
            m_session.m_subscribed = true;
        }
        // The flag is cleared as it is used, otherwise a later cancel would find it still set and
        // start a search nobody asked for. With no request waiting, the session rests in Idle.
        if (m_session.m_searchPending) {
            m_session.m_searchPending = false;
            return m_session.m_wait4SetSearchContext.get();
        }
        return m_session.m_idle.get();
    }
    // There is no handle to search with, so the waiting request is dropped. Going back to Initial
    // lets the next StartFreeTextSearchInput try to create one again.
    State* onCreateFtsSearchHandleError(std::int32_t errCode) override {
        m_logContext.debug("<- PL onCreateFtsSearchHandleError (errCode:%d)", errCode);
        m_session.m_searchPending = false;
        return m_session.m_initial.get();
    }
};

// A handle exists and no search is being set up or awaited. A request here goes through the whole
// set-up again, from the country onwards. Status and list notifications are still handled, so
// changes that arrive after a search has finished are not lost.
class SearchSession::Idle : public State {
public:
    explicit Idle(SearchSession& s) : State(s, "SearchSession_Idle", typeid(Idle)) {}
    State* RequestFreeTextSearchResults(
        Call<FreeTextSearch::RequestFreeTextSearchResultsRecord> call) override {
        m_session.m_startIndex = call->m_Argument.startIndex;
        m_session.m_numElements = call->m_Argument.numElements;
        answer(call);
        return m_session.m_wait4SetSearchContext.get();
    }
    State* onFtsStatus(Handle handle, std::int32_t status) override {
        m_session.trackStatus(handle, status, m_logContext);
        return nullptr;
    }
    State* onResultListChanged(Handle handle, std::uint32_t size) override {
        m_session.resultListChanged(handle, size, m_logContext);
        return nullptr;
    }
};

// Sends the search parameters one at a time, each on the reply to the one before: country, source,
// search option, then the centre if the option needs one, and finally the start. Every reply is
// expected in this state, so leaving it early breaks the chain. Status and list notifications get
// the default handlers here, which log them and change nothing.
class SearchSession::Wait4SetSearchContext : public State {
public:
    explicit Wait4SetSearchContext(SearchSession& s)
        : State(s, "SearchSession_Wait4SetSearchContext", typeid(Wait4SetSearchContext)) {}
    void enter() override {
        SearchContext& context = *m_session.m_searchContext;
        context.logContext();
        // A new search begins, so the mark left by an earlier cancel must not carry over into it.
        m_session.m_isCancelFinish = false;
        m_logContext.debug("-> [PL:SetCountry] (ftsSearchHandle:%u index: 0)",
                           context.m_ftsSearchHandle);
        m_session.m_freeTextSearch->setCountry(context.m_ftsSearchHandle, 0, nullptr);
    }
    // The search text is read when the search starts: a newer one is taken up by this set-up.
    // Sources or a centre already sent are not: the next request sets the search up anew.
    State* RequestFreeTextSearchResults(
        Call<FreeTextSearch::RequestFreeTextSearchResultsRecord> call) override {
        // Only the window is replaced; the chain already running goes on. The new window takes
        // effect when the result list is requested, because resultListChanged reads these two
        // fields at that moment.
        m_session.m_startIndex = call->m_Argument.startIndex;
        m_session.m_numElements = call->m_Argument.numElements;
        m_session.m_searchContext->m_changed = true;
        answer(call);
        return nullptr;
    }
    State* onSetCountry() override {
        m_logContext.debug("<- PL onSetCountry");
        std::vector<std::int32_t> sources;
        m_session.m_searchContext->engineSearchSources(sources);
        std::string names;
        // Each name brings its own leading space, so the log line lists the sources separated by
        // blanks and an empty list simply leaves nothing after the colon.
        for (std::int32_t source : sources) names += " " + engineValueLog(source);
        m_logContext.debug("-> [PL:SetSource] (ftsSearchHandle:%u searchSource:%s)",
                           m_session.m_searchContext->m_ftsSearchHandle, names.c_str());
        m_session.m_freeTextSearch->setSource(m_session.m_searchContext->m_ftsSearchHandle,
                                              sources, nullptr);
        return nullptr;
    }
    State* onSetSource() override {
        m_logContext.debug("<- PL onSetSource");
        SearchContext& context = *m_session.m_searchContext;
        // The option has to be brought up to date before it is read below. onSetSearchOption later
        // reads the same field to decide whether a centre is needed, so the choice made there
        // matches what the engine was given.
        context.updateSearchOption();
        m_logContext.debug("-> [PL:SetSearchOption] (ftsSearchHandle:%u searchOption:%s)",
                           context.m_ftsSearchHandle,
                           SearchContext::searchOptionName(context.m_searchOption));
        m_session.m_freeTextSearch->setSearchOption(context.m_ftsSearchHandle,
                                                    context.m_searchOption, nullptr);
        return nullptr;
    }
    State* onSetSearchOption() override {
        m_logContext.debug("<- PL onSetSearchOption");
        const std::int32_t option = m_session.m_searchContext->m_searchOption;
        // These two options search without a centre, so SetCenter is left out and the start
        // follows directly. For any other option the start has to wait for onSetCenter.
        if (option == SearchContext::SEARCHOPTION_PHONENUMBER ||
            option == SearchContext::SEARCHOPTION_ALONGROUTE) {
            m_logContext.debug(" no search center required");
            m_session.sendStartFtsSearch();
            return m_session.m_wait4Start.get();
        }
        // False means that neither the context nor the car supplied a position. The search is
        // given up in Idle and no start is sent; a later request begins the set-up again.
        if (!m_session.sendSetCenter()) return m_session.m_idle.get();
        m_logContext.debug(" search center has been set (search center required)");
        return nullptr;
    }
    State* onSetCenter() override {
        m_logContext.debug("<- PL onSetCenter");
        m_session.sendStartFtsSearch();
        return m_session.m_wait4Start.get();
    }
    // A failed step ends the set-up. Nothing is retried here: Idle accepts the next request, which
    // starts over with the country and so doesn't depend on how far this attempt came.
    State* onSetCountryError() override { return failed("<- PL onSetCountryError"); }
    State* onSetSourceError() override { return failed("<- PL onSetSourceError"); }
    State* onSetCenterError() override { return failed("<- PL onSetCenterError"); }
    State* onSetSearchOptionError(std::int32_t errCode) override {
        m_logContext.error("<- PL onSetSearchOptionError (errCode:%d)", errCode);
        return m_session.m_idle.get();
    }

private:
    State* failed(const char* line) {
        m_logContext.error("%s", line);
        return m_session.m_idle.get();
    }
};

// The start has been sent but not yet confirmed. Notifications can come in before the
// confirmation, so status and list size are already tracked here, but only the reply to the start
// moves the session on.
class SearchSession::Wait4Start : public State {
public:
    explicit Wait4Start(SearchSession& s) : State(s, "SearchSession_Wait4Start", typeid(Wait4Start)) {}
    State* RequestFreeTextSearchResults(
        Call<FreeTextSearch::RequestFreeTextSearchResultsRecord> call) override {
        return m_session.supersede("Wait4Start:cancel:RequestFreeTextSearchResults", call,
                                   m_logContext);
    }
    State* onStartFtsSearch() override {
        m_logContext.debug("<- PL onStartFtsSearch");
        return m_session.m_wait4Results.get();
    }
    State* onStartFtsSearchError(std::int32_t errCode) override {
        m_logContext.error("<- PL onStartFtsSearchError (errCode:%d)", errCode);
        return m_session.m_idle.get();
    }
    State* onFtsStatus(Handle handle, std::int32_t status) override {
        m_session.trackStatus(handle, status, m_logContext);
        return nullptr;
    }
    State* onResultListChanged(Handle handle, std::uint32_t size) override {
        m_session.resultListChanged(handle, size, m_logContext);
        return nullptr;
    }
};

// The search is running and results arrive through list notifications. The engine's FINISHED
// status for the session's own handle ends the wait; a new request leads to Wait4Cancel instead.
class SearchSession::Wait4Results : public State {
public:
    explicit Wait4Results(SearchSession& s) : State(s, "SearchSession_Wait4Results", typeid(Wait4Results)) {}
    State* RequestFreeTextSearchResults(
        Call<FreeTextSearch::RequestFreeTextSearchResultsRecord> call) override {
        return m_session.supersede("Wait4Results:cancel:RequestFreeTextSearchResults", call,
                                   m_logContext);
    }
    State* onFtsStatus(Handle handle, std::int32_t status) override {
        // trackStatus has to run first: it records the status whatever its value and returns false
        // for another handle. A FINISHED that belongs to a different search therefore can't end
        // this one.
        if (m_session.trackStatus(handle, status, m_logContext) && status == efts::FINISHED) {
            m_logContext.debug(" the search is finished");
            return m_session.m_idle.get();
        }
        return nullptr;
    }
    State* onResultListChanged(Handle handle, std::uint32_t size) override {
        m_session.resultListChanged(handle, size, m_logContext);
        return nullptr;
    }
};

// Entered when the user cancels a running search or when a newer request supersedes it.
// m_searchPending tells the two apart: set, the end of the old search leads to a new set-up;
// clear, it leads to Idle. Late list changes of the old search reach the default handler, which
// drops them.
class SearchSession::Wait4Cancel : public State {
public:
    explicit Wait4Cancel(SearchSession& s) : State(s, "SearchSession_Wait4Cancel", typeid(Wait4Cancel)) {}
    void enter() override {
        m_logContext.debug("Wait4Cancel::enter()");
        // The old results go before the cancel is sent, so nothing of the cancelled search can be
        // handed out while the engine is still stopping.
        m_session.m_resultList->items.clear();
        m_session.m_resultListSize = 0;
        m_logContext.debug("-> [PL:CancelFtsSearch] (ftsSearchHandle:%u)",
                           m_session.m_searchContext->m_ftsSearchHandle);
        m_session.m_freeTextSearch->cancelFtsSearch(m_session.m_searchContext->m_ftsSearchHandle,
                                                    nullptr);
    }
    // A newer search while the running one is cancelled: it is set up once the cancel ends.
    State* RequestFreeTextSearchResults(
        Call<FreeTextSearch::RequestFreeTextSearchResultsRecord> call) override {
        m_session.m_startIndex = call->m_Argument.startIndex;
        m_session.m_numElements = call->m_Argument.numElements;
        m_session.m_searchPending = true;
        answer(call);
        return nullptr;
    }
    // The engine has accepted the cancel, but the old search may not have ended yet. The state is
    // therefore kept, and a final status in onFtsStatus leads on from here.
    State* onCancelFtsSearch() override {
        m_logContext.debug("<- PL onCancelFtsSearch");
        m_session.m_isCancelFinish = true;
        m_session.sendCancelPage();
        return nullptr;
    }
    // Without a successful cancel the superseding search isn't started either. Its pending mark is
    // cleared so that it can't take effect in a later cancel.
    State* onCancelFtsSearchError(std::int32_t errCode) override {
        m_logContext.error("<- PL onCancelFtsSearchError (errCode:%d)", errCode);
        m_session.m_searchPending = false;
        return m_session.m_idle.get();
    }
    State* onFtsStatus(Handle handle, std::int32_t status) override {
        m_logContext.debug("<- PL onFtsStatus (ftsSearchHandle:%u, status:%s)", handle,
                           engineStatusLog(status).c_str());
        // Both final statuses count, since either one means that the old search has ended.
        // trackStatus isn't used here because the list size is zero at this point, and it would
        // publish empty result infos for a search that is being dropped.
        if (handle == m_session.m_searchContext->m_ftsSearchHandle &&
            (status == efts::FINISHED || status == efts::CANCELLED)) {
            m_session.m_isCancelFinish = true;
            m_logContext.debug(" the previous search has been cancelled successfully");
            // Without this the stored status would stay at SEARCHING, and the next
            // RequestFreeTextSearchCancel would try to cancel a search that no longer runs.
            m_session.m_ftsStatus = status;
            // Only a superseding search starts again; the user's own cancel rests.
            if (m_session.m_searchPending) {
                m_session.m_searchPending = false;
                return m_session.m_wait4SetSearchContext.get();
            }
            m_session.sendCancelPage();
            return m_session.m_idle.get();
        }
        if (handle != m_session.m_searchContext->m_ftsSearchHandle) {
            m_logContext.debug(" other ftsSearchHandle, ignoring data");
        }
        m_session.sendCancelPage();
        return nullptr;
    }
};

// Waits for the engine to answer the deletion sent by LeaveFreeTextSearchInput. Success and error
// end the same way, because the session gives up the handle in both cases. A
// StartFreeTextSearchInput arriving in between is answered by the default handler and creates
// nothing.
class SearchSession::Wait4DeleteSearchHandle : public State {
public:
    explicit Wait4DeleteSearchHandle(SearchSession& s)
        : State(s, "SearchSession_Wait4DeleteSearchHandle", typeid(Wait4DeleteSearchHandle)) {}
    State* onDeleteFtsSearchHandle() override {
        m_logContext.debug("<- PL onDeleteFtsSearchHandle");
        return deleted();
    }
    State* onDeleteFtsSearchHandleError(std::int32_t errCode) override {
        m_logContext.error("<- PL onDeleteFtsSearchHandleError (errCode:%d)", errCode);
        return deleted();
    }

private:
    // Without a handle the next StartFreeTextSearchInput must create one: back to Initial.
    State* deleted() {
        // initialiseData doesn't touch the subscriptions, so they are ended separately. If they
        // were left on, m_subscribed would stay true after the handle is gone.
        m_session.unsubscribeNotifications();
        m_session.initialiseData();
        return m_session.m_initial.get();
    }
};

// -- Default handlers -----------------------------------------------------------------------

SearchSession::State::State(SearchSession& session, const char* name, const std::type_info& type)
    : m_session(session), m_name(name), m_stateLog(typeid(State)), m_logContext(type) {}

// Shared ending for replies the current state doesn't expect: log and stay, since a null return
// means no transition. Errors are logged as errors and other replies as warnings. errCode is a
// pointer because some error callbacks carry no code; null then leaves it out of the line.
SearchSession::State* SearchSession::State::unexpected(const char* callback, bool error,
                                                        const std::int32_t* errCode) {
    std::string bare = callback;
    // Takes the leading "on" off for the second log line: "onSetSource" becomes "SetSource".
    // Searching backwards from position 0 can match only at the very start, so an "on" further
    // inside the name is left alone.
    if (bare.rfind("on", 0) == 0) bare = bare.substr(2);
    if (error) {
        if (errCode != nullptr) {
            m_stateLog.error("<- PL %s (errCode:%d)", callback, *errCode);
        } else {
            m_stateLog.error("<- PL %s", callback);
        }
        m_stateLog.error(" no processing for %s response", bare.c_str());
    } else {
        m_stateLog.debug("<- PL %s", callback);
        m_stateLog.warn(" no processing for %s response", bare.c_str());
    }
    return nullptr;
}

// Reached when start is called on a session that is already running. SearchSession::start has
// stored the service pointer by then, but the state and the data stay as they are.
SearchSession::State* SearchSession::State::startFTS() {
    m_stateLog.warn("no processing for startFTS");
    return nullptr;
}

// No state overrides this, so stopping works from everywhere, even in the middle of a set-up or a
// cancel. Down itself also returns Down, which transit treats as an ordinary exit and enter.
SearchSession::State* SearchSession::State::stopFTS() {
    m_stateLog.debug("stopFTS");
    m_session.initialiseData();
    return m_session.m_down.get();
}

// In every state but Initial the input is already open, being opened or closed, or the service is
// down. The caller still gets its answer so that it isn't left waiting.
SearchSession::State* SearchSession::State::StartFreeTextSearchInput(
    Call<FreeTextSearch::StartFreeTextSearchInputRecord> call) {
    m_stateLog.debug(" no processing, only result sent for StartFreeTextSearchInput");
    answer(call);
    return nullptr;
}

// Applies to Down, Initial and Wait4DeleteSearchHandle, the states in which no search can be set
// up or queued.
SearchSession::State* SearchSession::State::RequestFreeTextSearchResults(
    Call<FreeTextSearch::RequestFreeTextSearchResultsRecord> call) {
    m_stateLog.debug(" no processing, only result sent for RequestFreeTextSearchResults");
    // Not taken up: the next request starts the search instead of paging old results.
    m_session.m_searchContext->m_changed = true;
    answer(call);
    return nullptr;
}

// Shared by all states. Only a search last reported as SEARCHING needs a cancel in the engine;
// otherwise there is nothing to stop and the cancel page is sent at once.
SearchSession::State* SearchSession::State::RequestFreeTextSearchCancel(
    Call<FreeTextSearch::RequestFreeTextSearchCancelRecord> call) {
    m_stateLog.debug("State:cancel:RequestFreeTextSearchCancel status : %s",
                     engineStatusLog(m_session.m_ftsStatus).c_str());
    answer(call);
    // Also withdraws a search that is only waiting. If the user cancels while the handle is still
    // being created, its arrival leads to Idle and not to a set-up.
    m_session.m_searchPending = false;
    if (m_session.m_ftsStatus == efts::SEARCHING) {
        m_stateLog.debug("cancel search");
        return m_session.m_wait4Cancel.get();
    }
    m_session.m_isCancelFinish = true;
    m_session.sendCancelPage();
    return nullptr;
}

// Closes the search input from any state. The handle stays in the context until the engine has
// answered the deletion, and Wait4DeleteSearchHandle then clears the data. With no handle there is
// nothing to delete, and the session goes directly to Initial.
SearchSession::State* SearchSession::State::LeaveFreeTextSearchInput(
    Call<FreeTextSearch::LeaveFreeTextSearchInputRecord> call) {
    const std::uint8_t handle = m_session.m_searchContext->m_ftsSearchHandle;
    m_session.m_searchPending = false;
    if (handle != 0) {
        m_stateLog.debug("-> [PL:DeleteFtsSearchHandle] (ftsSearchHandle:%u)", handle);
        m_session.m_freeTextSearch->deleteFtsSearchHandle(handle, nullptr);
        answer(call);
        return m_session.m_wait4DeleteSearchHandle.get();
    }
    m_stateLog.error(" ftsSearchHandle is invalid");
    answer(call);
    return m_session.m_initial.get();
}

// Only sends the request; the call is answered before the details are there. DETAILS_TOKEN keeps
// this request apart from the one made by SetLocationWithFreeTextSearchResult.
SearchSession::State* SearchSession::State::RequestFreeTextSearchResultDetails(
    Call<FreeTextSearch::RequestFreeTextSearchResultDetailsRecord> call) {
    m_session.requestLocationDetails(call->m_Argument.locationInfo.index, DETAILS_TOKEN);
    answer(call);
    return nullptr;
}

SearchSession::State* SearchSession::State::SetLocationWithFreeTextSearchResult(
    Call<FreeTextSearch::SetLocationWithFreeTextSearchResultRecord> call) {
    // Taken as a copy, so the item stays valid for the two calls below whatever happens to the
    // result list.
    const FtsResultItem item = m_session.m_resultList->getItem(call->m_Argument.locationInfo.index);
    m_session.handOver(item, m_stateLog);
    // The location is handed over first with what the list already knows. The details follow later
    // under HANDOVER_TOKEN, so they don't overwrite the item remembered for a plain details
    // request.
    m_session.requestLocationDetails(item.ItemId, HANDOVER_TOKEN);
    answer(call);
    return nullptr;
}

SearchSession::State* SearchSession::State::onCreateFtsSearchHandle(Handle handle) {
    m_stateLog.debug("<- PL onCreateFtsSearchHandle (ftsSearchHandle=%u)", handle);
    m_stateLog.warn(" no processing for CreateFtsSearchHandle response");
    return nullptr;
}
SearchSession::State* SearchSession::State::onCreateFtsSearchHandleError(std::int32_t errCode) {
    return unexpected("onCreateFtsSearchHandleError", true, &errCode);
}
SearchSession::State* SearchSession::State::onDeleteFtsSearchHandle() {
    return unexpected("onDeleteFtsSearchHandle", false);
}
SearchSession::State* SearchSession::State::onDeleteFtsSearchHandleError(std::int32_t errCode) {
    return unexpected("onDeleteFtsSearchHandleError", true, &errCode);
}
SearchSession::State* SearchSession::State::onSetSource() { return unexpected("onSetSource", false); }
SearchSession::State* SearchSession::State::onSetSourceError() {
    return unexpected("onSetSourceError", true);
}
SearchSession::State* SearchSession::State::onSetCountry() {
    return unexpected("onSetCountry", false);
}
SearchSession::State* SearchSession::State::onSetCountryError() {
    return unexpected("onSetCountryError", true);
}
SearchSession::State* SearchSession::State::onSetSearchOption() {
    return unexpected("onSetSearchOption", false);
}
SearchSession::State* SearchSession::State::onSetSearchOptionError(std::int32_t errCode) {
    return unexpected("onSetSearchOptionError", true, &errCode);
}
SearchSession::State* SearchSession::State::onSetCenter() { return unexpected("onSetCenter", false); }
SearchSession::State* SearchSession::State::onSetCenterError() {
    return unexpected("onSetCenterError", true);
}
SearchSession::State* SearchSession::State::onStartFtsSearch() {
    return unexpected("onStartFtsSearch", false);
}
SearchSession::State* SearchSession::State::onStartFtsSearchError(std::int32_t errCode) {
    return unexpected("onStartFtsSearchError", true, &errCode);
}
SearchSession::State* SearchSession::State::onCancelFtsSearch() {
    return unexpected("onCancelFtsSearch", false);
}
SearchSession::State* SearchSession::State::onCancelFtsSearchError(std::int32_t errCode) {
    return unexpected("onCancelFtsSearchError", true, &errCode);
}
SearchSession::State* SearchSession::State::onGetDetailsExError(std::int32_t errCode) {
    return unexpected("onGetDetailsExError", true, &errCode);
}
// Used by the states without an active search. m_ftsStatus is deliberately left untouched here, so
// a status that arrives during a set-up doesn't count for the search being prepared.
SearchSession::State* SearchSession::State::onFtsStatus(Handle handle, std::int32_t status) {
    m_stateLog.debug("<- PL onFtsStatus (ftsSearchHandle:%u, status:%s)", handle,
                     engineStatusLog(status).c_str());
    m_stateLog.warn(" no processing for FtsStatus response");
    return nullptr;
}
SearchSession::State* SearchSession::State::onFtsStatusError() {
    return unexpected("onFtsStatusError", true);
}
// The stored size isn't updated, so the next notification in a state that handles lists is still
// compared with the last size that was really processed.
SearchSession::State* SearchSession::State::onResultListChanged(Handle handle, std::uint32_t size) {
    m_stateLog.debug("<- PL onResultListChanged (ftsSearchHandle:%u, resultListSize:%u,previousListSize:%u)",
                     handle, size, m_session.m_resultListSize);
    m_stateLog.warn(" no processing for onResultListChanged");
    return nullptr;
}
SearchSession::State* SearchSession::State::onResultListChangedError() {
    return unexpected("onResultListChangedError", true);
}

// -- The session ----------------------------------------------------------------------------

SearchSession::SearchSession(const qz::core::ResourcesBinder& binder, SearchContext& context,
                             ResultList& resultList, const SearchSources& sources,
                             ISearchPublisher& publisher,
                             std::function<std::string(double)> formatDistance)
    : IListenerAdaptor(binder),
      m_logContext(typeid(SearchSession)),
      m_searchContext(&context),
      m_resultList(&resultList),
      m_sources(sources),
      m_publisher(publisher),
      m_formatDistance(std::move(formatDistance)),
      m_down(new Down(*this)),
      m_initial(new Initial(*this)),
      m_idle(new Idle(*this)),
      m_wait4Start(new Wait4Start(*this)),
      m_wait4Cancel(new Wait4Cancel(*this)),
      m_wait4SetSearchContext(new Wait4SetSearchContext(*this)),
      m_wait4Results(new Wait4Results(*this)),
      m_wait4CreateSearchHandle(new Wait4CreateSearchHandle(*this)),
      m_wait4DeleteSearchHandle(new Wait4DeleteSearchHandle(*this)) {}

// The current state gets its exit while all members still exist. The pointer is then cleared
// because it doesn't own the state, and the forwarding methods treat null as "not started".
SearchSession::~SearchSession() {
    if (m_currentState != nullptr) m_currentState->exit();
    m_currentState = nullptr;
}

// Returns a reference, so the empty name used before the first start has to outlive the call and
// is static.
const std::string& SearchSession::currentStateName() const {
    static const std::string none;
    return m_currentState != nullptr ? m_currentState->name() : none;
}

// Reads the current state's name without a check. Callers must make sure that the session has been
// started.
void SearchSession::trace(const char* event, bool error) const {
    if (error) {
        traceLog().error("* %s:%s", m_currentState->name().c_str(), event);
    } else {
        traceLog().verbose("* %s:%s", m_currentState->name().c_str(), event);
    }
}

// The only place that changes state once the session has started. Null means "stay". Returning the
// current state is not the same thing: it runs exit and enter again, which matters for states that
// send a request in enter().
void SearchSession::transit(State* next) {
    if (next == nullptr || m_currentState == nullptr) return;
    traceLog().debug("* %s->%s", m_currentState->name().c_str(), next->name().c_str());
    State* old = m_currentState;
    // The new state is in place before exit and enter run, so an event raised by either of them is
    // already delivered to it.
    m_currentState = next;
    old->exit();
    // If exit() has itself caused another transition, the state chosen here is no longer current,
    // and entering it would send requests on behalf of the wrong state.
    if (m_currentState == next) next->enter();
}

void SearchSession::start(EngineFts* service) {
    m_logContext.debug("start");
    m_freeTextSearch = service;
    // Only the first start has no state yet. Down is then entered by hand, since transit does
    // nothing without a current state. After a stop the session is already in Down and goes
    // straight on to startFTS.
    if (m_currentState == nullptr) {
        traceLog().debug("* SearchSession:started with initial state %s", m_down->name().c_str());
        m_currentState = m_down.get();
        m_currentState->enter();
    }
    transit(m_currentState->startFTS());
}

void SearchSession::stop() {
    m_logContext.debug("stop");
    if (m_freeTextSearch == nullptr || m_currentState == nullptr) return;
    // The listener is removed first so that the session no longer receives engine callbacks while
    // it is being taken down. Unsubscribing comes before the transition, because stopFTS resets
    // the data but not the subscriptions.
    m_freeTextSearch->removeListener(this);
    if (m_subscribed) unsubscribeNotifications();
    transit(m_currentState->stopFTS());
}

bool SearchSession::subscribesNotifications() const {
    // Without the notifications no search ever ends: the shipped configuration switches them on.
    return qz::base::config::Configuration::getSection("IVI_REG_ENABLE")
        .getValue("fts")
        .asBool(0, false);
}

void SearchSession::unsubscribeNotifications() {
    if (!m_subscribed || m_freeTextSearch == nullptr) return;
    m_freeTextSearch->unsubscribeFtsStatus();
    m_freeTextSearch->unsubscribeResultListChanged();
    m_subscribed = false;
}

// Resets the session's own data and sends nothing to the engine. The service pointer and
// m_subscribed are left alone, so a caller that ends a subscription has to do so itself.
void SearchSession::initialiseData() {
    m_logContext.debug(" initialising data");
    m_startIndex = 0;
    m_numElements = 0;
    m_ftsStatus = efts::NOT_STARTED;
    m_resultListSize = 0;
    m_searchPending = false;
    m_searchContext->reset();
    m_resultList->items.clear();
}

// Shared by Wait4Start and Wait4Results for a request that arrives during a running search. It
// notes the window, marks the new search as pending and returns Wait4Cancel, whose enter() sends
// the cancel. The set-up follows once the engine reports the old search as ended.
SearchSession::State* SearchSession::supersede(
    const char* line, Call<FreeTextSearch::RequestFreeTextSearchResultsRecord> call,
    const common::BLLogContext& log) {
    m_startIndex = call->m_Argument.startIndex;
    m_numElements = call->m_Argument.numElements;
    log.debug("%s", line);
    m_searchPending = true;
    answer(call);
    return m_wait4Cancel.get();
}

void SearchSession::sendStartFtsSearch() {
    m_logContext.debug(" deleting internal result list");
    m_resultList->items.clear();
    // The size must go back to zero along with the list. If the last search had 20 results and the
    // new one also reports 20, resultListChanged would otherwise see no change and never fetch
    // them.
    m_resultListSize = 0;
    m_logContext.debug("-> [PL:StartFtsSearch] (ftsSearchHandle:%u, SearchString:%s, SortOrder:%s)",
                       m_searchContext->m_ftsSearchHandle,
                       common::sizeOf(m_searchContext->m_searchString).c_str(),
                       engineValueLog(m_searchContext->engineSortOrder()).c_str());
    // Text and sort order are read only now, at the end of the set-up, so a text changed while the
    // parameters were being sent is the one searched for.
    m_freeTextSearch->startFtsSearch(m_searchContext->m_ftsSearchHandle,
                                     m_searchContext->m_searchString,
                                     m_searchContext->engineSortOrder(), nullptr);
}

// The position source is optional. Without one a default position is returned, and sendSetCenter
// checks it like any other.
qz::nav::geo::GeoPos SearchSession::carPosition(const common::BLLogContext& log) const {
    log.debug("<-> BL getCurrentPosition()");
    return m_sources.currentPosition ? m_sources.currentPosition() : qz::nav::geo::GeoPos();
}

// Prefers the centre from the context and falls back to the car's position. The result tells the
// caller whether a usable centre was found, not whether the engine accepted it; that comes with
// onSetCenter.
bool SearchSession::sendSetCenter() {
    qz::nav::geo::GeoPos centre = m_searchContext->m_searchCenter;
    bool valid = true;
    // Only both coordinates being zero means "not set". A place on the equator or on the prime
    // meridian, such as longitude 0 with latitude 51, is a valid centre.
    if (centre.longitude == 0 && centre.latitude == 0) {
        m_logContext.warn(" invalid search center position, searching around current car position");
        centre = carPosition(m_logContext);
        m_logContext.debug(" PositionController returned CCP:%s", common::positionKind(centre));
        valid = centre.longitude != 0 || centre.latitude != 0;
    }
    m_logContext.debug(" send set center to PL for search");
    m_logContext.debug("-> [PL:SetCenter] (Location:%s)", common::positionKind(centre));
    m_freeTextSearch->setCenter(m_searchContext->m_ftsSearchHandle, centre.getLatitude(),
                                centre.getLongitude(), nullptr);
    return valid;
}

// Fetches a window from the list the engine already holds and starts no new search. With resend
// the arguments are ignored: if 20 and 10 are stored, a call with 0, 5 and true asks for 10
// elements from index 20 again.
void SearchSession::requestFreeTextSearchResults(std::uint32_t startIndex,
                                                 std::uint32_t numElements, bool resend) {
    m_logContext.debug(" requestFreeTextSearchResults (startIndex:%u, numElements:%u, resend:%d)",
                       startIndex, numElements, resend ? 1 : 0);
    m_isCancelFinish = false;
    if (!resend) {
        m_startIndex = startIndex;
        m_numElements = numElements;
    }
    if (m_searchContext->m_ftsSearchHandle == 0 || m_freeTextSearch == nullptr) {
        m_logContext.error(" ftsSearchHandle is invalid");
        return;
    }
    // Both a window and a known result count are needed. If either is zero, there is nothing to
    // ask the engine for and empty result infos are published instead.
    if (m_numElements != 0 && m_resultListSize != 0) {
        m_logContext.debug("    using populated PL result list");
        m_logContext.debug("-> [PL:RequestResultList] (ftsSearchHandle:%u, startIndex:%u, numElements:%u)",
                           m_searchContext->m_ftsSearchHandle, m_startIndex, m_numElements);
        m_freeTextSearch->requestResultList(m_searchContext->m_ftsSearchHandle, m_startIndex,
                                            m_numElements, nullptr);
        return;
    }
    m_logContext.debug("    no results have been found yet");
    sendEmptyResultInfos(true);
}

// Turns a list notification into a request for the current window, but only if the size has
// changed. For sizes 12, 12, 0, 12 after a fresh start, the first and the last 12 each send a
// request; the repeated 12 and the 0 send none.
void SearchSession::resultListChanged(Handle handle, std::uint32_t size,
                                      const common::BLLogContext& log) {
    log.debug("<- PL onResultListChanged (ftsSearchHandle:%u, resultListSize:%u, previousListSize:%u)",
              handle, size, m_resultListSize);
    if (handle != m_searchContext->m_ftsSearchHandle) {
        log.debug(" other ftsSearchHandle, ignoring data");
        return;
    }
    if (size == m_resultListSize) {
        log.debug(" new resultListSize is unchanged (results will not be requested)");
        return;
    }
    log.debug(" resultListSize has changed");
    // Stored before the check for zero, so that an emptied list is remembered and the same number
    // of results coming back later counts as a change.
    m_resultListSize = size;
    if (size == 0) {
        log.debug(" resultList is empty (results can not be requested)");
        return;
    }
    log.debug("-> [PL:RequestResultList] (ftsSearchHandle:%u, startIndex:%u, numElements:%u)",
              handle, m_startIndex, m_numElements);
    m_freeTextSearch->requestResultList(handle, m_startIndex, m_numElements, nullptr);
}

// Records the engine status for the session's own handle and returns true only in that case. The
// stored status is what RequestFreeTextSearchCancel looks at, so a status from another handle must
// not get in.
bool SearchSession::trackStatus(Handle handle, std::int32_t status,
                                const common::BLLogContext& log) {
    log.debug("<- PL onFtsStatus (ftsSearchHandle:%u, status:%s)", handle,
              engineStatusLog(status).c_str());
    if (handle != m_searchContext->m_ftsSearchHandle) {
        log.debug(" other ftsSearchHandle, ignoring data");
        return false;
    }
    m_ftsStatus = status;
    // Reports "nothing yet" while a search runs and also when it ends without results. As soon as
    // a list size is known this stops, so the empty infos don't replace results already found.
    if (status != efts::NOT_STARTED && m_resultListSize == 0) {
        log.debug(" no results have been found (yet)");
        sendEmptyResultInfos();
    }
    return true;
}

void SearchSession::requestLocationDetails(std::uint32_t itemId, std::uintptr_t token) {
    const FtsResultItem item = m_resultList->getItem(itemId);
    // The item is remembered per token because the reply comes later, when the result list may
    // have been cleared. A second request with the same token replaces the item of the first.
    m_detailsItem[token] = item;
    m_logContext.debug(" ... requesting details for location (asynchronously)");
    m_logContext.debug("-> [PL:GetDetailsEx] (itemId:%u, source:%s, type:%s)", item.ItemId,
                       engineValueLog(item.SourceValue).c_str(),
                       engineValueLog(item.TypeValue).c_str());
    // The token travels as the ticket, which the engine hands back in onGetDetailsEx. It is a
    // plain number in pointer form and must never be dereferenced.
    m_freeTextSearch->getDetailsEx({{item.ItemId, item.SourceValue, item.TypeValue}},
                                   reinterpret_cast<Ticket>(token));
}

// -- Engine events --------------------------------------------------------------------------

void SearchSession::onCreateFtsSearchHandle(Ticket, Handle handle) {
    // This and the following callbacks only pass an engine event to the handler of the current
    // state. The ticket is dropped because these requests are sent with a null one; the current
    // state alone decides what a reply means.
    engineEvent("onCreateFtsSearchHandle", false, &State::onCreateFtsSearchHandle, handle);
}
void SearchSession::onCreateFtsSearchHandleError(Ticket, std::int32_t errCode) {
    engineEvent("onCreateFtsSearchHandleError", true, &State::onCreateFtsSearchHandleError, errCode);
}
void SearchSession::onDeleteFtsSearchHandle(Ticket) {
    engineEvent("onDeleteFtsSearchHandle", false, &State::onDeleteFtsSearchHandle);
}
void SearchSession::onDeleteFtsSearchHandleError(Ticket, std::int32_t errCode) {
    engineEvent("onDeleteFtsSearchHandleError", true, &State::onDeleteFtsSearchHandleError, errCode);
}
void SearchSession::onSetCountry(Ticket) {
    engineEvent("onSetCountry", false, &State::onSetCountry);
}
void SearchSession::onSetCountryError(Ticket) {
    engineEvent("onSetCountryError", true, &State::onSetCountryError);
}
void SearchSession::onSetSource(Ticket) { engineEvent("onSetSource", false, &State::onSetSource); }
void SearchSession::onSetSourceError(Ticket) {
    engineEvent("onSetSourceError", true, &State::onSetSourceError);
}
void SearchSession::onStartFtsSearch(Ticket) {
    engineEvent("onStartFtsSearch", false, &State::onStartFtsSearch);
}
void SearchSession::onStartFtsSearchError(Ticket, std::int32_t errCode) {
    engineEvent("onStartFtsSearchError", true, &State::onStartFtsSearchError, errCode);
}
void SearchSession::onCancelFtsSearch(Ticket) {
    engineEvent("onCancelFtsSearch", false, &State::onCancelFtsSearch);
}
void SearchSession::onCancelFtsSearchError(Ticket, std::int32_t errCode) {
    engineEvent("onCancelFtsSearchError", true, &State::onCancelFtsSearchError, errCode);
}
void SearchSession::onRequestResultList(Ticket, std::int32_t status, std::uint32_t size,
                                        const pellium::fts::FtsResultItems& items) {
    // The check has to come before trace, which reads the name of the current state. An event that
    // arrives before the first start is dropped.
    if (m_currentState == nullptr) return;
    trace("onRequestResultList", false);
    transit(m_currentState->onRequestResultList(status, size, items));
}
void SearchSession::onRequestResultListError(Ticket, std::int32_t errCode) {
    engineEvent("onRequestResultListError", true, &State::onRequestResultListError, errCode);
}
void SearchSession::onGetDetailsEx(Ticket ticket, const pellium::fts::FtsDetails& details) {
    if (m_currentState == nullptr) return;
    trace("onGetDetailsEx", false);
    // Here the ticket is passed on, as it carries the token that tells a details request from a
    // handover.
    transit(m_currentState->onGetDetailsEx(ticket, details));
}
void SearchSession::onGetDetailsExError(Ticket, std::int32_t errCode) {
    engineEvent("onGetDetailsExError", true, &State::onGetDetailsExError, errCode);
}
void SearchSession::onSetSearchOption(Ticket) {
    engineEvent("onSetSearchOption", false, &State::onSetSearchOption);
}
void SearchSession::onSetSearchOptionError(Ticket, std::int32_t errCode) {
    engineEvent("onSetSearchOptionError", true, &State::onSetSearchOptionError, errCode);
}
void SearchSession::onSetCenter(Ticket) { engineEvent("onSetCenter", false, &State::onSetCenter); }
void SearchSession::onSetCenterError(Ticket) {
    engineEvent("onSetCenterError", true, &State::onSetCenterError);
}
void SearchSession::onFtsStatus(Handle handle, std::int32_t status) {
    engineEvent("onFtsStatus", false, &State::onFtsStatus, handle, status);
}
void SearchSession::onFtsStatusError() {
    engineEvent("onFtsStatusError", false, &State::onFtsStatusError);
}
void SearchSession::onResultListChanged(Handle handle, std::uint32_t size) {
    engineEvent("onResultListChanged", false, &State::onResultListChanged, handle, size);
}
void SearchSession::onResultListChangedError() {
    engineEvent("onResultListChangedError", false, &State::onResultListChangedError);
}

// Sources, sort orders, statuses and types share one switch, which compiles only while all their
// values differ. That is why a bare number is enough to find its name. An unknown value gives an
// empty text, never null.
const char* SearchSession::engineValueText(std::int32_t value) {
    switch (value) {
        case efts::SOURCE_DEFAULT: return "SOURCE_DEFAULT";
        case efts::SOURCE_LOCAL_POI_DATA: return "SOURCE_LOCAL_POI_DATA";
        case efts::SOURCE_LOCAL_ADDRESS_DATA: return "SOURCE_LOCAL_ADDRESS_DATA";
        case efts::SOURCE_ADDRESSBOOK: return "SOURCE_ADDRESSBOOK";
        case efts::SOURCE_ONLINE: return "SOURCE_ONLINE";
        case efts::SOURCE_CONNECTEDDEVICE: return "SOURCE_CONNECTEDDEVICE";
        case efts::SOURCE_ALL: return "SOURCE_ALL";
        case efts::SORT_DEFAULT: return "SORT_DEFAULT";
        case efts::SORT_BY_DISTANCE: return "SORT_BY_DISTANCE";
        case efts::SORT_BY_NAME: return "SORT_BY_NAME";
        case efts::SORT_BY_RELEVANCE: return "SORT_BY_RELEVANCE";
        case efts::SORT_RESERVED: return "SORT_RESERVED";
        case efts::NOT_STARTED: return "NOT_STARTED";
        case efts::SEARCHING: return "SEARCHING";
        case efts::FINISHED: return "FINISHED";
        case efts::CANCELLED: return "CANCELLED";
        case efts::STATUS_RESERVED: return "STATUS_RESERVED";
        case efts::TYPE_UNKNOWN: return "TYPE_UNKNOWN";
        case efts::TYPE_ADDRESS: return "TYPE_ADDRESS";
        case efts::TYPE_POI: return "TYPE_POI";
        case efts::TYPE_RESERVED: return "TYPE_RESERVED";
        default: return "";
    }
}

// Passes the number along with the text, because the text is empty for a value the switch doesn't
// know.
std::string SearchSession::engineValueLog(std::int32_t value) {
    return SearchContext::nameOrNumber(engineValueText(value), value);
}

// A status of 0 is logged as STATUS_RESERVED. This affects the log text only; trackStatus stores
// the value as the engine sent it.
std::string SearchSession::engineStatusLog(std::int32_t status) {
    return engineValueLog(status == 0 ? efts::STATUS_RESERVED : status);
}

}  // namespace fts
}  // namespace mgr
}  // namespace bl
