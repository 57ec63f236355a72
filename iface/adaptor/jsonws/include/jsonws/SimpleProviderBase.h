#pragma once

// The base of every generated interface provider: follows the availability of the local
// interface behind it and keeps the deferred subscriptions that subscribe every attribute while
// dynamic subscriptions are off (configuration "interface" / "private_json_dynamic_subscriptions",
// default false).
//
// The availability callback is registered with the local proxy only once the task has taken
// the provider (and cleared when it lets go), so no report can reach a provider that is still
// being built or that the task does not know. Reports run on the agent given with the source.

#include "comm/DynamicProxyBase.h"
#include "core/Agent.h"
#include "jsonws/MessageAddress.h"
#include "jsonws/Provider.h"
#include "log/Context.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class SimpleProviderBase : public Provider {
public:
    using DeferredSubscription = std::function<void()>;

    SimpleProviderBase(const std::string& component, const std::string& interface);
    ~SimpleProviderBase() override;

    // Registers or clears the availability callback with the source, then stores the task.
    bool setCommunicationTask(const core::AutoPtr<JsonWsCommunicationTask>& task) override;

    // The availability callback: on a change, tells the task's listeners and, on becoming
    // available with dynamic subscriptions off, runs every deferred subscription in order (again
    // after each return of the interface).
    void setConnected(bool available);

    bool hasDynamicSubscriptions() const { return m_DynamicSubscriptions; }
    void addDeferredSubscription(const DeferredSubscription& subscription);
    std::size_t getDeferredSubscriptionCount() const { return m_Deferred.size(); }

protected:
    // The proxy of the local interface whose availability the provider follows, and the agent
    // the reports run on (the task's). Called by the derived constructor; the proxy must live as
    // long as the provider.
    void setAvailabilitySource(comm::DynamicProxyBase* proxy, const core::Agent& agent);

private:
    void watchAvailability();

    bool m_DynamicSubscriptions;
    std::vector<DeferredSubscription> m_Deferred;
    comm::DynamicProxyBase* m_Source = nullptr;
    core::Agent m_SourceAgent;
    bool m_Watching = false;
    // Reports already posted when the provider goes find this expired.
    std::shared_ptr<SimpleProviderBase*> m_Lifetime;
};

// What a generated provider's request processor does that does not depend on the operation:
// its names and the answers it sends. Compiled once here, so that the per-operation template
// (jsonws/SimpleProvider.h) holds only the conversions and the call.
class RequestProcessorBase : public MethodMessageHandler {
public:
    // The log context is named after the per-operation type; providerLog is the provider's.
    RequestProcessorBase(Provider* provider, const base::log::Context& providerLog,
                         const std::string& name, const std::string& requestName,
                         const std::string& resultName, const std::type_info& type);
    ~RequestProcessorBase() override;

    std::string getComponent() const override;
    std::string getInterface() const override;
    std::string getName() const override;
    std::string getRequestName() const override;
    std::string getResultName() const override;

protected:
    // The request's arguments did not read: logged and answered InvalidArguments.
    void refuseArguments(const Json::Value& token, uint32_t connection);
    // The call could not be issued: answered NotProcessed.
    void refuseCall(const Json::Value& token, uint32_t connection);
    void noteResult(const CallerContext& context);
    void resultUnwritable();
    void sendResult(const CallerContext& context, const Json::Value& args);
    void noteError();
    void sendCustomError(const CallerContext& context, const Json::Value& custom);
    void sendNotProcessed(const CallerContext& context);

private:
    Provider* m_Provider;
    const base::log::Context& m_ProviderLog;
    std::string m_Name;
    base::log::ContextStandard m_Log;
    mutable std::string m_RequestName;
    mutable std::string m_ResultName;
};

// What a generated provider's sign-in processor does that does not depend on the attribute:
// the subscribed connections, the last value as JSON and the answers. The per-attribute part
// holds the local subscription behind the hooks.
class SignInProcessorBase : public SignalMessageHandler {
public:
    SignInProcessorBase(SimpleProviderBase* provider, const base::log::Context& providerLog,
                        const std::string& name, const std::string& notifyName,
                        const std::type_info& type);
    ~SignInProcessorBase() override;

    std::string getComponent() const override;
    std::string getInterface() const override;
    std::string getName() const override;
    std::string getNotifyName() const override;

    void signIn(uint32_t connection, bool forceSend) override;
    void signOut(uint32_t connection, bool quiet) override;

    void pushCachedValue();
    const std::set<uint32_t>& getClients() const { return m_Clients; }

protected:
    // Whether a local subscription is held.
    virtual bool isSubscribed() const = 0;
    virtual void subscribeLocally() = 0;
    // Signs the held subscription out; false (still held) when the sign-out could not be posted.
    virtual bool signOutLocally() = 0;
    // The value sent to a forced registration before the first one came.
    virtual bool writePlaceholder(Json::Value& target) const = 0;

    void noteStatus();
    void statusUnwritable();
    // A new value, already converted, becomes the last one and goes to every subscriber.
    void takeValue(Json::Value& value);
    // The local subscription ended without being asked to: every subscriber is told.
    void cancelled();

private:
    void sendError(uint32_t connection, int code, const std::string& description);

    SimpleProviderBase* m_Provider;
    const base::log::Context& m_ProviderLog;
    std::string m_Name;
    base::log::ContextStandard m_Log;
    mutable std::string m_NotifyName;
    std::set<uint32_t> m_Clients;
    Json::Value m_Cached;
    bool m_HasCached = false;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
