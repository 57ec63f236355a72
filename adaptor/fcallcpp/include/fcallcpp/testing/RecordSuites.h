#pragma once

// The generic round-trip test of an interface's records, one case per record: every field of
// the sample survives both conversions. One line instantiates it, at file scope, with the
// records the interface's description defines or names:
//
//     QZ_RECORD_ROUND_TRIP_TESTS(navigation, Lifecycle,
//                                RecordSides<sdk::RouteSettings::VehicleProfile,
//                                            mgr::RouteSettings::VehicleProfile>, ...);
//
// (sdk and mgr stand for the module's namespaces on the two sides.) Include it in one source of
// a test binary only (it defines the tests).

#include "fcallcpp/testing/RecordRoundTrip.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

template <class Sides>
class RecordRoundTrip : public ::testing::Test {};
TYPED_TEST_SUITE_P(RecordRoundTrip);

TYPED_TEST_P(RecordRoundTrip, EveryFieldSurvivesBothConversions) {
    expectSamplesConvertBothWays<TypeParam>({1, 5, 250});
}

REGISTER_TYPED_TEST_SUITE_P(RecordRoundTrip, EveryFieldSurvivesBothConversions);

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

#define QZ_RECORD_ROUND_TRIP_TESTS(module, Interface, ...)                                \
    namespace qz::iface::adaptor::fcallcpp::testing::records_##Interface {                \
    namespace sdk = ::qz::sdk::com::quellor::module;                                      \
    namespace mgr = ::qz::iface::mgr::com::quellor::module;                               \
    using Interface##Records = ::testing::Types<__VA_ARGS__>;                             \
    INSTANTIATE_TYPED_TEST_SUITE_P(Interface, RecordRoundTrip, Interface##Records,        \
                                   ::qztest::TypeName);                                   \
    }                                                                                     \
    static_assert(true, "")
