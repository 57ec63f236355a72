// Construction, lifecycle, the engine connection and the destination lists of the destination
// memory controller.

#include "destinationmemory/BLDestinationMemoryController.h"

#include "DestinationInfoBlob.h"
#include "DestinationMemoryLog.h"
#include "common/LifecycleNumbers.h"

#include <algorithm>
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

// The storage number itself travels as the ticket: nothing is allocated for it and it must not be
// dereferenced. ROUTES goes out as 5 and LAST as 0, so a zero ticket is a valid one and does not
// mean that the ticket is missing.
Ticket tokenFromStorageId(StorageId storage) {
    return reinterpret_cast<Ticket>(static_cast<std::uintptr_t>(storage));
}

// The reverse of tokenFromStorageId, without a range check. The map-icon token comes out as 34,
// which matches no STORAGE_ value, so the storage switches below send it to their default branch.
StorageId storageIdFromToken(Ticket ticket) {
    return static_cast<StorageId>(reinterpret_cast<std::uintptr_t>(ticket));
}

using common::positionKind;
using common::sizeOf;
using log::storageText;

// Gives the UTC calendar day of a time in seconds since the epoch: 0 becomes "1970-01-01" and
// 86400 becomes "1970-01-02". A time that gmtime_r cannot convert gives an empty text, so callers
// need no error path.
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
    // From here on m_settings and m_localSettings are the same object, so what is written through
    // one is read through the other. The pointer stays valid as long as the controller lives.
    m_settings = &m_localSettings;
    setOperationState(lcm::OPERATION_STATE_INITIAL);
}

// The connector was given a pointer to this controller, so it is disconnected before the members
// go away. After an onStop this is a second disconnect.
BLDestinationMemoryController::~BLDestinationMemoryController() { m_connector.disconnect(); }

// Looks the count up with find, so that asking for a storage that has not been counted yet gives 0
// and adds nothing to the map.
std::uint32_t BLDestinationMemoryController::elementCount(StorageId storage) const {
    const auto it = m_elementCounts.find(storage);
    return it == m_elementCounts.end() ? 0 : it->second;
}

// Publishes what does not need the engine first (the waypoint count, the sounds, the media path)
// and then starts the connection. The operation state does not become UP here but in
// onConnectionChanged, which also begins reading the storages.
void BLDestinationMemoryController::onStart() {
    // A missing factory is treated like a missing engine: both leave the pointer null and end in
    // the error branch below.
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
    } else {
        // The listener is added before connect, so it is already in place when the connection
        // comes up and the first list is requested.
        m_connector.addListener(m_destStorageControl, static_cast<detail::StorageListener*>(this));
        m_connector.connect();
    }
    // Done with or without an engine; onStop undoes it under the same condition.
    if (m_navMiddleware != nullptr) m_navMiddleware->registerNavMiddlewareListener(this);
}

// Also called by onConnectionChanged when the engine goes away unexpectedly, not just at a regular
// shutdown.
void BLDestinationMemoryController::onStop(int emergency) {
    (void)emergency;
    m_logContext.debug("onStop");
    // STOPPING has to be set before the disconnect: onConnectionChanged(false) tests for it and
    // would otherwise call onStop a second time.
    setOperationState(lcm::OPERATION_STATE_STOPPING);
    m_connector.disconnect();
    // From here on checkService answers false, and onConnectionChanged(true) returns without
    // starting a scan until onStart has fetched the engine again.
    m_destStorageControl = nullptr;
    setOperationState(lcm::OPERATION_STATE_DOWN);
    if (m_navMiddleware != nullptr) m_navMiddleware->unregisterNavMiddlewareListener(this);
}

// A complete connection resets the state left over from the previous one and starts the scan,
// which then drives itself: each answer reaches scanStep, which requests the next window or
// storage. A lost connection stops the controller unless it is already stopping or down.
void BLDestinationMemoryController::onConnectionChanged(bool allConnected) {
    m_logContext.debug("onConnectionChanged: %d", allConnected ? 1 : 0);
    if (allConnected) {
        if (m_destStorageControl == nullptr) return;
        setOperationState(lcm::OPERATION_STATE_UP);
        // Every connection reads the storages afresh: what was cached may be stale.
        clearCustomHotspots();
        // A hotspot registration put off during an earlier connection is dropped. The flag is
        // reset before registerWarning is called, so one that is put off from that call onwards is
        // kept until scanEnded runs it.
        m_hotspotsAfterScan = false;
        // answersScan accepts scan answers in this state alone, so it must be set before the first
        // window is requested.
        m_initState = INIT;
        if (m_safetyController != nullptr) {
            m_logContext.debug("-> BL registerWarning");
            m_safetyController->registerWarning();
        }
        // Stays true until a scan has read the storages to the end; scanEnded(false) leaves it
        // set.
        m_NaviStartFavoriteInfos = true;
        m_elementCounts.clear();
        // A scan that was cut off may have left windows here. They would be counted with the first
        // storage of the new scan and shift the offset of its next window.
        m_scanEntries.clear();
        // Requests of an earlier connection are not answered on this one.
        m_listRequests.clear();
        m_logContext.debug(" INIT: requesting destination list for first storage %s",
                           storageIdName(STORAGE_LAST));
        // The first request of the chain. The other storages are requested one after the other, so
        // at most one storage is being gathered in m_scanEntries at a time.
        requestScanWindow(STORAGE_LAST, 0);
        return;
    }
    if (m_operationState != lcm::OPERATION_STATE_STOPPING &&
        m_operationState != lcm::OPERATION_STATE_DOWN) {
        m_logContext.error("Pellium was disconnected during state: %d stopping controller now!",
                           static_cast<int>(m_operationState));
        onStop(0);
    }
}

// Reset type 4 is the one that clears: it zeroes the waypoint count and asks the engine to clear
// the storages. Other types are logged and change nothing.
void BLDestinationMemoryController::resetOperation(int32_t resetType) {
    m_logContext.debug("resetOperation: %d", static_cast<int>(resetType));
    if (resetType != 4) return;
    m_localSettings.lastGuidedRouteNumberOfWaypointsReached = 0;
    // The HMI sees the reset value at once, not at the next start.
    setAttributeLastGuidedRouteNumberOfWaypointsReached({0});
    if (m_destStorageControl != nullptr) {
        // Walks the storages from LAST (0) to RESUME (6), which relies on their numbers having no
        // gaps. Each clear carries its own storage as ticket, so onClear can tell which count and
        // cache to empty when the answers arrive. Nothing is emptied here, before the engine has
        // answered.
        for (StorageId storage = STORAGE_LAST; storage <= STORAGE_RESUME; ++storage) {
            m_logContext.debug("-> [PL:clear] (STORAGEID_%s)", storageIdName(storage));
            m_destStorageControl->clear(storage, tokenFromStorageId(storage));
        }
    } else {
        m_logContext.error(" m_destStorageControl is invalid");
    }
    // Asked for without an engine too, since the zeroed waypoint count belongs to the settings and
    // not to a storage.
    requestWrite();
}

void BLDestinationMemoryController::executePersistSettings() {
    m_logContext.debug("BLDestinationMemoryController::executePersistSettings");
    requestWrite();
}

// The guard for operations that need the engine: it logs the reason itself, so a caller can simply
// return on false.
bool BLDestinationMemoryController::checkService() const {
    if (m_destStorageControl != nullptr) return true;
    m_logContext.error(" m_destStorageControl is invalid");
    return false;
}

// Adds a warning to categoryToStorageId, so callers need not log an unsupported category
// themselves. The storage is meaningful only when this returns true.
bool BLDestinationMemoryController::storageOfCategory(Infos::DestinationMemoryEntryCategory category,
                                                      StorageId& storage) const {
    if (categoryToStorageId(category, storage)) return true;
    m_logContext.warn("[favorite] unsupported addressbook category: %d", static_cast<int>(category));
    return false;
}

// Adds an error with the complete id to decodeStorageId. Use the two output values only when this
// returns true.
bool BLDestinationMemoryController::decodeStorage(DestinationMemoryId id, StorageId& storage,
                                                  std::uint32_t& destinationId) const {
    if (decodeStorageId(id, storage, destinationId)) return true;
    m_logContext.error("invalid memory id 0x%llx, can't determine storage id",
                       static_cast<unsigned long long>(id));
    return false;
}

// Finds the entry in the last list received for the storage and does not ask the engine. The
// pointer leads into the cached vector, so it is good only until that list is cleared or replaced;
// do not keep it across a requestDestinationList, an onClear or a new answer. The result is null
// while a list is on its way.
const BLDestinationMemoryController::DestinationEntry* BLDestinationMemoryController::cachedEntry(
    StorageId storage, std::uint32_t destinationId) {
    const StorageListState& cached = m_storageCache[storage];
    const auto entry = std::find_if(cached.entries.begin(), cached.entries.end(),
                                    [&](const DestinationEntry& e) { return e.destinationId == destinationId; });
    if (cached.requestPending || entry == cached.entries.end()) {
        m_logContext.warn(" entry not found in BL storage");
        return nullptr;
    }
    return &*entry;
}

// The windows of a storage are all requested in the same sort order, so that the offset of the
// next window continues where the previous one ended.
void BLDestinationMemoryController::requestScanWindow(StorageId storage, std::uint32_t offset) {
    requestDestinationList(storage, offset, LIST_CHUNK_SIZE, ACCESS_TIME_DESC, true);
}

// A ticket names just the storage, so it cannot tell a scan window from another list of the same
// storage. The requests are therefore queued per storage and matched with the answers in order:
// with true, false queued, the first answer belongs to the scan and the second does not. This
// removes the front entry, so it must be called exactly once per answer, failed ones included.
bool BLDestinationMemoryController::answersScan(StorageId storage) {
    auto& requests = m_listRequests[storage];
    if (requests.empty()) return false;
    const bool scans = requests.front();
    requests.pop_front();
    // The entry is taken off the queue even when the scan is already over; the answer is then
    // handled as an ordinary list.
    return scans && m_initState == INIT;
}

// Sends one list request and leaves the storage without cached entries until it is answered. It
// does not test m_destStorageControl; onConnectionChanged and onClear do so before they come here.
void BLDestinationMemoryController::requestDestinationList(StorageId storage, std::uint32_t offset,
                                                           std::uint32_t length,
                                                           std::int32_t sortOrder, bool forScan) {
    StorageListState& state = m_storageCache[storage];
    // What the storage held is stale from now on: nothing reads it until the answer.
    state.requestPending = true;
    state.entries.clear();
    // Queued before the engine is called, so that the answer finds its entry in answersScan
    // however soon it comes.
    m_listRequests[storage].push_back(forScan);
    m_logContext.debug("-> [PL:getDestinationList] (storageId=%s, sortOrder=%s, offset=%u, length=%u",
                       storageText(storage).c_str(), log::sortOrderText(sortOrder).c_str(), offset,
                       length);
    m_destStorageControl->getDestinationList(storage, sortOrder, offset, length,
                                             tokenFromStorageId(storage));
}

// Sorts an answer into one of three paths: the map's icons, a window of the scan, or an ordinary
// list, which is cached and published. The order of the tests matters, because answersScan uses up
// a queue entry.
void BLDestinationMemoryController::onGetDestinationList(
    Ticket ticket, const std::vector<DestinationEntry>& entries) {
    const StorageId storage = storageIdFromToken(ticket);
    m_logContext.debug("[favorite] <- PL onGetDestinationList for storage %s (entryList.size = %zu)",
                       storageText(storage).c_str(), entries.size());
    log::logEntryTable(m_logContext, entries);
    // Keeps the highest icon id seen in the favourites and never lowers it here: ids 3, 9 and 5
    // raise a smaller value to 9. Scan windows count as well, since this comes before the paths
    // divide.
    if (storage == STORAGE_FAVOURITE) {
        for (const DestinationEntry& e : entries)
            if (e.iconID > m_favouriteIconId) m_favouriteIconId = e.iconID;
    }
    // The returned entries neither enter the cache nor take a request off m_listRequests, so the
    // matching of the other answers stays in step.
    if (reinterpret_cast<std::uintptr_t>(ticket) == MAP_ICON_TOKEN) {
        showMapIconList(entries);
        // Never a step of the scan, which counts its own windows only. Prepared like any list
        // once the scan is over; no attribute takes it, the HMI did not ask for it.
        if (m_initState == OPERABLE) prepareHmiList(storage, entries);
        return;
    }
    // Scan windows skip the code below: scanStep fills the cache itself, once the storage is
    // complete.
    if (answersScan(storage)) {
        scanStep(storage, entries);
        return;
    }
    if (storage == STORAGE_FAVOURITE) sendFavoriteInfo(entries);
    // The cache holds the requested window, which may be less than the whole storage. It is filled
    // and marked as answered before the HMI is told, so a lookup by an id from the new list
    // already finds its entry.
    StorageListState& state = m_storageCache[storage];
    state.entries = entries;
    state.requestPending = false;
    prepareHmiList(storage, entries);
}

// One answer of the scan: the windows of a storage are gathered until one comes back short.
void BLDestinationMemoryController::scanStep(StorageId storage,
                                             const std::vector<DestinationEntry>& window) {
    // The storage's count is the windows read of it. A store or removal the engine answers
    // before or between them sets the count as the engine had it then; the windows read after
    // it hold that change already, so the count is theirs, never added to the engine's.
    m_scanEntries.insert(m_scanEntries.end(), window.begin(), window.end());
    // The number of entries read so far is both the storage's count and the offset of the next
    // window.
    const auto counted = static_cast<std::uint32_t>(m_scanEntries.size());
    m_elementCounts[storage] = counted;
    // A full window may have more behind it, so another is requested. A storage that exactly fills
    // one window therefore takes two requests, and the second comes back empty and ends it.
    if (window.size() == LIST_CHUNK_SIZE) {
        m_logContext.debug(" INIT: requesting additional destination list window");
        requestScanWindow(storage, counted);
        return;
    }
    m_logContext.debug(" scanned storage %s: %u items", storageText(storage).c_str(), counted);
    StorageListState& state = m_storageCache[storage];
    // Moves the gathered entries into the cache without copying them. What the swap leaves in
    // m_scanEntries is cleared below, so the next storage starts counting at zero.
    state.entries.swap(m_scanEntries);
    state.requestPending = false;
    m_scanEntries.clear();
    // ROUTES is published while the scan is still running and RESUME at its end; the last
    // departure follows with a request of its own. The other storages are cached and counted, but
    // the scan does not publish their lists.
    if (storage == STORAGE_ROUTES) prepareHmiList(storage, state.entries);
    // The middleware's favourites are the first of the whole storage, not of its last window.
    if (storage == STORAGE_FAVOURITE) sendFavoriteInfo(state.entries);
    // Comes after the cache has been filled, as the call passes on the storage and not the
    // entries.
    if (isAddressBookStorage(storage) && !state.entries.empty()) displayIconsInMap(storage);
    StorageId next = STORAGE_LAST;
    if (nextStorageId(storage, next)) {
        m_logContext.debug(" INIT: requesting destination list for next storage %s",
                           storageIdName(next));
        requestScanWindow(next, 0);
        return;
    }
    m_logContext.debug(" INIT: finished (received destination lists for all storages)");
    // Published once here and not per storage, because only now has each storage been counted.
    refreshDestinationMemoryStatus();
    // Set before scanEnded, so a hotspot registration that was put off runs with the scan already
    // marked as finished.
    m_initState = OPERABLE;
    m_logContext.debug(" switching to OPERABLE");
    // The storage is the last one of the scan here, RESUME, so this publishes the resume list.
    prepareHmiList(storage, state.entries);
    scanEnded(true);
    m_logContext.debug(" OPERABLE: requesting destination list for storage LASTSTART");
    // Asks for the single entry with the latest access, the last departure. The scan is over by
    // now, so the answer takes the ordinary path, which caches it and publishes LastDeparture; the
    // cached LASTSTART list then holds one entry at most.
    requestDestinationList(STORAGE_LASTSTART, 0, 1, ACCESS_TIME_DESC);
}

// The error text is not used. What matters is that listFailed takes the request off the queue, as
// a successful answer would.
void BLDestinationMemoryController::onGetDestinationListError(Ticket ticket, const std::string&) {
    m_logContext.debug("<- PL onGetDestinationListError");
    m_logContext.debug("onGetDestinationListError storageId=%s",
                       storageText(storageIdFromToken(ticket)).c_str());
    listFailed(storageIdFromToken(ticket));
}

// Handled like an error: a request that was not processed still counts as answered, or the next
// answer for this storage would be matched with the wrong queue entry.
void BLDestinationMemoryController::onGetDestinationListNotProcessed(Ticket ticket) {
    m_logContext.debug("<- PL onGetDestinationListNotProcessed");
    m_logContext.debug("onGetDestinationListNotProcessed storageId=%s",
                       storageText(storageIdFromToken(ticket)).c_str());
    listFailed(storageIdFromToken(ticket));
}

// A failed window of the scan ends the scan; any failed list publishes an empty one.
void BLDestinationMemoryController::listFailed(StorageId storage) {
    // After a failed window the storages not reached yet remain uncounted and read as 0, while
    // those already scanned keep their cache and counts. The controller still becomes OPERABLE, so
    // ordinary lists go on working. requestPending stays set for the failed storage, so
    // cachedEntry finds nothing there until a later list succeeds.
    if (answersScan(storage)) {
        m_initState = OPERABLE;
        m_scanEntries.clear();
        scanEnded(false);
    }
    publishEmpty(storage);
}

// Sends the HMI an empty value for the attribute belonging to the storage and leaves cache and
// counts alone. A failed map-icon list arrives as 34 and publishes nothing.
void BLDestinationMemoryController::publishEmpty(StorageId storage) {
    switch (storage) {
        case STORAGE_FAVOURITE:
        case STORAGE_HOME:
        case STORAGE_OFFICE:
            m_logContext.debug("-> Storage Id (%d)", static_cast<int>(storage));
            m_logContext.debug("-> MW EntryList (0)");
            // FAVOURITE, HOME and OFFICE share one attribute, so the storage goes with the list to
            // show which of them is empty.
            setAttributeEntryList({static_cast<Infos::StorageId>(storage), {}});
            break;
        case STORAGE_LASTSTART:
            m_logContext.debug("-> MW LastDeparture");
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

// Builds the HMI's view of a single destination, in a short form for lists and a fuller one for
// the details. The entry must have at least one location, because the first is read without a
// test; prepareHmiList drops entries without one beforehand.
Infos::DestinationMemoryEntry BLDestinationMemoryController::toHmiEntry(const DestinationEntry& e,
                                                                        bool forDetails) const {
    Infos::DestinationMemoryEntry entry;
    // Storage 1 (FAVOURITE) and destination 7 give 0x100000007. The storage comes from the entry
    // itself, not from the list that carried it.
    entry.id = makeDestinationMemoryId(e.storageId, e.destinationId);
    entry.position = e.userListIndex;
    entry.destination.name = e.destinationName;
    const ds::Location& first = e.locationList.front();
    // On the grid of every BL position.
    const qz::nav::geo::GeoPos position(first.longitude, first.latitude);
    entry.destination.longitude = position.getLongitude();
    entry.destination.latitude = position.getLatitude();
    // The details name an address-book entry by its own name, the lists by its location's; the
    // details of other entries carry their icon but no attribute name.
    if (!forDetails) {
        entry.attributes.name = first.name;
    } else if (isAddressBookStorage(e.storageId)) {
        entry.attributes.name = e.destinationName;
    } else {
        entry.attributes.iconId = e.iconID;
    }
    if (!forDetails) {
        m_logContext.debug("  m_destination.m_name='%s', m_position=%llu",
                           sizeOf(entry.destination.name).c_str(),
                           static_cast<unsigned long long>(entry.position));
    }
    if (isAddressBookStorage(e.storageId)) {
        bool parsed = false;
        // Whether the blob could be parsed affects the log line alone; the fields are copied from
        // info in both cases.
        const destinationinfo::DestinationInfo info = parseDestinationInfo(e, &parsed);
        log::logDestinationInfo(m_logContext, info, parsed);
        entry.attributes.voiceTag = info.voicetag();
        entry.attributes.voiceTagValid = info.voicetagvalid();
        entry.attributes.sound = static_cast<Infos::DestinationMemorySound>(info.sound());
        entry.attributes.direction = static_cast<std::uint16_t>(info.direction());
        entry.attributes.directionValid = info.directionvalid();
        entry.attributes.distance = static_cast<Infos::WarningDistance>(info.distance());
        for (int group : info.grouplist())
            entry.attributes.groupList.push_back(static_cast<Infos::DestinationMemoryGroup>(group));
        common::BLLocation stored;
        getLocationfromLocationInfoBlob(first.locationInfoBlob, stored);
        // The lists give the place's own address and phone number; the details the address
        // (or else the place's description or name) and the numbers kept with the entry, the
        // place's own when none is kept. One number is always given, empty or not.
        entry.attributes.addressName = stored.getPoiAddressString();
        if (forDetails) {
            if (entry.attributes.addressName.empty()) entry.attributes.addressName = stored.getDescription();
            if (entry.attributes.addressName.empty()) entry.attributes.addressName = first.name;
            for (const std::string& phone : info.phonenumberlist())
                entry.attributes.phoneNumberList.push_back(phone);
        }
        // In the lists the phone numbers are still empty at this point, so they get exactly the
        // place's own number. In the details two kept numbers stay two and the place's own is not
        // added.
        if (entry.attributes.phoneNumberList.empty())
            entry.attributes.phoneNumberList.push_back(stored.getPoiPhoneNumberString());
        entry.attributes.showOnMap = info.showonmap();
        entry.attributes.iconId = e.iconID;
        entry.attributes.iconIdValid = true;
        entry.attributes.userPoiIconDataValid = true;
        entry.attributes.chargingTypeValid = true;
        // Set in this branch alone, so entries from outside the address book keep the default of
        // the attribute type.
        entry.attributesValid = true;
        if (entry.attributes.groupList.empty()) {
            m_logContext.warn(" attributes valid, but attributes.groupList.size=0, adding group 'NONE' to list");
            entry.attributes.groupList.push_back(Infos::DestinationMemoryGroup::NONE);
        }
    } else if (forDetails) {
        m_logContext.warn(" the storage does not support attributes");
    } else {
        m_logContext.debug(" no attributes supported for storageId %s", storageText(e.storageId).c_str());
    }
    // Address-book entries have a group by now, so the entries that come in here are those of the
    // other storages.
    if (entry.attributes.groupList.empty()) {
        static const char* const workaround =
            " WORKAROUND (to avoid unhandled exception in HMI): attributes not valid "
            "(attributes.groupList.size=0), adding group 'NONE' to list nevertheless";
        // Every single last destination and the last departure of every start come here: in
        // the lists it is the normal case.
        if (forDetails) {
            m_logContext.warn("%s", workaround);
        } else {
            m_logContext.debug("%s", workaround);
        }
        entry.attributes.groupList.push_back(Infos::DestinationMemoryGroup::NONE);
    }
    return entry;
}

// Turns a stored entry into a route with a waypoint per location, in stored order. The entry's
// name serves as both the route's name and the name of its final destination. The id is passed in
// so that the route and the item around it carry the same one.
Infos::DestinationMemoryRoute BLDestinationMemoryController::makeStoredRoute(
    DestinationMemoryId id, const DestinationEntry& e) const {
    Infos::DestinationMemoryRoute route;
    route.id = id;
    route.name = e.destinationName;
    route.finalDestinationName = e.destinationName;
    // Each waypoint is named by its position; the route's waypoint text lists all but the
    // final destination.
    for (const ds::Location& location : e.locationList) {
        Infos::DestinationMemoryWaypoint waypoint;
        const qz::nav::geo::GeoPos position(location.longitude, location.latitude);
        waypoint.destination.name = position.toDmsString();
        waypoint.destination.longitude = position.getLongitude();
        waypoint.destination.latitude = position.getLatitude();
        // ECONOMIC is the preset, which stands if the conversion sets no criterion.
        std::int32_t criterion = common::BLRoute::ROUTE_CRITERION_ECONOMIC;
        common::BLRoute::fromEngineRouteCriterion(location.routeCriterion, location.routeOptions,
                                                  criterion);
        waypoint.routeCriterion = static_cast<decltype(waypoint.routeCriterion)>(criterion);
        // Each pass adds the name of the waypoint before it, so the last one is never added. With
        // A, B and C, the second pass adds "A" and the third ", " and "B", which gives "A, B"; a
        // single waypoint leaves the text empty.
        if (!route.waypointList.empty()) {
            if (route.waypointList.size() > 1) route.waypointsName += ", ";
            route.waypointsName += route.waypointList.back().destination.name;
        }
        route.waypointList.push_back(waypoint);
    }
    return route;
}

// Decides whether an entry is shown as a route or as a single destination and fills the matching
// half of the item. Like toHmiEntry it expects at least one location.
Infos::DestinationMemoryItem BLDestinationMemoryController::toHmiItem(
    const DestinationEntry& e) const {
    Infos::DestinationMemoryItem item;
    m_logContext.debug(" DestinationMemoryItem:");
    item.timestampDate = utcDate(e.accessTime);
    item.idElement.id = makeDestinationMemoryId(e.storageId, e.destinationId);
    item.timestampDateUTC = static_cast<std::uint64_t>(e.accessTime);
    m_logContext.debug("item.m_timestampDateUTC ='%llu'",
                       static_cast<unsigned long long>(item.timestampDateUTC));
    // Every ROUTES entry is a route, also one of a single waypoint.
    if (e.locationList.size() >= 2 || (e.storageId == STORAGE_ROUTES && !e.locationList.empty())) {
        // A LAST entry with three locations becomes a route and one with a single location an
        // entry; a ROUTES entry with one location is a route all the same.
        item.idElement.type = Infos::DestinationMemoryItemType::ROUTE;
        item.route = makeStoredRoute(item.idElement.id, e);
        m_logContext.debug("  m_route.m_name='%s'", sizeOf(item.route.name).c_str());
    } else {
        item.idElement.type = Infos::DestinationMemoryItemType::ENTRY;
        item.entry = toHmiEntry(e, false);
    }
    // Every item carries its id twice, a route's entry too.
    item.entry.id = item.idElement.id;
    m_logContext.debug("  idElement.id=%llx, idElement.type=%s, timestampDate='%s'",
                       static_cast<unsigned long long>(item.idElement.id),
                       named(itemTypeName(item.idElement.type), item.idElement.type).c_str(),
                       item.timestampDate.c_str());
    return item;
}

namespace {

// Returns early when debug logging is off, so the texts are not built for nothing. Longitude and
// latitude show the same word, because positionKind judges the two together.
void logEntryList(const common::BLLogContext& context, const std::vector<Infos::DestinationMemoryEntry>& list) {
    if (!context.isDebugEnabled()) return;
    context.debug(" EntryList:");
    for (const auto& e : list) {
        const char* where = positionKind(e.destination.latitude, e.destination.longitude);
        context.debug(" id:%llx position:%llu destination. name:'%s' longitude:%s latitude:%s details:...%s",
                      static_cast<unsigned long long>(e.id), static_cast<unsigned long long>(e.position),
                      sizeOf(e.destination.name).c_str(), where, where,
                      log::attributesText(e.attributes, true).c_str());
    }
}

// The ids are written in decimal here, while toHmiItem logs them in hexadecimal: a RESUME item
// 0x600000007 appears as 25769803783.
void logItems(const common::BLLogContext& context, const std::vector<Infos::DestinationMemoryItem>& items) {
    if (!context.isDebugEnabled()) return;
    context.debug(" LastDestinationList:");
    for (const auto& item : items) {
        context.debug("  idElement.id:%llu idElement.type:%s", static_cast<unsigned long long>(item.idElement.id),
                      named(itemTypeName(item.idElement.type), item.idElement.type).c_str());
        if (item.idElement.type == Infos::DestinationMemoryItemType::ENTRY) {
            context.debug("  entry.id:%llu entry.destination.name:'%s' entry.position:%llu ...",
                          static_cast<unsigned long long>(item.entry.id),
                          sizeOf(item.entry.destination.name).c_str(),
                          static_cast<unsigned long long>(item.entry.position));
        } else if (item.idElement.type == Infos::DestinationMemoryItemType::ROUTE) {
            const auto& r = item.route;
            context.debug("  route.id:%llu route.name:'%s' route.finalDestinationName:'%s' "
                          "route.waypointsName:'%s' route.waypointList.size:%zu",
                          static_cast<unsigned long long>(r.id), sizeOf(r.name).c_str(),
                          sizeOf(r.finalDestinationName).c_str(), sizeOf(r.waypointsName).c_str(),
                          r.waypointList.size());
        } else {
            context.warn("   unknown type");
        }
        context.debug("  timestampDate:'%s'", item.timestampDate.c_str());
    }
}

}  // namespace

// Converts the entries into items and hands them to the attribute that belongs to the storage,
// replacing its whole list. It reads neither cache nor counts, so it can be called with any list
// of entries, and a storage outside the switch is logged but not published.
void BLDestinationMemoryController::prepareHmiList(StorageId storage,
                                                   const std::vector<DestinationEntry>& entries) {
    m_logContext.debug("[favorite] preparing HMI list for PL storageId %s", storageText(storage).c_str());
    std::vector<Infos::DestinationMemoryItem> items;
    for (const DestinationEntry& e : entries) {
        if (m_logContext.isDebugEnabled())
            m_logContext.debug(" DestinationEntry: storageId=%s, %s", storageText(e.storageId).c_str(),
                               log::entryLine(e).c_str());
        // toHmiItem and toHmiEntry rely on a first location, so an entry without one has to be
        // left out here. The published list can thus be shorter than the storage's count.
        if (e.locationList.empty()) {
            m_logContext.warn(" entry does not have a location");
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
                // toHmiItem makes a route of an entry with two or more locations, so such an
                // address-book entry is left out of the list while the others are still published.
                if (item.idElement.type == ItemType::ROUTE) {
                    m_logContext.error(" expected only ENTRY items, but received a ROUTE item");
                    continue;
                }
                list.entryList.push_back(item.entry);
            }
            logEntryList(m_logContext, list.entryList);
            m_logContext.debug("[favorite] -> MW Storage Id (%d) EntryList (%zu)", storage,
                               list.entryList.size());
            setAttributeEntryList({static_cast<Infos::StorageId>(storage), list});
            break;
        }
        case STORAGE_LASTSTART: {
            Infos::DepartureInfo departure;
            // Uses the first entry alone, which is the latest one when the list was requested by
            // access time. An empty list, or a route in first place, publishes a default
            // DepartureInfo.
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
            const char* where = positionKind(departure.latitude, departure.longitude);
            m_logContext.debug("[favorite] -> MW LastDeparture name:'%s' lon:%s lat:%s",
                               sizeOf(departure.name).c_str(), where, where);
            setAttributeLastDeparture({departure});
            break;
        }
        case STORAGE_ROUTES: {
            Infos::DestinationMemoryRouteList routes;
            for (const auto& item : items) {
                // An entry stored under ROUTES always becomes a route, so this catches entries in
                // the list whose own storage is a different one.
                if (item.idElement.type == ItemType::ENTRY) {
                    m_logContext.error(" expected only ROUTE items, but received an ENTRY item");
                    continue;
                }
                routes.routeList.push_back(item.route);
            }
            if (m_logContext.isDebugEnabled()) {
                m_logContext.debug(" StoredRoutes:");
                for (const auto& r : routes.routeList) {
                    m_logContext.debug("  id:%llx name:'%s' finalDestinationName:'%s' waypointsName:'%s' "
                                       "waypointList.size:%zu",
                                       static_cast<unsigned long long>(r.id), sizeOf(r.name).c_str(),
                                       sizeOf(r.finalDestinationName).c_str(),
                                       sizeOf(r.waypointsName).c_str(), r.waypointList.size());
                }
            }
            m_logContext.debug("[favorite] -> MW StoredRoutes (%zu)", routes.routeList.size());
            setAttributeStoredRoutes({routes});
            break;
        }
        case STORAGE_LAST:
        case STORAGE_RESUME:
            logItems(m_logContext, items);
            // This line says LastDestinationList for RESUME too; the storage logged at the start
            // of the method tells the two apart.
            m_logContext.debug("[favorite] -> MW LastDestinationList (%zu)", items.size());
            if (storage == STORAGE_LAST) {
                setAttributeLastDestinationList({{items}});
            } else {
                setAttributeResumeDestinationList({{items}});
            }
            break;
        default:
            break;
    }
}

// Publishes the counts from m_elementCounts; a storage not counted yet shows as 0. Update the
// counts before calling this, as onClear does.
void BLDestinationMemoryController::refreshDestinationMemoryStatus() {
    Infos::DestinationMemoryStatus status;
    status.numberOfAddressbookEntries = elementCount(STORAGE_FAVOURITE);
    status.numberOfRoutes = elementCount(STORAGE_ROUTES);
    status.numberOfHomeEntries = elementCount(STORAGE_HOME);
    status.numberOfWorkEntries = elementCount(STORAGE_OFFICE);
    // The engine's counts, as the lists the HMI asks for are only windows of the storages.
    status.numberOfPreviousDestinationItems = {elementCount(STORAGE_LAST), elementCount(STORAGE_RESUME),
                                               elementCount(STORAGE_LAST), elementCount(STORAGE_RESUME)};
    m_logContext.debug("[favorite] DestinationMemoryStatus numberOfAddressbookEntries:%u numberOfRoutes:%u "
                       "numberOfHomeEntries:%u numberOfWorkEntries:%u "
                       "numberOfPreviousDestinationItems: %u %u %u %u",
                       status.numberOfAddressbookEntries, status.numberOfRoutes,
                       status.numberOfHomeEntries, status.numberOfWorkEntries,
                       status.numberOfPreviousDestinationItems[0], status.numberOfPreviousDestinationItems[1],
                       status.numberOfPreviousDestinationItems[2], status.numberOfPreviousDestinationItems[3]);
    m_logContext.debug("[favorite] -> MW DestinationMemoryStatus");
    setAttributeDestinationMemoryStatus({status});
}

// The engine has emptied a storage, so count and cache follow and the new status is published. The
// last departure and the address-book lists are renewed as well; for the remaining storages
// nothing more is published here.
void BLDestinationMemoryController::onClear(Ticket ticket) {
    // The settings client's own Clear (of defaults it could not write) is no storage's.
    if (ownsPersistenceRequest(ticket)) {
        detail::SettingsClient::onClear(ticket);
        return;
    }
    // Valid only after the test above: a ticket of the settings client is not a storage number and
    // must not be read as one.
    const StorageId storage = storageIdFromToken(ticket);
    m_logContext.debug("<- PL onClear");
    m_logContext.debug(" storageId=%s", storageText(storage).c_str());
    m_elementCounts[storage] = 0;
    m_storageCache[storage].entries.clear();
    refreshDestinationMemoryStatus();
    if (storage == STORAGE_LASTSTART) {
        m_logContext.debug("-> MW LastDeparture");
        Infos::DepartureInfo empty;
        // The largest double lies far outside the range of degrees, so the HMI cannot mistake the
        // cleared departure for a real position such as 0, 0.
        empty.longitude = std::numeric_limits<double>::max();
        empty.latitude = std::numeric_limits<double>::max();
        empty.timestampDateUTC = 0x7FFFFFFF;
        setAttributeLastDeparture({empty});
    } else if (isAddressBookStorage(storage)) {
        if (m_destStorageControl != nullptr)
            requestDestinationList(storage, 0, ADDRESS_BOOK_LIST_LENGTH, ACCESS_TIME_DESC);
        // Done without an engine as well, as the hotspots of the removed entries must not outlive
        // them.
        removeCustomHotspotsOfStorage(storage);
    }
}

// Called once at the end of a scan, with true when the storages were read through and with false
// when a window failed. A hotspot registration that was put off is made up for in both cases.
void BLDestinationMemoryController::scanEnded(bool readThrough) {
    // A broken-off scan keeps the favourites of later lists for the middleware's connection.
    if (readThrough) m_NaviStartFavoriteInfos = false;
    if (!m_hotspotsAfterScan) return;
    // Reset before the call, so that a registration put off again during onRegisterWarning is not
    // lost.
    m_hotspotsAfterScan = false;
    onRegisterWarning(true);
}

// A failed clear of a storage leaves its count and cache as they are, since its entries are taken
// to be still there.
void BLDestinationMemoryController::onClearError(Ticket ticket) {
    if (ownsPersistenceRequest(ticket)) {
        detail::SettingsClient::onClearError(ticket);
        return;
    }
    m_logContext.debug("<- PL onClearError");
}

// Passes the settings client's own request on like onClearError does; for a storage it is logged
// and nothing changes.
void BLDestinationMemoryController::onClearNotProcessed(Ticket ticket) {
    if (ownsPersistenceRequest(ticket)) {
        detail::SettingsClient::onClearNotProcessed(ticket);
        return;
    }
    m_logContext.debug("<- PL onClearNotProcessed");
}

}  // namespace dm
}  // namespace mgr
}  // namespace bl
