// The NavDataUpdate facade with real agents: every operation and attribute through it.

#include "idl/fcallcpp/navigation/NavDataUpdateFacade.h"
#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/NavDataUpdateProvider.h"
#include "idl/testing/navigation/NavDataUpdate.h"

#include <gtest/gtest.h>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
namespace testing = qz::iface::adaptor::fcallcpp::testing;
using Facade = qz::iface::adaptor::fcallcpp::com::quellor::navigation::NavDataUpdateFacade;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::NavDataUpdateProvider;
using FacadeRig = testing::FacadeWorld<Facade, Provider, fake::NavDataUpdateFakeHost,
                                       fake::NavDataUpdateRecordingListener>;

TEST(NavDataUpdateFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    testing::expectEveryOperationThroughTheFacade<FacadeRig, fake::NavDataUpdateWiring>();
}

TEST(NavDataUpdateFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    testing::expectEveryAttributeThroughTheFacade<FacadeRig, fake::NavDataUpdateWiring>();
}

}  // namespace
