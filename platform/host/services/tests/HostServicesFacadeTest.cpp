// The stand-in host services behind the real facades, with real agents: a consumer of the
// deployment reaches the host's thread and back, and values follow subscriptions.

#include "LocationStandIn.h"
#include "SpeechServiceStandIn.h"

#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/LocationFacade.h"
#include "idl/fcallcpp/navigation/LocationProvider.h"
#include "idl/fcallcpp/navigation/SpeechServiceFacade.h"
#include "idl/fcallcpp/navigation/SpeechServiceProvider.h"
#include "idl/testing/navigation/Location.h"
#include "idl/testing/navigation/SpeechService.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace adaptors = qz::iface::adaptor::fcallcpp::com::quellor::navigation;
namespace fake = qz::iface::testing::com::quellor::navigation;
namespace sdk = qz::sdk::com::quellor::navigation;
using qz::iface::adaptor::fcallcpp::testing::FacadeWorld;
using qz::iface::adaptor::fcallcpp::testing::token;

// Subscribes to the end of a playback but not to its start, so one request shows both a value that
// is delivered and one that is held back.
TEST(HostServicesBehindFacades, APlaybackIsAnsweredAndReportedEnded) {
    FacadeWorld<adaptors::SpeechServiceFacade, adaptors::SpeechServiceProvider,
                qzhost::SpeechServiceStandIn, fake::SpeechServiceRecordingListener>
        world;
    // The stand-in reports itself available on its own.
    ASSERT_TRUE(world.listener.waitFor("onAvailable"));
    // The subscription has to come before the request, since a playback that ends without a
    // subscriber is not reported later.
    world.client->subscribeResponse_TtsEnd();
    world.client->Request_TtsPlay(3, "Turn right", "", token(1));
    ASSERT_TRUE(world.listener.waitFor("onResponse_TtsEnd"));
    const auto answer = world.listener.events("onRequest_TtsPlay").at(0);
    EXPECT_EQ(token(1), answer.token);
    // The value is the number the service gives the playback, counted from 1, and not the 3 passed
    // in the request. The end report below carries the same number, which is how a consumer
    // matches the two.
    EXPECT_EQ("value=1", answer.arguments);
    EXPECT_EQ("value=1, result=TTS_END_RESULT_NORMAL",
              world.listener.events("onResponse_TtsEnd").at(0).arguments);
    // Checked after the end has arrived: a start report would have come before it.
    EXPECT_TRUE(world.listener.events("onResponse_TtsPlay").empty()) << "not subscribed";
}

// The mounting is set before the subscription, so the value that arrives can only come from the
// request made after it.
TEST(HostServicesBehindFacades, TheGyroMountingSetIsReportedBack) {
    FacadeWorld<adaptors::LocationFacade, adaptors::LocationProvider, qzhost::LocationStandIn,
                fake::LocationRecordingListener>
        world;
    ASSERT_TRUE(world.listener.waitFor("onAvailable"));
    sdk::LocationTypes::LOCSRV_SET_GYRO_MOUNT mount;
    mount.value1 = 1;
    // 0.5 has an exact float representation, so it reads back as exactly "0.5" in the text below.
    mount.value2 = 0.5f;
    world.client->NotifySetGyroMountData(mount, token(1));
    world.client->subscribeResponseGyroMountInfoData();
    world.client->RequestGyroMountInfoData(token(2));
    ASSERT_TRUE(world.listener.waitFor("onResponseGyroMountInfoData"));
    EXPECT_EQ(token(1), world.listener.events("onNotifySetGyroMountData").at(0).token);
    EXPECT_EQ("result=0", world.listener.events("onRequestGyroMountInfoData").at(0).arguments);
    const std::string value = world.listener.events("onResponseGyroMountInfoData").at(0).arguments;
    // Compares the beginning of the text only: the two values set and value3, which was left alone
    // and reads 0. Later fields are not checked.
    EXPECT_EQ(0u, value.find("result=0, data={value1=1, value2=0.5, value3=0,")) << value;
    // Only the notification is counted; the request for the mounting is not.
    EXPECT_EQ(1u, world.host.acceptedNotifications());
}

}  // namespace
