#pragma once

// The update executors: the base (metadata export only, and the shared parts), the full and the
// incremental executor, which drive the engine's map-update service, and the demo, which plays a
// whole update on framework timers without engine. Every executor reports to its consumer (the
// state machine's wrapper) on the main manager's agent: the engine's events are pulled there.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "dbu/DBU.h"
#include "dbu/DBUTypeConverter.h"
#include "dbu/DBUTypes.h"
#include "mainmanager/IListenerAdaptor.h"
#include "os/Stopwatch.h"
#include "timer/TimerMgr.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace dbu {

// What the controller gives every executor it creates.
using DBUpdateService = ::qz::sdk::com::quellor::pellium::dbupdate::DBUpdate;

struct ExecutorEnvironment {
    std::shared_ptr<IDBUpdateConsumer> consumer;
    const qz::core::ResourcesBinder* binder = nullptr;
    // The engine's update service; null until the update library runs.
    DBUpdateService* dbUpdate = nullptr;
    // Seconds on a monotonic clock; empty: the executor's own stopwatch.
    std::function<double()> clock;
};

// The engine requests whose answers are matched by number take the next value of this
// process-wide counter (incremented, then sent).
std::uint32_t nextRequestNumber();
std::uint32_t currentRequestNumber();

class DBUpdateExecutorBase : public IDBUpdateExecutor,
                             public IListenerAdaptor::IListenerAdaptor<DBUpdateService> {
public:
    using TimerMgr = ::qz::iface::mgr::system::timer::TimerMgr;
    using AvailableUpdatesValue = ::qz::sdk::com::quellor::pellium::dbupdate::AvailableUpdates;
    using ProgressValue = ::qz::sdk::com::quellor::pellium::dbupdate::Progress;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;

    // Listens to the environment's update service when there is one; subscribes its two
    // attributes only when "IVI_REG_ENABLE" "dbupdate" says so.
    explicit DBUpdateExecutorBase(const ExecutorEnvironment& environment,
                                  const char* logName = "bl::mgr::dbu::DBUpdateExecutorBase");
    // Without engine service (the demo).
    DBUpdateExecutorBase(const ExecutorEnvironment& environment, const char* logName,
                         DBUpdateService* dbUpdate);
    ~DBUpdateExecutorBase() override;

    infos::NavDataUpdateOverviewInfo getUpdateOverview() override;
    infos::NavDataUpdateInfos getAvailableUpdates() override;
    infos::NavDataUpdateOverviewInfo makeUpdateOverview(const infos::NavDataUpdateInfos& list) override;
    UpdateEnvironment getUpdateEnvironment(const infos::NavDataUpdateInfos& selection) override;
    // Without consumer or engine update service: false, nothing sent.
    bool requestAvailableUpdates(const UpdateSourceDevice& source) override;
    bool executeUpdate(const infos::NavDataUpdateInfos& list) override;
    void exportMetaInfo(const UpdateMetaInfo& metaInfo, const std::string& path) override;
    bool stop() override;
    virtual void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) { (void)timerMgr; }

    bool stopped() const { return m_stopped; }

    // Engine callbacks (run on the agent, pulled by the listener adaptor).
    void onAvailableUpdates(const AvailableUpdatesValue& value) override;
    void onAvailableUpdatesError() override;
    void onProgress(const ProgressValue& value) override;
    void onDownloadUpdate(Ticket ticket) override;
    void onDownloadUpdateError(Ticket ticket) override;
    void onDownloadUpdateNotProcessed(Ticket ticket) override;
    void onInstallUpdate(Ticket ticket) override;
    void onInstallUpdateError(Ticket ticket) override;
    void onInstallUpdateNotProcessed(Ticket ticket) override;
    void onExportMetaInfo(Ticket ticket, const std::string& path) override;
    void onExportMetaInfoError(Ticket ticket) override;
    void onExportMetaInfoNotProcessed(Ticket ticket) override;

    // Seconds left of a phase at percent, measured from startTime (0: from the executor's
    // start; the phase's start is then taken as now).
    std::uint32_t calculateRemainingTime(std::uint32_t startTime, std::uint32_t percent);

protected:
    void report(IDBUpdateConsumer::DataUpdateStatus status, std::uint8_t progress = 0,
                std::int32_t remainingSeconds = 0, std::int32_t updateInfoId = -1);
    std::uint32_t elapsedSeconds() const;

    std::shared_ptr<IDBUpdateConsumer> m_consumer;
    common::BLLogContext m_log;
    bool m_stopped = false;
    DBUpdateService* m_dbUpdate = nullptr;
    qz::base::os::Stopwatch m_stopwatch;
    std::function<double()> m_clock;
    double m_clockOrigin = 0;
    std::uint32_t m_startTime = 0;
    IDBUpdateConsumer::DataUpdateStatus m_status = IDBUpdateConsumer::IDLE;
    infos::NavDataUpdateInfos m_availableUpdates;
    std::string m_url;
    std::string m_userName;
    std::string m_password;
    std::string m_key;
    std::string m_publicKey;

private:
    void listen();
};

// Kind 2: one full-update package, offered as one preselected entry; installed once the
// engine says its download is complete.
class DBUpdateExecutorFull : public DBUpdateExecutorBase {
public:
    using FullUpdate = ::qz::sdk::com::quellor::pellium::dbupdate::FullUpdate;

    explicit DBUpdateExecutorFull(const ExecutorEnvironment& environment);
    // Leaves the service before this part is gone.
    ~DBUpdateExecutorFull() override;

    infos::NavDataUpdateOverviewInfo getUpdateOverview() override;
    infos::NavDataUpdateInfos getAvailableUpdates() override;
    infos::NavDataUpdateOverviewInfo makeUpdateOverview(const infos::NavDataUpdateInfos& list) override;
    UpdateEnvironment getUpdateEnvironment(const infos::NavDataUpdateInfos& selection) override;
    bool executeUpdate(const infos::NavDataUpdateInfos& list) override;

    void onAvailableUpdates(const AvailableUpdatesValue& value) override;
    void onAvailableUpdatesError() override;
    void onProgress(const ProgressValue& value) override;

private:
    bool downloadDBUpdates();
    void installDBUpdates();

    FullUpdate m_fullUpdate;
};

// Kinds 3 and 4: one entry per update region of the engine's products; the selected regions
// are downloaded and installed one after the other, then the whole update is applied.
class DBUpdateExecutorIncremental : public DBUpdateExecutorBase {
public:
    explicit DBUpdateExecutorIncremental(const ExecutorEnvironment& environment);
    ~DBUpdateExecutorIncremental() override;

    infos::NavDataUpdateInfos getAvailableUpdates() override;
    infos::NavDataUpdateOverviewInfo makeUpdateOverview(const infos::NavDataUpdateInfos& list) override;
    UpdateEnvironment getUpdateEnvironment(const infos::NavDataUpdateInfos& selection) override;
    bool executeUpdate(const infos::NavDataUpdateInfos& list) override;

    void onAvailableUpdates(const AvailableUpdatesValue& value) override;
    void onAvailableUpdatesError() override;
    void onProgress(const ProgressValue& value) override;
    void onPrepareUpdate(Ticket ticket) override;
    void onPrepareUpdateError(Ticket ticket) override;
    void onPrepareUpdateNotProcessed(Ticket ticket) override;
    void onApplyUpdate(Ticket ticket) override;
    void onApplyUpdateError(Ticket ticket) override;
    void onApplyUpdateNotProcessed(Ticket ticket) override;

private:
    struct EntrySource {
        std::size_t product = 0;
        std::size_t region = 0;
        std::size_t version = 0;
    };
    struct RegionJob {
        std::uint32_t productNumbers[4] = {0, 0, 0, 0};
        std::uint32_t regionId = 0;
        std::vector<std::int32_t> regionNumbers;
    };

    bool downloadOneUpdateRegionDB();
    void installOneUpdateRegionDB();

    std::vector<DBUpdateProduct> m_products;
    IDBUpdateConsumer::DataUpdateStatus m_incStatus = IDBUpdateConsumer::IDLE;
    std::map<std::uint32_t, EntrySource> m_entryIndex;
    std::vector<RegionJob> m_regionJobs;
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
