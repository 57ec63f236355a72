#pragma once

// The navigation-cloud manager: serves NaviCloud for the main manager (behind its proxy). Every
// operation is answered at once with a result; the user's login token and the vehicle's token
// are kept for the cloud requests, and a change of the active user profile makes the network
// manager prepare the user-profile request. Nothing reaches the cloud (see
// NaviCloudNetworkManager), so no answer ever comes back to the HMI.
//
// A lifecycle client, up once the engine's destination storage is available, and an observer
// of the user profile. Everything runs on the main manager's agent.

#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "idl/controller/navigation/NaviCloudControllerBase.h"
#include "lifecycle/IBLConfigurationProvider.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "pellium/deststorage/Deststorage.h"

#include <cstdint>
#include <memory>

namespace bl {
namespace mgr {
namespace dm {
class IBLDestinationMemory;
}  // namespace dm
namespace cloud {
namespace network {
class NaviCloudNetworkManager;
}  // namespace network

namespace detail {
typedef IListenerAdaptor::IListenerAdaptor<
    ::qz::sdk::com::quellor::pellium::deststorage::Deststorage>
    StorageListener;
}  // namespace detail

class NaviCloudManager : public ::qz::iface::mgr::com::quellor::navigation::NaviCloudControllerBase,
                         public detail::StorageListener,
                         public IProxyConnector::IConnectorConsumer,
                         public ILifecycleClient,
                         public IBLConfigurationObserver {
public:
    // Nothing is owned but the network manager; the others outlive the manager.
    NaviCloudManager(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* interfaceFactory,
                     dm::IBLDestinationMemory* destinationMemory, ILifecycleProvider* lifecycleProvider,
                     IBLConfigurationProvider* configurationProvider);
    ~NaviCloudManager();
    NaviCloudManager(const NaviCloudManager&) = delete;
    NaviCloudManager& operator=(const NaviCloudManager&) = delete;

    // NaviCloud.
    void RequestFuelPrices(Call<RequestFuelPricesRecord> call) override;
    void RequestFuelPricesPOI(Call<RequestFuelPricesPOIRecord> call) override;
    void RequestUserprofileFromCloud(Call<RequestUserprofileFromCloudRecord> call) override;
    void UpdateUserProfileToCloud(Call<UpdateUserProfileToCloudRecord> call) override;
    void SetUserVehicleNumber(Call<SetUserVehicleNumberRecord> call) override;
    void SetVehicleAuthToken(Call<SetVehicleAuthTokenRecord> call) override;

    void onConnectionChanged(bool allConnected) override;
    const char* getClientName() override;
    void start() override;
    void stop(int emergency) override;
    void onUpdate(const TConfigurationPropertyIds& propertyId) override;

    // The home and favourite destinations the network manager holds into the destination
    // memory: the first home entry, then every favourite in order.
    void storeCloudDestinations();

    network::NaviCloudNetworkManager& network() { return *m_network; }
    std::int32_t heldProfile() const { return m_profile; }

protected:
    void logNotServed(const char* line) override { m_log.debug("%s", line); }

private:
    void reportState(std::int32_t state);

    main::IInterfaceFactory* const m_interfaceFactory;
    dm::IBLDestinationMemory* const m_destinationMemory;
    ILifecycleProvider* const m_lifecycleProvider;
    IBLConfigurationProvider* const m_configurationProvider;
    IProxyConnector::Connector m_connector;
    ::qz::sdk::com::quellor::pellium::deststorage::Deststorage* m_destStorage = nullptr;
    std::int32_t m_profile = 0;
    common::BLLogContext m_log;
    std::unique_ptr<network::NaviCloudNetworkManager> m_network;
};

}  // namespace cloud
}  // namespace mgr
}  // namespace bl
