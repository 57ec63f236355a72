#pragma once

// Conversion between the manager-side and the client-side form of a value, generic over the
// kinds: the same type is copied, an enumeration is cast (any value carried unchanged), lists
// and maps convert element by element in order, a variant converts the alternative it holds,
// and a record converts field by field through the two field tables (the twins list their
// fields in the same order). A record whose description gives it the constructor of its fields
// ("constructor": "fields", marked qzFromFields) is built through that constructor from the
// converted fields.

#include "qzgen/Fields.h"

#include <cstddef>
#include <map>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace qz {
namespace gen {

template <typename F, typename T>
void convert(const F& from, T& to);
template <typename F, typename T>
void convert(const std::vector<F>& from, std::vector<T>& to);
template <typename FK, typename FV, typename TK, typename TV>
void convert(const std::map<FK, FV>& from, std::map<TK, TV>& to);
template <typename... F, typename... T>
void convert(const std::variant<F...>& from, std::variant<T...>& to);

template <typename F, typename T>
void convert(const std::vector<F>& from, std::vector<T>& to) {
    if constexpr (std::is_same_v<F, T>) {
        to = from;
    } else {
        to.clear();
        to.reserve(from.size());
        for (const auto& item : from) {
            to.emplace_back();
            convert(item, to.back());
        }
    }
}

template <typename FK, typename FV, typename TK, typename TV>
void convert(const std::map<FK, FV>& from, std::map<TK, TV>& to) {
    if constexpr (std::is_same_v<FK, TK> && std::is_same_v<FV, TV>) {
        to = from;
    } else {
        to.clear();
        for (const auto& item : from) {
            TK key{};
            TV value{};
            convert(item.first, key);
            convert(item.second, value);
            to.emplace(std::move(key), std::move(value));
        }
    }
}

template <std::size_t I, typename... F, typename... T>
void convertAlternative(const std::variant<F...>& from, std::variant<T...>& to) {
    if constexpr (I < sizeof...(F)) {
        if (from.index() == I) {
            to.template emplace<I>();
            convert(std::get<I>(from), std::get<I>(to));
            return;
        }
        convertAlternative<I + 1>(from, to);
    } else {
        to = std::variant<T...>();
    }
}

template <typename... F, typename... T>
void convert(const std::variant<F...>& from, std::variant<T...>& to) {
    convertAlternative<0>(from, to);
}

template <typename T, typename = void>
struct FromFields : std::false_type {};
template <typename T>
struct FromFields<T, std::void_t<typename T::qzFromFields>> : std::true_type {};

// One field converted into a value of the target's member type.
template <typename F, typename M, typename C>
M converted(const F& from, M C::*) {
    M to{};
    convert(from, to);
    return to;
}

template <typename F, typename T>
void convertFields(const F& from, T& to) {
    visitFields<F>([&](const auto&... source) {
        return visitFields<T>([&](const auto&... target) {
            static_assert(sizeof...(source) == sizeof...(target),
                          "twin records list the same fields");
            if constexpr (FromFields<T>::value) {
                to = T(converted(from.*(source.member), target.member)...);
            } else {
                (convert(from.*(source.member), to.*(target.member)), ...);
            }
            return 0;
        });
    });
}

template <typename F, typename T>
void convert(const F& from, T& to) {
    if constexpr (std::is_same_v<F, T>) {
        to = from;
    } else if constexpr (std::is_enum_v<F>) {
        to = static_cast<T>(from);
    } else {
        convertFields(from, to);
    }
}

}  // namespace gen
}  // namespace qz

// The conversions of one generated type to its twin on the other side, named after the
// target (toSdk takes a manager-side value, toMgr a client-side one): into a value at hand and
// as a new value. A record's are declared in the convert header (QZ_DECLARE_CONVERT_RECORD) and
// defined in the records' source, an enumeration's (a cast) inline in the convert header.
#define QZ_DECLARE_CONVERT_RECORD(name, From, To) \
    void name(const From& from, To& to);          \
    To name(const From& from)
#define QZ_CONVERT_RECORD(name, From, To)        \
    void name(const From& from, To& to) {        \
        ::qz::gen::convert(from, to);            \
    }                                            \
    To name(const From& from) {                  \
        To to;                                   \
        ::qz::gen::convert(from, to);            \
        return to;                               \
    }                                            \
    static_assert(true, "")
#define QZ_CONVERT_ENUM(name, From, To)                                \
    inline To name(From value) { return static_cast<To>(value); }      \
    inline void name(From from, To& to) { to = static_cast<To>(from); } \
    static_assert(true, "")
