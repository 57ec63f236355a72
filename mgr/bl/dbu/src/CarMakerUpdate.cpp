// The car maker's own update from a medium (the ZTDBUpdate operations and attributes): when a
// medium is announced the update service is pointed at it and handed the medium's package
// metadata, the package's database version is compared with the installed one, and on request
// the package is installed, with the engine stopped first where a database is installed. When
// the installation is finished the lifecycle restarts the system in order.

#include "ControllerListeners.h"
#include "dbu/UpdateMedia.h"
#include "strings/StringUtils.h"

#include <boost/filesystem.hpp>

#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {
namespace dbu {

namespace du = qz::sdk::com::quellor::pellium::dbupdate;
using ZTInfo = infos::ZTDBUpdateInfo;
using ZTStatus = infos::ZTDBUpdateStatus;

namespace {

// The retry that exceeds this cancels the installation.
const std::uint32_t MAX_RETRIES = 2;

template <class Record>
void answer(qz::comm::InterfaceBase::Call<Record>& call, bool ok) {
    if (ok)
        qz::comm::succeedCall(call, typename Record::result_type());
    else
        qz::comm::failCall(call);
}

// The version an offer carries: the full package's, else that of its first product.
std::string packageVersion(const du::AvailableUpdates& value) {
    if (!value.fullUpdate.version.empty()) return value.fullUpdate.version;
    return value.products.empty() ? std::string() : value.products.front().versionText;
}

}  // namespace

void BLDataBaseUpdateController::ztLog(const char* text) {
    m_log.debug("%s", text);
    std::printf("%s\n", text);
}

bool BLDataBaseUpdateController::databasePathExists() const {
    boost::system::error_code error;
    return !m_settings.databasePath.empty() && boost::filesystem::exists(m_settings.databasePath, error);
}

void BLDataBaseUpdateController::publishZTInfo(ZTInfo info) { setAttributeZTDBUpdateInfos({info}); }

void BLDataBaseUpdateController::publishZTProgress(ZTStatus status, std::uint8_t percent) {
    setAttributeZTDBUpdateProgress({status, percent});
}

// ---- the package check

void BLDataBaseUpdateController::carMakerMediumAnnounced(const UpdateSourceDevice& device) {
    m_mediaPresent = true;
    m_mediaPath = device.path;
    m_packageMetaDataPath = device.path + "/" + UPDATE_FOLDER + "/" + METADATA_FILE;
    // A medium's check never compares another medium's package.
    m_packageVersionReceived = false;
    m_packageDBVersion.clear();
    if (databasePathExists()) {
        m_currentVersionReceived = false;
        requestCurrentDBVersion();
    } else {
        // No installed database: any package is newer.
        m_currentDBVersion.clear();
        m_currentVersionReceived = true;
    }
    if (m_dbUpdate == nullptr) return;
    const std::string folder = device.folder.empty() ? std::string(UPDATE_FOLDER) : device.folder;
    m_dbUpdate->SetUpdateSource((boost::filesystem::path(device.path) / folder).string(), "", "", "", "",
                                "", ticket());
}

void BLDataBaseUpdateController::carMakerMediumRemoved(const std::string& mountPath) {
    if (!m_mediaPresent || mountPath != m_mediaPath) return;
    m_mediaPresent = false;
    m_mediaPath.clear();
    m_packageMetaDataPath.clear();
    publishZTInfo(ZTInfo::ZTDBU_INFO_USBDISCONNECT);
}

void BLDataBaseUpdateController::requestCurrentDBVersion() {
    if (m_commonConfiguration != nullptr) m_commonConfiguration->GetNDSDBInfo(ticket());
}

void BLDataBaseUpdateController::onUpdateSourceAnswer(Answer kind) {
    if (kind == Answer::ERROR) {
        ztLog("[ZTDBU] onSetUpdateSourceError");
        publishZTInfo(ZTInfo::ZTDBU_INFO_REREADINGFILE);
        return;
    }
    if (kind == Answer::NOT_PROCESSED) {
        ztLog("[ZTDBU] onSetUpdateSourceNotProcessed");
        return;
    }
    ztLog("[ZTDBU] onSetUpdateSource");
    if (!m_mediaPresent) return;
    // Read within the medium's update folder and size limit.
    std::string text;
    bool missing = false;
    std::string error;
    if (!readMetadataText(m_mediaPath, text, missing, error)) {
        m_log.debug(missing ? "[ZTDBU] onSetUpdateSource DB check file not found"
                            : "[ZTDBU] onSetUpdateSource DB check file can not open");
        m_log.debug("[ZTDBU] onSetUpdateSource %s", error.c_str());
        publishZTInfo(ZTInfo::ZTDBU_INFO_WRONGFILE);
        return;
    }
    ztLog("[ZTDBU] onSetUpdateSource checkPah ok");
    ztLog("[ZTDBU] onSetUpdateSource file open ok");
    // The medium's text is written with its control characters escaped: a file cannot add a line.
    using qz::base::strings::escapeControls;
    ztLog(("[ZTDBU] onSetUpdateSource checkPah: " + escapeControls(m_packageMetaDataPath)).c_str());
    ztLog(("[ZTDBU] onSetUpdateSource checkString: " + escapeControls(text)).c_str());
    if (m_dbUpdate == nullptr) {
        ztLog("[ZTDBU] onSetUpdateSource m_dbUpdateRAWPtr is NULL");
        return;
    }
    m_dbUpdate->SetUpdatePackageMetaData({{m_packageMetaDataPath, text}}, "", ticket());
}

void BLDataBaseUpdateController::onPackageMetaDataAnswer(Answer kind) {
    if (kind == Answer::ERROR) {
        ztLog("[ZTDBU] onSetUpdatePackageMetaDataError");
        publishZTInfo(ZTInfo::ZTDBU_INFO_NOFILE);
        return;
    }
    if (kind == Answer::NOT_PROCESSED) {
        ztLog("[ZTDBU] onSetUpdatePackageMetaDataNotProcessed");
        return;
    }
    ztLog("[ZTDBU] onSetUpdatePackageMetaData");
    if (m_dbUpdate == nullptr) {
        ztLog("[ZTDBU] onSetUpdatePackageMetaData m_dbUpdateRAWPtr is NULL");
        return;
    }
    m_dbUpdate->RequestAvailableUpdates(0, {}, ticket());
}

void BLDataBaseUpdateController::onPackageOffer(const AvailableUpdatesValue& value) {
    if (value.status != du::STATUS_PACKAGE_AVAILABLE) {
        // No package, no version: the installed version arriving later must not turn "no
        // file" into "version old".
        ztLog("[ZTDBU] onAvailableUpdates no file");
        if (m_mediaPresent) publishZTInfo(ZTInfo::ZTDBU_INFO_NOFILE);
        return;
    }
    m_packageVersionReceived = true;
    m_packageDBVersion = packageVersion(value);
    if (!m_currentVersionReceived) {
        ztLog("[ZTDBU] onAvailableUpdates current db version not received");
        return;
    }
    m_log.debug("[ZTDBU] onAvailableUpdates USB DBVersion = %s", m_packageDBVersion.c_str());
    publishVersionCheck();
}

void BLDataBaseUpdateController::onPackageOfferEnded() { publishZTInfo(ZTInfo::ZTDBU_INFO_NOFILE); }

void BLDataBaseUpdateController::onCurrentDBVersion(Answer kind, const DatabaseInfos& databases) {
    if (kind != Answer::RESULT) {
        ztLog(kind == Answer::ERROR ? "[ZTDBU] onGetNDSDBInfoError" : "[ZTDBU] onGetNDSDBInfoNotProcessed");
        return;
    }
    // The database in use: the last flagged one, else the first.
    std::string version = databases.empty() ? std::string() : databases.front().m_Text;
    for (const auto& database : databases)
        if ((database.m_Flags & 1u) != 0) version = database.m_Text;
    m_currentDBVersion = version;
    m_currentVersionReceived = true;
    m_log.debug("[ZTDBU] onGetNDSDBInfo current DBVersion = %s", version.c_str());
    std::printf("[ZTDBU] onGetNDSDBInfo current DBVersion = %s\n", version.c_str());
    if (!m_packageVersionReceived) {
        ztLog("[ZTDBU] onGetNDSDBInfo new db version not receive");
        return;
    }
    publishVersionCheck();
}

void BLDataBaseUpdateController::publishVersionCheck() {
    if (isNewerDBVersion(m_currentDBVersion, m_packageDBVersion)) {
        ztLog("[ZTDBU] DBU_CompareDBVersion DBU_VERSION_NEW");
        publishZTInfo(ZTInfo::ZTDBU_INFO_AVAILABLEFILE);
    } else {
        ztLog("[ZTDBU] DBU_CompareDBVersion DBU_VERSION_OLD");
        publishZTInfo(ZTInfo::ZTDBU_INFO_VERSIONOLD);
    }
}

// ---- the installation

void BLDataBaseUpdateController::installPackage() {
    m_dbUpdate->InstallUpdate(0, 0, 0, 0, 0, {}, 0, ticket());
}

void BLDataBaseUpdateController::onInstallAnswer(Answer kind) {
    switch (kind) {
    case Answer::RESULT: ztLog("[ZTDBU] onInstallUpdate"); break;
    case Answer::ERROR:
        ztLog("[ZTDBU] onInstallUpdateError");
        publishZTProgress(ZTStatus::ZTDBU_STATUS_ERROR, 0);
        break;
    case Answer::NOT_PROCESSED: ztLog("[ZTDBU] onInstallUpdateNotProcessed"); break;
    }
}

void BLDataBaseUpdateController::onInstallProgress(const ProgressValue& value) {
    m_log.debug("[ZTDBU] onProgress: DBUpdateStatus = %d", static_cast<int>(value.status));
    std::printf("[ZTDBU] onProgress %d\n", static_cast<int>(value.status));
    m_lastProgressStatus = value.status;
    switch (value.status) {
    case du::STATUS_INSTALLING: {
        m_retryCount = 0;
        const std::uint8_t percent = static_cast<std::uint8_t>(value.percent > 100 ? 100 : value.percent);
        publishZTProgress(ZTStatus::ZTDBU_STATUS_INSTALLING, percent);
        std::printf("[ZTDBU] onProgress  STATUS_INSTALLING: %u\n", static_cast<unsigned>(percent));
        break;
    }
    case du::STATUS_CANCELED:
        m_retryCount = 0;
        publishZTProgress(ZTStatus::ZTDBU_STATUS_FAILD, 0);
        std::printf("[ZTDBU] onProgress  STATUS_CANCELED\n");
        break;
    case du::STATUS_ERROR:
        publishZTProgress(ZTStatus::ZTDBU_STATUS_ERROR, 0);
        std::printf("[ZTDBU] onProgress  STATUS_ERROR\n");
        break;
    case du::STATUS_INSTALL_FINISHED:
        m_retryCount = 0;
        // The new database is on disk before the system starts again; the restart is the
        // lifecycle's orderly one, in which every controller keeps its settings.
        ::sync();
        ztLog("[ZTDBU] onProgress  STATUS_INSTALL_FINISHED: restarting");
        if (m_lifecycleProvider != nullptr) m_lifecycleProvider->restartSystem();
        break;
    default: break;
    }
}

// ---- operations

void BLDataBaseUpdateController::ZTDBUpdateGetInfo(Call<ZTDBUpdateGetInfoRecord> call) {
    ztLog("[ZTDBU] ZTDBUpdateGetInfo");
    answer(call, true);
}

// Without the update service (updates disabled or not started) nothing can be sent: the
// caller hears an error instead of a success that did nothing, and the engine is not stopped
// for an installation that cannot come.
void BLDataBaseUpdateController::ZTDBUpdateStart(Call<ZTDBUpdateStartRecord> call) {
    ztLog("[ZTDBU] ZTDBUpdateStart");
    m_retryCount = 0;
    if (m_dbUpdate == nullptr) {
        ztLog("[ZTDBU] ZTDBUpdateStart m_dbUpdateRAWPtr is NULL");
        answer(call, false);
        return;
    }
    if (databasePathExists()) {
        // The installed database is replaced only with the engine stopped.
        m_installAfterStop = true;
        if (m_lifecycleProvider != nullptr) m_lifecycleProvider->triggerStop();
    } else {
        installPackage();
    }
    answer(call, true);
}

void BLDataBaseUpdateController::ZTDBUpdateRetry(Call<ZTDBUpdateRetryRecord> call) {
    ztLog("[ZTDBU] ZTDBUpdateRetry");
    ++m_retryCount;
    if (m_dbUpdate == nullptr) {
        ztLog("[ZTDBU] ZTDBUpdateRetry m_dbUpdateRAWPtr is NULL");
        answer(call, false);
        return;
    }
    if (m_retryCount > MAX_RETRIES) {
        m_retryCount = 0;
        m_dbUpdate->CancelRequest(0, 0);
        publishZTProgress(ZTStatus::ZTDBU_STATUS_FAILD, 0);
    } else if (!m_mediaPresent) {
        publishZTProgress(ZTStatus::ZTDBU_STATUS_ERROR, 0);
    } else {
        installPackage();
    }
    answer(call, true);
}

void BLDataBaseUpdateController::ZTDBUpdateCancle(Call<ZTDBUpdateCancleRecord> call) {
    ztLog("[ZTDBU] ZTDBUpdateCancle");
    if (m_dbUpdate == nullptr) {
        ztLog("[ZTDBU] ZTDBUpdateCancle m_dbUpdateRAWPtr is NULL");
        answer(call, false);
        return;
    }
    m_dbUpdate->CancelRequest(0, 0);
    m_retryCount = 0;
    answer(call, true);
}

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
