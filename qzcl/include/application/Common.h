#pragma once

// The base of every manager the deployment creates: bound to one agent and one memory model,
// it publishes resources, declares desires, receives the resources matched to them, and is
// started, finished, drained and told to save by the deployment.
//
// Constructors have no side effects beyond the object itself (no threads, sockets or engine
// calls): the information dump constructs every factory's manager once without running it.
// Work begins in connectResources and start.

#include "application/Conjunction.h"
#include "application/Desire.h"
#include "application/SystemInformation.h"
#include "core/IntrinsicPtr.h"
#include "core/ResourcesBinder.h"

#include <atomic>
#include <string>

namespace qz {
namespace core {
namespace log {
class Context;
}
}  // namespace core

namespace app {
namespace deploy {
class DeployInfo;
}

namespace manager {

class Common : public core::ResourcesBinder, public virtual core::IntrinsicPtr {
public:
    explicit Common(const core::ResourcesBinder& binder);
    Common(core::memory::Model* model, const core::Agent& agent);
    // On the process-wide default binder: no model, no agent.
    Common();
    ~Common() override;
    Common(const Common&) = delete;
    Common& operator=(const Common&) = delete;

    // Run as jobs on the manager's agent.
    virtual void start();
    virtual void finish();
    // Asked by the stopping thread while the agent may still run jobs: must be thread-safe.
    virtual bool isDrained();

    // Run on the deployment's thread before the agent runs any job of the manager.
    virtual void provideResources(ConjunctionList& resources);
    // Takes the matched resources from the record (its resolved list, getAgent, getProxy,
    // getPointer); answers whether the manager got everything it needs.
    virtual bool connectResources(deploy::DeployInfo& info);
    virtual void declareResources(DesireList& desires);

    // The save job body, run on the manager's agent with the broadcast's token: asks the
    // manager's ISavePersistency, when it implements it, while the record is listed in the
    // token's tracker (without a token, it is asked all the same, untracked).
    virtual void savePersistency(deploy::DeployInfo& info, SystemInformationPtr token);

    // The booted and finished flags are written on the manager's agent (or by the deployment)
    // and read by the stopping thread.
    bool isBooted() const { return m_Booted.load(); }
    void setBooted(bool booted) { m_Booted = booted; }
    bool isFinished() const { return m_Finished.load(); }
    void setFinished(bool finished) { m_Finished = finished; }

    // For managers without agent: sets finished (reports an assertion when the manager has an
    // agent, and still sets it).
    void markFinished();

    // Waits until finished, then until drained, polling every millisecond with a progress
    // line each second, at most timeoutMs for both together; answers the seconds waited. An
    // empty name is replaced by the calling thread's name.
    double call_drain(const std::string& name, unsigned timeoutMs);

private:
    void createLogContext();

    std::atomic<bool> m_Booted{false};
    std::atomic<bool> m_Finished{false};
    core::log::Context* m_Log = nullptr;
};

}  // namespace manager
}  // namespace app
}  // namespace qz
