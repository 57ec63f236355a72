// Traffic in process with real agents: what is particular to this interface (traffic message lists, details and settings, weather data).
// The generic road is covered by the shared adaptor suites.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "idl/fcallcpp/navigation/TrafficProvider.h"
#include "idl/testing/navigation/Traffic.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Drives a client and a recording fake server in one process and compares what each end heard. A
// request leaves through world.client, the fake answers it from the record it received, and
// world.listener keeps the result; an attribute runs the other way, from a push on the server to
// the listener. Each first push waits for the server's SIGN_IN event with that attribute's INDEX,
// so that a subscriber is known before the value leaves.
QZ_IN_PROCESS_PROVIDER_CASES(navigation, Traffic);

// ListeningTest supplies world with its listener already registered, so the cases start straight
// with a request or a subscription.
class TrafficInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

using T = mgr::Traffic;

// The focused index travels with its flag; the details arrive with theirs, the weather data
// with the outer request id first.
TEST_F(TrafficInProcess, OptionalValuesKeepTheirFlagsAndTheOuterRequestIdComesFirst) {
    world.client->SetTrafficMessageListCurrentFocusedElementIndex(9, false, token(1));
    ASSERT_TRUE(world.server.waitForCalls<T::SetTrafficMessageListCurrentFocusedElementIndexOperation>(1));
    // The lambda looks at the argument as the server received it: index 9 has to be there although
    // its flag is false, so an unset flag must not cost the value.
    EXPECT_TRUE(world.server.answer<T::SetTrafficMessageListCurrentFocusedElementIndexOperation>(
        1, [](T::SetTrafficMessageListCurrentFocusedElementIndexRecord& r) {
            return r.m_Argument.index == 9 && !r.m_Argument.indexValid;
        }));
    ASSERT_TRUE(world.listener.waitFor("onSetTrafficMessageListCurrentFocusedElementIndexResult"));

    using Details = T::TrafficMessageDetailsInfoAttribute;
    using Weather = T::WeatherDataInfosAttribute;
    world.client->subscribeTrafficMessageDetailsInfo();
    world.client->subscribeWeatherDataInfos();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Details::INDEX));
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Weather::INDEX));
    T::TrafficMessageDetailsInfoStatus details;
    details.trafficMessageDetailsInfo.id = 4;
    // The four channels get different values, so a swapped pair shows in the printout as red=1 to
    // alpha=4. The colour is expected there even though flowColorValid is false.
    details.trafficMessageDetailsInfo.flowColor = {1, 2, 3, 4};
    details.trafficMessageDetailsInfo.flowColorValid = false;
    details.trafficMessageDetailsInfoValid = true;
    world.server.push<Details>(details);
    T::WeatherDataInfosStatus weather;
    // The outer id 11 and the nested id 12 differ, so the printout tells them apart.
    weather.requestId = 11;
    weather.weatherDataInfos.requestId = 12;
    world.server.push<Weather>(weather);
    ASSERT_TRUE(world.listener.waitFor("onTrafficMessageDetailsInfoStatus"));
    ASSERT_TRUE(world.listener.waitFor("onWeatherDataInfosStatus"));
    const std::string heardDetails = world.listener.events("onTrafficMessageDetailsInfoStatus")[0].arguments;
    EXPECT_NE(std::string::npos, heardDetails.find("flowColor={red=1, green=2, blue=3, alpha=4}")) << heardDetails;
    EXPECT_NE(std::string::npos, heardDetails.rfind("trafficMessageDetailsInfoValid=true")) << heardDetails;
    const std::string heardWeather = world.listener.events("onWeatherDataInfosStatus")[0].arguments;
    // Position 0 means the printout begins with the outer id; the nested one may stand anywhere
    // after it.
    EXPECT_EQ(0u, heardWeather.find("requestId=11")) << heardWeather;
    EXPECT_NE(std::string::npos, heardWeather.find("requestId=12")) << heardWeather;
}

// The signed count and the end of a subscription from the server's side.
TEST_F(TrafficInProcess, NegativeCountArrivesAndACancelEndsTheSubscription) {
    using Count = T::CountOfAllTrafficMessagesAttribute;
    world.client->subscribeCountOfAllTrafficMessages();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Count::INDEX));
    // A count turned unsigned on the way would print as a large positive number instead of -1.
    world.server.push<Count>(T::CountOfAllTrafficMessagesStatus{-1});
    ASSERT_TRUE(world.listener.waitFor("onCountOfAllTrafficMessagesStatus"));
    EXPECT_EQ("countOfAllTrafficMessages=-1",
              world.listener.events("onCountOfAllTrafficMessagesStatus")[0].arguments);
    // The client never unsubscribes here; the cancel it hears comes from the server alone.
    world.server.cancelAll<Count>();
    ASSERT_TRUE(world.listener.waitFor("onCountOfAllTrafficMessagesCancel"));
}

}  // namespace
