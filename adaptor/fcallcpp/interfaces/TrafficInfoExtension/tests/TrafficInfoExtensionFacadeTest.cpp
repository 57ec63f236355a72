// The TrafficInfoExtension facade with real agents: every operation and attribute through it, between a
// consumer and a recording fake host implementation of the client-side form.

#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/TrafficInfoExtensionFacade.h"
#include "idl/fcallcpp/navigation/TrafficInfoExtensionProvider.h"
#include "idl/testing/navigation/TrafficInfoExtension.h"

#include <gtest/gtest.h>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
using Facade = qz::iface::adaptor::fcallcpp::com::quellor::navigation::TrafficInfoExtensionFacade;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::TrafficInfoExtensionProvider;
using World = qz::iface::adaptor::fcallcpp::testing::FacadeWorld<
    Facade, Provider, fake::TrafficInfoExtensionFakeHost, fake::TrafficInfoExtensionRecordingListener>;

TEST(TrafficInfoExtensionFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<World, fake::TrafficInfoExtensionWiring>();
}

TEST(TrafficInfoExtensionFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::TrafficInfoExtensionWiring>();
}

}  // namespace
