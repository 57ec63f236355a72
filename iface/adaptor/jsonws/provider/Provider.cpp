/*
 * Routes requests and signal registrations by name to the handlers a provider holds, and hands
 * their answers to the communication task. An incoming call first passes the connected flag and
 * then the handler lookup; a failure of either is answered with an error right here. The send
 * methods forward to the task: they return false when there is none, and true says just that the
 * message was handed over, not that it reached the peer. The task is set through
 * setCommunicationTask, and the destructor unregisters from it.
 */
#include "jsonws/Provider.h"

#include "CompactWriter.h"
#include "jsonws/BuiltinError.h"
#include "jsonws/JsonWsCommunicationTask.h"
#include "log/Context.h"

#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {

// Which connection asked for what: the controllers behind the providers see only the call.
const base::log::Context& requestLog() {
    // Created on the first request that gets as far as the log check, then shared by all
    // providers.
    static const base::log::Context log("qz::iface::adaptor::jsonws::Provider");
    return log;
}

}  // namespace

MessageHandler::~MessageHandler() = default;

// Builds the address and its written JSON parts on the first call and reuses them for later
// messages. The names come from virtual methods, so this cannot happen in the constructor. The
// address points to m_Written inside this handler and is good only as long as the handler lives.
// No lock is taken: the first call must be over before another thread asks, which
// RequestProcessor::processRequest sees to.
const MessageAddress& MessageHandler::makeAddress() const {
    if (!m_AddressMade) {
        m_Address = MessageAddress(getComponent(), getInterface(), getName());
        Json::FastWriter library;
        library.omitEndingLineFeed();
        m_Written.component = "\"component\":";
        compact::string(m_Address.component, library, m_Written.component);
        m_Written.wireName.clear();
        compact::wireName(m_Address.interface, m_Address.name, library, m_Written.wireName);
        m_Address.written = &m_Written;
        m_AddressMade = true;
    }
    return m_Address;
}

// The default message names: method Foo is requested as reqFoo and answered as resFoo, and signal
// Foo is sent as notifyFoo.
std::string MethodMessageHandler::getRequestName() const {
    return "req" + getName();
}
std::string MethodMessageHandler::getResultName() const {
    return "res" + getName();
}
std::string SignalMessageHandler::getNotifyName() const {
    return "notify" + getName();
}

Provider::Provider(const std::string& component, const std::string& interface)
    : m_Component(component), m_Interface(interface) {}

// The task is told first, while the handlers still exist. The derived parts are already destroyed
// at this point, so a virtual call coming back from the task ends in this class's version.
Provider::~Provider() {
    if (m_Task) m_Task->unregisterProvider(this);
    m_SignalHandlers.clear();
    m_MethodHandlers.clear();
}

// Stores the task and nothing more. An override that has to do something with the old task must do
// it before calling this.
bool Provider::setCommunicationTask(const core::AutoPtr<JsonWsCommunicationTask>& task) {
    m_Task = task;
    return true;
}

// A second handler under the same name replaces the first. A null handler makes requests for the
// name fail as "method not available".
void Provider::addMethodHandler(const std::string& name,
                                const core::AutoPtr<MethodMessageHandler>& handler) {
    m_MethodHandlers[name] = handler;
}

void Provider::addSignalHandler(const std::string& name,
                                const core::AutoPtr<SignalMessageHandler>& handler) {
    m_SignalHandlers[name] = handler;
}

// Without the interface behind it every request, registration and unregistration is answered
// "server not connected" before its name is looked at.
bool Provider::handleRequest(const std::string& name, const Json::Value& args,
                             const Json::Value& token, uint32_t connection) {
    if (!m_Connected) {
        sendMethodError(MessageAddress(m_Component, m_Interface, name), NotProcessed,
                        "server not connected", token, connection);
        return false;
    }
    auto it = m_MethodHandlers.find(name);
    if (it == m_MethodHandlers.end() || !it->second) {
        sendMethodError(MessageAddress(m_Component, m_Interface, name), InvalidMethod,
                        "method not available", token, connection);
        return false;
    }
    if (requestLog().isDebugEnabled()) {
        requestLog().debug("%s.%s from connection %u", m_Interface.c_str(), name.c_str(),
                           static_cast<unsigned>(connection));
    }
    // Held while it runs: the handler may replace itself.
    core::AutoPtr<MethodMessageHandler> handler = it->second;
    return handler->processRequest(args, token, connection);
}

// The lookup shared by registration and unregistration. An empty result means the error has
// already been sent, so the callers just return false. The returned pointer also holds the handler
// while it is being used.
core::AutoPtr<SignalMessageHandler> Provider::signalHandlerFor(const std::string& name,
                                                               uint32_t connection) {
    const MessageAddress address(m_Component, m_Interface, name);
    if (!m_Connected) {
        sendSignalError(address, NotProcessed, "server not connected", connection);
        return core::AutoPtr<SignalMessageHandler>();
    }
    auto it = m_SignalHandlers.find(name);
    if (it == m_SignalHandlers.end() || !it->second) {
        sendSignalError(address, InvalidSignal, "signal not available", connection);
        return core::AutoPtr<SignalMessageHandler>();
    }
    return it->second;
}

bool Provider::handleRegister(const std::string& name, bool forceSend, uint32_t connection) {
    core::AutoPtr<SignalMessageHandler> handler = signalHandlerFor(name, connection);
    if (!handler) return false;
    handler->signIn(connection, forceSend);
    return true;
}

// A sign-out the peer asked for, so it is not quiet: a connection that was not registered may be
// told. While the interface is disconnected the request is refused and the registration stays.
bool Provider::handleUnregister(const std::string& name, uint32_t connection) {
    core::AutoPtr<SignalMessageHandler> handler = signalHandlerFor(name, connection);
    if (!handler) return false;
    handler->signOut(connection, false);
    return true;
}

// Works on a copy of the handler pointers, so a sign-out that changes the map or replaces a
// handler does not disturb the walk. It bypasses signalHandlerFor on purpose: the registrations of
// a closed connection have to go even while the interface is disconnected, and quietly, as nobody
// is left to read an error.
void Provider::onConnectionClosed(uint32_t connection) {
    std::vector<core::AutoPtr<SignalMessageHandler>> handlers;
    handlers.reserve(m_SignalHandlers.size());
    for (auto& entry : m_SignalHandlers) handlers.push_back(entry.second);
    for (auto& handler : handlers)
        if (handler) handler->signOut(connection, true);
}

// Reports to the task without touching the connected flag; the caller sets that first, as
// SimpleProviderBase::setConnected does.
void Provider::notifyConnected() {
    if (m_Task) m_Task->providerConnected(this);
}

void Provider::notifyDisconnected() {
    if (m_Task) m_Task->providerDisconnected(this);
}

bool Provider::sendResult(const MessageAddress& address, const Json::Value& args,
                          const Json::Value& token, uint32_t connection) {
    if (!m_Task) return false;
    m_Task->sendResult(address, args, token, connection);
    return true;
}

// Takes a complete message, with its token already written into it, which is why neither address
// nor token is passed.
bool Provider::sendWrittenResult(std::string text, uint32_t connection) {
    if (!m_Task) return false;
    m_Task->sendText(std::move(text), connection, true);
    return true;
}

bool Provider::sendCustomError(const MessageAddress& address, const Json::Value& customError,
                               const Json::Value& token, uint32_t connection) {
    if (!m_Task) return false;
    m_Task->sendCustomError(address, customError, token, connection);
    return true;
}

bool Provider::sendSignal(const MessageAddress& address, const Json::Value& value, bool invalid,
                          uint32_t connection) {
    if (!m_Task) return false;
    m_Task->sendSignal(address, value, invalid, connection);
    return true;
}

// Hands the value over once for the whole set of connections, instead of once for each.
bool Provider::sendSignal(const MessageAddress& address, const Json::Value& value, bool invalid,
                          const std::set<uint32_t>& connections) {
    if (!m_Task) return false;
    m_Task->sendSignal(address, value, invalid, connections);
    return true;
}

// A method error carries the caller's token so that the peer can match it to its request. The
// signal error below has none, since registrations arrive without a token.
bool Provider::sendMethodError(const MessageAddress& address, int code,
                               const std::string& description, const Json::Value& token,
                               uint32_t connection) {
    if (!m_Task) return false;
    m_Task->sendMethodError(address, code, description, token, connection);
    return true;
}

bool Provider::sendSignalError(const MessageAddress& address, int code,
                               const std::string& description, uint32_t connection) {
    if (!m_Task) return false;
    m_Task->sendSignalError(address, code, description, connection);
    return true;
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
