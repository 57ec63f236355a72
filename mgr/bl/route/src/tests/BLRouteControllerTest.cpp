// The route controller against the stand-in engine's route calculation, on the main manager's
// agent as the main manager runs it: every calculation ends in one final status, superseded
// and cancelled ones stay quiet, and every engine route it created is deleted once dropped.

#include "route/BLRouteController.h"
#include "route/RouteECOSetting.h"

#include "common/BLUnitFormatter.h"
#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/testing/StandInEngineTest.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Answers.h"
#include "qztest/LogCapture.h"
#include "qztest/AttributeProbe.h"
#include "qztest/Agents.h"

#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace bl {
namespace mgr {
namespace route {

// No operation recalculates the guided route for a changed route criterion or option; the
// tests start such a calculation the way a start operation would.
struct BLRouteControllerTestAccess {
    static void recalculateGuidedRoute(BLRouteController& controller,
                                       BLRouteControllerTicket::Kind kind) {
        controller.m_editRoutePoints = controller.m_calculatedRoute;
        controller.sendCreateRoute(kind);
    }
};

}  // namespace route
}  // namespace mgr
}  // namespace bl

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
namespace RouteInfos = navigation::RouteInfos;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::route::BLRouteController;
using Routing = navigation::Routing;
using EngineRouting = pellium::route::Routing;
using Status = RouteInfos::RouteCalculationStatus;
namespace ConfigurationInfos = navigation::ConfigurationInfos;
using bl::mgr::route::BLRouteAvoidAreas;
using RouteContainerPtr = BLRouteController::RouteContainerPtr;

const auto kTimeout = std::chrono::seconds(20);
const std::int64_t kNow = 1700000000;
const int RESULT = Routing::GetVersionRecord::STATUS_RESULT;
const int ERROR = Routing::GetVersionRecord::STATUS_ERROR;

template <class Record>
using Probe = qztest::AttributeProbe<Record>;

using qztest::answers;
using qztest::recordAnswer;

struct Stop {
    double latitude;
    double longitude;
};

class RouteControllerTest : public bltest::StandInEngineTest {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        control::setAvailability<EngineRouting>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::blocking::Blocking>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::toll::Toll>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::roadbook::Roadbook>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::learning::Learning>(control::Availability::AVAILABLE);
        // The routes start in Munich, as the figures here assume.
        bltest::placeVehicle(*m_client, 48.137154, 11.576124);
        ASSERT_NO_FATAL_FAILURE(startEngine());
        onMain([this] {
            m_controller.reset(new BLRouteController(qz::core::ResourcesBinder(&m_model, m_main),
                                                     &m_factory, nullptr, [] { return kNow; }));
            m_controller->signInRouteCalculationStatus(m_status.registration());
            m_controller->signInRouteCalculationInfo(m_info.registration());
            m_controller->signInRouteCalculationErrorInfo(m_errorInfo.registration());
            m_controller->signInWaypointInfos(m_waypoints.registration());
            m_controller->signInDistanceETAChanged(m_eta.registration());
            m_controller->signInRouteCriteriaSettings(m_criterion.registration());
            m_controller->signInRouteOptionsSettings(m_options.registration());
            m_controller->signInVehicleProfileSettings(m_profiles.registration());
            m_controller->registerRouteCtrlClient(&m_routeClient);
            m_controller->setGuidance(&m_guidance);
            m_controller->setRerouteObserver(&m_reroutes);
            m_controller->signInAvoidAreaInfos(m_areas.registration());
            m_controller->signInRouteCalculationSuccess(m_success.registration());
            m_areas.clear();
            m_success.clear();
            m_criterion.clear();
            m_options.clear();
            m_profiles.clear();
            m_status.clear();
            m_info.clear();
            m_errorInfo.clear();
            m_waypoints.clear();
            m_eta.clear();
            m_controller->onStart();
        });
        ASSERT_TRUE(waitOnMain([this] { return m_controller->getOperationState() == 3; }));
    }

    void TearDown() override {
        if (m_controller) onMain([this] {
            // The guided route lets go of its engine route while the controller is there.
            m_guidance.guided.reset();
            m_controller->onStop(0);
            m_controller->deregisterRouteCtrlClient(&m_routeClient);
        });
        m_agents.stop();
        m_controller.reset();
        releaseEngine();
    }

    // On the main agent already.
    template <class Record>
    int callHere(void (Routing::*slot)(Routing::Call<Record>),
                 std::function<void(Record&)> fill = {}) {
        Record record;
        record.m_Routine = &recordAnswer<Record>;
        if (fill) fill(record);
        answers().clear();
        (static_cast<Routing&>(*m_controller).*slot)(Routing::Call<Record>(&record));
        return answers().empty() ? -1 : answers().back();
    }

    template <class Record>
    int call(void (Routing::*slot)(Routing::Call<Record>), std::function<void(Record&)> fill = {}) {
        int status = -1;
        onMain([&] { status = callHere(slot, fill); });
        return status;
    }

    // A RouteInfosExtension operation with its default argument.
    template <class Record>
    int callExtension(void (navigation::RouteInfosExtension::*slot)(navigation::RouteInfosExtension::Call<Record>)) {
        int status = -1;
        onMain([&] {
            Record record;
            record.m_Routine = &recordAnswer<Record>;
            answers().clear();
            (static_cast<navigation::RouteInfosExtension&>(*m_controller).*slot)(
                navigation::RouteInfosExtension::Call<Record>(&record));
            status = answers().empty() ? -1 : answers().back();
        });
        return status;
    }

    // A set of routes as the map's route overview asks for it, of the kind the settings name.
    bool moreRoutes() {
        bool started = false;
        onMain([&] {
            started = m_controller->calculateAlternativeRoutes(m_controller->routeSettings().routeOptions.moreRoutesType);
        });
        return started;
    }

    // The highlighted route of the set adopted, as the map's SelectHighlightedRoute does.
    bool activateHighlighted(std::uint32_t index) {
        bool activated = false;
        onMain([&] {
            m_controller->setHighlightedRouteIndex(index);
            activated = m_controller->activateHighlightedRoute(index);
        });
        return activated;
    }

    static std::function<void(Routing::StartTourCalculationRecord&)> tour(
        const std::vector<Stop>& stops) {
        return [stops](Routing::StartTourCalculationRecord& r) {
            for (const Stop& s : stops) {
                RouteInfos::TourElement element;
                element.location.name = "stop";
                element.location.coordinate.latitude = s.latitude;
                element.location.coordinate.longitude = s.longitude;
                r.m_Argument.tour.push_back(element);
            }
        };
    }

    int startTour(const std::vector<Stop>& stops) {
        return call<Routing::StartTourCalculationRecord>(&Routing::StartTourCalculation, tour(stops));
    }

    // A tour of three stops (48.1, 48.2, 48.3) adopted with the route's own figures, which come
    // with the overview, answered after the calculation's outcome.
    void adoptThreeStops() {
        ASSERT_EQ(RESULT, startTour({{48.1, 11.6}, {48.2, 11.6}, {48.3, 11.6}}));
        ASSERT_TRUE(waitForFinal());
        ASSERT_TRUE(waitOnMain([this] {
            const RouteContainerPtr& route = m_controller->getCurrentRoute();
            return route && route->distanceCm != 0;
        }));
    }

    int cancel() {
        return call<Routing::CancelRouteCalculationRecord>(&Routing::CancelRouteCalculation);
    }

    Status lastStatus() {
        Status status = Status::UNDEFINED;
        onMain([&] {
            auto values = m_status.values();
            if (!values.empty()) status = values.back().routeCalculationStatus;
        });
        return status;
    }

    RouteInfos::RouteCalculationInfo lastInfo() {
        RouteInfos::RouteCalculationInfo info;
        onMain([&] {
            auto values = m_info.values();
            if (!values.empty()) info = values.back().routeCalculationInfo;
        });
        return info;
    }

    std::vector<Status> statuses() {
        std::vector<Status> list;
        onMain([&] {
            for (const auto& v : m_status.values()) list.push_back(v.routeCalculationStatus);
        });
        return list;
    }

    std::vector<std::int32_t> errorCodes() {
        std::vector<std::int32_t> list;
        onMain([&] {
            for (const auto& v : m_errorInfo.values())
                list.push_back(static_cast<std::int32_t>(v.calculationErrorCode));
        });
        return list;
    }

    bool waitForFinal() {
        return waitOnMain([this] {
            auto values = m_status.values();
            return !values.empty() && values.back().routeCalculationStatus != Status::IN_PROGRESS;
        });
    }

    std::size_t engineCalls(const char* operation) {
        return control::callCount("route::Routing", operation);
    }

    // The route handles of the engine's calls of one operation, in order.
    std::vector<std::string> handlesOf(const char* operation) {
        std::vector<std::string> list;
        for (const control::Call& c : control::calls("route::Routing")) {
            if (c.operation == operation && c.arguments.size() > 1) list.push_back(c.arguments[1]);
        }
        return list;
    }

    bool waitForEngineCalls(const char* operation, std::size_t count) {
        return control::waitForCall("route::Routing", operation, count,
                                    std::chrono::duration_cast<std::chrono::milliseconds>(kTimeout));
    }

    // Counts what the controller tells the controllers following its routes.
    struct RouteClient : bl::mgr::route::IRouteCtrlClient {
        const char* getClientName() override { return "test client"; }
        void newRouteAvailable(const RouteContainerPtr&) override {
            ++newRoutes;
            requestsAtAnnounce.push_back(control::callCount("route::Routing", "CreateRoute"));
        }
        // How many CreateRoute requests the engine had seen at each announcement.
        std::vector<std::size_t> requestsAtAnnounce;
        void removeRoute(const RouteContainerPtr&) override { ++removedRoutes; }
        int newRoutes = 0;
        int removedRoutes = 0;
        void routeOptionsChanged(const bl::mgr::route::LocalRouteSettings::RouteOptionsSettings& o)
            override {
            options.push_back(o);
        }
        void showAvoidAreas(const std::vector<bl::mgr::route::LocalRouteSettings::AvoidAreaInfo>& a)
            override {
            shown.push_back(a.size());
        }
        void hideAvoidAreas() override { ++hidden; }
        std::vector<bl::mgr::route::LocalRouteSettings::RouteOptionsSettings> options;
        std::vector<std::size_t> shown;
        int hidden = 0;
    };

    // The blocking service's calls of one operation, their arguments without the ticket.
    std::vector<std::vector<std::string>> blockingCalls(const char* operation) {
        std::vector<std::vector<std::string>> list;
        for (const control::Call& c : control::calls("blocking::Blocking")) {
            if (c.operation != operation) continue;
            std::vector<std::string> arguments = c.arguments;
            if (!arguments.empty()) arguments.pop_back();
            list.push_back(arguments);
        }
        return list;
    }

    int addArea(const std::string& name, double latitude, double longitude, std::uint32_t edge,
                ConfigurationInfos::AvoidAreaOptions options = ConfigurationInfos::AvoidAreaOptions::NONE) {
        return call<Routing::AddAvoidAreaARecord>(&Routing::AddAvoidAreaA, [&](auto& r) {
            r.m_Argument.avoidAreaName = name;
            r.m_Argument.centerGeoCoordinate.latitude = latitude;
            r.m_Argument.centerGeoCoordinate.longitude = longitude;
            r.m_Argument.edgeLength = edge;
            r.m_Argument.avoidAreaOptions = options;
        });
    }

    // The last published avoid-area list as (id, name) pairs.
    std::vector<std::pair<std::uint64_t, std::string>> publishedAreas() {
        std::vector<std::pair<std::uint64_t, std::string>> list;
        onMain([&] {
            const auto values = m_areas.values();
            if (values.empty()) return;
            for (const auto& a : values.back().avoidAreaInfos) list.emplace_back(a.id, a.avoidAreaName);
        });
        return list;
    }

    std::size_t areaPushes() {
        std::size_t n = 0;
        onMain([&] { n = m_areas.values().size(); });
        return n;
    }

    // The number of pushes of the three settings attributes, in that order.
    std::vector<std::size_t> settingsPushes() {
        std::vector<std::size_t> counts;
        onMain([&] {
            counts = {m_criterion.values().size(), m_options.values().size(),
                      m_profiles.values().size(), m_routeClient.options.size()};
        });
        return counts;
    }

    void applySettings(std::int32_t force) {
        onMain([&] { m_controller->applySettings(force); });
    }

    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    CInterfaceFactory m_factory;
    Probe<Routing::RouteCalculationStatusRecord> m_status;
    Probe<Routing::RouteCalculationInfoRecord> m_info;
    Probe<Routing::RouteCalculationErrorInfoRecord> m_errorInfo;
    Probe<Routing::WaypointInfosRecord> m_waypoints;
    Probe<Routing::DistanceETAChangedRecord> m_eta;
    Probe<Routing::RouteCriteriaSettingsRecord> m_criterion;
    Probe<Routing::RouteOptionsSettingsRecord> m_options;
    Probe<Routing::VehicleProfileSettingsRecord> m_profiles;
    Probe<Routing::AvoidAreaInfosRecord> m_areas;
    Probe<Routing::RouteCalculationSuccessRecord> m_success;
    Probe<Routing::JamAheadListInfoRecord> m_jamAhead;
    Probe<Routing::NotifyCalcMulitRouteRecord> m_multi;
    RouteClient m_routeClient;

    struct Guidance : bl::mgr::route::IRouteGuidance {
        bool isGuidanceActive() override { return active; }
        const RouteContainerPtr& getGuidedRoute() override { return guided; }
        void stopRouteGuidance() override {
            ++stops;
            active = false;
            guided.reset();
        }
        void setTollDataForArrivalInfos(const std::vector<std::string>& texts,
                                        std::uint32_t routeHandle) override {
            tolls.emplace_back(texts, routeHandle);
        }
        void reportCurrentDestination() override { ++destinationReports; }
        void publishDestinationInfos(const RouteInfos::DestinationInfos& infos) override {
            destinations.push_back(infos);
        }
        std::vector<RouteInfos::DestinationInfos> destinations;
        void notifyArrivalInfosAlternatives(std::int32_t distanceCm, std::int32_t timeS,
                                            const RouteContainerPtr& route) override {
            arrivals.push_back({route ? route->getRouteHandle() : 0u, distanceCm, timeS,
                                route ? route->routeType : -1});
        }
        // Complete while the flag says so; the fees asked with are kept.
        bool checkMutiArrivalInfoTollInfo(bl::mgr::route::RouteTollDataMap data) override {
            askedMulti.push_back(data);
            return multiComplete;
        }
        bool checkSimpleArrivalInfoTollInfo(bl::mgr::route::RouteTollDataMap data) override {
            askedSimple.push_back(data);
            return simpleComplete;
        }
        void notifyArrivalInfosAlternativesToll() override { ++multiRefreshed; }
        void notifyArrivalInfosToll() override { ++simpleRefreshed; }
        void registerGuidanceCtrlClient(bl::mgr::guidance::IGuidanceCtrlClient* client) override {
            clients.insert(client);
        }
        void deregisterGuidanceCtrlClient(bl::mgr::guidance::IGuidanceCtrlClient* client) override {
            clients.erase(client);
        }
        std::set<bl::mgr::guidance::IGuidanceCtrlClient*> clients;
        struct Arrival {
            std::uint32_t handle;
            std::int32_t distanceCm;
            std::int32_t timeS;
            std::int32_t routeType;
        };
        std::vector<Arrival> arrivals;
        std::vector<bl::mgr::route::RouteTollDataMap> askedMulti, askedSimple;
        bool multiComplete = false;
        bool simpleComplete = false;
        int multiRefreshed = 0;
        int simpleRefreshed = 0;
        bool active = false;
        RouteContainerPtr guided;
        int stops = 0;
        int destinationReports = 0;
        std::vector<std::pair<std::vector<std::string>, std::uint32_t>> tolls;
    } m_guidance;

    // How reroutes ended, as (succeeded, reason).
    struct Reroutes : bl::mgr::route::IRerouteObserver {
        void onRerouteSucceeded(std::int32_t reason) override { ends.emplace_back(true, reason); }
        void onRerouteFailed(std::int32_t reason) override { ends.emplace_back(false, reason); }
        std::vector<std::pair<bool, std::int32_t>> ends;
    } m_reroutes;

    std::unique_ptr<BLRouteController> m_controller;
};

// About 9 km from the stand-in's start; about 800 km (a calculation of more than a second).
const Stop kNear{48.2, 11.65};
const Stop kFar{52.52, 13.40};

TEST_F(RouteControllerTest, ATourToCoordinatesCompletesWithItsDistanceAndArrival) {
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(statuses(), (std::vector<Status>{Status::IN_PROGRESS, Status::COMPLETED}));
    EXPECT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE);
    EXPECT_TRUE(errorCodes().empty());
    // The connection's requests, then the calculation's chain.
    EXPECT_EQ(control::operations("route::Routing"),
              (std::vector<std::string>{"addListener", "addListener", "SubscribeCalculationProgress",
                                        "SubscribeCalculationResults", "SubscribeRouteInvalidation",
                                        "GetRoutingCapabilities", "GetSupportedTransportationMeans",
                                        "CreateRoute", "SetWaypointsWithRouteOptions",
                                        "SetTransportationMeans", "CalculateRoute", "GetRouteOverview"}));
    const auto means = control::calls("route::Routing");
    EXPECT_EQ(means[9].arguments[2], "384");
    // One waypoint after the start, replacing the route's list.
    EXPECT_EQ(means[8].arguments[2], "1");
    EXPECT_EQ(means[8].arguments[3], "1");

    ASSERT_TRUE(waitOnMain([this] { return !m_eta.values().empty(); }));
    onMain([this] {
        const auto route = m_controller->getCurrentRoute();
        ASSERT_TRUE(route);
        // The straight line is about 8.7 km; the road is longer, and driven in minutes.
        EXPECT_GT(route->distanceCm, 900000);
        EXPECT_LT(route->distanceCm, 1300000);
        EXPECT_GT(route->timeToDestinationS, 300);
        EXPECT_LT(route->timeToDestinationS, 1200);
        const auto eta = m_eta.values().back().wayPointDatas;
        ASSERT_EQ(eta.size(), 1u);
        EXPECT_EQ(eta[0].arriveTime, route->timeToDestinationS);
        EXPECT_EQ(eta[0].etaTime, kNow + route->timeToDestinationS);
        EXPECT_EQ(static_cast<std::int32_t>(eta[0].distinationToEndMeter),
                  bl::mgr::common::BLUnitFormatter::roundDistance(route->distanceCm));
        EXPECT_FALSE(eta[0].distinationToEnd.empty());
        EXPECT_DOUBLE_EQ(eta[0].coordinate.latitude, kNear.latitude);
        const auto list = m_waypoints.values().back().waypointInfos.waypointInfos;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_TRUE(list[0].finalDestination);
        EXPECT_EQ(m_controller->pendingTickets(), 0u);
        EXPECT_FALSE(m_controller->newRoute());
    });
}

// Each branch that can fail ends the calculation as failed (never IN_PROGRESS), with the
// engine's code where it gives one, and deletes the engine route it had created.
TEST_F(RouteControllerTest, EveryFailureEndsInAFinalStatusAndDeletesItsRoute) {
    struct Case {
        const char* name;
        std::function<void()> script;
        Stop stop;
        std::int32_t code;  // -1: none pushed
        std::size_t deletedRoutes;
    };
    const std::vector<Case> cases = {
        {"create refused",
         [] {
             control::scriptReply<EngineRouting>(
                 "CreateRoute", [](EngineRouting::IListener& l, void* t) { l.onCreateRouteError(t); });
         },
         kNear, -1, 0},
        {"waypoints refused",
         [] {
             control::scriptReply<EngineRouting>(
                 "SetWaypointsWithRouteOptions",
                 [](EngineRouting::IListener& l, void* t) { l.onSetWaypointsWithRouteOptionsError(t); });
         },
         kNear, -1, 1},
        {"transportation means not processed",
         [] {
             control::scriptReply<EngineRouting>(
                 "SetTransportationMeans", [](EngineRouting::IListener& l, void* t) {
                     l.onSetTransportationMeansNotProcessed(t);
                 });
         },
         kNear, -1, 1},
        {"calculation refused",
         [] {
             control::scriptReply<EngineRouting>(
                 "CalculateRoute",
                 [](EngineRouting::IListener& l, void* t) { l.onCalculateRouteError(t, 306); });
         },
         kNear, 306, 1},
        {"unreachable destination", [] {}, Stop{88.0, 10.0}, 307, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t deletedBefore = engineCalls("DeleteRoute");
        const std::size_t errorsBefore = errorCodes().size();
        c.script();
        ASSERT_EQ(RESULT, startTour({c.stop}));
        ASSERT_TRUE(waitForFinal());
        EXPECT_EQ(lastStatus(), Status::COMPLETED);
        const auto info = lastInfo();
        EXPECT_EQ(info.status, RouteInfos::CalculationInfoStatus::STATUS_ERROR);
        EXPECT_EQ(info.routeCalculationInfoError, RouteInfos::CalculationInfoError::CALCULATION_FAILED);
        const auto codes = errorCodes();
        if (c.code < 0) {
            EXPECT_EQ(codes.size(), errorsBefore);
        } else {
            ASSERT_EQ(codes.size(), errorsBefore + 1);
            EXPECT_EQ(codes.back(), c.code);
        }
        if (c.deletedRoutes > 0) {
            ASSERT_TRUE(waitForEngineCalls("DeleteRoute", deletedBefore + c.deletedRoutes));
        }
        EXPECT_EQ(engineCalls("DeleteRoute"), deletedBefore + c.deletedRoutes);
        onMain([this] {
            EXPECT_EQ(m_controller->pendingTickets(), 0u);
            EXPECT_FALSE(m_controller->newRoute());
            EXPECT_FALSE(m_controller->getCurrentRoute());
            // The edited waypoints stay for another try.
            EXPECT_EQ(m_controller->editRoutePoints().getNumberOfWaypoints(), 1u);
        });
    }
    EXPECT_EQ(engineCalls("DeleteRoute"), 4u);
}

// A calculation replaced by a newer one deletes its route, and its late failure reaches
// nobody: the newer one's result stands.
// A chain reply the controller holds no ticket for (its calculation given up by a stop, or
// another client's) says so in the checking's own line, only traced, and goes no further.
TEST_F(RouteControllerTest, ChainRepliesWithoutATicketOfTheControllersAreTracedAndGoNoFurther) {
    static std::atomic<void*> held{nullptr};
    held = nullptr;
    control::scriptReply<EngineRouting>("SetWaypointsWithRouteOptions",
                                        [](EngineRouting::IListener&, void* t) { held = t; });
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitOnMain([] { return held.load() != nullptr; }));
    onMain([this] {
        m_controller->onStop(0);
        m_controller->onStart();
    });
    static int others = 0;
    const std::size_t sent = handlesOf("SetTransportationMeans").size();
    for (void* ticket : {held.load(), static_cast<void*>(&others)}) {
        const std::size_t invalid =
            m_capture.count(qz::base::log::LEVEL_DEBUG, "checkRouteHandle - ticket is invalid!");
        ASSERT_TRUE(control::notify<EngineRouting>(
            [ticket](EngineRouting::IListener& l) { l.onSetWaypointsWithRouteOptions(ticket); }));
        ASSERT_TRUE(waitOnMain([&] {
            return m_capture.count(qz::base::log::LEVEL_DEBUG, "checkRouteHandle - ticket is invalid!") ==
                   invalid + 1;
        }));
    }
    EXPECT_EQ(handlesOf("SetTransportationMeans").size(), sent);
    EXPECT_FALSE(m_capture.contains(qz::base::log::LEVEL_WARN, "no matched BLRouteControllerTicket"));
}

TEST_F(RouteControllerTest, ASupersededCalculationIsDeletedAndItsStaleFailureIsNotPublished) {
    ASSERT_EQ(RESULT, startTour({kFar}));
    ASSERT_TRUE(waitForEngineCalls("CalculateRoute", 1));
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    ASSERT_TRUE(waitForEngineCalls("DeleteRoute", 1));
    const auto created = handlesOf("SetWaypointsWithRouteOptions");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(handlesOf("DeleteRoute"), (std::vector<std::string>{created[0]}));
    const int first = std::stoi(created[0]);
    ASSERT_TRUE(control::notify<EngineRouting>([first](EngineRouting::IListener& l) {
        l.onRouteCalculationFailed(static_cast<std::uint8_t>(first), 307);
    }));
    onMain([&] {
        ASSERT_TRUE(m_controller->getCurrentRoute());
        EXPECT_EQ(std::to_string(m_controller->getCurrentRoute()->getRouteHandle()), created[1]);
    });

    // The next adopted route replaces this one, which is deleted then. Engine events come in
    // order, so the stale failure has been heard by the time this calculation ends.
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitOnMain([this] { return m_status.values().size() == 5; }));
    ASSERT_TRUE(waitForFinal());
    EXPECT_TRUE(errorCodes().empty());
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    EXPECT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE);
    ASSERT_TRUE(waitForEngineCalls("DeleteRoute", 2));
    EXPECT_EQ(handlesOf("DeleteRoute")[1], created[1]);
}

// A cancel reaches the engine only for the first route of a set of one route per criterion;
// any other calculation goes on, the cancel answered with result; a set whose first route the
// engine has not created yet has nothing to cancel: the call is not answered.
TEST_F(RouteControllerTest, CancelStopsOnlyTheFirstRouteOfASetByCriterion) {
    const int notProcessed = Routing::GetVersionRecord::STATUS_NOT_PROCESSED;
    // Some 1500 km: each route takes the engine a few seconds, time enough for a cancel.
    const Stop farther{40.42, -3.70};
    // With nothing in progress.
    EXPECT_EQ(RESULT, cancel());
    // A single calculation, before its route exists and while the engine calculates it.
    int answer = -1;
    onMain([&] {
        callHere<Routing::StartTourCalculationRecord>(&Routing::StartTourCalculation, tour({farther}));
        answer = callHere<Routing::CancelRouteCalculationRecord>(&Routing::CancelRouteCalculation);
    });
    EXPECT_EQ(RESULT, answer);
    ASSERT_TRUE(waitForEngineCalls("CalculateRoute", 1));
    EXPECT_EQ(RESULT, cancel());
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    EXPECT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE);
    EXPECT_EQ(engineCalls("CancelRouteCalculation"), 0u);

    // A MULTIPLE set before its first route exists: not answered, nothing sent.
    onMain([&] {
        m_status.clear();
        ASSERT_TRUE(m_controller->calculateAlternativeRoutes(0));
        answer = callHere<Routing::CancelRouteCalculationRecord>(&Routing::CancelRouteCalculation);
    });
    EXPECT_EQ(notProcessed, answer);
    EXPECT_EQ(engineCalls("CancelRouteCalculation"), 0u);
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(lastStatus(), Status::COMPLETED);

    // The next set's first route while the engine calculates it: the engine is asked to stop.
    const std::size_t calculations = engineCalls("CalculateRoute");
    onMain([&] {
        m_status.clear();
        ASSERT_TRUE(m_controller->calculateAlternativeRoutes(0));
    });
    ASSERT_TRUE(waitForEngineCalls("CalculateRoute", calculations + 1));
    std::string handle;
    onMain([&] {
        ASSERT_TRUE(m_controller->newRoute());
        handle = std::to_string(m_controller->newRoute()->getRouteHandle());
    });
    EXPECT_EQ(RESULT, cancel());
    ASSERT_TRUE(waitForEngineCalls("CancelRouteCalculation", 1));
    EXPECT_EQ(handlesOf("CancelRouteCalculation"), std::vector<std::string>{handle});
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, "send CancelRouteCalculation to PL with routeHandle: " + handle));
    // The engine's end of it ends the set.
    ASSERT_TRUE(waitForFinal());
    EXPECT_TRUE(waitOnMain([this] { return m_controller->pendingTickets() == 0u; }));
}

// Tours and waypoint edits check what they are given: a bad coordinate or index is answered
// with an error and changes nothing; good edits change the list, and one with recalculation
// calculates it.
TEST_F(RouteControllerTest, ToursAndWaypointEditsRefuseBadArgumentsWithAnError) {
    EXPECT_EQ(ERROR, startTour({}));
    EXPECT_EQ(ERROR, startTour({kNear, Stop{91.0, 0.0}}));
    EXPECT_EQ(engineCalls("CreateRoute"), 0u);

    const Stop a{48.20, 11.60}, b{48.21, 11.61}, c{48.22, 11.62};
    ASSERT_EQ(RESULT, startTour({a, b, c}));
    ASSERT_TRUE(waitForFinal());
    using Mode = RouteInfos::WaypointEditMode;
    struct Edit {
        const char* name;
        std::function<int()> run;
        int expected;
    };
    const std::vector<Edit> edits = {
        // An index beyond the list names nothing and is ignored.
        {"delete beyond the list",
         [&] {
             return call<Routing::DeleteWaypointsRecord>(&Routing::DeleteWaypoints, [](auto& r) {
                 r.m_Argument.waypointIndexList = {7};
                 r.m_Argument.waypointEditMode = Mode::WITHOUT_RECALCULATION;
             });
         },
         RESULT},
        // An empty list deletes nothing and is answered.
        {"delete nothing",
         [&] {
             return call<Routing::DeleteWaypointsRecord>(&Routing::DeleteWaypoints, [](auto& r) {
                 r.m_Argument.waypointEditMode = Mode::WITHOUT_RECALCULATION;
             });
         },
         RESULT},
        {"move beyond the list",
         [&] {
             return call<Routing::MoveWaypointRecord>(&Routing::MoveWaypoint, [](auto& r) {
                 r.m_Argument.fromOldIndex = 0;
                 r.m_Argument.toNewIndex = 3;
             });
         },
         ERROR},
        {"criterion beyond the list",
         [&] {
             return call<Routing::SetRouteCriterionForWaypointRecord>(
                 &Routing::SetRouteCriterionForWaypoint, [](auto& r) { r.m_Argument.index = 3; });
         },
         ERROR},
        {"move 1 to 2",
         [&] {
             return call<Routing::MoveWaypointRecord>(&Routing::MoveWaypoint, [](auto& r) {
                 r.m_Argument.fromOldIndex = 1;
                 r.m_Argument.toNewIndex = 2;
             });
         },
         RESULT},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.run(), e.expected);
    }
    onMain([&] {
        const auto list = m_waypoints.values().back().waypointInfos.waypointInfos;
        ASSERT_EQ(list.size(), 3u);
        EXPECT_DOUBLE_EQ(list[0].coordinate.latitude, a.latitude);
        EXPECT_DOUBLE_EQ(list[1].coordinate.latitude, c.latitude);
        EXPECT_DOUBLE_EQ(list[2].coordinate.latitude, b.latitude);
        EXPECT_TRUE(list[2].finalDestination);
        EXPECT_FALSE(list[1].finalDestination);
    });
    EXPECT_EQ(engineCalls("CreateRoute"), 1u);

    // Deleting the first (named twice, beside an index beyond the list) with recalculation
    // calculates the two that are left.
    EXPECT_EQ(RESULT, call<Routing::DeleteWaypointsRecord>(&Routing::DeleteWaypoints, [](auto& r) {
                  r.m_Argument.waypointIndexList = {0, 0, 7};
                  r.m_Argument.waypointEditMode = Mode::WITH_RECALCULATION;
              }));
    ASSERT_TRUE(waitOnMain([this] { return m_status.values().size() == 4; }));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    const auto waypointCalls = control::calls("route::Routing");
    std::string lastCount;
    for (const auto& c2 : waypointCalls)
        if (c2.operation == "SetWaypointsWithRouteOptions") lastCount = c2.arguments[3];
    EXPECT_EQ(lastCount, "2");
    onMain([this] {
        bl::mgr::common::BLRoute route;
        EXPECT_EQ(m_controller->getCalculatedRoute(route), 1);
        EXPECT_EQ(route.getNumberOfWaypoints(), 2u);
    });

    // Nothing to delete, with recalculation: the list is published again as it is and
    // calculated again.
    std::size_t published = 0;
    onMain([&] { published = m_waypoints.values().size(); });
    const std::size_t creates = engineCalls("CreateRoute");
    EXPECT_EQ(RESULT, call<Routing::DeleteWaypointsRecord>(&Routing::DeleteWaypoints, [](auto& r) {
                  r.m_Argument.waypointEditMode = Mode::WITH_RECALCULATION;
              }));
    ASSERT_TRUE(waitOnMain([this] { return m_status.values().size() == 6; }));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    EXPECT_EQ(engineCalls("CreateRoute"), creates + 1);
    onMain([&] {
        ASSERT_GT(m_waypoints.values().size(), published);
        EXPECT_EQ(m_waypoints.values()[published].waypointInfos.waypointInfos.size(), 2u);
        bl::mgr::common::BLRoute route;
        EXPECT_EQ(m_controller->getCalculatedRoute(route), 1);
        EXPECT_EQ(route.getNumberOfWaypoints(), 2u);
    });
}

// The engine lost outside a stop stops the controller; its routes go with it.
TEST_F(RouteControllerTest, LosingTheEngineStopsTheController) {
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    control::setAvailability<EngineRouting>(control::Availability::UNAVAILABLE);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->getOperationState() == 7; }));
    onMain([this] { EXPECT_FALSE(m_controller->getCurrentRoute()); });
    EXPECT_EQ(engineCalls("DeleteRoute"), 1u);
}

// The connection needs every engine service the controller uses: losing any of them stops it,
// and a start waits until each is back.
TEST_F(RouteControllerTest, LosingAnyOfItsEngineServicesStopsTheControllerUntilTheNextStart) {
    typedef std::pair<const char*, std::function<void(control::Availability)>> Service;
    const std::vector<Service> services = {
        {"blocking", [](control::Availability a) { control::setAvailability<pellium::blocking::Blocking>(a); }},
        {"roadbook", [](control::Availability a) { control::setAvailability<pellium::roadbook::Roadbook>(a); }},
        {"toll", [](control::Availability a) { control::setAvailability<pellium::toll::Toll>(a); }},
        {"learning", [](control::Availability a) { control::setAvailability<pellium::learning::Learning>(a); }},
    };
    for (const Service& service : services) {
        SCOPED_TRACE(service.first);
        const std::size_t connections = engineCalls("SubscribeCalculationProgress");
        service.second(control::Availability::UNAVAILABLE);
        ASSERT_TRUE(waitOnMain([this] { return m_controller->getOperationState() == 7; }));
        onMain([this] { m_controller->onStart(); });
        service.second(control::Availability::AVAILABLE);
        ASSERT_TRUE(waitOnMain([this] { return m_controller->getOperationState() == 3; }));
        EXPECT_EQ(engineCalls("SubscribeCalculationProgress"), connections + 1);
    }
}

// The settings are pushed at start; the settings operations only store them, and an apply
// pushes them (and tells the clients) once per change, or whenever it is forced.
TEST_F(RouteControllerTest, SettingsArePushedAtStartAndByAnApplyAfterAChange) {
    namespace RouteSettings = navigation::RouteSettings;
    EXPECT_EQ(settingsPushes(), (std::vector<std::size_t>{1, 1, 1, 1}));
    onMain([this] {
        // A fresh installation's values.
        EXPECT_EQ(m_criterion.values().back().routeCriteriaSettings.routeCriterion,
                  RouteSettings::RouteCriterion::FAST);
        const auto options = m_options.values().back().routeOptionsSettings;
        EXPECT_EQ(options.optionUnpavedRoads, RouteSettings::MinimizeOption::OFF);
        EXPECT_EQ(options.optionTimeRestrictedRoads, RouteSettings::RestrictionOption::WHEN_OPEN);
        const auto profiles = m_profiles.values().back().vehicleProfileSettings;
        ASSERT_EQ(profiles.vehicleProfileList.size(), 3u);
        EXPECT_EQ(profiles.vehicleProfileList[2].optionCargoType, RouteSettings::OptionCargoType::NO_LOAD);
        EXPECT_EQ(profiles.activeVehicleProfileType, RouteSettings::ActiveVehicleProfileType::DEFAULT);
    });
    applySettings(0);
    EXPECT_EQ(settingsPushes(), (std::vector<std::size_t>{1, 1, 1, 1}));

    EXPECT_EQ(RESULT, call<Routing::UpdateRouteCriteriaSettingsRecord>(
                          &Routing::UpdateRouteCriteriaSettings, [](auto& r) {
                              r.m_Argument.routeCriteriaSettings.routeCriterion =
                                  RouteSettings::RouteCriterion::SHORT;
                          }));
    EXPECT_EQ(RESULT, call<Routing::UpdateRouteOptionSettingsRecord>(
                          &Routing::UpdateRouteOptionSettings, [](auto& r) {
                              auto& o = r.m_Argument.routeOptionsSettings;
                              o.optionTollRoads = RouteSettings::RoadUsageOption::OFF;
                              o.moreRoutesType = RouteSettings::MoreRoutesType::ALTERNATIVE;
                              o.numPassengersHOVLanes = 3;
                          }));
    // Stored, not pushed yet.
    EXPECT_EQ(settingsPushes(), (std::vector<std::size_t>{1, 1, 1, 1}));
    onMain([this] {
        EXPECT_EQ(m_controller->routeSettings().routeCriterion, 2);
        EXPECT_EQ(m_controller->moreRoutesType(), 0);
    });
    applySettings(0);
    EXPECT_EQ(settingsPushes(), (std::vector<std::size_t>{2, 2, 2, 2}));
    onMain([this] {
        EXPECT_EQ(m_criterion.values().back().routeCriteriaSettings.routeCriterion,
                  RouteSettings::RouteCriterion::SHORT);
        const auto options = m_options.values().back().routeOptionsSettings;
        EXPECT_EQ(options.optionTollRoads, RouteSettings::RoadUsageOption::OFF);
        EXPECT_EQ(options.numPassengersHOVLanes, 3u);
        EXPECT_EQ(m_routeClient.options.back().optionTollRoads, 2);
        EXPECT_EQ(m_controller->moreRoutesType(), 1);
    });
    applySettings(0);
    EXPECT_EQ(settingsPushes(), (std::vector<std::size_t>{2, 2, 2, 2}));
    applySettings(1);
    EXPECT_EQ(settingsPushes(), (std::vector<std::size_t>{3, 3, 3, 3}));
    // The apply writes no line of its own.
    EXPECT_FALSE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "applySettings"));
}

// A value no enumeration has is answered with an error, and nothing of that call is kept.
TEST_F(RouteControllerTest, SettingsOperationsRefuseValuesOutsideTheirEnumerations) {
    namespace RouteSettings = navigation::RouteSettings;
    struct Case {
        const char* name;
        std::function<int()> run;
    };
    const std::vector<Case> cases = {
        {"criterion 7",
         [&] {
             return call<Routing::UpdateRouteCriteriaSettingsRecord>(
                 &Routing::UpdateRouteCriteriaSettings, [](auto& r) {
                     r.m_Argument.routeCriteriaSettings.routeCriterion =
                         static_cast<RouteSettings::RouteCriterion>(7);
                 });
         }},
        {"motorways 5 beside a good toll option",
         [&] {
             return call<Routing::UpdateRouteOptionSettingsRecord>(
                 &Routing::UpdateRouteOptionSettings, [](auto& r) {
                     r.m_Argument.routeOptionsSettings.optionTollRoads = RouteSettings::RoadUsageOption::OFF;
                     r.m_Argument.routeOptionsSettings.optionMotorways =
                         static_cast<RouteSettings::RoadUsageOption>(5);
                 });
         }},
        {"an active profile 9",
         [&] {
             return call<Routing::UpdateVehicleProfileSettingsRecord>(
                 &Routing::UpdateVehicleProfileSettings, [](auto& r) {
                     r.m_Argument.vehicleProfileSettings.activeVehicleProfileType =
                         static_cast<RouteSettings::ActiveVehicleProfileType>(9);
                 });
         }},
        {"a trailer of 50 percent",
         [&] {
             return call<Routing::UpdateVehicleProfileSettingsRecord>(
                 &Routing::UpdateVehicleProfileSettings, [](auto& r) {
                     r.m_Argument.vehicleProfileSettings.vehicleProfileList.resize(1);
                     r.m_Argument.vehicleProfileSettings.vehicleProfileList[0].optionTrailer =
                         static_cast<RouteSettings::OptionTrailer>(50);
                 });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ERROR, c.run());
    }
    applySettings(0);
    EXPECT_EQ(settingsPushes(), (std::vector<std::size_t>{1, 1, 1, 1}));
    onMain([this] {
        const bl::mgr::route::LocalRouteSettings builtIn;
        const auto& held = m_controller->routeSettings();
        EXPECT_EQ(held.routeCriterion, builtIn.routeCriterion);
        EXPECT_EQ(held.routeOptions.optionTollRoads, builtIn.routeOptions.optionTollRoads);
        EXPECT_EQ(held.vehicleProfileSettings.vehicleProfileList.size(), 3u);
        EXPECT_EQ(held.vehicleProfileSettings.activeVehicleProfileType,
                  builtIn.vehicleProfileSettings.activeVehicleProfileType);
    });
}

// A reset of everything or of the route settings brings back the built-in values and pushes
// them; other resets leave the route settings alone.
TEST_F(RouteControllerTest, AResetOfTheRouteSettingsPushesTheBuiltInValues) {
    namespace RouteSettings = navigation::RouteSettings;
    struct Case {
        std::int32_t kind;
        bool resets;
    };
    std::size_t pushes = 1;
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(RESULT, call<Routing::UpdateRouteCriteriaSettingsRecord>(
                              &Routing::UpdateRouteCriteriaSettings, [](auto& r) {
                                  r.m_Argument.routeCriteriaSettings.routeCriterion =
                                      RouteSettings::RouteCriterion::ECONOMIC;
                              }));
        applySettings(0);
        ++pushes;
        onMain([&] { m_controller->resetOperation(c.kind); });
        if (c.resets) ++pushes;
        EXPECT_EQ(settingsPushes(), (std::vector<std::size_t>{pushes, pushes, pushes, pushes}));
        onMain([&] {
            EXPECT_EQ(m_criterion.values().back().routeCriteriaSettings.routeCriterion,
                      c.resets ? RouteSettings::RouteCriterion::FAST
                               : RouteSettings::RouteCriterion::ECONOMIC);
        });
    }
}

// The engine's blocking of an area: flags from the avoid-area option and the area's options,
// and the square around the centre in engine units turned back into degrees.
// The map view draws the stored avoid areas once it is initialised and at each later start;
// before that a start shows nothing, and an initialisation without areas still counts.
TEST_F(RouteControllerTest, StoredAvoidAreasAreShownOnceTheMapViewIsInitialised) {
    const auto shown = [this] {
        std::vector<std::size_t> s;
        onMain([&] {
            s = m_routeClient.shown;
            m_routeClient.shown.clear();
        });
        return s;
    };
    const auto restart = [this] {
        onMain([this] {
            m_controller->onStop(0);
            m_controller->onStart();
        });
    };
    shown();
    restart();
    EXPECT_TRUE(shown().empty());
    onMain([this] {
        m_controller->onMapViewInitialized(false);
        m_controller->onMapViewInitialized(true);
    });
    EXPECT_TRUE(shown().empty());
    ASSERT_EQ(RESULT, addArea("home", 48.2, 11.65, 1000));
    ASSERT_TRUE(waitOnMain([this] { return !m_areas.values().empty(); }));
    shown();
    restart();
    EXPECT_EQ(shown(), std::vector<std::size_t>{1});
    // The areas' fresh ids at the start are the blocking handler's lines, after its start line.
    onMain([this] {
        const auto lines =
            m_capture.texts(qz::base::log::LEVEL_DEBUG, "bl::mgr::route::BLRouteBlockingHandler");
        const auto started = std::find(lines.rbegin(), lines.rend(), "start BLRouteBlockingHandler");
        const auto ids = std::find(lines.rbegin(), lines.rend(),
                                   "initialize HMIId For AvoidArea, the size of avoidAreaInfoList: 1");
        ASSERT_NE(started, lines.rend());
        ASSERT_NE(ids, lines.rend());
        EXPECT_LT(ids, started);
    });
    onMain([this] { m_controller->onMapViewInitialized(true); });
    EXPECT_EQ(shown(), std::vector<std::size_t>{1});
}

TEST(RouteAvoidAreaGeometry, BlockingInfoAndRectangle) {
    struct Flags {
        std::int32_t option;
        std::int32_t areaOptions;
        std::uint32_t flags;
    };
    for (const Flags& f : {Flags{0, 0, 7}, Flags{0, 1, 15}, Flags{1, 1, 0}, Flags{1, 0, 0}}) {
        SCOPED_TRACE(f.option * 10 + f.areaOptions);
        const auto info = BLRouteAvoidAreas::blockingInfo(f.option, f.areaOptions);
        EXPECT_EQ(info.m_BlockingFlags, f.flags);
        EXPECT_EQ(info.m_RoutingMode, 1u);
    }
    struct Square {
        double latitude, longitude;
        std::uint32_t edge;
        double dLat, dLon;
    };
    const double unit = 180.0 / 2147483648.0;
    const std::vector<Square> squares = {
        // 1000 m at the equator: 53687 units each way.
        {0.0, 10.0, 1000, 53687 * unit, 53687 * unit},
        // At 60 degrees a degree of longitude is half as long.
        {60.0, 10.0, 1000, 53687 * unit, 107374 * unit},
        {-33.9, 151.2, 0, 0.0, 0.0},
    };
    for (const Square& q : squares) {
        SCOPED_TRACE(q.latitude);
        const auto r = BLRouteAvoidAreas::rectangle(q.latitude, q.longitude, q.edge);
        EXPECT_NEAR(r.m_northeast.m_latitude - q.latitude, q.dLat, 1e-12);
        EXPECT_NEAR(q.latitude - r.m_southwest.m_latitude, q.dLat, 1e-12);
        EXPECT_NEAR(r.m_northeast.m_longitude - q.longitude, q.dLon, 2 * unit);
        EXPECT_NEAR(q.longitude - r.m_southwest.m_longitude, q.dLon, 2 * unit);
    }
}

// An area is blocked in the engine and listed once the engine has answered; a centre off the
// globe or no edge is refused with an error, while a name already stored or an id that names
// no area completes; none of them sends anything. A modify replaces the blockage, a delete
// removes it.
// The engine refuses the blockage: the line says so at its plain level.
TEST_F(RouteControllerTest, ARefusedBlockageIsLoggedAtThePlainLevel) {
    control::scriptReply<pellium::blocking::Blocking>(
        "AddRectangularArea",
        [](pellium::blocking::Blocking::IListener& l, void* t) { l.onAddRectangularAreaError(t); });
    ASSERT_EQ(RESULT, addArea("home", 48.2, 11.65, 1000));
    ASSERT_TRUE(waitOnMain(
        [this] { return m_capture.has(qz::base::log::LEVEL_DEBUG, "onAddRectangularAreaError"); }));
    EXPECT_FALSE(m_capture.has(qz::base::log::LEVEL_ERROR, "onAddRectangularAreaError"));
}

// The blockage request is announced on a line of its own; its values follow on the next one,
// the corners by their kind only.
TEST_F(RouteControllerTest, TheBlockageRequestAndItsValuesAreTwoLines) {
    const std::string announced = "Send AddRectangularArea to Blocking of PL";
    const auto valuesOf = [](unsigned flags) {
        return "  info.m_BlockingFlags = " + std::to_string(flags) +
               ", info.m_RoutingMode = 1, rectangularArea.m_northeast.m_latitude = <coordinate>, "
               "rectangularArea.m_northeast.m_longitude = <coordinate>, "
               "rectangularArea.m_southwest.m_latitude = <coordinate>, "
               "rectangularArea.m_southwest.m_longitude = <coordinate>";
    };
    ASSERT_EQ(RESULT, addArea("home", 48.2, 11.65, 1000));
    ASSERT_EQ(RESULT, addArea("work", 48.1, 11.5, 500, ConfigurationInfos::AvoidAreaOptions::USE_MOTORWAYS));
    ASSERT_TRUE(waitOnMain([this] { return blockingCalls("AddRectangularArea").size() == 2; }));
    const auto lines = m_capture.texts(qz::base::log::LEVEL_DEBUG, "bl::mgr::route::BLRouteBlockingHandler");
    std::vector<std::string> following;
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (*it == announced) following.push_back(std::next(it) == lines.end() ? "" : *std::next(it));
    EXPECT_EQ(following, (std::vector<std::string>{valuesOf(7), valuesOf(15)}));
}

TEST_F(RouteControllerTest, AvoidAreasAreBlockedListedChangedAndRemoved) {
    // Every observer of the blockings hears of the areas', not only the controller.
    struct Heard : bl::mgr::route::IBlockingHandlerObserver {
        std::vector<std::string> reasons;
        void onNewBlockage(std::int32_t reason) override { reasons.push_back("new " + std::to_string(reason)); }
        void onBlockageRemoved(std::int32_t reason) override {
            reasons.push_back("removed " + std::to_string(reason));
        }
    } heard;
    onMain([&] { m_controller->addBlockingHandlerObserver(&heard); });
    EXPECT_EQ(areaPushes(), 1u);
    EXPECT_TRUE(publishedAreas().empty());
    ASSERT_EQ(RESULT, addArea("home", 48.2, 11.65, 1000, ConfigurationInfos::AvoidAreaOptions::USE_MOTORWAYS));
    ASSERT_TRUE(waitOnMain([this] { return m_areas.values().size() == 2; }));
    const auto first = publishedAreas();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].second, "home");
    EXPECT_NE(first[0].first, 0u);
    EXPECT_EQ(blockingCalls("AddRectangularArea"),
              (std::vector<std::vector<std::string>>{{"15", "1"}}));

    struct Refused {
        const char* name;
        int answer;
        std::function<int()> run;
    };
    const std::vector<Refused> refused = {
        {"a name already stored", RESULT, [&] { return addArea("home", 48.3, 11.7, 500); }},
        {"a centre beyond the pole", ERROR, [&] { return addArea("north", 91.0, 11.7, 500); }},
        {"no edge", ERROR, [&] { return addArea("flat", 48.3, 11.7, 0); }},
        {"a name that is not UTF-8", ERROR, [&] { return addArea("Bad\xED\xB2\x80Name", 48.3, 11.7, 500); }},
        {"modify of an unknown id", RESULT,
         [&] {
             return call<Routing::ModifyAvoidAreaARecord>(&Routing::ModifyAvoidAreaA, [](auto& r) {
                 r.m_Argument.avoidAreaInfo.id = 99;
                 r.m_Argument.avoidAreaInfo.avoidAreaEdgeLength = 100;
                 r.m_Argument.avoidAreaInfo.centerGeoCoordinate = {48.0, 11.0};
             });
         }},
        {"a modified name that is not UTF-8", ERROR,
         [&] {
             return call<Routing::ModifyAvoidAreaARecord>(&Routing::ModifyAvoidAreaA, [&](auto& r) {
                 r.m_Argument.avoidAreaInfo.id = first[0].first;
                 r.m_Argument.avoidAreaInfo.avoidAreaName = "Bad\xED\xB2\x80Name";
                 r.m_Argument.avoidAreaInfo.avoidAreaEdgeLength = 2000;
                 r.m_Argument.avoidAreaInfo.centerGeoCoordinate = {48.2, 11.65};
             });
         }},
        {"delete of an unknown id", RESULT,
         [&] {
             return call<Routing::DeleteAvoidAreaRecord>(&Routing::DeleteAvoidArea,
                                                          [](auto& r) { r.m_Argument.avoidAreaId = 99; });
         }},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.answer, r.run());
    }
    EXPECT_EQ(blockingCalls("AddRectangularArea").size(), 1u);
    EXPECT_TRUE(blockingCalls("RemoveBlockages").empty());
    EXPECT_EQ(publishedAreas(), first);

    // Modified: the old blockage goes, a new one comes, the id stays.
    std::string blockage;
    onMain([&] { blockage = std::to_string(m_controller->routeSettings().avoidAreaInfos[0].blockageId); });
    EXPECT_EQ(RESULT, call<Routing::ModifyAvoidAreaARecord>(&Routing::ModifyAvoidAreaA, [&](auto& r) {
                  r.m_Argument.avoidAreaInfo.id = first[0].first;
                  r.m_Argument.avoidAreaInfo.avoidAreaName = "home, larger";
                  r.m_Argument.avoidAreaInfo.avoidAreaEdgeLength = 2000;
                  r.m_Argument.avoidAreaInfo.centerGeoCoordinate = {48.2, 11.65};
              }));
    ASSERT_TRUE(waitOnMain([this] { return m_areas.values().size() == 3; }));
    EXPECT_EQ(blockingCalls("RemoveBlockages"), (std::vector<std::vector<std::string>>{{blockage}}));
    EXPECT_EQ(blockingCalls("AddRectangularArea").back(), (std::vector<std::string>{"7", "1"}));
    EXPECT_EQ(publishedAreas(),
              (std::vector<std::pair<std::uint64_t, std::string>>{{first[0].first, "home, larger"}}));

    // Deleted: its blockage is removed and the list is empty; the map is asked to show.
    onMain([&] { blockage = std::to_string(m_controller->routeSettings().avoidAreaInfos[0].blockageId); });
    qztest::LogCapture removals;
    EXPECT_EQ(RESULT, call<Routing::DeleteAvoidAreaRecord>(&Routing::DeleteAvoidArea, [&](auto& r) {
                  r.m_Argument.avoidAreaId = first[0].first;
              }));
    EXPECT_EQ(blockingCalls("RemoveBlockages").back(), (std::vector<std::string>{blockage}));
    EXPECT_TRUE(publishedAreas().empty());
    // With none left, deleting all still asks the engine, with an empty list, and hides them.
    EXPECT_EQ(RESULT, call<Routing::DeleteAllAvoidAreasRecord>(&Routing::DeleteAllAvoidAreas));
    EXPECT_EQ(blockingCalls("RemoveBlockages").back(), (std::vector<std::string>{}));
    // Each removal is traced with its count and its ids.
    EXPECT_EQ(removals.count(qz::base::log::LEVEL_DEBUG,
                             "Send RemoveBlockages to Blocking of PL, the size of blockageIdList : 1"),
              1u);
    EXPECT_EQ(removals.count(qz::base::log::LEVEL_DEBUG, " RemoveBlockageId = " + blockage), 1u);
    EXPECT_EQ(removals.count(qz::base::log::LEVEL_DEBUG,
                             "Send RemoveBlockages to Blocking of PL, the size of blockageIdList : 0"),
              1u);
    onMain([&] {
        // Added, modified (a new blockage), deleted, all deleted.
        EXPECT_EQ(heard.reasons, (std::vector<std::string>{"new 5", "new 5", "removed 7", "removed 7"}));
        m_controller->removeBlockingHandlerObserver(&heard);
    });
    onMain([this] {
        EXPECT_EQ(m_routeClient.hidden, 1);
        EXPECT_FALSE(m_routeClient.shown.empty());
        EXPECT_EQ(m_controller->avoidAreas().pendingRequests(), 0u);
    });
}

// The engine's answer names the area by its id: an area deleted before the answer came gets
// nothing, and its blockage is removed, while the other area gets its own.
TEST_F(RouteControllerTest, AnAnswerForADeletedAreaNeverReachesAnother) {
    onMain([&] {
        for (const char* name : {"first", "second"}) {
            callHere<Routing::AddAvoidAreaARecord>(&Routing::AddAvoidAreaA, [&](auto& r) {
                r.m_Argument.avoidAreaName = name;
                r.m_Argument.centerGeoCoordinate = {48.2, 11.65};
                r.m_Argument.edgeLength = 500;
            });
        }
        // Nothing was answered yet: the first area is deleted by the id it will be listed by.
        EXPECT_EQ(m_controller->routeSettings().avoidAreaInfos.size(), 2u);
        const std::uint64_t id = m_controller->routeSettings().avoidAreaInfos[0].info.id;
        EXPECT_EQ(RESULT, callHere<Routing::DeleteAvoidAreaRecord>(
                              &Routing::DeleteAvoidArea, [id](auto& r) { r.m_Argument.avoidAreaId = id; }));
    });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->avoidAreas().pendingRequests() == 0; }));
    const auto added = control::calls("blocking::Blocking");
    onMain([&] {
        const auto& areas = m_controller->routeSettings().avoidAreaInfos;
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0].info.avoidAreaName, "second");
        // The engine numbers its blockages 1, 2 in the order asked.
        EXPECT_EQ(areas[0].blockageId, 2u);
    });
    // The deleted area had no blockage yet (0); the one the engine made for it is removed too.
    EXPECT_EQ(blockingCalls("RemoveBlockages"),
              (std::vector<std::vector<std::string>>{{"0"}, {"1"}}));
    EXPECT_EQ(publishedAreas().size(), 1u);
    EXPECT_EQ(publishedAreas()[0].second, "second");
    bool logged = false;
    for (const std::string& line : m_capture.texts(qz::base::log::LEVEL_ERROR))
        logged = logged || (line.rfind("setBlockageID error index = ", 0) == 0 &&
                            line.find("and blockage id = 1") != std::string::npos);
    EXPECT_TRUE(logged);
}

// Switching the avoid-area option changes the blocking of the stored areas (and of the map's)
// in the engine; a route to a place inside a blocked area says so; after a restart the areas
// are kept with new ids, and a new one is numbered after them.
TEST_F(RouteControllerTest, AvoidAreasFollowTheOptionAndGetNewIdsAtARestart) {
    namespace RouteSettings = navigation::RouteSettings;
    ASSERT_EQ(RESULT, addArea("centre", kNear.latitude, kNear.longitude, 1000));
    ASSERT_TRUE(waitOnMain([this] { return m_areas.values().size() == 2; }));
    const auto areas = publishedAreas();

    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    onMain([this] {
        ASSERT_FALSE(m_success.values().empty());
        EXPECT_EQ(m_success.values().back().roadPreferenceSources,
                  (std::vector<RouteInfos::RoadPreferenceSource>{
                      RouteInfos::RoadPreferenceSource::BLOCKING_AREAS}));
    });

    auto switchTo = [&](RouteSettings::SwitchOption option) {
        return call<Routing::UpdateRouteOptionSettingsRecord>(&Routing::UpdateRouteOptionSettings,
                                                              [&](auto& r) {
            r.m_Argument.routeOptionsSettings = bl::mgr::route::toInterface(
                bl::mgr::route::LocalRouteSettings().routeOptions);
            r.m_Argument.routeOptionsSettings.optionAvoidArea = option;
        });
    };
    // The map's own avoid areas follow the option too, before the settings' areas.
    onMain([this] { m_controller->onSetAvoidAreaInfoFromMap({77}); });
    EXPECT_EQ(RESULT, switchTo(RouteSettings::SwitchOption::OFF));
    EXPECT_EQ(RESULT, switchTo(RouteSettings::SwitchOption::OFF));
    std::string blockage;
    onMain([&] { blockage = std::to_string(m_controller->routeSettings().avoidAreaInfos[0].blockageId); });
    // Only a change reaches the engine.
    EXPECT_EQ(blockingCalls("ChangeBlockingInfo"),
              (std::vector<std::vector<std::string>>{{"77:0/1", blockage + ":0/1"}}));
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitOnMain([this] { return m_success.values().size() == 2; }));
    onMain([this] { EXPECT_TRUE(m_success.values().back().roadPreferenceSources.empty()); });

    onMain([this] {
        m_controller->onStop(0);
        m_areas.clear();
        m_controller->onStart();
    });
    const auto restarted = publishedAreas();
    ASSERT_EQ(restarted.size(), 1u);
    EXPECT_EQ(restarted[0].second, areas[0].second);
    EXPECT_GT(restarted[0].first, areas[0].first);
    ASSERT_EQ(RESULT, addArea("another", 48.0, 11.0, 1000));
    ASSERT_TRUE(waitOnMain([this] { return m_areas.values().size() == 2; }));
    const auto after = publishedAreas();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], restarted[0]);
    EXPECT_GT(after[1].first, restarted[0].first);
}

// The consumption model by the active profile's ECO vehicle and engine types.
TEST(RouteEcoSetting, TheActiveProfilesTypesChooseTheCurveAndItsConstants) {
    using bl::mgr::route::LocalRouteSettings;
    using bl::mgr::route::RouteECOSetting;
    struct Case {
        const char* name;
        std::int32_t active;
        std::uint32_t vehicleType, engineType;
        bool found;
        std::int32_t mass;
        std::int32_t joulePerLitre;
        bool kwh;
        std::size_t points;
        double at100;  // consumption at 100 km/h
    };
    const std::vector<Case> cases = {
        {"vehicle 0, engine 1", 3, 0, 1, true, 1310, 33370000, false, 26, 2.9755},
        {"vehicle 0, engine 5", 3, 0, 5, true, 1795, 38040000, false, 26, 3.4108},
        {"vehicle 0, engine 6", 3, 0, 6, true, 1795, 38040000, false, 26, 3.4108},
        {"vehicle 4, engine 1", 3, 4, 1, true, 1270, 33370000, false, 26, 2.901},
        {"vehicle 3, engine 3", 3, 3, 3, true, 2300, 33370000, false, 26, 5.6121},
        {"vehicle 6, engine 4", 3, 6, 4, true, 1795, 38040000, false, 26, 3.4108},
        {"electric, table 1", 3, 6, 7, true, 1890, 0, true, 30, 66315267.8 / 3600000.0},
        {"electric, table 2", 3, 4, 8, true, 1890, 0, true, 30, 66315267.8 / 3600000.0},
        {"electric vehicle type 5", 3, 5, 7, false, 0, 0, false, 0, 0},
        {"engine 0", 3, 0, 0, false, 0, 0, false, 0, 0},
        {"vehicle 7", 3, 7, 1, false, 0, 0, false, 0, 0},
        {"a user profile beyond the list", 1, 0, 1, false, 0, 0, false, 0, 0},
        {"the first user profile", 0, 1, 3, true, 1720, 33370000, false, 26, 3.2181},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalRouteSettings::VehicleProfileSettings profiles;
        profiles.activeVehicleProfileType = c.active;
        LocalRouteSettings::VehicleProfile profile;
        profile.ecoVehicleType = c.vehicleType;
        profile.ecoEngineType = c.engineType;
        // The default profile is used even with no list; a user profile comes from the list.
        if (c.active == 3) {
            profiles.defaultVehicleProfile = profile;
        } else {
            profiles.vehicleProfileList.assign(1, profile);
        }
        RouteECOSetting::EcoConsumptionParameter parameter;
        parameter.m_CSC.resize(3);
        ASSERT_EQ(RouteECOSetting::getInstance().getEcoConsumptionParameter(profiles, parameter),
                  c.found);
        if (!c.found) continue;
        EXPECT_EQ(parameter.m_MassInKg, c.mass);
        EXPECT_EQ(parameter.m_JoulePerLiterFuel, c.joulePerLitre);
        EXPECT_EQ(parameter.m_IsConsumptionGivenInUnitKWH, c.kwh);
        EXPECT_DOUBLE_EQ(parameter.m_TipSpeedInKmPerH, 80.0);
        EXPECT_EQ(parameter.m_SlopeUpEffPercent, c.kwh ? 90 : 30);
        EXPECT_EQ(parameter.m_DecEffPercent, c.kwh ? 98 : 50);
        ASSERT_EQ(parameter.m_CSC.size(), c.points);
        EXPECT_DOUBLE_EQ(parameter.m_CSC[19].speedKmPerH, 100.0);
        EXPECT_NEAR(parameter.m_CSC[19].consumption, c.at100, 1e-9);
        EXPECT_DOUBLE_EQ(parameter.m_CSC.back().speedKmPerH, c.kwh ? 150.0 : 130.0);
    }
}

// An ECONOMIC leg sends the consumption model before the calculation, when the profile has
// one; without one the calculation goes on without it; a refused model fails the calculation.
TEST_F(RouteControllerTest, AnEconomicRouteSendsTheConsumptionModelFirst) {
    namespace RouteSettings = navigation::RouteSettings;
    auto economicTour = [this](std::function<void()> script) {
        script();
        return call<Routing::StartTourCalculationRecord>(&Routing::StartTourCalculation, [](auto& r) {
            RouteInfos::TourElement element;
            element.location.name = "stop";
            element.location.coordinate.latitude = kNear.latitude;
            element.location.coordinate.longitude = kNear.longitude;
            element.routeCriterion = RouteSettings::RouteCriterion::ECONOMIC;
            element.routeCriterionValid = true;
            r.m_Argument.tour.push_back(element);
        });
    };
    auto chain = [] {
        std::vector<std::string> list;
        for (const control::Call& c : control::calls("route::Routing")) {
            if (c.operation == "SetEcoConsumptionParameter" || c.operation == "CalculateRoute")
                list.push_back(c.operation);
        }
        return list;
    };
    // The built-in profiles have no ECO types: no model, and no error for it.
    const std::string noModel = " HMI set invalid or not exist vehicle type setting. There is not info to "
                                "set EcoConsumptionParamete.";
    ASSERT_EQ(RESULT, economicTour([] {}));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    EXPECT_EQ(chain(), (std::vector<std::string>{"CalculateRoute"}));
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, noModel));
    EXPECT_FALSE(m_capture.contains(qz::base::log::LEVEL_ERROR, "vehicle type setting"));

    ASSERT_EQ(RESULT, call<Routing::UpdateVehicleProfileSettingsRecord>(
                          &Routing::UpdateVehicleProfileSettings, [](auto& r) {
                              auto& p = r.m_Argument.vehicleProfileSettings;
                              p.activeVehicleProfileType = RouteSettings::ActiveVehicleProfileType::DEFAULT;
                              p.defaultVehicleProfile.ecoVehicleType = 6;
                              p.defaultVehicleProfile.ecoEngineType = 7;
                          }));
    ASSERT_EQ(RESULT, economicTour([] {}));
    ASSERT_TRUE(waitOnMain([this] { return m_status.values().size() == 4; }));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    EXPECT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE);
    EXPECT_EQ(chain(), (std::vector<std::string>{"CalculateRoute", "SetEcoConsumptionParameter",
                                                 "CalculateRoute"}));
    for (const control::Call& c : control::calls("route::Routing")) {
        if (c.operation != "SetEcoConsumptionParameter") continue;
        // The electric model: 1890 kg, in kWh, 30 points.
        EXPECT_EQ(c.arguments[2], "1890");
        EXPECT_EQ(c.arguments[3], "1");
        EXPECT_EQ(c.arguments[4], "30");
    }

    const std::size_t deleted = engineCalls("DeleteRoute");
    ASSERT_EQ(RESULT, economicTour([] {
        control::scriptReply<EngineRouting>("SetEcoConsumptionParameter",
                                            [](EngineRouting::IListener& l, void* t) {
                                                l.onSetEcoConsumptionParameterError(t);
                                            });
    }));
    ASSERT_TRUE(waitOnMain([this] { return m_status.values().size() == 6; }));
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    EXPECT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::STATUS_ERROR);
    EXPECT_EQ(chain().size(), 4u);
    ASSERT_TRUE(waitForEngineCalls("DeleteRoute", deleted + 1));
    onMain([this] { EXPECT_EQ(m_controller->pendingTickets(), 0u); });
    // A FAST route never sends the model.
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitOnMain([this] { return m_status.values().size() == 8; }));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(chain().size(), 5u);

    // A pair of types the HMI set that has no curve is its error; the route goes on without.
    ASSERT_EQ(RESULT, call<Routing::UpdateVehicleProfileSettingsRecord>(
                          &Routing::UpdateVehicleProfileSettings, [](auto& r) {
                              auto& p = r.m_Argument.vehicleProfileSettings;
                              p.activeVehicleProfileType = RouteSettings::ActiveVehicleProfileType::DEFAULT;
                              p.defaultVehicleProfile.ecoVehicleType = 5;
                              p.defaultVehicleProfile.ecoEngineType = 7;
                          }));
    ASSERT_EQ(RESULT, economicTour([] {}));
    ASSERT_TRUE(waitOnMain([this] { return m_status.values().size() == 10; }));
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    EXPECT_EQ(chain().size(), 6u);
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_ERROR, noModel));
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_ERROR,
                              " can't find tableIDOfEV according to m_ecoVehicleType and m_ecoEngineType"));
}

// An ALTERNATIVE set: the engine is asked for alternatives, the main route and two of them are
// listed with their places and overviews, one further alternative is deleted at once; the
// adopted route stays until one of the set is activated; RemoveUnusedRoutes deletes the rest.
TEST_F(RouteControllerTest, AlternativesAreListedActivatedAndTheUnusedDeleted) {
    namespace RouteSettings = navigation::RouteSettings;
    EXPECT_FALSE(moreRoutes());
    // No set: nothing to activate.
    EXPECT_FALSE(activateHighlighted(0));
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    ASSERT_EQ(RESULT, call<Routing::UpdateRouteOptionSettingsRecord>(
                          &Routing::UpdateRouteOptionSettings, [](auto& r) {
                              r.m_Argument.routeOptionsSettings = bl::mgr::route::toInterface(
                                  bl::mgr::route::LocalRouteSettings().routeOptions);
                              r.m_Argument.routeOptionsSettings.moreRoutesType =
                                  RouteSettings::MoreRoutesType::ALTERNATIVE;
                          }));
    applySettings(0);
    std::uint8_t adopted = 0;
    onMain([&] { adopted = m_controller->getCurrentRoute()->getRouteHandle(); });

    ASSERT_TRUE(moreRoutes());
    ASSERT_TRUE(waitOnMain([this] { return m_status.values().size() == 4; }));
    EXPECT_EQ(statuses(), (std::vector<Status>{Status::IN_PROGRESS, Status::COMPLETED,
                                               Status::IN_PROGRESS, Status::COMPLETED}));
    const auto info = lastInfo();
    EXPECT_EQ(info.status, RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE);
    EXPECT_EQ(info.routeCalculationInfoAlternatives.size(), 3u);
    EXPECT_TRUE(info.indexActiveAternativeValid);
    // Three alternatives asked for and made; the third is not listed and goes at once.
    const auto counts = control::calls("route::Routing");
    std::vector<std::string> asked;
    for (const auto& c : counts)
        if (c.operation == "SetNumberOfAlternatives") asked.push_back(c.arguments[2]);
    EXPECT_EQ(asked, (std::vector<std::string>{"3"}));
    ASSERT_TRUE(waitForEngineCalls("DeleteRoute", 1));
    ASSERT_TRUE(waitForEngineCalls("GetRouteOverview", 4));
    ASSERT_TRUE(waitOnMain([this] {
        for (std::uint32_t i = 0; i < 3; ++i) {
            const auto route = m_controller->getAlternativeRoute(i);
            if (!route || route->distanceCm == 0) return false;
        }
        return true;
    }));
    std::vector<std::string> listed;
    onMain([&] {
        ASSERT_EQ(m_controller->alternativeRouteCount(), 3u);
        std::int32_t shorter = 0;
        for (std::uint32_t i = 0; i < 3; ++i) {
            const auto route = m_controller->getAlternativeRoute(i);
            SCOPED_TRACE(i);
            EXPECT_EQ(route->setPosition, static_cast<std::int32_t>(i + 1));
            EXPECT_EQ(route->routeIndex, static_cast<std::int32_t>(i + 1));
            // Each alternative is a longer road than the one before.
            EXPECT_GT(route->distanceCm, shorter);
            shorter = route->distanceCm;
            listed.push_back(std::to_string(route->getRouteHandle()));
        }
        EXPECT_FALSE(m_controller->getAlternativeRoute(3));
        EXPECT_EQ(m_controller->getCurrentRoute()->getRouteHandle(), adopted);
        EXPECT_EQ(m_controller->pendingTickets(), 0u);
    });
    const auto deletedFirst = handlesOf("DeleteRoute");
    ASSERT_EQ(deletedFirst.size(), 1u);
    EXPECT_EQ(std::find(listed.begin(), listed.end(), deletedFirst[0]), listed.end());

    // Late answers, another main route's or the same one's again, leave the listed set whole.
    onMain([&] {
        const auto main = static_cast<std::uint8_t>(std::stoi(listed[0]));
        auto& engine = static_cast<EngineRouting::IListener&>(*m_controller);
        engine.onGetAlternativeRoutes(nullptr, 99, {98});
        engine.onGetAlternativeRoutes(nullptr, main, {static_cast<std::uint8_t>(std::stoi(listed[1]))});
        EXPECT_EQ(m_controller->alternativeRouteCount(), 3u);
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_WARN, " routeHandles is different: 99 != " + listed[0]), 1u);
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_WARN,
                                  " routeHandles is different: " + listed[0] + " != " + listed[0]),
                  1u);
    });
    EXPECT_EQ(handlesOf("DeleteRoute").size(), 1u);

    // The third of the set, highlighted, becomes the adopted route; the one adopted before goes.
    onMain([this] { EXPECT_FALSE(m_controller->activateHighlightedRoute(3)); });
    EXPECT_TRUE(activateHighlighted(2));
    onMain([this] { EXPECT_EQ(m_controller->getCurrentRoute(), m_controller->getAlternativeRoute(2)); });
    ASSERT_TRUE(waitForEngineCalls("DeleteRoute", 2));
    EXPECT_EQ(handlesOf("DeleteRoute")[1], std::to_string(adopted));
    EXPECT_EQ(RESULT, call<Routing::RemoveUnusedRoutesRecord>(&Routing::RemoveUnusedRoutes));
    ASSERT_TRUE(waitForEngineCalls("DeleteRoute", 4));
    auto deleted = handlesOf("DeleteRoute");
    std::sort(deleted.begin() + 2, deleted.end());
    std::vector<std::string> unused{listed[0], listed[1]};
    std::sort(unused.begin(), unused.end());
    EXPECT_EQ(std::vector<std::string>(deleted.begin() + 2, deleted.end()), unused);
    onMain([&] {
        ASSERT_TRUE(m_controller->getCurrentRoute());
        EXPECT_EQ(std::to_string(m_controller->getCurrentRoute()->getRouteHandle()), listed[2]);
    });
}

// The ALTERNATIVE option, set and applied, for a set of routes.
void alternativeOption(std::function<int(std::function<void(Routing::UpdateRouteOptionSettingsRecord&)>)> update) {
    ASSERT_EQ(RESULT, update([](auto& r) {
                  r.m_Argument.routeOptionsSettings =
                      bl::mgr::route::toInterface(bl::mgr::route::LocalRouteSettings().routeOptions);
                  r.m_Argument.routeOptionsSettings.moreRoutesType =
                      navigation::RouteSettings::MoreRoutesType::ALTERNATIVE;
              }));
}

// The set's overviews arrive after the HMI adopted a route of it: guidance hears each route's
// figures once, the adopted route's too.
TEST_F(RouteControllerTest, AnOverviewOfTheAdoptedRouteOfASetReachesGuidanceOnce) {
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    alternativeOption([this](auto fill) {
        return call<Routing::UpdateRouteOptionSettingsRecord>(&Routing::UpdateRouteOptionSettings, fill);
    });
    applySettings(0);
    // The set's overviews held back, their tickets kept.
    struct Held {
        std::mutex mutex;
        std::set<control::Ticket> tickets;
    };
    auto held = std::make_shared<Held>();
    for (int i = 0; i < 3; ++i) {
        control::scriptReply<EngineRouting>("GetRouteOverview", [held](EngineRouting::IListener&, control::Ticket t) {
            std::lock_guard<std::mutex> lock(held->mutex);
            held->tickets.insert(t);
        });
    }
    const std::size_t overviews = engineCalls("GetRouteOverview");
    ASSERT_TRUE(moreRoutes());
    ASSERT_TRUE(waitForEngineCalls("GetRouteOverview", overviews + 3));
    ASSERT_TRUE(waitOnMain([this] { return m_controller->alternativeRouteCount() == 3; }));
    std::uint32_t adopted = 0;
    onMain([&] { adopted = m_controller->getAlternativeRoute(2)->getRouteHandle(); });
    EXPECT_TRUE(activateHighlighted(2));
    std::vector<control::Ticket> tickets;
    ASSERT_TRUE(waitOnMain([&] {
        std::lock_guard<std::mutex> lock(held->mutex);
        tickets.assign(held->tickets.begin(), held->tickets.end());
        return tickets.size() == 3;
    }));
    pellium::route::RouteOverview overview;
    overview[399] = 12345.0;
    overview[398] = std::int32_t(600);
    for (control::Ticket ticket : tickets) {
        ASSERT_TRUE(control::notify<EngineRouting>(
            [ticket, overview](EngineRouting::IListener& l) { l.onGetRouteOverview(ticket, overview); }));
    }
    ASSERT_TRUE(waitOnMain([&] {
        std::set<std::uint32_t> told;
        for (const auto& a : m_guidance.arrivals)
            if (a.distanceCm == 1234500) told.insert(a.handle);
        return told.size() == 3;
    }));
    ASSERT_TRUE(qztest::settle(m_main));
    onMain([&] {
        std::map<std::uint32_t, int> told;
        for (const auto& a : m_guidance.arrivals)
            if (a.distanceCm == 1234500 && a.timeS == 600) ++told[a.handle];
        EXPECT_EQ(told.size(), 3u);
        for (const auto& entry : told) EXPECT_EQ(entry.second, 1) << "route " << entry.first;
        EXPECT_EQ(m_controller->getCurrentRoute()->getRouteHandle(), adopted);
        EXPECT_EQ(m_controller->getCurrentRoute()->distanceCm, 1234500);
    });
    // Each answer is one line, its values after the words.
    EXPECT_EQ(3u, m_capture.count(qz::base::log::LEVEL_DEBUG,
                                  "onGetRouteOverview received Distance[m]: 12345, TimeToDest[s]: 600, "
                                  "ArrivalTime[s]: 0, TrafficDelay[s]: 0"));
}

// The engine refusing the alternatives fails the set; its lines are the drive's news, no error.
TEST_F(RouteControllerTest, RefusedAlternativesFailTheSet) {
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    alternativeOption([this](auto fill) {
        return call<Routing::UpdateRouteOptionSettingsRecord>(&Routing::UpdateRouteOptionSettings, fill);
    });
    applySettings(0);
    struct Case {
        const char* line;
        control::Reply<EngineRouting> reply;
    } cases[] = {
        {"GetAlternativeRoutes Error Received",
         [](EngineRouting::IListener& l, control::Ticket t) { l.onGetAlternativeRoutesError(t); }},
        {"GetAlternativeRoutes NotProcessed",
         [](EngineRouting::IListener& l, control::Ticket t) { l.onGetAlternativeRoutesNotProcessed(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        control::scriptReply<EngineRouting>("GetAlternativeRoutes", c.reply);
        onMain([this] { m_info.clear(); });
        ASSERT_TRUE(moreRoutes());
        ASSERT_TRUE(waitOnMain([this] {
            const auto values = m_info.values();
            return !values.empty() &&
                   values.back().routeCalculationInfo.status == RouteInfos::CalculationInfoStatus::STATUS_ERROR;
        }));
        EXPECT_EQ(lastInfo().routeCalculationInfoError, RouteInfos::CalculationInfoError::CALCULATION_FAILED);
        EXPECT_EQ(1u, m_capture.count(qz::base::log::LEVEL_DEBUG, c.line));
        EXPECT_EQ(0u, m_capture.count(qz::base::log::LEVEL_ERROR, c.line));
    }
}

// A MULTIPLE set calculates one route per criterion, in the fixed order, and ends in one final
// status listing all four; the next set drops it.
TEST_F(RouteControllerTest, MultipleRoutesOnePerCriterionAndTheNextSetDropsThem) {
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    onMain([this] { EXPECT_FALSE(m_controller->calculateAlternativeRoutes(2)); });
    std::size_t before = 0;
    onMain([&] {
        before = m_capture.texts(qz::base::log::LEVEL_DEBUG).size();
        m_guidance.destinations.clear();
        m_routeClient.requestsAtAnnounce.clear();
        EXPECT_TRUE(m_controller->calculateAlternativeRoutes(0));
    });
    ASSERT_TRUE(waitOnMain([this] { return m_status.values().size() == 4; }));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(statuses().back(), Status::COMPLETED);
    EXPECT_EQ(lastInfo().routeCalculationInfoAlternatives.size(), 4u);
    EXPECT_EQ(engineCalls("CreateRoute"), 5u);
    // Each route of the set is announced once the next one has been asked for; then its
    // success is traced and its overview asked for.
    onMain([&] {
        EXPECT_EQ(m_routeClient.requestsAtAnnounce, (std::vector<std::size_t>{3, 4, 5, 5}));
        std::vector<std::string> steps;
        const std::vector<std::string> texts = m_capture.texts(qz::base::log::LEVEL_DEBUG);
        for (std::size_t i = before; i < texts.size(); ++i) {
            const std::string& text = texts[i];
            if (text == " send CreateRoute to PL" || text == " send GetRouteOverview to PL for MULTIPLE") {
                steps.push_back(text);
            } else if (text.rfind("KPI: onRouteCalculationSuccessful", 0) == 0) {
                steps.push_back("KPI");
            }
        }
        const std::vector<std::string> one{" send CreateRoute to PL", "KPI",
                                           " send GetRouteOverview to PL for MULTIPLE"};
        std::vector<std::string> expected;
        for (int i = 0; i < 3; ++i) expected.insert(expected.end(), one.begin(), one.end());
        expected.insert(expected.end(), one.begin() + 1, one.end());
        EXPECT_EQ(steps, expected);
    });
    // The set's first request is announced, sent, then its destinations and status follow;
    // its next routes are bare requests.
    onMain([&] {
        std::vector<std::string> steps;
        const std::vector<std::string> texts = m_capture.texts(qz::base::log::LEVEL_DEBUG);
        for (std::size_t i = before; i < texts.size(); ++i) {
            const std::string& text = texts[i];
            if (text.rfind("send CreateRoute to PL for ", 0) == 0 || text == "setDestinationInfos" ||
                text == "notify RouteCalculationStatus::IN_PROGRESS with guidance inactive") {
                steps.push_back(text);
            }
        }
        EXPECT_EQ(steps, (std::vector<std::string>{
                             "send CreateRoute to PL for CalculateAlternativeRoutes", "setDestinationInfos",
                             "notify RouteCalculationStatus::IN_PROGRESS with guidance inactive"}));
        EXPECT_EQ(m_guidance.destinations.size(), 1u);
    });
    onMain([this] {
        ASSERT_EQ(m_controller->alternativeRouteCount(), 4u);
        const std::vector<std::int32_t> criteria{1, 2, 0, 3}, codes{4, 2, 1, 3}, places{1, 2, 2, 3};
        for (std::uint32_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const auto route = m_controller->getAlternativeRoute(i);
            EXPECT_EQ(route->routeCriterion, criteria[i]);
            EXPECT_EQ(route->routeIndex, codes[i]);
            EXPECT_EQ(route->setPosition, places[i]);
        }
        EXPECT_EQ(m_controller->pendingTickets(), 0u);
        // By criterion: the route calculated with it; a criterion beyond the set has none.
        for (std::int32_t criterion = 0; criterion < 4; ++criterion) {
            SCOPED_TRACE(criterion);
            const auto route = m_controller->getRouteContainerOfCriterion(criterion);
            ASSERT_TRUE(route);
            EXPECT_EQ(route->routeCriterion, criterion);
        }
        EXPECT_FALSE(m_controller->getRouteContainerOfCriterion(4));
        EXPECT_FALSE(m_controller->getRouteContainerOfCriterion(-1));
        // The next calculation's criterion: the index for a route of the set, else the stored.
        const std::int32_t stored = m_controller->routeSettings().routeCriterion;
        m_controller->selectCriterionOfAlternative(2);
        EXPECT_EQ(m_controller->currentCriterion(), 2);
        m_controller->selectCriterionOfAlternative(4);
        EXPECT_EQ(m_controller->currentCriterion(), stored);
        m_controller->selectCriterionOfAlternative(3);
        m_controller->restoreRouteCriterion();
        EXPECT_EQ(m_controller->currentCriterion(), stored);
    });

    // A new set drops the old one: the four routes go (the adopted one stays).
    onMain([this] { EXPECT_TRUE(m_controller->calculateAlternativeRoutes(1)); });
    ASSERT_TRUE(waitForEngineCalls("DeleteRoute", 4));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(statuses().back(), Status::COMPLETED);
}

// A reroute reason recalculates the route being driven on its own engine route (one
// CalculateRoute, no CreateRoute), adopts it again without a calculation status for the HMI
// and tells the blocking handler how it ended; a reason without a route to recalculate fails
// at once, and reasons of the other kind start nothing.
TEST_F(RouteControllerTest, ARerouteRecalculatesTheDrivenRouteAndReportsItsEnd) {
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    std::string handle;
    onMain([&] { handle = std::to_string(m_controller->getCurrentRoute()->getRouteHandle()); });
    struct Case {
        const char* name;
        bool removed;  // onBlockageRemoved, else onNewBlockage
        std::int32_t reason;
        bool guidanceActive;
        bool guided;
        int ends;  // 1 succeeded, 0 failed, -1 nothing reported
        bool recalculates;
    };
    const std::vector<Case> cases = {
        {"detour without guidance", false, 1, false, false, 0, false},
        {"detour of the guided route", false, 1, true, true, 1, true},
        {"cancelled detour of the guided route", true, 2, true, true, 1, true},
        {"avoided elements of the adopted route without guidance", false, 3, false, false, 1, true},
        {"avoided elements of the guided route", false, 3, true, true, 1, true},
        {"cancelled avoidance while guidance has no route", true, 4, true, false, 0, false},
        {"a cancelled detour as a new blockage", false, 2, true, true, -1, false},
        {"a detour as a removed blockage", true, 1, true, true, -1, false},
        {"a deleted avoid area", true, 7, true, true, -1, false},
        {"invalid", false, 0, true, true, -1, false},
        {"unknown", false, 9, true, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t creates = engineCalls("CreateRoute");
        const std::size_t calculations = engineCalls("CalculateRoute");
        const std::size_t overviews = engineCalls("GetRouteOverview");
        std::size_t statusPushes = 0;
        int newRoutes = 0;
        onMain([&] {
            statusPushes = m_status.values().size();
            newRoutes = m_routeClient.newRoutes;
            m_reroutes.ends.clear();
            m_guidance.active = c.guidanceActive;
            m_guidance.guided = c.guided ? m_controller->getCurrentRoute() : RouteContainerPtr();
            if (c.removed) {
                m_controller->onBlockageRemoved(c.reason);
            } else {
                m_controller->onNewBlockage(c.reason);
            }
        });
        if (c.recalculates) {
            ASSERT_TRUE(waitOnMain([this] { return !m_controller->rerouteRunning(); }));
            ASSERT_TRUE(waitForEngineCalls("GetRouteOverview", overviews + 1));
        }
        EXPECT_EQ(engineCalls("CreateRoute"), creates);
        EXPECT_EQ(engineCalls("CalculateRoute"), calculations + (c.recalculates ? 1 : 0));
        if (c.recalculates) {
            EXPECT_EQ(handlesOf("CalculateRoute").back(), handle);
        }
        onMain([&] {
            EXPECT_FALSE(m_controller->rerouteRunning());
            if (c.ends < 0) {
                EXPECT_TRUE(m_reroutes.ends.empty());
            } else {
                EXPECT_EQ(m_reroutes.ends,
                          (std::vector<std::pair<bool, std::int32_t>>{{c.ends == 1, c.reason}}));
            }
            EXPECT_EQ(m_status.values().size(), statusPushes);
            // Guidance takes the recalculated route anew; it stays the adopted route.
            EXPECT_EQ(m_routeClient.newRoutes, newRoutes + (c.recalculates ? 1 : 0));
            ASSERT_TRUE(m_controller->getCurrentRoute());
            EXPECT_EQ(std::to_string(m_controller->getCurrentRoute()->getRouteHandle()), handle);
            EXPECT_EQ(m_controller->pendingTickets(), 0u);
            EXPECT_FALSE(m_controller->newRoute());
            EXPECT_EQ(m_controller->editRoutePoints().getNumberOfWaypoints(), 0u);
        });
    }
    EXPECT_EQ(engineCalls("DeleteRoute"), 0u);
    // Reasons no table has, said in the words alone.
    onMain([this] {
        m_controller->onBlockageRemoved(9);
        m_controller->recalculateRoute(5);
    });
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, " unknown the reason for blockage"), 2u);
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, "don't known rerouteReason"));
    EXPECT_FALSE(m_capture.contains(qz::base::log::LEVEL_DEBUG, " unknown the reason for blockage "));
}

// A reroute the engine refuses or fails is reported failed for its reason, and the route
// stays adopted; one replaced by a new calculation is reported failed too, and the new
// calculation completes as usual.
TEST_F(RouteControllerTest, ARerouteThatFailsOrIsReplacedIsReportedFailed) {
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    std::uint8_t handle = 0;
    onMain([&] { handle = m_controller->getCurrentRoute()->getRouteHandle(); });
    struct Case {
        const char* name;
        std::function<void()> script;
        std::int32_t reason;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"refused", [] {
             control::scriptReply<EngineRouting>(
                 "CalculateRoute",
                 [](EngineRouting::IListener& l, void* t) { l.onCalculateRouteError(t, 306); });
         }, 3, false},
        {"failed", [handle] {
             control::scriptReply<EngineRouting>(
                 "CalculateRoute", [handle](EngineRouting::IListener& l, void* t) {
                     l.onCalculateRoute(t);
                     l.onRouteCalculationFailed(handle, 307);
                 });
         }, 1, false},
        {"replaced by a new calculation", [] {
             // Accepted, but the result comes only after the new calculation started.
             control::scriptReply<EngineRouting>(
                 "CalculateRoute", [](EngineRouting::IListener& l, void* t) { l.onCalculateRoute(t); });
         }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        onMain([&] {
            m_reroutes.ends.clear();
            m_guidance.active = true;
            m_guidance.guided = m_controller->getCurrentRoute();
            m_controller->recalculateRoute(c.reason);
        });
        if (c.replaced) {
            ASSERT_EQ(RESULT, startTour({kNear}));
        }
        ASSERT_TRUE(waitOnMain([this] { return !m_controller->rerouteRunning(); }));
        onMain([&] {
            EXPECT_EQ(m_reroutes.ends,
                      (std::vector<std::pair<bool, std::int32_t>>{{false, c.reason}}));
        });
        if (c.replaced) {
            ASSERT_TRUE(waitForFinal());
            EXPECT_EQ(lastStatus(), Status::COMPLETED);
            EXPECT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE);
        }
        ASSERT_TRUE(waitOnMain([this] { return m_controller->pendingTickets() == 0; }));
        onMain([&] {
            ASSERT_TRUE(m_controller->getCurrentRoute());
            if (!c.replaced) {
                EXPECT_EQ(m_controller->getCurrentRoute()->getRouteHandle(), handle);
            }
            EXPECT_FALSE(m_controller->newRoute());
            m_guidance.guided.reset();
        });
    }
}

// ReRouteCalculate ends guidance of the guided route and keeps its waypoints; calculating
// them again is an ordinary calculation the HMI follows up to its end. Without guidance it
// changes nothing.
TEST_F(RouteControllerTest, ReRouteCalculateStopsGuidanceAndKeepsTheRouteForLater) {
    EXPECT_EQ(RESULT, call<Routing::ReRouteCalculateRecord>(&Routing::ReRouteCalculate));
    onMain([&] {
        EXPECT_EQ(m_guidance.stops, 0);
        EXPECT_EQ(m_controller->savedRoute().getNumberOfWaypoints(), 0u);
        // Nothing pending: nothing calculated.
        m_controller->calculatePendingRoute();
    });
    EXPECT_EQ(engineCalls("CreateRoute"), 0u);

    ASSERT_EQ(RESULT, startTour({kNear, kNear}));
    ASSERT_TRUE(waitForFinal());
    onMain([&] {
        m_guidance.active = true;
        m_guidance.guided = m_controller->getCurrentRoute();
        m_status.clear();
    });
    EXPECT_EQ(RESULT, call<Routing::ReRouteCalculateRecord>(&Routing::ReRouteCalculate));
    onMain([&] {
        EXPECT_EQ(m_guidance.stops, 1);
        EXPECT_EQ(m_controller->savedRoute().getNumberOfWaypoints(), 2u);
        m_controller->calculatePendingRoute();
        EXPECT_EQ(m_controller->savedRoute().getNumberOfWaypoints(), 0u);
    });
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(statuses(), (std::vector<Status>{Status::IN_PROGRESS, Status::COMPLETED}));
    EXPECT_EQ(engineCalls("CreateRoute"), 2u);
    onMain([&] {
        EXPECT_EQ(m_waypoints.values().back().waypointInfos.waypointInfos.size(), 2u);
    });
}

// Guidance moving on to a waypoint only moves the current destination; at the final
// destination (or when guidance stops) the route is dropped and its engine route deleted, and
// the calculation information no longer says a route is available.
TEST_F(RouteControllerTest, TheCurrentDestinationMovesWithGuidanceAndTheRouteGoesAtTheEnd) {
    using InfoStatus = RouteInfos::CalculationInfoStatus;
    ASSERT_EQ(RESULT, startTour({kNear, kNear}));
    ASSERT_TRUE(waitForFinal());
    ASSERT_EQ(lastInfo().status, InfoStatus::ROUTE_AVAILABLE);
    onMain([&] {
        const RouteContainerPtr route = m_controller->getCurrentRoute();
        ASSERT_TRUE(route);
        // Adopting a route removes the one before it, even when there was none.
        m_routeClient.removedRoutes = 0;
        m_controller->updateCurrentDestinationIndex(1, false);
        EXPECT_EQ(m_controller->getCurrentRoute(), route);
        bl::mgr::common::BLRoute calculated;
        EXPECT_EQ(m_controller->getCalculatedRoute(calculated), 1);
        EXPECT_EQ(calculated.getCurrentWaypointIndex(), 1);
        const auto infos = m_waypoints.values().back().waypointInfos;
        EXPECT_EQ(infos.currentDestinationIndex, 1u);
        EXPECT_EQ(infos.waypointInfos.size(), 2u);
        EXPECT_EQ(m_routeClient.removedRoutes, 0);
        EXPECT_EQ(m_guidance.destinationReports, 1);
    });
    EXPECT_EQ(lastInfo().status, InfoStatus::ROUTE_AVAILABLE);
    const std::size_t deletes = engineCalls("DeleteRoute");
    onMain([&] {
        m_controller->updateCurrentDestinationIndex(2, true);
        EXPECT_FALSE(m_controller->getCurrentRoute());
        bl::mgr::common::BLRoute calculated;
        EXPECT_EQ(m_controller->getCalculatedRoute(calculated), 0);
        EXPECT_TRUE(m_waypoints.values().back().waypointInfos.waypointInfos.empty());
        EXPECT_EQ(m_routeClient.removedRoutes, 1);
        EXPECT_EQ(m_guidance.destinationReports, 2);
    });
    EXPECT_EQ(lastInfo().status, InfoStatus::NOT_STARTED);
    EXPECT_TRUE(waitForEngineCalls("DeleteRoute", deletes + 1));
}

// A failed calculation's error tells of that calculation: the end of the route adopted before
// it leaves the error standing.
TEST_F(RouteControllerTest, AnErrorOfTheLastCalculationOutlivesTheRouteBeforeIt) {
    ASSERT_EQ(RESULT, startTour({kNear, kNear}));
    ASSERT_TRUE(waitForFinal());
    onMain([&] { m_status.clear(); });
    ASSERT_EQ(RESULT, startTour({kNear, Stop{88.0, 10.0}}));
    ASSERT_TRUE(waitForFinal());
    ASSERT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::STATUS_ERROR);
    onMain([&] {
        ASSERT_TRUE(m_controller->getCurrentRoute());
        m_controller->updateCurrentDestinationIndex(1, true);
        EXPECT_FALSE(m_controller->getCurrentRoute());
    });
    EXPECT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::STATUS_ERROR);
}

// What guidance and the other controllers start: the route again without a waypoint left
// behind, and a waypoint inserted and calculated at once (none at a bad index).
TEST_F(RouteControllerTest, AWaypointIsSkippedOrInsertedAndTheRouteCalculatedAgain) {
    ASSERT_EQ(RESULT, startTour({kNear, {48.3, 11.7}}));
    ASSERT_TRUE(waitForFinal());
    const auto lastWaypointCount = [] {
        std::string count;
        for (const control::Call& c : control::calls("route::Routing"))
            if (c.operation == "SetWaypointsWithRouteOptions") count = c.arguments[3];
        return count;
    };
    onMain([&] {
        m_status.clear();
        m_controller->skipNextWaypoint();
    });
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(statuses(), (std::vector<Status>{Status::IN_PROGRESS, Status::COMPLETED}));
    EXPECT_EQ(lastWaypointCount(), "1");
    onMain([&] {
        ASSERT_TRUE(m_controller->getCurrentRoute());
        EXPECT_EQ(m_controller->getCurrentRoute()->routeType,
                  bl::mgr::common::BLRouteContainer::ROUTE_TYPE_SKIPPED_WAYPOINT);
        EXPECT_EQ(m_waypoints.values().back().waypointInfos.currentDestinationIndex, 1u);
    });

    const std::size_t creates = engineCalls("CreateRoute");
    const bl::mgr::common::BLLocation stop("stop", 48.25, 11.68);
    onMain([&] {
        // The skipped waypoint and beyond the list.
        m_controller->insertWaypointAndCalculate(0, stop);
        m_controller->insertWaypointAndCalculate(3, stop);
    });
    EXPECT_EQ(engineCalls("CreateRoute"), creates);
    const auto storeLines = [this] {
        std::size_t n = 0;
        for (const std::string& text : m_capture.texts(qz::base::log::LEVEL_DEBUG)) {
            n += text.rfind("Store a new way point, m_locationString=", 0) == 0;
        }
        return n;
    };
    std::size_t stored = 0;
    onMain([&] {
        stored = storeLines();
        m_status.clear();
        m_controller->insertWaypointAndCalculate(1, stop);
        // The inserted place is logged as every stored waypoint is.
        EXPECT_EQ(storeLines(), stored + 1);
    });
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    EXPECT_EQ(lastWaypointCount(), "2");
    onMain([&] {
        bl::mgr::common::BLRoute route;
        ASSERT_EQ(m_controller->getCalculatedRoute(route), 1);
        ASSERT_EQ(route.getNumberOfWaypoints(), 3u);
        EXPECT_DOUBLE_EQ(route.getWaypoints()[1].location.getLatitude(), 48.25);
    });
}

// The route being driven, calculated again without its next waypoint or after a change of its
// waypoint list, keeps the criterion it is driven with: the new route says so, and so does the
// waypoint it heads for, with which the engine calculated it.
TEST_F(RouteControllerTest, AChangedGuidedRouteKeepsTheCriterionItIsDrivenWith) {
    using Container = bl::mgr::common::BLRouteContainer;
    const std::int32_t driven = bl::mgr::common::BLRoute::ROUTE_CRITERION_SHORT;
    const struct {
        const char* name;
        bool skip;
    } cases[] = {{"next waypoint skipped", true}, {"waypoint list changed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        onMain([&] { m_status.clear(); });
        ASSERT_EQ(RESULT, startTour({{48.1, 11.6}, {48.2, 11.6}, {48.3, 11.6}}));
        ASSERT_TRUE(waitForFinal());
        onMain([&] {
            bl::mgr::common::BLRoute calculated;
            ASSERT_EQ(m_controller->getCalculatedRoute(calculated), 1);
            ASSERT_NE(calculated.getCurrentRouteCriterion(), driven);
            auto guided = std::make_shared<Container>(nullptr, 0);
            guided->routeCriterion = driven;
            m_guidance.guided = guided;
            m_guidance.active = true;
            m_status.clear();
        });
        if (c.skip) {
            onMain([&] { m_controller->skipNextWaypoint(); });
        } else {
            ASSERT_EQ(RESULT, call<Routing::DeleteWaypointsRecord>(&Routing::DeleteWaypoints, [](auto& r) {
                          r.m_Argument.waypointIndexList = {1};
                          r.m_Argument.waypointEditMode = RouteInfos::WaypointEditMode::WITHOUT_RECALCULATION;
                      }));
            ASSERT_EQ(RESULT, call<Routing::ApplyWaypointListChangeRecord>(&Routing::ApplyWaypointListChange));
        }
        ASSERT_TRUE(waitForFinal());
        EXPECT_EQ(lastStatus(), Status::COMPLETED);
        onMain([&] {
            ASSERT_TRUE(m_controller->getCurrentRoute());
            EXPECT_EQ(m_controller->getCurrentRoute()->routeCriterion, driven);
            bl::mgr::common::BLRoute calculated;
            ASSERT_EQ(m_controller->getCalculatedRoute(calculated), 1);
            EXPECT_EQ(calculated.getCurrentRouteCriterion(), driven);
            m_guidance.guided.reset();
            m_guidance.active = false;
        });
    }
}

// A recalculation for a changed route criterion (kind 9) takes the stored criterion, one for
// a changed route option (kind 10) the guided route's; both need guidance: without it the
// criterion's ends at once, the option's once the engine has the waypoints, and neither
// touches the route being driven.
TEST_F(RouteControllerTest, ARecalculationForChangedSettingsIsForTheGuidedDriveOnly) {
    using Container = bl::mgr::common::BLRouteContainer;
    using Ticket = bl::mgr::route::BLRouteControllerTicket;
    using bl::mgr::common::BLRoute;
    const struct {
        const char* name;
        Ticket::Kind kind;
        bool active;
        bool guided;
        bool waypointsSent;
        std::int32_t criterion;  // -1: nothing adopted
    } cases[] = {
        {"criterion changed while guided", Ticket::CALC_ROUTE_FOR_ROUTE_CRITERIA_CHANGED, true, true, true,
         BLRoute::ROUTE_CRITERION_SHORT},
        {"option changed while guided", Ticket::CALC_ROUTE_FOR_ROUTE_OPTION_CHANGED, true, true, true,
         BLRoute::ROUTE_CRITERION_AUTONOMOUS},
        {"criterion changed, guidance off", Ticket::CALC_ROUTE_FOR_ROUTE_CRITERIA_CHANGED, false, true,
         false, -1},
        {"option changed, no guided route", Ticket::CALC_ROUTE_FOR_ROUTE_OPTION_CHANGED, true, false, false,
         -1},
        {"option changed, guidance off", Ticket::CALC_ROUTE_FOR_ROUTE_OPTION_CHANGED, false, true, true, -1},
    };
    auto storeCriterion = [this](navigation::RouteSettings::RouteCriterion criterion) {
        return call<Routing::UpdateRouteCriteriaSettingsRecord>(
            &Routing::UpdateRouteCriteriaSettings,
            [criterion](auto& r) { r.m_Argument.routeCriteriaSettings.routeCriterion = criterion; });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        onMain([&] { m_status.clear(); });
        ASSERT_EQ(RESULT, storeCriterion(navigation::RouteSettings::RouteCriterion::FAST));
        ASSERT_EQ(RESULT, startTour({{48.1, 11.6}, {48.2, 11.6}}));
        ASSERT_TRUE(waitForFinal());
        // The stored criterion changes after the route was calculated with FAST.
        ASSERT_EQ(RESULT, storeCriterion(navigation::RouteSettings::RouteCriterion::SHORT));
        RouteContainerPtr driven;
        onMain([&] {
            driven = m_controller->getCurrentRoute();
            ASSERT_TRUE(driven);
            ASSERT_EQ(driven->routeCriterion, BLRoute::ROUTE_CRITERION_FAST);
            auto guided = std::make_shared<Container>(nullptr, 0);
            guided->routeCriterion = BLRoute::ROUTE_CRITERION_AUTONOMOUS;
            if (c.guided) m_guidance.guided = guided;
            m_guidance.active = c.active;
            m_status.clear();
        });
        const std::size_t waypointsBefore = engineCalls("SetWaypointsWithRouteOptions");
        const std::size_t calculationsBefore = engineCalls("CalculateRoute");
        onMain([&] { bl::mgr::route::BLRouteControllerTestAccess::recalculateGuidedRoute(*m_controller, c.kind); });
        ASSERT_TRUE(waitForFinal());
        EXPECT_EQ(engineCalls("SetWaypointsWithRouteOptions"), waypointsBefore + (c.waypointsSent ? 1 : 0));
        onMain([&] {
            EXPECT_EQ(m_controller->pendingTickets(), 0u);
            EXPECT_FALSE(m_controller->newRoute());
            const RouteContainerPtr& current = m_controller->getCurrentRoute();
            ASSERT_TRUE(current);
            if (c.criterion < 0) {
                EXPECT_EQ(current, driven);
                EXPECT_EQ(m_controller->editRoutePoints().getNumberOfWaypoints(), 0u);
            } else {
                EXPECT_NE(current, driven);
                EXPECT_EQ(current->routeType, Container::ROUTE_TYPE_ROUTE_SETTING_CHANGED);
                EXPECT_EQ(current->routeCriterion, c.criterion);
            }
            m_guidance.guided.reset();
            m_guidance.active = false;
        });
        if (c.criterion < 0) {
            EXPECT_EQ(lastStatus(), Status::UNDEFINED);
            EXPECT_EQ(engineCalls("CalculateRoute"), calculationsBefore);
        } else {
            EXPECT_EQ(lastStatus(), Status::COMPLETED);
            EXPECT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE);
        }
    }
}

// The user's places reach the HMI in full, the log only as sizes.
TEST_F(RouteControllerTest, TheUsersPlacesStayOutOfTheLog) {
    ASSERT_EQ(RESULT, call<Routing::StartTourCalculationRecord>(&Routing::StartTourCalculation, [](auto& r) {
        for (double latitude : {48.1, 48.2}) {
            RouteInfos::TourElement element;
            element.location.name = "Hidden Lane 7";
            element.location.coordinate.latitude = latitude;
            element.location.coordinate.longitude = 11.65;
            element.location.locationDetailsValid = true;
            element.location.locationDetails.phoneNumber = "+49 89 5550123";
            element.location.locationDetails.address = "Secret Street 5";
            r.m_Argument.tour.push_back(element);
        }
    }));
    ASSERT_TRUE(waitForFinal());
    ASSERT_TRUE(waitOnMain([this] {
        const RouteContainerPtr& route = m_controller->getCurrentRoute();
        return route && route->distanceCm != 0;
    }));
    Probe<Routing::WaypointInfoRecord> records;
    onMain([&] { m_controller->signInWaypointInfo(records.registration()); });
    call<Routing::RequestWaypointInfoRecord>(&Routing::RequestWaypointInfo,
                                             [](auto& r) { r.m_Argument.index = 1; });
    call<Routing::RequestDestinationInfoRecord>(&Routing::RequestDestinationInfo);
    onMain([&] {
        ASSERT_FALSE(records.values().empty());
        EXPECT_EQ(records.values().back().wayPointData.name, "Hidden Lane 7");
        EXPECT_EQ(records.values().back().wayPointData.telephone, "+49 89 5550123");
    });
    std::size_t checked = 0;
    for (const qztest::LogLine& line : m_capture.lines()) {
        if (line.m_Context.compare(0, 14, "bl::mgr::route") != 0) continue;
        ++checked;
        for (const char* secret : {"Hidden Lane", "5550123", "Secret Street", "48.1", "11.65"}) {
            EXPECT_EQ(line.m_Text.find(secret), std::string::npos) << line.m_Text;
        }
    }
    EXPECT_GT(checked, 50u);
}

// The engine answers CreateRoute without the ticket it was sent with: the route goes on under
// a ticket of its own, as a normal route, and the HMI hears how it ended.
TEST_F(RouteControllerTest, ARouteCreatedWithoutItsTicketIsCalculatedUnderOneOfItsOwn) {
    control::scriptReply<EngineRouting>(
        "CreateRoute", [](EngineRouting::IListener& l, void*) { l.onCreateRoute(nullptr, 200); });
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    std::vector<std::string> tickets;
    for (const control::Call& c : control::calls("route::Routing")) {
        if (c.operation == "SetWaypointsWithRouteOptions") tickets.push_back(c.arguments.back());
    }
    EXPECT_EQ(handlesOf("SetWaypointsWithRouteOptions"), (std::vector<std::string>{"200"}));
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_NE(tickets[0], control::pointerText(nullptr));
    // The stand-in never made route 200: its waypoints are refused, the calculation fails
    // and the route is deleted.
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    EXPECT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::STATUS_ERROR);
    ASSERT_TRUE(waitForEngineCalls("DeleteRoute", 1));
    EXPECT_EQ(handlesOf("DeleteRoute"), (std::vector<std::string>{"200"}));
    // Only the ticket CreateRoute was sent with is left, for an answer that may still come.
    onMain([this] { EXPECT_EQ(m_controller->pendingTickets(), 1u); });
}

}  // namespace

// A route the engine created for another client, answered with that client's ticket, is none
// of this controller's: it takes no ticket, sends nothing (not even its deletion) and leaves
// the next calculation alone.
TEST_F(RouteControllerTest, ACreatedRouteOfAnotherClientChangesNothing) {
    static int othersTicket = 0;
    const auto warned = [this] {
        return m_capture.count(qz::base::log::LEVEL_DEBUG, "onCreateRoute: no matched BLRouteControllerTicket");
    };
    std::size_t pushes = 0;
    onMain([&] { pushes = m_status.values().size(); });
    ASSERT_TRUE(control::notify<EngineRouting>(
        [](EngineRouting::IListener& l) { l.onCreateRoute(&othersTicket, 77); }));
    ASSERT_TRUE(waitOnMain([&] { return warned() == 1; }));
    onMain([&] {
        EXPECT_EQ(m_controller->pendingTickets(), 0u);
        EXPECT_FALSE(m_controller->getCurrentRoute());
        EXPECT_EQ(m_status.values().size(), pushes);
    });
    // Requests go out in order: a deletion would have gone before this calculation's.
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    EXPECT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE);
    EXPECT_TRUE(handlesOf("DeleteRoute").empty());
    for (const char* operation : {"SetWaypointsWithRouteOptions", "CalculateRoute"}) {
        const std::vector<std::string> handles = handlesOf(operation);
        EXPECT_EQ(std::count(handles.begin(), handles.end(), "77"), 0) << operation;
    }
    EXPECT_EQ(warned(), 1u);
}

// A stored route comes from the destination memory with its own criteria, and is calculated
// from the waypoint after the ones skipped; one that cannot be read is an error.
TEST_F(RouteControllerTest, AStoredRouteIsCalculatedFromItsPointsOrRefused) {
    using Record = Routing::StartStoredRouteCalculationWithDestinationMemoryIdRecord;
    auto start = [this](std::uint64_t id, std::uint32_t skip) {
        return call<Record>(&Routing::StartStoredRouteCalculationWithDestinationMemoryId, [&](Record& r) {
            r.m_Argument.routeId = id;
            r.m_Argument.numberOfWaypointsToSkip = skip;
        });
    };
    // No destination memory: nothing to read.
    EXPECT_EQ(ERROR, start(0x500000001ull, 0));
    std::vector<std::uint64_t> asked;
    onMain([&] {
        m_controller->setStoredRouteSource([&](std::uint64_t id, bl::mgr::common::BLRoute& route,
                                               bl::mgr::route::LocalRouteSettings& settings, bool flag) {
            asked.push_back(id);
            if (id != 0x500000001ull) return false;
            route.clear();
            settings.routeCriterion = bl::mgr::common::BLRoute::ROUTE_CRITERION_SHORT;
            route.insertWaypoint(0, bl::mgr::common::BLLocation("via", 48.15, 11.6), settings, flag);
            settings.routeCriterion = bl::mgr::common::BLRoute::ROUTE_CRITERION_FAST;
            route.insertWaypoint(1, bl::mgr::common::BLLocation("to", kNear.latitude, kNear.longitude),
                                 settings, flag);
            return true;
        });
    });
    EXPECT_EQ(ERROR, start(0x500000002ull, 0));
    EXPECT_EQ(engineCalls("CreateRoute"), 0u);
    EXPECT_EQ(RESULT, start(0x500000001ull, 1));
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{0x500000002ull, 0x500000001ull}));
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG,
                              "receive StartStoredRouteCalculationWithDestinationMemoryId call - "
                              "routeId:21474836481,numberOfWaypointsToSkip:1"));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    onMain([&] {
        const auto infos = m_waypoints.values().back().waypointInfos;
        EXPECT_EQ(infos.currentDestinationIndex, 1u);
        ASSERT_EQ(infos.waypointInfos.size(), 2u);
        EXPECT_EQ(static_cast<int>(infos.waypointInfos[0].routeCriterion),
                  bl::mgr::common::BLRoute::ROUTE_CRITERION_SHORT);
        EXPECT_TRUE(infos.waypointInfos[1].finalDestination);
    });
    // Only the waypoints after the skipped one go to the engine.
    std::string waypointCount;
    for (const control::Call& c : control::calls("route::Routing"))
        if (c.operation == "SetWaypointsWithRouteOptions") waypointCount = c.arguments[3];
    EXPECT_EQ(waypointCount, "1");
}

namespace {

using TollTexts = std::vector<std::pair<std::vector<std::string>, std::uint32_t>>;

// The engine's fee for the adopted route reaches guidance as its text; every fee, the adopted
// route's or not, is collected by route handle until its route is deleted.
TEST_F(RouteControllerTest, TheAdoptedRoutesTollFeeReachesGuidanceAndEveryFeeIsKept) {
    // Subscribed once the engine is connected (the connection's listener, then the controller's).
    EXPECT_EQ(control::operations("toll::Toll"),
              (std::vector<std::string>{"addListener", "addListener", "SubscribeTollFeeCalculation"}));
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    ASSERT_TRUE(waitOnMain([this] { return !m_guidance.tolls.empty(); }));
    std::uint8_t adopted = 0;
    onMain([&] {
        adopted = m_controller->getCurrentRoute()->getRouteHandle();
        ASSERT_EQ(m_guidance.tolls.size(), 1u);
        EXPECT_EQ(m_guidance.tolls[0].second, adopted);
        // About 11 km of road at the stand-in's rate.
        EXPECT_EQ(m_guidance.tolls[0].first, (std::vector<std::string>{"2 EUR"}));
        const auto& data = m_controller->tollHandler().tollData();
        ASSERT_EQ(data.count(adopted), 1u);
        EXPECT_EQ(data.at(adopted).fee, 2u);
        EXPECT_EQ(data.at(adopted).currency, "EUR");
        m_guidance.tolls.clear();
    });

    struct Case {
        const char* what;
        bool adoptedRoute;
        float fee;
        const char* currency;
        bool unknown;
        TollTexts texts;  // handed to guidance, each for the adopted route (0 here)
        std::uint32_t kept;
    };
    const Case cases[] = {
        {"yen, rounded", true, 1234.6F, "JPY", false, {{{"1235 \xef\xbf\xa5"}, 0}}, 1235},
        {"euro, rounded down", true, 12.3F, "EUR", false, {{{"12 EUR"}, 0}}, 12},
        // Shown as no fee rather than a fee of 0.
        {"unknown", true, 55.0F, "EUR", true, {{{}, 0}}, 0},
        {"another route", false, 7.0F, "EUR", false, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint8_t route = c.adoptedRoute ? adopted : static_cast<std::uint8_t>(adopted + 40);
        pellium::toll::TollFee fee;
        fee.fee = c.fee;
        fee.currency = c.currency;
        fee.valueIsUnknown = c.unknown;
        ASSERT_TRUE(control::notify<pellium::toll::Toll>(
            [route, fee](pellium::toll::Toll::IListener& l) {
                l.onTollFeeCalculationSuccessful(route, 9, fee);
            }));
        ASSERT_TRUE(waitOnMain([&] { return m_controller->tollHandler().tollData().count(route) == 1 &&
                                            m_controller->tollHandler().tollData().at(route).fee == c.kept; }));
        onMain([&] {
            TollTexts expected = c.texts;
            for (auto& e : expected) e.second = adopted;
            EXPECT_EQ(m_guidance.tolls, expected);
            EXPECT_EQ(m_controller->tollHandler().tollData().at(route).currency, c.currency);
            m_guidance.tolls.clear();
        });
    }

    // A new route drops the old one, and with it the old fee.
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitOnMain([&] {
        const auto& route = m_controller->getCurrentRoute();
        return route && route->getRouteHandle() != adopted && !m_guidance.tolls.empty();
    }));
    onMain([&] {
        EXPECT_EQ(m_controller->tollHandler().tollData().count(adopted), 0u);
        EXPECT_EQ(m_controller->tollHandler().tollData().count(adopted + 40), 1u);
        m_controller->deleteTollData(adopted + 40);
        EXPECT_EQ(m_controller->tollHandler().tollData().count(adopted + 40), 0u);
    });
}

// The overview's distance and time reach guidance for its route; the fees wait for guidance's
// say (through the pending flags it raises) and are published once it calls them complete,
// whether the flag or the fee comes last.
TEST_F(RouteControllerTest, GuidanceHearsEachRoutesArrivalAndDecidesWhenItsFeesAreComplete) {
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    ASSERT_TRUE(waitOnMain([this] { return !m_guidance.arrivals.empty() && !m_guidance.tolls.empty(); }));
    std::uint8_t adopted = 0;
    onMain([&] {
        const auto route = m_controller->getCurrentRoute();
        adopted = route->getRouteHandle();
        ASSERT_EQ(m_guidance.arrivals.size(), 1u);
        EXPECT_EQ(m_guidance.arrivals[0].handle, adopted);
        EXPECT_EQ(m_guidance.arrivals[0].distanceCm, route->distanceCm);
        EXPECT_EQ(m_guidance.arrivals[0].timeS, route->timeToDestinationS);
        EXPECT_EQ(m_guidance.arrivals[0].routeType, 1);
        EXPECT_GT(m_guidance.arrivals[0].distanceCm, 900000);
        // Nobody waits for fees yet: guidance is not asked.
        EXPECT_TRUE(m_guidance.askedSimple.empty());
        EXPECT_TRUE(m_guidance.askedMulti.empty());

        // Flag first, guidance not content: the flag stays.
        m_controller->setSimpleRouteTollPending(true);
        ASSERT_EQ(m_guidance.askedSimple.size(), 1u);
        ASSERT_EQ(m_guidance.askedSimple[0].count(adopted), 1u);
        EXPECT_EQ(m_guidance.askedSimple[0].at(adopted).fee, 2u);
        EXPECT_EQ(m_guidance.simpleRefreshed, 0);
        EXPECT_TRUE(m_controller->tollHandler().simpleRouteTollPending());
        m_guidance.simpleComplete = true;
    });
    // The fee comes again: now complete, told once, the flag gone.
    pellium::toll::TollFee fee;
    fee.fee = 3.2F;
    fee.currency = "EUR";
    ASSERT_TRUE(control::notify<pellium::toll::Toll>(
        [adopted, fee](pellium::toll::Toll::IListener& l) { l.onTollFeeCalculationSuccessful(adopted, 9, fee); }));
    ASSERT_TRUE(waitOnMain([this] { return m_guidance.simpleRefreshed > 0; }));
    onMain([&] {
        EXPECT_EQ(m_guidance.simpleRefreshed, 1);
        EXPECT_EQ(m_guidance.askedSimple.back().at(adopted).fee, 3u);
        EXPECT_FALSE(m_controller->tollHandler().simpleRouteTollPending());
        // The set's flag the other way round: guidance already content, told at once.
        m_guidance.multiComplete = true;
        m_controller->setMultiRouteTollPending(true);
        EXPECT_EQ(m_guidance.multiRefreshed, 1);
        EXPECT_EQ(m_guidance.askedMulti.size(), 1u);
        EXPECT_FALSE(m_controller->tollHandler().multiRouteTollPending());
        EXPECT_EQ(m_guidance.simpleRefreshed, 1);
    });
}

}  // namespace

namespace {

// ReverseRoute ends guidance and leads back to where the vehicle was when the guided route was
// adopted; without guidance, or without a known place, it changes nothing.
TEST_F(RouteControllerTest, AReversedRouteLeadsBackToWhereTheRouteWasAdopted) {
    struct Case {
        const char* what;
        bool guided;
        double latitude;
        double longitude;
        bool reversed;
    };
    const Case cases[] = {
        {"not guided", false, 48.15, 11.6, false},
        {"no latitude", true, 0.0, 11.6, false},
        {"no longitude", true, 48.15, 0.0, false},
        {"guided", true, 48.15, 11.6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onMain([&] {
            m_controller->setVehiclePositionSource([c](qz::nav::geo::GeoPos& position) {
                position = qz::nav::geo::GeoPos(c.longitude, c.latitude);
            });
            m_guidance.stops = 0;
        });
        ASSERT_EQ(RESULT, startTour({kNear}));
        ASSERT_TRUE(waitForFinal());
        const std::size_t created = engineCalls("CreateRoute");
        onMain([&] {
            m_guidance.active = c.guided;
            m_guidance.guided = c.guided ? m_controller->getCurrentRoute() : RouteContainerPtr();
            m_status.clear();
        });
        EXPECT_EQ(RESULT, call<Routing::ReverseRouteRecord>(&Routing::ReverseRoute));
        onMain([&] {
            EXPECT_EQ(m_guidance.stops, c.reversed ? 1 : 0);
            m_guidance.active = false;
            m_guidance.guided.reset();
            m_controller->calculatePendingRoute();
        });
        if (!c.reversed) {
            EXPECT_EQ(engineCalls("CreateRoute"), created);
            continue;
        }
        ASSERT_TRUE(waitForFinal());
        EXPECT_EQ(statuses(), (std::vector<Status>{Status::IN_PROGRESS, Status::COMPLETED}));
        EXPECT_EQ(engineCalls("CreateRoute"), created + 1);
        onMain([&] {
            const auto list = m_waypoints.values().back().waypointInfos.waypointInfos;
            ASSERT_EQ(list.size(), 1u);
            EXPECT_TRUE(list[0].finalDestination);
            EXPECT_NEAR(list[0].coordinate.latitude, c.latitude, 1e-5);
            EXPECT_NEAR(list[0].coordinate.longitude, c.longitude, 1e-5);
            // Calculated once: nothing is pending any more.
            m_controller->calculatePendingRoute();
        });
        EXPECT_EQ(engineCalls("CreateRoute"), created + 1);
    }
}

// A jam ahead through Routing on the stand-in engine: the list of detour lengths, a selection
// that blocks the road ahead and recalculates the guided route round it (longer, on the same
// engine route), the detour reported active, and the cancel that brings the road back.
TEST_F(RouteControllerTest, AJamAheadDetourTakesTheGuidedRouteRoundTheRoadAheadUntilCancelled) {
    qz::base::config::Configuration::loadString(
        "[IVI]\ndetour_length_in_m = 500\ndetour_length_in_m += 2000000\n");
    onMain([&] {
        m_controller->onStop(0);
        m_controller->onStart();
    });
    ASSERT_TRUE(waitOnMain([this] { return m_controller->getOperationState() == 3; }));
    ASSERT_EQ(RESULT, startTour({kNear}));
    ASSERT_TRUE(waitForFinal());
    std::int32_t length = 0;
    std::uint8_t handle = 0;
    ASSERT_TRUE(waitOnMain([&] {
        const RouteContainerPtr& route = m_controller->getCurrentRoute();
        if (!route || route->distanceCm == 0) return false;
        length = route->distanceCm;
        handle = route->getRouteHandle();
        m_guidance.active = true;
        m_guidance.guided = route;
        m_controller->signInJamAheadListInfo(m_jamAhead.registration());
        m_jamAhead.clear();
        return true;
    }));
    const auto lastInfo = [this](RouteInfos::JamAheadListInfo& info) {
        const auto values = m_jamAhead.values();
        if (values.empty()) return false;
        info = values.back().jamAheadListInfo;
        return true;
    };
    RouteInfos::JamAheadListInfo info;
    EXPECT_EQ(RESULT, call<Routing::RequestJamAheadListRecord>(&Routing::RequestJamAheadList));
    ASSERT_TRUE(waitOnMain([&] { return lastInfo(info) && info.jamAheadList.size() == 2; }));
    EXPECT_EQ(info.jamAheadList[0].distance, "500 m");
    EXPECT_TRUE(info.jamAheadList[0].enabled);
    EXPECT_EQ(info.jamAheadList[1].distance, "2000 km");
    EXPECT_FALSE(info.jamAheadList[1].enabled);
    EXPECT_EQ(info.jamAheadActivityStatus, RouteInfos::ActivityStatus::INACTIVE);

    const std::size_t calculations = engineCalls("CalculateRoute");
    EXPECT_EQ(RESULT, call<Routing::SelectJamAheadListEntryRecord>(
                          &Routing::SelectJamAheadListEntry, [](auto& r) { r.m_Argument.index = 0; }));
    ASSERT_TRUE(waitOnMain([&] {
        return lastInfo(info) && info.jamAheadActivityStatus == RouteInfos::ActivityStatus::ACTIVE &&
               m_controller->getCurrentRoute()->distanceCm > length;
    }));
    EXPECT_TRUE(info.jamAheadList.empty());
    EXPECT_EQ(blockingCalls("AddLocationId").size(), 1u);
    EXPECT_EQ(engineCalls("CalculateRoute"), calculations + 1);
    onMain([&] {
        EXPECT_EQ(m_controller->getCurrentRoute()->getRouteHandle(), handle);
        EXPECT_NE(m_controller->blockingHandler().blockageIdOfJamAhead(), 0u);
        EXPECT_EQ(m_reroutes.ends, (std::vector<std::pair<bool, std::int32_t>>{{true, 1}}));
        m_reroutes.ends.clear();
    });

    EXPECT_EQ(RESULT, call<Routing::CancelJamAheadRecord>(&Routing::CancelJamAhead));
    ASSERT_TRUE(waitOnMain([&] {
        return m_reroutes.ends.size() == 1 && lastInfo(info) &&
               info.jamAheadActivityStatus == RouteInfos::ActivityStatus::INACTIVE &&
               m_controller->getCurrentRoute()->distanceCm == length;
    }));
    EXPECT_EQ(blockingCalls("RemoveBlockages").size(), 1u);
    onMain([&] {
        EXPECT_EQ(m_reroutes.ends, (std::vector<std::pair<bool, std::int32_t>>{{true, 2}}));
        EXPECT_EQ(m_controller->blockingHandler().blockageIdOfJamAhead(), 0u);
        EXPECT_EQ(m_controller->blockingHandler().pendingRequests(), 0u);
    });
    EXPECT_EQ(RESULT, call<Routing::ReleaseJamAheadListRecord>(&Routing::ReleaseJamAheadList));
    ASSERT_TRUE(waitOnMain([&] {
        return m_controller->blockingHandler().jamAheadSubscriptionHandle() == 0;
    }));
}

// Starts from the location input's current location: StartRouteCalculation lists it for the
// routes a set calculates, RestoreRouteCalculation calculates the route to it,
// and without a location the HMI sees the calculation UNDEFINED and failed.
TEST_F(RouteControllerTest, TheCurrentLocationStartsOrRestoresARoute) {
    bl::mgr::common::BLLocation location;
    onMain([&] {
        m_controller->setCurrentLocation([&] { return location; }, {});
        m_controller->signInNotifyCalcMulitRoute(m_multi.registration());
        m_multi.clear();
    });
    struct Case {
        const char* name;
        bool restore;
        double latitude;
        double longitude;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"start at the null island", false, 0.00005, 0.00005, false},
        {"start", false, 0.00005, 10.0, true},
        {"restore without a location", true, 0.0, 0.0, false},
        {"restore", true, kNear.latitude, kNear.longitude, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t creates = engineCalls("CreateRoute");
        onMain([&] {
            location = bl::mgr::common::BLLocation("there", c.latitude, c.longitude);
            m_status.clear();
            m_info.clear();
            m_multi.clear();
            m_waypoints.clear();
        });
        if (c.restore) {
            EXPECT_EQ(RESULT, call<Routing::RestoreRouteCalculationRecord>(&Routing::RestoreRouteCalculation));
        } else {
            EXPECT_EQ(RESULT, call<Routing::StartRouteCalculationRecord>(&Routing::StartRouteCalculation));
        }
        if (!c.valid) {
            onMain([&] {
                ASSERT_EQ(m_status.values().size(), 1u);
                EXPECT_EQ(m_status.values().back().routeCalculationStatus, Status::UNDEFINED);
                const auto info = m_info.values().back().routeCalculationInfo;
                EXPECT_EQ(info.status, RouteInfos::CalculationInfoStatus::STATUS_ERROR);
                EXPECT_EQ(info.routeCalculationInfoError, RouteInfos::CalculationInfoError::CALCULATION_FAILED);
                EXPECT_TRUE(m_multi.values().empty());
            });
            EXPECT_EQ(engineCalls("CreateRoute"), creates);
            continue;
        }
        if (c.restore) {
            ASSERT_TRUE(waitForFinal());
            EXPECT_EQ(statuses(), (std::vector<Status>{Status::IN_PROGRESS, Status::COMPLETED}));
            EXPECT_EQ(lastInfo().status, RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE);
            continue;
        }
        // Listed for the set of routes, nothing calculated yet.
        onMain([&] {
            ASSERT_EQ(m_multi.values().size(), 1u);
            EXPECT_TRUE(m_multi.values().back().iscalc);
            const auto list = m_waypoints.values().back().waypointInfos.waypointInfos;
            ASSERT_EQ(list.size(), 1u);
            EXPECT_TRUE(list[0].finalDestination);
            EXPECT_DOUBLE_EQ(list[0].coordinate.longitude, 10.0);
            EXPECT_TRUE(m_status.values().empty());
        });
        EXPECT_EQ(engineCalls("CreateRoute"), creates);
    }
    // The set of routes to a started destination.
    onMain([&] {
        location = bl::mgr::common::BLLocation("near", kNear.latitude, kNear.longitude);
        m_status.clear();
    });
    EXPECT_EQ(RESULT, call<Routing::StartRouteCalculationRecord>(&Routing::StartRouteCalculation));
    EXPECT_TRUE(moreRoutes());
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(lastStatus(), Status::COMPLETED);
    onMain([&] { EXPECT_GE(m_controller->alternativeRouteCount(), 2u); });
}

// The current location inserted into the route or put in place of a waypoint; one VIA point
// at most, never listed; indexes beyond the list refused with the list unchanged.
TEST_F(RouteControllerTest, TheCurrentLocationIsInsertedOrReplacesAWaypoint) {
    ASSERT_EQ(RESULT, startTour({kNear, {48.3, 11.7}}));
    ASSERT_TRUE(waitForFinal());
    bl::mgr::common::BLLocation location("here", 48.25, 11.6);
    std::vector<bl::mgr::common::BLLocation> handedBack;
    onMain([&] {
        m_controller->setCurrentLocation(
            [&] { return location; },
            [&](const bl::mgr::common::BLLocation& l) { handedBack.push_back(l); });
    });
    const auto insert = [this](std::uint32_t index, RouteInfos::WaypointType type) {
        return call<Routing::InsertWaypointRecord>(&Routing::InsertWaypoint, [&](auto& r) {
            r.m_Argument.newIndex = index;
            r.m_Argument.waypointEditMode = RouteInfos::WaypointEditMode::WITHOUT_RECALCULATION;
            r.m_Argument.waypointType = type;
        });
    };
    const auto replace = [this](std::uint32_t index) {
        return call<Routing::ReplaceWaypointLocationRecord>(&Routing::ReplaceWaypointLocation, [&](auto& r) {
            r.m_Argument.index = index;
            r.m_Argument.waypointEditMode = RouteInfos::WaypointEditMode::WITHOUT_RECALCULATION;
        });
    };
    // The listed latitudes, and the number of waypoints the edited list holds.
    const auto listed = [this](std::size_t& held) {
        std::vector<double> latitudes;
        onMain([&] {
            const auto values = m_waypoints.values();
            for (const auto& w : values.back().waypointInfos.waypointInfos)
                latitudes.push_back(w.coordinate.latitude);
            held = m_controller->editRoutePoints().getNumberOfWaypoints();
        });
        return latitudes;
    };
    std::size_t held = 0;
    EXPECT_EQ(RESULT, insert(2, RouteInfos::WaypointType::INVALID));  // appended
    EXPECT_EQ(listed(held), (std::vector<double>{48.2, 48.3, 48.25}));
    EXPECT_EQ(ERROR, insert(4, RouteInfos::WaypointType::INVALID));
    EXPECT_EQ(listed(held), (std::vector<double>{48.2, 48.3, 48.25}));
    EXPECT_EQ(RESULT, insert(0, RouteInfos::WaypointType::VIA));
    location = bl::mgr::common::BLLocation("further", 48.28, 11.62);
    EXPECT_EQ(RESULT, insert(1, RouteInfos::WaypointType::VIA));
    EXPECT_EQ(listed(held), (std::vector<double>{48.2, 48.3, 48.25}));
    EXPECT_EQ(held, 4u);
    ASSERT_EQ(handedBack.size(), 2u);
    EXPECT_EQ(handedBack[1].getTag(), std::optional<std::int32_t>(bl::mgr::common::BLLocation::kInsertedWaypointTag));
    // Indexes name the listed waypoints: the VIA point standing first now is not counted.
    EXPECT_EQ(RESULT, replace(2));
    EXPECT_EQ(listed(held), (std::vector<double>{48.2, 48.3, 48.28}));
    EXPECT_EQ(ERROR, replace(9));
    // Nothing was calculated: the list waits for ApplyWaypointListChange.
    onMain([&] { EXPECT_EQ(m_controller->pendingTickets(), 0u); });
}

// The HMI's waypoint indexes are those of the list it is shown, which leaves the VIA point
// out: with one first in the edited list each edit still reaches the waypoint the HMI named.
TEST_F(RouteControllerTest, WaypointEditsNameTheListedWaypointsBesideAVIAPoint) {
    ASSERT_EQ(RESULT, startTour({{48.1, 11.6}, {48.2, 11.6}, {48.3, 11.6}}));
    ASSERT_TRUE(waitForFinal());
    onMain([&] {
        m_controller->setCurrentLocation([] { return bl::mgr::common::BLLocation("here", 48.25, 11.6); },
                                         [](const bl::mgr::common::BLLocation&) {});
    });
    const auto insert = [this](std::uint32_t index, RouteInfos::WaypointType type) {
        return call<Routing::InsertWaypointRecord>(&Routing::InsertWaypoint, [&](auto& r) {
            r.m_Argument.newIndex = index;
            r.m_Argument.waypointEditMode = RouteInfos::WaypointEditMode::WITHOUT_RECALCULATION;
            r.m_Argument.waypointType = type;
        });
    };
    const auto remove = [this](std::vector<std::uint32_t> indexes) {
        return call<Routing::DeleteWaypointsRecord>(&Routing::DeleteWaypoints, [&](auto& r) {
            r.m_Argument.waypointIndexList = indexes;
            r.m_Argument.waypointEditMode = RouteInfos::WaypointEditMode::WITHOUT_RECALCULATION;
        });
    };
    const auto move = [this](std::uint32_t from, std::uint32_t to) {
        return call<Routing::MoveWaypointRecord>(&Routing::MoveWaypoint, [&](auto& r) {
            r.m_Argument.fromOldIndex = from;
            r.m_Argument.toNewIndex = to;
        });
    };
    const auto replace = [this](std::uint32_t index) {
        return call<Routing::ReplaceWaypointLocationRecord>(&Routing::ReplaceWaypointLocation, [&](auto& r) {
            r.m_Argument.index = index;
            r.m_Argument.waypointEditMode = RouteInfos::WaypointEditMode::WITHOUT_RECALCULATION;
        });
    };
    const auto criterion = [this](std::uint32_t index) {
        return call<Routing::SetRouteCriterionForWaypointRecord>(&Routing::SetRouteCriterionForWaypoint,
                                                                 [&](auto& r) {
                                                                     r.m_Argument.index = index;
                                                                     r.m_Argument.routeCriterion =
                                                                         navigation::RouteSettings::RouteCriterion::SHORT;
                                                                 });
    };
    struct Case {
        const char* what;
        std::function<int()> edit;
        int status;
        // The listed waypoints' latitudes afterwards, and those of them with the SHORT
        // criterion (the others keep the settings' ECONOMIC).
        std::vector<double> listed;
        std::vector<double> shortCriterion;
    };
    const std::vector<Case> cases = {
        {"the first listed deleted", [&] { return remove({0}); }, RESULT, {48.2, 48.3}, {}},
        {"the last listed deleted", [&] { return remove({2}); }, RESULT, {48.1, 48.2}, {}},
        {"one past the list ignored", [&] { return remove({3}); }, RESULT, {48.1, 48.2, 48.3}, {}},
        {"the first moved last", [&] { return move(0, 2); }, RESULT, {48.2, 48.3, 48.1}, {}},
        {"the last moved first", [&] { return move(2, 0); }, RESULT, {48.3, 48.1, 48.2}, {}},
        {"the first replaced", [&] { return replace(0); }, RESULT, {48.25, 48.2, 48.3}, {}},
        {"inserted before the second",
         [&] { return insert(1, RouteInfos::WaypointType::INVALID); }, RESULT, {48.1, 48.25, 48.2, 48.3}, {}},
        {"inserted at the end", [&] { return insert(3, RouteInfos::WaypointType::INVALID); }, RESULT,
         {48.1, 48.2, 48.3, 48.25}, {}},
        {"inserted beyond the end", [&] { return insert(4, RouteInfos::WaypointType::INVALID); }, ERROR,
         {48.1, 48.2, 48.3}, {}},
        {"the first given its own criterion", [&] { return criterion(0); }, RESULT, {48.1, 48.2, 48.3},
         {48.1}},
        {"the last given its own criterion", [&] { return criterion(2); }, RESULT, {48.1, 48.2, 48.3},
         {48.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case from the calculated list with a VIA point put first.
        ASSERT_EQ(RESULT, call<Routing::CancelEditWaypointsModeRecord>(&Routing::CancelEditWaypointsMode));
        ASSERT_EQ(RESULT, insert(0, RouteInfos::WaypointType::VIA));
        onMain([&] {
            ASSERT_EQ(m_controller->editRoutePoints().getNumberOfWaypoints(), 4u);
            EXPECT_EQ(m_controller->editRoutePoints().getWaypoints()[0].location.getTag(),
                      std::optional<std::int32_t>(bl::mgr::common::BLLocation::kInsertedWaypointTag));
        });
        EXPECT_EQ(c.edit(), c.status);
        std::vector<double> latitudes, shorts;
        onMain([&] {
            const auto listed = m_waypoints.values().back().waypointInfos.waypointInfos;
            for (const auto& w : listed) {
                latitudes.push_back(w.coordinate.latitude);
                if (w.routeCriterion == navigation::RouteSettings::RouteCriterion::SHORT) shorts.push_back(w.coordinate.latitude);
            }
        });
        EXPECT_EQ(latitudes, c.listed);
        EXPECT_EQ(shorts, c.shortCriterion);
    }
    // The request line runs the index into the next word, as the HMI's traces have it.
    for (const char* line : {"receive SetRouteCriterionForWaypoint request, index:0Criterion:2",
                             "receive SetRouteCriterionForWaypoint request, index:2Criterion:2"}) {
        EXPECT_EQ(1u, m_capture.count(qz::base::log::LEVEL_DEBUG, line)) << line;
    }
}

// A waypoint's record is asked for by the index the HMI's list shows: a VIA point the route
// holds first is not counted, an index past the list gives a record at its defaults.
TEST_F(RouteControllerTest, AWaypointsRecordIsThatOfTheListedWaypointBesideAVIAPoint) {
    ASSERT_EQ(RESULT, startTour({{48.1, 11.6}, {48.2, 11.6}, {48.3, 11.6}}));
    ASSERT_TRUE(waitForFinal());
    Probe<Routing::WaypointInfoRecord> records;
    onMain([&] {
        m_controller->setCurrentLocation([] { return bl::mgr::common::BLLocation("here", 48.05, 11.6); },
                                         [](const bl::mgr::common::BLLocation&) {});
        m_controller->signInWaypointInfo(records.registration());
        m_status.clear();
    });
    ASSERT_EQ(RESULT, call<Routing::InsertWaypointRecord>(&Routing::InsertWaypoint, [&](auto& r) {
                  r.m_Argument.newIndex = 0;
                  r.m_Argument.waypointEditMode = RouteInfos::WaypointEditMode::WITHOUT_RECALCULATION;
                  r.m_Argument.waypointType = RouteInfos::WaypointType::VIA;
              }));
    ASSERT_EQ(RESULT, call<Routing::ApplyWaypointListChangeRecord>(&Routing::ApplyWaypointListChange));
    ASSERT_TRUE(waitForFinal());
    onMain([&] {
        bl::mgr::common::BLRoute calculated;
        m_controller->getCalculatedRoute(calculated);
        ASSERT_EQ(calculated.getNumberOfWaypoints(), 4u);
        records.clear();
    });
    const std::vector<std::pair<std::uint32_t, double>> cases = {
        {0, 48.1}, {1, 48.2}, {2, 48.3}, {3, 0.0}, {9, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        call<Routing::RequestWaypointInfoRecord>(&Routing::RequestWaypointInfo,
                                                 [&](auto& r) { r.m_Argument.index = c.first; });
        onMain([&] {
            const auto values = records.values();
            ASSERT_FALSE(values.empty());
            const auto& record = values.back().wayPointData;
            EXPECT_DOUBLE_EQ(record.coordinate.latitude, c.second);
            EXPECT_EQ(record.name.empty(), c.second == 0.0);
            // No arrival values for a waypoint without arrival information.
            EXPECT_EQ(record.arriveTime, 0);
            records.clear();
        });
    }
}

// A waypoint's record is named as the user sees the place: its POI name over the text it was
// stored with, its coordinates when it has no text at all.
TEST_F(RouteControllerTest, AWaypointRecordIsNamedByThePlacesDisplayText) {
    Probe<Routing::DestinationInfoRecord> records;
    onMain([&] { m_controller->signInDestinationInfo(records.registration()); });
    struct Case {
        const char* description;
        const char* poiName;
        const char* name;
    };
    const Case cases[] = {
        {"stored as", "Café Rose", "Café Rose"},
        {"stored as", "", "stored as"},
        {"", "", "48.2500,11.6000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onMain([&] {
            bl::mgr::common::BLLocation place(c.description, 48.25, 11.6);
            place.setPoiName(c.poiName);
            m_controller->setCurrentLocation([place] { return place; }, {});
        });
        ASSERT_EQ(RESULT, call<Routing::StartRouteCalculationRecord>(&Routing::StartRouteCalculation));
        call<Routing::RequestDestinationInfoRecord>(&Routing::RequestDestinationInfo);
        onMain([&] {
            ASSERT_FALSE(records.values().empty());
            EXPECT_EQ(records.values().back().wayPointData.name, c.name);
        });
    }
}

// Each calculation request hands guidance the destinations of the list being calculated, one
// per waypoint in route order, each named by its display text; the VIA point the route holds is
// one of them.
TEST_F(RouteControllerTest, EveryCalculationGivesGuidanceItsDestinations) {
    const auto latitudes = [this] {
        std::vector<std::vector<double>> lists;
        onMain([&] {
            for (const auto& infos : m_guidance.destinations) {
                lists.emplace_back();
                for (const auto& item : infos.destinationInfoList) {
                    lists.back().push_back(item.latitude);
                    if (item.latitude == 48.05) {
                        // A picked POI: its name, not its stored description; no codes.
                        EXPECT_EQ("Tower", item.locationString);
                        EXPECT_EQ("", item.countryCode);
                        EXPECT_EQ("", item.subCountryCode);
                    }
                }
            }
            m_guidance.destinations.clear();
        });
        return lists;
    };
    ASSERT_EQ(RESULT, startTour({{48.1, 11.6}, {48.2, 11.7}}));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(latitudes(), (std::vector<std::vector<double>>{{48.1, 48.2}}));
    onMain([&] {
        m_controller->setCurrentLocation(
            [] {
                bl::mgr::common::BLLocation tower("Main Street 1", 48.05, 11.6);
                tower.setPoiName("Tower");
                tower.setCountry("DE");
                tower.setState("BY");
                return tower;
            },
            [](const bl::mgr::common::BLLocation&) {});
    });
    ASSERT_EQ(RESULT, call<Routing::InsertWaypointRecord>(&Routing::InsertWaypoint, [&](auto& r) {
                  r.m_Argument.newIndex = 0;
                  r.m_Argument.waypointEditMode = RouteInfos::WaypointEditMode::WITHOUT_RECALCULATION;
                  r.m_Argument.waypointType = RouteInfos::WaypointType::VIA;
              }));
    // An edit alone calculates nothing and tells guidance nothing.
    EXPECT_TRUE(latitudes().empty());
    onMain([&] { m_status.clear(); });
    ASSERT_EQ(RESULT, call<Routing::ApplyWaypointListChangeRecord>(&Routing::ApplyWaypointListChange));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(latitudes(), (std::vector<std::vector<double>>{{48.05, 48.1, 48.2}}));
}

// The engine learns from the drives once connected, and forgets its routes and destinations
// on DeleteLearnedRoutes.
TEST_F(RouteControllerTest, DeleteLearnedRoutesMakesTheEngineForgetRoutesAndDestinations) {
    EXPECT_EQ(RESULT, call<Routing::DeleteLearnedRoutesRecord>(&Routing::DeleteLearnedRoutes));
    ASSERT_TRUE(control::waitForCall("learning::Learning", "DeleteLearnedData", 2,
                                     std::chrono::milliseconds(10000)));
    std::vector<std::string> calls;
    for (const control::Call& c : control::calls("learning::Learning")) {
        if (c.operation == "addListener") continue;
        std::string line = c.operation;
        // The last argument is the ticket.
        for (std::size_t i = 0; i + 1 < c.arguments.size(); ++i) line += " " + c.arguments[i];
        calls.push_back(line);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"SetLearningMode 3 0", "DeleteLearnedData 1 0",
                                               "DeleteLearnedData 2 0"}));
}

// Operations the controller does not serve are answered with result and the default record,
// each under its own line; the highway entries and exits are not answered at all, without a line.
TEST_F(RouteControllerTest, UnservedOperationsAreAnsweredWithResultUnderTheirOwnLines) {
    struct Case {
        std::function<int()> call;
        const char* line;
    };
#define QZ_UNSERVED(Op, line) {[this] { return call<Routing::Op##Record>(&Routing::Op); }, line}
    const Case cases[] = {
        QZ_UNSERVED(ApplySettingsToRoute, "receive ApplySettingsToRoute not implemented"),
        QZ_UNSERVED(SetStartPosition, "receive SetStartPosition not implemented"),
        QZ_UNSERVED(DeleteStartPosition, "receive DeleteStartPosition not implemented"),
        QZ_UNSERVED(StopRouteCalculation, "receive StopRouteCalculation not implemented"),
        QZ_UNSERVED(StartRangePredictionAtWaypointOrDestination,
                    "receive StartRangePredictionAtWaypointOrDestination not implemented"),
        QZ_UNSERVED(StopRangePredictionAtWaypointOrDestination,
                    "receive StopRangePredictionAtWaypointOrDestination not implemented"),
        QZ_UNSERVED(CalculateMoreRoutes, "ERROR: CalculateMoreRotues not implemented"),
        QZ_UNSERVED(ActivateHighlightedRoute, "Call<ActivateHighlightedRoute>"),
        QZ_UNSERVED(SkipWaypoint, "ERROR: SkipWaypoint not implemented"),
        QZ_UNSERVED(SetRouteCriterionForOptimization, "ERROR: SetRouteCriterionForOptimization not implemented"),
        QZ_UNSERVED(SetTimeWindowsForAllWaypoints, "ERROR: SetTimeWindowsForAllWaypoints not implemented"),
        QZ_UNSERVED(SetFinalDestinationForOptimization, "ERROR: SetFinalDestinationForOptimization not implemented"),
        QZ_UNSERVED(SetOptimizationRange, "ERROR: SetOptimizationRange not implemented"),
        QZ_UNSERVED(ApplyRouteOptimization, "ERROR: ApplyRouteOptimization not implemented"),
        QZ_UNSERVED(CancelRouteOptimization, "ERROR: CancelRouteOptimization not implemented"),
        QZ_UNSERVED(SetOptimizationSettingsForRoute, "ERROR: SetOptimizationSettingsForRoute not implemented"),
        QZ_UNSERVED(AcceptTrafficImpactRouteAlternative, "ERROR: AcceptTrafficImpactRouteAlternative not implemented"),
        QZ_UNSERVED(RejectTrafficImpactRouteAlternative, "ERROR: RejectTrafficImpactRouteAlternative not implemented"),
        QZ_UNSERVED(StartStoredRouteCalculation, "ERROR: StartStoredRouteCalculation not implemented"),
        QZ_UNSERVED(AddAvoidAreaB, "ERROR: AddAvoidAreaB not implemented"),
        QZ_UNSERVED(ModifyAvoidAreaB, "ERROR: ModifyAvoidAreaB not implemented"),
    };
#undef QZ_UNSERVED
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RESULT, c.call());
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, c.line), 1u);
    }
    EXPECT_FALSE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "ERROR: SetStartPosition"));
    // Neither a set of routes nor a route of one comes of the two.
    EXPECT_EQ(engineCalls("CreateRoute"), 0u);
    EXPECT_TRUE(statuses().empty());

    using Extension = navigation::RouteInfosExtension;
    const std::size_t lines = m_capture.lines().size();
    const int notProcessed = Routing::GetVersionRecord::STATUS_NOT_PROCESSED;
    EXPECT_EQ(notProcessed, callExtension<Extension::StartHighwayEntryExitRecord>(&Extension::StartHighwayEntryExit));
    EXPECT_EQ(notProcessed, callExtension<Extension::StopHighwayEntryExitRecord>(&Extension::StopHighwayEntryExit));
    EXPECT_EQ(notProcessed,
              callExtension<Extension::RequestHighwayEntryExitListRecord>(&Extension::RequestHighwayEntryExitList));
    EXPECT_EQ(notProcessed,
              callExtension<Extension::SelectHighwayEntryExitElementRecord>(&Extension::SelectHighwayEntryExitElement));
    EXPECT_EQ(notProcessed, callExtension<Extension::HighlightHighwayEntryExitElementRecord>(
                                &Extension::HighlightHighwayEntryExitElement));
    onMain([&] {
        const std::vector<qztest::LogLine> after = m_capture.lines();
        for (auto line = after.begin() + static_cast<std::ptrdiff_t>(lines); line != after.end(); ++line) {
            if (line->m_Context.compare(0, 14, "bl::mgr::route") == 0) ADD_FAILURE() << line->m_Text;
        }
    });
}

// At the engine connection the controller asks for the calculations' progress and outcome and
// the routes that went invalid, then what the routing can do; at stop it withdraws the three
// subscriptions and is no longer guidance's client.
TEST_F(RouteControllerTest, TheConnectionSubscribesToTheRoutingAndTheStopWithdrawsIt) {
    const auto requests = [] {
        std::vector<std::string> list;
        for (const std::string& operation : control::operations("route::Routing"))
            if (operation != "addListener" && operation != "removeListener") list.push_back(operation);
        return list;
    };
    const std::vector<std::string> connection{"SubscribeCalculationProgress", "SubscribeCalculationResults",
                                              "SubscribeRouteInvalidation", "GetRoutingCapabilities",
                                              "GetSupportedTransportationMeans"};
    EXPECT_EQ(requests(), connection);
    onMain([&] {
        EXPECT_EQ(m_guidance.clients.count(m_controller.get()), 1u);
        m_controller->onStop(0);
        EXPECT_TRUE(m_guidance.clients.empty());
    });
    std::vector<std::string> all = connection;
    all.insert(all.end(), {"UnsubscribeCalculationProgress", "UnsubscribeCalculationResults",
                           "UnsubscribeRouteInvalidation"});
    EXPECT_EQ(requests(), all);
    // The road book's progress is withdrawn too (the blocking handler, with its road book off,
    // asked for nothing there).
    std::vector<std::string> roadBook;
    for (const std::string& operation : control::operations("roadbook::Roadbook"))
        if (operation != "addListener" && operation != "removeListener") roadBook.push_back(operation);
    EXPECT_EQ(roadBook, std::vector<std::string>{"UnregisterProgress"});
}

// The blocking handler listens to the engine before the controller reports itself up.
TEST_F(RouteControllerTest, TheBlockingHandlerListensBeforeTheControllerReportsUp) {
    struct StateProbe : bl::mgr::ILifecycleProvider {
        void registerLifecycleClient(bl::mgr::ILifecycleClient*) override {}
        void deregisterLifecycleClient(bl::mgr::ILifecycleClient*) override {}
        void setClientOperationState(const std::string&, const int32_t& state) override {
            if (state == 3) listenersAtUp.push_back(blockingListeners());
        }
        int32_t getSystemState() const override { return 3; }
        void triggerStop() override {}
        void restartSystem() override {}
        void setDataBaseStatus(int32_t) override {}
        void setUserProfile(int32_t) override {}
        std::string formatDistance(const double&) const override { return std::string(); }
        int32_t getUserProfile() const override { return 0; }
        static std::size_t blockingListeners() {
            const std::vector<std::string> all = control::operations("blocking::Blocking");
            return static_cast<std::size_t>(std::count(all.begin(), all.end(), "addListener"));
        }
        std::vector<std::size_t> listenersAtUp;
    } probe;
    std::unique_ptr<BLRouteController> second;
    onMain([&] {
        second.reset(new BLRouteController(qz::core::ResourcesBinder(&m_model, m_main), &m_factory, &probe,
                                           [] { return kNow; }));
        second->onStart();
    });
    ASSERT_TRUE(waitOnMain([&] { return second->getOperationState() == 3; }));
    onMain([&] {
        // Nothing of the connection listens only after the report.
        EXPECT_EQ(probe.listenersAtUp, std::vector<std::size_t>{StateProbe::blockingListeners()});
        second->onStop(0);
        second.reset();
    });
}

// Guidance's figures for the waypoints ahead make their records: the waypoint's WaypointInfo
// and one DistanceETAChanged record per waypoint ahead, then the destination with the whole
// route's figures; a waypoint passed has none.
TEST_F(RouteControllerTest, TheWaypointsAheadCarryGuidancesFiguresInTheirRecords) {
    ASSERT_NO_FATAL_FAILURE(adoptThreeStops());
    Probe<Routing::WaypointInfoRecord> records;
    onMain([&] { m_controller->signInWaypointInfo(records.registration()); });
    const auto waypointRecord = [&](std::uint32_t index) {
        call<Routing::RequestWaypointInfoRecord>(&Routing::RequestWaypointInfo,
                                                 [&](auto& r) { r.m_Argument.index = index; });
        RouteInfos::WayPointData record;
        onMain([&] { record = records.values().back().wayPointData; });
        return record;
    };
    // (latitude, metres, seconds) of each DistanceETAChanged record.
    typedef std::vector<std::tuple<double, std::uint32_t, std::int32_t>> Rows;
    const auto published = [&](std::function<void()> step) {
        Rows rows;
        onMain([&] {
            m_eta.clear();
            step();
            m_controller->remainingTravelTime();
            for (const auto& d : m_eta.values().back().wayPointDatas)
                rows.emplace_back(d.coordinate.latitude, d.distinationToEndMeter, d.arriveTime);
        });
        return rows;
    };
    std::int32_t routeCm = 0;
    std::int32_t routeS = 0;
    onMain([&] {
        routeCm = m_controller->getCurrentRoute()->distanceCm;
        routeS = m_controller->getCurrentRoute()->timeToDestinationS;
    });
    const auto routeM = static_cast<std::uint32_t>(bl::mgr::common::BLUnitFormatter::roundDistance(routeCm));

    // Before guidance hands anything over: the destination alone.
    EXPECT_EQ(published([] {}), (Rows{{48.3, routeM, routeS}}));
    EXPECT_EQ(waypointRecord(0).arriveTime, 0);

    EXPECT_EQ(published([&] { m_controller->setWaypointArrivalInfos({{0, {45000, 60}}, {1, {123449, 180}}, {2, {900000, 600}}}); }),
              (Rows{{48.1, 450, 60}, {48.2, 1200, 180}, {48.3, routeM, routeS}}));
    const auto second = waypointRecord(1);
    EXPECT_DOUBLE_EQ(second.coordinate.latitude, 48.2);
    EXPECT_EQ(second.distinationToEndMeter, 1200u);
    EXPECT_EQ(second.arriveTime, 180);
    EXPECT_EQ(second.etaTime, kNow + 180);
    EXPECT_FALSE(second.distinationToEnd.empty());

    // The first waypoint passed: no record, and its WaypointInfo has no figures left.
    EXPECT_EQ(published([&] { m_controller->updateCurrentDestinationIndex(1, false); }),
              (Rows{{48.2, 1200, 180}, {48.3, routeM, routeS}}));
    const auto passed = waypointRecord(0);
    EXPECT_DOUBLE_EQ(passed.coordinate.latitude, 48.1);
    EXPECT_EQ(passed.arriveTime, 0);
    EXPECT_EQ(passed.distinationToEndMeter, 0u);

    // A new route forgets the figures of the last.
    ASSERT_EQ(RESULT, startTour({{48.1, 11.6}, {48.2, 11.6}}));
    ASSERT_TRUE(waitForFinal());
    EXPECT_EQ(waypointRecord(0).arriveTime, 0);
}

// Both requests push their record and are answered with a result.
// DestinationInfo is the current destination with that point's own figures: a stop before
// the end has guidance's figures for it, the final destination the whole route's.
TEST_F(RouteControllerTest, TheDestinationInfoIsTheCurrentDestinationWithItsOwnFigures) {
    ASSERT_NO_FATAL_FAILURE(adoptThreeStops());
    Probe<Routing::DestinationInfoRecord> destination;
    Probe<Routing::WaypointInfoRecord> waypoint;
    std::int32_t routeS = 0;
    onMain([&] {
        m_controller->signInDestinationInfo(destination.registration());
        m_controller->signInWaypointInfo(waypoint.registration());
        destination.clear();
        waypoint.clear();
        routeS = m_controller->getCurrentRoute()->timeToDestinationS;
    });
    const auto request = [&] {
        EXPECT_EQ(RESULT, call<Routing::RequestDestinationInfoRecord>(&Routing::RequestDestinationInfo));
        RouteInfos::WayPointData record;
        onMain([&] {
            ASSERT_EQ(destination.values().size(), 1u);
            record = destination.values().back().wayPointData;
            destination.clear();
        });
        return record;
    };
    EXPECT_EQ(RESULT, call<Routing::RequestWaypointInfoRecord>(
                          &Routing::RequestWaypointInfo, [](auto& r) { r.m_Argument.index = 1; }));
    onMain([&] {
        ASSERT_EQ(waypoint.values().size(), 1u);
        EXPECT_DOUBLE_EQ(waypoint.values().back().wayPointData.coordinate.latitude, 48.2);
    });

    // (current destination, its latitude, its seconds)
    const std::vector<std::tuple<std::uint32_t, double, std::int32_t>> cases = {
        {0, 48.1, 60}, {1, 48.2, 180}, {2, 48.3, routeS}};
    onMain([&] {
        m_controller->setWaypointArrivalInfos({{0, {45000, 60}}, {1, {123449, 180}}, {2, {900000, 600}}});
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::get<0>(c));
        onMain([&] { m_controller->updateCurrentDestinationIndex(std::get<0>(c), false); });
        const auto record = request();
        EXPECT_DOUBLE_EQ(record.coordinate.latitude, std::get<1>(c));
        EXPECT_EQ(record.arriveTime, std::get<2>(c));
        EXPECT_EQ(record.etaTime, kNow + std::get<2>(c));
    }
    // A stop guidance has no figures for shows none.
    onMain([&] {
        m_controller->setWaypointArrivalInfos({});
        m_controller->updateCurrentDestinationIndex(1, false);
    });
    const auto bare = request();
    EXPECT_DOUBLE_EQ(bare.coordinate.latitude, 48.2);
    EXPECT_EQ(bare.arriveTime, 0);
    EXPECT_EQ(bare.distinationToEndMeter, 0u);
}

// Every record, whichever request or report builds it, starts with the line that says what it
// is built for: a waypoint by the HMI's index, the destination by its place in the route.
TEST_F(RouteControllerTest, EveryWaypointRecordIsAnnouncedByItsOwnLine) {
    ASSERT_NO_FATAL_FAILURE(adoptThreeStops());
    const auto line = [](int destination, int index) {
        return " getWaypointData destination " + std::to_string(destination) + " index = " + std::to_string(index);
    };
    const struct {
        const char* what;
        std::function<void()> step;
        std::vector<std::string> lines;
    } cases[] = {
        {"waypoint info",
         [&] {
             call<Routing::RequestWaypointInfoRecord>(&Routing::RequestWaypointInfo,
                                                      [](auto& r) { r.m_Argument.index = 1; });
         },
         {line(0, 1)}},
        {"destination info of the second stop",
         [&] {
             onMain([&] { m_controller->updateCurrentDestinationIndex(1, false); });
             call<Routing::RequestDestinationInfoRecord>(&Routing::RequestDestinationInfo);
         },
         {line(1, 1)}},
        {"distances and times ahead",
         [&] {
             onMain([&] {
                 m_controller->setWaypointArrivalInfos({{1, {123449, 180}}, {2, {900000, 600}}});
                 m_controller->remainingTravelTime();
             });
         },
         {line(0, 1), line(1, 2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = m_capture.lines().size();
        c.step();
        const std::vector<qztest::LogLine> lines = m_capture.lines();
        std::vector<std::string> written;
        for (std::size_t i = before; i < lines.size(); ++i) {
            if (lines[i].m_Text.compare(0, 29, " getWaypointData destination ") != 0) continue;
            written.push_back(lines[i].m_Text);
            EXPECT_EQ(lines[i].m_Level, qz::base::log::LEVEL_DEBUG);
            EXPECT_EQ(lines[i].m_Context, "bl::mgr::route::BLRouteController");
        }
        EXPECT_EQ(written, c.lines);
    }
}

// What other controllers read of the adopted route: its waypoints as the engine takes them
// (none beyond the route, and none before a route), the stored options and criterion.
TEST_F(RouteControllerTest, OtherControllersReadTheAdoptedRoutesWaypointsAndTheStoredSettings) {
    onMain([this] {
        EXPECT_TRUE(m_controller->getCalculatedRouteWaypoint(0).attributes.empty());
        EXPECT_EQ(m_controller->getCalculatedRouteRef().getNumberOfWaypoints(), 0u);
    });
    ASSERT_NO_FATAL_FAILURE(adoptThreeStops());
    onMain([this] {
        const std::size_t count = m_controller->getCalculatedRouteRef().getNumberOfWaypoints();
        ASSERT_GT(count, 0u);
        ::qz::sdk::com::quellor::pellium::route::WaypointDescriptions all;
        m_controller->getCalculatedRouteRef().buildEngineWaypoints(all);
        ASSERT_FALSE(all.empty());
        EXPECT_TRUE(m_controller->getCalculatedRouteWaypoint(0).attributes == all[0].attributes);
        EXPECT_TRUE(m_controller->getCalculatedRouteWaypoint(static_cast<std::uint32_t>(all.size() - 1)).attributes ==
                    all.back().attributes);
        EXPECT_TRUE(m_controller->getCalculatedRouteWaypoint(static_cast<std::uint32_t>(all.size())).attributes.empty());
        std::int32_t criterion = -1;
        bl::mgr::route::LocalRouteSettings::RouteOptionsSettings options;
        options.moreRoutesType = 77;
        m_controller->getRouteOptionsAndCriterion(criterion, options);
        EXPECT_EQ(criterion, m_controller->routeSettings().routeCriterion);
        EXPECT_EQ(options.moreRoutesType, m_controller->routeSettings().routeOptions.moreRoutesType);
        // An avoid area's name by its blockage; none for a blockage no area has.
        EXPECT_EQ(m_controller->getBlockageName(12345), "");
        m_controller->setWaypointFlag(1);
        EXPECT_EQ(m_controller->getWaypointFlag(), 1);
        EXPECT_TRUE(m_controller->getStatisticalTrafficInfo());
        m_controller->setWaypointFlag(0);
    });
}

// The engineering menu's statistical traffic switch: every waypoint added from then on
// carries it, those already in the route keep what they had.
TEST_F(RouteControllerTest, StatisticalTrafficIsCarriedByTheWaypointsAddedAfterIt) {
    // The edited list's flags right after the tour is given (its calculation then empties it).
    const auto tourFlags = [this](const std::vector<Stop>& stops) {
        std::vector<bool> list;
        onMain([&] {
            EXPECT_EQ(RESULT, callHere<Routing::StartTourCalculationRecord>(&Routing::StartTourCalculation,
                                                                            tour(stops)));
            for (const auto& w : m_controller->editRoutePoints().getWaypoints()) list.push_back(w.flag);
        });
        return list;
    };
    onMain([&] { EXPECT_FALSE(m_controller->getStatisticalTrafficInfo()); });
    EXPECT_EQ(tourFlags({{48.1, 11.6}}), (std::vector<bool>{false}));
    ASSERT_TRUE(waitForFinal());
    onMain([&] {
        m_controller->setStatisticalTrafficInfo(true);
        EXPECT_TRUE(m_controller->getStatisticalTrafficInfo());
        m_controller->setCurrentLocation([] { return bl::mgr::common::BLLocation("here", 48.05, 11.6); },
                                         [](const bl::mgr::common::BLLocation&) {});
    });
    ASSERT_EQ(RESULT, call<Routing::InsertWaypointRecord>(&Routing::InsertWaypoint, [&](auto& r) {
                  r.m_Argument.newIndex = 0;
                  r.m_Argument.waypointEditMode = RouteInfos::WaypointEditMode::WITHOUT_RECALCULATION;
              }));
    onMain([&] {
        std::vector<bool> list;
        for (const auto& w : m_controller->editRoutePoints().getWaypoints()) list.push_back(w.flag);
        EXPECT_EQ(list, (std::vector<bool>{true, false}));
        m_status.clear();
    });
    EXPECT_EQ(tourFlags({{48.1, 11.6}, {48.2, 11.6}}), (std::vector<bool>{true, true}));
    ASSERT_TRUE(waitForFinal());
}

}  // namespace
