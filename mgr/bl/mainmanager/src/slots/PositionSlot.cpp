/*
 * Builds one split slot for Position and derives from it a second slot for NavigationExtAgent, so
 * both interfaces reach the same proxy object.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/PositionControllerProxy.h"

namespace bl::mgr::main::slots {

std::pair<SlotPtr, SlotPtr> makePositionSlots(const char* positionName, const char* extAgentName,
                                              const Binder& binder, navigation::Position* position,
                                              navigation::NavigationExtAgent* extAgent,
                                              bool lifecycleClient) {
    auto* slot =
        new SplitProxySlot<navigation::Position, navigation::NavigationExtAgent,
                           PositionControllerProxy>(positionName, binder, position, extAgent,
                                                    lifecycleClient);
    // Ownership is taken before secondSlot runs; slot stays valid afterwards, since the move hands
    // the object over without relocating it.
    SlotPtr first(slot);
    return {std::move(first), slot->secondSlot(extAgentName)};
}

}  // namespace bl::mgr::main::slots
