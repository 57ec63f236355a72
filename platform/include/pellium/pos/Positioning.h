#pragma once

// The engine's vehicle position: the position status the engine reports while it is
// subscribed. Listener protocol as in pellium/common/Session.h.

#include "pellium/Types.h"

#include <cstdint>

namespace qz::sdk::com::quellor::pellium::pos {

// Bits of PosStatus::m_Flags.
enum PosStatusFlag : uint32_t {
    POS_STATUS_FLAG_WRONG_WAY_RVX = 0x2,
    POS_STATUS_FLAG_WRONG_WAY = 0x4,
    POS_STATUS_FLAG_ON_HIGHWAY = 0x8,
};

// Position modes of PosStatus::m_PosMode.
enum PosMode : int32_t {
    POS_MODE_NO_INFO = 0,
    POS_MODE_OFF_ROAD = 1,
    POS_MODE_ON_ROAD = 2,
};

// Road classes of PosStatus::m_RoadClass.
enum PosRoadClass : int32_t {
    POS_ROAD_CLASS_UNKNOWN = 0,
    POS_ROAD_CLASS_HIGHWAY = 1,
    POS_ROAD_CLASS_EXPRESSWAY = 2,
    POS_ROAD_CLASS_OTHER = 3,
};

struct PosStatus {
    double m_Longitude = 0.0;  // degrees
    double m_Latitude = 0.0;   // degrees
    float m_Heading = 0.0F;    // degrees clockwise from north
    uint32_t m_Reserved = 0;
    int32_t m_PosMode = POS_MODE_NO_INFO;
    uint32_t m_Flags = 0;
    // km/h.
    float m_Speed = 0.0F;
    int32_t m_RoadClass = POS_ROAD_CLASS_UNKNOWN;
    // 0 for the road class's main carriageway, else a ramp, service road or the like.
    int32_t m_RoadAttribute = 0;
};

class Positioning {
public:
    class IListener {
    public:
        virtual void onPosStatus(const PosStatus& status) {}
        virtual void onPosStatusError() {}

        virtual void onAvailable(Positioning* service) {}
        virtual void onUnavailable(Positioning* service) {}
        virtual void onEventsPending(Positioning* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId subscribePosStatus() = 0;
    virtual RequestId unsubscribePosStatus() = 0;

protected:
    ~Positioning() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::pos
