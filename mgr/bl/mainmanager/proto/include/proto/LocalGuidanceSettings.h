#pragma once

#include "proto/ISettings.h"

#include "GuidanceControllerSettings.pb.h"

#include <cstdint>

namespace bl::mgr::guidance {

// The guidance controller's persisted settings: the guidance settings, the guidance extension
// settings and whether guidance was running, stored as GuidanceControllerSettings under
// "bl_mgr_guidance_settings". Enumeration members hold the Guidance interface's numbers
// unchanged. Used on the main manager's agent only.
class LocalGuidanceSettings
    : public proto::ISettings<proto::settings::guidance::GuidanceControllerSettings> {
public:
    struct GuidanceSettings {
        bool voiceGuidanceMode = false;
        bool trafficAnnouncements = false;
        bool trafficSignInformation = false;
        bool tollBoothInformation = false;
        // Not persisted and not reset: it keeps whatever the HMI last sent.
        bool borderCrossingInformation = false;
        bool isETA = false;
        bool isUseDestination = false;
        bool dynamicRoutingPlanning = false;
        int32_t voiceGuidanceFrequenceMode = 0;
        bool trafficManual = false;
        bool speedLimit = false;
        bool crossPointDisplayed = false;
        int32_t audioTone = 0;
    };

    struct GuidanceExtensionSettings {
        bool laneVoiceGuidanceEnabled = false;
        bool cityHighwayEntranceViewEnabled = false;
        int32_t intersectionInfoMode = 0;
        int32_t localRoadSignsMode = 0;
        int32_t intersectionVoiceGuidanceMode = 0;
    };

    static constexpr const char* kSettingsName = "bl_mgr_guidance_settings";

    LocalGuidanceSettings();

    bool toProto(Message& message) override;
    bool fromProto(const Message& message) override;
    void resetToDefaults() override;
    const char* getSettingsName() const override;

    GuidanceSettings guidanceSettings;
    GuidanceExtensionSettings guidanceExtensionSettings;
    // Whether guidance was running when the settings were last stored.
    bool isGuidanceActive = false;
};

}  // namespace bl::mgr::guidance
