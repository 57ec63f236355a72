#include "comm/LocalProxy.h"

namespace qz {
namespace comm {

LocalProxyBase::LocalProxyBase(const qz::core::Agent& agent)
    : m_State(agent.isAvailable() ? RESOLVED : UNRESOLVED), m_Agent(agent) {}

LocalProxyBase::LocalProxyBase(AgentResolver resolver, void* context)
    : m_Resolver(resolver), m_Context(context) {}

LocalProxyBase::LocalProxyBase(const LocalProxyBase& other)
    : m_Resolver(other.m_Resolver), m_Context(other.m_Context) {
    // A copy made while the other resolves asks the resolver itself.
    if (other.m_State.load(std::memory_order_acquire) == RESOLVED) {
        m_Agent = other.m_Agent;
        m_State.store(RESOLVED, std::memory_order_relaxed);
    }
}

LocalProxyBase& LocalProxyBase::operator=(const LocalProxyBase& other) {
    if (this == &other) return *this;
    qz::core::Agent agent;
    const bool resolved = other.m_State.load(std::memory_order_acquire) == RESOLVED;
    if (resolved) agent = other.m_Agent;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Resolver = other.m_Resolver;
    m_Context = other.m_Context;
    m_Agent = agent;
    m_State.store(resolved ? RESOLVED : UNRESOLVED, std::memory_order_release);
    return *this;
}

LocalProxyBase::~LocalProxyBase() = default;

void LocalProxyBase::setAgent(const qz::core::Agent& agent) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Agent = agent;
    m_State.store(agent.isAvailable() ? RESOLVED : UNRESOLVED, std::memory_order_release);
}

void LocalProxyBase::setAgentResolver(AgentResolver resolver, void* context) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Resolver = resolver;
    m_Context = context;
    m_Agent = qz::core::Agent();
    m_State.store(UNRESOLVED, std::memory_order_release);
}

qz::core::Agent LocalProxyBase::resolveAgent() const {
    if (m_State.load(std::memory_order_acquire) == RESOLVED) return m_Agent;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_State.load(std::memory_order_relaxed) == RESOLVED) return m_Agent;
    if (!m_Resolver) return qz::core::Agent();
    m_State.store(RESOLVING, std::memory_order_relaxed);
    qz::core::Agent agent = m_Resolver(m_Context);
    m_Agent = agent;
    m_State.store(agent.isAvailable() ? RESOLVED : UNRESOLVED, std::memory_order_release);
    return agent;
}

bool LocalProxyBase::post(qz::core::exec::Procedure& procedure) const {
    if (m_State.load(std::memory_order_acquire) == RESOLVED) return m_Agent.post(procedure);
    return resolveAgent().post(procedure);
}

}  // namespace comm
}  // namespace qz
