#include "mainmanager/LifecycleControllerProxy.h"

namespace bl {
namespace mgr {
namespace main {

LifecycleControllerProxy::LifecycleControllerProxy(const qz::core::ResourcesBinder& binder,
                                                   Interface* controller)
    : Callback(binder.getModel(), binder.getAgent()), m_controller(controller) {}

LifecycleControllerProxy::~LifecycleControllerProxy() = default;

const char* LifecycleControllerProxy::getClientName() { return "LifecycleControllerProxy"; }

void LifecycleControllerProxy::GetVersion(Call<GetVersionRecord> call) { pass<GetVersionOperation>(*m_controller, call); }
void LifecycleControllerProxy::GetSystemVersion(Call<GetSystemVersionRecord> call) { pass<GetSystemVersionOperation>(*m_controller, call); }
void LifecycleControllerProxy::GetNavigationVersion(Call<GetNavigationVersionRecord> call) { pass<GetNavigationVersionOperation>(*m_controller, call); }
void LifecycleControllerProxy::GetDBVersion(Call<GetDBVersionRecord> call) { pass<GetDBVersionOperation>(*m_controller, call); }
void LifecycleControllerProxy::Initialize(Call<InitializeRecord> call) { pass<InitializeOperation>(*m_controller, call); }
void LifecycleControllerProxy::Stop(Call<StopRecord> call) { pass<StopOperation>(*m_controller, call); }
void LifecycleControllerProxy::Restart(Call<RestartRecord> call) { pass<RestartOperation>(*m_controller, call); }
void LifecycleControllerProxy::RestoreFactorySettings(Call<RestoreFactorySettingsRecord> call) { pass<RestoreFactorySettingsOperation>(*m_controller, call); }
void LifecycleControllerProxy::ApplySettings(Call<ApplySettingsRecord> call) { pass<ApplySettingsOperation>(*m_controller, call); }
void LifecycleControllerProxy::RestoreDefaultSettings(Call<RestoreDefaultSettingsRecord> call) { pass<RestoreDefaultSettingsOperation>(*m_controller, call); }
void LifecycleControllerProxy::ActivateLimitedMode(Call<ActivateLimitedModeRecord> call) { pass<ActivateLimitedModeOperation>(*m_controller, call); }
void LifecycleControllerProxy::DeactivateLimitedMode(Call<DeactivateLimitedModeRecord> call) { pass<DeactivateLimitedModeOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetLanguage(Call<SetLanguageRecord> call) { pass<SetLanguageOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetDisplayTimeOffset(Call<SetDisplayTimeOffsetRecord> call) { pass<SetDisplayTimeOffsetOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetDistanceUnitSystem(Call<SetDistanceUnitSystemRecord> call) { pass<SetDistanceUnitSystemOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetDistanceUnit(Call<SetDistanceUnitRecord> call) { pass<SetDistanceUnitOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetDateFormat(Call<SetDateFormatRecord> call) { pass<SetDateFormatOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetTimeFormat(Call<SetTimeFormatRecord> call) { pass<SetTimeFormatOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetDefaultPosition(Call<SetDefaultPositionRecord> call) { pass<SetDefaultPositionOperation>(*m_controller, call); }
void LifecycleControllerProxy::ConfigureLightMode(Call<ConfigureLightModeRecord> call) { pass<ConfigureLightModeOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetSystemPowerMode(Call<SetSystemPowerModeRecord> call) { pass<SetSystemPowerModeOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetTCUStatus(Call<SetTCUStatusRecord> call) { pass<SetTCUStatusOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetUserProfile(Call<SetUserProfileRecord> call) { pass<SetUserProfileOperation>(*m_controller, call); }
void LifecycleControllerProxy::CopyUserProfileToUser(Call<CopyUserProfileToUserRecord> call) { pass<CopyUserProfileToUserOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetSystemState(Call<SetSystemStateRecord> call) { pass<SetSystemStateOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetConfigItems(Call<SetConfigItemsRecord> call) { pass<SetConfigItemsOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetVehicleFuelType(Call<SetVehicleFuelTypeRecord> call) { pass<SetVehicleFuelTypeOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetVehicleModeType(Call<SetVehicleModeTypeRecord> call) { pass<SetVehicleModeTypeOperation>(*m_controller, call); }
void LifecycleControllerProxy::GetVehicleFuelType(Call<GetVehicleFuelTypeRecord> call) { pass<GetVehicleFuelTypeOperation>(*m_controller, call); }
void LifecycleControllerProxy::GetVehicleModeType(Call<GetVehicleModeTypeRecord> call) { pass<GetVehicleModeTypeOperation>(*m_controller, call); }
void LifecycleControllerProxy::SetWindowMode(Call<SetWindowModeRecord> call) { pass<SetWindowModeOperation>(*m_controller, call); }
void LifecycleControllerProxy::GetWindowMode(Call<GetWindowModeRecord> call) { pass<GetWindowModeOperation>(*m_controller, call); }
void LifecycleControllerProxy::FCallConnectTest(Call<FCallConnectTestRecord> call) { pass<FCallConnectTestOperation>(*m_controller, call); }
void LifecycleControllerProxy::signInNotifyWindowModeChange(Registration<NotifyWindowModeChangeRecord> registration) {
    passSignIn<NotifyWindowModeChangeAttribute>(*m_controller, registration);
}
void LifecycleControllerProxy::signOutNotifyWindowModeChange(NotifyWindowModeChangeRecord* record) {
    passSignOut<NotifyWindowModeChangeAttribute>(*m_controller, record);
}
void LifecycleControllerProxy::signInStateOfOperation(Registration<StateOfOperationRecord> registration) {
    passSignIn<StateOfOperationAttribute>(*m_controller, registration);
}
void LifecycleControllerProxy::signOutStateOfOperation(StateOfOperationRecord* record) {
    passSignOut<StateOfOperationAttribute>(*m_controller, record);
}
void LifecycleControllerProxy::signInConfigItemsToBeRegistered(Registration<ConfigItemsToBeRegisteredRecord> registration) {
    passSignIn<ConfigItemsToBeRegisteredAttribute>(*m_controller, registration);
}
void LifecycleControllerProxy::signOutConfigItemsToBeRegistered(ConfigItemsToBeRegisteredRecord* record) {
    passSignOut<ConfigItemsToBeRegisteredAttribute>(*m_controller, record);
}
void LifecycleControllerProxy::signInConfigItems(Registration<ConfigItemsRecord> registration) {
    passSignIn<ConfigItemsAttribute>(*m_controller, registration);
}
void LifecycleControllerProxy::signOutConfigItems(ConfigItemsRecord* record) {
    passSignOut<ConfigItemsAttribute>(*m_controller, record);
}
void LifecycleControllerProxy::signInSetConfigResult(Registration<SetConfigResultRecord> registration) {
    passSignIn<SetConfigResultAttribute>(*m_controller, registration);
}
void LifecycleControllerProxy::signOutSetConfigResult(SetConfigResultRecord* record) {
    passSignOut<SetConfigResultAttribute>(*m_controller, record);
}
void LifecycleControllerProxy::signInSystemLanguageChanged(Registration<SystemLanguageChangedRecord> registration) {
    passSignIn<SystemLanguageChangedAttribute>(*m_controller, registration);
}
void LifecycleControllerProxy::signOutSystemLanguageChanged(SystemLanguageChangedRecord* record) {
    passSignOut<SystemLanguageChangedAttribute>(*m_controller, record);
}
void LifecycleControllerProxy::signInDistanceUnitChanged(Registration<DistanceUnitChangedRecord> registration) {
    passSignIn<DistanceUnitChangedAttribute>(*m_controller, registration);
}
void LifecycleControllerProxy::signOutDistanceUnitChanged(DistanceUnitChangedRecord* record) {
    passSignOut<DistanceUnitChangedAttribute>(*m_controller, record);
}
void LifecycleControllerProxy::signInDBVersion(Registration<DBVersionRecord> registration) {
    passSignIn<DBVersionAttribute>(*m_controller, registration);
}
void LifecycleControllerProxy::signOutDBVersion(DBVersionRecord* record) {
    passSignOut<DBVersionAttribute>(*m_controller, record);
}
void LifecycleControllerProxy::signInNotifyMarket(Registration<NotifyMarketRecord> registration) {
    passSignIn<NotifyMarketAttribute>(*m_controller, registration);
}
void LifecycleControllerProxy::signOutNotifyMarket(NotifyMarketRecord* record) {
    passSignOut<NotifyMarketAttribute>(*m_controller, record);
}
void LifecycleControllerProxy::signInNotifyIsEngineerMode(Registration<NotifyIsEngineerModeRecord> registration) {
    passSignIn<NotifyIsEngineerModeAttribute>(*m_controller, registration);
}
void LifecycleControllerProxy::signOutNotifyIsEngineerMode(NotifyIsEngineerModeRecord* record) {
    passSignOut<NotifyIsEngineerModeAttribute>(*m_controller, record);
}

}  // namespace main
}  // namespace mgr
}  // namespace bl
