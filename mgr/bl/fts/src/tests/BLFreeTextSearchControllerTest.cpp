// The free-text search controller against the stand-in engine, on the main manager's agent as
// the main manager runs it: a search session from input to pages, paging without a new search,
// a new search after a change, details of one result, the hand-over, the refusal of search
// strings the XML parser could not take safely, calls before the engine is up, an engine
// disconnect with and without a broadcast stop, and typed texts kept out of the log at the
// default mask.

#include "fts/BLFreeTextSearchController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/testing/StandInEngineTest.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Answers.h"
#include "qztest/LogCapture.h"
#include "qztest/AttributeProbe.h"
#include "qztest/Agents.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
namespace LocationInfos = navigation::LocationInfos;
using bl::mgr::fts::BLFreeTextSearchController;
using bl::mgr::main::CInterfaceFactory;
using FreeTextSearch = navigation::FreeTextSearch;

const auto kTimeout = std::chrono::seconds(20);
// Both values come from the version record but are compared with the answers of every other call,
// so the tests rely on all records of the interface numbering these two statuses alike.
const int RESULT = FreeTextSearch::GetVersionRecord::STATUS_RESULT;
const int ERROR = FreeTextSearch::GetVersionRecord::STATUS_ERROR;

template <class Record>
using Probe = qztest::AttributeProbe<Record>;

using qztest::answers;
using qztest::recordAnswer;

// The controller is created, called and read on the main agent, through onMain and waitOnMain,
// while the test thread only compares copies. The lambdas write to the caller's local variables,
// so they count on onMain coming back after its lambda has run.
class FreeTextSearchControllerTest : public bltest::StandInEngineTest {
protected:
    void SetUp() override {
        // The tests compare control::callCount with absolute numbers such as 1U and 2U, so counts
        // from an earlier test have to go first.
        control::reset();
        qz::base::config::Configuration::clear();
        // The persistency path lies in this fixture's own temporary directory: what a controller
        // stores survives makeController within one test but does not reach the next test. It must
        // be loaded before the controller is made.
        qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " +
                                                    m_temp.file("persist") +
                                                    "\n[IVI_REG_ENABLE]\nfts = true\n");
        m_client = qz_sdk_createPelliumClient();
        control::setAvailability<pellium::fts::FreeTextSearch>(control::Availability::AVAILABLE);
        // A fatal failure inside a helper ends only that helper. The macro passes it on, so that
        // SetUp stops here and builds no controller without an engine.
        ASSERT_NO_FATAL_FAILURE(startEngine());
        onMain([this] { makeController(); });
    }

    // A new controller object stands for a restart.
    void makeController() {
        {
            bl::mgr::fts::SearchSources sources;
            // A fixed car position, so that results can be given a distance and a direction, which
            // the session test expects on the nearest one.
            sources.currentPosition = [] { return qz::nav::geo::GeoPos(-89.64, 39.80); };
            // Records the name of each location the controller hands over, in order of arrival. It
            // is written on the main agent, so the tests wait for its size there before they read
            // it.
            sources.setLocation = [this](const bl::mgr::common::BLLocation& location) {
                m_handedOver.push_back(location.getPoiNameString());
            };
            // Every reading is one later than the last, starting at 1001, so no two history
            // entries share a time and the order "latest first" is definite. The counter belongs
            // to the fixture and therefore runs on over a restart.
            sources.utcTime = [this] { return ++m_clock; };
            // The new object is constructed before reset() destroys an old one. A test that plays
            // a restart empties m_controller first, so that the old controller has finished with
            // its stored data before the new one starts.
            m_controller.reset(new BLFreeTextSearchController(
                qz::core::ResourcesBinder(&m_model, m_main), &m_factory, nullptr, sources));
            // The probes outlive the controller, so they are registered again with each new one
            // and keep the values they got from the one before.
            m_controller->signInFreeTextSearchResultInfos(m_pages.registration());
            m_controller->signInFreeTextSearchResultDetails(m_details.registration());
        }
    }

    void TearDown() override {
        // The check is needed because TearDown also runs when SetUp failed before a controller
        // existed. The order matters: stop on the main agent, then stop the agents, and only then
        // destroy the controller from the test thread, when no agent can still be running its
        // code. The engine goes last.
        if (m_controller) onMain([this] { m_controller->stop(0); });
        m_agents.stop();
        m_controller.reset();
        releaseEngine();
    }

    void startController() {
        onMain([this] { m_controller->start(); });
        // start() may return before the controller is up, so this polls the state on the main
        // agent until it is 3 or the wait gives up.
        ASSERT_TRUE(waitOnMain([this] { return m_controller->getOperationState() == 3; }));
    }

    // Runs one interface call on the main agent and returns the status it was answered with. The
    // record's routine, recordAnswer, puts the status into answers(), and the last entry counts.
    // The record lives only inside the lambda, so a slot that has not answered when it returns
    // yields -1.
    template <class Record>
    int call(void (FreeTextSearch::*slot)(FreeTextSearch::Call<Record>),
             std::function<void(Record&)> fill = {}) {
        int status = -1;
        onMain([&] {
            Record record;
            record.m_Routine = &recordAnswer<Record>;
            if (fill) fill(record);
            // answers() is shared by all calls, so an answer left from an earlier one would
            // otherwise pass for this call's.
            answers().clear();
            (static_cast<FreeTextSearch&>(*m_controller).*slot)(FreeTextSearch::Call<Record>(&record));
            status = answers().empty() ? -1 : answers().back();
        });
        return status;
    }

    int startInput() {
        return call<FreeTextSearch::StartFreeTextSearchInputRecord>(
            &FreeTextSearch::StartFreeTextSearchInput);
    }
    int setString(const std::string& text) {
        return call<FreeTextSearch::SetFreeTextSearchStringRecord>(
            &FreeTextSearch::SetFreeTextSearchString,
            [text](FreeTextSearch::SetFreeTextSearchStringRecord& r) { r.m_Argument.searchString = text; });
    }
    // The status only says whether the request was accepted; the page itself arrives later through
    // m_pages. request(3, 3) asks for the elements 3, 4 and 5, counted from 0.
    int request(std::uint32_t start, std::uint32_t count) {
        return call<FreeTextSearch::RequestFreeTextSearchResultsRecord>(
            &FreeTextSearch::RequestFreeTextSearchResults,
            [start, count](FreeTextSearch::RequestFreeTextSearchResultsRecord& r) {
                r.m_Argument.startIndex = start;
                r.m_Argument.numElements = count;
            });
    }
    // Fills in nothing but the index of the location info, so the controller has to find the
    // result by that alone.
    template <class Record>
    int withIndex(void (FreeTextSearch::*slot)(FreeTextSearch::Call<Record>), std::uint32_t index) {
        return call<Record>(slot, [index](Record& r) { r.m_Argument.locationInfo.index = index; });
    }

    // Does by hand what call() does, because the texts are in the record's result and must be
    // copied out before the record ends with the lambda. An empty match text lists every entry.
    std::vector<std::string> history(const std::string& match) {
        std::vector<std::string> texts;
        int status = -1;
        onMain([&] {
            FreeTextSearch::CustomSearchHistoryRecord record;
            record.m_Routine = &recordAnswer<FreeTextSearch::CustomSearchHistoryRecord>;
            record.m_Argument.matchText = match;
            answers().clear();
            m_controller->CustomSearchHistory(FreeTextSearch::Call<FreeTextSearch::CustomSearchHistoryRecord>(&record));
            status = answers().empty() ? -1 : answers().back();
            texts = record.m_Result.historyInfos;
        });
        EXPECT_EQ(status, RESULT);
        return texts;
    }

    // Waits for a page with that many elements; returns it.
    LocationInfos::LocationInfos waitForPage(std::size_t elements, std::size_t after = 0) {
        LocationInfos::LocationInfos page;
        // If no such page comes, the expectation fails but the test goes on with an empty page, so
        // callers that index into the page check its size first.
        EXPECT_TRUE(waitOnMain([&] {
            const auto values = m_pages.values();
            // Pages before `after` are skipped. Without that, a second request for three elements
            // would be satisfied at once by the earlier page of three.
            for (std::size_t i = after; i < values.size(); ++i) {
                if (values[i].locationInfos.locationInfos.size() == elements) {
                    page = values[i].locationInfos;
                    return true;
                }
            }
            return false;
        })) << "no page of " << elements;
        return page;
    }
    // To be read before the request whose page is awaited: the page may come in right after the
    // request, and a count taken later would skip it.
    std::size_t pageCount() {
        std::size_t count = 0;
        onMain([&] { count = m_pages.values().size(); });
        return count;
    }

    static std::vector<std::string> namesOf(const LocationInfos::LocationInfos& page) {
        std::vector<std::string> names;
        for (const auto& info : page.locationInfos) names.push_back(info.elementName);
        return names;
    }

    qztest::TempDir m_temp;
    // As a member it captures from before SetUp, so lines logged while the engine starts and the
    // controller is built are included.
    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    std::int64_t m_clock = 1000;
    CInterfaceFactory m_factory;
    Probe<FreeTextSearch::FreeTextSearchResultInfosRecord> m_pages;
    Probe<FreeTextSearch::FreeTextSearchResultDetailsRecord> m_details;
    std::vector<std::string> m_handedOver;
    // Declared last and so destroyed first, before the model, the factory and the probes that it
    // was given by address or registration.
    std::unique_ptr<BLFreeTextSearchController> m_controller;
};

TEST_F(FreeTextSearchControllerTest, ASessionSearchesPagesAndShowsDetails) {
    startController();
    EXPECT_EQ(startInput(), RESULT);
    EXPECT_EQ(setString("Main Street"), RESULT);
    EXPECT_EQ(request(0, 3), RESULT);
    const auto first = waitForPage(3);
    // The count covers the whole search, not the page: six hits, of which this window shows three.
    EXPECT_EQ(first.countOfAllLocations, 6U);
    EXPECT_FALSE(first.areResultsOutstanding);
    ASSERT_EQ(first.locationInfos.size(), 3U);
    const auto& nearest = first.locationInfos[0];
    EXPECT_TRUE(nearest.coordinateValid);
    EXPECT_TRUE(nearest.directionValid);
    EXPECT_FALSE(nearest.distance.empty());
    EXPECT_EQ(nearest.distance.find(' '), std::string::npos);

    // The next window of the same search: no new engine search.
    const std::size_t seen = pageCount();
    EXPECT_EQ(request(3, 3), RESULT);
    const auto second = waitForPage(3, seen);
    EXPECT_EQ(control::callCount("fts::FreeTextSearch", "StartFtsSearch"), 1U);
    // The windows 0 to 2 and 3 to 5 together must give the six hits. The diner appearing exactly
    // once shows that it was neither repeated nor lost between the windows.
    std::vector<std::string> all = namesOf(first);
    const std::vector<std::string> more = namesOf(second);
    all.insert(all.end(), more.begin(), more.end());
    EXPECT_EQ(all.size(), 6U);
    EXPECT_EQ(std::count(all.begin(), all.end(), "Main Street Diner"), 1);

    // Details of a POI on the page shown last, by its index (the engine's item id).
    LocationInfos::LocationInfo poi;
    for (const auto& info : second.locationInfos) {
        if (info.isPoiElement) poi = info;
    }
    // A default LocationInfo has an empty name, so this fails when the second page held no POI and
    // the loop assigned nothing.
    ASSERT_FALSE(poi.elementName.empty());
    EXPECT_EQ(withIndex<FreeTextSearch::RequestFreeTextSearchResultDetailsRecord>(
                  &FreeTextSearch::RequestFreeTextSearchResultDetails, poi.index),
              RESULT);
    ASSERT_TRUE(waitOnMain([this] { return !m_details.values().empty(); }));
    EXPECT_EQ(withIndex<FreeTextSearch::SetLocationWithFreeTextSearchResultRecord>(
                  &FreeTextSearch::SetLocationWithFreeTextSearchResult, poi.index),
              RESULT);
    // Two entries are expected although only one call was a hand-over: the details request passes
    // its location on as well, so both carry the POI's name.
    ASSERT_TRUE(waitOnMain([this] { return m_handedOver.size() == 2; }));
    EXPECT_EQ(m_handedOver[0], poi.elementName);
    EXPECT_EQ(m_handedOver[1], poi.elementName);
    // An index no current result carries.
    EXPECT_EQ(withIndex<FreeTextSearch::RequestFreeTextSearchResultDetailsRecord>(
                  &FreeTextSearch::RequestFreeTextSearchResultDetails, 9999),
              ERROR);

    // A changed text starts a new search.
    EXPECT_EQ(setString("Baker"), RESULT);
    const std::size_t before = pageCount();
    EXPECT_EQ(request(0, 10), RESULT);
    const auto baker = waitForPage(2, before);
    std::vector<std::string> bakerNames = namesOf(baker);
    // The order of the hits is not under test. Sorted by bytes, the museum comes first, because
    // after "Baker Street" a space (0x20) is less than a comma (0x2C).
    std::sort(bakerNames.begin(), bakerNames.end());
    EXPECT_EQ(bakerNames, (std::vector<std::string>{"Baker Street Museum", "Baker Street, London"}));
    EXPECT_EQ(control::callCount("fts::FreeTextSearch", "StartFtsSearch"), 2U);

    // Leaving deletes the handle; the next input creates another and searches again.
    EXPECT_EQ(call<FreeTextSearch::LeaveFreeTextSearchInputRecord>(
                  &FreeTextSearch::LeaveFreeTextSearchInput),
              RESULT);
    // Leaving goes on after the call has been answered, so the new input waits until the session
    // is back in its initial state.
    ASSERT_TRUE(waitOnMain(
        [this] { return m_controller->searchSession().currentStateName() == "SearchSession_Initial"; }));
    EXPECT_EQ(startInput(), RESULT);
    EXPECT_EQ(setString("Baker"), RESULT);
    // The earlier Baker page also has two elements; counting from here makes sure the page comes
    // from the search after the new input.
    const std::size_t again = pageCount();
    EXPECT_EQ(request(0, 10), RESULT);
    waitForPage(2, again);
    EXPECT_EQ(control::callCount("fts::FreeTextSearch", "CreateFtsSearchHandle"), 2U);
}

// Texts over the parser's bound are refused whole; within it any nesting is the XML form, whose
// root element's own text is what is searched for.
TEST_F(FreeTextSearchControllerTest, SearchStringsOverTheParsersBoundAreRefused) {
    startController();
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "<a>";
    const auto searched = [this] {
        std::string text;
        onMain([&] { text = m_controller->searchContext().m_searchString; });
        return text;
    };
    // An accepted text first, so that there is a known value which the two refusals must leave
    // alone. The phone form replaces the leading 0 by 0081: 0312345678 becomes 0081312345678.
    EXPECT_EQ(setString("<PHONE>0312345678</PHONE>"), RESULT);
    EXPECT_EQ(setString(nested), ERROR);
    EXPECT_EQ(setString(std::string(5000, 'x')), ERROR);
    // One warning for each refused text: the nested one has 300000 bytes, the plain one 5000.
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_WARN, " search string refused: longer than 1024 bytes"), 2u);
    EXPECT_EQ(searched(), "0081312345678");
    // Accepted, as it is short, but the x belongs to the innermost element. The root has no text
    // of its own, so the search string becomes empty.
    EXPECT_EQ(setString("<a><b><c><d><e>x</e></d></c></b></a>"), RESULT);
    EXPECT_EQ(searched(), "");
}

TEST_F(FreeTextSearchControllerTest, TheInputHistoryCountsSearchedTextsOverARestartUntilCleared) {
    // "Main Street" is typed twice and comes first. The other three accepted texts count one each,
    // so the phone number, typed last, precedes the empty text and "Main".
    const std::vector<std::string> typed = {"Main", "Main Street", "", "Main Street",
                                            "<PHONE>0312345678</PHONE>", std::string(5000, 'x')};
    for (const auto& text : typed) setString(text);
    // A refused text leaves no entry, an emptied field counts as the empty text, a phone
    // number is kept as searched; equal counts come latest first.
    const std::vector<std::string> all = {"Main Street", "0081312345678", "", "Main"};
    EXPECT_EQ(history(""), all);
    // The match ignores case and finds text inside an entry, not just at its start.
    EXPECT_EQ(history("STREET"), std::vector<std::string>{"Main Street"});
    onMain([this] { m_controller.reset(); makeController(); });
    EXPECT_EQ(history(""), all);

    EXPECT_EQ(call<FreeTextSearch::ClearFreeTextSearchHistoryRecord>(
                  &FreeTextSearch::ClearFreeTextSearchHistory),
              RESULT);
    EXPECT_TRUE(history("").empty());
    // A second restart shows that clearing also reached the stored history; had it emptied the
    // list in memory alone, the entries would be back now.
    onMain([this] { m_controller.reset(); makeController(); });
    EXPECT_TRUE(history("").empty());
}

TEST_F(FreeTextSearchControllerTest, CallsNeedingTheEngineAreRefusedUntilItIsUp) {
    // The controller exists here but was not started. Input and leaving need the engine and are
    // refused, whereas setting a text and asking for the version are answered.
    EXPECT_EQ(startInput(), ERROR);
    EXPECT_EQ(call<FreeTextSearch::LeaveFreeTextSearchInputRecord>(
                  &FreeTextSearch::LeaveFreeTextSearchInput),
              ERROR);
    EXPECT_EQ(setString("Main"), RESULT);
    EXPECT_EQ(call<FreeTextSearch::GetVersionRecord>(&FreeTextSearch::GetVersion), RESULT);
}

// An engine disconnect stops the controller, unless the system broadcast its stop first.
TEST_F(FreeTextSearchControllerTest, AnEngineDisconnectStopsUnlessTheSystemIsStopping) {
    struct Case {
        std::int32_t broadcast;
        std::int32_t stateAfter;
        std::size_t errors;
    };
    // With broadcast 3 the disconnect takes the state to 7 and logs one error. With broadcast 6
    // before it, the state is 6 and the disconnect logs no error.
    const Case cases[] = {{3, 7, 1}, {6, 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broadcast);
        startController();
        // The capture runs over both cases, so errors are counted as the difference from here.
        const std::size_t before = m_capture.texts(qz::base::log::LEVEL_ERROR).size();
        std::int32_t state = -1;
        // Both events and the reading of the state share one lambda, so no other work of the main
        // agent can come between them.
        onMain([&] {
            m_controller->onSystemStateChanged(c.broadcast);
            m_controller->onConnectionChanged(false);
            state = m_controller->getOperationState();
        });
        EXPECT_EQ(c.stateAfter, state);
        EXPECT_EQ(c.errors, m_capture.texts(qz::base::log::LEVEL_ERROR).size() - before);
        // The same controller serves both cases and must be stopped before startController can
        // start it again.
        onMain([this] { m_controller->stop(0); });
    }
}

TEST_F(FreeTextSearchControllerTest, TypedTextsStayOutOfTheLogAtTheDefaultMask) {
    startController();
    EXPECT_EQ(startInput(), RESULT);
    EXPECT_EQ(setString("baker 221b"), RESULT);
    EXPECT_EQ(setString("<PHONE>03-1234-5678</PHONE>"), RESULT);
    EXPECT_EQ(request(0, 10), RESULT);
    const auto page = waitForPage(1);
    // Nor do the results' names and addresses (they may be the user's address book).
    ASSERT_FALSE(page.locationInfos.front().elementName.empty());
    for (const auto& line : m_capture.lines()) {
        EXPECT_EQ(line.m_Text.find("baker 221b"), std::string::npos) << line.m_Text;
        // The rewriting of a phone number changes only its beginning, so the digits 1234 would
        // betray the typed form as well as the converted one.
        EXPECT_EQ(line.m_Text.find("1234"), std::string::npos) << line.m_Text;
        for (const auto& info : page.locationInfos) {
            EXPECT_EQ(line.m_Text.find(info.elementName), std::string::npos) << line.m_Text;
            // Searching for an empty string succeeds at position 0, so an empty description would
            // fail on every line.
            if (!info.description.empty()) {
                EXPECT_EQ(line.m_Text.find(info.description), std::string::npos) << line.m_Text;
            }
        }
    }
}

}  // namespace

namespace {

// The HMI's distance text of a result it hands back reaches the log escaped: its line feed
// starts no line of its own, and no line holds a raw control character.
TEST_F(FreeTextSearchControllerTest, AHandedBackDistanceTextReachesTheLogEscaped) {
    startController();
    EXPECT_EQ(startInput(), RESULT);
    EXPECT_EQ(setString("Main"), RESULT);
    EXPECT_EQ(request(0, 3), RESULT);
    waitForPage(3);
    // The literal is split before "2J" because a hex escape takes all hex digits that follow;
    // unsplit, the 2 would become part of \x9b.
    const std::string forged = "1 km\nDLT forged\r\x1b[2J\x7f\xe2\x80\xa8\xc2\x9b" "2J";
    // The status is left unchecked: no result has index 9999, and what matters is the log line
    // that shows the record's distance text.
    call<FreeTextSearch::RequestFreeTextSearchResultDetailsRecord>(
        &FreeTextSearch::RequestFreeTextSearchResultDetails,
        [&](FreeTextSearch::RequestFreeTextSearchResultDetailsRecord& r) {
            r.m_Argument.locationInfo.index = 9999;
            r.m_Argument.locationInfo.distance = forged;
        });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG,
                                   " distance:1 km\\nDLT forged\\r\\x1b[2J\\x7f\\u2028\\u009b2J, directionValid"));
    for (const auto& line : m_capture.lines()) {
        EXPECT_EQ(line.m_Text.find_first_of("\n\r\x1b\x7f"), std::string::npos) << line.m_Text;
        // U+2028 and U+009B take several bytes in UTF-8, so they need searches of their own;
        // find_first_of above compares single bytes.
        EXPECT_EQ(line.m_Text.find("\xe2\x80\xa8"), std::string::npos) << line.m_Text;
        EXPECT_EQ(line.m_Text.find("\xc2\x9b"), std::string::npos) << line.m_Text;
        // rfind with position 0 can match only at the start of the line. The words may appear
        // within a line, but none may begin with them.
        EXPECT_NE(line.m_Text.rfind("DLT forged", 0), 0u) << line.m_Text;
    }
}

}  // namespace
