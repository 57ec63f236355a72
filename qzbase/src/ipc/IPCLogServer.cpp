/*
 * Takes LogMessage requests from connected clients and writes their bytes to this process's log
 * output. The base class registers the one request id, checks each request and calls onLogMessage
 * for an accepted one; IPCLogServer forwards it to m_Output. A false from handleRequest makes the
 * caller answer with a request-failed frame, while an accepted request gets no answer here.
 */
#include "log/IPCLogServer.h"

#include "ipc/IPCDecoder.h"
#include "log/ILogStream.h"

namespace qz {
namespace base {
namespace log {

namespace {

ipc::IPCRegistry logRegistry() {
    const ipc::RequestEntry& entry = IPCLogServerBase::logMessageEntry();
    return ipc::IPCRegistry{{entry.m_Id, entry.m_Name}};
}

}  // namespace

IPCLogServerBase::IPCLogServerBase(const std::type_info& ownerType)
    : IPCStreamServer(logRegistry(), ownerType) {}

IPCLogServerBase::~IPCLogServerBase() = default;

const ipc::RequestEntry& IPCLogServerBase::logMessageEntry() {
    static const ipc::RequestEntry entry =
        ipc::RequestEntry("LogMessage", 0).addArgument(IPC::DataDescription::BYTE);
    return entry;
}

bool IPCLogServerBase::handleRequest(int connection, ipc::IPCDecoder& decoder) {
    if (!decoder.matches(logMessageEntry())) return false;
    // Starts empty because readBytes appends to what the vector holds, and the size check below
    // must see this request alone.
    std::vector<uint8_t> bytes;
    if (!decoder.readBytes(bytes)) {
        context().warnArg(m_RefusalLimiter.get(), "LogMessage %u of client %x refused: no argument",
                          decoder.token(), unsigned(connection));
        return false;
    }
    // The body goes out as a DLT frame of its own: one that cannot be a DLT message would
    // corrupt what the readers of this process's log see.
    if (bytes.size() < MIN_BODY || bytes.size() > LogStream::MAX_BODY) {
        context().warnArg(m_RefusalLimiter.get(),
                          "LogMessage %u of client %x refused: %zu bytes are no DLT message",
                          decoder.token(), unsigned(connection), bytes.size());
        return false;
    }
    // Reached with MIN_BODY to MAX_BODY bytes, both ends included.
    onLogMessage(bytes);
    return true;
}

void IPCLogServerBase::onAttached(int, ipc::IPCDecoder&) {}

IPCLogServer::IPCLogServer(std::shared_ptr<ILogStream> output)
    : IPCLogServerBase(typeid(IPCLogServer)), m_Output(std::move(output)) {}

IPCLogServer::~IPCLogServer() = default;

void IPCLogServer::onLogMessage(const std::vector<uint8_t>& bytes) {
    // Without an output the bytes are dropped, yet handleRequest still returns true.
    if (m_Output) m_Output->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace log
}  // namespace base
}  // namespace qz
