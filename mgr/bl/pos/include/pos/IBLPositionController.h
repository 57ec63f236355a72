#pragma once

// What other controllers ask of the position controller: the demo drive's state and the
// engine's last position status, and clients told when the demo drive starts or ends. Used on
// the main manager's agent only.

#include "pellium/pos/Positioning.h"
#include "pos/GnssSnapshot.h"
#include "pos/IBLPositionProvider.h"

#include <cstdint>

namespace bl {
namespace mgr {
namespace pos {

class IPositionCtrlClient {
public:
    // The engine's where-am-I road attributes and speed limit (km/h, 0 none), as they arrive.
    virtual void onRoadAttributesChanged(const RoadAttributes& attributes) { (void)attributes; }
    virtual void onSpeedLimitChanged(std::int32_t speedLimit) { (void)speedLimit; }
    // The demo drive may have started or ended (guidance started, the destination reached,
    // StopDemo, ReplayDemo); isDemoDriveActive tells whether it runs.
    virtual void onDemoStateChanged() {}

protected:
    ~IPositionCtrlClient() = default;
};

class IBLPositionController {
public:
    typedef qz::sdk::com::quellor::pellium::pos::PosStatus PosStatus;

    // A set: a repeated registration has no effect. Clients deregister before they go.
    virtual void registerPositionCtrlClient(IPositionCtrlClient* client) = 0;
    virtual void deregisterPositionCtrlClient(IPositionCtrlClient* client) = 0;
    virtual bool isDemoDriveActive() const = 0;
    // A demo on the engine was stopped; guidance clears it at its next status change.
    virtual bool isDemoStopped() const = 0;
    virtual void setDemoStopped(bool stopped) = 0;
    // A copy of the last position status the engine reported (all zero before the first).
    virtual PosStatus getPosStatus() const = 0;
    // On a highway by the road attributes: their highway flag, or a road type 1 or 3.
    virtual bool isOnHighway() const { return false; }
    // The vehicle velocity as the middleware reports it; any thread.
    virtual void setVelocity(std::int32_t velocity) = 0;
    // The GPS date and time of the last snapshot, in the position's time zone.
    virtual const GpsDateTime& getGpsDateTime() const = 0;

protected:
    ~IBLPositionController() = default;
};

}  // namespace pos
}  // namespace mgr
}  // namespace bl
