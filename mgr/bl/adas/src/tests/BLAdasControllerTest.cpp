// The ADAS controller against the stand-in engine, on the main manager's agent as the main
// manager runs it: its subscriptions follow the engine connection and the configuration, the
// horizon becomes self-positioning corrections, the vehicle's branch flag goes to the engine,
// and VicsOnHorizon is answered from the engine's ADAS traffic and traffic messages.

#include "adas/BLAdasController.h"

#include "RecordingCan.h"
#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/testing/StandInEngineTest.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Agents.h"
#include "qztest/AttributeProbe.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using bl::mgr::adas::BLAdasController;
using bl::mgr::main::CInterfaceFactory;
using Branch = BLAdasController::Branch;
using ExtCanMsgService = BLAdasController::ExtCanMsgService;
using VicsOnHorizon = BLAdasController::VicsOnHorizon;
using Lines = std::vector<std::string>;

// A call the test makes, answered on the controller's agent.
template <class Record>
struct TestCall : Record {
    // The constructor hooks the record's completion routine, so answering the call raises
    // answered. The downcast holds only because the routine is installed by TestCall itself; a
    // plain Record must never carry it.
    TestCall() {
        this->m_Routine = [](Record& r) { static_cast<TestCall&>(r).answered = true; };
    }
    // Atomic because the answer may arrive on another thread than the one that looks at the flag.
    std::atomic<bool> answered{false};
};

class AdasControllerTest : public bltest::StandInEngineTest {
protected:
    void SetUp() override { start(configuration()); }
    // Configuration text for the run. SetUp calls it on the finished object, so a derived fixture
    // changes the start-up by overriding this alone.
    virtual std::string configuration() const { return ""; }

    void start(const std::string& configuration) {
        control::reset();
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(configuration);
        m_client = qz_sdk_createPelliumClient();
        const char* arguments[] = {"qz_pellium_client"};
        m_client->start(1, arguments);
        control::setAvailability<pellium::pos::PosInput>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::adas::AdasBranch>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::adas::AdasTraffic>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::traffic::TrafficMessages>(control::Availability::AVAILABLE);
        ASSERT_NO_FATAL_FAILURE(startEngine());
        onMain([this] {
            // The factory is the only collaborator given here. The three null arguments mean that
            // nothing but the horizon and the CAN signals drives the controller in these tests.
            m_adas.reset(new BLAdasController(qz::core::ResourcesBinder(&m_model, m_main), &m_factory,
                                              nullptr, nullptr, nullptr));
            // The CAN proxy is set before start. It refers to m_can, a member of the fixture, so
            // the fixture keeps the ownership and m_can has to outlive the controller.
            m_adas->setProxy(qz::comm::DynamicProxy<ExtCanMsgService>(
                qz::comm::LocalProxy<ExtCanMsgService>(
                    m_main, qz::core::AutoPtr<ExtCanMsgService>(&m_can, nullptr))));
            m_adas->start();
        });
        // State 3 is what a started controller reports; after stop the first test reads 7. The
        // start completes asynchronously, hence the wait.
        ASSERT_TRUE(waitOnMain([this] { return m_adas->operationState() == 3; }));
        // The engine's field types have come.
        ASSERT_TRUE(waitOnMain([this] { return m_adas->tiFieldsSupported(); }));
        // The start itself sends CAN messages. Letting the agent finish and throwing these lines
        // away means that sent() later shows only what the test caused.
        qztest::settle(m_main);
        m_can.takeLines();
    }

    // Takes things down in reverse: the controller is stopped and destroyed on its own agent while
    // that agent still runs, then the agents end, then the engine goes. The null check covers a
    // start that failed before the controller existed. A test may already have stopped the
    // controller, so stop has to bear a second call.
    void TearDown() override {
        if (m_adas) onMain([this] { m_adas->stop(0); });
        onMain([this] { m_adas.reset(); });
        m_agents.stop();
        releaseEngine();
    }

    // The engine's horizon: a position, or a branch list, with its reference; back once the
    // controller handled it.
    void position(std::int32_t reference, double where) {
        // The count is taken before the notification. Waiting for it to grow, rather than for the
        // text to be present, keeps an earlier update's log line from ending the wait too soon. An
        // update whose reference does not match is logged too, so this also returns for ignored
        // positions.
        const std::size_t before = handled("<- PL onCurrentPositionReference");
        ASSERT_TRUE(control::notify<pellium::adas::AdasBranch>(
            [=](pellium::adas::AdasBranch::IListener& l) { l.onCurrentPositionReference(reference, where); }));
        ASSERT_TRUE(waitOnMain([&] { return handled("<- PL onCurrentPositionReference") > before; }));
    }
    // Same handshake as position(), with the log line of the branch list. The list is taken by
    // value and copied into the listener call, so it need not outlive this method.
    void branches(std::int32_t reference, std::vector<Branch> list) {
        const std::size_t before = handled("<- PL onCurrentBranches");
        ASSERT_TRUE(control::notify<pellium::adas::AdasBranch>(
            [=](pellium::adas::AdasBranch::IListener& l) { l.onCurrentBranches(reference, list); }));
        ASSERT_TRUE(waitOnMain([&] { return handled("<- PL onCurrentBranches") > before; }));
    }
    // Counts the debug lines that begin with the prefix. Only the beginning is compared because
    // the reference follows it, as in "<- PL onCurrentBranches, reference: 5". Rewording these log
    // lines in the controller makes position() and branches() time out.
    std::size_t handled(const std::string& prefix) const {
        std::size_t count = 0;
        for (const std::string& text : m_log.texts(qz::base::log::LEVEL_DEBUG))
            if (text.compare(0, prefix.size(), prefix) == 0) ++count;
        return count;
    }
    // What reached the CAN service (its calls run on the same agent, after the handling).
    Lines sent() {
        // Without settling first, a message still queued on the agent would be missed here and
        // turn up in the next comparison.
        qztest::settle(m_main);
        return m_can.takeLines();
    }

    // Calls one VicsOnHorizon method on the main agent and returns its record once answered. The
    // slot is a pointer to member, so one helper serves every request type; fill sets the
    // arguments before the call. In the returned record the tests read m_Status 1 as a result and
    // 2 as an error.
    template <class Record>
    std::shared_ptr<TestCall<Record>> call(void (VicsOnHorizon::*slot)(qz::comm::InterfaceBase::Call<Record>),
                                           std::function<void(Record&)> fill = nullptr) {
        auto record = std::make_shared<TestCall<Record>>();
        if (fill) fill(*record);
        // The call gets a bare pointer to the record. The shared pointer held here keeps it alive
        // while the answer is awaited.
        onMain([&] { (m_adas.get()->*slot)(qz::comm::InterfaceBase::Call<Record>(record.get())); });
        EXPECT_TRUE(waitOnMain([&] { return record->answered.load(); }));
        return record;
    }

    // Members are destroyed in reverse order, so the log, the memory model, the factory and the
    // CAN service, declared before the controller, are still there when it goes.
    qztest::LogCapture m_log;
    qz::core::memory::DefaultModel m_model;
    CInterfaceFactory m_factory;
    adastest::RecordingCan m_can;
    // Outlive the controller, which ends their subscriptions.
    qztest::AttributeProbe<VicsOnHorizon::TrafficUpdateRecord> m_tileProbes[2];
    qztest::AttributeProbe<VicsOnHorizon::ErrorInformationRecord> m_errorProbe;
    std::unique_ptr<BLAdasController> m_adas;
};

// Each subscription is counted exactly once, so a start that subscribed twice would fail as well
// as one that forgot to.
TEST_F(AdasControllerTest, ConnectedItSubscribesTheHorizonAndTrafficAndStopsCleanly) {
    EXPECT_EQ(1u, control::callCount("adas::AdasBranch", "SubscribeCurrentPositionReference"));
    EXPECT_EQ(1u, control::callCount("adas::AdasBranch", "SubscribeCurrentBranches"));
    EXPECT_EQ(1u, control::callCount("traffic::TrafficMessages", "GetSupportedMessageFieldTypes"));
    EXPECT_EQ(1u, control::callCount("adas::AdasTraffic", "SubscribeTrafficUpdate"));
    // The sign-in for the vehicle's signal runs on the CAN service's agent, which here is the main
    // agent. It is therefore waited for and read there.
    EXPECT_TRUE(waitOnMain([this] { return m_can.copData6SignIns == 1; }));
    onMain([this] { m_adas->stop(0); });
    EXPECT_EQ(7, m_adas->operationState());
    EXPECT_EQ(1u, control::callCount("adas::AdasBranch", "UnsubscribeCurrentBranches"));
    EXPECT_EQ(1u, control::callCount("adas::AdasTraffic", "UnsubscribeTrafficUpdate"));
    // Stopped, VicsOnHorizon fails at once.
    EXPECT_EQ(2, (call<VicsOnHorizon::ClientRegisterRecord>(&VicsOnHorizon::ClientRegister)->m_Status));
}

// Same start-up with both ADAS switches off. The switches are written in two forms, false and 0,
// and both have to count as off.
class AdasSwitchedOffTest : public AdasControllerTest {
protected:
    std::string configuration() const override { return "[IVI_REG_ENABLE]\nadas=false\nadas_traffic=0\n"; }
};

TEST_F(AdasSwitchedOffTest, TheHorizonAndTileUpdatesAreNotSubscribed) {
    EXPECT_EQ(0u, control::callCount("adas::AdasBranch", "SubscribeCurrentPositionReference"));
    EXPECT_EQ(0u, control::callCount("adas::AdasBranch", "SubscribeCurrentBranches"));
    EXPECT_EQ(0u, control::callCount("adas::AdasTraffic", "SubscribeTrafficUpdate"));
    // The field types are asked for even with both switches off. The start-up of the fixture
    // relies on it, since it waits for tiFieldsSupported() in this case too.
    EXPECT_EQ(1u, control::callCount("traffic::TrafficMessages", "GetSupportedMessageFieldTypes"));
}

// Checks the static calculation alone, so it needs neither agent nor engine. The expected
// distances follow (offset - position + 500) / 10, cut to a whole number, for offsets less than
// 500 behind and less than 1000 ahead. With the vehicle at 1000, offset 1999.9 gives 1499.9 / 10,
// so 149. Outside the window the distance is 255 and the direction 0.
TEST(AdasSelfPositioning, TheFirstRoadBranchNearTheVehicleIsCorrectedFor) {
    struct Case {
        std::vector<Branch> branches;
        double position;
        int distance, direction, flag;
    };
    // A branch is written as kind, offset, two side marks and link. Kind 0 is the road branch
    // counted here. The first mark alone gives direction 1, the second alone 2, and both or
    // neither 0.
    const Branch road{0, 1000.0, 1, 0, 1};
    // The two ends of the window are excluded: offset 2000.0 is exactly 1000 ahead and offset
    // 500.0 exactly 500 behind, and both give 255. Offset 505.0 leaves 5 / 10, which is cut to 0
    // and still a valid distance. The flag tells whether a second branch of kind 0 follows, with
    // no limit on its distance.
    const Case cases[] = {
        {{road}, 1000.0, 50, 1, 0},                       // at the vehicle
        {{{0, 1999.9, 0, 1, 1}}, 1000.0, 149, 2, 0},      // the last step ahead
        {{{0, 2000.0, 0, 1, 1}}, 1000.0, 255, 0, 0},      // beyond the window
        {{{0, 500.0, 0, 1, 1}}, 1000.0, 255, 0, 0},       // too far behind
        {{{0, 505.0, 0, 0, 1}}, 1000.0, 0, 0, 0},         // just inside, no side
        {{{0, 1100.0, 1, 1, 1}}, 1000.0, 60, 0, 0},       // both sides
        {{road, {0, 9000.0, 0, 1, 2}}, 1000.0, 50, 1, 1}, // a second branch, however far
        {{{10, 1010.0, 1, 0, 3}, {0, 1200.0, 0, 1, 4}}, 1000.0, 70, 2, 0},  // toll gates don't count
        {{{10, 1010.0, 1, 0, 3}}, 1000.0, 255, 0, 0},
    };
    for (const Case& c : cases) {
        // Failures print the first branch's offset, which identifies the case; every list in the
        // table has at least one branch, so front() is valid.
        const BLAdasController::SelfPositioning s = BLAdasController::selfPositioningOf(c.branches, c.position);
        EXPECT_EQ(c.distance, s.distance) << c.branches.front().m_Offset;
        EXPECT_EQ(c.direction, s.direction) << c.branches.front().m_Offset;
        EXPECT_EQ(c.flag, s.flag) << c.branches.front().m_Offset;
    }
}

// A correction that could not be sent (no CAN service yet) is not taken as sent: the next
// horizon update sends it once the service is there.
TEST(AdasSelfPositioningLater, WaitsForTheCanService) {
    qz::core::Agent main = qztest::startedAgent("BLMainManager");
    qz::core::memory::DefaultModel model;
    adastest::RecordingCan can;
    std::unique_ptr<BLAdasController> adas;
    const std::vector<Branch> ahead{{0, 1200.0, 0, 1, 9}};
    // The controller is given no proxy and is never started; the horizon handlers are called
    // directly. List and position share reference 1, so a correction is due at once.
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        adas.reset(new BLAdasController(qz::core::ResourcesBinder(&model, main), nullptr, nullptr,
                                        nullptr, nullptr));
        adas->onCurrentBranches(1, ahead);
        adas->onCurrentPositionReference(1, 1000.0);
    }));
    // The correction due was distance 70, from 200 ahead. A stored distance of 0 shows that it was
    // not noted as sent.
    EXPECT_EQ(0, adas->lastSelfPositioning().distance);
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        adas->setProxy(qz::comm::DynamicProxy<ExtCanMsgService>(qz::comm::LocalProxy<ExtCanMsgService>(
            main, qz::core::AutoPtr<ExtCanMsgService>(&can, nullptr))));
    }));
    // The very same position again. Since repeated values are otherwise held back, a message can
    // come only if the first attempt was not remembered.
    ASSERT_TRUE(qztest::runOnAgent(main, [&] { adas->onCurrentPositionReference(1, 1000.0); }));
    qztest::settle(main);
    EXPECT_EQ(Lines{"NaviMethSelfPositioningCorrection 70 2 0"}, can.takeLines());
    // The controller is destroyed on its agent, and what that queues is finished, before the agent
    // is stopped and joined. The CAN object is declared earlier, so it is still there meanwhile.
    ASSERT_TRUE(qztest::runOnAgent(main, [&] { adas.reset(); }));
    qztest::settle(main);
    main.getImplementation()->stop();
    main.getImplementation()->join();
}

// Follows one horizon through the controller. The branch at 1200 is 200 ahead of 1000, which the
// speed assistance sends as 200 / 10 = 20 and the correction as 700 / 10 = 70. A position counts
// only with the reference of the list held.
TEST_F(AdasControllerTest, MatchingReferencesSendTheCorrectionOncePerChange) {
    branches(4, {{0, 1200.0, 0, 1, 9}});
    position(3, 1000.0);  // another reference: nothing
    EXPECT_EQ(Lines(), sent());
    position(4, 1000.0);
    // The speed assistance hears the same horizon.
    EXPECT_EQ((Lines{"NaviMethDistDivergence 20", "NaviMethSelfPositioningCorrection 70 2 0"}), sent());
    position(4, 1000.0);  // unchanged
    EXPECT_EQ(Lines(), sent());
    // A new list with the same reference goes with the last position, to the correction only.
    branches(4, {{0, 1100.0, 1, 0, 9}, {0, 1300.0, 0, 1, 10}});
    EXPECT_EQ(Lines{"NaviMethSelfPositioningCorrection 60 1 1"}, sent());
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_DEBUG,
                          "<- sendSelfPositioning: BranchDirection: 1, BranchDistance: 60, BranchFlag: 1"));
}

// A branch list is traced line by line: the count, then each branch's index and link.
TEST_F(AdasControllerTest, ABranchListIsTracedLineByLine) {
    branches(5, {{0, 1100.0, 1, 0, 9}, {0, 1300.0, 0, 1, 10}});
    qztest::settle(m_main);
    std::vector<std::string> trace;
    bool in = false;
    for (const std::string& text : m_log.texts(qz::base::log::LEVEL_DEBUG)) {
        // Collecting starts at the header with this test's own reference and ends after six lines:
        // header, count, and two for each of the two branches. The lines must be adjacent, as a
        // foreign debug line between them would be collected too.
        if (text == "<- PL onCurrentBranches, reference: 5") in = true;
        if (in) trace.push_back(text);
        if (trace.size() == 6) break;
    }
    EXPECT_EQ((std::vector<std::string>{"<- PL onCurrentBranches, reference: 5", "BranchList (num=2):",
                                        " Branch[0] : ", "linkID: 9", " Branch[1] : ", "linkID: 10"}),
              trace);
}

TEST_F(AdasControllerTest, TheVehiclesBranchFlagGoesToTheEngine) {
    struct Case {
        std::uint8_t flag;
        const char* direction;
    };
    // Flags 1 and 2 are passed on as they are, and 0 and 3 both become direction 0. The last case
    // repeats the direction of the one before and must still produce a call of its own.
    const Case cases[] = {{1, "1"}, {2, "2"}, {0, "0"}, {3, "0"}};
    std::size_t count = 0;
    for (const Case& c : cases) {
        onMain([&] { m_can.pushBranchFlag(c.flag); });
        // The calls add up over the cases, so each case waits for the next number. Waiting for the
        // first call every time would be satisfied by an old one.
        ASSERT_TRUE(control::waitForCall("pos::PosInput", "LaneChange", ++count, std::chrono::seconds(5)));
        // Only the first three arguments are compared; the call may carry more.
        const auto calls = control::calls("pos::PosInput");
        EXPECT_EQ((std::vector<std::string>{"1", c.direction, "0"}),
                  std::vector<std::string>(calls.back().arguments.begin(), calls.back().arguments.begin() + 3));
    }
}

// Walks one client through its life in the engine: register, set a scope, ask for traffic,
// unregister. Later steps use the id given by the first, so a failed registration ends the test.
TEST_F(AdasControllerTest, VicsOnHorizonIsAnsweredFromTheEngine) {
    auto registered = call<VicsOnHorizon::ClientRegisterRecord>(&VicsOnHorizon::ClientRegister);
    ASSERT_EQ(1, registered->m_Status);
    const std::uint32_t id = registered->m_Result.clientId;
    EXPECT_EQ(1u, id);
    auto scope = call<VicsOnHorizon::SetUpdateScopeRecord>(
        &VicsOnHorizon::SetUpdateScope, [id](VicsOnHorizon::SetUpdateScopeRecord& r) {
            r.m_Argument.clientId = id;
            r.m_Argument.firstIds = {1, 2};
        });
    EXPECT_EQ(1, scope->m_Status);
    // The engine does not know the client: error value 1 for its code 0.
    auto unknown = call<VicsOnHorizon::SetUpdateScopeRecord>(
        &VicsOnHorizon::SetUpdateScope, [](VicsOnHorizon::SetUpdateScopeRecord& r) { r.m_Argument.clientId = 99; });
    EXPECT_EQ(2, unknown->m_Status);
    EXPECT_EQ(1, static_cast<int>(unknown->m_Error.error));
    auto links = call<VicsOnHorizon::GetLinkTrafficRecord>(
        &VicsOnHorizon::GetLinkTraffic, [](VicsOnHorizon::GetLinkTrafficRecord& r) { r.m_Argument.linkIds = {7, 8}; });
    ASSERT_EQ(1, links->m_Status);
    // The size is asserted before indexing. One entry is expected for each link asked for, in the
    // order of the request, so 8 is the second.
    ASSERT_EQ(2u, links->m_Result.linkMessages.size());
    EXPECT_EQ(8u, links->m_Result.linkMessages[1].linkId);
    EXPECT_EQ(1, (call<VicsOnHorizon::ClientUnregisterRecord>(
                      &VicsOnHorizon::ClientUnregister,
                      [id](VicsOnHorizon::ClientUnregisterRecord& r) { r.m_Argument.clientId = id; })
                      ->m_Status));
    // The same id once more: the engine has dropped the client, so this request must end in an
    // error.
    EXPECT_EQ(2, (call<VicsOnHorizon::ClientUnregisterRecord>(
                      &VicsOnHorizon::ClientUnregister,
                      [id](VicsOnHorizon::ClientUnregisterRecord& r) { r.m_Argument.clientId = id; })
                      ->m_Status));
}

TEST_F(AdasControllerTest, TrafficInformationOfOneMessage) {
    using Message = pellium::traffic::Message;
    Message message;
    message.id = 42;
    // The length belongs to the message as a whole and is expected in the information made from
    // it.
    message.fields[BLAdasController::FIELD_TRAFFIC_LENGTH] = std::uint32_t(350);
    // Kinds and values pair up by position. 128 becomes kind 2 with 0x1234 and 129 becomes kind 3
    // with 0xABCD, while 5 is skipped along with its 0x99. Dropping the skipped kind before
    // pairing would shift the later values. The fourth value has no kind and is ignored.
    message.fields[BLAdasController::FIELD_EVENT_KINDS] = std::vector<std::uint32_t>{128, 5, 129};
    message.fields[BLAdasController::FIELD_EVENT_VALUES] =
        std::vector<std::uint32_t>{0x1234, 0x99, 0xABCD, 0x77};  // longer than the kinds
    // A field the answer has no use for. It must not fail the request, only draw the warning
    // checked at the end.
    message.fields[pellium::traffic::FIELD_TEXTS] = std::vector<std::string>{"x"};
    struct Case {
        std::vector<Message> reply;
        int status;
        std::size_t information;
    };
    Message other = message;
    other.id = 41;
    Message noKinds = message;
    noKinds.fields.erase(BLAdasController::FIELD_EVENT_KINDS);
    // Only a reply of exactly one message, with the id asked for and with event kinds, is a
    // result. No message, two messages, another id or missing kinds each end in status 2 with no
    // information.
    const Case cases[] = {{{message}, 1, 2}, {{}, 2, 0}, {{message, message}, 2, 0},
                          {{other}, 2, 0},   {{noKinds}, 2, 0}};
    for (const Case& c : cases) {
        // Copied because the scripted reply runs later, when the controller asks the engine.
        const std::vector<Message> reply = c.reply;
        control::scriptReply<pellium::traffic::TrafficMessages>(
            "getMessages", [reply](pellium::traffic::TrafficMessages::IListener& l, pellium::Ticket t) {
                // Another client's answer first: left alone.
                int foreign = 0;
                // The address of a local variable serves as a ticket the controller never handed
                // out. Taking this answer would mean matching replies by arrival instead of by
                // ticket.
                l.onGetMessages(&foreign, reply);
                l.onGetMessages(t, reply);
            });
        auto answered = call<VicsOnHorizon::GetTrafficInformationRecord>(
            &VicsOnHorizon::GetTrafficInformation,
            [](VicsOnHorizon::GetTrafficInformationRecord& r) { r.m_Argument.messageId = 42; });
        ASSERT_EQ(c.status, answered->m_Status) << c.reply.size();
        ASSERT_EQ(c.information, answered->m_Result.information.size());
        if (c.status != 1) continue;
        EXPECT_EQ(42u, answered->m_Result.messageId);
        const auto& first = answered->m_Result.information[0];
        EXPECT_EQ(2u, first.kind);
        EXPECT_EQ(350u, first.length);
        // The value is split into bytes: 0x1234 gives 0x12 as the high code and 0x34 as the low
        // one.
        EXPECT_EQ(0x12u, first.codeHigh);
        EXPECT_EQ(0x34u, first.codeLow);
        EXPECT_EQ(3u, answered->m_Result.information[1].kind);
        EXPECT_EQ(0xCDu, answered->m_Result.information[1].codeLow);
    }
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_WARN, "Received unknown TrafficMessageFieldType: 52"));
}

// A later list of supported fields replaces the one from the start-up, so support can also be
// withdrawn while the controller runs.
TEST_F(AdasControllerTest, GetTrafficInformationNeedsTheFieldsTheEngineSupports) {
    ASSERT_TRUE(control::notify<pellium::traffic::TrafficMessages>(
        [](pellium::traffic::TrafficMessages::IListener& l) {
            // The list comes with a null ticket, so it belongs to no call of the controller. It
            // lacks 63, and one missing field is enough to refuse the request.
            l.onGetSupportedMessageFieldTypes(nullptr, {62, 53});
        }));
    ASSERT_TRUE(waitOnMain([this] { return !m_adas->tiFieldsSupported(); }));
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_ERROR, "At least one TI field not supported: 63"));
    EXPECT_EQ(2, (call<VicsOnHorizon::GetTrafficInformationRecord>(&VicsOnHorizon::GetTrafficInformation)->m_Status));
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_ERROR, "Some TI fields not supported by Pellium::Traffic but needed"));
}

// Two subscribers share one attribute and must both hear a change, while the error attribute stays
// untouched by it.
TEST_F(AdasControllerTest, TileUpdatesReachEverySubscriber) {
    auto& first = m_tileProbes[0];
    auto& second = m_tileProbes[1];
    auto& errors = m_errorProbe;
    onMain([&] {
        m_adas->signInTrafficUpdate(first.registration());
        m_adas->signInTrafficUpdate(second.registration());
        m_adas->signInErrorInformation(errors.registration());
    });
    // Signing in delivers the current value at once, here the defaults with client 0 and error
    // code 0. That is why one value is there before the engine has sent anything.
    ASSERT_TRUE(waitOnMain([&] { return first.values().size() == 1 && errors.values().size() == 1; }));
    EXPECT_EQ(0u, first.values()[0].clientId);
    EXPECT_EQ(0u, errors.values()[0].errorCode);
    ASSERT_TRUE(control::notify<pellium::adas::AdasTraffic>([](pellium::adas::AdasTraffic::IListener& l) {
        l.onTrafficUpdate(3, {{77, -1, 2}});
    }));
    // The initial value and the update make two. The wait is on the second subscriber; the first
    // is then expected to have both as well.
    ASSERT_TRUE(waitOnMain([&] { return second.values().size() == 2; }));
    ASSERT_EQ(2u, first.values().size());
    EXPECT_EQ(3u, first.values()[1].clientId);
    ASSERT_EQ(1u, first.values()[1].tileChanges.size());
    EXPECT_EQ(77u, first.values()[1].tileChanges[0].tileId);
    // A negative value has to come through with its sign.
    EXPECT_EQ(-1, first.values()[1].tileChanges[0].value1);
    // Still only the initial value: a tile update must not be reported as an error information.
    EXPECT_EQ(1u, errors.values().size());
}

}  // namespace
