// The position controller's sensor mounting angles: from the gyro entries of the HMI's generic
// configuration (or another controller), or for a car body from the HMI configuration file, to
// the engine's positioning.

#include "pos/BLPositionController.h"

#include "config/Configuration.h"
#include "os/File.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace bl {
namespace mgr {
namespace pos {

namespace {
// One gyro entry of the generic configuration: the key it is matched by and the label its value
// gets in the logged text. An entry's place in the table is also its index in the angles array and
// its bit in the found mask, so reordering the table changes which angle feeds which formula.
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
// One bit for each of the five entries: with GyroAngTZ missing the mask is 0x0F. A mismatch only
// brings a warning.
const unsigned ALL_GYRO_ENTRIES = 0x1F;

// Three decimals, with halves away from zero: 8.6004 becomes 8.6. It also removes the float noise
// that the cosine of 90 degrees leaves in the computed angles.
float roundToThousandths(float value) { return std::round(value * 1000.0F) / 1000.0F; }

const char* const DEFAULT_HMI_INI = "/usr/bin/navi/etc/hmi/qz_hmi.ini";
// The HMI's configuration file takes a few KB.
const std::size_t MAX_HMI_INI_BYTES = 1024 * 1024;
// Gyro yaw, pitch, roll, then the acceleration sensor's, after "SUV_" or "SEDAN_".
const char* const CAR_BODY_KEYS[] = {"YAW_GYRO=", "PITCH_GYRO=", "ROLL_GYRO=",
                                     "YAW_ACC=",  "PITCH_ACC=",  "ROLL_ACC="};

// The six angles must come in the order of CAR_BODY_KEYS: yaw, pitch and roll of the gyro, then of
// the acceleration sensor.
qz::sdk::com::quellor::pellium::pos::SensorsInstPos sensorRecord(const float angles[6]) {
    qz::sdk::com::quellor::pellium::pos::SensorsInstPos record;
    record.m_Kind = 6;
    record.m_GyroYaw = angles[0];
    record.m_GyroPitch = angles[1];
    record.m_GyroRoll = angles[2];
    record.m_AccYaw = angles[3];
    record.m_AccPitch = angles[4];
    record.m_AccRoll = angles[5];
    return record;
}
}  // namespace

std::string BLPositionController::hmiIniPath() {
    return qz::base::config::Configuration::getSection("IVI")
        .getValue("hmi_ini_path")
        .asString(0, DEFAULT_HMI_INI);
}

// Returns a mask with bit i set for each CAR_BODY_KEYS[i] found, or -1 when the file could not be
// read. As -1 has all bits set, callers must compare with the exact mask and not test single bits.
// Only the angles found are overwritten, so the caller's values serve as defaults.
int BLPositionController::readCarBodyAngles(bool suv, float angles[6], const HmiIniLines& lines,
                                            int& linesRead) const {
    linesRead = 0;
    const std::string path = hmiIniPath();
    // Only a regular file, read through a descriptor opened without waiting: a FIFO in its
    // place would otherwise hold the main manager's agent until a writer came.
    std::string content;
    using qz::base::os::File;
    const File::ReadResult read = File::readRegular(path, MAX_HMI_INI_BYTES, content);
    if (read.outcome == File::ReadOutcome::MISSING) {
        m_log.debug("%s", lines.missing);
        return -1;
    }
    if (!read.read()) {
        // A file that could not be opened gets just the debug line below; other failures also name
        // their problem.
        if (read.outcome != File::ReadOutcome::UNOPENED)
            m_log.warn("'%s' %s: no mounting angles read from it", path.c_str(), read.problem().c_str());
        m_log.debug("%s", lines.unopened);
        return -1;
    }
    std::istringstream file(content);
    const std::string prefix = suv ? "SUV_" : "SEDAN_";
    int found = 0;
    std::string line;
    while (std::getline(file, line)) {
        ++linesRead;
        m_log.debug("%s", suv ? lines.suvLine : lines.sedanLine);
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // The key keeps its equals sign and must match as a whole: "SUV_YAW_GYRO=1.5" gives
        // "SUV_YAW_GYRO=" and 1.5, while a blank before the sign prevents a match.
        const std::string key = line.substr(0, equals + 1);
        for (unsigned i = 0; i < 6; ++i) {
            if (key != prefix + CAR_BODY_KEYS[i]) continue;
            // atof stops at the first character that is no part of a number and gives 0 when there
            // is none; the key counts as found either way. Of duplicate keys the last one wins.
            angles[i] = static_cast<float>(std::atof(line.c_str() + equals + 1));
            found |= 1 << i;
        }
    }
    return found;
}

// The mask is ignored here, since the defaults fill every gap, even when there is no file. The
// record is local: m_sensorsInstPos and m_carBody keep what the head unit's car body gave them.
void BLPositionController::sendCarBodyAngles(bool suv) {
    // The angles of a usual installation, where the file has none.
    float angles[6] = {1.6F, 0.0F, 8.6F, 1.6F, 0.0F, 8.6F};
    static const HmiIniLines LINES = {"SetCarGyroConfig no qz_hmi.ini",
                                      "SetCarGyroConfig open qz_hmi.ini fail",
                                      "SetCarGyroConfig get suv config from qz_hmi.ini",
                                      "SetCarGyroConfig get sedan config from qz_hmi.ini"};
    int linesRead = 0;
    readCarBodyAngles(suv, angles, LINES, linesRead);
    if (m_posInput == nullptr) return;
    const qz::sdk::com::quellor::pellium::pos::SensorsInstPos record = sensorRecord(angles);
    m_log.debug("SetCarGyroConfig calling SetSensorsInstPos");
    m_posInput->SetSensorsInstPos(&record, nullptr);
}

// Unlike SetCarGyroConfig, the head unit's car body changes nothing unless the file has every
// angle of it.
void BLPositionController::onSetCarBody(bool suv) {
    m_log.debug("BLPositionController::onSetCarBody %d", suv ? 1 : 0);
    float angles[6] = {0, 0, 0, 0, 0, 0};
    static const HmiIniLines LINES = {"onSetCarBody no qz_hmi.ini", "onSetCarBody open qz_hmi.ini fail",
                                      "onSetCarBody carbody is suv",
                                      "onSetCarBody carbody is SEDAN"};
    int linesRead = 0;
    const int found = readCarBodyAngles(suv, angles, LINES, linesRead);
    // The car body is taken with the file's first line.
    if (linesRead > 0) m_carBody = suv ? "SUV" : "SEDAN";
    if (found != 0x3F) {
        m_log.debug("onSetCarBody qz_hmi.ini did not contain all gyro mounting angle values");
        return;
    }
    // Stored before the null check, so the record is kept even when there is no positioning input
    // to send it to.
    m_sensorsInstPos = sensorRecord(angles);
    if (m_posInput == nullptr) return;
    m_log.debug("onSetCarBody calling SetSensorsInstPos");
    m_posInput->SetSensorsInstPos(&m_sensorsInstPos, nullptr);
}

// The switch is read from the configuration at each notification and counts as off when it is not
// set.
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

// Turns the five configured angles into yaw, pitch and roll. An empty configuration ends here with
// nothing sent; a partial one goes on, with 0 degrees for each missing entry.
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
    // Drops the comma after the last value. The text is empty when no entry matched, and pop_back
    // must not be called on an empty string.
    if (!m_genericConfigurationText.empty()) m_genericConfigurationText.pop_back();
    if (found != ALL_GYRO_ENTRIES)
        m_log.warn("genericConfiguration did not contain all gyro mounting angle values (0x%x)", found);
    m_log.verbose("genericConfiguration from HMI = %s", m_genericConfigurationText.c_str());
    m_log.debug("genericConfiguration for Gyro(/Acc) InstPos = %f/%f/%f/%f/%f(RX/RY/RZ/SZ/TZ)",
                angles[0], angles[1], angles[2], angles[3], angles[4]);
    // Multiplying by k turns degrees into the radians the cosine takes; dividing by k turns the
    // results back into degrees.
    const float k = 0.017453292F;
    // With RX=90 and RY=0 this is atan2(1, 0), a yaw of 90. RZ=60 gives asin(-0.5), a pitch of
    // -30, and SZ=90 with TZ=0 gives atan2(0, 1), a roll of 0. Yaw and roll lie within -180 to
    // 180, pitch within -90 to 90.
    const float yaw = std::atan2(std::cos(angles[1] * k), std::cos(angles[0] * k)) / k;
    const float pitch = std::asin(-std::cos(angles[2] * k)) / k;
    const float roll = std::atan2(std::cos(angles[3] * k), std::cos(angles[4] * k)) / k;
    setSensorMountingAngles(roundToThousandths(yaw), roundToThousandths(pitch), roundToThousandths(roll));
}

// The gyro and the acceleration sensor get the same three angles. The record replaces the one kept
// from onSetCarBody, so the later of the two calls decides what m_sensorsInstPos holds.
void BLPositionController::setSensorMountingAngles(float yaw, float pitch, float roll) {
    m_log.debug("setSensorMountingAngles InstPos = %f/%f/%f (yaw/pitch/roll)", yaw, pitch, roll);
    const float angles[6] = {yaw, pitch, roll, yaw, pitch, roll};
    m_sensorsInstPos = sensorRecord(angles);
    if (m_posInput == nullptr) return;
    m_log.debug("calling SetSensorsInstPos");
    m_posInput->SetSensorsInstPos(&m_sensorsInstPos, nullptr);
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
