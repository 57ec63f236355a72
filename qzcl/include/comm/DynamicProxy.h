#pragma once

// The typed proxy of one manager interface: the untyped proxy part (master and availability)
// plus the binding to the provider (agent and implementation). Default construction gives an
// unbound proxy. Copies attach to the same master. Available means bound and, when there is a
// master, the master available.

#include "comm/DynamicProxyBase.h"
#include "comm/LocalProxy.h"
#include "core/Comparable.h"

#include <utility>

namespace qz {
namespace comm {

// The triggers of comm/Interface.h, which carry a call, a sign-in or a sign-out to the provider.
template <class Tag>
class TriggerCall;
template <class Tag>
class TriggerSignIn;
template <class Tag>
class TriggerSignOut;

template <class Interface>
class DynamicProxy : public DynamicProxyBase, public utility::Comparable<DynamicProxy<Interface>> {
public:
    DynamicProxy() = default;
    // A plain binding: a provider that is always there.
    explicit DynamicProxy(const LocalProxy<Interface>& binding) : m_Local(binding) {}
    // A binding whose availability follows the master.
    DynamicProxy(const LocalProxy<Interface>& binding, IDynamicProxyMaster* master)
        : DynamicProxyBase(master), m_Local(binding) {}
    DynamicProxy(const DynamicProxy&) = default;
    DynamicProxy& operator=(const DynamicProxy& other) {
        if (this != &other) {
            DynamicProxyBase::operator=(other);
            m_Local = other.m_Local;
        }
        return *this;
    }
    ~DynamicProxy() override = default;

    // Takes a plain binding: detaches from any master and copies the binding.
    void assign(const LocalProxy<Interface>& binding) {
        detach();
        m_Local = binding;
    }

    // Forgets the master and drops the binding.
    void reset() override {
        DynamicProxyBase::reset();
        m_Local = LocalProxy<Interface>();
    }

    bool isBound() const override { return m_Local.isBound(); }

    bool isAvailable() const {
        if (!isBound()) return false;
        IDynamicProxyMaster* master = getMaster();
        return !master || master->isAvailable();
    }

    Interface* getTarget() const { return m_Local.getTarget(); }
    const LocalProxy<Interface>& getLocalProxy() const { return m_Local; }

    // Posts a procedure (a call, sign-in or sign-out trigger) to the provider's agent: false
    // when unbound or when the agent refuses.
    bool post(qz::core::exec::Procedure& procedure) const {
        if (!isBound()) return false;
        return m_Local.post(procedure);
    }

    // Post the trigger of the tag's call, sign-in or sign-out with the record to the provider's
    // agent (resolved on first use). False when unbound or refused: the record is then still the
    // caller's. Availability is the caller's to ask first (isAvailable).
    template <class Tag>
    bool call(typename Tag::Record& record) const {
        return postTrigger(TriggerCall<Tag>(m_Local.getTargetPointer(), &record));
    }
    template <class Tag>
    bool signIn(typename Tag::Record& record) const {
        return postTrigger(TriggerSignIn<Tag>(m_Local.getTargetPointer(), &record));
    }
    template <class Tag>
    bool signOut(typename Tag::Record& record) const {
        return postTrigger(TriggerSignOut<Tag>(m_Local.getTargetPointer(), &record));
    }

    // Same provider implementation and same master.
    bool equals(const DynamicProxy& other) const {
        return getTarget() == other.getTarget() && getMaster() == other.getMaster();
    }

protected:
    const LocalProxyBase* binding() const override { return &m_Local; }

private:
    template <class Trigger>
    bool postTrigger(Trigger&& trigger) const {
        if (!isBound()) return false;
        qz::core::exec::Procedure procedure(std::forward<Trigger>(trigger));
        return m_Local.post(procedure);
    }

    LocalProxy<Interface> m_Local;
};

}  // namespace comm
}  // namespace qz
