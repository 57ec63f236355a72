#pragma once

// The Lifecycle interface as the main manager publishes it: every call and subscription goes
// to the lifecycle controller in every system state, so that Initialize and the other lifecycle
// calls work before the system has ever been Ready. Not a lifecycle client.

#include "comm/Callback.h"
#include "core/ResourcesBinder.h"
#include "idl/mgr/navigation/Lifecycle.h"
#include "mainmanager/ControllerProxy.h"

namespace bl {
namespace mgr {
namespace main {

class LifecycleControllerProxy
    : public qz::comm::Callback<LifecycleControllerProxy, qz::core::ResourcesBinder>,
      public ControllerProxy,
      public qz::iface::mgr::com::quellor::navigation::Lifecycle {
public:
    using Interface = qz::iface::mgr::com::quellor::navigation::Lifecycle;

    // The controller is not owned; it outlives the proxy.
    LifecycleControllerProxy(const qz::core::ResourcesBinder& binder, Interface* controller);
    ~LifecycleControllerProxy() override;

    const char* getClientName() override;

    void GetVersion(Call<GetVersionRecord> call) override;
    void GetSystemVersion(Call<GetSystemVersionRecord> call) override;
    void GetNavigationVersion(Call<GetNavigationVersionRecord> call) override;
    void GetDBVersion(Call<GetDBVersionRecord> call) override;
    void Initialize(Call<InitializeRecord> call) override;
    void Stop(Call<StopRecord> call) override;
    void Restart(Call<RestartRecord> call) override;
    void RestoreFactorySettings(Call<RestoreFactorySettingsRecord> call) override;
    void ApplySettings(Call<ApplySettingsRecord> call) override;
    void RestoreDefaultSettings(Call<RestoreDefaultSettingsRecord> call) override;
    void ActivateLimitedMode(Call<ActivateLimitedModeRecord> call) override;
    void DeactivateLimitedMode(Call<DeactivateLimitedModeRecord> call) override;
    void SetLanguage(Call<SetLanguageRecord> call) override;
    void SetDisplayTimeOffset(Call<SetDisplayTimeOffsetRecord> call) override;
    void SetDistanceUnitSystem(Call<SetDistanceUnitSystemRecord> call) override;
    void SetDistanceUnit(Call<SetDistanceUnitRecord> call) override;
    void SetDateFormat(Call<SetDateFormatRecord> call) override;
    void SetTimeFormat(Call<SetTimeFormatRecord> call) override;
    void SetDefaultPosition(Call<SetDefaultPositionRecord> call) override;
    void ConfigureLightMode(Call<ConfigureLightModeRecord> call) override;
    void SetSystemPowerMode(Call<SetSystemPowerModeRecord> call) override;
    void SetTCUStatus(Call<SetTCUStatusRecord> call) override;
    void SetUserProfile(Call<SetUserProfileRecord> call) override;
    void CopyUserProfileToUser(Call<CopyUserProfileToUserRecord> call) override;
    void SetSystemState(Call<SetSystemStateRecord> call) override;
    void SetConfigItems(Call<SetConfigItemsRecord> call) override;
    void SetVehicleFuelType(Call<SetVehicleFuelTypeRecord> call) override;
    void SetVehicleModeType(Call<SetVehicleModeTypeRecord> call) override;
    void GetVehicleFuelType(Call<GetVehicleFuelTypeRecord> call) override;
    void GetVehicleModeType(Call<GetVehicleModeTypeRecord> call) override;
    void SetWindowMode(Call<SetWindowModeRecord> call) override;
    void GetWindowMode(Call<GetWindowModeRecord> call) override;
    void FCallConnectTest(Call<FCallConnectTestRecord> call) override;
    void signInNotifyWindowModeChange(Registration<NotifyWindowModeChangeRecord> registration) override;
    void signOutNotifyWindowModeChange(NotifyWindowModeChangeRecord* record) override;
    void signInStateOfOperation(Registration<StateOfOperationRecord> registration) override;
    void signOutStateOfOperation(StateOfOperationRecord* record) override;
    void signInConfigItemsToBeRegistered(Registration<ConfigItemsToBeRegisteredRecord> registration) override;
    void signOutConfigItemsToBeRegistered(ConfigItemsToBeRegisteredRecord* record) override;
    void signInConfigItems(Registration<ConfigItemsRecord> registration) override;
    void signOutConfigItems(ConfigItemsRecord* record) override;
    void signInSetConfigResult(Registration<SetConfigResultRecord> registration) override;
    void signOutSetConfigResult(SetConfigResultRecord* record) override;
    void signInSystemLanguageChanged(Registration<SystemLanguageChangedRecord> registration) override;
    void signOutSystemLanguageChanged(SystemLanguageChangedRecord* record) override;
    void signInDistanceUnitChanged(Registration<DistanceUnitChangedRecord> registration) override;
    void signOutDistanceUnitChanged(DistanceUnitChangedRecord* record) override;
    void signInDBVersion(Registration<DBVersionRecord> registration) override;
    void signOutDBVersion(DBVersionRecord* record) override;
    void signInNotifyMarket(Registration<NotifyMarketRecord> registration) override;
    void signOutNotifyMarket(NotifyMarketRecord* record) override;
    void signInNotifyIsEngineerMode(Registration<NotifyIsEngineerModeRecord> registration) override;
    void signOutNotifyIsEngineerMode(NotifyIsEngineerModeRecord* record) override;

private:
    Interface* const m_controller;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
