// The stand-in host's traffic, navigation-agent, HALL, property and CAN services behind their
// real facades, with real agents: a consumer's call reaches the service's thread and its answer
// comes back; values follow subscriptions.

#include "ExtCanMsgServiceStandIn.h"
#include "ExtHallPropertiesStandIn.h"
#include "ExtHallStandIn.h"
#include "NavigationExtAgentStandIn.h"
#include "VicsOnHorizonStandIn.h"

#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/ExtCanMsgServiceFacade.h"
#include "idl/fcallcpp/navigation/ExtCanMsgServiceProvider.h"
#include "idl/fcallcpp/navigation/ExtHallFacade.h"
#include "idl/fcallcpp/navigation/ExtHallPropertiesFacade.h"
#include "idl/fcallcpp/navigation/ExtHallPropertiesProvider.h"
#include "idl/fcallcpp/navigation/ExtHallProvider.h"
#include "idl/fcallcpp/navigation/NavigationExtAgentFacade.h"
#include "idl/fcallcpp/navigation/NavigationExtAgentProvider.h"
#include "idl/fcallcpp/navigation/VicsOnHorizonFacade.h"
#include "idl/fcallcpp/navigation/VicsOnHorizonProvider.h"
#include "idl/testing/navigation/ExtCanMsgService.h"
#include "idl/testing/navigation/ExtHall.h"
#include "idl/testing/navigation/ExtHallProperties.h"
#include "idl/testing/navigation/NavigationExtAgent.h"
#include "idl/testing/navigation/VicsOnHorizon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

namespace adaptors = qz::iface::adaptor::fcallcpp::com::quellor::navigation;
namespace fake = qz::iface::testing::com::quellor::navigation;
namespace sdk = qz::sdk::com::quellor::navigation;
using qz::iface::adaptor::fcallcpp::testing::FacadeWorld;
using qz::iface::adaptor::fcallcpp::testing::token;

// Error information and traffic information are waited for; the registrations and the link answer
// were asked for earlier and are read without a wait, so this relies on answers coming in the
// order of the calls.
TEST(ExtStandInsBehindFacades, TrafficOnTheRoadAheadIsEmptyButAnswered) {
    FacadeWorld<adaptors::VicsOnHorizonFacade, adaptors::VicsOnHorizonProvider,
                qzhost::VicsOnHorizonStandIn, fake::VicsOnHorizonRecordingListener>
        world;
    ASSERT_TRUE(world.listener.waitFor("onAvailable"));
    world.client->ClientRegister(token(1));
    world.client->ClientRegister(token(2));
    world.client->GetLinkTraffic({7, 8}, token(3));
    world.client->GetTrafficInformation(5, token(4));
    world.client->subscribeErrorInformation();
    ASSERT_TRUE(world.listener.waitFor("onErrorInformation"));
    ASSERT_TRUE(world.listener.waitFor("onGetTrafficInformation"));
    const auto registered = world.listener.events("onClientRegister");
    // Asserted, not expected, because the lines below index both entries.
    ASSERT_EQ(2u, registered.size());
    EXPECT_EQ(token(1), registered[0].token);
    // The service's last client number starts at 0, so the first registration gets 1 and the
    // second gets 2.
    EXPECT_EQ("clientId=1", registered[0].arguments);
    EXPECT_EQ("clientId=2", registered[1].arguments);
    // Each asked link has its own entry, in the order asked, even though it has no messages.
    EXPECT_EQ("linkMessages=[{linkId=7, messages=[]}, {linkId=8, messages=[]}]",
              world.listener.events("onGetLinkTraffic").at(0).arguments);
    EXPECT_EQ("messageId=5, information=[]",
              world.listener.events("onGetTrafficInformation").at(0).arguments);
    EXPECT_EQ("errorCode=0", world.listener.events("onErrorInformation").at(0).arguments);
}

// Two remounts are made, one before and one after the subscription, so that the answer, which
// comes each time, can be told from the signal, which needs a subscriber.
TEST(ExtStandInsBehindFacades, ARemountSucceedsAndIsReportedToItsSubscriber) {
    FacadeWorld<adaptors::ExtHallFacade, adaptors::ExtHallProvider, qzhost::ExtHallStandIn,
                fake::ExtHallRecordingListener>
        world;
    ASSERT_TRUE(world.listener.waitFor("onAvailable"));
    world.client->NaviMethUpdateVicsStationList({76100, 80000}, token(1));
    world.client->NaviMethRemountPath(sdk::ExtHallTypes::RemountType::READ_ONLY, "/media/usb", token(2));
    ASSERT_TRUE(world.listener.waitFor("onNaviMethRemountPath"));
    EXPECT_TRUE(world.listener.events("onNaviSignalRemountStatus").empty()) << "not subscribed";
    world.client->subscribeNaviSignalRemountStatus();
    // The subscription has to be in effect before the second remount, or its signal would not be
    // sent and the wait below would run out.
    world.settleAll();
    world.client->NaviMethRemountPath(sdk::ExtHallTypes::RemountType::READ_WRITE, "/media/usb", token(3));
    // The signal is waited for and the answer of the same remount is then read without a wait, so
    // the answer has to come before the signal.
    ASSERT_TRUE(world.listener.waitFor("onNaviSignalRemountStatus"));
    EXPECT_EQ("bResult=true", world.listener.events("onNaviMethUpdateVicsStationList").at(0).arguments);
    // Index 0 is the answer to the READ_ONLY remount, index 1 the one to the READ_WRITE remount.
    EXPECT_EQ("result=true", world.listener.events("onNaviMethRemountPath").at(1).arguments);
    EXPECT_EQ("u8Status=1", world.listener.events("onNaviSignalRemountStatus").at(0).arguments);
}

// An empty station list is sent first and a filled one second, with both signals subscribed
// throughout, so the first batch recorded can be put down to the filled list.
TEST(ExtStandInsBehindFacades, TheTunerReceivesOnTheStationsOfAList) {
    FacadeWorld<adaptors::ExtHallFacade, adaptors::ExtHallProvider, qzhost::ExtHallStandIn,
                fake::ExtHallRecordingListener>
        world;
    ASSERT_TRUE(world.listener.waitFor("onAvailable"));
    world.client->subscribeNaviSignalVicsDarcData();
    world.client->subscribeNaviSignalVicsTunerServerStatus();
    // Both subscriptions must have arrived before the first list; otherwise missing data would say
    // nothing about the list being empty.
    world.settleAll();
    // No stations: nothing to receive.
    world.client->NaviMethUpdateVicsStationList({}, token(1));
    // The region update serves as a marker: once its answer is here, the empty list sent before it
    // has been handled and the absence of data can be checked without a fixed delay.
    world.client->NaviMethUpdateCurrentRegion(13, 0, token(2));
    ASSERT_TRUE(world.listener.waitFor("onNaviMethUpdateCurrentRegion"));
    EXPECT_TRUE(world.listener.events("onNaviSignalVicsDarcData").empty());
    world.client->NaviMethUpdateVicsStationList({8250, 8000}, token(3));
    ASSERT_TRUE(world.listener.waitFor("onNaviSignalVicsDarcData"));
    // Index 1, because the empty list was answered too and its answer is at index 0.
    EXPECT_EQ("bResult=true", world.listener.events("onNaviMethUpdateVicsStationList").at(1).arguments);
    // This is the first status recorded, so the empty list did not report a different state before
    // it.
    EXPECT_EQ("u8Status=0, u8State=1", world.listener.events("onNaviSignalVicsTunerServerStatus").at(0).arguments);
    const std::string batch = world.listener.events("onNaviSignalVicsDarcData").at(0).arguments;
    // A result of 0 from find means the text starts with this part; the received data after it is
    // not compared. The batch names 8250, the first station of the list {8250, 8000} and not the
    // lowest.
    EXPECT_EQ(0u, batch.find("u32Frequency=8250, aVicsDarcDataList=[")) << batch;
}

// Asks for one property the service knows and one it does not: both are answered, the first with a
// media record, the second with a plain 0.
TEST(ExtStandInsBehindFacades, NoMediumIsInserted) {
    FacadeWorld<adaptors::ExtHallPropertiesFacade, adaptors::ExtHallPropertiesProvider,
                qzhost::ExtHallPropertiesStandIn, fake::ExtHallPropertiesRecordingListener>
        world;
    ASSERT_TRUE(world.listener.waitFor("onAvailable"));
    world.client->Get("cm.navigation.NavigationExtService", "NaviPropertyDevMediaInfo", token(1));
    world.client->Get("cm.navigation.NavigationExtService", "Other", token(2));
    // Two answers of the same name are expected, so the wait needs the count; without it the
    // second could still be on its way when answers[1] is read.
    ASSERT_TRUE(world.listener.waitFor("onGet", 2));
    const auto answers = world.listener.events("onGet");
    EXPECT_EQ(token(1), answers[0].token);
    // The number before the colon tells the kinds of value apart: 0 comes with the media record, 1
    // with the plain number given for the unknown name.
    EXPECT_EQ("value=0:{status=0, mountPath=\"\"}", answers[0].arguments);
    EXPECT_EQ("value=1:0", answers[1].arguments);
}

// The medium the host was started with reads inserted at its mount path.
TEST(ExtStandInsBehindFacades, TheMediumOfTheEnvironmentIsInserted) {
    ::setenv("QZ_HOST_MEDIA", "/media/usb0", 1);
    {
        // The variable is set before the service is constructed, and the inner block destroys the
        // service before the variable is cleared, so it holds for the service's whole life.
        FacadeWorld<adaptors::ExtHallPropertiesFacade, adaptors::ExtHallPropertiesProvider,
                    qzhost::ExtHallPropertiesStandIn, fake::ExtHallPropertiesRecordingListener>
            world;
        ASSERT_TRUE(world.listener.waitFor("onAvailable"));
        world.client->Get("cm.navigation.NavigationExtService", "NaviPropertyDevMediaInfo", token(1));
        ASSERT_TRUE(world.listener.waitFor("onGet"));
        // The path is the one from the environment and the status is 1, against 0 and an empty
        // path when no medium is named.
        EXPECT_EQ("value=0:{status=1, mountPath=\"/media/usb0\"}",
                  world.listener.events("onGet").at(0).arguments);
    }
    ::unsetenv("QZ_HOST_MEDIA");
}

// Two independent worlds run side by side, each with its own service and listener. The calls are
// answered, while the subscribed values are expected to stay silent.
TEST(ExtStandInsBehindFacades, CanMessagesAndTheAgentAreAcceptedWithoutValues) {
    FacadeWorld<adaptors::ExtCanMsgServiceFacade, adaptors::ExtCanMsgServiceProvider,
                qzhost::ExtCanMsgServiceStandIn, fake::ExtCanMsgServiceRecordingListener>
        can;
    FacadeWorld<adaptors::NavigationExtAgentFacade, adaptors::NavigationExtAgentProvider,
                qzhost::NavigationExtAgentStandIn, fake::NavigationExtAgentRecordingListener>
        agent;
    ASSERT_TRUE(can.listener.waitFor("onAvailable"));
    ASSERT_TRUE(agent.listener.waitFor("onAvailable"));
    // Both subscriptions are made before anything is checked: without them the empty event lists
    // at the end would prove nothing.
    can.client->subscribeNaviSignalADStatus();
    agent.client->subscribePosition();
    can.client->NaviMethRoutingFlag(1, 0, token(1));
    can.client->NaviMethMatchingResetFlag(1, token(2));
    // Waiting for the later call is enough for the earlier one as well, provided the answers come
    // in call order.
    ASSERT_TRUE(can.listener.waitFor("onNaviMethMatchingResetFlag"));
    EXPECT_EQ(token(1), can.listener.events("onNaviMethRoutingFlag").at(0).token);
    // Absence can only be checked once nothing is under way any more, so both worlds are settled
    // first.
    can.settleAll();
    agent.settleAll();
    EXPECT_TRUE(can.listener.events("onNaviSignalADStatus").empty());
    EXPECT_TRUE(agent.listener.events("onPosition").empty());
    // A position error would mean that the subscription was turned down; none may come although
    // there is no position to report.
    EXPECT_TRUE(agent.listener.events("onPositionError").empty()) << "still subscribed";
}

}  // namespace
