#pragma once

// The binding of a proxy to its provider: the provider's agent and its implementation (a
// counted interface pointer). The agent can be given directly or through an agent resolver
// that is called once, on first use, so that a provider publishes its proxy before its agent
// is known. Calls, sign-ins and sign-outs travel as procedures posted to that agent.

#include "core/Agent.h"
#include "core/AutoPtr.h"
#include "core/Procedure.h"

#include <atomic>
#include <mutex>

namespace qz {
namespace comm {

// Answers the provider's agent; context is the word stored with it.
using AgentResolver = qz::core::Agent (*)(void* context);

class LocalProxyBase {
public:
    LocalProxyBase() = default;
    explicit LocalProxyBase(const qz::core::Agent& agent);
    LocalProxyBase(AgentResolver resolver, void* context);
    LocalProxyBase(const LocalProxyBase& other);
    LocalProxyBase& operator=(const LocalProxyBase& other);
    ~LocalProxyBase();

    void setAgent(const qz::core::Agent& agent);
    void setAgentResolver(AgentResolver resolver, void* context);

    // The agent: the one given, or the resolver's answer (asked once; an empty answer is asked
    // again next time). Concurrent first uses ask once.
    qz::core::Agent resolveAgent() const;

    // Posts the procedure to the resolved agent; false when there is none or it refuses.
    bool post(qz::core::exec::Procedure& procedure) const;

private:
    enum { UNRESOLVED = 0, RESOLVING = 1, RESOLVED = 2 };
    mutable std::mutex m_Mutex;  // serialises resolution only
    mutable std::atomic<int> m_State{UNRESOLVED};
    mutable qz::core::Agent m_Agent;
    AgentResolver m_Resolver = nullptr;
    void* m_Context = nullptr;
};

template <class Interface>
class LocalProxy : public LocalProxyBase {
public:
    LocalProxy() = default;
    LocalProxy(const qz::core::Agent& agent, const qz::core::AutoPtr<Interface>& target)
        : LocalProxyBase(agent), m_Target(target) {}
    LocalProxy(const qz::core::AutoPtr<Interface>& target, AgentResolver resolver, void* context)
        : LocalProxyBase(resolver, context), m_Target(target) {}

    bool isBound() const { return m_Target.get() != nullptr; }
    Interface* getTarget() const { return m_Target.get(); }
    const qz::core::AutoPtr<Interface>& getTargetPointer() const { return m_Target; }

private:
    qz::core::AutoPtr<Interface> m_Target;
};

}  // namespace comm
}  // namespace qz
