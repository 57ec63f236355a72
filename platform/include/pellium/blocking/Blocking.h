#pragma once

// The engine's road blockings that route calculation avoids. A blockage is an engine object
// named by a 32-bit id (0 is none); it lives until it is removed, and every later calculation
// keeps out of it as its blocking information says. Requests start no calculation of their
// own. Listener protocol of pellium/common/Session.h: every request returns at once and its
// answer (on<Op>, on<Op>Error or on<Op>NotProcessed, with the caller's ticket) reaches every
// listener through its queue.

#include "pellium/Types.h"

#include <cstdint>
#include <vector>

namespace qz::sdk::com::quellor::pellium::blocking {

typedef uint32_t BlockageId;

// How a calculation treats a blockage: flags 0 leave it open to routes; routing mode 1 keeps
// routes out, 2 lets them through when nothing else is possible.
struct BlockingInfo {
    uint32_t m_BlockingFlags = 0;
    uint32_t m_RoutingMode = 0;
};

struct Coordinate {
    double m_latitude = 0;
    double m_longitude = 0;
};

// In degrees; the southwest corner below and left of the northeast one.
struct RectangularArea {
    Coordinate m_southwest;
    Coordinate m_northeast;
};

// A change of the blocking information of an existing blockage.
struct BlockingInfoChange {
    BlockingInfo info;
    BlockageId blockageId = 0;
    uint32_t count = 1;
};

class Blocking {
public:
    class IListener {
    public:
        virtual void onAddRectangularArea(Ticket ticket, BlockageId blockage) {}
        virtual void onAddRectangularAreaError(Ticket ticket) {}
        virtual void onAddRectangularAreaNotProcessed(Ticket ticket) {}
        virtual void onRemoveBlockages(Ticket ticket) {}
        virtual void onRemoveBlockagesError(Ticket ticket) {}
        virtual void onRemoveBlockagesNotProcessed(Ticket ticket) {}
        virtual void onAddLocationId(Ticket ticket, BlockageId blockage) {}
        virtual void onAddLocationIdError(Ticket ticket) {}
        virtual void onAddLocationIdNotProcessed(Ticket ticket) {}
        virtual void onChangeBlockingInfo(Ticket ticket) {}
        virtual void onChangeBlockingInfoError(Ticket ticket) {}
        virtual void onChangeBlockingInfoNotProcessed(Ticket ticket) {}

        virtual void onAvailable(Blocking* service) {}
        virtual void onUnavailable(Blocking* service) {}
        virtual void onEventsPending(Blocking* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId addRectangularArea(const BlockingInfo& info, const RectangularArea& area,
                                         Ticket ticket) = 0;
    // The roads named by their location ids (as the road book's GetLocation gives them).
    virtual RequestId addLocationId(const BlockingInfo& info, const std::vector<uint32_t>& locationIds,
                                    Ticket ticket) = 0;
    // Unknown ids are skipped; the answer is a success when the request could be read.
    virtual RequestId removeBlockages(const std::vector<BlockageId>& blockages, Ticket ticket) = 0;
    virtual RequestId changeBlockingInfo(const std::vector<BlockingInfoChange>& changes,
                                         Ticket ticket) = 0;

protected:
    ~Blocking() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::blocking
