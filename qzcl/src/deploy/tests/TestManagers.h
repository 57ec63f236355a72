#pragma once

// Managers and factories that exist only in the test binaries. One configurable manager class
// stands behind every test factory; what it publishes, desires and how it behaves at start,
// finish, drain and save is fixed per factory name. Everything the managers live through is
// written to a process-wide journal ("start <alias>", "finish <alias>", "destroy <alias>", ...).

#include "application/Common.h"
#include "application/IManagerFactory.h"
#include "application/ISavePersistency.h"
#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "comm/Interface.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace qztest {

class ITestService : public qz::comm::Interface {
public:
    using EchoRecord = kestrin::spoc::operation<std::string, std::string>;
    virtual void Echo(Call<EchoRecord> call) = 0;
    struct EchoOperation {
        using Interface = ITestService;
        using Record = EchoRecord;
        static void call(Interface& target, Call<Record> call) { target.Echo(call); }
    };

protected:
    ~ITestService() = default;
};

class ITestOther : public qz::comm::Interface {
public:
    using PingRecord = kestrin::spoc::operation<int, int>;
    virtual void Ping(Call<PingRecord> call) = 0;

protected:
    ~ITestOther() = default;
};

class Journal {
public:
    static Journal& instance();
    void add(const std::string& entry);
    std::vector<std::string> entries() const;
    // The entries that start with the prefix, in order.
    std::vector<std::string> starting(const std::string& prefix) const;
    bool contains(const std::string& entry) const;
    bool waitFor(const std::string& entry) const;
    void clear();

private:
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Condition;
    std::vector<std::string> m_Entries;
};

struct Behaviour {
    bool publishService = false;
    std::string serviceTaste;
    bool publishOther = false;
    bool desireService = false;
    std::string serviceWanted;  // the desire's taste
    bool desireOther = false;   // optional
    bool otherAbsenceExpected = false;  // desires ITestOther as required, its absence expected
    bool desireWorker = false;  // agent "TestWorker"
    bool desireDeploy = false;
    bool neverDrained = false;
    bool failConnect = false;
    unsigned startMs = 0;
    unsigned finishMs = 0;
    bool saves = false;
    unsigned saveMs = 0;
};

class TestManager : public qz::comm::Callback<TestManager, qz::app::manager::Common>,
                    public ITestService,
                    public ITestOther {
public:
    TestManager(const qz::core::ResourcesBinder& binder, const std::string& factory, const Behaviour& behaviour);
    TestManager(const std::string& factory, const Behaviour& behaviour);
    ~TestManager() override;

    void start() override;
    void finish() override;
    bool isDrained() override;
    void provideResources(qz::app::manager::ConjunctionList& resources) override;
    void declareResources(qz::app::manager::DesireList& desires) override;
    bool connectResources(qz::app::deploy::DeployInfo& info) override;

    void Echo(Call<EchoRecord> call) override;
    void Ping(Call<PingRecord> call) override;

    // Answers of calls this manager made.
    void onResult(Request<EchoOperation>& request, const std::string& result);
    void onError(Request<EchoOperation>& request);
    void onNotProcessed(Request<EchoOperation>& request);

    const std::string& name() const;
    const qz::comm::DynamicProxy<ITestService>& service() const { return m_Service; }
    bool hasOther() const { return m_Other.isBound(); }
    const qz::core::Agent& worker() const { return m_Worker; }
    const std::string& colour() const { return m_Colour; }
    bool hasDeploy() const { return m_HasDeploy; }
protected:
    Behaviour m_Behaviour;

private:
    std::string m_Factory;
    std::string m_Alias;
    std::string m_Colour;
    qz::comm::DynamicProxy<ITestService> m_Service;
    qz::comm::DynamicProxy<ITestOther> m_Other;
    qz::core::Agent m_Worker;
    bool m_HasDeploy = false;
};

// A test manager that keeps data to save.
class TestSavingManager : public TestManager, public qz::app::manager::ISavePersistency {
public:
    using TestManager::TestManager;
    void savePersistency() override;
    using qz::app::manager::Common::savePersistency;
};

// The factory names the test binaries register, in registration order.
std::vector<std::string> testFactoryNames();

}  // namespace qztest
