// Construction, lifecycle, the engine connection and the wrong-way detection of the safety
// controller.

#include "safety/BLSafetyController.h"

#include "common/LifecycleNumbers.h"
#include "config/Configuration.h"

#include <cmath>

namespace bl {
namespace mgr {
namespace safety {

namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace pellium = ::qz::sdk::com::quellor::pellium;

// Used as a bit mask on m_safeDrivingEventFlags: setWrongWayDrivingFlag ORs it in and
// clearWrongWayDrivingFlag masks it out, so other events in the same word are left as they are.
const std::uint32_t WRONGWAY_DRIVING =
    static_cast<std::uint32_t>(navigation::SafetyExtensionTypes::SafeDrivingEventFlag::WRONGWAY_DRIVING);

const qz::base::config::Section& ivi() { return qz::base::config::Configuration::getSection("IVI"); }

}  // namespace

// The two lambdas given to the warning handler capture this. They hold as long as the handler is a
// member and ends with the controller; a copy kept elsewhere would outlive what it points to. The
// speed lambda returns the value onPosStatus stored last.
BLSafetyController::BLSafetyController(const qz::core::ResourcesBinder& binder,
                                       main::IInterfaceFactory* interfaceFactory,
                                       tts::IBLTtsController* tts,
                                       ILifecycleProvider* lifecycleProvider,
                                       std::function<std::uint64_t()> clock)
    : Callback(binder.getModel(), binder.getAgent()),
      detail::SettingsClient(lifecycleProvider, CLIENT_NAME),
      detail::EngineListeners(binder),
      m_interfaceFactory(interfaceFactory),
      m_tts(tts),
      m_log("bl::mgr::safety::BLSafetyController", 3343),
      m_speedWarning(binder, tts, std::move(clock)),
      m_warningHandler(
          binder, interfaceFactory, tts,
          [this](const BLWarningHandler::CameraStatus& status) {
              setAttributeCameraTypeAndSpeed(status);
          },
          [this] { return m_vehicleSpeed; }),
      m_wrongWay(new WrongWayDetectionStateHolder(this)),
      m_connector(this, binder.getAgent()) {
    m_wrongWay->start();
    // Points at the controller's own copy, so changes made directly in m_localSettings, such as
    // preWrongWayDetectionState in onPosStatus, are seen through m_settings too.
    m_settings = &m_localSettings;
    // Read once here and kept: onPosStatus uses it to choose which of the two wrong-way bits
    // counts for the detection.
    m_useRvxAlgorithm = ivi().getValue("wwdd_use_rvx_algorithm").asBool(0, false);
    setOperationState(lcm::OPERATION_STATE_INITIAL);
}

BLSafetyController::~BLSafetyController() {
    // The availability callback goes first, so that no late report can make a new brake lamp
    // subscription while the members are being torn down.
    m_extCanMsgService.clearAvailabilityCallback();
    if (m_brakeLampRegistration != nullptr) m_brakeLampRegistration->signOut();
    m_connector.disconnect();
    // Ends a repetition timer still running when the controller is destroyed without a stop; after
    // onStop the pointer is already null and this does nothing.
    stopWrongWayWarning();
}

// The engine warning features ("IVI_REG_ENABLE" "warning"): the destination memory's warning
// registration, new and changed custom hotspots, and the position statuses (which the wrong-way
// detection reads) and active warnings subscribed on connection.
bool BLSafetyController::featureEnabled() {
    return qz::base::config::Configuration::getSection("IVI_REG_ENABLE")
        .getValue("warning")
        .asBool(0, false);
}

void BLSafetyController::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_log.debug("setTimerMgr");
    // Both need a timer service: the speed reminder for its periodic check, this class for
    // repeating the wrong-way warning.
    m_speedWarning.setTimerMgr(timerMgr);
    m_timerMgr = timerMgr;
}

void BLSafetyController::setProxy(const qz::comm::DynamicProxy<ExtCanMsgService>& proxy) {
    // The callback belongs to the proxy held so far, so it must be cleared before the assignment
    // replaces that proxy; afterwards it could no longer be reached from here.
    m_extCanMsgService.clearAvailabilityCallback();
    m_extCanMsgService = proxy;
    m_log.debug("setProxy");
    const bool registered = m_extCanMsgService.setAvailabilityCallback(
        m_lifetime.weak().guard([this](bool available) { onExtCanMsgServiceAvailability(available); }),
        getAgent());
    if (!registered) m_log.warn("Failed to register connection status listener");
}

void BLSafetyController::disconnectHost() {
    m_extCanMsgService.clearAvailabilityCallback();
    // Forgotten first: the end this sign-out causes is not the service going away.
    auto* registration = m_brakeLampRegistration;
    m_brakeLampRegistration = nullptr;
    if (registration != nullptr) registration->signOut();
}

void BLSafetyController::onExtCanMsgServiceAvailability(bool available) {
    // Losing the service needs no work here: the subscription's end arrives in onCancel, which
    // clears the pointer, and the next report of availability then subscribes again.
    if (!available) return;
    // One subscription: a second would send every brake state twice.
    if (m_brakeLampRegistration == nullptr) {
        m_brakeLampRegistration =
            makeSubscription<ExtCanMsgService::NaviSignalBrakeLampStatusAttribute>(m_extCanMsgService);
    }
    m_log.debug("ExtHall proxy connected");
}

void BLSafetyController::onStatus(BrakeLampSubscription& subscription,
                                  const ExtCanMsgService::NaviSignalBrakeLampStatusStatus& status) {
    // A late status from a subscription that was already given up, for example by disconnectHost,
    // no longer matches the pointer and is dropped.
    if (&subscription != m_brakeLampRegistration) return;
    const int value = status.u8BrakeLampStatus;
    m_log.debug("NaviSignalBrakeLampStatusSubscription BrakeLampStatus: %d", value);
    // Only to a running DSSS service: after a stop the engine's service may be gone.
    if (m_dsss == nullptr || m_operationState != lcm::OPERATION_STATE_UP) return;
    // 0 is off and 1 is on; any other value, such as 2, is passed on as unknown rather than taken
    // for one of the two.
    const std::uint8_t brake = value == 0   ? pellium::vics::BRAKE_STATUS_OFF
                               : value == 1 ? pellium::vics::BRAKE_STATUS_ON
                                            : pellium::vics::BRAKE_STATUS_UNKNOWN;
    // The outcome comes back in the onSetBrakeStatus methods, which just log it: a failed call is
    // not repeated, and the engine gets its next value with the next lamp status.
    m_dsss->SetBrakeStatus(brake, nullptr);
}

void BLSafetyController::onCancel(BrakeLampSubscription& subscription) {
    if (&subscription != m_brakeLampRegistration) return;
    m_log.warn("NaviSignalBrakeLampStatusSubscription canceled");
    m_brakeLampRegistration = nullptr;
}

void BLSafetyController::onSetBrakeStatus(void*) { m_log.debug("onSetBrakeStatus is called"); }
void BLSafetyController::onSetBrakeStatusError(void*) { m_log.error("onSetBrakeStatusError occurred"); }
void BLSafetyController::onSetBrakeStatusNotProcessed(void*) {
    m_log.warn("onSetBrakeStatusNotProcessed occurred");
}
void BLSafetyController::onServiceAvailableError() { m_log.error("onServiceAvailableError"); }

// -- Lifecycle ------------------------------------------------------------------------------

void BLSafetyController::onStart() {
    if (m_interfaceFactory != nullptr) {
        m_positioning = m_interfaceFactory->getPositioning();
        m_warning = m_interfaceFactory->getWarning();
        m_dsss = m_interfaceFactory->getDSSSService();
        m_roadbook = m_interfaceFactory->getRoadbook();
    }
    // All four or none: onConnectionChanged makes the same test before it uses them, so a partly
    // filled set would never bring the controller to UP.
    if (m_positioning != nullptr && m_warning != nullptr && m_dsss != nullptr &&
        m_roadbook != nullptr) {
        m_connector.addListener(m_positioning, listenerFor(m_positioning));
        m_connector.addListener(m_warning, listenerFor(m_warning));
        m_connector.addListener(m_dsss, listenerFor(m_dsss));
        m_connector.addListener(m_roadbook, listenerFor(m_roadbook));
    } else {
        // Without them the controller stays below UP.
        m_log.error("could not register to positioning/warning/DSSS/roadbook, not available");
    }
    if (!m_extCanMsgService.isAvailable()) m_log.warn("ExtHall proxy not available");
    registerClients();
    if (m_tts != nullptr) m_tts->addListener(this);
    publishSettings();
    const auto& reminder = m_localSettings.safetySettings.speedLimitReminderSettings;
    m_speedWarning.start();
    // The limits are set before the reminder is switched on below, so its first check already
    // compares against the configured speeds. The order is highway, expressway, other roads;
    // normalwaySpeed is the last of these.
    m_speedWarning.setSpeedLimits(static_cast<std::uint32_t>(reminder.highwaySpeed),
                                  static_cast<std::uint32_t>(reminder.expresswaySpeed),
                                  static_cast<std::uint32_t>(reminder.normalwaySpeed));
    if (reminder.isSwitchOn) m_speedWarning.startOverSpeedWarning();
    m_log.debug("onStart: connect Listeners");
    // Connecting comes last: onConnectionChanged relies on the interfaces and listeners set up
    // above and may lead straight to UP.
    m_connector.connect();
}

// Brings the controller up once all services are connected and stops it when they are lost. The
// connected branch may run more than once, so each subscription has its own flag that keeps it
// from being made twice.
void BLSafetyController::onConnectionChanged(bool allConnected) {
    m_log.debug("onConnectionChanged: %d", allConnected ? 1 : 0);
    if (allConnected) {
        if (m_positioning == nullptr || m_warning == nullptr || m_dsss == nullptr ||
            m_roadbook == nullptr) {
            return;
        }
        if (featureEnabled()) {
            if (!m_posStatusSubscribed) {
                m_positioning->subscribePosStatus();
                m_posStatusSubscribed = true;
            }
            if (!m_activeWarningsSubscribed) {
                m_warning->subscribeActiveWarnings();
                m_activeWarningsSubscribed = true;
            }
            // registerWarning merely sets this flag when it is called before the first connection;
            // the request itself goes out here.
            if (m_warningRegistered) sendWarningRegistration();
        }
        // From now on registerWarning sends at once instead of leaving the request to a later
        // connection.
        m_connectedOnce = true;
        if (!m_dsssSubscribed) {
            m_dsss->subscribeServiceAvailable();
            m_dsssSubscribed = true;
        }
        // The camera and railway warnings are not among the switched features; the engine
        // takes their registrations only once its services are there.
        if (!m_warningHandlerStarted) {
            m_warningHandler.start();
            m_warningHandler.updateWarningsRegistration();
            m_warningHandlerStarted = true;
        }
        // Made at the start already: each controller keeps a client once.
        registerClients();
        publishSettings();
        // False when the detection is switched off at this moment. onPosStatus then sends one
        // extra EvtActicve for a wrong-way finding once the vehicle moves, and arms it.
        m_wrongWayArmed = wrongWayEnabled();
        setOperationState(lcm::OPERATION_STATE_UP);
        return;
    }
    // onStop disconnects the connector itself. Without this check a loss reported during that step
    // would enter onStop a second time.
    if (m_operationState == lcm::OPERATION_STATE_STOPPING ||
        m_operationState == lcm::OPERATION_STATE_DOWN) {
        return;
    }
    m_log.error("Pellium was disconnected during state: %d stopping controller now!",
                static_cast<int>(m_operationState));
    // The engine is gone: nothing is unsubscribed there.
    m_posStatusSubscribed = false;
    m_dsssSubscribed = false;
    onStop(1);
}

void BLSafetyController::onStop(int emergency) {
    (void)emergency;
    m_log.debug("onStop");
    // Set before anything is taken down: from here brake states are no longer forwarded and a
    // reported connection loss is ignored.
    setOperationState(lcm::OPERATION_STATE_STOPPING);
    if (m_guidance != nullptr) m_guidance->deregisterGuidanceCtrlClient(this);
    if (m_route != nullptr) m_route->deregisterRouteCtrlClient(this);
    m_speedWarning.stop();
    if (m_tts != nullptr) m_tts->removeListener(this);
    // The unsubscriptions need both the interface pointer and a live connection, so they come
    // before the disconnect and before the pointers are cleared.
    if (m_posStatusSubscribed && m_positioning != nullptr) m_positioning->unsubscribePosStatus();
    m_posStatusSubscribed = false;
    if (m_dsssSubscribed && m_dsss != nullptr) m_dsss->unsubscribeServiceAvailable();
    m_dsssSubscribed = false;
    m_connector.disconnect();
    m_positioning = nullptr;
    m_warning = nullptr;
    if (m_warningHandlerStarted) {
        m_warningHandler.stop();
        m_warningHandlerStarted = false;
    }
    // A stopped controller speaks no more warnings.
    stopWrongWayWarning();
    setOperationState(lcm::OPERATION_STATE_DOWN);
}

void BLSafetyController::registerClients() {
    if (m_guidance != nullptr) m_guidance->registerGuidanceCtrlClient(this);
    if (m_route != nullptr) m_route->registerRouteCtrlClient(this);
}

void BLSafetyController::registerWarning() {
    m_log.debug("-> BL registerWarning");
    // With the feature off the wish is not recorded either, so a later call can still register
    // once it is switched on. A repeated call after a recorded one does nothing.
    if (!featureEnabled() || m_warningRegistered) return;
    if (m_connectedOnce) sendWarningRegistration();
    m_warningRegistered = true;
}

void BLSafetyController::sendWarningRegistration() {
    // Null after onStop. A registerWarning in that state sends nothing here, but its flag stays
    // set and the next connection sends the request.
    if (m_warning == nullptr) return;
    pellium::warning::RegistrationEntry entry;
    entry.m_WarningType = 1000;
    entry.m_Distance = 0;
    entry.m_Reserved1 = 0;
    entry.m_Reserved2 = 0;
    entry.m_Flags = 0;
    m_warning->registerWarnings({entry}, &m_warningTicket);
}

void BLSafetyController::onSessionHandleChanged(std::uint8_t sessionHandle) {
    m_sessionHandle = sessionHandle;
}

// A finished DSSS announcement is no longer pending: a later empty DSSS list must not cancel
// its handle. The outcome may come on the audio player's thread, under the TTS controller's
// lock: the handle is forgotten on this controller's agent, after the job that kept it.
void BLSafetyController::onAnnouncementStatus(std::uint32_t handle, const tts::NaviAnnouncementStatus&) {
    m_log.debug("onAnnouncementStatus");
    // 0 in m_pendingDsssAnnouncement means that nothing is pending, so there is no such handle to
    // forget.
    if (handle == 0) return;
    qz::core::post(getAgent(), m_lifetime.weak().guard([this, handle] {
        // Compared when the job runs, not when the status arrived: if handle 7 ends but 8 has
        // become the pending one meanwhile, 8 stays.
        if (handle == m_pendingDsssAnnouncement) m_pendingDsssAnnouncement = 0;
    }));
}

// -- Wrong-way detection --------------------------------------------------------------------

void BLSafetyController::onPosStatusError() { m_log.error("onPosStatusError"); }

// Compares this status with the previous one, held in m_lastSpeed and m_wrongWayActive, and turns
// the differences into events for the state machine. Both are overwritten at the end, so the tests
// in between must stay above those lines.
void BLSafetyController::onPosStatus(const PosStatus& status) {
    // Stored whether or not the detection is enabled, because the warning handler's speed lambda
    // reads it.
    m_vehicleSpeed = status.m_Speed;

    using Event = WrongWayDetectionStateHolder::Event;
    const bool wrongWay =
        (status.m_Flags & (m_useRvxAlgorithm ? pellium::pos::POS_STATUS_FLAG_WRONG_WAY_RVX
                                             : pellium::pos::POS_STATUS_FLAG_WRONG_WAY)) != 0;
    // The absolute value makes a negative speed count as moving: -2.0 is not standing, 0.00005 is.
    const bool standing = std::fabs(status.m_Speed) < 0.0001F;
    const bool wasStanding = std::fabs(m_lastSpeed) < 0.0001F;
    const Event forSpeed = standing ? WrongWayDetectionStateHolder::EvtStop
                                    : WrongWayDetectionStateHolder::EvtActicve;
    const bool enabled = wrongWayEnabled();
    // Resumes a warning that ran when the system went down, if the drive still goes the wrong
    // way.
    if (m_firstPosStatus) {
        // preWrongWayDetectionState still holds the value from before this run and must be read
        // before the assignment below replaces it. The first status alone gets this chance,
        // whether or not it resumes a warning.
        if (m_localSettings.preWrongWayDetectionState && wrongWay && enabled) m_wrongWay->process(forSpeed);
        m_firstPosStatus = false;
    }
    m_localSettings.preWrongWayDetectionState = wrongWay;
    if (m_wrongWayActive != wrongWay)
        m_wrongWay->log().debug("WrongWayDetection Flag: %d", static_cast<int>(status.m_Flags));
    if (enabled) {
        // A new finding: Active when the vehicle moves, Stop when it stands.
        if (!m_wrongWayActive && wrongWay) m_wrongWay->process(forSpeed);
        // Driving off again while still the wrong way, for example speed 0 and then 3, brings the
        // warning back, unless m_wrongWayCancelled is set.
        if (m_wrongWayActive && wrongWay && !m_wrongWayCancelled && !standing && wasStanding)
            m_wrongWay->process(WrongWayDetectionStateHolder::EvtActicve);
        if (m_wrongWayActive && wrongWay && !m_wrongWayArmed && !standing) {
            m_wrongWay->process(WrongWayDetectionStateHolder::EvtActicve);
            m_wrongWayArmed = true;
        }
        // Coming to rest, for example speed 3 and then 0, sends one EvtStop; while the vehicle
        // keeps standing, wasStanding is true and it is not sent again.
        if (wrongWay && !wasStanding && standing) m_wrongWay->process(WrongWayDetectionStateHolder::EvtStop);
    }
    // Outside the enabled block, so that a warning in progress still ends when the detection was
    // switched off in the meantime.
    if (m_wrongWayActive && !wrongWay) m_wrongWay->process(WrongWayDetectionStateHolder::EvtCancel);
    // The finding is over: the next one warns again, whether this one ended or the user
    // cancelled it.
    if (!wrongWay) {
        m_wrongWayCancelled = false;
        // The EvtCancel just sent may have left the machine in Cancel; the same status then takes
        // it on to Idle.
        if (m_wrongWay->state() == WrongWayDetectionStateHolder::CANCEL)
            m_wrongWay->process(WrongWayDetectionStateHolder::EvtResetIdle);
    }
    m_lastSpeed = status.m_Speed;
    // Not updated while the detection is off. If it is switched on during a wrong-way drive, the
    // value is still false and that drive counts as a new finding.
    if (enabled) m_wrongWayActive = wrongWay;
    ++m_posStatusCount;
}

void BLSafetyController::setWrongWayDrivingFlag() {
    m_safeDrivingEventFlags |= WRONGWAY_DRIVING;
    publishEvents();
}

void BLSafetyController::clearWrongWayDrivingFlag() {
    m_safeDrivingEventFlags &= ~WRONGWAY_DRIVING;
    publishEvents();
}

void BLSafetyController::announceWrongWay() {
    // Without a TTS controller the warning is silent, but the event flag is set and published
    // separately and still reaches the subscribers.
    if (m_tts == nullptr) return;
    tts::AnnouncementScriptRequest request;
    request.scriptName = "warnings";
    request.arguments["Function"] = std::string("wrong_way");
    m_tts->speakScriptAnnouncement(request, true);
}

void BLSafetyController::startWrongWayWarning() {
    // Spoken before any check of the period or timer, so the warning is heard once even when it
    // cannot be repeated.
    announceWrongWay();
    const qz::base::config::Value period = ivi().getValue("safety_warning_repetition_period");
    // No period, or none that repeats: the warning is spoken once.
    if (period.isEmpty() || period.asInt(0, 0) <= 0) return;
    // A running timer is kept with the period it was started with; a second one would speak each
    // repetition twice.
    if (m_repetitionTimer != nullptr) return;
    if (!m_timerMgr.isAvailable()) {
        m_log.debug("No TimerMgr available to BLSafetyController");
        return;
    }
    // Seconds to microseconds: 5 becomes 5000000. The cast comes before the multiplication because
    // 3000 s would already give 3000000000, more than a 32-bit int holds.
    const std::int64_t periodUs = static_cast<std::int64_t>(period.asInt(0, 0)) * 1000000;
    // The first value comes after one period: the warning was just spoken.
    const ::qz::iface::mgr::system::timer::TimerArgument argument{periodUs, periodUs};
    m_repetitionTimer = makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
}

void BLSafetyController::stopWrongWayWarning() {
    // May be called at any time, also twice: onStop, the destructor and the state machine all end
    // the repetition through here.
    if (m_repetitionTimer == nullptr) return;
    m_repetitionTimer->signOut();
    m_repetitionTimer = nullptr;
}

void BLSafetyController::onStatus(RepetitionTimer& timer,
                                  const ::qz::iface::mgr::system::timer::TimerStatus&) {
    // A value still on its way from a timer already signed out must not speak the warning again.
    if (&timer != m_repetitionTimer) return;
    m_log.debug("TimerSubscription onStatus to play Sound");
    announceWrongWay();
}

void BLSafetyController::onCancel(RepetitionTimer& timer) {
    if (&timer != m_repetitionTimer) return;
    m_log.debug("TimerSubscription onCancel");
    // Cleared so that the next startWrongWayWarning makes a new timer; a stale pointer would make
    // it return early and the warning would not repeat.
    m_repetitionTimer = nullptr;
}

}  // namespace safety
}  // namespace mgr
}  // namespace bl
