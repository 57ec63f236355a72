/*
 * Drives the measuring of an alternative route and the decision to propose it, with the tests
 * playing the road book's part. A measurement runs in a fixed order: subscription, confirmation
 * with the start-of-route distance, a travel-time request for that distance, and its answer. The
 * fake road book records a ticket for each request, and the tests hand it back in the matching
 * callback. The detour tests put the traffic handler on top: an announced alternative makes it ask
 * for a refresh, the refresh starts the measurement, and the result is compared with the guided
 * route before a proposal reaches the sink.
 */
#include "FakeRoadbook.h"
#include "guidance/BLTrafficAlternativeHandler.h"

#include "config/Configuration.h"
#include "core/ResourcesBinder.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using bl::mgr::common::BLRouteContainer;
using bl::mgr::guidance::BLMinimalRoadbookHandler;
using bl::mgr::guidance::BLTrafficAlternativeHandler;
using bl::mgr::guidance::DetourProposal;
using bl::mgr::guidance::RouteInfo;
using bl::mgr::guidance::testing::FakeRoadbook;
namespace roadbook = ::qz::sdk::com::quellor::pellium::roadbook;

// Builds the smallest progress list a measurement can use: one start-of-route record with one
// update item. The distance is in centimetres and comes back unchanged in the travel-time request,
// so 1900000 here means a request for 1900000, or 19 km.
std::vector<roadbook::ProgressInformation> startOfRoute(std::uint32_t distanceCm) {
    roadbook::ProgressInformation record;
    record.m_ElementType = roadbook::ELEMENT_START_OF_ROUTE;
    roadbook::UpdateInformation item;
    item.StartOfEvent = distanceCm;
    record.m_UpdateInformation.push_back(item);
    return {record};
}

class Measured : public bl::mgr::guidance::IBLMinimalRoadbookHandlerObserver {
public:
    // The info arrives by non-const reference, so a copy is kept: the handler clears its own
    // measurement once it is finished, and the recorded values must not change with it.
    void onNotifyTimeToDestination(RouteInfo& info) override { infos.push_back(info); }
    std::vector<RouteInfo> infos;
};

TEST(MinimalRoadbookHandler, MeasuresTheRouteFromItsStartOfRouteElementAndEndsTheSubscription) {
    FakeRoadbook roadBook;
    BLMinimalRoadbookHandler handler(qz::core::ResourcesBinder(), nullptr);
    Measured observer;
    handler.start(&roadBook);
    handler.registerObserver(&observer);

    // A default-constructed info names no route to measure, so the handler must not send a
    // subscription for it.
    RouteInfo none;
    handler.getTiRouteInfo(none);
    EXPECT_TRUE(roadBook.subscriptions.empty());

    RouteInfo info;
    info.m_routeHandle = 4;
    info.m_routePathRole = 2;
    info.m_routeUid = {77, 1};
    handler.getTiRouteInfo(info);
    ASSERT_EQ(1u, roadBook.subscriptions.size());
    // Taken by value, because a reference into the fake's vector would dangle as soon as another
    // subscription is recorded.
    const FakeRoadbook::Subscription sub = roadBook.subscriptions.back();
    EXPECT_EQ(4, sub.route);
    EXPECT_EQ(2, sub.role);
    EXPECT_EQ(std::vector<int32_t>{roadbook::ELEMENT_START_OF_ROUTE}, sub.types);

    // Someone else's confirmation and the guided route's own road book are not this measurement.
    handler.onSubscribe(nullptr, 8, 4, {77, 1}, 2, startOfRoute(1));
    // This confirmation differs from the expected one in its role as well, 1 instead of 2, and has
    // no ticket of this handler either.
    handler.onSubscribe(nullptr, 8, 4, {77, 1}, 1, startOfRoute(1));
    EXPECT_TRUE(roadBook.travelTimes.empty());

    // The matching confirmation brings subscription handle 9 and the route's length. The length is
    // what triggers the travel-time request, and the handle is what has to be unsubscribed at the
    // end.
    handler.onSubscribe(sub.ticket, 9, 4, {77, 1}, 2, startOfRoute(1900000));
    ASSERT_EQ(1u, roadBook.travelTimes.size());
    EXPECT_EQ(roadbook::TIME_MODE_TO_END, roadBook.travelTimes.back().mode);
    EXPECT_EQ(std::vector<uint32_t>{1900000}, roadBook.travelTimes.back().distances);
    const FakeRoadbook::Ticket ticket = roadBook.travelTimes.back().ticket;

    // A reply for another distance or another calculation keeps the measurement open.
    handler.onGetRemainingTravelTime(ticket, 4, {77, 1}, {{1800000, 1400}});
    // The uid is 78 instead of 77: the route handle alone does not identify a calculation, so the
    // uid has to match too.
    handler.onGetRemainingTravelTime(ticket, 4, {78, 1}, {{1900000, 1400}});
    handler.onGetRemainingTravelTime(nullptr, 4, {77, 1}, {{1900000, 1400}});
    EXPECT_TRUE(observer.infos.empty());
    // Handle 9 is still held, so the three replies above have neither finished the measurement nor
    // dropped its subscription.
    EXPECT_EQ(9u, handler.routeInfo().m_subscriptionHandle);

    // Ticket, route, uid and distance now fit together, so this one reply completes the
    // measurement: the observer is told, handle 9 is unsubscribed and the handler's own info goes
    // back to route 0.
    handler.onGetRemainingTravelTime(ticket, 4, {77, 1}, {{1900000, 1490}});
    ASSERT_EQ(1u, observer.infos.size());
    EXPECT_EQ(4, observer.infos[0].m_routeHandle);
    EXPECT_EQ(77u, observer.infos[0].m_routeUid.m_Uid);
    EXPECT_EQ(1900000, observer.infos[0].m_distance);
    EXPECT_EQ(1490, observer.infos[0].m_travelTime);
    // The info handed on carries no subscription handle, so an observer cannot mistake the ended
    // subscription for one it has to release.
    EXPECT_EQ(0u, observer.infos[0].m_subscriptionHandle);
    EXPECT_EQ(std::vector<uint32_t>{9}, roadBook.unsubscribed);
    EXPECT_EQ(0, handler.routeInfo().m_routeHandle);

    // A later reply finds nothing to measure.
    handler.onGetRemainingTravelTime(ticket, 4, {77, 1}, {{1900000, 1490}});
    EXPECT_EQ(1u, observer.infos.size());
    handler.stop();
}

// One measurement runs at a time. Starting the second must release handle 9 of the first, or the
// road book would go on serving a route that nobody measures.
TEST(MinimalRoadbookHandler, ANewMeasurementEndsTheOldSubscription) {
    FakeRoadbook roadBook;
    BLMinimalRoadbookHandler handler(qz::core::ResourcesBinder(), nullptr);
    handler.start(&roadBook);
    RouteInfo first;
    first.m_routeHandle = 4;
    first.m_routePathRole = 2;
    first.m_routeUid = {77, 1};
    handler.getTiRouteInfo(first);
    // The empty progress list confirms the subscription without a distance, which leaves the first
    // measurement open and waiting.
    handler.onSubscribe(roadBook.subscriptions.back().ticket, 9, 4, {77, 1}, 2, {});
    RouteInfo second = first;
    second.m_routeHandle = 5;
    handler.getTiRouteInfo(second);
    EXPECT_EQ(std::vector<uint32_t>{9}, roadBook.unsubscribed);
    // The first measurement's confirmation arriving late is not left subscribed.
    handler.onSubscribe(roadBook.subscriptions.back().ticket, 12, 4, {77, 1}, 2, {});
    // Handle 12 was confirmed for route 4 while route 5 is being measured, so it is ended at once.
    // The order shows that 9 went first, when the second measurement began.
    EXPECT_EQ((std::vector<uint32_t>{9, 12}), roadBook.unsubscribed);
    handler.stop();
}

// A progress notification without a subscription of its own is said at every drive: at DEBUG
// while nothing is measured (it is another handler's road book), at ERROR while a measurement
// waits for its confirmation.
TEST(MinimalRoadbookHandler, AProgressNotificationWithoutItsSubscriptionIsLogged) {
    qztest::LogCapture capture;
    FakeRoadbook roadBook;
    BLMinimalRoadbookHandler handler(qz::core::ResourcesBinder(), nullptr);
    handler.start(&roadBook);
    const std::string line = "onProgressNotification - no subscribed";
    handler.onProgressNotification(3, {77, 1}, startOfRoute(1900000));
    EXPECT_EQ(1u, capture.count(qz::base::log::LEVEL_DEBUG, line));
    // The same text is counted at both levels, since the level is what tells the harmless case
    // from the one worth attention.
    EXPECT_EQ(0u, capture.count(qz::base::log::LEVEL_ERROR, line));
    RouteInfo info;
    info.m_routeHandle = 4;
    info.m_routePathRole = 2;
    info.m_routeUid = {77, 1};
    handler.getTiRouteInfo(info);
    // Route and uid fit the measurement, but its confirmation has not come, so the distance in
    // this notification must not lead to a travel-time request.
    handler.onProgressNotification(4, {77, 1}, startOfRoute(1900000));
    EXPECT_EQ(1u, capture.count(qz::base::log::LEVEL_ERROR, line));
    EXPECT_TRUE(roadBook.travelTimes.empty());
    handler.stop();
}

// The fixture is itself the handler's observer and also collects the proposals, so a test sees
// both outputs: the request for a refresh and the published result.
class DetourTest : public ::testing::Test, public bl::mgr::guidance::IBLTrafficAlternativeHandlerObserver {
protected:
    DetourTest()
        : m_handler(qz::core::ResourcesBinder(), nullptr,
                    [](double cm) { return std::to_string(static_cast<long>(cm / 100000)) + " km"; }) {
        // The baseline that the savings are taken from. An alternative of 1490 s saves 310 s, and
        // one of 1600000 cm saves 400000 cm, which the formatter above turns into "4 km".
        m_guided->timeToDestinationS = 1800;
        m_guided->distanceCm = 2000000;
    }
    void SetUp() override { enable(true); }
    // The handler is stopped while the observer, the sink's vector and the fake road book still
    // exist, as it holds pointers or captures to them.
    void TearDown() override {
        m_handler.stop();
        qz::base::config::Configuration::loadString("");
    }
    void enable(bool traffic) {
        // The switch is loaded before the handler starts, so that the handler finds the wanted
        // value. To change it, a test stops the handler first and calls this again.
        qz::base::config::Configuration::loadString(std::string("[IVI_REG_ENABLE]\ntraffic=") +
                                                    (traffic ? "true" : "false") + "\n");
        m_handler.start(nullptr, &m_roadBook);
        m_handler.registerObserver(this);
        m_handler.setProposalSink([this](const DetourProposal& p) { m_published.push_back(p); });
        m_handler.startGuidedRoute(m_guided);
    }
    // Stands for the controller's side and just counts. The refresh does not follow by itself
    // here: measure() makes it by calling UpdateTrafficRouteInfo.
    void updateDRGDestinationInfo() override { ++m_updates; }

    // The controller's refresh of the guided route, then the alternative's measurement.
    void measure(std::uint32_t uid, std::int32_t seconds, std::int32_t distanceCm) {
        // The subscription must be a new one. Otherwise back() would give the ticket of an earlier
        // measurement, and the callbacks below would answer the wrong request.
        const std::size_t before = m_roadBook.subscriptions.size();
        m_handler.UpdateTrafficRouteInfo();
        ASSERT_EQ(before + 1, m_roadBook.subscriptions.size());
        m_handler.minimalRoadbookHandler().onSubscribe(m_roadBook.subscriptions.back().ticket, 20, 3, {uid, 0}, 2,
                                                       startOfRoute(static_cast<std::uint32_t>(distanceCm)));
        m_handler.minimalRoadbookHandler().onGetRemainingTravelTime(
            m_roadBook.travelTimes.back().ticket, 3, {uid, 0},
            {{static_cast<std::uint32_t>(distanceCm), static_cast<std::uint32_t>(seconds)}});
    }

    FakeRoadbook m_roadBook;
    BLTrafficAlternativeHandler m_handler;
    // Route handle 3 is the guided route, so alternatives announced for 3 are considered while
    // those for 0 or 9 are ignored.
    std::shared_ptr<BLRouteContainer> m_guided = std::make_shared<BLRouteContainer>(nullptr, 3);
    std::vector<DetourProposal> m_published;
    int m_updates = 0;
};

TEST_F(DetourTest, AnAlternativeIsProposedOnlyWhenItSavesMoreThanAThreshold) {
    struct Case {
        std::int32_t seconds;
        std::int32_t distanceCm;
        bool published;
        const char* hours;
        const char* minutes;
        bool timeValid;
        const char* distance;
        bool distanceValid;
    };
    // Guided route: 1800 s and 20 km left; thresholds 300 s and 3 km, both strict.
    const Case cases[] = {
        {1500, 1900000, false, "", "", false, "", false},
        {1800, 1700000, false, "", "", false, "", false},
        {1490, 2100000, true, "0", "5", true, "", false},
        {2000, 1600000, true, "", "", false, "4 km", true},
        {600, 1000000, true, "0", "20", true, "10 km", true},
    };
    // Raised before each announcement, because an alternative whose uid is already stored counts
    // as known and would start no comparison.
    std::uint32_t uid = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        m_published.clear();
        const int updates = m_updates;
        m_handler.onTrafficAlternativeAvailable(3, {++uid, 0}, {});
        EXPECT_EQ(updates + 1, m_updates);
        measure(uid, c.seconds, c.distanceCm);
        // An assertion rather than an expectation, as back() below must not be called on an empty
        // vector. Each saving counts by itself: 2000 s is slower than the guided 1800 s, yet the
        // route is published for its 4 km, with the time marked invalid and its texts empty.
        ASSERT_EQ(c.published ? 1u : 0u, m_published.size());
        if (!c.published) continue;
        const DetourProposal& p = m_published.back();
        EXPECT_EQ(3, p.routeHandle);
        EXPECT_EQ(c.hours, p.shortenTimeHoursNoUnit);
        // Minutes are rounded: 1800 - 1490 = 310 s gives "5", and 1800 - 600 = 1200 s gives "20".
        EXPECT_EQ(c.minutes, p.shortenTimeMinutesNoUnit);
        EXPECT_EQ(c.timeValid, p.shortenTimeValid);
        EXPECT_EQ(c.distance, p.shortenDistance);
        EXPECT_EQ(c.distanceValid, p.shortenDistanceValid);
    }
}

TEST_F(DetourTest, KnownForeignAndReplacedAlternativesStartNoComparison) {
    m_handler.onTrafficAlternativeAvailable(3, {0, 0}, {});  // uid 0 counts as known while none is stored
    m_handler.onTrafficAlternativeAvailable(0, {5, 0}, {});
    m_handler.onTrafficAlternativeAvailable(9, {5, 0}, {});
    EXPECT_EQ(0, m_updates);

    m_handler.onTrafficAlternativeAvailable(3, {5, 0}, {});
    // The second number of the uid differs, but the first is 5 again, so this is the known
    // alternative and no further refresh is asked for.
    m_handler.onTrafficAlternativeAvailable(3, {5, 7}, {});
    EXPECT_EQ(1, m_updates);

    // A newer alternative while the older is measured: the older's answer no longer counts.
    m_handler.UpdateTrafficRouteInfo();
    const FakeRoadbook::Ticket oldTicket = m_roadBook.subscriptions.back().ticket;
    m_handler.onTrafficAlternativeAvailable(3, {6, 0}, {});
    RouteInfo stale;
    stale.m_routeHandle = 3;
    stale.m_routeUid = {5, 0};
    stale.m_travelTime = 100;
    stale.m_distance = 100;
    // With 100 s against 1800 s this result would save 1700 s and be proposed. It is dropped
    // because its uid 5 is no longer the stored one.
    m_handler.onNotifyTimeToDestination(stale);
    m_handler.minimalRoadbookHandler().onSubscribe(oldTicket, 20, 3, {5, 0}, 2, startOfRoute(100));
    EXPECT_TRUE(m_published.empty());
    EXPECT_EQ(6u, m_handler.trafficRouteInfo().m_routeUid.m_Uid);

    // The same route again keeps the alternative; stopping guidance keeps the last proposal.
    m_handler.startGuidedRoute(m_guided);
    // Had the repeated start cleared the alternative, the measurement below would have nothing to
    // compare.
    EXPECT_EQ(6u, m_handler.trafficRouteInfo().m_routeUid.m_Uid);
    measure(6, 1000, 2000000);
    ASSERT_EQ(1u, m_published.size());
    m_handler.stopGuidedRoute();
    EXPECT_FALSE(m_handler.startGuidanceActive());
    EXPECT_EQ(0, m_handler.trafficRouteInfo().m_routeHandle);
    EXPECT_TRUE(m_handler.routeUpdateForDRG().shortenTimeValid);
    // The proposal outlives the guidance: 1800 - 1000 = 800 s is 13.3 minutes, shown as "13".
    EXPECT_EQ("13", m_handler.routeUpdateForDRG().shortenTimeMinutesNoUnit);
}

TEST_F(DetourTest, WithTheTrafficSwitchOffGuidanceStaysInactive) {
    // SetUp has already started guidance with the switch on, so both the route and the handler are
    // ended before the switch is turned off.
    m_handler.stopGuidedRoute();
    m_handler.stop();
    enable(false);
    EXPECT_FALSE(m_handler.startGuidanceActive());
    m_handler.onTrafficAlternativeAvailable(3, {5, 0}, {});
    EXPECT_EQ(0, m_updates);
    // A missing container and one with route handle 0 must both be accepted without activating
    // guidance.
    m_handler.startGuidedRoute(nullptr);
    m_handler.startGuidedRoute(std::make_shared<BLRouteContainer>(nullptr, 0));
    EXPECT_FALSE(m_handler.startGuidanceActive());
}

// Rounding comes before the split into hours and minutes, so 3599 s becomes 60 minutes and then
// "1" and "0", not "0" and "60". Half a minute rounds up, hours do not wrap after 24, and a
// negative time gives zeros.
TEST(TrafficAlternativeTimeText, RoundsToTheNearestMinute) {
    const struct {
        std::int32_t seconds;
        const char* hours;
        const char* minutes;
    } cases[] = {{5400, "1", "30"}, {3599, "1", "0"}, {29, "0", "0"}, {30, "0", "1"}, {90000, "25", "0"},
                 {-5, "0", "0"}};
    for (const auto& c : cases) {
        std::string hours, minutes;
        BLTrafficAlternativeHandler::convertSecondsToTimeString(c.seconds, hours, minutes);
        EXPECT_EQ(c.hours, hours) << c.seconds;
        EXPECT_EQ(c.minutes, minutes) << c.seconds;
    }
}

}  // namespace
