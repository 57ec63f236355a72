/*
 * Turns the asynchronous storage requests into calls on one DestinationStore and its results into
 * listener callbacks. Each public request method hands request(), directly or through addEntries,
 * its journal arguments, a job and a not-processed reply; the job works on the store and returns a
 * Reply that holds copies of the result. All jobs share m_store, so the counts they report depend
 * on the order in which the jobs run. The start observer moves the store to the file named by the
 * client's arguments; this has to come before the first job, because relocating forgets the
 * storages held so far.
 */
#include "DeststorageStandIn.h"

namespace qz::platform {
namespace {
namespace ds = sdk::com::quellor::pellium::deststorage;
}  // namespace

// The path given here serves until the start observer runs; from then on the client's arguments
// decide where the storages live.
DeststorageStandIn::DeststorageStandIn(EngineCore& core, std::string path)
    : ServiceStandIn(core, "deststorage::Deststorage"), m_store(std::move(path)) {
    // Posted by the client's start: before any request of the engine thread.
    core.startObserver() = [this](const std::vector<std::string>& arguments) {
        // An empty result of pathFor is valid too: the store then keeps the storages in memory.
        m_store.relocate(DestinationStore::pathFor(arguments));
    };
}

DeststorageStandIn::RequestId DeststorageStandIn::getDestinationList(StorageId storage, int32_t sortOrder,
                                                 uint32_t offset, uint32_t length, Ticket ticket) {
    // The journal arguments are texts in parameter order: storage 3, sort order 0, offset 20 and
    // length 10 give "3", "0", "20", "10".
    return request(
        "getDestinationList",
        {std::to_string(storage), std::to_string(sortOrder), std::to_string(offset),
         std::to_string(length)},
        ticket,
        [this, storage, sortOrder, offset, length] {
            // The store's list has no way to report an error, so an invalid storage is told apart
            // from an empty one here, before the call.
            if (!DestinationStore::validStorage(storage)) {
                return Reply([](Listener& l, Ticket t) { l.onGetDestinationListError(t, "storage"); });
            }
            auto entries = m_store.list(storage, sortOrder, offset, length);
            // The reply holds its own copy of the entries, so a later change of the store does not
            // alter the list the listener gets.
            return Reply([entries](Listener& l, Ticket t) { l.onGetDestinationList(t, entries); });
        },
        [](Listener& l, Ticket t) { l.onGetDestinationListNotProcessed(t); });
}

// Common body of addDestination and addDestinationList. Both store the same kind of entry; the
// list flag merely picks which family of callbacks answers.
DeststorageStandIn::RequestId DeststorageStandIn::addEntries(const char* operation, StorageId storage,
                                         const std::string& name, uint32_t userListIndex,
                                         uint32_t groupId, uint64_t iconId, const Bytes& infoBlob,
                                         const std::vector<Location>& locations, Ticket ticket,
                                         bool list) {
    // The entry is filled before the job is queued and captured by value, because the reference
    // parameters may be gone when the job runs. It carries no id yet: the store's add returns
    // that.
    ds::DestinationEntry entry;
    entry.destinationName = name;
    entry.userListIndex = userListIndex;
    entry.groupID = groupId;
    entry.iconID = iconId;
    entry.destinationInfoBlobData = infoBlob;
    entry.locationList = locations;
    return request(
        operation, {std::to_string(storage), std::to_string(locations.size())}, ticket,
        [this, storage, entry, list] {
            int32_t error = 0;
            const uint32_t id = m_store.add(storage, entry, error);
            // Counted after the add, so it includes the new entry: 4 entries before give 5. A
            // history storage that is already full at 30 drops its oldest and reports 30 again.
            const uint32_t count = m_store.count(storage);
            // Id 0 is the store's sign for a refusal, and error then holds the code to pass on.
            if (id == 0) {
                // Both lambdas are wrapped in Reply because two lambdas have different types and
                // the conditional operator needs a common one.
                return list ? Reply([error](Listener& l, Ticket t) { l.onAddDestinationListError(t, error); })
                            : Reply([error](Listener& l, Ticket t) { l.onAddDestinationError(t, error); });
            }
            return list ? Reply([id, count](Listener& l, Ticket t) { l.onAddDestinationList(t, id, count); })
                        : Reply([id, count](Listener& l, Ticket t) { l.onAddDestination(t, id, count); });
        },
        list ? Reply([](Listener& l, Ticket t) { l.onAddDestinationListNotProcessed(t); })
             : Reply([](Listener& l, Ticket t) { l.onAddDestinationNotProcessed(t); }));
}

DeststorageStandIn::RequestId DeststorageStandIn::addDestination(StorageId storage, const std::string& name,
                                             uint32_t userListIndex, uint32_t groupId,
                                             uint64_t iconId, const Bytes& infoBlob,
                                             const Location& location, Ticket ticket) {
    // The single location becomes a list of one, so the journal shows a location count of 1.
    return addEntries("addDestination", storage, name, userListIndex, groupId, iconId, infoBlob,
                      {location}, ticket, false);
}

DeststorageStandIn::RequestId DeststorageStandIn::addDestinationList(StorageId storage, const std::string& name,
                                                 uint32_t userListIndex, uint32_t groupId,
                                                 uint64_t iconId, const Bytes& infoBlob,
                                                 const std::vector<Location>& locations,
                                                 Ticket ticket) {
    // The locations go on unchecked and in the caller's order; the last argument selects the list
    // callbacks.
    return addEntries("addDestinationList", storage, name, userListIndex, groupId, iconId,
                      infoBlob, locations, ticket, true);
}

DeststorageStandIn::RequestId DeststorageStandIn::replaceDestination(StorageId storage, uint32_t destinationId,
                                                 const std::string& name, uint32_t userListIndex,
                                                 uint32_t groupId, uint64_t iconId,
                                                 const Bytes& infoBlob,
                                                 const std::vector<Location>& locations,
                                                 Ticket ticket) {
    // As in addEntries, the values are copied before the job is queued. The id to replace travels
    // beside the entry and not inside it.
    ds::DestinationEntry entry;
    entry.destinationName = name;
    entry.userListIndex = userListIndex;
    entry.groupID = groupId;
    entry.iconID = iconId;
    entry.destinationInfoBlobData = infoBlob;
    entry.locationList = locations;
    return request(
        "replaceDestination",
        {std::to_string(storage), std::to_string(destinationId), std::to_string(userListIndex)},
        ticket,
        [this, storage, destinationId, entry] {
            int32_t error = 0;
            // Unlike remove and rename, the store's replace gives a reason for its refusal, and
            // that code reaches the listener unchanged.
            if (!m_store.replace(storage, destinationId, entry, error)) {
                return Reply([error](Listener& l, Ticket t) { l.onReplaceDestinationError(t, error); });
            }
            const uint32_t count = m_store.count(storage);
            // The reply returns the id the caller passed in, together with the storage's count
            // after the replacement.
            return Reply([destinationId, count](Listener& l, Ticket t) {
                l.onReplaceDestination(t, destinationId, count);
            });
        },
        [](Listener& l, Ticket t) { l.onReplaceDestinationNotProcessed(t); });
}

DeststorageStandIn::RequestId DeststorageStandIn::removeDestination(StorageId storage, uint32_t destinationId,
                                                Ticket ticket) {
    return request(
        "removeDestination", {std::to_string(storage), std::to_string(destinationId)}, ticket,
        [this, storage, destinationId] {
            // The store answers with a plain bool, so whatever makes it false is reported as
            // ERROR_NOT_FOUND.
            if (!m_store.remove(storage, destinationId)) {
                return Reply([](Listener& l, Ticket t) {
                    l.onRemoveDestinationError(t, ds::ERROR_NOT_FOUND);
                });
            }
            // Read after the removal: a storage of 5 entries reports 4.
            const uint32_t count = m_store.count(storage);
            return Reply([count](Listener& l, Ticket t) { l.onRemoveDestination(t, 1, count); });
        },
        [](Listener& l, Ticket t) { l.onRemoveDestinationNotProcessed(t); });
}

DeststorageStandIn::RequestId DeststorageStandIn::clear(StorageId storage, Ticket ticket) {
    return request(
        "clear", {std::to_string(storage)}, ticket,
        [this, storage] {
            // The store's clear returns nothing, so the storage is checked here; otherwise an
            // invalid one would be answered as a success.
            if (!DestinationStore::validStorage(storage)) {
                return Reply([](Listener& l, Ticket t) { l.onClearError(t); });
            }
            m_store.clear(storage);
            return Reply([](Listener& l, Ticket t) { l.onClear(t); });
        },
        [](Listener& l, Ticket t) { l.onClearNotProcessed(t); });
}

DeststorageStandIn::RequestId DeststorageStandIn::setEntryName(StorageId storage, uint32_t destinationId,
                                           const std::string& name, Ticket ticket) {
    // The new name is captured for the job but left out of the journal arguments.
    return request(
        "setEntryName", {std::to_string(storage), std::to_string(destinationId)}, ticket,
        [this, storage, destinationId, name] {
            // As with removal, the bool carries no reason and a false becomes ERROR_NOT_FOUND.
            if (!m_store.rename(storage, destinationId, name)) {
                return Reply([](Listener& l, Ticket t) { l.onSetEntryNameError(t, ds::ERROR_NOT_FOUND); });
            }
            return Reply([](Listener& l, Ticket t) { l.onSetEntryName(t); });
        },
        [](Listener& l, Ticket t) { l.onSetEntryNameNotProcessed(t); });
}

DeststorageStandIn::RequestId DeststorageStandIn::find(const std::vector<StorageId>& storages,
                                   const Location& location, Ticket ticket) {
    // The journal gets the number of storages searched, never the location. There is no error
    // reply: whatever the store returns, an empty list included, goes to onFind.
    return request(
        "find", {std::to_string(storages.size())}, ticket,
        [this, storages, location] {
            auto entries = m_store.find(storages, location);
            return Reply([entries](Listener& l, Ticket t) { l.onFind(t, entries); });
        },
        [](Listener& l, Ticket t) { l.onFindNotProcessed(t); });
}

DeststorageStandIn::RequestId DeststorageStandIn::findByDestinationIdentifier(
    const std::vector<StorageId>& storages, const std::vector<uint32_t>& destinationIds,
    Ticket ticket) {
    // Takes both lists by value into the job and journals their sizes: 2 storages and 5 ids give
    // "2", "5". An empty result is answered through the normal callback, as in find.
    return request(
        "findByDestinationIdentifier",
        {std::to_string(storages.size()), std::to_string(destinationIds.size())}, ticket,
        [this, storages, destinationIds] {
            auto entries = m_store.findByIds(storages, destinationIds);
            return Reply(
                [entries](Listener& l, Ticket t) { l.onFindByDestinationIdentifier(t, entries); });
        },
        [](Listener& l, Ticket t) { l.onFindByDestinationIdentifierNotProcessed(t); });
}

}  // namespace qz::platform
