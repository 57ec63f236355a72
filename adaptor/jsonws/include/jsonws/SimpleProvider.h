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
// Per operation and attribute the template holds only a table of small functions over the
// records (reading the arguments, building the record's block, calling the slot, writing the
// answer or the value); the processors, the pending calls and the local subscriptions that run
// them are compiled once (jsonws/SimpleProviderBase.h), so that a provider costs little to
// compile.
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
#include "core/InPlace.h"
#include "core/RefCountedPtr.h"
#include "core/ResourcesBinder.h"
#include "jsonws/BuiltinError.h"
#include "jsonws/JsonWsCommunicationTask.h"
#include "jsonws/MessageAddress.h"
#include "jsonws/SimpleProviderBase.h"
#include "log/Context.h"
#include "qzgen/Bounds.h"

#include <json/value.h>

#include <cstdint>
#include <exception>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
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

    // The names of the log contexts of an operation's and an attribute's processor (with the
    // interface and the operation or attribute filled in, logContextName).
    template <class Tag>
    class RequestMessageProcessor {};
    template <class Tag>
    class SignInMessageProcessor {};

    SimpleProvider(JsonWsCommunicationTask* task, const Proxy& proxy, const std::string& component,
                   const std::string& interface, Refusals refusals = REFUSALS_FAILED)
        : SimpleProviderBase(component, interface, refusals),
          m_Log(logContextName(typeid(SimpleProvider), {&typeid(I)}).c_str()),
          m_Binder(task ? task->getModel() : nullptr, task ? task->getAgent() : core::Agent()),
          m_Proxy(proxy) {
        // Reports start only once the task has taken the provider (SimpleProviderBase).
        setAvailabilitySource(&m_Proxy, m_Binder.getAgent());
    }

    ~SimpleProvider() override {
        // While the proxy still exists: no subscription may outlive its processor.
        detachSubscribers();
    }

    // Signs every held subscription out while the managers' agents can still end them.
    void stopServing() override { detachSubscribers(); }

    const Proxy& getProxy() const { return m_Proxy; }
    const core::ResourcesBinder& getBinder() const { return m_Binder; }
    const base::log::Context& getLog() const { return m_Log; }

protected:
    // The generated providers leave the request's and result's names and the notification's
    // name empty, and send every result (discardResult false).
    template <class Tag>
    void addRequestProcessor(const std::string& name, bool discardResult = false,
                             const std::string& requestName = {},
                             const std::string& resultName = {}) {
        auto processor = RequestProcessor::create(
            this, m_Log, name, requestName, resultName,
            logContextName(typeid(RequestMessageProcessor<Tag>), {&typeid(I), &typeid(Tag)}),
            Operation<Tag>::table, &m_Proxy, m_Binder.getModel(), m_Binder.getAgent(),
            refusalsHandled(), discardResult);
        if (processor) addMethodHandler(name, processor);
    }

    template <class Tag>
    void addSignInProcessor(const std::string& name, const std::string& notifyName = {}) {
        SimpleProviderBase::addSignInProcessor(
            name,
            SignInProcessor::create(
                this, m_Log, name, notifyName,
                logContextName(typeid(SignInMessageProcessor<Tag>), {&typeid(I), &typeid(Tag)}),
                Attribute<Tag>::table, &m_Proxy, m_Binder.getModel(), m_Binder.getAgent()));
    }

private:
    base::log::ContextStandard m_Log;
    core::ResourcesBinder m_Binder;
    Proxy m_Proxy;

    // Per operation only the conversions, the call record's block and the call of the slot;
    // the processor and the answers are RequestProcessor's (jsonws/SimpleProviderBase.h).
    template <class Tag>
    struct Operation {
        using Record = typename Tag::Record;
        using Argument = typename Record::argument_type;
        static_assert(int(Record::STATUS_NOT_PROCESSED) == PendingRequest::STATUS_NOT_PROCESSED &&
                          int(Record::STATUS_RESULT) == PendingRequest::STATUS_RESULT &&
                          int(Record::STATUS_ERROR) == PendingRequest::STATUS_ERROR,
                      "call statuses");

        // The call record and the pending request in one block; the record's routines reach
        // the request.
        struct Block final : Record {
            Block(RequestProcessor& processor, const CallerContext& context)
                : request(processor, context, static_cast<Record*>(this)) {
                this->m_Routine = &Block::answered;
                this->m_Dispose = &Block::dispose;
            }
            static void answered(Record& record) { static_cast<Block&>(record).request.answered(); }
            static void dispose(Record& record) { static_cast<Block&>(record).request.dispose(); }
            PendingRequest request;
        };

        static PendingRequest* construct(void* storage, RequestProcessor& processor,
                                         const CallerContext& context) {
            return &(new (storage) Block(processor, context))->request;
        }

        static RequestOperation::Issue issue(RequestProcessor& processor, const Json::Value& args,
                                             const CallerContext& context) {
            Argument argument{};
            // A text, list or coordinate over its bound counts as unreadable: nothing is cut.
            if (!readJson(args, argument) || !::qz::gen::withinBounds(argument))
                return RequestOperation::ARGUMENTS_UNREAD;
            const Proxy& proxy = *static_cast<const Proxy*>(processor.getProxy());
            if (!proxy.isAvailable()) return RequestOperation::NOT_ISSUED;
            PendingRequest* request = processor.makeRequest(
                sizeof(Block), alignof(Block), &Operation::construct,
                &core::memory::control::inplacement::destroyInPlace<Block>, context);
            if (!request) return RequestOperation::NOT_ISSUED;
            Record& record = *static_cast<Record*>(request->getRecord());
            record.m_Argument = std::move(argument);
            const comm::LocalProxy<I>& local = proxy.getLocalProxy();
            if (!postSlot(local, local.getTarget(), local.getTargetPointer().getControl(), &record,
                          &Operation::callSlot, typeid(comm::TriggerCall<Tag>))) {
                request->release();
                return RequestOperation::NOT_ISSUED;
            }
            return RequestOperation::ISSUED;
        }

        static void callSlot(comm::Interface* target, void* pointer, bool run) {
            Record* record = static_cast<Record*>(pointer);
            if (!run) {
                record->complete();
                return;
            }
            Tag::call(static_cast<I&>(*target), comm::InterfaceBase::Call<Record>(record));
        }

        static int answer(const void* pointer, Json::Value& target, bool& written) {
            const Record& record = *static_cast<const Record*>(pointer);
            if (record.m_Status == Record::STATUS_RESULT) {
                written = writeJson(target, record.m_Result);
            } else if (record.m_Status == Record::STATUS_ERROR) {
                target = Json::Value();  // it may hold the previous result
                if constexpr (!std::is_void<typename Record::error_type>::value)
                    written = writeJson(target, record.m_Error);
            }
            return record.m_Status;
        }

        static void release(void* pointer) { static_cast<Record*>(pointer)->releaseOwner(); }

        static const RequestOperation table;
    };

    // Per attribute only the record's block, the sign-in and sign-out slots and the status's
    // copy and conversion; the connections, the last value and the subscription's life are
    // SignInProcessor's and LocalSubscription's (jsonws/SimpleProviderBase.h).
    //
    // The record counts the serving side's handles, as an in-process subscription's does: its
    // block goes once the subscription has ended for the processor and the last handle is gone
    // (the manager's registrations and every queued sign-in or sign-out trigger hold one), so a
    // manager never meets a freed record, nor a new subscription at the address of one it
    // still knows.
    template <class Tag>
    struct Attribute {
        using Record = typename Tag::Record;
        using Status = typename Record::status_type;

        struct Block final : Record {
            Block(SignInProcessor& processor, const void* localProxy)
                : subscription(processor, localProxy, static_cast<Record*>(this)) {
                this->m_Routine = &Block::pushed;
                this->m_Dispose = &Block::dispose;
            }
            static void pushed(Record& record, const Status* value) {
                static_cast<Block&>(record).subscription.pushed(record.m_Closed, record.m_Cancelled,
                                                                value);
            }
            static void dispose(Record& record) {
                static_cast<Block&>(record).subscription.dispose();
            }
            LocalSubscription subscription;
        };

        static LocalSubscription* construct(void* storage, SignInProcessor& processor,
                                            const void* localProxy) {
            return &(new (storage) Block(processor, localProxy))->subscription;
        }

        static LocalSubscription* signIn(SignInProcessor& processor) {
            const Proxy& proxy = *static_cast<const Proxy*>(processor.getProxy());
            if (!proxy.isAvailable()) return nullptr;
            const comm::LocalProxy<I>& local = proxy.getLocalProxy();
            LocalSubscription* subscription = processor.makeSubscription(
                sizeof(Block), alignof(Block), &Attribute::construct,
                &core::memory::control::inplacement::destroyInPlace<Block>, &local);
            if (!subscription) return nullptr;
            if (!postTrigger(local, subscription->getRecord(), &Attribute::signInSlot,
                             typeid(comm::TriggerSignIn<Tag>))) {
                subscription->destroy();
                return nullptr;
            }
            return subscription;
        }

        static bool postSignOut(const void* localProxy, void* record) {
            const comm::LocalProxy<I>& local = *static_cast<const comm::LocalProxy<I>*>(localProxy);
            return postTrigger(local, record, &Attribute::signOutSlot,
                               typeid(comm::TriggerSignOut<Tag>));
        }

        // A queued trigger holds a handle of its record, which it lets go once run or discarded.
        static bool postTrigger(const comm::LocalProxy<I>& local, void* pointer, SlotFunction slot,
                                const std::type_info& type) {
            Record* record = static_cast<Record*>(pointer);
            record->retainHandle();
            if (postSlot(local, local.getTarget(), local.getTargetPointer().getControl(), record,
                         slot, type))
                return true;
            record->releaseHandle();
            return false;
        }

        static void signInSlot(comm::Interface* target, void* pointer, bool run) {
            Record* record = static_cast<Record*>(pointer);
            if (!run) {
                record->cancel();
            } else {
                Tag::signIn(static_cast<I&>(*target),
                            comm::InterfaceBase::Registration<Record>(record));
            }
            record->releaseHandle();
        }

        // Discarded unrun, a sign-out ends the subscription as the manager's close would: the
        // manager will never close it, and the processor has let it go.
        static void signOutSlot(comm::Interface* target, void* pointer, bool run) {
            Record* record = static_cast<Record*>(pointer);
            if (run)
                Tag::signOut(static_cast<I&>(*target), record);
            else
                record->close();
            record->releaseHandle();
        }

        static void releaseRecord(void* record) { static_cast<Record*>(record)->releaseOwner(); }

        static void copyStatus(void* storage, const void* value) {
            new (storage) Status(*static_cast<const Status*>(value));
        }
        static void destroyStatus(void* value) { static_cast<Status*>(value)->~Status(); }
        static bool writeStatus(Json::Value& target, const void* value) {
            if (!value) return writeJson(target, Status{});
            return writeJson(target, *static_cast<const Status*>(value));
        }

        static bool isAvailable(const void* proxy) {
            return static_cast<const Proxy*>(proxy)->isAvailable();
        }

        static const SignInAttribute table;
    };
};

template <class I>
template <class Tag>
const RequestOperation SimpleProvider<I>::Operation<Tag>::table = {
    &SimpleProvider<I>::Operation<Tag>::issue, &SimpleProvider<I>::Operation<Tag>::answer,
    &SimpleProvider<I>::Operation<Tag>::release};

template <class I>
template <class Tag>
const SignInAttribute SimpleProvider<I>::Attribute<Tag>::table = {
    &SimpleProvider<I>::Attribute<Tag>::signIn,
    &SimpleProvider<I>::Attribute<Tag>::postSignOut,
    &SimpleProvider<I>::Attribute<Tag>::copyStatus,
    &SimpleProvider<I>::Attribute<Tag>::destroyStatus,
    &SimpleProvider<I>::Attribute<Tag>::writeStatus,
    sizeof(typename SimpleProvider<I>::template Attribute<Tag>::Status),
    alignof(typename SimpleProvider<I>::template Attribute<Tag>::Status),
    &SimpleProvider<I>::Attribute<Tag>::isAvailable,
    &SimpleProvider<I>::Attribute<Tag>::releaseRecord};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
