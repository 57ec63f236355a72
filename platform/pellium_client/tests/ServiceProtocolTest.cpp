// The delivery protocol every stand-in engine service shares, exercised on the session service.

#include "TestListeners.h"
#include "pellium/Pellium.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <stdexcept>
#include <thread>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using control::Availability;
using pellium::common::Session;
using platformtest::Pull;
using platformtest::Recorder;

class EngineServiceProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        m_client = qz_sdk_createPelliumClient();
        ASSERT_NE(m_client, nullptr);
        m_session = m_client->getSession();
    }
    void TearDown() override {
        m_client->release();
        control::reset();
    }

    // Every event posted before it has reached the listener once its answer has.
    void probe(Recorder& recorder, int& marker) {
        const std::string text = control::pointerText(&marker);
        const std::size_t before = recorder.matching(text);
        m_session->CreateSession("probe", &marker);
        ASSERT_TRUE(recorder.waitForMatching(text, before + 1));
    }

    qz::sdk::PelliumClient* m_client = nullptr;
    Session* m_session = nullptr;
};

TEST_F(EngineServiceProtocol, EngineThreadNotifiesAndThePullingThreadRunsTheCallbacks) {
    control::setAvailability<Session>(Availability::AVAILABLE);
    Recorder recorder(Pull::ON_WORKER);
    ASSERT_TRUE(m_session->addListener(&recorder));
    int ticket = 0;
    m_session->CreateSession("PelliumBL", &ticket);
    ASSERT_TRUE(recorder.waitForEvents(2));

    EXPECT_EQ(recorder.events(), (std::vector<std::string>{
                                     "onAvailable Session",
                                     "onCreateSession " + control::pointerText(&ticket) + " 1"}));
    for (std::thread::id id : recorder.notificationThreads()) {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_NE(id, recorder.workerId());
    }
    for (std::thread::id id : recorder.eventThreads()) {
        EXPECT_EQ(id, recorder.workerId());
    }
    m_session->removeListener(&recorder);
}

TEST_F(EngineServiceProtocol, DispatchDeliversOneEventPerCallInOrder) {
    control::setAvailability<Session>(Availability::AVAILABLE);
    Recorder recorder(Pull::BY_TEST);
    ASSERT_TRUE(m_session->addListener(&recorder));
    int tickets[3] = {};
    for (int& ticket : tickets) {
        m_session->CreateSession("PelliumBL", &ticket);
    }
    // One notification per queued event: availability and three answers.
    ASSERT_TRUE(recorder.waitForNotifications(4));
    EXPECT_TRUE(recorder.events().empty());

    EXPECT_TRUE(m_session->dispatchEvents(&recorder));
    EXPECT_TRUE(m_session->dispatchEvents(&recorder));
    EXPECT_TRUE(m_session->dispatchEvents(&recorder));
    EXPECT_FALSE(m_session->dispatchEvents(&recorder));
    EXPECT_FALSE(m_session->dispatchEvents(&recorder));
    EXPECT_EQ(
        recorder.events(),
        (std::vector<std::string>{"onAvailable Session",
                                  "onCreateSession " + control::pointerText(&tickets[0]) + " 1",
                                  "onCreateSession " + control::pointerText(&tickets[1]) + " 2",
                                  "onCreateSession " + control::pointerText(&tickets[2]) + " 3"}));
    m_session->removeListener(&recorder);
}

TEST_F(EngineServiceProtocol, AvailabilityFollowsTheEngineUnlessForced) {
    struct Case {
        const char* name;
        Availability availability;
        int startResult;
        // Events after addListener and start, answer to a request then; then after stop.
        std::vector<std::string> whileStarted;
        std::vector<std::string> afterStop;
    };
    const Case cases[] = {
        {"follows a started engine",
         Availability::FOLLOW_ENGINE,
         0,
         {"onAvailable Session", "onCreateSession T 1"},
         {"onUnavailable Session", "onCreateSessionNotProcessed T"}},
        {"follows a refusing engine",
         Availability::FOLLOW_ENGINE,
         3,
         {"onCreateSessionNotProcessed T"},
         {"onCreateSessionNotProcessed T"}},
        {"forced available",
         Availability::AVAILABLE,
         3,
         {"onAvailable Session", "onCreateSession T 1"},
         {"onCreateSession T 2"}},
        {"forced unavailable",
         Availability::UNAVAILABLE,
         0,
         {"onCreateSessionNotProcessed T"},
         {"onCreateSessionNotProcessed T"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_client->release();
        control::reset();
        control::setAvailability<Session>(c.availability);
        control::setResult(control::Operation::ENGINE_START, c.startResult);
        m_client = qz_sdk_createPelliumClient();
        m_session = m_client->getSession();

        Recorder recorder(Pull::ON_ENGINE_THREAD);
        int marker = 0;
        const std::string t = control::pointerText(&marker);
        auto named = [&t](std::vector<std::string> lines) {
            for (std::string& line : lines) {
                const std::size_t at = line.find(" T");
                if (at != std::string::npos) {
                    line.replace(at + 1, 1, t);
                }
            }
            return lines;
        };
        ASSERT_TRUE(m_session->addListener(&recorder));
        m_client->qz_pellium_start();
        probe(recorder, marker);
        EXPECT_EQ(recorder.events(), named(c.whileStarted));

        const std::size_t seen = recorder.events().size();
        m_client->qz_pellium_stop();
        probe(recorder, marker);
        const std::vector<std::string> all = recorder.events();
        EXPECT_EQ(std::vector<std::string>(all.begin() + seen, all.end()), named(c.afterStop));
        m_session->removeListener(&recorder);
    }
}

TEST_F(EngineServiceProtocol, AvailabilitySwitchedAtRunTimeReachesEveryListener) {
    Recorder first(Pull::ON_ENGINE_THREAD);
    Recorder second(Pull::ON_WORKER);
    ASSERT_TRUE(m_session->addListener(&first));
    ASSERT_TRUE(m_session->addListener(&second));
    EXPECT_EQ(control::listenerCount<Session>(), 2U);

    control::setAvailability<Session>(Availability::AVAILABLE);
    control::setAvailability<Session>(Availability::AVAILABLE);
    control::setAvailability<Session>(Availability::UNAVAILABLE);
    const std::vector<std::string> expected = {"onAvailable Session", "onUnavailable Session"};
    ASSERT_TRUE(first.waitForEvents(2));
    ASSERT_TRUE(second.waitForEvents(2));
    EXPECT_EQ(first.events(), expected);
    EXPECT_EQ(second.events(), expected);
    m_session->removeListener(&first);
    m_session->removeListener(&second);
    EXPECT_EQ(control::listenerCount<Session>(), 0U);
}

TEST_F(EngineServiceProtocol, ListenersAreAddedOnceAndLoseTheirEventsWhenRemoved) {
    control::setAvailability<Session>(Availability::AVAILABLE);
    Recorder recorder(Pull::BY_TEST);
    EXPECT_FALSE(m_session->addListener(nullptr));
    EXPECT_TRUE(m_session->addListener(&recorder));
    EXPECT_FALSE(m_session->addListener(&recorder));
    m_session->CreateSession("PelliumBL", nullptr);
    ASSERT_TRUE(recorder.waitForNotifications(2));

    EXPECT_TRUE(m_session->removeListener(&recorder));
    EXPECT_FALSE(m_session->removeListener(&recorder));
    EXPECT_FALSE(m_session->dispatchEvents(&recorder));
    EXPECT_FALSE(m_session->dispatchEvents(nullptr));
    EXPECT_TRUE(recorder.events().empty());
    EXPECT_EQ(control::operations("common::Session"),
              (std::vector<std::string>{"addListener", "addListener", "addListener",
                                        "CreateSession", "removeListener", "removeListener"}));
    EXPECT_EQ(control::calls("common::Session")[1].result, "true");
    EXPECT_EQ(control::calls("common::Session")[2].result, "false");
}

TEST_F(EngineServiceProtocol, ListenerMayRemoveItselfWhilePullingOnTheEngineThread) {
    control::setAvailability<Session>(Availability::AVAILABLE);
    Recorder leaving(Pull::ON_ENGINE_THREAD);
    Recorder staying(Pull::ON_ENGINE_THREAD);
    ASSERT_TRUE(m_session->addListener(&leaving));
    ASSERT_TRUE(m_session->addListener(&staying));
    ASSERT_TRUE(leaving.waitForEvents(1));
    // As a connection watcher does when the service goes away.
    leaving.onNextEvent([this, &leaving] { m_session->removeListener(&leaving); });
    control::setAvailability<Session>(Availability::UNAVAILABLE);
    ASSERT_TRUE(staying.waitForEvents(2));

    int marker = 0;
    probe(staying, marker);
    EXPECT_EQ(leaving.events(),
              (std::vector<std::string>{"onAvailable Session", "onUnavailable Session"}));
    EXPECT_EQ(control::listenerCount<Session>(), 1U);
    m_session->removeListener(&staying);
}

// A listener whose notification holds the engine thread until the test lets go.
class HoldingListener : public Session::IListener {
public:
    void onEventsPending(Session*) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    bool waitEntered() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, platformtest::kBound, [this] { return m_entered; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

TEST_F(EngineServiceProtocol, RemoveWaitsUntilTheEngineThreadHasLeftTheListener) {
    control::setAvailability<Session>(Availability::AVAILABLE);
    HoldingListener listener;
    ASSERT_TRUE(m_session->addListener(&listener));
    ASSERT_TRUE(listener.waitEntered());

    std::atomic<bool> removed{false};
    std::thread remover([&] {
        m_session->removeListener(&listener);
        removed = true;
    });
    ASSERT_TRUE(control::waitForCall("common::Session", "removeListener", 1, platformtest::kBound));
    EXPECT_FALSE(removed.load());
    listener.open();
    remover.join();
    EXPECT_TRUE(removed.load());
}

class ThrowingListener : public Session::IListener {
public:
    void onEventsPending(Session*) override { throw std::runtime_error("listener failed"); }
};

TEST_F(EngineServiceProtocol, ListenerThatThrowsOnTheEngineThreadLeavesTheEngineRunning) {
    control::setAvailability<Session>(Availability::AVAILABLE);
    ThrowingListener thrower;
    Recorder recorder(Pull::ON_ENGINE_THREAD);
    ASSERT_TRUE(m_session->addListener(&thrower));
    ASSERT_TRUE(
        control::waitForCall("PelliumClient", "engine thread exception", 1, platformtest::kBound));
    ASSERT_TRUE(m_session->removeListener(&thrower));

    ASSERT_TRUE(m_session->addListener(&recorder));
    int marker = 0;
    probe(recorder, marker);
    EXPECT_EQ(control::calls("PelliumClient").back().arguments,
              std::vector<std::string>{"listener failed"});
    m_session->removeListener(&recorder);
}

TEST_F(EngineServiceProtocol, NotificationsReachEveryListenerOfTheLiveService) {
    Recorder first(Pull::ON_ENGINE_THREAD);
    Recorder second(Pull::ON_WORKER);
    ASSERT_TRUE(m_session->addListener(&first));
    ASSERT_TRUE(m_session->addListener(&second));
    EXPECT_TRUE(
        control::notify<Session>([](Session::IListener& l) { l.onCreateSession(nullptr, 9); }));
    ASSERT_TRUE(first.waitForEvents(1));
    ASSERT_TRUE(second.waitForEvents(1));
    EXPECT_EQ(first.events(), std::vector<std::string>{"onCreateSession null 9"});
    EXPECT_EQ(second.events(), std::vector<std::string>{"onCreateSession null 9"});
    m_session->removeListener(&first);
    m_session->removeListener(&second);

    m_client->release();
    m_client = nullptr;
    EXPECT_FALSE(control::notify<Session>([](Session::IListener&) {}));
    EXPECT_EQ(control::listenerCount<Session>(), 0U);
    m_client = qz_sdk_createPelliumClient();
}

}  // namespace
