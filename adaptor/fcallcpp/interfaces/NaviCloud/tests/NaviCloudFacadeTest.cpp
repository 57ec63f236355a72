// The NaviCloud facade with real agents: every operation and attribute through it, between a
// consumer and a recording fake host implementation of the client-side form.

#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/NaviCloudFacade.h"
#include "idl/fcallcpp/navigation/NaviCloudProvider.h"
#include "idl/testing/navigation/NaviCloud.h"

#include <gtest/gtest.h>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
using Facade = qz::iface::adaptor::fcallcpp::com::quellor::navigation::NaviCloudFacade;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::NaviCloudProvider;
using World = qz::iface::adaptor::fcallcpp::testing::FacadeWorld<
    Facade, Provider, fake::NaviCloudFakeHost, fake::NaviCloudRecordingListener>;

TEST(NaviCloudFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<World, fake::NaviCloudWiring>();
}

TEST(NaviCloudFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::NaviCloudWiring>();
}

}  // namespace
