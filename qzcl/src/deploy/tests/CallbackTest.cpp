#include "comm/Callback.h"
#include "comm/Interface.h"

#include "ManagerTestSupport.h"

#include "application/Common.h"
#include "log/Context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using qztest::waitUntil;

struct Value {
    int m_Number = 0;
};

// A provider with one operation and one attribute; it keeps every subscription it is given.
class IValues : public qz::comm::Interface {
public:
    using GetRecord = kestrin::spoc::operation<int, int>;
    using ValueRecord = kestrin::spoc::attribute<Value, int>;
    virtual void Get(Call<GetRecord> call) = 0;
    virtual void signIn(Registration<ValueRecord> registration) = 0;
    virtual void signOut(ValueRecord* record) = 0;

    struct GetOperation {
        using Interface = IValues;
        using Record = GetRecord;
        static void call(Interface& target, Call<Record> call) { target.Get(call); }
    };
    struct ValueAttribute {
        using Interface = IValues;
        using Record = ValueRecord;
        static void signIn(Interface& target, Registration<Record> r) { target.signIn(r); }
        static void signOut(Interface& target, Record* record) { target.signOut(record); }
    };

protected:
    ~IValues() = default;
};

class Provider : public IValues {
public:
    static constexpr int KEEP = -1;  // keeps the call's handle in m_Kept
    static constexpr int DROP = -2;  // lets the call go unanswered
    // The status the provider answers with, or KEEP or DROP.
    int m_Answer = GetRecord::STATUS_RESULT;
    std::vector<Call<GetRecord>> m_Kept;
    std::mutex m_Mutex;
    std::vector<ValueRecord*> m_Subscriptions;
    std::vector<ValueRecord*> m_SignedOut;
    std::vector<int> m_Arguments;
    // A subscription signed in with this argument is also kept through a handle, as a serving
    // controller keeps its subscribers.
    int m_KeepHandleOf = -1;
    std::vector<Registration<ValueRecord>> m_Handles;

    void Get(Call<GetRecord> call) override {
        if (m_Answer == KEEP) m_Kept.push_back(call);
        if (m_Answer < 0) return;
        call->m_Result = call->m_Argument * 2;
        call.complete(m_Answer);
    }
    void signIn(Registration<ValueRecord> registration) override {
        ValueRecord* record = registration.record();
        if (!record) return;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Arguments.push_back(record->m_Argument);
        m_Subscriptions.push_back(record);
        if (record->m_Argument == m_KeepHandleOf) m_Handles.push_back(registration);
    }
    void signOut(ValueRecord* record) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_SignedOut.push_back(record);
    }
    std::size_t subscriptions() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Subscriptions.size();
    }
    std::size_t signedOut() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_SignedOut.size();
    }
};

class Owner : public qz::comm::Callback<Owner, qz::app::manager::Common> {
public:
    Owner(qz::core::memory::Model* model, const qz::core::Agent& agent) : Callback(model, agent) {}

    void onResult(Request<IValues::GetOperation>&, int result) { add("result " + std::to_string(result)); }
    void onError(Request<IValues::GetOperation>&) { add("error"); }
    void onNotProcessed(Request<IValues::GetOperation>&) { add("not processed"); }
    // Subscriptions with a token of their own or without.
    template <class AnySubscription>
    void onStatus(AnySubscription&, const Value& value) {
        add("status " + std::to_string(value.m_Number));
    }
    template <class AnySubscription>
    void onCancel(AnySubscription&) {
        add("cancel");
    }

    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }
    bool waitEvents(std::size_t n) {
        return waitUntil([&] { return events().size() >= n; });
    }

private:
    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
    }
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
};

using Strings = std::vector<std::string>;

// Owner and provider on agents of their own, both started and released unless asked otherwise.
class Calls : public testing::Test {
protected:
    explicit Calls(bool release = true)
        : m_Gate((qztest::resetStartupGate(), true)),
          m_OwnerAgent(qztest::startedAgent("owner", release)),
          m_ProviderAgent(qztest::startedAgent("provider", release)),
          m_Owner(&m_Model, m_OwnerAgent),
          m_Proxy(m_ProviderAgent, qz::core::AutoPtr<IValues>(&m_Provider, nullptr)) {}
    ~Calls() override {
        qztest::stopAgent(m_ProviderAgent);
        qztest::stopAgent(m_OwnerAgent);
    }

    bool m_Gate;
    qztest::CountingModel m_Model;
    qz::core::Agent m_OwnerAgent;
    qz::core::Agent m_ProviderAgent;
    Provider m_Provider;
    Owner m_Owner;
    qz::comm::LocalProxy<IValues> m_Proxy;
};

TEST(CallRecord, IsAnsweredAtMostOnce) {
    static int answers;
    answers = 0;
    IValues::GetRecord record;
    record.m_Routine = [](IValues::GetRecord&) { ++answers; };
    record.complete(IValues::GetRecord::STATUS_RESULT);
    record.complete(IValues::GetRecord::STATUS_ERROR);
    EXPECT_EQ(1, answers);
    EXPECT_EQ(nullptr, record.m_Routine);
}

// The answer job reads the record after the routine has posted it: a second answer must not
// change what the first one said.
TEST(CallRecord, ASecondAnswerLeavesTheFirstAsItWas) {
    using Record = IValues::GetRecord;
    const auto result = [](int value) {
        return [value](const qz::comm::InterfaceBase::Call<Record>& call) { qz::comm::succeedCall(call, value); };
    };
    const auto status = [](int s) {
        return [s](const qz::comm::InterfaceBase::Call<Record>& call) { call.complete(s); };
    };
    using Answer = std::function<void(const qz::comm::InterfaceBase::Call<Record>&)>;
    struct Case {
        const char* name;
        Answer first, second;
        int status, value;
    } cases[] = {
        {"result, then error", result(42), status(Record::STATUS_ERROR), Record::STATUS_RESULT, 42},
        {"error, then result", status(Record::STATUS_ERROR), result(7), Record::STATUS_ERROR, 0},
        {"result, then another result", result(42), result(7), Record::STATUS_RESULT, 42},
        {"not processed, then result", status(Record::STATUS_NOT_PROCESSED), result(7),
         Record::STATUS_NOT_PROCESSED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static int answers;
        answers = 0;
        Record record;
        record.m_Routine = [](Record&) { ++answers; };
        {
            const qz::comm::InterfaceBase::Call<Record> call(&record);
            c.first(call);
            c.second(call);
        }
        EXPECT_EQ(1, answers);
        EXPECT_EQ(c.status, record.m_Status);
        EXPECT_EQ(c.value, record.m_Result);
    }
}

TEST_F(Calls, AnswersReachTheOwnerByTheirStatus) {
    struct Case {
        int status;
        Strings events;
    } cases[] = {
        {IValues::GetRecord::STATUS_RESULT, {"result 42"}},
        {IValues::GetRecord::STATUS_ERROR, {"error"}},
        {IValues::GetRecord::STATUS_NOT_PROCESSED, {"not processed"}},
        {7, {}},
    };
    std::size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        m_Provider.m_Answer = c.status;
        ASSERT_NE(nullptr, m_Owner.makeRequest<IValues::GetOperation>(m_Proxy, 21));
        ASSERT_TRUE(qztest::settle(m_ProviderAgent));
        ASSERT_TRUE(qztest::settle(m_OwnerAgent));
        const Strings events = m_Owner.events();
        EXPECT_EQ(c.events, Strings(events.begin() + seen, events.end()));
        seen = events.size();
        EXPECT_EQ(0, m_Model.live()) << "an answered call releases itself";
    }
}

TEST_F(Calls, CallsThatCannotBeIssuedLeaveNothingBehind) {
    const qz::comm::LocalProxy<IValues> unbound;
    EXPECT_EQ(nullptr, m_Owner.makeRequest<IValues::GetOperation>(unbound, 1));
    EXPECT_EQ(nullptr, m_Owner.makeSubscription<IValues::ValueAttribute>(unbound, 1));

    m_Model.refuse(true);
    EXPECT_EQ(nullptr, m_Owner.makeRequest<IValues::GetOperation>(m_Proxy, 1));
    EXPECT_EQ(nullptr, m_Owner.makeSubscription<IValues::ValueAttribute>(m_Proxy, 1));
    m_Model.refuse(false);

    qztest::stopAgent(m_ProviderAgent);
    EXPECT_EQ(nullptr, m_Owner.makeRequest<IValues::GetOperation>(m_Proxy, 1));
    EXPECT_EQ(nullptr, m_Owner.makeSubscription<IValues::ValueAttribute>(m_Proxy, 1));
    EXPECT_EQ(0, m_Model.live());
    EXPECT_TRUE(m_Owner.events().empty());
}

TEST_F(Calls, AnAnswerTheOwnersAgentRefusesIsDropped) {
    m_Provider.m_Answer = Provider::KEEP;
    ASSERT_NE(nullptr, m_Owner.makeRequest<IValues::GetOperation>(m_Proxy, 1));
    ASSERT_TRUE(qztest::settle(m_ProviderAgent));
    qztest::stopAgent(m_OwnerAgent);
    m_Provider.m_Kept.front().complete(IValues::GetRecord::STATUS_RESULT);
    m_Provider.m_Kept.clear();
    EXPECT_EQ(0, m_Model.live());
    EXPECT_TRUE(m_Owner.events().empty());
}

// A provider that lets a call go without answering it: the caller still hears once, as not
// processed, when the last handle of the call goes.
TEST_F(Calls, ACallWhoseLastHandleGoesUnansweredIsAnsweredNotProcessedOnce) {
    m_Provider.m_Answer = Provider::DROP;
    ASSERT_NE(nullptr, m_Owner.makeRequest<IValues::GetOperation>(m_Proxy, 1));
    ASSERT_TRUE(m_Owner.waitEvents(1));
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ(Strings{"not processed"}, m_Owner.events());
    EXPECT_EQ(0, m_Model.live());

    // Kept in two handles: only the last one that goes answers.
    m_Provider.m_Answer = Provider::KEEP;
    ASSERT_NE(nullptr, m_Owner.makeRequest<IValues::GetOperation>(m_Proxy, 2));
    ASSERT_TRUE(qztest::settle(m_ProviderAgent));
    ASSERT_EQ(1u, m_Provider.m_Kept.size());
    IValues::Call<IValues::GetRecord> copy = m_Provider.m_Kept.front();
    m_Provider.m_Kept.clear();
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ(1u, m_Owner.events().size()) << "a handle is still held";
    copy = IValues::Call<IValues::GetRecord>();
    ASSERT_TRUE(m_Owner.waitEvents(2));
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ((Strings{"not processed", "not processed"}), m_Owner.events());
    EXPECT_EQ(0, m_Model.live());
}

// A handle kept after the answer keeps the record until it goes; it answers nothing more.
TEST_F(Calls, AHandleKeptAfterTheAnswerKeepsTheRecordAndAnswersNothingMore) {
    m_Provider.m_Answer = Provider::KEEP;
    ASSERT_NE(nullptr, m_Owner.makeRequest<IValues::GetOperation>(m_Proxy, 4));
    ASSERT_TRUE(qztest::settle(m_ProviderAgent));
    ASSERT_EQ(1u, m_Provider.m_Kept.size());
    IValues::Call<IValues::GetRecord> late = m_Provider.m_Kept.front();
    late->m_Result = 8;
    late.complete(IValues::GetRecord::STATUS_RESULT);
    ASSERT_TRUE(m_Owner.waitEvents(1));
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ(1, m_Model.live()) << "the handles still hold the record";
    m_Provider.m_Kept.clear();
    late = IValues::Call<IValues::GetRecord>();
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ(Strings{"result 8"}, m_Owner.events());
    EXPECT_EQ(0, m_Model.live());
}

TEST_F(Calls, PushesReachTheOwnerUntilItSignsOut) {
    auto* subscription = m_Owner.makeSubscription<IValues::ValueAttribute>(m_Proxy, 5);
    ASSERT_NE(nullptr, subscription);
    ASSERT_TRUE(waitUntil([&] { return m_Provider.subscriptions() == 1; }));
    EXPECT_EQ(std::vector<int>{5}, m_Provider.m_Arguments) << "the sign-in argument travels with the record";
    IValues::ValueRecord* record = m_Provider.m_Subscriptions.front();
    EXPECT_EQ(static_cast<IValues::ValueRecord*>(subscription), record);

    record->push(Value{1});
    record->push(Value{2});
    ASSERT_TRUE(m_Owner.waitEvents(2));
    EXPECT_EQ((Strings{"status 1", "status 2"}), m_Owner.events());
    EXPECT_TRUE(subscription->isSignedIn());

    ASSERT_TRUE(subscription->signOut());
    EXPECT_FALSE(subscription->signOut()) << "signed out once";
    ASSERT_TRUE(waitUntil([&] { return m_Provider.signedOut() == 1; }));
    EXPECT_EQ(record, m_Provider.m_SignedOut.front());
    record->push(Value{3});
    record->close();
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ((Strings{"status 1", "status 2"}), m_Owner.events())
        << "nothing after the sign-out, and a close is not a cancellation";
    EXPECT_EQ(0, m_Model.live()) << "the close released the subscription";
}

TEST_F(Calls, CancellationEndsTheSubscription) {
    auto* subscription = m_Owner.makeSubscription<IValues::ValueAttribute>(m_Proxy, 1);
    ASSERT_NE(nullptr, subscription);
    ASSERT_TRUE(waitUntil([&] { return m_Provider.subscriptions() == 1; }));
    m_Provider.m_Subscriptions.front()->push(Value{9});
    m_Provider.m_Subscriptions.front()->cancel();
    ASSERT_TRUE(m_Owner.waitEvents(2));
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ((Strings{"status 9", "cancel"}), m_Owner.events());
    EXPECT_EQ(0, m_Model.live());
}

// A status still queued for the owner when the subscription's close cannot be queued (no memory
// for the job, or the owner's agent refusing it while it drains): the subscription lives until
// that status has run. The close comes on the test thread, which nothing orders with the owner's
// agent (as a provider's thread), so the busy job is let go without ordering; a thread sanitizer
// keeps only a few accesses per word and may miss an unordered one in a round: several rounds.
TEST_F(Calls, AStatusStillQueuedOutlivesACloseThatCannotBeQueued) {
    for (std::size_t round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        auto* subscription = m_Owner.makeSubscription<IValues::ValueAttribute>(m_Proxy, 1);
        ASSERT_NE(nullptr, subscription);
        ASSERT_TRUE(waitUntil([&] { return m_Provider.subscriptions() == round; }));
        IValues::ValueRecord* record = m_Provider.m_Subscriptions.back();

        auto hold = std::make_shared<std::atomic<bool>>(true);
        qz::core::exec::Procedure busy([hold](bool) {
            while (hold->load(std::memory_order_relaxed))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        ASSERT_TRUE(m_OwnerAgent.post(busy));
        record->push(Value{4});
        ASSERT_TRUE(subscription->signOut());
        ASSERT_TRUE(waitUntil([&] { return m_Provider.signedOut() == round; }));
        m_Model.refuse(true);
        record->close();
        m_Model.refuse(false);
        EXPECT_EQ(2, m_Model.live()) << "the subscription stays while its status is queued";
        hold->store(false, std::memory_order_relaxed);
        EXPECT_TRUE(waitUntil([&] { return m_Model.live() == 0; }))
            << "the status was the last to hold it";
        ASSERT_TRUE(qztest::settle(m_OwnerAgent));
        EXPECT_EQ(Strings{}, m_Owner.events()) << "signed out before the status ran";
    }
}

// A cancellation that cannot reach the owner while it is signed in (no memory for the job, or
// its agent draining): the owner's later sign-out ends the subscription without signing out
// from a provider that already let it go.
TEST_F(Calls, ASignOutAfterACancellationThatCannotBeQueuedEndsTheSubscription) {
    auto* subscription = m_Owner.makeSubscription<IValues::ValueAttribute>(m_Proxy, 1);
    ASSERT_NE(nullptr, subscription);
    ASSERT_TRUE(waitUntil([&] { return m_Provider.subscriptions() == 1; }));
    m_Model.refuse(true);
    m_Provider.m_Subscriptions.front()->cancel();
    m_Model.refuse(false);
    EXPECT_TRUE(subscription->isSignedIn()) << "the owner may still hold it";
    EXPECT_EQ(1, m_Model.live());

    ASSERT_TRUE(subscription->signOut());
    ASSERT_TRUE(qztest::settle(m_ProviderAgent));
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ(0u, m_Provider.signedOut()) << "the provider let it go with its cancellation";
    EXPECT_EQ(Strings{}, m_Owner.events());
    EXPECT_EQ(0, m_Model.live()) << "the sign-out released the subscription";
}

// A sign-out that can no longer reach the provider (its agent stopped): the subscription ends
// on the owner's side at once and lets go of the owner's token. A provider that holds a handle
// keeps the record alone, which delivers nothing, until it lets the handle go; one that holds
// the bare record keeps nothing.
TEST_F(Calls, ASignOutThatCanNoLongerReachTheProviderEndsTheSubscriptionAtOnce) {
    m_Provider.m_KeepHandleOf = 0;
    const auto token = std::make_shared<int>(0);
    const qz::comm::DynamicProxy<IValues> proxy(m_Proxy);  // outlives the subscription
    auto* held = m_Owner.issueSubscription<IValues::ValueAttribute>(proxy, token);
    auto* bare = m_Owner.makeSubscription<IValues::ValueAttribute>(m_Proxy, 1);
    ASSERT_NE(nullptr, held);
    ASSERT_NE(nullptr, bare);
    ASSERT_TRUE(waitUntil([&] { return m_Provider.subscriptions() == 2; }));
    qztest::stopAgent(m_ProviderAgent);

    EXPECT_TRUE(held->signOut());
    EXPECT_TRUE(bare->signOut());
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ(1, token.use_count()) << "the owner's token is let go";
    EXPECT_EQ(1, m_Model.live()) << "only the record the provider holds a handle of";

    IValues::ValueRecord* record = m_Provider.m_Subscriptions.front();
    record->push(Value{5});
    record->cancel();
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ(Strings{}, m_Owner.events()) << "nothing reaches the owner after its sign-out";
    m_Provider.m_Handles.clear();
    EXPECT_EQ(0, m_Model.live());
    EXPECT_EQ(0u, m_Provider.signedOut());
}

// A sign-out queued behind the provider's stop is discarded unrun: the subscription ends as
// the provider's close would have ended it.
TEST_F(Calls, ASignOutDiscardedWithTheProvidersQueueEndsTheSubscription) {
    auto* subscription = m_Owner.makeSubscription<IValues::ValueAttribute>(m_Proxy, 1);
    ASSERT_NE(nullptr, subscription);
    ASSERT_TRUE(waitUntil([&] { return m_Provider.subscriptions() == 1; }));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    qz::core::exec::Procedure busy([released](bool) { released.wait(); });
    ASSERT_TRUE(m_ProviderAgent.post(busy));
    m_ProviderAgent.getImplementation()->stop();  // queued behind the busy job
    ASSERT_TRUE(subscription->signOut());          // queued behind the stop
    release.set_value();
    qztest::stopAgent(m_ProviderAgent);
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ(0u, m_Provider.signedOut());
    EXPECT_EQ(Strings{}, m_Owner.events());
    EXPECT_EQ(0, m_Model.live()) << "the discarded sign-out ended the subscription";
}

// The provider's agent waits at the start-up gate and is stopped before it runs anything.
class DiscardedTriggers : public Calls {
protected:
    DiscardedTriggers() : Calls(false) {}
};

TEST_F(DiscardedTriggers, AnswerTheCallAsNotProcessedAndCancelTheSignIn) {
    ASSERT_NE(nullptr, m_Owner.makeRequest<IValues::GetOperation>(m_Proxy, 1));
    ASSERT_NE(nullptr, m_Owner.makeSubscription<IValues::ValueAttribute>(m_Proxy, 1));
    qztest::stopAgent(m_ProviderAgent);
    m_OwnerAgent.getImplementation()->releaseStartup();
    ASSERT_TRUE(m_Owner.waitEvents(2));
    EXPECT_EQ((Strings{"not processed", "cancel"}), m_Owner.events());
    EXPECT_EQ(0u, m_Provider.subscriptions());
    ASSERT_TRUE(qztest::settle(m_OwnerAgent));
    EXPECT_EQ(0, m_Model.live());
}

TEST(InterfaceHandles, AnEmptyRegistrationIsReportedAndAnswersNull) {
    auto recorder = qztest::LogRecorder::install();
    const qz::comm::InterfaceBase::Registration<IValues::ValueRecord> empty;
    EXPECT_EQ(nullptr, empty.record());
    const auto lines = recorder->find(qz::base::log::LEVEL_FATAL, "ASSERTION FAILED in qzcl/include/comm/Interface(");
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("expression: m_RegistrationPtr"));
}

TEST(InterfaceHandlesDeathTest, AnEmptyCallEndsTheProcess) {
    const qz::comm::InterfaceBase::Call<IValues::GetRecord> empty;
    EXPECT_DEATH(empty.record(), "m_CallPtr != 0");
}

// The call trigger checks its record itself, before any handle of it exists.
TEST(InterfaceHandlesDeathTest, ACallTriggerWithoutARecordEndsTheProcess) {
    Provider provider;
    qz::comm::TriggerCall<IValues::GetOperation> trigger(
        qz::core::AutoPtr<IValues>(&provider, nullptr), nullptr);
    EXPECT_DEATH(trigger(true),
                 "qzcl/include/comm/Interface#56:REQUIRE\\(m_CallPtr != 0\\) failed");
}

}  // namespace
