#pragma once

// The client half of a JSON interface: stands in for an interface that a remote peer serves,
// so that local managers can bind dynamic proxies to it. It holds the remote interface's names,
// the connection that serves it (0: none) and the proxy master whose availability follows that
// connection, and turns requests and subscriptions into calls of the communication task. Runs
// on the task's agent; the master guards itself.

#include "comm/SimpleDynamicProxyMaster.h"
#include "core/AutoPtr.h"
#include "jsonws/ResultHandlers.h"

#include <json/value.h>

#include <cstdint>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class JsonWsCommunicationTask;

class Facade {
public:
    Facade(const std::string& component, const std::string& interface);
    // Unregisters from the task it still has.
    virtual ~Facade();
    Facade(const Facade&) = delete;
    Facade& operator=(const Facade&) = delete;

    // Set by the task on registration, cleared on unregistration.
    virtual bool setCommunicationTask(const core::AutoPtr<JsonWsCommunicationTask>& task);
    JsonWsCommunicationTask* getCommunicationTask() const { return m_Task.get(); }

    // The connection serving the interface; going from 0 to a connection or back first tells
    // the proxy master the new availability.
    void setConnection(uint32_t connection);
    uint32_t getConnection() const { return m_Connection; }

    // False (nothing sent) without a connection or a task.
    bool sendRequest(const Json::Value& args, const std::string& method,
                     const core::AutoPtr<IMethodCallResultHandler>& handler);
    bool registerSignal(const std::string& signal,
                        const core::AutoPtr<ISignalReceiveHandler>& handler);
    bool unregisterSignal(const std::string& signal, bool send);

    const std::string& getComponent() const { return m_Component; }
    const std::string& getInterface() const { return m_Interface; }
    comm::SimpleDynamicProxyMaster& getProxyMaster() { return m_Master; }

private:
    core::AutoPtr<JsonWsCommunicationTask> m_Task;
    std::string m_Component;
    std::string m_Interface;
    comm::SimpleDynamicProxyMaster m_Master;
    uint32_t m_Connection = 0;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
