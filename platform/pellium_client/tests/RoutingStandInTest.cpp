// The stand-in engine's route calculation: a created route takes waypoints, is calculated into
// a plausible road route, reports its overview, and is deleted; what cannot be done is answered
// with an error, and a cancelled or unreachable calculation fails with its code.

#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using pellium::Ticket;
using Routing = pellium::route::Routing;
// The stand-in's town streets (40 km/h) and country roads (80 km/h), metres per second.
const double kTownSpeed = 40 / 3.6;
const double kCountrySpeed = 80 / 3.6;
// Dividing km/h by 3.6 gives metres per second, so the expressway's 100 km/h is about 27.8 and the
// motorway's 120 about 33.3. The duration checks divide metres by these to get seconds.
const double kExpresswaySpeed = 100 / 3.6;
const double kMotorwaySpeed = 120 / 3.6;

// Writes each answer as a line; pulls on the engine thread.
class RoutingRecorder : public Routing::IListener {
public:
    // The ticket is dropped here and in the other callbacks, so a test tells answers apart by
    // their order and by the handle or code in the line, not by the request they belong to.
    void onCreateRoute(Ticket, pellium::route::RouteHandle route) override {
        add("onCreateRoute " + std::to_string(route));
    }
    void onCreateRouteError(Ticket) override { add("onCreateRouteError"); }
    void onSetWaypointsWithRouteOptions(Ticket) override { add("onSetWaypointsWithRouteOptions"); }
    void onSetWaypointsWithRouteOptionsError(Ticket) override {
        add("onSetWaypointsWithRouteOptionsError");
    }
    void onSetTransportationMeans(Ticket) override { add("onSetTransportationMeans"); }
    void onSetTransportationMeansError(Ticket) override { add("onSetTransportationMeansError"); }
    void onCalculateRoute(Ticket) override { add("onCalculateRoute"); }
    void onCalculateRouteError(Ticket, int32_t code) override {
        add("onCalculateRouteError " + std::to_string(code));
    }
    void onCancelRouteCalculation(Ticket) override { add("onCancelRouteCalculation"); }
    void onDeleteRoute(Ticket) override { add("onDeleteRoute"); }
    void onDeleteRouteError(Ticket) override { add("onDeleteRouteError"); }
    void onGetRouteOverview(Ticket, const pellium::route::RouteOverview& overview) override {
        // The overview first: the line wakes the test, which reads it at once.
        {
            // The engine thread writes the copy while the test thread may be in overview(), so
            // both take m_mutex. Only the latest overview is kept; an error answer leaves the
            // previous one in place.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_overview = overview;
        }
        add("onGetRouteOverview");
    }
    void onGetRouteOverviewError(Ticket) override { add("onGetRouteOverviewError"); }
    void onRouteCalculationSuccessful(pellium::route::RouteHandle route,
                                      const pellium::route::CalculationResult& result) override {
        // Only the keys of the result go into the line, not their values. A result holding the key
        // 389 for route 1 becomes "onRouteCalculationSuccessful 1 with 389"; an empty result
        // leaves out the "with" part altogether.
        std::string keys;
        for (const auto& entry : result) keys += " " + std::to_string(entry.first);
        add("onRouteCalculationSuccessful " + std::to_string(route) + (keys.empty() ? "" : " with" + keys));
    }
    void onSetNumberOfAlternatives(Ticket) override { add("onSetNumberOfAlternatives"); }
    void onGetAlternativeRoutes(Ticket, pellium::route::RouteHandle main,
                                const std::vector<pellium::route::RouteHandle>& alternatives) override {
        // Each handle brings its own leading space, so main route 1 with alternatives 2 and 3
        // reads "onGetAlternativeRoutes 1: 2 3", and without alternatives the line ends at the
        // colon.
        std::string list;
        for (auto h : alternatives) list += " " + std::to_string(h);
        add("onGetAlternativeRoutes " + std::to_string(main) + ":" + list);
    }
    void onGetAlternativeRoutesError(Ticket) override { add("onGetAlternativeRoutesError"); }
    void onSetEcoConsumptionParameter(Ticket) override { add("onSetEcoConsumptionParameter"); }
    void onSetEcoConsumptionParameterError(Ticket) override {
        add("onSetEcoConsumptionParameterError");
    }
    void onRouteCalculationFailed(pellium::route::RouteHandle route, int32_t code) override {
        add("onRouteCalculationFailed " + std::to_string(route) + " " + std::to_string(code));
    }
    void onRouteCalculationProgressUpdate(pellium::route::RouteHandle, int32_t status,
                                          int32_t progress) override {
        // The route handle is left out, so "progress 1 0" means status 1 at 0 percent for
        // whichever route is being calculated. The tests run one calculation at a time, which
        // keeps this unambiguous.
        add("progress " + std::to_string(status) + " " + std::to_string(progress));
    }
    void onSubscribeCalculationProgress(Ticket) override { add("onSubscribeCalculationProgress"); }
    void onSubscribeCalculationResults(Ticket) override { add("onSubscribeCalculationResults"); }
    void onSubscribeRouteInvalidation(Ticket) override { add("onSubscribeRouteInvalidation"); }
    void onGetRoutingCapabilities(Ticket, const pellium::route::RoutingCapabilities& c) override {
        add("onGetRoutingCapabilities " + std::to_string(c.maxWaypoints) + " " +
            std::to_string(c.maxAlternatives) + " " + std::to_string(c.maxRoutes));
    }
    void onGetSupportedTransportationMeans(Ticket, const std::vector<int32_t>& means) override {
        std::string list;
        for (int32_t m : means) list += " " + std::to_string(m);
        add("onGetSupportedTransportationMeans" + list);
    }
    void onAvailable(Routing*) override { add("onAvailable"); }
    void onEventsPending(Routing* service) override {
        // Events are pulled one by one until dispatchEvents reports that none is left; each pull
        // ends up in one of the callbacks above. Stopping after the first would leave the rest
        // waiting for another notification.
        while (service->dispatchEvents(this)) {
        }
    }

    // The events after the first `from`, once `count` of them have arrived.
    std::vector<std::string> after(std::size_t from, std::size_t count) {
        // The wait is for the journal's total size: from 1 and count 6 means seven entries.
        // Everything past `from` is returned, so surplus events show up in the result and break an
        // exact comparison. Should fewer than `from` entries exist, std::min moves the start to
        // the end and the result is empty rather than an iterator out of range.
        m_journal.waitSize(from + count);
        const std::vector<std::string> all = m_journal.entries();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
    }
    pellium::route::RouteOverview overview() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_overview;
    }

private:
    void add(const std::string& event) { m_journal.add(event); }

    qztest::Journal m_journal;
    std::mutex m_mutex;
    pellium::route::RouteOverview m_overview;
};

// Each pair is latitude first, then longitude, stored under the attributes 160 and 161: {48.2,
// 11.65} is a place near Munich. setRealPosition takes the two the other way round, longitude
// first, so coordinates must not be copied between the calls unchanged.
pellium::route::WaypointDescriptions waypointsAt(const std::vector<std::pair<double, double>>& points) {
    pellium::route::WaypointDescriptions list;
    for (const auto& p : points) {
        pellium::route::WaypointDescription w;
        w.attributes[160] = p.first;
        w.attributes[161] = p.second;
        list.push_back(w);
    }
    return list;
}

// Gives each test its own client, recorder and read position. Tests send requests through
// m_routing, the engine's answers reach m_recorder as lines, and next() hands out the lines not
// yet seen. GoogleTest builds a new fixture object for each test, so the journal starts empty.
class RoutingStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        // Availability is set before the client is created, and the listener is added afterwards.
        // PosInput is made available too because some tests move the vehicle, from which the
        // routes start.
        control::setAvailability<Routing>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::pos::PosInput>(control::Availability::AVAILABLE);
        m_client = qz_sdk_createPelliumClient();
        m_routing = m_client->getRouting();
        ASSERT_TRUE(m_routing->addListener(&m_recorder));
        // The availability notice is the first line of the journal. It is read with after()
        // directly, so m_seen has to be set to 1 by hand; otherwise the first next() of a test
        // would return "onAvailable" again.
        ASSERT_EQ(m_recorder.after(0, 1), (std::vector<std::string>{"onAvailable"}));
        m_seen = 1;
    }
    void TearDown() override {
        // The listener goes before the client is released, and both happen before the fixture's
        // members are destroyed, so the recorder outlives its registration.
        m_routing->removeListener(&m_recorder);
        m_client->release();
        control::reset();
    }
    std::vector<std::string> next(std::size_t count) {
        auto events = m_recorder.after(m_seen, count);
        // The position moves on by what was returned, not by what was asked for. Surplus events
        // are therefore reported once and not repeated, and after a shortfall the late events turn
        // up in the next call. A test has to account for every answer in order, including those it
        // does not care about.
        m_seen += events.size();
        return events;
    }

    qz::sdk::PelliumClient* m_client = nullptr;
    Routing* m_routing = nullptr;
    RoutingRecorder m_recorder;
    std::size_t m_seen = 0;
};

// A route starts where the engine's vehicle is: at the fixed place in Ulm until the BL puts it
// elsewhere. Each leg is cut into the roads its length calls for, driven at their speeds.
TEST_F(RoutingStandInTest, ACalculatedRouteStartsAtTheVehicleAndTakesTheRoadsOfItsLegs) {
    // Asks for five overview values and consumes exactly the one answer, so it may only be called
    // when no other event is outstanding. The map returned is a copy and stays valid when the next
    // overview arrives.
    const auto overviewOf = [this](pellium::route::RouteHandle route) {
        m_routing->getRouteOverview(1, route, {399, 398, 395, 394, 393}, nullptr);
        EXPECT_EQ(next(1), (std::vector<std::string>{"onGetRouteOverview"}));
        return m_recorder.overview();
    };
    // From Ulm to 48.2 11.65, some 124.6 km as the crow flies: a motorway leg of 5 roads, 2 km
    // of town at either end, 8 km of expressway before the motorway and of country road after.
    m_routing->createRoute(1, nullptr);
    m_routing->setWaypointsWithRouteOptions(1, 1, 1, waypointsAt({{48.2, 11.65}}), nullptr);
    m_routing->calculateRoute(1, 1, nullptr);
    // Six lines belong to the three requests: the created route, the waypoints, the accepted
    // calculation, two progress reports and the success. The success comes last, so checking the
    // final line is enough here.
    ASSERT_EQ(next(6).back(), "onRouteCalculationSuccessful 1");
    auto overview = overviewOf(1);
    double metres = boost::get<double>(overview.at(399));
    // The expected road length is a quarter more than the straight line: 1.25 times 124,600 m is
    // 155,750 m, give or take a kilometre.
    EXPECT_NEAR(metres, 1.25 * 124600, 1000);
    // The parts with fixed lengths are 4,000 m of town, 8,000 m of expressway and 8,000 m of
    // country road, and the remaining metres are motorway. For 155,750 m that is 360 + 288 + 360 +
    // 4,072.5 seconds, about 5,080 in all. The length measured above is used, so its tolerance
    // does not leak into the duration.
    EXPECT_NEAR(boost::get<int32_t>(overview.at(398)),
                4000 / kTownSpeed + 8000 / kExpresswaySpeed + 8000 / kCountrySpeed +
                    (metres - 20000) / kMotorwaySpeed,
                3);
    EXPECT_EQ(boost::get<int32_t>(overview.at(395)), 5);

    // With the vehicle in Munich, two stops: about 8.7 km, then about 11 km further; each leg
    // a country road between 2 km of town at either end.
    m_client->getPosInput()->setRealPosition(11.576124, 48.137154, 0.0, nullptr);
    m_routing->createRoute(1, nullptr);
    // Route 1 still exists, so the new route gets handle 2. Taking this line out now leaves six
    // for the comparison below.
    ASSERT_EQ(next(1), (std::vector<std::string>{"onCreateRoute 2"}));
    m_routing->setWaypointsWithRouteOptions(1, 2, 1, waypointsAt({{48.2, 11.65}, {48.3, 11.65}}),
                                            nullptr);
    m_routing->setTransportationMeans(1, 2, {384}, nullptr);
    m_routing->calculateRoute(1, 2, nullptr);
    // No progress or result subscription is made in this test, yet the progress and success lines
    // arrive. The answers to the requests come in the order they were sent, and the calculation's
    // own reports follow its acceptance.
    EXPECT_EQ(next(6), (std::vector<std::string>{"onSetWaypointsWithRouteOptions",
                                                 "onSetTransportationMeans", "onCalculateRoute",
                                                 "progress 1 0", "progress 2 100",
                                                 "onRouteCalculationSuccessful 2"}));
    overview = overviewOf(2);
    ASSERT_EQ(overview.size(), 5u);
    metres = boost::get<double>(overview.at(399));
    // 19,800 m is the straight-line sum of both legs, so the accepted range runs from 21,780 to
    // 27,720 m.
    EXPECT_GT(metres, 1.1 * 19800);
    EXPECT_LT(metres, 1.4 * 19800);
    // Two legs with 2 km of town at both ends make 8,000 m at town speed; the rest is country
    // road. A route of 24,750 m would take 720 + 753.75 seconds, about 1,474.
    EXPECT_NEAR(boost::get<int32_t>(overview.at(398)),
                8000 / kTownSpeed + (metres - 8000) / kCountrySpeed, 3);
    // Two legs of three roads each: town, country road, town.
    EXPECT_EQ(boost::get<int32_t>(overview.at(395)), 6);
    EXPECT_EQ(boost::get<int32_t>(overview.at(393)), 0);

    m_routing->deleteRoute(1, 2, nullptr);
    // The second delete is deliberate: the handle is gone after the first, so this request and the
    // overview after it are answered with errors.
    m_routing->deleteRoute(1, 2, nullptr);
    m_routing->getRouteOverview(1, 2, {399}, nullptr);
    EXPECT_EQ(next(3), (std::vector<std::string>{"onDeleteRoute", "onDeleteRouteError",
                                                 "onGetRouteOverviewError"}));
    // The record holds requests, not outcomes: the failed second DeleteRoute and the failed last
    // GetRouteOverview are listed like the others. It begins with the addListener of SetUp, and
    // setRealPosition is absent because it belongs to another service.
    EXPECT_EQ(control::operations("route::Routing"),
              (std::vector<std::string>{"addListener", "CreateRoute",
                                        "SetWaypointsWithRouteOptions", "CalculateRoute",
                                        "GetRouteOverview", "CreateRoute",
                                        "SetWaypointsWithRouteOptions", "SetTransportationMeans",
                                        "CalculateRoute", "GetRouteOverview", "DeleteRoute",
                                        "DeleteRoute", "GetRouteOverview"}));
}

// A client's connection requests: the subscriptions are confirmed, the capabilities are those
// the stand-in keeps to (its live routes at most, the alternatives it makes, the car alone),
// the unsubscriptions only written down.
TEST_F(RoutingStandInTest, TheConnectionRequestsAreAnsweredAndRecorded) {
    m_routing->subscribeCalculationProgress();
    m_routing->subscribeCalculationResults();
    m_routing->subscribeRouteInvalidation();
    m_routing->getRoutingCapabilities();
    m_routing->getSupportedTransportationMeans();
    // The three figures are in the recorder's order: 100 waypoints, 3 alternatives and 32 routes.
    // 384 is the same value the other tests pass to setTransportationMeans.
    EXPECT_EQ(next(5), (std::vector<std::string>{
                           "onSubscribeCalculationProgress", "onSubscribeCalculationResults",
                           "onSubscribeRouteInvalidation", "onGetRoutingCapabilities 100 3 32",
                           "onGetSupportedTransportationMeans 384"}));
    m_routing->unsubscribeCalculationProgress();
    m_routing->unsubscribeCalculationResults();
    m_routing->unsubscribeRouteInvalidation();
    // Nothing more is answered: the next answer is the route's.
    m_routing->createRoute(1, nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"onCreateRoute 1"}));
    // The unsubscriptions produce no event, so this record is the only place where the test can
    // see that they arrived.
    EXPECT_EQ(control::operations("route::Routing"),
              (std::vector<std::string>{"addListener", "SubscribeCalculationProgress",
                                        "SubscribeCalculationResults", "SubscribeRouteInvalidation",
                                        "GetRoutingCapabilities", "GetSupportedTransportationMeans",
                                        "UnsubscribeCalculationProgress", "UnsubscribeCalculationResults",
                                        "UnsubscribeRouteInvalidation", "CreateRoute"}));
}

// Two kinds of refusal are kept apart. A request that cannot be accepted gets its Error answer and
// no calculation starts; an accepted calculation that finds no route first answers
// onCalculateRoute and later reports onRouteCalculationFailed with a code.
TEST_F(RoutingStandInTest, WhatCannotBeCalculatedIsAnsweredWithAnErrorOrAFailure) {
    // Requests on a route that does not exist.
    m_routing->setWaypointsWithRouteOptions(1, 9, 1, waypointsAt({{48.2, 11.6}}), nullptr);
    m_routing->setTransportationMeans(1, 9, {384}, nullptr);
    m_routing->calculateRoute(1, 9, nullptr);
    EXPECT_EQ(next(3), (std::vector<std::string>{"onSetWaypointsWithRouteOptionsError",
                                                 "onSetTransportationMeansError",
                                                 "onCalculateRouteError 0"}));
    // A route without waypoints, and waypoints without a coordinate.
    m_routing->createRoute(1, nullptr);
    ASSERT_EQ(next(1), (std::vector<std::string>{"onCreateRoute 1"}));
    m_routing->calculateRoute(1, 1, nullptr);
    // One waypoint whose attributes are empty, which differs from an empty list: the waypoint is
    // there, but neither 160 nor 161 is set.
    pellium::route::WaypointDescriptions noCoordinate(1);
    m_routing->setWaypointsWithRouteOptions(1, 1, 1, noCoordinate, nullptr);
    EXPECT_EQ(next(2), (std::vector<std::string>{"onCalculateRouteError 0",
                                                 "onSetWaypointsWithRouteOptionsError"}));
    // No roads near the pole.
    m_routing->setWaypointsWithRouteOptions(1, 1, 1, waypointsAt({{88.0, 10.0}}), nullptr);
    m_routing->calculateRoute(1, 1, nullptr);
    // The refused waypoints did not spoil route 1: it takes new ones and the calculation starts.
    // It then fails with 307 directly after the first progress report, without reaching "progress
    // 2 100".
    EXPECT_EQ(next(4), (std::vector<std::string>{"onSetWaypointsWithRouteOptions",
                                                 "onCalculateRoute", "progress 1 0",
                                                 "onRouteCalculationFailed 1 307"}));
    // A long calculation cancelled fails as cancelled, and its result never comes.
    m_routing->setWaypointsWithRouteOptions(1, 1, 1, waypointsAt({{52.52, 13.40}}), nullptr);
    m_routing->calculateRoute(1, 1, nullptr);
    // The destination is Berlin, far enough from Ulm for the calculation to be still running.
    // Reading up to "progress 1 0" first makes sure that it has begun before the cancellation is
    // sent.
    EXPECT_EQ(next(3), (std::vector<std::string>{"onSetWaypointsWithRouteOptions",
                                                 "onCalculateRoute", "progress 1 0"}));
    m_routing->cancelRouteCalculation(1, 1, nullptr);
    EXPECT_EQ(next(2), (std::vector<std::string>{"onCancelRouteCalculation",
                                                 "onRouteCalculationFailed 1 310"}));
    // A result that came in spite of the cancellation would enter the journal during this pause.
    // next() returns everything unseen, so such a line would stand before "onDeleteRoute" and fail
    // the comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    m_routing->deleteRoute(1, 1, nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"onDeleteRoute"}));
}

// Writes the blocking service's answers as lines.
class BlockingRecorder : public pellium::blocking::Blocking::IListener {
public:
    void onAddRectangularArea(Ticket, pellium::blocking::BlockageId id) override {
        add("onAddRectangularArea " + std::to_string(id));
    }
    void onAddRectangularAreaError(Ticket) override { add("onAddRectangularAreaError"); }
    void onAddLocationId(Ticket, pellium::blocking::BlockageId id) override {
        add("onAddLocationId " + std::to_string(id));
    }
    void onAddLocationIdError(Ticket) override { add("onAddLocationIdError"); }
    void onRemoveBlockages(Ticket) override { add("onRemoveBlockages"); }
    void onEventsPending(pellium::blocking::Blocking* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    // The count is over the whole life of the recorder, unlike the fixture's next(): wait(3) after
    // wait(2) waits for one more answer, and the full journal is returned each time. Callers
    // interested in the newest answer take back().
    std::vector<std::string> wait(std::size_t count) {
        m_journal.waitSize(count);
        return m_journal.entries();
    }

private:
    void add(const std::string& event) { m_journal.add(event); }
    qztest::Journal m_journal;
};

// Alternatives are routes of their own beside the calculated one, each longer; a waypoint in a
// blocked rectangle is named in the result until the blockage is removed; a consumption model
// needs a curve.
TEST_F(RoutingStandInTest, AlternativesBlockedAreasAndTheConsumptionModel) {
    // SetUp makes only Routing and PosInput available, so the test adds the service it needs
    // before fetching it. The reset in TearDown undoes this for the next test.
    control::setAvailability<pellium::blocking::Blocking>(control::Availability::AVAILABLE);
    pellium::blocking::Blocking* blocking = m_client->getBlocking();
    BlockingRecorder blocked;
    ASSERT_TRUE(blocking->addListener(&blocked));
    pellium::blocking::BlockingInfo info;
    info.m_BlockingFlags = 7;
    info.m_RoutingMode = 1;
    pellium::blocking::RectangularArea area;
    // The rectangle spans latitudes 48.19 to 48.21 and longitudes 11.64 to 11.66, with the route's
    // waypoint 48.2, 11.65 at its centre.
    area.m_southwest = {48.19, 11.64};
    area.m_northeast = {48.21, 11.66};
    // With the corners swapped, the southwest lies north and east of the northeast. The request is
    // refused and uses up no id: the valid rectangle sent next still gets 1.
    pellium::blocking::RectangularArea inverted;
    inverted.m_southwest = area.m_northeast;
    inverted.m_northeast = area.m_southwest;
    blocking->addRectangularArea(info, inverted, nullptr);
    blocking->addRectangularArea(info, area, nullptr);
    EXPECT_EQ(blocked.wait(2),
              (std::vector<std::string>{"onAddRectangularAreaError", "onAddRectangularArea 1"}));

    m_routing->createRoute(1, nullptr);
    ASSERT_EQ(next(1), (std::vector<std::string>{"onCreateRoute 1"}));
    m_routing->setWaypointsWithRouteOptions(1, 1, 1, waypointsAt({{48.2, 11.65}}), nullptr);
    pellium::route::EcoConsumptionParameter model;
    // The mass alone is not enough, so the first request is refused. The same model is sent again
    // after a single point has been added to m_CSC, and that is accepted.
    model.m_MassInKg = 1310;
    m_routing->setEcoConsumptionParameter(1, 1, model, nullptr);
    model.m_CSC.push_back({50.0, 1.9});
    m_routing->setEcoConsumptionParameter(1, 1, model, nullptr);
    m_routing->setNumberOfAlternatives(1, 1, 2, nullptr);
    m_routing->calculateRoute(1, 1, nullptr);
    // A waypoint in the blocked rectangle does not make the calculation fail. It succeeds, and the
    // key 389 in the result tells of the blockage.
    EXPECT_EQ(next(8), (std::vector<std::string>{"onSetWaypointsWithRouteOptions",
                                                 "onSetEcoConsumptionParameterError",
                                                 "onSetEcoConsumptionParameter",
                                                 "onSetNumberOfAlternatives", "onCalculateRoute",
                                                 "progress 1 0", "progress 2 100",
                                                 "onRouteCalculationSuccessful 1 with 389"}));
    m_routing->getAlternativeRoutes(1, 1, nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"onGetAlternativeRoutes 1: 2 3"}));
    // Starting at 0 and raising the bar with each route demands a strictly growing length: route 1
    // shorter than 2, and 2 shorter than 3.
    double previous = 0;
    for (std::uint8_t route : {1, 2, 3}) {
        SCOPED_TRACE(route);
        m_routing->getRouteOverview(1, route, {399}, nullptr);
        ASSERT_EQ(next(1), (std::vector<std::string>{"onGetRouteOverview"}));
        const double metres = boost::get<double>(m_recorder.overview().at(399));
        EXPECT_GT(metres, previous);
        previous = metres;
    }
    // A deleted alternative is no longer offered.
    m_routing->deleteRoute(1, 2, nullptr);
    m_routing->getAlternativeRoutes(1, 1, nullptr);
    // The remaining alternative keeps its handle 3; deleting 2 does not renumber it.
    EXPECT_EQ(next(2), (std::vector<std::string>{"onDeleteRoute", "onGetAlternativeRoutes 1: 3"}));

    // Blockage 77 was not handed out by this test, but its presence does not turn the answer into
    // an error, and blockage 1 is removed all the same. The next calculation shows that by
    // succeeding without the 389.
    blocking->removeBlockages({1, 77}, nullptr);
    EXPECT_EQ(blocked.wait(3).back(), "onRemoveBlockages");
    m_routing->setNumberOfAlternatives(1, 1, 0, nullptr);
    m_routing->calculateRoute(1, 1, nullptr);
    EXPECT_EQ(next(5), (std::vector<std::string>{"onSetNumberOfAlternatives", "onCalculateRoute",
                                                 "progress 1 0", "progress 2 100",
                                                 "onRouteCalculationSuccessful 1"}));
    // The recalculation with zero alternatives empties the list of route 1. Route 3 was named in
    // an earlier answer, though, and still exists, as the last overview request of this test
    // shows.
    m_routing->getAlternativeRoutes(1, 1, nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"onGetAlternativeRoutes 1:"}));

    // Alternatives nobody was given go with their route; those handed out stay the caller's.
    m_routing->setNumberOfAlternatives(1, 1, 1, nullptr);
    // No getAlternativeRoutes follows this calculation, so the alternative it makes is handed to
    // nobody before route 1 is deleted.
    m_routing->calculateRoute(1, 1, nullptr);
    EXPECT_EQ(next(5).back(), "onRouteCalculationSuccessful 1");
    m_routing->deleteRoute(1, 1, nullptr);
    m_routing->getRouteOverview(1, 2, {399}, nullptr);
    m_routing->getRouteOverview(1, 3, {399}, nullptr);
    EXPECT_EQ(next(3), (std::vector<std::string>{"onDeleteRoute", "onGetRouteOverviewError",
                                                 "onGetRouteOverview"}));
    // The recorder is a local of the test, while the client lives on until TearDown. It has to be
    // unregistered here, before it goes out of scope.
    blocking->removeListener(&blocked);
}

// The road book's answers of GetLocation and Subscribe: the roads of the stretches and the
// blockages a route runs through.
class RoadsRecorder : public pellium::roadbook::Roadbook::IListener {
public:
    void onGetLocation(Ticket, pellium::roadbook::RouteHandle, pellium::roadbook::RouteUid,
                       const std::vector<pellium::roadbook::LocationInformation>& found) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        locations.push_back(found);
        ++answers;
        m_changed.notify_all();
    }
    // A failure counts as an answer as well, so wait() can cover a mix of good and bad requests
    // with one total.
    void onGetLocationError(Ticket) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++errors;
        ++answers;
        m_changed.notify_all();
    }
    void onSubscribe(Ticket, uint32_t, pellium::roadbook::RouteHandle, pellium::roadbook::RouteUid,
                     int32_t, const std::vector<pellium::roadbook::ProgressInformation>& progress) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The ids of all sets are joined into one list for each answer. An answer without
        // blockages adds an empty list, which keeps "none reported" distinct from "not answered".
        // std::get throws if an item's detail is not a uint64_t, so the recorder suits only
        // subscriptions whose items carry such ids.
        std::vector<uint64_t> ids;
        for (const auto& set : progress) {
            for (const auto& item : set.m_UpdateInformation) ids.push_back(std::get<uint64_t>(item.detail));
        }
        blockages.push_back(ids);
        ++answers;
        m_changed.notify_all();
    }
    void onEventsPending(pellium::roadbook::Roadbook* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    // The count is the total of answers since the recorder was made, errors included. The wait
    // ends after 10 seconds without saying so; it is the assertions after it that notice a missing
    // answer.
    void wait(int count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return answers >= count; });
    }

    // The test reads these fields directly, after wait() has counted the answer that fills them.
    std::vector<std::vector<pellium::roadbook::LocationInformation>> locations;
    std::vector<std::vector<uint64_t>> blockages;
    int errors = 0;
    int answers = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// A road blocked by its location id: the road book names the roads of a stretch, a route
// calculated before still runs through the blockage, the next calculation goes round it
// (longer), and once the blockage is removed the route is as long as at first.
TEST_F(RoutingStandInTest, ABlockedRoadIsDrivenRoundUntilItsBlockageGoes) {
    control::setAvailability<pellium::blocking::Blocking>(control::Availability::AVAILABLE);
    control::setAvailability<pellium::roadbook::Roadbook>(control::Availability::AVAILABLE);
    pellium::blocking::Blocking* blocking = m_client->getBlocking();
    pellium::roadbook::Roadbook* roadbook = m_client->getRoadbook();
    BlockingRecorder blocked;
    RoadsRecorder roads;
    ASSERT_TRUE(blocking->addListener(&blocked));
    ASSERT_TRUE(roadbook->addListener(&roads));
    // From Munich, some 10.9 km: a country road between two town streets.
    m_client->getPosInput()->setRealPosition(11.576124, 48.137154, 0.0, nullptr);
    m_routing->createRoute(1, nullptr);
    m_routing->setWaypointsWithRouteOptions(1, 1, 1, waypointsAt({{48.2, 11.65}}), nullptr);
    m_routing->calculateRoute(1, 1, nullptr);
    ASSERT_EQ(next(6).back(), "onRouteCalculationSuccessful 1");
    // Each call sends one overview request and takes one event out of the journal, so the events
    // of a calculation must have been read before it is used. Otherwise next(1) would return one
    // of those and the length could be an old one.
    const auto length = [this] {
        m_routing->getRouteOverview(1, 1, {399}, nullptr);
        next(1);
        return boost::get<double>(m_recorder.overview().at(399));
    };
    const double metres = length();
    // The road book counts in centimetres, the overview in metres. Positions are the distance left
    // to the destination: `all` is the start of the route, 0 its end, and `all - 50000` the point
    // 500 m after the start.
    const int32_t all = static_cast<int32_t>(metres * 100);

    // The first 500 m lie on the first of the route's roads; a stretch past the end, none.
    roadbook->getLocation(1, {}, {{all, all - 50000}, {-1, -2}}, nullptr);
    // Route 9 does not exist, so this request gives the error that is counted below. The two
    // requests together make the two answers waited for.
    roadbook->getLocation(9, {}, {{all, 0}}, nullptr);
    roads.wait(2);
    ASSERT_EQ(roads.locations.size(), 1u);
    // Two stretches were asked for and one comes back: the one past the end is left out rather
    // than returned empty.
    ASSERT_EQ(roads.locations[0].size(), 1u);
    ASSERT_EQ(roads.locations[0][0].m_LocationIds.size(), 1u);
    // The road book's length is that of its roads, each to the centimetre.
    EXPECT_NEAR(roads.locations[0][0].m_Start, all, 2);
    EXPECT_EQ(roads.errors, 1);
    // The id to block is taken from the road book's answer, so the test depends on both services
    // using the same ids for roads.
    const uint32_t road = roads.locations[0][0].m_LocationIds[0];

    pellium::blocking::BlockingInfo info;
    info.m_BlockingFlags = 3;
    info.m_RoutingMode = 1;
    // An empty list of ids is refused and takes no blockage id, so the road blocked next gets 1.
    blocking->addLocationId(info, {}, nullptr);
    blocking->addLocationId(info, {road}, nullptr);
    EXPECT_EQ(blocked.wait(2), (std::vector<std::string>{"onAddLocationIdError", "onAddLocationId 1"}));
    // The route has not been recalculated since the road was blocked, so it still uses that road
    // and the answer names blockage 1.
    roadbook->subscribe(1, 1, {114}, {-1, -1}, nullptr);
    roads.wait(3);
    EXPECT_EQ(roads.blockages.back(), std::vector<uint64_t>{1});

    // The route keeps its waypoints, so a new calculation needs no other request and gives four
    // lines. Going round a blocked road adds half of its length: 1,000 m for the 2 km street.
    m_routing->calculateRoute(1, 1, nullptr);
    ASSERT_EQ(next(4).back(), "onRouteCalculationSuccessful 1");
    // Its first road is the 2 km town street at the start.
    EXPECT_NEAR(length(), metres + 0.5 * 2000, 2.0);
    // Another subscription is made to get a fresh answer for the new route. If none came, back()
    // would still be the list with blockage 1 and the check below would fail.
    roadbook->subscribe(1, 1, {114}, {-1, -1}, nullptr);
    roads.wait(4);
    EXPECT_TRUE(roads.blockages.back().empty());

    blocking->removeBlockages({1}, nullptr);
    EXPECT_EQ(blocked.wait(3).back(), "onRemoveBlockages");
    m_routing->calculateRoute(1, 1, nullptr);
    ASSERT_EQ(next(4).back(), "onRouteCalculationSuccessful 1");
    // Exact equality is meant: with the blockage gone, the same start and waypoint must give the
    // same roads and so the same length.
    EXPECT_DOUBLE_EQ(length(), metres);
    roadbook->removeListener(&roads);
    blocking->removeListener(&blocked);
}

}  // namespace

namespace {

using Toll = pellium::toll::Toll;

// Collects the announced fees in arrival order. They reach the test through this listener and not
// through the routing journal, so the test has to wait for them separately.
class TollRecorder : public Toll::IListener {
public:
    struct Fee {
        pellium::toll::RouteHandle route;
        // Tells the calculations of one route apart: the test expects 2 for the second calculation
        // of route 1 and 1 for an alternative calculated once.
        uint32_t uid;
        pellium::toll::TollFee fee;
    };
    void onTollFeeCalculationSuccessful(pellium::toll::RouteHandle route, uint32_t uid,
                                        const pellium::toll::TollFee& fee) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fees.push_back({route, uid, fee});
        m_changed.notify_all();
    }
    void onEventsPending(Toll* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    std::vector<Fee> wait(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // More fees than asked for also end the wait, and the whole list is returned, so a caller
        // that expects an exact number checks the size itself.
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_fees.size() >= count; });
        return m_fees;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Fee> m_fees;
};

// Once subscribed, every calculated route, alternatives included, has a fee for the distance
// it drives; before, none is announced.
TEST_F(RoutingStandInTest, EveryRouteCalculatedAfterTheSubscriptionHasAFeeByItsLength) {
    control::setAvailability<Toll>(control::Availability::AVAILABLE);
    Toll* toll = m_client->getToll();
    TollRecorder fees;
    ASSERT_TRUE(toll->addListener(&fees));
    m_routing->createRoute(1, nullptr);
    ASSERT_EQ(next(1), (std::vector<std::string>{"onCreateRoute 1"}));
    m_routing->setWaypointsWithRouteOptions(1, 1, 1, waypointsAt({{48.2, 11.65}, {48.3, 11.65}}),
                                            nullptr);
    // This calculation is finished before the subscription is made. A fee for it would be the
    // first in the list, with uid 1, and would fail the checks on the size and on the first uid.
    m_routing->calculateRoute(1, 1, nullptr);
    EXPECT_EQ(next(5).back(), "onRouteCalculationSuccessful 1");

    toll->subscribeTollFeeCalculation();
    m_routing->setNumberOfAlternatives(1, 1, 1, nullptr);
    m_routing->calculateRoute(1, 1, nullptr);
    EXPECT_EQ(next(5).back(), "onRouteCalculationSuccessful 1");
    // The success line says nothing about the fees having arrived at the other listener, hence a
    // wait of its own: one fee for route 1 and one for its alternative.
    const auto announced = fees.wait(2);
    ASSERT_EQ(announced.size(), 2u);
    double previous = 0;
    for (std::size_t i = 0; i < announced.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& f = announced[i];
        // The order is part of the check: route 1 comes first, its alternative with handle 2
        // second.
        EXPECT_EQ(f.route, i + 1);
        EXPECT_EQ(f.fee.currency, "EUR");
        EXPECT_FALSE(f.fee.valueIsUnknown);
        m_routing->getRouteOverview(1, f.route, {399}, nullptr);
        ASSERT_EQ(next(1), (std::vector<std::string>{"onGetRouteOverview"}));
        const double km = boost::get<double>(m_recorder.overview().at(399)) / 1000.0;
        // The fee is 0.18 EUR per kilometre, compared to the cent: a route of 100 km costs 18.00.
        // The alternative is longer than the main route, so its fee must be higher as well.
        EXPECT_NEAR(f.fee.fee, km * 0.18, 0.01);
        EXPECT_GT(f.fee.fee, previous);
        previous = f.fee.fee;
    }
    // The second calculation of route 1; its alternative is a route calculated once.
    EXPECT_EQ(announced[0].uid, 2u);
    EXPECT_EQ(announced[1].uid, 1u);
    EXPECT_EQ(control::operations("toll::Toll"),
              (std::vector<std::string>{"addListener", "SubscribeTollFeeCalculation"}));
    toll->removeListener(&fees);
}

}  // namespace
