#include "TestManagers.h"

#include "application/DeployInfo.h"
#include "core/AutoPtr.h"
#include "deploy/Deploy.h"

#include <stdexcept>
#include <thread>

namespace qztest {

using qz::app::manager::Common;
using qz::app::manager::IManagerFactory;

Journal& Journal::instance() {
    static Journal* journal = new Journal;  // managers may write while statics are destroyed
    return *journal;
}

void Journal::add(const std::string& entry) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.push_back(entry);
    m_Condition.notify_all();
}

std::vector<std::string> Journal::entries() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries;
}

std::vector<std::string> Journal::starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& entry : entries())
        if (entry.compare(0, prefix.size(), prefix) == 0) out.push_back(entry);
    return out;
}

bool Journal::contains(const std::string& entry) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const std::string& e : m_Entries)
        if (e == entry) return true;
    return false;
}

bool Journal::waitFor(const std::string& entry) const {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Condition.wait_for(lock, std::chrono::seconds(20), [&] {
        for (const std::string& e : m_Entries)
            if (e == entry) return true;
        return false;
    });
}

void Journal::clear() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.clear();
}

TestManager::TestManager(const qz::core::ResourcesBinder& binder, const std::string& factory,
                         const Behaviour& behaviour)
    : Callback(binder), m_Behaviour(behaviour), m_Factory(factory) {}

TestManager::TestManager(const std::string& factory, const Behaviour& behaviour)
    : m_Behaviour(behaviour), m_Factory(factory) {}

TestManager::~TestManager() { Journal::instance().add("destroy " + name()); }

const std::string& TestManager::name() const { return m_Alias.empty() ? m_Factory : m_Alias; }

void TestManager::start() {
    Journal::instance().add("start " + name());
    if (m_Behaviour.startMs) std::this_thread::sleep_for(std::chrono::milliseconds(m_Behaviour.startMs));
}

void TestManager::finish() {
    Journal::instance().add("finish " + name());
    if (m_Behaviour.finishMs) std::this_thread::sleep_for(std::chrono::milliseconds(m_Behaviour.finishMs));
}

bool TestManager::isDrained() {
    Journal::instance().add("drained? " + name());
    return !m_Behaviour.neverDrained;
}

void TestManager::provideResources(qz::app::manager::ConjunctionList& resources) {
    using qz::app::manager::ProxyConjunction;
    if (m_Behaviour.publishService) {
        const qz::comm::LocalProxy<ITestService> binding(
            getAgent(), qz::core::AutoPtr<ITestService>(static_cast<ITestService*>(this), nullptr));
        resources.emplace_back(qz::app::manager::resourceName<ITestService>(),
                               std::make_shared<ProxyConjunction<ITestService>>(binding, m_Behaviour.serviceTaste));
    }
    if (m_Behaviour.publishOther) {
        const qz::comm::LocalProxy<ITestOther> binding(
            getAgent(), qz::core::AutoPtr<ITestOther>(static_cast<ITestOther*>(this), nullptr));
        resources.emplace_back(qz::app::manager::resourceName<ITestOther>(),
                               std::make_shared<ProxyConjunction<ITestOther>>(binding));
    }
}

void TestManager::declareResources(qz::app::manager::DesireList& desires) {
    namespace Desire = qz::app::manager::Desire;
    Desire::addString(desires, "Alias");
    Desire::addString(desires, "Colour", false);
    if (m_Behaviour.desireService) Desire::addProxy<ITestService>(desires, m_Behaviour.serviceWanted);
    if (m_Behaviour.desireOther) Desire::addProxy<ITestOther>(desires, std::string(), false);
    if (m_Behaviour.otherAbsenceExpected) {
        Desire::addProxy<ITestOther>(desires);
        desires.back()->setAbsenceExpected(true);
    }
    if (m_Behaviour.desireWorker) Desire::addAgent(desires, "TestWorker", 0);
    if (m_Behaviour.desireDeploy) Desire::addPointer<qz::app::deploy::Deploy>(desires);
}

bool TestManager::connectResources(qz::app::deploy::DeployInfo& info) {
    for (const auto& entry : info.m_Resolved) {
        auto* text = dynamic_cast<qz::app::manager::StringConjunction*>(entry.second.get());
        if (!text) continue;
        if (entry.first == "Alias") m_Alias = text->value();
        if (entry.first == "Colour") m_Colour = text->value();
    }
    bool ok = !m_Behaviour.failConnect;
    if (m_Behaviour.desireService) ok = info.getProxy(m_Service, std::string()) && ok;
    if (m_Behaviour.desireOther) info.getProxy(m_Other, std::string());
    if (m_Behaviour.desireWorker) ok = info.getAgent("TestWorker", m_Worker) && ok;
    if (m_Behaviour.desireDeploy) {
        std::shared_ptr<qz::app::deploy::Deploy> deploy;
        m_HasDeploy = info.getPointer(deploy, std::string());
        ok = m_HasDeploy && ok;
    }
    return ok;
}

void TestSavingManager::savePersistency() {
    if (m_Behaviour.saveMs) std::this_thread::sleep_for(std::chrono::milliseconds(m_Behaviour.saveMs));
    Journal::instance().add("save " + name());
}

void TestManager::Echo(Call<EchoRecord> call) {
    EchoRecord& record = call.record();
    record.m_Result = name() + ":" + record.m_Argument;
    record.complete(EchoRecord::STATUS_RESULT);
}

void TestManager::Ping(Call<PingRecord> call) {
    call->m_Result = call->m_Argument + 1;
    call.complete(PingRecord::STATUS_RESULT);
}

void TestManager::onResult(Request<EchoOperation>&, const std::string& result) {
    Journal::instance().add("echo " + result);
}
void TestManager::onError(Request<EchoOperation>&) { Journal::instance().add("echo error"); }
void TestManager::onNotProcessed(Request<EchoOperation>&) {
    Journal::instance().add("echo not processed");
}

namespace {

enum class Creation { NORMAL, INTERNAL, NOTHING, THROWS };

class TestFactory : public IManagerFactory {
public:
    TestFactory(std::string name, Behaviour behaviour, Creation creation = Creation::NORMAL)
        : m_Name(std::move(name)), m_Behaviour(behaviour), m_Creation(creation) {}

    std::shared_ptr<Common> create(const qz::core::ResourcesBinder& binder) override {
        if (m_Creation == Creation::THROWS) throw std::runtime_error("no manager today");
        if (m_Creation != Creation::NORMAL) return nullptr;
        if (m_Behaviour.saves) return std::make_shared<TestSavingManager>(binder, m_Name, m_Behaviour);
        return std::make_shared<TestManager>(binder, m_Name, m_Behaviour);
    }
    std::shared_ptr<Common> createShared() override {
        if (m_Creation != Creation::INTERNAL) return nullptr;
        return std::make_shared<TestManager>(m_Name, m_Behaviour);
    }
    std::string getName() const override { return m_Name; }
    bool isInternal() const override { return m_Creation == Creation::INTERNAL; }

private:
    std::string m_Name;
    Behaviour m_Behaviour;
    Creation m_Creation;
};

std::vector<std::string>& names() {
    static std::vector<std::string> list;
    return list;
}

bool add(const std::string& name, Behaviour behaviour, Creation creation = Creation::NORMAL) {
    qz::app::manager::registerFactory(std::make_shared<TestFactory>(name, behaviour, creation));
    names().push_back(name);
    return true;
}

Behaviour publisher(const std::string& taste = std::string()) {
    Behaviour b;
    b.publishService = true;
    b.serviceTaste = taste;
    return b;
}

Behaviour consumer(const std::string& wanted = std::string()) {
    Behaviour b;
    b.desireService = true;
    b.serviceWanted = wanted;
    b.desireOther = true;
    b.desireWorker = true;
    b.desireDeploy = true;
    return b;
}

Behaviour with(Behaviour b, void (*change)(Behaviour&)) {
    change(b);
    return b;
}

const bool g_Registered = [] {
    add("TestPublisher", publisher());
    add("TestPublisherB", publisher());
    add("TestSweetPublisher", publisher("sweet"));
    add("TestOtherPublisher", with(Behaviour(), [](Behaviour& b) { b.publishOther = true; }));
    add("TestConsumer", consumer());
    add("TestSweetConsumer", consumer("sweet"));
    add("TestRelay", with(publisher(), [](Behaviour& b) { b.desireService = true; }));
    add("TestPlain", Behaviour());
    add("TestLonely", with(Behaviour(), [](Behaviour& b) { b.otherAbsenceExpected = true; }));
    add("TestInternal", Behaviour(), Creation::INTERNAL);
    add("TestSaver", with(Behaviour(), [](Behaviour& b) {
            b.saves = true;
            b.saveMs = 20;
        }));
    add("TestLongSaver", with(Behaviour(), [](Behaviour& b) {
            b.saves = true;
            b.saveMs = 1100;
        }));
    add("TestSlowStart", with(Behaviour(), [](Behaviour& b) { b.startMs = 300; }));
    add("TestSlowFinish", with(Behaviour(), [](Behaviour& b) { b.finishMs = 300; }));
    add("TestNeverDrained", with(Behaviour(), [](Behaviour& b) { b.neverDrained = true; }));
    add("TestFailingConnect", with(Behaviour(), [](Behaviour& b) { b.failConnect = true; }));
    add("TestNoManager", Behaviour(), Creation::NOTHING);
    add("TestThrowing", Behaviour(), Creation::THROWS);
    return true;
}();

}  // namespace

std::vector<std::string> testFactoryNames() { return names(); }

}  // namespace qztest
