#include "jsonws/SimpleProviderBase.h"

#include "config/Configuration.h"
#include "jsonws/BuiltinError.h"

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

SimpleProviderBase::SimpleProviderBase(const std::string& component, const std::string& interface)
    : Provider(component, interface),
      m_DynamicSubscriptions(base::config::Configuration::getSection("interface")
                                 .getBool("private_json_dynamic_subscriptions", false)),
      m_Lifetime(std::make_shared<SimpleProviderBase*>(this)) {}

SimpleProviderBase::~SimpleProviderBase() {
    // The source (a member of the derived provider) is gone already and took the callback
    // with it; reports posted before find the provider expired.
    m_Lifetime.reset();
    m_Deferred.clear();
}

bool SimpleProviderBase::setCommunicationTask(const core::AutoPtr<JsonWsCommunicationTask>& task) {
    const bool hadTask = getCommunicationTask() != nullptr;
    Provider::setCommunicationTask(task);
    if (task && !hadTask) {
        watchAvailability();
    } else if (!task && hadTask) {
        if (m_Watching && m_Source) m_Source->clearAvailabilityCallback();
        m_Watching = false;
        // The task told its listeners on unregistration; a later registration starts over.
        setConnectedFlag(false);
    }
    return true;
}

void SimpleProviderBase::setAvailabilitySource(comm::DynamicProxyBase* proxy,
                                               const core::Agent& agent) {
    if (m_Watching && m_Source) m_Source->clearAvailabilityCallback();
    m_Watching = false;
    m_Source = proxy;
    m_SourceAgent = agent;
    if (getCommunicationTask()) watchAvailability();
}

void SimpleProviderBase::watchAvailability() {
    if (!m_Source || m_Watching) return;
    std::weak_ptr<SimpleProviderBase*> alive = m_Lifetime;
    m_Watching = m_Source->setAvailabilityCallback(
        [alive](bool available) {
            if (auto self = alive.lock()) (*self)->setConnected(available);
        },
        m_SourceAgent);
}

void SimpleProviderBase::setConnected(bool available) {
    if (available == isConnected()) return;
    setConnectedFlag(available);
    if (!available) {
        notifyDisconnected();
        return;
    }
    notifyConnected();
    if (m_DynamicSubscriptions) return;
    // By index: a subscription step may add to the list.
    for (std::size_t i = 0; i < m_Deferred.size(); ++i)
        if (m_Deferred[i]) m_Deferred[i]();
}

void SimpleProviderBase::addDeferredSubscription(const DeferredSubscription& subscription) {
    if (subscription) m_Deferred.push_back(subscription);
}

RequestProcessorBase::RequestProcessorBase(Provider* provider,
                                           const base::log::Context& providerLog,
                                           const std::string& name,
                                           const std::string& requestName,
                                           const std::string& resultName,
                                           const std::type_info& type)
    : m_Provider(provider),
      m_ProviderLog(providerLog),
      m_Name(name),
      m_Log(type),
      m_RequestName(requestName),
      m_ResultName(resultName) {}

RequestProcessorBase::~RequestProcessorBase() = default;

std::string RequestProcessorBase::getComponent() const { return m_Provider->getComponent(); }
std::string RequestProcessorBase::getInterface() const { return m_Provider->getInterface(); }
std::string RequestProcessorBase::getName() const { return m_Name; }

std::string RequestProcessorBase::getRequestName() const {
    if (m_RequestName.empty()) m_RequestName = "req" + m_Name;
    return m_RequestName;
}

std::string RequestProcessorBase::getResultName() const {
    if (m_ResultName.empty()) m_ResultName = "res" + m_Name;
    return m_ResultName;
}

void RequestProcessorBase::refuseArguments(const Json::Value& token, uint32_t connection) {
    m_ProviderLog.error("failed to deserialize message!");
    m_Provider->sendMethodError(makeAddress(), InvalidArguments, std::string(), token, connection);
}

void RequestProcessorBase::refuseCall(const Json::Value& token, uint32_t connection) {
    m_Provider->sendMethodError(makeAddress(), NotProcessed, std::string(), token, connection);
}

void RequestProcessorBase::noteResult(const CallerContext& context) {
    if (m_ProviderLog.isVerboseEnabled())
        m_ProviderLog.verbose("onResult() : senderHandle=%u", context.senderHandle);
}

void RequestProcessorBase::resultUnwritable() { m_Log.error("failed to serialize message"); }

void RequestProcessorBase::sendResult(const CallerContext& context, const Json::Value& args) {
    m_Provider->sendResult(makeAddress(), args, context.token, context.senderHandle);
}

void RequestProcessorBase::noteError() {
    m_ProviderLog.warn("onError() : command=%s", m_Name.c_str());
}

void RequestProcessorBase::sendCustomError(const CallerContext& context,
                                           const Json::Value& custom) {
    m_Provider->sendCustomError(makeAddress(), custom, context.token, context.senderHandle);
}

void RequestProcessorBase::sendNotProcessed(const CallerContext& context) {
    m_ProviderLog.warn("onNotProcessed() : command=%s", m_Name.c_str());
    m_Provider->sendMethodError(makeAddress(), NotProcessed, std::string(), context.token,
                                context.senderHandle);
}

SignInProcessorBase::SignInProcessorBase(SimpleProviderBase* provider,
                                         const base::log::Context& providerLog,
                                         const std::string& name, const std::string& notifyName,
                                         const std::type_info& type)
    : m_Provider(provider),
      m_ProviderLog(providerLog),
      m_Name(name),
      m_Log(type),
      m_NotifyName(notifyName) {}

SignInProcessorBase::~SignInProcessorBase() = default;

std::string SignInProcessorBase::getComponent() const { return m_Provider->getComponent(); }
std::string SignInProcessorBase::getInterface() const { return m_Provider->getInterface(); }
std::string SignInProcessorBase::getName() const { return m_Name; }

std::string SignInProcessorBase::getNotifyName() const {
    if (m_NotifyName.empty()) m_NotifyName = "notify" + m_Name;
    return m_NotifyName;
}

void SignInProcessorBase::signIn(uint32_t connection, bool forceSend) {
    if (!m_Clients.insert(connection).second) {
        if (m_Log.isVerboseEnabled()) m_Log.verbose("client %u already registered", connection);
        sendError(connection, AlreadyRegistered,
                  "signal '" + m_Name + "' is already registered");
        return;
    }
    if (m_Log.isDebugEnabled()) m_Log.debug("register client %u", connection);
    if (!isSubscribed()) subscribeLocally();
    if (!forceSend) return;
    if (m_HasCached) {
        m_Provider->sendSignal(makeAddress(), m_Cached, false, connection);
        return;
    }
    Json::Value placeholder;
    if (!writePlaceholder(placeholder)) placeholder = Json::Value();
    m_Provider->sendSignal(makeAddress(), placeholder, true, connection);
}

void SignInProcessorBase::signOut(uint32_t connection, bool quiet) {
    if (m_Clients.erase(connection)) {
        if (m_Log.isDebugEnabled()) m_Log.debug("unregister client %u", connection);
        if (m_Provider->hasDynamicSubscriptions() && m_Clients.empty() && isSubscribed()) {
            // A sign-out that cannot be posted keeps the subscription, which the next
            // subscriber then shares; nothing is sent while nobody is registered.
            if (signOutLocally()) {
                m_HasCached = false;
                m_Cached = Json::Value();
            }
        }
        return;
    }
    if (quiet) return;
    if (m_Log.isVerboseEnabled()) m_Log.verbose("client %u was not registered", connection);
    sendError(connection, NotRegistered, "signal '" + m_Name + "' is not registered");
}

void SignInProcessorBase::pushCachedValue() {
    if (!m_HasCached) return;
    for (uint32_t connection : m_Clients)
        m_Provider->sendSignal(makeAddress(), m_Cached, false, connection);
}

void SignInProcessorBase::noteStatus() {
    if (m_Log.isVerboseEnabled()) m_Log.verbose("onStatus()");
}

void SignInProcessorBase::statusUnwritable() {
    m_ProviderLog.error("failed to serialize message!");
}

void SignInProcessorBase::takeValue(Json::Value& value) {
    m_Cached.swap(value);
    m_HasCached = true;
    pushCachedValue();
}

void SignInProcessorBase::cancelled() {
    m_Log.warn("onCancel()");
    for (uint32_t connection : m_Clients)
        sendError(connection, RegistrationCancelled, "subscription cancelled from server");
    m_Clients.clear();
    m_HasCached = false;
    m_Cached = Json::Value();
}

void SignInProcessorBase::sendError(uint32_t connection, int code,
                                    const std::string& description) {
    m_Provider->sendSignalError(makeAddress(), code, description, connection);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
