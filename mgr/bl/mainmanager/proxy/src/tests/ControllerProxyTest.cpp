// The state guard of the controller proxies: what passes to the controller, what is answered
// with an error, and what is logged.

#include "mainmanager/ControllerProxy.h"

#include "comm/Interface.h"
#include "log/Context.h"
#include "qztest/CaseName.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using qz::comm::InterfaceBase;

// A controller with one operation that carries an error record and one that does not.
struct RegisterArg {
    std::int32_t id = 0;
};
struct RegisterRes {
    std::int32_t handle = 0;
};
struct RegisterErr {
    std::int32_t code = 0;
};
using RegisterRecord = kestrin::spoc::operation<RegisterArg, RegisterRes, RegisterErr>;
using QueryRecord = kestrin::spoc::operation<RegisterArg, RegisterRes>;

// Keeps every call it receives pending: a call whose last handle goes is answered.
struct RecordingController {
    std::vector<const void*> received;
    std::vector<qz::comm::AnyCall> pending;
};

struct RegisterOperation {
    using Record = RegisterRecord;
    static void call(RecordingController& target, InterfaceBase::Call<Record> call) {
        target.received.push_back(call.get());
        target.pending.emplace_back(call);
    }
};
struct QueryOperation {
    using Record = QueryRecord;
    static void call(RecordingController& target, InterfaceBase::Call<Record> call) {
        target.received.push_back(call.get());
        target.pending.emplace_back(call);
    }
};

class ProbeProxy : public bl::mgr::ControllerProxy {
public:
    explicit ProbeProxy(const char* name = nullptr) : m_name(name) {}
    const char* getClientName() override {
        return m_name ? m_name : ControllerProxy::getClientName();
    }
    template <class Tag>
    void call(RecordingController& controller, InterfaceBase::Call<typename Tag::Record> call) {
        guard<Tag>(controller, call);
    }

private:
    const char* m_name;
};

// Counts the answers a record receives and keeps the status it had then.
template <class Record>
struct Answered {
    static int count;
    static int status;
    static void routine(Record& record) {
        ++count;
        status = record.m_Status;
    }
    static void arm(Record& record) {
        count = 0;
        status = -1;
        record.m_Routine = &routine;
    }
};
template <class Record>
int Answered<Record>::count = 0;
template <class Record>
int Answered<Record>::status = -1;

std::vector<std::string> rejections(const qztest::LogCapture& log) {
    return log.texts(qz::base::log::LEVEL_DEBUG, "bl::mgr::ControllerProxy");
}

struct GuardCase {
    const char* name;
    std::vector<std::int32_t> broadcasts;  // in order; none means the state at construction
    bool forwarded;
    const char* line;  // the rejection line, when rejected
};

QZ_CASE_PRINTS_NAME(GuardCase)

class ControllerProxyGuard : public testing::TestWithParam<GuardCase> {};

// Only the last broadcast counts, and only 3 opens the guard; a rejection answers the call
// with an error once, zeroes the error record, keeps the result record as it came and names
// the proxy and the state.
TEST_P(ControllerProxyGuard, ForwardsOnlyAtReadyAndOtherwiseAnswersWithAnError) {
    const GuardCase& c = GetParam();
    qztest::LogCapture log;
    ProbeProxy proxy("MapControllerProxy");
    for (std::int32_t state : c.broadcasts) proxy.onSystemStateChanged(state);

    RecordingController controller;
    RegisterRecord record;
    record.m_Argument.id = 12;
    record.m_Result.handle = 77;
    record.m_Error.code = 9;
    Answered<RegisterRecord>::arm(record);
    proxy.call<RegisterOperation>(controller, InterfaceBase::Call<RegisterRecord>(&record));

    if (c.forwarded) {
        ASSERT_EQ(1u, controller.received.size());
        EXPECT_EQ(&record, controller.received[0]);
        EXPECT_EQ(0, Answered<RegisterRecord>::count) << "the proxy answered a forwarded call";
        EXPECT_EQ(9, record.m_Error.code);
        EXPECT_TRUE(rejections(log).empty());
    } else {
        EXPECT_TRUE(controller.received.empty());
        EXPECT_EQ(1, Answered<RegisterRecord>::count);
        EXPECT_EQ(2, Answered<RegisterRecord>::status);
        EXPECT_EQ(0, record.m_Error.code);
        EXPECT_EQ(77, record.m_Result.handle);
        EXPECT_EQ(nullptr, record.m_Routine);
        EXPECT_EQ(std::vector<std::string>{c.line}, rejections(log));
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, ControllerProxyGuard,
    testing::Values(
        GuardCase{"NoBroadcast", {}, false, "MapControllerProxy CallRejected current system stat: 0"},
        GuardCase{"Ready", {3}, true, nullptr},
        GuardCase{"Starting", {0, 1}, false, "MapControllerProxy CallRejected current system stat: 1"},
        GuardCase{"Writing", {4}, false, "MapControllerProxy CallRejected current system stat: 4"},
        GuardCase{"StoppingAfterReady", {3, 6}, false,
                  "MapControllerProxy CallRejected current system stat: 6"},
        GuardCase{"StoppedAfterReady", {3, 7}, false,
                  "MapControllerProxy CallRejected current system stat: 7"},
        GuardCase{"ReadyAfterStopped", {7, 3}, true, nullptr},
        GuardCase{"UnknownState", {-1}, false, "MapControllerProxy CallRejected current system stat: -1"}),
    qztest::caseName);

TEST(ControllerProxy, RejectsAnOperationWithoutErrorRecordWithStatusTwoOnly) {
    ProbeProxy proxy("RouteControllerProxy");
    RecordingController controller;
    QueryRecord record;
    record.m_Result.handle = 5;
    Answered<QueryRecord>::arm(record);
    proxy.call<QueryOperation>(controller, InterfaceBase::Call<QueryRecord>(&record));
    EXPECT_TRUE(controller.received.empty());
    EXPECT_EQ(1, Answered<QueryRecord>::count);
    EXPECT_EQ(2, Answered<QueryRecord>::status);
    EXPECT_EQ(5, record.m_Result.handle);
}

TEST(ControllerProxy, AnEmptyCallIsLoggedAndAnsweredByNobody) {
    qztest::LogCapture log;
    ProbeProxy proxy("PoiControllerProxy");
    RecordingController controller;
    proxy.call<RegisterOperation>(controller, InterfaceBase::Call<RegisterRecord>());
    EXPECT_TRUE(controller.received.empty());
    EXPECT_EQ(std::vector<std::string>{"PoiControllerProxy CallRejected current system stat: 0"},
              rejections(log));
}

// A proxy that keeps the base's name (the charging-station one) is logged under it.
TEST(ControllerProxy, TheBaseNameIsTheLogContextsName) {
    qztest::LogCapture log;
    ProbeProxy proxy;
    EXPECT_STREQ("bl::mgr::ControllerProxy", proxy.getClientName());
    RecordingController controller;
    RegisterRecord record;
    Answered<RegisterRecord>::arm(record);
    proxy.call<RegisterOperation>(controller, InterfaceBase::Call<RegisterRecord>(&record));
    EXPECT_EQ(std::vector<std::string>{"bl::mgr::ControllerProxy CallRejected current system stat: 0"},
              rejections(log));
    // start and stop leave the state alone.
    proxy.onSystemStateChanged(3);
    proxy.start();
    proxy.stop(0);
    EXPECT_EQ(3, proxy.getSystemState());
}

}  // namespace
