#pragma once

// The VICS controller: Japanese VICS traffic information for the HMI. It serves
// TrafficInfoExtension (VICS pages and their history, page audio, VICS settings, FM information
// areas, emergency messages, the source connection, the traffic master switch) and part of
// Traffic (message details, reception status) for the main manager behind its proxy, follows the
// message list of the engine's shared traffic-message service, and keeps its settings across
// restarts ("bl_mgr_vics_settings").
//
// The head unit's FM multiplex tuner is reached through the host's ExtHall: the controller sends
// it the stations of the current (or chosen) prefecture and the region, and hands the DARC
// blocks it receives to the engine. Infrared beacons and ETC 2.0 reach the controller from other
// controllers; watchdog timers close their data phases.
//
// Everything runs on the main manager's agent: calls through the proxy, lifecycle hooks, the
// engine's events (which the listener adaptors pull there), ExtHall answers, timers and observer
// notifications. No lock of its own.

#include "blpersistency/ILifecycleClientPersistence.h"
#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "idl/mgr/navigation/Engineering.h"
#include "idl/mgr/navigation/ExtHall.h"
#include "lifecycle/IBLConfigurationProvider.h"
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
#include "pos/IBLPositionProvider.h"
#include "pos/ITimeProvider.h"
#include "proto/LocalVicsSettings.h"
#include "timer/TimerMgr.h"
#include "tts/IBLTtsController.h"
#include "vics/IBLVicsController.h"
#include "vics/VicsFrequencyDatabase.h"
#include "vics/VicsPageHandler.h"
#include "vics/VicsTypeConverter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace vics {

namespace pellium = ::qz::sdk::com::quellor::pellium;
class BLVicsController;

namespace detail {
namespace pellium = ::qz::sdk::com::quellor::pellium;
typedef ILifecycleClientPersistence<
    BLVicsController,
    ::qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider,
    pellium::common::Persistence, proto::settings::vics::VicsControllerSettings>
    VicsSettingsClient;
typedef IListenerAdaptor::EngineListeners<pellium::vics::VicsControl,
                                          pellium::vics::VicsL1L2,
                                          pellium::traffic::TIControl,
                                          pellium::traffic::TrafficMessages>
    EngineListeners;
}  // namespace detail

// The other controllers the VICS controller reads or tells; each borrowed, may be null.
struct VicsNeighbours {
    ITimeProvider* time = nullptr;
    pos::IBLPositionProvider* position = nullptr;
    IBLConfigurationProvider* configuration = nullptr;
    // The safety settings' DSSSIRBeaconInformationEnabled.
    std::function<bool()> dsssIrBeaconInformationEnabled;
};

class BLVicsController
    : public qz::comm::Callback<BLVicsController, qz::core::ResourcesBinder>,
      public ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtensionControllerBase,
      public ::qz::iface::mgr::com::quellor::navigation::TrafficControllerBase,
      public IBLVicsController,
      public detail::VicsSettingsClient,
      public detail::EngineListeners,
      public tts::IBLTtsController::IListener,
      public IProxyConnector::IConnectorConsumer,
      public pos::IBLPositionObserver,
      public IBLConfigurationObserver {
public:
    using TrafficInfoExtension = ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtension;
    using Traffic = ::qz::iface::mgr::com::quellor::navigation::Traffic;
    using VicsSettings = IBLVicsController::VicsSettings;
    using EngineMessage = ::qz::sdk::com::quellor::pellium::traffic::Message;
    using ListHandle = ::qz::sdk::com::quellor::pellium::traffic::ListHandle;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    template <class Record>
    using Call = ::qz::comm::InterfaceBase::Call<Record>;
    using ExtHall = ::qz::iface::mgr::com::quellor::navigation::ExtHall;
    using TimerMgr = ::qz::iface::mgr::system::timer::TimerMgr;
    using TimerSubscription = Subscription<TimerMgr::TimerAttribute>;
    using DarcSubscription = Subscription<ExtHall::NaviSignalVicsDarcDataAttribute>;
    using TunerStatusSubscription = Subscription<ExtHall::NaviSignalVicsTunerServerStatusAttribute>;
    using StationListRequest = Request<ExtHall::NaviMethUpdateVicsStationListOperation>;
    using RegionRequest = Request<ExtHall::NaviMethUpdateCurrentRegionOperation>;
    using SelectPage = ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtensionTypes::SelectPage;
    using VicsPage = ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtensionTypes::VicsPage;

    typedef VicsNeighbours Neighbours;

    // Watchdog periods in seconds.
    static constexpr std::uint32_t RECEPTION_STATE_SECONDS = 600;
    static constexpr std::uint32_t IR_BEACON_SECONDS = 60;
    static constexpr std::uint32_t ETC_PUSH_SECONDS = 4;

    static constexpr const char* CLIENT_NAME = "bl.mgr.vics.BLVicsController";

    // Map-view setting ids of the traffic layers, in the order they are sent.
    struct MapLayer {
        std::uint32_t id;
        bool on;
    };

    // Factory, lifecycle provider and TTS controller are borrowed and outlive the controller;
    // without a TTS controller emergency messages are published but not announced.
    BLVicsController(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory,
                     ILifecycleProvider* lifecycleProvider, tts::IBLTtsController* tts = nullptr,
                     const Neighbours& neighbours = Neighbours());
    ~BLVicsController() override;
    BLVicsController(const BLVicsController&) = delete;
    BLVicsController& operator=(const BLVicsController&) = delete;

    // The host's HALL services (the FM multiplex tuner); subscribes whenever they connect.
    void setExtHallProxy(const qz::comm::DynamicProxy<ExtHall>& proxy);
    // Ends the tuner subscriptions while the host's agents still run (the system has stopped).
    void disconnectHost();
    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);

    // TrafficInfoExtension.
    void RequestHistory(Call<RequestHistoryRecord> call) override;
    void RequestPage(Call<RequestPageRecord> call) override;
    void PlayPageAudio(Call<PlayPageAudioRecord> call) override;
    void StopPageAudio(Call<StopPageAudioRecord> call) override;
    void RequestEmergencyMessageHistoryList(Call<RequestEmergencyMessageHistoryListRecord> call) override;
    void UpdateVicsSettings(Call<UpdateVicsSettingsRecord> call) override;
    void RequestVicsFmInfoAreaList(Call<RequestVicsFmInfoAreaListRecord> call) override;
    void UpdateMasterSwitchTrafficSettings(Call<UpdateMasterSwitchTrafficSettingsRecord> call) override;
    void GetTrafficMasterSettingStatus(Call<GetTrafficMasterSettingStatusRecord> call) override;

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

    // IBLVicsController.
    void forwardToVicsControl(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) override;
    void setEtcConnectionStatus(bool connected) override;
    void setEtcPushDataReceived(const std::vector<std::uint8_t>& data) override;
    void clearEtcMemory(std::uint32_t value) override;
    void getVicsSettings(VicsSettings& settings) const override;
    void setTrafficAnnouncementSettings(bool trafficAnnouncementsOn) override;
    void setIRConnectionStatus(bool connected) override;
    void setVicsSourceConnectionStatus(std::int32_t source, bool connected) override;

    // Whether this controller serves the traffic interfaces ([main] traffic_source = vics). When
    // it does not, the engine's shared message list holds the online traffic's messages, which
    // are no wide-area emergency messages: their updates are neither published nor announced.
    void setServesTraffic(bool serves) { m_servesTraffic = serves; }

    // The Engineering interface's debug command for this controller, handed on by the
    // engineering proxy: its command line runs only with the engineering switch of the
    // configuration on; the call is always answered with an empty result.
    using DebugCommandRecord =
        ::qz::iface::mgr::com::quellor::navigation::Engineering::ExecuteDebugCommandRecord;
    void ExecuteDebugCommand(Call<DebugCommandRecord> call);

    // Lifecycle.
    const char* getClientName() override { return CLIENT_NAME; }
    void onStart() override;
    void onStop(int emergency) override;
    void applySettings(std::int32_t force) override;
    void resetOperation(std::int32_t resetType) override;
    void executePersistSettings() override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // Observers: the current sub-country, the language.
    void onUpdate(const pos::TPositionPropertyIds& propertyId) override;
    void onUpdate(const TConfigurationPropertyIds& propertyId) override;

    // TTS: the end of the page audio.
    void onAnnouncementStatus(std::uint32_t handle, const tts::NaviAnnouncementStatus& status) override;

    // ExtHall answers and pushes.
    void onResult(StationListRequest& request, const ExtHall::NaviMethUpdateVicsStationListRes& result);
    void onError(StationListRequest& request);
    void onNotProcessed(StationListRequest& request);
    void onResult(RegionRequest& request, const ExtHall::NaviMethUpdateCurrentRegionRes& result);
    void onError(RegionRequest& request);
    void onNotProcessed(RegionRequest& request);
    void onStatus(DarcSubscription& subscription, const ExtHall::NaviSignalVicsDarcDataStatus& value);
    void onCancel(DarcSubscription& subscription);
    void onStatus(TunerStatusSubscription& subscription,
                  const ExtHall::NaviSignalVicsTunerServerStatusStatus& value);
    void onCancel(TunerStatusSubscription& subscription);
    // Timers.
    void onStatus(TimerSubscription& timer, const ::qz::iface::mgr::system::timer::TimerStatus& status);
    void onCancel(TimerSubscription& timer);

    // VicsControl listener.
    void onUpdateFMStation(const std::vector<pellium::vics::FMStation>& stations) override;
    void onUpdateFMStationError() override;
    void onStartUpdateLBData(Ticket ticket) override;
    void onStartUpdateLBDataError(Ticket ticket) override;
    void onStartUpdateLBDataNotProcessed(Ticket ticket) override;
    void onUpdateLBData(Ticket ticket) override;
    void onUpdateLBDataError(Ticket ticket) override;
    void onUpdateLBDataNotProcessed(Ticket ticket) override;
    void onStopUpdateLBData(Ticket ticket) override;
    void onStopUpdateLBDataError(Ticket ticket) override;
    void onStopUpdateLBDataNotProcessed(Ticket ticket) override;
    void onResetUplinkDataIr(Ticket ticket) override;
    void onResetUplinkDataIrError(Ticket ticket) override;
    void onResetUplinkDataIrNotProcessed(Ticket ticket) override;

    // VicsL1L2 listener.
    void onGetPage(Ticket ticket, const pellium::vics::PageContent& content) override;
    void onGetPageError(Ticket ticket, std::int32_t errorCode) override;
    void onGetPageNotProcessed(Ticket ticket) override;
    void onGetHistory(Ticket ticket, const std::vector<pellium::vics::HistoryEntry>& history) override;
    void onGetHistoryError(Ticket ticket) override;
    void onGetHistoryNotProcessed(Ticket ticket) override;
    void onPageAvailable(const std::vector<pellium::vics::PageEntry>& pages) override;
    void onPageAvailableError() override;
    void onPagesCompleted(std::int32_t source) override;
    void onPagesCompletedError() override;
    void onUnitTravelTimeContainer(std::int32_t source, std::int64_t receptionTime,
                                   const std::vector<pellium::vics::RequiredTimeEntry>& entries) override;
    void onUnitTravelTimeContainerError() override;
    void onVicsL1L2Status(const std::map<std::int32_t, pellium::vics::SourceStatus>& status) override;
    void onVicsL1L2StatusError() override;

    // TIControl listener.
    void onTrafficDataSourceKindState(
        const std::map<std::int32_t, pellium::traffic::SourceKindState>& states) override;
    void onTrafficDataSourceKindStateError() override;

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
    const std::vector<std::uint32_t>& currentFrequencies() const { return m_currentFrequencies; }
    bool timerRunning(const char* name) const;
    const VicsPage& currentPage() const { return m_currentPage; }
    const VicsPageHandler& pageHandler() const { return m_pageHandler; }

    // The travel time of a required-time row as the page shows it; -1 is unknown.
    static std::string travelTimeText(std::int32_t hours, std::int32_t minutes);

protected:
    void logNotServed(const char* line) override { m_logContext.debug("%s", line); }

private:
    // False, with a DEBUG line, while the shared message list is the online traffic's.
    bool emergencyListsWanted() const;
    struct RequiredTimes {
        std::vector<pellium::vics::RequiredTimeEntry> entries;
        std::int64_t receptionTime = 0;
    };
    // One named watchdog timer.
    struct Timer {
        const char* startName;
        const char* stopName;
        const char* cancelText;
        std::uint32_t seconds;
        TimerSubscription* subscription = nullptr;
    };

    // A details request's id, handed to the engine as its request data.
    struct DetailsRequest {
        std::uint32_t id;
    };

    void publishVicsSettings();
    void sendMapLayers();
    void persistSettings();
    void publishPrefectureList();
    void onExtHallProxyConnect(bool connected);
    void signOutTuner();
    void getStationInfoFromPrefectureName(const std::string& key, std::vector<std::uint32_t>& stations,
                                          std::uint32_t& region);
    void sendFrequencyList(const std::vector<std::uint32_t>& stations);
    void sendManualFrequencyList();
    void sendCurrentRegion(std::uint32_t region);
    void updateVicsReceptionStatus();
    void startTimer(Timer& timer);
    void stopTimer(Timer& timer);
    Timer* timerOf(const TimerSubscription& subscription);
    bool setRequiredTimePageInfo(const SelectPage& page);
    void playPageSound(std::int32_t kind);
    void requestPageHistory();
    void publishCurrentPage();
    void loadTrafficIconTable();
    void parseTrafficMessage(const DetailsRequest& request, const std::vector<EngineMessage>& messages);
    void parseTrafficEmergencyMsgList(const std::vector<EngineMessage>& messages);
    void playVicsWideEmergencyAnnouncement(const std::string& kind);
    void releaseDetailsRequest(Ticket requestData);
    // The path with links and ".." resolved, when it names a regular file below the configured
    // engineering folder.
    bool debugFileBelowFolder(const std::string& path, std::string& resolved);
    // The whole file, when it lies below the configured engineering folder and is small.
    bool readFileBelowDebugDirectory(const std::string& path, std::string& content);
    // Runs one engineering command line.
    void runDebugCommand(const std::string& line);

    main::IInterfaceFactory* const m_interfaceFactory;
    tts::IBLTtsController* const m_tts;
    const Neighbours m_neighbours;
    common::BLLogContext m_logContext;
    VicsTypeConverter m_typeConverter;
    VicsPageHandler m_pageHandler;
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

    // The FM multiplex tuner.
    qz::comm::DynamicProxy<ExtHall> m_extHallProxy;
    DarcSubscription* m_darcDataSubscription = nullptr;
    TunerStatusSubscription* m_tunerServerStatusSubscription = nullptr;
    std::string m_currentSubcountry = "Uninitialized";
    std::vector<std::uint32_t> m_currentFrequencies;
    bool m_appliedAreaAuto = true;
    std::int32_t m_appliedAreaIndex = 0;

    // Beacons, ETC 2.0 and the reception status.
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    Timer m_receptionStateTimer{"reception state check timer", "reception state check timer",
                                "TimerSubscription onCancel:receptionStateCheck",
                                RECEPTION_STATE_SECONDS};
    Timer m_irBeaconTimer{"timeOut Check IR Beacon", "timeOut Check IR Beacon",
                          "TimerSubscription onCancel:timeOutCheckIRBeacon", IR_BEACON_SECONDS};
    Timer m_etcTimer{"timeOut Check Push Data", "timeOut Check Etc20",
                     "TimerSubscription onCancel:timeOutCheckEtc20", ETC_PUSH_SECONDS};
    bool m_isInEtcArea = false;
    std::int64_t m_l1l2ReceptionTime = 0;
    std::int64_t m_tiReceptionTime = 0;
    std::int64_t m_lastReceptionTime = 0;

    // Pages.
    VicsPage m_currentPage;
    std::uint32_t m_pageAnnouncementHandle = 0;
    std::vector<SelectPage> m_fmPendingPages;
    std::vector<SelectPage> m_beaconPendingPages;
    std::vector<SelectPage> m_dsrcPendingPages;
    std::vector<SelectPage> m_pageHistory;
    RequiredTimes m_fmRequiredTimes;
    RequiredTimes m_beaconRequiredTimes;
    std::map<std::int32_t, std::string> m_fmStatusTexts;
    bool m_ttsListening = false;
    bool m_observing = false;
    bool m_servesTraffic = true;
    // The traffic-event icon table: icon file by icon-set id, read once at start.
    std::map<std::uint32_t, std::string> m_trafficIconPaths;
    std::string m_trafficIconBasePath;
    // Last: ends first, so that a late availability job finds the controller gone.
    ::qz::core::LifetimeToken m_lifetime;
};

}  // namespace vics
}  // namespace mgr
}  // namespace bl
