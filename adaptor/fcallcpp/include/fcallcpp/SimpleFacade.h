#pragma once

// The mirror image of SimpleProvider: serves a manager-side interface Mgr to the other managers
// by forwarding to an implementation of the client-side interface Sdk that lives outside (a
// host service). The facade listens to that implementation; its availability is the facade's
// own proxy master, which every proxy copied from the facade's publication follows. Generated
// facades add the forwarding slots, the answers and one subscriber list per attribute, and end
// their subscribers' subscriptions in cancelSubscriptions.
//
// The implementation calls back on its own threads; the facade mutex guards the attachment.
// notifyPending drains the implementation's queue at once on the thread that reports it.

#include "comm/SimpleDynamicProxyMaster.h"
#include "core/Agent.h"
#include "core/ResourcesBinder.h"

#include <mutex>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {

template <class MgrI, class SdkI>
class SimpleFacade : public MgrI, public SdkI::IListener, public core::ResourcesBinder {
public:
    explicit SimpleFacade(const core::Agent& agent) : core::ResourcesBinder(nullptr, agent) {}
    // Generated facades detach in their own destructor, while their subscriber lists still exist.
    virtual ~SimpleFacade() = default;
    SimpleFacade(const SimpleFacade&) = delete;
    SimpleFacade& operator=(const SimpleFacade&) = delete;

    // Makes `implementation` (may be null) the one the facade forwards to: the previous one is
    // left (its listener removed, the facade's subscribers cancelled, the facade unavailable)
    // and the new one is listened to; it reports its availability through onAvailable.
    void attachImplementation(SdkI* implementation) {
        SdkI* previous = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (implementation == m_Implementation) return;
            previous = m_Implementation;
            m_Implementation = implementation;
        }
        if (previous) {
            previous->removeListener(this);
            setAvailable(false);
        }
        if (implementation) implementation->addListener(this);
    }

    SdkI* getImplementation() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Implementation;
    }

    // The facade's availability for the proxies of its publication. Becoming unavailable ends
    // the subscriptions first, so that no subscriber waits for values that will not come.
    void setAvailable(bool available) {
        if (!available) cancelSubscriptions();
        m_Master.setAvailable(available);
    }

    comm::SimpleDynamicProxyMaster& getMaster() { return m_Master; }

    void onAvailable(SdkI* client) override {
        if (client == getImplementation()) setAvailable(true);
    }
    void onUnavailable(SdkI* client) override {
        if (client == getImplementation()) setAvailable(false);
    }
    void notifyPending(SdkI* client) override {
        while (client->dispatchNext(this)) {
        }
    }

protected:
    // Ends the subscriptions of the facade's own subscribers.
    virtual void cancelSubscriptions() = 0;

    std::mutex& mutex() const { return m_Mutex; }

private:
    mutable std::mutex m_Mutex;
    comm::SimpleDynamicProxyMaster m_Master;
    SdkI* m_Implementation = nullptr;
};

}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
