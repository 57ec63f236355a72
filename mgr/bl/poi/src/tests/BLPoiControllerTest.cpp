// The POI controller against the stand-in engine's POI search, on the main manager's agent as
// the main manager runs it: a category searched around the vehicle position comes back nearest
// first with its details; a hierarchical input lists the engine's categories and searches the
// chosen one; keywords, shortcuts, the route's corridor and the EV filter narrow searches; what
// it does not serve is answered with an error; subscriptions get the current
// value at once and are closed on sign-out.

#include "poi/BLPoiController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/testing/StandInEngineTest.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "log/Context.h"
#include "qztest/Answers.h"
#include "qztest/LogCapture.h"
#include "qztest/Agents.h"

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

// A journal entry's arguments without the ticket that follows them.
std::vector<std::string> firstFive(const std::vector<std::string>& arguments) {
    // The length is capped at the number of arguments, so an entry with fewer than five comes back
    // whole instead of being read past its end.
    return std::vector<std::string>(arguments.begin(),
                                    arguments.begin() + std::min<std::size_t>(5, arguments.size()));
}

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
namespace Loc = navigation::LocationInfos;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::poi::BLPoiController;
using bl::mgr::poi::BLPoiItem;
using POI = navigation::POI;
using Detail = navigation::InfoTypes::LocationDetailType;

// Bounds the polling loop that waits for the controller to learn that the engine's search has
// become unavailable.
const auto kTimeout = std::chrono::seconds(20);
// Both statuses are read from the GetVersion record but are compared with the answers of all the
// other calls, so the tests rely on the records sharing these values.
const int RESULT = POI::GetVersionRecord::STATUS_RESULT;
const int ERROR = POI::GetVersionRecord::STATUS_ERROR;
// Ulm main station, where one of the stand-in's charging stations stands.
const double kLatitude = 48.3995;
const double kLongitude = 9.9830;
// The engine's id for the EV charging stations. It is expected in the category list and in the
// found list, and as the text "7309" as the first argument of the engine search.
const std::uint16_t kEvCategory = 7309;

// A signed-in registration keeps every value pushed to it and counts the ends.
template <class Record>
struct Probe {
    // What the routine receives for this kind of record, a status value that is stored by copy.
    typedef typename Record::status_type Value;
    // The routine is set at construction, so the record can report as soon as registration() hands
    // it to a sign-in.
    Probe() { record.m_Routine = &routine; }
    // The log outlives the probe and is keyed by the record's address. Without the erase, a later
    // probe placed at the same address would start with this one's values and ends.
    ~Probe() { log().erase(&record); }
    POI::Registration<Record> registration() { return POI::Registration<Record>(&record); }
    // Returns a copy, and an empty one for a record that has received nothing. A reference into
    // the result dies with the temporary at the end of the statement, so the tests copy what they
    // keep.
    std::vector<Value> values() { return log()[&record].values; }
    int ends() { return log()[&record].ends; }
    // Drops the values but keeps the count of ends. Clearing before a start stops an older
    // finished list from being taken for the new one.
    void clear() { log()[&record].values.clear(); }
    Record record;

private:
    struct Seen {
        std::vector<Value> values;
        int ends = 0;
    };
    // One map per record type, shared by its probes, because the static routine has nothing but
    // the record's address to find its probe by. It has no lock, so the tests read it through
    // onMain and waitOnMain.
    static std::map<const Record*, Seen>& log() {
        static std::map<const Record*, Seen> map;
        return map;
    }
    // A value is appended to the record's list; a null pointer carries no value and counts as the
    // end of the subscription.
    static void routine(Record& r, const Value* value) {
        if (value != nullptr) {
            log()[&r].values.push_back(*value);
        } else {
            ++log()[&r].ends;
        }
    }
};

using qztest::answers;
using qztest::recordAnswer;

// Builds a controller on the main agent for each test, with five probes signed in and the engine's
// categories already received. The helpers send one call each and return its status, while lists
// come back through the m_entries probe. Controller and probes are touched on the main agent, so
// test code reaches them through onMain, waitOnMain or the helpers.
class PoiControllerTest : public bltest::StandInEngineTest {
protected:
    void SetUp() override {
        // Tests leave shared state behind: the error test, for example, ends with a scripted
        // search failure and an unavailable engine. Resetting comes first so that what is set
        // below holds for this test.
        control::reset();
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        // Set before the engine and the controller start, so that the controller does not begin
        // with a search it has to refuse.
        control::setAvailability<pellium::poi::POISearch>(control::Availability::AVAILABLE);
        // A fatal failure inside startEngine returns from that function alone. The wrapper makes
        // SetUp stop as well, and TearDown then finds no controller.
        ASSERT_NO_FATAL_FAILURE(startEngine());
        onMain([this] {
            m_controller.reset(new BLPoiController(qz::core::ResourcesBinder(&m_model, m_main),
                                                   &m_factory, nullptr));
            // A fixed position makes distances and order repeatable. Tests that need another
            // position, or none, replace this source.
            m_controller->setPositionSource([](double& latitude, double& longitude) {
                latitude = kLatitude;
                longitude = kLongitude;
                return true;
            });
            // The probes are signed in before onStart, so they also see the values the start
            // brings, among them the categories waited for below.
            m_controller->signInPoiEntries(m_entries.registration());
            m_controller->signInPoiEntryDetails(m_details.registration());
            m_controller->signInPoiInputInfo(m_input.registration());
            m_controller->signInPoiShortcutCategoryInfos(m_categories.registration());
            m_controller->signInEvCsPoiMembershipInfos(m_memberships.registration());
            m_controller->onStart();
        });
        // Connected once the engine's categories are in.
        ASSERT_TRUE(waitOnMain([this] { return !m_categories.values().empty() &&
                                               !m_categories.values().back()
                                                    .locationCategoryInfos.locationCategoryInfos
                                                    .empty(); }));
        // Values from the start-up must not be taken for a test's result. The categories are kept,
        // because the tests read their latest value without a new push.
        onMain([this] { m_entries.clear(); m_input.clear(); });
    }

    void TearDown() override {
        // onStop has to run on the main agent, so it comes before the agents are stopped. The
        // check covers a SetUp that ended before the controller was built.
        if (m_controller) onMain([this] { m_controller->onStop(0); });
        m_agents.stop();
        // Destroyed once the agents have stopped, so no work on them can still reach it, and
        // before the probes whose records it holds are destroyed with the fixture.
        m_controller.reset();
        releaseEngine();
    }

    // Runs one slot on the main agent and returns the last status it answered, or -1 if it gave
    // none before returning. The record lives inside the lambda, so this suits slots that answer
    // within the call; lists that follow are read from the probes.
    template <class Record>
    int call(void (POI::*slot)(POI::Call<Record>), std::function<void(Record&)> fill = {}) {
        int status = -1;
        onMain([&] {
            Record record;
            record.m_Routine = &recordAnswer<Record>;
            if (fill) fill(record);
            // The list of answers is shared by all calls, so an earlier status would otherwise be
            // returned for a slot that did not answer.
            answers().clear();
            (static_cast<POI&>(*m_controller).*slot)(POI::Call<Record>(&record));
            status = answers().empty() ? -1 : answers().back();
        });
        return status;
    }

    int startPredefined(POI::PredefinedPoiCategory category,
                        Loc::LocationSearchScopeType scope =
                            Loc::LocationSearchScopeType::AROUND_CURRENT_VEHICLE_POSITION) {
        return call<POI::StartPoiInputWithPredefinedCategoryRecord>(
            &POI::StartPoiInputWithPredefinedCategory,
            [category, scope](POI::StartPoiInputWithPredefinedCategoryRecord& r) {
                r.m_Argument.predefinedPoiCategory = category;
                r.m_Argument.searchScope.type = scope;
            });
    }

    // The last finished list, once one has come.
    Loc::LocationInfos finishedEntries() {
        // Looks at the newest value alone and waits while that one is unfinished. It does not
        // clear anything: if a finished list from an earlier step is still there, it is returned
        // at once, so the caller clears m_entries before a new start. On a timeout the expectation
        // fails and an empty list is returned.
        Loc::LocationInfos infos;
        EXPECT_TRUE(waitOnMain([&] {
            auto values = m_entries.values();
            if (values.empty() || !values.back().locationInfos.isSearchFinish) return false;
            infos = values.back().locationInfos;
            return true;
        }));
        return infos;
    }

    // Keeps the order of the list, so comparing names also checks the sorting.
    static std::vector<std::string> names(const Loc::LocationInfos& infos) {
        std::vector<std::string> list;
        for (const auto& e : infos.locationInfos) list.push_back(e.elementName);
        return list;
    }

    int keyword(const std::string& text,
                Loc::LocationSearchScopeType scope =
                    Loc::LocationSearchScopeType::AROUND_CURRENT_VEHICLE_POSITION) {
        // Capturing by reference is enough because fill runs before call returns.
        return call<POI::startlPoiInputWithKeyWordRecord>(
            &POI::startlPoiInputWithKeyWord, [&](POI::startlPoiInputWithKeyWordRecord& r) {
                r.m_Argument.keyWord = text;
                r.m_Argument.searchScope.type = scope;
            });
    }

    // Shortcuts count from 0 in the order PoiShortcutCategoryInfos shows them: with the engine's
    // eight categories, 1 is the charging stations, 5 the petrol stations and 6 the restaurants.
    int shortcut(std::uint32_t number,
                 POI::PoiCategoryFilter filter = POI::PoiCategoryFilter::NO_FILTER) {
        return call<POI::StartPoiInputWithCategoryShortcutRecord>(
            &POI::StartPoiInputWithCategoryShortcut,
            [=](POI::StartPoiInputWithCategoryShortcutRecord& r) {
                r.m_Argument.shortcutNum = number;
                r.m_Argument.poiCategoryFilter = filter;
            });
    }

    // Stores the category of the list currently shown. A number already in use is replaced, and
    // the number just past the last shortcut adds one.
    int storeShortcut(std::uint32_t number) {
        return call<POI::StoreCurrentPoiCategoryAsShortcutRecord>(
            &POI::StoreCurrentPoiCategoryAsShortcut,
            [=](POI::StoreCurrentPoiCategoryAsShortcutRecord& r) { r.m_Argument.shortCutNum = number; });
    }

    // The shortcut names PoiShortcutCategoryInfos shows last.
    std::vector<std::string> shortcutNames() {
        std::vector<std::string> list;
        onMain([&] {
            // The copy keeps the list alive during the loop; ranging over a member of the
            // temporary would leave it dangling. back() needs at least one value, which SetUp has
            // waited for.
            const auto values = m_categories.values();
            for (const auto& c : values.back().locationCategoryInfos.locationCategoryInfos)
                list.push_back(c.categoryName);
        });
        return list;
    }

    // Each call sends a fresh filter, so fields that fill leaves alone go out with their defaults
    // and replace what an earlier call had set.
    int setFilter(std::function<void(navigation::EvCsPoiFilterTypes::EvCsPoiFilter&)> fill) {
        return call<POI::SetEvCsPoiFilterContentRecord>(
            &POI::SetEvCsPoiFilterContent,
            [&](POI::SetEvCsPoiFilterContentRecord& r) { fill(r.m_Argument.evCsPoiFilter); });
    }

    // Starts an input and takes its finished list's names.
    std::vector<std::string> namesAfter(std::function<int()> start) {
        // Cleared before the start, so that finishedEntries can return nothing older than this
        // input's list.
        onMain([this] { m_entries.clear(); });
        // A refused start brings no list to wait for. The made-up name shows the refusal in the
        // comparison at once instead of after a timeout.
        if (start() != RESULT) return {"(refused)"};
        return names(finishedEntries());
    }

    // The index counts from 0 in the current list and its current sort order. No coordinate is
    // given, so a category chosen this way is searched around the vehicle.
    static std::function<void(POI::SelectPoiEntryRecord&)> entry(std::uint32_t index) {
        return [index](POI::SelectPoiEntryRecord& r) { r.m_Argument.locationInfo.index = index; };
    }

    // The controller is given the addresses of m_model and m_factory, so both are declared before
    // it and destroyed after it.
    qz::core::memory::DefaultModel m_model;
    CInterfaceFactory m_factory;
    std::unique_ptr<BLPoiController> m_controller;
    // Declared after the controller and therefore destroyed before it, which is why TearDown
    // resets the controller explicitly.
    Probe<POI::PoiEntriesRecord> m_entries;
    Probe<POI::PoiEntryDetailsRecord> m_details;
    Probe<POI::PoiInputInfoRecord> m_input;
    Probe<POI::PoiShortcutCategoryInfosRecord> m_categories;
    Probe<POI::EvCsPoiMembershipInfosRecord> m_memberships;
};

// The controller rounds distances by the metric rules of the configuration, with Japan's unit
// texts.
TEST(PoiController, RoundsDistancesByTheConfiguredMetricRules) {
    qz::base::config::Configuration::clear();
    // The rules are loaded before the controller is built. There is one range, from 0 to INF with
    // a step of 100, so 149 m becomes 100. The unit M comes from unit_table_JP; unit_table_UK
    // would have given metres.
    qz::base::config::Configuration::loadString(
        "[measprov_distance_table_def_metric]\n"
        "quantization_table = 0;INF;100\nformat_table = 0;INF;m;float:1:0;meters\n"
        "unit_table_JP = m;M\nunit_table_UK = m;metres\n");
    // Neither an engine nor an agent is needed, since the distance converter is the one part used.
    const BLPoiController controller(qz::core::ResourcesBinder(), nullptr, nullptr);
    std::string text;
    ASSERT_TRUE(controller.distanceConverter().toText(
        qz::nav::units::rounding::distance::Meters{149.0}, text));
    EXPECT_EQ(text, "100 M");
    // The configuration is shared by the whole process, and the table would otherwise apply to the
    // distances of later tests.
    qz::base::config::Configuration::clear();
}

TEST_F(PoiControllerTest, APredefinedCategoryIsSearchedAroundTheVehicleWithDetails) {
    // The engine's categories, with the predefined category they stand for.
    onMain([this] {
        const auto categories =
            m_categories.values().back().locationCategoryInfos.locationCategoryInfos;
        // Guards the access to categories[1] below. A failed assertion in a lambda leaves the
        // lambda, not the test.
        ASSERT_EQ(8u, categories.size());
        EXPECT_EQ("EV charging station", categories[1].categoryName);
        EXPECT_EQ(kEvCategory, categories[1].poiCategoryId);
        EXPECT_EQ(POI::PredefinedPoiCategory::EV_CHARGING_STATION,
                  categories[1].predefinedPoiCategory);
    });

    // RESULT says that the search was accepted. Its outcome, even a failed one, arrives through
    // the PoiEntries subscription, which finishedEntries waits on.
    ASSERT_EQ(RESULT, startPredefined(POI::PredefinedPoiCategory::EV_CHARGING_STATION));
    const Loc::LocationInfos found = finishedEntries();
    EXPECT_EQ((std::vector<std::string>{"Charge Hub Ulm Hauptbahnhof", "Charge Hub Neu-Ulm",
                                        "Donautal Rapid Charge"}),
              names(found));
    // Counts the whole result. It equals the number of entries here because no page was requested.
    EXPECT_EQ(3u, found.countOfAllLocations);
    EXPECT_EQ(kEvCategory, found.CategoryId);
    EXPECT_TRUE(found.isPoiElementList);
    EXPECT_EQ(Loc::ErrorCode::ERROR_CODE_NO_ERROR, found.errorInfo);
    const Loc::LocationInfo& second = found.locationInfos.at(1);
    // Indexes start at 0, so the second nearest station has index 1; the same index is used below
    // to ask for its details.
    EXPECT_EQ(1u, second.index);
    EXPECT_EQ(Loc::LocationEntryType::POI_LOCATION, second.entryType);
    EXPECT_TRUE(second.coordinateValid);
    EXPECT_DOUBLE_EQ(48.3940, second.coordinate.latitude);
    // The distance is calculated from the two coordinates, so a few metres are allowed, whereas
    // the latitude is passed through and compared as a double.
    EXPECT_NEAR(2227, second.distanceMeter, 5);
    // The 2227 m in text form, rounded to one decimal of a kilometre; the configuration was
    // cleared in SetUp.
    EXPECT_EQ("2.2 km", second.distance);
    EXPECT_EQ("Augsburger Strasse 15, 89231 Neu-Ulm", second.description);
    EXPECT_EQ("+49 731 100110", second.phoneNumber);
    ASSERT_EQ(1u, second.attributes.attributes.size());
    EXPECT_EQ("EV charging station", second.attributes.attributes[0].typeName);
    // Searched around the position source's position, in the default area.
    auto journal = control::calls("poi::POISearch");
    // Stops the test before back() is called on an empty journal.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ("SearchPoisAround", journal.back().operation);
    EXPECT_EQ((std::vector<std::string>{"7309", "10000", "50"}),
              std::vector<std::string>(journal.back().arguments.begin(),
                                       journal.back().arguments.begin() + 3));

    // The details of the second entry, line by line.
    ASSERT_EQ(RESULT, call<POI::RequestPoiEntryDetailsRecord>(
                          &POI::RequestPoiEntryDetails, [](POI::RequestPoiEntryDetailsRecord& r) {
                              // The index alone tells which entry of the last list is meant.
                              r.m_Argument.locationInfos.resize(1);
                              r.m_Argument.locationInfos[0].index = 1;
                          }));
    onMain([this] {
        // The details are pushed within the request itself, so they are read without waiting.
        ASSERT_FALSE(m_details.values().empty());
        const auto details = m_details.values().back().locationDetailInfos;
        EXPECT_EQ(navigation::InfoTypes::LocationType::POI, details.locationType);
        EXPECT_TRUE(details.coordinateValid);
        // Type and content are compared as pairs in one list, which checks the order of the lines
        // as well.
        std::vector<std::pair<Detail, std::string>> lines;
        for (const auto& l : details.locationDetails) lines.emplace_back(l.type, l.content);
        EXPECT_EQ((std::vector<std::pair<Detail, std::string>>{
                      {Detail::NAME, "Charge Hub Neu-Ulm"},
                      {Detail::POI_CATEGORY, "EV charging station"},
                      {Detail::ADDRESS, "Augsburger Strasse 15, 89231 Neu-Ulm"},
                      {Detail::PHONE_NO, "+49 731 100110"},
                      {Detail::EVS_ENERGY_PROVIDER, "Voltline"},
                      {Detail::EVS_CONNECTOR, "Type 2"},
                      {Detail::EVS_CHARGING_SPEED, "22 kW"},
                      {Detail::OPENING_HOURS, "07:00-22:00"},
                      {Detail::EVS_FEE, "free"}}),
                  lines);
    });

    // What the map broker reads of the list.
    onMain([this] {
        BLPoiItem item;
        // Index 2 is the last of the three stations and 3 is one past the end. There the call
        // returns false and leaves the caller's item as it was, which the name "kept" shows.
        EXPECT_TRUE(m_controller->getPoiItemByIndex(2, item));
        EXPECT_EQ("Donautal Rapid Charge", item.name);
        EXPECT_TRUE(item.positionValid);
        EXPECT_DOUBLE_EQ(9.9400, item.longitude);
        BLPoiItem untouched;
        untouched.name = "kept";
        EXPECT_FALSE(m_controller->getPoiItemByIndex(3, untouched));
        EXPECT_EQ("kept", untouched.name);
    });
}

TEST_F(PoiControllerTest, AHierarchicalInputListsCategoriesSearchesOneSortsAndPages) {
    // This input first lists categories instead of POIs. They come in alphabetical order, which
    // puts the petrol stations at index 5.
    ASSERT_EQ(RESULT, call<POI::StartHierarchicalPoiInputRecord>(&POI::StartHierarchicalPoiInput));
    const Loc::LocationInfos categories = finishedEntries();
    EXPECT_EQ((std::vector<std::string>{"ATM", "EV charging station", "Hospital", "Hotel",
                                        "Parking", "Petrol station", "Restaurant",
                                        "Vehicle repair"}),
              names(categories));
    EXPECT_EQ(Loc::LocationEntryType::POI_CATEGORY, categories.locationInfos[0].entryType);
    onMain([this] { EXPECT_TRUE(m_input.values().back().poiInputInfo.isTopLevelEntryList); });

    // Without a vehicle position the chosen entry's coordinate is the centre; without either the
    // search is refused.
    onMain([this] { m_controller->setPositionSource(nullptr); });
    // entry(5) carries no coordinate and the position source is gone, so there is no centre. The
    // refusal leaves the category list in place, and index 5 is still the petrol stations in the
    // next call.
    EXPECT_EQ(ERROR, call<POI::SelectPoiEntryRecord>(&POI::SelectPoiEntry, entry(5)));
    // The category list is itself a finished list and would otherwise be returned as the search
    // result.
    onMain([this] { m_entries.clear(); });
    ASSERT_EQ(RESULT, call<POI::SelectPoiEntryRecord>(
                          &POI::SelectPoiEntry, [](POI::SelectPoiEntryRecord& r) {
                              r.m_Argument.locationInfo.index = 5;  // Petrol station
                              // A point in Munich, which counts because coordinateValid is set
                              // with it. One petrol station lies near it, and none of those in
                              // Ulm.
                              r.m_Argument.locationInfo.coordinate = {48.137154, 11.576124};
                              r.m_Argument.locationInfo.coordinateValid = true;
                          }));
    EXPECT_EQ((std::vector<std::string>{"Isar Fuel"}), names(finishedEntries()));

    // Around Ulm: two petrol stations, nearest first, then by name, then a page of one.
    onMain([this] {
        m_controller->setPositionSource([](double& latitude, double& longitude) {
            latitude = kLatitude;
            longitude = kLongitude;
            return true;
        });
        // Drops the Munich result before the search around Ulm is started.
        m_entries.clear();
    });
    ASSERT_EQ(RESULT, call<POI::StartPoiInputWithCategoriesRecord>(
                          &POI::StartPoiInputWithCategories,
                          [](POI::StartPoiInputWithCategoriesRecord& r) {
                              // An engine category id given directly, without a category list
                              // shown first; the result shows that it is the petrol stations.
                              r.m_Argument.poiCategories = {7311};
                          }));
    EXPECT_EQ((std::vector<std::string>{"Fuel Point Ulm Mitte", "Danube Fuel"}),
              names(finishedEntries()));
    // Sorting pushes the list again as a finished one, so the list in the old order has to go
    // first.
    onMain([this] { m_entries.clear(); });
    ASSERT_EQ(RESULT, call<POI::SetPoiSortOrderRecord>(
                          &POI::SetPoiSortOrder, [](POI::SetPoiSortOrderRecord& r) {
                              r.m_Argument.sortOrder = Loc::SortOrder::ALPHABETICALLY;
                          }));
    const Loc::LocationInfos sorted = finishedEntries();
    EXPECT_EQ((std::vector<std::string>{"Danube Fuel", "Fuel Point Ulm Mitte"}), names(sorted));
    EXPECT_EQ(Loc::SortOrder::ALPHABETICALLY, sorted.currentSortOrder);
    onMain([this] { m_entries.clear(); });
    ASSERT_EQ(RESULT, call<POI::RequestPoiEntriesRecord>(
                          &POI::RequestPoiEntries, [](POI::RequestPoiEntriesRecord& r) {
                              // Five entries are asked for from index 1 of a list of two, so the
                              // page holds the one that is left.
                              r.m_Argument.startIndex = 1;
                              r.m_Argument.numEntries = 5;
                          }));
    const Loc::LocationInfos page = finishedEntries();
    EXPECT_EQ((std::vector<std::string>{"Fuel Point Ulm Mitte"}), names(page));
    // An entry on a page keeps its index in the whole list, and the count is still that of the
    // whole list: index 1 of 2 here, although it is the page's first entry.
    EXPECT_EQ(1u, page.locationInfos[0].index);
    EXPECT_EQ(2u, page.countOfAllLocations);

    // Choosing a POI makes the input's destination valid; leaving ends the input.
    ASSERT_EQ(RESULT, call<POI::SelectPoiEntryRecord>(&POI::SelectPoiEntry, entry(0)));
    onMain([this] { EXPECT_TRUE(m_input.values().back().poiInputInfo.isValidDestination); });
    ASSERT_EQ(RESULT, call<POI::LeaveHierarchicalPoiInputRecord>(&POI::LeaveHierarchicalPoiInput));
    // With the input ended there is no list to page through, so the request is refused.
    EXPECT_EQ(ERROR, call<POI::RequestPoiEntriesRecord>(&POI::RequestPoiEntries));
}

TEST_F(PoiControllerTest, WhatItCannotDoIsAnsweredWithAnError) {
    qztest::LogCapture log;
    const int W = qz::base::log::LEVEL_WARN;
    const int E = qz::base::log::LEVEL_ERROR;
    // Each case is a call, the level it is logged at and the line it logs. Unsupported requests
    // are warnings; wrong arguments or a missing precondition are errors. The cases share one
    // controller, and those about a missing list or choice depend on no case before them having
    // started an input.
    const struct {
        int level;
        const char* line;
        std::function<int()> issue;
    } cases[] = {
        {W, "GetVersion not supported",
         [this] { return call<POI::GetVersionRecord>(&POI::GetVersion); }},
        {W, "GetParentPoiCategoryId not supported",
         [this] { return call<POI::GetParentPoiCategoryIdRecord>(&POI::GetParentPoiCategoryId); }},
        {E, "StoreCurrentPoiCategoryAsShortcut: no list of one category",
         [this] { return storeShortcut(0); }},
        {W, "UndoLastPoiEntrySelection not supported",
         [this] {
             return call<POI::UndoLastPoiEntrySelectionRecord>(&POI::UndoLastPoiEntrySelection);
         }},
        {E, "SetLocationWithCurrentPoiInput: no POI chosen",
         [this] {
             return call<POI::SetLocationWithCurrentPoiInputRecord>(
                 &POI::SetLocationWithCurrentPoiInput);
         }},
        {W, "ResetEvCsPoiFilter to the car's best filter not supported",
         [this] {
             return call<POI::ResetEvCsPoiFilterRecord>(
                 &POI::ResetEvCsPoiFilter, [](POI::ResetEvCsPoiFilterRecord& r) {
                     r.m_Argument.evCsPoiFilterType =
                         navigation::EvCsPoiFilterTypes::EvCsPoiFilterType::EV_CS_POI_FILTER_BEST_FOR_CAR;
                 });
         }},
        {W, "search scope 4 not supported",
         [this] {
             // The log line names the scope by number, 4 for ON_WHOLE_DATASET.
             return startPredefined(POI::PredefinedPoiCategory::PARKING,
                                    Loc::LocationSearchScopeType::ON_WHOLE_DATASET);
         }},
        {W, "SetPoiSearchSource online not supported",
         [this] {
             return call<POI::SetPoiSearchSourceRecord>(
                 &POI::SetPoiSearchSource, [](POI::SetPoiSearchSourceRecord& r) {
                     r.m_Argument.searchSource = Loc::LocationSearchSource::ONLINE;
                 });
         }},
        {E, "search refused: no calculated route",
         [this] {
             // The fixture sets no route source, so there is no route to search along.
             return startPredefined(POI::PredefinedPoiCategory::PARKING,
                                    Loc::LocationSearchScopeType::ALONG_ROUTE);
         }},
        {E, "startlPoiInputWithKeyWord: keyword empty, longer than 256 bytes or with NUL",
         [this] { return keyword(""); }},
        {E, "startlPoiInputWithKeyWord: keyword empty, longer than 256 bytes or with NUL",
         [this] { return keyword(std::string(257, 'a')); }},
        {E, "SetPoiSearchKeyWord: no POI list to search in",
         [this] {
             return call<POI::SetPoiSearchKeyWordRecord>(
                 &POI::SetPoiSearchKeyWord,
                 [](POI::SetPoiSearchKeyWordRecord& r) { r.m_Argument.keyWord = "fuel"; });
         }},
        {E, "StartPoiInputWithCategoryShortcut: no shortcut 8 of 8",
         [this] { return shortcut(8); }},
        {W, "StartPoiInputWithCategoryShortcut: special category 1 not supported",
         [this] {
             return call<POI::StartPoiInputWithCategoryShortcutRecord>(
                 &POI::StartPoiInputWithCategoryShortcut,
                 [](POI::StartPoiInputWithCategoryShortcutRecord& r) {
                     // The shortcut number keeps its default; the special category alone is enough
                     // to have the start refused.
                     r.m_Argument.poiCategory = Loc::SpecialPoiCategory::POI_GAS_STATION;
                 });
         }},
        {E, "SetEvCsPoiFilterContent: no membership 2 of 2",
         [this] {
             // Indexes are checked against the engine's networks, which SetUp does not wait for.
             // With two of them, 0 is valid and 2 is one past the end, and a single wrong index
             // refuses the whole filter.
             waitOnMain([this] { return !m_memberships.values().empty() &&
                                        !m_memberships.values().back().evCsPoiMembershipInfos.empty(); });
             return setFilter([](navigation::EvCsPoiFilterTypes::EvCsPoiFilter& f) {
                 f.membershipIndexList = {0, 2};
             });
         }},
        {W, "category 6 not supported",
         [this] { return startPredefined(POI::PredefinedPoiCategory::MOTORWAY_EXIT); }},
        {W, "SetPoiSortOrder to this order not supported",
         [this] {
             return call<POI::SetPoiSortOrderRecord>(&POI::SetPoiSortOrder,
                                                     [](POI::SetPoiSortOrderRecord& r) {
                                                         r.m_Argument.sortOrder =
                                                             Loc::SortOrder::BY_PRICE;
                                                     });
         }},
        {E, "StartPoiInputWithCategories without a category",
         [this] {
             return call<POI::StartPoiInputWithCategoriesRecord>(&POI::StartPoiInputWithCategories);
         }},
        {E, "RequestPoiEntryDetails: no POI at index 0",
         [this] {
             return call<POI::RequestPoiEntryDetailsRecord>(
                 &POI::RequestPoiEntryDetails,
                 [](POI::RequestPoiEntryDetailsRecord& r) { r.m_Argument.locationInfos.resize(1); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ERROR, c.issue());
        EXPECT_TRUE(log.contains(c.level, c.line));
    }
    // Nothing was searched.
    EXPECT_EQ(0u, control::callCount("poi::POISearch", "SearchPoisAround"));

    // A failing engine search ends the list empty with the error; an unavailable engine refuses
    // the search at once.
    control::scriptReply<pellium::poi::POISearch>(
        "SearchPoisAround",
        [](pellium::poi::POISearch::IListener& l, pellium::Ticket t) { l.onSearchPoisAroundError(t); });
    // The start is accepted because the failure comes from the engine's reply, not from the
    // controller's own checks.
    ASSERT_EQ(RESULT, startPredefined(POI::PredefinedPoiCategory::HOTEL_MOTEL));
    const Loc::LocationInfos failed = finishedEntries();
    EXPECT_TRUE(failed.locationInfos.empty());
    EXPECT_EQ(Loc::ErrorCode::ERROR_CODE_INTERNAL_ERROR, failed.errorInfo);
    control::setAvailability<pellium::poi::POISearch>(control::Availability::UNAVAILABLE);
    // The controller hears of it on its agent, a little later.
    bool refused = false;
    const auto end = std::chrono::steady_clock::now() + kTimeout;
    while (!refused && std::chrono::steady_clock::now() < end) {
        // Until the change has arrived, a start is still accepted and merely ends with the
        // scripted error, so trying again does no harm. The pause gives the agent time to take the
        // change in.
        refused = startPredefined(POI::PredefinedPoiCategory::HOTEL_MOTEL) == ERROR;
        if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(refused);
}

TEST_F(PoiControllerTest, KeywordAndShortcutInputsSearchTheNamesOfTheirCategories) {
    // A keyword looks in every category's names, ignoring case; the engine hears its length
    // only.
    const struct {
        const char* keyword;
        std::vector<std::string> expected;
    } cases[] = {
        {"hub", {"Charge Hub Ulm Hauptbahnhof", "Charge Hub Neu-Ulm"}},
        {"FUEL", {"Fuel Point Ulm Mitte", "Danube Fuel"}},
        {"hotel", {"Hotel am Muenster"}},
        {"no such place", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(c.expected, namesAfter([&] { return keyword(c.keyword); }));
    }
    auto journal = control::calls("poi::POISearch");
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ("SearchPois", journal.back().operation);
    // The journal's last entry belongs to the last case: 13 is the length of "no such place", and
    // the text itself is not among the arguments.
    EXPECT_EQ((std::vector<std::string>{"", "13", "10000", "0", "50"}), firstFive(journal.back().arguments));

    // Shortcut 5 is the petrol stations; a keyword narrows the list and an empty one widens it
    // again.
    EXPECT_EQ((std::vector<std::string>{"Fuel Point Ulm Mitte", "Danube Fuel"}),
              namesAfter([&] { return shortcut(5); }));
    // Builds a start function for namesAfter. The pointer is copied, not the text, which is enough
    // for string literals.
    const auto setKeyword = [this](const char* text) {
        return [this, text] {
            return call<POI::SetPoiSearchKeyWordRecord>(
                &POI::SetPoiSearchKeyWord,
                [text](POI::SetPoiSearchKeyWordRecord& r) { r.m_Argument.keyWord = text; });
        };
    };
    // Setting the keyword pushes a finished list again, so namesAfter can wait for it as it does
    // for a start.
    EXPECT_EQ((std::vector<std::string>{"Danube Fuel"}), namesAfter(setKeyword("danube")));
    EXPECT_EQ((std::vector<std::string>{"Fuel Point Ulm Mitte", "Danube Fuel"}),
              namesAfter(setKeyword("")));
    // A new start forgets the keyword.
    EXPECT_EQ(3u, namesAfter([&] { return shortcut(1); }).size());
}

TEST_F(PoiControllerTest, AlongTheRouteOnlyWhatLiesAheadInItsCorridorIsFound) {
    // From Ulm to Munich, the car in Neu-Ulm: the station at Ulm's main station is behind it,
    // the one in the Danube valley off the route.
    onMain([this] {
        // The source fills in the route's points and returns true when there is a route; two
        // points are enough here.
        m_controller->setRouteSource([](std::vector<BLPoiController::PoiCoordinate>& points) {
            points = {{48.3995, 9.9830}, {48.1372, 11.6000}};
            return true;
        });
        m_controller->setPositionSource([](double& latitude, double& longitude) {
            // The car is at the latitude of Charge Hub Neu-Ulm, which still counts as ahead and
            // comes first in the list.
            latitude = 48.3940;
            longitude = 10.0120;
            return true;
        });
    });
    // In the order in which the route passes them. The sort tests below compare with this list
    // again.
    const std::vector<std::string> ahead{"Charge Hub Neu-Ulm", "Charge Hub Muenchen Zentrum",
                                         "Isartor Charging"};
    EXPECT_EQ(ahead, namesAfter([&] {
                  return startPredefined(POI::PredefinedPoiCategory::EV_CHARGING_STATION,
                                         Loc::LocationSearchScopeType::ALONG_ROUTE);
              }));
    auto journal = control::calls("poi::POISearch");
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ((std::vector<std::string>{"7309", "0", "2000", "2", "50"}), firstFive(journal.back().arguments));

    // Sorted by name and back: the route's order returns.
    const auto sortBy = [this](Loc::SortOrder order) {
        // Like setKeyword in the test above, this builds a start function for namesAfter, here
        // with the order copied in.
        return [this, order] {
            return call<POI::SetPoiSortOrderRecord>(
                &POI::SetPoiSortOrder,
                [order](POI::SetPoiSortOrderRecord& r) { r.m_Argument.sortOrder = order; });
        };
    };
    EXPECT_EQ((std::vector<std::string>{"Charge Hub Muenchen Zentrum", "Charge Hub Neu-Ulm",
                                        "Isartor Charging"}),
              namesAfter(sortBy(Loc::SortOrder::ALPHABETICALLY)));
    // For a list found along the route this order does not go by the distance from the car but
    // restores the sequence of the first search.
    EXPECT_EQ(ahead, namesAfter(sortBy(Loc::SortOrder::BY_AIR_DISTANCE)));

    // A keyword along the route, and the scope switched back to around the car.
    EXPECT_EQ((std::vector<std::string>{"Isar Fuel"}),
              namesAfter([&] { return keyword("fuel", Loc::LocationSearchScopeType::ALONG_ROUTE); }));
    EXPECT_EQ((std::vector<std::string>{"Danube Fuel", "Fuel Point Ulm Mitte"}),
              namesAfter([&] {
                  // The scope change searches again and keeps the keyword "fuel". Danube Fuel now
                  // comes first, because the car is in Neu-Ulm, about 250 m from it, and no longer
                  // at Ulm main station as in the other tests.
                  return call<POI::SetPoiSearchScopeRecord>(
                      &POI::SetPoiSearchScope, [](POI::SetPoiSearchScopeRecord& r) {
                          r.m_Argument.searchScope.type =
                              Loc::LocationSearchScopeType::AROUND_CURRENT_VEHICLE_POSITION;
                      });
              }));

    // Without a calculated route the scope is refused and the list stays.
    onMain([this] { m_controller->setRouteSource(nullptr); });
    EXPECT_EQ(ERROR, call<POI::SetPoiSearchScopeRecord>(
                         &POI::SetPoiSearchScope, [](POI::SetPoiSearchScopeRecord& r) {
                             r.m_Argument.searchScope.type = Loc::LocationSearchScopeType::ALONG_ROUTE;
                         }));
}

TEST_F(PoiControllerTest, TheEvFilterSelectsChargingStationsByTheirData) {
    // The engine's networks are the memberships, by index.
    ASSERT_EQ(RESULT, call<POI::RequestEvCsPoiMembershipInfosRecord>(
                          &POI::RequestEvCsPoiMembershipInfos));
    // The networks may arrive after the request has been answered, so both are waited for before
    // their indexes are used.
    ASSERT_TRUE(waitOnMain([this] {
        return !m_memberships.values().empty() &&
               m_memberships.values().back().evCsPoiMembershipInfos.size() == 2;
    }));
    onMain([this] {
        const auto infos = m_memberships.values().back().evCsPoiMembershipInfos;
        EXPECT_EQ("Amperion", infos[0].membershipName);
        EXPECT_EQ(1u, infos[1].index);
        EXPECT_EQ("Voltline", infos[1].membershipName);
        // The clock gives minutes since midnight, 1380 for 23:00. A fixed time keeps the "open
        // now" cases independent of when the test runs.
        m_controller->setClockSource([] { return 23u * 60; });
    });

    // Around Ulm: the 150 kW all-day paid Voltline station, the 22 kW Voltline one open 7 to 22
    // and free, the 50 kW all-day Amperion one.
    using Filter = navigation::EvCsPoiFilterTypes::EvCsPoiFilter;
    const std::string ulm = "Charge Hub Ulm Hauptbahnhof";
    const std::string neuUlm = "Charge Hub Neu-Ulm";
    const std::string donautal = "Donautal Rapid Charge";
    // The conditions of a filter must hold together. "Quick" passes the stations with 150 and 50
    // kW but not the one with 22 kW, and since that is the free one, "free and quick" leaves
    // nothing.
    const struct {
        const char* name;
        std::function<void(Filter&)> fill;
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing", [](Filter&) {}, {ulm, neuUlm, donautal}},
        {"quick", [](Filter& f) { f.quickCharge = true; }, {ulm, donautal}},
        {"all day", [](Filter& f) { f.twentyFourHrsOpen = true; }, {ulm, donautal}},
        {"free", [](Filter& f) { f.freeOfCharge = true; }, {neuUlm}},
        {"open at 23:00", [](Filter& f) { f.nowOpen = true; }, {ulm, donautal}},
        {"Amperion", [](Filter& f) { f.membershipIndexList = {0}; }, {donautal}},
        {"quick Voltline", [](Filter& f) { f.quickCharge = true; f.membershipIndexList = {1}; },
         {ulm}},
        {"free and quick", [](Filter& f) { f.quickCharge = true; f.freeOfCharge = true; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Recognised by its address as the first case. No charging stations are listed yet, so
        // setting the filter starts no search, and namesAfter would wait for a list that never
        // comes.
        if (&c == &cases[0]) {
            ASSERT_EQ(RESULT, setFilter(c.fill));
        } else {
            // The charging stations listed are searched again under the new filter (waited for:
            // that list would otherwise be taken for the start's).
            EXPECT_EQ(c.expected, namesAfter([&] { return setFilter(c.fill); }));
        }
        // The same filter must also hold for a fresh start, not just for the repeated search of a
        // list already shown.
        EXPECT_EQ(c.expected, namesAfter([&] {
                      return startPredefined(POI::PredefinedPoiCategory::EV_CHARGING_STATION);
                  }));
    }

    // Other categories pass; the content reads back as set; a new filter searches the list again.
    EXPECT_EQ(2u, namesAfter([&] { return shortcut(5); }).size());
    // (waited for: its list would otherwise be taken for the next start's)
    EXPECT_EQ(2u, namesAfter([&] {
                      return setFilter([](Filter& f) { f.nowOpen = true; f.membershipIndexList = {1, 1}; });
                  }).size());
    onMain([this] {
        // The record is built here rather than through call(), which returns the status alone,
        // because the content has to be read from m_Result while the record is alive.
        POI::GetEvCsPoiFilterContentRecord record;
        record.m_Routine = &recordAnswer<POI::GetEvCsPoiFilterContentRecord>;
        answers().clear();
        m_controller->GetEvCsPoiFilterContent(POI::Call<POI::GetEvCsPoiFilterContentRecord>(&record));
        ASSERT_EQ(RESULT, answers().back());
        EXPECT_TRUE(record.m_Result.evCsPoiFilter.nowOpen);
        // The last case had set quickCharge, so the newer filter has replaced it as a whole.
        EXPECT_FALSE(record.m_Result.evCsPoiFilter.quickCharge);
        // The index given twice is stored once.
        EXPECT_EQ((std::vector<std::uint32_t>{1}), record.m_Result.evCsPoiFilter.membershipIndexList);
    });
    // Minute 720 lies within the Neu-Ulm station's hours, 420 to 1320, where 23:00 did not. The
    // filter is still "open now" with Voltline, so the Amperion station stays out.
    onMain([this] { m_controller->setClockSource([] { return 12u * 60; }); });
    EXPECT_EQ((std::vector<std::string>{ulm, neuUlm}), namesAfter([&] {
                  return startPredefined(POI::PredefinedPoiCategory::EV_CHARGING_STATION);
              }));

    // The start's quick-charging filter adds to the user's; a reset clears the user's.
    EXPECT_EQ((std::vector<std::string>{ulm}), namesAfter([&] {
                  // The user's filter leaves the two Voltline stations; quick charging then
                  // removes the one with 22 kW.
                  return shortcut(1, POI::PoiCategoryFilter::CHARGING_STATIONS_QUICK_CHARGING_SPEED);
              }));
    EXPECT_EQ((std::vector<std::string>{ulm, donautal}), namesAfter([&] {
                  // The listed stations are searched again. The start's quick-charging filter
                  // remains in force, so Neu-Ulm stays out, while the Amperion station returns
                  // with the membership condition gone.
                  return call<POI::ResetEvCsPoiFilterRecord>(&POI::ResetEvCsPoiFilter);
              }));
}

TEST_F(PoiControllerTest, ShortcutsAreStoredPerContextAndResetToTheEngineCategories) {
    const std::vector<std::string> factory{"ATM", "EV charging station", "Hospital", "Hotel",
                                           "Parking", "Petrol station", "Restaurant",
                                           "Vehicle repair"};
    EXPECT_EQ(factory, shortcutNames());
    // The hotels' category replaces shortcut 0, the restaurants' is added after the last one.
    ASSERT_FALSE(namesAfter([&] { return startPredefined(POI::PredefinedPoiCategory::HOTEL_MOTEL); })
                     .empty());
    // Takes the category of the list just shown, so the hotel search has to come first.
    ASSERT_EQ(RESULT, storeShortcut(0));
    ASSERT_FALSE(namesAfter([&] { return shortcut(6); }).empty());
    // The numbers in use are 0 to 7, so 8 adds a ninth shortcut.
    ASSERT_EQ(RESULT, storeShortcut(8));
    std::vector<std::string> stored = factory;
    stored[0] = "Hotel";
    stored.push_back("Restaurant");
    EXPECT_EQ(stored, shortcutNames());
    onMain([this] {
        // Copied first, so that the nested members stay valid while they are compared.
        const auto values = m_categories.values();
        EXPECT_EQ(POI::PredefinedPoiCategory::HOTEL_MOTEL,
                  values.back().locationCategoryInfos.locationCategoryInfos.at(0)
                      .predefinedPoiCategory);
    });
    EXPECT_EQ((std::vector<std::string>{"Hotel am Muenster"}), namesAfter([&] { return shortcut(0); }));
    // No gaps: one past the end at most.
    EXPECT_EQ(ERROR, storeShortcut(10));

    // Another context has the engine's categories; back in the first, its own again.
    const auto startIn = [this](Loc::HmiContext context) {
        // Starts shortcut 0 in the given context. The same number leads to a different category
        // depending on the context.
        return [this, context] {
            return call<POI::StartPoiInputWithCategoryShortcutRecord>(
                &POI::StartPoiInputWithCategoryShortcut,
                [context](POI::StartPoiInputWithCategoryShortcutRecord& r) {
                    r.m_Argument.shortcutNum = 0;
                    r.m_Argument.context.hmiContext = context;
                });
        };
    };
    // SDS still has the ATMs at 0, while GUI, where the changes above were stored, has the hotels.
    EXPECT_EQ((std::vector<std::string>{"Sparkasse Neue Strasse"}),
              namesAfter(startIn(Loc::HmiContext::SDS)));
    // The published shortcuts follow the context of the last start, so they change although
    // nothing was stored.
    EXPECT_EQ(factory, shortcutNames());
    EXPECT_EQ((std::vector<std::string>{"Hotel am Muenster"}),
              namesAfter(startIn(Loc::HmiContext::GUI)));
    EXPECT_EQ(stored, shortcutNames());

    // The context is GUI again at this point, so it is the changed shortcuts that are reset.
    ASSERT_EQ(RESULT, call<POI::ResetPoiShortcutsToFactoryDefaultsRecord>(
                          &POI::ResetPoiShortcutsToFactoryDefaults));
    EXPECT_EQ(factory, shortcutNames());
}

TEST_F(PoiControllerTest, TheChosenPoiBecomesTheCurrentLocation) {
    // Collects what the sink is given. Its size shows at the end that the refused calls passed
    // nothing on.
    std::vector<bl::mgr::common::BLLocation> taken;
    const auto setLocation = [this] {
        return call<POI::SetLocationWithCurrentPoiInputRecord>(&POI::SetLocationWithCurrentPoiInput);
    };
    ASSERT_FALSE(namesAfter([&] { return shortcut(5); }).empty());
    // Nothing chosen yet, or no location input to take it: refused.
    EXPECT_EQ(ERROR, setLocation());
    ASSERT_EQ(RESULT, call<POI::SelectPoiEntryRecord>(&POI::SelectPoiEntry, entry(1)));
    // A POI is chosen now, so this refusal is due to the missing sink alone.
    EXPECT_EQ(ERROR, setLocation());

    onMain([&] {
        m_controller->setLocationSink(
            [&](const bl::mgr::common::BLLocation& location) { taken.push_back(location); });
    });
    // The choice made before the sink was set is still in force; the refused attempt did not use
    // it up.
    ASSERT_EQ(RESULT, setLocation());
    onMain([&] {
        // Guards taken[0]. The index chosen was 1, the second petrol station by distance.
        ASSERT_EQ(1u, taken.size());
        EXPECT_EQ("Danube Fuel", taken[0].getPoiNameString());
        EXPECT_NEAR(48.3920, taken[0].getLatitude(), 1e-6);
        EXPECT_NEAR(10.0105, taken[0].getLongitude(), 1e-6);
    });

    // Re-sorting moves the entries, and a new search replaces them: the choice is gone.
    ASSERT_EQ(RESULT, call<POI::SetPoiSortOrderRecord>(
                          &POI::SetPoiSortOrder, [](POI::SetPoiSortOrderRecord& r) {
                              r.m_Argument.sortOrder = Loc::SortOrder::ALPHABETICALLY;
                          }));
    // After sorting by name, index 1 is a different petrol station, so a choice kept by index
    // would hand over the wrong place.
    EXPECT_EQ(ERROR, setLocation());
    // Chosen again, so that the next refusal can be put down to the new search and not to the
    // sorting.
    ASSERT_EQ(RESULT, call<POI::SelectPoiEntryRecord>(&POI::SelectPoiEntry, entry(1)));
    ASSERT_FALSE(namesAfter([&] { return shortcut(1); }).empty());
    EXPECT_EQ(ERROR, setLocation());
    onMain([&] { EXPECT_EQ(1u, taken.size()); });
}

TEST_F(PoiControllerTest, SignInGetsTheCurrentValueAndSignOutClosesExceptForExitCategories) {
    ASSERT_EQ(RESULT, startPredefined(POI::PredefinedPoiCategory::RESTAURANT));
    // Called for the wait alone: the list has to be complete before the late probe signs in and
    // receives it.
    finishedEntries();
    // These probes end with the test body, while the controller lives until TearDown, so each one
    // that signs in has to be signed out before then.
    Probe<POI::PoiEntriesRecord> late;
    Probe<POI::ExitPoiCategoryInfosRecord> exits;
    Probe<POI::PoiEntriesRecord> stranger;
    onMain([&] {
        m_controller->signInPoiEntries(late.registration());
        // The current list is delivered inside the sign-in call, so it can be checked without
        // waiting.
        ASSERT_EQ(1u, late.values().size());
        EXPECT_EQ("Zum Fischerviertel", late.values()[0].locationInfos.locationInfos.at(0).elementName);
        m_controller->signOutPoiEntries(&late.record);
        EXPECT_TRUE(late.record.m_Closed);
        // Closing a subscription marks the record and also calls its routine once with a null
        // value.
        EXPECT_EQ(1, late.ends());
        // Not signed in: left alone.
        m_controller->signOutPoiEntries(&stranger.record);
        EXPECT_FALSE(stranger.record.m_Closed);
        EXPECT_EQ(0, stranger.ends());

        m_controller->signInExitPoiCategoryInfos(exits.registration());
        // Unlike the entries, this subscription delivers no value at sign-in; signing out closes
        // its record all the same.
        EXPECT_TRUE(exits.values().empty());
        m_controller->signOutExitPoiCategoryInfos(&exits.record);
        EXPECT_TRUE(exits.record.m_Closed);
    });
}

}  // namespace
