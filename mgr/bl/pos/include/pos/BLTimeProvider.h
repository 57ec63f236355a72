#pragma once

// The single clock of the BL controllers. The time itself comes from a time source of the
// framework's time-service manager (or one set directly, as tests do); the time zone offset
// follows the position provider, the display time offset the configuration provider. Runs on
// the main manager's agent, like the controllers that read it, so it holds no lock.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/AutoPtr.h"
#include "core/ResourcesBinder.h"
#include "lifecycle/IBLConfigurationProvider.h"
#include "pos/IBLPositionProvider.h"
#include "pos/ITimeProvider.h"
#include "timeservice/TimeServiceMgr.h"

#include <string>

namespace bl {
namespace mgr {
namespace time {

class BLTimeProvider : public ITimeProvider,
                       public IBLConfigurationObserver,
                       public pos::IBLPositionObserver,
                       public qz::comm::Callback<BLTimeProvider, qz::core::ResourcesBinder> {
public:
    typedef qz::iface::mgr::system::timeservice::TimeServiceMgr TimeServiceMgr;
    typedef qz::iface::mgr::system::timeservice::TimeSrc TimeSrc;
    typedef qz::iface::mgr::system::timeservice::TimeSrcData TimeSrcData;
    typedef Subscription<TimeServiceMgr::TimeSrcDataAttribute> TimeSrcDataSubscription;
    typedef Request<TimeServiceMgr::GetTimeSourceOperation> TimeSourceRequest;

    // Neither provider is owned; either may be null (no offset of that kind then).
    BLTimeProvider(IBLConfigurationProvider* configurationProvider,
                   pos::IBLPositionProvider* positionProvider,
                   const qz::core::ResourcesBinder& binder);
    virtual ~BLTimeProvider();
    BLTimeProvider(const BLTimeProvider&) = delete;
    BLTimeProvider& operator=(const BLTimeProvider&) = delete;

    void setTimeServiceManager(const qz::comm::DynamicProxy<TimeServiceMgr>& timeServiceMgr);
    // Subscribes to the time sources and registers with both providers; stop undoes that but
    // keeps the time source and the offsets, so the provider still answers afterwards.
    virtual void start();
    virtual void stop();

    void setDisplayTimeOffset(const int32_t& offset);
    // Replaces the clock; an empty pointer keeps the held one.
    void setTimeSource(const qz::core::AutoPtr<TimeSrc>& source);

    time_t getUtcTime() override;
    bool getUtcTimeTm(struct tm& out) override;
    time_t getLocalTime() override;
    bool getLocalTimeTm(struct tm& out) override;
    time_t getDisplayTime() override;
    bool getDisplayTimeTm(struct tm& out) override;
    time_t utcToLocal(const time_t& utc) override;
    bool utcToLocalTm(const time_t& utc, struct tm& out) override;
    time_t utcToDisplay(const time_t& utc) override;
    bool utcToDisplayTm(const time_t& utc, struct tm& out) override;
    time_t getLocalTimePlus(const int32_t& seconds) override;
    bool getLocalTimePlusTm(const int32_t& seconds, struct tm& out) override;
    time_t getDisplayTimePlus(const int32_t& seconds) override;
    bool getDisplayTimePlusTm(const int32_t& seconds, struct tm& out) override;
    int32_t getTimezoneOffset() override;
    int32_t getDisplayTimeOffset() override;

    void onUpdate(const TConfigurationPropertyIds& propertyId) override;
    void onUpdate(const pos::TPositionPropertyIds& propertyId) override;

    // Time-service answers (Callback).
    void onStatus(TimeSrcDataSubscription& subscription, const TimeSrcData& data);
    void onCancel(TimeSrcDataSubscription& subscription);
    void onResult(TimeSourceRequest& request, const qz::core::AutoPtr<TimeSrc>& source);
    void onError(TimeSourceRequest& request);
    void onNotProcessed(TimeSourceRequest& request);

private:
    static std::string describe(const TimeSrc* source);

    common::BLLogContext m_log;
    IBLConfigurationProvider* const m_configurationProvider;
    pos::IBLPositionProvider* const m_positionProvider;
    qz::comm::DynamicProxy<TimeServiceMgr> m_timeServiceMgr;
    TimeSrcDataSubscription* m_timeSrcRegistration = nullptr;
    qz::core::AutoPtr<TimeSrc> m_timeSrc;
    int32_t m_timezoneOffset = 0;
    int32_t m_displayTimeOffset = 0;
};

}  // namespace time
}  // namespace mgr
}  // namespace bl
