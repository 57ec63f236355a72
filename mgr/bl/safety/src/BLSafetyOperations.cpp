// The SafetyExtension operations and the settings of the safety controller.

#include "safety/BLSafetyController.h"

#include <string>

namespace bl {
namespace mgr {
namespace safety {

namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace Types = navigation::SafetyExtensionTypes;

// The events the HMI may clear besides the wrong-way warning: the roadside ones.
const std::uint32_t CLEARABLE_EVENTS = 4 | 8 | 16 | 32 | 64;
const std::uint32_t WRONGWAY_DRIVING = 1;

const char* text(bool value) { return value ? "true" : "false"; }

}  // namespace

BLSafetyController::Settings BLSafetyController::toInterface(
    const LocalSafetySettings::SafetySettings& s) {
    Settings out;
    out.junctionInformationEnabled = s.junctionInformationEnabled;
    out.schoolZoneInformationEnabled = s.schoolZoneInformationEnabled;
    out.DSSSIRBeaconInformationEnabled = s.DSSSIRBeaconInformationEnabled;
    out.curveInformationEnabled = s.curveInformationEnabled;
    out.wrongDirectionOnFreewayWarningEnabled = s.wrongDirectionOnFreewayWarningEnabled;
    out.frequentIncidentOccuranceSpotWarningEnabled = s.frequentIncidentOccuranceSpotWarningEnabled;
    out.showOneWaySignEnabled = s.showOneWaySignEnabled;
    out.railroadCrossingInformationEnabled =
        static_cast<Types::RailroadCrossingInformationMode>(s.railroadCrossingInformationEnabled);
    out.greetingAndDateEnabled = s.greetingAndDateEnabled;
    out.safeDrivingMessageEnabled = s.safeDrivingMessageEnabled;
    out.speedLimitReminderSettings.isSwitchOn = s.speedLimitReminderSettings.isSwitchOn;
    out.speedLimitReminderSettings.highwaySpeed =
        static_cast<std::uint32_t>(s.speedLimitReminderSettings.highwaySpeed);
    out.speedLimitReminderSettings.expresswaySpeed =
        static_cast<std::uint32_t>(s.speedLimitReminderSettings.expresswaySpeed);
    out.speedLimitReminderSettings.normalwaySpeed =
        static_cast<std::uint32_t>(s.speedLimitReminderSettings.normalwaySpeed);
    return out;
}

LocalSafetySettings::SafetySettings BLSafetyController::fromInterface(const Settings& s) {
    LocalSafetySettings::SafetySettings out;
    out.junctionInformationEnabled = s.junctionInformationEnabled;
    out.schoolZoneInformationEnabled = s.schoolZoneInformationEnabled;
    out.DSSSIRBeaconInformationEnabled = s.DSSSIRBeaconInformationEnabled;
    out.curveInformationEnabled = s.curveInformationEnabled;
    out.wrongDirectionOnFreewayWarningEnabled = s.wrongDirectionOnFreewayWarningEnabled;
    out.frequentIncidentOccuranceSpotWarningEnabled = s.frequentIncidentOccuranceSpotWarningEnabled;
    out.showOneWaySignEnabled = s.showOneWaySignEnabled;
    out.railroadCrossingInformationEnabled =
        static_cast<std::int32_t>(s.railroadCrossingInformationEnabled);
    out.greetingAndDateEnabled = s.greetingAndDateEnabled;
    out.safeDrivingMessageEnabled = s.safeDrivingMessageEnabled;
    out.speedLimitReminderSettings.isSwitchOn = s.speedLimitReminderSettings.isSwitchOn;
    out.speedLimitReminderSettings.highwaySpeed =
        static_cast<std::int32_t>(s.speedLimitReminderSettings.highwaySpeed);
    out.speedLimitReminderSettings.expresswaySpeed =
        static_cast<std::int32_t>(s.speedLimitReminderSettings.expresswaySpeed);
    out.speedLimitReminderSettings.normalwaySpeed =
        static_cast<std::int32_t>(s.speedLimitReminderSettings.normalwaySpeed);
    return out;
}

void BLSafetyController::publishSettings() {
    setAttributeSafetySettings({toInterface(m_localSettings.safetySettings)});
}

void BLSafetyController::publishEvents() {
    setAttributeSafeDrivingEventFlags({m_safeDrivingEventFlags});
}

// -- SafetyExtension ------------------------------------------------------------------------

void BLSafetyController::clearEvents(std::uint32_t flags) {
    if ((flags & WRONGWAY_DRIVING) != 0) {
        if (wrongWayEnabled()) {
            m_log.warn("the wrong-way warning is cancelled by the HMI");
            m_wrongWayCancelled = true;
            m_wrongWay->process(WrongWayDetectionStateHolder::EvtCancel);
        } else {
            m_log.error("Cancel WWD, but WWD is not enabled");
        }
    }
    const std::uint32_t before = m_safeDrivingEventFlags;
    m_safeDrivingEventFlags &= ~(flags & CLEARABLE_EVENTS);
    // The HMI would otherwise go on showing the events it cleared.
    if (m_safeDrivingEventFlags != before) publishEvents();
}

void BLSafetyController::ClearSafeDrivingEventFlag(Call<ClearSafeDrivingEventFlagRecord> call) {
    clearEvents(static_cast<std::uint32_t>(call->m_Argument.flag));
    qz::comm::succeedCallNoResult(call);
}

void BLSafetyController::ClearSafeDrivingEventFlags(Call<ClearSafeDrivingEventFlagsRecord> call) {
    clearEvents(call->m_Argument.flags);
    qz::comm::succeedCallNoResult(call);
}

void BLSafetyController::UpdateSettings(Call<UpdateSettingsRecord> call) {
    const Settings& settings = call->m_Argument.settings;
    m_log.debug(
        "SafetyCtrl: receive UpdateSettings call, \njunction: %s\nschool zone: %s\nDSSSIRBeacon: "
        "%s\ncurve: %s\nWWD warning: %s\nFIOS Warning: %s\none way sign: %s\nrail road "
        "crossing: %d\ngreeting and date: %s\nsafe driving message: %s\n",
        text(settings.junctionInformationEnabled), text(settings.schoolZoneInformationEnabled),
        text(settings.DSSSIRBeaconInformationEnabled), text(settings.curveInformationEnabled),
        text(settings.wrongDirectionOnFreewayWarningEnabled),
        text(settings.frequentIncidentOccuranceSpotWarningEnabled),
        text(settings.showOneWaySignEnabled),
        static_cast<int>(settings.railroadCrossingInformationEnabled),
        text(settings.greetingAndDateEnabled), text(settings.safeDrivingMessageEnabled));
    const Settings current = toInterface(m_localSettings.safetySettings);
    if (settings == current) {
        qz::comm::succeedCallNoResult(call);
        return;
    }
    const bool wasOn = current.wrongDirectionOnFreewayWarningEnabled;
    const bool on = settings.wrongDirectionOnFreewayWarningEnabled;
    if (wasOn && !on) {
        m_log.warn("the wrong-way warning is switched off by the HMI");
        m_wrongWay->process(WrongWayDetectionStateHolder::EvtResetIdle);
    }
    if (wasOn != on) m_wrongWayArmed = wasOn;
    if (current.speedLimitReminderSettings.isSwitchOn && !settings.speedLimitReminderSettings.isSwitchOn)
        m_log.warn("the speed limit reminder is switched off by the HMI");
    m_log.debug("m_localSettings.safetySettings.m_safeDrivingMessageEnabled:%d",
                current.safeDrivingMessageEnabled ? 1 : 0);
    m_log.debug("call.getArgument().m_settings.m_safeDrivingMessageEnabled:%d",
                settings.safeDrivingMessageEnabled ? 1 : 0);
    m_localSettings.safetySettings = fromInterface(settings);
    m_settingsChanged = true;
    qz::comm::succeedCallNoResult(call);
}

// Neither switch has an effect of its own; that the HMI asked is logged all the same.
void BLSafetyController::SetDangerWarningOnOrOff(Call<SetDangerWarningOnOrOffRecord> call) {
    m_log.warn("the HMI switches the danger warnings %s", call->m_Argument.isDangerWarningOn ? "on" : "off");
    qz::comm::succeedCallNoResult(call);
}

void BLSafetyController::SetSafetyAlertsOnOrOff(Call<SetSafetyAlertsOnOrOffRecord> call) {
    m_log.warn("the HMI switches the safety alerts %s", call->m_Argument.isSafetyAlertsOn ? "on" : "off");
    qz::comm::succeedCallNoResult(call);
}

// -- Settings -------------------------------------------------------------------------------

void BLSafetyController::applySettings(std::int32_t force) {
    if (!m_settingsChanged && force == 0) return;
    publishSettings();
    requestWrite();
    m_settingsChanged = false;
    const auto& reminder = m_localSettings.safetySettings.speedLimitReminderSettings;
    m_speedWarning.setSpeedLimits(static_cast<std::uint32_t>(reminder.highwaySpeed),
                                  static_cast<std::uint32_t>(reminder.expresswaySpeed),
                                  static_cast<std::uint32_t>(reminder.normalwaySpeed));
    if (reminder.isSwitchOn) {
        m_speedWarning.startOverSpeedWarning();
    } else {
        m_speedWarning.stopOverSpeedWarning();
    }
}

void BLSafetyController::resetOperation(std::int32_t resetType) {
    m_log.debug("resetOperation: %d", resetType);
    if (resetType != 0 && resetType != 3) return;
    m_localSettings.resetToDefaults();
    m_settingsChanged = true;
    applySettings(0);
}

void BLSafetyController::executePersistSettings() {
    m_log.debug("BLSafetyController::executePersistSettings");
    requestWrite();
}

}  // namespace safety
}  // namespace mgr
}  // namespace bl
