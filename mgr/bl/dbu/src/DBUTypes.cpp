#include "dbu/DBUTypes.h"

#include <algorithm>
#include <cstddef>

namespace bl {
namespace mgr {
namespace dbu {

namespace {

const char* const STATUS_NAMES[] = {
    "IDLE",
    "AVAILABLE_UPDATES_STARTED",
    "AVAILABLE_UPDATES_IN_PROGRESS",
    "AVAILABLE_UPDATES_STOPPED",
    "AVAILABLE_UPDATES_FINISHED",
    "AVAILABLE_UPDATES_ABORTED_BY_ERROR",
    "DOWNLOAD_STARTED",
    "DOWNLOAD_IN_PROGRESS",
    "DOWNLOAD_STOPPED",
    "DOWNLOAD_FINISHED",
    "DOWNLOAD_ABORTED_BY_ERROR",
    "INSTALLATION_STARTED",
    "INSTALLATION_IN_PROGRESS",
    "INSTALLATION_STOPPED",
    "INSTALLATION_FINISHED",
    "INSTALLATION_ABORTED_BY_ERROR",
    "DBCHECK_STARTED",
    "DBCHECK_IN_PROGRESS",
    "DBCHECK_STOPPED",
    "DBCHECK_FINISHED",
    "DBCHECK_FAILED",
    "DBCHECK_ABORTED_BY_ERROR",
    "EXPORT_METAINFO_REQUESTED",
    "EXPORT_METAINFO_FINISHED",
    "EXPORT_METAINFO_FAILED",
    "ALL_UPDATES_INSTALLED",
    "UPDATE_SOURCE_ERROR",
    "DISK_SPACE_ERROR",
    "UNKNOWN_ERROR",
};

const std::size_t PADDED_WIDTH = 34;

}  // namespace

std::string updateStatusText(std::int32_t status) {
    if (status < 0 || status > IDBUpdateConsumer::UNKNOWN_ERROR) return "UNKNOWN STATE";
    std::string text = STATUS_NAMES[status];
    const bool unpadded = status == IDBUpdateConsumer::EXPORT_METAINFO_REQUESTED ||
                          status == IDBUpdateConsumer::EXPORT_METAINFO_FINISHED ||
                          status == IDBUpdateConsumer::EXPORT_METAINFO_FAILED ||
                          status == IDBUpdateConsumer::DISK_SPACE_ERROR;
    if (!unpadded && text.size() < PADDED_WIDTH) text.append(PADDED_WIDTH - text.size(), ' ');
    return text;
}

std::string printUpdateProgress(const UpdateProgress& progress) {
    return "Status: " + updateStatusText(progress.status) + " | " +
           "Progress: " + std::to_string(progress.progress) + " | " +
           "Remaining Seconds: " + std::to_string(progress.remainingSeconds) + " | " +
           "UpdateInfoId: " + std::to_string(progress.updateInfoId) + "\n";
}

infos::DataUpdateStatus translateStatus(std::int32_t executorStatus) {
    using S = infos::DataUpdateStatus;
    using E = IDBUpdateConsumer;
    switch (executorStatus) {
    case E::IDLE: return S::IDLE;
    case E::AVAILABLE_UPDATES_STARTED: return S::AVAILABLE_UPDATES_STARTED;
    case E::AVAILABLE_UPDATES_IN_PROGRESS: return S::AVAILABLE_UPDATES_IN_PROGRESS;
    case E::AVAILABLE_UPDATES_FINISHED: return S::AVAILABLE_UPDATES_FINISHED;
    case E::AVAILABLE_UPDATES_ABORTED_BY_ERROR: return S::AVAILABLE_UPDATES_ABORTED_BY_ERROR;
    case E::DOWNLOAD_STARTED:
    case E::DOWNLOAD_IN_PROGRESS:
    case E::DOWNLOAD_STOPPED:
    case E::DOWNLOAD_FINISHED:
    case E::DOWNLOAD_ABORTED_BY_ERROR: return static_cast<S>(executorStatus);
    case E::INSTALLATION_STARTED: return S::INSTALLATION_STARTED;
    case E::INSTALLATION_IN_PROGRESS: return S::INSTALLATION_IN_PROGRESS;
    case E::INSTALLATION_STOPPED:
    case E::INSTALLATION_ABORTED_BY_ERROR: return S::INSTALLATION_STOPPED;
    case E::INSTALLATION_FINISHED: return S::INSTALLATION_FINISHED;
    case E::ALL_UPDATES_INSTALLED: return S::DOWNLOAD_UPDATE_SUCCESSFULLY_FINISHED;
    case E::UPDATE_SOURCE_ERROR:
    case E::UNKNOWN_ERROR: return S::UPDATE_SOURCE_ERROR;
    case E::DISK_SPACE_ERROR: return S::OUT_OF_SPACE;
    default: return S::UNKNOWN;
    }
}

infos::NavDataUpdateStatus plainNavDataUpdateStatus(infos::DataUpdateStatus status) {
    infos::NavDataUpdateStatus result;
    result.dataUpdateStatus = status;
    result.progress = 0;
    result.installPhaseProgress = 0;
    result.estimatedTotalInstallTime = 0;
    result.estimatedTotalInstallTimeValid = false;
    result.estimatedInstallPhaseTime = 0;
    result.estimatedInstallPhaseTimeValid = false;
    result.remainingSeconds = 0;
    result.remainingSecondsValid = false;
    result.productId = 0;
    result.supplierId = 0;
    result.regionId = 0;
    result.isProductUpdate = false;
    result.scomoComponent = infos::ScomoComponent::MAP_CATALOGUE;
    return result;
}

infos::NavDataUpdateStatus makeNavDataUpdateStatus(const UpdateProgress& progress,
                                                   const std::string& productName,
                                                   const std::string& regionName) {
    infos::NavDataUpdateStatus result = plainNavDataUpdateStatus(translateStatus(progress.status));
    result.progress = progress.progress;
    result.remainingSeconds = static_cast<std::uint32_t>(progress.remainingSeconds);
    result.remainingSecondsValid = true;
    result.productName = productName;
    result.regionName = regionName;
    return result;
}

infos::NavDataUpdateInfos makeUpdateInfosPage(const infos::NavDataUpdateInfos& stored,
                                              std::uint32_t start, std::int32_t length) {
    const std::size_t count = stored.updateInfoList.size();
    if (length <= 0 || (start == 0 && count <= static_cast<std::size_t>(length))) return stored;
    // The window's own entries, cut at the end of the list.
    infos::NavDataUpdateInfos page;
    page.numberOfAvailableUpdates = static_cast<std::uint32_t>(count);
    if (start >= count) return page;
    const std::size_t end = std::min(count, static_cast<std::size_t>(start) +
                                                static_cast<std::size_t>(length));
    page.updateInfoList.assign(stored.updateInfoList.begin() + start,
                               stored.updateInfoList.begin() + static_cast<std::ptrdiff_t>(end));
    return page;
}

bool isNewerDBVersion(const std::string& current, const std::string& package) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < current.size() && b < package.size()) {
        if (digit(current[a]) && digit(package[b])) {
            // Numbers by value: leading zeros skipped, then the longer run is the larger.
            std::size_t endA = a;
            std::size_t endB = b;
            while (endA < current.size() && digit(current[endA])) ++endA;
            while (endB < package.size() && digit(package[endB])) ++endB;
            while (a + 1 < endA && current[a] == '0') ++a;
            while (b + 1 < endB && package[b] == '0') ++b;
            if (endA - a != endB - b) return endA - a < endB - b;
            const int order = current.compare(a, endA - a, package, b, endB - b);
            if (order != 0) return order < 0;
            a = endA;
            b = endB;
        } else {
            if (current[a] != package[b])
                return static_cast<unsigned char>(current[a]) < static_cast<unsigned char>(package[b]);
            ++a;
            ++b;
        }
    }
    return a == current.size() && b < package.size();
}

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
