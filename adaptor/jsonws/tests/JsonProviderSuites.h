#pragma once

// The generic tests of an interface's JSON provider against the recording fake of its
// manager-side interface, over the generated wiring table: the name table, every operation
// read from a request, and every attribute's one local subscription, its placeholder and its
// values. One line instantiates them for an interface, at file scope:
//
//     QZ_JSON_PROVIDER_TESTS(navigation, DestinationMemory);
//
// Include it in one source of a test binary only (it defines the tests).

#include "ProviderWorld.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {

template <class P, class S, class W>
struct JsonProviderKind {
    using Provider = P;
    using Server = S;
    using Wiring = W;
    using World = ProviderWorld<P, S>;
    using Mgr = typename P::Interface;
    static const char* caseName() { return "JsonProvider"; }
};

template <class Kind>
class JsonProvider : public ::testing::Test {};
TYPED_TEST_SUITE_P(JsonProvider);

TYPED_TEST_P(JsonProvider, NameTableHoldsEveryOperationAndAttribute) {
    using Mgr = typename TypeParam::Mgr;
    typename TypeParam::World world;
    world.template expectNameTable<typename TypeParam::Wiring>(
        static_cast<std::size_t>(Mgr::OPERATION_COUNT),
        static_cast<std::size_t>(Mgr::ATTRIBUTE_COUNT));
    EXPECT_EQ(std::string(TypeParam::Provider::INTERFACE_NAME), world.provider->getInterface());
}

// Every operation without argument fields reaches its own slot with "args" {} and is answered
// with its token; the others refuse {} as not readable and issue nothing.
TYPED_TEST_P(JsonProvider, EachOperationReachesItsSlotOrRefusesAnEmptyObject) {
    using World = typename TypeParam::World;
    World world;
    world.server.setAutoAnswer(1);
    auto queue = world.open();
    for (const auto& c : TypeParam::Wiring::operations()) {
        SCOPED_TRACE(c.name);
        world.server.clearEvents();
        world.receive(queue, world.request(c.name, ",\"args\":{},\"token\":7"));
        const std::vector<std::string> replies = World::taken(queue);
        ASSERT_EQ(1u, replies.size());
        const Json::Value reply = parseReply(replies[0]);
        EXPECT_EQ(7, reply["token"].asInt());
        const auto events = world.server.events();
        if (reply["type"].asString() == "result") {
            ASSERT_EQ(1u, events.size());
            EXPECT_EQ(c.index, events[0].index);
        } else {
            EXPECT_EQ("InvalidArguments", reply["builtinError"].asString());
            EXPECT_TRUE(events.empty());
        }
    }
}

// A request refused as unreadable ("args" an array, which no operation reads) has its one
// answer; the processor reports it not handled, so that the dispatcher logs the failure, except
// for the interfaces that count that answer as the request's outcome.
TYPED_TEST_P(JsonProvider, ARefusedRequestIsHandledOnlyWhereTheInterfaceCountsItSo) {
    using World = typename TypeParam::World;
    const std::string interface = TypeParam::Provider::INTERFACE_NAME;
    const bool handled = interface == "com.quellor.navigation.POI" ||
                         interface == "com.quellor.navigation.EvCsPPoi" ||
                         interface == "com.quellor.navigation.Position";
    const auto& operations = TypeParam::Wiring::operations();
    if (operations.empty()) return;  // an interface of attributes alone
    World world;
    auto queue = world.open();
    world.receive(queue, world.request(operations.front().name, ",\"args\":[],\"token\":3"));
    const std::vector<std::string> replies = World::taken(queue);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ("InvalidArguments", parseReply(replies[0])["builtinError"].asString());
    for (const auto& c : operations) {
        SCOPED_TRACE(c.name);
        bool reported = !handled;
        world.runner.run([&] {
            reported = world.provider->handleRequest(c.name, Json::Value(Json::arrayValue),
                                                     Json::Value(4), 999);
        });
        EXPECT_EQ(handled, reported);
    }
}

// Without the interface behind it (a framework interface without its peer) the availability is
// checked first: every request, registration and unregistration is answered NotProcessed
// "server not connected", an unknown name or unreadable arguments alike, requests with their
// token.
TYPED_TEST_P(JsonProvider, WithoutTheInterfaceEveryMessageIsNotConnected) {
    using World = typename TypeParam::World;
    World world;
    world.master.setAvailable(false);
    world.settle();
    world.server.clearEvents();  // the subscriptions made while it was there
    auto queue = world.open();
    const auto notConnected = [&](const std::string& text, int token) {
        SCOPED_TRACE(text);
        world.receive(queue, text);
        const std::vector<std::string> replies = World::taken(queue);
        ASSERT_EQ(1u, replies.size());
        const Json::Value reply = parseReply(replies[0]);
        EXPECT_EQ("NotProcessed", reply["builtinError"].asString());
        EXPECT_EQ("server not connected", reply["description"].asString());
        if (token != 0) {
            EXPECT_EQ(token, reply["token"].asInt());
        }
    };
    notConnected(world.request("NoSuchOperation", ",\"args\":{},\"token\":1"), 1);
    notConnected(world.registration("NoSuchAttribute", false), 0);
    notConnected(world.unregistration("NoSuchAttribute"), 0);
    for (const auto& c : TypeParam::Wiring::operations()) {
        // A number is no argument record of any operation.
        notConnected(world.request(c.name, ",\"args\":5,\"token\":2"), 2);
        notConnected(world.request(c.name, ",\"args\":{},\"token\":3"), 3);
    }
    for (const auto& c : TypeParam::Wiring::attributes()) {
        notConnected(world.registration(c.name, true), 0);
        notConnected(world.unregistration(c.name), 0);
    }
    EXPECT_TRUE(world.server.events().empty());
}

// Every attribute is subscribed once as soon as the interface is there, before any peer
// registers, and stays subscribed once however often the interface goes and comes back.
TYPED_TEST_P(JsonProvider, EveryAttributeKeepsOneSubscriptionWhileTheInterfaceComesAndGoes) {
    typename TypeParam::World world;
    for (const auto& c : TypeParam::Wiring::attributes())
        EXPECT_EQ(1u, c.subscribers(world.server)) << c.name;
    for (int round = 0; round < 2; ++round) {
        world.master.setAvailable(false);
        world.settle();
        world.master.setAvailable(true);
        world.settle();
    }
    for (const auto& c : TypeParam::Wiring::attributes())
        EXPECT_EQ(1u, c.subscribers(world.server)) << c.name;
}

// A forced registration before any value gets the attribute's placeholder, flagged invalid;
// the server's first value follows as a valid signal of that attribute.
TYPED_TEST_P(JsonProvider, EveryForcedRegistrationGetsThePlaceholderThenTheValue) {
    using World = typename TypeParam::World;
    World world;
    auto queue = world.open();
    for (const auto& c : TypeParam::Wiring::attributes()) {
        SCOPED_TRACE(c.name);
        const std::string signal = std::string(TypeParam::Provider::INTERFACE_NAME) + "." + c.name;
        world.receive(queue, world.registration(c.name, true));
        std::vector<std::string> got = World::taken(queue);
        ASSERT_EQ(1u, got.size());
        Json::Value placeholder = parseReply(got[0]);
        EXPECT_EQ("signal", placeholder["type"].asString());
        EXPECT_EQ(signal, placeholder["signal"].asString());
        EXPECT_TRUE(placeholder["invalid"].asBool());
        // A status without fields is a signal without "args".
        const bool fieldless = c.valueArguments.empty();
        if (fieldless) {
            EXPECT_TRUE(placeholder["args"].isNull());
        } else {
            EXPECT_TRUE(placeholder["args"].isObject());
        }

        c.push(world.server);
        world.settle();
        got = World::taken(queue);
        ASSERT_EQ(1u, got.size());
        const Json::Value value = parseReply(got[0]);
        EXPECT_EQ(signal, value["signal"].asString());
        EXPECT_FALSE(value.isMember("invalid"));
        if (fieldless) {
            EXPECT_TRUE(value["args"].isNull());
        } else {
            EXPECT_TRUE(value["args"].isObject());
        }
    }
}

// A value is written once for all its registered connections: each of them gets it once, the
// very same text, and a connection not registered gets nothing. A forced registration after
// the value gets that text too (the last value, not the placeholder); a connection that
// signed out gets no more.
TYPED_TEST_P(JsonProvider, EachRegisteredConnectionGetsEveryValueOnceAndTheSameText) {
    using World = typename TypeParam::World;
    World world;
    auto plain = world.open();
    auto forced = world.open();
    auto bystander = world.open();
    auto late = world.open();
    for (const auto& c : TypeParam::Wiring::attributes()) {
        SCOPED_TRACE(c.name);
        world.receive(plain, world.registration(c.name, false));
        world.receive(forced, world.registration(c.name, true));
        ASSERT_EQ(1u, forced->sent().size());  // the placeholder
        forced->clear();
        EXPECT_TRUE(plain->sent().empty());

        c.push(world.server);
        world.settle();
        const std::vector<std::string> value = plain->sent();
        ASSERT_EQ(1u, value.size());
        EXPECT_EQ(value, forced->sent());
        EXPECT_TRUE(bystander->sent().empty());
        EXPECT_FALSE(parseReply(value[0]).isMember("invalid"));

        world.receive(late, world.registration(c.name, true));
        EXPECT_EQ(value, late->sent());

        world.receive(plain, world.unregistration(c.name));
        plain->clear();
        forced->clear();
        late->clear();
        c.push(world.server);
        world.settle();
        EXPECT_TRUE(plain->sent().empty());
        EXPECT_EQ(1u, forced->sent().size());
        EXPECT_EQ(forced->sent(), late->sent());
        forced->clear();
        late->clear();
    }
}

REGISTER_TYPED_TEST_SUITE_P(JsonProvider, NameTableHoldsEveryOperationAndAttribute,
                            EachOperationReachesItsSlotOrRefusesAnEmptyObject,
                            ARefusedRequestIsHandledOnlyWhereTheInterfaceCountsItSo,
                            WithoutTheInterfaceEveryMessageIsNotConnected,
                            EveryAttributeKeepsOneSubscriptionWhileTheInterfaceComesAndGoes,
                            EveryForcedRegistrationGetsThePlaceholderThenTheValue,
                            EachRegisteredConnectionGetsEveryValueOnceAndTheSameText);

}  // namespace qz::iface::adaptor::jsonws::test

// The JSON provider suite for the interface <Interface> of module com.quellor.<module>, from its
// generated provider and testing header.
#define QZ_JSON_PROVIDER_TESTS(module, Interface)                                                \
    namespace qz::iface::adaptor::jsonws::test {                                                 \
    using Interface##JsonProvider =                                                              \
        JsonProviderKind<::qz::iface::adaptor::jsonws::com::quellor::module::Interface##Provider, \
                         ::qz::iface::testing::com::quellor::module::Interface##FakeServer,      \
                         ::qz::iface::testing::com::quellor::module::Interface##Wiring>;         \
    INSTANTIATE_TYPED_TEST_SUITE_P(Interface, JsonProvider, Interface##JsonProvider,             \
                                   ::qztest::TypeName);                                          \
    }                                                                                            \
    static_assert(true, "")
