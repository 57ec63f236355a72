// The map controller's views: they come up, every Map call is routed to the view it names and
// answered once, each view publishes its scale, camera, representation and screen mode with its
// current value, and touches and the HMI's steps move the engine view.

#include "MapControllerTestSupport.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace maptest;

TEST_F(MapControllerTest, TheViewsComeUpToTheirFirstFrameAndReportUp) {
    bringUp();
    onMain([this] {
        EXPECT_EQ(m_controller->getOperationState(), 3);
        EXPECT_EQ(m_controller->broker(ViewId::SECONDARY), nullptr);
        EXPECT_EQ(m_controller->broker(ViewId::FOUR), nullptr);
        EXPECT_EQ(main().operationState(), 3);
        EXPECT_EQ(three().operationState(), 3);
        EXPECT_NE(main().sessionHandle(), three().sessionHandle());
        // The persisted scale of a fresh system; the third view starts at 2.
        EXPECT_EQ(main().scaleId(), 3);
        EXPECT_EQ(three().scaleId(), 2);
    });
    // The first frame: the main view is made visible, the third view stays hidden.
    std::vector<std::string> modes;
    for (const auto& args : requests("SetMapViewVisibilityMode")) modes.push_back(args[2]);
    EXPECT_NE(std::find(modes.begin(), modes.end(), std::to_string(0x8FFF)), modes.end());
    EXPECT_NE(std::find(modes.begin(), modes.end(), std::to_string(0x8000)), modes.end());
    EXPECT_EQ(control::callCount("mapviewer::Session", "CreateSession"), 2u);
    EXPECT_EQ(m_timers.running(), 0u);

    Probe<Map::MapFirstFrameFinishRecord> firstFrame;
    signIn<Map::MapFirstFrameFinishRecord, void>(&Map::signInMapFirstFrameFinish, firstFrame);
    EXPECT_EQ(valuesOf(firstFrame, ViewId::PRIMARY).size(), 1u);
    EXPECT_EQ(valuesOf(firstFrame, ViewId::THREE).size(), 1u);

    // The main view's way from its session request to its first frame is measured, once; the
    // third view's is not.
    std::vector<std::string> kpi;
    for (const auto& line : m_capture.lines())
        if (line.m_Context == "ORV::KPI") kpi.push_back(line.m_Text);
    const auto marked = [&kpi](const std::string& kind, const std::string& label) {
        return std::count_if(kpi.begin(), kpi.end(), [&](const std::string& text) {
            return text.rfind("ORV BL KPI " + kind, 0) == 0 &&
                   text.find("<MapCommandBroker." + label + ">") != std::string::npos;
        });
    };
    EXPECT_EQ(marked("start", "CreateMapSession(MapViewId::PRIMARY)"), 1);
    EXPECT_EQ(marked("stop ", "FIRST_FRAME of MapViewId::PRIMARY"), 1);
    EXPECT_EQ(kpi.size(), 2u);
}

// A subscriber of every view signed in before the views come up (as the JSON side signs in
// once for all its clients) keeps the main view's linked state: a view linked from its start
// tells nobody again when it comes up.
TEST_F(MapControllerTest, EveryFreshViewHidesTheEnginesFirstRouteOnce) {
    bringUp();
    for (BLMapCommandBroker* view : {&main(), &three()}) {
        onMain([&] {
            const auto hidden = mainViewRequests("HideRoute", *view);
            ASSERT_EQ(hidden.size(), 1u);
            EXPECT_EQ(hidden.front(), std::vector<std::string>{"1"});
        });
    }
}

TEST_F(MapControllerTest, AnEarlySubscriberEndsWithTheMainViewsLinkedState) {
    create();
    Probe<Map::LinkedModeRecord> linked;
    signIn<Map::LinkedModeRecord, void>(&Map::signInLinkedMode, linked);
    bringUp();
    onMain([&] {
        ASSERT_FALSE(linked.values().empty());
        EXPECT_EQ(linked.values().back().mapViewId, ViewId::PRIMARY);
        // Each view's own value once, at the sign-in.
        ASSERT_EQ(linked.values().size(), 2u);
        EXPECT_EQ(linked.values()[0].mapViewId, ViewId::THREE);
        for (const auto& value : linked.values()) EXPECT_TRUE(value.isInLinkedMode);
        EXPECT_EQ(m_controller->guidanceViewBroker().linkedMode(), 1);
    });
    // A real change is heard from the view it happened in.
    ASSERT_EQ(call<Map::SwitchToFreeModeRecord>(&Map::SwitchToFreeMode,
                                                [](auto& r) { r.m_Argument.mapViewId = ViewId::THREE; }),
              RESULT);
    onMain([&] {
        ASSERT_EQ(linked.values().size(), 3u);
        EXPECT_EQ(linked.values().back().mapViewId, ViewId::THREE);
        EXPECT_FALSE(linked.values().back().isInLinkedMode);
    });
}

// Other controllers' write of the map settings is refused while the settings are still being
// read, and writes nothing then.
TEST_F(MapControllerTest, ExecutePersistSettingsIsRefusedWhileTheSettingsAreRead) {
    create();
    bool written = true;
    onMain([&] {
        bl::mgr::map::IBLMapController& service = *m_controller;
        written = service.executePersistSettings();
        EXPECT_FALSE(written);
        // The start reads the settings first; no persistence answers here.
        static_cast<bl::mgr::ILifecycleClient&>(*m_controller).start();
        written = service.executePersistSettings();
    });
    EXPECT_FALSE(written);
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, "BLMapController::executePersistSettings"), 2u);
}

TEST(MapVocabularies, CameraModesAndVisibilitiesArePrintedByTheirNames) {
    const struct {
        int mode;
        const char* name;
    } modes[] = {{-1, "INVALID"},
                 {0, "FREE"},
                 {1, "CARSOR"},
                 {2, "PREPARE_ROUTE_OVERVIEW"},
                 {3, "ROUTE_OVERVIEW"},
                 {4, "TRAFFIC_OVERVIEW"},
                 {5, "ROUTE_FLIGHT"},
                 {6, "TOUCH"},
                 {7, "CONTINUOUS_MOVEMENT"},
                 {8, "SETTINGS_VIEW"},
                 {9, "LOCATION_OVERVIEW"},
                 {10, "WEATHER_OVERVIEW"},
                 {11, "INTERSECTION_MAP"},
                 {12, "WIDGET"},
                 {13, "COMPASS_NAVI"},
                 {14, "TRAFFIC_DETOUR"},
                 {15, "SETTINGS_LEFT_MAP_SCALE"},
                 {16, "SATELLITE_VIEW"},
                 {17, "STREET_VIEW"},
                 {18, "AVOIDAREA_OVERVIEW"},
                 {19, "REACHABLEAREA_OVERVIEW"},
                 {20, "MODE_WHERE_AM_I"},
                 {21, "GEO_FENCE"},
                 {22, "ROUTE_RUBBER"},
                 {23, ""},
                 {-2, ""}};
    for (const auto& m : modes) {
        EXPECT_STREQ(BLMapCommandBroker::cameraModeToString(static_cast<MapInfos::MapCameraMode>(m.mode)),
                     m.name)
            << m.mode;
    }
    const struct {
        std::uint16_t mode;
        const char* name;
    } visibilities[] = {{0, "INVALID"},      {0x8000, "INVISIBLE"}, {0x8200, "FIRST_FRAME"},
                        {0x8400, "BACKGROUND"}, {0x8FFF, "VISIBLE"},   {0x8001, ""}};
    for (const auto& v : visibilities)
        EXPECT_STREQ(BLMapCommandBroker::visibilityModeToString(v.mode), v.name) << v.mode;
}

struct RouteCase {
    const char* name;
    ViewId view;
    int beforeStart;  // the answer while no view instance exists
    int afterStart;
};

TEST_F(MapControllerTest, CallsGoToTheViewTheyNameAndUnknownViewsAreRefused) {
    // Before the views exist: a view-bound call needs the engine view, a settings call not.
    create();
    Map::SwitchToFreeModeRecord freeMode;
    freeMode.m_Routine = &recordAnswer<Map::SwitchToFreeModeRecord>;
    Map::SetMapScreenModeRecord screenMode;
    screenMode.m_Routine = &recordAnswer<Map::SetMapScreenModeRecord>;
    onMain([&] {
        // In one job: no engine answer comes in between.
        m_controller->onStart();
        m_controller->onConnectionChanged(true);
        m_controller->SwitchToFreeMode(Map::Call<Map::SwitchToFreeModeRecord>(&freeMode));
        m_controller->SetMapScreenMode(Map::Call<Map::SetMapScreenModeRecord>(&screenMode));
    });
    EXPECT_EQ(answer(&freeMode), ERROR);
    EXPECT_EQ(answer(&screenMode), RESULT);
    ASSERT_TRUE(waitOnMain([this] { return main().viewerState() == 2 && three().viewerState() == 3; }));

    const RouteCase cases[] = {{"primary", ViewId::PRIMARY, 0, RESULT},
                               {"no view", ViewId::SECONDARY, 0, ERROR},
                               {"third", ViewId::THREE, 0, RESULT},
                               {"cluster without use_cluster", ViewId::FOUR, 0, ERROR}};
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewId view = c.view;
        EXPECT_EQ(call<Map::SwitchToFreeModeRecord>(
                      &Map::SwitchToFreeMode, [view](auto& r) { r.m_Argument.mapViewId = view; }),
                  c.afterStart);
        EXPECT_EQ(call<Map::SetMapDimensionModeRecord>(
                      &Map::SetMapDimensionMode, [view](auto& r) { r.m_Argument.MapViewId = view; }),
                  c.afterStart);
        // Picking is the view's: refused without it.
        EXPECT_EQ(call<Map::PickInMapRecord>(&Map::PickInMap,
                                             [view](auto& r) { r.m_Argument.mapViewId = view; }),
                  c.afterStart);
    }
    // Not served: answered with a default result, the carsor settings too. Answered here: the
    // version record is zero.
    EXPECT_EQ(call<Map::FreezeMapRecord>(&Map::FreezeMap), RESULT);
    EXPECT_EQ(call<Map::UpdateMapCarsorSettingsRecord>(&Map::UpdateMapCarsorSettings, [](auto& r) {
                  r.m_Argument.mapCarsorSettings.mapCarsorType = navigation::MapSettings::MapCarsorType::ONCEPT_CAR_1;
              }),
              RESULT);
    auto* version = issue<Map::GetVersionRecord>(&Map::GetVersion);
    EXPECT_EQ(answer(version), RESULT);
    EXPECT_EQ(version->m_Result.apiVersion.MajorNum, 0u);
    // A street view image call for the third view is refused although the view exists.
    EXPECT_EQ(call<Map::ShowStreetViewImagesInMapRecord>(
                  &Map::ShowStreetViewImagesInMap,
                  [](auto& r) { r.m_Argument.mapViewId = ViewId::THREE; }),
              ERROR);
    // RequestMapLightMode goes to every view and is answered once.
    EXPECT_EQ(call<Map::RequestMapLightModeRecord>(&Map::RequestMapLightMode), RESULT);

    // A sign-in to an attribute no view publishes never hears a value.
    Probe<Map::MapFreezeStateRecord> frozen;
    onMain([&] { m_controller->signInMapFreezeState(frozen.registration()); });
    onMain([&] { EXPECT_TRUE(frozen.values().empty()); });
}

TEST_F(MapControllerTest, ZoomAndScaleAreAnsweredByTheEngineAndPublishedPerView) {
    bringUp();
    // Only a scale the camera follows is kept for the next start.
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    Probe<Map::MapScaleIdRecord> scale;
    Probe<Map::MapCameraInfosRecord> camera;
    Probe<Map::NominalScaleInfosRecord> nominal;
    signIn<Map::MapScaleIdRecord, void>(&Map::signInMapScaleId, scale);
    signIn<Map::MapCameraInfosRecord, void>(&Map::signInMapCameraInfos, camera);
    signIn<Map::NominalScaleInfosRecord, void>(&Map::signInNominalScaleInfos, nominal);
    // The twelve scales of the stand-in, metric: 25 m up to 100 km.
    const auto lists = valuesOf(nominal, ViewId::PRIMARY);
    ASSERT_FALSE(lists.empty());
    ASSERT_EQ(lists.back().nominalScaleInfos.nominalScaleInfo.size(), 12u);
    EXPECT_EQ(lists.back().nominalScaleInfos.nominalScaleInfo[6].mapScale, 2000);

    struct Step {
        const char* name;
        std::function<void*()> issue;
        std::uint16_t scaleId;
        const char* formatted;
    };
    const Step steps[] = {
        {"zoom out by 2", [this] { return issue<Map::ZoomOutStepRecord>(&Map::ZoomOutStep, [](auto& r) { r.m_Argument.stepCount = 2; }); }, 5, "1km"},
        {"zoom out past the last", [this] { return issue<Map::ZoomOutStepRecord>(&Map::ZoomOutStep, [](auto& r) { r.m_Argument.stepCount = 40; }); }, 11, "100km"},
        {"zoom in past the first", [this] { return issue<Map::ZoomInStepRecord>(&Map::ZoomInStep, [](auto& r) { r.m_Argument.stepCount = 40; }); }, 0, "25m"},
        {"2 km by its metres", [this] { return issue<Map::SetMapScaleRecord>(&Map::SetMapScale, [](auto& r) { r.m_Argument.mapScale = 2000; }); }, 6, "2km"},
        {"a scale no entry has keeps the scale", [this] { return issue<Map::SetMapScaleRecord>(&Map::SetMapScale, [](auto& r) { r.m_Argument.mapScale = 1234; }); }, 6, "2km"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(answer(s.issue()), RESULT);
        ASSERT_TRUE(waitOnMain([&] {
            const auto values = scale.values();
            return !values.empty() && values.back().mapViewId == ViewId::PRIMARY &&
                   values.back().mapScaleId == s.scaleId;
        }));
        ASSERT_TRUE(waitOnMain([&] {
            std::string last;
            for (const auto& v : camera.values())
                if (v.mapViewId == ViewId::PRIMARY) last = v.mapCameraInfos.formattedMapScale;
            return last == s.formatted;
        }));
    }
    onMain([this] {
        EXPECT_EQ(main().pendingScaleCalls(), 0u);
        // The third view keeps its own scale; the main view's is kept for the next start.
        EXPECT_EQ(three().scaleId(), 2);
        EXPECT_EQ(m_controller->settings().mapScaleId, 6);
    });
    // A scale the engine refuses is answered with the error.
    control::scriptReply<pellium::mapviewer::MapViewerControl>(
        "SetMapViewScale", [](pellium::mapviewer::MapViewerControl::IListener& l,
                              control::Ticket t) { l.onSetMapViewScaleError(t); });
    EXPECT_EQ(call<Map::ZoomInStepRecord>(&Map::ZoomInStep, [](auto& r) { r.m_Argument.stepCount = 1; }),
              ERROR);
    // A reply whose ticket holds no call of this view is only traced.
    qztest::LogCapture log;
    int foreign = 0;
    onMain([&] { main().onSetMapViewScale(&foreign); });
    EXPECT_EQ(log.count(qz::base::log::LEVEL_DEBUG, "CallBaseTicket unknown"), 1u);
    onMain([this] { EXPECT_EQ(main().pendingScaleCalls(), 0u); });
}

TEST_F(MapControllerTest, AViewWithoutItsScaleListNamesItselfAndRefusesAScale) {
    for (int i = 0; i < 4; ++i) control::scriptNoReply<pellium::mapviewer::MapViewerControl>("GetScaleList");
    bringUp();
    Probe<Map::NominalScaleInfosRecord> nominal;
    signIn<Map::NominalScaleInfosRecord, void>(&Map::signInNominalScaleInfos, nominal);
    EXPECT_EQ(call<Map::TriggerNominalScaleInfosRecord>(&Map::TriggerNominalScaleInfos,
                                                        [](auto& r) { r.m_Argument.mapViewId = ViewId::THREE; }),
              RESULT);
    onMain([&] {
        const auto values = nominal.values();
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.back().mapViewId, ViewId::THREE);
        EXPECT_TRUE(values.back().nominalScaleInfos.nominalScaleInfo.empty());
    });
    forgetRequests();
    EXPECT_EQ(call<Map::SetMapScaleRecord>(&Map::SetMapScale, [](auto& r) {
                  r.m_Argument.mapViewId = ViewId::THREE;
                  r.m_Argument.mapScale = 2000;
              }),
              ERROR);
    EXPECT_TRUE(requests("SetMapViewScale").empty());
}

// The stand-in engine's twelve scales, 25 m up to 100 km.
static pellium::mapviewer::ScaleList twelveScales() {
    const std::pair<std::uint16_t, std::int32_t> entries[] = {
        {25, 1}, {50, 1}, {100, 1}, {200, 1}, {500, 1}, {1, 2},
        {2, 2},  {5, 2},  {10, 2},  {20, 2},  {50, 2},  {100, 2}};
    pellium::mapviewer::ScaleList scales;
    for (const auto& e : entries) {
        pellium::mapviewer::ScaleEntry entry;
        entry.scaleId = static_cast<std::uint16_t>(scales.size());
        entry.scaleValue = e.first;
        entry.unit = e.second;
        scales.push_back(entry);
    }
    return scales;
}

// A view is up (and the BL started) before the engine has answered its scale list: a zoom out
// in between waits for the answer and is carried out once the scales are known; when the engine
// has none to give, or the view stops first, it is refused. (Done at once, it was answered as
// done at the scale it had, and a client waited for a camera change that never came.)
struct ScaleListAnswer {
    const char* name;
    std::function<void(pellium::mapviewer::MapViewerControl::IListener&, control::Ticket)> answer;
    int zoomAnswer;
};
void PrintTo(const ScaleListAnswer& answer, std::ostream* out) { *out << answer.name; }

class MapZoomBeforeScalesTest : public MapControllerTest,
                                public ::testing::WithParamInterface<ScaleListAnswer> {};

TEST_P(MapZoomBeforeScalesTest, AZoomOutWaitsForTheViewsScaleList) {
    for (int i = 0; i < 4; ++i) control::scriptNoReply<pellium::mapviewer::MapViewerControl>("GetScaleList");
    bringUp();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    Probe<Map::MapScaleIdRecord> scale;
    Probe<Map::MapCameraInfosRecord> camera;
    signIn<Map::MapScaleIdRecord, void>(&Map::signInMapScaleId, scale);
    signIn<Map::MapCameraInfosRecord, void>(&Map::signInMapCameraInfos, camera);
    forgetRequests();
    const void* zoom = issue<Map::ZoomOutStepRecord>(&Map::ZoomOutStep, [](auto& r) {
        r.m_Argument.mapViewId = ViewId::PRIMARY;
        r.m_Argument.stepCount = 2;
    });
    onMain([&] {
        EXPECT_EQ(answers().count(zoom), 0u);
        EXPECT_EQ(main().zoomsAwaitingScales(), 1u);
    });
    EXPECT_TRUE(mainViewRequests("SetMapViewScale", main()).empty());

    const control::Ticket ticket = &main();
    const auto reply = GetParam().answer;
    if (reply) {
        ASSERT_TRUE(control::notify<pellium::mapviewer::MapViewerControl>(
            [ticket, reply](pellium::mapviewer::MapViewerControl::IListener& l) { reply(l, ticket); }));
    } else {
        onMain([this] { m_controller->onStop(0); });
    }
    EXPECT_EQ(answer(zoom), GetParam().zoomAnswer);
    if (reply) onMain([&] { EXPECT_EQ(main().zoomsAwaitingScales(), 0u); });
    if (GetParam().zoomAnswer != RESULT) {
        EXPECT_TRUE(mainViewRequests("SetMapViewScale", main()).empty());
        return;
    }
    // From the stored scale 3 two steps out: 1 km, published and kept for the next start.
    const auto sent = mainViewRequests("SetMapViewScale", main());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::vector<std::string>{"5"});
    ASSERT_TRUE(waitOnMain([&] {
        const auto values = scale.values();
        return !values.empty() && values.back().mapViewId == ViewId::PRIMARY &&
               values.back().mapScaleId == 5;
    }));
    ASSERT_TRUE(waitOnMain([&] {
        const auto values = camera.values();
        return !values.empty() && values.back().mapViewId == ViewId::PRIMARY &&
               values.back().mapCameraInfos.formattedMapScale == "1km";
    }));
    onMain([this] { EXPECT_EQ(m_controller->settings().mapScaleId, 5); });
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MapZoomBeforeScalesTest,
    ::testing::Values(
        ScaleListAnswer{"TheList",
                        [](pellium::mapviewer::MapViewerControl::IListener& l, control::Ticket t) {
                            l.onGetScaleList(t, twelveScales());
                        },
                        RESULT},
        ScaleListAnswer{"AnError",
                        [](pellium::mapviewer::MapViewerControl::IListener& l, control::Ticket t) {
                            l.onGetScaleListError(t);
                        },
                        ERROR},
        ScaleListAnswer{"NotProcessed",
                        [](pellium::mapviewer::MapViewerControl::IListener& l, control::Ticket t) {
                            l.onGetScaleListNotProcessed(t);
                        },
                        ERROR},
        ScaleListAnswer{"NoneBeforeTheStop", nullptr, ERROR}),
    [](const ::testing::TestParamInfo<ScaleListAnswer>& info) { return std::string(info.param.name); });

TEST_F(MapControllerTest, OrientationRepliesAreLoggedAndEveryRepresentationIsPersisted) {
    bringUp();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    const auto represent = [this](MapInfos::MapOrientation orientation) {
        return call<Map::SetMapRepresentationRecord>(&Map::SetMapRepresentation, [orientation](auto& r) {
            r.m_Argument.mapRepresentation.mapOrientation = orientation;
            r.m_Argument.mapRepresentation.mapPitch = MapInfos::MapPitch::_2D;
        });
    };
    struct Case {
        const char* name;
        MapInfos::MapOrientation orientation;
        bool free;
        bool refused;
        const char* reply;
        const char* logged;
    };
    const Case cases[] = {
        {"heading up following", MapInfos::MapOrientation::HEAD_UP, false, false, nullptr,
         "SetCameraHeadingTrackUp onResult received"},
        {"heading up refused", MapInfos::MapOrientation::HEAD_UP, false, true, "SetCameraHeadingTrackUp",
         "SetCameraHeadingTrackUpError"},
        {"north up", MapInfos::MapOrientation::NORTH_UP, false, false, nullptr,
         "SetCameraHeadingToTarget onResult received"},
        {"north up refused", MapInfos::MapOrientation::NORTH_UP, false, true, "SetCameraHeadingToTarget",
         "SetCameraHeadingToTargetError"},
        {"heading up free", MapInfos::MapOrientation::HEAD_UP, true, false, nullptr,
         "BLMapCommandBroker::onSetMapViewRotation"},
        {"heading up free refused", MapInfos::MapOrientation::HEAD_UP, true, true, "SetMapViewRotation",
         "BLMapCommandBroker::onSetMapViewRotationError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.free) {
            ASSERT_EQ(call<Map::SwitchToFreeModeRecord>(&Map::SwitchToFreeMode), RESULT);
        }
        if (c.refused) {
            using Listener = pellium::mapviewer::MapViewerControl::IListener;
            const std::string op = c.reply;
            control::scriptReply<pellium::mapviewer::MapViewerControl>(
                c.reply, [op](Listener& l, control::Ticket t) {
                    if (op == "SetCameraHeadingTrackUp") l.onSetCameraHeadingTrackUpError(t);
                    if (op == "SetCameraHeadingToTarget") l.onSetCameraHeadingToTargetError(t);
                    if (op == "SetMapViewRotation") l.onSetMapViewRotationError(t);
                });
        }
        const std::size_t before = m_capture.count(qz::base::log::LEVEL_DEBUG, c.logged);
        const std::size_t written =
            m_capture.count(qz::base::log::LEVEL_DEBUG, "BLMapController::executePersistSettings");
        // The same representation twice: each is written, changed or not.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(represent(c.orientation), RESULT);
        EXPECT_TRUE(waitOnMain([&] { return m_capture.count(qz::base::log::LEVEL_DEBUG, c.logged) > before; }));
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, "BLMapController::executePersistSettings"),
                  written + 2);
        if (c.free) {
            ASSERT_EQ(call<Map::SwitchToLinkedModeRecord>(&Map::SwitchToLinkedMode), RESULT);
        }
    }
}

TEST_F(MapControllerTest, VisibilityRepliesAreLoggedWithTheViewsState) {
    bringUp();
    // The main view was drawn: its state is 2 when the engine takes the next visibility.
    control::scriptReply<pellium::mapviewer::MapViewerControl>(
        "SetMapViewVisibilityMode",
        [](pellium::mapviewer::MapViewerControl::IListener& l, control::Ticket t) {
            l.onSetMapViewVisibilityModeError(t);
        });
    EXPECT_EQ(call<Map::SetMapScreenModeRecord>(&Map::SetMapScreenMode, [](auto& r) {
                  r.m_Argument.MapScreenMode = MapInfos::MapScreenMode::DOUBLE;
                  r.m_Argument.MapViewId = ViewId::THREE;
              }),
              RESULT);
    EXPECT_EQ(call<Map::SetMapScreenModeRecord>(&Map::SetMapScreenMode, [](auto& r) {
                  r.m_Argument.MapScreenMode = MapInfos::MapScreenMode::DOUBLE;
                  r.m_Argument.MapViewId = ViewId::THREE;
              }),
              RESULT);
    EXPECT_TRUE(waitOnMain([this] {
        return m_capture.has(qz::base::log::LEVEL_ERROR, "error : SetMapViewVisibilityMode failed ! ") &&
               m_capture.contains(qz::base::log::LEVEL_DEBUG, "onSetMapViewVisibilityMode: ");
    }));
}

TEST_F(MapControllerTest, BackFromTheOverviewTheViewReturnsBeforeItsScale) {
    bringUp();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    ASSERT_EQ(call<Map::SetMapScaleRecord>(&Map::SetMapScale, [](auto& r) { r.m_Argument.mapScale = 2000; }),
              RESULT);
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::ROUTE_OVERVIEW), RESULT);
    forgetRequests();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    // The saved view is applied, then the saved scale is sent, then the view is applied again.
    const std::vector<std::string> expected = {"SetCameraHeadingMode 1", "SetMapViewScale 6",
                                               "SetCameraHeadingMode 1"};
    EXPECT_EQ(moves(main(), {"SetCameraHeadingMode", "SetMapViewScale"}), expected);
}

TEST_F(MapControllerTest, CameraRepresentationAndScreenModesArePublishedWithTheirNewValues) {
    bringUp();
    Probe<Map::MapCameraModeInfoRecord> mode;
    Probe<Map::LinkedModeRecord> linked;
    Probe<Map::MapRepresentationInfoRecord> representation;
    Probe<Map::ChangeMapViewSettingsRecord> mapView;
    Probe<Map::CompassAngleChangedRecord> compass;
    Probe<Map::MapScreenModeChangeRecord> screen;
    signIn<Map::MapCameraModeInfoRecord, void>(&Map::signInMapCameraModeInfo, mode);
    signIn<Map::LinkedModeRecord, void>(&Map::signInLinkedMode, linked);
    signIn<Map::MapRepresentationInfoRecord, void>(&Map::signInMapRepresentationInfo, representation);
    signIn<Map::ChangeMapViewSettingsRecord, void>(&Map::signInChangeMapViewSettings, mapView);
    signIn<Map::CompassAngleChangedRecord, void>(&Map::signInCompassAngleChanged, compass);
    signIn<Map::MapScreenModeChangeRecord, void>(&Map::signInMapScreenModeChange, screen);

    // Only the main view is listed: it is shown and takes the mode; the third view is hidden.
    EXPECT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    EXPECT_EQ(valuesOf(mode, ViewId::PRIMARY).back().mapCameraModeInfo.mapCameraMode,
              MapInfos::MapCameraMode::CARSOR);

    EXPECT_EQ(call<Map::SwitchToFreeModeRecord>(&Map::SwitchToFreeMode), RESULT);
    EXPECT_EQ(valuesOf(mode, ViewId::PRIMARY).back().mapCameraModeInfo.mapCameraMode,
              MapInfos::MapCameraMode::FREE);
    EXPECT_FALSE(valuesOf(linked, ViewId::PRIMARY).back().isInLinkedMode);
    EXPECT_EQ(call<Map::SwitchToLinkedModeRecord>(&Map::SwitchToLinkedMode), RESULT);
    EXPECT_TRUE(valuesOf(linked, ViewId::PRIMARY).back().isInLinkedMode);

    // Heading up in 3D: the map turns with the stand-in's vehicle, the stored map view follows.
    EXPECT_EQ(call<Map::SetMapRepresentationRecord>(&Map::SetMapRepresentation, [](auto& r) {
                  r.m_Argument.mapRepresentation.mapOrientation = MapInfos::MapOrientation::HEAD_UP;
                  r.m_Argument.mapRepresentation.mapPitch = MapInfos::MapPitch::_3D;
              }),
              RESULT);
    const auto shown = valuesOf(representation, ViewId::PRIMARY).back().mapRepresentationInfo;
    EXPECT_EQ(shown.mapRepresentation.mapOrientation, MapInfos::MapOrientation::HEAD_UP);
    EXPECT_EQ(shown.mapRepresentation.mapPitch, MapInfos::MapPitch::_3D);
    onMain([&] {
        EXPECT_EQ(mapView.values().back().changeMapViewSettings.mapView,
                  navigation::MapSettings::MapView::MAPVIEW_3D);
        EXPECT_EQ(m_controller->settings().mapView, 2);
        EXPECT_EQ(m_controller->settings().mapSettings.mapOrientation, 1);
    });
    ASSERT_TRUE(waitOnMain([&] {
        const auto values = compass.values();
        return !values.empty() && values.back().mapViewId == ViewId::PRIMARY &&
               values.back().angle == 45.0;
    }));
    // The third view stores a representation but publishes none.
    const std::size_t published = valuesOf(representation, ViewId::THREE).size();
    EXPECT_EQ(call<Map::SetMapRepresentationRecord>(&Map::SetMapRepresentation, [](auto& r) {
                  r.m_Argument.mapViewId = ViewId::THREE;
                  r.m_Argument.mapRepresentation.mapPitch = MapInfos::MapPitch::_3D;
              }),
              RESULT);
    EXPECT_EQ(valuesOf(representation, ViewId::THREE).size(), published);

    // The split screen puts the main view into the right half of its window.
    EXPECT_EQ(call<Map::SetMapScreenModeRecord>(&Map::SetMapScreenMode, [](auto& r) {
                  r.m_Argument.MapScreenMode = MapInfos::MapScreenMode::DOUBLE;
              }),
              RESULT);
    onMain([&] {
        EXPECT_EQ(screen.values().back().MapScreenMode, MapInfos::MapScreenMode::DOUBLE);
    });
    const auto geometry = requests("SetGeometry");
    ASSERT_FALSE(geometry.empty());
    EXPECT_EQ(geometry.back(), (std::vector<std::string>{std::to_string(main().sessionHandle()),
                                                         std::to_string(main().instanceHandle()),
                                                         "400", "0", "400", "480", "0", "null"}));
    // The window size goes to the window manager once; the same size again sends nothing.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(call<Map::SetWindowSizeRecord>(&Map::SetWindowSize, [](auto& r) {
                      r.m_Argument.WindowWidth = 1280;
                      r.m_Argument.WindowHeight = 720;
                  }),
                  RESULT);
    }
    EXPECT_EQ(control::callCount("WindowManager", "setWindowSize"), 1u);
}

TEST_F(MapControllerTest, ChangedSettingsReachTheViewsWhenTheyAreAppliedAndOnlyThen) {
    bringUp();
    Probe<Map::MapSettingsChangedRecord> settings;
    Probe<Map::MapViewSettingsRecord> split;
    signIn<Map::MapSettingsChangedRecord, void>(&Map::signInMapSettingsChanged, settings);
    signIn<Map::MapViewSettingsRecord, void>(&Map::signInMapViewSettings, split);
    std::size_t pushed = 0;
    onMain([&] { pushed = settings.values().size(); });

    // The stored values again: nothing changed, so applying without force does nothing.
    navigation::MapSettings::MapSettings same;
    onMain([&] { same = bl::mgr::map::toRecord(m_controller->settings().mapSettings); });
    EXPECT_EQ(call<Map::UpdateMapSettingsRecord>(&Map::UpdateMapSettings,
                                                 [&](auto& r) { r.m_Argument.mapSettings = same; }),
              RESULT);
    onMain([&] {
        m_controller->applySettings(0);
        EXPECT_EQ(settings.values().size(), pushed);
    });

    navigation::MapSettings::MapSettings changed = same;
    changed.isAutoZoomEnabled = true;
    EXPECT_EQ(call<Map::UpdateMapSettingsRecord>(&Map::UpdateMapSettings,
                                                 [&](auto& r) { r.m_Argument.mapSettings = changed; }),
              RESULT);
    EXPECT_EQ(call<Map::UpdateMapViewSettingsRecord>(&Map::UpdateMapViewSettings, [](auto& r) {
                  r.m_Argument.mapViewSettings.mapHMISplitMode =
                      navigation::MapSettings::MapHMISplitMode::TURN_LIST;
              }),
              RESULT);
    onMain([&] {
        // Stored, not yet shown.
        EXPECT_EQ(settings.values().size(), pushed);
        m_controller->applySettings(0);
        // Each view publishes the settings it now shows.
        ASSERT_GE(settings.values().size(), pushed + 2);
        EXPECT_TRUE(settings.values().back().mapSettings.isAutoZoomEnabled);
        EXPECT_EQ(split.values().back().mMapViewSettings.mapHMISplitMode,
                  navigation::MapSettings::MapHMISplitMode::TURN_LIST);
        EXPECT_EQ(m_controller->settings().mapHMISplitMode, 2);
    });
    // A reset returns every value to its default, except the weather layer the user chose.
    onMain([&] {
        m_controller->settings().mapSettings.isWeatherDisplayEnabled = true;
        m_controller->resetOperation(2);
        EXPECT_FALSE(m_controller->settings().mapSettings.isAutoZoomEnabled);
        EXPECT_TRUE(m_controller->settings().mapSettings.isWeatherDisplayEnabled);
        EXPECT_EQ(m_controller->settings().mapHMISplitMode, 3);
    });
}

// The engine's categories of a standard one are logged with the standard id joined to the words.
TEST_F(MapControllerTest, TheStandardCategoryAnswersAreLoggedAsTheyCome) {
    qz::base::config::Configuration::loadString("[DLT]\nOutput = 1f\n");  // VERBOSE on
    qztest::LogCapture log;
    bringUp();
    EXPECT_TRUE(waitOnMain([&log] {
        const std::vector<std::string> lines = log.texts(qz::base::log::LEVEL_VERBOSE);
        return std::find(lines.begin(), lines.end(), "POI STD cat ...5") != lines.end();
    }));
}

// A reset gives each view its settings and then its icon settings, view by view.
TEST_F(MapControllerTest, AResetAppliesEachViewsSettingsThenItsIconsViewByView) {
    bringUp();
    qztest::LogCapture log;
    onMain([&] { m_controller->resetOperation(0); });
    std::vector<std::string> steps;
    for (const std::string& text : log.texts(qz::base::log::LEVEL_DEBUG))
        if (text == "applySettings" || text == "applyMapIconSettings") steps.push_back(text);
    ASSERT_GE(steps.size(), 4u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i % 2 == 0 ? "applySettings" : "applyMapIconSettings", steps[i]);
    }
}

// Applied settings of north up in 3D show the main view heading up, as 3D always does.
TEST_F(MapControllerTest, AppliedSettingsIn3DShowTheMainViewHeadingUp) {
    bringUp();
    Probe<Map::MapRepresentationInfoRecord> representation;
    signIn<Map::MapRepresentationInfoRecord, void>(&Map::signInMapRepresentationInfo, representation);
    const std::size_t before = valuesOf(representation, ViewId::PRIMARY).size();
    onMain([&] {
        m_controller->settings().mapSettings.mapOrientation = 0;  // north up
        m_controller->settings().mapSettings.mapPitch = 1;        // 3D
        m_controller->settings().mapView = 2;                     // MAPVIEW_3D
        m_controller->applySettings(1);
    });
    const auto values = valuesOf(representation, ViewId::PRIMARY);
    ASSERT_GT(values.size(), before);
    // Every value told on the way, the first one of the map settings included.
    for (std::size_t i = before; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(values[i].mapRepresentationInfo.mapRepresentation.mapPitch, MapInfos::MapPitch::_3D);
        EXPECT_EQ(values[i].mapRepresentationInfo.mapRepresentation.mapOrientation,
                  MapInfos::MapOrientation::HEAD_UP);
    }
}

// The stored map view keeps its split part and takes its 2D/3D part from the pitch; a view
// outside the four known ones counts as split for 3D and as plain for 2D.
TEST_F(MapControllerTest, ThePitchSetsTheStoredMapViewKeepingItsSplitPart) {
    bringUp();
    struct Case {
        int stored;
        MapInfos::MapPitch pitch;
        int expected;
    } cases[] = {
        {0, MapInfos::MapPitch::_3D, 2}, {1, MapInfos::MapPitch::_3D, 3}, {2, MapInfos::MapPitch::_3D, 2},
        {3, MapInfos::MapPitch::_3D, 3}, {7, MapInfos::MapPitch::_3D, 3}, {0, MapInfos::MapPitch::_2D, 0},
        {1, MapInfos::MapPitch::_2D, 1}, {3, MapInfos::MapPitch::_2D, 1}, {7, MapInfos::MapPitch::_2D, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.pitch == MapInfos::MapPitch::_3D ? " 3D" : " 2D"));
        onMain([&] { m_controller->settings().mapView = c.stored; });
        const auto pitch = c.pitch;
        ASSERT_EQ(call<Map::SetMapRepresentationRecord>(&Map::SetMapRepresentation, [pitch](auto& r) {
                      r.m_Argument.mapRepresentation.mapOrientation = MapInfos::MapOrientation::NORTH_UP;
                      r.m_Argument.mapRepresentation.mapPitch = pitch;
                  }),
                  RESULT);
        onMain([&] { EXPECT_EQ(m_controller->settings().mapView, c.expected); });
    }
}

TEST_F(MapControllerTest, ASubscriberAtEveryViewIsEndedOnceAndHearsNothingAfterwards) {
    bringUp();
    Probe<Map::MapScaleIdRecord> scale;
    signIn<Map::MapScaleIdRecord, void>(&Map::signInMapScaleId, scale);
    onMain([&] {
        // The current value of each view at once.
        ASSERT_EQ(scale.values().size(), 2u);
        m_controller->signOutMapScaleId(&scale.record);
        EXPECT_EQ(scale.ends(), 1);
    });
    EXPECT_EQ(call<Map::ZoomOutStepRecord>(&Map::ZoomOutStep, [](auto& r) { r.m_Argument.stepCount = 1; }),
              RESULT);
    onMain([&] { EXPECT_EQ(scale.values().size(), 2u); });
}

// A subscriber that signs in late hears every view's value, the main view's last: one that
// keeps a single value keeps the main view's, also where only the main view publishes.
TEST_F(MapControllerTest, ALateSubscriberEndsWithTheMainViewsValue) {
    qz::base::config::Configuration::loadString("[main]\nuse_cluster = true\n");
    bringUp();
    ASSERT_TRUE(waitOnMain([this] { return m_controller->broker(ViewId::FOUR) != nullptr; }));
    onMain([this] {
        m_controller->settings().poiCategoryIds = {1011, 7309, 7311, 7315};
        main().applyMapIconSettings();
    });
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    Probe<Map::MapIconSettingsRecord> icons;
    Probe<Map::LinkedModeRecord> linked;
    signIn<Map::MapIconSettingsRecord, void>(&Map::signInMapIconSettings, icons);
    signIn<Map::LinkedModeRecord, void>(&Map::signInLinkedMode, linked);
    onMain([&] {
        ASSERT_EQ(icons.values().size(), 3u);
        EXPECT_EQ(icons.values().back().mapIconSettings.enabledMapPOICategories.size(), 4u);
        ASSERT_EQ(linked.values().size(), 3u);
        EXPECT_EQ(linked.values().back().mapViewId, ViewId::PRIMARY);
        EXPECT_TRUE(linked.values().back().isInLinkedMode);
    });
}

TEST_F(MapControllerTest, ASessionThatNeverComesIsAskedForAgainThenTheViewIsGivenUp) {
    // The engine never answers the main view's session requests.
    control::setReply<pellium::mapviewer::Session>("CreateSession", nullptr);
    for (int i = 0; i < 8; ++i) control::scriptNoReply<pellium::mapviewer::Session>("CreateSession");
    bringUp(false);
    ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 2; }));
    for (int attempt = 2; attempt <= BLMapCommandBroker::MAX_SESSION_ATTEMPTS; ++attempt) {
        onMain([this] { m_timers.fire(); });
        EXPECT_TRUE(control::waitForCall("mapviewer::Session", "CreateSession",
                                         static_cast<std::size_t>(2 * attempt),
                                         std::chrono::milliseconds(20000)));
    }
    onMain([this] { m_timers.fire(); });
    ASSERT_TRUE(waitOnMain([this] {
        return main().operationState() == 7 && three().operationState() == 7;
    }));
    onMain([this] {
        EXPECT_EQ(main().sessionHandle(), 0);
        EXPECT_EQ(m_timers.running(), 0u);
    });
    EXPECT_TRUE(m_capture.contains(2, "no map session after 3 requests: view given up"));
}

// A timer that cannot start says so among the view's everyday lines: without a timer manager
// neither the session watchdog nor the navigation-stop timer runs, and a navigation-stop delay
// of 0 starts no timer either. The watchdog signs in for its five seconds like every timer.
TEST_F(MapControllerTest, ATimerThatCannotStartIsLoggedAsAnEverydayLine) {
    const std::string watchdog = "startTimerCreateSession", naviStop = "startTimerOfNaviStop",
                      failed = "startTimer failed", zero = "Less than 0, timeSec = 0",
                      signIn = "signIn<TimerSubscription>, timeSec = 5000";
    const std::set<std::string> watched = {watchdog, naviStop, failed, zero, signIn};
    const struct {
        const char* name;
        bool timerMgr;
        const char* configuration;
        std::vector<std::string> startUp;
        std::vector<std::string> naviStopped;
    } cases[] = {
        {"no timer manager", false, "", {watchdog, failed}, {naviStop, failed}},
        {"no delay", true, "[IVI]\nnavi_stop_in_ms = 0\n", {watchdog, signIn}, {naviStop, zero, failed}},
    };
    // The main view's watched lines from the index on: DEBUG ones, and any at another level.
    const auto linesFrom = [&](std::size_t from, std::vector<std::string>& debug,
                               std::vector<std::string>& other) {
        const auto all = m_capture.lines();
        for (std::size_t i = from; i < all.size(); ++i) {
            if (all[i].m_Context != BLMapController::MAIN_BROKER || !watched.count(all[i].m_Text))
                continue;
            (all[i].m_Level == qz::base::log::LEVEL_DEBUG ? debug : other).push_back(all[i].m_Text);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (m_controller) {
            onMain([this] { m_controller->onStop(0); });
            onMain([this] { m_controller.reset(); });
        }
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(c.configuration);
        m_withoutTimerMgr = !c.timerMgr;
        const std::size_t start = m_capture.lines().size();
        create();
        bringUp();
        std::vector<std::string> debug, other;
        linesFrom(start, debug, other);
        EXPECT_EQ(debug, c.startUp);
        EXPECT_TRUE(other.empty());

        const std::size_t stop = m_capture.lines().size();
        onMain([this] { m_controller->StopNavi(); });
        debug.clear();
        linesFrom(stop, debug, other);
        EXPECT_EQ(debug, c.naviStopped);
        EXPECT_TRUE(other.empty());
        // The watchdog's sign-out reaches the timer manager as a job of its own.
        EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
        // No timer hides the view.
        onMain([this] { EXPECT_EQ(main().viewerState(), 2); });
    }
}

// -- Moving the map by hand -------------------------------------------------------------------

const std::vector<std::string> kTranslation = {"StartMapTranslation", "TranslateMapRelative",
                                               "FinishMapTranslation", "SetMapViewScroll",
                                               "ScrollMapRelative", "SetCameraPosition"};

struct Finger {
    std::uint32_t t;
    int type;
    std::vector<std::pair<double, double>> points;
};

MapInfos::TouchActions actions(bool move, bool zoom, bool tap, bool scrollOnHold = false) {
    MapInfos::TouchActions a;
    a.touchActionMove = move;
    a.touchActionZoom = zoom;
    a.touchActionGestureTap = tap;
    a.touchActionScrollOnHold = scrollOnHold;
    return a;
}

struct TouchCase {
    const char* name;
    MapInfos::TouchActions actions;
    std::vector<Finger> fingers;
    std::vector<std::string> engine;
    // The gestures published, as "type detail".
    std::vector<std::string> gestures;
};

std::string gestureText(const MapInfos::TouchEventInfo& info) {
    std::string text = std::to_string(static_cast<int>(info.touchGestureType));
    if (const auto* tap = std::get_if<MapInfos::TouchGestureTap>(&info.touchGestureTypeDetail)) {
        text += " tap " + std::to_string(static_cast<int>(tap->touchGestureTapType)) + " at " +
                std::to_string(tap->touchEventScreenCoordinate.xPos) + "," +
                std::to_string(tap->touchEventScreenCoordinate.yPos);
    }
    if (const auto* pinch = std::get_if<MapInfos::TouchGesturePinch>(&info.touchGestureTypeDetail))
        text += " pinch " + std::to_string(pinch->pinchFactor).substr(0, 3);
    return text;
}

TEST_F(MapControllerTest, TouchSequencesMoveTheEngineViewAndPublishTheirGestures) {
    const int TAPPED = 1, PINCH = 4;
    const int BEGIN = bl::mgr::TouchEvent::TOUCH_BEGIN, UPDATE = bl::mgr::TouchEvent::TOUCH_UPDATE,
              END = bl::mgr::TouchEvent::TOUCH_END;
    const TouchCase cases[] = {
        {"a short tap with only the tap gesture moves nothing",
         actions(false, false, true),
         {{0, BEGIN, {{0.5, 0.25}}}, {120, END, {}}},
         {},
         {std::to_string(TAPPED) + " tap 1 at 400,120"}},
        {"a long press is a long tap",
         actions(false, false, true),
         {{0, BEGIN, {{0.25, 0.5}}}, {800, END, {}}},
         {},
         {std::to_string(TAPPED) + " tap 3 at 200,240"}},
        {"a drag moves the engine view by the offset from the start",
         actions(true, false, true),
         {{0, BEGIN, {{0.5, 0.5}}}, {100, UPDATE, {{0.7, 0.5}}}, {200, END, {}}},
         {"StartMapTranslation 0.5 0.5", "TranslateMapRelative 0.1 0 0 1", "FinishMapTranslation"},
         {}},
        {"a pinch zooms the view and is published once",
         actions(false, true, false),
         {{0, BEGIN, {{0.25, 0.5}, {0.75, 0.5}}}, {100, UPDATE, {{0.125, 0.5}, {0.875, 0.5}}}, {200, END, {}}},
         {"StartMapTranslation 0.5 0.5", "TranslateMapRelative 0 0 0 1.25", "FinishMapTranslation"},
         {std::to_string(PINCH) + " pinch 1.0"}},
        {"nothing configured: nothing moves and nothing is published",
         actions(false, false, false),
         {{0, BEGIN, {{0.5, 0.5}}}, {100, UPDATE, {{0.9, 0.5}}}, {200, END, {}}},
         {},
         {}},
    };
    bringUp();
    std::uint32_t now = 5000;
    onMain([&] { main().setClock([&now] { return now; }); });
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRequests();
        ASSERT_EQ(call<Map::ConfigureTouchRecord>(&Map::ConfigureTouch, [&c](auto& r) {
                      r.m_Argument.mapViewId = ViewId::PRIMARY;
                      r.m_Argument.touchActions = c.actions;
                  }),
                  RESULT);
        Probe<Map::TouchEventInfoRecord> gestures;
        signIn<Map::TouchEventInfoRecord, void>(&Map::signInTouchEventInfo, gestures);
        const std::size_t initial = valuesOf(gestures, ViewId::PRIMARY).size();
        const std::uint32_t start = now;
        for (const Finger& f : c.fingers) {
            now = start + f.t;
            bl::mgr::TouchEvent e;
            e.type = f.type;
            for (std::size_t i = 0; i < f.points.size(); ++i)
                e.points[static_cast<int>(i)] = {static_cast<int>(i), f.points[i].first, f.points[i].second, 1};
            onMain([&] { EXPECT_TRUE(m_controller->handleTouchEvent(e)); });
        }
        now += 1000;
        EXPECT_EQ(moves(main(), kTranslation), c.engine);
        // After the current values the sign-in handed out.
        std::vector<std::string> published;
        const auto values = valuesOf(gestures, ViewId::PRIMARY);
        for (std::size_t i = initial; i < values.size(); ++i)
            published.push_back(gestureText(values[i].touchEventInfo));
        EXPECT_EQ(published, c.gestures);
        onMain([&] { m_controller->signOutTouchEventInfo(gestures.registration().get()); });
    }
    // The third view lies elsewhere on the screen and never moved.
    EXPECT_TRUE(moves(three(), kTranslation).empty());
}

// The scale bar's width in pixels for 120 pixels per 100 engine units, cut to 16 bits as the
// HMI takes it; widths beyond 32 bits (a scale value of the engine that runs away) take the
// 32-bit limit, nothing below zero or not a number is drawn.
TEST(MapScaleBar, WidthIsCutTo16BitsAndHugeOrInvalidScalesStayDefined) {
    pellium::mapviewer::ScaleEntry metres;
    metres.scaleValue = 100;
    metres.unit = 1;
    const struct {
        double engineScale;
        std::uint16_t width;
    } cases[] = {{10000.0, 120},
                 {10000.0 * 1000, 0xD4C0},  // 120000 cut to 16 bits
                 {1e12, 0xFFFF},
                 {std::numeric_limits<double>::infinity(), 0xFFFF},
                 {-5.0, 0},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(bl::mgr::map::BLMapCommandBroker::scaleBarWidth(metres, c.engineScale), c.width)
            << c.engineScale;
}

// A touch is offered to every view in the order of their ids, also after one handled it; the
// last view's answer counts, and with no view nobody handled it.
TEST(MapTouchOffer, EveryViewHearsTheTouchInIdOrderAndTheLastOneAnswers) {
    struct View : bl::mgr::map::IBLMapCommandBroker {
        View(int id, bool handles, std::vector<int>& heard)
            : IBLMapCommandBroker("view"), id(id), handles(handles), heard(heard) {}
        void start() override {}
        void stop() override {}
        void onConnectionChanged(bool) override {}
        void onConnectOutside() override {}
        bool handleTouchEvent(const bl::mgr::TouchEvent&) override {
            heard.push_back(id);
            return handles;
        }
        int id;
        bool handles;
        std::vector<int>& heard;
    };
    const struct {
        const char* name;
        std::vector<std::pair<int, bool>> views;  // in creation order: main, cluster, third
        std::vector<int> heard;
        bool handled;
    } cases[] = {
        {"no view", {}, {}, false},
        {"the main view handles it", {{0, true}}, {0}, true},
        {"a later view does not", {{0, true}, {2, false}}, {0, 2}, false},
        {"the cluster view last", {{0, true}, {3, true}, {2, false}}, {0, 2, 3}, true},
        {"the cluster view last, not handling it", {{0, true}, {3, false}, {2, true}}, {0, 2, 3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> heard;
        std::vector<std::unique_ptr<View>> owned;
        std::map<int, bl::mgr::map::IBLMapCommandBroker*> views;
        for (const auto& v : c.views) {
            owned.emplace_back(new View(v.first, v.second, heard));
            views[v.first] = owned.back().get();
        }
        EXPECT_EQ(BLMapController::offerTouchEvent(views, bl::mgr::TouchEvent()), c.handled);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(MapControllerTest, TheControllerOffersATouchToTheMainThenTheThirdThenTheClusterView) {
    qz::base::config::Configuration::loadString("[main]\nuse_cluster = true\n");
    create();
    bl::mgr::TouchEvent e;
    e.type = bl::mgr::TouchEvent::TOUCH_BEGIN;
    e.points[0] = {0, 0.5, 0.5, 1};
    // Before the start there is no map view to take it.
    onMain([&] { EXPECT_FALSE(m_controller->handleTouchEvent(e)); });
    bringUp();
    const std::size_t before = m_capture.lines().size();
    onMain([&] { EXPECT_TRUE(m_controller->handleTouchEvent(e)); });
    std::vector<std::string> heard;
    const auto lines = m_capture.lines();
    for (std::size_t i = before; i < lines.size(); ++i)
        if (lines[i].m_Text.find("handleTouchEvent()") != std::string::npos) heard.push_back(lines[i].m_Context);
    EXPECT_EQ(heard, (std::vector<std::string>{BLMapController::MAIN_BROKER, BLMapController::THREE_BROKER,
                                               BLMapController::CLUSTER_BROKER}));
}

// Restarted, a view holds its old instance until the new session is there: a touch in that
// time moves nothing in the engine with session 0 (the camera mode's own change is the
// camera's).
TEST_F(MapControllerTest, TouchesBeforeTheNewSessionSendTheEngineNothing) {
    bringUp();
    ASSERT_EQ(configureMainTouch(actions(true, false, false, true)), RESULT);
    onMain([this] { m_controller->onStop(0); });
    control::setReply<pellium::mapviewer::Session>("CreateSession", nullptr);
    for (int i = 0; i < 8; ++i) control::scriptNoReply<pellium::mapviewer::Session>("CreateSession");
    onMain([this] { m_controller->onStart(); });
    onMain([this] {
        ASSERT_EQ(main().sessionHandle(), 0u);
        ASSERT_NE(main().instanceHandle(), 0u);
    });
    forgetRequests();
    std::uint32_t now = 1000;
    onMain([&] { main().setClock([&now] { return now; }); });
    bl::mgr::TouchEvent e;
    e.type = bl::mgr::TouchEvent::TOUCH_BEGIN;
    e.points[0] = {0, 0.9, 0.5, 1};
    onMain([&] { m_controller->handleTouchEvent(e); });
    for (int i = 0; i < 5; ++i) onMain([this] { m_timers.fire(); });
    e.type = bl::mgr::TouchEvent::TOUCH_UPDATE;
    e.points[0] = {0, 0.5, 0.5, 1};
    now += 100;
    onMain([&] { m_controller->handleTouchEvent(e); });
    e.type = bl::mgr::TouchEvent::TOUCH_END;
    e.points.clear();
    now += 100;
    onMain([&] { m_controller->handleTouchEvent(e); });
    std::vector<std::string> withoutSession;
    for (const control::Call& c : control::calls("mapviewer::MapViewerControl")) {
        if (c.sequence > since() && !c.arguments.empty() && c.arguments[0] == "0" &&
            std::find(kTranslation.begin(), kTranslation.end(), c.operation) != kTranslation.end())
            withoutSession.push_back(c.operation);
    }
    EXPECT_EQ(withoutSession, std::vector<std::string>{});
}

TEST_F(MapControllerTest, HoldingAFingerStillScrollsFasterUntilItIsLifted) {
    bringUp();
    ASSERT_EQ(configureMainTouch(actions(false, false, false, true)), RESULT);
    std::uint32_t now = 1000;
    onMain([&] { main().setClock([&now] { return now; }); });
    forgetRequests();
    bl::mgr::TouchEvent e;
    e.type = bl::mgr::TouchEvent::TOUCH_BEGIN;
    // Right of the view's centre: the map scrolls towards the east (270 degrees).
    e.points[0] = {0, 0.9, 0.5, 1};
    onMain([&] { m_controller->handleTouchEvent(e); });
    // The scroll timer starts once the engine view has taken the translation's start.
    ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 1; }));
    for (int i = 0; i < 10; ++i) onMain([this] { m_timers.fire(); });
    e.type = bl::mgr::TouchEvent::TOUCH_END;
    e.points.clear();
    now += 10000;
    onMain([&] { m_controller->handleTouchEvent(e); });
    EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
    // 400 at the first expiry, then 200 more every third one up to 800.
    const std::vector<std::string> expected = {
        "StartMapTranslation 0.9 0.5", "SetMapViewScroll 270 400", "SetMapViewScroll 270 600",
        "SetMapViewScroll 270 800",    "SetMapViewScroll 0 0",     "FinishMapTranslation"};
    EXPECT_EQ(moves(main(), kTranslation), expected);
    onMain([this] { EXPECT_EQ(main().cameraMode(), MapInfos::MapCameraMode::FREE); });
}

TEST_F(MapControllerTest, TheHmisTranslationScrollAndFlickStepsReachTheEngineView) {
    bringUp();
    forgetRequests();
    auto translate = [this](std::uint16_t x, std::uint16_t y, double rotation, double scale) {
        return call<Map::TranslateMapRelativeRecord>(&Map::TranslateMapRelative, [=](auto& r) {
            r.m_Argument.posX = x;
            r.m_Argument.posY = y;
            r.m_Argument.Rotation = rotation;
            r.m_Argument.ScaleFactor = scale;
        });
    };
    // Before a start a step changes nothing, and is still answered.
    EXPECT_EQ(translate(500, 240, 0, 1), RESULT);
    EXPECT_EQ(call<Map::StartMapTranslationRecord>(&Map::StartMapTranslation, [](auto& r) {
                  r.m_Argument.posX = 400;
                  r.m_Argument.posY = 240;
              }),
              RESULT);
    EXPECT_EQ(translate(480, 300, 10, 1), RESULT);
    EXPECT_EQ(call<Map::FinishMapTranslationRecord>(&Map::FinishMapTranslation), RESULT);
    EXPECT_EQ(call<Map::StartScrollingMapRecord>(&Map::StartScrollingMap, [](auto& r) {
                  r.m_Argument.scrollDirection = MapInfos::ScrollDirection::EAST;
                  r.m_Argument.scrollSpeed = MapInfos::ScrollSpeed::SCROLL_SPEED_9;
                  r.m_Argument.maxScrollInPixels = 100;
              }),
              RESULT);
    EXPECT_EQ(call<Map::StartScrollingMapRecord>(&Map::StartScrollingMap, [](auto& r) {
                  r.m_Argument.scrollDirection = MapInfos::ScrollDirection::SOUTH;
                  r.m_Argument.scrollSpeed = MapInfos::ScrollSpeed::SCROLL_SPEED_1;
              }),
              RESULT);
    EXPECT_EQ(call<Map::StopScrollingMapRecord>(&Map::StopScrollingMap), RESULT);
    // At the centre only the camera is freed; both steps write the same line.
    qztest::LogCapture log;
    EXPECT_EQ(call<Map::ScrollToPointRecord>(&Map::ScrollToPoint, [](auto& r) {
                  r.m_Argument.posX = 400;
                  r.m_Argument.posY = 240;
              }),
              RESULT);
    EXPECT_EQ(call<Map::ScrollToPointRecord>(&Map::ScrollToPoint, [](auto& r) {
                  r.m_Argument.posX = 300;
                  r.m_Argument.posY = 340;
              }),
              RESULT);
    const auto texts = log.texts(qz::base::log::LEVEL_DEBUG);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "[BLMapCommandBroker] ScrollMapRelative MapViewId"), 2);
    EXPECT_EQ(call<Map::CenterMapToGeoPositionRecord>(&Map::CenterMapToGeoPosition, [](auto& r) {
                  r.m_Argument.geoCoordinate = {48.5, 11.25};
              }),
              RESULT);
    const std::vector<std::string> expected = {
        "StartMapTranslation 0.5 0.5", "TranslateMapRelative 0.1 0.125 10 1",
        "FinishMapTranslation",        "ScrollMapRelative -100 0 800",
        "SetMapViewScroll 180 88",     "SetMapViewScroll 0 0",
        "ScrollMapRelative 100 -100 600", "SetCameraPosition 48.5 11.25"};
    EXPECT_EQ(moves(main(), kTranslation), expected);
    onMain([this] { EXPECT_FALSE(main().isLinked()); });

    // The third view has no view instance in the sky: without it every step is refused.
    EXPECT_EQ(call<Map::StartMapTranslationRecord>(&Map::StartMapTranslation,
                                                   [](auto& r) { r.m_Argument.mapViewId = ViewId::SECONDARY; }),
              ERROR);
}

// The camera's conversion reply is traced whenever it brings a position, also when nothing waits
// for it any more; its error and not-processed replies are traced like those of every other
// conversion.
TEST_F(MapControllerTest, EveryCameraConversionReplyIsTraced) {
    bringUp();
    ASSERT_NO_FATAL_FAILURE(showMainHeadingUpBehindTheCar());
    using Listener = pellium::mapviewer::MapViewerControl::IListener;
    const std::string camera = "SetCameraPosition onConvertPixelCoordsToGeoCoords",
                      error = "BLMapCommandBroker::onConvertPixelCoordsToGeoCoordsError",
                      notProcessed = "BLMapCommandBroker::onConvertPixelCoordsToGeoCoordsNotProcessed";
    control::scriptReply<pellium::mapviewer::MapViewerControl>(
        "ConvertPixelCoordsToGeoCoords", [](Listener& l, control::Ticket t) {
            // The second answer finds the translation started already.
            l.onConvertPixelCoordsToGeoCoords(t, {{48.1, 11.5}});
            l.onConvertPixelCoordsToGeoCoords(t, {{48.1, 11.5}});
            l.onConvertPixelCoordsToGeoCoordsError(t);
            l.onConvertPixelCoordsToGeoCoordsNotProcessed(t);
        });
    forgetRequests();
    EXPECT_EQ(call<Map::StartMapTranslationRecord>(&Map::StartMapTranslation, [](auto& r) {
                  r.m_Argument.posX = 400;
                  r.m_Argument.posY = 240;
              }),
              RESULT);
    // The main view's own lines (every view hears every answer).
    const auto mainLines = [this](const std::string& text) {
        std::size_t n = 0;
        for (const auto& line : m_capture.lines())
            n += line.m_Context == BLMapController::MAIN_BROKER && line.m_Text == text ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitOnMain([&] { return mainLines(notProcessed) == 1; }));
    EXPECT_EQ(mainLines(camera), 2u);
    EXPECT_EQ(mainLines(error), 1u);
    EXPECT_EQ(moves(main(), {"StartMapTranslation"}), (std::vector<std::string>{"StartMapTranslation 0.5 0.5"}));
}

// The scroll speed is the screen width over 9 - s (at least 1) for any value a caller hands in;
// a fixed distance goes along the angle of direction + 90 degrees, which the line gives as is.
TEST_F(MapControllerTest, ScrollingSpeedsFollowTheWidthAndFixedDistancesTheirDirection) {
    bringUp();
    using Direction = MapInfos::ScrollDirection;
    const struct {
        Direction direction;
        std::int32_t speed;
        std::uint16_t distance;
        std::string request;
        // The fixed-distance line's scroll and calculation angles, -1 for an endless scroll.
        double scrollAngle;
        double calcAngle;
    } cases[] = {
        {Direction::NORTH, 8, 100, "ScrollMapRelative 0 100 800", 0, 90},
        {Direction::EAST, 0, 100, "ScrollMapRelative -100 0 88", 270, 0},
        {Direction::SOUTH_WEST, -1, 100, "ScrollMapRelative 70 -70 80", 135, 225},
        {Direction::WEST, 12, 50, "ScrollMapRelative 50 0 800", 90, 180},
        {Direction::NORTH_EAST, -100, 0, "SetMapViewScroll 315 7", -1, -1},
        {Direction::SOUTH, std::numeric_limits<std::int32_t>::min(), 0, "SetMapViewScroll 180 0", -1, -1},
    };
    const std::string fixedLine =
        "process Call<StartScrollingMap>: ScrollMapRelative (fixed; direction (scroll/calc) = ";
    auto fixedLines = [&] {
        std::vector<std::string> list;
        for (const std::string& text : m_capture.texts(qz::base::log::LEVEL_DEBUG))
            if (text.rfind(fixedLine, 0) == 0) list.push_back(text);
        return list;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        forgetRequests();
        const std::size_t linesBefore = fixedLines().size();
        EXPECT_EQ(call<Map::StartScrollingMapRecord>(&Map::StartScrollingMap, [&c](auto& r) {
                      r.m_Argument.scrollDirection = c.direction;
                      r.m_Argument.scrollSpeed = static_cast<MapInfos::ScrollSpeed>(c.speed);
                      r.m_Argument.maxScrollInPixels = c.distance;
                  }),
                  RESULT);
        EXPECT_EQ(moves(main(), kTranslation), std::vector<std::string>{c.request});
        const std::vector<std::string> lines = fixedLines();
        if (c.calcAngle < 0) {
            EXPECT_EQ(lines.size(), linesBefore);
            continue;
        }
        ASSERT_EQ(lines.size(), linesBefore + 1);
        double direction = -1, angle = -1;
        ASSERT_EQ(std::sscanf(lines.back().c_str() + fixedLine.size(), "%lf/%lf", &direction, &angle), 2)
            << lines.back();
        EXPECT_DOUBLE_EQ(direction, c.scrollAngle);
        EXPECT_DOUBLE_EQ(angle, c.calcAngle);
    }
}

// A flick slows down in five steps of 200 ms; at rest the HMI hears FlickFinish, and again when
// the step after stops the scroll.
TEST_F(MapControllerTest, AFlickSlowsDownInFiveStepsAndFinishesTwice) {
    bringUp();
    Probe<Map::FlickFinishRecord> finished;
    signIn<Map::FlickFinishRecord, void>(&Map::signInFlickFinish, finished);
    const std::size_t signedIn = valuesOf(finished, ViewId::PRIMARY).size();
    forgetRequests();
    // (300, 400): speed 500 towards the south-west in the engine's convention.
    ASSERT_EQ(call<Map::StartFlickRecord>(&Map::StartFlick, [](auto& r) {
                  r.m_Argument.HorizontalVelocity = 300;
                  r.m_Argument.VerticalVelocity = 400;
              }),
              RESULT);
    ASSERT_EQ(m_timers.running(), 1u);
    const std::vector<std::string> expected = {
        "SetMapViewScroll 216.87 500", "SetMapViewScroll 216.87 400", "SetMapViewScroll 216.87 300",
        "SetMapViewScroll 216.87 200", "SetMapViewScroll 216.87 100", "SetMapViewScroll 216.87 0",
        "SetMapViewScroll 0 0"};
    const std::size_t finishes[] = {0, 0, 0, 0, 1, 2};
    for (std::size_t step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        // The timer is armed again for every step but the last.
        ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 1; }));
        onMain([this] { m_timers.fire(); });
        ASSERT_TRUE(waitOnMain([&] { return moves(main(), {"SetMapViewScroll"}).size() == step + 2; }));
        EXPECT_EQ(valuesOf(finished, ViewId::PRIMARY).size(), signedIn + finishes[step]);
    }
    EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
    EXPECT_EQ(moves(main(), {"SetMapViewScroll"}), expected);
    // A stop without a flick still stops the scroll and tells the HMI.
    EXPECT_EQ(call<Map::StopFlickRecord>(&Map::StopFlick), RESULT);
    EXPECT_EQ(valuesOf(finished, ViewId::PRIMARY).size(), signedIn + 3);
}

// A slow flick still comes to rest (a fifth of its speed would be 0), one past the int range
// slows down as any other, and one without a finite speed is refused before it starts.
TEST_F(MapControllerTest, SlowFastAndNonFiniteFlicksEitherEndOrAreRefused) {
    bringUp();
    Probe<Map::FlickFinishRecord> finished;
    signIn<Map::FlickFinishRecord, void>(&Map::signInFlickFinish, finished);
    struct Case {
        double horizontal;
        int answer;
        std::size_t steps;  // timer expiries up to the stop of the scroll
    };
    const Case cases[] = {{3, RESULT, 4},
                          {1e10, RESULT, 6},
                          {std::numeric_limits<double>::infinity(), ERROR, 0},
                          {std::numeric_limits<double>::quiet_NaN(), ERROR, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontal);
        const std::size_t before = valuesOf(finished, ViewId::PRIMARY).size();
        forgetRequests();
        ASSERT_EQ(call<Map::StartFlickRecord>(&Map::StartFlick,
                                              [&](auto& r) {
                                                  r.m_Argument.HorizontalVelocity = c.horizontal;
                                                  r.m_Argument.VerticalVelocity = 0;
                                              }),
                  c.answer);
        for (std::size_t step = 1; step <= c.steps; ++step) {
            SCOPED_TRACE(step);
            ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 1; }));
            onMain([this] { m_timers.fire(); });
            ASSERT_TRUE(waitOnMain(
                [&] { return moves(main(), {"SetMapViewScroll"}).size() == step + 1; }));
        }
        EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
        const auto scrolls = moves(main(), {"SetMapViewScroll"});
        if (c.steps == 0) {
            EXPECT_TRUE(scrolls.empty());
            EXPECT_EQ(valuesOf(finished, ViewId::PRIMARY).size(), before);
        } else {
            ASSERT_FALSE(scrolls.empty());
            EXPECT_EQ(scrolls.back(), "SetMapViewScroll 0 0");
            EXPECT_EQ(valuesOf(finished, ViewId::PRIMARY).size(), before + 2);
        }
    }
}

// The main view keeps the guidance view broker it was first given; a later one, or none,
// changes nothing.
TEST_F(MapControllerTest, TheMainViewKeepsTheFirstGuidanceViewBrokerItIsGiven) {
    bringUp();
    onMain([this] {
        auto* primary = dynamic_cast<bl::mgr::map::BLMapCommandBroker*>(m_controller->broker(ViewId::PRIMARY));
        ASSERT_NE(primary, nullptr);
        bl::mgr::map::BLGuidanceViewCommandBroker* first = &m_controller->guidanceViewBroker();
        EXPECT_EQ(primary->guidanceViewBroker(), first);
        primary->setGuidanceViewBroker(nullptr);
        EXPECT_EQ(primary->guidanceViewBroker(), first);
    });
}

TEST_F(MapControllerTest, FlicksAndTiltsReachTheEngineServiceBeforeTheViewInstance) {
    control::setReply<pellium::mapviewer::Session>("CreateSession", nullptr);
    for (int i = 0; i < 8; ++i) control::scriptNoReply<pellium::mapviewer::Session>("CreateSession");
    bringUp(false);
    ASSERT_TRUE(control::waitForCall("mapviewer::Session", "CreateSession", 1,
                                     std::chrono::milliseconds(20000)));
    Probe<Map::FlickFinishRecord> finished;
    signIn<Map::FlickFinishRecord, void>(&Map::signInFlickFinish, finished);
    const std::size_t signedIn = valuesOf(finished, ViewId::PRIMARY).size();
    forgetRequests();
    EXPECT_EQ(call<Map::ChangeCameraTiltAngleRecord>(&Map::ChangeCameraTiltAngle,
                                                     [](auto& r) { r.m_Argument.TiltAngle = 30.0; }),
              RESULT);
    EXPECT_EQ(call<Map::StartFlickRecord>(&Map::StartFlick, [](auto& r) {
                  r.m_Argument.HorizontalVelocity = 300;
                  r.m_Argument.VerticalVelocity = 400;
              }),
              RESULT);
    EXPECT_EQ(call<Map::StopFlickRecord>(&Map::StopFlick), RESULT);
    EXPECT_EQ(valuesOf(finished, ViewId::PRIMARY).size(), signedIn + 1);
    const auto tilts = requests("SetCameraTiltAngle");
    ASSERT_FALSE(tilts.empty());
    EXPECT_EQ(tilts.back()[2], "30");
    std::vector<std::string> scrolls;
    for (const auto& args : requests("SetMapViewScroll")) scrolls.push_back(args[2] + " " + args[3]);
    EXPECT_EQ(scrolls, (std::vector<std::string>{"216.87 500", "0 0"}));
}

// -- Icons from files ---------------------------------------------------------------------------
