// The position controller: construction, lifecycle, the read timer and the values it pushes.

#include "pos/BLPositionController.h"

#include "common/LifecycleNumbers.h"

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
const std::int64_t READ_INTERVAL_US = 1000000;

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}
}  // namespace

BLPositionController::BLPositionController(const qz::core::ResourcesBinder& binder,
                                           ILifecycleProvider* lifecycleProvider,
                                           int speedSocketPort)
    : Callback(binder.getModel(), binder.getAgent()),
      m_lifecycleProvider(lifecycleProvider),
      m_log(typeid(BLPositionController)),
      m_sample(m_drive.current()) {
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    report(lcm::OPERATION_STATE_INITIAL);
    publish();
    if (speedSocketPort >= 0 && speedSocketPort <= 65535 &&
        !m_speedSocket.start(static_cast<std::uint16_t>(speedSocketPort))) {
        m_log.warn("speed socket not listening on port %d", speedSocketPort);
    }
}

BLPositionController::~BLPositionController() {
    m_speedSocket.stop();
    stopReadTimer();
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

const char* BLPositionController::getClientName() {
    const char* name = typeid(*this).name();
    return *name == '*' ? name + 1 : name;
}

void BLPositionController::report(std::int32_t state) {
    if (m_lifecycleProvider != nullptr)
        m_lifecycleProvider->setClientOperationState(getClientName(), state);
}

void BLPositionController::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_log.debug("setTimerMgr");
    if (&timerMgr != &m_timerMgr) m_timerMgr = timerMgr;
}

void BLPositionController::start() {
    m_log.debug("start");
    startReadTimer();
    publish();
    report(lcm::OPERATION_STATE_UP);
}

void BLPositionController::stop(int emergency) {
    m_log.debug("stop (emergency %d)", emergency);
    report(lcm::OPERATION_STATE_STOPPING);
    stopReadTimer();
    report(lcm::OPERATION_STATE_DOWN);
}

void BLPositionController::startReadTimer() {
    if (m_readTimer != nullptr) return;
    if (!m_timerMgr.isAvailable()) {
        m_log.debug("No TimerMgr available to BLPositionController");
        return;
    }
    const qz::iface::mgr::system::timer::TimerArgument argument{READ_INTERVAL_US, READ_INTERVAL_US};
    m_readTimer = makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
}

void BLPositionController::stopReadTimer() {
    if (m_readTimer == nullptr) return;
    m_readTimer->signOut();
    m_readTimer = nullptr;
}

void BLPositionController::onStatus(ReadTimerSubscription& subscription,
                                    const qz::iface::mgr::system::timer::TimerStatus&) {
    if (&subscription != m_readTimer) return;
    step(static_cast<double>(READ_INTERVAL_US) / 1e6);
}

void BLPositionController::onCancel(ReadTimerSubscription& subscription) {
    if (&subscription == m_readTimer) m_readTimer = nullptr;
}

void BLPositionController::setVelocity(std::int32_t velocity) {
    m_speedSocket.setVelocity(velocity);
    m_reportedSpeed.store(velocity < 0 ? 0 : velocity);
}

void BLPositionController::step(double seconds) {
    m_sample = m_drive.advance(seconds);
    if (!m_drive.isActive()) {
        m_sample.speedKmh = static_cast<double>(m_reportedSpeed.load());
        m_sample.moving = m_sample.speedKmh > 0;
    } else {
        m_speedSocket.setVelocity(static_cast<std::int32_t>(std::lround(m_sample.speedKmh)));
    }
    publish();
}

void BLPositionController::setDemoActive(bool active) {
    m_drive.setActive(active);
    m_sample = m_drive.current();
    setAttributeDemoModeActive(Position::DemoModeActiveStatus{active});
    publish();
}

void BLPositionController::publish() {
    const PositionSample& s = m_sample;
    Position::PositionStatusInfoStatus status;
    infos::PositionStatusInfo& p = status.positionStatusInfo;
    p.positionStatusInfo = infos::PositionStatus::ON_ROAD;
    p.latitude = s.latitude;
    p.longitude = s.longitude;
    p.heading = s.heading;
    p.speed = s.speedKmh;
    p.latitudeAsString = format("%.6f", std::fabs(s.latitude));
    p.longitudeAsString = format("%.6f", std::fabs(s.longitude));
    p.hemisphereLatitude =
        s.latitude < 0 ? infos::HemisphereLatitude::SOUTHERN : infos::HemisphereLatitude::NORTHERN;
    p.hemisphereLongitude = s.longitude < 0 ? infos::HemisphereLongitude::WESTERN
                                            : infos::HemisphereLongitude::EASTERN;
    p.headingAsString = format("%.0f", s.heading);
    p.speedAsString = format("%.0f km/h", s.speedKmh);
    p.altitudeAsString = "0 m";
    setAttributePositionStatusInfo(status);

    setAttributeVehicleMovingState(Position::VehicleMovingStateStatus{
        s.moving ? infos::VehicleMovingStatus::MOVING : infos::VehicleMovingStatus::NOT_MOVING});
    setAttributePositionQuality(Position::PositionQualityStatus{infos::PositionQuality::SUFFICIENT});

    if (m_sendCarInfo) {
        Position::CarInformationStatus car;
        car.carInfo.carbody = m_carBody;
        car.carInfo.speed = static_cast<std::int32_t>(std::lround(s.speedKmh));
        setAttributeCarInformation(car);
    }

    Position::GnssDataInfoStatus gnss;
    infos::GnssDataInfo& g = gnss.gnssDataInfo;
    g.gnssMode = infos::GnssMode::Mode_3D_FIX;
    g.gnssPosition.latitude = s.latitude;
    g.gnssPosition.longitude = s.longitude;
    g.latitude = p.latitudeAsString;
    g.longitude = p.longitudeAsString;
    g.hemisphereLatitude = p.hemisphereLatitude;
    g.hemisphereLongitude = p.hemisphereLongitude;
    g.heading = p.headingAsString;
    g.speed = static_cast<std::int32_t>(std::lround(s.speedKmh));
    g.speedAsString = p.speedAsString;
    g.satelliteTypeUsed = "GPS";
    g.numberOfVisibleSatellites = 9;
    g.numberOfReceivedSatellites = 8;
    g.numberOfUsedSatellites = 7;
    setAttributeGnssDataInfo(gnss);
    // Its observers learn the fix once: it does not change after that.
    if (m_gnssMode != static_cast<std::int32_t>(g.gnssMode)) {
        m_gnssMode = static_cast<std::int32_t>(g.gnssMode);
        notifyObservers(POSITION_PROPERTY_GNSS_MODE);
    }
}

void BLPositionController::logNotServed(const char* line) { m_log.error("%s", line); }

}  // namespace pos
}  // namespace mgr
}  // namespace bl
