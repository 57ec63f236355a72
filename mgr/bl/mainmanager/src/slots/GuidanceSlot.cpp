/*
 * Builds the Guidance slot; the SlotPtr is spelled out because unique_ptr does not convert
 * implicitly from a raw pointer.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/GuidanceControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makeGuidanceSlot(const char* name, const Binder& binder, navigation::Guidance* controller,
                         bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::Guidance, GuidanceControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
