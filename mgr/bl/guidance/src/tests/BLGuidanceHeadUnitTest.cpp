// The guidance controller towards the head unit and the HMI: start, stop and the destination's
// name, range and handler lists, road and speed limit, the road-book followers, demo drives,
// decision points, the off-route state, muting, and the vehicle's position while standing.

#include "GuidanceControllerTestSupport.h"
#include "RouteThrough.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using namespace guidancetest;

// The head unit hears guidance start and stop and the next destination's name; a name it
// missed while away goes out when it connects.
// Without the engine's guidance service a route handed over is still guided here, and its stop
// reaches the head unit although the engine cannot be asked.
TEST_F(GuidanceControllerTest, WithoutTheGuidanceServiceTheHeadUnitStillHearsTheStop) {
    calculateRoute();
    onMain([this] { m_guidance->onStop(0); });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
    m_factory.withoutGuidance = true;
    onMain([this] {
        m_guidance->onStart();
        m_middleware.connected = true;
        auto route = m_route->getCurrentRoute();
        ASSERT_TRUE(route);
        route->routeType = bl::mgr::common::BLRouteContainer::ROUTE_TYPE_SKIPPED_WAYPOINT;
        m_guidance->newRouteAvailable(route);
        ASSERT_TRUE(m_guidance->getGuidedRoute());
        m_middleware.sent.clear();
    });
    EXPECT_EQ(ERROR, (call<Guidance, Guidance::StopGuidanceRecord>(*m_guidance, &Guidance::StopGuidance)));
    onMain([this] {
        EXPECT_FALSE(m_guidance->getGuidedRoute());
        EXPECT_EQ(m_middleware.sent, (std::vector<std::string>{"guidance 0 1"}));
    });
}

// The enlarged views' mode is traced at every start, with a viewer to tell it to or without.
TEST_F(GuidanceControllerTest, WithoutAViewerTheStartStillTracesTheEnlargedViewsMode) {
    onMain([this] { m_guidance->onStop(0); });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
    m_factory.withoutViewer = true;
    auto traced = [this] {
        return m_capture.count(qz::base::log::LEVEL_DEBUG, "setEnlargeViewMode: 0") +
               m_capture.count(qz::base::log::LEVEL_DEBUG, "setEnlargeViewMode: 1");
    };
    const std::size_t before = traced();
    onMain([this] { m_guidance->onStart(); });
    EXPECT_EQ(traced(), before + 1);
}

TEST_F(GuidanceControllerTest, TheHeadUnitHearsGuidanceStartAndStopAndTheDestinationsName) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    onMain([this] {
        EXPECT_TRUE(m_middleware.sent.empty());
        EXPECT_TRUE(m_middleware.remaining.empty());
        ASSERT_EQ(m_middleware.listener, m_guidance.get());
        m_middleware.connected = true;
        m_middleware.listener->onConnectOutside();
        m_middleware.listener->onConnectOutside();
        EXPECT_EQ(m_middleware.sent, (std::vector<std::string>{"name 0 stop"}));
        m_middleware.sent.clear();
    });
    call<Guidance, Guidance::StopGuidanceRecord>(*m_guidance, &Guidance::StopGuidance);
    ASSERT_TRUE(waitOnMain([this] { return statusHere<Guidance::StopGuidanceRecord>() == RESULT && !active(); }));
    // The stop ended the route: a new one is calculated.
    calculateRoute();
    // Stopped without letting go of the route: the engine stops, the route stays guided.
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    const std::size_t stops = control::callCount("guidance::Guidance", "StopGuidance");
    const int stopped = call<Guidance, Guidance::StopGuidanceNoCancelRouteRecord>(
        *m_guidance, &Guidance::StopGuidanceNoCancelRoute);
    EXPECT_EQ(RESULT, stopped);
    EXPECT_EQ(control::callCount("guidance::Guidance", "StopGuidance"), stops + 1);
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    onMain([this] { EXPECT_TRUE(m_guidance->getGuidedRoute()); });
    // Driven to the end: the head unit hears the stop there.
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] {
        auto finals = m_final.values();
        return !finals.empty() && finals.back().isFinalDestinationReached;
    }));
    onMain([this] {
        EXPECT_EQ(m_middleware.sent,
                  (std::vector<std::string>{"guidance 0 1", "guidance 0 0", "name 0 stop", "guidance 0 1",
                                            "guidance 0 0", "name 0 stop", "guidance 0 1"}));
        // The destinations ahead as the arrival showed them: numbered, the last one final (6).
        ASSERT_FALSE(m_middleware.remaining.empty());
        for (const auto& list : m_middleware.remaining) {
            ASSERT_FALSE(list.empty());
            EXPECT_EQ(6, list.back().kind);
            for (std::size_t i = 0; i + 1 < list.size(); ++i) EXPECT_EQ(static_cast<std::int32_t>(i + 1), list[i].kind);
        }
        const auto& last = m_middleware.remaining.back();
        bool shown = false;
        for (const auto& value : m_arrival.values()) {
            const auto& entries = value.arrivalInfos.arrivalInfos;
            bool same = entries.size() == last.size();
            for (std::size_t i = 0; same && i < entries.size(); ++i)
                same = last[i].distance == entries[i].distanceToDest && last[i].time == entries[i].timeToDest;
            shown = shown || same;
        }
        EXPECT_TRUE(shown);
        // Each arrival shown names the current destination's figures in the log.
        EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG,
                                       "notifyArrivalInfos, currentDestinationIndex:0 timeToDest:"));
    });
}

// The final destination's name as the HMI shows the place (a POI's name, else its address,
// else its description); a place with nothing but its coordinate goes out as "--".
struct DestinationNameCase {
    const char* what;
    std::function<bl::mgr::common::BLLocation()> place;
    const char* sent;
};
void PrintTo(const DestinationNameCase& c, std::ostream* os) { *os << c.what; }
class HeadUnitDestinationName : public GuidanceControllerTest,
                                public ::testing::WithParamInterface<DestinationNameCase> {};

TEST_P(HeadUnitDestinationName, IsThePlacesDisplayText) {
    calculateRoute({48.2});
    std::uint8_t first = 0;
    onMain([&] {
        first = m_route->getCurrentRoute()->getRouteHandle();
        bl::mgr::common::BLLocation place = GetParam().place();
        place.setLatitude(48.3);
        place.setLongitude(11.65);
        m_route->setCurrentLocation([place] { return place; }, {});
    });
    // The destination replaced by the place, and the route calculated to it.
    const int replaced = call<Routing, Routing::ReplaceWaypointLocationRecord>(
        *m_route, &Routing::ReplaceWaypointLocation, [](Routing::ReplaceWaypointLocationRecord& r) {
            r.m_Argument.index = 0;
            r.m_Argument.waypointEditMode = navigation::RouteInfos::WaypointEditMode::WITH_RECALCULATION;
        });
    EXPECT_EQ(RESULT, replaced);
    ASSERT_TRUE(waitOnMain([&] {
        const auto route = m_route->getCurrentRoute();
        return route && route->getRouteHandle() != first && route->distanceCm > 0;
    }));
    onMain([this] { m_middleware.connected = true; });
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    onMain([this] {
        std::vector<std::string> names;
        for (const std::string& line : m_middleware.sent)
            if (line.compare(0, 5, "name ") == 0) names.push_back(line);
        EXPECT_EQ(names, (std::vector<std::string>{std::string("name 1 ") + GetParam().sent}));
    });
}

INSTANTIATE_TEST_SUITE_P(
    Places, HeadUnitDestinationName,
    ::testing::Values(
        DestinationNameCase{"PoiPickedOnTheMap", [] { return bl::mgr::guidance::testing::poiNamed("Tower"); }, "Tower"},
        DestinationNameCase{"Address",
                            [] { return bl::mgr::guidance::testing::addressOf("Deutschland", "Ulm", "Münsterplatz"); },
                            "Deutschland, Ulm, Münsterplatz"},
        DestinationNameCase{"FreeTextPoi", [] { return bl::mgr::guidance::testing::freeTextPoi(); }, "Hotel Ulm"},
        DestinationNameCase{"Described",
                            [] {
                                bl::mgr::common::BLLocation place;
                                place.setDescription("Home");
                                return place;
                            },
                            "Home"},
        DestinationNameCase{"CoordinateOnly", [] { return bl::mgr::common::BLLocation(); }, "--"}),
    [](const ::testing::TestParamInfo<DestinationNameCase>& info) { return std::string(info.param.what); });

// A reset of the guidance settings during guidance ends it, the head unit hearing so as at
// every other stop; a reset of another kind leaves guidance alone.
TEST_F(GuidanceControllerTest, AResetOfTheGuidanceSettingsEndsGuidanceAndTellsTheHeadUnit) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    const std::size_t stops = control::callCount("guidance::Guidance", "StopGuidance");
    onMain([this] {
        m_middleware.connected = true;
        m_middleware.sent.clear();
        m_guidance->resetOperation(1);
        m_guidance->resetOperation(2);
        EXPECT_TRUE(m_middleware.sent.empty());
        EXPECT_TRUE(m_guidance->getGuidedRoute());
        m_guidance->resetOperation(3);
        EXPECT_EQ(m_middleware.sent, (std::vector<std::string>{"guidance 0 1"}));
        EXPECT_FALSE(m_guidance->getGuidedRoute());
    });
    EXPECT_EQ(control::callCount("guidance::Guidance", "StopGuidance"), stops + 1);
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
}

// What other controllers and the road-book handlers hand in reaches the HMI: the vehicle's
// range against the guided route, the horizon's events, the travel-time list and the name
// ahead without a route, the route's destinations.
TEST_F(GuidanceControllerTest, RangeHorizonAndHandlerListsArePublished) {
    Probe<Guidance::FuelEmptyToDestinationRecord> fuel;
    Probe<Guidance::HorizonEventInfoRecord> horizon;
    Probe<Guidance::DistanceTraveTimeListRecord> times;
    Probe<Guidance::GeneralNoRouteRecord> general;
    Probe<Guidance::DestinationInfosRecord> destinations;
    Probe<Guidance::RouteUpdateRecord> routeUpdate;
    using VehicleType = GuidanceInfos::VehicleType;
    onMain([&] {
        m_guidance->signInFuelEmptyToDestination(fuel.registration());
        m_guidance->signInHorizonEventInfo(horizon.registration());
        m_guidance->signInDistanceTraveTimeList(times.registration());
        m_guidance->signInGeneralNoRoute(general.registration());
        m_guidance->signInDestinationInfos(destinations.registration());
        m_guidance->signInRouteUpdate(routeUpdate.registration());
        // Five kilometres of fuel left: nothing to tell yet.
        m_guidance->setResidualMileage(static_cast<std::int32_t>(VehicleType::FUEL), 5, false);
        EXPECT_EQ(fuel.values().size(), 1u);
    });
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    onMain([&] {
        // The route is longer than that.
        ASSERT_EQ(fuel.values().size(), 2u);
        EXPECT_TRUE(fuel.values().back().isFuelEmptyToDestination);
        EXPECT_EQ(fuel.values().back().vehicleType, VehicleType::FUEL);
        // The low flag follows its changes only, with the vehicle type known before.
        m_guidance->setResidualMileage(static_cast<std::int32_t>(VehicleType::FUEL), 500, true);
        m_guidance->setResidualMileage(static_cast<std::int32_t>(VehicleType::EV), 500, false);
        m_guidance->setResidualMileage(static_cast<std::int32_t>(VehicleType::EV), 500, false);
        ASSERT_EQ(fuel.values().size(), 3u);
        EXPECT_FALSE(fuel.values().back().isFuelEmptyToDestination);
        EXPECT_EQ(fuel.values().back().vehicleType, VehicleType::FUEL);

        m_guidance->approachAvoidArea({"A", "B"}, false);
        EXPECT_EQ(horizon.values().back().horizonEventInfo.horizonEventTypeMask, 1);
        EXPECT_EQ(horizon.values().back().horizonEventInfo.approachingAvoidAreaNameList,
                  (std::vector<std::string>{"A", "B"}));
        m_guidance->approachAvoidArea({"A"}, true);
        EXPECT_EQ(horizon.values().back().horizonEventInfo.horizonEventTypeMask, 2);
        m_guidance->approachStoredLocation("/sounds/home.wav");
        EXPECT_EQ(horizon.values().back().horizonEventInfo.horizonEventTypeMask, 4);
        EXPECT_EQ(horizon.values().back().horizonEventInfo.listOfSoundFilePaths,
                  (std::vector<std::string>{"/sounds/home.wav"}));
        EXPECT_TRUE(horizon.values().back().horizonEventInfo.approachingAvoidAreaNameList.empty());

        GuidanceInfos::ManeuverTraveTime entry;
        entry.Distance = 123456;
        entry.DistanceToEnd = 1234;
        entry.DistanceToEndTime = 60;
        m_guidance->onDistanceTraveTimeList({entry});
        const auto published = times.values().back().maneuverTraveTimeList;
        ASSERT_EQ(published.size(), 1u);
        EXPECT_EQ(published[0].Distance, 1200u);
        EXPECT_EQ(published[0].DistanceToEnd, 10u);
        EXPECT_EQ(published[0].ETATime, static_cast<std::uint32_t>(kNow + 60));
        EXPECT_EQ(published[0].isETA, m_guidance->settings().guidanceSettings.isETA);

        m_guidance->onGeneralNoRoute({"Exit 5", 4200});
        EXPECT_EQ(general.values().back().generalData.Name, "Exit 5");
        EXPECT_EQ(general.values().back().generalData.DistanceToEnd, 4200u);

        // The initial value at sign-in, then the updated route's handle.
        ASSERT_EQ(routeUpdate.values().size(), 1u);
        EXPECT_EQ(routeUpdate.values().back().routeHandle, 0u);
        m_guidance->onSubscribeUpdate(7);
        ASSERT_EQ(routeUpdate.values().size(), 2u);
        EXPECT_EQ(routeUpdate.values().back().routeHandle, 7u);

        navigation::RouteInfos::DestinationInfos infos;
        infos.destinationInfoList.resize(2);
        infos.destinationInfoList[1].locationString = "Ulm";
        m_guidance->setDestinationInfos(infos);
        EXPECT_EQ(destinations.values().back().destinationInfos, infos);
    });
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, "approachAvoidArea: <1 bytes>, <1 bytes>"));
}

// The position controller's road: RoadOnHighway once the system is ready and only on a change;
// SpeedLimit during guidance, on a change (a limit of 0 every time), and the first limit of the
// next guidance even when it is the last one.
TEST_F(GuidanceControllerTest, RoadOnHighwayAndSpeedLimitFollowThePositionControllersRoad) {
    Probe<Guidance::RoadOnHighwayRecord> highway;
    Probe<Guidance::SpeedLimitRecord> limits;
    const auto road = [](std::uint32_t onHighway) {
        bl::mgr::pos::RoadAttributes attributes;
        attributes.words[pellium::location::ROAD_ATTRIBUTE_ON_HIGHWAY] = onHighway;
        return attributes;
    };
    onMain([&] {
        EXPECT_EQ(m_position.clients.count(m_guidance.get()), 1u);
        m_guidance->signInRoadOnHighway(highway.registration());
        m_guidance->signInSpeedLimit(limits.registration());
        highway.clear();
        limits.clear();
        // Not ready yet: the highway is neither published nor remembered.
        m_guidance->onSystemStateChanged(2);
        m_guidance->onRoadAttributesChanged(road(1));
        m_guidance->onSystemStateChanged(3);
        for (std::uint32_t flag : {0u, 1u, 1u, 0x100u, 0u}) m_guidance->onRoadAttributesChanged(road(flag));
        // No guidance: no speed limit.
        m_guidance->onSpeedLimitChanged(50);
    });
    std::vector<bool> flags;
    for (const auto& value : highway.values()) flags.push_back(value.isOnHighway);
    // The flag is a byte: 0x100 is not on a highway.
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    EXPECT_TRUE(limits.values().empty());

    const auto guided = [this](std::initializer_list<std::int32_t> values) {
        calculateRoute();
        ASSERT_EQ(RESULT, startGuidance());
        ASSERT_TRUE(waitOnMain([this] { return active(); }));
        onMain([&] {
            for (std::int32_t value : values) m_guidance->onSpeedLimitChanged(value);
        });
        call<Guidance, Guidance::StopGuidanceRecord>(*m_guidance, &Guidance::StopGuidance);
        ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    };
    guided({50, 50, 60, 0, 0, 60});
    // After guidance a limit is not published; the next guidance publishes its first one.
    onMain([this] { m_guidance->onSpeedLimitChanged(60); });
    guided({60, 60});
    std::vector<std::uint32_t> published;
    for (const auto& value : limits.values()) published.push_back(value.speedlimit);
    EXPECT_EQ(published, (std::vector<std::uint32_t>{50, 60, 0, 0, 60, 60}));
    onMain([this] {
        m_guidance->onStop(0);
        EXPECT_EQ(m_position.clients.count(m_guidance.get()), 0u);
    });
}

// A stop during guidance waits for the engine, but lets go of the head unit and of the
// configuration at once.
TEST_F(GuidanceControllerTest, AStopDuringGuidanceLetsGoOfTheHeadUnitAndTheConfigurationAtOnce) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    onMain([this] {
        ASSERT_EQ(m_middleware.listener, m_guidance.get());
        m_guidance->onStop(0);
        EXPECT_NE(m_guidance->getOperationState(), 7);
        EXPECT_EQ(m_middleware.listener, nullptr);
        const std::size_t before = m_capture.texts(qz::base::log::LEVEL_DEBUG).size();
        m_configuration.setLightMode(1);
        const std::vector<std::string> after = m_capture.texts(qz::base::log::LEVEL_DEBUG);
        for (std::size_t i = before; i < after.size(); ++i) {
            EXPECT_EQ(after[i].find("updateGuidanceLightMode"), std::string::npos) << after[i];
        }
    });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
}

// The road-book followers run with guidance: the waypoint table goes to the route controller,
// the traffic handler's figures become TrafficFlowList (metres) and DistanceToDestination; the
// traffic handler itself is never started, so the engine is not asked for traffic flow.
TEST_F(GuidanceControllerTest, TheRoadBookFollowersRunWithGuidanceAndTheirFiguresArePublished) {
    Probe<Guidance::TrafficFlowListRecord> flows;
    Probe<Guidance::DistanceToDestinationRecord> distance;
    onMain([&] {
        m_guidance->signInTrafficFlowList(flows.registration());
        m_guidance->signInDistanceToDestination(distance.registration());
        EXPECT_FALSE(m_guidance->maneuverInfoHandler().active());
    });
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    std::uint8_t guided = 0;
    ASSERT_TRUE(waitOnMain([&] {
        guided = m_guidance->getGuidedRoute() ? m_guidance->getGuidedRoute()->getRouteHandle() : 0;
        return guided != 0 && m_guidance->maneuverInfoHandler().distanceToEnd() != 0;
    }));
    onMain([&] {
        EXPECT_TRUE(m_guidance->maneuverInfoHandler().active());
        EXPECT_EQ(guided, m_guidance->waypointHandler().routeHandle());
        EXPECT_FALSE(m_guidance->trafficManeuverListHandler().subscribed());

        GuidanceInfos::TrafficFlowData flow;
        flow.StartDistanceToEnd = 123456;
        flow.EndDistanceToEnd = 199;
        flow.CalculationRange = 400000;
        flow.TrafficFlowInfo.LOS = GuidanceInfos::LevelOfService::E_QUEUING_TRAFFIC;
        flow.TrafficFlowInfo.Delay = 90;
        m_guidance->onTrafficFlowList({flow});
        const auto published = flows.values().back().trafficFlowDataList;
        ASSERT_EQ(1u, published.size());
        EXPECT_EQ(1234u, published[0].StartDistanceToEnd);
        EXPECT_EQ(1u, published[0].EndDistanceToEnd);
        EXPECT_EQ(400000u, published[0].CalculationRange);
        EXPECT_EQ(flow.TrafficFlowInfo, published[0].TrafficFlowInfo);
        m_guidance->onTrafficFlowList({});
        EXPECT_TRUE(flows.values().back().trafficFlowDataList.empty());

        m_guidance->onDistanceToDestination(1000000, 450000);
        EXPECT_EQ(1000000u, distance.values().back().distanceToEnd);
        EXPECT_EQ(450000u, distance.values().back().currentDistanceToEnd);

        // The route list's answers about its toll booths are not the decision point ahead.
        int routeListTicket = 0;
        const std::size_t intersections = m_observer.intersections.size();
        pellium::guidance::DecisionPointInfo toll;
        toll.intersectionName = "Toll Ulm";
        m_guidance->onGetDecisionPointInfo(&routeListTicket, {toll});
        EXPECT_EQ(intersections, m_observer.intersections.size());

        bl::mgr::route::WaypointTravelTimes table;
        table[600000] = {150000, 110};
        m_guidance->onWaypointTravelTimes(table);
        ASSERT_EQ(1u, m_route->waypointTravelTimes().size());
        EXPECT_EQ(110u, m_route->waypointTravelTimes().at(600000).m_travelTime);
    });
    call<Guidance, Guidance::StopGuidanceRecord>(*m_guidance, &Guidance::StopGuidance);
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    onMain([&] {
        EXPECT_FALSE(m_guidance->maneuverInfoHandler().active());
        EXPECT_TRUE(m_guidance->waypointHandler().waypoints().empty());
    });
    // Nothing subscribes the traffic flow alone (the traffic-flow handler); the route list reads
    // it among its types.
    for (const auto& c : control::calls("roadbook::Roadbook")) {
        if (c.operation != "Subscribe") continue;
        EXPECT_FALSE(c.arguments.size() == 5 && c.arguments[2] == "3001");
    }
}

// Each announced position against the one where the vehicle last counted as moved.
TEST_F(GuidanceControllerTest, TheVehicleMovesByFiveMillionthsOfADegreeFromWhereItLastMoved) {
    struct Step {
        pos::TPositionPropertyIds property;
        double longitude, latitude;
        bool moved;
    };
    const Step steps[] = {
        {pos::POSITION_PROPERTY_CURRENT_POSITION, 11.0, 48.0, true},            // from 0/0
        {pos::POSITION_PROPERTY_CURRENT_POSITION, 11.000004, 48.000004, false},  // too short
        // Measured from 11.0, not from the short step's place.
        {pos::POSITION_PROPERTY_CURRENT_POSITION, 11.000008, 48.0, true},
        // Latitude alone, by 60 units (0.00000503 degrees).
        {pos::POSITION_PROPERTY_CURRENT_POSITION, 11.000008, 48.0000051, true},
        {pos::POSITION_PROPERTY_CURRENT_HEADING, 20.0, 50.0, true},              // not a position
        {pos::POSITION_PROPERTY_CURRENT_POSITION, 11.000008, 48.0000051, false},
    };
    for (const Step& step : steps) {
        onMain([&] {
            m_positionProvider.position = qz::nav::geo::GeoPos(step.longitude, step.latitude);
            m_positionProvider.notifyObservers(step.property);
            EXPECT_EQ(m_guidance->isVehicleMoved(), step.moved) << step.longitude << " " << step.latitude;
        });
    }
    // A guidance that ends forgets the place: the same position counts as moved again.
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    call<Guidance, Guidance::StopGuidanceRecord>(*m_guidance, &Guidance::StopGuidance);
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    onMain([this] {
        m_positionProvider.notifyObservers(pos::POSITION_PROPERTY_CURRENT_POSITION);
        EXPECT_TRUE(m_guidance->isVehicleMoved());
        // Observed across a stop.
        m_guidance->onStop(0);
    });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
    onMain([this] {
        m_positionProvider.notifyObservers(pos::POSITION_PROPERTY_CURRENT_POSITION);
        EXPECT_FALSE(m_guidance->isVehicleMoved());
    });
}

// The current location as the destination: the HMI chooses among its routes, and guidance
// starts on the chosen one.
TEST_F(GuidanceControllerTest, ACalculationFromTheCurrentLocationIsGuidedOnceARouteIsChosen) {
    const auto startBoth = [this] {
        return call<Guidance, Guidance::StartRouteCalculationAndGuidanceRecord>(
            *m_guidance, &Guidance::StartRouteCalculationAndGuidance);
    };
    // No current location.
    EXPECT_EQ(ERROR, startBoth());
    onMain([this] {
        m_route->setCurrentLocation([] { return bl::mgr::common::BLLocation("there", 48.3, 11.65); },
                                    {});
        // A restart without a route asks for one to the same place, and says nothing of it.
        const std::size_t lines = m_capture.lines().size();
        m_guidance->restartGuidance();
        EXPECT_EQ(m_route->editRoutePoints().getNumberOfWaypoints(), 1u);
        const std::vector<qztest::LogLine> after = m_capture.lines();
        EXPECT_TRUE(std::none_of(after.begin() + static_cast<std::ptrdiff_t>(lines), after.end(),
                                 [](const qztest::LogLine& line) {
                                     return line.m_Text.find("restartGuidance") != std::string::npos;
                                 }));
    });
    EXPECT_EQ(RESULT, startBoth());
    EXPECT_FALSE(active());
    onMain([this] { ASSERT_TRUE(m_route->calculateAlternativeRoutes(1)); });
    ASSERT_TRUE(waitOnMain([this] {
        return m_route->alternativeRouteCount() >= 2 && m_route->pendingTickets() == 0;
    }));
    // The routes of the choice start nothing.
    EXPECT_FALSE(active());
    onMain([this] { ASSERT_TRUE(m_route->activateHighlightedRoute(1)); });
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    onMain([this] {
        ASSERT_TRUE(m_guidance->getGuidedRoute());
        EXPECT_EQ(m_guidance->getGuidedRoute(), m_route->getCurrentRoute());
    });
}

// StartGuidance without a route: the current location is listed for a set of routes and the
// call waits until the HMI adopts one of them, then guidance runs on it; without a current
// location the call fails at once.
TEST_F(GuidanceControllerTest, StartGuidanceWithoutARouteWaitsForTheRouteChosen) {
    const auto start = [this] {
        return call<Guidance, Guidance::StartGuidanceRecord>(*m_guidance, &Guidance::StartGuidance);
    };
    EXPECT_EQ(ERROR, start());
    Probe<Routing::NotifyCalcMulitRouteRecord> listed;
    onMain([&] {
        m_route->signInNotifyCalcMulitRoute(listed.registration());
        m_route->setCurrentLocation([] { return bl::mgr::common::BLLocation("there", 48.3, 11.65); },
                                    {});
    });
    EXPECT_EQ(-1, start());
    ASSERT_TRUE(waitOnMain([&] {
        const auto values = listed.values();
        return !values.empty() && values.back().iscalc;
    }));
    onMain([this] { ASSERT_TRUE(m_route->calculateAlternativeRoutes(1)); });
    ASSERT_TRUE(waitOnMain([this] {
        return m_route->alternativeRouteCount() >= 3 && m_route->pendingTickets() == 0;
    }));
    // The routes of the set are no answer yet.
    EXPECT_EQ(0, laterStatus<Guidance::StartGuidanceRecord>());
    EXPECT_FALSE(active());
    bl::mgr::guidance::IBLGuidanceController::RouteContainerPtr chosen;
    onMain([&] {
        chosen = m_route->getAlternativeRoute(2);
        ASSERT_TRUE(m_route->activateHighlightedRoute(2));
    });
    ASSERT_TRUE(waitOnMain([this] { return statusHere<Guidance::StartGuidanceRecord>() != 0; }));
    EXPECT_EQ(RESULT, laterStatus<Guidance::StartGuidanceRecord>());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    onMain([&] { EXPECT_EQ(m_guidance->getGuidedRoute(), chosen); });

    // A waiting call whose route cannot be guided (no engine route) fails then and there.
    onMain([this] { m_guidance->stopGuidance(); });
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    EXPECT_EQ(-1, start());
    onMain([this] {
        auto empty = std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 0);
        empty->routeType = bl::mgr::common::BLRouteContainer::ROUTE_TYPE_NORMAL;
        m_guidance->newRouteAvailable(empty);
    });
    ASSERT_TRUE(waitOnMain([this] { return statusHere<Guidance::StartGuidanceRecord>() != 0; }));
    EXPECT_EQ(ERROR, laterStatus<Guidance::StartGuidanceRecord>());
}

TEST_F(GuidanceControllerTest, TheDemoDriveMovesTheDestinationIndexOnly) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return m_arrival.values().back().arrivalInfos.arrivalInfos.size() == 2; }));
    onMain([this] {
        // The drive goes on meanwhile (the waypoint may be behind already).
        ASSERT_TRUE(m_guidance->getGuidedRoute());
        m_guidance->setDemoStatus([] { return true; });
        const std::size_t finals = m_final.values().size();
        const std::uint32_t before = m_arrival.values().back().arrivalInfos.currentDestinationIndex;
        m_guidance->onWaypointReached(false);
        EXPECT_EQ(m_arrival.values().back().arrivalInfos.currentDestinationIndex, before + 1);
        m_guidance->onWaypointReached(true);
        EXPECT_EQ(m_arrival.values().back().arrivalInfos.currentDestinationIndex, 1u);
        EXPECT_EQ(m_observer.demoReached, (std::vector<bool>{false, true}));
        EXPECT_EQ(m_final.values().size(), finals);
        EXPECT_TRUE(m_guidance->getGuidedRoute());
        m_guidance->setDemoStatus(nullptr);
    });
}

// The end of a demo drive's guidance keeps the guided route but nothing the drive had passed or
// was saying; the engine hears the demo's own stop.
TEST_F(GuidanceControllerTest, TheDemosStopKeepsTheRouteAndForgetsWhatTheDriveHadReached) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] {
        return m_arrival.values().back().arrivalInfos.arrivalInfos.size() == 2 &&
               !m_guidance->waypointsAhead().empty() && !m_observer.roadNames.empty();
    }));
    onMain([this] {
        const std::size_t routeChanges = m_observer.routes;
        m_guidance->stopDemoGuidance();
        EXPECT_TRUE(m_guidance->getGuidedRoute());
        EXPECT_EQ(m_observer.routes, routeChanges);
        EXPECT_TRUE(m_guidance->waypointsAhead().empty());
        // The road the drive was on is left.
        EXPECT_EQ(m_observer.roadNames.back(), "");
        EXPECT_EQ(m_speech.silenced, 1);
        EXPECT_TRUE(m_guidance->settings().isGuidanceActive);
    });
    std::vector<std::string> stopArguments;
    for (const auto& c : control::calls("guidance::Guidance"))
        if (c.operation == "StopGuidance") stopArguments = c.arguments;
    ASSERT_GE(stopArguments.size(), 2u);
    EXPECT_EQ(stopArguments[1], "1");
}

// A demo drive just stopped keeps the reached waypoints the demo's until guidance's next status
// change, which clears the position controller's stopped flag.
TEST_F(GuidanceControllerTest, AStoppedDemoCountsUntilTheNextGuidanceStatus) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return m_arrival.values().back().arrivalInfos.arrivalInfos.size() == 2; }));
    bool stopped = true;
    std::vector<bool> set;
    onMain([&] {
        m_guidance->setDemoStopFlag([&] { return stopped; },
                                    [&](bool flag) {
                                        set.push_back(flag);
                                        stopped = flag;
                                    });
        m_guidance->onWaypointReached(false);
        EXPECT_EQ(m_observer.demoReached, std::vector<bool>{false});
        m_guidance->onGuidanceStatusChanged(pellium::guidance::GUIDANCE_STATUS_ACTIVE);
        EXPECT_EQ(set, std::vector<bool>{false});
        m_guidance->onWaypointReached(false);
        EXPECT_EQ(m_observer.demoReached, std::vector<bool>{false});
        m_guidance->setDemoStopFlag(nullptr, nullptr);
    });
}

// The engine guiding with no route held here: the simple maneuver handler is not started.
TEST_F(GuidanceControllerTest, GuidanceActiveWithoutAGuidedRouteStartsNoManeuverHandler) {
    const auto subscribed = [] {
        return control::callCount("guidance::Guidance", "SubscribeGuidanceManeuverInfo");
    };
    const std::size_t before = subscribed();
    onMain([this] { m_guidance->onGuidanceStatusChanged(pellium::guidance::GUIDANCE_STATUS_ACTIVE); });
    EXPECT_EQ(subscribed(), before);
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([&] { return subscribed() > before; }));
}

// While a route is guided the arrival switches change what is shown, the guided route's.
TEST_F(GuidanceControllerTest, TheArrivalSwitchesDuringGuidanceKeepTheGuidedRoutesArrival) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return m_arrival.values().back().arrivalInfos.arrivalInfos.size() == 2; }));
    const int switched = call<Guidance, Guidance::SetDistanceToViaOrDestinationRecord>(
        *m_guidance, &Guidance::SetDistanceToViaOrDestination,
        [](Guidance::SetDistanceToViaOrDestinationRecord& r) { r.m_Argument.isUseDestination = true; });
    EXPECT_EQ(RESULT, switched);
    onMain([this] {
        const auto shown = m_arrival.values().back().arrivalInfos;
        EXPECT_TRUE(shown.isUseDestination);
        EXPECT_EQ(shown.arrivalInfos.size(), 2u);
    });
}



// Slow enough that a position falls within 200 m of every decision point.
class DecisionPointTest : public GuidanceControllerTest {
protected:
    const char* demoSpeedArgument() const override { return "--pellium.demo_speed=100"; }
};

TEST_F(DecisionPointTest, RoadNamesNumbersAndDecisionLanesFollowTheVehicleAndEndWithGuidance) {
    qztest::LogCapture log;
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    onMain([this] {
        // Decision points and road numbers are subscribed with the rest of the road book.
        bool subscribed = false;
        for (const control::Call& c : control::calls("roadbook::Roadbook")) subscribed |= guidedRoadBook(c);
        EXPECT_TRUE(subscribed);
        // Each road in driving order, each number while on its road; nothing once guidance ended.
        EXPECT_EQ(m_observer.roadNames,
                  (std::vector<std::string>{"Street 1", "Street 2", "Street 3", "Street 4",
                                            "Street 5", "Street 6", ""}));
        EXPECT_EQ(m_observer.roadNumbers, (std::vector<std::string>{"B301", "", "B304", ""}));
        // Each fork asked for once, as it became the next one.
        std::vector<std::string> asked;
        for (const control::Call& c : control::calls("guidance::Guidance"))
            if (c.operation == "GetDecisionPointInfo") asked.push_back(c.arguments.at(0));
        EXPECT_EQ(asked, (std::vector<std::string>{"Fork 1", "Fork 4"}));
        EXPECT_EQ(m_observer.intersections, (std::vector<std::string>{"Fork 1", "Fork 4"}));
        // The fork's lanes show shortly before it and go once it is passed: keep left.
        std::vector<std::size_t> shown;
        for (const auto& v : m_lanes.values()) {
            const auto& lanes = v.laneInfos.LaneInfos;
            if (shown.empty() || shown.back() != lanes.size()) shown.push_back(lanes.size());
            if (lanes.empty()) continue;
            ASSERT_EQ(lanes.size(), 2u);
            EXPECT_EQ(lanes[0].laneStatus, GuidanceInfos::LaneStatus::RECOMMENDED);
            EXPECT_EQ(lanes[1].laneStatus, GuidanceInfos::LaneStatus::NOT_RECOMMENDED);
        }
        EXPECT_EQ(shown, (std::vector<std::size_t>{0, 2, 0, 2, 0}));
    });
    // Each passed fork is logged with its element id right after the colon.
    std::size_t removals = 0;
    for (const qztest::LogLine& line : log.lines()) {
        const std::string prefix = "Remove passed decision point, ElementId:";
        if (line.m_Text.compare(0, prefix.size(), prefix) != 0) continue;
        ++removals;
        EXPECT_EQ(line.m_Level, qz::base::log::LEVEL_DEBUG);
        ASSERT_GT(line.m_Text.size(), prefix.size());
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line.m_Text[prefix.size()]))) << line.m_Text;
    }
    EXPECT_GE(removals, 1u);
}


TEST_F(DecisionPointTest, ALocaleChangeAsksForTheCurrentNamesAgain) {
    const auto count = [](const char* object, const char* operation) {
        std::size_t n = 0;
        for (const control::Call& c : control::calls(object)) n += c.operation == operation;
        return n;
    };
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] {
        return !m_observer.intersections.empty() && !m_observer.roadNames.empty();
    }));
    std::size_t decisions = 0;
    std::size_t names = 0;
    std::size_t intersections = 0;
    onMain([&] {
        decisions = count("guidance::Guidance", "GetDecisionPointInfo");
        names = count("location::Location", "ResolveLocationId");
        intersections = m_observer.intersections.size();
        m_guidance->onUpdate(bl::mgr::CONFIGURATION_PROPERTY_LOCALE);
        EXPECT_GT(count("guidance::Guidance", "GetDecisionPointInfo"), decisions);
        EXPECT_GT(count("location::Location", "ResolveLocationId"), names);
    });
    // The renewed answer names the intersection again.
    EXPECT_TRUE(waitOnMain([&] { return m_observer.intersections.size() > intersections; }));
}

// The engine's active-route changes: off the route until a route is taken again or guidance
// ends; every cause reaches the clients.
TEST_F(GuidanceControllerTest, TheVehicleIsOffTheRouteUntilARouteIsTakenAgainOrGuidanceEnds) {
    Probe<Guidance::NotifyActiveRouteChangeRecord> offRoute;
    onMain([&] { m_guidance->signInNotifyActiveRouteChange(offRoute.registration()); });
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    const std::int32_t OFF = pellium::guidance::ACTIVE_ROUTE_CHANGE_OFF_ROUTE;
    const std::int32_t TAKEN = pellium::guidance::ACTIVE_ROUTE_CHANGE_ROUTE_TAKEN;
    struct Case {
        std::int32_t cause;
        std::vector<bool> published;  // every value so far, the sign-in's first
    };
    const Case cases[] = {
        {TAKEN, {false}},                     // on the route already: nothing to tell
        {OFF, {false, true}},
        {OFF, {false, true, true}},           // still off
        {TAKEN, {false, true, true, false}},  // a recalculated route taken
        {OFF, {false, true, true, false, true}},
    };
    std::vector<std::int32_t> causes;
    for (const Case& c : cases) {
        causes.push_back(c.cause);
        ASSERT_TRUE(control::notify<pellium::guidance::Guidance>(
            [cause = c.cause](pellium::guidance::Guidance::IListener& l) { l.onActiveRouteChanged(cause); }));
        std::vector<bool> seen;
        ASSERT_TRUE(waitOnMain([&] {
            seen.clear();
            for (const auto& v : offRoute.values()) seen.push_back(v.isOffRoute);
            return m_observer.causes.size() == causes.size();
        }));
        EXPECT_EQ(seen, c.published) << std::hex << c.cause;
    }
    onMain([&] { EXPECT_EQ(m_observer.causes, causes); });
    // Guidance over: on no route, so off none.
    call<Guidance, Guidance::StopGuidanceRecord>(*m_guidance, &Guidance::StopGuidance);
    ASSERT_TRUE(waitOnMain([&] {
        const auto values = offRoute.values();
        return values.size() == 6 && !values.back().isOffRoute;
    }));
}

// The head unit stopping the navigation mutes the voice and tells through Carplay whether the
// demo drive runs; guidance goes on. The HMI's stopNavi mutes only.
TEST_F(GuidanceControllerTest, TheHeadUnitsStopMutesAndTellsWhetherTheDemoDriveRuns) {
    Probe<Guidance::CarplayRecord> carplay;
    onMain([&] { m_guidance->signInCarplay(carplay.registration()); });
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    struct Case {
        bool demo;
        bool isDemoOn;
    };
    std::vector<bool> expected{false};  // the sign-in's
    for (const Case& c : {Case{true, true}, Case{false, false}, Case{true, true}}) {
        onMain([&] {
            m_speech.mutes.clear();
            m_guidance->setDemoStatus([demo = c.demo] { return demo; });
            m_guidance->stopGuidance();
            expected.push_back(c.isDemoOn);
            std::vector<bool> seen;
            for (const auto& v : carplay.values()) seen.push_back(v.isDemoOn);
            EXPECT_EQ(seen, expected);
            EXPECT_EQ(m_speech.mutes, std::vector<bool>{true});
            EXPECT_TRUE(m_guidance->getGuidedRoute());
        });
    }
    onMain([&] { m_guidance->setDemoStatus(nullptr); m_speech.mutes.clear(); });
    EXPECT_EQ(RESULT, (call<Guidance, Guidance::stopNaviRecord>(*m_guidance, &Guidance::stopNavi)));
    onMain([&] {
        EXPECT_EQ(m_speech.mutes, std::vector<bool>{true});
        EXPECT_EQ(carplay.values().size(), 4u);
        EXPECT_TRUE(active());
    });
}

// Muted by the head unit's stop, the navigation speaks again once it is in the foreground, by
// the head unit's or by the HMI's word; the background changes nothing.
TEST_F(GuidanceControllerTest, TheForegroundUnmutesWhatTheHeadUnitsStopMuted) {
    struct Case {
        const char* what;
        std::function<void(BLGuidanceController&)> tell;
        std::vector<bool> mutes;
    };
    const std::vector<Case> cases{
        {"head unit foreground", [](BLGuidanceController& g) { g.onSetSysFgBg(false); }, {false}},
        {"head unit background", [](BLGuidanceController& g) { g.onSetSysFgBg(true); }, {}},
        {"HMI foreground", [](BLGuidanceController& g) { g.onSetNavFgBg(0); }, {false}},
        {"HMI background", [](BLGuidanceController& g) { g.onSetNavFgBg(1); }, {}},
    };
    for (const Case& c : cases) {
        onMain([&] {
            m_guidance->stopGuidance();
            m_speech.mutes.clear();
            c.tell(*m_guidance);
            EXPECT_EQ(m_speech.mutes, c.mutes) << c.what;
        });
    }
}

// The vehicle creeps a few centimetres from the start of the route and stands there (its drive
// held after one step), however long a test takes.
class GuidanceStandingTest : public GuidanceControllerTest {
protected:
    const char* demoSpeedArgument() const override { return "--pellium.demo_speed=0.05"; }
    void SetUp() override {
        GuidanceControllerTest::SetUp();
        control::releaseDrive(1);
    }

    // Guidance on the calculated route, its road book and the vehicle's first position in.
    void guideAndWaitForThePosition() {
        calculateRoute();
        ASSERT_EQ(RESULT, startGuidance());
        ASSERT_TRUE(waitOnMain([this] {
            const auto values = m_arrival.values();
            return !values.empty() && !values.back().arrivalInfos.arrivalInfos.empty();
        }));
        // The handlers' own first requests answered.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
};

// A detour proposal wants the guided route's remainder measured from the vehicle: it is
// stored on the route as the engine gives it (the destination's unreliable figures too) and
// shown, and only then is the traffic alternative compared with it.
TEST_F(GuidanceStandingTest, TheRemainderForADetourIsStoredAsGivenAndThenCompared) {
    guideAndWaitForThePosition();
    std::uint8_t handle = 0;
    std::int32_t distanceBefore = 0;
    onMain([&] {
        handle = m_guidance->getGuidedRoute()->getRouteHandle();
        distanceBefore = m_guidance->getGuidedRoute()->distanceCm;
    });
    ASSERT_GT(distanceBefore, 500000);
    int remaining = 0;
    m_observer.onRemaining = [&] { ++remaining; };
    // Scripted and asked in one go on the agent: no other request of the agent comes between.
    onMain([&] {
        // 5 km and no time: a destination reply would keep the route's figures.
        control::scriptReply<pellium::roadbook::Roadbook>(
            "GetRemainingTravelTime", [handle](pellium::roadbook::Roadbook::IListener& l, pellium::Ticket t) {
                l.onGetRemainingTravelTime(t, handle, {}, {{500000, 0}});
            });
        const std::size_t asked = control::callCount("roadbook::Roadbook", "GetRemainingTravelTime");
        m_guidance->updateDRGDestinationInfo();
        const auto calls = control::calls("roadbook::Roadbook");
        ASSERT_EQ(control::callCount("roadbook::Roadbook", "GetRemainingTravelTime"), asked + 1);
        // For where the vehicle is, to the end.
        EXPECT_EQ(calls.back().arguments.at(0), std::to_string(handle));
        EXPECT_EQ(calls.back().arguments.at(2), "2");
        EXPECT_EQ(calls.back().arguments.at(3), "1");
    });
    ASSERT_TRUE(waitOnMain([&] { return m_guidance->getGuidedRoute()->distanceCm == 500000; }));
    onMain([&] {
        EXPECT_EQ(m_guidance->getGuidedRoute()->timeToDestinationS, 0);
        EXPECT_EQ(remaining, 1);
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, "UpdateTrafficRouteInfo"), 1u);
        m_observer.onRemaining = nullptr;
    });

    // Recalculated under the same handle: no position on the new calculation yet, so the
    // remainder is asked for with the first one.
    pellium::roadbook::RouteUid recalculated;
    onMain([&] {
        recalculated = m_guidance->routeIdentification();
        recalculated.m_Uid += 1000;
        m_guidance->onSubscriptionUpdate({m_guidance->roadBookSubscriptionHandle()}, handle, recalculated);
        const std::size_t asked = control::callCount("roadbook::Roadbook", "GetRemainingTravelTime");
        m_guidance->updateDRGDestinationInfo();
        EXPECT_EQ(control::callCount("roadbook::Roadbook", "GetRemainingTravelTime"), asked);
        control::scriptReply<pellium::roadbook::Roadbook>(
            "GetRemainingTravelTime", [handle](pellium::roadbook::Roadbook::IListener& l, pellium::Ticket t) {
                l.onGetRemainingTravelTime(t, handle, {}, {{400000, 0}});
            });
        pellium::roadbook::VehiclePosition position;
        position.m_RouteHandle = handle;
        position.uid = recalculated;
        position.carPositionCm = 1000000;
        m_guidance->onVehiclePositionInformation({position});
        EXPECT_EQ(control::callCount("roadbook::Roadbook", "GetRemainingTravelTime"), asked + 1);
    });
    ASSERT_TRUE(waitOnMain([&] { return m_guidance->getGuidedRoute()->distanceCm == 400000; }));
    onMain([&] { EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, "UpdateTrafficRouteInfo"), 2u); });
}

// A remainder the engine cannot give leaves the figures as they are until the next position
// asks again; the failure is traced.
TEST_F(GuidanceStandingTest, AFailedRemainderKeepsTheFiguresUntilTheNextPosition) {
    guideAndWaitForThePosition();
    std::int32_t distanceBefore = 0;
    onMain([&] {
        distanceBefore = m_guidance->getGuidedRoute()->distanceCm;
        control::scriptReply<pellium::roadbook::Roadbook>(
            "GetRemainingTravelTime",
            [](pellium::roadbook::Roadbook::IListener& l, pellium::Ticket t) { l.onGetRemainingTravelTimeError(t); });
        m_guidance->updateDRGDestinationInfo();
    });
    ASSERT_TRUE(waitOnMain(
        [&] { return m_capture.count(qz::base::log::LEVEL_WARN, "onGetRemainingTravelTimeError") == 1; }));
    onMain([&] { EXPECT_EQ(m_guidance->getGuidedRoute()->distanceCm, distanceBefore); });
}

// The engine follows free driving under the guided route's subscription: what lay ahead on the
// route goes (the road name the vehicle was on with it), the waypoints stay; the route's own
// positions no longer count.
TEST_F(GuidanceStandingTest, AFreeDriveCalculationUnderTheSubscriptionDropsWhatLayAhead) {
    guideAndWaitForThePosition();
    ASSERT_TRUE(waitOnMain([this] { return !m_observer.roadNames.empty(); }));
    std::uint32_t subscription = 0;
    std::size_t waypoints = 0;
    onMain([&] {
        subscription = m_guidance->roadBookSubscriptionHandle();
        waypoints = m_guidance->waypointsAhead().size();
        EXPECT_EQ(m_observer.roadNames, std::vector<std::string>{"Street 1"});
    });
    ASSERT_NE(subscription, 0u);
    ASSERT_GT(waypoints, 0u);
    pellium::roadbook::RouteUid freeDrive;
    freeDrive.m_Uid = 4242;
    struct Case {
        const char* what;
        std::vector<std::uint32_t> handles;
        pellium::roadbook::RouteUid uid;
        std::vector<std::string> roadNames;
    };
    const Case cases[] = {
        {"another subscription's", {subscription + 1}, freeDrive, {"Street 1"}},
        {"ours", {subscription + 1, subscription}, freeDrive, {"Street 1", ""}},
        {"the same calculation again", {subscription}, freeDrive, {"Street 1", ""}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(control::notify<pellium::roadbook::Roadbook>(
            [&c](pellium::roadbook::Roadbook::IListener& l) { l.onSubscriptionUpdate(c.handles, 0, c.uid); }));
        // The stand-in's next positions are seen after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        onMain([&] {
            EXPECT_EQ(m_observer.roadNames, c.roadNames) << c.what;
            EXPECT_EQ(m_guidance->waypointsAhead().size(), waypoints) << c.what;
        });
    }
    onMain([&] { EXPECT_EQ(m_guidance->routeIdentification().m_Uid, 4242u); });
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_WARN,
                              "onVehiclePositionInformation: current car position not found!"));
}

// What was asked for the road book is answered only after the road book was let go of (the
// demo's stop, the HMI's stop, a new calculation of the route): neither the road the drive was
// on nor the intersection ahead comes back.
struct LetGo {
    const char* what;
    std::function<void(BLGuidanceController&, std::vector<std::shared_ptr<void>>&)> run;
};

void PrintTo(const LetGo& letGo, std::ostream* out) { *out << letGo.what; }

class RoadBookLetGo : public GuidanceStandingTest, public ::testing::WithParamInterface<LetGo> {};

TEST_P(RoadBookLetGo, AnswersComingAfterItAreNotShown) {
    using EngineGuidance = pellium::guidance::Guidance;
    using pellium::location::Location;
    guideAndWaitForThePosition();
    ASSERT_TRUE(waitOnMain([this] { return !m_observer.roadNames.empty() && !m_observer.intersections.empty(); }));
    std::size_t asked = 0;
    std::size_t decisions = 0;
    std::vector<std::string> names;
    std::vector<std::string> numbers;
    std::vector<std::string> intersections;
    onMain([&] {
        const std::size_t before = control::callCount("location::Location", "ResolveLocationId");
        const std::size_t decisionsBefore = control::callCount("guidance::Guidance", "GetDecisionPointInfo");
        // The answers can come only once this job is done.
        m_guidance->onUpdate(bl::mgr::CONFIGURATION_PROPERTY_LOCALE);
        asked = control::callCount("location::Location", "ResolveLocationId");
        decisions = control::callCount("guidance::Guidance", "GetDecisionPointInfo");
        ASSERT_GT(asked, before);
        ASSERT_GT(decisions, decisionsBefore);
        GetParam().run(*m_guidance, m_records);
        names = m_observer.roadNames;
        numbers = m_observer.roadNumbers;
        intersections = m_observer.intersections;
    });
    ASSERT_EQ(names.back(), "");
    // Every location and guidance listener has pulled what was queued before this.
    std::atomic<std::size_t> pulled{0};
    const std::size_t listeners = control::listenerCount<Location>() + control::listenerCount<EngineGuidance>();
    ASSERT_TRUE(control::notify<Location>([&pulled](Location::IListener&) { ++pulled; }));
    ASSERT_TRUE(control::notify<EngineGuidance>([&pulled](EngineGuidance::IListener&) { ++pulled; }));
    ASSERT_TRUE(waitOnMain([&] { return pulled.load() >= listeners; }));
    onMain([&] {
        // Nothing asked since: any name heard would be one of those answers.
        EXPECT_EQ(control::callCount("location::Location", "ResolveLocationId"), asked);
        EXPECT_EQ(control::callCount("guidance::Guidance", "GetDecisionPointInfo"), decisions);
        EXPECT_EQ(m_observer.roadNames, names);
        EXPECT_EQ(m_observer.roadNumbers, numbers);
        EXPECT_EQ(m_observer.intersections, intersections);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Guidance, RoadBookLetGo,
    ::testing::Values(
        LetGo{"DemoStop", [](BLGuidanceController& guidance, std::vector<std::shared_ptr<void>>&) {
                  guidance.stopDemoGuidance();
              }},
        LetGo{"HmiStop",
              [](BLGuidanceController& guidance, std::vector<std::shared_ptr<void>>& records) {
                  auto record = std::make_shared<Guidance::StopGuidanceRecord>();
                  record->m_Routine = &recordAnswer<Guidance::StopGuidanceRecord>;
                  records.push_back(record);
                  guidance.StopGuidance(qz::comm::InterfaceBase::Call<Guidance::StopGuidanceRecord>(record.get()));
              }},
        LetGo{"NewCalculation",
              [](BLGuidanceController& guidance, std::vector<std::shared_ptr<void>>&) {
                  pellium::roadbook::RouteUid recalculated = guidance.routeIdentification();
                  recalculated.m_Uid += 1000;
                  guidance.onSubscriptionUpdate({guidance.roadBookSubscriptionHandle()},
                                                guidance.getGuidedRoute()->getRouteHandle(), recalculated);
              }}),
    [](const ::testing::TestParamInfo<LetGo>& info) { return std::string(info.param.what); });

// The vehicle leaves a road number's stretch for road without a number before the number's
// text is in: the clients are told no number, and the late answer does not bring it back.
TEST_F(GuidanceStandingTest, ANumberAnsweredAfterItsRoadWasLeftIsNotShown) {
    using pellium::location::Location;
    guideAndWaitForThePosition();
    // The engine no longer drives, the route and its road book stay.
    call<Guidance, Guidance::StopGuidanceNoCancelRouteRecord>(*m_guidance,
                                                                &Guidance::StopGuidanceNoCancelRoute);
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::string> numbers;
    onMain([&] {
        const std::uint8_t handle = m_guidance->getGuidedRoute()->getRouteHandle();
        const pellium::roadbook::RouteUid uid = m_guidance->routeIdentification();
        // Near the route's start, on its first road (kilometres long, without a number):
        // a numbered stretch from 100 m to 200 m ahead.
        const std::uint32_t start = static_cast<std::uint32_t>(m_guidance->getGuidedRoute()->distanceCm);
        pellium::roadbook::UpdateInformation numbered;
        numbered.elementId = 99;
        const std::string number = "B999";
        numbered.locationId.assign(number.begin(), number.end());
        numbered.StartOfEvent = start - 10000;
        numbered.EndOfEvent = start - 20000;
        m_guidance->onProgressNotification(handle, uid, {{pellium::roadbook::ELEMENT_ROAD_NUMBER, 0, {numbered}}});
        numbers = m_observer.roadNumbers;
        const std::size_t asked = control::callCount("location::Location", "ResolveLocationId");
        pellium::roadbook::VehiclePosition position;
        position.m_RouteHandle = handle;
        position.uid = uid;
        // On it (its number asked for), then past it before the answer.
        position.carPositionCm = start - 15000;
        m_guidance->onVehiclePositionInformation({position});
        ASSERT_EQ(control::callCount("location::Location", "ResolveLocationId"), asked + 1);
        ASSERT_EQ(control::calls("location::Location").back().operation, "ResolveLocationId");
        position.carPositionCm = start - 25000;
        m_guidance->onVehiclePositionInformation({position});
        numbers.push_back("");
        EXPECT_EQ(m_observer.roadNumbers, numbers);
    });
    std::atomic<std::size_t> pulled{0};
    const std::size_t listeners = control::listenerCount<Location>();
    ASSERT_TRUE(control::notify<Location>([&pulled](Location::IListener&) { ++pulled; }));
    ASSERT_TRUE(waitOnMain([&] { return pulled.load() >= listeners; }));
    onMain([&] { EXPECT_EQ(m_observer.roadNumbers, numbers); });
}

// A decision point passed before its information is in: the late answer names no intersection
// (none lies ahead).
TEST_F(GuidanceStandingTest, ADecisionPointAnsweredAfterItWasPassedIsNotShown) {
    using EngineGuidance = pellium::guidance::Guidance;
    guideAndWaitForThePosition();
    call<Guidance, Guidance::StopGuidanceNoCancelRouteRecord>(*m_guidance,
                                                                &Guidance::StopGuidanceNoCancelRoute);
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::string> intersections;
    onMain([&] {
        const std::uint8_t handle = m_guidance->getGuidedRoute()->getRouteHandle();
        const std::uint32_t start = static_cast<std::uint32_t>(m_guidance->getGuidedRoute()->distanceCm);
        // A new calculation whose only decision point lies 100 m ahead.
        pellium::roadbook::RouteUid uid = m_guidance->routeIdentification();
        uid.m_Uid += 1000;
        m_guidance->onSubscriptionUpdate({m_guidance->roadBookSubscriptionHandle()}, handle, uid);
        pellium::roadbook::UpdateInformation fork;
        fork.elementId = 99;
        const std::string name = "Fork 99";
        fork.locationId.assign(name.begin(), name.end());
        fork.StartOfEvent = fork.EndOfEvent = start - 10000;
        m_guidance->onProgressNotification(handle, uid, {{pellium::roadbook::ELEMENT_DECISION_POINT, 0, {fork}}});
        intersections = m_observer.intersections;
        const std::size_t asked = control::callCount("guidance::Guidance", "GetDecisionPointInfo");
        pellium::roadbook::VehiclePosition position;
        position.m_RouteHandle = handle;
        position.uid = uid;
        position.carPositionCm = start - 5000;
        m_guidance->onVehiclePositionInformation({position});
        ASSERT_EQ(control::callCount("guidance::Guidance", "GetDecisionPointInfo"), asked + 1);
        // Passed before the answer.
        position.carPositionCm = start - 15000;
        m_guidance->onVehiclePositionInformation({position});
        EXPECT_EQ(control::callCount("guidance::Guidance", "GetDecisionPointInfo"), asked + 1);
    });
    std::atomic<std::size_t> pulled{0};
    const std::size_t listeners = control::listenerCount<EngineGuidance>();
    ASSERT_TRUE(control::notify<EngineGuidance>([&pulled](EngineGuidance::IListener&) { ++pulled; }));
    ASSERT_TRUE(waitOnMain([&] { return pulled.load() >= listeners; }));
    onMain([&] { EXPECT_EQ(m_observer.intersections, intersections); });
}

// The waypoints' travel times are asked for the calculation the notification that completed
// them is of: a newer watermark of the calculation goes to the engine as it came.
TEST_F(GuidanceStandingTest, TheWaypointsTimesAreAskedForTheNotificationsCalculation) {
    guideAndWaitForThePosition();
    onMain([&] {
        const std::uint8_t handle = m_guidance->getGuidedRoute()->getRouteHandle();
        // A new calculation: none of its waypoints' times are in.
        pellium::roadbook::RouteUid recalculated = m_guidance->routeIdentification();
        recalculated.m_Uid += 1000;
        m_guidance->onSubscriptionUpdate({m_guidance->roadBookSubscriptionHandle()}, handle, recalculated);
        pellium::roadbook::RouteUid later = recalculated;
        later.m_Watermark += 3;
        pellium::roadbook::UpdateInformation destination;
        destination.StartOfEvent = destination.EndOfEvent = 0;
        const std::size_t asked = control::callCount("roadbook::Roadbook", "GetRemainingTravelTime");
        m_guidance->onProgressNotification(handle, later, {{pellium::roadbook::ELEMENT_WAYPOINT, 0, {destination}}});
        ASSERT_EQ(control::callCount("roadbook::Roadbook", "GetRemainingTravelTime"), asked + 1);
        std::vector<std::string> arguments;
        for (const control::Call& c : control::calls("roadbook::Roadbook"))
            if (c.operation == "GetRemainingTravelTime") arguments = c.arguments;
        ASSERT_GE(arguments.size(), 5u);
        EXPECT_EQ(arguments[0], std::to_string(handle));
        EXPECT_EQ(arguments[1], std::to_string(later.m_Uid));
        EXPECT_EQ(arguments[2], "2");
        EXPECT_EQ(arguments[3], "1");
        EXPECT_EQ(arguments[4], std::to_string(later.m_Watermark));
    });
}

// The route list and the route controller hear of the vehicle once it moved more than 10 m
// since they last did.
TEST_F(GuidanceStandingTest, TheVehiclePositionGoesOnOncePerTenMetres) {
    guideAndWaitForThePosition();
    // The engine no longer drives, the route and its road book stay.
    call<Guidance, Guidance::StopGuidanceNoCancelRouteRecord>(*m_guidance,
                                                                &Guidance::StopGuidanceNoCancelRoute);
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pellium::roadbook::VehiclePosition entry;
    std::uint32_t start = 0;
    onMain([&] {
        entry.m_RouteHandle = m_guidance->getGuidedRoute()->getRouteHandle();
        entry.uid = m_guidance->routeIdentification();
        start = m_guidance->getGuidedRoute()->distanceCm - 10000;
        // From here on: 100 m on, and further than 10 m from where the stand-in left it.
        pellium::roadbook::VehiclePosition anchor = entry;
        anchor.carPositionCm = start;
        m_guidance->onVehiclePositionInformation({anchor});
    });
    const char* const FORWARDED = "BLRouteController::setVehiclePositionInformation called";
    struct Case {
        std::int32_t metresDriven;  // from where the vehicle stood
        bool ours;
        std::size_t forwarded;  // so far
    };
    const Case cases[] = {
        {5, true, 0}, {9, true, 0}, {12, true, 1},  // 12 m moved
        {20, true, 1}, {60, false, 1},              // another calculation's position
        {23, true, 2},                              // 11 m moved
        {23, true, 2}, {18, true, 2}, {12, true, 3},  // back again: 11 m moved
    };
    std::size_t before = 0;
    onMain([&] { before = m_capture.count(qz::base::log::LEVEL_DEBUG, FORWARDED); });
    for (const Case& c : cases) {
        pellium::roadbook::VehiclePosition position = entry;
        if (!c.ours) position.uid.m_Uid += 1;
        position.carPositionCm = static_cast<std::uint32_t>(static_cast<std::int64_t>(start) - c.metresDriven * 100);
        onMain([&] {
            m_guidance->onVehiclePositionInformation({position});
            EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, FORWARDED) - before, c.forwarded)
                << c.metresDriven;
        });
    }
}

}  // namespace
