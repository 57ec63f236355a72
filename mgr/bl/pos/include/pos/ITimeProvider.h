#pragma once

// The controllers' clock: UTC, local time (at the vehicle's position) and display time (as the
// HMI chose it), in seconds since 1970 or broken down. Offsets are added to the seconds and the
// broken-down forms always come from gmtime_r, so the process's own time zone never matters.

#include <cstdint>
#include <ctime>

namespace bl {
namespace mgr {

class ITimeProvider {
public:
    virtual time_t getUtcTime() = 0;
    virtual bool getUtcTimeTm(struct tm& out) = 0;
    virtual time_t getLocalTime() = 0;
    virtual bool getLocalTimeTm(struct tm& out) = 0;
    virtual time_t getDisplayTime() = 0;
    virtual bool getDisplayTimeTm(struct tm& out) = 0;
    virtual time_t utcToLocal(const time_t& utc) = 0;
    virtual bool utcToLocalTm(const time_t& utc, struct tm& out) = 0;
    virtual time_t utcToDisplay(const time_t& utc) = 0;
    virtual bool utcToDisplayTm(const time_t& utc, struct tm& out) = 0;
    virtual time_t getLocalTimePlus(const int32_t& seconds) = 0;
    virtual bool getLocalTimePlusTm(const int32_t& seconds, struct tm& out) = 0;
    virtual time_t getDisplayTimePlus(const int32_t& seconds) = 0;
    virtual bool getDisplayTimePlusTm(const int32_t& seconds, struct tm& out) = 0;
    // Seconds east of UTC.
    virtual int32_t getTimezoneOffset() = 0;
    virtual int32_t getDisplayTimeOffset() = 0;

protected:
    ~ITimeProvider() = default;
};

}  // namespace mgr
}  // namespace bl
