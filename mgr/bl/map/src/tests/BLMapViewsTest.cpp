// The map controller's picking, screen points, camera and tilt, street and satellite views,
// themes and light, the vehicle's track, the guidance view and the start-up report.

#include "MapControllerTestSupport.h"
#include "guidancetest/FakeGuidanceController.h"
#include "common/LocationRequestIds.h"

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

using namespace maptest;

TEST_F(MapControllerTest, APickWritesItsAirDistancesInTheConfiguredUnitSystem) {
    FakeConfiguration configuration;
    configuration.setDistanceUnitSystem(1);
    create();
    onMain([&] { m_controller->setConfigurationProvider(&configuration); });
    bringUp();
    // The vehicle stands about a kilometre south of the view's centre.
    followVehicle({48.128171, 11.576124, 0});
    Probe<Map::PickingResultsRecord> picked;
    signIn<Map::PickingResultsRecord, void>(&Map::signInPickingResults, picked);
    auto pick = [&] {
        const std::size_t before = valuesOf(picked, ViewId::PRIMARY).size();
        EXPECT_EQ(call<Map::PickInMapRecord>(&Map::PickInMap, [](auto& r) {
                      r.m_Argument.posX = 400;
                      r.m_Argument.posY = 240;
                  }),
                  RESULT);
        EXPECT_TRUE(waitOnMain([&] { return countOf(picked, ViewId::PRIMARY) > before; }));
        return valuesOf(picked, ViewId::PRIMARY).back().pickingResults;
    };
    // Imperial from the start, British imperial alike (miles), metric once the HMI switches.
    const struct {
        int unitSystem;
        const char* prefix;
        const char* unit;
    } cases[] = {{1, "0.6", "mi"}, {2, "0.6", "mi"}, {0, "", "m"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitSystem);
        // The first comes from the configuration read at start.
        if (&c != &cases[0]) onMain([&] { configuration.setDistanceUnitSystem(c.unitSystem); });
        const auto results = pick();
        ASSERT_FALSE(results.pickingResultList.empty());
        for (const std::string& text : {results.airDistance, results.pickingResultList[0].airDistance}) {
            SCOPED_TRACE(text);
            EXPECT_EQ(text.rfind(c.prefix, 0), 0u);
            // Metres or kilometres, never miles or yards, and the other way round.
            const std::string digits = text.substr(0, text.find_first_not_of("0123456789."));
            EXPECT_FALSE(digits.empty());
            const std::string unit = text.substr(digits.size());
            EXPECT_TRUE(unit == c.unit || (c.unit == std::string("m") && unit == "km"));
        }
    }
    onMain([&] {
        configuration.deregisterObserver(m_controller.get());
        m_controller->setConfigurationProvider(nullptr);
    });
}

// At start the values the configuration already holds reach the views light mode first, then
// the locale; the unit system is read in any case.
TEST_F(MapControllerTest, AtStartTheLightModeIsTakenBeforeTheLocale) {
    FakeConfiguration configuration;
    configuration.setLocale("deu", "DEU");
    configuration.setLightMode(1);
    create();
    onMain([&] { m_controller->setConfigurationProvider(&configuration); });
    bringUp();
    const std::string prefix = "BLMapController::onUpdate(IBLConfigurationProvider): ";
    std::vector<std::string> updates;
    for (const auto& line : m_capture.lines())
        if (line.m_Text.rfind(prefix, 0) == 0) updates.push_back(line.m_Text.substr(prefix.size()));
    EXPECT_EQ(updates, (std::vector<std::string>{"1", "0", "3"}));
    onMain([&] {
        configuration.deregisterObserver(m_controller.get());
        m_controller->setConfigurationProvider(nullptr);
    });
}

TEST_F(MapControllerTest, APickGivesTheElementsUnderThePointWithTheirDetails) {
    bringUp();
    // The vehicle stands about a kilometre south of the view's centre.
    followVehicle({48.128171, 11.576124, 0});
    Probe<Map::PickingResultDistanceUpdateRecord> distances;
    signIn<Map::PickingResultDistanceUpdateRecord, void>(&Map::signInPickingResultDistanceUpdate,
                                                         distances);
    Probe<Map::PickingResultsRecord> picked;
    Probe<Map::PickingResultDetailsRecord> details;
    signIn<Map::PickingResultsRecord, void>(&Map::signInPickingResults, picked);
    signIn<Map::PickingResultDetailsRecord, void>(&Map::signInPickingResultDetails, details);
    const std::size_t before = valuesOf(picked, ViewId::PRIMARY).size();
    ASSERT_EQ(call<Map::PickInMapRecord>(&Map::PickInMap, [](auto& r) {
                  r.m_Argument.posX = 400;
                  r.m_Argument.posY = 240;
              }),
              RESULT);
    ASSERT_TRUE(waitOnMain([&] { return countOf(picked, ViewId::PRIMARY) > before; }));
    const auto value = valuesOf(picked, ViewId::PRIMARY).back();
    const auto& list = value.pickingResults.pickingResultList;
    ASSERT_EQ(list.size(), 3u);
    using Type = MapInfos::ElementType;
    // POIs come before roads, roads before geo positions.
    const struct {
        Type type;
        const char* title;
    } expected[] = {{Type::POI, "Cafe am Marienplatz"},
                    {Type::ROAD, "Munich, Kaufingerstrasse"},
                    {Type::GEO_POS, "Munich, Altstadt, 8"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].elementType, expected[i].type);
        EXPECT_EQ(list[i].title, expected[i].title);
        EXPECT_TRUE(list[i].titleValid);
        EXPECT_TRUE(list[i].locationIdValid);
    }
    const auto* poi = std::get_if<MapInfos::PickingResultDetailPoi>(&list[0].pickingResultDetailData);
    ASSERT_NE(poi, nullptr);
    std::vector<std::string> lines;
    for (const auto& l : poi->locationDetailInfos.locationDetails) lines.push_back(l.typeName + "=" + l.content);
    const std::vector<std::string> expectedLines = {
        "NAME=Cafe am Marienplatz", "ADDRESS=Marienplatz 8, 80331 Munich", "PHONE_NO=+49 89 2900810",
        "WWW=www.cafe-marienplatz.example", "LONG_DESCRIPTION=Coffee and cake by the town hall",
        "SHORT_DESCRIPTION=Coffee and cake by the town hall"};
    EXPECT_EQ(lines, expectedLines);
    const auto* road = std::get_if<MapInfos::PickingResultDetailRoad>(&list[1].pickingResultDetailData);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->roadNumberInfoObject,
              (std::vector<std::string>{"Bavaria", "Munich", "Altstadt", "Kaufingerstrasse"}));
    // The picked place is the view's centre, north of the vehicle.
    EXPECT_NEAR(value.pickingResults.pickedGeoCoordinate.latitude, 48.137154, 1e-6);
    EXPECT_NEAR(value.pickingResults.pickedGeoCoordinate.longitude, 11.576124, 1e-6);
    EXPECT_TRUE(value.pickingResults.airDistanceValid);
    EXPECT_NEAR(static_cast<double>(value.pickingResults.airDistanceMeter), 1000.0, 5.0);
    EXPECT_FALSE(value.pickingResults.airDistance.empty());
    EXPECT_EQ(value.pickingResults.direction, navigation::InfoTypes::Direction::NORTH);
    EXPECT_TRUE(list[2].directionValid);
    EXPECT_EQ(list[2].airDistanceMeter, value.pickingResults.airDistanceMeter);

    // Once published the distances follow the vehicle: it moves a kilometre further south.
    ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 1; }));
    const std::size_t updates = valuesOf(distances, ViewId::PRIMARY).size();
    m_vehicle.latitude = 48.119188;
    onMain([this] { m_timers.fire(); });
    const auto moved = valuesOf(distances, ViewId::PRIMARY);
    ASSERT_EQ(moved.size(), updates + 1);
    EXPECT_NEAR(static_cast<double>(moved.back().pickingResults.airDistanceMeter), 2000.0, 10.0);
    EXPECT_EQ(moved.back().pickingResults.pickingResultList.size(), 3u);
    // Standing still, nothing is sent.
    onMain([this] { m_timers.fire(); });
    EXPECT_EQ(valuesOf(distances, ViewId::PRIMARY).size(), updates + 1);
    // The third view picked nothing.
    EXPECT_TRUE(valuesOf(picked, ViewId::THREE).size() <= 1u);

    // A second pick replaces the results rather than adding to them.
    ASSERT_EQ(call<Map::PickInMapRecord>(&Map::PickInMap, [](auto& r) {
                  r.m_Argument.posX = 100;
                  r.m_Argument.posY = 100;
              }),
              RESULT);
    ASSERT_TRUE(waitOnMain([&] { return countOf(picked, ViewId::PRIMARY) > before + 1; }));
    EXPECT_EQ(valuesOf(picked, ViewId::PRIMARY).back().pickingResults.pickingResultList.size(), 3u);

    // Details: the whole current pick.
    EXPECT_EQ(call<Map::RequestPickingDetailsRecord>(&Map::RequestPickingDetails, [&](auto& r) {
                  r.m_Argument.elementsListForDetails.push_back(list[0]);
              }),
              RESULT);
    EXPECT_EQ(valuesOf(details, ViewId::PRIMARY).back().pickingResults.pickingResultList.size(), 3u);

    // The timer compares with the place the published distances were computed from, not a
    // later reading: the vehicle jitters away at the second read and is back at the tick.
    int reads = 0;
    onMain([&] {
        m_controller->setVehicleSource([&reads](double& latitude, double& longitude, double& heading) {
            latitude = ++reads == 2 ? 48.1 : 48.119188;
            longitude = 11.576124;
            heading = 0;
            return true;
        });
    });
    ASSERT_EQ(call<Map::RequestPickingDetailsRecord>(&Map::RequestPickingDetails, [&](auto& r) {
                  r.m_Argument.elementsListForDetails.push_back(list[0]);
              }),
              RESULT);
    const std::size_t beforeTick = valuesOf(distances, ViewId::PRIMARY).size();
    onMain([this] { m_timers.fire(); });
    // The tick's job has run once it has read the vehicle.
    ASSERT_TRUE(waitOnMain([&] { return reads >= 3; }));
    onMain([&] { EXPECT_EQ(reads, 3); });
    EXPECT_EQ(valuesOf(distances, ViewId::PRIMARY).size(), beforeTick);
    followVehicle(m_vehicle);

    EXPECT_EQ(call<Map::ReleasePickInMapRecord>(&Map::ReleasePickInMap), RESULT);
    EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
    EXPECT_EQ(call<Map::HighlightPickingResultRecord>(&Map::HighlightPickingResult), RESULT);
}

TEST_F(MapControllerTest, PickedElementsAreKeptByGroupUpToTheirLimits) {
    // 25 POIs, 5 roads, a special POI of subtype 2 and one of an unknown kind.
    namespace mapviewer = pellium::mapviewer;
    mapviewer::PickedElements elements;
    auto add = [&elements](std::uint32_t kind, mapviewer::ElementValue value, double lat) {
        mapviewer::PickedElement e;
        e.kind = kind;
        e.position = {lat, 11.0};
        e.value = value;
        elements.push_back(e);
    };
    for (int i = 0; i < 5; ++i) add(3, mapviewer::ElementRoad{{'x'}}, 40 + i);
    for (int i = 0; i < 25; ++i) add(2, mapviewer::ElementPoi{{'x'}}, 10 + i);
    add(9, mapviewer::ElementSpecialPoi{2, {'x'}}, 1);
    add(42, mapviewer::ElementGeoPos{}, 1);
    // A POI of a road's kind does not fit its kind and is dropped.
    add(3, mapviewer::ElementPoi{{'x'}}, 1);
    control::scriptReply<mapviewer::MapViewerControl>(
        "PickPosition", [elements](mapviewer::MapViewerControl::IListener& l, pellium::Ticket t) {
            l.onPickPosition(t, elements);
        });
    bringUp();
    Probe<Map::PickingResultsRecord> picked;
    signIn<Map::PickingResultsRecord, void>(&Map::signInPickingResults, picked);
    const std::size_t before = valuesOf(picked, ViewId::PRIMARY).size();
    ASSERT_EQ(call<Map::PickInMapRecord>(&Map::PickInMap), RESULT);
    // The stand-in resolves none of these ids: every detail answer is an error, and the pick
    // is published once all are in.
    ASSERT_TRUE(waitOnMain([&] { return countOf(picked, ViewId::PRIMARY) > before; }));
    const auto list = valuesOf(picked, ViewId::PRIMARY).back().pickingResults.pickingResultList;
    ASSERT_EQ(list.size(), 21u);
    for (std::size_t i = 0; i < 19; ++i) {
        EXPECT_EQ(list[i].elementType, MapInfos::ElementType::POI);
        EXPECT_EQ(list[i].geoCoordinate.latitude, 10.0 + i);
        EXPECT_FALSE(list[i].titleValid);
    }
    EXPECT_EQ(list[19].geoCoordinate.latitude, 40.0);
    EXPECT_EQ(list[20].geoCoordinate.latitude, 41.0);
}

// A pick asked for before the last one was published drops that one: the newest is published
// and its distances are followed, whichever way the engine's answers and the picks interleave.
TEST(MapPicking, PickRequestIdsNeverTakeAnotherLocationRequestersIds) {
    // Every location listener hears every answer: a pick id in another requester's range would
    // fill the pick with its answer and leave the other waiting.
    const std::uint32_t others[] = {bl::mgr::common::MOVEIC_LOCATION_REQUEST_BASE, bl::mgr::common::ROAD_NAME_LOCATION_REQUEST_BASE,
                                    bl::mgr::common::MANEUVER_LOCATION_REQUEST_BASE,
                                    bl::mgr::common::ROUTE_LIST_LOCATION_REQUEST_BASE};
    std::set<std::uint16_t> seen;
    std::uint16_t counter = 0;
    for (std::uint32_t i = 0; i < 0x20000u; ++i) {
        const std::uint16_t previous = counter;
        counter = bl::mgr::map::nextPickingCallCounter(counter);
        ASSERT_NE(counter, 0u);
        seen.insert(counter);
        for (std::uint32_t index : {0u, 0xFFFFu}) {
            const std::uint32_t id = (static_cast<std::uint32_t>(counter) << 16) | index;
            for (std::uint32_t base : others) ASSERT_NE(id >> 24, base >> 24) << std::hex << id;
        }
        if (previous == 0x78FF) {
            EXPECT_EQ(counter, 0x7D00);
        }
        if (previous == 0xFFFF) {
            EXPECT_EQ(counter, 1);
        }
    }
    // Everything else is used: no counter is skipped for nothing.
    EXPECT_EQ(seen.size(), 0xFFFFu - 4u * 0x100u);
}

TEST_F(MapControllerTest, OverlappingPicksEndInTheLastOneWithItsDistancesFollowed) {
    namespace mapviewer = pellium::mapviewer;
    // The test hands the broker the engine's answers itself, in the order it wants.
    control::setReply<mapviewer::MapViewerControl>("PickPosition",
                                                   [](mapviewer::MapViewerControl::IListener&, pellium::Ticket) {});
    bringUp();
    followVehicle({48.128171, 11.576124, 0});
    Probe<Map::PickingResultsRecord> picked;
    Probe<Map::PickingResultDistanceUpdateRecord> distances;
    signIn<Map::PickingResultsRecord, void>(&Map::signInPickingResults, picked);
    signIn<Map::PickingResultDistanceUpdateRecord, void>(&Map::signInPickingResultDistanceUpdate,
                                                         distances);
    // A POI whose details the engine answers later (with an error: the stand-in knows no id).
    mapviewer::PickedElements elements(1);
    elements[0].kind = 2;
    elements[0].position = {48.137154, 11.576124};
    elements[0].value = mapviewer::ElementPoi{{'x'}};
    const struct {
        const char* name;
        const char* steps;  // P: PickInMap, A: the engine's answer to the oldest open pick
    } cases[] = {{"both asked before the engine answers", "PPAA"},
                 {"the second asked while the first's details are out", "PAPA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = valuesOf(picked, ViewId::PRIMARY).size();
        onMain([&] {
            // One job: no detail answer comes in between.
            for (const char* step = c.steps; *step != 0; ++step) {
                if (*step == 'A') {
                    main().onPickPosition(reinterpret_cast<BLMapCommandBroker::Ticket>(&main()), elements);
                    continue;
                }
                auto record = std::make_shared<Map::PickInMapRecord>();
                m_records.push_back(record);
                record->m_Argument.posX = 400;
                record->m_Argument.posY = 240;
                static_cast<Map&>(*m_controller).PickInMap(Map::Call<Map::PickInMapRecord>(record.get()));
            }
        });
        ASSERT_TRUE(waitOnMain([&] {
            return countOf(picked, ViewId::PRIMARY) > before && m_timers.running() == 1;
        }));
        EXPECT_EQ(valuesOf(picked, ViewId::PRIMARY).back().pickingResults.pickingResultList.size(), 1u);
        const std::size_t updates = valuesOf(distances, ViewId::PRIMARY).size();
        m_vehicle.latitude -= 0.009;
        onMain([this] { m_timers.fire(); });
        EXPECT_EQ(valuesOf(distances, ViewId::PRIMARY).size(), updates + 1);
        ASSERT_EQ(call<Map::ReleasePickInMapRecord>(&Map::ReleasePickInMap), RESULT);
        ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
    }
}

// Heading up while the camera is free turns the map to the vehicle's heading, taken at the
// first such request after the camera was freed and kept for the rest of that free period.
TEST_F(MapControllerTest, HeadingUpWhileFreeTurnsToTheVehiclesHeadingTakenOnce) {
    bringUp();
    followVehicle({48.1, 11.5, 30});
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    auto represent = [this](MapInfos::MapOrientation orientation) {
        return call<Map::SetMapRepresentationRecord>(&Map::SetMapRepresentation, [orientation](auto& r) {
            r.m_Argument.mapRepresentation.mapOrientation = orientation;
            r.m_Argument.mapRepresentation.mapPitch = MapInfos::MapPitch::_2D;
        });
    };
    // North up, then freed: the map faces north, the vehicle 30 degrees east of it.
    ASSERT_EQ(represent(MapInfos::MapOrientation::NORTH_UP), RESULT);
    ASSERT_EQ(call<Map::SwitchToFreeModeRecord>(&Map::SwitchToFreeMode), RESULT);
    forgetRequests();
    ASSERT_EQ(represent(MapInfos::MapOrientation::HEAD_UP), RESULT);
    m_vehicle.heading = 90;
    ASSERT_EQ(represent(MapInfos::MapOrientation::HEAD_UP), RESULT);
    EXPECT_EQ(moves(main(), {"SetMapViewRotation"}),
              (std::vector<std::string>{"SetMapViewRotation 330 0", "SetMapViewRotation 330 0"}));
}

TEST_F(MapControllerTest, ScreenPointsBecomeGeoPositionsAndTheCrossHairIsSwitchedOnce) {
    bringUp();
    Probe<Map::TransformedViewPositionsInfoRecord> transformed;
    signIn<Map::TransformedViewPositionsInfoRecord, void>(&Map::signInTransformedViewPositionsInfo,
                                                          transformed);
    const std::size_t before = transformed.values().size();
    auto transform = [this](std::vector<std::pair<std::uint16_t, std::uint16_t>> points,
                            std::uint32_t requestId) {
        return call<Map::TransformViewPositionsRecord>(&Map::TransformViewPositions, [&](auto& r) {
            for (const auto& p : points) r.m_Argument.screenCoordinates.push_back({p.first, p.second});
            r.m_Argument.requestId = requestId;
        });
    };
    // The centre, 100 pixels right of it and 100 pixels above it (2 m a pixel at the view's
    // scale).
    ASSERT_EQ(transform({{400, 240}, {500, 240}, {400, 140}}, 7), RESULT);
    ASSERT_TRUE(waitOnMain([&] { return transformed.values().size() > before; }));
    ASSERT_EQ(transform({}, 8), RESULT);
    ASSERT_TRUE(waitOnMain([&] { return transformed.values().size() > before + 1; }));
    std::vector<Map::TransformedViewPositionsInfoStatus> values;
    onMain([&] { values = transformed.values(); });
    const auto& first = values[before].transformedViewPositionsInfo;
    EXPECT_EQ(first.requestId, 7u);
    ASSERT_EQ(first.geoCoordinates.size(), 3u);
    EXPECT_NEAR(first.geoCoordinates[0].latitude, 48.137154, 1e-6);
    EXPECT_NEAR(first.geoCoordinates[0].longitude, 11.576124, 1e-6);
    EXPECT_NEAR(first.geoCoordinates[1].latitude, 48.137154, 1e-6);
    EXPECT_GT(first.geoCoordinates[1].longitude, 11.576124);
    EXPECT_GT(first.geoCoordinates[2].latitude, 48.137154);
    const auto& empty = values[before + 1].transformedViewPositionsInfo;
    EXPECT_EQ(empty.requestId, 8u);
    EXPECT_TRUE(empty.geoCoordinates.empty());

    forgetRequests();
    for (auto visibility : {MapInfos::CrossHairVisibility::ON, MapInfos::CrossHairVisibility::ON,
                            MapInfos::CrossHairVisibility::OFF}) {
        EXPECT_EQ(call<Map::ConfigureCrossHairRecord>(&Map::ConfigureCrossHair, [visibility](auto& r) {
                      r.m_Argument.crossHairVisibility = visibility;
                  }),
                  RESULT);
    }
    EXPECT_EQ(requests("SetMapViewSettingList").size(), 2u);
}

TEST_F(MapControllerTest, AHeadingUpViewFollowingTheVehiclePlacesItsCameraBeforeItMoves) {
    bringUp();
    ASSERT_NO_FATAL_FAILURE(showMainHeadingUpBehindTheCar());
    const std::vector<std::string> watched = {"ConvertPixelCoordsToGeoCoords", "SetCameraPosition",
                                              "SetCameraPivot", "StartMapTranslation",
                                              "ScrollMapRelative"};
    const struct {
        const char* name;
        bool translation;
        std::vector<std::string> expected;
    } cases[] = {
        {"a translation starts once the camera stands on the centre", true,
         {"ConvertPixelCoordsToGeoCoords 400,240", "SetCameraPosition 48.1372 11.5761",
          "SetCameraPivot 0.5 0.5 0", "StartMapTranslation 0.75 0.5"}},
        {"a scroll to a point as well", false,
         {"ConvertPixelCoordsToGeoCoords 400,240", "SetCameraPosition 48.1372 11.5761",
          "SetCameraPivot 0.5 0.5 0", "ScrollMapRelative -200 0 600"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRequests();
        if (c.translation) {
            ASSERT_EQ(call<Map::StartMapTranslationRecord>(&Map::StartMapTranslation, [](auto& r) {
                          r.m_Argument.posX = 600;
                          r.m_Argument.posY = 240;
                      }),
                      RESULT);
        } else {
            ASSERT_EQ(call<Map::ScrollToPointRecord>(&Map::ScrollToPoint, [](auto& r) {
                          r.m_Argument.posX = 600;
                          r.m_Argument.posY = 240;
                      }),
                      RESULT);
        }
        const std::size_t wanted = c.expected.size();
        EXPECT_TRUE(waitOnMain([&] { return moves(main(), watched).size() >= wanted; }));
        EXPECT_EQ(moves(main(), watched), c.expected);
    }
}

TEST_F(MapControllerTest, ATwoFingerDragTiltsA3dMapOnlyOutsideGuidance) {
    bringUp();
    bool guided = false;
    std::uint32_t now = 1000;
    onMain([&] {
        m_controller->setGuidanceSource([&guided] { return guided; });
        main().setClock([&now] { return now; });
    });
    ASSERT_EQ(call<Map::SetMapRepresentationRecord>(&Map::SetMapRepresentation, [](auto& r) {
                  r.m_Argument.mapRepresentation.mapOrientation = MapInfos::MapOrientation::NORTH_UP;
                  r.m_Argument.mapRepresentation.mapPitch = MapInfos::MapPitch::_3D;
              }),
              RESULT);
    ASSERT_EQ(call<Map::ConfigureTouchRecord>(&Map::ConfigureTouch, [](auto& r) {
                  r.m_Argument.touchActions.touchActionPitch = true;
              }),
              RESULT);
    for (bool guidance : {false, true}) {
        SCOPED_TRACE(guidance ? "in guidance" : "outside guidance");
        guided = guidance;
        forgetRequests();
        // Two fingers on one line move down together by a tenth of the view.
        bl::mgr::TouchEvent e;
        e.type = bl::mgr::TouchEvent::TOUCH_BEGIN;
        e.points[0] = {0, 0.4, 0.5, 1};
        e.points[1] = {1, 0.6, 0.5, 1};
        onMain([&] { m_controller->handleTouchEvent(e); });
        now += 300;
        e.type = bl::mgr::TouchEvent::TOUCH_UPDATE;
        e.points[0].y = e.points[1].y = 0.6;
        onMain([&] { m_controller->handleTouchEvent(e); });
        now += 100;
        e.type = bl::mgr::TouchEvent::TOUCH_END;
        e.points.clear();
        onMain([&] { m_controller->handleTouchEvent(e); });
        EXPECT_EQ(requests("SetCameraTiltAngle").size(), guidance ? 0u : 1u);
        EXPECT_EQ(requests("TranslateMapRelative").size(), guidance ? 1u : 0u);
        now += 1000;
    }
}

struct CrossHairAnswer : bl::mgr::map::ICrossHairRequester {
    int successes = 0;
    int failures = 0;
    qz::nav::geo::GeoPos position;
    void onCrossHairPosition(const qz::nav::geo::GeoPos& p) override {
        ++successes;
        position = p;
    }
    void onCrossHairPositionFailed() override { ++failures; }
};

TEST_F(MapControllerTest, TheCrossHairPositionIsTheMainViewsCentreOnceItExists) {
    create();
    CrossHairAnswer before;
    onMain([&] { m_controller->requestCrossHairPosition(before); });
    // No main view yet: no answer at all.
    EXPECT_EQ(before.successes + before.failures, 0);
    bringUp();
    // Scrolled 100 pixels (2 m each) to the south of the start.
    ASSERT_EQ(call<Map::ScrollToPointRecord>(&Map::ScrollToPoint, [](auto& r) {
                  r.m_Argument.posX = 400;
                  r.m_Argument.posY = 340;
              }),
              RESULT);
    CrossHairAnswer after;
    ASSERT_TRUE(waitOnMain([&] {
        after = CrossHairAnswer();
        m_controller->requestCrossHairPosition(after);
        return after.successes == 1 && after.position.getLatitude() < 48.137;
    }));
    EXPECT_EQ(after.failures, 0);
    EXPECT_NEAR(after.position.getLatitude(), 48.137154 - 200.0 / 111320.0, 1e-5);
    EXPECT_NEAR(after.position.getLongitude(), 11.576124, 1e-5);
}

TEST_F(MapControllerTest, TheTrafficJamPilotSwitchesOnlyTheClusterViewsTheme) {
    const std::string first = "BLMapController TrafficJamPilot onStatus";
    const std::string last = "BLMapController onStatus";
    const std::vector<std::string> operating = {first, "Adas Status is OPERATING",
                                                "showAdasTheme called", last};
    const std::vector<std::string> deactivating = {first, "Adas Status is DEACTIVATING",
                                                   "showNormalTheme called", last};
    const struct {
        bool cluster;
        std::int32_t state;
        std::vector<std::string> lines;
    } cases[] = {
        {true, 0, operating}, {true, 1, deactivating}, {true, 5, deactivating}, {false, 0, {first, last}}};
    const std::set<std::string> watched = {first, last, "Adas Status is OPERATING",
                                           "Adas Status is DEACTIVATING", "showAdasTheme called",
                                           "showNormalTheme called"};
    for (const auto& c : cases) {
        if (m_controller) {
            onMain([this] { m_controller->onStop(0); });
            onMain([this] { m_controller.reset(); });
        }
        // Only once the last controller is gone: its agent reads the configuration meanwhile.
        qz::base::config::Configuration::clear();
        if (c.cluster) qz::base::config::Configuration::loadString("[main]\nuse_cluster = true\n");
        create();
        bringUp(false);
        const std::size_t before = m_capture.lines().size();
        onMain([&] { m_controller->onTrafficJamPilotState(c.state); });
        std::vector<std::string> lines;
        const auto all = m_capture.lines();
        for (std::size_t i = before; i < all.size(); ++i)
            if (all[i].m_Level == qz::base::log::LEVEL_DEBUG && watched.count(all[i].m_Text))
                lines.push_back(all[i].m_Text);
        EXPECT_EQ(c.lines, lines) << c.cluster << " " << c.state;
    }
}

TEST_F(MapControllerTest, NavigationStopHidesTheViewsLaterAndItsStartShowsThemAgain) {
    qz::base::config::Configuration::loadString(
        "[main]\nuse_cluster = true\n[IVI]\nnavi_stop_in_ms = 250\n");
    bringUp();
    ASSERT_TRUE(waitOnMain([this] {
        auto* cluster = m_controller->broker(ViewId::FOUR);
        return cluster != nullptr && static_cast<BLMapCommandBroker*>(cluster)->viewerState() == 2;
    }));
    auto& cluster = static_cast<BLMapCommandBroker&>(*m_controller->broker(ViewId::FOUR));
    Probe<Map::MapVisibleAfterNaviStartRecord> visible;
    signIn<Map::MapVisibleAfterNaviStartRecord, void>(&Map::signInMapVisibleAfterNaviStart, visible);
    // The visibility modes sent to one view since the last forgetRequests.
    auto sentTo = [](BLMapCommandBroker& view) {
        std::vector<std::string> modes;
        for (const auto& args : requests("SetMapViewVisibilityMode"))
            if (args[0] == std::to_string(view.sessionHandle())) modes.push_back(args[2]);
        return modes;
    };
    const std::string shown = std::to_string(0x8FFF), hidden = std::to_string(0x8000);
    // Every view pushes its empty value at the sign-in; only what comes after it counts.
    const std::size_t held = valuesOf(visible, ViewId::PRIMARY).size();
    auto count = [&](ViewId view) {
        return valuesOf(visible, view).size() - (view == ViewId::PRIMARY ? held : 0);
    };

    // Stopping, twice: one timer per view with the configured delay, nothing sent yet.
    forgetRequests();
    onMain([this] { m_controller->StopNavi(); });
    onMain([this] { m_controller->StopNavi(); });
    EXPECT_EQ(m_timers.periods(), (std::vector<std::int64_t>{250000, 250000}));
    EXPECT_TRUE(requests("SetMapViewVisibilityMode").empty());

    // Started again in time: the hiding is cancelled and the visible main view is announced.
    onMain([this] { m_controller->StartNavi(); });
    // The timers' sign-outs reach the timer manager as jobs of their own.
    EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
    EXPECT_TRUE(requests("SetMapViewVisibilityMode").empty());
    EXPECT_EQ(count(ViewId::PRIMARY), 1u);
    EXPECT_EQ(count(ViewId::THREE), 0u);

    // Stopped for good: only the visible main view is hidden, the cluster view stays.
    onMain([this] { m_controller->StopNavi(); });
    onMain([this] { m_timers.fire(); });
    ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 0 && main().viewerState() == 3; }));
    EXPECT_EQ(sentTo(main()), (std::vector<std::string>{hidden}));
    EXPECT_TRUE(sentTo(three()).empty());
    EXPECT_TRUE(sentTo(cluster).empty());
    EXPECT_EQ(cluster.viewerState(), 2);

    // The next start shows the main view; the announcement waits for its VISIBLE report.
    forgetRequests();
    onMain([this] { m_controller->StartNavi(); });
    ASSERT_TRUE(waitOnMain([this] { return main().viewerState() == 2; }));
    EXPECT_EQ(sentTo(main()), (std::vector<std::string>{shown}));
    EXPECT_TRUE(sentTo(three()).empty());
    EXPECT_EQ(count(ViewId::PRIMARY), 2u);
    EXPECT_EQ(count(ViewId::THREE), 0u);
    EXPECT_EQ(count(ViewId::FOUR), 0u);
}

// The engine attributes a view signs in to at the connection follow [IVI_REG_ENABLE] "map": a
// view without them takes no scale the engine reports.
TEST_F(MapControllerTest, TheViewFollowsTheEngineScaleOnlyWhereItSignsInToIt) {
    const struct {
        const char* configuration;
        bool followed;
    } cases[] = {{"", true}, {"[IVI_REG_ENABLE]\nmap = false\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configuration);
        if (m_controller) {
            onMain([this] { m_controller->onStop(0); });
            onMain([this] { m_controller.reset(); });
        }
        // Only once the last controller is gone: its agent reads the configuration meanwhile.
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(c.configuration);
        create();
        bringUp(false);
        ASSERT_TRUE(waitOnMain([this] { return main().instanceHandle() != 0; }));
        onMain([this, &c] {
            const std::uint16_t before = main().scaleId();
            const std::uint16_t reported = before == 9 ? 8 : 9;
            main().onScaleChanged(main().sessionHandle(), main().instanceHandle(), reported);
            EXPECT_EQ(main().scaleId(), c.followed ? reported : before);
        });
    }
}

namespace {

// The street view requests after the last forgetRequests, as their argument lists.
std::vector<std::vector<std::string>> streetRequests(const char* operation) {
    std::vector<std::vector<std::string>> list;
    for (const control::Call& c : control::calls("streetview::StreetView"))
        if (c.operation == operation && c.sequence > since()) list.push_back(c.arguments);
    return list;
}

}  // namespace

TEST(MapStreetView, EngineStatesAndArrowsBecomeImageStatusesAndDirections) {
    const struct {
        std::int32_t state;
        MapInfos::OnlineImageStatus status;
    } states[] = {{4, MapInfos::OnlineImageStatus::COMPLETE},
                  {10, MapInfos::OnlineImageStatus::CONNECTION_ERROR},
                  {7, MapInfos::OnlineImageStatus::NO_DATA},
                  {0, MapInfos::OnlineImageStatus::NO_DATA}};
    for (const auto& c : states)
        EXPECT_EQ(BLMapCommandBroker::onlineImageStatus(c.state), c.status) << c.state;
    const struct {
        double heading;
        MapInfos::ArrowDirection arrow;
        double direction;
    } moves[] = {{300, MapInfos::ArrowDirection::RIGHT, 30},
                 {90, MapInfos::ArrowDirection::LEFT, 0},
                 {0, MapInfos::ArrowDirection::UP, 0},
                 {200, MapInfos::ArrowDirection::DOWN, 20},
                 {45.5, MapInfos::ArrowDirection::RIGHT, 135.5}};
    for (const auto& c : moves)
        EXPECT_DOUBLE_EQ(BLMapCommandBroker::streetViewDirection(c.heading, c.arrow), c.direction)
            << c.heading << " " << static_cast<int>(c.arrow);
}

TEST_F(MapControllerTest, StreetAndSatelliteCallsNeedTheViewInstance) {
    create();
    Map::PrepareStreetViewRecord prepareStreet;
    Map::CancelPrepareStreetViewRecord cancelStreet;
    Map::PrepareSatelliteViewRecord prepareSatellite;
    Map::CancelPrepareSatelliteViewRecord cancelSatellite;
    Map::ShowSatelliteImagesInMapRecord showSatellite;
    Map::StreetViewMoveRecord move;
    Map::StreetViewTranslateRecord translate;
    prepareStreet.m_Routine = &recordAnswer<Map::PrepareStreetViewRecord>;
    cancelStreet.m_Routine = &recordAnswer<Map::CancelPrepareStreetViewRecord>;
    prepareSatellite.m_Routine = &recordAnswer<Map::PrepareSatelliteViewRecord>;
    cancelSatellite.m_Routine = &recordAnswer<Map::CancelPrepareSatelliteViewRecord>;
    showSatellite.m_Routine = &recordAnswer<Map::ShowSatelliteImagesInMapRecord>;
    move.m_Routine = &recordAnswer<Map::StreetViewMoveRecord>;
    translate.m_Routine = &recordAnswer<Map::StreetViewTranslateRecord>;
    onMain([&] {
        // In one job: the views exist, their engine instances not yet.
        m_controller->onStart();
        m_controller->onConnectionChanged(true);
        m_controller->PrepareStreetView(Map::Call<Map::PrepareStreetViewRecord>(&prepareStreet));
        m_controller->CancelPrepareStreetView(Map::Call<Map::CancelPrepareStreetViewRecord>(&cancelStreet));
        m_controller->PrepareSatelliteView(Map::Call<Map::PrepareSatelliteViewRecord>(&prepareSatellite));
        m_controller->CancelPrepareSatelliteView(
            Map::Call<Map::CancelPrepareSatelliteViewRecord>(&cancelSatellite));
        m_controller->ShowSatelliteImagesInMap(Map::Call<Map::ShowSatelliteImagesInMapRecord>(&showSatellite));
        m_controller->StreetViewMove(Map::Call<Map::StreetViewMoveRecord>(&move));
        m_controller->StreetViewTranslate(Map::Call<Map::StreetViewTranslateRecord>(&translate));
    });
    EXPECT_EQ(answer(&prepareStreet), ERROR);
    EXPECT_EQ(answer(&cancelStreet), ERROR);
    EXPECT_EQ(answer(&prepareSatellite), ERROR);
    EXPECT_EQ(answer(&cancelSatellite), ERROR);
    EXPECT_EQ(answer(&showSatellite), ERROR);
    // Moving and turning answer a result in any state, and send nothing without pictures.
    EXPECT_EQ(answer(&move), RESULT);
    EXPECT_EQ(answer(&translate), RESULT);
    ASSERT_TRUE(waitOnMain([this] { return main().viewerState() == 2; }));
    EXPECT_TRUE(streetRequests("CreateInstance").empty());
    EXPECT_TRUE(streetRequests("StreetView::MoveToDirection").empty());
    EXPECT_TRUE(streetRequests("StreetView::RotateView").empty());
}

// The settings scale mode is logged when entered, with or without a view; the scale goes to
// the engine only once the view is there.
TEST_F(MapControllerTest, EnteringTheSettingsScaleModeIsLoggedAlsoBeforeTheViewExists) {
    const std::string line =
        "enterMapCameraMode - SETTINGS_LEFT_MAP_SCALE [setMapViewScale to PL]- mapViewId = 0, mapScale = ";
    auto logged = [&] {
        std::size_t n = 0;
        for (const auto& l : m_capture.lines())
            if (l.m_Level == qz::base::log::LEVEL_DEBUG && l.m_Text.compare(0, line.size(), line) == 0) ++n;
        return n;
    };
    create();
    Map::SetMapCameraAndViewModesRecord modes;
    modes.m_Routine = &recordAnswer<Map::SetMapCameraAndViewModesRecord>;
    MapInfos::ViewModeConfiguration entry;
    entry.mapViewId = ViewId::PRIMARY;
    entry.mapCameraMode = MapInfos::MapCameraMode::SETTINGS_LEFT_MAP_SCALE;
    entry.viewDimensions = {0, 0, 800, 480};
    entry.activeAreaDimensions = {0, 0, 800, 480};
    modes.m_Argument.viewModeConfiguration.push_back(entry);
    onMain([&] {
        // In one job: the views exist, their engine instances not yet.
        m_controller->onStart();
        m_controller->onConnectionChanged(true);
        m_controller->SetMapCameraAndViewModes(Map::Call<Map::SetMapCameraAndViewModesRecord>(&modes));
    });
    EXPECT_EQ(answer(&modes), RESULT);
    EXPECT_EQ(1u, logged());
    // The scale of the mode entered early goes out once the view is there.
    ASSERT_TRUE(waitOnMain([this] { return !mainViewRequests("SetMapViewScale", main()).empty(); }));
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    const std::size_t before = mainViewRequests("SetMapViewScale", main()).size();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::SETTINGS_LEFT_MAP_SCALE), RESULT);
    EXPECT_EQ(2u, logged());
    EXPECT_EQ(before + 1, mainViewRequests("SetMapViewScale", main()).size());
}

TEST_F(MapControllerTest, StreetViewIsPreparedWalkedTurnedShownAndReleased) {
    // The street view status is followed only where the configuration signs in to it.
    qz::base::config::Configuration::loadString("[IVI_REG_ENABLE]\nmap_streetview = true\n");
    bringUp();
    Probe<Map::PrepareStreetViewStatusInfoRecord> status;
    signIn<Map::PrepareStreetViewStatusInfoRecord, void>(&Map::signInPrepareStreetViewStatusInfo, status);
    auto published = [&] {
        std::vector<MapInfos::OnlineImageStatus> list;
        onMain([&] {
            for (const auto& v : status.values())
                list.push_back(v.prepareStreetViewStatusInfo.onlineImageStatus);
        });
        return list;
    };
    // Each view hands a new sign-in its current value first.
    std::size_t first = published().size();
    auto heard = [&](std::size_t count) {
        return waitOnMain([&] { return status.values().size() == first + count; });
    };
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::STREET_VIEW), RESULT);
    auto prepare = [&](double latitude) {
        return call<Map::PrepareStreetViewRecord>(&Map::PrepareStreetView, [latitude](auto& r) {
            r.m_Argument.desiredWidthInPixels = 400;
            r.m_Argument.geoCoordinate = {latitude, 11.5};
        });
    };
    ASSERT_EQ(prepare(48.25), RESULT);
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(published().back(), MapInfos::OnlineImageStatus::COMPLETE);
    // Over the whole map window, which is 800 x 480 without configuration.
    ASSERT_EQ(streetRequests("CreateInstance").size(), 1u);
    const std::vector<std::string> create = streetRequests("CreateInstance")[0];
    EXPECT_EQ(std::vector<std::string>(create.begin(), create.end() - 1),
              (std::vector<std::string>{"0", "0", "800", "480"}));
    std::uint8_t instance = 0;
    onMain([&] { instance = main().streetViewInstance(); });
    ASSERT_NE(instance, 0);
    // The new instance is logged without its handle; the status reports name it.
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, "onCreateInstance "));
    const std::string handle = std::to_string(instance);
    EXPECT_EQ(streetRequests("Initialize"),
              (std::vector<std::vector<std::string>>{{handle, "1", "48.25,11.5", "10", "90", "null"}}));

    // A step to the right of the heading 0, then to the left of the new heading 90.
    auto moveTo = [&](MapInfos::ArrowDirection arrow) {
        return call<Map::StreetViewMoveRecord>(
            &Map::StreetViewMove, [arrow](auto& r) { r.m_Argument.ArrowDirection = arrow; });
    };
    forgetRequests();
    EXPECT_EQ(moveTo(MapInfos::ArrowDirection::RIGHT), RESULT);
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(moveTo(MapInfos::ArrowDirection::LEFT), RESULT);
    ASSERT_TRUE(heard(3));
    EXPECT_EQ(streetRequests("StreetView::MoveToDirection"),
              (std::vector<std::vector<std::string>>{{handle, "90", "null"}, {handle, "0", "null"}}));
    EXPECT_EQ(call<Map::StreetViewTranslateRecord>(&Map::StreetViewTranslate,
                                                   [](auto& r) { r.m_Argument.Rotation = 30; }),
              RESULT);
    ASSERT_TRUE(heard(4));
    EXPECT_EQ(streetRequests("StreetView::RotateView"),
              (std::vector<std::vector<std::string>>{{handle, "30", "1", "null"}}));
    // Other BL parts turn the pictures through the view itself.
    Map::RotateCameraRecord rotate;
    rotate.m_Routine = &recordAnswer<Map::RotateCameraRecord>;
    rotate.m_Argument.angle = 15;
    forgetRequests();
    onMain([&] { main().RotateCamera(Map::Call<Map::RotateCameraRecord>(&rotate)); });
    EXPECT_EQ(answer(&rotate), RESULT);
    EXPECT_EQ(streetRequests("StreetView::RotateView"),
              (std::vector<std::vector<std::string>>{{handle, "15", "0", "null"}}));
    ASSERT_TRUE(heard(5));
    first += 1;
    EXPECT_EQ(call<Map::ShowStreetViewImagesInMapRecord>(&Map::ShowStreetViewImagesInMap), RESULT);
    ASSERT_TRUE(heard(5));
    EXPECT_EQ(streetRequests("StreetView::SetVisibility"),
              (std::vector<std::vector<std::string>>{{handle, "1", "null"}}));

    // A cancel waits for the next status: then the pictures are hidden and let go, and that
    // status is not published.
    forgetRequests();
    EXPECT_EQ(call<Map::CancelPrepareStreetViewRecord>(&Map::CancelPrepareStreetView), RESULT);
    EXPECT_TRUE(streetRequests("ReleaseInstance").empty());
    EXPECT_EQ(moveTo(MapInfos::ArrowDirection::UP), RESULT);
    ASSERT_TRUE(waitOnMain([&] { return main().streetViewInstance() == 0; }));
    EXPECT_EQ(streetRequests("StreetView::SetVisibility"),
              (std::vector<std::vector<std::string>>{{handle, "0", "null"}}));
    EXPECT_EQ(streetRequests("ReleaseInstance"), (std::vector<std::vector<std::string>>{{handle, "null"}}));
    EXPECT_EQ(published().size(), first + 5);

    // A new preparation takes a new instance; where there are no pictures the HMI hears so.
    forgetRequests();
    ASSERT_EQ(prepare(89.5), RESULT);
    ASSERT_TRUE(heard(6));
    EXPECT_EQ(published().back(), MapInfos::OnlineImageStatus::NO_DATA);
    EXPECT_EQ(streetRequests("CreateInstance").size(), 1u);
    // Leaving the street view lets the pictures go at once; outside it they are neither turned
    // nor shown.
    forgetRequests();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    EXPECT_EQ(streetRequests("ReleaseInstance").size(), 1u);
    onMain([&] { EXPECT_EQ(main().streetViewInstance(), 0); });
    EXPECT_EQ(call<Map::StreetViewTranslateRecord>(&Map::StreetViewTranslate), RESULT);
    EXPECT_EQ(call<Map::ShowStreetViewImagesInMapRecord>(&Map::ShowStreetViewImagesInMap), RESULT);
    Map::RotateCameraRecord late;
    late.m_Routine = &recordAnswer<Map::RotateCameraRecord>;
    onMain([&] { main().RotateCamera(Map::Call<Map::RotateCameraRecord>(&late)); });
    EXPECT_EQ(answer(&late), ERROR);
    EXPECT_TRUE(streetRequests("StreetView::RotateView").empty());
    EXPECT_EQ(streetRequests("StreetView::SetVisibility").size(), 1u) << "only the release's hide";
}

// Without the street view service the request for an instance is logged as ever, but nothing
// reaches the engine; the call still succeeds.
TEST_F(MapControllerTest, WithoutTheStreetViewServiceAPreparationIsLoggedAndSendsNothing) {
    m_factory.m_withoutStreetView = true;
    bringUp();
    forgetRequests();
    EXPECT_EQ(call<Map::PrepareStreetViewRecord>(&Map::PrepareStreetView, [](auto& r) {
                  r.m_Argument.desiredWidthInPixels = 400;
                  r.m_Argument.geoCoordinate = {48.25, 11.5};
              }),
              RESULT);
    // The map window is 800 x 480 without configuration.
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG,
                              "PrepareStreetView - [CreateInstance to PL], displayPos(0,0), viewSize(800,480)"),
              1u);
    EXPECT_TRUE(streetRequests("CreateInstance").empty());
    EXPECT_TRUE(streetRequests("Initialize").empty());
    onMain([&] { EXPECT_EQ(main().streetViewInstance(), 0); });
}

TEST_F(MapControllerTest, AStreetViewCancelledBeforeItsInstanceCameIsDropped) {
    bringUp();
    Probe<Map::PrepareStreetViewStatusInfoRecord> status;
    signIn<Map::PrepareStreetViewStatusInfoRecord, void>(&Map::signInPrepareStreetViewStatusInfo, status);
    std::size_t first = 0;
    onMain([&] { first = status.values().size(); });
    forgetRequests();
    Map::PrepareStreetViewRecord prepare;
    Map::CancelPrepareStreetViewRecord cancel;
    prepare.m_Routine = &recordAnswer<Map::PrepareStreetViewRecord>;
    cancel.m_Routine = &recordAnswer<Map::CancelPrepareStreetViewRecord>;
    onMain([&] {
        // In one job: the engine's instance arrives after the cancel.
        m_controller->PrepareStreetView(Map::Call<Map::PrepareStreetViewRecord>(&prepare));
        m_controller->CancelPrepareStreetView(Map::Call<Map::CancelPrepareStreetViewRecord>(&cancel));
    });
    EXPECT_EQ(answer(&prepare), RESULT);
    EXPECT_EQ(answer(&cancel), RESULT);
    // The unused instance goes back to the engine.
    ASSERT_TRUE(waitOnMain([&] { return streetRequests("ReleaseInstance").size() == 1; }));
    onMain([&] {
        EXPECT_EQ(main().streetViewInstance(), 0);
        EXPECT_EQ(status.values().size(), first);
    });
    EXPECT_EQ(streetRequests("CreateInstance").size(), 1u);
    EXPECT_TRUE(streetRequests("Initialize").empty());
}

// Two preparations before any instance came: the cancel stays armed after the first instance's
// release, so the second one, arriving late, is not shown either.
TEST_F(MapControllerTest, AStreetViewCancelHoldsForAnInstanceArrivingAfterTheRelease) {
    qz::base::config::Configuration::loadString("[IVI_REG_ENABLE]\nmap_streetview = true\n");
    bringUp();
    forgetRequests();
    Map::PrepareStreetViewRecord prepare;
    Map::CancelPrepareStreetViewRecord cancel;
    prepare.m_Routine = &recordAnswer<Map::PrepareStreetViewRecord>;
    cancel.m_Routine = &recordAnswer<Map::CancelPrepareStreetViewRecord>;
    const std::uint8_t earlier = 200;
    onMain([&] {
        // In one job: the engine's answer to this preparation comes only after it.
        m_controller->PrepareStreetView(Map::Call<Map::PrepareStreetViewRecord>(&prepare));
        main().onCreateInstance(&main(), earlier);
        m_controller->CancelPrepareStreetView(Map::Call<Map::CancelPrepareStreetViewRecord>(&cancel));
        main().onStatus(earlier, 1, 4, 0.0, 1.0, {}, {});
    });
    EXPECT_EQ(answer(&prepare), RESULT);
    EXPECT_EQ(answer(&cancel), RESULT);
    ASSERT_TRUE(waitOnMain([&] { return streetRequests("ReleaseInstance").size() == 2; }));
    onMain([&] { EXPECT_EQ(main().streetViewInstance(), 0); });
    const auto initialized = streetRequests("Initialize");
    ASSERT_EQ(initialized.size(), 1u);
    EXPECT_EQ(initialized[0][0], std::to_string(earlier));
}

TEST_F(MapControllerTest, SatelliteImagesAreShownOnlyInTheirModeAndSwitchedOffByACancel) {
    bringUp();
    Probe<Map::PrepareSatelliteViewInfoRecord> info;
    signIn<Map::PrepareSatelliteViewInfoRecord, void>(&Map::signInPrepareSatelliteViewInfo, info);
    std::size_t first = 0;
    onMain([&] { first = info.values().size(); });
    ASSERT_EQ(call<Map::PrepareSatelliteViewRecord>(&Map::PrepareSatelliteView), RESULT);
    // Outside the satellite view nothing is sent.
    forgetRequests();
    EXPECT_EQ(call<Map::ShowSatelliteImagesInMapRecord>(&Map::ShowSatelliteImagesInMap), RESULT);
    EXPECT_TRUE(requests("SetMapViewSettingList").empty());

    ASSERT_EQ(showMain(MapInfos::MapCameraMode::SATELLITE_VIEW), RESULT);
    onMain([&] { EXPECT_TRUE(main().satelliteViewActive()); });
    forgetRequests();
    EXPECT_EQ(call<Map::ShowSatelliteImagesInMapRecord>(&Map::ShowSatelliteImagesInMap), RESULT);
    ASSERT_TRUE(waitOnMain([&] { return info.values().size() == first + 1; }));
    onMain([&] {
        EXPECT_EQ(info.values().back().prepareSatelliteViewInfo.onlineImageStatus,
                  MapInfos::OnlineImageStatus::COMPLETE);
        // A list of its own: the view's list does not show the images.
        EXPECT_NE(main().mapSetting(6), 1);
    });
    // The images and the twelve layers they hide.
    ASSERT_EQ(requests("SetMapViewSettingList").size(), 1u);
    EXPECT_EQ(requests("SetMapViewSettingList")[0][2], "13");

    // After a cancel, leaving the mode switches the images off; the "off" state that follows
    // is not published.
    ASSERT_EQ(call<Map::CancelPrepareSatelliteViewRecord>(&Map::CancelPrepareSatelliteView), RESULT);
    forgetRequests();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    onMain([&] {
        EXPECT_FALSE(main().satelliteViewActive());
        EXPECT_EQ(main().mapSetting(6), 0);
    });
    // The images are switched off when the mode is left, and again at their "off" state.
    auto cancels = [&] {
        std::size_t n = 0;
        for (const auto& line : m_capture.lines())
            if (line.m_Text == "cancelSatelliteView - [SetMapViewSettingList to PL]") ++n;
        return n;
    };
    ASSERT_TRUE(waitOnMain([&] { return cancels() == 2; }));
    EXPECT_GE(requests("SetMapViewSettingList").size(), 3u);
    onMain([&] { EXPECT_EQ(info.values().size(), first + 1); });
}

TEST(MapRenderWindow, PlacesTheWindowAtItsPositionAndNeverFailsItsCaller) {
    const struct {
        const char* name;
        bool windowManager;
        int managerResult;
        int moved;
    } cases[] = {{"placed", true, 0, 0},
                 {"refused", true, 7, bl::mgr::map::BLRenderWindow::NOT_PLACED},
                 {"negative refusal", true, -1, bl::mgr::map::BLRenderWindow::NOT_PLACED},
                 {"no window manager", false, 0, bl::mgr::map::BLRenderWindow::NOT_PLACED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qztest::PlacingWindowManager windows(c.managerResult);
        CInterfaceFactory::setWindowManager(
            c.windowManager ? CInterfaceFactory::Handle<qz::sdk::WindowManager>(&windows, nullptr)
                            : CInterfaceFactory::Handle<qz::sdk::WindowManager>());
        CInterfaceFactory factory;
        bl::mgr::map::BLRenderWindow window(&factory);
        EXPECT_EQ(window.moveWindow("main", 10, -20), c.moved);
        EXPECT_EQ(window.placeWindow("cluster", 1920, 0), 0);
        const std::vector<std::string> expected =
            c.windowManager ? std::vector<std::string>{"main@10,-20", "cluster@1920,0"}
                            : std::vector<std::string>{};
        EXPECT_EQ(windows.placed, expected);
        CInterfaceFactory::setWindowManager({});
    }
}

// The main window's touches reach the touch handler on its agent, converted and in order, other
// windows' do not, and nothing reaches it once the input stopped, not even a touch on its way.
TEST(MapTouchInput, WindowTouchesReachTheHandlerOnItsAgentUntilStopped) {
    class Recorder : public bl::mgr::ITouchHandler {
    public:
        bool handleTouchEvent(const bl::mgr::TouchEvent& event) override {
            std::string line = std::to_string(event.type) + " t=" + std::to_string(event.t);
            for (const auto& p : event.points) {
                char text[64];
                std::snprintf(text, sizeof text, " %d:%g,%g/%d", p.first, p.second.x, p.second.y,
                              p.second.state);
                line += text;
            }
            lines.push_back(line);
            return true;
        }
        std::vector<std::string> lines;
    };
    qz::core::Agents agents;
    const qz::core::Agent agent = agents.getAgent("BLMainManager", 60000, 1);
    ASSERT_TRUE(agents.startAgents());
    ASSERT_TRUE(agents.releaseAgents());
    qztest::PlacingWindowManager windows;
    CInterfaceFactory::setWindowManager(CInterfaceFactory::Handle<qz::sdk::WindowManager>(&windows, nullptr));
    CInterfaceFactory factory;
    Recorder recorder;
    bl::mgr::map::BLMapTouchInput input(&factory, recorder);
    ASSERT_TRUE(qztest::runOnAgent(agent, [&] { EXPECT_TRUE(input.start(agent)); }));
    ASSERT_EQ(windows.touchListener, &input);

    auto touch = [](qz::sdk::WindowTouch::Kind kind, std::uint32_t t,
                    std::vector<qz::sdk::TouchContact> contacts) {
        qz::sdk::WindowTouch report;
        report.kind = kind;
        report.window = "main";
        report.timeMs = t;
        report.contacts = std::move(contacts);
        return report;
    };
    std::thread window([&] {
        windows.touchListener->onWindowTouch(touch(qz::sdk::WindowTouch::BEGIN, 10, {{0, 0.5, 0.25}}));
        // The cluster's display is not touched to move the map.
        qz::sdk::WindowTouch cluster = touch(qz::sdk::WindowTouch::BEGIN, 20, {{0, 0.1, 0.1}});
        cluster.window = "cluster";
        windows.touchListener->onWindowTouch(cluster);
        windows.touchListener->onWindowTouch(
            touch(qz::sdk::WindowTouch::UPDATE, 70, {{0, 0.4, 0.25}, {1, 0.6, 0.75}}));
        windows.touchListener->onWindowTouch(touch(qz::sdk::WindowTouch::END, 90, {}));
    });
    window.join();
    std::vector<std::string> lines;
    ASSERT_TRUE(qztest::waitOnAgent(agent, [&] {
        lines = recorder.lines;
        return lines.size() == 3;
    }));
    EXPECT_EQ(lines, (std::vector<std::string>{"0 t=10 0:0.5,0.25/1", "2 t=70 0:0.4,0.25/2 1:0.6,0.75/2",
                                               "1 t=90"}));

    // A touch on its way when the input stops is dropped.
    ASSERT_TRUE(qztest::runOnAgent(agent, [&] {
        input.onWindowTouch(touch(qz::sdk::WindowTouch::BEGIN, 100, {{0, 0.1, 0.1}}));
        input.stop();
    }));
    EXPECT_EQ(windows.touchListener, nullptr);
    input.onWindowTouch(touch(qz::sdk::WindowTouch::BEGIN, 120, {{0, 0.1, 0.1}}));
    ASSERT_TRUE(qztest::settle(agent));
    ASSERT_TRUE(qztest::runOnAgent(agent, [&] { EXPECT_EQ(recorder.lines.size(), 3u); }));

    // Without a window manager there is nothing to listen to.
    CInterfaceFactory::setWindowManager({});
    ASSERT_TRUE(qztest::runOnAgent(agent, [&] { EXPECT_FALSE(input.start(agent)); }));
    agents.stop();
}

// The sun of the simulation stands at the display time's whole hours past midnight UTC (taken
// once), twelve hours on by day.
TEST_F(MapControllerTest, TheSunFollowsTheDisplayTimeOffset) {
    qz::base::config::Configuration::loadString("[IVI]\nmap_style_main_night = night.style\n");
    create();
    onMain([this] { m_controller->setDisplayTimeOffsetSource([] { return 3 * 3600 + 1800; }); });
    bringUp();
    forgetRequests();
    onMain([&] {
        m_controller->settings().mapSettings.mapLightMode = 2;
        main().applySettings();
    });
    ASSERT_TRUE(waitOnMain([] { return !requests("SetSunSimulation").empty(); }));
    const std::vector<std::string> sun = requests("SetSunSimulation").back();
    ASSERT_GE(sun.size(), 4u);
    EXPECT_EQ("2015-06-01 03:00:00", sun[2]);
    EXPECT_EQ("1", sun[3]);
}

// A factor configured as 0 is a factor like any other: only a text size outside the three sends
// empty lists.
TEST_F(MapControllerTest, AFontFactorConfiguredAsZeroIsSent) {
    qz::base::config::Configuration::loadString("[IVI]\nmap_text_size_small = 0\n");
    create();
    bringUp();
    forgetRequests();
    onMain([&] {
        m_controller->settings().mapSettings.mapTextSize = 2;  // SMALL
        main().applySettings();
    });
    ASSERT_TRUE(waitOnMain([] { return !requests("SetIconFontFactors").empty(); }));
    const std::vector<std::string> fonts = requests("SetFontFactors").back();
    EXPECT_EQ((std::vector<std::string>(fonts.begin() + 2, fonts.end() - 1)),
              (std::vector<std::string>{"0:0", "100:0"}));
    // A repeated report of the connection reads the configuration again.
    qz::base::config::Configuration::loadString("[IVI]\nmap_text_size_small = 0.5\n");
    forgetRequests();
    onMain([&] {
        m_controller->onConnectionChanged(true);
        main().applySettings();
    });
    ASSERT_TRUE(waitOnMain([] { return !requests("SetIconFontFactors").empty(); }));
    const std::vector<std::string> again = requests("SetFontFactors").back();
    EXPECT_EQ((std::vector<std::string>(again.begin() + 2, again.end() - 1)),
              (std::vector<std::string>{"0:0.5", "100:0.3"}));
}

TEST_F(MapControllerTest, TheLightModePicksTheThemeAndTheSunAndTheTextSizePicksTheFonts) {
    qz::base::config::Configuration::loadString(
        "[IVI]\nmap_style_main_day = day.style\nmap_style_main_night = night.style\n"
        "map_style_Emphasize_Roads_Night = roads-night.style\n");
    create();
    // The guidance view's picture takes the main view's light whenever it turns.
    std::vector<int> guidanceLight;
    onMain([&] {
        m_controller->setGuidanceLightSink([&guidanceLight](std::int32_t night) { guidanceLight.push_back(night); });
    });
    bringUp();
    onMain([&] { guidanceLight.clear(); });
    const struct {
        const char* name;
        int lightMode;  // AUTO 0, DAY 1, NIGHT 2
        int textSize;   // MEDIUM 0, LARGE 1, SMALL 2
        int colorStyle;
        bool styles;  // the style keys are configured
        std::vector<std::string> theme;  // the URL sent, if any
        std::vector<std::string> sun;    // time and night flag, if sent
        std::vector<std::string> fonts;
        int shownLight;  // 0 day, 1 night
        int setting46;
        std::vector<int> guidance;  // what the guidance view was told
    } steps[] = {
        {"day as shown", 1, 1, 0, true, {}, {}, {"0:1.22", "100:0.732"}, 0, -1, {}},
        {"night", 2, 2, 0, true, {"night.style"}, {"2015-06-01 00:00:00", "1"}, {"0:0.81", "100:0.486"}, 1, 0, {1}},
        {"night again", 2, 0, 0, true, {}, {}, {"0:1", "100:0.6"}, 1, 0, {}},
        {"automatic by day", 0, 0, 0, true, {"day.style"}, {"2015-06-01 12:00:00", "0"}, {"0:1", "100:0.6"}, 0, 1, {0}},
        {"night of another style", 2, 0, 1, true, {"roads-night.style"}, {"2015-06-01 00:00:00", "1"}, {"0:1", "100:0.6"}, 1, 0, {1}},
        {"unknown text size", 2, 7, 1, true, {}, {}, {}, 1, 0, {}},
        // Without a style the view stays in its light; the sun still moves.
        {"day without styles", 1, 0, 0, false, {}, {"2015-06-01 12:00:00", "0"}, {"0:1", "100:0.6"}, 1, 0, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // On the controller's agent, which reads the configuration.
        if (!step.styles) onMain([] { qz::base::config::Configuration::clear(); });
        forgetRequests();
        onMain([&] {
            auto& settings = m_controller->settings();
            settings.mapSettings.mapLightMode = step.lightMode;
            settings.mapSettings.mapTextSize = step.textSize;
            settings.mapSettings.mapColorStyle = step.colorStyle;
            main().applySettings();
        });
        auto tail = [](const std::vector<std::vector<std::string>>& list) {
            std::vector<std::string> values;
            for (const auto& args : list)
                for (std::size_t i = 2; i + 1 < args.size(); ++i) values.push_back(args[i]);
            return values;
        };
        // The engine journals a request when it takes it; the last one taken is the fonts'.
        ASSERT_TRUE(waitOnMain([] { return !requests("SetIconFontFactors").empty(); }));
        EXPECT_EQ(tail(requests("SetMapViewThemeUrl")), step.theme);
        EXPECT_EQ(tail(requests("SetSunSimulation")), step.sun);
        EXPECT_EQ(tail(requests("SetFontFactors")), step.fonts);
        EXPECT_EQ(tail(requests("SetIconFontFactors")), step.fonts);
        onMain([&] {
            EXPECT_EQ(main().lightMode(), step.shownLight);
            EXPECT_EQ(main().mapSetting(46), step.setting46);
            EXPECT_EQ(guidanceLight, step.guidance);
            guidanceLight.clear();
        });
    }
    onMain([this] { m_controller->setGuidanceLightSink({}); });
    // The HMI asks for the light each view shows: the main view night, the third view day.
    Probe<Map::MapLightModeChangedRecord> light;
    signIn<Map::MapLightModeChangedRecord, void>(&Map::signInMapLightModeChanged, light);
    std::size_t first = 0;
    onMain([&] { first = light.values().size(); });
    EXPECT_EQ(call<Map::RequestMapLightModeRecord>(&Map::RequestMapLightMode), RESULT);
    onMain([&] {
        std::multiset<int> shown;
        for (std::size_t i = first; i < light.values().size(); ++i)
            shown.insert(static_cast<int>(light.values()[i].mapLightMode));
        EXPECT_EQ(shown, (std::multiset<int>{0, 1}));
    });
}

// -- Tracking dots ---------------------------------------------------------------------------

std::string hexId(const std::vector<std::uint8_t>& id) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : id) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

TEST(MapTracking, EveryPointHasItsLevelsDotsAndTheirIdsFromItsCounter) {
    const struct {
        std::uint32_t counter;
        int level;
    } cases[] = {{0, 0}, {1, 1}, {3, 2}, {7, 3}, {8, 0}, {15, 4}, {16, 0}, {0xFFFFFFFFu, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        EXPECT_EQ(BLMapTracking::level(c.counter), c.level);
        BLMapTracking::TrackPoint point;
        point.counter = c.counter;
        EXPECT_EQ(BLMapTracking::dotIds(point).size(), static_cast<std::size_t>(c.level + 1));
    }
    BLMapTracking::TrackPoint point;
    point.counter = 7;
    point.idHigh = 0xABAB0002u;
    std::vector<std::string> ids;
    for (const auto& id : BLMapTracking::dotIds(point)) ids.push_back(hexId(id));
    EXPECT_EQ(ids, (std::vector<std::string>{"070000000200abab", "070000000201abab",
                                             "070000000202abab", "070000000203abab"}));
    // One degree of latitude, with pi taken as 3.142: 6371000 m * 3.142 / 180 (pi gives
    // 111194.9 m); and 40 m east at 48 degrees north.
    EXPECT_NEAR(BLMapTracking::haversineDistance(48.0, 11.0, 49.0, 11.0), 111209.344, 0.001);
    EXPECT_NEAR(BLMapTracking::haversineDistance(48.0, 11.0, 48.0, 11.000537), 40.0, 0.1);
}

// The ring of tracked points has the configured size when it is a sensible one; any other
// value gives the default and a warning.
TEST_F(MapControllerTest, TheTrackingRingSizeIsTakenOnlyWithinItsBounds) {
    const struct {
        const char* value;  // null: the key is absent
        std::uint32_t size;
        bool warned;
    } cases[] = {{nullptr, 3000, false}, {"5", 5, false},         {"100000", 100000, false},
                 {"0", 3000, true},      {"-1", 3000, true},      {"100001", 3000, true},
                 {"4294967295", 3000, true}, {"many", 3000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "absent");
        const std::size_t before = m_capture.lines().size();
        // Read once the engine is connected.
        restartWith(c.value == nullptr
                        ? std::string()
                        : std::string("[IVI]\nmap_tracking_max_points = ") + c.value + "\n");
        onMain([&] { EXPECT_EQ(main().trackingMaxPoints(), c.size); });
        std::size_t warnings = 0;
        const auto lines = m_capture.lines();
        for (std::size_t i = before; i < lines.size(); ++i)
            if (lines[i].m_Level == qz::base::log::LEVEL_WARN &&
                lines[i].m_Text.find("map_tracking_max_points") != std::string::npos)
                ++warnings;
        EXPECT_EQ(warnings > 0, c.warned);
    }
}

// The dots' first icon type is an unsigned number: the whole unsigned range is taken, anything
// else (a sign, more than 32 bits, no number) gives 0.
TEST_F(MapControllerTest, TheTrackingIconTypeIsReadAsAnUnsignedNumber) {
    const struct {
        const char* value;  // null: the key is absent
        std::uint32_t type;
    } cases[] = {{nullptr, 0},           {"40", 40},
                 {"2147483648", 2147483648u}, {"3000000000", 3000000000u},
                 {"4294967295", 4294967295u}, {"4294967296", 0},
                 {"-1", 0},              {"many", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "absent");
        restartWith(c.value == nullptr
                        ? std::string()
                        : std::string("[IVI]\nmap_tracking_external_icon_type = ") + c.value + "\n");
        onMain([&] { EXPECT_EQ(main().trackingExternalIconType(), c.type); });
    }
}

class MapTrackingTest : public MapControllerTest {
protected:
    void SetUp() override {
        MapControllerTest::SetUp();
        qz::base::config::Configuration::loadString(
            "[IVI]\nmap_tracking_max_points = 3\nmap_tracking_external_icon_type = 40\n");
    }
    BLMapTracking& tracker() { return *main().tracker(); }
    // The tracker with the engine's map viewer there and the dots shown.
    void bringUpTracker() {
        bringUp();
        ASSERT_TRUE(waitOnMain([this] {
            return main().tracker() != nullptr && tracker().viewerAvailable();
        }));
    }
    void drive(std::initializer_list<std::pair<double, double>> positions) {
        onMain([&] {
            for (const auto& p : positions) tracker().onTrackPosition(p.first, p.second);
        });
    }
    std::vector<std::string> exported() {
        std::vector<std::string> list;
        onMain([&] {
            for (const auto& dot : main().exportTrackList())
                list.push_back(std::to_string(dot.latitude).substr(0, 5) + "/" +
                               std::to_string(static_cast<int>(dot.dotValue)));
        });
        return list;
    }
    // Ids of the main view's dots drawn and destroyed since the last forgetRequests.
    std::vector<std::string> drawn() {
        std::vector<std::string> ids;
        for (const auto& args : mainViewRequests("CreateIcons", main()))
            for (std::size_t i = 0; i + 3 < args.size(); i += 4)
                ids.push_back(args[i] + " " + args[i + 3]);
        return ids;
    }
    std::vector<std::string> destroyed() {
        std::vector<std::string> ids;
        for (const auto& args : mainViewRequests("DestroyElements", main()))
            for (const auto& id : args) ids.push_back(id);
        return ids;
    }
};

TEST_F(MapTrackingTest, TheRingKeepsTheNewestPointsFarEnoughApartAndRemovesTheOldestsDots) {
    bringUpTracker();
    onMain([this] {
        EXPECT_EQ(tracker().capacity(), 3u);
        // The stored defaults: shown, 200 m apart.
        EXPECT_TRUE(tracker().enabled());
        EXPECT_EQ(tracker().minDistance(), 200.0);
        main().setTrackingDotsDistance(50);
    });
    forgetRequests();
    // No position (0 latitude or longitude) is never kept; 40 m is too near, 1 km is not.
    drive({{0.0, 11.0}, {48.0, 0.0}, {48.0, 11.0}, {48.0, 11.000537}, {48.01, 11.0}});
    EXPECT_EQ(exported(), (std::vector<std::string>{"48.00/10", "48.01/10"}));
    // Each kept point is drawn at once, level + 1 dots of the configured icon type up (the
    // stand-in shows ids as little-endian numbers: high word, then the counter).
    EXPECT_EQ(drawn(), (std::vector<std::string>{"abab000000000000 40", "abab000000000001 40",
                                                 "abab010000000001 41"}));
    onMain([this] { main().setTrackingDotsDistance(30); });
    drive({{48.01, 11.000537}});
    EXPECT_EQ(exported().size(), 3u);
    forgetRequests();
    // A fourth point overwrites the oldest, whose dot goes first.
    drive({{48.03, 11.0}});
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"abab000000000000"}));
    EXPECT_EQ(exported(), (std::vector<std::string>{"48.01/10", "48.01/10", "48.03/10"}));
    // An imported list replaces the points as it stands, weights and all, with no distance rule.
    forgetRequests();
    onMain([this] {
        main().importTrackList({{47.0, 10.0, 3.0}, {47.0, 10.0, 4.0}});
    });
    // The dots of counters 1, 2 and 3 (levels 1, 0 and 2) in one request.
    EXPECT_EQ(destroyed().size(), 6u);
    EXPECT_EQ(mainViewRequests("DestroyElements", main()).size(), 1u);
    EXPECT_EQ(exported(), (std::vector<std::string>{"47.00/3", "47.00/4"}));
    // A list longer than the ring: its newest three points stay, with the counters 8, 9 and 10
    // that importing all five (counters 6 to 10) gives them. Only their dots are drawn, and only
    // those of the two points held before (counters 4 and 5) are removed.
    forgetRequests();
    onMain([this] {
        main().importTrackList(
            {{46.0, 10.0, 1.0}, {46.1, 10.0, 2.0}, {46.2, 10.0, 3.0}, {46.3, 10.0, 4.0}, {46.4, 10.0, 5.0}});
    });
    EXPECT_EQ(exported(), (std::vector<std::string>{"46.20/3", "46.30/4", "46.40/5"}));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"abab000000000008 40", "abab000000000009 40",
                                                 "abab010000000009 41", "abab00000000000a 40"}));
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"abab000000000004", "abab000000000005",
                                                     "abab010000000005"}));
}

// The dots are on the map only while the engine's map viewer is there: a viewer that goes is
// sent nothing, neither the dots it held nor those of points recorded meanwhile, and the one
// that comes back is given every point's dots.
TEST_F(MapTrackingTest, TheDotsAreDrawnOnlyWhileTheMapViewerIsThere) {
    bringUpTracker();
    drive({{48.0, 11.0}, {48.1, 11.0}});
    forgetRequests();
    const std::size_t before = m_capture.lines().size();
    onMain([this] { tracker().onViewerAvailabilityChanged(false); });
    EXPECT_TRUE(drawn().empty());
    std::vector<std::string> logged;
    const auto lines = m_capture.lines();
    for (std::size_t i = before; i < lines.size(); ++i)
        if (lines[i].m_Level == qz::base::log::LEVEL_DEBUG) logged.push_back(lines[i].m_Text);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "Showing 2 icons."), 1);
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& text) {
                                return text.rfind("map viewer is connected ( this=", 0) == 0;
                            }),
              1);
    // Recorded, turned off and on again while it is away: still nothing for the viewer.
    drive({{48.2, 11.0}});
    onMain([this] {
        main().enableTrackingDots(false);
        main().enableTrackingDots(true);
        EXPECT_TRUE(tracker().enabled());
    });
    EXPECT_TRUE(drawn().empty());
    EXPECT_TRUE(destroyed().empty());
    EXPECT_EQ(exported().size(), 3u);
    onMain([this] { tracker().onViewerAvailabilityChanged(true); });
    EXPECT_EQ(drawn(), (std::vector<std::string>{"abab000000000000 40", "abab000000000001 40",
                                                 "abab010000000001 41", "abab000000000002 40"}));
}

TEST_F(MapTrackingTest, SettingsReachTheTrackerWhenAppliedAndDeletingEmptiesTheStoredList) {
    bringUpTracker();
    Probe<Map::MapTrackingDotsSettingsRecord> published;
    signIn<Map::MapTrackingDotsSettingsRecord, void>(&Map::signInMapTrackingDotsSettings, published);
    drive({{48.0, 11.0}, {48.1, 11.0}});
    std::size_t pushed = 0;
    onMain([&] { pushed = published.values().size(); });
    EXPECT_EQ(call<Map::UpdateMapTrackingDotsSettingsRecord>(
                  &Map::UpdateMapTrackingDotsSettings,
                  [](auto& r) {
                      r.m_Argument.mapTrackingDotsSettings.isTrackingDotDisplayOnMapEnabled = false;
                      r.m_Argument.mapTrackingDotsSettings.mapTrackingDotsDistance =
                          navigation::MapSettings::MapTrackingDotsDistance::FIVE_HUNDRED_METER;
                  }),
              RESULT);
    forgetRequests();
    onMain([&] {
        // Stored only.
        EXPECT_TRUE(tracker().enabled());
        EXPECT_EQ(published.values().size(), pushed);
        EXPECT_FALSE(main().isTrackingDotsEnabled());
        EXPECT_EQ(main().getTrackingDotsDistance(), 500);
        m_controller->applySettings(0);
        EXPECT_FALSE(tracker().enabled());
        EXPECT_EQ(tracker().minDistance(), 500.0);
        ASSERT_GT(published.values().size(), pushed);
        EXPECT_FALSE(published.values().back().mapTrackingDotsSettings.isTrackingDotDisplayOnMapEnabled);
        EXPECT_EQ(published.values().back().mapTrackingDotsSettings.mapTrackingDotsDistance,
                  navigation::MapSettings::MapTrackingDotsDistance::FIVE_HUNDRED_METER);
    });
    // Hidden: both points' dots removed (levels 0 and 1); recording goes on unseen.
    EXPECT_EQ(destroyed().size(), 3u);
    forgetRequests();
    drive({{48.2, 11.0}});
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(exported().size(), 3u);
    EXPECT_EQ(call<Map::DeleteAllTrackingDotsRecord>(&Map::DeleteAllTrackingDots), RESULT);
    onMain([this] {
        EXPECT_EQ(tracker().size(), 0u);
        std::lock_guard<std::mutex> lock(m_controller->settings().trackingMutex());
        EXPECT_TRUE(m_controller->settings().trackList.empty());
    });
}

TEST_F(MapTrackingTest, PointsOutliveTheViewInTheSettingsAndComeBackWithTheNextOne) {
    bringUpTracker();
    drive({{48.0, 11.0}, {48.1, 11.0}});
    onMain([this] {
        m_controller->onStop(0);
        std::lock_guard<std::mutex> lock(m_controller->settings().trackingMutex());
        EXPECT_EQ(m_controller->settings().trackList.size(), 2u);
    });
    forgetRequests();
    bringUpTracker();
    EXPECT_EQ(exported(), (std::vector<std::string>{"48.00/10", "48.10/10"}));
    // Shown again in the new view.
    ASSERT_TRUE(waitOnMain([this] { return drawn().size() >= 3u; }));
}

TEST_F(MapTrackingTest, WhenConfiguredTheEnginesPositionsAreRecordedUntilTheViewStops) {
    qz::base::config::Configuration::loadString(
        "[IVI]\nmap_tracking_max_points = 3\n[IVI_REG_ENABLE]\nmap_track_pos = true\n");
    control::setAvailability<pellium::pos::Positioning>(control::Availability::AVAILABLE);
    bringUpTracker();
    // The stand-in answers the subscription with the vehicle's place.
    ASSERT_TRUE(waitOnMain([this] { return tracker().size() == 1u; }));
    onMain([this] { m_controller->onStop(0); });
    std::vector<std::string> asked;
    for (const control::Call& c : control::calls("pos::Positioning"))
        if (c.operation.find("PosStatus") != std::string::npos) asked.push_back(c.operation);
    EXPECT_EQ(asked, (std::vector<std::string>{"SubscribePosStatus", "UnsubscribePosStatus"}));
}

// The factory reset (kind 4, then every setting, 0) takes the driven track with it: its dots
// leave the map and the next write stores none of its points.
TEST_F(MapTrackingTest, TheFactoryResetLeavesNoDrivenTrack) {
    bringUpTracker();
    drive({{48.0, 11.0}, {48.1, 11.0}});
    std::vector<std::string> dots;
    for (const std::string& drawnDot : drawn()) dots.push_back(drawnDot.substr(0, drawnDot.find(' ')));
    ASSERT_EQ(dots.size(), 3u);
    forgetRequests();
    onMain([this] {
        m_controller->resetOperation(4);
        EXPECT_EQ(tracker().size(), 0u);
        m_controller->resetOperation(0);
    });
    const std::vector<std::string> removed = destroyed();
    for (const std::string& dot : dots)
        EXPECT_GE(std::count(removed.begin(), removed.end(), dot), 1) << dot;
    EXPECT_TRUE(exported().empty());
    onMain([this] {
        bl::mgr::map::LocalMapSettings::Message stored;
        ASSERT_TRUE(m_controller->settings().toProto(stored));
        EXPECT_EQ(stored.maptrackingdotssettings().trackingdots_size(), 0);
    });
    // Recording goes on from the next position.
    drive({{48.2, 11.0}});
    EXPECT_EQ(exported(), (std::vector<std::string>{"48.20/10"}));
}

// Every map view hears a settings write; only the main view puts its driven track into it.
TEST_F(MapTrackingTest, EveryViewHearsASettingsWriteAndOnlyTheMainViewAddsItsTrack) {
    bringUpTracker();
    drive({{48.0, 11.0}});
    onMain([this] {
        std::size_t views = 0;
        for (ViewId id : {ViewId::PRIMARY, ViewId::SECONDARY, ViewId::THREE})
            if (m_controller->broker(id) != nullptr) ++views;
        ASSERT_GE(views, 2u);
        const std::size_t before = m_capture.count(qz::base::log::LEVEL_DEBUG, "updateSettings ");
        bl::mgr::map::LocalMapSettings::Message stored;
        ASSERT_TRUE(m_controller->settings().toProto(stored));
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, "updateSettings ") - before, views);
        EXPECT_EQ(stored.maptrackingdotssettings().trackingdots_size(), 1);
    });
}

// -- Guidance-view broker ----------------------------------------------------------------------

// A broker without tracking dots (the guidance view's) takes no setting and reports dots 50 m
// apart, hidden, and an empty track.
TEST_F(MapControllerTest, ABrokerWithoutTrackingDotsReportsTheirDefaults) {
    create();
    onMain([this] {
        bl::mgr::map::IBLMapCommandBroker& broker = m_controller->guidanceViewBroker();
        EXPECT_FALSE(broker.setTrackingDotsDistance(30));
        EXPECT_FALSE(broker.enableTrackingDots(true));
        EXPECT_EQ(broker.getTrackingDotsDistance(), 50);
        EXPECT_FALSE(broker.isTrackingDotsEnabled());
        broker.importTrackList({{48.0, 11.0, 10.0}});
        broker.resetTrackingDots();
        const bl::mgr::map::IBLMapCommandBroker::TrackList& track = broker.exportTrackList();
        EXPECT_TRUE(track.empty());
        EXPECT_EQ(broker.exportTrackList().size(), 0u);
        EXPECT_TRUE(track.empty());
    });
}

TEST_F(MapControllerTest, TheGuidanceViewBrokerKeepsWhatTheViewsAndTheSettingsHandIt) {
    bringUp();
    onMain([this] {
        auto& broker = m_controller->guidanceViewBroker();
        EXPECT_TRUE(broker.hasGuidanceViewer());
        // The main view started linked.
        EXPECT_EQ(broker.linkedMode(), 1);
        m_controller->setTrafficLightSettings(2);
        EXPECT_EQ(broker.viewValue(), 2);
    });
    EXPECT_EQ(call<Map::SwitchToFreeModeRecord>(&Map::SwitchToFreeMode,
                                                [](auto& r) { r.m_Argument.mapViewId = ViewId::PRIMARY; }),
              RESULT);
    onMain([this] { EXPECT_EQ(m_controller->guidanceViewBroker().linkedMode(), 0); });
    EXPECT_EQ(call<Map::SwitchToLinkedModeRecord>(&Map::SwitchToLinkedMode,
                                                  [](auto& r) { r.m_Argument.mapViewId = ViewId::PRIMARY; }),
              RESULT);
    onMain([this] {
        EXPECT_EQ(m_controller->guidanceViewBroker().linkedMode(), 1);
        // The brokers talk to each other through the broker interface too.
        bl::mgr::map::IBLMapCommandBroker& guidanceView = m_controller->guidanceViewBroker();
        guidanceView.setLinkedMode(0);
        EXPECT_EQ(m_controller->guidanceViewBroker().linkedMode(), 0);
        bl::mgr::map::IBLMapCommandBroker& mainView = main();
        mainView.notifyGuidanceViewVisibility(true);
        EXPECT_TRUE(main().guidanceViewShown());
        mainView.notifyGuidanceViewVisibility(false);
        EXPECT_FALSE(main().guidanceViewShown());
        m_controller->onStop(0);
        EXPECT_FALSE(m_controller->guidanceViewBroker().hasGuidanceViewer());
    });
}

// From its start to its stop the broker is a client of the guidance controller under its own
// name, and keeps the guidance state it is told.
TEST_F(MapControllerTest, TheGuidanceViewBrokerFollowsGuidanceWhileStarted) {
    guidancetest::FakeGuidanceController guidance;
    create();
    onMain([&] { m_controller->setGuidanceController(&guidance); });
    onMain([&] { EXPECT_TRUE(guidance.clients.empty()); });
    bringUp();
    onMain([&] {
        ASSERT_EQ(guidance.clients.size(), 1u);
        EXPECT_STREQ(guidance.clients[0]->getClientName(), "bl::mgr::map::BLMapCommandBroker::guidance");
        auto& broker = m_controller->guidanceViewBroker();
        guidance.setActive(true);
        EXPECT_EQ(broker.guidanceState(), 1);
        guidance.setActive(false);
        EXPECT_EQ(broker.guidanceState(), 0);
        m_controller->onStop(0);
        EXPECT_TRUE(guidance.clients.empty());
    });
    // Gone before the guidance controller.
    onMain([this] { m_controller.reset(); });
}

// The lifecycle hears each broker's states under the broker's own name: started, up, stopping,
// stopped.
TEST_F(MapControllerTest, EveryBrokerReportsItsStatesUnderItsName) {
    m_lifecycle.reset(new FakeLifecycle);
    bringUp();
    onMain([this] { m_controller->onStop(0); });
    std::vector<std::pair<std::string, std::int32_t>> reports;
    onMain([&] { reports = m_lifecycle->reports; });
    const char* const brokers[] = {"bl::mgr::map::BLMapCommandBroker::main",
                                   "bl::mgr::map::BLMapCommandBroker::three",
                                   "bl::mgr::map::BLMapCommandBroker::guidance"};
    std::set<std::string> names;
    for (const auto& report : reports) names.insert(report.first);
    for (const char* broker : brokers) {
        SCOPED_TRACE(broker);
        std::vector<std::int32_t> states;
        for (const auto& report : reports)
            if (report.first == broker) states.push_back(report.second);
        EXPECT_EQ(states, (std::vector<std::int32_t>{0, 3, 6, 7}));
        names.erase(broker);
    }
    // Nobody else but the controller itself.
    EXPECT_EQ(names, (std::set<std::string>{"bl.mgr.map.BLMapController"}));
}

// The guidance view has no gestures: a window touch handed to it is left unhandled.
TEST_F(MapControllerTest, TheGuidanceViewBrokerLeavesTouchesUnhandled) {
    bringUp();
    bl::mgr::TouchEvent e;
    e.type = bl::mgr::TouchEvent::TOUCH_BEGIN;
    e.points[0] = {0, 0.5, 0.5, 1};
    onMain([&] {
        bl::mgr::ITouchHandler& broker = m_controller->guidanceViewBroker();
        EXPECT_FALSE(broker.handleTouchEvent(e));
        e.type = bl::mgr::TouchEvent::TOUCH_END;
        e.points.clear();
        EXPECT_FALSE(broker.handleTouchEvent(e));
    });
}

TEST_F(MapControllerTest, TheGuidanceViewsPoiCategoriesReachTheEngineOnceStarted) {
    create();
    const std::map<std::uint16_t, std::uint8_t> categories = {{1, 1}, {2, 0}};
    // Before the start there is no guidance viewer to tell.
    onMain([&] { m_controller->guidanceViewBroker().setPoiViewList(categories); });
    EXPECT_EQ(control::callCount("guidanceviewer::GuidanceViewer", "SetPoiViewList"), 0u);
    bringUp();
    onMain([&] { m_controller->guidanceViewBroker().setPoiViewList(categories); });
    const auto calls = control::calls("guidanceviewer::GuidanceViewer");
    std::vector<std::vector<std::string>> sent;
    for (const auto& c : calls)
        if (c.operation == "SetPoiViewList") sent.emplace_back(c.arguments.begin(), c.arguments.end() - 1);
    EXPECT_EQ(sent, (std::vector<std::vector<std::string>>{{"0", "0", "1:1 2:0"}}));
}

TEST_F(MapControllerTest, TheShownGuidanceViewMovesTheLinkedMainViewsVehicleRight) {
    bringUp();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    forgetRequests();
    auto window = [this](std::int32_t mode) {
        onMain([this, mode] { m_controller->guidanceViewBroker().onGuidanceViewWindow(1, mode, 5); });
        double x = 0;
        onMain([&] { x = main().pivotX(); });
        return x;
    };
    EXPECT_DOUBLE_EQ(window(0x8FFF), 0.75);
    // Modes between visible and invisible change nothing.
    EXPECT_DOUBLE_EQ(window(0x8200), 0.75);
    EXPECT_DOUBLE_EQ(window(0x8400), 0.75);
    EXPECT_DOUBLE_EQ(window(0x8000), 0.5);
    const auto pivots = mainViewRequests("SetCameraPivot", main());
    ASSERT_EQ(pivots.size(), 2u);
    EXPECT_EQ(pivots[0][0], "0.75");
    EXPECT_EQ(pivots[1][0], "0.5");
    // A free view keeps its vehicle in the middle.
    EXPECT_EQ(call<Map::SwitchToFreeModeRecord>(&Map::SwitchToFreeMode,
                                                [](auto& r) { r.m_Argument.mapViewId = ViewId::PRIMARY; }),
              RESULT);
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::FREE), RESULT);
    EXPECT_DOUBLE_EQ(window(0x8FFF), 0.5);
    onMain([this] { EXPECT_TRUE(main().guidanceViewShown()); });
}

// -- The end of the HMI's start-up exchange ------------------------------------------------------

namespace {
class CountingMiddleware : public bl::mgr::mw::NullNavMiddleware {
public:
    void setIPCfinished() override { ++finished; }
    int finished = 0;
};
}  // namespace

TEST_F(MapControllerTest, TheMiddlewareHearsTheStartUpIsOverOnceConnectedAndTheMainViewDrew) {
    // Per process: another run of this test at the same time removes its own folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("qz_map_database_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        std::string databasePath;
        bool connectFirst;
        int beforeFrame;  // setIPCfinished calls once connected, before the first frame
        int afterFrame;   // and once connected and drawn (the middleware ignores repeats)
        bool exists;
    };
    const Case cases[] = {{"database, connected before the first frame", folder.string(), true, 0, 1, true},
                          {"database, connected after the first frame", folder.string(), false, 0, 1, true},
                          {"no database", (folder / "missing").string(), true, 1, 2, false},
                          {"no database path", "", true, 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString("[IVI]\ndatabase_path = " + c.databasePath + "\n");
        CountingMiddleware middleware;
        create();
        onMain([&] { m_controller->setNavMiddleware(&middleware); });
        Probe<Map::IsDatabaseExistInfoRecord> exists;
        signIn<Map::IsDatabaseExistInfoRecord, void>(&Map::signInIsDatabaseExistInfo, exists);
        onMain([&] {
            ASSERT_FALSE(exists.values().empty());
            EXPECT_EQ(exists.values().back().isExist, c.exists);
        });
        if (c.connectFirst) {
            onMain([this] { m_controller->onConnectOutside(); });
            onMain([&] { EXPECT_EQ(middleware.finished, c.beforeFrame); });
        }
        bringUp();
        if (!c.connectFirst) {
            onMain([&] { EXPECT_EQ(middleware.finished, 0); });
            onMain([this] { m_controller->onConnectOutside(); });
        }
        onMain([&] { EXPECT_EQ(middleware.finished, c.afterFrame); });
        onMain([this] {
            m_controller->onStop(0);
            m_controller->setNavMiddleware(nullptr);
            m_controller.reset();
        });
    }
    std::filesystem::remove_all(folder);
}
