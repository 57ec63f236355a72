#pragma once

// The BL's lifecycle controller. It owns the lifecycle state machine and carries out its
// actions: the engine load, start, stop and unload as jobs on the starter agent (results come
// back as jobs on the controller's agent), the engine services and their listeners, the engine
// session "PelliumBL", the client registry with its broadcasts, the persistency mode and the
// shutdown supervision timer. It is also the BL's lifecycle provider and, through its
// configuration part, the BL-wide configuration provider.
//
// Everything but the starter jobs runs on the controller's agent (the binder's agent). Engine
// service events and connection changes are pulled on that agent too.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLKPI.h"
#include "core/Agent.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "idl/mgr/navigation/ExtHall.h"
#include "idl/controller/navigation/LifecycleControllerBase.h"
#include "idl/mgr/navigation/Lifecycle.h"
#include "lifecycle/BLConfigurationProviderImpl.h"
#include "lifecycle/BLLifecycleClients.h"
#include "lifecycle/IBLLifecycleStates.h"
#include "lifecycle/ILifecycleProvider.h"
#include "lifecycle/LCMStateMachine.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "mw/INavMiddlewareListener.h"
#include "pellium/common/Configuration.h"
#include "pellium/common/Session.h"
#include "pellium/mpd/MpdConsumer.h"
#include "pellium/pos/PosInput.h"
#include "timer/TimerMgr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qz::iface::adaptor::fcallcpp::com::quellor::persistency {
class PersistencyControlProvider;
}

namespace qz::sdk {
class PelliumClient;
}

namespace bl {
namespace mgr {
namespace main {
class IInterfaceFactory;
}
namespace mw {
class IBLNavMiddleware;
}
namespace lcm {

class BLLifecycleController
    : public qz::iface::mgr::com::quellor::navigation::LifecycleControllerBase,
      public qz::comm::Callback<BLLifecycleController, qz::core::ResourcesBinder>,
      public ILifecycleProvider,
      public BLConfigurationProviderImpl,
      public bl::mgr::IProxyConnector::IConnectorConsumer,
      public IBLLifecycleStates,
      public mw::INavMiddlewareListener {
public:
    typedef qz::iface::mgr::system::timer::TimerMgr TimerMgr;
    typedef Subscription<TimerMgr::TimerAttribute> TimerSubscription;
    typedef ILifecycleClient::ClientOperationState ClientOperationState;

    // The persistency manager's mode, user-profile and factory-restore requests, as the
    // controller issues them. Answers come back through the on<Answer> operations below, on
    // the controller's agent.
    class PersistencyControlLink {
    public:
        virtual ~PersistencyControlLink() = default;
        // A PersistencyMode (common/LifecycleNumbers.h).
        virtual void setMode(int32_t mode) = 0;
        virtual void setUserProfile(int32_t userProfile) = 0;
        virtual void restoreFactorySettings() = 0;
    };

    static const char* const SESSION_NAME;  // "PelliumBL"
    static const int32_t FAKE_SCREEN_WIDTH = 1600;
    static const int32_t FAKE_SCREEN_HEIGHT = 900;

    // The middleware link may be null. Each engine start registers the controller with it for
    // the head unit's system language.
    BLLifecycleController(const qz::core::ResourcesBinder& binder,
                          main::IInterfaceFactory* interfaceFactory,
                          mw::IBLNavMiddleware* navMiddleware);
    ~BLLifecycleController() override;
    BLLifecycleController(const BLLifecycleController&) = delete;
    BLLifecycleController& operator=(const BLLifecycleController&) = delete;

    // Wiring by the main manager.
    // The link is constructed after the controller; set before the first engine start.
    void setNavMiddleware(mw::IBLNavMiddleware* navMiddleware) { m_navMiddleware = navMiddleware; }
    virtual void setStarterAgent(const qz::core::Agent& starterAgent);
    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    typedef qz::iface::mgr::com::quellor::navigation::ExtHall ExtHall;
    // The host's ExtHall, told of the navigation start by Initialize and the fake one.
    void setExtHallProxy(const qz::comm::DynamicProxy<ExtHall>& extHall);
    typedef qz::iface::adaptor::fcallcpp::com::quellor::persistency::PersistencyControlProvider
        PersistencyControlProvider;
    // The persistency manager's provider: the controller takes a client object of it and
    // receives the answers on its own agent. The same provider again changes nothing.
    virtual void setPersistencyControlPtr(const std::shared_ptr<PersistencyControlProvider>& provider);
    // Another way in (tests, hosts without the provider); not owned, null removes it.
    void setPersistencyControl(PersistencyControlLink* persistencyControl);

    // The HMI's Initialize: stores the configuration and lets the machine leave InitClients;
    // once the system is stopped, brings it up again with that configuration.
    void initialize(const ConfigurationInfos& infos);
    // The HMI's Stop and the main manager's stop request.
    void requestStop();
    // The HMI's Restart: stores the configuration, stops the system and brings it back up.
    void requestRestart(const ConfigurationInfos& infos);

    // ILifecycleProvider
    void registerLifecycleClient(ILifecycleClient* client) override;
    void deregisterLifecycleClient(ILifecycleClient* client) override;
    void setClientOperationState(const std::string& clientName,
                                 const int32_t& operationState) override;
    int32_t getSystemState() const override;
    void triggerStop() override;
    void restartSystem() override;
    void setDataBaseStatus(int32_t dataBaseStatus) override;
    void setUserProfile(int32_t userProfile) override;
    std::string formatDistance(const double& distance) const override;
    int32_t getUserProfile() const override;

    // IBLLifecycleStates
    int getDataBaseStatus() override;
    void startPellium() override;
    void stopPellium() override;
    void initializeClients() override;
    void startClients() override;
    void shutdownClients(int emergency) override;
    void broadcastSystemState(const int& systemState) override;
    void setPersistencyMode(int mode) override;
    void deleteSession() override {}
    void createSession() override;
    void startTimer(const int& seconds) override;
    void stopTimer() override;
    void emergencyStop() override {}
    bool isConfigurationValid() override;
    void notifyHmiState(const int& hmiState) override;
    void applyConfiguration() override;
    using BLConfigurationProviderImpl::restoreFactorySettings;
    // The head unit's factory reset (everything, also the sensor calibration) and its order to
    // write every client's settings now (the power is going).
    void restoreFactorySettings() override;
    void executePersistSettings() override;
    void switchLocale(const int& languageCode) override;

    // INavMiddlewareListener: the head unit's language becomes the system language.
    void onSetSystemLanguage(int language) override;
    bool isRestartRequested() override { return m_restartRequested; }
    void continueAfterStop() override;

    // Walks the registry; also the configuration part's hook.
    void broadcastSystemLanguage(const int32_t& languageCode) override;
    void checkOperationStateClients();

    // Answers of the persistency manager.
    void onPersistencySetUserProfile(bool success);
    void onPersistencyFactoryRestore(bool success);

    // Answers of the ExtHall start-state request: not looked at.
    template <class Request, class Result>
    void onResult(Request&, const Result&) {}
    template <class Request>
    void onError(Request&) {}
    template <class Request>
    void onNotProcessed(Request&) {}

    // Timer subscription answers (Callback).
    void onStatus(TimerSubscription& subscription,
                  const qz::iface::mgr::system::timer::TimerStatus& status);
    void onCancel(TimerSubscription& subscription);

    // Lifecycle, answered on the controller's agent in every system state.
    void GetVersion(Call<GetVersionRecord> call) override;
    void GetSystemVersion(Call<GetSystemVersionRecord> call) override;
    void GetNavigationVersion(Call<GetNavigationVersionRecord> call) override;
    void GetDBVersion(Call<GetDBVersionRecord> call) override;
    void Initialize(Call<InitializeRecord> call) override;
    void Stop(Call<StopRecord> call) override;
    void Restart(Call<RestartRecord> call) override;
    void RestoreFactorySettings(Call<RestoreFactorySettingsRecord> call) override;
    void ApplySettings(Call<ApplySettingsRecord> call) override;
    void RestoreDefaultSettings(Call<RestoreDefaultSettingsRecord> call) override;
    void ActivateLimitedMode(Call<ActivateLimitedModeRecord> call) override;
    void DeactivateLimitedMode(Call<DeactivateLimitedModeRecord> call) override;
    void SetLanguage(Call<SetLanguageRecord> call) override;
    void SetDisplayTimeOffset(Call<SetDisplayTimeOffsetRecord> call) override;
    void SetDistanceUnitSystem(Call<SetDistanceUnitSystemRecord> call) override;
    void SetDistanceUnit(Call<SetDistanceUnitRecord> call) override;
    void SetDateFormat(Call<SetDateFormatRecord> call) override;
    void SetTimeFormat(Call<SetTimeFormatRecord> call) override;
    void ConfigureLightMode(Call<ConfigureLightModeRecord> call) override;
    void SetUserProfile(Call<SetUserProfileRecord> call) override;
    void SetVehicleFuelType(Call<SetVehicleFuelTypeRecord> call) override;
    void SetVehicleModeType(Call<SetVehicleModeTypeRecord> call) override;
    void GetVehicleFuelType(Call<GetVehicleFuelTypeRecord> call) override;
    void GetVehicleModeType(Call<GetVehicleModeTypeRecord> call) override;
    void FCallConnectTest(Call<FCallConnectTestRecord> call) override;
    // SetWindowMode and GetWindowMode are not served (the base answers them not processed).
    // Not carried out: answered with an error.
    void SetDefaultPosition(Call<SetDefaultPositionRecord> call) override;
    void SetSystemPowerMode(Call<SetSystemPowerModeRecord> call) override;
    void SetTCUStatus(Call<SetTCUStatusRecord> call) override;
    void CopyUserProfileToUser(Call<CopyUserProfileToUserRecord> call) override;
    void SetSystemState(Call<SetSystemStateRecord> call) override;
    void SetConfigItems(Call<SetConfigItemsRecord> call) override;
    // Attributes this controller never serves: a sign-in is kept silent, its sign-out ends it
    // so that the subscriber's side is released.
    template <class Record>
    static void endUnserved(Record* record) {
        if (record) record->close();
    }
    void signInNotifyWindowModeChange(Registration<NotifyWindowModeChangeRecord> r) override {}
    void signOutNotifyWindowModeChange(NotifyWindowModeChangeRecord* record) override {
        endUnserved(record);
    }
    void signInConfigItemsToBeRegistered(
        Registration<ConfigItemsToBeRegisteredRecord> registration) override {}
    void signOutConfigItemsToBeRegistered(ConfigItemsToBeRegisteredRecord* record) override {
        endUnserved(record);
    }
    void signInConfigItems(Registration<ConfigItemsRecord> registration) override {}
    void signOutConfigItems(ConfigItemsRecord* record) override { endUnserved(record); }
    void signInSetConfigResult(Registration<SetConfigResultRecord> registration) override {}
    void signOutSetConfigResult(SetConfigResultRecord* record) override { endUnserved(record); }
    // StateOfOperation, SystemLanguageChanged, DistanceUnitChanged, DBVersion, NotifyMarket and
    // NotifyIsEngineerMode: the generated base keeps their values and registrations.

    // The engine's database information: the version text of DBVersion.
    void onGetNDSDBInfo(const std::vector<qz::sdk::com::quellor::pellium::common::NDSDBInfo>& infos);

    // The last HMI state of StateOfOperation (0 UNKNOWN until the first one).
    int32_t getHmiState() const {
        return static_cast<int32_t>(attributeStateOfOperation().getValue().stateOfOperation);
    }
    uint8_t getSessionHandle() const { return m_sessionHandle; }
    const BLLifecycleClients& clients() const { return m_clients; }
    // The order in which every hook reaches the clients (the owner's member order); others
    // after them in address order.
    void setClientOrder(std::vector<ILifecycleClient*> order) { m_clients.setOrder(std::move(order)); }

protected:
    // Operations not served: "ERROR: <Op> not implemented" at DEBUG.
    void logNotServed(const char* line) override;

    // Configuration part hooks.
    void resetLifecycleClients(const std::vector<int32_t>& resetTypes) override;
    int32_t configurationSystemState() const override { return getSystemState(); }
    bool requestPersistencyUserProfile(int32_t userProfile) override;
    bool requestPersistencyFactoryRestore() override;
    void deliverSystemLanguageChanged(int32_t languageCode) override;
    void deliverDistanceUnitChanged(uint32_t distanceUnit) override;
    void deliverNotifyMarket(int32_t market) override;
    // The head unit learns the outcome: 1 restored, 0 not.
    void factoryResetFinished(bool success) override;

private:
    template <class Service>
    class EngineListener;
    class SessionListener;
    class PersistencyControlClient;
    class ConfigurationListener;
    class PosInputListener;
    class MpdConsumerListener;

    template <class Event>
    void raise(const Event& event);
    // Stopped, or waiting after it: the next report leaves the state by the database status
    // (a restart, an update or the reset wait), so a restart asked for here stops nothing.
    bool isStopped() const;
    // Posts the function as a job on the controller's agent, run only while the controller
    // lives; false when it was not queued.
    template <class F>
    bool postToSelf(F function);
    // work() on the starter agent, then reply(result) on the controller's agent while it lives.
    template <class Work, class Reply>
    bool runOnStarter(Work work, Reply reply);

    // One blocking engine call between its KPI marks (starter agent); nothing without a client.
    // A failure line, when given, is written for a non-zero result ahead of the done mark.
    std::optional<int> runEngineCall(int (qz::sdk::PelliumClient::*call)(), const char* label,
                      const char* doneLabel, const char* failureLine = nullptr);
    // A Lifecycle setter: logs "<name>: <value>", hands the value on and answers.
    template <class Record>
    void applySetting(const Call<Record>& call, const char* name, int32_t value,
                      void (BLConfigurationProviderImpl::*setter)(int32_t));

    // Engine jobs (starter agent) and their results (controller's agent).
    int loadPellium();
    void onLoadPellium(int result);
    int startPelliumEngine();
    void onStartPellium(int result);
    void stopPelliumEngine();
    void onStopPellium();
    void unloadPellium();
    void onUnloadPellium();

    void fakeInitialize();
    // ExtHall NaviMethThirdPartyNaviStartState with 1; dropped while the proxy is unbound.
    void sendNaviStartState();
    // From the connector, on the controller's agent: all four engine services are there
    // (once per bring-up), or one of them was lost.
    void onConnectionChanged(bool allConnected) override;
    void onCreateSession(uint8_t sessionHandle);
    void onCreateSessionFailed(const char* what);

    main::IInterfaceFactory* m_interfaceFactory;
    mw::IBLNavMiddleware* m_navMiddleware;
    const common::BLLogContext& m_log;
    common::BLKPI m_kpi;
    BLLifecycleClients m_clients;
    StateMachineWrapperPtr m_stateMachine;

    qz::core::Agent m_starterAgent;
    bool m_useLoadPellium = true;
    // Cleared when a stop overtakes the bring-up, so that a finished load starts nothing.
    bool m_engineStartWanted = false;
    bool m_restartRequested = false;
    // Whether a configuration came (Initialize, Restart, the built-in one): until then the
    // engine's connection waits for it, and a screen of 0 x 0 is no fault.
    bool m_configurationReceived = false;
    int32_t m_dataBaseStatus = 0;
    uint8_t m_sessionHandle = 0;

    qz::sdk::com::quellor::pellium::common::Session* m_session = nullptr;
    qz::sdk::com::quellor::pellium::pos::PosInput* m_posInput = nullptr;
    std::unique_ptr<SessionListener> m_sessionListener;
    std::unique_ptr<ConfigurationListener> m_configurationListener;
    std::unique_ptr<PosInputListener> m_posInputListener;
    std::unique_ptr<MpdConsumerListener> m_mpdConsumerListener;
    // Owns the listener handlers of the four services; reports on the controller's agent.
    bl::mgr::IProxyConnector::Connector m_connector;


    PersistencyControlLink* m_persistencyControl = nullptr;
    std::shared_ptr<PersistencyControlProvider> m_persistencyControlProvider;
    std::unique_ptr<PersistencyControlClient> m_persistencyControlClient;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    qz::comm::DynamicProxy<ExtHall> m_extHall;
    TimerSubscription* m_timerSubscription = nullptr;
    // Last: ends first, so that no job queued for the controller runs into its destruction.
    qz::core::LifetimeToken m_lifetime;
};

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
