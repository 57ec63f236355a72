// Lifecycle over the whole JSON road as the deployment wires it: the communication manager with
// its WebSocket server on a free loopback port, the Lifecycle provider manager, and a fake
// manager-side Lifecycle that starts on Initialize. The example HMI client (Debian's
// python3-websockets) walks the start-up road against it.

#include "TestSupport.h"

#include "idl/jsonws/navigation/LifecycleProvider.h"
#include "idl/testing/navigation/Lifecycle.h"
#include "qz_bl/JsonWsProvider.h"

#include "application/Conjunction.h"
#include "application/IManagerFactory.h"
#include "config/Configuration.h"
#include "deploy/Deploy.h"
#include "jsonws/JsonWsCommunication.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

namespace {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace fake = ::qz::iface::testing::com::quellor::navigation;
using Provider = ::qz::iface::adaptor::jsonws::com::quellor::navigation::LifecycleProvider;
using EventKind = ::qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;

// Checks the start-up road from a separate Python process down to a fake server and back. The
// factories registered at namespace scope let the deployment create its managers by name from a
// JSON text. A client request enters through the WebSocket server, passes the provider and reaches
// LifecycleServer, whose answers and pushed state return the same way and are looked up in the
// client's printed output. The configuration must be loaded before the deployment starts, and the
// server may be reached through s_Current only after that.
const char* const PYTHON = "/usr/bin/python3";

QZ_JSONWS_PROVIDER_MANAGER(Lifecycle, Provider, mgr::Lifecycle, Provider::INTERFACE_NAME);

// Serves Lifecycle with the recording fake: every call answered with a result, Initialize
// followed by the state STARTED, GetVersion with a version of its own.
class LifecycleServer : public qz::app::manager::Common, public fake::LifecycleFakeServer {
public:
    explicit LifecycleServer(const qz::core::ResourcesBinder& binder) : Common(binder) {
        // Status 1 answers with a result; GetVersion, overridden below, completes its calls
        // itself.
        setAutoAnswer(1);
        s_Current = this;
    }
    ~LifecycleServer() override { s_Current = nullptr; }

    void provideResources(qz::app::manager::ConjunctionList& resources) override {
        // The proxy refers to this very object, so calls made through it arrive at the overrides
        // below.
        const qz::comm::LocalProxy<mgr::Lifecycle> binding(
            getAgent(),
            qz::core::AutoPtr<mgr::Lifecycle>(static_cast<mgr::Lifecycle*>(this), nullptr));
        resources.emplace_back(
            qz::app::manager::resourceName<mgr::Lifecycle>(),
            std::make_shared<qz::app::manager::ProxyConjunction<mgr::Lifecycle>>(binding));
    }

    void Initialize(Call<InitializeRecord> call) override {
        // The base fake goes first: it records the call the test later waits for and answers it,
        // and STARTED follows.
        fake::LifecycleFakeServer::Initialize(call);
        push<StateOfOperationAttribute>(
            StateOfOperationStatus{mgr::LifecycleTypes::StateOfOperationEnum::STARTED});
    }
    void GetVersion(Call<GetVersionRecord> call) override {
        // Three different numbers make a mix-up of the fields visible: the client has to print
        // 4.5.6.
        call->m_Result.apiVersion.MajorNum = 4;
        call->m_Result.apiVersion.MinorNum = 5;
        call->m_Result.apiVersion.MicroNum = 6;
        call->m_Result.apiVersion.VersionString = "fake";
        call.complete(GetVersionRecord::STATUS_RESULT);
    }

    // Gives the test a way to the instance that the deployment creates through the factory. It
    // holds one server at a time and does not keep it alive.
    static std::atomic<LifecycleServer*> s_Current;
};
std::atomic<LifecycleServer*> LifecycleServer::s_Current{nullptr};

class ServerFactory : public qz::app::manager::IManagerFactory {
public:
    std::shared_ptr<qz::app::manager::Common> create(
        const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<LifecycleServer>(binder);
    }
    // Has to match the instance's "Name" in the deployment text of the test.
    std::string getName() const override { return "TestLifecycleServer"; }
    bool isInternal() const override { return false; }
};

// Constructed during static initialization, so the factories are registered before a test starts a
// deployment.
const qz::app::manager::FactoryRegistration serverFactory(std::make_shared<ServerFactory>());
const qz::app::manager::FactoryRegistration providerFactory(
    std::make_shared<ManagerFactoryJsonWsProviderLifecycle>());
// Keeps the communication manager's factory (registered where it is defined) in the binary.
const qz::iface::adaptor::jsonws::ManagerFactoryJsonWsCommunication communicationFactory;

// Needs both an executable interpreter and a successful import; otherwise the test is skipped
// instead of failing.
bool havePythonWebsockets() {
    if (::access(PYTHON, X_OK) != 0) return false;
    const std::string command = std::string(PYTHON) + " -c 'import websockets' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs the command and gives back what it printed and its exit status.
int run(const std::string& command, std::string& output) {
    // Standard error is merged in, so a Python traceback shows up in the failure message.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // This is the wait status, not the bare exit code: on Linux an exit code of 1 comes back as
    // 256. Zero still means a normal exit with code 0.
    return ::pclose(pipe);
}

TEST(LifecycleEndToEnd, ExampleClientInitializesAndReadsTheVersion) {
    if (!havePythonWebsockets()) GTEST_SKIP() << "python3-websockets is not installed";
    const uint16_t port = qz::iface::adaptor::jsonws::test::freePort();
    // Cleared first so that settings left by an earlier test in this process cannot mix with the
    // port loaded here.
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString("[interface]\njson_port = " +
                                                std::to_string(port) + "\n");
    auto deploy = qz::app::deploy::Deploy::create();
    // The communication manager and the provider share the agent "json", while the fake server has
    // one of its own, so calls cross between agents.
    ASSERT_TRUE(deploy->start("deploy.json", R"({
        "Agents": [ { "Name": "json" }, { "Name": "lifecycle" } ],
        "Instances": [ { "Name": "TestLifecycleServer", "ServiceAgent": "lifecycle" },
                       { "Name": "JsonWsCommunication", "ServiceAgent": "json" },
                       { "Name": "JsonWsProviderLifecycle", "ServiceAgent": "json" } ] })"));
    LifecycleServer* server = LifecycleServer::s_Current;
    ASSERT_NE(nullptr, server);

    std::string output;
    // Blocks until the client exits; the deployment has to keep running meanwhile.
    const int status = run(std::string(PYTHON) + " " + QZ_SOURCE_DIR +
                               "/examples/hmi-client/hmi_client.py --port " +
                               std::to_string(port) + " startup",
                           output);
    EXPECT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("StateOfOperation: STARTED")) << output;
    EXPECT_NE(std::string::npos, output.find("GetVersion: 4.5.6 fake")) << output;
    // Asked before stop(), because server is a plain pointer into the running deployment.
    EXPECT_TRUE(server->waitForEvent(EventKind::CALL, mgr::Lifecycle::InitializeOperation::INDEX));

    deploy->stop();
    // Keeps the port setting from reaching tests that run later in this process.
    qz::base::config::Configuration::clear();
}

}  // namespace
