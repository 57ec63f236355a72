// The stand-in engine's guidance: a started guidance drives along the calculated route, reports
// the maneuver ahead, the vehicle's position on the road book, the waypoint and the destination,
// and ends by itself; a stopped one goes quiet; what cannot be done is answered with an error.

#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "pellium/tts/TtsEngine.h"
#include "platformcontrol/Control.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using pellium::Ticket;
using Guidance = pellium::guidance::Guidance;
using Roadbook = pellium::roadbook::Roadbook;
using Routing = pellium::route::Routing;

// One event of any of the three services.
struct Event {
    std::string name;
    int32_t a = 0;  // status, maneuver handle, waypoint flag or stop value
    int32_t b = 0;  // distance in cm (to the maneuver, or to the end)
};

class GuidanceRecorder : public Guidance::IListener, public Roadbook::IListener, public Routing::IListener {
public:
    void onSetRouteCalculationMode(Ticket) override { add({"onSetRouteCalculationMode"}); }
    void onStartGuidance(Ticket) override { add({"onStartGuidance"}); }
    void onStartGuidanceError(Ticket) override { add({"onStartGuidanceError"}); }
    void onStopGuidance(Ticket, int32_t value) override { add({"onStopGuidance", value}); }
    void onGetManeuversList(Ticket, uint16_t number,
                            const std::vector<pellium::guidance::Maneuver>& maneuvers) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_maneuvers = maneuvers;
        m_events.push_back({"onGetManeuversList", number});
        m_changed.notify_all();
    }
    void onGetManeuversListError(Ticket) override { add({"onGetManeuversListError"}); }
    void onGuidanceStatusChanged(int32_t status) override { add({"status", status}); }
    void onGuidanceManeuverInfo(bool, pellium::guidance::RouteHandle, int16_t handle,
                                int32_t distanceCm, int32_t, int32_t, uint16_t) override {
        add({"maneuver", handle, distanceCm});
    }
    void onWaypointReached(bool isDestination) override { add({"waypoint", isDestination}); }
    void onActiveRouteChanged(int32_t cause) override { add({"activeRoute", cause}); }
    void onGetRemainingTravelTime(Ticket, pellium::roadbook::RouteHandle, pellium::roadbook::RouteUid,
                                  const std::vector<pellium::roadbook::TravelTime>& times) override {
        for (const auto& t : times) add({"travelTime", static_cast<int32_t>(t.travelTimeS),
                                         static_cast<int32_t>(t.distanceCm)});
    }
    void onGetRemainingTravelTimeError(Ticket) override { add({"onGetRemainingTravelTimeError"}); }
    void onSubscribe(Ticket, uint32_t, pellium::roadbook::RouteHandle route, pellium::roadbook::RouteUid,
                     int32_t, const std::vector<pellium::roadbook::ProgressInformation>& progress) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_roadBook = progress;
        m_events.push_back({"subscribed", route});
        m_changed.notify_all();
    }
    void onVehiclePositionInformation(
        const std::vector<pellium::roadbook::VehiclePosition>& positions) override {
        for (const auto& p : positions)
            add({"position", p.m_RouteHandle, static_cast<int32_t>(p.carPositionCm)});
    }
    void onCreateRoute(Ticket, pellium::route::RouteHandle) override { add({"onCreateRoute"}); }
    void onTrafficAlternativeAvailable(pellium::route::RouteHandle route, const pellium::roadbook::RouteUid& uid,
                                       const std::vector<pellium::route::TrafficAlternativeTrigger>& triggers) override {
        add({"alternative", route, static_cast<int32_t>(triggers.size())});
        std::lock_guard<std::mutex> lock(m_mutex);
        m_alternativeUid = uid;
    }
    pellium::roadbook::RouteUid alternativeUid() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_alternativeUid;
    }
    void onRouteCalculationSuccessful(pellium::route::RouteHandle route,
                                      const pellium::route::CalculationResult&) override {
        add({"calculated", route});
    }
    void onEventsPending(Guidance* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    void onEventsPending(Roadbook* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    void onEventsPending(Routing* service) override {
        while (service->dispatchEvents(this)) {
        }
    }

    // Waits until an event named `name` has arrived; every event so far.
    std::vector<Event> until(const std::string& name, int32_t a) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const Event& e : m_events)
                if (e.name == name && e.a == a) return true;
            return false;
        });
        return m_events;
    }
    // Waits until `n` events named `name` have arrived; every event so far.
    std::vector<Event> untilCount(const std::string& name, std::size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            std::size_t seen = 0;
            for (const Event& e : m_events) seen += e.name == name ? 1 : 0;
            return seen >= n;
        });
        return m_events;
    }
    std::vector<pellium::guidance::Maneuver> maneuvers() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_maneuvers;
    }
    // The names of the entry and the exit the last search found ("" for none).
    std::pair<std::string, std::string> found() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_found;
    }
    void onSearchFirstLocationOfTypes(Ticket, pellium::roadbook::RouteHandle route, int32_t, int32_t, int32_t,
                                      const std::vector<pellium::roadbook::LocationOfType>& forward,
                                      const std::vector<pellium::roadbook::LocationOfType>& backward) override {
        auto name = [](const std::vector<pellium::roadbook::LocationOfType>& l) {
            return l.empty() ? std::string() : std::string(l[0].locationId.begin(), l[0].locationId.end());
        };
        std::lock_guard<std::mutex> lock(m_mutex);
        m_found = {name(forward), name(backward)};
        m_events.push_back({"searched", route});
        m_changed.notify_all();
    }
    std::vector<pellium::roadbook::ProgressInformation> roadBook() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_roadBook;
    }
    std::size_t count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events.size();
    }

private:
    void add(const Event& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
    std::vector<pellium::guidance::Maneuver> m_maneuvers;
    std::vector<pellium::roadbook::ProgressInformation> m_roadBook;
    pellium::roadbook::RouteUid m_alternativeUid;
    std::pair<std::string, std::string> m_found;
};

std::vector<std::string> names(const std::vector<Event>& events, const std::string& only = "") {
    std::vector<std::string> result;
    for (const Event& e : events)
        if (only.empty() || e.name == only) result.push_back(e.name + " " + std::to_string(e.a));
    return result;
}

// The default route's legs (some 10.9 and 13.9 km of road) run 2 km through town at either end
// (40 km/h) and on a country road between (80 km/h): 1 km takes some 59.5 s on average.
constexpr double kSecondsPerKm = (8 * 90.0 + 16.8 * 45.0) / 24.8;

class GuidanceStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        control::setAvailability<Routing>(control::Availability::AVAILABLE);
        control::setAvailability<Guidance>(control::Availability::AVAILABLE);
        control::setAvailability<Roadbook>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::pos::PosInput>(control::Availability::AVAILABLE);
        m_client = qz_sdk_createPelliumClient();
        // A drive of some twenty kilometres in a few seconds.
        const std::string speed = "--pellium.demo_speed=" + demoSpeed();
        const char* arguments[] = {"qz_pellium_client", speed.c_str()};
        m_client->start(2, arguments);
        m_guidance = m_client->getGuidance();
        m_roadbook = m_client->getRoadbook();
        m_routing = m_client->getRouting();
        // The routes start in Munich unless a test puts the vehicle elsewhere.
        placeVehicle(48.137154, 11.576124);
        ASSERT_TRUE(m_routing->addListener(static_cast<Routing::IListener*>(&m_recorder)));
        ASSERT_TRUE(m_guidance->addListener(static_cast<Guidance::IListener*>(&m_recorder)));
        ASSERT_TRUE(m_roadbook->addListener(static_cast<Roadbook::IListener*>(&m_recorder)));
    }
    void TearDown() override {
        m_routing->removeListener(static_cast<Routing::IListener*>(&m_recorder));
        m_guidance->removeListener(static_cast<Guidance::IListener*>(&m_recorder));
        m_roadbook->removeListener(static_cast<Roadbook::IListener*>(&m_recorder));
        m_client->release();
        control::reset();
    }

    virtual std::string demoSpeed() const { return "1000"; }

    // Puts the vehicle where the next route calculation starts.
    void placeVehicle(double latitude, double longitude) {
        m_client->getPosInput()->setRealPosition(longitude, latitude, 0.0, nullptr);
    }

    // Route 1 through two stops, about 8.7 km and then 11 km: six segments; or route `route`
    // through the given stops (latitude, longitude).
    void calculate(const std::vector<std::pair<double, double>>& points = {{48.2, 11.65}, {48.3, 11.65}},
                   int32_t route = 1) {
        m_routing->createRoute(1, nullptr);
        pellium::route::WaypointDescriptions stops(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            stops[i].attributes[160] = points[i].first;
            stops[i].attributes[161] = points[i].second;
        }
        m_routing->setWaypointsWithRouteOptions(1, route, 1, stops, nullptr);
        m_routing->setTransportationMeans(1, route, {384}, nullptr);
        m_routing->calculateRoute(1, route, nullptr);
        m_recorder.until("calculated", route);
    }
    void subscribeAll() {
        m_guidance->subscribeGuidanceStatusChanged();
        m_guidance->subscribeGuidanceManeuverInfo();
        m_guidance->subscribeWaypointReached();
        m_roadbook->subscribeVehiclePositionInformation();
    }

    qz::sdk::PelliumClient* m_client = nullptr;
    Guidance* m_guidance = nullptr;
    Roadbook* m_roadbook = nullptr;
    Routing* m_routing = nullptr;
    GuidanceRecorder m_recorder;
};

TEST_F(GuidanceStandInTest, AGuidanceDrivesToTheDestinationPastTheWaypointAndEnds) {
    calculate();
    subscribeAll();
    m_guidance->setRouteCalculationMode(1, {1, 1}, nullptr);
    m_guidance->startGuidance(1, 1, {}, nullptr);
    const std::vector<Event> events = m_recorder.until("status", 0x60);

    // The start's answer, active, the drive, the waypoint, the destination, inactive.
    const std::vector<std::string> order = names(events);
    std::vector<std::string> milestones;
    for (const std::string& n : order)
        if (n.rfind("maneuver", 0) != 0 && n.rfind("position", 0) != 0 &&
            n.rfind("calculated", 0) != 0 && n.rfind("onCreateRoute", 0) != 0)
            milestones.push_back(n);
    EXPECT_EQ(milestones, (std::vector<std::string>{"onSetRouteCalculationMode 0",
                                                    "onStartGuidance 0", "status 97",
                                                    "waypoint 0", "waypoint 1", "status 96"}));
    // Maneuvers come in driving order with the distance to each shrinking between them; the
    // vehicle's distance to the end shrinks to 0.
    int32_t lastHandle = -1, lastToManeuver = 0, lastToEnd = 0, handlesSeen = 0;
    bool first = true;
    for (const Event& e : events) {
        if (e.name == "maneuver") {
            EXPECT_GE(e.a, lastHandle);
            if (e.a == lastHandle) {
                EXPECT_LE(e.b, lastToManeuver);
            }
            if (e.a != lastHandle) ++handlesSeen;
            lastHandle = e.a;
            lastToManeuver = e.b;
        } else if (e.name == "position") {
            EXPECT_EQ(e.a, 1);
            if (!first) {
                EXPECT_LE(e.b, lastToEnd);
            }
            lastToEnd = e.b;
            first = false;
        }
    }
    EXPECT_EQ(lastHandle, 5);
    EXPECT_GE(handlesSeen, 4);
    EXPECT_EQ(lastToEnd, 0);
    EXPECT_EQ(lastToManeuver, 0);
}

// The vehicle leaves the route when the positioning's request file says so.
class GuidanceActiveRouteTest : public GuidanceStandInTest {
protected:
    void SetUp() override {
        const int fd = mkstemp(m_requests);
        ASSERT_GE(fd, 0);
        close(fd);
        setenv("QZ_POS_REQUESTS", m_requests, 1);
        GuidanceStandInTest::SetUp();
        control::setAvailability<pellium::pos::Positioning>(control::Availability::AVAILABLE);
    }
    void TearDown() override {
        GuidanceStandInTest::TearDown();
        unsetenv("QZ_POS_REQUESTS");
        std::remove(m_requests);
    }
    // Slow enough that the drive outlasts the test.
    std::string demoSpeed() const override { return "20"; }
    void request(const std::string& line) { std::ofstream(m_requests, std::ios::app) << line << "\n"; }

    char m_requests[32] = "/tmp/qz_guidance_requestsXXXXXX";
};

TEST_F(GuidanceActiveRouteTest, TakingAnotherRouteOrLeavingTheRouteChangesTheActiveRoute) {
    calculate();
    calculate({{48.25, 11.7}}, 2);
    m_guidance->subscribeGuidanceStatusChanged();
    m_guidance->subscribeActiveRouteChanged();
    m_guidance->startGuidance(1, 1, {}, nullptr);
    m_recorder.until("status", 0x61);
    // Taken over as it is: the same route.
    m_guidance->startGuidance(1, 1, {}, nullptr);
    m_guidance->startGuidance(1, 1, {pellium::guidance::START_OPTION_UPDATE_GUIDED_ROUTE}, nullptr);
    m_recorder.untilCount("activeRoute", 1);
    m_guidance->startGuidance(1, 2, {}, nullptr);
    m_recorder.untilCount("activeRoute", 2);
    request("off_route");
    const std::vector<Event> events = m_recorder.untilCount("activeRoute", 4);
    EXPECT_EQ(names(events, "activeRoute"),
              (std::vector<std::string>{"activeRoute 528", "activeRoute 528", "activeRoute 529",
                                        "activeRoute 528"}));

    // Unsubscribed, nothing more.
    m_guidance->unsubscribeActiveRouteChanged();
    m_guidance->startGuidance(1, 1, {}, nullptr);
    m_recorder.untilCount("status", 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(names(m_recorder.untilCount("activeRoute", 4), "activeRoute").size(), 4u);
}

TEST_F(GuidanceStandInTest, ManeuversAndTravelTimesDescribeTheGuidedRoute) {
    calculate();
    m_guidance->startGuidance(1, 1, {}, nullptr);
    m_guidance->getManeuversList(10, 0, nullptr);
    m_recorder.until("onGetManeuversList", 6);
    const auto maneuvers = m_recorder.maneuvers();
    ASSERT_EQ(maneuvers.size(), 6u);
    // Turn, roundabout, waypoint, turn the other way, roundabout, destination.
    const int32_t types[] = {2, 54, 17, 2, 54, 16};
    for (std::size_t i = 0; i < maneuvers.size(); ++i) {
        ASSERT_EQ(maneuvers[i].details.size(), 1u);
        EXPECT_EQ(maneuvers[i].details[0].type, types[i]) << i;
        if (i > 0) {
            EXPECT_LT(maneuvers[i].distanceToEndCm, maneuvers[i - 1].distanceToEndCm);
        }
    }
    EXPECT_EQ(maneuvers[0].details[0].direction, 131);
    EXPECT_EQ(maneuvers[3].details[0].direction, 128);
    EXPECT_EQ(maneuvers[1].details[0].roundaboutExit, 2);
    EXPECT_EQ(maneuvers[0].roadNameAfter, "Street 1");
    ASSERT_EQ(maneuvers[0].lanes.size(), 3u);
    EXPECT_EQ(maneuvers[0].lanes[2].recommendation, 3);
    EXPECT_EQ(maneuvers[0].lanes[0].recommendation, 1);
    EXPECT_EQ(maneuvers[5].distanceToEndCm, 0u);

    // At the route's average speed, and twice the distance twice the time.
    m_roadbook->getRemainingTravelTime(1, {}, 2, {100000, 200000}, nullptr);
    std::vector<int32_t> times;
    for (const Event& e : m_recorder.untilCount("travelTime", 2))
        if (e.name == "travelTime") times.push_back(e.a);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], kSecondsPerKm, 2);
    EXPECT_NEAR(times[1], 2 * times[0], 1);
}

TEST_F(GuidanceStandInTest, ALongGuidedDriveHasOneShorterTrafficAlternativeWhileSubscribed) {
    m_routing->subscribeTrafficAlternatives();
    calculate();
    subscribeAll();
    m_guidance->startGuidance(1, 1, {}, nullptr);
    const std::vector<Event> events = m_recorder.until("status", 0x60);
    EXPECT_EQ(names(events, "alternative"), std::vector<std::string>{"alternative 1"});
    const pellium::roadbook::RouteUid uid = m_recorder.alternativeUid();
    EXPECT_NE(uid.m_Uid, 0u);

    // Its road book under role 2 is its start, 15 % short of the rest of the route.
    m_roadbook->subscribe(1, 2, {pellium::roadbook::ELEMENT_START_OF_ROUTE}, {-1, -1}, nullptr);
    m_recorder.until("subscribed", 1);
    const auto roadBook = m_recorder.roadBook();
    ASSERT_EQ(roadBook.size(), 1u);
    ASSERT_EQ(roadBook[0].m_UpdateInformation.size(), 1u);
    const uint32_t start = roadBook[0].m_UpdateInformation[0].StartOfEvent;
    int32_t firstPosition = 0;
    for (const Event& e : events) {
        if (e.name == "position" && firstPosition == 0) firstPosition = e.b;
    }
    EXPECT_NEAR(start, 0.85 * firstPosition, 0.01 * firstPosition);
    m_roadbook->getRemainingTravelTime(1, uid, 2, {start}, nullptr);
    for (const Event& e : m_recorder.untilCount("travelTime", 1)) {
        if (e.name == "travelTime") {
            EXPECT_NEAR(e.a, start / 100000.0 * kSecondsPerKm, 10);
        }
    }
    m_routing->unsubscribeTrafficAlternatives();
}

TEST_F(GuidanceStandInTest, ARouteAlongTheMotorwayHasItsStretchInTheRoadBook) {
    using namespace pellium::roadbook;
    struct Facility {
        int32_t type;
        std::string name;
        uint32_t distanceCm;
        int32_t interchangeKind;
    };
    // Type, name and interchange kind (1: the interchange has only that ramp).
    typedef std::tuple<int32_t, std::string, int32_t> Seen;
    struct Case {
        std::vector<std::pair<double, double>> stops;
        std::vector<Seen> facilities;  // in driving order
    };
    const Case cases[] = {
        // North of Munich: no motorway.
        {{{48.2, 11.65}, {48.3, 11.65}}, {}},
        // From Munich to Augsburg: on at Obermenzing, off at Augsburg-Ost; the junction and the
        // exits between are passed, Odelzhausen (no exit this way) is not; Sulzemoos has only
        // its exit.
        {{{48.262, 10.85}},
         {Seen{ELEMENT_MOTORWAY_ENTRY, "Muenchen-Obermenzing", 0}, Seen{ELEMENT_MOTORWAY_JUNCTION, "Muenchen-West", 0},
          Seen{ELEMENT_MOTORWAY_EXIT, "Sulzemoos", 1}, Seen{ELEMENT_MOTORWAY_EXIT, "Dasing", 0},
          Seen{ELEMENT_MOTORWAY_EXIT, "Augsburg-Ost", 0}}},
    };
    int32_t route = 0;
    for (const Case& c : cases) {
        calculate(c.stops, ++route);
        const std::size_t before = m_recorder.count();
        m_roadbook->subscribe(route, 1, {ELEMENT_MOTORWAY_SECTION, ELEMENT_MOTORWAY_ENTRY,
                                         ELEMENT_MOTORWAY_EXIT, ELEMENT_MOTORWAY_JUNCTION},
                              {-1, -1}, nullptr);
        m_recorder.until("subscribed", route);
        ASSERT_GT(m_recorder.count(), before);
        const auto book = m_recorder.roadBook();
        ASSERT_EQ(book.size(), 4u);
        std::vector<Facility> facilities;
        for (std::size_t t = 1; t < 4; ++t) {
            EXPECT_EQ(book[t].m_CalculationRange, 0u);
            for (const UpdateInformation& item : book[t].m_UpdateInformation) {
                const PositionInfo* position = std::get_if<PositionInfo>(&item.detail);
                ASSERT_NE(position, nullptr);
                EXPECT_EQ(position->m_IsOnRoute, 1);
                facilities.push_back({book[t].m_ElementType,
                                      std::string(item.locationId.begin(), item.locationId.end()),
                                      item.StartOfEvent, position->m_InterchangeKind});
            }
        }
        std::sort(facilities.begin(), facilities.end(),
                  [](const Facility& a, const Facility& b) { return a.distanceCm > b.distanceCm; });
        std::vector<Seen> seen;
        for (const Facility& f : facilities) seen.emplace_back(f.type, f.name, f.interchangeKind);
        EXPECT_EQ(seen, c.facilities) << route;
        // The search finds the entry from the start and the exit from the end.
        m_roadbook->searchLocationsOfTypes(route, 1, {ELEMENT_MOTORWAY_ENTRY}, {ELEMENT_MOTORWAY_EXIT},
                                           {1, 0, 0}, nullptr);
        m_recorder.until("searched", route);
        const std::pair<std::string, std::string> ends =
            c.facilities.empty() ? std::make_pair(std::string(), std::string())
                                 : std::make_pair(std::get<1>(c.facilities.front()), std::get<1>(c.facilities.back()));
        EXPECT_EQ(m_recorder.found(), ends) << route;
        if (c.facilities.empty()) {
            EXPECT_TRUE(book[0].m_UpdateInformation.empty());
            continue;
        }
        // One section from the entry to the exit.
        ASSERT_EQ(book[0].m_UpdateInformation.size(), 1u);
        EXPECT_EQ(book[0].m_UpdateInformation[0].StartOfEvent, facilities.front().distanceCm);
        EXPECT_EQ(book[0].m_UpdateInformation[0].EndOfEvent, facilities.back().distanceCm);
        EXPECT_GT(facilities.back().distanceCm, 0u);
    }
}

// The answers of the exported guidance and the toll service.
class DetailRecorder : public pellium::guidance::GuidanceExported::IListener,
                       public pellium::toll::Toll::IListener {
public:
    void onGetManeuverMetaInfoListExported(
        Ticket, const std::map<uint16_t, pellium::guidance::ManeuverMetaInfo>& infos) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_metaInfos = infos;
        m_answers.push_back("meta");
        m_changed.notify_all();
    }
    void onGetManeuverMetaInfoListExportedError(Ticket) override { add("meta error"); }
    void onGetTollInfo(Ticket, pellium::toll::RouteHandle, uint32_t,
                       const std::vector<pellium::toll::TollInfo>& infos) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tolls = infos;
        m_answers.push_back("toll");
        m_changed.notify_all();
    }
    void onGetTollInfoError(Ticket) override { add("toll error"); }
    void onEventsPending(pellium::guidance::GuidanceExported* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    void onEventsPending(pellium::toll::Toll* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    // The next answer (empty after 20 s without one).
    std::string next() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return !m_answers.empty(); });
        if (m_answers.empty()) return std::string();
        const std::string answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    }
    std::map<uint16_t, pellium::guidance::ManeuverMetaInfo> metaInfos() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_metaInfos;
    }
    std::vector<pellium::toll::TollInfo> tolls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tolls;
    }

private:
    void add(const std::string& answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(answer);
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_answers;
    std::map<uint16_t, pellium::guidance::ManeuverMetaInfo> m_metaInfos;
    std::vector<pellium::toll::TollInfo> m_tolls;
};

TEST_F(GuidanceStandInTest, ManeuversHaveMetaInformationAndTheMotorwaysTollIsPaidBeforeItsExit) {
    using namespace pellium::roadbook;
    control::setAvailability<pellium::guidance::GuidanceExported>(control::Availability::AVAILABLE);
    control::setAvailability<pellium::toll::Toll>(control::Availability::AVAILABLE);
    DetailRecorder details;
    pellium::guidance::GuidanceExported* exported = m_client->getGuidanceExported();
    pellium::toll::Toll* toll = m_client->getToll();
    ASSERT_TRUE(exported->addListener(&details));
    ASSERT_TRUE(toll->addListener(&details));

    // Route 1 north of Munich: its maneuvers by index, those it does not have left out.
    calculate();
    exported->getManeuverMetaInfoListExported(1, {0, 1, 2, 40}, nullptr);
    ASSERT_EQ(details.next(), "meta");
    const auto metaInfos = details.metaInfos();
    ASSERT_EQ(metaInfos.size(), 3u);
    EXPECT_EQ(metaInfos.at(0).maneuverType, 2);
    EXPECT_EQ(metaInfos.at(0).direction, 131);
    EXPECT_EQ(metaInfos.at(0).routeHandle, 1u);
    EXPECT_GT(metaInfos.at(0).latitude, 48.0);
    ASSERT_EQ(metaInfos.at(0).laneRecommendation.size(), 1u);
    EXPECT_EQ(metaInfos.at(0).laneRecommendation[0].size(), 3u);
    // The roundabout's exit angle; the waypoint's stop.
    EXPECT_EQ(metaInfos.at(1).maneuverType, 54);
    ASSERT_EQ(metaInfos.at(1).details.size(), 1u);
    EXPECT_EQ(metaInfos.at(1).details[0].kind, 4);
    EXPECT_EQ(metaInfos.at(2).intersectionName, "Stop 1");
    EXPECT_GT(metaInfos.at(0).distanceToEndCm, metaInfos.at(2).distanceToEndCm);
    exported->getManeuverMetaInfoListExported(9, {0}, nullptr);
    EXPECT_EQ(details.next(), "meta error");

    // Route 2 along the motorway: a toll booth before the exit it leaves by; the stretch's fee.
    calculate({{48.262, 10.85}}, 2);
    m_roadbook->subscribe(2, 1,
                          {ELEMENT_MOTORWAY_EXIT, ELEMENT_TOLL_BOOTH, ELEMENT_MOTORWAY_SECTION, ELEMENT_TRAFFIC_FLOW},
                          {-1, -1}, nullptr);
    m_recorder.until("subscribed", 2);
    const auto book = m_recorder.roadBook();
    ASSERT_EQ(book.size(), 4u);
    // Slow traffic around the last exit passed (Dasing), from 3 km before it to 1 km after.
    ASSERT_EQ(book[3].m_UpdateInformation.size(), 1u);
    const UpdateInformation slow = book[3].m_UpdateInformation[0];
    const UpdateInformation dasing = book[0].m_UpdateInformation.at(book[0].m_UpdateInformation.size() - 2);
    EXPECT_EQ(std::string(dasing.locationId.begin(), dasing.locationId.end()), "Dasing");
    EXPECT_EQ(slow.StartOfEvent, dasing.StartOfEvent + 300000);
    EXPECT_EQ(slow.EndOfEvent, dasing.StartOfEvent - 100000);
    ASSERT_TRUE(std::holds_alternative<TrafficFlowDetail>(slow.detail));
    EXPECT_EQ(std::get<TrafficFlowDetail>(slow.detail).m_LevelOfService, 3);
    ASSERT_EQ(book[1].m_UpdateInformation.size(), 1u);
    const UpdateInformation booth = book[1].m_UpdateInformation[0];
    EXPECT_EQ(std::string(booth.locationId.begin(), booth.locationId.end()), "Toll Augsburg-Ost");
    const UpdateInformation exit = book[0].m_UpdateInformation.back();
    EXPECT_EQ(booth.StartOfEvent, exit.StartOfEvent + 50000);
    const UpdateInformation stretch = book[2].m_UpdateInformation.at(0);
    const std::vector<uint8_t> other{'F', 'o', 'r', 'k', ' ', '1'};
    toll->getTollInfo(2, {}, {{booth.locationId}, {other}}, nullptr);
    ASSERT_EQ(details.next(), "toll");
    const auto tolls = details.tolls();
    ASSERT_EQ(tolls.size(), 2u);
    EXPECT_EQ(tolls[0].locationIds, (std::vector<std::vector<uint8_t>>{booth.locationId}));
    EXPECT_EQ(tolls[0].currency, "EUR");
    EXPECT_EQ(tolls[0].flag, 1u);
    // 0.18 EUR a kilometre of motorway.
    EXPECT_NEAR(tolls[0].amount, (stretch.StartOfEvent - stretch.EndOfEvent) / 100000.0 * 0.18, 0.01);
    EXPECT_GT(tolls[0].amount, 1.0F);
    EXPECT_EQ(tolls[1].flag, 0u);
    EXPECT_EQ(tolls[1].amount, 0.0F);
    toll->getTollInfo(9, {}, {{booth.locationId}}, nullptr);
    EXPECT_EQ(details.next(), "toll error");

    exported->removeListener(&details);
    toll->removeListener(&details);
}

// The roads of a guided drive by the length of its leg, as the where-am-I road (class, on a
// highway), its speed limit and the positioning (road class, speed) report them along the
// drive, each told once as it changes: a short leg is town streets only; a longer one has a
// town street at both ends and a country road between; a long one, or one along the map's
// motorway, takes the motorway in the middle, reached by an expressway and left by a country
// road. After the drive the subscriptions are gone and nothing more is told.
TEST_F(GuidanceStandInTest, EachLegsRoadsFollowItsLengthAndThePositionReportsTheRoadDriven) {
    using Location = pellium::location::Location;
    using Positioning = pellium::pos::Positioning;
    namespace location = pellium::location;
    class Roads : public Location::IListener, public Positioning::IListener {
    public:
        void onWhereAmIRoadAttributes(const location::WhereAmIRoadAttributes& road) override {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_roads.push_back(std::to_string(road.m_Words[location::ROAD_ATTRIBUTE_ROAD_CLASS]) +
                              (road.m_Words[location::ROAD_ATTRIBUTE_ON_HIGHWAY] != 0 ? " highway" : ""));
        }
        void onWhereAmISpeedLimit(const location::WhereAmISpeedLimit& limit) override {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_limits.push_back(limit.m_Limit);
        }
        void onPosStatus(const pellium::pos::PosStatus& status) override {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Moving only: standing (0 km/h) is where the drive begins and ends.
            if (status.m_Speed <= 0.0F) return;
            const std::string driven = std::to_string(status.m_RoadClass) + " " +
                                       std::to_string(std::lround(status.m_Speed));
            if (m_driven.empty() || m_driven.back() != driven) m_driven.push_back(driven);
        }
        void onEventsPending(Location* service) override {
            while (service->dispatchEvents(this)) {
            }
        }
        void onEventsPending(Positioning* service) override {
            while (service->dispatchEvents(this)) {
            }
        }
        std::tuple<std::vector<std::string>, std::vector<int>, std::vector<std::string>> take() {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto taken = std::make_tuple(m_roads, m_limits, m_driven);
            m_roads.clear();
            m_limits.clear();
            m_driven.clear();
            return taken;
        }

    private:
        std::mutex m_mutex;
        std::vector<std::string> m_roads;
        std::vector<int> m_limits;
        std::vector<std::string> m_driven;
    } roads;
    control::setAvailability<Location>(control::Availability::AVAILABLE);
    control::setAvailability<Positioning>(control::Availability::AVAILABLE);
    Location* service = m_client->getLocation();
    Positioning* positioning = m_client->getPositioning();
    ASSERT_TRUE(service->addListener(&roads));
    ASSERT_TRUE(positioning->addListener(static_cast<Positioning::IListener*>(&roads)));
    subscribeAll();
    positioning->subscribePosStatus();
    const std::vector<std::string> town{"5"};
    const std::vector<std::string> country{"5", "3", "5"};
    const std::vector<std::string> motorway{"5", "2", "1 highway", "3", "5"};
    const std::vector<int> townLimits{50};
    const std::vector<int> countryLimits{50, 100, 50};
    const std::vector<int> motorwayLimits{50, 100, 120, 100, 50};
    // The positioning's classes (3 other road, 2 expressway, 1 highway) and speeds: town 40,
    // country 80, expressway 100, motorway 120 km/h.
    const std::vector<std::string> townDriven{"3 40"};
    const std::vector<std::string> countryDriven{"3 40", "3 80", "3 40"};
    const std::vector<std::string> motorwayDriven{"3 40", "2 100", "1 120", "3 80", "3 40"};
    struct Case {
        const char* leg;
        std::pair<double, double> to;
        std::vector<std::string> roads;
        std::vector<int> limits;
        std::vector<std::string> driven;
    };
    const Case cases[] = {
        {"about 3.9 km of road", {48.16, 11.60}, town, townLimits, townDriven},
        {"about 11 km", {48.2, 11.65}, country, countryLimits, countryDriven},
        {"about 64 km northwards, off the map's motorway", {48.6, 11.576124}, motorway,
         motorwayLimits, motorwayDriven},
        {"to Augsburg along the map's motorway", {48.262, 10.85}, motorway, motorwayLimits,
         motorwayDriven},
    };
    int route = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leg);
        // Each from Munich: the vehicle is put back before every calculation.
        placeVehicle(48.137154, 11.576124);
        calculate({c.to}, ++route);
        service->subscribeWhereAmIRoadAttributes();
        service->subscribeWhereAmISpeedLimit();
        m_guidance->startGuidance(1, static_cast<uint8_t>(route), {}, nullptr);
        m_recorder.untilCount("status", 2 * static_cast<std::size_t>(route));
        service->unsubscribeWhereAmIRoadAttributes();
        service->unsubscribeWhereAmISpeedLimit();
        // The unsubscriptions' answers come after every status before them.
        positioning->unsubscribePosStatus();
        positioning->subscribePosStatus();
        const auto taken = roads.take();
        // Standing in town with the subscriptions, then each road as it is reached.
        EXPECT_EQ(std::get<0>(taken), c.roads);
        EXPECT_EQ(std::get<1>(taken), c.limits);
        EXPECT_EQ(std::get<2>(taken), c.driven);
    }
    positioning->unsubscribePosStatus();
    service->removeListener(&roads);
    positioning->removeListener(static_cast<Positioning::IListener*>(&roads));
}

TEST_F(GuidanceStandInTest, AStoppedGuidanceGoesQuietAndTheImpossibleIsAnError) {
    subscribeAll();
    // No such route, no guided route, no road book of it.
    m_guidance->startGuidance(1, 7, {}, nullptr);
    m_guidance->getManeuversList(1, 0, nullptr);
    m_roadbook->getRemainingTravelTime(7, {}, 2, {1000}, nullptr);
    m_recorder.until("onGetRemainingTravelTimeError", 0);
    calculate();
    m_guidance->startGuidance(1, 1, {}, nullptr);
    m_recorder.until("maneuver", 0);
    m_guidance->stopGuidance(1, 1, nullptr);
    std::vector<Event> events = m_recorder.until("status", 0x60);
    const std::size_t atStop = events.size();
    EXPECT_EQ(names(events, "onStopGuidance"), (std::vector<std::string>{"onStopGuidance 1"}));
    EXPECT_EQ(names(events, "onStartGuidanceError").size(), 1u);
    // Nothing of the drive after the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_recorder.count(), atStop);
    EXPECT_EQ(names(m_recorder.until("onGetManeuversListError", 0), "onGetManeuversListError").size(),
              1u);
}

// The BL's speech output as the engine sees it: the texts it is asked to prepare.
class SpeechOutput : public pellium::tts::TtsEngine {
public:
    void PrepareAnnouncement(const std::string& text, uint32_t) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.push_back(text);
        m_changed.notify_all();
    }
    void SpeakAnnouncement(uint32_t, uint32_t) override {}
    void SpeakAnnouncementImmediately(const std::string& text, uint32_t ticket) override {
        PrepareAnnouncement("immediately " + text, ticket);
    }
    void startDeviceStateNotification() override {}
    void stopDeviceStateNotification() override {}
    bool setListener(Listener*) override { return true; }
    bool removeListener() override { return true; }

    // Waits until a text holding `part` was prepared; every text so far.
    std::vector<std::string> until(const std::string& part) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(60), [&] {
            for (const std::string& t : m_texts)
                if (t.find(part) != std::string::npos) return true;
            return false;
        });
        return m_texts;
    }
    std::vector<std::string> texts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_texts;
};

class GuidanceVoiceTest : public GuidanceStandInTest {
protected:
    // Slow enough that the vehicle passes every announcement distance in its own step.
    std::string demoSpeed() const override { return "150"; }
    void SetUp() override {
        GuidanceStandInTest::SetUp();
        ASSERT_TRUE(m_client->setTtsEngine(&m_output));
    }
    void TearDown() override {
        m_client->setTtsEngine(nullptr);
        GuidanceStandInTest::TearDown();
    }
    SpeechOutput m_output;
};

TEST_F(GuidanceVoiceTest, VoiceGuidanceAnnouncesEveryManeuverInOrderAndRepeatsOnRequest) {
    calculate();
    subscribeAll();
    m_guidance->setVoiceGuidance(true, "", nullptr);
    m_guidance->startGuidance(1, 1, {}, nullptr);
    ASSERT_FALSE(m_output.until("In ").empty());
    m_guidance->retriggerAcousticOutput(0);
    const std::vector<std::string> texts = m_output.until("You have reached your destination");
    m_recorder.until("status", 0x60);
    // The repeated announcement follows the one it repeats (the drive may have said more
    // before the request arrived); the drive itself never says one text twice in a row.
    std::vector<std::size_t> repeats;
    for (std::size_t i = 1; i < texts.size(); ++i)
        if (texts[i] == texts[i - 1]) repeats.push_back(i);
    ASSERT_EQ(1u, repeats.size());
    std::vector<std::string> spoken = texts;
    spoken.erase(spoken.begin() + static_cast<std::ptrdiff_t>(repeats.front()));
    // Every maneuver is announced as the vehicle comes within 2 km and then 500 m of it, one
    // maneuver after the other in driving order; reaching the stop and the destination is
    // said as it happens.
    std::vector<std::string> maneuvers, reached;
    std::string lastDistance;
    for (const std::string& text : spoken) {
        if (text.rfind("You have reached ", 0) == 0) {
            reached.push_back(text);
            continue;
        }
        const std::string far = "In 2 kilometers ", near = "In 500 meters ";
        const bool isFar = text.rfind(far, 0) == 0;
        ASSERT_TRUE(isFar || text.rfind(near, 0) == 0) << text;
        const std::string what = text.substr(isFar ? far.size() : near.size());
        if (maneuvers.empty() || maneuvers.back() != what) {
            EXPECT_EQ(std::find(maneuvers.begin(), maneuvers.end(), what), maneuvers.end())
                << what << " announced again after another maneuver";
            maneuvers.push_back(what);
        } else {
            EXPECT_TRUE(lastDistance == far && !isFar) << text;
        }
        lastDistance = isFar ? far : near;
    }
    EXPECT_EQ(reached, (std::vector<std::string>{"You have reached Stop 1",
                                                 "You have reached your destination"}));
    ASSERT_GE(maneuvers.size(), 5u);
    EXPECT_EQ(maneuvers.back(), "you reach your destination");
    EXPECT_NE(std::find(maneuvers.begin(), maneuvers.end(), "you reach Stop 1"), maneuvers.end());
    EXPECT_EQ(maneuvers.front().rfind("turn ", 0), 0u) << maneuvers.front();
}

TEST_F(GuidanceVoiceTest, WithoutVoiceGuidanceNothingIsSaid) {
    calculate();
    subscribeAll();
    m_guidance->startGuidance(1, 1, {}, nullptr);
    m_guidance->retriggerAcousticOutput(0);
    m_recorder.until("status", 0x60);
    EXPECT_EQ(m_output.texts(), std::vector<std::string>{});
}

// The warnings along a guided drive: a registered type's warnings come within the registered
// distance and end once passed; each one's data and position are answered.
class WarningRecorder : public pellium::warning::Warning::IListener,
                        public Roadbook::IListener {
public:
    void onRegister(Ticket, int32_t id) override { add("registered " + std::to_string(id)); }
    void onActiveWarnings(const std::vector<pellium::warning::ActiveWarning>& warnings) override {
        for (const auto& w : warnings) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ids.push_back(w.m_WarningId);
            m_events.push_back(std::to_string(w.m_WarningType) + " status " +
                               std::to_string(w.m_Status));
            m_changed.notify_all();
        }
    }
    void onGetWarningData(Ticket, const pellium::warning::WarningData& data) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_data.push_back(data);
        m_changed.notify_all();
    }
    void onGetWarningDataError(Ticket) override { add("data error"); }
    void onGetGeoPosition(Ticket, pellium::roadbook::RouteHandle, pellium::roadbook::RouteUid,
                          const std::vector<pellium::roadbook::GeoPosition>& positions) override {
        add("geo " + std::to_string(positions.size()));
    }
    void onEventsPending(pellium::warning::Warning* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    void onEventsPending(Roadbook* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    bool waitFor(std::size_t events) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30),
                                  [&] { return m_events.size() + m_data.size() >= events; });
    }
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<uint64_t> ids() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids;
    }
    std::vector<pellium::warning::WarningData> data() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_data;
    }

private:
    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<uint64_t> m_ids;
    std::vector<pellium::warning::WarningData> m_data;
};

TEST_F(GuidanceStandInTest, RegisteredCamerasComeAheadOfTheVehicleAndEndOncePassed) {
    using pellium::warning::Warning;
    control::setAvailability<Warning>(control::Availability::AVAILABLE);
    Warning* warning = m_client->getWarning();
    WarningRecorder recorder;
    ASSERT_TRUE(warning->addListener(&recorder));
    ASSERT_TRUE(m_roadbook->addListener(static_cast<Roadbook::IListener*>(&recorder)));
    warning->subscribeActiveWarnings();
    pellium::warning::RegistrationEntry camera;
    camera.m_WarningType = pellium::warning::WARNING_TRAFFICCAMERA;
    camera.m_Distance = 500;
    warning->registerWarnings({camera}, nullptr);
    ASSERT_TRUE(recorder.waitFor(1));
    calculate();
    subscribeAll();
    m_guidance->startGuidance(1, 1, {}, nullptr);
    ASSERT_TRUE(recorder.waitFor(5));
    m_recorder.until("status", 0x60);
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"registered 1", "6 status 1",
                                                           "6 status 3", "6 status 1",
                                                           "6 status 3"}));
    const std::vector<uint64_t> ids = recorder.ids();
    ASSERT_EQ(4u, ids.size());
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(ids[2], ids[3]);
    EXPECT_NE(ids[0], ids[2]);

    // The first camera: a fixed speed camera of 50 km/h 1.5 km after the start.
    warning->getWarningData(ids[0], nullptr);
    warning->getWarningData(12345, nullptr);
    ASSERT_TRUE(recorder.waitFor(7));
    const auto data = recorder.data();
    ASSERT_EQ(1u, data.size());
    EXPECT_EQ(pellium::warning::WARNING_TRAFFICCAMERA, data[0].m_WarningType);
    EXPECT_EQ(1, data[0].m_RouteHandle);
    EXPECT_GT(data[0].m_Distance, 0u);
    ASSERT_EQ(1u, data[0].m_Events.size());
    EXPECT_EQ(1u, data[0].m_Events[0].m_Camera.m_CameraType);
    EXPECT_NEAR(13.9, data[0].m_Events[0].m_Camera.m_SpeedLimit, 0.01);
    EXPECT_EQ("data error", recorder.events().back());
    m_roadbook->getGeoPosition(1, {data[0].m_Uid, 0}, {data[0].m_Distance}, nullptr);
    ASSERT_TRUE(recorder.waitFor(8));
    EXPECT_EQ("geo 1", recorder.events().back());
    m_roadbook->removeListener(static_cast<Roadbook::IListener*>(&recorder));
    warning->removeListener(&recorder);
}

}  // namespace

namespace {

using Positioning = pellium::pos::Positioning;
using DemoControl = pellium::pos::PositionDemoControl;

// The positions the positioning reports and the demo control's answers.
class DemoRecorder : public Positioning::IListener, public DemoControl::IListener {
public:
    void onPosStatus(const pellium::pos::PosStatus& status) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_positions.push_back(status);
    }
    void onSetDemoRoute(Ticket) override { answer("onSetDemoRoute"); }
    void onSetDemoRouteError(Ticket) override { answer("onSetDemoRouteError"); }
    void onEventsPending(Positioning* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    void onEventsPending(DemoControl* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    // Waits until the condition holds for the last position (20 s at most).
    bool waitFor(std::function<bool(const pellium::pos::PosStatus&)> holds) {
        for (int i = 0; i < 400; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_positions.empty() && holds(m_positions.back())) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    pellium::pos::PosStatus last() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_positions.empty() ? pellium::pos::PosStatus() : m_positions.back();
    }
    std::vector<std::string> answers() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers;
    }

private:
    void answer(const char* name) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(name);
    }
    std::mutex m_mutex;
    std::vector<pellium::pos::PosStatus> m_positions;
    std::vector<std::string> m_answers;
};

class DemoControlStandInTest : public GuidanceStandInTest {
protected:
    // Real time, times the demo speed on the demo route.
    std::string demoSpeed() const override { return "1"; }

    // The recorder hears the position statuses and the demo control's answers while it lives.
    class Following {
    public:
        Following(qz::sdk::PelliumClient& client, DemoRecorder& recorder)
            : m_positioning(client.getPositioning()), m_demo(client.getPositionDemoControl()),
              m_recorder(recorder) {
            control::setAvailability<Positioning>(control::Availability::AVAILABLE);
            control::setAvailability<DemoControl>(control::Availability::AVAILABLE);
            EXPECT_TRUE(m_positioning->addListener(&m_recorder));
            EXPECT_TRUE(m_demo->addListener(&m_recorder));
            m_positioning->subscribePosStatus();
        }
        ~Following() {
            m_positioning->unsubscribePosStatus();
            m_demo->removeListener(&m_recorder);
            m_positioning->removeListener(&m_recorder);
        }
        Positioning* m_positioning;
        DemoControl* m_demo;

    private:
        DemoRecorder& m_recorder;
    };
};

TEST_F(DemoControlStandInTest, TheDemoRouteIsDrivenAtTheDemoSpeedAndThePositionFollows) {
    DemoRecorder recorder;
    const Following following(*m_client, recorder);
    DemoControl* demo = following.m_demo;
    calculate();

    // Switched on at a position of its own, the simulation's own demo drive begins there, in
    // the heading given.
    const pellium::pos::DemoCoordinate at{52.5, 13.4};
    demo->enable(true, nullptr);
    demo->setPosition(&at, 45.0F, nullptr);
    EXPECT_TRUE(recorder.waitFor([](const pellium::pos::PosStatus& s) {
        return std::abs(s.m_Latitude - 52.5) < 0.01 && std::abs(s.m_Longitude - 13.4) < 0.01 &&
               s.m_Heading == 45.0F && s.m_Speed == 40.0F;
    }));
    // An unknown route is refused; the calculated one is driven, held at speed 0.
    demo->setDemoRoute(9, nullptr);
    demo->setSpeed(0.0F, nullptr);
    demo->setDemoRoute(1, nullptr);
    subscribeAll();
    m_guidance->startGuidance(1, 1, {}, nullptr);
    m_recorder.until("status", 97);
    ASSERT_TRUE(recorder.waitFor([](const pellium::pos::PosStatus& s) {
        return std::abs(s.m_Latitude - 48.137154) < 1e-6 && std::abs(s.m_Longitude - 11.576124) < 1e-6;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NEAR(48.137154, recorder.last().m_Latitude, 1e-6);
    EXPECT_EQ((std::vector<std::string>{"onSetDemoRouteError", "onSetDemoRoute"}), recorder.answers());

    // At speed it moves towards the first stop (north-east of the start), 60 times as fast as
    // the town street's pace (40 km/h).
    demo->setSpeed(60.0F, nullptr);
    EXPECT_TRUE(recorder.waitFor([](const pellium::pos::PosStatus& s) {
        return s.m_Latitude > 48.14 && s.m_Longitude > 11.58 && s.m_Heading > 0.0F &&
               s.m_Heading < 90.0F && std::abs(s.m_Speed - 60 * 40.0F) < 60 * 2.0F;
    }));
}

// Guidance stopped part-way and started again on the same route (as after a demo drive) goes on
// from where the vehicle stands; a demo position set in between starts the route afresh (a demo
// replay).
TEST_F(DemoControlStandInTest, GuidanceStartedAgainOnAStoppedRouteGoesOnFromWhereTheVehicleStands) {
    DemoRecorder recorder;
    const Following following(*m_client, recorder);
    DemoControl* demo = following.m_demo;
    calculate();
    subscribeAll();
    const auto atStart = [](const pellium::pos::PosStatus& s) {
        return std::abs(s.m_Latitude - 48.137154) < 1e-6 && std::abs(s.m_Longitude - 11.576124) < 1e-6;
    };
    demo->setDemoRoute(1, nullptr);
    demo->setSpeed(60.0F, nullptr);
    demo->enable(true, nullptr);
    m_guidance->startGuidance(1, 1, {}, nullptr);
    ASSERT_TRUE(recorder.waitFor([](const pellium::pos::PosStatus& s) { return s.m_Latitude > 48.14; }));
    // Held from here on: a drive that went on would stand where it stood.
    demo->setSpeed(0.0F, nullptr);
    m_guidance->stopGuidance(1, 1, nullptr);
    m_recorder.until("status", 0x60);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const pellium::pos::PosStatus stopped = recorder.last();
    ASSERT_FALSE(atStart(stopped));

    m_guidance->startGuidance(1, 1, {}, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NEAR(stopped.m_Latitude, recorder.last().m_Latitude, 1e-6);
    EXPECT_NEAR(stopped.m_Longitude, recorder.last().m_Longitude, 1e-6);

    m_guidance->stopGuidance(1, 1, nullptr);
    const pellium::pos::DemoCoordinate start{48.137154, 11.576124};
    demo->setPosition(&start, 45.0F, nullptr);
    demo->setDemoRoute(1, nullptr);
    m_guidance->startGuidance(1, 1, {}, nullptr);
    EXPECT_TRUE(recorder.waitFor(atStart));
}

// The GNSS snapshot of the command channel's file reads.
class SnapshotReader : public pellium::mpd::MpdConsumer::IListener {
public:
    void onRead(Ticket, int32_t, const pellium::Bytes& content) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.assign(content.begin(), content.end());
    }
    void onEventsPending(pellium::mpd::MpdConsumer* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    // The number after the key ("latitude") in the last snapshot (20 s at most).
    double number(const std::string& key) {
        for (int i = 0; i < 400; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                const std::size_t at = m_text.find("\"" + key + "\": ");
                if (at != std::string::npos) return std::atof(m_text.c_str() + at + key.size() + 4);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1000.0;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.clear();
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

// Switched on without a demo route the simulation drives its own demo: a loop of town streets,
// begun where the vehicle was in its heading (north here), 600 m ahead, then 400 m to the right
// (east), back and home, at 40 km/h times the demo speed; the GNSS snapshot follows it. Switched
// off, the vehicle stands where the BL put it.
TEST_F(DemoControlStandInTest, WithoutADemoRouteTheSimulationDrivesALoopOfItsOwn) {
    control::setAvailability<Positioning>(control::Availability::AVAILABLE);
    control::setAvailability<DemoControl>(control::Availability::AVAILABLE);
    control::setAvailability<pellium::mpd::MpdConsumer>(control::Availability::AVAILABLE);
    DemoRecorder recorder;
    SnapshotReader snapshot;
    Positioning* positioning = m_client->getPositioning();
    DemoControl* demo = m_client->getPositionDemoControl();
    pellium::mpd::MpdConsumer* files = m_client->getMpdConsumer();
    ASSERT_TRUE(positioning->addListener(&recorder));
    ASSERT_TRUE(demo->addListener(&recorder));
    ASSERT_TRUE(files->addListener(&snapshot));
    positioning->subscribePosStatus();
    const char* const gps = "\\qz_pellium\\mgr\\positioning\\gps.json";
    files->read(gps, 2, nullptr);
    EXPECT_NEAR(48.137154, snapshot.number("latitude"), 1e-6);
    EXPECT_EQ(0.0, snapshot.number("speed"));

    // A tenth of the loop a second: the legs' headings in turn, every place within the loop's
    // rectangle north-east of the start.
    demo->setSpeed(30.0F, nullptr);
    demo->enable(true, nullptr);
    const double metresPerDegree = 6371000.0 * M_PI / 180.0;
    const double north = 600.0 / metresPerDegree;
    const double east = 400.0 / (metresPerDegree * std::cos(48.137154 * M_PI / 180.0));
    for (float heading : {0.0F, 90.0F, 180.0F, 270.0F, 0.0F}) {
        SCOPED_TRACE(heading);
        EXPECT_TRUE(recorder.waitFor([heading](const pellium::pos::PosStatus& s) {
            return std::abs(s.m_Heading - heading) < 1e-3F && s.m_Speed == 1200.0F;
        }));
        const pellium::pos::PosStatus s = recorder.last();
        EXPECT_GE(s.m_Latitude, 48.137154 - 1e-9);
        EXPECT_LE(s.m_Latitude, 48.137154 + north + 1e-9);
        EXPECT_GE(s.m_Longitude, 11.576124 - 1e-9);
        EXPECT_LE(s.m_Longitude, 11.576124 + east + 1e-9);
    }
    snapshot.clear();
    files->read(gps, 2, nullptr);
    EXPECT_NEAR(recorder.last().m_Latitude, snapshot.number("latitude"), 0.01);
    EXPECT_EQ(1200.0, snapshot.number("speed"));

    demo->enable(false, nullptr);
    EXPECT_TRUE(recorder.waitFor([](const pellium::pos::PosStatus& s) {
        return s.m_Latitude == 48.137154 && s.m_Longitude == 11.576124 && s.m_Speed == 0.0F;
    }));
    positioning->unsubscribePosStatus();
    files->removeListener(&snapshot);
    demo->removeListener(&recorder);
    positioning->removeListener(&recorder);
}

}  // namespace
