// The blocking handler against scripted engine services: what it asks the blocking service and
// the road book, and what the HMI (JamAheadListInfo), the map and the observers hear for each
// reply, failures included.

#include "route/BLRouteBlockingHandler.h"

#include "config/Configuration.h"
#include "guidancetest/FakeGuidanceController.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pellium = qz::sdk::com::quellor::pellium;
namespace roadbook = pellium::roadbook;
namespace RouteInfos = qz::iface::mgr::com::quellor::navigation::RouteInfos;
using bl::mgr::route::BLRouteBlockingHandler;
using bl::mgr::route::ConfigFromIni;
using Status = RouteInfos::ActivityStatus;
using Ticket = pellium::Ticket;
using RouteContainerPtr = BLRouteBlockingHandler::RouteContainerPtr;

// Records the blocking requests with their tickets and answers none of them. A test plays the
// engine by handing a recorded ticket back to the matching reply method of the handler, which lets
// it choose the order, the result or a failure.
struct FakeBlocking : pellium::blocking::Blocking {
    struct Add {
        pellium::blocking::BlockingInfo info;
        std::vector<std::uint32_t> ids;
        Ticket ticket;
    };
    struct Remove {
        std::vector<std::uint32_t> ids;
        Ticket ticket;
    };
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    bool dispatchEvents(IListener*) override { return false; }
    pellium::RequestId addRectangularArea(const pellium::blocking::BlockingInfo&,
                                          const pellium::blocking::RectangularArea&, Ticket) override {
        // Every request gets the same ID 1, here and in the road book, so replies can be told
        // apart by their ticket only.
        return 1;
    }
    pellium::RequestId addLocationId(const pellium::blocking::BlockingInfo& info,
                                     const std::vector<std::uint32_t>& ids, Ticket ticket) override {
        // Kept in the order of the calls: adds.back() is the request made last, and its ticket is
        // the one a test answers next.
        adds.push_back({info, ids, ticket});
        return 1;
    }
    pellium::RequestId removeBlockages(const std::vector<std::uint32_t>& ids, Ticket ticket) override {
        removes.push_back({ids, ticket});
        return 1;
    }
    pellium::RequestId changeBlockingInfo(const std::vector<pellium::blocking::BlockingInfoChange>&,
                                          Ticket) override {
        return 1;
    }
    std::vector<Add> adds;
    std::vector<Remove> removes;
};

// Works like the blocking fake: subscriptions, their ends and location requests are recorded with
// their tickets, and the test sends the replies itself.
struct FakeRoadbook : roadbook::Roadbook {
    struct Subscribe {
        roadbook::RouteHandle route;
        std::int32_t role;
        std::vector<std::int32_t> types;
        Ticket ticket;
    };
    struct Location {
        roadbook::RouteHandle route;
        roadbook::RouteUid uid;
        std::vector<roadbook::RouteSection> sections;
        Ticket ticket;
    };
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    bool dispatchEvents(IListener*) override { return false; }
    pellium::RequestId getRemainingTravelTime(roadbook::RouteHandle, const roadbook::RouteUid&, int32_t,
                                              const std::vector<uint32_t>&, Ticket) override {
        return 1;
    }
    pellium::RequestId getGeoPosition(roadbook::RouteHandle, const roadbook::RouteUid&,
                                      const std::vector<uint32_t>&, Ticket) override {
        return 1;
    }
    pellium::RequestId getLocation(roadbook::RouteHandle route, const roadbook::RouteUid& uid,
                                   const std::vector<roadbook::RouteSection>& sections,
                                   Ticket ticket) override {
        locations.push_back({route, uid, sections, ticket});
        return 1;
    }
    pellium::RequestId searchLocationsOfTypes(roadbook::RouteHandle, int32_t, const std::vector<int32_t>&,
                                              const std::vector<int32_t>&, const roadbook::LocationSearch&,
                                              Ticket) override {
        return 1;
    }
    // Not counted in starts, and its counterpart not in stops; those counters cover only the
    // progress and subscription update registrations.
    pellium::RequestId subscribeVehiclePositionInformation() override { return 1; }
    pellium::RequestId unsubscribeVehiclePositionInformation() override { return 1; }
    pellium::RequestId subscribe(roadbook::RouteHandle route, int32_t role,
                                 const std::vector<int32_t>& types, const std::pair<int32_t, int32_t>&,
                                 Ticket ticket) override {
        subscriptions.push_back({route, role, types, ticket});
        return 1;
    }
    pellium::RequestId unsubscribe(uint32_t handle, Ticket ticket) override {
        unsubscribed.emplace_back(handle, ticket);
        return 1;
    }
    pellium::RequestId registerProgress() override {
        // Shares its counter with registerSubscriptionUpdate(), so a handler that registers for
        // both brings starts to 2.
        ++starts;
        return 1;
    }
    pellium::RequestId unregisterProgress() override {
        ++stops;
        return 1;
    }
    pellium::RequestId registerSubscriptionUpdate() override {
        ++starts;
        return 1;
    }
    pellium::RequestId unregisterSubscriptionUpdate() override {
        ++stops;
        return 1;
    }
    std::vector<Subscribe> subscriptions;
    std::vector<Location> locations;
    std::vector<std::pair<std::uint32_t, Ticket>> unsubscribed;
    int starts = 0;
    int stops = 0;
};

// Guidance with a guided route and a route list of three elements of 1 km each.
struct Guidance : guidancetest::FakeGuidanceController {
    // Returns a reference to the member, so a test can change the guided route between two calls
    // without telling the handler.
    const RouteContainerPtr& getGuidedRoute() override { return guided; }
    bool getRouteListElementInfo(std::uint32_t index, std::uint32_t& uid, std::uint32_t& watermark,
                                 bl::mgr::guidance::RouteSection& section,
                                 RouteContainerPtr& route) override {
        // Index 3 and above do not exist, which gives the tests an element that cannot be found.
        if (index >= 3) return false;
        uid = 7;
        watermark = 8;
        // Positions are centimetres that fall towards the destination: element 0 runs from 300000
        // to 200000, element 1 from 200000 to 100000 and element 2 from 100000 to 0.
        section.m_Start = 300000 - static_cast<std::int32_t>(index) * 100000;
        section.m_End = section.m_Start - 100000;
        // May be null while the call still returns true, so the handler has to cope with an
        // element that has no route.
        route = listRoute;
        return true;
    }
    RouteContainerPtr guided;
    RouteContainerPtr listRoute;
};

// Stands in for the map: it keeps each set of locations to draw and counts how often the line is
// taken away.
struct Line : bl::mgr::route::IBlockingLine {
    void createBlockingElementFromLocationId(const std::vector<LocationData>& locations) override {
        drawn.push_back(locations);
    }
    void destroyBlockingLine() override { ++destroyed; }
    std::vector<std::vector<LocationData>> drawn;
    int destroyed = 0;
};

// What the observers hear, as text: "new 1", "removed 2", "status 0", "recalculated 0".
struct Observer : bl::mgr::route::IBlockingHandlerObserver {
    // The number is the reason, the same one the tests hand back with the recalculation reply: 1
    // for a jam-ahead blockage and 2 for its removal, 3 for a route list element and 4 for its
    // removal.
    void onNewBlockage(std::int32_t r) override { heard.push_back("new " + std::to_string(r)); }
    void onBlockageRemoved(std::int32_t r) override { heard.push_back("removed " + std::to_string(r)); }
    // As the tests expect them: 0 when blocking an element begins, 2 when it fails, 3 when a
    // cancel begins, 4 when nothing is blocked any more and 5 when the cancel is refused.
    void onAvoidElementsStatus(std::uint32_t s) override { heard.push_back("status " + std::to_string(s)); }
    void onRecalculateForAvoidElementsStatus(std::uint32_t s) override {
        heard.push_back("recalculated " + std::to_string(s));
    }
    std::vector<std::string> heard;
};

// The stretch is the same for each location, as the tests look at nothing but the IDs that reach
// the blocking service.
roadbook::LocationInformation location(std::vector<std::uint32_t> ids) {
    roadbook::LocationInformation l;
    l.m_Start = 100;
    l.m_End = 50;
    l.m_LocationIds = std::move(ids);
    return l;
}

// A range of 0 marks the list of blockages as complete. With another range, such as 5000, more may
// follow, and a blockage missing from the set proves nothing yet.
roadbook::ProgressInformation blockingSet(std::vector<std::uint64_t> blockages, std::uint32_t range) {
    roadbook::ProgressInformation set;
    set.m_ElementType = BLRouteBlockingHandler::BLOCKING_ELEMENT_TYPE;
    set.m_CalculationRange = range;
    for (std::uint64_t b : blockages) {
        roadbook::UpdateInformation u;
        u.detail = b;
        set.m_UpdateInformation.push_back(u);
    }
    return set;
}

// Wires a real handler to the fakes. The tests with a table of cases call start() again for each
// case, which gives a new handler, while the fakes and the observer keep what they have recorded
// until a test clears it.
class BlockingHandlerTest : public ::testing::Test {
protected:
    // Three lengths, 500 m, 2 km and 50 km, of which the last is longer than the 10 km route. Each
    // += adds one more value to the same key.
    void SetUp() override { start("[IVI]\ndetour_length_in_m = 500\ndetour_length_in_m += 2000\n"
                                  "detour_length_in_m += 50000\n"); }
    // The configuration is shared by the whole process, so it is emptied for the next test.
    void TearDown() override { qz::base::config::Configuration::clear(); }

    void start(const std::string& configuration) {
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(configuration);
        // Has to come after loading and before the handler is used, since the list of lengths is
        // built from this table.
        m_config.readDetourMappingTable();
        m_handler.reset(new BLRouteBlockingHandler(qz::core::ResourcesBinder(), m_config, m_current,
                                                   [this](const BLRouteBlockingHandler::JamAheadListInfo& i) {
                                                       // Each list meant for the HMI ends up here, so a
                                                       // test can count the publications as well as look at
                                                       // the last one.
                                                       published.push_back(i);
                                                   }));
        m_handler->setGuidance(&m_routeGuidance);
        m_handler->setRouteListControl(&m_guidance);
        m_handler->setBlockingLine(&m_line);
        m_handler->addBlockingHandlerObserver(&m_observer);
        // Added a second time on purpose: the observer must still hear each event once, which the
        // exact comparisons of heard would otherwise show.
        m_handler->addBlockingHandlerObserver(&m_observer);
        m_handler->start(&m_blocking, &m_roadbook);
        m_handler->connection();
        // 10 km of the guided route left.
        m_current = std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 5);
        // In centimetres. m_current is filled only after the handler was constructed with it, and
        // one case resets it later, so the tests count on the handler seeing the present value.
        m_current->distanceCm = 1000000;
        // The replies use the same identity: route 5, given to the container above, and uid 3.
        m_current->uid = 3;
        m_guidance.active = true;
        m_guidance.guided = m_current;
        m_guidance.listRoute = m_current;
    }

    // Requests the list and answers the subscription: published with three entries.
    void requestList() {
        // Remembered to find out whether the request below ended an earlier subscription, which it
        // does only when there was one.
        const std::size_t unsubscribed = m_roadbook.unsubscribed.size();
        m_handler->requestJamAheadList();
        // A request after another ends the old subscription first.
        if (m_roadbook.unsubscribed.size() > unsubscribed) {
            EXPECT_EQ(m_roadbook.unsubscribed.back().first, 77u);
            m_handler->onUnsubscribe(m_roadbook.unsubscribed.back().second, 77);
        }
        // A failed ASSERT leaves only this helper, not the test that called it. It is there
        // because back() on an empty vector is undefined.
        ASSERT_FALSE(m_roadbook.subscriptions.empty());
        const auto& s = m_roadbook.subscriptions.back();
        roadbook::RouteUid uid;
        uid.m_Uid = 3;
        // Handle 77 stands for the list's subscription throughout the tests, and 78 for that of
        // the detour check.
        m_handler->onSubscribe(s.ticket, 77, 5, uid, 1, {});
    }

    // Selects the entry and answers the road book with roads 11 and 12.
    void selectAndLocate(std::uint32_t index) {
        // The handler has to be past requestList(), as a selection without a list ends in
        // NO_DETOUR_POSSIBLE and asks the road book nothing.
        m_handler->selectJamAheadListEntry(index);
        ASSERT_FALSE(m_roadbook.locations.empty());
        m_handler->onGetLocation(m_roadbook.locations.back().ticket, 5, {}, {location({11, 12})});
    }

    // Needs at least one publication; the tests that cannot be sure of one assert it first.
    Status lastStatus() const { return published.back().jamAheadActivityStatus; }

    qztest::LogCapture m_capture;
    ConfigFromIni m_config;
    RouteContainerPtr m_current;
    FakeBlocking m_blocking;
    FakeRoadbook m_roadbook;
    Guidance m_guidance;
    // Holds on to m_guidance, which is therefore declared before it.
    bl::mgr::route::RouteGuidanceAdaptor<Guidance> m_routeGuidance{m_guidance};
    Line m_line;
    Observer m_observer;
    std::vector<BLRouteBlockingHandler::JamAheadListInfo> published;
    // Declared last so that it is destroyed first: the handler holds pointers to the fakes, the
    // line and the observer above, and they must still exist while it goes.
    std::unique_ptr<BLRouteBlockingHandler> m_handler;
};

TEST_F(BlockingHandlerTest, TheDetourTableComesFromTheConfiguration) {
    struct Case {
        const char* configuration;
        std::vector<std::pair<std::int32_t, std::string>> entries;
    };
    // Covered are the change of unit at 1000 m, a label that drops the remainder (2500 m is "2 km"
    // but 250000 cm), a key in capitals, a value that is no number and a missing key.
    const std::vector<Case> cases = {
        {"[IVI]\ndetour_length_in_m = 500\ndetour_length_in_m += 1000\ndetour_length_in_m += 2500\n",
         {{50000, "500 m"}, {100000, "1 km"}, {250000, "2 km"}}},
        {"[IVI]\nDETOUR_LENGTH_IN_M = 1500\n", {{150000, "1 km"}}},
        {"[IVI]\ndetour_length_in_m = far\n", {{0, "0 m"}}},
        {"[IVI]\nother = 1\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(c.configuration);
        ConfigFromIni config;
        config.readDetourMappingTable();
        config.readDetourMappingTable();  // read again: nothing doubles
        std::vector<std::pair<std::int32_t, std::string>> entries;
        std::uint32_t expectedKey = 0;
        for (const auto& e : config.detourMappingTable()) {
            // The keys are the positions of the values, so they run from 0 without a gap.
            EXPECT_EQ(e.first, expectedKey++);
            entries.emplace_back(e.second.lengthCm, e.second.label);
        }
        EXPECT_EQ(entries, c.entries);
    }
}

TEST_F(BlockingHandlerTest, AJamAheadDetourBlocksTheStretchAheadChecksTheNewRouteAndIsCancelled) {
    requestList();
    // This reference, like the one to the location request further down, is read before the next
    // request of its kind, as a growing vector may move its elements.
    const auto& subscribe = m_roadbook.subscriptions.front();
    EXPECT_EQ(subscribe.route, 5);
    EXPECT_EQ(subscribe.role, 1);
    // Type 1 asks for the list itself; the detour check later subscribes to type 114 instead.
    EXPECT_EQ(subscribe.types, std::vector<std::int32_t>{1});
    ASSERT_EQ(published.size(), 1u);
    ASSERT_EQ(published[0].jamAheadList.size(), 3u);
    EXPECT_EQ(published[0].jamAheadList[1].distance, "2 km");
    EXPECT_EQ(published[0].jamAheadList[1].distanceMeter, 2000u);
    // 50 km is more than the 10 km left.
    EXPECT_EQ((std::vector<bool>{published[0].jamAheadList[0].enabled, published[0].jamAheadList[1].enabled,
                                 published[0].jamAheadList[2].enabled}),
              (std::vector<bool>{true, true, false}));
    EXPECT_EQ(lastStatus(), Status::INACTIVE);

    // 2 km from the vehicle on.
    selectAndLocate(1);
    const auto& where = m_roadbook.locations.front();
    EXPECT_EQ(where.route, 5);
    EXPECT_EQ(where.uid.m_Uid, 3u);
    ASSERT_EQ(where.sections.size(), 1u);
    // The stretch begins at the vehicle, 1000000 cm before the destination, and ends 2 km further
    // on: 1000000 - 200000 = 800000.
    EXPECT_EQ(where.sections[0].m_Start, 1000000);
    EXPECT_EQ(where.sections[0].m_End, 800000);
    ASSERT_EQ(m_blocking.adds.size(), 1u);
    EXPECT_EQ(m_blocking.adds[0].ids, (std::vector<std::uint32_t>{11, 12}));
    EXPECT_EQ(m_blocking.adds[0].info.m_BlockingFlags, 3u);
    EXPECT_EQ(m_blocking.adds[0].info.m_RoutingMode, 1u);
    // Only this reply makes the blockage known: its ID is kept, the observer is told and the line
    // is drawn.
    m_handler->onAddLocationId(m_blocking.adds[0].ticket, 42);
    EXPECT_EQ(m_handler->blockageIdOfJamAhead(), 42u);
    EXPECT_EQ(m_observer.heard, std::vector<std::string>{"new 1"});
    ASSERT_EQ(m_line.drawn.size(), 1u);
    // Both roads go to the map in one call as a flat list, four numbers for each road with its ID
    // in front.
    EXPECT_EQ(m_line.drawn[0], (std::vector<bl::mgr::route::IBlockingLine::LocationData>{{11, 0, 0, 0, 12, 0, 0, 0}}));

    // The recalculated route is checked for the blockage; the detour is active either way.
    m_handler->onRerouteSucceeded(1);
    ASSERT_EQ(m_roadbook.subscriptions.size(), 2u);
    EXPECT_EQ(m_roadbook.subscriptions[1].types, std::vector<std::int32_t>{114});
    const std::size_t before = published.size();
    // The complete set holds blockage 9 but not 42, so the new route avoids the jam. The check
    // then publishes once and ends its own subscription.
    m_handler->onSubscribe(m_roadbook.subscriptions[1].ticket, 78, 5, {}, 1, {blockingSet({9}, 0)});
    ASSERT_EQ(published.size(), before + 1);
    EXPECT_EQ(lastStatus(), Status::ACTIVE);
    EXPECT_TRUE(published.back().jamAheadList.empty());
    ASSERT_EQ(m_roadbook.unsubscribed.size(), 1u);
    EXPECT_EQ(m_roadbook.unsubscribed[0].first, 78u);
    m_handler->onUnsubscribe(m_roadbook.unsubscribed[0].second, 78);
    // The handle is given up once the road book has confirmed the end.
    EXPECT_EQ(m_handler->detourCheckSubscriptionHandle(), 0u);

    // A second selection: the new blockage replaces the old one, then the route is recalculated.
    requestList();
    selectAndLocate(0);
    m_handler->onAddLocationId(m_blocking.adds.back().ticket, 43);
    // The engine now knows both blockages. The old one, 42, has to go before the observer hears of
    // the new one, hence the unchanged count of one event until the removal is answered.
    ASSERT_EQ(m_blocking.removes.size(), 1u);
    EXPECT_EQ(m_blocking.removes[0].ids, std::vector<std::uint32_t>{42});
    EXPECT_EQ(m_observer.heard.size(), 1u);
    m_handler->onRemoveBlockages(m_blocking.removes[0].ticket);
    EXPECT_EQ(m_handler->blockageIdOfJamAhead(), 43u);
    EXPECT_EQ(m_observer.heard, (std::vector<std::string>{"new 1", "new 1"}));

    // Cancel: the blockage goes, the line too, and after the recalculation the list is inactive.
    m_handler->cancelJamAhead();
    // Cancelling sends the removal at once, but the ID, the line and the observer change only with
    // the reply.
    ASSERT_EQ(m_blocking.removes.size(), 2u);
    EXPECT_EQ(m_blocking.removes[1].ids, std::vector<std::uint32_t>{43});
    m_handler->onRemoveBlockages(m_blocking.removes[1].ticket);
    EXPECT_EQ(m_handler->blockageIdOfJamAhead(), 0u);
    EXPECT_EQ(m_line.destroyed, 1);
    EXPECT_EQ(m_observer.heard.back(), "removed 2");
    m_handler->onRerouteSucceeded(2);
    EXPECT_EQ(lastStatus(), Status::INACTIVE);
    // Each ticket handed out has been answered; a number above 0 would mean that a request is
    // still being kept.
    EXPECT_EQ(m_handler->pendingRequests(), 0u);
}

// A reply that comes with a ticket of another request's kind is said to match none, in those
// words alone, and changes nothing.
TEST_F(BlockingHandlerTest, AReplyWithATicketOfAnotherKindMatchesNone) {
    requestList();
    selectAndLocate(1);
    ASSERT_EQ(m_blocking.adds.size(), 1u);
    // The blockage's ticket handed to the removal's reply.
    m_handler->onRemoveBlockages(m_blocking.adds[0].ticket);
    // Exactly one warning, so the reply is neither passed over in silence nor reported twice.
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_WARN, "no matched CallBaseTicket"), 1u);
    EXPECT_FALSE(m_capture.contains(qz::base::log::LEVEL_WARN, "no matched CallBaseTicket:"));
    // The request to add is still open: its ticket was used for the wrong reply, which must not
    // count as an answer.
    EXPECT_EQ(m_handler->blockageIdOfJamAhead(), 0u);
    EXPECT_TRUE(m_observer.heard.empty());
}

TEST_F(BlockingHandlerTest, EveryJamAheadDeadEndPublishesAnEmptyListWithItsStatus) {
    struct Case {
        const char* name;
        std::function<void()> steps;
        Status status;
    };
    // The steps run only after start() in the loop below, so m_handler inside them is the handler
    // made for that case.
    const std::vector<Case> cases = {
        {"request without guidance", [this] { m_guidance.active = false; m_handler->requestJamAheadList(); },
         Status::INACTIVE},
        {"select without a request", [this] { m_handler->selectJamAheadListEntry(0); },
         Status::NO_DETOUR_POSSIBLE},
        {"select one past the list", [this] { requestList(); m_handler->selectJamAheadListEntry(3); },
         Status::NO_DETOUR_POSSIBLE},
        {"select a length beyond the destination",
         [this] { requestList(); m_handler->selectJamAheadListEntry(2); }, Status::NO_DETOUR_POSSIBLE},
        {"cancel without a blockage", [this] { m_handler->cancelJamAhead(); }, Status::INACTIVE},
        {"subscription for another route",
         [this] {
             m_handler->requestJamAheadList();
             // The reply names route 6 while 5 is guided, so its contents are of no use to the
             // list.
             m_handler->onSubscribe(m_roadbook.subscriptions.back().ticket, 77, 6, {}, 1, {});
         },
         Status::INACTIVE},
        {"no roads for the stretch",
         [this] {
             requestList();
             m_handler->selectJamAheadListEntry(0);
             m_handler->onGetLocation(m_roadbook.locations.back().ticket, 5, {}, {});
         },
         Status::NO_DETOUR_POSSIBLE},
        {"road book refuses the stretch",
         [this] {
             requestList();
             m_handler->selectJamAheadListEntry(0);
             // A refusal has to end like an empty answer, with a list published for the HMI that
             // is still waiting.
             m_handler->onGetLocationError(m_roadbook.locations.back().ticket);
         },
         Status::NO_DETOUR_POSSIBLE},
        {"blocking refused", [this] {
             requestList();
             selectAndLocate(0);
             m_handler->onAddLocationIdError(m_blocking.adds.back().ticket);
         },
         Status::NO_DETOUR_POSSIBLE},
        {"recalculation failed", [this] {
             requestList();
             selectAndLocate(0);
             m_handler->onAddLocationId(m_blocking.adds.back().ticket, 42);
             m_handler->onRerouteFailed(1);
         },
         Status::NO_DETOUR_POSSIBLE},
        {"new route still runs through the blockage", [this] {
             requestList();
             selectAndLocate(0);
             m_handler->onAddLocationId(m_blocking.adds.back().ticket, 42);
             m_handler->onRerouteSucceeded(1);
             // The complete set still holds 42, so the check fails to confirm the detour. The
             // status is ACTIVE even so, because the blockage exists and can be cancelled.
             m_handler->onSubscribe(m_roadbook.subscriptions.back().ticket, 78, 5, {}, 1,
                                    {blockingSet({42}, 1)});
         },
         Status::ACTIVE},
        {"cancel refused: the detour stays, nothing is recalculated", [this] {
             requestList();
             selectAndLocate(0);
             m_handler->onAddLocationId(m_blocking.adds.back().ticket, 42);
             m_handler->cancelJamAhead();
             m_handler->onRemoveBlockagesError(m_blocking.removes.back().ticket);
             // Earlier cases leave their events in heard, so only the last one is compared: no
             // "removed 2" may follow a refused removal.
             EXPECT_EQ(m_observer.heard.back(), "new 1");
             EXPECT_EQ(m_handler->blockageIdOfJamAhead(), 42u);
         },
         Status::ACTIVE},
        {"no current route to check", [this] {
             requestList();
             selectAndLocate(0);
             m_handler->onAddLocationId(m_blocking.adds.back().ticket, 42);
             // Only the handler's current route goes; the guidance fake still holds its own
             // pointer to the container.
             m_current.reset();
             m_handler->onRerouteSucceeded(1);
         },
         Status::INACTIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("[IVI]\ndetour_length_in_m = 500\ndetour_length_in_m += 2000\ndetour_length_in_m += 50000\n");
        // Cleared after start(), so that what is checked below was published by the steps of this
        // case.
        published.clear();
        c.steps();
        ASSERT_FALSE(published.empty());
        EXPECT_TRUE(published.back().jamAheadList.empty());
        EXPECT_EQ(lastStatus(), c.status);
    }
}

TEST_F(BlockingHandlerTest, ADetourCheckWaitsForTheWholeBlockingListAndOnlyThenEnds) {
    requestList();
    selectAndLocate(0);
    m_handler->onAddLocationId(m_blocking.adds.back().ticket, 42);
    m_handler->onRerouteSucceeded(1);
    // No sets yet: logged as 666, and the check waits.
    const std::size_t before = published.size();
    m_handler->onSubscribe(m_roadbook.subscriptions.back().ticket, 78, 5, {}, 1, {});
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG, "UpdateSize: 666"));
    // The subscription stays open, as later notifications are to bring the list.
    EXPECT_EQ(m_handler->detourCheckSubscriptionHandle(), 78u);
    // Part of the list without the blockage, then another route's notification: still waiting.
    m_handler->onProgressNotification(5, {}, {blockingSet({9}, 5000)});
    // A complete set without the blockage would end the check, but it belongs to route 6 and must
    // be ignored.
    m_handler->onProgressNotification(6, {}, {blockingSet({}, 0)});
    EXPECT_EQ(published.size(), before);
    // Now range 0 for the right route: blockage 42 is missing from the whole list, and the check
    // ends with one publication.
    m_handler->onProgressNotification(5, {}, {blockingSet({}, 0)});
    EXPECT_EQ(published.size(), before + 1);
    EXPECT_EQ(lastStatus(), Status::ACTIVE);
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG,
                                   "don't find blockingId = 42, JamAhead Detour is successful"));
    // A check started while one runs ends the old subscription first.
    m_handler->onRerouteSucceeded(1);
    ASSERT_FALSE(m_roadbook.unsubscribed.empty());
    // Counted before the reply, since the new subscription must wait until the old one is dealt
    // with.
    const std::size_t subscriptions = m_roadbook.subscriptions.size();
    // Even a refused end lets the new check go on; otherwise one error would block each check
    // after it.
    m_handler->onUnsubscribeError(m_roadbook.unsubscribed.back().second);
    EXPECT_EQ(m_roadbook.subscriptions.size(), subscriptions + 1);
}

TEST_F(BlockingHandlerTest, APositionRepublishesTheListOnlyWhenTheReachableLengthsChange) {
    // With 900000 cm left, 500 m and 2 km fit and 50 km does not, just as with the 10 km at the
    // start, so nothing is pushed. With 150000 cm left, 2 km no longer fits, and the list goes out
    // once.
    struct Case {
        const char* name;
        bool roadbookEnabled;
        std::uint32_t carPositionCm;
        std::size_t pushes;
    };
    const std::vector<Case> cases = {
        {"disabled", false, 100000, 0},
        {"same lengths reachable", true, 900000, 0},
        {"2 km no longer reachable", true, 150000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(std::string("[IVI]\ndetour_length_in_m = 500\ndetour_length_in_m += 2000\n"
                          "detour_length_in_m += 50000\n[IVI_REG_ENABLE]\nblocking_roadbook = ") +
              (c.roadbookEnabled ? "true\n" : "false\n"));
        // Two registrations, progress and subscription updates, and none when the setting is off.
        EXPECT_EQ(m_roadbook.starts, c.roadbookEnabled ? 2 : 0);
        requestList();
        // The list published by requestList() is dropped, which leaves only pushes caused by the
        // position.
        published.clear();
        roadbook::VehiclePosition position;
        position.m_RouteHandle = 5;
        position.uid.m_Uid = 3;
        // Centimetres left to the destination, on the same scale as the sections asked of the road
        // book.
        position.carPositionCm = c.carPositionCm;
        m_handler->setVehiclePositionInformation({position});
        EXPECT_EQ(published.size(), c.pushes);
        if (c.pushes > 0) {
            EXPECT_FALSE(published.back().jamAheadList[1].enabled);
        }
        if (c.roadbookEnabled) {
            // The stretch starts where the vehicle is; the route keeps its own length.
            m_handler->selectJamAheadListEntry(0);
            ASSERT_FALSE(m_roadbook.locations.empty());
            EXPECT_EQ(m_roadbook.locations.back().sections[0].m_Start,
                      static_cast<std::int32_t>(c.carPositionCm));
            EXPECT_EQ(m_current->distanceCm, 1000000);
        }
        m_handler->stop();
        // Each registration made at the start is taken back, and none is taken back that was never
        // made.
        EXPECT_EQ(m_roadbook.stops, c.roadbookEnabled ? 2 : 0);
        // Resets the counters for the next case. The object is assigned in place, so the address
        // the handler was given remains valid.
        m_roadbook = FakeRoadbook();
    }
}

TEST_F(BlockingHandlerTest, ARouteListElementIsBlockedReplacedAndCancelled) {
    // Element 1 alone, as first and last are the same. Its uid 7 and watermark 8 come from the
    // route list and not from the guided route, whose uid is 3.
    m_handler->avoidRouteListElements(0, 1, 1);
    ASSERT_EQ(m_roadbook.locations.size(), 1u);
    EXPECT_EQ(m_roadbook.locations[0].uid.m_Uid, 7u);
    EXPECT_EQ(m_roadbook.locations[0].uid.m_Watermark, 8u);
    EXPECT_EQ(m_roadbook.locations[0].sections[0].m_Start, 200000);
    EXPECT_EQ(m_roadbook.locations[0].sections[0].m_End, 100000);
    m_handler->onGetLocation(m_roadbook.locations[0].ticket, 5, {}, {location({21})});
    m_handler->onAddLocationId(m_blocking.adds.back().ticket, 50);
    EXPECT_EQ(m_handler->getBlockingIdOfRouteListElement(), 50u);
    m_handler->onRerouteSucceeded(3);
    // The blocking is reported in three steps: begun, blockage known with reason 3, and route
    // recalculated.
    EXPECT_EQ(m_observer.heard, (std::vector<std::string>{"status 0", "new 3", "recalculated 0"}));
    // The map's jam-ahead line is not drawn for a route-list element.
    EXPECT_TRUE(m_line.drawn.empty());

    // Another element: the old blockage goes first (even when the engine refuses that).
    m_observer.heard.clear();
    m_handler->avoidRouteListElements(0, 2, 2);
    // No location has been asked for yet: the removal of 50 comes first, and the new element waits
    // for its reply.
    ASSERT_EQ(m_blocking.removes.size(), 1u);
    EXPECT_EQ(m_blocking.removes[0].ids, std::vector<std::uint32_t>{50});
    // The refusal does not stop the replacement; the second location request follows just as after
    // a success.
    m_handler->onRemoveBlockagesError(m_blocking.removes[0].ticket);
    ASSERT_EQ(m_roadbook.locations.size(), 2u);
    EXPECT_EQ(m_roadbook.locations[1].sections[0].m_Start, 100000);
    m_handler->onGetLocation(m_roadbook.locations[1].ticket, 5, {}, {location({22})});
    m_handler->onAddLocationId(m_blocking.adds.back().ticket, 51);
    // There is no "recalculated 0" here, as this test sends no recalculation reply for the second
    // element.
    EXPECT_EQ(m_observer.heard, (std::vector<std::string>{"status 0", "new 3"}));

    // Cancel refused, then done.
    m_observer.heard.clear();
    m_handler->cancelAvoidRouteListElements();
    m_handler->onRemoveBlockagesError(m_blocking.removes.back().ticket);
    // After the refusal the ID is kept, so the next cancel still knows what to remove.
    EXPECT_EQ(m_handler->getBlockingIdOfRouteListElement(), 51u);
    m_handler->cancelAvoidRouteListElements();
    m_handler->onRemoveBlockages(m_blocking.removes.back().ticket);
    m_handler->onRerouteSucceeded(4);
    EXPECT_EQ(m_handler->getBlockingIdOfRouteListElement(), 0u);
    // The refused cancel gives 3 and 5. The second one gives 3, then "removed 4" with the removal,
    // and 4 only once the route has been recalculated.
    EXPECT_EQ(m_observer.heard,
              (std::vector<std::string>{"status 3", "status 5", "status 3", "removed 4", "status 4"}));
    m_observer.heard.clear();
    m_handler->cancelAvoidRouteListElements();
    // With nothing blocked the cancel is reported as done at once, without a request to the
    // engine.
    EXPECT_EQ(m_observer.heard, std::vector<std::string>{"status 4"});
}

TEST_F(BlockingHandlerTest, ARouteListElementThatCannotBeBlockedFails) {
    struct Case {
        const char* name;
        std::function<void()> steps;
    };
    // Each case breaks the chain one step later: element, route, location, blockage and
    // recalculation. All of them must begin with status 0 and end with status 2, so an observer is
    // never left waiting.
    const std::vector<Case> cases = {
        {"no such element", [this] { m_handler->avoidRouteListElements(0, 9, 9); }},
        {"no route for the element",
         [this] {
             m_guidance.listRoute.reset();
             m_handler->avoidRouteListElements(0, 0, 0);
         }},
        {"no roads", [this] {
             m_handler->avoidRouteListElements(0, 0, 0);
             m_handler->onGetLocation(m_roadbook.locations.back().ticket, 5, {}, {});
         }},
        {"road book error", [this] {
             m_handler->avoidRouteListElements(0, 0, 0);
             m_handler->onGetLocationNotProcessed(m_roadbook.locations.back().ticket);
         }},
        {"blockage 0", [this] {
             m_handler->avoidRouteListElements(0, 0, 0);
             m_handler->onGetLocation(m_roadbook.locations.back().ticket, 5, {}, {location({1})});
             // The engine accepted the request but gave ID 0, which the handler uses for "no
             // blockage", so this counts as a failure.
             m_handler->onAddLocationId(m_blocking.adds.back().ticket, 0);
         }},
        {"recalculation failed", [this] {
             m_handler->avoidRouteListElements(0, 0, 0);
             m_handler->onGetLocation(m_roadbook.locations.back().ticket, 5, {}, {location({1})});
             m_handler->onAddLocationId(m_blocking.adds.back().ticket, 5);
             m_handler->onRerouteFailed(3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No detour lengths are needed: blocking a route list element does not use that table.
        start("[IVI]\n");
        m_observer.heard.clear();
        c.steps();
        ASSERT_FALSE(m_observer.heard.empty());
        EXPECT_EQ(m_observer.heard.front(), "status 0");
        EXPECT_EQ(m_observer.heard.back(), "status 2");
        EXPECT_EQ(m_handler->pendingRequests(), 0u);
    }
}

// Lists asked for again or released before the road book answered: only the request still
// waited for keeps its subscription, every other one is ended as soon as its handle is known.
TEST_F(BlockingHandlerTest, ASubscriptionOfAListNoLongerWaitedForIsEnded) {
    roadbook::RouteUid uid;
    uid.m_Uid = 3;
    struct Reply {
        // An index into the recorded subscriptions, which allows answers in another order than the
        // requests.
        std::size_t request;  // which subscribe is answered
        std::uint32_t handle;  // 0: the road book's error
        std::uint8_t route;  // the guided route is 5
    };
    struct Case {
        const char* what;
        int requests;
        bool released;
        std::vector<Reply> replies;
        // The handles in the order in which the handler ended them; the handle it still needs must
        // not be among them.
        std::vector<std::uint32_t> unsubscribed;
        // The handle the handler holds after all replies; 0 stands for none.
        std::uint32_t kept;
        std::size_t published;
    };
    const std::vector<Case> cases = {
        {"asked twice, answered in order", 2, false, {{0, 70, 5}, {1, 77, 5}}, {70}, 77, 1},
        {"asked twice, answered the other way round", 2, false, {{1, 77, 5}, {0, 70, 5}}, {70}, 77, 1},
        {"asked twice, the first refused", 2, false, {{0, 0, 5}, {1, 77, 5}}, {}, 77, 1},
        {"released before the answer", 1, true, {{0, 70, 5}}, {70}, 0, 0},
        {"released, a late refusal", 1, true, {{0, 0, 5}}, {}, 0, 0},
        // The empty list is published for a route no longer guided.
        {"answered for another route", 1, false, {{0, 70, 6}}, {70}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start("[IVI]\ndetour_length_in_m = 500\n");
        // start() makes a new handler but not a new road book, so the records of the previous case
        // are cleared by hand.
        m_roadbook.subscriptions.clear();
        m_roadbook.unsubscribed.clear();
        published.clear();
        for (int i = 0; i < c.requests; ++i) m_handler->requestJamAheadList();
        if (c.released) m_handler->releaseJamAheadList();
        ASSERT_EQ(m_roadbook.subscriptions.size(), static_cast<std::size_t>(c.requests));
        // Asking again before any handle came ends nothing yet.
        EXPECT_TRUE(m_roadbook.unsubscribed.empty());
        for (const Reply& r : c.replies) {
            // In the case answered the other way round, request 1 gets 77 and keeps it; the late
            // 70 for request 0 is then ended, although it came last.
            const Ticket t = m_roadbook.subscriptions[r.request].ticket;
            if (r.handle == 0) {
                m_handler->onSubscribeError(t);
            } else {
                m_handler->onSubscribe(t, r.handle, r.route, uid, 1, {});
            }
        }
        std::vector<std::uint32_t> ended;
        for (const auto& u : m_roadbook.unsubscribed) ended.push_back(u.first);
        EXPECT_EQ(ended, c.unsubscribed);
        EXPECT_EQ(m_handler->jamAheadSubscriptionHandle(), c.kept);
        EXPECT_EQ(published.size(), c.published);
        if (!published.empty()) {
            // One length is configured, so a list that was kept has one entry and a list given up
            // has none.
            EXPECT_EQ(published.back().jamAheadList.size(), c.kept != 0 ? 1u : 0u);
        }
        for (const auto& u : m_roadbook.unsubscribed) m_handler->onUnsubscribe(u.second, u.first);
        // Confirming the end of the other subscriptions must not clear the handle still in use.
        EXPECT_EQ(m_handler->jamAheadSubscriptionHandle(), c.kept);
        EXPECT_EQ(m_handler->pendingRequests(), 0u);
    }
}

TEST_F(BlockingHandlerTest, RepliesToOtherRequestsAreLeftAloneAndStopRemovesTheBlockings) {
    requestList();
    selectAndLocate(0);
    m_handler->onAddLocationId(m_blocking.adds.back().ticket, 42);
    m_handler->avoidRouteListElements(0, 0, 0);
    m_handler->onGetLocation(m_roadbook.locations.back().ticket, 5, {}, {location({1})});
    // Two blockages now exist side by side, 42 for the jam ahead and 50 for the route list
    // element, each with an ID of its own.
    m_handler->onAddLocationId(m_blocking.adds.back().ticket, 50);
    // A copy, as the comparison below needs the events as they were before the foreign replies.
    const auto heard = m_observer.heard;
    const std::size_t pushes = published.size();
    // Null tickets and those of other listeners (small numbers, as the avoid areas use).
    int foreign = 0;
    // The value 1 is no usable address, so the handler has to look a ticket up among its own and
    // must not read through it first.
    for (Ticket t : {static_cast<Ticket>(nullptr), static_cast<Ticket>(&foreign), reinterpret_cast<Ticket>(1)}) {
        m_handler->onAddLocationId(t, 99);
        m_handler->onRemoveBlockages(t);
        m_handler->onRemoveBlockagesError(t);
        m_handler->onGetLocation(t, 5, {}, {location({1})});
        m_handler->onSubscribe(t, 1, 5, {}, 1, {blockingSet({}, 0)});
        m_handler->onUnsubscribe(t, 77);
    }
    EXPECT_EQ(m_observer.heard, heard);
    EXPECT_EQ(published.size(), pushes);
    // Neither the added ID 99 nor the foreign removals have touched the jam-ahead blockage, and
    // the foreign end of 77 has not cleared the subscription.
    EXPECT_EQ(m_handler->blockageIdOfJamAhead(), 42u);
    EXPECT_EQ(m_handler->jamAheadSubscriptionHandle(), 77u);

    // The destination: the element's blockage goes.
    m_handler->removeBlockingIdOfRouteListElement();
    m_handler->onRemoveBlockages(m_blocking.removes.back().ticket);
    EXPECT_EQ(m_handler->getBlockingIdOfRouteListElement(), 0u);

    const std::size_t removes = m_blocking.removes.size();
    m_handler->stop();
    // One removal is enough: 50 is already gone, which leaves 42.
    ASSERT_EQ(m_blocking.removes.size(), removes + 1);
    EXPECT_EQ(m_blocking.removes.back().ids, std::vector<std::uint32_t>{42});
    // A null ticket asks for no reply, so nothing stays pending although the handler stops right
    // after the request.
    EXPECT_TRUE(m_blocking.removes.back().ticket == nullptr);
    EXPECT_EQ(m_handler->pendingRequests(), 0u);
    EXPECT_EQ(m_handler->blockageIdOfJamAhead(), 0u);
    // Started again: no detour is left to cancel.
    m_handler->start(&m_blocking, &m_roadbook);
    m_handler->cancelJamAhead();
    // stop() has forgotten the ID, so the cancel sends no second removal and only publishes the
    // inactive list.
    EXPECT_EQ(m_blocking.removes.size(), removes + 1);
    EXPECT_EQ(lastStatus(), Status::INACTIVE);
}

}  // namespace
