#pragma once

// The in-process adaptor of one interface, written once for every interface:
//
// - SimpleProvider<Mgr, Sdk>: the provider a provider manager owns. It holds the dynamic proxy
//   onto the published manager-side interface Mgr, the memory model and the agent, and hands out
//   client objects implementing the client-side interface Sdk.
// - ClientBase: the part of every client object that looks after the host's listeners: one FIFO
//   queue of bound listener calls per listener, notifyPending when a queue stops being empty,
//   dispatchNext on the host's thread, and the provider's availability.
// - Client<Impl>: the rest of the generic client: issuing calls and subscriptions through the
//   call and subscription objects of comm/Callback.h and bringing their answers back to the
//   generated handlers of Impl.
//
// Threads: the host calls operations, subscribe and unsubscribe, addListener, removeListener,
// dispatchNext and reset on any of its threads. Answers, values, ends of subscriptions and
// availability changes run on the client's agent (the provider's agent), where they are queued
// for the listeners. One recursive mutex per client guards listeners, queues, subscriptions and
// the availability flag; notifyPending runs with it held, every other callback runs inside
// dispatchNext without it. A client object is never released while its mutex is held.
//
// Every operation is answered exactly once: a call that cannot be issued (provider unbound or
// unavailable, its agent gone, no memory) is answered as not processed on the client's agent.
// Every subscription is signed in at most once per attribute; an unsubscribe forgets the
// registration at once (a sign-out that can never reach the provider ends it on the client's
// side, comm/Callback.h), so nothing keeps a client alive past its reset but the calls and
// jobs still on their way.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "core/Agent.h"
#include "core/Procedure.h"
#include "core/RefCountedPtr.h"
#include "core/ResourcesBinder.h"
#include "os/Mutex.h"
#include "qzgen/Convert.h"
#include "qzgen/Parameters.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {

// The tag of the calls of one operation from a client object: the manager-side tag with the
// listener callbacks that receive its result, its error and its not-processed answer.
template <class Tag, auto Result, auto Error, auto NotProcessed>
struct Answered : Tag {
    static constexpr auto result = Result;
    static constexpr auto error = Error;
    static constexpr auto notProcessed = NotProcessed;
};

// The tag of the subscriptions of one attribute from a client object: the manager-side tag with
// the listener callbacks of a value and of the end. Whole: the listener takes the value as one
// client-side record, otherwise each field as one parameter.
template <class Tag, auto Value, auto Cancelled, bool Whole = false>
struct Watched : Tag {
    static constexpr auto value = Value;
    static constexpr auto cancelled = Cancelled;
    static constexpr bool whole = Whole;
};

template <class MgrI, class SdkI>
class SimpleProvider {
public:
    using ManagerInterface = MgrI;
    using ClientInterface = SdkI;
    using Proxy = comm::DynamicProxy<MgrI>;
    using ClientPtr = core::memory::pointer::refcounted::RefCountedPtr<SdkI>;

    class ClientBase;
    template <class Impl>
    class Client;

    // Copies the proxy (the copy attaches to the same master) and the agent; the model is not
    // owned and must outlive the provider and its clients.
    SimpleProvider(const Proxy& proxy, core::memory::Model* model, const core::Agent& agent)
        : m_Proxy(proxy), m_Model(model), m_Agent(agent) {}
    SimpleProvider(const SimpleProvider&) = delete;
    SimpleProvider& operator=(const SimpleProvider&) = delete;

    // A new client object; empty when there is no memory model or it gives no storage.
    virtual ClientPtr createClient() = 0;
    virtual ~SimpleProvider() = default;

    const Proxy& getProxy() const { return m_Proxy; }
    core::memory::Model* getModel() const { return m_Model; }
    const core::Agent& getAgent() const { return m_Agent; }

protected:
    // The body of every createClient: one reference-counted block holding the client, which
    // keeps itself alive (its self holder) until the host resets it.
    template <class Impl>
    ClientPtr makeClient() {
        core::memory::pointer::refcounted::RefCountedPtr<Impl> client;
        try {
            client = core::memory::pointer::refcounted::RefCountedPtr<Impl>::create(
                m_Model, m_Proxy, m_Model, m_Agent);
        } catch (...) {
            return ClientPtr();
        }
        if (!client) return ClientPtr();
        client->start(client);
        return ClientPtr(client);
    }

private:
    Proxy m_Proxy;
    core::memory::Model* m_Model;
    core::Agent m_Agent;
};

template <class MgrI, class SdkI>
class SimpleProvider<MgrI, SdkI>::ClientBase : public SdkI {
public:
    using Listener = typename SdkI::IListener;
    // One queued listener callback with copies of its arguments.
    using BoundCall = std::function<void(Listener*)>;
    using Holder = core::memory::pointer::refcounted::RefCountedPtr<ClientBase>;

    // What every call and subscription object of the client carries: a counted reference that
    // keeps the client alive while the object exists, and the caller's token (null for
    // subscriptions), handed back unchanged with the answer.
    class RequestToken {
    public:
        RequestToken() = default;
        RequestToken(const Holder& holder, void* callerToken)
            : m_Holder(holder), m_CallerToken(callerToken) {}
        const Holder& getHolder() const { return m_Holder; }
        void* getCallerToken() const { return m_CallerToken; }

    private:
        Holder m_Holder;
        void* m_CallerToken = nullptr;
    };

    // Drops every listener with its queue, ends every subscription and takes the availability
    // report back; the client is released when the last call, subscription object or queued
    // report that still refers to it has ended.
    void reset() override {
        Holder self;  // let go after the unlock: it may be the last reference
        {
            base::os::Mutex::ScopedLock lock(m_Mutex);
            if (m_Reset) return;
            m_Reset = true;
            m_Listeners.clear();
            cancelSubscriptions();
            self.swap(m_Self);
        }
        m_Proxy.clearAvailabilityCallback();
    }

    bool addListener(Listener* listener) override {
        if (!listener) return false;
        Holder keep;
        base::os::Mutex::ScopedLock lock(m_Mutex);
        if (m_Reset || m_Listeners.count(listener)) return false;
        m_Listeners[listener];
        if (m_Available) {
            keep = m_Self;
            listener->onAvailable(static_cast<SdkI*>(this));
        }
        return true;
    }

    bool removeListener(Listener* listener) override {
        base::os::Mutex::ScopedLock lock(m_Mutex);
        return m_Listeners.erase(listener) != 0;
    }

    bool dispatchNext(Listener* listener) override {
        BoundCall call;
        bool more = false;
        {
            base::os::Mutex::ScopedLock lock(m_Mutex);
            auto it = m_Listeners.find(listener);
            if (it == m_Listeners.end() || it->second.empty()) return false;
            call = std::move(it->second.front());
            it->second.pop_front();
            more = !it->second.empty();
        }
        if (call) call(listener);
        return more;
    }

    // Appends the call to the queue of every listener registered now (in listener order) and
    // tells each whose queue was empty; on the client's agent. Without listeners it is dropped.
    void deliver(const BoundCall& call) {
        Holder keep;  // the client outlives a listener that resets it from notifyPending
        base::os::Mutex::ScopedLock lock(m_Mutex);
        if (m_Listeners.empty()) return;
        std::vector<Listener*> woken;
        for (auto& entry : m_Listeners) {
            if (entry.second.empty()) woken.push_back(entry.first);
            entry.second.push_back(call);
        }
        keep = m_Self;
        for (Listener* listener : woken)
            if (m_Listeners.count(listener)) listener->notifyPending(static_cast<SdkI*>(this));
    }

    // The provider's availability as reported on the client's agent; only a change reaches the
    // listeners.
    void setAvailable(bool available) {
        base::os::Mutex::ScopedLock lock(m_Mutex);
        if (available == m_Available) return;
        m_Available = available;
        deliverCall(available ? &Listener::onAvailable : &Listener::onUnavailable,
                    static_cast<SdkI*>(this));
    }

    bool isAvailable() const {
        base::os::Mutex::ScopedLock lock(m_Mutex);
        return m_Available;
    }

    // Binds a listener member with copies of the arguments and delivers it.
    template <class Base, class... Params, class... Args>
    void deliverCall(void (Base::*member)(Params...), Args&&... args) {
        deliver(bind(member, std::forward<Args>(args)...));
    }

    template <class Base, class... Params, class... Args>
    static BoundCall bind(void (Base::*member)(Params...), Args&&... args) {
        return BoundCall(
            [member, values = std::make_tuple(std::forward<Args>(args)...)](Listener* listener) {
                std::apply([&](const auto&... value) { (listener->*member)(value...); }, values);
            });
    }

protected:
    ClientBase(const Proxy& proxy, const core::Agent& agent)
        : m_Proxy(proxy), m_ClientAgent(agent) {}
    virtual ~ClientBase() = default;

    // Ends every subscription the client holds; called by reset with the mutex held.
    virtual void cancelSubscriptions() = 0;

    // Starts the client: its self holder, and availability reports on its agent. The report
    // carries a counted reference, so a queued one never meets a destroyed client; reset takes
    // the report back.
    void start(const Holder& self) {
        {
            base::os::Mutex::ScopedLock lock(m_Mutex);
            m_Self = self;
        }
        Holder counted = self;
        m_Proxy.setAvailabilityCallback(
            [counted](bool available) { counted->setAvailable(available); }, m_ClientAgent);
    }

    RequestToken makeToken(void* callerToken) const {
        base::os::Mutex::ScopedLock lock(m_Mutex);
        return RequestToken(m_Self, callerToken);
    }

    Holder selfHolder() const {
        base::os::Mutex::ScopedLock lock(m_Mutex);
        return m_Self;
    }

    const Proxy& proxy() const { return m_Proxy; }
    const core::Agent& clientAgent() const { return m_ClientAgent; }
    base::os::Mutex& mutex() const { return m_Mutex; }

private:
    template <class M, class S>
    friend class SimpleProvider;

    Proxy m_Proxy;
    core::Agent m_ClientAgent;
    Holder m_Self;
    mutable base::os::Mutex m_Mutex{"fcallcpp client"};
    std::map<Listener*, std::deque<BoundCall>> m_Listeners;
    bool m_Available = false;
    bool m_Reset = false;
};

template <class MgrI, class SdkI>
template <class Impl>
class SimpleProvider<MgrI, SdkI>::Client : public ClientBase,
                                           public comm::Callback<Impl, core::ResourcesBinder> {
public:
    using Token = typename ClientBase::RequestToken;
    using Listener = typename ClientBase::Listener;
    template <class Tag>
    using Request = comm::detail::ActualCall<Impl, Tag, Token>;
    template <class Tag>
    using Subscription = comm::detail::ActualRegistration<Impl, Tag, Token>;

    // Where the call and subscription objects hand their answers (comm::detail::Handlers); on
    // the client's agent. The tags (Answered, Watched) name the listener callbacks; the fields of
    // what came back become their arguments, converted to the client side in declaration order.
    template <class Tag, class Res>
    void onResult(Request<Tag>& call, const Res& result) {
        deliverFields(Tag::result, tokenOf(call), result);
    }
    template <class Tag>
    void onError(Request<Tag>& call) {
        deliverError(Tag::error, call);
    }
    template <class Tag>
    void onNotProcessed(Request<Tag>& call) {
        this->deliverCall(Tag::notProcessed, tokenOf(call));
    }
    template <class Tag, class Status>
    void onStatus(Subscription<Tag>& subscription, const Status& value) {
        if (accepts(&subscription))
            deliverValue(std::integral_constant<bool, Tag::whole>(), Tag::value, value);
    }
    template <class Tag>
    void onCancel(Subscription<Tag>& subscription) {
        if (ends(&subscription)) this->deliverCall(Tag::cancelled);
    }

protected:
    class SlotBase {
    public:
        virtual void unsubscribe() = 0;
        virtual bool holds(const void* registration) const = 0;
        virtual void forget() = 0;

    protected:
        ~SlotBase() = default;
    };

    // The subscription of one attribute: at most one registration per client.
    template <class Tag>
    class Slot final : public SlotBase {
    public:
        explicit Slot(Client& client) : m_Client(client) { client.m_Slots.push_back(this); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        void unsubscribe() override { m_Client.unsubscribe(*this); }
        bool holds(const void* registration) const override {
            return m_Registration != nullptr && m_Registration == registration;
        }
        void forget() override { m_Registration = nullptr; }

        Subscription<Tag>* m_Registration = nullptr;

    private:
        Client& m_Client;
    };

    Client(const Proxy& proxy, core::memory::Model* model, const core::Agent& agent)
        : ClientBase(proxy, agent), comm::Callback<Impl, core::ResourcesBinder>(model, agent) {}

    // Issues the operation of Tag with the host's arguments, which fill the fields of its argument
    // record in declaration order; the answers reach the listener callbacks named, and NotProcessed
    // on the agent when the call cannot be issued. The token comes first: after a reset nobody
    // listens any more, and nothing is built for nobody.
    template <class Tag, auto Result, auto Error, auto NotProcessed, class... Args>
    void issueCall(void* callerToken, const Args&... args) {
        using Argument = typename Tag::Record::argument_type;
        Token token = this->makeToken(callerToken);
        if (!token.getHolder()) return;
        Argument argument;
        gen::visitFields<Argument>([&](const auto&... field) {
            static_assert(sizeof...(field) == sizeof...(Args), "one argument per field");
            (gen::convert(args, argument.*(field.member)), ...);
            return 0;
        });
        if (this->template issueRequest<Answered<Tag, Result, Error, NotProcessed>>(
                this->proxy(), argument, token))
            return;
        answerLater(NotProcessed, callerToken);
    }

    template <class Tag>
    void subscribe(Slot<Tag>& slot) {
        base::os::Mutex::ScopedLock lock(this->mutex());
        if (slot.m_Registration) return;
        Token token = this->makeToken(nullptr);
        if (!token.getHolder()) return;
        slot.m_Registration = this->template issueSubscription<Tag>(this->proxy(), token);
    }

    template <class Tag>
    void unsubscribe(Slot<Tag>& slot) {
        base::os::Mutex::ScopedLock lock(this->mutex());
        if (!slot.m_Registration) return;
        slot.m_Registration->signOut();
        slot.m_Registration = nullptr;
    }

    // Whether a value of this subscription reaches the listeners: its slot still holds it.
    bool accepts(const void* subscription) const {
        base::os::Mutex::ScopedLock lock(this->mutex());
        for (SlotBase* slot : m_Slots)
            if (slot->holds(subscription)) return true;
        return false;
    }

    // The provider ended this subscription: its slot forgets it. True when the host still held
    // it, so that the listeners learn that it ended.
    bool ends(const void* subscription) {
        base::os::Mutex::ScopedLock lock(this->mutex());
        for (SlotBase* slot : m_Slots) {
            if (!slot->holds(subscription)) continue;
            slot->forget();
            return true;
        }
        return false;
    }

    template <class Tag>
    static void* tokenOf(const Request<Tag>& call) {
        return call.getToken().getCallerToken();
    }

    void cancelSubscriptions() override {
        for (SlotBase* slot : m_Slots) slot->unsubscribe();
    }

private:
    // A value of the manager side as the type of a listener parameter.
    template <class Param, class From>
    static std::decay_t<Param> sdkValue(const From& from) {
        std::decay_t<Param> to{};
        gen::convert(from, to);
        return to;
    }

    // Delivers the callback with the token and the record's fields as its further parameters.
    template <class Base, class... Params, class Record>
    void deliverFields(void (Base::*member)(void*, Params...), void* token, const Record& record) {
        gen::visitFields<Record>([&](const auto&... field) {
            static_assert(sizeof...(field) == sizeof...(Params), "one parameter per field");
            this->deliverCall(member, token, sdkValue<Params>(record.*(field.member))...);
            return 0;
        });
    }

    // An error callback takes the token alone or with the fields of the call's error record.
    template <class Base, class... Params, class Call>
    void deliverError(void (Base::*member)(void*, Params...), Call& call) {
        if constexpr (sizeof...(Params) == 0)
            this->deliverCall(member, tokenOf(call));
        else
            deliverFields(member, tokenOf(call), call.m_Error);
    }

    template <class Base, class... Params, class Status>
    void deliverValue(std::false_type, void (Base::*member)(Params...), const Status& status) {
        gen::visitFields<Status>([&](const auto&... field) {
            static_assert(sizeof...(field) == sizeof...(Params), "one parameter per field");
            this->deliverCall(member, sdkValue<Params>(status.*(field.member))...);
            return 0;
        });
    }
    template <class Base, class Param, class Status>
    void deliverValue(std::true_type, void (Base::*member)(Param), const Status& status) {
        std::decay_t<Param> value{};
        gen::convertFields(status, value);
        this->deliverCall(member, std::move(value));
    }

    // The not-processed answer of a call that was never issued, delivered on the client's agent
    // like every other answer (inline when that agent is gone).
    template <class Member>
    void answerLater(Member member, void* callerToken) {
        typename ClientBase::Holder keep = this->selfHolder();
        if (!keep) return;  // reset: nobody listens any more
        typename ClientBase::BoundCall call = ClientBase::bind(member, callerToken);
        core::exec::Procedure procedure([keep, call](bool run) {
            if (run) keep->deliver(call);
        });
        if (!this->clientAgent().post(procedure)) this->deliver(call);
    }

    std::vector<SlotBase*> m_Slots;
};

}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// The generated client object's overrides, one line each: the parameter types come from the
// client-side interface's member function, and an operation's answers go to the listener's
// on<Cap><Suffix>, on<Cap>Error and on<Cap>NotProcessed, an attribute's values and end to
// on<Cap><ValueSuffix> and on<Cap><CancelledSuffix> (qzgen/Parameters.h). Declared in the
// class with QZ_FCALLCPP_CLIENT_OPERATION and QZ_FCALLCPP_CLIENT_ATTRIBUTE (the attribute's
// slot with it), defined out of line with QZ_FCALLCPP_ISSUE and QZ_FCALLCPP_SUBSCRIBE (the file
// names the manager-side interface Mgr).
#define QZ_FCALLCPP_CLIENT_OPERATION(Op, N) \
    void Op(QZ_GEN_HEAD_##N(&ClientInterface::Op) void* callerToken) override
#define QZ_FCALLCPP_CLIENT_ATTRIBUTE(Name, Cap, ValueSuffix, CancelledSuffix, Whole) \
    void subscribe##Cap() override; \
    void unsubscribe##Cap() override; \
\
private: \
    Slot<Watched<Mgr::Name##Attribute, &Listener::on##Cap##ValueSuffix, \
                 &Listener::on##Cap##CancelledSuffix, Whole>> \
        m_##Name##Slot{*this}; \
\
public: \
    static_assert(true, "")
#define QZ_FCALLCPP_ISSUE(Client, Op, Cap, Suffix, N) \
    void Client::Op(QZ_GEN_HEAD_##N(&ClientInterface::Op) void* callerToken) { \
        issueCall<Mgr::Op##Operation, &Listener::on##Cap##Suffix, &Listener::on##Cap##Error, \
                  &Listener::on##Cap##NotProcessed>(callerToken QZ_GEN_VALUES_##N); \
    } \
    static_assert(true, "")
#define QZ_FCALLCPP_SUBSCRIBE(Client, Name, Cap) \
    void Client::subscribe##Cap() { subscribe(m_##Name##Slot); } \
    void Client::unsubscribe##Cap() { unsubscribe(m_##Name##Slot); } \
    static_assert(true, "")
