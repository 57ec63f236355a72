// The position controller with the stand-in engine's where-am-I address: subscribed only when
// the configuration asks for it, taken up by the slow step as address texts, subcountry and time
// zone, announced once per change, and read by the time provider as the local time offset.

#include "pos/BLPositionController.h"
#include "pos/BLTimeProvider.h"

#include "StandInEngine.h"

#include "qztest/AttributeProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

namespace {

using bl::mgr::pos::BLPositionController;
namespace control = qz::platform::control;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
using Position = navigation::Position;
using EngineLocation = qz::sdk::com::quellor::pellium::location::Location;
namespace location = qz::sdk::com::quellor::pellium::location;

class Announcements : public bl::mgr::pos::IBLPositionObserver {
public:
    void onUpdate(const bl::mgr::pos::TPositionPropertyIds& id) override { ++counts[id]; }
    std::map<int, int> counts;
};

class PositionWhereAmITest : public StandInEngineTest {
protected:
    void start(const char* configuration) {
        startEngine(configuration);
        // The where-am-I subscription waits for every service the controller uses.
        control::setAvailability<EngineLocation>(control::Availability::AVAILABLE);
        control::setAvailability<qz::sdk::com::quellor::pellium::mpd::MpdConsumer>(
            control::Availability::AVAILABLE);
        control::setAvailability<qz::sdk::com::quellor::pellium::pos::Positioning>(
            control::Availability::AVAILABLE);
        control::setAvailability<qz::sdk::com::quellor::pellium::pos::PositionDemoControl>(
            control::Availability::AVAILABLE);
        control::setAvailability<qz::sdk::com::quellor::pellium::pos::PosInput>(
            control::Availability::AVAILABLE);
        onMain([this] {
            const qz::core::ResourcesBinder binder(&m_model, m_main);
            m_controller.reset(new BLPositionController(binder, &m_factory, nullptr, nullptr, -1));
            m_controller->registerObserver(&m_announcements,
                                           {bl::mgr::pos::POSITION_PROPERTY_SUBCOUNTRY,
                                            bl::mgr::pos::POSITION_PROPERTY_TIME_ZONE});
            m_controller->signInPositionInfo(m_info.registration());
            m_time.reset(new bl::mgr::time::BLTimeProvider(nullptr, m_controller.get(), binder));
            m_time->start();
            m_controller->start();
        });
    }
    void TearDown() override {
        if (m_controller) {
            onMain([this] {
                m_controller->stop(0);
                m_time->stop();
                m_controller->deregisterObserver(&m_announcements);
                m_time.reset();
                m_controller.reset();
            });
        }
        stopEngine();
    }
    // Slow steps until the time zone is known.
    bool stepUntilTimeZone() {
        return qztest::waitOnAgent(m_main, [this] {
            m_controller->step(5.0);
            return m_controller->getTimeZoneInfo().valid;
        });
    }

    std::unique_ptr<BLPositionController> m_controller;
    std::unique_ptr<bl::mgr::time::BLTimeProvider> m_time;
    Announcements m_announcements;
    qztest::AttributeProbe<Position::PositionInfoRecord> m_info;
};

TEST_F(PositionWhereAmITest, TheAddressGivesTheTimeZoneSubcountryAndAddressTexts) {
    start("[IVI_REG_ENABLE]\npos_location = true\n");
    ASSERT_TRUE(stepUntilTimeZone());
    EXPECT_EQ(1u, control::callCount(LOCATION, "SubscribeWhereAmIAddress"));
    bl::mgr::pos::TimeZoneInfo zone;
    std::string state, code;
    std::int32_t localOffset = 0;
    onMain([&] {
        zone = m_controller->getTimeZoneInfo();
        m_controller->getCurrentSubcountry(state, code);
        localOffset = m_time->getTimezoneOffset();
        // The same address again announces nothing.
        m_controller->step(5.0);
    });
    EXPECT_EQ(60, zone.offset);
    EXPECT_EQ(60, zone.daylightSavingOffset);
    // Central European time, or its summer time: one or two hours east of UTC.
    EXPECT_EQ(zone.daylightSavingActive ? 7200 : 3600, localOffset);
    EXPECT_EQ("Baden-Wuerttemberg", state);
    EXPECT_EQ("DE-BW", code);
    EXPECT_EQ(1, m_announcements.counts[bl::mgr::pos::POSITION_PROPERTY_TIME_ZONE]);
    EXPECT_EQ(1, m_announcements.counts[bl::mgr::pos::POSITION_PROPERTY_SUBCOUNTRY]);
    const auto infos = m_info.values();
    // The empty value of the sign-in, then the address once.
    ASSERT_EQ(2u, infos.size());
    EXPECT_EQ("Ulm", infos.back().positionInfo.currentCity);
    EXPECT_EQ("Neue Strasse", infos.back().positionInfo.currentStreet);
    EXPECT_FALSE(infos.back().positionInfo.positionInfo.empty());

    onMain([this] { m_controller->stop(0); });
    EXPECT_EQ(1u, control::callCount(LOCATION, "UnsubscribeWhereAmIAddress"));
    // A new start subscribes again, once the services are there again.
    onMain([this] { m_controller->start(); });
    EXPECT_TRUE(qztest::waitOnAgent(
        m_main, [] { return control::callCount(LOCATION, "SubscribeWhereAmIAddress") == 2; }));
}

// The external agent's position: every step, with the address's time zone in seconds.
TEST_F(PositionWhereAmITest, TheExtAgentPositionGoesOutEveryStepWithTheTimeZone) {
    start("[IVI_REG_ENABLE]\npos_location = true\n");
    using ExtAgent = qz::iface::mgr::com::quellor::navigation::NavigationExtAgent;
    qztest::AttributeProbe<ExtAgent::positionRecord> position;
    onMain([&] { static_cast<ExtAgent&>(*m_controller).signInPosition(position.registration()); });
    ASSERT_TRUE(stepUntilTimeZone());
    position.clear();
    bool daylight = false;
    onMain([&] {
        m_controller->step(1.0);
        m_controller->step(1.0);
        daylight = m_controller->getTimeZoneInfo().daylightSavingActive;
    });
    ASSERT_EQ(2u, position.values().size());
    const ExtAgent::positionStatus p = position.values().back();
    EXPECT_EQ(m_controller->currentSample().latitude, p.latitude);
    EXPECT_EQ(m_controller->currentSample().longitude, p.longitude);
    EXPECT_EQ(3, p.code1);
    EXPECT_EQ(0, p.code2);
    EXPECT_EQ(1, p.code4);
    EXPECT_EQ(3600, p.timeZone.timezoneOffset);
    EXPECT_EQ(3600, p.timeZone.daylightOffset);
    EXPECT_EQ(daylight ? 1 : 0, p.timeZone.daylightActive);
    onMain([&] { static_cast<ExtAgent&>(*m_controller).signOutPosition(&position.record); });
    EXPECT_TRUE(position.ended());
}

// The road the vehicle is on: its attributes and speed limit reach the position controller's
// clients as they arrive, and its observers at each slow step.
TEST_F(PositionWhereAmITest, RoadAttributesAndSpeedLimitReachTheClientsAndObservers) {
    struct Client : bl::mgr::pos::IPositionCtrlClient {
        void onRoadAttributesChanged(const bl::mgr::pos::RoadAttributes& a) override { classes.push_back(a.words[0]); }
        void onSpeedLimitChanged(std::int32_t limit) override { limits.push_back(limit); }
        std::vector<std::uint32_t> classes;
        std::vector<std::int32_t> limits;
    } client;
    Announcements roads;
    start("[IVI_REG_ENABLE]\npos_location = true\n");
    onMain([&] {
        m_controller->registerPositionCtrlClient(&client);
        m_controller->registerObserver(&roads, {bl::mgr::pos::POSITION_PROPERTY_ROAD_ATTRIBUTES});
    });
    ASSERT_TRUE(stepUntilTimeZone());
    // The stand-in's road (an ordinary one at 50 km/h) came with the subscription; the next
    // values as the engine reports them.
    EXPECT_EQ(1u, control::callCount(LOCATION, "SubscribeWhereAmIRoadAttributes"));
    EXPECT_EQ(1u, control::callCount(LOCATION, "SubscribeWhereAmISpeedLimit"));
    onMain([&] { EXPECT_EQ(5u, m_controller->getRoadAttributes().words[0]); });
    location::WhereAmIRoadAttributes road;
    road.m_Words[location::ROAD_ATTRIBUTE_ROAD_CLASS] = 2;
    location::WhereAmISpeedLimit limit;
    limit.m_Limit = 80;
    ASSERT_TRUE(control::notify<EngineLocation>([road, limit](EngineLocation::IListener& l) {
        l.onWhereAmIRoadAttributes(road);
        l.onWhereAmISpeedLimit(limit);
    }));
    // (The subscription's own values may have reached the client too, as it registered after.)
    ASSERT_TRUE(qztest::waitOnAgent(m_main, [&] { return !client.limits.empty() && client.limits.back() == 80; }));
    onMain([&] {
        EXPECT_EQ(2u, client.classes.back());
        EXPECT_EQ(2u, m_controller->getRoadAttributes().words[0]);
        const int before = roads.counts[bl::mgr::pos::POSITION_PROPERTY_ROAD_ATTRIBUTES];
        m_controller->step(5.0);
        EXPECT_EQ(before + 1, roads.counts[bl::mgr::pos::POSITION_PROPERTY_ROAD_ATTRIBUTES]);
        // On a highway by the flag or by the road type.
        const struct {
            std::uint32_t flag, type;
            bool highway;
        } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {0, 2, false}, {0, 3, true}};
        for (const auto& c : cases) {
            location::WhereAmIRoadAttributes road;
            road.m_Words[location::ROAD_ATTRIBUTE_ON_HIGHWAY] = c.flag;
            road.m_Words[location::ROAD_ATTRIBUTE_ROAD_TYPE] = c.type;
            m_controller->onWhereAmIRoadAttributes(road);
            EXPECT_EQ(c.highway, m_controller->isOnHighway()) << c.flag << " " << c.type;
        }
        // An error forgets the road.
        m_controller->onWhereAmIRoadAttributesError();
        EXPECT_FALSE(m_controller->isOnHighway());
        m_controller->deregisterPositionCtrlClient(&client);
        m_controller->deregisterObserver(&roads);
    });
    onMain([this] { m_controller->stop(0); });
    EXPECT_EQ(1u, control::callCount(LOCATION, "UnsubscribeWhereAmIRoadAttributes"));
    EXPECT_EQ(1u, control::callCount(LOCATION, "UnsubscribeWhereAmISpeedLimit"));
}

// PositionInfo's intersection: the decision point's name, else the road name, else the road
// number guidance reports, else the address's districts; guidance's end forgets all three.
TEST_F(PositionWhereAmITest, TheIntersectionIsTheFirstTextGuidanceKnowsElseTheDistrict) {
    start("[IVI_REG_ENABLE]\npos_location = true\n");
    ASSERT_TRUE(stepUntilTimeZone());
    struct Case {
        const char *intersection, *roadName, *roadNumber, *expected;
    };
    const Case cases[] = {{"", "", "", "Mitte"},
                          {"", "", "B304", "B304"},
                          {"", "Street 2", "B304", "Street 2"},
                          {"Fork 1", "Street 2", "B304", "Fork 1"},
                          {"Fork 1", "", "", "Fork 1"}};
    for (const Case& c : cases) {
        std::string shown;
        onMain([&] {
            bl::mgr::guidance::IGuidanceCtrlClient& client = *m_controller;
            client.currentIntersectionChanged(c.intersection);
            client.currentRoadNameChanged(c.roadName);
            client.currentRoadNumberChanged(c.roadNumber);
            m_controller->step(5.0);
            shown = m_info.values().back().positionInfo.currentIntersection;
        });
        EXPECT_EQ(c.expected, shown) << c.intersection << "/" << c.roadName << "/" << c.roadNumber;
    }
    onMain([&] {
        static_cast<bl::mgr::guidance::IGuidanceCtrlClient&>(*m_controller).guidanceStateChanged(false);
        m_controller->step(5.0);
        EXPECT_EQ("Mitte", m_info.values().back().positionInfo.currentIntersection);
        EXPECT_EQ("Neue Strasse", m_info.values().back().positionInfo.currentStreet);
    });
}

// The street and the crossing ahead go out only while the HMI asked for them.
TEST_F(PositionWhereAmITest, WhereAmIInfoFollowsEnableAndDisable) {
    start("[IVI_REG_ENABLE]\npos_location = true\n");
    qztest::AttributeProbe<Position::WhereAmIInfoRecord> where;
    onMain([&] { m_controller->signInWhereAmIInfo(where.registration()); });
    where.clear();
    ASSERT_TRUE(stepUntilTimeZone());
    EXPECT_TRUE(where.values().empty());
    const auto call = [this](auto slot, auto record) {
        onMain([&] {
            Position& position = *m_controller;
            (position.*slot)(Position::Call<decltype(record)>(&record));
        });
    };
    call(&Position::EnableWhereAmIInfo, Position::EnableWhereAmIInfoRecord());
    onMain([this] {
        m_controller->step(5.0);
        m_controller->step(5.0);
    });
    ASSERT_EQ(1u, where.values().size());
    const navigation::PositionInfos::WhereAmIInfo info = where.values().back().whereAmIInfo;
    EXPECT_EQ("Ulm", info.currentStreet.cityName);
    EXPECT_EQ("Neue Strasse", info.currentStreet.streetName);
    EXPECT_TRUE(info.nextSideStreetValid);
    EXPECT_EQ("Hirschstrasse", info.nextSideStreet.info.streetName);
    EXPECT_FALSE(info.previousSideStreetValid);

    call(&Position::DisableWhereAmIInfo, Position::DisableWhereAmIInfoRecord());
    onMain([this] { m_controller->step(5.0); });
    EXPECT_EQ(1u, where.values().size());
    onMain([&] { m_controller->signOutWhereAmIInfo(&where.record); });
}

// GnssDataInfo is the engine's GNSS snapshot of the vehicle's place (the stand-in's vehicle stands
// at its fixed place); its clock is shifted by the where-am-I time zone's offset in whole hours
// (daylight saving not added).
TEST_F(PositionWhereAmITest, TheGnssSnapshotIsShownInLocalTime) {
    start("[IVI_REG_ENABLE]\npos_location = true\n");
    qztest::AttributeProbe<Position::GnssDataInfoRecord> gnss;
    onMain([&] { m_controller->signInGnssDataInfo(gnss.registration()); });
    ASSERT_TRUE(stepUntilTimeZone());
    onMain([&] {
        gnss.clear();
        m_controller->step(1.0);
    });
    const std::time_t before = std::time(nullptr);
    // The step asks for the snapshot; the value follows the read.
    ASSERT_TRUE(qztest::waitOnAgent(m_main, [&] { return !gnss.values().empty(); }));
    const std::time_t after = std::time(nullptr);
    const navigation::PositionInfos::GnssDataInfo info = gnss.values().back().gnssDataInfo;
    EXPECT_EQ(navigation::PositionInfos::GnssMode::Mode_3D_FIX, info.gnssMode);
    EXPECT_EQ("GPS, Galileo", info.satelliteTypeUsed);
    EXPECT_EQ("48.398500", info.latitude);
    EXPECT_EQ(8u, info.numberOfUsedSatellites);
    // "hh:mm:ss.ffff" and "dd.mm.yyyy" of the local time at the read.
    // The stand-in's address is an hour east of UTC.
    const auto local = [](std::time_t utc) {
        const std::time_t shifted = utc + 3600;
        std::tm t{};
        gmtime_r(&shifted, &t);
        char text[96];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.0000 %02d.%02d.%d", t.tm_hour, t.tm_min,
                      t.tm_sec, t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
        return std::string(text);
    };
    const std::string shown = info.time + " " + info.gnssDataInfo;
    EXPECT_TRUE(shown == local(before) || shown == local(after) || shown == local(before + 1))
        << shown << " at " << local(before);
    onMain([&] {
        EXPECT_EQ(info.time.substr(0, 2), std::to_string(100 + m_controller->getGpsDateTime().hour).substr(1));
        // Every value is a snapshot's.
        gnss.clear();
        m_controller->step(1.0);
    });
    ASSERT_TRUE(qztest::settle(m_main));
    for (const auto& value : gnss.values()) EXPECT_EQ("GPS, Galileo", value.gnssDataInfo.satelliteTypeUsed);
    // Reads still under way answer after the test: the probe goes first.
    onMain([&] { m_controller->signOutGnssDataInfo(&gnss.record); });
}

// The GNSS clock's shift in whole hours of the address's time zone offset: daylight saving is
// not added, a part hour is dropped.
TEST_F(PositionWhereAmITest, TheGnssClockFollowsEachNewTimeZone) {
    start("[IVI_REG_ENABLE]\npos_location = true\n");
    ASSERT_TRUE(stepUntilTimeZone());
    struct Case {
        std::int32_t offset, daylightOffset, daylightActive;
        int hours;
    };
    const Case cases[] = {{60, 60, 1, 1}, {120, 60, 0, 2}, {-90, 0, 0, -1}, {330, 60, 0, 5}, {-300, 60, 1, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "/" << c.daylightOffset << "/" << c.daylightActive);
        const std::vector<qz::sdk::com::quellor::pellium::location::WhereAmIElement> address = {
            {168, std::string("Elsewhere")}, {17, c.offset}, {18, c.daylightOffset}, {19, c.daylightActive}};
        ASSERT_TRUE(control::notify<EngineLocation>(
            [address](EngineLocation::IListener& l) { l.onWhereAmIAddress(address); }));
        ASSERT_TRUE(qztest::waitOnAgent(m_main, [&] {
            m_controller->step(5.0);
            return m_controller->getTimeZoneInfo().offset == c.offset &&
                   m_controller->getTimeZoneInfo().daylightSavingActive == (c.daylightActive != 0);
        }));
        qztest::AttributeProbe<Position::GnssDataInfoRecord> gnss;
        onMain([&] {
            m_controller->signInGnssDataInfo(gnss.registration());
            gnss.clear();
            m_controller->step(1.0);
        });
        const std::time_t before = std::time(nullptr);
        // The engine's snapshot.
        ASSERT_TRUE(qztest::waitOnAgent(m_main, [&] {
            return !gnss.values().empty() && !gnss.values().back().gnssDataInfo.hdopValue.empty();
        }));
        const std::time_t after = std::time(nullptr);
        onMain([&] { m_controller->signOutGnssDataInfo(&gnss.record); });
        const auto hourAt = [&c](std::time_t utc) {
            const std::time_t shifted = utc + c.hours * 3600;
            std::tm t{};
            gmtime_r(&shifted, &t);
            return t.tm_hour;
        };
        const int shown = std::atoi(gnss.values().back().gnssDataInfo.time.substr(0, 2).c_str());
        EXPECT_TRUE(shown == hourAt(before) || shown == hourAt(after)) << shown;
    }
}

TEST_F(PositionWhereAmITest, WithoutTheConfigurationKeyNothingIsSubscribed) {
    start("[IVI_REG_ENABLE]\npos = true\n");
    onMain([this] {
        for (int i = 0; i < 3; ++i) m_controller->step(5.0);
    });
    ASSERT_TRUE(qztest::settle(m_main));
    EXPECT_EQ(0u, control::callCount(LOCATION, "SubscribeWhereAmIAddress"));
    onMain([this] {
        EXPECT_FALSE(m_controller->getTimeZoneInfo().valid);
        EXPECT_EQ(0, m_time->getTimezoneOffset());
    });
}

}  // namespace

namespace {

const char* const POSITIONING = "pos::Positioning";

namespace pellium = qz::sdk::com::quellor::pellium;

// The engine's position status with [IVI_REG_ENABLE] pos: subscribed at the start and again at
// the full connection, its last record kept for the other controllers, the subscription ended
// by stop.
TEST_F(PositionWhereAmITest, ThePositionStatusIsSubscribedWhenConfiguredAndKept) {
    start("[IVI_REG_ENABLE]\npos = true\n");
    control::setAvailability<pellium::pos::Positioning>(control::Availability::AVAILABLE);
    ASSERT_TRUE(qztest::waitOnAgent(
        m_main, [] { return control::callCount(POSITIONING, "SubscribePosStatus") == 2; }));
    pellium::pos::PosStatus record;
    record.m_Flags = pellium::pos::POS_STATUS_FLAG_WRONG_WAY;
    record.m_Speed = 87.5F;
    record.m_RoadClass = pellium::pos::POS_ROAD_CLASS_EXPRESSWAY;
    record.m_RoadAttribute = 3;
    ASSERT_TRUE(control::notify<pellium::pos::Positioning>(
        [record](pellium::pos::Positioning::IListener& l) { l.onPosStatus(record); }));
    ASSERT_TRUE(qztest::waitOnAgent(m_main, [this] { return m_controller->getPosStatus().m_Speed == 87.5F; }));
    onMain([this] {
        const auto kept = m_controller->getPosStatus();
        EXPECT_EQ(pellium::pos::POS_STATUS_FLAG_WRONG_WAY, kept.m_Flags);
        EXPECT_EQ(pellium::pos::POS_ROAD_CLASS_EXPRESSWAY, kept.m_RoadClass);
        EXPECT_EQ(3, kept.m_RoadAttribute);
        m_controller->stop(0);
    });
    EXPECT_EQ(1u, control::callCount(POSITIONING, "UnsubscribePosStatus"));
}

// Without it (the default) the engine is not asked and the record stays zero.
TEST_F(PositionWhereAmITest, ThePositionStatusIsNotSubscribedUnlessConfigured) {
    start("[IVI_REG_ENABLE]\npos = false\npos_location = true\n");
    control::setAvailability<pellium::pos::Positioning>(control::Availability::AVAILABLE);
    // The where-am-I subscription shows the availability has been taken up.
    ASSERT_TRUE(stepUntilTimeZone());
    onMain([this] { EXPECT_EQ(0.0F, m_controller->getPosStatus().m_Speed); });
    EXPECT_EQ(0u, control::callCount(POSITIONING, "SubscribePosStatus"));
}

}  // namespace
