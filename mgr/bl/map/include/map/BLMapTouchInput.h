#pragma once

// The touches of the main map window as the window manager of the interface factory reports
// them, handed as touch events to a touch handler (the map controller) on its agent, in the
// order they came; touches of other windows are not. Coordinates stay fractions of the window.

#include "core/Agent.h"
#include "mainmanager/IInterfaceFactory.h"
#include "map/TouchGestureDetector.h"
#include "window/WindowManager.h"

#include <memory>

namespace bl {
namespace mgr {
namespace map {

class BLMapTouchInput : public qz::sdk::ITouchListener {
public:
    // The window whose touches move the map views.
    static constexpr const char* kTouchWindow = "main";

    // Neither is owned; both outlive the object.
    BLMapTouchInput(main::IInterfaceFactory* interfaceFactory, ITouchHandler& handler)
        : m_interfaceFactory(interfaceFactory), m_handler(handler) {}
    ~BLMapTouchInput();
    BLMapTouchInput(const BLMapTouchInput&) = delete;
    BLMapTouchInput& operator=(const BLMapTouchInput&) = delete;

    // Listens from now on and hands the touches to the handler on the agent; false without a
    // window manager. After stop no touch reaches the handler, not even one already on its way.
    bool start(const qz::core::Agent& agent);
    void stop();

    // The touch event of a window manager's report.
    static TouchEvent toTouchEvent(const qz::sdk::WindowTouch& touch);

    // The window manager's thread.
    void onWindowTouch(const qz::sdk::WindowTouch& touch) override;

private:
    // Shared with the jobs under way, which find it closed after stop.
    struct Target {
        ITouchHandler* handler = nullptr;
    };

    main::IInterfaceFactory* const m_interfaceFactory;
    ITouchHandler& m_handler;
    main::IInterfaceFactory::Handle<qz::sdk::WindowManager> m_windowManager;
    qz::core::Agent m_agent;
    std::shared_ptr<Target> m_target;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
