#pragma once

// The data of one free-text search, shared by the controller and its search session: the
// parameters the HMI chose (with whether any changed since the last search started) and their
// engine values, the engine's result entries, and the parser of the XML form of a search
// string ("<PHONE>...</PHONE>"). Everything runs on the main manager's agent.

#include "common/BLLocation.h"
#include "common/BLLogContext.h"
#include "geo/GeoPos.h"
#include "idl/mgr/navigation/FreeTextSearch.h"
#include "pellium/fts/FreeTextSearch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace fts {

namespace LocationInfos = ::qz::iface::mgr::com::quellor::navigation::LocationInfos;
using FtsResultItem = ::qz::sdk::com::quellor::pellium::fts::FtsResultItem;

// What the search reads from the other controllers, each answering at once on the agent. An
// empty function counts as "nothing there".
struct SearchSources {
    // The vehicle position.
    std::function<qz::nav::geo::GeoPos()> currentPosition;
    // The location currently selected for input (and its replacement, the hand-over); false
    // when there is none to read. A location without a coordinate is still one.
    std::function<bool(common::BLLocation&)> getLocation;
    std::function<void(const common::BLLocation&)> setLocation;
    // The calculated route's waypoint count (0: no route) and a waypoint's position.
    std::function<std::size_t()> routeWaypointCount;
    std::function<qz::nav::geo::GeoPos(std::size_t)> routeWaypointPosition;
    // UTC seconds, the time stamps of the input history (the system clock when unset).
    std::function<std::int64_t()> utcTime;
};

// The XML form of a search string: one element whose name says what its text is. Texts longer
// than kMaxLength bytes are refused before they reach the XML parser: it recurses once per
// element level, and the length bounds the nesting (at most about 340 levels, some 100 KB of
// stack).
class ParserSearchString {
public:
    static constexpr std::size_t kMaxLength = 1024;

    ParserSearchString();
    virtual ~ParserSearchString() = default;

    // Whether the text is small enough to be parsed at all.
    static bool acceptable(const std::string& text);
    // True for an XML text with a root element; then elementName and elementText hold its name
    // and its leading text. Plain text, empty text and refused text give false.
    bool parse(const std::string& text);

    const std::string& elementName() const { return m_elementName; }
    const std::string& elementText() const { return m_elementText; }

private:
    common::BLLogContext m_logContext;
    std::string m_elementName;
    std::string m_elementText;
};

class ResultList {
public:
    virtual ~ResultList() = default;
    bool contains(std::uint32_t itemId) const;
    // A copy of the first entry with the identifier; an empty entry when there is none.
    FtsResultItem getItem(std::uint32_t itemId) const;
    void append(const std::vector<FtsResultItem>& items);

    std::vector<FtsResultItem> items;
};

class SearchContext {
public:
    enum SearchOption : std::int32_t {
        SEARCHOPTION_DEFAULT = 0,
        SEARCHOPTION_PHONENUMBER = 1,
        SEARCHOPTION_AREA = 2,
        SEARCHOPTION_ALONGROUTE = 3,
    };

    explicit SearchContext(const SearchSources& sources);
    virtual ~SearchContext() = default;

    void setSearchType(LocationInfos::FreeTextSearchType type);
    void setSearchScope(const LocationInfos::LocationSearchScope& scope);
    void setSearchSource(LocationInfos::LocationSearchSource source);
    void setSortOrder(LocationInfos::SortOrder order);
    void setContext(const LocationInfos::LocationContext& context);
    void setSearchString(const std::string& text);
    void updateSearchOption();
    std::int32_t engineSortOrder() const;
    void engineSearchSources(std::vector<std::int32_t>& sources) const;
    void reset();
    void logContext() const;

    // The enumerator names of the log lines; empty for a value not listed.
    static const char* searchTypeName(std::int32_t value);
    static const char* scopeTypeName(std::int32_t value);
    static const char* searchSourceName(std::int32_t value);
    static const char* sortOrderName(std::int32_t value);
    static const char* searchOptionName(std::int32_t value);
    // The name, or the decimal number of a value without one.
    static std::string nameOrNumber(const char* name, std::int32_t value);

    bool m_changed = false;
    std::uint8_t m_ftsSearchHandle = 0;
    LocationInfos::FreeTextSearchType m_searchType = LocationInfos::FreeTextSearchType::COMBINED;
    LocationInfos::LocationSearchScope m_searchScope;
    LocationInfos::LocationSearchSource m_searchSource = LocationInfos::LocationSearchSource::OFFLINE;
    LocationInfos::SortOrder m_sortOrder = LocationInfos::SortOrder::BY_AIR_DISTANCE;
    LocationInfos::LocationContext m_context;
    std::string m_searchString;
    std::int32_t m_searchOption = SEARCHOPTION_DEFAULT;
    qz::nav::geo::GeoPos m_searchCenter;

private:
    void updateCenter(const qz::nav::geo::GeoPos& position);

    SearchSources m_sources;
    common::BLLogContext m_logContext;
    ParserSearchString m_parser;
};

}  // namespace fts
}  // namespace mgr
}  // namespace bl
