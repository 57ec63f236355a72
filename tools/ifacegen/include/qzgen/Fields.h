#pragma once

// The field table of a generated record and what is built on it. Every record declares
// `qzFields` (QZ_FIELDS below; an empty record derives from NoFields), a friend found by ADL
// on a pointer to the record, that calls a visitor with its fields (name and member pointer).
// Equality, the conversions, the JSON converters and in the test support printing and samples
// walk that table instead of being written out per record. The fields reach the visitor as a
// pack of arguments: a fold over them costs the compiler far less than a tuple and std::get.
// The table is a template, so that a source instantiates only the tables it uses.

#include <tuple>
#include <type_traits>
#include <utility>

namespace qz {
namespace gen {

// The bound class a field names in its description (checked by qzgen/Bounds.h); BOUND_KIND
// takes the bound of the field's kind.
enum Bound : unsigned char {
    BOUND_KIND = 0,
    BOUND_NAME,
    BOUND_ADDRESS,
    BOUND_KEYWORD,
    BOUND_LATITUDE,
    BOUND_LONGITUDE,
};

template <typename T, typename M>
struct Field {
    const char* name;
    M T::*member;
    bool secret;  // printed as *** by the test support
    unsigned char bound = 0;  // the class of qzgen/Bounds.h the description names, 0 by kind
};

template <typename T, typename M>
constexpr Field<T, M> field(const char* name, M T::*member) {
    return {name, member, false};
}
template <typename T, typename M>
constexpr Field<T, M> secret(const char* name, M T::*member) {
    return {name, member, true};
}
// A field whose description names its bound class (qzgen/Bounds.h).
template <typename T, typename M>
constexpr Field<T, M> bounded(const char* name, M T::*member, bool secret, unsigned char bound) {
    return {name, member, secret, bound};
}

namespace empty {
// The base of a record without fields. Its own namespace, so that argument-dependent lookup on
// an empty record finds nothing else of this library.
struct NoFields {
    template <typename Visit>
    friend auto qzFields(const NoFields*, Visit&& visit) {
        return visit();
    }
};
}  // namespace empty
using empty::NoFields;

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

// The field table of a record, one line per record in the generated headers:
//   QZ_FIELDS(Version, major, minor);
// declares the friend qzFields listing each field by its name and member. A record with a
// sensitive field, or one naming its bound, writes its friend out in full (with
// ::qz::gen::secret or ::qz::gen::bounded for that field).
// "struct": a field may carry the record's own name.
#define QZ_FIELDS(Record, ...)                                                              \
    template <typename Visit>                                                               \
    friend auto qzFields(const struct Record*, Visit&& visit) {                             \
        return visit(QZ_GEN_CAT(QZ_GEN_FIELDS_, QZ_GEN_COUNT(__VA_ARGS__))(Record, __VA_ARGS__)); \
    }                                                                                       \
    static_assert(true, "")

#define QZ_GEN_CAT(a, b) QZ_GEN_CAT_(a, b)
#define QZ_GEN_CAT_(a, b) a##b
#define QZ_GEN_COUNT(...) QZ_GEN_NTH(__VA_ARGS__, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
#define QZ_GEN_NTH(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, n, ...) n
#define QZ_GEN_FIELD(R, f) ::qz::gen::field(#f, &R::f)
#define QZ_GEN_FIELDS_1(R, f) QZ_GEN_FIELD(R, f)
#define QZ_GEN_FIELDS_2(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_1(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_3(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_2(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_4(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_3(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_5(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_4(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_6(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_5(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_7(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_6(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_8(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_7(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_9(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_8(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_10(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_9(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_11(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_10(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_12(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_11(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_13(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_12(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_14(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_13(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_15(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_14(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_16(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_15(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_17(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_16(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_18(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_17(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_19(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_18(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_20(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_19(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_21(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_20(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_22(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_21(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_23(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_22(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_24(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_23(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_25(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_24(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_26(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_25(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_27(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_26(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_28(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_27(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_29(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_28(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_30(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_29(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_31(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_30(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_32(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_31(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_33(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_32(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_34(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_33(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_35(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_34(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_36(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_35(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_37(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_36(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_38(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_37(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_39(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_38(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_40(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_39(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_41(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_40(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_42(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_41(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_43(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_42(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_44(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_43(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_45(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_44(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_46(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_45(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_47(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_46(R, __VA_ARGS__)
#define QZ_GEN_FIELDS_48(R, f, ...) QZ_GEN_FIELD(R, f), QZ_GEN_FIELDS_47(R, __VA_ARGS__)
