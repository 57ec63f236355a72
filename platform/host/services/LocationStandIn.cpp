#include "LocationStandIn.h"

#include <utility>

namespace qzhost {

using Listener = LocationStandIn::Listener;

LocationStandIn::~LocationStandIn() { shutdown(); }

void LocationStandIn::setSubscribed(Attribute attribute, bool on) {
    post([this, attribute, on] { m_Subscribed[attribute] = on; });
}

void LocationStandIn::request(void* callerToken, void (Listener::*answer)(void*, std::uint32_t),
                              Attribute response, Callback value) {
    post([this, callerToken, answer, response, value = std::move(value)] {
        deliver([=](Listener& l) { (l.*answer)(callerToken, 0); });
        if (m_Subscribed[response]) deliver(value);
    });
}

void LocationStandIn::accept(void* callerToken, void (Listener::*answer)(void*)) {
    ++m_Accepted;
    post([this, callerToken, answer] { deliver([=](Listener& l) { (l.*answer)(callerToken); }); });
}

void LocationStandIn::RequestFwInfoData(void* callerToken) {
    LocationTypes::LOCSRV_FW_INFO firmware;
    firmware.value1 = 1;
    request(callerToken, &Listener::onRequestFwInfoData, FW_INFO,
            [firmware](Listener& l) { l.onResponseFwInfoData(0, firmware); });
}

void LocationStandIn::RequestGnssDrHealthData(void* callerToken) {
    request(callerToken, &Listener::onRequestGnssDrHealthData, GNSSDR_HEALTH,
            [](Listener& l) { l.onResponseGnssDrHealthData(0, LocationTypes::LOCSRV_GNSSDR_HEALTH()); });
}

void LocationStandIn::RequestGyroMountInfoData(void* callerToken) {
    post([this, callerToken] {
        LocationTypes::LOCSRV_GYRO_MOUNT_INFO mount;
        mount.value1 = m_GyroMount.value1;
        mount.value2 = m_GyroMount.value2;
        mount.value3 = m_GyroMount.value3;
        mount.value4 = m_GyroMount.value4;
        deliver([=](Listener& l) { l.onRequestGyroMountInfoData(callerToken, 0); });
        if (m_Subscribed[GYRO_MOUNT_INFO])
            deliver([=](Listener& l) { l.onResponseGyroMountInfoData(0, mount); });
    });
}

void LocationStandIn::RequestPositionInfoData(void* callerToken) {
    request(callerToken, &Listener::onRequestPositionInfoData, POS_INFO,
            [](Listener& l) { l.onResponsePositionInfoData(0, LocationTypes::LOCSRV_POS_INFO()); });
}

void LocationStandIn::RequestAccelParamInfoData(void* callerToken) {
    request(callerToken, &Listener::onRequestAccelParamInfoData, ACCEL_PARAM_INFO, [](Listener& l) {
        l.onResponseAccelParamInfoData(0, LocationTypes::LOCSRV_ACCEL_PARAM_INFO());
    });
}

void LocationStandIn::RequestGyroParamInfoData(void* callerToken) {
    request(callerToken, &Listener::onRequestGyroParamInfoData, GYRO_PARAM_INFO, [](Listener& l) {
        l.onResponseGyroParamInfoData(0, LocationTypes::LOCSRV_GYRO_PARAM_INFO());
    });
}

void LocationStandIn::RequestFixModeInfoData(void* callerToken) {
    request(callerToken, &Listener::onRequestFixModeInfoData, FIX_MODE_INFO,
            [](Listener& l) { l.onResponseFixModeInfoData(0, LocationTypes::LOCSRV_FIX_MODE_INFO()); });
}

void LocationStandIn::NotifyMmfbData(const LocationTypes::LOCSRV_MMFB&, void* callerToken) {
    accept(callerToken, &Listener::onNotifyMmfbData);
}

void LocationStandIn::NotifySetGyroMountData(const LocationTypes::LOCSRV_SET_GYRO_MOUNT& data,
                                             void* callerToken) {
    post([this, data] { m_GyroMount = data; });
    accept(callerToken, &Listener::onNotifySetGyroMountData);
}

void LocationStandIn::NotifySetGnssConstData(const std::uint32_t&, void* callerToken) {
    accept(callerToken, &Listener::onNotifySetGnssConstData);
}

void LocationStandIn::NotifySetResetCmdData(const std::uint8_t&, void* callerToken) {
    accept(callerToken, &Listener::onNotifySetResetCmdData);
}

void LocationStandIn::NotifySetLoggingCmdData(const std::uint8_t&, void* callerToken) {
    accept(callerToken, &Listener::onNotifySetLoggingCmdData);
}

void LocationStandIn::NotifySetReplayCmdData(const LocationTypes::LOCSRV_REPLAY_CMD&, void* callerToken) {
    accept(callerToken, &Listener::onNotifySetReplayCmdData);
}

void LocationStandIn::ResponseCoordinateConvertFromWGS84ToGCJ02(const LocationTypes::LOCSRV_RAW_DR&,
                                                                void* callerToken) {
    accept(callerToken, &Listener::onResponseCoordinateConvertFromWGS84ToGCJ02);
}

}  // namespace qzhost
