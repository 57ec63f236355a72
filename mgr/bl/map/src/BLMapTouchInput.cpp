#include "map/BLMapTouchInput.h"

#include "common/BLLogContext.h"
#include "core/Post.h"

namespace bl {
namespace mgr {
namespace map {

BLMapTouchInput::~BLMapTouchInput() { stop(); }

bool BLMapTouchInput::start(const qz::core::Agent& agent) {
    stop();
    if (m_interfaceFactory != nullptr) m_windowManager = m_interfaceFactory->getWindowManager();
    if (!m_windowManager) {
        common::BLLogContext("BLMapTouchInput").warn("no window manager: the map gets no touches");
        return false;
    }
    m_agent = agent;
    m_target = std::make_shared<Target>();
    m_target->handler = &m_handler;
    m_windowManager->setTouchListener(this);
    return true;
}

void BLMapTouchInput::stop() {
    // The window manager delivers nothing more once this returns; jobs already posted find
    // the target closed (both run on the agent).
    if (m_windowManager) m_windowManager->setTouchListener(nullptr);
    m_windowManager = {};
    if (m_target) m_target->handler = nullptr;
    m_target.reset();
}

TouchEvent BLMapTouchInput::toTouchEvent(const qz::sdk::WindowTouch& touch) {
    TouchEvent event;
    switch (touch.kind) {
        case qz::sdk::WindowTouch::BEGIN: event.type = TouchEvent::TOUCH_BEGIN; break;
        case qz::sdk::WindowTouch::END: event.type = TouchEvent::TOUCH_END; break;
        default: event.type = TouchEvent::TOUCH_UPDATE; break;
    }
    event.t = static_cast<int>(touch.timeMs);
    // Point state bits: 1 pressed, 2 moved, 8 released.
    const int state = event.type == TouchEvent::TOUCH_BEGIN ? 1
                      : event.type == TouchEvent::TOUCH_END ? 8
                                                            : 2;
    event.state = state;
    for (const qz::sdk::TouchContact& contact : touch.contacts) {
        TouchPoint point;
        point.id = contact.id;
        point.x = contact.x;
        point.y = contact.y;
        point.state = state;
        event.points[contact.id] = point;
    }
    return event;
}

void BLMapTouchInput::onWindowTouch(const qz::sdk::WindowTouch& touch) {
    // The views lie in the main window; the cluster's display is not for the hand, and its
    // fractions would move the main view.
    if (touch.window != kTouchWindow) return;
    // setTouchListener(nullptr) waits for this call, so the members are not changing under it.
    const std::shared_ptr<Target> target = m_target;
    if (!target) return;
    const TouchEvent event = toTouchEvent(touch);
    qz::core::post(m_agent, [target, event] {
        if (target->handler != nullptr) target->handler->handleTouchEvent(event);
    });
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
