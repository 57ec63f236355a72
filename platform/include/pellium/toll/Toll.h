#pragma once

// The engine's toll fees. Once a caller has subscribed, every route the engine calculates gets
// its fee announced to every listener, named by the route's handle and uid. Requests return at
// once; events reach the listeners through their queues (listener protocol of
// pellium/common/Session.h).

#include "pellium/Types.h"

#include <cstdint>
#include <string>

namespace qz::sdk::com::quellor::pellium::toll {

typedef uint8_t RouteHandle;

struct TollFee {
    float fee = 0.0F;
    std::string currency;
    // The engine could not tell the fee; fee means nothing then.
    bool valueIsUnknown = false;
};

class Toll {
public:
    class IListener {
    public:
        virtual void onTollFeeCalculationSuccessful(RouteHandle route, uint32_t routeUid,
                                                    const TollFee& fee) {}
        virtual void onTollFeeCalculationSuccessfulError() {}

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

protected:
    ~Toll() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::toll
