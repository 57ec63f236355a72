// The destination memory controller against the stand-in engine's destination storage, on the
// main manager's agent as the main manager runs it.

#include "destinationmemory/BLDestinationMemoryController.h"

#include "DestinationInfo.pb.h"
#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/testing/StandInEngineTest.h"
#include "mw/NullNavMiddleware.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/LogCapture.h"
#include "qztest/Agents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <future>
#include <memory>
#include <set>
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

const auto kTimeout = std::chrono::seconds(20);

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
    Infos::DepartureInfo departure() const { return attributeLastDeparture().getValue().departureInfo; }
    std::uint32_t waypointsReached() const {
        return attributeLastGuidedRouteNumberOfWaypointsReached().getValue()
            .lastGuidedRouteNumberOfWaypointsReached;
    }
    std::vector<Infos::DestinationMemoryItem> lastDestinations() const {
        return attributeLastDestinationList().getValue().destinationMemoryItemList.itemList;
    }
    std::vector<Infos::DestinationMemoryItem> resumeItems() const {
        return attributeResumeDestinationList().getValue().destinationMemoryItemList.itemList;
    }
    using BLDestinationMemoryController::setAttributeLastGuidedRouteNumberOfWaypointsReached;
    // A Clear the settings client sent and waits for, as it sends one for defaults it could
    // not write.
    void* openSettingsClear() {
        const std::uint32_t ticket = ++m_ticket;
        m_inFlight[ticket] = REQUEST_CLEAR;
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(ticket));
    }
    bool settingsRequestsOpen() const { return !m_inFlight.empty(); }
    Infos::DestinationMemoryStoreRouteStatus storedRouteStatus() const {
        return attributeStoredRouteStatus().getValue().destinationMemoryStoreRouteStatus;
    }
    std::vector<Infos::DestinationMemoryRoute> storedRoutes() const {
        return attributeStoredRoutes().getValue().destinationMemoryRouteList.routeList;
    }
    Infos::DestinationMemoryRoute storedRouteInfo() const {
        return attributeStoredRouteInfo().getValue().destinationMemoryRoute;
    }
    std::vector<Infos::AddressbookMediaPathEntry> mediaPaths() const {
        return attributeAddressbookMediaPath().getValue().addressbookMediaPathEntry;
    }
    std::size_t resumeCount() const {
        return attributeResumeDestinationList().getValue().destinationMemoryItemList.itemList.size();
    }
};

template <class Record>
void ignoreAnswer(Record&) {}

class DestinationMemoryControllerTest : public bltest::StandInEngineTest {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        control::setAvailability<ds::Deststorage>(control::Availability::AVAILABLE);
        ASSERT_NO_FATAL_FAILURE(startEngine());
    }

    void TearDown() override {
        if (m_controller) onMain([this] { m_controller->onStop(0); });
        m_agents.stop();
        m_controller.reset();
        releaseEngine();
    }

    // The waypoints the route controller gets for a stored route (none when it cannot have them),
    // and the criterion the settings are left with.
    std::pair<bl::mgr::common::BLRoute, std::int32_t> storedRoutePoints(std::uint64_t id) {
        bl::mgr::common::BLRoute out;
        bl::mgr::route::LocalRouteSettings settings;
        onMain([&] { EXPECT_TRUE(m_controller->getStoredRoutePoints(id, out, settings, false)); });
        return {out, settings.routeCriterion};
    }

    // Straight into the engine's storage, before the controller reads it.
    void seed(ds::StorageId storage, const std::string& name, double latitude, int locations = 1) {
        ds::Location location;
        location.latitude = latitude;
        location.longitude = 11.0;
        location.name = name;
        std::vector<ds::Location> list(static_cast<std::size_t>(locations), location);
        if (locations == 1) {
            m_client->getDeststorage()->addDestination(storage, name, 0, 0, 0, {}, location, nullptr);
        } else {
            m_client->getDeststorage()->addDestinationList(storage, name, 0, 0, 0, {}, list, nullptr);
        }
    }

    // An address-book entry with its attributes, straight into the engine's storage.
    void seedWithInfo(ds::StorageId storage, const std::string& name, double latitude,
                      const bl::mgr::proto::destinationmemory::destinationinfo::DestinationInfo& info,
                      std::uint64_t iconId = 0) {
        ds::Location location;
        location.latitude = latitude;
        location.longitude = 11.0;
        location.name = name;
        const std::string blob = info.SerializeAsString();
        m_client->getDeststorage()->addDestination(storage, name, 0, 0, iconId,
                                                   pellium::Bytes(blob.begin(), blob.end()), location,
                                                   nullptr);
    }

    // The controller as the main manager makes it: the collaborators are set before its start.
    void start(std::function<void(TestController&)> prepare = nullptr) {
        onMain([this, prepare] {
            m_controller.reset(new TestController(qz::core::ResourcesBinder(&m_model, m_main),
                                                  &m_factory, nullptr));
            if (prepare) prepare(*m_controller);
            m_controller->onStart();
        });
        // The scan ends with the last departure asked for.
        ASSERT_TRUE(waitOnMain([this] { return m_controller->getInitState() == TestController::OPERABLE; }));
    }

    // The call's status once the operation has returned.
    template <class Record>
    int call(void (DestinationMemory::*slot)(DestinationMemory::Call<Record>),
             std::function<void(Record&)> fill) {
        int status = -1;
        onMain([&] {
            Record record;
            record.m_Routine = &ignoreAnswer<Record>;
            fill(record);
            (static_cast<DestinationMemory&>(*m_controller).*slot)(DestinationMemory::Call<Record>(&record));
            status = record.m_Status;
        });
        return status;
    }

    // A scripted answer goes to every listener of the storage, each on its own thread; the
    // controller's is the one on the main agent.
    bool isController(ds::Deststorage::IListener& listener) const {
        return &listener == static_cast<ds::Deststorage::IListener*>(m_controller.get());
    }

    std::vector<std::string> favouriteNames() {
        std::vector<std::string> names;
        onMain([&] {
            for (const auto& e : m_controller->entryList().destinationMemoryEntryList.entryList)
                names.push_back(e.destination.name);
        });
        return names;
    }

    void requestFavourites(Infos::SortingAlgorithm sorting) {
        call<DestinationMemory::RequestEntryListRecord>(
            &DestinationMemory::RequestEntryList, [&](auto& r) {
                r.m_Argument.category = Infos::DestinationMemoryEntryCategory::ADDRESS_BOOK;
                r.m_Argument.numElements = 10;
                r.m_Argument.sortingAlgorithm = sorting;
            });
    }

    // The destination storage's requests since the journal held mark calls, as
    // "operation(arg,arg)".
    static std::vector<std::string> storageCallsSince(std::size_t mark) {
        std::vector<std::string> out;
        const auto all = control::calls("deststorage::Deststorage");
        for (std::size_t i = mark; i < all.size(); ++i) {
            std::string text = all[i].operation + "(";
            for (std::size_t a = 0; a < all[i].arguments.size(); ++a)
                text += (a == 0 ? "" : ",") + all[i].arguments[a];
            out.push_back(text + ")");
        }
        return out;
    }
    // The same without the reads: once the engine has answered a change the controller reads the
    // storage again, at a moment the test does not control.
    static std::vector<std::string> storageChangesSince(std::size_t mark) {
        std::vector<std::string> out;
        for (const std::string& call : storageCallsSince(mark))
            if (call.compare(0, 3, "get") != 0) out.push_back(call);
        return out;
    }
    static std::size_t storageCallMark() { return control::calls("deststorage::Deststorage").size(); }

    void requestLast(std::uint32_t start, std::int32_t count, Infos::SortingAlgorithm sorting,
                     Infos::RequestFilter filter) {
        call<DestinationMemory::RequestLastDestinationListRecord>(
            &DestinationMemory::RequestLastDestinationList, [&](auto& r) {
                r.m_Argument.startIndex = start;
                r.m_Argument.numElements = count;
                r.m_Argument.sortingAlgorithm = sorting;
                r.m_Argument.requestFilter = filter;
            });
    }

    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    CInterfaceFactory m_factory;
    std::unique_ptr<TestController> m_controller;
};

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
        // LAST, RESUME, LAST, RESUME, as the engine counts them.
        EXPECT_EQ(status.numberOfPreviousDestinationItems,
                  (std::vector<std::uint32_t>{25, 21, 25, 21}));
    });
}

// The previous-destination counts are the storages' counts: a short list the HMI asks for is a
// window, not the storage.
// The settings client's Clear and a storage's clear have the same reply routines: the settings
// client's reply is its own, and no storage is emptied for it.
TEST_F(DestinationMemoryControllerTest, TheSettingsClientsClearReplyEmptiesNoStorage) {
    start();
    for (const char* reply : {"result", "error", "not processed"}) {
        SCOPED_TRACE(reply);
        const std::string kind = reply;
        qztest::LogCapture log;
        onMain([&] {
            void* token = m_controller->openSettingsClear();
            if (kind == "error") {
                m_controller->onClearError(token);
            } else if (kind == "not processed") {
                m_controller->onClearNotProcessed(token);
            } else {
                m_controller->onClear(token);
            }
            EXPECT_FALSE(m_controller->settingsRequestsOpen());
        });
        EXPECT_FALSE(log.contains(qz::base::log::LEVEL_DEBUG, "<- PL onClear"));
        EXPECT_EQ(kind == "result" ? 1u : 0u, log.count(qz::base::log::LEVEL_DEBUG, "onClear Successful "));
    }
}

TEST_F(DestinationMemoryControllerTest, TheMemoryStatusCountsStoragesNotTheListsAskedFor) {
    for (int i = 0; i < 25; ++i) seed(STORAGE_LAST, "last", i);
    for (int i = 0; i < 2; ++i) seed(STORAGE_RESUME, "route", i, 2);
    start();
    const std::vector<std::uint32_t> counts{25, 2, 25, 2};
    onMain([&] { EXPECT_EQ(m_controller->status().numberOfPreviousDestinationItems, counts); });
    requestLast(0, 5, Infos::SortingAlgorithm::BY_START_GUIDANCE_TIME_NEWEST_FIRST,
                Infos::RequestFilter::ENTRY_AND_ROUTE);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->lastDestinations().size() == 5; }));
    // Any later change publishes the status again; it still counts the whole storages.
    call<DestinationMemory::RemoveLastDepartureRecord>(&DestinationMemory::RemoveLastDeparture, [](auto&) {});
    ASSERT_TRUE(waitOnMain([this] { return m_capture.contains(qz::base::log::LEVEL_DEBUG, "<- PL onClear"); }));
    onMain([&] { EXPECT_EQ(m_controller->status().numberOfPreviousDestinationItems, counts); });
}

// A store the engine answers between two windows of its storage's scan sets the count; the next
// window holds the new entry already and is not added to that count.
TEST_F(DestinationMemoryControllerTest, AStoreAnsweredBetweenTwoWindowsOfTheScanIsCountedOnce) {
    struct Case {
        std::uint32_t stored;
        std::uint32_t counted;
    } cases[] = {{20, 21}, {25, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::vector<ds::DestinationEntry> favourites;
        for (std::uint32_t i = 1; i <= c.stored + 1; ++i) {
            ds::DestinationEntry entry;
            entry.storageId = STORAGE_FAVOURITE;
            entry.destinationId = i;
            entry.destinationName = "fav" + std::to_string(i);
            entry.locationList.resize(1);
            favourites.push_back(entry);
        }
        const auto favouriteToken = reinterpret_cast<pellium::Ticket>(static_cast<std::uintptr_t>(STORAGE_FAVOURITE));
        // LAST is empty; FAVOURITE's first window, then the store's answer, then its second window
        // with the stored entry newest, so that the window starts one entry further on.
        control::scriptReply<ds::Deststorage>("getDestinationList", [](ds::Deststorage::IListener& l, pellium::Ticket t) {
            l.onGetDestinationList(t, {});
        });
        control::scriptReply<ds::Deststorage>(
            "getDestinationList", [&, favouriteToken](ds::Deststorage::IListener& l, pellium::Ticket t) {
                l.onGetDestinationList(t, std::vector<ds::DestinationEntry>(favourites.begin(), favourites.begin() + 20));
                if (isController(l)) m_controller->onAddDestination(favouriteToken, c.stored + 1, c.stored + 1);
            });
        control::scriptReply<ds::Deststorage>(
            "getDestinationList", [&](ds::Deststorage::IListener& l, pellium::Ticket t) {
                l.onGetDestinationList(t, std::vector<ds::DestinationEntry>(favourites.begin() + 19, favourites.end() - 1));
            });
        start();
        onMain([&] {
            EXPECT_EQ(m_controller->elementCount(STORAGE_FAVOURITE), c.counted);
            EXPECT_EQ(m_controller->status().numberOfAddressbookEntries, c.counted);
            m_controller->onStop(0);
            m_controller.reset();
        });
    }
}

// An HMI list asked for while the storages are being read (a client just signed in) is answered
// as asked, succeeded or failed, and the scan goes on once, counting its own windows only.
TEST_F(DestinationMemoryControllerTest, AListAskedForDuringTheScanIsPublishedAndNotCounted) {
    for (const char* name : {"b", "a"}) seed(STORAGE_FAVOURITE, name, 1);
    seed(STORAGE_HOME, "home", 2);
    for (const bool hmiListFails : {false, true}) {
        SCOPED_TRACE(hmiListFails ? "the HMI's list fails" : "the HMI's list is answered");
        const std::size_t mark = storageCallMark();
        // The scan's first window is answered once the HMI has asked for the address book, so
        // the HMI's answer comes while the scan still reads.
        control::scriptReply<ds::Deststorage>(
            "getDestinationList", [this](ds::Deststorage::IListener& l, pellium::Ticket t) {
                if (!isController(l)) return l.onGetDestinationList(t, {});
                DestinationMemory::RequestEntryListRecord record;
                record.m_Routine = &ignoreAnswer<DestinationMemory::RequestEntryListRecord>;
                record.m_Argument.category = Infos::DestinationMemoryEntryCategory::ADDRESS_BOOK;
                record.m_Argument.numElements = 10;
                static_cast<DestinationMemory&>(*m_controller)
                    .RequestEntryList(DestinationMemory::Call<DestinationMemory::RequestEntryListRecord>(&record));
                l.onGetDestinationList(t, {});
            });
        if (hmiListFails) {
            control::scriptReply<ds::Deststorage>(
                "getDestinationList",
                [](ds::Deststorage::IListener& l, pellium::Ticket t) { l.onGetDestinationListError(t, "busy"); });
        }
        start();
        onMain([&] {
            const auto list = m_controller->entryList();
            EXPECT_EQ(list.storageId, Infos::StorageId::STORAGEID_FAVOURITE);
            EXPECT_EQ(list.destinationMemoryEntryList.entryList.size(), hmiListFails ? 0u : 2u);
            EXPECT_EQ(m_controller->elementCount(STORAGE_FAVOURITE), 2u);
            EXPECT_EQ(m_controller->status().numberOfAddressbookEntries, 2u);
            EXPECT_EQ(m_controller->status().numberOfHomeEntries, 1u);
        });
        // One scan: every storage after the address book read once.
        const auto calls = storageCallsSince(mark);
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
                      return c.rfind("getDestinationList(" + std::to_string(STORAGE_HOME) + ",", 0) == 0;
                  }), 1);
        onMain([this] {
            m_controller->onStop(0);
            m_controller.reset();
        });
    }
}

// A store the engine answers before the scan reaches its storage: the count is the storage's
// as the scan reads it, not the engine's count of then plus the scan's.
TEST_F(DestinationMemoryControllerTest, AStoreAnsweredBeforeTheScanReachesItsStorageIsCountedOnce) {
    for (const char* name : {"b", "a"}) seed(STORAGE_FAVOURITE, name, 1);
    control::scriptReply<ds::Deststorage>(
        "getDestinationList", [this](ds::Deststorage::IListener& l, pellium::Ticket t) {
            if (isController(l)) {
                m_controller->onAddDestination(
                    reinterpret_cast<pellium::Ticket>(static_cast<std::uintptr_t>(STORAGE_FAVOURITE)), 2, 2);
            }
            l.onGetDestinationList(t, {});
        });
    start();
    onMain([this] {
        EXPECT_EQ(m_controller->elementCount(STORAGE_FAVOURITE), 2u);
        EXPECT_EQ(m_controller->status().numberOfAddressbookEntries, 2u);
    });
}

TEST_F(DestinationMemoryControllerTest, EntryListsComeSortedAndARemovalWaitsForTheNextRequest) {
    for (const char* name : {"Berta", "anton", "Caesar"}) seed(STORAGE_FAVOURITE, name, 1);
    start();
    requestFavourites(Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_ASC);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 3; }));
    EXPECT_EQ(favouriteNames(), (std::vector<std::string>{"anton", "Berta", "Caesar"}));
    requestFavourites(Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_DESC);
    ASSERT_TRUE(waitOnMain([this] {
        const auto& list = m_controller->entryList().destinationMemoryEntryList.entryList;
        return !list.empty() && list.front().destination.name == "Caesar";
    }));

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
    // A removal tells the counts; the lists wait until the HMI asks for them again.
    const std::size_t mark = storageCallMark();
    call<DestinationMemory::RemoveEntryRecord>(&DestinationMemory::RemoveEntry,
                                               [&](auto& r) { r.m_Argument.entryId = {anton}; });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->status().numberOfAddressbookEntries == 2; }));
    ASSERT_TRUE(qztest::settle(m_main));
    EXPECT_EQ(storageChangesSince(mark).size(), 1u);
    EXPECT_EQ(storageCallsSince(mark), storageChangesSince(mark)) << "no list is read again";
    onMain([this] { EXPECT_EQ(m_controller->entryList().destinationMemoryEntryList.entryList.size(), 3u); });
    requestFavourites(Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_ASC);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 2; }));
    const auto names = favouriteNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "anton"), 0);
}

// Positions and names as the latest EntryList shows them, by the entry's latitude.
std::map<double, std::pair<std::uint64_t, std::string>> byLatitude(
    const DestinationMemory::EntryListStatus& list) {
    std::map<double, std::pair<std::uint64_t, std::string>> out;
    for (const auto& e : list.destinationMemoryEntryList.entryList)
        out[std::round(e.destination.latitude)] = {e.position, e.destination.name};
    return out;
}

TEST_F(DestinationMemoryControllerTest, MovingSwapsPositionsAndChangesKeepTheirOwnArguments) {
    seed(STORAGE_FAVOURITE, "a", 1);
    seed(STORAGE_FAVOURITE, "b", 2);
    seed(STORAGE_FAVOURITE, "c", 3);
    start();
    requestFavourites(Infos::SortingAlgorithm::BY_ENTRY_POSITION_ASC);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 3; }));
    std::map<double, DestinationMemoryId> ids;
    onMain([&] {
        for (const auto& e : m_controller->entryList().destinationMemoryEntryList.entryList)
            ids[std::round(e.destination.latitude)] = e.id;
    });

    call<DestinationMemory::SetEntryPositionRecord>(&DestinationMemory::SetEntryPosition, [&](auto& r) {
        r.m_Argument.entryId = ids[1];
        r.m_Argument.position = 3;
    });
    ASSERT_TRUE(waitOnMain([&] {
        auto now = byLatitude(m_controller->entryList());
        return now[1].first == 3 && now[3].first == 1;
    }));
    onMain([&] { EXPECT_EQ(byLatitude(m_controller->entryList())[2].first, 2u); });

    // Two changes in flight: each entry gets its own name and group.
    call<DestinationMemory::ModifyEntryAttributesRecord>(&DestinationMemory::ModifyEntryAttributes, [&](auto& r) {
        r.m_Argument.entryId = ids[2];
        r.m_Argument.destinationAttributesInfo.name = "bee";
        r.m_Argument.destinationAttributesInfo.groupList = {Infos::DestinationMemoryGroup::FRIENDS};
    });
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
            if (std::round(e.destination.latitude) != 2) continue;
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
        // On the positions' grid: 2 degrees less a fraction of a unit.
        EXPECT_NEAR(details.destination.latitude, 2, 1e-7);
        EXPECT_TRUE(details.attributesValid);
    });
    call<DestinationMemory::RequestEntryDetailsRecord>(&DestinationMemory::RequestEntryDetails,
                                                       [&](auto& r) { r.m_Argument.entryId = makeDestinationMemoryId(STORAGE_FAVOURITE, 999); });
    ASSERT_TRUE(waitOnMain([&] { return m_controller->details().id == 0; }));

    // An id with a stray bit moves nothing.
    call<DestinationMemory::SetEntryPositionRecord>(&DestinationMemory::SetEntryPosition, [&](auto& r) {
        r.m_Argument.entryId = ids[2] | 0x100000000000ull;
        r.m_Argument.position = 1;
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, "invalid memory id"));
}

// The last destinations' list names its ids as plain numbers (12 is "12", not "c").
TEST_F(DestinationMemoryControllerTest, TheLastDestinationsListLogsItsIdsAsNumbers) {
    for (int i = 0; i < 12; ++i) seed(STORAGE_LAST, "last", 48.0 + i * 0.01);
    start();
    requestLast(0, 20, Infos::SortingAlgorithm::UNSORTED, Infos::RequestFilter::ENTRY_AND_ROUTE);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->lastDestinations().size() == 12; }));
    std::vector<DestinationMemoryId> ids;
    onMain([&] {
        for (const auto& item : m_controller->lastDestinations()) ids.push_back(item.idElement.id);
    });
    ASSERT_NE(std::find(ids.begin(), ids.end(), DestinationMemoryId(12)), ids.end());
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "  idElement.id:12 idElement.type:"));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "  entry.id:12 entry.destination.name:"));
}

TEST_F(DestinationMemoryControllerTest, RouteDetailsOfASingleLastDestinationAreARouteOfOneWaypoint) {
    seed(STORAGE_LAST, "last", 48.5);
    start();
    requestLast(0, 20, Infos::SortingAlgorithm::UNSORTED, Infos::RequestFilter::ENTRY_AND_ROUTE);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->lastDestinations().size() == 1; }));
    DestinationMemoryId id = 0;
    onMain([&] { id = m_controller->lastDestinations().front().idElement.id; });
    call<DestinationMemory::RequestStoredRouteDetailsRecord>(&DestinationMemory::RequestStoredRouteDetails,
                                                             [&](auto& r) { r.m_Argument.routeId = id; });
    ASSERT_TRUE(waitOnMain([&] { return m_controller->storedRouteInfo().id == id; }));
    onMain([&] {
        const auto route = m_controller->storedRouteInfo();
        EXPECT_EQ(route.name, "last");
        EXPECT_EQ(route.finalDestinationName, "last");
        ASSERT_EQ(route.waypointList.size(), 1u);
        EXPECT_NEAR(route.waypointList.front().destination.latitude, 48.5, 1e-6);
        EXPECT_TRUE(route.waypointsName.empty());
    });
}

TEST_F(DestinationMemoryControllerTest, AMoveToItsOwnPositionReplacesTheEntryTwice) {
    seed(STORAGE_FAVOURITE, "a", 1);
    seed(STORAGE_FAVOURITE, "b", 2);
    start();
    requestFavourites(Infos::SortingAlgorithm::BY_ENTRY_POSITION_ASC);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 2; }));
    DestinationMemoryId id = 0;
    std::uint64_t position = 0;
    onMain([&] {
        const auto list = m_controller->entryList();
        const auto& entry = list.destinationMemoryEntryList.entryList.back();
        id = entry.id;
        position = entry.position;
    });
    const std::size_t mark = storageCallMark();
    call<DestinationMemory::SetEntryPositionRecord>(&DestinationMemory::SetEntryPosition, [&](auto& r) {
        r.m_Argument.entryId = id;
        r.m_Argument.position = position;
    });
    auto replaces = [&] {
        std::vector<std::string> out;
        for (const std::string& change : storageChangesSince(mark))
            if (change.compare(0, 18, "replaceDestination") == 0) out.push_back(change);
        return out;
    };
    ASSERT_TRUE(waitOnMain([&] { return replaces().size() >= 2; }));
    const auto sent = replaces();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], sent[1]);
}

TEST_F(DestinationMemoryControllerTest, AStorageBeingReadAgainHoldsNothingToWorkOn) {
    seed(STORAGE_FAVOURITE, "a", 1);
    seed(STORAGE_FAVOURITE, "b", 2);
    start();
    requestFavourites(Infos::SortingAlgorithm::BY_ENTRY_POSITION_ASC);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 2; }));
    DestinationMemoryId first = 0;
    onMain([&] { first = m_controller->entryList().destinationMemoryEntryList.entryList.front().id; });
    const std::size_t mark = storageCallMark();
    // The move comes in the same job as a new read of the storage, before its answer.
    onMain([&] {
        DestinationMemory::RequestEntryListRecord list;
        list.m_Routine = &ignoreAnswer<DestinationMemory::RequestEntryListRecord>;
        list.m_Argument.category = Infos::DestinationMemoryEntryCategory::ADDRESS_BOOK;
        list.m_Argument.numElements = 10;
        static_cast<DestinationMemory&>(*m_controller)
            .RequestEntryList(DestinationMemory::Call<DestinationMemory::RequestEntryListRecord>(&list));
        DestinationMemory::SetEntryPositionRecord move;
        move.m_Routine = &ignoreAnswer<DestinationMemory::SetEntryPositionRecord>;
        move.m_Argument.entryId = first;
        move.m_Argument.position = 2;
        static_cast<DestinationMemory&>(*m_controller)
            .SetEntryPosition(DestinationMemory::Call<DestinationMemory::SetEntryPositionRecord>(&move));
        bl::mgr::common::BLLocation location;
        EXPECT_FALSE(m_controller->getStoredDestination(first, location));
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, "couldn't find entry from BL storage cache"));
    for (const std::string& request : storageCallsSince(mark))
        EXPECT_EQ(request.find("find"), std::string::npos) << request;
}

TEST_F(DestinationMemoryControllerTest, AnEntryIsStoredUnderAnotherCategoryOnce) {
    seed(STORAGE_FAVOURITE, "work place", 5);
    start();
    requestFavourites(Infos::SortingAlgorithm::UNSORTED);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 1; }));
    DestinationMemoryId favourite = 0;
    onMain([&] { favourite = m_controller->entryList().destinationMemoryEntryList.entryList[0].id; });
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
        StorageId storage = -1;
        std::uint32_t id = 0;
        ASSERT_TRUE(decodeStorageId(home, storage, id));
        EXPECT_EQ(storage, STORAGE_HOME);
    });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->status().numberOfHomeEntries == 1; }));
    // The lists are read again after a store; while the favourites are being read the entry
    // cannot be looked up, so wait until it can.
    ASSERT_TRUE(waitOnMain([&] {
        bl::mgr::common::BLLocation location;
        return m_controller->getStoredDestination(favourite, location);
    }));
    // The same location again: found, not added a second time.
    storeAsHome();
    ASSERT_TRUE(waitOnMain([this] { return m_capture.contains(qz::base::log::LEVEL_DEBUG, "entry has been stored already"); }));
    onMain([&] {
        EXPECT_EQ(m_controller->storeStatus().storedEntryId, home);
        EXPECT_EQ(m_controller->status().numberOfHomeEntries, 1u);
        EXPECT_EQ(m_controller->status().numberOfAddressbookEntries, 1u);
    });
}

TEST_F(DestinationMemoryControllerTest, NamesAndCoordinatesStayOutOfTheLog) {
    seed(STORAGE_FAVOURITE, "Secret Street 7", 48.123456);
    seed(STORAGE_HOME, "Home Lane 1", 48.654321);
    seed(STORAGE_LAST, "Last Alley 3", 48.777777);
    start();
    requestFavourites(Infos::SortingAlgorithm::UNSORTED);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 1; }));
    DestinationMemoryId favourite = 0;
    onMain([&] { favourite = m_controller->entryList().destinationMemoryEntryList.entryList.front().id; });
    call<DestinationMemory::RequestEntryDetailsRecord>(&DestinationMemory::RequestEntryDetails,
                                                       [&](auto& r) { r.m_Argument.entryId = favourite; });
    ASSERT_TRUE(waitOnMain([&] { return m_controller->details().id == favourite; }));
    requestLast(0, 20, Infos::SortingAlgorithm::UNSORTED, Infos::RequestFilter::ENTRY_AND_ROUTE);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->lastDestinations().size() == 1; }));
    // The lines about these entries were written, with the names' sizes in their place.
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "onGetDestinationList for storage FAVOURITE"));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "destinationName='<15 bytes>'"));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "   destination. name='<15 bytes>', longitude=<coordinate>"));
    for (const char* secret : {"Secret", "Home Lane", "Last Alley", "48.12", "48.65", "48.77", "48\xC2\xB0"}) {
        for (int level = qz::base::log::LEVEL_FATAL; level <= qz::base::log::LEVEL_VERBOSE; ++level)
            EXPECT_FALSE(m_capture.contains(level, secret)) << secret << " at " << level;
    }
}

TEST_F(DestinationMemoryControllerTest, LastDestinationListsAreAskedForWithBothStoragesOrNone) {
    start();
    struct Case {
        Infos::RequestFilter filter;
        std::uint32_t start;
        std::int32_t count;
        Infos::SortingAlgorithm sorting;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {Infos::RequestFilter::ENTRY, 0, 20, Infos::SortingAlgorithm::BY_START_GUIDANCE_TIME_OLDEST_FIRST,
         {"getDestinationList(6,2,0,20,0x6)", "getDestinationList(0,2,0,20,null)"}},
        // The filter selects nothing: routes only still lists both.
        {Infos::RequestFilter::ROUTE, 10, 5, Infos::SortingAlgorithm::BY_CREATION_TIME_NEWEST_FIRST,
         {"getDestinationList(6,8,10,5,0x6)", "getDestinationList(0,8,10,5,null)"}},
        {Infos::RequestFilter::ENTRY_AND_ROUTE, 0, -1, Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_DESC,
         {"getDestinationList(6,1,0,0,0x6)", "getDestinationList(0,1,0,0,null)"}},
        {Infos::RequestFilter::SIZEOF, 0, 5, Infos::SortingAlgorithm::UNSORTED, {}},
    };
    for (const Case& c : cases) {
        const std::size_t mark = storageCallMark();
        requestLast(c.start, c.count, c.sorting, c.filter);
        EXPECT_EQ(storageCallsSince(mark), c.expected) << static_cast<int>(c.filter);
    }
}

TEST_F(DestinationMemoryControllerTest, OnlyLastItemsAreRemovedOneByOne) {
    seed(STORAGE_LAST, "last a", 1);
    seed(STORAGE_LAST, "last b", 2);
    seed(STORAGE_RESUME, "resume", 3, 2);
    start();
    requestLast(0, 20, Infos::SortingAlgorithm::UNSORTED, Infos::RequestFilter::ENTRY_AND_ROUTE);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->lastDestinations().size() == 2 && m_controller->resumeCount() == 1; }));
    DestinationMemoryId last = 0;
    DestinationMemoryId resume = 0;
    onMain([&] {
        last = m_controller->lastDestinations().front().idElement.id;
        resume = m_controller->resumeItems().front().idElement.id;
    });
    const std::size_t mark = storageCallMark();
    call<DestinationMemory::RemoveLastDestinationListItemsRecord>(
        &DestinationMemory::RemoveLastDestinationListItems, [&](auto& r) {
            r.m_Argument.itemIdList = {{resume, Infos::DestinationMemoryItemType::ROUTE},
                                       {0x0000000700000001ull, Infos::DestinationMemoryItemType::ENTRY},
                                       {last, Infos::DestinationMemoryItemType::ROUTE}};
        });
    // The token is the entry's CompactId.
    ASSERT_EQ(last, makeDestinationMemoryId(STORAGE_LAST, 1));
    EXPECT_EQ(storageChangesSince(mark),
              (std::vector<std::string>{"removeDestination(0,1,0x1)"}));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, "can't remove element, wrong storage [RESUME]"));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, "could not determine PL storageId from HMI elementId"));
    ASSERT_TRUE(waitOnMain([this] { return m_controller->elementCount(STORAGE_LAST) == 1; }));
    onMain([this] {
        EXPECT_EQ(m_controller->elementCount(STORAGE_RESUME), 1u);
        EXPECT_EQ(m_controller->status().numberOfPreviousDestinationItems,
                  (std::vector<std::uint32_t>{1, 1, 1, 1}));
    });

    // Clearing the history takes LAST only.
    call<DestinationMemory::RemoveAllLastDestinationListItemsRecord>(
        &DestinationMemory::RemoveAllLastDestinationListItems,
        [](auto& r) { r.m_Argument.requestFilter = Infos::RequestFilter::ENTRY_AND_ROUTE; });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->status().numberOfPreviousDestinationItems ==
                                           std::vector<std::uint32_t>{0, 1, 0, 1}; }));
}

// Destination ids are written in hexadecimal, in the request and in its answer.
TEST_F(DestinationMemoryControllerTest, ARemovalLogsItsDestinationIdInHexadecimal) {
    for (int i = 1; i <= 11; ++i) seed(STORAGE_LAST, "last" + std::to_string(i), 48.0 + i / 100.0);
    start();
    call<DestinationMemory::RemoveLastDestinationListItemsRecord>(
        &DestinationMemory::RemoveLastDestinationListItems, [](auto& r) {
            r.m_Argument.itemIdList = {{makeDestinationMemoryId(STORAGE_LAST, 11), Infos::DestinationMemoryItemType::ENTRY}};
        });
    ASSERT_TRUE(waitOnMain([this] {
        return m_capture.contains(qz::base::log::LEVEL_DEBUG, " and destinationId b");
    }));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, ", destId=b)"));
}

TEST_F(DestinationMemoryControllerTest, ARemovalTheEngineDidNotDoChangesNothingAndIsForgotten) {
    seed(STORAGE_LAST, "last", 1);
    start();
    control::scriptReply<ds::Deststorage>("removeDestination", [](ds::Deststorage::IListener& l, pellium::Ticket t) {
        l.onRemoveDestination(t, 0, 7);
    });
    call<DestinationMemory::RemoveLastDestinationListItemsRecord>(
        &DestinationMemory::RemoveLastDestinationListItems, [](auto& r) {
            r.m_Argument.itemIdList = {{makeDestinationMemoryId(STORAGE_LAST, 1), Infos::DestinationMemoryItemType::ENTRY}};
        });
    ASSERT_TRUE(waitOnMain([this] { return m_capture.contains(qz::base::log::LEVEL_WARN, "no destination has been removed"); }));
    onMain([this] {
        EXPECT_EQ(m_controller->elementCount(STORAGE_LAST), 1u);
        // The request is gone: a late second answer with its token matches nothing.
        m_controller->onRemoveDestination(
            reinterpret_cast<pellium::Ticket>(static_cast<std::uintptr_t>(makeCompactId(STORAGE_LAST, 1))), 1, 0);
        EXPECT_EQ(m_controller->elementCount(STORAGE_LAST), 1u);
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, "could not match PL response with associated request"));
}

// The position text of a place stored from a location: its position as the engine keeps it
// (the BL's grid, in degrees), read back.
std::string storedDms(double longitude, double latitude) {
    const qz::nav::geo::GeoPos stored(longitude, latitude);
    return qz::nav::geo::GeoPos(stored.getLongitude(), stored.getLatitude()).toDmsString();
}

bl::mgr::common::BLLocation place(const std::string& street, double latitude, double longitude) {
    bl::mgr::common::BLLocation location("desc " + street, latitude, longitude);
    location.setCountry("DE");
    location.setCity("Town");
    location.setStreet(street);
    return location;
}

TEST_F(DestinationMemoryControllerTest, AGuidedRouteIsStoredAsLastDestinationsResumeRouteAndDeparture) {
    start();
    qz::nav::geo::GeoPos none;
    onMain([&] {
        // Nothing departed yet.
        EXPECT_FALSE(m_controller->getLastDepartureLocation(none));
        m_controller->setCurrentPositionSource([](qz::nav::geo::GeoPos& p) { p = qz::nav::geo::GeoPos(11.5, 48.25); });
    });
    bl::mgr::common::BLRoute route;
    route.insertWaypoint(0, place("First Road", 48.1, 11.1), {}, false);
    route.insertWaypoint(1, place("Final Road", 48.2, 11.2), {}, false);
    const std::size_t mark = storageCallMark();
    onMain([&] { m_controller->storeLastRoute(route); });
    EXPECT_EQ(storageChangesSince(mark),
              (std::vector<std::string>{"addDestination(0,1,null)", "addDestination(0,1,null)",
                                        "addDestinationList(6,2,0x6)", "addDestination(3,1,0x3)"}));
    // The departure is there at once, before the engine answers.
    onMain([&] {
        const Infos::DepartureInfo departure = m_controller->departure();
        EXPECT_NEAR(departure.longitude, 11.5, 1e-6);
        EXPECT_NEAR(departure.latitude, 48.25, 1e-6);
        EXPECT_EQ(departure.timestampDateUTC, 2147483647u);
        EXPECT_EQ(departure.timestampDate, "");
        EXPECT_EQ(departure.name, qz::nav::geo::GeoPos(11.5, 48.25).toDmsString());
        qz::nav::geo::GeoPos position;
        EXPECT_TRUE(m_controller->getLastDepartureLocation(position));
        EXPECT_NEAR(position.getLatitude(), 48.25, 1e-6);
    });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->elementCount(STORAGE_LASTSTART) == 1 &&
                                           m_controller->elementCount(STORAGE_RESUME) == 1 &&
                                           m_controller->elementCount(STORAGE_LAST) == 2; }));

    // The engine has the route: one RESUME route with both waypoints, the departure on its own.
    requestLast(0, 20, Infos::SortingAlgorithm::UNSORTED, Infos::RequestFilter::ENTRY_AND_ROUTE);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->resumeCount() == 1 && m_controller->lastDestinations().size() == 2; }));
    onMain([&] {
        const auto resume = m_controller->resumeItems().front();
        EXPECT_EQ(resume.idElement.type, Infos::DestinationMemoryItemType::ROUTE);
        EXPECT_EQ(resume.route.name, "DE, Town, Final Road");
        ASSERT_EQ(resume.route.waypointList.size(), 2u);
        // Each waypoint named by its position, the waypoints before the final one listed.
        const std::string first = storedDms(11.1, 48.1);
        EXPECT_EQ(resume.route.waypointList[0].destination.name, first);
        EXPECT_EQ(resume.route.waypointsName, first);
        EXPECT_EQ(resume.route.finalDestinationName, resume.route.name);
        EXPECT_NEAR(resume.route.waypointList[1].destination.latitude, 48.2, 1e-7);
    });
    // The engine's answer carries the stored departure with its time. The start's last list
    // request can still be on its way and answer with none, so the wait is for the answer's
    // value, not for any change.
    call<DestinationMemory::RequestLastDepartureRecord>(&DestinationMemory::RequestLastDeparture, [](auto&) {});
    ASSERT_TRUE(waitOnMain([this] {
        const Infos::DepartureInfo departure = m_controller->departure();
        return departure.timestampDateUTC != 2147483647u && std::abs(departure.latitude - 48.25) < 1e-6;
    }));

    // After the departure is removed there is none to give, and the cleared value is no position.
    call<DestinationMemory::RemoveLastDepartureRecord>(&DestinationMemory::RemoveLastDeparture, [](auto&) {});
    ASSERT_TRUE(waitOnMain([this] { return m_controller->elementCount(STORAGE_LASTSTART) == 0; }));
    onMain([this] {
        qz::nav::geo::GeoPos position(1.0, 2.0);
        EXPECT_FALSE(m_controller->getLastDepartureLocation(position));
        EXPECT_NEAR(position.getLongitude(), 1.0, 1e-6);
    });
}

TEST_F(DestinationMemoryControllerTest, ALocationListIsOneLastEntryAndNothingIsStoredFromNothing) {
    start();
    const std::size_t mark = storageCallMark();
    onMain([this] {
        m_controller->storeLastRoute(std::vector<bl::mgr::common::BLLocation>{});
        m_controller->storeLastRoute(bl::mgr::common::BLRoute());
    });
    EXPECT_TRUE(storageChangesSince(mark).empty());
    onMain([this] {
        m_controller->storeLastRoute(std::vector<bl::mgr::common::BLLocation>{
            place("One", 48.1, 11.1), place("Two", 48.2, 11.2), place("Three", 48.3, 11.3)});
    });
    EXPECT_EQ(storageChangesSince(mark), (std::vector<std::string>{"addDestinationList(0,3,null)"}));
    ASSERT_TRUE(waitOnMain([this] { return m_controller->elementCount(STORAGE_LAST) == 1; }));
    // A single location goes in as an entry of its own.
    onMain([this] { m_controller->storeLastDestination(place("Four", 48.4, 11.4)); });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->elementCount(STORAGE_LAST) == 2; }));
    requestLast(0, 20, Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_DESC, Infos::RequestFilter::ENTRY_AND_ROUTE);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->lastDestinations().size() == 2; }));
    onMain([this] {
        const auto items = m_controller->lastDestinations();
        // Descending by name: the single location is named by its description, "desc Four",
        // the list by its last address, "DE, Town, Three".
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].idElement.type, Infos::DestinationMemoryItemType::ENTRY);
        EXPECT_EQ(items[0].entry.destination.name, "desc Four");
        EXPECT_NEAR(items[0].entry.destination.latitude, 48.4, 1e-7);
        EXPECT_EQ(items[1].idElement.type, Infos::DestinationMemoryItemType::ROUTE);
        // Every item carries its id in its entry too, a route's as well.
        for (const auto& item : items) EXPECT_EQ(item.entry.id, item.idElement.id);
        EXPECT_NE(items[1].entry.id, 0u);
        EXPECT_EQ(items[1].route.name, "DE, Town, Three");
        ASSERT_EQ(items[1].route.waypointList.size(), 3u);
        EXPECT_EQ(items[1].route.finalDestinationName, "DE, Town, Three");
        EXPECT_EQ(items[1].route.waypointsName, items[1].route.waypointList[0].destination.name + ", " +
                                                    items[1].route.waypointList[1].destination.name);
    });
}

TEST_F(DestinationMemoryControllerTest, TheWaypointsReachedArePublishedKeptAndPublishedAgainAtStart) {
    start();
    onMain([this] {
        m_controller->setNumberOfWaypointsReached(3);
        EXPECT_EQ(m_controller->waypointsReached(), 3u);
        EXPECT_EQ(m_controller->settings().lastGuidedRouteNumberOfWaypointsReached, 3u);
        m_controller->onStop(0);
        m_controller->setAttributeLastGuidedRouteNumberOfWaypointsReached({0});
        m_controller->onStart();
        EXPECT_EQ(m_controller->waypointsReached(), 3u);
    });
}

}  // namespace

TEST_F(DestinationMemoryControllerTest, LocationInfoBlobsCarryTheWholeLocationAndBadOnesChangeNothing) {
    start();
    const bl::mgr::common::BLLocation source = place("Blob Road", 48.1, 11.1);
    onMain([&] {
        bl::mgr::common::BLLocation::Bytes blob;
        m_controller->createLocationInfoBlob(source, blob);
        bl::mgr::common::BLLocation back;
        ASSERT_TRUE(m_controller->getLocationfromLocationInfoBlob(blob, back));
        EXPECT_EQ(back.message().SerializeAsString(), source.message().SerializeAsString());

        // A blob with a field this build does not know (field 1000, a number) is written back
        // without it.
        bl::mgr::common::BLLocation::Bytes newer = blob;
        newer.insert(newer.end(), {0xC0, 0x3E, 0x05});
        ASSERT_TRUE(m_controller->getLocationfromLocationInfoBlob(newer, back));
        bl::mgr::common::BLLocation::Bytes rewritten;
        m_controller->createLocationInfoBlob(back, rewritten);
        EXPECT_EQ(rewritten, blob);
    });
    struct Case {
        bl::mgr::common::BLLocation::Bytes blob;
        bool errorLogged;
    };
    // A length-delimited field whose five bytes are missing.
    const Case cases[] = {{{}, false}, {{0x0A, 0x05}, true}};
    auto parseErrors = [this] {
        const auto texts = m_capture.texts(qz::base::log::LEVEL_ERROR);
        return std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("locationInfoBlob could not be parsed") != std::string::npos;
        });
    };
    for (const Case& c : cases) {
        const auto before = parseErrors();
        onMain([&] {
            bl::mgr::common::BLLocation kept = place("Kept Road", 48.2, 11.2);
            EXPECT_FALSE(m_controller->getLocationfromLocationInfoBlob(c.blob, kept));
            EXPECT_EQ(kept.message().SerializeAsString(), place("Kept Road", 48.2, 11.2).message().SerializeAsString());
        });
        EXPECT_EQ(parseErrors() - before, c.errorLogged ? 1 : 0) << c.blob.size();
    }
}

// Both change requests give the address name by its size, right after its label.
TEST_F(DestinationMemoryControllerTest, TheChangeRequestLinesGiveTheAddressNameAfterItsLabel) {
    start();
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "ReplaceEntryLocation" : "ModifyEntryAttributes");
        qztest::LogCapture log;
        if (replace) {
            call<DestinationMemory::ReplaceEntryLocationRecord>(
                &DestinationMemory::ReplaceEntryLocation,
                [](auto& r) { r.m_Argument.destinationAttributesInfo.addressName = "Main St"; });
        } else {
            call<DestinationMemory::ModifyEntryAttributesRecord>(
                &DestinationMemory::ModifyEntryAttributes,
                [](auto& r) { r.m_Argument.destinationAttributesInfo.addressName = "Main St"; });
        }
        EXPECT_TRUE(log.contains(qz::base::log::LEVEL_DEBUG, " directionValid:0 addressName:<7 bytes> distance:"));
        EXPECT_FALSE(log.contains(qz::base::log::LEVEL_DEBUG, "addressName:'"));
    }
}

TEST_F(DestinationMemoryControllerTest, AnEntryIsRelocatedToTheLocationBeingEnteredOnly) {
    seed(STORAGE_HOME, "Home", 2);
    start();
    const DestinationMemoryId home = makeDestinationMemoryId(STORAGE_HOME, 1);
    auto relocate = [&](DestinationMemoryId id) {
        return call<DestinationMemory::ReplaceEntryLocationRecord>(
            &DestinationMemory::ReplaceEntryLocation, [&](auto& r) {
                r.m_Argument.entryId = id;
                r.m_Argument.destinationAttributesInfo.name = "Home";
                r.m_Argument.destinationAttributesInfo.iconId = 7;
            });
    };
    // No location being entered, or an id of no storage: answered, nothing sent.
    std::size_t mark = storageCallMark();
    EXPECT_EQ(relocate(home), DestinationMemory::ReplaceEntryLocationRecord::STATUS_RESULT);
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, "no current location"));
    onMain([this] {
        m_controller->setCurrentLocationSource([](bl::mgr::common::BLLocation& l) {
            l = place("New Road", 48.9, 11.9);
            return true;
        });
    });
    EXPECT_EQ(relocate(0x0000000700000001ull), DestinationMemory::ReplaceEntryLocationRecord::STATUS_RESULT);
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, "couldn't determine PL storageId from HMI entryId"));
    EXPECT_TRUE(storageChangesSince(mark).empty());

    // The entry takes the new coordinate and loses its position.
    relocate(home);
    EXPECT_EQ(storageChangesSince(mark), (std::vector<std::string>{"replaceDestination(2,1,0,0x2)"}));
    call<DestinationMemory::RequestEntryDetailsRecord>(&DestinationMemory::RequestEntryDetails,
                                                       [&](auto& r) { r.m_Argument.entryId = home; });
    ASSERT_TRUE(waitOnMain([&] { return m_controller->details().id == home; }));
    onMain([&] {
        const auto details = m_controller->details();
        EXPECT_NEAR(details.destination.latitude, 48.9, 1e-6);
        EXPECT_EQ(details.destination.name, "Home");
        EXPECT_EQ(details.attributes.iconId, 7u);
    });
}

// Removing and relocating read the storage from bits 32 to 47 and the destination id from bits
// 0 to 15 and leave destination id 0 to the engine; only an id of no storage is refused.
TEST_F(DestinationMemoryControllerTest, RemovalsAndRelocationsSendEveryIdOfAStorage) {
    seed(STORAGE_HOME, "Home", 2);
    seed(STORAGE_LAST, "last", 1);
    start();
    onMain([this] {
        m_controller->setCurrentLocationSource([](bl::mgr::common::BLLocation& l) {
            l = place("New Road", 48.9, 11.9);
            return true;
        });
    });
    using Item = Infos::DestinationMemoryItemType;
    const std::function<void(DestinationMemoryId)> operations[] = {
        [this](DestinationMemoryId id) {
            call<DestinationMemory::RemoveEntryRecord>(&DestinationMemory::RemoveEntry,
                                                       [&](auto& r) { r.m_Argument.entryId = {id}; });
        },
        [this](DestinationMemoryId id) {
            call<DestinationMemory::ReplaceEntryLocationRecord>(
                &DestinationMemory::ReplaceEntryLocation, [&](auto& r) { r.m_Argument.entryId = id; });
        },
        [this](DestinationMemoryId id) {
            call<DestinationMemory::RemoveLastDestinationListItemsRecord>(
                &DestinationMemory::RemoveLastDestinationListItems,
                [&](auto& r) { r.m_Argument.itemIdList = {{id, Item::ENTRY}}; });
        },
    };
    enum { REMOVE_ENTRY, REPLACE_LOCATION, REMOVE_LAST };
    const char* const refusals[] = {" unexpected: could not determine PL storageId from HMI elementId",
                                    " unexpected: couldn't determine PL storageId from HMI entryId",
                                    " unexpected: could not determine PL storageId from HMI elementId"};
    struct Case {
        int operation;
        DestinationMemoryId id;
        std::vector<std::string> sent;
        std::string debug;  // a line naming the decoded storage and destination id; empty: refused
    } cases[] = {
        {REMOVE_ENTRY, 0x0000000200000001ull, {"removeDestination(2,1,0x2000001)"}, " removing destination 1 from storage HOME"},
        {REMOVE_ENTRY, 0x0000000200000000ull, {"removeDestination(2,0,0x2000000)"}, " removing destination 0 from storage HOME"},
        // The upper 16 bits of each word are ignored; the token keeps the low word's 24 bits.
        {REMOVE_ENTRY, 0xABCD000200120001ull, {"removeDestination(2,1,0x2120001)"}, " removing destination 1 from storage HOME"},
        {REMOVE_ENTRY, 0x0000000700000001ull, {}, ""},
        {REPLACE_LOCATION, 0x0000000200000001ull, {"replaceDestination(2,1,0,0x2)"}, " storageId:HOME, destinationId:1"},
        {REPLACE_LOCATION, 0x0000000200000000ull, {"replaceDestination(2,0,0,0x2)"}, " storageId:HOME, destinationId:0"},
        {REPLACE_LOCATION, 0xABCD000200120001ull, {"replaceDestination(2,1,0,0x2)"}, " storageId:HOME, destinationId:1"},
        {REPLACE_LOCATION, 0x0000000700000001ull, {}, ""},
        {REMOVE_LAST, 0x0000000000000001ull, {"removeDestination(0,1,0x1)"}, " removing element with destinationId 1 from storage LAST"},
        {REMOVE_LAST, 0x0000000000000000ull, {"removeDestination(0,0,null)"}, " removing element with destinationId 0 from storage LAST"},
        {REMOVE_LAST, 0xABCD000000120001ull, {"removeDestination(0,1,0x120001)"}, " removing element with destinationId 1 from storage LAST"},
        {REMOVE_LAST, 0x0000000700000001ull, {}, ""},
    };
    for (const Case& c : cases) {
        char id[24];
        std::snprintf(id, sizeof id, "%llx", static_cast<unsigned long long>(c.id));
        SCOPED_TRACE(std::to_string(c.operation) + " " + id);
        const std::size_t lines = m_capture.lines().size();
        const std::size_t mark = storageCallMark();
        operations[c.operation](c.id);
        // The engine's answers are in before the lines are read.
        ASSERT_TRUE(qztest::settle(m_main));
        EXPECT_EQ(storageChangesSince(mark), c.sent);
        std::vector<std::string> errors, debugs;
        const auto all = m_capture.lines();
        for (std::size_t i = lines; i < all.size(); ++i) {
            if (all[i].m_Level == qz::base::log::LEVEL_ERROR) errors.push_back(all[i].m_Text);
            if (all[i].m_Level == qz::base::log::LEVEL_DEBUG) debugs.push_back(all[i].m_Text);
        }
        if (c.debug.empty()) {
            char invalid[80];
            std::snprintf(invalid, sizeof invalid, "invalid memory id 0x%llx, can't determine storage id",
                          static_cast<unsigned long long>(c.id));
            EXPECT_EQ(errors, (std::vector<std::string>{invalid, refusals[c.operation]}));
        } else {
            EXPECT_EQ(errors, std::vector<std::string>{});
            EXPECT_NE(std::find(debugs.begin(), debugs.end(), c.debug), debugs.end());
        }
    }
}

// Outside the address book the details have no attributes: the entry's icon, but no attribute
// name (the location's name is the lists', the entry's own the address book's).
TEST_F(DestinationMemoryControllerTest, DetailsOfALastDestinationCarryItsIconButNoAttributeName) {
    ds::Location location;
    location.latitude = 48.5;
    location.longitude = 11.5;
    location.name = "Place Road";
    m_client->getDeststorage()->addDestination(STORAGE_LAST, "Trip", 0, 0, 7, {}, location, nullptr);
    start();
    const DestinationMemoryId id = makeDestinationMemoryId(STORAGE_LAST, 1);
    call<DestinationMemory::RequestEntryDetailsRecord>(&DestinationMemory::RequestEntryDetails,
                                                       [&](auto& r) { r.m_Argument.entryId = id; });
    ASSERT_TRUE(waitOnMain([&] { return m_controller->details().id == id; }));
    onMain([&] {
        const auto details = m_controller->details();
        EXPECT_EQ(details.destination.name, "Trip");
        EXPECT_EQ(details.attributes.name, "");
        EXPECT_EQ(details.attributes.iconId, 7u);
        EXPECT_FALSE(details.attributesValid);
        EXPECT_EQ(details.attributes.groupList,
                  (std::vector<Infos::DestinationMemoryGroup>{Infos::DestinationMemoryGroup::NONE}));
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, " the storage does not support attributes"));
}

TEST_F(DestinationMemoryControllerTest, RemovingByPoiIdIsAnsweredAndRemovesNothing) {
    seed(STORAGE_FAVOURITE, "a", 1);
    start();
    const std::size_t mark = storageCallMark();
    EXPECT_EQ(call<DestinationMemory::RemoveEntryByPoiIdRecord>(&DestinationMemory::RemoveEntryByPoiId,
                                                                [](auto&) {}),
              DestinationMemory::RemoveEntryByPoiIdRecord::STATUS_RESULT);
    EXPECT_TRUE(storageChangesSince(mark).empty());
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "RemoveEntryByPoiId not implemented"));
}

TEST_F(DestinationMemoryControllerTest, OtherControllersStoreLocationsUnderTheBestNameTheyHave) {
    start();
    bl::mgr::dm::IBLDestinationMemory& memory = *m_controller;
    struct Case {
        const char* poiName;
        const char* poiAddress;
        const char* description;
        double latitude;
        std::string expected;
    };
    const Case cases[] = {
        {"Cafe", "Addr 1", "desc", 48.1, "Cafe"},
        {"", "Addr 2", "desc", 48.2, "Addr 2"},
        {"", "", "desc 3", 48.3, "desc 3"},
        {"", "", "", 48.4, qz::nav::geo::GeoPos(11.0, 48.4).toDmsString()},
    };
    std::uint32_t count = 0;
    for (const Case& c : cases) {
        bl::mgr::common::BLLocation location(c.description, c.latitude, 11.0);
        location.setPoiName(c.poiName);
        location.setPoiAddress(c.poiAddress);
        onMain([&] { memory.storeFavouriteDestination(location); });
        ++count;
        ASSERT_TRUE(waitOnMain([&] { return m_controller->elementCount(STORAGE_FAVOURITE) == count; })) << c.expected;
    }
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, "destinationName Coordinate"));
    requestFavourites(Infos::SortingAlgorithm::BY_ENTRY_POSITION_ASC);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 4; }));
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.expected);
    std::vector<std::string> names = favouriteNames();
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    // Home goes through the same path, with the duplicate check.
    onMain([&] { memory.storeHomeDestination(bl::mgr::common::BLLocation("Home", 48.5, 11.5)); });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->elementCount(STORAGE_HOME) == 1; }));
}

// The engine is handed the coordinate on the positions' grid, not the raw degrees.
TEST_F(DestinationMemoryControllerTest, AStoredCoordinateLiesOnThePositionsGrid) {
    start();
    bl::mgr::dm::IBLDestinationMemory& memory = *m_controller;
    const double latitude = 48.123456789;
    const double longitude = 11.987654321;
    const qz::nav::geo::GeoPos grid(longitude, latitude);
    ASSERT_NE(grid.getLatitude(), latitude);
    onMain([&] { memory.storeFavouriteDestination(place("Grid Road", latitude, longitude)); });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->elementCount(STORAGE_FAVOURITE) == 1; }));
    TestController::DestinationEntry entry;
    ASSERT_TRUE(waitOnMain([&] { return m_controller->getAddressbookEntryByIndex(0, entry); }));
    ASSERT_EQ(entry.locationList.size(), 1u);
    EXPECT_EQ(entry.locationList.front().latitude, grid.getLatitude());
    EXPECT_EQ(entry.locationList.front().longitude, grid.getLongitude());
}

TEST_F(DestinationMemoryControllerTest, AStoredEntryIsHandedOutAsTheLocationItWasStoredFrom) {
    seed(STORAGE_FAVOURITE, "Seeded", 48.1);
    start();
    bl::mgr::dm::IBLDestinationMemory& memory = *m_controller;
    const bl::mgr::common::BLLocation stored = place("Stored Road", 48.2, 11.2);
    onMain([&] { memory.storeFavouriteDestination(stored); });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->elementCount(STORAGE_FAVOURITE) == 2; }));
    requestFavourites(Infos::SortingAlgorithm::BY_ENTRY_POSITION_ASC);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 2; }));
    DestinationMemoryId seeded = 0;
    DestinationMemoryId mine = 0;
    onMain([&] {
        for (const auto& e : m_controller->entryList().destinationMemoryEntryList.entryList)
            (e.destination.name == "Seeded" ? seeded : mine) = e.id;
    });
    ASSERT_NE(seeded, 0u);
    ASSERT_NE(mine, 0u);
    // The favourites are read again after the store: nothing to give while that is under way.
    ASSERT_TRUE(waitOnMain([&] {
        bl::mgr::common::BLLocation probe;
        return memory.getStoredDestination(mine, probe);
    }));
    onMain([&] {
        // From the info blob: the whole location, not a favourite's home flag.
        bl::mgr::common::BLLocation out;
        out.setFlag(true);
        ASSERT_TRUE(memory.getStoredDestination(mine, out));
        EXPECT_EQ(out.getCityString(), "Town");
        EXPECT_EQ(out.getStreetString(), "Stored Road");
        EXPECT_FALSE(out.getFlag());
        // Without one: the entry's name and coordinate.
        ASSERT_TRUE(memory.getStoredDestination(seeded, out));
        EXPECT_EQ(out.getDescription(), "Seeded");
        EXPECT_EQ(out.getLatitude(), qz::nav::geo::GeoPos(11.0, 48.1).getLatitude());
        EXPECT_EQ(out.getLongitude(), qz::nav::geo::GeoPos(11.0, 48.1).getLongitude());
        EXPECT_EQ(out.getCityString(), "");

        // Ids that name nothing leave the location as it was.
        const bl::mgr::common::BLLocation before = out;
        for (DestinationMemoryId id : std::vector<DestinationMemoryId>{makeDestinationMemoryId(STORAGE_FAVOURITE, 9), 0x0000000700000001ull}) {
            EXPECT_FALSE(memory.getStoredDestination(id, out)) << std::hex << id;
            EXPECT_EQ(out.message().SerializeAsString(), before.message().SerializeAsString());
        }

        // The favourites by index, as the map reads them.
        bl::mgr::dm::IBLDestinationMemory::DestinationEntry entry;
        ASSERT_TRUE(memory.getAddressbookEntryByIndex(1, entry));
        const std::uint32_t second = entry.destinationId;
        EXPECT_FALSE(memory.getAddressbookEntryByIndex(2, entry));
        EXPECT_EQ(entry.destinationId, second);
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, "ERROR: GetEntry failed"));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, " entry not found in BL storage"));
}

// A new entry is cached with the engine's answer: found at once, before any list is read. The
// lists show the place's own address and phone number and its location's name; the details
// name the entry by its own name and give the numbers kept with it.
TEST_F(DestinationMemoryControllerTest, ANewEntryIsFoundAtOnceAndShowsItsPlacesAddressAndPhone) {
    start();
    bl::mgr::dm::IBLDestinationMemory& memory = *m_controller;
    bl::mgr::common::BLLocation cafe("desc", 48.3, 11.3);
    cafe.setPoiName("Cafe");
    cafe.setPoiAddress("Main St 1");
    cafe.setPoiPhoneNumber("0123");
    onMain([&] { memory.storeHomeDestination(cafe); });
    DestinationMemoryId id = 0;
    bool foundAtOnce = false;
    ASSERT_TRUE(waitOnMain([&] {
        const auto status = m_controller->storeStatus();
        if (status.storeEntryStatus != Infos::StoreEntryStatus::STATUS_OK) return false;
        id = status.storedEntryId;
        bl::mgr::common::BLLocation out;
        foundAtOnce = memory.getStoredDestination(id, out) && out.getPoiNameString() == "Cafe";
        return true;
    }));
    EXPECT_TRUE(foundAtOnce);
    EXPECT_EQ(id >> 32, static_cast<std::uint64_t>(STORAGE_HOME));

    // Renamed, with its own number kept: the location's name and the entry's name part.
    call<DestinationMemory::ModifyEntryAttributesRecord>(&DestinationMemory::ModifyEntryAttributes, [&](auto& r) {
        r.m_Argument.entryId = id;
        r.m_Argument.destinationAttributesInfo.name = "My cafe";
        r.m_Argument.destinationAttributesInfo.addressName = "Corner";
        r.m_Argument.destinationAttributesInfo.phoneNumberList = {"999"};
    });
    ASSERT_TRUE(waitOnMain([&] {
        for (const auto& e : m_controller->entryList().destinationMemoryEntryList.entryList)
            if (e.id == id && e.destination.name == "My cafe") return true;
        return false;
    }));
    call<DestinationMemory::RequestEntryDetailsRecord>(&DestinationMemory::RequestEntryDetails,
                                                       [&](auto& r) { r.m_Argument.entryId = id; });
    ASSERT_TRUE(waitOnMain([&] { return m_controller->details().id == id; }));
    onMain([&] {
        const struct {
            const char* what;
            Infos::DestinationMemoryEntry entry;
            std::string name, addressName;
            std::vector<std::string> phones;
        } cases[] = {
            {"list", m_controller->entryList().destinationMemoryEntryList.entryList.front(), "Corner",
             "Main St 1", {"0123"}},
            {"details", m_controller->details(), "My cafe", "Main St 1", {"999"}},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(c.entry.attributes.name, c.name) << c.what;
            EXPECT_EQ(c.entry.attributes.addressName, c.addressName) << c.what;
            EXPECT_EQ(c.entry.attributes.phoneNumberList, c.phones) << c.what;
        }
    });
}

using bl::mgr::common::BLRoute;

namespace stored {

// A coordinate and nothing else.
bl::mgr::common::BLLocation bare() {
    bl::mgr::common::BLLocation location;
    location.setGeoPos(qz::nav::geo::GeoPos(11.3, 48.3));
    return location;
}

// Three waypoints: fast, short and one without text or engine data (autonomous).
BLRoute threeWaypoints() {
    BLRoute route;
    bl::mgr::route::LocalRouteSettings settings;
    settings.routeCriterion = BLRoute::ROUTE_CRITERION_FAST;
    route.insertWaypoint(0, place("First Road", 48.1, 11.1), settings, false);
    settings.routeCriterion = BLRoute::ROUTE_CRITERION_SHORT;
    route.insertWaypoint(1, place("Middle Road", 48.2, 11.2), settings, false);
    settings.routeCriterion = BLRoute::ROUTE_CRITERION_AUTONOMOUS;
    route.insertWaypoint(2, bare(), settings, false);
    return route;
}

}  // namespace stored

// Without the engine service the details of a route the list still holds are not told either:
// the call gets its answer and the error line only.
TEST_F(DestinationMemoryControllerTest, StoredRouteDetailsNeedTheEngineServiceEvenFromTheList) {
    start();
    const BLRoute route = stored::threeWaypoints();
    onMain([&] {
        m_controller->setCalculatedRouteSource([&](BLRoute& out) { out = route; return true; });
    });
    call<DestinationMemory::StoreRouteARecord>(&DestinationMemory::StoreRouteA, [](auto&) {});
    DestinationMemoryId id = 0;
    ASSERT_TRUE(waitOnMain([&] {
        id = m_controller->storedRouteStatus().storedRouteId;
        return m_controller->storedRouteStatus().storeRouteStatus == Infos::StoreRouteStatus::OK;
    }));
    call<DestinationMemory::RequestStoredRoutesRecord>(&DestinationMemory::RequestStoredRoutes,
                                                      [](auto& r) { r.m_Argument.numElements = 20; });
    ASSERT_TRUE(waitOnMain([&] { return m_controller->storedRoutes().size() == 1; }));
    onMain([this] { m_controller->onStop(0); });
    const std::size_t errors = m_capture.count(qz::base::log::LEVEL_ERROR, " m_destStorageControl is invalid");
    call<DestinationMemory::RequestStoredRouteDetailsRecord>(&DestinationMemory::RequestStoredRouteDetails,
                                                            [&](auto& r) { r.m_Argument.routeId = id; });
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_ERROR, " m_destStorageControl is invalid"), errors + 1);
    onMain([&] { EXPECT_NE(m_controller->storedRouteInfo().id, id); });
}

TEST_F(DestinationMemoryControllerTest, ACalculatedRouteIsStoredListedCalculatedAgainRenamedAndRemoved) {
    seed(STORAGE_LAST, "last", 48.0);
    start();
    const BLRoute route = stored::threeWaypoints();
    onMain([&] {
        m_controller->setCalculatedRouteSource([&](BLRoute& out) { out = route; return true; });
    });
    std::size_t mark = storageCallMark();
    call<DestinationMemory::StoreRouteARecord>(&DestinationMemory::StoreRouteA, [](auto&) {});
    EXPECT_EQ(storageChangesSince(mark), (std::vector<std::string>{"addDestinationList(5,3,0x5)"}));
    DestinationMemoryId id = 0;
    ASSERT_TRUE(waitOnMain([&] {
        const auto status = m_controller->storedRouteStatus();
        id = status.storedRouteId;
        return status.storeRouteStatus == Infos::StoreRouteStatus::OK;
    }));
    EXPECT_EQ(id >> 32, 5u);
    // Calculable at once, before the HMI lists the stored routes.
    const auto atOnce = storedRoutePoints(id);
    ASSERT_EQ(atOnce.first.getNumberOfWaypoints(), 3u);
    EXPECT_EQ(atOnce.first.getWaypoints()[0].location.getStreetString(), "First Road");
    EXPECT_EQ(atOnce.second, BLRoute::ROUTE_CRITERION_AUTONOMOUS);
    call<DestinationMemory::RequestStoredRoutesRecord>(&DestinationMemory::RequestStoredRoutes,
                                                      [](auto& r) { r.m_Argument.numElements = 20; });
    // The route is named after its final destination, a bare coordinate's own text.
    const std::string finalName = stored::bare().getAddressString();
    ASSERT_TRUE(waitOnMain([&] {
        const auto routes = m_controller->storedRoutes();
        return routes.size() == 1 && routes[0].id == id;
    }));
    onMain([&] {
        EXPECT_EQ(m_controller->status().numberOfRoutes, 1u);
        const auto r = m_controller->storedRoutes()[0];
        EXPECT_EQ(r.name, finalName);
        ASSERT_EQ(r.waypointList.size(), 3u);
        EXPECT_EQ(r.waypointList[0].destination.name, storedDms(11.1, 48.1));
        EXPECT_EQ(r.waypointList[1].routeCriterion, qz::iface::mgr::com::quellor::navigation::RouteSettings::RouteCriterion::SHORT);
        EXPECT_EQ(r.waypointList[2].routeCriterion, qz::iface::mgr::com::quellor::navigation::RouteSettings::RouteCriterion::AUTONOMOUS);
    });

    // The route controller gets the waypoints back, each with its own criterion.
    onMain([&] {
        BLRoute out;
        bl::mgr::route::LocalRouteSettings settings;
        settings.routeCriterion = BLRoute::ROUTE_CRITERION_ECONOMIC;
        ASSERT_TRUE(m_controller->getStoredRoutePoints(id, out, settings, true));
        ASSERT_EQ(out.getNumberOfWaypoints(), 3u);
        EXPECT_EQ(out.getWaypoints()[0].location.getStreetString(), "First Road");
        EXPECT_EQ(out.getWaypoints()[0].settings.routeCriterion, BLRoute::ROUTE_CRITERION_FAST);
        EXPECT_EQ(out.getWaypoints()[1].settings.routeCriterion, BLRoute::ROUTE_CRITERION_SHORT);
        EXPECT_TRUE(out.getWaypoints()[2].flag);
        EXPECT_NEAR(out.getWaypoints()[2].location.getLatitude(), 48.3, 1e-6);
        EXPECT_EQ(settings.routeCriterion, BLRoute::ROUTE_CRITERION_AUTONOMOUS);

        // Ids that name no cached route leave the route as it was.
        for (DestinationMemoryId bad : std::vector<DestinationMemoryId>{
                 makeDestinationMemoryId(STORAGE_ROUTES, 99), 0x0000000700000001ull,
                 makeDestinationMemoryId(STORAGE_FAVOURITE, 1)}) {
            EXPECT_FALSE(m_controller->getStoredRoutePoints(bad, out, settings, false)) << std::hex << bad;
            EXPECT_EQ(out.getNumberOfWaypoints(), 3u);
        }
    });

    // Details: at once from the list, from the engine for a route outside it.
    call<DestinationMemory::RequestStoredRouteDetailsRecord>(&DestinationMemory::RequestStoredRouteDetails,
                                                            [&](auto& r) { r.m_Argument.routeId = id; });
    onMain([&] { EXPECT_EQ(m_controller->storedRouteInfo().id, id); });
    onMain([&] { m_controller->setCalculatedRouteSource([&](BLRoute& out) {
        out.clear();
        out.insertWaypoint(0, place("Second Road", 48.4, 11.4), {}, false);
        return true;
    }); });
    call<DestinationMemory::StoreRouteARecord>(&DestinationMemory::StoreRouteA, [](auto& r) { r.m_Argument.name = "Mine"; });
    DestinationMemoryId second = 0;
    ASSERT_TRUE(waitOnMain([&] {
        second = m_controller->storedRouteStatus().storedRouteId;
        return second != id && m_controller->status().numberOfRoutes == 2;
    }));
    // Only the first route in the window asked for.
    call<DestinationMemory::RequestStoredRoutesRecord>(&DestinationMemory::RequestStoredRoutes, [](auto& r) {
        r.m_Argument.numElements = 1;
        r.m_Argument.sortingAlgorithm = Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_DESC;
    });
    ASSERT_TRUE(waitOnMain([&] {
        const auto routes = m_controller->storedRoutes();
        return routes.size() == 1 && routes[0].name == "Mine";
    }));
    mark = storageCallMark();
    call<DestinationMemory::RequestStoredRouteDetailsRecord>(&DestinationMemory::RequestStoredRouteDetails,
                                                            [&](auto& r) { r.m_Argument.routeId = id; });
    const std::vector<std::string> asked = storageCallsSince(mark);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].substr(0, 33), "findByDestinationIdentifier(1,1,0");
    ASSERT_TRUE(waitOnMain([&] { return m_controller->storedRouteInfo().id == id; }));

    // Renaming and removing take ROUTES ids only; the others are left alone.
    mark = storageCallMark();
    const DestinationMemoryId last = makeDestinationMemoryId(STORAGE_LAST, 1);
    call<DestinationMemory::RenameStoredRouteRecord>(&DestinationMemory::RenameStoredRoute, [&](auto& r) {
        r.m_Argument.routeId = last;
        r.m_Argument.name = "no";
    });
    call<DestinationMemory::RemoveRouteRecord>(&DestinationMemory::RemoveRoute,
                                              [&](auto& r) { r.m_Argument.routeId = makeDestinationMemoryId(STORAGE_FAVOURITE, 1); });
    call<DestinationMemory::RenameStoredRouteRecord>(&DestinationMemory::RenameStoredRoute, [&](auto& r) {
        r.m_Argument.routeId = id;
        r.m_Argument.name = "Renamed";
    });
    EXPECT_EQ(storageChangesSince(mark),
              (std::vector<std::string>{"setEntryName(5," + std::to_string(id & 0xffffffffu) + ",0x5)"}));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, "can't rename route, wrong storage (LAST)"));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, " wrong storage id (FAVOURITE)"));
    call<DestinationMemory::RequestStoredRoutesRecord>(&DestinationMemory::RequestStoredRoutes, [](auto& r) {
        r.m_Argument.numElements = 10;
        r.m_Argument.sortingAlgorithm = Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_ASC;
    });
    ASSERT_TRUE(waitOnMain([&] {
        const auto routes = m_controller->storedRoutes();
        return routes.size() == 2 && routes[0].name == "Mine" && routes[1].name == "Renamed";
    }));

    mark = storageCallMark();
    call<DestinationMemory::RemoveRouteListRecord>(&DestinationMemory::RemoveRouteList,
                                                  [&](auto& r) { r.m_Argument.routeIdList = {id, last, second}; });
    EXPECT_EQ(storageChangesSince(mark),
              (std::vector<std::string>{"removeDestination(5,1,0x5000001)", "removeDestination(5,2,0x5000002)"}));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, "can't remove destination, wrong storage [LAST]"));
    ASSERT_TRUE(waitOnMain([&] { return m_controller->status().numberOfRoutes == 0 &&
                                        m_controller->elementCount(STORAGE_LAST) == 1; }));
    // The names the user gave and the places stay out of the log.
    for (const char* secret : {"Renamed", "Mine", "First Road", "Second Road"})
        for (int level = qz::base::log::LEVEL_FATAL; level <= qz::base::log::LEVEL_VERBOSE; ++level)
            EXPECT_FALSE(m_capture.contains(level, secret)) << secret << " at " << level;
}

TEST_F(DestinationMemoryControllerTest, NothingIsStoredWithoutARouteAndAFailedStoreIsAnError) {
    start();
    std::size_t mark = storageCallMark();
    // No route source, then one without a route.
    call<DestinationMemory::StoreRouteARecord>(&DestinationMemory::StoreRouteA, [](auto&) {});
    onMain([&] { m_controller->setCalculatedRouteSource([](BLRoute&) { return false; }); });
    call<DestinationMemory::StoreRouteARecord>(&DestinationMemory::StoreRouteA, [](auto&) {});
    call<DestinationMemory::ReplaceStoredRouteRecord>(&DestinationMemory::ReplaceStoredRoute,
                                                     [](auto& r) { r.m_Argument.routeId = makeDestinationMemoryId(STORAGE_ROUTES, 1); });
    EXPECT_EQ(storageChangesSince(mark), std::vector<std::string>{});
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, "route has no waypoints, not stored"));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, " route has no waypoints, can not replace"));
    onMain([&] {
        EXPECT_EQ(m_controller->storedRouteStatus().storeRouteStatus,
                  Infos::StoreRouteStatus::NOT_STARTED);
    });

    // The engine refuses the store: an error status, the counts untouched.
    control::scriptReply<ds::Deststorage>("addDestinationList", [](ds::Deststorage::IListener& l, pellium::Ticket t) {
        l.onAddDestinationListError(t, 2);
    });
    const BLRoute route = stored::threeWaypoints();
    onMain([&] { m_controller->setCalculatedRouteSource([&](BLRoute& out) { out = route; return true; }); });
    call<DestinationMemory::StoreRouteARecord>(&DestinationMemory::StoreRouteA, [](auto&) {});
    ASSERT_TRUE(waitOnMain([&] {
        return m_controller->storedRouteStatus().storeRouteStatus ==
               Infos::StoreRouteStatus::STORE_ROUTE_STATUS_ERROR;
    }));
    onMain([&] { EXPECT_EQ(m_controller->status().numberOfRoutes, 0u); });

    // The refused route is not taken for the next one stored.
    onMain([&] { m_controller->setCalculatedRouteSource([&](BLRoute& out) {
        out.clear();
        out.insertWaypoint(0, place("Second Road", 48.4, 11.4), {}, false);
        return true;
    }); });
    call<DestinationMemory::StoreRouteARecord>(&DestinationMemory::StoreRouteA, [](auto&) {});
    DestinationMemoryId id = 0;
    ASSERT_TRUE(waitOnMain([&] {
        id = m_controller->storedRouteStatus().storedRouteId;
        return m_controller->storedRouteStatus().storeRouteStatus == Infos::StoreRouteStatus::OK;
    }));
    const BLRoute second = storedRoutePoints(id).first;
    ASSERT_EQ(second.getNumberOfWaypoints(), 1u);
    EXPECT_EQ(second.getWaypoints()[0].location.getStreetString(), "Second Road");
}

TEST_F(DestinationMemoryControllerTest, AReplacedStoredRouteTakesTheCalculatedRouteAndItsFinalName) {
    start();
    const BLRoute route = stored::threeWaypoints();
    onMain([&] { m_controller->setCalculatedRouteSource([&](BLRoute& out) { out = route; return true; }); });
    call<DestinationMemory::StoreRouteARecord>(&DestinationMemory::StoreRouteA, [](auto& r) { r.m_Argument.name = "Old"; });
    ASSERT_TRUE(waitOnMain([&] { return m_controller->status().numberOfRoutes == 1; }));
    std::uint32_t destinationId = 0;
    onMain([&] { destinationId = static_cast<std::uint32_t>(m_controller->storedRouteStatus().storedRouteId); });
    onMain([&] { m_controller->setCalculatedRouteSource([&](BLRoute& out) {
        out.clear();
        out.insertWaypoint(0, place("New Road", 48.6, 11.6), {}, false);
        return true;
    }); });
    // The storage part of the id plays no part: the ROUTES entry of that number is replaced.
    const std::size_t mark = storageCallMark();
    call<DestinationMemory::ReplaceStoredRouteRecord>(&DestinationMemory::ReplaceStoredRoute, [&](auto& r) {
        r.m_Argument.routeId = makeDestinationMemoryId(STORAGE_LAST, destinationId);
    });
    EXPECT_EQ(storageChangesSince(mark),
              (std::vector<std::string>{"replaceDestination(5," + std::to_string(destinationId) + ",0,0x5)"}));
    ASSERT_TRUE(waitOnMain([&] {
        const auto routes = m_controller->storedRoutes();
        return routes.size() == 1 && routes[0].name == "DE, Town, New Road" && routes[0].waypointList.size() == 1;
    }));
}

TEST_F(DestinationMemoryControllerTest, StoredRouteRequestsLogDestinationIdsInHex) {
    start();
    onMain([&] { m_controller->setCalculatedRouteSource([&](BLRoute& out) {
        out.clear();
        out.insertWaypoint(0, place("New Road", 48.6, 11.6), {}, false);
        return true;
    }); });
    // 42 is not in the ROUTES window, so the details go to the engine.
    const DestinationMemoryId id = makeDestinationMemoryId(STORAGE_ROUTES, 42);
    call<DestinationMemory::RenameStoredRouteRecord>(&DestinationMemory::RenameStoredRoute, [&](auto& r) {
        r.m_Argument.routeId = id;
        r.m_Argument.name = "x";
    });
    call<DestinationMemory::ReplaceStoredRouteRecord>(&DestinationMemory::ReplaceStoredRoute,
                                                     [&](auto& r) { r.m_Argument.routeId = id; });
    call<DestinationMemory::RequestStoredRouteDetailsRecord>(&DestinationMemory::RequestStoredRouteDetails,
                                                            [&](auto& r) { r.m_Argument.routeId = id; });
    for (const char* line : {"<- MW RenameStoredRoute (routeId:50000002a name:'", "renaming route 2a",
                             "-> [PL:replaceDestination] (storageId=ROUTES, destId=2a, destinationName='",
                             " storageId:ROUTES, destinationId:2a",
                             "-> [PL:findByDestinationIdentifier] (storageIdList=ROUTES, destinationIdList=2a)"})
        EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, line)) << line;
}

TEST_F(DestinationMemoryControllerTest, WaypointsBecomeEngineLocationsWithTextDataAndCriterion) {
    start();
    onMain([&] {
        bl::mgr::common::BLRouteWaypoint named;
        named.location = place("First Road", 48.1, 11.1);
        const std::uint8_t data[] = {1, 2, 3};
        named.location.setLocationData(data, sizeof data);
        named.settings.routeCriterion = BLRoute::ROUTE_CRITERION_ECONOMIC;
        ds::Location engine = m_controller->toEngineLocation(named);
        EXPECT_EQ(engine.name, "DE, Town, First Road");
        EXPECT_EQ(engine.locationId, (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(engine.routeCriterion, 354);
        bl::mgr::common::BLLocation back;
        ASSERT_TRUE(m_controller->getLocationfromLocationInfoBlob(engine.locationInfoBlob, back));
        EXPECT_EQ(back.getStreetString(), "First Road");

        // No address: the coordinate as text; no engine data: an address of the coordinate.
        bl::mgr::common::BLRouteWaypoint bare;
        bare.location = stored::bare();
        bare.settings.routeCriterion = BLRoute::ROUTE_CRITERION_AUTONOMOUS;
        engine = m_controller->toEngineLocation(bare);
        EXPECT_EQ(engine.name, stored::bare().getAddressString());
        EXPECT_FALSE(engine.name.empty());
        std::vector<std::uint8_t> coordinate;
        BLDestinationMemoryController::makeCoordinateLocationData(qz::nav::geo::GeoPos(11.3, 48.3), coordinate);
        EXPECT_EQ(engine.locationId, coordinate);
        EXPECT_NEAR(engine.latitude, 48.3, 1e-6);
        EXPECT_EQ(engine.routeCriterion, 352);
        EXPECT_EQ(engine.routeOptions, (BLRoute::EngineRouteOptions{{403, 371}}));
    });
}

// After a store the address book is read again newest use first, so the list that follows the
// store (nobody asked for it) holds the new entry first; a list asked for by name comes by name.
TEST_F(DestinationMemoryControllerTest, TheListAfterAStoreIsNewestFirstAndAnAskedListIsSorted) {
    seed(STORAGE_FAVOURITE, "anton", 1);
    seed(STORAGE_FAVOURITE, "Berta", 2);
    start();
    onMain([&] {
        m_controller->setCurrentLocationSource([](bl::mgr::common::BLLocation& out) {
            out = place("Zed Road", 48.7, 11.7);
            return true;
        });
    });
    const std::size_t mark = storageCallMark();
    call<DestinationMemory::StoreEntryARecord>(&DestinationMemory::StoreEntryA, [](auto& r) {
        r.m_Argument.category = Infos::DestinationMemoryEntryCategory::ADDRESS_BOOK;
    });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 3; }));
    const auto calls = storageCallsSince(mark);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "getDestinationList(1,2,0,200,0x1)"), calls.end());
    onMain([this] { EXPECT_EQ(m_controller->storeStatus().storeEntryStatus, Infos::StoreEntryStatus::STATUS_OK); });
    EXPECT_EQ(favouriteNames(), (std::vector<std::string>{"desc Zed Road", "Berta", "anton"}));
    requestFavourites(Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_ASC);
    ASSERT_TRUE(waitOnMain([this] {
        const auto& list = m_controller->entryList().destinationMemoryEntryList.entryList;
        return !list.empty() && list.front().destination.name == "anton";
    }));
    EXPECT_EQ(favouriteNames(), (std::vector<std::string>{"anton", "Berta", "desc Zed Road"}));
}

TEST_F(DestinationMemoryControllerTest, TheLocationBeingEnteredIsStoredUnderTheCategory) {
    start();
    bool entering = false;
    onMain([&] {
        m_controller->setCurrentLocationSource([&](bl::mgr::common::BLLocation& out) {
            if (entering) out = place("Entered Road", 48.7, 11.7);
            return entering;
        });
    });
    struct Case {
        Infos::DestinationMemoryEntryCategory category;
        bool entering;
        std::vector<std::string> changes;
    };
    using C = Infos::DestinationMemoryEntryCategory;
    const std::vector<Case> cases = {
        // Nothing entered: nothing stored (an address-book store says so).
        {C::ADDRESS_BOOK, false, {}},
        // The address book looks for the entry first; the engine's answer stores it.
        {C::ADDRESS_BOOK, true, {"find(1)", "addDestination(1,1,0x1)"}},  // find's token left out
        {C::ADDRESS_GADGET, true, {}},
        // The last start is stored at once.
        {C::LAST_START, true, {"addDestination(3,1,0x3)"}},
    };
    for (const Case& c : cases) {
        entering = c.entering;
        const std::size_t mark = storageCallMark();
        EXPECT_EQ(call<DestinationMemory::StoreEntryARecord>(&DestinationMemory::StoreEntryA,
                                                             [&](auto& r) { r.m_Argument.category = c.category; }),
                  DestinationMemory::StoreEntryARecord::STATUS_RESULT);
        if (c.changes.size() > 1) {
            ASSERT_TRUE(waitOnMain([&] { return storageChangesSince(mark).size() == c.changes.size(); }));
        }
        std::vector<std::string> changes = storageChangesSince(mark);
        for (std::string& change : changes)
            if (change.compare(0, 5, "find(") == 0) change = change.substr(0, change.find(',')) + ")";
        EXPECT_EQ(changes, c.changes) << static_cast<int>(c.category);
        if (!c.entering) {
            onMain([&] { EXPECT_EQ(m_controller->storeStatus().storeEntryStatus, Infos::StoreEntryStatus::STATUS_ERROR); });
        }
    }
    ASSERT_TRUE(waitOnMain([this] { return m_controller->elementCount(STORAGE_FAVOURITE) == 1 &&
                                           m_controller->elementCount(STORAGE_LASTSTART) == 1; }));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, " no current location to store"));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, "[favorite] unsupported addressbook category: 3"));
}

namespace {

namespace destinationinfo = bl::mgr::proto::destinationmemory::destinationinfo;
namespace warning = pellium::warning;
using Sound = Infos::DestinationMemorySound;

destinationinfo::DestinationInfo withSound(destinationinfo::DestinationSound sound, int distance,
                                           std::uint32_t direction = 0, bool directionValid = false) {
    destinationinfo::DestinationInfo info;
    info.set_sound(sound);
    info.set_distance(static_cast<destinationinfo::DestinationWarningDistance>(distance));
    info.set_direction(direction);
    info.set_directionvalid(directionValid);
    return info;
}

// The safety controller as the destination memory sees it: what it was asked, in order.
class RecordingSafety : public bl::mgr::safety::IBLSafetyController {
public:
    void startWrongWayWarning() override {}
    void stopWrongWayWarning() override {}
    void setWrongWayDrivingFlag() override {}
    void clearWrongWayDrivingFlag() override {}
    void resetWrongWayActive() override {}
    bl::mgr::safety::LocalSafetySettings::SafetySettings getSafetySettings() override { return {}; }
    void registerWarning() override {
        ++registrations;
        if (answerAtOnce != nullptr) answerAtOnce->onRegisterWarning(true);
    }
    void addCustomHotspot(const warning::CustomHotspotData& hotspot, std::uint32_t token) override {
        added.push_back({token, hotspot});
    }
    void updateCustomHotspot(std::uint64_t warningId, const warning::CustomHotspotData&, int) override {
        updated.push_back(warningId);
    }
    void removeCustomHotspot(const std::vector<std::uint64_t>& warningIds, int) override {
        removed.push_back(warningIds);
    }
    int registrations = 0;
    // Answers the registration while it is being asked for.
    bl::mgr::safety::ICustomHotspotClient* answerAtOnce = nullptr;
    std::vector<std::pair<std::uint32_t, warning::CustomHotspotData>> added;
    std::vector<std::uint64_t> updated;
    std::vector<std::vector<std::uint64_t>> removed;
};

}  // namespace

TEST_F(DestinationMemoryControllerTest, EverySoundHasItsFileBelowTheConfiguredFolder) {
    struct Case {
        const char* configuration;
        std::string melody;
    } cases[] = {
        {"", "/melody.mp3"},
        {"[IVI]\naddress_book_sound_path=/usr/share/sounds\n", "/usr/share/sounds/melody.mp3"},
        // Taken as written: a folder that ends with a slash gives two.
        {"[IVI]\naddress_book_sound_path=/snd/\n", "/snd//melody.mp3"},
    };
    for (const Case& c : cases) {
        if (m_controller) onMain([this] { m_controller->onStop(0); });
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(c.configuration);
        start();
        onMain([&] {
            const auto paths = m_controller->mediaPaths();
            ASSERT_EQ(paths.size(), 13u);
            const std::string base = c.melody.substr(0, c.melody.size() - std::string("/melody.mp3").size());
            EXPECT_EQ(paths.front().sound, Sound::CHIMENON);
            EXPECT_EQ(paths.front().addressbookMediaPath, base + "/chimeon.mp3");
            EXPECT_EQ(paths[1].sound, Sound::MELODY);
            EXPECT_EQ(paths[1].addressbookMediaPath, c.melody);
            EXPECT_EQ(paths[6].addressbookMediaPath, base + "/churchbell.mp3");
            EXPECT_EQ(paths.back().sound, Sound::SCRATCH);
            EXPECT_EQ(paths.back().addressbookMediaPath, base + "/scratch.mp3");
            EXPECT_EQ(m_controller->soundFilePath(Sound::HORN), base + "/horn.mp3");
            EXPECT_EQ(m_controller->soundFilePath(Sound::NONE), "");
            EXPECT_EQ(m_controller->soundFilePath(Sound::SIZEOF), "");
        });
    }
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "Invalid DestinationMemoryInfos::Sound value: 14"));
    // Without an engine the sounds are there all the same.
    onMain([this] {
        TestController alone(qz::core::ResourcesBinder(&m_model, m_main), nullptr, nullptr);
        alone.onStart();
        EXPECT_EQ(alone.mediaPaths().size(), 13u);
        alone.onStop(0);
    });
}

TEST_F(DestinationMemoryControllerTest, AHotspotIsApproachedFromItsDirectionOrFromAnywhere) {
    start();
    struct Case {
        std::uint16_t direction;
        bool valid;
        std::int32_t distance;
        double main, left, right;
        std::uint32_t metres;
    } cases[] = {
        {0, true, 50, 0, 90, 270, 50},
        {90, true, 100, 90, 180, 360, 100},
        {180, true, 300, 180, 270, 90, 300},
        {270, true, 500, 270, 0, 180, 500},
        {45, false, 300, 0, 180, 180, 300},
        // Not one of the four distances: still a hotspot, at distance 0.
        {90, true, 42, 90, 180, 360, 0},
    };
    ds::Location where;
    where.latitude = 48.1;
    where.longitude = 11.6;
    onMain([&] {
        for (const Case& c : cases) {
            const warning::CustomHotspotData h =
                m_controller->makeCustomHotspotData({where}, c.direction, c.valid, c.distance);
            EXPECT_EQ(h.HotspotKind, 1);
            EXPECT_EQ(h.GeoPosData.latitude, 48.1);
            EXPECT_EQ(h.GeoPosData.longitude, 11.6);
            EXPECT_EQ(h.MainHeading, c.main) << c.direction;
            EXPECT_EQ(h.LeftHeading, c.left) << c.direction;
            EXPECT_EQ(h.RightHeading, c.right) << c.direction;
            EXPECT_EQ(h.Distance, c.metres) << c.distance;
            EXPECT_TRUE(h.LocationId.empty());
        }
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, " unknown HMI distance, cannot convert"));
}

TEST_F(DestinationMemoryControllerTest, EntriesWithASoundBecomeHotspotsThatFollowTheirSound) {
    seedWithInfo(STORAGE_FAVOURITE, "horn", 1, withSound(destinationinfo::DESTINATION_SOUND_HORN, 300, 90, true));
    seedWithInfo(STORAGE_FAVOURITE, "quiet", 2, withSound(destinationinfo::DESTINATION_SOUND_NONE, 50));
    seedWithInfo(STORAGE_HOME, "home", 3, withSound(destinationinfo::DESTINATION_SOUND_DOG, 100));
    RecordingSafety safety;
    start([&](TestController& c) { c.setSafetyController(&safety); });
    std::map<double, DestinationMemoryId> ids;
    onMain([&] {
        EXPECT_EQ(safety.registrations, 1);
        for (StorageId storage : {STORAGE_FAVOURITE, STORAGE_HOME}) {
            TestController::DestinationEntry entry;
            for (std::uint32_t i = 0; storage == STORAGE_FAVOURITE && m_controller->getAddressbookEntryByIndex(i, entry); ++i)
                ids[entry.locationList.front().latitude] = makeDestinationMemoryId(storage, entry.destinationId);
        }
        // The registration's answer registers the cached entries that have a sound.
        m_controller->onRegisterWarning(true);
        ASSERT_EQ(safety.added.size(), 2u);
        const auto& horn = safety.added.front();
        EXPECT_EQ(horn.first, toCompactId(ids[1]));
        EXPECT_EQ(horn.second.Distance, 300u);
        EXPECT_EQ(horn.second.MainHeading, 90);
        EXPECT_EQ(horn.second.LeftHeading, 180);
        EXPECT_EQ(horn.second.RightHeading, 360);
        EXPECT_EQ(horn.second.GeoPosData.latitude, 1);
        EXPECT_EQ(safety.added.back().second.GeoPosData.latitude, 3);  // HOME's dog
        m_controller->onAddCustomHotspot(77, true, horn.first);
        m_controller->onAddCustomHotspot(0, false, safety.added.back().first);
        m_controller->onAddCustomHotspot(79, true, 0x01000999);  // never asked for

        Sound sound = Sound::NONE;
        std::string path = "untouched";
        EXPECT_TRUE(m_controller->getSound(77, sound, path));
        EXPECT_EQ(sound, Sound::HORN);
        EXPECT_EQ(path, "/horn.mp3");
        sound = Sound::CAT;
        EXPECT_FALSE(m_controller->getSound(78, sound, path));
        EXPECT_EQ(sound, Sound::CAT);
        EXPECT_EQ(path, "/horn.mp3");
        EXPECT_EQ(m_controller->customHotspotCount(), 1u);
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, " could not match PL response with associated request"));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, " hotspot has NOT been added in PL"));
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, " unexpected: WarningId not found"));

    auto modify = [&](DestinationMemoryId id, Sound sound, Infos::WarningDistance distance) {
        call<DestinationMemory::ModifyEntryAttributesRecord>(&DestinationMemory::ModifyEntryAttributes, [&](auto& r) {
            r.m_Argument.entryId = id;
            r.m_Argument.destinationAttributesInfo.name = "renamed";
            r.m_Argument.destinationAttributesInfo.sound = sound;
            r.m_Argument.destinationAttributesInfo.distance = distance;
        });
    };
    // A new distance updates the hotspot; no sound removes it, and its sound is gone with it.
    modify(ids[1], Sound::HORN, Infos::WarningDistance::FIVE_HUNDRED_METERS);
    ASSERT_TRUE(waitOnMain([&] { return safety.updated.size() == 1; }));
    modify(ids[1], Sound::NONE, Infos::WarningDistance::FIFTY_METERS);
    ASSERT_TRUE(waitOnMain([&] { return safety.removed.size() == 1; }));
    onMain([&] {
        EXPECT_EQ(safety.updated, std::vector<std::uint64_t>{77});
        EXPECT_EQ(safety.removed.front(), std::vector<std::uint64_t>{77});
        Sound sound = Sound::NONE;
        std::string path;
        EXPECT_FALSE(m_controller->getSound(77, sound, path));
    });
    // A sound for the quiet entry registers it; cleared again before the engine answered, the
    // late answer finds nothing to complete and takes the hotspot back from the engine.
    modify(ids[2], Sound::CAT, Infos::WarningDistance::HUNDRED_METERS);
    ASSERT_TRUE(waitOnMain([&] { return safety.added.size() == 3; }));
    onMain([&] {
        EXPECT_EQ(safety.added.back().first, toCompactId(ids[2]));
        EXPECT_EQ(safety.added.back().second.Distance, 100u);
    });
    modify(ids[2], Sound::NONE, Infos::WarningDistance::FIFTY_METERS);
    ASSERT_TRUE(waitOnMain([&] { return m_capture.contains(qz::base::log::LEVEL_DEBUG, " hotspot not registered yet, removed once the engine has answered"); }));
    onMain([&] {
        EXPECT_EQ(safety.removed.size(), 1u);
        m_controller->onAddCustomHotspot(80, true, toCompactId(ids[2]));
        EXPECT_EQ(m_controller->customHotspotCount(), 0u);
        ASSERT_EQ(safety.removed.size(), 2u);
        EXPECT_EQ(safety.removed.back(), std::vector<std::uint64_t>{80});
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, " unexpected: HMI id not found, cannot insert warningId"));
    // Names and places stay out of the log here too.
    EXPECT_FALSE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "horn'"));
    EXPECT_FALSE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "48.1"));
    onMain([&] { m_controller->setSafetyController(nullptr); });
}

// The hotspot update writes the entry the engine found in two lines after a single blank each;
// the entry detail lines elsewhere (here the favourite lookup's, which names the entry handed in
// when the lookup fails) keep their two and three blanks.
TEST_F(DestinationMemoryControllerTest, TheHotspotUpdateWritesItsEntryAfterASingleBlank) {
    start();
    ds::DestinationEntry found;
    found.storageId = STORAGE_FAVOURITE;
    found.destinationId = 7;
    found.destinationName = "Cafe";
    found.accessTag = 5;
    found.usagecount = 2;
    found.userListIndex = 3;
    found.groupID = 4;
    found.iconID = 6;
    found.locationList.resize(1);
    found.accessTime = 0;
    found.storageTime = 86400;
    const std::string tail =
        "accessTag=5, usagecount=2, userListIndex=3, groupID=4, iconID=6, locationList.size=1, "
        "accessTime='1970-01-01 00:00:00', storageTime='1970-01-02 00:00:00', destinationInfoBlobData.size=0";
    const std::string head = "storageId=FAVOURITE, destinationId=7, destinationName='<4 bytes>', ";
    control::scriptReply<ds::Deststorage>("findByDestinationIdentifier",
                                          [found](ds::Deststorage::IListener& l, pellium::Ticket t) {
                                              l.onFindByDestinationIdentifier(t, {found});
                                          });
    call<DestinationMemory::ModifyEntryAttributesRecord>(&DestinationMemory::ModifyEntryAttributes, [&](auto& r) {
        r.m_Argument.entryId = makeDestinationMemoryId(STORAGE_FAVOURITE, 7);
        r.m_Argument.destinationAttributesInfo.name = "renamed";
    });
    ASSERT_TRUE(waitOnMain([&] {
        return m_capture.has(qz::base::log::LEVEL_DEBUG,
                             " onFindByDestinationIdentifier (ModifyEntryAttributes): updateWarningInformation");
    }));
    onMain([&] {
        TestController::DestinationEntry out = found;
        EXPECT_FALSE(m_controller->getAddressbookEntryByIndex(100, out));
    });
    const struct {
        const char* what;
        std::string first, second;
    } cases[] = {
        {"hotspot update", " " + head, " " + tail},
        {"entry detail lines", "  " + head, "   " + tail},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, c.first), 1u) << c.what;
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, c.second), 1u) << c.what;
    }
}

TEST_F(DestinationMemoryControllerTest, RemovedAndClearedEntriesTakeTheirHotspotsAlong) {
    seedWithInfo(STORAGE_FAVOURITE, "one", 1, withSound(destinationinfo::DESTINATION_SOUND_CAT, 50));
    seedWithInfo(STORAGE_FAVOURITE, "two", 2, withSound(destinationinfo::DESTINATION_SOUND_DOG, 50));
    seedWithInfo(STORAGE_HOME, "home", 3, withSound(destinationinfo::DESTINATION_SOUND_WAVE, 50));
    RecordingSafety safety;
    // Answered before the storages have been read: the hotspots come once they all are.
    start([&](TestController& c) {
        c.setSafetyController(&safety);
        safety.answerAtOnce = &c;
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, " storages are being read, CustomHotspotData is added after the scan"));
    std::map<double, std::uint32_t> tokens;
    onMain([&] {
        ASSERT_EQ(safety.added.size(), 3u);
        std::uint64_t warningId = 100;
        for (const auto& added : safety.added) {
            tokens[added.second.GeoPosData.latitude] = added.first;
            m_controller->onAddCustomHotspot(++warningId, true, added.first);
        }
    });
    const DestinationMemoryId one = makeDestinationMemoryId(STORAGE_FAVOURITE, tokens[1] & 0xFFFFFF);
    call<DestinationMemory::RemoveEntryRecord>(&DestinationMemory::RemoveEntry,
                                               [&](auto& r) { r.m_Argument.entryId = {one}; });
    ASSERT_TRUE(waitOnMain([&] { return safety.removed.size() == 1; }));
    call<DestinationMemory::RemoveAllEntriesRecord>(&DestinationMemory::RemoveAllEntries, [&](auto& r) {
        r.m_Argument.category = Infos::DestinationMemoryEntryCategory::ADDRESS_BOOK;
    });
    ASSERT_TRUE(waitOnMain([&] { return safety.removed.size() == 2; }));
    onMain([&] {
        const std::uint64_t first = safety.added.front().second.GeoPosData.latitude == 1 ? 101 : 102;
        EXPECT_EQ(safety.removed.front(), std::vector<std::uint64_t>{first});
        EXPECT_EQ(safety.removed.back(), std::vector<std::uint64_t>{first == 101 ? 102u : 101u});
        // HOME's hotspot stays; its sound is still there for the warning.
        EXPECT_EQ(m_controller->customHotspotCount(), 1u);
        Sound sound = Sound::NONE;
        std::string path;
        EXPECT_TRUE(m_controller->getSound(103, sound, path));
        EXPECT_EQ(sound, Sound::WAVE);
        m_controller->setSafetyController(nullptr);
    });
}

// The head unit's middleware link: the favourites it is handed and who listens to it.
class RecordingMiddleware : public bl::mgr::mw::NullNavMiddleware {
public:
    void registerNavMiddlewareListener(bl::mgr::mw::INavMiddlewareListener* l) override { listeners.insert(l); }
    void unregisterNavMiddlewareListener(bl::mgr::mw::INavMiddlewareListener* l) override { listeners.erase(l); }
    bool isConnected() const override { return connected; }
    void setFavoriteInfo(const std::vector<FavoriteInfo>& favourites) override { sent.push_back(favourites); }

    bool connected = false;
    std::vector<std::vector<FavoriteInfo>> sent;
    std::set<bl::mgr::mw::INavMiddlewareListener*> listeners;
};

// The controller listens to the middleware while it runs, from its start to its stop.
TEST_F(DestinationMemoryControllerTest, TheMiddlewareIsListenedToFromStartToStop) {
    RecordingMiddleware middleware;
    onMain([&] {
        m_controller.reset(new TestController(qz::core::ResourcesBinder(&m_model, m_main), &m_factory, nullptr));
        m_controller->setNavMiddleware(&middleware);
        EXPECT_TRUE(middleware.listeners.empty());
        m_controller->onStart();
        EXPECT_EQ(middleware.listeners.count(m_controller.get()), 1u);
    });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->getInitState() == TestController::OPERABLE; }));
    onMain([&] {
        m_controller->onStop(0);
        EXPECT_TRUE(middleware.listeners.empty());
        // A start after a stop listens again.
        m_controller->onStart();
        EXPECT_EQ(middleware.listeners.count(m_controller.get()), 1u);
        m_controller->onStop(0);
        m_controller->setNavMiddleware(nullptr);
    });
}

TEST_F(DestinationMemoryControllerTest, TheMiddlewareGetsTheFirstSixSingleLocationFavourites) {
    seed(STORAGE_FAVOURITE, "route-like", 48.0, 2);
    for (int i = 0; i < 10; ++i) seed(STORAGE_FAVOURITE, "fav" + std::to_string(i), 48.0);
    RecordingMiddleware middleware;
    bool& connected = middleware.connected;
    std::vector<std::vector<TestController::FavoriteInfo>>& sent = middleware.sent;
    start([&](TestController& c) { c.setNavMiddleware(&middleware); });
    onMain([&] {
        // The scan's favourites go out and are kept, also while the middleware is not there.
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent.front().size(), 6u);
        for (const auto& f : sent.front()) {
            EXPECT_NE(f.name, "route-like");
            EXPECT_EQ(f.seqNO, 0);
            // On the engine's grid: never above the stored value, less than a unit below.
            EXPECT_LE(f.latitude, 48.0);
            EXPECT_GT(f.latitude, 48.0 - 8.4e-8);
            EXPECT_LE(f.longtitude, 11.0);
            EXPECT_GT(f.longtitude, 11.0 - 8.4e-8);
        }
        EXPECT_EQ(m_controller->keptFavourites().size(), 6u);
        m_controller->onConnectOutside();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent.back().size(), 6u);
    });
    // Later lists reach the middleware only while it is connected, and are not kept.
    requestFavourites(Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_ASC);
    ASSERT_TRUE(waitOnMain([this] { return !m_controller->entryList().destinationMemoryEntryList.entryList.empty(); }));
    onMain([&] { EXPECT_EQ(sent.size(), 2u); connected = true; });
    call<DestinationMemory::RequestEntryListRecord>(&DestinationMemory::RequestEntryList, [&](auto& r) {
        r.m_Argument.category = Infos::DestinationMemoryEntryCategory::ADDRESS_BOOK;
        r.m_Argument.numElements = 2;
    });
    ASSERT_TRUE(waitOnMain([&] { return sent.size() == 3; }));
    onMain([&] {
        EXPECT_EQ(sent.back().size(), 2u);
        EXPECT_EQ(m_controller->keptFavourites().size(), 6u);
        m_controller->onStop(0);
        m_controller->setNavMiddleware(nullptr);
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "[favorite] !!!!! connection failed and m_NaviStartFavoriteInfos is false"));
}

// A scan broken off by a failed window has not finished the start: the favourites of a later
// list are still kept for the middleware and handed to it although it is not connected.
TEST_F(DestinationMemoryControllerTest, AfterABrokenOffScanLaterFavouritesAreStillKept) {
    seed(STORAGE_FAVOURITE, "fav", 48.0);
    RecordingMiddleware middleware;
    control::scriptReply<ds::Deststorage>(
        "getDestinationList", [](ds::Deststorage::IListener& l, pellium::Ticket t) { l.onGetDestinationListError(t, "busy"); });
    start([&](TestController& c) { c.setNavMiddleware(&middleware); });
    onMain([&] {
        EXPECT_TRUE(middleware.sent.empty());
        EXPECT_TRUE(m_controller->keptFavourites().empty());
    });
    requestFavourites(Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_ASC);
    ASSERT_TRUE(waitOnMain([&] { return !middleware.sent.empty(); }));
    onMain([&] {
        EXPECT_EQ(middleware.sent.back().size(), 1u);
        EXPECT_EQ(m_controller->keptFavourites().size(), 1u);
        m_controller->onStop(0);
        m_controller->setNavMiddleware(nullptr);
    });
}

TEST_F(DestinationMemoryControllerTest, AddressBookEntriesAreShownOnTheMap) {
    destinationinfo::DestinationInfo shown;
    shown.set_showonmap(true);
    shown.set_iconid(0x12345);
    seedWithInfo(STORAGE_FAVOURITE, "shown", 1, shown, 0x100111);
    seedWithInfo(STORAGE_FAVOURITE, "hidden", 2, destinationinfo::DestinationInfo(), 0x100112);
    seedWithInfo(STORAGE_HOME, "home", 3, destinationinfo::DestinationInfo(), 0x100100);
    struct Icon {
        std::string kind;
        double latitude;
        double altitude;
        std::uint64_t id;
        std::uint32_t type;
    };
    std::vector<Icon> icons;
    start([&](TestController& c) {
        c.setMapIcons({[&](double lat, double, double alt, std::uint64_t id, std::uint32_t type) {
                           icons.push_back({"icon", lat, alt, id, type});
                       },
                       [&](double lat, double, double alt, std::uint64_t id, std::uint32_t type) {
                           icons.push_back({"favourite", lat, alt, id, type});
                       },
                       [&](std::uint64_t id) { icons.push_back({"remove", 0, 0, id, 0}); },
                       [&](std::uint64_t id) { icons.push_back({"remove favourite", 0, 0, id, 0}); }});
    });
    // The icon lines that begin with the lead: the scan indents them under its entry lines, a
    // changed entry writes its own flush left.
    auto iconLines = [&](const std::string& lead) {
        const std::string start = lead + "-> BL showIcon (lat=";
        std::vector<std::string> out;
        for (const std::string& text : m_capture.texts(qz::base::log::LEVEL_DEBUG))
            if (text.compare(0, start.size(), start) == 0) out.push_back(text);
        return out;
    };
    TestController::DestinationEntry entry;
    onMain([&] {
        // The scan shows the entries that ask for it.
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(iconLines("   ").size(), 1u);
        EXPECT_TRUE(iconLines("").empty());
        for (std::uint32_t i = 0; m_controller->getAddressbookEntryByIndex(i, entry); ++i)
            if (entry.locationList.front().latitude == 1) break;
        EXPECT_EQ(icons.front().kind, "icon");
        EXPECT_EQ(icons.front().latitude, 1);
        EXPECT_EQ(icons.front().altitude, 0);
        EXPECT_EQ(icons.front().id, mapIconId(STORAGE_FAVOURITE, entry.destinationId, 0x12345));
        EXPECT_EQ(icons.front().type, 0x12345u + 101);
        icons.clear();
        m_controller->requestMapIconList(STORAGE_FAVOURITE, 0, 200, 0);
        m_controller->requestMapIconList(STORAGE_HOME, 0, 1, 0);
    });
    ASSERT_TRUE(waitOnMain([&] { return icons.size() == 3; }));
    onMain([&] {
        std::map<double, Icon> byLatitude;
        for (const Icon& icon : icons) byLatitude[icon.latitude] = icon;
        EXPECT_EQ(byLatitude[1].kind, "favourite");
        EXPECT_EQ(byLatitude[1].id, 0x100111u);
        EXPECT_EQ(byLatitude[1].type, 4u);
        EXPECT_EQ(byLatitude[2].id, 0x100112u);
        EXPECT_EQ(byLatitude[3].kind, "icon");
        EXPECT_EQ(byLatitude[3].id, 0x100100u);
        EXPECT_EQ(byLatitude[3].type, 2u);
        icons.clear();
    });
    const DestinationMemoryId shownId = makeDestinationMemoryId(STORAGE_FAVOURITE, entry.destinationId);
    auto modify = [&](std::uint64_t iconId) {
        call<DestinationMemory::ModifyEntryAttributesRecord>(&DestinationMemory::ModifyEntryAttributes, [&](auto& r) {
            r.m_Argument.entryId = shownId;
            r.m_Argument.destinationAttributesInfo.name = "shown";
            r.m_Argument.destinationAttributesInfo.showOnMap = true;
            r.m_Argument.destinationAttributesInfo.iconId = iconId;
        });
    };
    // The same flag and icon: the map is left alone; a new icon replaces the old one.
    modify(0x12345);
    ASSERT_TRUE(waitOnMain([&] { return m_capture.contains(qz::base::log::LEVEL_DEBUG, " icon parameters have not changed"); }));
    modify(6);
    ASSERT_TRUE(waitOnMain([&] { return icons.size() == 2; }));
    onMain([&] {
        EXPECT_EQ(icons[0].kind, "remove");
        EXPECT_EQ(icons[0].id, mapIconId(STORAGE_FAVOURITE, entry.destinationId, 0x12345));
        EXPECT_EQ(icons[1].kind, "icon");
        EXPECT_EQ(icons[1].id, mapIconId(STORAGE_FAVOURITE, entry.destinationId, 6));
        EXPECT_EQ(icons[1].type, 107u);
        icons.clear();
        char idText[64];
        std::snprintf(idText, sizeof idText, ", id=%llx, externalIconType=107)",
                      static_cast<unsigned long long>(mapIconId(STORAGE_FAVOURITE, entry.destinationId, 6)));
        const std::vector<std::string> changed = iconLines("");
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_NE(changed.front().find(idText), std::string::npos) << changed.front();
    });
    // Once the changed entry has been read again (its new icon id in the cache)...
    ASSERT_TRUE(waitOnMain([&] {
        for (const auto& e : m_controller->entryList().destinationMemoryEntryList.entryList)
            if (e.id == shownId && e.attributes.iconId == 6) return true;
        return false;
    }));
    // ...a removed favourite takes its icons along; an entry outside the address book is not
    // removed here.
    const std::size_t mark = storageCallMark();
    call<DestinationMemory::RemoveEntryRecord>(&DestinationMemory::RemoveEntry, [&](auto& r) {
        r.m_Argument.entryId = {makeDestinationMemoryId(STORAGE_LAST, 1), shownId};
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, " can't remove destination, wrong storage [LAST]"));
    EXPECT_EQ(storageChangesSince(mark).size(), 1u);
    onMain([&] {
        ASSERT_EQ(icons.size(), 2u);
        // The change gave the entry its new icon id.
        EXPECT_EQ(icons[0].kind, "remove favourite");
        EXPECT_EQ(icons[0].id, 6u);
        EXPECT_EQ(icons[1].kind, "remove");
        icons.clear();
        // A new favourite shows its icon, one above the highest seen.
        m_controller->storeFavouriteDestination(place("New Road", 4, 11));
    });
    ASSERT_TRUE(waitOnMain([&] { return icons.size() == 1; }));
    onMain([&] {
        EXPECT_EQ(icons[0].kind, "favourite");
        // At the stored coordinate, on the positions' grid.
        EXPECT_EQ(icons[0].latitude, qz::nav::geo::GeoPos(11, 4).getLatitude());
        EXPECT_EQ(icons[0].id, 0x100113u);
        icons.clear();
    });
    // Clearing the address book takes every favourite icon listed or stored (the removed entry's
    // was listed under its old id).
    call<DestinationMemory::RemoveAllEntriesRecord>(&DestinationMemory::RemoveAllEntries, [&](auto& r) {
        r.m_Argument.category = Infos::DestinationMemoryEntryCategory::ADDRESS_BOOK;
    });
    onMain([&] {
        std::vector<std::uint64_t> removed;
        for (const Icon& icon : icons) {
            EXPECT_EQ(icon.kind, "remove favourite");
            removed.push_back(icon.id);
        }
        std::sort(removed.begin(), removed.end());
        EXPECT_EQ(removed, (std::vector<std::uint64_t>{0x100111, 0x100112, 0x100113}));
        m_controller->setMapIcons({});
    });
}

// A map-icon list answered after the scan shows its icons and goes through the HMI list
// preparation like any answer, but no attribute carries it: the HMI never asked for it.
TEST_F(DestinationMemoryControllerTest, AMapIconListAfterTheScanIsPreparedButNotPublished) {
    seed(STORAGE_FAVOURITE, "kept", 1);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> favouriteIcons;
    start([&](TestController& c) {
        c.setMapIcons({nullptr,
                       [&](double, double, double, std::uint64_t id, std::uint32_t type) {
                           favouriteIcons.push_back({id, type});
                       },
                       nullptr, nullptr});
    });
    requestFavourites(Infos::SortingAlgorithm::ALPHABETICAL_BY_NAME_ASC);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->entryList().destinationMemoryEntryList.entryList.size() == 1; }));

    // An address-book entry without groups, one without a location and a last destination.
    std::vector<ds::DestinationEntry> answer(3);
    answer[0].storageId = STORAGE_FAVOURITE;
    answer[0].destinationId = 41;
    answer[0].destinationName = "icon";
    answer[0].iconID = 0x100120;
    answer[0].locationList.resize(1);
    answer[1].storageId = STORAGE_FAVOURITE;
    answer[1].destinationId = 42;
    answer[2].storageId = STORAGE_LAST;
    answer[2].destinationId = 43;
    answer[2].locationList.resize(1);
    std::size_t mark = 0;
    onMain([&] {
        mark = m_capture.lines().size();
        static_cast<ds::Deststorage::IListener&>(*m_controller)
            .onGetDestinationList(reinterpret_cast<pellium::Ticket>(MAP_ICON_TOKEN), answer);
    });
    const std::vector<qztest::LogLine> all = m_capture.lines();
    const std::vector<qztest::LogLine> lines(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
    auto count = [&](int level, const std::string& text, bool prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const qztest::LogLine& l) {
            return l.m_Level == level && (prefix ? l.m_Text.compare(0, text.size(), text) == 0 : l.m_Text == text);
        });
    };
    using qz::base::log::LEVEL_DEBUG;
    using qz::base::log::LEVEL_WARN;
    const struct {
        int level;
        const char* text;
        bool prefix;
        long times;
    } expected[] = {
        {LEVEL_DEBUG, "[favorite] preparing HMI list for PL storageId ", true, 1},
        {LEVEL_DEBUG, " DestinationEntry: storageId=", true, 3},
        {LEVEL_WARN, " entry does not have a location", false, 1},
        {LEVEL_WARN, " attributes valid, but attributes.groupList.size=0, adding group 'NONE' to list", false, 1},
        // In a list this is every last destination's case: written at debug level.
        {LEVEL_DEBUG,
         " WORKAROUND (to avoid unhandled exception in HMI): attributes not valid (attributes.groupList.size=0), "
         "adding group 'NONE' to list nevertheless",
         false, 1},
        // Nothing goes out to the HMI.
        {LEVEL_DEBUG, "[favorite] -> MW", true, 0},
        {LEVEL_DEBUG, "-> MW", true, 0},
    };
    for (const auto& e : expected) EXPECT_EQ(count(e.level, e.text, e.prefix), e.times) << e.text;
    onMain([&] {
        // The favourite with a location is on the map; the lists keep what was asked for.
        EXPECT_EQ(favouriteIcons, (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{0x100120, 4}}));
        EXPECT_EQ(m_controller->entryList().storageId, Infos::StorageId::STORAGEID_FAVOURITE);
        m_controller->setMapIcons({});
    });
    EXPECT_EQ(favouriteNames(), std::vector<std::string>{"kept"});
    onMain([&] { EXPECT_TRUE(m_controller->lastDestinations().empty()); });
}

// A changed entry's attributes are written before and after the change, each as a header and
// its values after a single blank; a removed entry's after three, as in the lists.
TEST_F(DestinationMemoryControllerTest, AChangedEntryWritesItsOldAndNewAttributes) {
    destinationinfo::DestinationInfo stored;
    stored.set_showonmap(true);
    stored.set_iconid(5);
    stored.set_voicetag(7);
    stored.set_voicetagvalid(true);
    stored.set_sound(destinationinfo::DESTINATION_SOUND_CAT);
    stored.set_direction(90);
    stored.set_directionvalid(true);
    stored.set_distance(static_cast<destinationinfo::DestinationWarningDistance>(100));
    stored.add_grouplist(bl::mgr::proto::settings::types::DestinationGroup(2));
    stored.add_phonenumberlist("0123");
    seedWithInfo(STORAGE_FAVOURITE, "stored", 1, stored);
    seed(STORAGE_FAVOURITE, "plain", 2);
    destinationinfo::DestinationInfo gone;
    gone.add_grouplist(bl::mgr::proto::settings::types::DestinationGroup(3));
    seedWithInfo(STORAGE_FAVOURITE, "gone", 3, gone);
    start();
    std::map<std::string, DestinationMemoryId> ids;
    onMain([&] {
        TestController::DestinationEntry entry;
        for (std::uint32_t i = 0; m_controller->getAddressbookEntryByIndex(i, entry); ++i)
            ids[entry.destinationName] = makeDestinationMemoryId(STORAGE_FAVOURITE, entry.destinationId);
    });
    ASSERT_EQ(ids.size(), 3u);

    // Times the header is followed, in the controller's own lines, by the values.
    auto pairs = [&](std::size_t mark, const std::string& header, const std::string& values) {
        const std::vector<qztest::LogLine> all = m_capture.lines();
        std::size_t found = 0;
        for (std::size_t i = mark; i < all.size(); ++i) {
            if (all[i].m_Level != qz::base::log::LEVEL_DEBUG || all[i].m_Text != header) continue;
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                if (all[j].m_Context != all[i].m_Context) continue;
                found += all[j].m_Level == qz::base::log::LEVEL_DEBUG && all[j].m_Text == values;
                break;
            }
        }
        return found;
    };
    auto modify = [&](const std::string& name, std::function<void(Infos::DestinationAttributesInfo&)> fill) {
        call<DestinationMemory::ModifyEntryAttributesRecord>(&DestinationMemory::ModifyEntryAttributes, [&](auto& r) {
            r.m_Argument.entryId = ids[name];
            r.m_Argument.destinationAttributesInfo.name = name;
            fill(r.m_Argument.destinationAttributesInfo);
        });
    };
    const std::string zeros =
        "showOnMap=0, voiceTagValid=0, voiceTag=0, sound=0, iconId=0, internalMapIconId=0, directionValid=0, "
        "direction=0, distance=0, groupList=, phoneNumberList.size=0";
    const struct {
        const char* what;
        std::function<void()> run;
        std::vector<std::pair<std::string, std::string>> lines;
    } cases[] = {
        {"removal",
         [&] {
             call<DestinationMemory::RemoveEntryRecord>(&DestinationMemory::RemoveEntry,
                                                        [&](auto& r) { r.m_Argument.entryId = {ids["gone"]}; });
         },
         {{"  DestinationInfo:",
           "   showOnMap=0, voiceTagValid=0, voiceTag=0, sound=0, iconId=0, internalMapIconId=0, "
           "directionValid=0, direction=0, distance=0, groupList= 3(FRIENDS), phoneNumberList.size=0"}}},
        {"change of stored attributes",
         [&] {
             modify("stored", [](Infos::DestinationAttributesInfo& a) {
                 a.iconId = 9;
                 a.voiceTag = 3;
                 a.voiceTagValid = true;
                 a.sound = Infos::DestinationMemorySound::HORN;
                 a.direction = 270;
                 a.directionValid = true;
                 a.distance = Infos::WarningDistance::THREE_HUNDRED_METERS;
                 a.groupList = {Infos::DestinationMemoryGroup::FRIENDS, Infos::DestinationMemoryGroup::FAMILY};
                 a.phoneNumberList = {"1", "2"};
             });
         },
         {{"  DestinationInfo:",
           " showOnMap=1, voiceTagValid=1, voiceTag=7, sound=5, iconId=5, internalMapIconId=0, directionValid=1, "
           "direction=90, distance=100, groupList= 2(FAMILY), phoneNumberList.size=1"},
          {"  DestinationInfo",
           " showOnMap=0, voiceTagValid=1, voiceTag=3, sound=12, iconId=9, internalMapIconId=0, directionValid=1, "
           "direction=270, distance=300, groupList= 3(FRIENDS) 2(FAMILY), phoneNumberList.size=2"}}},
        {"change of an entry without attributes",
         [&] { modify("plain", [](Infos::DestinationAttributesInfo&) {}); },
         // The HMI's attributes warn at 50 metres unless told otherwise.
         {{"  default DestinationInfo:", " " + zeros},
          {"  DestinationInfo",
           " showOnMap=0, voiceTagValid=0, voiceTag=0, sound=0, iconId=0, internalMapIconId=0, directionValid=0, "
           "direction=0, distance=50, groupList=, phoneNumberList.size=0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t mark = m_capture.lines().size();
        c.run();
        const auto& last = c.lines.back();
        ASSERT_TRUE(waitOnMain([&] { return pairs(mark, last.first, last.second) > 0; }));
        for (const auto& line : c.lines) EXPECT_EQ(pairs(mark, line.first, line.second), 1u) << line.first;
    }
}
