#pragma once

// The numbers of the BL's lifecycle, in one place: the operation-state scale that clients report
// and the system state is broadcast on, the persistency modes, the database status values and
// the HMI states of StateOfOperation.

#include <cstdint>

namespace bl {
namespace mgr {
namespace lcm {

// Clients report their own state by name with these numbers and the lifecycle controller
// broadcasts the system state on the same scale. 2 is unused.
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

// The system state by its meaning.
constexpr int32_t SYSTEM_STATE_READY = OPERATION_STATE_UP;
constexpr int32_t SYSTEM_STATE_STOPPED = OPERATION_STATE_DOWN;

// The persistency manager's modes, as the lifecycle sets them.
enum PersistencyMode : int32_t {
    PERSISTENCY_MODE_NORMAL = 0,
    PERSISTENCY_MODE_WRITE_THROUGH = 1,
    PERSISTENCY_MODE_READ_ONLY = 2,
    PERSISTENCY_MODE_STOPPED = 3,
};

// The database status reported through the lifecycle provider. 1 and 4 count as a restart of
// the bring-up, 2 and 3 as a database event; any other value is only stored.
enum DataBaseStatus : int32_t {
    DATABASE_STATUS_FIRST = 1,
    DATABASE_RECOVERY_NEEDED = 2,
    DATABASE_UPDATE_REQUESTED = 3,
    DATABASE_OPERABLE = 4,
    DATABASE_STATUS_LAST = DATABASE_OPERABLE,
};

// The HMI states of the Lifecycle attribute StateOfOperation (0 until the first one).
enum HmiState : int32_t {
    HMI_STATE_UNKNOWN = 0,
    HMI_STOPPED = 1,
    HMI_STARTED = 2,
    HMI_NAVDATAUPDATE_STARTED = 3,
    HMI_NAVDATAUPDATE_FINISHED = 4,
    HMI_NAVDATA_RECOVERY = 5,
};

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
