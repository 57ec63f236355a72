#pragma once

// The lifecycle controller's side of the client contract: the registered clients, the last
// operation state reported under each client name, the broadcast system state and the verdict
// over the reported states that moves the state machine on. Runs on the controller's agent.
//
// Clients are reached in address order, unless the owner gives the order: then the clients it
// names come first, in its order, and any other registered client after them in address order.
// A client's last report counts for the life of the registry, also after it has deregistered; a
// client that never reported takes no part.

#include "lifecycle/ILifecycleClient.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qz {
namespace base {
namespace log {
class Context;
}
}  // namespace base
}  // namespace qz

namespace bl {
namespace mgr {
namespace lcm {

class BLLifecycleClients {
public:
    enum class Verdict {
        NONE,
        ALL_UP,               // every reported state is 3 (also when none was reported)
        ALL_DOWN,             // every reported state is 7
        ALL_READY_TO_RELOAD,  // every reported state is 3 or 5, not all 3
    };

    // Lines go to the owner's log context.
    explicit BLLifecycleClients(const qz::base::log::Context& log);

    // A null client is ignored; the same client twice keeps one entry.
    void registerClient(ILifecycleClient* client);
    void deregisterClient(ILifecycleClient* client);
    void storeOperationState(const std::string& clientName, int32_t operationState);

    int32_t getSystemState() const { return m_systemState; }
    void broadcastSystemState(const int32_t& systemState);
    void broadcastSystemLanguage(const int32_t& languageCode);

    // The order in which the clients are reached (see above); a client named that is not
    // registered is passed over.
    void setOrder(std::vector<ILifecycleClient*> order) { m_order = std::move(order); }
    // The registered clients in the order they are reached.
    std::vector<ILifecycleClient*> inOrder() const;

    // Calls the function once per registered client, in that order. A client deregistered by an
    // earlier call is skipped.
    template <class F>
    void forEachClient(F function) const {
        const std::vector<ILifecycleClient*> snapshot = inOrder();
        for (ILifecycleClient* client : snapshot) {
            if (m_lifecycleClients.count(client) != 0) function(*client);
        }
    }

    // The same with the evaluation suspended, so that reports given from inside the calls
    // count once, in the evaluation that the caller runs afterwards.
    template <class F>
    void forEachClientSuspended(F function) {
        m_operationStateCheckEnabled = false;
        forEachClient(function);
        m_operationStateCheckEnabled = true;
    }

    // NONE while suspended; logs an error and gives NONE without a state machine.
    Verdict evaluate(bool stateMachineExists) const;

    std::size_t clientCount() const { return m_lifecycleClients.size(); }
    const std::map<std::string, int32_t>& operationStates() const {
        return m_clientOperationStates;
    }

private:
    const qz::base::log::Context& m_log;
    std::set<ILifecycleClient*> m_lifecycleClients;
    std::vector<ILifecycleClient*> m_order;
    std::map<std::string, int32_t> m_clientOperationStates;
    int32_t m_systemState = 0;
    bool m_operationStateCheckEnabled = true;
};

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
