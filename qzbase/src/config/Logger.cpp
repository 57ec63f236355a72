#include "log/Logger.h"

#include "LoggingSeams.h"
#include "config/Configuration.h"
#include "log/Context.h"
#include "log/LogGlobals.h"
#include "log/LoggerImplementation.h"
#include "version/Tag.h"

#include <map>
#include <mutex>

namespace qz {
namespace base {
namespace log {

namespace {

std::mutex& callbackMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, LogCallback>& callbacks() {
    static std::map<std::string, LogCallback> table;
    return table;
}

detail::LoggerFactory& loggerFactory() {
    static detail::LoggerFactory factory;
    return factory;
}

}  // namespace

void detail::setLoggerFactory(LoggerFactory factory) { loggerFactory() = std::move(factory); }

void Logger::setContextLogging(const std::shared_ptr<IContextLogging>& registry) {
    Context::setContextLogging(registry);
}

std::shared_ptr<IContextLogging> Logger::getContextLogging() { return Context::getContextLogging(); }

std::shared_ptr<LoggerImplementation> Logger::implementation() {
    return std::static_pointer_cast<LoggerImplementation>(getLoggerSlot());
}

bool Logger::create(const std::string& application, const std::string& description,
                    const std::string& ecuId, const std::vector<std::string>& contextDefinitions,
                    uint32_t outputFlags, unsigned containerSize, uint32_t bufferSize,
                    bool contextHash, bool externalDltConfiguration) {
    if (implementation()) return true;
    try {
        std::shared_ptr<LoggerImplementation> logger;
        if (loggerFactory()) {
            logger = loggerFactory()();
        } else {
            logger = std::make_shared<LoggerImplementation>(
                application, description, ecuId, contextDefinitions, outputFlags, containerSize,
                bufferSize, contextHash, externalDltConfiguration);
        }
        if (logger) setLoggerSlot(logger);
    } catch (...) {
        // Reported by the caller through the empty slot.
    }
    return implementation() != nullptr;
}

bool Logger::createFromSection(const config::Section& section) {
    const std::string ecu = section.getString("ECU", "ECU?");
    const std::string application = section.getString("Application", "?");
    const std::string description = section.getString("AppDescription", "-?-");
    const uint32_t output = section.getValue("Output").asHex(0, 0);
    const uint16_t containerSize = section.getValue("ContainerSize").asUShort(0, 10024);
    const uint32_t buffer = section.getValue("Buffer").asUInt(0, 10000);
    const bool contextHash = section.getBool("LogContextHash", true);
    const bool external = section.getBool("EnableExternalDltConfiguration", false);
    const config::Value contexts = section.getValue("Context");
    const std::vector<std::string> definitions(contexts.begin(), contexts.end());
    return create(application, description, ecu, definitions, output, containerSize, buffer,
                  contextHash, external);
}

void Logger::release() { setLoggerSlot(nullptr); }

bool Logger::setCallback(const LogCallback& callback) {
    auto logger = implementation();
    return logger ? logger->setCallback(callback) : false;
}

bool Logger::addSocketServer(int port, bool withStorageHeader) {
    auto logger = implementation();
    return logger ? logger->addSocketServer(port, withStorageHeader) : false;
}

bool Logger::addSocketClient(const std::string& host, int port, bool withStorageHeader) {
    auto logger = implementation();
    return logger ? logger->addSocketClient(host, port, withStorageHeader) : false;
}

bool Logger::addFileStream(const std::string& path, bool withStorageHeader) {
    auto logger = implementation();
    return logger ? logger->addFileStream(path, withStorageHeader) : false;
}

bool Logger::startIpcServer(int port, bool remotePeers) {
    auto logger = implementation();
    return logger ? logger->startIpcServer(port, remotePeers) : false;
}

bool Logger::useIpcClient(const std::string& host, int port) {
    auto logger = implementation();
    return logger ? logger->useIpcClient(host, port) : false;
}

bool Logger::useDltDaemon(const std::string& pipePath) {
    auto logger = implementation();
    return logger ? logger->useDltDaemon(pipePath) : false;
}

bool Logger::useMessageLogger(const std::shared_ptr<IMessageLogger>& messageLogger) {
    auto logger = implementation();
    return logger ? logger->useMessageLogger(messageLogger) : false;
}

bool Logger::ensureStarted() {
    auto logger = implementation();
    return logger ? logger->ensureStarted() : false;
}

std::shared_ptr<IMessageLogger> Logger::currentMessageLogger() {
    auto logger = implementation();
    return logger ? logger->currentMessageLogger() : nullptr;
}

uint32_t Logger::queuedCount() {
    auto logger = implementation();
    return logger ? logger->queuedCount() : 0;
}

bool Logger::isReady() {
    auto logger = implementation();
    return logger ? logger->isReady() : false;
}

void Logger::registerCallback(const std::string& name, const LogCallback& callback) {
    std::lock_guard<std::mutex> lock(callbackMutex());
    if (callback) {
        callbacks()[name] = callback;
    } else {
        callbacks().erase(name);
    }
}

void Logger::unregisterCallback(const std::string& name) {
    std::lock_guard<std::mutex> lock(callbackMutex());
    callbacks().erase(name);
}

bool Logger::findCallback(const std::string& name, LogCallback& callback) {
    std::lock_guard<std::mutex> lock(callbackMutex());
    const auto found = callbacks().find(name);
    if (found == callbacks().end()) return false;
    callback = found->second;
    return true;
}

const char* Logger::buildBranch() { return version::buildBranch(); }

}  // namespace log
}  // namespace base
}  // namespace qz
