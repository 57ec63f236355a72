// The guidance controller with the route controller against the stand-in engine: guidance on a
// calculated route drives to the destination with its next maneuver, lanes, views and arrival;
// a stop and the loss of the engine leave nothing stale; the maneuver list and the travel times
// follow the car; settings are applied only by the apply step.

#include "GuidanceControllerTestSupport.h"

#include "guidance/BLRoadBookData.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using namespace guidancetest;

TEST_F(GuidanceControllerTest, GuidanceDrivesToTheDestinationWithManeuversLanesAndArrival) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    auto operations = control::operations("guidance::Guidance");
    // The road book's maneuver requests race the subscription: they follow its own progress.
    operations.erase(std::remove(operations.begin(), operations.end(), "GetManeuversList"), operations.end());
    operations.resize(std::min<std::size_t>(operations.size(), 16));
    // The announcement configuration and the voice guidance setting go out at the start, the
    // configuration again with the connection; the third listener is the road book's
    // maneuver requester, the fourth the route list (its toll booths' decision points), the
    // fifth the next-maneuver handler, which follows the maneuvers once guidance is active.
    EXPECT_EQ(operations, (std::vector<std::string>{"SetAnnouncementConfig", "addListener", "addListener",
                                                    "SetVoiceGuidance", "SetVoiceOutputState",
                                                    "SetAnnouncementLevel",
                                                    "SubscribeGuidanceStatusChanged",
                                                    "SubscribeWaypointReached",
                                                    "SubscribeActiveRouteChanged",
                                                    "SetAnnouncementConfig", "addListener",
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
        // The clean-up at the destination tells the clients with an empty list.
        EXPECT_EQ(m_observer.cleanedUp, (std::vector<std::size_t>{0}));
        EXPECT_FALSE(m_guidance->settings().isGuidanceActive);
    });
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
        // Each remaining time asked for also has the engine bring its own arrival up to date.
        std::size_t arrivalUpdates = 0;
        for (const auto& c : control::calls("guidance::Guidance")) {
            if (c.operation != "RequestArrivalUpdate") continue;
            ++arrivalUpdates;
            ASSERT_FALSE(c.arguments.empty());
            EXPECT_EQ(c.arguments[0], "0");
        }
        EXPECT_GE(arrivalUpdates, held.size());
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
        // The view names no maneuver of the engine's: the controller's handle stays -1.
        const std::uint32_t none = 4294967295u;
        EXPECT_EQ(shown, (std::vector<std::pair<int, std::uint32_t>>{{1, none}, {2, none}, {1, none}, {2, none}}));
        EXPECT_EQ(views().back(), (std::pair<int, std::uint32_t>{0, 0}));
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "maneuverHandle[-1]: maneuverType:MT_TURN"));
    EXPECT_FALSE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "maneuverHandle[0]: "));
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
        // The light mode and the theme as 1 or 0.
        EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG,
                                  "BLGuidanceController::updateGuidanceLightMode LightMode: " +
                                      std::to_string(mode) + " Theme: " + (mode == 1 ? "1" : "0")))
            << mode;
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
        for (const auto& c : control::calls("roadbook::Roadbook")) {
            EXPECT_FALSE(guidedRoadBook(c));
            // Nor is the vehicle's position on it followed.
            EXPECT_NE(c.operation, "SubscribeVehiclePositionInformation");
        }
        for (const auto& v : m_arrival.values()) EXPECT_TRUE(v.arrivalInfos.arrivalInfos.empty());
        EXPECT_FALSE(m_next.values().back().nextManeuverInfos.turnToStreets.empty() &&
                     m_next.values().size() < 3);
    });
}

// The road book's notifications the controller itself subscribes, in order.
std::vector<std::string> roadBookNotifications() {
    const std::set<std::string> wanted = {"RegisterSubscriptionUpdate", "RegisterProgress",
                                          "SubscribeVehiclePositionInformation",
                                          "UnsubscribeVehiclePositionInformation", "UnregisterProgress",
                                          "UnregisterSubscriptionUpdate"};
    std::vector<std::string> list;
    for (const auto& c : control::calls("roadbook::Roadbook")) {
        if (wanted.count(c.operation) != 0) list.push_back(c.operation);
    }
    return list;
}

const std::vector<std::string> kRoadBookSubscribed = {
    "RegisterSubscriptionUpdate", "RegisterProgress", "SubscribeVehiclePositionInformation"};
const std::vector<std::string> kRoadBookEnded = {
    "UnsubscribeVehiclePositionInformation", "UnregisterProgress", "UnregisterSubscriptionUpdate"};

// With the road-book switch on, the start and the connection each subscribe the uid of a
// recalculated route, the road book's progress and the vehicle's position on the route; the
// stop ends all three.
TEST_F(GuidanceControllerTest, TheRoadBookNotificationsAreSubscribedAtStartAndConnection) {
    std::vector<std::string> expected = kRoadBookSubscribed;
    expected.insert(expected.end(), kRoadBookSubscribed.begin(), kRoadBookSubscribed.end());
    EXPECT_EQ(roadBookNotifications(), expected);
    onMain([this] { m_guidance->onStop(0); });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
    expected.insert(expected.end(), kRoadBookEnded.begin(), kRoadBookEnded.end());
    EXPECT_EQ(roadBookNotifications(), expected);
}

// Without the switch nothing is subscribed, and the stop still ends all three.
TEST_F(GuidanceWithoutRoadBookTest, TheStopEndsTheRoadBookNotificationsAllTheSame) {
    EXPECT_TRUE(roadBookNotifications().empty());
    onMain([this] { m_guidance->onStop(0); });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
    EXPECT_EQ(roadBookNotifications(), kRoadBookEnded);
}

// The maneuver list is asked for whenever a client asks, also while nothing is guided.
TEST_F(GuidanceControllerTest, TheManeuverListIsAskedForAlsoWithoutGuidance) {
    const auto count = [] {
        const auto operations = control::operations("guidance::Guidance");
        return std::count(operations.begin(), operations.end(), "GetManeuversList");
    };
    const auto before = count();
    onMain([this] { m_guidance->requestManeuverList(); });
    EXPECT_TRUE(waitOnMain([&] { return count() == before + 1; }));
}

// Without the guidance export service nothing of the guidance service was subscribed, and the
// stop unsubscribes nothing of it; the road book's notifications it still ends.
TEST_F(GuidanceControllerTest, WithoutTheExportServiceTheStopLeavesTheGuidanceNotificationsAlone) {
    const auto unsubscribed = [] {
        const std::set<std::string> ending = {"UnsubscribeGuidanceStatusChanged",
                                              "UnsubscribeWaypointReached",
                                              "UnsubscribeActiveRouteChanged"};
        std::size_t n = 0;
        for (const auto& operation : control::operations("guidance::Guidance")) n += ending.count(operation);
        return n;
    };
    onMain([this] { m_guidance->onStop(0); });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
    // With the service there, the stop ends all three.
    ASSERT_EQ(3u, unsubscribed());
    m_factory.withoutExport = true;
    const std::size_t roadBookBefore = roadBookNotifications().size();
    onMain([this] {
        m_guidance->onStart();
        m_guidance->onStop(0);
    });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
    EXPECT_EQ(3u, unsubscribed());
    std::vector<std::string> roadBook = roadBookNotifications();
    roadBook.erase(roadBook.begin(), roadBook.begin() + roadBookBefore);
    // The start subscribed them (the switch is on), the stop ended them.
    std::vector<std::string> expected = kRoadBookSubscribed;
    expected.insert(expected.end(), kRoadBookEnded.begin(), kRoadBookEnded.end());
    EXPECT_EQ(roadBook, expected);
}

// A stop that comes before the engine connection leaves no observer registration behind.
TEST_F(GuidanceControllerTest, AStopBeforeTheConnectionLeavesTheHandlersWithoutObservers) {
    onMain([this] { m_guidance->onStop(0); });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
    onMain([this] {
        m_guidance->onStart();
        m_guidance->onStop(0);
    });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
    onMain([this] {
        EXPECT_EQ(0u, m_guidance->waypointHandler().observerCount());
        EXPECT_EQ(0u, m_guidance->trafficManeuverListHandler().observerCount());
    });
}

// The engine's active status is stored as guidance running also while no route is held here
// (a restart asks for it), unless the settings were reset; its inactive status clears it.
TEST_F(GuidanceControllerTest, TheEnginesActiveStatusIsStoredEvenWithoutAGuidedRoute) {
    const struct {
        const char* what;
        bool reset;
        std::int32_t status;
        bool stored;
    } steps[] = {
        {"active", false, pellium::guidance::GUIDANCE_STATUS_ACTIVE, true},
        {"inactive", false, pellium::guidance::GUIDANCE_STATUS_INACTIVE, false},
        {"active after a reset", true, pellium::guidance::GUIDANCE_STATUS_ACTIVE, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        onMain([&] {
            ASSERT_FALSE(m_guidance->getGuidedRoute());
            if (step.reset) m_guidance->resetOperation(0);
            m_guidance->onGuidanceStatusChanged(step.status);
            EXPECT_EQ(m_guidance->settings().isGuidanceActive, step.stored);
        });
        EXPECT_EQ(RESULT, (call<Guidance, Guidance::RequestGuidanceRouteRecorveryStatusRecord>(
                              *m_guidance, &Guidance::RequestGuidanceRouteRecorveryStatus)));
        onMain([&] { EXPECT_EQ(m_recovery.values().back().guidanceActive, step.stored); });
    }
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
    // The car stands at the start until the first list is there: it shows everything ahead.
    control::holdDrive();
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
    // The waypoints are in the road book at once, its maneuvers once the engine listed them:
    // the list is asked for when both are there.
    ASSERT_TRUE(waitOnMain([] {
        for (const auto& element : bl::mgr::guidance::BLRoadBookData::getInstance().elements())
            if (element.second.elementType == bl::mgr::guidance::RB_MANEUVER) return true;
        return false;
    }));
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
    ASSERT_TRUE(waitOnMain([&] { return !entries(Ope::MANEUVEROPE_ADD).empty(); }));
    control::releaseDrive();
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
    // The car stands at the start until the first times are there, then takes one step.
    control::holdDrive();
    ASSERT_EQ(RESULT, startGuidance());
    // The points are taken on the road book the maneuver list follows: ask once it is there.
    call<Guidance, Guidance::RequestGuidanceManeuverListRecord>(
        *m_guidance, &Guidance::RequestGuidanceManeuverList,
        [](Guidance::RequestGuidanceManeuverListRecord& r) { r.m_Argument.count = 10; });
    ASSERT_TRUE(waitOnMain([this] {
        for (const auto& v : m_lists.values())
            if (!v.maneuverInfoList.empty()) return true;
        return false;
    }));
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
    ASSERT_TRUE(waitOnMain([&] { return !lists().empty(); }));
    control::releaseDrive(1);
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
        // The apply line names the two settings, voice guidance still on, announcements off.
        EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG,
                                  "applySettings, guidanceSettingsChanged(voiceGuidanceMode=1, trafficAnnounce = 0"));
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

// A demo start's mode reply without a guided route starts nothing and says so, as a plain line.
// A position list that names no position of the guided route is said so also before any road
// book is subscribed.
TEST_F(GuidanceControllerTest, APositionListWithoutTheGuidedRouteIsSaidSoAlsoBeforeTheRoadBook) {
    const char* const LINE = "onVehiclePositionInformation: current car position not found!";
    pellium::roadbook::VehiclePosition entry;
    entry.m_RouteHandle = 7;
    entry.uid.m_Uid = 5;
    entry.carPositionCm = 100000;
    onMain([&] {
        ASSERT_EQ(m_guidance->roadBookSubscriptionHandle(), 0u);
        const std::size_t before = m_capture.count(qz::base::log::LEVEL_WARN, LINE);
        m_guidance->onVehiclePositionInformation({entry});
        m_guidance->onVehiclePositionInformation({entry, entry});
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_WARN, LINE) - before, 2u);
    });
}

TEST_F(GuidanceControllerTest, AModeReplyWithoutAGuidedRouteOnlyLogs) {
    const std::size_t modes = control::callCount("guidance::Guidance", "SetRouteCalculationMode");
    onMain([this] { m_guidance->startDemoGuidance(true); });
    ASSERT_TRUE(control::waitForCall("guidance::Guidance", "SetRouteCalculationMode", modes + 1,
                                     std::chrono::milliseconds(20000)));
    ASSERT_TRUE(waitOnMain([this] { return m_capture.has(5, "m_pGuidedRouteHandle is empty!"); }));
    EXPECT_FALSE(m_capture.has(3, "m_pGuidedRouteHandle is empty!"));
    EXPECT_EQ(control::callCount("guidance::Guidance", "StartGuidance"), 0u);
}

// Detour clients reach the traffic alternative handler through the controller's interface:
// each kept once, null never.
TEST_F(GuidanceControllerTest, DetourClientsAreKeptByTheTrafficAlternativeHandler) {
    int first = 0;
    int second = 0;
    onMain([&] {
        bl::mgr::guidance::IBLGuidanceController& guidance = *m_guidance;
        const auto& handler = m_guidance->trafficAlternativeHandler();
        guidance.registerDetourClient(&first);
        guidance.registerDetourClient(&first);
        guidance.registerDetourClient(nullptr);
        guidance.registerDetourClient(&second);
        EXPECT_EQ(handler.detourClientCount(), 2u);
        guidance.deregisterDetourClient(&first);
        guidance.deregisterDetourClient(nullptr);
        EXPECT_EQ(handler.detourClientCount(), 1u);
        guidance.deregisterDetourClient(&second);
        EXPECT_EQ(handler.detourClientCount(), 0u);
    });
    EXPECT_EQ(m_capture.count(5, "registerDetourClient"), 3u);
    EXPECT_EQ(m_capture.count(5, "deregisterDetourClient"), 2u);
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

// The start and every connection of the engine configure its announcements (the lane voice
// guidance switch) and hand the traffic controller its announcement setting; the voice goes to
// the speech output at the start and at each apply.
TEST_F(GuidanceControllerTest, AnnouncementsAndTheVoiceAreConfiguredAtStartConnectionAndApply) {
    // The lane switch, the two fixed parts and the level of every configuration sent so far.
    const auto configurations = [] {
        std::vector<std::vector<std::string>> all;
        for (const control::Call& c : control::calls("guidance::Guidance"))
            if (c.operation == "SetAnnouncementConfig")
                all.emplace_back(c.arguments.begin() + 1, c.arguments.begin() + 5);
        return all;
    };
    const std::vector<std::string> laneOff{"0", "1", "1", "2"};
    const std::vector<std::string> laneOn{"1", "1", "1", "2"};
    // Lane guidance is on by default.
    EXPECT_EQ(configurations(), (std::vector<std::vector<std::string>>{laneOn, laneOn}));
    const int female = static_cast<int>(navigation::GuidanceSettings::AudioTone::FEMALE);
    const int male = static_cast<int>(navigation::GuidanceSettings::AudioTone::MALE);
    onMain([&] { EXPECT_EQ(m_speech.tones, std::vector<int>{female}); });

    // A male voice and no lane announcements: the voice goes out with the apply...
    navigation::GuidanceSettings::GuidanceSettings current;
    onMain([&] { current = m_settings.values().back().guidanceSettings; });
    EXPECT_EQ(RESULT, (call<Guidance, Guidance::UpdateGuidanceSettingsRecord>(
                          *m_guidance, &Guidance::UpdateGuidanceSettings,
                          [current](Guidance::UpdateGuidanceSettingsRecord& r) {
                              r.m_Argument.guidanceSettings = current;
                              r.m_Argument.guidanceSettings.audioTone =
                                  navigation::GuidanceSettings::AudioTone::MALE;
                              r.m_Argument.guidanceSettings.trafficAnnouncements = false;
                          })));
    EXPECT_EQ(RESULT, (call<Guidance, Guidance::UpdateGuidanceExtensionSettingsRecord>(
                          *m_guidance, &Guidance::UpdateGuidanceExtensionSettings,
                          [](Guidance::UpdateGuidanceExtensionSettingsRecord& r) {
                              r.m_Argument.guidanceExtensionSettings.laneVoiceGuidanceEnabled = false;
                          })));
    onMain([&] {
        m_guidance->applySettings(0);
        EXPECT_EQ(m_speech.tones, (std::vector<int>{female, male}));
        EXPECT_EQ(m_settings.values().back().guidanceSettings.audioTone,
                  navigation::GuidanceSettings::AudioTone::MALE);
    });
    // ...the lane switch with the next start and its connection.
    std::vector<bool> announcements;
    onMain([&] {
        m_guidance->onStop(0);
        m_guidance->setTrafficAnnouncementSink([&](bool on) { announcements.push_back(on); });
    });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
    onMain([this] { m_guidance->onStart(); });
    ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 3; }));
    EXPECT_EQ(configurations(), (std::vector<std::vector<std::string>>{laneOn, laneOn, laneOff, laneOff}));
    onMain([&] {
        EXPECT_EQ(announcements, (std::vector<bool>{false, false}));
        EXPECT_EQ(m_speech.tones, (std::vector<int>{female, male, male}));
    });
}

// Without the location service the controller stays below up, however ready the others are;
// it comes up once the service is there.
// The road and intersection names, and the maneuver meta information other handlers ask for:
// without either service the controller is not up, and losing one stops it.
TEST_F(GuidanceControllerTest, TheControllerWaitsForTheLocationAndGuidanceExportServices) {
    const auto waitsFor = [this](auto* service) {
        using Service = std::remove_pointer_t<decltype(service)>;
        control::setAvailability<Service>(control::Availability::UNAVAILABLE);
        ASSERT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 7; }));
        const std::size_t listeners = control::callCount("guidance::Guidance", "addListener");
        onMain([this] { m_guidance->onStart(); });
        ASSERT_TRUE(control::waitForCall("guidance::Guidance", "addListener", listeners + 1,
                                         std::chrono::milliseconds(20000)));
        // The guidance and road book services answer their listeners on the main agent.
        onMain([] {});
        onMain([this] { EXPECT_NE(m_guidance->getOperationState(), 3); });
        control::setAvailability<Service>(control::Availability::AVAILABLE);
        EXPECT_TRUE(waitOnMain([this] { return m_guidance->getOperationState() == 3; }));
    };
    {
        SCOPED_TRACE("location");
        waitsFor(static_cast<pellium::location::Location*>(nullptr));
    }
    {
        SCOPED_TRACE("guidance export");
        waitsFor(static_cast<pellium::guidance::GuidanceExported*>(nullptr));
    }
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

// The half second counts from the controller's construction too: a host just started holds back
// a repeat asked for during guidance within it, and answers it all the same.
TEST_F(GuidanceControllerTest, ARepeatInTheFirstHalfSecondAfterConstructionIsNotSent) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    const std::size_t before = control::callCount("guidance::Guidance", "RetriggerAcousticOutput");
    // {milliseconds since construction, repeats sent since}.
    const struct {
        std::int64_t sinceMs;
        std::size_t sent;
    } steps[] = {{0, 0}, {300, 0}, {499, 0}, {500, 1}};
    const std::int64_t constructed = m_nowMs.load();
    for (const auto& step : steps) {
        m_nowMs = constructed + step.sinceMs;
        EXPECT_EQ(RESULT, (call<Guidance, Guidance::RetriggerAcousticOutputRecord>(
                              *m_guidance, &Guidance::RetriggerAcousticOutput)))
            << step.sinceMs;
        EXPECT_EQ(control::callCount("guidance::Guidance", "RetriggerAcousticOutput") - before,
                  step.sent)
            << step.sinceMs << " ms after construction";
    }
}

namespace {

template <class Record>
std::function<void(Guidance&)> withoutCall(void (Guidance::*slot)(qz::comm::InterfaceBase::Call<Record>)) {
    return [slot](Guidance& guidance) { (guidance.*slot)(qz::comm::InterfaceBase::Call<Record>()); };
}

}  // namespace

// A call without its object has nobody to answer: the operations answered at once and the
// repeat write their line and return, and the repeat asks the engine for nothing.
TEST_F(GuidanceControllerTest, AnEmptyCallIsLoggedAndLeftAlone) {
    const struct {
        const char* line;
        std::function<void(Guidance&)> invoke;
    } cases[] = {
        {"ERROR: GetVersion not implemented", withoutCall(&Guidance::GetVersion)},
        {"ERROR: RestartGuidanceToLastDestination not implemented",
         withoutCall(&Guidance::RestartGuidanceToLastDestination)},
        {"ERROR: SetSpeedLimitData not implemented", withoutCall(&Guidance::SetSpeedLimitData)},
        {"ERROR: SpeakSamplePhrase not implemented", withoutCall(&Guidance::SpeakSamplePhrase)},
        {"ERROR: SpeakPoiAlert not implemented", withoutCall(&Guidance::SpeakPoiAlert)},
        {"ERROR: UpdateSafetyGuidanceSettings not implemented",
         withoutCall(&Guidance::UpdateSafetyGuidanceSettings)},
        {"ERROR: UpdateSafetyCameraSettings not implemented",
         withoutCall(&Guidance::UpdateSafetyCameraSettings)},
        {"receive RetriggerAcousticOutput call", withoutCall(&Guidance::RetriggerAcousticOutput)},
    };
    // During guidance and well after the last repeat: a repeat with a call would be sent.
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    ASSERT_TRUE(waitOnMain([this] { return active(); }));
    m_nowMs += 600;
    const std::size_t repeats = control::callCount("guidance::Guidance", "RetriggerAcousticOutput");
    for (const auto& c : cases) {
        onMain([&] {
            const std::size_t before = m_capture.count(qz::base::log::LEVEL_DEBUG, c.line);
            answers().clear();
            c.invoke(*m_guidance);
            EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, c.line), before + 1) << c.line;
            EXPECT_TRUE(answers().empty()) << c.line;
        });
    }
    EXPECT_EQ(control::callCount("guidance::Guidance", "RetriggerAcousticOutput"), repeats);
    EXPECT_EQ(RESULT, (call<Guidance, Guidance::RetriggerAcousticOutputRecord>(
                          *m_guidance, &Guidance::RetriggerAcousticOutput)));
    EXPECT_EQ(control::callCount("guidance::Guidance", "RetriggerAcousticOutput"), repeats + 1);
}

// A start that cannot go on answers with an error and writes only the error lines of the reply
// that ended it: none when no route can be calculated, the refused mode's own line otherwise.
struct FailedStartCase {
    const char* name;
    // The engine's reply to the start's mode request; none: no route, no place to start from.
    void (pellium::guidance::Guidance::IListener::*modeReply)(pellium::Ticket);
    std::vector<std::string> errors;
};

class FailedStart : public GuidanceControllerTest, public ::testing::WithParamInterface<FailedStartCase> {};

TEST_P(FailedStart, AnswersWithAnErrorAndLogsOnlyTheReplysLine) {
    const FailedStartCase& c = GetParam();
    if (c.modeReply != nullptr) {
        calculateRoute();
        const auto reply = c.modeReply;
        control::scriptReply<pellium::guidance::Guidance>(
            "SetRouteCalculationMode",
            [reply](pellium::guidance::Guidance::IListener& listener, pellium::Ticket ticket) {
                (listener.*reply)(ticket);
            });
    }
    const std::string context = "bl.mgr.guidance.BLGuidanceController";
    const std::size_t before = m_capture.texts(qz::base::log::LEVEL_ERROR, context).size();
    const std::size_t routeChanges = m_observer.routes;
    EXPECT_EQ(ERROR, startGuidance());
    onMain([&] {
        const std::vector<std::string> errors = m_capture.texts(qz::base::log::LEVEL_ERROR, context);
        EXPECT_EQ(std::vector<std::string>(errors.begin() + static_cast<std::ptrdiff_t>(before), errors.end()),
                  c.errors);
        EXPECT_FALSE(m_guidance->getGuidedRoute());
        EXPECT_FALSE(active());
        if (c.modeReply != nullptr) {
            // The clean-up told the clients the route is gone.
            EXPECT_GT(m_observer.routes, routeChanges);
            EXPECT_FALSE(m_observer.lastRoute);
        }
    });
    EXPECT_EQ(control::callCount("guidance::Guidance", "StartGuidance"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Guidance, FailedStart,
    ::testing::Values(
        FailedStartCase{"NoRouteNoPlace", nullptr, {}},
        FailedStartCase{"ModeError", &pellium::guidance::Guidance::IListener::onSetRouteCalculationModeError,
                        {"onSetRouteCalculationModeError"}},
        FailedStartCase{"ModeNotProcessed",
                        &pellium::guidance::Guidance::IListener::onSetRouteCalculationModeNotProcessed,
                        {"onSetRouteCalculationModeNotProcessed"}}),
    [](const ::testing::TestParamInfo<FailedStartCase>& info) { return std::string(info.param.name); });

// Every clean-up tells the clients that no route is guided, also a stop with none to let go of.
TEST_F(GuidanceControllerTest, AStopWithoutGuidanceTellsTheClientsNoRouteIsGuided) {
    onMain([this] {
        m_observer.lastRoute = m_route->getCurrentRoute();
        const std::size_t before = m_observer.routes;
        m_guidance->onStop(0);
        EXPECT_EQ(m_observer.routes, before + 1);
        EXPECT_FALSE(m_observer.lastRoute);
    });
}

// A stop that keeps the route: once the engine guides it no more, the maneuver data lets go of
// its road book, while the guided route and its own road-book subscription stay.
TEST_F(GuidanceControllerTest, AStopThatKeepsTheRouteEndsTheManeuverDataRoadBook) {
    calculateRoute();
    ASSERT_EQ(RESULT, startGuidance());
    std::uint32_t maneuvers = 0;
    std::uint32_t own = 0;
    ASSERT_TRUE(waitOnMain([&] {
        maneuvers = m_guidance->maneuverRoadBookHandle();
        own = m_guidance->roadBookSubscriptionHandle();
        return active() && maneuvers != 0 && own != 0;
    }));
    const auto unsubscribed = [](std::uint32_t handle) {
        std::size_t n = 0;
        for (const auto& c : control::calls("roadbook::Roadbook"))
            if (c.operation == "Unsubscribe" && !c.arguments.empty() && c.arguments[0] == std::to_string(handle)) ++n;
        return n;
    };
    ASSERT_EQ(unsubscribed(maneuvers), 0u);
    EXPECT_EQ(RESULT, (call<Guidance, Guidance::StopGuidanceNoCancelRouteRecord>(
                          *m_guidance, &Guidance::StopGuidanceNoCancelRoute)));
    ASSERT_TRUE(waitOnMain([this] { return !active(); }));
    onMain([&] {
        EXPECT_EQ(m_guidance->maneuverRoadBookHandle(), 0u);
        EXPECT_TRUE(m_guidance->getGuidedRoute());
        EXPECT_EQ(m_guidance->roadBookSubscriptionHandle(), own);
    });
    EXPECT_EQ(unsubscribed(maneuvers), 1u);
    EXPECT_EQ(unsubscribed(own), 0u);
}

// The next maneuver's lines, the lane conversion's among them, are the controller's: they go to
// its own context, whose mask the log configuration sets by that name.
TEST_F(GuidanceControllerTest, TheNextManeuversLinesAreWrittenOnTheControllersContext) {
    bl::mgr::guidance::ManeuverStorage turn;
    turn.m_Maneuver.roadNameAfter = "Main St";
    turn.m_Maneuver.details.push_back({2, 131, 0});
    pellium::guidance::LaneRecord lane;
    lane.kind = 1;
    lane.recommendation = 3;
    lane.directions = {{6, 3}};
    turn.m_ManeuverMetaInfo.m_Details.LaneRecommendation = {{lane}};
    bl::mgr::guidance::ManeuverStorage laneless = turn;
    laneless.m_ManeuverMetaInfo.m_Details.LaneRecommendation.clear();
    onMain([&] {
        m_guidance->onNextManeuver(turn);
        m_guidance->onNextManeuver(laneless);
    });
    const std::string texts[] = {
        "result.m_waypointIndex: 0",
        "maneuverHandle[-1]: maneuverType:MT_TURN, Direction:RIGHT, (Symbol:TURN_RIGHT)maneuverType: 0",
        "GuidanceLaneInfo:Maneuver Point Lane:lane[0]:LR_BEST_RECOMMENDED,best recommended lane: LD_AHEAD,"
        "lane directions: LD_AHEAD,",
        "Current Lane Index: 0, lane status: 3, lane combined FollowingLane Direction: 1, "
        "lane guided FollowingLane Direction: 1, is HOV lane: 0, lane Occupancy: 0",
        "convertLaneInfos: maneuverMetaInfo LaneRecommendation empty!",
    };
    const std::vector<qztest::LogLine> lines = m_capture.lines();
    for (const std::string& text : texts) {
        std::vector<std::pair<std::string, int>> written;
        for (const qztest::LogLine& line : lines)
            if (line.m_Text == text) written.emplace_back(line.m_Context, line.m_Level);
        ASSERT_FALSE(written.empty()) << text;
        for (const auto& w : written) {
            EXPECT_EQ(w.first, "bl.mgr.guidance.BLGuidanceController") << text;
            EXPECT_EQ(w.second, qz::base::log::LEVEL_DEBUG) << text;
        }
    }
}

const bl::mgr::common::BLLogContext kPanelLog("NextManeuverInfosTest");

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
        // The panel names the intersection of the meta information, never the record's.
        maneuver.intersectionName = "record's own";
        maneuver.details.push_back({c.type, c.direction, c.exit});
        maneuver.secondDirection = c.secondDirection;
        bl::mgr::guidance::SimpleManeuverMetaInfo meta;
        meta.m_ManeuverType = c.type;
        meta.m_IntersectionName = c.intersection;
        meta.m_Details.details = c.groups;
        const auto info = BLGuidanceController::nextManeuverInfos(kPanelLog, maneuver, 150, 12, kNow + 12, 2,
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
    // The text without a road follows the meta information's type and intersection, with or
    // without details, whatever type the first detail has.
    struct TextCase {
        bool withDetail;
        std::int32_t detailType, metaType;
        std::string street;
        GuidanceInfos::ManeuverType maneuverType;
    };
    const TextCase texts[] = {
        {false, 0, 17, "waypoint Corner", GuidanceInfos::ManeuverType::MT_INVALID},
        {false, 0, 2, "Corner", GuidanceInfos::ManeuverType::MT_INVALID},
        {true, 2, 17, "waypoint Corner", GuidanceInfos::ManeuverType::MT_INVALID},
        {true, 17, 2, "Corner", GuidanceInfos::ManeuverType::MT_WAYPOINT},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE("detail " + std::to_string(c.detailType) + " meta " + std::to_string(c.metaType));
        Maneuver maneuver;
        maneuver.intersectionName = "record's own";
        if (c.withDetail) maneuver.details.push_back({c.detailType, 0, 0});
        bl::mgr::guidance::SimpleManeuverMetaInfo meta;
        meta.m_ManeuverType = c.metaType;
        meta.m_IntersectionName = "Corner";
        const auto info = BLGuidanceController::nextManeuverInfos(kPanelLog, maneuver, 0, 0, 0, 0,
                                                                  BLGuidanceController::ENGLISH_US, meta);
        EXPECT_EQ(info.turnToStreets, c.street);
        EXPECT_EQ(info.nextManeuverSymbolInfo.maneuverType, c.maneuverType);
        if (!c.withDetail) {
            EXPECT_EQ(info.nextManeuverSymbolInfo.symbolIndex, S::NO_SYMBOL);
        }
    }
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
        maneuver.details.push_back({17, 0, 0});
        bl::mgr::guidance::SimpleManeuverMetaInfo meta;
        meta.m_ManeuverType = 17;
        meta.m_IntersectionName = "Depot";
        const auto info = BLGuidanceController::nextManeuverInfos(kPanelLog, maneuver, 0, 0, 0, 0, c.language, meta);
        EXPECT_EQ(info.turnToStreets, c.street) << c.language;
    }
}

}  // namespace
