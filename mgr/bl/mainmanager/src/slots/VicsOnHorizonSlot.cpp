#include "mainmanager/AdasControllerProxy.h"
#include "mainmanager/ControllerSlots.h"

namespace bl {
namespace mgr {
namespace main {
namespace slots {

SlotPtr makeVicsOnHorizonSlot(const char* name, const Binder& binder,
                              navigation::VicsOnHorizon* controller, bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::VicsOnHorizon, AdasControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace slots
}  // namespace main
}  // namespace mgr
}  // namespace bl
