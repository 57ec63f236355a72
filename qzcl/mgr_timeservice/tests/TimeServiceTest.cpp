/*
 * Tests how the time service manager lists clocks, applies preset offsets, hands out time sources
 * and pushes changes to its subscribers. The fixture fixes the process time zone before it builds
 * a manager, and its helpers wrap the manager's slots in call records on the stack, whose status
 * and result are read as soon as the slot returns. A preset can then be followed through the
 * returned TimeOffsets, the values pushed to a HandSubscriber and the readings of a TimeSrc. These
 * views do not always agree, and several tests pin down where they part.
 */
#include "timeservice/TimeServiceManager.h"

#include "ManagerTestSupport.h"

#include "application/DeployInfo.h"
#include "application/IManagerFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using qz::iface::mgr::system::timeservice::TimeOffsets;
using qz::iface::mgr::system::timeservice::TimeOffsetsChange;
using qz::iface::mgr::system::timeservice::TimeServiceMgr;
using qz::iface::mgr::system::timeservice::TimeSrc;
using qz::iface::mgr::system::timeservice::TimeSrcData;
using qz::iface::mgr::system::timeservice::TimeSrcDescription;
using qz::app::manager::TimerServiceManagerInstance;

// Offsets count microseconds, so an hour is 3600 * 1000000 = 3600000000, which no longer fits in
// 32 bits.
constexpr std::int64_t HOUR = 3600000000LL;
constexpr std::int64_t SECOND = 1000000LL;

// A subscription signed in by hand: keeps every pushed value and counts closing calls.
struct HandSubscriber : TimeServiceMgr::TimeSrcDataRecord {
    std::vector<TimeSrcData> pushes;
    int ends = 0;
    // The routine captures nothing and finds its subscriber by casting the record down, which
    // holds because the constructor installs it on its own object. A null value is the closing
    // call; any other value is copied, so tests can look at earlier pushes later.
    HandSubscriber() {
        m_Routine = [](TimeServiceMgr::TimeSrcDataRecord& record, const TimeSrcData* value) {
            auto& self = static_cast<HandSubscriber&>(record);
            if (value)
                self.pushes.push_back(*value);
            else
                ++self.ends;
        };
    }
};

// TZ strings count west of Greenwich as positive: "JST-9" is nine hours ahead of UTC, "ABC+5" five
// hours behind. The setting belongs to the whole process and lasts until the next call, and tzset
// makes the C library read it.
void setZone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
}

// The manager's slots are called directly on the test thread, as its agent would.
class TimeService : public testing::Test {
protected:
    // The recorder comes first so that it also sees what the manager logs while it is made, and
    // the zone is set before make so that no manager starts with the zone of the machine or of an
    // earlier test.
    TimeService() : m_Recorder(qztest::LogRecorder::install()) {
        setZone("JST-9");
        m_Manager = make(&m_Model);
    }
    static std::unique_ptr<TimerServiceManagerInstance> make(qz::core::memory::Model* model) {
        return std::unique_ptr<TimerServiceManagerInstance>(
            new TimerServiceManagerInstance(qz::core::ResourcesBinder(model, qz::core::Agent())));
    }

    void signIn(HandSubscriber& subscriber) {
        m_Manager->signIn(TimeServiceMgr::Registration<TimeServiceMgr::TimeSrcDataRecord>(&subscriber));
    }
    // The record lives on this stack frame and its routine does nothing, so the helper relies on
    // the slot filling in status and result before it returns.
    TimeOffsets setPreset(const TimeOffsetsChange& change, int& status) {
        TimeServiceMgr::SetPresetOffsetRecord call;
        call.m_Routine = [](TimeServiceMgr::SetPresetOffsetRecord&) {};
        call.m_Argument = change;
        m_Manager->SetPresetOffset(TimeServiceMgr::Call<TimeServiceMgr::SetPresetOffsetRecord>(&call));
        status = call.m_Status;
        return call.m_Result;
    }
    // For tests that expect success. A wrong status is reported as a failure, but the test goes on
    // with whatever result came back.
    TimeOffsets setPreset(const TimeOffsetsChange& change) {
        int status = -1;
        const TimeOffsets result = setPreset(change, status);
        EXPECT_EQ(TimeServiceMgr::SetPresetOffsetRecord::STATUS_RESULT, status);
        return result;
    }
    qz::core::AutoPtr<TimeSrc> timeSource(int& status) {
        TimeServiceMgr::GetTimeSourceRecord call;
        call.m_Routine = [](TimeServiceMgr::GetTimeSourceRecord&) {};
        m_Manager->GetTimeSource(TimeServiceMgr::Call<TimeServiceMgr::GetTimeSourceRecord>(&call));
        status = call.m_Status;
        return call.m_Result;
    }
    qz::core::AutoPtr<TimeSrc> timeSource() {
        int status = -1;
        qz::core::AutoPtr<TimeSrc> source = timeSource(status);
        EXPECT_EQ(TimeServiceMgr::GetTimeSourceRecord::STATUS_RESULT, status);
        return source;
    }

    // Members are destroyed in reverse order, so the manager goes first, while its model and the
    // recorder still exist. Keep m_Manager last.
    std::shared_ptr<qztest::LogRecorder> m_Recorder;
    qztest::CountingModel m_Model;
    std::unique_ptr<TimerServiceManagerInstance> m_Manager;
};

// The difference of two readings taken one after the other, for offsets of whole minutes.
void expectOffset(std::int64_t expected, const std::optional<std::int64_t>& later,
                  const std::optional<std::int64_t>& earlier) {
    ASSERT_TRUE(later.has_value());
    ASSERT_TRUE(earlier.has_value());
    // The clock runs on between the two readings, so one second either way is accepted: an
    // expected 600 s passes from 599 s to 601 s.
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(*later - *earlier), static_cast<double>(SECOND));
}

TEST_F(TimeService, TheFirstSignInPushesTheThreeSourcesAtOnce) {
    HandSubscriber subscriber;
    signIn(subscriber);
    ASSERT_EQ(1u, subscriber.pushes.size());
    const TimeSrcData& data = subscriber.pushes[0];
    ASSERT_EQ(3u, data.m_Sources.size());
    struct Expected {
        const char* name;
        std::int32_t type;
        float resolution;
    } expected[] = {
        {"CLOCK_REALTIME", TimeSrcDescription::REALTIME_CLOCK, 1e-9f},
        {"time()", TimeSrcDescription::TIME_FUNCTION, 1.0f},
        {"CLOCK_MONOTONIC", TimeSrcDescription::MONOTONIC_CLOCK, 1e-9f},
    };
    // The order of the sources matters too: the checks after this loop pick the realtime clock as
    // index 0 and the monotonic clock as index 2.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        const TimeSrcDescription& source = data.m_Sources[i];
        EXPECT_EQ(expected[i].name, source.m_Name);
        EXPECT_EQ(expected[i].type, source.m_Type);
        EXPECT_EQ(expected[i].resolution, source.m_Resolution);
        EXPECT_EQ(3, source.m_UtcValidity);
        EXPECT_EQ(3, source.m_LocalValidity);
        EXPECT_FALSE(source.m_DstActive);
    }
    // m_ClockOffset is what must be added to a clock to reach realtime, hence 0 for the realtime
    // clock itself. m_LocalOffset adds the zone on top: 0 + 9 h here, and the monotonic clock's
    // own offset + 9 h below.
    EXPECT_EQ(0, data.m_Sources[0].m_ClockOffset);
    EXPECT_EQ(9 * HOUR, data.m_Sources[0].m_LocalOffset);
    EXPECT_GT(data.m_Sources[2].m_ClockOffset, 0) << "realtime minus monotonic";
    EXPECT_EQ(data.m_Sources[2].m_ClockOffset + 9 * HOUR, data.m_Sources[2].m_LocalOffset);
    EXPECT_EQ(std::optional<std::int64_t>(9 * HOUR), data.m_TimeOffsets.m_TimeZoneAdjust);
    // An amount of one hour is reported although daylight saving is off. Only the flag makes it
    // count, which is why the local offset above is 9 h and not 10 h.
    EXPECT_EQ(std::optional<std::int64_t>(HOUR), data.m_TimeOffsets.m_DstAdjust);
    EXPECT_EQ(std::optional<bool>(false), data.m_TimeOffsets.m_DstApplied);
    EXPECT_FALSE(data.m_TimeOffsets.m_UserAdjust.has_value());
}

// Each sign-in adds an entry, even for a record already listed. Two sign-ins bring two pushes, and
// one preset then reaches both entries, which makes four.
TEST_F(TimeService, SubscribersAreListedPerSignInAndSignedOutOneAtATime) {
    HandSubscriber twice, stranger;
    signIn(twice);
    signIn(twice);
    EXPECT_EQ(2u, twice.pushes.size());
    TimeOffsetsChange change;
    change.m_UserAdjustOperation = TimeOffsetsChange::SET;
    change.m_UserAdjust = SECOND;
    setPreset(change);
    EXPECT_EQ(4u, twice.pushes.size()) << "listed twice, pushed twice";

    // One signOut takes away one of the two entries, yet already sends the closing call and sets
    // m_Closed. The entry that is left still receives, so the next preset brings 4 + 1 = 5 pushes.
    m_Manager->signOut(&twice);
    EXPECT_EQ(1, twice.ends);
    EXPECT_TRUE(twice.m_Closed);
    change.m_UserAdjust = 2 * SECOND;
    setPreset(change);
    EXPECT_EQ(5u, twice.pushes.size());

    m_Manager->signOut(&stranger);
    EXPECT_EQ(0, stranger.ends) << "a record that never signed in is ignored";
    EXPECT_FALSE(stranger.m_Closed);
}

TEST_F(TimeService, PresetOffsetsOverrideWhatTheSystemReports) {
    HandSubscriber subscriber;
    signIn(subscriber);
    // Made before any preset and read again after one is set, to show that a source keeps the
    // offsets it was handed out with.
    const qz::core::AutoPtr<TimeSrc> before = timeSource();
    ASSERT_TRUE(before);

    // A change left at its defaults keeps every field. The result equals an empty TimeOffsets
    // although the system zone is 9 h, because presets are held apart from what the system
    // reports.
    TimeOffsetsChange keep;
    const TimeOffsets unchanged = setPreset(keep);
    EXPECT_EQ(TimeOffsets(), unchanged);
    EXPECT_EQ(1u, subscriber.pushes.size()) << "only keeps: no push";

    TimeOffsetsChange user;
    user.m_UserAdjustOperation = TimeOffsetsChange::SET;
    user.m_UserAdjust = 600 * SECOND;
    EXPECT_EQ(std::optional<std::int64_t>(600 * SECOND), setPreset(user).m_UserAdjust);
    ASSERT_EQ(2u, subscriber.pushes.size());
    EXPECT_EQ(std::optional<std::int64_t>(600 * SECOND), subscriber.pushes[1].m_TimeOffsets.m_UserAdjust);
    const qz::core::AutoPtr<TimeSrc> after = timeSource();
    // User time is local time plus the user offset, so the difference shows the preset alone: 600
    // s in the new source, 0 in the one made earlier.
    expectOffset(600 * SECOND, after->getUser(), after->getLocal());
    expectOffset(0, before->getUser(), before->getLocal());
    expectOffset(9 * HOUR, before->getLocal(), before->getUtc());

    // After the clear the preset is empty and a new source has no user offset, while the published
    // value still says 600 s. Code that needs the current preset must therefore not take it from
    // getSrcData.
    TimeOffsetsChange clear;
    clear.m_UserAdjustOperation = TimeOffsetsChange::CLEAR;
    EXPECT_FALSE(setPreset(clear).m_UserAdjust.has_value());
    EXPECT_EQ(2u, subscriber.pushes.size()) << "clearing brings no push";
    EXPECT_EQ(std::optional<std::int64_t>(600 * SECOND), m_Manager->getSrcData().m_TimeOffsets.m_UserAdjust)
        << "the published value keeps the last preset";
    const qz::core::AutoPtr<TimeSrc> cleared = timeSource();
    expectOffset(0, cleared->getUser(), cleared->getLocal());
}

TEST_F(TimeService, PresetZoneAndDaylightSavingShapeTheTimeSource) {
    struct Case {
        const char* name;
        TimeOffsetsChange change;
        std::int64_t local;  // local minus UTC
        bool dst;
    };
    TimeOffsetsChange zone;
    zone.m_TimeZoneAdjustOperation = TimeOffsetsChange::SET;
    zone.m_TimeZoneAdjust = 32400 * SECOND;
    TimeOffsetsChange dst;
    // The flag has no value field of its own: SET stands for true and SET_FALSE for false. With no
    // amount preset, the system's one hour applies, giving 9 h + 1 h = 10 h.
    dst.m_DstAppliedOperation = TimeOffsetsChange::SET;
    // Starts as a copy of dst, so daylight saving stays switched on and only the amount changes: 9
    // h + 30 min.
    TimeOffsetsChange dstWithAmount = dst;
    dstWithAmount.m_DstAdjustOperation = TimeOffsetsChange::SET;
    dstWithAmount.m_DstAdjust = HOUR / 2;
    TimeOffsetsChange noDst;
    noDst.m_DstAppliedOperation = TimeOffsetsChange::SET_FALSE;
    const Case cases[] = {
        {"zone +9 h in a -5 h system", zone, 9 * HOUR, false},
        {"daylight saving without amount", dst, 10 * HOUR, true},
        {"daylight saving of half an hour", dstWithAmount, 9 * HOUR + HOUR / 2, true},
        {"daylight saving off", noDst, 9 * HOUR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the case that presets a zone runs in a -5 h system, so its 9 h can come from
        // nowhere but the preset. The other cases take their 9 h from JST-9.
        setZone(c.change.m_TimeZoneAdjustOperation ? "ABC+5" : "JST-9");
        // A new manager for each case, made after the zone is set, keeps the presets of the case
        // before from adding to this one.
        m_Manager = make(&m_Model);
        setPreset(c.change);
        const qz::core::AutoPtr<TimeSrc> source = timeSource();
        ASSERT_TRUE(source);
        expectOffset(c.local, source->getLocal(), source->getUtc());
        EXPECT_EQ(c.dst, source->isDstApplied());
        std::tm local{};
        ASSERT_TRUE(source->getLocalTm(local));
        EXPECT_EQ(c.dst ? 1 : 0, local.tm_isdst);
    }
}

// The broken-down times take each offset in whole seconds: 1.5 s of zone and 1.5 s of user
// offset put the user time one second after the local time, not two.
TEST_F(TimeService, BrokenDownTimesTakeEachOffsetInWholeSeconds) {
    TimeOffsetsChange change;
    change.m_TimeZoneAdjustOperation = TimeOffsetsChange::SET;
    change.m_TimeZoneAdjust = 3 * SECOND / 2;
    change.m_UserAdjustOperation = TimeOffsetsChange::SET;
    change.m_UserAdjust = 3 * SECOND / 2;
    setPreset(change);
    const qz::core::AutoPtr<TimeSrc> source = timeSource();
    ASSERT_TRUE(source);
    // The expected values are exact to the second, so a round counts only if time() gives the same
    // second before and after the readings. Otherwise it is repeated, and the assertion ends the
    // test after 100 rounds.
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 100) << "the clock never stood still between two readings";
        const std::time_t before = std::time(nullptr);
        std::tm local{};
        std::tm user{};
        ASSERT_TRUE(source->getLocalTm(local));
        ASSERT_TRUE(source->getUserTm(user));
        if (std::time(nullptr) != before) continue;
        // timegm takes the fields as UTC, so the offsets stay visible. The preset zone replaces
        // the nine hours of JST-9 and 1.5 s is cut to 1. The user time gets 1 + 1 = 2, where
        // cutting the sum of 3.0 s would give 3.
        EXPECT_EQ(before + 1, timegm(&local));
        EXPECT_EQ(before + 2, timegm(&user));
        break;
    }
}

TEST_F(TimeService, AChangedSystemZoneIsReadAgainAndPublished) {
    HandSubscriber subscriber;
    signIn(subscriber);
    ASSERT_EQ(1u, subscriber.pushes.size());
    // Asking for a source is also what makes the manager look at the system zone again. This first
    // call shows that an unchanged zone causes no push.
    timeSource();
    EXPECT_EQ(1u, subscriber.pushes.size()) << "nothing changed";

    setZone("ABC-3");
    // The push has arrived by the time this call returns, and the source it hands out already uses
    // 3 h instead of 9 h.
    const qz::core::AutoPtr<TimeSrc> source = timeSource();
    ASSERT_EQ(2u, subscriber.pushes.size());
    const TimeSrcData& data = subscriber.pushes[1];
    EXPECT_EQ(std::optional<std::int64_t>(3 * HOUR), data.m_TimeOffsets.m_TimeZoneAdjust);
    EXPECT_EQ(3 * HOUR, data.m_Sources.at(0).m_LocalOffset);
    expectOffset(3 * HOUR, source->getLocal(), source->getUtc());
    EXPECT_TRUE(m_Recorder->has(qz::base::log::LEVEL_DEBUG, "scanTimeSources(), Notify time source changed,"));
}

TEST_F(TimeService, ATimeSourceIsAResultOnlyWhenOneCouldBeMade) {
    int status = -1;
    const qz::core::AutoPtr<TimeSrc> source = timeSource(status);
    EXPECT_EQ(TimeServiceMgr::GetTimeSourceRecord::STATUS_RESULT, status);
    ASSERT_TRUE(source);
    EXPECT_EQ(3, source->getUtcValidity());
    EXPECT_EQ("CLOCK_REALTIME", source->getDescription().m_Name);
    // getTime counts seconds and getUtc microseconds, hence the factor SECOND in the next check.
    // Two seconds of tolerance cover a second that ends between the readings.
    EXPECT_NEAR(static_cast<double>(std::time(nullptr)), static_cast<double>(source->getTime()), 2.0);
    EXPECT_NEAR(static_cast<double>(std::time(nullptr)) * SECOND, static_cast<double>(*source->getUtc()), 2.0 * SECOND);
    std::tm utc{};
    EXPECT_TRUE(source->getUtcTm(utc));
    EXPECT_EQ(1, m_Model.live()) << "the source lives in a block of the manager's model";

    // Without a model there is no block to build a source in, so the call is answered with an
    // error and an empty pointer. The source from the replaced manager is still held here; its
    // block belongs to m_Model, which outlives the test body.
    m_Manager = make(nullptr);
    EXPECT_FALSE(timeSource(status));
    EXPECT_EQ(TimeServiceMgr::GetTimeSourceRecord::STATUS_ERROR, status);
    EXPECT_TRUE(m_Recorder->has(qz::base::log::LEVEL_ERROR, "no time source to hand out"));
}

TEST_F(TimeService, GetPresetOffsetAnswersTheCurrentPresets) {
    TimeOffsetsChange change;
    change.m_DstAdjustOperation = TimeOffsetsChange::SET;
    change.m_DstAdjust = 42;
    change.m_DstAppliedOperation = TimeOffsetsChange::SET_FALSE;
    setPreset(change);
    TimeServiceMgr::GetPresetOffsetRecord call;
    call.m_Routine = [](TimeServiceMgr::GetPresetOffsetRecord&) {};
    m_Manager->GetPresetOffset(TimeServiceMgr::Call<TimeServiceMgr::GetPresetOffsetRecord>(&call));
    EXPECT_EQ(TimeServiceMgr::GetPresetOffsetRecord::STATUS_RESULT, call.m_Status);
    EXPECT_EQ(std::optional<std::int64_t>(42), call.m_Result.m_DstAdjust);
    EXPECT_EQ(std::optional<bool>(false), call.m_Result.m_DstApplied);
    // The zone was not preset, so it stays empty even though the system reports 9 h.
    EXPECT_FALSE(call.m_Result.m_TimeZoneAdjust.has_value());
    // The log line prints an empty offset as -1 and a false flag as 0, so it cannot tell an empty
    // offset from a preset of -1.
    EXPECT_TRUE(m_Recorder->has(qz::base::log::LEVEL_DEBUG,
                                "m_PresetOffset has been updated to:  m_TimeZoneAdjust = -1 m_DstApplied = 0 "
                                "m_DstAdjust = 42 m_UserAdjust = -1"));
}

TEST_F(TimeService, PublishesItsInterfaceAndIgnoresAnEmptyRegistration) {
    std::shared_ptr<qz::app::manager::IManagerFactory> factory;
    for (const auto& f : qz::app::manager::factoryRegistry())
        if (f->getName() == "TimerServiceManagerInstance") factory = f;
    ASSERT_NE(nullptr, factory);
    EXPECT_FALSE(factory->isInternal());
    const std::shared_ptr<qz::app::manager::Common> manager =
        factory->create(qz::core::ResourcesBinder(&m_Model, qz::core::Agent()));
    ASSERT_NE(nullptr, manager);
    qz::app::manager::ConjunctionList resources;
    manager->provideResources(resources);
    ASSERT_EQ(1u, resources.size());
    // The key is the mangled name of the interface type, each part preceded by its length, as in
    // 14TimeServiceMgr. Renaming the class or one of its namespaces changes the key.
    EXPECT_EQ("N2qz5iface3mgr6system11timeservice14TimeServiceMgrE", resources[0].first);
    EXPECT_EQ("PROXY", resources[0].second->kindText());

    // An empty registration is reported at fatal level, but the process goes on and the manager
    // stays usable. The source list is still empty because nothing was scanned for it.
    m_Manager->signIn(TimeServiceMgr::Registration<TimeServiceMgr::TimeSrcDataRecord>());
    EXPECT_TRUE(m_Recorder->has(qz::base::log::LEVEL_FATAL, "expression: m_RegistrationPtr"));
    EXPECT_TRUE(m_Manager->getSrcData().m_Sources.empty()) << "ignored before any scan";
}

}  // namespace
