#pragma once

// A real DLT daemon for one test: its own directory, configuration and TCP port, with
// dlt-receive storing everything the daemon forwards into a DLT file, which the DLT library's
// own file reader reads back. The process under test reaches the daemon through DLT_PIPE_DIR,
// so the fixture must start before the first call into the DLT library.

#include "log/ExtendedHeader.h"
#include "qztest/TempDir.h"

#include <dlt/dlt_common.h>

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
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qztest {

// One message as the daemon forwarded it.
struct DltReceived {
    std::string m_ApplicationId;
    std::string m_ContextId;
    int m_Level = 0;
    bool m_IsLog = false;
    std::vector<std::shared_ptr<qz::base::log::Argument>> m_Arguments;

    std::string text(size_t i) const {
        return i < m_Arguments.size() ? m_Arguments[i]->toText() : std::string();
    }
    std::string bytes(size_t i) const {
        if (i >= m_Arguments.size()) return std::string();
        const auto& data = m_Arguments[i]->m_Data;
        return std::string(data.begin(), data.end());
    }
    uint32_t typeInfo(size_t i) const {
        auto* argument =
            i < m_Arguments.size()
                ? dynamic_cast<const qz::base::log::StaticArgument*>(m_Arguments[i].get())
                : nullptr;
        return argument != nullptr ? argument->typeInfo() : 0;
    }
};

class DltDaemonFixture {
public:
    static constexpr const char* DAEMON = "/usr/bin/dlt-daemon";
    static constexpr const char* RECEIVER = "/usr/bin/dlt-receive";

    static bool available() { return access(DAEMON, X_OK) == 0 && access(RECEIVER, X_OK) == 0; }

    ~DltDaemonFixture() {
        stop(m_Receiver);
        stop(m_Daemon);
    }

    // Starts daemon and (unless told otherwise) receiver and points the DLT library of this
    // process at them.
    bool start(std::string& error, bool withReceiver = true) {
        m_Port = freePort();
        if (m_Port == 0) {
            error = "no free TCP port";
            return false;
        }
        const std::string config = m_Dir.write(
            "dlt.conf", "SendContextRegistration = 1\nECUId = ECU1\nLoggingMode = 2\n"
                        "LoggingLevel = 6\nLoggingFilename = " + m_Dir.file("daemon-own.log") +
                            "\nTimeOutOnSend = 4\nRingbufferMinSize = 500000\n"
                            "RingbufferMaxSize = 10000000\nRingbufferStepSize = 500000\n"
                            "ControlSocketPath = " + m_Dir.file("dlt-ctrl.sock") + "\n");
        const std::string port = std::to_string(m_Port);
        m_Daemon = spawn({DAEMON, "-c", config, "-t", m_Dir.path(), "-p", port},
                         m_Dir.file("daemon.out"));
        if (m_Daemon <= 0 || !waitUntil([&] { return isFifo(m_Dir.file("dlt")) && accepts(); })) {
            error = "dlt-daemon did not come up; see " + m_Dir.file("daemon.out");
            return false;
        }
        if (withReceiver) {
            m_Receiver = spawn({RECEIVER, "-o", output(), "-p", port, "127.0.0.1"},
                               m_Dir.file("receiver.out"));
        }
        if (withReceiver && m_Receiver <= 0) {
            error = "dlt-receive did not start";
            return false;
        }
        setenv("DLT_PIPE_DIR", m_Dir.path().c_str(), 1);
        setenv("DLT_DAEMON_TCP_PORT", port.c_str(), 1);
        return true;
    }

    std::string output() const { return m_Dir.file("received.dlt"); }

    // Log messages received so far from the given application.
    std::vector<DltReceived> received(const std::string& application) const {
        std::vector<DltReceived> out;
        DltFile file;
        if (dlt_file_init(&file, 0) < 0) return out;
        struct stat info {};
        if (stat(output().c_str(), &info) == 0 && info.st_size > 0 &&
            dlt_file_open(&file, output().c_str(), 0) >= 0) {
            while (dlt_file_read(&file, 0) >= DLT_RETURN_OK) {
            }
            for (int i = 0; i < file.counter; ++i) {
                if (dlt_file_message(&file, i, 0) < DLT_RETURN_OK) continue;
                DltMessage& msg = file.msg;
                if (msg.extendedheader == nullptr) continue;
                DltReceived message;
                message.m_ApplicationId = id(msg.extendedheader->apid);
                if (message.m_ApplicationId != application) continue;
                message.m_ContextId = id(msg.extendedheader->ctid);
                const uint8_t msin = msg.extendedheader->msin;
                message.m_IsLog = ((msin >> 1) & 0x7) == DLT_TYPE_LOG;
                message.m_Level = (msin >> 4) & 0xF;
                qz::base::log::ExtendedHeader header;
                header.m_MessageInfo = msin;
                header.m_ArgumentCount = msg.extendedheader->noar;
                std::istringstream payload(
                    std::string(reinterpret_cast<const char*>(msg.databuffer), size_t(msg.datasize)));
                header.readArguments(0, uint32_t(msg.datasize), msg.standardheader->htyp, payload);
                message.m_Arguments = header.m_Arguments;
                out.push_back(std::move(message));
            }
        }
        dlt_file_free(&file, 0);
        return out;
    }

    // Waits (at most 20 s) until the messages received from application satisfy done.
    std::vector<DltReceived> waitFor(const std::string& application,
                                     const std::function<bool(const std::vector<DltReceived>&)>& done) const {
        std::vector<DltReceived> messages;
        waitUntil([&] {
            messages = received(application);
            return done(messages);
        }, std::chrono::seconds(20));
        return messages;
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
    static std::string id(const char* raw) { return std::string(raw, strnlen(raw, 4)); }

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

    static uint16_t freePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        uint16_t port = 0;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        close(fd);
        return port;
    }

    static pid_t spawn(const std::vector<std::string>& arguments, const std::string& log) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
        if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                       std::chrono::seconds(5))) {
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
