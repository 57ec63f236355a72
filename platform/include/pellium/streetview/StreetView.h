#pragma once

// The engine's street-level pictures, drawn into an instance of their own (an 8-bit handle,
// 0 is none) over the map window. Listener protocol of pellium/common/Session.h: requests return
// at once, answers reach every listener with the caller's ticket. Besides the answers, every
// listener hears the status of each instance as it changes.

#include "pellium/Types.h"
#include "pellium/mapviewer/MapViewerControl.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace qz::sdk::com::quellor::pellium::streetview {

typedef uint8_t InstanceHandle;

// A parameter of Initialize: 1 the geo position to look from, 10 the field of view (degrees).
struct Parameter {
    uint32_t number = 0;
    std::variant<double, mapviewer::GeoPosition> value;
};

class StreetView {
public:
    class IListener {
    public:
        virtual void onCreateInstance(Ticket ticket, InstanceHandle instance) {}
        virtual void onCreateInstanceError(Ticket ticket) {}
        virtual void onInitialize(Ticket ticket) {}
        virtual void onInitializeError(Ticket ticket) {}
        virtual void onInitializeNotProcessed(Ticket ticket) {}

        // The state of an instance: operation state 4 the pictures are there, 10 the
        // connection failed, 7 there are none for the position.
        virtual void onStatus(InstanceHandle instance, uint8_t visibility, int32_t operationState,
                              double headingAngle, double zoomLevel,
                              const mapviewer::GeoPosition& position,
                              const std::vector<double>& angles) {}
        virtual void onStatusError() {}

        virtual void onAvailable(StreetView* service) {}
        virtual void onUnavailable(StreetView* service) {}
        virtual void onEventsPending(StreetView* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId createInstance(const mapviewer::ViewPosition& position,
                                     const mapviewer::ViewSize& size, Ticket ticket) = 0;
    virtual RequestId releaseInstance(InstanceHandle instance, Ticket ticket) = 0;
    virtual RequestId initialize(InstanceHandle instance, const Parameter& first,
                                 const Parameter& second, Ticket ticket) = 0;
    // 1 shown over the map, 0 hidden.
    virtual RequestId setVisibility(InstanceHandle instance, uint8_t visible, Ticket ticket) = 0;
    // Walks one step towards the direction (degrees clockwise from north).
    virtual RequestId moveToDirection(InstanceHandle instance, double direction,
                                      Ticket ticket) = 0;
    virtual RequestId rotateView(InstanceHandle instance, double angle, double factor,
                                 Ticket ticket) = 0;

protected:
    ~StreetView() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::streetview
