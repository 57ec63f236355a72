#pragma once

// A handle on an agent: a named execution context whose FIFO queue of jobs runs one job at a
// time on the agent's own thread (or on a pool of threads). Copies share the agent; the agent
// ends with its last handle. Managers never run each other's code on their own threads: they
// post jobs to the callee's agent and receive answers as jobs on their own.

#include "core/AgentProviderBase.h"
#include "core/Procedure.h"

#include <memory>

namespace qz {
namespace core {

class Job;

class Agent {
public:
    // An empty handle: no agent.
    Agent() = default;
    // Takes ownership of the implementation.
    explicit Agent(exec::AgentProviderBase* implementation);
    explicit Agent(std::shared_ptr<exec::AgentProviderBase> implementation);
    virtual ~Agent();
    Agent(const Agent&) = default;
    Agent& operator=(const Agent&) = default;
    Agent(Agent&&) noexcept = default;
    Agent& operator=(Agent&&) noexcept = default;

    bool isAvailable() const { return m_Implementation != nullptr; }
    exec::AgentProviderBase* getImplementation() const { return m_Implementation.get(); }

    // Posts a job. True: it runs later on the agent and is responsible for itself from then on.
    // False (empty handle, or the queue is not open): nothing was queued and the caller still
    // owns the job.
    bool post(Job* job) const;
    // Posts a procedure, taking its content when accepted.
    bool post(exec::Procedure& procedure) const;

    bool operator==(const Agent& other) const { return m_Implementation == other.m_Implementation; }
    bool operator!=(const Agent& other) const { return !(*this == other); }
    bool operator<(const Agent& other) const { return m_Implementation < other.m_Implementation; }

private:
    std::shared_ptr<exec::AgentProviderBase> m_Implementation;
};

}  // namespace core
}  // namespace qz
