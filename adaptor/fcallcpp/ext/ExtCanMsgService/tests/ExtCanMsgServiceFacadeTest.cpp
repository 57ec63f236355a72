// The ExtCanMsgService facade with real agents: every operation and attribute through it, between a
// consumer and a recording fake host service.

#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/ExtCanMsgServiceFacade.h"
#include "idl/fcallcpp/navigation/ExtCanMsgServiceProvider.h"
#include "idl/testing/navigation/ExtCanMsgService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QZ_FACADE_CASES(navigation, ExtCanMsgService);

TEST(ExtCanMsgServiceFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<World, fake::ExtCanMsgServiceWiring>();
}

TEST(ExtCanMsgServiceFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::ExtCanMsgServiceWiring>();
}

}  // namespace
