// The position controller with the stand-in engine's where-am-I address: subscribed only when
// the configuration asks for it, taken up by the slow step as address texts, subcountry and time
// zone, announced once per change, and read by the time provider as the local time offset.

#include "pos/BLPositionController.h"
#include "pos/BLTimeProvider.h"

#include "StandInEngine.h"
#include "mw/NullNavMiddleware.h"

#include "qztest/AttributeProbe.h"
#include "qztest/Journal.h"

#include <gtest/gtest.h>

#include <atomic>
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
const char* const LOCATION = "location::Location";

class Announcements : public bl::mgr::pos::IBLPositionObserver {
public:
    void onUpdate(const bl::mgr::pos::TPositionPropertyIds& id) override { ++counts[id]; }
    std::map<int, int> counts;
};

class PositionWhereAmITest : public StandInEngineTest {
protected:
    void start(const char* configuration) {
        startEngine(configuration);
        control::setAvailability<EngineLocation>(control::Availability::AVAILABLE);
        control::setAvailability<qz::sdk::com::quellor::pellium::mpd::MpdConsumer>(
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
            m_controller->setNavMiddleware(m_headUnit);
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
    // The middleware link the controller is given at its start, if any.
    bl::mgr::mw::IBLNavMiddleware* m_headUnit = nullptr;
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
    // A new start subscribes again.
    onMain([this] { m_controller->start(); });
    EXPECT_EQ(2u, control::callCount(LOCATION, "SubscribeWhereAmIAddress"));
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

// The engine's GNSS snapshot replaces the made-up GNSS data; its clock is the local time of the
// where-am-I time zone, daylight saving included.
TEST_F(PositionWhereAmITest, TheGnssSnapshotIsShownInLocalTime) {
    start("[IVI_REG_ENABLE]\npos_location = true\n");
    qztest::AttributeProbe<Position::GnssDataInfoRecord> gnss;
    onMain([&] { m_controller->signInGnssDataInfo(gnss.registration()); });
    ASSERT_TRUE(stepUntilTimeZone());
    bool summer = false;
    onMain([&] {
        summer = m_controller->getTimeZoneInfo().daylightSavingActive;
        gnss.clear();
        m_controller->step(1.0);
    });
    const std::time_t before = std::time(nullptr);
    // The step pushes its own value first; the engine's follows the read.
    ASSERT_TRUE(qztest::waitOnAgent(m_main, [&] {
        return !gnss.values().empty() && gnss.values().back().gnssDataInfo.satelliteTypeUsed != "GPS";
    }));
    const std::time_t after = std::time(nullptr);
    const navigation::PositionInfos::GnssDataInfo info = gnss.values().back().gnssDataInfo;
    EXPECT_EQ(navigation::PositionInfos::GnssMode::Mode_3D_FIX, info.gnssMode);
    EXPECT_EQ("GPS, Galileo", info.satelliteTypeUsed);
    EXPECT_EQ("48.398500", info.latitude);
    EXPECT_EQ(8u, info.numberOfUsedSatellites);
    // "hh:mm:ss.ffff" and "dd.mm.yyyy" of the local time at the read.
    const auto local = [summer](std::time_t utc) {
        const std::time_t shifted = utc + (summer ? 7200 : 3600);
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
        // From now on the steps push none of their own.
        gnss.clear();
        m_controller->step(1.0);
    });
    ASSERT_TRUE(qztest::settle(m_main));
    for (const auto& value : gnss.values()) EXPECT_EQ("GPS, Galileo", value.gnssDataInfo.satelliteTypeUsed);
    // Reads still under way answer after the test: the probe goes first.
    onMain([&] { m_controller->signOutGnssDataInfo(&gnss.record); });
}

// The GNSS clock's shift in whole hours of the address's local time: daylight saving counts
// while active, a part hour is dropped.
TEST_F(PositionWhereAmITest, TheGnssClockFollowsEachNewTimeZone) {
    start("[IVI_REG_ENABLE]\npos_location = true\n");
    ASSERT_TRUE(stepUntilTimeZone());
    struct Case {
        std::int32_t offset, daylightOffset, daylightActive;
        int hours;
    };
    const Case cases[] = {{60, 60, 1, 2}, {60, 60, 0, 1}, {-90, 0, 0, -1}, {330, 60, 0, 5}, {-300, 60, 1, -4}};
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
        // The engine's snapshot, not a value of the step's own.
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

// The engine's position status with [IVI_REG_ENABLE] pos: subscribed, its last record kept for
// the other controllers, the subscription ended by stop.
TEST_F(PositionWhereAmITest, ThePositionStatusIsSubscribedWhenConfiguredAndKept) {
    start("[IVI_REG_ENABLE]\npos = true\n");
    control::setAvailability<pellium::pos::Positioning>(control::Availability::AVAILABLE);
    ASSERT_TRUE(qztest::waitOnAgent(
        m_main, [] { return control::callCount(POSITIONING, "SubscribePosStatus") == 1; }));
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

// What the head unit is told, while its link is up.
class HeadUnit : public bl::mgr::mw::NullNavMiddleware {
public:
    bool isConnected() const override { return connected; }
    void setCarHeadingDirection(std::int32_t sector) override {
        told.add("heading " + std::to_string(sector));
    }
    void setLocalTimezone(std::int32_t hours) override { told.add("zone " + std::to_string(hours)); }
    // Each word as its two 16-bit halves, low first: "year month day hour minute second".
    void setGPSDatetime(std::int32_t first, std::int32_t second, std::int32_t third) override {
        std::string text;
        for (std::int32_t word : {first, second, third}) {
            const auto bits = static_cast<std::uint32_t>(word);
            text += std::to_string(static_cast<std::int16_t>(bits & 0xFFFF)) + " " +
                    std::to_string(static_cast<std::int16_t>(bits >> 16)) + " ";
        }
        clock.add(text.substr(0, text.size() - 1));
    }
    std::atomic<bool> connected{false};
    qztest::Journal told;
    qztest::Journal clock;
};

TEST(PositionHeadingSector, EightSectorsOf45DegreesNorthFirst) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0},   {22, 0},  {23, 1},  {67, 1},  {68, 2},   {112, 2}, {113, 3}, {157, 3},
        {158, 4}, {202, 4}, {203, 5}, {247, 5}, {248, 6},  {292, 6}, {293, 7}, {337, 7},
        {338, 0}, {359, 0}, {-1, 0},  {-90, 0}, {400, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, BLPositionController::headingSector(c.first)) << c.first;
}

// The heading sector goes to the head unit when it changes, or later once the link is up; its
// coming up always repeats it.
TEST_F(PositionWhereAmITest, TheHeadUnitHearsTheHeadingSector) {
    HeadUnit headUnit;
    m_headUnit = &headUnit;
    start("[IVI_REG_ENABLE]\npos = true\n");
    control::setAvailability<pellium::pos::Positioning>(control::Availability::AVAILABLE);
    ASSERT_TRUE(qztest::waitOnAgent(
        m_main, [] { return control::callCount(POSITIONING, "SubscribePosStatus") == 1; }));
    auto report = [&](float heading) {
        pellium::pos::PosStatus record;
        record.m_Heading = heading;
        record.m_Speed = heading + 1000.0F;
        ASSERT_TRUE(control::notify<pellium::pos::Positioning>(
            [record](pellium::pos::Positioning::IListener& l) { l.onPosStatus(record); }));
        ASSERT_TRUE(qztest::waitOnAgent(
            m_main, [&] { return m_controller->getPosStatus().m_Speed == record.m_Speed; }));
    };
    // Away: the change waits.
    report(100.0F);
    EXPECT_EQ(0u, headUnit.told.size());
    headUnit.connected = true;
    report(110.0F);
    report(111.0F);
    report(300.9F);
    onMain([&] { m_controller->onConnectOutside(); });
    EXPECT_EQ((std::vector<std::string>{"heading 2", "heading 7", "heading 7"}), headUnit.told.entries());
    onMain([&] { m_controller->setNavMiddleware(nullptr); });
}

TEST_F(PositionWhereAmITest, TheHeadUnitHearsTheTimeZoneOnceTheLinkIsUp) {
    HeadUnit headUnit;
    headUnit.connected = true;
    m_headUnit = &headUnit;
    start("[IVI_REG_ENABLE]\npos_location = true\n");
    // Central European time: one hour, or two in summer; the same address again tells nothing.
    ASSERT_TRUE(stepUntilTimeZone());
    onMain([this] { m_controller->step(5.0); });
    const auto told = headUnit.told.entries();
    ASSERT_EQ(1u, told.size());
    EXPECT_TRUE(told[0] == "zone 1" || told[0] == "zone 2") << told[0];
    // The first snapshot with a 3D fix sets the clock, and so does the new zone: twice, then
    // nothing more while both stay.
    ASSERT_TRUE(qztest::waitOnAgent(m_main, [&] {
        m_controller->step(1.0);
        return headUnit.clock.size() >= 2;
    }));
    const auto clock = headUnit.clock.entries();
    ASSERT_EQ(2u, clock.size());
    EXPECT_EQ(clock[0], clock[1]);
    // The snapshot's date and time, local: a plausible calendar date.
    int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
    ASSERT_EQ(6, std::sscanf(clock[0].c_str(), "%d %d %d %d %d %d", &year, &month, &day, &hour,
                             &minute, &second));
    EXPECT_GE(year, 2000);
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << clock[0];
    EXPECT_TRUE(hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 61)
        << clock[0];
    onMain([&] { m_controller->setNavMiddleware(nullptr); });
}

}  // namespace
