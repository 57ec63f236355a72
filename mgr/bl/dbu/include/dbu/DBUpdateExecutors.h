#pragma once

// The update executors: the base (metadata export only, and the shared parts) and the demo,
// which plays a whole update on framework timers without engine. Every executor reports to its
// consumer (the state machine's wrapper) on the main manager's agent.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "dbu/DBUTypes.h"
#include "timer/TimerMgr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace dbu {

// What the controller gives every executor it creates.
struct ExecutorEnvironment {
    std::shared_ptr<IDBUpdateConsumer> consumer;
    const qz::core::ResourcesBinder* binder = nullptr;
};

class DBUpdateExecutorBase : public IDBUpdateExecutor {
public:
    using TimerMgr = ::qz::iface::mgr::system::timer::TimerMgr;

    explicit DBUpdateExecutorBase(const ExecutorEnvironment& environment,
                                  const char* logName = "bl::mgr::dbu::DBUpdateExecutorBase");
    ~DBUpdateExecutorBase() override;

    infos::NavDataUpdateOverviewInfo getUpdateOverview() override;
    infos::NavDataUpdateInfos getAvailableUpdates() override;
    infos::NavDataUpdateOverviewInfo makeUpdateOverview(const infos::NavDataUpdateInfos& list) override;
    UpdateEnvironment getUpdateEnvironment(const infos::NavDataUpdateInfos& selection) override;
    // Without an engine update service there is nobody to ask: false.
    bool requestAvailableUpdates(const UpdateSourceDevice& source) override;
    bool executeUpdate(const infos::NavDataUpdateInfos& list) override;
    void exportMetaInfo(const UpdateMetaInfo& metaInfo, const std::string& path) override;
    bool stop() override;
    virtual void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) { (void)timerMgr; }

    bool stopped() const { return m_stopped; }

protected:
    void report(IDBUpdateConsumer::DataUpdateStatus status, std::uint8_t progress = 0,
                std::int32_t remainingSeconds = 0, std::int32_t updateInfoId = -1);

    std::shared_ptr<IDBUpdateConsumer> m_consumer;
    common::BLLogContext m_log;
    bool m_stopped = false;
    infos::NavDataUpdateInfos m_availableUpdates;
};

class DBUpdateExecutorDemo : public DBUpdateExecutorBase,
                             public qz::comm::Callback<DBUpdateExecutorDemo, qz::core::ResourcesBinder> {
public:
    using TimerSubscription = Subscription<TimerMgr::TimerAttribute>;

    // Reads "IVI" "dbupdate_demo_success" and "dbupdate_demo_numberOfUpdates".
    explicit DBUpdateExecutorDemo(const ExecutorEnvironment& environment);
    // For tests: the mode and the number of entries in success mode.
    DBUpdateExecutorDemo(const ExecutorEnvironment& environment, bool successMode,
                         std::uint16_t numberOfUpdates);
    ~DBUpdateExecutorDemo() override;

    infos::NavDataUpdateOverviewInfo getUpdateOverview() override;
    infos::NavDataUpdateInfos getAvailableUpdates() override;
    infos::NavDataUpdateOverviewInfo makeUpdateOverview(const infos::NavDataUpdateInfos& list) override;
    UpdateEnvironment getUpdateEnvironment(const infos::NavDataUpdateInfos& selection) override;
    bool requestAvailableUpdates(const UpdateSourceDevice& source) override;
    bool executeUpdate(const infos::NavDataUpdateInfos& list) override;
    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) override;

    // Timer replies.
    void onStatus(TimerSubscription& subscription, const ::qz::iface::mgr::system::timer::TimerStatus&);
    void onCancel(TimerSubscription& subscription);

    // One step of the run (what a timer expiry does).
    void step();

private:
    void buildList();
    void startTimer(std::int64_t microseconds);
    void injectError();

    bool m_successMode = false;
    std::uint16_t m_numberOfUpdates = 1;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    TimerSubscription* m_timerRegistration = nullptr;
    infos::NavDataUpdateInfos m_demoList;
    std::vector<infos::NavDataUpdateInfoItem> m_selectedUpdates;
    std::uint32_t m_selectedCount = 0;
    IDBUpdateConsumer::DataUpdateStatus m_demoStatus = IDBUpdateConsumer::IDLE;
    std::uint8_t m_tick = 0;
    std::size_t m_current = 0;
    std::map<std::int32_t, std::int32_t> m_errorTriggers;
};

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
