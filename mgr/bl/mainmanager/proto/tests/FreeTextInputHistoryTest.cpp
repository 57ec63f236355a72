// Recording, clearing and reloading the free-text search input history.

#include "WireBytes.h"

#include "proto/FreeTextInputHistoryRules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using bl::mgr::fts::clearInputHistory;
using bl::mgr::fts::encodeInputHistory;
using bl::mgr::fts::loadInputHistory;
using bl::mgr::fts::recordInputText;
using bl::mgr::proto::fts::inputhistory::FreeTextInputHistory;

// (text, count) of every entry, in order.
std::vector<std::pair<std::string, uint64_t>> entries(const FreeTextInputHistory& history)
{
    std::vector<std::pair<std::string, uint64_t>> out;
    for (const auto& detail : history.inputhistorydetails()) {
        out.emplace_back(detail.inputstring(), detail.inputcount());
    }
    return out;
}

// Writes the history and loads it into a fresh one, as a restart of the controller does.
FreeTextInputHistory restarted(const FreeTextInputHistory& history)
{
    FreeTextInputHistory loaded;
    EXPECT_TRUE(loadInputHistory(encodeInputHistory(history), loaded));
    return loaded;
}

TEST(FreeTextInputHistory, OneEntryPerDistinctTextInOrderOfFirstEntry)
{
    FreeTextInputHistory history;
    recordInputText(history, "abc", 100);
    recordInputText(history, "tokyo", 101);
    recordInputText(history, "abc", 102);
    recordInputText(history, "ABC", 103);

    const std::vector<std::pair<std::string, uint64_t>> expected = {{"abc", 2}, {"tokyo", 1}, {"ABC", 1}};
    EXPECT_EQ(entries(history), expected);
    EXPECT_EQ(history.inputhistorydetails(0).lastinputtime(), 102);
    EXPECT_EQ(entries(restarted(history)), expected);
}

TEST(FreeTextInputHistory, TimeValueIsSignExtended)
{
    FreeTextInputHistory history;
    recordInputText(history, "x", -2);
    EXPECT_EQ(history.inputhistorydetails(0).lastinputtime(), -2);
    EXPECT_EQ(restarted(history).inputhistorydetails(0).lastinputtime(), -2);
}

TEST(FreeTextInputHistory, ClearedHistoryStoresNothingAndReloadsEmpty)
{
    FreeTextInputHistory history;
    recordInputText(history, "abc", 1);
    clearInputHistory(history);
    EXPECT_EQ(encodeInputHistory(history), "");
    EXPECT_EQ(restarted(history).inputhistorydetails_size(), 0);
}

TEST(FreeTextInputHistory, LoadingReplacesWhatWasHeld)
{
    struct Case {
        const char* name;
        std::string stored;
        bool ok;
        std::size_t entries;
    };
    const Case cases[] = {
        {"nothing stored", "", true, 0},
        {"one entry", wiretest::bytes("0A 05 0A 01 61 18 03"), true, 1},
        // The second entry is cut short: nothing of the value is kept.
        {"damaged value", wiretest::bytes("0A 05 0A 01 61 18 03 0A 05 0A 01"), false, 0},
        {"text that is not valid UTF-8", wiretest::bytes("0A 04 0A 02 C3 28"), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTextInputHistory history;
        recordInputText(history, "held", 1);
        EXPECT_EQ(loadInputHistory(c.stored, history), c.ok);
        EXPECT_EQ(static_cast<std::size_t>(history.inputhistorydetails_size()), c.entries);
    }
}

// Fields a stored history holds beyond its schema, beside the entries or inside one, are not
// written back.
TEST(FreeTextInputHistory, UndeclaredStoredFieldsAreDroppedByTheNextWrite)
{
    // Entry "a" counted 3, with field 100 (two bytes) inside it; field 1000 (a number) beside it.
    FreeTextInputHistory loaded;
    ASSERT_TRUE(loadInputHistory(wiretest::bytes("0A 0A 0A 01 61 18 03 A2 06 02 41 42 C0 3E 05"), loaded));
    EXPECT_EQ(wiretest::hex(encodeInputHistory(loaded)), "0A 05 0A 01 61 18 03");
}

// A stored history larger than the bound (a larger store wrote it, or it is forged) is read an
// entry at a time and keeps what a full history keeps: again and again the first of the entries
// with the oldest time goes.
TEST(FreeTextInputHistory, LoadingKeepsNoMoreThanTheBound)
{
    const struct {
        const char* name;
        std::vector<int32_t> times;
        std::size_t bound;
        std::vector<std::string> kept;
    } cases[] = {
        {"within the bound", {3, 1, 2}, 3, {"t0", "t1", "t2"}},
        {"the oldest go", {5, 1, 5, 2, 3}, 3, {"t0", "t2", "t4"}},
        {"equal times: the first goes", {7, 7, 7, 7}, 2, {"t2", "t3"}},
        {"a later entry older than the kept ones", {9, 8, 1}, 2, {"t0", "t1"}},
        {"a hundred thousand stored", std::vector<int32_t>(100000, 4), 2, {"t99998", "t99999"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTextInputHistory stored;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            auto& entry = *stored.add_inputhistorydetails();
            entry.set_inputstring("t" + std::to_string(i));
            entry.set_inputcount(1);
            entry.set_lastinputtime(c.times[i]);
        }
        FreeTextInputHistory loaded;
        ASSERT_TRUE(loadInputHistory(encodeInputHistory(stored), loaded, c.bound));
        std::vector<std::string> texts;
        for (const auto& detail : loaded.inputhistorydetails()) texts.push_back(detail.inputstring());
        EXPECT_EQ(texts, c.kept);
    }
}

}  // namespace
