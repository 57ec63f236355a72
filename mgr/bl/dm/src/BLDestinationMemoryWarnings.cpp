// What the destination memory's entries are beyond the HMI's address book: their sounds and the
// custom hotspots the engine warns of near entries with a sound, the favourites the head unit's
// middleware shows, and the icons the map shows.
//
// The entries' names and places are the user's: lines name an entry by its id.

#include "destinationmemory/BLDestinationMemoryController.h"

#include "DestinationInfoBlob.h"
#include "DestinationMemoryLog.h"
#include "config/Configuration.h"
#include "geo/GeoPos.h"

#include <algorithm>
#include <string>

namespace bl {
namespace mgr {
namespace dm {

namespace {

namespace ds = ::qz::sdk::com::quellor::pellium::deststorage;
namespace warning = ::qz::sdk::com::quellor::pellium::warning;
namespace destinationinfo = proto::destinationmemory::destinationinfo;
using Sound = Infos::DestinationMemorySound;

// The file of each sound below the configured folder; CHIMENON's file lacks its n.
const struct {
    Sound sound;
    // Begins with a slash because initSoundFileMap appends it directly to the folder: with "/a"
    // configured, DOG becomes "/a/dog.mp3".
    const char* file;
} SOUND_FILES[] = {
    {Sound::CHIMENON, "/chimeon.mp3"},       {Sound::MELODY, "/melody.mp3"},
    {Sound::SOUND, "/sound.mp3"},            {Sound::DOG, "/dog.mp3"},
    {Sound::CAT, "/cat.mp3"},                {Sound::WAVE, "/wave.mp3"},
    {Sound::CHURCH_BELL, "/churchbell.mp3"}, {Sound::MUSIC_BOX1, "/musicbox1.mp3"},
    {Sound::MUSIC_BOX2, "/musicbox2.mp3"},   {Sound::MARIMBA, "/marimba.mp3"},
    {Sound::TRUMPET, "/trumpet.mp3"},        {Sound::HORN, "/horn.mp3"},
    {Sound::SCRATCH, "/scratch.mp3"},
};

// The cast matches the %llx in the log lines, since a 64-bit id may be a plain unsigned long on
// some platforms.
unsigned long long hex(DestinationMemoryId id) { return static_cast<unsigned long long>(id); }

using common::positionKind;
using common::sizeOf;

}  // namespace

// -- Sounds -------------------------------------------------------------------------------

void BLDestinationMemoryController::initSoundFileMap() {
    // The map is emptied further down before it is filled, so a repeated call leaves no paths of
    // an earlier folder behind.
    m_logContext.debug("initialize DestMemSoundFileMap");
    const std::string base = ::qz::base::config::Configuration::getSection("IVI")
                                 .getValue("address_book_sound_path")
                                 .asString(0, "");
    m_soundFileMap.clear();
    for (const auto& file : SOUND_FILES) m_soundFileMap[file.sound] = base + file.file;
}

// Gives the HMI the list of sounds with their files. Sounds without a path are left out, and the
// attribute is set even when the list ends up empty.
void BLDestinationMemoryController::publishAddressbookMediaPath() {
    m_logContext.debug(
        "get destMemSoundFileMap to notify AddressbookMediaPath, the size of destMemSoundFileMap = %zu",
        m_soundFileMap.size());
    std::vector<Infos::AddressbookMediaPathEntry> list;
    for (const auto& sound : m_soundFileMap) {
        if (sound.second.empty()) {
            m_logContext.verbose("addressbookMediaPath is empty, sound = %d", static_cast<int>(sound.first));
            continue;
        }
        m_logContext.verbose("addressbookMediaPath exists valid value, sound = %d",
                             static_cast<int>(sound.first));
        list.push_back({sound.first, sound.second});
    }
    m_logContext.debug("-> MW AddressbookMediaPath");
    setAttributeAddressbookMediaPath({list});
}

// Looks up the file of a sound. A value that is not in the map, NONE included, gives an empty
// string rather than an error, so callers must be ready for an empty path.
std::string BLDestinationMemoryController::soundFilePath(Sound sound) const {
    const auto found = m_soundFileMap.find(sound);
    if (found != m_soundFileMap.end()) return found->second;
    m_logContext.debug("Invalid DestinationMemoryInfos::Sound value: %d", static_cast<int>(sound));
    return std::string();
}

// Answers which sound belongs to a warning the engine has raised. The way leads from the warning
// id to the HMI id, from there to storage and destination id, then to the cached entry and the
// sound in its info blob. The output parameters are written just before returning true.
bool BLDestinationMemoryController::getSound(std::uint64_t warningId, Sound& sound,
                                             std::string& path) {
    m_logContext.debug("<- BL getSound (warningId:%llu)", static_cast<unsigned long long>(warningId));
    // A warning id is entered in this map when onAddCustomHotspot reports success, so a hotspot
    // still waiting for its answer is not found here.
    const auto hotspot = m_customHotspotsByWarningId.find(warningId);
    if (hotspot == m_customHotspotsByWarningId.end()) {
        m_logContext.error(" unexpected: WarningId not found");
        return false;
    }
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    if (!decodeStorage(hotspot->second, storage, destinationId)) {
        m_logContext.error(" unexpected: couldn't determine PL storageId from HMI entryId");
        return false;
    }
    m_logContext.debug(" get PL entry (storageId:%s, destinationId:%u)", log::storageText(storage).c_str(),
                       destinationId);
    const DestinationEntry* entry = cachedEntry(storage, destinationId);
    if (entry == nullptr) return false;
    m_logContext.debug(" PL entry for PL storageId %d destinationId %u:", storage, destinationId);
    log::logEntry(m_logContext, *entry);
    bool parsed = false;
    const destinationinfo::DestinationInfo info = parseDestinationInfo(*entry, &parsed);
    log::logDestinationInfo(m_logContext, info, parsed);
    const Sound stored = static_cast<Sound>(info.sound());
    // An entry may have lost its sound while its warning was still known. NONE returns false, so
    // the caller does not try to play an empty path.
    if (stored == Sound::NONE) {
        m_logContext.debug(" sound is not defined");
        return false;
    }
    sound = stored;
    path = soundFilePath(stored);
    m_logContext.debug(" providing to other BLController: sound=%d, soundFilePath='%s'",
                       static_cast<int>(stored), path.c_str());
    return true;
}

// -- Custom hotspots ----------------------------------------------------------------------

warning::CustomHotspotData BLDestinationMemoryController::makeCustomHotspotData(
    const std::vector<ds::Location>& locations, std::uint16_t direction, bool directionValid,
    std::int32_t distance) const {
    warning::CustomHotspotData hotspot;
    hotspot.HotspotKind = 1;
    if (!locations.empty()) {
        hotspot.GeoPosData.latitude = locations.front().latitude;
        hotspot.GeoPosData.longitude = locations.front().longitude;
    }
    if (directionValid) {
        // The side headings lie 90 degrees either way of the opposite direction. Direction 30
        // gives opposite 210, left 120 and right 300. Direction 200 gives 380, wrapped to 20, then
        // left -70, wrapped to 290, and right 110.
        const double main = direction;
        double opposite = main + 180.0;
        // The comparison is strict, so exactly 360 stays 360 and is not turned into 0: direction
        // 180 gives opposite 360, left 270 and right 450, wrapped to 90.
        if (opposite > 360.0) opposite -= 360.0;
        double left = opposite - 90.0;
        if (left < 0.0) left += 360.0;
        double right = opposite + 90.0;
        if (right > 360.0) right -= 360.0;
        hotspot.MainHeading = main;
        hotspot.LeftHeading = left;
        hotspot.RightHeading = right;
    } else {
        // Without a valid direction the two sides meet at 180 degrees, opposite the main heading
        // of 0, and the direction that was passed in is ignored.
        hotspot.MainHeading = 0.0;
        hotspot.LeftHeading = 180.0;
        hotspot.RightHeading = 180.0;
    }
    // These four distances are passed on unchanged. Any other value, such as 200, is logged as an
    // error and becomes 0; the hotspot is still returned.
    if (distance == 50 || distance == 100 || distance == 300 || distance == 500) {
        hotspot.Distance = static_cast<std::uint32_t>(distance);
    } else {
        m_logContext.error(" unknown HMI distance, cannot convert");
        hotspot.Distance = 0;
    }
    const char* where = positionKind(hotspot.GeoPosData.latitude, hotspot.GeoPosData.longitude);
    m_logContext.debug(" CustomHotspotData HotspotKind=%d, GeoPosData=(lon %s lat %s), MainHeading=%g, "
                       "LeftHeading=%g, RightHeading=%g, Distance=%um, LocationId.size=0, "
                       "TrafficCameraInfo=(default)",
                       static_cast<int>(hotspot.HotspotKind), where, where, hotspot.MainHeading,
                       hotspot.LeftHeading, hotspot.RightHeading, hotspot.Distance);
    return hotspot;
}

// Clears both directions of the mapping together, from HMI id to warning id and back, because each
// is used to clean up the other. It sends nothing to the engine, and m_pendingHotspots is kept: an
// answer that still arrives finds no hotspot for its id and has the warning removed.
void BLDestinationMemoryController::clearCustomHotspots() {
    m_customHotspots.clear();
    m_customHotspotsByWarningId.clear();
}

// Starts adding a hotspot for one entry. The engine's warning id comes later through
// onAddCustomHotspot, which finds the entry again by the token. Without a safety controller
// nothing is recorded, so no entry is left waiting for an answer that cannot come.
void BLDestinationMemoryController::registerCustomHotspot(DestinationMemoryId id, CompactId token,
                                                          const warning::CustomHotspotData& hotspot) {
    if (m_safetyController == nullptr) {
        m_logContext.warn(" no safety controller: no CustomHotspot for HMI Id %llx", hex(id));
        return;
    }
    // The value 0 marks a hotspot that has been requested but not confirmed. Both maps are filled
    // before the request goes out, so an answer that arrives during the call can be matched.
    m_customHotspots.emplace(id, 0);
    m_pendingHotspots.emplace(token, id);
    m_logContext.debug(" CustomHotspot will be added for HMI Id %llx", hex(id));
    m_logContext.debug("-> BL addCustomHotspot");
    m_safetyController->addCustomHotspot(hotspot, token);
}

// Adds hotspots for the cached entries that have a sound, once the engine has accepted the
// registration for warnings. If it comes while the storages are still being read, the work is put
// off.
void BLDestinationMemoryController::onRegisterWarning(bool success) {
    m_logContext.debug("<- BL onRegisterWarning");
    if (!success) {
        m_logContext.debug("RegisterWarning unsuccessful");
        return;
    }
    m_logContext.debug(" RegisterWarning successful");
    if (m_initState == INIT) {
        // The storages are still being read: their hotspots follow once they all are.
        m_logContext.debug(" storages are being read, CustomHotspotData is added after the scan");
        // Remembers the registration for the end of the scan. Going on now would miss the entries
        // of storages that have not been read yet.
        m_hotspotsAfterScan = true;
        return;
    }
    m_logContext.debug(" adding CustomHotspotData for locations with a sound attribute");
    // STORAGE_LAST is a real storage and the first in the order, not an end marker. The loop
    // therefore handles it before nextStorageId moves on, and ends when there is no next storage.
    StorageId storage = STORAGE_LAST;
    do {
        const StorageListState& state = m_storageCache[storage];
        m_logContext.debug(" storage %s", log::storageText(storage).c_str());
        if (state.entries.empty()) m_logContext.debug(" no entries");
        for (std::size_t index = 0; index < state.entries.size(); ++index) {
            const DestinationEntry& entry = state.entries[index];
            const DestinationMemoryId id = makeDestinationMemoryId(storage, entry.destinationId);
            m_logContext.debug(" PL entry for PL storageId %s and current storage list index %zu:",
                               log::storageText(storage).c_str(), index);
            log::logEntry(m_logContext, entry);
            // The hotspot takes its position from the first location, so an entry without one is
            // skipped and the scan goes on.
            if (entry.locationList.empty()) {
                m_logContext.warn(" entry does not have a location, cannot determine CustomHotspot data");
                continue;
            }
            bool parsed = false;
            const destinationinfo::DestinationInfo info = parseDestinationInfo(entry, &parsed);
            log::logDestinationInfo(m_logContext, info, parsed);
            if (info.sound() == destinationinfo::DESTINATION_SOUND_NONE) {
                m_logContext.debug(" a sound is not set for destinationId %u: '%s'", entry.destinationId,
                                   sizeOf(entry.destinationName).c_str());
                continue;
            }
            m_logContext.debug(" a sound is set:%d", static_cast<int>(info.sound()));
            // The token is made from storage and destination id, so it differs between entries of
            // different storages that share a destination id.
            registerCustomHotspot(id, makeCompactId(storage, entry.destinationId),
                                  makeCustomHotspotData(entry.locationList,
                                                        static_cast<std::uint16_t>(info.direction()),
                                                        info.directionvalid(),
                                                        static_cast<std::int32_t>(info.distance())));
        }
    } while (nextStorageId(storage, storage));
}

// Completes what registerCustomHotspot began. The token leads to the HMI id, and the hotspot's
// placeholder 0 is replaced by the warning id. An answer with an unknown token is ignored.
void BLDestinationMemoryController::onAddCustomHotspot(std::uint64_t warningId, bool success,
                                                       std::uint32_t token) {
    m_logContext.debug("<- BL onAddCustomHotspot (warningId:%llu, success:%d)",
                       static_cast<unsigned long long>(warningId), success ? 1 : 0);
    const auto pending = m_pendingHotspots.find(token);
    if (pending == m_pendingHotspots.end()) {
        m_logContext.warn(" could not match PL response with associated request");
        return;
    }
    // The id is copied before the erase, which invalidates the iterator it is read from.
    const DestinationMemoryId id = pending->second;
    m_pendingHotspots.erase(pending);
    const auto hotspot = m_customHotspots.find(id);
    if (hotspot == m_customHotspots.end()) {
        m_logContext.warn(" unexpected: HMI id not found, cannot insert warningId");
        // Its entry lost its sound (or itself) meanwhile: the engine must not keep warning of it.
        if (success) removeWarnings({warningId});
        return;
    }
    if (!success) {
        m_logContext.warn(" hotspot has NOT been added in PL");
        m_logContext.warn(" CustomHotspot has not been added for HMI Id %llx", hex(id));
        // The placeholder must go when the engine refuses. If it stayed, updateWarningInformation
        // would take the hotspot for an existing one and send an update instead of a new request.
        m_customHotspots.erase(hotspot);
        return;
    }
    m_logContext.debug(" hotspot has been added in PL");
    m_logContext.debug(" CustomHotspot has been added for HMI Id %llx with PL WarningId %llu", hex(id),
                       static_cast<unsigned long long>(warningId));
    // From here on the hotspot can be updated and removed by its real id, and the reverse entry
    // below lets getSound find the destination of a warning.
    hotspot->second = warningId;
    m_customHotspotsByWarningId.emplace(warningId, id);
}

void BLDestinationMemoryController::onUpdateCustomHotspot(bool success, int) {
    m_logContext.debug("<- BL onUpdateCustomHotspot");
    m_logContext.debug(success ? " hotspot has been updated in PL" : " hotspot has NOT been updated in PL");
}

void BLDestinationMemoryController::onRemoveCustomHotspot(bool success, int) {
    m_logContext.debug("<- BL onRemoveCustomHotspot");
    m_logContext.debug(success ? " hotspot has been removed in PL" : " hotspot has NOT been removed in PL");
}

// Removes the reverse entry from warning id to HMI id. For a hotspot that is still unanswered the
// id is 0, which has no reverse entry, so the warning line is expected in that case.
void BLDestinationMemoryController::forgetWarningId(std::uint64_t warningId) {
    if (m_customHotspotsByWarningId.erase(warningId) == 0) {
        m_logContext.warn(" warningId %llu not found, couldn't update list",
                          static_cast<unsigned long long>(warningId));
    }
}

// Brings an entry's hotspot in line with attributes the user has changed. Hotspot and sound decide
// together: an existing hotspot is updated if there is a sound and removed if there is none; a
// missing one is added if there is a sound, and otherwise nothing is done.
void BLDestinationMemoryController::updateWarningInformation(
    const std::vector<DestinationEntry>& entries, const Infos::DestinationAttributesInfo& attributes) {
    m_logContext.debug(" onFindByDestinationIdentifier (ModifyEntryAttributes): updateWarningInformation");
    if (entries.size() != 1) {
        m_logContext.warn(" unexpected: destinationEntries.size is empty or greater than one");
        return;
    }
    const DestinationEntry& entry = entries.front();
    log::logFoundEntry(m_logContext, entry);
    if (entry.locationList.empty()) {
        m_logContext.warn(" entry does not have a location, cannot determine/update CustomHotspot data");
        return;
    }
    if (!isAddressBookStorage(entry.storageId)) {
        m_logContext.warn(" unsupported storage");
        return;
    }
    // Position and storage come from the entry that was found, while direction, distance and sound
    // come from the new attributes and not from the entry's own info blob.
    const warning::CustomHotspotData hotspot =
        makeCustomHotspotData(entry.locationList, attributes.direction, attributes.directionValid,
                              static_cast<std::int32_t>(attributes.distance));
    const DestinationMemoryId id = makeDestinationMemoryId(entry.storageId, entry.destinationId);
    const auto known = m_customHotspots.find(id);
    if (known != m_customHotspots.end()) {
        // Copied because the removal below erases the map entry and still needs the warning id
        // afterwards.
        const std::uint64_t warningId = known->second;
        if (m_safetyController == nullptr) return;
        if (attributes.sound != Sound::NONE) {
            m_logContext.debug(" CustomHotspotData will be updated for PL WarningId %llu",
                               static_cast<unsigned long long>(warningId));
            m_logContext.debug("-> BL updateCustomHotspot (warningId=%llu)",
                               static_cast<unsigned long long>(warningId));
            m_safetyController->updateCustomHotspot(warningId, hotspot, 0);
            return;
        }
        m_logContext.debug(" CustomHotspot will be removed for PL WarningId %llu",
                           static_cast<unsigned long long>(warningId));
        m_logContext.debug("-> BL removeCustomHotspot (warningId=%llu)",
                           static_cast<unsigned long long>(warningId));
        // With an id of 0 this call sends nothing. The erase that follows is what makes
        // onAddCustomHotspot remove the warning when the answer comes.
        removeWarnings({warningId});
        m_customHotspots.erase(known);
        forgetWarningId(warningId);
        return;
    }
    if (attributes.sound == Sound::NONE) {
        m_logContext.warn(" CustomHotspot does not exist, and is not requested to be added");
        return;
    }
    m_logContext.debug(" a sound is set:%d", static_cast<int>(attributes.sound));
    registerCustomHotspot(id, toCompactId(id), hotspot);
}

// Ends the warning for a single destination that is being removed. A destination without a hotspot
// is a normal case and is just logged at debug level.
void BLDestinationMemoryController::removeCustomHotspotOf(DestinationMemoryId id) {
    const auto known = m_customHotspots.find(id);
    if (known == m_customHotspots.end()) {
        m_logContext.debug(" elementId %llx has no active warning", hex(id));
        return;
    }
    // Read before the erase, since the iterator cannot be used after it.
    const std::uint64_t warningId = known->second;
    m_logContext.debug(" removed destination has an active warning, removing warning");
    m_logContext.debug("-> BL removeCustomHotspot (warningId=%llu)", static_cast<unsigned long long>(warningId));
    removeWarnings({warningId});
    m_customHotspots.erase(known);
    forgetWarningId(warningId);
}

// Drops the hotspots of one storage and takes their warnings off the engine in a single request.
// Ids that cannot be decoded, or that belong to another storage, stay.
void BLDestinationMemoryController::removeCustomHotspotsOfStorage(StorageId storage) {
    std::vector<std::uint64_t> removed;
    std::string text;
    for (auto hotspot = m_customHotspots.begin(); hotspot != m_customHotspots.end();) {
        StorageId of = STORAGE_LAST;
        std::uint32_t destinationId = 0;
        if (!decodeStorageId(hotspot->first, of, destinationId) || of != storage) {
            ++hotspot;
            continue;
        }
        m_logContext.debug(" removed element %llx has an active warning, adding to 'remove warning' list",
                           hex(hotspot->first));
        // May add a 0 for a hotspot still waiting for its answer; removeWarnings filters it out.
        removed.push_back(hotspot->second);
        text += " " + std::to_string(hotspot->second);
        forgetWarningId(hotspot->second);
        // The erase comes last in the loop body because the lines above still read the element,
        // and its return value is the next position, so the loop does not advance a second time.
        hotspot = m_customHotspots.erase(hotspot);
    }
    if (removed.empty()) {
        m_logContext.debug(" no CustomHotspots need to be removed");
        return;
    }
    m_logContext.debug("-> BL removeCustomHotspot (warningIdList=%s)", text.c_str());
    removeWarnings(removed);
}

// The one way from here to the engine's removal of hotspots. The list is taken by value so that it
// can be filtered: 17, 0 and 18 become 17 and 18, and a list with nothing but zeros sends no
// request. The maps are left to the callers.
void BLDestinationMemoryController::removeWarnings(std::vector<std::uint64_t> warningIds) {
    // 0 is a registration still unanswered: its answer removes it (onAddCustomHotspot).
    warningIds.erase(std::remove(warningIds.begin(), warningIds.end(), 0u), warningIds.end());
    if (warningIds.empty()) {
        m_logContext.debug(" hotspot not registered yet, removed once the engine has answered");
        return;
    }
    if (m_safetyController != nullptr) m_safetyController->removeCustomHotspot(warningIds, 0);
}

// -- Favourites for the middleware --------------------------------------------------------

void BLDestinationMemoryController::sendFavoriteInfo(const std::vector<DestinationEntry>& entries) {
    m_logContext.debug("[favorite] fun sendFavoriteInfo begin");
    const bool connected = m_navMiddleware != nullptr && m_navMiddleware->isConnected();
    if (!connected && !m_NaviStartFavoriteInfos) {
        m_logContext.debug("[favorite] !!!!! connection failed and m_NaviStartFavoriteInfos is false");
        m_logContext.debug("[favorite] fun sendFavoriteInfo end");
        return;
    }
    std::vector<FavoriteInfo> favourites;
    for (const DestinationEntry& entry : entries) {
        // An entry needs exactly one location to become a favourite here; entries with none or
        // with several, such as routes, are left out.
        if (entry.locationList.size() == 1) {
            // On the engine's grid, as the middleware's other positions are.
            const qz::nav::geo::GeoPos where(entry.locationList.front().longitude,
                                             entry.locationList.front().latitude);
            FavoriteInfo favourite;
            favourite.seqNO = 0;
            favourite.name = entry.destinationName;
            favourite.longtitude = where.getLongitude();
            favourite.latitude = where.getLatitude();
            favourites.push_back(favourite);
            const char* kind = positionKind(favourite.latitude, favourite.longtitude);
            m_logContext.debug("[favorite] setfavorite name-> %s; latitude->%s; longtitude->%s",
                               sizeOf(favourite.name).c_str(), kind, kind);
        }
        // Tested after an entry was added, so the loop stops once the list has six favourites.
        // Skipped entries do not count towards the six.
        if (favourites.size() > 5) break;
    }
    if (m_NaviStartFavoriteInfos) {
        m_logContext.debug("[favorite] NaviStartFavoriteInfos");
        // Kept because the middleware may not be connected yet; onConnectOutside delivers this
        // list when the connection is made.
        m_favouriteInfos = favourites;
    } else {
        m_logContext.debug("[favorite] -> WM setFavoriteInfo");
    }
    if (m_navMiddleware != nullptr) m_navMiddleware->setFavoriteInfo(favourites);
    m_logContext.debug("[favorite] fun sendFavoriteInfo end");
}

// Sends the kept favourites when the middleware connects. An empty list is not sent, so what the
// middleware holds is not replaced by nothing.
void BLDestinationMemoryController::onConnectOutside() {
    m_logContext.debug("<-MW onConnectOutside favoriteInfo size:%zu", m_favouriteInfos.size());
    if (!m_favouriteInfos.empty() && m_navMiddleware != nullptr)
        m_navMiddleware->setFavoriteInfo(std::vector<FavoriteInfo>(m_favouriteInfos));
}

// -- Map icons ----------------------------------------------------------------------------

void BLDestinationMemoryController::displayIconsInMap(StorageId storage) {
    m_logContext.debug(" displayIconsInMap (storageId=%s)", log::storageText(storage).c_str());
    for (const DestinationEntry& entry : m_storageCache[storage].entries) {
        m_logContext.verbose("  destinationId=%u", entry.destinationId);
        if (entry.locationList.empty()) {
            m_logContext.warn(" entry does not have a location, cannot display icon in map");
            continue;
        }
        bool parsed = false;
        const destinationinfo::DestinationInfo info = parseDestinationInfo(entry, &parsed);
        log::logDestinationInfo(m_logContext, info, parsed, true);
        if (!info.showonmap()) {
            m_logContext.debug("   icon shall not be shown in map");
            continue;
        }
        double latitude = entry.locationList.front().latitude;
        double longitude = entry.locationList.front().longitude;
        // The id is derived from storage, destination id and icon, and removeIconsOf derives it
        // again to take the icon away. The two must go on using the same inputs, or the icon would
        // remain on the map.
        std::uint64_t id = mapIconId(storage, entry.destinationId, info.iconid());
        std::uint32_t type = externalIconType(info.iconid());
        showIcon(latitude, longitude, id, type);
    }
}

// Hands an icon to the map through the callback in m_mapIcons, with an altitude of 0. When no
// callback is set the line is logged and nothing is drawn. The lead text merely goes in front of
// the log line.
void BLDestinationMemoryController::showIcon(double latitude, double longitude, std::uint64_t id,
                                             std::uint32_t type, const char* lead) {
    m_logContext.debug("%s-> BL showIcon (lat=%s, lon=%s, (alt=0), id=%llx, externalIconType=%u)", lead,
                       positionKind(latitude, longitude), positionKind(latitude, longitude),
                       static_cast<unsigned long long>(id), type);
    if (m_mapIcons.showIcon) m_mapIcons.showIcon(latitude, longitude, 0.0, id, type);
}

// Favourites have callbacks of their own for showing and removing. An icon shown here is therefore
// taken away with removeFavoriteIcon, not with removeIcon.
void BLDestinationMemoryController::showFavoriteIcon(double latitude, double longitude, std::uint64_t id) {
    m_logContext.debug("   -> BL showFavoriteIcon (id=%llx)", static_cast<unsigned long long>(id));
    if (m_mapIcons.showFavoriteIcon) m_mapIcons.showFavoriteIcon(latitude, longitude, 0.0, id, 4);
}

void BLDestinationMemoryController::removeIcon(std::uint64_t id) {
    m_logContext.debug(" -> BL removeIcon (id=%llx)", static_cast<unsigned long long>(id));
    if (m_mapIcons.removeIcon) m_mapIcons.removeIcon(id);
}

void BLDestinationMemoryController::removeFavoriteIcon(std::uint64_t id) {
    m_logContext.debug(" -> BL removeFavoriteIcon (id=%llx)", static_cast<unsigned long long>(id));
    if (m_mapIcons.removeFavoriteIcon) m_mapIcons.removeFavoriteIcon(id);
}

// Shows the icon of an address book entry. A favourite is drawn under the id passed in, while home
// and office have one fixed id each and ignore iconId. Other storages draw nothing.
void BLDestinationMemoryController::showAddressBookIcon(StorageId storage, double latitude,
                                                        double longitude, std::uint64_t iconId) {
    if (storage == STORAGE_FAVOURITE) showFavoriteIcon(latitude, longitude, iconId);
    if (storage == STORAGE_HOME) showIcon(latitude, longitude, HOME_ICON_ID, 2);
    if (storage == STORAGE_OFFICE) showIcon(latitude, longitude, OFFICE_ICON_ID, 3);
}

// Takes an entry's icons off the map. The ids are worked out from the cached entry, so this has to
// run before the entry leaves the cache; afterwards the icons can no longer be identified.
void BLDestinationMemoryController::removeIconsOf(StorageId storage, std::uint32_t destinationId) {
    const auto& cached = m_storageCache[storage].entries;
    const auto entry = std::find_if(cached.begin(), cached.end(), [&](const DestinationEntry& e) {
        return e.destinationId == destinationId;
    });
    if (entry == cached.end()) {
        m_logContext.debug(" could not get entry, cannot check if icon needs to be removed from map display");
        return;
    }
    bool parsed = false;
    const destinationinfo::DestinationInfo info = parseDestinationInfo(*entry, &parsed);
    log::logDestinationInfo(m_logContext, info, parsed);
    // A favourite's icon is known by the entry's iconID, the one from displayIconsInMap by the
    // derived id. An entry can have both, so the two checks are independent of each other.
    if (storage == STORAGE_FAVOURITE) {
        removeFavoriteIcon(entry->iconID);
        // Removes all occurrences of the id, since showMapIconList appends without looking for an
        // id that is already in the list.
        m_SumFavoriteIcons.erase(std::remove(m_SumFavoriteIcons.begin(), m_SumFavoriteIcons.end(), entry->iconID),
                                 m_SumFavoriteIcons.end());
    }
    if (info.showonmap()) {
        removeIcon(mapIconId(storage, destinationId, info.iconid()));
    } else {
        m_logContext.debug(" icon does not need to be removed");
    }
}

// Asks the engine for entries whose icons are to be drawn; showMapIconList takes the result. A
// negative offset is read as 0.
void BLDestinationMemoryController::requestMapIconList(StorageId storage, std::int32_t offset,
                                                       std::uint32_t length, std::int32_t sortOrder) {
    m_logContext.debug("<- BL requestMapIconList (storageId=%s, offset=%d, length=%u, sortOrder=%s)",
                       log::storageText(storage).c_str(), static_cast<int>(offset), length,
                       log::sortOrderText(sortOrder).c_str());
    if (!checkService()) return;
    // The icon list has its own cache slot under MAP_ICON_TOKEN, apart from the slot of the
    // storage being read, so a partial icon list does not replace that storage's entries. The slot
    // is marked before the request, so an answer during the call can reset the mark.
    m_storageCache[static_cast<StorageId>(MAP_ICON_TOKEN)].requestPending = true;
    m_destStorageControl->getDestinationList(
        storage, sortOrder, offset < 0 ? 0u : static_cast<std::uint32_t>(offset), length,
        reinterpret_cast<Ticket>(MAP_ICON_TOKEN));
}

// Draws the icons of a list that the engine has delivered and files the list in the icon slot. The
// storage is taken from each entry, and entries of storages other than favourite, home and office
// draw nothing.
void BLDestinationMemoryController::showMapIconList(const std::vector<DestinationEntry>& entries) {
    for (const DestinationEntry& entry : entries) {
        if (entry.locationList.empty()) continue;
        double latitude = entry.locationList.front().latitude;
        double longitude = entry.locationList.front().longitude;
        std::uint64_t id = entry.iconID;
        if (entry.storageId == STORAGE_FAVOURITE) {
            // Records the favourite icons that are shown; removeIconsOf takes an id out again when
            // its icon is removed.
            m_SumFavoriteIcons.push_back(entry.iconID);
            showFavoriteIcon(latitude, longitude, id);
        } else if (entry.storageId == STORAGE_HOME) {
            showIcon(latitude, longitude, id, 2);
        } else if (entry.storageId == STORAGE_OFFICE) {
            showIcon(latitude, longitude, id, 3);
        }
    }
    StorageListState& state = m_storageCache[static_cast<StorageId>(MAP_ICON_TOKEN)];
    // The whole list is kept, including entries that were skipped for want of a location. Clearing
    // the pending mark then ends the request begun by requestMapIconList.
    state.entries = entries;
    state.requestPending = false;
}

}  // namespace dm
}  // namespace mgr
}  // namespace bl
