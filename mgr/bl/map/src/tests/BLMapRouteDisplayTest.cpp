// The map controller's routes, avoid areas and blocking lines through the route controller, and
// the details of picked traffic messages, parkings and waypoints.

#include "MapControllerTestSupport.h"
#include "routetest/FakeRouteController.h"

#include <gtest/gtest.h>

using namespace maptest;

namespace {

// Alternatives by index for HighlightRoute; everything else refused.
class FakeRouteController : public routetest::FakeRouteController {
public:
    // A copy of `calculated` goes out, and the answer is 1 once it has a waypoint and 0 while it
    // has none. Tests play an adopted route by calling insertWaypoint on the member; after clear()
    // the answer drops to 0, which is how the waypoint test gets its empty pick at the end.
    int getCalculatedRoute(bl::mgr::common::BLRoute& route) override {
        route = calculated;
        return calculated.getNumberOfWaypoints() > 0 ? 1 : 0;
    }
    // The kind is only noted and the answer is true whatever it is, so the requested kinds can be
    // compared in call order. The routes themselves come from `alternatives`, which a test fills
    // by hand.
    bool calculateAlternativeRoutes(std::int32_t kind) override {
        kinds.push_back(kind);
        return true;
    }
    // Looked up with find() and not operator[], because operator[] would insert an empty entry for
    // an unknown index. activateHighlightedRoute would then count that index as present and accept
    // it. An unknown index gives a null pointer here.
    bl::mgr::route::IRouteCtrlClient::RouteContainerPtr getAlternativeRoute(std::uint32_t index) override {
        const auto it = alternatives.find(index);
        return it == alternatives.end() ? nullptr : it->second;
    }
    // The index is noted before the answer is worked out, so refused attempts show in `activated`
    // too. With an entry at index 1 alone, selecting 0, 4 and 1 records all three but answers true
    // just for the last.
    bool activateHighlightedRoute(std::uint32_t index) override {
        activated.push_back(index);
        return alternatives.count(index) != 0;
    }
    void setHighlightedRouteIndex(std::uint32_t index) override { highlighted.push_back(index); }
    void resetHighlightedRouteIndex() override { ++resets; }
    // One list is appended per call, so back() is what the routes were last told and an empty
    // outer vector means they were not told at all. The avoid-area tests rely on both readings.
    void onSetAvoidAreaInfoFromMap(const std::vector<std::uint32_t>& ids) override {
        mapBlockages.push_back(ids);
    }

    // Keyed by index so that a test can leave gaps: an entry at 1 without one at 0 lets the same
    // fake answer both a known and an unknown index.
    std::map<std::uint32_t, bl::mgr::route::IRouteCtrlClient::RouteContainerPtr> alternatives;
    std::vector<std::int32_t> kinds;
    std::vector<std::uint32_t> highlighted, activated;
    int resets = 0;
    // The adopted route's waypoints.
    bl::mgr::common::BLRoute calculated;
    // Each list of the map's avoid-area blockages handed over.
    std::vector<std::vector<std::uint32_t>> mapBlockages;
};

// The handle is what identifies the route in the recorded requests: makeRoute(1, 1) later reads as
// "DisplayRouteEx 1 0" and "routes=1". Type 1 serves as the normal route in these tests and type 2
// as an alternative. The result is a shared pointer, so a test can also check who still holds it
// through use_count().
std::shared_ptr<bl::mgr::common::BLRouteContainer> makeRoute(std::uint8_t handle, std::int32_t type) {
    auto route = std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, handle);
    route->routeType = type;
    return route;
}

}  // namespace

// Adds the fake route controller and a reader for route requests to the map fixture. Tests that
// need it pass the address of m_routes to setRouteController, so entries added to `alternatives`
// or waypoints added to `calculated` afterwards are seen by the controller's next call.
class MapRouteDisplayTest : public MapControllerTest {
protected:
    // The main view's route requests since the last look, as "Op args..." lines.
    std::vector<std::string> mainRouteRequests() {
        // The three operations are kept in the order they were sent, so a test comparing the whole
        // vector also checks that a hide comes before the draw that replaces it and that the fit
        // comes last.
        std::vector<std::string> lines;
        std::string session, instance;
        // The handles are read on the main thread and turned into text, because the recorded
        // arguments they are compared with are strings.
        onMain([&] {
            session = std::to_string(main().sessionHandle());
            instance = std::to_string(main().instanceHandle());
        });
        for (const control::Call& c : control::calls("mapviewer::MapViewerControl")) {
            // Several views can send the same operation, so a call counts only if it is newer than
            // the mark and its first two arguments are the main view's session and instance. The
            // size test comes before the two index accesses and guards them.
            if (c.sequence <= since() || c.arguments.size() < 2 || c.arguments[0] != session ||
                c.arguments[1] != instance)
                continue;
            if (c.operation != "DisplayRouteEx" && c.operation != "HideRoute" &&
                c.operation != "FitMapViewToContent")
                continue;
            // A DisplayRouteEx call with the arguments session, instance, 1, 0, token becomes
            // "DisplayRouteEx 1 0": the loop starts at index 2 and, by testing i + 1 against the
            // size, stops before the last argument. The dropped values differ from run to run and
            // could not be written into an expectation.
            std::string line = c.operation;
            // Without the handles and the caller token.
            for (std::size_t i = 2; i + 1 < c.arguments.size(); ++i) line += " " + c.arguments[i];
            lines.push_back(line);
        }
        // Moves the mark forward, so the next look starts with requests made after this one.
        // Without it each step of a test would have to repeat the requests of all steps before it.
        forgetRequests();
        return lines;
    }
    FakeRouteController m_routes;
};

// Drives one view through a fixed sequence and compares the exact requests after each step. The
// steps share the view, so an expectation holds only in its place: the guided route set in step
// two, for example, is what reappears when the camera goes back to following the car.
TEST_F(MapRouteDisplayTest, RoutesAreDrawnHiddenAndFittedByCameraModeAndSource) {
    bringUp();
    onMain([this] { m_controller->setRouteController(&m_routes); });
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
    forgetRequests();
    // Two normal routes are needed because a new normal route takes the place of the one
    // displayed, while the alternative is added next to it. The guided route is remembered
    // separately and outlives that replacement.
    const auto first = makeRoute(1, 1), second = makeRoute(2, 1), alternative = makeRoute(3, 2);
    // Marker 1 is one of the two values that draw an alternative without bringing the highlighted
    // route to the front, so a single DisplayRouteEx is expected for it. Criterion 1 shows up as
    // style 4 in "DisplayRouteEx 3 4".
    alternative->setPosition = 1;
    alternative->routeCriterion = 1;
    // The overview rectangle, no positions, flags 0 and 1, the routes, no elements.
    auto fit = [](const char* routes) {
        return std::string("FitMapViewToContent 484,0,1747,584 0 0 1 routes=") + routes + " 0";
    };
    // The expectation is compared as a whole, so an empty list states that the step sends none of
    // the three route operations. `act` returns void, which the ASSERT macros inside the lambdas
    // require.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    // The displayed set goes {} , {1}, {1}, {2}, {2,3}, {2,3}, {2}, {}, {1}, {}. Removing route 2
    // sends no fit because nothing is left to frame. Returning to the car draws route 1 again,
    // since it is still the guided one although the overview had replaced it by route 2.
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
             // Here everything on the screen is taken down first, the normal route included, and
             // then the normal route is drawn afresh. That is why HideRoute 2 and DisplayRouteEx 2
             // 0 both appear although route 2 is visible before and after.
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
        // A failing ASSERT inside `act` leaves just that lambda. The comparison below still runs,
        // as do the later steps, so one early failure can bring several reports with it; the trace
        // text names the step each belongs to.
        step.act();
        EXPECT_EQ(mainRouteRequests(), step.expected);
    }
}

// An alternative whose marker is neither 0 nor 1 brings the highlighted route to the front when
// it is drawn; once on the screen, later updates leave the highlight alone.
TEST_F(MapRouteDisplayTest, OnlyANewlyDrawnAlternativeRedrawsTheHighlightedRoute) {
    bringUp();
    onMain([this] { m_controller->setRouteController(&m_routes); });
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::ROUTE_OVERVIEW), RESULT);
    // Builds a type 2 route with its marker and criterion. The marker decides whether drawing it
    // also redraws the highlighted route, and the criterion decides the style; keeping them as
    // separate parameters lets the steps vary one without the other.
    auto alternative = [](std::uint8_t handle, std::int32_t marker, std::int32_t criterion) {
        auto route = makeRoute(handle, 2);
        route->setPosition = marker;
        route->routeCriterion = criterion;
        return route;
    };
    const auto normal = makeRoute(1, 1);
    // These two have markers other than 0 and 1, so drawing them triggers the redraw of the
    // highlighted route.
    const auto second = alternative(3, 2, 1), third = alternative(4, 3, 2);
    // The counterparts without a redraw. Route 6 has the same criterion 1 as route 3 but marker 0,
    // and is expected in style 0 instead of 4, so marker 0 also leaves the criterion out of the
    // style.
    const auto plain = alternative(5, 1, 3), unmarked = alternative(6, 0, 1);
    // The highlighted index is 0 until the HMI chooses another.
    m_routes.alternatives[0] = second;
    forgetRequests();
    auto fit = [](const char* routes) {
        return std::string("FitMapViewToContent 484,0,1747,584 0 0 1 routes=") + routes + " 0";
    };
    // Route 3 is itself the highlighted one, so its first drawing sends "DisplayRouteEx 3 4"
    // twice: once as the new alternative and once as the highlight on top. Route 4 is then drawn
    // in style 2 and route 3 again over it. In the last step route 4 is already on the screen, so
    // marker 3 no longer has an effect and just the fit remains.
    const struct {
        const char* what;
        std::shared_ptr<bl::mgr::common::BLRouteContainer> route;
        std::vector<std::string> expected;
    } steps[] = {
        {"a normal route", normal, {"DisplayRouteEx 1 0", fit("1")}},
        {"an alternative of marker 2, then the highlighted route over it", second,
         {"DisplayRouteEx 3 4", "DisplayRouteEx 3 4", fit("1,3")}},
        {"an alternative of marker 3: the one already drawn is not highlighted again", third,
         {"DisplayRouteEx 4 2", "DisplayRouteEx 3 4", fit("1,3,4")}},
        {"marker 1 draws without a highlight", plain, {"DisplayRouteEx 5 3", fit("1,3,4,5")}},
        {"marker 0 likewise", unmarked, {"DisplayRouteEx 6 0", fit("1,3,4,5,6")}},
        {"an update with every route on the screen only frames them", third, {fit("1,3,4,5,6")}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // All steps go through the same entry point, so the differences in the expected requests
        // come from the route's type, marker and criterion and from what is already displayed.
        onMain([&] { m_controller->newRouteAvailable(step.route); });
        EXPECT_EQ(mainRouteRequests(), step.expected);
    }
}

// Follows the highlighted index from the HMI calls to the route controller and back to the view.
// The fake has one alternative, at index 1, so indexes 0 and 4 exercise the refusals, and its call
// records show which index each request carried.
TEST_F(MapRouteDisplayTest, OverviewsAndHighlightsGoThroughTheRouteController) {
    bringUp();
    onMain([this] { m_controller->setRouteController(&m_routes); });
    m_routes.alternatives[1] = makeRoute(7, 2);
    forgetRequests();
    // Alternatives asked for by kind; another view's id is refused.
    auto overview = [this](ViewId view, MapInfos::MoreRouteTypesValue kind) {
        // The lambda copies `view` and `kind`, so the record is filled with the values of this one
        // call. SECONDARY is expected to be refused before any alternatives are calculated.
        return call<Map::ShowRouteOverviewRecord>(&Map::ShowRouteOverview, [=](auto& r) {
            r.m_Argument.mapViewId = view;
            r.m_Argument.showAlternatives = MapInfos::ShowAlternatives::ALL;
            r.m_Argument.moreRouteTypesValue = kind;
        });
    };
    EXPECT_EQ(overview(ViewId::PRIMARY, MapInfos::MoreRouteTypesValue::MULTIPLE), RESULT);
    EXPECT_EQ(overview(ViewId::PRIMARY, MapInfos::MoreRouteTypesValue::ALTERNATIVE), RESULT);
    EXPECT_EQ(overview(ViewId::SECONDARY, MapInfos::MoreRouteTypesValue::ALTERNATIVE), ERROR);
    // Starts at 0, which differs from the expected 2, so the check cannot pass on the initial
    // value. The mode is read after the refused request for the other view and so also shows that
    // the refusal left it alone.
    std::int32_t mode = 0;
    onMain([&] { mode = main().currentMapViewMode(); });
    EXPECT_EQ(mode, 2);
    // MULTIPLE arrives as kind 0 and ALTERNATIVE as kind 1. The third overview adds no entry
    // because its view was refused.
    EXPECT_EQ(m_routes.kinds, (std::vector<std::int32_t>{0, 1}));

    // Before any highlight the first route of the set is the one selected.
    auto select = [this](ViewId view) {
        return call<Map::SelectHighlightedRouteRecord>(&Map::SelectHighlightedRoute,
                                                       [=](auto& r) { r.m_Argument.mapViewId = view; });
    };
    // The controller asks to activate index 0, which the fake does not have, and passes the
    // refusal on as ERROR. The attempt is still recorded and appears as the leading 0 in the
    // `activated` check further down.
    EXPECT_EQ(select(ViewId::PRIMARY), ERROR);

    // A highlighted alternative is drawn again each time; an unknown index draws nothing.
    for (std::uint32_t index : {1u, 1u, 4u}) {
        ASSERT_EQ(call<Map::HighlightRouteRecord>(&Map::HighlightRoute, [=](auto& r) {
                      r.m_Argument.mapViewId = ViewId::PRIMARY;
                      r.m_Argument.routeIndex = index;
                  }),
                  RESULT);
    }
    // Three highlight calls give two drawings: index 1 is drawn both times although route 7 is
    // already displayed, and index 4 finds no route. All three calls answer RESULT, so an unknown
    // index is not reported to the HMI at this point.
    EXPECT_EQ(mainRouteRequests(), (std::vector<std::string>{"DisplayRouteEx 7 0", "DisplayRouteEx 7 0"}));
    std::vector<std::uint8_t> displayed;
    onMain([&] { displayed = main().displayedRouteHandles(); });
    // Drawing route 7 a second time must not enter it twice in the set of displayed handles.
    EXPECT_EQ(displayed, (std::vector<std::uint8_t>{7}));
    // The index goes to the route controller even when no alternative exists for it, so 4 is the
    // highlighted index from here on. The next selection therefore fails on 4 and does not fall
    // back to 1.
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
    // 0 comes from the selection before any highlight, 4 from the one after the unknown index, and
    // 1 from the selection naming view THREE. That last one adopts the same highlight, which
    // belongs to the controller and not to a view.
    EXPECT_EQ(m_routes.activated, (std::vector<std::uint32_t>{0, 4, 1}));
    // The overview without alternatives gives up the highlight.
    ASSERT_EQ(call<Map::ShowRouteOverviewRecord>(&Map::ShowRouteOverview, [](auto& r) {
                  r.m_Argument.mapViewId = ViewId::PRIMARY;
                  r.m_Argument.showAlternatives = MapInfos::ShowAlternatives::NONE;
              }),
              RESULT);
    // Exactly one reset in the whole test: the two accepted overviews with ALL kept the highlight,
    // and the one with NONE gave it up.
    EXPECT_EQ(m_routes.resets, 1);
}

// Checks the whole way of a route avoid area: options to style, style to polygon type, edge length
// and centre to four corners, and the removal of the squares by their ids. One area lies at the
// equator and one at 60 degrees north, because the conversion from metres to degrees of longitude
// depends on the latitude.
TEST_F(MapRouteDisplayTest, TheRouteControllersAvoidAreasAreDrawnAsSquaresAndRemoved) {
    bringUp();
    forgetRequests();
    using Info = bl::mgr::route::LocalRouteSettings::AvoidAreaInfo;
    Info denying;
    denying.avoidAreaEdgeLength = 1000;
    denying.avoidAreaOptions = 0;  // NONE: freeways avoided too
    denying.centerGeoCoordinate.latitude = 0.0;
    denying.centerGeoCoordinate.longitude = 10.0;
    // Copied from `denying`, so edge length and longitude are the same and a difference in the
    // results must come from the options or the latitude.
    Info allowing = denying;
    allowing.avoidAreaOptions = 1;  // USE_MOTORWAYS
    allowing.centerGeoCoordinate.latitude = 60.0;
    // The capture keeps earlier lines as well, so the position is remembered and the scan below
    // starts there. Otherwise lines logged during bring-up could end up in the comparison.
    const std::size_t before = m_capture.lines().size();
    onMain([&] { m_controller->showAvoidAreas({denying, allowing}); });
    // Each area's style from its options, then the polygon type from the style.
    std::vector<std::string> chosen;
    const auto lines = m_capture.lines();
    for (std::size_t i = before; i < lines.size(); ++i) {
        const std::string& text = lines[i].m_Text;
        // The context is part of the filter because every view draws the areas and would log the
        // same texts; with just the main broker's lines each area contributes four entries.
        if (lines[i].m_Context == BLMapController::MAIN_BROKER &&
            lines[i].m_Level == qz::base::log::LEVEL_DEBUG &&
            (text == "convertOperationToPreviewStyle" || text == "selectPolygonType" ||
             text.rfind("type = ", 0) == 0))
            chosen.push_back(text);
    }
    // Options 0 lead to style 1 and polygon type 1, options 1 to style 0 and polygon type 3. Both
    // values are logged as "type = ", so the function name before each one tells which of the two
    // it is.
    EXPECT_EQ(chosen, (std::vector<std::string>{"convertOperationToPreviewStyle", "type = 1",
                                                "selectPolygonType", "type = 1",
                                                "convertOperationToPreviewStyle", "type = 0",
                                                "selectPolygonType", "type = 3"}));
    const auto polygons = requests("CreatePolygon");
    // Every view draws both; the main view's two come first.
    ASSERT_GE(polygons.size(), 2u);
    const std::vector<std::string>& square = polygons[0];
    // Handles, id, layer, type, options, four corners, token.
    ASSERT_EQ(square.size(), 11u);
    // With two handles, id, layer, type and options in front, the corners are at indexes 6 to 9
    // and the token is at 10. The index arithmetic in the rest of the test depends on that layout.
    EXPECT_EQ(square[2], "1001000000000001");
    EXPECT_EQ(square[4], "1");  // type 1 keeps freeways out
    EXPECT_EQ(polygons[1][4], "3");
    // Each square is its own token.
    EXPECT_NE(square[10], "null");
    EXPECT_NE(polygons[1][10], "null");
    EXPECT_NE(square[10], polygons[1][10]);
    // 500 m each side at the equator: top-left, top-right, bottom-right, bottom-left.
    auto corner = [](const std::string& text, double& lat, double& lon) {
        // When the text does not have the form "number,number", sscanf leaves the outputs as they
        // were. The callers start them at 0, which is outside the tolerance of the expected
        // corners, so a malformed argument makes the comparison fail.
        std::sscanf(text.c_str(), "%lf,%lf", &lat, &lon);
    };
    // One degree of latitude is about 111 km, so half of the 1000 m edge is 500 / 111000, about
    // 0.0045 degrees. At the equator the same number holds for longitude around 10.0. The
    // tolerance of 1e-4 degrees is about 11 m.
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
    // A degree of longitude shrinks with the cosine of the latitude, and cos 60° is 0.5. An edge
    // of equal length in metres thus spans twice as many degrees from west to east as from south
    // to north.
    EXPECT_NEAR((east - west) / (top - bottom), 2.0, 0.01);

    // Shown again, the old squares go first; hidden, they all go.
    forgetRequests();
    // Showing a new list replaces the previous one: both main-view squares go in a single
    // DestroyElements request with two ids between the handles and the token, which makes five
    // arguments.
    onMain([&] { m_controller->showAvoidAreas({allowing}); });
    ASSERT_FALSE(requests("DestroyElements").empty());
    // Handles, the main view's two squares, token.
    EXPECT_EQ(requests("DestroyElements")[0].size(), 5u);
    forgetRequests();
    onMain([&] { m_controller->hideAvoidAreas(); });
    // Set to 1 so that the 0 expected below can only come from the view.
    std::size_t count = 1;
    onMain([&] { count = main().routeAvoidAreaCount(); });
    EXPECT_EQ(count, 0u);
    ASSERT_FALSE(requests("DestroyElements").empty());
    // Two handles, one square and the token: the second call had shown one area, so a single id is
    // left to remove. Five arguments here would mean that an id already destroyed had been kept.
    EXPECT_EQ(requests("DestroyElements")[0].size(), 4u);
}

TEST_F(MapRouteDisplayTest, TheOverviewFramesTheRoutesInTheConfiguredRectangle) {
    qz::base::config::Configuration::loadString(
        "[IVI]\nroute_overview_lux = 40\nroute_overview_luy = 20.7\nroute_overview_rbx = 760\n"
        "route_overview_rby = 460\n");
    bringUp();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::ROUTE_OVERVIEW), RESULT);
    forgetRequests();
    // As other controllers reach the map.
    bl::mgr::map::IBLMapController& services = *m_controller;
    // The route is passed as a temporary, so the view has to hold the shared pointer itself for as
    // long as the route is displayed. The configured 20.7 appears as 20 in the request: the
    // fraction is cut off, since rounding would give 21.
    onMain([&] { services.displayRoute(makeRoute(5, 1)); });
    EXPECT_EQ(mainRouteRequests(),
              (std::vector<std::string>{"DisplayRouteEx 5 0",
                                        "FitMapViewToContent 40,20,760,460 0 0 1 routes=5 0"}));
    // Hidden for another controller; an empty route never reaches the engine.
    onMain([&] {
        services.hideRoutes();
        services.displayRoute(nullptr);
    });
    EXPECT_EQ(mainRouteRequests(), (std::vector<std::string>{"HideRoute 5"}));
}

// Switches the line on and off and compares four places after each call: the request to the
// engine, the view's own settings, the published record and the controller's stored settings. A
// change that reaches some of them alone would leave the HMI and the map in disagreement.
TEST_F(MapRouteDisplayTest, TheDirectionLineIsSwitchedInTheViewAndInTheSettings) {
    bringUp();
    Probe<Map::MapSettingsChangedRecord> settings;
    // Signed in before the loop so that the probe receives the publications of both rounds; back()
    // is then the value of the round being checked.
    signIn<Map::MapSettingsChangedRecord, void>(&Map::signInMapSettingsChanged, settings);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        forgetRequests();
        ASSERT_EQ(call<Map::EnableDirectionLineRecord>(&Map::EnableDirectionLine, [on](auto& r) {
                      r.m_Argument.MapViewId = ViewId::PRIMARY;
                      r.m_Argument.IsEnable = on;
                  }),
                  RESULT);
        // One list request is expected per switch although three settings are compared below, so
        // they travel together. requests() is not limited to the main view here, so the count also
        // shows that no other view sends one.
        EXPECT_EQ(requests("SetMapViewSettingList").size(), 1u);
        onMain([&] {
            // Settings 4120 and 4122 follow the switch while 4121 is 0 in both directions.
            // Checking 4121 in the "on" round catches a change that sets all three alike.
            EXPECT_EQ(main().mapSetting(4120), on ? 1 : 0);
            EXPECT_EQ(main().mapSetting(4121), 0);
            EXPECT_EQ(main().mapSetting(4122), on ? 1 : 0);
            ASSERT_FALSE(settings.values().empty());
            EXPECT_EQ(settings.values().back().mapSettings.isDirectionLineEnabled, on);
            EXPECT_EQ(m_controller->settings().mapSettings.isDirectionLineEnabled, on);
        });
    }
}

// Follows the id of the one line the view holds. Creating and destroying are asynchronous, so the
// id changes when the engine has answered and not when the request is sent; each step waits for
// the answers before it looks at the id.
TEST_F(MapRouteDisplayTest, ABlockingLineReplacesTheLastOneAndGoesWhenTheEngineAnswers) {
    bringUp();
    forgetRequests();
    auto held = [this] {
        std::string id;
        onMain([&] {
            // The id is a sequence of bytes stored with the lowest first, so it is walked
            // backwards to get the usual reading order. The bytes 01 00 00 00 00 00 02 10 come out
            // as "1002000000000001", the form in which the request arguments show it.
            for (auto it = main().blockingLineElementId().rbegin();
                 it != main().blockingLineElementId().rend(); ++it) {
                // Two hexadecimal digits and the terminating zero.
                char byte[3];
                std::snprintf(byte, sizeof byte, "%02x", *it);
                id += byte;
            }
        });
        return id;
    };
    // Waits until no create or destroy request is without an answer. Reading the id or counting
    // requests before that could catch the state between two replies, for example with the old
    // line still held.
    auto settled = [this] {
        return waitOnMain([this] { return main().pendingBlockingTokens() == 0; });
    };
    // Nothing to draw, nothing to destroy: no engine request.
    onMain([&] {
        // An empty outer list has no first entry and ends without a request. That is a different
        // case from {{}} further down, a list whose one entry is an empty location: that one goes
        // to the engine and is refused.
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
    // The location bytes 0a and 0b arrive as "0a0b"; the second entry, 0c, does not take part.
    EXPECT_EQ(requests("CreateElementFromLocationId")[0][3], "0a0b");

    // The second line asks the first to go, then is held once the engine made it.
    forgetRequests();
    onMain([&] { m_controller->createBlockingElementFromLocationId({{0x0d}}); });
    ASSERT_TRUE(settled());
    ASSERT_EQ(requests("DestroyElements").size(), 1u);
    // The request names the id of the first line, and the id held afterwards ends in 2. Both
    // operations were pending at the same time, so settled() had to wait for two answers here.
    EXPECT_EQ(requests("DestroyElements")[0][2], "1002000000000001");
    EXPECT_EQ(held(), "1002000000000002");

    // A line the engine refuses leaves the last one held, to be destroyed later.
    onMain([&] { m_controller->createBlockingElementFromLocationId({{}}); });
    // Creation failed, so there is no new id to store. Were the held id cleared at this point,
    // destroyBlockingLine below would have nothing to name in its request.
    ASSERT_TRUE(settled());
    EXPECT_EQ(held(), "1002000000000002");

    forgetRequests();
    onMain([&] { m_controller->destroyBlockingLine(); });
    ASSERT_TRUE(settled());
    ASSERT_EQ(requests("DestroyElements").size(), 1u);
    EXPECT_EQ(requests("DestroyElements")[0][2], "1002000000000002");
    // Once the destroy request is answered the id is empty, so a further destroy would find
    // nothing to remove, as at the start of the test.
    EXPECT_EQ(held(), "");

    // Replies whose tickets this view never gave out are traced and change nothing.
    onMain([&] { m_controller->createBlockingElementFromLocationId({{0x0e}}); });
    ASSERT_TRUE(settled());
    // Kept for comparison: after the unknown replies the view must hold exactly this line.
    const std::string line = held();
    qztest::LogCapture log;
    // Its address is a ticket value that no request of the view can have used, since the variable
    // lives on this test's stack.
    int foreign = 0;
    onMain([&] {
        main().onCreateElementFromLocationId(&foreign);
        main().onCreateElementFromLocationIdError(&foreign);
        main().onCreateElementFromLocationIdNotProcessed(&foreign);
        main().onDestroyElements(&foreign);
    });
    // Four handlers, success, error, not processed and destroyed, with one line each. A handler
    // that acted on the ticket without looking it up would either miss its line or change the held
    // id.
    EXPECT_EQ(log.count(qz::base::log::LEVEL_DEBUG, "CallBaseTicket unknown"), 4u);
    EXPECT_EQ(held(), line);
}

TEST_F(MapRouteDisplayTest, ABlockingLineGoesToTheEngineEvenBeforeTheViewExists) {
    // No session, so the main view never gets its instance.
    control::setAvailability<pellium::mapviewer::Session>(control::Availability::UNAVAILABLE);
    bringUp(false);
    forgetRequests();
    onMain([&] {
        // Checked inside the same task that sends the request, so the handle is known to be 0 at
        // the moment the line is asked for.
        EXPECT_EQ(main().instanceHandle(), 0u);
        m_controller->createBlockingElementFromLocationId({{0x0a}});
    });
    // The engine hears of it with the handles as they are, refuses it, and nothing is held.
    ASSERT_TRUE(waitOnMain([this] { return main().pendingBlockingTokens() == 0; }));
    const auto created = requests("CreateElementFromLocationId");
    ASSERT_EQ(created.size(), 1u);
    // Argument 1 is the instance, and "0" shows that the request went out with the handle the view
    // had. The request is neither held back nor dropped for the missing instance.
    EXPECT_EQ(created[0][1], "0");
    onMain([&] { EXPECT_TRUE(main().blockingLineElementId().empty()); });
}

TEST_F(MapRouteDisplayTest, AStoppedViewLetsGoOfItsRoutes) {
    bringUp();
    ASSERT_EQ(showMain(MapInfos::MapCameraMode::ROUTE_OVERVIEW), RESULT);
    const auto route = makeRoute(9, 1);
    // The route is handed over twice, as an available and as the guided route, so the view has two
    // separate reasons to keep the shared pointer. Both have to be let go when it stops.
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
    // The local variable is the single owner left. The lambdas capture it by reference and add
    // nothing to the count, so a value above 1 would mean that a list or member still keeps the
    // route alive.
    EXPECT_EQ(route.use_count(), 1);
}

// The driver's own avoid areas: the HMI's overlay becomes a square around the converted
// centre, blocked for routes, drawn and stored; edited, hidden, shown and deleted.
class MapAvoidAreaTest : public MapRouteDisplayTest {
protected:
    // The base fixture is set up first, then the blocking service is made available and the area
    // ids are reset. The reset is a static call, so the counter does not belong to one controller;
    // without it an earlier test in the same process would shift the ids 1 and 1118481 that are
    // expected here.
    void SetUp() override {
        MapRouteDisplayTest::SetUp();
        control::setAvailability<pellium::blocking::Blocking>(control::Availability::AVAILABLE);
        bl::mgr::map::BLMapAvoidAreas::resetIds();
    }
    // Puts the main view on the screen in car mode with the fake route controller attached, and
    // clears the requests so that the counts in the tests start at zero.
    void bringUpShown() {
        bringUp();
        onMain([this] { m_controller->setRouteController(&m_routes); });
        ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
        forgetRequests();
    }
    // Sends the call and returns its record without waiting; answer() waits for the outcome, and
    // m_Result is to be read after that. Both points lie at height 100, so the edge in pixels is
    // `to` minus `from`.
    Map::AddAvoidAreaRecord* add(const std::string& name, std::uint16_t from, std::uint16_t to) {
        return issue<Map::AddAvoidAreaRecord>(&Map::AddAvoidArea, [&](auto& r) {
            r.m_Argument.MapViewId = ViewId::PRIMARY;
            r.m_Argument.From = {from, 100};
            r.m_Argument.To = {to, 100};
            r.m_Argument.Name = name;
            r.m_Argument.Address = name + " street";
        });
    }
    // The first area moved to the span 100..600 on the view's base line.
    int editFirstArea() {
        // The span is 500 pixels, twice that of an area added from 100 to 350. Name and address
        // are not set, so this helper fits tests that look at the square and the log and not at
        // the texts.
        return call<Map::EditAvoidAreaRecord>(&Map::EditAvoidArea, [](auto& r) {
            r.m_Argument.MapViewId = ViewId::PRIMARY;
            r.m_Argument.AvoidAreaId = 1;
            r.m_Argument.From = {100, 0};
            r.m_Argument.To = {600, 0};
        });
    }
    // Returns a copy taken on the main thread, so a test can compare the state before and after an
    // edit without the controller changing it underneath.
    std::vector<bl::mgr::map::LocalMapSettings::AvoidAreaProtoInfo> stored() {
        std::vector<bl::mgr::map::LocalMapSettings::AvoidAreaProtoInfo> list;
        onMain([&] { list = m_controller->settings().m_avoidAreaProtoInfoList; });
        return list;
    }
    // Asks through the HMI call, while stored() looks into the settings. Using both shows that
    // what is kept and what the HMI is told agree, including the order.
    std::vector<std::uint64_t> listed() {
        auto* get = issue<Map::GetAvoidAreaRecord>(&Map::GetAvoidArea);
        EXPECT_EQ(answer(get), RESULT);
        std::vector<std::uint64_t> ids;
        for (const auto& info : get->m_Result.AvoidAreaDetailInfoList) ids.push_back(info.avoidareaid);
        return ids;
    }
    // Requests to the blocking service are not tied to a view, so there is no filter by handles as
    // in onMainView.
    std::vector<std::vector<std::string>> blocking(const char* operation) {
        std::vector<std::vector<std::string>> list;
        for (const control::Call& c : control::calls("blocking::Blocking"))
            if (c.operation == operation && c.sequence > since()) list.push_back(c.arguments);
        return list;
    }
    // The main view's requests of one operation since the last look.
    std::vector<std::vector<std::string>> onMainView(const char* operation) {
        // Narrows requests() to the main view by the first two arguments. Exact counts need this,
        // since other views may draw the same areas.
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
    // From and To give just the edge length; the point converted to coordinates is 480,440 and not
    // their midpoint, which would be 225,100.
    EXPECT_EQ(conversions[0][2], "480,440");
    const auto blockages = blocking("AddRectangularArea");
    ASSERT_EQ(blockages.size(), 1u);
    // The 7 and the 1 are the values that the log of the same request names m_BlockingFlags and
    // m_RoutingMode.
    EXPECT_EQ(blockages[0][0], "7");
    EXPECT_EQ(blockages[0][1], "1");

    auto areas = stored();
    ASSERT_EQ(areas.size(), 1u);
    const auto& area = areas[0];
    // 1118481 is 0x111111, so this is the same id that the polygon request below shows in
    // hexadecimal as "0000000000111111". The next areas follow as 1118482 and 1118483, ending in
    // 112 and 113.
    EXPECT_EQ(area.elementId, 1118481u);
    EXPECT_EQ(area.scaleId, 3u);
    EXPECT_NE(area.blockageId, 0u);
    ASSERT_EQ(area.corners.size(), 4u);
    // 250 m each side of the centre: top-left, top-right, bottom-right, bottom-left.
    EXPECT_NEAR(area.corners[0].latitude - area.center.latitude, 0.00225, 1e-5);
    // Edge length 250 pixels times 2 m is 500 m, and half of it, 250 m, is about 0.00225 degrees
    // of latitude. Just the latitude is compared with a fixed number, because the longitude offset
    // would depend on where the centre lies.
    EXPECT_NEAR(area.corners[2].latitude - area.center.latitude, -0.00225, 1e-5);
    EXPECT_LT(area.corners[0].longitude, area.corners[1].longitude);
    // Compared exactly: the two right corners share one computed longitude, as do the two left
    // ones, so the square has upright sides.
    EXPECT_EQ(area.corners[1].longitude, area.corners[2].longitude);
    EXPECT_EQ(area.corners[3].longitude, area.corners[0].longitude);
    const auto polygons = onMainView("CreatePolygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0][2], "0000000000111111");
    EXPECT_EQ(polygons[0][4], "3");
    // The routes receive the blockage ids and not the area or element ids; back() is the list sent
    // after this area was kept.
    EXPECT_EQ(m_routes.mapBlockages.back(), (std::vector<std::uint32_t>{area.blockageId}));

    // The next area gets the next ids; both are listed in order.
    auto* second = add("Fair", 100, 200);
    ASSERT_EQ(answer(second), RESULT);
    EXPECT_EQ(second->m_Result.AvoidAreaDetailInfo.avoidareaid, 2u);
    areas = stored();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[1].elementId, 1118482u);
    EXPECT_EQ(listed(), (std::vector<std::uint64_t>{1, 2}));
    // The complete list is handed over again with two entries, not just the blockage that was
    // added.
    EXPECT_EQ(m_routes.mapBlockages.back().size(), 2u);
}

// Lets the adding fail at each stage that depends on the engine and checks that no trace remains
// in the settings, the HMI's list, the map or the pending requests. The cases run on the same
// view, so leftovers of one would also disturb the next.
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
                     // A successful reply with an empty list of positions. It arrives through the
                     // normal handler, so the missing centre has to be noticed there and not in
                     // the error handler of the next case.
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
             // In this case the centre is converted as usual and the second stage fails, so the
             // area has already been prepared when the refusal arrives.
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
        // 200 pixels would make a valid square, so the ERROR stems from the scripted reply and not
        // from the arguments.
        EXPECT_EQ(answer(add("Lost", 100, 300)), ERROR);
        EXPECT_TRUE(stored().empty());
        EXPECT_TRUE(listed().empty());
        EXPECT_TRUE(onMainView("CreatePolygon").empty());
        // Starts at 1 so that the 0 has to come from the view. A request left pending after a
        // failure could be matched with a later answer.
        std::size_t pending = 1;
        onMain([&] { pending = main().avoidAreas().pendingRequests(); });
        EXPECT_EQ(pending, 0u);
    }
    EXPECT_TRUE(m_routes.mapBlockages.empty());
    // A name (and so its address) that is not UTF-8 is not stored.
    EXPECT_EQ(answer(add("Bad\xED\xB2\x80Name", 100, 300)), ERROR);
    EXPECT_TRUE(stored().empty());
    // A stopped view has no engine to place an area with.
    onMain([this] { m_controller->onStop(0); });
    // The arguments are like those of the earlier calls; the one difference is that the view has
    // been stopped. The call is still answered, so the HMI does not wait for a reply that cannot
    // come.
    EXPECT_EQ(answer(add("Early", 100, 300)), ERROR);
}

// Shows the order in which an edit replaces a blockage: the new one is requested first, and the
// old one is removed after the engine has accepted it. If the order were reversed, a refusal would
// leave the area with no blockage at all, which the second half of the test checks.
TEST_F(MapAvoidAreaTest, AnEditMovesTheBlockageOnlyOnceTheNewOneIsThere) {
    bringUpShown();
    ASSERT_EQ(answer(add("Roadworks", 100, 350)), RESULT);
    // Copied before the edit, since both the old blockage id and the unchanged element id are
    // needed for the comparison.
    const auto before = stored().at(0);
    forgetRequests();
    auto* edit = issue<Map::EditAvoidAreaRecord>(&Map::EditAvoidArea, [](auto& r) {
        r.m_Argument.MapViewId = ViewId::PRIMARY;
        r.m_Argument.AvoidAreaId = 1;
        // 500 pixels at 2 m each give an edge of 1000 m, so the corners move from about 0.00225 to
        // 0.0045 degrees of latitude away from the centre.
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
    // The element id stays, as the square is drawn under the same name, but the blockage is a new
    // one with an id of its own. Code that holds a blockage id across an edit therefore holds an
    // outdated value.
    EXPECT_NE(after.blockageId, before.blockageId);
    EXPECT_NEAR(after.corners[0].latitude - after.center.latitude, 0.0045, 1e-5);
    const auto removed = blocking("RemoveBlockages");
    ASSERT_EQ(removed.size(), 1u);
    // The first argument is the removed blockage and the last one the token. The id must be that
    // of the old area, because the new blockage already exists at this time.
    EXPECT_EQ(removed[0][0], std::to_string(before.blockageId));
    EXPECT_NE(removed[0].back(), "null");
    // Kept to compare it with the token of the later delete, which must be a different one.
    const std::string editToken = removed[0].back();
    // The old square goes before the new one is drawn under the same id.
    ASSERT_EQ(onMainView("DestroyElements").size(), 1u);
    ASSERT_EQ(onMainView("CreatePolygon").size(), 1u);
    // After the change the routes know the new blockage alone; the old id must be gone from their
    // list.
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
    // The refusal reaches the HMI as ERROR, and the name "Never" must not be stored either: the
    // texts are taken over together with the new place or not at all.
    EXPECT_EQ(answer(edit), ERROR);
    EXPECT_EQ(stored().at(0).name, "Bigger");
    EXPECT_EQ(stored().at(0).blockageId, after.blockageId);
    // No removal was sent, so the blockage id still stored is one the engine still has.
    EXPECT_TRUE(blocking("RemoveBlockages").empty());
    EXPECT_EQ(call<Map::EditAvoidAreaRecord>(&Map::EditAvoidArea,
                                             [](auto& r) { r.m_Argument.AvoidAreaId = 9; }),
              ERROR);

    // A delete's removal carries a token of its own.
    forgetRequests();
    ASSERT_EQ(call<Map::MapDeleteAvoidAreaRecord>(
                  &Map::MapDeleteAvoidArea, [](auto& r) { r.m_Argument.AvoidAreaIdListIn = {1}; }),
              RESULT);
    const auto deleted = blocking("RemoveBlockages");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_NE(deleted[0].back(), "null");
    EXPECT_NE(deleted[0].back(), editToken);
}

// The blockage is asked for before the square is worked out; only an add logs the corners.
TEST_F(MapAvoidAreaTest, TheBlockageIsSentBeforeTheSquareIsLogged) {
    bringUpShown();
    // In the order an added area is expected to log them, so the list serves both as the filter
    // and as the expected result. An edit is expected to skip the third and the fifth.
    const std::vector<std::string> watched = {"addAvoidAreaToBlocking:", "Send AddRectangularArea",
                                              "calculateAndShowAvoidAreaGeoPos called",
                                              "calculateAvoidAreaGeoPos(", "topLeft2D.m_latitude"};
    // Runs the action and returns which of the watched texts were logged during it, in log order.
    // Texts are matched at the start of a line, except "calculateAvoidAreaGeoPos(", which may
    // stand further inside; lines starting with "calculateAndShow" are left out for that one, so
    // the caller's line is not counted as the calculation.
    const auto linesOf = [&](const std::function<void()>& action) {
        const std::size_t before = m_capture.lines().size();
        action();
        std::vector<std::string> seen;
        const auto all = m_capture.lines();
        for (std::size_t i = before; i < all.size(); ++i)
            for (const std::string& w : watched)
                if (all[i].m_Text.rfind(w, 0) == 0 ||
                    (w == "calculateAvoidAreaGeoPos(" && all[i].m_Text.find(w) != std::string::npos &&
                     all[i].m_Text.rfind("calculateAndShow", 0) != 0))
                    seen.push_back(w);
        return seen;
    };
    const auto added = linesOf([&] { ASSERT_EQ(answer(add("Roadworks", 100, 350)), RESULT); });
    EXPECT_EQ(added, watched);
    const auto edited = linesOf([&] {
        EXPECT_EQ(editFirstArea(), RESULT);
    });
    // Both blockage lines stand before the calculation here as well. What is missing compared with
    // an add is the "calculateAndShow" call and the logged corners.
    EXPECT_EQ(edited, (std::vector<std::string>{"addAvoidAreaToBlocking:", "Send AddRectangularArea",
                                                "calculateAvoidAreaGeoPos("}));
}

// An added and an edited area's blockage request is announced on a line of its own, and the
// values follow on the next line of the same view, the corners by their kind only.
TEST_F(MapAvoidAreaTest, TheBlockageRequestAndItsValuesAreTwoLines) {
    bringUpShown();
    const std::string announced = "Send AddRectangularArea to Blocking of PL";
    // Flags and mode are written with their values, while the coordinates are replaced by the word
    // for their kind. A position therefore does not get into the log through this line.
    const std::string values =
        "  info.m_BlockingFlags = 7, info.m_RoutingMode = 1, "
        "rectangularArea.m_northeast.m_latitude = <coordinate>, "
        "rectangularArea.m_northeast.m_longitude = <coordinate>, "
        "rectangularArea.m_southwest.m_latitude = <coordinate>, "
        "rectangularArea.m_southwest.m_longitude = <coordinate>";
    ASSERT_EQ(answer(add("Roadworks", 100, 350)), RESULT);
    ASSERT_EQ(editFirstArea(), RESULT);
    const auto all = m_capture.lines();
    std::vector<std::string> following;
    // For each announcement the next line with the same context is taken, because lines of other
    // views may come between the two. If none follows, an empty text is stored and the comparison
    // fails, so a missing second line is noticed.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].m_Text != announced) continue;
        EXPECT_EQ(all[i].m_Level, qz::base::log::LEVEL_DEBUG);
        std::string next;
        for (std::size_t j = i + 1; j < all.size() && next.empty(); ++j)
            if (all[j].m_Context == all[i].m_Context) next = all[j].m_Text;
        following.push_back(next);
    }
    // One entry for the add and one for the edit. The same text is expected both times, since
    // flags and mode do not change when an area is edited.
    EXPECT_EQ(following, (std::vector<std::string>{values, values}));
}

// Only a centre the engine placed (a latitude and a longitude other than zero) moves an edited
// area; otherwise it keeps its place, square and blockage, and takes the new name and address.
TEST_F(MapAvoidAreaTest, AnEditWhoseCentreIsZeroLeavesTheAreaWhereItIs) {
    bringUpShown();
    ASSERT_EQ(answer(add("Roadworks", 100, 350)), RESULT);
    const auto before = stored().at(0);
    // Zero in one coordinate is enough to count as not placed, so each coordinate is tested alone
    // and then both together. 11.5 and 48.1 are plausible values that must not be used when the
    // other one is missing.
    const struct {
        const char* name;
        double latitude;
        double longitude;
    } cases[] = {{"no latitude", 0.0, 11.5}, {"no longitude", 48.1, 0.0}, {"neither", 0.0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Captured by value in the reply below, which runs when the engine is asked and not here.
        const pellium::mapviewer::GeoPosition centre{c.latitude, c.longitude};
        control::scriptReply<pellium::mapviewer::MapViewerControl>(
            "ConvertPixelCoordsToGeoCoords",
            [centre](pellium::mapviewer::MapViewerControl::IListener& l, pellium::Ticket t) {
                l.onConvertPixelCoordsToGeoCoords(t, {centre});
            });
        forgetRequests();
        auto* edit = issue<Map::EditAvoidAreaRecord>(&Map::EditAvoidArea, [&c](auto& r) {
            r.m_Argument.MapViewId = ViewId::PRIMARY;
            r.m_Argument.AvoidAreaId = 1;
            r.m_Argument.From = {100, 0};
            r.m_Argument.To = {600, 0};
            // The name differs in each round. An edit that ignored the new texts would be found
            // out, as the stored name would still be that of the round before.
            r.m_Argument.Name = std::string("Renamed ") + c.name;
            r.m_Argument.Address = "Elsewhere";
        });
        // The edit counts as successful although the area did not move, and the record already
        // carries the new name.
        ASSERT_EQ(answer(edit), RESULT);
        EXPECT_EQ(edit->m_Result.AvoidAreaDetailInfo.name, std::string("Renamed ") + c.name);
        const auto after = stored().at(0);
        EXPECT_EQ(after.name, std::string("Renamed ") + c.name);
        EXPECT_EQ(after.address, "Elsewhere");
        EXPECT_EQ(after.blockageId, before.blockageId);
        // Compared exactly and not with a tolerance, because the centre and the corners are to be
        // left untouched and not calculated again from the new span of 500 pixels.
        EXPECT_EQ(after.center.latitude, before.center.latitude);
        EXPECT_EQ(after.center.longitude, before.center.longitude);
        ASSERT_EQ(after.corners.size(), before.corners.size());
        EXPECT_EQ(after.corners[0].latitude, before.corners[0].latitude);
        EXPECT_TRUE(blocking("RemoveBlockages").empty());
        // The check for a zero centre comes before the blockage is requested; neither a new
        // blockage nor a removal is sent, and no square is drawn.
        EXPECT_TRUE(blocking("AddRectangularArea").empty());
        EXPECT_TRUE(onMainView("CreatePolygon").empty());
        std::size_t pending = 1;
        onMain([&] { pending = main().avoidAreas().pendingRequests(); });
        EXPECT_EQ(pending, 0u);
    }
}

// Separates what hiding and deleting do. Hiding takes the square off the map and leaves the area
// stored and listed; deleting also removes the blockage and reduces the list handed to the routes.
// The calls follow each other on the same two areas.
TEST_F(MapAvoidAreaTest, HiddenAreasStayListedShownAgainWithTheViewAndDeletedFromEveryView) {
    bringUpShown();
    ASSERT_EQ(answer(add("Roadworks", 100, 350)), RESULT);
    ASSERT_EQ(answer(add("Fair", 100, 200)), RESULT);
    // Needed later for the blockage ids, after area 2 is no longer in the settings.
    const auto areas = stored();
    forgetRequests();

    EXPECT_EQ(call<Map::HideAvoidAreaRecord>(&Map::HideAvoidArea,
                                             [](auto& r) { r.m_Argument.AvoidAreaId = 1; }),
              RESULT);
    auto destroyed = onMainView("DestroyElements");
    ASSERT_EQ(destroyed.size(), 1u);
    // The id of the first area, 0x111111, alone: the second square stays on the map.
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
    // The scale stored with the area when it was added, so the view returns to the scale the
    // driver had chosen it at.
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
    // Empty although 77 was asked for, so skipping an id without an area is not reported back to
    // the caller.
    EXPECT_TRUE(deleted->m_Result.AvoidAreaIdListOut.empty());
    EXPECT_EQ(listed(), (std::vector<std::uint64_t>{1}));
    destroyed = onMainView("DestroyElements");
    ASSERT_EQ(destroyed.size(), 1u);
    // Ends in 112, the element id of area 2. The square was drawn again just before, when the view
    // was shown.
    EXPECT_EQ(destroyed[0][2], "0000000000111112");
    const auto removed = blocking("RemoveBlockages");
    ASSERT_EQ(removed.size(), 1u);
    // The blockage, then the token.
    EXPECT_EQ(removed[0].size(), 2u);
    // areas[1] is area 2, as the stored list keeps the order in which areas were added.
    EXPECT_EQ(removed[0][0], std::to_string(areas[1].blockageId));
    EXPECT_EQ(m_routes.mapBlockages.back(), (std::vector<std::uint32_t>{areas[0].blockageId}));

    // Ids are not handed out again after the newest area is gone.
    auto* third = add("Later", 100, 200);
    ASSERT_EQ(answer(third), RESULT);
    // One area is left, so counting the list would give id 2. The 3 shows that the numbers come
    // from a running counter, and the element id goes along with it: 1118483 is 0x111113.
    EXPECT_EQ(third->m_Result.AvoidAreaDetailInfo.avoidareaid, 3u);
    EXPECT_EQ(stored().back().elementId, 1118483u);
}

// A stored area is not shown without the engine view, and the log says so rather than
// calling the area unknown.
TEST_F(MapAvoidAreaTest, ShowingAnAreaWithoutTheViewNamesTheMissingView) {
    bringUpShown();
    ASSERT_EQ(answer(add("Roadworks", 100, 350)), RESULT);
    // Stopping takes the view away but keeps the stored area, so the following call finds the area
    // and fails for the other reason.
    onMain([this] { m_controller->onStop(0); });
    // The capture may already hold such lines, so the number before the call is compared with the
    // number after it.
    const std::size_t unknownBefore = m_capture.count(qz::base::log::LEVEL_DEBUG, " Can't find id = ");
    EXPECT_EQ(call<Map::ShowAvoidAreaRecord>(&Map::ShowAvoidArea,
                                             [](auto& r) { r.m_Argument.AvoidAreaId = 1; }),
              ERROR);
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_ERROR,
                              "error could not process Call<ShowAvoidArea>, no valid m_mapViewInstanceHandle)"));
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, " Can't find id = "), unknownBefore);
    // Id 8 does not exist, and the line naming it appears although the view is missing too. The
    // area is therefore looked up first and the view is checked after that.
    EXPECT_EQ(call<Map::ShowAvoidAreaRecord>(&Map::ShowAvoidArea,
                                             [](auto& r) { r.m_Argument.AvoidAreaId = 8; }),
              ERROR);
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, " Can't find id = 8 "), 1u);
}

TEST_F(MapAvoidAreaTest, APreviewSquareIsFramedReplacedAndRemoved) {
    bringUpShown();
    // The centre lies on the equator, where a metre is the same fraction of a degree in both
    // directions, so the expected frame can be worked out with one number.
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
    // at() throws when no polygon was requested, so the test stops here instead of reading past
    // the end. The id is kept to recognise the square when it is destroyed.
    const std::string routeSquare = onMainView("CreatePolygon").at(0)[2];
    forgetRequests();
    ASSERT_EQ(preview(MapInfos::AvoidAreaPreviewStyle::DENY_FREEWAYS), RESULT);
    // The squares are gone before the preview is logged.
    std::vector<std::string> order;
    // The two texts are shortened to twelve characters, since the rest contains counts and
    // coordinates: "hideAvoidAreasInMap 1 areas" becomes "hideAvoidAre". Their sequence in `order`
    // is what is compared.
    for (const auto& line : m_capture.lines()) {
        if (line.m_Text.rfind("hideAvoidAreasInMap 1 areas", 0) == 0 ||
            line.m_Text.rfind("AddAvoidAreaPreview (lat=", 0) == 0)
            order.push_back(line.m_Text.substr(0, 12));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"hideAvoidAre", "AddAvoidArea"}));
    ASSERT_EQ(onMainView("DestroyElements").size(), 1u);
    EXPECT_EQ(onMainView("DestroyElements")[0][2], routeSquare);
    auto polygons = onMainView("CreatePolygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_NE(polygons[0][2], routeSquare);
    // The id begins with the same digits as that of a route controller's square, so the comparison
    // above is needed to show that the preview has an id of its own.
    EXPECT_EQ(polygons[0][2].substr(0, 8), "10010000");
    // DENY_FREEWAYS gives polygon type 1 and ALLOW_FREEWAYS, further down, type 3, the same pair
    // of types as for the route controller's areas.
    EXPECT_EQ(polygons[0][4], "1");
    EXPECT_EQ(onMainView("SetFollowCarMode").at(0)[2], "0");
    EXPECT_EQ(onMainView("SetCameraHeadingMode").at(0)[2], "1");
    // 1000 m each side at the equator, widened by the square's own size (active area and
    // window alike): north, west, south, east.
    const auto boxes = onMainView("SetMapViewBoundingBox");
    ASSERT_EQ(boxes.size(), 1u);
    // Half the edge, 1000 m, is about 0.009 degrees and the whole edge of 2000 m about 0.018.
    // Together they make 0.027 on each side of the centre at latitude 0 and longitude 10: 0.027,
    // 9.973, -0.027, 10.027.
    const double expected[4] = {0.027, 9.973, -0.027, 10.027};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::stod(boxes[0][2 + i]), expected[i], 1e-4) << i;
    // The camera first looks left of the centre, then on it once the square is drawn.
    EXPECT_NEAR(std::stod(onMainView("SetCameraPosition").at(0)[3]), 9.982, 1e-4);
    // The second camera request follows the engine's reply, so it is waited for, at most 500 times
    // 10 ms or about five seconds. The first longitude, 9.982, is the centre less one edge length
    // of 0.018 degrees.
    for (int i = 0; i < 500 && onMainView("SetCameraPosition").size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(onMainView("SetCameraPosition").size(), 2u);
    // The tolerance is far smaller than for the first position because the centre is passed on as
    // given and not calculated from metres.
    EXPECT_NEAR(std::stod(onMainView("SetCameraPosition")[1][3]), 10.0, 1e-9);
    std::uint64_t first = 0;
    onMain([&] { first = main().avoidAreas().previewElementId(); });

    forgetRequests();
    ASSERT_EQ(preview(MapInfos::AvoidAreaPreviewStyle::ALLOW_FREEWAYS), RESULT);
    // The second preview takes the first one's square away and draws its own, so at most one
    // preview is on the map.
    EXPECT_EQ(onMainView("DestroyElements").size(), 1u);
    EXPECT_EQ(onMainView("CreatePolygon").at(0)[4], "3");

    forgetRequests();
    EXPECT_EQ(call<Map::DeleteAvoidAreaPreviewRecord>(&Map::DeleteAvoidAreaPreview), RESULT);
    EXPECT_EQ(onMainView("DestroyElements").size(), 1u);
    EXPECT_EQ(onMainView("SetFollowCarMode").at(0)[2], "1");
    // Starts at 1, so the 0 expected for "no preview" must have been read. The comparison of
    // `first` with 0 shows that the id was set while a preview existed.
    std::uint64_t now = 1;
    onMain([&] { now = main().avoidAreas().previewElementId(); });
    EXPECT_EQ(now, 0u);
    EXPECT_NE(first, 0u);
}

// The engine's refusals of a preview's square or frame are only logged, as everyday lines.
TEST_F(MapAvoidAreaTest, RefusedPreviewRepliesAreLoggedAsEverydayLines) {
    using Listener = pellium::mapviewer::MapViewerControl::IListener;
    // Pairs each request with the listener function that reports its failure. Holding the function
    // as a member pointer lets one loop script both operations.
    const struct {
        const char* operation;
        void (Listener::*reply)(pellium::Ticket);
        const char* logged;
    } cases[] = {
        {"CreatePolygon", &Listener::onCreatePolygonError, "CreatePolygon error"},
        {"SetMapViewBoundingBox", &Listener::onSetMapViewBoundingBoxError,
         "onSetMapViewBoundingBoxError"},
    };
    bringUpShown();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // Copied out of the table entry so that the scripted reply owns the pointer and does not
        // refer to the loop variable.
        const auto reply = c.reply;
        control::scriptReply<pellium::mapviewer::MapViewerControl>(
            c.operation, [reply](Listener& l, pellium::Ticket t) { (l.*reply)(t); });
        // RESULT in both cases: the refusal arrives after the call has been accepted and does not
        // change its answer.
        EXPECT_EQ(call<Map::AddAvoidAreaPreviewRecord>(&Map::AddAvoidAreaPreview,
                                                       [](auto& r) {
                                                           r.m_Argument.mapViewId = ViewId::PRIMARY;
                                                           r.m_Argument.centerPoint.longitude = 10.0;
                                                           r.m_Argument.edgeLength = 2000;
                                                       }),
                  RESULT);
        // The reply is handled later on the main thread, so the line has to be waited for.
        // Checking for the ERROR level before that would pass without having tested anything.
        EXPECT_TRUE(waitOnMain([&] { return m_capture.has(qz::base::log::LEVEL_DEBUG, c.logged); }));
        EXPECT_FALSE(m_capture.has(qz::base::log::LEVEL_ERROR, c.logged));
    }
}

// GetAvoidArea logs its call, the number of stored areas and the number it answers with.
TEST_F(MapAvoidAreaTest, ReadingTheAreasLogsTheCallAndBothCounts) {
    bringUpShown();
    ASSERT_EQ(answer(add("Roadworks", 100, 350)), RESULT);
    ASSERT_EQ(answer(add("Fair", 100, 350)), RESULT);
    // Beginnings of lines; the collected lines are kept in full, so the counts behind them are
    // compared as well.
    const std::vector<std::string> watched = {"Call<Map::GetAvoidArea>",
                                              "m_localMapSettings.m_avoidAreaProtoInfoList.size()",
                                              "hmiAvoidAreaDetailInfoList.size()"};
    const std::size_t before = m_capture.lines().size();
    EXPECT_EQ(listed(), (std::vector<std::uint64_t>{1, 2}));
    std::vector<std::string> lines;
    const auto all = m_capture.lines();
    for (std::size_t i = before; i < all.size(); ++i)
        for (const std::string& w : watched)
            if (all[i].m_Context == BLMapController::MAIN_BROKER &&
                all[i].m_Level == qz::base::log::LEVEL_DEBUG && all[i].m_Text.rfind(w, 0) == 0)
                lines.push_back(all[i].m_Text);
    // Both counts are 2 because both areas are stored and listed. The first is the size of the
    // settings list and the second that of the answer; the order also shows that the call is
    // logged before the areas are read.
    EXPECT_EQ(lines, (std::vector<std::string>{"Call<Map::GetAvoidArea> processed",
                                               "m_localMapSettings.m_avoidAreaProtoInfoList.size() 2",
                                               "hmiAvoidAreaDetailInfoList.size() 2"}));
}

// The traffic-jam pilot's state switches the cluster view's theme: the driver-assistance theme
// while it operates, the normal one for every other state; without a cluster view only the
// controller's own lines are written.
// -- Details of picked traffic messages, parkings and waypoints ---------------------------------

namespace {
namespace mapviewer = pellium::mapviewer;
using ElementType = MapInfos::ElementType;

// The longitude is fixed at 11.5, so the latitude alone tells the elements of a pick apart. Kind
// and value are given separately on purpose: a test can combine a kind with a value that does not
// belong to it and check that the element is dropped.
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
    // The id is 'W' followed by the latitude cut to whole degrees, so 48.3 gives {'W', 48}.
    // Waypoints within the same degree get equal ids.
    const std::uint8_t id[] = {'W', static_cast<std::uint8_t>(latitude)};
    location.setLocationData(id, sizeof id);
    return location;
}
}  // namespace

// Plays the engine's side of a pick: the reply with the picked elements, then the details that are
// fetched from a second service. A pick is published once those answers are in, so the helpers
// count the publications before they start and wait for one more.
class MapPickingDetailsTest : public MapRouteDisplayTest {
protected:
    void SetUp() override {
        MapRouteDisplayTest::SetUp();
        control::setAvailability<pellium::traffic::TrafficMessages>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::location::DynamicParkingDescription>(
            control::Availability::AVAILABLE);
    }
    // The language is set explicitly because titles such as "Parking lot" depend on it. The probe
    // is signed in before the first pick so that no publication is missed.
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
        // The script is set before the pick is called, since the engine's reply may follow at
        // once. The elements are copied into it because the reply runs outside this function's own
        // sequence.
        control::scriptReply<mapviewer::MapViewerControl>(
            "PickPosition", [elements](mapviewer::MapViewerControl::IListener& l, pellium::Ticket t) {
                l.onPickPosition(t, elements);
            });
        // Taken before the call; taken after it, a quick publication would already be included and
        // the wait below would run out.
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
        // The third argument is the request id in hexadecimal. 0 stands for "no request so far",
        // and the size test keeps the index access within the arguments.
        const auto calls = control::calls("location::DynamicParkingDescription");
        if (calls.empty() || calls.back().arguments.size() < 3) return 0;
        return static_cast<std::uint32_t>(std::stoul(calls.back().arguments[2], nullptr, 16));
    }
    // A pick of one parking icon whose engine answer is this parking.
    MapInfos::PickingResult pickParking(const pellium::location::DynamicParking& parking) {
        // The automatic reply is switched off because the answer has to carry the request id,
        // which is known after the request has been sent. The helper reads the id from the
        // recorded call and then sends the answer itself.
        control::scriptNoReply<pellium::location::DynamicParkingDescription>("GetDynamicParkings");
        control::scriptReply<mapviewer::MapViewerControl>(
            "PickPosition", [](mapviewer::MapViewerControl::IListener& l, pellium::Ticket t) {
                l.onPickPosition(t, {picked(10, 48.0, mapviewer::ElementParkingIcon{77})});
            });
        const std::size_t before = countOf(m_picked, ViewId::PRIMARY);
        // Compared as "more than before", so the helper can be used several times in one test
        // without mistaking an earlier request for the new one.
        const std::size_t asked = control::callCount("location::DynamicParkingDescription", "GetDynamicParkings");
        EXPECT_EQ(call<Map::PickInMapRecord>(&Map::PickInMap), RESULT);
        EXPECT_TRUE(waitOnMain([asked] {
            return control::callCount("location::DynamicParkingDescription", "GetDynamicParkings") > asked;
        }));
        const std::uint32_t requestId = lastParkingRequestId();
        // The answer goes through the listener with the id just read; the parking in it is
        // expected to have id 77, the one of the icon picked above.
        EXPECT_TRUE(control::notify<pellium::location::DynamicParkingDescription>(
            [requestId, parking](pellium::location::DynamicParkingDescription::IListener& l) {
                l.onGetDynamicParkings(requestId, {parking});
            }));
        EXPECT_TRUE(waitOnMain([&] { return countOf(m_picked, ViewId::PRIMARY) > before; }));
        // at(0) throws if the published list is empty, so a parking that was lost does not lead to
        // reading an element that is not there.
        return valuesOf(m_picked, ViewId::PRIMARY).back().pickingResults.pickingResultList.at(0);
    }
    Probe<Map::PickingResultsRecord> m_picked;
};

TEST_F(MapPickingDetailsTest, TrafficIconsAndFlowsAreTitledByTheirMessages) {
    bringUpForPicking();
    using Fields = std::map<std::int32_t, pellium::traffic::FieldValue>;
    // Title and headline are field 36, or field 41 when 36 is missing, then ", " and field 38. The
    // separator stays when one side is empty, giving "Jam, " or ", A9"; with none of these fields
    // the title is empty. The texts of field 52 are joined with a blank, so "" and "3 km" become "
    // 3 km".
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
        {"an empty description text keeps its blank",
         {{36, std::string("Jam")}, {52, std::vector<std::string>{"", "3 km"}}},
         "Jam, ",
         " 3 km"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pellium::traffic::Message message;
        message.id = 7;
        message.fields = c.fields;
        // The answer is prepared before the pick, because the pick itself asks for the message.
        // Its id 7 is the one of the icon; with another id the texts would not be used.
        answerMessages({message});
        const auto list = pick({picked(6, 48.0, mapviewer::ElementTrafficIcon{7})});
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].elementType, ElementType::TRAFFIC_ICON);
        EXPECT_EQ(list[0].title, c.headline);
        // The flag follows the text, so an empty title is marked as not valid. The message id
        // below stays valid even when the message has no texts.
        EXPECT_EQ(list[0].titleValid, std::string(c.headline) != "");
        // get_if returns null if the detail has another type, and the ASSERT then ends the test
        // before the pointer is used.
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
    // The last recorded request is looked at, which is that of the final case; each case asks for
    // message 7 with the same list of fields.
    EXPECT_EQ(calls.back().arguments[0], "7");
    EXPECT_EQ(calls.back().arguments[1], "52,51,44,36,38,41");
    // Tells the view that the engine supports fields 36 and 38. The flow's request below then
    // carries "36,38" in place of the longer list of the icon.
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
    // Id 9 belongs to no picked element. Two replies are lined up: this message for the first
    // request and an error for the second.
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
    // Icon 7 and icon 3 remain; id 0 and the flow under kind 10 are dropped. The traffic icon
    // under kind 10 is kept, so the value and not the kind alone decides.
    ASSERT_EQ(mixed.size(), 2u);
    for (const auto& result : mixed) {
        EXPECT_FALSE(result.titleValid);
        EXPECT_FALSE(std::get<MapInfos::PickingResultDetailTm>(result.pickingResultDetailData).tmIdValid);
    }
    // 48.3 is the latitude of icon 3, so the second result is the one whose request failed, and
    // the order of the pick is kept.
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
    // The request must have been sent before its ticket can be read from the recorded calls in the
    // next line.
    ASSERT_TRUE(waitOnMain([] { return control::callCount("traffic::TrafficMessages", "getMessages") == 1; }));
    const std::string ticketText = control::calls("traffic::TrafficMessages").back().arguments.back();
    // While the message is outstanding the pick is held back, so the count has not moved.
    EXPECT_EQ(countOf(m_picked, ViewId::PRIMARY), before);
    // A second pick with a message that is answered.
    pellium::traffic::Message current;
    current.id = 8;
    current.fields = {{36, std::string("Jam")}, {38, std::string("A9")}};
    answerMessages({current});
    // The second pick replaces the entries that the first request belonged to. It is published
    // even though the first request is still without an answer.
    const auto second = pick({picked(6, 48.5, mapviewer::ElementTrafficIcon{8})});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].title, "Jam, A9");
    // Now the first pick's answer comes: it belongs to no current entry and changes nothing.
    const auto late = reinterpret_cast<pellium::Ticket>(std::stoull(ticketText, nullptr, 16));
    // `late` is the ticket of the first request, turned back from its hexadecimal text, so the
    // answer looks to the view exactly like the delayed one.
    pellium::traffic::Message old;
    old.id = 7;
    old.fields = {{36, std::string("Old")}};
    const std::size_t published = countOf(m_picked, ViewId::PRIMARY);
    // The handler is called directly on the main thread, so it has run to its end before the
    // counts are compared.
    onMain([this, late, old] { main().onGetMessages(late, {old}); });
    EXPECT_EQ(countOf(m_picked, ViewId::PRIMARY), published);
    EXPECT_EQ(valuesOf(m_picked, ViewId::PRIMARY).back().pickingResults.pickingResultList.at(0).title,
              "Jam, A9");
}

TEST_F(MapPickingDetailsTest, DistancesAreFollowedOnlyOnceTheLastOutstandingPickIsPublished) {
    bringUpForPicking();
    onMain([this] {
        // A fixed vehicle position, so that a position is there to measure distances from and the
        // missing timer below has another cause.
        m_controller->setVehicleSource([](double& latitude, double& longitude, double& heading) {
            latitude = 48.1;
            longitude = 11.5;
            heading = 0;
            return true;
        });
    });
    // Each call lines up one reply: an empty pick that succeeds or an error. Two calls in a row
    // thus serve two picks in that order.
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
    // The records live on the stack, so both answers have to be awaited before the function ends;
    // answer() does that for each of them.
    Map::PickInMapRecord first, second;
    first.m_Routine = second.m_Routine = &recordAnswer<Map::PickInMapRecord>;
    const std::size_t before = countOf(m_picked, ViewId::PRIMARY);
    // Both calls are made within one task on the main thread. Made in two tasks, the first pick
    // could be finished before the second begins, and there would be no moment with two
    // outstanding.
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
    // An empty task: when it returns, the main thread has worked off what was queued before it.
    // Only then does the absence of a timer mean anything.
    onMain([] {});
    EXPECT_EQ(m_timers.running(), 0u);
    // One pick alone: followed every "pos_change_polling_in_s" (3 s) until released.
    EXPECT_TRUE(pick({}).empty());
    ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 1; }));
    // Three seconds as 3000000, so periods() is in microseconds. The single entry also shows that
    // the two picks before did not start a timer.
    EXPECT_EQ(m_timers.periods(), (std::vector<std::int64_t>{3000000}));
    // Its period is given in seconds, and logged so.
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, "signIn<TimerSubscription>, timeSec = 3"));
    EXPECT_EQ(call<Map::ReleasePickInMapRecord>(&Map::ReleasePickInMap), RESULT);
    EXPECT_TRUE(waitOnMain([this] { return m_timers.running() == 0; }));
    // A period of 0 follows nothing: the timer refuses it.
    qz::base::config::Configuration::loadString("[IVI]\npos_change_polling_in_s = 0\n");
    EXPECT_TRUE(pick({}).empty());
    // Waits for the main thread once more, since the timer would be started after the publication
    // that pick() returns on.
    onMain([] {});
    EXPECT_EQ(m_timers.running(), 0u);
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, "Less than 0, timeSec = 0"));
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_DEBUG, "startTimer failed"));
}

// Asking for details while distances are followed restarts the timer on them; released, it
// says why nothing is followed.
TEST_F(MapPickingDetailsTest, DetailsRestartTheDistanceTimerOnlyWhileThePickIsFollowed) {
    bringUpForPicking();
    // The texts are compared in full, because the third starts with the fourth and a match by
    // beginning would mix them up. The fourth is expected nowhere in this test; it is watched so
    // that a plain stop would show.
    const std::vector<std::string> watched = {
        "no trigger or release Call<Map::PickInMap>, m_numberOfPickInMap = 0",
        "need startTimerOfPickingResultDistanceUpdate",
        "need stopTimerOfPickingResultDistanceUpdate before startTimerOfPickingResultDistanceUpdate",
        "need stopTimerOfPickingResultDistanceUpdate", "startTimerOfPickingResultDistanceUpdate"};
    // Sends the request with one default element, which is enough for the timer logic, and returns
    // the watched lines logged meanwhile.
    const auto details = [&] {
        const std::size_t before = m_capture.lines().size();
        EXPECT_EQ(call<Map::RequestPickingDetailsRecord>(&Map::RequestPickingDetails,
                                                         [](auto& r) {
                                                             r.m_Argument.elementsListForDetails.resize(1);
                                                         }),
                  RESULT);
        std::vector<std::string> seen;
        const auto all = m_capture.lines();
        for (std::size_t i = before; i < all.size(); ++i)
            if (std::find(watched.begin(), watched.end(), all[i].m_Text) != watched.end())
                seen.push_back(all[i].m_Text);
        return seen;
    };
    bl::mgr::route::LocalRouteSettings settings;
    // Without a waypoint in the route the picked destination would be left out and the pick would
    // be empty, so there would be no result to follow.
    m_routes.calculated.insertWaypoint(0, waypoint("Munich", "Promenadeplatz", 48.0), settings, false);
    ASSERT_FALSE(pick({picked(11, 48.0, mapviewer::ElementDestination{0, 4})}).empty());
    ASSERT_TRUE(waitOnMain([this] { return m_timers.running() == 1; }));
    // The lines say: a start is needed, a running timer is stopped first, then it starts. The
    // count of 1 below shows that the old timer was replaced and not joined by a second one.
    EXPECT_EQ(details(), (std::vector<std::string>{watched[1], watched[2], watched[4]}));
    EXPECT_EQ(m_timers.running(), 1u);
    EXPECT_EQ(call<Map::ReleasePickInMapRecord>(&Map::ReleasePickInMap), RESULT);
    // After the release the number of picks is 0, and just the line giving that reason is logged.
    // The request itself is still answered with RESULT.
    EXPECT_EQ(details(), (std::vector<std::string>{watched[0]}));
    EXPECT_EQ(m_timers.running(), 0u);
}

TEST_F(MapPickingDetailsTest, AParkingIsTitledByItsNameOrTheLanguagesWordForIt) {
    bringUpForPicking();
    // A name that is present and not empty wins. Otherwise the language decides: "Parking lot" for
    // "eng", "駐車場" for "vie" and "jpn". An empty name and a missing one are separate cases because
    // the second has no field to read at all.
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
        // Field 0 is the name and field 4 the description. With a null name the field is not
        // created, so the view has to cope with its absence.
        if (c.name != nullptr) parking.fields[0] = std::string(c.name);
        parking.fields[4] = std::string("Open 24 h");
        const auto result = pickParking(parking);
        EXPECT_EQ(result.elementType, ElementType::VICS_PARKING);
        EXPECT_EQ(result.title, c.title);
        // Valid in every case, since the fallback word fills the title when the parking has no
        // name of its own.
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
    // Just the two fields that are shown are requested.
    EXPECT_EQ(calls.back().arguments[1], "0,4");
}

// A picked POI and an address-book entry that the engine answers with a POI item get the same
// lines as a POI (only the address book keeps the number as stored, and holds it as its own);
// both are POIs.
TEST_F(MapPickingDetailsTest, AnAddressBookEntryAnsweredWithAPoiItemIsAPoi) {
    bringUpForPicking();
    namespace InfoTypes = navigation::InfoTypes;
    using Detail = InfoTypes::LocationDetailType;
    pellium::location::PoiItemEx poi;
    poi.name = "Cafe am Markt";
    poi.attributes = {{1, 1, std::string("Cafe am Markt"), "Name"},
                      {3, 1, std::string("Markt 8, Ulm"), "Address"},
                      {4, 1, std::string("+49 731 2900810"), "Phone"},
                      {7, 1, std::string("www.cafe.example"), "Web address"}};
    // The expected lines in display order. Comparing the pairs as a whole checks the kind, the
    // text and the order, and that no line is added.
    const std::vector<std::pair<Detail, std::string>> lines = {{Detail::NAME, "Cafe am Markt"},
                                                               {Detail::ADDRESS, "Markt 8, Ulm"},
                                                               {Detail::PHONE_NO, "+49 731 2900810"},
                                                               {Detail::WWW, "www.cafe.example"}};
    const struct {
        const char* name;
        mapviewer::PickedElement element;
        ElementType type;
    } cases[] = {
        {"a POI", picked(2, 48.0, mapviewer::ElementPoi{{'P'}}), ElementType::POI},
        {"an address-book entry", picked(9, 48.0, mapviewer::ElementSpecialPoi{1, {'A'}}),
         ElementType::ADDRESS_BOOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The location service is kept silent so that the answer can be sent with the id of the
        // request, as for the parkings.
        control::scriptNoReply<pellium::location::Location>("ResolveLocationId");
        const mapviewer::PickedElements elements = {c.element};
        control::scriptReply<mapviewer::MapViewerControl>(
            "PickPosition", [elements](mapviewer::MapViewerControl::IListener& l, pellium::Ticket t) {
                l.onPickPosition(t, elements);
            });
        const std::size_t before = countOf(m_picked, ViewId::PRIMARY);
        const std::size_t asked = control::callCount("location::Location", "ResolveLocationId");
        ASSERT_EQ(call<Map::PickInMapRecord>(&Map::PickInMap), RESULT);
        ASSERT_TRUE(waitOnMain(
            [asked] { return control::callCount("location::Location", "ResolveLocationId") > asked; }));
        const auto requests = control::calls("location::Location");
        ASSERT_GE(requests.back().arguments.size(), 2u);
        // The request id is the second argument in hexadecimal; the size check above keeps that
        // access within the list.
        const auto requestId = static_cast<std::uint32_t>(std::stoul(requests.back().arguments[1], nullptr, 16));
        ASSERT_TRUE(control::notify<pellium::location::Location>(
            [requestId, poi](pellium::location::Location::IListener& l) { l.onResolveLocationId(requestId, 2, poi); }));
        ASSERT_TRUE(waitOnMain([&] { return countOf(m_picked, ViewId::PRIMARY) > before; }));
        const auto list = valuesOf(m_picked, ViewId::PRIMARY).back().pickingResults.pickingResultList;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].elementType, c.type);
        EXPECT_EQ(list[0].title, "Cafe am Markt");
        // The two kinds of result hold their lines in different detail types. The pointer is set
        // from whichever is present and points into `list`, so `list` has to live until the last
        // check.
        const InfoTypes::LocationDetailInfos* infos = nullptr;
        if (const auto* detail = std::get_if<MapInfos::PickingResultDetailPoi>(&list[0].pickingResultDetailData))
            infos = &detail->locationDetailInfos;
        const auto* book = std::get_if<MapInfos::PickingResultDetailAddressBookPoi>(&list[0].pickingResultDetailData);
        if (book != nullptr) {
            infos = &book->locationDetailInfos;
            EXPECT_EQ(book->phoneNumber, "+49 731 2900810");
            EXPECT_TRUE(book->phoneNumberValid);
        }
        // Still null if the result has neither of the two types. The test then ends here, before
        // the pointer is used.
        ASSERT_NE(infos, nullptr);
        EXPECT_EQ(infos->locationType, InfoTypes::LocationType::POI);
        EXPECT_TRUE(infos->coordinateValid);
        EXPECT_EQ(infos->coordinate.latitude, 48.0);
        std::vector<std::pair<Detail, std::string>> shown;
        for (const auto& line : infos->locationDetails) shown.emplace_back(line.type, line.content);
        EXPECT_EQ(shown, lines);
    }
}

TEST_F(MapPickingDetailsTest, AWaypointIsTitledByItsPlaceOnTheRouteAndHighlightedOnRequest) {
    bringUpForPicking();
    bl::mgr::route::LocalRouteSettings settings;
    m_routes.calculated.insertWaypoint(0, waypoint("Munich", "Promenadeplatz", 48.0), settings, false);
    m_routes.calculated.insertWaypoint(1, waypoint("Augsburg", "Maximilianstrasse", 48.3), settings, false);
    // Sets the second waypoint as the one being driven to, which is what the segment number 2
    // further down is derived from.
    m_routes.calculated.setCurrentWaypointIndex(1);
    // With two waypoints, number 1 is the last and is titled as the destination, while number 0 is
    // a stop on the way and gets its place counted from 1. The blank at the end of the destination
    // titles is part of the expected text.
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
        // The icon lies at 47.0, away from both waypoints. The title comes from the number in the
        // element and the route, not from the position.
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
    // Three elements give two results: number 2 has no waypoint in a route of two. The POI was
    // picked first but is expected second.
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[0].elementType, ElementType::DESTINATION);
    EXPECT_EQ(list[1].elementType, ElementType::POI);
    const auto& destination = list[0];
    // Waypoint 1 lies at 48.3, and waypoint() puts the whole degrees into the id, hence 48.
    EXPECT_EQ(destination.locationId, (std::vector<std::uint8_t>{'W', 48}));
    EXPECT_TRUE(destination.locationIdValid);
    const auto& detail =
        std::get<MapInfos::PickingResultDetailDestination>(destination.pickingResultDetailData);
    // Counted from 0 as in the picked element, unlike the number in the title and the segment id,
    // which are counted from 1.
    EXPECT_EQ(detail.destinationNumber, 1u);
    EXPECT_TRUE(detail.destinationNumberValid);
    // The segment the vehicle drives: the current waypoint's, counted from 1.
    EXPECT_EQ(detail.routeSegmentId, 2u);
    EXPECT_TRUE(detail.routeSegmentIdValid);
    EXPECT_FALSE(detail.locationString.empty());
    EXPECT_NEAR(detail.locationDetailInfos.coordinate.latitude, 48.3, 1e-6);
    std::vector<std::string> lines;
    for (const auto& l : detail.locationDetailInfos.locationDetails) lines.push_back(l.typeName + "=" + l.content);
    // The address line repeats the location string instead of a fixed text, so the test checks
    // that both agree without depending on how the address is formatted.
    EXPECT_EQ(lines, (std::vector<std::string>{"COUNTRY_NAME=Germany", "CITY_NAME=Augsburg",
                                               "STREET_NAME=Maximilianstrasse",
                                               "ADDRESS=" + detail.locationString}));

    // Only the waypoint of the two results is highlighted; an unknown result and a POI alone
    // highlight nothing, and the engine still hears it.
    forgetRequests();
    // The unknown result is a copy of the destination with another title, so comparing the
    // location alone would highlight it too. Together with the POI, three results are passed and
    // one element is expected.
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
    // The first request names the one waypoint, and the "-" of the second is a request without
    // elements. Sending it matters: the engine is told that nothing is to be highlighted now.
    EXPECT_EQ(mainViewRequests("HighlightElements", main()),
              (std::vector<std::vector<std::string>>{{"11:4/1:1"}, {"-"}}));
    // The engine's answers are only logged (by every view: the engine tells all its listeners).
    EXPECT_TRUE(waitOnMain(
        [this] { return m_capture.count(qz::base::log::LEVEL_DEBUG, "onHighlightElements") >= 2; }));

    // Without a route nothing of a waypoint is known: the pick is empty.
    m_routes.calculated.clear();
    // Number 0 was valid before; after clear() the fake answers 0 for the calculated route, so the
    // same element has no waypoint to describe it and is left out.
    EXPECT_TRUE(pick({picked(11, 48.3, mapviewer::ElementDestination{0, 4})}).empty());
}
