/*
 * Checks how often-entered texts are counted, stored across restarts, bounded in number and
 * searched. The fixture points the persistency path at a temporary directory of its own, so the
 * stores of one test share their file with each other but not with another test. A test records
 * texts in one store and then builds a second one to see what really reached the file.
 */
#include "common/FreeTextInputHistoryStore.h"

#include "config/Configuration.h"
#include "qztest/LogCapture.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {
namespace common {
namespace {

// Text and count in stored order; the time of the last input is left out and has to be checked
// separately.
typedef std::vector<std::pair<std::string, int64_t>> Counts;

Counts countsOf(const FreeTextInputHistoryStore& store) {
    Counts counts;
    for (const auto& entry : store.history().inputhistorydetails()) {
        counts.emplace_back(entry.inputstring(), entry.inputcount());
    }
    return counts;
}

// Each test has its own persistency directory; a new store object stands for a restart.
class FreeTextInputHistoryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        qz::base::config::Configuration::clear();
        // Must be in place before a test builds its first store, since the path decides where the
        // history is kept.
        qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + directory() + "\n");
    }
    // The configuration is global, so without this the path of a removed directory would still be
    // set for later tests.
    void TearDown() override { qz::base::config::Configuration::clear(); }
    std::string directory() const { return m_temp.file("persist"); }

    qztest::TempDir m_temp;
    qztest::LogCapture m_log;
};

TEST_F(FreeTextInputHistoryStoreTest, EntriesSurviveARestartInTheOrderOfFirstEntry) {
    {
        FreeTextInputHistoryStore store;
        EXPECT_EQ(0, store.history().inputhistorydetails_size());
        store.record("abc", 10);
        store.record("xyz", 11);
        // The second time is earlier than the first and still replaces it: the last call counts,
        // not the latest time. "ABC" below is a text of its own, as recording respects case.
        store.record("abc", -2);
        store.record("ABC", 12);
    }
    const FreeTextInputHistoryStore restarted;
    EXPECT_EQ((Counts{{"abc", 2}, {"xyz", 1}, {"ABC", 1}}), countsOf(restarted));
    EXPECT_EQ(-2, restarted.history().inputhistorydetails(0).lastinputtime());
}

TEST_F(FreeTextInputHistoryStoreTest, AClearedHistoryStaysEmptyAfterARestart) {
    {
        FreeTextInputHistoryStore store;
        store.record("abc", 1);
        store.clear();
        EXPECT_EQ(0, store.history().inputhistorydetails_size());
    }
    FreeTextInputHistoryStore restarted;
    EXPECT_EQ(0, restarted.history().inputhistorydetails_size());
    restarted.record("new", 2);
    // The store that recorded "new" still exists here, so record itself must have written the
    // file, not the destructor.
    EXPECT_EQ((Counts{{"new", 1}}), countsOf(FreeTextInputHistoryStore()));
}

TEST_F(FreeTextInputHistoryStoreTest, ADamagedFileStartsEmptyAndIsReplacedByTheNextWrite) {
    {
        FreeTextInputHistoryStore store;
        store.record("abc", 1);
    }
    // Flip every byte of the stored file: the digest no longer matches.
    const std::string path =
        directory() + "/ByteVector.DataVector-freeTextSearchInputHistory.persistency.bin";
    std::string bytes = qztest::readFile(path);
    ASSERT_FALSE(bytes.empty());
    for (char& c : bytes) c = static_cast<char>(~c);
    // The temporary stream is closed at the end of this statement, so the next store reads the
    // complete damaged file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    FreeTextInputHistoryStore damaged;
    EXPECT_EQ(0, damaged.history().inputhistorydetails_size());
    damaged.record("def", 2);
    EXPECT_EQ((Counts{{"def", 1}}), countsOf(FreeTextInputHistoryStore()));
}

TEST_F(FreeTextInputHistoryStoreTest, AFullHistoryForgetsTheTextEnteredLongestAgo) {
    {
        FreeTextInputHistoryStore store(3);
        store.record("a", 1);
        store.record("b", 2);
        store.record("c", 3);
        store.record("a", 4);  // counted again: "b" is now the oldest
        store.record("b", 5);  // known texts never push another out
        // The times are now 4 for "a", 5 for "b" and 3 for "c", so "c" goes. The others keep their
        // places, and "d" joins at the end.
        store.record("d", 6);
        EXPECT_EQ((Counts{{"a", 2}, {"b", 2}, {"d", 1}}), countsOf(store));
    }
    // The bound also holds for a history stored by a larger store.
    const FreeTextInputHistoryStore smaller(2);
    EXPECT_EQ((Counts{{"b", 2}, {"d", 1}}), countsOf(smaller));
}

// Matching ignores case and finds the text anywhere, so "MAIN" also finds "Domain". "Main Street"
// leads with two entries; "Domain" and "main" have one each, and the later time 5 beats 2. An
// empty search text returns everything.
TEST_F(FreeTextInputHistoryStoreTest, MatchingTextsComeMostOftenFirstThenLatestFirst) {
    FreeTextInputHistoryStore store;
    store.record("Main Street", 1);
    store.record("main", 2);
    store.record("Baker Street", 3);
    store.record("Main Street", 4);
    store.record("Domain", 5);
    const struct {
        const char* match;
        std::vector<std::string> texts;
    } cases[] = {
        {"MAIN", {"Main Street", "Domain", "main"}},
        {"street", {"Main Street", "Baker Street"}},
        {"", {"Main Street", "Domain", "Baker Street", "main"}},
        {"tokyo", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.texts, store.matching(c.match)) << c.match;
}

}  // namespace
}  // namespace common
}  // namespace mgr
}  // namespace bl
