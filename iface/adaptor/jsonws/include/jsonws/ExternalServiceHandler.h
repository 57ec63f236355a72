#pragma once

// The client side of the interface-availability protocol: asks every connection that opens
// which interfaces it serves ("GetAvailableInterfaces") and follows its "UpdateInterface"
// signal; keeps which connection offers which (component, interface) (the first one to offer
// keeps it) and binds each registered facade of that pair to it. The communication task creates
// it with the first facade and calls it on its agent.

#include "core/AutoPtr.h"
#include "jsonws/ResultHandlers.h"
#include "log/Context.h"

#include <cstdint>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class JsonWsCommunicationTask;
class ExternalServiceHandler;

class GetAvailableHandler : public IMethodCallResultHandler {
public:
    GetAvailableHandler(ExternalServiceHandler* owner, uint32_t connection)
        : m_Owner(owner), m_Connection(connection) {}
    void onResult(const Json::Value& args) override;
    void onCustomError(const Json::Value& customError) override;
    void onBuiltinError(int code) override;

private:
    ExternalServiceHandler* m_Owner;
    uint32_t m_Connection;
};

class UpdateHandler : public ISignalReceiveHandler {
public:
    UpdateHandler(ExternalServiceHandler* owner, uint32_t connection)
        : m_Owner(owner), m_Connection(connection) {}
    void onSignal(const Json::Value& args) override;
    void onInvalid() override {}

private:
    ExternalServiceHandler* m_Owner;
    uint32_t m_Connection;
};

class ExternalServiceHandler {
public:
    using InterfaceKey = std::pair<std::string, std::string>;  // (component, interface)
    using RemoteTable = std::map<InterfaceKey, uint32_t>;
    // Interfaces one peer may offer at most; a peer offering more is told in one log line and
    // the rest are not taken (tens are served in practice).
    static constexpr std::size_t MAX_OFFERED_PER_PEER = 4096;

    explicit ExternalServiceHandler(JsonWsCommunicationTask* task);
    virtual ~ExternalServiceHandler();
    ExternalServiceHandler(const ExternalServiceHandler&) = delete;
    ExternalServiceHandler& operator=(const ExternalServiceHandler&) = delete;

    void onConnectionOpened(uint32_t connection);
    void onConnectionClosed(uint32_t connection);
    void addRemoteInterface(const InterfaceKey& key, uint32_t connection);
    void updateRemoteInterface(const InterfaceKey& key, uint32_t connection, bool available);

    const RemoteTable& getRemoteInterfaces() const { return m_Remote; }
    const base::log::Context& log() const { return m_Log; }
    // The task's limiter of lines a peer's messages cause (none without a task).
    base::log::Limiter* peerLines(const char* format) const;

private:
    // The entries of m_Remote one connection holds, so that its close costs its own entries and
    // not the whole table's (many peers offering thousands each). A withdrawal looks through
    // the connection's own entries only (at most MAX_OFFERED_PER_PEER).
    struct Peer {
        std::vector<RemoteTable::iterator> entries;
        bool toldOverBound = false;
    };

    void bindFacades(const InterfaceKey& key, uint32_t connection);
    // Tells the connection's queue whether this side uses an interface it offers.
    void markOffering(uint32_t connection, bool offering);

    base::log::Context m_Log;
    JsonWsCommunicationTask* m_Task;
    RemoteTable m_Remote;
    std::map<uint32_t, Peer> m_Peers;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
