// The charging-station controller through its interface: stations are added (a free id for id
// 0), updated and removed with a status code for each change, the list is published after every
// change and on request, a full list and bad stations are refused, and subscriptions get the
// current list at once and are closed on sign-out; only a factory reset forgets the stations.

#include "evcsppoi/BLEvCsPPoiController.h"

#include "core/ResourcesBinder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace navigation = qz::iface::mgr::com::quellor::navigation;
using bl::mgr::evcsppoi::BLEvCsPPoiController;
using EvCsPPoi = navigation::EvCsPPoi;
using Info = navigation::EvCsPPoiTypes::EvCsPPoiInfo;
using Code = navigation::EvCsPPoiTypes::EvCsPPoiStatusCode;
using ListRecord = EvCsPPoi::EvCsPPoiInfosRecord;

// The lists pushed to a registration, and its ends.
std::map<const ListRecord*, std::vector<std::vector<std::uint32_t>>>& pushed() {
    // Keyed by the record's address, since the routine is a plain function that is handed nothing
    // else to tell one registration from another.
    static std::map<const ListRecord*, std::vector<std::vector<std::uint32_t>>> map;
    return map;
}
void onList(ListRecord& record, const ListRecord::status_type* value) {
    std::vector<std::uint32_t> ids;
    if (value == nullptr) {
        // A marker entry keeps the end of a subscription apart from an empty station list, which
        // is recorded as an empty vector.
        ids.push_back(0xFFFFFFFFu);  // the end
    } else {
        for (const Info& s : value->evCsPPoiInfos) ids.push_back(s.uniqueId);
    }
    pushed()[&record].push_back(ids);
}

// The default coordinates are valid, so a test spoils just the field it is about; a latitude of
// 91.0 lies beyond the pole at 90.
Info station(std::uint32_t id, const std::string& name, double latitude = 48.4) {
    Info info;
    info.uniqueId = id;
    info.name = name;
    info.coordinate.latitude = latitude;
    info.coordinate.longitude = 10.0;
    return info;
}

template <class Record>
struct Answer {
    // Both presets stand for "not answered yet", so a call without an answer cannot pass for a
    // SUCCESS.
    int status = -1;
    Code code = Code::ERROR_GENERAL;
};
template <class Record>
Answer<Record>& answerOf() {
    // One slot per record type, shared by all tests in the process; change() resets it before each
    // call so that an earlier answer is not read again.
    static Answer<Record> answer;
    return answer;
}
template <class Record>
void recordAnswer(Record& record) {
    // Copied out of the record because that is a local of change() and gone once it returns.
    answerOf<Record>().status = record.m_Status;
    answerOf<Record>().code = record.m_Result.evCsPPoiStatusCode;
}

class EvCsPPoiControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The routine has to be in place before the sign-in, which pushes the current list at
        // once.
        m_record.m_Routine = &onList;
        m_controller.signInEvCsPPoiInfos(EvCsPPoi::Registration<ListRecord>(&m_record));
    }
    // The map outlives the fixture, and the next test's record may get the same address; without
    // the erase it would start with this test's lists.
    void TearDown() override { pushed().erase(&m_record); }

public:

    // Runs one interface call to its end and returns the code answered. The answer is read right
    // after the call, which works because the controller answers before its method returns.
    template <class Record>
    Code change(void (EvCsPPoi::*slot)(EvCsPPoi::Call<Record>), const Info* info,
                std::uint32_t id = 0) {
        Record record;
        record.m_Routine = &recordAnswer<Record>;
        // The branches are chosen at compile time since the record types carry different
        // arguments: a removal takes an id, a request nothing, the others a station. Only the last
        // kind dereferences info, so the first two may pass null.
        if constexpr (std::is_same_v<Record, EvCsPPoi::RemoveEvCsPPoiRecord>) {
            record.m_Argument.evCsPPoiUniqueId = id;
        } else if constexpr (!std::is_same_v<Record, EvCsPPoi::RequestEvCsPPoiInfosRecord>) {
            record.m_Argument.evCsPPoiInfo = *info;
        }
        (void)info;
        answerOf<Record>() = {};
        (static_cast<EvCsPPoi&>(m_controller).*slot)(EvCsPPoi::Call<Record>(&record));
        // Holds for refusals as well: ERROR_GENERAL arrives as a regular result, not as a failed
        // call.
        EXPECT_EQ(Record::STATUS_RESULT, answerOf<Record>().status);
        return answerOf<Record>().code;
    }
    Code add(const Info& info) {
        return change<EvCsPPoi::AddEvCsPPoiRecord>(&EvCsPPoi::AddEvCsPPoi, &info);
    }
    Code update(const Info& info) {
        return change<EvCsPPoi::UpdateEvCsPPoiRecord>(&EvCsPPoi::UpdateEvCsPPoi, &info);
    }
    Code remove(std::uint32_t id) {
        return change<EvCsPPoi::RemoveEvCsPPoiRecord>(&EvCsPPoi::RemoveEvCsPPoi, nullptr, id);
    }
    // Returns a copy, so a list count or entry taken before a change stays as it was.
    std::vector<std::vector<std::uint32_t>> lists() { return pushed()[&m_record]; }

protected:
    // Runs without a lifecycle provider and is never started here, so the list begins empty and
    // changes only through the calls and resets a test makes.
    BLEvCsPPoiController m_controller{qz::core::ResourcesBinder::getDefault(), nullptr};
    ListRecord m_record;
};

TEST_F(EvCsPPoiControllerTest, StationsAreAddedUpdatedAndRemovedWithAStatusCodeEach) {
    using Ids = std::vector<std::uint32_t>;
    // The steps run in order on one controller, each building on the list left by those before it:
    // the third add gets 8 because 7 is the highest by then, and the second removal of 1 fails
    // because the first succeeded. Inserting or moving a step shifts the expected ids of the later
    // ones.
    const struct {
        const char* what;
        std::function<Code(EvCsPPoiControllerTest&)> change;
        Code code;
        Ids list;  // the list published after it; empty when none is
    } steps[] = {
        {"a new station gets the first free id",
         [](EvCsPPoiControllerTest& t) { return t.add(station(0, "home")); }, Code::SUCCESS, {1}},
        {"an own id is kept", [](EvCsPPoiControllerTest& t) { return t.add(station(7, "work")); },
         Code::SUCCESS, {1, 7}},
        {"the next free id follows the highest",
         [](EvCsPPoiControllerTest& t) { return t.add(station(0, "gym")); }, Code::SUCCESS,
         {1, 7, 8}},
        {"a taken id", [](EvCsPPoiControllerTest& t) { return t.add(station(7, "again")); },
         Code::ERROR_GENERAL, {}},
        {"a position off the earth",
         [](EvCsPPoiControllerTest& t) { return t.add(station(0, "moon", 91.0)); },
         Code::ERROR_GENERAL, {}},
        {"a name that is not UTF-8 (a lone surrogate)",
         [](EvCsPPoiControllerTest& t) { return t.add(station(0, "Bad\xED\xB2\x80Name")); },
         Code::ERROR_GENERAL, {}},
        {"an update with a phone number that is not UTF-8",
         [](EvCsPPoiControllerTest& t) {
             // The new name is valid and only the phone number is bad, so the whole update has to
             // be refused.
             Info changed = station(7, "office");
             changed.phoneNumber = "\xFF\xFE";
             return t.update(changed);
         },
         Code::ERROR_GENERAL, {}},
        {"an update", [](EvCsPPoiControllerTest& t) { return t.update(station(7, "office")); },
         Code::SUCCESS, {1, 7, 8}},
        {"an update of an unknown id",
         [](EvCsPPoiControllerTest& t) { return t.update(station(9, "none")); },
         Code::ERROR_GENERAL, {}},
        {"a removal", [](EvCsPPoiControllerTest& t) { return t.remove(1); }, Code::SUCCESS,
         {7, 8}},
        {"a removal of a removed id", [](EvCsPPoiControllerTest& t) { return t.remove(1); },
         Code::ERROR_GENERAL, {}},
        {"a request publishes the list again",
         [](EvCsPPoiControllerTest& t) {
             return t.change<EvCsPPoi::RequestEvCsPPoiInfosRecord>(&EvCsPPoi::RequestEvCsPPoiInfos,
                                                                    nullptr);
         },
         Code::SUCCESS, {7, 8}},
    };
    // The sign-in got the empty list.
    ASSERT_EQ((std::vector<Ids>{Ids{}}), lists());
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // Counting the lists around the step shows both a missing and a surplus publication, which
        // comparing the last list alone would not.
        const std::size_t before = lists().size();
        EXPECT_EQ(s.code, s.change(*this));
        // Empty stands for "nothing published", so a step that removes the last station could not
        // be expressed in this table.
        if (s.list.empty()) {
            EXPECT_EQ(before, lists().size());
        } else {
            ASSERT_EQ(before + 1, lists().size());
            EXPECT_EQ(s.list, lists().back());
        }
    }
}

TEST_F(EvCsPPoiControllerTest, AFullListRefusesMoreAndSubscriptionsEndOnSignOut) {
    // Every station comes with id 0, so the ids run from 1 up to MAX_STATIONS; equal names are no
    // obstacle.
    for (std::size_t i = 0; i < BLEvCsPPoiController::MAX_STATIONS; ++i)
        ASSERT_EQ(Code::SUCCESS, add(station(0, "s")));
    const std::size_t published = lists().size();
    EXPECT_EQ(Code::ERROR_MAX_NUM_OF_EVCSPPOIS_REACHED, add(station(0, "one too many")));
    // The refused station must not cause a publication either.
    EXPECT_EQ(published, lists().size());

    // A late subscriber gets the whole list at once; a sign-out closes it.
    ListRecord late;
    late.m_Routine = &onList;
    m_controller.signInEvCsPPoiInfos(EvCsPPoi::Registration<ListRecord>(&late));
    // Asserted rather than expected, because the next line reads the first entry.
    ASSERT_EQ(1u, pushed()[&late].size());
    EXPECT_EQ(BLEvCsPPoiController::MAX_STATIONS, pushed()[&late][0].size());
    m_controller.signOutEvCsPPoiInfos(&late);
    EXPECT_TRUE(late.m_Closed);
    // The record is a local of this test and TearDown() only clears the fixture's own, so its
    // entry is removed by hand.
    pushed().erase(&late);

    // GetVersion is not served.
    EvCsPPoi::GetVersionRecord version;
    // No routine is set for this call; the failure is read from the record itself.
    m_controller.GetVersion(EvCsPPoi::Call<EvCsPPoi::GetVersionRecord>(&version));
    EXPECT_EQ(EvCsPPoi::GetVersionRecord::STATUS_ERROR, version.m_Status);
}

TEST_F(EvCsPPoiControllerTest, OnlyTheResetBeforeAFactoryResetForgetsTheStations) {
    ASSERT_EQ(Code::SUCCESS, add(station(0, "home")));
    // Route, map and sound resets and the plain settings reset leave the user's stations.
    for (std::int32_t type : {0, 1, 2, 3}) m_controller.resetOperation(type);
    // The resets 0 to 3 return before touching the list, so the last one published is still that
    // of the add.
    EXPECT_EQ((std::vector<std::uint32_t>{1}), lists().back());
    m_controller.resetOperation(4);
    EXPECT_EQ((std::vector<std::uint32_t>{}), lists().back());
    // With no station left the search for the highest id starts from 0 again, so the new station
    // gets 1, the id the forgotten one had.
    EXPECT_EQ(Code::SUCCESS, add(station(0, "new home")));
    EXPECT_EQ((std::vector<std::uint32_t>{1}), lists().back());
}

}  // namespace
