// Kills a writer process at random moments while it rewrites one key and checks that the file
// always holds one whole value: the old one or the new one, never an empty or torn file.

#include "StoreTestSupport.h"
#include "TestValues.h"

#include "blpersistency/FilePersistency.h"
#include "persistency/FilePersistence.h"
#include "strings/StringUtils.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The loop ends at 30 kills or when the time budget is spent, whichever comes first, so a slow
// machine can pass with fewer kills.
constexpr int KILLS = 30;
constexpr std::chrono::seconds TIME_BUDGET{20};
constexpr int START_TIMEOUT_MS = 10000;

// Runs the writer program as a child and holds the read end of a pipe joined to its standard
// output. The calls go in order: construct, waitUntilWriting, kill. A failed start leaves m_Pid at
// -1, which makes both later calls return false.
class Writer {
public:
    Writer(const std::string& directory, const std::string& mode, const std::string& key) {
        int fds[2];
        // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes on
        // standard output lacks the flag and survives.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::string program = QZ_PERSISTENCE_WRITER;
        std::vector<char*> argv = {&program[0], const_cast<char*>(directory.c_str()),
                                   const_cast<char*>(mode.c_str()),
                                   const_cast<char*>(key.c_str()), nullptr};
        if (posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            m_Pid = -1;
        }
        // With the parent's write end closed as well, a writer that exits early causes end of
        // file, so waitUntilWriting returns false at once instead of waiting out its timeout.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_Out = fds[0];
    }
    // Also runs when an ASSERT leaves the test early, so no writer is left rewriting the file.
    ~Writer() {
        kill();
        if (m_Out >= 0) ::close(m_Out);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // True once the writer has completed its first write.
    bool waitUntilWriting() {
        if (m_Pid < 0 || m_Out < 0) return false;
        pollfd p{m_Out, POLLIN, 0};
        char c = 0;
        return ::poll(&p, 1, START_TIMEOUT_MS) == 1 && ::read(m_Out, &c, 1) == 1;
    }

    // True when the writer was still running and died of the kill.
    bool kill() {
        // The guard matters beyond a failed start: ::kill with pid -1 would signal every process
        // this user may signal.
        if (m_Pid < 0) return false;
        ::kill(m_Pid, SIGKILL);
        int status = 0;
        // A writer that ended earlier stays a zombie until this call, so its pid cannot be reused
        // and status shows its own exit, which gives false.
        const bool reaped = ::waitpid(m_Pid, &status, 0) == m_Pid;
        // Lets the destructor call kill() again without signalling a pid that may by then belong
        // to another process.
        m_Pid = -1;
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
};

class StoreSurvivesKilledWriters : public persisttest::StoreTest,
                                   public ::testing::WithParamInterface<const char*> {
protected:
    bool readBack(const std::string& key, std::vector<std::uint8_t>& out) {
        if (std::string(GetParam()) == "digest") {
            return qz::mgr::system::persistence::FilePersistence(key).read(out);
        }
        return bl::mgr::persistency::FilePersistency(key).read(out);
    }
};

}  // namespace

TEST_P(StoreSurvivesKilledWriters, EveryKillLeavesOneWholeValue) {
    const std::string key = "bl_mgr_route_settings.User_0";
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 20000);

    const auto start = std::chrono::steady_clock::now();
    int kills = 0;
    while (kills < KILLS && std::chrono::steady_clock::now() - start < TIME_BUDGET) {
        // Each round starts on the file left by the previous one, so from the second round on a
        // kill can also hit before the new writer's first replacement.
        Writer writer(directory(), GetParam(), key);
        ASSERT_TRUE(writer.waitUntilWriting()) << "the writer did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_TRUE(writer.kill()) << "the writer ended by itself";
        ++kills;

        SCOPED_TRACE("after kill " + std::to_string(kills));
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(readBack(key, out));
        ASSERT_TRUE(persisttest::isWholeValue(out)) << "torn value of " << out.size() << " bytes";
        ASSERT_FALSE(exists(fileOf(key) + ".bad"));
    }
    EXPECT_GT(kills, 0);

    // Leftovers of interrupted writes never look like settings files, and a start takes them:
    // then the settings file is all there is.
    for (const std::string& name : entries(directory())) {
        if (name == "ByteVector.DataVector-" + key + ".persistency.bin") continue;
        EXPECT_FALSE(qz::base::strings::endsWith(name, ".persistency.bin", false)) << name;
    }
    bl::mgr::persistency::FilePersistency::removeStaleTemporaries();
    EXPECT_EQ(std::vector<std::string>{"ByteVector.DataVector-" + key + ".persistency.bin"},
              entries(directory()));
}

// The parameter is both the writer's mode argument and the choice in readBack, so the store that
// wrote the file also reads it.
INSTANTIATE_TEST_SUITE_P(Stores, StoreSurvivesKilledWriters, ::testing::Values("bl", "digest"),
                         qztest::textName);
