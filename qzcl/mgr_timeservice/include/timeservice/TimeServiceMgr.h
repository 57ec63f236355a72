#pragma once

// The framework's time-service interface: which clocks exist, how their readings become UTC,
// local and user time, and which time-zone and daylight-saving offsets apply.
//
// Subscribers of TimeSrcData receive the time sources with the current offsets at once and
// whenever they change. GetTimeSource hands out a time-source object that reads the clock and
// applies the offsets on the holder's own thread; it is a snapshot of the moment it was made.
// GetPresetOffset and SetPresetOffset read and change the preset offsets that override what the
// system reports. All durations are signed 64-bit microseconds.

#include "comm/Interface.h"
#include "core/AutoPtr.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace mgr {
namespace system {
namespace timeservice {

struct TimeOffsets {
    std::optional<std::int64_t> m_TimeZoneAdjust;  // standard offset east of UTC
    std::optional<std::int64_t> m_DstAdjust;       // added while daylight saving applies
    std::optional<bool> m_DstApplied;
    std::optional<std::int64_t> m_UserAdjust;  // chosen by the user on top of local time

    void reset() { *this = TimeOffsets(); }
    bool operator==(const TimeOffsets& other) const {
        return m_TimeZoneAdjust == other.m_TimeZoneAdjust && m_DstAdjust == other.m_DstAdjust &&
               m_DstApplied == other.m_DstApplied && m_UserAdjust == other.m_UserAdjust;
    }
    bool operator!=(const TimeOffsets& other) const { return !(*this == other); }
};

// One time source.
struct TimeSrcDescription {
    enum Type : std::int32_t { TIME_FUNCTION = 0, REALTIME_CLOCK = 1, MONOTONIC_CLOCK = 2 };
    // The validity this service writes; local and user readings exist only with it.
    static constexpr std::int32_t VALID = 3;

    std::int32_t m_Type = TIME_FUNCTION;
    float m_Resolution = 0;            // seconds
    std::int64_t m_ClockOffset = 0;    // reading + offset = UTC
    std::int32_t m_UtcValidity = 0;
    std::int64_t m_LocalOffset = 0;    // reading + offset = local time
    std::int32_t m_LocalValidity = 0;
    bool m_DstActive = false;          // the current UTC offset differs from the standard one
    std::string m_Name;                // "CLOCK_REALTIME", "time()" or "CLOCK_MONOTONIC"

    bool operator==(const TimeSrcDescription& other) const {
        return m_Type == other.m_Type && m_Resolution == other.m_Resolution &&
               m_ClockOffset == other.m_ClockOffset && m_UtcValidity == other.m_UtcValidity &&
               m_LocalOffset == other.m_LocalOffset && m_LocalValidity == other.m_LocalValidity &&
               m_DstActive == other.m_DstActive && m_Name == other.m_Name;
    }
    bool operator!=(const TimeSrcDescription& other) const { return !(*this == other); }
};

// The status of the attribute TimeSrcData.
struct TimeSrcData {
    std::vector<TimeSrcDescription> m_Sources;
    TimeOffsets m_TimeOffsets;
};

// A change of the preset offsets: one operation per field of TimeOffsets.
struct TimeOffsetsChange {
    enum Operation : std::int32_t {
        KEEP = 0,       // leave the preset as it is
        CLEAR = 1,      // unset it
        SET = 2,        // set it to the value (m_DstApplied: to true)
        SET_FALSE = 3,  // m_DstApplied only: set it to false
    };
    std::int32_t m_TimeZoneAdjustOperation = KEEP;
    std::int64_t m_TimeZoneAdjust = 0;
    std::int32_t m_DstAdjustOperation = KEEP;
    std::int64_t m_DstAdjust = 0;
    std::int32_t m_DstAppliedOperation = KEEP;
    std::int32_t m_UserAdjustOperation = KEEP;
    std::int64_t m_UserAdjust = 0;
};

struct GetTimeSourceArg {};
struct GetPresetOffsetArg {};

// Seconds as microseconds.
inline std::int64_t toMicroseconds(std::int32_t seconds) {
    return static_cast<std::int64_t>(seconds) * 1000000;
}

// A clock with the offsets of the moment it was handed out. Used on its holder's thread; it
// shares nothing with the manager.
class TimeSrc {
public:
    virtual ~TimeSrc();
    virtual std::int32_t getUtcValidity() const = 0;
    virtual const TimeSrcDescription& getDescription() const = 0;
    // time() in seconds.
    virtual std::time_t getTime() const = 0;
    // Microseconds; always present (falls back to time() when the clock cannot be read).
    virtual std::optional<std::int64_t> getUtc() const = 0;
    // Present only with a valid local offset.
    virtual std::optional<std::int64_t> getLocal() const = 0;
    virtual std::optional<std::int64_t> getUser() const = 0;
    // Broken-down times of time(); false when the conversion fails.
    virtual bool getUtcTm(std::tm& out) const = 0;
    virtual bool getLocalTm(std::tm& out) const = 0;
    virtual bool getUserTm(std::tm& out) const = 0;
    virtual bool isDstApplied() const = 0;
};

class TimeServiceMgr : public comm::Interface {
public:
    using TimeSrcDataRecord = kestrin::spoc::attribute<TimeSrcData>;
    using GetTimeSourceRecord = kestrin::spoc::operation<GetTimeSourceArg, core::AutoPtr<TimeSrc>>;
    using GetPresetOffsetRecord = kestrin::spoc::operation<GetPresetOffsetArg, TimeOffsets>;
    using SetPresetOffsetRecord = kestrin::spoc::operation<TimeOffsetsChange, TimeOffsets>;

    virtual void signIn(Registration<TimeSrcDataRecord> registration) = 0;
    virtual void signOut(TimeSrcDataRecord* record) = 0;
    virtual void GetTimeSource(Call<GetTimeSourceRecord> call) = 0;
    virtual void GetPresetOffset(Call<GetPresetOffsetRecord> call) = 0;
    virtual void SetPresetOffset(Call<SetPresetOffsetRecord> call) = 0;

    struct TimeSrcDataAttribute {
        using Interface = TimeServiceMgr;
        using Record = TimeSrcDataRecord;
        static void signIn(Interface& target, Registration<Record> registration) {
            target.signIn(registration);
        }
        static void signOut(Interface& target, Record* record) { target.signOut(record); }
    };
    struct GetTimeSourceOperation {
        using Interface = TimeServiceMgr;
        using Record = GetTimeSourceRecord;
        static void call(Interface& target, Call<Record> call) { target.GetTimeSource(call); }
    };
    struct GetPresetOffsetOperation {
        using Interface = TimeServiceMgr;
        using Record = GetPresetOffsetRecord;
        static void call(Interface& target, Call<Record> call) { target.GetPresetOffset(call); }
    };
    struct SetPresetOffsetOperation {
        using Interface = TimeServiceMgr;
        using Record = SetPresetOffsetRecord;
        static void call(Interface& target, Call<Record> call) { target.SetPresetOffset(call); }
    };

protected:
    ~TimeServiceMgr() = default;
};

}  // namespace timeservice
}  // namespace system
}  // namespace mgr
}  // namespace iface
}  // namespace qz
