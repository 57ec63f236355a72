// Stored routes: the calculated route kept under a name in ROUTES, listed, renamed, replaced,
// removed, and handed back to the route controller as waypoints. Each HMI operation answers its
// call before it returns; the outcome comes through StoredRouteStatus, StoredRouteInfo,
// StoredRoutes and DestinationMemoryStatus. Names and coordinates stay out of the log
// (mgr/bl/README.md).

#include "destinationmemory/BLDestinationMemoryController.h"

#include "DestinationMemoryLog.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace bl {
namespace mgr {
namespace dm {

namespace {

namespace ds = ::qz::sdk::com::quellor::pellium::deststorage;

// Finishes an HMI call with success and no result data. The handlers here use it on their rejected
// paths too, so a success tells the HMI that the call was taken, not that the engine did the work.
// A handler that gains an early return must answer before it, as RequestStoredRouteDetails does.
template <class Record>
void answer(const qz::comm::InterfaceBase::Call<Record>& call) {
    qz::comm::succeedCallNoResult(call);
}

// Packs the storage id itself into the pointer-sized ticket that the engine hands back with its
// answer. Such a ticket points at nothing and must not be dereferenced, unlike the RequestTicket
// pointer that RequestStoredRouteDetails passes.
BLDestinationMemoryController::Ticket storageToken(StorageId storage) {
    return reinterpret_cast<BLDestinationMemoryController::Ticket>(static_cast<std::uintptr_t>(storage));
}

// Inverse of storageToken, for the add callbacks. It converts whatever value the ticket holds, so
// the result needs a range check before it is used as an index.
StorageId tokenStorage(BLDestinationMemoryController::Ticket ticket) {
    return static_cast<StorageId>(reinterpret_cast<std::uintptr_t>(ticket));
}

using common::sizeOf;

// Picks the first text that is not empty: address, then POI name, then description. The result can
// still be empty; toEngineLocation then falls back to the coordinate.
std::string displayText(const common::BLLocation& location) {
    std::string text = location.getAddressString();
    if (text.empty()) text = location.getPoiNameString();
    if (text.empty()) text = location.getDescription();
    return text;
}

}  // namespace

// Builds the engine's record of one waypoint. The plain fields are what the engine works with,
// while the blob keeps the whole BLLocation, so that getStoredRoutePoints can restore it without
// loss. A change to what is written here has to be matched there.
ds::Location BLDestinationMemoryController::toEngineLocation(
    const common::BLRouteWaypoint& waypoint) const {
    ds::Location engine;
    const qz::nav::geo::GeoPos position = waypoint.location.getGeoCoordinate();
    engine.name = displayText(waypoint.location);
    engine.latitude = position.getLatitude();
    engine.longitude = position.getLongitude();
    engine.locationId = waypoint.location.getLocationId();
    // A waypoint without any text is named by its position in degrees, minutes and seconds. This
    // name can become the name of the whole route, because calculatedRouteLocations hands on the
    // last one.
    if (engine.name.empty()) engine.name = position.toDmsString();
    // Without a location id, one is made from the coordinate. getStoredRoutePoints feeds this
    // field to setLocationData when an entry's blob cannot be read.
    if (engine.locationId.empty()) makeCoordinateLocationData(position, engine.locationId);
    common::BLRoute::toEngineRouteCriterion(waypoint.settings.routeCriterion, engine.routeCriterion,
                                            engine.routeOptions);
    createLocationInfoBlob(waypoint.location, engine.locationInfoBlob);
    return engine;
}

// Fetches the calculated route through the m_calculatedRoute callback and appends its waypoints,
// converted and in driving order, to locations. It returns false and logs the caller's line when
// there is no callback, no route or no waypoint; both output parameters are then untouched.
bool BLDestinationMemoryController::calculatedRouteLocations(std::vector<ds::Location>& locations,
                                                             std::string& lastName,
                                                             const char* noWaypointsLine) {
    m_logContext.debug("<-> BL getCalculatedRoutePoints().getLocationList()");
    common::BLRoute route;
    // The callback is tested before it is called, since it may not have been set. The check for
    // waypoints also guards the back() below, which is undefined on an empty vector.
    if (!m_calculatedRoute || !m_calculatedRoute(route) || route.getWaypoints().empty()) {
        m_logContext.warn("%s", noWaypointsLine);
        return false;
    }
    for (const common::BLRouteWaypoint& waypoint : route.getWaypoints())
        locations.push_back(toEngineLocation(waypoint));
    // The destination's name serves as the route's name: StoreRouteA takes it when the HMI gives
    // none, and ReplaceStoredRoute takes it in any case.
    lastName = locations.back().name;
    return true;
}

// Tells the HMI how storing a route ended. The add callbacks call it with the new entry's id on
// success and with 0 on failure.
void BLDestinationMemoryController::publishStoredRouteStatus(Infos::StoreRouteStatus status,
                                                             DestinationMemoryId id) {
    m_logContext.debug(" StoredRouteStatus storeRouteStatus=%s, storedRouteId=%llx",
                       named(requestStatusName(status), status).c_str(), static_cast<unsigned long long>(id));
    m_logContext.debug("-> MW StoredRouteStatus");
    setAttributeStoredRouteStatus({{status, id}});
}

// Stores the calculated route in ROUTES. The engine assigns the destination id later, so the
// handler parks a copy of the route in m_routesBeingStored; onAddDestinationList completes it with
// the id, and the two failure callbacks discard it.
void BLDestinationMemoryController::StoreRouteA(Call<StoreRouteARecord> call) {
    m_logContext.debug("<- MW StoreRouteA (name:'%s')", sizeOf(call->m_Argument.name).c_str());
    std::vector<ds::Location> locations;
    std::string lastName;
    // The service is checked first, so the route is not fetched or converted when the engine
    // cannot take it.
    if (checkService() &&
        calculatedRouteLocations(locations, lastName, "route has no waypoints, not stored")) {
        const std::string& name = call->m_Argument.name.empty() ? lastName : call->m_Argument.name;
        log::logStoreRequest(m_logContext, {"-> [PL:addDestinationList] (storageId=", STORAGE_ROUTES, -1, name,
                                            0, 0, 0, 0, locations.size(), nullptr});
        DestinationEntry stored;
        stored.storageId = STORAGE_ROUTES;
        stored.destinationName = name;
        stored.locationList = locations;
        // Queued before the request goes out, so that the copy is there even if the answer arrives
        // during the call. Answers carry the storage but not the route, so they are matched by
        // position: the queue relies on one answer per request, in the order of the requests.
        m_routesBeingStored.push_back(std::move(stored));
        m_destStorageControl->addDestinationList(STORAGE_ROUTES, name, 0, 0, 0, {}, locations,
                                                 storageToken(STORAGE_ROUTES));
    }
    answer(call);
}

void BLDestinationMemoryController::StoreRouteB(Call<StoreRouteBRecord> call) {
    m_logContext.debug("ERROR: StoreRouteB not implemented");
    answer(call);
}

// Overwrites the entry with the route that is calculated now, and renames it after that route's
// last waypoint. The destination id stays the same, so the HMI's id for the route remains usable.
void BLDestinationMemoryController::ReplaceStoredRoute(Call<ReplaceStoredRouteRecord> call) {
    const DestinationMemoryId id = call->m_Argument.routeId;
    m_logContext.debug("<- MW ReplaceStoredRoute (routeId:%llx)", static_cast<unsigned long long>(id));
    std::vector<ds::Location> locations;
    std::string lastName;
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    // The storage part plays no part, but an id with stray bits names no entry at all.
    if (checkService() && decodeStorage(id, storage, destinationId) &&
        calculatedRouteLocations(locations, lastName, " route has no waypoints, can not replace")) {
        log::logStoreRequest(m_logContext, {"-> [PL:replaceDestination] (storageId=", STORAGE_ROUTES,
                                            destinationId, lastName, 0, 0, 0, 0, locations.size(), nullptr});
        m_destStorageControl->replaceDestination(STORAGE_ROUTES, destinationId, lastName, 0, 0, 0, {},
                                                 locations, storageToken(STORAGE_ROUTES));
    }
    answer(call);
}

// Asks the engine for a section of the ROUTES list, beginning at startIndex. The handler itself
// delivers no entries, and the call is answered before the list is handled.
void BLDestinationMemoryController::RequestStoredRoutes(Call<RequestStoredRoutesRecord> call) {
    const auto& a = call->m_Argument;
    m_logContext.debug("<- MW RequestStoredRoutes (startIndex:%u numElements:%d sortingAlgorithm:%s "
                       "freeTextSearchString:'%s')",
                       a.startIndex, a.numElements, log::sortingText(a.sortingAlgorithm).c_str(),
                       sizeOf(a.freeTextSearchString).c_str());
    if (checkService()) {
        // A negative count asks for nothing.
        const std::uint32_t length = a.numElements > 0 ? static_cast<std::uint32_t>(a.numElements) : 0;
        requestDestinationList(STORAGE_ROUTES, a.startIndex, length,
                               toEngineSortOrder(a.sortingAlgorithm));
    }
    answer(call);
}

// Removes one stored route. The storage is read from the id and must be ROUTES, so an id of
// another list, such as a favourite's, cannot delete an entry through this call.
void BLDestinationMemoryController::RemoveRoute(Call<RemoveRouteRecord> call) {
    const DestinationMemoryId id = call->m_Argument.routeId;
    m_logContext.debug("<- MW RemoveRoute (routeId:%llx)", static_cast<unsigned long long>(id));
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    // The empty branch is deliberate: with no service or an id that cannot be decoded there is
    // nothing to remove, and control falls through to the answer below.
    if (!checkService() || !decodeStorage(id, storage, destinationId)) {
    } else if (storage != STORAGE_ROUTES) {
        m_logContext.error(" wrong storage id (%s)", log::storageText(storage).c_str());
    } else {
        m_logContext.debug(" removing destination %x", destinationId);
        requestRemoval(id, storage, destinationId);
    }
    answer(call);
}

// Removes several routes with one request per id. An id that cannot be decoded or belongs to
// another storage is skipped, and the rest of the list is still processed.
void BLDestinationMemoryController::RemoveRouteList(Call<RemoveRouteListRecord> call) {
    std::string text;
    for (DestinationMemoryId id : call->m_Argument.routeIdList) {
        // Large enough for one id: a space, at most 16 hex digits for 64 bits and the terminating
        // zero make 18 characters.
        char hex[24];
        std::snprintf(hex, sizeof hex, " %llx", static_cast<unsigned long long>(id));
        text += hex;
    }
    m_logContext.debug("<- MW RemoveRouteList (routeId list:%s)", text.c_str());
    if (checkService()) {
        for (DestinationMemoryId id : call->m_Argument.routeIdList) {
            StorageId storage = STORAGE_LAST;
            std::uint32_t destinationId = 0;
            if (!decodeStorage(id, storage, destinationId)) continue;
            if (storage != STORAGE_ROUTES) {
                m_logContext.warn("can't remove destination, wrong storage [%s]",
                                  log::storageText(storage).c_str());
                continue;
            }
            m_logContext.debug(" removing destination %x from storage ROUTES", destinationId);
            requestRemoval(id, storage, destinationId);
        }
    }
    answer(call);
}

// Empties ROUTES with a single engine request instead of one removal per entry, so no ids are
// needed.
void BLDestinationMemoryController::RemoveAllRoutes(Call<RemoveAllRoutesRecord> call) {
    m_logContext.debug("<- MW RemoveAllRoutes");
    if (checkService()) {
        m_logContext.debug("-> [PL:clear]");
        m_destStorageControl->clear(STORAGE_ROUTES, storageToken(STORAGE_ROUTES));
    }
    answer(call);
}

// Changes the name of a stored route and leaves its locations alone. As in RemoveRoute, an id from
// a storage other than ROUTES is refused, because the destination id by itself does not say which
// list it belongs to.
void BLDestinationMemoryController::RenameStoredRoute(Call<RenameStoredRouteRecord> call) {
    const DestinationMemoryId id = call->m_Argument.routeId;
    m_logContext.debug("<- MW RenameStoredRoute (routeId:%llx name:'%s')", static_cast<unsigned long long>(id),
                       sizeOf(call->m_Argument.name).c_str());
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    if (!checkService() || !decodeStorage(id, storage, destinationId)) {
    } else if (storage != STORAGE_ROUTES) {
        m_logContext.warn("can't rename route, wrong storage (%s)", log::storageText(storage).c_str());
    } else {
        m_logContext.debug("renaming route %x", destinationId);
        m_logContext.debug("-> [PL:setEntryName]");
        m_destStorageControl->setEntryName(STORAGE_ROUTES, destinationId, call->m_Argument.name,
                                           storageToken(STORAGE_ROUTES));
    }
    answer(call);
}

// Publishes one route as StoredRouteInfo. A route in the cached list is published before the call
// is answered; otherwise a search is started in the engine, and onStoredRouteDetailsFound
// publishes what it brings.
void BLDestinationMemoryController::RequestStoredRouteDetails(
    Call<RequestStoredRouteDetailsRecord> call) {
    const DestinationMemoryId id = call->m_Argument.routeId;
    m_logContext.debug("<- MW RequestStoredRouteDetails (routeId:%llx)",
                       static_cast<unsigned long long>(id));
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    // Without the engine nothing is told, not even what the list still holds.
    if (!checkService()) {
        answer(call);
        return;
    }
    if (!decodeStorage(id, storage, destinationId)) {
        m_logContext.error(" unexpected: couldn't determine PL storageId from HMI entryId");
        answer(call);
        return;
    }
    m_logContext.debug(" storageId:%s, destinationId:%x", log::storageText(storage).c_str(), destinationId);
    const StorageListState& cached = m_storageCache[storage];
    const auto entry = std::find_if(cached.entries.begin(), cached.entries.end(),
                                    [&](const DestinationEntry& e) { return e.destinationId == destinationId; });
    // While a list request is pending the cached entries may be about to be replaced, so the cache
    // is passed over then and the engine is asked, even if the entry is present.
    if (!cached.requestPending && entry != cached.entries.end()) {
        m_logContext.debug(" PL entry for PL storageId %s destinationId %x:", log::storageText(storage).c_str(),
                           destinationId);
        log::logEntry(m_logContext, *entry);
        if (entry->locationList.empty()) {
            m_logContext.warn(" entry does not have a location");
        } else {
            m_logContext.debug("-> MW StoredRouteInfo");
            setAttributeStoredRouteInfo({makeStoredRoute(id, *entry)});
        }
    } else {
        m_logContext.verbose(" entry not found in BL storage and try to find in PL storage");
        // The ticket tells the search result which request it belongs to. m_tickets owns it, and
        // since it is a separate heap object, its address stays the same when m_tickets grows; the
        // raw pointer given to findEntry is valid for as long as the ticket is kept there.
        auto ticket = std::make_unique<RequestTicket>();
        ticket->kind = RequestTicket::STORED_ROUTE_DETAILS;
        ticket->entryId = id;
        m_tickets.push_back(std::move(ticket));
        findEntry(m_tickets.back().get(), storage, destinationId, true);
    }
    answer(call);
}

// Second half of RequestStoredRouteDetails, for a route that was not taken from the cache. A
// search by id must give exactly one entry; with none or several nothing is published, since there
// is no telling which one was meant.
void BLDestinationMemoryController::onStoredRouteDetailsFound(const std::vector<DestinationEntry>& entries) {
    m_logContext.debug(" onFindByDestinationIdentifier callback RequestStoredRouteDetails");
    if (entries.size() != 1) {
        m_logContext.warn(" onFind error destinationEntries.size is empty or greater than one");
        return;
    }
    const DestinationEntry& e = entries.front();
    // The guard saves building the many strings, among them two formatted times, when debug lines
    // are not written.
    if (m_logContext.isDebugEnabled()) {
        m_logContext.debug("the route has been found in the storage: storageId=%s, destinationId=%u, "
                           "destinationName=[%s], accessTag=%llu, usagecount=%u, userListIndex=%u, groupID=%u, "
                           "iconID=%llu, locationList.size=%zu, accessTime='%s', storageTime='%s', "
                           "destinationInfoBlobData.size=%zu",
                           log::storageText(e.storageId).c_str(), e.destinationId,
                           sizeOf(e.destinationName).c_str(),
                           static_cast<unsigned long long>(e.accessTag), e.usagecount, e.userListIndex, e.groupID,
                           static_cast<unsigned long long>(e.iconID), e.locationList.size(),
                           log::utcTime(e.accessTime).c_str(), log::utcTime(e.storageTime).c_str(),
                           e.destinationInfoBlobData.size());
    }
    if (e.locationList.empty()) {
        m_logContext.warn(" entry does not have a location");
        return;
    }
    m_logContext.debug("-> MW StoredRouteInfo");
    // The HMI id is rebuilt from the entry that was found, so what is published names the record
    // actually delivered.
    setAttributeStoredRouteInfo({makeStoredRoute(makeDestinationMemoryId(e.storageId, e.destinationId), e)});
}

// Turns a cached route back into waypoints for the route controller. It does not ask the engine: a
// route missing from the cache gives false. On false neither route nor settings has been changed.
bool BLDestinationMemoryController::getStoredRoutePoints(std::uint64_t id, common::BLRoute& route,
                                                         ::bl::mgr::route::LocalRouteSettings& settings,
                                                         bool flag) {
    m_logContext.debug("<- BL getStoredRoutePoints (DestinationMemoryId:%llx)",
                       static_cast<unsigned long long>(id));
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    const DestinationEntry* entry = findCachedEntry(id, storage, destinationId);
    if (entry == nullptr) return false;
    m_logContext.debug(" PL entry for HMI id %llx / PL storageId %d destinationId %u respectively:",
                       static_cast<unsigned long long>(id), static_cast<int>(storage), destinationId);
    log::logEntry(m_logContext, *entry);
    if (entry->locationList.empty()) {
        m_logContext.warn(" entry does not have a location");
        return false;
    }
    // A copy: the route may be read while the entry's storage is read again.
    const std::vector<ds::Location> locations = entry->locationList;
    // Cleared once the entry is known to be usable, so a failed lookup leaves the caller's route
    // as it was.
    route.clear();
    for (const ds::Location& location : locations) {
        common::BLLocation point;
        // The blob written by toEngineLocation restores the complete location and is preferred for
        // that reason.
        if (!getLocationfromLocationInfoBlob(location.locationInfoBlob, point)) {
            // Entries stored elsewhere carry no blob: the coordinate and the engine data remain.
            point = common::BLLocation(location.name, location.latitude, location.longitude);
            point.setLocationData(location.locationId.data(), location.locationId.size());
        }
        // Each stop has its own stored criterion, so it is converted into settings before that
        // stop is inserted. The other settings apply to all stops alike. The caller's object is
        // modified, and after the loop it holds what the last stop left in it.
        common::BLRoute::fromEngineRouteCriterion(location.routeCriterion, location.routeOptions,
                                                  settings.routeCriterion);
        m_logContext.debug("add a new location, index = %zu", route.getNumberOfWaypoints());
        // Inserting at the current count appends, which keeps the stored order: the first stop
        // goes to index 0, the second to index 1.
        route.insertWaypoint(route.getNumberOfWaypoints(), point, settings, flag);
    }
    m_logContext.debug("have added the number of location = %zu", route.getNumberOfWaypoints());
    return true;
}

// The engine's success answer for an added entry. It updates the count for the storage named by
// the ticket, and for ROUTES it also completes the route parked by StoreRouteA and reports its id.
void BLDestinationMemoryController::onAddDestinationList(Ticket ticket, uint32_t destinationId,
                                                         uint32_t elementCount) {
    const StorageId storage = tokenStorage(ticket);
    m_logContext.debug("<- PL onAddDestinationList");
    m_logContext.debug("onAddDestinationList storageId=%s, destinationID=%u, elementCount=%u",
                       log::storageText(storage).c_str(), destinationId, elementCount);
    // Only the tokens the controller hands out: the stand-in answers every listener.
    if (storage < STORAGE_LAST || storage > STORAGE_RESUME) return;
    // The range check above must stay ahead of this line, because the storage comes straight from
    // the ticket and is used as an index here.
    m_elementCounts[storage] = elementCount;
    refreshDestinationMemoryStatus();
    if (storage == STORAGE_ROUTES) {
        // The new route joins the cache as stored (a list read later brings the engine's
        // own record), so that it can be calculated at once.
        if (!m_routesBeingStored.empty()) {
            // The oldest parked route belongs to this answer. Taking it off the queue makes the
            // next route the front for the next answer.
            DestinationEntry stored = std::move(m_routesBeingStored.front());
            m_routesBeingStored.pop_front();
            stored.destinationId = destinationId;
            auto& cached = m_storageCache[STORAGE_ROUTES].entries;
            // Any cached entry with the same id is dropped first, so that the id occurs once in
            // the list and lookups find the new route rather than an older one.
            cached.erase(std::remove_if(cached.begin(), cached.end(),
                                        [&](const DestinationEntry& e) { return e.destinationId == destinationId; }),
                         cached.end());
            cached.push_back(std::move(stored));
        }
        // Published after the cache has been filled: a listener that reacts to OK by asking for
        // this id finds the route already there.
        publishStoredRouteStatus(Infos::StoreRouteStatus::OK,
                                 makeDestinationMemoryId(STORAGE_ROUTES, destinationId));
        return;
    }
    m_logContext.debug("no status notification for storage %s", log::storageText(storage).c_str());
}

// The engine refused to add the entry. For ROUTES the parked copy is dropped and the HMI gets an
// error with id 0, as no entry exists.
void BLDestinationMemoryController::onAddDestinationListError(Ticket ticket, int32_t) {
    const StorageId storage = tokenStorage(ticket);
    m_logContext.debug("<- PL onAddDestinationListError");
    m_logContext.debug("onAddDestinationListError storageId=%s", log::storageText(storage).c_str());
    if (storage == STORAGE_ROUTES) {
        // Keeps the queue in step with the answers. With routes A and B waiting and A refused, B
        // must move to the front; if A stayed, B's success would put A's name and locations into
        // the cache under B's id.
        if (!m_routesBeingStored.empty()) m_routesBeingStored.pop_front();
        publishStoredRouteStatus(Infos::StoreRouteStatus::STORE_ROUTE_STATUS_ERROR, 0);
    } else {
        m_logContext.debug("no status notification for storage %s", log::storageText(storage).c_str());
    }
}

// Handles a request that the engine did not process just like a refused one: the parked route has
// to leave the queue here too, or later answers would be matched with the wrong route.
void BLDestinationMemoryController::onAddDestinationListNotProcessed(Ticket ticket) {
    const StorageId storage = tokenStorage(ticket);
    m_logContext.debug("<- PL onAddDestinationListNotProcessed");
    m_logContext.debug("onAddDestinationListNotProcessed storageId=%s", log::storageText(storage).c_str());
    if (storage == STORAGE_ROUTES) {
        if (!m_routesBeingStored.empty()) m_routesBeingStored.pop_front();
        publishStoredRouteStatus(Infos::StoreRouteStatus::STORE_ROUTE_STATUS_ERROR, 0);
    } else {
        m_logContext.debug("no status notification for storage %s", log::storageText(storage).c_str());
    }
}

// Stores the location being entered in the storage that belongs to the category. A category
// without a storage is answered and nothing else happens.
void BLDestinationMemoryController::StoreEntryA(Call<StoreEntryARecord> call) {
    const auto category = call->m_Argument.category;
    m_logContext.debug("[favorite] <- MW StoreEntryA (category:%s)", log::categoryText(category).c_str());
    StorageId storage = STORAGE_LAST;
    common::BLLocation current;
    if (storageOfCategory(category, storage)) {
        m_logContext.debug("[favorite] <-> BL getLocation(), storageId:%s", log::storageText(storage).c_str());
        if (!m_currentLocation || !m_currentLocation(current)) {
            // Nothing is being entered: storing would put an entry at 0, 0.
            m_logContext.error(" no current location to store");
            // The failure is reported through StoreEntryStatus for address book storages; for
            // other storages the log line above is the whole outcome.
            if (isAddressBookStorage(storage)) {
                m_logContext.debug("-> MW StoreEntryStatus");
                setAttributeStoreEntryStatus({{Infos::StoreEntryStatus::STATUS_ERROR, 0}});
            }
        } else {
            storeEntry(current, storage);
        }
    }
    answer(call);
}

}  // namespace dm
}  // namespace mgr
}  // namespace bl
