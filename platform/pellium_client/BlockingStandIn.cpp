#include "BlockingStandIn.h"

#include <cmath>
#include <string>

namespace qz::platform {

namespace {

namespace blocking = sdk::com::quellor::pellium::blocking;

bool isDegrees(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

}  // namespace

BlockingStandIn::BlockingStandIn(EngineCore& core) : ServiceStandIn(core, "blocking::Blocking") {}

BlockingStandIn::RequestId BlockingStandIn::addRectangularArea(const BlockingInfo& info,
                                                               const RectangularArea& area,
                                                               Ticket ticket) {
    return request(
        "AddRectangularArea",
        {std::to_string(info.m_BlockingFlags), std::to_string(info.m_RoutingMode)}, ticket,
        [this, info, area] {
            const auto& sw = area.m_southwest;
            const auto& ne = area.m_northeast;
            const bool valid = isDegrees(sw.m_latitude, sw.m_longitude) &&
                               isDegrees(ne.m_latitude, ne.m_longitude) &&
                               sw.m_latitude <= ne.m_latitude && sw.m_longitude <= ne.m_longitude;
            const BlockageId id = valid ? newId() : 0;
            if (id == 0) {
                return Reply([](Listener& l, Ticket t) { l.onAddRectangularAreaError(t); });
            }
            EngineCore::BlockedArea& blocked = core().blockedAreas()[id];
            blocked.south = sw.m_latitude;
            blocked.west = sw.m_longitude;
            blocked.north = ne.m_latitude;
            blocked.east = ne.m_longitude;
            blocked.blocks = info.m_BlockingFlags != 0;
            return Reply([id](Listener& l, Ticket t) { l.onAddRectangularArea(t, id); });
        },
        [](Listener& l, Ticket t) { l.onAddRectangularAreaNotProcessed(t); });
}

BlockingStandIn::BlockageId BlockingStandIn::newId() {
    auto& areas = core().blockedAreas();
    if (areas.size() >= kMaxBlockages) return 0;
    BlockageId id = m_lastId;
    do {
        id = id == UINT32_MAX ? 1 : id + 1;
    } while (areas.count(id) != 0);
    m_lastId = id;
    return id;
}

BlockingStandIn::RequestId BlockingStandIn::addLocationId(const BlockingInfo& info,
                                                          const std::vector<uint32_t>& locationIds,
                                                          Ticket ticket) {
    return request(
        "AddLocationId",
        {std::to_string(info.m_BlockingFlags), std::to_string(info.m_RoutingMode),
         std::to_string(locationIds.size())},
        ticket,
        [this, info, locationIds] {
            const BlockageId id = locationIds.empty() ? 0 : newId();
            if (id == 0) return Reply([](Listener& l, Ticket t) { l.onAddLocationIdError(t); });
            EngineCore::BlockedArea& blocked = core().blockedAreas()[id];
            blocked.locationIds = locationIds;
            blocked.blocks = info.m_BlockingFlags != 0;
            return Reply([id](Listener& l, Ticket t) { l.onAddLocationId(t, id); });
        },
        [](Listener& l, Ticket t) { l.onAddLocationIdNotProcessed(t); });
}

BlockingStandIn::RequestId BlockingStandIn::removeBlockages(const std::vector<BlockageId>& blockages,
                                                            Ticket ticket) {
    std::vector<std::string> arguments;
    for (BlockageId id : blockages) arguments.push_back(std::to_string(id));
    return request(
        "RemoveBlockages", arguments, ticket,
        [this, blockages] {
            for (BlockageId id : blockages) core().blockedAreas().erase(id);
            return Reply([](Listener& l, Ticket t) { l.onRemoveBlockages(t); });
        },
        [](Listener& l, Ticket t) { l.onRemoveBlockagesNotProcessed(t); });
}

BlockingStandIn::RequestId BlockingStandIn::changeBlockingInfo(
    const std::vector<BlockingInfoChange>& changes, Ticket ticket) {
    std::vector<std::string> arguments;
    for (const BlockingInfoChange& c : changes) {
        arguments.push_back(std::to_string(c.blockageId) + ":" +
                            std::to_string(c.info.m_BlockingFlags) + "/" +
                            std::to_string(c.info.m_RoutingMode));
    }
    return request(
        "ChangeBlockingInfo", arguments, ticket,
        [this, changes] {
            for (const BlockingInfoChange& c : changes) {
                const auto it = core().blockedAreas().find(c.blockageId);
                if (it != core().blockedAreas().end()) it->second.blocks = c.info.m_BlockingFlags != 0;
            }
            return Reply([](Listener& l, Ticket t) { l.onChangeBlockingInfo(t); });
        },
        [](Listener& l, Ticket t) { l.onChangeBlockingInfoNotProcessed(t); });
}

MadeService<blocking::Blocking> makeBlockingStandIn(EngineCore& core) {
    return makeStandIn<blocking::Blocking, BlockingStandIn>(core);
}

}  // namespace qz::platform
