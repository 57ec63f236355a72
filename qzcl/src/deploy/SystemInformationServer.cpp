#include "deploy/SystemInformationServer.h"

#include "deploy/Deploy.h"

#include "application/DeployInfo.h"
#include "comm/LocalProxy.h"
#include "core/AutoPtr.h"
#include "core/Procedure.h"

namespace qz {
namespace app {
namespace deploy {

namespace {

const char* const WORKER = "SystemInformationWorker";

// Runs the deployment's save and its wait on the worker agent, then answers the call.
struct SaveAndAnswer {
    using Record = manager::SystemInformationInterface::SavePersistencyRecord;
    Deploy* m_Deploy;
    comm::InterfaceBase::Call<Record> m_Call;
    void operator()(bool run) const {
        if (!run) {
            m_Call.complete(Record::STATUS_ERROR);
            return;
        }
        m_Call->m_Result.m_Seconds = m_Deploy->scheduleSavePersistency(true);
        m_Call.complete(Record::STATUS_RESULT);
    }
};

}  // namespace

SystemInformationServer::SystemInformationServer(const core::ResourcesBinder& binder)
    : manager::Common(binder) {}

SystemInformationServer::~SystemInformationServer() = default;

void SystemInformationServer::provideResources(manager::ConjunctionList& resources) {
    using Interface = manager::SystemInformationInterface;
    const comm::LocalProxy<Interface> binding(getAgent(), core::AutoPtr<Interface>(this, nullptr));
    resources.emplace_back(manager::resourceName<Interface>(),
                           std::make_shared<manager::ProxyConjunction<Interface>>(binding));
}

void SystemInformationServer::declareResources(manager::DesireList& desires) {
    manager::Desire::addAgent(desires, WORKER, 0);
}

bool SystemInformationServer::connectResources(DeployInfo& info) { return info.getAgent(WORKER, m_Worker); }

void SystemInformationServer::SavePersistency(Call<SavePersistencyRecord> call) {
    SavePersistencyRecord& record = call.record();
    Deploy* deploy = m_Deploy.load();
    if (!deploy) {
        record.complete(SavePersistencyRecord::STATUS_ERROR);
        return;
    }
    core::exec::Procedure job(SaveAndAnswer{deploy, call});
    // A worker that takes no more jobs (the agents are stopping) cannot save: the caller learns
    // it as an error instead of waiting for an answer that never comes.
    if (!m_Worker.post(job)) record.complete(SavePersistencyRecord::STATUS_ERROR);
}

void SystemInformationServer::Command(Call<CommandRecord> call) {
    Deploy* deploy = m_Deploy.load();
    if (!deploy) {
        call.record().complete(CommandRecord::STATUS_ERROR);
        return;
    }
    CommandRecord& record = call.record();
    record.m_Result = deploy->runCommand(record.m_Argument);
    record.complete(CommandRecord::STATUS_RESULT);
}

std::shared_ptr<manager::Common> ManagerFactorySystemInformationServer::create(
    const core::ResourcesBinder& binder) {
    return std::make_shared<SystemInformationServer>(binder);
}

std::shared_ptr<manager::Common> ManagerFactoryLogFactories::createShared() {
    std::shared_ptr<manager::Common> manager = std::make_shared<LogFactories>();
    Deploy::informationDump(true);
    return manager;
}

namespace {
// Registered here so that they are part of every binary that deploys.
const manager::FactoryRegistration g_SystemInformationServer(
    manager::FrameworkFactory::SystemInformationServer, std::make_shared<ManagerFactorySystemInformationServer>());
const manager::FactoryRegistration g_LogFactories(manager::FrameworkFactory::LogFactories,
                                                  std::make_shared<ManagerFactoryLogFactories>());
}  // namespace

}  // namespace deploy
}  // namespace app
}  // namespace qz
