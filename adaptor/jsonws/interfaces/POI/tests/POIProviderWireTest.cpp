// The POI provider on the wire with a recording fake of the manager-side interface: the name
// table (the keyword operation only in its own spelling), results with and without data, and the
// defaults a forced registration receives before any value is known.

#include "ProviderCases.h"

#include "idl/jsonws/navigation/POI.h"
#include "idl/jsonws/navigation/POIProvider.h"
#include "idl/testing/navigation/POI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, POI);

// Ends inside the open "method" string, so each use appends the operation name and the closing
// quote. The tests compare whole lines with their keys in alphabetical order, so "args" and
// "builtinError" go before this piece, "token" and "type" after it.
const std::string METHOD = "\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation.POI.";

TEST(POIProviderWire, NameTableHoldsTheOperationsAndOnlyTheKeywordSpellingOfItsOwn) {
    World world;
    world.expectNameTable<fake::POIWiring>(26, 8);
    auto queue = world.open();
    world.settle();
    // Drops whatever opening the connection recorded, so that the check for no events at the end
    // sees the refused request alone.
    world.server.clearEvents();
    world.receive(queue, world.request("StartlPoiInputWithKeyWord", ",\"args\":{},\"token\":1"));
    EXPECT_EQ(Lines{"{\"builtinError\":\"InvalidMethod\",\"component\":\"PelliumBL\",\"description\":"
                    "\"method not available\",\"method\":\"com.quellor.navigation.POI.StartlPoiInputWithKeyWord\","
                    "\"token\":1,\"type\":\"error\"}"},
              World::taken(queue));
    // Gives a call that was wrongly passed on time to reach the fake; without it the empty event
    // list could be checked too early.
    world.settle();
    EXPECT_TRUE(world.server.events().empty());
}

TEST(POIProviderWire, ParentIdIsTheResultWithDataAndSelectionsHaveNone) {
    World world;
    auto queue = world.open();
    world.receive(queue, world.request("GetParentPoiCategoryId", ",\"token\":1"));
    // The 1 passed here is not the wire token: the request with token 2 further down is answered
    // with 1 as well.
    EXPECT_TRUE(world.server.answer<mgr::POI::GetParentPoiCategoryIdOperation>(
        1, [](mgr::POI::GetParentPoiCategoryIdRecord& r) {
            // The largest 32-bit unsigned value shows that the id is written unsigned; read as
            // signed it would come out as -1.
            r.m_Result.parentCategoryId = 4294967295u;
            return true;
        }));
    world.settle();
    EXPECT_EQ(Lines{"{\"args\":{\"parentCategoryId\":4294967295}," + METHOD +
                    "GetParentPoiCategoryId\",\"token\":1,\"type\":\"result\"}"},
              World::taken(queue));
    // An unknown key in "args" is ignored, and a result without data leaves "args" out instead of
    // sending an empty object.
    world.receive(queue, world.request("SelectAllPoiCategory", ",\"args\":{\"unrelated\":1},\"token\":2"));
    EXPECT_TRUE(world.server.answer<mgr::POI::SelectAllPoiCategoryOperation>(
        1, [](mgr::POI::SelectAllPoiCategoryRecord&) { return true; }));
    world.settle();
    EXPECT_EQ(Lines{"{" + METHOD + "SelectAllPoiCategory\",\"token\":2,\"type\":\"result\"}"}, World::taken(queue));
    // An array is refused even though the operation takes no arguments. The error is taken from
    // the queue without a manager-side answer or a settle().
    world.receive(queue, world.request("SelectAllPoiCategory", ",\"args\":[],\"token\":3"));
    EXPECT_EQ(Lines{"{\"builtinError\":\"InvalidArguments\"," + METHOD + "SelectAllPoiCategory\",\"token\":3,"
                    "\"type\":\"error\"}"},
              World::taken(queue));
}

TEST(POIProviderWire, ForcedRegistrationBeforeAnyValueGetsTheDefaultMarkedInvalid) {
    // Nested keys are in alphabetical order too, since the text is compared literally. Empty lists
    // appear as [] and are not left out, and the category map travels as an array.
    const std::pair<const char*, std::string> cases[] = {
        {"SpecialPoiCategorySet", "{\"poiCategory\":\"POI_NON\"}"},
        {"PoiCancelInfo", "{\"poiCancelStatus\":{\"isCancelFinish\":false}}"},
        {"EvCsPoiMembershipInfos", "{\"evCsPoiMembershipInfos\":[]}"},
        {"ExitPoiCategoryInfos", "{\"exitPOICategoryMappingLocationCategoryInfoMap\":[]}"},
        {"PoiShortcutCategoryInfos",
         "{\"context\":{\"appId\":\"NAVTGATION\",\"hmiContext\":\"GUI\",\"inputInstanceNumber\":0},"
         "\"locationCategoryInfos\":{\"locationCategoryInfos\":[]}}"},
    };
    // Nothing is pushed to this world, so a default is all a registration can receive. One world
    // serves all the cases because each pass takes its single line from the queue before the next
    // signal is registered.
    World world;
    auto queue = world.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        world.receive(queue, world.registration(c.first, true));
        EXPECT_EQ(Lines{"{\"args\":" + c.second + ",\"component\":\"PelliumBL\",\"invalid\":true,"
                        "\"signal\":\"com.quellor.navigation.POI." + c.first + "\",\"type\":\"signal\"}"},
                  World::taken(queue));
    }
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
