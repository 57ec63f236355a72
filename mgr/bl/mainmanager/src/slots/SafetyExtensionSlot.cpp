/*
 * Builds the SafetyExtension slot; the proxy drops Extension from its name and appears among the
 * lifecycle clients as SafetyControllerProxy.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/SafetyControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makeSafetyExtensionSlot(const char* name, const Binder& binder,
                                navigation::SafetyExtension* controller, bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::SafetyExtension, SafetyControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
