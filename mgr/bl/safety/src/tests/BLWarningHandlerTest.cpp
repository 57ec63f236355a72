// The engine warning handler against the stand-in engine, on an agent as the main manager runs
// it: which types it registers when, the life of a camera warning from "coming" to its end
// (data, position, icon, CameraTypeAndSpeed, announcement), railway crossings with guidance,
// the demo drive's end, and answers meant for other clients.

#include "safety/BLWarningHandler.h"

#include "guidancetest/FakeGuidanceController.h"

#include "FakePosition.h"
#include "FakeTts.h"
#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/testing/StandInEngineTest.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Agents.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::safety::BLWarningHandler;
using CameraType = navigation::SafetyExtensionTypes::TrafficCameraType;
using WarningListener = pellium::warning::Warning::IListener;
using RoadbookListener = pellium::roadbook::Roadbook::IListener;

// vehicleAt and scriptWarning both use this route and UID, so the handler can match the car's
// position to a warning. If either differed, currentDistance would give 0.
const std::uint8_t ROUTE = 1;
const std::uint32_t UID = 7;


// One entry per sink call, shows and removals in a single list, so an index in m_icons also fixes
// the order of the calls. A removal carries only its id and leaves type at 0.
struct Icon {
    bool shown;
    std::uint64_t id;
    std::uint32_t type;
};

// Runs the handler on the main agent against scripted engine replies. A test scripts the answers,
// announces a warning, waits for a visible effect with waitOnMain, and then inspects the handler
// inside onMain, so its state is read on the thread that changes it.
class WarningHandlerTest : public bltest::StandInEngineTest {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        // Loaded before the handler is built. The camera test expects this 70 back as the icon
        // type, while the railway icon, which has no entry here, is expected to be 67.
        qz::base::config::Configuration::loadString("[IVI]\nsafety_warning_traffic_camera_icon_type=70\n");
        m_client = qz_sdk_createPelliumClient();
        const char* arguments[] = {"qz_pellium_client"};
        m_client->start(1, arguments);
        control::setAvailability<pellium::warning::Warning>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::roadbook::Roadbook>(control::Availability::AVAILABLE);
        // A fatal assertion inside a helper leaves just that helper. The wrapper makes SetUp
        // return too, before a handler is built; TearDown therefore has to cope with a null
        // m_handler.
        ASSERT_NO_FATAL_FAILURE(startEngine());
        onMain([this] {
            const qz::core::ResourcesBinder binder(&m_model, m_main);
            m_handler.reset(new BLWarningHandler(
                binder, &m_factory, &m_tts,
                [this](const BLWarningHandler::CameraStatus& s) { m_pushed.push_back(s); },
                // The spoken speed is the position controller's, not this one.
                [] { return 10.0F; }));
            // Deliberately unlike the 10.0F of the callback above: the announcement must say 48,
            // the rounded 47.6, which shows which source was read.
            m_position.status.m_Speed = 47.6F;
            m_handler->setGuidanceController(&m_guidance);
            m_handler->setPositionController(&m_position);
            BLWarningHandler::IconSink sink;
            sink.show = [this](double, double, std::uint64_t id, std::uint32_t type) {
                m_icons.push_back({true, id, type});
            };
            sink.remove = [this](std::uint64_t id) { m_icons.push_back({false, id, 0}); };
            m_handler->setIconSink(sink);
            m_handler->start();
            m_handler->updateWarningsRegistration();
        });
        // Registration completes asynchronously. Without this wait a test could announce a camera
        // warning while type 6 is still unregistered, and warnings of unregistered types are
        // ignored.
        ASSERT_TRUE(waitOnMain([this] { return m_handler->registrations().count(6) == 1; }));
    }

    void TearDown() override {
        // The order matters: the handler is stopped on its own agent while that still runs, then
        // the agents end, and only then is the handler destroyed, so no agent task can reach a
        // deleted object. The demo drive test has already stopped it, so stop() must tolerate a
        // second call.
        if (m_handler) onMain([this] { m_handler->stop(); });
        m_agents.stop();
        m_handler.reset();
        releaseEngine();
    }

    // Each Register call is recorded as one text that begins with the warning type, such as
    // "6:500:0:0:1". The calls stay in order, so comparing the vector checks their sequence as
    // well as their number.
    std::vector<std::string> registerArguments() {
        std::vector<std::string> out;
        for (const auto& call : control::calls("warning::Warning"))
            if (call.operation == "Register") out.push_back(call.arguments.front());
        return out;
    }

    // The position counts down towards the warning: a car at 32345 cm and a warning at 2345 cm are
    // 30000 cm, or 300 m, apart. Tests that never call this leave the handler without a position
    // and get a distance of 0.
    void vehicleAt(std::uint32_t positionCm) {
        pellium::roadbook::VehiclePosition p;
        p.m_RouteHandle = ROUTE;
        p.uid.m_Uid = UID;
        p.carPositionCm = positionCm;
        ASSERT_TRUE(control::notify<pellium::roadbook::Roadbook>(
            [p](RoadbookListener& l) { l.onVehiclePositionInformation({p}); }));
    }

    // The engine's answers for one warning: its data and then its position.
    void scriptWarning(std::uint64_t id, std::int32_t type, std::uint32_t cameraType, float limit,
                       std::uint32_t distanceCm) {
        // Must run before active(), because the handler asks for these data when the warning
        // comes. The id is fixed in the reply, so a test with two warnings waits for the first to
        // be shown before it scripts the second.
        pellium::warning::WarningData data;
        data.m_WarningId = id;
        data.m_WarningType = type;
        data.m_RouteHandle = ROUTE;
        data.m_Uid = UID;
        data.m_Distance = distanceCm;
        pellium::warning::WarningEvent event;
        event.m_Camera.m_SpeedLimit = limit;
        event.m_Camera.m_CameraType = cameraType;
        // A railway crossing gets no event, so its cameraType and limit arguments have no effect
        // and callers pass zeros.
        if (type == 6) data.m_Events.push_back(event);
        control::scriptReply<pellium::warning::Warning>(
            "GetWarningData",
            [data](WarningListener& l, pellium::Ticket t) { l.onGetWarningData(t, data); });
        control::scriptReply<pellium::roadbook::Roadbook>(
            "GetGeoPosition", [distanceCm](RoadbookListener& l, pellium::Ticket t) {
                // The ticket of the request is handed back, which is how the handler tells its own
                // answers from those meant for other clients. The latitude 48.1 is the text the
                // log check searches for.
                l.onGetGeoPosition(t, ROUTE, {UID, 0}, {{distanceCm, 48.1, 11.5}});
            });
    }

    // Status 1 announces a warning as coming and 3 reports its end; these are the two values the
    // tests send.
    void active(std::int32_t type, std::uint64_t id, std::int32_t status) {
        pellium::warning::ActiveWarning w;
        w.m_WarningType = type;
        w.m_WarningId = id;
        w.m_Status = status;
        ASSERT_TRUE(control::notify<pellium::warning::Warning>(
            [w](WarningListener& l) { l.onActiveWarnings({w}); }));
    }

    // Goes through the client registered with the fake controller, on the agent, as the handler
    // changes its registrations in this callback.
    void setGuidance(bool on) {
        onMain([&] { m_guidance.client()->guidanceStateChanged(on); });
    }

    // The handler keeps pointers to the members above it. Declared last, it is destroyed first,
    // even if TearDown did not get to release it.
    qz::core::memory::DefaultModel m_model;
    CInterfaceFactory m_factory;
    safetytest::FakeTts m_tts;
    guidancetest::FakeGuidanceController m_guidance;
    safetytest::FakePosition m_position;
    // Written and read on the agent only.
    std::vector<BLWarningHandler::CameraStatus> m_pushed;
    std::vector<Icon> m_icons;
    std::unique_ptr<BLWarningHandler> m_handler;
};

// The result is car position minus warning position, in whole metres: 12345 - 2345 = 10000 cm
// gives 100, and 150000 cm would be 1500 but is capped at 999. An empty list, another UID or
// another route gives 0. When two positions match, the second decides: 7345 - 2345 = 5000 cm gives
// 50.
TEST(WarningHandlerFunctions, CurrentDistanceIsMetresAheadOnTheSameRouteCappedAt999) {
    using VP = pellium::roadbook::VehiclePosition;
    auto at = [](std::uint8_t route, std::uint32_t uid, std::uint32_t cm) {
        VP p;
        p.m_RouteHandle = route;
        p.uid.m_Uid = uid;
        p.carPositionCm = cm;
        return p;
    };
    struct Case {
        std::vector<VP> positions;
        std::uint32_t warningCm;
        std::uint32_t metres;
    } cases[] = {
        {{at(ROUTE, UID, 12345)}, 2345, 100},
        {{at(ROUTE, UID, 152345)}, 2345, 999},
        {{}, 2345, 0},
        {{at(ROUTE, UID + 1, 12345)}, 2345, 0},
        {{at(ROUTE + 1, UID, 12345)}, 2345, 0},
        {{at(ROUTE, UID, 12345), at(ROUTE, UID, 7345)}, 2345, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.metres, BLWarningHandler::currentDistance(c.positions, ROUTE, UID, c.warningCm))
            << c.positions.size() << " positions, warning at " << c.warningCm;
    }
}

// The value 4 lies in a gap between named types, so the names cannot be looked up as one unbroken
// range; zero and negative values must also fall back to decimal text.
TEST(WarningHandlerFunctions, WarningTypesArePrintedByTheirNamesAndOthersAsNumbers) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "RAILWAY"}, {2, "SCHOOLZONE"},      {3, "AVOIDAREA"},      {5, "LANEMERGE"},
        {6, "TRAFFICCAMERA"}, {15, "TUNNEL"}, {19, "BORDER_PROVINCE"}, {4, "4"},
        {0, "0"},       {-1, "-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(BLWarningHandler::typeName(c.first), c.second) << c.first;
}

// The limit arrives in metres per second and is reported in km/h: 13.9 * 3.6 = 50.04, so 50. A
// pure red light camera and an unknown type report 0 even though the record holds a limit.
TEST(WarningHandlerFunctions, CameraTypeAndSpeedFollowsTheCameraType) {
    struct Case {
        std::uint32_t cameraType;
        float limit;
        CameraType type;
        std::uint32_t kmh;
    } cases[] = {
        {1, 13.9F, CameraType::CAMERA_FIXED_SPEED, 50},
        {7, 13.9F, CameraType::CAMERA_FIXED_SPEED_AND_RED_LIGHT, 50},
        {3, 13.9F, CameraType::CAMERA_RED_LIGHT, 0},
        {9, 13.9F, CameraType::CAMERA_UMKNOWN, 0},
    };
    for (const Case& c : cases) {
        BLWarningHandler::WarningRecord record;
        record.cameraType = c.cameraType;
        record.speedLimit = c.limit;
        const auto status = BLWarningHandler::cameraStatusOf(&record);
        EXPECT_EQ(c.type, status.m_cameraType) << c.cameraType;
        EXPECT_EQ(c.kmh, status.m_limitedSpeed) << c.cameraType;
    }
    // No record stands for no camera. The same pair, unknown type and speed 0, is what gets pushed
    // when a camera warning ends.
    const auto none = BLWarningHandler::cameraStatusOf(nullptr);
    EXPECT_EQ(CameraType::CAMERA_UMKNOWN, none.m_cameraType);
    EXPECT_EQ(0u, none.m_limitedSpeed);
}

TEST_F(WarningHandlerTest, CamerasAlwaysAndRailwayCrossingsOnlyWhileGuidanceIsRegistered) {
    EXPECT_EQ((std::vector<std::string>{"6:500:0:0:1"}), registerArguments());
    // At start the road book of route 0's warning elements is subscribed, without a ticket.
    std::vector<std::vector<std::string>> subscribes;
    for (const auto& call : control::calls("roadbook::Roadbook"))
        if (call.operation == "Subscribe") subscribes.push_back(call.arguments);
    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  {"0", "3", "1", "-1", "-1", control::pointerText(nullptr)}}),
              subscribes);
    setGuidance(true);
    // The crossing below may be announced only once type 1 is registered; before that the handler
    // would drop it.
    ASSERT_TRUE(waitOnMain([this] { return m_handler->registrations().count(1) == 1; }));
    EXPECT_EQ((std::vector<std::string>{"6:500:0:0:1", "1:1000:0:0:1"}), registerArguments());
    // A railway crossing comes and is shown.
    scriptWarning(21, 1, 0, 0.0F, 5000);
    active(1, 21, 1);
    ASSERT_TRUE(waitOnMain([this] { return m_icons.size() == 1; }));
    setGuidance(false);
    // Checked without polling: registration, warning list and icon must already be gone when the
    // change of guidance state has been handled, with no further event from the engine.
    onMain([&] {
        EXPECT_EQ(0u, m_handler->registrations().count(1));
        EXPECT_EQ(1u, m_handler->registrations().count(6));
        EXPECT_TRUE(m_handler->railwayWarnings().empty());
        ASSERT_EQ(2u, m_icons.size());
        EXPECT_FALSE(m_icons[1].shown);
        EXPECT_EQ(m_icons[0].id, m_icons[1].id);
    });
    EXPECT_EQ(1u, control::callCount("warning::Warning", "Unregister"));
    // A railway crossing is announced as it comes, with its text alone.
    const auto requests = m_tts.requests();
    // Still a single request after guidance has ended, so withdrawing the crossing is not spoken.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("warnings", requests[0].scriptName);
    EXPECT_EQ(1u, requests[0].arguments.size());
    EXPECT_EQ("railroad_crossing", std::get<std::string>(requests[0].arguments.at("Function")));
}

TEST_F(WarningHandlerTest, ACameraWarningIsFetchedShownPushedSpokenAndRemovedAtItsEnd) {
    qztest::LogCapture log;
    // Sent before the warning so that a position is known when the distance is worked out for the
    // record and the announcement.
    vehicleAt(32345);
    scriptWarning(42, 6, 1, 13.9F, 2345);
    active(6, 42, 1);
    // A second "coming" of the same camera changes nothing.
    active(6, 42, 1);
    ASSERT_TRUE(waitOnMain([this] { return m_pushed.size() == 1; }));
    // The repeated "coming" must not cause a second fetch, or the camera would be listed, shown
    // and spoken twice.
    EXPECT_EQ(1u, control::callCount("warning::Warning", "GetWarningData"));
    onMain([&] {
        ASSERT_EQ(1u, m_handler->cameraWarnings().size());
        const auto& record = m_handler->cameraWarnings().front();
        EXPECT_EQ(300u, record.currentDistance);
        EXPECT_DOUBLE_EQ(48.1, record.latitude);
        EXPECT_EQ(CameraType::CAMERA_FIXED_SPEED, m_pushed[0].m_cameraType);
        EXPECT_EQ(50u, m_pushed[0].m_limitedSpeed);
        ASSERT_EQ(1u, m_icons.size());
        EXPECT_TRUE(m_icons[0].shown);
        EXPECT_EQ(70u, m_icons[0].type);
        // The top 16 bits of an icon id tell the kind of warning and the lower 48 hold a running
        // number, so the mask isolates the kind.
        EXPECT_EQ(BLWarningHandler::CAMERA_ICON_BASE, m_icons[0].id & (0xFFFFULL << 48));
        EXPECT_EQ(record.iconId, m_icons[0].id);
    });
    // The camera's place is where the car is about to be: logged by kind only.
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG,
                        "RoadBook::onGetGeoPosition, TRAFFIC_CAMERA warningId: 42(lat:<coordinate>,lon<coordinate>,"
                        "distance:2345)"));
    // Searches every captured line, not just the one above, so a coordinate written by any other
    // log statement also fails the test.
    for (const auto& line : log.lines()) EXPECT_EQ(std::string::npos, line.m_Text.find("48.1")) << line.m_Text;
    // Read on the test thread without onMain, which is fine here because FakeTts locks its list
    // and returns a copy. The copy must stay alive as long as the reference taken from it below.
    auto requests = m_tts.requests();
    ASSERT_EQ(1u, requests.size());
    const auto& arguments = requests[0].arguments;
    EXPECT_EQ("saftye_camera", std::get<std::string>(arguments.at("Function")));
    EXPECT_EQ(300, std::get<std::int32_t>(arguments.at("current_distance")));
    EXPECT_EQ(48, std::get<std::int32_t>(arguments.at("current_speed")));
    EXPECT_EQ(50, std::get<std::int32_t>(arguments.at("limited_speed")));
    // A camera without a red light leaves the key out altogether instead of sending 0.
    EXPECT_EQ(0u, arguments.count("red_light"));

    active(6, 42, 3);
    ASSERT_TRUE(waitOnMain([this] { return m_pushed.size() == 2; }));
    onMain([&] {
        EXPECT_TRUE(m_handler->cameraWarnings().empty());
        EXPECT_EQ(CameraType::CAMERA_UMKNOWN, m_pushed[1].m_cameraType);
        EXPECT_EQ(0u, m_pushed[1].m_limitedSpeed);
        ASSERT_EQ(2u, m_icons.size());
        EXPECT_FALSE(m_icons[1].shown);
        // The removal must name the id that was shown, otherwise the icon would stay on the map.
        EXPECT_EQ(m_icons[0].id, m_icons[1].id);
        // Every request has been answered by now, so a ticket left here would mean an answer was
        // not matched.
        EXPECT_EQ(0u, m_handler->pendingTickets());
    });
}

TEST_F(WarningHandlerTest, ARedLightCameraIsAnnouncedWithoutSpeedsAndIconIdsCountOnAcrossKinds) {
    scriptWarning(43, 6, 7, 13.9F, 2345);
    active(6, 43, 1);
    ASSERT_TRUE(waitOnMain([this] { return m_pushed.size() == 1; }));
    // Taken by value on purpose: requests() returns a temporary, and a reference into it would
    // dangle after this statement.
    const auto arguments = m_tts.requests().at(0).arguments;
    // This argument is stored as unsigned while the distance and speeds are signed. std::get
    // throws if the alternative does not match exactly, so the types are part of what is checked.
    EXPECT_EQ(1u, std::get<std::uint32_t>(arguments.at("red_light")));
    // No vehicle position was sent in this test, hence 0 although the warning itself lies at 2345
    // cm.
    EXPECT_EQ(0, std::get<std::int32_t>(arguments.at("current_distance")));
    EXPECT_EQ(0u, arguments.count("current_speed"));
    EXPECT_EQ(0u, arguments.count("limited_speed"));
    // The limit is left out of the speech only; the pushed status still carries it.
    onMain([&] { EXPECT_EQ(50u, m_pushed[0].m_limitedSpeed); });

    setGuidance(true);
    ASSERT_TRUE(waitOnMain([this] { return m_handler->registrations().count(1) == 1; }));
    scriptWarning(44, 1, 0, 0.0F, 9000);
    active(1, 44, 1);
    ASSERT_TRUE(waitOnMain([this] { return m_icons.size() == 2; }));
    onMain([&] {
        EXPECT_EQ(BLWarningHandler::RAILWAY_ICON_BASE, m_icons[1].id & (0xFFFFULL << 48));
        // Both kinds draw from one counter: the crossing's lower 48 bits are the camera's plus
        // one, whatever number the camera got.
        EXPECT_EQ((m_icons[0].id & 0xFFFFFFFFFFFFULL) + 1, m_icons[1].id & 0xFFFFFFFFFFFFULL);
        EXPECT_EQ(67u, m_icons[1].type);
    });
}

TEST_F(WarningHandlerTest, TheEndOfADemoDriveClearsCamerasAndRailwayCrossings) {
    setGuidance(true);
    ASSERT_TRUE(waitOnMain([this] { return m_handler->registrations().count(1) == 1; }));
    scriptWarning(50, 6, 1, 13.9F, 2345);
    active(6, 50, 1);
    // Waiting here fixes the order, camera icon at index 0 and crossing at index 1, on which the
    // comparisons below rely.
    ASSERT_TRUE(waitOnMain([this] { return m_icons.size() == 1; }));
    scriptWarning(51, 1, 0, 0.0F, 9000);
    active(1, 51, 1);
    ASSERT_TRUE(waitOnMain([this] { return m_icons.size() == 2; }));
    onMain([&] {
        ASSERT_EQ(1u, m_position.clients.count(m_handler.get()));
        // Told without a change (another client's start): nothing ends.
        m_position.setDemo(false);
        EXPECT_EQ(2u, m_icons.size());
        // Starting the demo drive clears nothing; the clean-up belongs to the change from active
        // to inactive. setDemo calls its clients directly, so the effects can be checked on the
        // next line.
        m_position.setDemo(true);
        EXPECT_EQ(2u, m_icons.size());
        m_position.setDemo(false);
        EXPECT_TRUE(m_handler->cameraWarnings().empty());
        EXPECT_TRUE(m_handler->railwayWarnings().empty());
        ASSERT_EQ(4u, m_icons.size());
        // Cameras first, then railway crossings.
        EXPECT_FALSE(m_icons[2].shown);
        EXPECT_EQ(m_icons[0].id, m_icons[2].id);
        EXPECT_FALSE(m_icons[3].shown);
        EXPECT_EQ(m_icons[1].id, m_icons[3].id);
        // Stopping must deregister the handler from the position controller, which would otherwise
        // keep a pointer to it after its destruction.
        m_handler->stop();
        EXPECT_TRUE(m_position.clients.empty());
    });
}

TEST_F(WarningHandlerTest, AnswersToOtherClientsAreLeftAloneAndUnknownIdsIgnored) {
    // Another client's registration and position answers, with its own tickets.
    std::int32_t othersRegistration = 1000;
    // A ticket the handler never issued: the address of a local variable. An answer carrying it
    // must be neither recorded nor written through, so the variable has to keep its 1000 and the
    // 99 must not appear as a registration.
    auto* foreign = &othersRegistration;
    ASSERT_TRUE(control::notify<pellium::warning::Warning>(
        [foreign](WarningListener& l) { l.onRegister(foreign, 99); }));
    ASSERT_TRUE(control::notify<pellium::roadbook::Roadbook>([foreign](RoadbookListener& l) {
        l.onGetGeoPosition(foreign, ROUTE, {UID, 0}, {{1, 1.0, 2.0}});
    }));
    // A warning of a type this handler did not register, and an end of one it never saw.
    active(5, 60, 1);
    active(6, 61, 3);
    // An end for an unknown id still pushes one status but removes no icon. As it was sent last,
    // its push also serves as the signal that the earlier messages have been dealt with.
    ASSERT_TRUE(waitOnMain([this] { return m_pushed.size() == 1; }));
    onMain([&] {
        EXPECT_EQ(1u, m_handler->registrations().size());
        EXPECT_EQ(1u, m_handler->registrations().count(6));
        EXPECT_TRUE(m_handler->cameraWarnings().empty());
        EXPECT_TRUE(m_icons.empty());
    });
    EXPECT_EQ(1000, othersRegistration);
    // Neither the unregistered type nor the unmatched end may lead to a request for data.
    EXPECT_EQ(0u, control::callCount("warning::Warning", "GetWarningData"));
}

}  // namespace
