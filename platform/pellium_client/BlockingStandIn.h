#pragma once

// Stand-in of the engine's road blockings: rectangles and roads (by location id) kept by id on
// the engine thread, with their blocking information. A route calculated later goes round a
// blocked road. Route calculation reads them through the engine core, so that a
// route whose waypoint lies in a blocked rectangle reports the blocking as a road preference it
// could not meet.

#include "ServiceStandIn.h"

#include <cstdint>
#include <vector>

namespace qz::platform {

class BlockingStandIn final : public ServiceStandIn<sdk::com::quellor::pellium::blocking::Blocking> {
public:
    using BlockingInfo = sdk::com::quellor::pellium::blocking::BlockingInfo;
    using RectangularArea = sdk::com::quellor::pellium::blocking::RectangularArea;
    using BlockageId = sdk::com::quellor::pellium::blocking::BlockageId;
    using BlockingInfoChange = sdk::com::quellor::pellium::blocking::BlockingInfoChange;

    // Blockages at most; a further rectangle is refused.
    static constexpr std::size_t kMaxBlockages = 256;

    explicit BlockingStandIn(EngineCore& core);

    // Journal arguments: flags, routing mode and counts; the rectangle stays out.
    RequestId addRectangularArea(const BlockingInfo& info, const RectangularArea& area,
                                 Ticket ticket) override;
    // Refused without ids.
    RequestId addLocationId(const BlockingInfo& info, const std::vector<uint32_t>& locationIds,
                            Ticket ticket) override;
    RequestId removeBlockages(const std::vector<BlockageId>& blockages, Ticket ticket) override;
    RequestId changeBlockingInfo(const std::vector<BlockingInfoChange>& changes,
                                 Ticket ticket) override;

private:
    // Engine thread: a free id for a new blockage, 0 when the engine holds its most.
    BlockageId newId();

    BlockageId m_lastId = 0;
};

}  // namespace qz::platform
