#pragma once

// Generic printers and sample values behind the generated test support: the generated code
// lists a record's fields and an enumeration's names, these templates do the per-type work.
// A declared type (record, enumeration, variant) is reached through its generated
// printValue/fillSample overloads, found by argument-dependent lookup.

#include "qzgen/Fields.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace qz {
namespace gen {

// Every overload is declared before any body, so that nested containers find each other.
// Records print and sample through their field tables.
template <typename T, IfRecord<T> = 0>
void printValue(std::ostream& os, const T& value);
template <typename T, IfRecord<T> = 0>
void fillSample(T& value, int seed);

inline void printField(std::ostream& os, const std::string& value) {
    os << '"' << value << '"';
}
template <typename T>
void printField(std::ostream& os, const T& value);
template <typename T>
void printField(std::ostream& os, const std::vector<T>& value);
template <typename K, typename V>
void printField(std::ostream& os, const std::map<K, V>& value);
template <typename... A>
void printField(std::ostream& os, const std::variant<A...>& value);

template <typename T>
void printField(std::ostream& os, const std::vector<T>& value) {
    os << '[';
    bool first = true;
    for (const auto& item : value) {
        if (!first) os << ", ";
        first = false;
        printField(os, item);
    }
    os << ']';
}

template <typename K, typename V>
void printField(std::ostream& os, const std::map<K, V>& value) {
    os << '{';
    bool first = true;
    for (const auto& item : value) {
        if (!first) os << ", ";
        first = false;
        printField(os, item.first);
        os << ": ";
        printField(os, item.second);
    }
    os << '}';
}

// "index:value" of the alternative held.
template <typename... A>
void printField(std::ostream& os, const std::variant<A...>& value) {
    os << value.index() << ':';
    if (!value.valueless_by_exception()) {
        std::visit([&os](const auto& held) { printField(os, held); }, value);
    }
}

template <typename T>
void printField(std::ostream& os, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        os << (value ? "true" : "false");
    } else if constexpr (std::is_floating_point_v<T>) {
        os << value;
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
            os << static_cast<unsigned long long>(value);
        } else {
            os << static_cast<long long>(value);
        }
    } else {
        printValue(os, value);
    }
}

// Writes "{name=value, name=***, ...}" of one record.
class RecordPrinter {
public:
    explicit RecordPrinter(std::ostream& os) : m_os(os) { m_os << '{'; }
    ~RecordPrinter() { m_os << '}'; }
    RecordPrinter(const RecordPrinter&) = delete;
    RecordPrinter& operator=(const RecordPrinter&) = delete;

    template <typename T>
    RecordPrinter& operator()(const char* name, const T& value) {
        next(name);
        printField(m_os, value);
        return *this;
    }
    // A sensitive field shows its name only.
    RecordPrinter& secret(const char* name) {
        next(name);
        m_os << "***";
        return *this;
    }

private:
    void next(const char* name) {
        if (!m_first) m_os << ", ";
        m_first = false;
        m_os << name << '=';
    }
    std::ostream& m_os;
    bool m_first = true;
};

template <typename T, IfRecord<T>>
void printValue(std::ostream& os, const T& value) {
    RecordPrinter out(os);
    forEachField<T>([&](const auto& field) {
        if (field.secret) {
            out.secret(field.name);
        } else {
            out(field.name, value.*(field.member));
        }
    });
}

// One enumerator of an enumeration's table: both sides' printers and samples share it.
struct EnumText {
    long long value;
    const char* name;
};

// The first name listed for the value, else its number.
template <typename E, std::size_t N>
void printEnum(std::ostream& os, E value, const EnumText (&names)[N]) {
    const auto number = static_cast<long long>(value);
    for (const auto& entry : names) {
        if (entry.value == number) {
            os << entry.name;
            return;
        }
    }
    os << number;
}

// One of the listed values other than zero (any listed value when zero is the only one), in
// table order, picked by the seed.
template <typename E, std::size_t N>
void pickEnum(E& value, int seed, const EnumText (&names)[N]) {
    int choices = 0;
    for (const auto& entry : names) choices += entry.value != 0 ? 1 : 0;
    const bool any = choices == 0;
    int pick = seed % (any ? static_cast<int>(N) : choices);
    for (const auto& entry : names) {
        if (!any && entry.value == 0) continue;
        if (pick-- == 0) {
            value = static_cast<E>(entry.value);
            return;
        }
    }
}

// A sample value that depends on the seed and on the field's position in its record; the
// same call on both sides gives values that convert into each other.
template <typename T>
void fillField(T& value, int seed, int field);
template <typename T>
void fillField(std::vector<T>& value, int seed, int field);
template <typename K, typename V>
void fillField(std::map<K, V>& value, int seed, int field);
template <typename... A>
void fillField(std::variant<A...>& value, int seed, int field);

template <typename T>
void fillField(std::vector<T>& value, int seed, int field) {
    value.clear();
    for (int element = 0; element < 2; ++element) {
        T item{};  // not filled in place: std::vector<bool> has no references
        fillField(item, (seed)*3 + element, field);
        value.push_back(std::move(item));
    }
}

// Two entries whose keys differ where the key type has two values.
template <typename K, typename V>
void fillField(std::map<K, V>& value, int seed, int field) {
    value.clear();
    for (int entry = 0; entry < 2; ++entry) {
        K key{};
        V item{};
        fillField(key, (seed)*3 + entry, field);
        fillField(item, (seed)*5 + entry, field);
        value.emplace(std::move(key), std::move(item));
    }
}

template <std::size_t I, typename... A>
void fillAlternative(std::variant<A...>& value, int salt, int pick) {
    if constexpr (I < sizeof...(A)) {
        if (pick == static_cast<int>(I)) {
            fillField(value.template emplace<I>(), salt, static_cast<int>(I));
            return;
        }
        fillAlternative<I + 1>(value, salt, pick);
    }
}

// The alternative the seed picks, filled as a field at its index.
template <typename... A>
void fillField(std::variant<A...>& value, int seed, int field) {
    const int salt = ((seed) % 10007) * 7 + field + 1;
    fillAlternative<0>(value, salt, salt % static_cast<int>(sizeof...(A)));
}

template <typename T>
void fillField(T& value, int seed, int field) {
    const int salt = ((seed) % 10007) * 7 + field + 1;
    if constexpr (std::is_same_v<T, bool>) {
        value = (salt % 2) == 1;
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = "s" + std::to_string(salt);
    } else if constexpr (std::is_floating_point_v<T>) {
        // Within a latitude's range, so that a sample coordinate keeps its bounds.
        value = static_cast<T>(salt % 90) + 0.5;
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        value = static_cast<T>(-(salt));
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 1) {
        value = static_cast<T>(salt % 250 + 1);
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 2) {
        value = static_cast<T>(1000 + salt);
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 4) {
        value = static_cast<T>(100000u + salt);
    } else if constexpr (std::is_integral_v<T>) {
        value = static_cast<T>(10000000000ull + salt);
    } else {
        fillSample(value, salt);
    }
}

// The alternative `seed` picks among those of a declared variant, filled as a field at its
// index.
template <std::size_t I = 0, typename... A>
void fillVariant(std::variant<A...>& value, int seed) {
    if constexpr (I < sizeof...(A)) {
        if (seed % static_cast<int>(sizeof...(A)) == static_cast<int>(I)) {
            fillField(value.template emplace<I>(), seed, static_cast<int>(I));
            return;
        }
        fillVariant<I + 1>(value, seed);
    }
}

// Every field as fillField fills the field at its position.
template <typename T, IfRecord<T>>
void fillSample(T& value, int seed) {
    int index = 0;
    forEachField<T>([&](const auto& field) { fillField(value.*(field.member), seed, index++); });
}

}  // namespace gen
}  // namespace qz

// The test support of the declared types, one line each in the type's namespace: declared in
// the module's testing header ...
#define QZ_GEN_PRINTS_ENUM(E) \
    void printValue(std::ostream& os, E value); \
    inline void PrintTo(E value, std::ostream* os) { printValue(*os, value); } \
    void fillSample(E& value, int seed)
#define QZ_GEN_PRINTS_RECORD(R) \
    inline void PrintTo(const R& value, std::ostream* os) { printValue(*os, value); } \
    static_assert(true, "")
#define QZ_GEN_PRINTS_VARIANT(V) \
    void printValue(std::ostream& os, const V& value); \
    inline void PrintTo(const V& value, std::ostream* os) { printValue(*os, value); } \
    void fillSample(V& value, int seed)
// ... an operation's argument and result records ...
#define QZ_GEN_PRINTS_CALL(Interface, Op) \
    QZ_GEN_PRINTS_RECORD(Interface::Op##Arg); \
    QZ_GEN_PRINTS_RECORD(Interface::Op##Res)
// ... and defined in its source: an enumeration on its table (EnumText), a variant as
// "index:value" of the alternative held.
#define QZ_GEN_ENUM_SUPPORT(E, Table) \
    void printValue(std::ostream& os, E value) { ::qz::gen::printEnum(os, value, Table); } \
    void fillSample(E& value, int seed) { ::qz::gen::pickEnum(value, seed, Table); } \
    static_assert(true, "")
#define QZ_GEN_EMPTY_ENUM_SUPPORT(E) \
    void printValue(std::ostream& os, E value) { os << static_cast<long long>(value); } \
    void fillSample(E& value, int seed) { value = E{}; } \
    static_assert(true, "")
#define QZ_GEN_VARIANT_SUPPORT(V) \
    void printValue(std::ostream& os, const V& value) { ::qz::gen::printField(os, value); } \
    void fillSample(V& value, int seed) { ::qz::gen::fillVariant(value, seed); } \
    static_assert(true, "")
