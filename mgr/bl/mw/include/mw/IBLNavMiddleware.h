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
    // Slots in a fixed order; isConnected follows the others.

    // A listener is held once; null is ignored.
    virtual void registerNavMiddlewareListener(INavMiddlewareListener* listener) = 0;
    virtual void unregisterNavMiddlewareListener(INavMiddlewareListener* listener) = 0;
    // The state the head unit shows of the navigation, each sent as its own message; all are
    // dropped while the middleware is away.
    virtual void setLocalTimezone(std::int32_t timezone) = 0;
    virtual void setGPSDatetime(std::int32_t first, std::int32_t second, std::int32_t third) = 0;
    // setGPSDatetime with year, month, day, hour, minute and second, two 16-bit fields to a
    // word, the first of each pair in the low half (the date-time record's own layout).
    void sendGpsDateTime(const std::int16_t (&fields)[6]) {
        std::int32_t words[3];
        for (int i = 0; i < 3; ++i)
            words[i] = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(static_cast<std::uint16_t>(fields[2 * i])) |
                static_cast<std::uint32_t>(static_cast<std::uint16_t>(fields[2 * i + 1])) << 16);
        setGPSDatetime(words[0], words[1], words[2]);
    }
    // One of eight 45-degree sectors, 0 north.
    virtual void setCarHeadingDirection(std::int32_t sector) = 0;
    // One destination still ahead: its number from 1, 6 for the final destination, with the
    // distance and time to it.
    struct RemainingInfo {
        std::int32_t kind = 0;
        std::int64_t distance = 0;
        std::int64_t time = 0;
    };
    // The destinations still ahead; only logged, the head unit has no message for them.
    virtual void SetRemainingInfo(const std::vector<RemainingInfo>& remaining) = 0;
    // One favourite destination as the head unit shows it.
    struct FavoriteInfo {
        std::int32_t seqNO = 0;
        std::string name;
        double longtitude = 0.0;
        double latitude = 0.0;
    };
    // The favourites for the head unit: the first six, names cut to 255 bytes (message 18).
    virtual void setFavoriteInfo(const std::vector<FavoriteInfo>& favorites) = 0;
    virtual void setWaypointName(std::int32_t type, const std::string& name) = 0;
    virtual void setRestoreSettingsResult(std::int32_t result) = 0;
    // The database and navigation software versions the head unit shows (message 20).
    virtual void setVersion(const std::string& database, const std::string& navigation) = 0;
    virtual void setGuidanceInfo(std::int32_t mode, std::int32_t action) = 0;
    // Asks the middleware for the audio channel (false: message 8) or gives it back (true:
    // message 9).
    virtual void sendStateFlag(bool release) = 0;
    // The HMI's start-up exchange is complete; the first call tells the middleware.
    virtual void setIPCfinished() = 0;
    virtual void sendNaviNotice() = 0;
    // The navigation state: 0 started, 1 foreground, 2 background.
    virtual int getNaviForeBack() const = 0;
    // True once the middleware has reported SetConnected; it stays true.
    virtual bool isConnected() const = 0;

protected:
    ~IBLNavMiddleware() = default;
};

}  // namespace mw
}  // namespace mgr
}  // namespace bl
