/*
 * Builds the FreeTextSearch slot; the proxy class is taken from the idl/proxy headers but lives in
 * bl::mgr::main like the others.
 */
#include "idl/proxy/navigation/FreeTextSearchControllerProxy.h"
#include "mainmanager/ControllerSlots.h"

namespace bl::mgr::main::slots {

SlotPtr makeFreeTextSearchSlot(const char* name, const Binder& binder,
                               navigation::FreeTextSearch* controller, bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::FreeTextSearch, FreeTextSearchControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
