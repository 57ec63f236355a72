#pragma once

// Logging initialisation: turns section "DLT" of the configuration into a running log system.
// The application object's start calls initializeLoggingWithArguments with its argument list
// before anything else, so that configuration and logging are ready before the managers are
// deployed. Lines written before that wait in the start-up queue.

#include <string>

namespace qz {
namespace base {
namespace log {

// Results of the initialisation functions.
enum InitializeResult : int {
    INITIALIZE_OK = 0,
    // The logger could not be created; "can't create logger with given DLT configuration" went
    // to standard error and log lines stay in the start-up queue.
    INITIALIZE_NO_LOGGER = 1,
};

// Applies argv[1..] to the configuration as command-line options, then initializeLogging with
// name, or argv[0] when name is empty. The first call registers shutdownLogging with atexit.
int initializeLoggingWithArguments(int argc, char** argv, const std::string& name);
// The same with a configuration file, or configuration text, in place of the arguments.
int initializeLoggingWithFile(const std::string& path, const std::string& name);
int initializeLoggingWithText(const std::string& text, const std::string& name);

// Reads the assertion settings, creates the logger from section "DLT", attaches the back end
// that "LogCallback" or "Logger" selects, starts the IPC log server of "Logger-IPC-Server"
// (loopback peers only unless "Logger-IPC-Server-AllowRemote" is true), starts the logger, and
// prints the version tags ("main" "PrintVersion") and the configuration ("DLT" "PrintConfig",
// secret values masked) on request. A second call after a complete one only prints.
//
// The "client", "server" and "ipc-client" back ends and the IPC log server need the socket
// outputs installed first (installSocketLogOutputs of log/SocketLogOutputs.h); without them
// they are reported as not available and the log stays where it was.
int initializeLogging(const std::string& name);

// The exit hook: drops the registry and the logger, when initialisation made the logger.
void shutdownLogging();

// "DebugAssertions" as initialisation stored it: 0 none, 1 once (default), 2 all.
int debugAssertions();

}  // namespace log
}  // namespace base
}  // namespace qz
