// The guidance controller with the route controller against the stand-in engine, on the main
// manager's agent as the main manager runs them: guidance on a calculated route drives to the
// destination with its next maneuver, lanes and arrival; a stop, the destination and the loss
// of the engine leave nothing stale; settings are applied only by the apply step.

#include "guidance/BLGuidanceController.h"

#include "common/BLUnitFormatter.h"
#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "lifecycle/FakeConfiguration.h"
#include "mw/NullNavMiddleware.h"
#include "mainmanager/CInterfaceFactory.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Answers.h"
#include "qztest/LogCapture.h"
#include "qztest/AttributeProbe.h"
#include "qztest/Agents.h"
#include "route/BLRouteController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
namespace GuidanceInfos = navigation::GuidanceInfos;
namespace pos = bl::mgr::pos;
using bl::mgr::guidance::BLGuidanceController;
using bl::mgr::guidance::ManeuverMetaInfo;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::route::BLRouteController;
using Guidance = navigation::Guidance;
using Routing = navigation::Routing;

const auto kTimeout = std::chrono::seconds(20);
const std::int64_t kNow = 1700000000;
const int RESULT = Guidance::GetVersionRecord::STATUS_RESULT;
const int ERROR = Guidance::GetVersionRecord::STATUS_ERROR;

template <class Record>
using Probe = qztest::AttributeProbe<Record>;

using qztest::answers;
using qztest::recordAnswer;

class Client : public bl::mgr::guidance::IGuidanceCtrlClient {
public:
    const char* getClientName() override { return "test client"; }
    void guidanceStateChanged(bool active) override { states.push_back(active); }
    void guidanceStarted() override { ++started; }
    void demoDestinationReached(bool isDestination) override { demoReached.push_back(isDestination); }
    void remainingTravelTime() override {
        if (onRemaining) onRemaining();
    }
    void currentIntersectionChanged(const std::string& name) override { intersections.push_back(name); }
    void currentRoadNameChanged(const std::string& name) override { roadNames.push_back(name); }
    void currentRoadNumberChanged(const std::string& number) override { roadNumbers.push_back(number); }
    void activeRouteChanged(std::int32_t cause) override { causes.push_back(cause); }
    void guidedRouteChanged(const RouteContainerPtr&) override { ++routes; }
    std::size_t routes = 0;
    std::vector<std::int32_t> causes;
    std::vector<std::string> intersections;
    std::vector<std::string> roadNames;
    std::vector<std::string> roadNumbers;
    std::vector<bool> states;
    std::vector<bool> demoReached;
    int started = 0;
    std::function<void()> onRemaining;
};

// The head unit's link: what guidance told it, while it says it is connected.
class Middleware : public bl::mgr::mw::NullNavMiddleware {
public:
    bool isConnected() const override { return connected; }
    void setGuidanceInfo(std::int32_t mode, std::int32_t action) override {
        sent.push_back("guidance " + std::to_string(mode) + " " + std::to_string(action));
    }
    void setWaypointName(std::int32_t type, const std::string& name) override {
        sent.push_back("name " + std::to_string(type) + " " + name);
    }
    void SetRemainingInfo(const std::vector<RemainingInfo>& list) override { remaining.push_back(list); }
    void registerNavMiddlewareListener(bl::mgr::mw::INavMiddlewareListener* l) override { listener = l; }
    void unregisterNavMiddlewareListener(bl::mgr::mw::INavMiddlewareListener*) override { listener = nullptr; }
    bool connected = false;
    std::vector<std::string> sent;
    std::vector<std::vector<RemainingInfo>> remaining;
    bl::mgr::mw::INavMiddlewareListener* listener = nullptr;
};

// The TTS controller as voice guidance uses it: the mute it was last given.
// The position controller as guidance registers with it.
class PositionController : public bl::mgr::pos::IBLPositionController {
public:
    void registerPositionCtrlClient(bl::mgr::pos::IPositionCtrlClient* client) override { clients.insert(client); }
    void deregisterPositionCtrlClient(bl::mgr::pos::IPositionCtrlClient* client) override { clients.erase(client); }
    bool isDemoDriveActive() const override { return false; }
    PosStatus getPosStatus() const override { return PosStatus(); }
    std::set<bl::mgr::pos::IPositionCtrlClient*> clients;
};

// The position provider as guidance observes it: a position the test sets and announces.
class PositionProvider : public bl::mgr::pos::IBLPositionProvider {
public:
    const bl::mgr::pos::TimeZoneInfo& getTimeZoneInfo() const override { return zone; }
    void getCurrentSubcountry(std::string& name, std::string& code) const override { name.clear(); code.clear(); }
    void getCurrentPosition(qz::nav::geo::GeoPos& current) const override { current = position; }
    void setSensorMountingAngles(float, float, float) override {}
    std::string getMountingAnglesText() const override { return std::string(); }
    bl::mgr::pos::TimeZoneInfo zone;
    qz::nav::geo::GeoPos position;
};

class Speech : public bl::mgr::tts::IBLTtsController {
public:
    std::uint32_t playSound(const bl::mgr::tts::SystemSound&, bool) override { return 0; }
    std::uint32_t speakSentence(const std::string&, bool) override { return 0; }
    std::uint32_t speakScriptAnnouncement(const bl::mgr::tts::AnnouncementScriptRequest&,
                                          bool) override {
        return 0;
    }
    void cancelAnnouncement(std::uint32_t, bool) override {}
    void speakAnnouncementByLua(const bl::mgr::tts::AnnouncementScriptRequest&) override {}
    void setTTSLanguage(int) override {}
    void setTTSTone(int) override {}
    void setMute(bool isMute) override { mutes.push_back(isMute); }
    void onVoiceConnected(bool) override {}
    void onVoiceStatus(int) override {}
    void stopAnnouncementImmediately() override { ++silenced; }
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    std::vector<bool> mutes;
    int silenced = 0;
};

class GuidanceControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(configuration());
        m_client = qz_sdk_createPelliumClient();
        // Some twenty kilometres in a few seconds.
        const char* arguments[] = {"qz_pellium_client", demoSpeedArgument()};
        m_client->start(2, arguments);
        control::setAvailability<pellium::route::Routing>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::guidance::Guidance>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::roadbook::Roadbook>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::guidanceviewer::GuidanceViewer>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::guidance::GuidanceExported>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::location::Location>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::toll::Toll>(control::Availability::AVAILABLE);
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        m_main = m_agents.getAgent("BLMainManager", 60000, 1);
        ASSERT_TRUE(m_agents.startAgents());
        ASSERT_TRUE(m_agents.releaseAgents());
        onMain([this] {
            const qz::core::ResourcesBinder binder(&m_model, m_main);
            m_route.reset(new BLRouteController(binder, &m_factory, nullptr, [] { return kNow; }));
            m_guidance.reset(new BLGuidanceController(binder, &m_factory, nullptr, m_route.get(),
                                                      [] { return kNow; }));
            m_guidance->signInGuidanceActive(m_active.registration());
            m_guidance->signInNextManeuverInfos(m_next.registration());
            m_guidance->signInLaneInfos(m_lanes.registration());
            m_guidance->signInArrivalInfos(m_arrival.registration());
            m_guidance->signInFinalDestinationReached(m_final.registration());
            m_guidance->signInGuidanceSettingsChanged(m_settings.registration());
            m_guidance->signInGuidanceRouteRecorvery(m_recovery.registration());
            m_guidance->registerGuidanceCtrlClient(&m_observer);
            m_guidance->setTtsController(&m_speech);
            m_guidance->setMonotonicClock([this] { return m_nowMs.load(); });
            m_guidance->setConfigurationProvider(&m_configuration);
            m_guidance->setNavMiddleware(&m_middleware);
            m_guidance->setPositionController(&m_position);
            m_guidance->setPositionProvider(&m_positionProvider);
            m_route->signInRouteCalculationStatus(m_routeStatus.registration());
            m_route->onStart();
            m_guidance->onStart();
        });
        ASSERT_TRUE(waitOnMain([this] {
            return m_route->getOperationState() == 3 && m_guidance->getOperationState() == 3;
        }));
    }

    void TearDown() override {
        if (m_guidance) onMain([this] { m_guidance->onStop(0); });
        // A stop during guidance waits for the engine's inactive status.
        waitOnMain([this] { return m_guidance->getOperationState() == 7; });
        onMain([this] {
            m_guidance->deregisterGuidanceCtrlClient(&m_observer);
            m_route->onStop(0);
        });
        m_agents.stop();
        m_guidance.reset();
        m_route.reset();
        CInterfaceFactory::setPelliumClient({});
        if (m_client != nullptr) m_client->release();
        control::reset();
    }

    virtual const char* demoSpeedArgument() const { return "--pellium.demo_speed=500"; }

    // The road book is followed as the shipped configuration has it.
    virtual std::string configuration() const { return "[IVI_REG_ENABLE]\nguid_roadbook = true\n"; }

    void onMain(std::function<void()> function) { ASSERT_TRUE(qztest::runOnAgent(m_main, function)); }

    bool waitOnMain(std::function<bool()> condition) { return qztest::waitOnAgent(m_main, condition); }

    // Calls the operation on the main agent; the answer's status, -1 while none came.
    template <class Interface, class Record>
    int call(Interface& target, void (Interface::*slot)(qz::comm::InterfaceBase::Call<Record>),
             std::function<void(Record&)> fill = {}) {
        auto record = std::make_shared<Record>();
        record->m_Routine = &recordAnswer<Record>;
        if (fill) fill(*record);
        m_records.push_back(record);
        int status = -1;
        onMain([&] {
            answers().clear();
            (target.*slot)(qz::comm::InterfaceBase::Call<Record>(record.get()));
            status = answers().empty() ? -1 : answers().back();
        });
        return status;
    }
    // The status the last call's record received later (0 while none), on the main agent.
    template <class Record>
    int statusHere() {
        return std::static_pointer_cast<Record>(m_records.back())->m_Status;
    }
    template <class Record>
    int laterStatus() {
        int status = 0;
        onMain([&] { status = statusHere<Record>(); });
        return status;
    }

    // Two stops, about 8.7 and then 11 km: turns, a roundabout, the waypoint, the destination.
    void calculateRoute(std::vector<double> latitudes = {48.2, 48.3}) {
        const int started = call<Routing, Routing::StartTourCalculationRecord>(
                              *m_route, &Routing::StartTourCalculation,
                              [&](Routing::StartTourCalculationRecord& r) {
                                  for (double latitude : latitudes) {
                                      navigation::RouteInfos::TourElement element;
                                      element.location.name = "stop";
                                      element.location.coordinate.latitude = latitude;
                                      element.location.coordinate.longitude = 11.65;
                                      r.m_Argument.tour.push_back(element);
                                  }
                              });
        ASSERT_EQ(RESULT, started);
        ASSERT_TRUE(waitOnMain([this] {
            const auto route = m_route->getCurrentRoute();
            return route && route->distanceCm > 0;
        }));
    }

    int startGuidance() {
        call<Guidance, Guidance::StartGuidanceRecord>(*m_guidance, &Guidance::StartGuidance);
        waitOnMain([this] { return statusHere<Guidance::StartGuidanceRecord>() != 0; });
        return laterStatus<Guidance::StartGuidanceRecord>();
    }

    bool active() {
        auto values = m_active.values();
        return !values.empty() && values.back().isGuidanceActive;
    }

    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agents m_agents;
    qz::core::Agent m_main;
    CInterfaceFactory m_factory;
    qz::sdk::PelliumClient* m_client = nullptr;
    Probe<Guidance::GuidanceActiveRecord> m_active;
    Probe<Guidance::NextManeuverInfosRecord> m_next;
    Probe<Guidance::LaneInfosRecord> m_lanes;
    Probe<Guidance::ArrivalInfosRecord> m_arrival;
    Probe<Guidance::FinalDestinationReachedRecord> m_final;
    Probe<Guidance::GuidanceSettingsChangedRecord> m_settings;
    Probe<Guidance::GuidanceRouteRecorveryRecord> m_recovery;
    Probe<Routing::RouteCalculationStatusRecord> m_routeStatus;
    Probe<Guidance::GuidanceManeuverListRecord> m_lists;
    Client m_observer;
    Speech m_speech;
    FakeConfiguration m_configuration;
    Middleware m_middleware;
    PositionController m_position;
    PositionProvider m_positionProvider;
    std::atomic<std::int64_t> m_nowMs{1000};
    std::vector<std::shared_ptr<void>> m_records;
    std::unique_ptr<BLRouteController> m_route;
    std::unique_ptr<BLGuidanceController> m_guidance;
    // Guidance as the route controller reaches it, once a test hands it over.
    std::unique_ptr<bl::mgr::route::RouteGuidanceAdaptor<BLGuidanceController>> m_routeGuidance;
};

TEST_F(GuidanceControllerTest, GuidanceDrivesToTheDestinationWithManeuversLanesAndArrival) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    auto operations = control::operations("guidance::Guidance");
    // The road book's maneuver requests race the subscription: they follow its own progress.
    operations.erase(std::remove(operations.begin(), operations.end(), "GetManeuversList"), operations.end());
    operations.resize(std::min<std::size_t>(operations.size(), 14));
    // The voice guidance setting goes out at the start; the third listener is the road book's
    // maneuver requester, the fourth the route list (its toll booths' decision points), the
    // fifth the next-maneuver handler, which follows the maneuvers once guidance is active.
    EXPECT_EQ(operations, (std::vector<std::string>{"addListener", "addListener",
                                                    "SetVoiceGuidance", "SetVoiceOutputState",
                                                    "SetAnnouncementLevel",
                                                    "SubscribeGuidanceStatusChanged",
                                                    "SubscribeWaypointReached",
                                                    "SubscribeActiveRouteChanged", "addListener",
                                                    "addListener", "addListener",
                                                    "SetRouteCalculationMode",
                                                    "StartGuidance", "SubscribeGuidanceManeuverInfo"}));
    ASSERT_TRUE(waitOnMain([this] {
        auto finals = m_final.values();
        return !finals.empty() && finals.back().isFinalDestinationReached;
    }));
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    onMain([this] {
        // The first maneuver: a right turn into Street 1, in the right lane, getting closer.
        std::vector<GuidanceInfos::NextManeuverInfos> firsts;
        std::vector<std::string> streets;
        for (const auto& v : m_next.values()) {
            const auto& info = v.nextManeuverInfos;
            if (info.turnToStreets == "Street 1") firsts.push_back(info);
            if (streets.empty() || streets.back() != info.turnToStreets)
                streets.push_back(info.turnToStreets);
        }
        ASSERT_GE(firsts.size(), 2u);
        EXPECT_EQ(firsts[0].nextManeuverSymbolInfo.symbolIndex, GuidanceInfos::ManeuverSymbol::TURN_RIGHT);
        EXPECT_GE(firsts[0].distanceManeuver, firsts.back().distanceManeuver);
        EXPECT_GT(firsts[0].traveTimeToManeuver, 0u);
        EXPECT_EQ(firsts[0].etaTimeToManeuver, kNow + firsts[0].traveTimeToManeuver);
        ASSERT_EQ(firsts[0].LaneInfos.LaneInfos.size(), 3u);
        EXPECT_EQ(firsts[0].LaneInfos.LaneInfos[2].laneStatus, GuidanceInfos::LaneStatus::RECOMMENDED);
        EXPECT_EQ(firsts[0].LaneInfos.LaneInfos[0].laneStatus,
                  GuidanceInfos::LaneStatus::NOT_RECOMMENDED);
        // In driving order, then blank once guidance is over.
        EXPECT_EQ(streets, (std::vector<std::string>{"", "Street 1", "B301/Ring Road", "waypoint Stop 1",
                                                     "Street 4", "B304/Ring Road", "Destination", ""}));
        EXPECT_TRUE(m_lanes.values().back().laneInfos.LaneInfos.empty());
        // The roundabouts draw their way out from the meta information's exit angle.
        std::size_t roundabouts = 0;
        for (const auto& v : m_next.values()) {
            const auto& info = v.nextManeuverInfos;
            if (info.turnToStreets.find("Ring Road") == std::string::npos) continue;
            ++roundabouts;
            EXPECT_EQ(info.nextManeuverSymbolInfo.symbolIndex,
                      GuidanceInfos::ManeuverSymbol::ROUNDABOUT_TRAFFICSENSE_RIGHT_STRAIGHT)
                << info.turnToStreets;
            EXPECT_EQ(info.nextManeuverSymbolInfo.roundaboutExitNumber, 2u);
        }
        EXPECT_GE(roundabouts, 2u);

        // The remaining distance shrinks, its time with it; the waypoint counts as reached.
        std::vector<navigation::RouteInfos::ArrivalInfos> arrivals;
        for (const auto& v : m_arrival.values())
            if (!v.arrivalInfos.arrivalInfos.empty()) arrivals.push_back(v.arrivalInfos);
        ASSERT_GE(arrivals.size(), 3u);
        // The destination's entry comes last.
        const auto& first = arrivals.front().arrivalInfos.back();
        const auto& last = arrivals.back().arrivalInfos.back();
        EXPECT_GT(first.distanceToDest, 15000);
        EXPECT_LT(last.distanceToDest, first.distanceToDest);
        EXPECT_LT(last.timeToDest, first.timeToDest);
        EXPECT_EQ(first.timeOfArrival.Year, 2023u);
        EXPECT_FALSE(first.distanceToDestination.empty());
        bool afterWaypoint = false;
        for (const auto& a : arrivals) afterWaypoint = afterWaypoint || a.currentDestinationIndex == 1;
        EXPECT_TRUE(afterWaypoint);
        EXPECT_TRUE(m_arrival.values().back().arrivalInfos.arrivalInfos.empty());
        // The waypoint on the way, then the destination.
        std::vector<bool> finals;
        for (const auto& v : m_final.values()) finals.push_back(v.isFinalDestinationReached);
        EXPECT_EQ(finals, (std::vector<bool>{false, false, false, true}));
        EXPECT_FALSE(m_guidance->getGuidedRoute());
        EXPECT_EQ(m_observer.started, 1);
        EXPECT_EQ(m_observer.states, (std::vector<bool>{true, false}));
        EXPECT_FALSE(m_guidance->settings().isGuidanceActive);
    });
}

// The guided route's road book, as the controller subscribes it.
bool guidedRoadBook(const control::Call& c) {
    return c.operation == "Subscribe" &&
           std::vector<std::string>(c.arguments.begin(), c.arguments.begin() + std::min<std::size_t>(c.arguments.size(), 10)) ==
               std::vector<std::string>{"1", "1", "1", "2", "1510", "10", "3", "1511", "-1", "-1"};
}

TEST_F(GuidanceControllerTest, EveryDestinationHasItsArrivalAndAPassedWaypointShowsNothingLeft) {
    calculateRoute();
    // What the controller holds whenever the remaining time comes: the destination index and
    // the waypoints ahead.
    std::vector<std::pair<std::uint32_t, std::size_t>> held;
    m_observer.onRemaining = [&] {
        held.emplace_back(m_arrival.values().back().arrivalInfos.currentDestinationIndex,
                          m_guidance->waypointsAhead().size());
    };
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] {
        auto finals = m_final.values();
        return !finals.empty() && finals.back().isFinalDestinationReached;
    }));
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    onMain([&] {
        m_observer.onRemaining = nullptr;
        int subscriptions = 0;
        for (const auto& c : control::calls("roadbook::Roadbook")) subscriptions += guidedRoadBook(c);
        EXPECT_EQ(subscriptions, 1);
        std::vector<navigation::RouteInfos::ArrivalInfos> before, after;
        for (const auto& v : m_arrival.values()) {
            const auto& a = v.arrivalInfos;
            if (a.arrivalInfos.empty()) continue;
            // The waypoint, then the destination, every time.
            ASSERT_EQ(a.arrivalInfos.size(), 2u);
            (a.currentDestinationIndex == 0 ? before : after).push_back(a);
        }
        ASSERT_GE(before.size(), 2u);
        ASSERT_GE(after.size(), 1u);
        // On the way to the waypoint the second leg keeps its length (over 10 km, so within
        // the display's kilometre steps).
        const auto& start = before.front().arrivalInfos;
        const std::int32_t secondLeg = start[1].distanceToDest - start[0].distanceToDest;
        EXPECT_GT(start[0].distanceToDest, 7000);
        EXPECT_GT(secondLeg, 10000);
        EXPECT_LT(start[0].timeToDest, start[1].timeToDest);
        EXPECT_FALSE(start[0].timeToDestination.empty());
        for (const auto& a : before) {
            EXPECT_NEAR(a.arrivalInfos[1].distanceToDest - a.arrivalInfos[0].distanceToDest, secondLeg, 1000);
            EXPECT_LE(a.arrivalInfos[0].distanceToDest, start[0].distanceToDest);
        }
        EXPECT_LT(before.back().arrivalInfos[0].distanceToDest, start[0].distanceToDest);
        // Once passed, the waypoint has nothing left; the destination still has.
        for (const auto& a : after) {
            EXPECT_EQ(a.arrivalInfos[0].distanceToDest, 0);
            EXPECT_EQ(a.arrivalInfos[0].timeToDest, 0);
            EXPECT_EQ(a.arrivalInfos[0].timeToDestination, "0:00");
            EXPECT_GT(a.arrivalInfos[1].distanceToDest, 0);
        }
        // The waypoint leaves the list once, whether its notification or the position comes
        // first (then for a moment the index still names it while it is gone already): the
        // destination stays until guidance ends, and neither goes back.
        ASSERT_FALSE(held.empty());
        for (std::size_t i = 0; i < held.size(); ++i) {
            const auto& h = held[i];
            EXPECT_TRUE(h.first == 0 ? (h.second == 2u || h.second == 1u) : h.second == 1u) << h.first;
            if (i > 0) {
                EXPECT_GE(h.first, held[i - 1].first);
                EXPECT_LE(h.second, held[i - 1].second);
            }
        }
        EXPECT_EQ(held.back().first, 1u);
        EXPECT_TRUE(m_guidance->waypointsAhead().empty());
        EXPECT_TRUE(m_arrival.values().back().arrivalInfos.arrivalInfos.empty());
    });
}

// The guidance view with the viewer's window notifications switched on.
class GuidanceViewTest : public GuidanceControllerTest {
protected:
    std::string configuration() const override {
        return "[IVI_REG_ENABLE]\nguid_roadbook = true\nguid_viewer = true\n";
    }
    void SetUp() override {
        GuidanceControllerTest::SetUp();
        onMain([this] { m_guidance->signInManeuverViewInfo(m_views.registration()); });
    }
    // Stored at once, as the view reads it.
    void setCrossPoint(bool on) {
        navigation::GuidanceSettings::GuidanceSettings current;
        onMain([&] { current = m_settings.values().back().guidanceSettings; });
        call<Guidance, Guidance::UpdateGuidanceSettingsRecord>(
            *m_guidance, &Guidance::UpdateGuidanceSettings,
            [current, on](Guidance::UpdateGuidanceSettingsRecord& r) {
                r.m_Argument.guidanceSettings = current;
                r.m_Argument.guidanceSettings.crossPointDisplayed = on;
            });
    }
    // The arguments of the viewer's requests of one operation, in order.
    static std::vector<std::vector<std::string>> viewerCalls(const std::string& operation) {
        std::vector<std::vector<std::string>> found;
        for (const auto& c : control::calls("guidanceviewer::GuidanceViewer"))
            if (c.operation == operation) found.push_back(c.arguments);
        return found;
    }
    static std::vector<std::string> lastViewerCall(const std::string& operation) {
        const auto found = viewerCalls(operation);
        if (found.empty()) return {};
        std::vector<std::string> last = found.back();
        last.pop_back();  // the ticket
        return last;
    }
    // The views published: (type, maneuver).
    std::vector<std::pair<int, std::uint32_t>> views() {
        std::vector<std::pair<int, std::uint32_t>> found;
        for (const auto& v : m_views.values())
            found.emplace_back(static_cast<int>(v.maneuverViewInfo.maneuverViewType), v.maneuverViewInfo.maneuverId);
        return found;
    }
    Probe<Guidance::ManeuverViewInfoRecord> m_views;
};

const std::string VISIBLE_TEXT = "36863";
const std::string INVISIBLE_TEXT = "32768";

TEST_F(GuidanceViewTest, TheViewOfEachTurnAndRoundaboutAheadShowsAndGoesOnceItIsPassed) {
    EXPECT_EQ(control::callCount("guidanceviewer::GuidanceViewer", "SubscribeGuidanceViewWindow"), 1u);
    setCrossPoint(true);
    onMain([this] { m_guidance->applySettings(0); });
    EXPECT_EQ(lastViewerCall("SetViewKindDisplaySettingList"),
              (std::vector<std::string>{"0", "0", "4:1", "5:1", "7:1"}));
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] {
        auto finals = m_final.values();
        return !finals.empty() && finals.back().isFinalDestinationReached;
    }));
    ASSERT_TRUE(waitOnMain([this] { return !views().empty() && views().back().first == 0; }));
    onMain([this] {
        // Turns get a junction view, roundabouts an intersection map, waypoints and the
        // destination none; each goes before the next comes.
        std::vector<std::pair<int, std::uint32_t>> shown;
        int previous = 0;
        for (const auto& v : views()) {
            if (v.first != 0) {
                EXPECT_EQ(previous, 0) << v.second;
                shown.push_back(v);
            }
            previous = v.first;
        }
        EXPECT_EQ(shown, (std::vector<std::pair<int, std::uint32_t>>{{1, 0}, {2, 1}, {1, 3}, {2, 4}}));
        EXPECT_EQ(views().back(), (std::pair<int, std::uint32_t>{0, 0}));
    });
    const auto visibles = viewerCalls("SetGuidanceViewVisible");
    EXPECT_EQ(std::count_if(visibles.begin(), visibles.end(),
                            [](const std::vector<std::string>& a) { return a[1] == VISIBLE_TEXT; }),
              4);
}

TEST_F(GuidanceViewTest, TheHmiHidesAndShowsTheViewUntilTheEngineReportsTheNextOne) {
    using Type = GuidanceInfos::ManeuverViewType;
    using Visibility = GuidanceInfos::VisibilityMode;
    using Suppress = GuidanceInfos::SuppressMode;
    const auto visible = [this](Visibility mode) {
        return call<Guidance, Guidance::SetGuidanceViewVisibleRecord>(
            *m_guidance, &Guidance::SetGuidanceViewVisible,
            [mode](Guidance::SetGuidanceViewVisibleRecord& r) { r.m_Argument.VisibilityMode = mode; });
    };
    const auto suppress = [this](Suppress mode) {
        return call<Guidance, Guidance::SuppressGuidanceViewRecord>(
            *m_guidance, &Guidance::SuppressGuidanceView,
            [mode](Guidance::SuppressGuidanceViewRecord& r) { r.m_Argument.SuppressMode = mode; });
    };
    const auto report = [this](std::int32_t mode, std::int32_t kind) {
        onMain([&] { m_guidance->onGuidanceViewWindow(3, mode, kind); });
    };
    // What the engine's report does with the cross-point display on and off: the window's
    // visibility sent and the view published (none published: -1).
    const struct {
        bool crossPoint;
        std::int32_t kind;
        std::string sent;
        int published;
    } cases[] = {
        {true, 5, VISIBLE_TEXT, static_cast<int>(Type::JUNCTION_VIEW)},
        {true, 4, VISIBLE_TEXT, static_cast<int>(Type::INTERSECTION_MAP)},
        {true, 7, VISIBLE_TEXT, static_cast<int>(Type::NONE)},
        {false, 5, INVISIBLE_TEXT, -1},
    };
    for (const auto& c : cases) {
        setCrossPoint(c.crossPoint);
        const std::size_t before = m_views.values().size();
        report(0x8FFF, c.kind);
        ASSERT_TRUE(control::waitForCall("guidanceviewer::GuidanceViewer", "SetGuidanceViewVisible",
                                         viewerCalls("SetGuidanceViewVisible").size(), kTimeout));
        EXPECT_EQ(lastViewerCall("SetGuidanceViewVisible"), (std::vector<std::string>{"0", c.sent})) << c.kind;
        onMain([&] {
            if (c.published < 0) {
                EXPECT_EQ(m_views.values().size(), before) << c.kind;
            } else {
                ASSERT_EQ(m_views.values().size(), before + 1) << c.kind;
                EXPECT_EQ(views().back(), (std::pair<int, std::uint32_t>{c.published, 4294967295u})) << c.kind;
            }
        });
    }
    // A junction view suppressed for the maneuver stays hidden until suppression is lifted.
    setCrossPoint(true);
    report(0x8FFF, 5);
    EXPECT_EQ(RESULT, suppress(Suppress::CURRENT_MANEUVER));
    EXPECT_EQ(lastViewerCall("SetGuidanceViewVisible"), (std::vector<std::string>{"0", INVISIBLE_TEXT}));
    std::size_t sent = viewerCalls("SetGuidanceViewVisible").size();
    EXPECT_EQ(RESULT, visible(Visibility::VISIBLE));
    EXPECT_EQ(viewerCalls("SetGuidanceViewVisible").size(), sent);
    EXPECT_EQ(RESULT, suppress(Suppress::ALL_MANEUVERS));
    std::size_t published = 0;
    onMain([&] { published = m_views.values().size(); });
    EXPECT_EQ(RESULT, visible(Visibility::VISIBLE));
    EXPECT_EQ(lastViewerCall("SetGuidanceViewVisible"), (std::vector<std::string>{"0", VISIBLE_TEXT}));
    onMain([&] {
        EXPECT_EQ(m_views.values().size(), published + 1);
        EXPECT_EQ(views().back().first, static_cast<int>(Type::JUNCTION_VIEW));
    });
    // An invisible report empties the view; nothing shows it again before the next report.
    report(0x8000, 5);
    onMain([&] { EXPECT_EQ(views().back(), (std::pair<int, std::uint32_t>{0, 0})); });
    sent = viewerCalls("SetGuidanceViewVisible").size();
    EXPECT_EQ(RESULT, visible(Visibility::VISIBLE));
    EXPECT_EQ(viewerCalls("SetGuidanceViewVisible").size(), sent);
    // The HMI's switch of the enlarged views, and the theme with the light mode.
    for (bool disable : {true, false}) {
        const int answered = call<Guidance, Guidance::SetEnlargeViewDisableRecord>(
            *m_guidance, &Guidance::SetEnlargeViewDisable,
            [disable](Guidance::SetEnlargeViewDisableRecord& r) { r.m_Argument.isDisable = disable; });
        EXPECT_EQ(RESULT, answered);
        const std::string on = disable ? "0" : "1";
        EXPECT_EQ(lastViewerCall("SetViewKindDisplaySettingList"),
                  (std::vector<std::string>{"0", "0", "4:" + on, "5:" + on, "7:" + on}));
    }
    for (std::int32_t mode : {1, 0, 2}) {
        onMain([&] { m_configuration.setLightMode(mode); });
        EXPECT_EQ(lastViewerCall("SetTheme"), (std::vector<std::string>{"0", mode == 1 ? "1" : "0"})) << mode;
    }
}

// A guided route calculated anew (here: to the destination only) has its own destinations:
// the arrival follows the new route, not the old one's waypoints.
TEST_F(GuidanceControllerTest, ARouteCalculatedAnewDuringGuidanceBringsItsOwnArrival) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return m_arrival.values().back().arrivalInfos.arrivalInfos.size() == 2; }));
    bl::mgr::guidance::IBLGuidanceController::RouteContainerPtr first;
    onMain([&] { first = m_route->getCurrentRoute(); });
    calculateRoute({48.3});
    ASSERT_TRUE(waitOnMain([&] { return m_route->getCurrentRoute() != first; }));
    onMain([this] {
        auto route = m_route->getCurrentRoute();
        route->routeType = bl::mgr::common::BLRouteContainer::ROUTE_TYPE_SKIPPED_WAYPOINT;
        m_guidance->newRouteAvailable(route);
    });
    ASSERT_TRUE(waitOnMain([this] {
        const auto shown = m_arrival.values().back().arrivalInfos;
        return shown.arrivalInfos.size() == 1 && shown.arrivalInfos[0].distanceToDest > 0;
    }));
    onMain([this] {
        EXPECT_EQ(m_guidance->getGuidedRoute(), m_route->getCurrentRoute());
        EXPECT_EQ(m_arrival.values().back().arrivalInfos.currentDestinationIndex, 0u);
    });
}

// Without the road-book switch nothing follows the guided route's road book.
class GuidanceWithoutRoadBookTest : public GuidanceControllerTest {
protected:
    std::string configuration() const override { return ""; }
};

TEST_F(GuidanceWithoutRoadBookTest, GuidanceRunsWithoutArrival) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] {
        auto finals = m_final.values();
        return !finals.empty() && finals.back().isFinalDestinationReached;
    }));
    onMain([this] {
        for (const auto& c : control::calls("roadbook::Roadbook")) EXPECT_FALSE(guidedRoadBook(c));
        for (const auto& v : m_arrival.values()) EXPECT_TRUE(v.arrivalInfos.arrivalInfos.empty());
        EXPECT_FALSE(m_next.values().back().nextManeuverInfos.turnToStreets.empty() &&
                     m_next.values().size() < 3);
    });
}

TEST_F(GuidanceControllerTest, AStopAnswersAfterTheEngineAndClearsTheNextManeuver) {
    // Without a route nothing starts; without guidance a stop has nothing to do.
    EXPECT_EQ(ERROR, startGuidance());
    const int idle = call<Guidance, Guidance::StopGuidanceRecord>(*m_guidance, &Guidance::StopGuidance);
    EXPECT_EQ(RESULT, idle);
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] {
        return active() && m_guidance->settings().isGuidanceActive &&
               !m_next.values().back().nextManeuverInfos.turnToStreets.empty();
    }));
    // The guided route updated in place: the same handle only.
    for (std::uint8_t handle : {std::uint8_t(9), std::uint8_t(1)}) {
        const int updated = call<Guidance, Guidance::IsUpdateGuidedRouteRecord>(
            *m_guidance, &Guidance::IsUpdateGuidedRoute,
            [handle](Guidance::IsUpdateGuidedRouteRecord& r) { r.m_Argument.routeHandle = handle; });
        EXPECT_EQ(RESULT, updated);
    }
    ASSERT_TRUE(control::waitForCall("guidance::Guidance", "StartGuidance", 2,
                                     std::chrono::milliseconds(20000)));
    std::vector<std::string> restart;
    for (const auto& c : control::calls("guidance::Guidance"))
        if (c.operation == "StartGuidance") restart = c.arguments;
    EXPECT_EQ(restart, (std::vector<std::string>{"0", "1", "36865", "null"}));
    // Guidance was running when the settings were last stored.
    const int recovery = call<Guidance, Guidance::RequestGuidanceRouteRecorveryStatusRecord>(
        *m_guidance, &Guidance::RequestGuidanceRouteRecorveryStatus);
    EXPECT_EQ(RESULT, recovery);
    onMain([this] { EXPECT_TRUE(m_recovery.values().back().guidanceActive); });
    onMain([this] { EXPECT_EQ(m_speech.silenced, 0); });
    // Answered by the engine's reply.
    const int pending = call<Guidance, Guidance::StopGuidanceRecord>(*m_guidance, &Guidance::StopGuidance);
    EXPECT_EQ(-1, pending);
    // What guidance was saying stops with it.
    onMain([this] { EXPECT_EQ(m_speech.silenced, 1); });
    ASSERT_TRUE(waitOnMain([this] { return statusHere<Guidance::StopGuidanceRecord>() == RESULT; }));
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    onMain([this] {
        EXPECT_EQ(m_next.values().back().nextManeuverInfos, GuidanceInfos::NextManeuverInfos());
        EXPECT_TRUE(m_lanes.values().back().laneInfos.LaneInfos.empty());
        EXPECT_TRUE(m_arrival.values().back().arrivalInfos.arrivalInfos.empty());
        EXPECT_FALSE(m_guidance->getGuidedRoute());
        EXPECT_FALSE(m_guidance->settings().isGuidanceActive);
        // A stop ends the route too (StopGuidanceNoCancelRoute keeps it).
        EXPECT_FALSE(m_route->getCurrentRoute());
    });
    const auto stops = control::calls("guidance::Guidance");
    std::vector<std::string> stopArguments;
    for (const auto& c : stops)
        if (c.operation == "StopGuidance") stopArguments = c.arguments;
    ASSERT_GE(stopArguments.size(), 2u);
    EXPECT_EQ(stopArguments[1], "0");
}

TEST_F(GuidanceControllerTest, TheManeuverListFollowsTheRoadBookAheadOfTheVehicle) {
    Probe<Guidance::GuidanceManeuverListRecord>& lists = m_lists;
    onMain([&] { m_guidance->signInGuidanceManeuverList(lists.registration()); });
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    // The subscription asks for the guidance road book's element types of the guided route.
    ASSERT_TRUE(control::waitForCall("roadbook::Roadbook", "Subscribe", 1, std::chrono::milliseconds(20000)));
    // The route list and the controller subscribe the same route for their own types: one of
    // the subscriptions is the maneuver list's.
    const auto maneuverList = [](const control::Call& c) {
        return c.operation == "Subscribe" && c.arguments.size() > 4 && c.arguments[3] == "2" &&
               c.arguments[4] == "1000";
    };
    ASSERT_TRUE(waitOnMain([&] {
        for (const auto& c : control::calls("roadbook::Roadbook")) {
            if (maneuverList(c)) return true;
        }
        return false;
    }));
    std::vector<std::string> subscribe;
    for (const auto& c : control::calls("roadbook::Roadbook"))
        if (maneuverList(c)) subscribe = c.arguments;
    subscribe.pop_back();  // the ticket
    EXPECT_EQ(subscribe, (std::vector<std::string>{"1", "1", "1", "2", "1000", "1001", "1003", "1004",
                                                   "1100", "2000", "1006", "-1", "-1"}));
    const int asked = call<Guidance, Guidance::RequestGuidanceManeuverListRecord>(
        *m_guidance, &Guidance::RequestGuidanceManeuverList,
        [](Guidance::RequestGuidanceManeuverListRecord& r) {
            r.m_Argument.distance = 0;
            r.m_Argument.count = 10;
        });
    EXPECT_EQ(RESULT, asked);
    using Ope = GuidanceInfos::ManeuverOpeType;
    auto entries = [&](Ope ope) {
        std::vector<GuidanceInfos::ManeuverInfo> out;
        for (const auto& v : lists.values())
            for (const auto& info : v.maneuverInfoList)
                if (info.ManeuverOpeType == ope) out.push_back(info);
        return out;
    };
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    onMain([&] {
        // The elements ahead, nearest to the end first, each with its time from the vehicle:
        // the destination, the maneuvers after the waypoint, the waypoint, the maneuvers
        // before it (those the car passed before the list came are not in it).
        std::vector<GuidanceInfos::ManeuverInfo> firstList;
        std::uint32_t maxCount = 0;
        for (const auto& v : lists.values()) {
            if (!v.maneuverInfoList.empty() &&
                v.maneuverInfoList[0].ManeuverOpeType == Ope::MANEUVEROPE_ADD) {
                firstList = v.maneuverInfoList;
                maxCount = v.maxCount;
                break;
            }
        }
        ASSERT_FALSE(firstList.empty());
        EXPECT_EQ(maxCount, 6u);
        const std::vector<std::string> ahead = {"stop", "Ring Road", "Street 4", "stop", "Ring Road",
                                                "Street 1"};
        using T = GuidanceInfos::ManeuverElementType;
        const std::vector<T> kinds = {T::WAYPOINT, T::MANEUVER, T::MANEUVER, T::WAYPOINT,
                                      T::MANEUVER, T::MANEUVER};
        ASSERT_LE(firstList.size(), ahead.size());
        for (std::size_t i = 0; i < firstList.size(); ++i) {
            const auto& info = firstList[i];
            EXPECT_EQ(info.Name, ahead[i]);
            EXPECT_EQ(info.ElementType, kinds[i]) << info.Name;
            EXPECT_GT(info.ManeuverTraveTime.DistanceToEndTime, 0u) << info.Name;
            EXPECT_EQ(info.ManeuverTraveTime.ETATime, kNow + info.ManeuverTraveTime.DistanceToEndTime);
            // Measured from one vehicle position.
            EXPECT_EQ(info.ManeuverTraveTime.Distance + info.ManeuverTraveTime.DistanceToEnd,
                      firstList[0].ManeuverTraveTime.Distance + firstList[0].ManeuverTraveTime.DistanceToEnd);
        }
        if (firstList.size() == ahead.size()) {
            const auto& turn =
                std::get<GuidanceInfos::GuidanceManeuver>(firstList.back().ManeuverData);
            EXPECT_EQ(turn.ManeuverSymbol, GuidanceInfos::ManeuverSymbol::TURN_RIGHT);
            EXPECT_EQ(turn.LaneInfos.LaneInfos.size(), 3u);
        }
        // Passed elements go in driving order: the nearest to the car first.
        const auto deleted = entries(Ope::MANEUVEROPE_DELETE);
        ASSERT_FALSE(deleted.empty());
        EXPECT_EQ(deleted.front().Name, firstList.back().Name);
        // Guidance over: the list is empty.
        EXPECT_TRUE(lists.values().back().maneuverInfoList.empty());
    });
}

TEST_F(GuidanceControllerTest, PointsOfTheGuidedRouteGetTheirTravelTimesAsTheCarAdvances) {
    Probe<Guidance::DistanceTraveTimeListRecord> points;
    onMain([&] {
        m_guidance->signInDistanceTraveTimeList(points.registration());
        m_guidance->signInGuidanceManeuverList(m_lists.registration());
    });
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    // The points are taken on the road book the maneuver list follows: ask once it is there.
    call<Guidance, Guidance::RequestGuidanceManeuverListRecord>(
        *m_guidance, &Guidance::RequestGuidanceManeuverList,
        [](Guidance::RequestGuidanceManeuverListRecord& r) { r.m_Argument.count = 10; });
    ASSERT_TRUE(waitOnMain([this] { return !m_lists.values().empty(); }));
    // The destination and a point ten kilometres before it, in metres to the end; a point
    // beyond what the road book counts in centimetres is on no route (it would wrap to 4 cm).
    const int asked = call<Guidance, Guidance::RequestDistanceTraveTimeListRecord>(
        *m_guidance, &Guidance::RequestDistanceTraveTimeList,
        [](Guidance::RequestDistanceTraveTimeListRecord& r) {
            r.m_Argument.Distancelist = {0, 42949673, 10000};
        });
    EXPECT_EQ(RESULT, asked);
    auto lists = [&] {
        std::vector<std::vector<GuidanceInfos::ManeuverTraveTime>> out;
        for (const auto& v : points.values())
            if (!v.maneuverTraveTimeList.empty()) out.push_back(v.maneuverTraveTimeList);
        return out;
    };
    // Until the destination is shown nearer.
    ASSERT_TRUE(waitOnMain([&] {
        const auto all = lists();
        return all.size() >= 2 && all.back()[0].DistanceToEnd < all.front()[0].DistanceToEnd;
    }));
    onMain([&] {
        const auto all = lists();
        const auto& first = all.front();
        ASSERT_FALSE(first.empty());
        // Points in display metres, measured from the car, with their arrival times.
        ASSERT_LE(first.size(), 2u);
        EXPECT_EQ(first[0].Distance, 0u);
        EXPECT_GT(first[0].DistanceToEndTime, 0u);
        EXPECT_EQ(first[0].ETATime, kNow + first[0].DistanceToEndTime);
        if (first.size() == 2) {
            EXPECT_EQ(first[1].Distance, 10000u);
            EXPECT_LT(first[1].DistanceToEnd, first[0].DistanceToEnd);
            EXPECT_LT(first[1].DistanceToEndTime, first[0].DistanceToEndTime);
        }
        // The destination comes nearer with every list.
        for (std::size_t i = 1; i < all.size(); ++i) {
            EXPECT_EQ(all[i][0].Distance, 0u);
            EXPECT_LE(all[i][0].DistanceToEnd, all[i - 1][0].DistanceToEnd);
        }
        EXPECT_LT(all.back()[0].DistanceToEnd, first[0].DistanceToEnd);
    });
}

TEST_F(GuidanceControllerTest, TheLostEngineEndsGuidanceAndTheControllerAtOnce) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] {
        return !m_next.values().back().nextManeuverInfos.turnToStreets.empty() &&
               !m_arrival.values().back().arrivalInfos.arrivalInfos.empty();
    }));
    control::setAvailability<pellium::guidance::Guidance>(control::Availability::UNAVAILABLE);
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
    onMain([this] {
        EXPECT_FALSE(active());
        EXPECT_EQ(m_next.values().back().nextManeuverInfos, GuidanceInfos::NextManeuverInfos());
        EXPECT_TRUE(m_arrival.values().back().arrivalInfos.arrivalInfos.empty());
        EXPECT_FALSE(m_guidance->getGuidedRoute());
    });
}

TEST_F(GuidanceControllerTest, SettingsAreStoredAtOnceAndAppliedOnlyByTheApplyStep) {
    // A change of the settings last published.
    auto update = [this](std::function<void(navigation::GuidanceSettings::GuidanceSettings&)> change) {
        navigation::GuidanceSettings::GuidanceSettings current;
        onMain([&] { current = m_settings.values().back().guidanceSettings; });
        return call<Guidance, Guidance::UpdateGuidanceSettingsRecord>(
            *m_guidance, &Guidance::UpdateGuidanceSettings,
            [current, change](Guidance::UpdateGuidanceSettingsRecord& r) {
                r.m_Argument.guidanceSettings = current;
                change(r.m_Argument.guidanceSettings);
            });
    };
    std::size_t published = 0;
    std::vector<std::int32_t> trafficLights;
    std::vector<bool> announcements;
    onMain([&] {
        published = m_settings.values().size();
        m_guidance->setTrafficLightSink([&](std::int32_t mode) { trafficLights.push_back(mode); });
        m_guidance->setTrafficAnnouncementSink([&](bool on) { announcements.push_back(on); });
    });
    // Only borderCrossingInformation: kept, but nothing to apply.
    EXPECT_EQ(RESULT, update([](auto& s) { s.borderCrossingInformation = !s.borderCrossingInformation; }));
    onMain([&] {
        m_guidance->applySettings(0);
        EXPECT_EQ(m_settings.values().size(), published);
        EXPECT_NE(m_guidance->settings().guidanceSettings.borderCrossingInformation,
                  m_settings.values().back().guidanceSettings.borderCrossingInformation);
    });
    // A real change waits for the apply, which derives the intersection voice level.
    EXPECT_EQ(RESULT, update([](auto& s) {
                  s.isETA = !s.isETA;
                  s.trafficAnnouncements = false;
                  s.voiceGuidanceFrequenceMode =
                      navigation::GuidanceSettings::VoiceGuidanceFrequenceMode::NORMAL;
              }));
    onMain([&] {
        EXPECT_EQ(m_settings.values().size(), published);
        m_guidance->applySettings(0);
        ASSERT_EQ(m_settings.values().size(), published + 1);
        // The map's traffic lights follow each publication, the traffic controller's
        // announcements each apply.
        EXPECT_EQ(trafficLights, (std::vector<std::int32_t>{
                                     m_guidance->settings().guidanceExtensionSettings.intersectionInfoMode}));
        EXPECT_EQ(announcements, std::vector<bool>{false});
        EXPECT_EQ(m_settings.values().back().guidanceSettings.isETA,
                  m_guidance->settings().guidanceSettings.isETA);
        EXPECT_EQ(m_guidance->settings().guidanceExtensionSettings.intersectionVoiceGuidanceMode,
                  static_cast<int>(navigation::GuidanceExtension::IntersectionVoiceGuidanceMode::LEVEL_1));
        m_guidance->applySettings(0);
        EXPECT_EQ(m_settings.values().size(), published + 1);
    });
    // A mode reply that no start asked for starts nothing.
    calculateRoute();
    onMain([&] { m_guidance->applySettings(1); });
    EXPECT_TRUE(control::waitForCall("guidance::Guidance", "SetRouteCalculationMode", 2,
                                     std::chrono::milliseconds(20000)));
    ASSERT_EQ(RESULT, startGuidance());
    EXPECT_EQ(control::callCount("guidance::Guidance", "StartGuidance"), 1u);
}

TEST_F(GuidanceControllerTest, VoiceGuidanceSwitchesTheEngineAnnouncementsAndTheTtsMute) {
    // On by default: the start turned the engine's announcements on and unmuted the TTS.
    const auto arguments = [](const char* operation) {
        std::vector<std::string> all;
        for (const control::Call& c : control::calls("guidance::Guidance"))
            if (c.operation == operation) all.push_back(c.arguments.front());
        return all;
    };
    onMain([&] { EXPECT_EQ(m_speech.mutes, std::vector<bool>{false}); });
    EXPECT_EQ(arguments("SetVoiceGuidance"), std::vector<std::string>{"1"});
    EXPECT_EQ(arguments("SetVoiceOutputState"), std::vector<std::string>{"66"});
    EXPECT_EQ(control::callCount("guidance::Guidance", "SetAnnouncementLevel"), 1u);
    // Off: the engine stops speaking and the TTS is muted.
    navigation::GuidanceSettings::GuidanceSettings current;
    onMain([&] { current = m_settings.values().back().guidanceSettings; });
    EXPECT_EQ(RESULT, (call<Guidance, Guidance::UpdateGuidanceSettingsRecord>(
                          *m_guidance, &Guidance::UpdateGuidanceSettings,
                          [current](Guidance::UpdateGuidanceSettingsRecord& r) {
                              r.m_Argument.guidanceSettings = current;
                              r.m_Argument.guidanceSettings.voiceGuidanceMode = false;
                          })));
    onMain([&] { m_guidance->applySettings(0); });
    onMain([&] { EXPECT_EQ(m_speech.mutes, (std::vector<bool>{false, true})); });
    EXPECT_EQ(arguments("SetVoiceGuidance"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(arguments("SetVoiceOutputState"), (std::vector<std::string>{"66", "65"}));
    EXPECT_EQ(control::callCount("guidance::Guidance", "SetAnnouncementLevel"), 1u);
}

TEST_F(GuidanceControllerTest, ARepeatGoesToTheEngineOnlyDuringGuidanceAndHalfASecondApart) {
    // {milliseconds later, repeats the engine was asked for by then}; every call is answered.
    const struct {
        std::int64_t laterMs;
        std::size_t sent;
    } steps[] = {{600, 0}, {0, 1}, {300, 1}, {300, 2}, {200, 2}, {299, 2}, {1, 3}};
    const auto repeat = [this] {
        return call<Guidance, Guidance::RetriggerAcousticOutputRecord>(
            *m_guidance, &Guidance::RetriggerAcousticOutput);
    };
    // Not during guidance: nothing sent, and the next one after the start is not held back.
    m_nowMs += steps[0].laterMs;
    EXPECT_EQ(RESULT, repeat());
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    for (std::size_t i = 1; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        m_nowMs += steps[i].laterMs;
        EXPECT_EQ(RESULT, repeat()) << i;
        EXPECT_EQ(control::callCount("guidance::Guidance", "RetriggerAcousticOutput"), steps[i].sent)
            << "step " << i;
    }
}

// The next-maneuver panel from one engine maneuver and its meta information.
TEST(NextManeuverInfos, StreetSymbolExitAndTypeFollowTheManeuver) {
    using Maneuver = pellium::guidance::Maneuver;
    using S = GuidanceInfos::ManeuverSymbol;
    using Groups = std::vector<ManeuverMetaInfo::DetailGroup>;
    struct Case {
        std::string number, name, intersection;
        std::int32_t type, direction;
        std::uint16_t exit;
        std::string street;
        S symbol;
        GuidanceInfos::ManeuverType maneuverType;
        bool exitValid;
        Groups groups;
        std::int32_t secondDirection;
    };
    const Groups rightStraight{{4, {{6, 180.0}}}};
    const Case cases[] = {
        {"A1", "Main St", "", 2, 131, 0, "A1/Main St", S::TURN_RIGHT, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 131},
        {"", "Main St", "", 2, 128, 0, "Main St", S::TURN_LEFT, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 131},
        {"A1", "", "", 2, 132, 0, "A1", S::TURN_HALFRIGHT, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 131},
        {"", "", "Depot", 17, 0, 0, "waypoint Depot", S::INTERMEDIATEDEST_REACHED, GuidanceInfos::ManeuverType::MT_WAYPOINT, false, {}, 131},
        {"", "", "Depot", 17, 129, 0, "waypoint Depot", S::INTERMEDIATEDEST_REACHED_LEFT, GuidanceInfos::ManeuverType::MT_WAYPOINT, false, {}, 131},
        // Leaving a roundabout: the exit angle of the meta information draws the way out...
        {"", "", "Square", 54, 112, 3, "Square", S::ROUNDABOUT_TRAFFICSENSE_RIGHT_STRAIGHT, GuidanceInfos::ManeuverType::MT_INVALID, true, rightStraight, 131},
        {"", "", "", 54, 112, 0, "", S::ROUNDABOUT_TRAFFICSENSE_RIGHT_STRAIGHT, GuidanceInfos::ManeuverType::MT_INVALID, false, rightStraight, 131},
        {"", "", "", 54, 112, 2, "", S::ROUNDABOUT_TRAFFICSENSE_LEFT_LEFT, GuidanceInfos::ManeuverType::MT_INVALID, true, {{4, {{7, 90.0}}}}, 131},
        // ...the last roundabout group decides, other kinds do not count...
        {"", "", "", 6, 0, 0, "", S::ROUNDABOUT_TRAFFICSENSE_RIGHT_HALFLEFT, GuidanceInfos::ManeuverType::MT_INVALID, false,
         {{4, {{6, 180.0}}}, {3, {{6, 90.0}}}, {4, {{1, 10.0}, {6, 120.0}}}}, 131},
        // ...and without one the maneuver's second direction says which side it leaves by.
        {"", "", "", 54, 112, 0, "", S::TURN_RIGHT, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 131},
        {"", "", "", 54, 131, 0, "", S::TURN_LEFT, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 128},
        {"", "", "", 6, 112, 0, "", S::NO_INFO, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 131},
        {"", "", "", 6, 112, 0, "", S::NO_INFO, GuidanceInfos::ManeuverType::MT_INVALID, false, {{4, {{6, -10.0}}}}, 131},
        // Not a roundabout: its angles are not read.
        {"", "", "", 2, 131, 0, "", S::TURN_RIGHT, GuidanceInfos::ManeuverType::MT_INVALID, false, rightStraight, 131},
        {"", "", "", 7, 128, 0, "", S::TURN_RIGHT, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 131},
        {"", "", "", 12, 112, 0, "", S::EXIT_RIGHT, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 131},
        {"", "", "", 9, 129, 0, "", S::KEEP_LEFT, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 131},
        {"", "", "Pier", 38, 0, 0, "Pier", S::FOLLOW, GuidanceInfos::ManeuverType::MT_ENTER_FERRY, false, {}, 131},
        {"", "", "Gate", 46, 0, 0, "Gate", S::TOLL_BOOTH, GuidanceInfos::ManeuverType::MT_TOLL_BOOTH, false, {}, 131},
        {"", "", "End", 16, 0, 0, "End", S::DEST_REACHED, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 131},
        {"", "", "End", 16, 133, 0, "End", S::DEST_REACHED_RIGHT, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 131},
        {"", "", "", 2, 0, 0, "", S::NO_SYMBOL, GuidanceInfos::ManeuverType::MT_INVALID, false, {}, 131},
    };
    for (const Case& c : cases) {
        Maneuver maneuver;
        maneuver.roadNumberAfter = c.number;
        maneuver.roadNameAfter = c.name;
        maneuver.intersectionName = c.intersection;
        maneuver.details.push_back({c.type, c.direction, c.exit});
        maneuver.secondDirection = c.secondDirection;
        ManeuverMetaInfo meta;
        meta.details = c.groups;
        const auto info = BLGuidanceController::nextManeuverInfos(maneuver, 150, 12, kNow + 12, 2,
                                                                  BLGuidanceController::ENGLISH_US, meta);
        SCOPED_TRACE("type " + std::to_string(c.type) + " direction " + std::to_string(c.direction));
        EXPECT_EQ(info.turnToStreets, c.street) << c.street;
        EXPECT_EQ(info.nextManeuverSymbolInfo.symbolIndex, c.symbol) << c.street;
        EXPECT_EQ(info.nextManeuverSymbolInfo.maneuverType, c.maneuverType) << c.street;
        EXPECT_EQ(info.nextManeuverSymbolInfo.roundaboutExitNumberValid, c.exitValid) << c.street;
        EXPECT_EQ(info.nextManeuverSymbolInfo.roundaboutExitNumber, c.exitValid ? c.exit : 0u);
        EXPECT_EQ(info.distanceManeuver, 150u);
        EXPECT_EQ(info.waypointIndex, 2u);
        EXPECT_TRUE(info.LaneInfos.LaneInfos.empty());
    }
    // Without details: the intersection name and no symbol.
    Maneuver bare;
    bare.intersectionName = "Corner";
    const auto info = BLGuidanceController::nextManeuverInfos(bare, 0, 0, 0, 0);
    EXPECT_EQ(info.turnToStreets, "Corner");
    EXPECT_EQ(info.nextManeuverSymbolInfo.symbolIndex, S::NO_SYMBOL);
}

// A waypoint ahead without a road of its own is named in the system language; a road keeps its
// name in every language.
TEST(NextManeuverInfos, AWaypointAheadIsNamedInTheSystemLanguage) {
    struct Case {
        std::int32_t language;
        std::string road;
        std::string street;
    };
    const Case cases[] = {
        {15, "", "waypoint Depot"},        {42, "", "на полпути Depot"}, {54, "", "Midway Depot"},
        {0, "", "waypoint Depot"},         {42, "Main St", "Main St"},
    };
    for (const Case& c : cases) {
        pellium::guidance::Maneuver maneuver;
        maneuver.roadNameAfter = c.road;
        maneuver.intersectionName = "Depot";
        maneuver.details.push_back({17, 0, 0});
        const auto info = BLGuidanceController::nextManeuverInfos(maneuver, 0, 0, 0, 0, c.language);
        EXPECT_EQ(info.turnToStreets, c.street) << c.language;
    }
}

}  // namespace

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
    void setNumberOfWaypointsReached(std::uint32_t count) override { reached.push_back(count); }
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
};

// The vehicle creeps: only the waypoints the test reports are reached (at the usual pace the drive
// can reach the next one itself before the test's report when the machine is loaded).
class GuidanceCreepingTest : public GuidanceControllerTest {
protected:
    const char* demoSpeedArgument() const override { return "--pellium.demo_speed=0.05"; }
};

// Each waypoint reached counts the route's points passed, the start included; the destination
// all of them.
TEST_F(GuidanceCreepingTest, TheWaypointsReachedAreCountedForTheLastRoute) {
    TripHistory history;
    onMain([&] { m_guidance->setDestinationMemory(&history); });
    calculateRoute({48.2, 48.25, 48.3});
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([&] { return !history.reached.empty(); }));
    // The engine reports a waypoint reached only after the route's arrival list: until then
    // guidance cannot tell the route's waypoints ahead from those behind.
    ASSERT_TRUE(waitOnMain([&] {
        const auto values = m_arrival.values();
        return !values.empty() && !values.back().arrivalInfos.arrivalInfos.empty();
    }));
    onMain([&] {
        m_guidance->onWaypointReached(false);
        // The route controller's current destination moved on to the second point.
        bl::mgr::common::BLRoute route;
        ASSERT_EQ(m_route->getCalculatedRoute(route), 1);
        EXPECT_EQ(route.getCurrentWaypointIndex(), 1);
        ASSERT_TRUE(m_route->getCurrentRoute());
        m_guidance->onWaypointReached(true);
        EXPECT_EQ(history.reached, (std::vector<std::uint32_t>{0, 2, 3}));
        // Arrived: the route is done with.
        EXPECT_FALSE(m_route->getCurrentRoute());
        EXPECT_EQ(m_route->getCalculatedRoute(route), 0);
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

namespace {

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

}  // namespace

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

namespace {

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
        EXPECT_EQ(item.routeCriterion, navigation::RouteSettings::RouteCriterion::FAST);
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

// The head unit hears guidance start and stop and the next destination's name; a name it
// missed while away goes out when it connects.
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
    });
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
    using VehicleType = GuidanceInfos::VehicleType;
    onMain([&] {
        m_guidance->signInFuelEmptyToDestination(fuel.registration());
        m_guidance->signInHorizonEventInfo(horizon.registration());
        m_guidance->signInDistanceTraveTimeList(times.registration());
        m_guidance->signInGeneralNoRoute(general.registration());
        m_guidance->signInDestinationInfos(destinations.registration());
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

        navigation::RouteInfos::DestinationInfos infos;
        infos.destinationInfoList.resize(2);
        infos.destinationInfoList[1].locationString = "Ulm";
        m_guidance->setDestinationInfos(infos);
        EXPECT_EQ(destinations.values().back().destinationInfos, infos);
    });
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, "approachAvoidArea: A, B"));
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
        // A restart without a route asks for one to the same place.
        m_guidance->restartGuidance();
        EXPECT_EQ(m_route->editRoutePoints().getNumberOfWaypoints(), 1u);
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

}  // namespace

namespace {

// Slow enough that a position falls within 200 m of every decision point.
class DecisionPointTest : public GuidanceControllerTest {
protected:
    const char* demoSpeedArgument() const override { return "--pellium.demo_speed=100"; }
};

TEST_F(DecisionPointTest, RoadNamesNumbersAndDecisionLanesFollowTheVehicleAndEndWithGuidance) {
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

// The vehicle creeps along the start of the route (a metre a second): it takes ten seconds to
// move the figures below.
class GuidanceStandingTest : public GuidanceControllerTest {
protected:
    const char* demoSpeedArgument() const override { return "--pellium.demo_speed=0.05"; }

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
