#pragma once

// The engine's demonstration drive: a simulated vehicle that drives the demo route from a start
// position at a demo speed. Listener protocol as in pellium/common/Session.h; every request
// carries a caller token that comes back with its answer.

#include "pellium/Types.h"

#include <cstdint>

namespace qz::sdk::com::quellor::pellium::pos {

struct DemoCoordinate {
    double m_Latitude = 0.0;   // degrees
    double m_Longitude = 0.0;  // degrees
};

class PositionDemoControl {
public:
    class IListener {
    public:
        virtual void onEnable(Ticket ticket) {}
        virtual void onEnableError(Ticket ticket) {}
        virtual void onSetSpeed(Ticket ticket) {}
        virtual void onSetSpeedError(Ticket ticket) {}
        virtual void onSetPosition(Ticket ticket) {}
        virtual void onSetPositionError(Ticket ticket) {}
        // The simulated vehicle drives along the route from now on.
        virtual void onSetDemoRoute(Ticket ticket) {}
        virtual void onSetDemoRouteError(Ticket ticket) {}
        virtual void onClearDemoRoute(Ticket ticket) {}
        virtual void onClearDemoRouteError(Ticket ticket) {}

        virtual void onAvailable(PositionDemoControl* service) {}
        virtual void onUnavailable(PositionDemoControl* service) {}
        virtual void onEventsPending(PositionDemoControl* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // Switches the position simulation on or off.
    virtual RequestId enable(bool on, Ticket ticket) = 0;
    // The demo speed, a multiple of the vehicle's usual pace; 0 holds it.
    virtual RequestId setSpeed(float speed, Ticket ticket) = 0;
    // Where the simulated vehicle stands and its heading (degrees); read during the call, null
    // is answered with the error.
    virtual RequestId setPosition(const DemoCoordinate* position, float heading, Ticket ticket) = 0;
    // A calculated route; an unknown handle is answered with the error.
    virtual RequestId setDemoRoute(uint8_t routeHandle, Ticket ticket) = 0;
    virtual RequestId clearDemoRoute(Ticket ticket) = 0;

protected:
    ~PositionDemoControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::pos
