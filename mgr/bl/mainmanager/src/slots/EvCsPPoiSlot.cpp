/*
 * Builds the slot for EvCsPPoi; its proxy keeps the base's client name, so lifecycle lists show it
 * as bl::mgr::ControllerProxy.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/EvCsPPoiControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makeEvCsPPoiSlot(const char* name, const Binder& binder, navigation::EvCsPPoi* controller,
                         bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::EvCsPPoi, EvCsPPoiControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
