// The facades of the framework interfaces with real agents: every operation and attribute of
// each, between a consumer and a recording fake of the host's implementation of the client-side
// form, and when a sign-out unsubscribes the host.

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

#include "qztest/AttributeProbe.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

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

// Sign-ins and sign-outs of one attribute, straight into the facade's slots: the host is
// subscribed by the first subscriber and unsubscribed once, by the sign-out that takes the last
// registration out of the list. A registration the facade no longer holds (cancelled when the
// host went away, refused while it was away, or signed out already) unsubscribes nothing.
enum class Step { InA, InB, OutA, OutB, HostAway, HostBack };

struct SignOutStep {
    Step step;
    std::size_t subscribes;  // the host's subscribe<Attr> calls so far
    std::size_t unsubscribes;
};

struct SignOutCase {
    const char* name;
    std::vector<SignOutStep> steps;
};

const SignOutCase kSignOuts[] = {
    {"the only subscriber signs out", {{Step::InA, 1, 0}, {Step::OutA, 1, 1}}},
    {"two subscribers: the second to sign out unsubscribes",
     {{Step::InA, 1, 0}, {Step::InB, 1, 0}, {Step::OutA, 1, 0}, {Step::OutB, 1, 1}}},
    {"cancelled when the host went away, signed out once it is back",
     {{Step::InA, 1, 0}, {Step::HostAway, 1, 1}, {Step::HostBack, 1, 1}, {Step::OutA, 1, 1}}},
    {"refused while the host was away, signed out once it is back",
     {{Step::HostAway, 0, 0}, {Step::InA, 0, 0}, {Step::HostBack, 0, 0}, {Step::OutA, 0, 0}}},
    {"signed out twice", {{Step::InA, 1, 0}, {Step::OutA, 1, 1}, {Step::OutA, 1, 1}}},
};

template <class World, class Tag>
void expectUnsubscribedOnlyAtTheLastSignOut() {
    using Record = typename Tag::Record;
    const std::string subscribe = std::string("subscribe") + Tag::NAME;
    const std::string unsubscribe = "un" + subscribe;
    for (const SignOutCase& c : kSignOuts) {
        SCOPED_TRACE(std::string(Tag::NAME) + ": " + c.name);
        qztest::AttributeProbe<Record> a, b;  // outlive the facade
        World world;
        ASSERT_TRUE(world.available());
        std::size_t n = 0;
        for (const SignOutStep& s : c.steps) {
            SCOPED_TRACE(++n);
            switch (s.step) {
                case Step::InA: Tag::signIn(*world.facade, a.registration()); break;
                case Step::InB: Tag::signIn(*world.facade, b.registration()); break;
                case Step::OutA: Tag::signOut(*world.facade, &a.record); break;
                case Step::OutB: Tag::signOut(*world.facade, &b.record); break;
                case Step::HostAway: world.facade->onUnavailable(&world.host); break;
                case Step::HostBack: ASSERT_TRUE(world.available()); break;
            }
            EXPECT_EQ(s.subscribes, world.host.events(subscribe).size());
            EXPECT_EQ(s.unsubscribes, world.host.events(unsubscribe).size());
        }
    }
}

TYPED_TEST(FrameworkFacade, OnlyTheSignOutOfTheLastSubscriberUnsubscribesTheHost) {
    using World = typename TypeParam::World;
    std::apply([](auto... tag) { (expectUnsubscribedOnlyAtTheLastSignOut<World, decltype(tag)>(), ...); },
               typename World::Mgr::AttributeTags{});
}

}  // namespace
