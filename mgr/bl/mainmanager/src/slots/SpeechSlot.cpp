/*
 * Builds the Speech slot; the caller deletes it through ControllerSlot, so that base has to keep a
 * virtual destructor.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/SpeechControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makeSpeechSlot(const char* name, const Binder& binder, navigation::Speech* controller,
                       bool lifecycleClient) {
    return SlotPtr(new ProxySlot<navigation::Speech, SpeechControllerProxy>(
        name, binder, controller, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
