#include "log/LoggerImplementation.h"

#include "log/ContextImplementation.h"
#include "log/DltDaemonLogger.h"
#include "log/DltStreamLogger.h"
#include "log/Header.h"
#include "log/IMessageLogger.h"
#include "log/ISocketLogOutputs.h"
#include "log/LogBag.h"
#include "log/LogContentQueue.h"
#include "log/LogFileStream.h"
#include "log/LogGlobals.h"

#include <algorithm>
#include <mutex>

namespace qz {
namespace base {
namespace log {

ISocketLogOutputs::~ISocketLogOutputs() = default;

namespace {

std::mutex& outputsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ISocketLogOutputs>& outputsSlot() {
    static std::shared_ptr<ISocketLogOutputs> slot;
    return slot;
}

unsigned clampContainerSize(unsigned size, const Context& context) {
    const unsigned clamped = std::min(std::max(size, MIN_CONTAINER_SIZE), MAX_CONTAINER_SIZE);
    if (clamped != size) {
        context.warn("ContainerSize %u is outside %u..%u, using %u", size, MIN_CONTAINER_SIZE,
                     MAX_CONTAINER_SIZE, clamped);
    }
    return clamped;
}

uint32_t clampQueueCapacity(uint32_t capacity, const Context& context) {
    uint32_t clamped = capacity;
    if (capacity == 0) clamped = LoggerImplementation::DEFAULT_QUEUE_CAPACITY;
    if (capacity > LoggerImplementation::MAX_QUEUE_CAPACITY) {
        clamped = LoggerImplementation::MAX_QUEUE_CAPACITY;
    }
    if (clamped != capacity) {
        context.warn("Buffer %u is outside 1..%u, using %u", capacity,
                     LoggerImplementation::MAX_QUEUE_CAPACITY, clamped);
    }
    return clamped;
}

}  // namespace

void ISocketLogOutputs::install(std::shared_ptr<ISocketLogOutputs> outputs) {
    std::lock_guard<std::mutex> lock(outputsMutex());
    outputsSlot() = std::move(outputs);
}

std::shared_ptr<ISocketLogOutputs> ISocketLogOutputs::installed() {
    std::lock_guard<std::mutex> lock(outputsMutex());
    return outputsSlot();
}

LoggerImplementation::LoggerImplementation(const std::string& application,
                                           const std::string& description,
                                           const std::string& ecuId,
                                           const std::vector<std::string>& contextDefinitions,
                                           uint32_t outputFlags, unsigned containerSize,
                                           uint32_t queueCapacity, bool contextHash,
                                           bool externalDltConfiguration)
    : m_Context(typeid(LoggerImplementation)),
      m_ApplicationId(application),
      m_ApplicationDescription(description),
      m_ContextDefinitions(contextDefinitions),
      m_QueueCapacity(clampQueueCapacity(queueCapacity, m_Context)),
      m_ContextHash(contextHash) {
    Context::setLogContainerMaxSize(clampContainerSize(containerSize, m_Context));
    ensureGlobalContextLogging();
    setEcuId(ecuId);
    setApplicationName(application);
    setOutputMask(outputFlags);
    setExternalDltConfiguration(externalDltConfiguration);
    m_ContentQueue = LogContentQueue::create(m_QueueCapacity);
}

LoggerImplementation::~LoggerImplementation() {
    releaseGlobalContextLogging();
    m_ContentQueue.reset();
    m_OutputStream.reset();
    m_MessageLogger.reset();
    m_SocketStreamClient.reset();
    m_IpcLogServer.reset();
    m_SocketStreamServer.reset();
}

void LoggerImplementation::start() {
    LogBag::parseContextDefinitions(m_ContextDefinitions);
    ContextImplementation::reinitializeAll(m_ContextHash);
    m_Started = true;
}

bool LoggerImplementation::ensureStarted() {
    if (!m_Started) start();
    return true;
}

void LoggerImplementation::attachMessageLogger() {
    setMessageLogger(m_MessageLogger);
    start();
}

bool LoggerImplementation::useMessageLogger(const std::shared_ptr<IMessageLogger>& logger) {
    m_MessageLogger = logger;
    if (m_MessageLogger) attachMessageLogger();
    return m_MessageLogger != nullptr;
}

bool LoggerImplementation::useDltDaemon(const std::string& pipePath) {
    m_MessageLogger = std::make_shared<DltDaemonLogger>(pipePath);
    attachMessageLogger();
    return true;
}

bool LoggerImplementation::useStream(const std::shared_ptr<ILogStream>& stream) {
    m_OutputStream = stream;
    m_MessageLogger = std::make_shared<DltStreamLogger>(m_ContentQueue);
    attachMessageLogger();
    return true;
}

bool LoggerImplementation::addFileStream(const std::string& path, bool withStorageHeader) {
    // The new stream attaches itself to the queue before the old one is released; the old one
    // then leaves its successor attached.
    return useStream(std::make_shared<LogFileStream>(m_ContentQueue, path, withStorageHeader));
}

bool LoggerImplementation::setCallback(const LogCallback& callback) {
    return useStream(std::make_shared<LogCallbackStream>(m_ContentQueue, callback));
}

bool LoggerImplementation::unavailable(const char* what) {
    m_Context.error("%s is not available in this build; log output unchanged", what);
    return m_MessageLogger != nullptr;
}

bool LoggerImplementation::validPort(int port, const char* what) {
    if (port >= 0 && port <= 0xFFFF) return true;
    m_Context.error("%s: port %d is outside 0..65535; log output unchanged", what, port);
    return false;
}

bool LoggerImplementation::addSocketClient(const std::string& host, int port,
                                           bool withStorageHeader) {
    const std::shared_ptr<ISocketLogOutputs> outputs = ISocketLogOutputs::installed();
    if (!outputs) return unavailable("log socket client");
    if (!validPort(port, "log socket client")) return m_MessageLogger != nullptr;
    std::shared_ptr<ILogStream> stream =
        outputs->createSocketClient(m_ContentQueue, host, uint16_t(port), withStorageHeader);
    if (!stream) return m_MessageLogger != nullptr;
    return useStream(stream);
}

bool LoggerImplementation::addSocketServer(int port, bool withStorageHeader) {
    const std::shared_ptr<ISocketLogOutputs> outputs = ISocketLogOutputs::installed();
    if (!outputs) return unavailable("log socket server");
    if (!validPort(port, "log socket server")) return m_MessageLogger != nullptr;
    std::shared_ptr<ILogStream> stream = outputs->createSocketServer(
        m_ContentQueue, uint16_t(port), m_QueueCapacity + 1000, withStorageHeader);
    if (!stream) return m_MessageLogger != nullptr;
    return useStream(stream);
}

bool LoggerImplementation::useIpcClient(const std::string& host, int port) {
    const std::shared_ptr<ISocketLogOutputs> outputs = ISocketLogOutputs::installed();
    if (!outputs) return unavailable("IPC log client");
    if (!validPort(port, "IPC log client")) return m_MessageLogger != nullptr;
    std::shared_ptr<os::IClientStreamSender> sender;
    std::shared_ptr<ILogStream> stream =
        outputs->createIpcClient(m_ContentQueue, host, uint16_t(port), sender);
    if (!stream) return m_MessageLogger != nullptr;
    m_SocketStreamClient = sender;
    return useStream(stream);
}

bool LoggerImplementation::startIpcServer(int port, bool remotePeers) {
    const std::shared_ptr<ISocketLogOutputs> outputs = ISocketLogOutputs::installed();
    if (!outputs) {
        unavailable("IPC log server");
        return false;
    }
    if (!validPort(port, "IPC log server")) return false;
    std::shared_ptr<os::SocketStreamServer> streamServer;
    std::shared_ptr<IPCLogServer> server =
        outputs->createIpcServer(m_ContentQueue, uint16_t(port), remotePeers, streamServer);
    if (!server) return false;
    m_IpcLogServer = server;
    m_SocketStreamServer = streamServer;
    return true;
}

uint32_t LoggerImplementation::queuedCount() const {
    return m_ContentQueue ? m_ContentQueue->queuedCount() : 0;
}

bool LoggerImplementation::isReady() const { return m_OutputStream && m_OutputStream->isReady(); }

std::shared_ptr<IMessageLogger> LoggerImplementation::currentMessageLogger() const {
    return getCurrentMessageLogger(false);
}

}  // namespace log
}  // namespace base
}  // namespace qz
