// Agents under concurrent load; meant to run clean under the thread sanitizer.
#include "core/Agent.h"
#include "core/ThreadedAgentBuilder.h"

#include "AgentTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qz {
namespace core {
namespace {

using testsupport::Event;
using testsupport::makeAgent;
using testsupport::makePool;

// Counts what happened to it and frees itself when run or discarded; a refused post leaves it
// to the poster.
struct Tally {
    // Atomic because posters and agent threads count at the same time.
    std::atomic<long> executed{0};
    std::atomic<long> discarded{0};
    std::atomic<long> refused{0};
};

// Exactly one party frees a job: the job itself in execute or discard, or post when the agent
// refuses it. Each of these paths raises one counter, which is what lets the tests balance the
// sums.
class CountedJob : public Job {
public:
    // A null order skips the order check; the pool test needs that, as several threads would
    // otherwise write the vector.
    CountedJob(Tally& tally, std::vector<int>* order, int poster, int sequence)
        : m_Tally(tally), m_Order(order), m_Poster(poster), m_Sequence(sequence) {}
    void execute(bool) override {
        if (m_Order) {
            // Single-threaded agent: only its own thread touches the vector.
            EXPECT_LT((*m_Order)[m_Poster], m_Sequence);
            (*m_Order)[m_Poster] = m_Sequence;
        }
        // Counted before the delete, since no member may be read after it.
        ++m_Tally.executed;
        delete this;
    }
    bool discard(bool) override {
        ++m_Tally.discarded;
        delete this;
        return false;
    }

private:
    Tally& m_Tally;
    std::vector<int>* m_Order;
    int m_Poster;
    int m_Sequence;
};

void post(const Agent& agent, Tally& tally, std::vector<int>* order, int poster, int sequence) {
    auto* job = new CountedJob(tally, order, poster, sequence);
    // Once accepted, the job may already have run and deleted itself, so the pointer is used again
    // only after a refusal.
    if (!agent.post(job)) {
        ++tally.refused;
        delete job;
    }
}

TEST(AgentStress, ManyPostersKeepEachPostersOrder) {
    const int posters = 8, perPoster = 2000;
    Tally tally;
    // -1 lies below the first sequence number, 0, so each poster's first job passes the check.
    std::vector<int> order(posters, -1);
    Agent agent = makeAgent();
    ASSERT_TRUE(agent.getImplementation()->start("sink"));
    agent.getImplementation()->releaseStartup();
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < perPoster; ++i) post(agent, tally, &order, p, i);
        });
    // The posters finish before the stop is posted, so all 8 * 2000 = 16000 jobs lie ahead of it
    // and none may be refused or discarded.
    for (auto& t : threads) t.join();
    agent.getImplementation()->stop();
    // The checks below read order without a lock and so rely on the agent's thread having ended
    // here.
    agent.getImplementation()->join();
    EXPECT_EQ(posters * perPoster, tally.executed);
    EXPECT_EQ(0, tally.refused + tally.discarded);
    for (int p = 0; p < posters; ++p) EXPECT_EQ(perPoster - 1, order[p]);
}

// A ball that bounces between two agents a given number of times.
class Ball : public Job {
public:
    Ball(Agent a, Agent b, int bounces, Event& done) : m_A(a), m_B(b), m_Left(bounces), m_Done(done) {}
    void execute(bool) override {
        // Starting at 20000, the ball runs 20000 times and reposts itself 19999 times; the last
        // run only sets the event.
        if (--m_Left == 0) {
            m_Done.set();
            return;
        }
        // The ball is first posted to ping while m_A is ping, so the swap makes m_A the agent that
        // did not just run it.
        std::swap(m_A, m_B);
        // The other agent may run the ball as soon as it is posted, so no member is touched after
        // this.
        EXPECT_TRUE(m_A.post(this));
    }
    int left() const { return m_Left; }

private:
    Agent m_A, m_B;
    int m_Left;
    Event& m_Done;
};

TEST(AgentStress, PingPongBetweenTwoAgentsDeliversEveryBounce) {
    Agent ping = makeAgent(), pong = makeAgent();
    ASSERT_TRUE(ping.getImplementation()->start("ping"));
    ASSERT_TRUE(pong.getImplementation()->start("pong"));
    // The gate is shared by the process, so releasing ping lets pong's thread through as well.
    ping.getImplementation()->releaseStartup();
    Event done;
    Ball ball(ping, pong, 20000, done);
    ASSERT_TRUE(ping.post(&ball));
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(0, ball.left());
    for (Agent* a : {&ping, &pong}) a->getImplementation()->stop();
    for (Agent* a : {&ping, &pong}) a->getImplementation()->join();
}

TEST(AgentStress, StopUnderLoadNeverHangsAndAccountsForEveryJob) {
    struct Case {
        const char* name;
        unsigned threads;
    } cases[] = {{"single", 1}, {"pool", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tally tally;
        std::atomic<long> posted{0};
        std::atomic<bool> stopPosting{false};
        {
            Agent agent = c.threads > 1 ? makePool(c.threads) : makeAgent();
            ASSERT_TRUE(agent.getImplementation()->start(c.name));
            agent.getImplementation()->releaseStartup();
            std::vector<std::thread> posters;
            for (int p = 0; p < 6; ++p)
                posters.emplace_back([&] {
                    while (!stopPosting) {
                        post(agent, tally, nullptr, 0, 0);
                        // Raised after post has returned, so the total is final only once the
                        // posters are joined.
                        ++posted;
                    }
                });
            while (posted < 5000) std::this_thread::yield();
            // At least 5000 posts have returned and six threads are still posting, so the stop
            // meets a busy queue.
            agent.getImplementation()->stop();
            agent.getImplementation()->join();
            // Posts after the stop are refused; let the posters see that for a while.
            const long refusedBefore = tally.refused;
            while (tally.refused < refusedBefore + 1000) std::this_thread::yield();
            stopPosting = true;
            for (auto& t : posters) t.join();
        }
        // Compared after the block, when the posters are joined and the agent handle is gone, so
        // that late discards are counted too.
        EXPECT_EQ(posted, tally.executed + tally.discarded + tally.refused);
        EXPECT_GT(tally.executed, 0);
    }
}

TEST(AgentStress, DroppingTheLastHandleWhilePostersRunAccountsForEveryJob) {
    Tally tally;
    std::atomic<long> posted{0};
    std::vector<std::thread> posters;
    {
        // This handle goes at the end of the block while the posters may still be using their
        // copies; nobody calls stop or join.
        auto agent = std::make_shared<Agent>(makeAgent());
        ASSERT_TRUE(agent->getImplementation()->start("dropped"));
        agent->getImplementation()->releaseStartup();
        for (int p = 0; p < 4; ++p)
            posters.emplace_back([&tally, &posted, handle = *agent] {
                // Each poster holds its own handle; the agent ends after the last one is gone.
                for (int i = 0; i < 3000; ++i) {
                    post(handle, tally, nullptr, 0, 0);
                    ++posted;
                }
            });
    }
    for (auto& t : posters) t.join();
    // The posters always finish their loops, so posted is 4 * 3000 = 12000 and the three counters
    // must add up to that.
    EXPECT_EQ(posted, tally.executed + tally.discarded + tally.refused);
}

}  // namespace
}  // namespace core
}  // namespace qz
