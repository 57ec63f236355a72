// The NavMiddleware facade with real agents: every operation and attribute through it, between a
// consumer and a recording fake host implementation of the client-side form.

#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/NavMiddlewareFacade.h"
#include "idl/fcallcpp/navigation/NavMiddlewareProvider.h"
#include "idl/testing/navigation/NavMiddleware.h"

#include <gtest/gtest.h>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
using Facade = qz::iface::adaptor::fcallcpp::com::quellor::navigation::NavMiddlewareFacade;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::NavMiddlewareProvider;
using World = qz::iface::adaptor::fcallcpp::testing::FacadeWorld<
    Facade, Provider, fake::NavMiddlewareFakeHost, fake::NavMiddlewareRecordingListener>;

TEST(NavMiddlewareFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<World, fake::NavMiddlewareWiring>();
}

TEST(NavMiddlewareFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::NavMiddlewareWiring>();
}

}  // namespace
