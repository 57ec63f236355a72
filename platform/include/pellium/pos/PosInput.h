#pragma once

// The engine's sensor input: among others, where the gyroscope and the acceleration sensor are
// mounted in the car. Listener protocol as in pellium/common/Session.h.

#include "pellium/Types.h"

#include <cstdint>

namespace qz::sdk::com::quellor::pellium::pos {

// Mounting angles of the two sensors, in degrees.
struct SensorsInstPos {
    int32_t m_Kind = 0;
    float m_GyroYaw = 0.0F;
    float m_GyroPitch = 0.0F;
    float m_GyroRoll = 0.0F;
    float m_AccYaw = 0.0F;
    float m_AccPitch = 0.0F;
    float m_AccRoll = 0.0F;
    uint32_t m_Reserved[6] = {0, 0, 0, 0, 0, 0};
};

class PosInput {
public:
    class IListener {
    public:
        virtual void onSetSensorsInstPos(Ticket ticket) {}
        virtual void onSetSensorsInstPosError(Ticket ticket) {}
        virtual void onSetSensorsInstPosNotProcessed(Ticket ticket) {}
        virtual void onLaneChange(Ticket ticket) {}
        virtual void onLaneChangeError(Ticket ticket) {}
        virtual void onLaneChangeNotProcessed(Ticket ticket) {}
        virtual void onSetRealPosition(Ticket ticket) {}
        virtual void onSetRealPositionError(Ticket ticket) {}

        virtual void onAvailable(PosInput* service) {}
        virtual void onUnavailable(PosInput* service) {}
        virtual void onEventsPending(PosInput* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // The record is read during the call; null is answered with the error.
    virtual RequestId SetSensorsInstPos(const SensorsInstPos* position, Ticket ticket) = 0;
    // The vehicle took a branch: direction 0 none, 1 and 2 the two sides the vehicle reports.
    virtual RequestId LaneChange(uint8_t kind, uint8_t direction, uint8_t reserved,
                                 Ticket ticket) = 0;
    // Where the vehicle really is (degrees); a place off the globe is answered with the error.
    virtual RequestId setRealPosition(double longitude, double latitude, double heading,
                                      Ticket ticket) = 0;

protected:
    ~PosInput() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::pos
