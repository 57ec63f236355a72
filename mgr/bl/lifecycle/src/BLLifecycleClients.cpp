/*
 * Keeps the registered clients and the last operation state reported under each name, and reduces
 * those states to one verdict for the controller. Registration and reports are separate: clients
 * are held by address, states by name, and deregistering a client leaves its reported state in the
 * evaluation. A system-state broadcast also sets the value that evaluate compares reports with in
 * its log lines. Nothing here raises an event; the caller turns the verdict into one.
 */
#include "lifecycle/BLLifecycleClients.h"

#include "lifecycle/LifecycleOperationState.h"
#include "log/Context.h"

namespace bl {
namespace mgr {
namespace lcm {

BLLifecycleClients::BLLifecycleClients(const qz::base::log::Context& log) : m_log(log) {}

void BLLifecycleClients::registerClient(ILifecycleClient* client) {
    if (client == nullptr) return;
    m_log.debug("registerLifecycleClient: %s", client->getClientName());
    m_lifecycleClients.insert(client);
}

void BLLifecycleClients::deregisterClient(ILifecycleClient* client) {
    if (client == nullptr) return;
    m_lifecycleClients.erase(client);
}

// Clients named in the configured order come first, the others follow in set order. With the order
// B, X, B and A, B, C registered, X is skipped as unregistered, the second B fails the insert into
// placed, and the result is B, A, C.
std::vector<ILifecycleClient*> BLLifecycleClients::inOrder() const {
    std::vector<ILifecycleClient*> clients;
    clients.reserve(m_lifecycleClients.size());
    std::set<ILifecycleClient*> placed;
    for (ILifecycleClient* client : m_order) {
        if (m_lifecycleClients.count(client) != 0 && placed.insert(client).second)
            clients.push_back(client);
    }
    for (ILifecycleClient* client : m_lifecycleClients) {
        if (placed.count(client) == 0) clients.push_back(client);
    }
    return clients;
}

void BLLifecycleClients::storeOperationState(const std::string& clientName,
                                             int32_t operationState) {
    m_clientOperationStates[clientName] = operationState;
}

void BLLifecycleClients::broadcastSystemState(const int32_t& systemState) {
    m_log.debug("broadcastSystemState to %zu clients; state: %d", m_lifecycleClients.size(),
                systemState);
    // Stored before the walk, so a client that asks for the system state from its hook already
    // gets the new one.
    m_systemState = systemState;
    const int32_t state = systemState;
    forEachClient([&state](ILifecycleClient& client) { client.onSystemStateChanged(state); });
}

void BLLifecycleClients::broadcastSystemLanguage(const int32_t& languageCode) {
    m_log.debug("broadcastSystemLanguage to %zu clients; LanguageCode: %d",
                m_lifecycleClients.size(), languageCode);
    const int32_t code = languageCode;
    forEachClient([&code](ILifecycleClient& client) { client.onSystemLanguageChanged(code); });
}

BLLifecycleClients::Verdict BLLifecycleClients::evaluate(bool stateMachineExists) const {
    if (!m_operationStateCheckEnabled) return Verdict::NONE;
    if (!stateMachineExists) {
        m_log.error("checkOperationStateClients: Pointer to statemachine is NULL");
        return Verdict::NONE;
    }
    // The flags start true and each report can only clear them, so with no report stored the
    // result is ALL_UP. The order of the tests below matters: all clients up also satisfies the
    // reload condition, which is therefore tested last and means that at least one client is ready
    // to reload.
    bool allUp = true;
    bool allDown = true;
    bool allReadyToReload = true;
    for (const auto& entry : m_clientOperationStates) {
        const int32_t state = entry.second;
        if (state != m_systemState) {
            m_log.debug("LCM_ONOFF: Client is in state: %d; expected state: %d;%s", state,
                        m_systemState, entry.first.c_str());
        }
        allUp = allUp && state == OPERATION_STATE_UP;
        allDown = allDown && state == OPERATION_STATE_DOWN;
        allReadyToReload = allReadyToReload &&
                           (state == OPERATION_STATE_UP || state == OPERATION_STATE_READY_TO_RELOAD);
    }
    if (allUp) {
        m_log.debug("checkOperationStateClients: All clients up");
        return Verdict::ALL_UP;
    }
    if (allDown) {
        m_log.debug("checkOperationStateClients: All clients down");
        return Verdict::ALL_DOWN;
    }
    if (allReadyToReload) {
        m_log.debug("checkOperationStateClients: All clients ReadyToReload");
        return Verdict::ALL_READY_TO_RELOAD;
    }
    return Verdict::NONE;
}

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
