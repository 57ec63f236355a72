/*
 * Builds the NaviCloud slot; the header is named after a controller proxy, but the class it
 * supplies is NaviCloudManagerProxy.
 */
#include "idl/proxy/navigation/NaviCloudControllerProxy.h"
#include "mainmanager/ControllerSlots.h"

namespace bl::mgr::main::slots {

SlotPtr makeNaviCloudSlot(const char* name, const Binder& binder, navigation::NaviCloud* controller,
                          bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::NaviCloud, NaviCloudManagerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
