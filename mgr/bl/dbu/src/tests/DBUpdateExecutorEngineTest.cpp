// The base, full and incremental executors against a recording engine update service: the
// requests they send, how they read the engine's answers, and what they report, case by case;
// and one full update played by the stand-in update library end to end.

#include "dbu/DBUpdateExecutors.h"

#include "ProgressRecorder.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/ResourcesBinder.h"
#include "platformcontrol/Control.h"
#include "qztest/Agents.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bl::mgr::dbu;
using E = IDBUpdateConsumer;
namespace du = qz::sdk::com::quellor::pellium::dbupdate;
using Ticket = qz::sdk::com::quellor::pellium::Ticket;

// Puts a comma before each value except the first, so {1, 2} gives "1,2" and an empty list gives
// "". The request lines then show "[]".
std::string join(const std::vector<std::int32_t>& values) {
    std::string text;
    for (auto v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
}

// Records every request as one line; never answers (the tests call the callbacks).
class RecordingService : public du::DBUpdate {
public:
    using Id = qz::sdk::com::quellor::pellium::RequestId;
    // Returns false for a null listener, and the line is logged either way.
    bool addListener(IListener* l) override { return log("addListener", l != nullptr); }
    bool removeListener(IListener*) override { return log("removeListener", true); }
    // Not logged, and no event is ever delivered. The tests play the engine by calling the
    // executor's callbacks themselves.
    bool dispatchEvents(IListener*) override { return false; }
    Id SetUpdateSource(const std::string& path, const std::string& second, const std::string& url,
                       const std::string& user, const std::string& password, const std::string& key,
                       Ticket) override {
        // Six fields divided by bars. An update from a folder fills the first field and an online
        // one the last four, so a mix of the two would be visible in the line.
        return request("SetUpdateSource " + path + "|" + second + "|" + url + "|" + user + "|" + password +
                       "|" + key);
    }
    Id SetUpdatePackageMetaData(const std::vector<std::pair<std::string, std::string>>&, const std::string&,
                                Ticket) override {
        return request("SetUpdatePackageMetaData");
    }
    Id RequestAvailableUpdates(std::uint32_t n, const std::vector<std::uint32_t>& list, Ticket) override {
        // The request number is written as its distance from base: with base 41, request 42
        // appears as 1. The list is given by its length alone.
        return request("RequestAvailableUpdates " + std::to_string(n - base) + " " + std::to_string(list.size()));
    }
    Id DownloadUpdate(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t region,
                      const std::vector<std::int32_t>& numbers, std::uint32_t n, Ticket) override {
        // Writes all four leading numbers, which shows that the four product numbers arrive in
        // order. InstallUpdate below writes just the first of its four.
        return request("DownloadUpdate " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) +
                       "," + std::to_string(d) + " " + std::to_string(region) + " [" + join(numbers) + "] " +
                       std::to_string(n - base));
    }
    Id InstallUpdate(std::uint32_t a, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t region,
                     const std::vector<std::int32_t>& numbers, std::uint32_t n, Ticket) override {
        return request("InstallUpdate " + std::to_string(a) + " " + std::to_string(region) + " [" + join(numbers) +
                       "] " + std::to_string(n - base));
    }
    Id CancelRequest(std::uint32_t n, std::uint32_t) override {
        return request("CancelRequest " + std::to_string(n - base));
    }
    Id ApplyUpdate(std::uint32_t n, Ticket) override { return request("ApplyUpdate " + std::to_string(n - base)); }
    Id SetMetaInfo(const du::MetaInfo& m, Ticket) override {
        return request("SetMetaInfo " + m.first + "," + m.second + "," + m.third);
    }
    Id ExportMetaInfo(const std::string& key, const std::string& path, Ticket) override {
        // The line carries the length of the key, not its text.
        return request("ExportMetaInfo " + std::to_string(key.size()) + " " + path);
    }
    bool subscribeAvailableUpdates(IListener*) override { return log("subscribeAvailableUpdates", true); }
    bool unsubscribeAvailableUpdates(IListener*) override { return log("unsubscribeAvailableUpdates", true); }
    bool subscribeProgress(IListener*) override { return log("subscribeProgress", true); }
    bool unsubscribeProgress(IListener*) override { return log("unsubscribeProgress", true); }

    // Request numbers are written relative to this value.
    std::uint32_t base = 0;
    std::vector<std::string> calls;

private:
    bool log(const std::string& line, bool result) {
        calls.push_back(line);
        return result;
    }
    Id request(const std::string& line) {
        calls.push_back(line);
        // The id is the number of lines in the list, so it is at least 1. It starts again from 1
        // once sent() has emptied the list.
        return static_cast<Id>(calls.size());
    }
};

using dbutest::Recorder;

// For example "7 40 60 -1" is status 7 at 40 percent with 60 seconds remaining and no entry id.
std::string text(const UpdateProgress& r) {
    return std::to_string(r.status) + " " + std::to_string(r.progress) + " " + std::to_string(r.remainingSeconds) +
           " " + std::to_string(r.updateInfoId);
}

// One executor of kind K on a recording service, with a clock the test moves.
template <class K>
struct Rig {
    explicit Rig(bool withService = true) : recorder(std::make_shared<Recorder>()) {
        environment.consumer = recorder;
        environment.binder = &qz::core::ResourcesBinder::getDefault();
        // Without a service the pointer is null, but the recording object still exists, so a test
        // can check that it was not called.
        environment.dbUpdate = withService ? &service : nullptr;
        // The lambda holds the address of this Rig and dbUpdate that of its service, so a Rig must
        // stay where it was built and must not be copied or moved.
        environment.clock = [this] { return now; };
        executor = std::make_unique<K>(environment);
        // Taken after the executor is built, so that the first request a test makes is number 1.
        // The lines logged by the constructor, such as addListener, are dropped as well.
        service.base = currentRequestNumber();
        service.calls.clear();
    }
    // The reports since the last call, as "status progress remaining id".
    std::vector<std::string> take() {
        std::vector<std::string> out;
        for (const auto& r : recorder->reports) out.push_back(text(r));
        recorder->reports.clear();
        return out;
    }
    std::vector<std::string> sent() {
        std::vector<std::string> out = service.calls;
        service.calls.clear();
        return out;
    }
    du::AvailableUpdates answer(std::int32_t kind) const {
        du::AvailableUpdates value;
        // An answer is accepted only if it carries the number of the latest request. Call this
        // after requestAvailableUpdates(); an answer built earlier would count as stale.
        value.requestNumber = currentRequestNumber();
        value.status = du::STATUS_PACKAGE_AVAILABLE;
        value.updateKind = kind;
        return value;
    }
    // The default of 7 seconds is easy to recognise in a report: it shows that the engine's own
    // remaining time was passed on rather than an estimate from the clock.
    du::Progress progress(std::int32_t status, std::uint32_t percent, std::uint32_t seconds = 7) const {
        du::Progress p;
        p.status = status;
        p.percent = percent;
        p.seconds = seconds;
        p.text = "step";
        return p;
    }

    // The executor is declared last and thus destroyed first, while the service, the clock value
    // and the recorder it was given are still there.
    RecordingService service;
    double now = 1000;
    std::shared_ptr<Recorder> recorder;
    ExecutorEnvironment environment;
    std::unique_ptr<K> executor;
};

du::Version version(std::int32_t number, const std::string& description, const std::string& date,
                    std::uint64_t download, std::uint64_t stored) {
    du::Version v;
    v.versionNumber = number;
    v.description = description;
    v.dateTime = date;
    v.downloadSize = download;
    v.storedSize = stored;
    return v;
}

du::Product product(const std::string& name, std::uint32_t first,
                    const std::vector<std::pair<du::RegionKey, std::vector<du::Version>>>& regions) {
    du::Product p;
    p.productName = name;
    // The four product numbers are consecutive, starting at first, so that a swapped or repeated
    // one shows in the DownloadUpdate line: 7 gives "7,8,9,10".
    p.productNumbers[0] = first;
    p.productNumbers[1] = first + 1;
    p.productNumbers[2] = first + 2;
    p.productNumbers[3] = first + 3;
    for (const auto& r : regions) {
        // The table and the regions are filled in the same order. The region id stands only in the
        // table, and it is this id that a download request names.
        p.regionTable.push_back(r.first);
        p.regions.push_back({r.first.regionNumber, r.first.regionName, r.second});
    }
    return p;
}

// Works on a copy and sets the flag both ways, so entries that came preselected are cleared unless
// they are named. An id that is not in the list is ignored.
infos::NavDataUpdateInfos selectIds(infos::NavDataUpdateInfos list, const std::vector<std::uint32_t>& ids) {
    for (auto& item : list.updateInfoList)
        item.selected = std::find(ids.begin(), ids.end(), item.updateInfoId) != ids.end();
    return list;
}

// The one report that follows a refused answer: progress 0, no time remaining, no entry.
const std::string E_ABORT = std::to_string(E::AVAILABLE_UPDATES_ABORTED_BY_ERROR) + " 0 0 -1";

// ---- base

TEST(DBUpdateExecutorBase, UpdateSourceIsTheFolderOnlyWhenItIsADirectory) {
    const boost::filesystem::path dir = boost::filesystem::temp_directory_path() /
                                        boost::filesystem::unique_path("dbu-source-%%%%%%");
    boost::filesystem::create_directories(dir / "NaviUpdate");
    // The path of a plain file exists without being a directory, which shows that existence alone
    // does not make it an update source. The braces close the stream before the file is used.
    const std::string file = (dir / "file").string();
    { std::ofstream(file) << "x"; }
    struct Case {
        std::string path;
        std::string expected;
    };
    // The configuration is shared by the whole process, so it is cleared before loading and again
    // at the end to keep these values out of other tests.
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString(
        "[vorel]\ndbupdate_incremental_url = https://maps.example/u\ndbupdate_incremental_username = "
        "driver\ndbupdate_incremental_passwd = pw\ndbupdate_incremental_key = k1\n");
    // The two path fields are empty and the four configured values follow.
    const std::string online = "SetUpdateSource ||https://maps.example/u|driver|pw|k1";
    // Only an existing directory gives a local source, built as path, slash and folder. A missing
    // path, an empty path and a plain file each fall back to the configured online source.
    const std::vector<Case> cases = {
        {dir.string(), "SetUpdateSource " + dir.string() + "/NaviUpdate|||||"},
        {(dir / "missing").string(), online},
        {"", online},
        {file, online},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Rig<DBUpdateExecutorBase> rig;
        UpdateSourceDevice source;
        source.path = c.path;
        source.folder = "NaviUpdate";
        EXPECT_TRUE(rig.executor->requestAvailableUpdates(source));
        // The report comes from the request itself, before any answer of the engine has arrived.
        EXPECT_EQ(rig.take(), std::vector<std::string>{std::to_string(E::AVAILABLE_UPDATES_IN_PROGRESS) + " 1 10000 -1"});
        // The order counts: the source has to be set before the engine is asked what it offers.
        EXPECT_EQ(rig.sent(), (std::vector<std::string>{c.expected, "RequestAvailableUpdates 1 0"}));
    }
    qz::base::config::Configuration::clear();
    boost::filesystem::remove_all(dir);
}

TEST(DBUpdateExecutorBase, RequestNumbersCountOnAndStopCancelsOnce) {
    Rig<DBUpdateExecutorBase> rig;
    UpdateSourceDevice source;
    rig.executor->requestAvailableUpdates(source);
    rig.executor->requestAvailableUpdates(source);
    const std::vector<std::string> sent = rig.sent();
    // Each request sends two lines, the source first, so the numbered requests stand at positions
    // 1 and 3.
    EXPECT_EQ(sent[1], "RequestAvailableUpdates 1 0");
    EXPECT_EQ(sent[3], "RequestAvailableUpdates 2 0");
    EXPECT_TRUE(rig.executor->stop());
    // The second stop still returns true but sends nothing, which is why the list below contains a
    // single CancelRequest. It names request 2, the latest one.
    EXPECT_TRUE(rig.executor->stop());
    EXPECT_EQ(rig.sent(), (std::vector<std::string>{"CancelRequest 2", "removeListener",
                                                    "unsubscribeAvailableUpdates", "unsubscribeProgress"}));
    EXPECT_TRUE(rig.executor->stopped());
}

TEST(DBUpdateExecutorBase, WithoutServiceNothingIsAskedAndStopOnlyMarks) {
    Rig<DBUpdateExecutorBase> rig(false);
    // The refusal is told by the return value alone; the consumer gets no report to wait on.
    EXPECT_FALSE(rig.executor->requestAvailableUpdates(UpdateSourceDevice()));
    EXPECT_TRUE(rig.take().empty()) << "no report without a service";
    EXPECT_TRUE(rig.executor->stop());
    EXPECT_TRUE(rig.executor->stopped());
    EXPECT_TRUE(rig.sent().empty());
}

TEST(DBUpdateExecutorBase, ExportSendsMetaInfoAndKeyAndTheCallbacksReportTheOutcome) {
    Rig<DBUpdateExecutorBase> rig;
    rig.executor->exportMetaInfo({"123", "456", "789"}, "/media/usb");
    // The meta info has to reach the engine before the export is asked for. 271 is the length of
    // the key and not the key itself.
    EXPECT_EQ(rig.sent(), (std::vector<std::string>{"SetMetaInfo 123,456,789", "ExportMetaInfo 271 /media/usb"}));
    rig.executor->onExportMetaInfo(nullptr, "/media/usb/x");
    rig.executor->onExportMetaInfoError(nullptr);
    rig.executor->onExportMetaInfoNotProcessed(nullptr);
    rig.executor->onDownloadUpdateError(nullptr);
    // This call and the progress after it add no report, so six callbacks lead to four reports.
    rig.executor->onInstallUpdateNotProcessed(nullptr);
    rig.executor->onProgress(rig.progress(du::STATUS_INSTALLING, 50));
    EXPECT_EQ(rig.take(), (std::vector<std::string>{
                              std::to_string(E::EXPORT_METAINFO_FINISHED) + " 0 0 -1",
                              std::to_string(E::EXPORT_METAINFO_FAILED) + " 0 0 -1",
                              std::to_string(E::EXPORT_METAINFO_FAILED) + " 0 0 -1",
                              std::to_string(E::DOWNLOAD_ABORTED_BY_ERROR) + " 0 0 -1"}))
        << "install not processed and progress are only logged by the base";
}

// The estimate is elapsed * (100 - percent) / percent, with the phase start given in seconds after
// the executor's start. With the clock at 100, a phase begun at 40 has run for 60 seconds, so at
// 25 percent 60 * 75 / 25 = 180 remain. At 0 percent there is nothing to divide by and the fixed
// value 3600 is returned.
TEST(DBUpdateExecutorBase, RemainingTimeFromThePhaseStart) {
    Rig<DBUpdateExecutorBase> rig;
    rig.now += 100;
    EXPECT_EQ(rig.executor->calculateRemainingTime(0, 50), 100u) << "from the executor's start";
    EXPECT_EQ(rig.executor->calculateRemainingTime(40, 25), 180u);
    EXPECT_EQ(rig.executor->calculateRemainingTime(40, 0), 3600u);
    EXPECT_EQ(rig.executor->calculateRemainingTime(0, 0), 3600u);
}

// ---- full

du::AvailableUpdates fullAnswer(const Rig<DBUpdateExecutorFull>& rig, const std::string& version,
                                std::uint64_t size) {
    // Uses the current request number, so the answer is acceptable unless a test changes a field
    // afterwards.
    du::AvailableUpdates value = rig.answer(du::UPDATE_KIND_FULL);
    value.fullUpdate.productName = "QZ Map";
    value.fullUpdate.version = version;
    value.fullUpdate.dateTime = "2026-12-01";
    value.fullUpdate.size = size;
    value.fullUpdate.estimatedTime = 900;
    return value;
}

TEST(DBUpdateExecutorFull, AnswersAreCheckedInOrderAndAnAcceptedOneReplacesTheEntry) {
    Rig<DBUpdateExecutorFull> rig;
    rig.executor->requestAvailableUpdates(UpdateSourceDevice());
    rig.take();
    // Gives the executor a valid entry first. The refused answers below carry the version 1999, so
    // any of them that got through would show in the list.
    rig.executor->onAvailableUpdates(fullAnswer(rig, "2026.06", 100));
    du::AvailableUpdates stale = fullAnswer(rig, "1999", 1);
    // One less than the current number is enough to make the answer stale. It is dropped without a
    // report, whereas a wrong kind or an engine error is reported as an abort.
    stale.requestNumber -= 1;
    du::AvailableUpdates incremental = fullAnswer(rig, "1999", 1);
    incremental.updateKind = du::UPDATE_KIND_INCREMENTAL;
    du::AvailableUpdates error = fullAnswer(rig, "1999", 1);
    error.status = du::STATUS_ERROR;
    struct Case {
        const char* name;
        du::AvailableUpdates value;
        std::vector<std::string> reports;
    };
    const std::vector<Case> cases = {
        {"older request", stale, {}},
        {"another update type", incremental, {E_ABORT}},
        {"engine error", error, {E_ABORT}},
    };
    // Discards the report of the accepted answer, so that the first case starts with an empty
    // record.
    rig.take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.executor->onAvailableUpdates(c.value);
        EXPECT_EQ(rig.take(), c.reports);
        ASSERT_EQ(rig.executor->getAvailableUpdates().updateInfoList.size(), 1u);
        EXPECT_EQ(rig.executor->getAvailableUpdates().updateInfoList[0].versionName, "2026.06") << "list kept";
    }
    // This still carries the number of the first request. Refused answers do not use the request
    // up, and a further good answer replaces the entry instead of adding a second one.
    rig.executor->onAvailableUpdates(fullAnswer(rig, "2026.12", 4096));
    EXPECT_EQ(rig.take(), std::vector<std::string>{std::to_string(E::AVAILABLE_UPDATES_FINISHED) + " 100 0 -1"});
    const infos::NavDataUpdateInfos list = rig.executor->getAvailableUpdates();
    ASSERT_EQ(list.updateInfoList.size(), 1u);
    EXPECT_EQ(list.numberOfAvailableUpdates, 1u);
    const infos::NavDataUpdateInfoItem& item = list.updateInfoList[0];
    // A full update always has this single entry. The region name is a fixed text, the description
    // repeats the product name, and the one size in the answer serves as both download and install
    // size.
    EXPECT_EQ(item.updateInfoId, 0u);
    EXPECT_EQ(item.productName, "QZ Map");
    EXPECT_EQ(item.regionName, "All Regions");
    EXPECT_EQ(item.versionName, "2026.12");
    EXPECT_EQ(item.versionDateTime, "2026-12-01");
    EXPECT_EQ(item.description, "QZ Map");
    // The entry comes preselected, so the offered list can be passed to executeUpdate() as it is.
    EXPECT_TRUE(item.selected);
    EXPECT_EQ(item.downloadSize, 4096u);
    EXPECT_EQ(item.installSize, 4096u);
    const infos::NavDataUpdateOverviewInfo overview = rig.executor->getUpdateOverview();
    EXPECT_EQ(overview.currentVersion, "NIY: Old Version");
    EXPECT_EQ(overview.newVersion, "2026.12");
    EXPECT_EQ(overview.updateableAreaName, "All Regions");
    EXPECT_EQ(overview.estimatedTime, 900u);
    EXPECT_EQ(overview.dataSize, 4096u);
    EXPECT_EQ(overview.totalNumberOfUpdates, 1u);
    EXPECT_EQ(overview.selectedNumberOfUpdates, 1u);
    EXPECT_EQ(rig.executor->getUpdateEnvironment(list).requiredInstallSize, 4096u);
    // The environment of a full update asks for install space only, although the overview above
    // gives 4096 as the data size.
    EXPECT_EQ(rig.executor->getUpdateEnvironment(list).downloadSize, 0u);
    rig.executor->onAvailableUpdatesError();
    EXPECT_EQ(rig.take(), std::vector<std::string>{E_ABORT}) << "the subscription ended";
}

TEST(DBUpdateExecutorFull, DownloadThenInstallToTheEnd) {
    Rig<DBUpdateExecutorFull> rig;
    infos::NavDataUpdateInfos empty;
    empty.numberOfAvailableUpdates = 0;
    EXPECT_TRUE(rig.executor->executeUpdate(empty)) << "an empty list still downloads";
    // A full update names no product, region or version, hence the zeros and the empty list.
    EXPECT_EQ(rig.sent(), std::vector<std::string>{"DownloadUpdate 0,0,0,0 0 [] 1"});
    EXPECT_EQ(rig.take(), std::vector<std::string>{std::to_string(E::DOWNLOAD_STARTED) + " 0 10000 -1"});
    // Moves the clock 20 seconds past the executor's start, which the first installation estimate
    // below is measured from.
    rig.now += 20;
    // One engine event with what it must cause on both sides, the consumer's reports and the
    // requests to the engine. Empty lists mean that the event has no effect there.
    struct Step {
        std::int32_t status;
        std::uint32_t percent;
        std::vector<std::string> reports;
        std::vector<std::string> sent;
    };
    // The steps share one executor, so their order matters. Cancel and error during the download
    // change nothing, and the finished download still sends the install request. At 10 percent
    // after 20 seconds the estimate is 20 * 90 / 10 = 180. The last step shows that a percentage
    // above 100 also ends the installation; its progress of 44 equals 300 modulo 256, and its 7
    // seconds come from the engine.
    const std::vector<Step> steps = {
        {du::STATUS_DOWNLOADING, 50, {}, {}},
        {du::STATUS_CANCELED, 0, {}, {}},  // ignored while downloading
        {du::STATUS_ERROR, 0, {}, {}},
        {du::STATUS_DOWNLOAD_FINISHED, 100, {std::to_string(E::INSTALLATION_STARTED) + " 0 10000 -1"},
         {"InstallUpdate 0 0 [] 2"}},
        // The first estimate runs from the executor's start (20 s at 10 %), the next from it.
        {du::STATUS_INSTALLING, 10, {std::to_string(E::INSTALLATION_IN_PROGRESS) + " 10 180 -1"}, {}},
        {du::STATUS_INSTALLING, 300, {std::to_string(E::INSTALLATION_FINISHED) + " 44 7 -1",
                                      std::to_string(E::ALL_UPDATES_INSTALLED) + " 44 7 -1"}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.status) + "/" + std::to_string(s.percent));
        rig.executor->onProgress(rig.progress(s.status, s.percent));
        EXPECT_EQ(rig.take(), s.reports);
        EXPECT_EQ(rig.sent(), s.sent);
    }
}

// Covers the phase in which cancel and error do take effect. The steps of the previous test show
// them ignored during the download.
TEST(DBUpdateExecutorFull, CancelAndErrorCountOnlyWhileInstalling) {
    for (const auto& c : std::vector<std::pair<std::int32_t, std::string>>{
             {du::STATUS_CANCELED, std::to_string(E::INSTALLATION_STOPPED) + " 0 0 -1"},
             {du::STATUS_ERROR, std::to_string(E::INSTALLATION_ABORTED_BY_ERROR) + " 0 10000 -1"}}) {
        Rig<DBUpdateExecutorFull> rig;
        rig.now += 30;
        // A progress value with the installing status is enough to enter the phase, with no
        // executeUpdate() before it. 30 seconds at 30 percent leave 30 * 70 / 30 = 70.
        rig.executor->onProgress(rig.progress(du::STATUS_INSTALLING, 30));
        const std::vector<std::string> first = rig.take();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0], std::to_string(E::INSTALLATION_IN_PROGRESS) + " 30 70 -1");
        rig.now += 10;
        rig.executor->onProgress(rig.progress(du::STATUS_INSTALLING, 50));
        // The first report set the phase start to 1030. At 1040 and 50 percent 10 * 50 / 50 = 10
        // seconds remain; counted from the executor's start it would be 40.
        EXPECT_EQ(rig.take(), std::vector<std::string>{std::to_string(E::INSTALLATION_IN_PROGRESS) + " 50 10 -1"})
            << "measured from the first report of the phase";
        rig.executor->onProgress(rig.progress(c.first, 0));
        EXPECT_EQ(rig.take(), std::vector<std::string>{c.second});
    }
}

// ---- incremental

du::RegionKey key(std::int32_t number, const std::string& name, std::uint32_t id) { return {number, name, id}; }

TEST(DBUpdateExecutorIncremental, EntriesFromProductsRegionsAndNewestVersions) {
    Rig<DBUpdateExecutorIncremental> rig;
    rig.executor->requestAvailableUpdates(UpdateSourceDevice());
    rig.take();
    du::AvailableUpdates value = rig.answer(du::UPDATE_KIND_INCREMENTAL);
    // Each region is there for one rule. Kanto lists version 12 twice to show that the first of
    // equal versions wins, the second region 5 has neither name nor description, region 8 has no
    // versions, and the second product uses negative numbers.
    value.products = {
        product("Japan", 10,
                {{key(5, "Kanto", 501), {version(7, "old", "d7", 1, 1), version(12, "first 12", "d12a", 300, 900),
                                         version(12, "second 12", "d12b", 2, 2)}},
                 {key(5, "", 502), {version(3, "", "d3", 400, 100)}},
                 {key(8, "Empty", 503), {}}}),
        product("Hokkaido", 20,
                {{key(-1, "North", 601), {version(-4, "minus", "d-4", 10, 20)}},
                 {key(2, "South", 602), {version(1, "s", "d1", 30, 40)}},
                 {key(3, "East", 603), {version(1, "e", "d1", 50, 60)}}}),
    };
    rig.executor->onAvailableUpdates(value);
    EXPECT_EQ(rig.take(), std::vector<std::string>{std::to_string(E::AVAILABLE_UPDATES_FINISHED) + " 100 0 -1"});
    const infos::NavDataUpdateInfos list = rig.executor->getAvailableUpdates();
    ASSERT_EQ(list.updateInfoList.size(), 5u) << "the region without versions gives no entry";
    EXPECT_EQ(list.numberOfAvailableUpdates, 5u);
    // Ids go on counting from offer to offer, so the first one is read from the list instead of
    // being assumed.
    const std::uint32_t first = list.updateInfoList[0].updateInfoId;
    struct Row {
        const char* product;
        const char* region;
        const char* version;
        const char* date;
        const char* description;
        std::uint64_t download;
        std::uint64_t install;
    };
    // The install size is the larger of download and stored size: 300 and 900 give 900, while 400
    // and 100 give 400. An empty description is replaced by the positions of product and region
    // counted from 1, hence Region 2 for a region whose number is 5. Without a region name the
    // number stands alone, with no dash.
    const std::vector<Row> rows = {
        {"Japan", "5-Kanto", "12", "d12a", "first 12", 300, 900},
        {"Japan", "5", "3", "d3", "ProductDB 1 Update Region 2", 400, 400},
        {"Hokkaido", "-1-North", "-4", "d-4", "minus", 10, 20},
        {"Hokkaido", "2-South", "1", "d1", "s", 30, 40},
        {"Hokkaido", "3-East", "1", "d1", "e", 50, 60},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const infos::NavDataUpdateInfoItem& item = list.updateInfoList[i];
        EXPECT_EQ(item.updateInfoId, first + i) << "numbered consecutively";
        EXPECT_EQ(item.productName, rows[i].product);
        EXPECT_EQ(item.regionName, rows[i].region);
        EXPECT_EQ(item.versionName, rows[i].version);
        EXPECT_EQ(item.versionDateTime, rows[i].date);
        EXPECT_EQ(item.description, rows[i].description);
        EXPECT_FALSE(item.selected) << "incremental offers select nothing";
        EXPECT_EQ(item.downloadSize, rows[i].download);
        EXPECT_EQ(item.installSize, rows[i].install);
        EXPECT_FALSE(item.isDownloaded);
    }
    // Chooses the Kanto and South entries, so the data size is 300 + 30 = 330. The area name and
    // the total cover the whole offer whatever is selected, and region 8 is named there although
    // it gave no entry.
    const infos::NavDataUpdateOverviewInfo overview =
        rig.executor->makeUpdateOverview(selectIds(list, {first, first + 3}));
    EXPECT_EQ(overview.currentVersion, "Not yet implemented");
    EXPECT_EQ(overview.newVersion, "Japan");
    EXPECT_EQ(overview.updateableAreaName, "-1,2,3,5,8");
    EXPECT_EQ(overview.totalNumberOfUpdates, 5u);
    EXPECT_EQ(overview.selectedNumberOfUpdates, 2u);
    EXPECT_EQ(overview.dataSize, 330u);
    EXPECT_EQ(overview.estimatedTime, 3600u);
    // Downloads add up, 300 + 400 = 700, but for the installation the largest entry decides: the
    // larger of 900 and 400 is 900.
    const UpdateEnvironment needed = rig.executor->getUpdateEnvironment(selectIds(list, {first, first + 1}));
    EXPECT_EQ(needed.requiredInstallSize, 900u);
    EXPECT_EQ(needed.downloadSize, 700u);

    // A partial answer preselects every entry and continues the numbering.
    value.updateKind = du::UPDATE_KIND_PARTIAL;
    rig.executor->onAvailableUpdates(value);
    const infos::NavDataUpdateInfos partial = rig.executor->getAvailableUpdates();
    ASSERT_EQ(partial.updateInfoList.size(), 5u);
    EXPECT_EQ(partial.updateInfoList[0].updateInfoId, first + 5);
    for (const auto& item : partial.updateInfoList) EXPECT_TRUE(item.selected);
}

// Checks the order of the refusals for incremental offers: an old number is dropped silently,
// while a wrong kind or an offer without products is reported as an abort.
TEST(DBUpdateExecutorIncremental, RefusedAnswersKeepTheList) {
    Rig<DBUpdateExecutorIncremental> rig;
    rig.executor->requestAvailableUpdates(UpdateSourceDevice());
    du::AvailableUpdates good = rig.answer(du::UPDATE_KIND_INCREMENTAL);
    good.products = {product("A", 1, {{key(1, "R", 11), {version(1, "", "", 1, 1)}}})};
    rig.executor->onAvailableUpdates(good);
    rig.take();
    du::AvailableUpdates stale = good;
    stale.requestNumber -= 1;
    du::AvailableUpdates full = good;
    full.updateKind = du::UPDATE_KIND_FULL;
    du::AvailableUpdates none = good;
    none.products.clear();
    // All three are copies of the accepted answer with one field changed. The cases run on one
    // executor, so the entry has to survive each refusal in turn.
    for (const auto& c : std::vector<std::pair<du::AvailableUpdates, std::vector<std::string>>>{
             {stale, {}}, {full, {E_ABORT}}, {none, {E_ABORT}}}) {
        rig.executor->onAvailableUpdates(c.first);
        EXPECT_EQ(rig.take(), c.second);
        EXPECT_EQ(rig.executor->getAvailableUpdates().updateInfoList.size(), 1u);
    }
}

// The offer of two regions of one product, the executor started on the given entries.
struct Offer {
    // Takes positions in the offer, not ids, because ids differ from one executor to the next. {1}
    // selects the south region and {} selects nothing.
    explicit Offer(const std::vector<std::size_t>& chosen) {
        rig.executor->requestAvailableUpdates(UpdateSourceDevice());
        du::AvailableUpdates value = rig.answer(du::UPDATE_KIND_INCREMENTAL);
        // Both regions have version 2 but different region numbers, ids and sizes, so a request
        // that mixes up these values can be told apart.
        value.products = {product("QZ Map", 7,
                                  {{key(1, "north", 1001), {version(2, "", "", 100, 100)}},
                                   {key(2, "south", 1002), {version(2, "", "", 200, 200)}}})};
        rig.executor->onAvailableUpdates(value);
        list = rig.executor->getAvailableUpdates();
        std::vector<std::uint32_t> ids;
        for (std::size_t i : chosen) ids.push_back(list.updateInfoList[i].updateInfoId);
        list = selectIds(list, ids);
        // Drops what the search reported and sent, then moves the base past the number it used.
        // The first download of a test is therefore request 1.
        rig.take();
        rig.sent();
        rig.service.base = currentRequestNumber();
    }
    Rig<DBUpdateExecutorIncremental> rig;
    infos::NavDataUpdateInfos list;
};

// Puts the status in front of a written rest, in the same form as text() gives.
std::string status(E::DataUpdateStatus s, const std::string& rest) { return std::to_string(s) + " " + rest; }

TEST(DBUpdateExecutorIncremental, OneRegionDownloadsInstallsAndApplies) {
    Offer run({1});
    auto& rig = run.rig;
    EXPECT_TRUE(rig.executor->executeUpdate(run.list));
    EXPECT_EQ(rig.take(), std::vector<std::string>{status(E::DOWNLOAD_STARTED, "0 10000 -1")});
    // 1002 is the region's id from the region table. The number in brackets is the region number
    // and not the version: the two region test below gets [1] and [2] although both versions are
    // 2.
    EXPECT_EQ(rig.sent(), std::vector<std::string>{"DownloadUpdate 7,8,9,10 1002 [2] 1"});
    rig.executor->onProgress(rig.progress(du::STATUS_DOWNLOADING, 40));
    EXPECT_EQ(rig.take().size(), 1u);
    // A download at 100 percent counts as finished without a separate status from the engine. The
    // 3 seconds are the engine's value, and the start of the installation is reported in the same
    // call.
    rig.executor->onProgress(rig.progress(du::STATUS_DOWNLOADING, 100, 3));
    EXPECT_EQ(rig.take(), (std::vector<std::string>{status(E::DOWNLOAD_FINISHED, "100 3 -1"),
                                                     status(E::INSTALLATION_STARTED, "0 600 -1")}));
    EXPECT_TRUE(rig.sent().empty()) << "the engine installs on its own";
    rig.executor->onProgress(rig.progress(du::STATUS_INSTALLING, 0));
    // No estimate can be made at 0 percent, so calculateRemainingTime() gives its fixed 3600.
    EXPECT_EQ(rig.take(), std::vector<std::string>{status(E::INSTALLATION_IN_PROGRESS, "0 3600 -1")});
    rig.executor->onProgress(rig.progress(du::STATUS_INSTALLING, 100, 0));
    EXPECT_EQ(rig.take(), std::vector<std::string>{status(E::INSTALLATION_FINISHED, "100 0 -1")});
    // The download was request 1. Number 2 was taken when the installation began, although no
    // InstallUpdate was sent, and ApplyUpdate uses that same number.
    EXPECT_EQ(rig.sent(), std::vector<std::string>{"ApplyUpdate 2"}) << "the install advanced the number";
    rig.executor->onApplyUpdate(nullptr);
    // The end is reported only once the engine has confirmed the apply, not when the installation
    // reaches 100 percent.
    EXPECT_EQ(rig.take(), std::vector<std::string>{status(E::ALL_UPDATES_INSTALLED, "100 0 -1")});
}

TEST(DBUpdateExecutorIncremental, TwoRegionsFollowOneAnother) {
    Offer run({0, 1});
    auto& rig = run.rig;
    EXPECT_TRUE(rig.executor->executeUpdate(run.list));
    rig.executor->onProgress(rig.progress(du::STATUS_DOWNLOADING, 100));
    rig.executor->onProgress(rig.progress(du::STATUS_INSTALLING, 100, 0));
    const std::vector<std::string> reports = rig.take();
    // Three reports come from the first progress call together with executeUpdate() and two from
    // the second. The size is asserted because the lines below read positions 3 and 4.
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[3], status(E::INSTALLATION_FINISHED, "100 0 -1"));
    EXPECT_EQ(reports[4], status(E::DOWNLOAD_STARTED, "0 10000 -1")) << "the next region at once";
    // The second download is number 3, since 2 went to the first region's installation. No
    // ApplyUpdate is sent between the regions.
    EXPECT_EQ(rig.sent(), (std::vector<std::string>{"DownloadUpdate 7,8,9,10 1001 [1] 1",
                                                     "DownloadUpdate 7,8,9,10 1002 [2] 3"}));
    rig.executor->onProgress(rig.progress(du::STATUS_DOWNLOADING, 100));
    rig.executor->onProgress(rig.progress(du::STATUS_INSTALLING, 100, 0));
    // A single ApplyUpdate follows the last region and carries the number of that region's
    // installation, 4.
    EXPECT_EQ(rig.sent(), std::vector<std::string>{"ApplyUpdate 4"});
}

TEST(DBUpdateExecutorIncremental, NothingKnownSelectedStartsNothing) {
    Offer run({});
    auto& rig = run.rig;
    EXPECT_FALSE(rig.executor->executeUpdate(run.list)) << "nothing selected";
    // Selected, but with an id that is not in the offer. The flag alone does not start anything;
    // the id has to be found among the current entries.
    infos::NavDataUpdateInfos foreign = run.list;
    foreign.updateInfoList[0].updateInfoId = 0;
    foreign.updateInfoList[0].selected = true;
    EXPECT_FALSE(rig.executor->executeUpdate(foreign)) << "an id the executor never offered";
    EXPECT_TRUE(rig.sent().empty());
    EXPECT_TRUE(rig.take().empty());
}

TEST(DBUpdateExecutorIncremental, AnEntryOfAnEarlierOfferIsNotStarted) {
    // Both entries of the first offer are selected, so the refusal below cannot be blamed on an
    // empty selection.
    Offer run({0, 1});
    auto& rig = run.rig;
    // A second offer with one product less: the first offer's entries name nothing now.
    rig.executor->requestAvailableUpdates(UpdateSourceDevice());
    du::AvailableUpdates smaller = rig.answer(du::UPDATE_KIND_INCREMENTAL);
    // The new entry gets an id after the earlier ones, so an id kept from the first offer cannot
    // happen to match it.
    smaller.products = {product("B", 1, {{key(9, "only", 9), {version(1, "", "", 1, 1)}}})};
    rig.executor->onAvailableUpdates(smaller);
    rig.sent();
    EXPECT_FALSE(rig.executor->executeUpdate(run.list));
    EXPECT_TRUE(rig.sent().empty());
}

TEST(DBUpdateExecutorIncremental, CancelErrorAndRefusalsByPhase) {
    struct Case {
        const char* name;
        // The phase is entered through a progress value alone, without executeUpdate(). This keeps
        // each case independent of the download requests.
        std::int32_t phaseStatus;  // a progress value that sets the phase, or 0 for none
        std::int32_t status;
        std::string report;  // empty: nothing
    };
    // Unlike the full executor, this one also reports a cancel or an error during the download.
    // Outside a phase there is nothing to end, so the same statuses lead to no report.
    const std::vector<Case> cases = {
        {"cancel while downloading", du::STATUS_DOWNLOADING, du::STATUS_CANCELED, status(E::DOWNLOAD_STOPPED, "0 0 -1")},
        {"cancel while installing", du::STATUS_INSTALLING, du::STATUS_CANCELED, status(E::INSTALLATION_STOPPED, "0 0 -1")},
        {"error while downloading", du::STATUS_DOWNLOADING, du::STATUS_ERROR,
         status(E::DOWNLOAD_ABORTED_BY_ERROR, "0 0 -1")},
        {"error while installing", du::STATUS_INSTALLING, du::STATUS_ERROR,
         status(E::INSTALLATION_ABORTED_BY_ERROR, "0 0 -1")},
        {"cancel outside a phase", 0, du::STATUS_CANCELED, ""},
        {"error outside a phase", 0, du::STATUS_ERROR, ""},
        {"another status", 0, du::STATUS_INSTALL_FINISHED, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh executor for each case, because a cancel or an error leaves its mark on the
        // phase.
        Offer run({0});
        auto& rig = run.rig;
        if (c.phaseStatus != 0) rig.executor->onProgress(rig.progress(c.phaseStatus, 10));
        // Removes the progress report that setting the phase caused.
        rig.take();
        rig.executor->onProgress(rig.progress(c.status, 0));
        EXPECT_EQ(rig.take(), c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    }
    Offer run({0});
    auto& rig = run.rig;
    rig.executor->onApplyUpdateError(nullptr);
    rig.executor->onPrepareUpdateError(nullptr);
    rig.executor->onApplyUpdateNotProcessed(nullptr);
    rig.executor->onPrepareUpdateNotProcessed(nullptr);
    rig.executor->onPrepareUpdate(nullptr);
    // The five callbacks together give two reports. They are read in one go, so the test fixes
    // their number and text rather than which callback each came from.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{status(E::INSTALLATION_ABORTED_BY_ERROR, "0 0 -1"),
                                                     status(E::INSTALLATION_ABORTED_BY_ERROR, "0 0 -1")}));
}

// Builds its executor by hand, since Rig clears the lines logged during construction and these are
// the ones wanted here.
TEST(DBUpdateExecutorBase, SubscribesOnlyWhenConfigured) {
    for (bool on : {false, true}) {
        // The setting has to be loaded before the executor is built, because the constructor
        // decides whether to subscribe.
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(std::string("[IVI_REG_ENABLE]\ndbupdate = ") +
                                                    (on ? "true" : "false") + "\n");
        RecordingService service;
        ExecutorEnvironment environment;
        environment.consumer = std::make_shared<Recorder>();
        environment.binder = &qz::core::ResourcesBinder::getDefault();
        environment.dbUpdate = &service;
        DBUpdateExecutorIncremental executor(environment);
        // Compared while the executor is still alive, so nothing it might send on destruction is
        // included. The listener is added in both cases; the setting decides only about the two
        // subscriptions.
        EXPECT_EQ(service.calls, on ? (std::vector<std::string>{"addListener", "subscribeAvailableUpdates",
                                                                "subscribeProgress"})
                                    : std::vector<std::string>{"addListener"});
    }
    qz::base::config::Configuration::clear();
}

}  // namespace

// ---- against the stand-in update library, its events pulled on the agent

namespace {

// Written by the executor on the agent. The test reads the list on that agent as well, so it needs
// no lock.
struct AgentRecorder : IDBUpdateConsumer {
    void onUpdateProgress(UpdateProgress p) override { statuses.push_back(p.status); }
    std::vector<std::int32_t> statuses;
};

TEST(DBUpdateExecutorFull, AFullPackageOfTheLibraryIsDownloadedAndInstalled) {
    namespace fs = boost::filesystem;
    const fs::path folder = fs::temp_directory_path() / fs::unique_path("dbu-full-%%%%%%");
    fs::create_directories(folder / "FU");
    // The 512 bytes are what the overview must give as data size later. The temporary stream is
    // closed at the end of the statement, before the library looks into the folder.
    std::ofstream((folder / "FU/map.img").string()) << std::string(512, 'm');
    qz::base::config::Configuration::clear();
    // Without this setting the executor would not subscribe for offers and progress. It is loaded
    // well before the executor is built.
    qz::base::config::Configuration::loadString("[IVI_REG_ENABLE]\ndbupdate = true\n");
    qz::platform::control::reset();
    qz::sdk::DBULibrary* library = qz_sdk_createDBU();
    const char* const argv[] = {"DBU"};
    ASSERT_EQ(library->configure(1, argv), 0);
    // The library is configured and started before its update service is handed to the executor.
    ASSERT_EQ(library->start(), 0);

    qz::core::memory::DefaultModel model;
    qz::core::Agents agents;
    qz::core::Agent main = agents.getAgent("BLMainManager", 60000, 1);
    ASSERT_TRUE(agents.startAgents());
    ASSERT_TRUE(agents.releaseAgents());
    // Declared before the executor, so it outlives it even when the test ends early.
    const qz::core::ResourcesBinder binder(&model, main);
    auto recorder = std::make_shared<AgentRecorder>();
    std::unique_ptr<DBUpdateExecutorFull> executor;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        ExecutorEnvironment environment;
        environment.consumer = recorder;
        environment.binder = &binder;
        environment.dbUpdate = library->getDBUpdate();
        executor = std::make_unique<DBUpdateExecutorFull>(environment);
        UpdateSourceDevice source;
        source.path = folder.string();
        source.folder = "FU";
        EXPECT_TRUE(executor->requestAvailableUpdates(source));
    }));
    // Looks at the latest status only, so it suits a status after which nothing more is reported.
    // That holds for the finished search, which waits for executeUpdate(), and for the end of the
    // whole update.
    const auto reached = [&](E::DataUpdateStatus status) {
        return qztest::waitOnAgent(main, [&] {
            return !recorder->statuses.empty() && recorder->statuses.back() == status;
        });
    };
    ASSERT_TRUE(reached(E::AVAILABLE_UPDATES_FINISHED));
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        EXPECT_EQ(executor->getUpdateOverview().dataSize, 512u);
        // The offered entry is already selected, so the list needs no change before it is passed
        // on.
        EXPECT_TRUE(executor->executeUpdate(executor->getAvailableUpdates()));
    }));
    ASSERT_TRUE(reached(E::ALL_UPDATES_INSTALLED));
    std::vector<std::int32_t> seen;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        // Copied on the agent and compared afterwards in the test's own thread. The executor is
        // destroyed here too, while agent and library are still running.
        seen = recorder->statuses;
        executor.reset();
    }));
    // The exact sequence of a full update. Nothing is reported between the start of the download
    // and the start of the installation, as this executor does not pass download progress on.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{E::AVAILABLE_UPDATES_IN_PROGRESS, E::AVAILABLE_UPDATES_FINISHED,
                                               E::DOWNLOAD_STARTED, E::INSTALLATION_STARTED,
                                               E::INSTALLATION_IN_PROGRESS, E::INSTALLATION_FINISHED,
                                               E::ALL_UPDATES_INSTALLED}));
    // The agent is stopped before the library, so no agent is left to pull events from a library
    // that has already been released.
    agents.stop();
    library->stop();
    library->release();
    qz::base::config::Configuration::clear();
    fs::remove_all(folder);
}

}  // namespace
