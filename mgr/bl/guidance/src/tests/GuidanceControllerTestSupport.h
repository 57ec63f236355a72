/*
 * Runs the real route and guidance controllers against an engine client and gives tests a way to
 * drive them and to see what comes out. SetUp brings up the engine, the services, the agent and
 * then the controllers; a test then usually calculates a route, starts guidance and reads the
 * probes and recorders. The controllers live on the main agent while the test body runs outside
 * it, so calls into them go through onMain, waitOnMain or call. TearDown undoes the set-up in
 * reverse, guidance before the route controller it points to.
 */
#pragma once

// The guidance controller's test fixture: guidance with the route controller against the stand-in
// engine, on the main manager's agent as the main manager runs them, with the probes of the
// Guidance and Routing attributes the tests read and recorders of what the controller hands its
// clients, the head unit, the position controller and the speech output.

#include "guidance/BLGuidanceController.h"

#include "common/BLUnitFormatter.h"
#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "lifecycle/FakeConfiguration.h"
#include "mw/NullNavMiddleware.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/testing/StandInEngineTest.h"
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

namespace guidancetest {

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

constexpr auto kTimeout = std::chrono::seconds(20);
// Both controllers get this as their time source, so their clock stands still through a test and
// times derived from it can be repeated.
constexpr std::int64_t kNow = 1700000000;
// Taken from one Guidance record but also compared with the status of Routing records, as in
// calculateRoute; this relies on the status values being the same for all of them.
const int RESULT = Guidance::GetVersionRecord::STATUS_RESULT;
const int ERROR = Guidance::GetVersionRecord::STATUS_ERROR;

template <class Record>
using Probe = qztest::AttributeProbe<Record>;

using qztest::answers;
using qztest::recordAnswer;

// Keeps every notification in the order it came, one container per kind. Nothing is locked, so
// while the agents run a test should read it on the main agent.
class Client : public bl::mgr::guidance::IGuidanceCtrlClient {
public:
    const char* getClientName() override { return "test client"; }
    void guidanceStateChanged(bool active) override { states.push_back(active); }
    void guidanceStarted() override { ++started; }
    void demoDestinationReached(bool isDestination) override { demoReached.push_back(isDestination); }
    // The hook is optional; calling an empty std::function would throw, hence the check.
    void remainingTravelTime() override {
        if (onRemaining) onRemaining();
    }
    void currentIntersectionChanged(const std::string& name) override { intersections.push_back(name); }
    void currentRoadNameChanged(const std::string& name) override { roadNames.push_back(name); }
    void currentRoadNumberChanged(const std::string& number) override { roadNumbers.push_back(number); }
    void activeRouteChanged(std::int32_t cause) override { causes.push_back(cause); }
    // Only the length of each list is kept: a list of three entries adds a 3.
    void guidanceCleanedUp(const std::vector<std::uint32_t>& list) override {
        cleanedUp.push_back(list.size());
    }
    // The count also tells apart two notifications with the same route, and the stored pointer
    // keeps the last route alive after the controller has let go of it.
    void guidedRouteChanged(const RouteContainerPtr& route) override {
        ++routes;
        lastRoute = route;
    }
    std::size_t routes = 0;
    RouteContainerPtr lastRoute;
    std::vector<std::int32_t> causes;
    std::vector<std::string> intersections;
    std::vector<std::string> roadNames;
    std::vector<std::string> roadNumbers;
    std::vector<bool> states;
    std::vector<std::size_t> cleanedUp;
    std::vector<bool> demoReached;
    int started = 0;
    std::function<void()> onRemaining;
};

// The head unit's link: what guidance told it, while it says it is connected.
class Middleware : public bl::mgr::mw::NullNavMiddleware {
public:
    // False until the test sets connected, so a test about the head unit has to do that first.
    bool isConnected() const override { return connected; }
    // Mode 1 with action 0 is kept as "guidance 1 0". Waypoint names go to the same list, so the
    // order between the two kinds can be checked.
    void setGuidanceInfo(std::int32_t mode, std::int32_t action) override {
        sent.push_back("guidance " + std::to_string(mode) + " " + std::to_string(action));
    }
    void setWaypointName(std::int32_t type, const std::string& name) override {
        sent.push_back("name " + std::to_string(type) + " " + name);
    }
    void SetRemainingInfo(const std::vector<RemainingInfo>& list) override { remaining.push_back(list); }
    void registerNavMiddlewareListener(bl::mgr::mw::INavMiddlewareListener* l) override { listener = l; }
    // Clears the listener whichever one is passed, as there is room for one only.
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
    bool isDemoStopped() const override { return false; }
    void setDemoStopped(bool) override {}
    void setVelocity(std::int32_t) override {}
    const bl::mgr::pos::GpsDateTime& getGpsDateTime() const override { return dateTime; }
    std::set<bl::mgr::pos::IPositionCtrlClient*> clients;
    bl::mgr::pos::GpsDateTime dateTime;
};

// The position provider as guidance observes it: a position the test sets and announces.
class PositionProvider : public bl::mgr::pos::IBLPositionProvider {
public:
    const bl::mgr::pos::TimeZoneInfo& getTimeZoneInfo() const override { return zone; }
    // Both strings are emptied so that the caller does not go on with values from an earlier
    // query.
    void getCurrentSubcountry(std::string& name, std::string& code) const override { name.clear(); code.clear(); }
    void getCurrentPosition(qz::nav::geo::GeoPos& current) const override { current = position; }
    void setSensorMountingAngles(float, float, float) override {}
    std::string getMountingAnglesText() const override { return std::string(); }
    bl::mgr::pos::TimeZoneInfo zone;
    qz::nav::geo::GeoPos position;
};

// Speaks nothing and hands out 0 as the identifier of every announcement. What a test can check
// are the tones, the mutes and the number of immediate stops.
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
    void setTTSTone(int tone) override { tones.push_back(tone); }
    // The whole history is kept, so a mute that is set again without need shows up as an extra
    // entry.
    void setMute(bool isMute) override { mutes.push_back(isMute); }
    void onVoiceConnected(bool) override {}
    void onVoiceStatus(int) override {}
    void stopAnnouncementImmediately() override { ++silenced; }
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    std::vector<bool> mutes;
    std::vector<int> tones;
    int silenced = 0;
};

// The engine's services, the guidance, guidance export and guidance viewer services withheld
// when asked.
class Factory : public CInterfaceFactory {
public:
    // The flag is looked at on each request: setting it has no effect on a pointer the controller
    // has already fetched.
    pellium::guidance::Guidance* getGuidance() override {
        return withoutGuidance ? nullptr : CInterfaceFactory::getGuidance();
    }
    pellium::guidance::GuidanceExported* getGuidanceExported() override {
        return withoutExport ? nullptr : CInterfaceFactory::getGuidanceExported();
    }
    pellium::guidanceviewer::GuidanceViewer* getGuidanceViewer() override {
        return withoutViewer ? nullptr : CInterfaceFactory::getGuidanceViewer();
    }
    // Atomic because a test may switch them from its own thread while the main agent asks for a
    // service.
    std::atomic<bool> withoutGuidance{false};
    std::atomic<bool> withoutExport{false};
    std::atomic<bool> withoutViewer{false};
};

class GuidanceControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Availability and configuration are process-wide, so what an earlier test left is dropped
        // before this one sets its own.
        control::reset();
        qz::base::config::Configuration::clear();
        // The text comes from a virtual method, as does the demo speed; since this runs in SetUp
        // and not in a constructor, a derived fixture's override takes effect.
        qz::base::config::Configuration::loadString(configuration());
        m_client = qz_sdk_createPelliumClient();
        // Some twenty kilometres in a few seconds.
        const char* arguments[] = {"qz_pellium_client", demoSpeedArgument()};
        m_client->start(2, arguments);
        // The services are announced before the controllers exist; the wait at the end of SetUp
        // depends on them being available.
        control::setAvailability<pellium::route::Routing>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::guidance::Guidance>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::roadbook::Roadbook>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::guidanceviewer::GuidanceViewer>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::guidance::GuidanceExported>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::location::Location>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::toll::Toll>(control::Availability::AVAILABLE);
        // The route controller waits for these too.
        control::setAvailability<pellium::blocking::Blocking>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::learning::Learning>(control::Availability::AVAILABLE);
        // The routes start in Munich, as the figures here assume.
        bltest::placeVehicle(*m_client, 48.137154, 11.576124);
        // The handle is given a control that does not own the client; TearDown releases m_client
        // itself.
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        m_main = m_agents.getAgent("BLMainManager", 60000, 1);
        // The agent has to be running before onMain can put work on it.
        ASSERT_TRUE(m_agents.startAgents());
        ASSERT_TRUE(m_agents.releaseAgents());
        onMain([this] {
            const qz::core::ResourcesBinder binder(&m_model, m_main);
            // The route controller comes first, because the guidance controller is constructed
            // with a pointer to it.
            m_route.reset(new BLRouteController(binder, &m_factory, nullptr, [] { return kNow; }));
            m_guidance.reset(new BLGuidanceController(binder, &m_factory, nullptr, m_route.get(),
                                                      [] { return kNow; }));
            // Probes, observer and collaborators are all attached before onStart, so that nothing
            // the controllers publish or ask for while starting is missed.
            m_guidance->signInGuidanceActive(m_active.registration());
            m_guidance->signInNextManeuverInfos(m_next.registration());
            m_guidance->signInLaneInfos(m_lanes.registration());
            m_guidance->signInArrivalInfos(m_arrival.registration());
            m_guidance->signInFinalDestinationReached(m_final.registration());
            m_guidance->signInGuidanceSettingsChanged(m_settings.registration());
            m_guidance->signInGuidanceRouteRecorvery(m_recovery.registration());
            m_guidance->registerGuidanceCtrlClient(&m_observer);
            m_guidance->setTtsController(&m_speech);
            // Reads m_nowMs on each call, so a test moves this clock by storing a new value, for
            // example 1000 to 6000 for five seconds. It is separate from the fixed kNow.
            m_guidance->setMonotonicClock([this] { return m_nowMs.load(); });
            m_guidance->setConfigurationProvider(&m_configuration);
            m_guidance->setNavMiddleware(&m_middleware);
            m_guidance->setPositionController(&m_position);
            m_guidance->setPositionProvider(&m_positionProvider);
            m_route->signInRouteCalculationStatus(m_routeStatus.registration());
            m_route->onStart();
            m_guidance->onStart();
        });
        // Starting is not finished when onStart returns. State 3 is the one the lifecycle registry
        // counts as up, and both controllers must reach it before a test begins.
        ASSERT_TRUE(waitOnMain([this] {
            return m_route->getOperationState() == 3 && m_guidance->getOperationState() == 3;
        }));
    }

    void TearDown() override {
        if (m_guidance) onMain([this] { m_guidance->onStop(0); });
        // A stop during guidance waits for the engine's inactive status.
        waitOnMain([this] { return m_guidance->getOperationState() == 7; });
        // The route controller is stopped after the wait for guidance to report 7, the down state,
        // since guidance still works with it until then.
        onMain([this] {
            m_guidance->deregisterGuidanceCtrlClient(&m_observer);
            m_route->onStop(0);
        });
        // The agents stop before the controllers are destroyed, so that no work still on the agent
        // runs into a deleted object. Guidance goes first because it holds a plain pointer to the
        // route controller.
        m_agents.stop();
        m_guidance.reset();
        m_route.reset();
        // The factory's handle is cleared before the release, so it never refers to a released
        // client.
        CInterfaceFactory::setPelliumClient({});
        if (m_client != nullptr) m_client->release();
        control::reset();
    }

    virtual const char* demoSpeedArgument() const { return "--pellium.demo_speed=500"; }

    // The road book is followed as the shipped configuration has it.
    virtual std::string configuration() const { return "[IVI_REG_ENABLE]\nguid_roadbook = true\n"; }

    // A failed assertion leaves this function only, not its caller: the test goes on after a
    // failed onMain unless it checks for the failure.
    void onMain(std::function<void()> function) { ASSERT_TRUE(qztest::runOnAgent(m_main, function)); }

    // Evaluates the condition on the main agent, so it may touch the controllers directly; it must
    // not be written as if it ran on the test's thread. False means the condition did not come
    // true.
    bool waitOnMain(std::function<bool()> condition) { return qztest::waitOnAgent(m_main, condition); }

    // Calls the operation on the main agent; the answer's status, -1 while none came.
    template <class Interface, class Record>
    int call(Interface& target, void (Interface::*slot)(qz::comm::InterfaceBase::Call<Record>),
             std::function<void(Record&)> fill = {}) {
        // The slot gets only a raw pointer to the record, and an answer may arrive after this
        // method has returned. m_records therefore keeps the record alive until the fixture goes.
        auto record = std::make_shared<Record>();
        record->m_Routine = &recordAnswer<Record>;
        if (fill) fill(*record);
        m_records.push_back(record);
        int status = -1;
        onMain([&] {
            // Clearing and reading happen in the same step on the agent, so an answer to an
            // earlier call is not mistaken for this one. With several answers the last one counts.
            answers().clear();
            (target.*slot)(qz::comm::InterfaceBase::Call<Record>(record.get()));
            status = answers().empty() ? -1 : answers().back();
        });
        return status;
    }
    // The status the last call's record received later (0 while none), on the main agent.
    template <class Record>
    int statusHere() {
        // The type is not checked: Record must be the one used in the last call, since a cast to
        // another type is undefined behaviour. Meant for code already on the main agent, such as a
        // waitOnMain condition.
        return std::static_pointer_cast<Record>(m_records.back())->m_Status;
    }
    // The same from the test's thread, by way of onMain.
    template <class Record>
    int laterStatus() {
        int status = 0;
        onMain([&] { status = statusHere<Record>(); });
        return status;
    }

    // Two stops, about 8.7 and then 11 km: turns, a roundabout, the waypoint, the destination.
    void calculateRoute(std::vector<double> latitudes = {48.2, 48.3}) {
        // Each latitude becomes one stop, all at longitude 11.65; the default gives two stops, at
        // 48.2 and 48.3, in that order.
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
        // The accepted start only means the calculation is under way. The route may still be null
        // or have no length, so the wait asks for a distance above 0.
        ASSERT_TRUE(waitOnMain([this] {
            const auto route = m_route->getCurrentRoute();
            return route && route->distanceCm > 0;
        }));
    }

    // The immediate status is ignored because the answer may come later. The result is the status
    // in the record, RESULT or ERROR for instance, and 0 if none arrived in time.
    int startGuidance() {
        call<Guidance, Guidance::StartGuidanceRecord>(*m_guidance, &Guidance::StartGuidance);
        waitOnMain([this] { return statusHere<Guidance::StartGuidanceRecord>() != 0; });
        return laterStatus<Guidance::StartGuidanceRecord>();
    }

    // Goes by the last value published, not by the controller's own state; false while nothing has
    // been published.
    bool active() {
        auto values = m_active.values();
        return !values.empty() && values.back().isGuidanceActive;
    }

    // Declared first, so it is constructed before and destroyed after everything else here and can
    // capture log lines from the other members.
    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agents m_agents;
    qz::core::Agent m_main;
    Factory m_factory;
    qz::sdk::PelliumClient* m_client = nullptr;
    Probe<Guidance::GuidanceActiveRecord> m_active;
    Probe<Guidance::NextManeuverInfosRecord> m_next;
    Probe<Guidance::LaneInfosRecord> m_lanes;
    Probe<Guidance::ArrivalInfosRecord> m_arrival;
    Probe<Guidance::FinalDestinationReachedRecord> m_final;
    Probe<Guidance::GuidanceSettingsChangedRecord> m_settings;
    Probe<Guidance::GuidanceRouteRecorveryRecord> m_recovery;
    Probe<Routing::RouteCalculationStatusRecord> m_routeStatus;
    // SetUp does not sign this one in; a test that wants the maneuver lists does it itself.
    Probe<Guidance::GuidanceManeuverListRecord> m_lists;
    Client m_observer;
    Speech m_speech;
    FakeConfiguration m_configuration;
    Middleware m_middleware;
    PositionController m_position;
    PositionProvider m_positionProvider;
    std::atomic<std::int64_t> m_nowMs{1000};
    // A shared_ptr to void still deletes the record as the type it was made with, so records of
    // different types can share the list.
    std::vector<std::shared_ptr<void>> m_records;
    std::unique_ptr<BLRouteController> m_route;
    std::unique_ptr<BLGuidanceController> m_guidance;
    // Guidance as the route controller reaches it, once a test hands it over.
    std::unique_ptr<bl::mgr::route::RouteGuidanceAdaptor<BLGuidanceController>> m_routeGuidance;
};

// The guided route's road book, as the controller subscribes it.
inline bool guidedRoadBook(const control::Call& c) {
    // Only the first ten arguments are compared, so a call with twelve can match whatever the last
    // two are. The std::min keeps the range inside a shorter call: with four arguments the vectors
    // differ in length and the result is false.
    return c.operation == "Subscribe" &&
           std::vector<std::string>(c.arguments.begin(), c.arguments.begin() + std::min<std::size_t>(c.arguments.size(), 10)) ==
               std::vector<std::string>{"1", "1", "1", "2", "1510", "10", "3", "1511", "-1", "-1"};
}

}  // namespace guidancetest
