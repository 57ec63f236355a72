#pragma once

// The availability source of proxies whose provider can come and go (the facades of host
// services). Every proxy copied from such a provider's publication attaches to its master; the
// master runs each attached proxy's availability callback, as a procedure on the proxy owner's
// agent, whenever availability changes.

#include "core/Agent.h"

#include <functional>

namespace qz {
namespace comm {

class DynamicProxyBase;

using AvailabilityCallback = std::function<void(bool available)>;

class IDynamicProxyMaster {
public:
    virtual ~IDynamicProxyMaster();
    virtual bool attach(DynamicProxyBase* proxy) = 0;
    virtual bool detach(DynamicProxyBase* proxy) = 0;
    virtual bool setAvailabilityCallback(DynamicProxyBase* proxy, const AvailabilityCallback& callback,
                                         const qz::core::Agent& agent) = 0;
    virtual bool clearAvailabilityCallback(DynamicProxyBase* proxy) = 0;
    virtual bool isAvailable() = 0;
};

namespace detail {
// Posts the callback bound to the value to the agent; the procedure reports the callback's
// target type. False for an empty agent or a refused post.
bool postAvailability(const AvailabilityCallback& callback, bool available,
                      const qz::core::Agent& agent);
}  // namespace detail

}  // namespace comm
}  // namespace qz
