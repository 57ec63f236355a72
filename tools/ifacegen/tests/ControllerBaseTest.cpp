// The generated controller base, on Lifecycle: a controller that serves nothing answers every
// operation not processed with its log line, and keeps every attribute's value and
// registrations; on Position, an attribute described without state keeps nothing.

#include "idl/controller/navigation/LifecycleControllerBase.h"
#include "idl/controller/navigation/PositionControllerBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace navigation = qz::iface::mgr::com::quellor::navigation;
using Lifecycle = navigation::Lifecycle;

class ServesNothing : public navigation::LifecycleControllerBase {
public:
    std::vector<std::string> lines;
    using LifecycleControllerBase::setAttributeDBVersion;

protected:
    void logNotServed(const char* line) override { lines.push_back(line); }
};

std::vector<int>& statuses() {
    static std::vector<int> all;
    return all;
}
template <class Record>
void answered(Record& record) {
    statuses().push_back(record.m_Status);
}

template <class Record>
struct Pushed {
    static std::vector<std::string>& log() {
        static std::vector<std::string> all;
        return all;
    }
    static void routine(Record&, const typename Record::status_type* value) {
        log().push_back(value ? value->DBVersion : "closed");
    }
};

TEST(ControllerBase, AnOperationNotServedIsLoggedAndAnsweredNotProcessed) {
    ServesNothing controller;
    Lifecycle::SetTCUStatusRecord tcu;
    tcu.m_Routine = &answered<Lifecycle::SetTCUStatusRecord>;
    Lifecycle::GetVersionRecord version;
    version.m_Routine = &answered<Lifecycle::GetVersionRecord>;
    statuses().clear();
    static_cast<Lifecycle&>(controller)
        .SetTCUStatus(Lifecycle::Call<Lifecycle::SetTCUStatusRecord>(&tcu));
    static_cast<Lifecycle&>(controller)
        .GetVersion(Lifecycle::Call<Lifecycle::GetVersionRecord>(&version));
    EXPECT_EQ((std::vector<int>{Lifecycle::SetTCUStatusRecord::STATUS_NOT_PROCESSED,
                                Lifecycle::GetVersionRecord::STATUS_NOT_PROCESSED}),
              statuses());
    EXPECT_EQ((std::vector<std::string>{"ERROR: SetTCUStatus not implemented",
                                        "ERROR: GetVersion not implemented"}),
              controller.lines);
}

TEST(ControllerBase, AnAttributeGivesItsValueAtSignInAndEveryNewOneUntilSignOut) {
    using Record = Lifecycle::DBVersionRecord;
    ServesNothing controller;
    Record::status_type value;
    value.DBVersion = "before";
    controller.setAttributeDBVersion(value);
    Record record;
    record.m_Routine = &Pushed<Record>::routine;
    Pushed<Record>::log().clear();
    controller.signInDBVersion(Lifecycle::Registration<Record>(&record));
    value.DBVersion = "after";
    controller.setAttributeDBVersion(value);
    controller.signOutDBVersion(&record);
    value.DBVersion = "unseen";
    controller.setAttributeDBVersion(value);
    controller.signOutDBVersion(&record);  // no longer signed in: nothing
    EXPECT_EQ((std::vector<std::string>{"before", "after", "closed"}), Pushed<Record>::log());
}

// The initial value is a value: a sign-in before anything was set gets the record's default
// as any other value (a JSON peer is answered it without "invalid").
TEST(ControllerBase, BeforeAnythingIsSetASignInGetsTheInitialValue) {
    using Record = Lifecycle::DBVersionRecord;
    struct Initial {
        static std::vector<std::string>& log() {
            static std::vector<std::string> all;
            return all;
        }
        static void routine(Record&, const Record::status_type* value) {
            log().push_back(value ? "value: " + value->DBVersion : "closed");
        }
    };
    ServesNothing controller;
    Record record;
    record.m_Routine = &Initial::routine;
    Initial::log().clear();
    controller.signInDBVersion(Lifecycle::Registration<Record>(&record));
    controller.signOutDBVersion(&record);
    EXPECT_EQ((std::vector<std::string>{"value: ", "closed"}), Initial::log());
}

class PositionServesNothing : public navigation::PositionControllerBase {
protected:
    void logNotServed(const char*) override {}
};

template <class Record>
struct Heard {
    static int& count() {
        static int n = 0;
        return n;
    }
    static void routine(Record&, const typename Record::status_type*) { ++count(); }
};

TEST(ControllerBase, AnAttributeWithoutStateNeverAnswersARegistrationAndClosesItAtSignOut) {
    using Position = navigation::Position;
    using Record = Position::HomeStatusRecord;
    PositionServesNothing controller;
    Record record;
    record.m_Routine = &Heard<Record>::routine;
    Heard<Record>::count() = 0;
    controller.signInHomeStatus(Position::Registration<Record>(&record));
    // No value, not even the default.
    EXPECT_EQ(0, Heard<Record>::count());
    EXPECT_FALSE(record.m_Closed);
    // The sign-out closes it, so that the subscriber can let its registration go.
    controller.signOutHomeStatus(&record);
    EXPECT_TRUE(record.m_Closed);
}

}  // namespace
