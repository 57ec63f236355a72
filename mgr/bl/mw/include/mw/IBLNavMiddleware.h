#pragma once

// The middleware link as the other controllers use it: listeners for the head unit's events,
// the audio channel for announcements, and whether the middleware has reported itself connected.
// Called on the main manager's agent, except sendStateFlag, which the audio-player link also
// calls on its reader thread: it only sends a frame, under the link's send lock.

#include "mw/INavMiddlewareListener.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace mw {

class IBLNavMiddleware {
public:
    // A listener is held once; null is ignored.
    virtual void registerNavMiddlewareListener(INavMiddlewareListener* listener) = 0;
    virtual void unregisterNavMiddlewareListener(INavMiddlewareListener* listener) = 0;
    // Asks the middleware for the audio channel (false: message 8) or gives it back (true:
    // message 9).
    virtual void sendStateFlag(bool release) = 0;
    // The HMI's start-up exchange is complete; the first call tells the middleware.
    virtual void setIPCfinished() = 0;
    // True once the middleware has reported SetConnected; it stays true.
    virtual bool isConnected() const = 0;

    // One favourite destination as the head unit shows it.
    struct FavoriteInfo {
        std::int32_t number = 0;
        std::string name;
        double longitude = 0.0;
        double latitude = 0.0;
    };
    // The favourites for the head unit: the first six, names cut to 255 bytes (message 18).
    virtual void setFavoriteInfo(const std::vector<FavoriteInfo>& favorites) = 0;

protected:
    ~IBLNavMiddleware() = default;
};

}  // namespace mw
}  // namespace mgr
}  // namespace bl
