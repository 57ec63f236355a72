#pragma once

// What the map-update controller, its state machine and the update executors share: the
// executors' own phases and progress reports, the executor and consumer interfaces, the update
// sources, and the conversions into the NavDataUpdate records.

#include "idl/mgr/navigation/NavDataUpdateInfos.h"

#include <cstdint>
#include <memory>
#include <string>

namespace bl {
namespace mgr {
namespace dbu {

namespace infos = ::qz::iface::mgr::com::quellor::navigation::NavDataUpdateInfos;

// The executor kinds; also the controller's record of which kind of update runs.
enum UpdateType : std::uint32_t {
    UPDATE_TYPE_NONE = 0,
    UPDATE_TYPE_BASE = 1,
    UPDATE_TYPE_FULL = 2,
    UPDATE_TYPE_INCREMENTAL_OTHER = 3,
    UPDATE_TYPE_INCREMENTAL_USB = 4,
    UPDATE_TYPE_DEMO = 5,
};

class IDBUpdateConsumer;

struct UpdateProgress;

class IDBUpdateConsumer {
public:
    // The phase an executor reports; not the interface's DataUpdateStatus.
    enum DataUpdateStatus : std::int32_t {
        IDLE = 0,
        AVAILABLE_UPDATES_STARTED = 1,
        AVAILABLE_UPDATES_IN_PROGRESS = 2,
        AVAILABLE_UPDATES_STOPPED = 3,
        AVAILABLE_UPDATES_FINISHED = 4,
        AVAILABLE_UPDATES_ABORTED_BY_ERROR = 5,
        DOWNLOAD_STARTED = 6,
        DOWNLOAD_IN_PROGRESS = 7,
        DOWNLOAD_STOPPED = 8,
        DOWNLOAD_FINISHED = 9,
        DOWNLOAD_ABORTED_BY_ERROR = 10,
        INSTALLATION_STARTED = 11,
        INSTALLATION_IN_PROGRESS = 12,
        INSTALLATION_STOPPED = 13,
        INSTALLATION_FINISHED = 14,
        INSTALLATION_ABORTED_BY_ERROR = 15,
        DBCHECK_STARTED = 16,
        DBCHECK_IN_PROGRESS = 17,
        DBCHECK_STOPPED = 18,
        DBCHECK_FINISHED = 19,
        DBCHECK_FAILED = 20,
        DBCHECK_ABORTED_BY_ERROR = 21,
        EXPORT_METAINFO_REQUESTED = 22,
        EXPORT_METAINFO_FINISHED = 23,
        EXPORT_METAINFO_FAILED = 24,
        ALL_UPDATES_INSTALLED = 25,
        UPDATE_SOURCE_ERROR = 26,
        DISK_SPACE_ERROR = 27,
        UNKNOWN_ERROR = 28,
    };

    virtual void onUpdateProgress(UpdateProgress progress) = 0;
    virtual ~IDBUpdateConsumer() = default;
};

struct UpdateProgress {
    IDBUpdateConsumer::DataUpdateStatus status = IDBUpdateConsumer::IDLE;
    std::uint8_t progress = 0;
    std::int32_t remainingSeconds = 0;
    // -1 when the report concerns no single entry.
    std::int32_t updateInfoId = -1;
};

// What a selection needs on disk, in bytes.
struct UpdateEnvironment {
    std::uint64_t requiredInstallSize = 0;
    std::uint64_t downloadSize = 0;
};

struct UpdateMetaInfo {
    std::string first;
    std::string second;
    std::string third;
};

// One update source: a USB medium or a built-in pseudo device. folder is the update folder
// below path that the medium carries (empty when it carries none).
struct UpdateSourceDevice {
    std::uint32_t deviceId = 0;
    infos::NavDataDeviceType deviceType = infos::NavDataDeviceType::UNKNOWN;
    infos::NavDataDeviceStatus deviceStatus = infos::NavDataDeviceStatus::AVAILABLE;
    std::string path;
    std::string folder;
};

class IDBUpdateExecutor {
public:
    virtual infos::NavDataUpdateOverviewInfo getUpdateOverview() = 0;
    virtual infos::NavDataUpdateInfos getAvailableUpdates() = 0;
    virtual infos::NavDataUpdateOverviewInfo makeUpdateOverview(
        const infos::NavDataUpdateInfos& list) = 0;
    virtual UpdateEnvironment getUpdateEnvironment(const infos::NavDataUpdateInfos& selection) = 0;
    virtual bool requestAvailableUpdates(const UpdateSourceDevice& source) = 0;
    // False when nothing was started.
    virtual bool executeUpdate(const infos::NavDataUpdateInfos& list) = 0;
    virtual void exportMetaInfo(const UpdateMetaInfo& metaInfo, const std::string& path) = 0;
    // Always true.
    virtual bool stop() = 0;
    virtual ~IDBUpdateExecutor() = default;
};

// The status text of the log lines: the name padded to 34 characters (four names unpadded);
// "UNKNOWN STATE" for any other number.
std::string updateStatusText(std::int32_t status);
// "Status: <text> | Progress: <p> | Remaining Seconds: <s> | UpdateInfoId: <id>" and a line end.
std::string printUpdateProgress(const UpdateProgress& progress);
// The interface's status for an executor report.
infos::DataUpdateStatus translateStatus(std::int32_t executorStatus);
infos::NavDataUpdateStatus makeNavDataUpdateStatus(const UpdateProgress& progress,
                                                   const std::string& productName,
                                                   const std::string& regionName);
// The interface status with every number 0, every flag false and both texts empty.
infos::NavDataUpdateStatus plainNavDataUpdateStatus(infos::DataUpdateStatus status);
// The page of the stored list in the window start/length (length <= 0: the whole list).
infos::NavDataUpdateInfos makeUpdateInfosPage(const infos::NavDataUpdateInfos& stored,
                                              std::uint32_t start, std::int32_t length);
// Whether the package's database version is newer than the installed one: the texts compared
// piece by piece, runs of digits by their number ("9" before "10"), the rest byte by byte.
bool isNewerDBVersion(const std::string& current, const std::string& package);

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
