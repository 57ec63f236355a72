// The destination storage's lists, orders and file: what a restart finds, and what a kill in the
// middle of a store leaves.

#include "DestinationStore.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qz::platform::DestinationStore;
namespace ds = qz::sdk::com::quellor::pellium::deststorage;

// add() refuses a new entry once HOME is full, while storages 0, 3 and 6 drop their oldest entry
// instead; the tests below pick their storage accordingly.
const ds::StorageId FAVOURITE = 1;
const ds::StorageId HOME = 2;

// Each test gets a directory of its own, so a file, its ".bad" copy or a leftover ".tmp" from one
// test never shows up in another.
class DestinationStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X, so this has to be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/qz_deststore_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_path = m_folder + "/deststorage.db";
    }
    void TearDown() override {
        // rmdir takes only an empty directory, so the files go first. Removing one that doesn't
        // exist merely fails, and that result is ignored.
        std::remove(m_path.c_str());
        std::remove((m_path + ".bad").c_str());
        std::remove((m_path + ".tmp").c_str());
        ::rmdir(m_folder.c_str());
    }

    // Fills the nested parts with values that a text file can easily spoil: a zero byte, 0xFF, a
    // space and a newline in the blob, and a negative number in the route options. The latitude
    // also serves as a marker by which the kill test recognises the order of entries.
    static ds::DestinationEntry entry(const std::string& name, double latitude, uint64_t icon = 0) {
        ds::DestinationEntry e;
        e.destinationName = name;
        e.iconID = icon;
        ds::Location location;
        location.latitude = latitude;
        location.longitude = 11.5;
        location.name = name;
        location.locationInfoBlob = {0x0A, 0x00, 0xFF, ' ', '\n'};
        location.routeOptions = {{1, -2}};
        e.locationList.push_back(location);
        e.destinationInfoBlobData = {0x08, 0x05};
        return e;
    }

    static std::vector<std::string> names(const std::vector<ds::DestinationEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.destinationName);
        return out;
    }

    // add() answers 0 on failure and leaves the reason in error. The check is an EXPECT because
    // the fatal ASSERT macros compile only in functions that return void.
    uint32_t add(DestinationStore& store, ds::StorageId storage, const ds::DestinationEntry& e) {
        int32_t error = 0;
        const uint32_t id = store.add(storage, e, error);
        EXPECT_NE(id, 0u) << "error " << error;
        return id;
    }

    std::string m_folder;
    std::string m_path;
};

TEST_F(DestinationStoreTest, OrdersAndWindows) {
    DestinationStore store("");
    // Two entries share icon 7, so the icon order needs its second key: berta and caesar come
    // first, by name, and Anton with icon 9 follows.
    add(store, FAVOURITE, entry("berta", 1, 7));
    add(store, FAVOURITE, entry("Anton", 2, 9));
    add(store, FAVOURITE, entry("caesar", 3, 7));

    struct Case {
        int32_t order;
        std::vector<std::string> expected;
    } cases[] = {
        {ds::SORT_ALPHABETICAL_ASC, {"Anton", "berta", "caesar"}},
        {ds::SORT_ALPHABETICAL_DESC, {"caesar", "berta", "Anton"}},
        {ds::SORT_ENTRYPOS_ASC, {"berta", "Anton", "caesar"}},
        {ds::SORT_ENTRYPOS_DESC, {"caesar", "Anton", "berta"}},
        {ds::SORT_ICON_ALPHABETICAL_ASC, {"berta", "caesar", "Anton"}},
        // Stored in one second: the newest store comes first all the same.
        {ds::SORT_ACCESS_TIME_DESC, {"caesar", "Anton", "berta"}},
        {ds::SORT_CREATION_TIME_DESC, {"caesar", "Anton", "berta"}},
    };
    // A window of ten over three entries, so each order is compared over the full list.
    for (const Case& c : cases) {
        EXPECT_EQ(names(store.list(FAVOURITE, c.order, 0, 10)), c.expected) << "order " << c.order;
    }
    // Fewer than asked exactly at the end; nothing past it.
    EXPECT_EQ(names(store.list(FAVOURITE, ds::SORT_ALPHABETICAL_ASC, 1, 5)),
              (std::vector<std::string>{"berta", "caesar"}));
    // Offset 3 is just past the last of the three entries (0 to 2).
    EXPECT_EQ(store.list(FAVOURITE, ds::SORT_ALPHABETICAL_ASC, 3, 5).size(), 0u);
    EXPECT_EQ(store.list(HOME, ds::SORT_ALPHABETICAL_ASC, 0, 5).size(), 0u);
    // No entry was added under id 7; listing it gives an empty list, just like the unused HOME
    // above.
    EXPECT_EQ(store.list(7, ds::SORT_ALPHABETICAL_ASC, 0, 5).size(), 0u);
}

TEST_F(DestinationStoreTest, IdsStayUniqueAndPositionsFollowMoves) {
    DestinationStore store("");
    const uint32_t a = add(store, FAVOURITE, entry("a", 1));
    const uint32_t b = add(store, FAVOURITE, entry("b", 2));
    EXPECT_NE(a, b);
    ASSERT_TRUE(store.remove(FAVOURITE, b));
    // The second removal finds nothing and answers false, so a repeated request has no further
    // effect.
    EXPECT_FALSE(store.remove(FAVOURITE, b));
    // A removed id is not handed out again at once: a late request for it cannot hit a newcomer.
    const uint32_t c = add(store, FAVOURITE, entry("c", 3));
    EXPECT_NE(c, b);
    EXPECT_NE(c, a);

    ds::DestinationEntry moved = entry("c renamed", 3);
    // Positions count from 1. With b gone, a is at 1 and c at 2; asking for 1 puts c in front and
    // pushes a to 2.
    moved.userListIndex = 1;
    int32_t error = 0;
    ASSERT_TRUE(store.replace(FAVOURITE, c, moved, error));
    const auto listed = store.list(FAVOURITE, ds::SORT_ENTRYPOS_ASC, 0, 10);
    ASSERT_EQ(listed.size(), 2u);
    // The entry passed to replace() had no id set, so the id that survives is the one given as the
    // argument.
    EXPECT_EQ(listed[0].destinationId, c);
    EXPECT_EQ(listed[0].destinationName, "c renamed");
    EXPECT_EQ(listed[0].userListIndex, 1u);
    EXPECT_EQ(listed[1].userListIndex, 2u);
    // An unknown id is refused with a reason and is not added as a new entry.
    EXPECT_FALSE(store.replace(FAVOURITE, 999, moved, error));
    EXPECT_EQ(error, ds::ERROR_NOT_FOUND);
}

TEST_F(DestinationStoreTest, RefusesEntriesWithoutLocationAndWhenFull) {
    DestinationStore store("");
    int32_t error = 0;
    EXPECT_EQ(store.add(FAVOURITE, ds::DestinationEntry(), error), 0u);
    EXPECT_EQ(error, ds::ERROR_INVALID);
    // All these entries are identical, and each still takes up a slot: if duplicates were merged,
    // the storage would never fill and the next add would succeed.
    for (std::size_t i = 0; i < DestinationStore::CAPACITY; ++i) add(store, HOME, entry("h", 1));
    EXPECT_EQ(store.add(HOME, entry("one too many", 1), error), 0u);
    EXPECT_EQ(error, ds::ERROR_FULL);
}

// Runs the same check on each history storage with a new store. There a full list makes room by
// dropping its oldest entries, so add() keeps succeeding past the limit.
TEST_F(DestinationStoreTest, HistoryStoragesKeepTheNewestEntries) {
    const ds::StorageId LAST = 0, LASTSTART = 3, RESUME = 6;
    for (ds::StorageId storage : {LAST, LASTSTART, RESUME}) {
        DestinationStore store("");
        // Adds two more than fit, named d0 to d(HISTORY_CAPACITY + 1). The first two fall out,
        // which leaves d2 at the front and exactly HISTORY_CAPACITY entries.
        for (std::size_t i = 0; i < DestinationStore::HISTORY_CAPACITY + 2; ++i)
            EXPECT_NE(add(store, storage, entry("d" + std::to_string(i), 1)), 0u) << storage;
        // The window must be no smaller than HISTORY_CAPACITY, or the size check would measure the
        // window and not the storage.
        const auto listed = store.list(storage, ds::SORT_ENTRYPOS_ASC, 0, 1000);
        ASSERT_EQ(listed.size(), DestinationStore::HISTORY_CAPACITY) << storage;
        EXPECT_EQ(listed.front().destinationName, "d2") << storage;
        EXPECT_EQ(listed.back().destinationName, "d" + std::to_string(DestinationStore::HISTORY_CAPACITY + 1));
    }
}

TEST_F(DestinationStoreTest, ARestartFindsEveryField) {
    uint32_t id = 0;
    {
        // The inner scope destroys this store before the second one opens the same file, so what
        // is found later can only come from the file.
        DestinationStore store(m_path);
        // The name holds non-ASCII bytes, quotes and a newline. The file is made of lines, so a
        // name written as it is would break its line in two.
        id = add(store, FAVOURITE, entry("Caf\xc3\xa9 \"du\" Port\n2", 48.25, 0x100111));
        add(store, HOME, entry("home", 48.1));
        add(store, HOME, entry("gone", 48.2));
        // Clearing has to reach the file as well: both HOME entries were added before it, and the
        // reopened store must count none.
        store.clear(HOME);
    }
    DestinationStore again(m_path);
    EXPECT_TRUE(again.loadProblem().empty());
    const auto favourites = again.list(FAVOURITE, ds::SORT_ENTRYPOS_ASC, 0, 10);
    ASSERT_EQ(favourites.size(), 1u);
    const ds::DestinationEntry expected = [&] {
        ds::DestinationEntry e = entry("Caf\xc3\xa9 \"du\" Port\n2", 48.25, 0x100111);
        return e;
    }();
    EXPECT_EQ(favourites[0].destinationId, id);
    EXPECT_EQ(favourites[0].destinationName, expected.destinationName);
    EXPECT_EQ(favourites[0].iconID, 0x100111u);
    EXPECT_EQ(favourites[0].destinationInfoBlobData, expected.destinationInfoBlobData);
    ASSERT_EQ(favourites[0].locationList.size(), 1u);
    // Compared exactly and not within a tolerance; 48.25 has an exact binary form, so a correct
    // round trip gives back the same value.
    EXPECT_EQ(favourites[0].locationList[0].latitude, 48.25);
    EXPECT_EQ(favourites[0].locationList[0].locationInfoBlob,
              expected.locationList[0].locationInfoBlob);
    EXPECT_EQ(favourites[0].locationList[0].routeOptions, expected.locationList[0].routeOptions);
    EXPECT_EQ(again.count(HOME), 0u);
    // The id counter survives too.
    EXPECT_NE(add(again, FAVOURITE, entry("next", 1)), id);
}

TEST_F(DestinationStoreTest, AnUnreadableFileIsKeptAsideNotOverwritten) {
    // Three kinds of damage: no header line at all, a header and an end line around an entry that
    // can't be read, and a file that stops before its end line.
    const char* bad[] = {"garbage", "qz-deststorage 1\nE 1 1 zz\nEND\n",
                         // cut short: no end line
                         "qz-deststorage 1\nN 1 2\n"};
    for (const char* text : bad) {
        {
            // Closing the stream at the end of this scope flushes the text; without that the store
            // could open a file that is still empty.
            std::ofstream file(m_path);
            file << text;
        }
        DestinationStore store(m_path);
        // The problem is reported by loadProblem() and not by the constructor failing: the store
        // stays usable and starts empty.
        EXPECT_FALSE(store.loadProblem().empty()) << text;
        EXPECT_EQ(store.count(FAVOURITE), 0u);
        std::ifstream aside(m_path + ".bad");
        std::stringstream kept;
        kept << aside.rdbuf();
        EXPECT_EQ(kept.str(), text);
        // Cleared between rounds, so the copy read in the next round is that round's own.
        std::remove((m_path + ".bad").c_str());
    }
}

// A child stores entries in a loop and is killed at a random moment: the file holds a whole
// list every time, with every entry stored before the last one the child began.
TEST_F(DestinationStoreTest, AKillWhileStoringLosesAtMostTheEntryBeingStored) {
    // Each round waits one millisecond longer before the kill, from 1 to 5, so the child is hit at
    // different points of its work.
    for (int round = 0; round < 5; ++round) {
        std::remove(m_path.c_str());
        // The child reports through this pipe that its first four entries are stored. Without it,
        // the kill could come before anything was written, and the size check below would mean
        // nothing.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            DestinationStore store(m_path);
            // The loop has no exit: the child ends only by the signal and so never returns into
            // the test runner it was forked from. Entry i carries latitude i, which the parent
            // uses to find gaps.
            for (int i = 0;; ++i) {
                int32_t error = 0;
                if (store.add(FAVOURITE, entry("entry " + std::to_string(i), i), error) == 0) {
                    ::pause();  // full
                }
                // At this point entries 0 to 3 have been added, which is where the minimum of four
                // below comes from.
                if (i == 3) {
                    const char go = 1;
                    (void)!::write(ready[1], &go, 1);
                }
            }
        }
        ::close(ready[1]);
        char go = 0;
        // Blocks until the child has reported. The parent closed its own write end first, so if
        // the child dies early, read() answers 0 and the check fails instead of waiting forever.
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(1000 * (round + 1)));
        ::kill(child, SIGKILL);
        // Reaping the child also makes sure it is gone before the file is opened, as kill()
        // returns without waiting for the process to end.
        int status = 0;
        ::waitpid(child, &status, 0);

        DestinationStore after(m_path);
        EXPECT_TRUE(after.loadProblem().empty()) << after.loadProblem();
        const auto listed = after.list(FAVOURITE, ds::SORT_ENTRYPOS_ASC, 0, 1000);
        ASSERT_GE(listed.size(), 4u) << "round " << round;
        // The first entry must still be number 0. Together with the steps of one below, this
        // proves that the list is an unbroken run from the start.
        EXPECT_EQ(listed[0].locationList[0].latitude, 0);
        for (std::size_t i = 1; i < listed.size(); ++i) {
            // Consecutive: none in the middle of the list went missing.
            EXPECT_EQ(listed[i].locationList[0].latitude, listed[i - 1].locationList[0].latitude + 1);
        }
    }
}

// The file follows the persistency folder the client was started with, so that hosts side by
// side with one environment keep their own storages; an explicit file wins, the environment's
// folder is the last resort. Relocating takes the other file's storages, nothing of the first.
TEST_F(DestinationStoreTest, TheFileLiesInTheFolderTheClientWasStartedWith) {
    const char* file = std::getenv("QZ_DESTSTORAGE_FILE");
    const char* folder = std::getenv("QZ_PERSISTENCY_DIR");
    // Copied into strings before the environment changes, because setenv and unsetenv may
    // invalidate the pointers that getenv returned.
    const std::string savedFile = file ? file : "", savedFolder = folder ? folder : "";
    ::unsetenv("QZ_DESTSTORAGE_FILE");
    ::setenv("QZ_PERSISTENCY_DIR", "/shared", 1);
    // A null file leaves the variable unset for that case. The first case repeats an argument and
    // expects the last one, /two, to win; the second has no folder argument and falls back to
    // /shared; the third shows the explicit file beating the argument.
    struct Case {
        std::vector<std::string> arguments;
        const char* file;
        const char* path;
    } cases[] = {
        {{"qz_pellium_client", "--main.PersistencyPath=/one", "--main.PersistencyPath=/two"}, nullptr,
         "/two/deststorage.db"},
        {{"qz_pellium_client", "--config+=etc/qz_vorel.ini"}, nullptr, "/shared/deststorage.db"},
        {{"qz_pellium_client", "--main.PersistencyPath=/one"}, "/explicit.db", "/explicit.db"},
    };
    for (const Case& c : cases) {
        if (c.file) ::setenv("QZ_DESTSTORAGE_FILE", c.file, 1);
        EXPECT_EQ(DestinationStore::pathFor(c.arguments), c.path);
        ::unsetenv("QZ_DESTSTORAGE_FILE");
    }
    ::unsetenv("QZ_PERSISTENCY_DIR");
    EXPECT_EQ(DestinationStore::pathFor({"qz_pellium_client"}), "") << "in memory";
    // Restores the settings for the tests that follow in this process. Only EXPECT checks stand
    // between saving and restoring, so a failed one still gets here.
    if (!savedFile.empty()) ::setenv("QZ_DESTSTORAGE_FILE", savedFile.c_str(), 1);
    if (!savedFolder.empty()) ::setenv("QZ_PERSISTENCY_DIR", savedFolder.c_str(), 1);

    {
        // The scope ends this store before the other one reads its file in relocate().
        DestinationStore first(m_path);
        add(first, FAVOURITE, entry("Zoo", 48.1));
    }
    DestinationStore store("");
    add(store, HOME, entry("in memory", 48.2));
    store.relocate(m_path);
    EXPECT_EQ(store.count(FAVOURITE), 1u);
    EXPECT_EQ(store.count(HOME), 0u) << "nothing of the storages before";
}

}  // namespace
