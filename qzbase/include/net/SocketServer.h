#pragma once

// The listener that a socket server adapter calls back: log and IPC stream servers derive from
// it. Its recursive mutex is the listener lock, which the adapter also takes around its client
// table and its send path. Callbacks arrive on the adapter's service thread; onClientDisconnected
// arrives with the listener lock held.

#include "net/SocketServerAdapter.h"
#include "os/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace qz {
namespace base {
namespace os {

class SocketServer {
public:
    // Stores the adapter; the adapter learns its listener in its start.
    explicit SocketServer(std::shared_ptr<SocketServerAdapter> adapter);
    virtual ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    virtual void onReceive(int clientId, const uint8_t* data, uint32_t length) = 0;
    virtual void onClientConnected(int clientId,
                                   const std::shared_ptr<SocketServerAdapter::Connection>& connection) = 0;
    virtual void onClientDisconnected(int clientId) = 0;
    // Marks the listener stopped.
    virtual void stop();

    bool isStopped() const { return m_Stopped; }
    Mutex& getMutex() { return m_Mutex; }
    const std::shared_ptr<SocketServerAdapter>& getAdapter() const { return m_Adapter; }

protected:
    // Ends the adapter's connections and service thread, so no callback runs any more;
    // derived destructors call it before their members go.
    void detach();

    Mutex m_Mutex;
    std::shared_ptr<SocketServerAdapter> m_Adapter;
    std::atomic<bool> m_Stopped{false};
};

}  // namespace os
}  // namespace base
}  // namespace qz
