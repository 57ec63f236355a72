#pragma once

// The engine's traffic information on the links of the horizon. A client registers for an id,
// sets the map tiles and links it wants updates for, asks for the traffic of links and hears
// which tiles changed. Listener protocol as in pellium/common/Session.h.

#include "pellium/Types.h"

#include <cstdint>
#include <vector>

namespace qz::sdk::com::quellor::pellium::adas {

// One traffic message on a link; the values are the engine's own and travel unchanged.
struct LinkTrafficSegment {
    int32_t m_Value1 = 0;
    int32_t m_Value2 = 0;
    float m_Value3 = 0.0F;
    double m_Value4 = 0.0;
    uint8_t m_Value5 = 0;
    double m_Value6 = 0.0;
};

struct LinkTraffic {
    uint64_t m_LinkId = 0;
    std::vector<LinkTrafficSegment> m_Segments;
};

struct TileTrafficUpdate {
    uint64_t m_TileId = 0;
    int32_t m_Value1 = 0;
    int32_t m_Value2 = 0;
};

class AdasTraffic {
public:
    class IListener {
    public:
        virtual void onClientRegister(Ticket ticket, uint32_t clientId) {}
        virtual void onClientRegisterError(Ticket ticket, int32_t code) {}
        virtual void onClientRegisterNotProcessed(Ticket ticket) {}
        virtual void onClientUnregister(Ticket ticket) {}
        virtual void onClientUnregisterError(Ticket ticket) {}
        virtual void onClientUnregisterNotProcessed(Ticket ticket) {}
        virtual void onSetUpdateScope(Ticket ticket) {}
        virtual void onSetUpdateScopeError(Ticket ticket, int32_t code) {}
        virtual void onSetUpdateScopeNotProcessed(Ticket ticket) {}
        virtual void onGetLinkTraffic(Ticket ticket, const std::vector<LinkTraffic>& links) {}
        virtual void onGetLinkTrafficError(Ticket ticket) {}
        virtual void onGetLinkTrafficNotProcessed(Ticket ticket) {}
        virtual void onTrafficUpdate(uint32_t clientId, const std::vector<TileTrafficUpdate>& tiles) {}
        virtual void onTrafficUpdateError() {}

        virtual void onAvailable(AdasTraffic* service) {}
        virtual void onUnavailable(AdasTraffic* service) {}
        virtual void onEventsPending(AdasTraffic* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId ClientRegister(Ticket ticket) = 0;
    virtual RequestId ClientUnregister(uint32_t clientId, Ticket ticket) = 0;
    virtual RequestId SetUpdateScope(uint32_t clientId, const std::vector<uint64_t>& firstIds,
                                     const std::vector<uint64_t>& secondIds, Ticket ticket) = 0;
    virtual RequestId GetLinkTraffic(const std::vector<uint64_t>& linkIds, Ticket ticket) = 0;
    virtual RequestId subscribeTrafficUpdate() = 0;
    virtual RequestId unsubscribeTrafficUpdate() = 0;

protected:
    ~AdasTraffic() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::adas
