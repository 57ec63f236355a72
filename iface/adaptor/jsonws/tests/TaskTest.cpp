#include "TestProviders.h"
#include "TestSupport.h"

#include "jsonws/DefaultCommunicationTask.h"
#include "jsonws/ExternalServiceHandler.h"
#include "jsonws/Facade.h"
#include "jsonws/InterfaceStatusProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

// Records what the task hands back for a request or a subscription.
class RecordingHandler : public IMethodCallResultHandler, public ISignalReceiveHandler {
public:
    void onResult(const Json::Value& args) override {
        events.push_back("result " + compactLine(args));
    }
    void onCustomError(const Json::Value& value) override {
        events.push_back("custom " + compactLine(value));
    }
    void onBuiltinError(int code) override { events.push_back("builtin " + std::to_string(code)); }
    void onSignal(const Json::Value& args) override {
        events.push_back("signal " + compactLine(args));
    }
    void onInvalid() override { events.push_back("invalid"); }
    std::vector<std::string> events;

private:
    static std::string compactLine(const Json::Value& value) {
        std::string text = compact(value);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
};

class Task : public ::testing::Test {
protected:
    // On a LoopAgent when asked (large texts are read beside a loop only).
    explicit Task(bool loop = false) : runner("JsonWsTest", loop) {
        task = std::make_unique<DefaultCommunicationTask>(
            core::ResourcesBinder(testModel(), runner.agent()), 0);
        runner.run([this] { task->start(); });
    }
    ~Task() override {
        runner.run([this] {
            task->stop();
            task.reset();
        });
    }
    core::AutoPtr<FakeQueue> open() {
        auto queue = makeCounted<FakeQueue>();
        task->postOpenConnection(queue);
        runner.settle();
        return queue;
    }
    void close(const core::AutoPtr<FakeQueue>& queue) {
        task->postCloseConnection(queue);
        runner.settle();
    }
    void receive(const std::string& text, const core::AutoPtr<FakeQueue>& queue) {
        task->postIncomingMessage(text, queue);
        runner.settle();
    }

    ScopedLogRecorder log;
    RunningAgent runner;
    std::unique_ptr<DefaultCommunicationTask> task;
};

TEST_F(Task, ConnectionIdsCountFromOneAndAreNeverGivenAgain) {
    auto first = open();
    auto second = open();
    EXPECT_EQ(1u, first->getConnectionId());
    EXPECT_EQ(2u, second->getConnectionId());
    close(first);
    EXPECT_EQ(0u, first->getConnectionId());
    EXPECT_EQ(3u, open()->getConnectionId());
    EXPECT_EQ(2u, task->getConnectionCount());
}

TEST_F(Task, AConnectionOpenedJustBeforeTheStopIsNotKept) {
    auto queue = makeCounted<FakeQueue>();
    runner.run([&] {
        task->postOpenConnection(queue);
        task->stop();
    });
    runner.settle();
    EXPECT_EQ(0u, task->getConnectionCount());
    EXPECT_EQ(0u, queue->getConnectionId());
    EXPECT_EQ(0u, log->count(base::log::LEVEL_DEBUG, "connection opened (connectionId="));
}

TEST_F(Task, TextQueuedBehindItsCloseIsDropped) {
    auto queue = open();
    runner.run([&] {
        task->postCloseConnection(queue);
        task->postIncomingMessage("{}", queue);
    });
    runner.settle();
    EXPECT_TRUE(queue->sent().empty());
    EXPECT_EQ(1u,
              log->count(base::log::LEVEL_ERROR, "processIncomingMessage: invalid message queue"));
    close(queue);
    EXPECT_EQ(1u,
              log->count(base::log::LEVEL_ERROR, "processCloseConnection: invalid message queue"));
}

// A request of an interface nobody serves, answered at once (InvalidMethod) when dispatched,
// with `values` values (large texts are read beside the loop).
std::string unserved(int token, std::size_t values = 0) {
    std::string text = "{\"type\":\"request\",\"component\":\"PelliumBL\","
                       "\"method\":\"a.B.C\",\"token\":" + std::to_string(token);
    if (values != 0) {
        text += ",\"args\":[0";
        for (std::size_t i = 1; i < values; ++i) text += ",0";
        text += "]";
    }
    return text + "}";
}

// The tokens of what the connection was sent.
std::vector<int> tokensSent(FakeQueue& queue) {
    std::vector<int> tokens;
    for (const std::string& text : queue.sent()) tokens.push_back(parseReply(text)["token"].asInt());
    return tokens;
}

// Waits until nothing of the connection is in flight: each of its texts was dispatched or
// dropped by then.
bool settles(FakeQueue& queue) {
    const auto end = std::chrono::steady_clock::now() + FAILURE_BOUND;
    while (queue.getInFlight() != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class HeldTexts : public Task {
protected:
    HeldTexts() : Task(true) {}
};

// A connection's texts held for the reader (a large text is read beside the loop, what came
// after it waits behind it, a large text beyond the reader's room waits for it) are never
// read or dispatched once the connection closed or its peer left: each is taken up only after
// a look at the connection. Each case is one job of the loop, so the order is the same in
// every run; the others' large texts fill the reader's room where asked.
TEST_F(HeldTexts, AreNeverDispatchedOnceTheirConnectionClosedOrItsPeerLeft) {
    const std::string large = unserved(1, 140000);
    ASSERT_GE(large.size(), DefaultCommunicationTask::READ_APART_TEXT);
    enum Gone { LEFT_BEFORE, LEFT_AFTER, CLOSED_AFTER };
    struct Case {
        const char* what;
        bool roomTaken;  // two other connections' large texts came first
        Gone gone;
    } cases[] = {
        {"its peer left while its large text was read", false, LEFT_AFTER},
        {"its peer left while its large text waited for room", true, LEFT_AFTER},
        {"its peer left before its large text came", false, LEFT_BEFORE},
        {"it closed while its large text waited for room", true, CLOSED_AFTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto first = open();
        auto second = open();
        auto leaving = open();
        runner.run([&] {
            if (c.roomTaken) {
                task->postIncomingMessage(large, first);
                task->postIncomingMessage(large, second);
            }
            if (c.gone == LEFT_BEFORE) leaving->left = true;
            task->postIncomingMessage(large, leaving);
            task->postIncomingMessage(unserved(2), leaving);
            task->postIncomingMessage(unserved(3, 200000), leaving);
            task->postIncomingMessage(unserved(4), leaving);
            if (c.gone == LEFT_AFTER) leaving->left = true;
            if (c.gone == CLOSED_AFTER) task->postCloseConnection(leaving);
        });
        ASSERT_TRUE(settles(*leaving));
        EXPECT_EQ(std::vector<int>(), tokensSent(*leaving));
        if (c.roomTaken) {
            // The others are served all the same.
            ASSERT_TRUE(settles(*first));
            ASSERT_TRUE(settles(*second));
            EXPECT_EQ(std::vector<int>{1}, tokensSent(*first));
            EXPECT_EQ(std::vector<int>{1}, tokensSent(*second));
            // Its peer was asked once a text before it had been read, before its turn. Unless
            // the reader was through with the first text before this one came: the loop had
            // that answer waiting, so this text came after its peer had left and was dropped
            // on arrival, never held (the others' texts dropped with it then count apart).
            const std::string onArrival =
                "dropping 1 texts of connection " + std::to_string(leaving->getConnectionId()) + ",";
            if (c.gone == LEFT_AFTER && log->count(base::log::LEVEL_DEBUG, onArrival) == 0) {
                EXPECT_LT(0, leaving->asked.load());
            }
        }
        // A text that comes later is not read either.
        runner.run([&] { task->postIncomingMessage(unserved(5), leaving); });
        // Posted behind the loop's other jobs when some were waiting (the freer's answers).
        runner.settle();
        EXPECT_TRUE(leaving->sent().empty());
        EXPECT_EQ(0u, leaving->getInFlight());
        close(first);
        close(second);
        if (c.gone != CLOSED_AFTER) close(leaving);
    }
}

// Keeps every request unanswered until told.
class HoldingHandler : public MethodMessageHandler {
public:
    explicit HoldingHandler(Provider* owner) : m_Owner(owner) {}
    std::string getComponent() const override { return m_Owner->getComponent(); }
    std::string getInterface() const override { return m_Owner->getInterface(); }
    std::string getName() const override { return "Hold"; }
    bool processRequest(const Json::Value&, const Json::Value& token,
                        uint32_t connection) override {
        held.emplace_back(connection, token);
        return true;
    }
    void answerOne() {
        m_Owner->sendResult(makeAddress(), Json::Value(), held.front().second, held.front().first);
        held.erase(held.begin());
    }
    std::vector<std::pair<uint32_t, Json::Value>> held;

private:
    Provider* m_Owner;
};

// What the server's flow control counts: a message is in flight until processed, a request
// until its reply is sent, whatever the reply is.
TEST_F(Task, AMessageIsInFlightUntilProcessedAndARequestUntilAnswered) {
    auto provider = makeCounted<TestProvider>("PelliumBL", "com.quellor.navigation.Test", true);
    auto holder = makeCounted<HoldingHandler>(provider.get());
    provider->addMethodHandler("Hold", holder);
    runner.run([&] { task->registerProvider(provider); });
    auto queue = open();
    const std::string hold =
        "{\"type\":\"request\",\"component\":\"PelliumBL\","
        "\"method\":\"com.quellor.navigation.Test.Hold\",\"token\":";
    struct Case {
        const char* what;
        std::string text;
    } settled[] = {
        {"unknown interface", "{\"type\":\"request\",\"component\":\"PelliumBL\","
                              "\"method\":\"a.B.C\",\"token\":1}"},
        {"malformed method", "{\"type\":\"request\",\"method\":7,\"token\":1}"},
        {"not JSON", "{"},
        {"reply kind", "{\"type\":\"result\",\"method\":\"a.B.C\",\"token\":1}"},
        {"registration", "{\"type\":\"register\",\"component\":\"PelliumBL\","
                         "\"signal\":\"com.quellor.navigation.Test.Nothing\"}"},
        {"unknown type", "{\"type\":\"other\"}"},
    };
    for (const Case& c : settled) {
        SCOPED_TRACE(c.what);
        receive(c.text, queue);
        EXPECT_EQ(0u, queue->getInFlight());
    }
    receive(hold + "1}", queue);
    receive(hold + "2}", queue);
    EXPECT_EQ(2u, queue->getInFlight());
    // The endpoint paused and waits for no more than one in flight.
    EXPECT_FALSE(queue->awaitSettling(1));
    const auto awaited = [&] {
        uint32_t count = 0;
        runner.run([&] { count = task->getAwaitedReplies(); });
        return count;
    };
    EXPECT_EQ(2u, awaited());
    runner.run([&] { holder->answerOne(); });
    EXPECT_EQ(1u, queue->getInFlight());
    EXPECT_EQ(1, queue->resumes.load());
    EXPECT_EQ(1u, awaited());
    runner.run([&] { holder->answerOne(); });
    EXPECT_EQ(0u, queue->getInFlight());
    EXPECT_EQ(1, queue->resumes.load());  // told once per wait
    EXPECT_EQ(0u, awaited());
    // Requests whose connection closed await nothing any more: a late answer to one counts
    // nothing off.
    auto other = open();
    receive(hold + "4}", other);
    receive(hold + "5}", other);
    receive(hold + "6}", queue);
    EXPECT_EQ(3u, awaited());
    close(other);
    EXPECT_EQ(1u, awaited());
    runner.run([&] { holder->answerOne(); });  // to the closed connection
    EXPECT_EQ(1u, awaited());
    runner.run([&] {
        holder->answerOne();
        holder->answerOne();
    });
    EXPECT_EQ(0u, awaited());
    // A request whose connection went is settled when its queued job is dropped.
    runner.run([&] {
        task->postCloseConnection(queue);
        task->postIncomingMessage(hold + "3}", queue);
    });
    runner.settle();
    EXPECT_EQ(0u, queue->getInFlight());
    runner.run([&] { task->unregisterProvider(provider); });
}

TEST_F(Task, SendsReachOneOrEveryOpenConnectionAndUnknownIdsAreLogged) {
    const MessageAddress address("C", "i", "S");
    runner.run([&] { task->sendSignal(address, Json::Value(1), false, ALL_CONNECTIONS); });
    auto a = open();
    auto b = open();
    runner.run([&] {
        task->sendSignal(address, Json::Value(2), false, ALL_CONNECTIONS);
        task->sendSignal(address, Json::Value(3), false, b->getConnectionId());
        task->sendSignal(address, Json::Value(4), false, 77);
    });
    ASSERT_EQ(1u, a->sent().size());
    ASSERT_EQ(2u, b->sent().size());
    EXPECT_EQ(2, parseReply(a->sent()[0])["args"].asInt());
    EXPECT_EQ(3, parseReply(b->sent()[1])["args"].asInt());
    EXPECT_EQ(
        1u, log->count(base::log::LEVEL_WARN, "failed to send message; unknown connection id: 77"));
}

TEST_F(Task, StartAndStopAreIdempotentAndAStoppedTaskSendsNothing) {
    auto queue = open();
    EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN, "no connection sources defined!"));
    runner.run([&] {
        task->stop();
        task->stop();
        EXPECT_TRUE(task->idleStep());
        task->sendSignal(MessageAddress("C", "i", "S"), Json::Value(1), false, ALL_CONNECTIONS);
    });
    EXPECT_TRUE(queue->sent().empty());
    EXPECT_EQ(0u, task->getConnectionCount());
    EXPECT_EQ(1u, log->count(base::log::LEVEL_DEBUG, "stopping JsonWsCommunicationTask"));
    EXPECT_EQ(1u, log->count(base::log::LEVEL_DEBUG,
                             "discarding message; communication task has been shut down"));
    runner.run([&] { task->start(); });
    EXPECT_TRUE(task->isStarted());
    EXPECT_EQ(2u, log->count(base::log::LEVEL_WARN, "no connection sources defined!"));
}

// Start and stop posted from another thread run on the task's agent, the stop through to a
// stopped task.
TEST_F(Task, StartAndStopPostedAsJobsRunOnTheTasksAgent) {
    auto queue = open();
    ASSERT_TRUE(task->postStop());
    runner.settle();
    EXPECT_FALSE(task->isStarted());
    EXPECT_EQ(0u, task->getConnectionCount());
    ASSERT_TRUE(task->postStart());
    runner.settle();
    EXPECT_TRUE(task->isStarted());
    EXPECT_EQ(2u, log->count(base::log::LEVEL_WARN, "no connection sources defined!"));
}

TEST_F(Task, StopSignsEveryOpenConnectionOutOfTheProviders) {
    auto provider = makeCounted<TestProvider>("PelliumBL", "com.quellor.navigation.Test", true);
    auto signal = makeCounted<RecordingSignalHandler>(provider.get(), "Status");
    provider->addSignalHandler("Status", signal);
    ASSERT_TRUE(task->registerProvider(provider));
    auto queue = open();
    runner.run([&] { task->stop(); });
    EXPECT_EQ((std::vector<std::string>{"out:1:quiet"}), signal->calls);
    // The endpoint's own close arrives later and finds nothing to do.
    close(queue);
    EXPECT_EQ(0u, log->count(base::log::LEVEL_ERROR, "processCloseConnection"));
}

TEST_F(Task, ProvidersAreKeptOncePerComponentAndInterface) {
    auto first = makeCounted<TestProvider>("PelliumBL", "com.quellor.navigation.Test", true);
    auto second = makeCounted<TestProvider>("PelliumBL", "com.quellor.navigation.Test", true);
    EXPECT_TRUE(task->registerProvider(first));
    EXPECT_FALSE(task->registerProvider(second));
    EXPECT_EQ(task.get(), first->getCommunicationTask());
    EXPECT_EQ(nullptr, second->getCommunicationTask());
    EXPECT_FALSE(task->unregisterProvider(second));
    EXPECT_TRUE(task->unregisterProvider(first));
    EXPECT_EQ(nullptr, first->getCommunicationTask());
    // Without a task nothing is sent.
    EXPECT_FALSE(first->sendSignal(MessageAddress(), Json::Value(), false, 1));
}

TEST_F(Task, ProvidersThatGoAwayUnregisterThemselves) {
    TestProvider* raw = new TestProvider("PelliumBL", "com.quellor.navigation.Test", true);
    EXPECT_TRUE(task->registerProvider(raw));
    EXPECT_EQ(1u, task->getProviders().size());
    delete raw;
    EXPECT_TRUE(task->getProviders().empty());
}

class CallingSide : public Task {};

TEST_F(CallingSide, RequestsGetConsecutiveTokensAndMatchOnlyTheirConnection) {
    auto a = open();
    auto b = open();
    auto handler = makeCounted<RecordingHandler>();
    const MessageAddress address("PelliumBL", "com.quellor.navigation.Test", "Echo");
    runner.run([&] {
        EXPECT_TRUE(task->sendRequest(handler, address, Json::Value(), a->getConnectionId()));
        EXPECT_TRUE(task->sendRequest(handler, address, Json::Value(5), a->getConnectionId()));
    });
    ASSERT_EQ(2u, a->sent().size());
    EXPECT_EQ(
        "{\"args\":null,\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation.Test."
        "Echo\","
        "\"token\":1,\"type\":\"request\"}\n",
        a->sent()[0]);
    EXPECT_EQ(2u, parseReply(a->sent()[1])["token"].asUInt());
    const std::string result =
        "{\"type\":\"result\",\"component\":\"PelliumBL\","
        "\"method\":\"com.quellor.navigation.Test.Echo\",\"args\":{\"x\":1},\"token\":";
    receive(result + "2}", b);  // another connection
    receive(result + "2.7}", a);
    receive(result + "2}", a);  // answered already
    receive(
        "{\"type\":\"error\",\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation.Test."
        "Echo\","
        "\"token\":true,\"builtinError\":\"NotRegistered\"}",
        a);
    EXPECT_EQ((std::vector<std::string>{"result {\"x\":1}", "builtin 304"}), handler->events);
    EXPECT_EQ(2u, log->count(base::log::LEVEL_WARN, "unexpected result message"));
    EXPECT_EQ(0u, task->getPendingRequestCount());
    EXPECT_TRUE(b->sent().empty());
}

TEST_F(CallingSide, ErrorsAreDeliveredAsCustomOrBuiltinCodes) {
    auto queue = open();
    auto handler = makeCounted<RecordingHandler>();
    const MessageAddress address("PelliumBL", "com.quellor.navigation.Test", "Echo");
    runner.run([&] {
        for (int i = 0; i < 3; ++i)
            task->sendRequest(handler, address, Json::Value(), queue->getConnectionId());
    });
    const std::string error =
        "{\"type\":\"error\",\"component\":\"PelliumBL\","
        "\"method\":\"com.quellor.navigation.Test.Echo\",";
    receive(error + "\"token\":1,\"customError\":{\"why\":\"no\"}}", queue);
    receive(error + "\"token\":2,\"builtinError\":null}", queue);
    receive(error + "\"token\":3,\"builtinError\":\"Whatever\",\"description\":\"d\"}", queue);
    EXPECT_EQ((std::vector<std::string>{"custom {\"why\":\"no\"}", "custom null", "builtin 1"}),
              handler->events);
    EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN, "unexpected builtin error: Whatever"));
}

TEST_F(CallingSide, RequestsToConnectionsThatAreNotOpenAreRefusedAndNotKept) {
    auto handler = makeCounted<RecordingHandler>();
    runner.run([&] {
        EXPECT_FALSE(task->sendRequest(handler, MessageAddress("C", "i", "m"), Json::Value(), 9));
        EXPECT_FALSE(task->sendRequest(handler, MessageAddress("C", "i", "m"), Json::Value(),
                                       ALL_CONNECTIONS));
    });
    EXPECT_EQ(0u, task->getPendingRequestCount());
    EXPECT_TRUE(handler->events.empty());
}

TEST_F(CallingSide, SubscriptionsFollowRegistrationSignalsErrorsAndCloses) {
    auto queue = open();
    auto kept = makeCounted<RecordingHandler>();
    auto ended = makeCounted<RecordingHandler>();
    auto duplicate = makeCounted<RecordingHandler>();
    const MessageAddress status("PelliumBL", "com.quellor.navigation.Test", "Status");
    const MessageAddress other("PelliumBL", "com.quellor.navigation.Test", "Other");
    const uint32_t id = queue->getConnectionId();
    runner.run([&] {
        EXPECT_TRUE(task->registerSignal(kept, status, id, true));
        EXPECT_FALSE(task->registerSignal(duplicate, status, id, true));
        EXPECT_TRUE(task->registerSignal(ended, other, id, false));
    });
    ASSERT_EQ(1u, queue->sent().size());
    EXPECT_EQ(
        "{\"component\":\"PelliumBL\",\"signal\":\"com.quellor.navigation.Test.Status\",\"type\":"
        "\"register\"}\n",
        queue->sent()[0]);
    EXPECT_EQ(1u, log->count(base::log::LEVEL_ERROR,
                             "registerSignal: signal already registered: "
                             "PelliumBL.com.quellor.navigation.Test.Status"));
    receive(
        "{\"type\":\"signal\",\"component\":\"PelliumBL\",\"signal\":\"com.quellor.navigation.Test."
        "Status\","
        "\"args\":7,\"invalid\":true}",
        queue);
    receive(
        "{\"type\":\"error\",\"component\":\"PelliumBL\",\"signal\":\"com.quellor.navigation.Test."
        "Other\","
        "\"builtinError\":\"RegistrationCancelled\"}",
        queue);
    EXPECT_EQ((std::vector<std::string>{"signal 7"}), kept->events);
    EXPECT_EQ((std::vector<std::string>{"invalid"}), ended->events);
    EXPECT_TRUE(duplicate->events.empty());
    // A connection that delivers values this side waits on is never idle; what this side
    // registered there is not a registration of the peer's own.
    EXPECT_TRUE(queue->servesThisSide());
    EXPECT_FALSE(queue->isIdle());
    EXPECT_FALSE(queue->hasRegistrations());

    // Unregistering tells nobody; a close ends what is left.
    auto closing = makeCounted<RecordingHandler>();
    auto pending = makeCounted<RecordingHandler>();
    runner.run([&] {
        EXPECT_TRUE(task->unregisterSignal(status, id, false));
        EXPECT_FALSE(queue->servesThisSide());
        EXPECT_FALSE(task->unregisterSignal(status, id, true));
        EXPECT_TRUE(task->registerSignal(closing, status, id, false));
        EXPECT_TRUE(task->sendRequest(pending, status, Json::Value(), id));
    });
    EXPECT_EQ(1u, log->count(base::log::LEVEL_ERROR, "unregisterSignal: signal not registered"));
    close(queue);
    EXPECT_EQ((std::vector<std::string>{"signal 7"}), kept->events);
    EXPECT_EQ((std::vector<std::string>{"invalid"}), closing->events);
    EXPECT_EQ((std::vector<std::string>{"builtin 301"}), pending->events);
    EXPECT_EQ(0u, task->getSubscriptionCount());
    EXPECT_EQ(0u, task->getPendingRequestCount());
}

// A facade registered with the task: every new connection is asked which interfaces it
// serves, and the facade follows the first connection that offers its interface.
class Facades : public Task {
protected:
    Facades() {
        facade = makeCounted<Facade>("PelliumBL", "com.quellor.navigation.Remote");
        EXPECT_TRUE(task->registerFacade(facade));
        EXPECT_FALSE(task->registerFacade(facade));
    }
    ~Facades() override {
        runner.run([this] { task->unregisterFacade(facade); });
    }
    void answerAvailable(const core::AutoPtr<FakeQueue>& queue, const std::string& list) {
        const Json::Value request = parseReply(queue->sent().at(0));
        receive(
            "{\"type\":\"result\",\"component\":\"\",\"method\":"
            "\"qz.iface.adaptor.jsonws.Interface.GetAvailableInterfaces\",\"token\":" +
                request["token"].asString() + ",\"args\":{\"list\":" + list + "}}",
            queue);
    }
    void update(const core::AutoPtr<FakeQueue>& queue, const std::string& list) {
        receive(
            "{\"type\":\"signal\",\"component\":\"\",\"signal\":\"qz.iface.adaptor.jsonws."
            "Interface.UpdateInterface\","
            "\"args\":{\"list\":" +
                list + "}}",
            queue);
    }
    core::AutoPtr<Facade> facade;
};

TEST_F(Facades, NewConnectionsAreAskedAndTheFirstOfferKeepsTheFacade) {
    auto first = open();
    auto second = open();
    ASSERT_EQ(2u, first->sent().size());
    const Json::Value request = parseReply(first->sent()[0]);
    EXPECT_EQ("request", request["type"].asString());
    EXPECT_EQ("qz.iface.adaptor.jsonws.Interface.GetAvailableInterfaces",
              request["method"].asString());
    EXPECT_TRUE(request.isMember("args") && request["args"].isNull());
    EXPECT_EQ("register", parseReply(first->sent()[1])["type"].asString());

    const std::string offer =
        "[{\"component\":\"PelliumBL\",\"interfaces\":[\"com.quellor.navigation.Remote\"]}]";
    answerAvailable(second, offer);
    answerAvailable(first, offer);
    EXPECT_EQ(second->getConnectionId(), facade->getConnection());
    EXPECT_TRUE(facade->getProxyMaster().isAvailable());

    // Withdrawn by a connection that does not own it: nothing changes.
    update(first,
           "[{\"component\":\"PelliumBL\",\"interfaces\":[[\"com.quellor.navigation.Remote\",false]"
           "]}]");
    EXPECT_EQ(second->getConnectionId(), facade->getConnection());
    close(second);
    EXPECT_EQ(0u, facade->getConnection());
    EXPECT_FALSE(facade->getProxyMaster().isAvailable());
    // The other connection announces it again.
    update(
        first,
        "[{\"component\":\"PelliumBL\",\"interfaces\":[[\"com.quellor.navigation.Remote\",1]]}]");
    EXPECT_EQ(first->getConnectionId(), facade->getConnection());
}

// A peer serves this side only while this side uses an interface it offers: one that answers
// that it serves none (as HMI clients do) is idle like any client, and gives way to a new one.
TEST_F(Facades, APeerServesThisSideOnlyWhileItOffersAnInterface) {
    const std::string remote =
        "[{\"component\":\"PelliumBL\",\"interfaces\":[\"com.quellor.navigation.Remote\"]}]";
    const auto flagged = [](const char* flag) {
        return "[{\"component\":\"PelliumBL\",\"interfaces\":[[\"com.quellor.navigation."
               "Remote\"," +
               std::string(flag) + "]]}]";
    };
    struct Case {
        const char* name;
        std::string available;             // the answer to GetAvailableInterfaces
        std::vector<std::string> updates;  // UpdateInterface values after it
        bool serves;
    } cases[] = {
        {"an empty list", "[]", {}, false},
        {"a component without interfaces", "[{\"component\":\"PelliumBL\",\"interfaces\":[]}]",
         {},
         false},
        {"empty updates", "[]", {"[]", "[]"}, false},
        {"an interface", remote, {}, true},
        {"an interface made available later", "[]", {flagged("true")}, true},
        {"its interface withdrawn", remote, {flagged("false")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto queue = open();
        answerAvailable(queue, c.available);
        for (const std::string& list : c.updates) update(queue, list);
        EXPECT_EQ(c.serves, queue->servesThisSide());
        EXPECT_EQ(!c.serves, queue->isIdle());
        close(queue);
    }
}

TEST_F(Facades, MalformedUpdatesApplyTheirWellFormedEntriesAndLogOnce) {
    auto queue = open();
    update(queue,
           "[{\"component\":\"PelliumBL\",\"interfaces\":[[\"com.quellor.navigation.Remote\",true],"
           "[\"a\",true,3],{\"x\":1}]},7]");
    EXPECT_EQ(queue->getConnectionId(), facade->getConnection());
    EXPECT_EQ(1u,
              log->count(base::log::LEVEL_WARN,
                         "malformed signal: qz.iface.adaptor.jsonws.Interface.UpdateInterface"));
    ExternalServiceHandler* handler = task->getExternalServiceHandler();
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ(1u, handler->getRemoteInterfaces().size());
}

// A peer may offer so many interfaces and no more: the others are ignored with one line, and
// what it offered within the bound still serves; withdrawn ones make room again.
TEST_F(Facades, APeerOfferingTooManyInterfacesIsHeldAtTheBoundWithOneLine) {
    const std::size_t bound = ExternalServiceHandler::MAX_OFFERED_PER_PEER;
    std::string names = "\"com.quellor.navigation.Remote\"";
    for (std::size_t i = 0; i < bound + 100; ++i) names += ",\"n" + std::to_string(i) + "\"";
    auto queue = open();
    answerAvailable(queue, "[{\"component\":\"PelliumBL\",\"interfaces\":[" + names + "]}]");
    ExternalServiceHandler* handler = task->getExternalServiceHandler();
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ(bound, handler->getRemoteInterfaces().size());
    EXPECT_EQ(queue->getConnectionId(), facade->getConnection());
    EXPECT_TRUE(queue->servesThisSide());
    const std::string line = "connection " + std::to_string(queue->getConnectionId()) +
                             " offers more than " + std::to_string(bound) +
                             " interfaces: the others are ignored";
    EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN, line));
    update(queue, "[{\"component\":\"PelliumBL\",\"interfaces\":[[\"n0\",false],[\"late\",true]]}]");
    EXPECT_EQ(1u, handler->getRemoteInterfaces().count({"PelliumBL", "late"}));
    EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN, line));
    close(queue);
    EXPECT_TRUE(handler->getRemoteInterfaces().empty());
}

// What each connection offers is its own: a close or a withdrawal takes only that
// connection's entries, and what the others offer stays in the table and served.
TEST_F(Facades, AClosedConnectionTakesOnlyItsOwnEntries) {
    const auto offer = [](std::initializer_list<const char*> names) {
        std::string list;
        for (const char* name : names)
            list += std::string(list.empty() ? "" : ",") + "\"" + name + "\"";
        return "[{\"component\":\"PelliumBL\",\"interfaces\":[" + list + "]}]";
    };
    auto first = open();
    auto second = open();
    auto third = open();
    answerAvailable(first, offer({"a", "b", "shared"}));
    answerAvailable(second, offer({"com.quellor.navigation.Remote", "c", "shared"}));
    answerAvailable(third, offer({"d"}));
    ExternalServiceHandler* handler = task->getExternalServiceHandler();
    ASSERT_NE(nullptr, handler);
    const auto table = [&] {
        std::map<std::string, uint32_t> named;
        for (const auto& entry : handler->getRemoteInterfaces())
            named[entry.first.second] = entry.second;
        return named;
    };
    const uint32_t one = first->getConnectionId();
    const uint32_t two = second->getConnectionId();
    const uint32_t three = third->getConnectionId();
    using Table = std::map<std::string, uint32_t>;
    EXPECT_EQ((Table{{"a", one},
                     {"b", one},
                     {"shared", one},
                     {"com.quellor.navigation.Remote", two},
                     {"c", two},
                     {"d", three}}),
              table());

    close(first);
    EXPECT_EQ((Table{{"com.quellor.navigation.Remote", two}, {"c", two}, {"d", three}}), table());
    EXPECT_EQ(two, facade->getConnection());
    EXPECT_TRUE(second->servesThisSide());

    // The third gives up its own and takes what the first left; the second's stay.
    update(third,
           "[{\"component\":\"PelliumBL\",\"interfaces\":[[\"d\",false],[\"shared\",true]]}]");
    EXPECT_EQ((Table{{"com.quellor.navigation.Remote", two}, {"c", two}, {"shared", three}}),
              table());
    close(second);
    EXPECT_EQ((Table{{"shared", three}}), table());
    EXPECT_EQ(0u, facade->getConnection());

    // A connection that opens later gets what the closed ones had.
    auto fourth = open();
    answerAvailable(fourth, offer({"com.quellor.navigation.Remote", "a"}));
    EXPECT_EQ(fourth->getConnectionId(), facade->getConnection());
    close(third);
    EXPECT_EQ((Table{{"com.quellor.navigation.Remote", fourth->getConnectionId()},
                     {"a", fourth->getConnectionId()}}),
              table());
    EXPECT_EQ(fourth->getConnectionId(), facade->getConnection());
}

// A peer that sends malformed updates without end writes a few lines, not one each.
TEST_F(Facades, MalformedUpdatesOfAFloodingPeerAreLimited) {
    auto queue = open();
    for (int i = 0; i < 200; ++i) update(queue, "7");
    runner.settle();
    const std::size_t lines = log->count(
        base::log::LEVEL_WARN, "malformed signal: qz.iface.adaptor.jsonws.Interface.UpdateInterface");
    EXPECT_LE(1u, lines);
    EXPECT_GT(20u, lines);
    close(queue);
}

TEST_F(Facades, AConnectionThatClosesBeforeAnsweringFailsTheRequestWith301) {
    auto queue = open();
    close(queue);
    EXPECT_EQ(1u,
              log->count(base::log::LEVEL_WARN, "failed to get available interfaces: error=301"));
}

TEST_F(Facades, FacadeRequestsNeedAConnectionAndATask) {
    auto handler = makeCounted<RecordingHandler>();
    EXPECT_FALSE(facade->sendRequest(Json::Value(), "Echo", handler));
    auto queue = open();
    answerAvailable(
        queue,
        "[{\"component\":\"PelliumBL\",\"interfaces\":[\"com.quellor.navigation.Remote\"]}]");
    queue->clear();
    runner.run([&] {
        EXPECT_TRUE(facade->sendRequest(Json::Value(1), "Echo", handler));
        EXPECT_TRUE(facade->registerSignal("Status", handler));
        EXPECT_FALSE(facade->registerSignal("Status", handler));
        EXPECT_TRUE(facade->unregisterSignal("Status", true));
    });
    ASSERT_EQ(3u, queue->sent().size());
    EXPECT_EQ("com.quellor.navigation.Remote.Echo", parseReply(queue->sent()[0])["method"].asString());
    EXPECT_EQ("unregister", parseReply(queue->sent()[2])["type"].asString());
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
