// The controllers' clock: offsets from the position and configuration providers, the
// conversions (whatever the process's own time zone), and the time source taken from the
// time-service manager on the main agent.

#include "pos/BLTimeProvider.h"

#include "lifecycle/FakeConfiguration.h"

#include "core/AutoPtr.h"
#include "core/Memory.h"
#include "qztest/Agents.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using bl::mgr::time::BLTimeProvider;
using qz::iface::mgr::system::timeservice::TimeServiceMgr;
using qz::iface::mgr::system::timeservice::TimeSrc;
using qz::iface::mgr::system::timeservice::TimeSrcData;
using qz::iface::mgr::system::timeservice::TimeSrcDescription;
namespace pos = bl::mgr::pos;

// A clock the test sets.
class ManualClock : public TimeSrc {
public:
    // Starts at the given number of seconds since 1970 and stays there until set() is called, so a
    // test can compare readings exactly.
    explicit ManualClock(std::time_t now) : m_now(now) {}
    void set(std::time_t now) { m_now = now; }
    std::int32_t getUtcValidity() const override { return 1; }
    const TimeSrcDescription& getDescription() const override { return m_description; }
    std::time_t getTime() const override { return m_now; }
    // Seconds become microseconds, widened to 64 bits before the multiplication: 5000 s gives
    // 5,000,000,000, which no 32-bit value holds.
    std::optional<std::int64_t> getUtc() const override { return std::int64_t(m_now) * 1000000; }
    // No local or user time is offered, so a shifted reading in these tests has to come from the
    // provider's own offsets.
    std::optional<std::int64_t> getLocal() const override { return std::nullopt; }
    std::optional<std::int64_t> getUser() const override { return std::nullopt; }
    // gmtime_r ignores TZ and writes to the caller's struct, so the fixture's odd process zone
    // cannot leak in through the clock.
    bool getUtcTm(std::tm& out) const override { return gmtime_r(&m_now, &out) != nullptr; }
    // Local and user forms repeat UTC unshifted. A provider that took its local time from here
    // would fail each case with an offset other than zero.
    bool getLocalTm(std::tm& out) const override { return getUtcTm(out); }
    bool getUserTm(std::tm& out) const override { return getUtcTm(out); }
    bool isDstApplied() const override { return false; }

    // The clock is a local of the test or a member of the fixture, so the pointer is good only
    // while that object exists; no time may be read through it afterwards.
    qz::core::AutoPtr<TimeSrc> pointer() { return qz::core::AutoPtr<TimeSrc>(this, nullptr); }

private:
    std::time_t m_now;
    TimeSrcDescription m_description;
};

class FakePosition : public pos::IBLPositionProvider {
public:
    const pos::TimeZoneInfo& getTimeZoneInfo() const override { return zone; }
    void getCurrentSubcountry(std::string& name, std::string& code) const override {
        name.clear();
        code.clear();
    }
    void setSensorMountingAngles(float, float, float) override {}
    std::string getMountingAnglesText() const override { return ""; }
    // Offsets are in minutes. The notification carries only a property id, so the zone has to be
    // complete before it goes out: an observer that reads it back at once would otherwise see old
    // values.
    void announce(int32_t offset, bool dst, int32_t dstOffset) {
        zone.offset = offset;
        zone.daylightSavingActive = dst;
        zone.daylightSavingOffset = dstOffset;
        zone.valid = true;
        notifyObservers(pos::POSITION_PROPERTY_TIME_ZONE);
    }
    // Open to the tests so that one can change the zone without a notification and check that the
    // change goes unnoticed.
    pos::TimeZoneInfo zone;
};

// Turns a UTC calendar time into seconds since 1970. The struct counts years from 1900 and months
// from 0, so 2020 and 1 are stored as 120 and 0. timegm is used because mktime would apply the
// process's zone.
std::time_t utcOf(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return timegm(&t);
}

std::string text(const std::tm& t) {
    // A four-digit year gives 19 characters and the terminator, well within the 32.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &t);
    return buffer;
}

// The process runs in a zone far from every case, so a conversion through localtime shows.
class TimeProviderTest : public ::testing::Test {
protected:
    // POSIX writes zones with the sign reversed, so "XYZ-14" is 14 hours ahead of UTC. A
    // conversion of 0 that went through localtime would read 14:00 instead of midnight.
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // The value is copied because the setenv below may invalidate the pointer from getenv. A
        // null pointer records that TZ was not set at all, which differs from set but empty.
        m_oldZone = zone ? std::make_unique<std::string>(zone) : nullptr;
        ::setenv("TZ", "XYZ-14", 1);
        ::tzset();
    }
    // TZ belongs to the whole process, so it is put back for later tests: to its old text, or
    // removed if there was none. The final tzset makes the C library take the change up.
    void TearDown() override {
        if (m_oldZone) ::setenv("TZ", m_oldZone->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

    std::unique_ptr<std::string> m_oldZone;
    // The two fakes stand before the provider because it is given their addresses, and members are
    // destroyed in reverse order, so the fakes outlive it.
    FakePosition position;
    FakeConfiguration configuration;
    BLTimeProvider provider{&configuration, &position, qz::core::ResourcesBinder()};
};

TEST_F(TimeProviderTest, WithoutATimeSourceOnlyTheOffsetsCount) {
    provider.start();
    position.announce(60, false, 0);
    configuration.setDisplayTimeOffset(1800);
    // The offsets in force are 3600 s local and 1800 s display, yet a missing source reads as
    // plain 0, not as 0 plus an offset.
    EXPECT_EQ(0, provider.getUtcTime());
    EXPECT_EQ(0, provider.getLocalTime());
    EXPECT_EQ(0, provider.getDisplayTime());
    // The addend comes back alone: 25, not 3625, as there is no reading to shift.
    EXPECT_EQ(25, provider.getLocalTimePlus(25));
    EXPECT_EQ(25, provider.getDisplayTimePlus(25));
    std::tm t{};
    // The broken-down form still succeeds without a source and gives the start of 1970.
    EXPECT_TRUE(provider.getUtcTimeTm(t));
    EXPECT_EQ("1970-01-01 00:00:00", text(t));
    // The conversions of a given time need no source.
    EXPECT_EQ(100 + 3600, provider.utcToLocal(100));
    EXPECT_EQ(100 + 1800, provider.utcToDisplay(100));
    provider.stop();
}

// The position's time zone in minutes, daylight saving added only while active; every reading
// and broken-down form shifts by it.
TEST_F(TimeProviderTest, LocalTimeFollowsThePositionsTimeZone) {
    // The expected seconds are the offset, plus the daylight saving part if active, times 60: 420
    // and 60 active make 480 minutes, or 28800 s; inactive, 420 minutes make 25200 s.
    struct Case {
        int32_t offset;
        bool dst;
        int32_t dstOffset;
        std::time_t utc;
        int32_t seconds;
        std::string local;
    };
    // Between them the cases cross midnight both ways, a year's end and the end of February in
    // leap and common years, and use offsets that are not whole hours: 345 minutes turn 12:00 into
    // 17:45.
    const Case cases[] = {
        {420, false, 60, utcOf(2020, 1, 1, 23, 30), 25200, "2020-01-02 06:30:00"},
        {420, true, 60, utcOf(2020, 1, 1, 23, 30), 28800, "2020-01-02 07:30:00"},
        {-300, false, 60, utcOf(2020, 1, 1, 3, 0), -18000, "2019-12-31 22:00:00"},
        {60, false, 0, utcOf(2020, 1, 1, 23, 30), 3600, "2020-01-02 00:30:00"},
        {-90, false, 0, utcOf(2020, 1, 1, 0, 0), -5400, "2019-12-31 22:30:00"},
        {345, false, 0, utcOf(2021, 6, 15, 12, 0), 20700, "2021-06-15 17:45:00"},
        {0, true, 60, utcOf(2020, 2, 28, 23, 15), 3600, "2020-02-29 00:15:00"},
        {-60, false, 0, utcOf(2020, 3, 1, 0, 30), -3600, "2020-02-29 23:30:00"},
        {-60, false, 0, utcOf(2021, 3, 1, 0, 30), -3600, "2021-02-28 23:30:00"},
    };
    ManualClock clock(0);
    provider.setTimeSource(clock.pointer());
    provider.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << (c.dst ? " dst " : " ") << c.dstOffset);
        // The provider is already running, so each new zone has to reach it through the
        // notification.
        position.announce(c.offset, c.dst, c.dstOffset);
        clock.set(c.utc);
        EXPECT_EQ(c.seconds, provider.getTimezoneOffset());
        EXPECT_EQ(c.utc, provider.getUtcTime());
        EXPECT_EQ(c.utc + c.seconds, provider.getLocalTime());
        EXPECT_EQ(c.utc + c.seconds, provider.utcToLocal(c.utc));
        EXPECT_EQ(c.utc + c.seconds + 90, provider.getLocalTimePlus(90));
        std::tm t{};
        EXPECT_TRUE(provider.utcToLocalTm(c.utc, t));
        EXPECT_EQ(c.local, text(t));
        // Cleared before each call, so that a conversion that writes nothing cannot pass on the
        // previous result.
        t = std::tm{};
        EXPECT_TRUE(provider.getLocalTimeTm(t));
        EXPECT_EQ(c.local, text(t));
        t = std::tm{};
        // Adding the negated offset cancels the shift: with 25200 s, utc + 25200 - 25200 is utc
        // again, which timegm then confirms.
        EXPECT_TRUE(provider.getLocalTimePlusTm(-c.seconds, t));
        EXPECT_EQ(c.utc, timegm(&t));
        t = std::tm{};
        EXPECT_TRUE(provider.getUtcTimeTm(t));
        EXPECT_EQ(c.utc, timegm(&t));
    }
    provider.stop();
}

TEST_F(TimeProviderTest, DisplayTimeFollowsTheConfiguredOffset) {
    // One hour before the new year, so that the 3600 s offset moves day, month and year at once.
    ManualClock clock(utcOf(2020, 12, 31, 23, 0));
    provider.setTimeSource(clock.pointer());
    configuration.setDisplayTimeOffset(3600);
    // An offset set before start arrives with the registration.
    provider.start();
    EXPECT_EQ(3600, provider.getDisplayTimeOffset());
    EXPECT_EQ(provider.getUtcTime() + 3600, provider.getDisplayTime());
    EXPECT_EQ(3600, provider.utcToDisplay(0));
    std::tm t{};
    EXPECT_TRUE(provider.getDisplayTimeTm(t));
    EXPECT_EQ("2021-01-01 00:00:00", text(t));
    // The addend goes on top of the display offset: 23:00 plus one hour minus two hours is 22:00
    // on the old day.
    EXPECT_TRUE(provider.getDisplayTimePlusTm(-7200, t));
    EXPECT_EQ("2020-12-31 22:00:00", text(t));
    EXPECT_TRUE(provider.utcToDisplayTm(0, t));
    EXPECT_EQ("1970-01-01 01:00:00", text(t));
    // Changed while running, the offset has to take effect without a restart, and a negative one
    // has to work too.
    configuration.setDisplayTimeOffset(-1800);
    EXPECT_EQ(provider.getUtcTime() - 1800, provider.getDisplayTime());
    // The local offset is a separate one.
    EXPECT_EQ(0, provider.getTimezoneOffset());
    provider.stop();
}

// Only the time zone and the display offset properties count; after stop neither reaches the
// provider, which still reads its clock.
TEST_F(TimeProviderTest, OtherPropertiesAndChangesAfterStopAreIgnored) {
    ManualClock clock(5000);
    provider.setTimeSource(clock.pointer());
    // Announced before the start, the 120 minutes have to be picked up by it: 7200 s.
    position.announce(120, false, 0);
    provider.start();
    EXPECT_EQ(7200, provider.getTimezoneOffset());

    // The zone changes silently. If one of the other notifications made the provider read it
    // again, the offset would become 10800.
    position.zone.offset = 180;
    position.notifyObservers(pos::POSITION_PROPERTY_CURRENT_POSITION);
    position.notifyObservers(pos::POSITION_PROPERTY_SUBCOUNTRY);
    configuration.setLightMode(1);
    EXPECT_EQ(7200, provider.getTimezoneOffset());
    EXPECT_EQ(0, provider.getDisplayTimeOffset());

    provider.stop();
    position.announce(-60, false, 0);
    configuration.setDisplayTimeOffset(600);
    // Stopping keeps the last offsets instead of clearing them, so local time goes on at 7200 s
    // ahead.
    EXPECT_EQ(7200, provider.getTimezoneOffset());
    EXPECT_EQ(0, provider.getDisplayTimeOffset());
    EXPECT_EQ(5000, provider.getUtcTime());
    EXPECT_EQ(5000 + 7200, provider.getLocalTime());

    // A new start registers again and picks up what changed meanwhile.
    provider.start();
    EXPECT_EQ(-3600, provider.getTimezoneOffset());
    EXPECT_EQ(600, provider.getDisplayTimeOffset());
    provider.stop();
}

// A time-service manager whose pushes and answers the test drives.
class ManualTimeService : public TimeServiceMgr {
public:
    // Only keeps the registration; nothing is sent until the test calls push().
    void signIn(Registration<TimeSrcDataRecord> registration) override {
        m_held.push_back(registration);
    }
    // Finds the registration by its record's address. It is copied before the erase, which
    // invalidates the iterator, and closed once it is out of the list. An unknown record changes
    // nothing.
    void signOut(TimeSrcDataRecord* record) override {
        for (auto it = m_held.begin(); it != m_held.end(); ++it) {
            if (it->get() == record) {
                Registration<TimeSrcDataRecord> r = *it;
                m_held.erase(it);
                r.close();
                return;
            }
        }
    }
    // Answers within the call with whatever answer and status hold at that moment. The result is
    // stored before complete(), so that it is there when the caller is told. Failing requests are
    // counted too.
    void GetTimeSource(Call<GetTimeSourceRecord> call) override {
        ++requests;
        GetTimeSourceRecord& record = call.record();
        record.m_Result = answer;
        record.complete(status);
    }
    void GetPresetOffset(Call<GetPresetOffsetRecord> call) override {
        call.record().complete(GetPresetOffsetRecord::STATUS_ERROR);
    }
    void SetPresetOffset(Call<SetPresetOffsetRecord> call) override {
        call.record().complete(SetPresetOffsetRecord::STATUS_ERROR);
    }
    // Sends a list of the given number of default entries. It walks a copy of the registrations,
    // because a receiver that signs out during the push would change m_held under the loop.
    void push(std::size_t sources) {
        TimeSrcData data;
        data.m_Sources.resize(sources);
        const std::vector<Registration<TimeSrcDataRecord>> held = m_held;
        for (const auto& r : held)
            if (r.get()) r.get()->push(data);
    }
    std::size_t signedIn() const { return m_held.size(); }

    int requests = 0;
    qz::core::AutoPtr<TimeSrc> answer;
    int status = GetTimeSourceRecord::STATUS_RESULT;

private:
    std::vector<Registration<TimeSrcDataRecord>> m_held;
};

class TimeSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_main = qztest::startedAgent("BLMainManager");
        onMain([this] {
            // Without configuration and position providers there are no offsets, so the readings
            // below are those of the clock itself.
            m_provider.reset(new BLTimeProvider(nullptr, nullptr,
                                                qz::core::ResourcesBinder(&m_model, m_main)));
            m_provider->setTimeServiceManager(qz::comm::DynamicProxy<TimeServiceMgr>(
                qz::comm::LocalProxy<TimeServiceMgr>(
                    m_main, qz::core::AutoPtr<TimeServiceMgr>(&m_service, nullptr))));
        });
    }
    // The provider is stopped on its own agent, then the agent is stopped, and only then is the
    // provider destroyed. A test may have stopped the provider already, so a second stop has to do
    // no harm.
    void TearDown() override {
        onMain([this] { m_provider->stop(); });
        m_main.getImplementation()->stop();
        m_provider.reset();
    }
    // A failed assertion here leaves only this helper; the test body runs on with the failure
    // recorded.
    void onMain(std::function<void()> f) { ASSERT_TRUE(qztest::runOnAgent(m_main, f)); }
    bool waitOnMain(std::function<bool()> c) { return qztest::waitOnAgent(m_main, c); }
    std::time_t utc() {
        // Starts at -1 so that a call that never ran cannot be taken for the provider's 0 without
        // a source.
        std::time_t now = -1;
        onMain([&] { now = m_provider->getUtcTime(); });
        return now;
    }

    qztest::LogCapture m_log;
    qz::core::memory::DefaultModel m_model;
    // Service and clocks are declared before the provider, which holds pointers to them, and so
    // are destroyed after it.
    ManualTimeService m_service;
    ManualClock m_first{1000};
    ManualClock m_second{2000};
    qz::core::Agent m_main;
    std::unique_ptr<BLTimeProvider> m_provider;
};

TEST_F(TimeSourceTest, EachNamedListBringsANewSourceAndFailuresKeepTheHeldOne) {
    onMain([this] { m_provider->start(); });
    ASSERT_TRUE(waitOnMain([this] { return m_service.signedIn() == 1; }));

    // No sources named: nothing is asked for.
    onMain([this] { m_service.push(0); });
    ASSERT_TRUE(waitOnMain([this] { return m_log.contains(qz::base::log::LEVEL_WARN, "No time sources"); }));
    EXPECT_EQ(0, m_service.requests);
    EXPECT_EQ(0, utc());

    m_service.answer = m_first.pointer();
    onMain([this] { m_service.push(1); });
    ASSERT_TRUE(waitOnMain([this] { return m_provider->getUtcTime() == 1000; }));

    // An empty list, an empty answer and an error all keep the first clock.
    onMain([this] { m_service.push(0); });
    // Safe to change at once, since the empty list just pushed leads to no request that could read
    // it.
    m_service.answer = qz::core::AutoPtr<TimeSrc>();
    onMain([this] { m_service.push(2); });
    // The wait has to come before the status changes: the service reads answer and status when the
    // request reaches it, so an early change could alter this case.
    ASSERT_TRUE(waitOnMain([this] {
        return m_log.contains(qz::base::log::LEVEL_WARN, "No time source object received");
    }));
    m_service.status = TimeServiceMgr::GetTimeSourceRecord::STATUS_ERROR;
    onMain([this] { m_service.push(1); });
    ASSERT_TRUE(waitOnMain([this] {
        return m_log.contains(qz::base::log::LEVEL_WARN, "Error on GetTimeSourceRequest");
    }));
    EXPECT_EQ(1000, utc());
    // One request each for the first source, the empty answer and the error; the two empty lists
    // added none.
    EXPECT_EQ(3, m_service.requests);

    // A later source replaces it; after stop the provider still reads it.
    m_service.status = TimeServiceMgr::GetTimeSourceRecord::STATUS_RESULT;
    m_service.answer = m_second.pointer();
    onMain([this] { m_service.push(1); });
    ASSERT_TRUE(waitOnMain([this] { return m_provider->getUtcTime() == 2000; }));
    onMain([this] { m_provider->stop(); });
    EXPECT_TRUE(waitOnMain([this] { return m_service.signedIn() == 0; }));
    EXPECT_EQ(2000, utc());
}

TEST_F(TimeSourceTest, WithoutATimeServiceTheProviderRunsOnOffsetsOnly) {
    onMain([this] {
        // Replaces the proxy set up by the fixture with an empty one, so m_service must see no
        // registration.
        m_provider->setTimeServiceManager(qz::comm::DynamicProxy<TimeServiceMgr>());
        m_provider->start();
    });
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_ERROR, "No TimeServiceMgr available"));
    EXPECT_EQ(0u, m_service.signedIn());
    EXPECT_EQ(0, utc());
}

}  // namespace
