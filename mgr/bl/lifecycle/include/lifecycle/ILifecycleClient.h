#pragma once

// A part of the BL whose work follows the system phase. The lifecycle controller starts and
// stops its clients, hands them the engine session handle and tells them the system state and
// language; all hooks run on the controller's agent. A client deregisters before it is
// destroyed; the controller never owns one.

#include "idl/mgr/common/LimitedFeatureMode.h"

#include <cstdint>
#include <vector>

namespace bl {
namespace mgr {

class ILifecycleClient {
public:
    typedef ::qz::iface::mgr::com::quellor::navigation::InfoTypes::RequiredFeature RequiredFeature;

    // An operation state reported for a client; also an event of the lifecycle state machine.
    class ClientOperationState {
    public:
        explicit ClientOperationState(int32_t state = 0) : m_state(state) {}
        int32_t getState() const { return m_state; }

    private:
        int32_t m_state;
    };

    // A text that stays valid while the client exists.
    virtual const char* getClientName() = 0;
    virtual void start() = 0;
    // 1 for the emergency stop, 0 for the orderly shutdown.
    virtual void stop(int emergency) = 0;
    // 0 when the session is gone.
    virtual void onSessionHandleChanged(uint8_t sessionHandle) { (void)sessionHandle; }
    // Kept for the slot layout; nothing calls it.
    virtual void onReserved() {}
    // 1 asks the client to apply its settings even when none of them changed.
    virtual void applySettings(int32_t force) { (void)force; }
    // 0 all settings, 1 route, 2 map, 3 sound and warnings; 4 only before 0 on a factory reset.
    virtual void resetOperation(int32_t resetType) { (void)resetType; }
    virtual void executePersistSettings() {}
    virtual void onSystemStateChanged(const int32_t& systemState) { (void)systemState; }
    virtual void setLimitedMode(const bool& active,
                                const std::vector<RequiredFeature>& requiredFeatures) {
        (void)active;
        (void)requiredFeatures;
    }
    virtual void onSystemLanguageChanged(const int32_t& languageCode) { (void)languageCode; }
    virtual void setIsEngineerMode(bool engineerMode) { (void)engineerMode; }

protected:
    // Clients are never deleted through this interface.
    ~ILifecycleClient() = default;
};

}  // namespace mgr
}  // namespace bl
