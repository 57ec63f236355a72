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
#include "comm/Interface.h"
#include "comm/LocalProxy.h"
#include "core/Agent.h"
#include "core/AutoPtr.h"
#include "core/Job.h"
#include "core/Memory.h"
#include "jsonws/MessageAddress.h"
#include "jsonws/Provider.h"
#include "log/Context.h"

#include <json/value.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class SignInProcessor;

class SimpleProviderBase : public Provider {
public:
    using DeferredSubscription = std::function<void()>;

    // What a request processor reports for a request it refused and answered itself
    // (InvalidArguments, NotProcessed): not handled, so that the dispatcher logs the failure, or,
    // where the interface counts that answer as the request's outcome, handled.
    enum Refusals { REFUSALS_FAILED, REFUSALS_HANDLED };

    SimpleProviderBase(const std::string& component, const std::string& interface,
                       Refusals refusals = REFUSALS_FAILED);
    ~SimpleProviderBase() override;

    // Registers or clears the availability callback with the source, then stores the task.
    bool setCommunicationTask(const core::AutoPtr<JsonWsCommunicationTask>& task) override;

    // The availability callback: on a change, tells the task's listeners and, on becoming
    // available with dynamic subscriptions off, runs every deferred subscription in order (again
    // after each return of the interface).
    void setConnected(bool available);

    bool hasDynamicSubscriptions() const { return m_DynamicSubscriptions; }
    bool refusalsHandled() const { return m_Refusals == REFUSALS_HANDLED; }

    // The log context name of a class of the provider template: the readable name of the type
    // with its emptied argument lists ("<>") filled, in order, with the readable names of the
    // arguments given, where the type's name alone would give every interface's provider (and
    // every operation's processor) one context.
    static std::string logContextName(const std::type_info& type,
                                      std::initializer_list<const std::type_info*> arguments);

    void addDeferredSubscription(const DeferredSubscription& subscription);
    std::size_t getDeferredSubscriptionCount() const { return m_Deferred.size(); }

protected:
    // Takes a sign-in processor as a signal handler; it is subscribed with every return of the
    // interface while dynamic subscriptions are off.
    void addSignInProcessor(const std::string& name,
                            const core::AutoPtr<SignInProcessor>& processor);
    // Signs every held subscription out (while the proxy they were signed in through exists).
    void detachSubscribers();

    // The proxy of the local interface whose availability the provider follows, and the agent
    // the reports run on (the task's). Called by the derived constructor; the proxy must live as
    // long as the provider.
    void setAvailabilitySource(comm::DynamicProxyBase* proxy, const core::Agent& agent);

private:
    void watchAvailability();

    bool m_DynamicSubscriptions;
    Refusals m_Refusals;
    std::vector<DeferredSubscription> m_Deferred;
    comm::DynamicProxyBase* m_Source = nullptr;
    core::Agent m_SourceAgent;
    bool m_Watching = false;
    std::vector<SignInProcessor*> m_Subscribers;
    // Reports already posted when the provider goes find this expired.
    std::shared_ptr<SimpleProviderBase*> m_Lifetime;
};

// What a generated provider's request processor does that does not depend on the operation:
// its names and the answers it sends. Compiled once here, so that the per-operation template
// (jsonws/SimpleProvider.h) holds only the conversions and the call.
class RequestProcessorBase : public MethodMessageHandler {
public:
    // The log context is named logName; providerLog is the provider's.
    RequestProcessorBase(Provider* provider, const base::log::Context& providerLog,
                         const std::string& name, const std::string& requestName,
                         const std::string& resultName, const std::string& logName);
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
    void resultDiscarded();
    void resultUnwritable();
    // A result written already (compact::result, RequestProcessor::prepare).
    void sendWrittenResult(const CallerContext& context, std::string text);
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

// Calls a slot of the local interface on the provider's agent, as comm::postCall, postSignIn
// and postSignOut do per tag: here the slot's function (per operation or attribute) travels in
// the one trigger type of every provider. run false: the trigger is discarded unrun. The
// procedure reports `type`. False when the agent refuses; the record is then the caller's.
using SlotFunction = void (*)(comm::Interface* target, void* record, bool run);
bool postSlot(const comm::LocalProxyBase& proxy, comm::Interface* target,
              core::memory::Control* control, void* record, SlotFunction slot,
              const std::type_info& type);

class RequestProcessor;

// What a request processor does that depends on the operation: plain functions instantiated
// per operation (jsonws/SimpleProvider.h), so that the processor and its calls are compiled once.
struct RequestOperation {
    enum Issue { ISSUED, ARGUMENTS_UNREAD, NOT_ISSUED };
    // Reads the arguments, builds the call record in the processor's model and posts it to the
    // local interface.
    Issue (*issue)(RequestProcessor& processor, const Json::Value& args,
                   const CallerContext& context);
    // The answered record's status; its result (status result) written over target, which holds
    // null or the operation's previous result, or its error record (status error, where the
    // operation has one) written to target made null first; written false when it does not write.
    int (*answer)(const void* record, Json::Value& target, bool& written);
    // The owner lets the record go.
    void (*release)(void* record);
};

// One issued call: the caller's context and the job that carries the answer back to the
// task's agent. It lives in one explicit block with the call record (jsonws/SimpleProvider.h).
class PendingRequest final : public core::Job {
public:
    enum : int { STATUS_NOT_PROCESSED = 0, STATUS_RESULT = 1, STATUS_ERROR = 2 };

    PendingRequest(RequestProcessor& processor, const CallerContext& context, void* record);

    // The answer as written where the call was answered; read on the task's agent.
    struct Answer {
        int status = STATUS_NOT_PROCESSED;
        bool written = false;
        // The whole "result" message, for a written result.
        std::string text;
        // The error record, for a written error.
        Json::Value error;
    };

    // The block that holds the record and this, released when the record is disposed.
    void setBlock(core::memory::Control* control) { m_Block = control; }
    const CallerContext& getContext() const { return m_Context; }
    void* getRecord() const { return m_Record; }
    Answer& getAnswer() { return m_Answer; }

    // The provider answered: the answer is written here, on the answering thread, and travels
    // to the task's agent; without one (or when it refuses) it is dropped and the call released.
    void answered();
    // Destroys the block; nothing of it may be touched afterwards.
    void dispose();
    // Lets the call go: it ends now, or when the serving side drops its last handle.
    void release();

    void execute(bool) override;
    bool discard(bool) override;

private:
    RequestProcessor* m_Processor;
    CallerContext m_Context;
    void* m_Record;
    core::memory::Control* m_Block = nullptr;
    Answer m_Answer;
};

// The request processor of one operation, driven by its operation's functions; `proxy` is the
// provider's dynamic proxy, which the functions know the type of.
class RequestProcessor final : public RequestProcessorBase {
public:
    // refusalsHandled: processRequest answers true for a request it refused and answered.
    // discardResult: a call answered with a result is only logged, and nothing is sent.
    RequestProcessor(Provider* provider, const base::log::Context& providerLog,
                     const std::string& name, const std::string& requestName,
                     const std::string& resultName, const std::string& logName,
                     const RequestOperation& operation, const void* proxy,
                     core::memory::Model* model, const core::Agent& agent,
                     bool refusalsHandled = false, bool discardResult = false);
    ~RequestProcessor() override;

    // Builds a call record with its pending request in an explicit block of the model:
    // `construct` builds the block's object in the storage, `destroy` ends it. Null when the
    // model refuses or the construction throws.
    using Construct = PendingRequest* (*)(void* storage, RequestProcessor& processor,
                                          const CallerContext& context);
    PendingRequest* makeRequest(std::size_t size, std::size_t alignment, Construct construct,
                                void (*destroy)(void*), const CallerContext& context);

    // In a counted block of the model; null when the model refuses.
    static core::AutoPtr<MethodMessageHandler> create(
        Provider* provider, const base::log::Context& providerLog, const std::string& name,
        const std::string& requestName, const std::string& resultName, const std::string& logName,
        const RequestOperation& operation, const void* proxy, core::memory::Model* model,
        const core::Agent& agent, bool refusalsHandled = false, bool discardResult = false);

    bool processRequest(const Json::Value& args, const Json::Value& token,
                        uint32_t connection) override;

    // Writes the answer of a call on the thread that answered it (the manager's agent, as a
    // rule), so that the task's agent, which serves every connection, only sends it.
    void prepare(PendingRequest& request);
    // The answer of a call, on the task's agent.
    void answer(PendingRequest& request);

    const RequestOperation& getOperation() const { return m_Operation; }
    const void* getProxy() const { return m_Proxy; }
    core::memory::Model* getModel() const { return m_Model; }
    const core::Agent& getAgent() const { return m_Agent; }

private:
    const RequestOperation& m_Operation;
    const void* m_Proxy;
    core::memory::Model* m_Model;
    core::Agent m_Agent;
    bool m_RefusalsHandled;
    bool m_DiscardResult;
    // The last result's tree: the next result of the operation writes the same members, so only
    // their values change and no member is made again (about a tenth of a getter's work). A
    // result with a list is not kept (a list is written anew, and a long one is not to be held);
    // whether it has one is seen in the first result. Answers may be written on several threads
    // at once: the one that takes m_ResultTaken uses the tree, the others a tree of their own.
    Json::Value m_Result;
    enum class Keep : unsigned char { UNKNOWN, YES, NO } m_KeepResult = Keep::UNKNOWN;
    std::atomic<bool> m_ResultTaken{false};
};

// What a generated provider's sign-in processor does that does not depend on the attribute:
// the subscribed connections, the last value as JSON and the answers. The per-attribute part
// holds the local subscription behind the hooks.
class SignInProcessorBase : public SignalMessageHandler {
public:
    SignInProcessorBase(SimpleProviderBase* provider, const base::log::Context& providerLog,
                        const std::string& name, const std::string& notifyName,
                        const std::string& logName);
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
    // The tree a new value is written over: the value before the last, whose members the new
    // one has too, so that only their values change (as with a kept result). Null for a value
    // with a list, which is written anew anyway and not to be held twice.
    Json::Value& spareValue() { return m_Spare; }
    // The new value, written over spareValue(), becomes the last one and goes to every
    // subscriber; the last one becomes the spare.
    void takeValue();
    // The write over spareValue() failed: it is dropped, partly written.
    void dropSpare() { m_Spare = Json::Value(); }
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
    Json::Value m_Spare;
    // Whether the attribute's values hold a list, seen in its first value.
    enum class Keep : unsigned char { UNKNOWN, YES, NO } m_KeepSpare = Keep::UNKNOWN;
};

class LocalSubscription;

// What a sign-in processor does that depends on the attribute: plain functions instantiated per
// attribute (jsonws/SimpleProvider.h).
struct SignInAttribute {
    // Signs in to the local interface: a subscription in a block of the model, its sign-in
    // posted. Null when the interface is unavailable, the model refuses or the post is refused.
    LocalSubscription* (*signIn)(SignInProcessor& processor);
    // Posts the sign-out of the record through the local proxy it was signed in through.
    bool (*postSignOut)(const void* localProxy, void* record);
    // A pushed value: copied into storage of the status's size and alignment, ended, written;
    // null writes the default status.
    void (*copyStatus)(void* storage, const void* value);
    void (*destroyStatus)(void* value);
    bool (*writeStatus)(Json::Value& target, const void* value);
    std::size_t statusSize;
    std::size_t statusAlignment;
    // Whether the provider's proxy of the local interface is available now.
    bool (*isAvailable)(const void* proxy);
    // The subscription lets its record go: the block goes now, or with the serving side's last
    // handle of the record.
    void (*releaseRecord)(void* record);
};

// One subscription to the local attribute: it lives in one explicit block with the attribute
// record, is signed in while it holds the local proxy, and queues each push on the task's
// agent as a job of its own. It ends once it is closed or cancelled and no job of it is queued
// any more: a status queued before a close that the agent refused still runs (or is discarded)
// and reads the subscription. Ended, it lets the record go; the block goes with the serving
// side's last handle of the record, and what that side still pushes meanwhile is dropped.
class LocalSubscription {
public:
    LocalSubscription(SignInProcessor& owner, const void* localProxy, void* record);
    LocalSubscription(const LocalSubscription&) = delete;
    LocalSubscription& operator=(const LocalSubscription&) = delete;

    void setBlock(core::memory::Control* control) { m_Block = control; }
    void* getRecord() const { return m_Record; }

    // Signs out: pushes still queued are dropped from now on, and the owner must forget the
    // subscription, which the provider ends later (at once when its end came already and could
    // not reach the owner: the manager let the record go, so no sign-out is posted). False,
    // still signed in, when the sign-out could not be posted; false also when it was signed
    // out before.
    bool signOut();
    // The owner forgets a subscription whose sign-out could not be posted, as when the provider
    // goes while the manager's agent takes no jobs: it ends now, since nothing will end it from
    // the manager's side (a subscription signed out before is left to its sign-out).
    void abandon();
    bool isSignedIn() const { return m_Proxy.load() != nullptr; }

    // The provider's side, on whatever thread it calls the record's routine: only queues.
    void pushed(bool closed, bool cancelled, const void* value);

    // When the end of a subscription cannot reach the owner: an owner that signed out has
    // forgotten it, so it goes now; one still signed in may hold it, so it stays until the
    // owner signs out.
    void endIfSignedOut();
    // Ends the subscription once no job of it is queued any more.
    void destroy();
    // Lets go of a hold: a queued job's, or a look from another thread.
    void jobDone();
    // The record's last use went (the record's m_Dispose): frees the block.
    void dispose();

    SignInProcessor& getOwner() const { return *m_Owner; }
    const SignInAttribute& getAttribute() const { return m_Attribute; }

private:
    bool queue(core::Job* job, core::memory::Control* block);
    void hold() { m_Holds.fetch_add(1); }
    // A hold from the serving side, which may come after the subscription has ended: false
    // then, and nothing of the owner's may be touched.
    bool tryHold();
    void pushedHeld(bool closed, bool cancelled, const void* value);

    SignInProcessor* m_Owner;
    // The owner's, copied: the provider's side reads them on its own thread, away from the
    // processor the task's agent writes to with every value.
    const SignInAttribute& m_Attribute;
    core::Agent m_Agent;
    core::memory::Model* m_Model;
    void* m_Record;
    std::atomic<const void*> m_Proxy;
    // One hold of its own until it ends, one per queued job and one per look from another
    // thread (the owner's sign-out, the provider's end); the last to let go lets the record go.
    std::atomic<unsigned> m_Holds{1};
    std::atomic<bool> m_Ending{false};
    // The manager's end came while the owner was signed in and could not be told.
    std::atomic<bool> m_EndUntold{false};
    core::memory::Control* m_Block = nullptr;
};

// The sign-in processor of one attribute, driven by its attribute's functions: one local
// subscription shared by every registered connection; each value converted once.
class SignInProcessor final : public SignInProcessorBase {
public:
    SignInProcessor(SimpleProviderBase* provider, const base::log::Context& providerLog,
                    const std::string& name, const std::string& notifyName,
                    const std::string& logName, const SignInAttribute& attribute, const void* proxy,
                    core::memory::Model* model, const core::Agent& agent);
    ~SignInProcessor() override;

    // In a counted block of the model; empty when the model refuses.
    static core::AutoPtr<SignInProcessor> create(
        SimpleProviderBase* provider, const base::log::Context& providerLog,
        const std::string& name, const std::string& notifyName, const std::string& logName,
        const SignInAttribute& attribute, const void* proxy, core::memory::Model* model,
        const core::Agent& agent);

    // Builds an attribute record with its subscription in an explicit block of the model.
    using Construct = LocalSubscription* (*)(void* storage, SignInProcessor& processor,
                                             const void* localProxy);
    LocalSubscription* makeSubscription(std::size_t size, std::size_t alignment,
                                        Construct construct, void (*destroy)(void*),
                                        const void* localProxy);

    // The local subscription; one held from before is signed out first, so that a return of
    // the interface never leaves two subscriptions delivering every value twice.
    LocalSubscription* subscribe();
    // Signs the held subscription out and forgets it.
    void detach();

    // On the task's agent: a value of the subscription, and its end by the manager (or a
    // close nobody asked for).
    void onStatus(LocalSubscription& subscription, const void* value);
    void onCancel(LocalSubscription& subscription);

    const SignInAttribute& getAttribute() const { return m_Attribute; }
    const void* getProxy() const { return m_Proxy; }
    core::memory::Model* getModel() const { return m_Model; }
    const core::Agent& getAgent() const { return m_Agent; }

protected:
    bool isSubscribed() const override { return m_Subscription != nullptr; }
    void subscribeLocally() override { subscribe(); }
    bool signOutLocally() override;
    bool writePlaceholder(Json::Value& target) const override;

private:
    const SignInAttribute& m_Attribute;
    const void* m_Proxy;
    core::memory::Model* m_Model;
    core::Agent m_Agent;
    LocalSubscription* m_Subscription = nullptr;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
