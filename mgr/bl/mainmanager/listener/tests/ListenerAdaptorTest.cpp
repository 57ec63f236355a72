// The listener adaptor with the stand-in engine and a framework agent: the engine's callbacks of
// a controller land on the controller's agent, and a controller without an agent hears nothing.

#include "EngineFixture.h"

#include "mainmanager/IListenerAdaptor.h"
#include "pellium/common/Configuration.h"
#include "pellium/common/Session.h"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace listenertest;
using bl::mgr::IListenerAdaptor::EngineListeners;
using pellium::Ticket;
using pellium::common::Configuration;
using pellium::common::Session;

// A controller listening to two services.
class TwoServiceController : public EngineListeners<Session, Configuration> {
public:
    explicit TwoServiceController(const qz::core::ResourcesBinder& binder)
        : EngineListeners(binder) {}

    Session::IListener* session() { return this; }
    Configuration::IListener* configuration() { return this; }

    void onCreateSession(Ticket, uint8_t handle) override {
        lines.add("onCreateSession " + std::to_string(handle));
    }
    void onAvailable(Session*) override { lines.add("Session available"); }
    void onGetLocale(Ticket, const pellium::Locale& locale) override {
        lines.add("onGetLocale " + locale.first + "_" + locale.second);
    }
    void onAvailable(Configuration*) override { lines.add("Configuration available"); }

    Lines lines;
};

// Pulls on the engine thread; added after the controller, it hears every event after it.
class EngineThreadProbe : public Session::IListener {
public:
    void onCreateSession(Ticket, uint8_t handle) override { lines.add("onCreateSession"); }
    void onEventsPending(Session* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    Lines lines;
};

using ListenerAdaptor = EngineFixture;

TEST_F(ListenerAdaptor, EngineCallbacksRunOnTheControllersAgent) {
    TwoServiceController controller(binder());
    Session* session = m_client->getSession();
    Configuration* configuration = m_client->getConfiguration();
    ASSERT_TRUE(session->addListener(controller.session()));
    ASSERT_TRUE(configuration->addListener(controller.configuration()));
    ASSERT_EQ(m_client->qz_pellium_start(), 0);
    ASSERT_TRUE(controller.lines.waitForCount(2));
    session->CreateSession("PelliumBL", nullptr);
    configuration->GetLocale(nullptr);
    ASSERT_TRUE(controller.lines.waitForCount(4));

    std::vector<std::string> lines = controller.lines.lines();
    // The two services signal and answer independently of each other.
    std::sort(lines.begin(), lines.begin() + 2);
    std::sort(lines.begin() + 2, lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Configuration available", "Session available",
                                               "onCreateSession 1", "onGetLocale eng_USA"}));
    for (pthread_t thread : controller.lines.threads()) {
        EXPECT_TRUE(onAgent(thread));
    }
    EXPECT_TRUE(session->removeListener(controller.session()));
    EXPECT_TRUE(configuration->removeListener(controller.configuration()));
}

TEST_F(ListenerAdaptor, WithoutAnAgentNothingIsDispatched) {
    TwoServiceController controller{qz::core::ResourcesBinder()};
    EngineThreadProbe probe;
    Session* session = m_client->getSession();
    ASSERT_TRUE(session->addListener(controller.session()));
    ASSERT_TRUE(session->addListener(&probe));
    ASSERT_EQ(m_client->qz_pellium_start(), 0);
    session->CreateSession("PelliumBL", nullptr);
    // The engine tells its listeners in the order they were added: once the probe has the
    // answer, the controller has been told of it too.
    ASSERT_TRUE(probe.lines.waitForCount(1));
    ASSERT_TRUE(runOn(m_agent, [] {}));
    EXPECT_EQ(controller.lines.size(), 0U);

    // Its events still wait in the service.
    EXPECT_TRUE(session->dispatchEvents(controller.session()));
    EXPECT_EQ(controller.lines.lines(), std::vector<std::string>{"Session available"});
    EXPECT_TRUE(session->removeListener(controller.session()));
    EXPECT_TRUE(session->removeListener(&probe));
}

TEST_F(ListenerAdaptor, AJobStillQueuedWhenTheControllerAndTheEngineAreGoneDoesNothing) {
    auto controller = std::make_unique<TwoServiceController>(binder());
    EngineThreadProbe probe;
    Session* session = m_client->getSession();
    ASSERT_TRUE(session->addListener(controller->session()));
    ASSERT_TRUE(session->addListener(&probe));
    // The agent is held, so the controller's jobs wait in its queue.
    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    ASSERT_TRUE(qz::core::post(m_agent, [held] { held.wait(); }));
    ASSERT_EQ(m_client->qz_pellium_start(), 0);
    session->CreateSession("PelliumBL", nullptr);
    ASSERT_TRUE(probe.lines.waitForCount(1));
    EXPECT_TRUE(session->removeListener(controller->session()));
    EXPECT_TRUE(session->removeListener(&probe));
    controller.reset();
    m_client->release();
    m_client = nullptr;
    hold.set_value();
    // The queued jobs run now; one that reached the service would read freed memory, which
    // AddressSanitizer reports.
    ASSERT_TRUE(runOn(m_agent, [] {}));
}

// A service that tells its listener once for a batch of events, as an engine may.
class BatchService {
public:
    struct IListener {
        virtual void onEventsPending(BatchService* service) = 0;
        virtual void onEvent(int event) {}
    };
    void tellOnce(IListener* listener, std::deque<int> events) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events = std::move(events);
        }
        listener->onEventsPending(this);
    }
    bool dispatchEvents(IListener* listener) {
        int event = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_events.empty()) return false;
            event = m_events.front();
            m_events.pop_front();
        }
        listener->onEvent(event);
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_events.empty();
    }

private:
    std::mutex m_mutex;
    std::deque<int> m_events;
};

// A handler that throws leaves the events behind it to be pulled all the same.
TEST_F(ListenerAdaptor, EventsAfterOneWhoseHandlerThrewAreStillDelivered) {
    struct Throwing : bl::mgr::IListenerAdaptor::IListenerAdaptor<BatchService> {
        using IListenerAdaptor::IListenerAdaptor;
        void onEvent(int event) override {
            if (event < 0) throw std::runtime_error("unreadable event");
            lines.add(std::to_string(event));
        }
        Lines lines;
    } controller(binder());
    BatchService service;
    service.tellOnce(&controller, {1, -1, 2, -2, 3});
    ASSERT_TRUE(controller.lines.waitForCount(3));
    ASSERT_TRUE(runOn(m_agent, [] {}));
    EXPECT_EQ(controller.lines.lines(), (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
