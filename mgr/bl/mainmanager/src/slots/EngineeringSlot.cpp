/*
 * Builds the Engineering slot and connects its proxy to the two debug command targets before the
 * slot is handed out.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/EngineeringControllerProxy.h"

#include <utility>

namespace bl::mgr::main::slots {

SlotPtr makeEngineeringSlot(const char* name, const Binder& binder,
                            navigation::Engineering* controller, bool lifecycleClient,
                            DebugCommandTarget vics, DebugCommandTarget dsss) {
    auto* slot = new ProxySlot<navigation::Engineering, EngineeringControllerProxy>(
        name, binder, controller, lifecycleClient);
    // Both routes are set through the concrete slot type, because the returned SlotPtr exposes
    // just the ControllerSlot base.
    slot->proxy().routeVicsDebugCommands(std::move(vics));
    slot->proxy().routeDsssDebugCommands(std::move(dsss));
    return SlotPtr(slot);
}

}  // namespace bl::mgr::main::slots
