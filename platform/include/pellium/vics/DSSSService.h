#pragma once

// The engine's driving safety support information: the roadside services ahead of the vehicle
// (each a set of service kinds and its distance ahead) and the vehicle's brake state for them.
// Listener protocol as in pellium/common/Session.h.

#include "pellium/Types.h"

#include <cstdint>
#include <vector>

namespace qz::sdk::com::quellor::pellium::vics {

// Bits of a service kind.
enum DsssServiceKind : uint32_t {
    DSSS_TRAFFIC_LIGHT = 1,
    DSSS_STOP_SIGN = 2,
    DSSS_REAR_END = 4,
    DSSS_ENCOUNTER_LEFT = 8,
    DSSS_ENCOUNTER_RIGHT = 16,
};

struct ServiceState {
    uint32_t m_ServiceKind = 0;  // bit set of DsssServiceKind
    uint32_t m_ForwardDist = 0;  // metres ahead
};

// The brake states SetBrakeStatus takes.
enum BrakeStatus : uint8_t {
    BRAKE_STATUS_UNKNOWN = 0,
    BRAKE_STATUS_ON = 1,
    BRAKE_STATUS_OFF = 2,
};

class DSSSService {
public:
    class IListener {
    public:
        virtual void onServiceAvailable(const std::vector<ServiceState>& states) {}
        virtual void onServiceAvailableError() {}
        virtual void onSetBrakeStatus(Ticket ticket) {}
        virtual void onSetBrakeStatusError(Ticket ticket) {}
        virtual void onSetBrakeStatusNotProcessed(Ticket ticket) {}

        virtual void onAvailable(DSSSService* service) {}
        virtual void onUnavailable(DSSSService* service) {}
        virtual void onEventsPending(DSSSService* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId subscribeServiceAvailable() = 0;
    virtual RequestId unsubscribeServiceAvailable() = 0;
    virtual RequestId SetBrakeStatus(uint8_t status, Ticket ticket) = 0;

protected:
    ~DSSSService() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::vics
