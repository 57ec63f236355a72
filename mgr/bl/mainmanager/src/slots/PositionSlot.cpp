#include "mainmanager/ControllerSlots.h"
#include "mainmanager/PositionControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makePositionSlot(const char* name, const Binder& binder, navigation::Position* controller,
                         bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::Position, PositionControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
