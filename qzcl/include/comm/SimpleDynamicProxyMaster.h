#pragma once

// The proxy master a facade holds: an availability flag (false at first) and the set of
// attached proxies, each with an optional availability callback and the agent to run it on.
// Every operation holds the master's mutex for its whole duration; callbacks are posted to the
// owners' agents while it is held (posting takes only a queue mutex, never a master's).

#include "comm/IDynamicProxyMaster.h"

#include <map>
#include <memory>
#include <mutex>

namespace qz {
namespace comm {

class SimpleDynamicProxyMaster : public IDynamicProxyMaster {
public:
    SimpleDynamicProxyMaster() = default;
    // Tells every attached proxy to forget the master, so none detaches from a dead one.
    ~SimpleDynamicProxyMaster() override;
    SimpleDynamicProxyMaster(const SimpleDynamicProxyMaster&) = delete;
    SimpleDynamicProxyMaster& operator=(const SimpleDynamicProxyMaster&) = delete;

    bool attach(DynamicProxyBase* proxy) override;
    bool detach(DynamicProxyBase* proxy) override;
    // Replaces an earlier callback of the proxy; posts true at once when available.
    bool setAvailabilityCallback(DynamicProxyBase* proxy, const AvailabilityCallback& callback,
                                 const qz::core::Agent& agent) override;
    bool clearAvailabilityCallback(DynamicProxyBase* proxy) override;
    bool isAvailable() override;

    // Stores the flag; when it changed, posts every registered callback with the new value to
    // its agent. Each owner sees the changes in the order of these calls.
    void setAvailable(bool available);

    std::size_t attachedCount() const;

private:
    struct Entry {
        AvailabilityCallback callback;
        qz::core::Agent agent;
    };

    mutable std::mutex m_Mutex;
    std::map<DynamicProxyBase*, std::unique_ptr<Entry>> m_Proxies;
    bool m_Available = false;
};

}  // namespace comm
}  // namespace qz
