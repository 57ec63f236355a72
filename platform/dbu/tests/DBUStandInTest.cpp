// The stand-in map-update library: configure and start as scripted (a vector without "DBU"
// first is refused), the update service only after a successful start, and its listeners
// told once that it is available.

#include "dbu/DBU.h"
#include "platformcontrol/Control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace control = qz::platform::control;
using DBUpdate = qz::sdk::com::quellor::pellium::dbupdate::DBUpdate;

// Bare listener for the tests that need no record of answers: it counts onAvailable and otherwise
// just empties its queue, calling dispatchEvents until that returns false.
struct Listener : DBUpdate::IListener {
    void onAvailable(DBUpdate*) override { ++available; }
    void onEventsPending(DBUpdate* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    int available = 0;
};

// Each row runs a library object of its own through configure, start and release. Without a usable
// vector both calls give 15. A configure scripted to 3 still leaves start at 15, since no
// configuration took effect, while a start scripted to 7 follows a configure that returned 0.
TEST(DBUStandIn, StartsOnlyAfterAConfigurationItCanReadAndScriptedResultsWin) {
    const struct {
        const char* what;
        std::vector<const char*> argv;
        int configureResult;  // scripted; -1 for none
        int startResult;      // scripted; -1 for none
        int configured;
        int started;
    } cases[] = {
        {"the BL's vector", {"DBU", "--data=/x"}, -1, -1, 0, 0},
        {"no vector at all", {}, -1, -1, 15, 15},
        {"another first entry", {"other"}, -1, -1, 15, 15},
        {"configure refused by script", {"DBU"}, 3, -1, 3, 15},
        {"start refused by script", {"DBU"}, -1, 7, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row needs a clean slate: a script left from the row before would change its
        // results, and calls[1] below must be this row's own configure.
        control::reset();
        if (c.configureResult >= 0) control::setResult(control::Operation::DBU_CONFIGURE, c.configureResult);
        if (c.startResult >= 0) control::setResult(control::Operation::DBU_START, c.startResult);
        qz::sdk::DBULibrary* library = qz_sdk_createDBU();
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(library->configure(static_cast<int>(c.argv.size()), c.argv.data()), c.configured);
        EXPECT_EQ(library->start(), c.started);
        // The service is handed out only when start returned 0; in the other four rows the pointer
        // must be null.
        EXPECT_EQ(library->getDBUpdate() != nullptr, c.started == 0);
        library->release();
        // Read after release, so the recorded calls have to outlive the library object they
        // describe.
        const std::vector<control::Call> calls = control::calls("DBULibrary");
        // Guards the index below. One entry is expected ahead of configure, which is why configure
        // is looked up at 1.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[1].operation, "configure");
        // One recorded argument per vector entry: 2 for the first row, 0 for the empty vector.
        EXPECT_EQ(calls[1].arguments.size(), c.argv.size());
    }
}

// The listener joins after start, so it can learn of the availability only through addListener
// itself.
TEST(DBUStandIn, ListenersOfTheServiceHearOnceThatItIsAvailable) {
    control::reset();
    qz::sdk::DBULibrary* library = qz_sdk_createDBU();
    const char* const argv[] = {"DBU"};
    ASSERT_EQ(library->configure(1, argv), 0);
    ASSERT_EQ(library->start(), 0);
    DBUpdate* service = library->getDBUpdate();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(library->getDBUpdate(), service) << "one service object";
    Listener listener;
    EXPECT_TRUE(service->addListener(&listener));
    EXPECT_FALSE(service->addListener(&listener)) << "added twice";
    EXPECT_FALSE(service->addListener(nullptr));
    // Checked without waiting and after the two refused calls: the one successful addListener has
    // told the listener by the time it returns, and the duplicate did not tell it again.
    EXPECT_EQ(listener.available, 1);
    EXPECT_TRUE(service->removeListener(&listener));
    EXPECT_FALSE(service->removeListener(&listener));
    EXPECT_FALSE(service->dispatchEvents(&listener)) << "nothing for a removed listener";
    library->stop();
    library->release();
}


// ---- the update service's requests and values

namespace du = qz::sdk::com::quellor::pellium::dbupdate;

// Records each answer and value as one line, from whatever thread the service announces on.
struct Journal : DBUpdate::IListener {
    // One notice may stand for several queued events, so the queue is drained until dispatchEvents
    // returns false.
    void onEventsPending(DBUpdate* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    // The pointer handed back with an answer is ignored here and below; a line tells only which
    // answer came, and for an export also its path.
    void onSetUpdateSource(void*) override { add("SetUpdateSource"); }
    void onDownloadUpdate(void*) override { add("DownloadUpdate"); }
    void onInstallUpdate(void*) override { add("InstallUpdate"); }
    void onApplyUpdate(void*) override { add("ApplyUpdate"); }
    void onApplyUpdateError(void*) override { add("ApplyUpdateError"); }
    void onExportMetaInfo(void*, const std::string& path) override { add("ExportMetaInfo " + path); }
    // Takes the lock itself instead of calling add, which would lock the same non-recursive mutex
    // again. Value and line go in under one lock, so a test woken by the line finds the value
    // already stored.
    void onAvailableUpdates(const du::AvailableUpdates& value) override {
        std::lock_guard<std::mutex> lock(mutex);
        values.push_back(value);
        lines.push_back("AvailableUpdates " + std::to_string(value.requestNumber));
        changed.notify_all();
    }
    // Status first, then percent: status 1 at 25 percent becomes "Progress 1 25".
    void onProgress(const du::Progress& p) override {
        add("Progress " + std::to_string(p.status) + " " + std::to_string(p.percent));
    }
    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
        changed.notify_all();
    }
    // The lines once the last one is there (or what came within the time).
    std::vector<std::string> until(const std::string& last) {
        std::unique_lock<std::mutex> lock(mutex);
        // Only the newest line is compared, and as a whole, so the text given must be the final
        // line of the expected burst. When the 20 seconds run out nothing fails here; the caller's
        // comparison shows what is lacking.
        changed.wait_for(lock, std::chrono::seconds(20),
                         [&] { return !lines.empty() && lines.back() == last; });
        // Copied and cleared under the same lock, so no line is lost between two calls and each
        // call returns only what came since the one before.
        std::vector<std::string> out = lines;
        lines.clear();
        return out;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    // Not emptied by until; a test that counts values over several requests has to clear them
    // itself.
    std::vector<du::AvailableUpdates> values;
};

// A started library with its service and a journal already listening, shared by the tests below.
struct Service {
    Service() {
        // Runs on construction, so a test must set its scripts after creating its Service or they
        // are wiped.
        control::reset();
        library = qz_sdk_createDBU();
        const char* const argv[] = {"DBU"};
        library->configure(1, argv);
        library->start();
        service = library->getDBUpdate();
        service->addListener(&journal);
    }
    ~Service() {
        // The listener leaves before the library stops. The journal is a member and is destroyed
        // only after this body, so it is still alive while the service can call it.
        service->removeListener(&journal);
        library->stop();
        library->release();
    }
    qz::sdk::DBULibrary* library = nullptr;
    DBUpdate* service = nullptr;
    Journal journal;
};

// Creates a folder with files of the given sizes in bytes and returns its path. The name is built
// from the process id and the number of files, so a second call with the same count wipes and
// reuses the first folder; folders needed side by side must differ in count, as the 2 and 0 files
// of the images test do.
std::string makeFolder(const std::vector<std::pair<std::string, std::size_t>>& files) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("dbu-standin-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(files.size()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the sizes are on disk
    // before the service looks at the folder.
    for (const auto& file : files) std::ofstream(dir / file.first) << std::string(file.second, 'x');
    return dir.string();
}

TEST(DBUStandIn, AFolderOfRegionPackagesIsOfferedAsAnIncrementalUpdateToSubscribers) {
    Service s;
    // Listed against name order to show that the service sorts, with a text file that must not
    // become a region.
    const std::string folder = makeFolder({{"b-south.pkg", 300}, {"a-north.pkg", 200}, {"notes.txt", 5}});
    s.service->SetUpdateSource(folder, "", "", "", "", "", nullptr);
    s.service->RequestAvailableUpdates(41, {}, nullptr);
    // Request 41 should leave no line to wait for, so the answer to this later request marks the
    // point where the journal is compared.
    s.service->ApplyUpdate(41, nullptr);
    EXPECT_EQ(s.journal.until("ApplyUpdate"), (std::vector<std::string>{"SetUpdateSource", "ApplyUpdate"}))
        << "no value without a subscription";
    // The value of 41 is queued behind the answer before it; a second answer comes after it, so
    // the subscription below cannot catch it.
    s.service->ApplyUpdate(41, nullptr);
    EXPECT_EQ(s.journal.until("ApplyUpdate"), std::vector<std::string>{"ApplyUpdate"});
    EXPECT_TRUE(s.service->subscribeAvailableUpdates(&s.journal));
    EXPECT_FALSE(s.service->subscribeAvailableUpdates(&s.journal));
    s.service->RequestAvailableUpdates(42, {}, nullptr);
    EXPECT_EQ(s.journal.until("AvailableUpdates 42"), std::vector<std::string>{"AvailableUpdates 42"});
    ASSERT_EQ(s.journal.values.size(), 1u);
    // A reference into the journal's vector, valid as long as no further value is stored there.
    const du::AvailableUpdates& value = s.journal.values[0];
    EXPECT_EQ(value.status, du::STATUS_PACKAGE_AVAILABLE);
    EXPECT_EQ(value.updateKind, du::UPDATE_KIND_INCREMENTAL);
    ASSERT_EQ(value.products.size(), 1u);
    const du::Product& product = value.products[0];
    ASSERT_EQ(product.regions.size(), 2u);
    ASSERT_EQ(product.regionTable.size(), 2u);
    EXPECT_EQ(product.regions[0].regionName, "a-north") << "in name order";
    // Regions are numbered from their sorted place, starting at 1: b-south is at index 1 and gets
    // number 2, and its 300 bytes come back as the download size below.
    EXPECT_EQ(product.regions[1].regionNumber, 2);
    EXPECT_EQ(product.regionTable[1].regionNumber, 2);
    ASSERT_EQ(product.regions[1].versions.size(), 1u);
    EXPECT_EQ(product.regions[1].versions[0].downloadSize, 300u);
    std::filesystem::remove_all(folder);
}

TEST(DBUStandIn, ImagesMakeAFullUpdateAndNothingUsableAnError) {
    Service s;
    s.service->subscribeAvailableUpdates(&s.journal);
    // The two sizes add up to the 1024 expected of the full update in the first row.
    const std::string images = makeFolder({{"map.img", 1000}, {"extra.img", 24}});
    const std::string empty = makeFolder({});
    struct Case {
        std::string path;
        std::int32_t status;
        std::int32_t kind;
        std::uint64_t size;
    };
    const std::vector<Case> cases = {
        {images, du::STATUS_PACKAGE_AVAILABLE, du::UPDATE_KIND_FULL, 1024},
        {empty, du::STATUS_ERROR, du::UPDATE_KIND_NONE, 0},
        {"", du::STATUS_ERROR, du::UPDATE_KIND_NONE, 0},
    };
    // Raised before each use, giving 101, 102 and 103, so the line awaited in one row cannot be
    // mistaken for that of another.
    std::uint32_t request = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // until empties the lines but not the values, and each row asserts exactly one value.
        s.journal.values.clear();
        s.service->SetUpdateSource(c.path, "", "", "", "", "", nullptr);
        s.service->RequestAvailableUpdates(++request, {}, nullptr);
        s.journal.until("AvailableUpdates " + std::to_string(request));
        ASSERT_EQ(s.journal.values.size(), 1u);
        EXPECT_EQ(s.journal.values[0].status, c.status);
        EXPECT_EQ(s.journal.values[0].updateKind, c.kind);
        EXPECT_EQ(s.journal.values[0].fullUpdate.size, c.size);
        EXPECT_TRUE(s.journal.values[0].products.empty());
    }
    std::filesystem::remove_all(images);
    std::filesystem::remove_all(empty);
}

TEST(DBUStandIn, DownloadsPlayTheirProgressAndACancelStopsIt) {
    Service s;
    s.service->subscribeProgress(&s.journal);
    s.service->DownloadUpdate(7, 1, 2026, 12, 1001, {1}, 5, nullptr);
    EXPECT_EQ(s.journal.until("Progress 2 100"),
              (std::vector<std::string>{"DownloadUpdate", "Progress 1 25", "Progress 1 75", "Progress 1 100",
                                        "Progress 2 50", "Progress 2 100"}))
        << "a region installs itself after its download";
    // With no region given this is the full update: it ends at status 8 and shows no status 2 line
    // until InstallUpdate is called.
    s.service->DownloadUpdate(0, 0, 0, 0, 0, {}, 6, nullptr);
    EXPECT_EQ(s.journal.until("Progress 8 100"),
              (std::vector<std::string>{"DownloadUpdate", "Progress 1 50", "Progress 8 100"}))
        << "a full update waits for its install request";
    s.service->InstallUpdate(0, 0, 0, 0, 0, {}, 6, nullptr);
    EXPECT_EQ(s.journal.until("Progress 12 100"),
              (std::vector<std::string>{"InstallUpdate", "Progress 2 50", "Progress 2 100", "Progress 12 100"}))
        << "a full installation says when it is finished";
    s.service->DownloadUpdate(7, 1, 2026, 12, 1002, {2}, 7, nullptr);
    // Sent right behind the request: the journal must show the answer and then status 3, with no
    // status 1 step between them.
    s.service->CancelRequest(7, 0);
    EXPECT_EQ(s.journal.until("Progress 3 0"), (std::vector<std::string>{"DownloadUpdate", "Progress 3 0"}));
    const std::vector<control::Call> calls = control::calls("dbupdate::DBUpdate");
    // Finds the first of the three downloads, hence 1001 and not 1002 in the arguments below. The
    // region list {1} is recorded as "1" and the null pointer as "null".
    const auto download = std::find_if(calls.begin(), calls.end(),
                                       [](const control::Call& c) { return c.operation == "DownloadUpdate"; });
    ASSERT_NE(download, calls.end());
    EXPECT_EQ(download->arguments, (std::vector<std::string>{"7", "1", "2026", "12", "1001", "1", "5", "null"}));
}

TEST(DBUStandIn, ScriptedAnswersAndPushedValuesReachTheListeners) {
    Service s;
    // The script replaces the answer to the next ApplyUpdate only; the second request gets the
    // usual one. Waiting for "ApplyUpdate" does not stop at "ApplyUpdateError", since whole lines
    // are compared.
    control::scriptReply<DBUpdate>("ApplyUpdate", [](DBUpdate::IListener& l, void* t) { l.onApplyUpdateError(t); });
    s.service->ApplyUpdate(1, nullptr);
    s.service->ApplyUpdate(2, nullptr);
    EXPECT_EQ(s.journal.until("ApplyUpdate"), (std::vector<std::string>{"ApplyUpdateError", "ApplyUpdate"}))
        << "one script, one request";
    du::Progress progress;
    progress.status = du::STATUS_ERROR;
    // The value is captured by copy, so the callback does not depend on the local variable. The
    // journal never subscribed to progress here, yet a pushed value must still reach it.
    EXPECT_TRUE(control::notify<DBUpdate>([progress](DBUpdate::IListener& l) { l.onProgress(progress); }));
    EXPECT_EQ(s.journal.until("Progress 4 0"), std::vector<std::string>{"Progress 4 0"});
    // The answer names the file written for the folder given: the folder followed by
    // /METAINFO.DAT.
    s.service->ExportMetaInfo("key", "/media/usb", nullptr);
    EXPECT_EQ(s.journal.until("ExportMetaInfo /media/usb/METAINFO.DAT"),
              std::vector<std::string>{"ExportMetaInfo /media/usb/METAINFO.DAT"});
}

TEST(DBUStandIn, CredentialsOfAnOnlineSourceStayOutOfTheJournal) {
    Service s;
    s.service->SetUpdateSource("", "", "https://maps.example/u", "driver", "secret-pw", "secret-key", nullptr);
    // Waits until the request has been answered before the recorded calls are searched.
    s.journal.until("SetUpdateSource");
    for (const control::Call& call : control::calls("dbupdate::DBUpdate"))
        for (const std::string& argument : call.arguments) {
            // Searches for a part of the text, so a credential inside a longer argument is found
            // too; this one word covers both the password and the key, and the next line covers
            // the user name.
            EXPECT_EQ(argument.find("secret"), std::string::npos) << call.operation;
            EXPECT_EQ(argument.find("driver"), std::string::npos) << call.operation;
        }
}

}  // namespace
