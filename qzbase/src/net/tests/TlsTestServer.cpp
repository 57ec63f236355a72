/*
 * Runs a Python HTTPS server as a child process, tied to the test by two pipes. The child's
 * standard output delivers the port once, and its standard input stays open for as long as the
 * server is wanted. The constructor gets the certificates, spawns the child and blocks until the
 * port line arrives. A failed pipe, spawn or port report records a test failure and leaves the
 * port 0. The destructor ends the child and collects it.
 */
#include "TlsTestServer.h"

#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qztest {

namespace {

const std::string TESTS_DIR = QZ_NET_TESTS_DIR;

// Reads the server's first line ("PORT <n>"); 0 when it does not come.
uint16_t readPort(int fd) {
    std::string line;
    // The line may come in pieces, so chunks are gathered until a newline shows up. Each poll
    // waits up to 15 seconds anew.
    while (line.find('\n') == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 15000) != 1) return 0;
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return 0;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    if (line.compare(0, 5, "PORT ") != 0) return 0;
    // atoi stops at the newline: "PORT 8443\n" gives 8443.
    return static_cast<uint16_t>(std::atoi(line.c_str() + 5));
}

}  // namespace

const std::string& TlsTestServer::certificateDirectory() {
    // The static runs the script on first use only and keeps the directory until the process
    // exits, so the returned reference stays valid.
    static const std::unique_ptr<TempDir> directory = [] {
        std::unique_ptr<TempDir> made(new TempDir);
        const std::string command = "sh '" + TESTS_DIR + "/make_test_certs.sh' '" + made->path() + "'";
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        return made;
    }();
    return directory->path();
}

std::string TlsTestServer::authorityFile() {
    return certificateDirectory() + "/test-ca.pem";
}

TlsTestServer::TlsTestServer(const std::string& certificate, const std::string& serverScript,
                             const std::string& extraArgument) {
    const std::string base = certificateDirectory() + "/" + certificate;
    const std::string script = serverScript.empty() ? TESTS_DIR + "/https_test_server.py" : serverScript;
    const std::string cert = base + ".pem";
    const std::string key = base + ".key";

    int input[2];
    int output[2];
    // With O_CLOEXEC the child loses the parent's pipe ends on exec. If it inherited the write end
    // of its own input, it would never see that input end. The dup2 copies on 0 and 1 do not have
    // the flag and survive.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // An empty extraArgument puts a null there, which simply ends the list one place earlier.
    const char* argv[] = {"python3", script.c_str(), "--cert", cert.c_str(), "--key", key.c_str(),
                          extraArgument.empty() ? nullptr : extraArgument.c_str(), nullptr};
    const int spawned = ::posix_spawnp(&m_Pid, "python3", &actions, nullptr,
                                       const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // Stored before the spawn result is checked, so the destructor closes it after a failed start
    // too.
    m_Input = input[1];
    if (spawned != 0) {
        m_Pid = -1;
        ::close(output[0]);
        // posix_spawnp returns the error number itself, so errno is not used here.
        ADD_FAILURE() << "cannot start python3: " << std::strerror(spawned);
        return;
    }
    m_Port = readPort(output[0]);
    ::close(output[0]);
    EXPECT_NE(0, m_Port) << "the HTTPS test server did not report its port";
}

TlsTestServer::~TlsTestServer() {
    // Closing its input ends the server; the signal covers one that hangs.
    if (m_Input >= 0) ::close(m_Input);
    // kill() with -1 would signal every process this one may signal, so a child that never started
    // must be skipped.
    if (m_Pid > 0) {
        ::kill(m_Pid, SIGTERM);
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
    }
}

std::string TlsTestServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_Port) + path;
}

}  // namespace qztest
