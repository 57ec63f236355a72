#pragma once

// The BL's current location as the other controllers see it: the free-text search hands its
// chosen result over and reads it as a search centre, the destination memory stores it. Called
// on the main manager's agent, directly.

#include "common/BLLocation.h"

namespace bl {
namespace mgr {
namespace locationinput {

class IBLLocationInputController {
public:
    virtual common::BLLocation getLocation() = 0;
    // Replaces the current location and publishes it to the HMI.
    virtual void setLocation(const common::BLLocation& location) = 0;

protected:
    ~IBLLocationInputController() = default;
};

}  // namespace locationinput
}  // namespace mgr
}  // namespace bl
