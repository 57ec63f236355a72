// Engineering in process with real agents: what is particular to this interface (the debug
// command's three arguments and its text result, results without values, and the end of a
// subscription named on<Attr>Ended). The generic road is covered by the shared adaptor suites.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "idl/fcallcpp/navigation/EngineeringProvider.h"
#include "idl/testing/navigation/Engineering.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs two calls and one subscription from world.client through world.server to world.listener. In
// each call the test waits for the server to record it, answers with a lambda that sees the
// argument and may fill the result, and then checks the callback's token and printed values. The
// subscription test waits for the sign-in, pushes a page and ends with a cancel from the server.
QZ_IN_PROCESS_PROVIDER_CASES(navigation, Engineering);
using Eng = mgr::Engineering;

class EngineeringInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST_F(EngineeringInProcess, DebugCommandTravelsWithItsArgumentsAndReturnsItsText) {
    world.client->ExecuteDebugCommand(sdk::EngineeringInfos::DebugInterface::DEBUGINTERFACE_DSSS, 7, "x",
                                      token(3));
    ASSERT_TRUE(world.server.waitForCalls<Eng::ExecuteDebugCommandOperation>(1));
    EXPECT_TRUE(world.server.answer<Eng::ExecuteDebugCommandOperation>(1, [](Eng::ExecuteDebugCommandRecord& r) {
        const auto& a = r.m_Argument;
        // The result has to be written inside the lambda, since the record is handed to it by
        // reference; the returned comparison then says whether the argument arrived as sent.
        r.m_Result.debugCommandResult = "done";
        // The enumerator is compared as the number 3, so this pins its value on the manager side
        // as well as its passage.
        return static_cast<int>(a.debugInterface) == 3 && a.id == 7u && a.debugCommand == "x";
    }));
    ASSERT_TRUE(world.listener.waitFor("onExecuteDebugCommand"));
    const auto heard = world.listener.events("onExecuteDebugCommand");
    EXPECT_EQ(token(3), heard[0].token);
    EXPECT_EQ("debugCommandResult=\"done\"", heard[0].arguments);
}

TEST_F(EngineeringInProcess, MenuSelectionCarriesItsIndexAndIsAnsweredWithTheTokenAlone) {
    world.client->SelectEngineeringMenuEntry(0, token(5));
    ASSERT_TRUE(world.server.waitForCalls<Eng::SelectEngineeringMenuEntryOperation>(1));
    // Index 0 is a valid selection and has to arrive as a value like any other. The lambda sets no
    // result, as the callback brings back nothing but the token.
    EXPECT_TRUE(world.server.answer<Eng::SelectEngineeringMenuEntryOperation>(
        1, [](Eng::SelectEngineeringMenuEntryRecord& r) { return r.m_Argument.index == 0u; }));
    ASSERT_TRUE(world.listener.waitFor("onSelectEngineeringMenuEntry"));
    const auto heard = world.listener.events("onSelectEngineeringMenuEntry");
    EXPECT_EQ(token(5), heard[0].token);
    EXPECT_EQ("", heard[0].arguments);
}

TEST_F(EngineeringInProcess, PageValuesArriveWholeAndACancelEndsTheSubscription) {
    using Info = Eng::EngineeringInformationAttribute;
    world.client->subscribeEngineeringInformation();
    // Subscribing a second time must not sign in at the server again; the subscriber count of 1
    // further down checks this once a value has arrived.
    world.client->subscribeEngineeringInformation();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Info::INDEX));
    mgr::EngineeringInfos::EngineeringInfos page;
    page.title = "Top";
    page.menuItems = {"GPS", "Map"};
    world.server.push<Info>(Eng::EngineeringInformationStatus{page});
    ASSERT_TRUE(world.listener.waitFor("onEngineeringInformation"));
    EXPECT_EQ(1u, world.server.subscriberCount<Info>()) << "signed in once";
    // The whole text is compared, so fields the test left alone, such as isMenu and
    // selectedMenuLevel, must arrive with their defaults, and the two menu items in their order.
    EXPECT_EQ("engineeringInfos={title=\"Top\", isMenu=false, isUserInput=false, value=\"\", "
              "menuItems=[\"GPS\", \"Map\"], selectedMenuLevel=0}",
              world.listener.events("onEngineeringInformation")[0].arguments);
    // Here the server ends the subscription and not the host; the listener must be told of it
    // through its own callback.
    world.server.cancelAll<Info>();
    ASSERT_TRUE(world.listener.waitFor("onEngineeringInformationEnded"));
}

}  // namespace
