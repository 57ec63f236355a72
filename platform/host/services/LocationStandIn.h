#pragma once

// The stand-in host's vehicle-location service. It has no receiver and no sensors: its
// measurement streams stay silent and it never asks for a coordinate conversion. Requests are
// accepted (result 0) and, when the BL subscribed the matching response, answered with a
// zero record (the firmware record names version 1); the gyroscope mounting reported is the
// last one set. Commands, map-matching feedback and conversion answers are accepted and counted.

#include "HostService.h"

#include "idl/sdk/navigation/Location.h"

#include <atomic>
#include <cstdint>

namespace qzhost {

namespace LocationTypes = qz::sdk::com::quellor::navigation::LocationTypes;

class LocationStandIn : public HostService<qz::sdk::com::quellor::navigation::Location> {
public:
    ~LocationStandIn() override;

    void RequestFwInfoData(void* callerToken) override;
    void RequestGnssDrHealthData(void* callerToken) override;
    void RequestGyroMountInfoData(void* callerToken) override;
    void RequestPositionInfoData(void* callerToken) override;
    void RequestAccelParamInfoData(void* callerToken) override;
    void RequestGyroParamInfoData(void* callerToken) override;
    void NotifyMmfbData(const LocationTypes::LOCSRV_MMFB& data, void* callerToken) override;
    void NotifySetGyroMountData(const LocationTypes::LOCSRV_SET_GYRO_MOUNT& data, void* callerToken) override;
    void NotifySetGnssConstData(const std::uint32_t& data, void* callerToken) override;
    void NotifySetResetCmdData(const std::uint8_t& data, void* callerToken) override;
    void NotifySetLoggingCmdData(const std::uint8_t& data, void* callerToken) override;
    void RequestFixModeInfoData(void* callerToken) override;
    void NotifySetReplayCmdData(const LocationTypes::LOCSRV_REPLAY_CMD& data, void* callerToken) override;
    void ResponseCoordinateConvertFromWGS84ToGCJ02(const LocationTypes::LOCSRV_RAW_DR& data,
                                                   void* callerToken) override;

#define QZ_LOCATION_ATTRIBUTE(Name, Index)                                  \
    void subscribe##Name() override { setSubscribed(Index, true); }         \
    void unsubscribe##Name() override { setSubscribed(Index, false); }
    QZ_LOCATION_ATTRIBUTE(NotifyRawDrData, RAW_DR)
    QZ_LOCATION_ATTRIBUTE(NotifyGnssFixData, GNSS_FIX)
    QZ_LOCATION_ATTRIBUTE(NotifyUtcConstData, UTC_CONST)
    QZ_LOCATION_ATTRIBUTE(NotifyAllSvsInfoData, ALL_SVS_INFO)
    QZ_LOCATION_ATTRIBUTE(NotifyGyroMeasData, GYRO_MEAS)
    QZ_LOCATION_ATTRIBUTE(NotifyAltFilterData, ALT_FILTER)
    QZ_LOCATION_ATTRIBUTE(NotifyAccelMeasData, ACCEL_MEAS)
    QZ_LOCATION_ATTRIBUTE(ResponseFwInfoData, FW_INFO)
    QZ_LOCATION_ATTRIBUTE(ResponseGnssDrHealthData, GNSSDR_HEALTH)
    QZ_LOCATION_ATTRIBUTE(ResponseGyroMountInfoData, GYRO_MOUNT_INFO)
    QZ_LOCATION_ATTRIBUTE(ResponsePositionInfoData, POS_INFO)
    QZ_LOCATION_ATTRIBUTE(ResponseAccelParamInfoData, ACCEL_PARAM_INFO)
    QZ_LOCATION_ATTRIBUTE(ResponseGyroParamInfoData, GYRO_PARAM_INFO)
    QZ_LOCATION_ATTRIBUTE(ResponseFixModeInfoData, FIX_MODE_INFO)
    QZ_LOCATION_ATTRIBUTE(RequestCoordinateConvertFromWGS84ToGCJ02, CONVERSION)
#undef QZ_LOCATION_ATTRIBUTE

    // Commands, feedback and conversion answers received so far.
    unsigned acceptedNotifications() const { return m_Accepted.load(); }

private:
    enum Attribute {
        RAW_DR, GNSS_FIX, UTC_CONST, ALL_SVS_INFO, GYRO_MEAS, ALT_FILTER, ACCEL_MEAS, FW_INFO,
        GNSSDR_HEALTH, GYRO_MOUNT_INFO, POS_INFO, ACCEL_PARAM_INFO, GYRO_PARAM_INFO, FIX_MODE_INFO,
        CONVERSION, ATTRIBUTE_COUNT
    };

    void setSubscribed(Attribute attribute, bool on);
    // Answers the request and, when `response` is subscribed, delivers its value.
    void request(void* callerToken, void (Listener::*answer)(void*, std::uint32_t),
                 Attribute response, Callback value);
    void accept(void* callerToken, void (Listener::*answer)(void*));

    // Only on the service's thread.
    bool m_Subscribed[ATTRIBUTE_COUNT] = {};
    LocationTypes::LOCSRV_SET_GYRO_MOUNT m_GyroMount;
    std::atomic<unsigned> m_Accepted{0};
};

}  // namespace qzhost
