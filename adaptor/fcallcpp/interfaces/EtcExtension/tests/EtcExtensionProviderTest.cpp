// EtcExtension in process with real agents: what is particular to this interface (the log
// switch's bool and 8-bit level with a bool result, the log path, a usage-history request
// answered with the token alone, and enumeration values pushed bare). The generic road is
// covered by the shared adaptor suites.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "idl/fcallcpp/navigation/EtcExtensionProvider.h"
#include "idl/testing/navigation/EtcExtension.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sends three calls and one subscription through world.client and checks them on both ends. The
// lambdas given to world.server.answer compare the arguments as they arrived and fill the results,
// and world.listener records the callbacks that follow. The three calls are made first and
// answered afterwards in the same order, on which the checks by position depend.
QZ_IN_PROCESS_PROVIDER_CASES(navigation, EtcExtension);
using Etc = mgr::EtcExtension;

class EtcExtensionInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST_F(EtcExtensionInProcess, LogOperationsCarryTheirValuesBothWays) {
    // 255 is the largest value of an unsigned 8-bit level, so a signed or narrower type on the way
    // would change it.
    world.client->SetEtcLogSwitch(true, 255, token(1));
    world.client->GetEtcLogPath(token(2));
    // 65535 is the largest unsigned 16-bit number and would turn into -1 if the index were carried
    // as a signed 16-bit value.
    world.client->RequestEtcUsageDataHistoryList(65535, 7, token(3));
    // Waiting for the last of the three calls is enough as long as they arrive in the order they
    // were made.
    ASSERT_TRUE(world.server.waitForCalls<Etc::RequestEtcUsageDataHistoryListOperation>(1));
    EXPECT_TRUE(world.server.answer<Etc::SetEtcLogSwitchOperation>(1, [](Etc::SetEtcLogSwitchRecord& r) {
        // The result is set whatever the argument was; a wrong argument shows in the returned
        // comparison, not in the callback.
        r.m_Result.SetLogSwitchResult = true;
        return r.m_Argument.EtcLogSwitch && r.m_Argument.EtcLogLevel == 255;
    }));
    EXPECT_TRUE(world.server.answer<Etc::GetEtcLogPathOperation>(1, [](Etc::GetEtcLogPathRecord& r) {
        r.m_Result.EtcLogPath = "/var/log/etc";
        return true;
    }));
    EXPECT_TRUE(world.server.answer<Etc::RequestEtcUsageDataHistoryListOperation>(
        1, [](Etc::RequestEtcUsageDataHistoryListRecord& r) {
            return r.m_Argument.startIndex == 65535 && r.m_Argument.numElements == 7;
        }));
    // With three events present, heard[0] to heard[2] can be read; tokens 1 and 3 then show that
    // answers are matched to their own calls.
    ASSERT_TRUE(world.listener.waitForEvents(3));
    const auto heard = world.listener.events();
    EXPECT_EQ("onSetEtcLogSwitch", heard[0].name);
    EXPECT_EQ(token(1), heard[0].token);
    EXPECT_EQ("SetLogSwitchResult=true", heard[0].arguments);
    EXPECT_EQ("onGetEtcLogPath", heard[1].name);
    EXPECT_EQ("EtcLogPath=\"/var/log/etc\"", heard[1].arguments);
    EXPECT_EQ("onRequestEtcUsageDataHistoryList", heard[2].name);
    EXPECT_EQ(token(3), heard[2].token);
    EXPECT_EQ("", heard[2].arguments);
}

TEST_F(EtcExtensionInProcess, EnumerationValuesArriveBareAndACancelEndsTheSubscription) {
    using Gate = Etc::TollGateIndicationInformationAttribute;
    world.client->subscribeTollGateIndicationInformation();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Gate::INDEX));
    // The status is a record around a single enumeration value; the listener gets the value under
    // its field name, without braces around it as a nested record would have.
    world.server.push<Gate>(Etc::TollGateIndicationInformationStatus{
        mgr::EtcExtensionTypes::TollGateIndicationInformation::PASSAGE_NO_CHARGE_CRAWL_AVAILABLE_ETC_GATE});
    ASSERT_TRUE(world.listener.waitFor("onTollGateIndicationInformation"));
    EXPECT_EQ("tollGateIndicationInformation=PASSAGE_NO_CHARGE_CRAWL_AVAILABLE_ETC_GATE",
              world.listener.events("onTollGateIndicationInformation")[0].arguments);
    // The cancel comes from the server, and the listener must hear the end of the subscription as
    // an event of its own.
    world.server.cancelAll<Gate>();
    ASSERT_TRUE(world.listener.waitFor("onTollGateIndicationInformationEnded"));
}

}  // namespace
