// An outside check: Debian's python3-websockets talks to the server.

#include "TestSupport.h"

#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

// Starts the server on a free port, runs a Python script against it as a child process and judges
// the run by the script's exit status, skipping where the interpreter or its module is missing.
const char* const PYTHON = "/usr/bin/python3";

bool havePythonWebsockets() {
    if (::access(PYTHON, X_OK) != 0) return false;
    const std::string command = std::string(PYTHON) + " -c 'import websockets' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(PythonPeer, TalksToTheServerAndSeesTheProtocolsForms) {
    if (!havePythonWebsockets()) GTEST_SKIP() << "python3-websockets is not installed";
    ServedTask served(freePort());
    served.start();
    // The script's stderr joins the pipe, so a Python traceback shows up in the failure message
    // below.
    const std::string command = std::string(PYTHON) + " " + qztest::testData("python_peer.py") +
                                " " + std::to_string(served.port()) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
    // Reached only after end of file: a child still writing could otherwise block on a full pipe
    // or die of SIGPIPE.
    const int status = ::pclose(pipe);
    // A script killed by a signal has no exit status, hence WIFEXITED first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_TRUE(served.waitConnections(0));
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
