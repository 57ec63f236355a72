/*
 * Builds the LocationInput slot around the given controller, which is passed as a plain pointer
 * while the slot itself belongs to the caller.
 */
#include "idl/proxy/navigation/LocationInputControllerProxy.h"
#include "mainmanager/ControllerSlots.h"

namespace bl::mgr::main::slots {

SlotPtr makeLocationInputSlot(const char* name, const Binder& binder,
                              navigation::LocationInput* controller, bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::LocationInput, LocationInputControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
