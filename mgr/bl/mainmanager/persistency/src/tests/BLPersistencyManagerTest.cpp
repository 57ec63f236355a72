#include "blpersistency/BLPersistencyManager.h"

#include "StoreTestSupport.h"
#include "blpersistency/FilePersistency.h"
#include "blpersistency/UnsavedSettings.h"
#include "application/Conjunction.h"
#include "config/Configuration.h"
#include "fcallcpp/testing/CountingModel.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "idl/fcallcpp/persistency/PersistencyControlProvider.h"
#include "log/Context.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using bl::mgr::persistency::BLPersistencyManager;
using bl::mgr::persistency::takeUnsavedSettings;
using qz::base::log::LEVEL_DEBUG;
using qz::base::log::LEVEL_ERROR;
using Mode = BLPersistencyManager::Mode;
using Status = BLPersistencyManager::Status;
using Bytes = BLPersistencyManager::Bytes;

namespace {

// The timer as the manager drives it; expiries are fired by the test.
class FakeTimer : public BLPersistencyManager::WriteDelayTimer {
public:
    bool start(std::uint64_t intervalUs) override {
        ++starts;
        interval = intervalUs;
        intervals.push_back(intervalUs);
        running = available;
        return available;
    }
    void cancel() override {
        ++cancels;
        running = false;
    }

    bool available = true;
    bool running = false;
    int starts = 0;
    int cancels = 0;
    std::uint64_t interval = 0;
    std::vector<std::uint64_t> intervals;
};

// A key whose file name is too long for any file system: its writes always fail.
const std::string UNWRITABLE_KEY(300, 'k');

class PersistencyManager : public persisttest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        restart();
    }
    // A new manager, which looks at the folder as it is now.
    void restart() {
        m_manager.reset();
        m_timer = FakeTimer();
        m_retry = FakeTimer();
        m_manager = std::make_unique<BLPersistencyManager>(qz::core::ResourcesBinder::getDefault());
        m_manager->setWriteDelayTimer(&m_timer);
        m_manager->setRetryTimer(&m_retry);
    }
    void TearDown() override {
        m_manager.reset();
        StoreTest::TearDown();
    }

    // The value in the file of a storage key; "<none>" when it cannot be read.
    std::string onDisk(const std::string& storageKey) {
        Bytes out;
        if (!bl::mgr::persistency::FilePersistency(storageKey).read(out)) return "<none>";
        return std::string(out.begin(), out.end());
    }
    std::string readBack(const std::string& key) {
        Bytes out;
        if (!m_manager->read(key, out)) return "<none>";
        return std::string(out.begin(), out.end());
    }
    void recordStatus(const void* who, std::vector<Status>& into) {
        m_manager->signInStatus(who, [&into](Status s) { into.push_back(s); });
    }

    FakeTimer m_timer;
    FakeTimer m_retry;
    std::unique_ptr<BLPersistencyManager> m_manager;
};

}  // namespace

TEST_F(PersistencyManager, StoresEachKeyInTheFileOfItsProfile) {
    ASSERT_TRUE(m_manager->write("bl_mgr_map_settings", bytes("map")));
    EXPECT_EQ("bl_mgr_map_settings.User_0", m_manager->storageKey("bl_mgr_map_settings"));
    EXPECT_EQ("map", qztest::readFile(fileOf("bl_mgr_map_settings.User_0")).substr(2, 3));
    EXPECT_EQ("map", readBack("bl_mgr_map_settings"));
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "BL Write key=bl_mgr_map_settings len=3"));
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "BL Read key=bl_mgr_map_settings len=3"));

    EXPECT_EQ("<none>", readBack("never_written"));
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "BL Read failed key=never_written"));
}

TEST_F(PersistencyManager, ABurstOfWritesCostsOneFileWritePerPeriod) {
    ASSERT_TRUE(m_manager->write("k", bytes("first")));
    EXPECT_EQ("first", onDisk("k.User_0"));
    EXPECT_TRUE(m_timer.running);
    EXPECT_EQ(300000000u, m_timer.interval);

    ASSERT_TRUE(m_manager->write("k", bytes("second")));
    ASSERT_TRUE(m_manager->write("k", bytes("third")));
    EXPECT_EQ("first", onDisk("k.User_0"));
    EXPECT_EQ("third", readBack("k"));  // the held value, not the file's

    m_manager->onTimerExpiry();
    EXPECT_EQ("third", onDisk("k.User_0"));
    EXPECT_TRUE(m_timer.running);

    // An expiry with nothing held closes the window; the next write goes to the file again.
    m_manager->onTimerExpiry();
    EXPECT_FALSE(m_timer.running);
    EXPECT_EQ(1, m_timer.cancels);
    ASSERT_TRUE(m_manager->write("k", bytes("fourth")));
    EXPECT_EQ("fourth", onDisk("k.User_0"));
    EXPECT_EQ(2, m_timer.starts);
}

TEST_F(PersistencyManager, AHeldEmptyValueDeletesTheFileAtTheFlush) {
    ASSERT_TRUE(m_manager->write("k", bytes("v")));
    ASSERT_TRUE(m_manager->write("k", Bytes()));
    EXPECT_EQ("<none>", readBack("k"));
    EXPECT_EQ("v", onDisk("k.User_0"));
    m_manager->onTimerExpiry();
    EXPECT_FALSE(exists(fileOf("k.User_0")));
}

TEST_F(PersistencyManager, ModesSetFlagsAndStatusAndPushIt) {
    struct ModeCase {
        Mode mode;
        const char* text;
        Status status;
        bool writesThrough;
    };
    const ModeCase cases[] = {
        {Mode::NORMAL, "Mode set to NORMAL", Status::READ_WRITE, false},
        {Mode::WRITE_THROUGH, "Mode set to WRITE_THROUGH", Status::WRITE_THROUGH, true},
        {Mode::READ_ONLY, "Mode set to READ_ONLY", Status::READ_ONLY, false},
        {Mode::STOPPED, "Mode set to STOPPED", Status::NONE, true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();
        SetUp();
        std::vector<Status> first;
        std::vector<Status> second;
        int a = 0;
        int b = 0;
        recordStatus(&a, first);
        recordStatus(&b, second);
        m_manager->setMode(c.mode);
        EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, c.text));
        EXPECT_EQ(c.status, m_manager->getStatus());
        EXPECT_EQ((std::vector<Status>{Status::NONE, c.status}), first);
        EXPECT_EQ(first, second);

        // No mode refuses writes; write-through modes skip the delay.
        ASSERT_TRUE(m_manager->write("k", bytes("one")));
        ASSERT_TRUE(m_manager->write("k", bytes("two")));
        EXPECT_EQ(c.writesThrough ? "two" : "one", onDisk("k.User_0"));
    }
}

TEST_F(PersistencyManager, AnUnknownModeChangesNothing) {
    m_manager->setMode(Mode::NORMAL);
    std::vector<Status> pushes;
    int who = 0;
    recordStatus(&who, pushes);
    m_manager->setMode(static_cast<Mode>(7));
    EXPECT_EQ(Status::READ_WRITE, m_manager->getStatus());
    EXPECT_EQ(std::vector<Status>{Status::READ_WRITE}, pushes);
    ASSERT_TRUE(m_manager->write("k", bytes("one")));
    ASSERT_TRUE(m_manager->write("k", bytes("two")));
    EXPECT_EQ("one", onDisk("k.User_0"));
}

TEST_F(PersistencyManager, SwitchingToWriteThroughWritesHeldValuesBeforeThePush) {
    for (const Mode mode : {Mode::WRITE_THROUGH, Mode::STOPPED}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TearDown();
        SetUp();
        m_manager->setMode(Mode::NORMAL);
        ASSERT_TRUE(m_manager->write("a", bytes("a1")));
        ASSERT_TRUE(m_manager->write("a", bytes("a2")));
        ASSERT_TRUE(m_manager->write("b", bytes("b1")));
        std::string seenAtPush;
        int who = 0;
        m_manager->signInStatus(&who, [&](Status) { seenAtPush = onDisk("a.User_0") + onDisk("b.User_0"); });
        m_manager->setMode(mode);
        EXPECT_EQ("a2b1", seenAtPush);
    }
}

TEST_F(PersistencyManager, HeldValuesAreWrittenUnderTheProfileTheyWereWrittenFor) {
    // The status is NONE until a mode is set, so the profile may change with values held.
    ASSERT_TRUE(m_manager->write("k", bytes("user0 first")));
    ASSERT_TRUE(m_manager->write("k", bytes("user0 second")));
    ASSERT_TRUE(m_manager->setUserProfile(2));
    ASSERT_TRUE(m_manager->write("k", bytes("user2")));
    EXPECT_EQ("user2", readBack("k"));

    m_manager->onTimerExpiry();
    EXPECT_EQ("user0 second", onDisk("k.User_0"));
    EXPECT_EQ("user2", onDisk("k.User_2"));
}

TEST_F(PersistencyManager, FinishAndDestructionWriteWhatIsHeld) {
    ASSERT_TRUE(m_manager->write("k", bytes("v1")));
    ASSERT_TRUE(m_manager->write("k", bytes("v2")));
    m_manager->finish();
    EXPECT_EQ("v2", onDisk("k.User_0"));

    ASSERT_TRUE(m_manager->write("k", bytes("v3")));
    m_manager.reset();
    EXPECT_EQ("v3", onDisk("k.User_0"));
}

// A full or read-only folder: the start says so, and a value that cannot reach its file, written
// through or held for the write delay, is kept (reads see it) and tried again on the retry timer
// until the folder takes it, at every write delay.
TEST_F(PersistencyManager, AValueWhoseFileCannotBeWrittenIsTriedAgainUntilItIs) {
    struct FolderCase {
        const char* what;
        bool readOnly;
        std::string delay;
        const char* reason;
    };
    const FolderCase cases[] = {
        {"full, delay 0", false, "0", "No space left on device"},
        {"full, default delay", false, "300000000", "No space left on device"},
        {"read-only, delay 0", true, "0", "Read-only file system"},
        {"read-only, default delay", true, "300000000", "Read-only file system"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_manager.reset();
        QZ_SMALL_FOLDER(folder, directory());
        const auto fail = [&] { return c.readOnly ? folder.setReadOnly(true) : folder.fill(); };
        const auto mend = [&] { return c.readOnly ? folder.setReadOnly(false) : folder.makeRoom(); };
        qz::base::config::Configuration::loadString("[main]\nPersistenceWriteDelay = " + c.delay + "\n");
        ASSERT_TRUE(fail());
        restart();
        EXPECT_TRUE(m_Log.has(LEVEL_ERROR, "settings folder '" + directory() + "' cannot be written (" +
                                               c.reason + "): changes are kept in memory and written once it can"));

        EXPECT_FALSE(m_manager->write("k", bytes("v1")));
        EXPECT_EQ("v1", readBack("k"));
        EXPECT_TRUE(m_retry.running);
        m_manager->onRetryExpiry();
        EXPECT_EQ("<none>", onDisk("k.User_0"));
        ASSERT_TRUE(mend());
        m_manager->onRetryExpiry();
        EXPECT_EQ("v1", onDisk("k.User_0"));
        EXPECT_FALSE(m_retry.running);

        // Failing again once a write went through (at the default delay the window is open).
        ASSERT_TRUE(m_manager->write("k", bytes("v2")));
        ASSERT_TRUE(fail());
        const bool held = c.delay != "0";
        EXPECT_EQ(held, m_manager->write("k", bytes("v3")));
        if (held) m_manager->onTimerExpiry();
        EXPECT_TRUE(m_retry.running);
        EXPECT_EQ("v3", readBack("k"));
        EXPECT_EQ("v2", onDisk("k.User_0"));
        ASSERT_TRUE(mend());
        m_manager->onRetryExpiry();
        EXPECT_EQ("v3", onDisk("k.User_0"));
        EXPECT_FALSE(m_retry.running);

        m_manager->finish();
        EXPECT_EQ(0u, takeUnsavedSettings());
        m_manager.reset();
    }
}

TEST_F(PersistencyManager, TheRetryBacksOffFromAQuarterSecondToHalfAMinute) {
    EXPECT_FALSE(m_manager->write(UNWRITABLE_KEY, bytes("v")));
    for (int expiry = 0; expiry < 9; ++expiry) m_manager->onRetryExpiry();
    EXPECT_EQ((std::vector<std::uint64_t>{250000, 500000, 1000000, 2000000, 4000000, 8000000,
                                          16000000, 30000000}),
              m_retry.intervals);
    EXPECT_TRUE(m_retry.running);
    EXPECT_EQ("v", readBack(UNWRITABLE_KEY));
    EXPECT_EQ(std::vector<std::string>{UNWRITABLE_KEY + ".User_0"}, m_manager->unsavedKeys());
}

TEST_F(PersistencyManager, AFailedDirectWriteIsAnErrorAndOpensNoWindow) {
    EXPECT_FALSE(m_manager->write(UNWRITABLE_KEY, bytes("v")));
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "BL Write failed key=" + UNWRITABLE_KEY));
    EXPECT_FALSE(m_timer.running);
    ASSERT_TRUE(m_manager->write("other", bytes("o1")));
    EXPECT_EQ("o1", onDisk("other.User_0"));
}

// A deployment without a settings folder stores nothing: its writes fail as before, and its stop
// has nothing it failed to save.
TEST_F(PersistencyManager, WithoutAFolderNothingIsHeldOrLeftUnsaved) {
    takeUnsavedSettings();
    persisttest::setPersistencyPath("");
    restart();
    EXPECT_FALSE(m_manager->write("k", bytes("v")));
    EXPECT_EQ("<none>", readBack("k"));
    EXPECT_FALSE(m_retry.running);
    m_manager->finish();
    m_manager.reset();
    EXPECT_EQ(0u, takeUnsavedSettings());
    EXPECT_FALSE(m_Log.contains(LEVEL_ERROR, "settings"));
}

// Values still failing at finish are named at ERROR and counted for the application's stop;
// what the destruction cannot write either is lost, and said so.
TEST_F(PersistencyManager, AFinishWithWritesStillFailingSaysWhatWasNotSaved) {
    takeUnsavedSettings();
    ASSERT_TRUE(m_manager->write("a", bytes("a1")));
    ASSERT_TRUE(m_manager->write("a", bytes("a2")));
    ASSERT_TRUE(m_manager->write(UNWRITABLE_KEY, bytes("v")));
    m_manager->finish();
    EXPECT_EQ("a2", onDisk("a.User_0"));
    EXPECT_TRUE(m_Log.has(LEVEL_ERROR, "1 settings value(s) not saved, their files could not be written: " +
                                           UNWRITABLE_KEY + ".User_0"));
    EXPECT_FALSE(m_retry.running);
    EXPECT_EQ(1u, takeUnsavedSettings());
    EXPECT_EQ(1u, takeUnsavedSettings());

    m_manager.reset();
    EXPECT_TRUE(m_Log.has(LEVEL_ERROR, "1 settings value(s) lost, their files could not be written: " +
                                           UNWRITABLE_KEY + ".User_0"));
    EXPECT_EQ(1u, takeUnsavedSettings());
    EXPECT_EQ(0u, takeUnsavedSettings());
}

// A stop writes every controller's settings, changed or not: on a folder that takes no writes
// only the changed value is counted and named as not saved or lost, whether the writes went to
// their files at once (delay 0) or were held; the unchanged ones stay as their files hold them.
TEST_F(PersistencyManager, AStopOnAFailingFolderCountsOnlyTheValuesReallyLost) {
    const std::vector<std::string> unchanged{"a", "b", "c", "d", "e", "f", "g"};
    for (const char* delay : {"0", "300000000"}) {
        SCOPED_TRACE(std::string("delay ") + delay);
        m_manager.reset();
        takeUnsavedSettings();
        QZ_SMALL_FOLDER(folder, directory());
        qz::base::config::Configuration::loadString(std::string("[main]\nPersistenceWriteDelay = ") +
                                                    delay + "\n");
        restart();
        for (const std::string& key : unchanged) ASSERT_TRUE(m_manager->write(key, bytes(key + "1")));
        ASSERT_TRUE(m_manager->write("x", bytes("x1")));
        m_manager->onTimerExpiry();
        ASSERT_EQ("x1", onDisk("x.User_0"));

        ASSERT_TRUE(folder.setReadOnly(true));
        for (const std::string& key : unchanged) EXPECT_TRUE(m_manager->write(key, bytes(key + "1")));
        // Held at the default delay, so taken; at delay 0 its file failed.
        EXPECT_EQ(std::string(delay) != "0", m_manager->write("x", bytes("x2")));
        m_manager->finish();
        EXPECT_TRUE(m_Log.has(LEVEL_ERROR, "1 settings value(s) not saved, their files could not "
                                           "be written: x.User_0"));
        EXPECT_EQ(1u, takeUnsavedSettings());
        m_manager.reset();
        EXPECT_TRUE(m_Log.has(LEVEL_ERROR, "1 settings value(s) lost, their files could not be "
                                           "written: x.User_0"));
        EXPECT_EQ(1u, takeUnsavedSettings());
        for (const std::string& key : unchanged) EXPECT_EQ(key + "1", onDisk(key + ".User_0"));
        ASSERT_TRUE(folder.setReadOnly(false));
    }
}

// Whatever already lies beside a settings file, a directory in its place does not keep the
// value from its file: it is there for the next manager.
TEST_F(PersistencyManager, AValueWrittenWhileADirectoryStandsInItsPlaceIsThereAfterARestart) {
    for (const char* delay : {"0", "300000000"}) {
        SCOPED_TRACE(std::string("delay ") + delay);
        qz::base::config::Configuration::loadString(std::string("[main]\nPersistenceWriteDelay = ") +
                                                    delay + "\n");
        restart();
        const std::string path = fileOf(std::string("station.") + delay + ".User_0");
        ASSERT_EQ(0, ::mkdir(path.c_str(), 0700));
        m_Temp.write("persist/" + path.substr(directory().size() + 1) + "/inner", "x");
        m_Temp.write("persist/" + path.substr(directory().size() + 1) + ".bad", "earlier");
        EXPECT_TRUE(m_manager->write(std::string("station.") + delay, bytes("v")));
        m_manager->finish();
        restart();
        EXPECT_EQ("v", readBack(std::string("station.") + delay));
        EXPECT_EQ("earlier", qztest::readFile(path + ".bad"));
        EXPECT_EQ(0u, takeUnsavedSettings());
    }
}

TEST_F(PersistencyManager, ClearDeletesTheFileAndForgetsAHeldValue) {
    struct ClearCase {
        bool remove;
        const char* text;
    };
    const ClearCase cases[] = {{true, "Clear key remove=k"}, {false, "Clear key clear=k"}};
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(m_manager->write("k", bytes("v1")));
        ASSERT_TRUE(m_manager->write("k", bytes("held")));
        EXPECT_TRUE(m_manager->clear("k", c.remove));
        EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, c.text));
        EXPECT_FALSE(exists(fileOf("k.User_0")));
        EXPECT_EQ("<none>", readBack("k"));
        // Nothing comes back at the expiry, which also closes the window for the next case.
        m_manager->onTimerExpiry();
        EXPECT_FALSE(exists(fileOf("k.User_0")));
    }
    qz::base::config::Configuration::clear();
    EXPECT_FALSE(m_manager->clear("k", true));
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "Clear failed key=k"));
}

TEST_F(PersistencyManager, FactoryRestoreRemovesEverySettingsFileAndNothingElse) {
    ASSERT_TRUE(m_manager->write("a", bytes("a0")));
    ASSERT_TRUE(m_manager->write("a", bytes("held")));
    m_Temp.write("persist/ByteVector.DataVector-b.User_2.persistency.bin", "\x0A\x01" "b");
    m_Temp.write("persist/ByteVector.DataVector-c.User_0.PERSISTENCY.BIN", "");
    m_Temp.write("persist/ByteVector.DataVector-d.User_0.persistency.bin.bad", "x");
    m_Temp.write("persist/ByteVector.DataVector-d.User_0.persistency.bin.bad.12", "x");
    m_Temp.write("persist/d.persistency.bin.bad.old", "x");
    m_Temp.write("persist/ByteVector.DataVector-e.User_0.persistency.bin.tmp0a1b2c3d", "x");
    m_Temp.write("persist/languageCode.txt", "15\n");
    m_Temp.write("persist/x.persistency.bin.old", "x");
    m_Temp.write("persist/sub/ByteVector.DataVector-f.User_0.persistency.bin", "x");

    std::vector<Status> pushes;
    int who = 0;
    recordStatus(&who, pushes);
    EXPECT_TRUE(m_manager->restoreFactorySettings());
    EXPECT_EQ((std::vector<Status>{Status::NONE, Status::NONE, Status::READ_WRITE}), pushes);
    EXPECT_EQ((std::vector<std::string>{"d.persistency.bin.bad.old", "languageCode.txt", "sub",
                                        "x.persistency.bin.old"}),
              entries(directory()));
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "File remove sucessful path = " + directory() +
                                           "/ByteVector.DataVector-b.User_2.persistency.bin"));
    // The value held before the restore does not come back.
    EXPECT_EQ("<none>", readBack("a"));
    m_manager->onTimerExpiry();
    EXPECT_FALSE(exists(fileOf("a.User_0")));
}

TEST_F(PersistencyManager, AFailedFactoryRestoreRefusesWritesUntilOneSucceeds) {
    persisttest::setPersistencyPath("");
    std::vector<Status> pushes;
    int who = 0;
    recordStatus(&who, pushes);
    EXPECT_FALSE(m_manager->restoreFactorySettings());
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "Error: Directory is empty"));
    EXPECT_EQ(Status::NONE, m_manager->getStatus());

    persisttest::setPersistencyPath(directory());
    EXPECT_FALSE(m_manager->write("k", bytes("v")));
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "m_RestoreFactorySettingFlag == true and can't write any more"));
    EXPECT_FALSE(exists(fileOf("k.User_0")));

    m_Temp.write("persist/placeholder", "");
    EXPECT_TRUE(m_manager->restoreFactorySettings());
    EXPECT_EQ(Status::READ_WRITE, pushes.back());
    EXPECT_TRUE(m_manager->write("k", bytes("v")));
}

TEST_F(PersistencyManager, TheUserProfileChangesOnlyWhileTheStatusIsNone) {
    m_manager->setMode(Mode::NORMAL);
    EXPECT_TRUE(m_manager->setUserProfile(0));
    EXPECT_FALSE(m_manager->setUserProfile(2));
    EXPECT_TRUE(m_Log.has(LEVEL_ERROR, "Tried to set User while not in State NONE!"));
    EXPECT_EQ(0, m_manager->getUserProfile());

    m_Temp.write("persist/ByteVector.DataVector-k.User_2.persistency.bin", "\x0A\x05" "user2");
    m_manager->setMode(Mode::STOPPED);
    EXPECT_TRUE(m_manager->setUserProfile(2));
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "SetUserProfile: 2"));
    m_manager->setMode(Mode::NORMAL);
    EXPECT_EQ("user2", readBack("k"));
}

TEST_F(PersistencyManager, StatusSubscribersGetTheCurrentStatusAtOnceAndNothingAfterSignOut) {
    std::vector<Status> pushes;
    int who = 0;
    int stranger = 0;
    recordStatus(&who, pushes);
    EXPECT_EQ(std::vector<Status>{Status::NONE}, pushes);
    EXPECT_FALSE(m_manager->signOutStatus(&stranger));
    EXPECT_TRUE(m_manager->signOutStatus(&who));
    m_manager->setMode(Mode::NORMAL);
    EXPECT_EQ(std::vector<Status>{Status::NONE}, pushes);
}

TEST_F(PersistencyManager, WithoutAWorkingTimerEveryWriteGoesToItsFile) {
    struct TimerCase {
        const char* what;
        bool bound;
        bool available;
        const char* delay;
    };
    const TimerCase cases[] = {
        {"no timer bound", false, true, "300000000"},
        {"timer service missing", true, false, "300000000"},
        {"delay 0", true, true, "0"},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_manager.reset();
        persisttest::setPersistencyPath(directory());
        qz::base::config::Configuration::loadString(std::string("[main]\nPersistenceWriteDelay = ") +
                                                    c.delay + "\n");
        m_timer = FakeTimer();
        m_timer.available = c.available;
        m_manager = std::make_unique<BLPersistencyManager>(qz::core::ResourcesBinder::getDefault());
        if (c.bound) m_manager->setWriteDelayTimer(&m_timer);
        ASSERT_TRUE(m_manager->write("k", bytes("one")));
        ASSERT_TRUE(m_manager->write("k", bytes("two")));
        EXPECT_EQ("two", onDisk("k.User_0"));
    }
}

TEST_F(PersistencyManager, TheConfiguredDelayIsTheTimersInterval) {
    m_manager.reset();
    qz::base::config::Configuration::loadString("[main]\nPersistenceWriteDelay = 200000\n");
    m_manager = std::make_unique<BLPersistencyManager>(qz::core::ResourcesBinder::getDefault());
    m_manager->setWriteDelayTimer(&m_timer);
    ASSERT_TRUE(m_manager->write("k", bytes("v")));
    EXPECT_EQ(200000u, m_timer.interval);
}

TEST_F(PersistencyManager, ACancelledTimerWritesWhatIsHeld) {
    ASSERT_TRUE(m_manager->write("k", bytes("v1")));
    ASSERT_TRUE(m_manager->write("k", bytes("v2")));
    m_manager->onTimerCancel();
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "BLPersistencyManager::onCancel"));
    EXPECT_EQ("v2", onDisk("k.User_0"));
    ASSERT_TRUE(m_manager->write("k", bytes("v3")));
    EXPECT_EQ("v3", onDisk("k.User_0"));
}

// The two providers live in blocks of the manager's memory model and are published as pointer
// resources that share those blocks; they go with the last of them. A model without room for
// them publishes neither, and says so.
TEST_F(PersistencyManager, TheProvidersComeFromTheManagersMemoryModel) {
    using qz::app::manager::PointerConjunction;
    for (const bool refusing : {false, true}) {
        SCOPED_TRACE(refusing);
        qz::iface::adaptor::fcallcpp::testing::CountingModel model;
        model.refuse(refusing);
        qz::app::manager::ConjunctionList resources;
        {
            BLPersistencyManager manager(qz::core::ResourcesBinder(&model, {}));
            manager.provideResources(resources);
            EXPECT_EQ(refusing ? 0 : 2, model.live());
            EXPECT_EQ(refusing, !manager.getPersistenceProvider());
            EXPECT_EQ(refusing, !manager.getPersistencyControlProvider());
            const std::size_t proxies = 2;
            ASSERT_EQ(refusing ? proxies : proxies + 2, resources.size());
            if (!refusing) {
                const auto* published = dynamic_cast<PointerConjunction<BLPersistencyManager::PersistenceProvider>*>(
                    resources[2].second.get());
                ASSERT_NE(nullptr, published);
                EXPECT_EQ(manager.getPersistenceProvider(), published->getPointer());
            }
        }
        EXPECT_EQ(refusing, m_Log.has(LEVEL_ERROR, "no memory for the PersistenceProvider"));
        EXPECT_EQ(refusing, m_Log.has(LEVEL_ERROR, "no memory for the PersistencyControlProvider"));
        EXPECT_EQ(refusing ? 0 : 2, model.live()) << "the resources still hold them";
        resources.clear();
        EXPECT_EQ(0, model.live());
    }
}

TEST_F(PersistencyManager, CopyingAUserProfileIsRefused) {
    EXPECT_FALSE(m_manager->copyUserProfile(1));
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "CopyUserProfile not implemented yet"));
}

TEST_F(PersistencyManager, LogLinesFollowTheBLOutputMask) {
    struct Case {
        const char* output;  // section "DLT" key "Output"
        bool debugLogged;
    } cases[] = {
        {"", true},
        {"D0F", true},
        {"6", false},  // WARN and ERROR only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + directory() +
                                                    "\n[DLT]\nOutput = " + c.output + "\n");
        qztest::LogCapture capture;
        {
            // The timer outlives the manager, whose destructor stops it.
            FakeTimer timer;
            BLPersistencyManager manager(qz::core::ResourcesBinder::getDefault());
            manager.setWriteDelayTimer(&timer);
            ASSERT_TRUE(manager.write("k", bytes("v")));
        }
        EXPECT_EQ(c.debugLogged, capture.has(LEVEL_DEBUG, "BL Write key=k len=1"));
    }
}
