#pragma once

// A real dlt-daemon for one test: its own directory (and so its own FIFO "<dir>/dlt"),
// configuration, control socket and TCP port, with dlt-receive storing what the daemon forwards
// into a DLT file. lines() reads that file back with Debian's dlt-convert, one text line per
// message: "<index> <date> <time> <timestamp> <counter> <ECU> <APID> <CTID> log <level> V <n>
// [<arguments>]"; qztest/DltMessages.h reads it with the DLT library's own file reader.

#include "qztest/TempDir.h"

#include "qztest/Loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qztest {

// dlt-convert's text of a DLT file, one line per message; empty while the file is missing or empty.
inline std::string dltConvert(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || info.st_size == 0) return std::string();
    std::string out;
    FILE* pipe = popen(("/usr/bin/dlt-convert -a '" + path + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

class DltDaemon {
public:
    static constexpr const char* DAEMON = "/usr/bin/dlt-daemon";
    static constexpr const char* RECEIVER = "/usr/bin/dlt-receive";
    static constexpr const char* CONVERT = "/usr/bin/dlt-convert";

    // What a test wants beyond the common set-up.
    struct Setup {
        std::string extraConfig;      // further dlt.conf lines, each ending in "\n"
        bool waitForReceiver = true;  // start() returns once the daemon greeted dlt-receive
    };

    // Daemon, receiver and converter are all there.
    static bool available() {
        return access(DAEMON, X_OK) == 0 && access(RECEIVER, X_OK) == 0 &&
               access(CONVERT, X_OK) == 0;
    }

    DltDaemon() = default;
    DltDaemon(const DltDaemon&) = delete;
    DltDaemon& operator=(const DltDaemon&) = delete;
    ~DltDaemon() {
        stop(m_Receiver);
        stop(m_Daemon);
    }

    // Starts the daemon and, when asked, the receiver.
    bool start(std::string& error, bool withReceiver = true) { return start(error, Setup(), withReceiver); }

    bool start(std::string& error, const Setup& setup, bool withReceiver) {
        // A port found free can be taken by another test's daemon before this one binds it;
        // that daemon then answers in its place, so the start counts only once this daemon
        // says it listens, and a daemon that gave up on its port is started on another.
        for (int attempt = 0; attempt < 5 && m_Daemon <= 0; ++attempt) {
            if (!startDaemon(error, setup)) return false;
        }
        if (m_Daemon <= 0) {
            error = "dlt-daemon found no port to listen on; see " + m_Dir.file("daemon-own.log");
            return false;
        }
        const std::string port = std::to_string(m_Port);
        if (!withReceiver) return true;
        m_Receiver = spawn({RECEIVER, "-o", output(), "-p", port, "127.0.0.1"}, "receiver.out");
        if (m_Receiver <= 0) {
            error = "dlt-receive did not start; see " + m_Dir.file("receiver.out");
            return false;
        }
        // The daemon greets every new client with a message of its own.
        if (setup.waitForReceiver &&
            !waitUntil([&] { return lines().find("New client connection") != std::string::npos; })) {
            error = "dlt-receive did not connect; see " + m_Dir.file("receiver.out");
            return false;
        }
        return true;
    }

    // Points the DLT library of this process at the daemon (it reads these at its first call).
    void exportToLibrary() const {
        setenv("DLT_PIPE_DIR", m_Dir.path().c_str(), 1);
        setenv("DLT_DAEMON_TCP_PORT", std::to_string(m_Port).c_str(), 1);
    }

    const std::string& directory() const { return m_Dir.path(); }
    std::string fifo() const { return m_Dir.file("dlt"); }
    std::string output() const { return m_Dir.file("received.dlt"); }

    // dlt-convert's text of everything received so far.
    std::string lines() const { return dltConvert(output()); }

    // The received lines of one application id.
    std::vector<std::string> linesOf(const std::string& application) const {
        std::vector<std::string> out;
        std::istringstream in(lines());
        const std::string key = " " + application + " ";
        for (std::string line; std::getline(in, line);) {
            if (line.find(key) != std::string::npos) out.push_back(line);
        }
        return out;
    }

    // Waits (at most 20 s) until the application's lines satisfy done.
    std::vector<std::string> waitFor(const std::string& application,
                                     const std::function<bool(const std::vector<std::string>&)>& done) const {
        std::vector<std::string> got;
        waitUntil([&] {
            got = linesOf(application);
            return done(got);
        }, std::chrono::seconds(20));
        return got;
    }

    static bool waitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

private:
    // One daemon on a fresh port: false with the error when it does not come up, true with
    // m_Daemon cleared when it ended because its port was taken.
    bool startDaemon(std::string& error, const Setup& setup) {
        m_Port = freePort();
        if (m_Port == 0) {
            error = "no free TCP port";
            return false;
        }
        const std::string ownLog = m_Dir.file("daemon-own.log");
        ::unlink(ownLog.c_str());
        const std::string config = m_Dir.write(
            "dlt.conf", "ECUId = ECU1\nLoggingMode = 2\nLoggingLevel = 6\nLoggingFilename = " +
                            ownLog + "\nControlSocketPath = " + m_Dir.file("ctrl.sock") +
                            "\nPersistanceStoragePath = " + m_Dir.path() + "\nUDPConnectionSetup = 0\n" +
                            setup.extraConfig);
        const std::string port = std::to_string(m_Port);
        m_Daemon = spawn({DAEMON, "-c", config, "-t", m_Dir.path(), "-p", port}, "daemon.out");
        if (m_Daemon <= 0) {
            error = "dlt-daemon did not start";
            return false;
        }
        const std::string listening = "Listening on ip 0.0.0.0 and port: " + port;
        bool ended = false;
        const bool up = waitUntil([&] {
            int status = 0;
            if (waitpid(m_Daemon, &status, WNOHANG) == m_Daemon) ended = true;
            return ended || (readFile(ownLog).find(listening) != std::string::npos && isFifo(fifo()) &&
                             accepts());
        });
        if (ended) {
            m_Daemon = -1;
            return true;
        }
        if (!up) {
            error = "dlt-daemon did not come up; see " + m_Dir.file("daemon.out") + " and " + ownLog;
            return false;
        }
        return true;
    }

    static std::string readFile(const std::string& path) {
        std::string text;
        FILE* file = std::fopen(path.c_str(), "r");
        if (file == nullptr) return text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        std::fclose(file);
        return text;
    }

    static bool isFifo(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

    bool accepts() const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_Port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        close(fd);
        return ok;
    }

    // Starts a program with standard output and error going to a file of the directory.
    pid_t spawn(const std::vector<std::string>& arguments, const std::string& log) const {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string path = m_Dir.file(log);
        posix_spawn_file_actions_addopen(&actions, 1, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return result == 0 ? pid : -1;
    }

    static void stop(pid_t pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(5))) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }

    TempDir m_Dir;
    uint16_t m_Port = 0;
    pid_t m_Daemon = -1;
    pid_t m_Receiver = -1;
};

}  // namespace qztest
