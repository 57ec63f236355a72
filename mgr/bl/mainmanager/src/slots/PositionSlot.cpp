#include "mainmanager/ControllerSlots.h"
#include "mainmanager/PositionControllerProxy.h"

namespace bl {
namespace mgr {
namespace main {
namespace slots {

SlotPtr makePositionSlot(const char* name, const Binder& binder, navigation::Position* controller,
                         bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::Position, PositionControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace slots
}  // namespace main
}  // namespace mgr
}  // namespace bl
