// The DestinationMemory operations the controller serves. Each answers its call before it
// returns; what it asks of the engine comes back through the attributes.

#include "destinationmemory/BLDestinationMemoryController.h"

#include "DestinationInfoBlob.h"
#include "DestinationMemoryLog.h"
#include "location/LocationAddress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bl {
namespace mgr {
namespace dm {

namespace {

// The Call handlers here end in this on their one way out, also after a failed service check or an
// id that cannot be decoded. A succeeded call therefore says only that the request arrived, not
// that anything was sent to the engine. A new early return in a handler would leave its caller
// without an answer.
template <class Record>
void answer(const qz::comm::InterfaceBase::Call<Record>& call) {
    qz::comm::succeedCallNoResult(call);
}

// Length asked for when the address book is read again after an add or a replace. One request
// covers the first 200 entries from index 0; whatever lies beyond them is not part of that read.
const std::uint32_t ADDRESS_BOOK_LIST_LENGTH = 200;

namespace ds = ::qz::sdk::com::quellor::pellium::deststorage;
namespace destinationinfo = proto::destinationmemory::destinationinfo;

// Packs the storage id itself into the pointer-sized ticket, so it points to nothing and must not
// be dereferenced. The add and replace callbacks cast it back to learn which storage was meant.
// The find requests differ: their ticket is the address of a RequestTicket held in m_tickets.
BLDestinationMemoryController::Ticket storageToken(StorageId storage) {
    return reinterpret_cast<BLDestinationMemoryController::Ticket>(static_cast<std::uintptr_t>(storage));
}

using common::positionKind;
using common::sizeOf;

// An id as the lists of ids show it: a blank and its hexadecimal digits.
std::string hexText(std::uint64_t id) {
    // The longest text is a blank, 16 digits for a full 64-bit id and the closing zero, 18
    // characters in all, so nothing is cut off.
    char text[24];
    std::snprintf(text, sizeof text, " %llx", static_cast<unsigned long long>(id));
    return text;
}

// Takes longitude first. The limits themselves count as valid, so 180.0 and -90.0 pass, while
// 180.1, NaN and infinity do not.
bool validDegrees(double longitude, double latitude) {
    return std::isfinite(longitude) && std::isfinite(latitude) && std::fabs(longitude) <= 180.0 &&
           std::fabs(latitude) <= 90.0;
}

}  // namespace

// Builds the engine's form of a location. The caller picks the name, because each way of storing
// takes it from a different text. The location id is copied even when it is empty; storeEntry for
// a BLLocation then makes one from the coordinate. The blob carries the full BL location, so that
// it can be restored later without asking the engine for its details.
ds::Location BLDestinationMemoryController::engineLocation(const common::BLLocation& location,
                                                           const std::string& name) const {
    ds::Location engine;
    engine.locationId = location.getLocationId();
    engine.name = name;
    // On the positions' grid, as every coordinate the engine hands back.
    const qz::nav::geo::GeoPos position = location.getGeoCoordinate();
    engine.latitude = position.getLatitude();
    engine.longitude = position.getLongitude();
    createLocationInfoBlob(location, engine.locationInfoBlob);
    return engine;
}

// Serializes the location as a protobuf message; getLocationfromLocationInfoBlob is the reverse
// and must go on reading what is written here. Bytes already in out are replaced, not appended to.
void BLDestinationMemoryController::createLocationInfoBlob(const common::BLLocation& location,
                                                           common::BLLocation::Bytes& out) const {
    m_logContext.debug("[favorite] createLocationInfoBlob: convert BL Location to PL LocationInfoBlob");
    common::BLLocation::CommonLocation message;
    location.toProto(message);
    const std::string bytes = message.SerializeAsString();
    out.assign(bytes.begin(), bytes.end());
}

// Reverse of createLocationInfoBlob. On an empty or unreadable blob it returns false before out is
// touched, so a caller can go on with the value it had. getStoredDestination relies on this and
// then builds the location from the engine's own fields.
bool BLDestinationMemoryController::getLocationfromLocationInfoBlob(
    const common::BLLocation::Bytes& blob, common::BLLocation& out) const {
    m_logContext.debug(" getLocationfromLocationInfoBlob: convert PL LocationInfoBlob to BL Location");
    if (blob.empty()) {
        m_logContext.debug(" locationInfoBlob is empty");
        return false;
    }
    common::BLLocation::CommonLocation message;
    if (!message.ParseFromArray(blob.data(), static_cast<int>(blob.size()))) {
        m_logContext.error(" locationInfoBlob could not be parsed");
        return false;
    }
    out.fromProto(message);
    return true;
}

// Sends the find whose answer arrives in onFindByDestinationIdentifier or one of its two failure
// callbacks. The ticket must already be in m_tickets, as those callbacks look its address up there
// and ignore an answer they cannot match. The caller must also have passed checkService, since the
// engine pointer is used without a test. hexId changes only how the id is logged.
void BLDestinationMemoryController::findEntry(RequestTicket* ticket, StorageId storage,
                                              std::uint32_t destinationId, bool hexId) {
    m_logContext.debug(hexId ? "-> [PL:findByDestinationIdentifier] (storageIdList=%s, destinationIdList=%x)"
                             : "-> [PL:findByDestinationIdentifier] (storageIdList=%s, destinationIdList=%u)",
                       log::storageText(storage).c_str(), destinationId);
    m_destStorageControl->findByDestinationIdentifier({storage}, {destinationId}, ticket);
}

// Splits an HMI entry id into its storage and the engine's id within that storage, and logs the
// outcome. A destination id of 0 still counts as decoded, so callers that need a real entry test
// for it themselves.
bool BLDestinationMemoryController::decodeEntryId(DestinationMemoryId id, StorageId& storage,
                                                  std::uint32_t& destinationId) const {
    if (!decodeStorage(id, storage, destinationId)) {
        m_logContext.error(" unexpected: couldn't determine PL storageId from HMI entryId");
        return false;
    }
    m_logContext.debug(" storageId:%s, destinationId:%u", log::storageText(storage).c_str(), destinationId);
    return true;
}

// Starts a lookup and leaves the result to onEntryDetailsFound, which publishes the EntryDetails
// attribute. When the service is missing or the id is unusable, no lookup is started and the
// attribute keeps its last value.
void BLDestinationMemoryController::RequestEntryDetails(Call<RequestEntryDetailsRecord> call) {
    const DestinationMemoryId id = call->m_Argument.entryId;
    m_logContext.debug("<- MW RequestEntryDetails (entryId:%llx)", static_cast<unsigned long long>(id));
    // STORAGE_LAST is only a starting value here, but it is also a real storage. Nothing may act
    // on it until the decoding has succeeded; the && below sees to that order.
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    if (checkService() && decodeEntryId(id, storage, destinationId)) {
        // Refused before a ticket is made, so that no ticket stays in m_tickets waiting for an
        // answer that was never asked for.
        if (destinationId == 0) {
            m_logContext.error(" unexpected: destinationId 0");
        } else {
            auto ticket = std::make_unique<RequestTicket>();
            ticket->kind = RequestTicket::ENTRY_DETAILS;
            ticket->entryId = id;
            m_tickets.push_back(std::move(ticket));
            // The pointer is taken from the list because the local ticket is empty after the move.
            // The list holds unique_ptrs, so the address stays the same when the list grows or
            // other tickets are erased, and can serve as the ticket until the answer comes.
            findEntry(m_tickets.back().get(), storage, destinationId);
        }
    }
    answer(call);
}

// Publishes EntryDetails on each path, with an empty entry when the lookup gave none, gave
// several, or gave one without a location. The HMI thus gets an attribute update for its request
// instead of waiting on the details of an earlier one.
void BLDestinationMemoryController::onEntryDetailsFound(const std::vector<DestinationEntry>& entries) {
    m_logContext.debug(" onFindByDestinationIdentifier callback RequestEntryDetails");
    Infos::DestinationMemoryEntry details;
    if (entries.size() != 1) {
        m_logContext.debug(" onFind error destinationEntries.size is empty or greater than one");
        m_logContext.error(" (stored location not found), sending empty entry");
    } else {
        m_logContext.debug(" the entry has been found in the storage:");
        log::logEntry(m_logContext, entries.front());
        if (entries.front().locationList.empty()) {
            m_logContext.warn(" entry does not have a location, cannot determine details");
        } else {
            details = toHmiEntry(entries.front(), true);
        }
    }
    log::logEntryDetails(m_logContext, details);
    m_logContext.debug("-> MW EntryDetails");
    setAttributeEntryDetails({details});
}

// The engine can only replace an entry as a whole, so the stored entry is looked up first and
// onModifyEntryAttributesFound merges the request into it. The wanted attributes travel in the
// ticket, because the answer brings back nothing but the stored entry.
void BLDestinationMemoryController::ModifyEntryAttributes(Call<ModifyEntryAttributesRecord> call) {
    const auto& a = call->m_Argument;
    // The guard spares building the texts when debug output is off; the arguments would otherwise
    // be formatted before the logger could drop them.
    if (m_logContext.isDebugEnabled()) {
        m_logContext.debug("<- MW ModifyEntryAttributes (entryId:%llx name:'%s'%s)",
                           static_cast<unsigned long long>(a.entryId),
                           sizeOf(a.destinationAttributesInfo.name).c_str(),
                           log::attributesText(a.destinationAttributesInfo, true).c_str());
    }
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    if (checkService() && decodeEntryId(a.entryId, storage, destinationId)) {
        if (destinationId == 0) {
            m_logContext.error(" unexpected: destinationId 0");
        } else {
            auto ticket = std::make_unique<RequestTicket>();
            ticket->kind = RequestTicket::MODIFY_ENTRY_ATTRIBUTES;
            ticket->entryId = a.entryId;
            ticket->attributes = a.destinationAttributesInfo;
            m_tickets.push_back(std::move(ticket));
            findEntry(m_tickets.back().get(), storage, destinationId);
        }
    }
    answer(call);
}

// Moves an entry by exchanging positions with the one that holds the wanted position. This part
// checks the request and starts the lookup; onSetEntryPositionFound then sends the two replaces.
void BLDestinationMemoryController::SetEntryPosition(Call<SetEntryPositionRecord> call) {
    const auto& a = call->m_Argument;
    m_logContext.debug("<- MW SetEntryPosition (entryId:%llx position:%llu)",
                       static_cast<unsigned long long>(a.entryId),
                       static_cast<unsigned long long>(a.position));
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    if (checkService() && decodeEntryId(a.entryId, storage, destinationId)) {
        const std::uint32_t position = static_cast<std::uint32_t>(a.position);
        const auto& cached = m_storageCache[storage].entries;
        // A position is accepted only when a cached entry of the same storage already has it,
        // since a move needs a partner to exchange with. With entries at 1, 2 and 3, a move to 2
        // goes ahead and a move to 4 is refused. While the cache for the storage is empty, each
        // move is refused.
        const bool known = std::any_of(cached.begin(), cached.end(), [&](const auto& e) {
            return e.userListIndex == position;
        });
        if (!known) {
            m_logContext.error(" couldn't find entry from BL storage cache which userIndex= %u",
                               position);
        } else if (destinationId == 0) {
            m_logContext.error(" unexpected: destinationId 0");
        } else {
            auto ticket = std::make_unique<RequestTicket>();
            ticket->kind = RequestTicket::SET_ENTRY_POSITION;
            ticket->entryId = a.entryId;
            ticket->position = a.position;
            m_tickets.push_back(std::move(ticket));
            findEntry(m_tickets.back().get(), storage, destinationId);
        }
    }
    answer(call);
}

// Hands the answer of a lookup by id to the handler for the ticket's kind. The ticket is compared
// by address only and is not dereferenced until it has been found in m_tickets, so a foreign
// pointer does no harm to the search.
void BLDestinationMemoryController::onFindByDestinationIdentifier(
    Ticket ticket, const std::vector<DestinationEntry>& entries) {
    m_logContext.debug("<- PL onFindByDestinationIdentifier (destinationEntries.size=%zu)", entries.size());
    auto it = std::find_if(m_tickets.begin(), m_tickets.end(),
                           [ticket](const auto& t) { return t.get() == ticket; });
    // Not one of ours (the stand-in answers every listener): nothing to do.
    if (it == m_tickets.end()) return;
    // Ownership moves to a local before the list element is erased, which keeps the ticket's data
    // alive for the handlers below. As the list no longer knows it, a second answer with the same
    // ticket is ignored, and a handler may add new tickets without disturbing this one.
    std::unique_ptr<RequestTicket> mine = std::move(*it);
    m_tickets.erase(it);
    if (mine->kind == RequestTicket::ENTRY_DETAILS) {
        onEntryDetailsFound(entries);
    } else if (mine->kind == RequestTicket::MODIFY_ENTRY_ATTRIBUTES) {
        onModifyEntryAttributesFound(*mine, entries);
        // Gets the entries as the lookup found them, that is with their stored values from before
        // the replace, next to the attributes the HMI asked for.
        updateWarningInformation(entries, mine->attributes);
    } else if (mine->kind == RequestTicket::STORED_ROUTE_DETAILS) {
        onStoredRouteDetailsFound(entries);
    } else if (mine->kind == RequestTicket::SET_ENTRY_POSITION) {
        onSetEntryPositionFound(*mine, entries);
    }
}

// Common end of a find that brought no result, for the lookup by id as well as the one by
// location. The ticket is released here, because no other callback will do it, and an empty entry
// is published. For an unknown ticket even the log line is left out.
void BLDestinationMemoryController::findFailed(Ticket ticket, const char* line) {
    auto it = std::find_if(m_tickets.begin(), m_tickets.end(),
                           [ticket](const auto& t) { return t.get() == ticket; });
    if (it == m_tickets.end()) return;
    m_tickets.erase(it);
    // The line goes through "%s" so that its text is not read as a format string.
    m_logContext.debug("%s", line);
    m_logContext.debug("-> MW EntryDetails");
    setAttributeEntryDetails({Infos::DestinationMemoryEntry()});
}

void BLDestinationMemoryController::onFindByDestinationIdentifierError(Ticket ticket) {
    findFailed(ticket, "<- PL onFindByDestinationIdentifierError");
}

void BLDestinationMemoryController::onFindByDestinationIdentifierNotProcessed(Ticket ticket) {
    findFailed(ticket, "<- PL onFindByDestinationIdentifierNotProcessed");
}

// Tells the HMI that a change was not made because the lookup did not give exactly one entry. The
// id is 0, as there is no entry to name. Both the attribute change and the move to a new position
// end here in that case.
void BLDestinationMemoryController::publishStoreError() {
    m_logContext.debug(" onFind error destinationEntries.size is empty or greater than one");
    m_logContext.debug(" StoreEntryStatus storeEntryStatus=%s, storedEntryId=0",
                       storeEntryStatusName(Infos::StoreEntryStatus::STATUS_ERROR));
    m_logContext.debug("-> MW StoreEntryStatus");
    setAttributeStoreEntryStatus({{Infos::StoreEntryStatus::STATUS_ERROR, 0}});
}

// Second half of ModifyEntryAttributes. It compares the stored icon settings with the wanted ones,
// takes the old icon off the map, replaces the whole entry and then shows the new icon. What the
// request does not carry, such as the list position and the locations, is taken from the found
// entry, because replaceDestination would otherwise overwrite it.
void BLDestinationMemoryController::onModifyEntryAttributesFound(
    const RequestTicket& ticket, const std::vector<DestinationEntry>& entries) {
    m_logContext.debug(" onFindByDestinationIdentifier callback ModifyEntryAttributes");
    if (entries.size() != 1) {
        publishStoreError();
        return;
    }
    const DestinationEntry& d = entries.front();
    if (m_logContext.isDebugEnabled())
        m_logContext.debug(" the entry has been found in the storage:  storageId=%s, %s",
                           log::storageText(d.storageId).c_str(), log::entryLine(d).c_str());
    // The first location is renamed and gives the icon its coordinate further down, so front()
    // must have something to return.
    if (d.locationList.empty()) {
        m_logContext.warn(" entry does not have a location, cannot modify attributes");
        return;
    }
    if (!isAddressBookStorage(d.storageId)) {
        m_logContext.warn(" unsupported storage");
        return;
    }
    const Infos::DestinationAttributesInfo& a = ticket.attributes;
    // The entry's icon on the map changes only when its flag or its icon does.
    bool parsed = false;
    // A blob that cannot be parsed does not stop the change: old then holds default values and the
    // comparison below runs on those. The parsed flag serves only to choose the log text.
    const destinationinfo::DestinationInfo old = parseDestinationInfo(d, &parsed);
    log::logDestinationInfo(m_logContext, old, parsed ? "  DestinationInfo:" : "  default DestinationInfo:",
                            " ");
    // Four cases follow from this. Icon 5 shown and 7 wanted: 5 is removed, 7 is shown. Icon 5
    // shown and 5 wanted: the map is left alone. Shown but no longer wanted: the icon is only
    // removed. Hidden before and wanted now: it is only shown, even if the icon id is the same,
    // because the flag differs.
    const bool iconDiffers = old.showonmap() != a.showOnMap || old.iconid() != a.iconId;
    if (old.showonmap() && iconDiffers) {
        // The map id is formed from the icon id among other things, so the removal has to use the
        // old icon id. With the new one it would name an icon that is not on the map, and the old
        // one would stay.
        removeIcon(mapIconId(d.storageId, d.destinationId, old.iconid()));
    } else if (old.showonmap()) {
        m_logContext.debug(" icon parameters have not changed");
    } else {
        m_logContext.debug(" icon does not need to be removed");
    }
    // Built from the request alone and not from old. A field added to the message later must be
    // set here too, or it would be lost with each change of attributes.
    destinationinfo::DestinationInfo info;
    info.set_voicetag(a.voiceTag);
    info.set_voicetagvalid(a.voiceTagValid);
    // The enum values are carried over as plain numbers here and for the distance and the groups.
    // The HMI's enums and those of the message must therefore keep the same numbering.
    info.set_sound(static_cast<destinationinfo::DestinationSound>(a.sound));
    info.set_iconid(a.iconId);
    info.set_direction(a.direction);
    info.set_directionvalid(a.directionValid);
    info.set_distance(static_cast<destinationinfo::DestinationWarningDistance>(a.distance));
    for (Infos::DestinationMemoryGroup group : a.groupList)
        info.add_grouplist(static_cast<proto::settings::types::DestinationGroup>(group));
    for (const std::string& phone : a.phoneNumberList) info.add_phonenumberlist(phone);
    info.set_showonmap(a.showOnMap);
    // The engine takes a single group, while the blob keeps the full list. For the groups 3 and 5
    // the blob holds both and the engine gets 3; an empty list gives 0.
    const std::uint32_t group = a.groupList.empty() ? 0 : static_cast<std::uint32_t>(a.groupList.front());
    if (a.groupList.size() > 1) {
        m_logContext.warn(" more than one group provided by HMI, only the first one '%s' is used for sorting",
                          groupText(a.groupList.front()).c_str());
    }
    // The entry keeps its locations with their ids and details; only the address name changes.
    std::vector<ds::Location> locations = d.locationList;
    locations.front().name = a.addressName;
    const std::string blob = info.SerializeAsString();
    log::logStoreRequest(m_logContext, {"-> [PL:replaceDestination] (storageId=", d.storageId, d.destinationId,
                                        a.name, d.userListIndex, group, a.iconId, blob.size(),
                                        locations.size(), nullptr});
    // The destination id and the list index are handed back unchanged, so that the entry stays the
    // same one at the same place. The ticket is the storage id, from which onReplaceDestination
    // knows which storage to read again.
    m_destStorageControl->replaceDestination(d.storageId, d.destinationId, a.name, d.userListIndex,
                                             group, a.iconId,
                                             ::qz::sdk::com::quellor::pellium::Bytes(blob.begin(), blob.end()), locations,
                                             storageToken(d.storageId));
    log::logDestinationInfo(m_logContext, info, "  DestinationInfo", " ");
    if (a.showOnMap && iconDiffers) {
        // Comes after the removal above and uses the new icon id. The coordinate is that of the
        // entry's first location, which the change has left as it was.
        showIcon(locations.front().latitude, locations.front().longitude,
                 mapIconId(d.storageId, d.destinationId, a.iconId), externalIconType(a.iconId), "");
    } else if (a.showOnMap) {
        m_logContext.debug(" icon parameters have not changed");
    } else {
        m_logContext.debug("   icon shall not be shown in map");
    }
}

// Second half of SetEntryPosition: two replaces that exchange the list positions. With entry A at
// 2 and B at 5, moving A to 5 first writes A with 5 and then B with 2. All else in both entries is
// passed back as it was read, since a replace writes the whole entry.
void BLDestinationMemoryController::onSetEntryPositionFound(
    const RequestTicket& ticket, const std::vector<DestinationEntry>& entries) {
    m_logContext.debug(" onFindByDestinationIdentifier callback SetEntryPosition");
    if (entries.size() != 1) {
        publishStoreError();
        return;
    }
    const DestinationEntry& d = entries.front();
    m_logContext.debug(" the entry has been found in the storage:");
    if (d.locationList.empty()) {
        m_logContext.warn(" entry does not have a location, cannot move entry m_destinationId =%u",
                          d.destinationId);
        return;
    }
    const std::uint32_t position = static_cast<std::uint32_t>(ticket.position);
    // The counterpart as the cache knows it, looked up before the move changes anything.
    const auto& cached = m_storageCache[d.storageId].entries;
    const auto counterpart = std::find_if(cached.begin(), cached.end(), [&](const auto& e) {
        return e.userListIndex == position;
    });
    m_logContext.debug(" the old entry position %u will be replaced with the new position %u",
                       d.userListIndex, position);
    log::logStoreRequest(m_logContext, {"-> [PL:replaceDestination] (storageId=", d.storageId, d.destinationId,
                                        d.destinationName, position, d.groupID, d.iconID,
                                        d.destinationInfoBlobData.size(), d.locationList.size(), nullptr});
    // Sent before the partner is examined, so from here on the move of the first entry stands. The
    // returns below give up only the second half of the exchange.
    m_destStorageControl->replaceDestination(d.storageId, d.destinationId, d.destinationName,
                                             position, d.groupID, d.iconID,
                                             d.destinationInfoBlobData, d.locationList,
                                             storageToken(d.storageId));
    // SetEntryPosition has already checked the cache, but it may have changed between that call
    // and the engine's answer, so the partner can be gone by now. The iterator must not be
    // dereferenced in that case.
    if (counterpart == cached.end()) {
        m_logContext.warn(" couldn't find entry in BL storage which m_userListIndex =%u",
                          d.userListIndex);
        return;
    }
    // A move to its own position finds the entry itself and sends the same replace again.
    if (counterpart->locationList.empty()) {
        // Moving it would need its location; the engine keeps the move of the first entry.
        m_logContext.warn(" counterpart %u has no location, not moved", counterpart->destinationId);
        return;
    }
    // A copy, so that the arguments of the second replace do not refer into the cache while the
    // engine is being called.
    const DestinationEntry x = *counterpart;
    log::logStoreRequest(m_logContext, {"-> [PL:replaceDestination] (storageId=", x.storageId, x.destinationId,
                                        x.destinationName, d.userListIndex, x.groupID, x.iconID,
                                        x.destinationInfoBlobData.size(), x.locationList.size(), nullptr});
    // The partner gets d.userListIndex, which is still the first entry's old position: d is what
    // the lookup returned and the first replace has not altered it.
    m_destStorageControl->replaceDestination(x.storageId, x.destinationId, x.destinationName,
                                             d.userListIndex, x.groupID, x.iconID,
                                             x.destinationInfoBlobData, x.locationList,
                                             storageToken(x.storageId));
}

// A replace gives no details of what changed, so the storage is read again, latest access first.
// The ticket holds the storage id that the sender put in with storageToken.
void BLDestinationMemoryController::onReplaceDestination(Ticket ticket, uint32_t destinationId,
                                                         uint32_t elementCount) {
    const StorageId storage = static_cast<StorageId>(reinterpret_cast<std::uintptr_t>(ticket));
    m_logContext.debug("<- PL onReplaceDestination (storageId=%s destinationID=%u elementCount=%u)",
                       log::storageText(storage).c_str(), destinationId, elementCount);
    // The cast above accepts any pointer value, so the result is tested before it is used as a
    // storage; both ends of the range are valid storages. The engine pointer is tested as well,
    // because the service may have gone since the replace was sent.
    if (storage < STORAGE_LAST || storage > STORAGE_RESUME || m_destStorageControl == nullptr) return;
    // The whole address book, so that a change anywhere in it is seen.
    requestDestinationList(storage, 0,
                           isAddressBookStorage(storage) ? ADDRESS_BOOK_LIST_LENGTH : LIST_CHUNK_SIZE,
                           ACCESS_TIME_DESC);
}

// Logging is enough here and in the next callback. The ticket of a replace is just a storage id,
// so there is no object to release and no pending request to drop.
void BLDestinationMemoryController::onReplaceDestinationError(Ticket, int32_t) {
    m_logContext.debug("<- PL onReplaceDestinationError");
}

void BLDestinationMemoryController::onReplaceDestinationNotProcessed(Ticket) {
    m_logContext.debug("<- PL onReplaceDestinationNotProcessed");
}

// Copies an entry into the storage of another category. The original stays where it is, and the
// copy gets an id of its own when the engine adds it. The source is read from the cache by
// getStoredDestination, so an entry that is not cached cannot be copied.
void BLDestinationMemoryController::StoreEntryB(Call<StoreEntryBRecord> call) {
    const auto& a = call->m_Argument;
    m_logContext.debug("<- MW StoreEntryB (entryId:%llx category:%s)",
                       static_cast<unsigned long long>(a.entryId), log::categoryText(a.category).c_str());
    StorageId from = STORAGE_LAST;
    StorageId to = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    // The empty branches only end the chain: both storages must be known before they are compared,
    // and a failed conversion leaves nothing more to do than to answer the call.
    if (!decodeStorage(a.entryId, from, destinationId)) {
    } else if (!storageOfCategory(a.category, to)) {
    } else if (from == to) {
        m_logContext.debug("item already is assigned to new category (%llx, %s, %s",
                           static_cast<unsigned long long>(a.entryId), log::storageText(from).c_str(),
                           log::storageText(to).c_str());
    } else {
        // The copy is stored as any location is: named and located from what the entry keeps.
        common::BLLocation location;
        if (getStoredDestination(a.entryId, location)) {
            storeEntry(location, to);
        } else {
            m_logContext.error("stored location not found: %llx",
                               static_cast<unsigned long long>(a.entryId));
        }
    }
    answer(call);
}

// Stores a location in one of two ways. In the address book an equal entry must not be added
// twice, so a find goes first and onFind decides whether to add. In the other storages, such as
// the history, the entry is added at once. The outcome arrives in onAddDestination or its failure
// callbacks.
void BLDestinationMemoryController::storeEntry(const ds::Location& location, const std::string& name,
                                               StorageId storage) {
    if (!checkService()) return;
    ds::Location stored = location;
    // The given name only fills a gap. Once the location has a name, that one is used both for the
    // location and as the destination name, and the parameter has no effect.
    if (stored.name.empty()) stored.name = name;
    if (isAddressBookStorage(storage)) {
        m_logContext.debug("[favorite] save FAVOURITE or HOME or OFFICE");
        auto ticket = std::make_unique<RequestTicket>();
        ticket->kind = RequestTicket::STORE_LOCATION;
        ticket->storage = storage;
        // The location is kept in the ticket because the answer holds only matching entries. When
        // there are none, onFind has nothing but the ticket to build the new entry from.
        ticket->location = stored;
        m_tickets.push_back(std::move(ticket));
        m_logContext.debug("-> [PL:find] (storageIdList=%s, location.name='%s')",
                           log::storageText(storage).c_str(), sizeOf(stored.name).c_str());
        m_destStorageControl->find({storage}, stored, m_tickets.back().get());
        return;
    }
    m_logContext.debug(" storageId is NOT FAVOURITE/HOME/OFFICE: storing the entry immediately (no find operation required)");
    log::logStoreRequest(m_logContext, {"[favorite] -> PL addDestination (storageId=", storage, -1, stored.name, 0,
                                        0, 0, 0, 1, &stored.name});
    // List index, group and icon are 0 and the info blob is empty: these belong to address book
    // entries, which take the other way. The answer finds its storage through the token, so no
    // RequestTicket is needed.
    m_destStorageControl->addDestination(storage, stored.name, 0, 0, 0, {}, stored,
                                         storageToken(storage));
}

// Continues storing an address book entry by the number of matches. One match means it is stored
// already, and its id is reported as a success. Several matches are only logged. No match leads on
// to the add, with the entry built from the ticket.
void BLDestinationMemoryController::onFind(Ticket ticket, const std::vector<DestinationEntry>& entries) {
    m_logContext.debug("[favorite] <- PL onFind (destinationEntries.size=%zu)", entries.size());
    auto it = std::find_if(m_tickets.begin(), m_tickets.end(),
                           [ticket](const auto& t) { return t.get() == ticket; });
    // A null ticket is reported as an error, whereas an unknown one is dropped in silence by the
    // next check, since answers meant for other listeners are normal.
    if (ticket == nullptr) {
        m_logContext.error(" couldn't restore ticket, ignoring PL response");
        return;
    }
    // Not one of ours (the stand-in answers every listener).
    if (it == m_tickets.end()) return;
    std::unique_ptr<RequestTicket> mine = std::move(*it);
    m_tickets.erase(it);
    // Lookups by id keep their tickets in the same list, so a ticket can be ours and still not
    // belong to a store. It has been released by this point, and only the answer is ignored. The
    // kind must be tested first, as storage and location are filled in only for STORE_LOCATION.
    if (mine->kind != RequestTicket::STORE_LOCATION) {
        m_logContext.warn("[favorite] no matching BL request, ignoring PL response");
        return;
    }
    if (entries.size() == 1) {
        const DestinationEntry& d = entries.front();
        m_logContext.debug(" PL entry found (entry has been stored already):");
        log::logEntry(m_logContext, d);
        // The counts are announced again even though nothing was added, and before the storage is
        // checked, so this also happens for a storage that gets no StoreEntryStatus.
        refreshDestinationMemoryStatus();
        if (!isAddressBookStorage(d.storageId)) {
            m_logContext.debug("[favorite] no status notification for storage %s",
                               log::storageText(d.storageId).c_str());
            return;
        }
        const DestinationMemoryId id = makeDestinationMemoryId(d.storageId, d.destinationId);
        m_logContext.debug("[favorite] StoreEntryStatus storeEntryStatus=%s, storedEntryId=%llx",
                           storeEntryStatusName(Infos::StoreEntryStatus::STATUS_OK),
                           static_cast<unsigned long long>(id));
        m_logContext.debug("[favorite] -> MW StoreEntryStatus");
        setAttributeStoreEntryStatus({{Infos::StoreEntryStatus::STATUS_OK, id}});
        return;
    }
    if (entries.size() > 1) {
        m_logContext.error("[favorite] unexpected: more than one entry found");
        return;
    }
    // Home and office have one fixed icon each, while favourites are numbered one after another so
    // that each gets its own. If the last number was 7, this favourite gets 8, and 8 goes into
    // m_SumFavoriteIcons, from which RemoveAllEntries later takes the icons to remove.
    std::uint64_t icon = 0;
    if (mine->storage == STORAGE_FAVOURITE) icon = ++m_favouriteIconId;
    if (mine->storage == STORAGE_FAVOURITE) m_SumFavoriteIcons.push_back(icon);
    if (mine->storage == STORAGE_HOME) icon = HOME_ICON_ID;
    if (mine->storage == STORAGE_OFFICE) icon = OFFICE_ICON_ID;
    // The icon appears when the add is requested, not when the engine confirms it. The storage and
    // the coordinate come from the ticket, as no stored entry exists yet.
    showAddressBookIcon(mine->storage, mine->location.latitude, mine->location.longitude, icon);
    DestinationEntry entry;
    entry.storageId = mine->storage;
    entry.destinationName = mine->location.name;
    // Places the new entry behind the ones already counted: with 4 entries in the storage it gets
    // position 5. This relies on onAddDestination and onRemoveDestination keeping m_elementCounts
    // up to date.
    entry.userListIndex = elementCount(mine->storage) + 1;
    entry.iconID = icon;
    const std::string blob = destinationinfo::DestinationInfo().SerializeAsString();
    entry.destinationInfoBlobData.assign(blob.begin(), blob.end());
    entry.locationList = {mine->location};
    if (m_logContext.isDebugEnabled()) logNewEntry(entry);
    // Kept for the answer, which gives its id: the entry is cached then, so that it can be
    // found before the storage is read again.
    m_pendingEntry = entry;
    // m_pendingEntry is set before this call, so it is in place however soon the answer comes. The
    // ticket is now the storage token, because the RequestTicket has left the list and is
    // destroyed when this method returns.
    m_destStorageControl->addDestination(entry.storageId, entry.destinationName, entry.userListIndex,
                                         entry.groupID, entry.iconID, entry.destinationInfoBlobData,
                                         mine->location, storageToken(mine->storage));
    log::logEntry(m_logContext, entry, true);
}

// Logs an entry about to be added. The entry must have a location, as front() is taken without a
// test; onFind fills the list before it calls this.
void BLDestinationMemoryController::logNewEntry(const DestinationEntry& entry) const {
    const ds::Location& location = entry.locationList.front();
    m_logContext.debug("[favorite] storing new location");
    m_logContext.debug("[favorite] -> PL addDestination (storageId=%s, destinationName='%s', UserListIndex=%u, "
                       "GroupID=%u, IconID=%llu, InfoBlob.size=(%zu)",
                       log::storageText(entry.storageId).c_str(), sizeOf(entry.destinationName).c_str(),
                       entry.userListIndex, entry.groupID, static_cast<unsigned long long>(entry.iconID),
                       entry.destinationInfoBlobData.size());
    m_logContext.debug("   location name='%s', locationId.size=%zu", sizeOf(location.name).c_str(),
                       location.locationId.size());
    const char* where = positionKind(location.latitude, location.longitude);
    // Both places show the same text from positionKind, which describes the position without
    // writing the coordinate itself to the log.
    m_logContext.debug("   location locationAttributes GeoPosData(lat,lon)=(%s,%s)", where, where);
    common::BLLocation stored;
    // The result can be ignored because the location is only logged: if the blob is empty or
    // unreadable, stored stays a default location.
    getLocationfromLocationInfoBlob(location.locationInfoBlob, stored);
    m_logContext.debug("   location locationAttributes LocationInfoBlobData poiName='%s', poiCategory='%s', "
                       "poiBrand='%s', poiAddress='%s', poiPhoneNumber='%s')",
                       sizeOf(stored.getPoiNameString()).c_str(), stored.getPoiCategoryString().c_str(),
                       stored.getPoiBrandString().c_str(), sizeOf(stored.getPoiAddressString()).c_str(),
                       sizeOf(stored.getPoiPhoneNumberString()).c_str());
    m_logContext.debug(" PL entry to be the result of the storage has been prepared:");
}

void BLDestinationMemoryController::onFindError(Ticket ticket) { findFailed(ticket, "<- PL onFindError"); }

void BLDestinationMemoryController::onFindNotProcessed(Ticket ticket) {
    findFailed(ticket, "<- PL onFindNotProcessed");
}

// Finishes a store. It takes over the new count, tells the HMI, has the address book read again,
// puts the entry into the cache under its new id and reports that id. For storages outside the
// address book it ends after the count.
void BLDestinationMemoryController::onAddDestination(Ticket ticket, uint32_t destinationId,
                                                     uint32_t elementCount) {
    const StorageId storage = static_cast<StorageId>(reinterpret_cast<std::uintptr_t>(ticket));
    m_logContext.debug("[favorite] <- PL onAddDestination");
    m_logContext.debug("[favorite] onAddDestination storageId=%s, destinationID=%u, elementCount=%u",
                       log::storageText(storage).c_str(), destinationId, elementCount);
    // The value comes from a cast pointer and is used as an index into the counts and the cache
    // below, so anything outside the known storages must be turned away first.
    if (storage < STORAGE_LAST || storage > STORAGE_RESUME) return;
    // Has to precede the refresh, which tells the HMI the counts and would otherwise announce the
    // old one.
    m_elementCounts[storage] = elementCount;
    refreshDestinationMemoryStatus();
    if (!isAddressBookStorage(storage)) {
        m_logContext.debug("no status notification for storage %s", log::storageText(storage).c_str());
        return;
    }
    // The address book is read again whichever of its storages got the entry.
    if (m_destStorageControl != nullptr)
        requestDestinationList(STORAGE_FAVOURITE, 0, ADDRESS_BOOK_LIST_LENGTH, ACCESS_TIME_DESC);
    // The entry of the last store; one of an earlier store answered after a newer one started
    // is not known here, and a wrong entry is not cached.
    if (m_pendingEntry.storageId == storage && !m_pendingEntry.locationList.empty()) {
        // The engine's answer is the first to give the id, which completes the entry. The reset
        // further down empties the location list, and the condition above takes an empty list to
        // mean that nothing is pending, so a second answer cannot cache the entry twice.
        m_pendingEntry.destinationId = destinationId;
        m_storageCache[storage].entries.push_back(m_pendingEntry);
        m_logContext.debug(" entry added to BL cache for storageId %s:", log::storageText(storage).c_str());
        log::logEntry(m_logContext, m_pendingEntry);
        m_pendingEntry = DestinationEntry();
    }
    const DestinationMemoryId id = makeDestinationMemoryId(storage, destinationId);
    m_logContext.debug(" StoreEntryStatus storeEntryStatus=%s, storedEntryId=%llx",
                       storeEntryStatusName(Infos::StoreEntryStatus::STATUS_OK),
                       static_cast<unsigned long long>(id));
    m_logContext.debug("-> MW StoreEntryStatus");
    setAttributeStoreEntryStatus({{Infos::StoreEntryStatus::STATUS_OK, id}});
}

// Reports a failed add with the id 0. Only address book storages have a status to report, in line
// with onAddDestination, which is also silent for the others.
void BLDestinationMemoryController::publishStoreFailure(StorageId storage, Infos::StoreEntryStatus status) {
    if (!isAddressBookStorage(storage)) {
        m_logContext.debug("no status notification for storage %s", log::storageText(storage).c_str());
        return;
    }
    m_logContext.debug(" StoreEntryStatus storeEntryStatus=%s, storedEntryId=0",
                       named(storeEntryStatusName(status), status).c_str());
    m_logContext.debug("-> MW StoreEntryStatus");
    setAttributeStoreEntryStatus({{status, 0}});
}

void BLDestinationMemoryController::onAddDestinationError(Ticket ticket, int32_t code) {
    const StorageId storage = static_cast<StorageId>(reinterpret_cast<std::uintptr_t>(ticket));
    m_logContext.debug("<- PL onAddDestinationError");
    m_logContext.debug("onAddDestinationError storageId=%s", log::storageText(storage).c_str());
    // Codes 1 and 2 have a status of their own. Every other code, 0 and negative ones included,
    // ends as STATUS_ERROR.
    publishStoreFailure(storage, code == 1   ? Infos::StoreEntryStatus::STATUS_INVALID
                                 : code == 2 ? Infos::StoreEntryStatus::STATUS_FULL
                                             : Infos::StoreEntryStatus::STATUS_ERROR);
}

void BLDestinationMemoryController::onAddDestinationNotProcessed(Ticket ticket) {
    const StorageId storage = static_cast<StorageId>(reinterpret_cast<std::uintptr_t>(ticket));
    m_logContext.debug("<- PL onAddDestinationNotProcessed");
    m_logContext.debug("onAddDestinationNotProcessed storageId=%s", log::storageText(storage).c_str());
    publishStoreFailure(storage, Infos::StoreEntryStatus::STATUS_ERROR);
}

void BLDestinationMemoryController::GetVersion(Call<GetVersionRecord> call) {
    m_logContext.debug("ERROR: GetVersion not implemented");
    if (!call.isEmpty()) call->m_Result.apiVersion = {};
    answer(call);
}

// Turns the category, the start index, the count and the sort order into a request for one
// storage's list. The list itself arrives later, after this call has been answered. A category
// without a storage sends no request.
void BLDestinationMemoryController::RequestEntryList(Call<RequestEntryListRecord> call) {
    const auto& a = call->m_Argument;
    m_logContext.debug(
        "[favorite] <- MW RequestEntryList (category:%s subGroup:%d subGroupValid:%d "
        "startIndex:%u numElements:%d sortingAlgorithm:%s freeTextSearchString:'%s')",
        log::categoryText(a.category).c_str(), static_cast<int>(a.subGroup), a.subGroupValid ? 1 : 0,
        a.startIndex, a.numElements, log::sortingText(a.sortingAlgorithm).c_str(),
        sizeOf(a.freeTextSearchString).c_str());
    StorageId storage = STORAGE_LAST;
    if (!checkService()) {
    } else if (!storageOfCategory(a.category, storage)) {
    } else {
        // A negative count asks for nothing.
        const std::uint32_t length = a.numElements > 0 ? static_cast<std::uint32_t>(a.numElements) : 0;
        requestDestinationList(storage, a.startIndex, length, toEngineSortOrder(a.sortingAlgorithm));
    }
    answer(call);
}

// The removal's ticket is a shortened form of the entry id, and m_pendingRequests maps it back to
// the full id for onRemoveDestination. The mapping has to exist before the engine is called, or an
// immediate answer would find no match. Callers must have passed checkService and decoded the id.
void BLDestinationMemoryController::requestRemoval(DestinationMemoryId id, StorageId storage,
                                                   std::uint32_t destinationId) {
    const CompactId token = toCompactId(id);
    // A removal already pending under the same short id keeps its entry.
    m_pendingRequests.emplace(token, id);
    m_logContext.debug("-> [PL:removeDestination] (storageId=%s, destId=%x)",
                       log::storageText(storage).c_str(), destinationId);
    m_destStorageControl->removeDestination(
        storage, destinationId, reinterpret_cast<Ticket>(static_cast<std::uintptr_t>(token)));
}

// Handles each id on its own: one that cannot be decoded or lies outside the address book is
// logged and skipped, and the rest are still removed.
void BLDestinationMemoryController::RemoveEntry(Call<RemoveEntryRecord> call) {
    if (m_logContext.isDebugEnabled()) {
        std::string ids;
        for (DestinationMemoryId id : call->m_Argument.entryId) ids += hexText(id);
        m_logContext.debug("<- MW RemoveEntry (entryId list:%s)", ids.c_str());
    }
    if (checkService()) {
        for (DestinationMemoryId id : call->m_Argument.entryId) {
            StorageId storage = STORAGE_LAST;
            std::uint32_t destinationId = 0;
            if (!decodeStorage(id, storage, destinationId)) {
                m_logContext.error(" unexpected: could not determine PL storageId from HMI elementId");
                continue;
            }
            if (!isAddressBookStorage(storage)) {
                m_logContext.warn(" can't remove destination, wrong storage [%s]", log::storageText(storage).c_str());
                continue;
            }
            // The icons go as soon as the removal is requested. The cached entry stays until
            // onRemoveDestination reports that the engine has really removed something.
            removeIconsOf(storage, destinationId);
            m_logContext.debug(" removing destination %u from storage %s", destinationId,
                               log::storageText(storage).c_str());
            requestRemoval(id, storage, destinationId);
        }
    }
    answer(call);
}

void BLDestinationMemoryController::RemoveEntryByPoiId(Call<RemoveEntryByPoiIdRecord> call) {
    m_logContext.debug("ERROR: RemoveEntryByPoiId not implemented");
    answer(call);
}

// Gives an entry the location now being entered. Unlike ModifyEntryAttributes it does not look the
// entry up first but overwrites it directly from the request and the current location.
void BLDestinationMemoryController::ReplaceEntryLocation(Call<ReplaceEntryLocationRecord> call) {
    const DestinationMemoryId id = call->m_Argument.entryId;
    const Infos::DestinationAttributesInfo& a = call->m_Argument.destinationAttributesInfo;
    if (m_logContext.isDebugEnabled()) {
        m_logContext.debug("<- MW ReplaceEntryLocation (entryId:%llx name:'%s'  %s)",
                           static_cast<unsigned long long>(id), sizeOf(a.name).c_str(),
                           log::attributesText(a, false).c_str());
    }
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    common::BLLocation current;
    if (!checkService()) {
    } else if (!decodeStorage(id, storage, destinationId)) {
        m_logContext.error(" unexpected: couldn't determine PL storageId from HMI entryId");
        m_logContext.warn(" can't ReplaceEntryLocation, wrong storage (%llx, LAST)",
                          static_cast<unsigned long long>(id));
    } else if (!m_currentLocation || !m_currentLocation(current)) {
        // Without a location being entered there is nothing to relocate the entry to.
        m_logContext.error(" no current location to replace the entry's location with");
    } else {
        m_logContext.debug(" storageId:%s, destinationId:%u", log::storageText(storage).c_str(),
                           destinationId);
        m_logContext.debug("<-> BL getLocation().getGeoCoordinate()");
        m_logContext.debug("<-> BL getLocation().getLocationId()");
        m_logContext.debug("<-> BL getLocation().getAddressString()");
        // Named by the address text, while the entry itself gets the name from the request below.
        const ds::Location location = engineLocation(current, current.getAddressString());
        if (!isAddressBookStorage(storage)) {
            m_logContext.error("storageId:%d", static_cast<int>(storage));
        } else if (storage == STORAGE_FAVOURITE) {
            removeFavoriteIcon(a.iconId);
        } else {
            removeIcon(storage == STORAGE_HOME ? HOME_ICON_ID : OFFICE_ICON_ID);
        }
        if (isAddressBookStorage(storage))
            showAddressBookIcon(storage, location.latitude, location.longitude, a.iconId);
        // Only the icon id and the phone numbers are set. As the stored entry is not read here,
        // its other attributes, such as the sound or the direction, are not carried over.
        destinationinfo::DestinationInfo info;
        info.set_iconid(a.iconId);
        for (const std::string& phone : a.phoneNumberList) info.add_phonenumberlist(phone);
        const std::string blob = info.SerializeAsString();
        log::logStoreRequest(m_logContext, {"-> [PL:replaceDestination] (storageId=", storage, destinationId,
                                            a.name, 0, 0, a.iconId, blob.size(), 1, nullptr});
        // The entry also loses its position and group.
        m_destStorageControl->replaceDestination(
            storage, destinationId, a.name, 0, 0, a.iconId,
            ::qz::sdk::com::quellor::pellium::Bytes(blob.begin(), blob.end()), {location},
            storageToken(storage));
    }
    answer(call);
}

// Clears the storage of one category with a single engine request. The engine knows nothing of the
// icons on the map, so those of address book storages are taken off here, before the clear is
// sent.
void BLDestinationMemoryController::RemoveAllEntries(Call<RemoveAllEntriesRecord> call) {
    const auto category = call->m_Argument.category;
    m_logContext.debug("<- MW RemoveAllEntries (category:%s)", log::categoryText(category).c_str());
    StorageId storage = STORAGE_LAST;
    if (!checkService()) {
    } else if (!storageOfCategory(category, storage)) {
    } else {
        m_logContext.debug("-> [PL:clear] (storageId=%s)", log::storageText(storage).c_str());
        if (storage == STORAGE_FAVOURITE) {
            // An empty list is logged but does not stop the clear, since the storage may still
            // hold entries.
            if (m_SumFavoriteIcons.empty()) m_logContext.error("m_SumFavoriteIcons is empty");
            // Each number was noted in onFind when its favourite was stored. The list is emptied
            // afterwards, so that the next clear does not try to remove the same icons again.
            for (std::uint64_t icon : m_SumFavoriteIcons) removeFavoriteIcon(icon);
            m_SumFavoriteIcons.clear();
        } else if (storage == STORAGE_HOME) {
            removeIcon(HOME_ICON_ID);
        } else if (storage == STORAGE_OFFICE) {
            removeIcon(OFFICE_ICON_ID);
        }
        m_destStorageControl->clear(storage,
                                    reinterpret_cast<Ticket>(static_cast<std::uintptr_t>(storage)));
    }
    answer(call);
}

// Completes a removal asked for by requestRemoval. The ticket is the short id, which leads through
// m_pendingRequests to the full id and so to the storage and the entry. An answer without a
// pending request changes neither the counts nor the cache.
void BLDestinationMemoryController::onRemoveDestination(Ticket ticket, uint32_t removedCount,
                                                        uint32_t elementCount) {
    const CompactId token = static_cast<CompactId>(reinterpret_cast<std::uintptr_t>(ticket));
    m_logContext.debug("<- PL onRemoveDestination (removedDestinations=%u, elementCount=%u)", removedCount,
                       elementCount);
    const auto it = m_pendingRequests.find(token);
    if (it == m_pendingRequests.end()) {
        m_logContext.warn(" could not match PL response with associated request");
        return;
    }
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    // Must come before the erase, which destroys the element that it->second refers to. Erasing in
    // any case, also when decoding fails or nothing was removed, frees the short id for a later
    // request.
    const bool decoded = decodeStorageId(it->second, storage, destinationId);
    m_pendingRequests.erase(it);
    if (!decoded) return;
    // The engine had nothing to remove, so the count, the hotspot and the cache are left as they
    // are.
    if (removedCount == 0) {
        m_logContext.warn(" no destination has been removed");
        return;
    }
    m_logContext.debug(" destination has been removed successfully, elementId=%llx",
                       static_cast<unsigned long long>(makeDestinationMemoryId(storage, destinationId)));
    m_logContext.debug(" onRemoveDestination for storage %s and destinationId %x",
                       log::storageText(storage).c_str(), destinationId);
    m_elementCounts[storage] = elementCount;
    // The counts tell the HMI; the lists are not read again until it asks for them.
    refreshDestinationMemoryStatus();
    if (isAddressBookStorage(storage)) {
        removeCustomHotspotOf(makeDestinationMemoryId(storage, destinationId));
    } else {
        m_logContext.debug(" storage %s is not addressbook related, PL warnings will not be checked",
                           log::storageText(storage).c_str());
    }
    // The cached entry is taken out directly, because the storage is not read again after a
    // removal. Without this, getStoredDestination would go on finding the removed entry. The loop
    // has to stop at the erase, since the iterator is no longer valid after it.
    auto& entries = m_storageCache[storage].entries;
    for (auto e = entries.begin(); e != entries.end(); ++e) {
        if (e->destinationId == destinationId) {
            entries.erase(e);
            break;
        }
    }
}

void BLDestinationMemoryController::onRemoveDestinationError(Ticket ticket, int32_t) {
    m_logContext.debug("<- PL onRemoveDestinationError");
    // Dropping the mapping matters for later: requestRemoval does not overwrite an existing one,
    // so a leftover would tie the same short id to the old request. erase returns the number of
    // elements removed, and 0 means that the ticket was unknown.
    if (m_pendingRequests.erase(
            static_cast<CompactId>(reinterpret_cast<std::uintptr_t>(ticket))) == 0) {
        m_logContext.warn(" could not match PL response with associated request");
    }
}

void BLDestinationMemoryController::onRemoveDestinationNotProcessed(Ticket ticket) {
    m_logContext.debug("<- PL onRemoveDestinationNotProcessed");
    if (m_pendingRequests.erase(
            static_cast<CompactId>(reinterpret_cast<std::uintptr_t>(ticket))) == 0) {
        m_logContext.warn(" could not match PL response with associated request");
    }
}

// Asks for two storages, the routes to resume and the last destinations, with the same start,
// count and order. The count applies to each of them, so asking for 10 elements can bring up to
// 20, in two separate answers.
void BLDestinationMemoryController::RequestLastDestinationList(
    Call<RequestLastDestinationListRecord> call) {
    const auto& a = call->m_Argument;
    m_logContext.debug(
        "<- MW RequestLastDestinationList (startIndex:%u numElements:%d sortingAlgorithm:%s "
        "requestFilter:%s freeTextSearchString:'%s')",
        a.startIndex, a.numElements, log::sortingText(a.sortingAlgorithm).c_str(),
        log::filterText(a.requestFilter).c_str(), sizeOf(a.freeTextSearchString).c_str());
    const auto filter = static_cast<int>(a.requestFilter);
    // The filter is compared as a number because a received enum can hold a value outside its
    // named ones. Values from 0 to 3 are accepted; with any other value nothing is requested.
    if (checkService() && filter >= 0 && filter <= 3) {
        // Every filter lists both: the filter selects nothing on the engine's side.
        const std::uint32_t length = a.numElements > 0 ? static_cast<std::uint32_t>(a.numElements) : 0;
        const std::int32_t order = toEngineSortOrder(a.sortingAlgorithm);
        requestDestinationList(STORAGE_RESUME, a.startIndex, length, order);
        requestDestinationList(STORAGE_LAST, a.startIndex, length, order);
    }
    answer(call);
}

void BLDestinationMemoryController::RemoveLastDestinationListItems(
    Call<RemoveLastDestinationListItemsRecord> call) {
    const auto& items = call->m_Argument.itemIdList;
    std::string text;
    for (const auto& item : items) {
        char line[64];
        // At most 63 characters fit. The fixed text takes 11 and the id up to 16, which leaves 36
        // for the type name. snprintf cuts a longer one, which affects the log only.
        std::snprintf(line, sizeof line, " id:%llx type:%s ", static_cast<unsigned long long>(item.id),
                      named(itemTypeName(item.type), item.type).c_str());
        text += line;
    }
    m_logContext.debug("<- MW RemoveLastDestinationListItems (itemId list:%s)", text.c_str());
    if (checkService()) {
        for (const auto& item : items) {
            StorageId storage = STORAGE_LAST;
            std::uint32_t destinationId = 0;
            if (!decodeStorage(item.id, storage, destinationId)) {
                m_logContext.error(" unexpected: could not determine PL storageId from HMI elementId");
                continue;
            }
            // RESUME entries go only with the whole history.
            if (storage != STORAGE_LAST) {
                m_logContext.warn(" can't remove element, wrong storage [%s]",
                                  log::storageText(storage).c_str());
                continue;
            }
            m_logContext.debug(" removing element with destinationId %x from storage LAST",
                               destinationId);
            // Goes the same way as RemoveEntry, with onRemoveDestination updating the count and
            // the cache. There is no icon to take off the map, as history entries have none.
            requestRemoval(item.id, storage, destinationId);
        }
    }
    answer(call);
}

void BLDestinationMemoryController::RemoveAllLastDestinationListItems(
    Call<RemoveAllLastDestinationListItemsRecord> call) {
    m_logContext.debug("<- MW RemoveAllLastDestinationListItems (requestFilter:%s)",
                       log::filterText(call->m_Argument.requestFilter).c_str());
    if (checkService()) {
        m_logContext.debug("-> [PL:clear] (storageId=LAST)");
        // One request for the whole storage, so no ids are put into m_pendingRequests; the ticket
        // only names the storage.
        m_destStorageControl->clear(STORAGE_LAST, storageToken(STORAGE_LAST));
    }
    answer(call);
}

void BLDestinationMemoryController::RequestLastDeparture(Call<RequestLastDepartureRecord> call) {
    m_logContext.debug("<- MW RequestLastDeparture");
    // A length of 1 with the latest access first picks the most recent departure, however many the
    // storage holds.
    if (checkService()) requestDestinationList(STORAGE_LASTSTART, 0, 1, ACCESS_TIME_DESC);
    answer(call);
}

void BLDestinationMemoryController::RemoveLastDeparture(Call<RemoveLastDepartureRecord> call) {
    m_logContext.debug("<- MW RemoveLastDeparture");
    if (checkService()) {
        m_logContext.debug("-> [PL:clear] (storageId=LASTSTART)");
        // storeLastRoute adds a departure for each route, so the storage can hold several.
        // Clearing it removes them all and not just the newest.
        m_destStorageControl->clear(STORAGE_LASTSTART, storageToken(STORAGE_LASTSTART));
    }
    answer(call);
}

// Makes an engine location id from nothing but a coordinate, for places that have no id of their
// own. Whatever locationId held before is discarded first.
void BLDestinationMemoryController::makeCoordinateLocationData(const qz::nav::geo::GeoPos& position,
                                                               std::vector<std::uint8_t>& locationId) {
    qz::nav::location::LocationAddress address;
    address.setBaseValues(static_cast<qz::nav::location::LocationKind>(1), 6, std::string(), position);
    locationId.clear();
    address.serialize(locationId);
}

// Chooses a name and converts the location, then leaves the storing to the other storeEntry. The
// first text that is not empty wins: POI name, POI address, description and finally the coordinate
// in degrees, minutes and seconds. A place with only a description is thus stored under that
// description.
void BLDestinationMemoryController::storeEntry(const common::BLLocation& location, StorageId storage) {
    if (!checkService()) return;
    std::string name = location.getPoiNameString();
    if (name.empty()) name = location.getPoiAddressString();
    if (name.empty()) name = location.getDescription();
    if (name.empty()) {
        m_logContext.error("destinationName Coordinate");
        name = location.getGeoCoordinate().toDmsString();
    }
    // The coordinate goes along also when the location has its engine data: the engine's own
    // coordinate of the entry is what the lists show.
    ds::Location engine = engineLocation(location, name);
    // Fills in only a missing id. One that came with the location is kept, because it identifies
    // the place more closely than its coordinate does.
    if (engine.locationId.empty()) makeCoordinateLocationData(location.getGeoCoordinate(), engine.locationId);
    storeEntry(engine, name, storage);
}

// This and the two methods below return before the outcome is known. A last destination is added
// at once, while home and favourite first go through the search for an equal entry.
void BLDestinationMemoryController::storeLastDestination(const common::BLLocation& location) {
    m_logContext.debug("<- BL storeLastDestination");
    storeEntry(location, STORAGE_LAST);
}

void BLDestinationMemoryController::storeHomeDestination(const common::BLLocation& location) {
    m_logContext.debug("<- BL storeHomeDestination");
    storeEntry(location, STORAGE_HOME);
}

void BLDestinationMemoryController::storeFavouriteDestination(const common::BLLocation& location) {
    m_logContext.debug("<- BL storeFavouriteDestination");
    storeEntry(location, STORAGE_FAVOURITE);
}

// The cached entry the HMI id names; nullptr (logged) for an id of no storage, an entry not
// cached, or a storage being read again (it holds no entry to give yet).
const BLDestinationMemoryController::DestinationEntry* BLDestinationMemoryController::findCachedEntry(
    std::uint64_t id, StorageId& storage, std::uint32_t& destinationId) {
    if (!decodeStorage(id, storage, destinationId)) {
        m_logContext.error(" unexpected: couldn't determine PL storageId from HMI entryId");
        return nullptr;
    }
    return cachedEntry(storage, destinationId);
}

// Restores a stored location from the cache alone, without a request to the engine. It returns
// false for an entry that is not cached or has no location, and out is then unchanged.
bool BLDestinationMemoryController::getStoredDestination(std::uint64_t id, common::BLLocation& out) {
    m_logContext.debug("<- BL getStoredDestination (DestinationMemoryId:%llx)",
                       static_cast<unsigned long long>(id));
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    const DestinationEntry* entry = findCachedEntry(id, storage, destinationId);
    if (entry == nullptr) return false;
    if (m_logContext.isDebugEnabled()) {
        m_logContext.debug(" PL entry for HMI id %llx: storageId=%s, %s", static_cast<unsigned long long>(id),
                           log::storageText(storage).c_str(), log::entryLine(*entry).c_str());
    }
    if (entry->locationList.empty()) {
        m_logContext.warn(" entry does not have a location");
        return false;
    }
    const ds::Location& first = entry->locationList.front();
    // Works on a copy and assigns it at the end, so that out never holds a half-built location.
    common::BLLocation location = out;
    if (!getLocationfromLocationInfoBlob(first.locationInfoBlob, location)) {
        // On the positions' grid, as the lists and details give the entry.
        const qz::nav::geo::GeoPos position(first.longitude, first.latitude);
        // Used when the blob is missing or unreadable, as for the departures that storeLastRoute
        // writes without one. Note the order of the coordinates: GeoPos takes longitude first,
        // BLLocation latitude first.
        location = common::BLLocation(first.name.empty() ? entry->destinationName : first.name,
                                      position.getLatitude(), position.getLongitude());
        // Hands over the engine's location id too, so that storing the location again need not
        // make a new one from the coordinate.
        location.setLocationData(first.locationId.data(), first.locationId.size());
    }
    // Set after both ways of building the location, so that it follows the storage the entry was
    // read from and not what the blob may have brought along.
    location.setFlag(storage == STORAGE_HOME);
    out = location;
    log::logLocation(m_logContext, out);
    return true;
}

// The index counts from 0 through the cached favourites in their list order; it is not the entry's
// userListIndex. While the favourites are being read again the method fails even for a valid
// index, as the cache cannot be relied on then. On failure entry keeps the caller's value.
bool BLDestinationMemoryController::getAddressbookEntryByIndex(std::uint32_t index, DestinationEntry& entry) {
    m_logContext.debug("<- BL getAddressbookEntryByIndex");
    const StorageListState& favourites = m_storageCache[STORAGE_FAVOURITE];
    const bool found = !favourites.requestPending && index < favourites.entries.size();
    if (found) {
        entry = favourites.entries[index];
    } else {
        m_logContext.warn("ERROR: GetEntry failed");
    }
    m_logContext.debug(" PL entry for PL storageId %d and current storage list index %u:",
                       static_cast<int>(STORAGE_FAVOURITE), index);
    log::logEntry(m_logContext, entry);
    return found;
}

// Stores the locations as one history entry, named after the last one, which is the route's
// destination. The check for an empty list protects the back() calls below.
void BLDestinationMemoryController::storeLastRoute(const std::vector<common::BLLocation>& locations) {
    m_logContext.debug("<- BL storeLastRoute (<BLLocation>)");
    if (!checkService()) return;
    if (locations.empty()) {
        m_logContext.warn(" storeLastRoute: no locations, nothing stored");
        return;
    }
    std::vector<ds::Location> list;
    for (const common::BLLocation& location : locations)
        list.push_back(engineLocation(location, location.getAddressString()));
    m_logContext.debug("storeLastRoute:routeSize=%zu", list.size());
    log::logStoreRequest(m_logContext, {"-> PL addDestinationList[1] (storageId=", STORAGE_LAST, -1,
                                        list.back().name, 0, 0, 0, 0, list.size(), nullptr});
    m_destStorageControl->addDestinationList(STORAGE_LAST, list.back().name, 0, 0, 0, {}, list,
                                             storageToken(STORAGE_LAST));
}

// Writes a route to three storages: each waypoint as its own history entry, the whole list as one
// entry to resume, and the present position as the departure. A route with 3 waypoints sends 3
// single adds, 1 list and 1 departure, 5 requests in all.
void BLDestinationMemoryController::storeLastRoute(const common::BLRoute& route) {
    m_logContext.debug("<- BL storeLastRoute (BLRoute)");
    if (!checkService()) return;
    const auto& waypoints = route.getWaypoints();
    if (waypoints.empty()) {
        m_logContext.warn(" storeLastRoute: route without waypoints, nothing stored");
        return;
    }
    std::vector<ds::Location> list;
    for (const common::BLRouteWaypoint& waypoint : waypoints) {
        // The location is named by its description and the entry by its address text, so the two
        // names can differ. The list collected here is sent as a whole after the loop.
        list.push_back(engineLocation(waypoint.location, waypoint.location.getDescription()));
        const std::string name = waypoint.location.getAddressString();
        log::logStoreRequest(m_logContext, {"-> PL addDestination[2] (storageId=", STORAGE_LAST, -1, name, 0, 0,
                                            0, 0, 1, &list.back().name});
        m_destStorageControl->addDestination(STORAGE_LAST, name, 0, 0, 0, {}, list.back(),
                                             storageToken(STORAGE_LAST));
        m_logContext.debug(" storeLastRoute, store destination: %s", sizeOf(list.back().name).c_str());
    }
    m_logContext.debug(" storeLastRoute: locationList.size=%zu", list.size());
    const std::string finalName = waypoints.back().location.getAddressString();
    log::logStoreRequest(m_logContext, {"-> PL addDestinationList[3] (storageId=", STORAGE_RESUME, -1, finalName,
                                        0, 0, 0, 0, list.size(), nullptr});
    m_destStorageControl->addDestinationList(STORAGE_RESUME, finalName, 0, 0, 0, {}, list,
                                             storageToken(STORAGE_RESUME));

    m_logContext.debug("<-> BL getCurrentPosition()");
    qz::nav::geo::GeoPos position;
    if (m_currentPosition) m_currentPosition(position);
    // A location of its own: nothing of the last waypoint goes with the departure.
    ds::Location start;
    start.latitude = position.getLatitude();
    start.longitude = position.getLongitude();
    // The departure gets an id made from its coordinate but no info blob, so reading it back goes
    // by the engine's own fields.
    makeCoordinateLocationData(position, start.locationId);
    start.name = position.toDmsString();
    m_logContext.debug(" storing LASTSTART entry");
    log::logStoreRequest(m_logContext, {"-> PL addDestination[4] (storageId=", STORAGE_LASTSTART, -1, start.name,
                                        0, 0, 0, 0, 1, &start.name});
    m_destStorageControl->addDestination(STORAGE_LASTSTART, start.name, 0, 0, 0, {}, start,
                                         storageToken(STORAGE_LASTSTART));
    // The HMI sees the departure at once, not after the engine's answer.
    Infos::DepartureInfo departure;
    departure.name = start.name;
    departure.longitude = start.longitude;
    departure.latitude = start.latitude;
    // A fixed value and not the time of departure; no clock is read here.
    departure.timestampDateUTC = 0x7FFFFFFF;
    m_logContext.debug("storeLastRoute , store last departure: %s", sizeOf(departure.name).c_str());
    m_logContext.debug("-> MW LastDeparture");
    setAttributeLastDeparture({departure});
}

// Keeps the number in the local settings and publishes it as an attribute. The settings have to be
// updated before requestWrite, so that the write finds the new number.
void BLDestinationMemoryController::setNumberOfWaypointsReached(std::uint32_t waypointsReached) {
    m_logContext.debug("<- BL setNumberOfWaypointsReached (waypointsReached=%u)", waypointsReached);
    m_localSettings.lastGuidedRouteNumberOfWaypointsReached = waypointsReached;
    m_logContext.debug("-> MW LastGuidedRouteNumberOfWaypointsReached");
    setAttributeLastGuidedRouteNumberOfWaypointsReached({waypointsReached});
    requestWrite();
}

// Answers from the published LastDeparture attribute, not from the engine, so it also knows a
// departure that storeLastRoute has just announced. position is written only when true is
// returned.
bool BLDestinationMemoryController::getLastDepartureLocation(qz::nav::geo::GeoPos& position) const {
    m_logContext.debug("<- BL getLastDepartureLocation");
    const Infos::DepartureInfo& departure = attributeLastDeparture().getValue().departureInfo;
    // 0 is "never departed"; the value after a clear is no coordinate either.
    if (departure.latitude == 0.0 || departure.longitude == 0.0 ||
        !validDegrees(departure.longitude, departure.latitude)) {
        m_logContext.debug("lastDeparture information not valid");
        m_logContext.debug("getLastDepartureLocation, position=%s", positionKind(position));
        return false;
    }
    // Longitude comes first, as in validDegrees above; exchanged, a place at longitude 11 and
    // latitude 48 would end up at longitude 48 and latitude 11.
    position = qz::nav::geo::GeoPos(departure.longitude, departure.latitude);
    m_logContext.debug("getLastDepartureLocation, position=%s", positionKind(position));
    return true;
}

}  // namespace dm
}  // namespace mgr
}  // namespace bl
