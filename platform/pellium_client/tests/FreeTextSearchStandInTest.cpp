// The stand-in engine's free-text search: a search handle runs the whole protocol: set-up, start, notifications to subscribers, result windows,
// details, deletion; requests for unknown handles are refused.

#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "EventLines.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace fts = pellium::fts;
using pellium::Ticket;

// Writes each event as a line.
class SearchRecorder : public fts::FreeTextSearch::IListener, public platformtest::EventLines {
public:
    // Most events leave out their ticket, as the tests tell the answers apart by order; only
    // onGetDetailsEx writes it.
    void onCreateFtsSearchHandle(Ticket, fts::FtsSearchHandle h) override {
        add("onCreateFtsSearchHandle " + std::to_string(h));
    }
    void onDeleteFtsSearchHandle(Ticket) override { add("onDeleteFtsSearchHandle"); }
    void onSetCountry(Ticket) override { add("onSetCountry"); }
    void onSetCountryError(Ticket) override { add("onSetCountryError"); }
    void onSetSource(Ticket) override { add("onSetSource"); }
    void onSetSearchOption(Ticket) override { add("onSetSearchOption"); }
    void onSetCenter(Ticket) override { add("onSetCenter"); }
    void onStartFtsSearch(Ticket) override { add("onStartFtsSearch"); }
    void onStartFtsSearchError(Ticket, int32_t code) override {
        add("onStartFtsSearchError " + std::to_string(code));
    }
    // The size written is that of the whole result list, while the names in brackets are only
    // those of the requested window.
    void onRequestResultList(Ticket, int32_t status, uint32_t size,
                             const fts::FtsResultItems& items) override {
        std::string line = "onRequestResultList " + std::to_string(status) + " " +
                           std::to_string(size);
        for (const auto& item : items) line += " [" + item.Name + "]";
        // The items first: the line wakes the test, which reads them at once.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Each answer replaces the items of the one before, so a test has to fetch them before
            // it makes its next request.
            m_items = items;
        }
        add(line);
    }
    void onGetDetailsEx(Ticket ticket, const fts::FtsDetails& details) override {
        // The tests pass small numbers disguised as ticket pointers, and the cast turns them back:
        // ticket 2 is written as "2". The pointer is never followed.
        std::string line = "onGetDetailsEx " + std::to_string(reinterpret_cast<std::uintptr_t>(ticket));
        for (const auto& detail : details) {
            // The pointer form of boost::get answers null if the variant holds another type. The
            // reference form in the other branch throws instead, so that branch relies on
            // FtsAddress being the only alternative.
            if (const auto* poi = boost::get<fts::FtsPoiDetails>(&detail)) {
                line += " poi " + poi->Name;
            } else {
                for (const auto& element : boost::get<fts::FtsAddress>(detail)) {
                    line += " " + std::to_string(element.type) + "=" + element.text;
                }
            }
        }
        add(line);
    }
    void onGetDetailsExError(Ticket, int32_t code) override {
        add("onGetDetailsExError " + std::to_string(code));
    }
    void onFtsStatus(fts::FtsSearchHandle h, int32_t status) override {
        add("onFtsStatus " + std::to_string(h) + " " + std::to_string(status));
    }
    void onResultListChanged(fts::FtsSearchHandle h, uint32_t size) override {
        add("onResultListChanged " + std::to_string(h) + " " + std::to_string(size));
    }
    void onAvailable(fts::FreeTextSearch*) override { add("onAvailable"); }
    void onEventsPending(fts::FreeTextSearch* service) override {
        while (service->dispatchEvents(this)) {
        }
    }

    // Returns a copy made under the lock, so the caller can keep reading while a later answer
    // overwrites the member.
    fts::FtsResultItems items() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items;
    }

private:
    std::mutex m_mutex;
    fts::FtsResultItems m_items;
};

class FreeTextSearchStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        // No test here starts the engine, so the service is made available by force; otherwise it
        // would follow the stopped engine.
        control::setAvailability<fts::FreeTextSearch>(control::Availability::AVAILABLE);
        m_client = qz_sdk_createPelliumClient();
        m_fts = m_client->getFreeTextSearch();
        ASSERT_TRUE(m_fts->addListener(&m_recorder));
        // Takes the availability line out of the recorder, so the tests see only lines that they
        // cause themselves.
        ASSERT_EQ(m_recorder.next(1), (std::vector<std::string>{"onAvailable"}));
    }
    void TearDown() override {
        // The listener goes first, while the service that came from the client can still be used;
        // after release() m_fts must not be touched.
        m_fts->removeListener(&m_recorder);
        m_client->release();
        control::reset();
    }

    qz::sdk::PelliumClient* m_client = nullptr;
    fts::FreeTextSearch* m_fts = nullptr;
    SearchRecorder m_recorder;
};

TEST_F(FreeTextSearchStandInTest, ASearchRunsFromSetUpToResultsAndDetails) {
    using Lines = std::vector<std::string>;
    m_fts->createFtsSearchHandle(nullptr);
    // The first handle of a new client is 1, and the calls below use that number directly.
    ASSERT_EQ(m_recorder.next(1), Lines{"onCreateFtsSearchHandle 1"});
    // Subscribing brings no answer of its own: the next batch holds exactly the four lines of the
    // set-up calls.
    m_fts->subscribeFtsStatus();
    m_fts->subscribeResultListChanged();
    m_fts->setCountry(1, 0, nullptr);
    m_fts->setSource(1, {1, 2}, nullptr);
    m_fts->setSearchOption(1, 0, nullptr);
    m_fts->setCenter(1, 39.8, -89.64, nullptr);
    ASSERT_EQ(m_recorder.next(4),
              (Lines{"onSetCountry", "onSetSource", "onSetSearchOption", "onSetCenter"}));
    // One start leads to four lines: its answer, a first status, the size of the list and a second
    // status. The last three come only because of the two subscriptions.
    m_fts->startFtsSearch(1, "Main Street", fts::SORT_DEFAULT, nullptr);
    ASSERT_EQ(m_recorder.next(4), (Lines{"onStartFtsSearch", "onFtsStatus 1 272",
                                         "onResultListChanged 1 6", "onFtsStatus 1 273"}));
    // Asks for two items from offset 3, so the names are the fourth and fifth of the six results.
    m_fts->requestResultList(1, 3, 2, nullptr);
    ASSERT_EQ(m_recorder.next(1),
              Lines{"onRequestResultList 273 6 [Main Street Diner] [Main Street Fuel]"});
    // Kept as a copy, because the next request replaces the recorder's items and window[0] is
    // needed again for its details.
    const fts::FtsResultItems window = m_recorder.items();
    ASSERT_EQ(window.size(), 2U);
    EXPECT_EQ(window[0].TypeValue, fts::TYPE_POI);
    EXPECT_EQ(window[0].CategoryIconPath, "icons/category/restaurant.png");
    m_fts->requestResultList(1, 0, 1, nullptr);
    ASSERT_EQ(m_recorder.next(1), Lines{"onRequestResultList 273 6 [Main Street, Springfield]"});
    // at() throws on an empty window where operator[] would be undefined.
    const fts::FtsResultItem street = m_recorder.items().at(0);

    // Details are asked for with the item's id, source and type, without the search handle. The
    // tickets run 2, then 1, so the expected lines show that answers follow the order of the
    // requests and not the ticket numbers.
    m_fts->getDetailsEx({{window[0].ItemId, window[0].SourceValue, window[0].TypeValue}},
                        reinterpret_cast<Ticket>(2));
    m_fts->getDetailsEx({{street.ItemId, street.SourceValue, street.TypeValue}},
                        reinterpret_cast<Ticket>(1));
    // No result has the id 9999; the request is answered with an error event, not dropped.
    m_fts->getDetailsEx({{9999, 1, 283}}, nullptr);
    EXPECT_EQ(m_recorder.next(3),
              (Lines{"onGetDetailsEx 2 poi Main Street Diner",
                     "onGetDetailsEx 1 166=United States 167=Illinois 168=Springfield "
                     "169=62701 170=Main Street",
                     "onGetDetailsExError 3"}));

    m_fts->deleteFtsSearchHandle(1, nullptr);
    // Handle 1 no longer exists, so both requests are refused, each through the error event of its
    // own kind.
    m_fts->setCountry(1, 0, nullptr);
    m_fts->startFtsSearch(1, "Main Street", fts::SORT_DEFAULT, nullptr);
    EXPECT_EQ(m_recorder.next(3),
              (Lines{"onDeleteFtsSearchHandle", "onSetCountryError", "onStartFtsSearchError 1"}));
    // The text stays out of the journal.
    for (const auto& call : control::calls("fts::FreeTextSearch")) {
        // Looks for a part of the search text in every argument of every call, so even a shortened
        // copy that keeps "Main" would be found.
        for (const auto& argument : call.arguments) EXPECT_EQ(argument.find("Main"), std::string::npos);
    }
}

TEST_F(FreeTextSearchStandInTest, WithoutSubscriptionsOnlyTheAnswersArrive) {
    using Lines = std::vector<std::string>;
    m_fts->createFtsSearchHandle(nullptr);
    // Uses handle 1 again, since each test has a client of its own and numbering starts over.
    m_fts->startFtsSearch(1, "Baker", fts::SORT_DEFAULT, nullptr);
    ASSERT_EQ(m_recorder.next(2), (Lines{"onCreateFtsSearchHandle 1", "onStartFtsSearch"}));
    // Ten items are asked for and two exist, so the window simply ends with the list. A
    // notification sent after the start would turn up in this batch as an extra line and fail the
    // comparison.
    m_fts->requestResultList(1, 0, 10, nullptr);
    EXPECT_EQ(m_recorder.next(1),
              Lines{"onRequestResultList 273 2 [Baker Street, London] [Baker Street Museum]"});
}

}  // namespace
