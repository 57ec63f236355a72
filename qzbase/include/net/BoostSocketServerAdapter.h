#pragma once

// The socket server adapter on boost.asio: listens on one port, accepts any number of
// connections and serves them on one named service thread. Outgoing data leave by the
// configured transfer mode (section "main" key "socket_transfer_mode"). The listening address
// is 127.0.0.1 unless the creator or section "main" key "socket_bind_address" names another.

#include "net/SocketServerAdapter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace qz {
namespace base {
namespace os {

class BoostSocketServerAdapter : public SocketServerAdapter {
public:
    enum TransferMode {
        STM_SYNC = 0,         // blocking write on the sender's thread
        STM_ASYNC = 1,        // writes in progress per client bounded by the pending limit
        STM_ASYNC_QUEUE = 2,  // queued entries per client bounded, one write in flight
        STM_ASYNC_THREAD = 3, // not implemented; served as STM_ASYNC_QUEUE
    };

    class TcpConnection;

    // Empty (after an ERROR line) when the port cannot be opened. pendingLimit bounds the data
    // held per client; bindAddress empty takes the configured address or 127.0.0.1.
    static std::shared_ptr<BoostSocketServerAdapter> create(const std::type_info& ownerType,
                                                            uint16_t port, uint32_t pendingLimit,
                                                            const std::string& bindAddress = std::string());

    ~BoostSocketServerAdapter() override;
    BoostSocketServerAdapter(const BoostSocketServerAdapter&) = delete;
    BoostSocketServerAdapter& operator=(const BoostSocketServerAdapter&) = delete;

    void start(SocketServer* listener, bool runNow) override;
    void runServiceThread() override;
    void closeAll() override;
    std::size_t clientCount() const override;
    void send(int clientId, const void* data, uint32_t length) override;
    void closeClient(int clientId) override;
    uint16_t getPort() const override;

    TransferMode getTransferMode() const;

    // How long a blocking write of STM_SYNC waits for a peer that does not read before the
    // connection is dropped.
    static constexpr unsigned SYNC_WRITE_TIMEOUT_MS = 2000;

private:
    class Impl;
    BoostSocketServerAdapter(uint16_t port, uint32_t pendingLimit, const std::string& bindAddress);

    std::shared_ptr<Impl> m_Impl;
};

}  // namespace os
}  // namespace base
}  // namespace qz
