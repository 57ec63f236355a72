// The Lifecycle facade: a local caller's calls and subscriptions go to the peer that serves the
// interface over a fake connection, and come back answered once, as results, errors or not
// processed, and as values of the subscribed signals.

#include "TestSupport.h"

#include "idl/jsonws/navigation/LifecycleProvider.h"

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "comm/LocalProxy.h"
#include "config/Configuration.h"
#include "jsonws/DefaultCommunicationTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
using Facade = com::quellor::navigation::LifecycleFacade;
using GetVersion = mgr::Lifecycle::GetVersionOperation;
using State = mgr::Lifecycle::StateOfOperationAttribute;

// A local manager that calls and subscribes through a proxy onto the facade; it writes down
// what comes back.
class Caller : public comm::Callback<Caller, core::ResourcesBinder> {
public:
    using Callback::Callback;
    template <class Request, class Res>
    void onResult(Request&, const Res& result) {
        events.push_back("result " + describe(result));
    }
    template <class Request>
    void onError(Request&) {
        events.push_back("error");
    }
    template <class Request>
    void onNotProcessed(Request&) {
        events.push_back("not processed");
    }
    template <class Subscription>
    void onStatus(Subscription&, const mgr::Lifecycle::StateOfOperationStatus& status) {
        events.push_back("state " + std::to_string(static_cast<int>(status.stateOfOperation)));
    }
    template <class Subscription>
    void onCancel(Subscription&) {
        events.push_back("cancelled");
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;

private:
    static std::string describe(const mgr::Lifecycle::GetVersionRes& result) {
        return std::to_string(result.apiVersion.MajorNum) + "." +
               std::to_string(result.apiVersion.MinorNum) + " " + result.apiVersion.VersionString;
    }
};

class LifecycleFacadeTest : public ::testing::Test {
protected:
    LifecycleFacadeTest() {
        base::config::Configuration::clear();
        task = std::make_unique<DefaultCommunicationTask>(
            core::ResourcesBinder(testModel(), runner.agent()), 0);
        runner.run([this] { task->start(); });
        queue = makeCounted<FakeQueue>();
        task->postOpenConnection(queue);
        runner.settle();
        facade = makeCounted<Facade>(core::ResourcesBinder(testModel(), runner.agent()), "PelliumBL",
                                     "com.quellor.navigation.Lifecycle");
        runner.run([this] { task->registerFacade(core::AutoPtr<jsonws::Facade>(facade)); });
        proxy = comm::DynamicProxy<mgr::Lifecycle>(comm::LocalProxy<mgr::Lifecycle>(
            runner.agent(), core::AutoPtr<mgr::Lifecycle>(facade.get(), nullptr)));
    }
    ~LifecycleFacadeTest() override {
        runner.run([this] {
            if (task) task->stop();
            task.reset();
            facade.reset();
        });
    }

    void connect() {
        runner.run([this] { facade->setConnection(1); });
    }
    // Each step on the agent queues at most one more job behind it (message, slot, answer):
    // three markers let them all run.
    void settle() {
        for (int i = 0; i < 3; ++i) runner.settle();
    }
    void receive(const std::string& text) {
        task->postIncomingMessage(text, queue);
        settle();
    }
    // What the facade sent, parsed, since the last call.
    std::vector<Json::Value> sent() {
        std::vector<Json::Value> out;
        for (const std::string& text : queue->sent()) out.push_back(parse(text));
        queue->clear();
        return out;
    }
    void call() {
        runner.run([this] {
            ASSERT_TRUE(caller.makeRequest<GetVersion>(proxy, mgr::Lifecycle::GetVersionArg{}));
        });
        settle();
    }

    RunningAgent runner{"JsonWsFacade"};
    std::unique_ptr<DefaultCommunicationTask> task;
    core::AutoPtr<FakeQueue> queue;
    core::AutoPtr<Facade> facade;
    comm::DynamicProxy<mgr::Lifecycle> proxy;
    Caller caller{testModel(), runner.agent()};
};

TEST_F(LifecycleFacadeTest, WithoutPeerACallIsNotProcessedAndNothingIsSent) {
    call();
    EXPECT_EQ((std::vector<std::string>{"not processed"}), caller.take());
    EXPECT_TRUE(sent().empty());
}

TEST_F(LifecycleFacadeTest, EachReplyAnswersItsCallOnce) {
    connect();
    struct Case {
        const char* what;
        std::string reply;  // members after the token
        std::string answer;
    } cases[] = {
        {"result", R"("type":"result","args":{"apiVersion":{"MajorNum":2,"MinorNum":7,)"
                   R"("MicroNum":0,"VersionString":"x"}})",
         "result 2.7 x"},
        {"result that does not read", R"("type":"result","args":{})", "error"},
        {"custom error", R"("type":"error","customError":{"code":1})", "error"},
        {"built-in error", R"("type":"error","builtinError":"InvalidArguments")", "not processed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        call();
        const auto requests = sent();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ("request", requests[0]["type"].asString());
        EXPECT_EQ("com.quellor.navigation.Lifecycle.GetVersion", requests[0]["method"].asString());
        std::string token = compact(requests[0]["token"]);
        token.pop_back();
        const std::string reply = "{\"component\":\"PelliumBL\",\"method\":"
                                  "\"com.quellor.navigation.Lifecycle.GetVersion\",\"token\":" +
                                  token + "," + c.reply + "}";
        receive(reply);
        EXPECT_EQ((std::vector<std::string>{c.answer}), caller.take());
        // Answered once: the same reply again changes nothing.
        receive(reply);
        EXPECT_TRUE(caller.take().empty());
    }
}

// A request still pending at the peer when the task goes is answered as not processed.
TEST_F(LifecycleFacadeTest, ACallPendingWhenTheTaskGoesIsAnsweredNotProcessed) {
    connect();
    call();
    ASSERT_EQ(1u, sent().size());
    EXPECT_TRUE(caller.take().empty());
    runner.run([this] {
        task->stop();
        task.reset();
    });
    settle();
    EXPECT_EQ((std::vector<std::string>{"not processed"}), caller.take());
}

TEST_F(LifecycleFacadeTest, SubscribersShareOneRegistrationAtThePeer) {
    connect();
    std::vector<comm::Callback<Caller, core::ResourcesBinder>::Subscription<State>*> subscriptions;
    runner.run([&] {
        for (int i = 0; i < 2; ++i) subscriptions.push_back(caller.makeSubscription<State>(proxy));
    });
    settle();
    ASSERT_NE(nullptr, subscriptions[0]);
    ASSERT_NE(nullptr, subscriptions[1]);
    auto messages = sent();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("register", messages[0]["type"].asString());
    EXPECT_EQ("com.quellor.navigation.Lifecycle.StateOfOperation", messages[0]["signal"].asString());

    const std::string signal =
        "{\"type\":\"signal\",\"component\":\"PelliumBL\",\"signal\":"
        "\"com.quellor.navigation.Lifecycle.StateOfOperation\",\"args\":";
    receive(signal + "{\"stateOfOperation\":\"STARTED\"}}");
    EXPECT_EQ((std::vector<std::string>{"state 2", "state 2"}), caller.take());
    receive(signal + "{\"stateOfOperation\":\"READY\"}}");
    EXPECT_TRUE(caller.take().empty());

    // The first leaving sends nothing; the last one unregisters at the peer.
    runner.run([&] { subscriptions[0]->signOut(); });
    settle();
    EXPECT_TRUE(sent().empty());
    runner.run([&] { subscriptions[1]->signOut(); });
    settle();
    messages = sent();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("unregister", messages[0]["type"].asString());
    EXPECT_TRUE(caller.take().empty());
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
