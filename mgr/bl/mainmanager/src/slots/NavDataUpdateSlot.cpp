/*
 * Builds the slot that publishes NavDataUpdate; the proxy is named after the database update
 * controller, not after the interface it serves.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/DataBaseUpdateControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makeNavDataUpdateSlot(const char* name, const Binder& binder,
                              navigation::NavDataUpdate* controller, bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::NavDataUpdate, DataBaseUpdateControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
