// The Lifecycle interface of the lifecycle controller: what each call does and how it is
// answered, and the six attributes with values.

#include "lifecycle/BLLifecycleController.h"

#include "lifecycle/LifecycleOperationState.h"

#include <vector>

namespace bl {
namespace mgr {
namespace lcm {

namespace {

const char* const SYSTEM_VERSION = "remotes/origin/dev/for_target";

template <class Record>
void answer(const qz::comm::InterfaceBase::Call<Record>& call) {
    qz::comm::succeedCallNoResult(call);
}

}  // namespace

template <class Record>
void BLLifecycleController::applySetting(const Call<Record>& call, const char* name, int32_t value,
                                         void (BLConfigurationProviderImpl::*setter)(int32_t)) {
    m_log.debug("%s: %d", name, value);
    (this->*setter)(value);
    answer(call);
}

void BLLifecycleController::GetVersion(Call<GetVersionRecord> call) {
    m_log.debug("GetVersion not implemented");
    answer(call);
}

void BLLifecycleController::GetSystemVersion(Call<GetSystemVersionRecord> call) {
    m_log.debug("GIT_TAG:%s", SYSTEM_VERSION);
    call->m_Result.SystemVersion = SYSTEM_VERSION;
    answer(call);
}

void BLLifecycleController::GetNavigationVersion(Call<GetNavigationVersionRecord> call) {
    m_log.debug("GetNavigationVersion not implemented");
    answer(call);
}

void BLLifecycleController::GetDBVersion(Call<GetDBVersionRecord> call) {
    m_log.debug("Call<GetDBVersion> received");
    if (m_configuration != nullptr) m_configuration->GetNDSDBInfo(nullptr);
    answer(call);
}

void BLLifecycleController::Initialize(Call<InitializeRecord> call) {
    m_log.debug("Call<Initialize> received");
    sendNaviStartState();
    initialize(call->m_Argument.configurationInfos);
    answer(call);
}

void BLLifecycleController::Stop(Call<StopRecord> call) {
    requestStop();
    answer(call);
}

void BLLifecycleController::Restart(Call<RestartRecord> call) {
    requestRestart(call->m_Argument.configurationInfos);
    answer(call);
}

void BLLifecycleController::RestoreFactorySettings(Call<RestoreFactorySettingsRecord> call) {
    restoreFactorySettings(call);
}

void BLLifecycleController::ApplySettings(Call<ApplySettingsRecord> call) {
    m_log.debug("ApplySettings");
    m_clients.forEachClient([](ILifecycleClient& client) { client.applySettings(0); });
    answer(call);
}

void BLLifecycleController::RestoreDefaultSettings(Call<RestoreDefaultSettingsRecord> call) {
    restoreDefaultSettings(call);
}

void BLLifecycleController::ActivateLimitedMode(Call<ActivateLimitedModeRecord> call) {
    const std::vector<ILifecycleClient::RequiredFeature>& features =
        call->m_Argument.requiredFeatures;
    m_log.debug("Sending ActivateLimitedMode to all clients, type: %zu", features.size());
    const bool active = true;
    m_clients.forEachClient(
        [&](ILifecycleClient& client) { client.setLimitedMode(active, features); });
    answer(call);
}

void BLLifecycleController::DeactivateLimitedMode(Call<DeactivateLimitedModeRecord> call) {
    m_log.debug("Sending DeactivateLimitedMode to all clients");
    const bool active = false;
    const std::vector<ILifecycleClient::RequiredFeature> none;
    m_clients.forEachClient([&](ILifecycleClient& client) { client.setLimitedMode(active, none); });
    answer(call);
}

void BLLifecycleController::SetLanguage(Call<SetLanguageRecord> call) {
    const int32_t state = getSystemState();
    if (state != OPERATION_STATE_UP) {
        m_log.error("got SetLanguage but system is in: %d", state);
        qz::comm::failCall(call);
        return;
    }
    answer(call);
}

void BLLifecycleController::SetDisplayTimeOffset(Call<SetDisplayTimeOffsetRecord> call) {
    applySetting(call, "SetDisplayTimeOffset", call->m_Argument.displayTimeOffset,
                 &BLConfigurationProviderImpl::setDisplayTimeOffset);
}

void BLLifecycleController::SetDistanceUnitSystem(Call<SetDistanceUnitSystemRecord> call) {
    applySetting(call, "SetDistanceUnitSystem", static_cast<int32_t>(call->m_Argument.unitSystem),
                 &BLConfigurationProviderImpl::setDistanceUnitSystem);
}

void BLLifecycleController::SetDistanceUnit(Call<SetDistanceUnitRecord> call) {
    applySetting(call, "SetDistanceUnit", static_cast<int32_t>(call->m_Argument.distanceUnit),
                 &BLConfigurationProviderImpl::setDistanceUnit);
}

void BLLifecycleController::SetDateFormat(Call<SetDateFormatRecord> call) {
    applySetting(call, "SetDateFormat", static_cast<int32_t>(call->m_Argument.dateFormat),
                 &BLConfigurationProviderImpl::setDateFormat);
}

void BLLifecycleController::SetTimeFormat(Call<SetTimeFormatRecord> call) {
    applySetting(call, "SetTimeFormat", static_cast<int32_t>(call->m_Argument.timeFormat),
                 &BLConfigurationProviderImpl::setTimeFormat);
}

void BLLifecycleController::ConfigureLightMode(Call<ConfigureLightModeRecord> call) {
    applySetting(call, "ConfigureLightMode", static_cast<int32_t>(call->m_Argument.lightMode),
                 &BLConfigurationProviderImpl::setLightMode);
}

// Operations the BL does not carry out answer with an error (not the base's not-processed
// answer), so that callers can tell them from done work and from a dropped call.
#define LCM_NOT_IMPLEMENTED(Operation)                                    \
    void BLLifecycleController::Operation(Call<Operation##Record> call) { \
        logNotServed("ERROR: " #Operation " not implemented");            \
        qz::comm::failCall(call);                                         \
    }
LCM_NOT_IMPLEMENTED(SetDefaultPosition)
LCM_NOT_IMPLEMENTED(SetSystemPowerMode)
LCM_NOT_IMPLEMENTED(SetTCUStatus)
LCM_NOT_IMPLEMENTED(CopyUserProfileToUser)
LCM_NOT_IMPLEMENTED(SetSystemState)
LCM_NOT_IMPLEMENTED(SetConfigItems)
#undef LCM_NOT_IMPLEMENTED

void BLLifecycleController::SetUserProfile(Call<SetUserProfileRecord> call) {
    if (getSystemState() != OPERATION_STATE_UP) {
        m_log.error("got SetUserProfile but system is in: %d", getSystemState());
        qz::comm::failCall(call);
        return;
    }
    setUserProfile(static_cast<int32_t>(call->m_Argument.userProfile));
    answer(call);
}

void BLLifecycleController::SetVehicleFuelType(Call<SetVehicleFuelTypeRecord> call) {
    applySetting(call, "SetVehicleFuelType", static_cast<int32_t>(call->m_Argument.vehicleFuelType),
                 &BLConfigurationProviderImpl::setVehicleFuelType);
}

void BLLifecycleController::SetVehicleModeType(Call<SetVehicleModeTypeRecord> call) {
    applySetting(call, "SetVehicleModeType", static_cast<int32_t>(call->m_Argument.vehicleModeType),
                 &BLConfigurationProviderImpl::setVehicleModeType);
}

void BLLifecycleController::GetVehicleFuelType(Call<GetVehicleFuelTypeRecord> call) {
    const int32_t value = getVehicleFuelType();
    m_log.debug("GetVehicleFuelType: %d", value);
    call->m_Result.vehicleFuelType =
        static_cast<decltype(call->m_Result.vehicleFuelType)>(value);
    answer(call);
}

void BLLifecycleController::GetVehicleModeType(Call<GetVehicleModeTypeRecord> call) {
    const int32_t value = getVehicleModeType();
    m_log.debug("GetVehicleModeType: %d", value);
    call->m_Result.vehicleModeType =
        static_cast<decltype(call->m_Result.vehicleModeType)>(value);
    answer(call);
}

// Window modes are not served: the generated base answers them not processed, so that the
// caller is told instead of waiting for ever.

void BLLifecycleController::FCallConnectTest(Call<FCallConnectTestRecord> call) {
    m_log.debug("FCallConnectTest called");
    answer(call);
}

void BLLifecycleController::logNotServed(const char* line) { m_log.debug("%s", line); }

void BLLifecycleController::deliverSystemLanguageChanged(int32_t languageCode) {
    SystemLanguageChangedRecord::status_type status;
    status.LanguageCode = static_cast<decltype(status.LanguageCode)>(languageCode);
    setAttributeSystemLanguageChanged(status);
}

void BLLifecycleController::deliverDistanceUnitChanged(uint32_t distanceUnit) {
    DistanceUnitChangedRecord::status_type status;
    status.distanceUnit = static_cast<decltype(status.distanceUnit)>(distanceUnit);
    setAttributeDistanceUnitChanged(status);
}

void BLLifecycleController::deliverNotifyMarket(int32_t market) {
    NotifyMarketRecord::status_type status;
    status.market = static_cast<decltype(status.market)>(market);
    setAttributeNotifyMarket(status);
}

void BLLifecycleController::onGetNDSDBInfo(
    const std::vector<qz::sdk::com::quellor::pellium::common::NDSDBInfo>& infos) {
    // The last flagged database, else the first one, else nothing.
    qz::sdk::com::quellor::pellium::common::NDSDBInfo chosen;
    if (!infos.empty()) chosen = infos.front();
    for (const auto& info : infos) {
        if ((info.m_Flags & 1u) != 0) chosen = info;
    }
    DBVersionRecord::status_type status;
    status.DBVersion = chosen.m_Text + " " + std::to_string(chosen.m_Number);
    m_log.debug("DBVersion = %s", status.DBVersion.c_str());
    setAttributeDBVersion(status);
}

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
