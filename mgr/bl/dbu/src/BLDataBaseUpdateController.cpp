/*
 * Drives map-data updates from the controller's side: client requests, host media and remount
 * signals, executor reports and engine state changes all become events of one state machine, whose
 * publications come back through this class as attributes. Both sides share m_data, which holds
 * the executor, the chosen source, the last progress and the remount type; because most events
 * carry no payload, the handlers write there first and post afterwards. The constructor starts the
 * machine, init() sends it the start event and has the update library started on a separate agent,
 * and onStartDBU() takes the result over. Until that result arrives no engine-driven executor can
 * be created. A request for updates selects a device, picks the executor kind from it, replaces
 * the executor and then feeds the machine.
 */
#include "dbu/BLDataBaseUpdateController.h"

#include "comm/Interface.h"
#include "common/LifecycleNumbers.h"
#include "config/Configuration.h"
#include "config/SecretSettings.h"
#include "ControllerListeners.h"
#include "dbu/UpdateMedia.h"
#include "log/Context.h"
#include "mainmanager/IInterfaceFactory.h"
#include "os/File.h"
#include "strings/StringUtils.h"

#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <variant>

namespace bl {
namespace mgr {
namespace dbu {

namespace fs = boost::filesystem;
using Machine = DBUStateMachine;

namespace {

// The restart after an update waits this long, so that the HMI can show the result.
const std::int64_t RESTART_GRACE_MS = 5000;

// Replies with a default-constructed result of the record's own type, so it suits operations whose
// outcome the client learns from attributes rather than from the reply.
template <class Record>
void succeed(qz::comm::InterfaceBase::Call<Record>& call) {
    qz::comm::succeedCall(call, typename Record::result_type());
}

// A failure reply carries no reason; whoever passes false has to have logged the cause already.
template <class Record>
void answer(qz::comm::InterfaceBase::Call<Record>& call, bool ok) {
    if (ok)
        succeed(call);
    else
        qz::comm::failCall(call);
}

// An empty leaf gives the base back exactly as it stands. Otherwise "/media/usb1" and "full" give
// "/media/usb1/full".
std::string joinPath(const std::string& base, const std::string& leaf) {
    if (leaf.empty()) return base;
    return (fs::path(base) / leaf).string();
}

}  // namespace

// The machine's view of the executor: each report becomes the last progress and an event.
class BLDataBaseUpdateController::Consumer : public IDBUpdateConsumer {
public:
    // Executors share ownership of this object through the environment, while the reference back
    // to the controller owns nothing.
    explicit Consumer(BLDataBaseUpdateController& owner) : m_owner(owner) {}
    void onUpdateProgress(UpdateProgress progress) override {
        // Stored before the event is posted: EvtProgress has no payload, and the machine reads the
        // status from lastProgress. Posted first, the event would be judged by the previous
        // report.
        m_owner.m_data.lastProgress = progress;
        const common::BLLogContext& log = m_owner.m_machine.log();
        // The level is asked first so that the text is not formatted for each report when debug
        // output is off.
        if (log.isDebugEnabled()) log.debug("%s", printUpdateProgress(progress).c_str());
        m_owner.post(Machine::EvtProgress);
    }

private:
    // Not owned. The controller's destructor stops and drops its executor before anything else, so
    // that no reports are wanted while the rest is taken down.
    BLDataBaseUpdateController& m_owner;
};

// The order of the body matters: the settings decide which devices are registered and are copied
// into m_data, and m_data has to be filled before the machine starts on it. The environment for
// the executors is completed last, which is early enough because executors are created on later
// requests; its dbUpdate stays null until onStartDBU().
BLDataBaseUpdateController::BLDataBaseUpdateController(const qz::core::ResourcesBinder& binder,
                                                       main::IInterfaceFactory* interfaceFactory,
                                                       ILifecycleProvider* lifecycleProvider)
    : Callback(binder.getModel(), binder.getAgent()),
      m_interfaceFactory(interfaceFactory),
      m_lifecycleProvider(lifecycleProvider),
      m_binder(binder),
      m_log("bl::mgr::dbu::BLDataBaseUpdateController"),
      m_connector(nullptr) {
    m_configurationListener = std::make_unique<ConfigurationListener>(*this);
    // A client of the lifecycle that reports no state of its own: it holds nothing up.
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    readSettings();
    // The phone and TCP sources are built in and need no announcement. Their paths are mere
    // labels, not directories; what counts later is that their type is not USB, which leads a
    // request to the incremental executor. With updates disabled the registry starts empty.
    if (m_settings.updateEnabled) {
        UpdateSourceDevice phone;
        phone.deviceId = m_nextDeviceId++;
        phone.deviceType = infos::NavDataDeviceType::SMARTPHONE;
        phone.path = "SMARTPHONE";
        m_deviceRegistry.push_back(phone);
        UpdateSourceDevice tcp;
        tcp.deviceId = m_nextDeviceId++;
        tcp.deviceType = infos::NavDataDeviceType::TCP;
        tcp.path = "TCP";
        m_deviceRegistry.push_back(tcp);
    }
    m_data.controller = this;
    m_data.lifecycle = m_lifecycleProvider;
    m_data.publisher = this;
    // The machine works on its own copy of these three settings. A later change has to be made in
    // m_settings and here alike, as onStartDBU() does for updateEnabled.
    m_data.settings.updateEnabled = m_settings.updateEnabled;
    m_data.settings.dbuTargetDir = m_settings.dbuTargetDir;
    m_data.settings.autoReboot = m_settings.autoReboot;
    m_machine.setData(&m_data);
    // Starting runs the entry action of the initial state, so the controller, lifecycle and
    // publisher pointers must be in place by now.
    m_machine.start();
    m_consumer = std::make_shared<Consumer>(*this);
    m_environment.consumer = m_consumer;
    m_environment.binder = &m_binder;
}

// Users go before what they use: the executor and the engine listener refer to the update service,
// which the library owns, so both are gone before the library member is destroyed. The executor is
// stopped explicitly because reset() gives up just this one reference to it. After that the
// callbacks and subscriptions that would call into this object are withdrawn, and the lifecycle
// forgets it last.
BLDataBaseUpdateController::~BLDataBaseUpdateController() {
    if (m_data.executor) m_data.executor->stop();
    m_data.executor.reset();
    // Before the library that owns the service goes.
    m_engineListener.reset();
    m_connector.disconnect();
    m_extHall.clearAvailabilityCallback();
    m_extHallProperties.clearAvailabilityCallback();
    if (m_remountStatus != nullptr) m_remountStatus->signOut();
    if (m_propertiesChanged != nullptr) m_propertiesChanged->signOut();
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

// Fills m_settings from the "IVI" and "main" sections. A key that is not set gives false or an
// empty text, and an empty update subdirectory later means that no medium is recognised by that
// folder.
void BLDataBaseUpdateController::readSettings() {
    const qz::base::config::Section& ivi = qz::base::config::Configuration::getSection("IVI");
    m_settings.updateEnabled = ivi.getValue("dbupdate_enabled").asBool(0, false);
    const qz::base::config::Value arguments = ivi.getValue("dbupdates_arguments");
    // The key holds a list of values; empty ones are dropped so that they do not reach the library
    // as blank arguments.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string argument = arguments.asString(i, "");
        if (!argument.empty()) m_settings.arguments.push_back(argument);
    }
    m_settings.dbuTargetDir = ivi.getValue("dbupdate_dbpath").asString(0, "");
    m_settings.fullUpdateSubDir = ivi.getValue("dbupdate_FURelativePath").asString(0, "");
    m_settings.partialUpdateSubDir = ivi.getValue("dbupdate_PURelativePath").asString(0, "");
    // The lock file's existence is the persistent mark of a half-changed database. A
    // PersistencyPath of "/var/navi" gives "/var/navi/dbupdate.lock"; the slash is added here
    // whatever the path ends with.
    m_settings.lockFile = qz::base::config::Configuration::getSection("main")
                              .getValue("PersistencyPath")
                              .asString(0, "") +
                          "/dbupdate.lock";
    m_settings.autoReboot = ivi.getValue("dbupdate_autoReboot").asBool(0, false);
    m_settings.databasePath = ivi.getValue("database_path").asString(0, "");
    m_settings.softwareVersion = ivi.getValue("navi_software_version").asString(0, "");
    // The value the setting already has serves as the fallback, so an unset key leaves the
    // built-in limit as it is.
    m_settings.maxMedia = static_cast<std::size_t>(
        ivi.getValue("dbupdate_max_media").asUInt64(0, m_settings.maxMedia));
    m_log.debug("[ZTDBU] m_dbuSettings.updateEnabled :%d;", m_settings.updateEnabled ? 1 : 0);
    m_log.debug("[ZTDBU] m_dbuSettings.dbuTargetDir :%s;", m_settings.dbuTargetDir.c_str());
    m_log.debug("[ZTDBU] m_dbuSettings.fullUpdateSubDir :%s;", m_settings.fullUpdateSubDir.c_str());
    m_log.debug("[ZTDBU] m_dbuSettings.partialUpdateSubDir :%s;",
                m_settings.partialUpdateSubDir.c_str());
    m_log.debug("[ZTDBU] m_dbuSettings.lockFile :%s;", m_settings.lockFile.c_str());
    m_log.debug("[ZTDBU] m_dbuSettings.autoReboot :%d;", m_settings.autoReboot ? 1 : 0);
    m_log.debug("[ZTDBU] m_ZTDBUSoftVersion :%s;", m_settings.softwareVersion.c_str());
}

// The engine's configuration service exists only while the engine runs.
void BLDataBaseUpdateController::start() {
    // A pointer that is already held makes a repeated start() do nothing. When the factory returns
    // null the pointer stays null, and the next start() tries again.
    if (m_commonConfiguration == nullptr && m_interfaceFactory != nullptr) {
        m_commonConfiguration = m_interfaceFactory->getConfiguration();
        if (m_commonConfiguration != nullptr) {
            m_log.debug("[ZTDBU] StartDBU init m_commonConfiguration");
            m_connector.addListener(m_commonConfiguration, m_configurationListener.get());
            m_connector.connect();
            // A medium announced while the engine was down still waits for the installed version.
            if (m_mediaPresent && !m_currentVersionReceived) requestCurrentDBVersion();
        }
    }
}

void BLDataBaseUpdateController::stop(int emergency) {
    (void)emergency;
    // The listener is taken off while the service is still there. Clearing the pointer afterwards
    // is what allows the next start() to fetch the service anew and listen to it.
    m_connector.disconnect();
    m_commonConfiguration = nullptr;
}

void BLDataBaseUpdateController::setPersistenceManager(
    qz::sdk::com::quellor::pellium::common::Persistence* persistence) {
    m_persistence = persistence;
    if (persistence != nullptr) m_log.debug("[ZTDBU] setPersistenceManager");
}

// Takes effect once; later calls return at the flag. The machine gets its start event whether or
// not updates are enabled, and before the library is running, since the library's start is
// finished on another agent and reported through onStartDBU().
void BLDataBaseUpdateController::init() {
    if (m_initialised) return;
    m_initialised = true;
    m_log.debug("[ZTDBU] init");
    post(Machine::EvtStart);
    if (m_settings.updateEnabled) {
        m_log.debug("[ZTDBU] init m_DBUStarterAgent");
        startDBU();
    } else {
        // As configured ([IVI] dbupdate_enabled): no fault.
        m_log.debug("DBU is disabled!");
    }
    m_log.debug("[ZTDBU] init : %d", m_settings.updateEnabled ? 1 : 0);
}

namespace {

// The library logs through this process's contexts; the platform takes a boost pointer, which
// keeps the registry alive for as long as the library holds it.
boost::shared_ptr<qz::base::log::IContextLogging> processContextLogging() {
    const std::shared_ptr<qz::base::log::IContextLogging> registry =
        qz::base::log::Context::getContextLogging();
    // Without a registry an empty pointer is returned, not a non-empty owner of a null address.
    if (!registry) return boost::shared_ptr<qz::base::log::IContextLogging>();
    // The deleter does not delete the registry. It holds a std::shared_ptr of its own, and when
    // the last boost copy goes it gives up that share. It is mutable because reset() changes the
    // captured pointer.
    return boost::shared_ptr<qz::base::log::IContextLogging>(
        registry.get(), [keep = registry](qz::base::log::IContextLogging*) mutable { keep.reset(); });
}

// Runs on the starter agent: the library created, configured and started, or null. Nothing of
// the controller is touched here; the result goes back as one job.
std::shared_ptr<qz::sdk::DBULibrary> startLibrary(const std::vector<std::string>& arguments) {
    // A log context of its own, since the controller's members belong to another agent. It carries
    // the controller's name, so the lines appear together in the log.
    common::BLLogContext log("bl::mgr::dbu::BLDataBaseUpdateController");
    const char* const prefix = "[ZTDBU] StartDBU: ";
    log.debug("[ZTDBU] StartDBU");
    if (arguments.empty()) log.debug("[ZTDBU] ini arguments missing");
    // Arguments may contain secrets, so the masked form is logged while the real values go to
    // configure() below.
    for (const std::string& argument : qz::base::config::maskedArguments(arguments))
        log.debug("[ZTDBU] using ini arguments: %s", argument.c_str());
    // The deleter stops and releases the library, so each early return below cleans up by itself.
    // It tests for null because a std::shared_ptr built with a deleter calls it for a null pointer
    // too, which is the case when creation fails.
    std::shared_ptr<qz::sdk::DBULibrary> library(qz_sdk_createDBU(), [](qz::sdk::DBULibrary* l) {
        if (l != nullptr) {
            l->stop();
            l->release();
        }
    });
    if (!library) {
        log.debug("%sqz_sdk_createDBU() failed", prefix);
        return nullptr;
    }
    library->setContextLogging(processContextLogging());
    // Preset to a non-zero value so that an empty argument list, for which configure() is not
    // called, ends in the failure branch below instead of starting an unconfigured library.
    int result = 15;
    if (!arguments.empty()) {
        // The first slot takes the place of a program name, so two configured arguments make a
        // count of 3. The pointers refer to the strings in arguments, which outlive the call.
        std::vector<const char*> argv{"DBU"};
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        result = library->configure(static_cast<int>(argv.size()), argv.data());
    }
    if (result != 0) {
        log.debug("%s; configure, received code %d", prefix, result);
        return nullptr;
    }
    result = library->start();
    if (result != 0) {
        log.debug("%s; qz_dbu_start failed, received code %d", prefix, result);
        return nullptr;
    }
    // A library without an update service counts as a failed start. onStartDBU() relies on this:
    // it dereferences the service of any library it receives without a further check.
    if (library->getDBUpdate() == nullptr) {
        log.debug("%s; failed to get dbuClient ", prefix);
        return nullptr;
    }
    log.debug("[ZTDBU] StartDBU end");
    return library;
}

}  // namespace

// Has the library created and started on the starter agent, so that this agent is not held up
// meanwhile. The job gets a copy of the arguments and nothing else of the controller; the reply,
// which does touch members, runs on the controller's own agent. A library that is already held is
// kept.
void BLDataBaseUpdateController::startDBU() {
    if (m_dbuLibrary) {
        m_log.debug("[ZTDBU] StartDBU: Pointer has been created already!");
        return;
    }
    const bool queued = qz::core::postAndReply(
        m_starterAgent, [arguments = m_settings.arguments] { return startLibrary(arguments); },
        getAgent(), m_lifetime.weak().guard([this](std::shared_ptr<qz::sdk::DBULibrary> library) {
            onStartDBU(library);
        }));
    // A job that was not queued brings no reply, so the failure is handled here at once and the
    // controller still falls back to demo mode.
    if (!queued) onStartDBU(nullptr);
}

// A null library means that the start failed somewhere on the way. Updates are then switched off
// in both copies of the settings, so the next initial request, whatever its device, gets the demo
// executor. The phone and TCP devices registered at construction stay in the list.
void BLDataBaseUpdateController::onStartDBU(const std::shared_ptr<qz::sdk::DBULibrary>& library) {
    m_log.debug("onStartDBU");
    if (!library) {
        m_log.error("Could not start BLDataBaseUpdateController, only demo mode available!");
        m_settings.updateEnabled = false;
        m_data.settings.updateEnabled = false;
        return;
    }
    // The library is kept first because it owns the service that the next lines hand out. Once the
    // environment has the service, createExecutor() can build the full and incremental kinds.
    m_dbuLibrary = library;
    m_dbUpdate = library->getDBUpdate();
    m_environment.dbUpdate = m_dbUpdate;
    m_engineListener = std::make_unique<EngineListener>(*this, *m_dbUpdate);
    // A medium announced before the library ran is checked now.
    if (m_mediaPresent) {
        const auto it = std::find_if(m_deviceRegistry.begin(), m_deviceRegistry.end(),
                                     [this](const UpdateSourceDevice& d) { return d.path == m_mediaPath; });
        if (it != m_deviceRegistry.end()) carMakerMediumAnnounced(*it);
    }
}

// The proxy is kept for executors still to come, which receive it in createExecutor(), and passed
// on to the present one. The cast is needed because setTimerMgr() belongs to the common base class
// and not to the executor interface.
void BLDataBaseUpdateController::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_timerMgr = timerMgr;
    if (m_data.executor) {
        if (auto* executor = dynamic_cast<DBUpdateExecutorBase*>(m_data.executor.get()))
            executor->setTimerMgr(m_timerMgr);
    }
}

// The callback is taken off the old proxy before the member is overwritten; afterwards there would
// be no handle left to do it with. The new callback is delivered on this controller's agent, like
// all other work on its members.
void BLDataBaseUpdateController::connectExtHall(const qz::comm::DynamicProxy<ExtHall>& extHall) {
    m_extHall.clearAvailabilityCallback();
    m_extHall = extHall;
    const bool registered = m_extHall.setAvailabilityCallback(
        m_lifetime.weak().guard([this](bool available) { onExtHallAvailability(available); }),
        getAgent());
    if (!registered) m_log.warn("Failed to connect to ExtHall proxy");
}

// Same replacement as in connectExtHall(), for the proxy that reports the media.
void BLDataBaseUpdateController::connectExtHallProperties(
    const qz::comm::DynamicProxy<ExtHallProperties>& properties) {
    m_extHallProperties.clearAvailabilityCallback();
    m_extHallProperties = properties;
    const bool registered = m_extHallProperties.setAvailabilityCallback(
        m_lifetime.weak().guard([this](bool available) { onExtHallPropertiesAvailability(available); }),
        getAgent());
    if (!registered) m_log.warn("Failed to connect to ExtHallProperties proxy");
}

// Withdraws everything tied to the host. The order works because onCancel() of the remount
// subscription compares its argument with the member: once the member is null, the cancellation is
// ignored and no EvtError reaches the machine.
void BLDataBaseUpdateController::disconnectHost() {
    m_extHall.clearAvailabilityCallback();
    m_extHallProperties.clearAvailabilityCallback();
    // Forgotten first: the ends these sign-outs cause are not the host going away.
    RemountSubscription* remount = m_remountStatus;
    m_remountStatus = nullptr;
    if (remount != nullptr) remount->signOut();
    PropertiesSubscription* properties = m_propertiesChanged;
    m_propertiesChanged = nullptr;
    if (properties != nullptr) properties->signOut();
}

void BLDataBaseUpdateController::onExtHallAvailability(bool available) {
    // Losing the proxy is merely logged here. The error event for the machine comes from
    // onCancel() of the remount subscription.
    if (!available) {
        m_log.debug("ExtHall proxy disconnected");
        return;
    }
    // A new subscription replaces the old one, which ends.
    if (m_remountStatus != nullptr) m_remountStatus->signOut();
    m_remountStatus = makeSubscription<ExtHall::NaviSignalRemountStatusAttribute>(m_extHall);
    m_log.debug("ExtHall proxy connected");
}

// Asks for the current media value and subscribes to its changes, so that a medium mounted before
// the connection is noticed as well. Both ways end in mediaPropertyChanged(); a medium reported by
// both is registered once, since the registry is searched by path.
void BLDataBaseUpdateController::onExtHallPropertiesAvailability(bool available) {
    if (!available) {
        m_log.debug("ExtHallProperties disconnected");
        return;
    }
    ExtHallProperties::GetArg argument;
    argument.serviceName = MEDIA_SERVICE;
    argument.propertyName = MEDIA_PROPERTY;
    if (makeRequest<ExtHallProperties::GetOperation>(m_extHallProperties, argument) == nullptr)
        m_log.error("ExtHallProperties Get not sent");
    if (m_propertiesChanged != nullptr) m_propertiesChanged->signOut();
    m_propertiesChanged = makeSubscription<ExtHallProperties::PropertiesChangedAttribute>(m_extHallProperties);
    m_log.debug("ExtHallProperties connected");
}

void BLDataBaseUpdateController::mediaPropertyChanged(
    const ::qz::iface::mgr::com::quellor::navigation::ExtHallTypes::PropertyValue& value) {
    // The value may also be a number, which says nothing about media.
    const auto* media = std::get_if<::qz::iface::mgr::com::quellor::navigation::ExtHallTypes::DevMediaInfo>(&value);
    if (media != nullptr) devMediaInfoChanged(media->status, media->mountPath);
}

void BLDataBaseUpdateController::onResult(MediaRequest&, const ExtHallProperties::GetRes& result) {
    mediaPropertyChanged(result.value);
}

void BLDataBaseUpdateController::onError(MediaRequest&) {
    m_log.error("ExtHallProperties Get answered with an error");
}

void BLDataBaseUpdateController::onNotProcessed(MediaRequest&) {
    m_log.error("ExtHallProperties Get not processed");
}

// A status of a subscription that has been replaced is dropped. One signal can carry several
// properties of a service, so the whole list is searched for the media property.
void BLDataBaseUpdateController::onStatus(PropertiesSubscription& subscription,
                                          const ExtHallProperties::PropertiesChangedStatus& value) {
    if (&subscription != m_propertiesChanged) return;
    m_log.debug("Property change detected");
    if (value.serviceName != MEDIA_SERVICE) return;
    for (const auto& property : value.properties)
        if (property.name == MEDIA_PROPERTY) mediaPropertyChanged(property.value);
}

// Unlike the loss of the remount signal this posts no error: a running update does not wait for
// media news.
void BLDataBaseUpdateController::onCancel(PropertiesSubscription& subscription) {
    m_log.debug("ExtHallPropertiesChangedSubscription canceled");
    if (&subscription == m_propertiesChanged) m_propertiesChanged = nullptr;
}

// Turns the host's remount result into an event. Status 1 counts as success when a remount was
// asked for, that is when remountType is 1 or 2, and status 0 is a failure in any case. Status 1
// with remountType 0 meets neither condition and ends in the last branch with the unknown numbers,
// where the device list is published again and the machine hears nothing.
void BLDataBaseUpdateController::onStatus(RemountSubscription& subscription,
                                          const ExtHall::NaviSignalRemountStatusStatus& value) {
    if (&subscription != m_remountStatus) return;
    if (value.u8Status == 1 && m_data.remountType != 0) {
        m_log.debug("ExtHallRemountStatusSubscription: remounted %s",
                    m_data.remountType == REMOUNT_READ_WRITE ? "rw" : "ro");
        post(Machine::EvtEnvChanged);
    } else if (value.u8Status == 0) {
        m_log.warn("ExtHallRemountStatusSubscription: Prepare to remount failed");
        post(Machine::EvtError);
    } else {
        m_log.error("ExtHallRemountStatusSubscription unknown or unexpected result status: %d for "
                    "request type: %d", static_cast<int>(value.u8Status), m_data.remountType);
        updateDevices();
    }
}

// With the current subscription gone, no remount result can arrive through it, so the machine is
// told of an error instead of being left waiting. A subscription that was replaced or signed out
// on purpose no longer equals the member and is ignored.
void BLDataBaseUpdateController::onCancel(RemountSubscription& subscription) {
    if (&subscription != m_remountStatus) return;
    m_remountStatus = nullptr;
    m_log.debug("ExtHallRemountStatusSubscription canceled");
    post(Machine::EvtError);
}

// For events without payload. When a row of the machine is running, the event is queued, so a
// caller inside an action must not expect the new state on return.
void BLDataBaseUpdateController::post(Machine::EventKind kind) { m_machine.process(kind); }

// ---- publications

void BLDataBaseUpdateController::publishUpdateStatus(const infos::NavDataUpdateStatus& status) {
    setAttributeUpdateStatus({status});
}

void BLDataBaseUpdateController::publishAvailableUpdateInfo(
    const infos::NavDataUpdateOverviewInfo& overview) {
    setAttributeAvailableUpdateInfo({overview});
}

void BLDataBaseUpdateController::publishAvailableUpdatesList(const infos::NavDataUpdateInfos& page) {
    setAttributeAvailableUpdatesList({page});
}

void BLDataBaseUpdateController::publishUpdateSelectionStatus(
    const infos::NavDataUpdateSelection& selection) {
    setAttributeUpdateSelectionStatus({selection});
}

void BLDataBaseUpdateController::publishPreparedUSBUpdateDeviceResult(
    infos::NavDataUpdateUSBDeviceStatus result) {
    setAttributePreparedUSBUpdateDeviceResult({result});
}

// ---- operations

void BLDataBaseUpdateController::GetVersion(Call<GetVersionRecord> call) {
    m_log.debug("GetVersion not implemented");
    succeed(call);
}

void BLDataBaseUpdateController::RequestStopAvailableUpdates(
    Call<RequestStopAvailableUpdatesRecord> call) {
    m_log.debug("RequestStopAvailableUpdates");
    succeed(call);
}

// Success tells the client that the device is known and the request was accepted. What updates
// there are follows later through the attributes.
void BLDataBaseUpdateController::RequestAvailableUpdatesA(Call<RequestAvailableUpdatesARecord> call) {
    const auto& argument = call->m_Argument;
    m_log.debug("RequestAvailableUpdatesA for deviceId:%u", argument.deviceId);
    answer(call, selectAndProcess(argument.requestType, argument.deviceId));
}

void BLDataBaseUpdateController::RequestAvailableUpdatesB(Call<RequestAvailableUpdatesBRecord> call) {
    const auto& argument = call->m_Argument;
    m_log.debug("RequestAvailableUpdatesB for deviceId:%u", argument.deviceId);
    // The path names nothing: the media are the devices the host announced.
    answer(call, selectAndProcess(argument.requestType, argument.deviceId));
}

// For an id that is not registered, say 9, selectDevice() leaves a blank device with id 0. The
// second call then finds 9 unequal to 0, logs its refusal and returns false before it creates an
// executor or posts an event.
bool BLDataBaseUpdateController::selectAndProcess(infos::NavDataUpdateRequestType requestType,
                                                  std::uint32_t deviceId) {
    // Both run: a device that is not registered is then refused with the request's own line.
    const bool selected = selectDevice(deviceId);
    const bool processed = processRequestAvailableUpdates(requestType, deviceId);
    return selected && processed;
}

// Feeds the event to the machine and then reports success whatever the machine made of it: an
// event whose guards do not hold is not visible in the reply, just in the attributes.
template <class Record>
void BLDataBaseUpdateController::postArgument(Call<Record>& call, const char* name,
                                              const Machine::Event& event) {
    m_log.debug("%s", name);
    m_machine.process(event);
    succeed(call);
}

void BLDataBaseUpdateController::RequestAvailableUpdatesList(
    Call<RequestAvailableUpdatesListRecord> call) {
    Machine::Event event;
    event.kind = Machine::RequestAvailableUpdatesListArg;
    event.startIndex = call->m_Argument.startIndex;
    event.nbrOfElements = call->m_Argument.nbrOfElements;
    postArgument(call, "RequestAvailableUpdatesList", event);
}

void BLDataBaseUpdateController::RequestUpdateBySelection(Call<RequestUpdateBySelectionRecord> call) {
    Machine::Event event;
    event.kind = Machine::RequestUpdateBySelectionArg;
    postArgument(call, "RequestUpdateBySelection", event);
}

void BLDataBaseUpdateController::RequestStopUpdate(Call<RequestStopUpdateRecord> call) {
    m_log.debug("RequestStopUpdate");
    succeed(call);
}

void BLDataBaseUpdateController::SetUpdateSelection(Call<SetUpdateSelectionRecord> call) {
    Machine::Event event;
    event.kind = Machine::SetUpdateSelectionArg;
    event.updateInfoId = call->m_Argument.updateInfoId;
    event.select = call->m_Argument.select;
    postArgument(call, "SetUpdateSelection", event);
}

void BLDataBaseUpdateController::SetSelectionOfAllUpdates(Call<SetSelectionOfAllUpdatesRecord> call) {
    Machine::Event event;
    event.kind = Machine::SetSelectionOfAllUpdatesArg;
    event.select = call->m_Argument.selected;
    postArgument(call, "SetSelectionOfAllUpdates", event);
}

void BLDataBaseUpdateController::RequestPrepareUSBDevice(Call<RequestPrepareUSBDeviceRecord> call) {
    m_log.debug("RequestPrepareUSBDevice");
    // The remount result reaches the machine as EvtEnvChanged, which does not say what the remount
    // was for. The wish to export is therefore left in the last progress, and before the remount
    // is requested, so that it is there when the result comes.
    m_data.lastProgress.status = IDBUpdateConsumer::EXPORT_METAINFO_REQUESTED;
    const bool found = selectDevice(call->m_Argument.deviceId);
    if (found) remountNavData(m_currentDevice.path, REMOUNT_READ_WRITE);
    // Success means that the device is known; the remount and the export are still to come at this
    // point.
    answer(call, found);
}

void BLDataBaseUpdateController::CheckNavDataCompatibility(
    Call<CheckNavDataCompatibilityRecord> call) {
    m_log.debug("CheckNavDataCompatibility");
    // The map data carries no compatibility information of its own: every navigation version
    // is taken as compatible, the arguments are not looked at.
    infos::NavDataCompatibilityInfo compatible;
    compatible.compatibilityState = infos::CompatibilityState::COMPATIBLE;
    setAttributeNavDataCompatibilityInfo({compatible});
    succeed(call);
}

// ---- requests

bool BLDataBaseUpdateController::selectDevice(std::uint32_t deviceId) {
    const auto it = std::find_if(m_deviceRegistry.begin(), m_deviceRegistry.end(),
                                 [deviceId](const UpdateSourceDevice& d) { return d.deviceId == deviceId; });
    // A copy, not a reference into the registry, so the selection stays valid when the registry
    // grows or the medium's entry is erased. The machine receives a second copy as its update
    // source.
    m_currentDevice = it != m_deviceRegistry.end() ? *it : UpdateSourceDevice();
    m_data.updateSource = m_currentDevice;
    // An unknown id leaves the blank device with id 0, so asking for 7 compares 0 with 7 and gives
    // false. Asking for 0 gives true with a blank device when none is registered under 0;
    // devMediaInfoChanged() uses this to clear the selection.
    return m_currentDevice.deviceId == deviceId;
}

// Expects selectDevice() to have run for the same id. An initial request chooses the executor
// kind, replaces the executor and then posts its event; modify and cancel merely post theirs and
// leave the executor to the machine.
bool BLDataBaseUpdateController::processRequestAvailableUpdates(
    infos::NavDataUpdateRequestType requestType, std::uint32_t deviceId) {
    if (deviceId != m_currentDevice.deviceId) {
        m_log.error("processRequestAvailableUpdates, could not process request");
        return false;
    }
    m_log.debug("processRequestAvailableUpdates, requestType: %d", static_cast<int>(requestType));
    switch (requestType) {
    case infos::NavDataUpdateRequestType::INITIAL_REQUEST: {
        std::uint32_t updateType = UPDATE_TYPE_NONE;
        std::string path;
        // Tested before the device type, so with updates disabled even a real USB medium leads to
        // the demo. The path is changed in the selected copy alone; the registry keeps the real
        // one.
        if (!m_settings.updateEnabled) {
            m_log.debug("Got DEMO Device Request");
            m_currentDevice.path = "FAKE";
            updateType = UPDATE_TYPE_DEMO;
        } else if (m_currentDevice.deviceType != infos::NavDataDeviceType::USB) {
            m_log.debug("Got other Device Request id: %u - starting incremental", deviceId);
            updateType = UPDATE_TYPE_INCREMENTAL_OTHER;
        } else {
            m_log.debug("Got USB Device Request");
            // Checked before createExecutor(), so a refused medium leaves the present executor and
            // its run untouched.
            if (!checkUpdatePackage(m_currentDevice)) return false;
            // The status comes from checkDataSource(). For a medium mounted at "/media/usb1" with
            // the update folder "inc" and status INC_UPDATE, the kind is 4 and the path becomes
            // "/media/usb1/inc".
            updateType = m_currentDevice.deviceStatus == infos::NavDataDeviceStatus::INC_UPDATE
                             ? UPDATE_TYPE_INCREMENTAL_USB
                             : UPDATE_TYPE_FULL;
            path = joinPath(m_currentDevice.path, m_currentDevice.folder);
        }
        // Copied again because the demo branch may have changed the path since selectDevice() made
        // its copy.
        m_data.updateSource = m_currentDevice;
        m_data.updateType = updateType;
        // The executor has to be in m_data before the event is processed, as the machine's actions
        // drive it. Replacing an old one also posts a cancel, which this order puts ahead of the
        // new request.
        if (!createExecutor(updateType)) {
            m_log.error("creation of executor failed!");
            return false;
        }
        Machine::Event event;
        event.kind = Machine::EvtReqAvUpdate;
        event.path = path;
        event.requestType = requestType;
        event.updateType = updateType;
        m_machine.process(event);
        return true;
    }
    case infos::NavDataUpdateRequestType::MODIFY_SELECTION_REQUEST:
        post(Machine::EvtReqModify);
        return true;
    case infos::NavDataUpdateRequestType::CANCEL_SELECTION_REQUEST:
        post(Machine::EvtReqCancel);
        return true;
    case infos::NavDataUpdateRequestType::LIST_SCROLL_REQUEST:
        m_log.error("Got unsupported LIST_SCROLL_REQUEST request");
        return false;
    }
    return true;
}

// Replaces the current executor. The machine is sent a cancel while the old executor is still in
// m_data, then the old one is stopped. The member is overwritten even when nothing could be
// created, so after a false return there is no executor at all, rather than a stopped one.
bool BLDataBaseUpdateController::createExecutor(std::uint32_t updateType) {
    m_log.debug("Starting new executor");
    if (m_data.executor) {
        m_log.warn("Executor exists");
        post(Machine::EvtReqCancel);
        m_data.executor->stop();
    }
    std::shared_ptr<DBUpdateExecutorBase> executor;
    // An exception from a constructor is logged and treated like an unknown kind: the pointer
    // stays null and the caller gets false.
    try {
        switch (updateType) {
        case UPDATE_TYPE_BASE: executor = std::make_shared<DBUpdateExecutorBase>(m_environment); break;
        case UPDATE_TYPE_DEMO: executor = std::make_shared<DBUpdateExecutorDemo>(m_environment); break;
        case UPDATE_TYPE_FULL:
        case UPDATE_TYPE_INCREMENTAL_OTHER:
        case UPDATE_TYPE_INCREMENTAL_USB:
            if (m_environment.dbUpdate == nullptr) {
                // The engine-driven kinds need the update library, which is not started.
                m_log.error("no executor of kind %u without the update library", updateType);
            } else if (updateType == UPDATE_TYPE_FULL) {
                executor = std::make_shared<DBUpdateExecutorFull>(m_environment);
            } else {
                executor = std::make_shared<DBUpdateExecutorIncremental>(m_environment);
            }
            break;
        default: m_log.error("no executor of kind %u", updateType); break;
        }
    } catch (const std::exception& error) {
        m_log.error("executor not created: %s", error.what());
    }
    // Set before the executor is published in m_data, so that the demo, which runs on timers, has
    // the proxy by the time it is first used.
    if (executor) executor->setTimerMgr(m_timerMgr);
    m_data.executor = executor;
    return executor != nullptr;
}

// Writes to the device selected last, which RequestPrepareUSBDevice() has set. Nothing is
// returned: the outcome comes as a progress report with one of the EXPORT_METAINFO states.
void BLDataBaseUpdateController::exportMetaInfo() {
    if (!createExecutor(UPDATE_TYPE_BASE)) {
        m_log.error("exportMetaInfo: Could not create Executor");
        return;
    }
    m_log.debug("exportMetaInfo: Exporting metainfo");
    m_data.executor->exportMetaInfo({"123", "456", "789"}, m_currentDevice.path);
}

// ---- media

void BLDataBaseUpdateController::devMediaInfoChanged(int mediaStatus, const std::string& mountPath) {
    // This is the one warning for an empty path. The insertion branch below stays silent about it,
    // and the removal branch refuses it.
    if (mountPath.empty()) m_log.warn("devMediaInfoChanged: empty path");
    // Looks the path up afresh at each use, because adding to or erasing from the vector
    // invalidates iterators kept from before.
    const auto registered = [this](const std::string& path) {
        return std::find_if(m_deviceRegistry.begin(), m_deviceRegistry.end(),
                            [&](const UpdateSourceDevice& d) { return d.path == path; });
    };
    if (mediaStatus == MEDIA_INSERTED) {
        UpdateSourceDevice device;
        // The number is taken at once, also for a medium that is then refused or turns out to be
        // known already, so the published ids can have gaps.
        device.deviceId = m_nextDeviceId++;
        device.deviceType = infos::NavDataDeviceType::USB;
        std::string error;
        // The path is the peer's word: only an existing directory counts, by its real name.
        device.path = checkedMountPath(mountPath, error);
        // The host's text: its controls escaped.
        m_log.debug("devMediaInfoChanged: New device: %u mounted at %s", device.deviceId,
                    qz::base::strings::escapeControls(mountPath).c_str());
        // Counts USB media alone, so the built-in sources do not use up the limit. With a limit of
        // 4 and 4 media registered, a fifth path is refused, while a repeated announcement of one
        // of the four still passes because it adds no entry.
        const std::size_t media = static_cast<std::size_t>(
            std::count_if(m_deviceRegistry.begin(), m_deviceRegistry.end(), [](const UpdateSourceDevice& d) {
                return d.deviceType == infos::NavDataDeviceType::USB;
            }));
        if (device.path.empty()) {
            if (!mountPath.empty())
                m_log.warn("devMediaInfoChanged: medium refused: %s", error.c_str());
        } else if (registered(device.path) == m_deviceRegistry.end() && media >= m_settings.maxMedia) {
            m_log.warn("devMediaInfoChanged: medium refused: %zu media are registered already", media);
        } else {
            // Classified before it is stored, so that the registry entry carries the status and
            // folder that requests rely on later.
            checkDataSource(device);
            // A path that is already registered keeps its old entry with its id, status and
            // folder; the device built above is then discarded.
            if (registered(device.path) == m_deviceRegistry.end()) m_deviceRegistry.push_back(device);
            carMakerMediumAnnounced(*registered(device.path));
        }
    } else {
        // A removed medium's folder may be gone: its name as given, or as it resolves now.
        std::string error;
        auto it = registered(mountPath);
        if (it == m_deviceRegistry.end()) {
            const std::string canonical = checkedMountPath(mountPath, error);
            it = canonical.empty() ? m_deviceRegistry.end() : registered(canonical);
        }
        if (mediaStatus == MEDIA_REMOVED && it != m_deviceRegistry.end() && !mountPath.empty()) {
            // When the selected medium goes, the selection is cleared before the event is posted,
            // so the machine already finds a blank update source when it reacts.
            if (it->deviceId == m_currentDevice.deviceId) {
                selectDevice(0);
                post(Machine::EvtEnvChanged);
            }
            // Must come before the erase, which ends the entry the iterator points to.
            carMakerMediumRemoved(it->path);
            m_deviceRegistry.erase(it);
            m_log.debug("devMediaInfoChanged: removed %s", qz::base::strings::escapeControls(mountPath).c_str());
        } else {
            m_log.debug("devMediaInfoChanged: invalid mediaStatus, or unknown path %d", mediaStatus);
        }
    }
    // Published after every media report, including refused and unknown ones, so clients get the
    // current list again.
    updateDevices();
}

// Sets status and folder from what the medium holds. With updates disabled nothing is looked at
// and the medium is shown as a full update, since the demo answers requests then.
void BLDataBaseUpdateController::checkDataSource(UpdateSourceDevice& device) {
    if (!m_settings.updateEnabled) {
        device.deviceStatus = infos::NavDataDeviceStatus::FULL_UPDATE;
        device.folder = m_settings.fullUpdateSubDir;
        return;
    }
    // A folder that leads out of the medium (a link elsewhere) is no update folder, nor is an
    // unset one (else the medium itself would count as one).
    const auto holds = [&](const std::string& folder) {
        return !folder.empty() && !updateFolderOf(device.path, folder).empty();
    };
    // The full folder is tried first, so a medium that carries both counts as a full update. With
    // neither, the device keeps its initial status and an empty folder.
    if (holds(m_settings.fullUpdateSubDir)) {
        device.deviceStatus = infos::NavDataDeviceStatus::FULL_UPDATE;
        device.folder = m_settings.fullUpdateSubDir;
    } else if (holds(m_settings.partialUpdateSubDir)) {
        device.deviceStatus = infos::NavDataDeviceStatus::INC_UPDATE;
        device.folder = m_settings.partialUpdateSubDir;
    } else {
        m_log.debug("checkDataSource: No update available");
    }
}

// Metadata is optional: a medium without the file passes, one whose file cannot be read or does
// not hold up is refused. The reason is logged here, and the caller simply passes the refusal on.
bool BLDataBaseUpdateController::checkUpdatePackage(const UpdateSourceDevice& device) {
    // The medium may have changed since it was classified: the folder handed to the update
    // library must still lie inside it, and metadata it carries must be sound.
    if (updateFolderOf(device.path, device.folder).empty()) {
        m_log.error("update refused: the update folder is missing or leads out of the medium");
        return false;
    }
    std::string text;
    bool missing = false;
    std::string error;
    // The text itself is not used. This first read serves to tell an absent file from an
    // unreadable one, which the result of readPackageMetadata() alone does not distinguish.
    if (readMetadataText(device.path, text, missing, error)) {
        PackageMetadata metadata;
        if (!readPackageMetadata(device.path, metadata, error)) {
            m_log.error("update refused: %s", error.c_str());
            return false;
        }
        m_log.debug("update package: metadata of %zu bytes, %zu packages", metadata.size,
                    metadata.packages.size());
    } else if (!missing) {
        m_log.error("update refused: %s", error.c_str());
        return false;
    }
    return true;
}

void BLDataBaseUpdateController::updateDevices() {
    m_log.debug("updateDevices");
    // A copy is sorted, so clients see the devices by ascending id while the registry keeps its
    // own order. The attribute is replaced as a whole, with an empty list when no device is
    // registered.
    std::vector<UpdateSourceDevice> devices = m_deviceRegistry;
    std::sort(devices.begin(), devices.end(),
              [](const UpdateSourceDevice& a, const UpdateSourceDevice& b) { return a.deviceId < b.deviceId; });
    infos::NavDataDeviceInfos list;
    for (const UpdateSourceDevice& device : devices) {
        infos::NavDataDeviceStatusInfo info;
        info.deviceId = device.deviceId;
        info.deviceType = device.deviceType;
        info.devicsStatus = device.deviceStatus;
        list.deviceStatusInfoList.push_back(info);
    }
    setAttributeNavDataDeviceInfos({list});
}

// ---- remount, database status, restart

void BLDataBaseUpdateController::remountNavData(const std::string& path, int remountType) {
    // Without the host nothing is sent and remountType keeps its value, so a later call is not
    // mistaken for a repetition of this one.
    if (!m_extHall.isAvailable()) {
        m_log.error("remountNavData: ExtHall is not available, could not remount");
        return;
    }
    m_log.debug("remountNavData: Remount type %d, target path is %s", remountType,
                qz::base::strings::escapeControls(path).c_str());
    ExtHall::NaviMethRemountPathArg argument;
    argument.path = path;
    if (remountType == REMOUNT_READ_ONLY) {
        // A type that was requested already is not requested again. After a first read-only call
        // remountType is 1, a second one returns here, and a read-write call goes through and
        // makes it 2.
        if (m_data.remountType == REMOUNT_READ_ONLY) return;
        argument.type = ::qz::iface::mgr::com::quellor::navigation::ExtHallTypes::RemountType::READ_ONLY;
        // Recorded before sending, because onStatus() accepts a success just when a type is set.
        // If the request could not be made it goes back to 0, or the next attempt would be dropped
        // as a repetition.
        m_data.remountType = REMOUNT_READ_ONLY;
        if (makeRequest<ExtHall::NaviMethRemountPathOperation>(m_extHall, argument) == nullptr) {
            m_log.error("failed to reqest NaviMethRemountPathRequest Read");
            m_data.remountType = 0;
        }
    } else if (remountType == REMOUNT_READ_WRITE) {
        if (m_data.remountType == REMOUNT_READ_WRITE) return;
        argument.type = ::qz::iface::mgr::com::quellor::navigation::ExtHallTypes::RemountType::READ_WRITE;
        m_data.remountType = REMOUNT_READ_WRITE;
        if (makeRequest<ExtHall::NaviMethRemountPathOperation>(m_extHall, argument) == nullptr) {
            m_log.error("failed to request NaviMethRemountPathRequest ReadWrite");
            m_data.remountType = 0;
        }
    }
}

// The reply is logged and posts nothing: it concerns the preparation. The finished remount is
// announced through the status subscription, and that is what moves the machine on.
void BLDataBaseUpdateController::onResult(RemountRequest& request,
                                          const ExtHall::NaviMethRemountPathRes& result) {
    const int extHallType = static_cast<int>(request.m_Argument.type);
    m_log.debug("Result on request for remounttype %d, result is %d", extHallType, result.result ? 1 : 0);
    if (result.result)
        m_log.debug("NaviMethRemountPathRequest prepare remount %s",
                    m_data.remountType == REMOUNT_READ_WRITE ? "rw" : "ro");
    else
        m_log.error("NaviMethRemountPathRequest prepare unknown or unexpected result type : %d for "
                    "request type : %d", 0, extHallType);
}

void BLDataBaseUpdateController::onError(RemountRequest& request) {
    m_log.error("Error on request for remounttype %d", static_cast<int>(request.m_Argument.type));
}

void BLDataBaseUpdateController::onNotProcessed(RemountRequest& request) {
    m_log.error("NotProcessed on request for remounttype %d", static_cast<int>(request.m_Argument.type));
}

// The state lives in the file system, so it survives a restart in the middle of an update.
// Anything found under the lock file's name counts as tainted, whatever kind of entry it is.
bool BLDataBaseUpdateController::isDatabaseClean() {
    boost::system::error_code error;
    const bool clean = !fs::exists(m_settings.lockFile, error);
    m_log.debug("isDatabaseClean: %s", clean ? "[CLEAN]" : "[TAINTED]");
    return clean;
}

// Tainted creates the lock file and clean removes it. Failures are logged and not returned, so
// callers learn of them by asking isDatabaseClean() again.
void BLDataBaseUpdateController::setDatabaseStatus(bool clean) {
    m_log.debug("setDatabaseStatus: %s", clean ? "[CLEAN]" : "[TAINTED]");
    boost::system::error_code error;
    if (clean) {
        // Only the lock file itself: never a directory that happens to have its name. Without a
        // lock file the database is clean already.
        const fs::file_status status = fs::status(m_settings.lockFile, error);
        // Tested before the error code, since a file that is not found may set that too and would
        // then be logged as a failure.
        if (status.type() == fs::file_not_found) return;
        if (!error && fs::is_regular_file(status)) {
            // The status above follows a link, but remove() takes away the link itself, so a file
            // it points to stays.
            fs::remove(m_settings.lockFile, error);
        } else if (!error) {
            // It still counts as the lock: the next start recovers.
            m_log.error("setDatabaseStatus: lock file not removed: %s %s", m_settings.lockFile.c_str(),
                        qz::base::os::File::checkRegular(m_settings.lockFile).problem().c_str());
        }
        // Reports both a status that could not be read and a removal that failed, as the two share
        // the error code.
        if (error) m_log.error("setDatabaseStatus: lock file not removed: %s", error.message().c_str());
    } else {
        // Only a regular file, created private: a FIFO in its place would hold the agent, and a
        // link would have another file emptied.
        const qz::base::os::File::ReadResult made = qz::base::os::File::emptyRegular(m_settings.lockFile, 0600);
        if (!made.read())
            m_log.error("setDatabaseStatus: lock file %s not created: %s", m_settings.lockFile.c_str(),
                        made.problem().c_str());
    }
}

// Blocks the calling agent for 5000 ms, so whatever the HMI should show in that time has to be
// published before the call.
void BLDataBaseUpdateController::restartAfterGrace() {
    // The agent itself waits: nothing else of it runs between the installation and the restart.
    m_graceWait(std::chrono::milliseconds(RESTART_GRACE_MS));
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->restartSystem();
}

void BLDataBaseUpdateController::onSystemStateChanged(const int32_t& systemState) {
    m_log.debug("BLDataBaseUpdateController onSystemStateChanged %d", systemState);
    // The state number is not passed on. The machine receives the same event after a remount and
    // after the removal of the selected medium, so it has to work out from its own state and data
    // what has changed.
    post(Machine::EvtEnvChanged);
    // The car maker's installation waits for the engine to stop.
    if (systemState == lcm::SYSTEM_STATE_STOPPED && m_installAfterStop) {
        // The machine has been told of the stop by now. The flag is cleared even when there is no
        // update service, so one request leads to at most one installation and a later stop does
        // not repeat it.
        if (m_dbUpdate != nullptr) installPackage();
        m_installAfterStop = false;
    }
}

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
