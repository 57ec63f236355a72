#pragma once

// Enumerations on the JSON wire in the conversion tests: a table of wire names and values that
// every name reads as its value on both sides and the value writes back as the name. Include it
// after the interface's generated header, which brings the fromJson and toJson overloads.

#include <json/value.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace wirenames {

using Names = std::initializer_list<std::pair<const char*, long long>>;

template <class Mgr, class Sdk>
void expectWireNames(Names names) {
    using qz::iface::adaptor::jsonws::fromJson;
    using qz::iface::adaptor::jsonws::toJson;
    for (const auto& entry : names) {
        SCOPED_TRACE(entry.first);
        const Json::Value name(entry.first);
        Mgr m{};
        ASSERT_TRUE(fromJson(name, m));
        EXPECT_EQ(entry.second, static_cast<long long>(m));
        Json::Value written;
        ASSERT_TRUE(toJson(written, static_cast<Mgr>(entry.second)));
        EXPECT_EQ(name, written);
        Sdk s{};
        ASSERT_TRUE(fromJson(name, s));
        EXPECT_EQ(entry.second, static_cast<long long>(s));
    }
}

// One row of a test's table: the enumeration's name for the trace and its check.
struct WireEnum {
    const char* type;
    void (*check)();
};

}  // namespace wirenames

// A row checking Mgr and Sdk with check<Mgr, Sdk>(names), traced as T.
#define WIRE_ENUM_OF(check, Mgr, Sdk, T, ...) \
    ::wirenames::WireEnum { #T, [] { check<Mgr, Sdk>(__VA_ARGS__); } }

// A row for enumeration T, read through the test's namespace aliases `mgr` and `sdk`.
#define WIRE_ENUM(T, ...) WIRE_ENUM_OF(::wirenames::expectWireNames, mgr::T, sdk::T, T, __VA_ARGS__)
