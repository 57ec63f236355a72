/*
 * Builds one slot that publishes Routing and RouteInfosExtension through the same proxy object;
 * routeInfos and split have the same type, so exchanging them still compiles and would misdirect
 * the highway members.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/RouteControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makeRoutingSlot(const char* name, const Binder& binder, navigation::Routing* routing,
                        navigation::RouteInfosExtension* routeInfos,
                        navigation::RouteInfosExtension* split, bool lifecycleClient) {
    return SlotPtr(new DualProxySlot<navigation::Routing, navigation::RouteInfosExtension,
                                     RouteControllerProxy>(name, binder, routing, routeInfos, split,
                                                           lifecycleClient));
}

}  // namespace bl::mgr::main::slots
