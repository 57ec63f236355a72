// The VicsOnHorizon facade with real agents: a consumer calls and subscribes through the
// facade's proxy, a recording fake host service answers through the facade's listener.

#include "fcallcpp/testing/FacadeCases.h"
#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/VicsOnHorizonFacade.h"
#include "idl/fcallcpp/navigation/VicsOnHorizonProvider.h"
#include "idl/testing/navigation/VicsOnHorizon.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

QZ_FACADE_CASES(navigation, VicsOnHorizon);
using Listener = sdk::VicsOnHorizon::IListener;
namespace Types = sdk::VicsOnHorizonTypes;

// The records are named inside the interface classes too; on the manager side the error
// records of ClientRegister and SetUpdateScope keep their own names.
static_assert(std::is_same<sdk::detail::IVicsOnHorizon::MessagesOnLink, Types::MessagesOnLink>::value, "");
static_assert(std::is_same<sdk::VicsOnHorizon::ClientRegisterErr, Types::ClientRegisterErr>::value, "");
static_assert(std::is_same<qz::iface::mgr::com::quellor::navigation::VicsOnHorizon::TileChangeInfo,
                           qz::iface::mgr::com::quellor::navigation::VicsOnHorizonTypes::TileChangeInfo>::value,
              "");

std::vector<std::string> names(const std::vector<fake::VicsOnHorizonFakeHost::Event>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.name);
    return out;
}

using OperationCase = qz::iface::adaptor::fcallcpp::testing::FacadeOperationCase<World>;

std::vector<OperationCase> operationCases() {
    Types::MessagesOnLink link;
    link.linkId = 42;
    link.messages.resize(2);
    link.messages[1].value1 = -3;
    link.messages[1].value5 = 200;
    std::vector<Types::Information> information(3);
    for (unsigned i = 0; i < 3; ++i) {
        information[i].kind = 2 + i % 2;
        information[i].length = 350;
        information[i].codeHigh = i;
        information[i].codeLow = 0x10 + i;
    }
    return {
        {"ClientRegister", [](sdk::VicsOnHorizon& c, void* t) { c.ClientRegister(t); }, "",
         [](Listener& l, void* t) { l.onClientRegister(t, 7); }, "onClientRegister", "clientId=7"},
        {"ClientRegister", [](sdk::VicsOnHorizon& c, void* t) { c.ClientRegister(t); }, "",
         [](Listener& l, void* t) { l.onClientRegisterError(t, Types::ClientRegisterErr::CLIENT_REGISTER_ERR_FAILED); },
         "onClientRegisterError", "error=CLIENT_REGISTER_ERR_FAILED"},
        {"ClientUnregister", [](sdk::VicsOnHorizon& c, void* t) { c.ClientUnregister(9, t); },
         "clientId=9", [](Listener& l, void* t) { l.onClientUnregister(t); }, "onClientUnregister", ""},
        // An operation without an error type answers an error without a value.
        {"ClientUnregister", [](sdk::VicsOnHorizon& c, void* t) { c.ClientUnregister(9, t); },
         "clientId=9", [](Listener& l, void* t) { l.onClientUnregisterError(t); },
         "onClientUnregisterError", ""},
        {"SetUpdateScope",
         [](sdk::VicsOnHorizon& c, void* t) { c.SetUpdateScope(5, {1, 18446744073709551615ull}, {}, t); },
         "clientId=5, firstIds=[1, 18446744073709551615], secondIds=[]",
         [](Listener& l, void* t) { l.onSetUpdateScopeError(t, Types::SetUpdateScopeErr::SET_UPDATE_SCOPE_ERR_2); },
         "onSetUpdateScopeError", "error=SET_UPDATE_SCOPE_ERR_2"},
        {"GetLinkTraffic", [](sdk::VicsOnHorizon& c, void* t) { c.GetLinkTraffic({}, t); }, "linkIds=[]",
         [](Listener& l, void* t) { l.onGetLinkTraffic(t, {}); }, "onGetLinkTraffic", "linkMessages=[]"},
        {"GetLinkTraffic", [](sdk::VicsOnHorizon& c, void* t) { c.GetLinkTraffic({42}, t); }, "linkIds=[42]",
         [link](Listener& l, void* t) { l.onGetLinkTraffic(t, {link}); }, "onGetLinkTraffic",
         "linkMessages=[{linkId=42, messages=[{value1=0, value2=0, value3=0, value4=0, value5=0, "
         "value6=0}, {value1=-3, value2=0, value3=0, value4=0, value5=200, value6=0}]}]"},
        {"GetTrafficInformation", [](sdk::VicsOnHorizon& c, void* t) { c.GetTrafficInformation(11, t); },
         "messageId=11", [information](Listener& l, void* t) { l.onGetTrafficInformation(t, 12, information); },
         "onGetTrafficInformation",
         "messageId=12, information=[{kind=2, length=350, codeHigh=0, codeLow=16}, {kind=3, length=350, "
         "codeHigh=1, codeLow=17}, {kind=2, length=350, codeHigh=2, codeLow=18}]"},
        {"GetTrafficInformation", [](sdk::VicsOnHorizon& c, void* t) { c.GetTrafficInformation(11, t); },
         "messageId=11", [](Listener& l, void* t) { l.onGetTrafficInformationNotProcessed(t); },
         "onGetTrafficInformationNotProcessed", ""},
    };
}

// Each operation reaches the host with its arguments, and the host's answer reaches the
// consumer with the consumer's token, whatever thread the host answers on.
TEST(VicsOnHorizonFacade, OperationsReachTheHostAndItsAnswersTheConsumer) {
    for (const OperationCase& c : operationCases()) {
        qz::iface::adaptor::fcallcpp::testing::expectOperationRoad(c);
    }
}

// A host may answer from inside the facade's call (the facade mutex is held then); a second
// answer with the same token, or a token that was never issued, reaches nobody.
TEST(VicsOnHorizonFacade, AnswersInsideTheCallAndRepeatedOrUnknownTokensAreSafe) {
    World world;
    ASSERT_TRUE(world.available());
    Listener* facadeListener = world.host.listener();
    world.host.setOnEvent([facadeListener](const fake::VicsOnHorizonFakeHost::Event& e) {
        if (e.name != "ClientRegister") return;
        facadeListener->onClientRegister(e.token, 3);
        facadeListener->onClientRegister(e.token, 4);
        facadeListener->onClientRegisterNotProcessed(e.token);
    });
    world.client->ClientRegister(token(1));
    ASSERT_TRUE(world.listener.waitFor("onClientRegister"));
    facadeListener->onClientRegister(token(77), 5);
    facadeListener->onGetTrafficInformation(nullptr, 1, {});
    world.settleAll();
    const auto events = world.listener.events();
    ASSERT_EQ(2u, events.size());  // onAvailable, then the one answer
    EXPECT_EQ("onClientRegister", events[1].name);
    EXPECT_EQ("clientId=3", events[1].arguments);
}

// Before the host reports itself available nothing reaches it: calls are answered as not
// processed at once and sign-ins are cancelled (by the facade: this consumer does not wait for
// the facade's availability).
TEST(VicsOnHorizonFacade, BeforeTheHostIsAvailableNothingReachesIt) {
    World world(true, false);
    ASSERT_TRUE(world.listener.waitFor("onAvailable"));
    world.client->ClientRegister(token(1));
    world.client->subscribeTrafficUpdate();
    ASSERT_TRUE(world.listener.waitFor("onClientRegisterNotProcessed"));
    ASSERT_TRUE(world.listener.waitFor("onTrafficUpdateError"));
    EXPECT_EQ(token(1), world.listener.events("onClientRegisterNotProcessed").at(0).token);
    EXPECT_TRUE(world.host.events().empty());
    EXPECT_EQ(1, world.host.added());

    // After onAvailable the consumer subscribes again and the host hears of it.
    world.facade->onAvailable(&world.host);
    world.client->subscribeTrafficUpdate();
    ASSERT_TRUE(world.host.waitFor("subscribeTrafficUpdate"));
}

// The host is subscribed once for all subscribers of an attribute and unsubscribed when the
// last one leaves; every value goes to every subscriber; a value that arrives while nobody is
// subscribed is kept but not pushed, also not to a later subscriber.
TEST(VicsOnHorizonFacade, OneHostSubscriptionServesEverySubscriber) {
    World world;
    ASSERT_TRUE(world.available());
    Listener* host = world.host.listener();
    host->onErrorInformation(9);
    EXPECT_EQ(9, world.facade->lastErrorInformation().errorCode);

    auto second = world.provider->createClient();
    fake::VicsOnHorizonRecordingListener secondListener;
    second->addListener(&secondListener);
    world.client->subscribeErrorInformation();
    second->subscribeErrorInformation();
    world.settleAll();
    EXPECT_EQ(std::vector<std::string>{"subscribeErrorInformation"}, world.host.names());
    EXPECT_TRUE(world.listener.events("onErrorInformation").empty());

    host->onErrorInformation(5);
    ASSERT_TRUE(world.listener.waitFor("onErrorInformation"));
    ASSERT_TRUE(secondListener.waitFor("onErrorInformation"));
    EXPECT_EQ("errorCode=5", world.listener.events("onErrorInformation").at(0).arguments);
    EXPECT_EQ("errorCode=5", secondListener.events("onErrorInformation").at(0).arguments);

    // The host ending its own subscription changes nothing for the subscribers.
    host->onErrorInformationError();
    world.client->unsubscribeErrorInformation();
    world.settleAll();
    EXPECT_EQ(std::vector<std::string>{"subscribeErrorInformation"}, world.host.names());
    second->unsubscribeErrorInformation();
    ASSERT_TRUE(world.host.waitFor("unsubscribeErrorInformation"));
    world.settleAll();
    EXPECT_EQ((std::vector<std::string>{"subscribeErrorInformation", "unsubscribeErrorInformation"}),
              world.host.names());
    EXPECT_TRUE(world.listener.events("onErrorInformationError").empty());
    second->reset();
}

// However the host goes away, nobody is left waiting: pending calls are answered as not
// processed, every subscription of both attributes is cancelled after the host was told to
// unsubscribe, in declaration order, and later calls are not processed.
TEST(VicsOnHorizonFacade, WhenTheHostGoesAwayNobodyIsLeftWaiting) {
    for (const auto& way : qz::iface::adaptor::fcallcpp::testing::facadeLeavings<World>()) {
        SCOPED_TRACE(way.name);
        World world;
        ASSERT_TRUE(world.available());
        world.client->subscribeTrafficUpdate();
        world.client->subscribeErrorInformation();
        world.client->ClientRegister(token(1));
        world.client->GetLinkTraffic({1, 2}, token(2));
        ASSERT_TRUE(world.host.waitFor("GetLinkTraffic"));
        Listener* host = world.host.listener();
        const void* oldToken = world.host.events("ClientRegister").at(0).token;
        world.host.clear();

        way.leave(world);
        ASSERT_TRUE(world.listener.waitFor("onUnavailable"));
        EXPECT_EQ((std::vector<std::string>{"unsubscribeTrafficUpdate", "unsubscribeErrorInformation"}),
                  world.host.names());
        EXPECT_EQ(way.removed, world.host.removed());
        ASSERT_TRUE(world.listener.waitFor("onClientRegisterNotProcessed"));
        ASSERT_TRUE(world.listener.waitFor("onGetLinkTrafficNotProcessed"));
        ASSERT_TRUE(world.listener.waitFor("onTrafficUpdateError"));
        ASSERT_TRUE(world.listener.waitFor("onErrorInformationError"));
        EXPECT_EQ(0u, world.facade->pendingCalls());

        // A late answer of the old call reaches nobody; new calls are not processed.
        host->onClientRegister(const_cast<void*>(oldToken), 8);
        world.client->ClientRegister(token(3));
        ASSERT_TRUE(world.listener.waitFor("onClientRegisterNotProcessed", 2));
        world.settleAll();
        EXPECT_TRUE(world.listener.events("onClientRegister").empty());
        EXPECT_EQ(token(3), world.listener.events("onClientRegisterNotProcessed").at(1).token);
        EXPECT_EQ(std::vector<std::string>{}, names(world.host.events("ClientRegister")));
    }
}

// A host that reports availability from inside addListener and unavailability from inside
// removeListener (both run under the facade mutex) does not block the facade.
class EagerHost : public fake::VicsOnHorizonFakeHost {
public:
    bool addListener(IListener* listener) override {
        const bool added = add(listener);
        listener->onAvailable(this);
        return added;
    }
    bool removeListener(IListener* listener) override {
        listener->onUnavailable(this);
        return remove(listener);
    }
};

TEST(VicsOnHorizonFacade, AvailabilityReportedFromInsideTheListenerCalls) {
    qz::iface::adaptor::fcallcpp::testing::FacadeWorld<
        Facade, Provider, EagerHost, fake::VicsOnHorizonRecordingListener>
        world;
    ASSERT_TRUE(world.listener.waitFor("onAvailable"));
    EXPECT_TRUE(world.facade->isAvailable());
    world.client->subscribeErrorInformation();
    world.client->ClientRegister(token(1));
    ASSERT_TRUE(world.host.waitFor("ClientRegister"));
    EXPECT_TRUE(world.facade->attachImplementation(nullptr));
    ASSERT_TRUE(world.listener.waitFor("onClientRegisterNotProcessed"));
    ASSERT_TRUE(world.listener.waitFor("onErrorInformationError"));
    EXPECT_EQ((std::vector<std::string>{"subscribeErrorInformation", "ClientRegister",
                                        "unsubscribeErrorInformation"}),
              world.host.names());
}

// A sign-out of a subscription the facade does not hold: while the host is available it is not
// closed, and the host (whose list is empty) is still told to unsubscribe; while unavailable it
// is closed and the host hears nothing.
TEST(VicsOnHorizonFacade, ASignOutOfAnUnknownSubscription) {
    struct Case {
        bool available;
        bool closed;
        std::vector<std::string> host;
    };
    const Case cases[] = {{true, false, {"unsubscribeErrorInformation"}}, {false, true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        World world;
        if (c.available) {
            ASSERT_TRUE(world.available());
        }
        qz::iface::mgr::com::quellor::navigation::VicsOnHorizon::ErrorInformationRecord unknown;
        world.facade->signOutErrorInformation(&unknown);
        EXPECT_EQ(c.closed, unknown.m_Closed);
        EXPECT_EQ(c.host, world.host.names());
    }
}

TEST(VicsOnHorizonFacade, DestroyingTheFacadeAnswersWhatIsPending) {
    World world;
    ASSERT_TRUE(world.available());
    world.client->GetTrafficInformation(4, token(4));
    ASSERT_TRUE(world.host.waitFor("GetTrafficInformation"));
    world.facade.reset();
    ASSERT_TRUE(world.listener.waitFor("onGetTrafficInformationNotProcessed"));
    EXPECT_EQ(token(4), world.listener.events("onGetTrafficInformationNotProcessed").at(0).token);
    EXPECT_EQ(1, world.host.removed());
}

// One host at a time: a second one is refused until the first was handed back.
TEST(VicsOnHorizonFacade, ASecondHostIsRefusedUntilTheFirstIsDetached) {
    World world;
    fake::VicsOnHorizonFakeHost other;
    EXPECT_FALSE(world.facade->attachImplementation(&other));
    EXPECT_EQ(0, other.added());
    EXPECT_EQ(&world.host, world.facade->getImplementation());
    EXPECT_TRUE(world.facade->attachImplementation(nullptr));
    EXPECT_TRUE(world.facade->attachImplementation(nullptr));
    EXPECT_TRUE(world.facade->attachImplementation(&other));
    EXPECT_EQ(1, other.added());
    // Reports of the host no longer attached do not count.
    world.facade->onAvailable(&world.host);
    EXPECT_FALSE(world.facade->isAvailable());
    world.facade->onAvailable(&other);
    EXPECT_TRUE(world.facade->isAvailable());
    EXPECT_TRUE(world.facade->attachImplementation(nullptr));
}

TEST(VicsOnHorizonFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<World, fake::VicsOnHorizonWiring>();
}

TEST(VicsOnHorizonFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<World, fake::VicsOnHorizonWiring>();
}

}  // namespace
