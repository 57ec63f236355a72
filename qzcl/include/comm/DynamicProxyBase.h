#pragma once

// The untyped part of a dynamic proxy: the handle through which a manager calls another
// manager's interface. It knows its proxy master (when the provider has one) and tells its
// owner, as a job on the owner's agent, whether the provider is available. A proxy is owned by
// one manager and used on that manager's agent; it has no lock of its own.

#include "comm/IDynamicProxyMaster.h"
#include "core/Agent.h"

namespace qz {
namespace comm {

class LocalProxyBase;

class DynamicProxyBase {
public:
    explicit DynamicProxyBase(IDynamicProxyMaster* master = nullptr);
    DynamicProxyBase(const DynamicProxyBase& other);
    // Detaches from the current master and attaches to the other's.
    DynamicProxyBase& operator=(const DynamicProxyBase& other);
    virtual ~DynamicProxyBase();

    // Forgets the master without calling it; the master calls this while it is destroyed.
    virtual void reset();
    virtual bool isBound() const = 0;

    IDynamicProxyMaster* getMaster() const { return m_Master; }
    // Detaches from the master (if any) and forgets it.
    void detach();
    // Attaches to a master (detaching from the current one first); null only detaches.
    void attach(IDynamicProxyMaster* master);

    // Registers the owner's availability callback, run on the given agent:
    // - unbound: false, nothing registered;
    // - with a master: the master keeps it, calls it with true at once when available and
    //   again with every change;
    // - bound without master (a provider that is always there): called once with true.
    bool setAvailabilityCallback(const AvailabilityCallback& callback, const qz::core::Agent& agent);
    bool clearAvailabilityCallback();

    // The agent on which the provider's calls run, resolved once on first use (thread-safe).
    qz::core::Agent resolveAgent() const;

protected:
    // The binding of the typed proxy.
    virtual const LocalProxyBase* binding() const = 0;

private:
    IDynamicProxyMaster* m_Master;
};

}  // namespace comm
}  // namespace qz
