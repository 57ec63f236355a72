#pragma once

// The caller's side of manager interfaces: call objects and subscription objects that carry
// answers and pushed values back to their owner as jobs on the owner's agent.
//
// A manager (or controller) that calls or subscribes derives from Callback<Owner, Base>, where
// Base is a resources binder (usually qz::app::manager::Common): its memory model supplies the
// objects' storage, its agent runs the answers. makeRequest issues one call; the answer arrives
// as onResult (status result), onError or onNotProcessed on the owner's agent (also when the
// provider lets the call go unanswered: its last handle answers it as not processed). makeSubscription
// signs in to an attribute; every pushed value arrives as onStatus, a cancellation by the
// provider or the framework as onCancel, after which the subscription is gone (a close that the
// owner did not ask for by signing out counts as a cancellation). An owner that signs out
// (Subscription::signOut) forgets the subscription: the provider ends it later and the framework
// releases it without calling the owner. A sign-out that can never reach the provider (its agent
// stopped and takes no jobs any more) ends the subscription at once instead. issueRequest and
// issueSubscription do the same with a token of the caller's own that the object keeps and hands
// back (getToken).
//
// Call and subscription objects own themselves (explicit blocks of the owner's memory model)
// until the answer has run or the subscription has ended. When a subscription has ended for its
// owner it lets go at once of what it holds of others (the owner's token, the owner's agent);
// only its record stays while the provider still holds a handle of it, and then delivers
// nothing. The owner and the proxy it subscribed through must outlive its signed-in
// subscriptions and its pending calls; the deployment stops every agent before it releases any
// manager, which gives exactly that.

#include "comm/Interface.h"
#include "core/Agent.h"
#include "core/ExplicitPtr.h"
#include "core/Job.h"
#include "core/Memory.h"

#include <atomic>
#include <new>
#include <optional>
#include <utility>

namespace qz {
namespace comm {
namespace detail {

// How answers and pushes reach the owner. Owners name their handlers onResult, onError,
// onNotProcessed, onStatus and onCancel, overloaded on the call or subscription type; an owner
// whose handlers have other names specialises this template.
template <class Owner>
struct Handlers {
    template <class Request, class Res>
    static void result(Owner& owner, Request& request, const Res& result) {
        owner.onResult(request, result);
    }
    template <class Request>
    static void error(Owner& owner, Request& request) {
        owner.onError(request);
    }
    template <class Request>
    static void notProcessed(Owner& owner, Request& request) {
        owner.onNotProcessed(request);
    }
    template <class Subscription, class Status>
    static void status(Owner& owner, Subscription& subscription, const Status& value) {
        owner.onStatus(subscription, value);
    }
    template <class Subscription>
    static void cancel(Owner& owner, Subscription& subscription) {
        owner.onCancel(subscription);
    }
};

// The token of a call or subscription object whose caller has none.
struct NoToken {};

// The caller's token inside a call or subscription object; the owner reads it back when the
// answer or a value arrives. A token that counts a reference keeps what it refers to alive until
// the object has ended for its owner.
template <class Token>
class DataHolder {
public:
    explicit DataHolder(const Token& token) : m_Token(token) {}
    const Token& getToken() const { return *m_Token; }

protected:
    // Once nothing of the owner's side reads it any more.
    void dropToken() { m_Token.reset(); }

private:
    std::optional<Token> m_Token;
};

// One issued call: the call record with the owner's answer routine, and the job that runs the
// answer on the owner's agent.
template <class Owner, class Tag, class Token = NoToken>
class ActualCall final : public Tag::Record, public qz::core::Job, public DataHolder<Token> {
public:
    using Record = typename Tag::Record;
    using Interface = typename Tag::Interface;
    using Argument = typename Record::argument_type;
    using Pointer = qz::core::memory::pointer::explicit_::ExplicitPtr<ActualCall>;

    // Builds the call in the model and posts its trigger. Null when the model refuses or the
    // trigger was not queued; nothing stays allocated then.
    static ActualCall* issue(Owner& owner, qz::core::memory::Model* model,
                             const qz::core::Agent& agent, const LocalProxy<Interface>& proxy,
                             const Argument& argument, const Token& token = Token()) {
        if (!model || !proxy.isBound()) return nullptr;
        Pointer self;
        try {
            self = Pointer::create(model, owner, agent, argument, token);
        } catch (...) {
            return nullptr;
        }
        ActualCall* call = self.get();
        if (!call) return nullptr;
        call->m_Self = self;
        if (!postCall<Tag>(proxy, *call)) {
            call->release();
            return nullptr;
        }
        return call;
    }

    ActualCall(Owner& owner, const qz::core::Agent& agent, const Argument& argument,
               const Token& token = Token())
        : DataHolder<Token>(token), m_Agent(agent), m_Owner(&owner) {
        this->m_Routine = &ActualCall::answer;
        this->m_Dispose = &ActualCall::dispose;
        this->m_Argument = argument;
    }

    Owner& getOwner() const { return *m_Owner; }

    void execute(bool) override {
        // A routine still set means the call was never answered: no handler to run.
        if (this->m_Routine) {
            release();
            return;
        }
        switch (this->m_Status) {
            case Record::STATUS_RESULT:
                Handlers<Owner>::result(*m_Owner, *this, this->m_Result);
                break;
            case Record::STATUS_ERROR:
                Handlers<Owner>::error(*m_Owner, *this);
                break;
            case Record::STATUS_NOT_PROCESSED:
                Handlers<Owner>::notProcessed(*m_Owner, *this);
                break;
            default:
                break;
        }
        release();
    }

    bool discard(bool) override {
        release();
        return false;
    }

private:
    // The provider's answer: the call travels back to the owner's agent; without one (or when
    // it refuses) the answer is dropped and the call released.
    static void answer(Record& record) {
        ActualCall& call = static_cast<ActualCall&>(record);
        if (!call.m_Agent.post(static_cast<qz::core::Job*>(&call))) call.release();
    }

    // Lets the call go: it is destroyed now, or when the serving side drops its last handle.
    // Nothing of it may be touched afterwards.
    void release() { this->releaseOwner(); }

    static void dispose(Record& record) {
        ActualCall& call = static_cast<ActualCall&>(record);
        Pointer self;
        self.swap(call.m_Self);
        self.reset();
    }

    qz::core::Agent m_Agent;
    Owner* m_Owner;
    Pointer m_Self;
};

// One subscription: the attribute record with the owner's status routine. Signed in while it
// holds the proxy it was signed in through.
template <class Owner, class Tag, class Token = NoToken>
class ActualRegistration final : public Tag::Record, public DataHolder<Token> {
public:
    using Record = typename Tag::Record;
    using Interface = typename Tag::Interface;
    using Status = typename Record::status_type;
    using Pointer = qz::core::memory::pointer::explicit_::ExplicitPtr<ActualRegistration>;

    // Builds the subscription in the model, lets `prepare` fill the sign-in argument, and posts
    // the sign-in. Null when the model refuses or the sign-in was not queued.
    template <class Prepare>
    static ActualRegistration* signIn(Owner& owner, qz::core::memory::Model* model,
                                      const qz::core::Agent& agent,
                                      const LocalProxy<Interface>& proxy, Prepare&& prepare,
                                      const Token& token = Token()) {
        if (!model || !proxy.isBound()) return nullptr;
        Pointer self;
        try {
            self = Pointer::create(model, owner, agent, model, &proxy, token);
        } catch (...) {
            return nullptr;
        }
        ActualRegistration* registration = self.get();
        if (!registration) return nullptr;
        registration->m_Self = self;
        prepare(static_cast<Record&>(*registration));
        if (!postSignIn<Tag>(proxy, *registration)) {
            registration->destroy();
            return nullptr;
        }
        return registration;
    }

    ActualRegistration(Owner& owner, const qz::core::Agent& agent, qz::core::memory::Model* model,
                       const LocalProxy<Interface>* proxy, const Token& token = Token())
        : DataHolder<Token>(token), m_Agent(agent), m_Owner(&owner), m_Model(model), m_Proxy(proxy) {
        this->m_Routine = &ActualRegistration::routine;
        this->m_Dispose = &ActualRegistration::dispose;
    }

    // Signs out: pushes still queued are dropped from now on, and the owner must forget the
    // subscription. The provider ends it later; when the sign-out can never reach it (the
    // provider's agent takes no jobs any more) it ends here at once. False only when it was
    // signed out before.
    bool signOut() {
        // Held while it looks: an end on the provider's thread may let the subscription go as
        // soon as the proxy is cleared.
        hold();
        const LocalProxy<Interface>* proxy = m_Proxy.exchange(nullptr);
        if (proxy && (m_EndUntold.load() || !postSignOut<Tag>(*proxy, *this))) {
            // Either the provider already ended it and the end never reached the owner, or the
            // provider will never run again: nothing will end it from there, so it goes here.
            destroy();
        }
        letGo();
        return proxy != nullptr;
    }

    bool isSignedIn() const { return m_Proxy.load() != nullptr; }
    Owner& getOwner() const { return *m_Owner; }

private:
    template <class Job>
    static bool postJob(ActualRegistration& registration,
                        qz::core::memory::pointer::explicit_::ExplicitPtr<Job> job) {
        if (!job) return false;
        job->m_Self = job;
        registration.hold();
        if (registration.m_Agent.post(static_cast<qz::core::Job*>(job.get()))) return true;
        job.reset();
        registration.letGo();
        return false;
    }

    // The provider's side: only queues; runs on whatever thread the provider calls it. Once the
    // subscription has ended for its owner, nothing is queued any more.
    static void routine(Record& record, const Status* value) {
        ActualRegistration& registration = static_cast<ActualRegistration&>(record);
        if (!registration.tryHold()) return;
        registration.queue(value);
        registration.letGo();
    }

    void queue(const Status* value) {
        try {
            if (this->m_Closed) {
                if (!postJob(*this, ExplicitPtr<ApplyClose>::create(m_Model, this))) endIfSignedOut();
            } else if (this->m_Cancelled) {
                if (!postJob(*this, ExplicitPtr<ApplyCancel>::create(m_Model, this))) endIfSignedOut();
            } else if (value) {
                postJob(*this, ExplicitPtr<ApplyStatus>::create(m_Model, this, *value));
            }
        } catch (...) {
            // A value that cannot be copied is dropped like one the agent refuses.
        }
    }

    template <class T>
    using ExplicitPtr = qz::core::memory::pointer::explicit_::ExplicitPtr<T>;

    class ApplyStatus final : public qz::core::Job {
    public:
        ApplyStatus(ActualRegistration* registration, const Status& value)
            : m_Registration(registration), m_Value(value) {}
        void execute(bool) override {
            if (m_Registration->isSignedIn())
                Handlers<Owner>::status(*m_Registration->m_Owner, *m_Registration, m_Value);
            release();
        }
        bool discard(bool) override {
            release();
            return false;
        }
        ExplicitPtr<ApplyStatus> m_Self;

    private:
        // The job goes first; the registration may go with the last of its jobs.
        void release() {
            ActualRegistration* registration = m_Registration;
            ExplicitPtr<ApplyStatus> self;
            self.swap(m_Self);
            self.reset();
            registration->letGo();
        }
        ActualRegistration* m_Registration;
        Status m_Value;
    };

    class ApplyClose final : public qz::core::Job {
    public:
        explicit ApplyClose(ActualRegistration* registration) : m_Registration(registration) {}
        void execute(bool) override {
            // A close the owner did not ask for (it is still signed in) ends a subscription the
            // owner still holds: it learns of it as of a cancellation, so that it never keeps a
            // pointer to a destroyed subscription.
            if (m_Registration->isSignedIn())
                Handlers<Owner>::cancel(*m_Registration->m_Owner, *m_Registration);
            m_Registration->destroy();
            release();
        }
        bool discard(bool) override {
            m_Registration->endIfSignedOut();
            release();
            return false;
        }
        ExplicitPtr<ApplyClose> m_Self;

    private:
        // The job goes first; the registration may go with the last of its jobs.
        void release() {
            ActualRegistration* registration = m_Registration;
            ExplicitPtr<ApplyClose> self;
            self.swap(m_Self);
            self.reset();
            registration->letGo();
        }
        ActualRegistration* m_Registration;
    };

    class ApplyCancel final : public qz::core::Job {
    public:
        explicit ApplyCancel(ActualRegistration* registration) : m_Registration(registration) {}
        void execute(bool) override {
            if (m_Registration->isSignedIn())
                Handlers<Owner>::cancel(*m_Registration->m_Owner, *m_Registration);
            m_Registration->destroy();
            release();
        }
        bool discard(bool) override {
            m_Registration->endIfSignedOut();
            release();
            return false;
        }
        ExplicitPtr<ApplyCancel> m_Self;

    private:
        // The job goes first; the registration may go with the last of its jobs.
        void release() {
            ActualRegistration* registration = m_Registration;
            ExplicitPtr<ApplyCancel> self;
            self.swap(m_Self);
            self.reset();
            registration->letGo();
        }
        ActualRegistration* m_Registration;
    };

    // When the end of a subscription cannot reach the owner: an owner that signed out has
    // forgotten it, so it goes now; one still signed in may hold it, so it stays.
    // The mark is set before the sign-in is read and signOut() clears the sign-in before it
    // reads the mark, so at least one of the two ends it (ending twice is harmless).
    void endIfSignedOut() {
        hold();
        m_EndUntold.store(true);
        if (!isSignedIn()) destroy();
        letGo();
    }

    // Ends the subscription once no job of it is queued any more: a status queued before a
    // close the agent refused still runs (or is discarded) and reads the subscription.
    void destroy() {
        if (!m_Ending.exchange(true)) letGo();
    }

    void hold() { m_Holds.fetch_add(1); }
    // A hold from the provider's side, which may come after the owner's side has ended: false
    // then, and nothing of the owner's may be touched.
    bool tryHold() {
        unsigned holds = m_Holds.load();
        while (holds != 0)
            if (m_Holds.compare_exchange_weak(holds, holds + 1)) return true;
        return false;
    }
    // Whoever lets go of the last hold ends the subscription for the owner: what it holds of
    // the owner's side goes now, the record with the provider's last handle. Nobody touches it
    // after letting go of theirs.
    void letGo() {
        if (m_Holds.fetch_sub(1) != 1) return;
        m_Agent = qz::core::Agent();
        this->dropToken();
        this->releaseOwner();
    }

    static void dispose(Record& record) {
        ActualRegistration& registration = static_cast<ActualRegistration&>(record);
        Pointer self;
        self.swap(registration.m_Self);
        self.reset();
    }

    qz::core::Agent m_Agent;
    Owner* m_Owner;
    qz::core::memory::Model* m_Model;
    std::atomic<const LocalProxy<Interface>*> m_Proxy;
    // One hold of its own until it ends, one per queued job and one per look from another
    // thread (the owner's sign-out, the provider's end).
    std::atomic<unsigned> m_Holds{1};
    std::atomic<bool> m_Ending{false};
    std::atomic<bool> m_EndUntold{false};
    Pointer m_Self;
};

}  // namespace detail

// The caller's part of a manager: Owner is the deriving class, Base its resources binder.
template <class Owner, class Base>
class Callback : public Base {
public:
    using Base::Base;

    template <class Tag, class Token = detail::NoToken>
    using Request = detail::ActualCall<Owner, Tag, Token>;
    template <class Tag, class Token = detail::NoToken>
    using Subscription = detail::ActualRegistration<Owner, Tag, Token>;

    // Calls the operation of the tag on the proxy's provider. The call object, or null when
    // the call was not issued (no memory model, unbound or unavailable proxy, refused post).
    template <class Tag>
    Request<Tag>* makeRequest(const LocalProxy<typename Tag::Interface>& proxy,
                              const typename Tag::Record::argument_type& argument) {
        return Request<Tag>::issue(owner(), this->getModel(), this->getAgent(), proxy, argument);
    }
    template <class Tag>
    Request<Tag>* makeRequest(const DynamicProxy<typename Tag::Interface>& proxy,
                              const typename Tag::Record::argument_type& argument) {
        if (!proxy.isAvailable()) return nullptr;
        return makeRequest<Tag>(proxy.getLocalProxy(), argument);
    }

    // Subscribes to the attribute of the tag, with a sign-in argument when the attribute has
    // one. The subscription, or null when it was not signed in.
    template <class Tag>
    Subscription<Tag>* makeSubscription(const LocalProxy<typename Tag::Interface>& proxy) {
        return Subscription<Tag>::signIn(owner(), this->getModel(), this->getAgent(), proxy,
                                         [](typename Tag::Record&) {});
    }
    template <class Tag, class Argument>
    Subscription<Tag>* makeSubscription(const LocalProxy<typename Tag::Interface>& proxy,
                                        const Argument& argument) {
        return Subscription<Tag>::signIn(
            owner(), this->getModel(), this->getAgent(), proxy,
            [&argument](typename Tag::Record& record) { record.m_Argument = argument; });
    }
    template <class Tag>
    Subscription<Tag>* makeSubscription(const DynamicProxy<typename Tag::Interface>& proxy) {
        if (!proxy.isAvailable()) return nullptr;
        return makeSubscription<Tag>(proxy.getLocalProxy());
    }
    template <class Tag, class Argument>
    Subscription<Tag>* makeSubscription(const DynamicProxy<typename Tag::Interface>& proxy,
                                        const Argument& argument) {
        if (!proxy.isAvailable()) return nullptr;
        return makeSubscription<Tag>(proxy.getLocalProxy(), argument);
    }

    // The same with a token that the call or subscription object keeps and hands back with
    // every answer or value (Request::getToken, Subscription::getToken).
    template <class Tag, class Token>
    Request<Tag, Token>* issueRequest(const DynamicProxy<typename Tag::Interface>& proxy,
                                      const typename Tag::Record::argument_type& argument,
                                      const Token& token) {
        if (!proxy.isAvailable()) return nullptr;
        return Request<Tag, Token>::issue(owner(), this->getModel(), this->getAgent(),
                                          proxy.getLocalProxy(), argument, token);
    }
    template <class Tag, class Token>
    Subscription<Tag, Token>* issueSubscription(const DynamicProxy<typename Tag::Interface>& proxy,
                                                const Token& token) {
        if (!proxy.isAvailable()) return nullptr;
        return Subscription<Tag, Token>::signIn(owner(), this->getModel(), this->getAgent(),
                                                proxy.getLocalProxy(),
                                                [](typename Tag::Record&) {}, token);
    }

private:
    Owner& owner() { return static_cast<Owner&>(*this); }
};

}  // namespace comm
}  // namespace qz
