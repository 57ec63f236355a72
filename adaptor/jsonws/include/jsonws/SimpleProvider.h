#pragma once

// The generic JSON provider of one manager interface I: one request processor per operation,
// which reads the request's "args" into the argument record, calls the local manager through
// the provider's proxy and answers the peer exactly once (result, error without "customError",
// or a built-in error), and one sign-in processor per attribute, which shares one local
// subscription among every registered connection, converts each value once, keeps the last
// one and sends it as a "signal" to each subscriber.
//
// A generated provider (idl/jsonws/<module>Provider.h) derives from SimpleProvider<I> and only
// fills the name table in its constructor with addRequestProcessor and addSignInProcessor.
// Everything runs on the communication task's agent, whose model and agent the provider copies.
//
// Records are converted through JsonCodec<T>, which the generated provider source specialises
// (QZ_JSONWS_CODEC) where every converter of the interface is declared.
//
// Lifetime: the task owns the provider. Pending calls and live subscriptions point at their
// processors; the provider signs every subscription out when it goes, and the deployment stops
// the agents before it releases the task, so no answer reaches a destroyed processor.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "core/AutoPtr.h"
#include "core/RefCountedPtr.h"
#include "core/ResourcesBinder.h"
#include "jsonws/BuiltinError.h"
#include "jsonws/JsonWsCommunicationTask.h"
#include "jsonws/MessageAddress.h"
#include "jsonws/SimpleProviderBase.h"
#include "log/Context.h"

#include <json/value.h>

#include <cstdint>
#include <exception>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

// The JSON reader and writer of one record; specialised per record by QZ_JSONWS_CODEC.
template <class T>
struct JsonCodec;

#define QZ_JSONWS_CODEC(T)                                                               \
    template <>                                                                          \
    struct JsonCodec<T> {                                                                \
        static bool read(const Json::Value& source, T& target) {                         \
            return fromJson(source, target);                                             \
        }                                                                                \
        static bool write(Json::Value& target, const T& value) { return toJson(target, value); } \
    }

// The codec's reader and writer, a thrown exception (out of memory, a converter that throws)
// counting as a failure like a false answer.
template <class T>
bool readJson(const Json::Value& source, T& target) {
    try {
        return JsonCodec<T>::read(source, target);
    } catch (const std::exception&) {
        return false;
    }
}

template <class T>
bool writeJson(Json::Value& target, const T& value) {
    try {
        return JsonCodec<T>::write(target, value);
    } catch (const std::exception&) {
        return false;
    }
}

template <class I>
class SimpleProvider : public SimpleProviderBase {
public:
    using Interface = I;
    using Proxy = comm::DynamicProxy<I>;

    template <class Tag>
    class RequestMessageProcessor;
    template <class Tag>
    class SignInMessageProcessor;

    SimpleProvider(JsonWsCommunicationTask* task, const Proxy& proxy, const std::string& component,
                   const std::string& interface)
        : SimpleProviderBase(component, interface),
          m_Log(typeid(SimpleProvider)),
          m_Binder(task ? task->getModel() : nullptr, task ? task->getAgent() : core::Agent()),
          m_Proxy(proxy) {
        // Reports start only once the task has taken the provider (SimpleProviderBase).
        setAvailabilitySource(&m_Proxy, m_Binder.getAgent());
    }

    ~SimpleProvider() override {
        // While the proxy still exists: no subscription may outlive its processor.
        for (Subscriber* subscriber : m_Subscribers) subscriber->detach();
        m_Subscribers.clear();
    }

    // Signs every held subscription out while the managers' agents can still end them.
    void stopServing() override {
        for (Subscriber* subscriber : m_Subscribers) subscriber->detach();
    }

    const Proxy& getProxy() const { return m_Proxy; }
    const core::ResourcesBinder& getBinder() const { return m_Binder; }
    const base::log::Context& getLog() const { return m_Log; }

protected:
    template <class Tag>
    void addRequestProcessor(const std::string& name, const std::string& requestName,
                             const std::string& resultName) {
        auto processor =
            core::memory::pointer::refcounted::RefCountedPtr<RequestMessageProcessor<Tag>>::create(
                m_Binder.getModel(), this, name, requestName, resultName);
        if (processor) addMethodHandler(name, core::AutoPtr<MethodMessageHandler>(processor));
    }

    template <class Tag>
    void addSignInProcessor(const std::string& name, const std::string& notifyName) {
        auto processor =
            core::memory::pointer::refcounted::RefCountedPtr<SignInMessageProcessor<Tag>>::create(
                m_Binder.getModel(), this, name, notifyName);
        if (!processor) return;
        SignInMessageProcessor<Tag>* raw = processor.get();
        addSignalHandler(name, core::AutoPtr<SignalMessageHandler>(processor));
        m_Subscribers.push_back(raw);
        if (!hasDynamicSubscriptions()) addDeferredSubscription([raw] { raw->subscribe(); });
    }

private:
    // What the provider asks of every sign-in processor before it goes.
    class Subscriber {
    public:
        virtual void detach() = 0;

    protected:
        ~Subscriber() = default;
    };

    // The handler part that every processor shares: names and the provider.
    template <class Handler>
    class Named : public Handler {
    public:
        Named(SimpleProvider* provider, const std::string& name)
            : m_Provider(provider), m_Name(name) {}
        std::string getComponent() const override { return m_Provider->getComponent(); }
        std::string getInterface() const override { return m_Provider->getInterface(); }
        std::string getName() const override { return m_Name; }

    protected:
        SimpleProvider* m_Provider;
        std::string m_Name;
    };

    base::log::ContextStandard m_Log;
    core::ResourcesBinder m_Binder;
    Proxy m_Proxy;
    std::vector<Subscriber*> m_Subscribers;

public:
    template <class Tag>
    class RequestMessageProcessor
        : public Named<MethodMessageHandler>,
          public comm::Callback<RequestMessageProcessor<Tag>, core::ResourcesBinder> {
    public:
        using Record = typename Tag::Record;
        using Argument = typename Record::argument_type;
        using Result = typename Record::result_type;
        using Base = comm::Callback<RequestMessageProcessor<Tag>, core::ResourcesBinder>;
        using Call = typename Base::template Request<Tag, CallerContext>;

        RequestMessageProcessor(SimpleProvider* provider, const std::string& name,
                                const std::string& requestName, const std::string& resultName)
            : Named<MethodMessageHandler>(provider, name),
              Base(provider->getBinder().getModel(), provider->getBinder().getAgent()),
              m_Log(typeid(RequestMessageProcessor)),
              m_RequestName(requestName),
              m_ResultName(resultName) {}

        std::string getRequestName() const override {
            if (m_RequestName.empty()) m_RequestName = "req" + this->m_Name;
            return m_RequestName;
        }
        std::string getResultName() const override {
            if (m_ResultName.empty()) m_ResultName = "res" + this->m_Name;
            return m_ResultName;
        }

        bool processRequest(const Json::Value& args, const Json::Value& token,
                            uint32_t connection) override {
            SimpleProvider& provider = *this->m_Provider;
            Argument argument{};
            if (!readJson(args, argument)) {
                provider.getLog().error("failed to deserialize message!");
                provider.sendMethodError(this->makeAddress(), InvalidArguments, std::string(),
                                         token, connection);
                return false;
            }
            if (!this->template issueRequest<Tag>(provider.getProxy(), argument,
                                                  CallerContext(connection, token))) {
                provider.sendMethodError(this->makeAddress(), NotProcessed, std::string(), token,
                                         connection);
                return false;
            }
            return true;
        }

        // The answers, on the task's agent.
        void onResult(Call& call, const Result& result) {
            const CallerContext& context = call.getToken();
            SimpleProvider& provider = *this->m_Provider;
            if (provider.getLog().isVerboseEnabled())
                provider.getLog().verbose("onResult() : senderHandle=%u", context.senderHandle);
            Json::Value args;
            if (!writeJson(args, result)) {
                m_Log.error("failed to serialize message");
                return;
            }
            provider.sendResult(this->makeAddress(), args, context.token, context.senderHandle);
        }
        void onError(Call& call) {
            const CallerContext& context = call.getToken();
            this->m_Provider->getLog().warn("onError() : command=%s", this->m_Name.c_str());
            // The error record travels as "customError"; without one there is none.
            Json::Value custom;
            if constexpr (!std::is_void<typename Record::error_type>::value) {
                if (!writeJson(custom, call.m_Error)) custom = Json::Value();
            }
            this->m_Provider->sendCustomError(this->makeAddress(), custom, context.token,
                                              context.senderHandle);
        }
        void onNotProcessed(Call& call) {
            const CallerContext& context = call.getToken();
            this->m_Provider->getLog().warn("onNotProcessed() : command=%s",
                                            this->m_Name.c_str());
            this->m_Provider->sendMethodError(this->makeAddress(), NotProcessed, std::string(),
                                              context.token, context.senderHandle);
        }

    private:
        base::log::ContextStandard m_Log;
        mutable std::string m_RequestName;
        mutable std::string m_ResultName;
    };

    template <class Tag>
    class SignInMessageProcessor
        : public Named<SignalMessageHandler>,
          public comm::Callback<SignInMessageProcessor<Tag>, core::ResourcesBinder>,
          public Subscriber {
    public:
        using Record = typename Tag::Record;
        using Status = typename Record::status_type;
        using Base = comm::Callback<SignInMessageProcessor<Tag>, core::ResourcesBinder>;
        using Registration = typename Base::template Subscription<Tag>;

        SignInMessageProcessor(SimpleProvider* provider, const std::string& name,
                               const std::string& notifyName)
            : Named<SignalMessageHandler>(provider, name),
              Base(provider->getBinder().getModel(), provider->getBinder().getAgent()),
              m_Log(typeid(SignInMessageProcessor)),
              m_NotifyName(notifyName) {}

        ~SignInMessageProcessor() { detach(); }

        std::string getNotifyName() const override {
            if (m_NotifyName.empty()) m_NotifyName = "notify" + this->m_Name;
            return m_NotifyName;
        }

        void signIn(uint32_t connection, bool forceSend) override {
            if (!m_Clients.insert(connection).second) {
                if (m_Log.isVerboseEnabled())
                    m_Log.verbose("client %u already registered", connection);
                sendError(connection, AlreadyRegistered,
                          "signal '" + this->m_Name + "' is already registered");
                return;
            }
            if (m_Log.isDebugEnabled()) m_Log.debug("register client %u", connection);
            if (!m_Registration) subscribe();
            if (!forceSend) return;
            if (m_HasCached) {
                this->m_Provider->sendSignal(this->makeAddress(), m_Cached, false, connection);
                return;
            }
            Json::Value placeholder;
            if (!writeJson(placeholder, Status{})) placeholder = Json::Value();
            this->m_Provider->sendSignal(this->makeAddress(), placeholder, true, connection);
        }

        void signOut(uint32_t connection, bool quiet) override {
            if (m_Clients.erase(connection)) {
                if (m_Log.isDebugEnabled()) m_Log.debug("unregister client %u", connection);
                if (this->m_Provider->hasDynamicSubscriptions() && m_Clients.empty() &&
                    m_Registration) {
                    // A sign-out that cannot be posted keeps the subscription, which the next
                    // subscriber then shares; nothing is sent while nobody is registered.
                    if (m_Registration->signOut()) {
                        m_Registration = nullptr;
                        m_HasCached = false;
                        m_Cached = Json::Value();
                    }
                }
                return;
            }
            if (quiet) return;
            if (m_Log.isVerboseEnabled()) m_Log.verbose("client %u was not registered", connection);
            sendError(connection, NotRegistered,
                      "signal '" + this->m_Name + "' is not registered");
        }

        // The local subscription; one held from before is signed out first, so that a return
        // of the interface never leaves two subscriptions delivering every value twice.
        Registration* subscribe() {
            if (m_Registration) {
                if (!m_Registration->signOut()) return m_Registration;
                m_Registration = nullptr;
            }
            m_Registration = this->template makeSubscription<Tag>(this->m_Provider->getProxy());
            return m_Registration;
        }

        void onStatus(Registration& registration, const Status& status) {
            if (&registration != m_Registration) return;
            if (m_Log.isVerboseEnabled()) m_Log.verbose("onStatus()");
            Json::Value value;
            if (!writeJson(value, status)) {
                this->m_Provider->getLog().error("failed to serialize message!");
                return;
            }
            m_Cached.swap(value);
            m_HasCached = true;
            pushCachedValue();
        }

        // A cancellation by the manager, or a close nobody asked for.
        void onCancel(Registration& registration) {
            if (&registration != m_Registration) return;
            m_Log.warn("onCancel()");
            m_Registration = nullptr;
            for (uint32_t connection : m_Clients)
                sendError(connection, RegistrationCancelled, "subscription cancelled from server");
            m_Clients.clear();
            m_HasCached = false;
            m_Cached = Json::Value();
        }

        void pushCachedValue() {
            if (!m_HasCached) return;
            for (uint32_t connection : m_Clients)
                this->m_Provider->sendSignal(this->makeAddress(), m_Cached, false, connection);
        }

        void detach() override {
            if (m_Registration) m_Registration->signOut();
            m_Registration = nullptr;
        }

        const std::set<uint32_t>& getClients() const { return m_Clients; }
        bool hasRegistration() const { return m_Registration != nullptr; }

    private:
        void sendError(uint32_t connection, int code, const std::string& description) {
            this->m_Provider->sendSignalError(this->makeAddress(), code, description, connection);
        }

        base::log::ContextStandard m_Log;
        mutable std::string m_NotifyName;
        std::set<uint32_t> m_Clients;
        Json::Value m_Cached;
        bool m_HasCached = false;
        Registration* m_Registration = nullptr;
    };
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
