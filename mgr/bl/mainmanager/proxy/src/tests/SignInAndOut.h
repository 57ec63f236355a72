#pragma once

// What every proxy test checks of a subscription that passes the proxy in any state.

#include "fcallcpp/testing/FakeServer.h"

#include <gtest/gtest.h>

// A subscription of the client to the attribute reaches the controller's fake as its first
// event, a sign-in, and its end as the second, a sign-out.
template <class Attribute, class Client, class Server>
void expectSignInAndOut(const Attribute& attribute, Client& client, Server& server) {
    using EventKind = qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;
    attribute.subscribe(client);
    ASSERT_TRUE(server.waitForEvents(1));
    EXPECT_EQ(EventKind::SIGN_IN, server.events()[0].kind);
    attribute.unsubscribe(client);
    ASSERT_TRUE(server.waitForEvents(2));
    EXPECT_EQ(EventKind::SIGN_OUT, server.events()[1].kind);
}
