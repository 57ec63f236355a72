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

namespace sdk = qz::sdk::com::quellor::navigation;
namespace fake = qz::iface::testing::com::quellor::navigation;
using Facade = qz::iface::adaptor::fcallcpp::com::quellor::navigation::ExtCanMsgServiceFacade;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::ExtCanMsgServiceProvider;
using World = qz::iface::adaptor::fcallcpp::testing::FacadeWorld<
    Facade, Provider, fake::ExtCanMsgServiceFakeHost, fake::ExtCanMsgServiceRecordingListener>;
using qz::iface::adaptor::fcallcpp::testing::token;

TEST(ExtCanMsgServiceFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<World, fake::ExtCanMsgServiceWiring>();
}

TEST(ExtCanMsgServiceFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::ExtCanMsgServiceWiring>();
}

}  // namespace
