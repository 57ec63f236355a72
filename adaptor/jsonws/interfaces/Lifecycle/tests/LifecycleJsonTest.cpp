// Lifecycle over JSON against a recording fake of the manager-side interface: every request is
// read, issued and answered exactly once with its token; signals share one local subscription,
// keep the last value and follow registrations, cancellations and returns of the interface. The
// generic suite walks every operation and attribute; the tests here check what is particular.

#include "JsonProviderSuites.h"
#include "ProviderCases.h"

#include "idl/jsonws/navigation/LifecycleProvider.h"
#include "idl/jsonws/navigation/Lifecycle.h"
#include "idl/testing/navigation/Lifecycle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

QZ_JSON_PROVIDER_TESTS(navigation, Lifecycle);

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, Lifecycle);
using State = mgr::Lifecycle::StateOfOperationAttribute;
using Status = mgr::Lifecycle::StateOfOperationStatus;
using Enum = mgr::LifecycleTypes::StateOfOperationEnum;

const std::string METHOD = "\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation.Lifecycle.";
const char* const STATE_SIGNAL = "com.quellor.navigation.Lifecycle.StateOfOperation";

std::string line(const Json::Value& value) {
    std::string text = compact(value);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}
std::string state(const char* name, bool invalid) {
    Json::Value v;
    v["type"] = "signal";
    v["component"] = "PelliumBL";
    v["signal"] = STATE_SIGNAL;
    v["args"]["stateOfOperation"] = name;
    if (invalid) v["invalid"] = true;
    return line(v);
}
std::string signalError(const char* code, const std::string& description) {
    Json::Value v;
    v["type"] = "error";
    v["component"] = "PelliumBL";
    v["signal"] = STATE_SIGNAL;
    v["builtinError"] = code;
    v["description"] = description;
    return line(v);
}

TEST(LifecycleJson, NameTableHoldsEveryOperationAndAttribute) {
    World world;
    world.expectNameTable<fake::LifecycleWiring>(33, 10);
    EXPECT_EQ("reqGetVersion", world.provider->getMethodHandlers().at("GetVersion")->getRequestName());
    EXPECT_EQ("resGetVersion", world.provider->getMethodHandlers().at("GetVersion")->getResultName());
    EXPECT_EQ("notifyDBVersion", world.provider->getSignalHandlers().at("DBVersion")->getNotifyName());
}

struct RequestCase {
    const char* what;
    std::string method;
    std::string rest;  // members after "method"
    int answer;        // the status the fake answers with; -1: the call must not arrive
    std::string reply;
};

TEST(LifecycleJson, RequestsAreReadIssuedAndAnsweredOnce) {
    const std::string version =
        "{\"args\":{\"apiVersion\":{\"MajorNum\":0,\"MicroNum\":0,\"MinorNum\":0,"
        "\"VersionString\":\"\"}}," + METHOD + "GetVersion\",\"token\":1,\"type\":\"result\"}";
    const auto invalid = [](const std::string& op) {
        return "{\"builtinError\":\"InvalidArguments\"," + METHOD + op +
               "\",\"token\":1,\"type\":\"error\"}";
    };
    const auto done = [](const std::string& op) {
        return "{" + METHOD + op + "\",\"token\":1,\"type\":\"result\"}";
    };
    const std::vector<RequestCase> cases = {
        {"no args", "GetVersion", ",\"token\":1", 1, version},
        {"null args", "GetVersion", ",\"args\":null,\"token\":1", 1, version},
        {"object args", "GetVersion", ",\"args\":{\"x\":1},\"token\":1", 1, version},
        {"array args", "GetVersion", ",\"args\":[],\"token\":1", -1, invalid("GetVersion")},
        {"number args", "GetVersion", ",\"args\":5,\"token\":1", -1, invalid("GetVersion")},
        {"result without fields", "Stop", ",\"token\":1", 1, done("Stop")},
        {"error", "Stop", ",\"token\":1", 2,
         "{" + METHOD + "Stop\",\"token\":1,\"type\":\"error\"}"},
        {"not processed", "Stop", ",\"token\":1", 0,
         "{\"builtinError\":\"NotProcessed\"," + METHOD + "Stop\",\"token\":1,\"type\":\"error\"}"},
        {"missing args", "SetDistanceUnitSystem", ",\"args\":null,\"token\":1", -1,
         invalid("SetDistanceUnitSystem")},
        {"enumerator", "SetDistanceUnitSystem", ",\"args\":{\"unitSystem\":\"METRIC\"},\"token\":1",
         1, done("SetDistanceUnitSystem")},
        {"case of a name", "RestoreDefaultSettings", ",\"args\":{\"settingsGroup\":\"all\"},\"token\":1",
         -1, invalid("RestoreDefaultSettings")},
        {"missing key", "RestoreFactorySettings", ",\"args\":{\"restoreType\":\"ALL\"},\"token\":1",
         -1, invalid("RestoreFactorySettings")},
        {"integer", "SetDisplayTimeOffset",
         ",\"args\":{\"displayTimeOffset\":3,\"timeZoneAndDSTConsideration\":\"REQUIRED\"},\"token\":1",
         1, done("SetDisplayTimeOffset")},
        {"integral real", "SetDisplayTimeOffset",
         ",\"args\":{\"displayTimeOffset\":3.0,\"timeZoneAndDSTConsideration\":\"REQUIRED\"},"
         "\"token\":1",
         1, done("SetDisplayTimeOffset")},
        {"fraction", "SetDisplayTimeOffset",
         ",\"args\":{\"displayTimeOffset\":3.5,\"timeZoneAndDSTConsideration\":\"REQUIRED\"},"
         "\"token\":1",
         -1, invalid("SetDisplayTimeOffset")},
        {"out of range", "SetDisplayTimeOffset",
         ",\"args\":{\"displayTimeOffset\":2147483648,\"timeZoneAndDSTConsideration\":\"REQUIRED\"},"
         "\"token\":1",
         -1, invalid("SetDisplayTimeOffset")},
        {"digits as text", "SetDisplayTimeOffset",
         ",\"args\":{\"displayTimeOffset\":\"3\",\"timeZoneAndDSTConsideration\":\"REQUIRED\"},"
         "\"token\":1",
         -1, invalid("SetDisplayTimeOffset")},
        {"text token", "Stop", ",\"token\":\"abc\"", 1,
         "{" + METHOD + "Stop\",\"token\":\"abc\",\"type\":\"result\"}"},
        {"object token", "Stop", ",\"token\":{\"a\":[1]}", 2,
         "{" + METHOD + "Stop\",\"token\":{\"a\":[1]},\"type\":\"error\"}"},
        {"no token", "Stop", "", 0,
         "{\"builtinError\":\"NotProcessed\"," + METHOD + "Stop\",\"type\":\"error\"}"},
        {"letter case of the operation", "getVersion", ",\"token\":1", -1,
         "{\"builtinError\":\"InvalidMethod\",\"component\":\"PelliumBL\",\"description\":"
         "\"method not available\",\"method\":\"com.quellor.navigation.Lifecycle.getVersion\","
         "\"token\":1,\"type\":\"error\"}"},
    };
    World world;
    auto queue = world.open();
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        world.server.clearEvents();
        world.server.setAutoAnswer(c.answer < 0 ? 1 : c.answer);
        world.receive(queue, world.request(c.method, c.rest));
        EXPECT_EQ(Lines{c.reply}, World::taken(queue));
        EXPECT_EQ(c.answer < 0 ? 0u : 1u, world.server.events().size());
    }
}

TEST(LifecycleJson, ArgumentsAndResultsTravelWhole) {
    World world;
    auto queue = world.open();
    world.receive(queue, world.request("RestoreDefaultSettings",
                                       ",\"args\":{\"settingsGroup\":\"KPVOREL_MAP\"},\"token\":3"));
    mgr::ConfigurationInfos::SettingsGroup group = mgr::ConfigurationInfos::SettingsGroup::ALL;
    ASSERT_TRUE(world.server.answer<mgr::Lifecycle::RestoreDefaultSettingsOperation>(
        1, [&](mgr::Lifecycle::RestoreDefaultSettingsRecord& record) {
            group = record.m_Argument.settingsGroup;
            return true;
        }));
    world.settle();
    EXPECT_EQ(2, static_cast<int>(group));
    EXPECT_EQ(Lines{"{" + METHOD + "RestoreDefaultSettings\",\"token\":3,\"type\":\"result\"}"},
              World::taken(queue));

    // Two requests with one token: two calls, two answers, in the order the manager gives them.
    world.receive(queue, world.request("GetSystemVersion", ",\"token\":9"));
    world.receive(queue, world.request("GetSystemVersion", ",\"token\":9"));
    EXPECT_EQ(2u, world.server.pendingCalls<mgr::Lifecycle::GetSystemVersionOperation>());
    for (const char* text : {"first", "second"}) {
        ASSERT_TRUE(world.server.answer<mgr::Lifecycle::GetSystemVersionOperation>(
            1, [text](mgr::Lifecycle::GetSystemVersionRecord& record) {
                record.m_Result.SystemVersion = text;
                return true;
            }));
    }
    world.settle();
    EXPECT_EQ((Lines{"{\"args\":{\"SystemVersion\":\"first\"}," + METHOD +
                         "GetSystemVersion\",\"token\":9,\"type\":\"result\"}",
                     "{\"args\":{\"SystemVersion\":\"second\"}," + METHOD +
                         "GetSystemVersion\",\"token\":9,\"type\":\"result\"}"}),
              World::taken(queue));
}

// An operation's results follow one another on one processor, each written whole with its own
// values (nested record, numbers back to zero, a text shorter than the one before, escapes and
// bytes beyond ASCII), and a call the manager drops between them changes nothing.
TEST(LifecycleJson, EachResultCarriesItsOwnValuesAfterTheOneBefore) {
    struct Answer {
        int status;
        int major, minor, micro;
        std::string text;
        std::string args;  // of the reply, "" for NotProcessed
    };
    const std::vector<Answer> answers = {
        {1, 1, 2, 3, "1.2.3-long-build-name",
         "{\"apiVersion\":{\"MajorNum\":1,\"MicroNum\":3,\"MinorNum\":2,"
         "\"VersionString\":\"1.2.3-long-build-name\"}}"},
        {1, 0, 0, 0, "",
         "{\"apiVersion\":{\"MajorNum\":0,\"MicroNum\":0,\"MinorNum\":0,"
         "\"VersionString\":\"\"}}"},
        {0, 9, 9, 9, "dropped", ""},
        {1, 255, 7, 0, "a\"b\\c/\xc3\xa9\n",
         "{\"apiVersion\":{\"MajorNum\":255,\"MicroNum\":0,\"MinorNum\":7,"
         "\"VersionString\":\"a\\\"b\\\\c/\\u00e9\\n\"}}"},
    };
    World world;
    auto queue = world.open();
    int token = 0;
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.text);
        ++token;
        world.receive(queue, world.request("GetVersion", ",\"token\":" + std::to_string(token)));
        ASSERT_TRUE(world.server.answer<mgr::Lifecycle::GetVersionOperation>(
            a.status, [&a](mgr::Lifecycle::GetVersionRecord& record) {
                record.m_Result.apiVersion.MajorNum = static_cast<uint8_t>(a.major);
                record.m_Result.apiVersion.MinorNum = static_cast<uint8_t>(a.minor);
                record.m_Result.apiVersion.MicroNum = static_cast<uint8_t>(a.micro);
                record.m_Result.apiVersion.VersionString = a.text;
                return true;
            }));
        world.settle();
        const std::string tail = "GetVersion\",\"token\":" + std::to_string(token);
        EXPECT_EQ(Lines{a.status == 1
                            ? "{\"args\":" + a.args + "," + METHOD + tail + ",\"type\":\"result\"}"
                            : "{\"builtinError\":\"NotProcessed\"," + METHOD + tail +
                                  ",\"type\":\"error\"}"},
                  World::taken(queue));
    }
}

// Answers are written on the thread that answers the call: several threads answering calls of
// one operation at once each write their own values (one of them over the kept tree of the last
// result, the others over trees of their own), and every answer reaches its request.
TEST(LifecycleJson, AnswersWrittenOnSeveralThreadsAtOnceCarryTheirOwnValues) {
    constexpr int CALLS = 96;
    constexpr int THREADS = 4;
    World world;
    auto queue = world.open();
    for (int token = 1; token <= CALLS; ++token)
        world.task->postIncomingMessage(
            world.request("GetVersion", ",\"token\":" + std::to_string(token)), queue);
    world.settle();
    ASSERT_TRUE(world.server.waitForCalls<mgr::Lifecycle::GetVersionOperation>(CALLS));
    // The oldest call is taken and filled under the fake's lock, so the n-th filled is token n;
    // every seventh is answered NotProcessed, the others with a version of their own length.
    int filled = 0;
    auto version = [](int token) { return std::string(token % 11, 'v') + std::to_string(token); };
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&world, &filled, &version, t] {
            for (int i = 0; i < CALLS / THREADS; ++i) {
                const int status = (t + i) % 7 == 0 ? 0 : 1;
                EXPECT_TRUE(world.server.answer<mgr::Lifecycle::GetVersionOperation>(
                    status, [&filled, &version](mgr::Lifecycle::GetVersionRecord& record) {
                        const int token = ++filled;
                        record.m_Result.apiVersion.MajorNum = static_cast<uint8_t>(token);
                        record.m_Result.apiVersion.VersionString = version(token);
                        return true;
                    }));
            }
        });
    for (std::thread& thread : threads) thread.join();
    world.settle();
    std::vector<std::string> sent = World::taken(queue);
    ASSERT_EQ(static_cast<std::size_t>(CALLS), sent.size());
    int results = 0;
    for (const std::string& text : sent) {
        const Json::Value reply = parse(text);
        const int token = reply["token"].asInt();
        SCOPED_TRACE(text);
        const std::string tail = "GetVersion\",\"token\":" + std::to_string(token);
        if (reply["type"].asString() == "error") {
            EXPECT_EQ("{\"builtinError\":\"NotProcessed\"," + METHOD + tail + ",\"type\":\"error\"}",
                      text);
            continue;
        }
        ++results;
        EXPECT_EQ("{\"args\":{\"apiVersion\":{\"MajorNum\":" + std::to_string(token) +
                      ",\"MicroNum\":0,\"MinorNum\":0,\"VersionString\":\"" + version(token) +
                      "\"}}," + METHOD + tail + ",\"type\":\"result\"}",
                  text);
    }
    int refused = 0;
    for (int t = 0; t < THREADS; ++t)
        for (int i = 0; i < CALLS / THREADS; ++i) refused += (t + i) % 7 == 0;
    EXPECT_EQ(CALLS - refused, results);
}

TEST(LifecycleJson, CallThatCannotBeIssuedIsAnsweredNotProcessedWithoutDescription) {
    World world;
    auto queue = world.open();
    world.server.clearEvents();
    // The proxy turns unavailable while the provider has not yet heard of it.
    bool accepted = true;
    world.runner.run([&] {
        world.master.setAvailable(false);
        accepted = world.provider->handleRequest("Stop", Json::Value(), Json::Value(4), 1);
    });
    world.settle();
    EXPECT_FALSE(accepted);
    EXPECT_EQ(Lines{"{\"builtinError\":\"NotProcessed\"," + METHOD +
                    "Stop\",\"token\":4,\"type\":\"error\"}"},
              World::taken(queue));
    EXPECT_TRUE(world.server.events().empty());
    // Now the provider knows: the base answers for it.
    world.receive(queue, world.request("Stop", ",\"token\":5"));
    EXPECT_EQ(Lines{"{\"builtinError\":\"NotProcessed\",\"component\":\"PelliumBL\","
                    "\"description\":\"server not connected\",\"method\":"
                    "\"com.quellor.navigation.Lifecycle.Stop\",\"token\":5,\"type\":\"error\"}"},
              World::taken(queue));
}

TEST(LifecycleJson, ForcedRegistrationGetsThePlaceholderThenTheCachedValue) {
    World world;
    auto a = world.open();
    auto b = world.open();
    world.receive(a, world.registration("StateOfOperation", true));
    EXPECT_EQ(Lines{state("UNKNOWN", true)}, World::taken(a));

    world.server.push<State>(Status{Enum::STARTED});
    world.settle();
    EXPECT_EQ(Lines{state("STARTED", false)}, World::taken(a));

    // Without forceSend nothing now; later values reach both, in connection order.
    world.receive(b, world.registration("StateOfOperation", false));
    EXPECT_TRUE(World::taken(b).empty());
    world.server.push<State>(Status{Enum::STOPPED});
    world.settle();
    EXPECT_EQ(Lines{state("STOPPED", false)}, World::taken(a));
    EXPECT_EQ(Lines{state("STOPPED", false)}, World::taken(b));

    // A third connection that forces gets the cached value at once.
    auto c = world.open();
    world.receive(c, world.registration("StateOfOperation", true));
    EXPECT_EQ(Lines{state("STOPPED", false)}, World::taken(c));
    EXPECT_EQ(1u, world.server.subscriberCount<State>());
}

TEST(LifecycleJson, RegistrationErrorsAndUnregistration) {
    World world;
    auto a = world.open();
    const std::string already = signalError("AlreadyRegistered", "signal 'StateOfOperation' is already registered");
    const std::string notRegistered = signalError("NotRegistered", "signal 'StateOfOperation' is not registered");
    struct Step {
        std::string message;
        Lines replies;
    } steps[] = {
        {world.unregistration("StateOfOperation"), {notRegistered}},
        {world.registration("StateOfOperation", false), {}},
        {world.registration("StateOfOperation", true), {already}},
        {world.unregistration("StateOfOperation"), {}},
        {world.unregistration("StateOfOperation"), {notRegistered}},
        {world.registration("StateOfOperation", false), {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message);
        world.receive(a, step.message);
        EXPECT_EQ(step.replies, World::taken(a));
    }
    // Registered once, whatever was asked twice: each value arrives once.
    world.server.push<State>(Status{Enum::STARTED});
    world.settle();
    EXPECT_EQ(Lines{state("STARTED", false)}, World::taken(a));

    // A closed connection leaves quietly; the others keep receiving.
    auto b = world.open();
    world.receive(b, world.registration("StateOfOperation", false));
    world.close(a);
    world.server.push<State>(Status{Enum::STOPPED});
    world.settle();
    EXPECT_TRUE(a->sent().empty());
    EXPECT_EQ(Lines{state("STOPPED", false)}, World::taken(b));
}

TEST(LifecycleJson, CancellationTellsEverySubscriberAndDropsTheCache) {
    World world;
    std::vector<core::AutoPtr<FakeQueue>> queues;
    for (int i = 0; i < 3; ++i) queues.push_back(world.open());
    // Registered in another order than the connections were opened.
    for (int i : {2, 0, 1}) world.receive(queues[i], world.registration("StateOfOperation", false));
    world.server.push<State>(Status{Enum::STARTED});
    world.settle();
    for (auto& q : queues) EXPECT_EQ(Lines{state("STARTED", false)}, World::taken(q));

    world.server.cancelAll<State>();
    world.settle();
    const std::string cancelled =
        signalError("RegistrationCancelled", "subscription cancelled from server");
    for (auto& q : queues) EXPECT_EQ(Lines{cancelled}, World::taken(q));
    EXPECT_EQ(0u, world.server.subscriberCount<State>());

    // Dropped with the cache: a forced registration gets the placeholder, then the first value
    // of the new subscription (the fake repeats its latest one).
    world.receive(queues[0], world.registration("StateOfOperation", true));
    EXPECT_EQ((Lines{state("UNKNOWN", true), state("STARTED", false)}), World::taken(queues[0]));
    EXPECT_EQ(1u, world.server.subscriberCount<State>());
    EXPECT_TRUE(World::taken(queues[1]).empty());
}

TEST(LifecycleJson, ReturnOfTheInterfaceKeepsOneSubscriptionPerAttribute) {
    World world;
    auto a = world.open();
    world.receive(a, world.registration("StateOfOperation", false));
    for (int round = 0; round < 2; ++round) {
        world.master.setAvailable(false);
        world.settle();
        world.master.setAvailable(true);
        world.settle();
    }
    for (const auto& c : fake::LifecycleWiring::attributes()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(1u, c.subscribers(world.server));
    }
    EXPECT_TRUE(World::taken(a).empty());
    world.server.push<State>(Status{Enum::STARTED});
    world.settle();
    EXPECT_EQ(Lines{state("STARTED", false)}, World::taken(a));
}

TEST(LifecycleJson, DynamicSubscriptionsFollowTheFirstAndLastPeer) {
    World world(true);
    EXPECT_EQ(0u, world.server.subscriberCount<State>());
    auto a = world.open();
    auto b = world.open();
    world.receive(a, world.registration("StateOfOperation", true));
    EXPECT_EQ(Lines{state("UNKNOWN", true)}, World::taken(a));
    EXPECT_EQ(1u, world.server.subscriberCount<State>());
    world.receive(b, world.registration("StateOfOperation", false));
    world.server.push<State>(Status{Enum::STARTED});
    world.settle();
    EXPECT_EQ(Lines{state("STARTED", false)}, World::taken(a));
    EXPECT_EQ(Lines{state("STARTED", false)}, World::taken(b));

    // The last one leaving, by unregistering or by closing, signs out and forgets the value.
    world.receive(a, world.unregistration("StateOfOperation"));
    EXPECT_EQ(1u, world.server.subscriberCount<State>());
    world.close(b);
    EXPECT_EQ(0u, world.server.subscriberCount<State>());
    world.receive(a, world.registration("StateOfOperation", true));
    const Lines got = World::taken(a);
    // The placeholder first; then the fake's latest value as the new subscription delivers it.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(state("UNKNOWN", true), got[0]);
    EXPECT_EQ(1u, world.server.subscriberCount<State>());
}

// The last peer leaving while the interface is unavailable keeps the subscription: it still
// delivers, and the next peer shares it (with its last value) instead of signing in again.
TEST(LifecycleJson, LastPeerLeavingAnUnavailableInterfaceKeepsTheSubscription) {
    World world(true);
    auto a = world.open();
    world.receive(a, world.registration("StateOfOperation", false));
    world.server.push<State>(Status{Enum::STARTED});
    world.settle();
    EXPECT_EQ(Lines{state("STARTED", false)}, World::taken(a));

    world.master.setAvailable(false);
    world.settle();
    world.close(a);
    EXPECT_EQ(1u, world.server.subscriberCount<State>());
    world.master.setAvailable(true);
    world.settle();

    auto b = world.open();
    world.receive(b, world.registration("StateOfOperation", true));
    EXPECT_EQ(Lines{state("STARTED", false)}, World::taken(b));
    EXPECT_EQ(1u, world.server.subscriberCount<State>());

    // Available again: the last peer leaving signs out.
    world.close(b);
    EXPECT_EQ(0u, world.server.subscriberCount<State>());
}

// The example client's Initialize arguments are the default configuration as this build writes
// it, and read back whole.
// The example client's Initialize: the default configuration with a real screen, since the
// lifecycle refuses a 0 x 0 one.
TEST(LifecycleJson, ExampleInitializeArgumentsAreTheDefaultConfigurationWithAScreen) {
    std::ifstream file(std::string(QZ_SOURCE_DIR) + "/examples/hmi-client/initialize-args.json");
    ASSERT_TRUE(file.good());
    Json::Value shipped;
    Json::CharReaderBuilder builder;
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(builder, file, &shipped, &errors)) << errors;
    mgr::Lifecycle::InitializeArg expected;
    expected.configurationInfos.screenSize.width = 1600;
    expected.configurationInfos.screenSize.height = 900;
    Json::Value written;
    ASSERT_TRUE(toJson(written, expected));
    // As text: the reader cannot tell unsigned numbers from signed ones.
    EXPECT_EQ(compact(written), compact(shipped)) << written.toStyledString();
    mgr::Lifecycle::InitializeArg read;
    EXPECT_TRUE(fromJson(shipped, read));
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
