/*
 * Runs the daemon logger against a DLT daemon and checks the lines a client gets back. The fixture
 * starts a daemon, sets the process-wide identifiers and points DLT_PIPE_DIR at the daemon's
 * directory, so that a logger built with an empty path finds its FIFO. The tests then log, wait
 * until enough lines for the application have arrived, and compare them in sending order.
 */
#include "qztest/DltDaemon.h"
#include "LoggerTestSupport.h"
#include "log/DltDaemonLogger.h"
#include "tests/LoggerTestMessages.pb.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace qz::base::log;

class DltDaemonEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qztest::DltDaemon::available()) GTEST_SKIP() << "DLT daemon or tools missing";
        std::string error;
        ASSERT_TRUE(m_Daemon.start(error)) << error;
        setEcuId("ECU1");
        setApplicationName("QZAP");
        // 0xD0F less 0x100 leaves 0xC0F, which keeps the announce bit 0x400; without that bit the
        // logger does not open the FIFO.
        setOutputMask(0xD0F & ~0x100u);
        Context::setLogContainerMaxSize(10024);
        // Set after the start, when the daemon's directory is known, and before a test builds its
        // logger.
        setenv("DLT_PIPE_DIR", m_Daemon.directory().c_str(), 1);
    }
    void TearDown() override { unsetenv("DLT_PIPE_DIR"); }

    qztest::DltDaemon m_Daemon;
};

TEST_F(DltDaemonEndToEnd, ClientSeesApplicationContextLevelAndText) {
    DltDaemonLogger logger("");
    ASSERT_EQ(m_Daemon.fifo(), logger.pipePath());
    ASSERT_TRUE(logger.isOpen());
    auto anchor = std::make_shared<Anchor>("qz::test::Daemon", "TST1");
    NDltTender::DltTender tender;
    tender.set_pid(1);
    struct Case {
        int level;
        const char* name;
    } cases[] = {{LEVEL_FATAL, "fatal"}, {LEVEL_ERROR, "error"}, {LEVEL_WARN, "warn"},
                 {LEVEL_INFO, "info"},   {LEVEL_DEBUG, "debug"}, {LEVEL_VERBOSE, "verbose"}};
    for (const Case& c : cases) {
        logger.logText(anchor, std::string("line at ") + c.name, "", c.level, 0, tender);
    }
    logger.contextMessage(anchor, 0xD0F, "announced", 0, tender);

    const auto lines = m_Daemon.waitFor("QZAP", [](const std::vector<std::string>& got) {
        return got.size() >= 7;
    });
    ASSERT_EQ(7u, lines.size()) << m_Daemon.lines();
    for (size_t i = 0; i < 6; ++i) {
        const std::string expected = std::string(" ECU1 QZAP TST1 log ") + cases[i].name +
                                     " V 3 [line at " + cases[i].name + " ";
        EXPECT_NE(std::string::npos, lines[i].find(expected)) << lines[i];
    }
    // The announcement goes out under CTXT and carries the context's own id as an argument; 3343
    // is 0xD0F in decimal.
    EXPECT_NE(std::string::npos,
              lines[6].find(" ECU1 QZAP CTXT log info V 6 [qz::test::Daemon TST1 3343 announced "))
        << lines[6];
    EXPECT_EQ(0u, logger.droppedCount());
}

TEST_F(DltDaemonEndToEnd, LongMessagesArriveInWholeParts) {
    DltDaemonLogger logger("");
    ASSERT_TRUE(logger.isOpen());
    auto anchor = std::make_shared<Anchor>("qz::test::Daemon", "TST2");
    NLoggerTest::Blob blob;
    std::mt19937 random(11);
    std::string data(9000, '\0');
    for (char& c : data) c = char(random());  // incompressible: travels in parts
    blob.set_data(data);
    logger.logMessage(anchor, LEVEL_DEBUG, blob, NDltTender::DltTender());
    logger.logText(anchor, std::string(6000, 'w'), "", LEVEL_INFO, 0, NDltTender::DltTender());

    // Rounds up: the 9000 data bytes serialise to 9003, so a part size of 3500 would give (9003 +
    // 3499) / 3500 = 3 parts. The long text adds one line, since it is shortened and not split.
    const size_t parts = (blob.ByteSizeLong() + logger.partSize() - 1) / logger.partSize();
    const auto lines = m_Daemon.waitFor("QZAP", [&](const std::vector<std::string>& got) {
        return got.size() >= parts + 1;
    });
    ASSERT_EQ(parts + 1, lines.size()) << m_Daemon.lines();
    for (size_t i = 0; i < parts; ++i) {
        EXPECT_NE(std::string::npos, lines[i].find(" QZAP TST2 log debug V 5 [")) << lines[i];
    }
    EXPECT_NE(std::string::npos, lines[parts].find(" QZAP TST2 log info V 3 [www")) << lines[parts];
    EXPECT_EQ(0u, logger.droppedCount());
}

}  // namespace
