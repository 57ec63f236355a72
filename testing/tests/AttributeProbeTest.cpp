#include "qztest/AttributeProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using Record = kestrin::spoc::attribute<Names>;

}  // namespace

// What a test holds of the values (the list, a value, a loop over a member of the last value)
// stays as it was while more values arrive on another thread and after clear().
TEST(AttributeProbe, ValuesHeldStayAsTheyWereWhileMoreArrive) {
    qztest::AttributeProbe<Record> probe;
    probe.record.push(Names{"a", "b"});
    const std::vector<Names>& first = probe.values();
    const std::string& b = probe.values().back().at(1);
    EXPECT_EQ(&first, &probe.values());  // nothing new: the same list

    std::thread pusher([&] {
        for (int i = 0; i < 200; ++i) probe.record.push(Names{std::to_string(i)});
    });
    std::size_t seen = 0;
    while (seen < 201) {
        const std::size_t now = probe.values().size();
        EXPECT_LE(seen, now);
        seen = now;
    }
    pusher.join();

    EXPECT_EQ((std::vector<Names>{{"a", "b"}}), first);
    EXPECT_EQ("b", b);
    Names last;
    for (const std::string& name : probe.values().back()) last.push_back(name);
    EXPECT_EQ(Names{"199"}, last);

    const std::vector<Names>& all = probe.values();
    probe.clear();
    EXPECT_TRUE(probe.values().empty());
    EXPECT_EQ(201u, all.size());
    EXPECT_EQ(0, probe.ends());
    probe.record.cancel();
    EXPECT_TRUE(probe.ended());
}
