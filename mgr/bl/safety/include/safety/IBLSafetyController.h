#pragma once

// What the wrong-way detection and other controllers ask of the safety controller.

#include "proto/LocalSafetySettings.h"

namespace bl {
namespace mgr {
namespace safety {

class IBLSafetyController {
public:
    // Speaks the wrong-way warning at once and repeats it every configured period.
    virtual void startWrongWayWarning() = 0;
    // Ends the repetition.
    virtual void stopWrongWayWarning() = 0;
    // Set or clear the wrong-way event and push the event set to the subscribers.
    virtual void setWrongWayDrivingFlag() = 0;
    virtual void clearWrongWayDrivingFlag() = 0;
    virtual void resetWrongWayActive() = 0;
    virtual LocalSafetySettings::SafetySettings getSafetySettings() = 0;
    // The destination memory's warning registration with the engine: sent once, now when the
    // engine is connected, otherwise at the next connection.
    virtual void registerWarning() = 0;

protected:
    ~IBLSafetyController() = default;
};

}  // namespace safety
}  // namespace mgr
}  // namespace bl
