// Lifecycle in process, end to end with real agents: a client object of the provider, the
// recording fake server behind the published interface, and a recording listener. The generic
// suites walk every operation and attribute; the tests here check what is particular.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/LifecycleProvider.h"
#include "idl/testing/navigation/Lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, Lifecycle);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, Lifecycle);
using Wiring = fake::LifecycleWiring;

class LifecycleInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

// The generic suite checks the table against the interface's counts and order; here the counts
// and names themselves.
TEST(LifecycleWiring, TheTableHoldsTheOperationsAndAttributesOfLifecycle) {
    const std::vector<Wiring::OperationCase> operations = Wiring::operations();
    const std::vector<Wiring::AttributeCase> attributes = Wiring::attributes();
    ASSERT_EQ(33u, operations.size());
    ASSERT_EQ(10u, attributes.size());
    EXPECT_EQ(33, static_cast<int>(mgr::Lifecycle::OPERATION_COUNT));
    EXPECT_EQ(10, static_cast<int>(mgr::Lifecycle::ATTRIBUTE_COUNT));
    EXPECT_EQ("GetVersion", operations.front().name);
    EXPECT_EQ("SetLanguage", operations[12].name);
    EXPECT_EQ("FCallConnectTest", operations.back().name);
    EXPECT_EQ("NotifyWindowModeChange", attributes.front().name);
    EXPECT_EQ("NotifyIsEngineerMode", attributes.back().name);
    // The serving side ends a subscription through on<Attr>Error.
    EXPECT_EQ("onStateOfOperationError", attributes[1].cancelledCallback);
}

// The whole start configuration travels, and the answer comes back to the token that asked.
TEST_F(LifecycleInProcess, InitializeCarriesTheWholeStartConfiguration) {
    sdk::ConfigurationInfos::SystemConfiguration configuration;
    fillSample(configuration, 7);
    configuration.genericConfiguration = {{"k1", "v1"}, {"", ""}, {"k3", "v3"}};
    mgr::ConfigurationInfos::SystemConfiguration expected = toMgr(configuration);
    world.client->Initialize(configuration, token(4));
    using Initialize = mgr::Lifecycle::InitializeOperation;
    ASSERT_TRUE(world.server.waitForCalls<Initialize>(1));
    EXPECT_TRUE(world.server.answer<Initialize>(1, [&](mgr::Lifecycle::InitializeRecord& r) {
        return r.m_Argument.configurationInfos == expected &&
               r.m_Argument.configurationInfos.genericConfiguration.size() == 3 &&
               r.m_Argument.configurationInfos.genericConfiguration[2].value == "v3";
    }));
    ASSERT_TRUE(world.listener.waitFor("onInitialize"));
    EXPECT_EQ(token(4), world.listener.events("onInitialize")[0].token);
}

// Language texts and codes stay paired as the caller gave them.
TEST_F(LifecycleInProcess, SetLanguageKeepsEachTextWithItsCode) {
    using LC = sdk::InfoTypes::LanguageCode;
    world.client->SetLanguage("de-DE", LC::GERMAN, "fr-FR", LC::FRENCH, "it-IT", LC::ITALIAN,
                              "bg-BG", LC::BULGARIEN, token(12));
    using SetLanguage = mgr::Lifecycle::SetLanguageOperation;
    ASSERT_TRUE(world.server.waitForCalls<SetLanguage>(1));
    EXPECT_TRUE(world.server.answer<SetLanguage>(2, [](mgr::Lifecycle::SetLanguageRecord& r) {
        using M = mgr::InfoTypes::LanguageCode;
        const auto& a = r.m_Argument;
        return a.languageCodeHMIAsString == "de-DE" && a.languageCodeHMI == M::GERMAN &&
               a.languageCodeSDSAsString == "fr-FR" && a.languageCodeSDS == M::FRENCH &&
               a.languageCodeTrafficTextAsString == "it-IT" &&
               a.languageCodeTrafficText == M::ITALIAN &&
               a.languageCodeClusterAsString == "bg-BG" && a.languageCodeCluster == M::BULGARIEN;
    }));
    ASSERT_TRUE(world.listener.waitFor("onSetLanguageError"));
    EXPECT_EQ(token(12), world.listener.events("onSetLanguageError")[0].token);
}

// Results with a text and with enumerations outside their lists come back unchanged; an empty
// item list and an empty group name are a valid call.
TEST_F(LifecycleInProcess, ResultsAndArgumentsArriveUnchangedEvenOutsideTheEnumerations) {
    world.client->GetSystemVersion(token(1));
    world.client->GetWindowMode(static_cast<sdk::WindowInfoTypes::WindowId>(7), token(2));
    world.client->SetConfigItems("", {}, token(3));
    using GetSystemVersion = mgr::Lifecycle::GetSystemVersionOperation;
    using GetWindowMode = mgr::Lifecycle::GetWindowModeOperation;
    using SetConfigItems = mgr::Lifecycle::SetConfigItemsOperation;
    ASSERT_TRUE(world.server.waitForCalls<SetConfigItems>(1));
    EXPECT_TRUE(world.server.answer<GetSystemVersion>(
        1, [](mgr::Lifecycle::GetSystemVersionRecord& r) {
            r.m_Result.SystemVersion = "remotes/origin/dev/for_target";
            return true;
        }));
    EXPECT_TRUE(
        world.server.answer<GetWindowMode>(1, [](mgr::Lifecycle::GetWindowModeRecord& r) {
            r.m_Result.windowMode = static_cast<mgr::WindowInfoTypes::WindowMode>(7);
            return static_cast<int>(r.m_Argument.windowId) == 7;
        }));
    EXPECT_TRUE(
        world.server.answer<SetConfigItems>(1, [](mgr::Lifecycle::SetConfigItemsRecord& r) {
            return r.m_Argument.configItemGroupName.empty() && r.m_Argument.configItems.empty();
        }));
    ASSERT_TRUE(world.listener.waitForEvents(3));
    world.settleAll();
    const auto heard = world.listener.events();
    ASSERT_EQ(3u, heard.size());
    EXPECT_EQ("onGetSystemVersion", heard[0].name);
    EXPECT_EQ("SystemVersion=\"remotes/origin/dev/for_target\"", heard[0].arguments);
    EXPECT_EQ("onGetWindowMode", heard[1].name);
    EXPECT_EQ(token(2), heard[1].token);
    EXPECT_EQ("windowMode=7", heard[1].arguments);
    EXPECT_EQ("onSetConfigItems", heard[2].name);
}

// A subscription as a controller serves it: values as they come (items without group names
// kept), a cancel that ends it, and after a new subscription a close that answers the host's
// unsubscribe.
TEST_F(LifecycleInProcess, SubscriptionReceivesPushesACancelAndAClose) {
    using Registered = mgr::Lifecycle::ConfigItemsToBeRegisteredAttribute;
    mgr::Lifecycle::ConfigItemsToBeRegisteredStatus status;
    auto& items = status.registeredConfigItemsList.registeredConfigItemsList;
    items.resize(2);
    items[0].configItemType = mgr::ConfigurationInfos::ConfigItemType::PRIVATE;
    items[1].configItemType = mgr::ConfigurationInfos::ConfigItemType::PUBLIC;
    items[1].configItemGroupNames = {"audio", "map"};

    world.client->subscribeConfigItemsToBeRegistered();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Registered::INDEX));
    world.server.push<Registered>(status);
    items.pop_back();
    world.server.push<Registered>(status);
    ASSERT_TRUE(world.listener.waitFor("onConfigItemsToBeRegistered", 2));
    const auto values = world.listener.events("onConfigItemsToBeRegistered");
    EXPECT_EQ("registeredConfigItemsList={registeredConfigItemsList=[{configItemType=PRIVATE, "
              "configItemGroupNames=[]}, {configItemType=PUBLIC, "
              "configItemGroupNames=[\"audio\", \"map\"]}]}",
              values[0].arguments);
    EXPECT_EQ("registeredConfigItemsList={registeredConfigItemsList=[{configItemType=PRIVATE, "
              "configItemGroupNames=[]}]}",
              values[1].arguments);

    world.server.cancelAll<Registered>();
    ASSERT_TRUE(world.listener.waitFor("onConfigItemsToBeRegisteredError"));

    world.client->subscribeConfigItemsToBeRegistered();
    ASSERT_TRUE(world.listener.waitFor("onConfigItemsToBeRegistered", 3));
    world.client->unsubscribeConfigItemsToBeRegistered();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_OUT, Registered::INDEX));
    world.settleAll();
    EXPECT_EQ(1u, world.listener.events("onConfigItemsToBeRegisteredError").size());
    EXPECT_EQ(0u, world.server.subscriberCount<Registered>());
    EXPECT_EQ(1, world.model.live());
}

}  // namespace
