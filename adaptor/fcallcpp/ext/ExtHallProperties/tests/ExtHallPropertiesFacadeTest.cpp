// The ExtHallProperties facade with real agents: every operation and attribute through it, between a
// consumer and a recording fake host service.

#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/ExtHallPropertiesFacade.h"
#include "idl/fcallcpp/navigation/ExtHallPropertiesProvider.h"
#include "idl/testing/navigation/ExtHallProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace fake = qz::iface::testing::com::quellor::navigation;
using Facade = qz::iface::adaptor::fcallcpp::com::quellor::navigation::ExtHallPropertiesFacade;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::ExtHallPropertiesProvider;
using World = qz::iface::adaptor::fcallcpp::testing::FacadeWorld<
    Facade, Provider, fake::ExtHallPropertiesFakeHost, fake::ExtHallPropertiesRecordingListener>;
using qz::iface::adaptor::fcallcpp::testing::token;

TEST(ExtHallPropertiesFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<World, fake::ExtHallPropertiesWiring>();
}

TEST(ExtHallPropertiesFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::ExtHallPropertiesWiring>();
}

}  // namespace
