/*
 * Builds a slot that serves NavigationExtAgent through a proxy of its own, whereas
 * makePositionSlots serves the same interface through the Position proxy.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/NavigationExtAgentControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makeNavigationExtAgentSlot(const char* name, const Binder& binder,
                                   navigation::NavigationExtAgent* controller,
                                   bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::NavigationExtAgent, NavigationExtAgentControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
