// The search parameters: which setters mark the context changed, how a search string becomes
// the engine's text (XML telephone form, hiragana to katakana), the engine values of sources
// and sort orders, the search centre of each scope, and the guard that keeps oversized strings
// away from the XML parser.

#include "fts/SearchContext.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bl::mgr::fts::ParserSearchString;
using bl::mgr::fts::SearchContext;
using bl::mgr::fts::SearchSources;
namespace LocationInfos = bl::mgr::fts::LocationInfos;
using qz::nav::geo::GeoPos;

TEST(ParserSearchString, TakesTheRootElementAtAnyDepthAndRefusesOversizedTexts) {
    // acceptable() and parse() are judged separately: plain text passes the length guard and yet
    // is no XML, in which case the name and the text stay empty.
    struct Case {
        std::string text;
        bool acceptable;
        bool parses;
        std::string name;
        std::string elementText;
    };
    // The last two rows mark the edge of the bound: exactly kMaxLength bytes are accepted, one
    // more is refused. In "<NAME>x<b>y</b></NAME>" the y belongs to the nested element, so the
    // text is just x.
    const std::vector<Case> cases = {
        {"Main Street", true, false, "", ""},
        {"", true, false, "", ""},
        {"<PHONE>+81 3-1234-5678</PHONE>", true, true, "PHONE", "+81 3-1234-5678"},
        {"<PHONE/>", true, true, "PHONE", ""},
        {"<NAME>とうきょう</NAME>", true, true, "NAME", "とうきょう"},
        {"<?xml version=\"1.0\"?><!-- c --><NAME>x</NAME>", true, true, "NAME", "x"},
        {"<NAME>x<b>y</b></NAME>", true, true, "NAME", "x"},
        {"a < b", true, false, "", ""},
        // The nested elements are ignored, however deep.
        {"<a><b><c><PHONE>1</PHONE></c></b></a>", true, true, "a", ""},
        {"<a><b><c><d><e/></d></c></b></a>", true, true, "a", ""},
        {"<a><b><c><d><PHONE>1</PHONE></d></c></b></a>", true, true, "a", ""},
        {std::string(ParserSearchString::kMaxLength, 'x'), true, false, "", ""},
        {std::string(ParserSearchString::kMaxLength + 1, 'x'), false, false, "", ""},
    };
    for (const Case& c : cases) {
        // Keeps the failure messages short for the rows as long as the bound.
        const std::string shown = c.text.substr(0, 40);
        EXPECT_EQ(ParserSearchString::acceptable(c.text), c.acceptable) << shown;
        // A new parser for each row, so that no name or text from the row before can be taken for
        // this one's.
        ParserSearchString parser;
        EXPECT_EQ(parser.parse(c.text), c.parses) << shown;
        EXPECT_EQ(parser.elementName(), c.name) << shown;
        EXPECT_EQ(parser.elementText(), c.elementText) << shown;
    }
}

// The length bound is what keeps the parser's recursion small: the deepest nesting it lets
// through parses on a thread with a quarter of the stack a worker gets by default (2 MB
// without a stack limit, 8 MB with the usual one).
TEST(ParserSearchString, TheDeepestNestingTheLengthAllowsParsesOnASmallStack) {
    struct Run {
        // Filled with opening tags up to the bound: at 1024 bytes that makes 341 tags of three
        // bytes, 1023 in all. None is closed, and the parser is still expected to accept the text
        // and name the root.
        std::string text;
        bool parsed = false;
        std::string name;
    } run;
    while (run.text.size() + 3 <= ParserSearchString::kMaxLength) run.text += "<a>";
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // 512 KB, a quarter of 2 MB. If the recursion needed more, the whole test program would crash
    // rather than this one expectation fail.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    pthread_t thread;
    // pthread_create takes a plain function pointer, to which only a lambda without captures
    // converts, so the data travels through the argument.
    const auto body = [](void* argument) -> void* {
        Run& r = *static_cast<Run*>(argument);
        ParserSearchString parser;
        // The thread just stores its results; the expectations on them are left to the test
        // thread.
        r.parsed = parser.parse(r.text);
        r.name = parser.elementName();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, &run), 0);
    // The thread was created with its own copy of the settings, so the attributes can go while it
    // is still running.
    pthread_attr_destroy(&attributes);
    // `run` is a local variable that the thread writes to. Joining makes its results visible here
    // and keeps it alive until the thread has ended.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_TRUE(run.parsed);
    EXPECT_EQ(run.name, "a");
}

// The parser names the text it parses at DEBUG, by its size: the text is the user's.
TEST(ParserSearchString, NamesTheParsedTextAtDebugBySize) {
    qztest::LogCapture capture;
    ParserSearchString parser;
    EXPECT_TRUE(parser.parse("<PHONE>0312345678</PHONE>"));
    // The 25 bytes are the whole typed text: 7 for the opening tag, 10 digits and 8 for the
    // closing tag.
    EXPECT_TRUE(capture.has(qz::base::log::LEVEL_DEBUG, "parser searchString:<25 bytes>"));
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.m_Text.find("0312345678"), std::string::npos) << line.m_Text;
    }
}

TEST(SearchContext, SettersMarkTheContextChangedOnlyForNewValues) {
    using Setter = std::function<void(SearchContext&)>;
    struct Case {
        const char* what;
        Setter set;
        bool changed;
    };
    LocationInfos::LocationSearchScope nearby;
    nearby.type = LocationInfos::LocationSearchScopeType::ON_WHOLE_DATASET;
    // The "same" rows repeat what a new context starts with: combined search, offline source,
    // sorting by air distance. Two setters do not compare: a search string marks the context
    // changed even when it equals the old one, and setting the location context leaves the mark
    // alone.
    const std::vector<Case> cases = {
        {"same type", [](SearchContext& c) { c.setSearchType(LocationInfos::FreeTextSearchType::COMBINED); }, false},
        {"new type", [](SearchContext& c) { c.setSearchType(LocationInfos::FreeTextSearchType::POI); }, true},
        {"same source", [](SearchContext& c) { c.setSearchSource(LocationInfos::LocationSearchSource::OFFLINE); }, false},
        {"new source", [](SearchContext& c) { c.setSearchSource(LocationInfos::LocationSearchSource::ONLINE); }, true},
        {"same order", [](SearchContext& c) { c.setSortOrder(LocationInfos::SortOrder::BY_AIR_DISTANCE); }, false},
        {"new order", [](SearchContext& c) { c.setSortOrder(LocationInfos::SortOrder::ALPHABETICALLY); }, true},
        {"context", [](SearchContext& c) { c.setContext(LocationInfos::LocationContext{LocationInfos::HmiContext::SDS, LocationInfos::AppId::SXM, 4}); }, false},
        {"same string", [](SearchContext& c) { c.setSearchString(""); }, true},
        {"new scope", [nearby](SearchContext& c) { c.setSearchScope(nearby); }, true},
        {"same scope, car not moved", [](SearchContext& c) { c.setSearchScope(LocationInfos::LocationSearchScope()); }, false},
    };
    for (const Case& c : cases) {
        // A new context for each row, since a mark set by one setter would hide that the next one
        // sets none. The sources are empty, so the last row has no car position that could have
        // moved.
        SearchContext context(SearchSources{});
        c.set(context);
        EXPECT_EQ(context.m_changed, c.changed) << c.what;
    }
}

TEST(SearchContext, SearchStringsBecomeTheEngineText) {
    // The typed texts go one after another into the same context, and the expectations describe
    // the state after the last.
    struct Case {
        std::vector<std::string> typed;
        std::string searchString;
        std::int32_t option;
    };
    // In the international form the plus becomes 00 and the space is dropped: "+81 3-1234-5678"
    // gives "00813-1234-5678". "123" starts with neither a plus nor a 0 and stays. The row that
    // ends with "Baker" shows that the phone option does not stick to the next plain text.
    const std::vector<Case> cases = {
        {{"Main Street"}, "Main Street", SearchContext::SEARCHOPTION_DEFAULT},
        {{"<PHONE>+81 3-1234-5678</PHONE>"}, "00813-1234-5678", SearchContext::SEARCHOPTION_PHONENUMBER},
        {{"<PHONE>123</PHONE>"}, "123", SearchContext::SEARCHOPTION_PHONENUMBER},
        {{"<PHONE>0312345678</PHONE>", "Baker"}, "Baker", SearchContext::SEARCHOPTION_DEFAULT},
        {{"とうきょう"}, "トウキョウ", SearchContext::SEARCHOPTION_DEFAULT},
        {{"<NAME>しんじゅく</NAME>"}, "シンジュク", SearchContext::SEARCHOPTION_DEFAULT},
        {{"東京"}, "東京", SearchContext::SEARCHOPTION_DEFAULT},
        // Full-width ampersand and full stop and the middle dot end words too; the iteration
        // marks have no katakana of the same code and stay.
        {{"すし＆寿司"}, "スシ＆寿司", SearchContext::SEARCHOPTION_DEFAULT},
        {{"寿司．すし·寿司"}, "寿司．スシ·寿司", SearchContext::SEARCHOPTION_DEFAULT},
        {{"すゞ"}, "スゞ", SearchContext::SEARCHOPTION_DEFAULT},
    };
    for (const Case& c : cases) {
        SearchContext context(SearchSources{});
        for (const std::string& text : c.typed) context.setSearchString(text);
        EXPECT_EQ(context.m_searchString, c.searchString) << c.typed.back();
        EXPECT_EQ(context.m_searchOption, c.option) << c.typed.back();
        EXPECT_TRUE(context.m_changed);
    }
}

TEST(SearchContext, EngineValuesFollowTypeSourceAndOrder) {
    using Type = LocationInfos::FreeTextSearchType;
    using Source = LocationInfos::LocationSearchSource;
    struct Case {
        Type type;
        Source source;
        std::vector<std::int32_t> sources;
    };
    // POIs offline are source 1, addresses offline 2, and online is 8 for every type that is
    // listed with it. The combined source lists the offline values first and then 8. A type
    // outside the enumeration yields an empty list.
    const std::vector<Case> cases = {
        {Type::COMBINED, Source::OFFLINE, {1, 2}},   {Type::COMBINED, Source::ONLINE, {8}},
        {Type::COMBINED, Source::ON_AND_OFFLINE, {1, 2, 8}}, {Type::ADDRESS, Source::OFFLINE, {2}},
        {Type::ADDRESS, Source::ON_AND_OFFLINE, {2, 8}},     {Type::POI, Source::OFFLINE, {1}},
        {Type::POI, Source::ON_AND_OFFLINE, {1, 8}},         {static_cast<Type>(7), Source::OFFLINE, {}},
    };
    for (const Case& c : cases) {
        SearchContext context(SearchSources{});
        context.setSearchType(c.type);
        context.setSearchSource(c.source);
        std::vector<std::int32_t> sources;
        context.engineSearchSources(sources);
        EXPECT_EQ(sources, c.sources);
    }
    using Order = LocationInfos::SortOrder;
    // Sorting by road distance gives the engine the same value as unsorted, 256, so the two cannot
    // be told apart from the engine value.
    const std::vector<std::pair<Order, std::int32_t>> orders = {
        {Order::UNSORTED, 256}, {Order::ALPHABETICALLY, 258}, {Order::BY_AIR_DISTANCE, 257},
        {Order::BY_ROAD_DISTANCE, 256}, {Order::BY_RELEVANCE, 259}};
    for (const auto& order : orders) {
        SearchContext context(SearchSources{});
        context.setSortOrder(order.first);
        EXPECT_EQ(context.engineSortOrder(), order.second);
    }
    SearchContext context(SearchSources{});
    // reset() does not restore the order of a new context: that one sorts by air distance, but
    // after a reset the order is unsorted.
    context.reset();
    EXPECT_EQ(context.m_sortOrder, Order::UNSORTED);
}

TEST(SearchContext, EachScopeTakesItsCentreOrKeepsTheOldOne) {
    using Scope = LocationInfos::LocationSearchScopeType;
    const GeoPos car(11.5, 48.1);
    const GeoPos waypoint(13.4, 52.5);
    // Differs from every centre the sources can supply, so a centre that was left alone can be
    // told from one that was set.
    const GeoPos kept(1.0, 1.0);
    SearchSources sources;
    sources.currentPosition = [car] { return car; };
    // With two waypoints the valid indexes are 0 and 1. The row with index 2 must therefore keep
    // the old centre and log an error.
    sources.routeWaypointCount = [] { return std::size_t(2); };
    sources.routeWaypointPosition = [waypoint](std::size_t) { return waypoint; };
    SearchSources located = sources;
    // BLLocation and GeoPos take their coordinates in opposite order: 50.0, 8.0 here is
    // GeoPos(8.0, 50.0) in the table.
    located.getLocation = [](bl::mgr::common::BLLocation& location) {
        location = bl::mgr::common::BLLocation("here", 50.0, 8.0);
        return true;
    };
    SearchSources noRoute = sources;
    // Without waypoints even index 0 is out of range.
    noRoute.routeWaypointCount = [] { return std::size_t(0); };
    struct Case {
        const char* what;
        // A reference, so the three source objects above have to outlive the table.
        const SearchSources& sources;
        Scope type;
        std::uint32_t index;
        GeoPos centre;
        bool errorLogged;
    };
    const std::vector<Case> cases = {
        {"vehicle", sources, Scope::AROUND_CURRENT_VEHICLE_POSITION, 0, car, false},
        {"waypoint", sources, Scope::AROUND_WAYPOINT_POSITION, 1, waypoint, false},
        {"waypoint out of range", sources, Scope::AROUND_WAYPOINT_POSITION, 2, kept, true},
        {"no route", noRoute, Scope::AROUND_WAYPOINT_POSITION, 0, kept, true},
        {"current location", located, Scope::AROUND_CURRENT_LOCATION_POSITION, 0, GeoPos(8.0, 50.0), false},
        // Searched around the car's position instead when the search starts.
        {"no current location", sources, Scope::AROUND_CURRENT_LOCATION_POSITION, 0, GeoPos(), false},
        {"whole data set", sources, Scope::ON_WHOLE_DATASET, 0, kept, false},
    };
    for (const Case& c : cases) {
        // A capture for each row, so that an error logged by one is not counted for the next.
        qztest::LogCapture log;
        SearchContext context(c.sources);
        // Set directly after construction, in place of whatever centre the new context began with.
        context.m_searchCenter = kept;
        LocationInfos::LocationSearchScope scope;
        scope.type = c.type;
        scope.waypointIndex = c.index;
        context.setSearchScope(scope);
        EXPECT_EQ(context.m_searchCenter.longitude, c.centre.longitude) << c.what;
        EXPECT_EQ(context.m_searchCenter.latitude, c.centre.latitude) << c.what;
        // The scope type is stored even when its centre could not be found and an error was
        // logged.
        EXPECT_EQ(context.m_searchScope.type, c.type) << c.what;
        EXPECT_EQ(!log.texts(qz::base::log::LEVEL_ERROR).empty(), c.errorLogged) << c.what;
    }
}

// Every row of the log vocabularies, and a value each table leaves out.
TEST(SearchContext, EnumeratorNamesFollowTheirTables) {
    using Names = const char* (*)(std::int32_t);
    const struct {
        Names names;
        // Plain numbers instead of enumerators, so values outside the enumerations can be tried
        // and a renumbering shows up. The sort orders have a gap: 3 and 5 have no name, while 6
        // does.
        std::int32_t value;
        const char* name;
    } cases[] = {
        {SearchContext::searchTypeName, 0, "COMBINED"},
        {SearchContext::searchTypeName, 1, "ADDRESS"},
        {SearchContext::searchTypeName, 2, "POI"},
        {SearchContext::searchTypeName, 3, ""},
        {SearchContext::searchTypeName, -1, ""},
        {SearchContext::scopeTypeName, 0, "AROUND_CURRENT_VEHICLE_POSITION"},
        {SearchContext::scopeTypeName, 1, "AROUND_CURRENT_LOCATION_POSITION"},
        {SearchContext::scopeTypeName, 2, "AROUND_WAYPOINT_POSITION"},
        {SearchContext::scopeTypeName, 3, "ALONG_ROUTE"},
        {SearchContext::scopeTypeName, 4, "ON_WHOLE_DATASET"},
        {SearchContext::scopeTypeName, 5, "IN_CURRENT_COUNTRY"},
        {SearchContext::scopeTypeName, 6, "IN_CURRENT_STATE"},
        {SearchContext::scopeTypeName, 7, "IN_CURRENT_LOCATION_AREA"},
        {SearchContext::scopeTypeName, 8, "CONNECTED_TO_CURRENT_LOCATION_POI"},
        {SearchContext::scopeTypeName, 9, ""},
        {SearchContext::searchSourceName, 0, "OFFLINE"},
        {SearchContext::searchSourceName, 1, "ONLINE"},
        {SearchContext::searchSourceName, 2, "ON_AND_OFFLINE"},
        {SearchContext::searchSourceName, 3, ""},
        {SearchContext::sortOrderName, 0, "UNSORTED"},
        {SearchContext::sortOrderName, 1, "ALPHABETICALLY"},
        {SearchContext::sortOrderName, 2, "BY_AIR_DISTANCE"},
        {SearchContext::sortOrderName, 3, ""},
        {SearchContext::sortOrderName, 5, ""},
        {SearchContext::sortOrderName, 6, "BY_RELEVANCE"},
        {SearchContext::sortOrderName, 7, ""},
        {SearchContext::searchOptionName, 0, "SEARCHOPTION_DEFAULT"},
        {SearchContext::searchOptionName, 1, "SEARCHOPTION_PHONENUMBER"},
        {SearchContext::searchOptionName, 2, "SEARCHOPTION_AREA"},
        {SearchContext::searchOptionName, 3, "SEARCHOPTION_ALONGROUTE"},
        {SearchContext::searchOptionName, 4, ""},
    };
    for (const auto& c : cases) {
        // A value without a name gives an empty string and not a null pointer, so callers can
        // print the result as it is.
        EXPECT_STREQ(c.names(c.value), c.name) << c.value;
    }
    // Where a line prints a value without a name, it prints the number.
    EXPECT_EQ(SearchContext::nameOrNumber(SearchContext::searchTypeName(7), 7), "7");
    // The number is used only when the name is empty: type 2 prints as POI, while type 7 prints as
    // 7.
    EXPECT_EQ(SearchContext::nameOrNumber(SearchContext::searchTypeName(2), 2), "POI");
}

// An id no entry carries gives an empty entry: numbers 0 (the type too, not the engine's
// "unknown"), texts and lists empty.
TEST(ResultList, AnUnknownIdGivesAnEntryOfZeros) {
    bl::mgr::fts::ResultList list;
    bl::mgr::fts::FtsResultItem known;
    known.ItemId = 7;
    known.SourceValue = 2;
    known.TypeValue = 283;
    known.Name = "Tower";
    list.append({known});
    // Shows first that the entry is found by its id; otherwise a list that returned zeros for
    // everything would pass the checks below.
    EXPECT_EQ(list.getItem(7).TypeValue, 283);
    // Neither id was appended. Zero is tried as well because the empty entry itself carries the id
    // 0, so a caller cannot tell from the id alone whether 0 was found.
    for (const std::uint32_t id : {0u, 8u}) {
        const auto empty = list.getItem(id);
        EXPECT_EQ(empty.ItemId, 0u) << id;
        EXPECT_EQ(empty.SourceValue, 0) << id;
        EXPECT_EQ(empty.TypeValue, 0) << id;
        EXPECT_TRUE(empty.Name.empty()) << id;
    }
}

}  // namespace
