// The resets of BLConfigurationProviderImpl: default settings per group in every lifecycle
// client, and the factory reset that also wipes the persisted data and, for "ALL", the
// engine's sensor calibration.

#include "lifecycle/BLConfigurationProviderImpl.h"

#include "pellium/mpd/MpdConsumer.h"

#include <cstring>

namespace bl {
namespace mgr {
namespace lcm {

namespace {

const int32_t SYSTEM_STATE_READY = 3;
// resetOperation type that only the factory reset sends, right before "all settings".
const int32_t RESET_TYPE_FACTORY = 4;
const int32_t RESET_TYPE_ALL = 0;
// Inclusive upper bound of the groups a RestoreDefaultSettings call may name. It stays below
// RESET_TYPE_FACTORY, so a call with group 4 is not passed on to the clients as a factory reset.
const int32_t LAST_SETTINGS_GROUP = 3;

}  // namespace

// Reads the state anew for each request and does no more than log a refusal; a caller that holds a
// call has to fail it itself.
bool BLConfigurationProviderImpl::readyForReset(const char* refusal) const {
    const int32_t state = configurationSystemState();
    if (state == SYSTEM_STATE_READY) return true;
    m_log.error(refusal, state);
    return false;
}

void BLConfigurationProviderImpl::restoreDefaultSettings(RestoreDefaultSettingsCall call) {
    if (!readyForReset("got RestoreDefaultSettings but system is in: %d")) {
        qz::comm::failCall(call);
        return;
    }
    const int32_t group = static_cast<int32_t>(call->m_Argument.settingsGroup);
    if (group >= 0 && group <= LAST_SETTINGS_GROUP) {
        m_log.debug("Sending resetOperation to all clients, type: %d", group);
        resetLifecycleClients({group});
    } else {
        m_log.debug("ERROR: RestoreDefaultSettings not implemented for type: %d", group);
    }
    qz::comm::succeedCallNoResult(call);
}

void BLConfigurationProviderImpl::restoreFactorySettings(RestoreFactorySettingsCall call) {
    if (!readyForReset("got RestoreFactorySettings but system is in: %d")) {
        qz::comm::failCall(call);
        return;
    }
    factoryReset(call, static_cast<int32_t>(call->m_Argument.restoreType));
}

void BLConfigurationProviderImpl::restoreAllFactorySettings() {
    // There is no call to fail here, so a refused request leaves just the error line, and
    // factoryResetFinished is not reached.
    if (!readyForReset("got RestoreFactorySettings but system is in: %d")) return;
    factoryReset(RestoreFactorySettingsCall(),
                 static_cast<int32_t>(configuration::infos::RestoreType::ALL));
}

// Common path of both factory resets. The result of the persistency request decides who ends the
// reset: false ends it here at once, true leaves the call and factoryResetFinished to the
// persistency reply. restoreType selects the calibration reset and appears in the log; the wipe
// request and the types sent to the clients do not depend on it.
void BLConfigurationProviderImpl::factoryReset(RestoreFactorySettingsCall call,
                                               int32_t restoreType) {
    if (restoreType == static_cast<int32_t>(configuration::infos::RestoreType::ALL)) {
        if (m_mpdConsumer != nullptr) {
            // The range ends at strlen, so the terminating zero is not part of the content.
            const qz::sdk::com::quellor::pellium::Bytes content(
                CALIBRATION_RESET_CONTENT,
                CALIBRATION_RESET_CONTENT + std::strlen(CALIBRATION_RESET_CONTENT));
            m_mpdConsumer->delegate(CALIBRATION_RESET_NAME, content, nullptr);
            m_log.debug("Delegate calibration reset, name: %s, content: %s",
                        CALIBRATION_RESET_NAME, CALIBRATION_RESET_CONTENT);
        }
    }
    // The call is queued further down, after the clients were reset, so the reply must not arrive
    // before this method returns: finishFactoryRestore drops a reply that finds the queue empty.
    const bool wipeRequested = requestPersistencyFactoryRestore();
    m_log.debug("Sending resetOperation to all clients, type: %d", restoreType);
    resetLifecycleClients({RESET_TYPE_FACTORY, RESET_TYPE_ALL});
    if (wipeRequested) {
        // Also a reset without a caller waits in line: the answers come in request order.
        m_pendingFactoryRestores.push_back(call);
        return;
    }
    if (!call.isEmpty()) qz::comm::succeedCallNoResult(call);
    factoryResetFinished(true);
}

void BLConfigurationProviderImpl::onPersistencyRestoreFactorySettings() {
    m_log.debug("onRestoreFactorySettings Successful");
    finishFactoryRestore(true, "done");
}

void BLConfigurationProviderImpl::onPersistencyRestoreFactorySettingsError() {
    m_log.debug("onRestoreFactorySettings Error");
    finishFactoryRestore(false, "failed");
}

void BLConfigurationProviderImpl::onPersistencyRestoreFactorySettingsNotProcessed() {
    finishFactoryRestore(false, "not processed");
}

// The replies carry nothing that names their request, so the oldest entry is taken: with A and B
// waiting, the first reply ends A and the second ends B.
void BLConfigurationProviderImpl::finishFactoryRestore(bool success, const char* outcome) {
    if (m_pendingFactoryRestores.empty()) return;
    RestoreFactorySettingsCall call = m_pendingFactoryRestores.front();
    // The entry was copied first because pop_front destroys what front refers to. It leaves the
    // queue before the call is answered and the hook runs.
    m_pendingFactoryRestores.pop_front();
    if (success) {
        if (!call.isEmpty()) qz::comm::succeedCallNoResult(call);
    } else {
        m_log.error("RestoreFactorySettings answered with an error: the persisted data wipe %s",
                    outcome);
        qz::comm::failCall(call);
    }
    factoryResetFinished(success);
}

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
