// WrapperKeyboardControl in process against the recording fake of the framework side: the
// generic suites walk the twelve operations and five attributes; here a keyboard context built
// call by call, which reaches the framework side in the order it was issued, and the context
// text that comes back.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/framework/WrapperKeyboardControlProvider.h"
#include "idl/testing/framework/WrapperKeyboardControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs the generic suite, then issues a series of keyboard calls without waiting between them and
// checks their order at the fake framework side. Only afterwards are two of the calls answered,
// one to inspect its arguments and one to send a context text back to the listener. The calls
// depend on each other's order, since a context is opened, filled and finished step by step.
QZ_IN_PROCESS_PROVIDER_TESTS(framework, WrapperKeyboardControl);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(framework, WrapperKeyboardControl);
using K = mgr::WrapperKeyboardControl;

TEST(WrapperKeyboardControlInProcess, ContextCallsArriveInOrderAndTheContextComesBack) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    // Clears what connecting left in the listener, so only this test's callbacks remain.
    world.listener.clear();
    using Type = sdk::detail::IWrapperKeyboardControl::E_KEYBOARD_CANDIDATE_DATA_TYPE;
    // The array is opened and closed inside the context, and the context is read only after it is
    // finished.
    world.client->StartKeyboardJSONContext(token(1));
    world.client->StartJSONKeyboardArrayForamt(token(2));
    world.client->AddJSONKeyboardCandidateDataType(Type::E_KEYBOARD_CANDIDATE_DATA_TYPE_ICON_TEXT,
                                                   token(3));
    world.client->AddJSONKeyboardCandidateData2("/icons/a.png", "Aachen", token(4));
    world.client->EndJSONKeyboardArrayForamt(token(5));
    world.client->FinishKeyboardJSONContext(token(6));
    world.client->GetKeyboardContext(token(7));
    // The last call of the series is awaited, so with order kept the six before it are already
    // recorded.
    ASSERT_TRUE(world.server.waitForCalls<K::GetKeyboardContextOperation>(1));
    std::vector<std::string> order;
    for (const auto& event : world.server.events()) order.push_back(event.name);
    // The extra parentheses keep the commas of the braced list from being taken as separators of
    // macro arguments.
    EXPECT_EQ((std::vector<std::string>{"StartKeyboardJSONContext", "StartJSONKeyboardArrayForamt",
                                        "AddJSONKeyboardCandidateDataType",
                                        "AddJSONKeyboardCandidateData2",
                                        "EndJSONKeyboardArrayForamt", "FinishKeyboardJSONContext",
                                        "GetKeyboardContext"}),
              order);
    // The fourth of the seven calls; its two texts are compared by field, so an exchange of path
    // and label would fail.
    EXPECT_TRUE(world.server.answer<K::AddJSONKeyboardCandidateData2Operation>(
        1, [](K::AddJSONKeyboardCandidateData2Record& r) {
            return r.m_Argument.iconPath == "/icons/a.png" && r.m_Argument.text == "Aachen";
        }));
    EXPECT_TRUE(world.server.answer<K::GetKeyboardContextOperation>(
        1, [](K::GetKeyboardContextRecord& r) {
            // The text is set by hand here; the fake does not assemble it from the calls above.
            r.m_Result.keyboardContext = "candidates:Aachen";
            return true;
        }));
    // Waits for the callback by name rather than by number of events, because the other answered
    // call may report to the same listener.
    ASSERT_TRUE(world.listener.waitFor("onGetKeyboardContextResult"));
    const auto heard = world.listener.events("onGetKeyboardContextResult");
    EXPECT_EQ(token(7), heard[0].token);
    EXPECT_EQ("keyboardContext=\"candidates:Aachen\"", heard[0].arguments);
}

}  // namespace
