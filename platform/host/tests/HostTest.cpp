// The host program as the main command runs it: started with the shipped configuration on a
// free port, it serves JSON on its WebSocket until a signal stops it, and its exit status says
// how it went.

#include "qztest/TempDir.h"
#include "qztest/Loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* const PYTHON = "/usr/bin/python3";

bool havePythonWebsockets() {
    return std::system((std::string(PYTHON) + " -c 'import websockets' >/dev/null 2>&1").c_str()) == 0;
}

// The host with its output in a file; the environment's QZ_ETC_DIR is left out so that the
// host derives it from the configuration file.
class Host {
public:
    Host(const std::vector<std::string>& arguments, const std::string& output) {
        std::vector<std::string> args{QZ_HOST};
        args.insert(args.end(), arguments.begin(), arguments.end());
        // Every socket of a test host on a free port: the usual ones stay with a host a
        // developer runs beside the tests.
        for (const std::string option :
             {"--IVI.audio_player_port=", "--IVI.middleware_port=", "--IVI.speed_socket_port="}) {
            if (std::none_of(arguments.begin(), arguments.end(),
                             [&](const std::string& a) { return a.rfind(option, 0) == 0; }))
                args.push_back(option + std::to_string(qztest::freePort()));
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("QZ_ETC_DIR=", 0) != 0) env.push_back(*e);
        }
        env.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&m_Pid, QZ_HOST, &actions, nullptr, argv.data(), env.data()) != 0) m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Host() {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, nullptr, 0);
        }
    }
    bool running() const { return m_Pid > 0; }
    // Whether the host exited by now; its status is then wait()'s.
    bool exited() {
        if (m_Pid <= 0 || m_Exited) return m_Exited;
        int status = 0;
        if (::waitpid(m_Pid, &status, WNOHANG) != m_Pid) return false;
        m_Exited = true;
        m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_Pid = -1;
        return true;
    }
    void signal(int number) { ::kill(m_Pid, number); }
    pid_t pid() const { return m_Pid; }
    // The exit status, or -1 when the host did not exit normally within a minute.
    int wait() {
        if (m_Exited) return m_Status;
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            const pid_t done = ::waitpid(m_Pid, &status, WNOHANG);
            if (done == m_Pid) {
                m_Pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

private:
    pid_t m_Pid = -1;
    bool m_Exited = false;
    int m_Status = -1;
};

std::string shippedConfiguration() { return std::string("--config+=") + QZ_SOURCE_DIR + "/etc/qz_vorel.ini"; }

// The host started on a free port, once it has started (null when it did not). freePort()
// only finds a port that was free a moment ago: another process can take it before the host
// listens there, and the host then exits saying so; it is started again on a fresh port, a few
// times at most.
std::unique_ptr<Host> startServing(const std::vector<std::string>& arguments, const std::string& output,
                                   int& port) {
    for (int attempt = 1; attempt <= 8; ++attempt) {
        port = qztest::freePort();
        if (port == 0) return nullptr;
        std::vector<std::string> all = arguments;
        all.push_back("--interface.json_port=" + std::to_string(port));
        auto host = std::make_unique<Host>(all, output);
        if (!host->running()) return nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (qztest::readFile(output).find("qz_host: BL started") == std::string::npos &&
               !host->exited() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!host->exited()) return host;
        const std::string said = qztest::readFile(output);
        if (said.find("Address already in use") == std::string::npos) return nullptr;
        std::fprintf(stderr, "start %d: port %d taken before the host listened there\n", attempt, port);
        // What the attempt did before it found the port taken stays readable (<output>.earlier).
        std::ofstream(output + ".earlier", std::ios::app | std::ios::binary) << said;
    }
    return nullptr;
}

class HostProcess : public ::testing::TestWithParam<int> {};

TEST_P(HostProcess, ServesJsonUntilSignalledAndExitsCleanly) {
    if (!havePythonWebsockets()) GTEST_SKIP() << "python3-websockets is not installed";
    qztest::TempDir dir;
    int port = 0;
    const std::unique_ptr<Host> started = startServing(
        {shippedConfiguration(), "--main.PersistencyPath=" + dir.file("persist")}, dir.file("host.log"), port);
    ASSERT_TRUE(started) << qztest::readFile(dir.file("host.log"));
    Host& host = *started;

    const std::string ask = std::string(PYTHON) + " " + qztest::testData("available_interfaces.py") + " " +
                            std::to_string(port) + " 2>&1";
    EXPECT_EQ(std::system(ask.c_str()), 0) << qztest::readFile(dir.file("host.log"));

    host.signal(GetParam());
    EXPECT_EQ(host.wait(), 0) << qztest::readFile(dir.file("host.log"));
    const std::string log = qztest::readFile(dir.file("host.log"));
    EXPECT_NE(log.find("<BL.StopBL done>"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, HostProcess, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// Every context at DEBUG, secrets on the command line (one given twice, so that the store logs
// its overwrite, one among the update library's arguments): the host's log names them, never
// their values.
TEST(HostStart, SecretsOnTheCommandLineNeverReachTheLog) {
    qztest::TempDir dir;
    int port = 0;
    const std::unique_ptr<Host> started =
        startServing({shippedConfiguration(), "--main.PersistencyPath=" + dir.file("persist"),
                      "--DLT.Context=.* D0F", "--https.proxy_password=proxyPw0123",
                      "--TPEG.tpeg_appcode=appCode0123456789abcd",
                      "--TPEG.tpeg_appcode=appCode0123456789wxyz", "--IVI.dbupdate_enabled=true",
                      "--IVI.dbupdates_arguments+=--vorel.dbupdate_incremental_passwd=dbuPw0123"},
                     dir.file("host.log"), port);
    ASSERT_TRUE(started) << qztest::readFile(dir.file("host.log"));
    started->signal(SIGTERM);
    EXPECT_EQ(started->wait(), 0) << qztest::readFile(dir.file("host.log"));
    const std::string log = qztest::readFile(dir.file("host.log"));
    EXPECT_NE(log.find("--https.proxy_password=*** --TPEG.tpeg_appcode=***"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Key 'tpeg_appcode': overwrite *** with {\"***\"}"), std::string::npos)
        << log;
    EXPECT_NE(log.find("using ini arguments: --vorel.dbupdate_incremental_passwd=***"),
              std::string::npos)
        << log;
    for (const char* secret : {"proxyPw0123", "appCode0123", "dbuPw0123"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
    }
}

TEST(HostStart, MissingDeployScriptExitsWithStatus2AndSaysWhy) {
    qztest::TempDir dir;
    const std::string missing = dir.file("none.json");
    Host host({shippedConfiguration(), "--interface.json_port=0", "--bl.deploy=" + missing,
               "--main.PersistencyPath=" + dir.file("persist")},
              dir.file("host.log"));
    ASSERT_TRUE(host.running());
    EXPECT_EQ(host.wait(), 2);
    const std::string log = qztest::readFile(dir.file("host.log"));
    EXPECT_NE(log.find("deploy script '" + missing + "' not loaded"), std::string::npos) << log;
}

// A second host on a taken port must not run serving nothing.
TEST(HostStart, APortThatIsTakenExitsWithStatus2AndSaysWhereAndWhy) {
    qztest::TempDir dir;
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    Host host({shippedConfiguration(), "--interface.json_port=" + port,
               "--main.PersistencyPath=" + dir.file("persist")},
              dir.file("host.log"));
    ASSERT_TRUE(host.running());
    EXPECT_EQ(host.wait(), 2);
    ::close(taken);
    const std::string log = qztest::readFile(dir.file("host.log"));
    EXPECT_NE(log.find("cannot listen for JSON peers on 127.0.0.1 port " + port + ": Address already in use"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Underlying Transport Error"), std::string::npos) << log;
}

// A persistency folder is one host's: a second host on it exits with status 2 naming the
// folder and the holder; once the holder is killed, a host starts on it again.
TEST(HostStart, ASecondHostOnAFolderInUseExitsWithStatus2NamingTheHolder) {
    qztest::TempDir dir;
    const std::string folder = dir.file("persist");
    int port = 0;
    std::unique_ptr<Host> first = startServing(
        {shippedConfiguration(), "--main.PersistencyPath=" + folder}, dir.file("first.log"), port);
    ASSERT_TRUE(first) << qztest::readFile(dir.file("first.log"));
    {
        Host second({shippedConfiguration(), "--interface.json_port=0",
                     "--main.PersistencyPath=" + folder},
                    dir.file("second.log"));
        ASSERT_TRUE(second.running());
        EXPECT_EQ(second.wait(), 2);
        const std::string log = qztest::readFile(dir.file("second.log"));
        EXPECT_NE(log.find("persistency folder '" + folder + "' is in use by the host of process " +
                           std::to_string(first->pid()) + ": not started"),
                  std::string::npos)
            << log;
    }
    first->signal(SIGKILL);
    first->wait();
    std::unique_ptr<Host> third = startServing(
        {shippedConfiguration(), "--main.PersistencyPath=" + folder}, dir.file("third.log"), port);
    ASSERT_TRUE(third) << qztest::readFile(dir.file("third.log"));
    third->signal(SIGTERM);
    EXPECT_EQ(third->wait(), 0) << qztest::readFile(dir.file("third.log"));
}

// FIFOs a local process put in the folder, where the lock and the language file go: the host
// comes up all the same, still refuses a second host on the folder, and stops on SIGTERM.
TEST(HostStart, FifosInTheFolderNeitherBlockTheStartNorLeaveItWithoutItsLock) {
    qztest::TempDir dir;
    const std::string folder = dir.file("persist");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((folder + "/qz_bl.lock").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((folder + "/languageCode.txt").c_str(), 0644), 0);
    const std::vector<std::string> arguments{shippedConfiguration(), "--main.PersistencyPath=" + folder,
                                             "--main.LanguageCodeDirectory=" + folder};
    int port = 0;
    std::unique_ptr<Host> first = startServing(arguments, dir.file("first.log"), port);
    ASSERT_TRUE(first) << qztest::readFile(dir.file("first.log"));
    {
        std::vector<std::string> again = arguments;
        again.push_back("--interface.json_port=0");
        Host second(again, dir.file("second.log"));
        ASSERT_TRUE(second.running());
        EXPECT_EQ(second.wait(), 2) << qztest::readFile(dir.file("second.log"));
    }
    first->signal(SIGTERM);
    EXPECT_EQ(first->wait(), 0) << qztest::readFile(dir.file("first.log"));
    // The start that set the FIFO aside may have been one that then found its port taken.
    const std::string log =
        qztest::readFile(dir.file("first.log") + ".earlier") + qztest::readFile(dir.file("first.log"));
    EXPECT_NE(log.find("'" + folder + "/qz_bl.lock' is not a file; kept as '" + folder + "/qz_bl.lock.bad'"),
              std::string::npos)
        << log;
}

// A FIFO a local process put where the host reads a file at start: no start waits for a writer.
// The host exits at once, status 2, naming the file and what stands there.
TEST(HostStart, AFifoInTheDeployScriptsOrTheConfigurationsPlaceEndsTheStartAtOnceNamingIt) {
    qztest::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> said;
    } cases[] = {
        {"the deploy script",
         {shippedConfiguration(), "--bl.deploy=" + fifo},
         {"deploy script '" + fifo + "' is a FIFO, not a regular file", "deploy script '" + fifo + "' not loaded"}},
        {"the configuration",
         {"--config+=" + fifo},
         {"cannot read the configuration file '" + fifo + "': not a regular file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--main.PersistencyPath=" + dir.file("persist"));
        arguments.push_back("--interface.json_port=0");
        Host host(arguments, dir.file("host.log"));
        ASSERT_TRUE(host.running());
        EXPECT_EQ(host.wait(), 2);
        const std::string log = qztest::readFile(dir.file("host.log"));
        for (const std::string& text : c.said) EXPECT_NE(log.find(text), std::string::npos) << log;
        EXPECT_EQ(log.find("BL started"), std::string::npos) << log;
    }
}

// What a shell user meets first: the usage, and a start without a configuration it can read
// refused with what is missing and which file was read.
TEST(HostStart, HelpAndMissingOrUnreadableConfigurationSayWhat) {
    qztest::TempDir dir;
    const std::string missing = dir.file("none.ini");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {{"--help"}, 0, {"usage: qz_host --config+=FILE", "etc/qz_vorel.ini", "--section.key=value"}},
        {{shippedConfiguration(), "-h"}, 0, {"usage: qz_host"}},
        {{"--interface.json_port=0"}, 2, {"no configuration: give one with --config+=FILE"}},
        {{"--config+=" + missing, "--interface.json_port=0"},
         2,
         {"cannot read the configuration file '" + missing + "': No such file or directory"}},
    };
    for (const Case& c : cases) {
        Host host(c.arguments, dir.file("host.log"));
        ASSERT_TRUE(host.running());
        EXPECT_EQ(host.wait(), c.status) << c.arguments.front();
        const std::string log = qztest::readFile(dir.file("host.log"));
        for (const std::string& text : c.said) EXPECT_NE(log.find(text), std::string::npos) << log;
        EXPECT_EQ(log.find("BL started"), std::string::npos) << log;
    }
}

TEST(HostStart, UnloadableLibraryExitsWithStatus1) {
    qztest::TempDir dir;
    ::setenv("QZ_BL_LIBRARY", dir.file("no-such-library.so").c_str(), 1);
    Host host({shippedConfiguration()}, dir.file("host.log"));
    ::unsetenv("QZ_BL_LIBRARY");
    ASSERT_TRUE(host.running());
    EXPECT_EQ(host.wait(), 1);
    EXPECT_NE(qztest::readFile(dir.file("host.log")).find("cannot load"), std::string::npos);
}

}  // namespace
