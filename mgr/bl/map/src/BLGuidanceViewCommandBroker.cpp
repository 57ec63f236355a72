/*
 * Links the engine's guidance viewer with the main map broker and the lifecycle provider. start()
 * fetches the viewer and subscribes this object to it; once a connection is announced,
 * onConnectionChanged reports the broker as up. From then on window messages flow from the viewer
 * to the main broker as a visible or hidden flag, while POI category lists flow the other way
 * through setPoiViewList. stop() drops the viewer pointer, and that pointer is the state which
 * decides whether lists are forwarded and connections reported.
 */
#include "map/BLGuidanceViewCommandBroker.h"

#include "common/LifecycleNumbers.h"
#include "map/BLMapCommandBroker.h"

namespace bl {
namespace mgr {
namespace map {

BLGuidanceViewCommandBroker::BLGuidanceViewCommandBroker(
    const ::qz::core::ResourcesBinder& binder, const std::string& name,
    main::IInterfaceFactory* interfaceFactory, BLMapCommandBroker* mainBroker,
    ILifecycleProvider* lifecycleProvider, IProxyConnector::Connector* connector)
    : IBLMapCommandBroker(name),
      IListenerAdaptor(binder),
      m_logContext(typeid(BLGuidanceViewCommandBroker), 3343),
      m_interfaceFactory(interfaceFactory),
      m_lifecycleProvider(lifecycleProvider),
      m_connector(connector),
      m_mainBroker(mainBroker) {}

// Without a lifecycle provider the state changes are dropped and the rest of the broker works on.
void BLGuidanceViewCommandBroker::report(std::int32_t state) {
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->setClientOperationState(name(), state);
}

void BLGuidanceViewCommandBroker::start() {
    if (m_interfaceFactory != nullptr) m_guidanceViewer = m_interfaceFactory->getGuidanceViewer();
    if (m_guidanceController != nullptr) m_guidanceController->registerGuidanceCtrlClient(this);
    if (m_connector != nullptr && m_guidanceViewer != nullptr)
        m_connector->addListener(m_guidanceViewer, static_cast<IListenerAdaptor*>(this));
    report(lcm::OPERATION_STATE_INITIAL);
}

// The guidance controller owns the view-window subscription; this broker never took one.
void BLGuidanceViewCommandBroker::stop() {
    m_logContext.debug("stop");
    report(lcm::OPERATION_STATE_STOPPING);
    if (m_guidanceController != nullptr) m_guidanceController->deregisterGuidanceCtrlClient(this);
    m_guidanceViewer = nullptr;
    report(lcm::OPERATION_STATE_DOWN);
}

// The viewer test keeps a connection message that arrives after stop() from turning the state from
// down back to up. A lost connection reports nothing, so the last state stands.
void BLGuidanceViewCommandBroker::onConnectionChanged(bool connected) {
    if (m_guidanceViewer != nullptr && connected) report(lcm::OPERATION_STATE_UP);
}

void BLGuidanceViewCommandBroker::onGuidanceViewWindowError() {
    m_logContext.debug("BLGuidanceViewCommandBroker::onGuidanceViewWindowError");
}

void BLGuidanceViewCommandBroker::setPoiViewList(const std::map<std::uint16_t, std::uint8_t>& categories) {
    if (m_guidanceViewer == nullptr) {
        m_logContext.debug("guidanceViewer setPoiViewList(): Can not setPoiViewList to Pellium");
        return;
    }
    m_logContext.debug("guidanceViewer setPoiViewList(): setPoiViewList to Pellium");
    m_guidanceViewer->setPoiViewList(0, 0, categories, nullptr);
}

void BLGuidanceViewCommandBroker::onGuidanceViewWindow(std::int16_t, std::int32_t visibilityMode,
                                                       std::int32_t) {
    // The map views' names of the engine's visibilities; a number beyond 16 bits has none.
    const bool known = visibilityMode >= 0 && visibilityMode <= 0xFFFF;
    m_logContext.debug("onGuidanceViewWindow(VisibilityMode=%s)",
                       known ? BLMapCommandBroker::visibilityModeToString(
                                   static_cast<std::uint16_t>(visibilityMode))
                             : "");
    if (m_mainBroker == nullptr) return;
    // Two values count: 0x8000 (32768) reports hidden and 0x8FFF (36863) reports visible. With
    // another value, such as 0x8001, the main broker is not called and keeps what it was last
    // told.
    if (visibilityMode == 0x8000) m_mainBroker->notifyGuidanceViewVisibility(false);
    if (visibilityMode == 0x8FFF) m_mainBroker->notifyGuidanceViewVisibility(true);
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
