#pragma once

// Implemented, besides Common, by a manager that keeps state that must be saved when the
// deployment asks (at stop, or through the system-information manager). Runs on the
// manager's agent.

namespace qz {
namespace app {
namespace manager {

class ISavePersistency {
public:
    virtual ~ISavePersistency();
    virtual void savePersistency() = 0;
};

}  // namespace manager
}  // namespace app
}  // namespace qz
