#pragma once

// The actions and guard inputs of the lifecycle state machine, carried out by the lifecycle
// controller. The machine owns nothing else: every effect goes through here.

#include <cstdint>

namespace bl {
namespace mgr {
namespace lcm {

class IBLLifecycleStates {
public:
    // 2 recovery needed, 3 update requested, 4 operable.
    virtual int getDataBaseStatus() = 0;
    // Both return at once; the engine jobs end in EvtOnStartPellium / EvtOnStopPellium.
    virtual void startPellium() = 0;
    virtual void stopPellium() = 0;
    virtual void initializeClients() = 0;
    virtual void startClients() = 0;
    // 0 orderly shutdown, 1 emergency stop.
    virtual void shutdownClients(int emergency) = 0;
    virtual void broadcastSystemState(const int& systemState) = 0;
    // 0 NORMAL, 1 WRITE_THROUGH, 2 READ_ONLY, 3 STOPPED.
    virtual void setPersistencyMode(int mode) = 0;
    virtual void deleteSession() = 0;
    virtual void createSession() = 0;
    virtual void startTimer(const int& seconds) = 0;
    virtual void stopTimer() = 0;
    virtual void emergencyStop() = 0;
    virtual bool isConfigurationValid() = 0;
    virtual void notifyHmiState(const int& hmiState) = 0;
    virtual void applyConfiguration() = 0;
    virtual void restoreFactorySettings() = 0;
    virtual void executePersistSettings() = 0;
    virtual void switchLocale(const int& languageCode) = 0;
    // A restart was asked for and the system is to come back up once it has stopped.
    virtual bool isRestartRequested() = 0;
    // Last action on reaching Stopped: a pending restart raises the event that brings the
    // system up again.
    virtual void continueAfterStop() = 0;

protected:
    ~IBLLifecycleStates() = default;
};

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
