#include "mainmanager/ControllerSlots.h"
#include "mainmanager/GuidanceControllerProxy.h"

namespace bl {
namespace mgr {
namespace main {
namespace slots {

SlotPtr makeGuidanceSlot(const char* name, const Binder& binder, navigation::Guidance* controller,
                         bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::Guidance, GuidanceControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace slots
}  // namespace main
}  // namespace mgr
}  // namespace bl
