#pragma once

// The listener that a socket client adapter calls back: log and IPC stream clients derive from
// it. The adapter's callbacks arrive on the adapter's I/O thread.

#include "net/SocketClientAdapter.h"

#include <cstdint>
#include <memory>

namespace qz {
namespace base {
namespace os {

class SocketClient {
public:
    // Stores the adapter and registers as its listener. Start the adapter only once the
    // derived object is complete.
    explicit SocketClient(std::shared_ptr<SocketClientAdapter> adapter);
    virtual ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    // The data point into the adapter's receive buffer and are valid only during the call.
    virtual void onReceive(const uint8_t* data, uint32_t length) = 0;
    virtual void onConnected() = 0;
    virtual void onDisconnected() = 0;

    const std::shared_ptr<SocketClientAdapter>& getAdapter() const { return m_Adapter; }

protected:
    // Ends the callbacks; derived destructors call it before their members go.
    void detach();

    std::shared_ptr<SocketClientAdapter> m_Adapter;
};

}  // namespace os
}  // namespace base
}  // namespace qz
