// The SpeechService facade with real agents: a consumer calls and subscribes through the
// facade's proxy, a recording fake host service answers through the facade's listener.

#include "fcallcpp/testing/FacadeCases.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/SpeechServiceFacade.h"
#include "idl/fcallcpp/navigation/SpeechServiceProvider.h"
#include "idl/testing/navigation/SpeechService.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Sends speech requests from a consumer to the recording host and brings answers and result values
// back through the host's listener. Plain request and answer pairs sit in operationCases(), while
// the other tests build a World and control when the host is present, who has subscribed and when
// the host leaves. A request and its later result are separate roads: the answer returns to the
// caller with its token, whereas a result value goes to whoever has subscribed that attribute.
QZ_FACADE_CASES(navigation, SpeechService);
using Listener = sdk::SpeechService::IListener;
namespace Types = sdk::SpeechServiceTypes;

using OperationCase = qz::iface::adaptor::fcallcpp::testing::FacadeOperationCase<World>;

// Each row lists the call, the arguments as the host should print them, the host's answer and the
// callback expected at the consumer. Request_TtsStop has two rows, one answered normally and one
// with an error.
std::vector<OperationCase> operationCases() {
    // Strings print in quotes and in argument order, so swapped texts are noticed. The first
    // argument must keep its sign (-1), whereas the answer 4294967295 must stay unsigned.
    return {
        {"Request_TtsPlay",
         [](sdk::SpeechService& c, void* t) { c.Request_TtsPlay(7, "Turn left", "voice=2", t); },
         "value=7, text1=\"Turn left\", text2=\"voice=2\"",
         [](Listener& l, void* t) { l.onRequest_TtsPlay(t, 3); }, "onRequest_TtsPlay", "value=3"},
        {"Request_TtsPlayTextFile",
         [](sdk::SpeechService& c, void* t) { c.Request_TtsPlayTextFile(-1, "/tmp/a.txt", "", t); },
         "value=-1, text1=\"/tmp/a.txt\", text2=\"\"",
         [](Listener& l, void* t) { l.onRequest_TtsPlayTextFile(t, 4294967295u); },
         "onRequest_TtsPlayTextFile", "value=4294967295"},
        {"Request_TtsStop", [](sdk::SpeechService& c, void* t) { c.Request_TtsStop(3, 0, t); },
         "value1=3, value2=0", [](Listener& l, void* t) { l.onRequest_TtsStop(t); },
         "onRequest_TtsStop", ""},
        // No operation has an error type: an error answer carries nothing.
        {"Request_TtsStop", [](sdk::SpeechService& c, void* t) { c.Request_TtsStop(3, 0, t); },
         "value1=3, value2=0", [](Listener& l, void* t) { l.onRequest_TtsStopError(t); },
         "onRequest_TtsStopError", ""},
        {"Request_TtsPause", [](sdk::SpeechService& c, void* t) { c.Request_TtsPause(-5, 9, t); },
         "value1=-5, value2=9", [](Listener& l, void* t) { l.onRequest_TtsPauseNotProcessed(t); },
         "onRequest_TtsPauseNotProcessed", ""},
        {"Request_TtsResume", [](sdk::SpeechService& c, void* t) { c.Request_TtsResume(1, 2, t); },
         "value1=1, value2=2", [](Listener& l, void* t) { l.onRequest_TtsResume(t); },
         "onRequest_TtsResume", ""},
    };
}

// Each operation reaches the host with its arguments in order, and the host's answer reaches
// the consumer with the consumer's token.
TEST(SpeechServiceFacade, OperationsReachTheHostAndItsAnswersTheConsumer) {
    for (const OperationCase& c : operationCases())
        qz::iface::adaptor::fcallcpp::testing::expectOperationRoad(c);
}

// Without a host the facade answers by itself: the call comes back as not processed and the
// subscription as an error, so the consumer is not left waiting for either.
TEST(SpeechServiceFacade, BeforeTheHostIsAvailableCallsAreNotProcessed) {
    World world(true, false);
    ASSERT_TRUE(world.listener.waitFor("onAvailable"));
    world.client->Request_TtsPause(1, 1, token(6));
    world.client->subscribeResponse_TtsPause();
    ASSERT_TRUE(world.listener.waitFor("onRequest_TtsPauseNotProcessed"));
    ASSERT_TRUE(world.listener.waitFor("onResponse_TtsPauseError"));
    // The token must be the one given with the call, since it is how the consumer matches an
    // answer to its request.
    EXPECT_EQ(token(6), world.listener.events("onRequest_TtsPauseNotProcessed").at(0).token);
    EXPECT_TRUE(world.host.events().empty());
}

// Two subscribers of one attribute make one host subscription; each value goes to the
// subscribers of its own attribute only, although both play attributes carry the same result
// type; a value before a sign-in is not replayed to it.
TEST(SpeechServiceFacade, ValuesReachTheSubscribersOfTheirOwnAttributeOnly) {
    World world;
    ASSERT_TRUE(world.available());
    Listener* host = world.host.listener();
    // Sent while nobody has subscribed. The first consumer signs in to this attribute afterwards,
    // and the value must be absent from its list below.
    host->onResponse_TtsStop(1, Types::TTS_STOP_RESULT_E::TTS_STOP_RESULT_ERROR);

    auto second = world.provider->createClient();
    fake::SpeechServiceRecordingListener secondListener;
    second->addListener(&secondListener);
    world.client->subscribeResponse_TtsEnd();
    world.client->subscribeResponse_TtsPlay();
    world.client->subscribeResponse_TtsStop();
    // The second sign-in for this attribute must not reach the host, which is why TtsEnd appears
    // only once in the names below.
    second->subscribeResponse_TtsEnd();
    second->subscribeResponse_TtsPlayTextFile();
    // All sign-ins must be through before the names are compared and before the host delivers.
    world.settleAll();
    EXPECT_EQ((std::vector<std::string>{"subscribeResponse_TtsEnd", "subscribeResponse_TtsPlay",
                                        "subscribeResponse_TtsStop",
                                        "subscribeResponse_TtsPlayTextFile"}),
              world.host.names());

    host->onResponse_TtsEnd(5, Types::TTS_END_RESULT_E::TTS_END_RESULT_STOPPED);
    host->onResponse_TtsPlayTextFile(6, Types::TTS_PLAY_RESULT_E::TTS_PLAY_RESULT_BUSY);
    // 99 is passed through the enumeration type and is expected to arrive as the bare number, so a
    // result without a printable name is neither dropped nor replaced.
    host->onResponse_TtsPlay(7, static_cast<Types::TTS_PLAY_RESULT_E>(99));
    host->onResponse_TtsPauseError();  // ignored
    // Each consumer is awaited on the last value meant for it; settling afterwards lets
    // misdirected values arrive before the lists are read.
    ASSERT_TRUE(world.listener.waitFor("onResponse_TtsPlay"));
    ASSERT_TRUE(secondListener.waitFor("onResponse_TtsPlayTextFile"));
    world.settleAll();
    std::vector<std::string> first, other;
    // rfind with position 0 matches only at the start of the name, so this keeps attribute
    // callbacks and skips events such as onAvailable.
    for (const auto& e : world.listener.events())
        if (e.name.rfind("onResponse_", 0) == 0) first.push_back(e.name + " " + e.arguments);
    for (const auto& e : secondListener.events())
        if (e.name.rfind("onResponse_", 0) == 0) other.push_back(e.name + " " + e.arguments);
    EXPECT_EQ((std::vector<std::string>{"onResponse_TtsEnd value=5, result=TTS_END_RESULT_STOPPED",
                                        "onResponse_TtsPlay value=7, result=99"}),
              first);
    EXPECT_EQ((std::vector<std::string>{
                  "onResponse_TtsEnd value=5, result=TTS_END_RESULT_STOPPED",
                  "onResponse_TtsPlayTextFile value=6, result=TTS_PLAY_RESULT_BUSY"}),
              other);

    // Clears the earlier subscriptions so that the next check sees only the effect of
    // unsubscribing.
    world.host.clear();
    world.client->unsubscribeResponse_TtsEnd();
    world.settleAll();
    // The second consumer still holds TtsEnd, so the host must not hear of the first one leaving.
    // Only the last unsubscription, below, is passed on.
    EXPECT_TRUE(world.host.names().empty());
    second->unsubscribeResponse_TtsEnd();
    ASSERT_TRUE(world.host.waitFor("unsubscribeResponse_TtsEnd"));
    // Done while secondListener still exists, because it is destroyed before second at the end of
    // the scope.
    second->reset();
}

// However the host goes away, nobody waits: the host is told to unsubscribe in declaration
// order, every subscriber is cancelled and every pending call answered as not processed.
TEST(SpeechServiceFacade, WhenTheHostGoesAwayNobodyIsLeftWaiting) {
    // The host does not come back after leaving, so each way starts with a new World.
    for (const auto& way : qz::iface::adaptor::fcallcpp::testing::facadeLeavings<World>()) {
        SCOPED_TRACE(way.name);
        World world;
        ASSERT_TRUE(world.available());
        // Resume is subscribed before play, but play must be unsubscribed first, which tells
        // declaration order from sign-in order.
        world.client->subscribeResponse_TtsResume();
        world.client->subscribeResponse_TtsPlay();
        world.client->Request_TtsPlay(1, "a", "b", token(1));
        world.client->Request_TtsStop(1, 0, token(2));
        // The later of the two calls has reached the host, so both are open when it leaves; the
        // host never answers them.
        ASSERT_TRUE(world.host.waitFor("Request_TtsStop"));
        // From here on the host's record contains only the calls made because of its leaving.
        world.host.clear();

        way.leave(world);
        ASSERT_TRUE(world.listener.waitFor("onRequest_TtsPlayNotProcessed"));
        ASSERT_TRUE(world.listener.waitFor("onRequest_TtsStopNotProcessed"));
        ASSERT_TRUE(world.listener.waitFor("onResponse_TtsPlayError"));
        ASSERT_TRUE(world.listener.waitFor("onResponse_TtsResumeError"));
        EXPECT_EQ((std::vector<std::string>{"unsubscribeResponse_TtsPlay",
                                            "unsubscribeResponse_TtsResume"}),
                  world.host.names());
        // What the host should see of its own removal differs between the ways, so the case
        // supplies it.
        EXPECT_EQ(way.removed, world.host.removed());
        // Answering the consumer is not enough; the facade must also have forgotten both calls.
        EXPECT_EQ(0u, world.facade->pendingCalls());
    }
}

}  // namespace
