#pragma once

// Stand-in of the engine's demo drive: keeps the simulation's switch, speed, position and demo
// route in the engine core, where guidance drives the demo route at the demo speed and the
// positioning reports the demo position. A demo route must be a calculated one. Switched on
// without a demo route the simulation drives a loop of its own (EngineCore's DemoLoop), moved on
// every tenth of a second at the town street's speed times the demo speed and the start
// arguments' pace; the positioning reports each step.

#include "ServiceStandIn.h"
#include "pellium/pos/PositionDemoControl.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qz::platform {

class PositionDemoControlStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::pos::PositionDemoControl> {
public:
    using DemoCoordinate = sdk::com::quellor::pellium::pos::DemoCoordinate;

    explicit PositionDemoControlStandIn(EngineCore& core)
        : ServiceStandIn(core, "pos::PositionDemoControl"), m_ticker([this] { tick(); }) {}

    ~PositionDemoControlStandIn() override { stopTicker(); }

    void detach() override {
        // The ticker posts to the engine thread, which stops after detach.
        stopTicker();
        ServiceStandIn::detach();
    }

    // Journal arguments: "1" or "0".
    RequestId enable(bool on, Ticket ticket) override {
        return request(
            "Enable", {on ? "1" : "0"}, ticket,
            [this, on] {
                changeSimulation([on](DemoSimulation& demo) { demo.enabled = on; });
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

    // Journal arguments: latitude, longitude and heading (or "null"). A running loop begins
    // again there; otherwise the next loop begins there.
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
                changeSimulation([at, heading](DemoSimulation& demo) {
                    demo.positioned = true;
                    ++demo.placements;
                    demo.position = {at.m_Latitude, at.m_Longitude};
                    demo.heading = heading;
                    demo.loop.stop();
                });
                moved();
                return Reply([](Listener& l, Ticket t) { l.onSetPosition(t); });
            },
            [](Listener& l, Ticket t) { l.onSetPositionError(t); });
    }

    // Journal arguments: the route handle. A demo position set before is the route's no more.
    RequestId setDemoRoute(uint8_t routeHandle, Ticket ticket) override {
        return request(
            "SetDemoRoute", {std::to_string(routeHandle)}, ticket,
            [this, routeHandle] {
                const auto plan = core().routePlans().find(routeHandle);
                if (routeHandle == 0 || plan == core().routePlans().end() || plan->second.segments.empty())
                    return Reply([](Listener& l, Ticket t) { l.onSetDemoRouteError(t); });
                changeSimulation([routeHandle](DemoSimulation& demo) {
                    demo.route = routeHandle;
                    demo.positioned = false;
                });
                return Reply([](Listener& l, Ticket t) { l.onSetDemoRoute(t); });
            },
            [](Listener& l, Ticket t) { l.onSetDemoRouteError(t); });
    }

    // Still switched on, the simulation drives its loop from where the route left the vehicle.
    RequestId clearDemoRoute(Ticket ticket) override {
        return request(
            "ClearDemoRoute", {}, ticket,
            [this] {
                changeSimulation([](DemoSimulation& demo) { demo.route = 0; });
                moved();
                return Reply([](Listener& l, Ticket t) { l.onClearDemoRoute(t); });
            },
            [](Listener& l, Ticket t) { l.onClearDemoRouteError(t); });
    }

private:
    // The fastest demo.
    static constexpr float kMaxSpeed = 60.0F;
    static constexpr std::chrono::milliseconds kStep{100};

    // Posts a job to the engine thread every step while the loop runs.
    class Ticker {
    public:
        explicit Ticker(std::function<void()> job) : m_job(std::move(job)), m_thread([this] { run(); }) {}
        ~Ticker() { stop(); }
        void setRunning(bool running) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_running = running;
            }
            m_wake.notify_all();
        }
        void stop() {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_stopping = true;
            }
            m_wake.notify_all();
            if (m_thread.joinable()) m_thread.join();
        }

    private:
        void run() {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_stopping) {
                if (!m_running) {
                    m_wake.wait(lock);
                    continue;
                }
                m_wake.wait_for(lock, kStep);
                if (m_running && !m_stopping) m_job();
            }
        }
        std::function<void()> m_job;
        std::mutex m_mutex;
        std::condition_variable m_wake;
        bool m_running = false;
        bool m_stopping = false;
        std::thread m_thread;
    };

    // Engine thread: the change, then the loop begins or ends with it.
    template <class Change>
    void changeSimulation(Change change) {
        double heading = 0.0;
        const RoutePlan::Point before = core().vehiclePosition(heading);
        change(core().demoSimulation());
        core().followDemoLoop(before, heading);
        m_ticker.setRunning(core().demoSimulation().loops());
    }

    // Ticker thread: the loop's next step on the engine thread.
    void tick() {
        core().thread().post([this] {
            DemoSimulation& demo = core().demoSimulation();
            if (!demo.loops()) return;
            const double seconds = std::chrono::duration<double>(kStep).count() * core().demoSpeed();
            demo.loop.advance(demo.loopSpeedKmh() / 3.6 * seconds);
            moved();
        });
    }

    void stopTicker() { m_ticker.stop(); }

    // The positioning reports the vehicle's new place at once.
    void moved() {
        if (core().positionObserver()) core().positionObserver()(core().drivePosition());
    }

    static std::string number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

    Ticker m_ticker;
};

}  // namespace qz::platform
