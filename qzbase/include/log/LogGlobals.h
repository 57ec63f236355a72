#pragma once

// The process-wide side of logging: the slots of the current message loggers, the context
// registry and the logger implementation, and the settings that logging initialisation takes
// from section "DLT" (output mask, ECU id, application name, container size, pattern masks).
// Everything here is safe on any thread and a no-op once logging has shut down at process exit.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace log {

class IContextLogging;
class IMessageLogger;

// Output-mask bits: echo lines to standard output, announce contexts to the message logger.
enum : uint32_t {
    OUTPUT_ECHO = 0x100,
    OUTPUT_ANNOUNCE = 0x400,
};

// True from the destruction of the log globals at process exit on.
bool isLoggingShutDown();

// Creates a GlobalContextLogging in the registry slot when the slot is empty.
void ensureGlobalContextLogging();
// Empties the registry slot; the registry goes when nobody else holds it.
void releaseGlobalContextLogging();

// The active message logger; without one the start-up queue (created on the first such demand
// when createStartup is set, once per process). May be empty.
std::shared_ptr<IMessageLogger> getCurrentMessageLogger(bool createStartup);
// Installs a back end; the start-up queue first hands it everything queued. An empty pointer
// sends lines to the start-up queue again.
void setMessageLogger(const std::shared_ptr<IMessageLogger>& logger);
bool hasMessageLogger();

// Full name of a registered context id; empty when unknown or without registry.
std::string findContextName(const char* id);

// Settings. The application name also sets the hash seed of the context ids.
void setOutputMask(uint32_t mask);
uint32_t getOutputMask();
void setEcuId(const std::string& ecu);
std::string getEcuId();
void setApplicationName(const std::string& application);
std::string getApplicationName();
uint32_t getHashSeed();
bool getAnnounceFlag();
// Contexts registered with the DLT library without levels, leaving them to the daemon.
void setExternalDltConfiguration(bool external);
bool isExternalDltConfiguration();

// Pattern masks as data (key "Context" of section "DLT"): each pattern is a regular expression
// matched against whole context names; the last matching pattern wins. applyContextMasks
// re-applies the list to every live context.
void setContextMask(const std::string& pattern, uint32_t mask);
void applyContextMasks();

// The slot of the logger implementation, which the logging library entry fills. It is released
// first when the globals go at exit.
void setLoggerSlot(const std::shared_ptr<void>& logger);
std::shared_ptr<void> getLoggerSlot();

}  // namespace log
}  // namespace base
}  // namespace qz
