// The Traffic facade with real agents: every operation and attribute through it, between a
// consumer and a recording fake host implementation of the client-side form.

#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/TrafficFacade.h"
#include "idl/fcallcpp/navigation/TrafficProvider.h"
#include "idl/testing/navigation/Traffic.h"

#include <gtest/gtest.h>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
using Facade = qz::iface::adaptor::fcallcpp::com::quellor::navigation::TrafficFacade;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::TrafficProvider;
using World = qz::iface::adaptor::fcallcpp::testing::FacadeWorld<
    Facade, Provider, fake::TrafficFakeHost, fake::TrafficRecordingListener>;

TEST(TrafficFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<World, fake::TrafficWiring>();
}

TEST(TrafficFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::TrafficWiring>();
}

}  // namespace
