#pragma once

// The built-in interface "qz.iface.adaptor.jsonws.Interface" (empty component) that tells peers
// which interfaces can be called: the method "GetAvailableInterfaces" answers every
// (component, interface) whose provider is available, and the signal "UpdateInterface" is
// pushed to every subscriber each time a provider becomes available or unavailable. The
// communication manager registers it with the task; it follows the task's provider-status
// reports as a listener. Runs on the task's agent.

#include "core/AutoPtr.h"
#include "core/Memory.h"
#include "jsonws/IProviderStatusListener.h"
#include "jsonws/Provider.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class InterfaceStatusProvider;

class GetAvailableInterfacesHandler : public MethodMessageHandler {
public:
    explicit GetAvailableInterfacesHandler(InterfaceStatusProvider* owner) : m_Owner(owner) {}
    std::string getComponent() const override;
    std::string getInterface() const override;
    std::string getName() const override;
    std::string getRequestName() const override { return std::string(); }
    std::string getResultName() const override { return std::string(); }
    // Ignores the args; answers {"list":[{"component","interfaces":[...]}]}.
    bool processRequest(const Json::Value& args, const Json::Value& token,
                        uint32_t connection) override;

private:
    InterfaceStatusProvider* m_Owner;
};

class UpdateInterfaceStatus : public SignalMessageHandler {
public:
    explicit UpdateInterfaceStatus(InterfaceStatusProvider* owner) : m_Owner(owner) {}
    std::string getComponent() const override;
    std::string getInterface() const override;
    std::string getName() const override;
    std::string getNotifyName() const override { return std::string(); }
    // A second sign-in is accepted silently, forceSend is ignored and nothing is sent back; an
    // unknown sign-out is ignored.
    void signIn(uint32_t connection, bool forceSend) override;
    void signOut(uint32_t connection, bool quiet) override;
    // Pushes {"list":[{"component","interfaces":[[interface,available]]}]} to every subscriber.
    void sendUpdate(const std::pair<std::string, std::string>& entry, bool available);
    const std::set<uint32_t>& getSubscribers() const { return m_Subscribers; }

private:
    InterfaceStatusProvider* m_Owner;
    std::set<uint32_t> m_Subscribers;
};

class InterfaceStatusProvider : public Provider, public IProviderStatusListener {
public:
    // component -> interface -> available, both ordered byte-wise.
    using StatusTable = std::map<std::string, std::map<std::string, bool>>;

    static const char* const INTERFACE_NAME;

    // The handlers come from the model (a default one when null). Always connected.
    explicit InterfaceStatusProvider(core::memory::Model* model);
    ~InterfaceStatusProvider() override;

    // Moves the listener registration along with the task.
    bool setCommunicationTask(const core::AutoPtr<JsonWsCommunicationTask>& task) override;
    void onProviderStatus(Provider* provider, bool available) override;

    // The table after adding every registered provider it does not know yet with its current
    // availability.
    const StatusTable& getStatusTable();

private:
    core::AutoPtr<UpdateInterfaceStatus> m_Update;
    StatusTable m_Table;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
