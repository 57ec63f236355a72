// The map controller against the stand-in engine's map viewer, on the main manager's agent as
// the main manager runs it: the views come up, every Map call is routed to the view it names
// and answered once, and each view publishes its scale, camera, representation and screen
// mode with its current value.

#include "map/BLMapController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/AutoPtr.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "map/BLMapAvoidAreas.h"
#include "map/BLMapCommandBroker.h"
#include "map/BLMapTouchInput.h"
#include "map/BLMapTracking.h"
#include "map/BLRenderWindow.h"
#include "map/MapSettingsRecords.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mw/NullNavMiddleware.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "lifecycle/FakeConfiguration.h"
#include "qztest/LogCapture.h"
#include "qztest/PlacingWindowManager.h"
#include "qztest/AttributeProbe.h"
#include "qztest/Agents.h"
#include "window/WindowManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
namespace MapInfos = navigation::MapInfos;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::map::BLMapCommandBroker;
using bl::mgr::map::BLMapController;
using bl::mgr::map::BLMapTracking;
using Map = navigation::Map;
using TimerMgr = qz::iface::mgr::system::timer::TimerMgr;
using ViewId = MapInfos::MapViewId;

const auto kTimeout = std::chrono::seconds(20);
const int RESULT = 1;
const int ERROR = 2;

template <class Record>
using Probe = qztest::AttributeProbe<Record>;

// The answers of the calls, by record.
std::map<const void*, int>& answers() {
    static std::map<const void*, int> map;
    return map;
}
template <class Record>
void recordAnswer(Record& record) {
    answers()[&record] = record.m_Status;
}

// A timer manager whose timers fire when the test says.
class ManualTimers : public TimerMgr {
public:
    void signIn(Registration<TimerRecord> registration) override { m_held.push_back(registration); }
    void signOut(TimerRecord* record) override {
        for (auto it = m_held.begin(); it != m_held.end(); ++it) {
            if (it->get() == record) {
                Registration<TimerRecord> r = *it;
                m_held.erase(it);
                r.close();
                return;
            }
        }
    }
    // Every running timer expires once.
    void fire() {
        const std::vector<Registration<TimerRecord>> held = m_held;
        for (const auto& r : held)
            if (r.get()) r.get()->push(qz::iface::mgr::system::timer::TimerStatus());
    }
    std::size_t running() const { return m_held.size(); }
    // The periods of the running timers in microseconds.
    std::vector<std::int64_t> periods() const {
        std::vector<std::int64_t> list;
        for (const auto& r : m_held)
            if (r.get()) list.push_back(r.get()->m_Argument.m_Period);
        return list;
    }

private:
    std::vector<Registration<TimerRecord>> m_held;
};

// Requests up to this journal entry are no longer looked at.
std::uint64_t& since() {
    static std::uint64_t sequence = 0;
    return sequence;
}
void forgetRequests() {
    const std::vector<control::Call> all = control::calls();
    since() = all.empty() ? 0 : all.back().sequence;
}

// The recorded engine requests of one operation, as their argument lists.
std::vector<std::vector<std::string>> requests(const char* operation) {
    std::vector<std::vector<std::string>> list;
    for (const control::Call& c : control::calls("mapviewer::MapViewerControl"))
        if (c.operation == operation && c.sequence > since()) list.push_back(c.arguments);
    return list;
}

class MapControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        since() = 0;
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        m_windows = qz_sdk_createWindowManager(nullptr);
        control::setAvailability<pellium::mapviewer::MapViewerControl>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::mapviewer::Session>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::location::Location>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::streetview::StreetView>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::poi::POISearch>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::guidanceviewer::GuidanceViewer>(control::Availability::AVAILABLE);
        BLMapCommandBroker::resetElementIds();
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        CInterfaceFactory::setWindowManager(
            CInterfaceFactory::Handle<qz::sdk::WindowManager>(m_windows, nullptr));
        m_main = m_agents.getAgent("BLMainManager", 60000, 1);
        ASSERT_TRUE(m_agents.startAgents());
        ASSERT_TRUE(m_agents.releaseAgents());
    }

    void create() {
        onMain([this] {
            m_controller.reset(new BLMapController(qz::core::ResourcesBinder(&m_model, m_main),
                                                   &m_factory, nullptr));
            m_controller->setTimerMgr(qz::comm::DynamicProxy<TimerMgr>(qz::comm::LocalProxy<TimerMgr>(
                m_main, qz::core::AutoPtr<TimerMgr>(&m_timers, nullptr))));
        });
    }

    // The controller with its views brought up to their first frame.
    void bringUp(bool expectViews = true) {
        if (!m_controller) create();
        onMain([this] { m_controller->onStart(); });
        if (!expectViews) return;
        ASSERT_TRUE(waitOnMain([this] {
            return main().viewerState() == 2 && three().viewerState() == 3 &&
                   main().scaleId() == 3;
        }));
    }

    void TearDown() override {
        if (m_controller) onMain([this] { m_controller->onStop(0); });
        m_agents.stop();
        m_controller.reset();
        CInterfaceFactory::setPelliumClient({});
        CInterfaceFactory::setWindowManager({});
        if (m_client != nullptr) m_client->release();
        if (m_windows != nullptr) m_windows->release();
        control::reset();
        answers().clear();
    }

    BLMapCommandBroker& main() {
        return static_cast<BLMapCommandBroker&>(*m_controller->broker(ViewId::PRIMARY));
    }
    BLMapCommandBroker& three() {
        return static_cast<BLMapCommandBroker&>(*m_controller->broker(ViewId::THREE));
    }

    void onMain(std::function<void()> function) { ASSERT_TRUE(qztest::runOnAgent(m_main, function)); }

    bool waitOnMain(std::function<bool()> condition) { return qztest::waitOnAgent(m_main, condition); }

    // Issues the call on the main agent; its record lives as long as the test.
    template <class Record>
    Record* issue(void (Map::*slot)(Map::Call<Record>), std::function<void(Record&)> fill = {}) {
        auto record = std::make_shared<Record>();
        m_records.push_back(record);
        record->m_Routine = &recordAnswer<Record>;
        if (fill) fill(*record);
        onMain([&] { (static_cast<Map&>(*m_controller).*slot)(Map::Call<Record>(record.get())); });
        return record.get();
    }

    // The call's answer once it came, -1 when none came in time.
    int answer(const void* record) {
        int status = -1;
        waitOnMain([&] {
            const auto it = answers().find(record);
            if (it == answers().end()) return false;
            status = it->second;
            return true;
        });
        return status;
    }

    template <class Record>
    int call(void (Map::*slot)(Map::Call<Record>), std::function<void(Record&)> fill = {}) {
        return answer(issue(slot, fill));
    }

    // SetMapCameraAndViewModes listing only the main view, in the mode given.
    int showMain(MapInfos::MapCameraMode mode) {
        return call<Map::SetMapCameraAndViewModesRecord>(&Map::SetMapCameraAndViewModes, [mode](auto& r) {
            MapInfos::ViewModeConfiguration entry;
            entry.mapViewId = ViewId::PRIMARY;
            entry.mapCameraMode = mode;
            entry.viewDimensions = {0, 0, 800, 480};
            entry.activeAreaDimensions = {0, 0, 800, 480};
            r.m_Argument.viewModeConfiguration.push_back(entry);
        });
    }

    template <class Record, class Attr>
    void signIn(void (Map::*slot)(Map::Registration<Record>), Probe<Record>& probe) {
        onMain([&] { (static_cast<Map&>(*m_controller).*slot)(probe.registration()); });
    }

    // The values of the probe pushed by one view.
    template <class Record>
    std::vector<typename Record::status_type> valuesOf(Probe<Record>& probe, ViewId view) {
        std::vector<typename Record::status_type> list;
        onMain([&] {
            for (const auto& v : probe.values())
                if (v.mapViewId == view) list.push_back(v);
        });
        return list;
    }

    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agents m_agents;
    qz::core::Agent m_main;
    CInterfaceFactory m_factory;
    ManualTimers m_timers;
    qz::sdk::PelliumClient* m_client = nullptr;
    qz::sdk::WindowManager* m_windows = nullptr;
    std::vector<std::shared_ptr<void>> m_records;
    std::unique_ptr<BLMapController> m_controller;
};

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
    // Not served: answered with a default result. Answered here: the version record is zero.
    EXPECT_EQ(call<Map::FreezeMapRecord>(&Map::FreezeMap), RESULT);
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

}  // namespace

// The number of values one view pushed; for conditions that already run on the agent.
template <class Record>
std::size_t countOf(qztest::AttributeProbe<Record>& probe, ViewId view) {
    std::size_t n = 0;
    for (const auto& v : probe.values())
        if (v.mapViewId == view) ++n;
    return n;
}

// -- Moving the map by hand -------------------------------------------------------------------

// The engine requests of the view that moved it, "Operation arg arg ..." without the handles
// and the ticket.
std::vector<std::string> moves(BLMapCommandBroker& view, std::vector<std::string> operations) {
    std::vector<std::string> list;
    const std::string instance = std::to_string(view.instanceHandle());
    for (const control::Call& c : control::calls("mapviewer::MapViewerControl")) {
        if (std::find(operations.begin(), operations.end(), c.operation) == operations.end()) continue;
        if (c.sequence <= since() || c.arguments.size() < 3 || c.arguments[1] != instance) continue;
        std::string line = c.operation;
        for (std::size_t i = 2; i + 1 < c.arguments.size(); ++i) line += " " + c.arguments[i];
        list.push_back(line);
    }
    return list;
}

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

TEST_F(MapControllerTest, HoldingAFingerStillScrollsFasterUntilItIsLifted) {
    bringUp();
    ASSERT_EQ(call<Map::ConfigureTouchRecord>(&Map::ConfigureTouch, [](auto& r) {
                  r.m_Argument.mapViewId = ViewId::PRIMARY;
                  r.m_Argument.touchActions = actions(false, false, false, true);
              }),
              RESULT);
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
    // At the centre only the camera is freed.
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

TEST_F(MapControllerTest, AFlickSlowsDownInFiveStepsAndFinishesOnce) {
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
    for (int i = 0; i < 6; ++i) onMain([this] { m_timers.fire(); });
    EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
    const std::vector<std::string> expected = {
        "SetMapViewScroll 216.87 500", "SetMapViewScroll 216.87 400", "SetMapViewScroll 216.87 300",
        "SetMapViewScroll 216.87 200", "SetMapViewScroll 216.87 100", "SetMapViewScroll 0 0"};
    EXPECT_EQ(moves(main(), {"SetMapViewScroll"}), expected);
    EXPECT_EQ(valuesOf(finished, ViewId::PRIMARY).size(), signedIn + 1);
    // A stop without a flick still stops the scroll and tells the HMI.
    EXPECT_EQ(call<Map::StopFlickRecord>(&Map::StopFlick), RESULT);
    EXPECT_EQ(valuesOf(finished, ViewId::PRIMARY).size(), signedIn + 2);
}

// -- Icons from files ---------------------------------------------------------------------------

class MapIconTest : public MapControllerTest {
protected:
    void SetUp() override {
        MapControllerTest::SetUp();
        namespace fs = std::filesystem;
        m_root = fs::temp_directory_path() / ("qz_map_icons_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "icons" / "sub");
        fs::create_directories(m_root / "outside");
        for (const char* name : {"icons/car.png", "icons/sub/pin.png", "icons/user_poi_id_01.png",
                                 "icons/user_poi_id_02.png", "icons/user_poi_id_04.png",
                                 "outside/secret.png"})
            std::ofstream(m_root / name) << "png";
        fs::create_symlink(m_root / "outside" / "secret.png", m_root / "icons" / "link.png");
        qz::base::config::Configuration::loadString("[IVI]\nicon_resource_path = " +
                                                    (m_root / "icons").string() + "\n");
    }
    void TearDown() override {
        MapControllerTest::TearDown();
        std::filesystem::remove_all(m_root);
    }
    std::filesystem::path m_root;
};

TEST_F(MapIconTest, OnlyIconFilesBelowTheIconFolderAreShown) {
    bringUp();
    const std::string icons = std::filesystem::canonical(m_root / "icons").string();
    const struct {
        const char* name;
        std::string path;
        int answer;
        std::string opened;
    } cases[] = {
        {"a name in the folder", "car.png", RESULT, icons + "/car.png"},
        {"an absolute path in a subfolder", icons + "/sub/pin.png", RESULT, icons + "/sub/pin.png"},
        {"a way back in that stays inside", "sub/../car.png", RESULT, icons + "/car.png"},
        {"out with ..", "../outside/secret.png", ERROR, ""},
        {"an absolute path outside", (m_root / "outside" / "secret.png").string(), ERROR, ""},
        {"a system file", "/etc/passwd", ERROR, ""},
        {"a link leading out", "link.png", ERROR, ""},
        {"a file that is not there", "none.png", ERROR, ""},
        {"the folder itself", icons, ERROR, ""},
        {"empty", "", ERROR, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRequests();
        EXPECT_EQ(call<Map::ShowIconWithPathRecord>(&Map::ShowIconWithPath, [&c](auto& r) {
                      r.m_Argument.MapViewId = ViewId::PRIMARY;
                      r.m_Argument.geoCoordinate = {48.1, 11.5};
                      r.m_Argument.path = c.path;
                  }),
                  c.answer);
        const auto created = requests("CreateIconsWithPath");
        if (c.opened.empty()) {
            EXPECT_TRUE(created.empty());
        } else {
            ASSERT_EQ(created.size(), 1u);
            EXPECT_EQ(created[0][3], c.opened);
        }
    }
    // Three icons shown, each its own element; hiding removes them all, a second time nothing.
    forgetRequests();
    EXPECT_EQ(call<Map::HideIconWithPathRecord>(&Map::HideIconWithPath), RESULT);
    const std::vector<std::vector<std::string>> destroyed = requests("DestroyElements");
    ASSERT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(destroyed[0][2], "5000000000000001");
    EXPECT_EQ(destroyed[2][2], "5000000000000003");
    EXPECT_EQ(call<Map::HideIconWithPathRecord>(&Map::HideIconWithPath), RESULT);
    EXPECT_EQ(requests("DestroyElements").size(), 3u);
}

TEST_F(MapIconTest, UserPoiIconsAreListedUpToTheFirstMissingNumber) {
    bringUp();
    Probe<Map::UserPoiIconsRecord> icons;
    signIn<Map::UserPoiIconsRecord, void>(&Map::signInUserPoiIcons, icons);
    EXPECT_EQ(call<Map::RequestUserPoiIconsRecord>(&Map::RequestUserPoiIcons), RESULT);
    std::vector<navigation::InfoTypes::Image> listed;
    onMain([&] { listed = icons.values().back().image; });
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, 0u);
    EXPECT_EQ(listed[1].id, 1u);
    EXPECT_EQ(std::filesystem::path(listed[1].imageFilePath).filename(), "user_poi_id_02.png");
    EXPECT_EQ(listed[1].transfer, navigation::InfoTypes::ImageTransfer::FILE);
}

// -- Locations, numbered icons, POI categories ---------------------------------------------------

// The engine requests of one operation on a view, without the two handles and the ticket.
std::vector<std::vector<std::string>> mainViewRequests(const char* operation,
                                                       const BLMapCommandBroker& view) {
    std::vector<std::vector<std::string>> list;
    for (const auto& args : requests(operation)) {
        if (args.size() < 2 || args[1] != std::to_string(view.instanceHandle())) continue;
        list.emplace_back(args.begin() + 2, args.end() - 1);
    }
    return list;
}

class MapLocationTest : public MapControllerTest {
protected:
    using Coordinates = std::vector<navigation::InfoTypes::GeoCoordinateDegree>;

    int showA(const Coordinates& coordinates, int startOffset, int selected, bool numbered = true,
              int scale = -1) {
        return call<Map::ShowLocationsInMapARecord>(&Map::ShowLocationsInMapA, [&](auto& r) {
            r.m_Argument.mapViewId = ViewId::PRIMARY;
            r.m_Argument.geoCoordinates = coordinates;
            r.m_Argument.mapIconInfo.showNumberedIcons = numbered;
            r.m_Argument.mapIconInfo.startOffset = static_cast<std::uint8_t>(startOffset);
            r.m_Argument.mapIconInfo.selectedIndex = static_cast<std::int16_t>(selected);
            r.m_Argument.mapScale = scale;
            r.m_Argument.mapScaleValid = scale >= 0;
        });
    }
    int showB(MapInfos::LocationInputType type, std::uint32_t startOffset, std::uint32_t range,
              std::uint32_t selected, ViewId view = ViewId::PRIMARY, int scale = -1) {
        return call<Map::ShowLocationsInMapBRecord>(&Map::ShowLocationsInMapB, [&](auto& r) {
            r.m_Argument.mapViewId = view;
            r.m_Argument.visibleListInfo.startOffset = startOffset;
            r.m_Argument.visibleListInfo.range = range;
            r.m_Argument.visibleListInfo.selectedIndex = selected;
            r.m_Argument.locationInputType = type;
            r.m_Argument.mapScale = scale;
            r.m_Argument.mapScaleValid = scale >= 0;
        });
    }
    // Labels, orders and types of the numbered icons drawn on the main view.
    std::vector<std::string> numberedIcons() {
        std::vector<std::string> list;
        for (const auto& args : mainViewRequests("CreateIconsWithText", main()))
            list.push_back(args[4] + " " + args[2] + " " + args[3]);
        return list;
    }
    // Every list index below 50 holds a place; the sources count what they were asked.
    void giveSources() {
        onMain([this] {
            BLMapCommandBroker::LocationSources sources;
            auto place = [this](std::uint32_t index, double& latitude, double& longitude) {
                ++m_asked;
                if (index >= 50) return false;
                latitude = 48.0 + index / 100.0;
                longitude = 11.0;
                return true;
            };
            sources.address = sources.poi = sources.fts = sources.motorway = place;
            sources.requestMapIcons = [this](std::int32_t storage, std::int32_t, std::uint32_t count,
                                             std::int32_t) {
                m_iconRequests.push_back(std::to_string(storage) + ":" + std::to_string(count));
            };
            m_controller->setLocationSources(sources);
        });
    }
    std::uint32_t m_asked = 0;
    std::vector<std::string> m_iconRequests;
};

TEST(MapNumberedIcons, TheIconTypeFollowsTheLabelLengthTheHighlightAndTheLight) {
    const struct {
        std::size_t length;
        bool highlighted;
        int light;
        int type;
    } cases[] = {
        {1, false, 0, 61}, {2, false, 0, 63}, {3, false, 0, 65}, {4, false, 0, 61},
        {1, false, 1, 62}, {2, false, 1, 64}, {3, false, 1, 66}, {4, false, 1, 61},
        {1, true, 0, 71},  {2, true, 0, 73},  {3, true, 0, 75},  {5, true, 0, 71},
        {1, true, 1, 72},  {2, true, 1, 74},  {3, true, 1, 76},  {4, true, 1, 71},
        {2, false, 7, 63},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BLMapCommandBroker::numberedIconType(c.length, c.highlighted, c.light), c.type)
            << c.length << " " << c.highlighted << " " << c.light;
    }
}

TEST_F(MapLocationTest, LocationsAreFramedAndNumberedWithTheSelectedOneOnTop) {
    bringUp();
    const Coordinates three = {{48.1, 11.5}, {48.2, 11.6}, {48.3, 11.7}};
    forgetRequests();
    // Labels 5, 6, 7: the highest first, the selected 6 last and highlighted.
    ASSERT_EQ(showA(three, 5, 6), RESULT);
    EXPECT_EQ(numberedIcons(), (std::vector<std::string>{"7 0 61", "5 1 61", "6 2 71"}));
    const auto fits = mainViewRequests("FitMapViewToContent", main());
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0][0], "10,10,790,470");
    EXPECT_EQ(fits[0][1], "3");
    EXPECT_TRUE(mainViewRequests("SetCameraPosition", main()).empty());
    onMain([this] { EXPECT_EQ(main().locationIconCount(), 3u); });

    // One place with a scale: the camera goes there and takes the scale of 2 km; the icons
    // drawn before are removed first.
    forgetRequests();
    ASSERT_EQ(showA({{48.5, 11.1}}, 1, 0, true, 2000), RESULT);
    const auto removed = mainViewRequests("DestroyElements", main());
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(removed[0][0], "1000000000000001");
    EXPECT_EQ(mainViewRequests("SetCameraPosition", main()),
              (std::vector<std::vector<std::string>>{{"48.5", "11.1"}}));
    EXPECT_EQ(mainViewRequests("SetMapViewScale", main()),
              (std::vector<std::vector<std::string>>{{"6"}}));
    EXPECT_EQ(numberedIcons(), (std::vector<std::string>{"1 0 61"}));

    // A start offset of 0 and a selection outside the labels show no icons.
    for (const auto& c : {std::make_pair(0, 0), std::make_pair(5, 9)}) {
        forgetRequests();
        ASSERT_EQ(showA(three, c.first, c.second), RESULT);
        EXPECT_TRUE(numberedIcons().empty());
    }
    onMain([this] { EXPECT_EQ(main().locationIconCount(), 0u); });
    // A view that does not exist refuses.
    EXPECT_EQ(call<Map::ShowLocationsInMapARecord>(&Map::ShowLocationsInMapA, [](auto& r) {
                  r.m_Argument.mapViewId = ViewId::FOUR;
              }),
              ERROR);
}

TEST_F(MapLocationTest, ANightThatComesRedrawsTheNumberedIconsOnceInItsColours) {
    qz::base::config::Configuration::loadString(
        "[IVI]\nmap_style_main_day = day.style\nmap_style_main_night = night.style\n");
    FakeConfiguration configuration;
    create();
    onMain([&] { m_controller->setConfigurationProvider(&configuration); });
    bringUp();
    giveSources();
    // Two windows of numbered icons and three motorway icons.
    ASSERT_EQ(showA({{48.1, 11.5}, {48.2, 11.6}}, 1, 2), RESULT);
    ASSERT_EQ(showB(MapInfos::LocationInputType::ADDRESS, 0, 2, 1), RESULT);
    ASSERT_EQ(showB(MapInfos::LocationInputType::MOTORWAY_IC, 3, 3, 0), RESULT);
    forgetRequests();
    // The HMI's light mode night: the view's theme and sun change, and once the engine took
    // the sun the numbered icons are drawn again in place of the old ones.
    onMain([&] { configuration.setLightMode(1); });
    ASSERT_TRUE(waitOnMain([this] { return numberedIcons().size() == 4; }));
    EXPECT_EQ(numberedIcons(), (std::vector<std::string>{"1 0 62", "2 1 72", "0 0 62", "1 1 72"}));
    const auto drawn = mainViewRequests("CreateIconsWithText", main());
    EXPECT_EQ(drawn[0][6], "0,0,0,255");
    EXPECT_EQ(drawn[0][7], "255,255,255,255");
    const auto removed = mainViewRequests("DestroyElements", main());
    ASSERT_EQ(removed.size(), 4u);
    for (const auto& ids : removed) EXPECT_EQ(ids[0].substr(0, 1), "1") << "a numbered icon";
    EXPECT_TRUE(mainViewRequests("CreateIcons", main()).empty());
    onMain([this] {
        EXPECT_EQ(main().lightMode(), 1);
        EXPECT_EQ(main().locationIconCount(), 7u);
        EXPECT_EQ(m_controller->settings().mapSettings.mapLightMode, 2);
        // The third view has no icons and draws none.
        EXPECT_EQ(three().locationIconCount(), 0u);
    });
    onMain([&] {
        configuration.deregisterObserver(m_controller.get());
        m_controller->setConfigurationProvider(nullptr);
    });
}

TEST_F(MapLocationTest, AListWindowTakesItsPlacesFromTheControllerThatKeepsTheList) {
    bringUp();
    giveSources();
    using Type = MapInfos::LocationInputType;
    // Indexes 48..52: two beyond the list give nothing; labels follow the shortened list.
    forgetRequests();
    // The selection is a position in the places found; here no label is that number.
    ASSERT_EQ(showB(Type::POI, 48, 5, 1), RESULT);
    EXPECT_EQ(numberedIcons(), (std::vector<std::string>{"49 0 63", "48 1 63"}));
    // Icons of a second window stay with the first.
    ASSERT_EQ(showB(Type::ADDRESS, 0, 2, 1), RESULT);
    onMain([this] { EXPECT_EQ(main().locationIconCount(), 4u); });
    // A window at offset 0 neither moves nor fits the view.
    EXPECT_TRUE(mainViewRequests("SetCameraPosition", main()).empty());
    EXPECT_EQ(mainViewRequests("FitMapViewToContent", main()).size(), 0u);

    // Motorway interchanges: plain icons of type 111, the selected position last.
    forgetRequests();
    ASSERT_EQ(showB(Type::MOTORWAY_IC, 3, 3, 0), RESULT);
    const auto motorway = mainViewRequests("CreateIcons", main());
    ASSERT_EQ(motorway.size(), 3u);
    EXPECT_EQ(motorway[0][1], "48.04,11");
    EXPECT_EQ(motorway[2][1], "48.03,11");
    EXPECT_EQ(motorway[2][3], "111");
    EXPECT_EQ(motorway[2][0].substr(0, 1), "2");

    const struct {
        const char* name;
        Type type;
        std::uint32_t offset, range, selected;
        ViewId view;
        int answer;
    } refused[] = {
        {"spoken addresses have no list here", Type::SDS_ADDRESS, 1, 3, 0, ViewId::PRIMARY, ERROR},
        {"a selection past the places found", Type::FTS, 1, 3, 3, ViewId::PRIMARY, ERROR},
        {"a window beyond the list", Type::FTS, 60, 3, 0, ViewId::PRIMARY, ERROR},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        forgetRequests();
        EXPECT_EQ(showB(c.type, c.offset, c.range, c.selected, c.view), c.answer);
        EXPECT_TRUE(requests("CreateIconsWithText").empty());
    }
    // A range of 0 removes every location icon.
    forgetRequests();
    ASSERT_EQ(showB(Type::POI, 0, 0, 0), RESULT);
    EXPECT_EQ(mainViewRequests("DestroyElements", main()).size(), 7u);
    onMain([this] { EXPECT_EQ(main().locationIconCount(), 0u); });
    // A huge window from a peer asks the list a bounded number of times.
    onMain([this] { m_asked = 0; });
    ASSERT_EQ(showB(Type::FTS, 1, 4294967294u, 0), RESULT);
    onMain([this] { EXPECT_EQ(m_asked, 200u); });
}

TEST(MapPoiCategories, HmiCategoriesStandForTheEngineCategoriesOfTheirTable) {
    using List = std::map<std::uint16_t, std::uint8_t>;
    EXPECT_EQ(BLMapCommandBroker::poiViewList({201}, true), (List{{0, 1}, {1011, 1}}));
    EXPECT_EQ(BLMapCommandBroker::poiViewList({201}, false), (List{{0, 1}, {1012, 1}}));
    EXPECT_EQ(BLMapCommandBroker::poiViewList({}, true), List{});
    EXPECT_EQ(BLMapCommandBroker::poiViewList({1179}, true), List{});
    EXPECT_EQ(BLMapCommandBroker::poiViewList({1179}, false), (List{{0, 1}, {1179, 1}}));
    // Repeated and unknown ids add nothing.
    EXPECT_EQ(BLMapCommandBroker::poiViewList({5, 6, 5, 999}, false).size(), 4u + 7u + 1u);
    EXPECT_EQ(BLMapCommandBroker::poiViewList({3}, true).size(), 19u);
    EXPECT_EQ(BLMapCommandBroker::poiViewList({203}, false).count(1180), 1u);
}

TEST_F(MapLocationTest, ThePoiCategoriesReachEveryViewAndTheMainViewTellsTheHmi) {
    qz::base::config::Configuration::loadString(
        "[IVI]\nnavi_country_location = 42\n"
        "MAP_POI_CAT_TO_STD_CAT_TABLE = RESTAURANT;7\n"
        "map_poi_cat_to_std_cat_table += PARKING _LOT ; 12\n"
        "map_poi_cat_to_std_cat_table += PARKING_LOT;13\n"
        "map_poi_cat_to_std_cat_table += FAST_FOOD\n");
    FakeConfiguration configuration("eng", "GBR");
    create();
    onMain([&] { m_controller->setConfigurationProvider(&configuration); });
    bringUp();
    // The six standard categories with the table's ids; blanks do not count, the first entry of
    // a name wins, a name missing gets 0.
    Probe<Map::MapDynamicIconSettingsRecord> dynamic;
    signIn<Map::MapDynamicIconSettingsRecord, void>(&Map::signInMapDynamicIconSettings, dynamic);
    auto ids = [&dynamic] {
        std::vector<std::uint32_t> list;
        const auto values = dynamic.values();
        for (const auto& info : values.back().mapDynamicIconSettings.poiCategoryInfoList)
            list.push_back(info.poiCategoryId);
        return list;
    };
    std::size_t heard = 0;
    onMain([&] {
        heard = dynamic.values().size();
        ASSERT_GE(heard, 2u);  // one value of each view at the sign-in
        EXPECT_EQ(ids(), (std::vector<std::uint32_t>{7, 0, 0, 0, 0, 12}));
        configuration.notifyObservers(bl::mgr::CONFIGURATION_PROPERTY_LOCALE);
        // Every view tells the HMI again at a change of the language.
        EXPECT_EQ(dynamic.values().size(), heard + 2);
        configuration.deregisterObserver(m_controller.get());
        m_controller->setConfigurationProvider(nullptr);
    });
    // The engine's categories of the standard ones (5 always, shown; the table's 0, 7 and 12
    // hidden) come with the view and join every POI view list sent after them.
    ASSERT_TRUE(waitOnMain([this] {
        return main().pendingStandardCategoryAnswers() == 0 &&
               three().pendingStandardCategoryAnswers() == 0;
    }));
    std::size_t asked = 0;
    for (const control::Call& c : control::calls("poi::POISearch"))
        if (c.operation == "GetPoiCategoryIdsByStandardId") ++asked;
    EXPECT_EQ(asked, 8u);  // four by each view
    onMain([this] { m_controller->settings().poiCategoryIds.clear(); });
    Probe<Map::MapIconSettingsRecord> settings;
    signIn<Map::MapIconSettingsRecord, void>(&Map::signInMapIconSettings, settings);
    forgetRequests();
    ASSERT_EQ(call<Map::AddPOICategroyIdRecord>(&Map::AddPOICategroyId, [](auto& r) {
                  r.m_Argument.MapViewId = ViewId::THREE;
                  r.m_Argument.CategroyId = MapInfos::PoiCategory::PARKING_LOT;
              }),
              RESULT);
    // The addressed view sends the list; only the main view publishes, here nothing.
    EXPECT_EQ(requests("SetPoiViewList").size(), 1u);
    EXPECT_EQ(mainViewRequests("SetPoiViewList", three()),
              (std::vector<std::vector<std::string>>{{"0:1 1011:1 7309:1 7311:1 7315:0 7369:0"}}));
    std::size_t seen = 0;
    onMain([&] { seen = settings.values().size(); });
    ASSERT_EQ(call<Map::DeletePOICategroyIdRecord>(&Map::DeletePOICategroyId, [](auto& r) {
                  r.m_Argument.MapViewId = ViewId::PRIMARY;
                  r.m_Argument.CategroyId = MapInfos::PoiCategory::PARKING_LOT;
              }),
              RESULT);
    EXPECT_EQ(mainViewRequests("SetPoiViewList", main()),
              (std::vector<std::vector<std::string>>{{"7309:1 7311:1 7315:0 7369:0"}}));
    onMain([&] {
        ASSERT_EQ(settings.values().size(), seen + 1);
        EXPECT_TRUE(settings.values().back().mapIconSettings.enabledMapPOICategories.empty());
    });
}

// -- Services for other controllers --------------------------------------------------------------

TEST_F(MapLocationTest, OtherControllersIconsReachEveryViewByTheirOwnIds) {
    bringUp();
    giveSources();
    forgetRequests();
    const struct {
        int type;
        bool favourite;
        const char* group;
    } cases[] = {{2, false, "10"}, {3, false, "9"}, {0, false, "1"}, {4, true, "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        forgetRequests();
        onMain([&] {
            if (c.favourite) m_controller->showFavoriteIcon(48.1, 11.5, 0.0, 0xABCD, c.type);
            else m_controller->showIcon(48.1, 11.5, 0.0, 0xABCD, c.type);
        });
        const auto drawn = requests("CreateIcons");
        ASSERT_EQ(drawn.size(), 2u);  // the main and the third view
        EXPECT_EQ(drawn[0][2], "000000000000abcd");
        EXPECT_EQ(drawn[0][4], c.group);
        EXPECT_EQ(drawn[0][5], std::to_string(c.type));
    }
    forgetRequests();
    onMain([this] {
        m_controller->removeIcon(0xABCD);
        m_controller->removeFavoriteIcon(0xABCD);
    });
    EXPECT_EQ(requests("DestroyElements").size(), 4u);
    // The first view shown asks the address book for its icons, once in the process.
    EXPECT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    EXPECT_EQ(showMain(MapInfos::MapCameraMode::FREE), RESULT);
    onMain([this] { EXPECT_EQ(m_iconRequests, (std::vector<std::string>{"1:200", "4:1", "2:1"})); });
}

TEST_F(MapLocationTest, WithTheClusterViewOtherControllersIconsReachItToo) {
    qz::base::config::Configuration::loadString("[main]\nuse_cluster = true\n");
    bringUp();
    ASSERT_TRUE(waitOnMain([this] {
        auto* cluster = m_controller->broker(ViewId::FOUR);
        return cluster != nullptr && static_cast<BLMapCommandBroker*>(cluster)->viewerState() == 2;
    }));
    forgetRequests();
    onMain([this] { m_controller->showIcon(48.1, 11.5, 0.0, 7, 2); });
    EXPECT_EQ(requests("CreateIcons").size(), 3u);
    // The test fence is the main view's alone.
    onMain([this] {
        m_controller->setVehicleSource([](double& lat, double& lon, double&) {
            lat = 48.0;
            lon = 11.0;
            return true;
        });
        m_controller->testGeoFence(true);
    });
    EXPECT_EQ(requests("CreateCircle").size(), 1u);
    EXPECT_EQ(mainViewRequests("CreateCircle", main()).size(), 1u);
}

TEST_F(MapLocationTest, TheIlluminationSwitchTrafficLightsAndVicsLayersReachTheViews) {
    qz::base::config::Configuration::loadString(
        "[IVI]\nmap_style_main_day = day.style\nmap_style_main_night = night.style\n");
    bringUp();
    // Automatic light: the switch at night brings the night theme, by day the day theme.
    for (const auto& step : {std::make_pair(0, "night.style"), std::make_pair(1, "day.style")}) {
        forgetRequests();
        onMain([&] { m_controller->SetIllumiSwitch(step.first); });
        const auto themes = mainViewRequests("SetMapViewThemeUrl", main());
        ASSERT_EQ(themes.size(), 1u);
        EXPECT_EQ(themes[0][0], step.second);
        onMain([&] { EXPECT_EQ(main().mapSetting(46), step.first); });
    }
    // A fixed light does not follow the switch.
    onMain([this] { m_controller->settings().mapSettings.mapLightMode = 1; });
    forgetRequests();
    onMain([this] { m_controller->SetIllumiSwitch(0); });
    EXPECT_TRUE(requests("SetMapViewThemeUrl").empty());

    const struct {
        int mode;
        int onRoute, all;
    } lights[] = {{0, 1, 1}, {1, 1, 0}, {2, 0, 0}, {7, 0, 0}};
    for (const auto& l : lights) {
        onMain([&] {
            m_controller->setTrafficLightSettings(l.mode);
            for (BLMapCommandBroker* view : {&main(), &three()}) {
                EXPECT_EQ(view->mapSetting(4103), l.onRoute) << l.mode;
                EXPECT_EQ(view->mapSetting(4104), l.all) << l.mode;
            }
        });
    }
    forgetRequests();
    onMain([this] {
        m_controller->setVicsSettings({{4106, 1}, {44, 0}});
        EXPECT_EQ(main().mapSetting(4106), 1);
        EXPECT_EQ(three().mapSetting(44), 0);
    });
    EXPECT_EQ(requests("SetMapViewSettingList").size(), 2u);
}

// -- Geo fence ------------------------------------------------------------------------------------

TEST(MapGeoFence, MetresBecomeLongitudeUnitsThatWidenTowardThePoles) {
    const std::int32_t max = 2147483647;
    const std::int32_t lat60 = static_cast<std::int32_t>(60.0 / 180.0 * 2147483648.0);
    EXPECT_EQ(BLMapCommandBroker::metersToLongitudeUnits(1000.0, 0), 107374);
    EXPECT_NEAR(BLMapCommandBroker::metersToLongitudeUnits(1000.0, lat60), 214748, 1);
    EXPECT_EQ(BLMapCommandBroker::metersToLongitudeUnits(1000.0, 1 << 30), max);
    EXPECT_EQ(BLMapCommandBroker::metersToLongitudeUnits(1000.0, -(1 << 30)), max);
    EXPECT_EQ(BLMapCommandBroker::metersToLongitudeUnits(1e12, 0), max);
}

TEST_F(MapLocationTest, AGeoFenceIsDrawnOnlyInItsModeAndReplacesTheLastOne) {
    bringUp();
    auto fence = [this](double lat, double lon, std::uint32_t radius, bool corner2,
                        MapInfos::GeoFenceType type) {
        return call<Map::ShowGeoFenceInMapRecord>(&Map::ShowGeoFenceInMap, [&](auto& r) {
            r.m_Argument.mapViewId = ViewId::PRIMARY;
            r.m_Argument.geoFence.geoCoordinate1 = {lat, lon};
            r.m_Argument.geoFence.geoCoordinate2 = {lat - 0.01, lon + 0.02};
            r.m_Argument.geoFence.geoCoordinate2Valid = corner2;
            r.m_Argument.geoFence.radius = radius;
            r.m_Argument.geoFence.radiusValid = radius != 0;
            r.m_Argument.geoFence.geoFenceType = type;
        });
    };
    using Type = MapInfos::GeoFenceType;
    forgetRequests();
    EXPECT_EQ(fence(0, 10, 1000, false, Type::INCLUSION), ERROR);
    EXPECT_TRUE(requests("CreateCircle").empty());
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::GEO_FENCE), RESULT);

    // A circle at the equator, framed by its square.
    forgetRequests();
    ASSERT_EQ(fence(0, 10, 1000, false, Type::INCLUSION), RESULT);
    EXPECT_EQ(mainViewRequests("CreateCircle", main()),
              (std::vector<std::vector<std::string>>{{"1004000000000001", "0,10", "1000", "0", "4", "1"}}));
    ASSERT_EQ(mainViewRequests("FitMapViewToContent", main()).size(), 1u);
    // Both shapes given: the rectangle wins; the circle goes first.
    forgetRequests();
    ASSERT_EQ(fence(48.0, 11.0, 500, true, Type::EXCLUSION), RESULT);
    EXPECT_EQ(mainViewRequests("DestroyElements", main()),
              (std::vector<std::vector<std::string>>{{"1004000000000001"}}));
    const auto rectangle = mainViewRequests("CreatePolygon", main());
    ASSERT_EQ(rectangle.size(), 1u);
    EXPECT_EQ(rectangle[0], (std::vector<std::string>{"1003000000000001", "0", "4", "0", "48,11",
                                                      "48,11.02", "47.99,11.02", "47.99,11"}));
    // Neither shape: the last fence goes, nothing is drawn, the call succeeds.
    forgetRequests();
    ASSERT_EQ(fence(48.0, 11.0, 0, false, Type::INCLUSION), RESULT);
    EXPECT_EQ(mainViewRequests("DestroyElements", main()).size(), 1u);
    EXPECT_TRUE(requests("CreatePolygon").empty());
    // Leaving for the vehicle takes a fence along.
    ASSERT_EQ(fence(48.0, 11.0, 300, false, Type::INCLUSION), RESULT);
    forgetRequests();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    EXPECT_EQ(mainViewRequests("DestroyElements", main()).size(), 1u);
    onMain([this] { EXPECT_EQ(main().geoFenceElementCount(), 0u); });
}

TEST_F(MapLocationTest, TheTestFenceLiesAroundTheVehicleWithAFixedId) {
    bringUp();
    onMain([this] {
        m_controller->setVehicleSource([](double& lat, double& lon, double& heading) {
            lat = 0.0;
            lon = 10.0;
            heading = 0.0;
            return true;
        });
    });
    forgetRequests();
    onMain([this] { m_controller->testGeoFence(false); });
    const auto rectangle = mainViewRequests("CreatePolygon", main());
    ASSERT_EQ(rectangle.size(), 1u);
    EXPECT_EQ(rectangle[0][0], "100500000000007b");
    EXPECT_EQ(rectangle[0][4], "0,10");
    EXPECT_EQ(rectangle[0][6], "-0.00899998,10.0135");
    forgetRequests();
    onMain([this] { m_controller->testGeoFence(true); });
    EXPECT_EQ(mainViewRequests("DestroyElements", main()),
              (std::vector<std::vector<std::string>>{{"100500000000007b"}}));
    EXPECT_EQ(mainViewRequests("CreateCircle", main())[0][2], "800");
}

// -- Picking ------------------------------------------------------------------------------------

TEST_F(MapControllerTest, APickWritesItsAirDistancesInTheConfiguredUnitSystem) {
    FakeConfiguration configuration;
    configuration.setDistanceUnitSystem(1);
    create();
    onMain([&] { m_controller->setConfigurationProvider(&configuration); });
    bringUp();
    // The vehicle stands about a kilometre south of the view's centre.
    onMain([&] {
        m_controller->setVehicleSource([](double& latitude, double& longitude, double& heading) {
            latitude = 48.128171;
            longitude = 11.576124;
            heading = 0;
            return true;
        });
    });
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

TEST_F(MapControllerTest, APickGivesTheElementsUnderThePointWithTheirDetails) {
    bringUp();
    // The vehicle stands about a kilometre south of the view's centre.
    double vehicleLatitude = 48.128171;
    onMain([&] {
        m_controller->setVehicleSource([&vehicleLatitude](double& latitude, double& longitude,
                                                          double& heading) {
            latitude = vehicleLatitude;
            longitude = 11.576124;
            heading = 0;
            return true;
        });
    });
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
    using Type = MapInfos::PickingResultElementType;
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
    vehicleLatitude = 48.119188;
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
        EXPECT_EQ(list[i].elementType, MapInfos::PickingResultElementType::POI);
        EXPECT_EQ(list[i].geoCoordinate.latitude, 10.0 + i);
        EXPECT_FALSE(list[i].titleValid);
    }
    EXPECT_EQ(list[19].geoCoordinate.latitude, 40.0);
    EXPECT_EQ(list[20].geoCoordinate.latitude, 41.0);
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
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    ASSERT_EQ(call<Map::SetMapRepresentationRecord>(&Map::SetMapRepresentation, [](auto& r) {
                  r.m_Argument.mapRepresentation.mapOrientation = MapInfos::MapOrientation::HEAD_UP;
                  r.m_Argument.mapRepresentation.mapPitch = MapInfos::MapPitch::_2D;
              }),
              RESULT);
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

namespace {

// Alternatives by index for HighlightRoute; everything else refused.
class FakeRouteController : public bl::mgr::route::IBLRouteController {
public:
    void registerRouteCtrlClient(bl::mgr::route::IRouteCtrlClient*) override {}
    void deregisterRouteCtrlClient(bl::mgr::route::IRouteCtrlClient*) override {}
    void updateCurrentDestinationIndex(std::uint32_t, bool) override {}
    const bl::mgr::route::IRouteCtrlClient::RouteContainerPtr& getCurrentRoute() override {
        return m_none;
    }
    int getCalculatedRoute(bl::mgr::common::BLRoute& route) override {
        route = calculated;
        return calculated.getNumberOfWaypoints() > 0 ? 1 : 0;
    }
    bool calculateAlternativeRoutes(std::int32_t kind) override {
        kinds.push_back(kind);
        return true;
    }
    bl::mgr::route::IRouteCtrlClient::RouteContainerPtr getAlternativeRoute(std::uint32_t index) override {
        const auto it = alternatives.find(index);
        return it == alternatives.end() ? nullptr : it->second;
    }
    bool activateHighlightedRoute(std::uint32_t index) override {
        activated.push_back(index);
        return alternatives.count(index) != 0;
    }
    void setHighlightedRouteIndex(std::uint32_t index) override { highlighted.push_back(index); }
    void resetHighlightedRouteIndex() override { ++resets; }
    void calculatePendingRoute() override {}
    bool startRouteCalculationFromCurrentPosition() override { return false; }
    void skipNextWaypoint() override {}
    void insertWaypointAndCalculate(std::uint32_t, const bl::mgr::common::BLLocation&) override {}
    void addRouteTollAlternativeState(std::uint32_t) override {}
    void deleteTollData(std::uint32_t) override {}
    void setMultiRouteTollPending(bool) override {}
    void setSimpleRouteTollPending(bool) override {}
    void setVehiclePositionInformation(
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition>&) override {}
    void onSetAvoidAreaInfoFromMap(const std::vector<std::uint32_t>& ids) override {
        mapBlockages.push_back(ids);
    }

    std::map<std::uint32_t, bl::mgr::route::IRouteCtrlClient::RouteContainerPtr> alternatives;
    std::vector<std::int32_t> kinds;
    std::vector<std::uint32_t> highlighted, activated;
    int resets = 0;
    // The adopted route's waypoints.
    bl::mgr::common::BLRoute calculated;
    // Each list of the map's avoid-area blockages handed over.
    std::vector<std::vector<std::uint32_t>> mapBlockages;

private:
    bl::mgr::route::IRouteCtrlClient::RouteContainerPtr m_none;
};

std::shared_ptr<bl::mgr::common::BLRouteContainer> makeRoute(std::uint8_t handle, std::int32_t type) {
    auto route = std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, handle);
    route->routeType = type;
    return route;
}

}  // namespace

class MapRouteDisplayTest : public MapControllerTest {
protected:
    // The main view's route requests since the last look, as "Op args..." lines.
    std::vector<std::string> mainRouteRequests() {
        std::vector<std::string> lines;
        std::string session, instance;
        onMain([&] {
            session = std::to_string(main().sessionHandle());
            instance = std::to_string(main().instanceHandle());
        });
        for (const control::Call& c : control::calls("mapviewer::MapViewerControl")) {
            if (c.sequence <= since() || c.arguments.size() < 2 || c.arguments[0] != session ||
                c.arguments[1] != instance)
                continue;
            if (c.operation != "DisplayRouteEx" && c.operation != "HideRoute" &&
                c.operation != "FitMapViewToContent")
                continue;
            std::string line = c.operation;
            // Without the handles and the caller token.
            for (std::size_t i = 2; i + 1 < c.arguments.size(); ++i) line += " " + c.arguments[i];
            lines.push_back(line);
        }
        forgetRequests();
        return lines;
    }
    FakeRouteController m_routes;
};

TEST_F(MapRouteDisplayTest, RoutesAreDrawnHiddenAndFittedByCameraModeAndSource) {
    bringUp();
    onMain([this] { m_controller->setRouteController(&m_routes); });
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    forgetRequests();
    const auto first = makeRoute(1, 1), second = makeRoute(2, 1), alternative = makeRoute(3, 2);
    alternative->setPosition = 1;
    alternative->routeCriterion = 1;
    // The overview rectangle, no positions, flags 0 and 1, the routes, no elements.
    auto fit = [](const char* routes) {
        return std::string("FitMapViewToContent 484,0,1747,584 0 0 1 routes=") + routes + " 0";
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    const std::vector<Step> steps = {
        {"a calculated route while following the car is not drawn",
         [&] { onMain([&] { m_controller->newRouteAvailable(first); }); }, {}},
        {"the guided route is drawn without a fit",
         [&] { onMain([&] { m_controller->guidedRouteChanged(first); }); }, {"DisplayRouteEx 1 0"}},
        {"the overview frames every displayed route",
         [&] { ASSERT_EQ(showMain(MapInfos::MapCameraMode::ROUTE_OVERVIEW), RESULT); },
         {fit("1")}},
        {"a second normal route replaces the first",
         [&] { onMain([&] { m_controller->newRouteAvailable(second); }); },
         {"HideRoute 1", "DisplayRouteEx 2 0", fit("2")}},
        {"an alternative is added beside it in its criterion's style",
         [&] { onMain([&] { m_controller->newRouteAvailable(alternative); }); },
         {"DisplayRouteEx 3 4", fit("2,3")}},
        {"the same route again draws nothing new",
         [&] { onMain([&] { m_controller->newRouteAvailable(alternative); }); }, {fit("2,3")}},
        {"the overview without alternatives keeps only the normal route",
         [&] {
             ASSERT_EQ(call<Map::ShowRouteOverviewRecord>(&Map::ShowRouteOverview, [](auto& r) {
                           r.m_Argument.mapViewId = ViewId::PRIMARY;
                           r.m_Argument.showAlternatives = MapInfos::ShowAlternatives::NONE;
                       }),
                       RESULT);
         },
         {"HideRoute 2", "HideRoute 3", "DisplayRouteEx 2 0", fit("2")}},
        {"a removed route is hidden",
         [&] { onMain([&] { m_controller->removeRoute(second); }); }, {"HideRoute 2"}},
        {"back to following the car only the guided route remains, fitted",
         [&] { ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT); },
         {"DisplayRouteEx 1 0", fit("1")}},
        {"guidance ended in that mode hides it",
         [&] { onMain([&] { m_controller->guidedRouteChanged(nullptr); }); }, {"HideRoute 1"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(mainRouteRequests(), step.expected);
    }
}

TEST_F(MapRouteDisplayTest, OverviewsAndHighlightsGoThroughTheRouteController) {
    bringUp();
    onMain([this] { m_controller->setRouteController(&m_routes); });
    m_routes.alternatives[1] = makeRoute(7, 2);
    forgetRequests();
    // Alternatives asked for by kind; another view's id is refused.
    auto overview = [this](ViewId view, MapInfos::MoreRouteTypesValue kind) {
        return call<Map::ShowRouteOverviewRecord>(&Map::ShowRouteOverview, [=](auto& r) {
            r.m_Argument.mapViewId = view;
            r.m_Argument.showAlternatives = MapInfos::ShowAlternatives::ALL;
            r.m_Argument.moreRouteTypesValue = kind;
        });
    };
    EXPECT_EQ(overview(ViewId::PRIMARY, MapInfos::MoreRouteTypesValue::MULTIPLE), RESULT);
    EXPECT_EQ(overview(ViewId::PRIMARY, MapInfos::MoreRouteTypesValue::ALTERNATIVE), RESULT);
    EXPECT_EQ(overview(ViewId::SECONDARY, MapInfos::MoreRouteTypesValue::ALTERNATIVE), ERROR);
    std::int32_t mode = 0;
    onMain([&] { mode = main().currentMapViewMode(); });
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(m_routes.kinds, (std::vector<std::int32_t>{0, 1}));

    // Before any highlight the first route of the set is the one selected.
    auto select = [this](ViewId view) {
        return call<Map::SelectHighlightedRouteRecord>(&Map::SelectHighlightedRoute,
                                                       [=](auto& r) { r.m_Argument.mapViewId = view; });
    };
    EXPECT_EQ(select(ViewId::PRIMARY), ERROR);

    // A highlighted alternative is drawn again each time; an unknown index draws nothing.
    for (std::uint32_t index : {1u, 1u, 4u}) {
        ASSERT_EQ(call<Map::HighlightRouteRecord>(&Map::HighlightRoute, [=](auto& r) {
                      r.m_Argument.mapViewId = ViewId::PRIMARY;
                      r.m_Argument.routeIndex = index;
                  }),
                  RESULT);
    }
    EXPECT_EQ(mainRouteRequests(), (std::vector<std::string>{"DisplayRouteEx 7 0", "DisplayRouteEx 7 0"}));
    std::vector<std::uint8_t> displayed;
    onMain([&] { displayed = main().displayedRouteHandles(); });
    EXPECT_EQ(displayed, (std::vector<std::uint8_t>{7}));
    EXPECT_EQ(m_routes.highlighted, (std::vector<std::uint32_t>{1, 1, 4}));

    // Selecting adopts the route last highlighted, whatever view is named; one the route
    // controller does not have is an error.
    EXPECT_EQ(select(ViewId::PRIMARY), ERROR);
    ASSERT_EQ(call<Map::HighlightRouteRecord>(&Map::HighlightRoute, [](auto& r) {
                  r.m_Argument.mapViewId = ViewId::PRIMARY;
                  r.m_Argument.routeIndex = 1;
              }),
              RESULT);
    EXPECT_EQ(select(ViewId::THREE), RESULT);
    EXPECT_EQ(m_routes.activated, (std::vector<std::uint32_t>{0, 4, 1}));
    // The overview without alternatives gives up the highlight.
    ASSERT_EQ(call<Map::ShowRouteOverviewRecord>(&Map::ShowRouteOverview, [](auto& r) {
                  r.m_Argument.mapViewId = ViewId::PRIMARY;
                  r.m_Argument.showAlternatives = MapInfos::ShowAlternatives::NONE;
              }),
              RESULT);
    EXPECT_EQ(m_routes.resets, 1);
}

TEST_F(MapRouteDisplayTest, TheRouteControllersAvoidAreasAreDrawnAsSquaresAndRemoved) {
    bringUp();
    forgetRequests();
    using Info = bl::mgr::route::LocalRouteSettings::AvoidAreaInfo;
    Info denying;
    denying.avoidAreaEdgeLength = 1000;
    denying.avoidAreaOptions = 0;  // NONE: freeways avoided too
    denying.centerGeoCoordinate.latitude = 0.0;
    denying.centerGeoCoordinate.longitude = 10.0;
    Info allowing = denying;
    allowing.avoidAreaOptions = 1;  // USE_MOTORWAYS
    allowing.centerGeoCoordinate.latitude = 60.0;
    onMain([&] { m_controller->showAvoidAreas({denying, allowing}); });
    const auto polygons = requests("CreatePolygon");
    // Every view draws both; the main view's two come first.
    ASSERT_GE(polygons.size(), 2u);
    const std::vector<std::string>& square = polygons[0];
    // Handles, id, layer, type, options, four corners, token.
    ASSERT_EQ(square.size(), 11u);
    EXPECT_EQ(square[2], "1001000000000001");
    EXPECT_EQ(square[4], "1");  // type 1 keeps freeways out
    EXPECT_EQ(polygons[1][4], "3");
    // 500 m each side at the equator: top-left, top-right, bottom-right, bottom-left.
    auto corner = [](const std::string& text, double& lat, double& lon) {
        std::sscanf(text.c_str(), "%lf,%lf", &lat, &lon);
    };
    const double expectedCorners[4][2] = {{0.0045, 9.9955}, {0.0045, 10.0045}, {-0.0045, 10.0045},
                                          {-0.0045, 9.9955}};
    for (int i = 0; i < 4; ++i) {
        double lat = 0, lon = 0;
        corner(square[6 + i], lat, lon);
        EXPECT_NEAR(lat, expectedCorners[i][0], 1e-4) << i;
        EXPECT_NEAR(lon, expectedCorners[i][1], 1e-4) << i;
    }
    // At 60 degrees north a square is twice as wide in degrees as it is high.
    double top = 0, west = 0, bottom = 0, east = 0;
    corner(polygons[1][6], top, west);
    corner(polygons[1][8], bottom, east);
    EXPECT_NEAR((east - west) / (top - bottom), 2.0, 0.01);

    // Shown again, the old squares go first; hidden, they all go.
    forgetRequests();
    onMain([&] { m_controller->showAvoidAreas({allowing}); });
    ASSERT_FALSE(requests("DestroyElements").empty());
    // Handles, the main view's two squares, token.
    EXPECT_EQ(requests("DestroyElements")[0].size(), 5u);
    forgetRequests();
    onMain([&] { m_controller->hideAvoidAreas(); });
    std::size_t count = 1;
    onMain([&] { count = main().routeAvoidAreaCount(); });
    EXPECT_EQ(count, 0u);
    ASSERT_FALSE(requests("DestroyElements").empty());
    EXPECT_EQ(requests("DestroyElements")[0].size(), 4u);
}

TEST_F(MapRouteDisplayTest, TheOverviewFramesTheRoutesInTheConfiguredRectangle) {
    qz::base::config::Configuration::loadString(
        "[IVI]\nroute_overview_lux = 40\nroute_overview_luy = 20.7\nroute_overview_rbx = 760\n"
        "route_overview_rby = 460\n");
    bringUp();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::ROUTE_OVERVIEW), RESULT);
    forgetRequests();
    onMain([&] { m_controller->displayRoute(makeRoute(5, 1)); });
    EXPECT_EQ(mainRouteRequests(),
              (std::vector<std::string>{"DisplayRouteEx 5 0",
                                        "FitMapViewToContent 40,20,760,460 0 0 1 routes=5 0"}));
    // Hidden for another controller; an empty route never reaches the engine.
    onMain([&] {
        m_controller->hideRoutes();
        m_controller->displayRoute(nullptr);
    });
    EXPECT_EQ(mainRouteRequests(), (std::vector<std::string>{"HideRoute 5"}));
}

TEST_F(MapRouteDisplayTest, TheDirectionLineIsSwitchedInTheViewAndInTheSettings) {
    bringUp();
    Probe<Map::MapSettingsChangedRecord> settings;
    signIn<Map::MapSettingsChangedRecord, void>(&Map::signInMapSettingsChanged, settings);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        forgetRequests();
        ASSERT_EQ(call<Map::EnableDirectionLineRecord>(&Map::EnableDirectionLine, [on](auto& r) {
                      r.m_Argument.MapViewId = ViewId::PRIMARY;
                      r.m_Argument.IsEnable = on;
                  }),
                  RESULT);
        EXPECT_EQ(requests("SetMapViewSettingList").size(), 1u);
        onMain([&] {
            EXPECT_EQ(main().mapSetting(4120), on ? 1 : 0);
            EXPECT_EQ(main().mapSetting(4121), 0);
            EXPECT_EQ(main().mapSetting(4122), on ? 1 : 0);
            ASSERT_FALSE(settings.values().empty());
            EXPECT_EQ(settings.values().back().mapSettings.isDirectionLineEnabled, on);
            EXPECT_EQ(m_controller->settings().mapSettings.isDirectionLineEnabled, on);
        });
    }
}

TEST_F(MapRouteDisplayTest, ABlockingLineReplacesTheLastOneAndGoesWhenTheEngineAnswers) {
    bringUp();
    forgetRequests();
    auto held = [this] {
        std::string id;
        onMain([&] {
            for (auto it = main().blockingLineElementId().rbegin();
                 it != main().blockingLineElementId().rend(); ++it) {
                char byte[3];
                std::snprintf(byte, sizeof byte, "%02x", *it);
                id += byte;
            }
        });
        return id;
    };
    auto settled = [this] {
        return waitOnMain([this] { return main().pendingBlockingTokens() == 0; });
    };
    // Nothing to draw, nothing to destroy: no engine request.
    onMain([&] {
        m_controller->createBlockingElementFromLocationId({});
        m_controller->destroyBlockingLine();
    });
    EXPECT_TRUE(requests("CreateElementFromLocationId").empty());
    EXPECT_TRUE(requests("DestroyElements").empty());

    onMain([&] { m_controller->createBlockingElementFromLocationId({{0x0a, 0x0b}, {0x0c}}); });
    ASSERT_TRUE(settled());
    EXPECT_EQ(held(), "1002000000000001");
    // Only the first entry's location is drawn.
    ASSERT_EQ(requests("CreateElementFromLocationId").size(), 1u);
    EXPECT_EQ(requests("CreateElementFromLocationId")[0][3], "0a0b");

    // The second line asks the first to go, then is held once the engine made it.
    forgetRequests();
    onMain([&] { m_controller->createBlockingElementFromLocationId({{0x0d}}); });
    ASSERT_TRUE(settled());
    ASSERT_EQ(requests("DestroyElements").size(), 1u);
    EXPECT_EQ(requests("DestroyElements")[0][2], "1002000000000001");
    EXPECT_EQ(held(), "1002000000000002");

    // A line the engine refuses leaves the last one held, to be destroyed later.
    onMain([&] { m_controller->createBlockingElementFromLocationId({{}}); });
    ASSERT_TRUE(settled());
    EXPECT_EQ(held(), "1002000000000002");

    forgetRequests();
    onMain([&] { m_controller->destroyBlockingLine(); });
    ASSERT_TRUE(settled());
    ASSERT_EQ(requests("DestroyElements").size(), 1u);
    EXPECT_EQ(requests("DestroyElements")[0][2], "1002000000000002");
    EXPECT_EQ(held(), "");
}

TEST_F(MapRouteDisplayTest, AStoppedViewLetsGoOfItsRoutes) {
    bringUp();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::ROUTE_OVERVIEW), RESULT);
    const auto route = makeRoute(9, 1);
    onMain([&] {
        m_controller->newRouteAvailable(route);
        m_controller->guidedRouteChanged(route);
    });
    std::vector<std::uint8_t> displayed;
    onMain([&] { displayed = main().displayedRouteHandles(); });
    ASSERT_EQ(displayed, (std::vector<std::uint8_t>{9}));
    // The engine's routes of this view's life must not be kept alive past it.
    onMain([&] { m_controller->onStop(0); });
    onMain([&] {
        displayed = main().displayedRouteHandles();
        EXPECT_TRUE(main().availableRouteHandles().empty());
    });
    EXPECT_TRUE(displayed.empty());
    EXPECT_EQ(route.use_count(), 1);
}

// The driver's own avoid areas: the HMI's overlay becomes a square around the converted
// centre, blocked for routes, drawn and stored; edited, hidden, shown and deleted.
class MapAvoidAreaTest : public MapRouteDisplayTest {
protected:
    void SetUp() override {
        MapRouteDisplayTest::SetUp();
        control::setAvailability<pellium::blocking::Blocking>(control::Availability::AVAILABLE);
        bl::mgr::map::BLMapAvoidAreas::resetIds();
    }
    void bringUpShown() {
        bringUp();
        onMain([this] { m_controller->setRouteController(&m_routes); });
        ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
        forgetRequests();
    }
    Map::AddAvoidAreaRecord* add(const std::string& name, std::uint16_t from, std::uint16_t to) {
        return issue<Map::AddAvoidAreaRecord>(&Map::AddAvoidArea, [&](auto& r) {
            r.m_Argument.MapViewId = ViewId::PRIMARY;
            r.m_Argument.From = {from, 100};
            r.m_Argument.To = {to, 100};
            r.m_Argument.Name = name;
            r.m_Argument.Address = name + " street";
        });
    }
    std::vector<bl::mgr::map::LocalMapSettings::AvoidAreaProtoInfo> stored() {
        std::vector<bl::mgr::map::LocalMapSettings::AvoidAreaProtoInfo> list;
        onMain([&] { list = m_controller->settings().m_avoidAreaProtoInfoList; });
        return list;
    }
    std::vector<std::uint64_t> listed() {
        auto* get = issue<Map::GetAvoidAreaRecord>(&Map::GetAvoidArea);
        EXPECT_EQ(answer(get), RESULT);
        std::vector<std::uint64_t> ids;
        for (const auto& info : get->m_Result.AvoidAreaDetailInfoList) ids.push_back(info.avoidareaid);
        return ids;
    }
    std::vector<std::vector<std::string>> blocking(const char* operation) {
        std::vector<std::vector<std::string>> list;
        for (const control::Call& c : control::calls("blocking::Blocking"))
            if (c.operation == operation && c.sequence > since()) list.push_back(c.arguments);
        return list;
    }
    // The main view's requests of one operation since the last look.
    std::vector<std::vector<std::string>> onMainView(const char* operation) {
        std::string session, instance;
        onMain([&] {
            session = std::to_string(main().sessionHandle());
            instance = std::to_string(main().instanceHandle());
        });
        std::vector<std::vector<std::string>> list;
        for (const auto& args : requests(operation))
            if (args.size() >= 2 && args[0] == session && args[1] == instance) list.push_back(args);
        return list;
    }
};

TEST_F(MapAvoidAreaTest, AnAddedAreaIsBlockedDrawnStoredAndHandedToTheRoutes) {
    bringUpShown();
    // Scale 3 of the stand-in: 2000 mm per pixel, so 250 pixels make a 500 m square.
    auto* first = add("Roadworks", 100, 350);
    ASSERT_EQ(answer(first), RESULT);
    EXPECT_EQ(first->m_Result.AvoidAreaDetailInfo.avoidareaid, 1u);
    EXPECT_EQ(first->m_Result.AvoidAreaDetailInfo.name, "Roadworks");
    EXPECT_EQ(first->m_Result.AvoidAreaDetailInfo.address, "Roadworks street");
    // The overlay's centre on a view taller than 400 pixels.
    const auto conversions = onMainView("ConvertPixelCoordsToGeoCoords");
    ASSERT_EQ(conversions.size(), 1u);
    EXPECT_EQ(conversions[0][2], "480,440");
    const auto blockages = blocking("AddRectangularArea");
    ASSERT_EQ(blockages.size(), 1u);
    EXPECT_EQ(blockages[0][0], "7");
    EXPECT_EQ(blockages[0][1], "1");

    auto areas = stored();
    ASSERT_EQ(areas.size(), 1u);
    const auto& area = areas[0];
    EXPECT_EQ(area.elementId, 1118481u);
    EXPECT_EQ(area.scaleId, 3u);
    EXPECT_NE(area.blockageId, 0u);
    ASSERT_EQ(area.corners.size(), 4u);
    // 250 m each side of the centre: top-left, top-right, bottom-right, bottom-left.
    EXPECT_NEAR(area.corners[0].latitude - area.center.latitude, 0.00225, 1e-5);
    EXPECT_NEAR(area.corners[2].latitude - area.center.latitude, -0.00225, 1e-5);
    EXPECT_LT(area.corners[0].longitude, area.corners[1].longitude);
    EXPECT_EQ(area.corners[1].longitude, area.corners[2].longitude);
    EXPECT_EQ(area.corners[3].longitude, area.corners[0].longitude);
    const auto polygons = onMainView("CreatePolygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0][2], "0000000000111111");
    EXPECT_EQ(polygons[0][4], "3");
    EXPECT_EQ(m_routes.mapBlockages.back(), (std::vector<std::uint32_t>{area.blockageId}));

    // The next area gets the next ids; both are listed in order.
    auto* second = add("Fair", 100, 200);
    ASSERT_EQ(answer(second), RESULT);
    EXPECT_EQ(second->m_Result.AvoidAreaDetailInfo.avoidareaid, 2u);
    areas = stored();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[1].elementId, 1118482u);
    EXPECT_EQ(listed(), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(m_routes.mapBlockages.back().size(), 2u);
}

TEST_F(MapAvoidAreaTest, AnAreaTheEngineCannotPlaceOrBlockIsNotKept) {
    struct Case {
        const char* name;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"no centre", [] {
             control::scriptReply<pellium::mapviewer::MapViewerControl>(
                 "ConvertPixelCoordsToGeoCoords",
                 [](pellium::mapviewer::MapViewerControl::IListener& l, pellium::Ticket t) {
                     l.onConvertPixelCoordsToGeoCoords(t, {});
                 });
         }},
        {"conversion error", [] {
             control::scriptReply<pellium::mapviewer::MapViewerControl>(
                 "ConvertPixelCoordsToGeoCoords",
                 [](pellium::mapviewer::MapViewerControl::IListener& l, pellium::Ticket t) {
                     l.onConvertPixelCoordsToGeoCoordsError(t);
                 });
         }},
        {"blockage refused", [] {
             control::scriptReply<pellium::blocking::Blocking>(
                 "AddRectangularArea", [](pellium::blocking::Blocking::IListener& l, pellium::Ticket t) {
                     l.onAddRectangularAreaError(t);
                 });
         }},
    };
    bringUpShown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        EXPECT_EQ(answer(add("Lost", 100, 300)), ERROR);
        EXPECT_TRUE(stored().empty());
        EXPECT_TRUE(listed().empty());
        EXPECT_TRUE(onMainView("CreatePolygon").empty());
        std::size_t pending = 1;
        onMain([&] { pending = main().avoidAreas().pendingRequests(); });
        EXPECT_EQ(pending, 0u);
    }
    EXPECT_TRUE(m_routes.mapBlockages.empty());
    // A stopped view has no engine to place an area with.
    onMain([this] { m_controller->onStop(0); });
    EXPECT_EQ(answer(add("Early", 100, 300)), ERROR);
}

TEST_F(MapAvoidAreaTest, AnEditMovesTheBlockageOnlyOnceTheNewOneIsThere) {
    bringUpShown();
    ASSERT_EQ(answer(add("Roadworks", 100, 350)), RESULT);
    const auto before = stored().at(0);
    forgetRequests();
    auto* edit = issue<Map::EditAvoidAreaRecord>(&Map::EditAvoidArea, [](auto& r) {
        r.m_Argument.MapViewId = ViewId::PRIMARY;
        r.m_Argument.AvoidAreaId = 1;
        r.m_Argument.From = {100, 0};
        r.m_Argument.To = {600, 0};
        r.m_Argument.Name = "Bigger";
        r.m_Argument.Address = "Elsewhere";
    });
    ASSERT_EQ(answer(edit), RESULT);
    EXPECT_EQ(edit->m_Result.AvoidAreaDetailInfo.name, "Bigger");
    const auto after = stored().at(0);
    EXPECT_EQ(after.name, "Bigger");
    EXPECT_EQ(after.address, "Elsewhere");
    EXPECT_EQ(after.elementId, before.elementId);
    EXPECT_NE(after.blockageId, before.blockageId);
    EXPECT_NEAR(after.corners[0].latitude - after.center.latitude, 0.0045, 1e-5);
    const auto removed = blocking("RemoveBlockages");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0][0], std::to_string(before.blockageId));
    // The old square goes before the new one is drawn under the same id.
    ASSERT_EQ(onMainView("DestroyElements").size(), 1u);
    ASSERT_EQ(onMainView("CreatePolygon").size(), 1u);
    EXPECT_EQ(m_routes.mapBlockages.back(), (std::vector<std::uint32_t>{after.blockageId}));

    // A refused blockage leaves the area as it was; an unknown id is refused.
    forgetRequests();
    control::scriptReply<pellium::blocking::Blocking>(
        "AddRectangularArea",
        [](pellium::blocking::Blocking::IListener& l, pellium::Ticket t) { l.onAddRectangularAreaError(t); });
    edit = issue<Map::EditAvoidAreaRecord>(&Map::EditAvoidArea, [](auto& r) {
        r.m_Argument.AvoidAreaId = 1;
        r.m_Argument.To = {300, 0};
        r.m_Argument.Name = "Never";
    });
    EXPECT_EQ(answer(edit), ERROR);
    EXPECT_EQ(stored().at(0).name, "Bigger");
    EXPECT_EQ(stored().at(0).blockageId, after.blockageId);
    EXPECT_TRUE(blocking("RemoveBlockages").empty());
    EXPECT_EQ(call<Map::EditAvoidAreaRecord>(&Map::EditAvoidArea,
                                             [](auto& r) { r.m_Argument.AvoidAreaId = 9; }),
              ERROR);
}

TEST_F(MapAvoidAreaTest, HiddenAreasStayListedShownAgainWithTheViewAndDeletedFromEveryView) {
    bringUpShown();
    ASSERT_EQ(answer(add("Roadworks", 100, 350)), RESULT);
    ASSERT_EQ(answer(add("Fair", 100, 200)), RESULT);
    const auto areas = stored();
    forgetRequests();

    EXPECT_EQ(call<Map::HideAvoidAreaRecord>(&Map::HideAvoidArea,
                                             [](auto& r) { r.m_Argument.AvoidAreaId = 1; }),
              RESULT);
    auto destroyed = onMainView("DestroyElements");
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0][2], "0000000000111111");
    EXPECT_EQ(listed(), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(call<Map::HideAvoidAreaRecord>(&Map::HideAvoidArea,
                                             [](auto& r) { r.m_Argument.AvoidAreaId = 5; }),
              ERROR);

    // Shown: the camera goes to the area at its scale and stops following the vehicle.
    forgetRequests();
    EXPECT_EQ(call<Map::ShowAvoidAreaRecord>(&Map::ShowAvoidArea,
                                             [](auto& r) { r.m_Argument.AvoidAreaId = 1; }),
              RESULT);
    ASSERT_EQ(onMainView("SetMapViewScale").size(), 1u);
    EXPECT_EQ(onMainView("SetMapViewScale")[0][2], "3");
    ASSERT_EQ(onMainView("SetFollowCarMode").size(), 1u);
    EXPECT_EQ(onMainView("SetFollowCarMode")[0][2], "0");
    EXPECT_EQ(onMainView("SetCameraPosition").size(), 1u);

    // The view shown again draws every stored area, the hidden one too.
    forgetRequests();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    EXPECT_EQ(onMainView("CreatePolygon").size(), 2u);

    // Deleted through the third view (the call names none), the main view's squares go too;
    // an id without an area is skipped.
    forgetRequests();
    auto* deleted = issue<Map::MapDeleteAvoidAreaRecord>(
        &Map::MapDeleteAvoidArea, [](auto& r) { r.m_Argument.AvoidAreaIdListIn = {2, 77}; });
    ASSERT_EQ(answer(deleted), RESULT);
    EXPECT_TRUE(deleted->m_Result.AvoidAreaIdListOut.empty());
    EXPECT_EQ(listed(), (std::vector<std::uint64_t>{1}));
    destroyed = onMainView("DestroyElements");
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0][2], "0000000000111112");
    const auto removed = blocking("RemoveBlockages");
    ASSERT_EQ(removed.size(), 1u);
    // The blockage, then the token.
    EXPECT_EQ(removed[0].size(), 2u);
    EXPECT_EQ(removed[0][0], std::to_string(areas[1].blockageId));
    EXPECT_EQ(m_routes.mapBlockages.back(), (std::vector<std::uint32_t>{areas[0].blockageId}));

    // Ids are not handed out again after the newest area is gone.
    auto* third = add("Later", 100, 200);
    ASSERT_EQ(answer(third), RESULT);
    EXPECT_EQ(third->m_Result.AvoidAreaDetailInfo.avoidareaid, 3u);
    EXPECT_EQ(stored().back().elementId, 1118483u);
}

TEST_F(MapAvoidAreaTest, APreviewSquareIsFramedReplacedAndRemoved) {
    bringUpShown();
    auto preview = [this](MapInfos::AvoidAreaPreviewStyle style) {
        return call<Map::AddAvoidAreaPreviewRecord>(&Map::AddAvoidAreaPreview, [style](auto& r) {
            r.m_Argument.mapViewId = ViewId::PRIMARY;
            r.m_Argument.centerPoint.latitude = 0.0;
            r.m_Argument.centerPoint.longitude = 10.0;
            r.m_Argument.edgeLength = 2000;
            r.m_Argument.avoidAreaPreviewStyle = style;
        });
    };
    // The route controller's squares make way for the preview.
    bl::mgr::route::LocalRouteSettings::AvoidAreaInfo routeArea;
    routeArea.avoidAreaEdgeLength = 500;
    onMain([&] { m_controller->showAvoidAreas({routeArea}); });
    const std::string routeSquare = onMainView("CreatePolygon").at(0)[2];
    forgetRequests();
    ASSERT_EQ(preview(MapInfos::AvoidAreaPreviewStyle::DENY_FREEWAYS), RESULT);
    ASSERT_EQ(onMainView("DestroyElements").size(), 1u);
    EXPECT_EQ(onMainView("DestroyElements")[0][2], routeSquare);
    auto polygons = onMainView("CreatePolygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_NE(polygons[0][2], routeSquare);
    EXPECT_EQ(polygons[0][2].substr(0, 8), "10010000");
    EXPECT_EQ(polygons[0][4], "1");
    EXPECT_EQ(onMainView("SetFollowCarMode").at(0)[2], "0");
    EXPECT_EQ(onMainView("SetCameraHeadingMode").at(0)[2], "1");
    // 1000 m each side at the equator, widened by the square's own size (active area and
    // window alike): north, west, south, east.
    const auto boxes = onMainView("SetMapViewBoundingBox");
    ASSERT_EQ(boxes.size(), 1u);
    const double expected[4] = {0.027, 9.973, -0.027, 10.027};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::stod(boxes[0][2 + i]), expected[i], 1e-4) << i;
    // The camera first looks left of the centre, then on it once the square is drawn.
    EXPECT_NEAR(std::stod(onMainView("SetCameraPosition").at(0)[3]), 9.982, 1e-4);
    for (int i = 0; i < 500 && onMainView("SetCameraPosition").size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(onMainView("SetCameraPosition").size(), 2u);
    EXPECT_NEAR(std::stod(onMainView("SetCameraPosition")[1][3]), 10.0, 1e-9);
    std::uint64_t first = 0;
    onMain([&] { first = main().avoidAreas().previewElementId(); });

    forgetRequests();
    ASSERT_EQ(preview(MapInfos::AvoidAreaPreviewStyle::ALLOW_FREEWAYS), RESULT);
    EXPECT_EQ(onMainView("DestroyElements").size(), 1u);
    EXPECT_EQ(onMainView("CreatePolygon").at(0)[4], "3");

    forgetRequests();
    EXPECT_EQ(call<Map::DeleteAvoidAreaPreviewRecord>(&Map::DeleteAvoidAreaPreview), RESULT);
    EXPECT_EQ(onMainView("DestroyElements").size(), 1u);
    EXPECT_EQ(onMainView("SetFollowCarMode").at(0)[2], "1");
    std::uint64_t now = 1;
    onMain([&] { now = main().avoidAreas().previewElementId(); });
    EXPECT_EQ(now, 0u);
    EXPECT_NE(first, 0u);
}

// The traffic-jam pilot's state switches the cluster view's theme: the driver-assistance theme
// while it operates, the normal one for every other state; without a cluster view only the
// controller's own lines are written.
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
        qz::base::config::Configuration::clear();
        if (c.cluster) qz::base::config::Configuration::loadString("[main]\nuse_cluster = true\n");
        if (m_controller) {
            onMain([this] { m_controller->onStop(0); });
            onMain([this] { m_controller.reset(); });
        }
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

TEST_F(MapControllerTest, StreetViewIsPreparedWalkedTurnedShownAndReleased) {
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

TEST_F(MapControllerTest, TheLightModePicksTheThemeAndTheSunAndTheTextSizePicksTheFonts) {
    qz::base::config::Configuration::loadString(
        "[IVI]\nmap_style_main_day = day.style\nmap_style_main_night = night.style\n"
        "map_style_Emphasize_Roads_Night = roads-night.style\n");
    bringUp();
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
    } steps[] = {
        {"day as shown", 1, 1, 0, true, {}, {}, {"0:1.22", "100:0.732"}, 0, -1},
        {"night", 2, 2, 0, true, {"night.style"}, {"2015-06-01 00:00:00", "1"}, {"0:0.81", "100:0.486"}, 1, 0},
        {"night again", 2, 0, 0, true, {}, {}, {"0:1", "100:0.6"}, 1, 0},
        {"automatic by day", 0, 0, 0, true, {"day.style"}, {"2015-06-01 12:00:00", "0"}, {"0:1", "100:0.6"}, 0, 1},
        {"night of another style", 2, 0, 1, true, {"roads-night.style"}, {"2015-06-01 00:00:00", "1"}, {"0:1", "100:0.6"}, 1, 0},
        {"unknown text size", 2, 7, 1, true, {}, {}, {}, 1, 0},
        // Without a style the view stays in its light; the sun still moves.
        {"day without styles", 1, 0, 0, false, {}, {"2015-06-01 12:00:00", "0"}, {"0:1", "100:0.6"}, 1, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.styles) qz::base::config::Configuration::clear();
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
        });
    }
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
    // One degree of latitude, and 40 m east at 48 degrees north.
    EXPECT_NEAR(BLMapTracking::haversineDistance(48.0, 11.0, 49.0, 11.0), 111195.0, 1.0);
    EXPECT_NEAR(BLMapTracking::haversineDistance(48.0, 11.0, 48.0, 11.000537), 40.0, 0.1);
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

// -- Guidance-view broker ----------------------------------------------------------------------

TEST_F(MapControllerTest, TheGuidanceViewBrokerKeepsWhatTheViewsAndTheSettingsHandIt) {
    bringUp();
    onMain([this] {
        auto& broker = m_controller->guidanceViewBroker();
        EXPECT_TRUE(broker.hasGuidanceViewer());
        // The main view started linked.
        EXPECT_EQ(broker.linkedMode(), 1);
        m_controller->setTrafficLightSettings(2);
        EXPECT_EQ(broker.viewValue(), 2);
        m_controller->guidanceStateChanged(true);
        EXPECT_EQ(broker.guidanceState(), 1);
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
        m_controller->onStop(0);
        EXPECT_FALSE(m_controller->guidanceViewBroker().hasGuidanceViewer());
    });
}

// -- Details of picked traffic messages, parkings and waypoints ---------------------------------

namespace {
namespace mapviewer = pellium::mapviewer;
using ElementType = MapInfos::PickingResultElementType;

mapviewer::PickedElement picked(std::uint32_t kind, double latitude, mapviewer::ElementValue value) {
    mapviewer::PickedElement e;
    e.kind = kind;
    e.position = {latitude, 11.5};
    e.value = std::move(value);
    return e;
}

bl::mgr::common::BLLocation waypoint(const std::string& city, const std::string& street, double latitude) {
    bl::mgr::common::BLLocation location(street, latitude, 11.5);
    location.setCity(city);
    location.setStreet(street);
    location.setCountry("Germany");
    const std::uint8_t id[] = {'W', static_cast<std::uint8_t>(latitude)};
    location.setLocationData(id, sizeof id);
    return location;
}
}  // namespace

class MapPickingDetailsTest : public MapRouteDisplayTest {
protected:
    void SetUp() override {
        MapRouteDisplayTest::SetUp();
        control::setAvailability<pellium::traffic::TrafficMessages>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::location::DynamicParkingDescription>(
            control::Availability::AVAILABLE);
    }
    void bringUpForPicking(const std::string& language = "eng") {
        bringUp();
        onMain([this, language] {
            m_controller->setRouteController(&m_routes);
            main().onLocaleChanged(language);
        });
        signIn<Map::PickingResultsRecord, void>(&Map::signInPickingResults, m_picked);
    }
    void setLanguage(const std::string& language) {
        onMain([this, language] { main().onLocaleChanged(language); });
    }
    // A pick whose engine answer is these elements; the results once published.
    std::vector<MapInfos::PickingResult> pick(const mapviewer::PickedElements& elements) {
        control::scriptReply<mapviewer::MapViewerControl>(
            "PickPosition", [elements](mapviewer::MapViewerControl::IListener& l, pellium::Ticket t) {
                l.onPickPosition(t, elements);
            });
        const std::size_t before = countOf(m_picked, ViewId::PRIMARY);
        EXPECT_EQ(call<Map::PickInMapRecord>(&Map::PickInMap), RESULT);
        EXPECT_TRUE(waitOnMain([&] { return countOf(m_picked, ViewId::PRIMARY) > before; }));
        return valuesOf(m_picked, ViewId::PRIMARY).back().pickingResults.pickingResultList;
    }
    // The next message request is answered with these messages.
    static void answerMessages(const std::vector<pellium::traffic::Message>& messages) {
        control::scriptReply<pellium::traffic::TrafficMessages>(
            "getMessages", [messages](pellium::traffic::TrafficMessages::IListener& l, pellium::Ticket t) {
                l.onGetMessages(t, messages);
            });
    }
    // The request id of the last parking request.
    static std::uint32_t lastParkingRequestId() {
        const auto calls = control::calls("location::DynamicParkingDescription");
        if (calls.empty() || calls.back().arguments.size() < 3) return 0;
        return static_cast<std::uint32_t>(std::stoul(calls.back().arguments[2], nullptr, 16));
    }
    // A pick of one parking icon whose engine answer is this parking.
    MapInfos::PickingResult pickParking(const pellium::location::DynamicParking& parking) {
        control::scriptNoReply<pellium::location::DynamicParkingDescription>("GetDynamicParkings");
        control::scriptReply<mapviewer::MapViewerControl>(
            "PickPosition", [](mapviewer::MapViewerControl::IListener& l, pellium::Ticket t) {
                l.onPickPosition(t, {picked(10, 48.0, mapviewer::ElementParkingIcon{77})});
            });
        const std::size_t before = countOf(m_picked, ViewId::PRIMARY);
        const std::size_t asked = control::callCount("location::DynamicParkingDescription", "GetDynamicParkings");
        EXPECT_EQ(call<Map::PickInMapRecord>(&Map::PickInMap), RESULT);
        EXPECT_TRUE(waitOnMain([asked] {
            return control::callCount("location::DynamicParkingDescription", "GetDynamicParkings") > asked;
        }));
        const std::uint32_t requestId = lastParkingRequestId();
        EXPECT_TRUE(control::notify<pellium::location::DynamicParkingDescription>(
            [requestId, parking](pellium::location::DynamicParkingDescription::IListener& l) {
                l.onGetDynamicParkings(requestId, {parking});
            }));
        EXPECT_TRUE(waitOnMain([&] { return countOf(m_picked, ViewId::PRIMARY) > before; }));
        return valuesOf(m_picked, ViewId::PRIMARY).back().pickingResults.pickingResultList.at(0);
    }
    Probe<Map::PickingResultsRecord> m_picked;
};

TEST_F(MapPickingDetailsTest, TrafficIconsAndFlowsAreTitledByTheirMessages) {
    bringUpForPicking();
    using Fields = std::map<std::int32_t, pellium::traffic::FieldValue>;
    const struct {
        const char* name;
        Fields fields;
        const char* headline;
        const char* description;
    } cases[] = {
        {"event and road", {{36, std::string("Jam")}, {38, std::string("A9")}}, "Jam, A9", ""},
        {"kind only", {{41, std::string("Road works")}}, "Road works, ", ""},
        {"event without road", {{36, std::string("Jam")}, {41, std::string("Ignored")}}, "Jam, ", ""},
        {"road only", {{38, std::string("A9")}}, ", A9", ""},
        {"no texts", {}, "", ""},
        {"two description texts",
         {{36, std::string("Jam")}, {38, std::string("A9")},
          {52, std::vector<std::string>{"Jam", "3 km"}}},
         "Jam, A9",
         "Jam 3 km"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pellium::traffic::Message message;
        message.id = 7;
        message.fields = c.fields;
        answerMessages({message});
        const auto list = pick({picked(6, 48.0, mapviewer::ElementTrafficIcon{7})});
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].elementType, ElementType::TRAFFIC_ICON);
        EXPECT_EQ(list[0].title, c.headline);
        EXPECT_EQ(list[0].titleValid, std::string(c.headline) != "");
        const auto* detail = std::get_if<MapInfos::PickingResultDetailTm>(&list[0].pickingResultDetailData);
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->tmId, 7u);
        EXPECT_TRUE(detail->tmIdValid);
        EXPECT_EQ(detail->headline, c.headline);
        EXPECT_EQ(detail->description, c.description);
        EXPECT_EQ(detail->descriptionValid, std::string(c.description) != "");
    }
    // The request: the message's id with the icon's field types; a flow asks with the types the
    // engine says it supports, once it said so.
    const auto calls = control::calls("traffic::TrafficMessages");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().arguments[0], "7");
    EXPECT_EQ(calls.back().arguments[1], "52,51,44,36,38,41");
    onMain([this] { main().onGetSupportedMessageFieldTypes(nullptr, {36, 38}); });
    pellium::traffic::Message flow;
    flow.id = 8;
    flow.fields = {{36, std::string("Slow traffic")}, {38, std::string("B2")}};
    answerMessages({flow});
    const auto list = pick({picked(7, 48.0, mapviewer::ElementTrafficFlow{8})});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, "Slow traffic, B2");
    EXPECT_EQ(control::calls("traffic::TrafficMessages").back().arguments[1], "36,38");

    // A message of another id leaves the icon untitled; id 0 is no icon at all; a flow under a
    // parking icon's kind fits neither and is dropped; an error answer still lets the pick be
    // published.
    pellium::traffic::Message other;
    other.id = 9;
    other.fields = {{36, std::string("Elsewhere")}};
    answerMessages({other});
    control::scriptReply<pellium::traffic::TrafficMessages>(
        "getMessages", [](pellium::traffic::TrafficMessages::IListener& l, pellium::Ticket t) {
            l.onGetMessagesError(t);
        });
    const auto mixed = pick({picked(6, 48.0, mapviewer::ElementTrafficIcon{7}),
                             picked(6, 48.1, mapviewer::ElementTrafficIcon{0}),
                             picked(10, 48.2, mapviewer::ElementTrafficFlow{5}),
                             picked(10, 48.3, mapviewer::ElementTrafficIcon{3})});
    ASSERT_EQ(mixed.size(), 2u);
    for (const auto& result : mixed) {
        EXPECT_FALSE(result.titleValid);
        EXPECT_FALSE(std::get<MapInfos::PickingResultDetailTm>(result.pickingResultDetailData).tmIdValid);
    }
    EXPECT_EQ(mixed[1].geoCoordinate.latitude, 48.3);
}

TEST_F(MapPickingDetailsTest, AMessageAnswerOfAnEarlierPickIsIgnored) {
    bringUpForPicking();
    // The first pick's message request stays unanswered, so its pick is never published.
    control::scriptNoReply<pellium::traffic::TrafficMessages>("getMessages");
    control::scriptReply<mapviewer::MapViewerControl>(
        "PickPosition", [](mapviewer::MapViewerControl::IListener& l, pellium::Ticket t) {
            l.onPickPosition(t, {picked(6, 48.0, mapviewer::ElementTrafficIcon{7})});
        });
    const std::size_t before = countOf(m_picked, ViewId::PRIMARY);
    ASSERT_EQ(call<Map::PickInMapRecord>(&Map::PickInMap), RESULT);
    ASSERT_TRUE(waitOnMain([] { return control::callCount("traffic::TrafficMessages", "getMessages") == 1; }));
    const std::string ticketText = control::calls("traffic::TrafficMessages").back().arguments.back();
    EXPECT_EQ(countOf(m_picked, ViewId::PRIMARY), before);
    // A second pick with a message that is answered.
    pellium::traffic::Message current;
    current.id = 8;
    current.fields = {{36, std::string("Jam")}, {38, std::string("A9")}};
    answerMessages({current});
    const auto second = pick({picked(6, 48.5, mapviewer::ElementTrafficIcon{8})});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].title, "Jam, A9");
    // Now the first pick's answer comes: it belongs to no current entry and changes nothing.
    const auto late = reinterpret_cast<pellium::Ticket>(std::stoull(ticketText, nullptr, 16));
    pellium::traffic::Message old;
    old.id = 7;
    old.fields = {{36, std::string("Old")}};
    const std::size_t published = countOf(m_picked, ViewId::PRIMARY);
    onMain([this, late, old] { main().onGetMessages(late, {old}); });
    EXPECT_EQ(countOf(m_picked, ViewId::PRIMARY), published);
    EXPECT_EQ(valuesOf(m_picked, ViewId::PRIMARY).back().pickingResults.pickingResultList.at(0).title,
              "Jam, A9");
}

TEST_F(MapPickingDetailsTest, DistancesAreFollowedOnlyOnceTheLastOutstandingPickIsPublished) {
    bringUpForPicking();
    onMain([this] {
        m_controller->setVehicleSource([](double& latitude, double& longitude, double& heading) {
            latitude = 48.1;
            longitude = 11.5;
            heading = 0;
            return true;
        });
    });
    auto answerPick = [](bool fails) {
        control::scriptReply<mapviewer::MapViewerControl>(
            "PickPosition", [fails](mapviewer::MapViewerControl::IListener& l, pellium::Ticket t) {
                if (fails) {
                    l.onPickPositionError(t);
                } else {
                    l.onPickPosition(t, {});
                }
            });
    };
    // Two picks before either answer: the first publication leaves one outstanding, the
    // second fails; no distances are followed.
    answerPick(false);
    answerPick(true);
    Map::PickInMapRecord first, second;
    first.m_Routine = second.m_Routine = &recordAnswer<Map::PickInMapRecord>;
    const std::size_t before = countOf(m_picked, ViewId::PRIMARY);
    onMain([&] {
        m_controller->PickInMap(Map::Call<Map::PickInMapRecord>(&first));
        m_controller->PickInMap(Map::Call<Map::PickInMapRecord>(&second));
    });
    EXPECT_EQ(answer(&first), RESULT);
    EXPECT_EQ(answer(&second), RESULT);
    ASSERT_TRUE(waitOnMain([&] { return countOf(m_picked, ViewId::PRIMARY) == before + 1; }));
    // The empty pick is published as such.
    EXPECT_TRUE(valuesOf(m_picked, ViewId::PRIMARY).back().pickingResults.pickingResultList.empty());
    ASSERT_TRUE(waitOnMain([] { return control::callCount("mapviewer::MapViewerControl", "PickPosition") == 2; }));
    onMain([] {});
    EXPECT_EQ(m_timers.running(), 0u);
    // One pick alone: followed every "pos_change_polling_in_s" (3 s) until released.
    EXPECT_TRUE(pick({}).empty());
    ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 1; }));
    EXPECT_EQ(m_timers.periods(), (std::vector<std::int64_t>{3000000}));
    EXPECT_EQ(call<Map::ReleasePickInMapRecord>(&Map::ReleasePickInMap), RESULT);
    EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
    // A period of 0 follows nothing.
    qz::base::config::Configuration::loadString("[IVI]\npos_change_polling_in_s = 0\n");
    EXPECT_TRUE(pick({}).empty());
    onMain([] {});
    EXPECT_EQ(m_timers.running(), 0u);
}

TEST_F(MapPickingDetailsTest, AParkingIsTitledByItsNameOrTheLanguagesWordForIt) {
    bringUpForPicking();
    const struct {
        const char* language;
        const char* name;  // null: no name field
        const char* title;
    } cases[] = {{"eng", "Parkhaus Stachus", "Parkhaus Stachus"},
                 {"eng", "", "Parking lot"},
                 {"eng", nullptr, "Parking lot"},
                 {"vie", "", "駐車場"},
                 {"jpn", nullptr, "駐車場"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + (c.name ? c.name : "(none)"));
        setLanguage(c.language);
        pellium::location::DynamicParking parking;
        parking.id = 77;
        if (c.name != nullptr) parking.fields[0] = std::string(c.name);
        parking.fields[4] = std::string("Open 24 h");
        const auto result = pickParking(parking);
        EXPECT_EQ(result.elementType, ElementType::VICS_PARKING);
        EXPECT_EQ(result.title, c.title);
        EXPECT_TRUE(result.titleValid);
        const auto& detail = std::get<MapInfos::PickingResultDetailTm>(result.pickingResultDetailData);
        EXPECT_TRUE(detail.tmIdValid);
        EXPECT_EQ(detail.headline, c.title);
        EXPECT_EQ(detail.description, "Open 24 h");
    }
    // The request named the parking and its name and description fields.
    const auto calls = control::calls("location::DynamicParkingDescription");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().arguments[0], "77");
    EXPECT_EQ(calls.back().arguments[1], "0,4");
}

TEST_F(MapPickingDetailsTest, AWaypointIsTitledByItsPlaceOnTheRouteAndHighlightedOnRequest) {
    bringUpForPicking();
    bl::mgr::route::LocalRouteSettings settings;
    m_routes.calculated.insertWaypoint(0, waypoint("Munich", "Promenadeplatz", 48.0), settings, false);
    m_routes.calculated.insertWaypoint(1, waypoint("Augsburg", "Maximilianstrasse", 48.3), settings, false);
    m_routes.calculated.setCurrentWaypointIndex(1);
    const struct {
        const char* language;
        std::uint32_t number;
        const char* title;
    } cases[] = {{"eng", 0, "WayPoint 1"},          {"eng", 1, "DESTINATION "},
                 {"rus", 1, "Пункт назначения "},  {"rus", 0, "на полпути 1"},
                 {"vie", 1, "Điểm đến "},           {"vie", 0, "Midway 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.number));
        setLanguage(c.language);
        const auto list = pick({picked(11, 47.0, mapviewer::ElementDestination{c.number, 4})});
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].elementType, ElementType::DESTINATION);
        EXPECT_EQ(list[0].title, c.title);
        EXPECT_TRUE(list[0].titleValid);
    }
    setLanguage("eng");
    // Published at once, with what the route knows of the place; destinations come first, a
    // number beyond the route is left out.
    const auto list = pick({picked(2, 46.0, mapviewer::ElementPoi{{'x'}}),
                            picked(11, 48.3, mapviewer::ElementDestination{1, 4}),
                            picked(11, 49.0, mapviewer::ElementDestination{2, 4})});
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[0].elementType, ElementType::DESTINATION);
    EXPECT_EQ(list[1].elementType, ElementType::POI);
    const auto& destination = list[0];
    EXPECT_EQ(destination.locationId, (std::vector<std::uint8_t>{'W', 48}));
    EXPECT_TRUE(destination.locationIdValid);
    const auto& detail =
        std::get<MapInfos::PickingResultDetailDestination>(destination.pickingResultDetailData);
    EXPECT_EQ(detail.destinationNumber, 1u);
    EXPECT_TRUE(detail.destinationNumberValid);
    // The segment the vehicle drives: the current waypoint's, counted from 1.
    EXPECT_EQ(detail.routeSegmentId, 2u);
    EXPECT_TRUE(detail.routeSegmentIdValid);
    EXPECT_FALSE(detail.locationString.empty());
    EXPECT_NEAR(detail.locationDetailInfos.coordinate.latitude, 48.3, 1e-6);
    std::vector<std::string> lines;
    for (const auto& l : detail.locationDetailInfos.locationDetails) lines.push_back(l.typeName + "=" + l.content);
    EXPECT_EQ(lines, (std::vector<std::string>{"COUNTRY_NAME=Germany", "CITY_NAME=Augsburg",
                                               "STREET_NAME=Maximilianstrasse",
                                               "ADDRESS=" + detail.locationString}));

    // Only the waypoint of the two results is highlighted; an unknown result and a POI alone
    // highlight nothing, and the engine still hears it.
    forgetRequests();
    EXPECT_EQ(call<Map::HighlightPickingResultRecord>(&Map::HighlightPickingResult, [&](auto& r) {
                  r.m_Argument.pickingResultList = list;
                  MapInfos::PickingResult unknown = list[0];
                  unknown.title = "Elsewhere";
                  r.m_Argument.pickingResultList.push_back(unknown);
              }),
              RESULT);
    EXPECT_EQ(call<Map::HighlightPickingResultRecord>(&Map::HighlightPickingResult, [&](auto& r) {
                  r.m_Argument.pickingResultList = {list[1]};
              }),
              RESULT);
    EXPECT_EQ(mainViewRequests("HighlightElements", main()),
              (std::vector<std::vector<std::string>>{{"11:4/1:1"}, {"-"}}));

    // Without a route nothing of a waypoint is known: the pick is empty.
    m_routes.calculated.clear();
    EXPECT_TRUE(pick({picked(11, 48.3, mapviewer::ElementDestination{0, 4})}).empty());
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
    const auto folder = std::filesystem::temp_directory_path() / "qz_map_database_test";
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
