#pragma once

// The round trip of a generated record between the consumer's and the manager's side: both
// sides filled with the same sample, each converted into the other. Every field gets a sample
// of its own, so a dropped, crossed or truncated field breaks it.

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <typeinfo>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

// One record type on its two sides, a type parameter of a typed test (qztest::TypeName names
// it after the record: its last name, without namespaces).
template <class S, class M>
struct RecordSides {
    using Sdk = S;
    using Mgr = M;
    static std::string caseName() {
        int status = 0;
        char* text = abi::__cxa_demangle(typeid(S).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && text ? text : typeid(S).name();
        std::free(text);
        const std::string::size_type colon = name.rfind("::");
        return colon == std::string::npos ? name : name.substr(colon + 2);
    }
};

// fillSample, toMgr and toSdk are found beside the record types.
template <class Sides>
void expectSamplesConvertBothWays(std::initializer_list<int> seeds) {
    for (int seed : seeds) {
        SCOPED_TRACE(seed);
        typename Sides::Sdk client;
        typename Sides::Mgr manager;
        fillSample(client, seed);
        fillSample(manager, seed);
        EXPECT_EQ(manager, toMgr(client));
        EXPECT_EQ(client, toSdk(manager));
        EXPECT_EQ(client, toSdk(toMgr(client)));
    }
}

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
