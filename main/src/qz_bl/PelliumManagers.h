#pragma once

// The engine client, the positioning client and the window manager of this process: created,
// configured and started during start, handed to the interface factory, and stopped and released
// during stop. Only start and stop of the application object call in here, from the host's one
// thread.

#include <string>
#include <vector>

namespace qz {
namespace sdk {

class PelliumManagers {
public:
    // Creates what is missing, appends the two window options to the engine client's list and
    // starts the engine client with it; true when the engine client runs.
    static bool startPelliumClient(std::vector<std::string>& clientArguments);
    // Starts and activates the positioning client; true when it runs.
    static bool startPositioning(const std::vector<std::string>& posArguments);
    // Stops and releases the window manager, then releases the engine client. The interface
    // factory's handles are emptied first, so nothing hands out a released object; a later
    // start creates fresh objects.
    static void stopPelliumClient();
    // Stops the positioning client when it had started and releases it in any case.
    static void stopPositioning();
};

}  // namespace sdk
}  // namespace qz
