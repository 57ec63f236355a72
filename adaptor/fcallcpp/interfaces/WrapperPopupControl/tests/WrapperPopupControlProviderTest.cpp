// WrapperPopupControl in process against the recording fake of the framework side: the generic
// suites walk the fourteen operations and five attributes; here a popup shown with every
// argument, the sixteen-bit timer, and the three answers of one shape each to its own callback.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/framework/WrapperPopupControlProvider.h"
#include "idl/testing/framework/WrapperPopupControl.h"

#include <gtest/gtest.h>

// Stays at file scope, while the CASES macro below stands inside the unnamed namespace.
QZ_IN_PROCESS_PROVIDER_TESTS(framework, WrapperPopupControl);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(framework, WrapperPopupControl);
using P = mgr::WrapperPopupControl;
using S = sdk::detail::IWrapperPopupControl;

// TEST_F takes its suite name from the fixture class, so this empty subclass gives the cases below
// their own suite; world comes from the base.
class WrapperPopupControlInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST_F(WrapperPopupControlInProcess, ShowAndTimerCarryEveryArgument) {
    // 4294967295 is the largest 32-bit unsigned value, so a priority passed through a signed or
    // narrower field would not compare equal below.
    world.client->RequestShowPopup(9, S::POPUP_TYPE::POPUP_TYPE_INCOMINGCALL,
                                   S::POPUP_SIDE_TYPE::POPUP_SIDE_TYPE_TWOBUTTON,
                                   S::POPUP_SIZE::POPUP_SIZE_FULL, "ctx", 4294967295u, token(1));
    // 65535 is the top of the sixteen-bit range; one bit less on the way would turn it into 32767.
    world.client->AddJSONPopupTimer(65535, token(2));
    world.client->RequestShowSpecialPopup(9, S::SPECIAL_POPUP_TYPE::SPECIAL_POPUP_TYPE_MAX, "", 0,
                                          token(3));
    // Waits for the last request issued, counting on the two earlier ones being held by then.
    ASSERT_TRUE(world.server.waitForCalls<P::RequestShowSpecialPopupOperation>(1));
    // The lambda judges the record: if it returns false the call is not answered and the
    // expectation fails. Enumerators are compared as the provider's own types, so this also checks
    // the translation from the client's enums.
    EXPECT_TRUE(world.server.answer<P::RequestShowPopupOperation>(
        1, [](P::RequestShowPopupRecord& r) {
            const auto& a = r.m_Argument;
            return a.clientSessionID == 9 && a.ePopupType == P::POPUP_TYPE::POPUP_TYPE_INCOMINGCALL &&
                   a.ePopupSideType == P::POPUP_SIDE_TYPE::POPUP_SIDE_TYPE_TWOBUTTON &&
                   a.ePopupSize == P::POPUP_SIZE::POPUP_SIZE_FULL && a.popupContext == "ctx" &&
                   a.priority == 4294967295u;
        }));
    EXPECT_TRUE(world.server.answer<P::AddJSONPopupTimerOperation>(
        1, [](P::AddJSONPopupTimerRecord& r) { return r.m_Argument.timeoutCount == 65535; }));
    // The calls are picked by operation, so the order of answering does not matter.
    EXPECT_TRUE(world.server.answer<P::RequestShowSpecialPopupOperation>(
        1, [](P::RequestShowSpecialPopupRecord& r) {
            // Compared as a number, which pins the translated enumerator to 19 and not just to a
            // name shared by both sides.
            return static_cast<int>(r.m_Argument.eSpecialPopupType) == 19;
        }));
    // One event is due for each of the three answers; the wait counts events and does not look at
    // their names.
    ASSERT_TRUE(world.listener.waitForEvents(3));
}

TEST_F(WrapperPopupControlInProcess, AnswersOfOneShapeReachTheirOwnCallbacks) {
    world.client->subscribeResponseShowPopup();
    world.client->subscribeResponseUpdatePopup();
    // The later of the two subscriptions is awaited, so that both are in place before anything is
    // pushed.
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, P::ResponseUpdatePopupAttribute::INDEX));
    P::ResponseShowPopupStatus shown;
    shown.clientSessionID = 9;
    shown.handle = 41;
    shown.ePopupResponse = P::POPUP_RESPONSE::POPUP_RESPONSE_PENDING;
    world.server.push<P::ResponseShowPopupAttribute>(shown);
    // clientSessionID is left unset here and expected as 0 below; a 9 there would mean the two
    // statuses had been mixed up. Both share handle 41, so the handle cannot tell them apart.
    P::ResponseUpdatePopupStatus updated;
    updated.handle = 41;
    updated.ePopupResponse = P::POPUP_RESPONSE::POPUP_RESPONSE_DENIED;
    world.server.push<P::ResponseUpdatePopupAttribute>(updated);
    // Both waits have to succeed before events(...)[0] is read, since indexing an empty list is
    // undefined.
    ASSERT_TRUE(world.listener.waitFor("onResponseUpdatePopupUpdate"));
    ASSERT_TRUE(world.listener.waitFor("onResponseShowPopupUpdate"));
    EXPECT_EQ("clientSessionID=9, handle=41, ePopupResponse=POPUP_RESPONSE_PENDING",
              world.listener.events("onResponseShowPopupUpdate")[0].arguments);
    EXPECT_EQ("clientSessionID=0, handle=41, ePopupResponse=POPUP_RESPONSE_DENIED",
              world.listener.events("onResponseUpdatePopupUpdate")[0].arguments);
    // No hide status was pushed, so an event here would mean that one of the other two had reached
    // the wrong callback.
    EXPECT_TRUE(world.listener.events("onResponseHidePopupUpdate").empty());
}

}  // namespace
