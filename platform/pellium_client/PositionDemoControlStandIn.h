#pragma once

// Stand-in of the engine's demo drive: keeps the simulation's switch, speed, position and demo
// route in the engine core, where guidance drives the demo route at the demo speed and the
// positioning reports the demo position. A demo route must be a calculated one.

#include "ServiceStandIn.h"
#include "pellium/pos/PositionDemoControl.h"

#include <cstdio>
#include <string>

namespace qz::platform {

class PositionDemoControlStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::pos::PositionDemoControl> {
public:
    using DemoCoordinate = sdk::com::quellor::pellium::pos::DemoCoordinate;

    explicit PositionDemoControlStandIn(EngineCore& core)
        : ServiceStandIn(core, "pos::PositionDemoControl") {}

    // Journal arguments: "1" or "0".
    RequestId enable(bool on, Ticket ticket) override {
        return request(
            "Enable", {on ? "1" : "0"}, ticket,
            [this, on] {
                core().demoSimulation().enabled = on;
                moved();
                return Reply([](Listener& l, Ticket t) { l.onEnable(t); });
            },
            [](Listener& l, Ticket t) { l.onEnableError(t); });
    }

    // Journal arguments: the speed.
    RequestId setSpeed(float speed, Ticket ticket) override {
        const bool valid = speed >= 0.0F && speed <= kMaxSpeed;
        return request(
            "SetSpeed", {number(speed)}, ticket,
            [this, speed, valid] {
                if (!valid) return Reply([](Listener& l, Ticket t) { l.onSetSpeedError(t); });
                core().demoSimulation().speed = speed;
                return Reply([](Listener& l, Ticket t) { l.onSetSpeed(t); });
            },
            [](Listener& l, Ticket t) { l.onSetSpeedError(t); });
    }

    // Journal arguments: latitude, longitude and heading (or "null").
    RequestId setPosition(const DemoCoordinate* position, float heading, Ticket ticket) override {
        const bool valid = position != nullptr && position->m_Latitude >= -90.0 &&
                           position->m_Latitude <= 90.0 && position->m_Longitude >= -180.0 &&
                           position->m_Longitude <= 180.0;
        const DemoCoordinate at = position != nullptr ? *position : DemoCoordinate();
        std::vector<std::string> arguments;
        if (position == nullptr) {
            arguments.push_back("null");
        } else {
            arguments = {number(at.m_Latitude), number(at.m_Longitude), number(heading)};
        }
        return request(
            "SetPosition", std::move(arguments), ticket,
            [this, valid, at, heading] {
                if (!valid) return Reply([](Listener& l, Ticket t) { l.onSetPositionError(t); });
                DemoSimulation& demo = core().demoSimulation();
                demo.positioned = true;
                demo.position = {at.m_Latitude, at.m_Longitude};
                demo.heading = heading;
                moved();
                return Reply([](Listener& l, Ticket t) { l.onSetPosition(t); });
            },
            [](Listener& l, Ticket t) { l.onSetPositionError(t); });
    }

    // Journal arguments: the route handle.
    RequestId setDemoRoute(uint8_t routeHandle, Ticket ticket) override {
        return request(
            "SetDemoRoute", {std::to_string(routeHandle)}, ticket,
            [this, routeHandle] {
                const auto plan = core().routePlans().find(routeHandle);
                if (routeHandle == 0 || plan == core().routePlans().end() || plan->second.segments.empty())
                    return Reply([](Listener& l, Ticket t) { l.onSetDemoRouteError(t); });
                core().demoSimulation().route = routeHandle;
                return Reply([](Listener& l, Ticket t) { l.onSetDemoRoute(t); });
            },
            [](Listener& l, Ticket t) { l.onSetDemoRouteError(t); });
    }

    RequestId clearDemoRoute(Ticket ticket) override {
        return request(
            "ClearDemoRoute", {}, ticket,
            [this] {
                core().demoSimulation().route = 0;
                moved();
                return Reply([](Listener& l, Ticket t) { l.onClearDemoRoute(t); });
            },
            [](Listener& l, Ticket t) { l.onClearDemoRouteError(t); });
    }

private:
    // The fastest demo.
    static constexpr float kMaxSpeed = 60.0F;

    // The positioning reports the vehicle's new place at once.
    void moved() {
        if (core().positionObserver()) core().positionObserver()(core().drivePosition());
    }

    static std::string number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
};

}  // namespace qz::platform
