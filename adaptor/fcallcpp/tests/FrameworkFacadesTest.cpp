// The facades of the framework interfaces with real agents: every operation and attribute of
// each, between a consumer and a recording fake of the host's implementation of the client-side
// form.

#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"

#include "idl/fcallcpp/framework/AdasFacade.h"
#include "idl/fcallcpp/framework/AdasProvider.h"
#include "idl/fcallcpp/framework/ClusterFacade.h"
#include "idl/fcallcpp/framework/ClusterProvider.h"
#include "idl/fcallcpp/framework/HomeTileFacade.h"
#include "idl/fcallcpp/framework/HomeTileProvider.h"
#include "idl/fcallcpp/framework/WrapperBluetoothControlFacade.h"
#include "idl/fcallcpp/framework/WrapperBluetoothControlProvider.h"
#include "idl/fcallcpp/framework/WrapperCanControlFacade.h"
#include "idl/fcallcpp/framework/WrapperCanControlProvider.h"
#include "idl/fcallcpp/framework/WrapperCcfControlFacade.h"
#include "idl/fcallcpp/framework/WrapperCcfControlProvider.h"
#include "idl/fcallcpp/framework/WrapperControlFacade.h"
#include "idl/fcallcpp/framework/WrapperControlProvider.h"
#include "idl/fcallcpp/framework/WrapperKeyboardControlFacade.h"
#include "idl/fcallcpp/framework/WrapperKeyboardControlProvider.h"
#include "idl/fcallcpp/framework/WrapperPopupControlFacade.h"
#include "idl/fcallcpp/framework/WrapperPopupControlProvider.h"
#include "idl/fcallcpp/framework/WrapperVicsFMFacade.h"
#include "idl/fcallcpp/framework/WrapperVicsFMProvider.h"
#include "idl/testing/framework/Adas.h"
#include "idl/testing/framework/Cluster.h"
#include "idl/testing/framework/HomeTile.h"
#include "idl/testing/framework/WrapperBluetoothControl.h"
#include "idl/testing/framework/WrapperCanControl.h"
#include "idl/testing/framework/WrapperCcfControl.h"
#include "idl/testing/framework/WrapperControl.h"
#include "idl/testing/framework/WrapperKeyboardControl.h"
#include "idl/testing/framework/WrapperPopupControl.h"
#include "idl/testing/framework/WrapperVicsFM.h"

#include <gtest/gtest.h>

namespace {

namespace adaptor = qz::iface::adaptor::fcallcpp::com::quellor::framework;
namespace fake = qz::iface::testing::com::quellor::framework;
using qz::iface::adaptor::fcallcpp::testing::FacadeWorld;

template <class W, class Wiring>
struct Case {
    using World = W;
    using Table = Wiring;
};

#define QZ_FRAMEWORK_FACADE_CASE(If)                                                        \
    Case<FacadeWorld<adaptor::If##Facade, adaptor::If##Provider, fake::If##FakeHost,       \
                     fake::If##RecordingListener>,                                         \
         fake::If##Wiring>

template <class C>
class FrameworkFacade : public ::testing::Test {};

using Interfaces = ::testing::Types<
    QZ_FRAMEWORK_FACADE_CASE(WrapperControl), QZ_FRAMEWORK_FACADE_CASE(WrapperKeyboardControl),
    QZ_FRAMEWORK_FACADE_CASE(WrapperPopupControl),
    QZ_FRAMEWORK_FACADE_CASE(WrapperBluetoothControl),
    QZ_FRAMEWORK_FACADE_CASE(WrapperCanControl), QZ_FRAMEWORK_FACADE_CASE(WrapperCcfControl),
    QZ_FRAMEWORK_FACADE_CASE(WrapperVicsFM), QZ_FRAMEWORK_FACADE_CASE(Adas),
    QZ_FRAMEWORK_FACADE_CASE(HomeTile), QZ_FRAMEWORK_FACADE_CASE(Cluster)>;

class Names {
public:
    template <class C>
    static std::string GetName(int index) {
        static const char* const names[] = {
            "WrapperControl",   "WrapperKeyboardControl", "WrapperPopupControl",
            "WrapperBluetoothControl", "WrapperCanControl", "WrapperCcfControl",
            "WrapperVicsFM",    "Adas",                   "HomeTile",
            "Cluster"};
        return names[index];
    }
};

TYPED_TEST_SUITE(FrameworkFacade, Interfaces, Names);

TYPED_TEST(FrameworkFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<
        typename TypeParam::World, typename TypeParam::Table>();
}

TYPED_TEST(FrameworkFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<
        typename TypeParam::World, typename TypeParam::Table>();
}

}  // namespace
