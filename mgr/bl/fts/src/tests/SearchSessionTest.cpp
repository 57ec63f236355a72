// The search session's state machine, step by step against a recording engine: for each
// event the requests it sends, the pages it publishes and the state it rests in. One table of
// scenarios covers the set-up sequence, results, errors at each step, superseding and user
// cancels, leaving and starting again, and events before the first start.

#include "fts/SearchSession.h"

#include "config/Configuration.h"
#include "common/LogPrivacy.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace pellium = qz::sdk::com::quellor::pellium;
namespace efts = pellium::fts;
using bl::mgr::fts::FreeTextSearch;
using bl::mgr::fts::ISearchPublisher;
using bl::mgr::fts::LocationDetailInfos;
using bl::mgr::fts::ResultList;
using bl::mgr::fts::SearchContext;
using bl::mgr::fts::SearchSession;
using bl::mgr::fts::SearchSources;
namespace LocationInfos = bl::mgr::fts::LocationInfos;
using Lines = std::vector<std::string>;

// Requests as lines; never answers (the steps of the table answer).
class RecordingEngine : public efts::FreeTextSearch {
public:
    // Requests of the current step only, in the order they were sent: Harness::step empties the
    // list before each event.
    Lines lines;
    // The listener is neither kept nor called, and registration just reports success. What the
    // engine would report reaches the session through the on... events of Harness::step.
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    bool dispatchEvents(IListener*) override { return false; }
    pellium::RequestId createFtsSearchHandle(pellium::Ticket) override {
        return add("CreateFtsSearchHandle");
    }
    pellium::RequestId deleteFtsSearchHandle(efts::FtsSearchHandle h, pellium::Ticket) override {
        return add("DeleteFtsSearchHandle " + std::to_string(h));
    }
    pellium::RequestId setCountry(efts::FtsSearchHandle h, uint32_t index, pellium::Ticket) override {
        return add("SetCountry " + std::to_string(h) + " " + std::to_string(index));
    }
    // The sources are written in the order they arrive, so a row such as "SetSource 7 1 2" fixes
    // their order as well as their values.
    pellium::RequestId setSource(efts::FtsSearchHandle h, const std::vector<int32_t>& sources,
                                 pellium::Ticket) override {
        std::string line = "SetSource " + std::to_string(h);
        for (int32_t s : sources) line += " " + std::to_string(s);
        return add(line);
    }
    pellium::RequestId startFtsSearch(efts::FtsSearchHandle h, const std::string& text,
                                      int32_t sort, pellium::Ticket) override {
        return add("StartFtsSearch " + std::to_string(h) + " " + text + " " + std::to_string(sort));
    }
    pellium::RequestId cancelFtsSearch(efts::FtsSearchHandle h, pellium::Ticket) override {
        return add("CancelFtsSearch " + std::to_string(h));
    }
    pellium::RequestId requestResultList(efts::FtsSearchHandle h, uint32_t start, uint32_t count,
                                         pellium::Ticket) override {
        return add("RequestResultList " + std::to_string(h) + " " + std::to_string(start) + " " +
                   std::to_string(count));
    }
    // Only the first item is written, and at() throws on an empty list. The ticket is printed as a
    // number because it tells the two uses of the request apart: "GetDetailsEx 2 2" comes from
    // showing details, "GetDetailsEx 3 1" from a hand-over.
    pellium::RequestId getDetailsEx(const std::vector<efts::FtsItemReference>& items,
                                    pellium::Ticket ticket) override {
        return add("GetDetailsEx " + std::to_string(items.at(0).ItemId) + " " +
                   std::to_string(reinterpret_cast<std::uintptr_t>(ticket)));
    }
    pellium::RequestId setSearchOption(efts::FtsSearchHandle h, int32_t option,
                                       pellium::Ticket) override {
        return add("SetSearchOption " + std::to_string(h) + " " + std::to_string(option));
    }
    // The casts cut the fractions off, which keeps floating-point formatting out of the expected
    // rows: 48.1 and 11.5 become "SetCenter 7 48 11". Latitude comes first, and a car without a
    // position gives "SetCenter 7 0 0".
    pellium::RequestId setCenter(efts::FtsSearchHandle h, double lat, double lon,
                                 pellium::Ticket) override {
        std::ostringstream line;
        line << "SetCenter " << static_cast<int>(h) << " " << static_cast<int>(lat) << " "
             << static_cast<int>(lon);
        return add(line.str());
    }
    // The status subscription is written down like a request, so the table can show that it is
    // made once the handle exists and dropped on deletion or stop.
    void subscribeFtsStatus() override { add("subscribe"); }
    void unsubscribeFtsStatus() override { add("unsubscribe"); }
    // These two leave no line, so a call to either of them would not show in the effects of a
    // step.
    void subscribeResultListChanged() override {}
    void unsubscribeResultListChanged() override {}

private:
    // The request id is the number of lines so far, so it starts at 1 and is never 0. As the list
    // is emptied for each step, ids repeat from one step to the next and must not be used to match
    // requests across steps.
    pellium::RequestId add(const std::string& line) {
        lines.push_back(line);
        return static_cast<pellium::RequestId>(lines.size());
    }
};

// Turns each published page into one short line: items in the page, a slash, the count of all
// results, then the flags that are set. Three items out of six give "page 3/6", and an empty page
// of a running search gives "page 0/0 outstanding".
class RecordingPublisher : public ISearchPublisher {
public:
    Lines lines;
    std::vector<LocationInfos::LocationInfos> pages;
    void publishResultInfos(const LocationInfos::LocationInfos& page) override {
        pages.push_back(page);
        lines.push_back("page " + std::to_string(page.locationInfos.size()) + "/" +
                        std::to_string(page.countOfAllLocations) +
                        (page.areResultsOutstanding ? " outstanding" : "") +
                        (page.isCancelFinish ? " cancelled" : ""));
    }
    // Records only that details were published; what they contain is not checked by the table.
    void publishResultDetails(const LocationDetailInfos&) override { lines.push_back("details"); }
};

// The answer to the caller is dropped, so the scenarios check engine requests, pages and states,
// but not the replies to the individual calls.
template <class Record>
void ignoreAnswer(Record&) {}

// The call is built on the address of the caller's record, so that record has to live until
// deliver has returned. In Harness::step it is a local of the branch that delivers it.
template <class Record>
SearchSession::Call<Record> callOf(Record& record) {
    record.m_Routine = &ignoreAnswer<Record>;
    return SearchSession::Call<Record>(&record);
}

// Makes items with consecutive ids and names derived from them: itemsFrom(1, 3) gives "Item 1" to
// "Item 3". A count of 0 gives an empty list. Every item has the same place, so items differ by id
// and name alone.
efts::FtsResultItems itemsFrom(std::uint32_t firstId, int count) {
    efts::FtsResultItems items;
    for (int i = 0; i < count; ++i) {
        efts::FtsResultItem item;
        item.ItemId = firstId + static_cast<std::uint32_t>(i);
        item.Name = "Item " + std::to_string(item.ItemId);
        item.TypeValue = efts::TYPE_POI;
        // Latitude comes first here, the other way round from m_car. The values equal those of the
        // "onDetails" answer, so a hand-over followed by its details sees no change of place.
        item.GeoPosition2D = {48.1, 11.5};
        items.push_back(item);
    }
    return items;
}

// One session between a recording engine and a recording publisher, driven by events written as
// text. The callbacks from sources() hold this, so a harness must stay where it was built: a
// copy's callbacks would still work on the first object.
class Harness {
public:
    // With the engine's notifications switched on, as the shipped configuration has them.
    Harness() : m_context(sources()), m_session(qz::core::ResourcesBinder(), m_context, m_results,
                                                sources(), m_publisher, nullptr) {
        // This runs after m_session has been built. Settings the session reads while being built
        // must therefore be loaded before the harness, and settings it reads later must be loaded
        // after it, since this clears the configuration. The configuration is shared by the whole
        // process and outlives the harness.
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString("[IVI_REG_ENABLE]\nfts = true\n");
    }

    // Runs one step; returns what it sent and published.
    Lines step(const std::string& event) {
        // Both recorders are emptied first, so a step returns its own effects and none left from
        // the step before.
        m_engine.lines.clear();
        m_publisher.lines.clear();
        std::istringstream in(event);
        std::string name;
        in >> name;
        // Numbers that an event leaves out stay 0, so "onStatus 7 272" has c = 0 and "Leave" has
        // all three at 0. What each number means depends on the event.
        unsigned a = 0, b = 0, c = 0;
        in >> a >> b >> c;
        // Only the events that carry an engine handle use this; for others, such as "Request 0
        // 10", the first number is an index and the handle goes unused.
        const auto handle = static_cast<efts::FtsSearchHandle>(a);
        if (name == "start") {
            m_session.start(&m_engine);
        } else if (name == "stop") {
            m_session.stop();
        } else if (name == "Start") {
            FreeTextSearch::StartFreeTextSearchInputRecord r;
            // Calls from the user interface side go through deliver with the member function of
            // the state to run, so the current state decides what happens. Before the first start
            // there is no state, and the table expects such a call to have no effect.
            m_session.deliver("StartFreeTextSearchInput", &SearchSession::State::StartFreeTextSearchInput, callOf(r));
        } else if (name == "Request") {
            FreeTextSearch::RequestFreeTextSearchResultsRecord r;
            // The window of results wanted: "Request 0 10" asks for ten from index 0. It shows up
            // in the engine request only later, when "onSize 7 6" leads to "RequestResultList 7 0
            // 10".
            r.m_Argument.startIndex = a;
            r.m_Argument.numElements = b;
            m_session.deliver("RequestFreeTextSearchResults", &SearchSession::State::RequestFreeTextSearchResults, callOf(r));
        } else if (name == "Page") {
            // Paging calls the session directly instead of going through deliver. With the third
            // number set, the table expects the last window again: "Page 0 0 1" after "Page 3 3 0"
            // repeats "RequestResultList 7 3 3".
            m_session.requestFreeTextSearchResults(a, b, c != 0);
        } else if (name == "Cancel") {
            FreeTextSearch::RequestFreeTextSearchCancelRecord r;
            m_session.deliver("RequestFreeTextSearchCancel", &SearchSession::State::RequestFreeTextSearchCancel, callOf(r));
        } else if (name == "Leave") {
            FreeTextSearch::LeaveFreeTextSearchInputRecord r;
            m_session.deliver("LeaveFreeTextSearchInput", &SearchSession::State::LeaveFreeTextSearchInput, callOf(r));
        } else if (name == "Details") {
            FreeTextSearch::RequestFreeTextSearchResultDetailsRecord r;
            // The index of the location is what the engine is asked for as item id: "Details 2"
            // leads to "GetDetailsEx 2 2", where the last number is the ticket.
            r.m_Argument.locationInfo.index = a;
            m_session.deliver("RequestFreeTextSearchResultDetails", &SearchSession::State::RequestFreeTextSearchResultDetails, callOf(r));
        } else if (name == "Handover") {
            FreeTextSearch::SetLocationWithFreeTextSearchResultRecord r;
            // Uses the same engine request as "Details" but with ticket 1, so "Handover 3" leads
            // to "GetDetailsEx 3 1".
            r.m_Argument.locationInfo.index = a;
            m_session.deliver("SetLocationWithFreeTextSearchResult", &SearchSession::State::SetLocationWithFreeTextSearchResult, callOf(r));
        } else if (name == "onCreate") {
            // The engine's answers are passed with a null ticket, except those to GetDetailsEx,
            // where the ticket decides what the details are used for.
            m_session.onCreateFtsSearchHandle(nullptr, handle);
        } else if (name == "onCreateError") {
            m_session.onCreateFtsSearchHandleError(nullptr, 2);
        } else if (name == "onDelete") {
            m_session.onDeleteFtsSearchHandle(nullptr);
        } else if (name == "onSetCountry") {
            m_session.onSetCountry(nullptr);
        } else if (name == "onSetCountryError") {
            m_session.onSetCountryError(nullptr);
        } else if (name == "onSetSource") {
            m_session.onSetSource(nullptr);
        } else if (name == "onSetSourceError") {
            m_session.onSetSourceError(nullptr);
        } else if (name == "onSetSearchOption") {
            m_session.onSetSearchOption(nullptr);
        } else if (name == "onSetSearchOptionError") {
            m_session.onSetSearchOptionError(nullptr, 1);
        } else if (name == "onSetCenter") {
            m_session.onSetCenter(nullptr);
        } else if (name == "onSetCenterError") {
            m_session.onSetCenterError(nullptr);
        } else if (name == "onStart") {
            m_session.onStartFtsSearch(nullptr);
        } else if (name == "onStartError") {
            m_session.onStartFtsSearchError(nullptr, 1);
        } else if (name == "onStatus") {
            // The second number is an engine status value, by the names checked at the end of the
            // tests: 272 is SEARCHING, 273 FINISHED and 274 CANCELLED.
            m_session.onFtsStatus(handle, static_cast<std::int32_t>(b));
        } else if (name == "onSize") {
            // The first number is the handle and the second the new size of the result list. A
            // size for another handle, as in "onSize 9 4", must have no effect.
            m_session.onResultListChanged(handle, b);
        } else if (name == "onList") {
            // The numbers are the status, the count of all results and the count of items in this
            // answer. "onList 273 6 3" is a finished search with six results of which items 1 to 3
            // are delivered, published as "page 3/6".
            m_session.onRequestResultList(nullptr, static_cast<std::int32_t>(a), b, itemsFrom(1, static_cast<int>(c)));
        } else if (name == "onListContacts") {
            // One item whose phone attribute comes before its address.
            efts::FtsResultItems items = itemsFrom(1, 1);
            efts::FtsAttribute phone;
            phone.name = "PHONE";
            phone.attributeId = efts::ATTRIBUTE_PHONE_NUMBER;
            phone.value = std::string("+49 89 123");
            // Copied from the phone attribute, so that the two differ just in the name, id and
            // value set below.
            efts::FtsAttribute address = phone;
            address.name = "ADDRESS";
            address.attributeId = efts::ATTRIBUTE_ADDRESS;
            address.value = std::string("Marienplatz 8");
            // The phone goes first on purpose: a session that logged the address before the phone
            // regardless of the item's order would fail the test that uses this event.
            items[0].attributes = {phone, address};
            m_session.onRequestResultList(nullptr, static_cast<std::int32_t>(a), b, items);
        } else if (name == "onListError") {
            m_session.onRequestResultListError(nullptr, 1);
        } else if (name == "onCancel") {
            m_session.onCancelFtsSearch(nullptr);
        } else if (name == "onCancelError") {
            m_session.onCancelFtsSearchError(nullptr, 1);
        } else if (name == "onDetails") {
            // Same name and place as the second item of itemsFrom(1, n). After "Handover 2" these
            // details therefore match the basic location; after any other hand-over the name would
            // differ.
            efts::FtsPoiDetails poi;
            poi.Name = "Item 2";
            poi.Latitude = 48.1;
            poi.Longitude = 11.5;
            // Turns the number back into the pointer value that getDetailsEx printed. "onDetails
            // 2" answers a "Details" and is published, while "onDetails 1" answers a "Handover"
            // and goes to location input.
            m_session.onGetDetailsEx(reinterpret_cast<pellium::Ticket>(std::uintptr_t(a)), {poi});
        } else if (name == "onAddressDetails") {
            // An address instead of a POI, with a text unlike the name "Item 2" that was handed
            // over first, which is what brings up the warning about a new address string.
            m_session.onGetDetailsEx(reinterpret_cast<pellium::Ticket>(std::uintptr_t(a)),
                                     {efts::FtsAddress{{170, "Main Street"}, {168, "Ulm"}}});
        } else if (name == "phone") {
            // A number in this markup makes the search a telephone search. The table expects
            // option 1 instead of 0, no SetCenter, and the text sent as 0081312345678: the markup
            // is gone and the leading 0 is replaced by 0081.
            m_context.setSearchString("<PHONE>0312345678</PHONE>");
        } else if (name == "text") {
            m_context.setSearchString("Main");
        } else if (name == "unplaced") {
            // Location input now holds another location, one without a coordinate.
            m_last = bl::mgr::common::BLLocation();
            // Nine characters, which the expected warning shows as '<9 bytes>'. Only m_last
            // changes and m_handedOver keeps its entries, so getLocation still reports that there
            // is a location.
            m_last.setPoiName("Elsewhere");
        } else if (name == "nocar") {
            // A default position stands for a car whose place is not known. It takes effect on a
            // session that already exists because currentPosition reads m_car at the time of the
            // call.
            m_car = qz::nav::geo::GeoPos();
        } else if (name == "handover") {
            // Clears the flag by hand so that the row after the next "Request" can show the
            // session setting it again: "changed 1".
            m_context.m_changed = false;
        } else if (name == "changed") {
            // Puts the flag among the effects, since a change of it sends and publishes nothing
            // that a row could compare.
            m_publisher.lines.push_back(std::string("changed ") + (m_context.m_changed ? "1" : "0"));
        } else {
            // Without this a misspelt event would pass as one that has no effect, which many rows
            // expect.
            ADD_FAILURE() << "unknown step " << event;
        }
        // Engine lines come first and publisher lines after them, whatever order they happened in.
        // A row can fix the order within each group but not between the two.
        Lines out = m_engine.lines;
        out.insert(out.end(), m_publisher.lines.begin(), m_publisher.lines.end());
        return out;
    }

    const SearchSession& session() const { return m_session; }
    const Lines& handedOver() const { return m_handedOver; }

private:
    // Called twice while the harness is being built, once for the context and once for the
    // session. Both sets of callbacks work on the same members, so a location stored through one
    // is seen through the other.
    SearchSources sources() {
        SearchSources s;
        s.currentPosition = [this] { return m_car; };
        s.setLocation = [this](const bl::mgr::common::BLLocation& location) {
            // Keeps every hand-over by name, in order, next to the latest location. This list is
            // not part of what step returns, which is why "onDetails 1" has no effects in the
            // table; the hand-over tests read it through handedOver().
            m_handedOver.push_back(location.getPoiNameString());
            m_last = location;
        };
        s.getLocation = [this](bl::mgr::common::BLLocation& out) {
            // The output is written in either case, but the result is false until the first
            // hand-over, when m_last is still a default location.
            out = m_last;
            return !m_handedOver.empty();
        };
        return s;
    }

    // Longitude comes first in this type, as the expected "SetCenter 7 48 11" shows.
    qz::nav::geo::GeoPos m_car{11.5, 48.1};
    Lines m_handedOver;
    bl::mgr::common::BLLocation m_last;
    RecordingEngine m_engine;
    RecordingPublisher m_publisher;
    ResultList m_results;
    SearchContext m_context;
    // Declared last because it is built from the context, the results and the publisher: they
    // exist before it and are destroyed after it. The callbacks likewise need m_car, m_handedOver
    // and m_last, which stand at the top.
    SearchSession m_session;
};

struct Step {
    // A name known to Harness::step, followed by up to three numbers.
    std::string event;
    Lines effects;
    // The state's name after the event. It is empty before the first start, when the session has
    // no state yet.
    std::string state;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// The steps every search after a handle starts with.
std::vector<Step> withHandle(std::vector<Step> more) {
    // The engine's answer fixes the handle at 7, so every later row has to use 7 for this search;
    // rows with 9 stand for a search that is not the session's own. The text set here can be
    // replaced by a following step, as "phone" does.
    std::vector<Step> steps = {
        {"start", {}, "SearchSession_Initial"},
        {"Start", {"CreateFtsSearchHandle"}, "SearchSession_Wait4CreateSearchHandle"},
        {"onCreate 7", {"subscribe"}, "SearchSession_Idle"},
        {"text", {}, "SearchSession_Idle"},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

std::vector<Step> searching(std::vector<Step> more) {
    // Each answer releases the next request, in the order country, source, option, centre, start,
    // so a missing answer holds the set-up where it is. The sequence ends in Wait4Results, with
    // one empty page already published to show that the search is running. No result size has been
    // reported yet, so no list has been requested.
    std::vector<Step> steps = withHandle({
        {"Request 0 10", {"SetCountry 7 0"}, "SearchSession_Wait4SetSearchContext"},
        {"onSetCountry", {"SetSource 7 1 2"}, "SearchSession_Wait4SetSearchContext"},
        {"onSetSource", {"SetSearchOption 7 0"}, "SearchSession_Wait4SetSearchContext"},
        {"onSetSearchOption", {"SetCenter 7 48 11"}, "SearchSession_Wait4SetSearchContext"},
        {"onSetCenter", {"StartFtsSearch 7 Main 257"}, "SearchSession_Wait4Start"},
        {"onStart", {}, "SearchSession_Wait4Results"},
        {"onStatus 7 272", {"page 0/0 outstanding"}, "SearchSession_Wait4Results"},
    });
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// A cancel and a new request during a search both wait in Wait4Cancel and differ in how they end:
// on "onStatus 7 274" the user's cancel rests in Idle, while a superseding request goes on with
// "SetCountry 7 0". The engine's "onCancel" alone does not end the wait, and neither does a status
// for handle 9, though each publishes a cancelled page.
TEST(SearchSession, StatesRequestsAndPagesFollowTheTransitionTable) {
    // In the first scenario a repeated "onSize 7 6" sends nothing, as the page has been asked for
    // already. The list may also arrive after the search has finished: "onList 273 6 3" is still
    // published in Idle. A failed list request publishes an empty page, so the caller is not left
    // waiting.
    const std::vector<Scenario> scenarios = {
        {"a search from start to its pages", searching({
             {"onSize 9 4", {}, "SearchSession_Wait4Results"},
             {"onSize 7 6", {"RequestResultList 7 0 10"}, "SearchSession_Wait4Results"},
             {"onSize 7 6", {}, "SearchSession_Wait4Results"},
             {"onStatus 7 273", {}, "SearchSession_Idle"},
             {"onList 273 6 3", {"page 3/6"}, "SearchSession_Idle"},
             {"Page 3 3 0", {"RequestResultList 7 3 3"}, "SearchSession_Idle"},
             {"Page 0 0 1", {"RequestResultList 7 3 3"}, "SearchSession_Idle"},
             {"onListError", {"page 0/0"}, "SearchSession_Idle"},
             {"Details 2", {"GetDetailsEx 2 2"}, "SearchSession_Idle"},
             {"onDetails 2", {"details"}, "SearchSession_Idle"},
             {"Handover 3", {"GetDetailsEx 3 1"}, "SearchSession_Idle"},
             {"onDetails 1", {}, "SearchSession_Idle"},
             {"onDetails 3", {}, "SearchSession_Idle"},
         })},
        {"a telephone search needs no centre", withHandle({
             {"phone", {}, "SearchSession_Idle"},
             {"Request 0 5", {"SetCountry 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetCountry", {"SetSource 7 1 2"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetSource", {"SetSearchOption 7 1"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetSearchOption", {"StartFtsSearch 7 0081312345678 257"}, "SearchSession_Wait4Start"},
             {"onStatus 7 273", {"page 0/0"}, "SearchSession_Wait4Start"},
         })},
        {"without any centre the search does not start", withHandle({
             {"nocar", {}, "SearchSession_Idle"},
             {"Request 0 5", {"SetCountry 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetCountry", {"SetSource 7 1 2"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetSource", {"SetSearchOption 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetSearchOption", {"SetCenter 7 0 0"}, "SearchSession_Idle"},
         })},
        {"a request during the set-up has the next one set the search up anew", withHandle({
             {"Request 0 5", {"SetCountry 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetCountry", {"SetSource 7 1 2"}, "SearchSession_Wait4SetSearchContext"},
             // The controller hands a request over with the flag cleared.
             {"handover", {}, "SearchSession_Wait4SetSearchContext"},
             {"Request 0 10", {}, "SearchSession_Wait4SetSearchContext"},
             {"changed", {"changed 1"}, "SearchSession_Wait4SetSearchContext"},
         })},
        {"a refused country ends the set-up", withHandle({
             {"Request 0 5", {"SetCountry 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetCountryError", {}, "SearchSession_Idle"},
         })},
        {"a refused source ends the set-up", withHandle({
             {"Request 0 5", {"SetCountry 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetCountry", {"SetSource 7 1 2"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetSourceError", {}, "SearchSession_Idle"},
         })},
        {"a refused option ends the set-up", withHandle({
             {"Request 0 5", {"SetCountry 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetCountry", {"SetSource 7 1 2"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetSource", {"SetSearchOption 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetSearchOptionError", {}, "SearchSession_Idle"},
         })},
        {"a refused start ends the search", withHandle({
             {"Request 0 5", {"SetCountry 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetCountry", {"SetSource 7 1 2"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetSource", {"SetSearchOption 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetSearchOption", {"SetCenter 7 48 11"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetCenter", {"StartFtsSearch 7 Main 257"}, "SearchSession_Wait4Start"},
             {"onStartError", {}, "SearchSession_Idle"},
         })},
        {"a refused centre ends the set-up", withHandle({
             {"Request 0 5", {"SetCountry 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetCountry", {"SetSource 7 1 2"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetSource", {"SetSearchOption 7 0"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetSearchOption", {"SetCenter 7 48 11"}, "SearchSession_Wait4SetSearchContext"},
             {"onSetCenterError", {}, "SearchSession_Idle"},
         })},
        {"a refused handle is asked for again", {
             {"start", {}, "SearchSession_Initial"},
             {"Start", {"CreateFtsSearchHandle"}, "SearchSession_Wait4CreateSearchHandle"},
             {"onCreateError", {}, "SearchSession_Initial"},
             {"Start", {"CreateFtsSearchHandle"}, "SearchSession_Wait4CreateSearchHandle"},
         }},
        {"results asked for before the handle is there start once it is", {
             {"start", {}, "SearchSession_Initial"},
             {"Start", {"CreateFtsSearchHandle"}, "SearchSession_Wait4CreateSearchHandle"},
             {"Request 0 10", {}, "SearchSession_Wait4CreateSearchHandle"},
             {"onCreate 7", {"subscribe", "SetCountry 7 0"}, "SearchSession_Wait4SetSearchContext"},
         }},
        {"a new search during a search cancels it first", searching({
             {"Request 0 20", {"CancelFtsSearch 7"}, "SearchSession_Wait4Cancel"},
             {"onCancel", {"page 0/0 cancelled"}, "SearchSession_Wait4Cancel"},
             {"onStatus 9 274", {"page 0/0 cancelled"}, "SearchSession_Wait4Cancel"},
             {"onStatus 7 274", {"SetCountry 7 0"}, "SearchSession_Wait4SetSearchContext"},
         })},
        {"the user's cancel rests once the search has ended", searching({
             {"Cancel", {"CancelFtsSearch 7"}, "SearchSession_Wait4Cancel"},
             {"Cancel", {"CancelFtsSearch 7"}, "SearchSession_Wait4Cancel"},
             {"onStatus 7 274", {"page 0/0 cancelled"}, "SearchSession_Idle"},
             {"Cancel", {"page 0/0 cancelled"}, "SearchSession_Idle"},
         })},
        {"a refused cancel", searching({
             {"Cancel", {"CancelFtsSearch 7"}, "SearchSession_Wait4Cancel"},
             {"onCancelError", {}, "SearchSession_Idle"},
         })},
        {"leaving deletes the handle and the next input creates one", searching({
             {"Leave", {"DeleteFtsSearchHandle 7"}, "SearchSession_Wait4DeleteSearchHandle"},
             {"onDelete", {"unsubscribe"}, "SearchSession_Initial"},
             {"Start", {"CreateFtsSearchHandle"}, "SearchSession_Wait4CreateSearchHandle"},
         })},
        {"without a handle there is nothing to page", {
             {"start", {}, "SearchSession_Initial"},
             {"Page 0 10 0", {}, "SearchSession_Initial"},
             {"Leave", {}, "SearchSession_Initial"},
         }},
        {"stopping forgets the handle", searching({
             {"stop", {"unsubscribe"}, "SearchSession_Down"},
             {"onStatus 7 273", {}, "SearchSession_Down"},
             {"start", {}, "SearchSession_Initial"},
             {"Start", {"CreateFtsSearchHandle"}, "SearchSession_Wait4CreateSearchHandle"},
         })},
        {"before the first start nothing is delivered", {
             {"Start", {}, ""},
             {"onCreate 7", {}, ""},
             {"start", {}, "SearchSession_Initial"},
             {"start", {}, "SearchSession_Initial"},
         }},
    };
    for (const Scenario& scenario : scenarios) {
        // A new session for each scenario, so that handle, text, car position and flags do not
        // carry over from the one before.
        Harness harness;
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            // A mismatch does not stop the scenario. One wrong transition can make the rows after
            // it fail too, so the first failure reported for a scenario is the one to look at.
            EXPECT_EQ(harness.step(step.event), step.effects)
                << scenario.name << ", step " << i << " (" << step.event << ")";
            // Read in a statement of its own after the step has run, so it is the state the event
            // led to.
            EXPECT_EQ(harness.session().currentStateName(), step.state)
                << scenario.name << ", step " << i << " (" << step.event << ")";
        }
    }
}

// A search that finds three results, the second of them handed over, then the details' answer.
void handOver(Harness& harness, const char* details) {
    // The details event is last, so the caller chooses what follows the hand-over. It need not be
    // an answer: another event can be put there and the answer sent afterwards.
    for (const char* event : {"start", "Start", "onCreate 7", "text", "Request 0 10",
                              "onSetCountry", "onSetSource", "onSetSearchOption", "onSetCenter",
                              "onStart", "onSize 7 3", "onStatus 7 273", "onList 273 3 3",
                              "Handover 2", details}) {
        // The effects are dropped here, as the table already covers them. The tests that use this
        // look at the handed-over locations and the log.
        harness.step(event);
    }
}

// A result's address and phone number are read in the item's order, each logged by size.
TEST(SearchSession, AResultsContactAttributesAreLoggedInTheirOrder) {
    // Created before the harness, so that it is in place for everything the session logs.
    qztest::LogCapture log;
    Harness harness;
    // Spelled out instead of using handOver because the list has to be the one with contact
    // attributes, and no hand-over is wanted.
    for (const char* event : {"start", "Start", "onCreate 7", "text", "Request 0 10", "onSetCountry",
                              "onSetSource", "onSetSearchOption", "onSetCenter", "onStart",
                              "onSize 7 1", "onStatus 7 273", "onListContacts 273 1 1"}) {
        harness.step(event);
    }
    std::vector<std::string> lines;
    for (const qztest::LogLine& line : log.lines()) {
        // Keeps the attribute lines only: rfind with position 0 tests for the six leading spaces,
        // and ") [" for the end of the name in brackets followed by the size.
        if (line.m_Text.rfind("      ", 0) == 0 && line.m_Text.find(") [") != std::string::npos)
            lines.push_back(line.m_Text);
    }
    // Comparing the whole list checks the order and also that each attribute is logged once. The
    // expected texts hold the sizes, not the phone number or the address themselves.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "      phone (PHONE) [" + bl::mgr::common::sizeOf("+49 89 123") + "]",
                         "      address (ADDRESS) [" + bl::mgr::common::sizeOf("Marienplatz 8") + "]"}));
}

// A hand-over gives location input the basic location at once and the details when they come.
TEST(SearchSession, AHandOverPassesTheBasicLocationThenTheDetailed) {
    Harness harness;
    handOver(harness, "onDetails 1");
    // The first entry comes from "Handover 2" and the second from the details answer. Only names
    // are kept in this list, so a change of place would not show here.
    EXPECT_EQ(harness.handedOver(), (Lines{"Item 2", "Item 2"}));
}

// The details of a handed-over address replace its basic location: a text that differs from
// the one handed over first is warned of.
TEST(SearchSession, AnAddressWhoseDetailsChangeItsTextIsWarnedOf) {
    qztest::LogCapture log;
    Harness harness;
    handOver(harness, "onAddressDetails 1");
    // Two hand-overs, the basic location and the one with the address; what the second contains is
    // judged by the warning alone.
    EXPECT_EQ(harness.handedOver().size(), 2u);
    EXPECT_TRUE(log.contains(qz::base::log::LEVEL_WARN, " new address string '"));
}

// The POI details of a hand-over are compared with the location input's current location: the
// basic location of the same place and name warns of nothing, while a location without a
// coordinate counts as place 0 and is still compared by name.
TEST(SearchSession, HandedOverDetailsAreComparedWithTheCurrentLocation) {
    // The event in "before" is sent between the hand-over and the details answer, with null for
    // none. The names appear in the warnings by length only: "Item 2" has 6 bytes and "Elsewhere"
    // has 9.
    const struct {
        const char* name;
        const char* before;
        Lines warnings;
    } cases[] = {
        {"the basic location", nullptr, {}},
        {"a location without a coordinate", "unplaced",
         {" new geocoordinate <coordinate> differs from old geocoordinate 0",
          " new POI name '<6 bytes>' differs from old POI name '<9 bytes>'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qztest::LogCapture log;
        Harness harness;
        if (c.before == nullptr) {
            handOver(harness, "onDetails 1");
        } else {
            // The replacing event has to come after "Handover 2", since the hand-over itself
            // stores a location and would overwrite it, and before the details, which are compared
            // with it.
            handOver(harness, c.before);
            harness.step("onDetails 1");
        }
        EXPECT_EQ(harness.handedOver(), (Lines{"Item 2", "Item 2"}));
        Lines warnings;
        // Other warnings may be logged along the way; only texts that begin with " new " belong to
        // the comparison.
        for (const std::string& text : log.texts(qz::base::log::LEVEL_WARN))
            if (text.rfind(" new ", 0) == 0) warnings.push_back(text);
        EXPECT_EQ(warnings, c.warnings);
    }
}

// The session rounds distances by the metric rules of the configuration, with Japan's unit texts.
TEST(SearchSession, RoundsDistancesByTheConfiguredMetricRules) {
    // Loaded before the harness, whose constructor clears the configuration again. The converter
    // still follows this table afterwards, so the session must take its rules while it is being
    // built.
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString(
        "[measprov_distance_table_def_metric]\n"
        "format_table = 1;INF;km;float:1:1;kilometers\n"
        "unit_table_JP = km;KM\nunit_table_UK = km;kilometres\n");
    Harness harness;
    std::string text;
    // 2540 m is 2.54 km, given with one decimal as 2.5. The unit text is "KM" from the JP table;
    // the UK table is there as well, so picking the wrong one would give "2.5 kilometres". The
    // text means nothing if the conversion fails, hence the assertion that ends the test.
    ASSERT_TRUE(harness.session().distanceConverter().toText(
        qz::nav::units::rounding::distance::Meters{2540.0}, text));
    EXPECT_EQ(text, "2.5 KM");
    qz::base::config::Configuration::clear();
}

// Off, and also without the key: only a configuration that switches them on subscribes.
TEST(SearchSession, NotificationsCanBeSwitchedOffByConfiguration) {
    // The empty string leaves the key out altogether, which has to count as off.
    for (const char* configuration : {"[IVI_REG_ENABLE]\nfts = false\n", ""}) {
        Harness harness;
        // Here the configuration is set after the harness is built, because the constructor
        // switches the notifications on. This works because the session looks at the setting later
        // than its construction.
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(configuration);
        harness.step("start");
        harness.step("Start");
        // With the notifications on, the same event gives "subscribe"; here nothing at all may be
        // sent.
        EXPECT_EQ(harness.step("onCreate 7"), Lines{}) << configuration;
    }
    qz::base::config::Configuration::clear();
}

// The engine's value names: every row, values without one (printed as numbers), and a
// status of 0, which reads as STATUS_RESERVED.
TEST(SearchSession, EngineValueNamesFollowTheirTable) {
    // Values next to the named ranges, such as 3, 260, 275 and 291, have no name and give an empty
    // text, as does a negative one.
    const std::vector<std::pair<std::int32_t, const char*>> rows = {
        {0, "SOURCE_DEFAULT"},       {1, "SOURCE_LOCAL_POI_DATA"}, {2, "SOURCE_LOCAL_ADDRESS_DATA"},
        {4, "SOURCE_ADDRESSBOOK"},   {8, "SOURCE_ONLINE"},         {16, "SOURCE_CONNECTEDDEVICE"},
        {255, "SOURCE_ALL"},         {256, "SORT_DEFAULT"},        {257, "SORT_BY_DISTANCE"},
        {258, "SORT_BY_NAME"},       {259, "SORT_BY_RELEVANCE"},   {270, "SORT_RESERVED"},
        {271, "NOT_STARTED"},        {272, "SEARCHING"},           {273, "FINISHED"},
        {274, "CANCELLED"},          {280, "STATUS_RESERVED"},     {281, "TYPE_UNKNOWN"},
        {282, "TYPE_ADDRESS"},       {283, "TYPE_POI"},            {290, "TYPE_RESERVED"},
        {3, ""},                     {260, ""},                    {275, ""},
        {291, ""},                   {-1, ""},
    };
    for (const auto& row : rows) {
        // Compares the characters, not the pointers, and a null pointer would not count as equal
        // to the empty text.
        EXPECT_STREQ(SearchSession::engineValueText(row.first), row.second) << row.first;
    }
    // The log form falls back to the number where the name is empty, so an unknown value can still
    // be read in the log.
    EXPECT_EQ(SearchSession::engineValueLog(3), "3");
    EXPECT_EQ(SearchSession::engineValueLog(283), "TYPE_POI");
    // 0 is the one value here that reads differently as a status: the table names it
    // SOURCE_DEFAULT, so the status has a function of its own.
    EXPECT_EQ(SearchSession::engineStatusLog(0), "STATUS_RESERVED");
    EXPECT_EQ(SearchSession::engineStatusLog(273), "FINISHED");
}

}  // namespace
