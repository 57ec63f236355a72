// The next maneuver: maneuvers fetched in growing chunks as the engine calculates them, the
// time to the current one from the road book's times to the end, and which changes are shown.

#include "FakeGuidance.h"
#include "FakeRoadbook.h"
#include "guidance/BLGuidanceController.h"
#include "guidance/BLSimpleManeuverHandler.h"

#include "core/ResourcesBinder.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace bl::mgr::guidance;
namespace pellium = qz::sdk::com::quellor::pellium;
using FakeGuidance = bl::mgr::guidance::testing::FakeGuidance;
using FakeRoadbook = bl::mgr::guidance::testing::FakeRoadbook;

struct Recorder : IBLManeuverListHandlerObserver {
    void onNextManeuver(const ManeuverStorage& storage) override { shown.push_back(storage); }
    std::vector<ManeuverStorage> shown;
};

pellium::guidance::Maneuver maneuver(std::uint32_t toEndCm, const std::string& road = "Main St",
                                     std::int32_t type = 3) {
    pellium::guidance::Maneuver m;
    m.roadNameAfter = road;
    m.details.push_back({type, 1, 0});
    m.distanceToEndCm = toEndCm;
    return m;
}

class SimpleManeuverHandlerTest : public ::testing::Test {
protected:
    SimpleManeuverHandlerTest() : m_handler(qz::core::ResourcesBinder(), nullptr) {
        m_handler.start(&m_guidance, &m_roadBook, &m_exported);
        m_handler.registerObserver(&m_recorder);
    }
    ~SimpleManeuverHandlerTest() override { m_handler.stop(); }

    void info(std::int16_t handle, std::int32_t distanceCm, std::uint16_t calculated) {
        m_handler.guidanceManeuverInfo(3, {7, 1}, handle, distanceCm, 0, 0, calculated);
    }
    // Answers the last maneuver-list request with `count` maneuvers 1 km apart.
    void answerList(std::size_t count) {
        std::vector<pellium::guidance::Maneuver> list;
        for (std::size_t i = 0; i < count; ++i) list.push_back(maneuver(static_cast<std::uint32_t>(900000 - i * 100000)));
        m_handler.onGetManeuversList(m_guidance.lists.back().ticket, static_cast<std::uint16_t>(count), list);
    }
    // The road book's answer: the maneuver `base` seconds from the end, the car `seconds` more.
    void answerTimes(std::uint32_t seconds, std::uint32_t base = 100) {
        const FakeRoadbook::TravelTimes& asked = m_roadBook.travelTimes.back();
        m_handler.onGetRemainingTravelTime(asked.ticket, asked.route, asked.uid,
                                           {{asked.distances[0], base}, {asked.distances[1], base + seconds}});
    }

    FakeGuidance m_guidance;
    FakeRoadbook m_roadBook;
    bl::mgr::guidance::testing::FakeGuidanceExported m_exported;
    Recorder m_recorder;
    BLSimpleManeuverHandler m_handler;
};

TEST_F(SimpleManeuverHandlerTest, ManeuversAreFetchedOnceEachInGrowingChunks) {
    info(0, 1000, 5);
    info(0, 1000, 12);
    ASSERT_EQ(m_guidance.lists.size(), 2u);
    EXPECT_EQ(m_guidance.lists[0].count, 5u);
    EXPECT_EQ(m_guidance.lists[0].first, 0u);
    EXPECT_EQ(m_guidance.lists[1].count, 7u);
    EXPECT_EQ(m_guidance.lists[1].first, 5u);
    EXPECT_EQ(m_handler.maneuverRequestedNum(), 12u);
    // No current maneuver: nothing asked for a smaller count, and the counter starts over.
    info(-1, 0, 3);
    EXPECT_EQ(m_guidance.lists.size(), 2u);
    EXPECT_EQ(m_handler.maneuverRequestedNum(), 0u);
    info(-1, 0, 3);
    ASSERT_EQ(m_guidance.lists.size(), 3u);
    EXPECT_EQ(m_guidance.lists[2].count, 3u);
    EXPECT_EQ(m_guidance.lists[2].first, 0u);
    // Nothing fetched yet: no travel time asked.
    EXPECT_TRUE(m_roadBook.travelTimes.empty());
}

// A request the engine answers as not processed is over: none of the three kinds stays pending.
TEST_F(SimpleManeuverHandlerTest, NotProcessedAnswersEndTheirRequests) {
    info(-1, 0, 2);
    ASSERT_EQ(m_guidance.lists.size(), 1u);
    EXPECT_EQ(m_handler.pendingRequests(), 1u);
    m_handler.onGetManeuversListNotProcessed(m_guidance.lists.back().ticket);
    EXPECT_EQ(m_handler.pendingRequests(), 0u);

    info(-1, 0, 4);
    answerList(2);
    ASSERT_EQ(m_exported.metaInfos.size(), 1u);
    EXPECT_EQ(m_handler.pendingRequests(), 1u);
    m_handler.onGetManeuverMetaInfoListExportedNotProcessed(m_exported.metaInfos.back().ticket);
    EXPECT_EQ(m_handler.pendingRequests(), 0u);
    // A list answer that stores nothing still asks for the (empty) meta information.
    info(-1, 0, 4);
    answerList(0);
    ASSERT_EQ(m_exported.metaInfos.size(), 2u);
    EXPECT_TRUE(m_exported.metaInfos.back().indices.empty());
    m_handler.onGetManeuverMetaInfoListExportedNotProcessed(m_exported.metaInfos.back().ticket);
    EXPECT_EQ(m_handler.pendingRequests(), 0u);

    info(0, 50000, 4);
    ASSERT_EQ(m_roadBook.travelTimes.size(), 1u);
    const std::size_t withTravelTime = m_handler.pendingRequests();
    m_handler.onGetRemainingTravelTimeNotProcessed(m_roadBook.travelTimes.back().ticket);
    EXPECT_EQ(m_handler.pendingRequests(), withTravelTime - 1);
}

TEST_F(SimpleManeuverHandlerTest, TheTimeToTheManeuverIsTheDifferenceOfTheTimesToTheEnd) {
    qztest::LogCapture capture;
    info(-1, 0, 2);
    // A longer answer than asked for: the extra maneuver is not stored.
    answerList(3);
    info(0, 50000, 2);
    ASSERT_EQ(m_roadBook.travelTimes.size(), 1u);
    const FakeRoadbook::TravelTimes& asked = m_roadBook.travelTimes.back();
    EXPECT_EQ(asked.mode, pellium::roadbook::TIME_MODE_TO_END);
    EXPECT_EQ(asked.distances, (std::vector<std::uint32_t>{900000, 950000}));
    answerTimes(42);
    ASSERT_EQ(m_recorder.shown.size(), 1u);
    EXPECT_EQ(m_recorder.shown[0].m_SimpleTimeData.m_traveTimeToManeuver, 42u);
    EXPECT_EQ(m_recorder.shown[0].m_SimpleTimeData.m_distanceManeuver, 500u);
    EXPECT_TRUE(capture.has(5, "maneuverStorage.m_SimpleTimeData.m_distanceManeuver 500 "
                               "maneuverStorage.m_SimpleTimeData.m_traveTimeToManeuver: 42"));
    EXPECT_EQ(m_recorder.shown[0].m_Maneuver.roadNameAfter, "Main St");
    info(2, 1000, 2);
    EXPECT_EQ(m_roadBook.travelTimes.size(), 1u);

    // No usable vehicle time, another route's answer, or a foreign ticket: nothing shown.
    info(1, 30000, 2);
    answerTimes(0);
    info(1, 30000, 2);
    const FakeRoadbook::TravelTimes& other = m_roadBook.travelTimes.back();
    m_handler.onGetRemainingTravelTime(other.ticket, 4, other.uid, {{other.distances[0], 1}, {other.distances[1], 9}});
    int foreign = 0;
    m_handler.onGetRemainingTravelTime(&foreign, 3, {7, 1}, {{800000, 1}, {830000, 9}});
    EXPECT_EQ(m_recorder.shown.size(), 1u);
    // A smaller handle is not taken as the current one, but its time is still asked.
    info(0, 40000, 2);
    EXPECT_EQ(m_roadBook.travelTimes.back().distances, (std::vector<std::uint32_t>{900000, 940000}));
}

TEST_F(SimpleManeuverHandlerTest, OnlyChangesWorthShowingAreHandedOn) {
    info(-1, 0, 1);
    answerList(1);
    struct Case {
        std::int32_t lastCm, nextCm;
        bool due;
    };
    // Display metres go in 50 m steps below 1000 m: 490 m shows as 500 m.
    const std::vector<Case> cases{
        {50000, 45000, true},           {50000, 49000, false},           {120000, 110000, true},       {2500000, 2400000, true},
        {30000, 30000, false},          {120000, 115000, false},      {120000, 140000, true},
        {1000000000, 1100000000, false}, {2500000, 2460000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lastCm) + " -> " + std::to_string(c.nextCm));
        // Reach the first distance with another time, so it is shown whatever came before.
        info(0, c.lastCm, 1);
        answerTimes(7);
        info(0, c.lastCm, 1);
        answerTimes(60);
        const std::size_t before = m_recorder.shown.size();
        info(0, c.nextCm, 1);
        answerTimes(60);
        EXPECT_EQ(m_recorder.shown.size() - before, c.due ? 1u : 0u);
    }
    // A new travel time alone is due; a new language makes the next answer due once.
    const std::size_t shown = m_recorder.shown.size();
    info(0, 30000, 1);
    answerTimes(61);
    EXPECT_EQ(m_recorder.shown.size(), shown + 1);
    const std::size_t before = m_recorder.shown.size();
    m_handler.setSystemLanguage(15);
    info(0, 30000, 1);
    answerTimes(61);
    EXPECT_EQ(m_recorder.shown.size(), before);
    m_handler.setSystemLanguage(3);
    info(0, 30000, 1);
    answerTimes(61);
    info(0, 30000, 1);
    answerTimes(61);
    EXPECT_EQ(m_recorder.shown.size(), before + 1);
}

TEST_F(SimpleManeuverHandlerTest, TheListAskedForAgainAndTheResets) {
    // Before any notification: count 0, no travel time.
    m_handler.requestManeuverList();
    ASSERT_EQ(m_guidance.lists.size(), 1u);
    EXPECT_EQ(m_guidance.lists[0].count, 0u);
    EXPECT_TRUE(m_roadBook.travelTimes.empty());
    info(-1, 0, 4);
    answerList(4);
    info(1, 20000, 4);
    m_handler.requestManeuverList();
    EXPECT_EQ(m_guidance.lists.back().count, 4u);
    EXPECT_EQ(m_guidance.lists.back().first, 0u);
    ASSERT_EQ(m_roadBook.travelTimes.size(), 2u);
    EXPECT_EQ(m_roadBook.travelTimes.back().distances, (std::vector<std::uint32_t>{800000, 820000}));
    // After a reset the store is empty: the next notification fetches again and asks no time.
    m_handler.resetManeuverInfo();
    info(1, 20000, 4);
    EXPECT_EQ(m_guidance.lists.back().count, 4u);
    EXPECT_EQ(m_roadBook.travelTimes.size(), 2u);
    m_handler.unsubscribeManeuverInfo();
    EXPECT_EQ(m_handler.maneuverRequestedNum(), 0u);
}

// A new current maneuver is logged with both handles; every stop is logged, also one with no
// engine service held, and the destruction after it adds no second line.
TEST_F(SimpleManeuverHandlerTest, TheHandleLineAndTheStopLine) {
    qztest::LogCapture capture;
    const int debug = 5;
    info(-1, 0, 4);
    answerList(4);
    info(2, 20000, 4);
    EXPECT_TRUE(capture.has(debug, "BLSimpleManeuverHandler::notifyGuidanceManeuverInfo  "
                                   "currentManeuverHandle : 2 m_currentManeuverHandle : -1"));
    // The answer's line joins its figures to the words as they stand.
    EXPECT_TRUE(capture.has(debug, "onGetManeuversList offsetRequest:0numberRequest:4"));
    m_handler.stop();
    m_handler.stop();
    EXPECT_EQ(capture.count(debug, "BLSimpleManeuverHandler::stop"), 2u);
    {
        BLSimpleManeuverHandler other(qz::core::ResourcesBinder(), nullptr);
        other.start(&m_guidance, &m_roadBook, &m_exported);
        other.stop();
    }
    EXPECT_EQ(capture.count(debug, "BLSimpleManeuverHandler::stop"), 3u);
}

// Every list answer is logged with its figures; one without our ticket then stores nothing.
TEST_F(SimpleManeuverHandlerTest, AListAnswerWithoutATicketIsLoggedAndStoresNothing) {
    qztest::LogCapture capture;
    const int debug = 5;
    info(-1, 0, 3);
    m_handler.onGetManeuversList(nullptr, 3, {maneuver(300000), maneuver(200000), maneuver(100000)});
    EXPECT_TRUE(capture.has(debug, "BLSimpleManeuverHandler::onGetManeuversList NumberOfManeuvers=3 size=3"));
    EXPECT_FALSE(capture.has(debug, "onGetManeuversList offsetRequest:0numberRequest:3"));
    EXPECT_TRUE(m_exported.metaInfos.empty());
    EXPECT_EQ(m_handler.pendingRequests(), 1u);
}

// The panel's symbol comes from the maneuver and the meta information asked for after it, for
// the route the maneuvers were asked for; a roundabout already shown is shown again once its
// exit angle is in.
TEST_F(SimpleManeuverHandlerTest, TheMetaInformationGivesTheShownManeuverItsSymbol) {
    using S = qz::iface::mgr::com::quellor::navigation::GuidanceInfos::ManeuverSymbol;
    struct Case {
        std::int32_t type, direction, secondDirection;
        std::vector<pellium::guidance::ManeuverMetaInfoGroup> groups;
        S symbol;
    };
    const std::vector<Case> cases{
        {2, 131, 131, {}, S::TURN_RIGHT},
        {54, 112, 131, {{4, {{6, 180.0}}}}, S::ROUNDABOUT_TRAFFICSENSE_RIGHT_STRAIGHT},
        {54, 112, 131, {{4, {{6, 270.0}}}}, S::ROUNDABOUT_TRAFFICSENSE_RIGHT_RIGHT},
        {6, 0, 131, {{4, {{7, 45.0}}}}, S::ROUNDABOUT_TRAFFICSENSE_LEFT_SHARPLEFT},
        {6, 0, 131, {}, S::NO_INFO},
        {54, 112, 128, {}, S::TURN_LEFT},
        {16, 128, 131, {{4, {{6, 180.0}}}}, S::DEST_REACHED_LEFT},
    };
    info(-1, 0, static_cast<std::uint16_t>(cases.size()));
    ASSERT_EQ(m_guidance.lists.size(), 1u);
    std::vector<pellium::guidance::Maneuver> list;
    std::map<std::uint16_t, pellium::guidance::ManeuverMetaInfo> metaInfos;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        pellium::guidance::Maneuver m = maneuver(static_cast<std::uint32_t>(900000 - i * 100000), "Ring Road",
                                                 cases[i].type);
        m.details.front().direction = cases[i].direction;
        m.secondDirection = cases[i].secondDirection;
        list.push_back(m);
        pellium::guidance::ManeuverMetaInfo meta;
        meta.maneuverType = cases[i].type;
        meta.distanceToEndCm = m.distanceToEndCm;
        meta.details = cases[i].groups;
        metaInfos[static_cast<std::uint16_t>(i)] = meta;
    }
    m_handler.onGetManeuversList(m_guidance.lists[0].ticket, static_cast<std::uint16_t>(list.size()), list);
    ASSERT_EQ(m_exported.metaInfos.size(), 1u);
    EXPECT_EQ(m_exported.metaInfos[0].route, 3u);
    EXPECT_EQ(m_exported.metaInfos[0].indices, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6}));

    // The roundabout is current before its meta information is in: the second direction only.
    info(1, 20000, static_cast<std::uint16_t>(cases.size()));
    answerTimes(30);
    ASSERT_EQ(m_recorder.shown.size(), 1u);
    const bl::mgr::common::BLLogContext log("SimpleManeuverHandlerTest");
    auto symbolOf = [&log](const ManeuverStorage& storage) {
        return BLGuidanceController::nextManeuverInfos(log, storage.m_Maneuver, 0, 0, 0, 0,
                                                       BLGuidanceController::ENGLISH_US, storage.m_ManeuverMetaInfo)
            .nextManeuverSymbolInfo.symbolIndex;
    };
    EXPECT_EQ(symbolOf(m_recorder.shown.back()), S::TURN_RIGHT);
    m_handler.onGetManeuverMetaInfoListExported(m_exported.metaInfos[0].ticket, metaInfos);
    // Same distance and time: shown again for the symbol alone.
    info(1, 20000, static_cast<std::uint16_t>(cases.size()));
    answerTimes(30);
    ASSERT_EQ(m_recorder.shown.size(), 2u);
    EXPECT_EQ(symbolOf(m_recorder.shown.back()), S::ROUNDABOUT_TRAFFICSENSE_RIGHT_STRAIGHT);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("maneuver " + std::to_string(i));
        const std::size_t before = m_recorder.shown.size();
        info(static_cast<std::int16_t>(i), 10000, static_cast<std::uint16_t>(cases.size()));
        answerTimes(static_cast<std::uint32_t>(100 + i));
        ASSERT_EQ(m_recorder.shown.size(), before + 1);
        EXPECT_EQ(symbolOf(m_recorder.shown.back()), cases[i].symbol);
    }
    // A reply to a request of ours that failed, or a foreign ticket, changes nothing.
    int foreign = 0;
    m_handler.onGetManeuverMetaInfoListExported(&foreign, {});
    m_handler.onGetManeuverMetaInfoListExportedError(m_exported.metaInfos[0].ticket);
}

}  // namespace
