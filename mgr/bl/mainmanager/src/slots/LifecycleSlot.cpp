/*
 * Builds the slot that publishes Lifecycle; the main manager's list of lifecycle clients leaves
 * this proxy out, unlike most others.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/LifecycleControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makeLifecycleSlot(const char* name, const Binder& binder, navigation::Lifecycle* controller,
                          bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::Lifecycle, LifecycleControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
