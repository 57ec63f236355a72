#pragma once

// The engine's driving warnings: a client registers the warning types it wants, with the
// distance ahead at which a warning of the type comes; the engine then reports the list of
// active warnings (a warning comes, and ends once passed) and hands out each warning's data.
// Requests return at once; answers and notifications reach every listener through its queue
// (listener protocol of pellium/common/Session.h).

#include "pellium/Types.h"

#include <cstdint>
#include <vector>

namespace qz::sdk::com::quellor::pellium::warning {

// Warning types.
enum WarningType : int32_t {
    WARNING_RAILWAY = 1,
    WARNING_SCHOOLZONE = 2,
    WARNING_AVOIDAREA = 3,
    WARNING_LANEMERGE = 5,
    WARNING_TRAFFICCAMERA = 6,
    WARNING_TUNNEL = 15,
    WARNING_BORDER_PROVINCE = 19,
};

// One registration: the type and the distance ahead (metres) at which its warnings come.
struct RegistrationEntry {
    int32_t m_WarningType = 0;
    uint32_t m_Distance = 0;
    uint32_t m_Reserved1 = 0;
    uint32_t m_Reserved2 = 0;
    uint32_t m_Flags = 1;
};

// Status of an active warning.
enum WarningStatus : int32_t {
    WARNING_STATUS_ENDED = 0,
    WARNING_STATUS_COMING = 1,
    WARNING_STATUS_PASSED = 3,
};

struct ActiveWarning {
    uint32_t m_Kind = 0;
    int32_t m_WarningType = 0;
    uint64_t m_WarningId = 0;
    int32_t m_Status = WARNING_STATUS_COMING;
    uint32_t m_Reserved = 0;
};

// What a traffic camera is: its speed limit (m/s) and type (1 fixed speed, 3 red light, 7 both).
struct TrafficCameraInfo {
    float m_SpeedLimit = 0.0F;
    uint32_t m_Reserved1 = 0;
    uint32_t m_Reserved2 = 0;
    uint32_t m_CameraType = 0;
};

// One road-book event of a warning's details.
struct WarningEvent {
    uint32_t m_EventType = 0;
    TrafficCameraInfo m_Camera;
};

// A warning's data: where it lies on the route (its distance to the route's end, cm) and,
// for a traffic camera, its events.
struct WarningData {
    uint64_t m_WarningId = 0;
    int32_t m_WarningType = 0;
    uint8_t m_RouteHandle = 0;
    uint32_t m_Uid = 0;
    uint32_t m_Watermark = 0;
    uint32_t m_Distance = 0;
    uint32_t m_Reserved = 0;
    std::vector<WarningEvent> m_Events;
};

class Warning {
public:
    class IListener {
    public:
        virtual void onRegister(Ticket ticket, int32_t registrationId) {}
        virtual void onRegisterError(Ticket ticket) {}
        virtual void onRegisterNotProcessed(Ticket ticket) {}
        virtual void onUnregister(Ticket ticket) {}
        virtual void onUnregisterError(Ticket ticket) {}
        virtual void onUnregisterNotProcessed(Ticket ticket) {}
        virtual void onGetWarningData(Ticket ticket, const WarningData& data) {}
        virtual void onGetWarningDataError(Ticket ticket) {}
        virtual void onGetWarningDataNotProcessed(Ticket ticket) {}
        // Notification after subscribeActiveWarnings.
        virtual void onActiveWarnings(const std::vector<ActiveWarning>& warnings) {}
        virtual void onActiveWarningsError() {}

        virtual void onAvailable(Warning* service) {}
        virtual void onUnavailable(Warning* service) {}
        virtual void onEventsPending(Warning* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId registerWarnings(const std::vector<RegistrationEntry>& entries,
                                       Ticket ticket) = 0;
    virtual RequestId unregisterWarnings(int32_t registrationId, Ticket ticket) = 0;
    virtual RequestId getWarningData(uint64_t warningId, Ticket ticket) = 0;
    virtual RequestId subscribeActiveWarnings() = 0;
    virtual RequestId unsubscribeActiveWarnings() = 0;

protected:
    ~Warning() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::warning
