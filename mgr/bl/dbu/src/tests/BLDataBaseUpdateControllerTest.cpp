// The map-update controller through NavDataUpdate: a medium the HMI names is checked and
// registered, the demo update is offered for it, requests for unknown devices and unsupported
// kinds are refused, the database check at start reports to the lifecycle (a lock file left by
// an interrupted update asks for recovery), and every navigation version is compatible. The
// host announces media through its HALL properties and reports the remounts it was asked for.

#include "dbu/BLDataBaseUpdateController.h"

#include "common/LifecycleNumbers.h"
#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/ResourcesBinder.h"
#include "idl/testing/navigation/ExtHall.h"
#include "idl/testing/navigation/ExtHallProperties.h"
#include "log/Context.h"
#include "mainmanager/CInterfaceFactory.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Agents.h"
#include "qztest/LogCapture.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
using bl::mgr::dbu::BLDataBaseUpdateController;
using bl::mgr::dbu::DBUStateMachine;
using NavDataUpdate = navigation::NavDataUpdate;
namespace infos = navigation::NavDataUpdateInfos;

// Records what the controller tells the lifecycle. Restarts and stops are only counted, so the
// test process lives on, and each database status is kept in order of arrival, which lets a test
// compare the whole sequence or just the last one. The system state is constantly
// OPERATION_STATE_UP; a test that needs the system stopped calls the controller's
// onSystemStateChanged() itself.
struct ControllerLifecycle : bl::mgr::ILifecycleProvider {
    void registerLifecycleClient(bl::mgr::ILifecycleClient*) override {}
    void deregisterLifecycleClient(bl::mgr::ILifecycleClient*) override {}
    void setClientOperationState(const std::string&, const int32_t&) override {}
    int32_t getSystemState() const override { return bl::mgr::lcm::OPERATION_STATE_UP; }
    void triggerStop() override { ++stops; }
    void restartSystem() override { ++restarts; }
    void setDataBaseStatus(int32_t status) override { databaseStatus.push_back(status); }
    void setUserProfile(int32_t) override {}
    std::string formatDistance(const double&) const override { return std::string(); }
    int32_t getUserProfile() const override { return 0; }
    std::vector<int32_t> databaseStatus;
    int stops = 0;
    int restarts = 0;
};

// Calls one operation directly and returns the status it was answered with, or -1 if no answer
// came before the call returned. The answering routine captures nothing, so it hands the status
// over through a static variable, one for each record type. The record lives on this stack frame,
// so the helper suits only operations that answer within the call.
template <class Record>
int status(NavDataUpdate& controller, void (NavDataUpdate::*slot)(NavDataUpdate::Call<Record>),
           const typename Record::argument_type& argument) {
    static int answered;
    Record record;
    record.m_Argument = argument;
    record.m_Routine = [](Record& r) { answered = r.m_Status; };
    // Reset on each call, so that the answer to an earlier one cannot be taken for this one's.
    answered = -1;
    (controller.*slot)(NavDataUpdate::Call<Record>(&record));
    return answered;
}

// The last value pushed to a registration of the attribute.
template <class Record>
struct Watch {
    // The value and the count are static, one pair per record type, because the routine captures
    // nothing; two watches of the same record type therefore share them. The count is set to 0
    // before signing in, since signing in may push the present value at once. The value is not
    // reset and keeps what an earlier watch received until the next push.
    explicit Watch(NavDataUpdate& controller,
                   void (NavDataUpdate::*signIn)(NavDataUpdate::Registration<Record>)) {
        record.m_Routine = [](Record& r, const typename Record::status_type* value) {
            if (value != nullptr) last() = *value;
            ++count();
        };
        count() = 0;
        (controller.*signIn)(NavDataUpdate::Registration<Record>(&record));
    }
    static typename Record::status_type& last() {
        static typename Record::status_type value;
        return value;
    }
    static int& count() {
        static int n = 0;
        return n;
    }
    // The registration holds this record's address, so the watch must go before its controller:
    // tests declare it after the controller, and the fixtures reset it first.
    Record record;
};

class DataBaseUpdateControllerTest : public ::testing::Test {
protected:
    // Gives each test a folder of its own under the test directory, with the state folder as
    // persistency path, where the lock file is kept. The configuration is shared by the process,
    // so it is cleared before loading and again in TearDown(); nothing of one test's settings may
    // reach the next.
    void SetUp() override {
        root = fs::path(::testing::TempDir()) / fs::unique_path("dbu-%%%%%%%%");
        fs::create_directories(root / "state");
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString("[IVI]\n"
                                                    "[main]\nPersistencyPath = " +
                                                    (root / "state").string() + "\n");
    }
    void TearDown() override {
        qz::base::config::Configuration::clear();
        fs::remove_all(root);
    }
    // Makes a folder shaped like a mounted medium. The package is listed as "p.pkg" because names
    // in the metadata are relative to NaviUpdate, not to the medium. Without metadata the
    // NaviUpdate folder still exists, but empty.
    fs::path medium(const std::string& name, bool withMetadata) {
        const fs::path m = root / name;
        fs::create_directories(m / "NaviUpdate");
        if (withMetadata) {
            std::ofstream(( m / "NaviUpdate/p.pkg").string()) << "P";
            std::ofstream((m / "NaviUpdate/METADATA.JSON").string()) << R"({"packages": ["p.pkg"]})";
        }
        return m;
    }
    // The form of the request that carries a path as well as a device id. With the default id 0 no
    // registered device is named, so the path alone would have to identify the medium.
    int requestB(BLDataBaseUpdateController& c, const std::string& path, std::uint32_t id = 0,
                 infos::NavDataUpdateRequestType type = infos::NavDataUpdateRequestType::INITIAL_REQUEST) {
        NavDataUpdate::RequestAvailableUpdatesBArg argument;
        argument.deviceId = id;
        argument.path = path;
        argument.requestType = type;
        return status<NavDataUpdate::RequestAvailableUpdatesBRecord>(
            c, &NavDataUpdate::RequestAvailableUpdatesB, argument);
    }
    int requestA(BLDataBaseUpdateController& c, std::uint32_t id, infos::NavDataUpdateRequestType type) {
        NavDataUpdate::RequestAvailableUpdatesAArg argument;
        argument.deviceId = id;
        argument.requestType = type;
        return status<NavDataUpdate::RequestAvailableUpdatesARecord>(
            c, &NavDataUpdate::RequestAvailableUpdatesA, argument);
    }

    fs::path root;
    ControllerLifecycle lifecycle;
};

// Both numbers come from one record type, yet they are compared with the answers of other
// operations too, which relies on those records using the same values.
const int ANSWERED = NavDataUpdate::RequestAvailableUpdatesBRecord::STATUS_RESULT;
const int REFUSED = NavDataUpdate::RequestAvailableUpdatesBRecord::STATUS_ERROR;

TEST_F(DataBaseUpdateControllerTest, AnAnnouncedMediumIsOfferedByItsIdAndARequestsPathNamesNothing) {
    BLDataBaseUpdateController controller(qz::core::ResourcesBinder::getDefault(), nullptr, &lifecycle);
    controller.init();
    ASSERT_EQ(lifecycle.databaseStatus, (std::vector<int32_t>{bl::mgr::lcm::DATABASE_STATUS_FIRST}));
    Watch<NavDataUpdate::NavDataDeviceInfosRecord> devices(
        controller, &NavDataUpdate::signInNavDataDeviceInfos);
    Watch<NavDataUpdate::AvailableUpdateInfoRecord> offer(
        controller, &NavDataUpdate::signInAvailableUpdateInfo);
    auto& list = devices.last().navDataDeviceInfos.deviceStatusInfoList;

    // A folder named in the request is no medium, whatever it holds.
    const std::string usb = medium("usb", true).string();
    requestB(controller, usb);
    EXPECT_TRUE(list.empty());

    controller.devMediaInfoChanged(BLDataBaseUpdateController::MEDIA_INSERTED, usb);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].deviceType, infos::NavDataDeviceType::USB);
    EXPECT_EQ(list[0].devicsStatus, infos::NavDataDeviceStatus::FULL_UPDATE);
    const std::uint32_t id = list[0].deviceId;
    // By its id, whatever path comes with it.
    EXPECT_EQ(requestB(controller, (root / "elsewhere").string(), id), ANSWERED);
    // The settings leave the demo's success mode off, so DBUpdateExecutorDemo lists one update for
    // each of its error triggers, eight in all, in place of the configured number. It reports the
    // search within the request, so no wait is needed before looking.
    EXPECT_EQ(offer.last().navDataUpdateOverviewInfo.totalNumberOfUpdates, 8u) << "the error demo";
    EXPECT_EQ(controller.machineState(), DBUStateMachine::WaitStart);
    EXPECT_EQ(list.size(), 1u);

    // The same medium again keeps one entry; with updates disabled every medium counts as a
    // full update, metadata or not.
    controller.devMediaInfoChanged(BLDataBaseUpdateController::MEDIA_INSERTED, usb);
    controller.devMediaInfoChanged(BLDataBaseUpdateController::MEDIA_INSERTED,
                                   medium("empty", false).string());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].devicsStatus, infos::NavDataDeviceStatus::FULL_UPDATE);

    EXPECT_EQ(requestA(controller, id, infos::NavDataUpdateRequestType::CANCEL_SELECTION_REQUEST),
              ANSWERED);
    EXPECT_EQ(requestA(controller, id, infos::NavDataUpdateRequestType::LIST_SCROLL_REQUEST), REFUSED);
    // An unknown device is refused by the request itself, with its line, in both forms.
    qztest::LogCapture log;
    EXPECT_EQ(requestA(controller, 77, infos::NavDataUpdateRequestType::INITIAL_REQUEST), REFUSED);
    EXPECT_EQ(requestB(controller, usb, 77), REFUSED);
    // The capture begins after the refused scroll request, so the two lines belong to the two
    // requests with the id 77.
    EXPECT_EQ(log.count(qz::base::log::LEVEL_ERROR,
                        "processRequestAvailableUpdates, could not process request"),
              2u);
}

// An announced path that names no directory is no medium; the registry holds a bounded number
// of media.
TEST_F(DataBaseUpdateControllerTest, AnnouncedPathsThatNameNoFolderAreRefusedAndTheMediaAreBounded) {
    // Clearing drops the fixture's settings too, so the persistency path has to be given again.
    // The limit is loaded before the controller is built.
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString("[IVI]\ndbupdate_max_media = 2\n[main]\nPersistencyPath = " +
                                                (root / "state").string() + "\n");
    BLDataBaseUpdateController controller(qz::core::ResourcesBinder::getDefault(), nullptr, &lifecycle);
    controller.init();
    Watch<NavDataUpdate::NavDataDeviceInfosRecord> devices(
        controller, &NavDataUpdate::signInNavDataDeviceInfos);
    std::ofstream((root / "file").string()) << "x";
    const fs::path usb = medium("usb", true);
    // The kinds of path that checkedMountPath() turns down: relative, not there, a file, and one
    // with a NUL in it. The length 11 is given because a plain literal would end at its first
    // character: it counts the NUL and the ten characters after it. Up to the NUL this path names
    // the real medium, so a check that stopped there would register it.
    for (const std::string& path : {std::string("relative/usb"), (root / "missing").string(),
                                    (root / "file").string(),
                                    usb.string() + std::string("\0/../../etc", 11)}) {
        controller.devMediaInfoChanged(BLDataBaseUpdateController::MEDIA_INSERTED, path);
        EXPECT_TRUE(devices.last().navDataDeviceInfos.deviceStatusInfoList.empty()) << path.c_str();
    }
    EXPECT_EQ(controller.machineState(), DBUStateMachine::Idle);

    const auto announce = [&](const fs::path& path) {
        controller.devMediaInfoChanged(BLDataBaseUpdateController::MEDIA_INSERTED, path.string());
        return devices.last().navDataDeviceInfos.deviceStatusInfoList.size();
    };
    EXPECT_EQ(announce(usb), 1u);
    EXPECT_EQ(announce(medium("second", true)), 2u);
    EXPECT_EQ(announce(medium("third", true)), 2u) << "the registry is full";
    EXPECT_EQ(announce(usb), 2u) << "a registered medium still counts";
}

// A medium is classified by its update folders: the full one first, then the partial one, and
// with neither it stays available without an update; with updates disabled it counts as a full
// update without a look at it. An update folder that is a link out of the medium is none.
TEST_F(DataBaseUpdateControllerTest, AMediumIsClassifiedByItsFullAndPartialFolders) {
    // "both" holds the two folders to show that the full one wins. "linked" has an FU entry that
    // resolves to a folder outside the medium, the case for which updateFolderOf() returns an
    // empty string.
    fs::create_directories(root / "both/FU");
    fs::create_directories(root / "both/PU");
    fs::create_directories(root / "partial/PU");
    fs::create_directories(root / "neither/other");
    fs::create_directories(root / "outside/FU");
    fs::create_directories(root / "linked");
    fs::create_symlink(root / "outside/FU", root / "linked/FU");
    using Status = infos::NavDataDeviceStatus;
    // The last two cases repeat "neither" and "linked" with updates disabled: only the setting
    // differs, and the answer changes from AVAILABLE to FULL_UPDATE.
    struct Case {
        bool enabled;
        const char* medium;
        Status status;
    } cases[] = {
        {true, "both", Status::FULL_UPDATE},     {true, "partial", Status::INC_UPDATE},
        {true, "neither", Status::AVAILABLE},    {true, "linked", Status::AVAILABLE},
        {false, "neither", Status::FULL_UPDATE}, {false, "linked", Status::FULL_UPDATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.medium) + (c.enabled ? " enabled" : " disabled"));
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(
            std::string("[IVI]\ndbupdate_enabled = ") + (c.enabled ? "true" : "false") +
            "\ndbupdate_FURelativePath = FU\ndbupdate_PURelativePath = PU\n[main]\nPersistencyPath = " +
            (root / "state").string() + "\n");
        // A new controller for each case, built after the case's settings are loaded, starts with
        // no media registered.
        BLDataBaseUpdateController controller(qz::core::ResourcesBinder::getDefault(), nullptr, &lifecycle);
        Watch<NavDataUpdate::NavDataDeviceInfosRecord> devices(
            controller, &NavDataUpdate::signInNavDataDeviceInfos);
        controller.devMediaInfoChanged(BLDataBaseUpdateController::MEDIA_INSERTED,
                                       (root / c.medium).string());
        const auto& list = devices.last().navDataDeviceInfos.deviceStatusInfoList;
        // The medium is the last entry: with updates enabled the list also holds the phone and the
        // online source, so the first entry need not be the medium.
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.back().deviceType, infos::NavDataDeviceType::USB);
        EXPECT_EQ(list.back().devicsStatus, c.status);
    }
}

TEST_F(DataBaseUpdateControllerTest, ALockFileLeftByAnUpdateAsksForRecovery) {
    qztest::LogCapture log;
    {
        // The block ends the first controller's life while the state folder stays, which is how
        // the test plays an interrupted update and a new start.
        BLDataBaseUpdateController first(qz::core::ResourcesBinder::getDefault(), nullptr, &lifecycle);
        EXPECT_TRUE(first.isDatabaseClean());
        // Clean without a lock file: nothing to do and nothing to report.
        first.setDatabaseStatus(true);
        EXPECT_TRUE(first.isDatabaseClean());
        EXPECT_FALSE(log.contains(qz::base::log::LEVEL_ERROR, "setDatabaseStatus"));
        first.setDatabaseStatus(false);
        EXPECT_FALSE(first.isDatabaseClean());
    }
    EXPECT_TRUE(fs::exists(root / "state/dbupdate.lock")) << "it outlives the process";
    BLDataBaseUpdateController second(qz::core::ResourcesBinder::getDefault(), nullptr, &lifecycle);
    Watch<NavDataUpdate::UpdateStatusRecord> published(second, &NavDataUpdate::signInUpdateStatus);
    // init() must find the lock file by itself; nothing is carried over from the first controller
    // but the folder. It tells both sides: the lifecycle that a recovery is needed, and the HMI
    // that a full update is required.
    second.init();
    EXPECT_EQ(lifecycle.databaseStatus.back(), bl::mgr::lcm::DATABASE_RECOVERY_NEEDED);
    EXPECT_EQ(published.last().navDataUpdateStatus.dataUpdateStatus,
              infos::DataUpdateStatus::FULL_UPDATE_REQUIRED);
    // Reporting the database good removes the lock file; the second call finds none and must not
    // log an error for it.
    second.setDatabaseStatus(true);
    EXPECT_TRUE(second.isDatabaseClean());
    second.setDatabaseStatus(true);
    EXPECT_FALSE(log.contains(qz::base::log::LEVEL_ERROR, "setDatabaseStatus"));
    // A folder in the lock file's place is never removed.
    fs::create_directories(root / "state/dbupdate.lock/keep");
    second.setDatabaseStatus(true);
    EXPECT_TRUE(fs::exists(root / "state/dbupdate.lock/keep"));
}

// Tainting creates the lock file only as a regular file: whatever else stands in its place is
// named and left as it is, and the agent never waits on it. What stands there still counts as
// the lock (the update then recovers, as after an interrupted one).
TEST_F(DataBaseUpdateControllerTest, TheLockFileIsMadeOnlyAsARegularFileAndNothingElseHoldsTheAgent) {
    const fs::path lock = root / "state/dbupdate.lock";
    std::ofstream((root / "outside").string()) << "keep";
    // Each case puts something other than a regular file in the lock's place and gives the end of
    // the log line expected for it. With the dangling link and the FIFO nobody reads, a plain open
    // for writing would not fail but create the link's target, or wait for a reader.
    const struct {
        const char* name;
        std::function<void()> place;
        const char* problem;
    } cases[] = {
        {"a FIFO being read",
         [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         "is a FIFO, not a regular file"},
        {"a link to another file",
         [&] { fs::create_symlink(root / "outside", lock); },
         "is a symbolic link, not a regular file"},
        {"a dangling link", [&] { fs::create_symlink(root / "gone", lock); },
         "is a symbolic link, not a regular file"},
        {"a FIFO nobody reads", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         "is a FIFO, not a regular file"},
    };
    BLDataBaseUpdateController controller(qz::core::ResourcesBinder::getDefault(), nullptr, &lifecycle);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the link itself, not what it points to, so the file outside is still there for
        // the check after the loop.
        fs::remove(lock);
        c.place();
        // A reader makes a FIFO open for writing at once, so that only the check tells it apart.
        const int reader = std::string(c.name) == "a FIFO being read" ? ::open(lock.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        qztest::LogCapture log;
        controller.setDatabaseStatus(false);
        EXPECT_TRUE(log.has(qz::base::log::LEVEL_ERROR,
                            "setDatabaseStatus: lock file " + lock.string() + " not created: " + c.problem));
        // The reader stays open until the call is over; closed sooner, this case would be no
        // different from the FIFO nobody reads. It was opened non-blocking, as a plain open for
        // reading would wait for a writer.
        if (reader >= 0) ::close(reader);
        EXPECT_TRUE(fs::is_symlink(lock) || fs::status(lock).type() == fs::fifo_file);
        // Opening a dangling link with creation allowed would make the file it points to.
        EXPECT_FALSE(fs::exists(root / "gone"));
        // An open that waited would have held the test at the last case; stop before it here.
        ASSERT_FALSE(HasFailure());
    }
    // The link led to this file; its text shows that it was neither emptied nor written to.
    std::ifstream outside((root / "outside").string());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "keep");

    // A lock file of an earlier update is emptied; a new one is private.
    fs::remove(lock);
    std::ofstream(lock.string()) << "left";
    controller.setDatabaseStatus(false);
    EXPECT_EQ(fs::file_size(lock), 0u);
    fs::remove(lock);
    controller.setDatabaseStatus(false);
    // The mask leaves the read, write and execute bits and drops set-id and sticky bits from the
    // comparison; what remains is read and write for the owner alone.
    EXPECT_EQ(fs::status(lock).permissions() & fs::all_all, fs::owner_read | fs::owner_write);
    EXPECT_FALSE(controller.isDatabaseClean());

    // Clean again: only the lock file itself goes; a FIFO in its place stays, and says so.
    fs::remove(lock);
    ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
    qztest::LogCapture log;
    controller.setDatabaseStatus(true);
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_ERROR,
                        "setDatabaseStatus: lock file not removed: " + lock.string() +
                            " is a FIFO, not a regular file"));
    // Whatever stands in the lock's place counts as the lock, so a removal that was refused leaves
    // the database tainted.
    EXPECT_FALSE(controller.isDatabaseClean());
}

TEST_F(DataBaseUpdateControllerTest, EveryVersionIsCompatibleAndTheCarMakerPathFailsWithoutItsLibrary) {
    BLDataBaseUpdateController controller(qz::core::ResourcesBinder::getDefault(), nullptr, &lifecycle);
    Watch<NavDataUpdate::NavDataCompatibilityInfoRecord> compatibility(
        controller, &NavDataUpdate::signInNavDataCompatibilityInfo);
    // Before any check the attribute holds COMPATIBLE.
    EXPECT_EQ(compatibility.count(), 1);
    EXPECT_EQ(compatibility.last().navDataCompatibilityInfo.compatibilityState,
              infos::CompatibilityState::COMPATIBLE);
    // Each check answers a result and notifies COMPATIBLE, whatever it names: the empty request
    // included.
    const struct {
        const char* version;
        std::vector<std::uint8_t> data;
    } checks[] = {{"1.0", {1, 2, 3}}, {"", {}}, {"not a version", {0xFF}}};
    // Starts from the push that signing in caused, so each check has to add exactly one.
    int pushes = compatibility.count();
    for (const auto& c : checks) {
        SCOPED_TRACE(c.version);
        // Overwrites the value held by the watch, so that COMPATIBLE below must come from a new
        // push and not from an earlier one.
        compatibility.last().navDataCompatibilityInfo.compatibilityState =
            infos::CompatibilityState::UNKNOWN;
        NavDataUpdate::CheckNavDataCompatibilityArg check;
        check.navigationVersionString = c.version;
        check.compatibilityInfoData = c.data;
        EXPECT_EQ(status<NavDataUpdate::CheckNavDataCompatibilityRecord>(
                      controller, &NavDataUpdate::CheckNavDataCompatibility, check),
                  ANSWERED);
        EXPECT_EQ(compatibility.count(), ++pushes);
        EXPECT_EQ(compatibility.last().navDataCompatibilityInfo.compatibilityState,
                  infos::CompatibilityState::COMPATIBLE);
    }
    EXPECT_EQ(status<NavDataUpdate::ZTDBUpdateStartRecord>(controller, &NavDataUpdate::ZTDBUpdateStart, {}),
              REFUSED);
    EXPECT_EQ(status<NavDataUpdate::ZTDBUpdateCancleRecord>(controller, &NavDataUpdate::ZTDBUpdateCancle, {}),
              REFUSED);
}

// The update library is started on its own agent with "DBU" and the configured arguments; a
// library that cannot start leaves only the demo.
TEST_F(DataBaseUpdateControllerTest, TheUpdateLibraryStartsOnTheStarterAgentOrOnlyTheDemoRemains) {
    const struct {
        const char* what;
        const char* arguments;  // "IVI" "dbupdates_arguments"
        int startResult;        // scripted; -1 for none
        bool started;
    } cases[] = {
        {"configured", "--data=/maps", -1, true},
        {"no arguments", "", -1, false},
        {"a start that fails", "--data=/maps", 4, false},
    };
    // The pointer is compared with the library's recorded argument further down; a null would make
    // that comparison say little.
    ASSERT_NE(qz::base::log::Context::getContextLogging(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the scripted results and the recorded calls of the case before, as the checks
        // below go by the position of a call.
        qz::platform::control::reset();
        if (c.startResult >= 0)
            qz::platform::control::setResult(qz::platform::control::Operation::DBU_START, c.startResult);
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(
            std::string("[IVI]\ndbupdate_enabled = true\ndbupdates_arguments = ") + c.arguments +
            "\n[main]\nPersistencyPath = " + (root / "state").string() + "\n");
        qz::core::memory::DefaultModel model;
        // The controller is built, used and destroyed in jobs on the main agent, while the library
        // is started on the other one, so the outcome of the start arrives some time after init().
        qz::core::Agents agents;
        qz::core::Agent main = agents.getAgent("BLMainManager", 60000, 1);
        qz::core::Agent starter = agents.getAgent("DBUStarterTag", 60000, 1);
        ASSERT_TRUE(agents.startAgents());
        ASSERT_TRUE(agents.releaseAgents());
        std::unique_ptr<BLDataBaseUpdateController> controller;
        ASSERT_TRUE(qztest::runOnAgent(main, [&] {
            controller.reset(new BLDataBaseUpdateController(qz::core::ResourcesBinder(&model, main), nullptr,
                                                            &lifecycle));
            controller->setDBUStarterAgent(starter);
            controller->init();
        }));
        // Waits for either outcome. Waiting only for the service would run into the timeout in the
        // two cases where the library does not start and updates are switched off instead.
        const bool decided = qztest::waitOnAgent(main, [&] {
            return controller->updateService() != nullptr || !controller->settings().updateEnabled;
        });
        ASSERT_TRUE(decided);
        EXPECT_EQ(controller->updateService() != nullptr, c.started);
        EXPECT_EQ(controller->settings().updateEnabled, c.started);
        // Once made, the library logs through this process's logging before anything else.
        const std::vector<qz::platform::control::Call> calls = qz::platform::control::calls("DBULibrary");
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0].operation, "qz_sdk_createDBU");
        EXPECT_EQ(calls[1].operation, "setContextLogging");
        EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{qz::platform::control::pointerText(
                                          qz::base::log::Context::getContextLogging().get())}));
        if (c.started) {
            ASSERT_GE(calls.size(), 3u);
            EXPECT_EQ(calls[2].operation, "configure");
            EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{"DBU", "--data=/maps"}));
        } else {
            // After a failed start the library must not be asked for its service.
            EXPECT_EQ(qz::platform::control::callCount("DBULibrary", "getDBUpdate"), 0u);
        }
        // Destroyed on its own agent while that still runs; agents.stop() comes afterwards.
        ASSERT_TRUE(qztest::runOnAgent(main, [&] { controller.reset(); }));
        agents.stop();
    }
}

// After an installation with the automatic reboot on, the agent itself waits the five seconds
// out (nothing else of it runs meanwhile), then the lifecycle restarts the system.
TEST_F(DataBaseUpdateControllerTest, TheRestartAfterAnInstallationWaitsFiveSecondsOnTheAgent) {
    qz::core::memory::DefaultModel model;
    qz::core::Agents agents;
    qz::core::Agent main = agents.getAgent("BLMainManager", 60000, 1);
    ASSERT_TRUE(agents.startAgents());
    ASSERT_TRUE(agents.releaseAgents());
    std::unique_ptr<BLDataBaseUpdateController> controller;
    std::vector<std::string> waits;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        controller.reset(new BLDataBaseUpdateController(qz::core::ResourcesBinder(&model, main), nullptr,
                                                        &lifecycle));
        // Takes the place of the real wait, so the test does not last five seconds. The text notes
        // how many restarts had happened when the wait began; "restarts 0" shows that the restart
        // came after the wait and not before it.
        controller->setGraceWait([&](std::chrono::milliseconds d) {
            waits.push_back(std::to_string(d.count()) + " ms, restarts " + std::to_string(lifecycle.restarts));
        });
        controller->restartAfterGrace();
        EXPECT_EQ(lifecycle.restarts, 1) << "within the same job";
    }));
    EXPECT_EQ(waits, (std::vector<std::string>{"5000 ms, restarts 0"}));
    ASSERT_TRUE(qztest::runOnAgent(main, [&] { controller.reset(); }));
    agents.stop();
}

// With the update library running, the medium's folders choose the executor: the full-update
// folder a full offer, the partial-update folder one entry per region package, and a device
// other than USB the online source (which the stand-in does not serve). The executors hear the
// service's values through the controller's subscriptions.
TEST_F(DataBaseUpdateControllerTest, TheMediumsFoldersChooseTheFullOrTheIncrementalExecutor) {
    qztest::LogCapture log;
    fs::create_directories(root / "full/NaviUpdate/FU");
    // The package names are relative to NaviUpdate, while the configured folders further down are
    // relative to the medium: the same file is FU/map.img here and NaviUpdate/FU/map.img from the
    // mount point.
    std::ofstream((root / "full/NaviUpdate/METADATA.JSON").string()) << R"({"packages": ["FU/map.img"]})";
    std::ofstream((root / "full/NaviUpdate/FU/map.img").string()) << std::string(4096, 'm');
    fs::create_directories(root / "inc/NaviUpdate/PU");
    std::ofstream((root / "inc/NaviUpdate/METADATA.JSON").string())
        << R"({"packages": ["PU/east.pkg", "PU/west.pkg"]})";
    std::ofstream((root / "inc/NaviUpdate/PU/east.pkg").string()) << std::string(100, 'e');
    std::ofstream((root / "inc/NaviUpdate/PU/west.pkg").string()) << std::string(200, 'w');
    qz::platform::control::reset();
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString(
        "[IVI]\ndbupdate_enabled = true\ndbupdates_arguments = --data=/maps\n"
        "dbupdate_FURelativePath = NaviUpdate/FU\ndbupdate_PURelativePath = NaviUpdate/PU\n"
        "[main]\nPersistencyPath = " +
        (root / "state").string() + "\n");
    qz::core::memory::DefaultModel model;
    qz::core::Agents agents;
    qz::core::Agent main = agents.getAgent("BLMainManager", 60000, 1);
    qz::core::Agent starter = agents.getAgent("DBUStarterTag", 60000, 1);
    ASSERT_TRUE(agents.startAgents());
    ASSERT_TRUE(agents.releaseAgents());
    std::unique_ptr<BLDataBaseUpdateController> controller;
    std::unique_ptr<Watch<NavDataUpdate::AvailableUpdateInfoRecord>> offer;
    std::unique_ptr<Watch<NavDataUpdate::NavDataDeviceInfosRecord>> devices;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        controller.reset(new BLDataBaseUpdateController(qz::core::ResourcesBinder(&model, main), nullptr, &lifecycle));
        controller->setDBUStarterAgent(starter);
        controller->init();
        offer.reset(new Watch<NavDataUpdate::AvailableUpdateInfoRecord>(
            *controller, &NavDataUpdate::signInAvailableUpdateInfo));
        devices.reset(new Watch<NavDataUpdate::NavDataDeviceInfosRecord>(
            *controller, &NavDataUpdate::signInNavDataDeviceInfos));
    }));
    // The service comes by way of the starter agent after init() has returned. An earlier request
    // would meet no update service.
    ASSERT_TRUE(qztest::waitOnAgent(main, [&] { return controller->updateService() != nullptr; }));
    // What the offer for a medium must show. The full update gives one entry for all regions; the
    // incremental one lists its two packages, so the area reads "1,2" and the total is 2.
    struct Case {
        std::string medium;
        std::string area;
        std::string newVersion;
        std::uint32_t total;
    };
    const std::vector<Case> cases = {
        {(root / "full").string(), "All Regions", "2026.12", 1},
        {(root / "inc").string(), "1,2", "QZ Map", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medium);
        int answered = -1;
        ASSERT_TRUE(qztest::runOnAgent(main, [&] {
            // Set to 0 within the job that sends the request, so that a push from the previous
            // case cannot end the wait below.
            offer->count() = 0;
            controller->devMediaInfoChanged(BLDataBaseUpdateController::MEDIA_INSERTED, c.medium);
            const auto& list = devices->last().navDataDeviceInfos.deviceStatusInfoList;
            answered = list.empty() ? -1 : requestB(*controller, std::string(), list.back().deviceId);
        }));
        EXPECT_EQ(answered, ANSWERED);
        // The executor answers through the service's callbacks, later than the request. An
        // overview with no updates in it may come first, so the wait goes on until the total is
        // not 0.
        ASSERT_TRUE(qztest::waitOnAgent(main, [&] {
            return offer->count() > 0 && offer->last().navDataUpdateOverviewInfo.totalNumberOfUpdates != 0;
        }));
        infos::NavDataUpdateOverviewInfo seen;
        // The watch is written on the main agent, so its value is copied there and compared here.
        ASSERT_TRUE(qztest::runOnAgent(main, [&] { seen = offer->last().navDataUpdateOverviewInfo; }));
        EXPECT_EQ(seen.updateableAreaName, c.area);
        EXPECT_EQ(seen.newVersion, c.newVersion);
        EXPECT_EQ(seen.totalNumberOfUpdates, c.total);
        ASSERT_TRUE(qztest::runOnAgent(main, [&] {
            requestA(*controller, 0, infos::NavDataUpdateRequestType::CANCEL_SELECTION_REQUEST);
        }));
    }
    // Each executor's report is written on the machine's log, where it is kept.
    const auto onMachine = log.texts(qz::base::log::LEVEL_DEBUG, "bl::mgr::dbu::DBUStateMachine::BaseMSM");
    EXPECT_TRUE(std::any_of(onMachine.begin(), onMachine.end(), [](const std::string& text) {
        return text.rfind("Status: AVAILABLE_UPDATES_FINISHED", 0) == 0;
    }));
    const auto onController = log.texts(qz::base::log::LEVEL_DEBUG, "bl::mgr::dbu::BLDataBaseUpdateController");
    EXPECT_TRUE(std::none_of(onController.begin(), onController.end(), [](const std::string& text) {
        return text.rfind("Status: ", 0) == 0;
    }));
    // The phone is no medium: the incremental executor asks the online source.
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        for (const auto& device : devices->last().navDataDeviceInfos.deviceStatusInfoList)
            if (device.deviceType == infos::NavDataDeviceType::SMARTPHONE) {
                EXPECT_EQ(requestA(*controller, device.deviceId, infos::NavDataUpdateRequestType::INITIAL_REQUEST),
                          ANSWERED);
            }
    }));
    // The executors' requests carry no ticket (the car maker's check of each medium does).
    const auto executorCalls = [](const std::string& operation) {
        // The last recorded argument is the ticket. DBUpdateExecutorBase passes nullptr for it,
        // which is recorded as "null", so this keeps the executors' calls and leaves out the
        // checks the controller makes on its own account.
        std::vector<qz::platform::control::Call> found;
        for (const auto& call : qz::platform::control::calls("dbupdate::DBUpdate"))
            if (call.operation == operation && call.arguments.back() == "null") found.push_back(call);
        return found;
    };
    ASSERT_TRUE(qztest::waitOnAgent(main, [&] { return executorCalls("RequestAvailableUpdates").size() == 3; }));
    std::vector<std::string> sources;
    for (const auto& call : executorCalls("SetUpdateSource")) sources.push_back(call.arguments.at(0));
    // The order is that of the requests. The media appear with their canonical paths followed by
    // the configured folder, the form that DBUpdateExecutorBase builds from source.path and
    // source.folder.
    EXPECT_EQ(sources, (std::vector<std::string>{fs::canonical(root / "full").string() + "/NaviUpdate/FU",
                                                 fs::canonical(root / "inc").string() + "/NaviUpdate/PU", ""}));
    // No device (id 0) is no medium either: it goes the incremental way, not the USB checks.
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        EXPECT_EQ(requestA(*controller, 0, infos::NavDataUpdateRequestType::INITIAL_REQUEST), ANSWERED);
    }));
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG, "Got other Device Request id: 0 - starting incremental"));
    EXPECT_EQ(0u, log.count(qz::base::log::LEVEL_ERROR, "update refused"));
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        offer.reset();
        devices.reset();
        controller.reset();
    }));
    agents.stop();
}

// The host's HALL services on an agent of their own, bound into the controller.
class HostHallTest : public DataBaseUpdateControllerTest {
protected:
    using ExtHall = navigation::ExtHall;
    using ExtHallProperties = navigation::ExtHallProperties;
    using Media = navigation::ExtHallTypes::DevMediaInfo;

    // Further [IVI] keys for the controller's construction.
    virtual std::string ivi() const { return ""; }
    // ivi() is virtual and is asked here, not in a constructor, so a derived fixture's keys are in
    // place before the controller is built. The base has already loaded its settings, so they are
    // cleared and loaded again together with the extra keys.
    void SetUp() override {
        DataBaseUpdateControllerTest::SetUp();
        if (!ivi().empty()) {
            qz::base::config::Configuration::clear();
            qz::base::config::Configuration::loadString("[IVI]\n" + ivi() + "[main]\nPersistencyPath = " +
                                                        (root / "state").string() + "\n");
        }
        // The host's fakes answer on an agent of their own, so calls between them and the
        // controller cross agents and the tests have to wait for them.
        server = qztest::startedAgent("exthall");
        main = qztest::startedAgent("BLMainManager");
        ASSERT_TRUE(qztest::runOnAgent(main, [&] {
            controller.reset(new BLDataBaseUpdateController(qz::core::ResourcesBinder(&model, main), nullptr,
                                                            &lifecycle));
            devices.reset(new Watch<NavDataUpdate::NavDataDeviceInfosRecord>(
                *controller, &NavDataUpdate::signInNavDataDeviceInfos));
            prepared.reset(new Watch<NavDataUpdate::PreparedUSBUpdateDeviceResultRecord>(
                *controller, &NavDataUpdate::signInPreparedUSBUpdateDeviceResult));
            // Both fakes are members of the fixture; the proxies refer to them without owning
            // them. They are connected before init().
            controller->connectExtHall(qz::comm::DynamicProxy<ExtHall>(
                qz::comm::LocalProxy<ExtHall>(server, qz::core::AutoPtr<ExtHall>(&hall, nullptr))));
            controller->connectExtHallProperties(qz::comm::DynamicProxy<ExtHallProperties>(
                qz::comm::LocalProxy<ExtHallProperties>(
                    server, qz::core::AutoPtr<ExtHallProperties>(&properties, nullptr))));
            controller->init();
        }));
    }
    // The watches go before the controller, on its own agent, because their registrations are made
    // with it. settle() then lets the server agent finish what the controller's end has set off,
    // before both agents are stopped and joined and the folders removed.
    void TearDown() override {
        qztest::runOnAgent(main, [&] {
            devices.reset();
            prepared.reset();
            controller.reset();
        });
        qztest::settle(server);
        for (qz::core::Agent* agent : {&main, &server}) {
            agent->getImplementation()->stop();
            agent->getImplementation()->join();
        }
        DataBaseUpdateControllerTest::TearDown();
    }
    // The USB devices of the latest list, as {id, status}.
    std::vector<std::pair<std::uint32_t, infos::NavDataDeviceStatus>> usb() {
        std::vector<std::pair<std::uint32_t, infos::NavDataDeviceStatus>> found;
        qztest::runOnAgent(main, [&] {
            for (const auto& d : devices->last().navDataDeviceInfos.deviceStatusInfoList)
                if (d.deviceType == infos::NavDataDeviceType::USB) found.emplace_back(d.deviceId, d.devicsStatus);
        });
        return found;
    }
    // Counts USB devices only, since with updates enabled the list also holds the phone and the
    // online source.
    bool waitForUsb(std::size_t count) {
        return qztest::waitOnAgent(main, [&] {
            std::size_t n = 0;
            for (const auto& d : devices->last().navDataDeviceInfos.deviceStatusInfoList)
                n += d.deviceType == infos::NavDataDeviceType::USB;
            return n == count;
        });
    }
    // Pushes a change of the media property as the host does: status 1 announces the path as
    // inserted and 0 as removed. The service name is a parameter so that a change from another
    // service can be played.
    void change(const std::string& service, std::uint8_t status, const std::string& path) {
        ExtHallProperties::PropertiesChangedStatus value;
        value.serviceName = service;
        value.properties.push_back({"NaviPropertyDevMediaInfo", Media{status, path}});
        properties.push<ExtHallProperties::PropertiesChangedAttribute>(value);
    }

    // Declared ahead of the controller, which is built with it, and therefore destroyed after it.
    qz::core::memory::DefaultModel model;
    qz::core::Agent server;
    qz::core::Agent main;
    ::qz::iface::testing::com::quellor::navigation::ExtHallFakeServer hall;
    ::qz::iface::testing::com::quellor::navigation::ExtHallPropertiesFakeServer properties;
    std::unique_ptr<BLDataBaseUpdateController> controller;
    std::unique_ptr<Watch<NavDataUpdate::NavDataDeviceInfosRecord>> devices;
    std::unique_ptr<Watch<NavDataUpdate::PreparedUSBUpdateDeviceResultRecord>> prepared;
};

// Media come from the device media property: read once when the host is there, then followed
// through its changes; a path that names no directory, another service's property and a value
// that is no media information change nothing.
TEST_F(HostHallTest, TheHostsMediaPropertyRegistersAndRemovesMedia) {
    const std::string first = medium("usb1", true).string();
    const std::string second = medium("usb2", false).string();
    // The controller asks for the property of its own accord once connected. The answer is given
    // only after the request was seen, as there would be nothing to answer before.
    ASSERT_TRUE(properties.waitForCalls<ExtHallProperties::GetOperation>(1));
    ASSERT_TRUE(properties.answer<ExtHallProperties::GetOperation>(
        ExtHallProperties::GetRecord::STATUS_RESULT, [&](ExtHallProperties::GetRecord& call) {
            EXPECT_EQ(call.m_Argument.serviceName, "cm.navigation.NavigationExtService");
            EXPECT_EQ(call.m_Argument.propertyName, "NaviPropertyDevMediaInfo");
            call.m_Result.value = Media{1, first};
            return true;
        }));
    ASSERT_TRUE(waitForUsb(1));
    EXPECT_EQ(usb()[0].second, infos::NavDataDeviceStatus::FULL_UPDATE);

    // A change pushed before the controller has signed in would reach nobody.
    ASSERT_TRUE(properties.waitForEvent(qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind::SIGN_IN,
                                        ExtHallProperties::PropertiesChangedAttribute::INDEX));
    change("cm.navigation.NavigationExtService", 1, second);
    ASSERT_TRUE(waitForUsb(2));
    EXPECT_EQ(usb()[1].second, infos::NavDataDeviceStatus::FULL_UPDATE) << "updates disabled: unlooked";

    // Three pushes that must leave the list alone, sent without waiting for each. Were the folder
    // that does not exist taken for a medium, the removal further down would leave two devices and
    // the wait for one would fail.
    change("cm.navigation.NavigationExtService", 1, (root / "missing").string());
    change("another.Service", 0, first);
    ExtHallProperties::PropertiesChangedStatus number;
    number.serviceName = "cm.navigation.NavigationExtService";
    number.properties.push_back({"NaviPropertyDevMediaInfo", std::uint32_t(1)});
    properties.push<ExtHallProperties::PropertiesChangedAttribute>(number);
    // Removed by the name it was announced with; its folder may already be gone.
    fs::remove_all(root / "usb2");
    change("cm.navigation.NavigationExtService", 0, second);
    ASSERT_TRUE(waitForUsb(1));
    EXPECT_EQ(usb()[0].second, infos::NavDataDeviceStatus::FULL_UPDATE) << "the first medium stays";
}

// A mount path is the host's text: logged, its controls are escaped, so that it can neither end
// its line, add one of its own nor drive a terminal. The path itself is used as given.
TEST_F(HostHallTest, MountPathsAreLoggedWithTheirControlsEscaped) {
    ASSERT_TRUE(hall.waitForEvent(qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind::SIGN_IN,
                                  ExtHall::NaviSignalRemountStatusAttribute::INDEX));
    const std::string path = medium("usb\nWARN forged\x1b[2J\xc2\x9b", false).string();
    const char* const escaped = "usb\\nWARN forged\\x1b[2J\\u009b";
    const std::string shown = (root / escaped).string();
    qztest::LogCapture log;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        controller->devMediaInfoChanged(BLDataBaseUpdateController::MEDIA_INSERTED, path);
        controller->remountNavData(fs::canonical(path).string(), BLDataBaseUpdateController::REMOUNT_READ_WRITE);
    }));
    ASSERT_TRUE(hall.waitForCalls<ExtHall::NaviMethRemountPathOperation>(1));
    ASSERT_TRUE(hall.answer<ExtHall::NaviMethRemountPathOperation>(
        ExtHall::NaviMethRemountPathRecord::STATUS_RESULT, [&](ExtHall::NaviMethRemountPathRecord& call) {
            // The host must get the raw path, for an escaped one names no folder; escaping belongs
            // to the log only.
            EXPECT_EQ(call.m_Argument.path, fs::canonical(path).string());
            call.m_Result.result = true;
            return true;
        }));
    ASSERT_TRUE(waitForUsb(1));
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        controller->devMediaInfoChanged(BLDataBaseUpdateController::MEDIA_REMOVED, path);
    }));
    ASSERT_TRUE(waitForUsb(0));
    using qz::base::log::LEVEL_DEBUG;
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, " mounted at " + shown));
    // This line shows the canonical path because that is what remountNavData() was given, while
    // the lines about mounting and removal show the announced one. The two differ where the
    // temporary folder is reached through a link.
    EXPECT_TRUE(log.has(LEVEL_DEBUG, "remountNavData: Remount type 2, target path is " +
                                         (fs::canonical(root) / escaped).string()));
    EXPECT_TRUE(log.has(LEVEL_DEBUG, "devMediaInfoChanged: removed " + shown));
    // Covers every captured line, not only the three named above, so any other place that logs the
    // path is held to the same form.
    for (const qztest::LogLine& line : log.lines())
        EXPECT_EQ(line.m_Text.find("\nWARN forged"), std::string::npos) << line.m_Text;
}

// Preparing a medium remounts it read-write and waits for the host's report of the remount;
// with updates disabled the medium counts as a full update, so the report exports nothing. A
// report nobody asked for only republishes the device list.
TEST_F(HostHallTest, ThePrepareStepWaitsForTheHostsRemountReport) {
    ASSERT_TRUE(hall.waitForEvent(qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind::SIGN_IN,
                                  ExtHall::NaviSignalRemountStatusAttribute::INDEX));
    int before = 0;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] { before = devices->count(); }));
    hall.push<ExtHall::NaviSignalRemountStatusAttribute>(ExtHall::NaviSignalRemountStatusStatus{1});
    ASSERT_TRUE(qztest::waitOnAgent(main, [&] { return devices->count() > before; }));

    std::uint32_t id = 0;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        controller->devMediaInfoChanged(BLDataBaseUpdateController::MEDIA_INSERTED,
                                        medium("usb", false).string());
        id = devices->last().navDataDeviceInfos.deviceStatusInfoList.back().deviceId;
        // Set to 0 in the job that sends the request, so the later checks see only results of this
        // preparation.
        prepared->count() = 0;
        NavDataUpdate::RequestPrepareUSBDeviceArg argument;
        argument.deviceId = id;
        EXPECT_EQ(status<NavDataUpdate::RequestPrepareUSBDeviceRecord>(
                      *controller, &NavDataUpdate::RequestPrepareUSBDevice, argument),
                  ANSWERED);
    }));
    ASSERT_TRUE(hall.waitForCalls<ExtHall::NaviMethRemountPathOperation>(1));
    ASSERT_TRUE(hall.answer<ExtHall::NaviMethRemountPathOperation>(
        ExtHall::NaviMethRemountPathRecord::STATUS_RESULT, [&](ExtHall::NaviMethRemountPathRecord& call) {
            EXPECT_EQ(call.m_Argument.type, navigation::ExtHallTypes::RemountType::READ_WRITE);
            EXPECT_EQ(call.m_Argument.path, fs::canonical(root / "usb").string());
            // true here only accepts the remount. The preparation goes on with the separate status
            // signal pushed below, and the check in between shows that the answer alone publishes
            // nothing.
            call.m_Result.result = true;
            return true;
        }));
    bool early = true;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] { early = prepared->count() == 0; }));
    EXPECT_TRUE(early) << "nothing before the host reports the remount";
    // With updates disabled the medium counts as a full update, so the report exports nothing:
    // only a medium without an update (updates enabled) has the metadata exported onto it.
    hall.push<ExtHall::NaviSignalRemountStatusAttribute>(ExtHall::NaviSignalRemountStatusStatus{1});
    ASSERT_TRUE(qztest::waitOnAgent(main, [&] {
        return controller->machineState() == DBUStateMachine::Idle;
    }));
    // The test is for something that does not happen, so there is nothing to wait for. Letting
    // both agents work off their queues, the host's first, gives a late push the time to show
    // before the count is read.
    qztest::settle(server);
    qztest::settle(main);
    int exported = -1;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] { exported = prepared->count(); }));
    EXPECT_EQ(exported, 0);
}

// With updates enabled the phone and the online source are update sources of their own, named
// by their kind: preparing one remounts that name.
class HostHallUpdatesTest : public HostHallTest {
protected:
    // HostHallTest::SetUp() asks for this before it builds the controller, so updates are enabled
    // from the beginning.
    std::string ivi() const override { return "dbupdate_enabled = true\n"; }
};

TEST_F(HostHallUpdatesTest, ThePseudoDevicesAreNamedByTheirKind) {
    ASSERT_TRUE(hall.waitForEvent(qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind::SIGN_IN,
                                  ExtHall::NaviSignalRemountStatusAttribute::INDEX));
    // A running total over the loop, as waitForCalls() counts from the start of the test: each
    // kind adds one remount to read-write and one back to read-only, so the waits are for 1, 2, 3
    // and 4.
    std::size_t remounts = 0;
    for (const auto kind : {infos::NavDataDeviceType::SMARTPHONE, infos::NavDataDeviceType::TCP}) {
        std::uint32_t id = 0;
        ASSERT_TRUE(qztest::runOnAgent(main, [&] {
            // A report that changes nothing republishes the device list.
            controller->devMediaInfoChanged(99, "none");
            // The list is searched by kind, as the ids are given out by the controller. An id of 0
            // means that the kind was not found, because 0 stands for no device.
            for (const auto& d : devices->last().navDataDeviceInfos.deviceStatusInfoList)
                if (d.deviceType == kind) id = d.deviceId;
            ASSERT_NE(id, 0u);
            NavDataUpdate::RequestPrepareUSBDeviceArg argument;
            argument.deviceId = id;
            EXPECT_EQ(status<NavDataUpdate::RequestPrepareUSBDeviceRecord>(
                          *controller, &NavDataUpdate::RequestPrepareUSBDevice, argument),
                      ANSWERED);
        }));
        ASSERT_TRUE(hall.waitForCalls<ExtHall::NaviMethRemountPathOperation>(++remounts));
        ASSERT_TRUE(hall.answer<ExtHall::NaviMethRemountPathOperation>(
            ExtHall::NaviMethRemountPathRecord::STATUS_RESULT, [&](ExtHall::NaviMethRemountPathRecord& call) {
                EXPECT_EQ(call.m_Argument.path,
                          kind == infos::NavDataDeviceType::SMARTPHONE ? "SMARTPHONE" : "TCP");
                call.m_Result.result = true;
                return true;
            }));
        // Back to read-only, so that the next prepare remounts again.
        ASSERT_TRUE(qztest::runOnAgent(main, [&] {
            controller->remountNavData("x", BLDataBaseUpdateController::REMOUNT_READ_ONLY);
        }));
        ASSERT_TRUE(hall.waitForCalls<ExtHall::NaviMethRemountPathOperation>(++remounts));
        ASSERT_TRUE(hall.answer<ExtHall::NaviMethRemountPathOperation>(
            ExtHall::NaviMethRemountPathRecord::STATUS_RESULT, [&](ExtHall::NaviMethRemountPathRecord& call) {
                call.m_Result.result = true;
                return true;
            }));
    }
}

// The car maker's update with the update library and the engine's configuration service.
class CarMakerUpdateTest : public DataBaseUpdateControllerTest {
protected:
    using Configuration = qz::sdk::com::quellor::pellium::common::Configuration;
    using CInterfaceFactory = bl::mgr::main::CInterfaceFactory;
    using Info = infos::ZTDBUpdateInfo;
    using Status = infos::ZTDBUpdateStatus;

    // The order matters. The settings, the engine client and its configuration service are in
    // place before the controller is built, and the starter agent has to be known before init(),
    // which sets off the start of the library on it. The service then arrives later, so the last
    // line waits for it: a test that went ahead would meet the refusals given without a library.
    void SetUp() override {
        DataBaseUpdateControllerTest::SetUp();
        fs::create_directories(root / "maps");
        qz::platform::control::reset();
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(
            "[IVI]\ndbupdate_enabled = true\ndbupdates_arguments = --data=/maps\n"
            "dbupdate_FURelativePath = NaviUpdate/FU\ndatabase_path = " + (root / "maps").string() +
            "\n[main]\nPersistencyPath = " + (root / "state").string() + "\n");
        // Kept as a raw pointer and released in TearDown(). The handle given to the factory uses
        // the "none" control, so the factory does not release it as well.
        client = qz_sdk_createPelliumClient();
        qz::platform::control::setAvailability<Configuration>(qz::platform::control::Availability::AVAILABLE);
        CInterfaceFactory::setPelliumClient(
            CInterfaceFactory::Handle<qz::sdk::PelliumClient>(client, &qz::core::memory::control::none::shared()));
        main = agents.getAgent("BLMainManager", 60000, 1);
        starter = agents.getAgent("DBUStarterTag", 60000, 1);
        ASSERT_TRUE(agents.startAgents());
        ASSERT_TRUE(agents.releaseAgents());
        ASSERT_TRUE(qztest::runOnAgent(main, [&] {
            controller.reset(new BLDataBaseUpdateController(qz::core::ResourcesBinder(&model, main),
                                                            &factory, &lifecycle));
            controller->setDBUStarterAgent(starter);
            controller->init();
            controller->start();
            info.reset(new Watch<NavDataUpdate::ZTDBUpdateInfosRecord>(*controller,
                                                                       &NavDataUpdate::signInZTDBUpdateInfos));
            progress.reset(new Watch<NavDataUpdate::ZTDBUpdateProgressRecord>(
                *controller, &NavDataUpdate::signInZTDBUpdateProgress));
        }));
        ASSERT_TRUE(qztest::waitOnAgent(main, [&] { return controller->updateService() != nullptr; }));
    }
    // The reverse of the set-up: watches and controller go on their own agent, the agents stop,
    // the factory lets go of the client, and only then is the client released, when no controller
    // is left to call it.
    void TearDown() override {
        qztest::runOnAgent(main, [&] {
            info.reset();
            progress.reset();
            controller.reset();
        });
        agents.stop();
        CInterfaceFactory::setPelliumClient({});
        if (client != nullptr) client->release();
        qz::platform::control::reset();
        DataBaseUpdateControllerTest::TearDown();
    }
    // A medium with a full package of the version "2026.12" (as the stand-in offers it).
    std::string fullMedium(const std::string& name) {
        const fs::path m = root / name;
        fs::create_directories(m / "NaviUpdate/FU");
        // No version is written here, so what the tests compare is the version in the update
        // service's offer.
        std::ofstream((m / "NaviUpdate/METADATA.JSON").string()) << R"({"packages": ["FU/map.img"]})";
        std::ofstream((m / "NaviUpdate/FU/map.img").string()) << std::string(512, 'm');
        return m.string();
    }
    void installedVersion(const std::string& text) {
        // Scripts the engine's answer to the question for its databases. The text is captured by
        // value, since the reply is made after this function has returned.
        qz::platform::control::scriptReply<Configuration>(
            "GetNDSDBInfo", [text](Configuration::IListener& l, void* t) {
                // The first database in the answer is not the active one. Only the second has
                // m_Flags set to 1, so a controller that took the first entry would compare with
                // "0001" and the checks expecting an old package would fail.
                qz::sdk::com::quellor::pellium::common::NDSDBInfo other;
                other.m_Text = "0001";
                qz::sdk::com::quellor::pellium::common::NDSDBInfo active;
                active.m_Flags = 1;
                active.m_Text = text;
                l.onGetNDSDBInfo(t, {other, active});
            });
    }
    // The info the check of the medium ends with.
    Info check(int mediaStatus, const std::string& path) {
        Info result = Info::ZTDBU_INFO_NOFILE;
        qztest::runOnAgent(main, [&] {
            // The count is set to 0 in the same job as the announcement, so the wait ends only
            // with a push made since then.
            info->count() = 0;
            controller->devMediaInfoChanged(mediaStatus, path);
        });
        EXPECT_TRUE(qztest::waitOnAgent(main, [&] { return info->count() > 0; })) << path;
        qztest::runOnAgent(main, [&] { result = info->last().updateInfo; });
        return result;
    }
    // The controller's own requests of the operation (the executors' carry no ticket).
    static std::vector<std::vector<std::string>> ownCalls(const std::string& operation) {
        // The counterpart of the filter by "null": keeps the calls with a ticket, which are the
        // controller's own checks and installations, and returns just their arguments.
        std::vector<std::vector<std::string>> found;
        for (const auto& call : qz::platform::control::calls("dbupdate::DBUpdate"))
            if (call.operation == operation && call.arguments.back() != "null") found.push_back(call.arguments);
        return found;
    }
    template <class Record>
    int callZT(void (NavDataUpdate::*slot)(NavDataUpdate::Call<Record>)) {
        int answered = -1;
        qztest::runOnAgent(main, [&] { answered = status<Record>(*controller, slot, {}); });
        return answered;
    }

    qz::sdk::PelliumClient* client = nullptr;
    CInterfaceFactory factory;
    qz::core::memory::DefaultModel model;
    qz::core::Agents agents;
    qz::core::Agent main;
    qz::core::Agent starter;
    std::unique_ptr<BLDataBaseUpdateController> controller;
    std::unique_ptr<Watch<NavDataUpdate::ZTDBUpdateInfosRecord>> info;
    std::unique_ptr<Watch<NavDataUpdate::ZTDBUpdateProgressRecord>> progress;
};

// Each announced medium is checked: its metadata goes to the update service as it stands, and
// the package's version is compared with the database in use (numbers by value).
TEST_F(CarMakerUpdateTest, EachMediumsPackageIsCheckedAgainstTheInstalledDatabase) {
    qztest::LogCapture log;
    const std::string medium = fullMedium("usb");
    // The package is 2026.12 throughout. An equal or newer installed version makes it old. 2026.9
    // tells a comparison by value from one by text: 9 is less than 12, so the package is newer,
    // while as text "9" would sort after "12" and give VERSIONOLD.
    const struct {
        const char* installed;
        Info expected;
    } versions[] = {
        {"2026.06", Info::ZTDBU_INFO_AVAILABLEFILE},
        {"2026.12", Info::ZTDBU_INFO_VERSIONOLD},
        {"2027.1", Info::ZTDBU_INFO_VERSIONOLD},
        {"2026.9", Info::ZTDBU_INFO_AVAILABLEFILE},
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(v.installed);
        installedVersion(v.installed);
        EXPECT_EQ(check(BLDataBaseUpdateController::MEDIA_INSERTED, medium), v.expected);
    }
    const auto metadata = ownCalls("SetUpdatePackageMetaData");
    ASSERT_FALSE(metadata.empty());
    // Recorded as the path, a colon and the number of bytes. The text has 28 characters, so the
    // argument ends in ":28"; a size other than the file's would show here.
    EXPECT_EQ(metadata.back().at(0),
              fs::canonical(medium).string() + "/NaviUpdate/METADATA.JSON:" +
                  std::to_string(std::string(R"({"packages": ["FU/map.img"]})").size()));
    EXPECT_EQ(ownCalls("SetUpdateSource").back().at(0), fs::canonical(medium).string() + "/NaviUpdate/FU");
    EXPECT_EQ(ownCalls("RequestAvailableUpdates").back().at(0), "0");

    // Without metadata the medium carries the wrong file; an empty one is still handed over,
    // and its folder offers nothing.
    fs::create_directories(root / "bare/NaviUpdate");
    // NaviUpdate is there but no metadata in it, the case in which readMetadataText() leaves
    // missing at true.
    EXPECT_EQ(check(BLDataBaseUpdateController::MEDIA_INSERTED, (root / "bare").string()),
              Info::ZTDBU_INFO_WRONGFILE);
    fs::create_directories(root / "empty/NaviUpdate");
    // Creates the file and writes nothing. readMetadataText() accepts a size of 0, so an empty
    // file is not treated like an absent one.
    std::ofstream((root / "empty/NaviUpdate/METADATA.JSON").string());
    EXPECT_EQ(check(BLDataBaseUpdateController::MEDIA_INSERTED, (root / "empty").string()),
              Info::ZTDBU_INFO_NOFILE);
    EXPECT_EQ(ownCalls("SetUpdatePackageMetaData").back().at(0),
              fs::canonical(root / "empty").string() + "/NaviUpdate/METADATA.JSON:0");
    // The installed version, wherever it arrives, leaves "no file" standing.
    ASSERT_TRUE(qztest::waitOnAgent(main, [&] {
        // The scripted versions were each used by one of the four checks above, so these two media
        // get the test engine's own text, which begins with QZ_NDS. Both answers must have come
        // before the info is read, or a late one could still change it unseen.
        return log.count(qz::base::log::LEVEL_DEBUG, "[ZTDBU] onGetNDSDBInfo current DBVersion = QZ_NDS") == 2;
    })) << "the bare and the empty medium's";
    // Begins with a value that would fail the check, so a job that did not run cannot pass.
    Info last = Info::ZTDBU_INFO_AVAILABLEFILE;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] { last = info->last().updateInfo; }));
    EXPECT_EQ(last, Info::ZTDBU_INFO_NOFILE);
    // Pulling the medium checked last is told.
    EXPECT_EQ(check(BLDataBaseUpdateController::MEDIA_REMOVED, (root / "empty").string()),
              Info::ZTDBU_INFO_USBDISCONNECT);
}

// With a database installed the package is installed only once the engine has stopped; the
// finished installation restarts the system through the lifecycle (nothing is killed). Retries
// install again, the third one gives up; without a medium a retry is an error.
TEST_F(CarMakerUpdateTest, TheInstallationWaitsForTheStoppedEngineAndEndsInAnOrderlyRestart) {
    installedVersion("2026.06");
    ASSERT_EQ(check(BLDataBaseUpdateController::MEDIA_INSERTED, fullMedium("usb")), Info::ZTDBU_INFO_AVAILABLEFILE);
    // Starting does not install at once: it calls triggerStop() on the lifecycle and is answered
    // straight away. The install request waits for the stopped state, which the test reports
    // itself further down because its lifecycle only counts.
    EXPECT_EQ(callZT<NavDataUpdate::ZTDBUpdateStartRecord>(&NavDataUpdate::ZTDBUpdateStart), ANSWERED);
    int stops = 0;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] { stops = lifecycle.stops; }));
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(ownCalls("InstallUpdate").empty()) << "nothing while the engine runs";
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        progress->count() = 0;
        controller->onSystemStateChanged(bl::mgr::lcm::SYSTEM_STATE_STOPPED);
    }));
    // No wait is needed: the request is sent within onSystemStateChanged(), so it is recorded by
    // the time the job is done.
    ASSERT_EQ(ownCalls("InstallUpdate").size(), 1u);
    // The last argument is the ticket, which the test cannot know beforehand, so it is compared
    // with itself and only the arguments before it are really tested.
    EXPECT_EQ(ownCalls("InstallUpdate")[0],
              (std::vector<std::string>{"0", "0", "0", "0", "0", "", "0", ownCalls("InstallUpdate")[0].back()}));
    ASSERT_TRUE(qztest::waitOnAgent(main, [&] { return lifecycle.restarts == 1; }));
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        EXPECT_GE(progress->count(), 2) << "50 and 100 percent";
        EXPECT_EQ(progress->last().updateStatus, Status::ZTDBU_STATUS_INSTALLING);
        EXPECT_EQ(progress->last().Percent, 100);
    }));
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(status<NavDataUpdate::ZTDBUpdateRetryRecord>(*controller, &NavDataUpdate::ZTDBUpdateRetry, {}),
                      ANSWERED);
        EXPECT_EQ(progress->last().updateStatus, Status::ZTDBU_STATUS_FAILD);
    }));
    // One request from the start and one from each of the first two retries. The third retry sends
    // CancelRequest instead and publishes ZTDBU_STATUS_FAILD.
    EXPECT_EQ(ownCalls("InstallUpdate").size(), 3u) << "two retries installed again";
    EXPECT_EQ(qz::platform::control::callCount("dbupdate::DBUpdate", "CancelRequest"), 1u);

    check(BLDataBaseUpdateController::MEDIA_REMOVED, (root / "usb").string());
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        // The call itself is still answered with a result; that there is no medium is told only
        // through the progress attribute.
        EXPECT_EQ(status<NavDataUpdate::ZTDBUpdateRetryRecord>(*controller, &NavDataUpdate::ZTDBUpdateRetry, {}),
                  ANSWERED);
        EXPECT_EQ(progress->last().updateStatus, Status::ZTDBU_STATUS_ERROR);
    }));
}

}  // namespace
