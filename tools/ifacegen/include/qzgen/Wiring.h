#pragma once

// Generic wiring tables behind the generated test support: the generated code names, per
// operation and attribute, its tag, the client object's method and the listener's callback,
// and these templates build the table row from them. The parameter types come from the member
// pointers, so a row's samples are the same the rest of the test support fills.

#include "qzgen/TestSupport.h"

#include <cctype>
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace qz {
namespace gen {

// Writes "name=value, name=***, ..." of a callback's or method's arguments. `names` lists the
// names comma separated, a sensitive one with a leading '*'.
template <typename... A>
std::string printArguments(const char* names, const A&... values) {
    std::ostringstream os;
    const char* next = names;
    bool first = true;
    auto one = [&](const auto& value) {
        const char* end = next;
        while (*end && *end != ',') ++end;
        const bool secret = *next == '*';
        if (!first) os << ", ";
        first = false;
        os << std::string(secret ? next + 1 : next, end) << '=';
        if (secret) {
            os << "***";
        } else {
            printField(os, value);
        }
        next = *end ? end + 1 : end;
    };
    (void)one;
    (one(values), ...);
    return os.str();
}

namespace wiring {

template <typename T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

// The sample values of a parameter list, each filled as the field at its position.
template <typename... T, std::size_t... I>
std::tuple<Plain<T>...> samples(int seed, std::index_sequence<I...>) {
    std::tuple<Plain<T>...> values{};
    (void)seed;
    (fillField(std::get<I>(values), seed, static_cast<int>(I)), ...);
    return values;
}

template <typename Tuple, std::size_t... I>
std::string printTuple(const char* names, const Tuple& values, std::index_sequence<I...>) {
    return printArguments(names, std::get<I>(values)...);
}

template <typename... T>
std::string printSamples(const char* names, int seed) {
    auto values = samples<T...>(seed, std::index_sequence_for<T...>{});
    return printTuple(names, values, std::index_sequence_for<T...>{});
}

// The parameters of a client object's operation method, its trailing caller token left out.
template <typename... P>
struct Dropped;
template <>
struct Dropped<void*> {
    using type = std::tuple<>;
};
template <typename First, typename... Rest>
struct Dropped<First, Rest...> {
    using type = decltype(std::tuple_cat(std::declval<std::tuple<First>>(),
                                         std::declval<typename Dropped<Rest...>::type>()));
};

template <typename Tuple>
struct Sampler;
template <typename... T>
struct Sampler<std::tuple<T...>> {
    static std::tuple<Plain<T>...> fill(int seed) {
        return samples<T...>(seed, std::index_sequence_for<T...>{});
    }
    static std::string print(const char* names, int seed) { return printSamples<T...>(names, seed); }
};

inline std::string callback(const char* name, const char* suffix) {
    std::string out = "on";
    out += name;
    if (out.size() > 2) out[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[2])));
    return out + suffix;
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
        std::function<void(Client& client, void* token)> issue;
        // Answers the oldest pending call of this operation with the status after filling
        // the sample result; false when none is pending or its argument is not the sample.
        std::function<bool(Server& server, int status)> answer;
        std::string resultCallback;
        std::string errorCallback;
        std::string notProcessedCallback;
        // The arguments the result callback must show after the token.
        std::string resultArguments;
        // The sample arguments as a host service receives them.
        std::string issuedArguments;
        // Answers as a host service does, with the sample result, through the listener that
        // the host was given.
        std::function<void(Listener& listener, void* token)> hostAnswer;
    };
    struct AttributeCase {
        int index;
        std::string name;
        std::function<void(Client& client)> subscribe;
        std::function<void(Client& client)> unsubscribe;
        // Pushes the sample value to every subscriber of the attribute.
        std::function<void(Server& server)> push;
        std::function<void(Server& server)> cancel;
        std::function<std::size_t(Server& server)> subscribers;
        std::string valueCallback;
        std::string cancelledCallback;
        std::string valueArguments;
        // Delivers the sample value as a host service does.
        std::function<void(Listener& listener)> hostPush;
    };

    // The row of operation Tag: `method` is the client object's, `result` the listener's result
    // callback; the names of its arguments and results as printArguments takes them.
    template <typename Tag, typename C, typename... P, typename L, typename... R>
    static OperationCase operation(const ListenerNames& suffixes, void (C::*method)(P...),
                                   void (L::*result)(void*, R...), const char* argumentNames,
                                   const char* resultNames) {
        using Arguments = wiring::Sampler<typename wiring::Dropped<P...>::type>;
        using Results = wiring::Sampler<std::tuple<R...>>;
        const int seed = Tag::INDEX + 1;
        OperationCase c;
        c.index = Tag::INDEX;
        c.name = Tag::NAME;
        c.issue = [method, seed](Client& client, void* token) {
            auto arguments = Arguments::fill(seed);
            std::apply([&](auto&... a) { (client.*method)(a..., token); }, arguments);
        };
        c.answer = [seed](Server& server, int status) {
            typename Tag::Record::argument_type expected;
            fillSample(expected, seed);
            return server.template answer<Tag>(status, [&expected, seed](typename Tag::Record& record) {
                if (!(record.m_Argument == expected)) return false;
                fillSample(record.m_Result, seed);
                return true;
            });
        };
        c.resultCallback = wiring::callback(Tag::NAME, suffixes.result);
        c.errorCallback = wiring::callback(Tag::NAME, "Error");
        c.notProcessedCallback = wiring::callback(Tag::NAME, "NotProcessed");
        c.resultArguments = Results::print(resultNames, seed);
        c.issuedArguments = Arguments::print(argumentNames, seed);
        c.hostAnswer = [result, seed](Listener& listener, void* token) {
            auto results = Results::fill(seed);
            std::apply([&](auto&... r) { (listener.*result)(token, r...); }, results);
        };
        return c;
    }

    // The row of attribute Tag. `Whole` when the listener receives the status record whole
    // (sampled as the record, not as a field of one).
    template <typename Tag, bool Whole, typename C, typename L, typename... V>
    static AttributeCase attribute(const ListenerNames& suffixes, void (C::*subscribe)(),
                                   void (C::*unsubscribe)(), void (L::*value)(V...),
                                   const char* valueNames) {
        using Values = wiring::Sampler<std::tuple<V...>>;
        const int seed = 100 + Tag::INDEX;
        AttributeCase c;
        c.index = Tag::INDEX;
        c.name = Tag::NAME;
        c.subscribe = [subscribe](Client& client) { (client.*subscribe)(); };
        c.unsubscribe = [unsubscribe](Client& client) { (client.*unsubscribe)(); };
        c.push = [seed](Server& server) {
            typename Tag::Record::status_type status;
            fillSample(status, seed);
            server.template push<Tag>(status);
        };
        c.cancel = [](Server& server) { server.template cancelAll<Tag>(); };
        c.subscribers = [](Server& server) { return server.template subscriberCount<Tag>(); };
        c.valueCallback = wiring::callback(Tag::NAME, suffixes.value);
        c.cancelledCallback = wiring::callback(Tag::NAME, suffixes.cancelled);
        auto fill = [seed]() {
            if constexpr (Whole) {
                std::tuple<wiring::Plain<V>...> values{};
                fillSample(std::get<0>(values), seed);
                return values;
            } else {
                return Values::fill(seed);
            }
        };
        const auto shown = fill();
        c.valueArguments = std::apply(
            [valueNames](const auto&... v) { return printArguments(valueNames, v...); }, shown);
        c.hostPush = [value, fill](Listener& listener) {
            auto values = fill();
            std::apply([&](auto&... v) { (listener.*value)(v...); }, values);
        };
        return c;
    }
};

}  // namespace gen
}  // namespace qz
