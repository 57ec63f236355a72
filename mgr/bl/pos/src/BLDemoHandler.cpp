/*
 * Runs the engine's simulated drive along a route and ties it to guidance. After start has
 * attached the handler, startDemo hands over position and route and leaves the demo pending;
 * startGuidanceNotify sets the speed and marks it running. m_startDemo and m_demoStatus hold these
 * two stages, and m_demoRoute holds the handle last given to the engine, 0 for none. The engine's
 * answers come back through onSetDemoRoute and onClearDemoRoute, which start or stop demo
 * guidance, and the ticket of a clear request decides whether guidance goes on without the demo.
 */
#include "pos/BLDemoHandler.h"

#include <algorithm>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace pos {

namespace {
// Limit for the speed after the division by 100 in setDemoSpeed.
const std::uint32_t MAX_DEMO_SPEED = 60;
// Ticket of the requests whose answers need no telling apart; onClearDemoRoute looks for stopToken
// alone.
const BLDemoHandler::Ticket NO_TOKEN = nullptr;
}  // namespace

BLDemoHandler::BLDemoHandler(const qz::core::ResourcesBinder& binder,
                             main::IInterfaceFactory* interfaceFactory,
                             guidance::IBLGuidanceController* guidanceController)
    : IListenerAdaptor(binder),
      m_log(typeid(BLDemoHandler)),
      m_interfaceFactory(interfaceFactory),
      m_guidanceController(guidanceController) {}

BLDemoHandler::~BLDemoHandler() {
    if (m_positionDemoControl != nullptr) m_positionDemoControl->removeListener(this);
}

void BLDemoHandler::start() {
    // A second start without a stop between must not add the listener twice.
    if (m_positionDemoControl != nullptr) return;
    if (m_interfaceFactory != nullptr) m_positionDemoControl = m_interfaceFactory->getPositionDemoControl();
    m_log.debug("BLDemoHandler::start m_PositionDemoControlPtr = %p",
                static_cast<void*>(m_positionDemoControl));
    if (m_positionDemoControl == nullptr) return;
    // A new attachment: what the engine was given before is not known any more.
    m_demoRoute = 0;
    m_positionDemoControl->addListener(this);
    // The engine begins with the demo off; startDemo switches it on.
    m_positionDemoControl->enable(false, NO_TOKEN);
}

void BLDemoHandler::stop() {
    m_log.debug("BLDemoHandler::stop m_PositionDemoControlPtr = %p",
                static_cast<void*>(m_positionDemoControl));
    if (m_positionDemoControl == nullptr) return;
    m_positionDemoControl->removeListener(this);
    // The null pointer keeps later requests from the old service and lets start attach again.
    m_positionDemoControl = nullptr;
}

void BLDemoHandler::setDemoSpeed(std::uint32_t value) {
    // Whole-number division first, then the limit: 4550 gives 45, 12000 gives 120 and so 60, and a
    // value below 100 gives 0.
    m_demoSpeed = static_cast<float>(std::min(value / 100, MAX_DEMO_SPEED));
    m_log.debug("BLDemoHandler::setDemoSpeed %u m_DemoSpeed = %.1f, m_DemoStatus = %d", value,
                static_cast<double>(m_demoSpeed), m_demoStatus ? 1 : 0);
    // A running demo takes the new speed at once; otherwise it is held until startGuidanceNotify
    // passes it on.
    if (m_positionDemoControl != nullptr && m_demoStatus)
        m_positionDemoControl->setSpeed(m_demoSpeed, NO_TOKEN);
}

void BLDemoHandler::startDemo(std::uint8_t routeHandle) {
    // Kept even when nothing can be started now, since replayDemo takes the route from here.
    m_routeHandle = routeHandle;
    m_log.debug("BLDemoHandler::startDemo m_PositionDemoControlPtr = %p, m_DemoStatus = %d",
                static_cast<void*>(m_positionDemoControl), m_demoStatus ? 1 : 0);
    // A running demo is not restarted.
    if (m_positionDemoControl == nullptr || m_demoStatus) return;
    // Pending only: the demo counts as running once startGuidanceNotify has seen guidance start.
    m_startDemo = true;
    const qz::sdk::com::quellor::pellium::pos::DemoCoordinate coordinate{m_startPosition.m_Latitude,
                                                         m_startPosition.m_Longitude};
    // The vehicle is placed and the route given before the demo is switched on, so the simulation
    // does not begin without them.
    m_positionDemoControl->setPosition(&coordinate, m_startPosition.m_Heading, NO_TOKEN);
    m_positionDemoControl->setDemoRoute(routeHandle, NO_TOKEN);
    m_demoRoute = routeHandle;
    m_positionDemoControl->enable(true, NO_TOKEN);
}

bool BLDemoHandler::giveDemoRoute(std::uint8_t routeHandle) {
    // Handle 0 stands for no route. Refusing the handle already given also ends the circle in
    // which the engine's answer starts guidance and guidance gives the route again.
    if (m_positionDemoControl == nullptr || routeHandle == 0 || routeHandle == m_demoRoute) return false;
    m_log.debug("BLDemoHandler::giveDemoRoute %u", static_cast<unsigned>(routeHandle));
    m_positionDemoControl->setDemoRoute(routeHandle, NO_TOKEN);
    m_demoRoute = routeHandle;
    return true;
}

bool BLDemoHandler::takeBackDemoRoute() {
    // Without a route given there is nothing to clear, and the answer to a clear would stop
    // guidance.
    if (m_positionDemoControl == nullptr || m_demoRoute == 0) return false;
    m_positionDemoControl->clearDemoRoute(NO_TOKEN);
    m_demoRoute = 0;
    return true;
}

void BLDemoHandler::startGuidanceNotify() {
    m_log.debug(
        "BLDemoHandler::startGuidanceNotify m_PositionDemoControlPtr = %p, m_DemoStatus = %d, "
        "m_StartDemo = %d",
        static_cast<void*>(m_positionDemoControl), m_demoStatus ? 1 : 0, m_startDemo ? 1 : 0);
    // Guidance that starts without a pending demo leaves the engine alone.
    if (m_positionDemoControl == nullptr || m_demoStatus || !m_startDemo) return;
    m_positionDemoControl->setSpeed(m_demoSpeed, NO_TOKEN);
    m_demoStatus = true;
}

void BLDemoHandler::stopDemo() {
    m_log.debug("BLDemoHandler::stopDemo m_PositionDemoControlPtr = %p, m_DemoStatus = %d",
                static_cast<void*>(m_positionDemoControl), m_demoStatus ? 1 : 0);
    if (m_positionDemoControl != nullptr) {
        // This ticket makes onClearDemoRoute restart guidance without the demo, unlike the clear
        // requests sent with NO_TOKEN.
        m_positionDemoControl->clearDemoRoute(stopToken());
        m_demoRoute = 0;
        m_positionDemoControl->enable(false, NO_TOKEN);
    }
    m_startDemo = false;
    m_demoStatus = false;
    m_demoStopped = true;
}

void BLDemoHandler::signOutDemo() {
    m_log.debug("BLDemoHandler::signOutDemo m_PositionDemoControlPtr = %p, m_DemoStatus = %d",
                static_cast<void*>(m_positionDemoControl), m_demoStatus ? 1 : 0);
    // A demo that is only pending is left as it is. A running one loses its route, but the
    // engine's demo mode stays switched on, unlike in stopDemo.
    if (m_positionDemoControl == nullptr || !m_demoStatus) return;
    m_positionDemoControl->clearDemoRoute(NO_TOKEN);
    m_demoRoute = 0;
    m_startDemo = false;
    m_demoStatus = false;
}

void BLDemoHandler::replayDemo() {
    // Without any start there is no route to replay (the vehicle would be sent to 0/0).
    if (m_routeHandle == 0) {
        m_log.warn("BLDemoHandler::replayDemo without a demo started before");
        return;
    }
    // Resets m_demoStatus, without which startDemo would take the demo as still running and
    // return.
    signOutDemo();
    startDemo(m_routeHandle);
}

void BLDemoHandler::suspendDemo() {
    // The vehicle is halted by speed 0 while m_demoSpeed and the running state stay, so
    // recoveryDemo can go on at the old speed.
    if (m_positionDemoControl != nullptr && m_demoStatus) m_positionDemoControl->setSpeed(0.0F, NO_TOKEN);
}

void BLDemoHandler::recoveryDemo() {
    if (m_positionDemoControl != nullptr && m_demoStatus)
        m_positionDemoControl->setSpeed(m_demoSpeed, NO_TOKEN);
}

void BLDemoHandler::onSetDemoRoute(Ticket) {
    m_log.debug("BLDemoHandler::onSetDemoRoute ");
    if (m_guidanceController != nullptr) m_guidanceController->startDemoGuidance(true);
}

void BLDemoHandler::onClearDemoRoute(Ticket ticket) {
    m_log.debug("BLDemoHandler::onClearDemoRoute ");
    if (m_guidanceController == nullptr) return;
    // Demo guidance ends for every cleared route, whichever request asked for it.
    m_guidanceController->stopDemoGuidance();
    // After a stop guidance goes on along the same route without the demo.
    if (ticket == stopToken()) m_guidanceController->startDemoGuidance(false);
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
