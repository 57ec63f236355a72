#pragma once

// The process-wide logger object: it owns the content queue, the one output stream and the one
// message logger that turns log calls into DLT messages. The logging library entry creates it
// from section "DLT"; logging initialisation then tells it where the log goes, one operation
// per "Logger" target. Every operation that installs a stream or a message logger releases the
// previous one. Operations returning bool say whether the logger now holds a message logger.
//
// The socket and IPC outputs come from the library above the socket adapters and the IPC
// (ISocketLogOutputs.h): until the application installs them, their operations change nothing
// and report it. A socket output that cannot be opened leaves the logger unchanged too.

#include "log/Context.h"
#include "log/LogCallbackStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace os {
class IClientStreamSender;
class SocketStreamServer;
}  // namespace os
namespace log {

class ILogStream;
class IMessageLogger;
class LogContentQueue;
class IPCLogServer;

class LoggerImplementation {
public:
    // Container sizes outside [MIN_CONTAINER_SIZE, MAX_CONTAINER_SIZE] (Header.h) are held to
    // that range; a queue capacity of 0 becomes DEFAULT_QUEUE_CAPACITY and one above
    // MAX_QUEUE_CAPACITY that maximum. Both are reported with a WARN line.
    static constexpr uint32_t DEFAULT_QUEUE_CAPACITY = 10000;
    static constexpr uint32_t MAX_QUEUE_CAPACITY = 100000;

    LoggerImplementation(const std::string& application, const std::string& description,
                         const std::string& ecuId, const std::vector<std::string>& contextDefinitions,
                         uint32_t outputFlags, unsigned containerSize, uint32_t queueCapacity,
                         bool contextHash, bool externalDltConfiguration);
    ~LoggerImplementation();
    LoggerImplementation(const LoggerImplementation&) = delete;
    LoggerImplementation& operator=(const LoggerImplementation&) = delete;

    // Context definitions, then reinitializeAll with the context-hash flag; runs on every
    // attach.
    void start();
    bool ensureStarted();

    bool useMessageLogger(const std::shared_ptr<IMessageLogger>& logger);
    bool useDltDaemon(const std::string& pipePath);
    bool addFileStream(const std::string& path, bool withStorageHeader);
    bool setCallback(const LogCallback& callback);
    // Ports outside 0..65535 are refused with an ERROR line. The socket servers listen on
    // section "main" key "socket_bind_address", 127.0.0.1 by default.
    bool addSocketClient(const std::string& host, int port, bool withStorageHeader);
    // Holds up to the queue capacity plus 1000 frames per client that does not read.
    bool addSocketServer(int port, bool withStorageHeader);
    bool useIpcClient(const std::string& host, int port);
    // True when the IPC log server runs. It serves loopback peers only unless remotePeers is
    // set; a running server is replaced (and stays when the new one cannot be opened).
    bool startIpcServer(int port, bool remotePeers = false);

    uint32_t queuedCount() const;
    // The output stream's readiness; false without one.
    bool isReady() const;
    std::shared_ptr<IMessageLogger> currentMessageLogger() const;

    const std::shared_ptr<LogContentQueue>& contentQueue() const { return m_ContentQueue; }
    const std::shared_ptr<ILogStream>& outputStream() const { return m_OutputStream; }
    const std::shared_ptr<IMessageLogger>& messageLogger() const { return m_MessageLogger; }
    const std::shared_ptr<IPCLogServer>& ipcLogServer() const { return m_IpcLogServer; }
    const std::shared_ptr<os::SocketStreamServer>& socketStreamServer() const {
        return m_SocketStreamServer;
    }
    bool isStarted() const { return m_Started; }
    uint32_t queueCapacity() const { return m_QueueCapacity; }

private:
    void attachMessageLogger();
    // Replaces the output stream and installs a new stream logger on the queue.
    bool useStream(const std::shared_ptr<ILogStream>& stream);
    bool unavailable(const char* what);
    bool validPort(int port, const char* what);

    ContextStandard m_Context;
    std::string m_ApplicationId;
    std::string m_ApplicationDescription;
    std::vector<std::string> m_ContextDefinitions;
    uint32_t m_QueueCapacity;
    bool m_ContextHash;
    bool m_Started = false;
    std::shared_ptr<LogContentQueue> m_ContentQueue;
    std::shared_ptr<ILogStream> m_OutputStream;
    std::shared_ptr<IMessageLogger> m_MessageLogger;
    std::shared_ptr<os::IClientStreamSender> m_SocketStreamClient;
    std::shared_ptr<IPCLogServer> m_IpcLogServer;
    std::shared_ptr<os::SocketStreamServer> m_SocketStreamServer;
};

}  // namespace log
}  // namespace base
}  // namespace qz
