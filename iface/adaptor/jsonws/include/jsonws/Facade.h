#pragma once

// The client half of a JSON interface: stands in for an interface that a remote peer serves,
// so that local managers can bind dynamic proxies to it. It holds the remote interface's names,
// the connection that serves it (0: none) and the proxy master whose availability follows that
// connection, and turns requests and subscriptions into calls of the communication task. Runs
// on the task's agent; the master guards itself.

#include "comm/SimpleDynamicProxyMaster.h"
#include "core/AutoPtr.h"
#include "core/Memory.h"
#include "jsonws/ResultHandlers.h"
#include "log/Context.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class JsonWsCommunicationTask;

// What a facade's call does that depends on the operation: plain functions instantiated per
// operation (jsonws/SimpleFacade.h) over the call record, so that the call and its answer are
// compiled once (Facade::sendCall).
struct FacadeOperation {
    // The call's arguments; false when they do not write.
    bool (*writeArguments)(Json::Value& target, const void* record);
    // The reply into the call's result; false, the result untouched, when it does not read.
    bool (*readResult)(const Json::Value& source, void* record);
    // Sets the status and answers the caller.
    void (*complete)(void* record, int status);
    // One handle more or less of the serving side (comm::InterfaceBase::Call).
    void (*retain)(void* record);
    void (*release)(void* record);
};

// What a facade's attribute keeps beside its local subscribers: whether the peer's signal is
// registered and whether the peer has sent a value since.
struct FacadeSignal {
    bool registered = false;
    bool hasValue = false;
};

// What a facade's attribute does that depends on the attribute, over its local subscribers
// (`local`, a comm::AttributeState of the attribute's record): plain functions instantiated per
// attribute (jsonws/SimpleFacade.h).
struct FacadeAttribute {
    // A signal's value: read, noted as the peer's (hasValue) and pushed to every local
    // subscriber; false, nothing changed, when it does not read.
    bool (*takeValue)(const Json::Value& args, FacadeSignal& signal, void* local);
    // Every local subscription ends as cancelled.
    void (*cancelAll)(void* local);
};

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

    // Sends the call of an operation to the peer and answers it once: result (status 1) when the
    // reply reads as the result, error (2) for a custom error or a result that does not read,
    // not processed (0) for a built-in error, when no peer or task is there or when the
    // arguments do not write; a null record (nobody to answer) is ignored with a line on log. The
    // record's handle is held (in a block of the model) until then.
    void sendCall(void* record, const FacadeOperation& operation, const char* method,
                  core::memory::Model* model, const base::log::Context& log);

    // The first local subscriber of an attribute registers its signal at the peer (a later one
    // when the first could not), with a handler in a block of the model that takes the peer's
    // values and its end. True when the new subscriber starts with the peer's last value; the
    // first one waits for the peer's next signal.
    bool signInSignal(FacadeSignal& signal, void* local, const FacadeAttribute& attribute,
                      const char* name, core::memory::Model* model);
    // After the last local subscriber left: unregisters the signal at the peer, also one that
    // was never registered (the transport then logs that it knows no such signal).
    void signalUnused(FacadeSignal& signal, const char* name);
    // Unregisters every signal still registered, so that no handler of the task points at a
    // state that goes with the facade.
    void unregisterSignals();
    // Forgets a signal the peer ended.
    void forgetSignal(const std::string& name);

    const std::string& getComponent() const { return m_Component; }
    const std::string& getInterface() const { return m_Interface; }
    comm::SimpleDynamicProxyMaster& getProxyMaster() { return m_Master; }

private:
    core::AutoPtr<JsonWsCommunicationTask> m_Task;
    std::string m_Component;
    std::string m_Interface;
    comm::SimpleDynamicProxyMaster m_Master;
    // Unregisters on the connection the signal was registered on.
    bool unregisterSignalOn(const std::string& signal, uint32_t connection);
    std::vector<std::pair<std::string, uint32_t>>::iterator findRegistered(const std::string& name);

    uint32_t m_Connection = 0;
    // Each registered signal with the connection it was registered on.
    std::vector<std::pair<std::string, uint32_t>> m_Registered;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
