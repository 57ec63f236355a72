// The SafetyExtension operations and the settings of the safety controller.

#include "safety/BLSafetyController.h"

#include "config/Configuration.h"
#include "strings/StringUtils.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {
namespace safety {

namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace Types = navigation::SafetyExtensionTypes;

// The events the HMI may clear besides the wrong-way warning: the roadside ones.
const std::uint32_t CLEARABLE_EVENTS = 4 | 8 | 16 | 32 | 64;
// This bit is not part of CLEARABLE_EVENTS: a request to clear it is turned into a cancel event
// for the wrong-way state machine, and the mask in clearEvents leaves the stored bit alone.
const std::uint32_t WRONGWAY_DRIVING = 1;

const char* text(bool value) { return value ? "true" : "false"; }

}  // namespace

// Copies field by field and must stay the mirror of fromInterface. UpdateSettings compares in the
// interface form and stores through fromInterface, so a field added to one side alone would go
// unnoticed or be lost.
BLSafetyController::Settings BLSafetyController::toInterface(
    const LocalSafetySettings::SafetySettings& s) {
    Settings out;
    out.m_junctionInformationEnabled = s.junctionInformationEnabled;
    out.m_schoolZoneInformationEnabled = s.schoolZoneInformationEnabled;
    out.m_DSSSIRBeaconInformationEnabled = s.DSSSIRBeaconInformationEnabled;
    out.m_curveInformationEnabled = s.curveInformationEnabled;
    out.m_wrongDirectionOnFreewayWarningEnabled = s.wrongDirectionOnFreewayWarningEnabled;
    out.m_frequentIncidentOccuranceSpotWarningEnabled = s.frequentIncidentOccuranceSpotWarningEnabled;
    out.m_showOneWaySignEnabled = s.showOneWaySignEnabled;
    // The stored number is cast without a range check, so a value outside the enumeration is
    // passed on as it is.
    out.m_railroadCrossingInformationEnabled =
        static_cast<Types::RailroadCrossingInformationMode>(s.railroadCrossingInformationEnabled);
    out.m_greetingAndDateEnabled = s.greetingAndDateEnabled;
    out.m_safeDrivingMessageEnabled = s.safeDrivingMessageEnabled;
    out.m_speedLimitReminderSettings.m_isSwitchOn = s.speedLimitReminderSettings.isSwitchOn;
    out.m_speedLimitReminderSettings.m_highwaySpeed =
        static_cast<std::uint32_t>(s.speedLimitReminderSettings.highwaySpeed);
    out.m_speedLimitReminderSettings.m_expresswaySpeed =
        static_cast<std::uint32_t>(s.speedLimitReminderSettings.expresswaySpeed);
    out.m_speedLimitReminderSettings.m_normalwaySpeed =
        static_cast<std::uint32_t>(s.speedLimitReminderSettings.normalwaySpeed);
    return out;
}

// Starts from a fresh object, not from the stored settings: a field that is not copied here loses
// its stored value with the next UpdateSettings.
LocalSafetySettings::SafetySettings BLSafetyController::fromInterface(const Settings& s) {
    LocalSafetySettings::SafetySettings out;
    out.junctionInformationEnabled = s.m_junctionInformationEnabled;
    out.schoolZoneInformationEnabled = s.m_schoolZoneInformationEnabled;
    out.DSSSIRBeaconInformationEnabled = s.m_DSSSIRBeaconInformationEnabled;
    out.curveInformationEnabled = s.m_curveInformationEnabled;
    out.wrongDirectionOnFreewayWarningEnabled = s.m_wrongDirectionOnFreewayWarningEnabled;
    out.frequentIncidentOccuranceSpotWarningEnabled = s.m_frequentIncidentOccuranceSpotWarningEnabled;
    out.showOneWaySignEnabled = s.m_showOneWaySignEnabled;
    out.railroadCrossingInformationEnabled =
        static_cast<std::int32_t>(s.m_railroadCrossingInformationEnabled);
    out.greetingAndDateEnabled = s.m_greetingAndDateEnabled;
    out.safeDrivingMessageEnabled = s.m_safeDrivingMessageEnabled;
    out.speedLimitReminderSettings.isSwitchOn = s.m_speedLimitReminderSettings.m_isSwitchOn;
    out.speedLimitReminderSettings.highwaySpeed =
        static_cast<std::int32_t>(s.m_speedLimitReminderSettings.m_highwaySpeed);
    out.speedLimitReminderSettings.expresswaySpeed =
        static_cast<std::int32_t>(s.m_speedLimitReminderSettings.m_expresswaySpeed);
    out.speedLimitReminderSettings.normalwaySpeed =
        static_cast<std::int32_t>(s.m_speedLimitReminderSettings.m_normalwaySpeed);
    return out;
}

// Pushes what is stored at this moment, whether it changed or not; the check for a change is made
// in applySettings.
void BLSafetyController::publishSettings() {
    setAttributeSafetySettings({toInterface(m_localSettings.safetySettings)});
}

// Pushes the stored set. The debug command sets the same attribute directly when it wants to show
// flags without storing them.
void BLSafetyController::publishEvents() {
    setAttributeSafeDrivingEventFlags({m_safeDrivingEventFlags});
}

// -- SafetyExtension ------------------------------------------------------------------------

void BLSafetyController::clearEvents(std::uint32_t flags) {
    // The wrong-way bit and the roadside bits are handled separately. With 13 stored (1, 4 and 8)
    // and flags 5 (1 and 4), the wrong-way warning is cancelled and the mask below removes just
    // the 4, which leaves 9 if the cancel itself does not touch the set.
    if ((flags & WRONGWAY_DRIVING) != 0) {
        if (wrongWayEnabled()) {
            m_log.debug("the wrong-way warning is cancelled by the HMI");
            // Set before the event is processed, so that code run by the state machine already
            // finds the cancel recorded.
            m_wrongWayCancelled = true;
            m_wrongWay->process(WrongWayDetectionStateHolder::EvtCancel);
        } else {
            m_log.error("Cancel WWD, but WWD is not enabled");
        }
    }
    // Not pushed: the HMI that cleared them knows, the others see it with the next push.
    m_safeDrivingEventFlags &= ~(flags & CLEARABLE_EVENTS);
}

void BLSafetyController::ClearSafeDrivingEventFlag(Call<ClearSafeDrivingEventFlagRecord> call) {
    // The enumerator's value serves as the bit mask, so clearing one flag takes the same path as
    // clearing a set. The call succeeds even if the wrong-way warning was not enabled and its
    // cancel was merely logged.
    clearEvents(static_cast<std::uint32_t>(call->getArgument().m_flag));
    qz::comm::succeedCallNoResult(call);
}

void BLSafetyController::ClearSafeDrivingEventFlags(Call<ClearSafeDrivingEventFlagsRecord> call) {
    clearEvents(call->getArgument().m_flags);
    qz::comm::succeedCallNoResult(call);
}

void BLSafetyController::UpdateSettings(Call<UpdateSettingsRecord> call) {
    const Settings& settings = call->getArgument().m_settings;
    m_log.debug(
        "SafetyCtrl: receive UpdateSettings call, \njunction: %s\nschool zone: %s\nDSSSIRBeacon: "
        "%s\ncurve: %s\nWWD warning: %s\nFIOS Warning: %s\none way sign: %s\nrail road "
        "crossing: %d\ngreeting and date: %s\nsafe driving message: %s\n",
        text(settings.m_junctionInformationEnabled), text(settings.m_schoolZoneInformationEnabled),
        text(settings.m_DSSSIRBeaconInformationEnabled), text(settings.m_curveInformationEnabled),
        text(settings.m_wrongDirectionOnFreewayWarningEnabled),
        text(settings.m_frequentIncidentOccuranceSpotWarningEnabled),
        text(settings.m_showOneWaySignEnabled),
        static_cast<int>(settings.m_railroadCrossingInformationEnabled),
        text(settings.m_greetingAndDateEnabled), text(settings.m_safeDrivingMessageEnabled));
    // A converted copy of the old settings, so the comparisons below see both sides in the same
    // type.
    const Settings current = toInterface(m_localSettings.safetySettings);
    // Equal settings are answered at once without raising m_settingsChanged, which spares a push
    // and a write in the next applySettings.
    if (settings == current) {
        qz::comm::succeedCallNoResult(call);
        return;
    }
    const bool wasOn = current.m_wrongDirectionOnFreewayWarningEnabled;
    const bool on = settings.m_wrongDirectionOnFreewayWarningEnabled;
    // Switching the warning off while it may be running has to bring the state machine back to
    // idle; staying off or switching on sends no event from here.
    if (wasOn && !on) {
        m_log.debug("the wrong-way warning is switched off by the HMI");
        m_wrongWay->process(WrongWayDetectionStateHolder::EvtResetIdle);
    }
    if (wasOn != on) m_wrongWayArmed = wasOn;
    // This is logged only. The reminder itself is stopped in applySettings, which reads the switch
    // from the stored settings.
    if (current.m_speedLimitReminderSettings.m_isSwitchOn && !settings.m_speedLimitReminderSettings.m_isSwitchOn)
        m_log.debug("the speed limit reminder is switched off by the HMI");
    m_log.debug("m_localSettings.safetySettings.m_safeDrivingMessageEnabled:%d",
                current.m_safeDrivingMessageEnabled ? 1 : 0);
    m_log.debug("call.getArgument().m_settings.m_safeDrivingMessageEnabled:%d",
                settings.m_safeDrivingMessageEnabled ? 1 : 0);
    // The new settings are just stored and marked here. Pushing them, requesting the write and
    // handing the speed limits on wait until applySettings sees the mark.
    m_localSettings.safetySettings = fromInterface(settings);
    m_settingsChanged = true;
    qz::comm::succeedCallNoResult(call);
}

// Neither switch has an effect of its own; that the HMI asked is logged all the same.
void BLSafetyController::SetDangerWarningOnOrOff(Call<SetDangerWarningOnOrOffRecord> call) {
    m_log.debug("the HMI switches the danger warnings %s", call->getArgument().m_isDangerWarningOn ? "on" : "off");
    qz::comm::succeedCallNoResult(call);
}

void BLSafetyController::SetSafetyAlertsOnOrOff(Call<SetSafetyAlertsOnOrOffRecord> call) {
    m_log.debug("the HMI switches the safety alerts %s", call->getArgument().m_isSafetyAlertsOn ? "on" : "off");
    qz::comm::succeedCallNoResult(call);
}

// -- Settings -------------------------------------------------------------------------------

void BLSafetyController::applySettings(std::int32_t force) {
    // A force other than 0 runs all the steps although nothing changed, for example to hand the
    // stored limits to m_speedWarning.
    if (!m_settingsChanged && force == 0) return;
    publishSettings();
    requestWrite();
    m_settingsChanged = false;
    // Read from the stored settings. The limits are handed over before the start below, so that
    // the warning does not begin with the previous ones.
    const auto& reminder = m_localSettings.safetySettings.speedLimitReminderSettings;
    m_speedWarning.setSpeedLimits(static_cast<std::uint32_t>(reminder.highwaySpeed),
                                  static_cast<std::uint32_t>(reminder.expresswaySpeed),
                                  static_cast<std::uint32_t>(reminder.normalwaySpeed));
    // Start or stop is called on each pass that gets here, not just when the switch changed.
    if (reminder.isSwitchOn) {
        m_speedWarning.startOverSpeedWarning();
    } else {
        m_speedWarning.stopOverSpeedWarning();
    }
}

void BLSafetyController::resetOperation(std::int32_t resetType) {
    m_log.debug("resetOperation: %d", resetType);
    // Types 0 and 3 restore the defaults; other types are logged and change nothing.
    if (resetType != 0 && resetType != 3) return;
    m_localSettings.resetToDefaults();
    // Without this mark applySettings(0) would return at its first check, and the defaults would
    // be neither pushed nor written.
    m_settingsChanged = true;
    applySettings(0);
}

void BLSafetyController::executePersistSettings() {
    m_log.debug("BLSafetyController::executePersistSettings");
    // Asks for the write without pushing and leaves m_settingsChanged as it was, so a waiting
    // change is still published by the next applySettings.
    requestWrite();
}

}  // namespace safety
}  // namespace mgr
}  // namespace bl

namespace bl {
namespace mgr {
namespace safety {

// -- DSSS and the debug command ------------------------------------------------------------

void BLSafetyController::onServiceAvailable(const std::vector<DsssServiceState>& states) {
    m_log.debug("onServiceAvailable");
    // With the beacon setting off or the wrong-way bit set, the report is dropped as a whole: the
    // stored roadside events stay, and nothing is pushed, spoken or cancelled.
    if (!m_localSettings.safetySettings.DSSSIRBeaconInformationEnabled ||
        (m_safeDrivingEventFlags & WRONGWAY_DRIVING) != 0) {
        return;
    }
    // The roadside bits are rebuilt from each accepted report, so an empty list clears them. Bits
    // outside this mask are kept.
    m_safeDrivingEventFlags &= ~std::uint32_t{4 | 8 | 16 | 32 | 64};
    const DsssServiceState* nearest = nullptr;
    for (const DsssServiceState& state : states) {
        m_log.debug("serviceState.m_ForwardDist:%u", state.m_ForwardDist);
        m_log.debug("serviceState.m_ServiceKind:%u", state.m_ServiceKind);
        // The strict comparison keeps the first of equally near services: with distances 300, 120
        // and 120 the second entry wins.
        if (nearest == nullptr || state.m_ForwardDist < nearest->m_ForwardDist) nearest = &state;
    }
    // Only the nearest service counts; without one the kind is 0, which leads to an empty roadside
    // set and the cancel below.
    const std::uint32_t kind = nearest == nullptr ? 0 : nearest->m_ServiceKind;
    // Service kind bit -> safe-driving event.
    static const std::pair<std::uint32_t, std::uint32_t> events[] = {
        {1, 32}, {2, 16}, {4, 64}, {8, 4}, {16, 8}};
    // The kind is a bit set and can raise several events: kind 5 (1 and 4) adds 32 and 64,
    // together 96. Bits missing from the table raise nothing.
    for (const auto& event : events)
        if ((kind & event.first) != 0) m_safeDrivingEventFlags |= event.second;
    m_log.debug("Send DSSS service to HMI. m_safeDrivingEventFlags:%u", m_safeDrivingEventFlags);
    publishEvents();
    // The service is gone, so its announcement is withdrawn. The id is forgotten even without a
    // speech controller, so that it is not cancelled twice.
    if (kind == 0 && m_pendingDsssAnnouncement != 0) {
        if (m_tts != nullptr) m_tts->cancelAnnouncement(m_pendingDsssAnnouncement, false);
        m_pendingDsssAnnouncement = 0;
        return;
    }
    anounceDSSSSentence(kind);
}

void BLSafetyController::anounceDSSSSentence(std::uint32_t kind) {
    // One sentence is chosen, and the order of the tests decides which. Kind 5 gives traffic_light
    // with IsRearEnd true, while kind 6 gives stop_sign alone and its bit 4 is not spoken.
    m_log.debug("anounceDSSSSentence, serviceKind: %u", kind);
    tts::AnnouncementScriptRequest request;
    request.scriptName = "warnings";
    if ((kind & 1) != 0) {
        request.arguments["Function"] = std::string("traffic_light");
        request.arguments["IsRearEnd"] = (kind & 4) != 0;
    } else if ((kind & 2) != 0) {
        request.arguments["Function"] = std::string("stop_sign");
    } else if ((kind & 4) != 0) {
        request.arguments["Function"] = std::string("rear_end");
    } else if ((kind & 8) != 0) {
        request.arguments["Function"] = std::string("encounter_left");
    } else if ((kind & 16) != 0) {
        request.arguments["Function"] = std::string("encounter_right");
    }
    // The arguments stay empty when none of the tested bits is set, as for kind 0. The pending id
    // is then left untouched.
    if (request.arguments.empty() || m_tts == nullptr) return;
    // The id is kept so that a later report of kind 0 can cancel this announcement; a newer one
    // replaces it.
    m_pendingDsssAnnouncement = m_tts->speakScriptAnnouncement(request, true);
}

namespace {

// The whole token as a decimal number; false for anything else.
template <class T>
bool decimal(const std::string& token, T& value) {
    if (token.empty()) return false;
    try {
        std::size_t used = 0;
        const long long parsed = std::stoll(token, &used, 10);
        // std::stoll stops at the first character that is no digit, so "12abc" parses as 12 with 2
        // of 5 characters used and is refused here.
        if (used != token.size()) return false;
        // For std::uint32_t this refuses -1 and 4294967296. The comparison in long long works for
        // types of up to 32 bits; the maximum of an unsigned 64-bit type would not fit.
        if (parsed < static_cast<long long>(std::numeric_limits<T>::min()) ||
            parsed > static_cast<long long>(std::numeric_limits<T>::max())) {
            return false;
        }
        value = static_cast<T>(parsed);
        return true;
    } catch (const std::exception&) {
        // std::stoll throws when there are no digits or the number exceeds long long. The caller's
        // value is unchanged on each false return.
        return false;
    }
}

}  // namespace

void BLSafetyController::executeDebugCommand(
    ::qz::comm::InterfaceBase::Call<DebugCommandRecord> call) {
    // An empty call has no argument to read and nobody to answer.
    if (call.isEmpty()) return;
    runDebugCommand(call->getArgument().debugCommand);
    // Success means that the command was received: a refused, unknown or malformed one is answered
    // the same way.
    qz::comm::succeedCall(call, DebugCommandRecord::result_type());
}

void BLSafetyController::runDebugCommand(const std::string& command) {
    m_log.debug("[DSSS] process call ExecuteDebugCommand : %s", qz::base::strings::escapeControls(command).c_str());
    if (command.empty()) return;
    // They fake warnings on the HMI and make the car speak them.
    if (!qz::base::config::Configuration::getSection("engineering").getValue("enabled").asBool(0, false)) {
        m_log.warn("[DSSS] debug commands need [engineering] enabled: %s", qz::base::strings::escapeControls(command).c_str());
        return;
    }
    std::vector<std::string> tokens;
    std::size_t from = 0;
    for (;;) {
        const std::size_t space = command.find(' ', from);
        // Splits at single spaces, so "a  b" gives "a", an empty token and "b". At least one token
        // results, which makes tokens[0] below valid.
        tokens.push_back(command.substr(from, space == std::string::npos ? space : space - from));
        if (space == std::string::npos) break;
        from = space + 1;
    }
    // Further tokens are ignored; with fewer than three the command matches no branch and does
    // nothing.
    if (tokens[0] == "ServiceAvailable" && tokens.size() >= 3) {
        std::int32_t distance = 0;
        std::uint32_t kind = 0;
        if (!decimal(tokens[1], distance) || !decimal(tokens[2], kind)) {
            m_log.warn("[DSSS] ServiceAvailable needs a distance and a kind as numbers");
            return;
        }
        DsssServiceState state;
        state.m_ForwardDist = static_cast<std::uint32_t>(distance);
        state.m_ServiceKind = kind;
        // Takes the path of a real report with its checks: "ServiceAvailable 100 5" adds events 32
        // and 64 and speaks the traffic_light sentence if the beacon setting is on and no
        // wrong-way bit is set.
        onServiceAvailable({state});
    } else if (tokens[0] == "SchoolZonePopUp") {
        // Shown once; the stored set stays as it is.
        setAttributeSafeDrivingEventFlags({2});
    } else if (tokens[0] == "SafeDrivingEvent" && tokens.size() >= 2) {
        std::uint32_t flags = 0;
        // Something that is no number shows an empty event set instead of being refused. As with
        // the pop-up, m_safeDrivingEventFlags is not changed.
        if (!decimal(tokens[1], flags)) flags = 0;
        setAttributeSafeDrivingEventFlags({flags});
    }
}

}  // namespace safety
}  // namespace mgr
}  // namespace bl
