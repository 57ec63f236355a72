#pragma once

// The road of a proxy that serves two interfaces with one object (calls guarded until Ready):
// for each interface a client object of its provider with the proxy as the published
// interface, and a recording fake in place of each controller.
//
//   using Worlds = DualProxiedWorlds<RouteControllerProxy, RoutingWorld, fake::RoutingFakeServer,
//                                    RouteInfosWorld, fake::RouteInfosExtensionFakeServer>;
//   checkDualGuardedOperations<fake::RoutingWiring, Worlds, 0>("RouteControllerProxy");

#include "fcallcpp/testing/AdaptorWorld.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"
#include "SignInAndOut.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

template <class Proxy, class WorldA, class ServerA, class WorldB, class ServerB>
struct DualProxiedWorlds {
    explicit DualProxiedWorlds(std::int32_t systemState)
        : proxy(qz::core::ResourcesBinder::getDefault(), &a, &b),
          worldA(WorldA::PLAIN, &proxy),
          worldB(WorldB::PLAIN, &proxy) {
        proxy.onSystemStateChanged(systemState);
        worldA.settleAll();
        worldB.settleAll();
        worldA.client->addListener(&worldA.listener);
        worldB.client->addListener(&worldB.listener);
        worldA.settleAll();
        worldB.settleAll();
        worldA.listener.clear();
        worldB.listener.clear();
    }
    ~DualProxiedWorlds() {
        a.answerAll(0);
        b.answerAll(0);
        worldA.settleAll();
        worldB.settleAll();
    }

    // Side 0 is the first interface, side 1 the second.
    template <int Side>
    auto& world() {
        if constexpr (Side == 0) return worldA; else return worldB;
    }
    template <int Side>
    auto& server() {
        if constexpr (Side == 0) return a; else return b;
    }
    template <int Side>
    auto& otherServer() {
        if constexpr (Side == 0) return b; else return a;
    }

    ServerA a;
    ServerB b;
    Proxy proxy;
    WorldA worldA;
    WorldB worldB;
};

// Every operation of one side's interface: rejected with an error before Ready (neither
// controller sees it), then handed to its own controller only.
template <class Wiring, class Worlds, int Side>
void checkDualGuardedOperations(const std::string& proxyName) {
    using EventKind = qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;
    using qz::iface::adaptor::fcallcpp::testing::token;
    for (const auto& c : Wiring::operations()) {
        SCOPED_TRACE(c.name);
        {
            qztest::LogCapture log;
            Worlds w(0);
            c.issue(*w.template world<Side>().client, token(c.index));
            ASSERT_TRUE(w.template world<Side>().listener.waitForEvents(1));
            w.template world<Side>().settleAll();
            EXPECT_TRUE(w.template server<Side>().events().empty());
            EXPECT_TRUE(w.template otherServer<Side>().events().empty());
            EXPECT_EQ(c.errorCallback, w.template world<Side>().listener.events().at(0).name);
            EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG,
                                proxyName + " CallRejected current system stat: 0"));
        }
        Worlds ready(3);
        c.issue(*ready.template world<Side>().client, token(c.index));
        ASSERT_TRUE(ready.template server<Side>().waitForEvents(1));
        EXPECT_EQ(EventKind::CALL, ready.template server<Side>().events()[0].kind);
        EXPECT_EQ(c.index, ready.template server<Side>().events()[0].index);
        EXPECT_TRUE(ready.template otherServer<Side>().events().empty());
    }
}

// Subscriptions of both interfaces pass in every state: attribute `a` of the first interface signs
// in and out at its own controller, then attribute `b` of the second signs in at the other one.
template <class WiringA, class WiringB, class Worlds>
void checkDualSubscriptions(const char* proxyName, std::size_t a, std::size_t b) {
    using EventKind = qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;
    Worlds w(0);
    EXPECT_STREQ(proxyName, w.proxy.getClientName());
    ASSERT_NO_FATAL_FAILURE(expectSignInAndOut(WiringA::attributes().at(a), *w.worldA.client, w.a));
    const auto second = WiringB::attributes().at(b);
    second.subscribe(*w.worldB.client);
    ASSERT_TRUE(w.b.waitForEvents(1));
    EXPECT_EQ(EventKind::SIGN_IN, w.b.events()[0].kind);
    EXPECT_EQ(2u, w.a.events().size());
}
