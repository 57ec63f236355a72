/*
 * Tests how proxies report availability, change masters and post work to the agent of their
 * target. The fixture runs two agents, owner for the callbacks and provider for the target, and
 * gathers the notices in a journal. Notices arrive on another thread, so a test calls settle()
 * before it reads the journal; without that, an empty journal would prove nothing. Later tests
 * cover the lifetime of a master, the single resolution of a lazy agent and posting without a
 * binding.
 */
#include "comm/DynamicProxy.h"
#include "comm/LocalProxy.h"
#include "comm/SimpleDynamicProxyMaster.h"

#include "../../core/tests/AgentTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qz {
namespace comm {
namespace {

using core::Agent;
using core::AutoPtr;
using core::testsupport::Journal;
using core::testsupport::makeAgent;

struct IFoo {
    virtual ~IFoo() = default;
    virtual int value() = 0;
};

struct Foo : IFoo {
    int value() override { return 42; }
};

// A started and released agent that stops when the fixture ends.
class Proxies : public testing::Test {
protected:
    Proxies() : owner(makeAgent()), provider(makeAgent()) {
        for (Agent* a : {&owner, &provider}) {
            a->getImplementation()->start(a == &owner ? "owner" : "provider");
            a->getImplementation()->releaseStartup();
        }
    }
    ~Proxies() override {
        for (Agent* a : {&owner, &provider}) a->getImplementation()->stop();
        // Both agents are joined before the members go, because callbacks still running on them
        // write to journal.
        for (Agent* a : {&owner, &provider}) a->getImplementation()->join();
    }

    // The pointer gets no memory control: foo is a member of the fixture and must not be freed
    // through it.
    LocalProxy<IFoo> binding() { return LocalProxy<IFoo>(provider, AutoPtr<IFoo>(&foo, nullptr)); }

    // Records each notice with the name of the thread it ran on.
    AvailabilityCallback recorder(const std::string& who) {
        // who is copied because the callback outlives this call; journal is reached through this,
        // so the callback may not outlive the fixture.
        return [this, who](bool available) {
            std::string thread;
            core::thread::currentThreadName(thread);
            journal.add(who + ":" + (available ? "true" : "false") + "@" + thread);
        };
    }

    // Waits until everything posted to the owner so far has run.
    void settle() {
        // The marker runs after everything posted earlier only if the owner runs its work in
        // order. The wait also keeps done alive until the marker has set it.
        core::testsupport::Event done;
        core::exec::Procedure marker([&done](bool) { done.set(); });
        ASSERT_TRUE(owner.post(marker));
        ASSERT_TRUE(done.wait());
    }

    Foo foo;
    Journal journal;
    Agent owner, provider;
};

TEST_F(Proxies, AvailableMeansBoundAndMasterAvailable) {
    SimpleDynamicProxyMaster master;
    DynamicProxy<IFoo> unbound;
    DynamicProxy<IFoo> plain(binding());
    DynamicProxy<IFoo> mastered(binding(), &master);
    DynamicProxy<IFoo> unboundWithMaster(LocalProxy<IFoo>(), &master);
    EXPECT_FALSE(unbound.isAvailable());
    EXPECT_TRUE(plain.isAvailable());
    EXPECT_FALSE(mastered.isAvailable());
    master.setAvailable(true);
    EXPECT_TRUE(mastered.isAvailable());
    // An available master is not enough: this proxy has no target, so it stays unavailable.
    EXPECT_FALSE(unboundWithMaster.isAvailable());
    EXPECT_EQ(42, mastered.getTarget()->value());
}

TEST_F(Proxies, CallbackOnAnUnboundProxyIsRefusedAndNeverRuns) {
    SimpleDynamicProxyMaster master;
    master.setAvailable(true);
    DynamicProxy<IFoo> unbound;
    DynamicProxy<IFoo> unboundWithMaster(LocalProxy<IFoo>(), &master);
    EXPECT_FALSE(unbound.setAvailabilityCallback(recorder("a"), owner));
    EXPECT_FALSE(unboundWithMaster.setAvailabilityCallback(recorder("b"), owner));
    // These two changes would reach the journal if the refused callback had been registered after
    // all.
    master.setAvailable(false);
    master.setAvailable(true);
    settle();
    EXPECT_TRUE(journal.entries().empty());
}

TEST_F(Proxies, BoundProxyWithoutMasterIsToldTrueOnceOnTheOwnersAgent) {
    DynamicProxy<IFoo> plain(binding());
    EXPECT_TRUE(plain.setAvailabilityCallback(recorder("plain"), owner));
    // An Agent() has no implementation that could run the callback, so the registration is refused
    // and adds no notice.
    EXPECT_FALSE(plain.setAvailabilityCallback(recorder("nowhere"), Agent()));
    settle();
    EXPECT_EQ((std::vector<std::string>{"plain:true@owner"}), journal.entries());
}

TEST_F(Proxies, MasterPostsEveryChangeInOrderAndRepeatsNothing) {
    SimpleDynamicProxyMaster master;
    DynamicProxy<IFoo> early(binding(), &master);
    ASSERT_TRUE(early.setAvailabilityCallback(recorder("early"), owner));  // unavailable: nothing yet
    master.setAvailable(true);
    master.setAvailable(true);  // no change, no notice
    // late joins while the master is available, so its first notice comes from the registration
    // and not from a change.
    DynamicProxy<IFoo> late(binding(), &master);
    ASSERT_TRUE(late.setAvailabilityCallback(recorder("late"), owner));  // available: true at once
    master.setAvailable(false);
    master.setAvailable(true);
    settle();
    // Each proxy sees its changes in order; the order between proxies is the master's map order.
    const auto of = [&](const std::string& name) {
        // The colon is part of the compared prefix, so a name that merely begins with the wanted
        // one does not match.
        std::vector<std::string> seen;
        for (const std::string& entry : journal.entries())
            if (entry.compare(0, name.size() + 1, name + ":") == 0) seen.push_back(entry);
        return seen;
    };
    // Three notices for each proxy: early gets true, false, true from the changes; late gets true
    // on registration, then false and true.
    EXPECT_EQ(6u, journal.entries().size());
    EXPECT_EQ((std::vector<std::string>{"early:true@owner", "early:false@owner", "early:true@owner"}),
              of("early"));
    EXPECT_EQ((std::vector<std::string>{"late:true@owner", "late:false@owner", "late:true@owner"}),
              of("late"));
}

TEST_F(Proxies, ClearedOrDestroyedProxiesAreNoLongerTold) {
    SimpleDynamicProxyMaster master;
    DynamicProxy<IFoo> cleared(binding(), &master);
    ASSERT_TRUE(cleared.setAvailabilityCallback(recorder("cleared"), owner));
    {
        DynamicProxy<IFoo> gone(binding(), &master);
        ASSERT_TRUE(gone.setAvailabilityCallback(recorder("gone"), owner));
        EXPECT_EQ(2u, master.attachedCount());
    }
    // The destructor of gone has detached it. cleared stays attached when its callback is dropped
    // below, since clearing empties the entry but does not erase it.
    EXPECT_EQ(1u, master.attachedCount());
    EXPECT_TRUE(cleared.clearAvailabilityCallback());
    master.setAvailable(true);
    settle();
    EXPECT_TRUE(journal.entries().empty());
}

TEST_F(Proxies, CopiesAttachToTheSameMasterAndAssignmentMovesTheAttachment) {
    SimpleDynamicProxyMaster first, second;
    DynamicProxy<IFoo> a(binding(), &first);
    DynamicProxy<IFoo> b(binding(), &second);
    ASSERT_TRUE(b.setAvailabilityCallback(recorder("b"), owner));
    // The copy attaches itself, so the first master now counts a and copy. When b is assigned
    // below, the count goes to 3 and that of the second master to 0.
    DynamicProxy<IFoo> copy(a);
    EXPECT_EQ(&first, copy.getMaster());
    EXPECT_EQ(2u, first.attachedCount());

    EXPECT_TRUE(copy == a);
    EXPECT_TRUE(b != a);
    b = a;  // leaves the second master for the first, without its callback
    EXPECT_EQ(&first, b.getMaster());
    EXPECT_TRUE(b == a);
    EXPECT_EQ(0u, second.attachedCount());
    EXPECT_EQ(3u, first.attachedCount());
    // Assigning from a proxy of the same master drops the callback too.
    ASSERT_TRUE(copy.setAvailabilityCallback(recorder("copy"), owner));
    copy = a;
    first.setAvailable(true);
    // The second master changes too, to show that the callback b had there was not left behind.
    second.setAvailable(true);
    settle();
    EXPECT_TRUE(journal.entries().empty());
}

TEST_F(Proxies, MasterDestroyedFirstLeavesItsProxiesMasterlessAndUnbound) {
    auto master = std::make_unique<SimpleDynamicProxyMaster>();
    auto proxy = std::make_unique<DynamicProxy<IFoo>>(binding(), master.get());
    // The master's destructor calls reset() on each attached proxy, which the two checks below
    // observe.
    master.reset();
    EXPECT_EQ(nullptr, proxy->getMaster());
    EXPECT_FALSE(proxy->isBound());
    proxy.reset();  // must not touch the dead master
}

// An agent resolver that counts how often it is asked.
std::atomic<int> g_Resolutions{0};
Agent resolveCounting(void* context) {
    ++g_Resolutions;
    return *static_cast<Agent*>(context);
}

TEST_F(Proxies, LazyAgentResolverIsAskedOnceEvenByConcurrentFirstPosts) {
    // The counter is global and keeps its value between tests, so it starts from zero here.
    g_Resolutions = 0;
    DynamicProxy<IFoo> proxy(LocalProxy<IFoo>(AutoPtr<IFoo>(&foo, nullptr), &resolveCounting, &provider));
    EXPECT_EQ(0, g_Resolutions);
    std::atomic<int> ran{0};
    std::vector<std::thread> callers;
    // Copied before any resolution, so the eight threads compete for the first one on this object.
    const DynamicProxy<IFoo> shared(proxy);
    for (int t = 0; t < 8; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                core::exec::Procedure p([&ran](bool run) {
                    if (run) ++ran;
                });
                EXPECT_TRUE(shared.post(p));
            }
        });
    for (auto& t : callers) t.join();
    EXPECT_EQ(1, g_Resolutions);
    EXPECT_TRUE(shared.resolveAgent() == provider);
    // Copies made after resolution keep the agent.
    DynamicProxy<IFoo> later(shared);
    EXPECT_TRUE(later.resolveAgent() == provider);
    EXPECT_EQ(1, g_Resolutions);
    // Stopping and joining lets the queued procedures finish before ran is compared: 8 threads
    // with 50 posts each give 400, all called with run true. The fixture stops and joins the
    // provider again, so both calls must bear repetition.
    provider.getImplementation()->stop();
    provider.getImplementation()->join();
    EXPECT_EQ(400, ran);
}

TEST_F(Proxies, PostRunsOnTheProvidersAgentAndNeedsABinding) {
    DynamicProxy<IFoo> proxy(binding());
    core::testsupport::Event done;
    std::string thread;
    core::exec::Procedure call([&](bool run) {
        core::thread::currentThreadName(thread);
        // Set last, so that the name is complete when the waiting test reads it.
        done.set();
    });
    ASSERT_TRUE(proxy.post(call));
    ASSERT_TRUE(done.wait());
    EXPECT_EQ("provider", thread);

    DynamicProxy<IFoo> unbound;
    core::exec::Procedure refused([](bool) {});
    EXPECT_FALSE(unbound.post(refused));
    EXPECT_TRUE(static_cast<bool>(refused));  // still the caller's
    EXPECT_FALSE(unbound.resolveAgent().isAvailable());
}

}  // namespace
}  // namespace comm
}  // namespace qz
