#pragma once

// Generic wiring tables behind the generated test support: the generated code names, per
// operation and attribute, its tag, the client object's method and the listener's callback,
// and these templates build the table row from them. The parameter types come from the member
// pointers, so a row's samples are the same the rest of the test support fills.
//
// A row's actions are plain functions, one instantiation per operation or attribute with the
// member pointers and the seed as template arguments: a table of many rows compiles as many
// small functions, without a closure, a std::function or a tuple each.

#include "qzgen/Parameters.h"
#include "qzgen/Slots.h"
#include "qzgen/TestSupport.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace qz {
namespace gen {

// Writes "name=value, name=***, ..." one value after the other; `names` lists the names comma
// separated, a sensitive one with a leading '*'. What does not depend on the value's type is
// compiled once (Wiring.cpp).
class ArgumentPrinter {
public:
    explicit ArgumentPrinter(const char* names);
    ~ArgumentPrinter();
    ArgumentPrinter(const ArgumentPrinter&) = delete;
    ArgumentPrinter& operator=(const ArgumentPrinter&) = delete;

    template <typename T>
    void operator()(const T& value) {
        if (name()) printField(stream(), value);
    }
    std::string str() const;

private:
    // Writes the next name; false when its value is a secret (written as "***").
    bool name();
    std::ostream& stream();

    struct Text;
    std::unique_ptr<Text> m_text;
    const char* m_next;
    bool m_first = true;
};

// "name=value, name=***, ..." of a callback's or method's arguments (see ArgumentPrinter).
template <typename... A>
std::string printArguments(const char* names, const A&... values) {
    ArgumentPrinter printer(names);
    (printer(values), ...);
    return printer.str();
}

namespace wiring {

template <typename T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

// The sample of a parameter: filled as the field at its position of a record with the seed.
template <typename T>
Plain<T> sample(int seed, int position) {
    Plain<T> value{};
    fillField(value, seed, position);
    return value;
}

template <std::size_t I, typename... T>
using At = std::tuple_element_t<I, std::tuple<T...>>;

template <typename... T>
struct List {};

// The parameter lists of a client object's operation method (its trailing caller token left
// out), of a listener's result callback (its leading token left out) and of a value callback.
template <typename M>
struct Method;
template <typename C, typename... P>
struct Method<void (C::*)(P...)> {
    static constexpr std::size_t COUNT = sizeof...(P);
    template <std::size_t I>
    using Parameter = At<I, P...>;
    template <std::size_t First, std::size_t... I>
    static List<Plain<At<First + I, P...>>...> slice(std::index_sequence<I...>);
    // The plain types of `Count` parameters from `First` on.
    template <std::size_t First, std::size_t Count>
    using Slice = decltype(slice<First>(std::make_index_sequence<Count>{}));
};

// "on" + the name with its first letter raised + the suffix.
std::string callback(const char* name, const char* suffix);

// Calls the method with the samples of its parameters from `First` on, `tail` appended.
template <auto M, int Seed, std::size_t First, typename Target, typename... Tail, std::size_t... I>
void callWithSamples(Target& target, std::index_sequence<I...>, Tail... tail) {
    using P = Method<decltype(M)>;
    (target.*M)(sample<typename P::template Parameter<First + I>>(Seed, static_cast<int>(I))..., tail...);
}

// The samples of a parameter list, printed: one instantiation per list of types.
template <typename... T, std::size_t... I>
std::string printSamples(const char* names, int seed, std::index_sequence<I...>) {
    (void)seed;
    return printArguments(names, sample<T>(seed, static_cast<int>(I))...);
}
template <typename... T>
std::string printSamples(const char* names, int seed, List<T...>) {
    return printSamples<T...>(names, seed, std::index_sequence_for<T...>{});
}

}  // namespace wiring

// The callback suffixes of an interface's listener.
struct ListenerNames {
    const char* result;
    const char* value;
    const char* cancelled;
};

// One row per operation and per attribute, in declaration order: what to do on a client
// object and what the fake server and the listener must then see.
template <typename Client, typename Server>
struct Wiring {
    using Listener = typename Client::IListener;

    struct OperationCase {
        int index;
        std::string name;
        // Calls the operation with its sample arguments and the token.
        void (*issue)(Client& client, void* token);
        // Answers the oldest pending call of this operation with the status after filling
        // the sample result; false when none is pending or its argument is not the sample.
        bool (*answer)(Server& server, int status);
        std::string resultCallback;
        std::string errorCallback;
        std::string notProcessedCallback;
        // The arguments the result callback must show after the token.
        std::string resultArguments;
        // The sample arguments as a host service receives them.
        std::string issuedArguments;
        // Answers as a host service does, with the sample result, through the listener that
        // the host was given.
        void (*hostAnswer)(Listener& listener, void* token);
    };
    struct AttributeCase {
        int index;
        std::string name;
        void (*subscribe)(Client& client);
        void (*unsubscribe)(Client& client);
        // Pushes the sample value to every subscriber of the attribute.
        void (*push)(Server& server);
        void (*cancel)(Server& server);
        std::size_t (*subscribers)(Server& server);
        std::string valueCallback;
        std::string cancelledCallback;
        std::string valueArguments;
        // Delivers the sample value as a host service does.
        void (*hostPush)(Listener& listener);
    };

    // The row of operation Tag: `Op` is the client object's method, `Result` the listener's
    // result callback; the names of its arguments and results as printArguments takes them.
    template <typename Tag, auto Op, auto Result>
    static OperationCase operation(const ListenerNames& suffixes, const char* argumentNames,
                                   const char* resultNames) {
        constexpr int seed = Tag::INDEX + 1;
        constexpr std::size_t arguments = wiring::Method<decltype(Op)>::COUNT - 1;
        constexpr std::size_t results = wiring::Method<decltype(Result)>::COUNT - 1;
        return operationRow(
            Tag::INDEX, Tag::NAME, suffixes, &issue<Op, seed, arguments>, &answer<Tag>,
            &hostAnswer<Result, seed, results>,
            wiring::printSamples(resultNames, seed,
                                 typename wiring::Method<decltype(Result)>::template Slice<1, results>{}),
            wiring::printSamples(argumentNames, seed,
                                 typename wiring::Method<decltype(Op)>::template Slice<0, arguments>{}));
    }

    // The row of attribute Tag. `Whole` when the listener receives the status record whole
    // (sampled as the record, not as a field of one).
    template <typename Tag, bool Whole, auto Subscribe, auto Unsubscribe, auto Value>
    static AttributeCase attribute(const ListenerNames& suffixes, const char* valueNames) {
        constexpr int seed = 100 + Tag::INDEX;
        constexpr std::size_t values = wiring::Method<decltype(Value)>::COUNT;
        AttributeCase c = attributeRow(Tag::INDEX, Tag::NAME, suffixes);
        c.subscribe = &call<Subscribe>;
        c.unsubscribe = &call<Unsubscribe>;
        c.push = &push<Tag>;
        c.cancel = &cancel<Tag>;
        c.subscribers = &subscribers<Tag>;
        if constexpr (Whole) {
            using Record = wiring::Plain<typename wiring::Method<decltype(Value)>::template Parameter<0>>;
            Record shown{};
            fillSample(shown, seed);
            c.valueArguments = printArguments(valueNames, shown);
            c.hostPush = &pushWhole<Value, seed>;
        } else {
            c.valueArguments = wiring::printSamples(
                valueNames, seed, typename wiring::Method<decltype(Value)>::template Slice<0, values>{});
            c.hostPush = &hostPush<Value, seed, values>;
        }
        return c;
    }

private:
    // What a row holds that does not depend on its operation's types: one function for all.
    static OperationCase operationRow(int index, const char* name, const ListenerNames& suffixes,
                                      void (*issueIt)(Client&, void*),
                                      bool (*answerIt)(Server&, int),
                                      void (*hostAnswerIt)(Listener&, void*),
                                      std::string resultArguments, std::string issuedArguments) {
        OperationCase c;
        c.index = index;
        c.name = name;
        c.issue = issueIt;
        c.answer = answerIt;
        c.resultCallback = wiring::callback(name, suffixes.result);
        c.errorCallback = wiring::callback(name, "Error");
        c.notProcessedCallback = wiring::callback(name, "NotProcessed");
        c.resultArguments = std::move(resultArguments);
        c.issuedArguments = std::move(issuedArguments);
        c.hostAnswer = hostAnswerIt;
        return c;
    }
    static AttributeCase attributeRow(int index, const char* name, const ListenerNames& suffixes) {
        AttributeCase c;
        c.index = index;
        c.name = name;
        c.valueCallback = wiring::callback(name, suffixes.value);
        c.cancelledCallback = wiring::callback(name, suffixes.cancelled);
        return c;
    }

    template <auto Op, int Seed, std::size_t Count>
    static void issue(Client& client, void* token) {
        wiring::callWithSamples<Op, Seed, 0>(client, std::make_index_sequence<Count>{}, token);
    }

    // Takes the call only when its argument is the sample, and gives it the sample result.
    template <typename Tag>
    static bool prepare(typename Tag::Record& record) {
        typename Tag::Record::argument_type expected;
        fillSample(expected, Tag::INDEX + 1);
        if (!(record.m_Argument == expected)) return false;
        fillSample(record.m_Result, Tag::INDEX + 1);
        return true;
    }
    template <typename Tag>
    static bool answer(Server& server, int status) {
        return server.template answer<Tag>(status, &prepare<Tag>);
    }

    template <auto Result, int Seed, std::size_t Count>
    static void hostAnswer(Listener& listener, void* token) {
        // The result callback's parameters follow its token.
        hostAnswerFrom<Result, Seed>(listener, token, std::make_index_sequence<Count>{});
    }
    template <auto Result, int Seed, std::size_t... I>
    static void hostAnswerFrom(Listener& listener, void* token, std::index_sequence<I...>) {
        using P = wiring::Method<decltype(Result)>;
        (listener.*Result)(token, wiring::sample<typename P::template Parameter<1 + I>>(
                                      Seed, static_cast<int>(I))...);
    }

    template <auto Method>
    static void call(Client& client) {
        (client.*Method)();
    }
    template <typename Tag>
    static void push(Server& server) {
        typename Tag::Record::status_type status;
        fillSample(status, 100 + Tag::INDEX);
        server.template push<Tag>(status);
    }
    template <typename Tag>
    static void cancel(Server& server) {
        server.template cancelAll<Tag>();
    }
    template <typename Tag>
    static std::size_t subscribers(Server& server) {
        return server.template subscriberCount<Tag>();
    }
    template <auto Value, int Seed, std::size_t Count>
    static void hostPush(Listener& listener) {
        wiring::callWithSamples<Value, Seed, 0>(listener, std::make_index_sequence<Count>{});
    }
    template <auto Value, int Seed>
    static void pushWhole(Listener& listener) {
        wiring::Plain<typename wiring::Method<decltype(Value)>::template Parameter<0>> value{};
        fillSample(value, Seed);
        (listener.*Value)(value);
    }
};

}  // namespace gen
}  // namespace qz

// The generated test support's slots, one line each (R, E, V, N: the number of parameters
// besides the caller's token; the parameter types come from the base's member function).
// The recording listener's callbacks of an operation (result, error, not processed) and of an
// attribute (value, cancelled), declared in its class ...
#define QZ_GEN_LISTENER_OPERATION(Base, Suffix, R, E) \
    void Base##Suffix(void* callerToken QZ_GEN_TAIL_##R(&IListener::Base##Suffix, 1)) override; \
    void Base##Error(void* callerToken QZ_GEN_TAIL_##E(&IListener::Base##Error, 1)) override; \
    void Base##NotProcessed(void* callerToken) override
#define QZ_GEN_LISTENER_ATTRIBUTE(Base, ValueSuffix, CancelledSuffix, V) \
    void Base##ValueSuffix(QZ_GEN_LIST_##V(&IListener::Base##ValueSuffix)) override; \
    void Base##CancelledSuffix() override
// The recording listener's availability callbacks and its pending hook (Client: the client
// object's class) ...
#define QZ_GEN_LISTENER_AVAILABILITY(Client) \
    void onAvailable(Client* client) override; \
    void onUnavailable(Client* client) override; \
    void notifyPending(Client* client) override
// ... and every callback defined, each writing down its name, token and printed arguments
// (availability with the client object as its token; the pending hook drains the queue
// unless the test drains it).
#define QZ_GEN_RECORD_AVAILABILITY(L, Client) \
    void L::onAvailable(Client* client) { record("onAvailable", client, std::string()); } \
    void L::onUnavailable(Client* client) { record("onUnavailable", client, std::string()); } \
    void L::notifyPending(Client* client) { \
        if (notified()) { \
            while (client->dispatchNext(this)) { \
            } \
        } \
    } \
    static_assert(true, "")
#define QZ_GEN_RECORD_OPERATION(L, Base, Suffix, R, ResultNames, E, ErrorNames) \
    void L::Base##Suffix(void* callerToken QZ_GEN_TAIL_##R(&L::IListener::Base##Suffix, 1)) { \
        record(#Base #Suffix, callerToken, \
               ::qz::gen::printArguments(ResultNames QZ_GEN_VALUES_##R)); \
    } \
    void L::Base##Error(void* callerToken QZ_GEN_TAIL_##E(&L::IListener::Base##Error, 1)) { \
        record(#Base "Error", callerToken, ::qz::gen::printArguments(ErrorNames QZ_GEN_VALUES_##E)); \
    } \
    void L::Base##NotProcessed(void* callerToken) { \
        record(#Base "NotProcessed", callerToken, std::string()); \
    } \
    static_assert(true, "")
#define QZ_GEN_RECORD_ATTRIBUTE(L, Base, ValueSuffix, CancelledSuffix, V, ValueNames) \
    void L::Base##ValueSuffix(QZ_GEN_LIST_##V(&L::IListener::Base##ValueSuffix)) { \
        record(#Base #ValueSuffix, nullptr, \
               ::qz::gen::printArguments(ValueNames QZ_GEN_VALUES_##V)); \
    } \
    void L::Base##CancelledSuffix() { record(#Base #CancelledSuffix, nullptr, std::string()); } \
    static_assert(true, "")

// The fake host service's operations (declared, then defined) and subscriptions.
#define QZ_GEN_HOST_OPERATION(Client, Op, N) \
    void Op(QZ_GEN_HEAD_##N(&Client::Op) void* callerToken) override
#define QZ_GEN_HOST_CALL(Host, Client, Op, N, Names) \
    void Host::Op(QZ_GEN_HEAD_##N(&Host::Client::Op) void* callerToken) { \
        happened(#Op, callerToken, ::qz::gen::printArguments(Names QZ_GEN_VALUES_##N)); \
    } \
    static_assert(true, "")
#define QZ_GEN_HOST_ATTRIBUTE(Cap) \
    void subscribe##Cap() override { happened("subscribe" #Cap, nullptr, std::string()); } \
    void unsubscribe##Cap() override { happened("unsubscribe" #Cap, nullptr, std::string()); } \
    static_assert(true, "")

// The wiring table's rows (inside a filling function with the aliases Mgr and Sdk, the
// listener's suffixes `names` and the vector `cases`).
#define QZ_GEN_WIRE_OPERATION(Op, Result, ArgumentNames, ResultNames) \
    cases.push_back(operation<Mgr::Op##Operation, &Sdk::Op, &Sdk::IListener::Result>( \
        names, ArgumentNames, ResultNames))
#define QZ_GEN_WIRE_ATTRIBUTE(Name, Cap, ValueSuffix, Whole, ValueNames) \
    cases.push_back(attribute<Mgr::Name##Attribute, Whole, &Sdk::subscribe##Cap, \
                              &Sdk::unsubscribe##Cap, &Sdk::IListener::on##Cap##ValueSuffix>( \
        names, ValueNames))
