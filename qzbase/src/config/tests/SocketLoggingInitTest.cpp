// Logging initialisation with the socket and IPC log outputs installed: the "server", "client"
// and "ipc-client" kinds of section "DLT" key "Logger", and key "Logger-IPC-Server".

#include "config/Configuration.h"
#include "log/IPCLogClient.h"
#include "log/IPCLogServer.h"
#include "log/LogGlobals.h"
#include "log/LogSocketClient.h"
#include "log/LogSocketServer.h"
#include "log/Logger.h"
#include "log/LoggerImplementation.h"
#include "log/LoggingInitialization.h"
#include "log/SocketLogOutputs.h"
#include "net/SocketStreamServer.h"

#include "TcpTestPeer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace qz::base::log;
using qz::base::config::Configuration;
using qz::base::os::SocketServerAdapter;

class SocketLoggingInit : public ::testing::Test {
protected:
    void SetUp() override {
        Configuration::clear();
        installSocketLogOutputs();
    }
    void TearDown() override {
        shutdownLogging();
        Logger::release();
        setMessageLogger(nullptr);
        Configuration::clear();
        ISocketLogOutputs::install(nullptr);
    }
    // Configuration text with "%PORT%" standing for the port of the test's peer.
    static int initialize(std::string text, uint16_t port) {
        for (size_t at; (at = text.find("%PORT%")) != std::string::npos;) {
            text.replace(at, 6, std::to_string(port));
        }
        Configuration::loadString(text);
        return initializeLogging("");
    }
    static std::shared_ptr<ILogStream> output() { return Logger::implementation()->outputStream(); }
};

TEST_F(SocketLoggingInit, LoggerKindsSelectTheSocketAndIpcOutputs) {
    struct Case {
        const char* what;
        const char* config;
        std::function<bool(const std::shared_ptr<ILogStream>&)> isExpected;
    } cases[] = {
        {"server", "[DLT]\nLogger = server 0 true\n",
         [](const std::shared_ptr<ILogStream>& s) { return bool(std::dynamic_pointer_cast<LogSocketServer>(s)); }},
        {"client", "[DLT]\nLogger = CLIENT 127.0.0.1:%PORT%\n",
         [](const std::shared_ptr<ILogStream>& s) { return bool(std::dynamic_pointer_cast<LogSocketClient>(s)); }},
        {"ipc-client", "[DLT]\nLogger = ipc-client 127.0.0.1:%PORT%\n",
         [](const std::shared_ptr<ILogStream>& s) { return bool(std::dynamic_pointer_cast<IPCLogClient>(s)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qztest::TestListener peer;
        ASSERT_EQ(INITIALIZE_OK, initialize(c.config, peer.port()));
        EXPECT_TRUE(c.isExpected(output()));
        EXPECT_FALSE(Logger::implementation()->ipcLogServer());
        TearDown();
        SetUp();
    }
}

TEST_F(SocketLoggingInit, ClientKindDeliversLinesToItsPeer) {
    qztest::TestListener peer;
    ASSERT_EQ(INITIALIZE_OK, initialize("[DLT]\nLogger = client 127.0.0.1:%PORT%\n", peer.port()));
    qztest::Fd connection = peer.accept();
    ASSERT_TRUE(connection.valid());
    ASSERT_TRUE(qztest::eventually([] { return Logger::isReady(); }));
    ContextStandard context("qz::test::ToThePeer");
    context.warn("a line for the peer");
    std::string received;
    EXPECT_TRUE(qztest::eventually([&] {
        received += qztest::readUntilQuiet(connection.get(), std::chrono::milliseconds(10));
        return received.find("a line for the peer") != std::string::npos;
    }));
}

TEST_F(SocketLoggingInit, IpcServerKeyStartsALoopbackOnlyServerUnlessRemotePeersAreAllowed) {
    struct Case {
        const char* config;
        bool remoteServed;
    } cases[] = {
        {"[DLT]\nLogger = file /dev/null\nLogger-IPC-Server = 0\n", false},
        {"[DLT]\nLogger-IPC-Server = 0\nLogger-IPC-Server-AllowRemote = yes\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_EQ(INITIALIZE_OK, initialize(c.config, 0));
        const std::shared_ptr<LoggerImplementation> logger = Logger::implementation();
        ASSERT_TRUE(logger->ipcLogServer());
        ASSERT_TRUE(logger->socketStreamServer());

        // A peer of another host, as the adapter would report it.
        class Remote : public SocketServerAdapter::Connection {
        public:
            int getClientId() const override { return 77; }
            std::string getRemoteAddress() const override { return "198.51.100.4"; }
            bool isLoopbackPeer() const override { return false; }
        };
        logger->socketStreamServer()->onClientConnected(77, std::make_shared<Remote>());
        EXPECT_EQ(c.remoteServed ? 1u : 0u, logger->ipcLogServer()->clientCount());
        logger->socketStreamServer()->onClientDisconnected(77);

        // A peer on this host is served either way.
        qztest::Fd local = qztest::connectTo(logger->socketStreamServer()->getAdapter()->getPort());
        ASSERT_TRUE(local.valid());
        EXPECT_TRUE(qztest::eventually([&] { return logger->ipcLogServer()->clientCount() == 1; }));
        TearDown();
        SetUp();
    }
}

}  // namespace
