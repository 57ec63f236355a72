// The ExtHall facade with real agents: every operation and attribute through it, between a
// consumer and a recording fake host service.

#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/ExtHallFacade.h"
#include "idl/fcallcpp/navigation/ExtHallProvider.h"
#include "idl/testing/navigation/ExtHall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QZ_FACADE_CASES(navigation, ExtHall);

TEST(ExtHallFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<World, fake::ExtHallWiring>();
}

TEST(ExtHallFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::ExtHallWiring>();
}

}  // namespace
