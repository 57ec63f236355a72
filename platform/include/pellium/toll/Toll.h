#pragma once

// The engine's toll fees. Once a caller has subscribed, every route the engine calculates gets
// its fee announced to every listener, named by the route's handle and uid; the fee due at each
// toll booth of a route is read by the booths' location ids. Requests return at once; answers
// and events reach the listeners through their queues (listener protocol of
// pellium/common/Session.h).

#include "pellium/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium::toll {

typedef uint8_t RouteHandle;

struct TollFee {
    float fee = 0.0F;
    std::string currency;
    // The engine could not tell the fee; fee means nothing then.
    bool valueIsUnknown = false;
};

// A calculation of a route: its uid and the watermark of the calculation.
struct RouteUid {
    uint32_t m_Uid = 0;
    uint32_t m_Watermark = 0;
};

// What is paid at one toll booth: the booth's location ids as asked, the amount and its
// currency; flag 1 where the booth takes the fee (0 where it only hands out the ticket).
struct TollInfo {
    std::vector<std::vector<uint8_t>> locationIds;
    float amount = 0.0F;
    std::string currency;
    uint8_t flag = 0;
};

class Toll {
public:
    class IListener {
    public:
        virtual void onTollFeeCalculationSuccessful(RouteHandle route, uint32_t routeUid,
                                                    const TollFee& fee) {}
        virtual void onTollFeeCalculationSuccessfulError() {}
        // One record per booth asked for, in that order; the route and its uid as asked.
        virtual void onGetTollInfo(Ticket ticket, RouteHandle route, uint32_t routeUid,
                                   const std::vector<TollInfo>& infos) {}
        virtual void onGetTollInfoError(Ticket ticket) {}
        virtual void onGetTollInfoNotProcessed(Ticket ticket) {}

        virtual void onAvailable(Toll* service) {}
        virtual void onUnavailable(Toll* service) {}
        virtual void onEventsPending(Toll* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // From now on the fee of every calculated route is announced.
    virtual RequestId subscribeTollFeeCalculation() = 0;
    // The fees of the route's toll booths named by their location ids (one list per booth);
    // an error for a route the engine does not have.
    virtual RequestId getTollInfo(RouteHandle route, const RouteUid& uid,
                                  const std::vector<std::vector<std::vector<uint8_t>>>& locationIds,
                                  Ticket ticket) = 0;

protected:
    ~Toll() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::toll
