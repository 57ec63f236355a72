// Construction, lifecycle, the engine connection and the destination lists of the destination
// memory controller.

#include "destinationmemory/BLDestinationMemoryController.h"

#include "DestinationInfo.pb.h"
#include "common/LifecycleNumbers.h"

#include <ctime>
#include <limits>

namespace bl {
namespace mgr {
namespace dm {

namespace {

namespace ds = ::qz::sdk::com::quellor::pellium::deststorage;
using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
namespace destinationinfo = proto::destinationmemory::destinationinfo;

// Address-book lists are read again whole after a change.
const std::uint32_t ADDRESS_BOOK_LIST_LENGTH = 200;

// The storage id travels in the value of the ticket itself, so storage 3 gives a ticket of value
// 3. Nothing is allocated, and there is nothing to free when an answer comes or fails to come.
Ticket tokenFromStorageId(StorageId storage) {
    return reinterpret_cast<Ticket>(static_cast<std::uintptr_t>(storage));
}

// The way back: the answers name no storage apart from their ticket, so the handlers learn it
// here. A ticket that was not made from a storage id still yields a number, so special tickets
// must be compared by their raw value.
StorageId storageIdFromToken(Ticket ticket) {
    return static_cast<StorageId>(reinterpret_cast<std::uintptr_t>(ticket));
}

// Gives the UTC day of a Unix time, for example 0 becomes 1970-01-01 and 86400 becomes 1970-01-02.
// A time whose year doesn't fit the calendar structure gives an empty string.
std::string utcDate(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm calendar{};
    if (gmtime_r(&time, &calendar) == nullptr) return std::string();
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &calendar);
    return text;
}

}  // namespace

BLDestinationMemoryController::BLDestinationMemoryController(
    const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* interfaceFactory,
    ILifecycleProvider* lifecycleProvider)
    : detail::SettingsClient(lifecycleProvider, CLIENT_NAME),
      detail::StorageListener(binder),
      m_interfaceFactory(interfaceFactory),
      m_connector(this, binder.getAgent()),
      m_logContext(typeid(BLDestinationMemoryController)) {
    // Done in the body because the members, m_localSettings among them, are constructed only after
    // the bases.
    m_settings = &m_localSettings;
    setOperationState(lcm::OPERATION_STATE_INITIAL);
}

// Also covers a controller destroyed without onStop, so the connector doesn't stay connected on
// behalf of an object that is gone.
BLDestinationMemoryController::~BLDestinationMemoryController() { m_connector.disconnect(); }

// Uses find and not the index operator, so asking for an unknown storage gives 0 without adding an
// entry to the map.
std::uint32_t BLDestinationMemoryController::elementCount(StorageId storage) const {
    const auto it = m_elementCounts.find(storage);
    return it == m_elementCounts.end() ? 0 : it->second;
}

// Publishes first what needs no engine, then starts connecting. The storages are not read here:
// that begins in onConnectionChanged, which also raises the operation state to UP.
void BLDestinationMemoryController::onStart() {
    // A missing factory and a factory without the service both end as a null pointer, so one check
    // below covers both.
    m_destStorageControl =
        m_interfaceFactory != nullptr ? m_interfaceFactory->getDeststorage() : nullptr;
    m_logContext.debug("onStart, lastGuidedRouteNumberOfWaypointsReached=%u",
                       m_localSettings.lastGuidedRouteNumberOfWaypointsReached);
    m_logContext.debug("-> MW LastGuidedRouteNumberOfWaypointsReached");
    setAttributeLastGuidedRouteNumberOfWaypointsReached(
        {m_localSettings.lastGuidedRouteNumberOfWaypointsReached});
    clearCustomHotspots();
    // The sounds are the installation's, with or without the engine.
    initSoundFileMap();
    publishAddressbookMediaPath();
    if (m_destStorageControl == nullptr) {
        // Nothing to connect to: the controller stays without engine and says so on each call.
        m_logContext.error(" m_destStorageControl is invalid");
        return;
    }
    // The listener is registered before connect, so it is in place when the connection comes up.
    m_connector.addListener(m_destStorageControl, static_cast<detail::StorageListener*>(this));
    m_connector.connect();
}

// Stops in a fixed order: state, connection, pointer. It is called from outside and also by
// onConnectionChanged after an unexpected loss.
void BLDestinationMemoryController::onStop(int emergency) {
    (void)emergency;
    m_logContext.debug("onStop");
    // Must come before disconnect. If disconnecting reports back through
    // onConnectionChanged(false), that handler sees STOPPING and doesn't call onStop a second
    // time.
    setOperationState(lcm::OPERATION_STATE_STOPPING);
    m_connector.disconnect();
    // From here on checkService returns false, so the calls guarded by it are refused.
    m_destStorageControl = nullptr;
    setOperationState(lcm::OPERATION_STATE_DOWN);
}

// On connecting, resets the state of an earlier connection and requests the first window of the
// scan; scanStep then leads it from storage to storage. On a loss that was not asked for, stops
// the controller.
void BLDestinationMemoryController::onConnectionChanged(bool allConnected) {
    m_logContext.debug("onConnectionChanged: %d", allConnected ? 1 : 0);
    if (allConnected) {
        // requestDestinationList uses the pointer unchecked, so the scan must not start without
        // it.
        if (m_destStorageControl == nullptr) return;
        setOperationState(lcm::OPERATION_STATE_UP);
        // Every connection reads the storages afresh: what was cached may be stale.
        clearCustomHotspots();
        m_hotspotsAfterScan = false;
        // Has to be set before the first request, because answersScan takes an answer for the scan
        // only while the state is INIT.
        m_initState = INIT;
        if (m_safetyController != nullptr) {
            m_logContext.debug("-> BL registerWarning");
            m_safetyController->registerWarning();
        }
        // Stays set for the length of the scan; scanEnded clears it, whether the scan finished or
        // failed.
        m_NaviStartFavoriteInfos = true;
        m_elementCounts.clear();
        // scanStep takes an empty buffer as the sign of a storage's first window. Leftovers of an
        // interrupted scan would be added to the first storage of this one and would keep its
        // count from starting at 0.
        m_scanEntries.clear();
        // Requests of an earlier connection are not answered on this one.
        m_listRequests.clear();
        m_logContext.debug(" INIT: requesting destination list for first storage %s",
                           storageIdName(STORAGE_LAST).c_str());
        // Only the first window of the first storage is requested; each later request follows from
        // the answer before it.
        requestScanWindow(STORAGE_LAST, 0);
        return;
    }
    // STOPPING and DOWN mean that the loss was intended or is already dealt with. In any other
    // state, INITIAL included, the controller shuts itself down.
    if (m_operationState != lcm::OPERATION_STATE_STOPPING &&
        m_operationState != lcm::OPERATION_STATE_DOWN) {
        m_logContext.error("Pellium was disconnected during state: %d stopping controller now!",
                           static_cast<int>(m_operationState));
        onStop(0);
    }
}

// Reacts to reset type 4 only; any other type returns without a change. The counter is reset and
// saved even without an engine, while clearing the storages needs one.
void BLDestinationMemoryController::resetOperation(int32_t resetType) {
    m_logContext.debug("resetOperation: %d", static_cast<int>(resetType));
    if (resetType != 4) return;
    m_localSettings.lastGuidedRouteNumberOfWaypointsReached = 0;
    // The HMI sees the reset value at once, not at the next start.
    setAttributeLastGuidedRouteNumberOfWaypointsReached({0});
    if (m_destStorageControl != nullptr) {
        // Walks the ids by counting, so every number from STORAGE_LAST to STORAGE_RESUME must be a
        // valid storage. Counts and caches are not touched here; onClear resets them as the engine
        // confirms each storage.
        for (StorageId storage = STORAGE_LAST; storage <= STORAGE_RESUME; ++storage) {
            m_logContext.debug("-> [PL:clear] (STORAGEID_%s)", storageIdName(storage).c_str());
            m_destStorageControl->clear(storage, tokenFromStorageId(storage));
        }
    } else {
        m_logContext.error(" m_destStorageControl is invalid");
    }
    requestWrite();
}

void BLDestinationMemoryController::executePersistSettings() {
    m_logContext.debug("BLDestinationMemoryController::executePersistSettings");
    requestWrite();
}

// The guard for calls that need the engine: false means that the reason is already logged and the
// caller only has to return.
bool BLDestinationMemoryController::checkService() const {
    if (m_destStorageControl != nullptr) return true;
    m_logContext.error(" m_destStorageControl is invalid");
    return false;
}

bool BLDestinationMemoryController::decodeId(DestinationMemoryId id, StorageId& storage,
                                             std::uint32_t& destinationId) const {
    if (decodeDestinationMemoryId(id, storage, destinationId)) return true;
    m_logContext.error("invalid memory id 0x%llx, can't determine storage id",
                       static_cast<unsigned long long>(id));
    return false;
}

// Requests one window of the scan, most recent access first. The offset is the number of entries
// already received for this storage, and the last argument marks the request as part of the scan.
void BLDestinationMemoryController::requestScanWindow(StorageId storage, std::uint32_t offset) {
    requestDestinationList(storage, offset, LIST_CHUNK_SIZE, ACCESS_TIME_DESC, true);
}

// Takes the oldest open request of the storage and tells whether it belonged to the scan. It
// consumes that request, so it must run exactly once for each answer or failure. It relies on the
// engine answering the requests of one storage in order: with true, false queued, the first answer
// goes to the scan and the second is a plain list.
bool BLDestinationMemoryController::answersScan(StorageId storage) {
    auto& requests = m_listRequests[storage];
    // An answer without a recorded request is treated as a plain list.
    if (requests.empty()) return false;
    const bool scans = requests.front();
    requests.pop_front();
    // The request is removed even when the scan is already over; only the result changes, so the
    // queue keeps in step.
    return scans && m_initState == INIT;
}

// Every list request goes on record with its purpose, since the ticket names only the storage and
// can't tell a scan window from a plain list. The caller must make sure that m_destStorageControl
// is set.
void BLDestinationMemoryController::requestDestinationList(StorageId storage, std::uint32_t offset,
                                                           std::uint32_t length,
                                                           std::int32_t sortOrder, bool forScan) {
    StorageListState& state = m_storageCache[storage];
    state.requestPending = true;
    // Recorded before the engine is called, so the queue is right even if the answer arrives
    // during the call.
    m_listRequests[storage].push_back(forScan);
    m_logContext.debug("-> [PL:getDestinationList] (storageId=%s, sortOrder=%s, offset=%u, length=%u",
                       storageIdName(storage).c_str(), sortOrderName(sortOrder).c_str(), offset,
                       length);
    m_destStorageControl->getDestinationList(storage, sortOrder, offset, length,
                                             tokenFromStorageId(storage));
}

// Sorts each answer by purpose: map icons, scan window or plain list. The order of the checks
// matters, because answersScan uses up a recorded request.
void BLDestinationMemoryController::onGetDestinationList(
    Ticket ticket, const std::vector<DestinationEntry>& entries) {
    const StorageId storage = storageIdFromToken(ticket);
    m_logContext.debug("[favorite] <- PL onGetDestinationList for storage %s (entryList.size = %zu)",
                       storageIdName(storage).c_str(), entries.size());
    for (const DestinationEntry& e : entries) {
        // No names or coordinates: ids, counts and times only.
        m_logContext.debug("  %d %u | %llu %u | %u | %u %llu (%zu) %lld %lld (%zu)", e.storageId,
                           e.destinationId, static_cast<unsigned long long>(e.accessTag),
                           e.usagecount, e.userListIndex, e.groupID,
                           static_cast<unsigned long long>(e.iconID), e.locationList.size(),
                           static_cast<long long>(e.accessTime),
                           static_cast<long long>(e.storageTime), e.destinationInfoBlobData.size());
    }
    // Runs for every kind of answer, so the highest icon id among the favourites is tracked during
    // the scan too. It is only raised here: with 7 stored, ids 3 and 9 give 9.
    if (storage == STORAGE_FAVOURITE) {
        for (const DestinationEntry& e : entries)
            if (e.iconID > m_favouriteIconId) m_favouriteIconId = e.iconID;
    }
    // Compared by the raw ticket, as this token stands for no storage request. It has to come
    // before answersScan, which would otherwise take a request that is still waiting for its own
    // answer.
    if (reinterpret_cast<std::uintptr_t>(ticket) == MAP_ICON_TOKEN) {
        showMapIconList(entries);
        return;
    }
    if (answersScan(storage)) {
        scanStep(storage, entries);
        return;
    }
    if (storage == STORAGE_FAVOURITE) sendFavoriteInfo(entries);
    StorageListState& state = m_storageCache[storage];
    // A plain answer replaces the cached list whole; it is not merged, and m_elementCounts is left
    // alone.
    state.entries = entries;
    state.requestPending = false;
    prepareHmiList(storage, entries);
}

// One answer of the scan: the windows of a storage are gathered until one comes back short.
void BLDestinationMemoryController::scanStep(StorageId storage,
                                             const std::vector<DestinationEntry>& window) {
    // A storage's count starts with its first window: a change the engine answered before the
    // scan came to it is in the windows already.
    if (m_scanEntries.empty()) m_elementCounts[storage] = 0;
    // The count doubles as the next offset. With N for the chunk size, windows of N, N and 7
    // entries give counts of N, 2N and 2N + 7, and the requests start at 0, N and 2N.
    m_elementCounts[storage] += static_cast<std::uint32_t>(window.size());
    m_scanEntries.insert(m_scanEntries.end(), window.begin(), window.end());
    // A full window may or may not be the last, so another is requested. If the storage holds an
    // exact multiple of the chunk size, the extra window comes back empty and ends it.
    if (window.size() == LIST_CHUNK_SIZE) {
        m_logContext.debug(" INIT: requesting additional destination list window");
        requestScanWindow(storage, m_elementCounts[storage]);
        return;
    }
    m_logContext.debug(" scanned storage %s: %u items", storageIdName(storage).c_str(),
                       m_elementCounts[storage]);
    StorageListState& state = m_storageCache[storage];
    // Hands the gathered entries to the cache without copying them. The buffer receives the old
    // cached list in exchange, so it must be cleared below or the next storage would start with
    // stale entries.
    state.entries.swap(m_scanEntries);
    state.requestPending = false;
    m_scanEntries.clear();
    if (storage == STORAGE_ROUTES) prepareHmiList(storage, state.entries);
    // The middleware's favourites are the first of the whole storage, not of its last window.
    if (storage == STORAGE_FAVOURITE) sendFavoriteInfo(state.entries);
    if (isAddressBookStorage(storage) && !state.entries.empty()) displayIconsInMap(storage);
    StorageId next = STORAGE_LAST;
    // False after the last storage. Until then the function returns here, and everything below
    // runs once at the end of a complete scan.
    if (nextStorageId(storage, next)) {
        requestScanWindow(next, 0);
        return;
    }
    m_logContext.debug(" INIT: finished (received destination lists for all storages)");
    // Published only now, since the status needs the counts of several storages and the cached
    // lists of LAST and RESUME.
    refreshDestinationMemoryStatus();
    // Set before scanEnded and before the request below, so both already find the controller
    // operable.
    m_initState = OPERABLE;
    m_logContext.debug(" switching to OPERABLE");
    prepareHmiList(storage, state.entries);
    scanEnded();
    m_logContext.debug(" OPERABLE: requesting destination list for storage LASTSTART");
    // Asks for the newest entry alone. Its answer takes the plain path of onGetDestinationList and
    // is published as LastDeparture; the cache of LASTSTART then holds just this entry.
    requestDestinationList(STORAGE_LASTSTART, 0, 1, ACCESS_TIME_DESC);
}

void BLDestinationMemoryController::onGetDestinationListError(Ticket ticket, const std::string&) {
    m_logContext.debug("<- PL onGetDestinationListError");
    m_logContext.debug("onGetDestinationListError storageId=%s",
                       storageIdName(storageIdFromToken(ticket)).c_str());
    listFailed(storageIdFromToken(ticket));
}

void BLDestinationMemoryController::onGetDestinationListNotProcessed(Ticket ticket) {
    m_logContext.debug("<- PL onGetDestinationListNotProcessed");
    m_logContext.debug("onGetDestinationListNotProcessed storageId=%s",
                       storageIdName(storageIdFromToken(ticket)).c_str());
    listFailed(storageIdFromToken(ticket));
}

// A failed window of the scan ends the scan; any failed list publishes an empty one.
void BLDestinationMemoryController::listFailed(StorageId storage) {
    // A failure uses up its request just as an answer does, so the queue stays aligned. When a
    // scan window fails, the storages after it are not requested, and scanEnded still runs so that
    // work waiting for the scan isn't held up.
    if (answersScan(storage)) {
        m_initState = OPERABLE;
        m_scanEntries.clear();
        scanEnded();
    }
    publishEmpty(storage);
}

// Sends the empty form of the attribute that belongs to the storage, so the HMI doesn't keep
// showing an old list. The cache and the counts are not changed.
void BLDestinationMemoryController::publishEmpty(StorageId storage) {
    switch (storage) {
        case STORAGE_FAVOURITE:
        case STORAGE_HOME:
        case STORAGE_OFFICE:
            m_logContext.debug("-> MW EntryList (0)");
            setAttributeEntryList({static_cast<Infos::StorageId>(storage), {}});
            break;
        case STORAGE_LASTSTART:
            m_logContext.debug("-> MW LastDeparture");
            // A default DepartureInfo, the same as prepareHmiList sends when no entry is left.
            setAttributeLastDeparture({Infos::DepartureInfo()});
            break;
        case STORAGE_ROUTES:
            m_logContext.debug("-> MW StoredRoutes");
            setAttributeStoredRoutes({{}});
            break;
        case STORAGE_LAST:
            m_logContext.debug("-> MW LastDestinationList");
            setAttributeLastDestinationList({{}});
            break;
        case STORAGE_RESUME:
            setAttributeResumeDestinationList({{}});
            break;
        default:
            break;
    }
}

// Builds the HMI form of an entry with a single place. The entry must have at least one location,
// because the first is read unchecked; prepareHmiList drops entries without any.
Infos::DestinationMemoryEntry BLDestinationMemoryController::toHmiEntry(
    const DestinationEntry& e) const {
    Infos::DestinationMemoryEntry entry;
    entry.id = makeDestinationMemoryId(e.storageId, e.destinationId);
    entry.position = e.userListIndex;
    entry.destination.name = e.destinationName;
    const ds::Location& first = e.locationList.front();
    entry.destination.longitude = first.longitude;
    entry.destination.latitude = first.latitude;
    // The location's own name wins. An empty one falls back to the name of the destination, so ""
    // with "Cabin" gives "Cabin".
    entry.attributes.name = first.name.empty() ? e.destinationName : first.name;
    if (isAddressBookStorage(e.storageId)) {
        destinationinfo::DestinationInfo info;
        // The further attributes come from a serialized protobuf message stored with the entry. An
        // empty blob counts as not parsed and leads to the defaults.
        const bool parsed = !e.destinationInfoBlobData.empty() &&
                            info.ParseFromArray(e.destinationInfoBlobData.data(),
                                                static_cast<int>(e.destinationInfoBlobData.size()));
        // A failed parse can leave some fields filled, so the message is cleared and the entry
        // gets either all stored values or all defaults.
        if (!parsed) info.Clear();
        m_logContext.debug(parsed ? "  DestinationInfo: showOnMap=%d" : "  default DestinationInfo: showOnMap=%d",
                           info.showonmap() ? 1 : 0);
        entry.attributes.voiceTag = info.voicetag();
        entry.attributes.voiceTagValid = info.voicetagvalid();
        // The casts carry the stored number over unchanged, here and for distance and groups, so
        // the HMI enums must keep the same numbering as the stored message.
        entry.attributes.sound = static_cast<Infos::DestinationMemorySound>(info.sound());
        entry.attributes.direction = static_cast<std::uint16_t>(info.direction());
        entry.attributes.directionValid = info.directionvalid();
        entry.attributes.distance = static_cast<Infos::WarningDistance>(info.distance());
        for (int group : info.grouplist())
            entry.attributes.groupList.push_back(static_cast<Infos::DestinationMemoryGroup>(group));
        for (const std::string& phone : info.phonenumberlist())
            entry.attributes.phoneNumberList.push_back(phone);
        entry.attributes.showOnMap = info.showonmap();
        // The icon comes from the engine's entry and not from the blob, so it is right even when
        // the blob could not be parsed.
        entry.attributes.iconId = e.iconID;
        entry.attributes.iconIdValid = true;
        entry.attributes.userPoiIconDataValid = true;
        entry.attributes.chargingTypeValid = true;
        entry.attributesValid = true;
    } else {
        m_logContext.debug(" no attributes supported for storageId %s",
                           storageIdName(e.storageId).c_str());
    }
    // Readers can count on at least one group: entries of other storages and address-book entries
    // without a group both get NONE.
    if (entry.attributes.groupList.empty()) {
        entry.attributes.groupList.push_back(Infos::DestinationMemoryGroup::NONE);
    }
    return entry;
}

// Decides whether an entry is shown as a route or as a single place, and fills only the matching
// half of the item. Consumers must look at idElement.type before reading route or entry.
Infos::DestinationMemoryItem BLDestinationMemoryController::toHmiItem(
    const DestinationEntry& e) const {
    Infos::DestinationMemoryItem item;
    item.timestampDate = utcDate(e.accessTime);
    item.idElement.id = makeDestinationMemoryId(e.storageId, e.destinationId);
    item.timestampDateUTC = static_cast<std::uint64_t>(e.accessTime);
    // Every ROUTES entry is a route, also one of a single waypoint.
    if (e.locationList.size() >= 2 || (e.storageId == STORAGE_ROUTES && !e.locationList.empty())) {
        // Two locations in LAST make a ROUTE, one location in LAST makes an ENTRY, and one
        // location in ROUTES is still a ROUTE.
        item.idElement.type = Infos::DestinationMemoryItemType::ROUTE;
        item.route.id = item.idElement.id;
        item.route.name = e.destinationName;
        for (const ds::Location& location : e.locationList) {
            Infos::DestinationMemoryWaypoint waypoint;
            waypoint.destination.name = location.name;
            waypoint.destination.longitude = location.longitude;
            waypoint.destination.latitude = location.latitude;
            // Preset so that the waypoint has a defined criterion whatever the conversion makes of
            // the engine's values.
            std::int32_t criterion = common::BLRoute::ROUTE_CRITERION_ECONOMIC;
            common::BLRoute::fromEngineRouteCriterion(location.routeCriterion, location.routeOptions,
                                                      criterion);
            waypoint.routeCriterion = static_cast<decltype(waypoint.routeCriterion)>(criterion);
            item.route.waypointList.push_back(waypoint);
        }
        // The last location is the end of the route. The condition above guarantees that there is
        // one.
        item.route.finalDestinationName = e.locationList.back().name;
    } else {
        item.idElement.type = Infos::DestinationMemoryItemType::ENTRY;
        item.entry = toHmiEntry(e);
    }
    return item;
}

// Converts the engine's entries and publishes them through the attribute that belongs to the
// storage. An empty input is published as an empty list, which clears what the HMI showed before.
void BLDestinationMemoryController::prepareHmiList(StorageId storage,
                                                   const std::vector<DestinationEntry>& entries) {
    m_logContext.debug("[favorite] preparing HMI list for PL storageId %s",
                       storageIdName(storage).c_str());
    std::vector<Infos::DestinationMemoryItem> items;
    for (const DestinationEntry& e : entries) {
        // An entry without a location can't be converted, since toHmiEntry reads the first one. It
        // is skipped with a warning and the rest of the list is still published.
        if (e.locationList.empty()) {
            m_logContext.warn(" entry 0x%llx does not have a location",
                              static_cast<unsigned long long>(
                                  makeDestinationMemoryId(e.storageId, e.destinationId)));
            continue;
        }
        items.push_back(toHmiItem(e));
    }
    using ItemType = Infos::DestinationMemoryItemType;
    switch (storage) {
        case STORAGE_FAVOURITE:
        case STORAGE_HOME:
        case STORAGE_OFFICE: {
            Infos::DestinationMemoryEntryList list;
            for (const auto& item : items) {
                // For a route the entry half of the item was never filled, so passing it on would
                // show a blank favourite.
                if (item.idElement.type == ItemType::ROUTE) {
                    m_logContext.error(" expected only ENTRY items, but received a ROUTE item");
                    continue;
                }
                list.entryList.push_back(item.entry);
            }
            m_logContext.debug("[favorite] -> MW Storage Id (%d) EntryList (%zu)", storage,
                               list.entryList.size());
            setAttributeEntryList({static_cast<Infos::StorageId>(storage), list});
            break;
        }
        case STORAGE_LASTSTART: {
            Infos::DepartureInfo departure;
            // Only the first item counts. If there is none, or if it is a route, the default
            // departure is still published.
            if (items.empty()) {
                m_logContext.debug(" no last destination stored");
            } else if (items.front().idElement.type == ItemType::ROUTE) {
                m_logContext.error(" expected only ENTRY items, but received a ROUTE item");
            } else {
                departure.name = items.front().entry.destination.name;
                departure.longitude = items.front().entry.destination.longitude;
                departure.latitude = items.front().entry.destination.latitude;
                departure.timestampDate = items.front().timestampDate;
                departure.timestampDateUTC = items.front().timestampDateUTC;
            }
            m_logContext.debug("[favorite] -> MW LastDeparture");
            setAttributeLastDeparture({departure});
            break;
        }
        case STORAGE_ROUTES: {
            Infos::DestinationMemoryRouteList routes;
            for (const auto& item : items) {
                // The counterpart of the check for favourites: only the route half may go into
                // this list.
                if (item.idElement.type == ItemType::ENTRY) {
                    m_logContext.error(" expected only ROUTE items, but received an ENTRY item");
                    continue;
                }
                routes.routeList.push_back(item.route);
            }
            m_logContext.debug("[favorite] -> MW StoredRoutes (%zu)", routes.routeList.size());
            setAttributeStoredRoutes({routes});
            break;
        }
        case STORAGE_LAST:
            m_logContext.debug("-> MW LastDestinationList (%zu)", items.size());
            // Places and routes may be mixed here, so the whole items are sent and no type is
            // refused.
            setAttributeLastDestinationList({{items}});
            break;
        case STORAGE_RESUME:
            m_logContext.debug("-> MW ResumeDestinationList (%zu)", items.size());
            setAttributeResumeDestinationList({{items}});
            break;
        default:
            break;
    }
}

// Mixes two sources: the totals come from m_elementCounts, the previous destinations are counted
// from the cached lists. Both must be up to date before the call.
void BLDestinationMemoryController::refreshDestinationMemoryStatus() {
    Infos::DestinationMemoryStatus status;
    status.numberOfAddressbookEntries = elementCount(STORAGE_FAVOURITE);
    status.numberOfRoutes = elementCount(STORAGE_ROUTES);
    status.numberOfHomeEntries = elementCount(STORAGE_HOME);
    status.numberOfWorkEntries = elementCount(STORAGE_OFFICE);
    // The previous-destination counts: entries and routes of LAST, then of RESUME.
    for (StorageId storage : {STORAGE_LAST, STORAGE_RESUME}) {
        std::uint32_t entries = 0;
        std::uint32_t routes = 0;
        // Two or more locations make a route, the same limit as in toHmiItem. Three places and two
        // routes in LAST and one route in RESUME give 3, 2, 0, 1.
        for (const DestinationEntry& e : m_storageCache[storage].entries)
            (e.locationList.size() >= 2 ? routes : entries) += 1;
        status.numberOfPreviousDestinationItems.push_back(entries);
        status.numberOfPreviousDestinationItems.push_back(routes);
    }
    m_logContext.debug("-> MW DestinationMemoryStatus (%u, %u, %u, %u)",
                       status.numberOfAddressbookEntries, status.numberOfRoutes,
                       status.numberOfHomeEntries, status.numberOfWorkEntries);
    setAttributeDestinationMemoryStatus({status});
}

// The engine has confirmed that a storage is empty. Count and cache are reset first, because the
// status published next is computed from them.
void BLDestinationMemoryController::onClear(Ticket ticket) {
    const StorageId storage = storageIdFromToken(ticket);
    m_logContext.debug("<- PL onClear");
    m_logContext.debug(" storageId=%s", storageIdName(storage).c_str());
    m_elementCounts[storage] = 0;
    m_storageCache[storage].entries.clear();
    refreshDestinationMemoryStatus();
    if (storage == STORAGE_LASTSTART) {
        m_logContext.debug("-> MW LastDeparture");
        Infos::DepartureInfo empty;
        // The largest double lies far outside any longitude or latitude, whereas 0 and 0 would be
        // a real point on the map.
        empty.longitude = std::numeric_limits<double>::max();
        empty.latitude = std::numeric_limits<double>::max();
        empty.timestampDateUTC = 0x7FFFFFFF;
        setAttributeLastDeparture({empty});
    } else if (isAddressBookStorage(storage)) {
        if (m_destStorageControl != nullptr)
            requestDestinationList(storage, 0, ADDRESS_BOOK_LIST_LENGTH, ACCESS_TIME_DESC);
        // Runs with or without the engine, so no hotspot stays behind for an entry that is gone.
        removeCustomHotspotsOfStorage(storage);
    }
}

// Common end of a finished and of a failed scan; both callers set OPERABLE first. If the hotspots
// were put off until the scan was over, they are handled now.
void BLDestinationMemoryController::scanEnded() {
    m_NaviStartFavoriteInfos = false;
    if (!m_hotspotsAfterScan) return;
    // Cleared before the call, so a put-off request is carried out once and a new one made during
    // the call isn't lost.
    m_hotspotsAfterScan = false;
    onRegisterWarning(true);
}

// Only logged. Count and cache stay as they are, since the engine has not confirmed that the
// storage was emptied.
void BLDestinationMemoryController::onClearError(Ticket) {
    m_logContext.debug("<- PL onClearError");
}

void BLDestinationMemoryController::onClearNotProcessed(Ticket) {
    m_logContext.debug("<- PL onClearNotProcessed");
}

}  // namespace dm
}  // namespace mgr
}  // namespace bl
