/*
 * Builds the Map slot; among the lifecycle clients its proxy comes directly after the main
 * manager, ahead of the other proxies.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/MapControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makeMapSlot(const char* name, const Binder& binder, navigation::Map* controller,
                    bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::Map, MapControllerProxy>(name, binder, controller,
                                                                      lifecycleClient));
}

}  // namespace bl::mgr::main::slots
