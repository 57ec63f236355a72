// The stand-in engine's POI search: its categories, the built-in POIs of some categories around
// a centre (nearest first, within the radius, at most the count asked for, with their details),
// an invalid centre answered with an error, requests journalled and replies scriptable.

#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A journal entry's arguments without the ticket that follows them.
std::vector<std::string> firstFive(const std::vector<std::string>& arguments) {
    // A list shorter than five is returned whole. The template argument gives std::min one common
    // type for the literal and size().
    return std::vector<std::string>(arguments.begin(),
                                    arguments.begin() + std::min<std::size_t>(5, arguments.size()));
}

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using pellium::Ticket;
using POISearch = pellium::poi::POISearch;
using pellium::poi::PoiSearchResult;

// Turns each answer into one line, which the tests read one at a time with next(). The found POIs
// are also kept as objects, for checks that the line of ids cannot carry.
class PoiRecorder : public POISearch::IListener {
public:
    void onGetPoiCategories(Ticket, const std::vector<pellium::poi::PoiCategory>& list) override {
        std::string line = "categories";
        for (const auto& c : list) line += " " + std::to_string(c.categoryId);
        add(line);
    }
    void onGetPoiCategoriesNotProcessed(Ticket) override { add("categories not processed"); }
    void onSearchPoisAround(Ticket, const std::vector<PoiSearchResult>& results) override {
        std::string line = "found";
        for (const auto& r : results) line += " " + std::to_string(r.poiId);
        {
            // Stored before the line is added: once next() has returned "found ...", results()
            // already holds that search. The other way round, a test could read the results of the
            // search before.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_results = results;
        }
        add(line);
    }
    void onSearchPoisAroundError(Ticket) override { add("search error"); }
    void onSearchPois(Ticket t, const std::vector<PoiSearchResult>& results) override {
        // Keyword searches share the "found" line, and so they replace the kept results as well.
        onSearchPoisAround(t, results);
    }
    void onSearchPoisError(Ticket) override { add("query error"); }
    void onSearchPoisNotProcessed(Ticket) override { add("query not processed"); }
    void onGetChargingNetworks(Ticket, const std::vector<std::string>& names) override {
        std::string line = "networks";
        for (const auto& n : names) line += " " + n;
        add(line);
    }
    void onSearchPoisAroundNotProcessed(Ticket) override { add("search not processed"); }
    void onSearchInterchangesAlongRoute(
        Ticket, const std::vector<pellium::poi::MotorwayInterchange>& list) override {
        std::string line = "interchanges";
        // The marks after a name are + for an entry, - for an exit and * for a junction:
        // "Elchingen+-*" has all three, "Odelzhausen+" can only be entered and "Sulzemoos-" only
        // left.
        for (const auto& i : list)
            line += " " + i.name + (i.hasEntry ? "+" : "") + (i.hasExit ? "-" : "") +
                    (i.isJunction ? "*" : "");
        add(line);
    }
    void onSearchInterchangesAlongRouteError(Ticket) override { add("interchanges error"); }
    void onAvailable(POISearch*) override { add("available"); }
    void onEventsPending(POISearch* service) override {
        // Pulls until nothing is left, so one notice may add several lines to the journal.
        while (service->dispatchEvents(this)) {
        }
    }

    // The next event, waiting for it.
    std::string next() {
        // On a time-out m_seen stays put, so the next call waits for the same entry again and a
        // late answer is not skipped.
        if (!m_journal.waitSize(m_seen + 1)) return "(none)";
        return m_journal.entries()[m_seen++];
    }
    std::vector<PoiSearchResult> results() {
        // Returns a copy made under the lock, so the caller can read it while further answers
        // arrive.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }

private:
    void add(const std::string& event) { m_journal.add(event); }

    qztest::Journal m_journal;
    // Used by next() alone and not by the callbacks, so it needs no lock.
    std::size_t m_seen = 0;
    std::mutex m_mutex;
    std::vector<PoiSearchResult> m_results;
};

class PoiSearchStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        control::setAvailability<POISearch>(control::Availability::AVAILABLE);
        m_client = qz_sdk_createPelliumClient();
        m_search = m_client->getPOISearch();
        ASSERT_TRUE(m_search->addListener(&m_recorder));
        // Uses up the line that becoming available writes. Otherwise it would be the first thing
        // each test reads in place of its own answer.
        ASSERT_EQ("available", m_recorder.next());
    }
    void TearDown() override {
        // The search service comes from the client, so the listener is removed before the client
        // is released.
        m_search->removeListener(&m_recorder);
        m_client->release();
        control::reset();
    }

    qz::sdk::PelliumClient* m_client = nullptr;
    POISearch* m_search = nullptr;
    PoiRecorder m_recorder;
};

TEST_F(PoiSearchStandInTest, CategoriesAndSearchesAroundACentre) {
    m_search->getPoiCategories(nullptr);
    // The ids are compared in the order given, which is not a numeric one: 7397 comes first and
    // 7309 second.
    EXPECT_EQ("categories 7397 7309 7321 7314 7369 7311 7315 7310", m_recorder.next());

    // Ulm's main station: the charging stations nearest first, the one 5 km away only in reach
    // of the wider radius, and the count cut.
    const struct {
        std::vector<uint16_t> categories;
        uint32_t radius;
        uint32_t count;
        const char* expected;
    } cases[] = {
        {{7309}, 3000, 10, "found 109 110"},
        {{7309}, 10000, 10, "found 109 110 111"},
        {{7309}, 10000, 1, "found 109"},
        {{7311, 7315}, 3000, 10, "found 101 103 102"},
        {{4711}, 10000, 10, "found"},
    };
    for (const auto& c : cases) {
        // Two categories come back as one list, as in 101 103 102, not one category after the
        // other. 4711 is not among the categories listed above and gives a bare "found", not an
        // error.
        m_search->searchPoisAround(c.categories, 48.3995, 9.9830, c.radius, c.count, nullptr);
        EXPECT_EQ(c.expected, m_recorder.next());
    }
    // An empty category list takes every category.
    m_search->searchPoisAround({}, 48.137154, 11.576124, 2000, 10, nullptr);
    EXPECT_EQ("found 203 202 201 204 206 205", m_recorder.next());

    // A found station carries its position and details.
    m_search->searchPoisAround({7309}, 48.3995, 9.9830, 100, 1, nullptr);
    // Fatal on purpose: the at(0) below relies on this search having found something and on its
    // results being stored by now.
    ASSERT_EQ("found 109", m_recorder.next());
    const PoiSearchResult station = m_recorder.results().at(0);
    EXPECT_EQ(7309, station.categoryId);
    EXPECT_DOUBLE_EQ(48.3995, station.latitude);
    std::vector<uint32_t> ids;
    for (const auto& d : station.details) ids.push_back(d.attributeId);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 25, 28, 27, 32, 33}), ids);
    // Index 3 is the detail with id 28 in the order just checked. boost::get throws if the detail
    // holds something other than a string.
    EXPECT_EQ("CCS", boost::get<std::string>(station.details[3].value));

    auto journal = control::calls("poi::POISearch");
    // back() needs an entry, so an empty journal ends the test here.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ("SearchPoisAround", journal.back().operation);
    // The journal keeps arguments as text, the categories first and the radius second. The last
    // entry is the station search with its radius of 100.
    EXPECT_EQ("7309", journal.back().arguments.at(0));
    EXPECT_EQ("100", journal.back().arguments.at(1));
}

TEST_F(PoiSearchStandInTest, QueriesByKeywordAndAlongARoute) {
    using Query = pellium::poi::PoiSearchQuery;
    // Builds a search in a circle of 10 km round the station. No route points are set, which is
    // what sets it apart from the next helper.
    const auto around = [](std::vector<uint16_t> categories, const char* keyword) {
        Query q;
        q.categoryIds = std::move(categories);
        q.keyword = keyword;
        q.latitude = 48.3995;
        q.longitude = 9.9830;
        q.radiusMetres = 10000;
        q.maxResults = 10;
        return q;
    };
    // From Ulm to Munich with the car at Neu-Ulm's charging station.
    const auto along = [](std::vector<uint16_t> categories, const char* keyword,
                          uint32_t corridor) {
        Query q;
        q.categoryIds = std::move(categories);
        q.keyword = keyword;
        // The car stands further along than the route's first point. Station 109, which the circle
        // search finds at that first point, therefore lies behind it and is missing from the
        // results.
        q.latitude = 48.3940;
        q.longitude = 10.0120;
        // With route points set, this field is the reach to the side of the route: 2000 finds 110
        // 205 206, while 100 leaves only 110.
        q.radiusMetres = corridor;
        q.routePoints = {{48.3995, 9.9830}, {48.1372, 11.6000}};
        q.maxResults = 10;
        return q;
    };
    const struct {
        Query query;
        const char* expected;
    } cases[] = {
        // Names and category names, ASCII case ignored.
        {around({}, "HUB"), "found 109 110"},
        {around({}, "fuel"), "found 101 102"},
        {around({7311}, "danube"), "found 102"},
        {around({}, "hospital"), "found 107"},
        {around({}, "nowhere"), "found"},
        // Ahead in the corridor, in route order; behind the car or off the route left out.
        {along({7309}, "", 2000), "found 110 205 206"},
        {along({7311}, "", 2000), "found 201"},
        {along({}, "isar", 2000), "found 201 206"},
        {along({7309}, "", 100), "found 110"},
    };
    for (const auto& c : cases) {
        // Each query is answered before the next is sent, so a wrong line can be matched to its
        // case. "HUB" finds 109 and 110 by name, "fuel" finds 101 and 102 by category.
        m_search->searchPois(c.query, nullptr);
        EXPECT_EQ(c.expected, m_recorder.next());
    }
    // The journal keeps the keyword's length, never the keyword.
    auto journal = control::calls("poi::POISearch");
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ("SearchPois", journal.back().operation);
    // The last case gives these: category 7309, keyword length 0, corridor 100, two route points
    // and at most 10 results.
    EXPECT_EQ((std::vector<std::string>{"7309", "0", "100", "2", "10"}), firstFive(journal.back().arguments));

    // Starts from a query that worked above and adds a point at latitude 95, beyond the 90 degrees
    // there are, so only that point can cause the error.
    Query bad = along({7309}, "", 2000);
    bad.routePoints.push_back({95.0, 0.0});
    m_search->searchPois(bad, nullptr);
    EXPECT_EQ("query error", m_recorder.next());

    m_search->getChargingNetworks(nullptr);
    EXPECT_EQ("networks Amperion Voltline", m_recorder.next());
}

TEST_F(PoiSearchStandInTest, MotorwayInterchangesAlongARouteInRouteOrder) {
    using Points = std::vector<pellium::poi::PoiCoordinate>;
    // The interchanges from Ulm towards Munich in driving order, with the marks PoiRecorder adds.
    // The way back is written out below, since the names turn round but the marks after each stay
    // in place.
    const std::string all =
        "Ulm-Ost+- Elchingen+-* Leipheim+- Guenzburg+- Burgau+- Zusmarshausen+- "
        "Augsburg-West+- Augsburg-Ost+- Dasing+- Odelzhausen+ Sulzemoos- Muenchen-West+-* "
        "Muenchen-Obermenzing+-";
    const struct {
        Points route;
        uint32_t corridor;
        std::string expected;
    } cases[] = {
        // Ulm to Munich and back: the whole motorway, either way round.
        {{{48.3984, 9.9916}, {48.1372, 11.6000}}, 2000, "interchanges " + all},
        {{{48.1372, 11.6000}, {48.3984, 9.9916}}, 2000,
         "interchanges Muenchen-Obermenzing+- Muenchen-West+-* Sulzemoos- Odelzhausen+ Dasing+- "
         "Augsburg-Ost+- Augsburg-West+- Zusmarshausen+- Burgau+- Guenzburg+- Leipheim+- "
         "Elchingen+-* Ulm-Ost+-"},
        // Augsburg to Munich: from the car on.
        {{{48.2600, 10.8500}, {48.1372, 11.6000}}, 2000,
         "interchanges Augsburg-Ost+- Dasing+- Odelzhausen+ Sulzemoos- Muenchen-West+-* "
         "Muenchen-Obermenzing+-"},
        // Across Ulm, far from the motorway.
        {{{48.3984, 9.9916}, {48.4200, 9.9000}}, 2000, "interchanges"},
    };
    for (const auto& c : cases) {
        // The list starts at the route's first point: a route from longitude 10.85 leaves out
        // everything up to Augsburg-West. A route that meets no interchange gets an empty list,
        // not an error.
        m_search->searchInterchangesAlongRoute(c.route, c.corridor, nullptr);
        EXPECT_EQ(c.expected, m_recorder.next());
    }
    auto journal = control::calls("poi::POISearch");
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ("SearchInterchangesAlongRoute", journal.back().operation);
    // The journal has the number of route points, 2, and the corridor, not the coordinates. Only
    // these two are compared.
    EXPECT_EQ((std::vector<std::string>{"2", "2000"}),
              std::vector<std::string>(journal.back().arguments.begin(),
                                       journal.back().arguments.begin() + 2));
    // Both are refused: a single point makes no route, and the second list ends at latitude 91.
    for (const Points& bad : {Points{{48.3984, 9.9916}}, Points{{48.3984, 9.9916}, {91.0, 0.0}}}) {
        m_search->searchInterchangesAlongRoute(bad, 2000, nullptr);
        EXPECT_EQ("interchanges error", m_recorder.next());
    }
}

TEST_F(PoiSearchStandInTest, InvalidCentresFailAndRepliesCanBeScripted) {
    // One value is out of range each time, first the latitude above 90, then the longitude above
    // 180, while the other is valid. So both limits are tested separately.
    for (const auto& centre : std::vector<std::pair<double, double>>{{91.0, 10.0}, {48.0, 181.0}}) {
        m_search->searchPoisAround({7309}, centre.first, centre.second, 1000, 10, nullptr);
        EXPECT_EQ("search error", m_recorder.next());
    }
    // The reply is scripted under the operation name that the journal also uses. The function gets
    // the listener and the ticket and gives the answer in place of the built-in search.
    control::scriptReply<POISearch>("SearchPoisAround", [](POISearch::IListener& l, Ticket t) {
        l.onSearchPoisAroundNotProcessed(t);
    });
    m_search->searchPoisAround({7309}, 48.4, 10.0, 1000, 10, nullptr);
    EXPECT_EQ("search not processed", m_recorder.next());
    // A scripted reply is taken once.
    m_search->searchPoisAround({7309}, 48.3995, 9.9830, 100, 10, nullptr);
    // The built-in search answers again here, with no reset in between.
    EXPECT_EQ("found 109", m_recorder.next());
}

TEST_F(PoiSearchStandInTest, AnUnavailableServiceAnswersNotProcessed) {
    // Switched off only after the fixture has attached the listener and read "available". The
    // recorder writes no line for the service going away, so the next two lines are the answers
    // themselves.
    control::setAvailability<POISearch>(control::Availability::UNAVAILABLE);
    m_search->getPoiCategories(nullptr);
    m_search->searchPoisAround({7309}, 48.4, 10.0, 1000, 10, nullptr);
    // Both requests still get an answer, in the order they were sent, so a caller is not left
    // waiting.
    EXPECT_EQ("categories not processed", m_recorder.next());
    EXPECT_EQ("search not processed", m_recorder.next());
}

}  // namespace
