#pragma once

// The demo drive on the engine: the engine's position simulation drives a virtual vehicle along
// the guided route while guidance runs as usual. A start hands the engine the start position,
// the route and the switch; once the engine drives the route, demo guidance starts; once
// guidance reports its start, the engine gets the demo speed and only then the demo runs.
// Suspend and recovery set the speed to 0 and back; a stop clears the demo route, switches the
// simulation off and, once the engine confirms, guidance goes on along the same route.
// Everything runs on the agent of the binder it is given; the position controller owns it.

#include "common/BLLogContext.h"
#include "guidance/IBLGuidanceController.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/pos/PositionDemoControl.h"
#include "pellium/pos/Positioning.h"

#include <cstdint>

namespace bl {
namespace mgr {
namespace pos {

class BLDemoHandler
    : public IListenerAdaptor::IListenerAdaptor<qz::sdk::com::quellor::pellium::pos::PositionDemoControl> {
public:
    typedef qz::sdk::com::quellor::pellium::pos::PositionDemoControl PositionDemoControl;
    typedef qz::sdk::com::quellor::pellium::pos::PosStatus PosStatus;
    typedef qz::sdk::com::quellor::pellium::Ticket Ticket;

    // Sends nothing; the guidance controller may follow through setGuidanceController.
    BLDemoHandler(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* interfaceFactory,
                  guidance::IBLGuidanceController* guidanceController);
    ~BLDemoHandler();

    void setGuidanceController(guidance::IBLGuidanceController* guidanceController) {
        m_guidanceController = guidanceController;
    }

    // Attaches to the engine's demo control and switches its simulation off.
    void start();
    // Detaches; the flags stay.
    void stop();

    // A hundredth of the value (remainder dropped), at most 60; sent at once while the demo runs.
    void setDemoSpeed(std::uint32_t value);
    float demoSpeed() const { return m_demoSpeed; }
    void setStartPosition(const PosStatus& position) { m_startPosition = position; }
    void startDemo(std::uint8_t routeHandle);
    void stopDemo();
    // Back from a running demo to none, with the simulation still on and no stop recorded.
    void signOutDemo();
    // The running demo again from the stored start position and route.
    void replayDemo();
    void suspendDemo();
    void recoveryDemo();
    // Guidance started: a started demo gets its speed and runs from now on.
    void startGuidanceNotify();

    // The route the engine's simulation was last given to drive, 0 after a clear. Every demo
    // route request of the position controller goes through here too, so that one that the
    // engine drives already is not sent again: its answer would start demo guidance again,
    // whose start would ask for the route again, without end.
    std::uint8_t demoRoute() const { return m_demoRoute; }
    // Sends the route unless the engine drives it already; false when nothing was sent.
    bool giveDemoRoute(std::uint8_t routeHandle);
    // Clears a route the engine was given (token 0: the answer ends demo guidance alone);
    // without one nothing is sent, so that guidance of a real drive is left alone.
    bool takeBackDemoRoute();

    bool getDemoStatus() const { return m_demoStatus; }
    bool isDemoStarted() const { return m_startDemo; }
    bool isDemoStopped() const { return m_demoStopped; }
    void setDemoStopped(bool stopped) { m_demoStopped = stopped; }

    // Engine answers (on the agent).
    void onSetDemoRoute(Ticket ticket) override;
    void onClearDemoRoute(Ticket ticket) override;

    // The tokens of clearDemoRoute: a stop, after which guidance goes on without the demo, and a
    // sign-out.
    static Ticket stopToken() { return reinterpret_cast<Ticket>(1); }

private:
    common::BLLogContext m_log;
    main::IInterfaceFactory* const m_interfaceFactory;
    PositionDemoControl* m_positionDemoControl = nullptr;
    float m_demoSpeed = 30.0F;
    std::uint8_t m_routeHandle = 0;
    std::uint8_t m_demoRoute = 0;
    PosStatus m_startPosition;
    bool m_demoStatus = false;
    bool m_startDemo = false;
    bool m_demoStopped = false;
    guidance::IBLGuidanceController* m_guidanceController;
};

}  // namespace pos
}  // namespace mgr
}  // namespace bl
