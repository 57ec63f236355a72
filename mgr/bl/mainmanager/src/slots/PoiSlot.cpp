/*
 * Builds the slot for the POI interface; the proxy class spells it Poi, and that spelling is also
 * its lifecycle client name.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/PoiControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makePoiSlot(const char* name, const Binder& binder, navigation::POI* controller,
                    bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::POI, PoiControllerProxy>(name, binder, controller,
                                                                      lifecycleClient));
}

}  // namespace bl::mgr::main::slots
