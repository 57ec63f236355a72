// Deployment of a script the size of the real system's: 30 JSON providers and 30 in-process
// providers (one "Regex" entry each) that import the navigation interfaces the main manager
// exports under a role, 7 facades of host services the main manager imports under another
// role, the main manager, the timer, time-service and system-information managers: 71
// instances. StartDeployment measures create and start until start returns (script read,
// managers created, agents started, wired, delays applied, agents released); the stop after each
// iteration is not timed. Counters: wire_ms, the wiring time the deployment measured itself.
//
// RoleMatch shows what the deployment saves by compiling each role pattern once: one qualify
// comparison with a compiled pattern against one that compiles it first.
//
// Log lines go to a back end that drops them, so formatting is paid but no output.

#include "deploy/Deploy.h"

#include "application/Common.h"
#include "application/DeployInfo.h"
#include "application/IManagerFactory.h"
#include "comm/LocalProxy.h"
#include "core/AutoPtr.h"
#include "../DroppingLogger.h"

#include "../BenchBaseline.h"

#include <benchmark/benchmark.h>
#include <boost/regex.hpp>

#include <memory>
#include <sstream>
#include <string>

namespace {

using qz::app::manager::Common;
using qz::app::manager::ConjunctionList;
using qz::app::manager::DesireList;

struct IBench {};

constexpr int NAVIGATION = 30;
constexpr int HOST = 7;

std::string navigationName(int i) { return "N2qz5iface3mgr3com7quellor10navigation11Interface" + std::to_string(i) + "E"; }
std::string hostName(int i) { return "N2qz5iface3mgr3ext4Host" + std::to_string(i) + "E"; }

// Publishes the names it is given and desires the others; answers every connection with true.
class BenchManager : public Common {
public:
    BenchManager(const qz::core::ResourcesBinder& binder, std::vector<std::string> publishes,
                 std::vector<std::string> desires)
        : Common(binder), m_Publishes(std::move(publishes)), m_Desires(std::move(desires)) {}

    void provideResources(ConjunctionList& resources) override {
        static IBench target;
        const qz::comm::LocalProxy<IBench> binding(getAgent(), qz::core::AutoPtr<IBench>(&target, nullptr));
        for (const std::string& name : m_Publishes)
            resources.emplace_back(
                name, std::make_shared<qz::app::manager::ProxyConjunction<IBench>>(binding, std::string(), name));
    }
    void declareResources(DesireList& desires) override {
        for (const std::string& name : m_Desires) qz::app::manager::Desire::addProxy(desires, name);
    }

private:
    std::vector<std::string> m_Publishes;
    std::vector<std::string> m_Desires;
};

class BenchFactory : public qz::app::manager::IManagerFactory {
public:
    BenchFactory(std::string name, std::vector<std::string> publishes, std::vector<std::string> desires)
        : m_Name(std::move(name)), m_Publishes(std::move(publishes)), m_Desires(std::move(desires)) {}
    std::shared_ptr<Common> create(const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<BenchManager>(binder, m_Publishes, m_Desires);
    }
    std::string getName() const override { return m_Name; }
    bool isInternal() const override { return false; }

private:
    std::string m_Name;
    std::vector<std::string> m_Publishes;
    std::vector<std::string> m_Desires;
};

const bool g_Registered = [] {
    using qz::app::manager::registerFactory;
    std::vector<std::string> navigation, host;
    for (int i = 0; i < NAVIGATION; ++i) navigation.push_back(navigationName(i));
    for (int i = 0; i < HOST; ++i) host.push_back(hostName(i));
    for (int i = 0; i < NAVIGATION; ++i) {
        registerFactory(std::make_shared<BenchFactory>("JsonProvider" + std::to_string(i),
                                                       std::vector<std::string>(), std::vector<std::string>{navigation[i]}));
        registerFactory(std::make_shared<BenchFactory>("FCallCppProvider" + std::to_string(i),
                                                       std::vector<std::string>(), std::vector<std::string>{navigation[i]}));
    }
    for (int i = 0; i < HOST; ++i)
        registerFactory(std::make_shared<BenchFactory>("FCallCppFacade" + std::to_string(i),
                                                       std::vector<std::string>{host[i]}, std::vector<std::string>()));
    std::vector<std::string> mainDesires = host;
    mainDesires.push_back("N2qz5iface3mgr6system5timer8TimerMgrE");
    mainDesires.push_back("N2qz5iface3mgr6system11timeservice14TimeServiceMgrE");
    registerFactory(std::make_shared<BenchFactory>("BLMainManager", navigation, mainDesires));
    return true;
}();

const char* SCRIPT = R"({
  "Watchdog": { "ServiceAgentTimeout": 5000, "WorkerAgentTimeout": 5000, "CycleTime": 1000 },
  "Instances": [
    { "Name": "SystemInformationServer" },
    { "Name": "TimerManagerInstance" },
    { "Name": "TimerServiceManagerInstance" },
    { "Regex": "FCallCppFacade.*", "Export": [ { "Rolename": "ext", "Interfaces": [ ".*ext.*" ] } ] },
    { "Name": "BLMainManager",
      "Export": [ { "Rolename": "bl", "Interfaces": [ ".*navigation.*" ] } ],
      "Import": [ { "Rolename": "ext", "Interfaces": [ ".*ext.*" ] } ] },
    { "Regex": "JsonProvider.*", "ServiceAgent": "JsonComm",
      "Import": [ { "Rolename": "bl", "Interfaces": [ ".*navigation.*" ] } ] },
    { "Regex": "FCallCppProvider.*",
      "Import": [ { "Rolename": "bl", "Interfaces": [ ".*navigation.*" ] } ] }
  ]
})";

void StartDeployment(benchmark::State& state) {
    qzbench::DroppingLogger::install();
    double wire = 0;
    std::size_t instances = 0;
    for (auto _ : state) {
        std::shared_ptr<qz::app::deploy::Deploy> deploy = qz::app::deploy::Deploy::create();
        if (!deploy->start("bench.json", SCRIPT)) state.SkipWithError("deployment failed");
        state.PauseTiming();
        instances = deploy->getInstances().size();
        for (const auto& record : deploy->getInstances()) wire += record.m_WireTimeMs;
        deploy->stop();
        deploy.reset();
        state.ResumeTiming();
    }
    state.counters["instances"] = static_cast<double>(instances);
    state.counters["wire_ms"] = benchmark::Counter(wire, benchmark::Counter::kAvgIterations);
}
BENCHMARK(StartDeployment)->Unit(benchmark::kMillisecond)->Iterations(10);

void RoleMatch(benchmark::State& state) {
    const bool compileEach = state.range(0) != 0;
    const std::string subject = navigationName(17);
    const std::string pattern = ".*navigation.*";
    const boost::regex compiled(pattern, boost::regex::perl);
    for (auto _ : state) {
        if (compileEach) {
            const boost::regex fresh(pattern, boost::regex::perl);
            benchmark::DoNotOptimize(boost::regex_match(subject, fresh));
        } else {
            benchmark::DoNotOptimize(boost::regex_match(subject, compiled));
        }
    }
}
BENCHMARK(RoleMatch)->Arg(0)->Arg(1)->ArgName("compile_each");
// What compiling each role pattern at every match would cost against compiling it once.
QZ_BENCH_BASELINE("RoleMatch/compile_each:1", "RoleMatch/compile_each:0", "real_time");

}  // namespace

BENCHMARK_MAIN();
