#pragma once

// The destination memory controller: the user's stored destinations (last destinations, the
// address book, the last start, stored routes, the resume list) served as DestinationMemory.
// The entries live in the engine's destination storage; the controller reads them window by
// window, keeps what it read per storage, and publishes them through the attributes. It is a
// lifecycle client with one persisted value (the waypoints reached on the last guided route).
//
// Everything runs on the main manager's agent: calls through the proxy, and the engine's
// replies, which the listener adaptor pulls there.
//
// Personal data (names, coordinates, phone numbers) stays out of the log (mgr/bl/README.md):
// lines that concern an entry name it by its id.

#include "blpersistency/ILifecycleClientPersistence.h"
#include "common/BLLocation.h"
#include "common/BLLogContext.h"
#include "common/BLRoute.h"
#include "core/ResourcesBinder.h"
#include "destinationmemory/DestinationMemoryIds.h"
#include "destinationmemory/IBLDestinationMemory.h"
#include "idl/controller/navigation/DestinationMemoryControllerBase.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "mw/IBLNavMiddleware.h"
#include "pellium/deststorage/Deststorage.h"
#include "pellium/warning/Warning.h"
#include "proto/LocalDestinationMemorySettings.h"
#include "safety/IBLSafetyController.h"
#include "safety/ICustomHotspotClient.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace dm {

class BLDestinationMemoryController;

namespace detail {
namespace pellium = ::qz::sdk::com::quellor::pellium;
typedef ILifecycleClientPersistence<
    BLDestinationMemoryController,
    ::qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider,
    pellium::common::Persistence,
    proto::settings::destinationmemory::DestinationMemoryControllerSettings>
    SettingsClient;
typedef IListenerAdaptor::IListenerAdaptor<pellium::deststorage::Deststorage> StorageListener;
}  // namespace detail

class BLDestinationMemoryController
    : public ::qz::iface::mgr::com::quellor::navigation::DestinationMemoryControllerBase,
      public detail::SettingsClient,
      public detail::StorageListener,
      public IProxyConnector::IConnectorConsumer,
      public IBLDestinationMemory,
      public safety::ICustomHotspotClient,
      public mw::INavMiddlewareListener {
public:
    using Deststorage = ::qz::sdk::com::quellor::pellium::deststorage::Deststorage;
    using DestinationEntry = ::qz::sdk::com::quellor::pellium::deststorage::DestinationEntry;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;

    static constexpr const char* CLIENT_NAME = "bl.mgr.dm.BLDestinationMemoryController";
    // The window of the scan after a connection.
    static constexpr std::uint32_t LIST_CHUNK_SIZE = 20;
    // The scan's states.
    enum InitState : std::int32_t { INIT = 0, OPERABLE = 3 };

    // The factory and the lifecycle provider are borrowed; the main manager owns them.
    BLDestinationMemoryController(const qz::core::ResourcesBinder& binder,
                                  main::IInterfaceFactory* interfaceFactory,
                                  ILifecycleProvider* lifecycleProvider);
    ~BLDestinationMemoryController() override;

    // DestinationMemory.
    void GetVersion(Call<GetVersionRecord> call) override;
    // Stores the location being entered under the category.
    void StoreEntryA(Call<StoreEntryARecord> call) override;
    void StoreEntryB(Call<StoreEntryBRecord> call) override;
    void RequestEntryDetails(Call<RequestEntryDetailsRecord> call) override;
    void RequestEntryList(Call<RequestEntryListRecord> call) override;
    void ModifyEntryAttributes(Call<ModifyEntryAttributesRecord> call) override;
    void SetEntryPosition(Call<SetEntryPositionRecord> call) override;
    void ReplaceEntryLocation(Call<ReplaceEntryLocationRecord> call) override;
    void RemoveEntry(Call<RemoveEntryRecord> call) override;
    // Answered without removing anything: entries are not kept by POI.
    void RemoveEntryByPoiId(Call<RemoveEntryByPoiIdRecord> call) override;
    void RemoveAllEntries(Call<RemoveAllEntriesRecord> call) override;
    void RequestLastDestinationList(Call<RequestLastDestinationListRecord> call) override;
    void RemoveLastDestinationListItems(Call<RemoveLastDestinationListItemsRecord> call) override;
    void RemoveAllLastDestinationListItems(Call<RemoveAllLastDestinationListItemsRecord> call) override;
    void RequestLastDeparture(Call<RequestLastDepartureRecord> call) override;
    void RemoveLastDeparture(Call<RemoveLastDepartureRecord> call) override;
    // Stored routes: the calculated route's waypoints, one ROUTES entry per route.
    void StoreRouteA(Call<StoreRouteARecord> call) override;
    // Answered without storing anything.
    void StoreRouteB(Call<StoreRouteBRecord> call) override;
    void RequestStoredRouteDetails(Call<RequestStoredRouteDetailsRecord> call) override;
    void RequestStoredRoutes(Call<RequestStoredRoutesRecord> call) override;
    void RemoveRoute(Call<RemoveRouteRecord> call) override;
    void RemoveRouteList(Call<RemoveRouteListRecord> call) override;
    void RemoveAllRoutes(Call<RemoveAllRoutesRecord> call) override;
    void ReplaceStoredRoute(Call<ReplaceStoredRouteRecord> call) override;
    void RenameStoredRoute(Call<RenameStoredRouteRecord> call) override;

    // IBLDestinationMemory.
    void storeLastDestination(const common::BLLocation& location) override;
    void storeHomeDestination(const common::BLLocation& location) override;
    void storeFavouriteDestination(const common::BLLocation& location) override;
    void storeLastRoute(const std::vector<common::BLLocation>& locations) override;
    void storeLastRoute(const common::BLRoute& route) override;
    void setNumberOfWaypointsReached(std::uint32_t waypointsReached) override;
    bool getStoredDestination(std::uint64_t destinationMemoryId, common::BLLocation& location) override;
    bool getStoredRoutePoints(std::uint64_t routeId, common::BLRoute& route,
                              ::bl::mgr::route::LocalRouteSettings& settings, bool flag) override;
    bool getLastDepartureLocation(qz::nav::geo::GeoPos& position) const override;
    bool getAddressbookEntryByIndex(std::uint32_t index, DestinationEntry& entry) override;
    bool getSound(std::uint64_t warningId, Infos::DestinationMemorySound& sound,
                  std::string& soundFilePath) override;
    void requestMapIconList(StorageId storage, std::int32_t offset, std::uint32_t length,
                            std::int32_t sortOrder) override;

    // The safety controller's answers (ICustomHotspotClient).
    void onRegisterWarning(bool success) override;
    void onAddCustomHotspot(std::uint64_t warningId, bool success, std::uint32_t token) override;
    void onUpdateCustomHotspot(bool success, int token) override;
    void onRemoveCustomHotspot(bool success, int token) override;

    // Before the start: the warning registration and the custom hotspots of entries with a
    // sound go through the safety controller. Without one, no hotspots.
    void setSafetyController(safety::IBLSafetyController* safety) { m_safetyController = safety; }

    // Where the map shows the address book's icons: (latitude, longitude, altitude, icon id,
    // external icon type), and takes them away by icon id. Without them the icons are only
    // logged.
    struct MapIcons {
        std::function<void(double, double, double, std::uint64_t, std::uint32_t)> showIcon;
        std::function<void(double, double, double, std::uint64_t, std::uint32_t)> showFavoriteIcon;
        std::function<void(std::uint64_t)> removeIcon;
        std::function<void(std::uint64_t)> removeFavoriteIcon;
    };
    void setMapIcons(MapIcons icons) { m_mapIcons = std::move(icons); }

    using FavoriteInfo = mw::IBLNavMiddleware::FavoriteInfo;
    // Before the start: the head unit's middleware, where the favourites go. The controller
    // listens to it from its start to its stop. Without it the favourites are only kept.
    void setNavMiddleware(mw::IBLNavMiddleware* middleware) { m_navMiddleware = middleware; }
    // The middleware has come up: it gets the favourites kept at the last scan.
    void onConnectOutside() override;

    // The sound file of a sound; empty for NONE and SIZEOF.
    std::string soundFilePath(Infos::DestinationMemorySound sound) const;
    // A hotspot at the first location, approached from the direction (or from anywhere).
    ::qz::sdk::com::quellor::pellium::warning::CustomHotspotData makeCustomHotspotData(
        const std::vector<::qz::sdk::com::quellor::pellium::deststorage::Location>& locations,
        std::uint16_t direction, bool directionValid, std::int32_t distance) const;
    // The favourites the last list of them gave, the first six with exactly one location.
    void sendFavoriteInfo(const std::vector<DestinationEntry>& entries);
    // The storage's cached entries that ask for it shown on the map.
    void displayIconsInMap(StorageId storage);

    // Where the vehicle is; stands in for the position controller's provider until that is
    // handed over. Without one the departure is 0, 0.
    using CurrentPositionSource = std::function<void(qz::nav::geo::GeoPos&)>;
    void setCurrentPositionSource(CurrentPositionSource source) { m_currentPosition = std::move(source); }

    // The location the user is entering; stands in for the location input controller until
    // that is handed over. False while there is none.
    using CurrentLocationSource = std::function<bool(common::BLLocation&)>;
    void setCurrentLocationSource(CurrentLocationSource source) { m_currentLocation = std::move(source); }

    // The route controller's calculated route; stands in for the route controller until that
    // is handed over. False while there is none.
    using CalculatedRouteSource = std::function<bool(common::BLRoute&)>;
    void setCalculatedRouteSource(CalculatedRouteSource source) { m_calculatedRoute = std::move(source); }

    // One waypoint as an engine location: its display text (else its coordinate as text), its
    // coordinate, its location data (else an address of the coordinate), its criterion and the
    // whole location as info blob.
    ::qz::sdk::com::quellor::pellium::deststorage::Location toEngineLocation(
        const common::BLRouteWaypoint& waypoint) const;

    // The location info blob the engine keeps beside a stored location: the whole BL location.
    void createLocationInfoBlob(const common::BLLocation& location, common::BLLocation::Bytes& out) const;
    // False, with the location untouched, for an empty blob or one that does not parse.
    bool getLocationfromLocationInfoBlob(const common::BLLocation::Bytes& blob,
                                         common::BLLocation& out) const;

    // An address location that holds only the coordinate, as engine location bytes.
    static void makeCoordinateLocationData(const qz::nav::geo::GeoPos& position,
                                           std::vector<std::uint8_t>& locationId);

    // Lifecycle.
    const char* getClientName() override { return CLIENT_NAME; }
    void onStart() override;
    void onStop(int emergency) override;
    void resetOperation(int32_t resetType) override;
    void executePersistSettings() override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // Deststorage replies.
    void onGetDestinationList(Ticket ticket, const std::vector<DestinationEntry>& entries) override;
    void onGetDestinationListError(Ticket ticket, const std::string& details) override;
    void onGetDestinationListNotProcessed(Ticket ticket) override;
    void onReplaceDestination(Ticket ticket, uint32_t destinationId, uint32_t elementCount) override;
    void onReplaceDestinationError(Ticket ticket, int32_t code) override;
    void onReplaceDestinationNotProcessed(Ticket ticket) override;
    void onAddDestination(Ticket ticket, uint32_t destinationId, uint32_t elementCount) override;
    void onAddDestinationError(Ticket ticket, int32_t code) override;
    void onAddDestinationNotProcessed(Ticket ticket) override;
    // The list stores of the trip history: only the counts follow.
    void onAddDestinationList(Ticket ticket, uint32_t destinationId, uint32_t elementCount) override;
    void onAddDestinationListError(Ticket ticket, int32_t code) override;
    void onAddDestinationListNotProcessed(Ticket ticket) override;
    void onFind(Ticket ticket, const std::vector<DestinationEntry>& entries) override;
    void onFindError(Ticket ticket) override;
    void onFindNotProcessed(Ticket ticket) override;
    void onFindByDestinationIdentifier(Ticket ticket,
                                       const std::vector<DestinationEntry>& entries) override;
    void onFindByDestinationIdentifierError(Ticket ticket) override;
    void onFindByDestinationIdentifierNotProcessed(Ticket ticket) override;
    void onRemoveDestination(Ticket ticket, uint32_t removedCount, uint32_t elementCount) override;
    void onRemoveDestinationError(Ticket ticket, int32_t code) override;
    void onRemoveDestinationNotProcessed(Ticket ticket) override;
    // Also the persistence listener's clear replies: the settings client's own go to it.
    void onClear(Ticket ticket) override;
    void onClearError(Ticket ticket) override;
    void onClearNotProcessed(Ticket ticket) override;

    // What the tests look at.
    std::int32_t getInitState() const { return m_initState; }
    std::uint32_t elementCount(StorageId storage) const;
    std::size_t customHotspotCount() const { return m_customHotspots.size(); }
    const std::vector<FavoriteInfo>& keptFavourites() const { return m_favouriteInfos; }
    const destinationmemory::LocalDestinationMemorySettings& settings() const {
        return m_localSettings;
    }

protected:
    void logNotServed(const char* line) override { m_logContext.debug("%s", line); }

private:
    // What a findByDestinationIdentifier request was made for. Each request carries its own
    // arguments, so overlapping requests never take each other's.
    struct RequestTicket {
        enum Kind {
            ENTRY_DETAILS,
            MODIFY_ENTRY_ATTRIBUTES,
            SET_ENTRY_POSITION,
            STORED_ROUTE_DETAILS,
            STORE_LOCATION
        } kind;
        DestinationMemoryId entryId = 0;
        Infos::DestinationAttributesInfo attributes;
        std::uint64_t position = 0;
        // The store in progress: where to, and what.
        StorageId storage = STORAGE_LAST;
        ::qz::sdk::com::quellor::pellium::deststorage::Location location;
    };

    struct StorageListState {
        bool requestPending = false;
        // The entries of the storage as last read (all windows of a scan).
        std::vector<DestinationEntry> entries;
    };

    // forScan: a window of the initial scan (its answer continues the scan while INIT).
    void requestDestinationList(StorageId storage, std::uint32_t offset, std::uint32_t length,
                                std::int32_t sortOrder, bool forScan = false);
    void requestScanWindow(StorageId storage, std::uint32_t offset);
    // Takes the oldest unanswered list request of the storage: true when it was the scan's and
    // the storages are still being read.
    bool answersScan(StorageId storage);
    const DestinationEntry* findCachedEntry(std::uint64_t id, StorageId& storage,
                                            std::uint32_t& destinationId);
    void scanStep(StorageId storage, const std::vector<DestinationEntry>& window);
    void prepareHmiList(StorageId storage, const std::vector<DestinationEntry>& entries);
    void listFailed(StorageId storage);
    void publishEmpty(StorageId storage);
    void refreshDestinationMemoryStatus();
    // forDetails: the EntryDetails value, else an item of a list; they differ in their lines.
    Infos::DestinationMemoryEntry toHmiEntry(const DestinationEntry& entry, bool forDetails) const;
    Infos::DestinationMemoryItem toHmiItem(const DestinationEntry& entry) const;
    // The route of a stored entry under the id given, one waypoint per location.
    Infos::DestinationMemoryRoute makeStoredRoute(DestinationMemoryId id, const DestinationEntry& entry) const;
    bool checkService() const;
    // The engine location of a trip point: coordinate, location id, the given name and the info
    // blob of the whole location.
    ::qz::sdk::com::quellor::pellium::deststorage::Location engineLocation(
        const common::BLLocation& location, const std::string& name) const;
    // The storage of an HMI category; false, with the warning, for a category without one.
    bool storageOfCategory(Infos::DestinationMemoryEntryCategory category, StorageId& storage) const;
    // Decodes an HMI id, with the error line of a refused one. Destination id 0 passes: the
    // operations that refuse it check it themselves.
    bool decodeStorage(DestinationMemoryId id, StorageId& storage, std::uint32_t& destinationId) const;
    // The id an HMI operation names an entry by, decoded with the lines of the entry operations;
    // destination id 0 passes.
    bool decodeEntryId(DestinationMemoryId id, StorageId& storage, std::uint32_t& destinationId) const;
    // The cached entry of the storage with that destination id; null, with the warning, while the
    // storage is being read again or when it holds none.
    const DestinationEntry* cachedEntry(StorageId storage, std::uint32_t destinationId);
    void requestRemoval(DestinationMemoryId id, StorageId storage, std::uint32_t destinationId);
    void storeEntry(const ::qz::sdk::com::quellor::pellium::deststorage::Location& location,
                    const std::string& name, StorageId storage);
    // The store of a BL location: its name from the POI name, the POI address, the description
    // or else the coordinate.
    void storeEntry(const common::BLLocation& location, StorageId storage);
    // Stored-route lines show destination ids in hex, the address book's in decimal.
    void findEntry(RequestTicket* ticket, StorageId storage, std::uint32_t destinationId, bool hexId = false);
    void onEntryDetailsFound(const std::vector<DestinationEntry>& entries);
    void onModifyEntryAttributesFound(const RequestTicket& ticket,
                                      const std::vector<DestinationEntry>& entries);
    void onSetEntryPositionFound(const RequestTicket& ticket,
                                 const std::vector<DestinationEntry>& entries);
    void onStoredRouteDetailsFound(const std::vector<DestinationEntry>& entries);
    // The calculated route's waypoints as engine locations; false, logging the line, without any.
    bool calculatedRouteLocations(
        std::vector<::qz::sdk::com::quellor::pellium::deststorage::Location>& locations,
        std::string& lastName, const char* noWaypointsLine);
    void publishStoredRouteStatus(Infos::StoreRouteStatus status, DestinationMemoryId id);
    void publishStoreError();
    // A failed store: its status for an address-book storage, for the others only a line.
    void publishStoreFailure(StorageId storage, Infos::StoreEntryStatus status);
    // The lines of an entry about to be added to the address book.
    void logNewEntry(const DestinationEntry& entry) const;
    void findFailed(Ticket ticket, const char* line);
    void initSoundFileMap();
    void publishAddressbookMediaPath();
    void clearCustomHotspots();
    void registerCustomHotspot(DestinationMemoryId id, CompactId token,
                               const ::qz::sdk::com::quellor::pellium::warning::CustomHotspotData& hotspot);
    // After a change of an entry's attributes: its hotspot follows its sound.
    void updateWarningInformation(const std::vector<DestinationEntry>& entries,
                                  const Infos::DestinationAttributesInfo& attributes);
    // The hotspots of removed entries or of a cleared storage go from the engine too.
    void removeCustomHotspotOf(DestinationMemoryId id);
    void removeCustomHotspotsOfStorage(StorageId storage);
    void forgetWarningId(std::uint64_t warningId);
    // The engine forgets these hotspots; registrations still in flight (0) are left to their
    // answer.
    void removeWarnings(std::vector<std::uint64_t> warningIds);
    void showMapIconList(const std::vector<DestinationEntry>& entries);
    // The icon's log line is indented under the scan's entry lines; a single change writes it
    // flush left.
    void showIcon(double latitude, double longitude, std::uint64_t id, std::uint32_t type,
                  const char* lead = "   ");
    void showFavoriteIcon(double latitude, double longitude, std::uint64_t id);
    void removeIcon(std::uint64_t id);
    void removeFavoriteIcon(std::uint64_t id);
    // The icon of a newly stored or relocated address-book entry, by its storage.
    void showAddressBookIcon(StorageId storage, double latitude, double longitude, std::uint64_t iconId);
    // Before a removal: the entry's icons leave the map.
    void removeIconsOf(StorageId storage, std::uint32_t destinationId);
    // The scan is over (read through, or broken off by a failed window).
    void scanEnded(bool readThrough);

    main::IInterfaceFactory* const m_interfaceFactory;
    IProxyConnector::Connector m_connector;
    std::int32_t m_initState = INIT;
    Deststorage* m_destStorageControl = nullptr;
    common::BLLogContext m_logContext;
    destinationmemory::LocalDestinationMemorySettings m_localSettings;
    std::map<StorageId, std::uint32_t> m_elementCounts;
    // The routes StoreRouteA asked the engine to store, in asking order, until each is
    // answered: a stored route is then cached at once, so that it can be calculated before
    // the HMI lists the stored routes again.
    std::deque<DestinationEntry> m_routesBeingStored;
    std::map<StorageId, StorageListState> m_storageCache;
    // The entry of the address-book store last sent to the engine, until its answer.
    DestinationEntry m_pendingEntry;
    // The scan's windows of the storage being read.
    std::vector<DestinationEntry> m_scanEntries;
    // Per storage, for each list request not answered yet in asking order, whether it is the
    // scan's. The engine answers a storage's requests in order; a list the HMI asks for while
    // the storages are being read is thus published, not counted into the scan.
    std::map<StorageId, std::deque<bool>> m_listRequests;
    // Removal requests in flight, by their CompactId token.
    std::map<CompactId, DestinationMemoryId> m_pendingRequests;
    std::uint64_t m_favouriteIconId = 0x100110;
    // The tickets of find requests still unanswered; freed with the controller.
    std::vector<std::unique_ptr<RequestTicket>> m_tickets;
    CurrentPositionSource m_currentPosition;
    CurrentLocationSource m_currentLocation;
    CalculatedRouteSource m_calculatedRoute;
    safety::IBLSafetyController* m_safetyController = nullptr;
    MapIcons m_mapIcons;
    mw::IBLNavMiddleware* m_navMiddleware = nullptr;
    std::map<Infos::DestinationMemorySound, std::string> m_soundFileMap;
    // The hotspot of each entry with a sound: its warning id, 0 until the engine has answered.
    std::map<DestinationMemoryId, std::uint64_t> m_customHotspots;
    std::map<std::uint64_t, DestinationMemoryId> m_customHotspotsByWarningId;
    // Registrations in flight, by their CompactId token; apart from the removals, whose tokens
    // are the same CompactIds.
    std::map<CompactId, DestinationMemoryId> m_pendingHotspots;
    // The favourites of the scan after each connection, for the middleware when it connects.
    std::vector<FavoriteInfo> m_favouriteInfos;
    bool m_NaviStartFavoriteInfos = false;
    // The warning registration was answered while the storages were being read.
    bool m_hotspotsAfterScan = false;
    std::vector<std::uint64_t> m_SumFavoriteIcons;
};

}  // namespace dm
}  // namespace mgr
}  // namespace bl
