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

namespace sdk = qz::sdk::com::quellor::navigation;
namespace fake = qz::iface::testing::com::quellor::navigation;
using Facade = qz::iface::adaptor::fcallcpp::com::quellor::navigation::ExtHallFacade;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::ExtHallProvider;
using World = qz::iface::adaptor::fcallcpp::testing::FacadeWorld<
    Facade, Provider, fake::ExtHallFakeHost, fake::ExtHallRecordingListener>;
using qz::iface::adaptor::fcallcpp::testing::token;

TEST(ExtHallFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<World, fake::ExtHallWiring>();
}

TEST(ExtHallFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::ExtHallWiring>();
}

}  // namespace
