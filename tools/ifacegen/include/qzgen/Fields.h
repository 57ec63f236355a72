#pragma once

// The field table of a generated record and what is built on it. Every record declares
// `qzFields`, a friend found by argument-dependent lookup on a pointer to the record, that
// calls a visitor once with all its fields in declaration order (name and member pointer).
// Equality, the conversions, the JSON converters and in the test support printing and samples
// walk that table instead of being written out per record. The fields reach the visitor as a
// pack of arguments: a fold over them costs the compiler far less than a tuple and std::get.
// The table is a template, so that a source instantiates only the tables it uses.

#include <tuple>
#include <type_traits>
#include <utility>

namespace qz {
namespace gen {

template <typename T, typename M>
struct Field {
    const char* name;
    M T::*member;
    bool secret;  // printed as *** by the test support
};

template <typename T, typename M>
constexpr Field<T, M> field(const char* name, M T::*member) {
    return {name, member, false};
}
template <typename T, typename M>
constexpr Field<T, M> secret(const char* name, M T::*member) {
    return {name, member, true};
}

// Answers anything: what the detection of a field table calls it with.
struct AnyFields {
    template <typename... F>
    int operator()(const F&...) const {
        return 0;
    }
};

template <typename T, typename = void>
struct HasFields : std::false_type {};
template <typename T>
struct HasFields<T, std::void_t<decltype(qzFields(static_cast<const T*>(nullptr), AnyFields{}))>>
    : std::true_type {};

template <typename T>
using IfRecord = std::enable_if_t<HasFields<T>::value, int>;

// visit(field...) with every field of T, in declaration order; returns what visit returns.
template <typename T, typename Visit>
decltype(auto) visitFields(Visit&& visit) {
    return qzFields(static_cast<const T*>(nullptr), std::forward<Visit>(visit));
}

// The fields of T as a tuple.
template <typename T>
auto fieldsOf() {
    return visitFields<T>([](const auto&... field) { return std::make_tuple(field...); });
}

// Calls visit(field) for every field of T in declaration order.
template <typename T, typename Visit>
void forEachField(Visit&& visit) {
    visitFields<T>([&](const auto&... field) {
        (visit(field), ...);
        return 0;
    });
}

template <typename T>
bool equalFields(const T& a, const T& b) {
    return visitFields<T>([&](const auto&... field) {
        return (true && ... && (a.*(field.member) == b.*(field.member)));
    });
}

// Brought into every namespace that declares records (a using-declaration), so that
// argument-dependent lookup finds them there.
template <typename T, IfRecord<T> = 0>
bool operator==(const T& a, const T& b) {
    return equalFields(a, b);
}
template <typename T, IfRecord<T> = 0>
bool operator!=(const T& a, const T& b) {
    return !equalFields(a, b);
}

}  // namespace gen
}  // namespace qz
