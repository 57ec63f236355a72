/*
 * Forwards work to the agent provider it holds; an Agent without a provider refuses each post with
 * false.
 */
#include "core/Agent.h"

#include "core/Job.h"

namespace qz {
namespace core {

namespace exec {
AgentProviderBase::~AgentProviderBase() = default;
}  // namespace exec

Agent::Agent(exec::AgentProviderBase* implementation) : m_Implementation(implementation) {}

Agent::Agent(std::shared_ptr<exec::AgentProviderBase> implementation)
    : m_Implementation(std::move(implementation)) {}

Agent::~Agent() = default;

bool Agent::post(Job* job) const {
    if (!m_Implementation || !job) return false;
    exec::Procedure procedure(job);
    return m_Implementation->post(procedure);
}

bool Agent::post(exec::Procedure& procedure) const {
    // The procedure has not been touched at this point, so after this refusal the caller still
    // holds it and can use it elsewhere.
    if (!m_Implementation) return false;
    return m_Implementation->post(procedure);
}

}  // namespace core
}  // namespace qz
