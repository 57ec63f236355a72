#pragma once

// The VICS controller: Japanese VICS traffic information for the HMI. It serves
// TrafficInfoExtension (VICS settings, FM information areas, emergency messages, the traffic
// master switch) and part of Traffic (message details) for the main manager behind its proxy,
// follows the message list of the engine's shared traffic-message service, and keeps its settings
// across restarts ("bl_mgr_vics_settings").
//
// Everything runs on the main manager's agent: calls through the proxy, lifecycle hooks and the
// engine's events, which the listener adaptors pull there. No lock of its own.

#include "blpersistency/ILifecycleClientPersistence.h"
#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "idl/controller/navigation/TrafficControllerBase.h"
#include "idl/controller/navigation/TrafficInfoExtensionControllerBase.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "pellium/traffic/TIControl.h"
#include "pellium/traffic/TrafficMessages.h"
#include "pellium/vics/VicsControl.h"
#include "pellium/vics/VicsL1L2.h"
#include "proto/LocalVicsSettings.h"
#include "vics/VicsFrequencyDatabase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace tts {
class IBLTtsController;
}
namespace vics {

class BLVicsController;

namespace detail {
namespace pellium = ::qz::sdk::com::quellor::pellium;
typedef ILifecycleClientPersistence<
    BLVicsController,
    ::qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider,
    pellium::common::Persistence, proto::settings::vics::VicsControllerSettings>
    VicsSettingsClient;
typedef IListenerAdaptor::IListenerAdaptor<pellium::vics::VicsControl> VicsControlListener;
typedef IListenerAdaptor::IListenerAdaptor<pellium::vics::VicsL1L2> VicsL1L2Listener;
typedef IListenerAdaptor::IListenerAdaptor<pellium::traffic::TIControl> TIControlListener;
typedef IListenerAdaptor::IListenerAdaptor<pellium::traffic::TrafficMessages>
    TrafficMessagesListener;
}  // namespace detail

class BLVicsController
    : public ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtensionControllerBase,
      public ::qz::iface::mgr::com::quellor::navigation::TrafficControllerBase,
      public detail::VicsSettingsClient,
      public detail::VicsControlListener,
      public detail::VicsL1L2Listener,
      public detail::TIControlListener,
      public detail::TrafficMessagesListener,
      public IProxyConnector::IConnectorConsumer {
public:
    using TrafficInfoExtension = ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtension;
    using Traffic = ::qz::iface::mgr::com::quellor::navigation::Traffic;
    using VicsSettings =
        ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtensionSettings::VicsSettings;
    using EngineMessage = ::qz::sdk::com::quellor::pellium::traffic::Message;
    using ListHandle = ::qz::sdk::com::quellor::pellium::traffic::ListHandle;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    template <class Record>
    using Call = ::qz::comm::InterfaceBase::Call<Record>;

    static constexpr const char* CLIENT_NAME = "bl.mgr.vics.BLVicsController";

    // Map-view setting ids of the traffic layers, in the order they are sent.
    struct MapLayer {
        std::uint32_t id;
        bool on;
    };

    // Factory, lifecycle provider and TTS controller are borrowed and outlive the controller;
    // without a TTS controller emergency messages are published but not announced.
    BLVicsController(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory,
                     ILifecycleProvider* lifecycleProvider, tts::IBLTtsController* tts = nullptr);
    ~BLVicsController() override;
    BLVicsController(const BLVicsController&) = delete;
    BLVicsController& operator=(const BLVicsController&) = delete;

    // TrafficInfoExtension.
    void RequestHistory(Call<RequestHistoryRecord> call) override;
    void RequestEmergencyMessageHistoryList(Call<RequestEmergencyMessageHistoryListRecord> call) override;
    void UpdateVicsSettings(Call<UpdateVicsSettingsRecord> call) override;
    void RequestVicsFmInfoAreaList(Call<RequestVicsFmInfoAreaListRecord> call) override;
    void UpdateMasterSwitchTrafficSettings(Call<UpdateMasterSwitchTrafficSettingsRecord> call) override;
    void GetTrafficMasterSettingStatus(Call<GetTrafficMasterSettingStatusRecord> call) override;
    // Attributes without a value of this controller: the registration is kept, nothing pushed.
    void signInPageAvailable(Registration<PageAvailableRecord> registration) override;
    void signInTrafficDetourStatus(Registration<TrafficDetourStatusRecord> registration) override;

    // Traffic.
    void GetVersion(Call<Traffic::GetVersionRecord> call) override;
    void RequestTrafficMessageList(Call<RequestTrafficMessageListRecord> call) override;
    void RequestTrafficMessageListForRange(Call<RequestTrafficMessageListForRangeRecord> call) override;
    void RequestTrafficMessageDetails(Call<RequestTrafficMessageDetailsRecord> call) override;
    void ReleaseTrafficMessageDetails(Call<ReleaseTrafficMessageDetailsRecord> call) override;
    void ReleaseXUrgentTrafficMessage(Call<ReleaseXUrgentTrafficMessageRecord> call) override;
    void RequestTrafficIconSelectionList(Call<RequestTrafficIconSelectionListRecord> call) override;
    void SetTrafficMessageListCurrentVisualRange(
        Call<SetTrafficMessageListCurrentVisualRangeRecord> call) override;
    void SetTrafficMessageListCurrentFocusedElementIndex(
        Call<SetTrafficMessageListCurrentFocusedElementIndexRecord> call) override;
    void SetTrafficMessageUserRule(Call<SetTrafficMessageUserRuleRecord> call) override;
    void UpdateTrafficSettings(Call<UpdateTrafficSettingsRecord> call) override;
    void ApplyTrafficSettings(Call<ApplyTrafficSettingsRecord> call) override;
    void ReleaseAllTrafficMessageLists(Call<ReleaseAllTrafficMessageListsRecord> call) override;
    void DetourAllTrafficMessagesAlongRoute(Call<DetourAllTrafficMessagesAlongRouteRecord> call) override;
    void CancelDetourAllTrafficMessagesAlongRoute(
        Call<CancelDetourAllTrafficMessagesAlongRouteRecord> call) override;
    void RequestWeatherData(Call<RequestWeatherDataRecord> call) override;
    void ReleaseWeatherData(Call<ReleaseWeatherDataRecord> call) override;
    void UpdateLocationBasedServicesSettings(
        Call<UpdateLocationBasedServicesSettingsRecord> call) override;
    void signInTrafficMessageListInfos(Registration<TrafficMessageListInfosRecord> registration) override;
    void signInXUrgentTrafficMessageListInfos(
        Registration<XUrgentTrafficMessageListInfosRecord> registration) override;
    void signInTrafficSettings(Registration<TrafficSettingsRecord> registration) override;
    void signInWeatherDataInfos(Registration<WeatherDataInfosRecord> registration) override;
    void signInCountOfAllTrafficMessages(Registration<CountOfAllTrafficMessagesRecord> registration) override;
    void signInTrafficIconSelectionListInfo(
        Registration<TrafficIconSelectionListInfoRecord> registration) override;
    void signInLocationBasedServicesSettings(
        Registration<LocationBasedServicesSettingsRecord> registration) override;
    void signInWeatherDataReceptionState(Registration<WeatherDataReceptionStateRecord> registration) override;

    // For other controllers.
    void getVicsSettings(VicsSettings& settings) const;
    void setTrafficAnnouncementSettings(bool trafficAnnouncementsOn);
    // source: a VicsSource number.
    void setVicsSourceConnectionStatus(std::int32_t source, bool connected);

    // One engineering command line (the Engineering interface's debug command for this
    // controller). Runs only with the engineering switch of the configuration on.
    void executeDebugCommand(const std::string& line);

    // Lifecycle.
    const char* getClientName() override { return CLIENT_NAME; }
    void onStart() override;
    void onStop(int emergency) override;
    void applySettings(std::int32_t force) override;
    void resetOperation(std::int32_t resetType) override;
    void executePersistSettings() override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // TrafficMessages listener.
    void onCreateList(Ticket ticket, ListHandle handle) override;
    void onListUpdate(ListHandle handle, std::uint32_t count) override;
    void onListUpdateError(ListHandle handle) override;
    void onGetMessageIds(Ticket requestData, const std::vector<std::uint32_t>& ids) override;
    void onGetMessageIdsError(Ticket requestData) override;
    void onGetMessageIdsNotProcessed(Ticket requestData) override;
    void onGetMessages(Ticket requestData, const std::vector<EngineMessage>& messages) override;
    void onGetMessagesError(Ticket requestData) override;
    void onGetMessagesNotProcessed(Ticket requestData) override;

    // The traffic layers the settings give (all off with the master switch off); ids with an
    // invalid target road leave out the two road layers.
    static std::vector<MapLayer> mapLayers(const LocalVicsSettings& settings);
    // Where the layers go each time the settings are applied (the map views).
    void setMapLayerSink(std::function<void(const std::vector<MapLayer>&)> sink) {
        m_mapLayerSink = std::move(sink);
    }

    // What the tests look at.
    std::int32_t getOperationState() const { return m_operationState; }
    const LocalVicsSettings& localSettings() const { return m_localSettings; }
    bool settingsChanged() const { return m_settingsChanged; }
    ListHandle listHandle() const { return listHandle_; }
    const std::vector<MapLayer>& lastMapLayers() const { return m_lastMapLayers; }
    VicsFrequencyDatabase& frequencyDatabase() { return m_frequencyDb; }

protected:
    void logNotServed(const char* line) override { m_logContext.debug("%s", line); }

private:
    // A details request's id, handed to the engine as its request data.
    struct DetailsRequest {
        std::uint32_t id;
    };

    void publishVicsSettings();
    void sendMapLayers();
    void persistSettings();
    void publishPrefectureList();
    void parseTrafficMessage(const DetailsRequest& request, const std::vector<EngineMessage>& messages);
    void parseTrafficEmergencyMsgList(const std::vector<EngineMessage>& messages);
    void playVicsWideEmergencyAnnouncement(const std::string& kind);
    void releaseDetailsRequest(Ticket requestData);
    // The whole file, when it lies below the configured engineering folder and is small.
    bool readFileBelowDebugDirectory(const std::string& path, std::string& content);

    main::IInterfaceFactory* const m_interfaceFactory;
    tts::IBLTtsController* const m_tts;
    common::BLLogContext m_logContext;
    LocalVicsSettings m_localSettings;
    bool m_settingsChanged = true;
    bool m_firstApplyPending = true;
    std::vector<MapLayer> m_lastMapLayers;
    std::function<void(const std::vector<MapLayer>&)> m_mapLayerSink;

    ::qz::sdk::com::quellor::pellium::vics::VicsControl* m_pPelliumVicsControl = nullptr;
    ::qz::sdk::com::quellor::pellium::vics::VicsL1L2* m_pVicsL1L2 = nullptr;
    ::qz::sdk::com::quellor::pellium::traffic::TIControl* m_pTIControl = nullptr;
    ::qz::sdk::com::quellor::pellium::traffic::TrafficMessages* m_pTrafficMessages = nullptr;
    IProxyConnector::Connector m_connector;

    ListHandle listHandle_ = 0;
    ::qz::sdk::com::quellor::pellium::traffic::MessageIdsTicket m_messageIdsTicket;
    std::uint32_t m_requestTrafficMessageDetailsId = 0;
    // Details requests the engine still holds; released when answered, at stop or destruction.
    std::vector<DetailsRequest*> m_detailsRequests;
    std::vector<EngineMessage> m_lastEmergencyMessages;

    VicsFrequencyDatabase m_frequencyDb;
    bool m_useEnglishNames = false;
    std::map<std::string, std::uint32_t> m_warningNameCodes;
};

}  // namespace vics
}  // namespace mgr
}  // namespace bl
