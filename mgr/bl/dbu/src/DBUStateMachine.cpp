#include "dbu/DBUStateMachine.h"

#include "common/LifecycleNumbers.h"
#include "dbu/IBLDataBaseUpdateController.h"
#include "lifecycle/ILifecycleProvider.h"

#include <boost/filesystem.hpp>

#include <exception>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace dbu {

namespace fs = boost::filesystem;
using E = IDBUpdateConsumer;

struct DBUStateMachine::Row {
    State source;
    EventKind event;
    bool (*guard)(DBUStateMachine&, const Event&);
    void (DBUStateMachine::*action)(const Event&);
    // The source itself with internal set: only the action runs.
    State target;
    bool internal;
};

namespace {

using M = DBUStateMachine;
using Ev = M::Event;

bool always(M&, const Ev&) { return true; }

const char* const STATE_NAMES[] = {"Unknown",    "Recovery",      "Idle",
                                   "AvailableRequested", "WaitStart", "WaitEnv",
                                   "UpdateRunning", "WaitEnvStart", "ExportingMetaData"};

}  // namespace

// A guard expression over the machine m and the event e (lambdas of makeRows reach the
// private guards).
#define QZ_GUARD(expr) [](M& m, const Ev& e) -> bool { (void)e; return expr; }

const std::vector<DBUStateMachine::Row>& DBUStateMachine::table() {
    static const std::vector<Row> rows = makeRows();
    return rows;
}

DBUStateMachine::DBUStateMachine() : m_log("bl::mgr::dbu::DBUStateMachine::BaseMSM") {
    m_log.debug("BaseMSM()");
}

const char* DBUStateMachine::stateName(int state) {
    return state >= Unknown && state <= ExportingMetaData ? STATE_NAMES[state] : "";
}

std::string DBUStateMachine::eventTypeName(EventKind kind) {
    const std::string machine = "bl::mgr::dbu::DBUStateMachine::";
    const std::string iface = "qz::iface::mgr::com::quellor::navigation::NavDataUpdate::";
    switch (kind) {
    case EvtStart: return machine + "EvtStart";
    case EvtEnvChanged: return machine + "EvtEnvChanged";
    case EvtError: return machine + "EvtError";
    case EvtProgress: return machine + "EvtProgress";
    case EvtReqModify: return machine + "EvtReqModify";
    case EvtReqCancel: return machine + "EvtReqCancel";
    case EvtReqAvUpdate: return machine + "EvtReqAvUpdate";
    case RequestAvailableUpdatesListArg: return iface + "RequestAvailableUpdatesListArg";
    case RequestUpdateBySelectionArg: return iface + "RequestUpdateBySelectionArg";
    case SetUpdateSelectionArg: return iface + "SetUpdateSelectionArg";
    case SetSelectionOfAllUpdatesArg: return iface + "SetSelectionOfAllUpdatesArg";
    }
    return machine + "Event";
}

std::string DBUStateMachine::mapDataPath(const Settings& settings) {
    std::string dir = settings.dbuTargetDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return fs::path(dir).parent_path().string();
}

std::string DBUStateMachine::dataSummary() const {
    const int lifecycleState = m_data->lifecycle != nullptr ? m_data->lifecycle->getSystemState() : -1;
    return "LCM State: " + std::to_string(lifecycleState) + " | " +
           "Update type: " + std::to_string(m_data->updateType) + " | " + "LastUpdateStatus" +
           printUpdateProgress(m_data->lastProgress) + "\n";
}

void DBUStateMachine::start() {
    if (m_started) return;
    m_started = true;
    if (m_data != nullptr)
        m_log.debug("entering with data: %s", dataSummary().c_str());
    else
        m_log.debug("entering with data: [NO DATA]");
    entry(m_state);
}

void DBUStateMachine::entry(State state) {
    if (m_data != nullptr)
        m_log.debug("entering %s ", stateName(state));
    else
        m_log.error("entering %s NoData", stateName(state));
}

void DBUStateMachine::exit(State state) { m_log.debug("leaving %s", stateName(state)); }

void DBUStateMachine::process(EventKind kind) {
    Event event;
    event.kind = kind;
    process(event);
}

void DBUStateMachine::process(const Event& event) {
    m_queue.push_back(event);
    if (m_busy) return;
    m_busy = true;
    while (!m_queue.empty()) {
        const Event next = m_queue.front();
        m_queue.pop_front();
        run(next);
    }
    m_busy = false;
}

void DBUStateMachine::run(const Event& event) {
    try {
        if (!fire(event)) {
            const std::string beginning = std::string("no transition from state ") +
                                          "bl::mgr::dbu::DBUStateMachine::PrimarySM::" +
                                          stateName(m_state) + " on event " +
                                          eventTypeName(event.kind);
            if (m_data != nullptr)
                m_log.debug("%s with data: %s", beginning.c_str(), dataSummary().c_str());
            else
                m_log.warn("%s no data ", beginning.c_str());
        }
    } catch (const std::exception& error) {
        // The event counts as handled; the machine stays where it was.
        m_log.error("event %s dropped: %s", eventTypeName(event.kind).c_str(), error.what());
    }
}

// True when the state has rows for the event (whether one fired or not).
bool DBUStateMachine::fire(const Event& event) {
    bool hasRows = false;
    for (const Row& row : table()) {
        if (row.source != m_state || row.event != event.kind) continue;
        hasRows = true;
        if (!row.guard(*this, event)) continue;
        if (row.internal) {
            (this->*row.action)(event);
        } else {
            exit(m_state);
            if (row.action != nullptr) (this->*row.action)(event);
            m_state = row.target;
            entry(m_state);
        }
        return true;
    }
    return hasRows;
}

bool DBUStateMachine::verdict(const char* name, bool value) const {
    m_log.debug("%s %s", name, value ? "[YES]" : "[NO]");
    return value;
}

// ---- guards

bool DBUStateMachine::GDB_OK(const Event&) {
    if (m_data == nullptr) return false;
    return verdict("GDB_OK", m_data->controller != nullptr && m_data->controller->isDatabaseClean());
}

bool DBUStateMachine::GRequestOk(const Event& e) {
    if (m_data == nullptr) return false;
    return verdict("GRequestOk", e.requestType == infos::NavDataUpdateRequestType::INITIAL_REQUEST &&
                                     e.updateType != UPDATE_TYPE_NONE);
}

bool DBUStateMachine::GExportRequested(const Event&) {
    if (m_data == nullptr) return false;
    return verdict("GExportRequested",
                   m_data->updateSource.deviceStatus == infos::NavDataDeviceStatus::AVAILABLE &&
                       lastStatus() == E::EXPORT_METAINFO_REQUESTED);
}

bool DBUStateMachine::GStopped(const Event&) {
    if (m_data == nullptr) return false;
    return verdict("GStopped", hasExecutor() && (lastStatus() == E::AVAILABLE_UPDATES_STOPPED ||
                                                 lastStatus() == E::DOWNLOAD_STOPPED));
}

bool DBUStateMachine::GError(const Event&) {
    if (m_data == nullptr) return false;
    bool error = false;
    switch (lastStatus()) {
    case E::AVAILABLE_UPDATES_ABORTED_BY_ERROR:
    case E::DOWNLOAD_ABORTED_BY_ERROR:
    case E::INSTALLATION_STOPPED:
    case E::INSTALLATION_ABORTED_BY_ERROR:
    case E::DBCHECK_STOPPED:
    case E::DBCHECK_ABORTED_BY_ERROR:
    case E::UPDATE_SOURCE_ERROR:
    case E::UNKNOWN_ERROR: error = true; break;
    default: break;
    }
    return verdict("GError", hasExecutor() && error);
}

bool DBUStateMachine::GUpdateDone(const Event&) {
    if (m_data == nullptr) return false;
    return verdict("GUpdateDone", hasExecutor() && lastStatus() == E::ALL_UPDATES_INSTALLED);
}

bool DBUStateMachine::GReqAvUpdateDone(const Event&) {
    if (m_data == nullptr) return false;
    return verdict("GReqAvUpdateDone",
                   hasExecutor() && lastStatus() == E::AVAILABLE_UPDATES_FINISHED);
}

bool DBUStateMachine::GUpdatesAvailable(const Event&) {
    if (m_data == nullptr) return false;
    return verdict("GUpdatesAvailable", hasExecutor() &&
                                            lastStatus() == E::AVAILABLE_UPDATES_FINISHED &&
                                            m_data->executor->getUpdateOverview().totalNumberOfUpdates != 0);
}

bool DBUStateMachine::GReqListOk(const Event& e) {
    if (m_data == nullptr) return false;
    return verdict("GReqListOk", hasExecutor() && (e.nbrOfElements == -1 || e.nbrOfElements > 0) &&
                                     e.startIndex < m_data->availableUpdates.numberOfAvailableUpdates);
}

bool DBUStateMachine::GSelectListOk(const Event&) {
    if (m_data == nullptr) return false;
    return verdict("GSelectListOk",
                   hasExecutor() && m_data->availableUpdates.numberOfAvailableUpdates != 0);
}

bool DBUStateMachine::GEnvStopped(const Event&) {
    if (m_data == nullptr) return false;
    const int lifecycleState = m_data->lifecycle != nullptr ? m_data->lifecycle->getSystemState() : -1;
    const bool readWrite = m_data->remountType == IBLDataBaseUpdateController::REMOUNT_READ_WRITE;
    const bool stopped = lifecycleState == lcm::OPERATION_STATE_DOWN;
    if (!(readWrite && stopped)) {
        m_log.debug("Remounted ReadWrite? / LCM Status stopped?%s / %s (%d)",
                    readWrite ? "[YES]" : "[NO]", stopped ? "[YES]" : "[NO]", lifecycleState);
    }
    return verdict("GEnvStopped", readWrite && stopped);
}

bool DBUStateMachine::GDiskSpace(const Event&) {
    if (m_data == nullptr) return false;
    if (!hasExecutor()) {
        m_log.debug("GDiskSpace sufficient : [NO]");
        return false;
    }
    const UpdateEnvironment needed = m_data->executor->getUpdateEnvironment(m_data->availableUpdates);
    const std::string& dir = m_data->settings.dbuTargetDir;
    const std::uint64_t required = needed.requiredInstallSize + needed.downloadSize;
    bool enough = false;
    std::uint64_t available = 0;
    std::uint64_t oldSize = 0;
    boost::system::error_code error;
    if (required == 0 || dir.empty() || !fs::exists(dir, error)) {
        // Nothing to measure against: only an update that cannot run anyway passes.
        enough = !m_data->settings.updateEnabled;
        m_log.debug("GDiskSpace sufficient : %s", enough ? "[YES]" : "[NO]");
        return enough;
    }
    for (fs::recursive_directory_iterator it(dir), end; it != end; ++it) {
        if (!fs::is_directory(it->status())) oldSize += fs::file_size(it->path());
    }
    available = m_data->freeSpace ? m_data->freeSpace(dir) : fs::space(dir).available;
    enough = required < available + oldSize;
    if (!enough) {
        m_log.warn("Insufficient disk space! Free Space: %llu, Old DBSize: %llu vs. InstallSize: "
                   "%llu, DownloadSize: %llu",
                   static_cast<unsigned long long>(available),
                   static_cast<unsigned long long>(oldSize),
                   static_cast<unsigned long long>(needed.requiredInstallSize),
                   static_cast<unsigned long long>(needed.downloadSize));
        m_data->lastProgress.status = E::DISK_SPACE_ERROR;
        process(EvtError);
    }
    m_log.debug("GDiskSpace sufficient : %s", enough ? "[YES]" : "[NO]");
    return enough;
}

// ---- actions

bool DBUStateMachine::noData(const char* line) const {
    m_log.error("%s", line);
    return true;
}

void DBUStateMachine::SetLCMStatusOperable(const Event&) {
    m_log.debug("DB Operable");
    if (m_data == nullptr) {
        noData("SetLCMStatusOperable no data available, going into recovery mode");
        return;
    }
    if (m_data->lifecycle != nullptr) m_data->lifecycle->setDataBaseStatus(lcm::DATABASE_STATUS_FIRST);
}

void DBUStateMachine::RecoverDB(const Event&) {
    m_log.debug("RecoverDB");
    if (m_data == nullptr) {
        noData("RecoverDB no data available");
        return;
    }
    if (m_data->publisher != nullptr)
        m_data->publisher->publishUpdateStatus(
            plainNavDataUpdateStatus(infos::DataUpdateStatus::FULL_UPDATE_REQUIRED));
    if (m_data->lifecycle != nullptr) m_data->lifecycle->setDataBaseStatus(lcm::DATABASE_RECOVERY_NEEDED);
}

void DBUStateMachine::GetAvailableUpdates(const Event&) {
    m_log.debug("performing GetAvailableUpdates");
    if (!hasExecutor()) {
        noData("GetAvailableUpdates no data available");
        return;
    }
    if (!m_data->executor->requestAvailableUpdates(m_data->updateSource))
        m_log.error("GetAvailableUpdates failed to request from executor");
}

void DBUStateMachine::ExportMetaInfo(const Event&) {
    m_log.debug("performing ExportMetaInfo");
    if (m_data == nullptr) {
        noData("performing ExportMetaInfo no data available");
        return;
    }
    m_data->lastProgress.status = E::EXPORT_METAINFO_FAILED;
    if (m_data->controller != nullptr) m_data->controller->exportMetaInfo();
}

void DBUStateMachine::SendResult(const Event&) {
    m_log.debug("performing SendResult");
    if (m_data == nullptr) {
        noData("performing SendResult no data available");
        return;
    }
    if (lastStatus() == E::EXPORT_METAINFO_FINISHED) {
        m_data->publisher->publishPreparedUSBUpdateDeviceResult(infos::NavDataUpdateUSBDeviceStatus::SUCCESS);
    } else if (lastStatus() == E::EXPORT_METAINFO_FAILED) {
        m_data->publisher->publishPreparedUSBUpdateDeviceResult(infos::NavDataUpdateUSBDeviceStatus::FAILURE);
    } else {
        m_log.warn("performing SendResult with unexpected status");
    }
    m_data->lastProgress.status = E::IDLE;
    if (m_data->controller != nullptr)
        m_data->controller->remountNavData(m_data->updateSource.path,
                                           IBLDataBaseUpdateController::REMOUNT_READ_ONLY);
}

void DBUStateMachine::ReportProgress(const Event&) {
    m_log.debug("performing ReportProgress ");
    if (m_data == nullptr) {
        noData("ReportProgress no data available");
        return;
    }
    std::string product = "Some Product";
    std::string region = "Some Region";
    // The report names its entry by id, from a list that counts any.
    const UpdateProgress& last = m_data->lastProgress;
    if (m_data->availableUpdates.numberOfAvailableUpdates != 0 && last.updateInfoId >= 0) {
        for (const infos::NavDataUpdateInfoItem& item : m_data->availableUpdates.updateInfoList) {
            if (item.updateInfoId == static_cast<std::uint32_t>(last.updateInfoId)) {
                product = item.productName;
                region = item.regionName;
                break;
            }
        }
    }
    const infos::NavDataUpdateStatus status = makeNavDataUpdateStatus(last, product, region);
    if (status.dataUpdateStatus == infos::DataUpdateStatus::IDLE) return;
    if (status.dataUpdateStatus == infos::DataUpdateStatus::UNKNOWN) {
        m_log.debug("ReportProgress: UNKNOWN status returned, original status: %s",
                    printUpdateProgress(last).c_str());
        return;
    }
    m_data->publisher->publishUpdateStatus(status);
}

void DBUStateMachine::SendUpdateOverview(const Event&) {
    m_log.debug("performing SendUpdateOverview");
    if (!hasExecutor()) {
        noData("SendUpdateOverview no data available");
        return;
    }
    m_data->publisher->publishAvailableUpdateInfo(m_data->executor->getUpdateOverview());
    m_data->availableUpdates = m_data->executor->getAvailableUpdates();
}

void DBUStateMachine::SendSelectedOverview(const Event&) {
    m_log.debug("SendSelectedOverview");
    if (!hasExecutor()) {
        noData("SendSelectedOverview no data available");
        return;
    }
    m_data->publisher->publishAvailableUpdateInfo(
        m_data->executor->makeUpdateOverview(m_data->availableUpdates));
}

void DBUStateMachine::SendUpdateDetails(const Event& e) {
    m_log.debug("performing SendUpdateDetails");
    if (!hasExecutor()) {
        noData("SendUpdateDetails no data available");
        return;
    }
    m_data->listStartIndex = e.startIndex;
    m_data->listNbrOfElements = e.nbrOfElements;
    m_data->publisher->publishAvailableUpdatesList(makeUpdateInfosPage(
        m_data->availableUpdates, m_data->listStartIndex, m_data->listNbrOfElements));
}

void DBUStateMachine::Selection(const Event& e) {
    m_log.debug("performing Selection");
    if (!hasExecutor()) {
        noData("Selection no data available");
        return;
    }
    std::uint32_t selected = 0;
    for (infos::NavDataUpdateInfoItem& item : m_data->availableUpdates.updateInfoList) {
        if (item.updateInfoId == e.updateInfoId) item.selected = e.select;
        if (item.selected) ++selected;
    }
    m_data->publisher->publishAvailableUpdatesList(makeUpdateInfosPage(
        m_data->availableUpdates, m_data->listStartIndex, m_data->listNbrOfElements));
    infos::NavDataUpdateSelection selection;
    selection.totalNumberOfUpdates =
        static_cast<std::uint32_t>(m_data->availableUpdates.updateInfoList.size());
    selection.selectedNumberOfUpdates = selected;
    m_data->publisher->publishUpdateSelectionStatus(selection);
}

void DBUStateMachine::SelectionAll(const Event& e) {
    m_log.debug("performing SelectionAll");
    if (!hasExecutor()) {
        noData("SelectionAll no data available");
        return;
    }
    for (infos::NavDataUpdateInfoItem& item : m_data->availableUpdates.updateInfoList)
        item.selected = e.select;
    infos::NavDataUpdateSelection selection;
    selection.totalNumberOfUpdates =
        static_cast<std::uint32_t>(m_data->availableUpdates.updateInfoList.size());
    selection.selectedNumberOfUpdates = e.select ? selection.totalNumberOfUpdates : 0;
    m_data->publisher->publishUpdateSelectionStatus(selection);
}

void DBUStateMachine::PrepareEnvStop(const Event&) {
    m_log.debug("performing PrepareEnvStop");
    if (m_data == nullptr) {
        noData("PrepareEnvStop no data available");
        return;
    }
    if (m_data->lifecycle != nullptr) m_data->lifecycle->setDataBaseStatus(lcm::DATABASE_UPDATE_REQUESTED);
    if (m_data->controller != nullptr)
        m_data->controller->remountNavData(mapDataPath(m_data->settings),
                                           IBLDataBaseUpdateController::REMOUNT_READ_WRITE);
}

void DBUStateMachine::ExecuteUpdate(const Event&) {
    m_log.debug("performing ExecuteUpdate");
    if (!hasExecutor()) {
        noData("performing ExecuteUpdate no data available");
        return;
    }
    if (m_data->executor->executeUpdate(m_data->availableUpdates)) {
        if (m_data->lifecycle != nullptr)
            m_data->lifecycle->setDataBaseStatus(lcm::DATABASE_UPDATE_REQUESTED);
        if (m_data->updateType == UPDATE_TYPE_FULL && m_data->controller != nullptr)
            m_data->controller->setDatabaseStatus(false);
    } else {
        m_log.error("ExecuteUpdate failed from executor");
        process(EvtError);
    }
}

void DBUStateMachine::SendDone(const Event&) {
    m_log.debug("performing SendDone");
    if (m_data == nullptr) {
        noData("SendDone no data available");
        return;
    }
    m_data->publisher->publishUpdateStatus(
        plainNavDataUpdateStatus(infos::DataUpdateStatus::DOWNLOAD_UPDATE_SUCCESSFULLY_FINISHED));
    if (m_data->controller != nullptr) {
        m_data->controller->setDatabaseStatus(true);
        m_data->controller->remountNavData(mapDataPath(m_data->settings),
                                           IBLDataBaseUpdateController::REMOUNT_READ_ONLY);
    }
    if (m_data->settings.autoReboot) {
        m_log.debug("Performing restart");
        if (m_data->controller != nullptr) m_data->controller->restartAfterGrace();
    } else {
        m_log.debug("setDatabaseStatus to OPERABLE to perform restart");
        if (m_data->lifecycle != nullptr) m_data->lifecycle->setDataBaseStatus(lcm::DATABASE_OPERABLE);
    }
}

void DBUStateMachine::SendError(const Event&) {
    m_log.debug("SendError");
    if (m_data == nullptr) {
        noData("SendError no data available");
        return;
    }
    if (!hasExecutor()) return;
    int databaseStatus = 0;
    switch (lastStatus()) {
    case E::AVAILABLE_UPDATES_STOPPED:
    case E::AVAILABLE_UPDATES_ABORTED_BY_ERROR:
    case E::DOWNLOAD_STOPPED:
    case E::DOWNLOAD_ABORTED_BY_ERROR:
    case E::DBCHECK_ABORTED_BY_ERROR:
    case E::UPDATE_SOURCE_ERROR:
    case E::DISK_SPACE_ERROR:
    case E::UNKNOWN_ERROR: databaseStatus = lcm::DATABASE_OPERABLE; break;
    case E::INSTALLATION_STOPPED:
    case E::INSTALLATION_ABORTED_BY_ERROR:
    case E::DBCHECK_STOPPED: databaseStatus = lcm::DATABASE_RECOVERY_NEEDED; break;
    default: return;
    }
    m_data->publisher->publishUpdateStatus(makeNavDataUpdateStatus(m_data->lastProgress, "", ""));
    if (m_data->lifecycle != nullptr) m_data->lifecycle->setDataBaseStatus(databaseStatus);
}

void DBUStateMachine::PerformEnvRestart(const Event&) {
    m_log.debug("performing PerformEnvRestart");
    if (m_data == nullptr) {
        noData("PerformEnvRestart no data available");
        return;
    }
    if (m_data->controller != nullptr)
        m_data->controller->remountNavData(mapDataPath(m_data->settings),
                                           IBLDataBaseUpdateController::REMOUNT_READ_ONLY);
    if (m_data->lifecycle != nullptr) m_data->lifecycle->restartSystem();
}

// ---- the table

std::vector<DBUStateMachine::Row> DBUStateMachine::makeRows() {
    using S = DBUStateMachine;
    return {
        {Unknown, EvtStart, QZ_GUARD(m.GDB_OK(e)), &S::SetLCMStatusOperable, Idle, false},
        {Unknown, EvtStart, QZ_GUARD(!m.GDB_OK(e)), &S::RecoverDB, Recovery, false},
        {Recovery, EvtReqAvUpdate, QZ_GUARD(m.GRequestOk(e)), &S::GetAvailableUpdates, AvailableRequested, false},
        {Idle, EvtReqAvUpdate, QZ_GUARD(m.GRequestOk(e)), &S::GetAvailableUpdates, AvailableRequested, false},
        {Idle, EvtEnvChanged, QZ_GUARD(m.GExportRequested(e)), &S::ExportMetaInfo, ExportingMetaData, false},
        {AvailableRequested, EvtProgress, QZ_GUARD(m.GStopped(e)), &S::ReportProgress, Idle, false},
        {AvailableRequested, EvtProgress, QZ_GUARD(m.GReqAvUpdateDone(e) && !m.GUpdatesAvailable(e)),
         &S::SendUpdateOverview, Idle, false},
        {AvailableRequested, EvtProgress, QZ_GUARD(m.GReqAvUpdateDone(e) && m.GUpdatesAvailable(e)),
         &S::SendUpdateOverview, WaitStart, false},
        {AvailableRequested, EvtProgress, always, &S::ReportProgress, AvailableRequested, false},
        {AvailableRequested, EvtReqCancel, QZ_GUARD(!m.GDB_OK(e)), &S::RecoverDB, Recovery, false},
        {AvailableRequested, EvtReqCancel, QZ_GUARD(m.GDB_OK(e)), nullptr, Idle, false},
        {WaitStart, EvtReqModify, QZ_GUARD(m.GDiskSpace(e)), &S::SendSelectedOverview, WaitStart, true},
        {WaitStart, EvtReqCancel, always, &S::SendError, Idle, false},
        {WaitStart, EvtError, always, &S::SendError, Idle, false},
        {WaitStart, RequestAvailableUpdatesListArg, QZ_GUARD(m.GReqListOk(e)), &S::SendUpdateDetails, WaitStart, true},
        {WaitStart, RequestUpdateBySelectionArg, QZ_GUARD(!m.GDiskSpace(e)), &S::SendError, Idle, false},
        {WaitStart, RequestUpdateBySelectionArg, QZ_GUARD(m.GDiskSpace(e)), &S::PrepareEnvStop, WaitEnv, false},
        {WaitStart, SetUpdateSelectionArg, QZ_GUARD(m.GSelectListOk(e)), &S::Selection, WaitStart, true},
        {WaitStart, SetSelectionOfAllUpdatesArg, always, &S::SelectionAll, WaitStart, true},
        {WaitEnv, EvtEnvChanged, QZ_GUARD(m.GEnvStopped(e) && !m.GUpdateDone(e)), &S::ExecuteUpdate, UpdateRunning, false},
        {WaitEnv, EvtError, always, &S::SendError, UpdateRunning, false},
        {UpdateRunning, EvtProgress, QZ_GUARD(m.GUpdateDone(e)), &S::SendDone, WaitEnvStart, false},
        {UpdateRunning, EvtProgress, QZ_GUARD(m.GStopped(e)), &S::SendError, Recovery, false},
        {UpdateRunning, EvtProgress, QZ_GUARD(m.GError(e)), &S::SendError, Recovery, false},
        {UpdateRunning, EvtProgress, QZ_GUARD(!m.GStopped(e) && !m.GError(e) && !m.GUpdateDone(e)),
         &S::ReportProgress, UpdateRunning, true},
        {UpdateRunning, EvtError, QZ_GUARD(!m.GDB_OK(e)), &S::RecoverDB, Recovery, false},
        {UpdateRunning, EvtError, always, &S::SendError, Recovery, false},
        {WaitEnvStart, EvtEnvChanged, always, &S::PerformEnvRestart, Idle, false},
        {ExportingMetaData, EvtProgress, always, &S::SendResult, Idle, false},
    };
}

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
