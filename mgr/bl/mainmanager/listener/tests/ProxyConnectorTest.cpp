// The proxy connector with the stand-in engine and a framework agent: when the controller hears
// that all its services are connected and that one was lost, on which thread, and what connect
// and disconnect do at the services.

#include "EngineFixture.h"

#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "pellium/BasicService.h"
#include "pellium/common/Configuration.h"
#include "pellium/common/Session.h"
#include "pellium/mpd/MpdConsumer.h"
#include "pellium/pos/PosInput.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace listenertest;
using bl::mgr::IListenerAdaptor::EngineListeners;
using bl::mgr::IProxyConnector::Connector;
using bl::mgr::IProxyConnector::IConnectorConsumer;
using control::Availability;
using pellium::common::Configuration;
using pellium::common::Session;
using pellium::mpd::MpdConsumer;
using pellium::pos::PosInput;
using Strings = std::vector<std::string>;

// A controller of the four services the lifecycle controller uses; it writes every availability
// callback of its own listeners and every connection report.
class Controller : public EngineListeners<Session, Configuration, PosInput, MpdConsumer>,
                   public IConnectorConsumer {
public:
    Controller(const qz::core::ResourcesBinder& binder, bool reportOnAgent)
        : EngineListeners(binder),
          connector(reportOnAgent ? std::make_unique<Connector>(this, binder.getAgent())
                                  : std::make_unique<Connector>(this)) {}

    // The handlers a start step creates.
    void addServices(qz::sdk::Pellium& engine, bool all) {
        listen(engine.getSession());
        listen(engine.getConfiguration());
        if (all) {
            listen(engine.getPosInput());
            listen(engine.getMpdConsumer());
        }
    }

    void onConnectionChanged(bool allConnected) override {
        lines.add(allConnected ? "connected" : "lost");
    }
    void onAvailable(Session*) override { lines.add("Session available"); }
    void onUnavailable(Session*) override { lines.add("Session unavailable"); }
    void onAvailable(Configuration*) override { lines.add("Configuration available"); }
    void onUnavailable(Configuration*) override { lines.add("Configuration unavailable"); }
    void onAvailable(PosInput*) override { lines.add("PosInput available"); }
    void onUnavailable(PosInput*) override { lines.add("PosInput unavailable"); }
    void onAvailable(MpdConsumer*) override { lines.add("MpdConsumer available"); }
    void onUnavailable(MpdConsumer*) override { lines.add("MpdConsumer unavailable"); }

    Lines lines;
    std::unique_ptr<Connector> connector;

private:
    template <class S>
    void listen(S* service) {
        connector->addListener(service, listenerFor(service));
    }
};

// Pulls on the engine thread; added after the connector's handler, it hears each change after
// the handler has.
class AvailabilityProbe : public Configuration::IListener {
public:
    void onAvailable(Configuration*) override { lines.add("available"); }
    void onEventsPending(Configuration* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    Lines lines;
};

// A service on which the engine signals availability while the controller's stop removes the
// probe; removeListener waits for that signal to end, as the engine's does.
class LeavingService : public pellium::BasicService<LeavingService> {
public:
    explicit LeavingService(IListener* own) : m_own(own) {}

    bool addListener(IListener* listener) override {
        if (listener != m_own) probe = listener;
        return true;
    }
    bool removeListener(IListener* listener) override {
        if (listener == probe && duringRemoval) {
            std::thread engine([&] { duringRemoval(*listener); });
            engine.join();
        }
        return true;
    }
    bool dispatchEvents(IListener*) override { return false; }

    IListener* probe = nullptr;
    std::function<void(IListener&)> duringRemoval;

private:
    IListener* const m_own;
};

class QuietListener : public LeavingService::IListener {
public:
    void onEventsPending(LeavingService*) override {}
};

class Reports : public IConnectorConsumer {
public:
    void onConnectionChanged(bool allConnected) override {
        lines.add(allConnected ? "connected" : "lost");
    }
    Lines lines;
};

class ProxyConnector : public EngineFixture {
protected:
    // Runs the action, then waits for the lines it should add and returns those it added.
    Strings step(Controller& controller, const std::function<void()>& action,
                 std::size_t expected) {
        const std::size_t before = controller.lines.size();
        action();
        EXPECT_TRUE(controller.lines.waitForCount(before + expected));
        // A report comes before the listener's own callback of the same change, so once the
        // expected lines are there nothing more is on its way.
        EXPECT_TRUE(runOn(m_agent, [] {}));
        const Strings all = controller.lines.lines();
        return Strings(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    // Connecting to both running services: the handlers connect in the order of their
    // addresses, and the report comes when the second one's availability is known, just before
    // the controller's own listener hears it.
    static void expectConnectedOnLast(const Strings& lines) {
        ASSERT_EQ(lines.size(), 3U);
        EXPECT_EQ(lines[1], "connected");
        EXPECT_EQ(std::set<std::string>({lines[0], lines[2]}),
                  (std::set<std::string>{"Session available", "Configuration available"}));
    }
    void connect(Controller& controller) {
        ASSERT_TRUE(runOn(m_agent, [&] { controller.connector->connect(); }));
    }
    void disconnect(Controller& controller) {
        ASSERT_TRUE(runOn(m_agent, [&] { controller.connector->disconnect(); }));
    }
};

TEST_F(ProxyConnector, ReportsConnectedOnceOnTheLastServiceAndLostOnEveryLoss) {
    struct Step {
        const char* what;
        const char* service;
        Availability availability;
        Strings lines;
    };
    const Step steps[] = {
        {"first service comes", "Session", Availability::AVAILABLE, {"Session available"}},
        {"the last one comes",
         "Configuration",
         Availability::AVAILABLE,
         {"connected", "Configuration available"}},
        {"one goes", "Session", Availability::UNAVAILABLE, {"lost", "Session unavailable"}},
        {"the other goes too",
         "Configuration",
         Availability::UNAVAILABLE,
         {"lost", "Configuration unavailable"}},
        {"one is back, the other still gone",
         "Session",
         Availability::AVAILABLE,
         {"lost", "Session available"}},
        {"all are back, no second report before the next connect",
         "Configuration",
         Availability::AVAILABLE,
         {"Configuration available"}},
    };
    Controller controller(binder(), true);
    controller.addServices(*m_client, false);
    connect(controller);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const std::string service = s.service;
        EXPECT_EQ(step(controller,
                       [&] {
                           if (service == "Session") {
                               control::setAvailability<Session>(s.availability);
                           } else {
                               control::setAvailability<Configuration>(s.availability);
                           }
                       },
                       s.lines.size()),
                  s.lines);
    }
    for (pthread_t thread : controller.lines.threads()) {
        EXPECT_TRUE(onAgent(thread));
    }

    // A stop and a new start step report the present state once more.
    disconnect(controller);
    controller.addServices(*m_client, false);
    expectConnectedOnLast(step(controller, [&] { connect(controller); }, 3));
    disconnect(controller);
}

TEST_F(ProxyConnector, EngineStartConnectsAllFourServicesAndStopLosesThem) {
    Controller controller(binder(), true);
    controller.addServices(*m_client, true);
    connect(controller);
    EXPECT_EQ(step(controller, [&] { ASSERT_EQ(m_client->qz_pellium_start(), 0); }, 5),
              (Strings{"Session available", "Configuration available", "PosInput available",
                       "connected", "MpdConsumer available"}));
    EXPECT_EQ(step(controller, [&] { ASSERT_EQ(m_client->qz_pellium_stop(), 0); }, 8),
              (Strings{"lost", "Session unavailable", "lost", "Configuration unavailable", "lost",
                       "PosInput unavailable", "lost", "MpdConsumer unavailable"}));
    disconnect(controller);
}

TEST_F(ProxyConnector, ConnectToRunningServicesReportsConnectedOnce) {
    ASSERT_EQ(m_client->qz_pellium_start(), 0);
    Controller controller(binder(), true);
    controller.addServices(*m_client, false);
    expectConnectedOnLast(step(controller, [&] { connect(controller); }, 3));
    disconnect(controller);
}

TEST_F(ProxyConnector, DisconnectRemovesTheControllersListenerFirstAndEmptiesTheConnector) {
    Controller controller(binder(), true);
    controller.addServices(*m_client, false);
    connect(controller);
    const std::string own = control::pointerText(static_cast<Session::IListener*>(&controller));
    std::vector<control::Call> calls = control::calls("common::Session");
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].operation, "addListener");
    EXPECT_NE(calls[0].arguments, Strings{own}) << "the handler comes first";
    EXPECT_EQ(calls[1].arguments, Strings{own});
    const Strings handler = calls[0].arguments;

    disconnect(controller);
    calls = control::calls("common::Session");
    ASSERT_EQ(calls.size(), 4U);
    EXPECT_EQ(calls[2].operation, "removeListener");
    EXPECT_EQ(calls[2].arguments, Strings{own});
    EXPECT_EQ(calls[3].operation, "removeListener");
    EXPECT_EQ(calls[3].arguments, handler);
    EXPECT_EQ(calls[3].result, "true");
    EXPECT_TRUE(controller.connector->empty());
    EXPECT_EQ(control::listenerCount<Session>(), 0U);
    EXPECT_EQ(control::listenerCount<Configuration>(), 0U);

    // Nothing is left to report.
    EXPECT_TRUE(step(controller, [&] { ASSERT_EQ(m_client->qz_pellium_start(), 0); }, 0).empty());
}

// Whether the start had completed or was still waiting for the service, a change the service
// signals during the stop reaches the controller neither at once nor later on its agent.
TEST_F(ProxyConnector, AChangeSignalledWhileTheStopLeavesTheServiceReportsNothing) {
    struct Case {
        const char* what;
        bool reportOnAgent;
        bool startCompleted;  // else the service comes only during the stop
        Strings beforeStop;
    };
    const Case cases[] = {
        {"start waiting, reports on the agent", true, false, {}},
        {"start waiting, reports on the signalling thread", false, false, {}},
        {"start completed, reports on the agent", true, true, {"connected"}},
        {"start completed, reports on the signalling thread", false, true, {"connected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reports reports;
        QuietListener own;
        LeavingService service(&own);
        std::unique_ptr<Connector> connector =
            c.reportOnAgent ? std::make_unique<Connector>(&reports, m_agent)
                            : std::make_unique<Connector>(&reports);
        connector->addListener(&service, &own);
        ASSERT_TRUE(runOn(m_agent, [&] { connector->connect(); }));
        ASSERT_NE(service.probe, nullptr);
        if (c.startCompleted) service.probe->onAvailable(&service);
        ASSERT_TRUE(runOn(m_agent, [] {}));
        EXPECT_EQ(reports.lines.lines(), c.beforeStop);

        service.duringRemoval = [&](LeavingService::IListener& probe) {
            if (c.startCompleted) {
                probe.onUnavailable(&service);
            } else {
                probe.onAvailable(&service);
            }
        };
        ASSERT_TRUE(runOn(m_agent, [&] { connector->disconnect(); }));
        ASSERT_TRUE(runOn(m_agent, [] {}));
        EXPECT_EQ(reports.lines.lines(), c.beforeStop);
    }
}

TEST_F(ProxyConnector, WithoutAnAgentTheReportComesOnTheSignallingThread) {
    Controller controller(binder(), false);
    controller.addServices(*m_client, false);
    connect(controller);
    ASSERT_EQ(m_client->qz_pellium_start(), 0);
    ASSERT_TRUE(controller.lines.waitForCount(3));
    ASSERT_TRUE(runOn(m_agent, [] {}));
    const Strings lines = controller.lines.lines();
    const std::vector<pthread_t> threads = controller.lines.threads();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(onAgent(threads[i]), lines[i] != "connected");
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "connected"), 1);
    disconnect(controller);
}

// A controller that stops when it hears of a loss leaves its connector from inside the report;
// told on the signalling thread, the report holds no lock the stop needs.
TEST_F(ProxyConnector, AControllerMayDisconnectFromAReportOnTheSignallingThread) {
    class Stopping : public IConnectorConsumer {
    public:
        void onConnectionChanged(bool allConnected) override {
            lines.add(allConnected ? "connected" : "lost");
            if (!allConnected) connector->disconnect();
        }
        Lines lines;
        Connector* connector = nullptr;
    };
    Stopping controller;
    QuietListener own;
    LeavingService service(&own);
    Connector connector(&controller);
    controller.connector = &connector;
    connector.addListener(&service, &own);
    connector.connect();
    ASSERT_NE(service.probe, nullptr);
    LeavingService::IListener* handler = service.probe;
    handler->onAvailable(&service);
    // The loss on an engine thread of its own: a deadlock would leave it waiting for ever.
    std::promise<void> told;
    std::thread engine([&] {
        handler->onUnavailable(&service);
        told.set_value();
    });
    const bool ended = told.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ended) {
        engine.detach();
        FAIL() << "the report and the stop wait for each other";
    }
    engine.join();
    EXPECT_EQ(controller.lines.lines(), (Strings{"connected", "lost"}));
    EXPECT_TRUE(connector.empty());
}

TEST_F(ProxyConnector, AReportStillQueuedWhenTheControllerLeavesIsDropped) {
    struct Case {
        const char* what;
        bool destroy;
    };
    const Case cases[] = {{"disconnected", false}, {"destroyed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        control::reset();
        auto controller = std::make_unique<Controller>(binder(), true);
        controller->addServices(*m_client, false);
        connect(*controller);
        AvailabilityProbe probe;
        ASSERT_TRUE(m_client->getConfiguration()->addListener(&probe));

        // The agent is held while both services come, so the report waits behind it.
        std::mutex gate;
        std::unique_lock<std::mutex> hold(gate);
        qz::core::exec::Procedure wait([&gate](bool) { std::lock_guard<std::mutex> g(gate); });
        ASSERT_TRUE(m_agent.post(wait));
        control::setAvailability<Session>(Availability::AVAILABLE);
        control::setAvailability<Configuration>(Availability::AVAILABLE);
        ASSERT_TRUE(probe.lines.waitForCount(1));

        Lines* lines = &controller->lines;
        Lines kept;
        if (c.destroy) {
            controller->connector->disconnect();
            controller.reset();
            lines = &kept;
        } else {
            controller->connector->disconnect();
        }
        hold.unlock();
        ASSERT_TRUE(runOn(m_agent, [] {}));
        EXPECT_EQ(lines->size(), 0U);
        EXPECT_TRUE(m_client->getConfiguration()->removeListener(&probe));
    }
}

}  // namespace
