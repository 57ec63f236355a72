#pragma once

// The records and handles through which managers serve their interfaces to each other.
//
// A call of an operation travels as a call record (kestrin::spoc::operation): the caller's
// answer routine, the completion status, the result and the argument. A subscription to an
// attribute is an attribute record (kestrin::spoc::attribute): the sign-in argument, the status
// routine and the cancelled and closed flags. A caller posts a trigger to the provider's agent;
// there the trigger hands the record to the provider's interface slot through the handles
// InterfaceBase::Call and InterfaceBase::Registration. The provider answers a call once with
// complete, pushes values through the attribute record's routine and ends a subscription with
// close (after a sign-out) or cancel.
//
// An interface describes each operation and attribute with a tag, a small struct that names the
// interface, the record type and static functions that call its slots:
//
//   struct GetValueOperation {
//       using Interface = IValues;
//       using Record = kestrin::spoc::operation<GetValueArg, GetValueRes>;
//       static void call(IValues& target, InterfaceBase::Call<Record> call) { target.GetValue(call); }
//   };
//   struct ValueAttribute {
//       using Interface = IValues;
//       using Record = kestrin::spoc::attribute<ValueStatus, ValueArgument>;
//       static void signIn(IValues& target, InterfaceBase::Registration<Record> r) { target.signIn(r); }
//       static void signOut(IValues& target, Record* record) { target.signOut(record); }
//   };
//
// The generic code here and in comm/Callback.h works on tags only.

#include "comm/DynamicProxy.h"
#include "comm/LocalProxy.h"
#include "core/AutoPtr.h"
#include "core/Procedure.h"
#include "core/ReportAssertion.h"
#include "log/Assertion.h"

#include <atomic>
#include <typeinfo>
#include <utility>

namespace kestrin {
namespace spoc {
namespace detail {

// The answer part of a call record. The routine is the caller's: it carries the record back to
// the caller's agent.
//
// The serving side holds a call through handles (InterfaceBase::Call). When the last handle
// goes while the call is still unanswered, the call is answered as not processed: a server that
// drops a call never leaves its caller waiting. The record itself lives until its owner has let
// it go (releaseOwner, once the answer has run) and no handle is left; the owner names how it
// ends (m_Dispose). A record without one (on the stack of a test) is simply left alone.
template <class Record>
class call_facilities_base {
public:
    enum : int { STATUS_NOT_PROCESSED = 0, STATUS_RESULT = 1, STATUS_ERROR = 2 };
    using Routine = void (*)(Record& record);
    using Dispose = void (*)(Record& record);

    call_facilities_base() = default;
    // A copy is a new call: it shares neither handles nor the owner's end.
    call_facilities_base(const call_facilities_base& other)
        : m_Routine(other.m_Routine), m_Status(other.m_Status) {}
    call_facilities_base& operator=(const call_facilities_base& other) {
        m_Routine = other.m_Routine;
        m_Status = other.m_Status;
        m_Answered = false;
        return *this;
    }

    // Answers the record with the status as it is set: the routine is taken out and cleared
    // before it runs, so a record is answered at most once; completing it again does nothing.
    void complete() {
        Routine routine = m_Routine;
        m_Routine = nullptr;
        if (!routine) return;
        m_Answered = true;
        routine(static_cast<Record&>(*this));
    }
    // An answered record keeps its status: its answer may already be on its way to the caller.
    void complete(int status) {
        if (answered()) return;
        m_Status = status;
        complete();
    }
    // True once the routine has taken the answer; a record without one is read in place.
    // A record given a new routine is a new call.
    bool answered() const { return m_Answered && !m_Routine; }

    // One more handle of the serving side.
    void retainHandle() {
        m_Uses.fetch_add(1, std::memory_order_relaxed);
        m_Handles.fetch_add(1, std::memory_order_relaxed);
    }
    // A handle goes; the last one answers a call still unanswered as not processed.
    void releaseHandle() {
        if (m_Handles.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_Routine)
            complete(STATUS_NOT_PROCESSED);
        releaseUse();
    }
    // The owner lets the record go; it ends now or with the last handle.
    void releaseOwner() { releaseUse(); }

    Routine m_Routine = nullptr;
    int m_Status = STATUS_NOT_PROCESSED;
    Dispose m_Dispose = nullptr;

private:
    void releaseUse() {
        if (m_Uses.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_Dispose)
            m_Dispose(static_cast<Record&>(*this));
    }

    std::atomic<int> m_Handles{0};
    std::atomic<int> m_Uses{1};  // the owner and every handle
    bool m_Answered = false;
};

template <class Record, class Res>
class call_facilities : public call_facilities_base<Record> {
public:
    Res m_Result{};
};

// The subscription part of an attribute record. The routine is the subscriber's: with a value
// it queues a copy of the value for the subscriber, without a value it ends the subscription
// (closed or cancelled, closed first). It may be called on any thread and only queues.
//
// The serving side holds a subscription through handles (InterfaceBase::Registration). A record
// whose owner names how it ends (m_Dispose) lives until the owner has let it go (releaseOwner)
// and no handle is left, so a provider may still push to, close or cancel a record whose owner
// has already ended the subscription: the routine then delivers nothing. A record without one
// (on the stack of a test) is simply left alone and its handles do not count.
template <class Record, class Status>
class registration_facilities {
public:
    using status_type = Status;
    using Routine = void (*)(Record& record, const Status* value);
    using Dispose = void (*)(Record& record);

    registration_facilities() = default;
    // A copy is a new subscription: it shares neither handles nor the owner's end.
    registration_facilities(const registration_facilities& other)
        : m_Routine(other.m_Routine), m_Cancelled(other.m_Cancelled), m_Closed(other.m_Closed) {}
    registration_facilities& operator=(const registration_facilities& other) {
        m_Routine = other.m_Routine;
        m_Cancelled = other.m_Cancelled;
        m_Closed = other.m_Closed;
        return *this;
    }

    void push(const Status& value) {
        if (m_Routine) m_Routine(self(), &value);
    }
    // Refuses or ends the subscription; the subscriber learns it as a cancellation.
    void cancel() {
        m_Cancelled = true;
        if (m_Routine) m_Routine(self(), nullptr);
    }
    // Ends the subscription after its sign-out; the subscriber is not called.
    void close() {
        m_Closed = true;
        if (m_Routine) m_Routine(self(), nullptr);
    }

    // Whether handles keep the record: only an owner that names its end counts them.
    bool countsHandles() const { return m_Dispose != nullptr; }
    void retainHandle() { m_Uses.fetch_add(1, std::memory_order_relaxed); }
    void releaseHandle() { releaseUse(); }
    // The owner lets the record go; it ends now or with the last handle.
    void releaseOwner() { releaseUse(); }

    Routine m_Routine = nullptr;
    bool m_Cancelled = false;
    bool m_Closed = false;
    Dispose m_Dispose = nullptr;

private:
    Record& self() { return static_cast<Record&>(*this); }
    void releaseUse() {
        if (m_Uses.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_Dispose) m_Dispose(self());
    }

    std::atomic<int> m_Uses{1};  // the owner and every counted handle
};

template <class Arg>
class sign_in_argument {
public:
    using argument_type = Arg;
    Arg m_Argument{};
};

}  // namespace detail

// The call record of one operation: answer routine, status, result, argument and, where the
// operation has an error type, the error value.
template <class Arg, class Res, class Err = void>
struct operation : detail::call_facilities<operation<Arg, Res, Err>, Res> {
    using argument_type = Arg;
    using result_type = Res;
    using error_type = Err;
    Arg& getArgument() { return m_Argument; }
    const Arg& getArgument() const { return m_Argument; }
    Arg m_Argument{};
    Err m_Error{};
};

template <class Arg, class Res>
struct operation<Arg, Res, void> : detail::call_facilities<operation<Arg, Res, void>, Res> {
    using argument_type = Arg;
    using result_type = Res;
    using error_type = void;
    Arg& getArgument() { return m_Argument; }
    const Arg& getArgument() const { return m_Argument; }
    Arg m_Argument{};
};

// The attribute record of one subscription: the sign-in argument (none for attributes without
// one), then the routine and the flags. Its address is the subscription's identity.
template <class Status, class Arg = void>
struct attribute : detail::sign_in_argument<Arg>,
                   detail::registration_facilities<attribute<Status, Arg>, Status> {};

template <class Status>
struct attribute<Status, void> : detail::registration_facilities<attribute<Status, void>, Status> {
    using argument_type = void;
};

}  // namespace spoc
}  // namespace kestrin

namespace qz {
namespace comm {

class InterfaceBase {
public:
    // The handle through which an operation slot receives its call record. Handles count: a
    // call whose last handle goes unanswered is answered as not processed. A server that
    // answers later keeps a copy of the handle (never the bare record).
    template <class Record>
    class Call {
    public:
        Call() = default;
        explicit Call(Record* record) : m_CallPtr(record) {
            if (m_CallPtr) m_CallPtr->retainHandle();
        }
        Call(const Call& other) : m_CallPtr(other.m_CallPtr) {
            if (m_CallPtr) m_CallPtr->retainHandle();
        }
        Call(Call&& other) noexcept : m_CallPtr(other.m_CallPtr) { other.m_CallPtr = nullptr; }
        Call& operator=(Call other) noexcept {
            std::swap(m_CallPtr, other.m_CallPtr);
            return *this;
        }
        ~Call() {
            if (m_CallPtr) m_CallPtr->releaseHandle();
        }

        // An empty handle breaks the contract of the slots and ends the process.
        Record& record() const {
            if (!m_CallPtr)
                qz::core::reportAssertion(1, 1, "m_CallPtr != 0", "qzcl/include/comm/Interface", 72);
            return *m_CallPtr;
        }
        Record* operator->() const { return &record(); }
        Record* get() const { return m_CallPtr; }
        bool isEmpty() const { return m_CallPtr == nullptr; }

        // Sets the status and answers the caller.
        void complete(int status) const { record().complete(status); }
        // Answers with an error; an operation with an error record carries it as set.
        void replyError() const { record().complete(Record::STATUS_ERROR); }

    private:
        Record* m_CallPtr = nullptr;
    };

    // The handle through which a sign-in slot receives the subscription's attribute record.
    // Copies count where the record counts them (registration_facilities): a provider that
    // keeps handles never meets a freed record, whatever the subscriber did meanwhile.
    template <class Record>
    class Registration {
    public:
        Registration() = default;
        explicit Registration(Record* record)
            : m_RegistrationPtr(record), m_Counted(record != nullptr && record->countsHandles()) {
            if (m_Counted) m_RegistrationPtr->retainHandle();
        }
        Registration(const Registration& other)
            : m_RegistrationPtr(other.m_RegistrationPtr), m_Counted(other.m_Counted) {
            if (m_Counted) m_RegistrationPtr->retainHandle();
        }
        Registration(Registration&& other) noexcept
            : m_RegistrationPtr(other.m_RegistrationPtr), m_Counted(other.m_Counted) {
            other.m_RegistrationPtr = nullptr;
            other.m_Counted = false;
        }
        Registration& operator=(Registration other) noexcept {
            std::swap(m_RegistrationPtr, other.m_RegistrationPtr);
            std::swap(m_Counted, other.m_Counted);
            return *this;
        }
        ~Registration() {
            if (m_Counted) m_RegistrationPtr->releaseHandle();
        }

        // The record; an empty handle is reported through the assertion handler and answers
        // null, and the slot then ignores the sign-in.
        Record* record() const {
            if (!m_RegistrationPtr)
                qz::base::log::assertionFailed("qzcl/include/comm/Interface", 186, "m_RegistrationPtr",
                                               nullptr);
            return m_RegistrationPtr;
        }
        Record* get() const { return m_RegistrationPtr; }
        bool isEmpty() const { return m_RegistrationPtr == nullptr; }

        // Ends the subscription after its sign-out and forgets the record.
        void close() {
            if (!m_RegistrationPtr) return;
            Registration held;
            std::swap(held.m_RegistrationPtr, m_RegistrationPtr);
            std::swap(held.m_Counted, m_Counted);
            held.m_RegistrationPtr->close();
        }

    private:
        Record* m_RegistrationPtr = nullptr;
        bool m_Counted = false;
    };

protected:
    InterfaceBase() = default;
    ~InterfaceBase() = default;
};

// Answers a call with its result record filled from `result`.
template <class Record>
void succeedCall(const InterfaceBase::Call<Record>& call, const typename Record::result_type& result) {
    if (call->answered()) return;  // its result is the caller's now
    call->m_Result = result;
    call.complete(Record::STATUS_RESULT);
}

// Answers a call with the result record as it is (default for operations without result).
template <class Record>
void succeedCallNoResult(const InterfaceBase::Call<Record>& call) {
    call.complete(Record::STATUS_RESULT);
}

// Answers a call with an error and forgets it; an empty handle is left alone.
template <class Record>
void failCall(InterfaceBase::Call<Record>& call) {
    if (call.isEmpty()) return;
    call.replyError();
    call = InterfaceBase::Call<Record>();
}

// A call handle of any operation, for tables that keep pending calls of several operations. It
// counts as a handle: dropped unanswered, the call is answered as not processed.
class AnyCall {
public:
    AnyCall() = default;
    template <class Record>
    explicit AnyCall(const InterfaceBase::Call<Record>& call)
        : m_Record(call.get()), m_Type(&typeid(Record)), m_Complete(&completeAs<Record>),
          m_Release(&releaseAs<Record>) {
        if (m_Record) call.get()->retainHandle();
    }
    AnyCall(const AnyCall&) = delete;
    AnyCall& operator=(const AnyCall&) = delete;
    AnyCall(AnyCall&& other) noexcept { swap(other); }
    AnyCall& operator=(AnyCall&& other) noexcept {
        AnyCall gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~AnyCall() {
        if (m_Record) m_Release(m_Record);
    }

    bool isEmpty() const { return m_Record == nullptr; }
    template <class Record>
    bool holds() const {
        return m_Record && *m_Type == typeid(Record);
    }
    // A handle of the call's own type; empty when it is of another operation.
    template <class Record>
    InterfaceBase::Call<Record> as() const {
        if (!holds<Record>()) return InterfaceBase::Call<Record>();
        return InterfaceBase::Call<Record>(static_cast<Record*>(m_Record));
    }
    void complete(int status) const {
        if (m_Record) m_Complete(m_Record, status);
    }

private:
    template <class Record>
    static void completeAs(void* record, int status) {
        static_cast<Record*>(record)->complete(status);
    }
    template <class Record>
    static void releaseAs(void* record) {
        static_cast<Record*>(record)->releaseHandle();
    }
    void swap(AnyCall& other) noexcept {
        std::swap(m_Record, other.m_Record);
        std::swap(m_Type, other.m_Type);
        std::swap(m_Complete, other.m_Complete);
        std::swap(m_Release, other.m_Release);
    }

    void* m_Record = nullptr;
    const std::type_info* m_Type = nullptr;
    void (*m_Complete)(void*, int) = nullptr;
    void (*m_Release)(void*) = nullptr;
};

// Base of every manager interface. Interfaces are never destroyed through this base.
class Interface : public InterfaceBase {
protected:
    // The record types, by the short names a generated interface declares its records with.
    template <class Arg, class Res, class Err = void>
    using Operation = kestrin::spoc::operation<Arg, Res, Err>;
    template <class Status, class Arg = void>
    using Attribute = kestrin::spoc::attribute<Status, Arg>;

    Interface() = default;
    ~Interface() = default;
};

// Run on the provider's agent: call the slot named by the tag with the record. Discarded
// unrun (the provider's queue is being cleared), a call is answered as not processed, a sign-in
// is cancelled and a sign-out ends the subscription as the provider's close would, so nobody is
// left waiting for an answer or an end that can no longer come. The sign-in and sign-out
// triggers hold a handle of the record, which keeps it while they are queued.
// Copies share the target (its control counts them where the target is counted).
template <class Tag>
class TriggerCall {
public:
    using Target = typename Tag::Interface;
    using Record = typename Tag::Record;

    TriggerCall(const qz::core::AutoPtr<Target>& target, Record* record)
        : m_Target(target), m_Record(record) {}

    void operator()(bool run) {
        if (!run) {
            if (m_Record) m_Record->complete();
            return;
        }
        // A trigger always carries its caller's record; without one the slot's contract is
        // broken and the process ends.
        if (!m_Record)
            qz::core::reportAssertion(1, 1, "m_CallPtr != 0", "qzcl/include/comm/Interface", 56);
        Tag::call(*m_Target, InterfaceBase::Call<Record>(m_Record));
    }

private:
    qz::core::AutoPtr<Target> m_Target;
    Record* m_Record;
};

template <class Tag>
class TriggerSignIn {
public:
    using Target = typename Tag::Interface;
    using Record = typename Tag::Record;

    TriggerSignIn(const qz::core::AutoPtr<Target>& target, Record* record)
        : m_Target(target), m_Registration(record) {}

    void operator()(bool run) {
        if (!run) {
            if (Record* record = m_Registration.get()) record->cancel();
            return;
        }
        Tag::signIn(*m_Target, m_Registration);
    }

private:
    qz::core::AutoPtr<Target> m_Target;
    InterfaceBase::Registration<Record> m_Registration;
};

template <class Tag>
class TriggerSignOut {
public:
    using Target = typename Tag::Interface;
    using Record = typename Tag::Record;

    TriggerSignOut(const qz::core::AutoPtr<Target>& target, Record* record)
        : m_Target(target), m_Registration(record) {}

    void operator()(bool run) {
        if (!run) {
            m_Registration.close();
            return;
        }
        if (!m_Registration.get())
            qz::core::reportAssertion(1, 1, "m_RegistrationPtr != 0", "qzcl/include/comm/Interface",
                                      301);
        Tag::signOut(*m_Target, m_Registration.get());
    }

private:
    qz::core::AutoPtr<Target> m_Target;
    InterfaceBase::Registration<Record> m_Registration;
};

// Post a trigger for the record to the provider's agent. False when the proxy is not bound or
// the agent refuses the work; the record is then as it was and still the caller's.
template <class Tag>
bool postCall(const LocalProxy<typename Tag::Interface>& proxy, typename Tag::Record& record) {
    if (!proxy.isBound()) return false;
    qz::core::exec::Procedure procedure(TriggerCall<Tag>(proxy.getTargetPointer(), &record));
    return proxy.post(procedure);
}

template <class Tag>
bool postSignIn(const LocalProxy<typename Tag::Interface>& proxy, typename Tag::Record& record) {
    if (!proxy.isBound()) return false;
    qz::core::exec::Procedure procedure(TriggerSignIn<Tag>(proxy.getTargetPointer(), &record));
    return proxy.post(procedure);
}

template <class Tag>
bool postSignOut(const LocalProxy<typename Tag::Interface>& proxy, typename Tag::Record& record) {
    if (!proxy.isBound()) return false;
    qz::core::exec::Procedure procedure(TriggerSignOut<Tag>(proxy.getTargetPointer(), &record));
    return proxy.post(procedure);
}

template <class Tag>
bool postCall(const DynamicProxy<typename Tag::Interface>& proxy, typename Tag::Record& record) {
    return postCall<Tag>(proxy.getLocalProxy(), record);
}

template <class Tag>
bool postSignIn(const DynamicProxy<typename Tag::Interface>& proxy, typename Tag::Record& record) {
    return postSignIn<Tag>(proxy.getLocalProxy(), record);
}

template <class Tag>
bool postSignOut(const DynamicProxy<typename Tag::Interface>& proxy, typename Tag::Record& record) {
    return postSignOut<Tag>(proxy.getLocalProxy(), record);
}

}  // namespace comm
}  // namespace qz
