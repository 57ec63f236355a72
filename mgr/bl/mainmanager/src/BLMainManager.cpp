#include "mainmanager/BLMainManager.h"

#include "application/DeployInfo.h"
#include "application/IManagerFactory.h"
#include "config/Configuration.h"
#include "mainmanager/GlobalProjectSettings.h"
#include "os/Directory.h"
#include "os/File.h"

#include <memory>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace main {

const char* const BLMainManager::PELLIUM_STARTER_TAG = "PelliumStarterTag";
const char* const BLMainManager::DBU_STARTER_TAG = "DBUStarterTag";
const char* const BLMainManager::DBU_MONITOR_TAG = "DBUMonitorTag";

BLMainManager::BLMainManager(const qz::core::ResourcesBinder& binder)
    : MainManagerFramework(binder), m_logContext(typeid(BLMainManager)) {
    setUpWindows();
}

BLMainManager::~BLMainManager() = default;

void BLMainManager::setUpWindows() {
    const std::string databasePath =
        common::GlobalProjectSettings::getIviConfiguration().getValue("database_path").asString(0, "");
    m_logContext.debug("BLMainManager database Patch: %s", databasePath.c_str());
    if (databasePath.empty() ||
        !(qz::base::os::Directory::exists(databasePath) || qz::base::os::File::exists(databasePath))) {
        m_logContext.debug("BLMainManager No DB data exist");
        return;
    }
    m_logContext.debug("BLMainManager DB data exist");
    setUpWindow("main");
    m_useCluster = qz::base::config::Configuration::getSection("main")
                       .getValue("use_cluster")
                       .asBool(0, false);
    if (m_useCluster) setUpWindow("cluster");
}

void BLMainManager::setUpWindow(const char* name) {
    const int result = m_interfaceFactory.resizeWindow(name, std::make_pair(0, 0));
    if (result != 0) m_logContext.warn("window %s not placed: %d", name, result);
}

ILifecycleProvider* BLMainManager::getLifecycleProvider() { return nullptr; }

std::vector<ILifecycleClient*> BLMainManager::lifecycleClients() {
    // The manager itself first, then the proxies that are lifecycle clients.
    return {static_cast<ILifecycleClient*>(this)};
}

void BLMainManager::registerLifecycleClients() {
    ILifecycleProvider* provider = getLifecycleProvider();
    if (provider == nullptr) return;
    for (ILifecycleClient* client : lifecycleClients()) provider->registerLifecycleClient(client);
}

void BLMainManager::finish() { MainManagerFramework::finish(); }

bool BLMainManager::isDrained() {
    ILifecycleProvider* provider = getLifecycleProvider();
    // Without a lifecycle there is nothing to wait for.
    if (provider == nullptr) return true;
    return provider->getSystemState() == SYSTEM_STATE_STOPPED;
}

void BLMainManager::declareResources(qz::app::manager::DesireList& desires) {
    namespace Desire = qz::app::manager::Desire;
    Desire::addProxy<TimeServiceMgr>(desires);
    Desire::addProxy<TimerMgr>(desires);
    Desire::addAgent(desires, PELLIUM_STARTER_TAG, 0);
    Desire::addAgent(desires, DBU_STARTER_TAG, 0);
    Desire::addAgent(desires, DBU_MONITOR_TAG, 0);
}

void BLMainManager::provideResources(qz::app::manager::ConjunctionList& resources) {
    (void)resources;
}

bool BLMainManager::connectResources(qz::app::deploy::DeployInfo& info) {
    bool result = true;
    // Every step runs, whatever the earlier ones found; each logs the running result.
    auto step = [&](bool found, const char* format) {
        result = result && found;
        m_logContext.debug(format, result ? 1 : 0);
    };

    step(info.getProxy(m_timeServiceMgr, std::string()), "timeServiceMgr result = %d");
    step(info.getProxy(m_timerMgr, std::string()), "m_timerMgr result = %d");
    step(info.getAgent(PELLIUM_STARTER_TAG, m_pelliumStarterAgent), "PelliumStarterAgent result = %d");
    step(info.getAgent(DBU_STARTER_TAG, m_dbuStarterAgent), "DBUStarterAgent result = %d");
    // Not handed on: asking for it makes the deployment create the agent.
    step(info.getAgent(DBU_MONITOR_TAG, m_dbuMonitorAgent), "DBUMonitorAgent result = %d");
    return result;
}

const char* BLMainManager::getClientName() { return typeid(BLMainManager).name(); }

void BLMainManager::startClient() {
    m_logContext.debug("BLMainManager::start");
    if (!m_timerMgr.isBound()) m_logContext.error("No TimerMgr available to BLMainManager");
}

void BLMainManager::stopClient(int emergency) {
    (void)emergency;
    m_logContext.warn("BLMainManager::stop");
    m_interfaceFactory.setTtsEngine(nullptr);
}

namespace {

class ManagerFactoryBLMainManager : public qz::app::manager::IManagerFactory {
public:
    std::shared_ptr<qz::app::manager::Common> create(const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<BLMainManager>(binder);
    }
    std::string getName() const override { return "BLMainManager"; }
    bool isInternal() const override { return false; }
};

const qz::app::manager::FactoryRegistration g_factory(std::make_shared<ManagerFactoryBLMainManager>());

}  // namespace

}  // namespace main
}  // namespace mgr
}  // namespace bl
