// Construction, lifecycle, settings, download cycles and the engine's message list of the online
// traffic controller.

#include "tpeg/BLTpegController.h"

#include "common/LifecycleNumbers.h"
#include "common/LogPrivacy.h"
#include "config/Configuration.h"
#include "os/Directory.h"
#include "os/File.h"
#include "tpeg/BLTpegHttpsClient.h"
#include "tpeg/BLTpegResponse.h"
#include "traffic/TrafficEventInfosCSVParser.h"

#include <system_error>
#include <variant>

namespace bl {
namespace mgr {
namespace tpeg {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace Infos = navigation::TrafficMessageInfos;

// Names both the configuration section and, through settings(), every tpeg_* value read below, on
// the agent in startTpegThread and finishCycle as well as on the worker in runCycle.
const char* const SECTION = "TPEG";
// The three names only tell the timers apart in the log and in timerName(). The timer manager gets
// the period alone, and at most one of the three runs at a time.
const char* const TIMER_NORMAL = "update tpeg data";
const char* const TIMER_FULL = "update tpeg full data";
const char* const TIMER_RETRY = "update tpeg data retry";
// Used when a cycle succeeded but the data folder is missing; the other two periods come from the
// configuration.
const std::uint32_t RETRY_SECONDS = 5;

const ::qz::base::config::Section& settings() {
    return ::qz::base::config::Configuration::getSection(SECTION);
}
// For counts and periods. A period of 0 means that startTimer starts nothing.
std::uint32_t unsignedSetting(const char* key) { return settings().getValue(key).asUInt(0, 0); }

// The request data of this controller's message requests: the service answers every listener,
// and the other traffic controller's answers must not become this list.
char g_messagesRequest = 0;

}  // namespace

BLTpegController::BLTpegController(const qz::core::ResourcesBinder& binder,
                                   main::IInterfaceFactory* factory,
                                   ILifecycleProvider* lifecycleProvider)
    : Callback(binder.getModel(), binder.getAgent()),
      detail::TpegTrafficMessagesListener(binder),
      detail::TpegSettingsClient(lifecycleProvider, CLIENT_NAME),
      m_interfaceFactory(factory),
      m_logContext(CLIENT_NAME),
      m_connector(this, binder.getAgent()) {
    // The inherited settings pointer can only be set in the body: the base classes are built
    // before m_localSettings exists.
    m_settings = &m_localSettings;
    setOperationState(lcm::OPERATION_STATE_INITIAL);
    m_networkStatus = NETWORK_UNKNOWN;
}

// Destroying a std::thread that is still joinable ends the process, so the worker is either joined
// or detached before the pointer is reset. The listeners and the timer go first, so neither calls
// into a controller that is half gone.
BLTpegController::~BLTpegController() {
    m_connector.disconnect();
    if (m_updateCheckTimerSubscription != nullptr) m_updateCheckTimerSubscription->signOut();
    m_updateCheckTimerSubscription = nullptr;
    if (m_tpegThread) {
        // A cycle still running works on copies only and its outcome is dropped with the
        // lifetime token: shutdown does not wait for a slow service.
        // Once its outcome is taken the thread is at most returning.
        if (!m_cycleInFlight || (m_threadDone && m_threadDone->load())) {
            m_tpegThread->join();
        } else {
            m_logContext.debug("TPEG_DEBUG thread left to finish on its own");
            m_tpegThread->detach();
        }
        m_tpegThread.reset();
    }
}

void BLTpegController::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_logContext.verbose("TPEG_DEBUG setTimerMgr");
    m_timerMgr = timerMgr;
}

// Lifecycle -------------------------------------------------------------------------------

void BLTpegController::onStart() {
    // The engine interfaces are fetched before the first cycle starts because finishCycle hands
    // its file to m_tiControl and drops it when that is null. The listener is added and connected
    // before createList is called, since the list's handle arrives only through onCreateList.
    // Without the traffic messages interface the controller still downloads and still ends in
    // state UP.
    setOperationState(lcm::OPERATION_STATE_STARTING);
    m_logContext.debug("TPEG_DEBUG onStart");
    // Not the traffic source: the engine's message list is still created here, for the other
    // traffic controller follows it; nothing is downloaded and the list is not followed.
    if (m_interfaceFactory != nullptr) {
        m_tiControl = m_interfaceFactory->getTIControl();
        m_trafficMessages = m_interfaceFactory->getTrafficMessages();
    }
    if (m_trafficMessages != nullptr)
        m_connector.addListener(m_trafficMessages,
                                static_cast<detail::TpegTrafficMessagesListener*>(this));
    m_logContext.debug("TPEG_DEBUG: connect Listeners");
    m_connector.connect();
    if (m_active) {
        fillIconTable();
        startTpegThread();
    }
    if (m_trafficMessages != nullptr) {
        m_trafficMessages->registerListUpdate(nullptr);
        m_logContext.debug("TPEG_DEBUG registerListUpdate");
        setOperationState(lcm::OPERATION_STATE_STARTING);
        // The call returns no handle. Until onCreateList brings one, m_MessageListHandle is 0 and
        // onListUpdate ignores updates.
        m_trafficMessages->createList("ONROUTE", "SORTBYROUTE", "FILTERROUTE", nullptr);
        m_logContext.debug("TPEG_DEBUG CreateList Messages");
    }
    setOperationState(lcm::OPERATION_STATE_UP);
}

// Also called by onConnectionChanged when the engine goes away. The list is released while its
// handle and the interface pointer are still held; they are cleared only afterwards.
void BLTpegController::onStop(int emergency) {
    (void)emergency;
    m_logContext.debug("TPEG_DEBUG onStop");
    if (m_trafficMessages != nullptr) {
        m_trafficMessages->releaseList(m_MessageListHandle, nullptr);
        m_trafficMessages->unregisterListUpdate(nullptr);
    }
    m_connector.disconnect();
    m_tiControl = nullptr;
    m_trafficMessages = nullptr;
    // Zero handle and zero pending count make late engine callbacks harmless: onListUpdate refuses
    // handle 0, and onGetMessageIds refuses an answer nobody waits for.
    m_MessageListHandle = 0;
    m_messageIdsPending = 0;
    // The download timer keeps running: after a restart whose first cycle fails it is what
    // starts the next one. A cycle that ends while the engine is down hands nothing over.
    setOperationState(lcm::OPERATION_STATE_DOWN);
}

void BLTpegController::onConnectionChanged(bool allConnected) {
    if (allConnected) {
        setOperationState(lcm::OPERATION_STATE_UP);
        return;
    }
    // A lost connection while the controller is stopping or already down is expected and must not
    // run onStop a second time.
    if (m_operationState != lcm::OPERATION_STATE_STOPPING &&
        m_operationState != lcm::OPERATION_STATE_DOWN) {
        m_logContext.error("TPEG_DEBUG Pellium was disconnected during state: %d stopping controller now!",
                           static_cast<int>(m_operationState));
        onStop(0);
    }
}

// Requests a write of the current settings, whatever the value of force.
void BLTpegController::applySettings(std::int32_t force) {
    (void)force;
    m_logContext.debug("TPEG_DEBUG applySettings");
    persistSettings();
}

void BLTpegController::resetOperation(std::int32_t resetType) {
    (void)resetType;
    m_logContext.debug("TPEG_DEBUG resetOperation");
}

void BLTpegController::executePersistSettings() {
    m_logContext.debug("TPEG_DEBUG executePersistSettings");
}

void BLTpegController::persistSettings() { requestWrite(); }

// Operations ------------------------------------------------------------------------------

void BLTpegController::UpdateMasterSwitchTrafficSettings(
    Call<UpdateMasterSwitchTrafficSettingsRecord> call) {
    m_logContext.debug("TPEG_DEBUG UpdateMasterSwitchTrafficSettings");
    // The next cycle gets number 1 again, so the series of full-data cycles starts afresh. A cycle
    // still in flight keeps its old number in its own input and outcome.
    m_tpegCycle = 0;
    const bool value = call->m_Argument.Traffic;
    if (value != m_localSettings.masterSwitchTraffic) {
        m_localSettings.masterSwitchTraffic = value;
        // Written at once: a power loss before the next settings write would lose the switch.
        persistSettings();
    }
    // Switching on arms one report of a lost connection, which updateVicsReceptionStatus uses up.
    // Switching off stops the timer that runs, whichever of the three it is; a cycle already in
    // flight is not interrupted.
    if (value) {
        m_reportConnectionLost = true;
    } else {
        stopTimer(TIMER_NORMAL);
    }
    call->m_Result.isChanged = m_localSettings.masterSwitchTraffic;
    call.complete(UpdateMasterSwitchTrafficSettingsRecord::STATUS_RESULT);
    // Called for both values: with the switch off it returns at once, and with the switch on it
    // starts a cycle unless one is in flight. It comes after the switch is stored because it tests
    // the stored value.
    startTpegThread();
    setMapViewSettingList();
}

void BLTpegController::GetTrafficMasterSettingStatus(Call<GetTrafficMasterSettingStatusRecord> call) {
    call->m_Result.IsOn = m_localSettings.masterSwitchTraffic;
    call.complete(GetTrafficMasterSettingStatusRecord::STATUS_RESULT);
    m_logContext.debug("TPEG_DEBUG GetTrafficMasterSettingStatus\t%s",
                       m_localSettings.masterSwitchTraffic ? "true" : "false");
}

// startTpegThread returns nothing, so the start is seen from its counter. The result is therefore
// also -1 for an inactive controller and when the worker thread could not be created.
std::int32_t BLTpegController::requestTpegData() {
    const std::uint32_t before = m_cyclesStarted;
    startTpegThread();
    return m_cyclesStarted != before ? 0 : -1;
}

// Repeating the current status changes nothing, so it neither restarts the cycle count nor
// triggers a download. Going offline stops neither the timer nor a running cycle; later cycles
// still start, and they end at once in runCycle if tpeg_check_network is set.
void BLTpegController::setNetworkStatus(std::int32_t& status) {
    if (status == m_networkStatus) {
        m_logContext.debug("TPEG_DEBUG setNetworkStatus not changed");
        return;
    }
    m_networkStatus = status;
    m_tpegCycle = 0;
    if (status == NETWORK_ONLINE) {
        m_logContext.debug("TPEG_DEBUG setNetworkStatus connected");
        startTpegThread();
    } else {
        m_logContext.debug("TPEG_DEBUG setNetworkStatus disconnected");
    }
}

std::vector<BLTpegController::MapLayer> BLTpegController::mapLayers(bool masterSwitch) {
    std::vector<MapLayer> layers;
    for (std::uint32_t id : {4106u, 4107u, 4109u, 4111u, 4102u, 44u, 45u, 4116u, 4117u})
        layers.push_back({id, masterSwitch});
    return layers;
}

// The layers are kept even when no sink is set, so lastMapLayers() always gives the result of the
// last call.
void BLTpegController::setMapViewSettingList() {
    m_logContext.verbose("setMapViewSettingList");
    m_lastMapLayers = mapLayers(m_localSettings.masterSwitchTraffic);
    if (m_mapLayerSink) m_mapLayerSink(m_lastMapLayers);
}

// Download cycles -------------------------------------------------------------------------

bool BLTpegController::cycleRunning() const { return m_cycleInFlight; }

// Call it only when m_cycleInFlight is false. Joining a worker that is still in its exchanges
// would block the agent for as long as the service takes to answer.
void BLTpegController::joinFinishedThread() {
    if (!m_tpegThread) return;
    // Its outcome has been taken on the agent: the thread is at most returning.
    m_tpegThread->join();
    m_tpegThread.reset();
}

// The single entry for all triggers: start, switch change, network change, timer expiry and
// requestTpegData. At most one worker exists at a time; a trigger that comes during a cycle is
// dropped, not queued.
void BLTpegController::startTpegThread() {
    if (!m_active || !m_localSettings.masterSwitchTraffic) return;
    if (m_tpegThread) {
        // The thread object outlives its cycle: finishCycle clears only the flag, and the thread
        // is joined here before the next one takes its place.
        if (m_cycleInFlight) {
            m_logContext.debug("TPEG_DEBUG thread is running");
            return;
        }
        m_logContext.debug("TPEG_DEBUG thread is not running");
        joinFinishedThread();
    }
    // Counted up before the copy is made, so after a reset to 0 the first cycle has number 1. This
    // number also names the cycle's decoded file.
    ++m_tpegCycle;
    TpegCycleInput input;
    input.cycle = m_tpegCycle;
    input.checkNetwork = settings().getValue("tpeg_check_network").asBool(0, false);
    // Copied here because the worker must not read members that the agent may change meanwhile. It
    // matters only when checkNetwork is set.
    input.online = m_networkStatus == NETWORK_ONLINE;
    // Without a source the position stays at 0.0/0.0 and the cycle runs all the same.
    if (m_positionSource) m_positionSource(input.latitude, input.longitude);
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The runner is copied into the thread as well, so a later setCycleRunner affects only cycles
    // started after it.
    CycleRunner runner = m_cycleRunner ? m_cycleRunner : CycleRunner(&BLTpegController::runCycle);
    const qz::core::Agent agent = getAgent();
    // The outcome goes through a guard on the lifetime token: a job that reaches the agent after
    // the controller is gone does nothing, although the lambda captured this.
    auto finish = m_lifetime.weak().guard([this](const TpegCycleOutcome& outcome) { finishCycle(outcome); });
    try {
        // The thread captures values only and never touches the controller itself. The outcome is
        // posted before done is set, so a destructor that sees done knows there is nothing slow
        // left and can join.
        m_tpegThread.reset(new std::thread([runner, input, agent, finish, done]() mutable {
            const TpegCycleOutcome outcome = runner(input);
            qz::core::post(agent, [finish, outcome]() mutable { finish(outcome); });
            done->store(true);
        }));
    } catch (const std::system_error& error) {
        // No cycle this time; the next timer expiry or switch change tries again.
        m_logContext.error("TPEG_DEBUG worker thread not started: %s", error.what());
        // Gives the number back, so that a cycle that never ran does not count towards the
        // full-data series. The flag and the start counter are still untouched here, which is how
        // requestTpegData notices the failure.
        --m_tpegCycle;
        return;
    }
    m_threadDone = done;
    m_cycleInFlight = true;
    ++m_cyclesStarted;
}

// Runs the two exchanges in sequence, the second with the key and URL obtained by the first, and
// stops at the first failure. It is static and has its own log context because it runs on the
// worker. A result other than 0 means that there is nothing to hand over; connectionLost is set
// separately, for failures the HMI should hear of.
TpegCycleOutcome BLTpegController::runCycle(const TpegCycleInput& input) {
    common::BLLogContext log(CLIENT_NAME);
    TpegCycleOutcome outcome;
    outcome.cycle = input.cycle;
    // With the check enabled and no network, the cycle ends before any client is created and
    // counts as a lost connection.
    if (input.checkNetwork && !input.online) {
        outcome.connectionLost = true;
        outcome.result = -1;
        return outcome;
    }
    // Each exchange has its own client, because the response object puts the content type header
    // of its exchange on the client it is given.
    BLTpegHttpsClient initClient;
    BLTpegInitsessionResponse initSession(initClient);
    BLTpegHttpsClient messagesClient;
    BLTpegGetmessageResponse getMessages(messagesClient, input.cycle);
    log.debug("TPEG_DEBUG initializeTpegClient");

    std::int32_t result = initSession.sendRequest();
    // A request that reports an error itself is only logged. A missing or unreadable reply also
    // counts as a lost connection. For example, unusable credentials give result -1 with
    // connectionLost false, while an empty reply gives -1 with connectionLost true.
    if (result != 0) {
        log.debug("TPEG_DEBUG sendRequest: %d", static_cast<int>(result));
    } else if (!initSession.isResponseAvailable()) {
        outcome.connectionLost = true;
        log.debug("TPEG_DEBUG isResponseAvailable failed");
        result = -1;
    } else if (!initSession.parseData()) {
        outcome.connectionLost = true;
        log.debug("TPEG_DEBUG parseData failed");
        result = -1;
    }
    if (result != 0) {
        log.debug("TPEG_DEBUG tpegInitSessionRequest ret=%d", static_cast<int>(result));
    } else {
        getMessages.setPosition(input.latitude, input.longitude);
        // The vehicle's position is personal data (mgr/bl/README.md): its kind only.
        const char* where = common::positionKind(input.latitude, input.longitude);
        log.debug("TPEG_DEBUG longitude:%s\tlatitude:%s", where, where);
        getMessages.setKey(initSession.key());
        getMessages.setUrl(initSession.getmessageUrl());
        // A session reply can be parsed and still contain no messages URL; the cycle then fails
        // without being reported as a lost connection.
        if (initSession.getmessageUrl().empty()) {
            log.debug("TPEG_DEBUG getmessageurl:");
            result = -1;
        } else {
            // An older cycle's file of this number must not pass for this cycle's data.
            const std::string dataPath = settings().getValue("tpeg_message_data_path").asString(0, "");
            const std::string file = tpegDecodedFileName(dataPath, input.cycle);
            // Numbers repeat because the count restarts at 1, so a file of the same name can be
            // left from before. finishCycle judges by the file's existence alone. The removal
            // comes before the request, so that the cycle's own file is not deleted.
            if (!dataPath.empty() && ::qz::base::os::File::exists(file)) ::qz::base::os::File::remove(file);
            result = getMessages.sendRequest();
            if (result != 0) {
                log.debug("TPEG_DEBUG m_tpegGetmessage->sendRequest failed");
            } else if (!getMessages.isResponseAvailable() || !getMessages.parseData()) {
                outcome.connectionLost = true;
                log.debug("TPEG_DEBUG parseData failed");
                result = -1;
            }
        }
        if (result != 0) log.debug("TPEG_DEBUG tpegGetmessageRequest ret=%d", static_cast<int>(result));
    }
    log.debug("TPEG_DEBUG uninitializeTpegClient");
    outcome.result = result;
    return outcome;
}

// Takes the outcome on the agent, where it hands over the file and picks the next timer. The flag
// is cleared first, on every path, for otherwise no further cycle could start.
void BLTpegController::finishCycle(const TpegCycleOutcome& outcome) {
    m_cycleInFlight = false;
    ++m_cyclesFinished;
    if (outcome.connectionLost) updateVicsReceptionStatus();
    // After a failed cycle the timer is left as it is, so one that was running can still trigger
    // the next attempt.
    if (outcome.result != 0) {
        m_logContext.debug("TPEG_DEBUG requestTpegData ret=%d", static_cast<int>(outcome.result));
        return;
    }
    // The engine is down, as after onStop: the file is not handed over and the timer is not
    // changed.
    if (m_tiControl == nullptr) return;
    const std::string path = settings().getValue("tpeg_message_data_path").asString(0, "");
    const std::uint32_t frequency = unsignedSetting("tpeg_update_frequency");
    const std::uint32_t fullDataCycles = unsignedSetting("tpeg_update_full_data_time");
    const std::uint32_t fullDataFrequency = unsignedSetting("tpeg_update_full_data_timer_frequency");
    if (!path.empty() && ::qz::base::os::Directory::exists(path)) {
        // Uses the number from the outcome, not m_tpegCycle, which a switch or network change may
        // have set back to 0 while the worker was busy.
        const std::string file = tpegDecodedFileName(path, outcome.cycle);
        if (::qz::base::os::File::exists(file)) {
            m_tiControl->OpenTrafficBinaryFile(file, 0, 0, {}, nullptr);
            m_logContext.debug("TPEG_DEBUG OpenTrafficBinaryFile");
        } else {
            m_logContext.debug("TPEG_DEBUG no decoded data in this cycle");
        }
        // The first cycles of a series follow each other at the full-data period, then the normal
        // period applies. With tpeg_update_full_data_time at 3, cycles 1 and 2 start the full
        // timer; cycle 3 is no longer below 3, so the count returns to 0 and the normal timer
        // starts. The cycle after that is number 1 again. With 0, every cycle ends in the normal
        // timer.
        if (m_tpegCycle < fullDataCycles) {
            // The old timer has to go first, because startTimer does nothing while a subscription
            // exists.
            stopTimer(m_timerName.c_str());
            startTimer(TIMER_FULL, fullDataFrequency);
            m_logContext.debug("start update tpeg full data %u", fullDataFrequency);
        } else {
            m_tpegCycle = 0;
            stopTimer(m_timerName.c_str());
            startTimer(TIMER_NORMAL, frequency);
            m_logContext.debug("start update tpeg data %u", frequency);
        }
        return;
    }
    // Takes the cycle back so that the retry uses the same number: 2 becomes 1, and the next start
    // makes it 2 again. The test for 0 matters because a reset during the cycle may have left 0,
    // and the unsigned count would wrap round to 4294967295.
    if (m_tpegCycle > 0) --m_tpegCycle;
    m_logContext.debug("TPEG_DEBUG tpeg_message_data_path not exist");
    if (m_networkStatus == NETWORK_ONLINE && m_localSettings.masterSwitchTraffic)
        startTimer(TIMER_RETRY, RETRY_SECONDS);
}

void BLTpegController::updateVicsReceptionStatus() {
    m_logContext.debug("updateVicsReceptionStatus");
    // The flag starts as false and only switching on sets it, so however many cycles fail, one
    // lost connection is published per switch-on.
    if (!m_reportConnectionLost) return;
    m_reportConnectionLost = false;
    m_logContext.debug("m_trafficServiceReceptionStatusInfoAttribute setValue");
    Traffic::TrafficServiceReceptionStatusInfoStatus status;
    auto& info = status.trafficServiceReceptionStatusInfo;
    info.serviceName = "TpegService";
    info.trafficMessageSource = Infos::TrafficMessageSource::UNKOWN;
    info.trafficServiceReceptionStatus = true;
    info.trafficReceptionState = Infos::TrafficReceptionState::CONNECTION_LOST;
    info.trafficReceptionTime.clear();
    info.trafficReceptionTimeUTC = 0;
    info.trafficReceptionTimeValid = false;
    status.trafficServiceReceptionStatusInfoValid = true;
    setAttributeTrafficServiceReceptionStatusInfo(status);
}

// Download timer --------------------------------------------------------------------------

void BLTpegController::startTimer(const char* name, std::uint32_t seconds) {
    // A running timer is never replaced here, so callers that want a new period stop the old one
    // first. The retry path does not, and so keeps a timer that is already running.
    if (seconds == 0 || m_updateCheckTimerSubscription != nullptr) return;
    if (!m_timerMgr.isAvailable()) {
        m_logContext.error("TPEG_DEBUG no timer manager available for %s", name);
        return;
    }
    // The period is passed in microseconds: 5 seconds become 5000000. The cast comes before the
    // multiplication because in 32 bits the product would overflow from 4295 seconds on.
    const ::qz::iface::mgr::system::timer::TimerArgument argument{
        0, static_cast<std::int64_t>(seconds) * 1000000};
    m_updateCheckTimerSubscription = makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
    // The name and period are set only once the subscription exists, so a failed start leaves them
    // empty and 0, and the next finished cycle can try again.
    if (m_updateCheckTimerSubscription == nullptr) {
        m_logContext.error("TPEG_DEBUG timer %s not started", name);
        return;
    }
    m_timerName = name;
    m_timerPeriod = seconds;
    m_logContext.debug("TPEG_DEBUG Start %s, delay (s): %u", name, seconds);
}

// Stops whichever timer is running; the name only serves the log.
void BLTpegController::stopTimer(const char* name) {
    if (m_updateCheckTimerSubscription == nullptr) return;
    m_updateCheckTimerSubscription->signOut();
    m_updateCheckTimerSubscription = nullptr;
    // Must be logged before the clear below: finishCycle passes m_timerName.c_str(), so name may
    // point into the very string that is being cleared.
    m_logContext.debug("TPEG_DEBUG Stop %s", name);
    m_timerName.clear();
    m_timerPeriod = 0;
}

void BLTpegController::onStatus(DownloadTimer& timer,
                                const ::qz::iface::mgr::system::timer::TimerStatus& status) {
    (void)status;
    // Compared by address, so that a late callback from a timer already replaced or stopped does
    // not start a cycle.
    if (&timer != m_updateCheckTimerSubscription) {
        m_logContext.error("TPEG_DEBUG invalid timer subscription at onStatus()");
        return;
    }
    startTpegThread();
}

void BLTpegController::onCancel(DownloadTimer& timer) {
    if (&timer != m_updateCheckTimerSubscription) {
        m_logContext.error("TPEG_DEBUG invalid timer subscription at onCancel()");
        return;
    }
    m_logContext.debug("TPEG_DEBUG TimerSubscription onCancel:m_updateCheckTimerSubscription");
    // The pointer is dropped without signing out, as the cancel comes from the timer's side. With
    // it cleared, startTimer can set up a new timer.
    m_updateCheckTimerSubscription = nullptr;
    m_timerName.clear();
    m_timerPeriod = 0;
}

// Engine message list ---------------------------------------------------------------------

void BLTpegController::fillIconTable() {
    // The table is read once and survives a stop and restart. A table given through setIconTable
    // is kept as well, while an empty one is read again at the next start.
    if (!m_trafficIconTable.empty()) return;
    ::qz::nav::traffic::TrafficEventInfosCSVParser parser;
    m_trafficIconTable = ::qz::nav::traffic::iconFilesByEventCode(parser);
    m_trafficIconBasePath = parser.getFolder();
    m_logContext.debug("trafficIconBasePath:%s, numOfTrafficIconTable:%u", m_trafficIconBasePath.c_str(),
                       static_cast<unsigned>(m_trafficIconTable.size()));
}

void BLTpegController::onCreateList(Ticket ticket, ListHandle handle) {
    (void)ticket;
    m_logContext.debug("TPEG_DEBUG onCreateList. listHandle_=%u", static_cast<unsigned>(handle));
    m_MessageListHandle = handle;
}

void BLTpegController::onCreateListError(Ticket ticket) {
    (void)ticket;
    m_logContext.debug("TPEG_DEBUG onCreateListError. errCode=%d", -1);
}

void BLTpegController::onCreateListNotProcessed(Ticket ticket) {
    (void)ticket;
    m_logContext.debug("TPEG_DEBUG onCreateListNotProcessed");
}

void BLTpegController::onListUpdate(ListHandle handle, std::uint32_t count) {
    m_logContext.debug("TPEG_DEBUG onListUpdate. listHandle_=%u, count_=%u", static_cast<unsigned>(handle),
                       count);
    // An inactive controller creates the list but does not follow it. Updates for other lists are
    // dropped here too.
    if (!m_active || handle != m_MessageListHandle || handle == 0 || m_trafficMessages == nullptr)
        return;
    m_logContext.debug("TPEG_DEBUG getMessageIds. m_MessageListHandle=%u", static_cast<unsigned>(handle));
    // Counted before the request goes out, so that an answer is already expected whenever it
    // arrives.
    ++m_messageIdsPending;
    m_trafficMessages->getMessageIds(handle, &m_messageIdsTicket);
}

void BLTpegController::onListUpdateError(ListHandle handle) {
    (void)handle;
    m_logContext.debug("TPEG_DEBUG onListUpdateError");
}

void BLTpegController::onGetMessageIds(Ticket requestData, const std::vector<std::uint32_t>& ids) {
    (void)requestData;
    m_logContext.debug("TPEG_DEBUG onGetMessageIds trafficMessageIdssize:%u", static_cast<unsigned>(ids.size()));
    // The ids of every client's request reach every listener: one list of messages per own
    // request is enough.
    if (m_trafficMessages == nullptr || m_messageIdsPending == 0) return;
    // Answers are matched by number, not by ticket. After two updates of the list the count is 2,
    // so two answers each lead to one getMessages call and a third is ignored.
    --m_messageIdsPending;
    m_logContext.debug("TPEG_DEBUG getMessages");
    // The four requested fields are the ones messageList has cases for; a new field needs an entry
    // in both places. The address of g_messagesRequest comes back as requestData and is how
    // onGetMessages recognises its own answer.
    m_trafficMessages->getMessages(
        ids,
        {pellium::traffic::FIELD_TEXTS, pellium::traffic::FIELD_ICON_SET_IDS,
         pellium::traffic::FIELD_POSITION, pellium::traffic::FIELD_DISTANCE},
        &g_messagesRequest);
}

void BLTpegController::onGetMessageIdsError(Ticket requestData) {
    (void)requestData;
    m_logContext.debug("TPEG_DEBUG onGetMessageIdsError");
}

void BLTpegController::onGetMessageIdsNotProcessed(Ticket requestData) {
    (void)requestData;
    m_logContext.debug("TPEG_DEBUG onGetMessageIdsNotProcessed");
}

void BLTpegController::onGetMessages(Ticket requestData, const std::vector<EngineMessage>& messages) {
    // Answers to other clients' requests reach every listener; only this controller's are its list.
    if (requestData != &g_messagesRequest) return;
    m_logContext.debug("TPEG_DEBUG parseTrafficMessageList size:%u", static_cast<unsigned>(messages.size()));
    // Each answer replaces the whole published list; an empty answer publishes a list with count
    // 0.
    Traffic::TrafficMessageListInfosStatus status;
    status.trafficMessageListInfos =
        messageList(messages, m_trafficIconTable, m_trafficIconBasePath, &m_logContext);
    setAttributeTrafficMessageListInfos(status);
    m_logContext.debug("TPEG_DEBUG trafficMessageListInfosAttribute setValue");
    m_logContext.debug("TPEG_DEBUG onGetMessages");
}

void BLTpegController::onGetMessagesError(Ticket requestData) {
    (void)requestData;
    m_logContext.debug("TPEG_DEBUG onGetMessagesError errCode:%d", -1);
}

// Turns each message into exactly one record in the same order, so the count always matches the
// number of records. A field that is absent or holds another type than expected leaves the
// record's default value, because std::get_if then gives a null pointer.
Infos::TrafficMessageListInfos BLTpegController::messageList(
    const std::vector<EngineMessage>& messages, const std::map<std::uint32_t, std::string>& iconTable,
    const std::string& iconFolder, const common::BLLogContext* log) {
    // Each field is logged only when DEBUG is on: a list can hold many messages.
    const bool debug = log != nullptr && log->isDebugEnabled();
    Infos::TrafficMessageListInfos list;
    list.countOfAllTrafficMessages = static_cast<std::uint32_t>(messages.size());
    list.visualRangeStartIndex = 0;
    list.focusedElementIndex = 0;
    list.focusedElementIndexValid = false;
    for (const EngineMessage& message : messages) {
        Infos::TrafficMessageInfo record;
        // The HMI asks for a message's details by its id.
        record.id = message.id;
        for (const auto& field : message.fields) {
            switch (field.first) {
                case pellium::traffic::FIELD_POSITION:
                    if (const auto* at = std::get_if<pellium::traffic::GeoPosition>(&field.second)) {
                        record.coordinate.latitude = at->latitude;
                        record.coordinate.longitude = at->longitude;
                    }
                    if (debug) log->debug("TPEG_DEBUG parseTrafficMessageList coordinate");
                    break;
                case pellium::traffic::FIELD_ICON_SET_IDS:
                    if (const auto* ids = std::get_if<std::vector<std::uint32_t>>(&field.second)) {
                        for (std::uint32_t id : *ids) {
                            auto icon = iconTable.find(id);
                            // An icon id without an entry in the table is skipped, not published
                            // with an empty path. With the folder "/icons" and a table of 12 to
                            // "jam.png", the ids 12 and 99 give the single path "/icons/jam.png".
                            if (icon == iconTable.end()) continue;
                            decltype(record.imageBlobs)::value_type blob;
                            blob.iconFilePath = iconFolder + "/" + icon->second;
                            if (debug)
                                log->debug("TPEG_DEBUG parseTrafficMessage EVENT_ICONSETID_LIST  id : %u path : %s",
                                           id, blob.iconFilePath.c_str());
                            record.imageBlobs.push_back(blob);
                        }
                    }
                    break;
                case pellium::traffic::FIELD_TEXTS:
                    // A message can carry several texts, of which only the first is shown; an
                    // empty list leaves the text as it was.
                    if (const auto* texts = std::get_if<std::vector<std::string>>(&field.second))
                        if (!texts->empty()) record.text = texts->front();
                    if (debug) log->debug("TPEG_DEBUG parseTrafficMessage text %s", record.text.c_str());
                    break;
                case pellium::traffic::FIELD_DISTANCE: {
                    const auto* metres = std::get_if<std::uint32_t>(&field.second);
                    if (metres != nullptr) record.distanceToTmInMeters = *metres;
                    if (debug)
                        log->debug("TPEG_DEBUG parseTrafficMessageList distance %u",
                                   metres != nullptr ? *metres : 0u);
                    break;
                }
                default:
                    break;
            }
        }
        list.trafficMessageInfos.push_back(record);
    }
    return list;
}

}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
