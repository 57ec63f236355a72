#pragma once

// An interface's JSON facade on a fake connection to the peer that serves it, and the generic
// tests on it: a local caller's call through a proxy onto the facade goes to the peer and comes
// back answered once, as a result, an error or not processed. One line instantiates them for an
// interface, at file scope:
//
//     QZ_JSON_FACADE_TESTS(navigation, DestinationMemory);
//
// The cases call GetVersion; an interface without it names the operation they call instead
// (a probe, see GetVersionProbe):
//
//     QZ_JSON_FACADE_TESTS_CALLING(navigation, SafetyExtension, test::SafetyExtensionProbe);
//
// Include it in one source of a test binary only (it defines the tests).

#include "TestSupport.h"

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "comm/LocalProxy.h"
#include "config/Configuration.h"
#include "jsonws/DefaultCommunicationTask.h"
#include "qztest/CaseName.h"
#include "qzgen/Fields.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {

// The operation the generic cases call, as the JSON method's last part, with the "args" of a
// result that reads and how the caller then prints the answer, and the "args" of a result
// that does not read.
template <class Mgr>
struct GetVersionProbe {
    using Operation = typename Mgr::GetVersionOperation;
    using Argument = typename Mgr::GetVersionArg;
    static constexpr const char* NAME = "GetVersion";
    static constexpr const char* RESULT =
        R"({"apiVersion":{"MajorNum":2,"MinorNum":7,"MicroNum":0,"VersionString":"x"}})";
    static constexpr const char* ANSWER = "result 2.7 x";
    static constexpr const char* UNREADABLE = "{}";
};

template <class F, class Mgr, class P = GetVersionProbe<Mgr>>
struct JsonFacadeKind {
    using Facade = F;
    using Interface = Mgr;
    using Probe = P;
    static const char* caseName() { return "Facade"; }
};

// A version result, printed as "major.minor text": a record whose one field is the version,
// found through its field table, as interfaces name their members differently.
template <class V, class = void>
struct IsVersion : std::false_type {};
template <class V>
struct IsVersion<V, std::void_t<decltype(std::declval<const V&>().VersionString)>>
    : std::true_type {};
template <class Fields>
struct IsVersionField : std::false_type {};
template <class T, class M>
struct IsVersionField<std::tuple<::qz::gen::Field<T, M>>> : IsVersion<M> {};
template <class Res, class = void>
struct IsVersionResult : std::false_type {};
template <class Res>
struct IsVersionResult<Res, std::enable_if_t<::qz::gen::HasFields<Res>::value>>
    : IsVersionField<decltype(::qz::gen::fieldsOf<Res>())> {};

// A local manager that calls and subscribes through a proxy onto the facade; it writes down
// what comes back, the values of subscriptions as their records print.
template <class Mgr>
class FacadeCaller : public comm::Callback<FacadeCaller<Mgr>, core::ResourcesBinder> {
public:
    using comm::Callback<FacadeCaller<Mgr>, core::ResourcesBinder>::Callback;
    template <class Request, class Res>
    void onResult(Request&, const Res& result) {
        add("result " + describe(result));
    }
    template <class Request>
    void onError(Request&) {
        add("error");
    }
    template <class Request>
    void onNotProcessed(Request&) {
        add("not processed");
    }
    template <class Subscription, class Status>
    void onStatus(Subscription&, const Status& status) {
        add("status " + ::testing::PrintToString(status));
    }
    template <class Subscription>
    void onCancel(Subscription&) {
        add("cancelled");
    }
    // The events so far, taken away. They are written on the caller's agent and taken on the
    // test's thread, hence the lock.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        std::lock_guard<std::mutex> lock(m_EventsMutex);
        out.swap(events);
        return out;
    }
    // Waits until at least `count` events are there (or the bound has passed), then takes them.
    std::vector<std::string> takeAtLeast(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_EventsMutex);
        m_EventsChanged.wait_for(lock, std::chrono::seconds(20), [&] { return events.size() >= count; });
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;

private:
    void add(std::string event) {
        std::lock_guard<std::mutex> lock(m_EventsMutex);
        events.push_back(std::move(event));
        m_EventsChanged.notify_all();
    }
    std::mutex m_EventsMutex;
    std::condition_variable m_EventsChanged;

    template <class Res>
    static std::string describe(const Res& result) {
        if constexpr (IsVersionResult<Res>::value) {
            const auto& version = result.*(std::get<0>(::qz::gen::fieldsOf<Res>()).member);
            return std::to_string(version.MajorNum) + "." + std::to_string(version.MinorNum) +
                   " " + version.VersionString;
        } else {
            return ::testing::PrintToString(result);
        }
    }
};

// The communication task with one fake connection, the facade registered with it under its
// interface's name, and a caller with a proxy onto the facade, all on one agent.
template <class Kind>
class FacadeWorld : public ::testing::Test {
protected:
    using Facade = typename Kind::Facade;
    using Mgr = typename Kind::Interface;
    using Caller = FacadeCaller<Mgr>;

    explicit FacadeWorld(std::string interfaceName) : interface(std::move(interfaceName)) {
        base::config::Configuration::clear();
        task = std::make_unique<DefaultCommunicationTask>(
            core::ResourcesBinder(testModel(), runner.agent()), 0);
        runner.run([this] { task->start(); });
        queue = makeCounted<FakeQueue>();
        task->postOpenConnection(queue);
        runner.settle();
        facade = makeCounted<Facade>(core::ResourcesBinder(testModel(), runner.agent()),
                                     "PelliumBL", interface);
        runner.run([this] { task->registerFacade(core::AutoPtr<jsonws::Facade>(facade)); });
        proxy = comm::DynamicProxy<Mgr>(comm::LocalProxy<Mgr>(
            runner.agent(), core::AutoPtr<Mgr>(facade.get(), nullptr)));
    }
    ~FacadeWorld() override {
        // Whatever a late message still queued for the caller runs before the caller goes.
        settle();
        runner.run([this] {
            if (task) task->stop();
            task.reset();
            facade.reset();
        });
        settle();
    }

    void connect() {
        runner.run([this] { facade->setConnection(1); });
    }
    // Each step on the agent queues at most one more job behind it (message, slot, push or
    // answer, the caller's delivery): a marker per step, with room to spare, lets them all run.
    void settle() {
        for (int i = 0; i < 6; ++i) runner.settle();
    }
    void receive(const std::string& text) {
        task->postIncomingMessage(text, queue);
        settle();
    }
    // What the facade sent, parsed, since the last call.
    std::vector<Json::Value> sent() {
        std::vector<Json::Value> out;
        for (const std::string& text : queue->sent()) out.push_back(parseReply(text));
        queue->clear();
        return out;
    }
    // Calls the kind's probe operation with its default argument.
    void callProbe() {
        using Probe = typename Kind::Probe;
        runner.run([this] {
            ASSERT_TRUE(caller.template makeRequest<typename Probe::Operation>(
                proxy, typename Probe::Argument{}));
        });
        settle();
    }

    const std::string interface;
    RunningAgent runner{"JsonWsFacade"};
    std::unique_ptr<DefaultCommunicationTask> task;
    core::AutoPtr<FakeQueue> queue;
    core::AutoPtr<Facade> facade;
    comm::DynamicProxy<Mgr> proxy;
    Caller caller{testModel(), runner.agent()};
};

// The fixture of the generic facade tests: the facade named after its provider's interface.
template <class Kind>
class JsonFacade : public FacadeWorld<Kind> {
protected:
    JsonFacade() : FacadeWorld<Kind>(Kind::NAME) {}
};
TYPED_TEST_SUITE_P(JsonFacade);

TYPED_TEST_P(JsonFacade, WithoutPeerACallIsNotProcessedAndNothingIsSent) {
    this->callProbe();
    EXPECT_EQ((std::vector<std::string>{"not processed"}), this->caller.take());
    EXPECT_TRUE(this->sent().empty());
}

TYPED_TEST_P(JsonFacade, EachReplyAnswersItsCallOnce) {
    this->connect();
    using Probe = typename TypeParam::Probe;
    const std::string method = this->interface + "." + Probe::NAME;
    struct Case {
        const char* what;
        std::string reply;  // members after the token
        std::string answer;
    } cases[] = {
        {"result", std::string(R"("type":"result","args":)") + Probe::RESULT, Probe::ANSWER},
        {"result that does not read", std::string(R"("type":"result","args":)") + Probe::UNREADABLE,
         "error"},
        {"custom error", R"("type":"error","customError":{"code":1})", "error"},
        {"built-in error", R"("type":"error","builtinError":"InvalidArguments")", "not processed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        this->callProbe();
        const auto requests = this->sent();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ("request", requests[0]["type"].asString());
        EXPECT_EQ(method, requests[0]["method"].asString());
        std::string token = compact(requests[0]["token"]);
        token.pop_back();
        const std::string reply = "{\"component\":\"PelliumBL\",\"method\":\"" + method +
                                  "\",\"token\":" + token + "," + c.reply + "}";
        this->receive(reply);
        EXPECT_EQ((std::vector<std::string>{c.answer}), this->caller.take());
        // Answered once: the same reply again changes nothing.
        this->receive(reply);
        EXPECT_TRUE(this->caller.take().empty());
    }
}

// A request still pending at the peer when the task goes is answered as not processed.
TYPED_TEST_P(JsonFacade, ACallPendingWhenTheTaskGoesIsAnsweredNotProcessed) {
    this->connect();
    this->callProbe();
    ASSERT_EQ(1u, this->sent().size());
    EXPECT_TRUE(this->caller.take().empty());
    this->runner.run([this] {
        this->task->stop();
        this->task.reset();
    });
    this->settle();
    EXPECT_EQ((std::vector<std::string>{"not processed"}), this->caller.take());
}

// Every operation slot handed a handle without a call record, with a peer: nobody can be
// answered, so nothing is sent and nobody is answered. Each reports the failed assertion of the
// call handle and execution goes on; the assertion lines pass the process's one limiter (the
// first, then 2, 4, 8 ... apart), so earlier tests of the process decide how many show.
TYPED_TEST_P(JsonFacade, AnEmptyCallIsIgnoredByEveryOperation) {
    ScopedLogRecorder log;
    this->connect();
    this->runner.run([this] {
        std::apply(
            [this](auto... tag) {
                ((decltype(tag)::call(
                     *this->facade.get(),
                     comm::InterfaceBase::Call<typename decltype(tag)::Record>())),
                 ...);
            },
            typename TypeParam::Interface::OperationTags{});
    });
    this->settle();
    EXPECT_TRUE(this->sent().empty());
    EXPECT_TRUE(this->caller.take().empty());
    std::size_t reported = 0;
    for (const LogRecorder::Line& line : log->lines()) {
        if (line.text.rfind("ASSERTION FAILED in qzcl/include/comm/Interface(72) expression: "
                            "m_CallPtr != 0",
                            0) == 0)
            ++reported;
    }
    const std::size_t operations = std::tuple_size<typename TypeParam::Interface::OperationTags>::value;
    EXPECT_LE(reported, operations);
}

REGISTER_TYPED_TEST_SUITE_P(JsonFacade, WithoutPeerACallIsNotProcessedAndNothingIsSent,
                            EachReplyAnswersItsCallOnce,
                            ACallPendingWhenTheTaskGoesIsAnsweredNotProcessed,
                            AnEmptyCallIsIgnoredByEveryOperation);

}  // namespace qz::iface::adaptor::jsonws::test

// The facade suite for the interface <Interface> of module com.quellor.<module>, calling the
// probe operation (a type in namespace qz::iface::adaptor::jsonws, named as from there); the
// kind is named test::Interface##FacadeKind for the interface's own facade tests on
// FacadeWorld.
#define QZ_JSON_FACADE_TESTS_CALLING(module, Interface, Probe)                           \
    namespace qz::iface::adaptor::jsonws::test {                                         \
    struct Interface##FacadeKind                                                         \
        : JsonFacadeKind<com::quellor::module::Interface##Facade,                        \
                         ::qz::iface::mgr::com::quellor::module::Interface, Probe> {     \
        static constexpr const char* NAME =                                              \
            com::quellor::module::Interface##Provider::INTERFACE_NAME;                   \
    };                                                                                   \
    INSTANTIATE_TYPED_TEST_SUITE_P(Interface, JsonFacade, Interface##FacadeKind,         \
                                   ::qztest::TypeName);                                  \
    }                                                                                    \
    static_assert(true, "")

// The same calling GetVersion.
#define QZ_JSON_FACADE_TESTS(module, Interface) \
    QZ_JSON_FACADE_TESTS_CALLING(                 \
        module, Interface, GetVersionProbe<::qz::iface::mgr::com::quellor::module::Interface>)
