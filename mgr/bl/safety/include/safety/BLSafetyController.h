#pragma once

// The safety controller: serves SafetyExtension for the main manager (behind its proxy). It
// keeps and persists the safety settings and publishes them, the set of active safe-driving
// events and the traffic camera warned about; it runs the wrong-way detection on the engine's
// position statuses with its repeated warning sound, and the speed-limit reminder on the
// position controller's speed and road class. Switching a warning off is the HMI's to ask; every
// such request is logged.
//
// Everything runs on the main manager's agent: calls through the proxy, lifecycle hooks, the
// engine's events (pulled there by the listener adaptors) and the timers' values.

#include "blpersistency/ILifecycleClientPersistence.h"
#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "idl/controller/navigation/SafetyExtensionControllerBase.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "idl/mgr/navigation/Engineering.h"
#include "idl/mgr/navigation/ExtCanMsgService.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "pellium/pos/Positioning.h"
#include "pellium/roadbook/Roadbook.h"
#include "pellium/vics/DSSSService.h"
#include "pellium/warning/Warning.h"
#include "proto/LocalSafetySettings.h"
#include "route/IRouteCtrlClient.h"
#include "safety/IBLSafetyController.h"
#include "safety/ICustomHotspotClient.h"
#include "safety/BLWarningHandler.h"
#include "safety/SpeedWarningHandler.h"
#include "safety/WrongWayDetection.h"
#include "timer/TimerMgr.h"
#include "tts/IBLTtsController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace safety {

class BLSafetyController;

namespace detail {
namespace pellium = ::qz::sdk::com::quellor::pellium;
typedef ILifecycleClientPersistence<
    BLSafetyController,
    ::qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider,
    pellium::common::Persistence, proto::settings::safety::SafetyControllerSettings>
    SettingsClient;
typedef IListenerAdaptor::EngineListeners<pellium::pos::Positioning,
                                          pellium::warning::Warning,
                                          pellium::roadbook::Roadbook,
                                          pellium::vics::DSSSService>
    EngineListeners;
}  // namespace detail

class BLSafetyController
    : public ::qz::iface::mgr::com::quellor::navigation::SafetyExtensionControllerBase,
      public qz::comm::Callback<BLSafetyController, qz::core::ResourcesBinder>,
      public IBLSafetyController,
      public guidance::IGuidanceCtrlClient,
      public route::IRouteCtrlClient,
      public detail::SettingsClient,
      public detail::EngineListeners,
      public tts::IBLTtsController::IListener,
      public IProxyConnector::IConnectorConsumer {
public:
    using SafetyExtension = ::qz::iface::mgr::com::quellor::navigation::SafetyExtension;
    using Settings = ::qz::iface::mgr::com::quellor::navigation::SafetyExtensionTypes::SafetyExtensionSettings;
    using PosStatus = ::qz::sdk::com::quellor::pellium::pos::PosStatus;
    using TimerMgr = ::qz::iface::mgr::system::timer::TimerMgr;
    typedef qz::comm::Callback<BLSafetyController, qz::core::ResourcesBinder>::Subscription<
        TimerMgr::TimerAttribute>
        RepetitionTimer;
    using ExtCanMsgService = ::qz::iface::mgr::com::quellor::navigation::ExtCanMsgService;
    typedef qz::comm::Callback<BLSafetyController, qz::core::ResourcesBinder>::Subscription<
        ExtCanMsgService::NaviSignalBrakeLampStatusAttribute>
        BrakeLampSubscription;

    static constexpr const char* CLIENT_NAME = "bl.mgr.safety.BLSafetyController";

    // The borrowed collaborators outlive the controller (the main manager owns them); the TTS
    // controller may be null (nothing is spoken). The clock is the speed-limit reminder's.
    BLSafetyController(const qz::core::ResourcesBinder& binder,
                       main::IInterfaceFactory* interfaceFactory, tts::IBLTtsController* tts,
                       ILifecycleProvider* lifecycleProvider,
                       std::function<std::uint64_t()> clock = nullptr);
    ~BLSafetyController() override;
    BLSafetyController(const BLSafetyController&) = delete;
    BLSafetyController& operator=(const BLSafetyController&) = delete;

    // SafetyExtension.
    void ClearSafeDrivingEventFlag(Call<ClearSafeDrivingEventFlagRecord> call) override;
    void ClearSafeDrivingEventFlags(Call<ClearSafeDrivingEventFlagsRecord> call) override;
    void UpdateSettings(Call<UpdateSettingsRecord> call) override;
    void SetDangerWarningOnOrOff(Call<SetDangerWarningOnOrOffRecord> call) override;
    void SetSafetyAlertsOnOrOff(Call<SetSafetyAlertsOnOrOffRecord> call) override;

    // Called by the main manager before the start: whose guidance state the engine warnings
    // follow, and where their icons go. The controller is a client of the guidance and the
    // route controller while it runs; both may stay unset.
    void setGuidanceController(guidance::IBLGuidanceController* guidance) {
        m_guidance = guidance;
        m_warningHandler.setGuidanceController(guidance);
    }
    void setRouteController(route::IBLRouteController* route) { m_route = route; }
    // The end of a demo drive clears the warnings; the speed-limit reminder checks the
    // position controller's speed on its road, and pauses during a demo drive.
    void setPositionController(pos::IBLPositionController* position, pos::IBLPositionProvider* provider) {
        m_warningHandler.setPositionController(position);
        m_speedWarning.setPosition(provider, position);
    }
    void setWarningIconSink(BLWarningHandler::IconSink sink) {
        m_warningHandler.setIconSink(std::move(sink));
    }

    // Called by the main manager at its start.
    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    // The host's CAN messages, from the main manager's resource connection: the brake lamp.
    void setProxy(const qz::comm::DynamicProxy<ExtCanMsgService>& proxy);
    // Ends the CAN subscription while the host's agents still run (the system has stopped);
    // setProxy subscribes anew. Without it the subscription and this controller would keep each
    // other alive past the shutdown.
    void disconnectHost();

    // IBLSafetyController.
    void startWrongWayWarning() override;
    void stopWrongWayWarning() override;
    void setWrongWayDrivingFlag() override;
    void clearWrongWayDrivingFlag() override;
    void resetWrongWayActive() override { m_wrongWayActive = false; }
    LocalSafetySettings::SafetySettings getSafetySettings() override {
        return m_localSettings.safetySettings;
    }
    void registerWarning() override;
    void addCustomHotspot(const detail::pellium::warning::CustomHotspotData& hotspot,
                          std::uint32_t token) override;
    void updateCustomHotspot(std::uint64_t warningId,
                             const detail::pellium::warning::CustomHotspotData& hotspot,
                             int token) override;
    void removeCustomHotspot(const std::vector<std::uint64_t>& warningIds, int token) override;
    // Before the start: who gets the answers of the registration and the hotspots.
    void setCustomHotspotClient(ICustomHotspotClient* client) { m_hotspotClient = client; }

    // The engine's answers to the warning registration and the hotspot requests.
    void onRegister(detail::pellium::Ticket ticket, std::int32_t registrationId) override;
    void onRegisterError(detail::pellium::Ticket ticket) override;
    void onRegisterNotProcessed(detail::pellium::Ticket ticket) override;
    void onAddCustomHotspot(detail::pellium::Ticket ticket, std::uint64_t warningId) override;
    void onAddCustomHotspotError(detail::pellium::Ticket ticket) override;
    void onAddCustomHotspotNotProcessed(detail::pellium::Ticket ticket) override;
    void onUpdateCustomHotspot(detail::pellium::Ticket ticket) override;
    void onUpdateCustomHotspotError(detail::pellium::Ticket ticket) override;
    void onUpdateCustomHotspotNotProcessed(detail::pellium::Ticket ticket) override;
    void onRemoveCustomHotspots(detail::pellium::Ticket ticket) override;
    void onRemoveCustomHotspotsError(detail::pellium::Ticket ticket) override;
    void onRemoveCustomHotspotsNotProcessed(detail::pellium::Ticket ticket) override;

    // Driving safety support information ahead (the engine's DSSS service states): the
    // nearest state's kinds become safe-driving events and are announced.
    using DsssServiceState = detail::pellium::vics::ServiceState;
    void onServiceAvailable(const std::vector<DsssServiceState>& states) override;
    void onServiceAvailableError() override;
    void onSetBrakeStatus(void* ticket) override;
    void onSetBrakeStatusError(void* ticket) override;
    void onSetBrakeStatusNotProcessed(void* ticket) override;
    // Engineering's debug commands for DSSS ("ServiceAvailable <dist> <kind>",
    // "SchoolZonePopUp", "SafeDrivingEvent <flags>"), handed on by the engineering proxy and
    // carried out only while the engineering functions are on ([engineering] enabled); the
    // call is always answered with an empty result.
    using DebugCommandRecord =
        ::qz::iface::mgr::com::quellor::navigation::Engineering::ExecuteDebugCommandRecord;
    void executeDebugCommand(::qz::comm::InterfaceBase::Call<DebugCommandRecord> call);

    // Lifecycle, and as a client of guidance and of the route controller.
    const char* getClientName() override { return CLIENT_NAME; }
    // IRouteCtrlClient: no route is the safety controller's business.
    void newRouteAvailable(const route::IRouteCtrlClient::RouteContainerPtr&) override {}
    void removeRoute(const route::IRouteCtrlClient::RouteContainerPtr&) override {}
    void onStart() override;
    void onStop(int emergency) override;
    void onSessionHandleChanged(std::uint8_t sessionHandle) override;
    void applySettings(std::int32_t force) override;
    void resetOperation(std::int32_t resetType) override;
    void executePersistSettings() override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // Engine positioning.
    void onPosStatus(const PosStatus& status) override;
    void onPosStatusError() override;

    // TTS.
    void onAnnouncementStatus(std::uint32_t handle,
                              const tts::NaviAnnouncementStatus& status) override;

    // The repetition timer.
    void onStatus(RepetitionTimer& timer, const ::qz::iface::mgr::system::timer::TimerStatus&);
    void onCancel(RepetitionTimer& timer);
    // The brake lamp.
    void onStatus(BrakeLampSubscription& subscription,
                  const ExtCanMsgService::NaviSignalBrakeLampStatusStatus& status);
    void onCancel(BrakeLampSubscription& subscription);

    // The settings record in both forms.
    static Settings toInterface(const LocalSafetySettings::SafetySettings& settings);
    static LocalSafetySettings::SafetySettings fromInterface(const Settings& settings);

    // What the tests look at.
    std::int32_t getOperationState() const { return m_operationState; }
    WrongWayDetectionStateHolder::State wrongWayState() const { return m_wrongWay->state(); }
    const SpeedWarningHandler& speedWarningHandler() const { return m_speedWarning; }
    BLWarningHandler& warningHandler() { return m_warningHandler; }
    bool repetitionRunning() const { return m_repetitionTimer != nullptr; }
    std::size_t posStatusCount() const { return m_posStatusCount; }

protected:
    void logNotServed(const char* line) override { m_log.debug("%s", line); }

private:
    void runDebugCommand(const std::string& command);
    void clearEvents(std::uint32_t flags);
    void announceWrongWay();
    void sendWarningRegistration();
    void anounceDSSSSentence(std::uint32_t kind);
    void publishSettings();
    void publishEvents();
    void onExtCanMsgServiceAvailability(bool available);
    void registerClients();
    static bool featureEnabled();
    bool wrongWayEnabled() const {
        return m_localSettings.safetySettings.wrongDirectionOnFreewayWarningEnabled;
    }

    main::IInterfaceFactory* const m_interfaceFactory;
    tts::IBLTtsController* const m_tts;
    guidance::IBLGuidanceController* m_guidance = nullptr;
    route::IBLRouteController* m_route = nullptr;
    common::BLLogContext m_log;
    LocalSafetySettings m_localSettings;
    std::uint32_t m_safeDrivingEventFlags = 0;
    std::uint32_t m_pendingDsssAnnouncement = 0;
    ICustomHotspotClient* m_hotspotClient = nullptr;
    bool m_connectedOnce = false;
    bool m_warningRegistered = false;
    // The registration's ticket: the engine hands it back unchanged.
    std::int32_t m_warningTicket = 1000;
    std::uint8_t m_sessionHandle = 0;
    detail::pellium::pos::Positioning* m_positioning = nullptr;
    detail::pellium::warning::Warning* m_warning = nullptr;
    detail::pellium::vics::DSSSService* m_dsss = nullptr;
    detail::pellium::roadbook::Roadbook* m_roadbook = nullptr;
    bool m_posStatusSubscribed = false;
    bool m_dsssSubscribed = false;
    bool m_activeWarningsSubscribed = false;
    qz::comm::DynamicProxy<ExtCanMsgService> m_extCanMsgService;
    BrakeLampSubscription* m_brakeLampRegistration = nullptr;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    RepetitionTimer* m_repetitionTimer = nullptr;
    // Wrong-way detection memory.
    bool m_useRvxAlgorithm = false;
    bool m_firstPosStatus = true;
    bool m_wrongWayActive = false;
    float m_lastSpeed = 0.0F;
    bool m_wrongWayCancelled = false;
    bool m_wrongWayArmed = false;
    bool m_settingsChanged = false;
    std::size_t m_posStatusCount = 0;
    SpeedWarningHandler m_speedWarning;
    // The vehicle's speed of the last position status (km/h).
    float m_vehicleSpeed = 0.0F;
    BLWarningHandler m_warningHandler;
    bool m_warningHandlerStarted = false;
    std::unique_ptr<WrongWayDetectionStateHolder> m_wrongWay;
    IProxyConnector::Connector m_connector;
    qz::core::LifetimeToken m_lifetime;
};

}  // namespace safety
}  // namespace mgr
}  // namespace bl
