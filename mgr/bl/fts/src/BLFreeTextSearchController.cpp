// Construction, lifecycle and engine connection of the free-text search controller, and the
// operations of FreeTextSearch.

#include "fts/BLFreeTextSearchController.h"

#include "common/LifecycleNumbers.h"
#include "common/LogPrivacy.h"
#include "strings/StringUtils.h"

#include <ctime>

namespace bl {
namespace mgr {
namespace fts {

namespace {
template <class Enum>
std::int32_t number(Enum value) {
    return static_cast<std::int32_t>(value);
}

// The entry lines print a value without a name as its number.
template <class Enum>
std::string named(const char* (*names)(std::int32_t), Enum value) {
    return SearchContext::nameOrNumber(names(number(value)), number(value));
}

// The three lines of a LocationInfo the HMI hands back; its texts and position are personal
// (the entry may come from the address book).
template <class Info>
void logLocationInfo(const common::BLLogContext& log, const char* operation, const Info& info,
                     bool handOver) {
    std::string origin;
    if (handOver) {
        origin = ", entryType:" + std::to_string(number(info.entryType)) +
                 ", locationSource:" + std::to_string(number(info.locationSource));
    }
    log.debug("<- MW %s (LocationInfo index:%u%s, elementName:'%s', description:'%s', isElementScope:%d,",
              operation, info.index, origin.c_str(), common::sizeOf(info.elementName).c_str(),
              common::sizeOf(info.description).c_str(), info.isElementScope ? 1 : 0);
    log.debug(" distance:%s, directionValid:%d, direction:%d, coordinateValid:%d, coordinate(lat,lon):%s",
              qz::base::strings::escapeControls(info.distance).c_str(), info.directionValid ? 1 : 0, number(info.direction),
              info.coordinateValid ? 1 : 0,
              common::positionKind(info.coordinate.latitude, info.coordinate.longitude));
    const std::string attributes =
        handOver ? " attributes.size:" + std::to_string(info.attributes.attributes.size()) : std::string();
    log.debug("%s sourceId:%u, imageId:%llu, imageBlob.size:%zu, m_imageBlobLength:%u)",
              attributes.c_str(), static_cast<unsigned>(info.sourceId),
              static_cast<unsigned long long>(info.imageId), info.imageBlob.size(),
              static_cast<unsigned>(info.imageBlobLength));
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
        named(SearchContext::searchTypeName, arg.searchType).c_str(),
        named(SearchContext::scopeTypeName, arg.searchScope.type).c_str(),
        arg.searchScope.waypointIndex,
        named(SearchContext::searchSourceName, arg.searchSource).c_str(), number(arg.context.hmiContext),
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
    m_logContext.debug("<- MW SetFreeTextSearchString (searchString:'%s')",
                       common::sizeOf(text).c_str());
    // A text the XML parser could not take safely is refused whole; the context keeps its text.
    if (!ParserSearchString::acceptable(text)) {
        m_logContext.warn(" search string refused: longer than %zu bytes", ParserSearchString::kMaxLength);
        qz::comm::failCall(call);
        return;
    }
    m_searchContext.setSearchString(text);
    // The context's text (converted, or taken out of its XML form) is what the user searched
    // for; every text set is counted, the same one again and an emptied field too.
    m_inputHistory.record(m_searchContext.m_searchString, static_cast<std::int32_t>(m_utcTime()));
    qz::comm::succeedCallNoResult(call);
}

void BLFreeTextSearchController::SetFreeTextSearchScope(Call<SetFreeTextSearchScopeRecord> call) {
    m_logContext.debug("<- MW SetFreeTextSearchScope (searchScope:%s)",
                       named(SearchContext::scopeTypeName, call->m_Argument.searchScope.type).c_str());
    m_searchContext.setSearchScope(call->m_Argument.searchScope);
    qz::comm::succeedCallNoResult(call);
}

void BLFreeTextSearchController::SetFreeTextSearchSource(Call<SetFreeTextSearchSourceRecord> call) {
    m_logContext.debug("<- MW SetFreeTextSearchSource (searchSource:%s)",
                       named(SearchContext::searchSourceName, call->m_Argument.searchSource).c_str());
    m_searchContext.setSearchSource(call->m_Argument.searchSource);
    qz::comm::succeedCallNoResult(call);
}

void BLFreeTextSearchController::SetFreeTextSearchSortOrder(
    Call<SetFreeTextSearchSortOrderRecord> call) {
    m_logContext.debug("<- MW SetFreeTextSearchSortOrder (sortOrder:%s)",
                       named(SearchContext::sortOrderName, call->m_Argument.sortOrder).c_str());
    m_searchContext.setSortOrder(call->m_Argument.sortOrder);
    qz::comm::succeedCallNoResult(call);
}

void BLFreeTextSearchController::RequestFreeTextSearchResults(
    Call<RequestFreeTextSearchResultsRecord> call) {
    const auto& arg = call->m_Argument;
    m_logContext.debug("<- MW RequestFreeTextSearchResults (startIndex:%u, numElements:%u, filterType:%s)",
                       arg.startIndex, arg.numElements,
                       named(SearchContext::searchTypeName, arg.filterType).c_str());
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
    logLocationInfo(m_logContext, "RequestFreeTextSearchResultDetails", call->m_Argument.locationInfo,
                    false);
    if (!knownEntry(call)) return;
    toSession("RequestFreeTextSearchResultDetails",
              &SearchSession::State::RequestFreeTextSearchResultDetails, std::move(call));
}

void BLFreeTextSearchController::SetLocationWithFreeTextSearchResult(
    Call<SetLocationWithFreeTextSearchResultRecord> call) {
    logLocationInfo(m_logContext, "SetLocationWithFreeTextSearchResult",
                    call->m_Argument.locationInfo, true);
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
                       SearchSession::engineValueLog(item.SourceValue).c_str(),
                       SearchSession::engineValueLog(item.TypeValue).c_str());
    m_logContext.debug("  Name='%s', Distance=%u, Relevance=%u", common::sizeOf(item.Name).c_str(),
                       item.Distance, static_cast<unsigned>(item.Relevance));
    m_logContext.debug("  IconPath='%s', BrandIconPath='%s', CategoryIconPath='%s'",
                       qz::base::strings::escapeControls(item.IconPath).c_str(),
                       qz::base::strings::escapeControls(item.BrandIconPath).c_str(),
                       qz::base::strings::escapeControls(item.CategoryIconPath).c_str());
    m_logContext.debug("  GeoPosition2D(lat,lon)=%s",
                       common::positionKind(item.GeoPosition2D.latitude, item.GeoPosition2D.longitude));
    return true;
}

}  // namespace fts
}  // namespace mgr
}  // namespace bl
