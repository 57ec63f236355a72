#pragma once

// The course of a map-data update: the controller feeds events in, the rows' actions drive the
// executor, publish the NavDataUpdate attributes and tell the lifecycle when the engine must
// stop, may start again or must restart. A table of its own: rows of one state and event are
// tried in order, the first whose guard holds fires (exit, action, entry); events raised while
// a row runs are queued and processed afterwards, in order. Everything runs on the main
// manager's agent.

#include "common/BLLogContext.h"
#include "dbu/DBUTypes.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bl {
namespace mgr {

class ILifecycleProvider;

namespace dbu {

class IBLDataBaseUpdateController;

// Where the machine's publications go (the controller's attribute states).
class IDBUpdatePublisher {
public:
    virtual void publishUpdateStatus(const infos::NavDataUpdateStatus& status) = 0;
    virtual void publishAvailableUpdateInfo(const infos::NavDataUpdateOverviewInfo& overview) = 0;
    virtual void publishAvailableUpdatesList(const infos::NavDataUpdateInfos& page) = 0;
    virtual void publishUpdateSelectionStatus(const infos::NavDataUpdateSelection& selection) = 0;
    virtual void publishPreparedUSBUpdateDeviceResult(
        infos::NavDataUpdateUSBDeviceStatus result) = 0;

protected:
    ~IDBUpdatePublisher() = default;
};

class DBUStateMachine {
public:
    enum State : int {
        Unknown = 0,
        Recovery = 1,
        Idle = 2,
        AvailableRequested = 3,
        WaitStart = 4,
        WaitEnv = 5,
        UpdateRunning = 6,
        WaitEnvStart = 7,
        ExportingMetaData = 8,
    };

    enum EventKind : int {
        EvtStart,
        EvtEnvChanged,
        EvtError,
        EvtProgress,
        EvtReqModify,
        EvtReqCancel,
        EvtReqAvUpdate,
        RequestAvailableUpdatesListArg,
        RequestUpdateBySelectionArg,
        SetUpdateSelectionArg,
        SetSelectionOfAllUpdatesArg,
    };

    struct Event {
        EventKind kind = EvtStart;
        // EvtReqAvUpdate
        std::uint32_t deviceId = 0;
        std::string path;
        infos::NavDataUpdateRequestType requestType = infos::NavDataUpdateRequestType::INITIAL_REQUEST;
        std::uint32_t updateType = UPDATE_TYPE_NONE;
        // RequestAvailableUpdatesListArg
        std::uint32_t startIndex = 0;
        std::int32_t nbrOfElements = 0;
        // SetUpdateSelectionArg / SetSelectionOfAllUpdatesArg
        std::uint32_t updateInfoId = 0;
        bool select = false;
    };

    struct Settings {
        bool updateEnabled = false;
        std::string dbuTargetDir;
        bool autoReboot = false;
    };

    // What the controller hands to the machine; the rows read and change it.
    struct Data {
        IBLDataBaseUpdateController* controller = nullptr;
        ILifecycleProvider* lifecycle = nullptr;
        IDBUpdatePublisher* publisher = nullptr;
        std::shared_ptr<IDBUpdateExecutor> executor;
        UpdateSourceDevice updateSource;
        UpdateProgress lastProgress;
        infos::NavDataUpdateInfos availableUpdates;
        std::uint32_t listStartIndex = 0;
        std::int32_t listNbrOfElements = 20;
        std::uint32_t updateType = UPDATE_TYPE_NONE;
        // 0 none, 1 read-only requested, 2 read-write requested.
        int remountType = 0;
        Settings settings;
        // Bytes free to an unprivileged process on the file system of a path; throws on error.
        std::function<std::uint64_t(const std::string&)> freeSpace;
    };

    DBUStateMachine();
    DBUStateMachine(const DBUStateMachine&) = delete;
    DBUStateMachine& operator=(const DBUStateMachine&) = delete;

    // The data is not owned; null leaves every guard false.
    void setData(Data* data) { m_data = data; }
    // Enters the initial state (its entry action runs); once.
    void start();
    // Processes the event now, or after the running row when one runs.
    void process(const Event& event);
    void process(EventKind kind);

    State state() const { return m_state; }
    // The wrapper's log, on which an executor's progress report is written.
    const common::BLLogContext& log() const { return m_log; }
    static const char* stateName(int state);
    static std::string eventTypeName(EventKind kind);
    // The path the map data is remounted on: the folder that holds the map-data folder.
    static std::string mapDataPath(const Settings& settings);

private:
    struct Row;
    static std::vector<Row> makeRows();
    static const std::vector<Row>& table();
    void run(const Event& event);
    bool fire(const Event& event);
    std::string dataSummary() const;
    void entry(State state);
    void exit(State state);
    bool verdict(const char* name, bool value) const;
    bool hasExecutor() const { return m_data != nullptr && m_data->executor != nullptr; }
    std::int32_t lastStatus() const { return m_data->lastProgress.status; }

    // Guards.
    bool GDB_OK(const Event&);
    bool GRequestOk(const Event&);
    bool GExportRequested(const Event&);
    bool GStopped(const Event&);
    bool GError(const Event&);
    bool GUpdateDone(const Event&);
    bool GReqAvUpdateDone(const Event&);
    bool GUpdatesAvailable(const Event&);
    bool GReqListOk(const Event&);
    bool GSelectListOk(const Event&);
    bool GEnvStopped(const Event&);
    bool GDiskSpace(const Event&);

    // Actions.
    void SetLCMStatusOperable(const Event&);
    void RecoverDB(const Event&);
    void GetAvailableUpdates(const Event&);
    void ExportMetaInfo(const Event&);
    void SendResult(const Event&);
    void ReportProgress(const Event&);
    void SendUpdateOverview(const Event&);
    void SendSelectedOverview(const Event&);
    void SendUpdateDetails(const Event&);
    void Selection(const Event&);
    void SelectionAll(const Event&);
    void PrepareEnvStop(const Event&);
    void ExecuteUpdate(const Event&);
    void SendDone(const Event&);
    void SendError(const Event&);
    void PerformEnvRestart(const Event&);

    bool noData(const char* line) const;

    Data* m_data = nullptr;
    State m_state = Unknown;
    bool m_started = false;
    bool m_busy = false;
    std::deque<Event> m_queue;
    common::BLLogContext m_log;
};

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
