// The search parameters and their engine values, the result entries and the search-string
// parser. Typed texts and positions are personal: lines name them by size and kind.

#include "fts/SearchContext.h"

#include "common/BLPhoneNumberNormalizer.h"
#include "common/JapaneseStringConverter.h"
#include "common/LogPrivacy.h"

#include <tinyxml.h>

namespace bl {
namespace mgr {
namespace fts {

namespace {
namespace pellium = ::qz::sdk::com::quellor::pellium;

// The name tables and the %d fields of the log lines take plain integers, so enum values pass
// through here first.
template <class Enum>
std::int32_t number(Enum value) {
    return static_cast<std::int32_t>(value);
}

// Gives an empty string, not null, for a value outside the table or in a gap, so the result can go
// straight into a %s field. sortOrderName(3) hits a gap and sortOrderName(9) lies past the end;
// both give "".
const char* nameIn(const char* const* names, std::size_t count, std::int32_t value) {
    return value >= 0 && static_cast<std::size_t>(value) < count && names[value] != nullptr
               ? names[value]
               : "";
}

// Hiragana words (words without kanji) to katakana, as the engine's data reads them.
bool hiraganaWordsToKatakana(const std::string& in, std::string& out) {
    // Built at the first call and shared by later ones. A false return tells the caller to keep
    // its own text instead of `out`.
    static const common::JapaneseStringConverter converter;
    return converter.convertHiraganaWords(in, out);
}

}  // namespace

// -- Parser ---------------------------------------------------------------------------------

ParserSearchString::ParserSearchString() : m_logContext(typeid(ParserSearchString)) {}

// Counts bytes, not characters, so a text in a multi-byte encoding reaches the limit with fewer
// characters. A text of exactly kMaxLength bytes still passes.
bool ParserSearchString::acceptable(const std::string& text) { return text.size() <= kMaxLength; }

// Tells XML search strings from plain ones. Plain text such as 'Main Street' has no root element
// and gives false, which setSearchString takes as the sign to use the text as typed. On false the
// name and text of an earlier parse stay in place, so read them only after true.
bool ParserSearchString::parse(const std::string& text) {
    if (text.empty() || !acceptable(text)) return false;
    m_logContext.debug("parser searchString:%s", common::sizeOf(text).c_str());
    // The document owns the strings that Value() points to and ends with this call, so name and
    // text are copied into members.
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) return false;
    m_elementName = root->Value() != nullptr ? root->Value() : "";
    // The first child alone supplies the text: <A>12<B/>34</A> gives "12", while <A><B/>34</A> and
    // <A/> give an empty text.
    const TiXmlNode* child = root->FirstChild();
    const TiXmlText* leading = child != nullptr ? child->ToText() : nullptr;
    m_elementText = leading != nullptr && leading->Value() != nullptr ? leading->Value() : "";
    return true;
}

// -- Result list ----------------------------------------------------------------------------

bool ResultList::contains(std::uint32_t itemId) const {
    for (const FtsResultItem& item : items) {
        if (item.ItemId == itemId) return true;
    }
    return false;
}

// Returns a copy, and the first entry wins if an id occurs twice. An unknown id gives a blank item
// rather than an error; contains() tells the two cases apart.
FtsResultItem ResultList::getItem(std::uint32_t itemId) const {
    for (const FtsResultItem& item : items) {
        if (item.ItemId == itemId) return item;
    }
    // All numbers 0: the engine record's own default type is "unknown" (281).
    FtsResultItem empty;
    empty.SourceValue = 0;
    empty.TypeValue = 0;
    return empty;
}

// Entries are added as they come, without a check for ids already present; after a repeat, getItem
// still finds the earlier entry.
void ResultList::append(const std::vector<FtsResultItem>& more) {
    items.insert(items.end(), more.begin(), more.end());
}

// -- Context --------------------------------------------------------------------------------

SearchContext::SearchContext(const SearchSources& sources)
    : m_sources(sources), m_logContext(typeid(SearchContext)) {}

// Like the setters for source and order, compares before it stores and can raise m_changed but not
// lower it, so a change noted by one setter survives an equal value given to another.
void SearchContext::setSearchType(LocationInfos::FreeTextSearchType type) {
    if (type != m_searchType) m_changed = true;
    m_searchType = type;
}

void SearchContext::setSearchSource(LocationInfos::LocationSearchSource source) {
    if (source != m_searchSource) m_changed = true;
    m_searchSource = source;
}

void SearchContext::setSortOrder(LocationInfos::SortOrder order) {
    if (order != m_sortOrder) m_changed = true;
    m_sortOrder = order;
}

// Unlike its neighbours this leaves m_changed alone: a new context by itself does not count as a
// changed search.
void SearchContext::setContext(const LocationInfos::LocationContext& context) {
    m_context = context;
}

// The comparison is exact, without a tolerance, so the smallest movement of the car between two
// calls marks the search as changed.
void SearchContext::updateCenter(const qz::nav::geo::GeoPos& position) {
    if (position.longitude != m_searchCenter.longitude ||
        position.latitude != m_searchCenter.latitude) {
        m_searchCenter = position;
        m_changed = true;
    }
}

// Stores the scope, then fetches the centre that belongs to it. The fetch also runs for an
// unchanged scope, because the car, the location or the route may have moved since the last call.
void SearchContext::setSearchScope(const LocationInfos::LocationSearchScope& scope) {
    using Type = LocationInfos::LocationSearchScopeType;
    if (scope.type != m_searchScope.type || scope.waypointIndex != m_searchScope.waypointIndex) {
        m_searchScope.type = scope.type;
        m_searchScope.waypointIndex = scope.waypointIndex;
        m_changed = true;
    }
    switch (m_searchScope.type) {
        case Type::AROUND_CURRENT_VEHICLE_POSITION: {
            m_logContext.debug("<-> BL getCurrentPosition()");
            const qz::nav::geo::GeoPos position =
                m_sources.currentPosition ? m_sources.currentPosition() : qz::nav::geo::GeoPos();
            m_logContext.debug(" PositionController returned CCP:%s", common::positionKind(position));
            updateCenter(position);
            return;
        }
        case Type::AROUND_CURRENT_LOCATION_POSITION: {
            m_logContext.debug("<-> BL getLocation().getGeoCoordinate()");
            // A location without coordinate gives 0/0, which the search replaces by the car's
            // position; an older centre would belong to another scope.
            common::BLLocation location;
            if (m_sources.getLocation) m_sources.getLocation(location);
            const qz::nav::geo::GeoPos position = location.getGeoCoordinate();
            m_logContext.debug(" LocationInputController returned position of current location:%s",
                               common::positionKind(position));
            updateCenter(position);
            return;
        }
        case Type::AROUND_WAYPOINT_POSITION: {
            m_logContext.debug("<-> BL getCalculatedRoute()");
            // A missing callback counts as an empty route. The new scope is already stored by now,
            // but the centre keeps its previous value on both error exits.
            const std::size_t count = m_sources.routeWaypointCount ? m_sources.routeWaypointCount() : 0;
            if (count == 0) {
                m_logContext.error(" no route available, waypoint cannot be set");
                return;
            }
            m_logContext.debug(" selected waypointIndex:%u, the location size of route is:%zu",
                               m_searchScope.waypointIndex, count);
            // The index counts from 0: with 3 waypoints, 0 to 2 are accepted and 3 is refused.
            // This test must come before the position is asked for.
            if (m_searchScope.waypointIndex >= count || !m_sources.routeWaypointPosition) {
                m_logContext.error(" the waypoint is not available in the route, waypoint cannot be set");
                return;
            }
            const qz::nav::geo::GeoPos position =
                m_sources.routeWaypointPosition(m_searchScope.waypointIndex);
            m_logContext.debug(" RouteController returned position of waypoint:%s",
                               common::positionKind(position));
            updateCenter(position);
            return;
        }
        // Scopes such as ALONG_ROUTE or ON_WHOLE_DATASET bring no centre of their own.
        default:
            m_logContext.debug(" search center position remains unchanged");
            return;
    }
}

// Takes either an XML element or plain text and stores it in the form the engine gets. It also
// sets the search option, which updateSearchOption later refines by scope, so that call belongs
// after this one.
void SearchContext::setSearchString(const std::string& text) {
    // Raised before the comparisons below, so sending the same string again also counts as a
    // change.
    m_changed = true;
    std::string converted;
    if (m_parser.parse(text)) {
        const std::string& elementText = m_parser.elementText();
        // The stored string is the converted one, so a text that conversion altered does not match
        // here and is simply converted again.
        if (elementText == m_searchString) {
            m_logContext.warn("identical search string xml sent again");
            return;
        }
        // The element name must match exactly, case included. Other elements are searched like
        // plain text, with the kana conversion that a phone number must not go through.
        if (m_parser.elementName() == "PHONE") {
            m_searchOption = SEARCHOPTION_PHONENUMBER;
            m_searchString = common::BLPhoneNumberNormalizer::toInternationalNumber(elementText);
        } else {
            m_searchOption = SEARCHOPTION_DEFAULT;
            m_searchString =
                hiraganaWordsToKatakana(elementText, converted) ? converted : elementText;
        }
        return;
    }
    // Reached when the parser refuses the text, which includes an empty one; that is how a search
    // string gets emptied by input.
    if (text == m_searchString) {
        m_logContext.warn("identical search string sent again");
        return;
    }
    m_searchString = hiraganaWordsToKatakana(text, converted) ? converted : text;
    m_searchOption = SEARCHOPTION_DEFAULT;
}

// Derives the option from the scope, but a phone number search keeps its option whatever the scope
// is. A PHONE string with scope ALONG_ROUTE stays SEARCHOPTION_PHONENUMBER; a plain one becomes
// SEARCHOPTION_ALONGROUTE.
void SearchContext::updateSearchOption() {
    using Type = LocationInfos::LocationSearchScopeType;
    if (m_searchOption == SEARCHOPTION_PHONENUMBER) return;
    switch (m_searchScope.type) {
        case Type::AROUND_CURRENT_LOCATION_POSITION: m_searchOption = SEARCHOPTION_AREA; break;
        case Type::ALONG_ROUTE: m_searchOption = SEARCHOPTION_ALONGROUTE; break;
        default: m_searchOption = SEARCHOPTION_DEFAULT; break;
    }
}

// UNSORTED has no case of its own and leaves the order to the engine through SORT_DEFAULT.
std::int32_t SearchContext::engineSortOrder() const {
    switch (m_sortOrder) {
        case LocationInfos::SortOrder::ALPHABETICALLY: return pellium::fts::SORT_BY_NAME;
        case LocationInfos::SortOrder::BY_AIR_DISTANCE: return pellium::fts::SORT_BY_DISTANCE;
        case LocationInfos::SortOrder::BY_RELEVANCE: return pellium::fts::SORT_BY_RELEVANCE;
        default: return pellium::fts::SORT_DEFAULT;
    }
}

// Appends to the vector without clearing it. COMBINED with ON_AND_OFFLINE adds POI data, address
// data and online, in that order; ADDRESS with OFFLINE adds address data alone.
void SearchContext::engineSearchSources(std::vector<std::int32_t>& sources) const {
    using Type = LocationInfos::FreeTextSearchType;
    using Source = LocationInfos::LocationSearchSource;
    const bool offline = m_searchSource == Source::OFFLINE || m_searchSource == Source::ON_AND_OFFLINE;
    const bool online = m_searchSource == Source::ONLINE || m_searchSource == Source::ON_AND_OFFLINE;
    // An unknown type adds nothing, not even the online source. The negated tests below rely on
    // this: after it, "not ADDRESS" means POI or COMBINED.
    if (m_searchType != Type::COMBINED && m_searchType != Type::ADDRESS && m_searchType != Type::POI) {
        return;
    }
    if (offline) {
        if (m_searchType != Type::ADDRESS) sources.push_back(pellium::fts::SOURCE_LOCAL_POI_DATA);
        if (m_searchType != Type::POI) sources.push_back(pellium::fts::SOURCE_LOCAL_ADDRESS_DATA);
    }
    if (online) sources.push_back(pellium::fts::SOURCE_ONLINE);
}

// Clearing the handle makes the result callbacks ignore answers that still arrive. The search
// centre, m_changed and the input instance number are not reset here.
void SearchContext::reset() {
    m_ftsSearchHandle = 0;
    m_searchType = LocationInfos::FreeTextSearchType::COMBINED;
    m_searchScope.type = LocationInfos::LocationSearchScopeType::AROUND_CURRENT_VEHICLE_POSITION;
    m_searchScope.waypointIndex = 0;
    m_searchSource = LocationInfos::LocationSearchSource::OFFLINE;
    m_sortOrder = LocationInfos::SortOrder::UNSORTED;
    m_context.hmiContext = LocationInfos::HmiContext::GUI;
    m_context.appId = LocationInfos::AppId::NAVTGATION;
    m_searchString.clear();
    m_searchOption = SEARCHOPTION_DEFAULT;
}

void SearchContext::logContext() const {
    m_logContext.debug(" SearchContext:");
    m_logContext.debug(
        "   ftsSearchHandle:%u searchType:%s searchScope.type:%s searchScope.waypointIndex:%u "
        "searchSource:%s context.hmiContext:%d context.appId:%d context.inputInstanceNumber:%u",
        m_ftsSearchHandle, searchTypeName(number(m_searchType)),
        scopeTypeName(number(m_searchScope.type)), m_searchScope.waypointIndex,
        searchSourceName(number(m_searchSource)), number(m_context.hmiContext),
        number(m_context.appId), m_context.inputInstanceNumber);
    m_logContext.debug("   searchOption:%s searchString:'%s' sortOrder:%s",
                       searchOptionName(m_searchOption), common::sizeOf(m_searchString).c_str(),
                       sortOrderName(number(m_sortOrder)));
}

// Relies on the name functions giving "" for unknown values: sort order 6 becomes "BY_RELEVANCE",
// while 3, a gap in the table, becomes "3". The name must not be null.
std::string SearchContext::nameOrNumber(const char* name, std::int32_t value) {
    return *name != '\0' ? std::string(name) : std::to_string(value);
}

const char* SearchContext::searchTypeName(std::int32_t value) {
    // The position in the table is the enum value, so a new or moved enum value needs the same
    // change here and in the count below.
    static const char* const names[] = {"COMBINED", "ADDRESS", "POI"};
    return nameIn(names, 3, value);
}

const char* SearchContext::scopeTypeName(std::int32_t value) {
    static const char* const names[] = {"AROUND_CURRENT_VEHICLE_POSITION",
                                        "AROUND_CURRENT_LOCATION_POSITION",
                                        "AROUND_WAYPOINT_POSITION",
                                        "ALONG_ROUTE",
                                        "ON_WHOLE_DATASET",
                                        "IN_CURRENT_COUNTRY",
                                        "IN_CURRENT_STATE",
                                        "IN_CURRENT_LOCATION_AREA",
                                        "CONNECTED_TO_CURRENT_LOCATION_POI"};
    // The count must match the table; a larger one would let nameIn read past its end.
    return nameIn(names, 9, value);
}

const char* SearchContext::searchSourceName(std::int32_t value) {
    static const char* const names[] = {"OFFLINE", "ONLINE", "ON_AND_OFFLINE"};
    return nameIn(names, 3, value);
}

const char* SearchContext::sortOrderName(std::int32_t value) {
    // Values 3 to 5 have no name, and the null entries keep BY_RELEVANCE at 6.
    static const char* const names[] = {"UNSORTED", "ALPHABETICALLY", "BY_AIR_DISTANCE", nullptr,
                                        nullptr,    nullptr,          "BY_RELEVANCE"};
    return nameIn(names, 7, value);
}

const char* SearchContext::searchOptionName(std::int32_t value) {
    static const char* const names[] = {"SEARCHOPTION_DEFAULT", "SEARCHOPTION_PHONENUMBER",
                                        "SEARCHOPTION_AREA", "SEARCHOPTION_ALONGROUTE"};
    return nameIn(names, 4, value);
}

}  // namespace fts
}  // namespace mgr
}  // namespace bl
