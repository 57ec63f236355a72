// The Speech facade on a fake connection to the peer that serves the interface: the generic
// suite covers calls and their answers; the tests here check the texts particular to Speech.

#include "FacadeSuites.h"

#include "idl/jsonws/navigation/SpeechProvider.h"
#include "idl/testing/navigation/Speech.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs the generic facade suite for Speech, then checks texts of its own through a fixture that
// plays the peer. A test connects first, makes calls or subscriptions inside runner.run, settles,
// and reads what the facade sent. It then feeds a result or signal back through receive and looks
// at what the caller heard.
QZ_JSON_FACADE_TESTS(navigation, Speech);

namespace qz::iface::adaptor::jsonws::test {
namespace {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
using S = mgr::Speech;

class SpeechFacadeTest : public FacadeWorld<SpeechFacadeKind> {
protected:
    SpeechFacadeTest() : FacadeWorld<SpeechFacadeKind>("com.quellor.navigation.Speech") {}

    // args is pasted in as it is, so it must already be a complete JSON value.
    std::string signal(const std::string& attribute, const std::string& args) const {
        return R"({"type":"signal","component":"PelliumBL","signal":"com.quellor.navigation.Speech.)" +
               attribute + R"(","args":)" + args + "}";
    }
};

// The address goes out under "sdsAddress"; a result without args answers the call.
TEST_F(SpeechFacadeTest, AnAddressCheckSendsItsAddressAndIsAnsweredByABareResult) {
    connect();
    S::SdsCheckAddressArg arg;
    arg.m_sdsAddress.m_addressElements.resize(1);
    arg.m_sdsAddress.m_addressElements[0].m_addressElementType =
        mgr::SdsLocationInfos::SDSAddressElementType::ROAD;
    arg.m_sdsAddress.m_addressElements[0].m_data = "Main";
    // ASSERT_TRUE inside a lambda leaves only the lambda, so the test itself runs on after a
    // failure here.
    runner.run([&] { ASSERT_TRUE(caller.makeRequest<S::SdsCheckAddressOperation>(proxy, arg)); });
    settle();
    const auto requests = sent();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("com.quellor.navigation.Speech.SdsCheckAddress", requests[0]["method"].asString());
    // The element's options were never set, yet they go out with isAmbiguous false.
    EXPECT_EQ(parseReply(R"({"sdsAddress":{"addressElements":[{"addressElementType":"ROAD","data":"Main",
        "elementOptions":{"isAmbiguous":false}}]}})"),
              requests[0]["args"]);
    // The token is taken from the request that was sent, so the result matches this call. The text
    // from compact ends in one extra character, which is removed before the token is pasted into
    // the reply.
    std::string token = compact(requests[0]["token"]);
    token.pop_back();
    receive(R"({"type":"result","component":"PelliumBL",)"
            R"("method":"com.quellor.navigation.Speech.SdsCheckAddress","token":)" +
            token + "}");
    const auto heard = caller.takeAtLeast(1);
    ASSERT_EQ(1u, heard.size());
    // rfind with position 0 tests whether the text starts with "result".
    EXPECT_EQ(0u, heard[0].rfind("result", 0)) << heard[0];
}

// An announcement reaches every subscriber; an address whose element types hold a name outside
// the table reaches none.
TEST_F(SpeechFacadeTest, SignalsThatReadReachEverySubscriberAndOthersNone) {
    connect();
    runner.run([&] {
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(nullptr, caller.makeSubscription<S::AnnouncementsAttribute>(proxy));
            ASSERT_NE(nullptr,
                      caller.makeSubscription<S::CurrentSDSAddressWithOptionsAttribute>(proxy));
        }
    });
    settle();
    // Four subscriptions on two attributes must share registers, giving two messages and not four.
    EXPECT_EQ(2u, sent().size()) << "one register per attribute";
    receive(signal(
        "Announcements",
        R"({"immediate":true,"announcementType":"NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE","contexts":["a"]})"));
    const auto heard = caller.take();
    // One signal was received, and both subscribers must hear the same text.
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ(heard[0], heard[1]);
    EXPECT_NE(std::string::npos, heard[0].find("NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE")) << heard[0];
    // "ROAD" is a valid name but "STREET" is not, and that one entry makes the whole signal
    // unreadable, so neither address subscriber is called.
    receive(signal("CurrentSDSAddressWithOptions", R"({"sdsAddressWithOptions":{
        "address":{"addressElements":[]},"addressOptions":{"isNavigable":true,"isAmbiguous":false,
        "hasRemovedInvalidEntry":false,"areMoreEntriesPossible":false,"isHousenumberAvailable":false,
        "isHousenumberValid":false},"addressElementTypes":["ROAD","STREET"]}})"));
    EXPECT_TRUE(caller.take().empty());
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
