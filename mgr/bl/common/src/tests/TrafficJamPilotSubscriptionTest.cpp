// The traffic-jam pilot subscription against the recording fake of the framework's Adas: made
// once the proxy reports the server available, made again after the framework cancelled it,
// ended when its owner goes; an unbound proxy is reported and leaves nothing signed in.

#include "common/TrafficJamPilotSubscription.h"

#include "common/BLLogContext.h"
#include "comm/SimpleDynamicProxyMaster.h"
#include "config/Configuration.h"
#include "core/AutoPtr.h"
#include "core/Memory.h"
#include "idl/testing/framework/Adas.h"
#include "log/LogGlobals.h"
#include "qztest/Agents.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using bl::mgr::common::BLLogContext;
using bl::mgr::common::TrafficJamPilotSubscription;
using Adas = TrafficJamPilotSubscription::Adas;
using Pilot = Adas::TrafficJamPilotAttribute;
using Fake = qz::iface::testing::com::quellor::framework::AdasFakeServer;
using EventKind = qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;

// Runs the subscription on one agent and the fake server on another, so sign-ins, values and
// cancels cross between them as messages. The callbacks write m_states and m_cancels on the owner
// agent; a test reads them from its own thread after settling both agents.
class TrafficJamPilotSubscriptionTest : public ::testing::Test {
protected:
    TrafficJamPilotSubscriptionTest()
        : m_serverAgent(qztest::startedAgent("adas")), m_ownerAgent(qztest::startedAgent("owner")) {}

    ~TrafficJamPilotSubscriptionTest() override {
        // The subscription goes first, and on its own agent: its callbacks write m_states and
        // m_cancels, which are declared after it and so would be destroyed before it.
        onOwner([this] { m_subscription.reset(); });
        settleBoth();
        // Joined here, the agents run nothing more by the time the members they work on are
        // destroyed.
        for (qz::core::Agent* agent : {&m_serverAgent, &m_ownerAgent}) {
            agent->getImplementation()->stop();
            agent->getImplementation()->join();
        }
    }

    // With bound false the proxy stays default-constructed, which is the unbound case. setProxy's
    // result is kept in m_registered, as the call runs on the owner agent.
    void create(bool bound) {
        qz::comm::DynamicProxy<Adas> proxy;
        if (bound) {
            const qz::comm::LocalProxy<Adas> local(m_serverAgent,
                                                   qz::core::AutoPtr<Adas>(&m_server, nullptr));
            proxy = qz::comm::DynamicProxy<Adas>(local, &m_master);
        }
        onOwner([this, proxy] {
            m_subscription.reset(new TrafficJamPilotSubscription(
                qz::core::ResourcesBinder(&m_model, m_ownerAgent), m_log,
                [this](std::int32_t state) { m_states.push_back(state); },
                [this] { ++m_cancels; }));
            m_registered = m_subscription->setProxy(proxy);
        });
    }

    // A failed assertion here leaves only this helper; the calling test goes on.
    void onOwner(const std::function<void()>& f) { ASSERT_TRUE(qztest::runOnAgent(m_ownerAgent, f)); }
    // Work handled on one agent can post to the other, so they are settled in turn, and more than
    // once, to let a chain such as available report, sign-in and first value run through.
    void settleBoth() {
        for (int round = 0; round < 3; ++round) {
            qztest::settle(m_ownerAgent);
            qztest::settle(m_serverAgent);
        }
    }
    // Returns after both agents have settled, so a held subscription has already passed the state
    // on when the test looks at m_states.
    void push(Adas::TrafficJamPilotState state) {
        Adas::TrafficJamPilotStatus status;
        status.trafficJamPilotState = state;
        m_server.push<Pilot>(status);
        settleBoth();
    }
    // Counts the sign-ins recorded so far. Cancels and sign-outs do not lower it, so 2 means the
    // subscription was made a second time, while subscriberCount tells how many are held now.
    std::size_t signIns() const {
        std::size_t count = 0;
        for (const auto& event : m_server.events())
            count += event.kind == EventKind::SIGN_IN && event.index == Pilot::INDEX;
        return count;
    }

    // Declared first, so it is capturing before the other members are built and outlives them.
    qztest::LogCapture m_capture;
    BLLogContext m_log{"TrafficJamPilotTest"};
    qz::core::memory::DefaultModel m_model;
    qz::core::Agent m_serverAgent;
    qz::core::Agent m_ownerAgent;
    Fake m_server;
    qz::comm::SimpleDynamicProxyMaster m_master;
    std::unique_ptr<TrafficJamPilotSubscription> m_subscription;
    bool m_registered = false;
    std::vector<std::int32_t> m_states;
    int m_cancels = 0;
};

TEST_F(TrafficJamPilotSubscriptionTest, SignsInOnceTheServerIsAvailableAndPassesEveryState) {
    create(true);
    settleBoth();
    EXPECT_TRUE(m_registered);
    // Binding the proxy is not enough: setProxy has succeeded, but no sign-in goes out before the
    // available report.
    EXPECT_EQ(0u, signIns());
    m_master.setAvailable(true);
    settleBoth();
    ASSERT_EQ(1u, signIns());
    push(Adas::TrafficJamPilotState::OPERATING);
    push(Adas::TrafficJamPilotState::DEACTIVATING);
    // A raw 7 goes in and 7 comes out: the callback gets the plain number.
    push(static_cast<Adas::TrafficJamPilotState>(7));
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 7}), m_states);
    // Losing and regaining the server keeps the one subscription held.
    m_master.setAvailable(false);
    settleBoth();
    m_master.setAvailable(true);
    settleBoth();
    EXPECT_EQ(1u, signIns());
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, "onFrameworkAdasConnectionStatus"));
}

TEST_F(TrafficJamPilotSubscriptionTest, ACancelledSubscriptionIsMadeAgainAtTheNextAvailableReport) {
    create(true);
    m_master.setAvailable(true);
    settleBoth();
    ASSERT_EQ(1u, signIns());
    m_server.cancelAll<Pilot>();
    settleBoth();
    EXPECT_EQ(1, m_cancels);
    bool subscribed = true;
    // Starts as true and is read on the owner agent, so the check below fails if the call never
    // ran.
    onOwner([&] { subscribed = m_subscription->isSubscribed(); });
    EXPECT_FALSE(subscribed);
    // Nobody is signed in at this point, so the state stays with the server and m_states remains
    // empty.
    push(Adas::TrafficJamPilotState::OPERATING);
    EXPECT_TRUE(m_states.empty());
    // The server was available all along; it takes a new available report, hence off and on again,
    // to sign in anew.
    m_master.setAvailable(false);
    settleBoth();
    m_master.setAvailable(true);
    settleBoth();
    EXPECT_EQ(2u, signIns());
    // The new subscription starts with the server's latest value.
    push(Adas::TrafficJamPilotState::DEACTIVATING);
    // The 0 is the OPERATING pushed while nothing was subscribed, delivered on the new sign-in;
    // the 1 is the push just made.
    EXPECT_EQ((std::vector<std::int32_t>{0, 1}), m_states);
}

TEST_F(TrafficJamPilotSubscriptionTest, TheOwnerGoingSignsOutAndHearsNothingMore) {
    create(true);
    m_master.setAvailable(true);
    settleBoth();
    ASSERT_EQ(1u, m_server.subscriberCount<Pilot>());
    onOwner([this] { m_subscription.reset(); });
    ASSERT_TRUE(m_server.waitForEvent(EventKind::SIGN_OUT, Pilot::INDEX));
    settleBoth();
    EXPECT_EQ(0u, m_server.subscriberCount<Pilot>());
    // The cancel callback is for an end that comes from the framework; the owner's own sign-out
    // does not raise it.
    EXPECT_EQ(0, m_cancels);
}

TEST_F(TrafficJamPilotSubscriptionTest, AnEndedSubscriptionIsMadeAgainOnlyWithTheNextProxy) {
    create(true);
    m_master.setAvailable(true);
    settleBoth();
    ASSERT_EQ(1u, m_server.subscriberCount<Pilot>());
    // Unlike a reset, this keeps the object, so the same subscription can be handed a proxy later.
    onOwner([this] { m_subscription->end(); });
    ASSERT_TRUE(m_server.waitForEvent(EventKind::SIGN_OUT, Pilot::INDEX));
    settleBoth();
    EXPECT_EQ(0u, m_server.subscriberCount<Pilot>());
    // The same off and on that revives a cancelled subscription does nothing after end(): the
    // count stays at 1.
    m_master.setAvailable(false);
    settleBoth();
    m_master.setAvailable(true);
    settleBoth();
    EXPECT_EQ(1u, signIns());
    // Handed the proxy again (a new start), it follows the available server at once.
    const qz::comm::LocalProxy<Adas> local(m_serverAgent, qz::core::AutoPtr<Adas>(&m_server, nullptr));
    // Shares m_master, which already reports available, so the second sign-in needs no further
    // change of availability.
    const qz::comm::DynamicProxy<Adas> proxy(local, &m_master);
    onOwner([&] { EXPECT_TRUE(m_subscription->setProxy(proxy)); });
    settleBoth();
    EXPECT_EQ(2u, signIns());
    EXPECT_EQ(1u, m_server.subscriberCount<Pilot>());
    EXPECT_EQ(0, m_cancels);
}

// With the framework side on, an unbound Adas is a fault; without it nothing could serve Adas,
// and the same line is DEBUG.
TEST_F(TrafficJamPilotSubscriptionTest, AnUnboundProxyIsReportedAndNothingIsSignedIn) {
    // Loaded before create(), since the level of the report depends on it.
    qz::base::config::Configuration::loadString("[interface]\njson_framework_side = true\n");
    create(false);
    settleBoth();
    // The configuration is shared by the whole process, so it is cleared for the tests that
    // follow, and only once both agents have settled.
    qz::base::config::Configuration::clear();
    EXPECT_FALSE(m_registered);
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_ERROR, "m_FrameworkAdas connection not possible !"));
    EXPECT_TRUE(m_server.events().empty());
}

TEST_F(TrafficJamPilotSubscriptionTest, AnUnboundProxyWithoutTheFrameworkSideIsNoError) {
    // Starts from an empty configuration, whatever an earlier test has loaded.
    qz::base::config::Configuration::clear();
    create(false);
    settleBoth();
    EXPECT_FALSE(m_registered);
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, "m_FrameworkAdas connection not possible !"));
    // The same text must be absent at ERROR, which shows that the level changed and the line was
    // not logged twice.
    EXPECT_FALSE(m_capture.has(qz::base::log::LEVEL_ERROR, "m_FrameworkAdas connection not possible !"));
    EXPECT_TRUE(m_server.events().empty());
}

}  // namespace
