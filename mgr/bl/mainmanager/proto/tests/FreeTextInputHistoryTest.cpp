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

}  // namespace
