#include "log/LoggingInitialization.h"

#include "ThreadName.pb.h"
#include "config/Configuration.h"
#include "config/ConfigurationImpl.h"
#include "log/Assertion.h"
#include "log/Context.h"
#include "log/DltLibraryLogger.h"
#include "log/LogGlobals.h"
#include "log/Logger.h"
#include "log/StartupLogger.h"
#include "os/IThread.h"
#include "os/Path.h"
#include "os/ThreadId.h"
#include "strings/StringUtils.h"
#include "version/Tag.h"

#include <boost/make_shared.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qz {
namespace base {
namespace log {

namespace {

const version::Tag g_LoggingTag(version::Tag::Record(version::Tag::LIBRARY, "qz_logging",
                                                     version::buildRevision(),
                                                     version::buildBranch()));

std::atomic<bool> g_LoggerMadeHere{false};
std::atomic<bool> g_ExitHookRegistered{false};
std::atomic<int> g_DebugAssertions{1};

const Context& helperContext() {
    static const ContextStandard context("qz::base::log::LogHelper");
    return context;
}

void registerExitHook() {
    bool expected = false;
    if (g_ExitHookRegistered.compare_exchange_strong(expected, true)) std::atexit(shutdownLogging);
}

// The hooks the OS layer leaves to the logging library.
void connectOsHooks() {
    auto threads = std::make_shared<ContextStandard>("qz::base::os::IThread");
    os::IThread::setThreadNameWriter(
        [threads](const NThreadName::ThreadName& record) { threads->debugBinary(record); });
    os::Path::setTempDirectoryReader([]() -> std::string {
        const config::Section main = config::Configuration::getSection("main");
        return main.getString("path_temp", "");
    });
}

int debugAssertionsLevel(const std::string& text) {
    const std::string word = strings::toLower(text);
    if (word == "all" || word == "true") return 2;
    if (word == "none" || word == "false") return 0;
    return 1;
}

// "host:port" with the defaults empty and 0.
void hostAndPort(const std::string& text, std::string& host, int& port) {
    const std::size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    port = 0;
    if (colon != std::string::npos) {
        port = config::Value(boost::make_shared<config::ValueImpl>(text.substr(colon + 1))).asInt(0, 0);
    }
}

void useLibraryLogger(const config::Section& dlt) {
    Logger::useMessageLogger(std::make_shared<DltLibraryLogger>(
        dlt.getString("Application", "?"), dlt.getString("AppDescription", "-?-")));
}

// The back end of key "Logger": its words, the first one the kind.
void attachLogger(const config::Section& dlt, const std::vector<std::string>& words) {
    const config::Value value(boost::make_shared<config::ValueImpl>(words));
    const std::string kind = strings::toLower(words[0]);
    if (kind == "server") {
        Logger::addSocketServer(value.asInt(1, 0), value.asBool(2, false));
    } else if (kind == "client") {
        std::string host;
        int port = 0;
        hostAndPort(value.asString(1, ""), host, port);
        Logger::addSocketClient(host, port, value.asBool(2, false));
    } else if (kind == "file") {
        Logger::addFileStream(value.asString(1, ""), value.asBool(2, true));
    } else if (kind == "ipc-client") {
        std::string host;
        int port = 0;
        hostAndPort(value.asString(1, ""), host, port);
        Logger::useIpcClient(host, port);
    } else if (kind == "daemon") {
        Logger::useDltDaemon(value.asString(1, ""));
    } else if (kind == "genivi") {
        useLibraryLogger(dlt);
    } else {
        std::fputs("given logger target not legal, use implicit the genivi dlt library as fallback\n",
                   stderr);
        useLibraryLogger(dlt);
    }
}

std::vector<std::string> loggerWords(const config::Section& dlt) {
    const std::string text = dlt.getString("Logger", "");
    std::vector<std::string> words;
    strings::split(text, " ", words, true, nullptr);
    return words;
}

// A callback the host registered under the configured name; never an address from the text.
bool attachCallback(const config::Section& dlt) {
    std::string name = dlt.getString("LogCallback", "");
    strings::trim(name, " \t");
    LogCallback callback;
    if (Logger::findCallback(name, callback)) {
        Logger::setCallback(callback);
        return true;
    }
    std::fprintf(stderr, "LogCallback '%s' names no registered log callback\n", name.c_str());
    helperContext().error("LogCallback '%s' names no registered log callback", name.c_str());
    return false;
}

void printOnRequest() {
    if (config::Configuration::getSection("main").getBool("PrintVersion", false)) version::Version::list();
    // The configuration's own dump masks the values of secret keys.
    if (config::Configuration::getSection("DLT").getBool("PrintConfig", false)) config::Configuration::dump();
}

}  // namespace

int debugAssertions() { return g_DebugAssertions.load(); }

int initializeLogging(const std::string& name) {
    connectOsHooks();
    if (Context::getContextLogging()) {
        const std::shared_ptr<IMessageLogger> current = getCurrentMessageLogger(false);
        if (current && dynamic_cast<StartupLogger*>(current.get()) == nullptr) {
            helperContext().warn("initializeLogging() ignored, already initilized (fully)");
            printOnRequest();
            return INITIALIZE_OK;
        }
        if (!current) {
            helperContext().warn("initializeLogging() ignored, already initilized (startup)");
            printOnRequest();
            return INITIALIZE_OK;
        }
    }
    if (!name.empty()) os::IThread::registerThread(os::currentThreadHandle(), name);

    const config::Section dlt = config::Configuration::getSection("DLT");
    g_DebugAssertions = debugAssertionsLevel(dlt.getString("DebugAssertions", "once"));
    setDumpCallStackOnAssertion(dlt.getBool("DumpCallStackOnAssertion", false));

    if (!Logger::implementation()) {
        if (!Logger::createFromSection(dlt)) {
            // A library must not end its host: say so and let the caller fail its start.
            std::fputs("can't create logger with given DLT configuration\n", stderr);
            return INITIALIZE_NO_LOGGER;
        }
        g_LoggerMadeHere = true;
    }

    bool attached = false;
    if (dlt.contains("LogCallback")) attached = attachCallback(dlt);
    if (!attached && g_LoggerMadeHere && dlt.contains("Logger")) {
        const std::vector<std::string> words = loggerWords(dlt);
        if (!words.empty()) attachLogger(dlt, words);
    }
    if (dlt.contains("Logger-IPC-Server")) {
        // Whatever a peer sends becomes part of this log: other hosts only when asked for.
        Logger::startIpcServer(dlt.getValue("Logger-IPC-Server").asInt(0, 0),
                               dlt.getBool("Logger-IPC-Server-AllowRemote", false));
    }
    Logger::ensureStarted();
    printOnRequest();
    return INITIALIZE_OK;
}

int initializeLoggingWithArguments(int argc, char** argv, const std::string& name) {
    registerExitHook();
    config::Configuration::parseCommandLine(argc, argv);
    std::string logName = name;
    if (logName.empty() && argc > 0 && argv != nullptr && argv[0] != nullptr) logName = argv[0];
    return initializeLogging(logName);
}

int initializeLoggingWithFile(const std::string& path, const std::string& name) {
    registerExitHook();
    config::Configuration::load(path);
    return initializeLogging(name);
}

int initializeLoggingWithText(const std::string& text, const std::string& name) {
    registerExitHook();
    config::Configuration::loadString(text);
    return initializeLogging(name);
}

void shutdownLogging() {
    if (!g_LoggerMadeHere.exchange(false)) return;
    releaseGlobalContextLogging();
    Logger::release();
}

}  // namespace log
}  // namespace base
}  // namespace qz
