#pragma once

// The framework's time-service manager and its time sources.
//
// TimeServiceManagerBase keeps the subscribers of TimeSrcData and the published value;
// TimeServicePosixBase scans the POSIX clocks and the time zone, applies the preset offsets and
// makes time sources; TimeServiceLinux picks the Linux clocks. The manager has no thread: every
// interface call runs as a job on its service agent, so its state needs no lock.
//
// The clocks and the zone are scanned at the first sign-in or GetTimeSource and whenever a later
// call finds that the zone the C library reports (name, standard offset, current UTC offset or
// daylight saving) differs from the last scan; subscribers are told when the sources or the
// offsets change.

#include "application/Common.h"
#include "application/IManagerFactory.h"
#include "log/Context.h"
#include "timeservice/TimeServiceMgr.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace qz {
namespace mgr {
namespace system {
namespace timeservice {

using iface::mgr::system::timeservice::TimeOffsets;
using iface::mgr::system::timeservice::TimeOffsetsChange;
using iface::mgr::system::timeservice::TimeSrc;
using iface::mgr::system::timeservice::TimeSrcData;
using iface::mgr::system::timeservice::TimeSrcDescription;

namespace detail {

class TimeServiceManagerBase : public app::manager::Common, public iface::mgr::system::timeservice::TimeServiceMgr {
public:
    explicit TimeServiceManagerBase(const core::ResourcesBinder& binder);
    ~TimeServiceManagerBase() override;

    void provideResources(app::manager::ConjunctionList& resources) override;

    // Lists the subscriber (twice when it signs in twice) and pushes the current value to it.
    void signIn(Registration<TimeSrcDataRecord> registration) override;
    // Unlists the first equal entry and closes the subscription; an unknown one is ignored.
    void signOut(TimeSrcDataRecord* record) override;
    void GetPresetOffset(Call<GetPresetOffsetRecord> call) override;
    void SetPresetOffset(Call<SetPresetOffsetRecord> call) override;

    const TimeSrcData& getSrcData() const { return m_SrcData; }

protected:
    // Applies the change to the presets and answers them; false on failure.
    virtual bool applyPresetOffset(const TimeOffsetsChange& change, TimeOffsets& out) = 0;
    virtual void readSystemClockInfo();
    virtual void scanTimeSources(bool force) = 0;

    // Replaces the published value and pushes it to every subscriber in sign-in order.
    void publish(const TimeSrcData& data);
    const base::log::ContextStandard& log() const { return m_Log; }

private:
    std::vector<TimeSrcDataRecord*> m_Subscribers;
    TimeSrcData m_SrcData;
    base::log::ContextStandard m_Log;
};

}  // namespace detail

class TimeServicePosixBase : public detail::TimeServiceManagerBase {
public:
    explicit TimeServicePosixBase(const core::ResourcesBinder& binder);

    // A time source from the first scanned source and the presets (error when there is none
    // or no memory for it).
    void GetTimeSource(Call<GetTimeSourceRecord> call) override;

    const TimeOffsets& getPresetOffset() const { return m_PresetOffset; }

protected:
    bool applyPresetOffset(const TimeOffsetsChange& change, TimeOffsets& out) override;
    void scanTimeSources(bool force) override;

    std::optional<clockid_t> m_RealtimeClock;
    std::optional<std::int32_t> m_StandardOffset;  // seconds east of UTC

private:
    // What the C library reports of the zone; a difference forces a new scan.
    struct Zone {
        long m_Timezone = 0;
        long m_GmtOffset = 0;
        int m_IsDst = 0;
        std::string m_Name;
        bool operator==(const Zone& other) const {
            return m_Timezone == other.m_Timezone && m_GmtOffset == other.m_GmtOffset &&
                   m_IsDst == other.m_IsDst && m_Name == other.m_Name;
        }
    };
    static Zone readZone(std::tm& local);

    TimeSrcData m_Scanned;
    TimeOffsets m_PresetOffset;
    Zone m_Zone;
};

class TimeServiceLinux : public TimeServicePosixBase {
public:
    using TimeServicePosixBase::TimeServicePosixBase;

protected:
    // The standard offset from the C library; CLOCK_REALTIME_COARSE when it can be read, else
    // CLOCK_REALTIME.
    void readSystemClockInfo() override;
};

// A time source over a description and the presets of the moment it was made.
class TimeSrcPosixBase : public TimeSrc {
public:
    TimeSrcPosixBase(const TimeSrcDescription& description, const TimeOffsets& preset);

    std::int32_t getUtcValidity() const override { return m_Description.m_UtcValidity; }
    const TimeSrcDescription& getDescription() const override { return m_Description; }
    std::time_t getTime() const override;
    std::optional<std::int64_t> getLocal() const override;
    std::optional<std::int64_t> getUser() const override;
    bool getUtcTm(std::tm& out) const override;
    bool getLocalTm(std::tm& out) const override;
    bool getUserTm(std::tm& out) const override;
    bool isDstApplied() const override { return m_Description.m_DstActive; }

    std::int64_t getUserOffset() const { return m_UserOffset; }

private:
    bool brokenDown(std::int64_t offsetSeconds, std::tm& out) const;

    TimeSrcDescription m_Description;
    std::int64_t m_UserOffset = 0;
};

class TimeSrcPosix : public TimeSrcPosixBase {
public:
    TimeSrcPosix(const TimeSrcDescription& description, const std::optional<clockid_t>& clock,
                 const TimeOffsets& preset);

    // The clock in microseconds, or time() when there is no clock or it cannot be read.
    std::optional<std::int64_t> getUtc() const override;

private:
    std::optional<clockid_t> m_Clock;
};

}  // namespace timeservice
}  // namespace system
}  // namespace mgr

namespace app {
namespace manager {

// The deployable time-service manager, created by the factory "TimerServiceManagerInstance".
class TimerServiceManagerInstance : public mgr::system::timeservice::TimeServiceLinux {
public:
    using TimeServiceLinux::TimeServiceLinux;
};

class ManagerFactoryTimerServiceManagerInstance : public IManagerFactory {
public:
    std::shared_ptr<Common> create(const core::ResourcesBinder& binder) override;
    std::string getName() const override { return "TimerServiceManagerInstance"; }
    bool isInternal() const override { return false; }
};

}  // namespace manager
}  // namespace app
}  // namespace qz
