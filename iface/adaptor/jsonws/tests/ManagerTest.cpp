/*
 * Tests the manager that brings up the JSON websocket transport, first alone on a test agent, then
 * inside a whole deployment. The fixture cases load a configuration text, let the manager build
 * its task from it, and look at the settings, log lines and connections that follow. The two
 * deployment cases run a script that names the transport and a test provider manager, which picks
 * up the task's pointer while connecting and registers a provider with it; a real client then
 * talks to the port. The configuration and the remembered task agent are global state, so both are
 * cleared around the cases that use them.
 */
#include "TestProviders.h"
#include "TestSupport.h"

#include "application/DeployInfo.h"
#include "comm/DynamicProxy.h"
#include "comm/SimpleDynamicProxyMaster.h"
#include "config/Configuration.h"
#include "deploy/Deploy.h"
#include "jsonws/JsonWsCommunication.h"
#include "jsonws/LoopAgent.h"
#include "jsonws/SimpleProviderBase.h"
#include "jsonws/WebsocketppEndpoints.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

// Clears the configuration on the way in and on the way out, because it is shared by the whole
// process: a port or address loaded for one case must not reach the next.
class Manager : public ::testing::Test {
protected:
    Manager() { base::config::Configuration::clear(); }
    ~Manager() override {
        // Destroyed on its agent: close jobs posted while it finished are still queued there.
        runner.run([this] {
            // The manager is null when a case never called provide() or has already finished and
            // reset it itself, as the listening cases do.
            if (manager) manager->finish();
            manager.reset();
        });
        base::config::Configuration::clear();
    }
    // A manager on the test agent with its resources provided.
    app::manager::ConjunctionList provide(const std::string& config) {
        // The text is loaded before the manager is built, so both its constructor and
        // provideResources() see the case's values. A second call replaces the manager on the
        // calling thread, so a case that calls this in a loop first finishes and resets the old
        // one on the agent.
        base::config::Configuration::loadString(config);
        manager = std::make_shared<JsonWsCommunication>(
            core::ResourcesBinder(testModel(), runner.agent()));
        app::manager::ConjunctionList resources;
        manager->provideResources(resources);
        return resources;
    }

    // Declared first, so the recorder is destroyed last and still exists while the runner and the
    // manager go.
    ScopedLogRecorder log;
    RunningAgent runner;
    std::shared_ptr<JsonWsCommunication> manager;
};

// Creates a manager but never asks it for resources, which is the state in which it has no task
// yet.
TEST_F(Manager, FactoryCreatesTheManagerByItsDeployName) {
    ManagerFactoryJsonWsCommunication factory;
    EXPECT_EQ("JsonWsCommunication", factory.getName());
    EXPECT_FALSE(factory.isInternal());
    bool registered = false;
    // Looks through the global registry as well, since the local factory object says nothing about
    // whether a script could find the name there.
    for (const auto& entry : app::manager::factoryRegistry())
        registered = registered || entry->getName() == "JsonWsCommunication";
    EXPECT_TRUE(registered);
    auto created = factory.create(core::ResourcesBinder(testModel(), runner.agent()));
    // The factory returns the common base class, so a cast is needed to reach getTask(). It also
    // proves that the right type was created.
    auto* communication = dynamic_cast<JsonWsCommunication*>(created.get());
    ASSERT_NE(nullptr, communication);
    EXPECT_EQ(nullptr, communication->getTask());
    // Without a task every step does nothing, and drained is answered all the same.
    communication->start();
    communication->finish();
    EXPECT_TRUE(communication->isDrained());
}

TEST_F(Manager, WithoutConfigurationServesOnTheDefaultPortOfTheLoopback) {
    // An empty text sets no key at all, so the port and address checked below are the built-in
    // defaults.
    const auto resources = provide("");
    ASSERT_NE(nullptr, manager->getTask());
    EXPECT_EQ(22529, manager->getTask()->getPort());
    EXPECT_EQ(1u, manager->getTask()->getEndpointCount());
    EXPECT_EQ("127.0.0.1", manager->getTask()->getSettings().address);
    // The availability provider is there from the start.
    ASSERT_EQ(1u, manager->getTask()->getProviders().size());
    // The providers are keyed by a pair whose second part is the interface name. With one entry,
    // begin() is that provider.
    EXPECT_EQ("qz.iface.adaptor.jsonws.Interface",
              manager->getTask()->getProviders().begin()->first.second);

    ASSERT_EQ(1u, resources.size());
    // The task is offered under its type's resource name with an empty taste. The test provider
    // manager further down asks with an empty string too, which is how the two meet.
    EXPECT_EQ(app::manager::resourceName<JsonWsCommunicationTask>(), resources[0].first);
    EXPECT_EQ("POINTER", resources[0].second->kindText());
    EXPECT_EQ("", resources[0].second->taste());
    auto* pointer = dynamic_cast<app::manager::PointerConjunction<JsonWsCommunicationTask>*>(
        resources[0].second.get());
    ASSERT_NE(nullptr, pointer);
    // Compares addresses: the resource must lead to the manager's own task, not to another
    // instance.
    EXPECT_EQ(manager->getTask(), pointer->getPointer().get());
}

TEST_F(Manager, ReadsTheLimitsAndAddress) {
    provide(
        "[interface]\njson_port = 0\njson_address = 0.0.0.0\njson_max_connections = 3\n"
        "json_max_buffered_bytes = 1000\njson_max_message_size = 2000\njson_max_in_flight = 7\n"
        "json_allow_non_loopback = true\njson_idle_timeout_ms = 1500\njson_max_values = 50\n"
        "json_allowed_origins = http://127.0.0.1:8080\n"
        "json_allowed_origins += https://hmi.example\n");
    const WebsocketSettings& settings = manager->getTask()->getSettings();
    EXPECT_EQ("0.0.0.0", settings.address);
    EXPECT_EQ(3u, settings.maxConnections);
    EXPECT_EQ(1000u, settings.maxBufferedBytes);
    EXPECT_EQ(2000u, settings.maxMessageSize);
    EXPECT_EQ(7u, settings.maxInFlight);
    EXPECT_EQ(50u, settings.maxValues);
    EXPECT_TRUE(settings.allowNonLoopback);
    EXPECT_EQ(1500u, settings.idleTimeoutMs);
    EXPECT_EQ((std::vector<std::string>{"http://127.0.0.1:8080", "https://hmi.example"}),
              settings.allowedOrigins);
    // Neither a server port nor a remote is configured, so there is nothing to listen on or
    // connect to.
    EXPECT_EQ(0u, manager->getTask()->getEndpointCount());
}

// By default peers come only from this machine, browsers' pages not at all, and an idle
// connection goes after a minute.
TEST_F(Manager, DefaultsServeOnlyLoopbackPeersWithoutAnOrigin) {
    provide("[interface]\njson_port = 0\n");
    const WebsocketSettings& settings = manager->getTask()->getSettings();
    EXPECT_EQ("127.0.0.1", settings.address);
    EXPECT_FALSE(settings.allowNonLoopback);
    EXPECT_TRUE(settings.allowedOrigins.empty());
    EXPECT_EQ(60000u, settings.idleTimeoutMs);
}

// The deployment fails when the server cannot listen: the line says where and why, in the
// system's words rather than the library's "Underlying Transport Error".
TEST_F(Manager, AServerThatCannotListenFailsTheConnect) {
    // Holds a port for the whole test, so that listening on it fails with the system's "in use"
    // error.
    PortBlocker blocker;
    // One port serves all the other rows. The last row listens on it successfully, which also
    // shows that the refused rows before it did not keep it.
    const uint16_t free = freePort();
    struct Case {
        std::string address;
        uint16_t port;
        bool listens;
        std::string reason;
        bool allowed = false;  // json_allow_non_loopback
    };
    const std::string notLoopback = "' is not a loopback address "
                                    "(json_allow_non_loopback = true allows it)";
    const Case cases[] = {
        {"127.0.0.1", blocker.port(), false,
         "Address already in use (another port: --interface.json_port=PORT)"},
        // Every address but the loopback ones needs the key, whether it is ours or not.
        {"0.0.0.0", free, false, "'0.0.0.0" + notLoopback},
        {"::", free, false, "'::" + notLoopback},
        {"192.0.2.1", free, false, "'192.0.2.1" + notLoopback},
        {"::ffff:192.0.2.1", free, false, "'::ffff:192.0.2.1" + notLoopback},
        // Allowed, it is listened on (with a warning), where it is an address of ours.
        {"192.0.2.1", free, false, "Cannot assign requested address", true},
        {"no address", free, false, "invalid listen address 'no address'"},
        {"127.0.0.1", free, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + " " + std::to_string(c.port));
        // The counts below are per row, so lines of the row before must be gone.
        log->clear();
        provide("[interface]\njson_address = " + c.address + "\njson_port = " +
                std::to_string(c.port) + "\n" +
                (c.allowed ? "json_allow_non_loopback = true\n" : ""));
        app::deploy::DeployInfo info;
        // Listening is tried here and not in start(), so a bad address or a taken port is known
        // from the return value before anything runs.
        EXPECT_EQ(c.listens, manager->connectResources(info));
        EXPECT_EQ(c.allowed ? 1u : 0u,
                  log->count(base::log::LEVEL_WARN, "which is not a loopback address"));
        const auto lines = log->find(base::log::LEVEL_ERROR, "cannot listen for JSON peers on ");
        if (c.listens) {
            EXPECT_TRUE(lines.empty());
            // Only the listening row is started. The client is local to this branch, so it is gone
            // before the manager is finished below.
            runner.run([this] { manager->start(); });
            TestClient client(c.port);
            EXPECT_TRUE(client.probe(1));
        } else {
            ASSERT_EQ(1u, lines.size());
            EXPECT_EQ("cannot listen for JSON peers on " + c.address + " port " +
                          std::to_string(c.port) + ": " + c.reason,
                      lines[0]);
            EXPECT_EQ(0u, log->count(base::log::LEVEL_ERROR, "Underlying Transport Error"));
        }
        // Finished and destroyed on the agent in one job, before the next provide() would
        // otherwise replace the manager from the test's thread.
        runner.run([this] {
            manager->finish();
            manager.reset();
        });
        // Leaves no key behind for the next row; json_allow_non_loopback in particular is written
        // only for the row that allows it.
        base::config::Configuration::clear();
    }
}

// Three remotes are listed, and the one with a path is rejected with an error line. That leaves
// two clients, and port 0 adds no server, so two endpoints are expected. The bad entry does not
// stop the good ones.
TEST_F(Manager, PortZeroWithRemotesStartsOnlyTheValidClients) {
    ServedTask first(freePort());
    ServedTask second(freePort());
    first.start();
    second.start();
    provide("[interface]\njson_port = 0\njson_remotes = ws://127.0.0.1:" +
            std::to_string(first.port()) +
            "\njson_remotes += ws://127.0.0.1:" + std::to_string(first.port()) +
            "/path\njson_remotes += ws://127.0.0.1:" + std::to_string(second.port()) + "\n");
    EXPECT_EQ(2u, manager->getTask()->getEndpointCount());
    EXPECT_EQ(1u, log->count(base::log::LEVEL_ERROR, "ignoring invalid websocket URL: "));
    runner.run([this] { manager->start(); });
    // Connections are made after start() has returned, so the servers wait for them.
    EXPECT_TRUE(first.waitConnections(1));
    EXPECT_TRUE(second.waitConnections(1));
    // Both calls share one job: the manager must already be drained when finish() returns, with no
    // later job needed.
    runner.run([this] {
        manager->finish();
        EXPECT_TRUE(manager->isDrained());
    });
    EXPECT_TRUE(first.waitConnections(0));
    // finish() stops the task but keeps it, so its pointer can still be asked afterwards.
    EXPECT_FALSE(manager->getTask()->isStarted());
}

TEST_F(Manager, ServesTheAvailabilityInterfaceOnTheConfiguredPort) {
    const uint16_t port = freePort();
    provide("[interface]\njson_port = " + std::to_string(port) + "\n");
    runner.run([this] { manager->start(); });
    TestClient client(port);
    ASSERT_TRUE(client.probe(7));
}

// The local interface of the deployed test provider and the manager that serves it over JSON,
// as the JSON provider managers do: it takes the task's pointer while it connects, registers
// its provider, and makes the local interface available when it starts.
struct IDeployed {
    // The interface has no calls of its own. What the tests use is whether it is available.
    virtual ~IDeployed() = default;
};

class DeployedProvider : public SimpleProviderBase {
public:
    // The proxy is copied into the member first, and the base gets the member's address. The
    // parameter's address would be left dangling once the caller's proxy is gone.
    DeployedProvider(JsonWsCommunicationTask& task, const comm::DynamicProxy<IDeployed>& proxy)
        : SimpleProviderBase("PelliumBL", "com.quellor.navigation.Deployed"), m_Proxy(proxy) {
        setAvailabilitySource(&m_Proxy, task.getAgent());
        // The handler's name is joined to the interface name in requests, so clients call
        // "com.quellor.navigation.Deployed.Echo".
        addMethodHandler("Echo", makeCounted<EchoHandler>(this, "Echo"));
    }

private:
    comm::DynamicProxy<IDeployed> m_Proxy;
};

// The agent of the task the last deployed provider was registered with.
core::Agent& deployedTaskAgent() {
    // A function-local static lets connectResources() pass the agent to a test that has no access
    // to the manager itself. Assigning an empty Agent lets go of the last one.
    static core::Agent agent;
    return agent;
}

// The steps build on each other: the declared desire makes the pointer obtainable, connecting
// registers the provider, and starting makes it answer. The manager is itself the local interface
// behind the proxy.
class DeployedProviderManager : public app::manager::Common, public IDeployed {
public:
    using Common::Common;
    void declareResources(app::manager::DesireList& desires) override {
        app::manager::Desire::addPointer<JsonWsCommunicationTask>(desires);
    }
    bool connectResources(app::deploy::DeployInfo& info) override {
        std::shared_ptr<JsonWsCommunicationTask> task;
        // A missing task does not fail the deployment. The provider is then simply not registered,
        // and deployedTaskAgent() keeps its former value.
        if (!info.getPointer(task, std::string())) return true;
        deployedTaskAgent() = task->getAgent();
        // The pointer to this manager must not own it, since the shared pointer made by the
        // factory does. The proxy also gets the address of m_Master, through which start() later
        // announces the interface.
        comm::DynamicProxy<IDeployed> proxy(
            comm::LocalProxy<IDeployed>(getAgent(), core::AutoPtr<IDeployed>(this, nullptr)),
            &m_Master);
        // The task keeps the provider.
        task->registerProvider(makeCounted<DeployedProvider>(*task, proxy));
        return true;
    }
    // Until this runs the provider is registered but its interface is not available, which is why
    // the client in the first deployment test repeats its request.
    void start() override { m_Master.setAvailable(true); }

private:
    comm::SimpleDynamicProxyMaster m_Master;
};

class DeployedProviderFactory : public app::manager::IManagerFactory {
public:
    std::shared_ptr<app::manager::Common> create(const core::ResourcesBinder& binder) override {
        return std::make_shared<DeployedProviderManager>(binder);
    }
    // Must equal the "Name" the scripts use for this instance.
    std::string getName() const override { return "TestJsonWsDeployedProvider"; }
    bool isInternal() const override { return false; }
};

// An object at namespace scope, so the factory is registered during static initialization, before
// a test can start a script that names it.
const app::manager::FactoryRegistration registration(std::make_shared<DeployedProviderFactory>());

TEST(Deployment, AScriptBringsUpTheTransportAndItsProviders) {
    base::config::Configuration::clear();
    const uint16_t port = freePort();
    base::config::Configuration::loadString("[interface]\njson_port = " + std::to_string(port) +
                                            "\n");
    core::exec::WaitAllStartupSync().reset();
    auto deploy = app::deploy::Deploy::create();
    ASSERT_TRUE(deploy->start("jsonws.json",
                              "{ \"Instances\": [ { \"Name\": \"JsonWsCommunication\" },"
                              " { \"Name\": \"TestJsonWsDeployedProvider\" } ] }"));
    {
        // The managers start as jobs on their agents: the server listens a moment later.
        std::unique_ptr<TestClient> connected;
        // Bounds the wait, so a server that never listens fails the test and does not hang it.
        const auto listening = std::chrono::steady_clock::now() + FAILURE_BOUND;
        // Each try needs a new client, because one that failed to connect stays closed. The
        // condition makes the client, tests it and then checks the time.
        while (!(connected = std::make_unique<TestClient>(port))->isOpen() &&
               std::chrono::steady_clock::now() < listening)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        TestClient& client = *connected;
        ASSERT_TRUE(client.isOpen());
        // Ends right after the token key. The loop adds the number and the closing brace, so the
        // first try ends in "token":1}.
        const std::string request =
            "{\"type\":\"request\",\"component\":\"PelliumBL\","
            "\"method\":\"com.quellor.navigation.Deployed.Echo\",\"args\":1,\"token\":";
        // The provider serves once its local interface reports available.
        Json::Value reply;
        const auto end = std::chrono::steady_clock::now() + FAILURE_BOUND;
        // One reply is read for each request sent, which keeps the two in step. Replies other than
        // a result mean another try with the next token.
        for (int token = 1; std::chrono::steady_clock::now() < end; ++token) {
            client.send(request + std::to_string(token) + "}");
            reply = client.nextJson();
            if (reply["type"] == "result") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ("result", reply["type"].asString());
        EXPECT_EQ(1, reply["args"].asInt());
        deploy->stop();
        ASSERT_TRUE(client.waitClosed());
        // In the websocket protocol 1001 means that the endpoint is going away, so the client can
        // tell an orderly stop from a broken connection.
        EXPECT_EQ(1001, client.closeCode());
    }
    deploy.reset();
    // Dropped only after the deployment is gone, so that the static does not carry its agent into
    // the next test.
    deployedTaskAgent() = core::Agent();
    base::config::Configuration::clear();
}

// The transport's loop is one of the deployment's agents: the task runs on the manager's own
// service agent, whose long jobs the watchdog reports and whose jobs the statistics count.
TEST(Deployment, TheTransportsLoopIsAnAgentTheWatchdogAndStatisticsSee) {
    base::config::Configuration::clear();
    ScopedLogRecorder log;
    const uint16_t port = freePort();
    base::config::Configuration::loadString("[interface]\njson_port = " + std::to_string(port) +
                                            "\n");
    core::exec::WaitAllStartupSync().reset();
    // Emptied first, so the comparison with the loop below can only hold through this deployment's
    // own connect step.
    deployedTaskAgent() = core::Agent();
    auto deploy = app::deploy::Deploy::create();
    // Time-out 0: every running job of a service agent is reported.
    ASSERT_TRUE(deploy->start("jsonws.json",
                              "{ \"Watchdog\": { \"CycleTime\": 5, \"ServiceAgentTimeout\": 0 },"
                              " \"Instances\": [ { \"Name\": \"JsonWsCommunication\" },"
                              " { \"Name\": \"TestJsonWsDeployedProvider\" } ] }"));
    // Agents are found by the name of their instance in the script.
    const core::Agent loop = deploy->getAgents().findAgent("JsonWsCommunication");
    ASSERT_TRUE(loop.isAvailable());
    ASSERT_NE(nullptr, dynamic_cast<LoopAgent*>(loop.getImplementation()));
    EXPECT_TRUE(deployedTaskAgent() == loop);
    core::Agents::Recorder* recorder = core::Agents::recorderOf(loop);
    ASSERT_NE(nullptr, recorder);

    // Served on the loop: the request is answered while the loop is free, not while a job holds it.
    std::unique_ptr<TestClient> client;
    const auto listening = std::chrono::steady_clock::now() + FAILURE_BOUND;
    while (!(client = std::make_unique<TestClient>(port))->isOpen() &&
           std::chrono::steady_clock::now() < listening)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(client->isOpen());
    // Two signals frame the holding job: started tells the test that the job occupies the loop,
    // and release lets it end. The second is shared because a shared_future can be copied into the
    // job, which a plain future cannot.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    // An empty type whose only use is its name: the job is posted under its typeid, and the
    // watchdog's line is searched for it.
    struct Holding {};
    core::exec::Procedure hold(
        [&started, released](bool run) {
            // Called with false the job is not to run, so it neither signals nor waits.
            if (!run) return;
            started.set_value();
            released.wait();
        },
        typeid(Holding));
    ASSERT_TRUE(loop.post(hold));
    // Without this wait the request could reach the loop before the holding job and be answered at
    // once.
    started.get_future().wait();
    client->send("{\"type\":\"request\",\"component\":\"\",\"method\":"
                 "\"qz.iface.adaptor.jsonws.Interface.GetAvailableInterfaces\",\"token\":7}");
    bool reported = false;
    const auto end = std::chrono::steady_clock::now() + FAILURE_BOUND;
    while (!reported && std::chrono::steady_clock::now() < end) {
        // With a time-out of 0 other jobs of this agent may be reported as well, so a line counts
        // only if it names Holding.
        for (const std::string& line : log->find(base::log::LEVEL_WARN, " agent:JsonWsCommunication proc:"))
            reported = reported || line.find("Holding") != std::string::npos;
        if (!reported) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(reported);
    std::string early;
    // The request was sent long before, yet nothing has come back, because the loop that would
    // answer is still held.
    EXPECT_FALSE(client->next(early, std::chrono::milliseconds(20)));
    // Taken while the holding job still runs, so that job is not among those done and must raise
    // the count once it is released.
    const std::uint32_t doneBefore = recorder->snapshot().done;
    release.set_value();
    const Json::Value reply = client->nextJson();
    EXPECT_EQ("result", reply["type"].asString());
    EXPECT_EQ(7, reply["token"].asInt());
    // The manager's start and the holding job at least, each counted once it ended.
    for (int i = 0; i < 1000 && recorder->snapshot().done <= doneBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(recorder->snapshot().done, doneBefore);
    EXPECT_GE(doneBefore, 1u);
    EXPECT_GE(recorder->snapshot().scheduled, recorder->snapshot().done);

    deploy->stop();
    ASSERT_TRUE(client->waitClosed());
    deploy.reset();
    deployedTaskAgent() = core::Agent();
    base::config::Configuration::clear();
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
