// Construction, lifecycle and engine connection of the free-text search controller, and the
// operations of FreeTextSearch.

#include "fts/BLFreeTextSearchController.h"

#include "common/LifecycleNumbers.h"

#include <ctime>

namespace bl {
namespace mgr {
namespace fts {

namespace {
template <class Enum>
std::int32_t number(Enum value) {
    return static_cast<std::int32_t>(value);
}
}  // namespace

BLFreeTextSearchController::BLFreeTextSearchController(const qz::core::ResourcesBinder& binder,
                                                       main::IInterfaceFactory* interfaceFactory,
                                                       ILifecycleProvider* lifecycleProvider,
                                                       const SearchSources& sources)
    : m_interfaceFactory(interfaceFactory),
      m_lifecycleProvider(lifecycleProvider),
      m_logContext(typeid(BLFreeTextSearchController)),
      m_searchContext(sources),
      m_searchSession(binder, m_searchContext, m_resultList, sources, *this,
                      lifecycleProvider != nullptr
                          ? std::function<std::string(double)>([lifecycleProvider](double cm) {
                                return lifecycleProvider->formatDistance(cm);
                            })
                          : std::function<std::string(double)>()),
      m_connector(this, binder.getAgent()),
      m_utcTime(sources.utcTime ? sources.utcTime
                                : std::function<std::int64_t()>([] { return std::int64_t(std::time(nullptr)); })) {
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    reportState(lcm::OPERATION_STATE_INITIAL);
}

BLFreeTextSearchController::~BLFreeTextSearchController() {
    m_connector.disconnect();
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

void BLFreeTextSearchController::reportState(std::int32_t state) {
    m_state = state;
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->setClientOperationState(getClientName(), state);
}

void BLFreeTextSearchController::start() {
    m_logContext.debug("<- LC start");
    m_freeTextSearch = m_interfaceFactory != nullptr ? m_interfaceFactory->getFreeTextSearch() : nullptr;
    if (m_freeTextSearch == nullptr) {
        // Without the engine's search the controller stays below UP; operations are refused.
        m_logContext.error("start: fts::FreeTextSearch not available");
        return;
    }
    m_connector.addListener(m_freeTextSearch, &m_searchSession);
    m_logContext.debug("start: connect Listeners");
    m_connector.connect();
}

void BLFreeTextSearchController::onConnectionChanged(bool allConnected) {
    m_logContext.debug("onConnectionChanged: %s", allConnected ? "true" : "false");
    if (allConnected) {
        if (m_freeTextSearch == nullptr) return;
        m_logContext.debug("start");
        m_searchSession.start(m_freeTextSearch);
        reportState(lcm::OPERATION_STATE_UP);
        return;
    }
    if (m_state == lcm::OPERATION_STATE_STOPPING || m_state == lcm::OPERATION_STATE_DOWN) return;
    m_logContext.error("Pellium was disconnected during state: %d stopping controller now!",
                       static_cast<int>(m_state));
    stop(0);
}

void BLFreeTextSearchController::stop(int emergency) {
    (void)emergency;
    m_logContext.debug("<- LC stop");
    reportState(lcm::OPERATION_STATE_STOPPING);
    m_searchSession.stop();
    m_connector.disconnect();
    reportState(lcm::OPERATION_STATE_DOWN);
}

void BLFreeTextSearchController::onSystemStateChanged(const std::int32_t& state) {
    m_logContext.debug("<- LC onSystemStateChanged (state:%d)", state);
    // A stop broadcast to all makes a later engine disconnect part of the stop, not a fault.
    m_state = state;
}

void BLFreeTextSearchController::publishResultInfos(const LocationInfos::LocationInfos& page) {
    FreeTextSearchResultInfosRecord::status_type value;
    value.locationInfos = page;
    setAttributeFreeTextSearchResultInfos(value);
}

void BLFreeTextSearchController::publishResultDetails(const LocationDetailInfos& details) {
    FreeTextSearchResultDetailsRecord::status_type value;
    value.locationDetailInfos = details;
    setAttributeFreeTextSearchResultDetails(value);
}

template <class Record>
void BLFreeTextSearchController::toSession(
    const char* event,
    SearchSession::State* (SearchSession::State::*handler)(SearchSession::Call<Record>),
    Call<Record> call) {
    if (!m_searchSession.hasState()) {
        m_logContext.error(" %s: the search is not started", event);
        qz::comm::failCall(call);
        return;
    }
    m_searchSession.deliver(event, handler, std::move(call));
}

template <class Record>
bool BLFreeTextSearchController::knownEntry(Call<Record>& call) {
    const std::uint32_t index = call->m_Argument.locationInfo.index;
    if (m_resultList.contains(index)) return true;
    m_logContext.error(" entry with index %u not found in result list", index);
    qz::comm::failCall(call);
    return false;
}

// -- Operations -----------------------------------------------------------------------------

void BLFreeTextSearchController::GetVersion(Call<GetVersionRecord> call) {
    m_logContext.debug("ERROR: GetVersion not implemented");
    qz::comm::succeedCall(call, GetVersionRecord::result_type());
}

void BLFreeTextSearchController::StartFreeTextSearchInput(
    Call<StartFreeTextSearchInputRecord> call) {
    const auto& arg = call->m_Argument;
    m_logContext.debug(
        "<- MW StartFreeTextSearchInput (FreeTextSearchType:%s, LocationSearchScope type:%s, "
        "waypointIndex:%u, LocationSearchSource:%s, LocationContext hmiContext:%d, appId:%d, "
        "inputInstanceNumber:%u)",
        SearchContext::searchTypeName(number(arg.searchType)),
        SearchContext::scopeTypeName(number(arg.searchScope.type)), arg.searchScope.waypointIndex,
        SearchContext::searchSourceName(number(arg.searchSource)), number(arg.context.hmiContext),
        number(arg.context.appId), arg.context.inputInstanceNumber);
    m_searchContext.setSearchType(arg.searchType);
    m_searchContext.setSearchScope(arg.searchScope);
    m_searchContext.setSearchSource(arg.searchSource);
    m_searchContext.setContext(arg.context);
    m_searchContext.logContext();
    toSession("StartFreeTextSearchInput", &SearchSession::State::StartFreeTextSearchInput,
              std::move(call));
}

void BLFreeTextSearchController::SetFreeTextSearchString(Call<SetFreeTextSearchStringRecord> call) {
    const std::string& text = call->m_Argument.searchString;
    m_logContext.debug("<- MW SetFreeTextSearchString (searchString:<%zu bytes>)", text.size());
    m_logContext.verbose("<- MW SetFreeTextSearchString (searchString:'%s')", text.c_str());
    // A text the XML parser could not take safely is refused whole; the context keeps its text.
    if (!ParserSearchString::acceptable(text)) {
        m_logContext.error(" search string refused: longer than %zu bytes or nested deeper than %d",
                           ParserSearchString::kMaxLength, ParserSearchString::kMaxDepth);
        qz::comm::failCall(call);
        return;
    }
    m_searchContext.setSearchString(text);
    // The context's text (converted, or taken out of its XML form) is what the user searched
    // for; clearing the field leaves no empty entry.
    if (!m_searchContext.m_searchString.empty()) {
        m_inputHistory.record(m_searchContext.m_searchString, static_cast<std::int32_t>(m_utcTime()));
    }
    qz::comm::succeedCallNoResult(call);
}

void BLFreeTextSearchController::SetFreeTextSearchScope(Call<SetFreeTextSearchScopeRecord> call) {
    m_logContext.debug("<- MW SetFreeTextSearchScope (searchScope:%s)",
                       SearchContext::scopeTypeName(number(call->m_Argument.searchScope.type)));
    m_searchContext.setSearchScope(call->m_Argument.searchScope);
    qz::comm::succeedCallNoResult(call);
}

void BLFreeTextSearchController::SetFreeTextSearchSource(Call<SetFreeTextSearchSourceRecord> call) {
    m_logContext.debug("<- MW SetFreeTextSearchSource (searchSource:%s)",
                       SearchContext::searchSourceName(number(call->m_Argument.searchSource)));
    m_searchContext.setSearchSource(call->m_Argument.searchSource);
    qz::comm::succeedCallNoResult(call);
}

void BLFreeTextSearchController::SetFreeTextSearchSortOrder(
    Call<SetFreeTextSearchSortOrderRecord> call) {
    m_logContext.debug("<- MW SetFreeTextSearchSortOrder (sortOrder:%s)",
                       SearchContext::sortOrderName(number(call->m_Argument.sortOrder)));
    m_searchContext.setSortOrder(call->m_Argument.sortOrder);
    qz::comm::succeedCallNoResult(call);
}

void BLFreeTextSearchController::RequestFreeTextSearchResults(
    Call<RequestFreeTextSearchResultsRecord> call) {
    const auto& arg = call->m_Argument;
    m_logContext.debug("<- MW RequestFreeTextSearchResults (startIndex:%u, numElements:%u, filterType:%s)",
                       arg.startIndex, arg.numElements,
                       SearchContext::searchTypeName(number(arg.filterType)));
    m_searchContext.setSearchType(arg.filterType);
    m_logContext.debug(" search context changed:%d", m_searchContext.m_changed ? 1 : 0);
    if (m_searchContext.m_changed) {
        m_logContext.debug(" starting a new search");
        m_searchContext.m_changed = false;
        toSession("RequestFreeTextSearchResults", &SearchSession::State::RequestFreeTextSearchResults,
                  std::move(call));
        return;
    }
    m_logContext.debug(" requesting results from current search");
    m_searchSession.requestFreeTextSearchResults(arg.startIndex, arg.numElements, false);
    qz::comm::succeedCallNoResult(call);
}

void BLFreeTextSearchController::RequestFreeTextSearchResultDetails(
    Call<RequestFreeTextSearchResultDetailsRecord> call) {
    m_logContext.debug("<- MW RequestFreeTextSearchResultDetails (LocationInfo index:%u)",
                       call->m_Argument.locationInfo.index);
    if (!knownEntry(call)) return;
    toSession("RequestFreeTextSearchResultDetails",
              &SearchSession::State::RequestFreeTextSearchResultDetails, std::move(call));
}

void BLFreeTextSearchController::SetLocationWithFreeTextSearchResult(
    Call<SetLocationWithFreeTextSearchResultRecord> call) {
    m_logContext.debug("<- MW SetLocationWithFreeTextSearchResult (LocationInfo index:%u)",
                       call->m_Argument.locationInfo.index);
    if (!knownEntry(call)) return;
    toSession("SetLocationWithFreeTextSearchResult",
              &SearchSession::State::SetLocationWithFreeTextSearchResult, std::move(call));
}

void BLFreeTextSearchController::UndoFreeTextSearchElementSelection(
    Call<UndoFreeTextSearchElementSelectionRecord> call) {
    m_logContext.debug("<- MW UndoFreeTextSearchElementSelection");
    m_logContext.debug(" requesting results from current search");
    m_searchSession.requestFreeTextSearchResults(0, 0, true);
    qz::comm::succeedCallNoResult(call);
}

void BLFreeTextSearchController::LeaveFreeTextSearchInput(Call<LeaveFreeTextSearchInputRecord> call) {
    m_logContext.debug("<- MW LeaveFreeTextSearchInput");
    toSession("LeaveFreeTextSearchInput", &SearchSession::State::LeaveFreeTextSearchInput,
              std::move(call));
}

void BLFreeTextSearchController::RequestFreeTextSearchCancel(
    Call<RequestFreeTextSearchCancelRecord> call) {
    m_logContext.debug(" requesting Cancel");
    toSession("RequestFreeTextSearchCancel", &SearchSession::State::RequestFreeTextSearchCancel,
              std::move(call));
    m_searchContext.m_changed = true;
}

void BLFreeTextSearchController::ClearFreeTextSearchHistory(
    Call<ClearFreeTextSearchHistoryRecord> call) {
    m_inputHistory.clear();
    qz::comm::succeedCallNoResult(call);
}

void BLFreeTextSearchController::CustomSearchHistory(Call<CustomSearchHistoryRecord> call) {
    CustomSearchHistoryRecord::result_type result;
    result.historyInfos = m_inputHistory.matching(call->m_Argument.matchText);
    qz::comm::succeedCall(call, result);
}

bool BLFreeTextSearchController::getFtsItemByIndex(std::uint32_t position, FtsResultItem& item) {
    m_logContext.debug("<- BL getFtsItemByIndex (index:%u)", position);
    if (position >= m_resultList.items.size()) return false;
    item = m_resultList.items[position];
    m_logContext.debug(" Result ItemId=%u, SourceValue=%s, TypeValue=%s", item.ItemId,
                       SearchSession::engineValueText(item.SourceValue),
                       SearchSession::engineValueText(item.TypeValue));
    return true;
}

}  // namespace fts
}  // namespace mgr
}  // namespace bl
