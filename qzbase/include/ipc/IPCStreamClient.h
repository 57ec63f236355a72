#pragma once

// The client side of the framework IPC over a byte stream. Bytes from the stream (through the
// IClientStreamReceiver calls of a socket stream client) are decoded and each packet goes to
// the IIPCClient handlers, which a concrete client implements; frames go out through the
// stream sender that the owner sets.
//
// No lock is taken: the stream's callbacks and the owner's sends must not run at the same
// time on one object. A peer that announces oversized frames is dropped through the sender.

#include "ipc/IPCDecoder.h"
#include "ipc/IPCInterfaces.h"
#include "log/Context.h"
#include "net/StreamInterfaces.h"

#include <atomic>
#include <memory>
#include <typeinfo>

namespace qz {
namespace base {
namespace ipc {

class IPCStreamClient : public os::IClientStreamReceiver,
                        public IIPCClient,
                        public IIPCClientInterface {
public:
    // The log context is named after the owner's type followed by "::IPCStreamClient".
    explicit IPCStreamClient(const std::type_info& ownerType);
    ~IPCStreamClient() override;
    IPCStreamClient(const IPCStreamClient&) = delete;
    IPCStreamClient& operator=(const IPCStreamClient&) = delete;

    // Stream receiver: bytes are decoded; connects and disconnects only set the flag (the
    // client does not renew its attachments) and start a fresh frame.
    void data(const uint8_t* bytes, uint32_t length) override;
    void connected() override;
    void disconnected() override;

    bool attach(const EventEntry& entry) override;
    void send(IPCEncoder& encoder) override;
    bool isConnected() const override;
    void receive(const uint8_t* bytes, uint32_t length) override;
    // Without a sender the bytes are dropped; the connected flag is not consulted.
    void sendRaw(const std::vector<uint8_t>& bytes) override;

    void setStreamSender(std::shared_ptr<os::IClientStreamSender> sender);
    const std::shared_ptr<os::IClientStreamSender>& getStreamSender() const { return m_StreamSender; }

    IPCDecoder& decoder() { return m_Decoder; }

protected:
    log::ContextStandard m_Log;

private:
    IPCDecoder m_Decoder;
    std::shared_ptr<os::IClientStreamSender> m_StreamSender;
    std::atomic<bool> m_Connected{false};
};

}  // namespace ipc
}  // namespace base
}  // namespace qz
