#pragma once

// The two managers that belong to the deployment itself and can be named in a deploy script
// like any other.
//
// SystemInformationServer publishes SystemInformationInterface: SavePersistency runs the
// deployment's save (and its wait) on the worker agent "SystemInformationWorker", so that its own
// agent stays free; Command runs a run-time deploy command. Both answer with an error until the
// deployment has handed itself over at the end of a start.
//
// LogFactories, an internal manager without agent, only logs the information dump when its
// factory creates it.

#include "application/Common.h"
#include "application/IManagerFactory.h"
#include "deploy/SystemInformationInterface.h"

#include <atomic>

namespace qz {
namespace app {
namespace deploy {

class Deploy;

class SystemInformationServer : public manager::Common, public manager::SystemInformationInterface {
public:
    explicit SystemInformationServer(const core::ResourcesBinder& binder);
    ~SystemInformationServer() override;

    void provideResources(manager::ConjunctionList& resources) override;
    void declareResources(manager::DesireList& desires) override;
    bool connectResources(DeployInfo& info) override;

    // Called by the deployment at the end of a start, on its thread.
    void setDeploy(Deploy* deploy) { m_Deploy.store(deploy); }

    void SavePersistency(Call<SavePersistencyRecord> call) override;
    void Command(Call<CommandRecord> call) override;

private:
    std::atomic<Deploy*> m_Deploy{nullptr};
    core::Agent m_Worker;
};

class ManagerFactorySystemInformationServer : public manager::IManagerFactory {
public:
    std::shared_ptr<manager::Common> create(const core::ResourcesBinder& binder) override;
    std::string getName() const override { return "SystemInformationServer"; }
    bool isInternal() const override { return false; }
};

class LogFactories : public manager::Common {
public:
    LogFactories() = default;
};

// Logs the information dump (with instantiation) once it has made the manager.
class ManagerFactoryLogFactories : public manager::IManagerFactory {
public:
    std::shared_ptr<manager::Common> createShared() override;
    std::string getName() const override { return "LogFactories"; }
    bool isInternal() const override { return true; }
};

}  // namespace deploy
}  // namespace app
}  // namespace qz
