// The DestinationMemory operations the controller serves. Each answers its call before it
// returns; what it asks of the engine comes back through the attributes.

#include "destinationmemory/BLDestinationMemoryController.h"

namespace bl {
namespace mgr {
namespace dm {

namespace {

template <class Record>
void answer(const qz::comm::InterfaceBase::Call<Record>& call) {
    qz::comm::succeedCallNoResult(call);
}

// Length of the window reloaded after a removal, entries 0 to 199. The reload uses it for other
// storages too, not just the address book.
const std::uint32_t ADDRESS_BOOK_LIST_LENGTH = 200;

}  // namespace

void BLDestinationMemoryController::GetVersion(Call<GetVersionRecord> call) {
    m_logContext.debug("ERROR: GetVersion not implemented");
    // An empty call has no record to write the result into, so just the write is skipped.
    if (!call.isEmpty()) call->m_Result.apiVersion = {};
    answer(call);
}

void BLDestinationMemoryController::RequestEntryList(Call<RequestEntryListRecord> call) {
    const auto& a = call->m_Argument;
    // The search text is the user's: only its length goes to the log.
    m_logContext.debug(
        "[favorite] <- MW RequestEntryList (category:%s subGroup:%d subGroupValid:%d "
        "startIndex:%u numElements:%d sortingAlgorithm:%s freeTextSearchString.size:%zu)",
        categoryName(a.category).c_str(), static_cast<int>(a.subGroup), a.subGroupValid ? 1 : 0,
        a.startIndex, a.numElements, sortingAlgorithmName(a.sortingAlgorithm).c_str(),
        a.freeTextSearchString.size());
    // Placeholder value: the branch that uses storage is reached after categoryToStorageId() has
    // returned true and set it.
    StorageId storage = STORAGE_LAST;
    if (!checkService()) {
    } else if (!categoryToStorageId(a.category, storage)) {
        m_logContext.warn("[favorite] unsupported addressbook category: %d",
                          static_cast<int>(a.category));
    } else {
        // A negative count asks for nothing.
        const std::uint32_t length = a.numElements > 0 ? static_cast<std::uint32_t>(a.numElements) : 0;
        // Without the sign check above, a numElements of -1 would be cast to a length of
        // 4294967295.
        requestDestinationList(storage, a.startIndex, length, toEngineSortOrder(a.sortingAlgorithm));
    }
    // Reached on each path, so a call that asked nothing of the engine is answered the same way as
    // one that did.
    answer(call);
}

// The compact id is both the key in m_pendingRequests and the ticket given to the engine, which is
// how the onRemoveDestination callbacks find the request again. The record goes in before the
// engine is called, so an answer can't arrive ahead of it.
void BLDestinationMemoryController::requestRemoval(StorageId storage, std::uint32_t destinationId) {
    const CompactId token = makeCompactId(storage, destinationId);
    m_pendingRequests[token] = makeDestinationMemoryId(storage, destinationId);
    m_logContext.debug("-> [PL:removeDestination] (storageId=%s, destinationId=%u)",
                       storageIdName(storage).c_str(), destinationId);
    // The ticket is a number carried in a pointer type. It points at nothing and must not be
    // dereferenced; the callbacks cast it back the same way.
    m_destStorageControl->removeDestination(
        storage, destinationId, reinterpret_cast<Ticket>(static_cast<std::uintptr_t>(token)));
}

void BLDestinationMemoryController::RemoveEntry(Call<RemoveEntryRecord> call) {
    m_logContext.debug("<- MW RemoveEntry (%zu ids)", call->m_Argument.entryId.size());
    if (checkService()) {
        // Ids are handled one at a time, each with its own ticket, so a refused id doesn't stop
        // the ones after it.
        for (DestinationMemoryId id : call->m_Argument.entryId) {
            StorageId storage = STORAGE_LAST;
            std::uint32_t destinationId = 0;
            // A refused id removes nothing, never the entry its lower bits would name.
            if (!decodeId(id, storage, destinationId)) continue;
            requestRemoval(storage, destinationId);
        }
    }
    answer(call);
}

void BLDestinationMemoryController::RemoveAllEntries(Call<RemoveAllEntriesRecord> call) {
    const auto category = call->m_Argument.category;
    m_logContext.debug("<- MW RemoveAllEntries (category:%s)", categoryName(category).c_str());
    StorageId storage = STORAGE_LAST;
    if (!checkService()) {
    } else if (!categoryToStorageId(category, storage)) {
        m_logContext.warn("[favorite] unsupported addressbook category: %d",
                          static_cast<int>(category));
    } else {
        m_logContext.debug("-> [PL:clear] (STORAGEID_%s)", storageIdName(storage).c_str());
        // Here the ticket is the bare storage number, and nothing is entered in m_pendingRequests,
        // unlike a removal of single entries.
        m_destStorageControl->clear(storage,
                                    reinterpret_cast<Ticket>(static_cast<std::uintptr_t>(storage)));
    }
    answer(call);
}

// Brings the count, the cache and the published status in line with a finished removal, then asks
// for a fresh list. The engine's answer names no entry, so storage and id come from the record
// kept under the ticket.
void BLDestinationMemoryController::onRemoveDestination(Ticket ticket, uint32_t removedCount,
                                                        uint32_t elementCount) {
    const CompactId token = static_cast<CompactId>(reinterpret_cast<std::uintptr_t>(ticket));
    m_logContext.debug("<- PL onRemoveDestination (removed=%u, elementCount=%u)", removedCount,
                       elementCount);
    const auto it = m_pendingRequests.find(token);
    // With no matching record the storage is unknown, so counts and cache stay as they are.
    if (it == m_pendingRequests.end()) {
        m_logContext.warn(" could not match PL response with associated request");
        return;
    }
    StorageId storage = STORAGE_LAST;
    std::uint32_t destinationId = 0;
    // Decoded before the erase, because erasing the record invalidates the iterator. The record is
    // dropped even when decoding fails, so it can't linger.
    const bool decoded = decodeDestinationMemoryId(it->second, storage, destinationId);
    m_pendingRequests.erase(it);
    if (!decoded) return;
    // The engine's own count is taken over instead of subtracting one here, as the cache need not
    // hold the whole storage.
    m_elementCounts[storage] = elementCount;
    auto& entries = m_storageCache[storage].entries;
    for (auto e = entries.begin(); e != entries.end(); ++e) {
        if (e->destinationId == destinationId) {
            // The erase invalidates e, so the loop has to end here.
            entries.erase(e);
            break;
        }
    }
    // Runs after both the count and the cache are up to date, and before the reload, whose result
    // comes later.
    refreshDestinationMemoryStatus();
    // Without the engine's storage the bookkeeping above still counts; just the reload is left
    // out.
    if (m_destStorageControl == nullptr) return;
    if (isAddressBookStorage(storage)) {
        requestDestinationList(storage, 0, ADDRESS_BOOK_LIST_LENGTH, ACCESS_TIME_DESC);
    } else if (storage == STORAGE_LAST || storage == STORAGE_ROUTES || storage == STORAGE_RESUME) {
        requestDestinationList(storage, 0, ADDRESS_BOOK_LIST_LENGTH, ACCESS_TIME_DESC);
    }
}

// A failed removal changes no count and no cached entry. It just drops the pending record; erase()
// returning 0 means the ticket was unknown.
void BLDestinationMemoryController::onRemoveDestinationError(Ticket ticket, int32_t code) {
    m_logContext.debug("<- PL onRemoveDestinationError (%d)", static_cast<int>(code));
    if (m_pendingRequests.erase(
            static_cast<CompactId>(reinterpret_cast<std::uintptr_t>(ticket))) == 0) {
        m_logContext.warn(" could not match PL response with associated request");
    }
}

// Handled like an error: the entry is still in the storage, so dropping the pending record is all
// there is to do.
void BLDestinationMemoryController::onRemoveDestinationNotProcessed(Ticket ticket) {
    m_logContext.debug("<- PL onRemoveDestinationNotProcessed");
    if (m_pendingRequests.erase(
            static_cast<CompactId>(reinterpret_cast<std::uintptr_t>(ticket))) == 0) {
        m_logContext.warn(" could not match PL response with associated request");
    }
}

}  // namespace dm
}  // namespace mgr
}  // namespace bl
