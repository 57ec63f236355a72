#pragma once

// What the other BL controllers (guidance, route, map, location input, safety) ask of the
// destination memory. Every operation runs on the main manager's agent, the destination
// memory's own.

#include "common/BLLocation.h"
#include "common/BLRoute.h"
#include "idl/mgr/navigation/DestinationMemoryInfos.h"
#include "pellium/deststorage/Deststorage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace dm {

class IBLDestinationMemory {
public:
    using DestinationEntry = ::qz::sdk::com::quellor::pellium::deststorage::DestinationEntry;

    virtual ~IBLDestinationMemory() = default;

    // The trip history.
    virtual void storeLastDestination(const common::BLLocation& location) = 0;
    // Into the address book, with the duplicate check of every address-book store.
    virtual void storeHomeDestination(const common::BLLocation& location) = 0;
    virtual void storeFavouriteDestination(const common::BLLocation& location) = 0;
    // One LAST entry holding all the locations; an empty list stores nothing.
    virtual void storeLastRoute(const std::vector<common::BLLocation>& locations) = 0;
    // At the start of guidance: a LAST entry per waypoint, the whole route as a RESUME entry and
    // the vehicle position as the last departure. A route without waypoints stores nothing.
    virtual void storeLastRoute(const common::BLRoute& route) = 0;
    virtual void setNumberOfWaypointsReached(std::uint32_t waypointsReached) = 0;
    // The stored entry an HMI id names, as a BL location; false, with the location untouched,
    // when the id names no cached entry with a location.
    virtual bool getStoredDestination(std::uint64_t destinationMemoryId, common::BLLocation& location) = 0;
    // Fills the route with the stored route's waypoints, each with a copy of the settings in
    // which only the criterion is the stored one; the settings keep the last waypoint's
    // criterion. False, with the route untouched, when the id names no cached stored entry with
    // a location.
    virtual bool getStoredRoutePoints(std::uint64_t routeId, common::BLRoute& route,
                                      ::bl::mgr::route::LocalRouteSettings& settings, bool flag) = 0;
    // False, with the position untouched, while there is no usable last departure.
    virtual bool getLastDepartureLocation(qz::nav::geo::GeoPos& position) const = 0;
    // The cached favourite at that index; false, with the entry untouched, when there is none
    // or the favourites are being read again.
    virtual bool getAddressbookEntryByIndex(std::uint32_t index, DestinationEntry& entry) = 0;
    // The sound and sound file of the entry whose custom hotspot has this warning id; false, with
    // both untouched, when the id is unknown, its entry is not cached or it has no sound.
    virtual bool getSound(
        std::uint64_t warningId,
        ::qz::iface::mgr::com::quellor::navigation::DestinationMemoryInfos::DestinationMemorySound& sound,
        std::string& soundFilePath) = 0;
    // A page of a storage for the map's icons: the address book's entries are shown on the map.
    virtual void requestMapIconList(std::int32_t storage, std::int32_t offset, std::uint32_t length,
                                    std::int32_t sortOrder) = 0;
};

}  // namespace dm
}  // namespace mgr
}  // namespace bl
