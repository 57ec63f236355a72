// The guidance controller's waypoints reached and trip history, its restarts for automated
// driving, and the arrival information of routes and sets of routes with their tolls.

#include "GuidanceControllerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using namespace guidancetest;

// What guidance hands the destination memory.
class TripHistory : public bl::mgr::dm::IBLDestinationMemory {
public:
    void storeLastDestination(const bl::mgr::common::BLLocation&) override {}
    void storeHomeDestination(const bl::mgr::common::BLLocation&) override {}
    void storeFavouriteDestination(const bl::mgr::common::BLLocation&) override {}
    void storeLastRoute(const std::vector<bl::mgr::common::BLLocation>&) override {}
    void storeLastRoute(const bl::mgr::common::BLRoute& route) override {
        std::vector<double> latitudes;
        for (const auto& waypoint : route.getWaypoints()) latitudes.push_back(waypoint.location.getLatitude());
        routes.push_back(latitudes);
    }
    void setNumberOfWaypointsReached(std::uint32_t count) override {
        reached.push_back(count);
        if (onReached) onReached();
    }
    bool getStoredDestination(std::uint64_t, bl::mgr::common::BLLocation&) override { return false; }
    bool getStoredRoutePoints(std::uint64_t, bl::mgr::common::BLRoute&, bl::mgr::route::LocalRouteSettings&, bool) override {
        return false;
    }
    bool getLastDepartureLocation(qz::nav::geo::GeoPos&) const override { return false; }
    bool getAddressbookEntryByIndex(std::uint32_t, DestinationEntry&) override { return false; }
    bool getSound(std::uint64_t,
                  qz::iface::mgr::com::quellor::navigation::DestinationMemoryInfos::DestinationMemorySound&,
                  std::string&) override {
        return false;
    }
    void requestMapIconList(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) override {}
    std::vector<std::vector<double>> routes;
    std::vector<std::uint32_t> reached;
    std::function<void()> onReached;
};

// The vehicle creeps a few centimetres and stands (its drive held after one step): only the
// waypoints the test reports are reached (at the usual pace the drive can reach the next one
// itself before the test's report when the machine is loaded).
class GuidanceCreepingTest : public GuidanceControllerTest {
protected:
    const char* demoSpeedArgument() const override { return "--pellium.demo_speed=0.05"; }
    void SetUp() override {
        GuidanceControllerTest::SetUp();
        control::releaseDrive(1);
    }
    // Starts guidance and waits until the history has its first count and the route its arrival
    // list: the engine reports a waypoint reached only after that list, until then guidance
    // cannot tell the route's waypoints ahead from those behind.
    // A guidance already running (the route controller starts one for a resumed route) counts
    // for nothing: this start sets the history's count to 0 after it let go of the arrival
    // state, so only an arrival list that comes after that count is this start's.
    void startGuidedWithArrivals(TripHistory& history) {
        std::size_t counts = 0;
        std::size_t arrivalsBefore = std::numeric_limits<std::size_t>::max();
        onMain([&] {
            counts = history.reached.size();
            history.onReached = [&] {
                if (arrivalsBefore == std::numeric_limits<std::size_t>::max())
                    arrivalsBefore = m_arrival.values().size();
            };
        });
        ASSERT_EQ(RESULT, startGuidance());
        const bool counted = waitOnMain([&] { return history.reached.size() > counts; });
        const bool arrived = counted && waitOnMain([&] {
            const auto& values = m_arrival.values();
            return values.size() > arrivalsBefore && !values.back().arrivalInfos.arrivalInfos.empty();
        });
        onMain([&] { history.onReached = nullptr; });
        ASSERT_TRUE(counted);
        ASSERT_TRUE(arrived);
    }
};

// Each waypoint reached counts the route's points passed (a tour's list holds no start point);
// the destination all of them.
TEST_F(GuidanceCreepingTest, TheWaypointsReachedAreCountedForTheLastRoute) {
    TripHistory history;
    onMain([&] { m_guidance->setDestinationMemory(&history); });
    calculateRoute({48.2, 48.25, 48.3});
    ASSERT_NO_FATAL_FAILURE(startGuidedWithArrivals(history));
    onMain([&] {
        m_guidance->onWaypointReached(false);
        // The route controller's current destination moved on to the second point.
        bl::mgr::common::BLRoute route;
        ASSERT_EQ(m_route->getCalculatedRoute(route), 1);
        EXPECT_EQ(route.getCurrentWaypointIndex(), 1);
        ASSERT_TRUE(m_route->getCurrentRoute());
        m_guidance->onWaypointReached(true);
        EXPECT_EQ(history.reached, (std::vector<std::uint32_t>{0, 1, 3}));
        // Arrived: the route is done with.
        EXPECT_FALSE(m_route->getCurrentRoute());
        EXPECT_EQ(m_route->getCalculatedRoute(route), 0);
        m_guidance->setDestinationMemory(nullptr);
    });
}

// A route resumed past its first waypoint counts that waypoint among the points reached, so
// that a later resume does not drive to it again.
TEST_F(GuidanceCreepingTest, AResumedRouteCountsTheWaypointsItSkipped) {
    TripHistory history;
    onMain([&] { m_guidance->setDestinationMemory(&history); });
    calculateRoute({48.2, 48.25, 48.3, 48.35});
    const std::uint32_t routeBefore = [&] {
        std::uint32_t handle = 0;
        onMain([&] { handle = m_route->getCurrentRoute()->getRouteHandle(); });
        return handle;
    }();
    onMain([&] { m_route->skipNextWaypoint(); });
    ASSERT_TRUE(waitOnMain([&] {
        const auto route = m_route->getCurrentRoute();
        return route && route->getRouteHandle() != routeBefore && route->distanceCm > 0;
    }));
    ASSERT_NO_FATAL_FAILURE(startGuidedWithArrivals(history));
    onMain([&] {
        history.reached.clear();
        m_guidance->onWaypointReached(false);
        m_guidance->onWaypointReached(true);
        // The skipped first waypoint and the one reached; then all four.
        EXPECT_EQ(history.reached, (std::vector<std::uint32_t>{2, 4}));
        m_guidance->setDestinationMemory(nullptr);
    });
}

// During a demo drive guidance goes on past the destination: the position controller ends the
// demo there.
TEST_F(GuidanceControllerTest, InADemoDriveTheWaypointsReachedGoToTheClientsAndGuidanceStays) {
    TripHistory history;
    onMain([&] {
        m_guidance->setDestinationMemory(&history);
        m_guidance->setDemoStatus([] { return true; });
    });
    calculateRoute({48.2, 48.25, 48.3});
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([&] { return !history.reached.empty(); }));
    onMain([&] {
        m_guidance->onWaypointReached(false);
        m_guidance->onWaypointReached(true);
        EXPECT_EQ(m_observer.demoReached, (std::vector<bool>{false, true}));
        EXPECT_TRUE(m_guidance->getGuidedRoute() != nullptr);
        EXPECT_EQ(history.reached, std::vector<std::uint32_t>{0});
        // The demo's destination starts the route over; the route stays.
        bl::mgr::common::BLRoute route;
        ASSERT_EQ(m_route->getCalculatedRoute(route), 1);
        EXPECT_EQ(route.getCurrentWaypointIndex(), 0);
        EXPECT_TRUE(m_route->getCurrentRoute());
        m_guidance->setDemoStatus(nullptr);
        m_guidance->setDestinationMemory(nullptr);
    });
}

TEST_F(GuidanceControllerTest, AStartedGuidanceStoresItsRouteAsTheLastRouteOnce) {
    TripHistory history;
    onMain([&] { m_guidance->setDestinationMemory(&history); });
    // No route: nothing started, nothing stored.
    EXPECT_EQ(ERROR, startGuidance());
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([&] { return !history.routes.empty(); }));
    onMain([&] {
        EXPECT_EQ(history.routes, (std::vector<std::vector<double>>{{48.2, 48.3}}));
        EXPECT_EQ(history.reached, std::vector<std::uint32_t>{0});
        m_guidance->setDestinationMemory(nullptr);
    });
}


// The guidance starts' options, oldest first: what came between the session and route handle
// and the ticket.
std::vector<std::vector<std::string>> startOptions() {
    std::vector<std::vector<std::string>> options;
    for (const control::Call& c : control::calls("guidance::Guidance"))
        if (c.operation == "StartGuidance" && c.arguments.size() >= 3)
            options.emplace_back(c.arguments.begin() + 2, c.arguments.end() - 1);
    return options;
}

const std::string AUTONOMOUS = std::to_string(pellium::guidance::START_OPTION_AUTONOMOUS_DRIVING);


// The traffic-jam pilot's state: operating asks every start for automated driving, each report
// restarts the running guidance at once, and the demo drive keeps guidance as it is.
TEST_F(GuidanceControllerTest, TheTrafficJamPilotRestartsGuidanceWithTheAutonomousOption) {
    // Without guidance the state is only kept.
    onMain([this] { m_guidance->onTrafficJamPilotState(0); });
    EXPECT_TRUE(startOptions().empty());
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    EXPECT_EQ(startOptions(), (std::vector<std::vector<std::string>>{{AUTONOMOUS}}));

    const struct {
        std::int32_t state;
        bool demo;
        bool restarts;
        std::vector<std::string> options;  // of the new start
        bool autonomous;
    } cases[] = {
        {1, false, true, {}, false},
        {0, false, true, {AUTONOMOUS}, true},
        {7, false, true, {}, false},
        {0, true, false, {}, true},
    };
    for (const auto& c : cases) {
        const std::size_t before = control::callCount("guidance::Guidance", "StartGuidance");
        const std::size_t modes = control::callCount("guidance::Guidance", "SetRouteCalculationMode");
        onMain([&] {
            m_guidance->setDemoStatus([demo = c.demo] { return demo; });
            m_guidance->onTrafficJamPilotState(c.state);
        });
        if (!c.restarts) {
            // A restart would have asked for the calculation mode at once.
            EXPECT_EQ(modes, control::callCount("guidance::Guidance", "SetRouteCalculationMode"))
                << c.state;
        } else {
            ASSERT_TRUE(control::waitForCall("guidance::Guidance", "StartGuidance", before + 1, kTimeout))
                << c.state;
            EXPECT_EQ(c.options, startOptions().back()) << c.state;
            // The same route goes on being guided.
            bool guided = false;
            onMain([&] { guided = static_cast<bool>(m_guidance->getGuidedRoute()); });
            EXPECT_TRUE(guided) << c.state;
        }
        bool autonomous = false;
        onMain([&] { autonomous = m_guidance->isAutonomousDrivingActive(); });
        EXPECT_EQ(c.autonomous, autonomous) << c.state;
    }
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG,
                              "BLGuidanceController::TrafficJamPilotSubscription demo running"));
}

TEST_F(GuidanceControllerTest, TheCarsAutomatedDrivingStatusSwitchesTheOptionAndRestartsGuidance) {
    // Without guidance the status is only kept.
    onMain([this] {
        m_guidance->onAdStatus(1);
        EXPECT_TRUE(m_guidance->isAutonomousDrivingActive());
        m_guidance->onAdStatus(0);
        EXPECT_FALSE(m_guidance->isAutonomousDrivingActive());
    });
    EXPECT_EQ(0u, control::callCount("guidance::Guidance", "SetRouteCalculationMode"));
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));

    const struct {
        std::uint8_t status;
        bool restarts;
        std::vector<std::string> options;  // of the new start
        bool autonomous;
        const char* line;
    } cases[] = {
        {1, true, {AUTONOMOUS}, true, "NaviSignalADStatusSubscription, autonomous driving activated"},
        {1, false, {}, true, "NaviSignalADStatusSubscription, status unchanged. 1"},
        {2, false, {}, true, "NaviSignalADStatusSubscription, invalid ADStatus: 2 (reserved)"},
        {0, true, {}, false, "NaviSignalADStatusSubscription, autonomous driving deactivated"},
    };
    for (const auto& c : cases) {
        const std::size_t before = control::callCount("guidance::Guidance", "StartGuidance");
        const std::size_t modes = control::callCount("guidance::Guidance", "SetRouteCalculationMode");
        onMain([&] { m_guidance->onAdStatus(c.status); });
        if (!c.restarts) {
            EXPECT_EQ(modes, control::callCount("guidance::Guidance", "SetRouteCalculationMode"))
                << int(c.status);
        } else {
            ASSERT_TRUE(control::waitForCall("guidance::Guidance", "StartGuidance", before + 1, kTimeout))
                << int(c.status);
            EXPECT_EQ(c.options, startOptions().back()) << int(c.status);
        }
        bool autonomous = false;
        onMain([&] { autonomous = m_guidance->isAutonomousDrivingActive(); });
        EXPECT_EQ(c.autonomous, autonomous) << int(c.status);
        EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, c.line)) << c.line;
    }
    // The last report wins, whichever signal it came from.
    onMain([this] {
        m_guidance->onTrafficJamPilotState(0);
        m_guidance->onAdStatus(0);
        EXPECT_FALSE(m_guidance->isAutonomousDrivingActive());
    });
}


// The route's toll text is published at once and stays in the arrival information while the
// route is guided; an empty list names no toll.
TEST_F(GuidanceControllerTest, TheTollTextIsPublishedAndKeptInTheArrivalInformation) {
    calculateRoute();
    onMain([this] {
        m_guidance->setTollDataForArrivalInfos({"2 EUR"}, 1);
        // A copy: the probe hands out its values by value.
        const auto published = m_arrival.values().back().arrivalInfos;
        EXPECT_TRUE(published.tollToDestinationValid);
        EXPECT_EQ(published.tollToDestination, (std::vector<std::string>{"2 EUR"}));
    });
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return !m_arrival.values().back().arrivalInfos.arrivalInfos.empty(); }));
    onMain([this] {
        const auto guided = m_arrival.values().back().arrivalInfos;
        EXPECT_TRUE(guided.tollToDestinationValid);
        EXPECT_EQ(guided.tollToDestination, (std::vector<std::string>{"2 EUR"}));
        m_guidance->setTollDataForArrivalInfos({}, 1);
        const auto none = m_arrival.values().back().arrivalInfos;
        EXPECT_FALSE(none.tollToDestinationValid);
        EXPECT_TRUE(none.tollToDestination.empty());
        EXPECT_FALSE(none.arrivalInfos.empty());
    });
}

// The arrival of a route choice: each route's item with its colour and criterion, joined
// with its toll once the route controller has it; the single route's the same.
TEST_F(GuidanceControllerTest, ARouteChoicesArrivalTakesEachRoutesTollOnceItIsThere) {
    using Container = bl::mgr::common::BLRouteContainer;
    Probe<Guidance::ArrivalInfosAlternativesRecord> alternatives;
    const auto route = [](std::uint8_t handle, std::int32_t type, std::int32_t position,
                          std::int32_t colour, std::int32_t criterion) {
        auto container = std::make_shared<Container>(nullptr, handle);
        container->routeType = type;
        container->setPosition = position;
        container->routeIndex = colour;
        container->routeCriterion = criterion;
        return container;
    };
    const auto toll = [](std::uint32_t handle, std::uint32_t fee) {
        bl::mgr::route::RouteTollDataMap data;
        data[handle] = {fee, "EUR"};
        return data;
    };
    onMain([&] {
        m_guidance->signInArrivalInfosAlternatives(alternatives.registration());
        const auto first = route(1, Container::ROUTE_TYPE_ALTERNATIVE, 1, 1, 1);
        const auto last = route(2, Container::ROUTE_TYPE_ALTERNATIVE, 3, 2, 2);
        m_guidance->notifyArrivalInfosAlternatives(1500000, 3600, first);
        EXPECT_EQ(alternatives.values().back().arrivalInfosAlternatives.arrivalInfosAlternatives.size(), 1u);
        m_guidance->notifyArrivalInfosAlternatives(2000000, 5400, last);
        auto shown = alternatives.values().back().arrivalInfosAlternatives;
        ASSERT_EQ(shown.arrivalInfosAlternatives.size(), 2u);
        EXPECT_EQ(shown.alternativeCalculationStatusFinalDest,
                  navigation::RouteInfos::AlternativeCalculationStatus::COMPLETED);
        const auto& item = shown.arrivalInfosAlternatives[0];
        EXPECT_EQ(item.timeToFinalDestination, "1:00");
        EXPECT_EQ(item.timeToNextDestinationSecond, 3600u);
        EXPECT_EQ(item.distanceToNextDestination, "15km");
        EXPECT_EQ(item.distanceToFinalDestinationMeter, 15000u);
        // 22:13:20 now, an hour to go.
        EXPECT_EQ(item.etaToNextDestination, "23:13");
        EXPECT_EQ(item.timeOfFinalDestination.Hour, 23u);
        EXPECT_EQ(item.routeCriterion, navigation::RouteInfos::RouteCriterion::FAST);
        EXPECT_EQ(item.routeColor.red, 76);
        EXPECT_EQ(item.routeColor.green, 20);
        EXPECT_EQ(item.routeColor.blue, 255);
        EXPECT_EQ(item.routeColor.alpha, 255);
        EXPECT_EQ(shown.arrivalInfosAlternatives[1].routeColor.red, 255);
        EXPECT_EQ(shown.arrivalInfosAlternatives[1].routeColor.green, 0);
        // The last route of the choice shows as the arrival.
        EXPECT_EQ(m_arrival.values().back().arrivalInfos.arrivalInfos.at(0).distanceToDest, 20000);
        // The second route's toll first: not complete; then the first's.
        EXPECT_FALSE(m_guidance->checkMutiArrivalInfoTollInfo(toll(2, 5)));
        EXPECT_TRUE(m_guidance->checkMutiArrivalInfoTollInfo(toll(1, 3)));
        m_guidance->notifyArrivalInfosAlternativesToll();
        shown = alternatives.values().back().arrivalInfosAlternatives;
        ASSERT_EQ(shown.arrivalInfosAlternatives.size(), 2u);
        EXPECT_EQ(shown.arrivalInfosAlternatives[0].tollToDestination.amount, 3.0F);
        EXPECT_EQ(shown.arrivalInfosAlternatives[1].tollToDestination.amount, 5.0F);
        EXPECT_EQ(shown.arrivalInfosAlternatives[1].tollToDestination.currency, "EUR");

        // The single route: its arrival at once, its toll with the next publication; a colour
        // index past the choice's colours is red.
        m_guidance->notifyArrivalInfosAlternatives(500000, 600, route(3, Container::ROUTE_TYPE_NORMAL, 0, 7, 0));
        EXPECT_EQ(m_arrival.values().back().arrivalInfos.arrivalInfos.at(0).distanceToDest, 5000);
        EXPECT_FALSE(m_guidance->checkSimpleArrivalInfoTollInfo(toll(2, 5)));
        EXPECT_TRUE(m_guidance->checkSimpleArrivalInfoTollInfo(toll(3, 9)));
        m_guidance->notifyArrivalInfosToll();
        shown = alternatives.values().back().arrivalInfosAlternatives;
        ASSERT_EQ(shown.arrivalInfosAlternatives.size(), 1u);
        EXPECT_EQ(shown.arrivalInfosAlternatives[0].tollToDestination.amount, 9.0F);
        EXPECT_EQ(shown.arrivalInfosAlternatives[0].distanceToNextDestination, "5km");
        EXPECT_EQ(shown.arrivalInfosAlternatives[0].routeColor.red, 255);
        EXPECT_EQ(shown.arrivalInfosAlternatives[0].routeColor.blue, 0);
    });
    // Without a guided route the switch shows the route choice's arrival.
    const int switched = call<Guidance, Guidance::SwitchArrivalTimeTypeRecord>(
        *m_guidance, &Guidance::SwitchArrivalTimeType,
        [](Guidance::SwitchArrivalTimeTypeRecord& r) { r.m_Argument.isETA = false; });
    EXPECT_EQ(RESULT, switched);
    onMain([this] {
        const auto shown = m_arrival.values().back().arrivalInfos;
        EXPECT_FALSE(shown.isETA);
        EXPECT_EQ(shown.arrivalInfos.at(0).distanceToDest, 20000);
    });
}

// With the route controller and the stand-in's toll service: a route's arrival item gets its
// fee once both the engine's overview and its fee are there, whichever comes first; a set of
// routes only once every route of it has its fee. A fee taken over is deleted.
TEST_F(GuidanceControllerTest, ARouteAndASetOfRoutesShowTheirArrivalWithTheirFees) {
    Probe<Guidance::ArrivalInfosAlternativesRecord> alternatives;
    using Items = std::vector<navigation::RouteInfos::ArrivalInfosAlternativeItem>;
    const auto shown = [&alternatives]() {
        const auto values = alternatives.values();
        return values.empty() ? Items{} : values.back().arrivalInfosAlternatives.arrivalInfosAlternatives;
    };
    const auto allTolled = [](const Items& items) {
        return !items.empty() && std::all_of(items.begin(), items.end(), [](const auto& item) {
            return item.tollToDestination.amount > 0;
        });
    };
    onMain([&] {
        m_routeGuidance.reset(new bl::mgr::route::RouteGuidanceAdaptor<BLGuidanceController>(*m_guidance));
        m_route->setGuidance(m_routeGuidance.get());
        m_guidance->signInArrivalInfosAlternatives(alternatives.registration());
    });
    calculateRoute({48.2});
    ASSERT_TRUE(waitOnMain([&] { return allTolled(shown()); }));
    std::uint8_t single = 0;
    onMain([&] {
        const auto route = m_route->getCurrentRoute();
        single = route->getRouteHandle();
        const Items items = shown();
        ASSERT_EQ(items.size(), 1u);
        // About 11 km at the stand-in's 0.18 EUR a kilometre.
        EXPECT_EQ(items[0].tollToDestination.amount, 2.0F);
        EXPECT_EQ(items[0].tollToDestination.currency, "EUR");
        EXPECT_EQ(items[0].distanceToFinalDestinationMeter,
                  static_cast<std::uint32_t>(bl::mgr::common::BLUnitFormatter::roundDistance(route->distanceCm)));
        EXPECT_EQ(m_route->tollHandler().tollData().count(single), 0u);
        EXPECT_FALSE(m_route->tollHandler().simpleRouteTollPending());
        // The fee's text came before the overview; the arrival shown after it keeps it, but
        // another route's arrival does not take it.
        auto arrival = m_arrival.values().back().arrivalInfos;
        EXPECT_EQ(arrival.tollToDestination, (std::vector<std::string>{"2 EUR"}));
        EXPECT_FALSE(arrival.arrivalInfos.empty());
        // A handle the engine is far from giving out in this test.
        auto other = std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 250);
        other->routeType = bl::mgr::common::BLRouteContainer::ROUTE_TYPE_NORMAL;
        m_guidance->notifyArrivalInfosAlternatives(500000, 600, other);
        arrival = m_arrival.values().back().arrivalInfos;
        EXPECT_FALSE(arrival.tollToDestinationValid);
        EXPECT_TRUE(arrival.tollToDestination.empty());
    });

    // Three routes for the adopted route's waypoints: the engine's alternatives are longer.
    onMain([&] {
        alternatives.clear();
        ASSERT_TRUE(m_route->calculateAlternativeRoutes(1));
    });
    ASSERT_TRUE(waitOnMain([&] { return shown().size() == 3 && allTolled(shown()); }));
    onMain([&] {
        const Items items = shown();
        std::vector<std::uint32_t> metres;
        for (std::uint32_t i = 0; i < 3; ++i) {
            const auto route = m_route->getAlternativeRoute(i);
            ASSERT_TRUE(route);
            metres.push_back(static_cast<std::uint32_t>(bl::mgr::common::BLUnitFormatter::roundDistance(route->distanceCm)));
            EXPECT_EQ(m_route->tollHandler().tollData().count(route->getRouteHandle()), 0u);
        }
        // Items in route-handle order: each with its own route's distance and a fee that
        // grows with it.
        for (const auto& item : items) {
            EXPECT_NE(std::find(metres.begin(), metres.end(), item.distanceToFinalDestinationMeter), metres.end());
            EXPECT_EQ(item.tollToDestination.currency, "EUR");
            EXPECT_GE(item.tollToDestination.amount, 2.0F);
        }
        EXPECT_FALSE(m_route->tollHandler().multiRouteTollPending());
    });
}

// Before guidance ArrivalInfos shows the calculated route's own arrival with its toll, whether
// the engine's fee or its overview comes first.
TEST_F(GuidanceControllerTest, TheCalculatedRoutesArrivalShowsItsTollInEitherOrder) {
    using Container = bl::mgr::common::BLRouteContainer;
    struct Case {
        const char* what;
        std::uint8_t handle;
        bool feeFirst;
        const char* fee;
    };
    const Case cases[] = {{"fee first", 7, true, "2 EUR"}, {"overview first", 8, false, "3 EUR"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onMain([&] {
            auto route = std::make_shared<Container>(nullptr, c.handle);
            route->routeType = Container::ROUTE_TYPE_NORMAL;
            if (c.feeFirst) m_guidance->setTollDataForArrivalInfos({c.fee}, c.handle);
            m_guidance->notifyArrivalInfosAlternatives(500000, 600, route);
            if (!c.feeFirst) m_guidance->setTollDataForArrivalInfos({c.fee}, c.handle);
            const auto shown = m_arrival.values().back().arrivalInfos;
            ASSERT_EQ(shown.arrivalInfos.size(), 1u);
            EXPECT_EQ(shown.arrivalInfos[0].distanceToDest, 5000);
            EXPECT_EQ(shown.tollToDestination, (std::vector<std::string>{c.fee}));
            EXPECT_TRUE(shown.tollToDestinationValid);
        });
    }
}

// While a route is guided ArrivalInfos keeps the guided route's destinations: another route's
// or a set's arrival only becomes an arrival item.
TEST_F(GuidanceControllerTest, WhileGuidedAnotherRoutesArrivalLeavesTheGuidedOneShown) {
    using Container = bl::mgr::common::BLRouteContainer;
    Probe<Guidance::ArrivalInfosAlternativesRecord> alternatives;
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return m_arrival.values().back().arrivalInfos.arrivalInfos.size() == 2; }));
    onMain([&] {
        m_guidance->signInArrivalInfosAlternatives(alternatives.registration());
        alternatives.clear();
        const std::size_t shown = m_arrival.values().size();
        for (std::int32_t type : {Container::ROUTE_TYPE_NORMAL, Container::ROUTE_TYPE_ALTERNATIVE}) {
            auto other = std::make_shared<Container>(nullptr, 250);
            other->routeType = type;
            m_guidance->notifyArrivalInfosAlternatives(500000, 600, other);
        }
        EXPECT_EQ(m_arrival.values().size(), shown);
        EXPECT_EQ(m_arrival.values().back().arrivalInfos.arrivalInfos.size(), 2u);
        // The set's item is published as the set's arrival.
        ASSERT_FALSE(alternatives.values().empty());
        EXPECT_EQ(alternatives.values().back().arrivalInfosAlternatives.arrivalInfosAlternatives.at(0)
                      .distanceToNextDestinationMeter,
                  5000u);
    });
}

// Slow enough for many remaining times before the waypoint, however loaded the machine is.
class GuidanceWaypointRecordsTest : public GuidanceControllerTest {
protected:
    const char* demoSpeedArgument() const override { return "--pellium.demo_speed=150"; }
};

// The route controller as guidance's client: as the guided drive goes on, the waypoint's record
// (WaypointInfo) and its DistanceETAChanged record come nearer, beside the destination's; once
// the waypoint is passed only the destination has a record.
TEST_F(GuidanceWaypointRecordsTest, TheRouteControllersWaypointRecordsFollowTheGuidedDrive) {
    Probe<Routing::DistanceETAChangedRecord> eta;
    Probe<Routing::WaypointInfoRecord> waypoint;
    // (metres, seconds) of the waypoint's WaypointInfo, asked at every remaining time.
    std::vector<std::pair<std::uint32_t, std::int32_t>> asked;
    calculateRoute();
    onMain([&] {
        m_routeGuidance.reset(new bl::mgr::route::RouteGuidanceAdaptor<BLGuidanceController>(*m_guidance));
        m_route->setGuidance(m_routeGuidance.get());
        // As the route controller's start does.
        m_guidance->registerGuidanceCtrlClient(m_route.get());
        m_route->signInDistanceETAChanged(eta.registration());
        m_route->signInWaypointInfo(waypoint.registration());
        eta.clear();
    });
    // (latitude, metres) of the destination's WaypointInfo (index 1), asked beside it: each
    // point's record carries that point's figures, never those of the point before it.
    std::vector<std::pair<double, std::uint32_t>> destinationAsked;
    const auto ask = [&](std::uint32_t index) {
        Routing::RequestWaypointInfoRecord record;
        record.m_Routine = &recordAnswer<Routing::RequestWaypointInfoRecord>;
        record.m_Argument.index = index;
        m_route->RequestWaypointInfo(Routing::Call<Routing::RequestWaypointInfoRecord>(&record));
        return waypoint.values().back().wayPointData;
    };
    m_observer.onRemaining = [&] {
        const auto data = ask(0);
        asked.emplace_back(data.distinationToEndMeter, data.arriveTime);
        const auto destination = ask(1);
        destinationAsked.emplace_back(destination.coordinate.latitude, destination.distinationToEndMeter);
    };
    ASSERT_EQ(RESULT, startGuidance());
    // Until the waypoint is passed: the destination's record alone after both.
    ASSERT_TRUE(waitOnMain([&] {
        bool both = false;
        for (const auto& v : eta.values()) {
            if (v.wayPointDatas.size() == 2) both = true;
            if (both && v.wayPointDatas.size() == 1 && v.wayPointDatas[0].coordinate.latitude != 0.0) return true;
        }
        return false;
    }));
    onMain([&] {
        m_observer.onRemaining = nullptr;
        std::vector<Routing::DistanceETAChangedStatus> both, destinationOnly;
        for (const auto& v : eta.values()) {
            ASSERT_FALSE(v.wayPointDatas.empty());
            // Once the route is over there is nothing left to show.
            if (v.wayPointDatas.back().coordinate.latitude == 0.0) continue;
            // The destination last, always.
            EXPECT_DOUBLE_EQ(v.wayPointDatas.back().coordinate.latitude, 48.3);
            (v.wayPointDatas.size() == 2 ? both : destinationOnly).push_back(v);
        }
        ASSERT_GE(both.size(), 3u);
        ASSERT_GE(destinationOnly.size(), 1u);
        for (std::size_t i = 1; i < both.size(); ++i) {
            const auto& before = both[i - 1].wayPointDatas;
            const auto& now = both[i].wayPointDatas;
            EXPECT_DOUBLE_EQ(now[0].coordinate.latitude, 48.2);
            EXPECT_LE(now[0].distinationToEndMeter, before[0].distinationToEndMeter);
            EXPECT_LE(now[0].arriveTime, before[0].arriveTime);
            // The waypoint lies before the destination.
            EXPECT_LT(now[0].distinationToEndMeter, now[1].distinationToEndMeter);
            EXPECT_LT(now[0].arriveTime, now[1].arriveTime);
        }
        EXPECT_LT(both.back().wayPointDatas[0].distinationToEndMeter,
                  both.front().wayPointDatas[0].distinationToEndMeter);
        EXPECT_LT(both.back().wayPointDatas[0].arriveTime, both.front().wayPointDatas[0].arriveTime);
        // The waypoint's WaypointInfo (with figures once guidance has the waypoint's travel
        // time) came nearer too, and had nothing once passed.
        const auto first = std::find_if(asked.begin(), asked.end(), [](const auto& a) { return a.first > 0; });
        ASSERT_NE(first, asked.end());
        EXPECT_GT(first->first, 7000u);
        EXPECT_GT(first->second, 0);
        EXPECT_TRUE(std::any_of(first, asked.end(),
                                [](const auto& a) { return a.first > 0 && a.first < 7000; }));
        EXPECT_EQ(asked.back(), (std::pair<std::uint32_t, std::int32_t>{0, 0}));
        ASSERT_EQ(destinationAsked.size(), asked.size());
        std::size_t compared = 0;
        for (std::size_t i = 0; i < asked.size(); ++i) {
            EXPECT_DOUBLE_EQ(destinationAsked[i].first, 48.3);
            if (asked[i].first == 0 || destinationAsked[i].second == 0) continue;
            // The destination lies some 11 km beyond the waypoint.
            EXPECT_GT(destinationAsked[i].second, asked[i].first + 9000) << i;
            ++compared;
        }
        EXPECT_GT(compared, 0u);
        m_guidance->deregisterGuidanceCtrlClient(m_route.get());
    });
}

}  // namespace
