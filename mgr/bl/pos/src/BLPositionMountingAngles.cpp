// The position controller's sensor mounting angles: from the gyro entries of the HMI's generic
// configuration (or another controller) to the engine's positioning.

#include "pos/BLPositionController.h"

#include "config/Configuration.h"

#include <cmath>
#include <cstdlib>

namespace bl {
namespace mgr {
namespace pos {

namespace {
struct GyroEntry {
    const char* name;
    const char* prefix;
};
// In the order of their flag bits (0x1 ... 0x10).
const GyroEntry GYRO_ENTRIES[] = {{"GyroAngRX", "RX="},
                                  {"GyroAngRY", "RY="},
                                  {"GyroAngRZ", "RZ="},
                                  {"GyroAngSZ", "SZ="},
                                  {"GyroAngTZ", "TZ="}};
const unsigned ALL_GYRO_ENTRIES = 0x1F;

float roundToThousandths(float value) { return std::round(value * 1000.0F) / 1000.0F; }
}  // namespace

void BLPositionController::onUpdate(const TConfigurationPropertyIds& propertyId) {
    if (propertyId != CONFIGURATION_PROPERTY_CONFIGURATION_INFOS) return;
    if (!qz::base::config::Configuration::getSection("IVI")
             .getValue("use_hmi_mounting_angles")
             .asBool(0, false)) {
        m_log.debug("HMI mounting angles not configured to be used");
        return;
    }
    applyGenericConfiguration();
}

void BLPositionController::applyGenericConfiguration() {
    if (m_configurationProvider == nullptr) return;
    const configuration::GenericConfiguration& items = m_configurationProvider->getGenericConfiguration();
    m_genericConfigurationText.clear();
    if (items.empty()) {
        m_log.warn("genericConfiguration did not contain any values");
        m_genericConfigurationText = "(n/a)";
        return;
    }
    float angles[5] = {0, 0, 0, 0, 0};
    unsigned found = 0;
    for (const auto& item : items) {
        for (unsigned i = 0; i < 5; ++i) {
            if (item.key != GYRO_ENTRIES[i].name) continue;
            angles[i] = static_cast<float>(std::atof(item.value.c_str()));
            found |= 1u << i;
            m_genericConfigurationText += std::string(GYRO_ENTRIES[i].prefix) + item.value + ",";
        }
    }
    if (!m_genericConfigurationText.empty()) m_genericConfigurationText.pop_back();
    if (found != ALL_GYRO_ENTRIES)
        m_log.warn("genericConfiguration did not contain all gyro mounting angle values (0x%x)", found);
    m_log.verbose("genericConfiguration from HMI = %s", m_genericConfigurationText.c_str());
    m_log.debug("genericConfiguration for Gyro(/Acc) InstPos = %f/%f/%f/%f/%f(RX/RY/RZ/SZ/TZ)",
                angles[0], angles[1], angles[2], angles[3], angles[4]);
    const float k = 0.017453292F;
    const float yaw = std::atan2(std::cos(angles[1] * k), std::cos(angles[0] * k)) / k;
    const float pitch = std::asin(-std::cos(angles[2] * k)) / k;
    const float roll = std::atan2(std::cos(angles[3] * k), std::cos(angles[4] * k)) / k;
    setSensorMountingAngles(roundToThousandths(yaw), roundToThousandths(pitch), roundToThousandths(roll));
}

void BLPositionController::setSensorMountingAngles(float yaw, float pitch, float roll) {
    m_log.debug("setSensorMountingAngles InstPos = %f/%f/%f (yaw/pitch/roll)", yaw, pitch, roll);
    qz::sdk::com::quellor::pellium::pos::SensorsInstPos record;
    record.m_Kind = 6;
    record.m_GyroYaw = record.m_AccYaw = yaw;
    record.m_GyroPitch = record.m_AccPitch = pitch;
    record.m_GyroRoll = record.m_AccRoll = roll;
    m_sensorsInstPos = record;
    if (m_posInput == nullptr) return;
    m_log.debug("calling SetSensorsInstPos");
    m_posInput->SetSensorsInstPos(&m_sensorsInstPos, nullptr);
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
