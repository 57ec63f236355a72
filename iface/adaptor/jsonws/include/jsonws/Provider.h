#pragma once

// The server end of one interface served over the JSON transport. The communication task finds
// a provider by (component, interface) and hands it requests, registrations and
// unregistrations; the provider routes them to the handler of the named operation or signal
// and offers the handlers the task's send operations. Everything runs on the task's agent.
//
// Ownership: the task keeps registered providers (counted); a provider keeps its handlers
// (counted) and they point back to it plainly; the provider refers to the task without owning
// it, through the pointer the task sets on registration and clears on unregistration.

#include "core/AutoPtr.h"
#include "jsonws/MessageAddress.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class JsonWsCommunicationTask;

// What every operation and signal handler reports about itself. The three names are fixed for
// the handler's life.
class MessageHandler {
public:
    virtual ~MessageHandler();
    virtual std::string getComponent() const = 0;
    virtual std::string getInterface() const = 0;
    // The operation or attribute name, without the interface.
    virtual std::string getName() const = 0;

    // The handler's address, made of the three names on the first call (on the task's agent)
    // and kept with its written form: every reply carries it.
    const MessageAddress& makeAddress() const;

private:
    mutable MessageAddress m_Address;
    mutable WrittenAddress m_Written;
    mutable bool m_AddressMade = false;
};

class MethodMessageHandler : public MessageHandler {
public:
    // "req" and "res" followed by the operation name unless a handler names them otherwise.
    virtual std::string getRequestName() const;
    virtual std::string getResultName() const;
    // Handles one request and answers it itself, now or later, in every case: a result, a
    // custom error or a built-in error. True when accepted (the call was issued or the reply
    // handed to the task), and for a refusal where the interface counts the refusal's answer
    // as handled (SimpleProviderBase::REFUSALS_HANDLED).
    virtual bool processRequest(const Json::Value& args, const Json::Value& token,
                                uint32_t connection) = 0;
};

class SignalMessageHandler : public MessageHandler {
public:
    // "notify" followed by the attribute name unless a handler names it otherwise.
    virtual std::string getNotifyName() const;
    // Adds or removes one subscriber connection; the handler sends its own errors (303 when
    // already registered, 304 when not registered unless quiet).
    virtual void signIn(uint32_t connection, bool forceSend) = 0;
    virtual void signOut(uint32_t connection, bool quiet) = 0;
};

class Provider {
public:
    using MethodHandlers = std::map<std::string, core::AutoPtr<MethodMessageHandler>>;
    using SignalHandlers = std::map<std::string, core::AutoPtr<SignalMessageHandler>>;

    Provider(const std::string& component, const std::string& interface);
    // Unregisters from the task it still has.
    virtual ~Provider();
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    // Set by the task on registration, cleared (empty pointer) on unregistration.
    virtual bool setCommunicationTask(const core::AutoPtr<JsonWsCommunicationTask>& task);
    JsonWsCommunicationTask* getCommunicationTask() const { return m_Task.get(); }

    const std::string& getComponent() const { return m_Component; }
    const std::string& getInterface() const { return m_Interface; }
    bool isConnected() const { return m_Connected; }

    // Stores a handler under its exact, case-sensitive name, replacing an earlier one.
    void addMethodHandler(const std::string& name,
                          const core::AutoPtr<MethodMessageHandler>& handler);
    void addSignalHandler(const std::string& name,
                          const core::AutoPtr<SignalMessageHandler>& handler);
    const MethodHandlers& getMethodHandlers() const { return m_MethodHandlers; }
    const SignalHandlers& getSignalHandlers() const { return m_SignalHandlers; }

    // While not connected every request and (un)registration is answered 301 "server not
    // connected"; an unknown name 102 "method not available" or 103 "signal not available".
    bool handleRequest(const std::string& name, const Json::Value& args, const Json::Value& token,
                       uint32_t connection);
    bool handleRegister(const std::string& name, bool forceSend, uint32_t connection);
    bool handleUnregister(const std::string& name, uint32_t connection);
    // Signs the connection out of every signal quietly.
    void onConnectionClosed(uint32_t connection);
    // The task stops serving (on its agent, while every manager's agent still runs): a provider
    // ends the local subscriptions it holds, which would otherwise outlive the deployment.
    virtual void stopServing() {}

    // Tell the task's provider-status listeners; nothing without a task.
    void notifyConnected();
    void notifyDisconnected();

    // Forward to the task; false (nothing sent) without a task.
    bool sendResult(const MessageAddress& address, const Json::Value& args,
                    const Json::Value& token, uint32_t connection);
    // A "result" written already, as the task writes it (compact::result).
    bool sendWrittenResult(std::string text, uint32_t connection);
    bool sendCustomError(const MessageAddress& address, const Json::Value& customError,
                         const Json::Value& token, uint32_t connection);
    bool sendSignal(const MessageAddress& address, const Json::Value& value, bool invalid,
                    uint32_t connection);
    // The value for every connection of the set, written once.
    bool sendSignal(const MessageAddress& address, const Json::Value& value, bool invalid,
                    const std::set<uint32_t>& connections);
    bool sendMethodError(const MessageAddress& address, int code, const std::string& description,
                         const Json::Value& token, uint32_t connection);
    bool sendSignalError(const MessageAddress& address, int code, const std::string& description,
                         uint32_t connection);

protected:
    void setConnectedFlag(bool connected) { m_Connected = connected; }

private:
    // The signal's handler; null, with the error sent, while not connected or for an unknown name.
    core::AutoPtr<SignalMessageHandler> signalHandlerFor(const std::string& name, uint32_t connection);

    core::AutoPtr<JsonWsCommunicationTask> m_Task;
    std::string m_Component;
    std::string m_Interface;
    MethodHandlers m_MethodHandlers;
    SignalHandlers m_SignalHandlers;
    bool m_Connected = false;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
