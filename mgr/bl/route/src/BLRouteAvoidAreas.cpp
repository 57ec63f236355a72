/*
 * Keeps the user's avoid areas in the route settings and has the engine block a square around the
 * centre of each. Adding or modifying an area stores it and sends its rectangle; a ticket leads
 * the engine's answer back to the area, which then gets the blockage id that removals and option
 * changes need. Two ids therefore live side by side, the HMI's own and the engine's, where 0 means
 * no blockage. start has to run before a request can reach the engine, and stop ends the exchange.
 */
#include "route/BLRouteAvoidAreas.h"

#include "common/LogPrivacy.h"
#include "proto/StoredElements.h"
#include "common/ObserverWalk.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace bl {
namespace mgr {
namespace route {

namespace {

namespace pb = proto::settings::route;

// Engine units: 2^32 around a 40,000 km circumference, and 2^31 for 180 degrees.
const double UNITS_PER_METRE = 107.3741824;
// Pi / 2^31 turns engine units into radians; the next constant, 1 / 2^31, turns them into degrees
// once multiplied by 180.
const double UNITS_TO_RADIANS = 1.4629180792671596e-9;
const double UNIT_TO_HALF_TURN = 4.656612873077393e-10;

// The HMI ids of the process: the first is 1, none is handed out twice, and the stored areas
// get new ones at every start, so nothing of it is kept over a restart.
std::atomic<std::uint64_t> sHMIAvoidAreaUID{0};

// Drops the fraction and keeps the result inside 32 bits, where a plain cast of a value out of
// range would be undefined. The tests are negated so that a NaN also takes the first branch and
// gives the lowest value.
std::int32_t truncate(double value) {
    if (!(value > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(value < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace

BLRouteAvoidAreas::BLRouteAvoidAreas(const qz::core::ResourcesBinder& binder,
                                     LocalRouteSettings& settings,
                                     const std::set<IRouteCtrlClient*>& clients,
                                     IBlockingHandlerObserver& observer, Publish publish)
    : IListenerAdaptor(binder),
      // The areas are the blocking handler's: their lines are written on its context.
      m_log("bl::mgr::route::BLRouteBlockingHandler", 3343),
      m_settings(settings),
      m_clients(clients),
      m_observer(observer),
      m_publish(std::move(publish)) {}

BLRouteAvoidAreas::~BLRouteAvoidAreas() { stop(); }

// Can be called again, as stop first takes the listener off the old engine. The areas are
// published with their new ids, so an id a client kept from before is no longer found. With a null
// engine the areas are still numbered and published.
void BLRouteAvoidAreas::start(Blocking* blocking) {
    stop();
    m_blocking = blocking;
    if (m_blocking != nullptr) m_blocking->addListener(this);
    m_log.debug("initialize HMIId For AvoidArea, the size of avoidAreaInfoList: %zu",
                m_settings.avoidAreaInfos.size());
    for (auto& entry : m_settings.avoidAreaInfos) entry.info.id = generateId();
    publishAvoidAreas();
}

void BLRouteAvoidAreas::stop() {
    // The blockages stay with the engine; only the answers still due are dropped.
    if (m_blocking != nullptr) m_blocking->removeListener(this);
    // With the pointer forgotten a second call has nothing left to undo, which the destructor
    // needs after an explicit stop.
    m_blocking = nullptr;
    m_pending.clear();
}

// 0 is no valid id, and modifyAvoidArea and deleteAvoidArea refuse it, so a counter that wraps to
// 0 is stepped once more.
std::uint64_t BLRouteAvoidAreas::generateId() {
    std::uint64_t id = ++sHMIAvoidAreaUID;
    if (id == 0) id = ++sHMIAvoidAreaUID;
    m_log.debug("generate sHMIAvoidAreaUID = %llu", static_cast<unsigned long long>(id));
    return id;
}

// The pointer leads into the settings' own list: a write through it changes the stored area, and
// it is not to be kept over an add or a delete.
LocalRouteSettings::AvoidAreaEntry* BLRouteAvoidAreas::find(std::uint64_t id) {
    for (auto& entry : m_settings.avoidAreaInfos) {
        if (entry.info.id == id) return &entry;
    }
    return nullptr;
}

// With OPTION_AVOID_AREA_OFF the flags are 0, whatever the area itself says. Otherwise
// AVOID_AREA_OPTIONS_USE_MOTORWAYS gives 15 and another area option 7. A new area and one switched
// by setAvoidAreaOption both get their flags here and so agree.
BLRouteAvoidAreas::BlockingInfo BLRouteAvoidAreas::blockingInfo(std::int32_t optionAvoidArea,
                                                                std::int32_t areaOptions) {
    BlockingInfo info;
    info.m_RoutingMode = 1;
    if (optionAvoidArea == pb::OPTION_AVOID_AREA_OFF) {
        info.m_BlockingFlags = 0;
    } else {
        info.m_BlockingFlags = areaOptions == pb::AVOID_AREA_OPTIONS_USE_MOTORWAYS ? 15 : 7;
    }
    return info;
}

// Gives the corners in degrees. An edge of 1000 m is 500 m or 53687 units to each side, about
// 0.0045 degrees of latitude. A degree of longitude gets shorter towards the poles, so that side
// is divided by the cosine of the latitude: at 60 degrees it doubles to about 0.009 degrees.
BLRouteAvoidAreas::RectangularArea BLRouteAvoidAreas::rectangle(double latitude, double longitude,
                                                                std::uint32_t edgeMetres) {
    const double half = static_cast<double>(edgeMetres) * 0.5 * UNITS_PER_METRE;
    const double cosLat = std::cos(truncate(latitude / 180.0 * 2147483648.0) * UNITS_TO_RADIANS);
    const double dLat = std::fabs(truncate(half) * 180.0 * UNIT_TO_HALF_TURN);
    // A cosine of 0 would divide by zero; the largest unit value takes its place and makes the
    // half width about 180 degrees. Close to a pole truncate limits the large quotient to the same
    // value.
    const std::int32_t m = cosLat == 0.0 ? std::numeric_limits<std::int32_t>::max() : truncate(half / cosLat);
    const double dLon = std::fabs(m * 180.0 * UNIT_TO_HALF_TURN);
    RectangularArea area;
    area.m_southwest.m_latitude = latitude - dLat;
    area.m_southwest.m_longitude = longitude - dLon;
    area.m_northeast.m_latitude = latitude + dLat;
    area.m_northeast.m_longitude = longitude + dLon;
    return area;
}

void BLRouteAvoidAreas::requestBlockage(const LocalRouteSettings::AvoidAreaEntry& entry) {
    const BlockingInfo info =
        blockingInfo(m_settings.routeOptions.optionAvoidArea, entry.info.avoidAreaOptions);
    const RectangularArea area =
        rectangle(entry.info.centerGeoCoordinate.latitude, entry.info.centerGeoCoordinate.longitude,
                  entry.info.avoidAreaEdgeLength);
    if (m_blocking == nullptr) {
        m_log.error("AddRectangularArea: blocking::Blocking not available");
        return;
    }
    // The corners are the user's place: their kind only.
    m_log.debug("Send AddRectangularArea to Blocking of PL");
    m_log.debug("  info.m_BlockingFlags = %u, info.m_RoutingMode = %u, "
                "rectangularArea.m_northeast.m_latitude = %s, rectangularArea.m_northeast.m_longitude = %s, "
                "rectangularArea.m_southwest.m_latitude = %s, rectangularArea.m_southwest.m_longitude = %s",
                info.m_BlockingFlags, info.m_RoutingMode, common::coordinateKind(area.m_northeast.m_latitude),
                common::coordinateKind(area.m_northeast.m_longitude),
                common::coordinateKind(area.m_southwest.m_latitude),
                common::coordinateKind(area.m_southwest.m_longitude));
    // The ticket is a counter passed in place of a pointer; 0 would be a null ticket, so it is
    // skipped when the counter wraps.
    if (++m_lastTicket == 0) ++m_lastTicket;
    // Entered before the call, so that the answer finds its area even if it comes while
    // addRectangularArea is still running.
    m_pending[m_lastTicket] = entry.info.id;
    m_blocking->addRectangularArea(info, area, reinterpret_cast<Ticket>(m_lastTicket));
}

// Goes out without a ticket: the callers give up the ids at once and do not wait for the outcome.
void BLRouteAvoidAreas::removeBlockages(const std::vector<std::uint32_t>& blockageIds) {
    m_log.debug("Send RemoveBlockages to Blocking of PL, the size of blockageIdList : %zu",
                blockageIds.size());
    for (std::uint32_t id : blockageIds) m_log.debug(" RemoveBlockageId = %u", id);
    if (m_blocking == nullptr) {
        m_log.error("RemoveBlockages: blocking::Blocking not available");
        return;
    }
    m_blocking->removeBlockages(blockageIds, nullptr);
}

// Hands out each ticket once. A repeated answer, or one still due when stop ran, gets false, and
// id is written only on true.
bool BLRouteAvoidAreas::takeTicket(Ticket ticket, std::uint64_t& id) {
    const auto it = m_pending.find(reinterpret_cast<std::uintptr_t>(ticket));
    if (it == m_pending.end()) return false;
    id = it->second;
    m_pending.erase(it);
    return true;
}

// Returns false only for a refused area. The name is compared first, so repeating an add succeeds
// even when the list is full. What the engine makes of the area is not part of the result. The map
// clients get the stored areas whatever the outcome.
bool BLRouteAvoidAreas::addAvoidArea(const NewArea& area) {
    LocalRouteSettings::AvoidAreaEntry entry;
    entry.info.avoidAreaName = area.name;
    entry.info.avoidAreaSize = area.size;
    entry.info.avoidAreaMapScale = area.mapScale;
    entry.info.avoidAreaEdgeLength = area.edgeLengthMetres;
    entry.info.avoidAreaOptions = area.options;
    entry.info.centerGeoCoordinate.latitude = area.latitude;
    entry.info.centerGeoCoordinate.longitude = area.longitude;
    const bool taken = std::any_of(
        m_settings.avoidAreaInfos.begin(), m_settings.avoidAreaInfos.end(),
        [&](const LocalRouteSettings::AvoidAreaEntry& e) { return e.info.avoidAreaName == area.name; });
    bool added = true;
    const std::size_t bound = proto::storedListBound();
    if (taken) {
        // Typed twice: the stored one stays, and the call still completes.
        m_log.debug("addAvoidArea: the name is stored already");
    } else if (m_settings.avoidAreaInfos.size() >= bound) {
        // One more would be left out when the settings are read at the next start.
        m_log.warn("addAvoidArea: refused, %zu avoid areas are stored, as many as [bounds] list_entries keeps",
                   bound);
        added = false;
    } else if (!isValidAvoidArea(entry.info) || area.edgeLengthMetres == 0) {
        m_log.error("addAvoidArea: no valid centre, edge, size or option");
        added = false;
    } else {
        // The id is the HMI's only once the engine has blocked the area; until then it only
        // names the area for the engine's answer, and the list is not published.
        entry.info.id = generateId();
        m_settings.avoidAreaInfos.push_back(entry);
        requestBlockage(m_settings.avoidAreaInfos.back());
    }
    showAllAvoidAreaInMap();
    return added;
}

// Takes the old blockage away, writes the new data and asks for a new blockage. The data is
// checked before the first of these steps, so a refused change leaves the old blockage in force.
bool BLRouteAvoidAreas::modifyAvoidArea(const LocalRouteSettings::AvoidAreaInfo& area) {
    LocalRouteSettings::AvoidAreaEntry* entry = find(area.id);
    if (entry == nullptr || area.id == 0) {
        m_log.warn(" Can't find id = %llu ", static_cast<unsigned long long>(area.id));
        showAllAvoidAreaInMap();
        return true;
    }
    if (!isValidAvoidArea(area) || area.avoidAreaEdgeLength == 0) {
        m_log.error("modifyAvoidArea: no valid centre, edge, size or option");
        showAllAvoidAreaInMap();
        return false;
    }
    m_log.debug("update the information of id = %llu, delete current Avoid_Area blockingid = %u, "
                "create new blockingid for Avoid_Area",
                static_cast<unsigned long long>(area.id), entry->blockageId);
    // Has to come before blockageId is reset, or the old blockage could no longer be named.
    removeBlockages({entry->blockageId});
    entry->info = area;
    // Until the new answer arrives the area counts as not blocked, and setAvoidAreaOption passes
    // over it.
    entry->blockageId = 0;
    requestBlockage(*entry);
    showAllAvoidAreaInMap();
    return true;
}

// The blockage id is read before the erase, which ends the iterator. An area whose answer is still
// due can be deleted too: onAddRectangularArea then finds no entry and removes the new blockage
// itself.
bool BLRouteAvoidAreas::deleteAvoidArea(std::uint64_t id) {
    m_log.debug("DeleteAvoidArea id: %llu", static_cast<unsigned long long>(id));
    auto& list = m_settings.avoidAreaInfos;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [id](const LocalRouteSettings::AvoidAreaEntry& e) { return e.info.id == id; });
    if (it == list.end() || id == 0) {
        m_log.warn("Don't find id: %llu", static_cast<unsigned long long>(id));
        showAllAvoidAreaInMap();
        return false;
    }
    removeBlockages({it->blockageId});
    list.erase(it);
    publishAvoidAreas();
    m_observer.onBlockageRemoved(EREASONFORBLOCKAGE_DELETEAVOIDAREA);
    showAllAvoidAreaInMap();
    return true;
}

// A single request removes all blockages, so the observer hears of it once and not per area. The
// ids have to be gathered before the list is cleared.
void BLRouteAvoidAreas::deleteAllAvoidAreas() {
    std::vector<std::uint32_t> blockages;
    for (const auto& entry : m_settings.avoidAreaInfos) blockages.push_back(entry.blockageId);
    removeBlockages(blockages);
    hideAllAvoidAvreaInMap();
    m_settings.avoidAreaInfos.clear();
    publishAvoidAreas();
    m_observer.onBlockageRemoved(EREASONFORBLOCKAGE_DELETEAVOIDAREA);
}

void BLRouteAvoidAreas::showAllAvoidAreaInMap() {
    m_log.debug("showAllAvoidAreaInMap");
    common::forEachLive(m_clients, [&](IRouteCtrlClient* client) {
        // Built inside the walk, so each client gets the list as it stands at its turn.
        std::vector<LocalRouteSettings::AvoidAreaInfo> areas;
        for (const auto& entry : m_settings.avoidAreaInfos) areas.push_back(entry.info);
        client->showAvoidAreas(areas);
    });
}

void BLRouteAvoidAreas::hideAllAvoidAvreaInMap() {
    m_log.debug("hideAllAvoidAvreaInMap");
    common::forEachLive(m_clients, [&](IRouteCtrlClient* client) { client->hideAvoidAreas(); });
}

// Replaces the earlier list as a whole. The ids are kept apart from the settings' areas and are
// used by setAvoidAreaOption.
void BLRouteAvoidAreas::onSetAvoidAreaInfoFromMap(const std::vector<std::uint32_t>& blockageIds) {
    m_log.debug("BLRouteBlockingHandler ongetAvoidAreaInfoFromMap called");
    m_mapBlockages = blockageIds;
}

// Changes the blockages in place, so their ids stay valid. Those from the map get flags 15 and
// mode 2 for ON, 0 and 1 otherwise. The settings' areas are worked out from the argument, not from
// the stored option, which this method does not write.
void BLRouteAvoidAreas::setAvoidAreaOption(std::int32_t optionAvoidArea) {
    const bool on = optionAvoidArea == pb::OPTION_AVOID_AREA_ON;
    std::vector<::qz::sdk::com::quellor::pellium::blocking::BlockingInfoChange> changes;
    for (std::uint32_t blockage : m_mapBlockages) {
        ::qz::sdk::com::quellor::pellium::blocking::BlockingInfoChange change;
        change.info.m_BlockingFlags = on ? 15 : 0;
        change.info.m_RoutingMode = on ? 2 : 1;
        change.blockageId = blockage;
        changes.push_back(change);
    }
    // The settings' own areas follow the option too, or switching it off would leave them
    // blocked until each is modified.
    for (const auto& entry : m_settings.avoidAreaInfos) {
        if (entry.blockageId == 0) continue;
        ::qz::sdk::com::quellor::pellium::blocking::BlockingInfoChange change;
        change.info = blockingInfo(optionAvoidArea, entry.info.avoidAreaOptions);
        change.blockageId = entry.blockageId;
        changes.push_back(change);
    }
    if (m_blocking == nullptr) {
        m_log.error("setAvoidAreaOption: blocking::Blocking not available");
        return;
    }
    m_blocking->changeBlockingInfo(changes, nullptr);
}

std::string BLRouteAvoidAreas::getBlockageName(std::uint32_t blockageId) const {
    for (const auto& entry : m_settings.avoidAreaInfos) {
        if (entry.blockageId == blockageId) return entry.info.avoidAreaName;
    }
    m_log.warn("WARNNING - no match blockageId, return empty Name");
    return std::string();
}

void BLRouteAvoidAreas::publishAvoidAreas() {
    AreaList list;
    for (const auto& entry : m_settings.avoidAreaInfos) list.push_back(toInterface(entry.info));
    if (m_publish) m_publish(list);
}

// The one place where an area gets its blockage id. The area is looked up again by its HMI id,
// because the list may have changed while the request was under way. A new area becomes known to
// the HMI with the publication here.
void BLRouteAvoidAreas::onAddRectangularArea(Ticket ticket, std::uint32_t blockage) {
    m_log.debug("onAddRectangularArea with BlockageId : %u", blockage);
    std::uint64_t id = 0;
    if (!takeTicket(ticket, id)) return;
    LocalRouteSettings::AvoidAreaEntry* entry = find(id);
    if (entry == nullptr) {
        // Deleted while the engine blocked it: the blockage has nothing left to keep out. The
        // line keeps its established words; what it calls the index is the area's id.
        m_log.error("setBlockageID error index = %lluand blockage id = %u",
                    static_cast<unsigned long long>(id), blockage);
        removeBlockages({blockage});
    } else {
        entry->blockageId = blockage;
    }
    publishAvoidAreas();
    m_observer.onNewBlockage(EREASONFORBLOCKAGE_ADDAVOIDAREA);
}

void BLRouteAvoidAreas::onAddRectangularAreaError(Ticket ticket) {
    std::uint64_t id = 0;
    if (!takeTicket(ticket, id)) return;
    m_log.debug("onAddRectangularAreaError");
}

void BLRouteAvoidAreas::onAddRectangularAreaNotProcessed(Ticket ticket) {
    onAddRectangularAreaError(ticket);
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
