#pragma once

// The operation-state scale. Clients report their own state by name with these numbers and the
// lifecycle controller broadcasts the system state on the same scale. 2 is unused.

#include <cstdint>

namespace bl {
namespace mgr {
namespace lcm {

enum LifecycleOperationState : int32_t {
    // Reported by every client at construction; system state while the engine services are
    // being connected, and before the first broadcast.
    OPERATION_STATE_INITIAL = 0,
    // A client with persisted settings has read them and begins its start; system state while
    // the clients are being started.
    OPERATION_STATE_STARTING = 1,
    // The client is up; system state Ready, the only state in which guarded calls pass.
    OPERATION_STATE_UP = 3,
    // A client writes its settings for a change of user profile; the system state of that change.
    OPERATION_STATE_WRITING = 4,
    // Settings written (or given up) and ready to reload; never broadcast.
    OPERATION_STATE_READY_TO_RELOAD = 5,
    // Begin of a client's stop; system state while shutting down.
    OPERATION_STATE_STOPPING = 6,
    // End of a client's stop; system state stopped or in recovery.
    OPERATION_STATE_DOWN = 7,
    // Only as the value of the event raised for a database status of 2 or 3; never reported.
    OPERATION_STATE_DATABASE_EVENT = 8,
};

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
