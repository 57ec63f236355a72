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

    base::log::ContextStandard m_Log;
    core::ResourcesBinder m_Binder;
    Proxy m_Proxy;
    std::vector<Subscriber*> m_Subscribers;

public:
    // Per operation only the conversions and the call; the rest is RequestProcessorBase's.
    template <class Tag>
    class RequestMessageProcessor
        : public RequestProcessorBase,
          public comm::Callback<RequestMessageProcessor<Tag>, core::ResourcesBinder> {
    public:
        using Record = typename Tag::Record;
        using Argument = typename Record::argument_type;
        using Result = typename Record::result_type;
        using Base = comm::Callback<RequestMessageProcessor<Tag>, core::ResourcesBinder>;
        using Call = typename Base::template Request<Tag, CallerContext>;

        RequestMessageProcessor(SimpleProvider* provider, const std::string& name,
                                const std::string& requestName, const std::string& resultName)
            : RequestProcessorBase(provider, provider->getLog(), name, requestName, resultName,
                                   typeid(RequestMessageProcessor)),
              Base(provider->getBinder().getModel(), provider->getBinder().getAgent()),
              m_Provider(provider) {}

        bool processRequest(const Json::Value& args, const Json::Value& token,
                            uint32_t connection) override {
            Argument argument{};
            if (!readJson(args, argument)) {
                refuseArguments(token, connection);
                return false;
            }
            if (!this->template issueRequest<Tag>(m_Provider->getProxy(), argument,
                                                  CallerContext(connection, token))) {
                refuseCall(token, connection);
                return false;
            }
            return true;
        }

        // The answers, on the task's agent.
        void onResult(Call& call, const Result& result) {
            const CallerContext& context = call.getToken();
            noteResult(context);
            Json::Value args;
            if (!writeJson(args, result)) {
                resultUnwritable();
                return;
            }
            sendResult(context, args);
        }
        void onError(Call& call) {
            noteError();
            // The error record travels as "customError"; without one there is none.
            Json::Value custom;
            if constexpr (!std::is_void<typename Record::error_type>::value) {
                if (!writeJson(custom, call.m_Error)) custom = Json::Value();
            }
            sendCustomError(call.getToken(), custom);
        }
        void onNotProcessed(Call& call) { sendNotProcessed(call.getToken()); }

    private:
        SimpleProvider* m_Provider;
    };

    // Per attribute only the local subscription and the conversion; the connections and the
    // last value are SignInProcessorBase's.
    template <class Tag>
    class SignInMessageProcessor
        : public SignInProcessorBase,
          public comm::Callback<SignInMessageProcessor<Tag>, core::ResourcesBinder>,
          public Subscriber {
    public:
        using Record = typename Tag::Record;
        using Status = typename Record::status_type;
        using Base = comm::Callback<SignInMessageProcessor<Tag>, core::ResourcesBinder>;
        using Registration = typename Base::template Subscription<Tag>;

        SignInMessageProcessor(SimpleProvider* provider, const std::string& name,
                               const std::string& notifyName)
            : SignInProcessorBase(provider, provider->getLog(), name, notifyName,
                                  typeid(SignInMessageProcessor)),
              Base(provider->getBinder().getModel(), provider->getBinder().getAgent()),
              m_Provider(provider) {}

        ~SignInMessageProcessor() { detach(); }

        // The local subscription; one held from before is signed out first, so that a return
        // of the interface never leaves two subscriptions delivering every value twice.
        Registration* subscribe() {
            if (m_Registration) {
                if (!m_Registration->signOut()) return m_Registration;
                m_Registration = nullptr;
            }
            m_Registration = this->template makeSubscription<Tag>(m_Provider->getProxy());
            return m_Registration;
        }

        void onStatus(Registration& registration, const Status& status) {
            if (&registration != m_Registration) return;
            noteStatus();
            Json::Value value;
            if (!writeJson(value, status)) {
                statusUnwritable();
                return;
            }
            takeValue(value);
        }

        // A cancellation by the manager, or a close nobody asked for.
        void onCancel(Registration& registration) {
            if (&registration != m_Registration) return;
            m_Registration = nullptr;
            cancelled();
        }

        void detach() override {
            if (m_Registration) m_Registration->signOut();
            m_Registration = nullptr;
        }

        bool hasRegistration() const { return m_Registration != nullptr; }

    protected:
        bool isSubscribed() const override { return m_Registration != nullptr; }
        void subscribeLocally() override { subscribe(); }
        bool signOutLocally() override {
            if (!m_Registration->signOut()) return false;
            m_Registration = nullptr;
            return true;
        }
        bool writePlaceholder(Json::Value& target) const override {
            return writeJson(target, Status{});
        }

    private:
        SimpleProvider* m_Provider;
        Registration* m_Registration = nullptr;
    };
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
