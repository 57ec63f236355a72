// The POI and EvCsPPoi controller proxies on the in-process road of their interface (a client
// object, the proxy as the published interface, a recording fake in place of the controller):
// every call reaches the controller only while the system is Ready and is answered with an
// error otherwise, with the proxy's rejection line; subscriptions pass in every state.

#include "mainmanager/EvCsPPoiControllerProxy.h"
#include "mainmanager/PoiControllerProxy.h"

#include "fcallcpp/testing/AdaptorWorld.h"
#include "idl/fcallcpp/navigation/EvCsPPoiProvider.h"
#include "idl/fcallcpp/navigation/POIProvider.h"
#include "idl/testing/navigation/EvCsPPoi.h"
#include "idl/testing/navigation/POI.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"
#include "SignInAndOut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
namespace fcallcpp = qz::iface::adaptor::fcallcpp;
using EventKind = fcallcpp::testing::FakeServer::EventKind;
using fcallcpp::testing::token;

template <class Proxy, class Provider, class Server, class Listener>
struct Proxied {
    using World = fcallcpp::testing::AdaptorWorld<Provider, Server, Listener>;
    explicit Proxied(std::int32_t systemState)
        : proxy(qz::core::ResourcesBinder::getDefault(), &server), world(World::PLAIN, &proxy) {
        proxy.onSystemStateChanged(systemState);
        world.settleAll();
        world.client->addListener(&world.listener);
        world.settleAll();
        world.listener.clear();
    }
    ~Proxied() {
        server.answerAll(0);
        world.settleAll();
    }
    Server server;
    Proxy proxy;
    World world;
};

using PoiProxied = Proxied<bl::mgr::main::PoiControllerProxy,
                           fcallcpp::com::quellor::navigation::POIProvider, fake::POIFakeServer,
                           fake::POIRecordingListener>;
using EvCsPPoiProxied =
    Proxied<bl::mgr::main::EvCsPPoiControllerProxy,
            fcallcpp::com::quellor::navigation::EvCsPPoiProvider, fake::EvCsPPoiFakeServer,
            fake::EvCsPPoiRecordingListener>;

template <class P, class Wiring>
void checkProxy(const char* rejectionLine) {
    for (const auto& c : Wiring::operations()) {
        SCOPED_TRACE(c.name);
        {
            qztest::LogCapture log;
            P w(0);
            c.issue(*w.world.client, token(c.index));
            ASSERT_TRUE(w.world.listener.waitForEvents(1));
            w.world.settleAll();
            EXPECT_TRUE(w.server.events().empty());
            EXPECT_EQ(c.errorCallback, w.world.listener.events().at(0).name);
            EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG, rejectionLine));
        }
        P ready(3);
        c.issue(*ready.world.client, token(c.index));
        ASSERT_TRUE(ready.server.waitForEvents(1));
        EXPECT_EQ(EventKind::CALL, ready.server.events()[0].kind);
        EXPECT_EQ(c.index, ready.server.events()[0].index);
    }
    // Before Ready, every subscription reaches the controller and so does its sign-out.
    for (const auto& a : Wiring::attributes()) {
        SCOPED_TRACE(a.name);
        P w(0);
        expectSignInAndOut(a, *w.world.client, w.server);
    }
}

TEST(PoiControllerProxy, CallsAreGuardedAndSubscriptionsPass) {
    {
        PoiProxied w(0);
        EXPECT_STREQ("PoiControllerProxy", w.proxy.getClientName());
    }
    checkProxy<PoiProxied, fake::POIWiring>("PoiControllerProxy CallRejected current system stat: 0");
}

TEST(EvCsPPoiControllerProxy, CallsAreGuardedUnderTheBaseNameAndSubscriptionsPass) {
    {
        EvCsPPoiProxied w(0);
        EXPECT_STREQ("bl::mgr::ControllerProxy", w.proxy.getClientName());
    }
    checkProxy<EvCsPPoiProxied, fake::EvCsPPoiWiring>(
        "bl::mgr::ControllerProxy CallRejected current system stat: 0");
}

// A station's name and address are stored: in process, one over its bound is answered with an
// error and never reaches the controller (nothing is cut); one of the bound's length passes.
TEST(EvCsPPoiControllerProxy, TextsOverTheirBoundsAreAnsweredWithAnError) {
    struct Case {
        const char* what;
        std::size_t name;
        std::size_t address;
        bool passes;
    } cases[] = {
        {"2 MB name", 2 * 1024 * 1024, 10, false},
        {"name one byte over", 513, 10, false},
        {"address one byte over", 10, 1025, false},
        {"both of their bounds", 512, 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qztest::LogCapture log;
        EvCsPPoiProxied w(3);
        qz::sdk::com::quellor::navigation::EvCsPPoiTypes::EvCsPPoiInfo station;
        station.name.assign(c.name, 'n');
        station.address.assign(c.address, 'a');
        station.coordinate.latitude = 48.1;
        w.world.client->AddEvCsPPoi(station, token(1));
        if (c.passes) {
            ASSERT_TRUE(w.server.waitForEvents(1));
            EXPECT_EQ(EventKind::CALL, w.server.events()[0].kind);
            continue;
        }
        ASSERT_TRUE(w.world.listener.waitForEvents(1));
        w.world.settleAll();
        EXPECT_TRUE(w.server.events().empty());
        EXPECT_EQ("onAddEvCsPPoiError", w.world.listener.events().at(0).name);
        EXPECT_TRUE(log.contains(qz::base::log::LEVEL_WARN, "AddEvCsPPoi refused, argument"));
    }
}

}  // namespace
