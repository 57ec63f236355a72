// The update state machine with a scripted executor, controller, lifecycle and publisher: the
// start check, the road of an update from the offer to the restart, the refusals on the way
// (no disk space, an executor that will not start, a cancel), paging and selection, and the
// helpers that build the published records.

#include "dbu/DBUStateMachine.h"

#include "common/LifecycleNumbers.h"
#include "dbu/IBLDataBaseUpdateController.h"
#include "lifecycle/ILifecycleProvider.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace bl::mgr::dbu;
using M = DBUStateMachine;
using E = IDBUpdateConsumer;
using Status = infos::DataUpdateStatus;

struct FakeLifecycle : bl::mgr::ILifecycleProvider {
    void registerLifecycleClient(bl::mgr::ILifecycleClient*) override {}
    void deregisterLifecycleClient(bl::mgr::ILifecycleClient*) override {}
    void setClientOperationState(const std::string&, const int32_t&) override {}
    int32_t getSystemState() const override { return systemState; }
    void triggerStop() override {}
    void restartSystem() override { ++restarts; }
    void setDataBaseStatus(int32_t status) override { databaseStatus.push_back(status); }
    void setUserProfile(int32_t) override {}
    std::string formatDistance(const double&) const override { return std::string(); }
    int32_t getUserProfile() const override { return 0; }

    int32_t systemState = bl::mgr::lcm::OPERATION_STATE_UP;
    int restarts = 0;
    std::vector<int32_t> databaseStatus;
};

struct FakeController : IBLDataBaseUpdateController {
    explicit FakeController(M::Data& data) : data(data) {}
    void remountNavData(const std::string& path, int type) override {
        remounts.push_back(path + ":" + std::to_string(type));
        data.remountType = type;
    }
    bool isDatabaseClean() override { return clean; }
    void setDatabaseStatus(bool value) override { clean = value; }
    void exportMetaInfo() override { ++exports; }
    void restartAfterGrace() override { ++graceRestarts; }

    M::Data& data;
    bool clean = true;
    int exports = 0;
    int graceRestarts = 0;
    std::vector<std::string> remounts;
};

struct FakePublisher : IDBUpdatePublisher {
    void publishUpdateStatus(const infos::NavDataUpdateStatus& s) override { statuses.push_back(s); }
    void publishAvailableUpdateInfo(const infos::NavDataUpdateOverviewInfo& o) override {
        overviews.push_back(o);
    }
    void publishAvailableUpdatesList(const infos::NavDataUpdateInfos& page) override {
        pages.push_back(page);
    }
    void publishUpdateSelectionStatus(const infos::NavDataUpdateSelection& s) override {
        selections.push_back(s);
    }
    void publishPreparedUSBUpdateDeviceResult(infos::NavDataUpdateUSBDeviceStatus r) override {
        usbResults.push_back(r);
    }
    std::vector<infos::NavDataUpdateStatus> statuses;
    std::vector<infos::NavDataUpdateOverviewInfo> overviews;
    std::vector<infos::NavDataUpdateInfos> pages;
    std::vector<infos::NavDataUpdateSelection> selections;
    std::vector<infos::NavDataUpdateUSBDeviceStatus> usbResults;
};

// Offers `count` entries of 1 MiB each; starts only when told to.
struct ScriptedExecutor : IDBUpdateExecutor {
    explicit ScriptedExecutor(std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            infos::NavDataUpdateInfoItem item;
            item.updateInfoId = 100 + i;
            item.productName = "P" + std::to_string(i);
            item.regionName = "R" + std::to_string(i);
            item.downloadSize = 1 << 20;
            item.installSize = 1 << 20;
            list.updateInfoList.push_back(item);
        }
        list.numberOfAvailableUpdates = count;
    }
    infos::NavDataUpdateOverviewInfo getUpdateOverview() override { return makeUpdateOverview(list); }
    infos::NavDataUpdateInfos getAvailableUpdates() override { return list; }
    infos::NavDataUpdateOverviewInfo makeUpdateOverview(const infos::NavDataUpdateInfos& l) override {
        infos::NavDataUpdateOverviewInfo o;
        o.totalNumberOfUpdates = static_cast<std::uint32_t>(l.updateInfoList.size());
        o.selectedNumberOfUpdates = 0;
        for (const auto& item : l.updateInfoList) o.selectedNumberOfUpdates += item.selected ? 1 : 0;
        return o;
    }
    UpdateEnvironment getUpdateEnvironment(const infos::NavDataUpdateInfos& l) override {
        UpdateEnvironment environment;
        for (const auto& item : l.updateInfoList)
            if (item.selected) environment.downloadSize += item.downloadSize;
        return environment;
    }
    bool requestAvailableUpdates(const UpdateSourceDevice&) override { return ++requests, true; }
    bool executeUpdate(const infos::NavDataUpdateInfos& l) override {
        executed = l;
        return starts;
    }
    void exportMetaInfo(const UpdateMetaInfo&, const std::string&) override {}
    bool stop() override { return true; }

    infos::NavDataUpdateInfos list;
    infos::NavDataUpdateInfos executed;
    bool starts = true;
    int requests = 0;
};

class DBUStateMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        data.controller = &controller;
        data.lifecycle = &lifecycle;
        data.publisher = &publisher;
        data.settings.updateEnabled = true;
        // An empty map-data folder: the free space alone decides.
        mapData = boost::filesystem::path(::testing::TempDir()) /
                  boost::filesystem::unique_path("mapdata-%%%%%%%%") / "db";
        boost::filesystem::create_directories(mapData);
        data.settings.dbuTargetDir = mapData.string();
        data.freeSpace = [this](const std::string&) { return freeSpace; };
        machine->setData(&data);
        machine->start();
    }
    void TearDown() override { boost::filesystem::remove_all(mapData.parent_path()); }

public:

    void report(E::DataUpdateStatus status, std::int32_t id = -1, std::uint8_t progress = 0) {
        data.lastProgress.status = status;
        data.lastProgress.updateInfoId = id;
        data.lastProgress.progress = progress;
        machine->process(M::EvtProgress);
    }
    // From the start to WaitStart with the executor's offer.
    void offer(std::uint32_t count) {
        executor = std::make_shared<ScriptedExecutor>(count);
        data.executor = executor;
        data.updateType = UPDATE_TYPE_DEMO;
        machine->process(M::EvtStart);
        M::Event request;
        request.kind = M::EvtReqAvUpdate;
        request.updateType = UPDATE_TYPE_DEMO;
        machine->process(request);
        report(E::AVAILABLE_UPDATES_IN_PROGRESS, -1, 50);
        report(E::AVAILABLE_UPDATES_FINISHED, -1, 100);
    }
    void selectAll() {
        M::Event all;
        all.kind = M::SetSelectionOfAllUpdatesArg;
        all.select = true;
        machine->process(all);
    }

    boost::filesystem::path mapData;
    FakeLifecycle lifecycle;
    M::Data data;
    FakeController controller{data};
    FakePublisher publisher;
    std::shared_ptr<ScriptedExecutor> executor;
    std::uint64_t freeSpace = 1ULL << 40;
    std::optional<M> machine{std::in_place};
};

TEST_F(DBUStateMachineTest, TheStartCheckTellsTheLifecycleWhetherTheDatabaseIsUsable) {
    machine->process(M::EvtStart);
    EXPECT_EQ(machine->state(), M::Idle);
    EXPECT_EQ(lifecycle.databaseStatus, (std::vector<int32_t>{1}));
    machine->process(M::EvtStart);
    EXPECT_EQ(lifecycle.databaseStatus.size(), 1u) << "the check runs once";

    M tainted;
    controller.clean = false;
    tainted.setData(&data);
    tainted.start();
    tainted.process(M::EvtStart);
    EXPECT_EQ(tainted.state(), M::Recovery);
    EXPECT_EQ(lifecycle.databaseStatus.back(), 2);
    ASSERT_EQ(publisher.statuses.size(), 1u);
    EXPECT_EQ(publisher.statuses[0].dataUpdateStatus, Status::FULL_UPDATE_REQUIRED);
}

TEST_F(DBUStateMachineTest, AnUpdateRunsFromTheOfferThroughTheStoppedEngineToTheRestart) {
    offer(3);
    EXPECT_EQ(executor->requests, 1);
    ASSERT_EQ(machine->state(), M::WaitStart);
    ASSERT_EQ(publisher.statuses.size(), 1u) << "the search's progress";
    EXPECT_EQ(publisher.statuses[0].dataUpdateStatus, Status::AVAILABLE_UPDATES_IN_PROGRESS);
    EXPECT_EQ(publisher.statuses[0].progress, 50);
    ASSERT_EQ(publisher.overviews.size(), 1u);
    EXPECT_EQ(publisher.overviews[0].totalNumberOfUpdates, 3u);

    M::Event select;
    select.kind = M::SetUpdateSelectionArg;
    select.updateInfoId = 101;
    select.select = true;
    machine->process(select);
    ASSERT_EQ(publisher.selections.size(), 1u);
    EXPECT_EQ(publisher.selections[0].selectedNumberOfUpdates, 1u);
    EXPECT_EQ(publisher.selections[0].totalNumberOfUpdates, 3u);

    M::Event start;
    start.kind = M::RequestUpdateBySelectionArg;
    machine->process(start);
    ASSERT_EQ(machine->state(), M::WaitEnv);
    EXPECT_EQ(lifecycle.databaseStatus.back(), 3) << "the engine is asked to stop";
    ASSERT_EQ(controller.remounts.size(), 1u);
    EXPECT_EQ(controller.remounts[0].back(), '2') << "read-write";

    machine->process(M::EvtEnvChanged);
    EXPECT_EQ(machine->state(), M::WaitEnv) << "the engine still runs";
    lifecycle.systemState = bl::mgr::lcm::OPERATION_STATE_DOWN;
    machine->process(M::EvtEnvChanged);
    ASSERT_EQ(machine->state(), M::UpdateRunning);
    ASSERT_EQ(executor->executed.updateInfoList.size(), 3u);
    EXPECT_TRUE(executor->executed.updateInfoList[1].selected);

    report(E::DOWNLOAD_IN_PROGRESS, 101, 40);
    EXPECT_EQ(machine->state(), M::UpdateRunning);
    EXPECT_EQ(publisher.statuses.back().dataUpdateStatus, Status::DOWNLOAD_IN_PROGRESS);
    EXPECT_EQ(publisher.statuses.back().productName, "P1") << "the entry named by its id";
    EXPECT_EQ(publisher.statuses.back().regionName, "R1");
    // A list that counts no updates names none of its entries.
    data.availableUpdates.numberOfAvailableUpdates = 0;
    report(E::DOWNLOAD_IN_PROGRESS, 101, 50);
    EXPECT_EQ(publisher.statuses.back().productName, "Some Product");
    EXPECT_EQ(publisher.statuses.back().regionName, "Some Region");
    data.availableUpdates.numberOfAvailableUpdates = 3;

    report(E::ALL_UPDATES_INSTALLED);
    ASSERT_EQ(machine->state(), M::WaitEnvStart);
    EXPECT_EQ(publisher.statuses.back().dataUpdateStatus, Status::DOWNLOAD_UPDATE_SUCCESSFULLY_FINISHED);
    EXPECT_TRUE(controller.clean);
    EXPECT_EQ(controller.remounts.back().back(), '1') << "read-only again";
    EXPECT_EQ(lifecycle.databaseStatus.back(), 4);
    EXPECT_EQ(lifecycle.restarts, 0);

    machine->process(M::EvtEnvChanged);
    EXPECT_EQ(machine->state(), M::Idle);
    EXPECT_EQ(lifecycle.restarts, 1);
}

// With the automatic reboot on, the installed update restarts through the controller's wait
// instead of telling the lifecycle that the database is usable again.
TEST_F(DBUStateMachineTest, WithTheAutomaticRebootTheInstalledUpdateRestartsAfterTheWait) {
    data.settings.autoReboot = true;
    offer(1);
    selectAll();
    M::Event start;
    start.kind = M::RequestUpdateBySelectionArg;
    machine->process(start);
    lifecycle.systemState = bl::mgr::lcm::OPERATION_STATE_DOWN;
    machine->process(M::EvtEnvChanged);
    ASSERT_EQ(machine->state(), M::UpdateRunning);
    const std::size_t statuses = lifecycle.databaseStatus.size();
    report(E::ALL_UPDATES_INSTALLED);
    EXPECT_EQ(controller.graceRestarts, 1);
    EXPECT_EQ(lifecycle.databaseStatus.size(), statuses) << "no OPERABLE";
    EXPECT_EQ(lifecycle.restarts, 0) << "the controller restarts once its wait is over";
}

TEST_F(DBUStateMachineTest, RefusalsOnTheWayEndWhereTheyShould) {
    struct Case {
        const char* what;
        void (*act)(DBUStateMachineTest&);
        M::State state;
        Status published;  // the last status published; UNKNOWN for none beyond the search's
    };
    const Case cases[] = {
        {"a selection larger than the disk",
         [](DBUStateMachineTest& t) {
             t.selectAll();
             t.freeSpace = 1;
             M::Event start;
             start.kind = M::RequestUpdateBySelectionArg;
             t.machine->process(start);
         },
         M::Idle, Status::OUT_OF_SPACE},
        {"a cancel of the offer",
         [](DBUStateMachineTest& t) { t.machine->process(M::EvtReqCancel); }, M::Idle, Status::UNKNOWN},
        {"an executor that will not start",
         [](DBUStateMachineTest& t) {
             t.selectAll();
             t.executor->starts = false;
             M::Event start;
             start.kind = M::RequestUpdateBySelectionArg;
             t.machine->process(start);
             t.lifecycle.systemState = bl::mgr::lcm::OPERATION_STATE_DOWN;
             t.machine->process(M::EvtEnvChanged);
         },
         M::Recovery, Status::UNKNOWN},
        {"a download aborted by an error",
         [](DBUStateMachineTest& t) {
             t.selectAll();
             M::Event start;
             start.kind = M::RequestUpdateBySelectionArg;
             t.machine->process(start);
             t.lifecycle.systemState = bl::mgr::lcm::OPERATION_STATE_DOWN;
             t.machine->process(M::EvtEnvChanged);
             t.report(E::DOWNLOAD_ABORTED_BY_ERROR);
         },
         M::Recovery, Status::DOWNLOAD_ABORTED_BY_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        publisher = FakePublisher();
        lifecycle.systemState = bl::mgr::lcm::OPERATION_STATE_UP;
        lifecycle.databaseStatus.clear();
        freeSpace = 1ULL << 40;
        // A machine of its own per case, on the shared fakes.
        machine.emplace();
        machine->setData(&data);
        data.lastProgress = UpdateProgress();
        machine->start();
        offer(2);
        ASSERT_EQ(machine->state(), M::WaitStart);
        const std::size_t before = publisher.statuses.size();
        c.act(*this);
        EXPECT_EQ(machine->state(), c.state);
        if (c.published == Status::UNKNOWN) {
            EXPECT_EQ(publisher.statuses.size(), before);
        } else {
            ASSERT_GT(publisher.statuses.size(), before);
            EXPECT_EQ(publisher.statuses.back().dataUpdateStatus, c.published);
        }
    }
}

TEST_F(DBUStateMachineTest, EventsWithoutARowLeaveTheStateAlone) {
    machine->process(M::EvtStart);
    for (M::EventKind kind : {M::EvtProgress, M::EvtError, M::EvtReqModify, M::EvtReqCancel,
                              M::RequestUpdateBySelectionArg}) {
        machine->process(kind);
        EXPECT_EQ(machine->state(), M::Idle) << M::eventTypeName(kind);
    }
    M::Event notInitial;
    notInitial.kind = M::EvtReqAvUpdate;
    notInitial.requestType = infos::NavDataUpdateRequestType::MODIFY_SELECTION_REQUEST;
    notInitial.updateType = UPDATE_TYPE_DEMO;
    machine->process(notInitial);
    EXPECT_EQ(machine->state(), M::Idle);
}

TEST(DBUpdatePages, TheWindowOfTheListIsCutFromTheStoredList) {
    infos::NavDataUpdateInfos stored;
    for (std::uint32_t i = 0; i < 25; ++i) {
        infos::NavDataUpdateInfoItem item;
        item.updateInfoId = i;
        stored.updateInfoList.push_back(item);
    }
    stored.numberOfAvailableUpdates = 25;
    const struct {
        std::uint32_t start;
        std::int32_t length;
        std::uint32_t first;
        std::size_t entries;
    } cases[] = {
        {0, 20, 0, 20},  {0, -1, 0, 25}, {0, 0, 0, 25}, {10, 20, 10, 15},
        {24, 5, 24, 1},  {25, 5, 0, 0},  {0, 30, 0, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.length));
        const infos::NavDataUpdateInfos page = makeUpdateInfosPage(stored, c.start, c.length);
        EXPECT_EQ(page.numberOfAvailableUpdates, 25u);
        ASSERT_EQ(page.updateInfoList.size(), c.entries);
        if (c.entries > 0) {
            EXPECT_EQ(page.updateInfoList[0].updateInfoId, c.first);
        }
    }
}

TEST(DBUpdateStatusTexts, ExecutorStatusesTranslateAndPrintAsLogged) {
    const struct {
        std::int32_t executor;
        Status iface;
    } translations[] = {
        {E::AVAILABLE_UPDATES_FINISHED, Status::AVAILABLE_UPDATES_FINISHED},
        {E::AVAILABLE_UPDATES_STOPPED, Status::UNKNOWN},
        {E::DOWNLOAD_ABORTED_BY_ERROR, Status::DOWNLOAD_ABORTED_BY_ERROR},
        {E::INSTALLATION_STARTED, Status::INSTALLATION_STARTED},
        {E::INSTALLATION_ABORTED_BY_ERROR, Status::INSTALLATION_STOPPED},
        {E::INSTALLATION_FINISHED, Status::INSTALLATION_FINISHED},
        {E::EXPORT_METAINFO_FINISHED, Status::UNKNOWN},
        {E::ALL_UPDATES_INSTALLED, Status::DOWNLOAD_UPDATE_SUCCESSFULLY_FINISHED},
        {E::UNKNOWN_ERROR, Status::UPDATE_SOURCE_ERROR},
        {E::DISK_SPACE_ERROR, Status::OUT_OF_SPACE},
        {99, Status::UNKNOWN},
    };
    for (const auto& t : translations) EXPECT_EQ(translateStatus(t.executor), t.iface) << t.executor;
    EXPECT_EQ(updateStatusText(E::IDLE), "IDLE" + std::string(30, ' '));
    EXPECT_EQ(updateStatusText(E::DISK_SPACE_ERROR), "DISK_SPACE_ERROR");
    EXPECT_EQ(updateStatusText(40), "UNKNOWN STATE");
    UpdateProgress progress;
    progress.status = E::DOWNLOAD_STARTED;
    progress.progress = 5;
    progress.remainingSeconds = 60;
    progress.updateInfoId = 3;
    EXPECT_EQ(printUpdateProgress(progress), "Status: DOWNLOAD_STARTED" + std::string(18, ' ') +
                                                 " | Progress: 5 | Remaining Seconds: 60 | "
                                                 "UpdateInfoId: 3\n");
}

}  // namespace
