/*
 * Runs the timer manager against live agents: one serves the manager, the other a subscriber.
 * Subscriptions go through the proxy that publish() takes from the manager, while some tests hand
 * a record straight to signIn() and signOut() to watch its routine directly. A test waits for a
 * condition first and then sleeps for a few periods, so that a push too many would have time to
 * show up. The counting model tells whether subscriptions were released, and the log recorder what
 * was reported.
 */
#include "timer/TimerManagerLinux.h"

#include "ManagerTestSupport.h"

#include "application/DeployInfo.h"
#include "application/IManagerFactory.h"
#include "comm/Callback.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using qz::iface::mgr::system::timer::TimerArgument;
using qz::iface::mgr::system::timer::TimerMgr;
using qz::iface::mgr::system::timer::TimerStatus;
using qz::mgr::system::timer::TimerManagerLinux;
using qztest::waitUntil;
using Clock = std::chrono::steady_clock;

// A subscriber on its own agent that notes when each expiry arrived.
class Subscriber : public qz::comm::Callback<Subscriber, qz::app::manager::Common> {
public:
    Subscriber(qz::core::memory::Model* model, const qz::core::Agent& agent) : Callback(model, agent) {}

    // Runs on the subscriber's agent while the test thread polls the list, hence the lock shared
    // with expiries().
    void onStatus(Subscription<TimerMgr::TimerAttribute>&, const TimerStatus&) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Expiries.push_back(Clock::now());
    }
    // Counts timers ended from the manager's side; the subscriber's own sign-out is expected to
    // leave this at zero.
    void onCancel(Subscription<TimerMgr::TimerAttribute>&) { ++m_Cancels; }

    // Hands out a copy, so the caller can read it after the lock is gone while further expiries
    // are appended.
    std::vector<Clock::time_point> expiries() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Expiries;
    }
    std::size_t count() { return expiries().size(); }
    std::atomic<int> m_Cancels{0};

private:
    std::mutex m_Mutex;
    std::vector<Clock::time_point> m_Expiries;
};

// A record signed in by hand: its routine counts pushes and notes the closing call.
struct HandRecord {
    // The routine captures nothing, so its counters have to be static. The constructor zeroes
    // pushes and ends, which means one HandRecord at a time can be counted.
    static std::atomic<int> pushes;
    static std::atomic<int> ends;
    // Not touched by the constructor, so a test may set it before making its record; the fixture
    // puts it back to 0 for the next test.
    static std::atomic<int> blockFirstMs;
    TimerMgr::TimerRecord record;
    explicit HandRecord(TimerArgument argument) {
        pushes = 0;
        ends = 0;
        record.m_Argument = argument;
        // A null status is the closing call. It comes after a sign-out as well as after a refused
        // sign-in, so ends counts both.
        record.m_Routine = [](TimerMgr::TimerRecord&, const TimerStatus* value) {
            if (!value) {
                ++ends;
                return;
            }
            // The post-increment lets just the first push sleep, and pushes already reads 1 while
            // it does.
            if (pushes++ == 0 && blockFirstMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(blockFirstMs.load()));
        };
    }
};
std::atomic<int> HandRecord::pushes{0};
std::atomic<int> HandRecord::ends{0};
std::atomic<int> HandRecord::blockFirstMs{0};

// Gives each test fresh agents and an unconnected manager. The test then picks its starting point:
// setUp() for a running loop, or publish() alone for a manager without one.
class Timers : public testing::Test {
protected:
    Timers() : m_Recorder(qztest::LogRecorder::install()) {
        qztest::resetStartupGate();
        m_TimerAgent = qztest::startedAgent("timers");
        m_SubscriberAgent = qztest::startedAgent("subscriber");
        m_Manager = std::make_shared<qz::app::manager::TimerManagerInstance>(
            qz::core::ResourcesBinder(&m_Model, m_TimerAgent));
        m_Subscriber.reset(new Subscriber(&m_Model, m_SubscriberAgent));
        HandRecord::blockFirstMs = 0;
    }
    // Neither agent runs any more when the manager is released. Some tests have already stopped
    // the timer agent or reset the manager, so these steps may run a second time.
    ~Timers() override {
        qztest::stopAgent(m_SubscriberAgent);
        qztest::stopAgent(m_TimerAgent);
        m_Manager.reset();
    }

    // Connects (which sets the loop up) and publishes.
    void setUp() {
        // gtest does not call this, since its own hook is spelled SetUp(); a test that needs the
        // loop has to call it.
        qz::app::deploy::DeployInfo info;
        ASSERT_TRUE(m_Manager->connectResources(info));
        publish();
    }
    // Works without a connected manager too, which is how the tests obtain a proxy whose timers
    // cannot run. A second call replaces m_Proxy.
    void publish() {
        qz::app::manager::ConjunctionList resources;
        m_Manager->provideResources(resources);
        ASSERT_EQ(1u, resources.size());
        auto* conjunction =
            dynamic_cast<qz::app::manager::ProxyConjunction<TimerMgr>*>(resources[0].second.get());
        ASSERT_NE(nullptr, conjunction);
        m_Proxy = conjunction->getProxy();
    }
    // Needs publish() to have filled m_Proxy. A non-null result says nothing about the timer: a
    // refusal arrives later through onCancel().
    Subscriber::Subscription<TimerMgr::TimerAttribute>* subscribe(TimerArgument argument) {
        return m_Subscriber->makeSubscription<TimerMgr::TimerAttribute>(m_Proxy, argument);
    }

    // Members are destroyed in reverse order, so the model outlives the proxy, the subscriber and
    // the manager that use it, and the recorder goes last.
    std::shared_ptr<qztest::LogRecorder> m_Recorder;
    qztest::CountingModel m_Model;
    qz::core::Agent m_TimerAgent;
    qz::core::Agent m_SubscriberAgent;
    std::shared_ptr<TimerManagerLinux> m_Manager;
    std::unique_ptr<Subscriber> m_Subscriber;
    qz::comm::DynamicProxy<TimerMgr> m_Proxy;
};

TEST_F(Timers, ExpiriesFollowTheDelayAndThePeriod) {
    setUp();
    // Delay and period are in microseconds. With a period, a delay of zero or less makes the first
    // push wait one period: {-5, 20000} starts at 20 ms, whereas {40000, 10000} starts at 40 ms.
    // Without a period the timer fires once, and {0, 0} does so without waiting.
    struct Case {
        TimerArgument argument;
        std::size_t least;    // pushes to wait for
        bool once;            // and no more afterwards
        std::int64_t firstUs;  // the first push not before this
    } cases[] = {
        {{0, 0}, 1, true, 0},
        {{30000, 0}, 1, true, 30000},
        {{0, 20000}, 3, false, 20000},
        {{-5, 20000}, 3, false, 20000},
        {{40000, 10000}, 3, false, 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.argument.m_Delay) + "/" + std::to_string(c.argument.m_Period));
        // A new subscriber starts with an empty list, so counts from the previous case cannot
        // satisfy this one.
        m_Subscriber.reset(new Subscriber(&m_Model, m_SubscriberAgent));
        // Taken before the sign-in, so the measured time can exceed the timer's delay but not fall
        // short of it. Just the lower bound is checked, which keeps a slow machine from failing
        // the test.
        const auto begin = Clock::now();
        auto* subscription = subscribe(c.argument);
        ASSERT_NE(nullptr, subscription);
        ASSERT_TRUE(waitUntil([&] { return m_Subscriber->count() >= c.least; }));
        const auto first = m_Subscriber->expiries().front();
        EXPECT_GE(std::chrono::duration_cast<std::chrono::microseconds>(first - begin).count(), c.firstUs);
        if (c.once) {
            // Twice the longest one-shot delay of 30 ms. Settling the agent afterwards lets pushes
            // still queued there be counted.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            ASSERT_TRUE(qztest::settle(m_SubscriberAgent));
            EXPECT_EQ(1u, m_Subscriber->count()) << "a one-shot timer fires once";
        }
        // The subscription has to be closed before the next round replaces its subscriber.
        ASSERT_TRUE(subscription->signOut());
        ASSERT_TRUE(waitUntil([&] { return m_Model.live() == 0; })) << "the sign-out closed the subscription";
        EXPECT_EQ(0, m_Subscriber->m_Cancels.load());
    }
}

TEST_F(Timers, SignOutStopsTheTimer) {
    setUp();
    auto* subscription = subscribe({0, 10000});
    ASSERT_NE(nullptr, subscription);
    ASSERT_TRUE(waitUntil([&] { return m_Subscriber->count() >= 2; }));
    ASSERT_TRUE(subscription->signOut());
    ASSERT_TRUE(waitUntil([&] { return m_Model.live() == 0; }));
    // Read after the subscription was released, so a push still under way is not mistaken for a
    // late one. The 50 ms that follow would hold five periods.
    const std::size_t after = m_Subscriber->count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(qztest::settle(m_SubscriberAgent));
    EXPECT_EQ(after, m_Subscriber->count());
}

TEST_F(Timers, ASecondSignInOfTheSameRecordChangesNothing) {
    setUp();
    HandRecord hand({0, 10000});
    // Called directly on the test thread, without the proxy or a subscriber.
    m_Manager->signIn(TimerMgr::Registration<TimerMgr::TimerRecord>(&hand.record));
    m_Manager->signIn(TimerMgr::Registration<TimerMgr::TimerRecord>(&hand.record));
    ASSERT_TRUE(waitUntil([] { return HandRecord::pushes >= 2; }));
    // One sign-out answers both sign-ins: the closing call must come once and the pushes must
    // stop.
    m_Manager->signOut(&hand.record);
    ASSERT_TRUE(waitUntil([] { return HandRecord::ends == 1; }));
    EXPECT_TRUE(hand.record.m_Closed);
    const int after = HandRecord::pushes;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(after, HandRecord::pushes.load()) << "no second timer outlived the sign-out";
}

TEST_F(Timers, ExpiriesThatPileUpGiveOnePush) {
    setUp();
    // At a period of 10 ms, about 20 expiries pass while the first push sleeps.
    HandRecord::blockFirstMs = 200;
    HandRecord hand({0, 10000});
    m_Manager->signIn(TimerMgr::Registration<TimerMgr::TimerRecord>(&hand.record));
    ASSERT_TRUE(waitUntil([] { return HandRecord::pushes >= 2; }));
    // With merging the count is near 7: the blocked push, one for the expiries missed meanwhile,
    // and about five in these 50 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // One push per expiry would have given about 25 by now.
    EXPECT_LT(HandRecord::pushes.load(), 15);
    m_Manager->signOut(&hand.record);
    ASSERT_TRUE(waitUntil([] { return HandRecord::ends == 1; }));
}

TEST_F(Timers, ASubscriberIsToldWhenItsTimerCannotRun) {
    // Not set up: no loop, no timer.
    publish();
    // The subscription is made all the same; the refusal shows as a cancel.
    ASSERT_NE(nullptr, subscribe({10000, 0}));
    ASSERT_TRUE(waitUntil([&] { return m_Subscriber->m_Cancels == 1; }));

    setUp();
    // No descriptor left for the timer.
    const int lowest = ::open("/dev/null", O_RDONLY);
    // open() returns the lowest free number, so every number below it is in use. If it is 9, a
    // limit of 9 leaves no number for a new descriptor, while those already open go on working.
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &saved));
    // Just the soft limit is lowered, so the process may raise it again afterwards.
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &tight));
    ASSERT_NE(nullptr, subscribe({10000, 0}));
    // The sign-in must be handled while the limit is still tight; restoring it earlier could let
    // the timer get its descriptor.
    ASSERT_TRUE(qztest::settle(m_TimerAgent));
    ::setrlimit(RLIMIT_NOFILE, &saved);
    // The count includes the cancel from the first half of the test.
    ASSERT_TRUE(waitUntil([&] { return m_Subscriber->m_Cancels == 2; }));
    ASSERT_TRUE(qztest::settle(m_SubscriberAgent));
    EXPECT_EQ(0u, m_Subscriber->count());
    EXPECT_EQ(0, m_Model.live()) << "cancelled subscriptions are released";
}

// The other managers still wind down after their finish, on timers of their own (a shutdown
// time-out): the loop serves until the manager is destroyed.
TEST_F(Timers, AfterFinishTimersStillSignInAndFireUntilTheManagerGoes) {
    setUp();
    auto* running = subscribe({0, 10000});
    ASSERT_NE(nullptr, running);
    ASSERT_TRUE(waitUntil([&] { return m_Subscriber->count() >= 1; }));
    // The repeated call shows that finishing twice is allowed.
    m_Manager->finish();
    m_Manager->finish();
    EXPECT_TRUE(m_Manager->isDrained()) << "nothing to wait for";
    EXPECT_EQ(TimerManagerLinux::RUNNING, m_Manager->getState());
    // Asking for two more pushes rules out that a single one already on its way at finish()
    // satisfies the wait.
    const std::size_t before = m_Subscriber->count();
    ASSERT_TRUE(waitUntil([&] { return m_Subscriber->count() >= before + 2; }))
        << "a running timer goes on firing";

    // Signs in through the proxy obtained before finish(), which has to stay usable. Being a
    // local, it needs its subscription closed before the test ends.
    Subscriber late(&m_Model, m_SubscriberAgent);
    auto* oneShot = late.makeSubscription<TimerMgr::TimerAttribute>(m_Proxy, TimerArgument{20000, 0});
    ASSERT_NE(nullptr, oneShot);
    ASSERT_TRUE(waitUntil([&] { return late.count() == 1; })) << "a sign-in after finish fires";
    EXPECT_EQ(0, late.m_Cancels.load());
    EXPECT_FALSE(m_Recorder->has(qz::base::log::LEVEL_ERROR, "timer sign-in without a running timer loop"));

    ASSERT_TRUE(oneShot->signOut());
    ASSERT_TRUE(running->signOut());
    ASSERT_TRUE(waitUntil([&] { return m_Model.live() == 0; })) << "both closed by the loop";
    // Both agents are still running here, unlike in the fixture's destructor.
    m_Manager.reset();
    EXPECT_EQ(0, m_Model.live());
}

// A sign-out that can no longer reach the timer manager (its agent stopped) while the timer
// still runs: the subscription ends for its owner at once, the running timer keeps only the
// record (its expiries reach nobody), and the manager's destruction lets that go too.
TEST_F(Timers, ASignOutAfterTheManagersAgentStoppedLeavesNothingBehind) {
    setUp();
    auto* subscription = subscribe({0, 10000});
    ASSERT_NE(nullptr, subscription);
    ASSERT_TRUE(waitUntil([&] { return m_Subscriber->count() >= 1; }));
    // Stops the agent but not the loop thread, so the timer keeps expiring with no agent to carry
    // its sign-out.
    qztest::stopAgent(m_TimerAgent);
    ASSERT_TRUE(subscription->signOut());
    // Pushes queued before the sign-out are worked off first; otherwise they would raise the count
    // after it was noted.
    ASSERT_TRUE(qztest::settle(m_SubscriberAgent));
    const std::size_t after = m_Subscriber->count();
    EXPECT_EQ(1, m_Model.live()) << "the running timer holds the record";
    m_Manager.reset();
    ASSERT_TRUE(waitUntil([&] { return m_Model.live() == 0; }));
    ASSERT_TRUE(qztest::settle(m_SubscriberAgent));
    EXPECT_EQ(after, m_Subscriber->count());
    // Neither the sign-out nor the manager's destruction may look like a cancel to the subscriber.
    EXPECT_EQ(0, m_Subscriber->m_Cancels.load());
}

TEST_F(Timers, ItsManagerPublishesTheInterfaceAndStartsNoThreadBeforeItIsConnected) {
    std::shared_ptr<qz::app::manager::IManagerFactory> factory;
    for (const auto& f : qz::app::manager::factoryRegistry())
        if (f->getName() == "TimerManagerInstance") factory = f;
    ASSERT_NE(nullptr, factory);
    EXPECT_FALSE(factory->isInternal());

    // The baseline already contains the fixture's agents, so later differences come from the
    // manager made here.
    const int before = qztest::steadyThreadCount();
    std::shared_ptr<qz::app::manager::Common> manager =
        factory->create(qz::core::ResourcesBinder(&m_Model, m_TimerAgent));
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(before, qztest::threadCountSettlingAt(before));
    EXPECT_TRUE(manager->isDrained()) << "a manager that never ran counts as drained";

    qz::app::manager::ConjunctionList resources;
    manager->provideResources(resources);
    ASSERT_EQ(1u, resources.size());
    // This is the mangled type name, with each part preceded by its length (2qz, 5iface). Renaming
    // the interface or moving it to another namespace changes the published name.
    EXPECT_EQ("N2qz5iface3mgr6system5timer8TimerMgrE", resources[0].first);
    EXPECT_EQ("N2qz5iface3mgr6system5timer8TimerMgrE", resources[0].second->name());
    EXPECT_EQ("PROXY", resources[0].second->kindText());
    EXPECT_EQ("", resources[0].second->taste());
    EXPECT_EQ("", resources[0].second->alias());

    qz::app::deploy::DeployInfo info;
    ASSERT_TRUE(manager->connectResources(info));
    EXPECT_EQ(before + 1, qztest::threadCountSettlingAt(before + 1)) << "the loop thread";
    // The published resources are still in scope, so this also shows that they do not keep the
    // manager alive.
    manager.reset();
    EXPECT_EQ(before, qztest::threadCountSettlingAt(before)) << "joined at destruction";
}

TEST_F(Timers, AnEmptyRegistrationIsReportedAndIgnored) {
    setUp();
    // A default-made registration carries no record.
    m_Manager->signIn(TimerMgr::Registration<TimerMgr::TimerRecord>());
    // Although logged as fatal, the report must not end the process or stop the manager.
    EXPECT_TRUE(m_Recorder->has(qz::base::log::LEVEL_FATAL, "expression: m_RegistrationPtr"));
    EXPECT_EQ(TimerManagerLinux::RUNNING, m_Manager->getState());
}

TEST_F(Timers, ASignOutOfARefusedTimerNeverReachesItsRecord) {
    // Without a loop (never set up) the sign-in is refused and the record cancelled, after
    // which its subscriber may release it. Its sign-out, even a late one, must not touch it.
    publish();
    HandRecord hand({10000, 0});
    m_Manager->signIn(TimerMgr::Registration<TimerMgr::TimerRecord>(&hand.record));
    // Checked without waiting: the refusal takes place inside signIn().
    EXPECT_TRUE(hand.record.m_Cancelled);
    EXPECT_EQ(1, HandRecord::ends.load());
    hand.record.m_Cancelled = false;  // as a freed record would no longer say
    // With the flag cleared, a sign-out that relied on the record's own state would take it for a
    // running timer and close it.
    m_Manager->signOut(&hand.record);
    m_Manager.reset();  // destruction completes the sign-outs still waiting
    EXPECT_FALSE(hand.record.m_Closed);
    EXPECT_EQ(1, HandRecord::ends.load());
}

}  // namespace
