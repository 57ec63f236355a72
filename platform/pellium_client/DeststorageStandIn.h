/*
 * Declares the service that answers destination storage requests from its own DestinationStore. A
 * caller passes a ticket with the request, and the result comes back later through the listener
 * with that ticket, not through the return value. The two add requests share one private helper,
 * and all requests work on the same store, so one sees the changes of those processed before it.
 */
#pragma once

// Stand-in of the engine's destination storage: the requests answered from a DestinationStore on
// the engine thread.

#include "DestinationStore.h"
#include "ServiceStandIn.h"

#include <string>
#include <vector>

namespace qz::platform {

// Final, and bound to the Deststorage interface through the ServiceStandIn base, which supplies
// the request queueing and the Reply, Listener and Ticket types used in the source.
class DeststorageStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::deststorage::Deststorage> {
public:
    using Location = sdk::com::quellor::pellium::deststorage::Location;
    using StorageId = sdk::com::quellor::pellium::deststorage::StorageId;
    using Bytes = sdk::com::quellor::pellium::Bytes;

    DeststorageStandIn(EngineCore& core, std::string path);

    // Journal arguments: storages, ids, orders and counts only; names and coordinates stay out.
    RequestId getDestinationList(StorageId storage, int32_t sortOrder, uint32_t offset,
                                 uint32_t length, Ticket ticket) override;
    // Takes one location; otherwise it stores the same entry as addDestinationList, but answers
    // through callbacks of its own.
    RequestId addDestination(StorageId storage, const std::string& name, uint32_t userListIndex,
                             uint32_t groupId, uint64_t iconId, const Bytes& infoBlob,
                             const Location& location, Ticket ticket) override;
    RequestId addDestinationList(StorageId storage, const std::string& name,
                                 uint32_t userListIndex, uint32_t groupId, uint64_t iconId,
                                 const Bytes& infoBlob, const std::vector<Location>& locations,
                                 Ticket ticket) override;
    // Takes the values of a whole entry, so a caller that wants to change one field has to pass
    // the others again.
    RequestId replaceDestination(StorageId storage, uint32_t destinationId, const std::string& name,
                                 uint32_t userListIndex, uint32_t groupId, uint64_t iconId,
                                 const Bytes& infoBlob, const std::vector<Location>& locations,
                                 Ticket ticket) override;
    RequestId removeDestination(StorageId storage, uint32_t destinationId, Ticket ticket) override;
    RequestId clear(StorageId storage, Ticket ticket) override;
    // Changes just the name; no other value of the entry is needed.
    RequestId setEntryName(StorageId storage, uint32_t destinationId, const std::string& name,
                           Ticket ticket) override;
    RequestId find(const std::vector<StorageId>& storages, const Location& location,
                   Ticket ticket) override;
    RequestId findByDestinationIdentifier(const std::vector<StorageId>& storages,
                                          const std::vector<uint32_t>& destinationIds,
                                          Ticket ticket) override;

private:
    // The operation is the name under which the request is journaled; list must match it, since it
    // selects the callbacks.
    RequestId addEntries(const char* operation, StorageId storage, const std::string& name,
                         uint32_t userListIndex, uint32_t groupId, uint64_t iconId,
                         const Bytes& infoBlob, const std::vector<Location>& locations,
                         Ticket ticket, bool list);

    // Touched on the engine thread only (the answers are built there).
    DestinationStore m_store;
};

}  // namespace qz::platform
