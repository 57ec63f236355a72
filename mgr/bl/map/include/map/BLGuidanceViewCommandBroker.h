#pragma once

// The broker of the engine's guidance viewer, kept beside the map views' brokers so that the
// controller starts, stops and connects it like them. It serves no Map operation (each gets
// the broker interface's error answer) and keeps the values other parts hand it: the linked
// mode of the main view, the guidance state and the traffic-light view value. It tells the
// main view when the engine's guidance view window becomes visible or invisible, so that the
// main view moves its vehicle out from under the guidance view. From its start to its stop it is
// a client of the guidance controller, which tells it the guidance state. It reports its
// operation state under its name: 0 when started, 3 once the engine listeners are connected, 6
// and 7 around its stop. Everything runs on the main manager's agent.

#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "guidance/IBLGuidanceController.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "map/IBLMapCommandBroker.h"
#include "pellium/guidanceviewer/GuidanceViewer.h"

#include <cstdint>
#include <map>
#include <string>

namespace bl {
namespace mgr {
namespace map {

class BLMapCommandBroker;

class BLGuidanceViewCommandBroker
    : public IBLMapCommandBroker,
      public IListenerAdaptor::IListenerAdaptor<
          ::qz::sdk::com::quellor::pellium::guidanceviewer::GuidanceViewer>,
      public guidance::IGuidanceCtrlClient {
public:
    using GuidanceViewer = ::qz::sdk::com::quellor::pellium::guidanceviewer::GuidanceViewer;

    // Nothing is owned; the connector is the map controller's, the main broker is the main
    // view's (none: visibility reaches nobody).
    BLGuidanceViewCommandBroker(const ::qz::core::ResourcesBinder& binder, const std::string& name,
                                main::IInterfaceFactory* interfaceFactory,
                                BLMapCommandBroker* mainBroker,
                                ILifecycleProvider* lifecycleProvider,
                                IProxyConnector::Connector* connector);
    ~BLGuidanceViewCommandBroker() override = default;

    void start() override;
    void stop() override;
    void onConnectionChanged(bool connected) override;
    // Only the main view's broker has business with the middleware.
    void onConnectOutside() override {}

    // The guidance controller the broker follows from its start (none: it follows nothing).
    // Set before the start.
    void setGuidanceController(guidance::IBLGuidanceController* controller) {
        m_guidanceController = controller;
    }

    const char* getClientName() override { return name().c_str(); }
    void guidanceStateChanged(bool active) override { m_guidanceState = active ? 1 : 0; }

    void setLinkedMode(std::int32_t value) override { m_linkedMode = value; }
    void setViewValue(std::int32_t value) { m_viewValue = value; }
    // The POI categories the guidance view's pictures show; only logged without the viewer.
    void setPoiViewList(const std::map<std::uint16_t, std::uint8_t>& categories) override;
    void onGuidanceViewWindowError() override;
    // The engine's view window: VISIBLE and INVISIBLE reach the main view, other modes only
    // the log.
    void onGuidanceViewWindow(std::int16_t maneuverHandle, std::int32_t visibilityMode,
                              std::int32_t viewKind) override;

    std::int32_t linkedMode() const { return m_linkedMode; }
    std::int32_t guidanceState() const { return m_guidanceState; }
    std::int32_t viewValue() const { return m_viewValue; }
    bool hasGuidanceViewer() const { return m_guidanceViewer != nullptr; }

private:
    void report(std::int32_t state);

    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    ILifecycleProvider* const m_lifecycleProvider;
    IProxyConnector::Connector* const m_connector;
    BLMapCommandBroker* const m_mainBroker;
    guidance::IBLGuidanceController* m_guidanceController = nullptr;
    GuidanceViewer* m_guidanceViewer = nullptr;
    std::int32_t m_linkedMode = 0;
    std::int32_t m_viewValue = 0;
    std::int32_t m_guidanceState = 0;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
