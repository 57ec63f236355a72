/*
 * Carries out the lifecycle machine's actions and feeds their outcomes back to it as events. A
 * bring-up runs as a chain: load and start on the starter agent, connection of the engine
 * services, a valid configuration, the engine session, then the clients' start. Each link ends in
 * a raise, which lets the machine choose the next action. A shutdown stops the clients under a
 * timer and then stops and unloads the engine. HMI requests, client reports and persistency
 * answers enter the same way, so flags and stored values have to be set before the event that
 * makes the machine read them.
 */
#include "lifecycle/BLLifecycleController.h"

#include "config/Configuration.h"
#include "core/Post.h"
#include "idl/fcallcpp/persistency/PersistencyControlProvider.h"
#include "idl/sdk/persistency/PersistencyControl.h"
#include "lifecycle/CcfUtility.h"
#include "lifecycle/LifecycleOperationState.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mw/IBLNavMiddleware.h"
#include "pellium/Pellium.h"

#include <utility>

namespace bl {
namespace mgr {
namespace lcm {

namespace pellium = qz::sdk::com::quellor::pellium;
using qz::base::config::Configuration;
using namespace LCMStateMachine;

const char* const BLLifecycleController::SESSION_NAME = "PelliumBL";

namespace {
constexpr int SHUTDOWN_SUPERVISION_SECONDS = 25;
// Without an engine client a load or start fails like a refused one.
constexpr int NO_ENGINE_CLIENT = -1;
}  // namespace

// A listener on one engine service: the listener adaptor pulls the service's events on the
// controller's agent, so every callback below runs where the rest of the controller runs.
// Availability is the proxy connector's (m_connector).
template <class Service>
class BLLifecycleController::EngineListener
    : public bl::mgr::IListenerAdaptor::IListenerAdaptor<Service> {
public:
    EngineListener(BLLifecycleController& owner, const qz::core::ResourcesBinder& binder)
        : bl::mgr::IListenerAdaptor::IListenerAdaptor<Service>(binder), m_owner(owner) {}
    virtual ~EngineListener() = default;

protected:
    BLLifecycleController& m_owner;
};

// Hands the outcome of CreateSession to the controller. An error and an unprocessed request take
// the same path and both reach the machine as EvtError.
class BLLifecycleController::SessionListener : public EngineListener<pellium::common::Session> {
public:
    using EngineListener::EngineListener;
    void onCreateSession(pellium::Ticket, uint8_t handle) override {
        m_owner.onCreateSession(handle);
    }
    void onCreateSessionError(pellium::Ticket) override {
        m_owner.onCreateSessionFailed("onCreateSessionError");
    }
    void onCreateSessionNotProcessed(pellium::Ticket) override {
        m_owner.onCreateSessionFailed("onCreateSessionNotProcessed");
    }
};

// Passes locale answers with their ticket to the configuration handlers the controller inherits.
// Of the database information only a successful answer goes on; its failures are logged and change
// nothing.
class BLLifecycleController::ConfigurationListener
    : public EngineListener<pellium::common::Configuration> {
public:
    using EngineListener::EngineListener;
    void onGetLocale(pellium::Ticket t, const Locale& locale) override {
        m_owner.onGetLocale(t, locale);
    }
    void onGetLocaleError(pellium::Ticket t) override { m_owner.onGetLocaleError(t); }
    void onGetLocaleNotProcessed(pellium::Ticket t) override {
        m_owner.onGetLocaleNotProcessed(t);
    }
    void onGetSupportedLocales(pellium::Ticket t, const std::vector<Locale>& locales) override {
        m_owner.onGetSupportedLocales(t, locales);
    }
    void onGetSupportedLocalesError(pellium::Ticket t) override {
        m_owner.onGetSupportedLocalesError(t);
    }
    void onGetSupportedLocalesNotProcessed(pellium::Ticket t) override {
        m_owner.onGetSupportedLocalesNotProcessed(t);
    }
    void onSetLocale(pellium::Ticket t) override { m_owner.onSetLocale(t); }
    void onSetLocaleError(pellium::Ticket t) override { m_owner.onSetLocaleError(t); }
    void onGetNDSDBInfo(pellium::Ticket, const std::vector<pellium::common::NDSDBInfo>& infos) override {
        m_owner.onGetNDSDBInfo(infos);
    }
    void onGetNDSDBInfoError(pellium::Ticket) override {
        m_owner.m_log.debug("onGetNDSDBInfoError");
    }
    void onGetNDSDBInfoNotProcessed(pellium::Ticket) override {
        m_owner.m_log.debug("onGetNDSDBInfoNotProcessed");
    }
};

// Answers about the sensor installation position are only logged; no state and no event depends on
// them.
class BLLifecycleController::PosInputListener : public EngineListener<pellium::pos::PosInput> {
public:
    using EngineListener::EngineListener;
    void onSetSensorsInstPos(pellium::Ticket) override {
        m_owner.m_log.debug("onSetSensorsInstPos Successful");
    }
    void onSetSensorsInstPosError(pellium::Ticket) override {
        m_owner.m_log.debug("onSetSensorsInstPos Error");
    }
    void onSetSensorsInstPosNotProcessed(pellium::Ticket) override {
        m_owner.m_log.debug("onSetSensorsInstPos Not Processed");
    }
};

// Passes each delegate answer, with its ticket, to the handlers the controller inherits.
class BLLifecycleController::MpdConsumerListener
    : public EngineListener<pellium::mpd::MpdConsumer> {
public:
    using EngineListener::EngineListener;
    void onDelegate(pellium::Ticket t, const pellium::Bytes& result) override {
        m_owner.onDelegate(t, result);
    }
    void onDelegateError(pellium::Ticket t) override { m_owner.onDelegateError(t); }
    void onDelegateNotProcessed(pellium::Ticket t) override { m_owner.onDelegateNotProcessed(t); }
};

// Builds the controller on the binder's agent, publishes the initial attribute values and starts
// the machine last, when the members and attributes its actions may use exist. The listeners
// receive a reference to the controller while it is still being built, and they are attached to
// the services only later, in initializeClients.
BLLifecycleController::BLLifecycleController(const qz::core::ResourcesBinder& binder,
                                             main::IInterfaceFactory* interfaceFactory,
                                             mw::IBLNavMiddleware* navMiddleware)
    : Callback(binder.getModel(), binder.getAgent()),
      m_interfaceFactory(interfaceFactory),
      m_navMiddleware(navMiddleware),
      m_log(configurationLog()),
      m_kpi("Pellium"),
      m_clients(configurationLog()),
      m_sessionListener(new SessionListener(*this, binder)),
      m_configurationListener(new ConfigurationListener(*this, binder)),
      m_posInputListener(new PosInputListener(*this, binder)),
      m_mpdConsumerListener(new MpdConsumerListener(*this, binder)),
      m_connector(this, binder.getAgent()) {
    // The attributes take the configuration part's current values before the machine starts, so
    // the generated base holds real values for language, unit and market from the beginning.
    SystemLanguageChangedRecord::status_type language;
    language.LanguageCode = static_cast<decltype(language.LanguageCode)>(systemLanguageValue());
    setAttributeSystemLanguageChanged(language);
    DistanceUnitChangedRecord::status_type unit;
    unit.distanceUnit = static_cast<decltype(unit.distanceUnit)>(distanceUnitValue());
    setAttributeDistanceUnitChanged(unit);
    NotifyMarketRecord::status_type market;
    market.market = static_cast<decltype(market.market)>(marketValue());
    setAttributeNotifyMarket(market);
    m_useLoadPellium = Configuration::getSection("IVI").getBool("use_load_pellium", true);
    // An exception while the machine is created is absorbed here and leaves the pointer null. The
    // checks on m_stateMachine below, in raise and in setDataBaseStatus then keep the controller
    // usable without it.
    try {
        m_stateMachine = StateMachineWrapperPtr::create(binder.getModel());
    } catch (const std::exception&) {
    }
    // Without a machine no event is raised: the system never comes up.
    if (!m_stateMachine) m_log.error("Error allocation StateMachineWrapperPtr");
    if (m_stateMachine) {
        // The machine needs its action target before start, since without one it leaves out its
        // actions, including those of the initial state.
        m_stateMachine->setData(this);
        m_stateMachine->start();
        // The vehicle-identity utility reads the configuration through this provider.
        CcfUtility::getInstance().setConfigurationProvider(this);
        m_configurationInfos.distanceUnitSystem =
            static_cast<configuration::infos::DistanceUnitSystem>(0);
    }
}

template <class Event>
void BLLifecycleController::raise(const Event& event) {
    // The single way into the machine. An event raised from inside a machine action is queued, so
    // such a raise returns before the event has had any effect; code after it must not count on a
    // new state.
    if (m_stateMachine) m_stateMachine->process_event(event);
}

template <class F>
bool BLLifecycleController::postToSelf(F function) {
    // The functions posted here capture a raw this. The guard checks the lifetime token when the
    // job runs and drops the job once the controller is gone.
    return qz::core::post(getAgent(), m_lifetime.weak().guard(std::move(function)));
}

template <class Work, class Reply>
bool BLLifecycleController::runOnStarter(Work work, Reply reply) {
    // The work runs on the starter agent so that the blocking engine calls do not hold up the
    // controller's agent. The guard is on the reply, which may arrive after the controller has
    // ended and is then dropped.
    return qz::core::postAndReply(m_starterAgent, std::move(work), getAgent(),
                                  m_lifetime.weak().guard(std::move(reply)));
}

namespace sdkpc = qz::sdk::com::quellor::persistency;

// The client of the persistency manager's PersistencyControl.
class BLLifecycleController::PersistencyControlClient : public PersistencyControlLink,
                                                        public sdkpc::PersistencyControl::IListener {
public:
    // The provider may return no client object. The request methods below use m_client without a
    // check, so the controller publishes this link only after isValid has returned true.
    PersistencyControlClient(BLLifecycleController& owner,
                             const std::shared_ptr<PersistencyControlProvider>& provider)
        : m_owner(owner), m_client(provider->createClient()) {
        if (m_client) m_client->addListener(this);
    }
    // A client object lives until it is ended with its own reset.
    ~PersistencyControlClient() override {
        if (!m_client) return;
        // The listener is removed before the reset, so the client object no longer refers to this
        // one when it ends.
        m_client->removeListener(this);
        m_client->reset();
    }
    bool isValid() const { return static_cast<bool>(m_client); }

    void setMode(int32_t mode) override {
        m_client->SetMode(static_cast<sdkpc::PersistencyControlTypes::Mode>(mode), nullptr);
    }
    void setUserProfile(int32_t userProfile) override {
        m_client->SetUserProfile(
            static_cast<qz::sdk::com::quellor::navigation::CommonTypes::UserProfile>(userProfile),
            nullptr);
    }
    void restoreFactorySettings() override { m_client->RestoreFactorySettings(nullptr); }

    // Answers come on the persistency manager's agent; they are handled on the controller's.
    void notifyPending(sdkpc::PersistencyControl* client) override {
        // One notification can stand for several pending answers, so the job keeps dispatching
        // until dispatchNext returns false. Each dispatched answer ends in one of the callbacks
        // below, now on the controller's agent.
        m_owner.postToSelf([this, client] {
            while (client->dispatchNext(this)) {
            }
        });
    }
    void onSetUserProfile(void*) override { m_owner.onPersistencySetUserProfile(true); }
    void onSetUserProfileError(void*) override { m_owner.onPersistencySetUserProfile(false); }
    // An unprocessed request still raises EvtUserChanged, as success and error do, so a profile
    // change in progress goes on whatever the persistency manager answered.
    void onSetUserProfileNotProcessed(void*) override {
        m_owner.m_log.error("onSetUserProfileNotProcessed");
        m_owner.raise(LCMStateMachine::EvtUserChanged());
    }
    void onRestoreFactorySettings(void*) override { m_owner.onPersistencyFactoryRestore(true); }
    void onRestoreFactorySettingsError(void*) override {
        m_owner.onPersistencyFactoryRestore(false);
    }
    void onRestoreFactorySettingsNotProcessed(void*) override {
        m_owner.onPersistencyRestoreFactorySettingsNotProcessed();
    }

private:
    BLLifecycleController& m_owner;
    PersistencyControlProvider::ClientPtr m_client;
};

// Replaces the link to the persistency manager, including one set through setPersistencyControl.
// When no valid client object results, m_persistencyControl stays null and the controller works as
// it does without a persistency manager.
void BLLifecycleController::setPersistencyControlPtr(
    const std::shared_ptr<PersistencyControlProvider>& provider) {
    m_log.debug("setPersistencyControlPtr");
    if (provider == m_persistencyControlProvider) return;
    // The raw pointer is cleared before the client object it may point to is destroyed, so no
    // request can go through a dangling link.
    m_persistencyControl = nullptr;
    m_persistencyControlClient.reset();
    m_persistencyControlProvider = provider;
    if (!provider) return;
    m_persistencyControlClient.reset(new PersistencyControlClient(*this, provider));
    if (m_persistencyControlClient->isValid()) {
        m_persistencyControl = m_persistencyControlClient.get();
    } else {
        m_log.error("setPersistencyControlPtr: no client object");
    }
}

// Takes the controller out of everything that could still call it, in order: persistency answers,
// timer, ExtHall availability, engine services and the vehicle-identity utility. The machine goes
// last, while the members its actions use still exist.
BLLifecycleController::~BLLifecycleController() {
    m_persistencyControl = nullptr;
    m_persistencyControlClient.reset();
    if (m_timerSubscription != nullptr) m_timerSubscription->signOut();
    m_extHall.clearAvailabilityCallback();
    // Removes the listeners and the connector's own from the services before they go.
    m_connector.disconnect();
    // The registration is cleared only if it is still this controller's own; a provider installed
    // later by someone else stays in place.
    if (CcfUtility::getInstance().getConfigurationProvider() == this) {
        CcfUtility::getInstance().setConfigurationProvider(nullptr);
    }
    // Queued events are dropped with the machine.
    m_stateMachine.reset();
}

void BLLifecycleController::setStarterAgent(const qz::core::Agent& starterAgent) {
    m_starterAgent = starterAgent;
}

void BLLifecycleController::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_log.debug("setTimerMgr");
    m_timerMgr = timerMgr;
}

void BLLifecycleController::setExtHallProxy(const qz::comm::DynamicProxy<ExtHall>& extHall) {
    // The callback of the proxy held so far is removed before the proxy is overwritten; afterwards
    // it could no longer be reached through m_extHall.
    m_extHall.clearAvailabilityCallback();
    m_extHall = extHall;
    const bool registered = m_extHall.setAvailabilityCallback(
        m_lifetime.weak().guard([this](bool available) {
            if (available) m_log.debug("ExtHall proxy connected");
        }),
        getAgent());
    if (!registered) m_log.warn("Failed to register connection status listener");
}

void BLLifecycleController::sendNaviStartState() {
    ExtHall::NaviMethThirdPartyNaviStartStateArg argument;
    argument.s32State = 1;
    makeRequest<ExtHall::NaviMethThirdPartyNaviStartStateOperation>(m_extHall, argument);
}

// Only switches the pointer in use. A client object made by setPersistencyControlPtr stays alive
// but receives no more requests, and passing null here does not bring it back.
void BLLifecycleController::setPersistencyControl(PersistencyControlLink* persistencyControl) {
    m_persistencyControl = persistencyControl;
}

// ---- HMI requests

void BLLifecycleController::initialize(const ConfigurationInfos& infos) {
    m_pendingConfigurationInfos = infos;
    m_configurationReceived = true;
    // Once stopped, the configuration brings the system up again, as a restart does.
    if (isStopped()) {
        raise(ClientOperationState(OPERATION_STATE_UP));
        return;
    }
    raise(EvtListenersConnected());
}

bool BLLifecycleController::isStopped() const {
    return getSystemState() == SYSTEM_STATE_STOPPED && getHmiState() == HMI_STOPPED;
}

void BLLifecycleController::requestStop() {
    // A stop overrides a restart still under way.
    m_restartRequested = false;
    raise(ClientOperationState(OPERATION_STATE_DOWN));
}

// On a running system isStopped is false, so the flag becomes true, the report takes the system
// down and continueAfterStop brings it up with the configuration stored here. On a stopped system
// the flag stays false, since the report alone starts the engine and a flag left set would trigger
// an extra start after the next stop.
void BLLifecycleController::requestRestart(const ConfigurationInfos& infos) {
    m_pendingConfigurationInfos = infos;
    m_configurationReceived = true;
    // Stopped already: the report itself starts the engine, nothing is left to drain first.
    m_restartRequested = !isStopped();
    raise(ClientOperationState(OPERATION_STATE_UP));
}

// ---- ILifecycleProvider

void BLLifecycleController::registerLifecycleClient(ILifecycleClient* client) {
    m_clients.registerClient(client);
}

void BLLifecycleController::deregisterLifecycleClient(ILifecycleClient* client) {
    m_clients.deregisterClient(client);
}

// Each report is stored and all of them are evaluated at once, so the event for a complete set is
// raised from within the call of the client that reported last.
void BLLifecycleController::setClientOperationState(const std::string& clientName,
                                                    const int32_t& operationState) {
    m_clients.storeOperationState(clientName, operationState);
    checkOperationStateClients();
}

int32_t BLLifecycleController::getSystemState() const { return m_clients.getSystemState(); }

void BLLifecycleController::triggerStop() {
    m_log.debug("stop triggered");
    // A stop request: it carries the stop value so that it is honoured during the bring-up.
    m_restartRequested = false;
    raise(ClientOperationState(OPERATION_STATE_DOWN));
}

// Restarts with the configuration already stored, unlike requestRestart, which replaces it. The
// flag follows the same rule as there and is set before the event.
void BLLifecycleController::restartSystem() {
    m_log.debug("restartSystem triggered");
    m_restartRequested = !isStopped();
    raise(ClientOperationState(OPERATION_STATE_INITIAL));
}

// Stores the status, reports it to the machine and then tells the observers. The value is stored
// first because the machine reads it back through getDataBaseStatus while it handles the event. A
// status outside the accepted range is still stored, but raises no event and reaches no observer;
// the same holds for any status without a machine.
void BLLifecycleController::setDataBaseStatus(int32_t dataBaseStatus) {
    m_log.debug("setDataBaseStatus: %d", dataBaseStatus);
    m_dataBaseStatus = dataBaseStatus;
    if (dataBaseStatus < DATABASE_STATUS_FIRST || dataBaseStatus > DATABASE_STATUS_LAST ||
        !m_stateMachine)
        return;
    // Recovery (2) and update (3) are reported as a database event. Any other accepted status,
    // such as 4 for operable, is reported as UP and lets the system go on.
    const bool special = dataBaseStatus == DATABASE_RECOVERY_NEEDED ||
                         dataBaseStatus == DATABASE_UPDATE_REQUESTED;
    raise(ClientOperationState(special ? OPERATION_STATE_DATABASE_EVENT : OPERATION_STATE_UP));
    ILifecycleProvider::notifyObservers(LIFECYCLE_PROPERTY_DATABASE_STATUS);
}

void BLLifecycleController::setUserProfile(int32_t userProfile) {
    m_log.debug("SetUserProfile%d", userProfile);
    // Only Ready can change the profile; the broadcast of 4 would otherwise outlive the
    // dropped change and keep every guarded call rejected.
    if (getSystemState() != OPERATION_STATE_UP) {
        m_log.warn("SetUserProfile ignored, system is in: %d", getSystemState());
        return;
    }
    // The state is broadcast before the event because requestPersistencyUserProfile looks for it:
    // without a persistency link it raises EvtUserChanged only while the system state is WRITING.
    // The pending profile and the write-through mode are likewise in place before the machine
    // starts the change.
    broadcastSystemState(OPERATION_STATE_WRITING);
    setPendingUserProfile(userProfile);
    setPersistencyMode(PERSISTENCY_MODE_WRITE_THROUGH);
    raise(EvtSetUserProfile());
}

std::string BLLifecycleController::formatDistance(const double& distance) const {
    return BLConfigurationProviderImpl::formatDistance(distance);
}

int32_t BLLifecycleController::getUserProfile() const {
    return BLConfigurationProviderImpl::getUserProfile();
}

// ---- client registry

void BLLifecycleController::broadcastSystemState(const int& systemState) {
    m_clients.broadcastSystemState(systemState);
}

void BLLifecycleController::broadcastSystemLanguage(const int32_t& languageCode) {
    m_clients.broadcastSystemLanguage(languageCode);
}

void BLLifecycleController::resetLifecycleClients(const std::vector<int32_t>& resetTypes) {
    // One client gets the whole list before the next client gets any of it. With the types 4 and 0
    // of a factory reset, the first client sees 4 then 0, then the second sees 4 then 0.
    m_clients.forEachClient([&resetTypes](ILifecycleClient& client) {
        for (int32_t type : resetTypes) client.resetOperation(type);
    });
}

// Persistency returns to NORMAL before the first client starts, which ends a WRITE_THROUGH left by
// an earlier shutdown. The check after the walk evaluates the states stored by then, so clients
// that reported from inside start count at once.
void BLLifecycleController::startClients() {
    setPersistencyMode(PERSISTENCY_MODE_NORMAL);
    m_log.debug("Start initialized");
    m_clients.forEachClientSuspended([](ILifecycleClient& client) { client.start(); });
    checkOperationStateClients();
}

// Write-through mode and the supervision timer come before the first stop, so settings written
// while stopping fall under that mode and the time limit covers the whole walk. The shutdown goes
// on either when the check finds every reported state down or when the timer expires.
void BLLifecycleController::shutdownClients(int emergency) {
    setPersistencyMode(PERSISTENCY_MODE_WRITE_THROUGH);
    const int seconds = SHUTDOWN_SUPERVISION_SECONDS;
    startTimer(seconds);
    static_assert(SHUTDOWN_SUPERVISION_SECONDS == 25, "the line below names the time-out");
    m_log.debug("Shutdown initialized with timeout: 25");
    m_clients.forEachClientSuspended(
        [emergency](ILifecycleClient& client) { client.stop(emergency); });
    checkOperationStateClients();
}

// Turns the verdict into the machine's event. Nothing remembers an earlier verdict, so a further
// report that leaves all clients up raises EvtAllClientsUp again. A set in which clients are up or
// ready to reload, with at least one of the latter, raises EvtPersistencyDone.
void BLLifecycleController::checkOperationStateClients() {
    switch (m_clients.evaluate(static_cast<bool>(m_stateMachine))) {
        case BLLifecycleClients::Verdict::ALL_UP:
            raise(EvtAllClientsUp());
            break;
        case BLLifecycleClients::Verdict::ALL_DOWN:
            raise(EvtAllClientsDown());
            break;
        case BLLifecycleClients::Verdict::ALL_READY_TO_RELOAD:
            raise(EvtPersistencyDone());
            break;
        case BLLifecycleClients::Verdict::NONE:
            break;
    }
}

// ---- machine actions

int BLLifecycleController::getDataBaseStatus() {
    m_log.debug("getDataBaseStatus : %d", m_dataBaseStatus);
    return m_dataBaseStatus;
}

// With loading enabled the start is the second step, queued by onLoadPellium after a successful
// load; otherwise the start job is queued directly. Both ways end in onStartPellium. The flag is
// set first because onLoadPellium reads it.
void BLLifecycleController::startPellium() {
    m_engineStartWanted = true;
    if (m_useLoadPellium) {
        runOnStarter([this] { return loadPellium(); },
                     [this](int result) { onLoadPellium(result); });
    } else {
        runOnStarter([this] { return startPelliumEngine(); },
                     [this](int result) { onStartPellium(result); });
    }
}

void BLLifecycleController::stopPellium() {
    // A load may still be running when the stop comes. Its result then finds this flag false and
    // onLoadPellium queues no start, so the engine is not started behind the stop.
    m_engineStartWanted = false;
    runOnStarter([this] { stopPelliumEngine(); }, [this] { onStopPellium(); });
}

// Fetches the engine client for this one call and runs the given member function on it. An empty
// result means there was no client and no KPI mark was set, which keeps that case apart from any
// number the engine returns. The done mark is set after a failed call too, so each started
// measurement is closed.
std::optional<int> BLLifecycleController::runEngineCall(int (qz::sdk::PelliumClient::*call)(),
                                                        const char* label, const char* doneLabel,
                                                        const char* failureLine) {
    auto client = m_interfaceFactory != nullptr
                      ? m_interfaceFactory->getPelliumClient()
                      : main::IInterfaceFactory::Handle<qz::sdk::PelliumClient>();
    if (!client) {
        m_log.error("%s: no engine client", label);
        return std::nullopt;
    }
    m_kpi.start(label);
    const int result = ((*client).*call)();
    if (result != 0 && failureLine != nullptr) m_log.error("%s", failureLine);
    m_kpi.stop(doneLabel);
    return result;
}

int BLLifecycleController::loadPellium() {
    QZ_CHECK_ON_AGENT(m_starterAgent);
    m_log.debug("loadPellium");
    // Without an engine client the bring-up fails like a refused load.
    const auto result = runEngineCall(&qz::sdk::PelliumClient::qz_pellium_load, "LoadPellium",
                                      "LoadPellium done");
    if (result) m_log.debug("qz_pellium_load returned %d", *result);
    // A missing client becomes -1, which is non-zero, so onLoadPellium handles it like an engine
    // error.
    return result.value_or(NO_ENGINE_CLIENT);
}

void BLLifecycleController::onLoadPellium(int result) {
    QZ_CHECK_ON_AGENT(getAgent());
    m_log.debug("onLoadPellium : %d", result);
    // Failure is tested before the stop flag, so a failed load is recorded as recovery needed even
    // when a stop was requested meanwhile. No EvtOnStartPellium follows on this path; the machine
    // hears of the failure through the database event.
    if (result != 0) {
        // A refused load leaves the engine unusable: recovery, as after a failed start.
        setDataBaseStatus(DATABASE_RECOVERY_NEEDED);
        return;
    }
    if (!m_engineStartWanted) {
        m_log.debug("onLoadPellium: stop requested meanwhile, engine not started");
        return;
    }
    runOnStarter([this] { return startPelliumEngine(); },
                 [this](int result) { onStartPellium(result); });
}

int BLLifecycleController::startPelliumEngine() {
    QZ_CHECK_ON_AGENT(m_starterAgent);
    m_log.debug("StartPellium");
    // The link's listeners live on the agent; the registration goes there, ahead of the
    // start's result.
    if (m_navMiddleware != nullptr) {
        postToSelf([this] { m_navMiddleware->registerNavMiddlewareListener(this); });
    }
    const int result = runEngineCall(&qz::sdk::PelliumClient::qz_pellium_start, "StartPellium",
                                     "StartPellium done")
                           .value_or(NO_ENGINE_CLIENT);
    m_log.debug("qz_pellium_start returned%d", result);
    return result;
}

// The event is raised on failure as well, since the start job has ended either way. The recovery
// status comes first: for a result of -1 the status is already 2 when the machine handles
// EvtOnStartPellium and asks for it.
void BLLifecycleController::onStartPellium(int result) {
    QZ_CHECK_ON_AGENT(getAgent());
    m_log.debug("onStartPellium : %d", result);
    if (result != 0) setDataBaseStatus(DATABASE_RECOVERY_NEEDED);
    raise(EvtOnStartPellium());
}

void BLLifecycleController::stopPelliumEngine() {
    QZ_CHECK_ON_AGENT(m_starterAgent);
    m_log.debug("stopPellium");
    runEngineCall(&qz::sdk::PelliumClient::qz_pellium_stop, "StopPellium", "StopPellium done",
                  "LCM_ONOFF: faild to stop pellium");
}

// The stop ends in a single EvtOnStopPellium. With loading enabled it is raised only after the
// unload job, otherwise right here, so the machine does not see the engine as stopped while an
// unload is outstanding.
void BLLifecycleController::onStopPellium() {
    QZ_CHECK_ON_AGENT(getAgent());
    m_log.debug("onStopPellium");
    if (m_useLoadPellium) {
        runOnStarter([this] { unloadPellium(); }, [this] { onUnloadPellium(); });
    } else {
        raise(EvtOnStopPellium());
    }
}

void BLLifecycleController::unloadPellium() {
    QZ_CHECK_ON_AGENT(m_starterAgent);
    m_log.debug("unloadPellium");
    const auto result = runEngineCall(&qz::sdk::PelliumClient::qz_pellium_unload, "UnLoadPellium",
                                      "UnLoadPellium done");
    if (result) m_log.debug("qz_pellium_unload returned %d", *result);
    // The stop is complete either way (the reply follows): without it the shutdown would
    // never end.
}

void BLLifecycleController::onUnloadPellium() {
    QZ_CHECK_ON_AGENT(getAgent());
    m_log.debug("onUnloadPellium");
    raise(EvtOnStopPellium());
}

// Fetches the engine services and attaches the listeners to them. Its result comes back later
// through onConnectionChanged.
void BLLifecycleController::initializeClients() {
    m_log.debug("initializeClients");
    // A held session marks the services as fetched, so later bring-ups reuse the same pointers.
    // While the factory returns no session, each bring-up asks for all of them again.
    if (m_interfaceFactory != nullptr && m_session == nullptr) {
        m_session = m_interfaceFactory->getSession();
        m_posInput = m_interfaceFactory->getPosInput();
        holdEngineServices(m_interfaceFactory->getConfiguration(),
                           m_interfaceFactory->getMpdConsumer());
    }
    // Every bring-up connects afresh (the handlers of an earlier one go first), so that the
    // connector reports the connection once, when the last of the services is there.
    m_connector.disconnect();
    if (m_session != nullptr) m_connector.addListener(m_session, m_sessionListener.get());
    if (m_configuration != nullptr) {
        m_connector.addListener(m_configuration, m_configurationListener.get());
    }
    if (m_posInput != nullptr) m_connector.addListener(m_posInput, m_posInputListener.get());
    if (m_mpdConsumer != nullptr) {
        m_connector.addListener(m_mpdConsumer, m_mpdConsumerListener.get());
    }
    if (!m_connector.empty()) {
        m_log.debug("initializeClients: connect Listeners");
        m_connector.connect();
    }
    if (Configuration::getSection("main").getBool("fake_init", false)) {
        // Posted as a job so that it runs after the machine action in progress and not inside it.
        postToSelf([this] { fakeInitialize(); });
    }
}

void BLLifecycleController::fakeInitialize() {
    m_log.debug("FakeInitialize");
    sendNaviStartState();
    ConfigurationInfos infos;
    infos.screenSize.width = FAKE_SCREEN_WIDTH;
    infos.screenSize.height = FAKE_SCREEN_HEIGHT;
    m_pendingConfigurationInfos = infos;
    m_configurationReceived = true;
    raise(EvtListenersConnected());
}

// A full connection continues the bring-up. Any other report while the system is Ready is handed
// to the machine as an operation state, and in the remaining states it is only logged.
void BLLifecycleController::onConnectionChanged(bool allConnected) {
    QZ_CHECK_ON_AGENT(getAgent());
    m_log.debug("onConnectionChanged: %d", allConnected ? 1 : 0);
    // The connector knows only the services that were added to it. If one pointer was null in
    // initializeClients, the connector could report all connected for the other three, so the four
    // pointers are checked here as well.
    const bool servicesHeld = m_session != nullptr && m_configuration != nullptr &&
                              m_posInput != nullptr && m_mpdConsumer != nullptr;
    if (allConnected && m_stateMachine && servicesHeld) {
        raise(EvtListenersConnected());
        return;
    }
    if (getSystemState() == OPERATION_STATE_UP && m_stateMachine) {
        raise(ClientOperationState(OPERATION_STATE_UP));
        return;
    }
    m_log.warn("onConnectionChanged can't be handled right now");
}

// Applies the stored configuration and asks the engine for the session; the answer arrives through
// SessionListener. An invalid configuration ends the attempt before anything is applied or
// requested.
void BLLifecycleController::createSession() {
    if (!isConfigurationValid()) {
        m_log.error("createSession() not called because configuration is invalid");
        return;
    }
    applyConfigurationInfos(m_pendingConfigurationInfos);
    m_log.debug("start to create navigationcore session createsession");
    if (m_session != nullptr) {
        m_session->CreateSession(SESSION_NAME, 0);
    } else {
        m_log.error("createSession: no session service");
    }
}

// Spreads the new handle before the machine moves on. The handle is stored first, so
// getSessionHandle already returns it inside the hooks, and every client has received it before
// EvtOnCreateSession can lead to further actions.
void BLLifecycleController::onCreateSession(uint8_t sessionHandle) {
    m_log.debug("created navigationcore session (SessionHandle = %u)", sessionHandle);
    m_sessionHandle = sessionHandle;
    m_log.debug("start notifying %zu clients", m_clients.clientCount());
    m_clients.forEachClient([this, sessionHandle](ILifecycleClient& client) {
        m_log.verbose("notifying client: '%s'", client.getClientName());
        client.onSessionHandleChanged(sessionHandle);
    });
    checkOperationStateClients();
    if (m_configuration != nullptr) requestEngineLocales();
    raise(EvtOnCreateSession());
}

void BLLifecycleController::onCreateSessionFailed(const char* what) {
    m_log.error("%s", what);
    raise(EvtError());
}

// Tests the pending configuration, not the applied one. Either dimension being zero is enough to
// refuse it: 1600 x 0 fails just as 0 x 0 does. Only the log level depends on whether a
// configuration has been received; the answer does not.
bool BLLifecycleController::isConfigurationValid() {
    const auto& size = m_pendingConfigurationInfos.screenSize;
    if (size.width != 0 && size.height != 0) return true;
    // Before the HMI's Initialize this is the normal wait of every start, not a fault.
    if (!m_configurationReceived) {
        m_log.debug("Invalid screen dimensions: %ux%u", static_cast<unsigned>(size.width),
                    static_cast<unsigned>(size.height));
        return false;
    }
    m_log.error("Invalid screen dimensions: %ux%u", static_cast<unsigned>(size.width),
                static_cast<unsigned>(size.height));
    return false;
}

void BLLifecycleController::notifyHmiState(const int& hmiState) {
    m_log.debug("notifyHmiState : %d", hmiState);
    StateOfOperationRecord::status_type status;
    status.stateOfOperation = static_cast<decltype(status.stateOfOperation)>(hmiState);
    // This attribute is also the controller's own memory of the HMI state: getHmiState reads it
    // back and isStopped depends on it, so it must be set even when nobody subscribes.
    setAttributeStateOfOperation(status);
}

void BLLifecycleController::applyConfiguration() {
    BLConfigurationProviderImpl::applyConfiguration();
}

void BLLifecycleController::onSetSystemLanguage(int language) {
    BLConfigurationProviderImpl::onSetSystemLanguage(static_cast<uint32_t>(language));
}

// Starts the full reset in the configuration part. The outcome goes back to the head unit through
// factoryResetFinished.
void BLLifecycleController::restoreFactorySettings() {
    m_log.debug("RestoreFactorySettings from the head unit");
    restoreAllFactorySettings();
}

void BLLifecycleController::factoryResetFinished(bool success) {
    // The result is dropped when there is no middleware link; the reset itself does not depend on
    // it.
    if (m_navMiddleware != nullptr) m_navMiddleware->setRestoreSettingsResult(success ? 1 : 0);
}

void BLLifecycleController::executePersistSettings() {
    m_log.debug("executePersistSettings for %zu clients", m_clients.clientCount());
    m_clients.forEachClient([](ILifecycleClient& client) { client.executePersistSettings(); });
}

void BLLifecycleController::switchLocale(const int& languageCode) {
    BLConfigurationProviderImpl::switchLocale(languageCode);
}

void BLLifecycleController::continueAfterStop() {
    if (!m_restartRequested) return;
    // The flag is used up before the event, so one restart request leads to one bring-up. As this
    // runs inside a machine action, the UP report is queued and handled once that action's event
    // is finished.
    m_restartRequested = false;
    m_log.debug("restart: bringing the system up again");
    raise(ClientOperationState(OPERATION_STATE_UP));
}

// ---- persistency

void BLLifecycleController::setPersistencyMode(int mode) {
    // Without a link the mode request is dropped, and starting or stopping the clients goes on
    // without it.
    if (m_persistencyControl != nullptr) m_persistencyControl->setMode(mode);
}

// Returns whether an answer is to be expected. For example, with no link setUserProfile has
// already broadcast WRITING, so EvtUserChanged is raised here and false returned; with a link the
// event follows from the answer.
bool BLLifecycleController::requestPersistencyUserProfile(int32_t userProfile) {
    if (m_persistencyControl == nullptr) {
        // Nobody will answer: a user change in progress goes on at once instead of waiting.
        if (getSystemState() == OPERATION_STATE_WRITING) raise(EvtUserChanged());
        return false;
    }
    m_persistencyControl->setUserProfile(userProfile);
    return true;
}

bool BLLifecycleController::requestPersistencyFactoryRestore() {
    if (m_persistencyControl == nullptr) return false;
    m_persistencyControl->restoreFactorySettings();
    return true;
}

// A refused change is logged but raises the same event as a successful one, so the machine does
// not stay in the profile change.
void BLLifecycleController::onPersistencySetUserProfile(bool success) {
    if (!success) m_log.error("onSetUserProfileError");
    raise(EvtUserChanged());
}

void BLLifecycleController::onPersistencyFactoryRestore(bool success) {
    if (success) {
        onPersistencyRestoreFactorySettings();
    } else {
        onPersistencyRestoreFactorySettingsError();
    }
}

// ---- supervision timer

void BLLifecycleController::startTimer(const int& seconds) {
    if (seconds <= 0 || !m_timerMgr.isAvailable()) {
        m_log.debug("No TimerMgr available to BLLifecycleController");
        return;
    }
    // One supervision at a time: the held subscription ends before the new one.
    if (m_timerSubscription != nullptr) {
        m_timerSubscription->signOut();
        m_timerSubscription = nullptr;
    }
    // The seconds are scaled by 1000000, so 25 becomes 25000000. The cast to 64 bits comes before
    // the multiplication, because a 32-bit product would overflow from 2148 seconds on.
    const qz::iface::mgr::system::timer::TimerArgument argument{
        static_cast<int64_t>(seconds) * 1000000, 0};
    m_timerSubscription = makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
}

// May be called with no timer running. Clearing the pointer also makes onStatus ignore a status of
// the ended subscription that arrives late.
void BLLifecycleController::stopTimer() {
    m_log.debug("stopTimer()");
    if (m_timerSubscription != nullptr) {
        m_timerSubscription->signOut();
        m_timerSubscription = nullptr;
    }
}

void BLLifecycleController::onStatus(TimerSubscription& subscription,
                                     const qz::iface::mgr::system::timer::TimerStatus&) {
    m_log.debug("TimerSubscription onStatus");
    // Only the subscription held now counts. A status from one that was replaced or signed out
    // must not end a later shutdown early.
    if (&subscription != m_timerSubscription) return;
    // The supervision expired: the shutdown goes on without the missing reports.
    raise(EvtTimeout());
}

void BLLifecycleController::onCancel(TimerSubscription& subscription) {
    m_log.debug("TimerSubscription onCancel");
    // The pointer is forgotten only if the cancelled subscription is the current one; a late
    // cancel of an older one leaves the running supervision in place. Once forgotten, neither
    // stopTimer nor the destructor signs it out again.
    if (&subscription == m_timerSubscription) m_timerSubscription = nullptr;
}

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
