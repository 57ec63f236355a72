#include "TestListeners.h"
#include "log/GlobalContextLogging.h"
#include "pellium/Pellium.h"
#include "pellium/AllServices.h"
#include "platformcontrol/Control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using control::Operation;
using platformtest::kBound;

class PelliumClientStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        m_client = qz_sdk_createPelliumClient();
        ASSERT_NE(m_client, nullptr);
    }
    void TearDown() override {
        if (m_client != nullptr) {
            m_client->release();
        }
        control::reset();
    }

    const control::Call lastCall() {
        const std::vector<control::Call> calls = control::calls("PelliumClient");
        return calls.empty() ? control::Call() : calls.back();
    }

    qz::sdk::PelliumClient* m_client = nullptr;
};

TEST_F(PelliumClientStandIn, CallsAnswerTheirDefaultOrScriptedResult) {
    int persistence = 0;
    auto* persistencePtr = reinterpret_cast<pellium::common::Persistence*>(&persistence);
    const char* argv[] = {"qz_pellium_client"};
    struct Case {
        const char* name;
        Operation operation;
        std::function<int(qz::sdk::PelliumClient&)> call;
        int defaultResult;
        int scripted;
    };
    const Case cases[] = {
        {"start", Operation::CLIENT_START, [&](auto& c) { return c.start(1, argv); }, 0, 3},
        {"notifyStarted", Operation::CLIENT_NOTIFY_STARTED,
         [](auto& c) { return c.notifyStarted(); }, 0, 1},
        {"qz_pellium_load", Operation::ENGINE_LOAD, [](auto& c) { return c.qz_pellium_load(); }, 0,
         5},
        {"qz_pellium_start", Operation::ENGINE_START, [](auto& c) { return c.qz_pellium_start(); },
         0, 3},
        {"qz_pellium_stop", Operation::ENGINE_STOP, [](auto& c) { return c.qz_pellium_stop(); }, 0,
         2},
        {"qz_pellium_unload", Operation::ENGINE_UNLOAD,
         [](auto& c) { return c.qz_pellium_unload(); }, 0, 4},
        {"setPersistence", Operation::SET_PERSISTENCE,
         [&](auto& c) { return static_cast<int>(c.setPersistence(persistencePtr)); }, 1, 0},
        {"confirmPersistence", Operation::CONFIRM_PERSISTENCE,
         [&](auto& c) { return static_cast<int>(c.confirmPersistence(persistencePtr)); }, 1, 0},
        {"setTtsEngine", Operation::SET_TTS_ENGINE,
         [](auto& c) { return static_cast<int>(c.setTtsEngine(nullptr)); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control::reset();
        EXPECT_EQ(c.call(*m_client), c.defaultResult);
        control::setResult(c.operation, c.scripted);
        EXPECT_EQ(c.call(*m_client), c.scripted);
        const control::Call call = lastCall();
        EXPECT_EQ(call.operation, c.name);
        EXPECT_EQ(call.result, std::to_string(c.scripted));
        EXPECT_EQ(control::callCount("PelliumClient", c.name), 2U);
    }
}

TEST_F(PelliumClientStandIn, StartRecordsItsArgumentsAndRefusesMalformedVectors) {
    const char* argv[] = {"qz_pellium_client", "qz_pellium_bl",
                          "--EGLWidgetManager.external_windows=true",
                          "--EGLWidgetManager.auto_configure_windows=false"};
    EXPECT_EQ(m_client->start(4, argv), 0);
    EXPECT_EQ(lastCall().arguments,
              (std::vector<std::string>{"qz_pellium_client", "qz_pellium_bl",
                                        "--EGLWidgetManager.external_windows=true",
                                        "--EGLWidgetManager.auto_configure_windows=false"}));

    EXPECT_EQ(m_client->start(-1, argv), -1);
    EXPECT_EQ(m_client->start(2, nullptr), -1);
    EXPECT_EQ(lastCall().arguments, std::vector<std::string>{"invalid argument vector"});
}

TEST_F(PelliumClientStandIn, FactoryAndPointerArgumentsAreRecordedByIdentity) {
    const std::vector<control::Call> calls = control::calls("PelliumClient");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().operation, "qz_sdk_createPelliumClient");
    EXPECT_EQ(calls.front().result, control::pointerText(m_client));

    auto logging = boost::shared_ptr<qz::base::log::IContextLogging>(
        new qz::base::log::GlobalContextLogging());
    m_client->setContextLogging(logging);
    EXPECT_EQ(lastCall().arguments, std::vector<std::string>{control::pointerText(logging.get())});
    // The client keeps its own copy.
    EXPECT_EQ(logging.use_count(), 2);

    int tts = 0;
    m_client->setTtsEngine(reinterpret_cast<pellium::tts::TtsEngine*>(&tts));
    EXPECT_EQ(lastCall().arguments, std::vector<std::string>{control::pointerText(&tts)});
}

TEST_F(PelliumClientStandIn, IsFoundAsEngineClientFromItsBase) {
    qz::sdk::Pellium* base = m_client;
    EXPECT_EQ(dynamic_cast<qz::sdk::PelliumClient*>(base), m_client);
}

// Pulls on the engine thread and counts availability changes of one service.
template <class Service>
class AvailabilityCounter : public Service::IListener {
public:
    void onAvailable(Service*) override { add(1); }
    void onUnavailable(Service*) override { add(-1); }
    void onEventsPending(Service* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    // Waits until the availability events add up to the level after count events.
    bool waitFor(int level, int count) {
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
    Service* service = (client.*getter)();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ((client.*getter)(), service) << "the same object every time";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), service), 0);
    seen.push_back(service);

    AvailabilityCounter<Service> listener;
    EXPECT_TRUE(service->addListener(&listener));
    EXPECT_FALSE(service->addListener(&listener));
    ASSERT_EQ(client.qz_pellium_start(), 0);
    EXPECT_TRUE(listener.waitFor(1, 1));
    ASSERT_EQ(client.qz_pellium_stop(), 0);
    EXPECT_TRUE(listener.waitFor(0, 2));
    EXPECT_TRUE(service->removeListener(&listener));
    EXPECT_FALSE(service->removeListener(&listener));
}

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
    EXPECT_EQ(seen.size(), 32U);
}

// Services without requests of their own still take the control's availability.
TEST_F(PelliumClientStandIn, ServiceWithoutRequestsFollowsForcedAvailability) {
    using Routing = pellium::route::Routing;
    AvailabilityCounter<Routing> listener;
    Routing* routing = m_client->getRouting();
    ASSERT_TRUE(routing->addListener(&listener));
    control::setAvailability<Routing>(control::Availability::AVAILABLE);
    EXPECT_TRUE(listener.waitFor(1, 1));
    EXPECT_EQ(control::listenerCount<Routing>(), 1U);
    control::setAvailability<Routing>(control::Availability::FOLLOW_ENGINE);
    EXPECT_TRUE(listener.waitFor(0, 2));
    EXPECT_TRUE(routing->removeListener(&listener));
    EXPECT_EQ(control::operations("route::Routing"),
              (std::vector<std::string>{"addListener", "removeListener"}));
}

TEST_F(PelliumClientStandIn, BlockedLoadHoldsOnlyItsOwnCaller) {
    control::block(Operation::ENGINE_LOAD);
    control::setResult(Operation::ENGINE_LOAD, 5);
    control::setAvailability<pellium::common::Session>(control::Availability::AVAILABLE);
    std::atomic<int> result{-1};
    std::thread starter([&] { result = m_client->qz_pellium_load(); });
    ASSERT_TRUE(control::waitForCall("PelliumClient", "qz_pellium_load", 1, kBound));

    // The engine keeps answering service requests meanwhile.
    platformtest::Recorder recorder(platformtest::Pull::ON_ENGINE_THREAD);
    pellium::common::Session* session = m_client->getSession();
    ASSERT_TRUE(session->addListener(&recorder));
    session->CreateSession("PelliumBL", nullptr);
    ASSERT_TRUE(recorder.waitForEvents(2));
    EXPECT_EQ(recorder.events()[1], "onCreateSession null 1");
    EXPECT_EQ(result.load(), -1);

    control::unblock(Operation::ENGINE_LOAD);
    starter.join();
    EXPECT_EQ(result.load(), 5);
    session->removeListener(&recorder);
}

TEST_F(PelliumClientStandIn, ReleaseFromAnEngineThreadIsRefused) {
    control::setAvailability<pellium::common::Session>(control::Availability::AVAILABLE);
    platformtest::Recorder recorder(platformtest::Pull::ON_ENGINE_THREAD);
    pellium::common::Session* session = m_client->getSession();
    qz::sdk::PelliumClient* client = m_client;
    recorder.onNextEvent([client] { client->release(); });
    ASSERT_TRUE(session->addListener(&recorder));
    ASSERT_TRUE(recorder.waitForEvents(1));

    // Still alive and serving.
    session->CreateSession("PelliumBL", nullptr);
    ASSERT_TRUE(recorder.waitForEvents(2));
    EXPECT_EQ(lastCall().result, "refused on the engine thread");
    session->removeListener(&recorder);
}

}  // namespace
