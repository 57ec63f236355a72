// The Location facade with real agents: a consumer calls and subscribes through the facade's
// proxy, a recording fake host service answers through the facade's listener. Records travel
// whole in both directions: requests answer a number first and their information later as a
// response value; conversion requests come from the host and their answers go back to it.

#include "fcallcpp/testing/FacadeCases.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/LocationFacade.h"
#include "idl/fcallcpp/navigation/LocationProvider.h"
#include "idl/testing/navigation/Location.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

QZ_FACADE_CASES(navigation, Location);
using Listener = sdk::Location::IListener;
namespace Types = sdk::LocationTypes;

// Builds a record from a seed through the fillSample overload for T. The same seed has to give the
// same record each time, because valueCases() is evaluated twice in one test and texts from the
// first run are compared with deliveries from the second.
template <class T>
T sample(int seed) {
    T value;
    fillSample(value, seed);
    return value;
}

// Gives the text that a recorder is expected to hold for a single argument called data. Expected
// and received text both come from printing, so a mismatch in a member shows up as a readable
// difference.
template <class T>
std::string data(const T& value) {
    return "data=" + testing::PrintToString(value);
}

// Builds a list whose value1 agrees with its length: satellites(3) has value1=3 and entries seeded
// 1, 2 and 3, so a swapped or dropped entry changes the text. The count is narrowed to 8 bits, so
// keep it at 255 or below.
Types::LOCSRV_ALL_SVS_INFO satellites(int count) {
    Types::LOCSRV_ALL_SVS_INFO all;
    all.value1 = static_cast<std::uint8_t>(count);
    for (int i = 0; i < count; ++i) all.svInfos.push_back(sample<Types::LOCSRV_SV_INFO>(i + 1));
    return all;
}

// Builds a command with exactly the requested number of bytes, so the same helper serves short and
// long payloads.
Types::LOCSRV_REPLAY_CMD replay(std::size_t length) {
    Types::LOCSRV_REPLAY_CMD command;
    command.value1 = 4;
    // The cast wraps modulo 256: i=36 gives 252 and i=37 gives 259-256=3. As 7 is odd, the bytes
    // repeat only after 256 steps, so a shift by a smaller distance alters the text.
    for (std::size_t i = 0; i < length; ++i) command.bytes.push_back(static_cast<std::uint8_t>(i * 7));
    return command;
}

using OperationCase = qz::iface::adaptor::fcallcpp::testing::FacadeOperationCase<World>;

// Each row holds the operation's name, the consumer's call, the arguments the host should record,
// the host's answer, and the callback with its arguments that the consumer should record. The
// answers differ in kind between rows: success, error and not processed. NotifyMmfbData appears
// twice, once for success and once for error.
std::vector<OperationCase> operationCases() {
    // The lambdas below capture these records by value because they run after this function has
    // returned; a capture by reference would dangle. The expected text in a row is printed from
    // the same record that its call sends.
    const auto mmfb = sample<Types::LOCSRV_MMFB>(3);
    const auto mount = sample<Types::LOCSRV_SET_GYRO_MOUNT>(4);
    const auto raw = sample<Types::LOCSRV_RAW_DR>(5);
    // 3000 bytes give a long payload, in contrast to the default-constructed command in the row
    // before it, whose byte list is empty.
    const auto longReplay = replay(3000);
    // Numbers are chosen where a wrong type would show. The result 0x80000000u must print as
    // 2147483648, which a signed 32-bit type would turn negative, and 0xFFFFFFFFu must print as
    // 4294967295 instead of -1.
    return {
        {"RequestFwInfoData", [](sdk::Location& c, void* t) { c.RequestFwInfoData(t); }, "",
         [](Listener& l, void* t) { l.onRequestFwInfoData(t, 5); }, "onRequestFwInfoData", "result=5"},
        {"RequestFixModeInfoData", [](sdk::Location& c, void* t) { c.RequestFixModeInfoData(t); }, "",
         [](Listener& l, void* t) { l.onRequestFixModeInfoData(t, 0x80000000u); },
         "onRequestFixModeInfoData", "result=2147483648"},
        {"RequestGyroParamInfoData", [](sdk::Location& c, void* t) { c.RequestGyroParamInfoData(t); },
         "", [](Listener& l, void* t) { l.onRequestGyroParamInfoDataError(t); },
         "onRequestGyroParamInfoDataError", ""},
        {"NotifyMmfbData", [mmfb](sdk::Location& c, void* t) { c.NotifyMmfbData(mmfb, t); }, data(mmfb),
         [](Listener& l, void* t) { l.onNotifyMmfbData(t); }, "onNotifyMmfbData", ""},
        {"NotifyMmfbData", [mmfb](sdk::Location& c, void* t) { c.NotifyMmfbData(mmfb, t); }, data(mmfb),
         [](Listener& l, void* t) { l.onNotifyMmfbDataError(t); }, "onNotifyMmfbDataError", ""},
        {"NotifySetGyroMountData",
         [mount](sdk::Location& c, void* t) { c.NotifySetGyroMountData(mount, t); }, data(mount),
         [](Listener& l, void* t) { l.onNotifySetGyroMountData(t); }, "onNotifySetGyroMountData", ""},
        {"NotifySetGnssConstData", [](sdk::Location& c, void* t) { c.NotifySetGnssConstData(0xFFFFFFFFu, t); },
         "data=4294967295", [](Listener& l, void* t) { l.onNotifySetGnssConstData(t); },
         "onNotifySetGnssConstData", ""},
        {"NotifySetResetCmdData", [](sdk::Location& c, void* t) { c.NotifySetResetCmdData(1, t); },
         "data=1", [](Listener& l, void* t) { l.onNotifySetResetCmdData(t); },
         "onNotifySetResetCmdData", ""},
        {"NotifySetLoggingCmdData", [](sdk::Location& c, void* t) { c.NotifySetLoggingCmdData(255, t); },
         "data=255", [](Listener& l, void* t) { l.onNotifySetLoggingCmdDataNotProcessed(t); },
         "onNotifySetLoggingCmdDataNotProcessed", ""},
        {"NotifySetReplayCmdData",
         [](sdk::Location& c, void* t) { c.NotifySetReplayCmdData(Types::LOCSRV_REPLAY_CMD(), t); },
         "data={value1=0, bytes=[]}", [](Listener& l, void* t) { l.onNotifySetReplayCmdData(t); },
         "onNotifySetReplayCmdData", ""},
        {"NotifySetReplayCmdData",
         [longReplay](sdk::Location& c, void* t) { c.NotifySetReplayCmdData(longReplay, t); },
         data(longReplay), [](Listener& l, void* t) { l.onNotifySetReplayCmdData(t); },
         "onNotifySetReplayCmdData", ""},
        {"ResponseCoordinateConvertFromWGS84ToGCJ02",
         [raw](sdk::Location& c, void* t) { c.ResponseCoordinateConvertFromWGS84ToGCJ02(raw, t); },
         data(raw), [](Listener& l, void* t) { l.onResponseCoordinateConvertFromWGS84ToGCJ02(t); },
         "onResponseCoordinateConvertFromWGS84ToGCJ02", ""},
    };
}

// Each operation reaches the host with its record or number whole, and the host's answer
// reaches the consumer with the consumer's token.
TEST(LocationFacade, OperationsReachTheHostAndItsAnswersTheConsumer) {
    // The range-for keeps the returned vector alive for the whole loop, so c stays a valid
    // reference.
    for (const OperationCase& c : operationCases())
        qz::iface::adaptor::fcallcpp::testing::expectOperationRoad(c);
}

// One delivery from the host to a subscriber. Rows depend on their order: a row may rely on a
// subscription made by an earlier one.
struct ValueCase {
    // Left null when an earlier row has already subscribed the same attribute, as the empty
    // satellite list does after the list of three. Callers must test it first, since invoking an
    // empty std::function throws.
    std::function<void(sdk::Location&)> subscribe;
    // Invoked on the host's listener after the subscriptions of all rows have been made.
    std::function<void(Listener&)> deliver;
    std::string expected;  // callback name and arguments as the consumer receives them
};

// Each record has its own seed. Raw data (8) and conversion request (13) share the type
// LOCSRV_RAW_DR, so only the callback name and the differing contents reveal a value sent down the
// wrong attribute.
std::vector<ValueCase> valueCases() {
    const auto three = satellites(3);
    const auto raw = sample<Types::LOCSRV_RAW_DR>(8);
    const auto firmware = sample<Types::LOCSRV_FW_INFO>(9);
    const auto accel = sample<Types::LOCSRV_ACCEL_PARAM_INFO>(10);
    const auto gyro = sample<Types::LOCSRV_GYRO_PARAM_INFO>(11);
    const auto filter = sample<Types::LOCSRV_ALT_FILTER>(12);
    const auto conversion = sample<Types::LOCSRV_RAW_DR>(13);
    // Deliveries follow this order, and ValuesReachTheirSubscribersWhole waits for the conversion
    // request as its sign that the last row has arrived. A new row therefore belongs before that
    // one, or the wait must change with it.
    return {
        {[](sdk::Location& c) { c.subscribeNotifyAllSvsInfoData(); },
         [three](Listener& l) { l.onNotifyAllSvsInfoData(three); },
         "onNotifyAllSvsInfoData " + data(three)},
        {nullptr, [](Listener& l) { l.onNotifyAllSvsInfoData(satellites(0)); },
         "onNotifyAllSvsInfoData " + data(satellites(0))},
        {[](sdk::Location& c) { c.subscribeNotifyRawDrData(); },
         [raw](Listener& l) { l.onNotifyRawDrData(raw); }, "onNotifyRawDrData " + data(raw)},
        {[](sdk::Location& c) { c.subscribeNotifyAltFilterData(); },
         [filter](Listener& l) { l.onNotifyAltFilterData(filter); },
         "onNotifyAltFilterData " + data(filter)},
        {[](sdk::Location& c) { c.subscribeResponseFwInfoData(); },
         [firmware](Listener& l) { l.onResponseFwInfoData(5, firmware); },
         "onResponseFwInfoData result=5, " + data(firmware)},
        {[](sdk::Location& c) { c.subscribeResponseAccelParamInfoData(); },
         [accel](Listener& l) { l.onResponseAccelParamInfoData(4294967295u, accel); },
         "onResponseAccelParamInfoData result=4294967295, " + data(accel)},
        {[](sdk::Location& c) { c.subscribeResponseGyroParamInfoData(); },
         [gyro](Listener& l) { l.onResponseGyroParamInfoData(0, gyro); },
         "onResponseGyroParamInfoData result=0, " + data(gyro)},
        {[](sdk::Location& c) { c.subscribeRequestCoordinateConvertFromWGS84ToGCJ02(); },
         [conversion](Listener& l) { l.onRequestCoordinateConvertFromWGS84ToGCJ02(conversion); },
         "onRequestCoordinateConvertFromWGS84ToGCJ02 " + data(conversion)},
    };
}

// Every value reaches the subscribers of its own attribute whole and in delivery order; an
// empty satellite list is delivered as such; the host's end of a subscription changes nothing.
TEST(LocationFacade, ValuesReachTheirSubscribersWhole) {
    World world;
    ASSERT_TRUE(world.available());
    std::vector<std::string> expected;
    // The first pass only subscribes and gathers the expected texts; delivering starts in a second
    // pass, over a freshly built but equal table.
    for (const ValueCase& c : valueCases()) {
        if (c.subscribe) c.subscribe(*world.client);
        expected.push_back(c.expected);
    }
    // Sign-ins have to be through before the host delivers, because a value sent earlier is not
    // replayed to a later subscriber.
    world.settleAll();
    Listener* host = world.host.listener();
    // One of these attributes has no subscriber and the other has one. Neither error may reach the
    // consumer; an extra event would lengthen received and fail the comparison.
    host->onNotifyGyroMeasDataError();
    host->onNotifyRawDrDataError();
    for (const ValueCase& c : valueCases()) c.deliver(*host);
    ASSERT_TRUE(world.listener.waitFor("onRequestCoordinateConvertFromWGS84ToGCJ02"));
    // Settling once more after the last expected value gives stray or duplicate events time to be
    // recorded.
    world.settleAll();
    std::vector<std::string> received;
    // The availability event is not part of the table, so it is left out. Everything else stays
    // in, so the comparison catches wrong order, duplicates and surplus callbacks alike.
    for (const auto& e : world.listener.events())
        if (e.name != "onAvailable") received.push_back(e.name + " " + e.arguments);
    EXPECT_EQ(expected, received);
}

// A conversion request that nobody subscribed is kept as the last value but goes nowhere, and
// a later subscriber receives only what the host delivers after its sign-in.
TEST(LocationFacade, AValueWithoutSubscribersIsKeptButNotReplayed) {
    World world;
    ASSERT_TRUE(world.available());
    // Two seeds make the records print differently, so the final comparison can tell a replayed
    // first value from the second.
    const auto first = sample<Types::LOCSRV_RAW_DR>(21);
    const auto second = sample<Types::LOCSRV_RAW_DR>(22);
    world.host.listener()->onRequestCoordinateConvertFromWGS84ToGCJ02(first);
    // Read straight after the delivery without a wait, so the facade must have stored the value
    // before the listener call returned. The facade keeps the mgr form, hence the conversion of
    // the expected record.
    EXPECT_EQ(toMgr(first), world.facade->lastRequestCoordinateConvertFromWGS84ToGCJ02().data);
    world.client->subscribeRequestCoordinateConvertFromWGS84ToGCJ02();
    // Seeing the subscription at the host proves that the sign-in went through, so the second
    // value cannot overtake it.
    ASSERT_TRUE(world.host.waitFor("subscribeRequestCoordinateConvertFromWGS84ToGCJ02"));
    world.settleAll();
    world.host.listener()->onRequestCoordinateConvertFromWGS84ToGCJ02(second);
    ASSERT_TRUE(world.listener.waitFor("onRequestCoordinateConvertFromWGS84ToGCJ02"));
    world.settleAll();
    const auto values = world.listener.events("onRequestCoordinateConvertFromWGS84ToGCJ02");
    // A replay of the first value would make this 2. The assertion also protects the index below
    // it.
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ(data(second), values[0].arguments);
    // The host received no conversion answer of its own request.
    EXPECT_TRUE(world.host.events("ResponseCoordinateConvertFromWGS84ToGCJ02").empty());
}

// However the host goes away, nobody waits: the subscribed attributes are unsubscribed in
// declaration order, every subscriber is cancelled and pending requests are not processed.
TEST(LocationFacade, WhenTheHostGoesAwayNobodyIsLeftWaiting) {
    // Every way of leaving gets a World of its own, as the host is gone after each.
    for (const auto& way : qz::iface::adaptor::fcallcpp::testing::facadeLeavings<World>()) {
        SCOPED_TRACE(way.name);
        World world;
        ASSERT_TRUE(world.available());
        // Signed in against declaration order: fix mode comes first here, yet raw data must be
        // unsubscribed first below.
        world.client->subscribeResponseFixModeInfoData();
        world.client->subscribeNotifyRawDrData();
        world.client->RequestPositionInfoData(token(1));
        world.client->NotifySetReplayCmdData(replay(10), token(2));
        // Both requests must be pending at the host before it leaves, so wait for the later one.
        ASSERT_TRUE(world.host.waitFor("NotifySetReplayCmdData"));
        // Drops the subscribe and request records, so that names() below lists only what the
        // leaving itself causes.
        world.host.clear();

        way.leave(world);
        ASSERT_TRUE(world.listener.waitFor("onRequestPositionInfoDataNotProcessed"));
        ASSERT_TRUE(world.listener.waitFor("onNotifySetReplayCmdDataNotProcessed"));
        ASSERT_TRUE(world.listener.waitFor("onNotifyRawDrDataError"));
        ASSERT_TRUE(world.listener.waitFor("onResponseFixModeInfoDataError"));
        EXPECT_EQ((std::vector<std::string>{"unsubscribeNotifyRawDrData",
                                            "unsubscribeResponseFixModeInfoData"}),
                  world.host.names());
        // The expected number or state of removals depends on the way of leaving, so it comes from
        // the case.
        EXPECT_EQ(way.removed, world.host.removed());
        // Both unanswered requests must also be gone from the facade's own bookkeeping.
        EXPECT_EQ(0u, world.facade->pendingCalls());
    }
}

}  // namespace
