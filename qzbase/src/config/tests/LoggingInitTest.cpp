/*
 * Checks how settings loaded as configuration text shape the process-wide logger. The fixture
 * fills the test's directory into the text, loads it and runs initializeLogging; the tests then
 * inspect Logger, Context and whatever reached a file or callback. Logger, context registry,
 * callbacks and configuration are shared by the whole process, so they are reset around each test.
 * Callbacks and a replacement factory must be in place before initialize, because that is when the
 * back end is chosen.
 */
#include "LoggingSeams.h"
#include "qztest/CaseName.h"
#include "qztest/DltDaemon.h"
#include "config/Configuration.h"
#include "log/Assertion.h"
#include "log/ContextImplementation.h"
#include "log/DltDaemonLogger.h"
#include "log/DltLibraryLogger.h"
#include "log/DltStreamLogger.h"
#include "log/GlobalContextLogging.h"
#include "log/LogCallbackStream.h"
#include "log/LogFileStream.h"
#include "log/LogGlobals.h"
#include "log/Logger.h"
#include "log/LoggerImplementation.h"
#include "log/LoggingInitialization.h"
#include "log/StartupLogger.h"
#include "os/IThread.h"
#include "os/Path.h"
#include "os/ThreadId.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace qz::base::log;
using qz::base::config::Configuration;

// Everything a log callback received, as raw frames.
struct Frames {
    void add(const uint8_t* data, uint32_t length) {
        // add() and contains() take the same lock, so a callback running on another thread can't
        // change the bytes during a search.
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The explicit length keeps zero bytes, which binary frames may contain.
        m_Bytes.append(reinterpret_cast<const char*>(data), length);
        ++m_Count;
    }
    bool contains(const std::string& text) const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Bytes.find(text) != std::string::npos;
    }
    mutable std::mutex m_Mutex;
    std::string m_Bytes;
    size_t m_Count = 0;
};

// Each test starts from an unconfigured process: no logger, no registry, empty configuration.
class LoggingInit : public ::testing::Test {
protected:
    // DLT_PIPE_DIR may come from the caller's environment or from an earlier LoggerKinds case,
    // which sets it.
    void SetUp() override {
        Configuration::clear();
        unsetenv("DLT_PIPE_DIR");
    }
    // shutdownLogging() drops what initialization made, and release() then covers a logger that a
    // test created itself. The callback refers to a test's local Frames and the factory override
    // would affect the next test, so both are removed as well.
    void TearDown() override {
        shutdownLogging();
        Logger::release();
        setMessageLogger(nullptr);
        Logger::unregisterCallback("capture");
        detail::setLoggerFactory(nullptr);
        Configuration::clear();
    }
    // Configuration text with "%DIR%" standing for the test's directory.
    int initialize(std::string text) {
        for (size_t at; (at = text.find("%DIR%")) != std::string::npos;) text.replace(at, 5, m_Dir.path());
        Configuration::loadString(text);
        return initializeLogging("");
    }
    // The callback keeps a reference, so frames must live as long as the logger can write to it.
    // Registering alone routes nothing; the LogCallback setting has to name "capture".
    void captureWith(Frames& frames) {
        Logger::registerCallback("capture", [&frames](const uint8_t* data, uint32_t length) {
            frames.add(data, length);
        });
    }
    static std::shared_ptr<LoggerImplementation> logger() { return Logger::implementation(); }

    qztest::TempDir m_Dir;
};

// NONE stands for a logger that exists but has neither a message logger nor an output stream.
enum class Expect { FILE_WITH_HEADER, FILE_PLAIN, DAEMON, LIBRARY, CALLBACK, NONE };

struct KindCase {
    // May contain blanks and punctuation; the name generator below the table replaces them with
    // underscores.
    const char* what;
    const char* dlt;  // lines of section "DLT"
    Expect expect;
    const char* stderrText;  // expected on standard error, or null
};

QZ_CASE_PRINTS_NAME(KindCase)

class LoggerKinds : public LoggingInit, public ::testing::WithParamInterface<KindCase> {};

TEST_P(LoggerKinds, SelectTheBackEnd) {
    const KindCase& c = GetParam();
    // The DLT library waits at exit for a daemon to take what it buffered: give it one.
    std::unique_ptr<qztest::DltDaemon> daemon;
    // LIBRARY also covers the cases that fall back to the library, so they get a daemon too. Where
    // none is available the case runs without it.
    if (c.expect == Expect::LIBRARY && qztest::DltDaemon::available()) {
        daemon = std::make_unique<qztest::DltDaemon>();
        std::string error;
        ASSERT_TRUE(daemon->start(error)) << error;
        // Set before initialize, which is what brings the library into use.
        setenv("DLT_PIPE_DIR", daemon->directory().c_str(), 1);
    }
    Frames frames;
    captureWith(frames);
    // Capturing ends right after initialization, so that failure messages from the checks below
    // still reach the terminal.
    testing::internal::CaptureStderr();
    ASSERT_EQ(INITIALIZE_OK, initialize(std::string("[DLT]\n") + c.dlt + "\n"));
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.stderrText != nullptr) {
        EXPECT_NE(std::string::npos, err.find(c.stderrText)) << err;
    }
    ASSERT_TRUE(logger());
    const auto messageLogger = logger()->messageLogger();
    const auto stream = logger()->outputStream();
    // This is the line that the switch looks for in the file or in the callback's frames.
    Context("qz::test::Kinds").warn("a line for the back end");
    switch (c.expect) {
    case Expect::FILE_WITH_HEADER:
    case Expect::FILE_PLAIN: {
        ASSERT_TRUE(std::dynamic_pointer_cast<DltStreamLogger>(messageLogger));
        auto file = std::dynamic_pointer_cast<LogFileStream>(stream);
        ASSERT_TRUE(file);
        EXPECT_EQ(m_Dir.file("out.dlt"), file->path());
        const std::string content = qztest::readFile(file->path());
        // A DLT storage header begins with the letters DLT and the byte 0x01. The equality checks
        // both directions: the plain file must not begin that way.
        EXPECT_EQ(c.expect == Expect::FILE_WITH_HEADER, content.compare(0, 4, "DLT\x01") == 0);
        EXPECT_NE(std::string::npos, content.find("a line for the back end"));
        break;
    }
    case Expect::DAEMON: {
        // Hides the outer variable of the same name: this one is the message logger under test,
        // not the helper process.
        auto daemon = std::dynamic_pointer_cast<DltDaemonLogger>(messageLogger);
        ASSERT_TRUE(daemon);
        EXPECT_EQ(m_Dir.file("fifo"), daemon->pipePath());
        break;
    }
    case Expect::LIBRARY:
        EXPECT_TRUE(std::dynamic_pointer_cast<DltLibraryLogger>(messageLogger));
        break;
    case Expect::CALLBACK:
        EXPECT_TRUE(std::dynamic_pointer_cast<LogCallbackStream>(stream));
        EXPECT_TRUE(frames.contains("a line for the back end"));
        // The case's Logger line names this file as well, so its emptiness shows that LogCallback
        // took precedence.
        EXPECT_TRUE(qztest::readFile(m_Dir.file("out.dlt")).empty()) << "Logger is not read";
        break;
    case Expect::NONE:
        EXPECT_FALSE(messageLogger);
        EXPECT_FALSE(stream);
        break;
    }
    // The callback is registered in every case, so its silence here shows that lines reach it just
    // when LogCallback selects it.
    if (c.expect != Expect::CALLBACK) {
        EXPECT_FALSE(frames.contains("a line for the back end"));
    }
}

// The kind word ignores case, and an unknown kind falls back to the library with a note on
// standard error. A tab doesn't separate words, so "file" with a tab and a path is one unknown
// word and takes that fallback. A key without words behaves like a missing key. LogCallback is
// looked up by registered name; a number matches none, is reported, and leaves the choice to
// Logger.
INSTANTIATE_TEST_SUITE_P(
    Dlt, LoggerKinds,
    ::testing::Values(
        KindCase{"file", "Logger = file %DIR%/out.dlt", Expect::FILE_WITH_HEADER, nullptr},
        KindCase{"file in capitals", "Logger = FILE %DIR%/out.dlt", Expect::FILE_WITH_HEADER, nullptr},
        KindCase{"file without storage header", "Logger = file %DIR%/out.dlt  false",
                 Expect::FILE_PLAIN, nullptr},
        KindCase{"words apart by a tab are one word", "Logger = file\t%DIR%/out.dlt", Expect::LIBRARY,
                 "given logger target not legal, use implicit the genivi dlt library as fallback\n"},
        KindCase{"daemon", "Logger = daemon %DIR%/fifo", Expect::DAEMON, nullptr},
        KindCase{"genivi", "Logger = Genivi", Expect::LIBRARY, nullptr},
        KindCase{"unknown kind", "Logger = syslog", Expect::LIBRARY,
                 "given logger target not legal, use implicit the genivi dlt library as fallback\n"},
        KindCase{"key without words", "Logger =", Expect::NONE, nullptr},
        KindCase{"no key", "Application = QZ", Expect::NONE, nullptr},
        KindCase{"server (not in this build)", "Logger = server 3490 true", Expect::NONE, nullptr},
        KindCase{"client (not in this build)", "Logger = client 127.0.0.1:3490", Expect::NONE, nullptr},
        KindCase{"ipc-client (not in this build)", "Logger = ipc-client localhost:3491",
                 Expect::NONE, nullptr},
        KindCase{"callback wins over Logger", "LogCallback = capture\nLogger = file %DIR%/out.dlt",
                 Expect::CALLBACK, nullptr},
        KindCase{"an address is never called", "LogCallback = 4198400\nLogger = file %DIR%/out.dlt",
                 Expect::FILE_WITH_HEADER, "LogCallback '4198400' names no registered log callback"}),
    [](const ::testing::TestParamInfo<KindCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            // The cast matters because isalnum is undefined for negative char values.
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Each setting gets a value that differs from the defaults, so a match shows that it was read. The
// second Context line uses "+=" and so keeps the guidance pattern from the first.
TEST_F(LoggingInit, SectionValuesReachTheLogger) {
    ASSERT_EQ(INITIALIZE_OK, initialize("[DLT]\nECU = ECU9\nApplication = QZBL\nOutput = 0x50F\n"
                                        "ContainerSize = 2048\nBuffer = 77\n"
                                        "Context = qz::guidance::.* 1f\nContext += qz::map::.*\n"));
    EXPECT_EQ("ECU9", getEcuId());
    EXPECT_EQ("QZBL", getApplicationName());
    EXPECT_EQ(0x50Fu, getOutputMask());
    EXPECT_EQ(2048u, Context::getLogContainerMaxSize());
    EXPECT_EQ(77u, logger()->queueCapacity());
    Context guidance("qz::guidance::Route");
    // The 1f after the pattern is read as hexadecimal. Masking leaves just the enable bits, so
    // other flags can't disturb the comparison.
    EXPECT_EQ(0x1fu, guidance.implementation().flags() & ENABLE_MASK_BITS);
}

// Two rules meet here. Text that can't be used as a size gives the default: 65536 and "lots" both
// give 10024. A size that is readable but out of bounds is held at a limit: 65535 becomes 60000
// and 0 becomes 256. Buffer = 0 selects DEFAULT_QUEUE_CAPACITY, and 99999999 is held at
// MAX_QUEUE_CAPACITY.
TEST_F(LoggingInit, UnworkableSizesFallBackOrAreHeld) {
    struct Case {
        const char* lines;
        unsigned container;
        uint32_t buffer;
    } cases[] = {
        {"", 10024, 10000},
        {"ContainerSize = 65536\nBuffer = 0", 10024, LoggerImplementation::DEFAULT_QUEUE_CAPACITY},
        {"ContainerSize = 0\nBuffer = 99999999", 256, LoggerImplementation::MAX_QUEUE_CAPACITY},
        {"ContainerSize = 65535\nBuffer = 1", 60000, 1},
        {"ContainerSize = lots\nBuffer = -1", 10024, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ASSERT_EQ(INITIALIZE_OK, initialize(std::string("[DLT]\n") + c.lines + "\n"));
        EXPECT_EQ(c.container, Context::getLogContainerMaxSize());
        EXPECT_EQ(c.buffer, logger()->queueCapacity());
        // A second initializeLogging() in a configured process is ignored, so each case is put
        // back to an unconfigured start by hand.
        TearDown();
        SetUp();
    }
}

// The words are matched without regard to case: all and true give 2, none and false give 0. An
// unknown word such as "sometimes" gives 1, the same as a missing key.
TEST_F(LoggingInit, AssertionSettings) {
    struct Case {
        const char* lines;
        int debugAssertions;
        bool callStack;
    } cases[] = {
        {"", 1, false},
        {"DebugAssertions = ALL", 2, false},
        {"DebugAssertions = true", 2, false},
        {"DebugAssertions = None", 0, false},
        {"DebugAssertions = FALSE", 0, false},
        {"DebugAssertions = sometimes\nDumpCallStackOnAssertion = yes", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        initialize(std::string("[DLT]\n") + c.lines + "\n");
        EXPECT_EQ(c.debugAssertions, debugAssertions());
        EXPECT_EQ(c.callStack, isDumpCallStackOnAssertion());
        // As above, the next case would otherwise keep the logger of this one.
        TearDown();
        SetUp();
    }
}

TEST_F(LoggingInit, FailedLoggerCreationIsReportedNotExited) {
    // An empty pointer plays the part of a failed creation. It has to be installed before
    // initialize, and TearDown removes it.
    detail::setLoggerFactory([] { return std::shared_ptr<LoggerImplementation>(); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(INITIALIZE_NO_LOGGER, initialize("[DLT]\nLogger = file %DIR%/out.dlt\n"));
    // Compared in full, so further output on standard error would fail the test too.
    EXPECT_EQ("can't create logger with given DLT configuration\n",
              testing::internal::GetCapturedStderr());
    EXPECT_FALSE(logger());
}

TEST_F(LoggingInit, SecondCallIsIgnoredButStillPrints) {
    Frames frames;
    captureWith(frames);
    ASSERT_EQ(INITIALIZE_OK,
              initialize("[DLT]\nLogCallback = capture\nOutput = 0x400\n"
                         "[https]\nproxy_password = hunter2\napi_token = abc123secret\nhost = example\n"));
    // Checked before the second call, so that a version line found later must come from that call.
    EXPECT_FALSE(frames.contains("VERSION ["));
    // Adds to the first configuration instead of replacing it: the https keys loaded earlier must
    // still turn up in the dump.
    Configuration::loadString("[main]\nPrintVersion = true\n[DLT]\nPrintConfig = on\n");
    EXPECT_EQ(INITIALIZE_OK, initializeLogging(""));
    EXPECT_TRUE(frames.contains("initializeLogging() ignored, already initilized (fully)"));
    EXPECT_TRUE(frames.contains("VERSION [1/"));
    EXPECT_TRUE(frames.contains("LIBRARY: qz_logging | "));
    EXPECT_TRUE(frames.contains("LIBRARY: qzbase | "));
    // The configuration's dump: keys and ordinary values, never a secret value.
    EXPECT_TRUE(frames.contains("https.host = {\"example\"}"));
    EXPECT_TRUE(frames.contains("https.proxy_password = ***"));
    EXPECT_FALSE(frames.contains("hunter2"));
    EXPECT_FALSE(frames.contains("abc123secret"));
}

TEST_F(LoggingInit, HostRegistryWithoutStartupQueueIsLeftAlone) {
    // The start-up queue belongs to the process, so an earlier test may have started one, and then
    // this situation can't be set up.
    if (getCurrentMessageLogger(false)) GTEST_SKIP() << "this process already has a start-up queue";
    auto host = std::make_shared<GlobalContextLogging>();
    // The host keeps the loader's timing records off, so loading the settings below writes no
    // line and so starts no queue.
    host->setPatternMask("qz::base::config::ConfigurationImpl::Loader::KPI", 0);
    Context::setContextLogging(host);
    // Succeeds although no logger is made, so INITIALIZE_OK alone doesn't prove that a logger
    // exists.
    EXPECT_EQ(INITIALIZE_OK, initialize("[DLT]\nLogger = file %DIR%/out.dlt\n"));
    EXPECT_FALSE(logger()) << "the host's logging stays in charge";
    // The test set this registry, so it also takes it away; shutdownLogging() drops just what
    // initialization made.
    Context::setContextLogging(nullptr);
}

TEST_F(LoggingInit, ArgumentsNameTheThreadAndConnectTheOsHooks) {
    const std::string temp = m_Dir.file("tmp");
    // The part before the dot names the section, so this sets Logger in section DLT. Held in a
    // std::string because argv needs writable characters.
    std::string logger = "--DLT.Logger=file " + m_Dir.file("args.dlt");
    std::string pathTemp = "--path_temp=" + temp;
    // Expected back as the thread's name. Its 13 characters stay within the 15 that Linux allows,
    // so it can be compared uncut.
    char program[] = "qz_pellium_bl";
    char* argv[] = {program, &logger[0], &pathTemp[0]};
    ASSERT_EQ(INITIALIZE_OK, initializeLoggingWithArguments(3, argv, ""));
    std::string name;
    EXPECT_TRUE(qz::base::os::IThread::getThreadName(qz::base::os::currentThreadHandle(), name));
    EXPECT_EQ("qz_pellium_bl", name);
    // Shows that path_temp, given without a section, reached the path functions.
    EXPECT_EQ(temp, qz::base::os::Path::tempDirectory());
    EXPECT_TRUE(std::dynamic_pointer_cast<LogFileStream>(Logger::implementation()->outputStream()));

    // The thread-name record goes to the log as a protobuf message.
    qz::base::os::IThread::registerThread(0x1234, "worker-x");
    EXPECT_NE(std::string::npos, qztest::readFile(m_Dir.file("args.dlt")).find("worker-x"));
}

TEST_F(LoggingInit, ExitHookDropsOnlyWhatItMade) {
    ASSERT_EQ(INITIALIZE_OK, initialize("[DLT]\nLogger = file %DIR%/out.dlt\n"));
    ASSERT_TRUE(logger());
    shutdownLogging();
    EXPECT_FALSE(logger());
    EXPECT_FALSE(Context::getContextLogging());
    shutdownLogging();  // a second run does nothing

    // A logger the host made is not the hook's to drop.
    ASSERT_TRUE(Logger::create("HOST", "", "ECU1", {}, 0, 10024, 100, true, false));
    // Initialization finds the host's logger and keeps it, so the shutdown that follows has none
    // of its own to drop.
    EXPECT_EQ(INITIALIZE_OK, initialize("[DLT]\n"));
    shutdownLogging();
    EXPECT_TRUE(logger());
}

// Without a logger the calls report false, zero or null instead of failing, and addFileStream()
// leaves no file behind.
TEST_F(LoggingInit, ForwardersDoNothingWithoutLogger) {
    EXPECT_FALSE(Logger::addFileStream(m_Dir.file("x.dlt"), true));
    EXPECT_FALSE(Logger::useDltDaemon(""));
    EXPECT_FALSE(Logger::setCallback([](const uint8_t*, uint32_t) {}));
    EXPECT_FALSE(Logger::ensureStarted());
    EXPECT_FALSE(Logger::isReady());
    EXPECT_EQ(0u, Logger::queuedCount());
    EXPECT_FALSE(Logger::currentMessageLogger());
    EXPECT_TRUE(qztest::readFile(m_Dir.file("x.dlt")).empty());

    ASSERT_TRUE(Logger::create("A", "", "E", {}, 0, 1024, 10, true, false));
    const auto first = Logger::implementation();
    // Returns true although it creates nothing: true means that a logger exists, not that this
    // call made it.
    EXPECT_TRUE(Logger::create("B", "", "E", {}, 0, 1024, 10, true, false));
    EXPECT_EQ(first, Logger::implementation()) << "a second create changes nothing";
}

}  // namespace
