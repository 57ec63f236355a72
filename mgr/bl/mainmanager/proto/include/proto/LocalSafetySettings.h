#pragma once

#include "proto/ISettings.h"

#include "SafetyControllerSettings.pb.h"

#include <cstdint>

namespace bl::mgr::safety {

// The safety controller's persisted settings: the SafetyExtension safety settings with their
// speed limit reminder, and the wrong-way detection state, stored as SafetyControllerSettings
// under "bl_mgr_safety_settings". Used on the main manager's agent only.
class LocalSafetySettings
    : public proto::ISettings<proto::settings::safety::SafetyControllerSettings> {
public:
    struct SpeedLimitReminderSettings {
        bool isSwitchOn = false;
        int32_t highwaySpeed = 0;
        int32_t expresswaySpeed = 0;
        int32_t normalwaySpeed = 0;
    };

    struct SafetySettings {
        bool junctionInformationEnabled = false;
        bool schoolZoneInformationEnabled = false;
        bool DSSSIRBeaconInformationEnabled = false;
        bool curveInformationEnabled = false;
        bool wrongDirectionOnFreewayWarningEnabled = false;
        bool frequentIncidentOccuranceSpotWarningEnabled = false;
        bool showOneWaySignEnabled = false;
        // The interface's railroad crossing information mode (ALWAYS 0, DURING_GUIDANCE 1, NONE 2).
        int32_t railroadCrossingInformationEnabled = 0;
        bool greetingAndDateEnabled = false;
        bool safeDrivingMessageEnabled = false;
        SpeedLimitReminderSettings speedLimitReminderSettings;
    };

    static constexpr const char* kSettingsName = "bl_mgr_safety_settings";

    LocalSafetySettings();

    bool toProto(Message& message) override;
    bool fromProto(const Message& message) override;
    void resetToDefaults() override;
    const char* getSettingsName() const override;

    SafetySettings safetySettings;
    // Whether a wrong-way drive was being detected when the settings were last stored.
    bool preWrongWayDetectionState = false;
};

}  // namespace bl::mgr::safety
