/*
 * Builds the slot that publishes VicsOnHorizon; its proxy is named after the ADAS controller
 * behind it, not after the interface.
 */
#include "mainmanager/AdasControllerProxy.h"
#include "mainmanager/ControllerSlots.h"

namespace bl::mgr::main::slots {

SlotPtr makeVicsOnHorizonSlot(const char* name, const Binder& binder,
                              navigation::VicsOnHorizon* controller, bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::VicsOnHorizon, AdasControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
