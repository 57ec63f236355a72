// The VICS controller's proxy, one object serving Traffic and TrafficInfoExtension: on the
// in-process road of each (a client object, the proxy as the published interface, a recording
// fake in place of each controller), calls reach their own interface's controller only while
// the system is Ready; subscriptions always do.

#include "mainmanager/VicsControllerProxy.h"

#include "fcallcpp/testing/AdaptorWorld.h"
#include "idl/fcallcpp/navigation/TrafficInfoExtensionProvider.h"
#include "idl/fcallcpp/navigation/TrafficProvider.h"
#include "idl/testing/navigation/TrafficInfoExtension.h"
#include "idl/testing/navigation/Traffic.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
namespace fcallcpp = qz::iface::adaptor::fcallcpp;
using EventKind = fcallcpp::testing::FakeServer::EventKind;
using fcallcpp::testing::token;
using bl::mgr::main::VicsControllerProxy;
using TrafficWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::TrafficProvider, fake::TrafficFakeServer,
    fake::TrafficRecordingListener>;
using TrafficInfoWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::TrafficInfoExtensionProvider,
    fake::TrafficInfoExtensionFakeServer, fake::TrafficInfoExtensionRecordingListener>;

// One proxy is published in two worlds, one for each interface. Declaration order carries the
// lifetimes: the fakes come before the proxy that points to them, and the proxy before the worlds
// that point to it, so destruction in reverse never leaves a pointer to a dead object in use.
struct ProxiedWorlds {
    explicit ProxiedWorlds(std::int32_t systemState)
        : proxy(qz::core::ResourcesBinder::getDefault(), &traffic, &trafficInfo),
          trafficWorld(TrafficWorld::PLAIN, &proxy),
          trafficInfoWorld(TrafficInfoWorld::PLAIN, &proxy) {
        // The state is set by a direct call and both worlds settle before any listener is
        // attached; the second settling lets the registrations finish.
        proxy.onSystemStateChanged(systemState);
        trafficWorld.settleAll();
        trafficInfoWorld.settleAll();
        trafficWorld.client->addListener(&trafficWorld.listener);
        trafficInfoWorld.client->addListener(&trafficInfoWorld.listener);
        trafficWorld.settleAll();
        trafficInfoWorld.settleAll();
        // Cleared only after that settling, so waiting for one event in a test means the first
        // event the test itself causes.
        trafficWorld.listener.clear();
        trafficInfoWorld.listener.clear();
    }
    ~ProxiedWorlds() {
        // Both fakes answer their open calls before either world settles, and all members are
        // still alive at this point.
        traffic.answerAll(0);
        trafficInfo.answerAll(0);
        trafficWorld.settleAll();
        trafficInfoWorld.settleAll();
    }

    fake::TrafficFakeServer traffic;
    fake::TrafficInfoExtensionFakeServer trafficInfo;
    VicsControllerProxy proxy;
    TrafficWorld trafficWorld;
    TrafficInfoWorld trafficInfoWorld;
};

// Every operation of one interface: rejected with an error before Ready (neither controller
// sees it), then handed to its own controller only.
template <class Wiring, class World, class Server, class Other>
void checkGuardedOperations(World& (*worldOf)(ProxiedWorlds&), Server& (*serverOf)(ProxiedWorlds&),
                            Other& (*otherOf)(ProxiedWorlds&)) {
    // The three function pointers select the world, the fake expected to get the call and the fake
    // that must stay untouched, so the same checks serve both interfaces. The trace names the
    // operation when a check fails.
    for (const auto& c : Wiring::operations()) {
        SCOPED_TRACE(c.name);
        {
            // The capture is declared before the world, so it is already listening when the proxy
            // is built and outlives it. The inner block ends both before the Ready world starts.
            qztest::LogCapture log;
            ProxiedWorlds w(0);
            c.issue(*worldOf(w).client, token(c.index));
            // A failed ASSERT returns from this function, which keeps at(0) below from reading an
            // empty record; the worlds' destructor still runs.
            ASSERT_TRUE(worldOf(w).listener.waitForEvents(1));
            // The error has arrived, but the world settles once more so that a call wrongly
            // forwarded as well would show up in the fakes before they are checked for emptiness.
            worldOf(w).settleAll();
            EXPECT_TRUE(serverOf(w).events().empty());
            EXPECT_TRUE(otherOf(w).events().empty());
            EXPECT_EQ(c.errorCallback, worldOf(w).listener.events().at(0).name);
            // The number ending the line is the state given to the proxy, here the 0 of this
            // world.
            EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG,
                                "VicsControllerProxy CallRejected current system stat: 0"));
        }
        // State 3 is Ready. A new world means the rejected attempt leaves nothing behind, and
        // event 0 must be this call, with the operation's own index.
        ProxiedWorlds ready(3);
        c.issue(*worldOf(ready).client, token(c.index));
        ASSERT_TRUE(serverOf(ready).waitForEvents(1));
        EXPECT_EQ(EventKind::CALL, serverOf(ready).events()[0].kind);
        EXPECT_EQ(c.index, serverOf(ready).events()[0].index);
        EXPECT_TRUE(otherOf(ready).events().empty());
    }
}

// These accessors exist to be passed as function pointers; their return types let the compiler
// deduce the world and fake types, so callers spell out only the wiring.
TrafficWorld& trafficWorld(ProxiedWorlds& w) { return w.trafficWorld; }
TrafficInfoWorld& trafficInfoWorld(ProxiedWorlds& w) { return w.trafficInfoWorld; }
fake::TrafficFakeServer& traffic(ProxiedWorlds& w) { return w.traffic; }
fake::TrafficInfoExtensionFakeServer& trafficInfo(ProxiedWorlds& w) { return w.trafficInfo; }

TEST(VicsControllerProxy, TrafficCallsAreGuardedAndReachTheVicsController) {
    checkGuardedOperations<fake::TrafficWiring>(&trafficWorld, &traffic, &trafficInfo);
}

TEST(VicsControllerProxy, TrafficInfoExtensionCallsAreGuardedAndReachTheirController) {
    // The same check with the fakes swapped: the TrafficInfoExtension fake must get the call and
    // the Traffic fake must stay empty.
    checkGuardedOperations<fake::TrafficInfoExtensionWiring>(&trafficInfoWorld, &trafficInfo,
                                                             &traffic);
}

TEST(VicsControllerProxy, SubscriptionsOfBothInterfacesPassInEveryState) {
    // State 0 is the one in which the guarded calls above are rejected, so a subscription arriving
    // here shows that the guard does not cover it.
    ProxiedWorlds w(0);
    EXPECT_STREQ("VicsControllerProxy", w.proxy.getClientName());
    const auto status = fake::TrafficWiring::attributes().at(1);
    status.subscribe(*w.trafficWorld.client);
    ASSERT_TRUE(w.traffic.waitForEvents(1));
    EXPECT_EQ(EventKind::SIGN_IN, w.traffic.events()[0].kind);
    status.unsubscribe(*w.trafficWorld.client);
    // The record is not cleared in between, so the count goes from 1 to 2 and the sign-out is at
    // position 1.
    ASSERT_TRUE(w.traffic.waitForEvents(2));
    EXPECT_EQ(EventKind::SIGN_OUT, w.traffic.events()[1].kind);
    const auto settings = fake::TrafficInfoExtensionWiring::attributes().at(0);
    settings.subscribe(*w.trafficInfoWorld.client);
    ASSERT_TRUE(w.trafficInfo.waitForEvents(1));
    EXPECT_EQ(EventKind::SIGN_IN, w.trafficInfo.events()[0].kind);
    // Still the sign-in and sign-out from above: the TrafficInfoExtension subscription added
    // nothing on the Traffic side.
    EXPECT_EQ(2u, w.traffic.events().size());
}

}  // namespace
