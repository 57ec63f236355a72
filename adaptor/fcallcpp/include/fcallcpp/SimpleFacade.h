#pragma once

// The mirror image of SimpleProvider: serves a manager-side interface Mgr to the other managers
// by forwarding to an implementation of the client-side interface Sdk that lives outside (a
// host service). The facade listens to that implementation; its availability is the facade's
// own proxy master, which every proxy copied from the facade's publication follows. Generated
// facades add the forwarding slots, the answers and one attribute (subscriber list and last
// value) per attribute, and end their subscribers' subscriptions in cancelSubscriptions.
//
// Manager-side slots run on the facade's agent and reach the implementation under the facade
// mutex. The implementation calls back on its own threads (from its dispatchNext, or from
// inside the facade's calls): callbacks never take the facade mutex.
//
// Every forwarded call is kept in a table of pending calls under a token that never repeats.
// An answer with a token that is not there (answered already, ended, or never issued) is
// dropped with a log line, so a late or doubled answer cannot reach a freed call. When the
// implementation goes away (unavailable, detached, or the facade destroyed) every pending call
// is answered as not processed and every subscription is cancelled: nobody waits for a service
// that is gone.
//
// A call handle without a call record has nobody to answer. An operation with argument fields
// has nothing to read then: the call is ignored with a log line. One without argument fields
// needs no record to be forwarded: the implementation is called all the same, and its answer
// only ends the pending call.

#include "comm/Interface.h"
#include "comm/SimpleDynamicProxyMaster.h"
#include "comm/SubscriberList.h"
#include "core/Agent.h"
#include "core/ResourcesBinder.h"
#include "log/Context.h"
#include "qzgen/Convert.h"
#include "qzgen/Fields.h"
#include "qzgen/Parameters.h"

#include <boost/logic/tribool.hpp>

#include <cxxabi.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {

namespace detail {
// Hands the fields of a record to nobody; its type counts them.
struct CountFields {
    template <class... Field>
    std::integral_constant<std::size_t, sizeof...(Field)> operator()(const Field&...) const {
        return {};
    }
};
}  // namespace detail

// Whether the generated argument record of an operation has fields (its field table).
template <class Argument>
constexpr bool hasArgumentFields =
    decltype(gen::visitFields<Argument>(detail::CountFields{}))::value > 0;

// The calls a facade has handed to its implementation and not yet seen answered. Closed while
// the facade is unavailable: nothing can be added then.
class FacadePendingCalls {
public:
    FacadePendingCalls() = default;
    FacadePendingCalls(const FacadePendingCalls&) = delete;
    FacadePendingCalls& operator=(const FacadePendingCalls&) = delete;
    ~FacadePendingCalls() { close(); }

    void open() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = true;
    }
    // Closes the table and answers what it held as not processed.
    void close() {
        std::map<std::uint64_t, Entry> ended;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Open = false;
            ended.swap(m_Entries);
        }
        for (auto& entry : ended) entry.second.call.complete(0);
    }
    bool isOpen() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Open;
    }
    std::size_t size() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries.size();
    }

    // The token of the call, which the table holds until it is taken; null when the table is
    // closed. A handle without a call record is held as well: its operation is known.
    template <class Record>
    void* track(const comm::InterfaceBase::Call<Record>& call) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Open) return nullptr;
        const std::uint64_t id = ++m_Last;
        m_Entries.emplace(id, Entry{&typeid(Record), comm::AnyCall(call)});
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    }

    // Takes the call of the token out into `call` (left empty for a call tracked without a call
    // record); false when the token names no pending call of this operation (a token of another
    // operation stays pending).
    template <class Record>
    bool take(void* token, comm::InterfaceBase::Call<Record>& call) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_Entries.find(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(token)));
        if (it == m_Entries.end() || *it->second.operation != typeid(Record)) return false;
        call = it->second.call.as<Record>();
        m_Entries.erase(it);
        return true;
    }

private:
    struct Entry {
        const std::type_info* operation;
        comm::AnyCall call;  // empty for a handle without a call record
    };

    mutable std::mutex m_Mutex;
    bool m_Open = false;
    std::uint64_t m_Last = 0;
    std::map<std::uint64_t, Entry> m_Entries;
};

// Which sign-out unsubscribes the facade at the implementation, once its attribute's list is
// empty: any sign-out that finds it empty, also one of a registration the facade no longer holds
// (cancelled when the implementation went away, refused at sign-in, signed out before), or only
// the one that took the last registration out of the list.
enum class FacadeUnsubscribe { WHEN_EMPTY, AT_LAST_SIGN_OUT };

// One attribute of a facade: its subscribers and the last value the implementation delivered.
template <class Record>
struct FacadeAttribute {
    comm::SubscriberList<Record> subscribers;
    typename Record::status_type value{};
};

template <class MgrI, class SdkI>
class SimpleFacade : public MgrI, public SdkI::IListener, public core::ResourcesBinder {
public:
    using ManagerInterface = MgrI;
    using ClientInterface = SdkI;

    explicit SimpleFacade(const core::Agent& agent,
                          FacadeUnsubscribe unsubscribe = FacadeUnsubscribe::WHEN_EMPTY)
        : core::ResourcesBinder(nullptr, agent), m_Unsubscribe(unsubscribe) {}
    // Generated facades detach in their own destructor, while their attributes still exist.
    virtual ~SimpleFacade() = default;
    SimpleFacade(const SimpleFacade&) = delete;
    SimpleFacade& operator=(const SimpleFacade&) = delete;

    // With an implementation: listens to it unless one is attached already (false then; the
    // host first hands in null to replace it). With null: leaves the attached one (listener
    // removed, subscriptions and pending calls ended, proxies told it is unavailable).
    // Availability follows the implementation's onAvailable.
    bool attachImplementation(SdkI* implementation) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        SdkI* attached = m_Implementation.load();
        if (implementation != nullptr) {
            if (attached != nullptr) return false;
            m_Implementation = implementation;
            implementation->addListener(this);
            return true;
        }
        if (attached == nullptr) return true;
        attached->removeListener(this);
        setAvailable(false);
        m_Implementation = nullptr;
        return true;
    }

    SdkI* getImplementation() const { return m_Implementation.load(); }
    bool isAvailable() const { return m_Pending.isOpen(); }
    // Calls handed to the implementation and not answered yet.
    std::size_t pendingCalls() const { return m_Pending.size(); }

    // The facade's availability for the proxies of its publication. Becoming unavailable ends
    // pending calls and subscriptions first, while the proxies still see the facade available.
    void setAvailable(bool available) {
        if (available) {
            m_Pending.open();
        } else {
            m_Pending.close();
            cancelSubscriptions();
        }
        m_Master.setAvailable(available);
    }

    comm::SimpleDynamicProxyMaster& getMaster() { return m_Master; }

    // Reports of an implementation that is no longer attached do not count.
    void onAvailable(SdkI* client) override {
        if (client == getImplementation()) setAvailable(true);
    }
    void onUnavailable(SdkI* client) override {
        if (client == getImplementation()) setAvailable(false);
    }
    void notifyPending(SdkI* client) override {
        while (client->dispatchNext(this)) {
        }
    }

protected:
    template <class Record>
    using Call = comm::InterfaceBase::Call<Record>;
    template <class Record>
    using Registration = comm::InterfaceBase::Registration<Record>;

    // Ends the subscriptions of the facade's own subscribers, attribute by attribute.
    virtual void cancelSubscriptions() = 0;

    void detach() { attachImplementation(nullptr); }

    // An operation slot: hands the call to the implementation as toHost(host, argument, token)
    // under the facade mutex, or answers it as not processed at once. A handle without a call
    // record is left alone while the implementation is gone (nobody to answer); with one
    // available it is ignored with a log line when the operation has argument fields (none to
    // read), and forwarded all the same when it has none.
    template <class Record, class ToHost>
    void forward(const Call<Record>& call, ToHost&& toHost) {
        using Argument = typename Record::argument_type;
        std::lock_guard<std::mutex> lock(m_Mutex);
        SdkI* host = m_Implementation.load();
        if (host == nullptr || !m_Pending.isOpen()) {
            if (!call.isEmpty()) call.complete(Record::STATUS_NOT_PROCESSED);
            return;
        }
        if constexpr (hasArgumentFields<Argument>) {
            if (call.isEmpty()) {
                m_Log.warn("ignoring a call of %s without a call record",
                           readableName(typeid(Record)).c_str());
                return;
            }
        }
        void* token = m_Pending.track(call);
        if (token == nullptr) {  // unavailable meanwhile
            if (!call.isEmpty()) call.complete(Record::STATUS_NOT_PROCESSED);
            return;
        }
        if constexpr (hasArgumentFields<Argument>) {
            toHost(*host, call.record().m_Argument, token);
        } else {
            toHost(*host, Argument{}, token);  // nothing to read: no record needed
        }
    }

    // An operation slot whose host method takes the fields of the argument record in
    // declaration order, as client-side copies (the call may be answered, and its record freed,
    // while the host still runs), and then the token.
    template <class Record, class Base, class... Params>
    void forwardTo(const Call<Record>& call, void (Base::*method)(Params...)) {
        using Argument = typename Record::argument_type;
        forward(call, [method](SdkI& host, const Argument& argument, void* token) {
            gen::visitFields<Argument>([&](const auto&... field) {
                static_assert(sizeof...(field) + 1 == sizeof...(Params), "fields and the token");
                return [&](const auto&... source) {
                    (host.*method)(hostValue<Params>(argument, source, token)...);
                    return 0;
                }(field..., TokenPlace());
            });
        });
    }

    // The host's result or error: its values fill the fields of the record's result or error in
    // declaration order, then the call is answered.
    template <class Record, class... Values>
    void answerResult(void* token, const Values&... values) {
        answer<Record>(token, Record::STATUS_RESULT,
                       [&](Record& record) { fill(record.m_Result, values...); });
    }
    template <class Record, class... Values>
    void answerError(void* token, const Values&... values) {
        answer<Record>(token, Record::STATUS_ERROR, [&](Record& record) {
            (void)record;  // an operation without error values may have no error record
            if constexpr (sizeof...(Values) > 0) fill(record.m_Error, values...);
        });
    }

    // A value of the host: its parameters, or the fields of the one record it delivers, fill the
    // attribute's last value in declaration order; then it goes to every subscriber.
    template <class Record, class... Values>
    void deliverValues(FacadeAttribute<Record>& attribute, const Values&... values) {
        deliver(attribute, [&](typename Record::status_type& value) { fill(value, values...); });
    }
    template <class Record, class Value>
    void deliverRecord(FacadeAttribute<Record>& attribute, const Value& record) {
        deliver(attribute,
                [&](typename Record::status_type& value) { gen::convertFields(record, value); });
    }

    // An answer of the implementation: fill(record) writes the result or the error, then the
    // call is answered with the status. A token is never taken for an address: one that names
    // no pending call of this operation is dropped. A call forwarded without a call record has
    // nobody to answer: its answer only ends it.
    template <class Record, class Fill>
    void answer(void* token, int status, Fill&& fill) {
        Call<Record> call;
        if (!m_Pending.take<Record>(token, call)) {
            m_Log.warn("dropping an answer with token %p: it names no pending call of %s", token,
                       readableName(typeid(Record)).c_str());
            return;
        }
        if (call.isEmpty()) return;
        fill(call.record());
        call.complete(status);
    }
    template <class Record>
    void answerNotProcessed(void* token) {
        answer<Record>(token, Record::STATUS_NOT_PROCESSED, [](Record&) {});
    }

    // A sign-in slot: the first subscriber subscribes the facade at the implementation. No value
    // is pushed at sign-in; the subscriber receives the next one delivered.
    template <class Record, class Base>
    void signIn(FacadeAttribute<Record>& attribute, const Registration<Record>& registration,
                void (Base::*subscribe)()) {
        Record* record = registration.record();
        if (record == nullptr) {
            m_Log.warn("ignoring a sign-in of %s without a registration", readableName(typeid(Record)).c_str());
            return;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        SdkI* host = m_Implementation.load();
        if (host == nullptr || !m_Pending.isOpen()) {
            record->cancel();
            return;
        }
        const bool wasEmpty = definitelyNot(attribute.subscribers.hasSubscribers());
        if (!attribute.subscribers.add(registration)) {
            record->cancel();
            return;
        }
        // Unavailable meanwhile: its cancellation may have run before the add.
        if (!m_Pending.isOpen()) {
            if (attribute.subscribers.remove(record).get()) record->cancel();
            return;
        }
        if (wasEmpty && definitely(attribute.subscribers.hasSubscribers())) (host->*subscribe)();
    }

    // A sign-out slot: closes the subscription; the last subscriber unsubscribes the facade
    // (with AT_LAST_SIGN_OUT, a registration no longer in the list unsubscribes nothing: the
    // implementation is not subscribed then).
    template <class Record, class Base>
    void signOut(FacadeAttribute<Record>& attribute, Record* record, void (Base::*unsubscribe)()) {
        Registration<Record> held = attribute.subscribers.remove(record);
        const bool closed = held.get() != nullptr;
        if (closed) held.close();
        std::lock_guard<std::mutex> lock(m_Mutex);
        SdkI* host = m_Implementation.load();
        if (host == nullptr || !m_Pending.isOpen()) {
            if (!closed && record != nullptr) record->close();
            return;
        }
        if (!closed && m_Unsubscribe == FacadeUnsubscribe::AT_LAST_SIGN_OUT) return;
        if (definitelyNot(attribute.subscribers.hasSubscribers())) (host->*unsubscribe)();
    }

    // A value of the implementation: fill(value) writes the last value, which then goes to every
    // subscriber. Kept even when the list cannot be locked; then nobody is told.
    template <class Record, class Fill>
    void deliver(FacadeAttribute<Record>& attribute, Fill&& fill) {
        typename comm::SubscriberList<Record>::Lock lock(attribute.subscribers);
        fill(attribute.value);
        if (!lock.isLocked()) return;
        for (const Registration<Record>& registration : lock.registrations())
            if (Record* subscriber = registration.get()) subscriber->push(attribute.value);
    }

    // Part of cancelSubscriptions: an attribute with subscribers unsubscribes at the
    // implementation (when one is attached) and cancels every subscriber.
    template <class Record, class Base>
    void cancel(FacadeAttribute<Record>& attribute, void (Base::*unsubscribe)()) {
        if (!definitely(attribute.subscribers.hasSubscribers())) return;
        if (SdkI* host = m_Implementation.load()) (host->*unsubscribe)();
        attribute.subscribers.cancelAll();
    }

private:
    // Where the token goes among a host method's parameters: after the argument's fields.
    struct TokenPlace {};

    template <class Param, class Argument, class Field>
    static std::decay_t<Param> hostValue(const Argument& argument, const Field& field, void*) {
        std::decay_t<Param> to{};
        gen::convert(argument.*(field.member), to);
        return to;
    }
    template <class Param, class Argument>
    static void* hostValue(const Argument&, TokenPlace, void* token) {
        return token;
    }

    template <class Target, class... Values>
    static void fill(Target& target, const Values&... values) {
        gen::visitFields<Target>([&](const auto&... field) {
            static_assert(sizeof...(field) == sizeof...(Values), "one value per field");
            (gen::convert(values, target.*(field.member)), ...);
            return 0;
        });
    }

    static std::string readableName(const std::type_info& type) {
        int status = 0;
        char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        std::string text = status == 0 && name != nullptr ? name : type.name();
        std::free(name);
        return text;
    }

    // A list that could not be locked counts neither as empty nor as subscribed.
    static bool definitely(boost::logic::tribool answer) { return static_cast<bool>(answer); }
    static bool definitelyNot(boost::logic::tribool answer) { return static_cast<bool>(!answer); }

    const FacadeUnsubscribe m_Unsubscribe;
    base::log::ContextStandard m_Log{typeid(MgrI), "Facade"};
    mutable std::mutex m_Mutex;
    comm::SimpleDynamicProxyMaster m_Master;
    std::atomic<SdkI*> m_Implementation{nullptr};
    FacadePendingCalls m_Pending;
};

}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// The generated facade's overrides, one line per operation and attribute: the slot and the
// host's answers (on<Cap><Suffix>, on<Cap>Error, on<Cap>NotProcessed) of an operation, the
// sign-in, sign-out and value (on<Cap><Suffix>) of an attribute, with the last value and its
// subscribers. The listener's parameter types come from its member functions
// (qzgen/Parameters.h); R, E and V count the result, error and value parameters.
#define QZ_FCALLCPP_FACADE_OPERATION(Op, Cap, Suffix, R, E) \
    void Op(Call<Op##Record> call) override; \
    void on##Cap##Suffix( \
        void* callerToken QZ_GEN_TAIL_##R(&IListener::on##Cap##Suffix, 1)) override; \
    void on##Cap##Error(void* callerToken QZ_GEN_TAIL_##E(&IListener::on##Cap##Error, 1)) \
        override; \
    void on##Cap##NotProcessed(void* callerToken) override
#define QZ_FCALLCPP_FACADE_ATTRIBUTE(Name, Cap, Suffix, V) \
    void signIn##Cap(Registration<Name##Record> registration) override; \
    void signOut##Cap(Name##Record* record) override; \
    void on##Cap##Suffix(QZ_GEN_LIST_##V(&IListener::on##Cap##Suffix)) override; \
    const Name##Status& last##Cap() const { return m_##Name.value; } \
\
private: \
    ::qz::iface::adaptor::fcallcpp::FacadeAttribute<Name##Record> m_##Name; \
\
public: \
    static_assert(true, "")
#define QZ_FCALLCPP_FORWARD_OPERATION(Facade, Op, Cap, Suffix, R, E) \
    void Facade::Op(Call<Op##Record> call) { forwardTo(call, &ClientInterface::Op); } \
    void Facade::on##Cap##Suffix( \
        void* callerToken QZ_GEN_TAIL_##R(&IListener::on##Cap##Suffix, 1)) { \
        answerResult<Op##Record>(callerToken QZ_GEN_VALUES_##R); \
    } \
    void Facade::on##Cap##Error( \
        void* callerToken QZ_GEN_TAIL_##E(&IListener::on##Cap##Error, 1)) { \
        answerError<Op##Record>(callerToken QZ_GEN_VALUES_##E); \
    } \
    void Facade::on##Cap##NotProcessed(void* callerToken) { \
        answerNotProcessed<Op##Record>(callerToken); \
    } \
    static_assert(true, "")
#define QZ_FCALLCPP_FORWARD_SIGN_IN(Facade, Name, Cap) \
    void Facade::signIn##Cap(Registration<Name##Record> registration) { \
        signIn(m_##Name, registration, &ClientInterface::subscribe##Cap); \
    } \
    void Facade::signOut##Cap(Name##Record* record) { \
        signOut(m_##Name, record, &ClientInterface::unsubscribe##Cap); \
    } \
    static_assert(true, "")
// The host's value as fields (one parameter each) or as one client-side record.
#define QZ_FCALLCPP_FORWARD_ATTRIBUTE(Facade, Name, Cap, Suffix, V) \
    QZ_FCALLCPP_FORWARD_SIGN_IN(Facade, Name, Cap); \
    void Facade::on##Cap##Suffix(QZ_GEN_LIST_##V(&IListener::on##Cap##Suffix)) { \
        deliverValues(m_##Name QZ_GEN_VALUES_##V); \
    } \
    static_assert(true, "")
#define QZ_FCALLCPP_FORWARD_RECORD_ATTRIBUTE(Facade, Name, Cap, Suffix) \
    QZ_FCALLCPP_FORWARD_SIGN_IN(Facade, Name, Cap); \
    void Facade::on##Cap##Suffix(QZ_GEN_LIST_1(&IListener::on##Cap##Suffix)) { \
        deliverRecord(m_##Name, a1); \
    } \
    static_assert(true, "")
