// The position controller: construction, lifecycle, the read timer and the values it pushes.

#include "pos/BLPositionController.h"

#include "common/LifecycleNumbers.h"
#include "config/Configuration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace pos {

namespace navigation = qz::iface::mgr::com::quellor::navigation;
using navigation::Position;
namespace infos = navigation::PositionInfos;

namespace {
// In microseconds, so one second between two reads; onStatus turns it into seconds for step.
const std::int64_t READ_INTERVAL_US = 1000000;
// Shortest time between two car information updates in applyVelocity.
const auto CAR_INFO_INTERVAL = std::chrono::seconds(1);

// The pattern must take exactly one double. "%f" writes six decimals, so 48.5 becomes 48.500000; a
// text longer than 63 characters is cut off.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}
}  // namespace

// Signs on to the lifecycle and opens the speed socket, but leaves the engine's services alone
// until start. The demo handler is made without a guidance controller, which setGuidanceController
// hands on later.
BLPositionController::BLPositionController(const qz::core::ResourcesBinder& binder,
                                           main::IInterfaceFactory* interfaceFactory,
                                           ILifecycleProvider* lifecycleProvider,
                                           IBLConfigurationProvider* configurationProvider,
                                           int speedSocketPort)
    : Callback(binder.getModel(), binder.getAgent()),
      detail::EngineListeners(binder),
      m_interfaceFactory(interfaceFactory),
      m_lifecycleProvider(lifecycleProvider),
      m_configurationProvider(configurationProvider),
      m_log(typeid(BLPositionController)),
      m_demoHandler(binder, interfaceFactory, nullptr),
      m_connector(this, binder.getAgent()) {
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    report(lcm::OPERATION_STATE_INITIAL);
    // Gives the attribute a value from the beginning, because applyVelocity sets it only when the
    // state changes.
    setAttributeVehicleMovingState(Position::VehicleMovingStateStatus{m_movingState});
    // The special value asks for the port of the configuration; a caller that passes a real port
    // bypasses it.
    if (speedSocketPort == CONFIGURED_SPEED_SOCKET_PORT)
        speedSocketPort = configuredSpeedSocketPort(m_log);
    // A port outside the range, such as a negative one, leaves the controller without a speed
    // socket. Port 0 is allowed and takes a free port.
    if (speedSocketPort >= 0 && speedSocketPort <= 65535) {
        if (m_speedSocket.create(static_cast<std::uint16_t>(speedSocketPort))) {
            // 15 characters at most for a thread name.
            if (!m_speedSocketThread.start([this] { while (m_speedSocket.serve()) {} },
                                           [this] { m_speedSocket.interrupt(); }, "SpeedSocket")) {
                // Nobody would take the waiting readers: no server rather than a silent one.
                m_log.error("speed socket thread not started: no speed socket");
                m_speedSocket.close();
            }
        } else {
            m_log.warn("speed socket not listening on port %d (another port: "
                       "--IVI.speed_socket_port=PORT)",
                       speedSocketPort);
        }
    }
}

int BLPositionController::configuredSpeedSocketPort(const common::BLLogContext& log) {
    // Read as 64 bits, so that an oversized number is caught by the range check below instead of
    // being cut down to a port that looks valid.
    const std::int64_t port = qz::base::config::Configuration::getSection("IVI")
                                  .getValue("speed_socket_port")
                                  .asInt64(0, DEFAULT_SPEED_SOCKET_PORT);
    // 70000, for example, is logged and replaced by the default, while 0 and 65535 pass.
    if (port < 0 || port > 65535) {
        log.error("speed_socket_port %lld is no port: %u taken", static_cast<long long>(port),
                  static_cast<unsigned>(DEFAULT_SPEED_SOCKET_PORT));
        return DEFAULT_SPEED_SOCKET_PORT;
    }
    return static_cast<int>(port);
}

BLPositionController::~BLPositionController() {
    // The outstanding agent calls are cancelled first, before the parts of the controller are
    // taken down.
    m_extAgentPosition.cancelAll();
    m_extAgentVelocity.cancelAll();
    m_extAgentDeadreckoningInfo.cancelAll();
    // The thread must have ended before the socket is closed, because close may not run while
    // serve does. The stop wakes serve through interrupt and joins the thread.
    m_speedSocketThread.stop();
    m_speedSocket.close();
    stopReadTimer();
    m_connector.disconnect();
    // The providers hold a plain pointer to this controller, so it has to be taken back before the
    // object goes.
    if (m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

const char* BLPositionController::getClientName() {
    const char* name = typeid(*this).name();
    // A type name may carry a leading '*' as a mark of the compiler, which is no part of the name.
    // The text lives as long as the program, so the pointer may be kept.
    return *name == '*' ? name + 1 : name;
}

void BLPositionController::report(std::int32_t state) {
    if (m_lifecycleProvider != nullptr)
        m_lifecycleProvider->setClientOperationState(getClientName(), state);
}

void BLPositionController::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_log.debug("setTimerMgr");
    // Only the proxy is exchanged here; startReadTimer uses it the next time it signs in.
    if (&timerMgr != &m_timerMgr) m_timerMgr = timerMgr;
}

void BLPositionController::setGuidanceController(guidance::IBLGuidanceController* guidanceController) {
    // The registration belongs to the started state: a running controller moves it from the old
    // guidance controller to the new one, and before a start the pointer is merely held until
    // start registers.
    if (m_started && m_guidanceController != nullptr) m_guidanceController->deregisterGuidanceCtrlClient(this);
    m_guidanceController = guidanceController;
    m_demoHandler.setGuidanceController(guidanceController);
    if (m_started && m_guidanceController != nullptr) m_guidanceController->registerGuidanceCtrlClient(this);
}

// Returns 0 when there is no guidance controller or no guided route, the same value the demo
// handler takes as no route.
std::uint8_t BLPositionController::guidedRouteHandle() const {
    if (m_guidanceController == nullptr) return 0;
    const auto& route = m_guidanceController->getGuidedRoute();
    return route ? route->getRouteHandle() : 0;
}

void BLPositionController::start() {
    m_log.debug("start");
    // Tested before m_started is set, so a repeated start does not register a second time.
    if (!m_started && m_guidanceController != nullptr) m_guidanceController->registerGuidanceCtrlClient(this);
    if (!m_started && m_navMiddleware != nullptr) m_navMiddleware->registerNavMiddlewareListener(this);
    m_started = true;
    // Asked anew at every start: after a stop the engine client may hand out other services.
    if (m_interfaceFactory != nullptr) {
        m_location = m_interfaceFactory->getLocation();
        m_mpdConsumer = m_interfaceFactory->getMpdConsumer();
        m_positioning = m_interfaceFactory->getPositioning();
        m_positionDemoControl = m_interfaceFactory->getPositionDemoControl();
        m_posInput = m_interfaceFactory->getPosInput();
    }
    // The connector puts the controller's listeners on the services; a service the engine
    // lacks is not waited for (without positioning or location the controller never comes up).
    if (m_positioning != nullptr)
        m_connector.addListener(m_positioning, listenerFor(m_positioning));
    if (m_mpdConsumer != nullptr)
        m_connector.addListener(m_mpdConsumer, listenerFor(m_mpdConsumer));
    if (m_positionDemoControl != nullptr)
        m_connector.addListener(m_positionDemoControl, listenerFor(m_positionDemoControl));
    if (m_posInput != nullptr)
        m_connector.addListener(m_posInput, listenerFor(m_posInput));
    if (m_location != nullptr)
        m_connector.addListener(m_location, listenerFor(m_location));
    // At once when the configuration is already there.
    if (m_configurationProvider != nullptr)
        m_configurationProvider->registerObserver(this, {CONFIGURATION_PROPERTY_CONFIGURATION_INFOS});
    m_log.debug("pos start: connect Listeners");
    m_connector.connect();
    // With the listener on the service: the status it answers with reaches the controller.
    subscribePosStatus();
    // Without a timer manager this does nothing; onConnectionChanged tries again.
    startReadTimer();
}

// Called with the connection state of the services added in start. The controller counts as up
// from here, not from start: the subscriptions that need the services, the demo handler and the
// report of UP follow once all are connected.
void BLPositionController::onConnectionChanged(bool allConnected) {
    if (!allConnected) {
        const std::int32_t state = m_lifecycleProvider != nullptr ? m_lifecycleProvider->getSystemState() : 0;
        // While the system shuts down, losing the engine is expected, so it is neither logged as
        // an error nor answered with another stop.
        if (state == lcm::OPERATION_STATE_STOPPING) return;
        m_log.error("Pellium was disconnected during state: %d stopping controller now!", state);
        // The 1 marks an emergency, which is only logged; the steps are those of an ordinary stop.
        stop(1);
        return;
    }
    // A connection reported after a stop must not bring the controller up again.
    if (!m_started || m_positioning == nullptr || m_location == nullptr) return;
    // Every service is there, whatever their own listeners have heard so far.
    m_locationAvailable = true;
    subscribePosStatus();
    subscribeWhereAmI();
    m_log.debug("onConnectionChanged(allConnected = true)");
    // Off unless the configuration switches it on.
    if (qz::base::config::Configuration::getSection("IVI").getValue("use_hmi_mounting_angles").asBool(0, false)) {
        applyGenericConfiguration();
    } else {
        m_log.debug("onConnectionChanged(): HMI mounting angles not configured to be used !");
    }
    // The handler attaches and sends its first request here, so it waits for the connected
    // services. If it is already attached the call does nothing.
    m_demoHandler.start();
    // Makes up for a timer manager that was not yet available in start; with a timer running it
    // does nothing.
    startReadTimer();
    // Reported last, after the subscriptions and the demo handler have been set going.
    report(lcm::OPERATION_STATE_UP);
}

// Takes back what start and onConnectionChanged set up, in an order that keeps the services
// connected until the subscriptions are ended. It may run without a start before it, as the
// registrations are guarded by m_started.
void BLPositionController::stop(int emergency) {
    m_log.debug("stop (emergency %d)", emergency);
    report(lcm::OPERATION_STATE_STOPPING);
    if (m_started && m_guidanceController != nullptr) m_guidanceController->deregisterGuidanceCtrlClient(this);
    if (m_started && m_navMiddleware != nullptr) m_navMiddleware->unregisterNavMiddlewareListener(this);
    // From here a late connection report is ignored and step asks for no more snapshots.
    m_started = false;
    unsubscribePosStatus();
    unsubscribeWhereAmI();
    if (m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    stopReadTimer();
    m_connector.disconnect();
    // Unknown until the services tell it again after the next start.
    m_locationAvailable = false;
    report(lcm::OPERATION_STATE_DOWN);
    // Lets go of the demo service, so that the handler asks for it anew after the next start
    // instead of keeping the old pointer.
    m_demoHandler.stop();
}

void BLPositionController::startReadTimer() {
    // Both start and onConnectionChanged come here; one subscription is enough, and a second would
    // double the reads.
    if (m_readTimer != nullptr) return;
    if (!m_timerMgr.isAvailable()) {
        m_log.debug("No TimerMgr available to BLPositionController");
        return;
    }
    // No delay of its own: the first read comes one interval after the sign-in.
    const qz::iface::mgr::system::timer::TimerArgument argument{0, READ_INTERVAL_US};
    m_readTimer = makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
}

void BLPositionController::stopReadTimer() {
    if (m_readTimer == nullptr) return;
    m_readTimer->signOut();
    // With the pointer cleared, a notification still on its way from the old subscription no
    // longer matches in onStatus.
    m_readTimer = nullptr;
}

void BLPositionController::onStatus(ReadTimerSubscription& subscription,
                                    const qz::iface::mgr::system::timer::TimerStatus&) {
    // Only the current subscription may drive step; one signed out earlier is logged and left.
    if (&subscription != m_readTimer) {
        m_log.debug("unhandled timer status notification");
        return;
    }
    // The nominal interval, 1000000 / 1e6 = 1.0 second, not the time that really passed.
    step(static_cast<double>(READ_INTERVAL_US) / 1e6);
}

void BLPositionController::onCancel(ReadTimerSubscription& subscription) {
    m_log.debug("TimerSubscription onCancel");
    if (&subscription == m_readTimer) {
        m_log.debug("Cancel TimerSubscription of reading \\qz_pellium\\mgr\\positioning\\gps.json "
                    "in BLPositionController");
        // Forgotten but not renewed here: the next call of startReadTimer can sign in again.
        m_readTimer = nullptr;
    } else {
        m_log.debug("Uncorrelated with Cancel TimerSubscription of reading "
                    "\\qz_pellium\\mgr\\positioning\\gps.json in BLPositionController");
    }
}

// The velocity goes in as it is, without conversion: 50 gives {"class":"ATT","speed":50}. Even the
// longest 32-bit number fits the buffer.
std::string BLPositionController::speedMessage(std::int32_t velocity) {
    char text[64];
    std::snprintf(text, sizeof text, "{\"class\":\"ATT\",\"speed\":%d}", static_cast<int>(velocity));
    return text;
}

// Splits the work by thread: the socket text is queued on the caller's thread, while the
// attributes are set by applyVelocity on the agent. The posted call is guarded by m_lifetime
// because it captures this and may come up for its turn after the controller has gone.
void BLPositionController::setVelocity(std::int32_t velocity) {
    // Every call is sent, also with an unchanged velocity; send only queues the text, so a slow
    // reader does not hold up the caller.
    m_speedSocket.send(speedMessage(velocity));
    // The attributes and their registrations belong to the agent.
    qz::core::post(getAgent(), m_lifetime.weak().guard([this, velocity] { applyVelocity(velocity); }));
}

void BLPositionController::applyVelocity(std::int32_t velocity) {
    // Any velocity but 0 counts as moving, a negative one too.
    const infos::VehicleMovingStatus moving = velocity != 0
                                                  ? infos::VehicleMovingStatus::MOVING
                                                  : infos::VehicleMovingStatus::NOT_MOVING;
    // Set on a change only, so that a steady drive does not repeat the same state.
    if (moving != m_movingState) {
        m_log.verbose("updateVehicleMovingState: %d", static_cast<int>(moving));
        m_movingState = moving;
        setAttributeVehicleMovingState(Position::VehicleMovingStateStatus{moving});
    }
    // A steady clock, so setting the system time neither blocks nor hastens the next update.
    const auto now = std::chrono::steady_clock::now();
    // The first velocity goes out at once, later ones when a second has passed since the last
    // update. Those between are dropped, not put off: calls at 0, 0.4, 0.8 and 1.2 seconds send at
    // 0 and 1.2.
    if (m_sendCarInfo && (!m_carInfoSent || now - m_lastCarInfoTime >= CAR_INFO_INTERVAL)) {
        m_carInfoSent = true;
        m_lastCarInfoTime = now;
        Position::CarInformationStatus car;
        car.carInfo.carbody = m_carBody;
        car.carInfo.speed = velocity;
        setAttributeCarInformation(car);
    }
}

// One round of the read timer: asks for a new GNSS snapshot, whose answer comes to onRead, and
// refreshes the position values from the status and address held so far. The slower values follow
// every fifth round.
void BLPositionController::step(double seconds) {
    // Read once and shared by the fast and the slow update, so both tell of the same place. Until
    // an address has come it is empty and its time zone is not valid.
    const WhereAmISummary summary =
        m_whereAmIAddressReceived ? summarizeWhereAmI(m_whereAmIElements, m_log) : WhereAmISummary();
    if (m_started && m_mpdConsumer != nullptr) {
        m_log.debug("trigger read \\qz_pellium\\mgr\\positioning\\gps.json in BLPositionController");
        // The controller's own address serves as the ticket by which onRead and onReadError know
        // their answers.
        m_mpdConsumer->read(GNSS_SNAPSHOT_PATH, GNSS_SNAPSHOT_REQUEST, this);
    }
    // Before the first position status the zeroed record: 0/0, north, standing.
    updateExtAgentPosition(summary);
    updateCurrentPosition();
    updateCurrentHeading();
    updateCurrentPosMode(m_posStatus.m_PosMode);
    const double SLOW_UPDATE_SECONDS = 5.0;
    // The current step is counted in: with steps of 1.0 the sum reaches 4 after four rounds, and
    // the fifth, 4 + 1 >= 5, runs the slow update and starts again from 0.
    if (m_sinceSlowUpdate + seconds >= SLOW_UPDATE_SECONDS) {
        m_sinceSlowUpdate = 0;
        slowUpdate(summary);
    } else {
        m_sinceSlowUpdate += seconds;
    }
}

void BLPositionController::registerPositionCtrlClient(IPositionCtrlClient* client) {
    // A set, so a client registered twice is told once. The pointers are not owned: a client must
    // deregister before it is destroyed.
    if (client != nullptr) m_positionCtrlClients.insert(client);
}

void BLPositionController::deregisterPositionCtrlClient(IPositionCtrlClient* client) {
    m_positionCtrlClients.erase(client);
}

void BLPositionController::notifyDemoStateChanged() {
    // A copy: a client may deregister while it is told.
    const std::set<IPositionCtrlClient*> clients = m_positionCtrlClients;
    for (IPositionCtrlClient* client : clients) {
        // Looked up again in the live set, since a client told earlier may have deregistered this
        // one, whose pointer may then be dead. A client that joins during the round is first told
        // at the next change.
        if (m_positionCtrlClients.count(client) != 0) client->onDemoStateChanged();
    }
}

void BLPositionController::guidedRouteChanged(const RouteContainerPtr& route) {
    // Guidance ended in demo mode: the engine has no route to drive any more.
    if (m_demoModeActive && !route) clearDemoRoute();
}

void BLPositionController::guidanceStarted() {
    // Comes before the clients are told, so that they find a pending demo already running.
    m_demoHandler.startGuidanceNotify();
    notifyDemoStateChanged();
    setCurrentDemoMode();
}

void BLPositionController::setCurrentDemoMode() {
    // May be 0 when guidance has no route, and then nothing is given to the engine.
    const std::uint8_t route = guidedRouteHandle();
    // Once the engine drives the route its demo guidance starts again, which brings us here
    // again: the route is only given when the engine does not drive it yet.
    if (m_demoMode == 1 && route != 0) m_demoHandler.giveDemoRoute(route);
    m_log.debug("setCurrentDemoMode called m_DemoMode:%d", m_demoMode);
}

void BLPositionController::demoDestinationReached(bool isDestination) {
    // Reaching anything but the destination leaves the demo running.
    if (!isDestination) return;
    // The demo is ended before anyone hears of it. Its clear request carries the stop ticket, so
    // guidance goes on without the demo.
    m_demoHandler.stopDemo();
    notifyDemoStateChanged();
    setAttributeDemoReach(Position::DemoReachStatus{true});
}

void BLPositionController::onEnable(qz::sdk::com::quellor::pellium::Ticket) {
    m_log.verbose("demo mode enable successfully ");
    // Switched on in demo mode: the simulation drives the guided route. The answers to the
    // switching off of a stopped demo leave the route alone.
    const std::uint8_t route = guidedRouteHandle();
    // A route the engine already has is not given again, as the demo handler compares the handles.
    if (m_demoModeActive && route != 0) m_demoHandler.giveDemoRoute(route);
}

void BLPositionController::onEnableError(qz::sdk::com::quellor::pellium::Ticket) {
    m_log.error("onEnable Error");
}

// Keeps the flag that onEnable and guidedRouteChanged test in step with the published attribute.
void BLPositionController::setDemoModeActive(bool active) {
    m_demoModeActive = active;
    setAttributeDemoModeActive(Position::DemoModeActiveStatus{active});
}

void BLPositionController::setDemoMode(bool active) {
    m_log.debug("Set Demo Mode (active = %d)", active ? 1 : 0);
    if (active) {
        activateDemo();
    } else {
        deactivateDemo();
    }
}

// Switches the simulation on without a start position or speed, unlike the demo handler's
// startDemo. The guided route follows from onEnable when the engine answers.
void BLPositionController::activateDemo() {
    if (m_positionDemoControl != nullptr) m_positionDemoControl->enable(true, nullptr);
    setDemoModeActive(true);
}

void BLPositionController::deactivateDemo() {
    // The route is taken back while the demo is still on, and then the demo is switched off.
    clearDemoRoute();
    if (m_positionDemoControl != nullptr) m_positionDemoControl->enable(false, nullptr);
    setDemoModeActive(false);
}

void BLPositionController::clearDemoRoute() {
    m_log.debug("clear DemoRoute");
    // Its answer ends demo guidance: sent only for a route the engine was given.
    m_demoHandler.takeBackDemoRoute();
}

// Fills in the status, the road class and the property bits. Bits are only added, never cleared,
// so info has to come in fresh, as updatePositionStatusInfo passes it.
void BLPositionController::applyPositionMode(const PosStatus& status, infos::PositionStatusInfo& info) {
    // Modes 2 to 6 are on a road; 5 and 6 mark their kind of road in the property masks.
    switch (status.m_PosMode) {
    case 0: info.positionStatusInfo = infos::PositionStatus::NO_INFO; break;
    case 1: info.positionStatusInfo = infos::PositionStatus::OFF_ROAD; break;
    case 2:
    case 3:
    case 4: info.positionStatusInfo = infos::PositionStatus::ON_ROAD; break;
    case 5:
        info.positionStatusInfo = infos::PositionStatus::ON_ROAD;
        info.roadProperties.roadPropertyMask1 |= 0x80;
        break;
    case 6:
        info.positionStatusInfo = infos::PositionStatus::ON_ROAD;
        info.roadProperties.roadPropertyMask2 |= 0x2;
        break;
    // An unknown mode keeps the position status info came with.
    default: break;
    }
    // The road class comes from the flags alone, whatever the mode says.
    info.roadClass = (status.m_Flags & qz::sdk::com::quellor::pellium::pos::POS_STATUS_FLAG_ON_HIGHWAY) != 0
                         ? infos::RoadClass::HIGHWAY
                         : infos::RoadClass::NONE;
}

// Builds the whole value anew from the position status, the current sample and the address, then
// publishes it only if it differs from the one the attribute holds.
void BLPositionController::updatePositionStatusInfo(const WhereAmISummary& summary) {
    const PositionSample s = currentSample();
    Position::PositionStatusInfoStatus status;
    infos::PositionStatusInfo& p = status.positionStatusInfo;
    applyPositionMode(m_posStatus, p);
    p.countryCode = summary.isoCountryCode;
    p.stateCode = summary.isoSubCountryCode;
    p.latitude = s.latitude;
    p.longitude = s.longitude;
    p.heading = s.heading;
    p.speed = s.speedKmh;
    // The numbers' plain texts; the hemispheres and the altitude are the GNSS snapshot's.
    p.latitudeAsString = format("%f", s.latitude);
    p.longitudeAsString = format("%f", s.longitude);
    p.headingAsString = format("%f", s.heading);
    p.speedAsString = format("%f", s.speedKmh);
    // Only a change of what the value tells: its texts follow the numbers.
    const infos::PositionStatusInfo& held = attributePositionStatusInfo().getValue().positionStatusInfo;
    // The numbers are compared exactly, so the smallest movement counts as a change, and so does a
    // new country or state code at the same spot.
    if (held.countryCode == p.countryCode && held.heading == p.heading && held.latitude == p.latitude &&
        held.longitude == p.longitude && held.positionStatusInfo == p.positionStatusInfo &&
        held.roadClass == p.roadClass &&
        held.roadProperties.roadPropertyMask1 == p.roadProperties.roadPropertyMask1 &&
        held.roadProperties.roadPropertyMask2 == p.roadProperties.roadPropertyMask2 &&
        held.speed == p.speed && held.stateCode == p.stateCode) {
        return;
    }
    setAttributePositionStatusInfo(status);
}

// Takes the answer to the read that step asked for: parses the snapshot, passes date and time to
// the middleware when they are due, publishes the data and tells the observers what changed.
void BLPositionController::onRead(qz::sdk::com::quellor::pellium::Ticket ticket, int32_t requestType,
                                  const qz::sdk::com::quellor::pellium::Bytes& content) {
    // The channel answers every listener: only this controller's snapshot reads count.
    if (ticket != this) return;
    m_log.debug("onRead(%d)", requestType);
    if (requestType != GNSS_SNAPSHOT_REQUEST) {
        m_log.error("unexpected reason");
        return;
    }
    GnssSnapshot snapshot;
    std::string error;
    if (!parseGnssSnapshot(std::string(content.begin(), content.end()), m_timezoneHours, snapshot,
                           error)) {
        // A snapshot that cannot be parsed changes nothing: the fix state, the date and the mode
        // stay as the last good one left them.
        m_log.error("parsing JSON failed:%s", error.c_str());
        return;
    }
    const int hour = snapshot.dateTime.hour;
    m_log.debug("BL GnssDataInfo: GnssDataInfo.m_gnssDataInfo:%s",
                snapshot.info.gnssDataInfo.c_str());
    m_log.debug("BL GnssDataInfo: hour_tmp:%d", hour);
    m_log.debug("BL GnssDataInfo: timeStr_tmp:%02d", hour);
    m_log.debug("BL GnssDataInfo: GnssDataInfo.m_time:%s", snapshot.info.time.c_str());
    m_gpsDateTime = snapshot.dateTime;
    // The middleware hears the date and time when the receiver gains its fix and when the local
    // time zone changed.
    if (snapshot.info.gnssMode == infos::GnssMode::Mode_3D_FIX) {
        // Sent on the step into a 3D fix, not on every snapshot with one. With a connected
        // middleware, the run none, 3D, 3D, none, 3D sends at the second and the fifth snapshot.
        if (!m_gnssFixed && middlewareConnected()) {
            m_log.debug("BL setGPSDatetime gpsenable");
            sendGpsDateTime();
        }
        m_gnssFixed = true;
    } else {
        // Any lesser mode counts as no fix, so the next 3D fix sends again.
        m_gnssFixed = false;
    }
    // While the middleware is not connected the flag stays set, so the change is passed on with
    // the first snapshot after it connects.
    if (m_timezoneChanged && middlewareConnected()) {
        m_log.debug("BL setGPSDatetime timeZoneChange");
        sendGpsDateTime();
        m_timezoneChanged = false;
    }
    // Published for every parsed snapshot, even one without a position.
    setAttributeGnssDataInfo(Position::GnssDataInfoStatus{snapshot.info});
    // Exactly 0/0 is taken as no position: mode and date-time then keep their last values and no
    // observer is told.
    if (snapshot.latitude == 0.0 && snapshot.longitude == 0.0) return;
    const std::int32_t mode = static_cast<std::int32_t>(snapshot.info.gnssMode);
    if (mode != m_gnssMode) {
        // Stored before the observers are told, so one that reads the mode back in its callback
        // gets the new one.
        m_gnssMode = mode;
        m_log.verbose("updateCurrentGnssMode: %d", mode);
        notifyObservers(POSITION_PROPERTY_GNSS_MODE);
    }
    // Date and time together, as the getter reads them.
    const std::string dateTime = snapshot.info.gnssDataInfo + " " + snapshot.info.time;
    if (dateTime != m_gnssDateTime) {
        // As with the mode, held first and told afterwards, and only when the text differs.
        m_gnssDateTime = dateTime;
        m_log.verbose("updateGnssDateTime: %s", dateTime.c_str());
        notifyObservers(POSITION_PROPERTY_GNSS_DATE_TIME);
    }
}

void BLPositionController::onReadError(qz::sdk::com::quellor::pellium::Ticket ticket) {
    if (ticket != this) return;
    // Nothing is asked again here; the next round of the read timer sends a new request.
    m_log.error("onReadError");
}

// The line goes in as an argument, not as the pattern, so a percent sign in it is printed as it
// stands.
void BLPositionController::logNotServed(const char* line) { m_log.debug("%s", line); }

}  // namespace pos
}  // namespace mgr
}  // namespace bl
