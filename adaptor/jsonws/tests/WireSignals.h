#pragma once

// Attribute signals on the whole road in the wire tests: one value pushed by the manager side
// and the signal a registered connection is sent for it.

#include "ProviderWorld.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

namespace qz::iface::adaptor::jsonws::test {

// Pushes one value of the attribute to a registered connection of a fresh World; the "args" of
// its signal, which must be named `prefix` followed by the attribute's name.
template <class World, class Attribute>
Json::Value pushedSignalArgs(const std::string& prefix,
                             const typename Attribute::Record::status_type& value) {
    World world;
    auto queue = world.open();
    world.receive(queue, world.registration(Attribute::NAME, false));
    world.server.template push<Attribute>(value);
    world.settle();
    const auto replies = World::taken(queue);
    if (replies.size() != 1) return Json::Value("no single signal");
    const Json::Value signal = parseReply(replies[0]);
    EXPECT_EQ(prefix + Attribute::NAME, signal["signal"].asString());
    return signal["args"];
}

}  // namespace qz::iface::adaptor::jsonws::test
