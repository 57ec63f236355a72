// What the vehicle and the other controllers change of a view's light and layers: the
// illumination switch, the HMI's light mode, the traffic lights of the intersection mode and
// the VICS traffic layers.

#include "map/BLMapCommandBroker.h"

namespace bl {
namespace mgr {
namespace map {

void BLMapCommandBroker::SetIllumiSwitch(bool day) {
    m_logContext.debug("SetIllumiSwitch");
    m_isNightIllumination = !day;
    if (m_mapViewerControl == nullptr) return;
    m_isDayIllumination = day;
    // Only the automatic light follows the switch.
    const bool night = !day;
    if (m_localMapSettings->mapSettings.mapLightMode != 0 || (night ? 1 : 0) == m_mapLightMode)
        return;
    const std::string url = getMapStyleUrl(*m_localMapSettings, day);
    if (url.empty()) {
        m_logContext.error("themeUrl is empty");
        return;
    }
    m_mapLightMode = night ? 1 : 0;
    sendTheme(url);
    tellGuidanceLight(night);
    m_mapSettingList[46] = night ? 0 : 1;
    sendSettingList();
}

void BLMapCommandBroker::configureLightMode(std::int32_t lightMode) {
    m_logContext.debug("BLMapCommandBroker::configureLightMode lightMode: %d", lightMode);
    if (!instanceValid() || m_mapSessionHandle == 0) {
        m_logContext.warn("error could not process configureLightMode, no valid interface, session or handle");
        return;
    }
    // The settings' light mode: 1 day, 2 night (0 automatic).
    m_localMapSettings->mapSettings.mapLightMode = lightMode == 1 ? 2 : 1;
    applyMapSettings();
}

void BLMapCommandBroker::changeTrafficLightSetting(std::int32_t mode) {
    m_logContext.debug("changeTrafficLightSetting, intersectionInfoMode = %d", mode);
    m_mapSettingList[4103] = mode == 0 || mode == 1 ? 1 : 0;
    m_mapSettingList[4104] = mode == 0 ? 1 : 0;
    m_logContext.debug("changeTrafficLightSetting, trafficLightsOnRoute = %d", m_mapSettingList[4103]);
    sendSettingList();
}

void BLMapCommandBroker::setVicsSettings(const std::map<std::uint16_t, std::uint8_t>& items) {
    for (const auto& item : items) m_mapSettingList[item.first] = item.second;
    sendSettingList();
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
