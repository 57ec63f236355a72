// POI in process, end to end with real agents: a client object of the provider, the recording
// fake server behind the published interface, and a recording listener. The generic suites walk
// every operation and attribute; the tests here check what is particular.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/POIProvider.h"
#include "idl/testing/navigation/POI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, POI);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, POI);
using Wiring = fake::POIWiring;

class POIInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST(POIWiring, TheTableHoldsTheOperationsAndAttributesOfPOI) {
    const std::vector<Wiring::OperationCase> operations = Wiring::operations();
    const std::vector<Wiring::AttributeCase> attributes = Wiring::attributes();
    ASSERT_EQ(26u, operations.size());
    ASSERT_EQ(8u, attributes.size());
    EXPECT_EQ("GetVersion", operations.front().name);
    EXPECT_EQ("startlPoiInputWithKeyWord", operations[2].name);
    EXPECT_EQ("StoreCurrentPoiCategoryAsShortcut", operations[19].name);
    EXPECT_EQ("RequestEvCsPoiMembershipInfos", operations.back().name);
    EXPECT_EQ("PoiInputInfo", attributes.front().name);
    EXPECT_EQ("SpecialPoiCategorySet", attributes[5].name);
    EXPECT_EQ("ExitPoiCategoryInfos", attributes.back().name);
}

// The keyword search keeps its odd name on both sides; the category numbers and the parent id
// travel unchanged.
TEST_F(POIInProcess, KeywordSearchCategoriesAndParentIdTravelUnchanged) {
    sdk::LocationInfos::LocationSearchScope scope;
    scope.type = sdk::LocationInfos::LocationSearchScopeType::ALONG_ROUTE;
    scope.waypointIndex = 2;
    sdk::LocationInfos::LocationContext context;
    context.inputInstanceNumber = 9;
    world.client->startlPoiInputWithKeyWord("fuel", scope, sdk::LocationInfos::LocationSearchSource::OFFLINE,
                                            context, token(1));
    world.client->StartPoiInputWithCategories(scope, sdk::LocationInfos::LocationSearchSource::ONLINE,
                                              sdk::POIInfos::PoiCategoryFilter::CHARGING_STATIONS_ANY_CHARGING_SPEED,
                                              context, {7, 65535}, token(2));
    world.client->GetParentPoiCategoryId(token(3));
    using Keyword = mgr::POI::startlPoiInputWithKeyWordOperation;
    using Categories = mgr::POI::StartPoiInputWithCategoriesOperation;
    using Parent = mgr::POI::GetParentPoiCategoryIdOperation;
    ASSERT_TRUE(world.server.waitForCalls<Parent>(1));
    EXPECT_TRUE(world.server.answer<Keyword>(1, [](mgr::POI::startlPoiInputWithKeyWordRecord& r) {
        return r.m_Argument.keyWord == "fuel" &&
               r.m_Argument.searchScope.type == mgr::LocationInfos::LocationSearchScopeType::ALONG_ROUTE &&
               r.m_Argument.searchScope.waypointIndex == 2 && r.m_Argument.context.inputInstanceNumber == 9;
    }));
    EXPECT_TRUE(world.server.answer<Categories>(1, [](mgr::POI::StartPoiInputWithCategoriesRecord& r) {
        return r.m_Argument.poiCategories == std::vector<unsigned short>{7, 65535} &&
               r.m_Argument.poiCategoryFilter == mgr::POI::PoiCategoryFilter::CHARGING_STATIONS_ANY_CHARGING_SPEED;
    }));
    EXPECT_TRUE(world.server.answer<Parent>(1, [](mgr::POI::GetParentPoiCategoryIdRecord& r) {
        r.m_Result.parentCategoryId = 4294967295u;
        return true;
    }));
    ASSERT_TRUE(world.listener.waitForEvents(3));
    world.settleAll();
    const auto heard = world.listener.events();
    ASSERT_EQ(3u, heard.size());
    EXPECT_EQ("onStartlPoiInputWithKeyWord", heard[0].name);
    EXPECT_EQ(token(1), heard[0].token);
    EXPECT_EQ("onGetParentPoiCategoryId", heard[2].name);
    EXPECT_EQ("parentCategoryId=4294967295", heard[2].arguments);
}

// An enumeration attribute reaches the listener by value; a cancel ends the subscription.
TEST_F(POIInProcess, SpecialCategoryIsPushedAndCancelled) {
    using Special = mgr::POI::SpecialPoiCategorySetAttribute;
    world.client->subscribeSpecialPoiCategorySet();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Special::INDEX));
    world.server.push<Special>(
        mgr::POI::SpecialPoiCategorySetStatus{mgr::LocationInfos::SpecialPoiCategory::POI_EV_CHARGING_STATION});
    ASSERT_TRUE(world.listener.waitFor("onSpecialPoiCategorySet"));
    EXPECT_EQ("poiCategory=POI_EV_CHARGING_STATION", world.listener.events("onSpecialPoiCategorySet")[0].arguments);
    world.server.cancelAll<Special>();
    ASSERT_TRUE(world.listener.waitFor("onSpecialPoiCategorySetCancelled"));
}

}  // namespace
