/*
 * Builds the NavMiddleware slot; this proxy passes calls in every system state and is absent from
 * the main manager's lifecycle clients.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/NavMiddlewareControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makeNavMiddlewareSlot(const char* name, const Binder& binder,
                              navigation::NavMiddleware* controller, bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::NavMiddleware, NavMiddlewareControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
