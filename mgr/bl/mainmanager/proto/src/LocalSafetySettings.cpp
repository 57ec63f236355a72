/*
 * Holds the safety settings with their speed limit reminder, plus the separate state of the
 * wrong-way detection, and converts them to and from the safety message. The settings and the
 * state are two independent parts of the message: fromProto takes over each only if it is present
 * and otherwise leaves what the holder has. A new holder starts from resetToDefaults, so reading
 * an empty message right after construction leaves those defaults in force.
 */
#include "proto/LocalSafetySettings.h"

namespace bl::mgr::safety {

namespace pb = proto::settings::safety;

// The call runs this class's own resetToDefaults, even if the method is virtual, as the object is
// still being constructed.
LocalSafetySettings::LocalSafetySettings()
{
    resetToDefaults();
}

// Writes both parts whatever their values, so switches that are off are stored as off. Were a part
// left out for being all false, fromProto would take it as absent and keep the holder's current
// values.
bool LocalSafetySettings::toProto(Message& message)
{
    const SafetySettings& s = safetySettings;
    pb::SafetySettingsType& m = *message.mutable_safetysettings();
    m.set_junctioninformationenabled(s.junctionInformationEnabled);
    m.set_schoolzoneinformationenabled(s.schoolZoneInformationEnabled);
    m.set_dsssirbeaconinformationenabled(s.DSSSIRBeaconInformationEnabled);
    m.set_curveinformationenabled(s.curveInformationEnabled);
    m.set_wrongdirectiononfreewaywarningenabled(s.wrongDirectionOnFreewayWarningEnabled);
    m.set_frequentincidentoccurancespotwarningenabled(s.frequentIncidentOccuranceSpotWarningEnabled);
    m.set_showonewaysignenabled(s.showOneWaySignEnabled);
    // Holds a mode number despite its name, hence the cast to an enum, unlike the plain switches
    // around it.
    m.set_railroadcrossinginformationenabled(
        static_cast<pb::RailroadCrossingInformationMode>(s.railroadCrossingInformationEnabled));
    m.set_greetinganddateenabled(s.greetingAndDateEnabled);
    m.set_safedrivingmessageenabled(s.safeDrivingMessageEnabled);

    pb::SpeedLimitReminderSettingsType& r = *m.mutable_speedlimitremindersettings();
    r.set_isswitchon(s.speedLimitReminderSettings.isSwitchOn);
    r.set_highwayspeed(s.speedLimitReminderSettings.highwaySpeed);
    r.set_expresswayspeed(s.speedLimitReminderSettings.expresswaySpeed);
    r.set_normalwayspeed(s.speedLimitReminderSettings.normalwaySpeed);

    message.mutable_prewrongwaydetectionstate()->set_wrongwaydetected(preWrongWayDetectionState);
    return true;
}

// Presence is asked per part, not per field. A safety part carrying only a highway speed of 100
// gives 100, 0 and 0 for the three speeds, not 100, 80 and 60, and turns its absent switches to
// the message default.
bool LocalSafetySettings::fromProto(const Message& message)
{
    if (message.has_safetysettings()) {
        const pb::SafetySettingsType& m = message.safetysettings();
        SafetySettings& s = safetySettings;
        s.junctionInformationEnabled = m.junctioninformationenabled();
        s.schoolZoneInformationEnabled = m.schoolzoneinformationenabled();
        s.DSSSIRBeaconInformationEnabled = m.dsssirbeaconinformationenabled();
        s.curveInformationEnabled = m.curveinformationenabled();
        s.wrongDirectionOnFreewayWarningEnabled = m.wrongdirectiononfreewaywarningenabled();
        s.frequentIncidentOccuranceSpotWarningEnabled = m.frequentincidentoccurancespotwarningenabled();
        s.showOneWaySignEnabled = m.showonewaysignenabled();
        s.railroadCrossingInformationEnabled = m.railroadcrossinginformationenabled();
        s.greetingAndDateEnabled = m.greetinganddateenabled();
        s.safeDrivingMessageEnabled = m.safedrivingmessageenabled();
        // An absent reminder reads as the message defaults (all zero), like the other members.
        const pb::SpeedLimitReminderSettingsType& r = m.speedlimitremindersettings();
        s.speedLimitReminderSettings.isSwitchOn = r.isswitchon();
        s.speedLimitReminderSettings.highwaySpeed = r.highwayspeed();
        s.speedLimitReminderSettings.expresswaySpeed = r.expresswayspeed();
        s.speedLimitReminderSettings.normalwaySpeed = r.normalwayspeed();
    }
    // Independent of the block above: a message with only this state changes the state and leaves
    // the safety settings alone.
    if (message.has_prewrongwaydetectionstate()) {
        preWrongWayDetectionState = message.prewrongwaydetectionstate().wrongwaydetected();
    }
    return true;
}

// Switches not named here, such as the junction and school zone information, get the value they
// have in a fresh SafetySettings.
void LocalSafetySettings::resetToDefaults()
{
    safetySettings = SafetySettings();
    safetySettings.curveInformationEnabled = true;
    safetySettings.wrongDirectionOnFreewayWarningEnabled = true;
    safetySettings.showOneWaySignEnabled = true;
    safetySettings.railroadCrossingInformationEnabled = pb::RAILROAD_CROSSING_INFORMATION_MODE_ALWAYS;
    safetySettings.greetingAndDateEnabled = true;
    safetySettings.safeDrivingMessageEnabled = true;
    // The reminder is off, but its speeds are set all the same, so switching it on later finds
    // 120, 80 and 60 in place.
    safetySettings.speedLimitReminderSettings.isSwitchOn = false;
    safetySettings.speedLimitReminderSettings.highwaySpeed = 120;
    safetySettings.speedLimitReminderSettings.expresswaySpeed = 80;
    safetySettings.speedLimitReminderSettings.normalwaySpeed = 60;
    preWrongWayDetectionState = false;
}

const char* LocalSafetySettings::getSettingsName() const
{
    return kSettingsName;
}

}  // namespace bl::mgr::safety
