// The intelligent speed assistance: the full refresh when the CAN service becomes usable, the
// values guidance, the horizon and the position send when they change, and the codes of the
// road attributes and of the horizon's distances.

#include "adas/IntelligentSpeedAssist.h"

#include "RecordingCan.h"
#include "core/Agent.h"
#include "core/Memory.h"
#include "guidancetest/FakeGuidanceController.h"
#include "qztest/Agents.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using bl::mgr::adas::IntelligentSpeedAssist;
using Branch = IntelligentSpeedAssist::Branch;
using ExtCanMsgService = IntelligentSpeedAssist::ExtCanMsgService;
namespace pos = bl::mgr::pos;
using Lines = std::vector<std::string>;

// Position provider whose answers are plain fields. A test sets the fields and then announces a
// property; changing a field by itself notifies nobody.
class FakePosition : public pos::IBLPositionProvider {
public:
    const pos::TimeZoneInfo& getTimeZoneInfo() const override { return m_zone; }
    void getCurrentSubcountry(std::string& name, std::string& code) const override {
        name.clear();
        code.clear();
    }
    void setSensorMountingAngles(float, float, float) override {}
    std::string getMountingAnglesText() const override { return std::string(); }
    pos::RoadAttributes getRoadAttributes() const override { return road; }
    int32_t getCurrentGnssMode() const override { return gnss; }
    int32_t getCurrentPosMode() const override { return mode; }
    // The tests put the road class into words[0] and the link kind into words[1].
    pos::RoadAttributes road;
    int32_t gnss = 0;
    int32_t mode = 0;

private:
    pos::TimeZoneInfo m_zone;
};

// What a full refresh sends while guidance is off and nothing is known of the horizon or the
// position; 63 stands for no distance. The order counts, because the tests compare whole lists and
// replace single entries by index: 2 is the routing flag and 4 the matching status.
const Lines INITIAL_REFRESH = {
    "NaviMethRD1MatchingPlanRoad 0", "NaviMethRoadLinkType 7 7", "NaviMethRoutingFlag 0 0",
    "NaviMethDistDivergence 63",     "NaviMethMatchingStatus 0",  "NaviMethDistTollgate 63",
    "NaviMethGPSPositionStatus 1",   "NaviMethMatchingResetFlag 0"};

// Fixture with the speed assistance on its own agent. SetUp only constructs it, leaving the proxy
// and the start to each test, since the order of these two is part of what is tested.
class IntelligentSpeedAssistTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_main = qztest::startedAgent("BLMainManager");
        m_proxy = qz::comm::DynamicProxy<ExtCanMsgService>(qz::comm::LocalProxy<ExtCanMsgService>(
            m_main, qz::core::AutoPtr<ExtCanMsgService>(&m_can, nullptr)));
        onMain([this] {
            m_isa.reset(new IntelligentSpeedAssist(qz::core::ResourcesBinder(&m_model, m_main),
                                                   &m_guidance, &m_position));
        });
    }
    // The object is destroyed on the agent that runs it, and the work left over is finished before
    // the agent is stopped and joined.
    void TearDown() override {
        onMain([this] { m_isa.reset(); });
        qztest::settle(m_main);
        m_main.getImplementation()->stop();
        m_main.getImplementation()->join();
    }
    void onMain(const std::function<void()>& f) { ASSERT_TRUE(qztest::runOnAgent(m_main, f)); }
    // What reached the CAN service since the last look.
    Lines sent() {
        qztest::settle(m_main);
        return m_can.takeLines();
    }
    // Brings the assistance to the ready state with the proxy set before the start. It also checks
    // and removes the full refresh, so that the next sent() shows only later changes.
    void ready() {
        onMain([this] {
            m_isa->setProxy(m_proxy);
            m_isa->start();
        });
        EXPECT_EQ(INITIAL_REFRESH, sent());
    }
    // The observers run on the agent, as the assistance expects. The fake's fields must be set
    // before this is called.
    void announce(pos::TPositionPropertyIds id) {
        onMain([&] { m_position.notifyObservers(id); });
    }

    // The assistance holds pointers to the guidance and position fakes, so it is declared last and
    // goes first.
    qztest::LogCapture m_log;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agent m_main;
    adastest::RecordingCan m_can;
    qz::comm::DynamicProxy<ExtCanMsgService> m_proxy;
    guidancetest::FakeGuidanceController m_guidance;
    FakePosition m_position;
    std::unique_ptr<IntelligentSpeedAssist> m_isa;
};

TEST_F(IntelligentSpeedAssistTest, BecomesReadyWithAProxyAndSendsEveryValue) {
    // Started without the service, it waits; an unusable proxy is refused.
    onMain([this] {
        m_isa->start();
        // A default-constructed proxy leads nowhere. It is logged as an error and leaves the state
        // at CONNECTING, so a usable proxy can still follow.
        m_isa->setProxy(qz::comm::DynamicProxy<ExtCanMsgService>());
    });
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_ERROR, " Got invalid proxy"));
    EXPECT_EQ(Lines(), sent());
    EXPECT_EQ(IntelligentSpeedAssist::CONNECTING, m_isa->state());
    onMain([this] { m_isa->setProxy(m_proxy); });
    EXPECT_EQ(INITIAL_REFRESH, sent());
    EXPECT_EQ(IntelligentSpeedAssist::READY, m_isa->state());
    // Each further proxy refreshes again.
    onMain([this] { m_isa->setProxy(m_proxy); });
    EXPECT_EQ(INITIAL_REFRESH, sent());
}

TEST_F(IntelligentSpeedAssistTest, GuidanceSendsTheRoutingFlagOncePerChange) {
    ready();
    onMain([this] { m_guidance.setActive(true); });
    // Guidance reports the same state again. Only the change from inactive to active may produce a
    // line.
    onMain([this] { m_guidance.setActive(true); });
    EXPECT_EQ(Lines{"NaviMethRoutingFlag 1 1"}, sent());
    onMain([this] { m_guidance.setActive(false); });
    EXPECT_EQ(Lines{"NaviMethRoutingFlag 0 0"}, sent());
    // Stopped, it no longer follows guidance; a restart learns where guidance stands.
    onMain([this] {
        m_isa->stop();
        m_guidance.setActive(true);
    });
    EXPECT_EQ(Lines(), sent());
    // The proxy from ready() is still held, so the restart goes straight to a full refresh. The
    // flag reads 1 because guidance became active while the assistance was stopped.
    onMain([this] { m_isa->start(); });
    Lines refresh = INITIAL_REFRESH;
    refresh[2] = "NaviMethRoutingFlag 1 1";
    EXPECT_EQ(refresh, sent());
}

// A failed CAN call is logged with the request's type name run into the answer's word. (Results
// are logged at VERBOSE, which the object's log context does not enable.)
TEST_F(IntelligentSpeedAssistTest, FailedCallsAreLogged) {
    using Record = ExtCanMsgService::NaviMethRoutingFlagRecord;
    const struct {
        int answer;
        const char* text;
    } cases[] = {
        {Record::STATUS_ERROR, "NaviMethRoutingFlagRequesterror"},
        {Record::STATUS_NOT_PROCESSED, "NaviMethRoutingFlagRequestonNotProcessed"},
    };
    // The refresh is answered with results, as the answer is changed only afterwards. It therefore
    // leaves no warning in the log.
    ready();
    bool active = false;
    Lines warnings;
    for (const auto& c : cases) {
        m_can.answer = c.answer;
        // Guidance is switched over in every pass, because a repeated state would send nothing and
        // there would be no call to fail.
        active = !active;
        onMain([&] { m_guidance.setActive(active); });
        EXPECT_EQ(1u, sent().size());
        // The log is never emptied, so the expected warnings add up. Comparing the whole list also
        // shows that no other warning came in between.
        warnings.push_back(c.text);
        // The refresh's results warn of nothing.
        EXPECT_TRUE(qztest::waitOnAgent(m_main, [&] { return m_log.texts(qz::base::log::LEVEL_WARN) == warnings; }))
            << c.text;
    }
}

// A change while the service is not there yet is not lost: the refresh sends it.
TEST_F(IntelligentSpeedAssistTest, ChangesBeforeReadyReachTheFirstRefresh) {
    // Started but without a proxy: both changes are noticed and nothing can be sent yet.
    onMain([this] {
        m_isa->start();
        m_guidance.setActive(true);
        m_position.mode = 2;
    });
    announce(pos::POSITION_PROPERTY_POSITION_MODE);
    EXPECT_EQ(Lines(), sent());
    onMain([this] { m_isa->setProxy(m_proxy); });
    Lines refresh = INITIAL_REFRESH;
    // Position mode 2 gives matching status 1, and active guidance gives the flag pair 1 1. The
    // other entries keep their initial values.
    refresh[2] = "NaviMethRoutingFlag 1 1";
    refresh[4] = "NaviMethMatchingStatus 1";
    EXPECT_EQ(refresh, sent());
}

// The distance is (offset - position) / 10, cut to a whole number, from 0 to 62. Anything behind
// the vehicle, more than 620 ahead or of no use is 63. A toll gate at 255 seen from 100 is 155
// ahead and gives 15.
TEST_F(IntelligentSpeedAssistTest, TheFirstBranchOfTheHorizonGivesTheDistances) {
    ready();
    struct Case {
        std::vector<Branch> branches;
        double position;
        Lines sent;
    };
    const Branch roadAt100{0, 100.0, 1, 0, 1};
    // The cases build on each other: each expects only what differs from the state left by the one
    // before. The branch behind the vehicle gives 63, which was already sent, so its list is
    // empty. Reordering the rows changes the expected lines.
    const Case cases[] = {
        {{}, 0.0, {}},                                                  // nothing changes
        {{roadAt100}, 100.0, {"NaviMethDistDivergence 0"}},             // at the vehicle
        {{{0, 720.0, 0, 1, 2}}, 100.0, {"NaviMethDistDivergence 62"}},  // 620 ahead: the last step
        {{{0, 720.5, 1, 1, 2}}, 100.0, {"NaviMethDistDivergence 63"}},  // beyond the window
        {{roadAt100}, 100.5, {}},                                       // behind the vehicle: 63
        {{{0, 300.0, 0, 0, 3}}, 100.0, {}},                             // no side to leave to
        // A toll gate first: its distance, and none to a divergence behind it.
        {{{10, 255.0, 0, 0, 4}, roadAt100}, 100.0, {"NaviMethDistTollgate 15"}},
        // Both change: the divergence first.
        {{{0, 350.0, 1, 0, 5}}, 100.0, {"NaviMethDistDivergence 25", "NaviMethDistTollgate 63"}},
        {{{7, 150.0, 1, 0, 6}}, 100.0, {"NaviMethDistDivergence 63"}},  // another kind
    };
    for (const Case& c : cases) {
        onMain([&] { m_isa->updateHorizon(c.branches, c.position); });
        EXPECT_EQ(c.sent, sent()) << "offset " << (c.branches.empty() ? 0 : c.branches[0].m_Offset);
    }
}

TEST_F(IntelligentSpeedAssistTest, PositionPropertiesGiveTheirCodes) {
    ready();
    struct Case {
        pos::TPositionPropertyIds id;
        std::uint32_t roadClass, linkKind;
        std::int32_t gnss, mode;
        Lines sent;
    };
    // These rows also depend on the previous ones. Mode 2 alone gives matching status 1; GNSS
    // modes 2 and 3 give status 0, the others tried give 1. Road classes 1 and 7 become 0 and 6,
    // while 0 and 8 become 7. The row 0/4 thus gives 7 7 again and sends nothing.
    const Case cases[] = {
        {pos::POSITION_PROPERTY_POSITION_MODE, 0, 0, 0, 1, {}},
        {pos::POSITION_PROPERTY_POSITION_MODE, 0, 0, 0, 2, {"NaviMethMatchingStatus 1"}},
        {pos::POSITION_PROPERTY_POSITION_MODE, 0, 0, 0, 3, {"NaviMethMatchingStatus 0"}},
        {pos::POSITION_PROPERTY_GNSS_MODE, 0, 0, 1, 0, {}},
        {pos::POSITION_PROPERTY_GNSS_MODE, 0, 0, 2, 0, {"NaviMethGPSPositionStatus 0"}},
        {pos::POSITION_PROPERTY_GNSS_MODE, 0, 0, 3, 0, {}},
        {pos::POSITION_PROPERTY_GNSS_MODE, 0, 0, 4, 0, {"NaviMethGPSPositionStatus 1"}},
        {pos::POSITION_PROPERTY_ROAD_ATTRIBUTES, 1, 1, 0, 0, {"NaviMethRoadLinkType 0 3"}},
        {pos::POSITION_PROPERTY_ROAD_ATTRIBUTES, 7, 15, 0, 0, {"NaviMethRoadLinkType 6 1"}},
        // Only the link changes: both codes go.
        {pos::POSITION_PROPERTY_ROAD_ATTRIBUTES, 7, 11, 0, 0, {"NaviMethRoadLinkType 6 4"}},
        {pos::POSITION_PROPERTY_ROAD_ATTRIBUTES, 8, 16, 0, 0, {"NaviMethRoadLinkType 7 7"}},
        {pos::POSITION_PROPERTY_ROAD_ATTRIBUTES, 0, 4, 0, 0, {}},
        {pos::POSITION_PROPERTY_CURRENT_POSITION, 3, 3, 2, 2, {}},  // not observed
    };
    for (const Case& c : cases) {
        // All four fields are set for every row, but only the announced property may be read. The
        // last row shows it: every field changes, yet the announced id sends nothing.
        onMain([&] {
            m_position.road.words[0] = c.roadClass;
            m_position.road.words[1] = c.linkKind;
            m_position.gnss = c.gnss;
            m_position.mode = c.mode;
        });
        announce(c.id);
        EXPECT_EQ(c.sent, sent()) << "property " << c.id << " " << c.roadClass << "/" << c.linkKind;
    }
}

// One entry for each link kind from 0 to 16, with the kind as index: kind 11 gives 4 and kind 15
// gives 1. Kinds without a code of their own give 7.
TEST(IntelligentSpeedAssistCodes, LinkTypesFollowTheTable) {
    const std::uint8_t expected[17] = {0, 3, 6, 0, 7, 0, 2, 7, 7, 7, 6, 4, 7, 7, 7, 1, 7};
    for (std::uint32_t kind = 0; kind < 17; ++kind) {
        pos::RoadAttributes attributes;
        attributes.words[1] = kind;
        EXPECT_EQ(expected[kind], IntelligentSpeedAssist::linkTypeOf(attributes)) << kind;
    }
}

}  // namespace
