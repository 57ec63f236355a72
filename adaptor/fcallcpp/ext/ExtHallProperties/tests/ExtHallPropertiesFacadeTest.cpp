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

QZ_FACADE_CASES(navigation, ExtHallProperties);

TEST(ExtHallPropertiesFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<World, fake::ExtHallPropertiesWiring>();
}

TEST(ExtHallPropertiesFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::ExtHallPropertiesWiring>();
}

}  // namespace
