#pragma once

// The socket and IPC log outputs as the logger implementation reaches them. They are built on
// the socket adapters and the framework IPC, which log themselves, so they live in a library
// above the logger (qzbase_ipc) and the logger finds them through this process-wide slot.
// installSocketLogOutputs() of log/SocketLogOutputs.h fills it; the application calls it before
// logging is initialised. While the slot is empty the logger reports these outputs as not
// available and keeps its output.

#include <cstdint>
#include <memory>
#include <string>

namespace qz {
namespace base {
namespace os {
class IClientStreamSender;
class SocketStreamServer;
}  // namespace os
namespace log {

class ILogStream;
class IPCLogServer;
class LogContentQueue;

class ISocketLogOutputs {
public:
    virtual ~ISocketLogOutputs();

    // Each output attaches itself to the queue and is running when it is returned; null when
    // its socket adapter cannot be made (the adapter has logged why).

    // A log socket client that keeps a connection to host:port.
    virtual std::shared_ptr<ILogStream> createSocketClient(const std::shared_ptr<LogContentQueue>& queue,
                                                           const std::string& host, uint16_t port,
                                                           bool withStorageHeader) = 0;
    // A log socket server on the port; pendingLimit bounds the data held per client.
    virtual std::shared_ptr<ILogStream> createSocketServer(const std::shared_ptr<LogContentQueue>& queue,
                                                           uint16_t port, uint32_t pendingLimit,
                                                           bool withStorageHeader) = 0;
    // An IPC log client towards host:port; sender receives its socket stream client.
    virtual std::shared_ptr<ILogStream> createIpcClient(const std::shared_ptr<LogContentQueue>& queue,
                                                        const std::string& host, uint16_t port,
                                                        std::shared_ptr<os::IClientStreamSender>& sender) = 0;
    // An IPC log server on the port that writes what its clients send into the queue; peers
    // other than loopback ones are refused unless remotePeers is set. streamServer receives
    // its socket stream server.
    virtual std::shared_ptr<IPCLogServer> createIpcServer(const std::shared_ptr<LogContentQueue>& queue,
                                                          uint16_t port, bool remotePeers,
                                                          std::shared_ptr<os::SocketStreamServer>& streamServer) = 0;

    // The process-wide slot; an empty pointer empties it.
    static void install(std::shared_ptr<ISocketLogOutputs> outputs);
    static std::shared_ptr<ISocketLogOutputs> installed();
};

}  // namespace log
}  // namespace base
}  // namespace qz
