#pragma once

// The BL controller of the vehicle position: serves Position for the main manager (behind its
// generated proxy), keeps the position, speed and demo state and pushes them to the signed-in
// registrations every second. It is a lifecycle client; everything runs on the main manager's
// agent.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/Agent.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "idl/controller/navigation/PositionControllerBase.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "pos/DemoDrive.h"
#include "pos/IBLPositionProvider.h"
#include "pos/SpeedSocketServer.h"
#include "timer/TimerMgr.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace bl {
namespace mgr {
namespace pos {

class BLPositionController
    : public qz::iface::mgr::com::quellor::navigation::PositionControllerBase,
      public qz::comm::Callback<BLPositionController, qz::core::ResourcesBinder>,
      public ILifecycleClient,
      public IBLPositionProvider {
public:
    typedef qz::iface::mgr::system::timer::TimerMgr TimerMgr;
    typedef Subscription<TimerMgr::TimerAttribute> ReadTimerSubscription;

    // Registers with the lifecycle provider (which may be null in tests) and starts the speed
    // socket server on the given loopback port (0 a free one, -1 none).
    BLPositionController(const qz::core::ResourcesBinder& binder,
                         ILifecycleProvider* lifecycleProvider,
                         int speedSocketPort = SpeedSocketServer::DEFAULT_PORT);
    ~BLPositionController() override;
    BLPositionController(const BLPositionController&) = delete;
    BLPositionController& operator=(const BLPositionController&) = delete;

    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);

    // Lifecycle client.
    const char* getClientName() override;
    void start() override;
    void stop(int emergency) override;

    // The periodic step (the read timer's expiry): moves the demo drive on by the given time
    // and pushes the new position values. In demo mode nobody reports a velocity, so the demo
    // drive's speed of each step goes to the speed socket's clients instead.
    void step(double seconds);

    // The vehicle velocity as the middleware reports it: passed on to the speed socket's
    // clients unchanged and used as the speed outside demo mode; any thread, never blocks.
    void setVelocity(std::int32_t velocity);
    std::uint16_t speedSocketPort() const { return m_speedSocket.port(); }
    std::size_t speedSocketClientCount() const { return m_speedSocket.clientCount(); }

    const PositionSample& currentSample() const { return m_sample; }

    // Position provider. No source reports a time zone yet: it stays UTC and is never announced.
    const TimeZoneInfo& getTimeZoneInfo() const override { return m_timeZoneInfo; }

    // Position.
    void GetVersion(Call<GetVersionRecord> call) override;
    void SetPositionByCoordinates(Call<SetPositionByCoordinatesRecord> call) override;
    void EnableWhereAmIInfo(Call<EnableWhereAmIInfoRecord> call) override;
    void DisableWhereAmIInfo(Call<DisableWhereAmIInfoRecord> call) override;
    void ActivateDemoMode(Call<ActivateDemoModeRecord> call) override;
    void DeactivateDemoMode(Call<DeactivateDemoModeRecord> call) override;
    void SetDemoModeSpeed(Call<SetDemoModeSpeedRecord> call) override;
    void SetDemoModePosition(Call<SetDemoModePositionRecord> call) override;
    void StartDemo(Call<StartDemoRecord> call) override;
    void StopDemo(Call<StopDemoRecord> call) override;
    void SuspendDemo(Call<SuspendDemoRecord> call) override;
    void RecoveryDemo(Call<RecoveryDemoRecord> call) override;
    void ReplayDemo(Call<ReplayDemoRecord> call) override;
    void SetDemoSpeed(Call<SetDemoSpeedRecord> call) override;
    void SetCarGyroConfig(Call<SetCarGyroConfigRecord> call) override;
    void CarInfoDisplayOption(Call<CarInfoDisplayOptionRecord> call) override;
    void GetCurrentLocation(Call<GetCurrentLocationRecord> call) override;
    void SetDemoMode(Call<SetDemoModeRecord> call) override;
    void GetDemoMode(Call<GetDemoModeRecord> call) override;

    // Read-timer subscription answers (Callback).
    void onStatus(ReadTimerSubscription& subscription,
                  const qz::iface::mgr::system::timer::TimerStatus& status);
    void onCancel(ReadTimerSubscription& subscription);

    // The demo mode as other controllers switch and read it (the engineering menu).
    void setDemoMode(bool active) { setDemoActive(active); }
    bool isDemoModeActive() const { return m_drive.isActive(); }

protected:
    void logNotServed(const char* line) override;

private:
    void startReadTimer();
    void stopReadTimer();
    void setDemoActive(bool active);
    // Pushes the position status, moving state, car information and GNSS data of m_sample.
    void publish();
    void report(std::int32_t state);

    ILifecycleProvider* const m_lifecycleProvider;
    common::BLLogContext m_log;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    ReadTimerSubscription* m_readTimer = nullptr;
    DemoDrive m_drive;
    PositionSample m_sample;
    std::int32_t m_demoMode = 0;
    bool m_sendCarInfo = false;
    bool m_whereAmIEnabled = false;
    std::string m_carBody;
    TimeZoneInfo m_timeZoneInfo;
    // Written by setVelocity from any thread, read on the agent.
    std::atomic<std::int32_t> m_reportedSpeed{0};
    SpeedSocketServer m_speedSocket;
    qz::core::LifetimeToken m_lifetime;
};

}  // namespace pos
}  // namespace mgr
}  // namespace bl
