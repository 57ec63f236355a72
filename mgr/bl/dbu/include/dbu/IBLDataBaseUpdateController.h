#pragma once

// What the update state machine asks of the map-update controller.

#include <string>

namespace bl {
namespace mgr {
namespace dbu {

class IBLDataBaseUpdateController {
public:
    enum RemountType { REMOUNT_READ_ONLY = 1, REMOUNT_READ_WRITE = 2 };

    virtual void remountNavData(const std::string& path, int remountType) = 0;
    // Clean: no update has left the installed database half-changed.
    virtual bool isDatabaseClean() = 0;
    virtual void setDatabaseStatus(bool clean) = 0;
    // Replaces the executor by a base executor and has it export the database's metadata.
    virtual void exportMetaInfo() = 0;
    // Asks the lifecycle for a restart after a grace of 5 s, for which the agent waits.
    virtual void restartAfterGrace() = 0;

protected:
    ~IBLDataBaseUpdateController() = default;
};

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
