#include "proto/LocalGuidanceSettings.h"

namespace bl::mgr::guidance {

namespace pb = proto::settings::guidance;

LocalGuidanceSettings::LocalGuidanceSettings()
{
    resetToDefaults();
}

bool LocalGuidanceSettings::toProto(Message& message)
{
    const GuidanceSettings& g = guidanceSettings;
    pb::GuidanceSettingsType& gm = *message.mutable_guidancesettings();
    gm.set_voiceguidancemode(g.voiceGuidanceMode);
    gm.set_trafficannouncements(g.trafficAnnouncements);
    gm.set_trafficsigninformation(g.trafficSignInformation);
    gm.set_tollboothinformation(g.tollBoothInformation);
    gm.set_iseta(g.isETA);
    gm.set_isusedestination(g.isUseDestination);
    gm.set_voiceguidancefrequencemode(
        static_cast<pb::VoiceGuidanceFrequenceMode>(g.voiceGuidanceFrequenceMode));
    gm.set_dynamicroutingplanning(g.dynamicRoutingPlanning);
    gm.set_trafficmanual(g.trafficManual);
    gm.set_speedlimit(g.speedLimit);
    gm.set_crosspointdisplayed(g.crossPointDisplayed);
    gm.set_audiotone(static_cast<pb::AudioTone>(g.audioTone));

    const GuidanceExtensionSettings& e = guidanceExtensionSettings;
    pb::GuidanceExtensionSettings& em = *message.mutable_guidanceextensionsettings();
    em.set_lanevoiceguidanceenabled(e.laneVoiceGuidanceEnabled);
    em.set_cityhighwayentranceviewenabled(e.cityHighwayEntranceViewEnabled);
    em.set_intersectioninfomode(static_cast<pb::IntersectionInfoMode>(e.intersectionInfoMode));
    em.set_localroadsignsmode(static_cast<pb::IntersectionInfoMode>(e.localRoadSignsMode));
    em.set_intersectionvoiceguidancemode(
        static_cast<pb::IntersectionVoiceGuidanceMode>(e.intersectionVoiceGuidanceMode));

    message.mutable_guidancestatus()->set_isguidanceactive(isGuidanceActive);
    return true;
}

bool LocalGuidanceSettings::fromProto(const Message& message)
{
    if (message.has_guidancesettings()) {
        const pb::GuidanceSettingsType& gm = message.guidancesettings();
        GuidanceSettings& g = guidanceSettings;
        g.voiceGuidanceMode = gm.voiceguidancemode();
        g.trafficAnnouncements = gm.trafficannouncements();
        g.trafficSignInformation = gm.trafficsigninformation();
        g.tollBoothInformation = gm.tollboothinformation();
        g.isETA = gm.iseta();
        g.isUseDestination = gm.isusedestination();
        g.voiceGuidanceFrequenceMode = gm.voiceguidancefrequencemode();
        g.dynamicRoutingPlanning = gm.dynamicroutingplanning();
        g.trafficManual = gm.trafficmanual();
        g.speedLimit = gm.speedlimit();
        g.crossPointDisplayed = gm.crosspointdisplayed();
        g.audioTone = gm.audiotone();
    }
    if (message.has_guidanceextensionsettings()) {
        const pb::GuidanceExtensionSettings& em = message.guidanceextensionsettings();
        GuidanceExtensionSettings& e = guidanceExtensionSettings;
        e.laneVoiceGuidanceEnabled = em.lanevoiceguidanceenabled();
        e.cityHighwayEntranceViewEnabled = em.cityhighwayentranceviewenabled();
        e.intersectionInfoMode = em.intersectioninfomode();
        e.localRoadSignsMode = em.localroadsignsmode();
        e.intersectionVoiceGuidanceMode = em.intersectionvoiceguidancemode();
    }
    if (message.has_guidancestatus()) {
        isGuidanceActive = message.guidancestatus().isguidanceactive();
    }
    return true;
}

void LocalGuidanceSettings::resetToDefaults()
{
    const bool borderCrossingInformation = guidanceSettings.borderCrossingInformation;
    guidanceSettings = GuidanceSettings();
    guidanceSettings.voiceGuidanceMode = true;
    guidanceSettings.trafficAnnouncements = true;
    guidanceSettings.trafficSignInformation = true;
    guidanceSettings.tollBoothInformation = true;
    guidanceSettings.borderCrossingInformation = borderCrossingInformation;
    guidanceSettings.isETA = true;
    guidanceSettings.isUseDestination = true;
    guidanceSettings.dynamicRoutingPlanning = true;
    guidanceSettings.voiceGuidanceFrequenceMode = pb::VOICE_GUIDANCE_FREQUENCE_MODE_FREQUENT;
    guidanceSettings.trafficManual = true;
    guidanceSettings.speedLimit = true;
    guidanceSettings.crossPointDisplayed = true;
    guidanceSettings.audioTone = pb::AUDIO_TONE_FEMALE;

    guidanceExtensionSettings.laneVoiceGuidanceEnabled = true;
    guidanceExtensionSettings.cityHighwayEntranceViewEnabled = true;
    guidanceExtensionSettings.intersectionInfoMode = pb::INTERSECTION_INFO_MODE_ALWAYS;
    guidanceExtensionSettings.localRoadSignsMode = pb::INTERSECTION_INFO_MODE_ALWAYS;
    guidanceExtensionSettings.intersectionVoiceGuidanceMode = pb::INTERSECTION_VOICE_GUIDANCE_MODE_LEVEL_2;

    isGuidanceActive = false;
}

const char* LocalGuidanceSettings::getSettingsName() const
{
    return kSettingsName;
}

}  // namespace bl::mgr::guidance
