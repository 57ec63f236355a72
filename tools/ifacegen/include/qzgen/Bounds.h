#pragma once

// The bounds of what a caller may hand to an operation, checked over a record's field table:
// every text, list, map and byte list of the arguments, and the coordinates, however deep in
// the records they sit. A field of the description may name its class ("bound": "name",
// "address", "keyword", "latitude", "longitude"); the others take the bound of their kind
// (any text, any list, any byte list). Nothing is cut: a value over its bound makes the whole
// argument refused, by the JSON provider as invalid arguments and by the controller proxies
// with an error, before any controller sees it.
//
// The limits are process-wide and may be set once from the configuration (section "bounds",
// read by the main manager); until then the defaults below hold.

#include "qzgen/Fields.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace qz {
namespace gen {

// The configurable limits, in bytes (texts and byte lists) and entries (lists and maps).
enum Limit : std::uint8_t {
    LIMIT_TEXT = 0,  // any other text
    LIMIT_NAME,      // names that are stored (destinations, routes, avoid areas, stations)
    LIMIT_ADDRESS,   // address elements and stored addresses
    LIMIT_KEYWORD,   // search keywords and speller input
    LIMIT_LIST,      // entries of any list or map
    LIMIT_BLOB,      // bytes of a byte list (images, ids)
    LIMIT_COUNT
};

struct LimitDefault {
    const char* key;  // of the configuration section "bounds"
    std::size_t value;
};

inline constexpr LimitDefault LIMIT_DEFAULTS[LIMIT_COUNT] = {
    {"text_bytes", 65536},  {"name_bytes", 512}, {"address_bytes", 1024},
    {"keyword_bytes", 1024}, {"list_entries", 1000}, {"blob_bytes", 1048576},
};

inline std::atomic<std::size_t>* limitSlots() {
    static std::atomic<std::size_t> slots[LIMIT_COUNT] = {
        {LIMIT_DEFAULTS[0].value}, {LIMIT_DEFAULTS[1].value}, {LIMIT_DEFAULTS[2].value},
        {LIMIT_DEFAULTS[3].value}, {LIMIT_DEFAULTS[4].value}, {LIMIT_DEFAULTS[5].value}};
    return slots;
}

inline std::size_t limit(Limit which) {
    return limitSlots()[which].load(std::memory_order_relaxed);
}
inline void setLimit(Limit which, std::size_t value) {
    limitSlots()[which].store(value, std::memory_order_relaxed);
}

namespace bounds {

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsMap : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <typename T>
struct IsVariant : std::false_type {};
template <typename... T>
struct IsVariant<std::variant<T...>> : std::true_type {};

inline std::size_t textLimit(Bound bound) {
    switch (bound) {
    case BOUND_NAME: return limit(LIMIT_NAME);
    case BOUND_ADDRESS: return limit(LIMIT_ADDRESS);
    case BOUND_KEYWORD: return limit(LIMIT_KEYWORD);
    default: return limit(LIMIT_TEXT);
    }
}

inline bool withinNumber(double value, Bound bound) {
    if (bound == BOUND_LATITUDE) return std::isfinite(value) && value >= -90.0 && value <= 90.0;
    if (bound == BOUND_LONGITUDE) return std::isfinite(value) && value >= -180.0 && value <= 180.0;
    return true;
}

template <typename T>
bool within(const T& value, Bound bound, const char*& where);

template <typename M, typename F>
bool withinField(const M& member, const F& field, const char*& where) {
    if (within(member, static_cast<Bound>(field.bound), where)) return true;
    if (where == nullptr) where = field.name;
    return false;
}

template <typename T>
bool within(const T& value, Bound bound, const char*& where) {
    if constexpr (std::is_same_v<T, std::string>) {
        return value.size() <= textLimit(bound);
    } else if constexpr (std::is_floating_point_v<T>) {
        return withinNumber(static_cast<double>(value), bound);
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        if constexpr (std::is_same_v<E, std::uint8_t> || std::is_same_v<E, std::int8_t>) {
            return value.size() <= limit(LIMIT_BLOB);
        } else {
            if (value.size() > limit(LIMIT_LIST)) return false;
            if constexpr (!std::is_integral_v<E> && !std::is_enum_v<E>) {
                for (const E& item : value)
                    if (!within(item, bound, where)) return false;
            }
            return true;
        }
    } else if constexpr (IsMap<T>::value) {
        if (value.size() > limit(LIMIT_LIST)) return false;
        for (const auto& item : value)
            if (!within(item.first, BOUND_KIND, where) || !within(item.second, bound, where))
                return false;
        return true;
    } else if constexpr (IsVariant<T>::value) {
        return std::visit([&](const auto& chosen) { return within(chosen, bound, where); }, value);
    } else if constexpr (HasFields<T>::value) {
        return visitFields<T>([&](const auto&... field) {
            return (true && ... && withinField(value.*(field.member), field, where));
        });
    } else {
        return true;
    }
}

}  // namespace bounds

// Whether every text, list and coordinate of the value keeps its bound; otherwise false with
// `where` naming the innermost field that does not (null when the value itself is over).
template <typename T>
bool withinBounds(const T& value, const char*& where) {
    where = nullptr;
    return bounds::within(value, BOUND_KIND, where);
}

template <typename T>
bool withinBounds(const T& value) {
    const char* where = nullptr;
    return bounds::within(value, BOUND_KIND, where);
}

}  // namespace gen
}  // namespace qz
