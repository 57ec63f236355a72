#pragma once

// The socket and IPC log outputs: the log socket client and server on the boost.asio socket
// adapters, and the IPC log client and server over the socket stream client and server. The
// application calls installSocketLogOutputs() once before logging is initialised, so that the
// "client", "server" and "ipc-client" kinds of section "DLT" key "Logger" and key
// "Logger-IPC-Server" work (ISocketLogOutputs.h says why the logger cannot build them itself).

#include "log/ISocketLogOutputs.h"

namespace qz {
namespace base {
namespace log {

class SocketLogOutputs : public ISocketLogOutputs {
public:
    // Pending writes of a client adapter; the IPC log server's per-client limit.
    static constexpr uint32_t CLIENT_PENDING_LIMIT = 5000;
    static constexpr uint32_t IPC_SERVER_PENDING_LIMIT = 100;

    std::shared_ptr<ILogStream> createSocketClient(const std::shared_ptr<LogContentQueue>& queue,
                                                   const std::string& host, uint16_t port,
                                                   bool withStorageHeader) override;
    std::shared_ptr<ILogStream> createSocketServer(const std::shared_ptr<LogContentQueue>& queue,
                                                   uint16_t port, uint32_t pendingLimit,
                                                   bool withStorageHeader) override;
    std::shared_ptr<ILogStream> createIpcClient(const std::shared_ptr<LogContentQueue>& queue,
                                                const std::string& host, uint16_t port,
                                                std::shared_ptr<os::IClientStreamSender>& sender) override;
    std::shared_ptr<IPCLogServer> createIpcServer(const std::shared_ptr<LogContentQueue>& queue,
                                                  uint16_t port, bool remotePeers,
                                                  std::shared_ptr<os::SocketStreamServer>& streamServer) override;
};

// Fills the logger's slot with a SocketLogOutputs; calling it again changes nothing.
void installSocketLogOutputs();

}  // namespace log
}  // namespace base
}  // namespace qz
