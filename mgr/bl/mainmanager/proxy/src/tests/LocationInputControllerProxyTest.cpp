// The LocationInput proxy (generated with the guard "ready"), for every operation and attribute.

#include "idl/proxy/navigation/LocationInputControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/LocationInputProvider.h"
#include "idl/testing/navigation/LocationInput.h"

#include <limits>
#include <string>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

// The expansion sits in its own namespace, LocationInputGuardedProxy, so its World and token are
// not visible to the test below, which declares them again for itself.
QZ_GUARDED_PROXY_TESTS(
    LocationInput, qz::iface::adaptor::fcallcpp::com::quellor::navigation::LocationInputProvider,
    fake::LocationInputFakeServer, fake::LocationInputRecordingListener,
    fake::LocationInputWiring, bl::mgr::main::LocationInputControllerProxy,
    "LocationInputControllerProxy")

// Coordinates out of their ranges never become the current location: in process the call is
// answered with an error before the controller sees it; the extremes of the ranges pass.
TEST(LocationInputControllerProxyBounds, CoordinatesOutOfTheirRangesAreAnsweredWithAnError) {
    using World = qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<
        qz::iface::adaptor::fcallcpp::com::quellor::navigation::LocationInputProvider,
        fake::LocationInputFakeServer, fake::LocationInputRecordingListener>;
    using qz::iface::adaptor::fcallcpp::testing::token;
    // NaN compares false with every number, so a range check that only asks whether a value is
    // below the minimum or above the maximum would let it through. The case with this latitude
    // pins that down.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // After the first case, each refused pair has only one bad coordinate, so latitude and
    // longitude are both shown to be checked: 90.5 and -180.5 lie just outside, while the other
    // value of the pair is valid. The last two pairs hold the limits themselves, which count as
    // inside.
    struct Case {
        double latitude;
        double longitude;
        bool passes;
    } cases[] = {
        {1000, -5000, false}, {90.5, 0, false}, {0, -180.5, false}, {nan, 11.5, false},
        {48.1, inf, false},   {-90, 180, true}, {90, -180, true},
    };
    // Every case builds a new controller, proxy and world, so the events counted below belong to
    // this pair of coordinates alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.latitude) + "," + std::to_string(c.longitude));
        // Declared before the proxy and the world, which are given pointers along the chain, so it
        // is destroyed after both.
        fake::LocationInputFakeServer controller;
        bl::mgr::main::LocationInputControllerProxy proxy(qz::core::ResourcesBinder::getDefault(),
                                                          &controller);
        // With the system Ready the guard lets calls through, so an error in this test comes from
        // the coordinates and not from the system state.
        proxy.onSystemStateChanged(3);
        World world(World::PLAIN, &proxy);
        world.settleAll();
        world.client->addListener(&world.listener);
        world.settleAll();
        // Drops whatever the listener heard while being added, so the first event read below is
        // the answer to the call.
        world.listener.clear();
        world.client->SetLocationWithCoordinates(c.latitude, c.longitude, token(1));
        // For an accepted pair, arrival at the controller is the proof; the call stays unanswered
        // until the end of the loop body.
        if (c.passes) {
            ASSERT_TRUE(controller.waitForEvents(1));
        } else {
            ASSERT_TRUE(world.listener.waitForEvents(1));
            // Settling after the error has arrived gives a call wrongly forwarded as well the time
            // to show up, so that the empty check on the controller means something.
            world.settleAll();
            EXPECT_TRUE(controller.events().empty());
            EXPECT_EQ("onSetLocationWithCoordinatesError", world.listener.events().at(0).name);
        }
        // Answers the call an accepted pair left open and lets that answer run through while
        // listener, proxy and controller still exist.
        controller.answerAll(0);
        world.settleAll();
    }
}

}  // namespace
