// The POI operations the POI controller serves, one function each, and the answers of those it
// does not serve.

#include "poi/BLPoiController.h"

#include "comm/Interface.h"
#include "proto/StoredElements.h"

#include <algorithm>
#include <iterator>

namespace bl {
namespace mgr {
namespace poi {

namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace Loc = navigation::LocationInfos;
using Predefined = navigation::POIInfos::PredefinedPoiCategory;

// The map data's category ids of the predefined categories; the motorway entries and exits are
// no POI category.
const struct {
    // The table is read in both directions, by engineCategoryOf() and by predefinedOf(), and both
    // take the first row that fits. Each predefined value and each id may therefore stand in one
    // row only; a second row with the same key would never be reached.
    Predefined predefined;
    std::uint16_t categoryId;
} PREDEFINED_CATEGORIES[] = {
    {Predefined::ATM, 7397},           {Predefined::EV_CHARGING_STATION, 7309},
    {Predefined::HOSPITAL, 7321},      {Predefined::HOTEL_MOTEL, 7314},
    {Predefined::PARKING, 7369},       {Predefined::PETROL_STATION, 7311},
    {Predefined::RESTAURANT, 7315},    {Predefined::VEHICLE_REPAIR, 7310},
};

// Closes a call with success and no data. Whatever the operation has to show goes out through the
// published attributes; GetEvCsPoiFilterContent, which returns a record, does not use it.
template <class Record>
void answer(const qz::comm::InterfaceBase::Call<Record>& call) {
    qz::comm::succeedCallNoResult(call);
}

// The result counts only when known comes back true; UNDEFINED is just a filler for the other
// case. Attribute 32, for example, gives OPENING_HOURS with known true, while 5 has no case and
// gives UNDEFINED with known false, so the caller drops that detail.
navigation::InfoTypes::LocationDetailType detailTypeOf(std::uint32_t attributeId, bool& known) {
    using T = navigation::InfoTypes::LocationDetailType;
    known = true;
    switch (attributeId) {
        case 3: return T::ADDRESS;
        case 4: return T::PHONE_NO;
        case 8: return T::BRAND_NAME;
        case 25: return T::EVS_ENERGY_PROVIDER;
        case 27: return T::EVS_CHARGING_SPEED;
        case 28: return T::EVS_CONNECTOR;
        case 29: return T::EVS_POWER_VOLT;
        case 31: return T::EVS_ACDC;
        case 32: return T::OPENING_HOURS;
        case 33: return T::EVS_FEE;
        default: known = false; return T::UNDEFINED;
    }
}

std::string detailContent(const ::qz::sdk::com::quellor::pellium::poi::PoiDetail& detail) {
    if (const std::string* text = boost::get<std::string>(&detail.value)) return *text;
    if (const std::int64_t* number = boost::get<std::int64_t>(&detail.value))
        return std::to_string(*number);
    if (const double* number = boost::get<double>(&detail.value)) return std::to_string(*number);
    return std::string();
}

}  // namespace

// On false, categoryId keeps the value the caller gave it, so the return value must be tested
// before the id is used. PARKING, for example, gives 7369.
bool BLPoiController::engineCategoryOf(POI::PredefinedPoiCategory predefined,
                                       std::uint16_t& categoryId) {
    for (const auto& row : PREDEFINED_CATEGORIES) {
        if (row.predefined != predefined) continue;
        categoryId = row.categoryId;
        return true;
    }
    return false;
}

// The reverse of engineCategoryOf(): 7311 gives PETROL_STATION. An id outside the table gives
// false and leaves predefined untouched, which is the normal case for the many categories without
// a predefined counterpart.
bool BLPoiController::predefinedOf(std::uint16_t categoryId, POI::PredefinedPoiCategory& predefined) {
    for (const auto& row : PREDEFINED_CATEGORIES) {
        if (row.categoryId != categoryId) continue;
        predefined = row.predefined;
        return true;
    }
    return false;
}

template <class Record>
void BLPoiController::notSupported(Call<Record>& call, const char* operation) {
    // The call is answered here with a failure, so a caller returns right afterwards and must not
    // answer it a second time.
    m_log.warn("%s not supported", operation);
    qz::comm::failCall(call);
}

// Searched are the POIs of the offline data around the vehicle or along the calculated route;
// any other scope, and the online source, are not supported.
bool BLPoiController::acceptScope(const Loc::LocationSearchScope& scope, const char* operation) {
    // Only the type of the scope is judged. Nothing is stored and the call is not answered, so
    // that each caller fails its own call when this returns false.
    if (scope.type != Loc::LocationSearchScopeType::AROUND_CURRENT_VEHICLE_POSITION &&
        scope.type != Loc::LocationSearchScopeType::ALONG_ROUTE) {
        m_log.warn("%s: search scope %d not supported", operation, static_cast<int>(scope.type));
        return false;
    }
    return true;
}

// A start begins a new input: keyword and category filter are the start's own.
template <class Record>
bool BLPoiController::acceptStart(Call<Record>& call, const char* operation) {
    // On false the call has already been failed here and the caller just returns; on true it is
    // still open and the caller must answer it. Both refusals come before the first write to
    // m_input, so a refused start leaves the input before it as it was.
    const auto& argument = call->m_Argument;
    if (!acceptScope(argument.searchScope, operation)) {
        qz::comm::failCall(call);
        return false;
    }
    if (argument.searchSource == Loc::LocationSearchSource::ONLINE) {
        m_log.warn("%s: online search not supported", operation);
        qz::comm::failCall(call);
        return false;
    }
    m_input.searchScope = argument.searchScope;
    m_input.searchSource = argument.searchSource;
    // Compared before the new context is stored, since afterwards both sides would be equal.
    // Shortcuts are kept per hmiContext and appId, so a start that differs only in its
    // inputInstanceNumber does not publish them again.
    const bool otherContext = argument.context.hmiContext != m_input.context.hmiContext ||
                              argument.context.appId != m_input.context.appId;
    m_input.context = argument.context;
    if (otherContext) publishShortcuts();
    // Because keyword and filter are reset here, a start sets its own values only after this
    // function has returned; set earlier, they would be lost.
    m_keyword.clear();
    m_categoryFilter = POI::PoiCategoryFilter::NO_FILTER;
    return true;
}

namespace {

// The length is counted in bytes, so a character encoded in several bytes uses up several of them.
// A keyword of exactly maxBytes passes. The search for NUL is needed because a std::string can
// carry one in its middle.
bool validKeyword(const std::string& keyword, std::size_t maxBytes) {
    return !keyword.empty() && keyword.size() <= maxBytes &&
           keyword.find('\0') == std::string::npos;
}

}  // namespace

void BLPoiController::GetVersion(Call<GetVersionRecord> call) { notSupported(call, "GetVersion"); }

void BLPoiController::StartHierarchicalPoiInput(Call<StartHierarchicalPoiInputRecord> call) {
    m_log.debug("receive StartHierarchicalPoiInput call");
    if (!acceptStart(call, "StartHierarchicalPoiInput")) return;
    // The results of the input before are dropped before the categories are shown. No search
    // starts here; that happens once an entry is opened with SelectPoiEntry or
    // GetChildrenPoiEntries.
    m_searching = false;
    m_results.clear();
    showCategories();
    answer(call);
}

void BLPoiController::StartPoiInputWithPredefinedCategory(
    Call<StartPoiInputWithPredefinedCategoryRecord> call) {
    const auto predefined = call->m_Argument.predefinedPoiCategory;
    m_log.debug("receive StartPoiInputWithPredefinedCategory call (%d)",
                static_cast<int>(predefined));
    std::uint16_t categoryId = 0;
    // The category is translated before acceptStart() changes anything, so a predefined value
    // without a row in the table leaves the current input alone.
    if (!engineCategoryOf(predefined, categoryId)) {
        m_log.warn("StartPoiInputWithPredefinedCategory: category %d not supported",
                   static_cast<int>(predefined));
        qz::comm::failCall(call);
        return;
    }
    if (!acceptStart(call, "StartPoiInputWithPredefinedCategory")) return;
    // Must stand between the two calls: acceptStart() has just reset the filter to NO_FILTER, and
    // the search is started next.
    m_categoryFilter = call->m_Argument.poiCategoryFilter;
    // The null pointer says that no entry of the category list led to this search;
    // searchCategoriesOf() passes the entry instead.
    if (!search({categoryId}, nullptr)) {
        qz::comm::failCall(call);
        return;
    }
    answer(call);
}

void BLPoiController::StartPoiInputWithCategories(Call<StartPoiInputWithCategoriesRecord> call) {
    const auto& categories = call->m_Argument.poiCategories;
    m_log.debug("receive StartPoiInputWithCategories call (%zu categories)", categories.size());
    // An empty list must be refused here, because search() with no category is how the keyword
    // start asks for the POIs of every category.
    if (categories.empty()) {
        m_log.error("StartPoiInputWithCategories without a category");
        qz::comm::failCall(call);
        return;
    }
    if (!acceptStart(call, "StartPoiInputWithCategories")) return;
    m_categoryFilter = call->m_Argument.poiCategoryFilter;
    if (!search(categories, nullptr)) {
        qz::comm::failCall(call);
        return;
    }
    answer(call);
}

void BLPoiController::SetPoiSortOrder(Call<SetPoiSortOrderRecord> call) {
    const SortOrder order = call->m_Argument.sortOrder;
    m_log.debug("receive SetPoiSortOrder call (%d)", static_cast<int>(order));
    if (order != SortOrder::BY_AIR_DISTANCE && order != SortOrder::ALPHABETICALLY) {
        notSupported(call, "SetPoiSortOrder to this order");
        return;
    }
    // The order is stored even when no POI list is shown or a search is still running; in these
    // cases there is nothing to sort yet and only the call is answered.
    m_sortOrder = order;
    if (m_list == ListKind::POIS && !m_searching) {
        // Sorting changes which POI an index stands for, so the first page is published again
        // right after it.
        sortResults();
        publishEntries(0, FIRST_PAGE_SIZE);
    }
    answer(call);
}

void BLPoiController::RequestPoiEntries(Call<RequestPoiEntriesRecord> call) {
    const std::uint32_t start = call->m_Argument.startIndex;
    const std::uint32_t count = call->m_Argument.numEntries;
    m_log.debug("receive RequestPoiEntries call (start=%u, count=%u)", start, count);
    // An index refers to whichever list is current, so the bound is taken from that list; with no
    // list it is 0.
    const std::size_t size = m_list == ListKind::POIS         ? m_results.size()
                             : m_list == ListKind::CATEGORIES ? m_categories.size()
                                                              : 0;
    // A start equal to the size is accepted: with 20 entries, 20 passes and 21 is refused, and an
    // empty list can be asked for from 0. NONE needs its own test, because its size of 0 would let
    // start 0 through.
    if (m_list == ListKind::NONE || start > size) {
        m_log.error("RequestPoiEntries: no list, or start %u beyond its %zu entries", start, size);
        qz::comm::failCall(call);
        return;
    }
    publishEntries(start, count);
    answer(call);
}

void BLPoiController::RequestPoiEntryDetails(Call<RequestPoiEntryDetailsRecord> call) {
    const auto& entries = call->m_Argument.locationInfos;
    m_log.debug("receive RequestPoiEntryDetails call (%zu entries)", entries.size());
    // Every entry must name an item of the result list before any detail goes out.
    for (const LocationInfo& entry : entries) {
        // The kind of list is checked along with the index, since an index into the category list
        // would otherwise pick an unrelated POI from m_results.
        if (m_list != ListKind::POIS || entry.index >= m_results.size()) {
            m_log.error("RequestPoiEntryDetails: no POI at index %u", entry.index);
            qz::comm::failCall(call);
            return;
        }
    }
    // An empty request passes the loop above without a single check, so it is refused separately.
    if (entries.empty()) {
        m_log.error("RequestPoiEntryDetails without an entry");
        qz::comm::failCall(call);
        return;
    }
    // Each entry is published by itself, as a list of one: a request for three entries sets the
    // attribute three times, in the order asked for, before the call is answered.
    for (const LocationInfo& entry : entries) {
        const PoiSearchResult& result = m_results[entry.index];
        navigation::InfoTypes::LocationDetailInfos details;
        details.locationType = navigation::InfoTypes::LocationType::POI;
        details.coordinate.latitude = result.latitude;
        details.coordinate.longitude = result.longitude;
        details.coordinateValid = true;
        navigation::InfoTypes::LocationDetailInfo name;
        name.type = navigation::InfoTypes::LocationDetailType::NAME;
        name.content = result.name;
        // The name is added first, then the category, then the details in the order the result
        // holds them.
        details.locationDetails.push_back(name);
        for (const PoiCategory& category : m_categories) {
            // The result carries only the id of its category, so the readable name is looked up in
            // m_categories. If the id is not found there, the line is left out.
            if (category.categoryId != result.categoryId) continue;
            navigation::InfoTypes::LocationDetailInfo line;
            line.type = navigation::InfoTypes::LocationDetailType::POI_CATEGORY;
            line.content = category.name;
            details.locationDetails.push_back(line);
        }
        for (const auto& detail : result.details) {
            bool known = false;
            const auto type = detailTypeOf(detail.attributeId, known);
            // An attribute that detailTypeOf() does not map is left out rather than published as
            // UNDEFINED.
            if (!known) continue;
            navigation::InfoTypes::LocationDetailInfo line;
            line.type = type;
            line.typeName = detail.name;
            line.content = detailContent(detail);
            details.locationDetails.push_back(line);
        }
        m_log.debug("publish PoiEntryDetails (index=%u, %zu lines)", entry.index,
                    details.locationDetails.size());
        setAttributePoiEntryDetails({details});
    }
    answer(call);
}

// A category entry opens the search of that category; a POI entry becomes the input's chosen
// destination.
void BLPoiController::SelectPoiEntry(Call<SelectPoiEntryRecord> call) {
    const LocationInfo& entry = call->m_Argument.locationInfo;
    m_log.debug("receive SelectPoiEntry call (index=%u)", entry.index);
    // The same index can mean a category or a POI, and the current list decides which. An index
    // beyond that list matches neither branch and ends in the failure at the bottom.
    if (m_list == ListKind::CATEGORIES && entry.index < m_categories.size()) {
        if (!searchCategoriesOf(entry)) {
            qz::comm::failCall(call);
            return;
        }
        answer(call);
        return;
    }
    if (m_list == ListKind::POIS && entry.index < m_results.size()) {
        // The choice is kept as a position in m_results, not as a copy of the POI.
        // SetLocationWithCurrentPoiInput reads it later and checks it against the size again.
        m_chosen = entry.index;
        publishInputInfo(true);
        answer(call);
        return;
    }
    m_log.error("SelectPoiEntry: no entry at index %u", entry.index);
    qz::comm::failCall(call);
}

void BLPoiController::GetChildrenPoiEntries(Call<GetChildrenPoiEntriesRecord> call) {
    const LocationInfo& entry = call->m_Argument.locationInfo;
    m_log.debug("receive GetChildrenPoiEntries call (index=%u)", entry.index);
    // Does the same search as SelectPoiEntry on a category, but a POI has no children, so the call
    // is refused while the POI list is shown.
    if (m_list != ListKind::CATEGORIES || entry.index >= m_categories.size()) {
        m_log.error("GetChildrenPoiEntries: no category at index %u", entry.index);
        qz::comm::failCall(call);
        return;
    }
    if (!searchCategoriesOf(entry)) {
        qz::comm::failCall(call);
        return;
    }
    answer(call);
}

// The index is used unchecked: both callers make sure beforehand that it lies within m_categories.
// The entry is handed on by address and belongs to the argument of the caller's call.
bool BLPoiController::searchCategoriesOf(const LocationInfo& entry) {
    return search({m_categories[entry.index].categoryId}, &entry);
}

void BLPoiController::LeaveHierarchicalPoiInput(Call<LeaveHierarchicalPoiInputRecord> call) {
    m_log.debug("receive LeaveHierarchicalPoiInput call");
    // With the list set to NONE, calls that need a list, such as RequestPoiEntries, SelectPoiEntry
    // or SetPoiSearchKeyWord, fail until a list is shown again. m_categories is not cleared.
    m_list = ListKind::NONE;
    m_searching = false;
    m_results.clear();
    m_searchCategories.clear();
    publishInputInfo(false);
    answer(call);
}

void BLPoiController::signInExitPoiCategoryInfos(
    Registration<ExitPoiCategoryInfosRecord> registration) {
    attributeExitPoiCategoryInfos().signIn(registration, false);
}

// This call and the three after it are failed at once and change nothing in the current input.
void BLPoiController::StartPoiInputWithInFtsChosenCategory(
    Call<StartPoiInputWithInFtsChosenCategoryRecord> call) {
    notSupported(call, "StartPoiInputWithInFtsChosenCategory");
}
void BLPoiController::SelectAllPoiCategory(Call<SelectAllPoiCategoryRecord> call) {
    notSupported(call, "SelectAllPoiCategory");
}
void BLPoiController::UndoLastPoiEntrySelection(Call<UndoLastPoiEntrySelectionRecord> call) {
    notSupported(call, "UndoLastPoiEntrySelection");
}
void BLPoiController::GetParentPoiCategoryId(Call<GetParentPoiCategoryIdRecord> call) {
    notSupported(call, "GetParentPoiCategoryId");
}

// The chosen POI becomes the current location, as a chosen address does.
void BLPoiController::SetLocationWithCurrentPoiInput(
    Call<SetLocationWithCurrentPoiInputRecord> call) {
    m_log.debug("receive SetLocationWithCurrentPoiInput call");
    // The range test also covers a choice whose results are gone: once m_results is empty, no
    // index passes. It has to come before m_results is read below.
    if (m_list != ListKind::POIS || m_chosen >= m_results.size()) {
        m_log.error("SetLocationWithCurrentPoiInput: no POI chosen");
        qz::comm::failCall(call);
        return;
    }
    // The sink may be unset, so it is tested before it is called; the failure then tells the
    // client that no location was taken over.
    if (!m_locationSink) {
        m_log.error("SetLocationWithCurrentPoiInput: no location input to take the POI");
        qz::comm::failCall(call);
        return;
    }
    m_log.debug("-> LI setLocation (index=%zu)", m_chosen);
    m_locationSink(common::BLLocation(m_results[m_chosen]));
    answer(call);
}

// The keyword is looked for in the names of the POIs of every category.
void BLPoiController::startlPoiInputWithKeyWord(Call<startlPoiInputWithKeyWordRecord> call) {
    const std::string& keyword = call->m_Argument.keyWord;
    m_log.debug("receive startlPoiInputWithKeyWord call (keyword of %zu bytes)", keyword.size());
    // Checked before acceptStart(), which clears the keyword and filter of the running input; a
    // bad keyword thus leaves that input unchanged.
    if (!validKeyword(keyword, MAX_KEYWORD_BYTES)) {
        m_log.error("startlPoiInputWithKeyWord: keyword empty, longer than %zu bytes or with NUL",
                    MAX_KEYWORD_BYTES);
        qz::comm::failCall(call);
        return;
    }
    if (!acceptStart(call, "startlPoiInputWithKeyWord")) return;
    // Stored only now because acceptStart() has just cleared m_keyword. The empty category list in
    // the search below stands for every category.
    m_keyword = keyword;
    if (!search({}, nullptr)) {
        qz::comm::failCall(call);
        return;
    }
    answer(call);
}

// Narrows (or, with an empty keyword, widens again) the current POI list.
void BLPoiController::SetPoiSearchKeyWord(Call<SetPoiSearchKeyWordRecord> call) {
    const std::string& keyword = call->m_Argument.keyWord;
    m_log.debug("receive SetPoiSearchKeyWord call (keyword of %zu bytes)", keyword.size());
    // The empty keyword is let through before validKeyword(), which would refuse it: here it has a
    // meaning of its own, lifting the narrowing.
    if (!keyword.empty() && !validKeyword(keyword, MAX_KEYWORD_BYTES)) {
        m_log.error("SetPoiSearchKeyWord: keyword longer than %zu bytes or with NUL",
                    MAX_KEYWORD_BYTES);
        qz::comm::failCall(call);
        return;
    }
    if (m_list != ListKind::POIS) {
        m_log.error("SetPoiSearchKeyWord: no POI list to search in");
        qz::comm::failCall(call);
        return;
    }
    // A copy is needed because m_keyword is overwritten on the next line. searchAgain() takes no
    // arguments and works from the members, so the new keyword has to be in place first; if the
    // search fails, the old one is put back.
    const std::string previous = m_keyword;
    m_keyword = keyword;
    if (!searchAgain()) {
        m_keyword = previous;
        qz::comm::failCall(call);
        return;
    }
    answer(call);
}

// The shortcuts are those PoiShortcutCategoryInfos shows for the start's context, numbered
// from 0.
void BLPoiController::StartPoiInputWithCategoryShortcut(
    Call<StartPoiInputWithCategoryShortcutRecord> call) {
    const std::uint32_t number = call->m_Argument.shortcutNum;
    m_log.debug("receive StartPoiInputWithCategoryShortcut call (%u)", number);
    // What a special category asks of a shortcut start is not known here: rather than search
    // the shortcut's category in its place, the start is refused.
    if (call->m_Argument.poiCategory != Loc::SpecialPoiCategory::POI_NON) {
        m_log.warn("StartPoiInputWithCategoryShortcut: special category %d not supported",
                   static_cast<int>(call->m_Argument.poiCategory));
        qz::comm::failCall(call);
        return;
    }
    if (!acceptStart(call, "StartPoiInputWithCategoryShortcut")) return;
    // Fetched only after acceptStart() has stored the context of this start, since the shortcuts
    // depend on it. Read earlier, they could be those of the context before.
    const auto list = shortcuts();
    // With three shortcuts the numbers 0 to 2 are valid and 3 is refused.
    if (number >= list.size()) {
        m_log.error("StartPoiInputWithCategoryShortcut: no shortcut %u of %zu", number,
                    list.size());
        qz::comm::failCall(call);
        return;
    }
    m_categoryFilter = call->m_Argument.poiCategoryFilter;
    if (!search({static_cast<std::uint16_t>(list[number].poiCategoryId)}, nullptr)) {
        qz::comm::failCall(call);
        return;
    }
    answer(call);
}

// The category of the current POI list replaces shortcut N of the context, or is added after
// the last one; the list is written at once.
void BLPoiController::StoreCurrentPoiCategoryAsShortcut(
    Call<StoreCurrentPoiCategoryAsShortcutRecord> call) {
    const std::uint32_t number = call->m_Argument.shortCutNum;
    m_log.debug("receive StoreCurrentPoiCategoryAsShortcut call (%u)", number);
    // A shortcut holds exactly one category id, so a list that was searched with several
    // categories has nothing definite to store.
    if (m_list != ListKind::POIS || m_searchCategories.size() != 1) {
        m_log.error("StoreCurrentPoiCategoryAsShortcut: no list of one category");
        qz::comm::failCall(call);
        return;
    }
    auto list = shortcuts();
    // With three shortcuts, 0 to 2 replace one, 3 adds one if MAX_SHORTCUTS allows a fourth, and 4
    // is refused because it would leave a gap. A full list can still have its entries replaced.
    if (number > list.size() || (number == list.size() && list.size() >= MAX_SHORTCUTS)) {
        m_log.error("StoreCurrentPoiCategoryAsShortcut: shortcut %u beyond the %zu there are",
                    number, list.size());
        qz::comm::failCall(call);
        return;
    }
    const std::size_t contexts = proto::storedListBound();
    // Only a context that has no stored entry yet adds to the number of contexts. With a bound of
    // 10 and 10 stored, those ten can still change their shortcuts, while an eleventh is refused.
    if (m_localSettings.find(static_cast<std::int32_t>(m_input.context.hmiContext),
                             static_cast<std::int32_t>(m_input.context.appId)) == nullptr &&
        m_localSettings.contexts().size() >= contexts) {
        // A context of its own would be left out when the settings are read at the next start.
        m_log.warn("StoreCurrentPoiCategoryAsShortcut: refused, the shortcuts of %zu contexts are stored, as many "
                   "as [bounds] list_entries keeps",
                   contexts);
        qz::comm::failCall(call);
        return;
    }
    const std::uint16_t categoryId = m_searchCategories[0];
    LocalPoiSettings::CategoryShortcut shortcut{std::string(), 0, categoryId};
    // The name is stored next to the id. It stays empty if m_categories does not hold the
    // category.
    for (const PoiCategory& category : m_categories)
        if (category.categoryId == categoryId) shortcut.categoryName = category.name;
    if (number == list.size()) {
        list.push_back(shortcut);
    } else {
        list[number] = shortcut;
    }
    // The list was edited as a local copy and now replaces that of the context as a whole. Up to
    // this point no refusal has touched the stored settings.
    m_localSettings.setShortcuts(static_cast<std::int32_t>(m_input.context.hmiContext),
                                 static_cast<std::int32_t>(m_input.context.appId),
                                 m_input.context.inputInstanceNumber, list);
    // Requested after the settings have changed, so that the new shortcut is part of what is
    // written; the attribute follows with the same list.
    requestWrite();
    publishShortcuts();
    answer(call);
}

void BLPoiController::ResetPoiShortcutsToFactoryDefaults(
    Call<ResetPoiShortcutsToFactoryDefaultsRecord> call) {
    m_log.debug("receive ResetPoiShortcutsToFactoryDefaults call");
    // The reset removes what is stored for this context instead of storing defaults in its place.
    // A write is requested only if forget() reports true, but the shortcuts are published either
    // way.
    if (m_localSettings.forget(static_cast<std::int32_t>(m_input.context.hmiContext),
                               static_cast<std::int32_t>(m_input.context.appId)))
        requestWrite();
    publishShortcuts();
    answer(call);
}

// A new scope applies to the current POI list at once.
void BLPoiController::SetPoiSearchScope(Call<SetPoiSearchScopeRecord> call) {
    const auto& scope = call->m_Argument.searchScope;
    m_log.debug("receive SetPoiSearchScope call (%d)", static_cast<int>(scope.type));
    if (!acceptScope(scope, "SetPoiSearchScope")) {
        qz::comm::failCall(call);
        return;
    }
    // Kept as a copy so that a failed search can restore it; otherwise the stored scope would no
    // longer match the list still shown.
    const auto previous = m_input.searchScope;
    m_input.searchScope = scope;
    // Without a POI list the scope is only stored and the call succeeds, because the second
    // condition is not evaluated and no search runs.
    if (m_list == ListKind::POIS && !searchAgain()) {
        m_input.searchScope = previous;
        qz::comm::failCall(call);
        return;
    }
    answer(call);
}

void BLPoiController::SetPoiSearchSource(Call<SetPoiSearchSourceRecord> call) {
    const auto source = call->m_Argument.searchSource;
    m_log.debug("receive SetPoiSearchSource call (%d)", static_cast<int>(source));
    if (source == Loc::LocationSearchSource::ONLINE) {
        notSupported(call, "SetPoiSearchSource online");
        return;
    }
    // Both other sources search the offline data.
    m_input.searchSource = source;
    // Unlike a new scope, a new source does not repeat the search of the current list.
    answer(call);
}

void BLPoiController::ResetEvCsPoiFilter(Call<ResetEvCsPoiFilterRecord> call) {
    using Type = navigation::EvCsPoiFilterTypes::EvCsPoiFilterType;
    const Type type = call->m_Argument.evCsPoiFilterType;
    m_log.debug("receive ResetEvCsPoiFilter call (%d)", static_cast<int>(type));
    // The default and the empty filter are treated alike: both store a default-constructed
    // EvCsFilter.
    if (type != Type::EV_CS_POI_FILTER_DEFAULT && type != Type::EV_CS_POI_FILTER_EMPTY) {
        // Needs the vehicle's charging profile, which the controller does not know.
        notSupported(call, "ResetEvCsPoiFilter to the car's best filter");
        return;
    }
    m_localSettings.setEvCsFilter(LocalPoiSettings::EvCsFilter());
    requestWrite();
    // The filter is replaced before the search is repeated, so that the list follows the reset
    // one.
    if (m_list == ListKind::POIS) searchAgain();
    answer(call);
}

void BLPoiController::SetEvCsPoiFilterContent(Call<SetEvCsPoiFilterContentRecord> call) {
    const EvCsPoiFilter& filter = call->m_Argument.evCsPoiFilter;
    m_log.debug("receive SetEvCsPoiFilterContent call (%zu memberships)",
                filter.membershipIndexList.size());
    // The new filter is built aside and stored only when every index has been checked. One bad
    // index fails the call and leaves the stored filter as it was.
    LocalPoiSettings::EvCsFilter held;
    for (std::uint32_t index : filter.membershipIndexList) {
        // The indexes refer to m_networks as it is now; while that list is empty, any index is
        // refused and only a filter without memberships is accepted.
        if (index >= m_networks.size()) {
            m_log.error("SetEvCsPoiFilterContent: no membership %u of %zu", index,
                        m_networks.size());
            qz::comm::failCall(call);
            return;
        }
        // Memberships are kept by name, which does not depend on the position in m_networks. A
        // name is added once, in the order of its first mention: the indexes 2, 0, 2 store the
        // names at 2 and 0.
        if (std::find(held.membershipNames.begin(), held.membershipNames.end(),
                      m_networks[index]) == held.membershipNames.end())
            held.membershipNames.push_back(m_networks[index]);
    }
    held.quickCharge = filter.quickCharge;
    held.twentyFourHrsOpen = filter.twentyFourHrsOpen;
    held.freeOfCharge = filter.freeOfCharge;
    held.nowOpen = filter.nowOpen;
    m_localSettings.setEvCsFilter(held);
    // Written at once: a power loss must not lose the user's filter.
    requestWrite();
    // The answer stands for the stored filter; the outcome of the repeated search does not change
    // it.
    if (m_list == ListKind::POIS) searchAgain();
    answer(call);
}

void BLPoiController::GetEvCsPoiFilterContent(Call<GetEvCsPoiFilterContentRecord> call) {
    m_log.debug("receive GetEvCsPoiFilterContent call");
    // The filter travels in the answer itself, so the client need not wait for an attribute.
    GetEvCsPoiFilterContentRecord::result_type result;
    result.evCsPoiFilter = interfaceFilter();
    qz::comm::succeedCall(call, result);
}

// The memberships come with the engine's answer through EvCsPoiMembershipInfos.
void BLPoiController::RequestEvCsPoiMembershipInfos(
    Call<RequestEvCsPoiMembershipInfosRecord> call) {
    m_log.debug("receive RequestEvCsPoiMembershipInfos call");
    // The pointer and the connection are tested separately, as a search object can exist while it
    // is not connected.
    if (m_search == nullptr || !m_connected) {
        m_log.error("RequestEvCsPoiMembershipInfos: POISearch is not connected");
        qz::comm::failCall(call);
        return;
    }
    requestNetworks();
    // Success means only that the request was made; the memberships arrive later.
    answer(call);
}

}  // namespace poi
}  // namespace mgr
}  // namespace bl
