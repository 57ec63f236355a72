// DestinationMemory in process, end to end with real agents: a client object of the provider,
// the recording fake server behind the published interface, and a recording listener. The
// generic suites walk every operation and attribute; the tests here check what is particular.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/DestinationMemoryProvider.h"
#include "idl/testing/navigation/DestinationMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Drives calls and a subscription from world.client to world.server and back to world.listener,
// with the test playing the controller in between. For a call, the test waits until the server has
// recorded it, answers it with a lambda that reads the argument or fills the result, and then
// waits for the callback. For a subscription it waits for the sign-in before pushing values. The
// waits are needed because the two sides run on real agents and a call from the client need not
// have arrived when it returns.
QZ_IN_PROCESS_PROVIDER_TESTS(navigation, DestinationMemory);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, DestinationMemory);

// The tests below use world.listener without registering it, so the fixture has to have done that
// before a test body runs.
class DestinationMemoryInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST_F(DestinationMemoryInProcess, GetVersionHandsTheTokenFirstAndTheVersionSecond) {
    world.client->GetVersion(token(42));
    ASSERT_TRUE(world.server.waitForCalls<mgr::DestinationMemory::GetVersionOperation>(1));
    ASSERT_TRUE(world.server.answer<mgr::DestinationMemory::GetVersionOperation>(
        1, [](mgr::DestinationMemory::GetVersionRecord& record) {
            // Three different numbers and a text show up a swapped or lost field in the printed
            // version checked below.
            record.m_Result.apiVersion = mgr::CommonTypes::Version{1, 2, 3, "1.2.3"};
            return true;
        }));
    ASSERT_TRUE(world.listener.waitFor("onGetVersion"));
    const auto heard = world.listener.events("onGetVersion");
    EXPECT_EQ(token(42), heard[0].token);
    EXPECT_EQ("apiVersion={MajorNum=1, MinorNum=2, MicroNum=3, VersionString=\"1.2.3\"}",
              heard[0].arguments);
}

TEST_F(DestinationMemoryInProcess, ArgumentsTravelWithEveryFieldIncludingListsAndOptionalValues) {
    // The category, group and sorting values are not numbers typed in here but enumerators of the
    // client side; the server lambda compares them with the manager side's enumerators of the same
    // names. The count of -1 shows that a negative number arrives as such.
    world.client->RequestEntryList(
        sdk::DestinationMemoryInfos::DestinationMemoryEntryCategory::ADDRESS_BOOK,
        sdk::DestinationMemoryInfos::DestinationMemoryGroup::FAMILY, true, 10, -1,
        sdk::DestinationMemoryInfos::SortingAlgorithm::BY_ENTRY_POSITION_DESC, "Main", token(1));
    world.client->RemoveEntry({7, 8, 9}, token(2));
    using RequestEntryList = mgr::DestinationMemory::RequestEntryListOperation;
    using RemoveEntry = mgr::DestinationMemory::RemoveEntryOperation;
    // Waits for the second call and then answers the first one as well, so the test relies on
    // calls arriving in the order they were made.
    ASSERT_TRUE(world.server.waitForCalls<RemoveEntry>(1));
    EXPECT_TRUE(world.server.answer<RequestEntryList>(
        1, [](mgr::DestinationMemory::RequestEntryListRecord& r) {
            // The lambda returns the outcome of the comparison, and the enclosing EXPECT_TRUE
            // checks what answer makes of it.
            const auto& a = r.m_Argument;
            return a.category ==
                       mgr::DestinationMemoryInfos::DestinationMemoryEntryCategory::ADDRESS_BOOK &&
                   a.subGroup == mgr::DestinationMemoryInfos::DestinationMemoryGroup::FAMILY &&
                   a.subGroupValid && a.startIndex == 10 && a.numElements == -1 &&
                   a.sortingAlgorithm ==
                       mgr::DestinationMemoryInfos::SortingAlgorithm::BY_ENTRY_POSITION_DESC &&
                   a.freeTextSearchString == "Main";
        }));
    EXPECT_TRUE(
        world.server.answer<RemoveEntry>(1, [](mgr::DestinationMemory::RemoveEntryRecord& r) {
            return r.m_Argument.entryId == std::vector<std::uint64_t>{7, 8, 9};
        }));
    ASSERT_TRUE(world.listener.waitFor("onRemoveEntry"));
    // Only the later callback was waited for; the earlier one is expected to be there already
    // because it was answered first. With at(0), a missing event throws instead of reading past
    // the end.
    EXPECT_EQ(token(1), world.listener.events("onRequestEntryList").at(0).token);
}

// A subscription as a controller serves it: values as they come, a cancel that ends it, and
// after a new subscription a close that answers the host's unsubscribe.
TEST_F(DestinationMemoryInProcess, SubscriptionReceivesPushesACancelAndAClose) {
    using EntryList = mgr::DestinationMemory::EntryListAttribute;
    mgr::DestinationMemory::EntryListStatus status;
    status.storageId = mgr::DestinationMemoryInfos::StorageId::STORAGEID_HOME;
    // Entry 0 keeps its defaults and entry 1 gets an id and a distance, so the printed list must
    // begin with id=0 and hold id=77 further on.
    status.destinationMemoryEntryList.entryList.resize(2);
    status.destinationMemoryEntryList.entryList[1].id = 77;
    status.destinationMemoryEntryList.entryList[1].attributes.distance =
        mgr::DestinationMemoryInfos::WarningDistance::HUNDRED_METERS;

    world.client->subscribeEntryList();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, EntryList::INDEX));
    world.server.push<EntryList>(status);
    // The same status is pushed again with another storage id, which is how the two updates are
    // told apart below.
    status.storageId = mgr::DestinationMemoryInfos::StorageId::STORAGEID_RESUME;
    world.server.push<EntryList>(status);
    ASSERT_TRUE(world.listener.waitFor("onEntryList", 2));
    const auto values = world.listener.events("onEntryList");
    // A find result of 0 means that the text starts with this string, so the order of the leading
    // fields is checked too.
    EXPECT_EQ(0u, values[0].arguments.find(
                      "storageId=STORAGEID_HOME, destinationMemoryEntryList={entryList=[{id=0"));
    EXPECT_NE(std::string::npos, values[0].arguments.find("{id=77"));
    EXPECT_NE(std::string::npos, values[0].arguments.find("distance=HUNDRED_METERS"));
    EXPECT_EQ(0u, values[1].arguments.find("storageId=STORAGEID_RESUME"));

    world.server.cancelAll<EntryList>();
    ASSERT_TRUE(world.listener.waitFor("onEntryListCancelled"));

    world.client->subscribeEntryList();
    // The listener's count runs on from before the cancel: two pushed values plus the one
    // delivered on subscribing again make three, with no further push from the test.
    ASSERT_TRUE(world.listener.waitFor("onEntryList", 3));  // the latest value at once
    world.client->unsubscribeEntryList();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_OUT, EntryList::INDEX));
    world.settleAll();
    // Still one after settling: the cancel was reported once, and the host's own unsubscribe did
    // not add another.
    EXPECT_EQ(1u, world.listener.events("onEntryListCancelled").size());
    EXPECT_EQ(0u, world.server.subscriberCount<EntryList>());
    EXPECT_EQ(1, world.model.live());
}

}  // namespace
