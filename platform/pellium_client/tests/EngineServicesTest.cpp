// Every service of the engine client: a live object of its own that follows the engine's state
// and the control's availability. Apart from the other client tests, since it instantiates a
// listener for every service.

#include "ClientFixture.h"
#include "TestListeners.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using platformtest::kBound;
using platformtest::PelliumClientStandIn;

// Pulls on the engine thread and counts availability changes of one service.
template <class Service>
class AvailabilityCounter : public Service::IListener {
public:
    // Available counts as +1 and unavailable as -1, so the level shows the current state and the
    // count shows whether an event was lost or doubled.
    void onAvailable(Service*) override { add(1); }
    void onUnavailable(Service*) override { add(-1); }
    void onEventsPending(Service* service) override {
        // Goes on until dispatchEvents() answers false. The dispatching calls the two methods
        // above on this same thread, so no lock may be held here.
        while (service->dispatchEvents(this)) {
        }
    }
    // Waits until the availability events add up to the level after count events.
    bool waitFor(int level, int count) {
        // Level alone isn't enough: it is 0 before any event and again after a start and a stop,
        // and only the count of 2 tells these apart. Answers false if the pair isn't reached
        // within kBound.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kBound,
                                  [&] { return m_level == level && m_count == count; });
    }

private:
    void add(int step) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_level += step;
        ++m_count;
        m_changed.notify_all();
    }
    // Guards the level and the count, which are written on the engine's thread and read by the
    // waiting test.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_level = 0;
    int m_count = 0;
};

// The service is a live object of its own, takes a listener once, and tells it when the engine
// starts and stops.
template <class Service>
void expectLiveService(qz::sdk::PelliumClient& client, Service* (qz::sdk::Pellium::*getter)(),
                       std::vector<const void*>& seen) {
    // The getter is a pointer to a member of the base class, which lets one template cover
    // services of unrelated types.
    Service* service = (client.*getter)();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ((client.*getter)(), service) << "the same object every time";
    // Addresses are kept as untyped pointers, since every service has its own type. A hit means
    // that two getters hand out the same object.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), service), 0);
    seen.push_back(service);

    AvailabilityCounter<Service> listener;
    EXPECT_TRUE(service->addListener(&listener));
    // A second registration is refused. Were it accepted, each change would arrive twice and the
    // exact counts below would fail.
    EXPECT_FALSE(service->addListener(&listener));
    // The engine is started and stopped once for each service, so it must also start again after a
    // stop.
    ASSERT_EQ(client.qz_pellium_start(), 0);
    // Waits for the start to arrive before stopping, so that each of the two changes is seen on
    // its own.
    EXPECT_TRUE(listener.waitFor(1, 1));
    ASSERT_EQ(client.qz_pellium_stop(), 0);
    EXPECT_TRUE(listener.waitFor(0, 2));
    // The listener is a local object and must be off the service before this function returns.
    EXPECT_TRUE(service->removeListener(&listener));
    EXPECT_FALSE(service->removeListener(&listener));
}

// All services share one client and one list of addresses. A fatal check in the helper leaves only
// the helper, so the remaining services are still tested.
TEST_F(PelliumClientStandIn, ServesEveryServiceWithAvailabilityFollowingTheEngine) {
    using P = qz::sdk::Pellium;
    qz::sdk::PelliumClient& c = *m_client;
    std::vector<const void*> seen;
    expectLiveService(c, &P::getMapViewerSession, seen);
    expectLiveService(c, &P::getMapViewerControl, seen);
    expectLiveService(c, &P::getLocationInput, seen);
    expectLiveService(c, &P::getLocation, seen);
    expectLiveService(c, &P::getRouting, seen);
    expectLiveService(c, &P::getMpdConsumer, seen);
    expectLiveService(c, &P::getGuidance, seen);
    expectLiveService(c, &P::getGuidanceExported, seen);
    expectLiveService(c, &P::getRoadbook, seen);
    expectLiveService(c, &P::getGuidanceViewer, seen);
    expectLiveService(c, &P::getToll, seen);
    expectLiveService(c, &P::getTIControl, seen);
    expectLiveService(c, &P::getStreetView, seen);
    expectLiveService(c, &P::getDynamicParkingDescription, seen);
    expectLiveService(c, &P::getTrafficMessages, seen);
    expectLiveService(c, &P::getVicsControl, seen);
    expectLiveService(c, &P::getVicsL1L2, seen);
    expectLiveService(c, &P::getDSSSService, seen);
    expectLiveService(c, &P::getPOISearch, seen);
    expectLiveService(c, &P::getPositioning, seen);
    expectLiveService(c, &P::getPositionDemoControl, seen);
    expectLiveService(c, &P::getPosInput, seen);
    expectLiveService(c, &P::getFreeTextSearch, seen);
    expectLiveService(c, &P::getConfiguration, seen);
    expectLiveService(c, &P::getSession, seen);
    expectLiveService(c, &P::getBlocking, seen);
    expectLiveService(c, &P::getAdasBranch, seen);
    expectLiveService(c, &P::getAdasTraffic, seen);
    expectLiveService(c, &P::getDeststorage, seen);
    expectLiveService(c, &P::getWarning, seen);
    expectLiveService(c, &P::getLearning, seen);
    expectLiveService(c, &P::getPersonalPoi, seen);
    // A service adds its address only after the null check, so a getter that returned null lowers
    // this number.
    EXPECT_EQ(seen.size(), 32U);
}

// Services without requests of their own still take the control's availability.
TEST_F(PelliumClientStandIn, ServiceWithoutRequestsFollowsForcedAvailability) {
    using StreetView = pellium::streetview::StreetView;
    AvailabilityCounter<StreetView> listener;
    StreetView* street = m_client->getStreetView();
    ASSERT_TRUE(street->addListener(&listener));
    // The engine is never started in this test: the forced state alone makes the service
    // available.
    control::setAvailability<StreetView>(control::Availability::AVAILABLE);
    EXPECT_TRUE(listener.waitFor(1, 1));
    EXPECT_EQ(control::listenerCount<StreetView>(), 1U);
    // Back to following the engine, which isn't running, so the service becomes unavailable and
    // the level returns to 0.
    control::setAvailability<StreetView>(control::Availability::FOLLOW_ENGINE);
    EXPECT_TRUE(listener.waitFor(0, 2));
    EXPECT_TRUE(street->removeListener(&listener));
    // The journal was emptied in SetUp, and neither fetching the service nor changing its
    // availability appears under its name.
    EXPECT_EQ(control::operations("streetview::StreetView"),
              (std::vector<std::string>{"addListener", "removeListener"}));
}

}  // namespace
