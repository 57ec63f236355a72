#pragma once

// The logging library entry: the functions through which the rest of the process reaches the
// log system without knowing its classes. It keeps the process's one logger implementation
// (in the logger slot of the log globals), forwards to it, shares the context registry with
// the host and the engine libraries, and holds the log callbacks the host registers in code.
// Every forwarder does nothing (false, 0 or empty) while no logger exists.

#include "log/LogCallbackStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace config {
class Section;
}  // namespace config
namespace log {

class IContextLogging;
class IMessageLogger;
class LoggerImplementation;

class Logger {
public:
    Logger() = delete;

    // Registry sharing (Context::setContextLogging / getContextLogging).
    static void setContextLogging(const std::shared_ptr<IContextLogging>& registry);
    static std::shared_ptr<IContextLogging> getContextLogging();

    // Creates the logger when the slot is empty; true when the slot holds one afterwards.
    static bool create(const std::string& application, const std::string& description,
                       const std::string& ecuId, const std::vector<std::string>& contextDefinitions,
                       uint32_t outputFlags, unsigned containerSize, uint32_t bufferSize,
                       bool contextHash, bool externalDltConfiguration);
    // The same from a section (normally "DLT"): "ECU" ("ECU?"), "Application" ("?"),
    // "AppDescription" ("-?-"), "Output" (hexadecimal, 0), "ContainerSize" (10024),
    // "Buffer" (10000), "LogContextHash" (true), "EnableExternalDltConfiguration" (false) and
    // every element of "Context".
    static bool createFromSection(const config::Section& section);
    // Empties the slot; the logger goes when nobody else holds it.
    static void release();
    static std::shared_ptr<LoggerImplementation> implementation();

    static bool setCallback(const LogCallback& callback);
    static bool addSocketServer(int port, bool withStorageHeader);
    static bool addSocketClient(const std::string& host, int port, bool withStorageHeader);
    static bool addFileStream(const std::string& path, bool withStorageHeader);
    // Loopback peers only unless remotePeers is set.
    static bool startIpcServer(int port, bool remotePeers = false);
    static bool useIpcClient(const std::string& host, int port);
    static bool useDltDaemon(const std::string& pipePath);
    static bool useMessageLogger(const std::shared_ptr<IMessageLogger>& logger);
    static bool ensureStarted();
    static std::shared_ptr<IMessageLogger> currentMessageLogger();
    static uint32_t queuedCount();
    static bool isReady();

    // Log callbacks by name. Section "DLT" key "LogCallback" names one of them; a configuration
    // can choose among the functions the host registered, never supply an address of its own.
    static void registerCallback(const std::string& name, const LogCallback& callback);
    static void unregisterCallback(const std::string& name);
    static bool findCallback(const std::string& name, LogCallback& callback);

    // The release branch this library was built from.
    static const char* buildBranch();
};

}  // namespace log
}  // namespace base
}  // namespace qz
