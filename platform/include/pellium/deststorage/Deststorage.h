#pragma once

// The engine's destination storage: seven storages of destinations (last destinations, the
// address book, the last start, stored routes and the resume list). Listener protocol as in
// pellium/common/Session.h: every request returns at once and is answered later on every
// listener by its result, error or not-processed callback, carrying the caller's ticket.

#include "pellium/Types.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qz::sdk::com::quellor::pellium::deststorage {

// 0 LAST, 1 FAVOURITE, 2 HOME, 3 LASTSTART, 4 OFFICE, 5 ROUTES, 6 RESUME.
typedef int32_t StorageId;
constexpr StorageId STORAGE_COUNT = 7;

// getDestinationList orders.
enum SortOrder : int32_t {
    SORT_ALPHABETICAL_ASC = 0,
    SORT_ALPHABETICAL_DESC = 1,
    SORT_ACCESS_TIME_DESC = 2,
    SORT_CREATION_TIME_DESC = 3,
    SORT_ENTRYPOS_ASC = 4,
    SORT_ENTRYPOS_DESC = 5,
    SORT_ICON_ALPHABETICAL_ASC = 6,
    SORT_USAGE_DESC = 8,
};

// Error codes of addDestination and replaceDestination.
enum ErrorCode : int32_t {
    ERROR_INVALID = 1,
    ERROR_FULL = 2,
    ERROR_NOT_FOUND = 3,
};

struct Location {
    Bytes locationId;
    double latitude = 0;
    double longitude = 0;
    std::vector<std::pair<int32_t, int32_t>> routeOptions;
    int32_t routeCriterion = 0;
    Bytes locationInfoBlob;
    std::string name;
};

struct DestinationEntry {
    StorageId storageId = 0;
    uint32_t destinationId = 0;
    std::string destinationName;
    uint64_t accessTag = 0;
    uint32_t usagecount = 0;
    uint32_t userListIndex = 0;
    uint32_t groupID = 0;
    uint64_t iconID = 0;
    std::vector<Location> locationList;
    int64_t accessTime = 0;
    int64_t storageTime = 0;
    Bytes destinationInfoBlobData;
};

class Deststorage {
public:
    class IListener {
    public:
        virtual void onGetDestinationList(Ticket ticket, const std::vector<DestinationEntry>& entries) {}
        virtual void onGetDestinationListError(Ticket ticket, const std::string& details) {}
        virtual void onGetDestinationListNotProcessed(Ticket ticket) {}
        virtual void onAddDestination(Ticket ticket, uint32_t destinationId, uint32_t elementCount) {}
        virtual void onAddDestinationError(Ticket ticket, int32_t code) {}
        virtual void onAddDestinationNotProcessed(Ticket ticket) {}
        virtual void onAddDestinationList(Ticket ticket, uint32_t destinationId,
                                          uint32_t elementCount) {}
        virtual void onAddDestinationListError(Ticket ticket, int32_t code) {}
        virtual void onAddDestinationListNotProcessed(Ticket ticket) {}
        virtual void onReplaceDestination(Ticket ticket, uint32_t destinationId,
                                          uint32_t elementCount) {}
        virtual void onReplaceDestinationError(Ticket ticket, int32_t code) {}
        virtual void onReplaceDestinationNotProcessed(Ticket ticket) {}
        virtual void onRemoveDestination(Ticket ticket, uint32_t removedCount, uint32_t elementCount) {}
        virtual void onRemoveDestinationError(Ticket ticket, int32_t code) {}
        virtual void onRemoveDestinationNotProcessed(Ticket ticket) {}
        virtual void onClear(Ticket ticket) {}
        virtual void onClearError(Ticket ticket) {}
        virtual void onClearNotProcessed(Ticket ticket) {}
        virtual void onSetEntryName(Ticket ticket) {}
        virtual void onSetEntryNameError(Ticket ticket, int32_t code) {}
        virtual void onSetEntryNameNotProcessed(Ticket ticket) {}
        virtual void onFind(Ticket ticket, const std::vector<DestinationEntry>& entries) {}
        virtual void onFindError(Ticket ticket) {}
        virtual void onFindNotProcessed(Ticket ticket) {}
        virtual void onFindByDestinationIdentifier(Ticket ticket,
                                                   const std::vector<DestinationEntry>& entries) {}
        virtual void onFindByDestinationIdentifierError(Ticket ticket) {}
        virtual void onFindByDestinationIdentifierNotProcessed(Ticket ticket) {}

        virtual void onAvailable(Deststorage* service) {}
        virtual void onUnavailable(Deststorage* service) {}
        virtual void onEventsPending(Deststorage* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // At most length entries from the zero-based position offset of the storage in the order;
    // fewer exactly when the window reaches the end.
    virtual RequestId getDestinationList(StorageId storage, int32_t sortOrder, uint32_t offset,
                                         uint32_t length, Ticket ticket) = 0;
    // A new entry at the end of the user's order (userListIndex 0) or at the given position.
    virtual RequestId addDestination(StorageId storage, const std::string& name,
                                     uint32_t userListIndex, uint32_t groupId, uint64_t iconId,
                                     const Bytes& infoBlob, const Location& location,
                                     Ticket ticket) = 0;
    virtual RequestId addDestinationList(StorageId storage, const std::string& name,
                                         uint32_t userListIndex, uint32_t groupId, uint64_t iconId,
                                         const Bytes& infoBlob,
                                         const std::vector<Location>& locations, Ticket ticket) = 0;
    // Keeps the entry's id, storage time and usage; userListIndex 0 keeps its position.
    virtual RequestId replaceDestination(StorageId storage, uint32_t destinationId,
                                         const std::string& name, uint32_t userListIndex,
                                         uint32_t groupId, uint64_t iconId, const Bytes& infoBlob,
                                         const std::vector<Location>& locations,
                                         Ticket ticket) = 0;
    virtual RequestId removeDestination(StorageId storage, uint32_t destinationId,
                                        Ticket ticket) = 0;
    virtual RequestId clear(StorageId storage, Ticket ticket) = 0;
    virtual RequestId setEntryName(StorageId storage, uint32_t destinationId,
                                   const std::string& name, Ticket ticket) = 0;
    // The entries of the storages whose first location lies at the location's coordinates.
    virtual RequestId find(const std::vector<StorageId>& storages, const Location& location,
                           Ticket ticket) = 0;
    virtual RequestId findByDestinationIdentifier(const std::vector<StorageId>& storages,
                                                  const std::vector<uint32_t>& destinationIds,
                                                  Ticket ticket) = 0;

protected:
    ~Deststorage() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::deststorage
