#include "idl/proxy/navigation/DestinationMemoryControllerProxy.h"
#include "mainmanager/ControllerSlots.h"

namespace bl {
namespace mgr {
namespace main {
namespace slots {

SlotPtr makeDestinationMemorySlot(const char* name, const Binder& binder,
                                  navigation::DestinationMemory* controller, bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::DestinationMemory, DestinationMemoryControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace slots
}  // namespace main
}  // namespace mgr
}  // namespace bl
