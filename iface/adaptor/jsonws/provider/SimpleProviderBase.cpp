/*
 * Connects JSON providers to local proxies: requests become posted calls, and local status values
 * become signals. A request lives in a record with a PendingRequest; its answer is written to text
 * on the answering thread, then posted to the processor's agent, which sends it. A SignInProcessor
 * shares one LocalSubscription among its registered connections; pushed values are copied into
 * jobs, which the agent turns into JSON. Records and jobs sit in blocks that are released by hand,
 * so each path, a refused post included, has to give back exactly what it took.
 */
#include "jsonws/SimpleProviderBase.h"

#include "CompactWriter.h"
#include "config/Configuration.h"
#include "core/InPlace.h"
#include "core/Procedure.h"
#include "core/RefCountedPtr.h"
#include "jsonws/BuiltinError.h"
#include "jsonws/JsonWsCommunicationTask.h"
#include "os/TypeName.h"

#include <new>
#include <type_traits>
#include <utility>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

// Fills the empty template brackets of a demangled name with the given types, in order. For
// "P<>::Q<>" with int and bool, the first "<>" is at 1, "int" goes in at 2 and from becomes 1 + 2
// + 3 = 6, just behind "P<int>"; bool then lands in Q. Skipping the inserted text keeps a "<>"
// inside an argument from being filled. Arguments left over when no bracket remains are dropped.
std::string SimpleProviderBase::logContextName(
    const std::type_info& type, std::initializer_list<const std::type_info*> arguments) {
    std::string name = base::os::demangleTypeName(type.name());
    std::size_t from = 0;
    for (const std::type_info* argument : arguments) {
        const std::size_t empty = name.find("<>", from);
        if (empty == std::string::npos) break;
        const std::string text = base::os::demangleTypeName(argument->name());
        name.insert(empty + 1, text);
        from = empty + 2 + text.size();
    }
    return name;
}

// The dynamic setting decides when signals are subscribed locally: if true, with the first client
// and until the last one leaves; if false, on every connect, whether or not a client is there.
// m_Lifetime owns no provider, just a pointer to this one; callbacks keep a weak pointer to it and
// so notice when the provider is gone.
SimpleProviderBase::SimpleProviderBase(const std::string& component, const std::string& interface,
                                       Refusals refusals)
    : Provider(component, interface),
      m_DynamicSubscriptions(base::config::Configuration::getSection("interface")
                                 .getBool("private_json_dynamic_subscriptions", false)),
      m_Refusals(refusals),
      m_Lifetime(std::make_shared<SimpleProviderBase*>(this)) {}

SimpleProviderBase::~SimpleProviderBase() {
    // The source (a member of the derived provider) is gone already and took the callback
    // with it; reports posted before find the provider expired.
    m_Lifetime.reset();
    m_Deferred.clear();
}

// Reacts only to a change between having a task and having none; exchanging one task for another
// keeps the watch running. hadTask has to be read before the base class stores the new pointer.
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

// The old source loses its callback before it is replaced, or its reports would go on changing
// this provider's state. Without a task the watch does not start yet; setCommunicationTask starts
// it. A null proxy just ends the watch.
void SimpleProviderBase::setAvailabilitySource(comm::DynamicProxyBase* proxy,
                                               const core::Agent& agent) {
    if (m_Watching && m_Source) m_Source->clearAvailabilityCallback();
    m_Watching = false;
    m_Source = proxy;
    m_SourceAgent = agent;
    if (getCommunicationTask()) watchAvailability();
}

// Does nothing while a watch is running, so the callback is not set twice. A registration that
// fails leaves m_Watching false, and the next call tries again.
void SimpleProviderBase::watchAvailability() {
    if (!m_Source || m_Watching) return;
    std::weak_ptr<SimpleProviderBase*> alive = m_Lifetime;
    m_Watching = m_Source->setAvailabilityCallback(
        [alive](bool available) {
            if (auto self = alive.lock()) (*self)->setConnected(available);
        },
        m_SourceAgent);
}

// Repeated reports of the same state are swallowed. The flag changes before the task is told, so a
// listener that asks isConnected sees the new state.
void SimpleProviderBase::setConnected(bool available) {
    if (available == isConnected()) return;
    setConnectedFlag(available);
    if (!available) {
        notifyDisconnected();
        return;
    }
    notifyConnected();
    // Without dynamic subscriptions the deferred steps run again on every connect. The list is not
    // emptied, and SignInProcessor::subscribe replaces a subscription left from the connection
    // before.
    if (m_DynamicSubscriptions) return;
    // By index: a subscription step may add to the list.
    for (std::size_t i = 0; i < m_Deferred.size(); ++i)
        if (m_Deferred[i]) m_Deferred[i]();
}

// The handler table keeps the processor alive; m_Subscribers and the deferred step hold bare
// pointers to it. The name must therefore not be given another handler while those are in use.
void SimpleProviderBase::addSignInProcessor(const std::string& name,
                                            const core::AutoPtr<SignInProcessor>& processor) {
    if (!processor) return;
    SignInProcessor* raw = processor.get();
    addSignalHandler(name, core::AutoPtr<SignalMessageHandler>(processor));
    m_Subscribers.push_back(raw);
    if (!hasDynamicSubscriptions()) addDeferredSubscription([raw] { raw->subscribe(); });
}

// Ends the local subscriptions but leaves the processors registered as handlers. It has to run
// while the proxies still exist, since a sign-out is posted through them.
void SimpleProviderBase::detachSubscribers() {
    for (SignInProcessor* subscriber : m_Subscribers) subscriber->detach();
}

void SimpleProviderBase::addDeferredSubscription(const DeferredSubscription& subscription) {
    if (subscription) m_Deferred.push_back(subscription);
}

RequestProcessorBase::RequestProcessorBase(Provider* provider,
                                           const base::log::Context& providerLog,
                                           const std::string& name,
                                           const std::string& requestName,
                                           const std::string& resultName,
                                           const std::string& logName)
    : m_Provider(provider),
      m_ProviderLog(providerLog),
      m_Name(name),
      m_Log(logName.c_str()),
      m_RequestName(requestName),
      m_ResultName(resultName) {}

RequestProcessorBase::~RequestProcessorBase() = default;

std::string RequestProcessorBase::getComponent() const { return m_Provider->getComponent(); }
std::string RequestProcessorBase::getInterface() const { return m_Provider->getInterface(); }
std::string RequestProcessorBase::getName() const { return m_Name; }

// An empty name given to the constructor stands for the default, which is built on first use and
// then kept: m_Name Foo gives reqFoo. The result and notify names work the same way.
std::string RequestProcessorBase::getRequestName() const {
    if (m_RequestName.empty()) m_RequestName = "req" + m_Name;
    return m_RequestName;
}

std::string RequestProcessorBase::getResultName() const {
    if (m_ResultName.empty()) m_ResultName = "res" + m_Name;
    return m_ResultName;
}

// The peer gets the code with an empty description; the details stay in the log. peerLines needs a
// task, so without one the log gets a null argument.
void RequestProcessorBase::refuseArguments(const Json::Value& token, uint32_t connection) {
    JsonWsCommunicationTask* task = m_Provider->getCommunicationTask();
    const char* const line = "failed to deserialize message!";
    m_ProviderLog.errorArg(task ? task->peerLines(line) : nullptr, "%s", line);
    m_Provider->sendMethodError(makeAddress(), InvalidArguments, std::string(), token, connection);
}

// Answers a call that was not issued with the same code as one the interface left unprocessed, but
// without the warning that sendNotProcessed logs.
void RequestProcessorBase::refuseCall(const Json::Value& token, uint32_t connection) {
    m_Provider->sendMethodError(makeAddress(), NotProcessed, std::string(), token, connection);
}

void RequestProcessorBase::noteResult(const CallerContext& context) {
    if (m_ProviderLog.isVerboseEnabled())
        m_ProviderLog.verbose("onResult() : senderHandle=%u", context.senderHandle);
}

void RequestProcessorBase::resultDiscarded() {
    if (m_ProviderLog.isVerboseEnabled())
        m_ProviderLog.verbose("discarding response for '%s'", m_Name.c_str());
}

void RequestProcessorBase::resultUnwritable() { m_Log.error("failed to serialize message"); }

// Uses just the sender's handle of the context, because compact::result has already put the token
// into the text.
void RequestProcessorBase::sendWrittenResult(const CallerContext& context, std::string text) {
    m_Provider->sendWrittenResult(std::move(text), context.senderHandle);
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

namespace {

// Carries a slot call inside a procedure. The target is held as long as the procedure exists, and
// the run flag is passed through, so the slot itself has to tell the two cases apart.
class SlotTrigger {
public:
    SlotTrigger(core::AutoPtr<comm::Interface> target, void* record, SlotFunction slot)
        : m_Target(std::move(target)), m_Record(record), m_Slot(slot) {}
    void operator()(bool run) { m_Slot(m_Target.get(), m_Record, run); }

private:
    core::AutoPtr<comm::Interface> m_Target;
    void* m_Record;
    SlotFunction m_Slot;
};

static_assert(sizeof(SlotTrigger) <= core::exec::Procedure::INLINE_SIZE &&
                  std::is_nothrow_move_constructible<SlotTrigger>::value,
              "a slot's trigger travels inline in its procedure");

using ExplicitBlock =
    core::memory::control::inplacement::Untyped<core::memory::control::explicit_::Implementation,
                                                false>;

}  // namespace

bool postSlot(const comm::LocalProxyBase& proxy, comm::Interface* target,
              core::memory::Control* control, void* record, SlotFunction slot,
              const std::type_info& type) {
    // This hold belongs to the AutoPtr built in the trigger, which gives it back when the
    // procedure goes. Without it the target would lose a hold that someone else took.
    core::memory::retainControl(control);
    core::exec::Procedure procedure(
        SlotTrigger(core::AutoPtr<comm::Interface>(target, control), record, slot), type);
    return proxy.post(procedure);
}

PendingRequest::PendingRequest(RequestProcessor& processor, const CallerContext& context,
                               void* record)
    : m_Processor(&processor), m_Context(context), m_Record(record) {}

// Called once the record holds its answer. prepare writes the text first, on this thread, so that
// the agent only has to send it. If the agent refuses the job, neither execute nor discard will
// run, and the record has to be released here.
void PendingRequest::answered() {
    m_Processor->prepare(*this);
    if (!m_Processor->getAgent().post(static_cast<core::Job*>(this))) release();
}

// Releasing the block can destroy this object, so the pointer is taken out first and no member is
// touched afterwards.
void PendingRequest::dispose() {
    core::memory::Control* block = m_Block;
    m_Block = nullptr;
    core::memory::control::explicit_::release(block);
}

// Gives the record back to the operation, and this request may go with it. It therefore has to be
// the last thing a caller does with the request.
void PendingRequest::release() {
    m_Processor->getOperation().release(m_Record);
}

void PendingRequest::execute(bool) {
    m_Processor->answer(*this);
    release();
}

// The job is dropped without running: no answer is sent, but the record still has to be given
// back.
bool PendingRequest::discard(bool) {
    release();
    return false;
}

RequestProcessor::RequestProcessor(Provider* provider, const base::log::Context& providerLog,
                                   const std::string& name, const std::string& requestName,
                                   const std::string& resultName, const std::string& logName,
                                   const RequestOperation& operation, const void* proxy,
                                   core::memory::Model* model, const core::Agent& agent,
                                   bool refusalsHandled, bool discardResult)
    : RequestProcessorBase(provider, providerLog, name, requestName, resultName, logName),
      m_Operation(operation),
      m_Proxy(proxy),
      m_Model(model),
      m_Agent(agent),
      m_RefusalsHandled(refusalsHandled),
      m_DiscardResult(discardResult) {}

RequestProcessor::~RequestProcessor() = default;

core::AutoPtr<MethodMessageHandler> RequestProcessor::create(
    Provider* provider, const base::log::Context& providerLog, const std::string& name,
    const std::string& requestName, const std::string& resultName, const std::string& logName,
    const RequestOperation& operation, const void* proxy, core::memory::Model* model,
    const core::Agent& agent, bool refusalsHandled, bool discardResult) {
    // The model appears twice: first as the source of the processor's own memory, then as a
    // constructor argument that the processor keeps for its requests.
    auto processor = core::memory::pointer::refcounted::RefCountedPtr<RequestProcessor>::create(
        model, provider, providerLog, name, requestName, resultName, logName, operation, proxy,
        model, agent, refusalsHandled, discardResult);
    return core::AutoPtr<MethodMessageHandler>(processor);
}

// Reserves a block and lets construct build the request in it. The block gets its destroy function
// only after that succeeded, so a constructor that throws leads to abandon, which has no object to
// destroy. Both a lack of memory and an exception come back as null.
PendingRequest* RequestProcessor::makeRequest(std::size_t size, std::size_t alignment,
                                              Construct construct, void (*destroy)(void*),
                                              const CallerContext& context) {
    core::memory::Control* control = nullptr;
    void* storage = ExplicitBlock::allocate(m_Model, size, alignment, control);
    if (!storage) return nullptr;
    PendingRequest* request;
    try {
        request = construct(storage, *this, context);
    } catch (...) {
        ExplicitBlock::abandon(control);
        return nullptr;
    }
    ExplicitBlock::arm(control, destroy);
    request->setBlock(control);
    return request;
}

bool RequestProcessor::processRequest(const Json::Value& args, const Json::Value& token,
                                      uint32_t connection) {
    // Made here, before any call is posted: the answers are written on the answering thread.
    makeAddress();
    // A refused call has been answered to the peer in either case; m_RefusalsHandled only decides
    // whether the caller of this method is told that the request was handled.
    switch (m_Operation.issue(*this, args, CallerContext(connection, token))) {
        case RequestOperation::ISSUED:
            return true;
        case RequestOperation::ARGUMENTS_UNREAD:
            refuseArguments(token, connection);
            return m_RefusalsHandled;
        case RequestOperation::NOT_ISSUED:
            break;
    }
    refuseCall(token, connection);
    return m_RefusalsHandled;
}

namespace {

// Looks for an array at any depth of nested objects: {"a":{"b":[1]}} gives true, while
// {"a":{"b":1}}, a plain value and null give false. The result decides whether a JSON tree is kept
// for the next write.
bool holdsArray(const Json::Value& value) {
    if (value.isArray()) return true;
    if (!value.isObject()) return false;
    for (const Json::Value& member : value)
        if (holdsArray(member)) return true;
    return false;
}

}  // namespace

// Turns the record's answer into what answer() will send. The tree m_Result is reused from one
// answer to the next, and m_ResultTaken works as a lock that nobody waits for: whoever finds it
// false uses the shared tree, while a thread answering at the same time falls back to a tree of
// its own.
void RequestProcessor::prepare(PendingRequest& request) {
    PendingRequest::Answer& answer = request.getAnswer();
    // Pairs with the release store at the end, so the next thread to take the tree sees all that
    // was done to it. m_Result and m_KeepResult may be touched only while kept is true.
    const bool kept = !m_ResultTaken.exchange(true, std::memory_order_acquire);
    Json::Value own;
    Json::Value& tree = kept ? m_Result : own;
    answer.status = m_Operation.answer(request.getRecord(), tree, answer.written);
    if (answer.status == PendingRequest::STATUS_RESULT) {
        if (answer.written) {
            Json::FastWriter library;
            library.omitEndingLineFeed();
            // The token and the address go into the text now, so the tree is not needed after this
            // and can serve the next answer.
            compact::result(makeAddress(), tree, request.getContext().token, library, answer.text);
            if (kept && m_KeepResult == Keep::UNKNOWN)
                m_KeepResult = holdsArray(tree) ? Keep::NO : Keep::YES;
        }
        if (!answer.written || (kept && m_KeepResult == Keep::NO))
            tree = Json::Value();  // partly written, or not to be kept
    } else if (answer.status == PendingRequest::STATUS_ERROR) {
        // The error record travels as "customError"; without one there is none.
        if (answer.written) answer.error.swap(tree);
        // Drops what the swap put into the tree or, if the error could not be written, the partial
        // content.
        tree = Json::Value();
    }
    if (kept) m_ResultTaken.store(false, std::memory_order_release);
}

// Runs on the agent and sends what prepare left behind. A processor that discards results logs the
// arrival and sends nothing; errors and unprocessed calls are still reported to the peer. The text
// is moved out, so an answer can be sent only once.
void RequestProcessor::answer(PendingRequest& request) {
    const CallerContext& context = request.getContext();
    PendingRequest::Answer& answer = request.getAnswer();
    switch (answer.status) {
        case PendingRequest::STATUS_RESULT:
            noteResult(context);
            if (m_DiscardResult) {
                resultDiscarded();
                return;
            }
            if (!answer.written) {
                resultUnwritable();
                return;
            }
            sendWrittenResult(context, std::move(answer.text));
            break;
        case PendingRequest::STATUS_ERROR:
            noteError();
            sendCustomError(context, answer.error);
            break;
        case PendingRequest::STATUS_NOT_PROCESSED:
            sendNotProcessed(context);
            break;
        default:
            break;
    }
}

SignInProcessorBase::SignInProcessorBase(SimpleProviderBase* provider,
                                         const base::log::Context& providerLog,
                                         const std::string& name, const std::string& notifyName,
                                         const std::string& logName)
    : m_Provider(provider),
      m_ProviderLog(providerLog),
      m_Name(name),
      m_Log(logName.c_str()),
      m_NotifyName(notifyName) {}

SignInProcessorBase::~SignInProcessorBase() = default;

std::string SignInProcessorBase::getComponent() const { return m_Provider->getComponent(); }
std::string SignInProcessorBase::getInterface() const { return m_Provider->getInterface(); }
std::string SignInProcessorBase::getName() const { return m_Name; }

std::string SignInProcessorBase::getNotifyName() const {
    if (m_NotifyName.empty()) m_NotifyName = "notify" + m_Name;
    return m_NotifyName;
}

// A connection that is already registered gets an error, and nothing else changes. Whether a local
// subscription exists is checked for each new client, not just the first.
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
    // With forceSend the client hears something at once: the last value if there is one, otherwise
    // a placeholder marked invalid by the true in the third argument.
    if (m_HasCached) {
        m_Provider->sendSignal(makeAddress(), m_Cached, false, connection);
        return;
    }
    Json::Value placeholder;
    // A failed write may leave part of a value behind, so null is sent in its place.
    if (!writePlaceholder(placeholder)) placeholder = Json::Value();
    m_Provider->sendSignal(makeAddress(), placeholder, true, connection);
}

// Removes the client. Only with dynamic subscriptions does the last client to leave also end the
// local one; otherwise it stays, and m_Cached keeps following the values for whoever registers
// next.
void SignInProcessorBase::signOut(uint32_t connection, bool quiet) {
    if (m_Clients.erase(connection)) {
        if (m_Log.isDebugEnabled()) m_Log.debug("unregister client %u", connection);
        if (m_Provider->hasDynamicSubscriptions() && m_Clients.empty() && isSubscribed()) {
            // A sign-out that cannot be posted keeps the subscription, which the next
            // subscriber then shares; nothing is sent while nobody is registered.
            if (signOutLocally()) {
                // Nothing updates the value any more, so it is forgotten; a client that registers
                // later gets a placeholder until a new value arrives.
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
    if (!m_HasCached || m_Clients.empty()) return;
    m_Provider->sendSignal(makeAddress(), m_Cached, false, m_Clients);
}

void SignInProcessorBase::noteStatus() {
    if (m_Log.isVerboseEnabled()) m_Log.verbose("onStatus()");
}

void SignInProcessorBase::statusUnwritable() {
    m_ProviderLog.error("failed to serialize message!");
}

// A new value is written into the spare tree, so the cached one stays whole until the write has
// succeeded. The swap makes the new value current and leaves the previous tree for the next write.
// The first value settles whether that tree is kept: one that holds an array is dropped each time.
// The value is cached even when no client is registered.
void SignInProcessorBase::takeValue() {
    m_Cached.swap(m_Spare);
    m_HasCached = true;
    pushCachedValue();
    if (m_KeepSpare == Keep::UNKNOWN) m_KeepSpare = holdsArray(m_Cached) ? Keep::NO : Keep::YES;
    if (m_KeepSpare == Keep::NO) m_Spare = Json::Value();
}

// Every client is told and then forgotten, so it has to register again to get further values. The
// list is cleared after the loop, which still needs it.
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

namespace {

// A job of a subscription in a block of its own. The job goes first; the subscription may go
// with the last of its jobs.
class SubscriptionJob : public core::Job {
public:
    explicit SubscriptionJob(LocalSubscription* subscription) : m_Subscription(subscription) {}
    void setBlock(core::memory::Control* control) { m_Block = control; }

protected:
    // The members are copied first because releasing the block destroys this job. The block goes
    // before the hold: the destructor of StatusJob still reaches the attribute through the
    // subscription, which jobDone may let go.
    void release() {
        LocalSubscription* subscription = m_Subscription;
        core::memory::Control* block = m_Block;
        m_Block = nullptr;
        core::memory::control::explicit_::release(block);
        subscription->jobDone();
    }

    LocalSubscription* m_Subscription;

private:
    core::memory::Control* m_Block = nullptr;
};

// A value pushed to a subscription, copied into the job's own block behind the job.
class StatusJob final : public SubscriptionJob {
public:
    StatusJob(LocalSubscription* subscription, void* value)
        : SubscriptionJob(subscription), m_Value(value) {}
    ~StatusJob() override { m_Subscription->getAttribute().destroyStatus(m_Value); }

    // Whether the owner is signed in is checked when the job runs, not when it was posted, so a
    // value still queued at the sign-out is dropped. The destructor destroys the copy in both
    // cases.
    void execute(bool) override {
        if (m_Subscription->isSignedIn())
            m_Subscription->getOwner().onStatus(*m_Subscription, m_Value);
        release();
    }
    bool discard(bool) override {
        release();
        return false;
    }

private:
    void* m_Value;
};

// The end of a subscription, a close or a cancellation. A close the owner did not ask for (it
// is still signed in) ends a subscription the owner still holds: it learns of it as of a
// cancellation, so that it never keeps a pointer to a destroyed subscription.
class EndJob final : public SubscriptionJob {
public:
    using SubscriptionJob::SubscriptionJob;

    void execute(bool) override {
        if (m_Subscription->isSignedIn()) m_Subscription->getOwner().onCancel(*m_Subscription);
        m_Subscription->destroy();
        release();
    }
    // The owner is not called from a dropped job. endIfSignedOut leaves a mark instead, which the
    // owner's later sign-out finds.
    bool discard(bool) override {
        m_Subscription->endIfSignedOut();
        release();
        return false;
    }
};

// Rounds up to the next multiple: 20 with alignment 8 gives 27 / 8 * 8 = 24, and 24 stays 24. The
// alignment must not be zero.
std::size_t alignUp(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

}  // namespace

// Agent, model and attribute are taken from the owner here, so a push does not have to go through
// the owner. m_Proxy also serves as the mark of being signed in: null means that the owner has let
// go, and jobs then leave the owner alone.
LocalSubscription::LocalSubscription(SignInProcessor& owner, const void* localProxy, void* record)
    : m_Owner(&owner),
      m_Attribute(owner.getAttribute()),
      m_Agent(owner.getAgent()),
      m_Model(owner.getModel()),
      m_Record(record),
      m_Proxy(localProxy) {}

// True means that the subscription is over and the owner may forget it. The exchange gives the
// proxy to one caller only; a second call finds null and returns false. If the serving side has
// already ended the subscription without the owner hearing of it, nothing is posted and the
// subscription's own hold is given back.
bool LocalSubscription::signOut() {
    // Held while it looks: an end on the provider's thread may let the subscription go as soon
    // as the proxy is cleared.
    hold();
    const void* proxy = m_Proxy.exchange(nullptr);
    bool signedOut = false;
    if (proxy && m_EndUntold.load()) {
        destroy();
        signedOut = true;
    } else if (proxy) {
        signedOut = m_Attribute.postSignOut(proxy, m_Record);
        // The sign-out was not posted, so the subscription counts as signed in again and goes on
        // delivering.
        if (!signedOut) m_Proxy.store(proxy);
    }
    jobDone();
    return signedOut;
}

// The job's hold is taken before the post, because the job may run and give it back before post
// returns. On a refusal both block and hold are given back here, the block first, as in
// SubscriptionJob::release.
bool LocalSubscription::queue(core::Job* job, core::memory::Control* block) {
    hold();
    if (m_Agent.post(job)) return true;
    core::memory::control::explicit_::release(block);
    jobDone();
    return false;
}

// For an owner that lets go although its sign-out could not be posted. Clearing the proxy keeps
// jobs still queued from calling the owner, and the subscription's own hold is given back without
// telling the serving side.
void LocalSubscription::abandon() {
    hold();
    if (m_Proxy.exchange(nullptr) != nullptr) destroy();
    jobDone();
}

// Takes a hold only while there is at least one: a count of 2 becomes 3, but 0 stays 0, because
// the record is then already being let go. A failed exchange reloads holds, so the loop looks for
// zero again. Plain hold() is for callers that know the subscription is still held.
bool LocalSubscription::tryHold() {
    unsigned holds = m_Holds.load();
    while (holds != 0)
        if (m_Holds.compare_exchange_weak(holds, holds + 1)) return true;
    return false;
}

void LocalSubscription::pushed(bool closed, bool cancelled, const void* value) {
    // Once the subscription has ended for its owner, the serving side's handles keep only the
    // record: what they still push reaches nobody.
    if (!tryHold()) return;
    pushedHeld(closed, cancelled, value);
    jobDone();
}

// An end takes precedence over a value that comes with it, and a call with neither does nothing.
void LocalSubscription::pushedHeld(bool closed, bool cancelled, const void* value) {
    core::memory::Model* model = m_Model;
    try {
        if (closed || cancelled) {
            core::memory::Control* control = nullptr;
            EndJob* job = ExplicitBlock::create<EndJob>(model, control, this);
            if (job) job->setBlock(control);
            // Without a job that the agent accepts, the owner cannot be told on its agent, so the
            // end is marked for its next sign-out.
            if (!job || !queue(job, control)) endIfSignedOut();
        } else if (value) {
            const SignInAttribute& attribute = m_Attribute;
            // The job lies at the start of the block and the value behind it, at the next multiple
            // of the value's alignment. Were the job 40 bytes and the alignment 16, the value
            // would start at 48. The block takes the larger of the two alignments, which suits
            // both.
            const std::size_t offset = alignUp(sizeof(StatusJob), attribute.statusAlignment);
            const std::size_t alignment = attribute.statusAlignment > alignof(StatusJob)
                                              ? attribute.statusAlignment
                                              : alignof(StatusJob);
            core::memory::Control* control = nullptr;
            void* storage =
                ExplicitBlock::allocate(model, offset + attribute.statusSize, alignment, control);
            if (!storage) return;
            void* copy = static_cast<char*>(storage) + offset;
            try {
                // The value is copied before the job exists, because the job's destructor destroys
                // it. If the copy throws, there is nothing to destroy yet and the block is just
                // abandoned.
                attribute.copyStatus(copy, value);
            } catch (...) {
                ExplicitBlock::abandon(control);
                throw;
            }
            StatusJob* job = new (storage) StatusJob(this, copy);
            ExplicitBlock::arm(control,
                               &core::memory::control::inplacement::destroyInPlace<StatusJob>);
            job->setBlock(control);
            // The result needs no look: on a refusal queue has already freed the block, and the
            // value with it.
            queue(job, control);
        }
    } catch (...) {
        // A value that cannot be copied is dropped like one the agent refuses.
    }
}

void LocalSubscription::endIfSignedOut() {
    hold();
    // Flagged before the look at the owner's sign-out, which looks in the other order: one of
    // the two sees the other and ends the subscription (twice is harmless).
    m_EndUntold.store(true);
    if (!isSignedIn()) destroy();
    jobDone();
}

// Gives back the hold the subscription has on itself. Several paths can arrive here, and the
// exchange lets just the first one count.
void LocalSubscription::destroy() {
    if (!m_Ending.exchange(true)) jobDone();
}

// fetch_sub returns the count from before: at 2 another holder remains and this returns, at 1 this
// was the last hold.
void LocalSubscription::jobDone() {
    // Whoever lets go of the last hold lets the record go, and with it the block unless the
    // serving side still holds handles of the record; nobody touches the subscription after
    // letting go of theirs.
    if (m_Holds.fetch_sub(1) != 1) return;
    m_Attribute.releaseRecord(m_Record);
}

void LocalSubscription::dispose() {
    core::memory::Control* block = m_Block;
    m_Block = nullptr;
    core::memory::control::explicit_::release(block);
}

SignInProcessor::SignInProcessor(SimpleProviderBase* provider,
                                 const base::log::Context& providerLog, const std::string& name,
                                 const std::string& notifyName, const std::string& logName,
                                 const SignInAttribute& attribute, const void* proxy,
                                 core::memory::Model* model, const core::Agent& agent)
    : SignInProcessorBase(provider, providerLog, name, notifyName, logName),
      m_Attribute(attribute),
      m_Proxy(proxy),
      m_Model(model),
      m_Agent(agent) {}

// The subscription can outlive the processor while jobs or the serving side hold it, so it must be
// cut off from its owner here.
SignInProcessor::~SignInProcessor() {
    detach();
}

core::AutoPtr<SignInProcessor> SignInProcessor::create(
    SimpleProviderBase* provider, const base::log::Context& providerLog, const std::string& name,
    const std::string& notifyName, const std::string& logName, const SignInAttribute& attribute,
    const void* proxy, core::memory::Model* model, const core::Agent& agent) {
    return core::AutoPtr<SignInProcessor>(
        core::memory::pointer::refcounted::RefCountedPtr<SignInProcessor>::create(
            model, provider, providerLog, name, notifyName, logName, attribute, proxy, model,
            agent));
}

// Works like RequestProcessor::makeRequest, with null for any failure. The local proxy is the one
// the sign-out is later posted to.
LocalSubscription* SignInProcessor::makeSubscription(std::size_t size, std::size_t alignment,
                                                     Construct construct, void (*destroy)(void*),
                                                     const void* localProxy) {
    core::memory::Control* control = nullptr;
    void* storage = ExplicitBlock::allocate(m_Model, size, alignment, control);
    if (!storage) return nullptr;
    LocalSubscription* subscription;
    try {
        subscription = construct(storage, *this, localProxy);
    } catch (...) {
        ExplicitBlock::abandon(control);
        return nullptr;
    }
    ExplicitBlock::arm(control, destroy);
    subscription->setBlock(control);
    return subscription;
}

// Replaces a subscription that already exists, as happens on each reconnect without dynamic
// subscriptions. If the old one cannot be signed out it is kept and returned, instead of a second
// one being opened beside it. The result is whatever signIn gives, which may be null.
LocalSubscription* SignInProcessor::subscribe() {
    if (m_Subscription) {
        if (!m_Subscription->signOut()) return m_Subscription;
        m_Subscription = nullptr;
    }
    m_Subscription = m_Attribute.signIn(*this);
    return m_Subscription;
}

// After this the subscription no longer calls the processor, whether or not the sign-out could be
// posted. Calling it again does nothing.
void SignInProcessor::detach() {
    if (m_Subscription && !m_Subscription->signOut()) m_Subscription->abandon();
    m_Subscription = nullptr;
}

void SignInProcessor::onStatus(LocalSubscription& subscription, const void* value) {
    // Values of a subscription that has since been replaced are ignored.
    if (&subscription != m_Subscription) return;
    noteStatus();
    if (!m_Attribute.writeStatus(spareValue(), value)) {
        // The spare tree may be partly written and is dropped. The cached value is untouched, so
        // clients that register now still get the last good one.
        dropSpare();
        statusUnwritable();
        return;
    }
    takeValue();
}

void SignInProcessor::onCancel(LocalSubscription& subscription) {
    if (&subscription != m_Subscription) return;
    // Cleared before the clients are told: the subscription is destroyed right after this call,
    // and a later registration has to start a new one.
    m_Subscription = nullptr;
    cancelled();
}

// Needs an existing subscription, which signOut checks with isSubscribed before it calls this.
bool SignInProcessor::signOutLocally() {
    // An unavailable interface keeps the subscription: it still delivers, and the next
    // subscriber shares it.
    if (!m_Attribute.isAvailable(m_Proxy) || !m_Subscription->signOut()) return false;
    m_Subscription = nullptr;
    return true;
}

// A null value asks the attribute for the JSON to send when no value has arrived yet.
bool SignInProcessor::writePlaceholder(Json::Value& target) const {
    return m_Attribute.writeStatus(target, nullptr);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
