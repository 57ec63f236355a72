// The NavigationExtAgent facade with real agents: three attributes and no operations, the
// dead-reckoning record delivered whole by the host and field by field to the subscribers.

#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/NavigationExtAgentFacade.h"
#include "idl/fcallcpp/navigation/NavigationExtAgentProvider.h"
#include "idl/testing/navigation/NavigationExtAgent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Follows attribute values from the host's listener through the facade to one or two consumers
// made by the same provider. Sign-ins are awaited at the host before it delivers, and checks that
// something did not arrive come after settleAll(), since they would otherwise pass merely by being
// early. Received values are compared as printed text, while the facade's stored copy is compared
// member by member.
QZ_FACADE_CASES(navigation, NavigationExtAgent);
namespace mgr = qz::iface::mgr::com::quellor::navigation;
namespace Types = sdk::NavigationExtAgentTypes;
using Strings = std::vector<std::string>;

// This consumer does not wait for the facade's availability, so its sign-in reaches the facade.
TEST(NavigationExtAgentFacade, ASignInBeforeTheHostIsAvailableIsCancelled) {
    // The consumer is told that the facade is available although no host has been announced to it
    // yet; that happens by hand further down.
    World world(true, false);
    ASSERT_TRUE(world.listener.waitFor("onAvailable"));
    world.client->subscribePosition();
    ASSERT_TRUE(world.listener.waitFor("onPositionError"));
    // The cancelled sign-in was answered by the facade alone and left no trace at the host.
    EXPECT_TRUE(world.host.events().empty());

    // The earlier sign-in is not remembered, so the consumer must subscribe again once the host is
    // there. The host then sees exactly one subscription.
    world.facade->onAvailable(&world.host);
    world.client->subscribePosition();
    ASSERT_TRUE(world.host.waitFor("subscribePosition"));
    world.settleAll();
    EXPECT_EQ(Strings{"subscribePosition"}, world.host.names());
    EXPECT_TRUE(world.listener.events("onPosition").empty());
}

// A position goes to every position subscriber and to nobody else; the dead-reckoning record
// arrives field by field, the narrow fields at its end included.
TEST(NavigationExtAgentFacade, ValuesReachTheSubscribersOfTheirAttributeOnly) {
    World world;
    ASSERT_TRUE(world.available());
    // A second consumer with its own listener, so that what each one receives can be told apart.
    auto second = world.provider->createClient();
    fake::NavigationExtAgentRecordingListener secondListener;
    second->addListener(&secondListener);
    world.client->subscribePosition();
    second->subscribePosition();
    second->subscribeVelocity();
    world.client->subscribeDeadreckoning_info();
    // One wait for each consumer's last sign-in: dead reckoning for the first and velocity for the
    // second.
    ASSERT_TRUE(world.host.waitFor("subscribeDeadreckoning_info"));
    ASSERT_TRUE(world.host.waitFor("subscribeVelocity"));

    sdk::NavigationExtAgent::IListener* host = world.host.listener();
    Types::TimeZoneInformation zone;
    zone.timezoneOffset = 540;
    zone.daylightActive = 1;
    zone.daylightOffset = -60;
    // Both coordinates are exact in binary, so their printed text has no rounding. 65535 fills 16
    // unsigned bits and must not come out as -1.
    host->onPosition(35.5, 139.25, 3, 65535, 0, zone, 1);
    const std::string position =
        "latitude=35.5, longitude=139.25, code1=3, code2=65535, code3=0, "
        "timeZone={timezoneOffset=540, daylightActive=1, daylightOffset=-60}, code4=1";
    ASSERT_TRUE(world.listener.waitFor("onPosition"));
    ASSERT_TRUE(secondListener.waitFor("onPosition"));
    EXPECT_EQ(position, world.listener.events("onPosition").at(0).arguments);
    EXPECT_EQ(position, secondListener.events("onPosition").at(0).arguments);

    // Only some members are set; the others must appear as 0 in the text below.
    Types::DeadreckoningInfo info;
    // Prints as -1099511627776. Its low 32 bits are all zero, so a narrowing to 32 bits would
    // leave 0.
    info.integer1 = -(1ll << 40);
    info.integer2 = -7;
    info.real1 = 0.25;
    info.integer5 = 9;
    info.real8 = -2.5;
    // -128 and -32768 are the lowest values of signed 8-bit and 16-bit types, so a lost sign would
    // show as 128 or 32768.
    info.code1 = -128;
    info.code2 = -32768;
    host->onDeadreckoning_info(info);
    ASSERT_TRUE(world.listener.waitFor("onDeadreckoning_info"));
    // The facade stores the members directly in the status, without a nested record.
    const mgr::NavigationExtAgent::deadreckoning_infoStatus& kept = world.facade->lastDeadreckoning_info();
    EXPECT_EQ(-(1ll << 40), kept.integer1);
    EXPECT_EQ(-128, kept.code1);
    EXPECT_EQ(-32768, kept.code2);
    EXPECT_EQ(
        "deadreckoningInfo={integer1=-1099511627776, integer2=-7, real1=0.25, integer3=0, integer4=0, "
        "integer5=9, real2=0, real3=0, real4=0, real5=0, real6=0, real7=0, real8=-2.5, code1=-128, "
        "code2=-32768}",
        world.listener.events("onDeadreckoning_info").at(0).arguments);

    // Velocity had a subscriber but no delivery, and the second consumer never asked for dead
    // reckoning, so none of these lists may hold an event.
    world.settleAll();
    EXPECT_TRUE(secondListener.events("onVelocity").empty());
    EXPECT_TRUE(secondListener.events("onDeadreckoning_info").empty());
    EXPECT_TRUE(world.listener.events("onVelocity").empty());
    // secondListener is declared after second and is therefore destroyed first, so the consumer is
    // reset while its listener still exists.
    second->reset();
}

// The host unsubscribes every attribute, in declaration order, before every subscriber is
// cancelled.
TEST(NavigationExtAgentFacade, UnavailabilityEndsEveryAttributeInOrder) {
    World world;
    ASSERT_TRUE(world.available());
    // Signed in exactly against declaration order, so the expected list below cannot be met by
    // simply repeating the sign-in order.
    world.client->subscribeDeadreckoning_info();
    world.client->subscribeVelocity();
    world.client->subscribePosition();
    ASSERT_TRUE(world.host.waitFor("subscribePosition"));
    world.settleAll();
    world.host.clear();

    // The host's calls are compared without a wait, so they must be made before onUnavailable
    // returns. The cancellations travel to the consumer and are awaited.
    world.facade->onUnavailable(&world.host);
    EXPECT_EQ((Strings{"unsubscribePosition", "unsubscribeVelocity", "unsubscribeDeadreckoning_info"}),
              world.host.names());
    for (const char* cancelled : {"onPositionError", "onVelocityError", "onDeadreckoning_infoError"})
        EXPECT_TRUE(world.listener.waitFor(cancelled)) << cancelled;
}

TEST(NavigationExtAgentFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::NavigationExtAgentWiring>();
}

}  // namespace
