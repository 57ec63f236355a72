// Rules of the POI settings holder: one shortcut list per (HMI context, app id), instance numbers
// stored as 0, empty lists, and duplicates in stored values.

#include "HolderSupport.h"

#include "proto/LocalPoiSettings.h"

#include <gtest/gtest.h>

namespace {

using bl::mgr::poi::LocalPoiSettings;
using wiretest::hex;
using wiretest::load;
using wiretest::restart;
using wiretest::stored;

namespace li = bl::mgr::proto::settings::locationinfos;

TEST(PoiSettings, WritesOneEntryPerContextWithInstanceZero)
{
    LocalPoiSettings h;
    // The instance number 4 must not reach the bytes; as field 3 of the context it would show up
    // as 18 04.
    h.setShortcuts(li::HMI_CONTEXT_GUI, li::APP_ID_NAVIGATION, 4, {{"A", 1, 101}});
    // An empty list leaves out the list part altogether. SDS and SXM are both 1 and take 08 01 10
    // 01, while GUI and NAVIGATION are 0 and take no bytes, which makes the first context an empty
    // message.
    h.setShortcuts(li::HMI_CONTEXT_SDS, li::APP_ID_SXM, 2, {});
    // Root field 1 holding: context GUI/NAVIGATION (empty message) with one category, then
    // context SDS/SXM without a list.
    EXPECT_EQ(hex(stored(h)), "0A 17 0A 0D 0A 00 12 09 0A 07 0A 01 41 10 01 18 65 0A 06 0A 04 08 01 10 01");
}

TEST(PoiSettings, ContextsAreToldApartByHmiContextAndAppIdOnly)
{
    LocalPoiSettings h;
    h.setShortcuts(li::HMI_CONTEXT_GUI, li::APP_ID_SXM, 1, {{"A", 1, 1}});
    // The same HMI context and app id with another instance number replaces both the list and the
    // number; it neither adds an entry nor appends to the list.
    h.setShortcuts(li::HMI_CONTEXT_GUI, li::APP_ID_SXM, 3, {{"B", 2, 2}});
    ASSERT_EQ(h.contexts().size(), 1u);
    EXPECT_EQ(h.contexts()[0].categories.at(0).categoryName, "B");
    EXPECT_EQ(h.contexts()[0].inputInstanceNumber, 3u);
    EXPECT_EQ(h.find(li::HMI_CONTEXT_SDS, li::APP_ID_SXM), nullptr);
}

TEST(PoiSettings, ReadingRules)
{
    struct Case {
        const char* name;
        const char* hex;
        std::size_t contexts;
        std::size_t firstListSize;
        const char* firstCategory;
        uint32_t firstInstance;
    };
    // With duplicates in stored bytes the first entry wins, the opposite of setShortcuts, where
    // the later call does. An instance number found in the bytes is kept on reading, although
    // writing puts 0 there.
    const Case cases[] = {
        // Two entries for SDS/NAVIGATION: the first one counts.
        {"duplicate context", "0A 14 0A 08 0A 02 08 01 12 02 0A 00 0A 08 0A 02 08 01 12 02 0A 00 ", 1, 1, "", 0},
        {"duplicate keeps the first list",
         "0A 1A 0A 0B 0A 02 08 01 12 05 0A 03 0A 01 41 0A 0B 0A 02 08 01 12 05 0A 03 0A 01 42", 1, 1, "A", 0},
        {"context without list", "0A 06 0A 04 0A 02 10 01", 1, 0, nullptr, 0},
        {"stored instance number is kept", "0A 06 0A 04 0A 02 18 05", 1, 0, nullptr, 5},
        {"entry without context reads as GUI navigation", "0A 09 0A 07 12 05 0A 03 0A 01 43", 1, 1, "C", 0},
        {"root without shortcuts", "12 00", 0, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalPoiSettings h;
        // No case stores this context, so its absence after the load shows that reading replaces
        // the held contexts and does not add to them, even when the root has no shortcuts.
        h.setShortcuts(li::HMI_CONTEXT_SDS, li::APP_ID_SXM, 0, {{"old", 0, 0}});
        load(c.hex, h);
        ASSERT_EQ(h.contexts().size(), c.contexts);
        EXPECT_EQ(h.find(li::HMI_CONTEXT_SDS, li::APP_ID_SXM), nullptr);  // forgotten on reading
        if (c.contexts == 0) {
            continue;
        }
        ASSERT_EQ(h.contexts()[0].categories.size(), c.firstListSize);
        // Null marks the cases whose list is empty, where there is no first category to look at.
        if (c.firstCategory != nullptr) {
            EXPECT_EQ(h.contexts()[0].categories[0].categoryName, c.firstCategory);
        }
        EXPECT_EQ(h.contexts()[0].inputInstanceNumber, c.firstInstance);
    }
}

TEST(PoiSettings, RestartKeepsOrderAndWritesInstanceZero)
{
    LocalPoiSettings before;
    before.setShortcuts(li::HMI_CONTEXT_SDS, li::APP_ID_NAVIGATION, 7, {{"Fuel", 3, 202}, {"Bank", 3, 701}});
    before.setShortcuts(li::HMI_CONTEXT_GUI, li::APP_ID_NAVIGATION, 1, {});

    LocalPoiSettings after;
    restart(before, after);
    ASSERT_EQ(after.contexts().size(), 2u);
    const auto* sds = after.find(li::HMI_CONTEXT_SDS, li::APP_ID_NAVIGATION);
    ASSERT_NE(sds, nullptr);
    // The pointer from find leads into contexts() itself, not to a copy. SDS is still first, so
    // entries keep the order in which they were set and are not sorted by number (SDS is 1, GUI
    // 0).
    EXPECT_EQ(sds, &after.contexts()[0]);
    // The 7 given before the restart is lost, since writing stores 0.
    EXPECT_EQ(sds->inputInstanceNumber, 0u);
    ASSERT_EQ(sds->categories.size(), 2u);
    EXPECT_EQ(sds->categories[1].categoryName, "Bank");
    EXPECT_EQ(sds->categories[1].sourceId, 3u);
    EXPECT_EQ(sds->categories[1].poiCategoryId, 701u);
    EXPECT_TRUE(after.contexts()[1].categories.empty());
}

TEST(PoiSettings, NoContextsMeansNothingToStoreAndResetForgetsAll)
{
    LocalPoiSettings h;
    // The helper also expects the encoding to succeed, so a holder with nothing in it gives zero
    // bytes and not a failure.
    EXPECT_EQ(stored(h), "");
    h.setShortcuts(li::HMI_CONTEXT_GUI, li::APP_ID_NAVIGATION, 0, {{"A", 1, 1}});
    h.setShortcuts(li::HMI_CONTEXT_SDS, li::APP_ID_NAVIGATION, 0, {{"B", 1, 2}});
    // Forgetting one context keeps the other.
    EXPECT_TRUE(h.forget(li::HMI_CONTEXT_GUI, li::APP_ID_NAVIGATION));
    // The result tells whether an entry was removed; the second call finds none.
    EXPECT_FALSE(h.forget(li::HMI_CONTEXT_GUI, li::APP_ID_NAVIGATION));
    ASSERT_EQ(h.contexts().size(), 1u);
    EXPECT_EQ(h.contexts()[0].categories.at(0).categoryName, "B");
    h.resetToDefaults();
    EXPECT_TRUE(h.contexts().empty());
    EXPECT_EQ(stored(h), "");
}

TEST(PoiSettings, EvChargingFilterIsStoredByNetworkNameAndSurvivesARestart)
{
    LocalPoiSettings h;
    // The payload has 15 bytes (0F): two for each flag that is set, 2 + 4 for Volt and 2 + 3 for
    // Amp. Flags that are false take no bytes and read back as false.
    h.setEvCsFilter({true, false, true, false, {"Volt", "Amp"}});
    // Root field 2: flags 1 and 3 set, then both names as field 5.
    EXPECT_EQ(hex(stored(h)), "12 0F 08 01 18 01 2A 04 56 6F 6C 74 2A 03 41 6D 70");

    LocalPoiSettings after;
    restart(h, after);
    EXPECT_TRUE(after.evCsFilter().quickCharge);
    EXPECT_FALSE(after.evCsFilter().twentyFourHrsOpen);
    EXPECT_TRUE(after.evCsFilter().freeOfCharge);
    EXPECT_EQ(after.evCsFilter().membershipNames, (std::vector<std::string>{"Volt", "Amp"}));

    // A filter that filters nothing is not written; reset clears it.
    after.resetToDefaults();
    EXPECT_TRUE(after.evCsFilter().empty());
    EXPECT_EQ(stored(after), "");
    // Shortcuts stored before the filter existed read back with an empty filter.
    LocalPoiSettings old;
    load("0A 06 0A 04 08 01 10 01", old);
    EXPECT_EQ(old.contexts().size(), 1u);
    EXPECT_TRUE(old.evCsFilter().empty());
}

}  // namespace
