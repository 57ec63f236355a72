/*
 * Sends log data to a log server as LogMessage requests. The queue is given this client as its
 * stream; write wraps the bytes in a request with a fresh token, and send passes the finished
 * frame to sendRaw, which goes through m_Batch to the stream sender. A sender has to be set before
 * connected runs, since sendRaw drops frames without one.
 */
#include "log/IPCLogClient.h"

#include "ipc/IPCDecoder.h"
#include "ipc/IPCEncoder.h"
#include "log/LogContentQueue.h"

namespace qz {
namespace base {
namespace log {

IPCLogClientBase::IPCLogClientBase(const std::type_info& ownerType) : IPCStreamClient(ownerType) {}

IPCLogClientBase::~IPCLogClientBase() = default;

// The server side keeps an equal entry; id 0 and the single BYTE argument have to stay the same in
// both.
const ipc::RequestEntry& IPCLogClientBase::logMessageEntry() {
    static const ipc::RequestEntry entry =
        ipc::RequestEntry("LogMessage", 0).addArgument(IPC::DataDescription::BYTE);
    return entry;
}

void IPCLogClientBase::onEvent(ipc::IPCDecoder&) {}
void IPCLogClientBase::onAttached(ipc::IPCDecoder&) {}
void IPCLogClientBase::onAttachFailed(ipc::IPCDecoder&) {}

void IPCLogClientBase::onRequestFailed(ipc::IPCDecoder& decoder) {
    if (decoder.matches(logMessageEntry())) onLogMessageFailed(decoder.token(), decoder.packet());
}

void IPCLogClientBase::onResponse(ipc::IPCDecoder& decoder) {
    if (decoder.matches(logMessageEntry())) onLogMessageResponse(decoder.token(), decoder.packet());
}

void IPCLogClientBase::onLogMessageFailed(uint32_t, const IPC::Packet&) {}
void IPCLogClientBase::onLogMessageResponse(uint32_t, const IPC::Packet&) {}

IPCLogClient::IPCLogClient(const std::shared_ptr<LogContentQueue>& queue)
    : IPCLogClientBase(typeid(IPCLogClient)), m_Queue(queue) {
    if (m_Queue) m_Queue->setStream(this);
}

IPCLogClient::~IPCLogClient() {
    // The queue was given a bare pointer to this object, so it must let go before the object is
    // gone.
    if (m_Queue) m_Queue->detach(this);
}

void IPCLogClient::write(const uint8_t* data, uint32_t length) {
    const uint32_t token = ++m_Token;
    ipc::IPCEncoder encoder(logMessageEntry(), token);
    encoder.writeBytes(data, length);
    send(encoder);
}

uint32_t IPCLogClient::queuedCount() { return m_Queue ? m_Queue->queuedCount() : 0; }

void IPCLogClient::flushQueue() {
    if (m_Queue) m_Queue->flushQueue();
}

void IPCLogClient::connected() {
    // Opened before flushQueue and ended after it, so frames sent during the flush reach m_Batch
    // between begin and end.
    m_Batch.begin();
    IPCLogClientBase::connected();
    flushQueue();
    const std::shared_ptr<os::IClientStreamSender>& sender = getStreamSender();
    m_Batch.end([&sender](const uint8_t* bytes, std::size_t size) {
        if (sender) sender->send(bytes, static_cast<uint32_t>(size));
    });
}

void IPCLogClient::sendRaw(const std::vector<uint8_t>& bytes) {
    const std::shared_ptr<os::IClientStreamSender>& sender = getStreamSender();
    if (!sender) return;
    m_Batch.send(bytes.data(), bytes.size(), [&sender](const uint8_t* data, std::size_t size) {
        sender->send(data, static_cast<uint32_t>(size));
    });
}

}  // namespace log
}  // namespace base
}  // namespace qz
