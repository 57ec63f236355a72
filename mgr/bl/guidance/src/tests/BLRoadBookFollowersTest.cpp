// The handlers that follow the guided route's road book for the controller: the traffic along
// it, the waypoints' travel times and the travel time to the next maneuver.

#include "FakeRoadbook.h"
#include "guidance/BLManeuverInfoHandler.h"
#include "guidance/BLTrafficManeuverListHandler.h"
#include "guidance/BLWaypointHandler.h"
#include "mainmanager/CInterfaceFactory.h"
#include "guidancetest/FakeGuidanceController.h"

#include "core/ResourcesBinder.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using bl::mgr::guidance::BLManeuverInfoHandler;
using bl::mgr::guidance::BLTrafficManeuverListHandler;
using bl::mgr::guidance::BLWaypointHandler;
using bl::mgr::guidance::ManeuverInfo;
using bl::mgr::guidance::ManeuverTraveTime;
using bl::mgr::guidance::NextManeuverRecord;
using bl::mgr::guidance::TrafficFlowData;
using bl::mgr::guidance::testing::FakeRoadbook;
namespace roadbook = ::qz::sdk::com::quellor::pellium::roadbook;
namespace GuidanceInfos = ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos;

// -- Traffic along the route ----------------------------------------------------------------

class TrafficObserver : public bl::mgr::guidance::IBLTrafficManeuverListHandlerObserver {
public:
    void onTrafficFlowList(const std::vector<TrafficFlowData>& list) override { lists.push_back(list); }
    // The route's length comes first and the vehicle's remaining distance second, both in
    // centimetres.
    void onDistanceToDestination(std::uint32_t length, std::uint32_t current) override {
        distances.emplace_back(length, current);
    }
    std::vector<std::vector<TrafficFlowData>> lists;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> distances;
};

// Both ends are distances to the route's end, so a section normally starts at the larger value.
roadbook::UpdateInformation flowItem(std::uint32_t start, std::uint32_t end, std::int32_t los, std::uint32_t delay) {
    roadbook::UpdateInformation item;
    item.StartOfEvent = start;
    item.EndOfEvent = end;
    item.detail = roadbook::TrafficFlowDetail{los, delay};
    return item;
}

roadbook::ProgressInformation trafficRecord(std::uint32_t range, std::vector<roadbook::UpdateInformation> items) {
    roadbook::ProgressInformation record;
    record.m_ElementType = roadbook::ELEMENT_TRAFFIC_FLOW;
    record.m_CalculationRange = range;
    record.m_UpdateInformation = std::move(items);
    return record;
}

// A handler following guided route 3, which is 1000000 cm long. With no factory, the road book is
// handed to start() directly. The road book and the controller are declared before the handler, so
// they outlive it when the members are destroyed in reverse order.
struct TrafficWorld {
    TrafficWorld() : handler(qz::core::ResourcesBinder(), nullptr, &guidance) {
        guidance.guide(3);
        guidance.getGuidedRoute()->distanceCm = 1000000;
        handler.registerObserver(&observer);
        // The second registration of the same observer must change nothing; if it counted, each
        // list and distance would arrive twice and the size checks would fail.
        handler.registerObserver(&observer);
        handler.start(&roadBook);
    }
    // Subscribed and confirmed for route 3, calculation {7, 1}.
    void subscribe() {
        // The confirmation has to carry the ticket of the request just made, otherwise the handler
        // takes it for someone else's.
        handler.subscribeGuidedRoute(3);
        handler.onSubscribe(roadBook.subscriptions.back().ticket, 11, 3, {7, 1}, 1, {});
    }
    // The position falls by 1 cm per call, starting at 900000 in every drive, so a reported
    // distance tells which position of the drive triggered it.
    void drive(std::uint32_t count, std::uint8_t route = 3, roadbook::RouteUid uid = {7, 1}) {
        for (std::uint32_t i = 0; i < count; ++i) {
            roadbook::VehiclePosition position;
            position.m_RouteHandle = route;
            position.uid = uid;
            position.carPositionCm = 900000 - i;
            handler.setVehiclePositionInformation({position});
        }
    }

    FakeRoadbook roadBook;
    guidancetest::FakeGuidanceController guidance;
    BLTrafficManeuverListHandler handler;
    TrafficObserver observer;
};

TEST(TrafficManeuverListHandler, SubscribesTheGuidedRoutesTrafficFlowOnlyWithARoute) {
    TrafficWorld world;
    // Route handle 0 means no route, so no request reaches the road book.
    world.handler.subscribeRoadBook(0, 1);
    EXPECT_TRUE(world.roadBook.subscriptions.empty());
    EXPECT_FALSE(world.handler.subscribed());

    world.handler.subscribeGuidedRoute(3);
    ASSERT_EQ(1u, world.roadBook.subscriptions.size());
    EXPECT_EQ(3, world.roadBook.subscriptions[0].route);
    EXPECT_EQ(1, world.roadBook.subscriptions[0].role);
    EXPECT_EQ(std::vector<std::int32_t>{roadbook::ELEMENT_TRAFFIC_FLOW}, world.roadBook.subscriptions[0].types);
    // The handler counts as subscribed from the request on, while its subscription handle stays 0
    // until the confirmation arrives.
    EXPECT_TRUE(world.handler.subscribed());

    // Confirmations of other listeners' subscriptions, or of another route, are not taken;
    // each is traced, and only our own for another route is an error.
    qztest::LogCapture log;
    // Right route, but no ticket of ours: the ticket is checked as well as the route, so handle 12
    // is not taken.
    world.handler.onSubscribe(nullptr, 12, 3, {7, 1}, 1, {});
    world.handler.onSubscribe(nullptr, 14, 5, {7, 1}, 1, {});
    world.handler.onSubscribe(world.roadBook.subscriptions[0].ticket, 13, 4, {7, 1}, 1, {});
    EXPECT_EQ(0u, world.handler.subscriptionHandle());
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG,
                        "BLTrafficManeuverListHandler onSubscribe with routePathRole: 1 routeHandle:5 "
                        "subscriptionHandle:14 routeUid:7"));
    // Comparing the whole list also proves that the two foreign confirmations wrote no error.
    EXPECT_EQ((std::vector<std::string>{"BLTrafficManeuverListHandler The route handle is invalid: routeHandle: 4"}),
              log.texts(qz::base::log::LEVEL_ERROR));
    world.handler.onSubscribe(world.roadBook.subscriptions[0].ticket, 11, 3, {7, 1}, 1, {});
    EXPECT_EQ(11u, world.handler.subscriptionHandle());

    // The road book is given the confirmed handle 11, and the handler forgets its route as well.
    world.handler.unsubscribe();
    EXPECT_EQ(std::vector<std::uint32_t>{11}, world.roadBook.unsubscribed);
    EXPECT_FALSE(world.handler.subscribed());
    EXPECT_EQ(0, world.handler.routeHandle());
}

TEST(TrafficManeuverListHandler, TurnsTrafficFlowRecordsIntoSections) {
    TrafficWorld world;
    world.subscribe();
    // An item whose detail is a plain number instead of a traffic flow detail is left out, so the
    // three items below give two sections.
    roadbook::UpdateInformation noFlow;
    noFlow.detail = std::uint64_t{5};
    // Distances, range and delay are passed on unchanged, without rounding. The level of service
    // is translated: 5 becomes stationary traffic and 255 an incident.
    const std::vector<roadbook::ProgressInformation> progress{
        trafficRecord(400000, {flowItem(123456, 199, 5, 240), noFlow, flowItem(80000, 60000, 255, 30)})};

    // Another route's road book and other element types say nothing about this one.
    world.handler.onProgressNotification(4, {7, 1}, progress);
    roadbook::ProgressInformation other = progress[0];
    other.m_ElementType = roadbook::ELEMENT_ROAD_NAME;
    world.handler.onProgressNotification(3, {7, 1}, {other});
    EXPECT_TRUE(world.observer.lists.empty());

    world.handler.onProgressNotification(3, {7, 1}, progress);
    ASSERT_EQ(1u, world.observer.lists.size());
    const std::vector<TrafficFlowData>& list = world.observer.lists[0];
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(123456u, list[0].StartDistanceToEnd);
    EXPECT_EQ(199u, list[0].EndDistanceToEnd);
    EXPECT_EQ(400000u, list[0].CalculationRange);
    EXPECT_EQ(GuidanceInfos::LevelOfService::E_STATIONARY_TRAFFIC, list[0].TrafficFlowInfo.LOS);
    EXPECT_EQ(240u, list[0].TrafficFlowInfo.Delay);
    EXPECT_EQ(GuidanceInfos::LevelOfService::E_INCIDENT, list[1].TrafficFlowInfo.LOS);

    // The whole route looked at: one empty section; a record without items: an empty list.
    world.handler.onProgressNotification(3, {7, 1}, {trafficRecord(0, {flowItem(5, 1, 1, 1)}), trafficRecord(9, {})});
    ASSERT_EQ(3u, world.observer.lists.size());
    ASSERT_EQ(1u, world.observer.lists[1].size());
    EXPECT_EQ(0u, world.observer.lists[1][0].StartDistanceToEnd);
    EXPECT_EQ(0u, world.observer.lists[1][0].CalculationRange);
    EXPECT_EQ(GuidanceInfos::LevelOfService::E_UNKNOWN_TRAFFIC, world.observer.lists[1][0].TrafficFlowInfo.LOS);
    EXPECT_TRUE(world.observer.lists[2].empty());
}

TEST(TrafficManeuverListHandler, ReportsEvery32ndPositionOfTheSubscribedCalculation) {
    TrafficWorld world;
    // 40 positions would be enough for a report if they counted without a subscription.
    world.drive(40);  // before the subscription
    world.subscribe();
    // One short of a report. The ten foreign positions that follow would complete the 32 if either
    // the route or the calculation went unchecked.
    world.drive(31);
    world.drive(5, 3, {8, 1});  // another calculation of the route
    world.drive(5, 2);           // another route
    EXPECT_TRUE(world.observer.distances.empty());
    // This is the 32nd position that counts. It is the first of its own drive, so the reported
    // distance is 900000; the length comes from the guided route.
    world.drive(1);
    ASSERT_EQ(1u, world.observer.distances.size());
    EXPECT_EQ(std::make_pair(1000000u, 900000u), world.observer.distances[0]);
    // Counting starts again after a report, so the next one comes with the last of these 32
    // positions, at 900000 - 31.
    world.drive(32);
    ASSERT_EQ(2u, world.observer.distances.size());
    EXPECT_EQ(900000u - 31, world.observer.distances[1].second);

    // Without a guided route nothing counts.
    world.guidance.guide(0);
    // 100 positions would bring three more reports if they still counted.
    world.drive(100);
    EXPECT_EQ(2u, world.observer.distances.size());
}

// -- Waypoints -------------------------------------------------------------------------------

class WaypointObserver : public bl::mgr::guidance::IBLManeuverListHandlerObserver {
public:
    void onWaypointTravelTimes(const bl::mgr::route::WaypointTravelTimes& times) override { tables.push_back(times); }
    std::vector<bl::mgr::route::WaypointTravelTimes> tables;
};

ManeuverInfo waypointEntry(std::uint32_t distance, GuidanceInfos::ManeuverOpeType operation) {
    ManeuverInfo entry;
    entry.Distance = distance;
    entry.ManeuverOpeType = operation;
    return entry;
}

// Distance is the key that finds the waypoint in the table, while DistanceToEnd carries the
// distance from the vehicle and ends up as the waypoint's m_distance.
ManeuverTraveTime travelTime(std::uint32_t distance, std::uint32_t fromVehicle, std::uint32_t seconds) {
    ManeuverTraveTime entry;
    entry.Distance = distance;
    entry.DistanceToEnd = fromVehicle;
    entry.DistanceToEndTime = seconds;
    return entry;
}

TEST(WaypointHandler, KeepsTheWaypointsAddedAndTellsTheirTravelTimes) {
    FakeRoadbook roadBook;
    BLWaypointHandler handler(qz::core::ResourcesBinder(), nullptr);
    WaypointObserver observer;
    handler.registerObserver(&observer);
    handler.start(&roadBook);
    handler.startGuidance(3);
    EXPECT_EQ(3, handler.routeHandle());

    using Op = GuidanceInfos::ManeuverOpeType;
    // Of the five entries two remain, 5000 and 9000: the repeated 5000 adds nothing, distance 0 is
    // not a waypoint, and an update does not add the unknown 7000.
    handler.onNotifyData({waypointEntry(5000, Op::MANEUVEROPE_ADD), waypointEntry(5000, Op::MANEUVEROPE_ADD),
                          waypointEntry(0, Op::MANEUVEROPE_ADD), waypointEntry(9000, Op::MANEUVEROPE_ADD),
                          waypointEntry(7000, Op::MANEUVEROPE_UPDATE)});
    EXPECT_EQ(2u, handler.waypoints().size());
    // Adding waypoints alone tells the observer nothing; the table goes out with the travel times
    // or after a removal.
    EXPECT_TRUE(observer.tables.empty());

    // Times only fill waypoints already in the table. 1234 is not added, and 5000, for which no
    // time came, is still told with a time of 0.
    handler.onNotifyTraveTime({travelTime(9000, 41000, 30), travelTime(1234, 1, 1)});
    ASSERT_EQ(1u, observer.tables.size());
    EXPECT_EQ(41000u, observer.tables[0].at(9000).m_distance);
    EXPECT_EQ(30u, observer.tables[0].at(9000).m_travelTime);
    EXPECT_EQ(0u, observer.tables[0].at(5000).m_travelTime);
    EXPECT_EQ(0u, observer.tables[0].count(1234));

    // Only a waypoint the table has is removed and told.
    handler.onNotifyData({waypointEntry(6000, Op::MANEUVEROPE_DELETE)});
    EXPECT_EQ(1u, observer.tables.size());
    handler.onNotifyData({waypointEntry(9000, Op::MANEUVEROPE_DELETE)});
    ASSERT_EQ(2u, observer.tables.size());
    EXPECT_EQ(1u, observer.tables[1].size());
    EXPECT_EQ(1u, observer.tables[1].count(5000));

    // Nothing changed: the table is told all the same; after the guidance an empty one.
    handler.onNotifyTraveTime({});
    EXPECT_EQ(3u, observer.tables.size());
    // Stopping the guidance empties the table without telling it. The time for 5000 that follows
    // therefore finds no waypoint, and the observer gets an empty table.
    handler.stopGuidance();
    handler.onNotifyTraveTime({travelTime(5000, 1, 1)});
    ASSERT_EQ(4u, observer.tables.size());
    EXPECT_TRUE(observer.tables[3].empty());
}

// -- Travel time to the next maneuver -------------------------------------------------------

class NextManeuverObserver : public bl::mgr::guidance::IBLManeuverListHandlerObserver {
public:
    void onNextManeuverTravelTime(const NextManeuverRecord& record) override { records.push_back(record); }
    std::vector<NextManeuverRecord> records;
};

// As with the traffic handler, the road book is declared before the handler so that it is
// destroyed after it.
struct ManeuverInfoWorld {
    ManeuverInfoWorld() : handler(qz::core::ResourcesBinder(), nullptr) {
        handler.registerObserver(&observer);
        handler.start(&roadBook);
    }
    void at(std::uint32_t carPositionCm, std::uint8_t route = 3) {
        roadbook::VehiclePosition position;
        position.m_RouteHandle = route;
        position.uid = {7, 1};
        position.carPositionCm = carPositionCm;
        handler.setVehiclePositionInformation({position});
    }
    // The maneuver's distance is in metres while car positions are in centimetres. The calculation
    // {7, 1} is the one at() reports, so both belong to the same route calculation.
    void maneuverIn(std::uint32_t metres, std::string street = "Main Street") {
        NextManeuverRecord record;
        record.turnToStreets = std::move(street);
        record.distanceManeuver = metres;
        handler.updateDistanceTraveTime(record, {7, 1});
    }

    FakeRoadbook roadBook;
    BLManeuverInfoHandler handler;
    NextManeuverObserver observer;
};

// The start line is written before the road book is asked for.
struct StartLineFactory : bl::mgr::main::CInterfaceFactory {
    explicit StartLineFactory(std::string line) : line(std::move(line)) {}
    // The log is read at the moment of the call, because afterwards it could no longer be told
    // which of the two came first.
    roadbook::Roadbook* getRoadbook() override {
        loggedFirst = log.has(qz::base::log::LEVEL_DEBUG, line);
        ++asked;
        return &roadBook;
    }
    std::string line;
    qztest::LogCapture log;
    FakeRoadbook roadBook;
    bool loggedFirst = false;
    int asked = 0;
};

TEST(RoadBookFollowers, LogTheirStartBeforeTheyAskForTheRoadBook) {
    {
        // The factory is declared before the handler, which keeps a pointer to it, and so lives
        // longer. start() without an argument is the variant that fetches the road book from the
        // factory.
        StartLineFactory factory("BLManeuverInfoHandler::start: connect Listeners");
        BLManeuverInfoHandler handler(qz::core::ResourcesBinder(), &factory);
        handler.start();
        EXPECT_EQ(1, factory.asked);
        EXPECT_TRUE(factory.loggedFirst);
        handler.stop();
    }
    {
        StartLineFactory factory("BLTrafficManeuverListHandler start: connect Listeners");
        BLTrafficManeuverListHandler handler(qz::core::ResourcesBinder(), &factory, nullptr);
        handler.start();
        EXPECT_EQ(1, factory.asked);
        EXPECT_TRUE(factory.loggedFirst);
        handler.stop();
    }
}

TEST(ManeuverInfoHandler, AsksTheTimesAtTheVehicleAndAtTheManeuver) {
    ManeuverInfoWorld world;
    world.at(500000);  // before guidance: not taken
    EXPECT_EQ(0u, world.handler.distanceToEnd());
    world.handler.startGuidance(3);
    // Without a car position there is nothing to subtract the 1200 m from, so no times are asked.
    world.maneuverIn(1200);  // no position yet
    EXPECT_TRUE(world.roadBook.travelTimes.empty());

    world.at(1, 2);  // another route's entry first
    EXPECT_EQ(0u, world.handler.distanceToEnd());
    world.at(500000);
    // 6000 m are 600000 cm, more than the 500000 cm left to the route's end. At 0 m the vehicle is
    // already at the maneuver, and no times are needed either.
    world.maneuverIn(6000);  // beyond the route's end
    world.maneuverIn(0);
    EXPECT_TRUE(world.roadBook.travelTimes.empty());

    // 1200 m are 120000 cm, so the maneuver lies 500000 - 120000 = 380000 cm before the route's
    // end. The vehicle's own distance is asked first, the maneuver's second.
    world.maneuverIn(1200);
    ASSERT_EQ(1u, world.roadBook.travelTimes.size());
    const FakeRoadbook::TravelTimes request = world.roadBook.travelTimes[0];
    EXPECT_EQ(3, request.route);
    EXPECT_EQ(roadbook::TIME_MODE_TO_END, request.mode);
    EXPECT_EQ((std::vector<std::uint32_t>{500000, 380000}), request.distances);

    // Both times run to the route's end, so their difference is the time to the maneuver: 900 -
    // 840 = 60. The street name comes from the record kept since the request.
    world.handler.onGetRemainingTravelTime(request.ticket, 3, {7, 1}, {{500000, 900}, {380000, 840}});
    ASSERT_EQ(1u, world.observer.records.size());
    EXPECT_EQ(60u, world.observer.records[0].traveTimeToManeuver);
    EXPECT_EQ("Main Street", world.observer.records[0].turnToStreets);

    // Stopping resets the distance, and the position that follows is no longer taken.
    world.handler.stopGuidance();
    world.at(400000);
    EXPECT_EQ(0u, world.handler.distanceToEnd());
}

TEST(ManeuverInfoHandler, PassesOnOnlyAnAnswerOfItsOwnRequestWithTwoUsableTimes) {
    ManeuverInfoWorld world;
    world.handler.startGuidance(3);
    world.at(500000);
    world.maneuverIn(1200);
    // Copied now because a second request is made further down, while the answer there still uses
    // this first ticket.
    const FakeRoadbook::Ticket ticket = world.roadBook.travelTimes.at(0).ticket;
    struct Case {
        const char* what;
        FakeRoadbook::Ticket ticket;
        std::uint8_t route;
        roadbook::RouteUid uid;
        std::vector<roadbook::TravelTime> times;
    };
    // Each row spoils one thing in an otherwise good answer. The last four fail on the times: a
    // difference of 0, no entry for 380000, a time of 0, and a maneuver that would be reached 40
    // before the vehicle's own place.
    const std::vector<Case> ignored{
        {"another listener's answer", nullptr, 3, {7, 1}, {{500000, 900}, {380000, 840}}},
        {"another route", ticket, 4, {7, 1}, {{500000, 900}, {380000, 840}}},
        {"another calculation", ticket, 3, {7, 2}, {{500000, 900}, {380000, 840}}},
        {"equal times", ticket, 3, {7, 1}, {{500000, 840}, {380000, 840}}},
        {"the maneuver missing", ticket, 3, {7, 1}, {{500000, 900}}},
        {"a time of 0", ticket, 3, {7, 1}, {{500000, 900}, {380000, 0}}},
        {"the maneuver further than the vehicle", ticket, 3, {7, 1}, {{500000, 800}, {380000, 840}}},
    };
    for (const Case& c : ignored) {
        // No new request is made between the rows, so the good answer after the loop also shows
        // that refused answers do not use up the ticket.
        world.handler.onGetRemainingTravelTime(c.ticket, c.route, c.uid, c.times);
        EXPECT_TRUE(world.observer.records.empty()) << c.what;
    }
    // An answer that comes after a newer request completes the newer record.
    world.maneuverIn(1000, "Side Street");
    world.handler.onGetRemainingTravelTime(ticket, 3, {7, 1}, {{500000, 900}, {400000, 830}});
    ASSERT_EQ(1u, world.observer.records.size());
    EXPECT_EQ("Side Street", world.observer.records[0].turnToStreets);
    EXPECT_EQ(70u, world.observer.records[0].traveTimeToManeuver);
}

// Only the error answer of its request is said; a not-processed one passes without a line.
TEST(ManeuverInfoHandler, WritesOnlyTheErrorAnswerOfItsRequest) {
    ManeuverInfoWorld world;
    world.handler.startGuidance(3);
    world.at(500000);
    world.maneuverIn(1200);
    const FakeRoadbook::Ticket ticket = world.roadBook.travelTimes.at(0).ticket;
    // The capture starts after the request, so only what the two answers write is seen.
    qztest::LogCapture capture;
    world.handler.onGetRemainingTravelTimeNotProcessed(ticket);
    EXPECT_TRUE(capture.texts(qz::base::log::LEVEL_WARN, "bl::mgr::guidance::BLManeuverInfoHandler").empty());
    world.handler.onGetRemainingTravelTimeError(ticket);
    EXPECT_EQ(capture.texts(qz::base::log::LEVEL_WARN, "bl::mgr::guidance::BLManeuverInfoHandler"),
              std::vector<std::string>{"BLManeuverInfoHandler::onGetRemainingTravelTimeError"});
    EXPECT_TRUE(world.observer.records.empty());
}

// A drive builds a next-maneuver record many times a second: before the car's first position,
// at the maneuver, at the destination (the maneuver at the route's end) and on the way to it
// nothing is wrong; a maneuver beyond the route's end is, unless only the display rounding of
// its distance puts it there.
TEST(ManeuverInfoHandler, WarnsOnlyOfAManeuverBeyondTheRoutesEnd) {
    // All steps share one handler, and a position once given stays. The step without a position
    // therefore has to be the first.
    ManeuverInfoWorld world;
    world.handler.startGuidance(3);
    struct Step {
        const char* what;
        std::uint32_t carCm;  // 0: no position yet
        std::uint32_t maneuverM;
        std::size_t warnings;
    };
    // 5000 m from 500000 cm end exactly at the route's end, which is allowed. From 496000 they end
    // 40 m beyond it, and 10000 m from 960000 end 400 m beyond, both within the rounding. 5400 m
    // from 500000 also end 400 m beyond but do warn, so the allowance depends on the distance
    // shown and is no fixed length.
    const std::vector<Step> steps{
        {"no position yet", 0, 1200, 0},
        {"on the way", 500000, 1200, 0},
        {"at the maneuver", 500000, 0, 0},
        {"the destination ahead", 500000, 5000, 0},
        {"the destination 4960 m away shown as 5000 m", 496000, 5000, 0},
        {"the destination 9.6 km away shown as 10 km", 960000, 10000, 0},
        {"400 m beyond the route's end", 500000, 5400, 1},
        {"a kilometre beyond the route's end", 500000, 6000, 1},
        {"two kilometres beyond the route's end", 500000, 7000, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A fresh capture for each step keeps the warnings of earlier steps out of the count.
        qztest::LogCapture capture;
        if (step.carCm != 0) world.at(step.carCm);
        world.maneuverIn(step.maneuverM);
        // Requests are answered with usable times, so a warning written while handling the answer
        // would be counted too. Steps that make no request skip the loop.
        for (const auto& request : world.roadBook.travelTimes) {
            world.handler.onGetRemainingTravelTime(request.ticket, 3, {7, 1},
                                                   {{request.distances[0], 900}, {request.distances[1], 840}});
        }
        // Requests are dropped once answered, so the next step answers only its own.
        world.roadBook.travelTimes.clear();
        EXPECT_EQ(capture.texts(qz::base::log::LEVEL_WARN, "bl::mgr::guidance::BLManeuverInfoHandler").size(),
                  step.warnings);
    }
}

}  // namespace
