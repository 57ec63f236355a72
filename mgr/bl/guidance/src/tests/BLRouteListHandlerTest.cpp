// The route list handler against a recording fake of the engine's road book: a guided route's
// road book becomes the list once every travel time is in, the list follows the car, answers
// of others and of a road book thrown away are left alone, and the avoidance statuses gate
// and mark the lists.

#include <algorithm>
#include "FakeGuidance.h"
#include "FakeLocation.h"
#include "FakeRoadbook.h"
#include "RouteThrough.h"
#include "guidance/BLRouteListHandler.h"

#include "common/BLLocation.h"
#include "common/BLRoute.h"
#include "common/BLRouteContainer.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/ResourcesBinder.h"
#include "guidancetest/FakeGuidanceController.h"
#include "lifecycle/FakeConfiguration.h"
#include "qztest/Agents.h"
#include "qztest/LogCapture.h"
#include "qztest/ManualTimers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bl::mgr::guidance;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace roadbook = pellium::roadbook;
namespace RouteInfos = qz::iface::mgr::com::quellor::navigation::RouteInfos;
namespace Extension = qz::iface::mgr::com::quellor::navigation::RouteInfosExtensionTypes;
using Ticket = pellium::Ticket;

using FakeRoadbook = bl::mgr::guidance::testing::FakeRoadbook;
using FakeLocation = bl::mgr::guidance::testing::FakeLocation;
using bl::mgr::guidance::testing::addressOf;
using bl::mgr::guidance::testing::freeTextPoi;
using bl::mgr::guidance::testing::poiNamed;
using bl::mgr::guidance::testing::routeOf;
using bl::mgr::guidance::testing::routeThrough;

class RecordingClient : public IRouteListClient {
public:
    const char* getClientName() override { return "RecordingClient"; }
    void notifyRouteList(const RouteListInfos& infos) override { lists.push_back(infos); }
    void notifyHighwayList(const HighwayListInfos& infos) override { highwayLists.push_back(infos); }
    std::vector<HighwayListInfos> highwayLists;
    void notifyGuidedRoutePathChanged(std::uint32_t uid) override { uids.push_back(uid); }
    void notifyRouteScanFinished() override { ++scansFinished; }
    std::vector<RouteListInfos> lists;
    int scansFinished = 0;
    std::vector<std::uint32_t> uids;
};

// Travel time at a distance: one second per 1000 cm.
std::vector<roadbook::TravelTime> timesOf(const std::vector<uint32_t>& distances, uint32_t divisor = 1000) {
    std::vector<roadbook::TravelTime> times;
    for (uint32_t d : distances) times.push_back({d, d / divisor});
    return times;
}

roadbook::UpdateInformation updateItem(uint32_t start, uint32_t end, const std::string& name = "",
                                 uint64_t number = 0) {
    roadbook::UpdateInformation u;
    u.locationId.assign(name.begin(), name.end());
    u.detail = number;
    u.StartOfEvent = start;
    u.EndOfEvent = end;
    return u;
}

// A route of 1000 m: "Alpha" for its first 400 m, "Beta" to the destination (waypoint 1);
// every other type the list waits for reports the whole route without items.
std::vector<roadbook::ProgressInformation> roadBook() {
    std::vector<roadbook::ProgressInformation> book{
        {roadbook::ELEMENT_WAYPOINT, 0, {updateItem(0, 0, "", 1)}},
        {roadbook::ELEMENT_ROAD_NAME, 0, {updateItem(100000, 60000, "Alpha"), updateItem(60000, 0, "Beta")}},
        {roadbook::ELEMENT_START_OF_ROUTE, 0, {updateItem(100000, 100000)}},
    };
    for (int32_t type : {2000, 1003, 1004, 1100, 1005}) book.push_back({type, 0, {}});
    return book;
}

struct Entry {
    std::string name;
    RouteInfos::RouteListElementType type;
    double distanceM;
    double lengthM;
    uint32_t timeOfElement;
    uint32_t timeToStart;
};

std::vector<Entry> entriesOf(const RouteListInfos& infos) {
    std::vector<Entry> entries;
    for (const auto& info : infos.routeListElementInfos) {
        entries.push_back({info.roadInfo, info.elementType, info.distanceToStartOfElementAsValue,
                           info.lengthOfElementAsValue, info.timeOfElementSecond,
                           info.timeToStartOfElementSecond});
    }
    return entries;
}

void expectEntries(const RouteListInfos& infos, const std::vector<Entry>& expected) {
    const std::vector<Entry> actual = entriesOf(infos);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].type, expected[i].type);
        EXPECT_DOUBLE_EQ(actual[i].distanceM, expected[i].distanceM);
        EXPECT_DOUBLE_EQ(actual[i].lengthM, expected[i].lengthM);
        EXPECT_EQ(actual[i].timeOfElement, expected[i].timeOfElement);
        EXPECT_EQ(actual[i].timeToStart, expected[i].timeToStart);
    }
}

using Type = RouteInfos::RouteListElementType;

class RouteListHandlerTest : public ::testing::Test {
protected:
    RouteListHandlerTest()
        : m_handler(qz::core::ResourcesBinder(), nullptr, nullptr,
                    [](std::uint64_t number, std::string& name) {
                        if (number != 1) return false;
                        name = "Home";
                        return true;
                    },
                    [this] { return m_nowMs; }, [this] { return m_secondsOfDay; }) {
        m_handler.start(&m_roadBook, &m_location);
        m_handler.registerRouteListClient(&m_client);
        m_handler.startRouteListInfo(0, 0);
        m_handler.isSendRouteInfo(true);
    }
    ~RouteListHandlerTest() override { m_handler.stop(); }

    // The route guided, its road book confirmed, and every travel time asked answered.
    void confirmRoadBook(uint32_t uid = 7) {
        m_handler.guidedRouteChanged(m_route);
        ASSERT_EQ(m_roadBook.subscriptions.size(), 1u);
        m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {uid, 0}, 1, roadBook());
        answerLocations();
    }
    // Every location asked for so far answered as the engine would: the motorway's
    // interchanges as POIs, roads as addresses with their street.
    void answerLocations() {
        for (const FakeLocation::Resolve& r : m_location.resolves) {
            const std::string text(r.locationId.begin(), r.locationId.end());
            if (text == "Dasing") {
                pellium::location::PoiItemEx poi;
                poi.name = text;
                m_handler.onResolveLocationId(r.requestId, 2, poi);
            } else {
                pellium::location::AddressDetails address;
                address.attributes.push_back({170, text});
                m_handler.onResolveLocationId(r.requestId, 1, address);
            }
        }
        m_location.resolves.clear();
    }
    // The car at carCm before the end of the guided route (handle 3, uid 7).
    void carAt(uint32_t carCm) {
        roadbook::VehiclePosition position;
        position.m_RouteHandle = 3;
        position.uid = {7, 0};
        position.carPositionCm = carCm;
        m_handler.setVehiclePositionInformation({position});
    }
    void answerTravelTimes(std::size_t request, uint32_t divisor = 1000) {
        const FakeRoadbook::TravelTimes& asked = m_roadBook.travelTimes.at(request);
        m_handler.onGetRemainingTravelTime(asked.ticket, 3, {7, 0}, timesOf(asked.distances, divisor));
    }
    // Only the highway list runs, on this road book, the car at carCm before the route's end and
    // every name and travel time answered.
    void highwayListAt(const std::vector<roadbook::ProgressInformation>& book, uint32_t carCm) {
        m_handler.stopRouteListInfo(0);
        m_handler.startHighwayListInfo();
        m_handler.guidedRouteChanged(m_route);
        m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, book);
        answerLocations();
        answerTravelTimes(0);
        carAt(carCm);
        answerTravelTimes(1);
    }
    // The next list the clients get: one interval later.
    const RouteListInfos& nextList() {
        m_nowMs += 1000;
        m_handler.refresh();
        return m_client.lists.back();
    }

    std::uint64_t m_nowMs = 100000;
    std::uint64_t m_secondsOfDay = 8 * 3600;
    FakeRoadbook m_roadBook;
    FakeLocation m_location;
    RecordingClient m_client;
    std::shared_ptr<bl::mgr::common::BLRouteContainer> m_route =
        std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 3);
    BLRouteListHandler m_handler;
};

TEST_F(RouteListHandlerTest, AGuidedRoadBookBecomesTheListOnceEveryTravelTimeIsIn) {
    confirmRoadBook();
    const FakeRoadbook::Subscription& subscription = m_roadBook.subscriptions.front();
    EXPECT_EQ(subscription.route, 3);
    EXPECT_EQ(subscription.role, 1);
    EXPECT_NE(subscription.ticket, nullptr);
    EXPECT_EQ(subscription.types, (std::vector<int32_t>{1, 1510, 2000, 1000, 1001, 1003, 1004,
                                                        1005, 1006, 1103, 1100, 10}));
    EXPECT_EQ(m_client.uids.back(), 7u);
    // Start and end of every new element, the route's start once; in the road book's order.
    ASSERT_EQ(m_roadBook.travelTimes.size(), 1u);
    EXPECT_EQ(m_roadBook.travelTimes[0].mode, roadbook::TIME_MODE_TO_END);
    EXPECT_EQ(m_roadBook.travelTimes[0].distances,
              (std::vector<uint32_t>{0, 100000, 60000, 60000, 0, 100000}));
    // Nothing is ready while answers are missing.
    m_handler.requestRouteList(0, 0, 10);
    EXPECT_TRUE(m_handler.readyKeys().empty());
    answerTravelTimes(0);
    EXPECT_EQ(m_handler.readyKeys(), (std::vector<int32_t>{100000, 60005, 5, 0}));
    const RouteListInfos& list = nextList();
    EXPECT_EQ(list.totalNumberOfElements, 4u);
    // The all-default entry first, then the roads and the destination from the route's start.
    expectEntries(list, {{"", Type::INVALID, 0, 0, 0, 0},
                         {"Alpha", Type::ROADNAME, 400, 400, 40, 0},
                         {"Beta", Type::ROADNAME, 1000, 600, 60, 40},
                         {"Home", Type::DESTINATION, 1000, 0, 0, 100}});
    EXPECT_EQ(list.routeListElementInfos[1].indexInRouteList, 0u);
    EXPECT_EQ(list.routeListElementInfos[3].destinationOfSegment, 2u);
    EXPECT_EQ(list.routeListElementInfos[3].routeInfoProperties.waypoint,
              RouteInfos::RouteInfoPropertyPresence::PRESENT);
    // 40 s after 8:00, to the nearest minute, "about".
    EXPECT_EQ(list.routeListElementInfos[2].etaAtStartOfElement, "8:01 頃");
    EXPECT_EQ(m_handler.openTickets(), 0u);
}

TEST_F(RouteListHandlerTest, AListElementNamesItsRoadBookStretch) {
    confirmRoadBook();
    answerTravelTimes(0);
    m_nowMs += 1000;
    m_handler.refresh();
    struct Case {
        uint32_t index;
        bool found;
        RouteSection section;
    };
    const std::vector<Case> cases{{0, true, {100000, 60000}}, {2, true, {0, 0}}, {3, false, {}}, {99, false, {}}};
    qztest::LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::uint32_t uid = 0;
        std::uint32_t watermark = 1;
        RouteSection section;
        IBLRouteListControl::RouteContainerPtr route;
        ASSERT_EQ(m_handler.getRouteListIndex(c.index, uid, watermark, section, route), c.found);
        if (!c.found) continue;
        EXPECT_EQ(uid, 7u);
        EXPECT_EQ(watermark, 0u);
        EXPECT_EQ(route, m_route);
        EXPECT_EQ(section.m_Start, c.section.m_Start);
        EXPECT_EQ(section.m_End, c.section.m_End);
    }
    // The index runs straight into the words.
    EXPECT_TRUE(capture.has(qz::base::log::LEVEL_DEBUG, "index = 99can't find this RouteInfo"));
    // The stretch is the element information's to tell.
    std::size_t stretches = 0;
    for (const qztest::LogLine& line : capture.lines()) {
        if (line.m_Text != "get RouteSection from m_roadBookElements by index") continue;
        ++stretches;
        EXPECT_EQ(line.m_Context, "bl::mgr::guidance::RouteListElementInformation");
    }
    EXPECT_EQ(stretches, 2u);
    m_handler.stopRouteListInfo(0);
    std::uint32_t uid = 0, watermark = 0;
    RouteSection section;
    IBLRouteListControl::RouteContainerPtr route;
    EXPECT_FALSE(m_handler.getRouteListIndex(0, uid, watermark, section, route));
}

// The lines of the replies name the route with its calculation, and an empty notification as
// such.
TEST_F(RouteListHandlerTest, TheLinesNameTheRouteWithItsCalculation) {
    qztest::LogCapture capture;
    confirmRoadBook();
    ASSERT_EQ(m_roadBook.searches.size(), 1u);
    m_handler.onSearchFirstLocationOfTypes(m_roadBook.searches.back().ticket, 3, 1, 1003, 1004, {}, {});
    m_handler.onSubscriptionUpdate({11}, 3, {7, 0});
    m_handler.onProgressNotification(3, {7, 0}, {});
    m_handler.onProgressNotification(4, {7, 0}, roadBook());
    m_handler.onGetGeoPosition(nullptr, 3, {7, 0}, {});
    m_handler.onGetRemainingTravelTime(m_roadBook.travelTimes.at(0).ticket, 5, {7, 1},
                                       timesOf(m_roadBook.travelTimes.at(0).distances));
    const struct {
        int level;
        const char* text;
    } lines[] = {
        {qz::base::log::LEVEL_DEBUG,
         "      ! SubscriptionHandle: 11 RouteHandle: {rid=3, uid=7, wm=0} RoutePathRole: 1 UpdateSize: 1"},
        {qz::base::log::LEVEL_DEBUG,
         "onSearchFirstLocationOfTypes! RouteHandle: {rid=3} RoutePathRole: 1 forwardsType: 1003 backwardsType: 1004"},
        {qz::base::log::LEVEL_DEBUG, "onSubscriptionUpdate: {rid=3, uid=7, wm=0}"},
        {qz::base::log::LEVEL_DEBUG, "onProgressNotification: {rid=3, uid=7, wm=0} UpdateSize: none"},
        {qz::base::log::LEVEL_ERROR, "Information empty!"},
        {qz::base::log::LEVEL_DEBUG, "onProgressNotification: {rid=4, uid=7, wm=0} UpdateSize: 8"},
        {qz::base::log::LEVEL_WARN, "Not our routeHandle! Ignored ({rid=4, uid=7, wm=0})"},
        {qz::base::log::LEVEL_DEBUG, "onGetGeoPosition: {rid=3, uid=7, wm=0} GeoPositionList: 0"},
        {qz::base::log::LEVEL_DEBUG, "onGetRemainingTravelTime: {rid=5, uid=7, wm=1} TravelTimeList: 6"},
        {qz::base::log::LEVEL_DEBUG, "Not our routeHandle! ({rid=5, uid=7, wm=1})"},
    };
    for (const auto& line : lines) EXPECT_TRUE(capture.has(line.level, line.text)) << line.text;
}

// The calculation ranges a notification reports are noted before its requests go out.
TEST_F(RouteListHandlerTest, TheRangesAreNotedBeforeTheRequestsGoOut) {
    qztest::LogCapture capture;
    confirmRoadBook();
    const std::vector<std::string> texts = capture.texts(qz::base::log::LEVEL_DEBUG);
    const auto at = [&texts](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    const auto ranges = at("updateElementStatus CalculateRangeWithRouteList:0");
    const auto times = at("send RemainingTravelTime to PL with distanceList:6");
    ASSERT_LT(ranges, static_cast<std::ptrdiff_t>(texts.size()));
    ASSERT_LT(times, static_cast<std::ptrdiff_t>(texts.size()));
    EXPECT_LT(ranges, times);
}

// A refresh asked for with nothing new in the road book still builds the list afresh: its
// arrival times are those of now.
TEST_F(RouteListHandlerTest, ARefreshWithNothingNewBuildsTheListAfresh) {
    confirmRoadBook();
    answerTravelTimes(0);
    m_nowMs += 1000;
    m_handler.requestRouteList(0, 0, 10);
    ASSERT_EQ(m_client.lists.back().routeListElementInfos.size(), 4u);
    EXPECT_EQ(m_client.lists.back().routeListElementInfos[2].etaAtStartOfElement, "8:01 頃");
    // An hour later the client asks again.
    m_secondsOfDay += 3600;
    m_nowMs += 1000;
    m_handler.requestRouteList(0, 0, 10);
    ASSERT_EQ(m_client.lists.back().routeListElementInfos.size(), 4u);
    EXPECT_EQ(m_client.lists.back().routeListElementInfos[2].etaAtStartOfElement, "9:01 頃");
}

// Before the road book has given anything there is nothing to build: the list goes out empty,
// whether the list or the highway list was started or the sending switched on.
TEST_F(RouteListHandlerTest, BeforeAnyRoadBookTheListGoesOutEmpty) {
    qztest::LogCapture capture;
    m_handler.isSendRouteInfo(true);
    m_handler.startHighwayListInfo();
    m_nowMs += 1000;
    m_handler.requestRouteList(0, 0, 10);
    EXPECT_TRUE(capture.has(qz::base::log::LEVEL_DEBUG,
                            "transformElementInformationListIntoOutputList: numElmnts=0 No need to update."));
    EXPECT_TRUE(capture.has(qz::base::log::LEVEL_WARN, "startIndex too large: (0) >= (0)"));
    ASSERT_FALSE(m_client.lists.empty());
    EXPECT_EQ(m_client.lists.back().totalNumberOfElements, 0u);
    EXPECT_TRUE(m_client.lists.back().routeListElementInfos.empty());
    // The first road book fills it.
    confirmRoadBook();
    answerTravelTimes(0);
    EXPECT_EQ(nextList().totalNumberOfElements, 4u);
}

// A road book without elements still has its output line, with the subscribed route's length
// and travel time: here the recalculated road book that replaced the first one.
TEST_F(RouteListHandlerTest, AnEmptyRoadBookStillWritesTheOutputLine) {
    m_route->distanceCm = 123400;
    m_route->timeToDestinationS = 567;
    m_handler.guidedRouteChanged(m_route);
    ASSERT_EQ(m_roadBook.subscriptions.size(), 1u);
    qztest::LogCapture capture;
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, {});
    m_handler.onSubscriptionUpdate({11}, 3, {8, 0});
    m_nowMs += 1000;
    m_handler.requestRouteList(0, 0, 10);
    EXPECT_TRUE(capture.has(qz::base::log::LEVEL_DEBUG,
                            "transformElementInformationListIntoOutputList: numElmnts=0, "
                            "routeHandle={rid=3, uid=8, wm=0}, routeLength=123400, routeTravelTime=567 "
                            "output list: 1; 0"));
}

TEST_F(RouteListHandlerTest, WindowsOfTheListAreSentAsAsked) {
    confirmRoadBook();
    answerTravelTimes(0);
    struct Case {
        uint32_t start, num;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases{
        {1, 2, {"Alpha", "Beta"}}, {3, 5, {"Home"}}, {0, 0, {"", "Alpha", "Beta", "Home"}}, {4, 1, {}},
        // A count past 2^32 ends at the list's end, not below the start.
        {2, UINT32_MAX, {"Beta", "Home"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.num));
        m_nowMs += 1000;
        m_handler.requestRouteList(0, c.start, c.num);
        std::vector<std::string> names;
        for (const auto& info : m_client.lists.back().routeListElementInfos) names.push_back(info.roadInfo);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(m_client.lists.back().totalNumberOfElements, 4u);
    }
}

TEST_F(RouteListHandlerTest, TheAskedWindowOutlivesARecalculatedRoadBook) {
    confirmRoadBook();
    answerTravelTimes(0);
    m_nowMs += 1000;
    m_handler.requestRouteList(0, 1, 2);
    ASSERT_EQ(m_client.lists.back().routeListElementInfos.size(), 2u);
    // A new road book of the same subscription: the client's window still holds for it.
    m_handler.onSubscriptionUpdate({11}, 3, {8, 0});
    m_handler.onProgressNotification(3, {8, 0}, roadBook());
    answerLocations();
    m_handler.onGetRemainingTravelTime(m_roadBook.travelTimes.back().ticket, 3, {8, 0},
                                       timesOf(m_roadBook.travelTimes.back().distances));
    std::vector<std::string> names;
    for (const auto& info : nextList().routeListElementInfos) names.push_back(info.roadInfo);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(m_client.lists.back().totalNumberOfElements, 4u);
}

TEST_F(RouteListHandlerTest, ElementsAreNamedByTheirStrongestItem) {
    // A toll booth cutting "Alpha", a ferry and an unnamed road up to a destination without a
    // name (the car's own entry first).
    std::vector<roadbook::ProgressInformation> book{
        {roadbook::ELEMENT_WAYPOINT, 0, {updateItem(0, 0, "", 2)}},
        {roadbook::ELEMENT_ROAD_NAME, 0, {updateItem(100000, 60000, "Alpha"), updateItem(40000, 0)}},
        {2000, 0, {updateItem(60000, 40000, "Fähre")}},
        {1100, 0, {updateItem(80000, 80000)}},
        {roadbook::ELEMENT_START_OF_ROUTE, 0, {updateItem(100000, 100000)}},
    };
    for (int32_t type : {1003, 1004, 1005}) book.push_back({type, 0, {}});
    m_handler.guidedRouteChanged(m_route);
    ASSERT_EQ(m_roadBook.subscriptions.size(), 1u);
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, book);
    answerLocations();
    answerTravelTimes(0);
    m_nowMs += 1000;
    m_handler.requestRouteList(0, 0, 0);
    std::vector<std::string> names;
    for (const auto& info : m_client.lists.back().routeListElementInfos) names.push_back(info.roadInfo);
    EXPECT_EQ(names, (std::vector<std::string>{"", "Alpha", "Toll gate", "Alpha", "Ferry", "Unnamed road", "Unnamed road"}));
}

// A ferry that ends where a road runs on: the road is cut at the ferry's end, where the ferry's
// own element stands already. The part of the road beyond the cut asks its times again, and
// the element before the cut, the ferry's, is asked for the road's name and its times.
TEST_F(RouteListHandlerTest, ACutBeforeAnElementThatStandsThereAlreadyAsksForBothParts) {
    std::vector<roadbook::ProgressInformation> book{
        {roadbook::ELEMENT_WAYPOINT, 0, {updateItem(0, 0, "", 1)}},
        {roadbook::ELEMENT_ROAD_NAME, 0, {updateItem(100000, 0, "Alpha")}},
        {2000, 0, {updateItem(60000, 40000, "Fähre")}},
    };
    m_handler.guidedRouteChanged(m_route);
    qztest::LogCapture capture;
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, book);
    std::vector<std::string> asked;
    for (const FakeLocation::Resolve& r : m_location.resolves) asked.emplace_back(r.locationId.begin(), r.locationId.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"Alpha", "Fähre", "Alpha"}));
    EXPECT_TRUE(capture.has(qz::base::log::LEVEL_DEBUG, "->PL ResolveLocationId, elementType: Road Name 40005"));
    // The destination, the whole road, the road from the cut on, the ferry's element.
    ASSERT_EQ(m_roadBook.travelTimes.size(), 1u);
    EXPECT_EQ(m_roadBook.travelTimes[0].distances, (std::vector<uint32_t>{0, 100000, 0, 40000, 0, 60000, 40000}));
}

TEST_F(RouteListHandlerTest, ElementsWaitForTheNamesTheEngineResolves) {
    // A service area and an exit at one place: only the area is asked for; the motorway
    // section and the waypoint have nothing to resolve.
    std::vector<roadbook::ProgressInformation> book = roadBook();
    book.push_back({roadbook::ELEMENT_SERVICE_AREA, 0, {updateItem(30000, 30000, "Rasthof")}});
    book[5].m_UpdateInformation = {updateItem(30000, 30000, "Dasing")};  // 1004
    book.push_back({roadbook::ELEMENT_MOTORWAY_SECTION, 0, {updateItem(50000, 10000, "A8")}});
    m_handler.guidedRouteChanged(m_route);
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, book);
    std::vector<std::string> asked;
    for (const FakeLocation::Resolve& r : m_location.resolves) asked.emplace_back(r.locationId.begin(), r.locationId.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"Alpha", "Beta", "Rasthof"}));
    EXPECT_EQ(m_handler.openLocationRequests(), 3);
    answerTravelTimes(0);
    // The elements wait for their names; an answer of another listener changes nothing.
    EXPECT_TRUE(m_handler.readyKeys().empty());
    pellium::location::AddressDetails other;
    other.attributes.push_back({170, "Other"});
    m_handler.onResolveLocationId(m_location.resolves[0].requestId + 100, 1, other);
    EXPECT_EQ(m_handler.openLocationRequests(), 3);

    pellium::location::AddressDetails alpha;
    alpha.attributes = {{166, std::string("Germany")}, {170, std::string("Alphastrasse")}};
    m_handler.onResolveLocationId(m_location.resolves[0].requestId, 1, alpha);
    pellium::location::PoiItemEx area;
    area.name = "Rasthof Fuchsberg";
    m_handler.onResolveLocationId(m_location.resolves[2].requestId, 2, area);
    EXPECT_EQ(m_handler.openLocationRequests(), 1);
    EXPECT_TRUE(m_handler.readyKeys().empty());
    // A failed answer stops the waiting for every element: "Beta" goes out unnamed.
    m_handler.onResolveLocationIdError(m_location.resolves[1].requestId);
    EXPECT_EQ(m_handler.openLocationRequests(), 0);
    std::vector<std::string> names;
    for (const auto& info : nextList().routeListElementInfos) names.push_back(info.roadInfo);
    EXPECT_EQ(names, (std::vector<std::string>{"", "Alphastrasse", "Unnamed road", "Home"}));
}

TEST(RouteListHandlerLocale, ANewLanguageNamesEveryLocationAgain) {
    FakeRoadbook engine;
    FakeLocation location;
    guidancetest::FakeGuidanceController guidance;
    FakeConfiguration configuration("eng", "USA");
    std::uint64_t nowMs = 100000;
    BLRouteListHandler handler(qz::core::ResourcesBinder(), nullptr, &guidance,
                               [](std::uint64_t, std::string&) { return false; }, [&nowMs] { return nowMs; });
    RecordingClient client;
    handler.setConfigurationProvider(&configuration);
    handler.start(&engine, &location);
    handler.registerRouteListClient(&client);
    handler.startRouteListInfo(0, 0);
    handler.isSendRouteInfo(true);
    handler.guidedRouteChanged(std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 3));
    std::vector<roadbook::ProgressInformation> book = roadBook();
    book[1].m_UpdateInformation = {updateItem(100000, 0, "Alpha")};
    handler.onSubscribe(engine.subscriptions.back().ticket, 11, 3, {7, 0}, 1, book);
    const FakeRoadbook::TravelTimes& asked = engine.travelTimes.at(0);
    handler.onGetRemainingTravelTime(asked.ticket, 3, {7, 0}, timesOf(asked.distances));
    ASSERT_EQ(location.resolves.size(), 1u);
    handler.onResolveLocationIdError(location.resolves[0].requestId);
    auto names = [&] {
        nowMs += 1000;
        handler.refresh();
        std::vector<std::string> shown;
        for (const auto& info : client.lists.back().routeListElementInfos) shown.push_back(info.roadInfo);
        return shown;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"", "Unnamed road", "Unnamed road"}));

    // Every location is asked for again; the list goes out once the answers are in, in Russian.
    location.resolves.clear();
    const std::size_t sent = client.lists.size();
    qztest::LogCapture capture;
    configuration.setLocale("rus", "RUS");
    ASSERT_EQ(location.resolves.size(), 1u);
    // Every item is taken again, the destination's waypoint index too.
    EXPECT_EQ(capture.count(qz::base::log::LEVEL_DEBUG, "processUpdateInformation set wayPointIndex:1, posKey:0"), 1u);
    nowMs += 1000;
    handler.refresh();
    EXPECT_EQ(client.lists.size(), sent);
    pellium::location::AddressDetails alpha;
    alpha.attributes.push_back({170, std::string("Альфа")});
    handler.onResolveLocationId(location.resolves[0].requestId, 1, alpha);
    EXPECT_EQ(names(), (std::vector<std::string>{"", "Альфа", "Безымянная дорога"}));
    // A locale without a language (none from the engine yet) is taken, and logged, as it is.
    qztest::LogCapture empty;
    configuration.setLocale("", "");
    EXPECT_TRUE(empty.has(qz::base::log::LEVEL_DEBUG, "processLocaleChanged, LanguageCode: "));
    handler.stop();
}

// The list holds no maneuvers of its own: a new language has the guided route's maneuvers read
// again, and only with the engine's guidance.
TEST(RouteListHandlerLocale, ANewLanguageHasTheGuidedRoutesManeuversReadAgain) {
    for (const bool withGuidance : {true, false}) {
        SCOPED_TRACE(withGuidance ? "with the guidance service" : "without it");
        FakeRoadbook engine;
        bl::mgr::guidance::testing::FakeGuidance guidance;
        bl::mgr::guidance::testing::FakeGuidanceExported exported;
        guidancetest::FakeGuidanceController controller;
        FakeConfiguration configuration("eng", "USA");
        BLRouteListHandler handler(qz::core::ResourcesBinder(), nullptr, &controller,
                                   [](std::uint64_t, std::string&) { return false; });
        handler.setConfigurationProvider(&configuration);
        handler.start(&engine, nullptr, withGuidance ? &guidance : nullptr, &exported);
        handler.startRouteListInfo(0, 0);
        handler.guidedRouteChanged(std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 3));
        handler.onSubscribe(engine.subscriptions.back().ticket, 11, 3, {7, 0}, 1, roadBook());
        const int before = controller.maneuverListRequests;
        configuration.setLocale("rus", "RUS");
        EXPECT_EQ(controller.maneuverListRequests - before, withGuidance ? 1 : 0);
        EXPECT_TRUE(guidance.lists.empty());
        EXPECT_TRUE(exported.metaInfos.empty());
        handler.stop();
    }
}

// Positions are looked at as soon as the road book's notifications are on, before the
// subscription is confirmed.
TEST_F(RouteListHandlerTest, PositionsBeforeTheConfirmationAreLookedAt) {
    m_handler.guidedRouteChanged(m_route);
    ASSERT_EQ(m_roadBook.subscriptions.size(), 1u);
    qztest::LogCapture capture;
    carAt(90000);
    EXPECT_TRUE(capture.has(qz::base::log::LEVEL_DEBUG, "BLRouteListHandler::setVehiclePositionInformation called"));
    EXPECT_EQ(capture.count(qz::base::log::LEVEL_ERROR, "setVehiclePositionInformation: current car position not found!"),
              1u);
}

TEST_F(RouteListHandlerTest, TheListFollowsTheCar) {
    confirmRoadBook();
    answerTravelTimes(0);
    m_handler.requestRouteList(0, 0, 10);
    struct Step {
        uint32_t carCm;
        bool asked;  // the car's travel time asked (steps up to 50 m are not taken over)
        std::vector<std::string> names;
    };
    const std::vector<Step> steps{
        {70000, true, {"", "Alpha", "Beta", "Home"}},
        {68000, false, {"", "Alpha", "Beta", "Home"}},
        {50000, true, {"", "Beta", "Home"}},
        {1000, true, {"", "Beta", "Home"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.carCm);
        const std::size_t before = m_roadBook.travelTimes.size();
        carAt(step.carCm);
        ASSERT_EQ(m_roadBook.travelTimes.size(), before + (step.asked ? 1 : 0));
        if (step.asked) {
            EXPECT_EQ(m_roadBook.travelTimes.back().distances, std::vector<uint32_t>{step.carCm});
            answerTravelTimes(before);
        }
        std::vector<std::string> names;
        for (const auto& info : nextList().routeListElementInfos) names.push_back(info.roadInfo);
        EXPECT_EQ(names, step.names);
    }
    // At 10 m before the end: Home 10 m and 1 s ahead.
    const auto& home = m_client.lists.back().routeListElementInfos.back();
    EXPECT_DOUBLE_EQ(home.distanceToStartOfElementAsValue, 10);
    EXPECT_EQ(home.timeToStartOfElementSecond, 1u);
}

// While the car's own time is on its way the times count from the route's remaining time (the
// guidance's last figure for it); the car's answer then replaces it.
TEST_F(RouteListHandlerTest, UntilTheCarsOwnTimeIsInTheTimesCountFromTheRoutes) {
    m_route->timeToDestinationS = 120;
    confirmRoadBook();
    m_handler.requestRouteList(0, 0, 10);
    carAt(90000);
    ASSERT_EQ(m_roadBook.travelTimes.size(), 2u);
    // The elements' times and the route's start are in, the car's is not.
    answerTravelTimes(0);
    const RouteListInfos& early = nextList();
    expectEntries(early, {{"", Type::INVALID, 0, 0, 0, 0},
                          {"Alpha", Type::ROADNAME, 300, 299.95, 40, 20},
                          {"Beta", Type::ROADNAME, 900, 600, 60, 60},
                          {"Home", Type::DESTINATION, 900, 0, 0, 120}});
    ASSERT_EQ(early.routeListElementInfos.size(), 4u);
    EXPECT_EQ(early.routeListElementInfos[3].etaAtStartOfElement, "8:02 頃");
    // The car's own time: 90 s.
    answerTravelTimes(1);
    expectEntries(nextList(), {{"", Type::INVALID, 0, 0, 0, 0},
                               {"Alpha", Type::ROADNAME, 300, 299.95, 40, 0},
                               {"Beta", Type::ROADNAME, 900, 600, 60, 30},
                               {"Home", Type::DESTINATION, 900, 0, 0, 90}});
}

// Until the car's own time is in, the route's figure may fall short of the road book's time at
// an element ahead: the time to it is 0, and no fault of the engine's (DEBUG, not ERROR).
TEST_F(RouteListHandlerTest, ARouteTimeShortOfAnElementsBeforeTheCarsTimeIsNoError) {
    m_route->timeToDestinationS = 50;
    confirmRoadBook();
    m_handler.requestRouteList(0, 0, 10);
    carAt(90000);
    qztest::LogCapture capture;
    answerTravelTimes(0);
    const RouteListInfos& list = nextList();
    ASSERT_EQ(list.routeListElementInfos.size(), 4u);
    EXPECT_EQ(list.routeListElementInfos[2].timeToStartOfElementSecond, 0u);
    EXPECT_EQ(list.routeListElementInfos[3].timeToStartOfElementSecond, 50u);
    EXPECT_TRUE(capture.has(qz::base::log::LEVEL_DEBUG, "minus travel time, routeTravelTime: 50, element to endOfRoute: 60"));
    for (const std::string& text : capture.texts(qz::base::log::LEVEL_ERROR)) {
        EXPECT_EQ(text.find("minus travel time"), std::string::npos) << text;
    }
}

// The start-of-route answer gives the route's time from its start: coming after the car's own
// time it leaves the car's.
TEST_F(RouteListHandlerTest, AStartOfRouteAnswerAfterTheCarsTimeLeavesTheCarsTime) {
    m_route->timeToDestinationS = 120;
    confirmRoadBook();
    m_handler.requestRouteList(0, 0, 10);
    carAt(90000);
    ASSERT_EQ(m_roadBook.travelTimes.size(), 2u);
    answerTravelTimes(1);
    answerTravelTimes(0);
    expectEntries(nextList(), {{"", Type::INVALID, 0, 0, 0, 0},
                               {"Alpha", Type::ROADNAME, 300, 299.95, 40, 0},
                               {"Beta", Type::ROADNAME, 900, 600, 60, 30},
                               {"Home", Type::DESTINATION, 900, 0, 0, 90}});
}

// Inside an element the car has passed its start, so its time to the start is below zero:
// nothing wrong. An element ahead with more time left than the car has is the engine's fault.
TEST_F(RouteListHandlerTest, ANegativeTimeToAnElementIsAnErrorOnlyAheadOfTheCar) {
    confirmRoadBook();
    answerTravelTimes(0);
    m_handler.requestRouteList(0, 0, 10);
    struct Step {
        const char* what;
        uint32_t carCm;
        uint32_t divisor;  // the car's travel time: its distance divided by this
        std::size_t errors;
    };
    const std::vector<Step> steps{
        {"inside Alpha, 70 s left", 70000, 1000, 0},
        {"inside Alpha, 10 s left: Beta ahead needs 60 s", 90000, 9000, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        qztest::LogCapture capture;
        const std::size_t before = m_roadBook.travelTimes.size();
        carAt(step.carCm);
        ASSERT_EQ(m_roadBook.travelTimes.size(), before + 1);
        answerTravelTimes(before, step.divisor);
        const auto& list = nextList();
        ASSERT_EQ(list.routeListElementInfos.size(), 4u);
        EXPECT_EQ(list.routeListElementInfos[1].timeToStartOfElementSecond, 0u);
        std::size_t errors = 0;
        for (const std::string& text : capture.texts(qz::base::log::LEVEL_ERROR)) {
            errors += text.find("minus travel time") != std::string::npos;
        }
        EXPECT_EQ(errors, step.errors);
    }
}

// The end of a demo drive puts the car back at the route's start (the destination's distance)
// and asks the times from there; before that distance is known nothing is asked.
TEST_F(RouteListHandlerTest, TheEndOfADemoDrivePutsTheCarBackAtTheRoutesStart) {
    confirmRoadBook();
    std::size_t before = m_roadBook.travelTimes.size();
    m_handler.demoChangedOff();
    EXPECT_EQ(m_roadBook.travelTimes.size(), before);
    answerTravelTimes(0);
    const auto& asked = m_roadBook.travelTimes.front().distances;
    const std::uint32_t start = *std::max_element(asked.begin(), asked.end());
    before = m_roadBook.travelTimes.size();
    carAt(1000);
    ASSERT_EQ(m_roadBook.travelTimes.size(), before + 1);
    answerTravelTimes(before);
    before = m_roadBook.travelTimes.size();
    m_handler.demoChangedOff();
    ASSERT_EQ(m_roadBook.travelTimes.size(), before + 1);
    EXPECT_EQ(m_roadBook.travelTimes.back().distances.front(), start);
    EXPECT_GT(m_roadBook.travelTimes.back().distances.size(), 1u);
}

TEST_F(RouteListHandlerTest, ATravelTimeDriftAsksEveryElementAgainAndStoresTheAnswers) {
    confirmRoadBook();
    answerTravelTimes(0);
    carAt(90000);
    // 20 s left where the base said 100 s: the times of the elements ahead are asked again.
    m_handler.onGetRemainingTravelTime(m_roadBook.travelTimes.at(1).ticket, 3, {7, 0}, {{90000, 20}});
    ASSERT_EQ(m_roadBook.travelTimes.size(), 3u);
    EXPECT_EQ(m_roadBook.travelTimes[2].distances, (std::vector<uint32_t>{90000, 100000, 60000, 60000, 0, 0}));
    // Twice as fast now: every element's time is taken over, the car's entry first.
    answerTravelTimes(2, 2000);
    const auto& list = nextList();
    expectEntries(list, {{"", Type::INVALID, 0, 0, 0, 0},
                         {"Alpha", Type::ROADNAME, 300, 299.95, 20, 0},
                         {"Beta", Type::ROADNAME, 900, 600, 30, 15},
                         {"Home", Type::DESTINATION, 900, 0, 0, 45}});
}

TEST_F(RouteListHandlerTest, AnswersOfOthersAndOfAnAbandonedRoadBookAreLeftAlone) {
    int foreign = 0;
    m_handler.guidedRouteChanged(m_route);
    // Another listener's confirmation and travel times.
    m_handler.onSubscribe(&foreign, 99, 3, {7, 0}, 1, roadBook());
    EXPECT_EQ(m_handler.subscriptionHandle(), 0u);
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, roadBook());
    m_handler.onGetRemainingTravelTime(&foreign, 3, {7, 0}, timesOf({0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(m_handler.readyKeys().empty());
    // The route is recalculated before the answers come: they belong to the old road book.
    const Ticket old = m_roadBook.travelTimes.at(0).ticket;
    m_handler.onSubscriptionUpdate({11}, 3, {8, 0});
    EXPECT_EQ(m_client.uids.back(), 8u);
    EXPECT_EQ(m_handler.openTickets(), 0u);
    // The recalculated road book arrives and asks its own travel times; then the old answer.
    m_handler.onProgressNotification(3, {8, 0}, roadBook());
    ASSERT_EQ(m_roadBook.travelTimes.size(), 2u);
    EXPECT_NE(m_roadBook.travelTimes[1].ticket, old);
    m_handler.onGetRemainingTravelTime(old, 3, {7, 0}, timesOf({0, 100000, 60000, 60000, 0, 100000}));
    EXPECT_TRUE(m_handler.readyKeys().empty());
    EXPECT_EQ(m_handler.openTickets(), 1u);
    // Only the all-default entry: nothing of either road book.
    EXPECT_EQ(m_handler.completeRouteList().routeListElementInfos.size(), 1u);
}

TEST_F(RouteListHandlerTest, ErrorAnswersReleaseTheElementsWithoutTimes) {
    confirmRoadBook();
    m_handler.onGetRemainingTravelTimeError(m_roadBook.travelTimes.at(0).ticket);
    EXPECT_EQ(m_handler.readyKeys(), (std::vector<int32_t>{100000, 60005, 5, 0}));
    const auto& list = nextList();
    ASSERT_EQ(list.routeListElementInfos.size(), 4u);
    EXPECT_EQ(list.routeListElementInfos[1].timeToStartOfElement, "");
}

TEST_F(RouteListHandlerTest, ARemovedRouteEndsTheEngineSubscriptionAndStopLeavesIt) {
    confirmRoadBook();
    m_handler.removeRoute(std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 4));
    EXPECT_TRUE(m_roadBook.unsubscribed.empty());
    m_handler.removeRoute(m_route);
    EXPECT_EQ(m_roadBook.unsubscribed, std::vector<uint32_t>{11});
    EXPECT_EQ(m_client.lists.back().routeListElementInfos.size(), 1u);
    // A new guided route is subscribed again. Stop sends nothing to the engine and keeps the
    // subscription and the started list: after a new start the same route is not subscribed
    // again, its road book fills the list anew.
    m_handler.guidedRouteChanged(m_route);
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 12, 3, {7, 0}, 1, roadBook());
    m_roadBook.calls.clear();
    m_handler.stop();
    EXPECT_TRUE(m_roadBook.calls.empty());
    EXPECT_EQ(m_handler.subscriptionHandle(), 12u);
    EXPECT_TRUE(m_handler.routeListStarted());
    EXPECT_TRUE(m_handler.completeRouteList().routeListElementInfos.empty());
    m_roadBook.calls.clear();
    m_handler.start(&m_roadBook, &m_location);
    m_handler.registerRouteListClient(&m_client);
    m_handler.guidedRouteChanged(m_route);
    EXPECT_EQ(m_roadBook.subscriptions.size(), 2u);
    EXPECT_EQ(m_handler.subscriptionHandle(), 12u);
    m_handler.onProgressNotification(3, {7, 0}, roadBook());
    answerLocations();
    answerTravelTimes(m_roadBook.travelTimes.size() - 1);
    EXPECT_EQ(nextList().routeListElementInfos.size(), 4u);
}

// The answers to a subscription given up before the engine answered it are logged as any
// other; they leave the current request pending.
TEST_F(RouteListHandlerTest, AnswersToAGivenUpSubscriptionAreLoggedAndLeaveTheCurrentOne) {
    qztest::LogCapture capture;
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        m_handler.guidedRouteChanged(m_route);
        const auto first = m_roadBook.subscriptions.back().ticket;
        m_handler.stopRouteListInfo(0);
        m_handler.startRouteListInfo(0, 0);
        m_handler.guidedRouteChanged(m_route);
        const auto second = m_roadBook.subscriptions.back().ticket;
        ASSERT_NE(first, second);
        const std::size_t warned = capture.count(qz::base::log::LEVEL_WARN, "onSubscribeError!");
        const std::size_t confirmed =
            capture.texts(qz::base::log::LEVEL_DEBUG).size();
        m_roadBook.unsubscribed.clear();
        if (refused) {
            m_handler.onSubscribeError(first);
            EXPECT_EQ(capture.count(qz::base::log::LEVEL_WARN, "onSubscribeError!"), warned + 1);
        } else {
            m_handler.onSubscribe(first, 21, 3, {7, 0}, 1, roadBook());
            bool logged = false;
            const auto texts = capture.texts(qz::base::log::LEVEL_DEBUG);
            for (std::size_t i = confirmed; i < texts.size(); ++i)
                logged = logged || texts[i].rfind("      ! SubscriptionHandle: 21 ", 0) == 0;
            EXPECT_TRUE(logged);
            EXPECT_EQ(m_roadBook.unsubscribed, std::vector<uint32_t>{21});
        }
        // The current request is still the one the engine's answer confirms.
        m_handler.onSubscribe(second, 22, 3, {7, 0}, 1, roadBook());
        EXPECT_EQ(m_handler.subscriptionHandle(), 22u);
        m_handler.stopRouteListInfo(0);
        m_handler.startRouteListInfo(0, 0);
    }
}

// Stopping the route list switches the road book's notifications off first, whether a
// subscription is held or not; a held one is then ended, which switches them off once more.
TEST_F(RouteListHandlerTest, StoppingTheRouteListSwitchesTheNotificationsOffWithOrWithoutASubscription) {
    const std::vector<std::string> off{"UnregisterProgress", "UnregisterSubscriptionUpdate"};
    // The engine refuses the subscription: none is held.
    m_handler.guidedRouteChanged(m_route);
    ASSERT_EQ(m_roadBook.subscriptions.size(), 1u);
    m_handler.onSubscribeError(m_roadBook.subscriptions.back().ticket);
    m_roadBook.calls.clear();
    m_handler.stopRouteListInfo(0);
    EXPECT_EQ(m_roadBook.calls, off);

    m_handler.startRouteListInfo(0, 0);
    m_handler.guidedRouteChanged(m_route);
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, roadBook());
    m_roadBook.calls.clear();
    m_handler.stopRouteListInfo(0);
    EXPECT_EQ(m_roadBook.calls, (std::vector<std::string>{"UnregisterProgress", "UnregisterSubscriptionUpdate",
                                                          "Unsubscribe", "UnregisterProgress",
                                                          "UnregisterSubscriptionUpdate"}));
}

// Starting the list subscribes the route controller's current route, and only when it is the
// guided one.
TEST_F(RouteListHandlerTest, StartingTheListSubscribesTheCurrentRouteWhenItIsTheGuidedOne) {
    struct Case {
        const char* what;
        IBLRouteListControl::RouteContainerPtr current;
        std::size_t subscriptions;
        bool noRouteWarning;
    };
    const std::vector<Case> cases{
        {"the guided route", m_route, 1, false},
        {"another route", std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 4), 0, false},
        {"no route", nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BLRouteListHandler handler(qz::core::ResourcesBinder(), nullptr, nullptr, nullptr);
        FakeRoadbook engine;
        handler.start(&engine);
        BLRouteListHandler::RouteSource routes;
        routes.currentRoute = [&c] { return c.current; };
        handler.setRouteSource(routes);
        // Guided, subscribed and given up again: the guided route is known, nothing subscribed.
        handler.startHighwayListInfo();
        handler.guidedRouteChanged(m_route);
        handler.onSubscribe(engine.subscriptions.back().ticket, 11, 3, {7, 0}, 1, roadBook());
        handler.stopHighwayListInfo();
        engine.subscriptions.clear();
        qztest::LogCapture capture;
        handler.startRouteListInfo(0, 0);
        EXPECT_EQ(engine.subscriptions.size(), c.subscriptions);
        EXPECT_EQ(capture.count(qz::base::log::LEVEL_DEBUG, "subscribeToRouteIndex(0) current route"), 1u);
        EXPECT_EQ(capture.count(qz::base::log::LEVEL_WARN, "startRouteListInfo: No alternative route found for index=0"),
                  c.noRouteWarning ? 1u : 0u);
        handler.stop();
    }
}

// The route controller removes the route and calculates it again (an avoidance, a setting)
// without guidance starting anew: the new current route, still the guided one, fills the list.
TEST_F(RouteListHandlerTest, ANewRouteAfterARemovedOneFillsTheListWithoutAGuidanceRestart) {
    IBLRouteListControl::RouteContainerPtr current;
    BLRouteListHandler::RouteSource routes;
    routes.currentRoute = [&current] { return current; };
    m_handler.setRouteSource(routes);
    confirmRoadBook();
    answerTravelTimes(0);
    EXPECT_EQ(nextList().routeListElementInfos.size(), 4u);
    m_handler.removeRoute(m_route);
    EXPECT_EQ(m_client.lists.back().routeListElementInfos.size(), 1u);
    // Not yet calculated again: nothing to subscribe.
    m_handler.newRouteAvailable(nullptr);
    ASSERT_EQ(m_roadBook.subscriptions.size(), 1u);
    // A current route that is not the guided one is not followed.
    current = std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 4);
    m_handler.newRouteAvailable(current);
    ASSERT_EQ(m_roadBook.subscriptions.size(), 1u);
    current = m_route;
    m_handler.newRouteAvailable(current);
    ASSERT_EQ(m_roadBook.subscriptions.size(), 2u);
    EXPECT_EQ(m_roadBook.subscriptions.back().route, 3);
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 12, 3, {7, 0}, 1, roadBook());
    answerLocations();
    answerTravelTimes(1);
    EXPECT_EQ(nextList().routeListElementInfos.size(), 4u);
    // Subscribed: a further new route changes nothing.
    m_handler.newRouteAvailable(current);
    EXPECT_EQ(m_roadBook.subscriptions.size(), 2u);
}

// Waypoints are named by the calculated route's waypoints, counted from its current
// destination as the engine counts them; the destination is the route's last place. Each is
// named by the text the HMI shows for the place: a POI's name, else its address, else its
// description.
struct WaypointNamesCase {
    const char* what;
    bl::mgr::common::BLRoute calculated;
    std::vector<std::string> names;
};
void PrintTo(const WaypointNamesCase& c, std::ostream* os) { *os << c.what; }
class RouteListWaypointNames : public RouteListHandlerTest,
                               public ::testing::WithParamInterface<WaypointNamesCase> {};

TEST_P(RouteListWaypointNames, AreTheCalculatedRoutesFromItsCurrentDestination) {
    const bl::mgr::common::BLRoute calculated = GetParam().calculated;
    BLRouteListHandler::RouteSource routes;
    routes.calculatedRoute = [&calculated](bl::mgr::common::BLRoute& route) {
        route = calculated;
        return true;
    };
    m_handler.setRouteSource(routes);
    m_handler.guidedRouteChanged(m_route);
    // The engine's waypoints 1 and 2 on the way, 3 the destination.
    std::vector<roadbook::ProgressInformation> book = roadBook();
    book[0] = {roadbook::ELEMENT_WAYPOINT, 0,
               {updateItem(80000, 80000, "", 1), updateItem(60000, 60000, "", 2), updateItem(0, 0, "", 3)}};
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, book);
    answerLocations();
    answerTravelTimes(0);
    std::vector<std::string> waypoints;
    for (const auto& info : nextList().routeListElementInfos) {
        if (info.elementType == Type::WAYPOINT || info.elementType == Type::DESTINATION) {
            waypoints.push_back(info.roadInfo);
        }
    }
    EXPECT_EQ(waypoints, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Places, RouteListWaypointNames,
    ::testing::Values(
        WaypointNamesCase{"described", routeThrough({"Passed", "Ulm", "Augsburg", "Home"}, 1),
                          {"Ulm", "Augsburg", "Home"}},
        WaypointNamesCase{"picked", routeOf({poiNamed("Passed"), poiNamed("Tower"),
                                             addressOf("Deutschland", "Ulm", "Münsterplatz"), freeTextPoi()},
                                            1),
                          {"Tower", "Deutschland, Ulm, Münsterplatz", "Hotel Ulm"}}),
    [](const ::testing::TestParamInfo<WaypointNamesCase>& info) { return std::string(info.param.what); });

TEST_F(RouteListHandlerTest, AConfirmationNoLongerWantedIsUnsubscribed) {
    m_handler.guidedRouteChanged(m_route);
    m_handler.stopRouteListInfo(0);
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, roadBook());
    EXPECT_EQ(m_handler.subscriptionHandle(), 0u);
    EXPECT_EQ(m_roadBook.unsubscribed, std::vector<uint32_t>{11});
}

TEST_F(RouteListHandlerTest, AvoidanceStatusesGateAndMarkTheLists) {
    IBLRouteListControl::RouteContainerPtr current = m_route;
    BLRouteListHandler::RouteSource routes;
    routes.currentRoute = [&current] { return current; };
    m_handler.setRouteSource(routes);
    confirmRoadBook();
    answerTravelTimes(0);
    struct Case {
        const char* what;
        std::function<void()> event;
        std::vector<uint32_t> totals;  // the lists the clients get, then after a request
        RouteInfos::ActivityStatus status;
    };
    const std::vector<Case> cases{
        {"calculating", [this] { m_handler.onAvoidElementsStatus(3); }, {}, RouteInfos::ActivityStatus::INACTIVE},
        {"failed", [this] { m_handler.onAvoidElementsStatus(2); }, {0xFFFF, 4},
         RouteInfos::ActivityStatus::NO_DETOUR_POSSIBLE},
        {"after the failure", [] {}, {4}, RouteInfos::ActivityStatus::INACTIVE},
        {"recalculated", [this] { m_handler.onRecalculateForAvoidElementsStatus(0); }, {0xFFFF, 4},
         RouteInfos::ActivityStatus::INACTIVE},
        // Calculated, but the route controller has no route to show: failed after all.
        {"recalculated without a route",
         [this, &current] {
             current = nullptr;
             m_handler.onRecalculateForAvoidElementsStatus(0);
         },
         {0xFFFF, 4}, RouteInfos::ActivityStatus::NO_DETOUR_POSSIBLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_client.lists.clear();
        c.event();
        m_nowMs += 1000;
        m_handler.requestRouteList(0, 0, 10);
        std::vector<uint32_t> totals;
        for (const auto& list : m_client.lists) totals.push_back(list.totalNumberOfElements);
        EXPECT_EQ(totals, c.totals);
        if (!m_client.lists.empty()) {
            EXPECT_EQ(m_client.lists.back().avoidElementsStatus, c.status);
        }
    }
}

TEST_F(RouteListHandlerTest, AChangeInsideTheIntervalWaitsForTheTimer) {
    confirmRoadBook();
    answerTravelTimes(0);
    m_handler.requestRouteList(0, 0, 10);
    const std::size_t sent = m_client.lists.size();
    m_nowMs += 300;
    m_handler.requestRouteList(0, 1, 1);
    EXPECT_EQ(m_client.lists.size(), sent);
    m_handler.refresh();
    EXPECT_EQ(m_client.lists.size(), sent);
    m_nowMs += 700;
    m_handler.refresh();
    ASSERT_EQ(m_client.lists.size(), sent + 1);
    EXPECT_EQ(m_client.lists.back().routeListElementInfos.size(), 1u);
    m_nowMs += 1000;
    m_handler.refresh();
    EXPECT_EQ(m_client.lists.size(), sent + 1);
}

roadbook::UpdateInformation facility(uint32_t at, int32_t onRoute, const std::string& name = "",
                                     int32_t interchangeKind = 0) {
    roadbook::UpdateInformation u = updateItem(at, at, name);
    u.detail = roadbook::PositionInfo{onRoute, interchangeKind};
    return u;
}

// 10 km of route on one road: motorway from 9 km to 4 km and on to 1.5 km, an exit at 6 km
// (it splits the road's name), a service area at 3 km and a toll booth at 1 km (beyond the
// motorway), the destination at the end.
std::vector<roadbook::ProgressInformation> motorwayRoadBook() {
    std::vector<roadbook::ProgressInformation> book{
        {roadbook::ELEMENT_WAYPOINT, 0, {updateItem(0, 0, "", 1)}},
        {roadbook::ELEMENT_ROAD_NAME, 0, {updateItem(1000000, 0, "A8")}},
        {roadbook::ELEMENT_MOTORWAY_SECTION, 0, {updateItem(900000, 400000), updateItem(400000, 150000)}},
        {roadbook::ELEMENT_MOTORWAY_EXIT, 0, {facility(600000, 1, "Dasing")}},
        {roadbook::ELEMENT_SERVICE_AREA, 0, {facility(300000, 0)}},
        {roadbook::ELEMENT_TOLL_BOOTH, 0, {facility(100000, 0)}},
        {roadbook::ELEMENT_START_OF_ROUTE, 0, {updateItem(1000000, 1000000)}},
    };
    for (int32_t type : {1001, 1003, 1005, 1103, 2000}) book.push_back({type, 0, {}});
    return book;
}

TEST_F(RouteListHandlerTest, TheHighwayListHoldsTheFacilitiesUpToTheEndOfTheMotorway) {
    highwayListAt(motorwayRoadBook(), 800000);
    struct Case {
        uint32_t start, num;
        std::vector<std::pair<Extension::HighwayListElementType, double>> elements;
    };
    using H = Extension::HighwayListElementType;
    const std::vector<Case> cases{
        {0, 5, {{H::INTERCHANGE, 2000}, {H::SERVICEAREA, 5000}}},
        {1, 1, {{H::SERVICEAREA, 5000}}},
        {0, 0, {}},
        {2, 1, {}},
        // A count past 2^32 ends at the list's end, not below the start.
        {1, UINT32_MAX, {{H::SERVICEAREA, 5000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.num));
        m_nowMs += 1000;
        m_handler.requestHighwayList(0, c.start, c.num);
        ASSERT_FALSE(m_client.highwayLists.empty());
        const auto& list = m_client.highwayLists.back();
        EXPECT_EQ(list.totalNumberOfElements, 2u);
        EXPECT_EQ(list.activeElementIndex, c.start);
        std::vector<std::pair<Extension::HighwayListElementType, double>> elements;
        for (const auto& e : list.highwayListElements) elements.emplace_back(e.elementType, e.remainingDistanceMeter);
        EXPECT_EQ(elements, c.elements);
    }
    m_nowMs += 1000;
    m_handler.requestHighwayList(0, 0, 5);
    const auto& exit = m_client.highwayLists.back().highwayListElements.front();
    // Its own time, though it split the road.
    EXPECT_EQ(exit.remainingSecondTime, 200u);
    EXPECT_EQ(exit.turnIconType, Extension::TurnIconType::INVALID);
    // A facility is named by its own item; a service area without a name has none (only roads,
    // ferries, toll gates and junctions have default names).
    EXPECT_EQ(exit.nameOfElement, "Dasing");
    EXPECT_EQ(m_client.highwayLists.back().highwayListElements.back().nameOfElement, "");
    // Stopped: an empty list at once, and nothing else holds the road book.
    m_handler.stopHighwayListInfo();
    EXPECT_TRUE(m_client.highwayLists.back().highwayListElements.empty());
    EXPECT_EQ(m_roadBook.unsubscribed, std::vector<uint32_t>{11});
    EXPECT_TRUE(m_client.lists.empty());
}

// A facility at a waypoint's place is named in the highway list by the facility.
TEST_F(RouteListHandlerTest, AHighwayElementIsNamedByItsFacilityOnly) {
    std::vector<roadbook::ProgressInformation> book = motorwayRoadBook();
    // Waypoint 0 a centimetre before the exit: one element with it. No route list is built,
    // so the highway list names the element first.
    auto& waypoints = book.front().m_UpdateInformation;
    waypoints.insert(waypoints.begin(), updateItem(600001, 600001, "", 0));
    m_handler.isSendRouteInfo(false);
    highwayListAt(book, 800000);
    m_nowMs += 1000;
    m_handler.requestHighwayList(0, 0, 5);
    ASSERT_FALSE(m_client.highwayLists.empty());
    const auto& elements = m_client.highwayLists.back().highwayListElements;
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements.front().remainingDistanceMeter, 2000u);
    EXPECT_EQ(elements.front().nameOfElement, "Dasing");
}

// The highway list tells entries and exits of interchanges with only that ramp from full
// interchanges; a facility with several items takes the type of the first in the list's order.
TEST_F(RouteListHandlerTest, TheHighwayListTellsTheInterchangesKinds) {
    using H = Extension::HighwayListElementType;
    struct Case {
        const char* what;
        int32_t type;
        int32_t kind;
        H expected;
    };
    // One facility every 50 m ahead of the car on the motorway, in this order.
    const std::vector<Case> cases{
        {"an entry-only interchange", 1003, 1, H::INTERCHANGE_IN},
        {"the entry of a full interchange", 1003, 0, H::INTERCHANGE},
        {"an exit-only interchange", 1004, 1, H::INTERCHANGE_OUT},
        {"the exit of a full interchange", 1004, 0, H::INTERCHANGE},
        {"a kind the list does not know", 1004, 2, H::INTERCHANGE},
        {"a junction (its kind unread)", 1005, 1, H::JUNCTION},
        {"a toll booth before the exit at its place", 1100, 0, H::TOLLGATE_IN},
        {"a parking area", 1001, 0, H::PARKINGAREA},
    };
    std::map<int32_t, std::vector<roadbook::UpdateInformation>> items;
    uint32_t at = 800000;
    for (const Case& c : cases) items[c.type].push_back(facility(at -= 5000, 1, "", c.kind));
    // The exit of a full interchange at the toll booth's place: the toll booth decides.
    items[1004].push_back(facility(800000 - 5000 * 7, 1, "", 1));
    std::vector<roadbook::ProgressInformation> book{
        {roadbook::ELEMENT_WAYPOINT, 0, {updateItem(0, 0, "", 1)}},
        {roadbook::ELEMENT_ROAD_NAME, 0, {updateItem(1000000, 0, "A8")}},
        {roadbook::ELEMENT_MOTORWAY_SECTION, 0, {updateItem(900000, 400000)}},
        {roadbook::ELEMENT_START_OF_ROUTE, 0, {updateItem(1000000, 1000000)}},
    };
    for (int32_t type : {1000, 1001, 1003, 1004, 1005, 1100}) book.push_back({type, 0, items[type]});
    for (int32_t type : {1103, 2000}) book.push_back({type, 0, {}});
    highwayListAt(book, 850000);
    m_nowMs += 1000;
    m_handler.requestHighwayList(0, 0, 20);
    ASSERT_FALSE(m_client.highwayLists.empty());
    const auto& elements = m_client.highwayLists.back().highwayListElements;
    ASSERT_EQ(elements.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(elements[i].elementType, cases[i].expected);
    }
}

// The route list marks what each element holds; a service area's and a junction's own icon
// replace the element's turn.
TEST_F(RouteListHandlerTest, ListElementsMarkTheFacilitiesTheyHold) {
    std::vector<roadbook::ProgressInformation> book{
        {roadbook::ELEMENT_WAYPOINT, 0, {updateItem(0, 0, "", 2)}},
        {roadbook::ELEMENT_ROAD_NAME, 0, {updateItem(100000, 0, "Alpha")}},
        {roadbook::ELEMENT_MOTORWAY_JUNCTION, 0, {facility(90000, 1)}},
        // An exit with its service area at one place.
        {roadbook::ELEMENT_MOTORWAY_EXIT, 0, {facility(80000, 1)}},
        {roadbook::ELEMENT_SERVICE_AREA, 0, {facility(80000, 1)}},
        {roadbook::ELEMENT_TOLL_BOOTH, 0, {facility(70000, 1)}},
        {2000, 0, {updateItem(60000, 40000)}},
        {roadbook::ELEMENT_START_OF_ROUTE, 0, {updateItem(100000, 100000)}},
    };
    for (int32_t type : {1001, 1003}) book.push_back({type, 0, {}});
    m_handler.guidedRouteChanged(m_route);
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, book);
    answerLocations();
    answerTravelTimes(0);
    m_nowMs += 1000;
    m_handler.requestRouteList(0, 0, 0);
    ASSERT_FALSE(m_client.lists.empty());
    const RouteListInfos& list = m_client.lists.back();
    using Icon = Extension::TurnIconType;
    struct Case {
        Type type;
        Icon icon;
        std::string properties;
    };
    const std::vector<Case> cases{
        {Type::JUNCTION, Icon::MOTORWAY_INTERSECTION, "motorwayIntersection"},
        {Type::INTERCHANGE_OUT, Icon::SERVICE_ACCESS, "serviceAccess motorwayIntersection"},
        {Type::TOLLGATE_IN, Icon::INVALID, "tollRoad"},
        {Type::FERRY, Icon::INVALID, "ferry"},
        {Type::DESTINATION, Icon::INVALID, "waypoint"},
    };
    const auto present = [](RouteInfos::RouteInfoPropertyPresence p) {
        return p == RouteInfos::RouteInfoPropertyPresence::PRESENT;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const auto found = std::find_if(list.routeListElementInfos.begin(), list.routeListElementInfos.end(),
                                        [&c](const RouteInfos::RouteListElementInfo& info) {
                                            return info.elementType == c.type;
                                        });
        ASSERT_NE(found, list.routeListElementInfos.end());
        EXPECT_EQ(found->turnListIconType, c.icon);
        const RouteInfos::RouteInfoProperties& p = found->routeInfoProperties;
        std::string properties;
        for (const auto& named : std::vector<std::pair<const char*, bool>>{
                 {"waypoint", present(p.waypoint)},
                 {"serviceAccess", present(p.serviceAccess)},
                 {"motorwayIntersection", present(p.motorwayIntersection)},
                 {"tollRoad", present(p.tollRoad)},
                 {"controlledAccessExit", present(p.controlledAccessExit)},
                 {"borderCrossing", present(p.borderCrossing)},
                 {"ferry", present(p.ferry)},
                 {"autoTrain", present(p.autoTrain)}}) {
            if (named.second) properties += (properties.empty() ? "" : " ") + std::string(named.first);
        }
        EXPECT_EQ(properties, c.properties);
    }
}

TEST(RouteListHandlerTollBooth, AHighwayTollBoothWaitsForItsDecisionPointsLanes) {
    FakeRoadbook engine;
    bl::mgr::guidance::testing::FakeGuidance guidance;
    std::uint64_t nowMs = 100000;
    BLRouteListHandler handler(qz::core::ResourcesBinder(), nullptr, nullptr,
                               [](std::uint64_t, std::string&) { return false; }, [&nowMs] { return nowMs; });
    RecordingClient client;
    handler.start(&engine, nullptr, &guidance);
    handler.registerRouteListClient(&client);
    handler.startHighwayListInfo();
    handler.guidedRouteChanged(std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 3));
    std::vector<roadbook::ProgressInformation> book = motorwayRoadBook();
    book[5].m_UpdateInformation = {facility(200000, 0, "Toll Ulm")};
    handler.onSubscribe(engine.subscriptions.back().ticket, 11, 3, {7, 0}, 1, book);
    ASSERT_EQ(guidance.decisionPoints.size(), 1u);
    EXPECT_EQ(guidance.decisionPoints[0].locationIds,
              (std::vector<std::vector<uint8_t>>{{'T', 'o', 'l', 'l', ' ', 'U', 'l', 'm'}}));
    auto answer = [&](std::size_t request) {
        const FakeRoadbook::TravelTimes& asked = engine.travelTimes.at(request);
        handler.onGetRemainingTravelTime(asked.ticket, 3, {7, 0}, timesOf(asked.distances));
    };
    answer(0);
    // On the motorway.
    roadbook::VehiclePosition position;
    position.m_RouteHandle = 3;
    position.uid = {7, 0};
    position.carPositionCm = 800000;
    handler.setVehiclePositionInformation({position});
    answer(1);
    EXPECT_TRUE(handler.readyKeys().empty());
    // Another listener's answer is not the toll booth's.
    int foreign = 0;
    handler.onGetDecisionPointInfo(&foreign, {});
    handler.onGetDecisionPointInfoError(nullptr);
    EXPECT_TRUE(handler.readyKeys().empty());

    pellium::guidance::DecisionPointInfo toll;
    toll.intersectionName = "Toll Ulm";
    pellium::guidance::LaneRecord lane;
    lane.recommendation = 3;
    lane.directions.push_back({1, 3});
    toll.lanes = {lane, lane, lane};
    handler.onGetDecisionPointInfo(guidance.decisionPoints[0].ticket, {toll});
    nowMs += 1000;
    handler.requestHighwayList(0, 0, 5);
    ASSERT_FALSE(client.highwayLists.empty());
    const auto& elements = client.highwayLists.back().highwayListElements;
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements.back().elementType, Extension::HighwayListElementType::TOLLGATE_IN);
    EXPECT_EQ(elements.back().laneGuidance.LaneInfos.size(), 3u);
    EXPECT_TRUE(elements.front().laneGuidance.LaneInfos.empty());
    handler.stop();
}

// The handler with the engine's guidance and exported guidance services as well.
class RouteListHandlerDetailsTest : public RouteListHandlerTest {
protected:
    RouteListHandlerDetailsTest() {
        m_handler.stop();
        m_handler.start(&m_roadBook, &m_location, &m_guidance, &m_exported);
        m_handler.registerRouteListClient(&m_client);
        m_handler.startRouteListInfo(0, 0);
        m_handler.isSendRouteInfo(true);
    }
    ~RouteListHandlerDetailsTest() override { m_handler.stop(); }

    bl::mgr::guidance::testing::FakeGuidance m_guidance;
    bl::mgr::guidance::testing::FakeGuidanceExported m_exported;
};

// The lists' road book holds no maneuvers and no traffic: such entries ask nothing, the
// elements show only their facilities' icons, and the highway list no toll and no congestion.
TEST_F(RouteListHandlerDetailsTest, ManeuversAndTrafficAreNotPartOfTheLists) {
    m_handler.guidedRouteChanged(m_route);
    std::vector<roadbook::ProgressInformation> book = roadBook();
    book.push_back({roadbook::ELEMENT_MANEUVER, 0, {updateItem(60000, 60000, "", 0), updateItem(0, 0, "", 1)}});
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, book);
    answerLocations();
    answerTravelTimes(0);
    EXPECT_TRUE(m_guidance.lists.empty());
    EXPECT_TRUE(m_exported.metaInfos.empty());
    const RouteListInfos& list = nextList();
    ASSERT_EQ(list.routeListElementInfos.size(), 4u);
    // After the list's all-default first entry.
    for (std::size_t i = 1; i < list.routeListElementInfos.size(); ++i) {
        EXPECT_EQ(list.routeListElementInfos[i].turnListIconType, Extension::TurnIconType::INVALID) << i;
    }
}

TEST_F(RouteListHandlerDetailsTest, HighwayFacilitiesShowNoTollFeeAndNoCongestion) {
    m_handler.stopRouteListInfo(0);
    m_handler.startHighwayListInfo();
    m_handler.guidedRouteChanged(m_route);
    std::vector<roadbook::ProgressInformation> book = motorwayRoadBook();
    book[5].m_UpdateInformation = {facility(200000, 0, "Toll Ulm")};
    // Heavy traffic from 7 km to 5 km before the end: over the exit at 6 km.
    roadbook::UpdateInformation heavy = updateItem(700000, 500000);
    heavy.detail = roadbook::TrafficFlowDetail{4, 120};
    book.push_back({roadbook::ELEMENT_TRAFFIC_FLOW, 0, {heavy}});
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, book);
    answerLocations();
    // The booth's decision point is asked for its lanes.
    ASSERT_EQ(m_guidance.decisionPoints.size(), 1u);
    m_handler.onGetDecisionPointInfo(m_guidance.decisionPoints[0].ticket, {pellium::guidance::DecisionPointInfo()});
    answerTravelTimes(0);
    carAt(800000);
    answerTravelTimes(1);
    m_nowMs += 1000;
    m_handler.requestHighwayList(0, 0, 5);
    ASSERT_FALSE(m_client.highwayLists.empty());
    struct Shown {
        Extension::HighwayListElementType type;
        std::string toll;
        uint32_t congestion;
        bool operator==(const Shown& o) const {
            return type == o.type && toll == o.toll && congestion == o.congestion;
        }
    };
    std::vector<Shown> shown;
    for (const auto& e : m_client.highwayLists.back().highwayListElements) {
        shown.push_back({e.elementType, e.tollOfElement, e.congestionDegree});
    }
    const std::vector<Shown> expected{{Extension::HighwayListElementType::INTERCHANGE, "", 0},
                                      {Extension::HighwayListElementType::SERVICEAREA, "", 0},
                                      {Extension::HighwayListElementType::TOLLGATE_IN, "", 0}};
    EXPECT_TRUE(shown == expected);
}

// Every detail answer of another requester (the handler asks no geo positions at all) is said
// to carry no ticket data of the handler's, and changes nothing.
TEST_F(RouteListHandlerDetailsTest, DetailAnswersOfOtherRequestersHaveNoTicketData) {
    confirmRoadBook();
    int foreign = 0;
    struct Case {
        const char* line;
        std::function<void()> answer;
    };
    const std::vector<Case> cases{
        {"onResolveLocationId: no ticket data",
         [this] { m_handler.onResolveLocationId(17, 1, pellium::location::AddressDetails()); }},
        {"onGetDecisionPointInfo: no ticket data",
         [this, &foreign] { m_handler.onGetDecisionPointInfo(&foreign, {pellium::guidance::DecisionPointInfo()}); }},
        {"onGetManeuversList: no ticket data",
         [this, &foreign] { m_handler.onGetManeuversList(&foreign, 1, {pellium::guidance::Maneuver()}); }},
        {"onGetManeuverMetaInfoListExported: no ticket data",
         [this, &foreign] { m_handler.onGetManeuverMetaInfoListExported(&foreign, {{0, {}}}); }},
        {"onGetGeoPosition: no ticket data",
         [this, &foreign] { m_handler.onGetGeoPosition(&foreign, 3, {7, 0}, {{100000, 48.1, 11.5}}); }},
        {"onGetRemainingTravelTime: no ticket data",
         [this, &foreign] { m_handler.onGetRemainingTravelTime(&foreign, 3, {7, 0}, timesOf({0, 100000})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        qztest::LogCapture capture;
        c.answer();
        EXPECT_EQ(capture.count(qz::base::log::LEVEL_DEBUG, c.line), 1u);
        EXPECT_TRUE(m_handler.readyKeys().empty());
        EXPECT_EQ(m_handler.openTickets(), 1u);
    }
    answerTravelTimes(0);
    EXPECT_EQ(nextList().routeListElementInfos.size(), 4u);
}

TEST_F(RouteListHandlerTest, TheScanFindsTheRoutesFirstMotorwayEntryAndLastExit) {
    using Found = std::vector<roadbook::LocationOfType>;
    auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    // Waypoint 1 at 6 km before the end, the destination (waypoint 2) at the end.
    std::vector<roadbook::ProgressInformation> book = roadBook();
    book[0] = {roadbook::ELEMENT_WAYPOINT, 0, {updateItem(600000, 600000, "", 1), updateItem(0, 0, "", 2)}};
    struct Case {
        const char* what;
        Found forward, backward;
        std::string entry, exit;
    };
    const std::vector<Case> cases{
        {"entry and exit", {{1003, bytes("In")}}, {{1004, bytes("Out")}}, "In", "Out"},
        {"an exit but no entry", {}, {{1005, bytes("Junction")}, {1004, bytes("Out")}}, "", "Out"},
        {"nothing", {}, {}, "", ""},
    };
    std::uint32_t handle = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new subscription of the route asks the scan again and forgets the last one's.
        m_handler.removeRoute(m_route);
        m_handler.guidedRouteChanged(m_route);
        const std::size_t searches = m_roadBook.searches.size();
        m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, ++handle, 3, {7, 0}, 1, book);
        ASSERT_EQ(m_roadBook.searches.size(), searches + 1);
        const FakeRoadbook::Search search = m_roadBook.searches.back();
        EXPECT_EQ(search.route, 3);
        EXPECT_EQ(search.role, 1);
        EXPECT_EQ(search.forward, std::vector<int32_t>{1003});
        EXPECT_EQ(search.backward, std::vector<int32_t>{1004});
        std::vector<uint8_t> id;
        std::uint32_t index = 9;
        EXPECT_FALSE(m_handler.getLastHighwayExitOnRoute(id, index));
        // Someone else's answer is not the scan's.
        int foreign = 0;
        m_handler.onSearchFirstLocationOfTypes(&foreign, 3, 1, 1003, 1004, {{1003, bytes("X")}}, {});
        const int finished = m_client.scansFinished;
        m_handler.onSearchFirstLocationOfTypes(search.ticket, 3, 1, 1003, 1004, c.forward, c.backward);
        // Finished also when nothing was found: nobody waits for it for ever.
        EXPECT_EQ(m_client.scansFinished, finished + 1);
        id.clear();
        EXPECT_EQ(m_handler.getFirstHighwayEntryOnRoute(id, index), !c.entry.empty());
        EXPECT_EQ(id, bytes(c.entry));
        EXPECT_EQ(index, c.entry.empty() ? 0u : 1u);  // the first waypoint
        id.clear();
        EXPECT_EQ(m_handler.getLastHighwayExitOnRoute(id, index), !c.exit.empty());
        EXPECT_EQ(id, bytes(c.exit));
        EXPECT_EQ(index, c.exit.empty() ? 0u : 2u);  // the last waypoint
        // Answered once: a second answer changes nothing.
        m_handler.onSearchFirstLocationOfTypes(search.ticket, 3, 1, 1003, 1004, {{1003, bytes("X")}}, {});
        EXPECT_EQ(m_client.scansFinished, finished + 1);
    }
    // A scan answered after its road book was given up is not taken.
    m_handler.removeRoute(m_route);
    m_handler.guidedRouteChanged(m_route);
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, ++handle, 3, {7, 0}, 1, book);
    const int finished = m_client.scansFinished;
    m_handler.removeRoute(m_route);
    m_handler.onSearchFirstLocationOfTypes(m_roadBook.searches.back().ticket, 3, 1, 1003, 1004,
                                           {{1003, bytes("In")}}, {});
    EXPECT_EQ(m_client.scansFinished, finished);
    std::vector<uint8_t> id;
    std::uint32_t index = 0;
    EXPECT_FALSE(m_handler.getFirstHighwayEntryOnRoute(id, index));
    // An error answer ends the scan too.
    m_handler.guidedRouteChanged(m_route);
    m_handler.onSubscribe(m_roadBook.subscriptions.back().ticket, ++handle, 3, {7, 0}, 1, book);
    m_handler.onSearchFirstLocationOfTypesError(m_roadBook.searches.back().ticket);
    EXPECT_EQ(m_client.scansFinished, finished + 1);
}

// The refresh timer runs while a list may need it: stopping the route list without a highway
// list ends it, and starting either list again brings it back.
TEST(RouteListHandlerTimer, TheRefreshTimerRunsWhileAListIsStarted) {
    using TimerMgr = qz::iface::mgr::system::timer::TimerMgr;
    qz::core::memory::DefaultModel model;
    qz::core::Agents agents;
    const qz::core::Agent main = agents.getAgent("BLMainManager", 60000, 1);
    ASSERT_TRUE(agents.startAgents());
    ASSERT_TRUE(agents.releaseAgents());
    qztest::ManualTimers timers;
    FakeRoadbook engine;
    std::unique_ptr<BLRouteListHandler> handler;
    auto onMain = [&](std::function<void()> f) { ASSERT_TRUE(qztest::runOnAgent(main, f)); };
    auto running = [&](std::size_t count) {
        return qztest::waitOnAgent(main, [&] { return timers.running() == count; });
    };
    onMain([&] {
        handler.reset(new BLRouteListHandler(qz::core::ResourcesBinder(&model, main), nullptr, nullptr,
                                             [](std::uint64_t, std::string&) { return false; }));
        handler->setTimerMgr(qz::comm::DynamicProxy<TimerMgr>(
            qz::comm::LocalProxy<TimerMgr>(main, qz::core::AutoPtr<TimerMgr>(&timers, nullptr))));
        handler->start(&engine);
        handler->startRouteListInfo(0, 0);
    });
    ASSERT_TRUE(running(1));
    EXPECT_EQ(timers.periods(), std::vector<std::int64_t>{500000});
    struct Step {
        const char* what;
        std::function<void()> act;
        std::size_t running;
    };
    const std::vector<Step> steps{
        {"the route list stopped", [&] { handler->stopRouteListInfo(0); }, 0},
        {"the route list started again", [&] { handler->startRouteListInfo(0, 0); }, 1},
        {"the highway list started", [&] { handler->startHighwayListInfo(); }, 1},
        {"the route list stopped beside the highway list", [&] { handler->stopRouteListInfo(0); }, 1},
        {"the highway list stopped", [&] { handler->stopHighwayListInfo(); }, 1},
        {"the highway list started again", [&] { handler->startHighwayListInfo(); }, 1},
        {"the route list started and stopped", [&] { handler->startRouteListInfo(0, 0); handler->stopRouteListInfo(0); }, 1},
        {"the highway list stopped, the route list started and stopped",
         [&] { handler->stopHighwayListInfo(); handler->startRouteListInfo(0, 0); handler->stopRouteListInfo(0); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        onMain(step.act);
        EXPECT_TRUE(running(step.running));
    }
    onMain([&] {
        handler->stop();
        handler.reset();
    });
    agents.stop();
}

TEST(RouteListHighwayRange, ContiguousSectionsExtendTheRange) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, std::pair<uint32_t, uint32_t>>> sections;  // type, start, end
        uint32_t car;
        uint32_t range;
    };
    const std::vector<Case> cases{
        {"no motorway", {}, 800000, 800000},
        {"two motorway sections", {{1006, {900000, 400000}}, {1006, {400000, 150000}}}, 800000, 150000},
        {"a gap ends the range", {{1006, {900000, 400000}}, {1006, {390000, 150000}}}, 800000, 400000},
        {"a toll road following the motorway", {{1006, {900000, 400000}}, {1103, {400000, 200000}}}, 800000,
         200000},
        {"the car before the motorway", {{1006, {600000, 400000}}}, 800000, 800000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRoadbook roadBook;
        RecordingClient client;
        BLRouteListHandler handler(qz::core::ResourcesBinder(), nullptr, nullptr, nullptr,
                                   [now = std::uint64_t{0}]() mutable { return now += 1000; },
                                   [] { return std::uint64_t{0}; });
        handler.start(&roadBook);
        handler.registerRouteListClient(&client);
        handler.startHighwayListInfo();
        handler.guidedRouteChanged(std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 3));
        std::vector<roadbook::ProgressInformation> book{
            {roadbook::ELEMENT_START_OF_ROUTE, 0, {updateItem(1000000, 1000000)}}};
        // A junction every 50 m: the list shows those from the car to the range.
        roadbook::ProgressInformation junctions{roadbook::ELEMENT_MOTORWAY_JUNCTION, 0, {}};
        for (uint32_t at = 0; at <= 1000000; at += 5000) junctions.m_UpdateInformation.push_back(facility(at, 1));
        book.push_back(junctions);
        std::map<int32_t, roadbook::ProgressInformation> sections{{1006, {1006, 0, {}}}, {1103, {1103, 0, {}}}};
        for (const auto& section : c.sections) {
            sections[section.first].m_UpdateInformation.push_back(updateItem(section.second.first, section.second.second));
        }
        for (const auto& entry : sections) book.push_back(entry.second);
        for (int32_t type : {1, 1000, 1001, 1003, 1004, 1100}) book.push_back({type, 0, {}});
        handler.onSubscribe(roadBook.subscriptions.back().ticket, 11, 3, {7, 0}, 1, book);
        const auto& asked = roadBook.travelTimes.at(0);
        handler.onGetRemainingTravelTime(asked.ticket, 3, {7, 0}, timesOf(asked.distances));
        roadbook::VehiclePosition position;
        position.m_RouteHandle = 3;
        position.uid = {7, 0};
        position.carPositionCm = c.car;
        handler.setVehiclePositionInformation({position});
        // The car's time, and the full update its drift from the route's start asks for.
        for (std::size_t i = 1; i < roadBook.travelTimes.size(); ++i) {
            const FakeRoadbook::TravelTimes asked = roadBook.travelTimes[i];
            handler.onGetRemainingTravelTime(asked.ticket, 3, {7, 0}, timesOf(asked.distances));
        }
        const auto& elements = handler.completeHighwayList().highwayListElements;
        ASSERT_FALSE(elements.empty());
        // From the car (0 m ahead) to the range.
        EXPECT_DOUBLE_EQ(elements.front().remainingDistanceMeter, 0);
        EXPECT_EQ(elements.size(), (c.car - c.range) / 5000 + 1);
        handler.stop();
    }
}

}  // namespace
