#pragma once

// The socket client adapter on boost.asio: keeps one outgoing TCP connection up, reconnecting
// a second after every failure or close for as long as it runs. All socket I/O runs on one
// named worker thread; send may be called from any thread.

#include "net/SocketClientAdapter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace qz {
namespace base {
namespace os {

class BoostSocketClientAdapter : public SocketClientAdapter {
public:
    static constexpr uint32_t DEFAULT_PENDING_LIMIT = 5000;

    // Empty (after an ERROR line) when the adapter cannot be built. ownerType names the user
    // of the adapter; the adapter's log context is named after host and port.
    static std::shared_ptr<BoostSocketClientAdapter> create(const std::type_info& ownerType,
                                                            const std::string& host,
                                                            uint16_t port,
                                                            uint32_t pendingLimit = DEFAULT_PENDING_LIMIT);

    ~BoostSocketClientAdapter() override;
    BoostSocketClientAdapter(const BoostSocketClientAdapter&) = delete;
    BoostSocketClientAdapter& operator=(const BoostSocketClientAdapter&) = delete;

    // Starts the connection loop on the worker thread. A worker stopped from inside its own
    // callback is waited for first; called in that callback after such a stop, the worker
    // carries on and connects again.
    void start() override;
    // Ends the connection and the worker thread; start may be called again afterwards. From
    // inside a callback it only tells the worker to end, which it does once the callback
    // returns.
    void stop() override;
    void setListener(SocketClient* listener) override;
    // From start on, true while the first connection is being made; then false from the end
    // of each connection, and from stop, until the next connection is up.
    bool isActive() const override;
    // False unless connected, and when the pending-write limit is reached. The bytes of the
    // sends that return true leave in call order, each send in one piece.
    bool send(const void* data, uint32_t length) override;
    void closeConnection() override;

private:
    class Impl;
    BoostSocketClientAdapter(const std::string& host, uint16_t port, uint32_t pendingLimit);

    // Shared so that a worker dropped by its own callback keeps it until it is joined.
    std::shared_ptr<Impl> m_Impl;
};

}  // namespace os
}  // namespace base
}  // namespace qz
