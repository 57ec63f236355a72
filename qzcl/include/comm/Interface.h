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

namespace kestrin {
namespace spoc {
namespace detail {

// The answer part of a call record. The routine is the caller's: it carries the record back to
// the caller's agent.
template <class Record>
class call_facilities_base {
public:
    enum : int { STATUS_NOT_PROCESSED = 0, STATUS_RESULT = 1, STATUS_ERROR = 2 };
    using Routine = void (*)(Record& record);

    // Answers the record with the status as it is set: the routine is taken out and cleared
    // before it runs, so a record is answered at most once; completing it again does nothing.
    void complete() {
        Routine routine = m_Routine;
        m_Routine = nullptr;
        if (routine) routine(static_cast<Record&>(*this));
    }
    void complete(int status) {
        m_Status = status;
        complete();
    }

    Routine m_Routine = nullptr;
    int m_Status = STATUS_NOT_PROCESSED;
};

template <class Record, class Res>
class call_facilities : public call_facilities_base<Record> {
public:
    Res m_Result{};
};

// The subscription part of an attribute record. The routine is the subscriber's: with a value
// it queues a copy of the value for the subscriber, without a value it ends the subscription
// (closed or cancelled, closed first). It may be called on any thread and only queues.
template <class Record, class Status>
class registration_facilities {
public:
    using status_type = Status;
    using Routine = void (*)(Record& record, const Status* value);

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

    Routine m_Routine = nullptr;
    bool m_Cancelled = false;
    bool m_Closed = false;

private:
    Record& self() { return static_cast<Record&>(*this); }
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
    Arg m_Argument{};
    Err m_Error{};
};

template <class Arg, class Res>
struct operation<Arg, Res, void> : detail::call_facilities<operation<Arg, Res, void>, Res> {
    using argument_type = Arg;
    using result_type = Res;
    using error_type = void;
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
    // The handle through which an operation slot receives its call record.
    template <class Record>
    class Call {
    public:
        Call() = default;
        explicit Call(Record* record) : m_CallPtr(record) {}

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
    template <class Record>
    class Registration {
    public:
        Registration() = default;
        explicit Registration(Record* record) : m_RegistrationPtr(record) {}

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
            Record* record = m_RegistrationPtr;
            m_RegistrationPtr = nullptr;
            record->close();
        }

    private:
        Record* m_RegistrationPtr = nullptr;
    };

protected:
    InterfaceBase() = default;
    ~InterfaceBase() = default;
};

// Answers a call with its result record filled from `result`.
template <class Record>
void succeedCall(const InterfaceBase::Call<Record>& call, const typename Record::result_type& result) {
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

// Base of every manager interface. Interfaces are never destroyed through this base.
class Interface : public InterfaceBase {
protected:
    Interface() = default;
    ~Interface() = default;
};

// Run on the provider's agent: call the slot named by the tag with the record. Discarded
// unrun (the provider's queue is being cleared), a call is answered as not processed and a
// sign-in is cancelled, so the caller is never left waiting; a sign-out is simply dropped.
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
        InterfaceBase::Call<Record> call(m_Record);
        call.record();
        Tag::call(*m_Target, call);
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
        : m_Target(target), m_Record(record) {}

    void operator()(bool run) {
        if (!run) {
            if (m_Record) m_Record->cancel();
            return;
        }
        Tag::signIn(*m_Target, InterfaceBase::Registration<Record>(m_Record));
    }

private:
    qz::core::AutoPtr<Target> m_Target;
    Record* m_Record;
};

template <class Tag>
class TriggerSignOut {
public:
    using Target = typename Tag::Interface;
    using Record = typename Tag::Record;

    TriggerSignOut(const qz::core::AutoPtr<Target>& target, Record* record)
        : m_Target(target), m_Record(record) {}

    void operator()(bool run) {
        if (!run) return;
        if (!m_Record)
            qz::core::reportAssertion(1, 1, "m_RegistrationPtr != 0", "qzcl/include/comm/Interface",
                                      301);
        Tag::signOut(*m_Target, m_Record);
    }

private:
    qz::core::AutoPtr<Target> m_Target;
    Record* m_Record;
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
