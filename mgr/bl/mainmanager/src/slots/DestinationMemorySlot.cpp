/*
 * Builds the destination memory's slot in a ProxySlot and returns it as an owning ControllerSlot
 * pointer, so the caller needs no proxy header.
 */
#include "idl/proxy/navigation/DestinationMemoryControllerProxy.h"
#include "mainmanager/ControllerSlots.h"

namespace bl::mgr::main::slots {

SlotPtr makeDestinationMemorySlot(const char* name, const Binder& binder,
                                  navigation::DestinationMemory* controller, bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::DestinationMemory, DestinationMemoryControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
