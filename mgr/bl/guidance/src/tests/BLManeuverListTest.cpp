// The road-book subscription of the maneuver lists and the list window, against recording
// fakes of the engine's road book and guidance: batches wait for every element type, a
// recalculated route never mixes into the store, answers of others are left alone, and the
// window picks, deletes and refills as the vehicle moves.

#include "FakeGuidance.h"
#include "FakeLocation.h"
#include "FakeRoadbook.h"
#include "RouteThrough.h"
#include "guidance/BLManeuverDataHandler.h"
#include "guidance/BLManeuverListHandler.h"

#include "common/BLLocation.h"
#include "common/BLRoute.h"
#include "config/Configuration.h"
#include "core/ResourcesBinder.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace bl::mgr::guidance;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace roadbook = pellium::roadbook;
namespace GuidanceInfos = qz::iface::mgr::com::quellor::navigation::GuidanceInfos;
using Ticket = pellium::Ticket;

using FakeRoadbook = bl::mgr::guidance::testing::FakeRoadbook;

using FakeGuidance = bl::mgr::guidance::testing::FakeGuidance;
using FakeLocation = bl::mgr::guidance::testing::FakeLocation;
using bl::mgr::guidance::testing::addressOf;
using bl::mgr::guidance::testing::freeTextPoi;
using bl::mgr::guidance::testing::poiNamed;
using bl::mgr::guidance::testing::routeOf;
using bl::mgr::guidance::testing::routeThrough;

class Observer : public IBLRoadbookObserver, public IBLManeuverListHandlerObserver {
public:
    void onRoadBookElementsAdded(const std::vector<std::uint32_t>& distances) override {
        added.push_back(distances);
    }
    void onRoadBookCleared() override { ++cleared; }
    void onManeuverList(std::int32_t kind, std::uint32_t count,
                        const std::vector<ManeuverInfo>& list) override {
        (void)kind;
        (void)count;
        lists.push_back(list);
    }
    void onGeneralNoRoute(const GeneralNoRouteData& data) override { noRoute.push_back(data.name); }
    void onDistanceTraveTimeList(const std::vector<ManeuverTraveTime>& list) override {
        pointTimes.push_back(list);
    }
    std::vector<std::vector<std::uint32_t>> added;
    std::vector<std::vector<ManeuverTraveTime>> pointTimes;
    std::vector<std::vector<ManeuverInfo>> lists;
    std::vector<std::string> noRoute;
    int cleared = 0;
};

roadbook::ProgressInformation progress(int32_t type, uint32_t range,
                                       std::vector<std::pair<uint64_t, uint32_t>> items) {
    roadbook::ProgressInformation p;
    p.m_ElementType = type;
    p.m_CalculationRange = range;
    for (const auto& item : items) {
        roadbook::UpdateInformation u;
        u.detail = item.first;
        u.StartOfEvent = u.EndOfEvent = item.second;
        p.m_UpdateInformation.push_back(u);
    }
    return p;
}

pellium::guidance::Maneuver maneuver(int32_t type, int32_t direction, const std::string& road) {
    pellium::guidance::Maneuver m;
    m.roadNameAfter = road;
    m.details.push_back({type, direction, 0});
    return m;
}

class ManeuverListTest : public ::testing::Test {
protected:
    ManeuverListTest()
        : m_handler(qz::core::ResourcesBinder(), nullptr,
                    [](std::uint64_t number, std::string& name, double&, double&) {
                        name = "stop " + std::to_string(number);
                        return true;
                    }),
          m_travelTime(qz::core::ResourcesBinder(), nullptr),
          m_update(qz::core::ResourcesBinder(), nullptr),
          m_list(m_travelTime, m_update) {
        BLRoadBookData::getInstance().clearData();
        m_handler.start(&m_roadbook, &m_guidance, &m_location);
        m_travelTime.start(&m_roadbook);
        m_handler.registerObserver(&m_observer);
        m_handler.registerObserver(&m_list);
        m_travelTime.registerObserver(&m_list);
        m_update.start(&m_roadbook);
        m_update.registerObserver(&m_list);
        m_list.registerObserver(&m_observer);
    }
    ~ManeuverListTest() override {
        m_handler.stop();
        m_travelTime.stop();
        m_update.stop();
        BLRoadBookData::getInstance().clearData();
        BLRoadBookData::getInstance().setSubscriptionKind(0);
    }
    // Subscribes route 5 (kind 0) and confirms it with the given identity and road book.
    void confirm(std::uint32_t uid, const std::vector<roadbook::ProgressInformation>& book) {
        m_handler.subscribeRoadBook(5, 0);
        roadbook::RouteUid id;
        id.m_Uid = uid;
        m_handler.onSubscribe(m_roadbook.subscriptions.back().ticket, 40, 5, id, 1, book);
    }
    static std::vector<std::uint32_t> stored() {
        std::vector<std::uint32_t> out;
        for (const auto& e : BLRoadBookData::getInstance().elements()) out.push_back(e.first);
        return out;
    }

    FakeRoadbook m_roadbook;
    FakeGuidance m_guidance;
    FakeLocation m_location;
    // Services a test hands the handler: they outlive its stop at the end.
    bl::mgr::guidance::testing::FakeGuidanceExported m_exported;
    bl::mgr::guidance::testing::FakeToll m_toll;
    Observer m_observer;
    BLManeuverDataHandler m_handler;
    BLManeuverTraveTime m_travelTime;
    BLManeuverUpdateHandler m_update;
    BLManeuverListHandler m_list;
};

// The handler and its requester both listen to the road book while started, neither after.
TEST_F(ManeuverListTest, HandlerAndRequesterListenToTheRoadBookUntilTheStop) {
    const std::size_t all = m_roadbook.listeners.size();
    m_handler.stop();
    EXPECT_EQ(all - 2, m_roadbook.listeners.size());
    m_handler.start(&m_roadbook, &m_guidance, &m_location);
    EXPECT_EQ(all, m_roadbook.listeners.size());
}

TEST_F(ManeuverListTest, EachKindSubscribesItsRoleAndTypes) {
    struct Case {
        int kind;
        int32_t role;
        std::vector<int32_t> types;
    };
    const Case cases[] = {
        {0, 1, {1, 2, 1000, 1001, 1003, 1004, 1100, 2000, 1006}},
        {1, 3, {3}},
        {2, 4, {1000, 1001, 1003, 1004, 1100, 1006}},
        {5, 1, {}},
    };
    for (const Case& c : cases) {
        m_handler.subscribeRoadBook(7, c.kind);
        ASSERT_FALSE(m_roadbook.subscriptions.empty());
        EXPECT_EQ(m_roadbook.subscriptions.back().route, 7);
        EXPECT_EQ(m_roadbook.subscriptions.back().role, c.role) << c.kind;
        EXPECT_EQ(m_roadbook.subscriptions.back().types, c.types) << c.kind;
        EXPECT_EQ(BLRoadBookData::getInstance().getSubscriptionKind(), c.kind);
    }
}

TEST_F(ManeuverListTest, TheManeuverRoadBookSwitchAsksForTheRoadBooksProgress) {
    struct Case {
        const char* configuration;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"", {"Subscribe"}},
        {"[IVI_REG_ENABLE]\nmaneuver_roadbook = false\n", {"Subscribe"}},
        {"[IVI_REG_ENABLE]\nmaneuver_roadbook = true\n",
         {"Subscribe", "RegisterProgress", "RegisterSubscriptionUpdate"}},
    };
    for (const Case& c : cases) {
        qz::base::config::Configuration::loadString(c.configuration);
        m_roadbook.calls.clear();
        m_handler.subscribeRoadBook(5, 0);
        EXPECT_EQ(m_roadbook.calls, c.calls) << c.configuration;
    }
    // The first batch of the road book, then the progress that follows it: both are stored.
    roadbook::RouteUid id;
    id.m_Uid = 1;
    std::vector<roadbook::ProgressInformation> first;
    for (int32_t type : {1, 2, 1000, 1001, 1003, 1004, 1100, 2000, 1006}) first.push_back(progress(type, 5000, {}));
    first[0] = progress(1, 5000, {{1, 6000}});
    m_handler.onSubscribe(m_roadbook.subscriptions.back().ticket, 40, 5, id, 1, first);
    EXPECT_EQ(stored(), (std::vector<std::uint32_t>{6000}));
    std::vector<roadbook::ProgressInformation> rest;
    for (int32_t type : {1, 2, 1000, 1001, 1003, 1004, 1100, 2000, 1006}) rest.push_back(progress(type, 0, {}));
    rest[0] = progress(1, 0, {{2, 0}});
    m_handler.onProgressNotification(5, id, rest);
    EXPECT_EQ(stored(), (std::vector<std::uint32_t>{0, 6000}));
    qz::base::config::Configuration::loadString("");
}

TEST_F(ManeuverListTest, ABatchWaitsForEveryTypeAndManeuversGetTheirSymbols) {
    // Only the maneuvers reported: nothing is asked yet.
    confirm(1, {progress(2, 5000, {{0, 9000}, {1, 6000}, {2, 4000}})});
    EXPECT_TRUE(m_guidance.lists.empty());
    // The rest of the types, done for the whole route: the batch goes.
    std::vector<roadbook::ProgressInformation> rest;
    for (int32_t type : {1, 1000, 1001, 1003, 1004, 1100, 2000, 1006})
        rest.push_back(progress(type, 0, type == 1 ? std::vector<std::pair<uint64_t, uint32_t>>{{1, 4000}}
                                                   : std::vector<std::pair<uint64_t, uint32_t>>{}));
    roadbook::RouteUid id;
    id.m_Uid = 1;
    m_handler.onProgressNotification(5, id, rest);
    ASSERT_EQ(m_guidance.lists.size(), 1u);
    EXPECT_EQ(m_guidance.lists[0].count, 3u);
    EXPECT_EQ(m_guidance.lists[0].first, 0u);
    // The waypoint came at once, named from the route; its maneuver is left out.
    EXPECT_EQ(stored(), (std::vector<std::uint32_t>{4000}));
    EXPECT_EQ(BLRoadBookData::getInstance().elements().at(4000).name, "stop 1");
    // Leaving the roundabout by its second direction, right (131).
    pellium::guidance::Maneuver ring = maneuver(54, 112, "Ring");
    ring.secondDirection = 131;
    m_handler.maneuverData().onGetManeuversList(m_guidance.lists[0].ticket, 3,
                                 {maneuver(2, 129, "Elm Street"), ring, maneuver(17, 0, "")});
    EXPECT_EQ(stored(), (std::vector<std::uint32_t>{4000, 6000, 9000}));
    const auto& elements = BLRoadBookData::getInstance().elements();
    EXPECT_EQ(elements.at(4000).elementType, RB_WAYPOINT);
    EXPECT_EQ(std::get<GuidanceManeuver>(elements.at(9000).data).maneuverSymbol, 34u);  // half left
    EXPECT_EQ(std::get<GuidanceManeuver>(elements.at(6000).data).maneuverSymbol, 30u);  // turn right
    EXPECT_EQ(elements.at(9000).name, "Elm Street");
    // An answer that is not this handler's (another listener's ticket) changes nothing.
    int foreign = 0;
    m_handler.maneuverData().onGetManeuversList(&foreign, 1, {maneuver(2, 131, "Other")});
    m_handler.maneuverData().onGetManeuversList(nullptr, 1, {maneuver(2, 131, "Other")});
    EXPECT_EQ(stored(), (std::vector<std::uint32_t>{4000, 6000, 9000}));
}

// A facility item with its location id and whether it lies on the route.
roadbook::UpdateInformation facility(const std::string& id, std::int32_t onRoute, std::uint32_t at) {
    roadbook::UpdateInformation u;
    u.locationId.assign(id.begin(), id.end());
    u.detail = roadbook::PositionInfo{onRoute};
    u.StartOfEvent = u.EndOfEvent = at;
    return u;
}

// Waypoints are named by the calculated route's places counted from its start (0), as the road
// book numbers them: after the first waypoint is reached the engine's waypoints 2 to 4 are still
// the route's places 2 to 4; a number beyond the route, and any on a route of its start alone,
// names nothing.
TEST(ManeuverListWaypoints, WaypointsAreTheRoutesPlacesCountedFromItsStart) {
    struct Case {
        const char* what;
        bl::mgr::common::BLRoute route;
        std::vector<std::pair<uint64_t, uint32_t>> items;  // number, distance
        std::map<std::uint32_t, std::string> names;
    };
    const std::vector<Case> cases{
        {"the first waypoint reached", routeThrough({"Passed", "Ulm", "Augsburg", "Home"}, 1),
         {{2, 80000}, {3, 60000}, {4, 0}, {5, 50000}},
         {{0, "Home"}, {50000, ""}, {60000, "Augsburg"}, {80000, "Ulm"}}},
        {"a waypoint and the destination", routeThrough({"Ulm", "Home"}, 0), {{2, 0}}, {{0, "Home"}}},
        {"the start alone", routeThrough({}, 0), {{1, 0}}, {{0, ""}}},
        // Each place by the text the HMI shows for it, whatever its description says.
        {"a POI, an address and a free-text POI",
         routeOf({poiNamed("Tower"), addressOf("Deutschland", "Ulm", "Münsterplatz"), freeTextPoi()}, 0),
         {{1, 80000}, {2, 60000}, {3, 0}},
         {{0, "Hotel Ulm"}, {60000, "Deutschland, Ulm, Münsterplatz"}, {80000, "Tower"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BLRoadBookData::getInstance().clearData();
        FakeRoadbook roadbook;
        FakeGuidance guidance;
        FakeLocation location;
        const bl::mgr::common::BLRoute calculated = c.route;
        BLManeuverDataHandler handler(qz::core::ResourcesBinder(), nullptr,
                                      BLManeuverData::waypointsOf([&calculated](bl::mgr::common::BLRoute& route) {
                                          route = calculated;
                                          return true;
                                      }));
        handler.start(&roadbook, &guidance, &location);
        handler.subscribeRoadBook(5, 0);
        std::vector<roadbook::ProgressInformation> book;
        for (int32_t type : {1000, 1001, 1003, 1004, 1100, 2000, 1006}) book.push_back(progress(type, 0, {}));
        book.push_back(progress(2, 0, {}));
        book.push_back(progress(1, 0, c.items));
        roadbook::RouteUid id;
        id.m_Uid = 1;
        handler.onSubscribe(roadbook.subscriptions.back().ticket, 40, 5, id, 1, book);
        std::map<std::uint32_t, std::string> names;
        for (const auto& e : BLRoadBookData::getInstance().elements()) {
            names[e.first] = e.second.name;
            if (e.second.name.empty()) {
                EXPECT_EQ(e.second.latitude, 0.0);
                EXPECT_EQ(e.second.longitude, 0.0);
            }
        }
        EXPECT_EQ(names, c.names);
        handler.stop();
    }
    BLRoadBookData::getInstance().clearData();
    BLRoadBookData::getInstance().setSubscriptionKind(0);
}

TEST_F(ManeuverListTest, FacilitiesAreResolvedOneByOneAndLandAtTheirOwnDistances) {
    std::vector<roadbook::ProgressInformation> book;
    for (int32_t type : {1, 2, 1000, 1001, 1003, 1004, 1100, 2000, 1006}) book.push_back(progress(type, 0, {}));
    book[4].m_UpdateInformation = {facility("Ulm-West", 1, 70000), facility("", 1, 65000),
                                   facility("Ulm-Nord", 0, 60000)};
    book[2].m_UpdateInformation = {facility("Rasthof", 0, 50000)};
    confirm(1, book);
    // One request per item that has an id to resolve.
    ASSERT_EQ(3u, m_location.resolves.size());
    std::map<std::string, std::uint32_t> ids;
    for (const auto& r : m_location.resolves) ids[std::string(r.locationId.begin(), r.locationId.end())] = r.requestId;
    ASSERT_EQ(3u, ids.size());

    pellium::location::PoiItemEx poi;
    poi.name = "Ulm-Nord";
    poi.iconName = "interchange.png";
    poi.latitude = 48.42;
    poi.longitude = 9.96;
    poi.attributes = {{500, 1, std::string("A 8"), "Motorway"}};
    // Not this requester's request, an address, an error: nothing is stored.
    m_handler.maneuverData().onResolveLocationId(ids["Ulm-Nord"] + 1000, 2, poi);
    m_handler.maneuverData().onResolveLocationId(ids["Ulm-West"], 1, pellium::location::AddressDetails());
    m_handler.maneuverData().onResolveLocationIdError(ids["Rasthof"]);
    EXPECT_TRUE(stored().empty());
    m_handler.maneuverData().onResolveLocationId(ids["Ulm-Nord"], 2, poi);
    ASSERT_EQ(stored(), (std::vector<std::uint32_t>{60000}));
    const RoadBookElement& element = BLRoadBookData::getInstance().elements().at(60000);
    EXPECT_EQ(RB_MOTORWAY_ENTRY, element.elementType);
    EXPECT_EQ("Ulm-Nord", element.name);
    const PoiItemData& data = std::get<PoiItemData>(element.data);
    EXPECT_EQ("interchange.png", data.iconPath);
    EXPECT_FALSE(data.onRoute);
    // Where it is and what its attributes are called, as the maneuver list shows them.
    EXPECT_DOUBLE_EQ(48.42, element.latitude);
    EXPECT_DOUBLE_EQ(9.96, element.longitude);
    ASSERT_EQ(1u, data.attributes.size());
    EXPECT_EQ("Motorway", data.attributes[0].m_Name);
    EXPECT_EQ(0u, m_handler.maneuverData().pendingLocations());

    // The answers of a road book given up are dropped.
    m_location.resolves.clear();
    confirm(1, book);
    ASSERT_EQ(3u, m_location.resolves.size());
    const std::uint32_t old = m_location.resolves[0].requestId;
    m_handler.subscribeRoadBook(5, 0);
    poi.name = "Ulm-West";
    m_handler.maneuverData().onResolveLocationId(old, 2, poi);
    EXPECT_TRUE(stored().empty());
}

TEST_F(ManeuverListTest, ManeuversWaitForTheirMetaInformationWhichIsMatchedByIndex) {
    auto& exported = m_exported;
    m_handler.stop();
    m_handler.start(&m_roadbook, &m_guidance, &m_location, &exported);
    std::vector<roadbook::ProgressInformation> book;
    for (int32_t type : {1, 2, 1000, 1001, 1003, 1004, 1100, 2000, 1006}) book.push_back(progress(type, 0, {}));
    book[1] = progress(2, 0, {{4, 9000}, {5, 6000}, {6, 4000}});
    confirm(1, book);
    ASSERT_EQ(m_guidance.lists.size(), 1u);
    EXPECT_EQ(m_guidance.lists[0].count, 3u);
    EXPECT_EQ(m_guidance.lists[0].first, 4u);
    // The waypoint's maneuver in the middle is neither listed nor asked about.
    m_handler.maneuverData().onGetManeuversList(m_guidance.lists[0].ticket, 7,
                                                {maneuver(2, 129, "Elm Street"), maneuver(17, 0, ""),
                                                 maneuver(2, 131, "Oak Road")});
    ASSERT_EQ(exported.metaInfos.size(), 1u);
    EXPECT_EQ(exported.metaInfos[0].route, 5u);
    EXPECT_EQ(exported.metaInfos[0].indices, (std::vector<std::uint16_t>{4, 6}));
    EXPECT_TRUE(stored().empty());

    // Index 6 only (4 left out): its entry lands on the third item, not on the first.
    pellium::guidance::ManeuverMetaInfo oak;
    oak.intersectionName = "Oak Square";
    oak.latitude = 48.5;
    oak.longitude = 11.25;
    pellium::guidance::LaneRecord lane;
    lane.recommendation = 3;
    lane.directions.push_back({2, 3});
    oak.laneRecommendation = {{lane, lane}};
    int foreign = 0;
    m_handler.maneuverData().onGetManeuverMetaInfoListExported(&foreign, {{6, oak}});
    EXPECT_TRUE(stored().empty());
    m_handler.maneuverData().onGetManeuverMetaInfoListExported(exported.metaInfos[0].ticket, {{6, oak}});
    ASSERT_EQ(stored(), (std::vector<std::uint32_t>{4000, 9000}));
    const auto& elements = BLRoadBookData::getInstance().elements();
    EXPECT_EQ(elements.at(9000).name, "Elm Street");
    EXPECT_EQ(elements.at(9000).latitude, 0.0);
    EXPECT_EQ(elements.at(4000).name, "Oak Square");
    EXPECT_EQ(elements.at(4000).latitude, 48.5);
    EXPECT_EQ(elements.at(4000).longitude, 11.25);
    EXPECT_EQ(std::get<GuidanceManeuver>(elements.at(4000).data).lanes.size(), 2u);
    EXPECT_EQ(m_handler.maneuverData().pendingRequests(), 0u);

    // Without their meta information the maneuvers still come.
    BLRoadBookData::getInstance().clearData();
    confirm(2, book);
    m_handler.maneuverData().onGetManeuversList(m_guidance.lists.back().ticket, 7,
                                                {maneuver(2, 129, "Elm Street")});
    m_handler.maneuverData().onGetManeuverMetaInfoListExportedError(exported.metaInfos.back().ticket);
    EXPECT_EQ(stored(), (std::vector<std::uint32_t>{9000}));
}

// Decision points (the road book of kind 1) are asked for by their location ids in one request;
// each answer lands at its own item's distance, named, with the engine's record.
TEST_F(ManeuverListTest, DecisionPointsAreAskedByTheirIdsAndKeepTheEngineRecord) {
    m_handler.subscribeRoadBook(5, 1);
    roadbook::RouteUid id;
    id.m_Uid = 3;
    std::vector<roadbook::ProgressInformation> book{progress(3, 0, {})};
    book[0].m_UpdateInformation = {facility("Fork A", 0, 50000), facility("Fork B", 0, 20000)};
    m_handler.onSubscribe(m_roadbook.subscriptions.back().ticket, 40, 5, id, 1, book);
    ASSERT_EQ(m_guidance.decisionPoints.size(), 1u);
    const std::string a = "Fork A", b = "Fork B";
    EXPECT_EQ(m_guidance.decisionPoints[0].locationIds,
              (std::vector<std::vector<uint8_t>>{{a.begin(), a.end()}, {b.begin(), b.end()}}));
    pellium::guidance::DecisionPointInfo first;
    first.intersectionName = "Fork A";
    pellium::guidance::LaneRecord lane;
    lane.recommendation = 3;
    lane.directions.push_back({6, 3});
    first.lanes = {lane, lane};
    pellium::guidance::DecisionPointInfo second;
    second.intersectionName = "Fork B";
    m_handler.maneuverData().onGetDecisionPointInfo(m_guidance.decisionPoints[0].ticket, {first, second});
    ASSERT_EQ(stored(), (std::vector<std::uint32_t>{20000, 50000}));
    const auto& elements = BLRoadBookData::getInstance().elements();
    EXPECT_EQ(elements.at(50000).elementType, RB_DECISION_POINT);
    EXPECT_EQ(elements.at(50000).name, "Fork A");
    EXPECT_EQ(std::get<pellium::guidance::DecisionPointInfo>(elements.at(50000).data).lanes.size(), 2u);
    EXPECT_EQ(elements.at(20000).name, "Fork B");
    EXPECT_EQ(m_handler.maneuverData().pendingRequests(), 0u);
}

TEST_F(ManeuverListTest, TollBoothsGetTheirFeeThenTheirNameAndLanes) {
    auto& toll = m_toll;
    m_handler.stop();
    m_handler.start(&m_roadbook, &m_guidance, &m_location, nullptr, &toll);
    std::vector<roadbook::ProgressInformation> book;
    for (int32_t type : {1, 2, 1000, 1001, 1003, 1004, 1100, 2000, 1006}) book.push_back(progress(type, 0, {}));
    book[6].m_UpdateInformation = {facility("Toll Ulm", 0, 70000), facility("Toll Dasing", 0, 30000)};
    m_handler.subscribeRoadBook(5, 0);
    roadbook::RouteUid id;
    id.m_Uid = 8;
    id.m_Watermark = 2;
    m_handler.onSubscribe(m_roadbook.subscriptions.back().ticket, 40, 5, id, 1, book);
    ASSERT_EQ(toll.requests.size(), 1u);
    EXPECT_EQ(toll.requests[0].route, 5u);
    EXPECT_EQ(toll.requests[0].uid.m_Uid, 8u);
    EXPECT_EQ(toll.requests[0].uid.m_Watermark, 2u);
    ASSERT_EQ(toll.requests[0].locationIds.size(), 2u);
    const std::vector<uint8_t> ulm{'T', 'o', 'l', 'l', ' ', 'U', 'l', 'm'};
    EXPECT_EQ(toll.requests[0].locationIds[0], (std::vector<std::vector<uint8_t>>{ulm}));

    pellium::toll::TollInfo first;
    first.locationIds = {ulm};
    first.currency = "EUR";
    pellium::toll::TollInfo second = first;
    second.locationIds = {std::vector<uint8_t>{'T', 'o', 'l', 'l', ' ', 'D'}};
    second.amount = 12.5F;
    second.flag = 1;
    // A record past the batch's booths is asked for too, but lands nowhere.
    pellium::toll::TollInfo extra = first;
    extra.locationIds = {std::vector<uint8_t>{'X'}};
    const std::size_t decisionsBefore = m_guidance.decisionPoints.size();
    m_handler.maneuverData().onGetTollInfo(toll.requests[0].ticket, 5, 8, {first, second, extra});
    // The fees at once, each at its own booth.
    ASSERT_EQ(stored(), (std::vector<std::uint32_t>{30000, 70000}));
    const auto& elements = BLRoadBookData::getInstance().elements();
    const TollBoothDecision& paid = std::get<TollBoothDecision>(elements.at(30000).data);
    EXPECT_FLOAT_EQ(paid.amount, 12.5F);
    EXPECT_EQ(paid.currency, "EUR");
    EXPECT_EQ(paid.flag, 1u);
    EXPECT_FLOAT_EQ(std::get<TollBoothDecision>(elements.at(70000).data).amount, 0.0F);
    // Then the booths' names and lanes, asked by their ids.
    ASSERT_EQ(m_guidance.decisionPoints.size(), decisionsBefore + 1);
    ASSERT_EQ(m_guidance.decisionPoints.back().locationIds.size(), 3u);
    EXPECT_EQ(m_guidance.decisionPoints.back().locationIds.front(), ulm);
    EXPECT_EQ(m_guidance.decisionPoints.back().locationIds.back(), std::vector<uint8_t>{'X'});
    pellium::guidance::DecisionPointInfo plaza;
    plaza.intersectionName = "Dasing toll plaza";
    pellium::guidance::LaneRecord lane;
    lane.recommendation = 3;
    lane.directions.push_back({1, 3});
    plaza.lanes = {lane, lane, lane};
    const std::size_t batches = m_observer.added.size();
    m_handler.maneuverData().onGetDecisionPointInfo(m_guidance.decisionPoints.back().ticket,
                                                    {pellium::guidance::DecisionPointInfo(), plaza});
    // Delivered again; the store keeps the booth it has, with its fee.
    ASSERT_EQ(m_observer.added.size(), batches + 1);
    EXPECT_EQ(m_observer.added.back(), (std::vector<std::uint32_t>{30000, 70000}));
    EXPECT_FLOAT_EQ(std::get<TollBoothDecision>(elements.at(30000).data).amount, 12.5F);
    EXPECT_EQ(m_handler.maneuverData().pendingRequests(), 0u);
}

TEST_F(ManeuverListTest, ARecalculatedRouteNeverMixesWithTheOldRoadBook) {
    std::vector<roadbook::ProgressInformation> book;
    for (int32_t type : {1, 2, 1000, 1001, 1003, 1004, 1100, 2000, 1006})
        book.push_back(progress(type, 0, type == 2 ? std::vector<std::pair<uint64_t, uint32_t>>{{0, 9000}, {1, 6000}}
                                                   : std::vector<std::pair<uint64_t, uint32_t>>{}));
    confirm(1, book);
    ASSERT_EQ(m_guidance.lists.size(), 1u);
    const Ticket old = m_guidance.lists[0].ticket;
    // A confirmation that is not this handler's is ignored.
    roadbook::RouteUid other;
    other.m_Uid = 9;
    m_handler.onSubscribe(nullptr, 41, 5, other, 1, book);
    EXPECT_EQ(m_handler.subscriptionHandle(), 40u);
    // Recalculated while the maneuvers are on their way.
    roadbook::RouteUid next;
    next.m_Uid = 2;
    m_handler.onSubscriptionUpdate({40}, 5, next);
    EXPECT_EQ(m_observer.cleared, 1);
    m_handler.maneuverData().onGetManeuversList(old, 2, {maneuver(2, 131, "Old"), maneuver(2, 128, "Old")});
    EXPECT_TRUE(stored().empty());
    // The old identity's progress is not taken; the new one's is.
    m_handler.onProgressNotification(5, other, book);
    EXPECT_EQ(m_guidance.lists.size(), 1u);
    book[1] = progress(2, 0, {{0, 8000}});
    m_handler.onProgressNotification(5, next, book);
    ASSERT_EQ(m_guidance.lists.size(), 2u);
    m_handler.maneuverData().onGetManeuversList(m_guidance.lists[1].ticket, 1, {maneuver(2, 131, "New")});
    EXPECT_EQ(stored(), (std::vector<std::uint32_t>{8000}));
    EXPECT_EQ(BLRoadBookData::getInstance().elements().at(8000).name, "New");
    // Another handle's update and an unsubscription.
    m_handler.onSubscriptionUpdate({41}, 5, other);
    EXPECT_EQ(m_observer.cleared, 1);
    m_handler.unSubscribeRoadBook();
    EXPECT_EQ(m_roadbook.unsubscribed, (std::vector<uint32_t>{40}));
    EXPECT_TRUE(stored().empty());
}

// A subscription given up before the engine confirms it (guidance stopped, or started again on
// another route, at once) ends with its confirmation, and that is no error; only the engine
// confirming another route than the one asked for is one.
TEST_F(ManeuverListTest, AConfirmationOfASubscriptionGivenUpEndsItQuietly) {
    std::vector<roadbook::ProgressInformation> book;
    for (int32_t type : {1, 2, 1000, 1001, 1003, 1004, 1100, 2000, 1006})
        book.push_back(progress(type, 0, type == 2 ? std::vector<std::pair<uint64_t, uint32_t>>{{0, 9000}}
                                                   : std::vector<std::pair<uint64_t, uint32_t>>{}));
    roadbook::RouteUid id;
    id.m_Uid = 1;
    // Route 5 asked for and given up, then route 6 asked for.
    m_handler.subscribeRoadBook(5, 0);
    const Ticket givenUp = m_roadbook.subscriptions.back().ticket;
    m_handler.unSubscribeRoadBook();
    m_handler.subscribeRoadBook(6, 0);
    const Ticket wanted = m_roadbook.subscriptions.back().ticket;
    {
        qztest::LogCapture capture;
        m_handler.onSubscribe(givenUp, 40, 5, id, 1, book);
        EXPECT_TRUE(capture.texts(qz::base::log::LEVEL_ERROR).empty());
        EXPECT_EQ(capture.count(qz::base::log::LEVEL_DEBUG,
                                "BLManeuverDataHandler::onSubscribe The route handle is invalid: routeHandle: 5"),
                  1u);
    }
    EXPECT_EQ(m_roadbook.unsubscribed, (std::vector<uint32_t>{40}));
    EXPECT_EQ(m_handler.subscriptionHandle(), 0u);
    EXPECT_TRUE(m_guidance.lists.empty());
    {
        qztest::LogCapture capture;
        m_handler.onSubscribe(wanted, 41, 7, id, 1, book);
        EXPECT_EQ(capture.count(qz::base::log::LEVEL_ERROR,
                                "BLManeuverDataHandler::onSubscribe The route handle is invalid: routeHandle: 7"),
                  1u);
    }
    EXPECT_EQ(m_roadbook.unsubscribed, (std::vector<uint32_t>{40, 41}));
    EXPECT_EQ(m_handler.subscriptionHandle(), 0u);
    // Asked again and confirmed for the route asked: taken.
    m_handler.subscribeRoadBook(6, 0);
    m_handler.onSubscribe(m_roadbook.subscriptions.back().ticket, 42, 6, id, 1, book);
    EXPECT_EQ(m_handler.subscriptionHandle(), 42u);
    EXPECT_EQ(m_guidance.lists.size(), 1u);
}

// Answers without a ticket are other listeners': each is traced with its reply's line and
// changes nothing.
TEST_F(ManeuverListTest, TicketlessAnswersAreTracedEachWithItsLine) {
    BLManeuverData& data = m_handler.maneuverData();
    const struct {
        std::function<void()> answer;
        const char* line;
    } cases[] = {
        {[&] { data.onGetManeuversList(nullptr, 1, {maneuver(2, 131, "Other")}); },
         "BLManeuverData::onGetManeuversList"},
        {[&] { data.onGetManeuverMetaInfoListExported(nullptr, {}); },
         "BLManeuverData::onGetManeuverMetaInfoListExported"},
        {[&] { data.onGetTollInfo(nullptr, 0, 0, {}); }, "BLManeuverData::onGetManeuverMetaInfoListExported"},
        {[&] { data.onGetDecisionPointInfo(nullptr, {}); }, "BLManeuverListHandler::onGetManeuversList"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        qztest::LogCapture capture;
        c.answer();
        EXPECT_EQ(capture.count(qz::base::log::LEVEL_DEBUG, c.line), 1u);
    }
    qztest::LogCapture capture;
    data.onGetDecisionPointInfo(nullptr, {});
    EXPECT_EQ(capture.count(qz::base::log::LEVEL_DEBUG, "BLManeuverData::onGetDecisionPointInfo"), 1u);
    EXPECT_TRUE(stored().empty());
}

TEST_F(ManeuverListTest, TheWindowPicksAheadDeletesThePassedAndRefills) {
    BLRoadBookData& store = BLRoadBookData::getInstance();
    auto put = [&](std::uint32_t distance) {
        RoadBookElement e;
        e.elementType = RB_MANEUVER;
        e.name = std::to_string(distance);
        store.addRoadBookData({{distance, e}});
    };
    for (std::uint32_t d : {100u, 200u, 900u}) put(d);
    m_list.onRouteUidChanged({3, 4});
    m_list.setVehiclePosition(5, 500);
    m_list.setListRange(0, 3);
    // The element at 900 lies behind the car: times for 100 and 200, measured from the car.
    ASSERT_EQ(m_roadbook.travelTimes.size(), 1u);
    const auto asked = m_roadbook.travelTimes[0];  // a copy: later requests grow the list
    EXPECT_EQ(asked.distances, (std::vector<uint32_t>{400, 300}));
    EXPECT_EQ(asked.mode, roadbook::TIME_MODE_FROM_VEHICLE);
    EXPECT_EQ(asked.uid.m_Uid, 3u);
    m_travelTime.onGetRemainingTravelTime(asked.ticket, 5, asked.uid, {{300, 30}, {400, 40}, {77, 7}});
    ASSERT_EQ(m_observer.lists.size(), 1u);
    ASSERT_EQ(m_observer.lists[0].size(), 2u);
    EXPECT_EQ(m_observer.lists[0][0].Distance, 200u);  // in answer order
    EXPECT_EQ(m_observer.lists[0][0].ManeuverTraveTime.DistanceToEndTime, 30u);
    EXPECT_EQ(m_observer.lists[0][1].ManeuverTraveTime.DistanceToEnd, 400u);
    // An answer of another route or someone else's ticket publishes nothing.
    m_list.setListRange(0, 3);
    m_travelTime.onGetRemainingTravelTime(m_roadbook.travelTimes.back().ticket, 6, asked.uid, {{300, 30}});
    int foreign = 0;
    m_travelTime.onGetRemainingTravelTime(&foreign, 5, asked.uid, {{300, 30}});
    EXPECT_EQ(m_observer.lists.size(), 1u);

    // A new element fills the window: only it is asked for, the shown ones still count.
    put(300);
    m_list.onRoadBookElementsAdded({300});
    EXPECT_EQ(m_roadbook.travelTimes.back().distances, (std::vector<uint32_t>{200}));
    EXPECT_EQ(m_list.shown(), (std::vector<std::uint32_t>{100, 200, 300}));
    // Passing 300 deletes it; 400 changes nothing.
    m_list.setVehiclePosition(5, 250);
    ASSERT_EQ(m_observer.lists.size(), 2u);
    ASSERT_EQ(m_observer.lists[1].size(), 1u);
    EXPECT_EQ(m_observer.lists[1][0].Distance, 300u);
    EXPECT_EQ(m_observer.lists[1][0].ManeuverOpeType, GuidanceInfos::ManeuverOpeType::MANEUVEROPE_DELETE);
    EXPECT_EQ(m_list.shown(), (std::vector<std::uint32_t>{100, 200}));
    const std::size_t requests = m_roadbook.travelTimes.size();
    m_list.setVehiclePosition(5, 240);
    EXPECT_EQ(m_observer.lists.size(), 2u);
    EXPECT_EQ(m_roadbook.travelTimes.size(), requests);
    // A start distance that matches no element yields nothing.
    m_list.setListRange(150, 3);
    EXPECT_EQ(m_roadbook.travelTimes.size(), requests);
    // A decision-point road book only names its first element.
    store.setSubscriptionKind(1);
    m_list.setListRange(0, 3);
    EXPECT_EQ(m_observer.noRoute, (std::vector<std::string>{"100"}));
}

TEST_F(ManeuverListTest, OnlyTheLatestWindowsTimesAreHandedOn) {
    BLRoadBookData& store = BLRoadBookData::getInstance();
    for (std::uint32_t d : {100u, 200u, 300u}) {
        RoadBookElement e;
        e.elementType = RB_MANEUVER;
        store.addRoadBookData({{d, e}});
    }
    m_list.onRouteUidChanged({3, 4});
    m_list.setVehiclePosition(5, 500);
    m_list.setListRange(0, 3);
    const auto whole = m_roadbook.travelTimes.back();
    // The road book grows within the same window: both answers belong to it.
    RoadBookElement added;
    added.elementType = RB_MANEUVER;
    store.addRoadBookData({{50, added}});
    m_list.setListRange(0, 4);
    m_list.setListRange(200, 1);
    const auto page = m_roadbook.travelTimes.back();
    ASSERT_EQ(page.distances, (std::vector<uint32_t>{300}));
    // The earlier windows' times come late, after the page was asked for: not its answer.
    m_travelTime.onGetRemainingTravelTime(whole.ticket, 5, whole.uid, {{400, 40}, {300, 30}, {200, 20}});
    EXPECT_TRUE(m_observer.lists.empty());
    m_travelTime.onGetRemainingTravelTime(page.ticket, 5, page.uid, {{300, 30}});
    ASSERT_EQ(m_observer.lists.size(), 1u);
    ASSERT_EQ(m_observer.lists[0].size(), 1u);
    EXPECT_EQ(m_observer.lists[0][0].Distance, 200u);
    // Growth of the current window is still handed on, with the window's first answer.
    m_list.setListRange(200, 3);
    const auto first = m_roadbook.travelTimes.back();
    RoadBookElement later;
    later.elementType = RB_MANEUVER;
    store.addRoadBookData({{400, later}});
    m_list.onRoadBookElementsAdded({400});
    const auto grown = m_roadbook.travelTimes.back();
    ASSERT_EQ(grown.distances, (std::vector<uint32_t>{100}));
    m_travelTime.onGetRemainingTravelTime(first.ticket, 5, first.uid, {{300, 30}, {200, 20}});
    m_travelTime.onGetRemainingTravelTime(grown.ticket, 5, grown.uid, {{100, 10}});
    ASSERT_EQ(m_observer.lists.size(), 3u);
    EXPECT_EQ(m_observer.lists[2].at(0).Distance, 400u);
}

roadbook::VehiclePosition at(std::uint8_t route, std::uint32_t uid, std::uint32_t carCm) {
    roadbook::VehiclePosition p;
    p.m_RouteHandle = route;
    p.uid.m_Uid = uid;
    p.uid.m_Watermark = 4;
    p.carPositionCm = carCm;
    return p;
}

TEST_F(ManeuverListTest, ThePointsAskedForGetTheirTimesAsTheCarAdvances) {
    // Asked at every position, as a drive does: nothing of it is a warning.
    qztest::LogCapture capture;
    // The points follow the route the list follows (route 5, calculation {3, 4}).
    m_list.onRouteUidChanged({3, 4});
    m_list.setVehiclePosition(5, 2000);
    m_list.requestDistanceTraveTimeList({100, 500, 950});
    EXPECT_TRUE(m_roadbook.travelTimes.empty());  // the next position asks
    // Another route's and another calculation's positions are not ours.
    m_update.setVehiclePositionInformation({at(6, 3, 900), at(5, 2, 900)});
    EXPECT_TRUE(m_roadbook.travelTimes.empty());
    m_update.setVehiclePositionInformation({at(6, 3, 900), at(5, 3, 900)});
    ASSERT_EQ(m_roadbook.travelTimes.size(), 1u);
    const auto asked = m_roadbook.travelTimes[0];
    // 950 lies behind the car: only the points ahead, measured from the car.
    EXPECT_EQ(asked.distances, (std::vector<uint32_t>{800, 400}));
    EXPECT_EQ(asked.mode, roadbook::TIME_MODE_FROM_VEHICLE);
    EXPECT_EQ(asked.route, 5);
    EXPECT_EQ(asked.uid.m_Watermark, 4u);

    // Someone else's ticket and an answer of another calculation hand nothing on.
    int foreign = 0;
    m_update.onGetRemainingTravelTime(&foreign, 5, asked.uid, {{400, 30}});
    m_update.onGetRemainingTravelTime(nullptr, 5, asked.uid, {{400, 30}});
    EXPECT_TRUE(m_observer.pointTimes.empty());
    // In answer order; an answered distance nobody asked for adds nothing.
    m_update.onGetRemainingTravelTime(asked.ticket, 5, asked.uid, {{400, 30}, {800, 60}, {77, 7}});
    ASSERT_EQ(m_observer.pointTimes.size(), 1u);
    const auto& times = m_observer.pointTimes[0];
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0].Distance, 500u);
    EXPECT_EQ(times[0].DistanceToEnd, 400u);
    EXPECT_EQ(times[0].DistanceToEndTime, 30u);
    EXPECT_EQ(times[1].Distance, 100u);
    EXPECT_EQ(times[1].DistanceToEndTime, 60u);
    // The ticket was answered once: a second answer with it is not ours any more.
    m_update.onGetRemainingTravelTime(asked.ticket, 5, asked.uid, {{400, 30}});
    EXPECT_EQ(m_observer.pointTimes.size(), 1u);

    // More than a metre from the last update asks again; a position that grew (a new
    // calculation counts from its own end) always does.
    struct Step {
        std::uint32_t car;
        bool asks;
    };
    const Step steps[] = {{850, false}, {800, false}, {799, true}, {700, false},
                          {698, true},  {1500, true}, {1450, false}};
    for (const Step& step : steps) {
        const std::size_t before = m_roadbook.travelTimes.size();
        m_update.setVehiclePositionInformation({at(5, 3, step.car)});
        EXPECT_EQ(m_roadbook.travelTimes.size() - before, step.asks ? 1u : 0u) << step.car;
    }
    EXPECT_TRUE(capture.texts(qz::base::log::LEVEL_WARN, "bl::mgr::guidance::BLManeuverUpdateHandler").empty());
    // An error answer only frees its request.
    m_update.onGetRemainingTravelTimeError(m_roadbook.travelTimes.back().ticket);
    EXPECT_EQ(m_observer.pointTimes.size(), 1u);
}

TEST_F(ManeuverListTest, PassedPointsAreAskedForNoMore) {
    m_list.onRouteUidChanged({3, 4});
    m_list.setVehiclePosition(5, 900);
    // No points: positions ask for nothing.
    m_update.setVehiclePositionInformation({at(5, 3, 900)});
    EXPECT_TRUE(m_roadbook.travelTimes.empty());
    // Every point passed: the engine is asked with an empty list and nobody hears of it.
    m_list.requestDistanceTraveTimeList({950, 1000});
    m_update.setVehiclePositionInformation({at(5, 3, 900)});
    ASSERT_EQ(m_roadbook.travelTimes.size(), 1u);
    EXPECT_TRUE(m_roadbook.travelTimes[0].distances.empty());
    m_update.onGetRemainingTravelTime(m_roadbook.travelTimes[0].ticket, 5,
                                      m_roadbook.travelTimes[0].uid, {});
    EXPECT_TRUE(m_observer.pointTimes.empty());
    // A cleared list asks for nothing more.
    m_list.requestDistanceTraveTimeList({100});
    m_update.clearDistanceList();
    m_update.setVehiclePositionInformation({at(5, 3, 500)});
    EXPECT_EQ(m_roadbook.travelTimes.size(), 1u);
}

}  // namespace
