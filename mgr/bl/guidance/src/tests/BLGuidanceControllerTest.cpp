// The guidance controller with the route controller against the stand-in engine, on the main
// manager's agent as the main manager runs them: guidance on a calculated route drives to the
// destination with its next maneuver, lanes and arrival; a stop, the destination and the loss
// of the engine leave nothing stale; settings are applied only by the apply step.

#include "guidance/BLGuidanceController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/Procedure.h"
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
#include <string>
#include <thread>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
namespace GuidanceInfos = navigation::GuidanceInfos;
using bl::mgr::guidance::BLGuidanceController;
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
    std::vector<bool> states;
    int started = 0;
};

// The TTS controller as voice guidance uses it: the mute it was last given.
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
    void stopAnnouncementImmediately() override {}
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    std::vector<bool> mutes;
};

class GuidanceControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        // Some twenty kilometres in a few seconds.
        const char* arguments[] = {"qz_pellium_client", "--pellium.demo_speed=500"};
        m_client->start(2, arguments);
        control::setAvailability<pellium::route::Routing>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::guidance::Guidance>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::roadbook::Roadbook>(control::Availability::AVAILABLE);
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
    std::atomic<std::int64_t> m_nowMs{1000};
    std::vector<std::shared_ptr<void>> m_records;
    std::unique_ptr<BLRouteController> m_route;
    std::unique_ptr<BLGuidanceController> m_guidance;
};

TEST_F(GuidanceControllerTest, GuidanceDrivesToTheDestinationWithManeuversLanesAndArrival) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    auto operations = control::operations("guidance::Guidance");
    operations.resize(std::min<std::size_t>(operations.size(), 11));
    // The voice guidance setting goes out at the start; the third listener is the road book's
    // maneuver requester.
    EXPECT_EQ(operations, (std::vector<std::string>{"addListener", "addListener",
                                                    "SetVoiceGuidance", "SetVoiceOutputState",
                                                    "SetAnnouncementLevel",
                                                    "SubscribeGuidanceStatusChanged",
                                                    "SubscribeGuidanceManeuverInfo",
                                                    "SubscribeWaypointReached", "addListener",
                                                    "SetRouteCalculationMode", "StartGuidance"}));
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

        // The remaining distance shrinks, its time with it; the waypoint counts as reached.
        std::vector<navigation::RouteInfos::ArrivalInfos> arrivals;
        for (const auto& v : m_arrival.values())
            if (!v.arrivalInfos.arrivalInfos.empty()) arrivals.push_back(v.arrivalInfos);
        ASSERT_GE(arrivals.size(), 3u);
        const auto& first = arrivals.front().arrivalInfos[0];
        const auto& last = arrivals.back().arrivalInfos[0];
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
    // Answered by the engine's reply.
    const int pending = call<Guidance, Guidance::StopGuidanceRecord>(*m_guidance, &Guidance::StopGuidance);
    EXPECT_EQ(-1, pending);
    ASSERT_TRUE(waitOnMain([this] { return statusHere<Guidance::StopGuidanceRecord>() == RESULT; }));
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    onMain([this] {
        EXPECT_EQ(m_next.values().back().nextManeuverInfos, GuidanceInfos::NextManeuverInfos());
        EXPECT_TRUE(m_lanes.values().back().laneInfos.LaneInfos.empty());
        EXPECT_TRUE(m_arrival.values().back().arrivalInfos.arrivalInfos.empty());
        EXPECT_FALSE(m_guidance->getGuidedRoute());
        EXPECT_FALSE(m_guidance->settings().isGuidanceActive);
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
    // The route list subscribes the same route for its own types: one of the subscriptions is
    // the maneuver list's.
    ASSERT_TRUE(waitOnMain([] {
        for (const auto& c : control::calls("roadbook::Roadbook")) {
            if (c.operation == "Subscribe" && c.arguments.size() > 3 && c.arguments[3] == "2") return true;
        }
        return false;
    }));
    std::vector<std::string> subscribe;
    for (const auto& c : control::calls("roadbook::Roadbook"))
        if (c.operation == "Subscribe" && c.arguments.size() > 3 && c.arguments[3] == "2") subscribe = c.arguments;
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
    onMain([&] {
        published = m_settings.values().size();
        m_guidance->setTrafficLightSink([&](std::int32_t mode) { trafficLights.push_back(mode); });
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
                  s.voiceGuidanceFrequenceMode =
                      navigation::GuidanceSettings::VoiceGuidanceFrequenceMode::NORMAL;
              }));
    onMain([&] {
        EXPECT_EQ(m_settings.values().size(), published);
        m_guidance->applySettings(0);
        ASSERT_EQ(m_settings.values().size(), published + 1);
        // The map's traffic lights follow each publication.
        EXPECT_EQ(trafficLights, (std::vector<std::int32_t>{
                                     m_guidance->settings().guidanceExtensionSettings.intersectionInfoMode}));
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

// The next-maneuver panel from one engine maneuver.
TEST(NextManeuverInfos, StreetSymbolExitAndTypeFollowTheManeuver) {
    using Maneuver = pellium::guidance::Maneuver;
    using S = GuidanceInfos::ManeuverSymbol;
    struct Case {
        std::string number, name, intersection;
        std::int32_t type, direction;
        std::uint16_t exit;
        std::string street;
        S symbol;
        GuidanceInfos::ManeuverType maneuverType;
        bool exitValid;
    };
    const Case cases[] = {
        {"A1", "Main St", "", 2, 131, 0, "A1/Main St", S::TURN_RIGHT, GuidanceInfos::ManeuverType::MT_INVALID, false},
        {"", "Main St", "", 2, 128, 0, "Main St", S::TURN_LEFT, GuidanceInfos::ManeuverType::MT_INVALID, false},
        {"A1", "", "", 2, 132, 0, "A1", S::TURN_HALFRIGHT, GuidanceInfos::ManeuverType::MT_INVALID, false},
        {"", "", "Depot", 17, 0, 0, "waypoint Depot", S::INTERMEDIATEDEST_REACHED, GuidanceInfos::ManeuverType::MT_WAYPOINT, false},
        {"", "", "Square", 54, 112, 3, "Square", S::ROUNDABOUT_TRAFFICSENSE_RIGHT_STRAIGHT, GuidanceInfos::ManeuverType::MT_INVALID, true},
        {"", "", "", 54, 112, 0, "", S::ROUNDABOUT_TRAFFICSENSE_RIGHT_STRAIGHT, GuidanceInfos::ManeuverType::MT_INVALID, false},
        {"", "", "Pier", 38, 0, 0, "Pier", S::FOLLOW, GuidanceInfos::ManeuverType::MT_ENTER_FERRY, false},
        {"", "", "Gate", 46, 0, 0, "Gate", S::FOLLOW, GuidanceInfos::ManeuverType::MT_TOLL_BOOTH, false},
        {"", "", "End", 16, 0, 0, "End", S::DEST_REACHED, GuidanceInfos::ManeuverType::MT_INVALID, false},
    };
    for (const Case& c : cases) {
        Maneuver maneuver;
        maneuver.roadNumberAfter = c.number;
        maneuver.roadNameAfter = c.name;
        maneuver.intersectionName = c.intersection;
        maneuver.details.push_back({c.type, c.direction, c.exit});
        const auto info = BLGuidanceController::nextManeuverInfos(maneuver, 150, 12, kNow + 12, 2);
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

// Each waypoint reached counts the route's points passed, the start included; the destination
// all of them.
TEST_F(GuidanceControllerTest, TheWaypointsReachedAreCountedForTheLastRoute) {
    TripHistory history;
    onMain([&] { m_guidance->setDestinationMemory(&history); });
    calculateRoute({48.2, 48.25, 48.3});
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([&] { return !history.reached.empty(); }));
    onMain([&] {
        m_guidance->onWaypointReached(false);
        m_guidance->onWaypointReached(true);
        EXPECT_EQ(history.reached, (std::vector<std::uint32_t>{0, 2, 3}));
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

}  // namespace
