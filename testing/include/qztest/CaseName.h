#pragma once

// Parameterised cases named and printed by their own words. GoogleTest names a case by the
// generator given to INSTANTIATE_TEST_SUITE_P (a number without one) and prints its parameter
// beside it in the test list and in every failure; a struct without a printer of its own is
// printed as its raw bytes, pointers among them, which change from build to build.
//
//     struct ParseCase {
//         const char* name;  // or `what`; a C string or a std::string
//         ...
//     };
//     QZ_CASE_PRINTS_NAME(ParseCase)
//     INSTANTIATE_TEST_SUITE_P(Rules, ConfigStoreParse, ::testing::ValuesIn(kCases),
//                              qztest::caseName);
//
// QZ_CASE_PRINTS_NAME goes into the namespace of the type (an anonymous one too), so that
// GoogleTest's printer finds it.
//
// A typed suite names each type by its words the same way, from a static `caseName()` (or
// `name()`) of the type; without a name generator GoogleTest numbers the types and the test list
// prints each whole type beside its number, and so does every CTest name made from that list.
//
//     struct Vics { static const char* caseName() { return "Vics"; } ... };
//     TYPED_TEST_SUITE(TrafficControllerProxy, ::testing::Types<Vics, Tpeg>, qztest::TypeName);

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qztest {

// The words as a test name: letters and digits kept, every other character ends a word and the
// next word starts with a capital ("a half step rounds up" becomes "AHalfStepRoundsUp",
// "async_queue" "AsyncQueue"); a name already written so is left as it is.
inline std::string testName(std::string_view words) {
    std::string name;
    bool upper = true;
    for (const char c : words) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            name += upper ? static_cast<char>(std::toupper(u)) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

template <typename Case, typename = void>
struct HasName : std::false_type {};
template <typename Case>
struct HasName<Case, std::void_t<decltype(std::declval<const Case&>().name)>> : std::true_type {};

// The words that name a case: its `name` member, else its `what`.
template <typename Case>
std::string_view caseWords(const Case& c) {
    if constexpr (HasName<Case>::value) {
        return c.name;
    } else {
        return c.what;
    }
}

// The name generator of cases with a `name` or a `what` member.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return testName(caseWords(info.param));
    }
};
inline constexpr CaseName caseName{};

// The name generator of cases that are texts themselves ("sync", "digest").
struct TextName {
    template <typename Text>
    std::string operator()(const ::testing::TestParamInfo<Text>& info) const {
        return testName(info.param);
    }
};
inline constexpr TextName textName{};

template <typename Type, typename = void>
struct HasCaseName : std::false_type {};
template <typename Type>
struct HasCaseName<Type, std::void_t<decltype(Type::caseName())>> : std::true_type {};

// The words that name a type of a typed suite: its `caseName()`, else its `name()`.
template <typename Type>
std::string typeWords() {
    if constexpr (HasCaseName<Type>::value) {
        return std::string(Type::caseName());
    } else {
        return std::string(Type::name());
    }
}

// The name generator of typed suites (TYPED_TEST_SUITE, INSTANTIATE_TYPED_TEST_SUITE_P). Words
// that are a C++ name already ("Favorite_Info", a record's own name) are kept as they stand.
struct TypeName {
    template <typename Type>
    static std::string GetName(int) {
        const std::string words = typeWords<Type>();
        const bool identifier =
            !words.empty() && std::all_of(words.begin(), words.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
            });
        return identifier ? words : testName(words);
    }
};

}  // namespace qztest

// A printer of the case type that writes its name (or `what`) only.
#define QZ_CASE_PRINTS_NAME(Type)                                                   \
    [[maybe_unused]] inline void PrintTo(const Type& value, ::std::ostream* out) { \
        *out << ::qztest::caseWords(value);                                         \
    }
