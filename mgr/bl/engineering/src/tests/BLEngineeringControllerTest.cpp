// The engineering controller through Engineering: the menu pages and their navigation, the
// entries that change state (demo mode, calibration, user profile, statistical traffic,
// geofence, logging, sensor presets) with what they hand to the rest of the system, and the
// configuration's engineering switch that keeps them from running; with the engine, its command
// channel and the installed databases' information, and the loss of the engine.

#include "mw/NullNavMiddleware.h"
#include "engineering/BLEngineeringController.h"

#include "config/Configuration.h"
#include "core/Memory.h"
#include "core/ResourcesBinder.h"
#include "mainmanager/CInterfaceFactory.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Agents.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <string>
#include <tuple>
#include <vector>

namespace {

namespace navigation = qz::iface::mgr::com::quellor::navigation;
using bl::mgr::engineering::BLEngineeringController;
using bl::mgr::engineering::EngineeringSources;
using Engineering = navigation::Engineering;
using Menu = navigation::EngineeringInfos::EngineeringInfos;

struct FakeLifecycle : bl::mgr::ILifecycleProvider {
    void registerLifecycleClient(bl::mgr::ILifecycleClient*) override { ++registered; }
    void deregisterLifecycleClient(bl::mgr::ILifecycleClient*) override { --registered; }
    void setClientOperationState(const std::string&, const int32_t& state) override {
        states.push_back(state);
    }
    int32_t getSystemState() const override { return 3; }
    void triggerStop() override {}
    void restartSystem() override {}
    void setDataBaseStatus(int32_t) override {}
    void setUserProfile(int32_t profile) override { profiles.push_back(profile); }
    std::string formatDistance(const double&) const override { return std::string(); }
    int32_t getUserProfile() const override { return 0; }
    int registered = 0;
    std::vector<int32_t> states;
    std::vector<int32_t> profiles;
};

// Everything the menu hands on, in order, as text.
struct Recorder {
    bool demo = false;
    bool traffic = false;
    std::vector<std::string> actions;
    EngineeringSources sources() {
        EngineeringSources s;
        s.demoModeActive = [this] { return demo; };
        s.setDemoMode = [this](bool on) {
            demo = on;
            actions.push_back(on ? "demo on" : "demo off");
        };
        s.statisticalTraffic = [this] { return traffic; };
        s.setStatisticalTraffic = [this](bool on) {
            actions.push_back(on ? "traffic on" : "traffic off");
        };
        s.testGeoFence = [this](bool circular) {
            actions.push_back(circular ? "geofence circular" : "geofence rectangular");
        };
        s.setSensorMountingAngles = [this](double yaw, double pitch, double roll) {
            actions.push_back("angles " + std::to_string(int(yaw)) + "," + std::to_string(int(pitch)) +
                              "," + std::to_string(int(roll)));
        };
        s.hmiInstallation = [] { return std::string("front"); };
        s.engineVersion = [] { return std::string("7.1"); };
        s.delegate = [this](const std::string& file, const std::vector<std::uint8_t>& bytes) {
            actions.push_back("delegate " + file + " " + std::string(bytes.begin(), bytes.end()));
        };
        s.write = [this](const std::string& file, const std::vector<std::uint8_t>& bytes) {
            actions.push_back("write " + file + " " + std::string(bytes.begin(), bytes.end()));
        };
        s.read = [this](const std::string& file, std::int32_t requestType) {
            actions.push_back("read " + file + " " + std::to_string(requestType));
        };
        return s;
    }
};

std::vector<std::uint8_t> bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

template <class Record>
int call(Engineering& controller, void (Engineering::*slot)(Engineering::Call<Record>),
         const typename Record::argument_type& argument = {},
         typename Record::result_type* result = nullptr) {
    static int answered;
    static typename Record::result_type answer;
    Record record;
    record.m_Argument = argument;
    record.m_Routine = [](Record& r) {
        answered = r.m_Status;
        answer = r.m_Result;
    };
    answered = -1;
    (controller.*slot)(Engineering::Call<Record>(&record));
    if (result != nullptr) *result = answer;
    return answered;
}

struct MenuWatch {
    explicit MenuWatch(Engineering& controller) {
        record.m_Routine = [](Engineering::EngineeringInformationRecord&,
                              const Engineering::EngineeringInformationStatus* value) {
            if (value != nullptr) menus().push_back(value->engineeringInfos);
        };
        menus().clear();
        controller.signInEngineeringInformation(
            Engineering::Registration<Engineering::EngineeringInformationRecord>(&record));
    }
    static std::vector<Menu>& menus() {
        static std::vector<Menu> all;
        return all;
    }
    static const Menu& last() { return menus().back(); }
    Engineering::EngineeringInformationRecord record;
};

class EngineeringControllerTest : public ::testing::Test {
protected:
    void SetUp() override { switchEngineering(true); }
    void TearDown() override { qz::base::config::Configuration::loadString(""); }
    static void switchEngineering(bool on) {
        qz::base::config::Configuration::loadString(std::string("[engineering]\nenabled = ") +
                                                    (on ? "true" : "false") + "\n");
    }
    int select(std::uint32_t index) {
        return call(controller, &Engineering::SelectEngineeringMenuEntry,
                    Engineering::SelectEngineeringMenuEntryArg{index});
    }
    std::string item(std::size_t index) { return MenuWatch::last().menuItems.at(index); }

    FakeLifecycle lifecycle;
    Recorder recorder;
    BLEngineeringController controller{&lifecycle, recorder.sources()};
    MenuWatch watch{controller};
};

TEST_F(EngineeringControllerTest, EnteringShowsTheMainPageAndQueriesTheSensors) {
    recorder.traffic = true;
    ASSERT_EQ(Engineering::EnterEngineeringMenuRecord::STATUS_RESULT,
              call(controller, &Engineering::EnterEngineeringMenu));
    const Menu& menu = MenuWatch::last();
    EXPECT_EQ("NAVIGATION", menu.title);
    EXPECT_TRUE(menu.isMenu);
    EXPECT_FALSE(menu.isUserInput);
    EXPECT_EQ(0u, menu.selectedMenuLevel);
    EXPECT_EQ((std::vector<std::string>{"Software version", "Database version", "Set demo mode on",
                                        "Reset pos calibration", "Switch to user: Current user",
                                        "Disable statistical traffic information",
                                        "Test circular GeoFence (STAY IN)", "Sensor information",
                                        "Deactivate NAV DLT logging"}),
              menu.menuItems);
    EXPECT_EQ((std::vector<std::string>{
                  "read \\qz_pellium\\mgr\\nds\\information.json 1",
                  "delegate \\qz_pellium\\mgr\\posphysical\\command.json "
                  "{ \"Command\": { \"Name\": \"GetSensorsInstPos\" } }"}),
              recorder.actions);
}

TEST_F(EngineeringControllerTest, UserProfileCyclesThroughSixProfiles) {
    select(4);
    EXPECT_EQ("Switch to user: 0", item(4));
    for (int i = 0; i < 6; ++i) select(4);
    EXPECT_EQ("Switch to user: 0", item(4));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5, 0}), lifecycle.profiles);
}

// Each state-changing entry of the main page, selected twice: what it hands on and how its
// text reads after the first selection.
TEST_F(EngineeringControllerTest, TogglesHandOnTheirActionAndAlternateTheirText) {
    const std::string logFile = "\\qz_pellium\\logging\\setContextEnableValues.txt";
    struct Case {
        std::uint32_t index;
        std::string textAfterFirst;
        std::vector<std::string> actions;
    };
    const Case cases[] = {
        {2, "Set demo mode off", {"demo on", "demo off"}},
        {3, "Reset pos calibration",
         {"delegate \\qz_pellium\\mgr\\posphysical\\command.json "
          "{ \"Command\": { \"Name\": \"ResetCalibration\" } }",
          "delegate \\qz_pellium\\mgr\\posphysical\\command.json "
          "{ \"Command\": { \"Name\": \"ResetCalibration\" } }"}},
        {5, "Disable statistical traffic information", {"traffic on", "traffic off"}},
        {6, "Test rectangular GeoFence (KEEP OUT)", {"geofence circular", "geofence rectangular"}},
        {8, "Activate NAV DLT logging",
         {"write " + logFile + " .* = 0x000",
          "write " + logFile + " .* = 0x40f\n.*debug = 0x000\n.*trace = 0x000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        recorder.actions.clear();
        select(c.index);
        EXPECT_EQ(c.textAfterFirst, item(c.index));
        select(c.index);
        EXPECT_EQ(c.actions, recorder.actions);
    }
}

// The menu's entries read no file a caller names and invent no traffic: the engineering
// switch, meant for such debug commands, leaves them alone.
TEST_F(EngineeringControllerTest, WithTheSwitchOffEveryEntryStillWorks) {
    switchEngineering(false);
    for (std::uint32_t index : {2u, 3u, 4u, 5u, 6u, 8u}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Engineering::SelectEngineeringMenuEntryRecord::STATUS_RESULT, select(index));
    }
    select(7);
    select(4);
    EXPECT_EQ((std::vector<std::string>{
                  "demo on",
                  "delegate \\qz_pellium\\mgr\\posphysical\\command.json "
                  "{ \"Command\": { \"Name\": \"ResetCalibration\" } }",
                  "traffic on", "geofence circular",
                  "write \\qz_pellium\\logging\\setContextEnableValues.txt .* = 0x000",
                  "angles 0,30,0"}),
              recorder.actions);
    EXPECT_EQ((std::vector<int32_t>{0}), lifecycle.profiles);
    EXPECT_EQ("SENSOR INFO", MenuWatch::last().title);
}

TEST_F(EngineeringControllerTest, PagesAreReachedAndLeft) {
    select(0);
    EXPECT_EQ("NAVIGATION SOFTWARE", MenuWatch::last().title);
    EXPECT_EQ("Navigation: qz_bl 1.0\nPellium: 7.1", MenuWatch::last().value);
    EXPECT_EQ(1u, MenuWatch::last().selectedMenuLevel);
    EXPECT_FALSE(MenuWatch::last().isMenu);
    // A sub-page without entries ignores selections and publishes nothing.
    const std::size_t published = MenuWatch::menus().size();
    select(3);
    EXPECT_EQ(published, MenuWatch::menus().size());
    call(controller, &Engineering::DeselectEngineeringMenuEntry);
    EXPECT_EQ("NAVIGATION", MenuWatch::last().title);
    EXPECT_EQ(0u, MenuWatch::last().selectedMenuLevel);
    // Deselecting on the main page publishes nothing; an unknown entry only republishes.
    call(controller, &Engineering::DeselectEngineeringMenuEntry);
    EXPECT_EQ(published + 1, MenuWatch::menus().size());
    select(9);
    EXPECT_EQ(published + 2, MenuWatch::menus().size());
    EXPECT_EQ("NAVIGATION", MenuWatch::last().title);

    select(1);
    EXPECT_EQ("NAVIGATION DATABASE", MenuWatch::last().title);
    call(controller, &Engineering::ResetEngineeringMenu);
    EXPECT_EQ("NAVIGATION", MenuWatch::last().title);

    select(7);
    EXPECT_EQ((std::vector<std::string>{"HMI: front", "Gyro angles:  ", "Acc3D angles: ",
                                        "Acc3D pos (x,y,z): ",
                                        "Set installation position dashboard (0,30,0)",
                                        "Set installation position console left (90,0,25)",
                                        "Set installation position console right (90,0,25)"}),
              MenuWatch::last().menuItems);
    for (std::uint32_t index : {0u, 4u, 5u, 6u, 7u}) select(index);
    EXPECT_EQ((std::vector<std::string>{"angles 0,30,0", "angles 90,0,25", "angles 90,0,25"}),
              recorder.actions);
    EXPECT_EQ("SENSOR INFO", MenuWatch::last().title);
}

TEST_F(EngineeringControllerTest, AnswersEveryOperationAndReportsItsLifecycle) {
    Engineering::GetDBInfoRes db;
    db.DBInfoResult = "x";
    EXPECT_EQ(Engineering::GetDBInfoRecord::STATUS_RESULT,
              call(controller, &Engineering::GetDBInfo, {}, &db));
    EXPECT_EQ("", db.DBInfoResult);
    Engineering::ExecuteDebugCommandArg debug;
    debug.debugInterface = qz::iface::mgr::com::quellor::navigation::EngineeringInfos::DebugInterface::DEBUGINTERFACE_DSSS;
    debug.id = 7;
    debug.debugCommand = "anything";
    Engineering::ExecuteDebugCommandRes result;
    {
        qztest::LogCapture capture;
        EXPECT_EQ(Engineering::ExecuteDebugCommandRecord::STATUS_RESULT,
                  call(controller, &Engineering::ExecuteDebugCommand, debug, &result));
        // The line names the command by its id.
        const auto lines = capture.texts(qz::base::log::LEVEL_DEBUG, "bl::mgr::engineering");
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "ExecuteDebugCommand Command: 7"));
    }
    EXPECT_EQ("", result.debugCommandResult);
    EXPECT_EQ(Engineering::GetVersionRecord::STATUS_RESULT,
              call(controller, &Engineering::GetVersion));
    EXPECT_EQ(Engineering::ExitEngineeringMenuRecord::STATUS_RESULT,
              call(controller, &Engineering::ExitEngineeringMenu));

    controller.start();
    controller.stop(0);
    EXPECT_EQ((std::vector<int32_t>{0, 3, 6, 7}), lifecycle.states);
    EXPECT_EQ(1, lifecycle.registered);
}

TEST_F(EngineeringControllerTest, TheInformationFileFillsTheDatabasePage) {
    select(1);
    const std::size_t published = MenuWatch::menus().size();
    // Answers of another request type and unparseable ones change nothing.
    controller.onRead(2, bytes("{\"dbinfo\": []}"));
    controller.onRead(1, bytes("{\"dbinfo\": [ {\"uri\""));
    controller.onRead(1, bytes(std::string(1001, '[') + std::string(1001, ']')));
    EXPECT_EQ(published, MenuWatch::menus().size());

    controller.onRead(1, bytes(R"({"dbinfo": [
        {"uri": "file:///maps/eu", "versionName": "2026.12", "versionId": 17,
         "ndsDbSupplierName": "Mapco", "creationDateTime": "2026-11-30"},
        {"uri": "file:///maps/jp"}], "fingerprint": "ab12"})"));
    EXPECT_EQ("NAVIGATION DATABASE", MenuWatch::last().title);
    EXPECT_EQ("file:///maps/eu\n2026.12\n17\nMapco\n2026-11-30\nnot available\n"
              "file:///maps/jp\nnot available\nnot available\nnot available\nnot available\n"
              "not available\nFingerprint: ab12\n",
              MenuWatch::last().value);

    // Off the database page the text is kept for later and nothing is published.
    call(controller, &Engineering::ResetEngineeringMenu);
    const std::size_t onMain = MenuWatch::menus().size();
    controller.onRead(1, bytes(R"({"dbinfo": []})"));
    EXPECT_EQ(onMain, MenuWatch::menus().size());
    select(1);
    EXPECT_EQ("Fingerprint: \n", MenuWatch::last().value);
}

TEST_F(EngineeringControllerTest, SensorAnswersShowOnTheSensorPage) {
    struct Case {
        std::string answer;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {R"({"Command": {"Name": "GetSensorsInstPos"}, "Result": {"GyroYaw": 5}})",
         {"Gyro angles:  5,N/A,N/A", "Acc3D angles: N/A,N/A,N/A", "Acc3D pos (x,y,z): N/A,N/A,N/A"}},
        // A number that is no 32-bit integer cannot be read as one: "N/A", and every other
        // member of the answer is still read.
        {R"({"Command": {"Name": "GetSensorsInstPos"}, "Result": {"GyroYaw": 3000000000,
            "GyroPitch": 7, "GyroRoll": -2147483648, "Acc3dYaw": 1e12, "Acc3dPitch": 2147483647,
            "Acc3dRoll": -3000000000, "Acc3dPosX": 4, "Acc3dPosY": 18446744073709551615,
            "Acc3dPosZ": -1e300}})",
         {"Gyro angles:  N/A,7,-2147483648", "Acc3D angles: N/A,2147483647,N/A",
          "Acc3D pos (x,y,z): 4,N/A,N/A"}},
        {R"({"Command": {"Name": "Other"}, "Result": {"GyroYaw": 1, "GyroPitch": -2, "GyroRoll": 3,
            "Acc3dYaw": 90, "Acc3dPitch": 0, "Acc3dRoll": 25, "Acc3dPosX": 10, "Acc3dPosY": 20,
            "Acc3dPosZ": 30}})",
         {"Gyro angles:  1,-2,3", "Acc3D angles: 90,0,25", "Acc3D pos (x,y,z): 10,20,30"}},
        // Unparseable: the last values stay.
        {R"({"Result": )", {"Gyro angles:  1,-2,3", "Acc3D angles: 90,0,25", "Acc3D pos (x,y,z): 10,20,30"}},
        {std::string(1001, '[') + std::string(1001, ']'),
         {"Gyro angles:  1,-2,3", "Acc3D angles: 90,0,25", "Acc3D pos (x,y,z): 10,20,30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        controller.onDelegate(bytes(c.answer));
        const std::vector<std::string> items = [&] {
            select(7);
            std::vector<std::string> all = MenuWatch::last().menuItems;
            call(controller, &Engineering::DeselectEngineeringMenuEntry);
            return all;
        }();
        EXPECT_EQ(c.lines, std::vector<std::string>(items.begin() + 1, items.begin() + 4));
    }
}

TEST_F(EngineeringControllerTest, TheDatabaseVersionComesFromTheActiveRecord) {
    using bl::mgr::engineering::DatabaseRecord;
    struct Case {
        std::vector<DatabaseRecord> records;
        std::string version;
    };
    const Case cases[] = {
        {{}, ""},
        {{{false, "123456789"}, {false, "abcdefghi"}}, "123456"},
        {{{true, "AAAAAA"}, {false, "XXXXXX"}, {true, "BBBBBB"}}, "BBB"},
        {{{true, "ab"}}, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        controller.onDatabaseInfo(c.records);
        Engineering::GetDBInfoRes result;
        call(controller, &Engineering::GetDBInfo, {}, &result);
        EXPECT_EQ(c.version, result.DBInfoResult);
    }
}

// The head unit shows the database and software versions: sent when the database answer comes
// and again whenever the middleware comes up, to a link the controller listens to while started.
TEST_F(EngineeringControllerTest, TheVersionsReachTheMiddlewareAtTheDatabaseAnswerAndAtItsConnection) {
    struct Link : bl::mgr::mw::NullNavMiddleware {
        void registerNavMiddlewareListener(bl::mgr::mw::INavMiddlewareListener* l) override { listener = l; }
        void unregisterNavMiddlewareListener(bl::mgr::mw::INavMiddlewareListener* l) override {
            if (listener == l) listener = nullptr;
        }
        void setVersion(const std::string& database, const std::string& navigation) override {
            sent.push_back(database + "|" + navigation);
        }
        bl::mgr::mw::INavMiddlewareListener* listener = nullptr;
        std::vector<std::string> sent;
    } link;
    qz::base::config::Configuration::loadString("[IVI]\nnavi_software_version = NAV 7.1\n");
    controller.setNavMiddleware(&link);
    controller.start();
    ASSERT_EQ(link.listener, &controller);
    controller.onDatabaseInfo({{true, "QZ_NDS 2026.06xyz"}});
    link.listener->onConnectOutside();
    EXPECT_EQ(link.sent, (std::vector<std::string>{"QZ_NDS 2026.06|NAV 7.1", "QZ_NDS 2026.06|NAV 7.1"}));
    controller.stop(0);
    EXPECT_EQ(link.listener, nullptr);
}

// A system configured to start in demo mode has the menu switch it on when it starts.
TEST_F(EngineeringControllerTest, DemoModeIsSwitchedOnAtStartWhenConfigured) {
    for (const char* key : {"fake_init", "demo_init", "other"}) {
        SCOPED_TRACE(key);
        recorder.actions.clear();
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(std::string("[main]\n") + key + " = true\n");
        controller.start();
        controller.stop(0);
        EXPECT_EQ(recorder.actions, std::string(key) == "other" ? std::vector<std::string>{}
                                                                : std::vector<std::string>{"demo on"});
    }
}

// With the engine the controller is up once both its services are there; it then asks for the
// installed databases, sends its commands over the engine's command channel (not the hooks)
// and stops when the engine goes away while the system runs.
TEST(EngineeringControllerEngine, TheEngineServicesBringTheControllerUpAndItsLossStopsIt) {
    namespace control = qz::platform::control;
    using bl::mgr::main::CInterfaceFactory;
    control::reset();
    qz::base::config::Configuration::loadString("[engineering]\nenabled = true\n");
    qz::sdk::PelliumClient* client = qz_sdk_createPelliumClient();
    control::setAvailability<qz::sdk::com::quellor::pellium::mpd::MpdConsumer>(control::Availability::AVAILABLE);
    control::setAvailability<qz::sdk::com::quellor::pellium::common::Configuration>(
        control::Availability::AVAILABLE);
    CInterfaceFactory::setPelliumClient(
        CInterfaceFactory::Handle<qz::sdk::PelliumClient>(client, &qz::core::memory::control::none::shared()));
    CInterfaceFactory factory;
    qz::core::memory::DefaultModel model;
    qz::core::Agent main = qztest::startedAgent("BLMainManager");
    FakeLifecycle lifecycle;
    Recorder recorder;
    std::unique_ptr<BLEngineeringController> controller;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        controller.reset(new BLEngineeringController(&lifecycle, recorder.sources()));
        controller->setEngine(qz::core::ResourcesBinder(&model, main), &factory);
        controller->start();
    }));
    ASSERT_TRUE(qztest::waitOnAgent(main, [&] { return lifecycle.states.back() == 3; }));
    std::string version;
    ASSERT_TRUE(qztest::waitOnAgent(main, [&] {
        Engineering::GetDBInfoRes db;
        call(*controller, &Engineering::GetDBInfo, {}, &db);
        version = db.DBInfoResult;
        return !version.empty();
    }));
    EXPECT_EQ(version, "QZ_") << "the stand-in engine's database in use (\"QZ_NDS\") without its last three characters";

    std::unique_ptr<MenuWatch> menu;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        menu.reset(new MenuWatch(*controller));
        call(*controller, &Engineering::EnterEngineeringMenu);
    }));
    EXPECT_TRUE(control::waitForCall("mpd::MpdConsumer", "delegate", 1, std::chrono::seconds(10)));
    // The database page shows the engine's information file.
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        call(*controller, &Engineering::SelectEngineeringMenuEntry,
             Engineering::SelectEngineeringMenuEntryArg{1});
    }));
    ASSERT_TRUE(qztest::waitOnAgent(main, [&] {
        return MenuWatch::last().value.find("QZ_NDS 2026.06") != std::string::npos;
    }));
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        EXPECT_NE(MenuWatch::last().value.find("Fingerprint: 0f1e2d3c"), std::string::npos);
    }));
    const auto calls = control::calls("mpd::MpdConsumer");
    const auto sent = std::find_if(calls.begin(), calls.end(),
                                   [](const control::Call& c) { return c.operation == "delegate"; });
    ASSERT_NE(sent, calls.end());
    EXPECT_EQ(sent->arguments.at(0), BLEngineeringController::SENSOR_COMMAND_FILE);
    EXPECT_EQ(sent->arguments.at(1), BLEngineeringController::SENSOR_QUERY_COMMAND);
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        for (const std::string& action : recorder.actions) EXPECT_NE(action.rfind("delegate", 0), 0u) << action;
    }));

    control::setAvailability<qz::sdk::com::quellor::pellium::mpd::MpdConsumer>(control::Availability::UNAVAILABLE);
    ASSERT_TRUE(qztest::waitOnAgent(main, [&] { return lifecycle.states.back() == 7; }));
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        menu.reset();
        controller.reset();
    }));
    main.getImplementation()->stop();
    main.getImplementation()->join();
    CInterfaceFactory::setPelliumClient({});
    client->release();
    control::reset();
    qz::base::config::Configuration::loadString("");
}

}  // namespace
