// FreeTextSearch in process with real agents: what is particular to this interface. A location
// element and the search context travel from the client-side records to their manager-side twins
// with every field, result lists travel back the same way, and the history result carries its
// texts. The generic road is covered by the shared adaptor suites.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "idl/fcallcpp/navigation/FreeTextSearchProvider.h"
#include "idl/testing/navigation/FreeTextSearch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Runs two in-process scenarios in which the client object sends or subscribes, the test plays the
// manager side through world.server, and world.listener records what comes back. Each test first
// waits until the server has seen the call or sign-in, then answers or pushes, then waits for the
// callbacks before reading them. Records are compared as printed text, because the two sides use
// different types for the same data.
QZ_IN_PROCESS_PROVIDER_CASES(navigation, FreeTextSearch);
using Fts = mgr::FreeTextSearch;

// The unqualified printValue call is resolved through the namespace of T, so one helper serves the
// client-side and the manager-side records alike.
template <class T>
std::string printed(const T& value) {
    std::ostringstream os;
    printValue(os, value);
    return os.str();
}

class FreeTextSearchInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

// The printers of both families write the same text for equal fields.
TEST_F(FreeTextSearchInProcess, ElementAndContextReachTheManagerSideWithEveryField) {
    sdk::LocationInfos::LocationInfo element;
    sdk::LocationInfos::fillSample(element, 3);
    sdk::LocationInfos::LocationSearchScope scope;
    sdk::LocationInfos::fillSample(scope, 4);
    sdk::LocationInfos::LocationContext context;
    sdk::LocationInfos::fillSample(context, 5);
    world.client->SetLocationWithFreeTextSearchResult(element, token(1));
    world.client->StartFreeTextSearchInput(sdk::LocationInfos::FreeTextSearchType::POI, scope,
                                           sdk::LocationInfos::LocationSearchSource::ON_AND_OFFLINE, context,
                                           token(2));
    // The wait is for the later of the two calls, and neither has been answered at this point.
    ASSERT_TRUE(world.server.waitForCalls<Fts::StartFreeTextSearchInputOperation>(1));
    std::string arrived;
    // The record is handed over by reference inside the callback, so its text is copied into
    // arrived there and compared only after answer returns.
    EXPECT_TRUE(world.server.answer<Fts::SetLocationWithFreeTextSearchResultOperation>(
        1, [&](Fts::SetLocationWithFreeTextSearchResultRecord& r) {
            arrived = printed(r.m_Argument.locationInfo);
            return true;
        }));
    EXPECT_EQ(printed(element), arrived);
    EXPECT_TRUE(world.server.answer<Fts::StartFreeTextSearchInputOperation>(
        1, [&](Fts::StartFreeTextSearchInputRecord& r) {
            // This overwrites the text of the first call, so that one has to be compared before
            // this answer. Scope and context are joined in the same order as in the expectation
            // below.
            arrived = printed(r.m_Argument.searchScope) + printed(r.m_Argument.context);
            return r.m_Argument.searchType == mgr::LocationInfos::FreeTextSearchType::POI &&
                   r.m_Argument.searchSource == mgr::LocationInfos::LocationSearchSource::ON_AND_OFFLINE;
        }));
    EXPECT_EQ(printed(scope) + printed(context), arrived);
    ASSERT_TRUE(world.listener.waitForEvents(2));
    // The answer to this operation has no result fields, so the callback prints an empty argument
    // text.
    EXPECT_EQ("", world.listener.events("onSetLocationWithFreeTextSearchResult").at(0).arguments);
}

TEST_F(FreeTextSearchInProcess, ResultListsAndHistoryReachTheListenerWhole) {
    using Results = Fts::FreeTextSearchResultInfosAttribute;
    world.client->subscribeFreeTextSearchResultInfos();
    // The push has to come after the sign-in, since before it the server has no subscriber for
    // this attribute.
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Results::INDEX));
    Fts::FreeTextSearchResultInfosStatus status;
    mgr::LocationInfos::fillSample(status.locationInfos, 6);
    world.server.push<Results>(status);
    world.client->CustomSearchHistory("Mu", token(7));
    ASSERT_TRUE(world.server.waitForCalls<Fts::CustomSearchHistoryOperation>(1));
    EXPECT_TRUE(world.server.answer<Fts::CustomSearchHistoryOperation>(1, [](Fts::CustomSearchHistoryRecord& r) {
        r.m_Result.historyInfos = {"Munich", "Muenster"};
        return r.m_Argument.matchText == "Mu";
    }));
    ASSERT_TRUE(world.listener.waitFor("onCustomSearchHistory"));
    ASSERT_TRUE(world.listener.waitFor("onFreeTextSearchResultInfos"));
    // The expected text is printed from the manager-side status, yet it must equal what the
    // client-side listener heard.
    EXPECT_EQ("locationInfos=" + printed(status.locationInfos),
              world.listener.events("onFreeTextSearchResultInfos")[0].arguments);
    const auto history = world.listener.events("onCustomSearchHistory");
    EXPECT_EQ(token(7), history[0].token);
    EXPECT_EQ("historyInfos=[\"Munich\", \"Muenster\"]", history[0].arguments);
}

}  // namespace
