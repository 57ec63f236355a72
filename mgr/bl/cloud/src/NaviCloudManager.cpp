/*
 * Ties the cloud calls, the lifecycle and the network manager together on one agent. start() reads
 * the current profile and registers as observer; onUpdate() then compares the lifecycle's profile
 * with m_profile and asks for a request when they differ. The up state comes from
 * onConnectionChanged(), not from start(), while stop() reports down itself. Incoming calls are
 * completed on the spot; the two token calls first hand their string to the network manager, which
 * uses the login token in later requests.
 */
#include "cloud/NaviCloudManager.h"

#include "cloud/NaviCloudNetworkManager.h"
#include "comm/Interface.h"
#include "common/BLLocation.h"
#include "common/LifecycleNumbers.h"
#include "destinationmemory/IBLDestinationMemory.h"

#include <typeinfo>

namespace bl {
namespace mgr {
namespace cloud {

// Any of the four pointers may be null; the steps that need a missing one are skipped. The
// configuration is not observed and m_profile stays 0 until start().
NaviCloudManager::NaviCloudManager(const qz::core::ResourcesBinder& binder,
                                   main::IInterfaceFactory* interfaceFactory,
                                   dm::IBLDestinationMemory* destinationMemory,
                                   ILifecycleProvider* lifecycleProvider,
                                   IBLConfigurationProvider* configurationProvider)
    : detail::StorageListener(binder),
      m_interfaceFactory(interfaceFactory),
      m_destinationMemory(destinationMemory),
      m_lifecycleProvider(lifecycleProvider),
      m_configurationProvider(configurationProvider),
      m_connector(this, binder.getAgent()),
      m_log(typeid(NaviCloudManager)) {
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    reportState(lcm::OPERATION_STATE_INITIAL);
    m_network.reset(new network::NaviCloudNetworkManager());
    // Read once here; onUpdate() does not refresh the fuel type.
    if (m_configurationProvider != nullptr) {
        m_network->setFuelType(m_configurationProvider->getVehicleFuelType());
    }
}

// Also covers a manager destroyed without stop(). The observer has to go before the members do,
// because onUpdate() uses m_network.
NaviCloudManager::~NaviCloudManager() {
    if (m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    m_connector.disconnect();
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

// Taken from the dynamic type: a call from the constructor yields this class's name, even for a
// derived object.
const char* NaviCloudManager::getClientName() { return typeid(*this).name(); }

void NaviCloudManager::reportState(std::int32_t state) {
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->setClientOperationState(getClientName(), state);
}

void NaviCloudManager::start() {
    m_log.debug("start");
    m_destStorage = m_interfaceFactory != nullptr ? m_interfaceFactory->getDeststorage() : nullptr;
    m_connector.addListener(m_destStorage, static_cast<detail::StorageListener*>(this));
    // Read before observing starts. With profile 2 active and m_profile still 0, the first notice
    // would otherwise look like a change from 0 to 2 and prepare a request.
    if (m_lifecycleProvider != nullptr) m_profile = m_lifecycleProvider->getUserProfile();
    if (m_configurationProvider != nullptr) {
        // Property 10 comes while the new profile is still pending; the applied configuration
        // (property 7) is announced once it counts.
        m_configurationProvider->registerObserver(
            this, {CONFIGURATION_PROPERTY_USER_PROFILE, CONFIGURATION_PROPERTY_CONFIGURATION_INFOS});
    }
    if (m_destStorage != nullptr) {
        m_destStorage->addListener(static_cast<detail::StorageListener*>(this));
    } else {
        m_log.error("no destination storage service: the manager stays down");
    }
    // Comes last, when the listeners are in place.
    m_connector.connect();
}

// The observer goes first, so no profile change can prepare a request during the rest. The storage
// pointer is cleared after its listener is removed, which also lets a second stop() skip that
// step.
void NaviCloudManager::stop(int emergency) {
    m_log.debug("stop (emergency %d)", emergency);
    if (m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    if (m_destStorage != nullptr) {
        m_destStorage->removeListener(static_cast<detail::StorageListener*>(this));
    }
    m_connector.disconnect();
    m_destStorage = nullptr;
    reportState(lcm::OPERATION_STATE_DOWN);
}

void NaviCloudManager::onConnectionChanged(bool allConnected) {
    m_log.debug("onConnectionChanged: %d", allConnected ? 1 : 0);
    // A lost connection is logged but changes no reported state.
    if (allConnected) reportState(lcm::OPERATION_STATE_UP);
}

// One switch brings two notices but one request. From 2 to 3, the pending notice still reads 2 and
// returns; the applied one reads 3, stores it and asks.
void NaviCloudManager::onUpdate(const TConfigurationPropertyIds& propertyId) {
    if (propertyId != CONFIGURATION_PROPERTY_USER_PROFILE &&
        propertyId != CONFIGURATION_PROPERTY_CONFIGURATION_INFOS) {
        return;
    }
    if (m_lifecycleProvider == nullptr) return;
    const std::int32_t profile = m_lifecycleProvider->getUserProfile();
    if (profile == m_profile) return;
    m_log.debug("user profile %d -> %d: the profile is asked for", m_profile, profile);
    m_profile = profile;
    m_network->requestUserProfile();
}

void NaviCloudManager::storeCloudDestinations() {
    if (m_destinationMemory == nullptr) return;
    const std::vector<network::CloudDestination> home = m_network->getHomeDestinations();
    if (!home.empty()) {
        m_destinationMemory->storeHomeDestination(
            common::BLLocation(home.front().name, home.front().latitude, home.front().longitude));
    }
    // The getter returns a copy, which lives until the loop ends. Nothing marks entries as stored,
    // so another call stores them again.
    for (const network::CloudDestination& favourite : m_network->getFavouriteDestinations()) {
        m_destinationMemory->storeFavouriteDestination(
            common::BLLocation(favourite.name, favourite.latitude, favourite.longitude));
    }
}

void NaviCloudManager::RequestFuelPrices(Call<RequestFuelPricesRecord> call) {
    m_log.debug("receive RequestFuelPrices call");
    qz::comm::succeedCallNoResult(call);
}

void NaviCloudManager::RequestFuelPricesPOI(Call<RequestFuelPricesPOIRecord> call) {
    m_log.debug("receive RequestFuelPricesPOI call");
    // The default-constructed result replaces whatever the caller left in the record.
    qz::comm::succeedCall(call, RequestFuelPricesPOIRecord::result_type());
}

void NaviCloudManager::RequestUserprofileFromCloud(Call<RequestUserprofileFromCloudRecord> call) {
    m_log.debug("receive RequestUserprofileFromCloud call");
    qz::comm::succeedCallNoResult(call);
}

void NaviCloudManager::UpdateUserProfileToCloud(Call<UpdateUserProfileToCloudRecord> call) {
    m_log.debug("receive UpdateUserProfileToCloud call");
    qz::comm::succeedCallNoResult(call);
}

// The tokens are secrets: only that they came is logged.
void NaviCloudManager::SetUserVehicleNumber(Call<SetUserVehicleNumberRecord> call) {
    m_log.debug("receive SetUserVehicleNumber call");
    // Kept before the call is completed, so a profile request made after the answer already
    // carries it. The answer is the same when the value is refused.
    m_network->setAuthentication(call->m_Argument.tokeninfo);
    qz::comm::succeedCallNoResult(call);
}

void NaviCloudManager::SetVehicleAuthToken(Call<SetVehicleAuthTokenRecord> call) {
    m_log.debug("receive SetVehicleAuthToken call");
    m_network->setVehicleToken(call->m_Argument.token);
    qz::comm::succeedCallNoResult(call);
}

}  // namespace cloud
}  // namespace mgr
}  // namespace bl
