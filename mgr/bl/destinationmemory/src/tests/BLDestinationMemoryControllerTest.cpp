// The destination memory controller against the stand-in engine's destination storage, on the
// main manager's agent as the main manager runs it.

#include "destinationmemory/BLDestinationMemoryController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "mainmanager/CInterfaceFactory.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace ds = pellium::deststorage;
using namespace bl::mgr::dm;
using bl::mgr::main::CInterfaceFactory;
using DestinationMemory = qz::iface::mgr::com::quellor::navigation::DestinationMemory;

// Upper limit for a wait, not a delay: the waits return as soon as their condition is met.
const auto kTimeout = std::chrono::seconds(20);

// Gives the tests read access to the controller's published attributes. Each accessor returns a
// copy, and the tests call them from jobs on the main agent, where the controller works.
class TestController : public BLDestinationMemoryController {
public:
    using BLDestinationMemoryController::BLDestinationMemoryController;
    DestinationMemory::EntryListStatus entryList() const {
        return attributeEntryList().getValue();
    }
    Infos::DestinationMemoryStatus status() const {
        return attributeDestinationMemoryStatus().getValue().destinationMemoryStatus;
    }
    Infos::DestinationMemoryEntry details() const {
        return attributeEntryDetails().getValue().destinationMemoryEntry;
    }
    Infos::DestinationMemoryStoreEntryStatus storeStatus() const {
        return attributeStoreEntryStatus().getValue().destinationMemoryStoreEntryStatus;
    }
    std::size_t resumeCount() const {
        return attributeResumeDestinationList().getValue().destinationMemoryItemList.itemList.size();
    }
};

// Gives a record the routine its answer goes to. The tests look at attributes and log lines, so
// the answer itself is dropped.
template <class Record>
void ignoreAnswer(Record&) {}

// Runs a controller on a started agent against a storage that each test fills itself. The order in
// a test is seed(), then start(), then calls through call(), with waitOnMain() for whatever the
// engine answers later.
class DestinationMemoryControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings made by an earlier test in the same process would otherwise carry over.
        control::reset();
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        control::setAvailability<ds::Deststorage>(control::Availability::AVAILABLE);
        // The factory's handle gets the control block named none, as the fixture keeps the raw
        // pointer and releases the client itself in TearDown().
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        m_main = m_agents.getAgent("BLMainManager", 60000, 1);
        // The agent has to be running before onMain() can get a job done on it.
        ASSERT_TRUE(m_agents.startAgents());
        ASSERT_TRUE(m_agents.releaseAgents());
    }

    // The order matters. The controller is stopped on its own agent while that still runs, then
    // the agents stop so that no job can reach the controller while it is destroyed. The client
    // goes last, after the controller and the factory have let go of it. A test that never called
    // start() has no controller to stop.
    void TearDown() override {
        if (m_controller) onMain([this] { m_controller->onStop(0); });
        m_agents.stop();
        m_controller.reset();
        CInterfaceFactory::setPelliumClient({});
        if (m_client != nullptr) m_client->release();
        control::reset();
    }

    // Posts the function to the main agent and blocks until it has run, so a caller may capture
    // its own locals by reference and read them afterwards.
    void onMain(std::function<void()> function) {
        std::promise<void> done;
        qz::core::exec::Procedure job([&function, &done](bool run) {
            if (run) function();
            // Set even when run is false and the function was skipped, so the waiting test goes on
            // instead of running into the timeout.
            done.set_value();
        });
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(m_main.post(job));
        ASSERT_EQ(std::future_status::ready, done.get_future().wait_for(kTimeout));
    }

    // Polls on the agent until the condition holds.
    bool waitOnMain(std::function<bool()> condition) {
        // The steady clock keeps the limit right even if the system time is changed meanwhile.
        const auto end = std::chrono::steady_clock::now() + kTimeout;
        while (std::chrono::steady_clock::now() < end) {
            // Starts as false on each round, so a job that did not run counts as a condition not
            // met.
            bool holds = false;
            onMain([&] { holds = condition(); });
            if (holds) return true;
            // Leaves the agent time between polls to work through the engine's answers the
            // condition depends on.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Straight into the engine's storage, before the controller reads it.
    void seed(ds::StorageId storage, const std::string& name, double latitude, int locations = 1) {
        // The longitude is the same for all entries; tests that must tell entries apart do so by
        // latitude or name.
        ds::Location location;
        location.latitude = latitude;
        location.longitude = 11.0;
        location.name = name;
        std::vector<ds::Location> list(static_cast<std::size_t>(locations), location);
        // One location is stored as a plain destination, more than one as a list, which is how the
        // tests make a route.
        if (locations == 1) {
            m_client->getDeststorage()->addDestination(storage, name, 0, 0, 0, {}, location, nullptr);
        } else {
            m_client->getDeststorage()->addDestinationList(storage, name, 0, 0, 0, {}, list, nullptr);
        }
    }

    // Creates and starts the controller on the agent, then waits until it is operable. Entries
    // seeded before this call are found by its first scan.
    void start() {
        onMain([this] {
            m_controller.reset(new TestController(qz::core::ResourcesBinder(&m_model, m_main),
                                                  &m_factory, nullptr));
            m_controller->onStart();
        });
        // The scan ends with the last departure asked for.
        ASSERT_TRUE(waitOnMain([this] { return m_controller->getInitState() == TestController::OPERABLE; }));
    }

    // Calls one operation on the agent the way a client would, through the DestinationMemory
    // interface. fill sets the arguments before the operation sees the record.
    template <class Record>
    void call(void (DestinationMemory::*slot)(DestinationMemory::Call<Record>),
              std::function<void(Record&)> fill) {
        onMain([&] {
            // The record lives on the job's stack. That is enough because the operations answer
            // before they return.
            Record record;
            record.m_Routine = &ignoreAnswer<Record>;
            fill(record);
            (static_cast<DestinationMemory&>(*m_controller).*slot)(DestinationMemory::Call<Record>(&record));
        });
    }

    // Names in the order of the latest published entry list, so the result also shows the sorting.
    std::vector<std::string> favouriteNames() {
        std::vector<std::string> names;
        onMain([&] {
            for (const auto& e : m_controller->entryList().destinationMemoryEntryList.entryList)
                names.push_back(e.destination.name);
        });
        return names;
    }

    // Returns once the request is made; the list itself arrives later, so a waitOnMain() has to
    // follow.
    void requestFavourites(Infos::SortingAlgorithm sorting) {
        call<DestinationMemory::RequestEntryListRecord>(
            &DestinationMemory::RequestEntryList, [&](auto& r) {
                r.m_Argument.category = Infos::DestinationMemoryEntryCategory::ADDRESS_BOOK;
                // More than the three favourites a test seeds at most, so the whole storage fits
                // in one answer.
                r.m_Argument.numElements = 10;
                r.m_Argument.sortingAlgorithm = sorting;
            });
    }

    // Declared first and so destroyed last: log lines written while the other members go away are
    // still captured.
    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agents m_agents;
    qz::core::Agent m_main;
    CInterfaceFactory m_factory;
    // Released by hand in TearDown(); the null default covers a SetUp() that ended early.
    qz::sdk::PelliumClient* m_client = nullptr;
    std::unique_ptr<TestController> m_controller;
};

// Checks the counts gathered at start-up, with storages that hold many entries, a few or none.
TEST_F(DestinationMemoryControllerTest, TheScanCountsEveryWindowOfEveryStorage) {
    for (int i = 0; i < 25; ++i) seed(STORAGE_LAST, "last", i);
    for (const char* name : {"b", "a", "c"}) seed(STORAGE_FAVOURITE, name, 1);
    seed(STORAGE_HOME, "home", 2);
    // Resume routes over more than one window: all of them are published, not the last window.
    for (int i = 0; i < 21; ++i) seed(STORAGE_RESUME, "route", i, 2);
    start();
    onMain([this] {
        EXPECT_EQ(m_controller->elementCount(STORAGE_LAST), 25u);
        EXPECT_EQ(m_controller->elementCount(STORAGE_RESUME), 21u);
        EXPECT_EQ(m_controller->resumeCount(), 21u);
        const Infos::DestinationMemoryStatus status = m_controller->status();
        EXPECT_EQ(status.numberOfAddressbookEntries, 3u);
        EXPECT_EQ(status.numberOfHomeEntries, 1u);
        EXPECT_EQ(status.numberOfWorkEntries, 0u);
        // The 25 is what was seeded into STORAGE_LAST and the 21 the resume routes. Nothing was
        // seeded for the two places between them.
        EXPECT_EQ(status.numberOfPreviousDestinationItems,
                  (std::vector<std::uint32_t>{25, 0, 0, 21}));
    });
}

TEST_F(DestinationMemoryControllerTest, EntryListsComeSortedAndRemovalTakesOnlyWellFormedIds) {
    for (const char* name : {"Berta", "anton", "Caesar"}) seed(STORAGE_FAVOURITE, name, 1);
    start();
    requestFavourites(Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_ASC);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 3; }));
    // The order ignores case. A comparison by character code would put "anton" last, since 'a' is
    // 97 and 'B' is 66.
    EXPECT_EQ(favouriteNames(), (std::vector<std::string>{"anton", "Berta", "Caesar"}));
    requestFavourites(Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_DESC);
    // The previous list had three entries as well, so the size can't show that the new one has
    // arrived; the first name can.
    ASSERT_TRUE(waitOnMain([this] {
        const auto& list = m_controller->entryList().destinationMemoryEntryList.entryList;
        return !list.empty() && list.front().destination.name == "Caesar";
    }));

    // 0 works as "not found", because an id with a low part of 0 is not valid.
    DestinationMemoryId anton = 0;
    onMain([&] {
        for (const auto& e : m_controller->entryList().destinationMemoryEntryList.entryList) {
            if (e.destination.name == "anton") anton = e.id;
            // Address-book entries carry their attributes, with at least one group.
            EXPECT_TRUE(e.attributesValid);
            EXPECT_EQ(e.attributes.groupList.size(), 1u);
        }
    });
    ASSERT_NE(anton, 0u);
    // The same entry with a stray high bit: refused, nothing removed.
    call<DestinationMemory::RemoveEntryRecord>(&DestinationMemory::RemoveEntry, [&](auto& r) {
        // Sets bit 48, which lies outside the used bits, while the lower bits still name the entry
        // exactly.
        r.m_Argument.entryId = {anton | 0x0001000000000000ull};
    });
    // No wait is needed, as the id is refused inside the call. The text is the start of the id in
    // hex, with the stray 1 and storage 1; the last digits are left out because they depend on the
    // destination id.
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, "invalid memory id 0x1000100000"));
    call<DestinationMemory::RemoveEntryRecord>(&DestinationMemory::RemoveEntry,
                                               [&](auto& r) { r.m_Argument.entryId = {anton}; });
    // The shorter list comes from the reload that follows a removal.
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 2; }));
    // Can be checked at once, because the status is refreshed before that reload is requested.
    onMain([this] { EXPECT_EQ(m_controller->status().numberOfAddressbookEntries, 2u); });
    const auto names = favouriteNames();
    // A size of two alone would not show that the right entry went.
    EXPECT_EQ(std::count(names.begin(), names.end(), "anton"), 0);
}

// Positions and names as the latest EntryList shows them, by the entry's latitude.
std::map<double, std::pair<std::uint64_t, std::string>> byLatitude(
    const DestinationMemory::EntryListStatus& list) {
    // Latitude serves as the key, so the entries must have different ones; a second entry at the
    // same latitude would replace the first.
    std::map<double, std::pair<std::uint64_t, std::string>> out;
    for (const auto& e : list.destinationMemoryEntryList.entryList)
        out[e.destination.latitude] = {e.position, e.destination.name};
    return out;
}

// Follows three entries through a move, two overlapping changes and detail requests.
TEST_F(DestinationMemoryControllerTest, MovingSwapsPositionsAndChangesKeepTheirOwnArguments) {
    seed(STORAGE_FAVOURITE, "a", 1);
    seed(STORAGE_FAVOURITE, "b", 2);
    seed(STORAGE_FAVOURITE, "c", 3);
    start();
    requestFavourites(Infos::SortingAlgorithm::BY_ENTRY_POSITION_ASC);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 3; }));
    // Ids are kept by latitude, since the names change during this test and the latitudes don't.
    std::map<double, DestinationMemoryId> ids;
    onMain([&] {
        for (const auto& e : m_controller->entryList().destinationMemoryEntryList.entryList)
            ids[e.destination.latitude] = e.id;
    });

    // Moves "a" from position 1 to 3, where "c" is, so the two should change places.
    call<DestinationMemory::SetEntryPositionRecord>(&DestinationMemory::SetEntryPosition, [&](auto& r) {
        r.m_Argument.entryId = ids[1];
        r.m_Argument.position = 3;
    });
    ASSERT_TRUE(waitOnMain([&] {
        // byLatitude() returns a copy, so indexing a latitude that is not there yet adds an empty
        // pair to it, with position 0, and the poll goes on.
        auto now = byLatitude(m_controller->entryList());
        return now[1].first == 3 && now[3].first == 1;
    }));
    // Tells a swap from a shift: had the others moved up, "b" would now be at 1.
    onMain([&] { EXPECT_EQ(byLatitude(m_controller->entryList())[2].first, 2u); });

    // Two changes in flight: each entry gets its own name and group.
    call<DestinationMemory::ModifyEntryAttributesRecord>(&DestinationMemory::ModifyEntryAttributes, [&](auto& r) {
        r.m_Argument.entryId = ids[2];
        r.m_Argument.destinationAttributesInfo.name = "bee";
        r.m_Argument.destinationAttributesInfo.groupList = {Infos::DestinationMemoryGroup::FRIENDS};
    });
    // Sent without waiting for the first change, and with no group, so arguments mixed up between
    // the two would show.
    call<DestinationMemory::ModifyEntryAttributesRecord>(&DestinationMemory::ModifyEntryAttributes, [&](auto& r) {
        r.m_Argument.entryId = ids[3];
        r.m_Argument.destinationAttributesInfo.name = "sea";
    });
    ASSERT_TRUE(waitOnMain([&] {
        auto now = byLatitude(m_controller->entryList());
        return now[2].second == "bee" && now[3].second == "sea";
    }));
    onMain([&] {
        for (const auto& e : m_controller->entryList().destinationMemoryEntryList.entryList) {
            if (e.destination.latitude != 2) continue;
            // A change of name and group must leave the position alone.
            EXPECT_EQ(e.position, 2u);
            EXPECT_EQ(e.attributes.groupList,
                      (std::vector<Infos::DestinationMemoryGroup>{Infos::DestinationMemoryGroup::FRIENDS}));
        }
    });

    // Details of one entry; an id the storage does not hold gives the empty entry.
    call<DestinationMemory::RequestEntryDetailsRecord>(&DestinationMemory::RequestEntryDetails,
                                                       [&](auto& r) { r.m_Argument.entryId = ids[2]; });
    ASSERT_TRUE(waitOnMain([&] { return m_controller->details().id == ids[2]; }));
    onMain([&] {
        const auto details = m_controller->details();
        EXPECT_EQ(details.destination.name, "bee");
        EXPECT_EQ(details.destination.latitude, 2);
        EXPECT_TRUE(details.attributesValid);
    });
    // 999 is a well-formed id that passes decoding, so this reaches the lookup in the storage. The
    // previous details had a real id, which makes the 0 a sign of the new answer.
    call<DestinationMemory::RequestEntryDetailsRecord>(&DestinationMemory::RequestEntryDetails,
                                                       [&](auto& r) { r.m_Argument.entryId = makeDestinationMemoryId(STORAGE_FAVOURITE, 999); });
    ASSERT_TRUE(waitOnMain([&] { return m_controller->details().id == 0; }));

    // An id with a stray bit moves nothing.
    call<DestinationMemory::SetEntryPositionRecord>(&DestinationMemory::SetEntryPosition, [&](auto& r) {
        // Sets bit 44, which is inside the storage field and passes the mask. The storage becomes
        // 0x1001, or 4097, and is refused by the range check instead, unlike the stray bit in the
        // removal test.
        r.m_Argument.entryId = ids[2] | 0x100000000000ull;
        r.m_Argument.position = 1;
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, "invalid memory id"));
}

// Storing a favourite as home makes a copy in the other storage, and repeating it must not make a
// second.
TEST_F(DestinationMemoryControllerTest, AnEntryIsStoredUnderAnotherCategoryOnce) {
    seed(STORAGE_FAVOURITE, "work place", 5);
    start();
    requestFavourites(Infos::SortingAlgorithm::UNSORTED);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 1; }));
    DestinationMemoryId favourite = 0;
    onMain([&] { favourite = m_controller->entryList().destinationMemoryEntryList.entryList[0].id; });
    // Used twice with the same arguments, so the second run differs just in what the storage
    // already holds.
    auto storeAsHome = [&] {
        call<DestinationMemory::StoreEntryBRecord>(&DestinationMemory::StoreEntryB, [&](auto& r) {
            r.m_Argument.entryId = favourite;
            r.m_Argument.category = Infos::DestinationMemoryEntryCategory::HOME;
        });
    };
    storeAsHome();
    ASSERT_TRUE(waitOnMain([this] {
        return m_controller->storeStatus().storeEntryStatus == Infos::StoreEntryStatus::STATUS_OK;
    }));
    DestinationMemoryId home = 0;
    onMain([&] {
        home = m_controller->storeStatus().storedEntryId;
        // -1 is no storage, so the comparison below can't pass on a value decoding did not write.
        StorageId storage = -1;
        std::uint32_t id = 0;
        ASSERT_TRUE(decodeDestinationMemoryId(home, storage, id));
        EXPECT_EQ(storage, STORAGE_HOME);
    });
    // The count is waited for separately, since a good store status does not by itself mean the
    // counts were refreshed.
    ASSERT_TRUE(waitOnMain([this] { return m_controller->status().numberOfHomeEntries == 1; }));
    // The same location again: found, not added a second time.
    storeAsHome();
    // The status is already STATUS_OK from the first run and can't show the second one finishing,
    // so the wait is for its log line.
    ASSERT_TRUE(waitOnMain([this] { return m_capture.contains(qz::base::log::LEVEL_DEBUG, "entry has been stored already"); }));
    onMain([&] {
        // The id of the existing home entry is reported again, both counts stay at 1, and the
        // favourite is still in the address book.
        EXPECT_EQ(m_controller->storeStatus().storedEntryId, home);
        EXPECT_EQ(m_controller->status().numberOfHomeEntries, 1u);
        EXPECT_EQ(m_controller->status().numberOfAddressbookEntries, 1u);
    });
}

TEST_F(DestinationMemoryControllerTest, NamesAndCoordinatesStayOutOfTheLog) {
    // Two storages are filled so that both the start-up scan and the list request handle entries
    // with personal data.
    seed(STORAGE_FAVOURITE, "Secret Street 7", 48.123456);
    seed(STORAGE_HOME, "Home Lane 1", 48.654321);
    start();
    requestFavourites(Infos::SortingAlgorithm::UNSORTED);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 1; }));
    // The lines about these entries were written, without the personal parts.
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "onGetDestinationList for storage FAVOURITE"));
    // Short fragments also catch a shortened or rounded value: 48.123456 printed as 48.1235 still
    // contains "48.12".
    for (const char* secret : {"Secret", "Home Lane", "48.12", "48.65"}) {
        EXPECT_FALSE(m_capture.contains(qz::base::log::LEVEL_DEBUG, secret)) << secret;
    }
}

}  // namespace
