/*
 * Client end of an IPC stream: received bytes go through m_Decoder, which calls back into this
 * object, and outgoing frames go through sendRaw to m_StreamSender. With no sender set, frames are
 * dropped without an error.
 */
#include "ipc/IPCStreamClient.h"

#include "ipc/IPCDescription.h"
#include "ipc/IPCEncoder.h"

namespace qz {
namespace base {
namespace ipc {

IPCStreamClient::IPCStreamClient(const std::type_info& ownerType)
    : m_Log(ownerType, "IPCStreamClient", log::DEFAULT_MASK), m_Decoder(nullptr, this) {
    m_Log.debug("Start");
}

IPCStreamClient::~IPCStreamClient() = default;

void IPCStreamClient::data(const uint8_t* bytes, uint32_t length) {
    receive(bytes, length);
}

void IPCStreamClient::connected() {
    // Cleared at both ends of a connection, so half a frame from the old one is not joined to the
    // first bytes of the new.
    m_Decoder.reset();
    m_Connected = true;
}

void IPCStreamClient::disconnected() {
    m_Connected = false;
    m_Decoder.reset();
}

bool IPCStreamClient::isConnected() const {
    return m_Connected;
}

// True means the frame was built and passed to sendRaw; the peer's verdict comes later through
// onAttached or onAttachFailed.
bool IPCStreamClient::attach(const EventEntry& entry) {
    m_Log.debug("attach %s", entry.m_Name.c_str());
    std::vector<uint8_t> bytes;
    if (!IPCEncoder::buildAttach(entry.m_Id, bytes)) return false;
    sendRaw(bytes);
    return true;
}

void IPCStreamClient::send(IPCEncoder& encoder) {
    std::vector<uint8_t> bytes;
    if (encoder.finish(bytes)) sendRaw(bytes);
}

void IPCStreamClient::receive(const uint8_t* bytes, uint32_t length) {
    if (!m_Decoder.decode(bytes, length) && m_StreamSender) {
        // A peer that lies about its frame sizes is not talked to any further on this
        // connection.
        m_StreamSender->close();
    }
}

void IPCStreamClient::sendRaw(const std::vector<uint8_t>& bytes) {
    if (m_StreamSender) m_StreamSender->send(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void IPCStreamClient::setStreamSender(std::shared_ptr<os::IClientStreamSender> sender) {
    m_StreamSender = std::move(sender);
}

}  // namespace ipc
}  // namespace base
}  // namespace qz
