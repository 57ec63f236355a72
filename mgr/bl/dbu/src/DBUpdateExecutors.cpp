/*
 * Runs a map update on behalf of a consumer, either against the real update service or as a timed
 * demonstration that needs none. The base executor registers as a listener of the service, starts
 * requests on it and turns the service's callbacks into progress reports for the consumer. The
 * demo executor gives the base no service; it builds its own list of updates, and a chain of
 * timers drives its status machine, one step per timer. In both, report() is the path to the
 * consumer, and m_stopped, set by stop(), tells the demo's next step to end the run.
 */
#include "dbu/DBUpdateExecutors.h"

#include "config/Configuration.h"
#include "os/Directory.h"
#include "os/Path.h"
#include "strings/StringUtils.h"

#include <algorithm>
#include <atomic>

namespace bl {
namespace mgr {
namespace dbu {

using E = IDBUpdateConsumer;

namespace {
const std::uint64_t TEN_MIB = 10485760ULL;
}  // namespace

// ---- base

namespace {

// Shared by every executor in the process and atomic, so two requests never get the same number
// until the counter wraps. Zero means that no request has been numbered yet.
std::atomic<std::uint32_t> g_requestNumber{0};

// The key every metadata export hands to the engine; a setting may replace it.
const char* const EXPORT_PUBLIC_KEY =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDBIEa4CTEXVi5ezYqW2pYloWY3\n"
    "VQ4Sxt2c1juTSFnG2a+jdhhWrNwTYysZ0ksOILOQvq4ReBh3qIpytqXndRVyh/K+\n"
    "KuQKS24ApX2jMOxysPY2j4Udc1g6RyuUvR3FHqv3D+aJkbApCfbusShUje/D/G1S\n"
    "rFfcUwL6IPm2hMBIQwIDAQAB\n"
    "-----END PUBLIC KEY-----";

}  // namespace

std::uint32_t nextRequestNumber() { return ++g_requestNumber; }
std::uint32_t currentRequestNumber() { return g_requestNumber.load(); }

DBUpdateExecutorBase::DBUpdateExecutorBase(const ExecutorEnvironment& environment,
                                           const char* logName)
    : DBUpdateExecutorBase(environment, logName, environment.dbUpdate) {}

// Settings are read once, here, so a later change of the configuration reaches only executors
// built afterwards. A null service is allowed: listen() then does nothing and the methods that
// need the service return without it. Without a binder in the environment the default one is used.
DBUpdateExecutorBase::DBUpdateExecutorBase(const ExecutorEnvironment& environment,
                                           const char* logName, DBUpdateService* dbUpdate)
    : IListenerAdaptor(environment.binder != nullptr ? *environment.binder
                                                     : qz::core::ResourcesBinder::getDefault()),
      m_consumer(environment.consumer),
      m_log(logName),
      m_dbUpdate(dbUpdate),
      m_stopwatch(true),
      m_clock(environment.clock) {
    if (m_clock) m_clockOrigin = m_clock();
    m_availableUpdates.numberOfAvailableUpdates = 0;
    listen();
    const qz::base::config::Section& vorel = qz::base::config::Configuration::getSection("vorel");
    m_url = vorel.getValue("dbupdate_incremental_url").asString(0, "");
    m_userName = vorel.getValue("dbupdate_incremental_username").asString(0, "");
    m_password = vorel.getValue("dbupdate_incremental_passwd").asString(0, "");
    m_key = vorel.getValue("dbupdate_incremental_key").asString(0, "");
    m_publicKey = qz::base::config::Configuration::getSection("IVI")
                      .getValue("dbupdate_export_public_key")
                      .asString(0, EXPORT_PUBLIC_KEY);
}

// Being a listener and being subscribed are separate. With a service present the executor
// registers as a listener in any case, but it subscribes to the pushed values of available updates
// and progress only when the setting is on, which by default it is not.
void DBUpdateExecutorBase::listen() {
    if (m_dbUpdate == nullptr) return;
    m_dbUpdate->addListener(this);
    const bool subscribe = qz::base::config::Configuration::getSection("IVI_REG_ENABLE")
                               .getValue("dbupdate")
                               .asBool(0, false);
    if (subscribe) {
        m_dbUpdate->subscribeAvailableUpdates(this);
        m_dbUpdate->subscribeProgress(this);
    }
}

DBUpdateExecutorBase::~DBUpdateExecutorBase() { DBUpdateExecutorBase::stop(); }

void DBUpdateExecutorBase::report(E::DataUpdateStatus status, std::uint8_t progress,
                                  std::int32_t remainingSeconds, std::int32_t updateInfoId) {
    if (!m_consumer) return;
    UpdateProgress report;
    report.status = status;
    report.progress = progress;
    report.remainingSeconds = remainingSeconds;
    report.updateInfoId = updateInfoId;
    m_consumer->onUpdateProgress(report);
}

// A clock that has gone backwards gives 0, because converting a negative double to an unsigned
// integer is undefined. Fractions are cut off: 2.9 seconds count as 2.
std::uint32_t DBUpdateExecutorBase::elapsedSeconds() const {
    const double seconds = m_clock ? m_clock() - m_clockOrigin : m_stopwatch.elapsedSeconds();
    return seconds > 0 ? static_cast<std::uint32_t>(seconds) : 0;
}

// Extrapolates linearly from the time used so far; startTime is on the scale of elapsedSeconds().
// With startTime 10, 40 seconds elapsed and 25 percent done, 30 seconds were spent, so 30 * 100 /
// 25 - 30 gives 90 seconds to go. The product is formed before the integer division, which would
// otherwise lose precision.
std::uint32_t DBUpdateExecutorBase::calculateRemainingTime(std::uint32_t startTime,
                                                           std::uint32_t percent) {
    if (startTime == 0) {
        m_log.debug("calculateRemainingTime resetting startTime");
        m_startTime = elapsedSeconds();
    }
    // Zero percent gives nothing to extrapolate from and would divide by zero, so a flat hour is
    // answered.
    if (percent == 0) {
        m_log.debug("calculateRemainingTime for 0 percent");
        return 3600;
    }
    const std::uint32_t elapsed = elapsedSeconds() - startTime;
    const std::uint32_t remaining = elapsed * 100 / percent - elapsed;
    m_log.debug("calculateRemainingTime for %d percent, remaining time %d seconds",
                static_cast<int>(percent), static_cast<int>(remaining));
    return remaining;
}

infos::NavDataUpdateOverviewInfo DBUpdateExecutorBase::getUpdateOverview() {
    return makeUpdateOverview(m_availableUpdates);
}

infos::NavDataUpdateInfos DBUpdateExecutorBase::getAvailableUpdates() {
    infos::NavDataUpdateInfos none;
    none.numberOfAvailableUpdates = 0;
    return none;
}

infos::NavDataUpdateOverviewInfo DBUpdateExecutorBase::makeUpdateOverview(
    const infos::NavDataUpdateInfos&) {
    infos::NavDataUpdateOverviewInfo overview;
    overview.estimatedTime = 0;
    overview.dataSize = 0;
    overview.totalNumberOfUpdates = 0;
    overview.selectedNumberOfUpdates = 0;
    return overview;
}

UpdateEnvironment DBUpdateExecutorBase::getUpdateEnvironment(const infos::NavDataUpdateInfos&) {
    return UpdateEnvironment();
}

// Only starts the search: true means that the request was sent, and the result arrives later
// through the listener. The in-progress report goes out first, so the consumer hears of the search
// before its answer.
bool DBUpdateExecutorBase::requestAvailableUpdates(const UpdateSourceDevice& source) {
    if (!m_consumer || m_dbUpdate == nullptr) {
        m_log.debug("requestAvailableUpdates: no consumer or no update service");
        return false;
    }
    report(E::AVAILABLE_UPDATES_IN_PROGRESS, 1, 10000, -1);
    // A source folder that exists on this system wins; an unset or vanished path falls back to the
    // configured URL with its credentials and key. The source must be set before
    // RequestAvailableUpdates, which does not name one itself.
    if (!source.path.empty() && qz::base::os::Directory::exists(source.path)) {
        m_dbUpdate->SetUpdateSource(qz::base::os::Path::append(source.path, source.folder), "", "", "",
                                    "", "", nullptr);
        m_log.debug("requestAvailableUpdates via path: %s",
                    qz::base::strings::escapeControls(source.path).c_str());
    } else {
        m_dbUpdate->SetUpdateSource("", "", m_url, m_userName, m_password, m_key, nullptr);
        m_log.debug("requestAvailableUpdates via url: %s", m_url.c_str());
    }
    m_dbUpdate->RequestAvailableUpdates(nextRequestNumber(), {}, nullptr);
    return true;
}

bool DBUpdateExecutorBase::executeUpdate(const infos::NavDataUpdateInfos&) { return false; }

// Hands the three values over first and exports afterwards, because the export call itself carries
// only the key and the path. The outcome comes back through onExportMetaInfo or one of its two
// failure callbacks.
void DBUpdateExecutorBase::exportMetaInfo(const UpdateMetaInfo& metaInfo, const std::string& path) {
    if (m_dbUpdate == nullptr) {
        // Nothing can be exported; the machine waiting for the outcome must hear it.
        m_log.warn("exportMetaInfo: no update service");
        report(E::EXPORT_METAINFO_FAILED);
        return;
    }
    ::qz::sdk::com::quellor::pellium::dbupdate::MetaInfo engineInfo;
    engineInfo.first = metaInfo.first;
    engineInfo.second = metaInfo.second;
    engineInfo.third = metaInfo.third;
    m_dbUpdate->SetMetaInfo(engineInfo, nullptr);
    m_dbUpdate->ExportMetaInfo(m_publicKey, path, nullptr);
}

// Does its work once; a second call, such as the destructor's after an explicit stop, returns at
// once. The request cancelled is the one numbered last in the whole process. Both subscriptions
// are given up whether or not listen() made them.
bool DBUpdateExecutorBase::stop() {
    if (m_stopped) return true;
    m_stopped = true;
    if (m_dbUpdate == nullptr) return true;
    m_dbUpdate->CancelRequest(currentRequestNumber(), 0);
    m_dbUpdate->removeListener(this);
    m_dbUpdate->unsubscribeAvailableUpdates(this);
    m_dbUpdate->unsubscribeProgress(this);
    return true;
}

void DBUpdateExecutorBase::onAvailableUpdates(const AvailableUpdatesValue&) {
    m_log.error("onAvailableUpdates, not supported for BaseExecutor");
}
void DBUpdateExecutorBase::onAvailableUpdatesError() {
    m_log.error("onAvailableUpdatesError, not supported for BaseExecutor");
}
void DBUpdateExecutorBase::onProgress(const ProgressValue&) {
    m_log.error("onProgress, not supported for BaseExecutor");
}
void DBUpdateExecutorBase::onDownloadUpdate(Ticket) {
    m_log.debug("onDownloadUpdate, download started");
}
void DBUpdateExecutorBase::onDownloadUpdateError(Ticket) {
    m_log.warn("onDownloadUpdateError, download aborted");
    report(E::DOWNLOAD_ABORTED_BY_ERROR);
}
void DBUpdateExecutorBase::onDownloadUpdateNotProcessed(Ticket) {
    m_log.warn("onDownloadUpdateNotProcessed, download aborted");
    report(E::DOWNLOAD_ABORTED_BY_ERROR);
}
void DBUpdateExecutorBase::onInstallUpdate(Ticket) {
    m_log.debug("onInstallUpdate, installation started");
}
void DBUpdateExecutorBase::onInstallUpdateError(Ticket) {
    m_log.warn("onInstallUpdateError, installation aborted");
    report(E::INSTALLATION_ABORTED_BY_ERROR);
}
void DBUpdateExecutorBase::onInstallUpdateNotProcessed(Ticket) {
    m_log.warn("onInstallUpdateNotProcessed");
}
void DBUpdateExecutorBase::onExportMetaInfo(Ticket, const std::string& path) {
    m_log.debug("onExportMetaInfo: %s", qz::base::strings::escapeControls(path).c_str());
    report(E::EXPORT_METAINFO_FINISHED);
}
void DBUpdateExecutorBase::onExportMetaInfoError(Ticket) {
    m_log.warn("onExportMetaInfoError!");
    report(E::EXPORT_METAINFO_FAILED);
}
void DBUpdateExecutorBase::onExportMetaInfoNotProcessed(Ticket) {
    m_log.warn("onExportMetaInfoNotProcessed!");
    report(E::EXPORT_METAINFO_FAILED);
}

// ---- demo

DBUpdateExecutorDemo::DBUpdateExecutorDemo(const ExecutorEnvironment& environment)
    : DBUpdateExecutorDemo(
          environment,
          qz::base::config::Configuration::getSection("IVI")
              .getValue("dbupdate_demo_success")
              .asBool(0, false),
          qz::base::config::Configuration::getSection("IVI")
              .getValue("dbupdate_demo_numberOfUpdates")
              .asUShort(0, 2)) {}

// The null service keeps the base from listening or sending anything, so stop() merely sets
// m_stopped for step() to see. The environment must carry a binder, since the timer callbacks take
// their model and agent from it. In error mode the given number of updates is replaced by
// buildList().
DBUpdateExecutorDemo::DBUpdateExecutorDemo(const ExecutorEnvironment& environment,
                                           bool successMode, std::uint16_t numberOfUpdates)
    : DBUpdateExecutorBase(environment, "bl::mgr::dbu::DBUpdateExecutorDemo", nullptr),
      Callback(environment.binder->getModel(), environment.binder->getAgent()),
      m_successMode(successMode),
      m_numberOfUpdates(numberOfUpdates) {
    buildList();
}

DBUpdateExecutorDemo::~DBUpdateExecutorDemo() {
    // A signed-out subscription never calls back.
    if (m_timerRegistration != nullptr) m_timerRegistration->signOut();
}

// In success mode the entries are numbered from 0. In error mode there is one entry per error
// trigger and its id is the status value itself, so that choosing an entry in the list chooses the
// error to be played.
void DBUpdateExecutorDemo::buildList() {
    m_demoList.updateInfoList.clear();
    auto entry = [](std::uint32_t id, const std::string& product, const std::string& region,
                    const std::string& version, const std::string& description) {
        infos::NavDataUpdateInfoItem item;
        item.updateInfoId = id;
        item.productName = product;
        item.regionName = region;
        item.versionName = version;
        item.versionDateTime = "05/22/2017";
        item.description = description;
        item.selected = false;
        // Sizes cycle with the id through 10, 20 and 30 MiB: id 0 gives 10, id 2 gives 30 and id 3
        // is back at 10.
        item.downloadSize = TEN_MIB * ((id % 3) + 1);
        item.installSize = item.downloadSize;
        item.isDownloaded = false;
        return item;
    };
    if (m_successMode) {
        for (std::uint32_t i = 0; i < m_numberOfUpdates; ++i)
            m_demoList.updateInfoList.push_back(entry(i, "RVX_DEMO_PRODUCT",
                                                      "UR-" + std::to_string((i % 8) + 1), "1610",
                                                      "IVI_JPN_master_" + std::to_string(i)));
    } else {
        m_errorTriggers = {{E::AVAILABLE_UPDATES_STOPPED, E::AVAILABLE_UPDATES_IN_PROGRESS},
                           {E::AVAILABLE_UPDATES_ABORTED_BY_ERROR, E::AVAILABLE_UPDATES_IN_PROGRESS},
                           {E::DOWNLOAD_ABORTED_BY_ERROR, E::DOWNLOAD_IN_PROGRESS},
                           {E::INSTALLATION_ABORTED_BY_ERROR, E::INSTALLATION_IN_PROGRESS},
                           {E::DBCHECK_FAILED, E::DBCHECK_IN_PROGRESS},
                           {E::DBCHECK_ABORTED_BY_ERROR, E::DBCHECK_IN_PROGRESS},
                           {E::UPDATE_SOURCE_ERROR, E::AVAILABLE_UPDATES_IN_PROGRESS},
                           {E::UNKNOWN_ERROR, E::INSTALLATION_FINISHED}};
        for (const auto& trigger : m_errorTriggers) {
            const auto k = static_cast<std::uint32_t>(trigger.first);
            m_demoList.updateInfoList.push_back(entry(k, "RVX_Errors",
                                                      "ERR-" + std::to_string((k % 8) + 1), "666",
                                                      updateStatusText(trigger.first)));
        }
        m_numberOfUpdates = static_cast<std::uint16_t>(m_errorTriggers.size());
    }
    m_demoList.numberOfAvailableUpdates = m_numberOfUpdates;
}

infos::NavDataUpdateOverviewInfo DBUpdateExecutorDemo::getUpdateOverview() {
    return makeUpdateOverview(m_demoList);
}

infos::NavDataUpdateInfos DBUpdateExecutorDemo::getAvailableUpdates() { return m_demoList; }

// Adds up the selected entries only, while the total covers the whole list. With ids 0 and 1 of
// the success list selected the data size is 10 + 20 = 30 MiB. The estimated time is a fixed 360
// however many entries are selected, and 0 for none.
infos::NavDataUpdateOverviewInfo DBUpdateExecutorDemo::makeUpdateOverview(
    const infos::NavDataUpdateInfos& list) {
    infos::NavDataUpdateOverviewInfo overview;
    overview.currentVersion = "1606";
    overview.newVersion = "1610";
    overview.updateableAreaName = "All Areas";
    overview.estimatedTime = 0;
    overview.dataSize = 0;
    overview.totalNumberOfUpdates = m_numberOfUpdates;
    overview.selectedNumberOfUpdates = 0;
    for (const infos::NavDataUpdateInfoItem& item : list.updateInfoList) {
        if (!item.selected) continue;
        ++overview.selectedNumberOfUpdates;
        overview.dataSize += item.downloadSize;
        overview.estimatedTime = 360;
    }
    return overview;
}

// Download sizes add up, but the install size is the largest single one, which matches a run that
// installs its entries one at a time: ids 0 and 1 need 30 MiB of download and 20 MiB for
// installing.
UpdateEnvironment DBUpdateExecutorDemo::getUpdateEnvironment(const infos::NavDataUpdateInfos& selection) {
    UpdateEnvironment environment;
    for (const infos::NavDataUpdateInfoItem& item : selection.updateInfoList) {
        if (!item.selected) continue;
        environment.requiredInstallSize = std::max(environment.requiredInstallSize, item.installSize);
        environment.downloadSize += item.downloadSize;
    }
    return environment;
}

bool DBUpdateExecutorDemo::requestAvailableUpdates(const UpdateSourceDevice&) {
    report(E::AVAILABLE_UPDATES_STARTED, 0, 1000);
    report(E::AVAILABLE_UPDATES_IN_PROGRESS, 50, 850);
    report(E::AVAILABLE_UPDATES_IN_PROGRESS, 90, 200);
    report(E::AVAILABLE_UPDATES_FINISHED, 100, 0);
    return true;
}

// The caller's list only decides which ids are wanted; the entries run are the demo's own copies,
// in the caller's order. Ids the demo does not know are passed over, and if none remains the
// answer is false with no report and no timer. Otherwise the first step follows half a second
// after DOWNLOAD_STARTED.
bool DBUpdateExecutorDemo::executeUpdate(const infos::NavDataUpdateInfos& list) {
    m_selectedUpdates.clear();
    m_selectedCount = 0;
    for (const infos::NavDataUpdateInfoItem& wanted : list.updateInfoList) {
        for (const infos::NavDataUpdateInfoItem& own : m_demoList.updateInfoList) {
            if (own.updateInfoId == wanted.updateInfoId && wanted.selected) {
                m_selectedUpdates.push_back(own);
                ++m_selectedCount;
            }
        }
    }
    if (m_selectedUpdates.empty()) return false;
    m_current = 0;
    report(E::DOWNLOAD_STARTED, 0, 10000, static_cast<std::int32_t>(m_selectedUpdates[0].updateInfoId));
    m_demoStatus = E::DOWNLOAD_IN_PROGRESS;
    startTimer(500000);
    return true;
}

void DBUpdateExecutorDemo::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    if (&timerMgr != &m_timerMgr) m_timerMgr = timerMgr;
}

void DBUpdateExecutorDemo::startTimer(std::int64_t microseconds) {
    if (microseconds <= 0 || !m_timerMgr.isAvailable()) {
        m_log.debug("No TimerMgr available to DBUpdateExecutorDemo");
        return;
    }
    const ::qz::iface::mgr::system::timer::TimerArgument argument{microseconds, 0};
    // Only the newest timer steps the run; an older one that is still pending is let go.
    if (m_timerRegistration != nullptr) m_timerRegistration->signOut();
    m_timerRegistration = makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
}

// A status from a timer that has since been replaced is ignored, or the run would advance twice.
// The registration is signed out and forgotten before step(), which may start the next timer and
// store it in the same member.
void DBUpdateExecutorDemo::onStatus(TimerSubscription& subscription,
                                    const ::qz::iface::mgr::system::timer::TimerStatus&) {
    m_log.debug("TimerSubscription onStatus");
    if (&subscription != m_timerRegistration) return;
    m_timerRegistration->signOut();
    m_timerRegistration = nullptr;
    step();
}

void DBUpdateExecutorDemo::onCancel(TimerSubscription& subscription) {
    m_log.debug("TimerSubscription onCancel");
    if (&subscription == m_timerRegistration) m_timerRegistration = nullptr;
}

// Does one step of the run: reports the present status, moves to the next and names the delay
// until the following step. One entry passes through DOWNLOAD_IN_PROGRESS, DOWNLOAD_FINISHED,
// INSTALLATION_STARTED, INSTALLATION_IN_PROGRESS and INSTALLATION_FINISHED. A stop shows up in the
// first four as a stopped report, after which the status is IDLE and no timer is set.
void DBUpdateExecutorDemo::step() {
    const std::int32_t id =
        m_current < m_selectedUpdates.size()
            ? static_cast<std::int32_t>(m_selectedUpdates[m_current].updateInfoId)
            : -1;
    std::int64_t next = 0;
    // The next entry's download is started also when stopped: its first step reports the stop.
    bool nextEntry = false;
    switch (m_demoStatus) {
    case E::DOWNLOAD_IN_PROGRESS:
        if (m_stopped) {
            report(E::DOWNLOAD_STOPPED, 10, 120, id);
            m_demoStatus = E::IDLE;
            break;
        }
        // Reports 10 to 90 percent, nine steps with 108 down to 12 seconds left. The tenth brings
        // the tick to 100, which is not reported here: it resets the tick for the installation and
        // leaves the 100 percent to the DOWNLOAD_FINISHED step.
        m_tick = static_cast<std::uint8_t>(m_tick + 10);
        if (m_tick > 99) {
            m_tick = 0;
            m_demoStatus = E::DOWNLOAD_FINISHED;
        } else {
            report(E::DOWNLOAD_IN_PROGRESS, m_tick, 120 - m_tick * 120 / 100, id);
        }
        next = 300000;
        break;
    case E::DOWNLOAD_FINISHED:
        if (m_stopped) {
            report(E::DOWNLOAD_STOPPED, 0, 600, id);
            m_demoStatus = E::IDLE;
            break;
        }
        report(E::DOWNLOAD_FINISHED, 100, 0, id);
        m_demoStatus = E::INSTALLATION_STARTED;
        next = 200000;
        break;
    case E::INSTALLATION_STARTED:
        if (m_stopped) {
            report(E::INSTALLATION_STOPPED, 0, 600, id);
            m_demoStatus = E::IDLE;
            break;
        }
        report(E::INSTALLATION_STARTED, 0, 240, id);
        m_demoStatus = E::INSTALLATION_IN_PROGRESS;
        next = 200000;
        break;
    case E::INSTALLATION_IN_PROGRESS:
        if (m_stopped) {
            report(E::INSTALLATION_STOPPED, 60, 500, id);
            m_demoStatus = E::IDLE;
            break;
        }
        m_tick = static_cast<std::uint8_t>(m_tick + 10);
        if (m_tick > 99) {
            m_tick = 0;
            m_demoStatus = E::INSTALLATION_FINISHED;
        } else {
            report(E::INSTALLATION_IN_PROGRESS, m_tick, 240 - m_tick * 240 / 100, id);
        }
        next = 200000;
        break;
    case E::INSTALLATION_FINISHED:
        report(E::INSTALLATION_FINISHED, 100, 0, id);
        ++m_current;
        if (m_current >= m_selectedUpdates.size()) {
            m_demoStatus = E::ALL_UPDATES_INSTALLED;
            report(E::ALL_UPDATES_INSTALLED, 100, 0, 0);
            m_current = 0;
            m_selectedUpdates.clear();
            m_selectedCount = 0;
            m_demoStatus = E::IDLE;
            report(E::IDLE, 0, 0, 0);
        } else {
            report(E::DOWNLOAD_STARTED, 0, 120,
                   static_cast<std::int32_t>(m_selectedUpdates[m_current].updateInfoId));
            m_demoStatus = E::DOWNLOAD_IN_PROGRESS;
            next = 200000;
            nextEntry = true;
        }
        break;
    default:
        break;
    }
    if (next > 0 && (!m_stopped || nextEntry)) startTimer(next);
    // The last step of a run has emptied the selection, and injectError() reads its first entry,
    // so the check for an empty list must stay.
    if (!m_successMode && !m_selectedUpdates.empty()) injectError();
}

// The first selected entry decides the error for the whole run. This is called after the status
// has moved on, so INSTALLATION_ABORTED_BY_ERROR, for instance, strikes in the same step that
// reported INSTALLATION_STARTED, because that step ended by setting INSTALLATION_IN_PROGRESS.
void DBUpdateExecutorDemo::injectError() {
    const auto found =
        m_errorTriggers.find(static_cast<std::int32_t>(m_selectedUpdates.front().updateInfoId));
    if (found == m_errorTriggers.end() || found->second != m_demoStatus) return;
    const auto error = static_cast<E::DataUpdateStatus>(found->first);
    m_demoStatus = error;
    switch (error) {
    case E::UNKNOWN_ERROR:
        report(E::UNKNOWN_ERROR, 0, 0, -1);
        m_demoStatus = E::IDLE;
        break;
    case E::AVAILABLE_UPDATES_STOPPED:
        break;
    default:
        report(error, 0, 10000, -1);
        m_demoStatus = E::UNKNOWN_ERROR;
        // This timer takes the place of the one step() has just set. When it fires, UNKNOWN_ERROR
        // falls into the default branch of step(), which sets no further timer, and the run ends.
        startTimer(200);
        break;
    }
}

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
