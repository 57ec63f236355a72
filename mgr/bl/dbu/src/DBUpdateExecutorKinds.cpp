// The engine-driven executors: full (kind 2) and incremental (kinds 3 and 4).

#include "dbu/DBUpdateExecutors.h"

#include <algorithm>
#include <atomic>

namespace bl {
namespace mgr {
namespace dbu {

using E = IDBUpdateConsumer;
namespace du = ::qz::sdk::com::quellor::pellium::dbupdate;

namespace {

// Entry identifiers of the incremental offers: never reused while the process runs.
std::atomic<std::uint32_t> g_entryId{0};

std::uint8_t percentByte(std::uint32_t percent) { return static_cast<std::uint8_t>(percent & 0xFFu); }

}  // namespace

// ---- full

DBUpdateExecutorFull::DBUpdateExecutorFull(const ExecutorEnvironment& environment)
    : DBUpdateExecutorBase(environment, "bl::mgr::dbu::DBUpdateExecutorFull") {}

DBUpdateExecutorFull::~DBUpdateExecutorFull() { DBUpdateExecutorBase::stop(); }

infos::NavDataUpdateOverviewInfo DBUpdateExecutorFull::getUpdateOverview() {
    return makeUpdateOverview(m_availableUpdates);
}

infos::NavDataUpdateInfos DBUpdateExecutorFull::getAvailableUpdates() { return m_availableUpdates; }

infos::NavDataUpdateOverviewInfo DBUpdateExecutorFull::makeUpdateOverview(
    const infos::NavDataUpdateInfos&) {
    infos::NavDataUpdateOverviewInfo overview;
    overview.currentVersion = "NIY: Old Version";
    overview.newVersion = m_fullUpdate.version;
    overview.updateableAreaName = "All Regions";
    overview.estimatedTime = m_fullUpdate.estimatedTime;
    overview.dataSize = m_fullUpdate.size;
    overview.totalNumberOfUpdates = 1;
    overview.selectedNumberOfUpdates = 1;
    return overview;
}

UpdateEnvironment DBUpdateExecutorFull::getUpdateEnvironment(const infos::NavDataUpdateInfos&) {
    UpdateEnvironment environment;
    environment.requiredInstallSize = m_fullUpdate.size;
    environment.downloadSize = 0;
    return environment;
}

bool DBUpdateExecutorFull::executeUpdate(const infos::NavDataUpdateInfos& list) {
    m_log.debug("Starting %zu out of %u available updates", list.updateInfoList.size(),
                list.numberOfAvailableUpdates);
    downloadDBUpdates();
    return true;
}

bool DBUpdateExecutorFull::downloadDBUpdates() {
    m_log.debug(" DBUpdateExecutorFull::downloadDBUpdates()");
    const std::uint32_t request = nextRequestNumber();
    if (m_dbUpdate != nullptr) m_dbUpdate->DownloadUpdate(0, 0, 0, 0, 0, {}, request, nullptr);
    report(E::DOWNLOAD_STARTED, 0, 10000, -1);
    return true;
}

void DBUpdateExecutorFull::installDBUpdates() {
    m_log.debug(" DBUpdateExecutorFull::installDBUpdates()");
    const std::uint32_t request = nextRequestNumber();
    if (m_dbUpdate != nullptr) m_dbUpdate->InstallUpdate(0, 0, 0, 0, 0, {}, request, nullptr);
    report(E::INSTALLATION_STARTED, 0, 10000, -1);
}

void DBUpdateExecutorFull::onAvailableUpdates(const AvailableUpdatesValue& value) {
    if (value.requestNumber != currentRequestNumber()) {
        m_log.warn("onAvailableUpdates with wrong requestID received");
        return;
    }
    if (value.updateKind != du::UPDATE_KIND_FULL) {
        report(E::AVAILABLE_UPDATES_ABORTED_BY_ERROR, 0, 0, -1);
        m_log.warn("onAvailableUpdates with wrong UpdateType received");
        return;
    }
    if (value.status == du::STATUS_ERROR) {
        report(E::AVAILABLE_UPDATES_ABORTED_BY_ERROR, 0, 0, -1);
        m_log.warn("onAvailableUpdates with STATUS_ERROR received");
        return;
    }
    const du::FullUpdate& full = value.fullUpdate;
    infos::NavDataUpdateInfoItem entry;
    entry.updateInfoId = 0;
    entry.productName = full.productName;
    entry.regionName = "All Regions";
    entry.versionName = full.version;
    entry.versionDateTime = full.dateTime;
    entry.description = full.productName;
    entry.selected = true;
    entry.downloadSize = full.size;
    entry.installSize = full.size;
    entry.isDownloaded = false;
    m_availableUpdates.updateInfoList.assign(1, entry);
    m_availableUpdates.numberOfAvailableUpdates = 1;
    m_fullUpdate = full;
    report(E::AVAILABLE_UPDATES_FINISHED, 100, 0, -1);
}

void DBUpdateExecutorFull::onAvailableUpdatesError() {
    m_log.warn("onAvailableUpdatesError received no available updates");
    report(E::AVAILABLE_UPDATES_ABORTED_BY_ERROR, 0, 0, -1);
}

void DBUpdateExecutorFull::onProgress(const ProgressValue& value) {
    m_log.debug("DBUpdateExecutorFull::onProgress:%s", value.text.c_str());
    const auto seconds = static_cast<std::int32_t>(value.seconds);
    switch (value.status) {
    case du::STATUS_INSTALLING:
        if (value.percent > 99) {
            m_log.debug("onProgress: Install finished");
            m_startTime = 0;
            report(E::INSTALLATION_FINISHED, percentByte(value.percent), seconds, -1);
            m_status = E::INSTALLATION_FINISHED;
            report(E::ALL_UPDATES_INSTALLED, percentByte(value.percent), seconds, -1);
            m_status = E::ALL_UPDATES_INSTALLED;
        } else {
            m_log.debug("onProgress: Install at %u", value.percent);
            const std::uint32_t remaining = calculateRemainingTime(m_startTime, value.percent);
            report(E::INSTALLATION_IN_PROGRESS, percentByte(value.percent),
                   static_cast<std::int32_t>(remaining), -1);
            m_status = E::INSTALLATION_IN_PROGRESS;
        }
        break;
    case du::STATUS_CANCELED:
        if (m_status == E::INSTALLATION_IN_PROGRESS) {
            m_log.warn("onProgress: STATUS_CANCELED at INSTALLATION_IN_PROGRESS");
            report(E::INSTALLATION_STOPPED, 0, 0, -1);
        }
        break;
    case du::STATUS_ERROR:
        if (m_status == E::INSTALLATION_IN_PROGRESS) {
            m_log.error("onProgress: STATUS_ERROR at INSTALLATION_IN_PROGRESS");
            report(E::INSTALLATION_ABORTED_BY_ERROR, 0, 10000, -1);
        }
        break;
    case du::STATUS_DOWNLOAD_FINISHED: installDBUpdates(); break;
    case du::STATUS_IDLE: break;
    default:
        m_log.debug("onProgress: DBUpdateStatus == %d; IDBUpdateConsumer::DataUpdateStatus == %d",
                    static_cast<int>(value.status), static_cast<int>(m_status));
        break;
    }
}

// ---- incremental

DBUpdateExecutorIncremental::DBUpdateExecutorIncremental(const ExecutorEnvironment& environment)
    : DBUpdateExecutorBase(environment, "bl::mgr::dbu::DBUpdateExecutorIncremental") {}

DBUpdateExecutorIncremental::~DBUpdateExecutorIncremental() { DBUpdateExecutorBase::stop(); }

infos::NavDataUpdateInfos DBUpdateExecutorIncremental::getAvailableUpdates() {
    return m_availableUpdates;
}

infos::NavDataUpdateOverviewInfo DBUpdateExecutorIncremental::makeUpdateOverview(
    const infos::NavDataUpdateInfos& list) {
    infos::NavDataUpdateOverviewInfo overview;
    overview.currentVersion = "Not yet implemented";
    overview.newVersion = getNewVersion(m_products);
    overview.updateableAreaName = getUpdateableAreaName(m_products);
    overview.dataSize = getSelectedDataSize(list);
    overview.totalNumberOfUpdates = getTotalNumberOfUpdates(m_products);
    overview.selectedNumberOfUpdates = getSelectedNumberOfUpdates(list);
    overview.estimatedTime = 1800 * overview.selectedNumberOfUpdates;
    return overview;
}

UpdateEnvironment DBUpdateExecutorIncremental::getUpdateEnvironment(
    const infos::NavDataUpdateInfos& selection) {
    m_log.debug("getUpdateEnvironment: selected %zu/%u updates", selection.updateInfoList.size(),
                selection.numberOfAvailableUpdates);
    UpdateEnvironment environment;
    for (const infos::NavDataUpdateInfoItem& item : selection.updateInfoList) {
        if (!item.selected) continue;
        environment.requiredInstallSize = std::max(environment.requiredInstallSize, item.installSize);
        environment.downloadSize += item.downloadSize;
        m_log.debug("%s needs to download %llu and needs installation size of %llu",
                    item.productName.c_str(), static_cast<unsigned long long>(item.downloadSize),
                    static_cast<unsigned long long>(item.installSize));
    }
    return environment;
}

void DBUpdateExecutorIncremental::onAvailableUpdates(const AvailableUpdatesValue& value) {
    if (value.requestNumber != currentRequestNumber()) {
        m_log.warn("onAvailableUpdates with wrong requestID received");
        return;
    }
    if (value.updateKind != du::UPDATE_KIND_INCREMENTAL && value.updateKind != du::UPDATE_KIND_PARTIAL) {
        report(E::AVAILABLE_UPDATES_ABORTED_BY_ERROR, 0, 0, -1);
        m_log.warn("onAvailableUpdates with wrong UpdateType %d received", static_cast<int>(value.updateKind));
        return;
    }
    if (value.products.empty()) {
        report(E::AVAILABLE_UPDATES_ABORTED_BY_ERROR, 0, 0, -1);
        m_log.warn("onAvailableUpdates received no available updates");
        return;
    }
    const bool partial = value.updateKind == du::UPDATE_KIND_PARTIAL;
    m_availableUpdates.updateInfoList.clear();
    m_availableUpdates.numberOfAvailableUpdates = 0;
    // Only the entries of this offer can be started: the positions refer to its products.
    m_entryIndex.clear();
    for (std::size_t i = 0; i < value.products.size(); ++i) {
        const DBUpdateProduct& product = value.products[i];
        for (std::size_t j = 0; j < product.regions.size(); ++j) {
            const DBUpdateRegion& region = product.regions[j];
            if (region.versions.empty()) continue;
            std::size_t chosen = 0;
            for (std::size_t k = 1; k < region.versions.size(); ++k)
                if (region.versions[k].versionNumber > region.versions[chosen].versionNumber) chosen = k;
            const DBUpdateVersion& version = region.versions[chosen];
            infos::NavDataUpdateInfoItem entry;
            entry.updateInfoId = ++g_entryId;
            entry.productName = product.productName;
            entry.regionName = std::to_string(region.regionNumber) +
                               (region.regionName.empty() ? "" : "-" + region.regionName);
            entry.versionName = std::to_string(version.versionNumber);
            entry.versionDateTime = version.dateTime;
            entry.description = !version.description.empty()
                                    ? version.description
                                    : "ProductDB " + std::to_string(i + 1) + " Update Region " +
                                          std::to_string(j + 1);
            entry.selected = partial;
            entry.downloadSize = version.downloadSize;
            entry.installSize = std::max(version.downloadSize, version.storedSize);
            entry.isDownloaded = false;
            m_availableUpdates.updateInfoList.push_back(entry);
            ++m_availableUpdates.numberOfAvailableUpdates;
            m_entryIndex[entry.updateInfoId] = EntrySource{i, j, chosen};
        }
    }
    m_log.debug("onAvailableUpdates: Got %u available Updates, update type [%s]",
                m_availableUpdates.numberOfAvailableUpdates, partial ? "PARTIAL" : "INCREMENTAL");
    m_products = value.products;
    report(E::AVAILABLE_UPDATES_FINISHED, 100, 0, -1);
}

bool DBUpdateExecutorIncremental::executeUpdate(const infos::NavDataUpdateInfos& list) {
    m_log.debug("Starting %zu out of %u available updates", list.updateInfoList.size(),
                list.numberOfAvailableUpdates);
    m_regionJobs.clear();
    for (const infos::NavDataUpdateInfoItem& item : list.updateInfoList) {
        if (!item.selected) continue;
        const auto source = m_entryIndex.find(item.updateInfoId);
        if (source == m_entryIndex.end()) continue;
        // An identifier of an earlier offer may point past the products of the latest one.
        if (source->second.product >= m_products.size()) continue;
        const DBUpdateProduct& product = m_products[source->second.product];
        if (source->second.region >= product.regionTable.size()) {
            m_log.warn("executeUpdate: no region key for entry %u", item.updateInfoId);
            continue;
        }
        const DBUpdateRegionKey& key = product.regionTable[source->second.region];
        RegionJob job;
        std::copy(std::begin(product.productNumbers), std::end(product.productNumbers), job.productNumbers);
        job.regionId = key.regionId;
        job.regionNumbers.push_back(key.regionNumber);
        m_regionJobs.push_back(job);
    }
    return downloadOneUpdateRegionDB();
}

bool DBUpdateExecutorIncremental::downloadOneUpdateRegionDB() {
    m_log.debug("downloadOneUpdateRegionDB, regions remaining: %zu", m_regionJobs.size());
    if (m_regionJobs.empty()) return false;
    const RegionJob& job = m_regionJobs.front();
    const std::uint32_t request = nextRequestNumber();
    if (m_dbUpdate != nullptr)
        m_dbUpdate->DownloadUpdate(job.productNumbers[0], job.productNumbers[1], job.productNumbers[2],
                                   job.productNumbers[3], job.regionId, job.regionNumbers, request,
                                   nullptr);
    report(E::DOWNLOAD_STARTED, 0, 10000, -1);
    return true;
}

void DBUpdateExecutorIncremental::installOneUpdateRegionDB() {
    m_log.debug("installOneUpdateRegionDB, regions remaining: %zu", m_regionJobs.size());
    // The engine installs the region on its own; the number only moves on.
    nextRequestNumber();
    if (!m_regionJobs.empty()) m_regionJobs.erase(m_regionJobs.begin());
    report(E::INSTALLATION_STARTED, 0, 600, -1);
}

void DBUpdateExecutorIncremental::onProgress(const ProgressValue& value) {
    const auto seconds = static_cast<std::int32_t>(value.seconds);
    switch (value.status) {
    case du::STATUS_DOWNLOADING:
        if (value.percent > 99) {
            m_log.debug("onProgress: Download finished");
            report(E::DOWNLOAD_FINISHED, percentByte(value.percent), seconds, -1);
            m_incStatus = E::DOWNLOAD_FINISHED;
            m_startTime = 0;
            installOneUpdateRegionDB();
        } else {
            m_log.debug("onProgress: Download at %u", value.percent);
            const std::uint32_t remaining = calculateRemainingTime(m_startTime, value.percent);
            report(E::DOWNLOAD_IN_PROGRESS, percentByte(value.percent),
                   static_cast<std::int32_t>(remaining), -1);
            m_incStatus = E::DOWNLOAD_IN_PROGRESS;
        }
        break;
    case du::STATUS_INSTALLING:
        if (value.percent > 99) {
            report(E::INSTALLATION_FINISHED, percentByte(value.percent), seconds, -1);
            if (downloadOneUpdateRegionDB()) {
                m_log.debug("onProgress: This installation finished");
            } else {
                m_log.debug("onProgress: prepare finished");
                if (m_dbUpdate != nullptr) m_dbUpdate->ApplyUpdate(currentRequestNumber(), nullptr);
            }
        } else {
            m_log.debug("onProgress: Installing at %u", value.percent);
            const std::uint32_t remaining = calculateRemainingTime(m_startTime, value.percent);
            report(E::INSTALLATION_IN_PROGRESS, percentByte(value.percent),
                   static_cast<std::int32_t>(remaining), -1);
            m_incStatus = E::INSTALLATION_IN_PROGRESS;
        }
        break;
    case du::STATUS_CANCELED:
        if (m_incStatus == E::DOWNLOAD_IN_PROGRESS) {
            m_log.warn("onProgress: STATUS_CANCELED at DOWNLOAD_IN_PROGRESS");
            report(E::DOWNLOAD_STOPPED, 0, 0, -1);
        } else if (m_incStatus == E::INSTALLATION_IN_PROGRESS) {
            m_log.warn("onProgress: STATUS_CANCELED at INSTALLATION_IN_PROGRESS");
            report(E::INSTALLATION_STOPPED, 0, 0, -1);
        }
        break;
    case du::STATUS_ERROR:
        if (m_incStatus == E::DOWNLOAD_IN_PROGRESS) {
            m_log.error("onProgress: STATUS_ERROR at DOWNLOAD_IN_PROGRESS");
            report(E::DOWNLOAD_ABORTED_BY_ERROR, 0, 0, -1);
        } else if (m_incStatus == E::INSTALLATION_IN_PROGRESS) {
            m_log.error("onProgress: STATUS_ERROR at INSTALLATION_IN_PROGRESS");
            report(E::INSTALLATION_ABORTED_BY_ERROR, 0, 0, -1);
        }
        break;
    default: break;
    }
}

void DBUpdateExecutorIncremental::onAvailableUpdatesError() {
    m_log.warn("onAvailableUpdatesError received no available updates");
    report(E::AVAILABLE_UPDATES_ABORTED_BY_ERROR, 0, 0, -1);
}

void DBUpdateExecutorIncremental::onPrepareUpdate(Ticket) { m_log.warn("onPrepareUpdate"); }

void DBUpdateExecutorIncremental::onPrepareUpdateError(Ticket) {
    m_log.warn("onPrepareUpdateError, prepare aborted");
    report(E::INSTALLATION_ABORTED_BY_ERROR, 0, 0, -1);
}

void DBUpdateExecutorIncremental::onPrepareUpdateNotProcessed(Ticket) {
    m_log.warn("onPrepareUpdateNotProcessed, prepare aborted");
}

void DBUpdateExecutorIncremental::onApplyUpdate(Ticket) {
    m_log.warn("onApplyUpdate, update done");
    report(E::ALL_UPDATES_INSTALLED, 100, 0, -1);
    m_incStatus = E::ALL_UPDATES_INSTALLED;
}

void DBUpdateExecutorIncremental::onApplyUpdateError(Ticket) {
    m_log.warn("onApplyUpdateError, installation aborted");
    report(E::INSTALLATION_ABORTED_BY_ERROR, 0, 0, -1);
}

void DBUpdateExecutorIncremental::onApplyUpdateNotProcessed(Ticket) {
    m_log.warn("onApplyUpdateNotProcessed, apply aborted");
}

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
