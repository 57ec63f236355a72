#pragma once

// The collecting side of the log service: an IPC stream server whose clients (IPC log clients
// of other processes) send "LogMessage" requests, each carrying one DLT message body. The
// bodies enter this process's content queue exactly as local ones, so they reach this
// process's log output with their own ECU id, timestamp and application id.
//
// Requests for another entry, without a readable argument, or whose argument cannot be a DLT
// message body, are refused (the client receives REQUEST_FAILED) and nothing is written.
// Requests are served on the socket server's service thread.

#include "basics/NoCopy.h"
#include "ipc/IPCDescription.h"
#include "ipc/IPCStreamServer.h"
#include "log/Limiter.h"

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

namespace qz {
namespace base {
namespace log {

class ILogStream;

class IPCLogServerBase : public ipc::IPCStreamServer, public basics::NoCopy {
public:
    // Smallest body a DLT message can have: ECU id, timestamp and the extended header.
    static constexpr std::size_t MIN_BODY = 18;

    explicit IPCLogServerBase(const std::type_info& ownerType);
    ~IPCLogServerBase() override;

    // The log service's one request: "LogMessage", id 0, one BYTE argument, no result.
    static const ipc::RequestEntry& logMessageEntry();

    bool handleRequest(int connection, ipc::IPCDecoder& decoder) override;
    void onAttached(int connection, ipc::IPCDecoder& decoder) override;

protected:
    virtual void onLogMessage(const std::vector<uint8_t>& bytes) = 0;

private:
    // Refusals are logged 1, 2, 4, 8, ... apart and at least one a second, the line after
    // dropped ones with their count: a peer must not flood the log.
    std::unique_ptr<Limiter> m_RefusalLimiter = makePeerLineLimiter();
};

class IPCLogServer : public IPCLogServerBase {
public:
    // output: this process's content queue.
    explicit IPCLogServer(std::shared_ptr<ILogStream> output);
    ~IPCLogServer() override;

protected:
    void onLogMessage(const std::vector<uint8_t>& bytes) override;

private:
    std::shared_ptr<ILogStream> m_Output;
};

}  // namespace log
}  // namespace base
}  // namespace qz
