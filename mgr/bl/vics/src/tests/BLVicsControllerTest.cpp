// The VICS controller on the main manager's agent against the stand-in engine: settings updates,
// their application (area history, map layers) and resets; the master switch; message details
// and emergency lists from the shared traffic-message service, with their announcements; the FM
// multiplex tuner behind a fake ExtHall, beacons and ETC 2.0 with their timers, the reception
// status, and VICS pages.

#include "vics/BLVicsController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "idl/testing/navigation/ExtHall.h"
#include "lifecycle/FakeConfiguration.h"
#include "mainmanager/CInterfaceFactory.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Answers.h"
#include "qztest/Agents.h"
#include "qztest/AttributeProbe.h"
#include "qztest/LogCapture.h"
#include "qztest/ManualTimers.h"
#include "tts/IBLTtsController.h"
#include "tts/NullTtsController.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
namespace Types = navigation::TrafficInfoExtensionTypes;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::vics::BLVicsController;
using bl::mgr::vics::LocalVicsSettings;
using TrafficInfoExtension = navigation::TrafficInfoExtension;
using Traffic = navigation::Traffic;
using TrafficMessages = pellium::traffic::TrafficMessages;
using Road = navigation::TrafficInfoExtensionSettings::VicsDisplayTargetRoad;

using ExtHall = navigation::ExtHall;
using TimerMgr = qz::iface::mgr::system::timer::TimerMgr;
using Kind = Types::VicsPageKind;

// Collects the values pushed for one attribute: a test hands registration() to the controller's
// signIn method and later reads values() on the main agent.
template <class Record>
using Probe = qztest::AttributeProbe<Record>;

// The sub-country, announced when set (on the caller's thread).
class FakePosition : public bl::mgr::pos::IBLPositionProvider {
public:
    // Stores both values under the lock, then tells the observers, so that an observer asking back
    // sees the new pair and never a new code with an old name.
    void setSubcountry(const std::string& code, const std::string& name) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_code = code;
            m_name = name;
        }
        // Outside the lock's scope: std::mutex is not recursive, so an observer that calls
        // getCurrentSubcountry() from its callback would deadlock if the lock were still held.
        notifyObservers(bl::mgr::pos::POSITION_PROPERTY_SUBCOUNTRY);
    }
    const bl::mgr::pos::TimeZoneInfo& getTimeZoneInfo() const override { return m_zone; }
    // The name comes first here, while setSubcountry() takes the code first. Both are strings, so
    // the compiler does not notice a swap.
    void getCurrentSubcountry(std::string& name, std::string& code) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        name = m_name;
        code = m_code;
    }
    void setSensorMountingAngles(float, float, float) override {}
    std::string getMountingAnglesText() const override { return std::string(); }

private:
    mutable std::mutex m_mutex;
    std::string m_code;
    std::string m_name;
    bl::mgr::pos::TimeZoneInfo m_zone;
};

// A frequency table file with the rows (code, Japanese name, English name, frequency, region).
struct FrequencyRow {
    // The members stand in the order of the table's columns and of the bind indexes 1 to 5 in
    // makeFrequencyTable(); the tests fill rows by position, so a reordering has to be made in all
    // of these places.
    const char* code;
    const char* japanese;
    const char* english;
    // In the table's own unit; the controller sends ten times this value to the tuner, for example
    // 825 as 8250.
    int frequency;
    // Sent to the host as the current region. One sub-country may have rows with different
    // regions, such as 13 and 14 for JP-13.
    int region;
};
// Writes a fresh SQLite file and returns its path. The process id in the name keeps test processes
// that run side by side apart; the caller removes the file when it is done with it.
std::string makeFrequencyTable(const std::string& name, const std::vector<FrequencyRow>& rows) {
    const std::string path = ::testing::TempDir() + name + "_" + std::to_string(::getpid()) + ".sqlite";
    // A file left by an aborted run with the same process id would make CREATE TABLE fail; when
    // there is none, remove() just fails and its result does not matter.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db,
                                      "CREATE TABLE vics_frequencies (iso_subcountry_code TEXT, pref_jpn TEXT,"
                                      " pref_eng TEXT, freq INTEGER, reg_code INTEGER);",
                                      nullptr, nullptr, nullptr));
    for (const FrequencyRow& row : rows) {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO vics_frequencies VALUES (?, ?, ?, ?, ?);", -1, &insert, nullptr);
        // SQLITE_STATIC makes SQLite keep the pointer without copying the text. That holds here
        // because the row outlives the statement, which is finalized in the same pass of the loop.
        sqlite3_bind_text(insert, 1, row.code, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, row.japanese, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, row.english, -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 4, row.frequency);
        sqlite3_bind_int(insert, 5, row.region);
        EXPECT_EQ(SQLITE_DONE, sqlite3_step(insert));
        // Each statement is finalized before the next is prepared; sqlite3_close() refuses with
        // SQLITE_BUSY while one is still open.
        sqlite3_finalize(insert);
    }
    sqlite3_close(db);
    return path;
}

using qztest::answers;
using qztest::recordAnswer;

// Records the script announcements it is asked for.
class FakeTts : public bl::mgr::tts::NullTtsController {
public:
    // Returns a copy made under the lock, because the controller speaks on the main agent while
    // the tests read from their own thread.
    std::vector<std::string> functions() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_functions;
    }
    // Notes the request as "script:function", for example "traffic:emergency_info". Without a
    // "Function" argument nothing follows the colon; an argument that is not a string makes
    // std::get throw.
    std::uint32_t speakScriptAnnouncement(const bl::mgr::tts::AnnouncementScriptRequest& request,
                                          bool) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto function = request.arguments.find("Function");
        m_functions.push_back(request.scriptName + ":" +
                              (function != request.arguments.end()
                                   ? std::get<std::string>(function->second)
                                   : std::string()));
        return 1;
    }
    // Notes the plain text and returns 2 where script announcements return 1, so that a test can
    // report the end of exactly this announcement through onAnnouncementStatus(2, ...).
    std::uint32_t speakSentence(const std::string& text, bool) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sentences.push_back(text);
        return 2;
    }
    std::vector<std::string> sentences() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sentences;
    }
private:
    std::mutex m_mutex;
    std::vector<std::string> m_functions;
    std::vector<std::string> m_sentences;
};

// Builds an engine message with just an id and its texts. The controller publishes the first text
// as the message's kind and the second, if there is one, as its caption.
pellium::traffic::Message emergency(std::uint32_t id, std::vector<std::string> texts) {
    pellium::traffic::Message m;
    m.id = id;
    m.fields[pellium::traffic::FIELD_TEXTS] = std::move(texts);
    return m;
}

// Runs a real controller on the main agent, with fakes and probes owned by the fixture around it.
// The test body runs on another thread and so reaches the controller through onMain(),
// waitOnMain() or call(). Derived fixtures change the setup through prepare() and withHost(), both
// asked before the controller starts.
class VicsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform control and the configuration are reached through static functions and
        // outlive a fixture, so what an earlier test scripted, recorded or loaded has to go first.
        control::reset();
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        control::setAvailability<TrafficMessages>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::vics::VicsControl>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::vics::VicsL1L2>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::traffic::TIControl>(control::Availability::AVAILABLE);
        // The fixture keeps the client and releases it itself in TearDown(); the factory only gets
        // a handle, which is why that handle is cleared before the release.
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        m_main = m_agents.getAgent("BLMainManager", 60000, 1);
        m_hallAgent = m_agents.getAgent("exthall", 60000, 1);
        // The agents must run before the first onMain() call below, which waits for the main agent
        // to carry out its function.
        ASSERT_TRUE(m_agents.startAgents());
        ASSERT_TRUE(m_agents.releaseAgents());
        // Placed after the configuration was cleared and before the controller is made: settings
        // loaded here survive and are already there when the constructor runs.
        prepare();
        // The controller is made, connected and started on the main agent, the same one that later
        // runs the calls of the tests.
        onMain([this] {
            BLVicsController::Neighbours neighbours;
            neighbours.position = &m_position;
            neighbours.configuration = &m_configuration;
            // Reads the member at each call instead of a copy, so a test can flip the flag after
            // the controller was made.
            neighbours.dsssIrBeaconInformationEnabled = [this] { return m_dsssBeaconInformation; };
            m_controller.reset(new BLVicsController(qz::core::ResourcesBinder(&m_model, m_main),
                                                    &m_factory, nullptr, &m_tts, neighbours));
            // The timer fake is a member of the fixture, so the proxy's pointer must not delete
            // it; the same goes for the ExtHall fake below.
            m_controller->setTimerMgr(qz::comm::DynamicProxy<TimerMgr>(qz::comm::LocalProxy<TimerMgr>(
                m_main, qz::core::AutoPtr<TimerMgr>(&m_timers, nullptr))));
            // The host is connected before onStart(), so a tuner test finds it there from the
            // first start on.
            if (withHost())
                m_controller->setExtHallProxy(qz::comm::DynamicProxy<ExtHall>(qz::comm::LocalProxy<ExtHall>(
                    m_hallAgent, qz::core::AutoPtr<ExtHall>(&m_hall, nullptr))));
            // Signed in before the start, so that pushes made while starting are seen as well.
            m_controller->signInVicsSettings(m_settings.registration());
            m_controller->signInEmergencyMessageLatestList(m_latest.registration());
            m_controller->signInTrafficMessageDetailsInfo(m_details.registration());
            m_controller->signInPageAvailable(m_pageAvailable.registration());
            m_controller->signInTrafficMessageListInfos(m_listInfos.registration());
            m_controller->onStart();
            // Carries out the first apply here, so that a test's later plain apply does nothing
            // unless the test changed a setting.
            m_controller->applySettings(0);
            // Drops what signing in and starting pushed, so that tests count from zero. The
            // page-available and list-info probes are not cleared: a test checks that they never
            // got a value, not even at sign-in.
            m_settings.clear();
            m_latest.clear();
            m_details.clear();
        });
        // The controller is registered for list updates before a test creates a list.
        ASSERT_TRUE(control::waitForCall("traffic::TrafficMessages", "registerListUpdate", 1, kTimeout));
    }

    void TearDown() override {
        // SetUp() may have stopped at a failed assertion before the controller was made. Otherwise
        // the controller is stopped and the host disconnected on the main agent, while that agent
        // still runs.
        if (m_controller) onMain([this] {
            m_controller->onStop(0);
            m_controller->disconnectHost();
        });
        // Stopped before the controller is destroyed, so that no task still queued on an agent can
        // run on a deleted object.
        m_agents.stop();
        // Done here and not left to the destructor: the probes are declared after m_controller, so
        // as members they would be destroyed before it.
        m_controller.reset();
        CInterfaceFactory::setPelliumClient({});
        if (m_client != nullptr) m_client->release();
        control::reset();
    }

    // Before the controller is made: with the host's ExtHall connected or not.
    virtual bool withHost() const { return false; }
    // Hook for derived fixtures to write files and load the configuration before the controller is
    // made; nothing to do by default.
    virtual void prepare() {}

    // Returns when the function has finished, so callers may capture locals by reference and read
    // them on the next line. A failed assertion here leaves only this helper; the test itself goes
    // on.
    void onMain(std::function<void()> function) { ASSERT_TRUE(qztest::runOnAgent(m_main, function)); }
    // Repeats the condition on the main agent until it is true or the wait times out; the result
    // tells which. The condition may therefore read controller and probe state without a lock.
    bool waitOnMain(std::function<bool()> condition) { return qztest::waitOnAgent(m_main, condition); }

    // Calls one interface method of the controller on the main agent and returns the last status
    // it answered with, or -1 if it had not answered by the time the method returned. The optional
    // fill sets the arguments beforehand; the optional out receives the record with its results.
    template <class Interface, class Record>
    int call(void (Interface::*slot)(qz::comm::InterfaceBase::Call<Record>),
             std::function<void(Record&)> fill = {}, Record* out = nullptr) {
        int status = -1;
        onMain([&] {
            Record record;
            // recordAnswer stands in the place of the caller's reply routine and appends the
            // status to the shared answers() list.
            record.m_Routine = &recordAnswer<Record>;
            if (fill) fill(record);
            // The list is shared by all calls; without clearing it a method that does not answer
            // would seem to have given the previous call's status.
            answers().clear();
            (static_cast<Interface&>(*m_controller).*slot)(
                qz::comm::InterfaceBase::Call<Record>(&record));
            status = answers().empty() ? -1 : answers().back();
            // Copied before the lambda ends, as the record lives on its stack.
            if (out != nullptr) *out = record;
        });
        return status;
    }

    // One engineering command line as the engineering proxy hands it on; true when the
    // controller answers the call with a result and an empty text.
    bool debugCommand(const std::string& line) {
        using Record = BLVicsController::DebugCommandRecord;
        // Stays false if the lambda does not run to its end, so a failed hand-over to the agent
        // counts as not answered.
        bool answered = false;
        onMain([&] {
            Record record;
            record.m_Routine = &recordAnswer<Record>;
            record.m_Argument.debugInterface =
                qz::iface::mgr::com::quellor::navigation::EngineeringInfos::DebugInterface::DEBUGINTERFACE_VICS;
            record.m_Argument.debugCommand = line;
            // A marker text: finding it empty afterwards proves that the controller wrote the
            // result and did not just leave the field alone.
            record.m_Result.debugCommandResult = "unset";
            answers().clear();
            m_controller->ExecuteDebugCommand(qz::comm::InterfaceBase::Call<Record>(&record));
            answered = answers() == std::vector<int>{Record::STATUS_RESULT} &&
                       record.m_Result.debugCommandResult.empty();
        });
        return answered;
    }

    // Reads the present settings, lets the test change a copy and sends the whole record back, so
    // an update differs from the held settings only in what the test touched. Returns the status
    // of the answer, RESULT or ERROR.
    int updateSettings(std::function<void(BLVicsController::VicsSettings&)> change) {
        BLVicsController::VicsSettings settings;
        onMain([&] { m_controller->getVicsSettings(settings); });
        // Runs on the test's thread, on the local copy; the controller sees nothing of it until
        // the call below.
        change(settings);
        return call<TrafficInfoExtension, TrafficInfoExtension::UpdateVicsSettingsRecord>(
            &TrafficInfoExtension::UpdateVicsSettings,
            [&](auto& r) { r.m_Argument.vicsSettings = settings; });
    }

    // The controller's settings as a copy made on the main agent, so the test can look at them at
    // leisure while the controller goes on working.
    LocalVicsSettings held() {
        LocalVicsSettings copy;
        onMain([&] { copy = m_controller->localSettings(); });
        return copy;
    }

    // How often the settings attribute was pushed since the probe was last cleared, at the latest
    // in SetUp().
    std::size_t settingsPushes() {
        std::size_t count = 0;
        onMain([&] { count = m_settings.values().size(); });
        return count;
    }

    // Upper limit for waiting on engine calls made from other threads. A wait ends as soon as the
    // call is there, so the length costs time only in a failing test.
    static constexpr std::chrono::seconds kTimeout{20};
    // Taken from one record type but compared with the answers of many others, so the tests rely
    // on STATUS_RESULT having the same value in all of them.
    static constexpr int RESULT = TrafficInfoExtension::UpdateVicsSettingsRecord::STATUS_RESULT;

    // Declared first, so it exists before the other members and is destroyed after them; their log
    // lines fall into its lifetime.
    qztest::LogCapture m_log;
    qz::core::memory::DefaultModel m_model;
    ::qz::iface::testing::com::quellor::navigation::ExtHallFakeServer m_hall;
    // These timers run out when a test calls fire(), not by the clock, so a ten-minute period can
    // be tested at once.
    qztest::ManualTimers m_timers;
    FakePosition m_position;
    FakeConfiguration m_configuration{"jpn", "JPN"};
    bool m_dsssBeaconInformation = false;
    qz::core::Agents m_agents;
    qz::core::Agent m_main;
    qz::core::Agent m_hallAgent;
    qz::sdk::PelliumClient* m_client = nullptr;
    CInterfaceFactory m_factory;
    FakeTts m_tts;
    std::unique_ptr<BLVicsController> m_controller;
    Probe<TrafficInfoExtension::VicsSettingsRecord> m_settings;
    Probe<TrafficInfoExtension::EmergencyMessageLatestListRecord> m_latest;
    Probe<TrafficInfoExtension::PageAvailableRecord> m_pageAvailable;
    Probe<Traffic::TrafficMessageDetailsInfoRecord> m_details;
    Probe<Traffic::TrafficMessageListInfosRecord> m_listInfos;
};

// Tells the three outcomes of an update apart: no difference and no push, a real change with one
// push, and a refusal that leaves all as it was. The push count and the held settings are checked
// after each.
TEST_F(VicsControllerTest, AnUpdateIsStoredAndPublishedOnlyWhenItDiffers) {
    // The same record: nothing changes.
    EXPECT_EQ(RESULT, updateSettings([](auto&) {}));
    EXPECT_EQ(0u, settingsPushes());
    onMain([&] { EXPECT_FALSE(m_controller->settingsChanged()); });

    // History texts do not count, indexes do.
    onMain([&] {
        // Makes sure that the history has an entry, because the updates below write to its first
        // element.
        BLVicsController::VicsSettings s;
        m_controller->getVicsSettings(s);
        ASSERT_FALSE(s.vicsFmInfoAreaHistoryList.empty());
    });
    EXPECT_EQ(RESULT, updateSettings([](auto& s) { s.vicsFmInfoAreaHistoryList[0].Text = "other"; }));
    EXPECT_EQ(0u, settingsPushes());

    // The first real difference. The enum value TOLL_ROADS is held as the number 1, and the one
    // push plus the set changed mark show that an apply is now due.
    EXPECT_EQ(RESULT, updateSettings([](auto& s) { s.vicsDisplayTargetRoad = Road::TOLL_ROADS; }));
    EXPECT_EQ(1u, settingsPushes());
    EXPECT_EQ(1, held().vicsSettings.vicsDisplayTargetRoad);
    onMain([&] { EXPECT_TRUE(m_controller->settingsChanged()); });

    // An area text that is not UTF-8 is refused, not stored.
    constexpr int ERROR = TrafficInfoExtension::UpdateVicsSettingsRecord::STATUS_ERROR;
    // ED B2 80 has the shape of a three-byte sequence but decodes to U+DC80, a surrogate, which
    // UTF-8 forbids; a check of lead and follow bytes alone would let it pass. The valid road
    // change in the same update must be dropped along with it.
    EXPECT_EQ(ERROR, updateSettings([](auto& s) {
                  s.vicsFmInfoArea.Text = "Bad\xED\xB2\x80";
                  s.vicsDisplayTargetRoad = Road::ALL_ROADS;
              }));
    // The history texts are checked too, though they do not count as a difference. The bytes FF
    // and FE never occur in UTF-8.
    EXPECT_EQ(ERROR, updateSettings([](auto& s) { s.vicsFmInfoAreaHistoryList[0].Text = "\xFF\xFE"; }));
    // Still the one push and road 1 from before: neither refused update was stored in part.
    EXPECT_EQ(1u, settingsPushes());
    EXPECT_EQ(1, held().vicsSettings.vicsDisplayTargetRoad);
}

// Applying is what moves the chosen area into the history. The test feeds in more areas than the
// history holds and then repeats one that is already there.
TEST_F(VicsControllerTest, ApplyingRunsOncePerChangeAndKeepsThreeAreasNewestFirst) {
    // Started and applied once in SetUp: a second plain apply does nothing.
    onMain([&] { m_controller->applySettings(0); });
    EXPECT_EQ(0u, settingsPushes());

    // Four areas for three places. After 7 the history is 7, 6, 5; applying 8 puts it in front and
    // drops 5, which leaves 8, 7, 6. The entries present at the start have been pushed out by
    // then.
    for (std::uint32_t index : {5u, 6u, 7u, 8u}) {
        updateSettings([index](auto& s) {
            s.vicsFmInfoArea.Index = index;
            s.vicsFmInfoArea.Text = "area " + std::to_string(index);
        });
        // Applied inside the loop: if only the last update were applied, 8 would be the only new
        // entry.
        onMain([&] { m_controller->applySettings(0); });
    }
    auto indexes = [&] {
        std::vector<std::int32_t> list;
        // Looping over a member of the returned temporary is fine, since plain member access keeps
        // the whole copy alive for the loop. A function call in the chain would not before C++23.
        for (const auto& area : held().vicsSettings.vicsFmInfoAreaHistoryList) list.push_back(area.Index);
        return list;
    };
    EXPECT_EQ((std::vector<std::int32_t>{8, 7, 6}), indexes());

    // An area already in the history is not added again.
    updateSettings([](auto& s) { s.vicsFmInfoArea.Index = 6; });
    onMain([&] { m_controller->applySettings(0); });
    // The order is unchanged as well: choosing 6 again does not move it to the front.
    EXPECT_EQ((std::vector<std::int32_t>{8, 7, 6}), indexes());

    // The HMI's area text is logged with its control characters as escapes.
    updateSettings([](auto& s) {
        s.vicsFmInfoArea.Index = 9;
        s.vicsFmInfoArea.Text = "Kanto\r\nKinki";
    });
    onMain([&] { m_controller->applySettings(0); });
    // The line break shows up as the four visible characters \r\n, so one text stays on one log
    // line.
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_DEBUG, "index:9, text:Kanto\\r\\nKinki, number"));
}

// Checks the static function that turns settings into a list of layer ids with on or off. It needs
// no agent and no controller, so this is a plain test without the fixture.
TEST(VicsMapLayers, FollowTheSettingsAndTheMasterSwitch) {
    struct Case {
        const char* name;
        bool master;
        // A plain number and not the enum, so that 9 can stand for a value outside the known
        // choices.
        std::int32_t road;
        bool parking;
        std::vector<BLVicsController::MapLayer> expected;
    };
    // With the master switch on, 44 follows the parking setting, 4116 is on for roads 0 and 1, and
    // 4117 for 0 and 2. An invalid road leaves these last two out of the list altogether, giving
    // seven entries instead of nine. With the master switch off, all nine are listed as off,
    // whatever the other settings say.
    const Case cases[] = {
        {"all roads", true, 0, true,
         {{4106, true}, {4107, true}, {4109, true}, {4111, true}, {4102, true}, {44, true},
          {45, true}, {4116, true}, {4117, true}}},
        {"toll roads, no parking", true, 1, false,
         {{4106, true}, {4107, true}, {4109, true}, {4111, true}, {4102, true}, {44, false},
          {45, true}, {4116, true}, {4117, false}}},
        {"ordinary roads", true, 2, true,
         {{4106, true}, {4107, true}, {4109, true}, {4111, true}, {4102, true}, {44, true},
          {45, true}, {4116, false}, {4117, true}}},
        {"not displayed", true, 3, true,
         {{4106, true}, {4107, true}, {4109, true}, {4111, true}, {4102, true}, {44, true},
          {45, true}, {4116, false}, {4117, false}}},
        {"invalid road", true, 9, true,
         {{4106, true}, {4107, true}, {4109, true}, {4111, true}, {4102, true}, {44, true},
          {45, true}}},
        {"master off", false, 0, true,
         {{4106, false}, {4107, false}, {4109, false}, {4111, false}, {4102, false}, {44, false},
          {45, false}, {4116, false}, {4117, false}}},
    };
    for (const Case& c : cases) {
        LocalVicsSettings settings;
        settings.masterSwitchTraffic = c.master;
        settings.vicsSettings.vicsDisplayTargetRoad = c.road;
        settings.vicsSettings.vicsDisplayParkingInfo = c.parking;
        const auto layers = BLVicsController::mapLayers(settings);
        // An assertion and not an expectation: with fewer layers than expected the rows could not
        // be compared by index, and with more the loop would run past the expected ones.
        ASSERT_EQ(c.expected.size(), layers.size()) << c.name;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            // Compared position by position, so the order of the layers is part of what is tested.
            EXPECT_EQ(c.expected[i].id, layers[i].id) << c.name;
            EXPECT_EQ(c.expected[i].on, layers[i].on) << c.name << " id " << layers[i].id;
        }
    }
}

// The switch changes the held setting and the answers at once, but the map layers are worked out
// only when settings are applied. Both the controller's own list and the one handed to the sink
// are checked.
TEST_F(VicsControllerTest, TheMasterSwitchIsAnsweredAtOnceAndReachesTheLayersAtTheNextApply) {
    std::vector<BLVicsController::MapLayer> sent;
    onMain([&] {
        // The sink writes to a local of this test by reference, on the main agent; the test reads
        // it there too, so no lock is needed.
        m_controller->setMapLayerSink(
            [&sent](const std::vector<BLVicsController::MapLayer>& layers) { sent = layers; });
    });
    TrafficInfoExtension::UpdateMasterSwitchTrafficSettingsRecord update;
    // The call has parentheses of its own because the comma between its template arguments would
    // otherwise split the macro's arguments.
    EXPECT_EQ(RESULT, (call<TrafficInfoExtension, TrafficInfoExtension::UpdateMasterSwitchTrafficSettingsRecord>(
                          &TrafficInfoExtension::UpdateMasterSwitchTrafficSettings,
                          [](auto& r) { r.m_Argument.Traffic = false; }, &update)));
    EXPECT_TRUE(update.m_Result.isChanged);
    // Asked through a separate call, to show that the new value is held and not merely echoed in
    // the first answer.
    TrafficInfoExtension::GetTrafficMasterSettingStatusRecord status;
    EXPECT_EQ(RESULT, (call<TrafficInfoExtension, TrafficInfoExtension::GetTrafficMasterSettingStatusRecord>(
                          &TrafficInfoExtension::GetTrafficMasterSettingStatus, {}, &status)));
    EXPECT_FALSE(status.m_Result.IsOn);

    // The layers stay until settings are applied again.
    onMain([&] { EXPECT_TRUE(m_controller->lastMapLayers().front().on); });
    onMain([&] { m_controller->applySettings(1); });
    onMain([&] {
        for (const auto& layer : m_controller->lastMapLayers()) EXPECT_FALSE(layer.on) << layer.id;
        // The map views are told the same layers.
        ASSERT_EQ(sent.size(), 9u);
        for (const auto& layer : sent) EXPECT_FALSE(layer.on) << layer.id;
    });
}

// Changes one setting away from its default, then tries the reset types in turn: 1, 2 and 3 must
// leave the change alone, and 4 must undo it.
TEST_F(VicsControllerTest, OnlyAFactoryOrFullResetRestoresTheDefaults) {
    updateSettings([](auto& s) { s.etc20ReceivingSound = false; });
    onMain([&] { m_controller->applySettings(0); });
    for (std::int32_t type : {1, 2, 3}) {
        // One after another on the same controller, so a type that wrongly resets is named by the
        // number in the failure text.
        onMain([&] { m_controller->resetOperation(type); });
        EXPECT_FALSE(held().vicsSettings.etc20ReceivingSound) << type;
    }
    // Forgets the push of the update above, so the count at the end belongs to the reset alone.
    m_settings.clear();
    onMain([&] { m_controller->resetOperation(4); });
    const LocalVicsSettings after = held();
    EXPECT_TRUE(after.vicsSettings.etc20ReceivingSound);
    EXPECT_TRUE(after.masterSwitchTraffic);
    // The reset as a whole is one push, not one for each restored setting.
    EXPECT_EQ(1u, settingsPushes());
}

// Follows a details request through: the call is answered at once, the controller asks the engine,
// and the engine's later answer is published as an attribute.
TEST_F(VicsControllerTest, DetailsOfAMessageArePublishedFromTheEngine) {
    EXPECT_EQ(RESULT, (call<Traffic, Traffic::RequestTrafficMessageDetailsRecord>(
                          &Traffic::RequestTrafficMessageDetails,
                          [](auto& r) { r.m_Argument.trafficmessageID = 2; })));
    // RESULT above only says that the request was taken; the details arrive later, so the test has
    // to wait for the push.
    ASSERT_TRUE(waitOnMain([&] { return !m_details.values().empty(); }));
    onMain([&] {
        const auto details = m_details.values().back().trafficMessageDetailsInfo;
        EXPECT_EQ(2u, details.id);
        EXPECT_EQ(3400u, details.distanceToTmInMeters);
        // The distance is given twice, as a number in metres and as plain text without a unit.
        EXPECT_EQ("3400", details.distance);
        EXPECT_EQ(3400u, details.tmLengthInMeters);
        EXPECT_FALSE(details.isAlongRoute);
        EXPECT_EQ((std::vector<std::string>{"Accident", "Route 246, Aoyama 1-chome", "left lane closed"}),
                  details.textSections);
        // The valid flag is expected to stay false even though the details are filled in.
        EXPECT_FALSE(m_details.values().back().trafficMessageDetailsInfoValid);
        // A details answer is never taken for an emergency list.
        EXPECT_TRUE(m_latest.values().empty());
    });
    // Looks up the first getMessages call and joins its message id and its list of field numbers.
    // The fields are compared as text, so their order counts; without such a call the result is
    // empty and the comparison fails.
    EXPECT_EQ("2|52,51,53,49", [] {
        for (const control::Call& c : control::calls("traffic::TrafficMessages"))
            if (c.operation == "getMessages") return c.arguments[0] + "|" + c.arguments[1];
        return std::string();
    }());
}

// With the traffic-event icon table: a message's icon sets become image paths.
class VicsIconTest : public VicsControllerTest {
protected:
    // Writes the icon table and points the configuration to its folder. The first column is the
    // icon set's number and the sixth the image file. Set 5 appears twice on purpose: the later
    // row has to win.
    void prepare() override {
        m_folder = std::filesystem::path(::testing::TempDir()) / ("vics_icons_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the controller can read it.
        std::ofstream(m_folder / "TrafficEventInfos.csv")
            << "code;text;;;;icon;;;;level;;\n"
               "5;Accident;;;;accident.png;;;;1;;\n"
               "7;Road works;;;;works.png;;;;1;;\n"
               "5;Accident;;;;accident_new.png;;;;1;;\n";
        qz::base::config::Configuration::loadString("[mapviewer]\nti_icon_path = " + m_folder.string() + "\n");
    }
    // The controller is taken down first, so the folder is not removed while it is still in use.
    void TearDown() override {
        VicsControllerTest::TearDown();
        std::filesystem::remove_all(m_folder);
    }
    std::filesystem::path m_folder;
};

TEST_F(VicsIconTest, IconSetsOfTheTableBecomeImagePathsOfTheDetails) {
    // Message 2 has the icon sets 5 and 9; 9 is not in the table.
    EXPECT_EQ(RESULT, (call<Traffic, Traffic::RequestTrafficMessageDetailsRecord>(
                          &Traffic::RequestTrafficMessageDetails,
                          [](auto& r) { r.m_Argument.trafficmessageID = 2; })));
    ASSERT_TRUE(waitOnMain([&] { return !m_details.values().empty(); }));
    onMain([&] {
        const auto blobs = m_details.values().back().trafficMessageDetailsInfo.imageBlobs;
        // Two icon sets but one image: the set without a table row is left out and gets no empty
        // entry.
        ASSERT_EQ(1u, blobs.size());
        EXPECT_EQ(m_folder.string() + "/accident_new.png", blobs[0].iconFilePath);
    });
    // Three rows give two entries, because the second row for 5 replaces the first.
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_DEBUG, "numOfTrafficIconTable:2"));
}

// Just the newest details request counts. The test sends two in a row and checks that the first
// one's answer is noticed by its id, logged and dropped.
TEST_F(VicsControllerTest, ASupersededDetailsAnswerIsDropped) {
    // Both requests leave before either answer comes back.
    onMain([&] {
        // Both requests are made within one task of the main agent, so neither answer can be
        // handled there between them.
        for (std::uint32_t id : {1u, 3u}) {
            Traffic::RequestTrafficMessageDetailsRecord record;
            record.m_Routine = &recordAnswer<Traffic::RequestTrafficMessageDetailsRecord>;
            record.m_Argument.trafficmessageID = id;
            static_cast<Traffic&>(*m_controller)
                .RequestTrafficMessageDetails(Traffic::Call<Traffic::RequestTrafficMessageDetailsRecord>(&record));
        }
    });
    ASSERT_TRUE(waitOnMain([&] { return !m_details.values().empty(); }));
    onMain([&] {
        // The answer for message 1 is dealt with before that for 3, so a wrongly published one
        // would make this two, or put id 1 into the value.
        ASSERT_EQ(1u, m_details.values().size());
        EXPECT_EQ(3u, m_details.values().back().trafficMessageDetailsInfo.id);
        EXPECT_TRUE(m_latest.values().empty());
    });
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_WARN,
                               "the id is different with the m_requestTrafficMessageDetailsId. id :1"));
}

// Plays the engine's side of a list that another client owns. The controller learns of it through
// its listener, fetches the messages, publishes them and announces them, but does so only when
// there is something new.
TEST_F(VicsControllerTest, TheSharedListsNewMessagesArePublishedAndAnnouncedOnce) {
    // Another client (the online traffic) creates the list; its update reaches this controller.
    TrafficMessages* service = m_client->getTrafficMessages();
    service->createList("ONROUTE", "SORTBYROUTE", "FILTERROUTE", nullptr);
    ASSERT_TRUE(waitOnMain([&] { return !m_latest.values().empty(); }));
    onMain([&] {
        // The controller made no list itself; it took over the handle that came with the update.
        EXPECT_EQ(1u, m_controller->listHandle());
        const auto list = m_latest.values().back().wideEmergencyMessageList;
        ASSERT_EQ(1u, list.messageList.size());
        EXPECT_EQ("Congestion", list.messageList[0].kind);
        // Positions in the complete list count from 1.
        EXPECT_EQ(1, list.messageList[0].indexInCompleteList);
        EXPECT_EQ(1u, list.totalCount);
    });
    EXPECT_EQ((std::vector<std::string>{"traffic:emergency_info"}), m_tts.functions());

    // The same messages again: nothing new.
    control::notify<TrafficMessages>([](TrafficMessages::IListener& l) { l.onListUpdate(1, 1); });
    // The second fetch shows that the controller did look at the list again; that nothing follows
    // is therefore the result of the comparison, not of an ignored update.
    ASSERT_TRUE(control::waitForCall("traffic::TrafficMessages", "getMessages", 2, kTimeout));
    // A details answer queued behind the list's answer marks that the list was handled.
    call<Traffic, Traffic::RequestTrafficMessageDetailsRecord>(
        &Traffic::RequestTrafficMessageDetails, [](auto& r) { r.m_Argument.trafficmessageID = 2; });
    ASSERT_TRUE(waitOnMain([&] { return !m_details.values().empty(); }));
    // Still the one push from the first update, and likewise a single announcement below.
    onMain([&] { EXPECT_EQ(1u, m_latest.values().size()); });
    EXPECT_EQ(1u, m_tts.functions().size());
}

// With the online traffic serving the traffic interfaces the shared list holds its messages:
// an update of it is neither published as emergency messages nor announced.
TEST_F(VicsControllerTest, WithoutServingTrafficTheSharedListsUpdatesAreNoEmergencyMessages) {
    onMain([&] { m_controller->setServesTraffic(false); });
    TrafficMessages* service = m_client->getTrafficMessages();
    service->createList("ONROUTE", "SORTBYROUTE", "FILTERROUTE", nullptr);
    // A skipped update leaves no trace but its log line, so that line is what the test can wait
    // for.
    ASSERT_TRUE(waitOnMain([&] {
        return m_log.contains(qz::base::log::LEVEL_DEBUG,
                              "the online traffic's message list: no emergency messages in it");
    }));
    // The online traffic's own answers reach every listener of the service, this one too.
    const std::string skipped = "the online traffic's message list: no emergency messages in it";
    // The line may already have been logged several times by now, so the next wait counts from
    // here: two answers are injected and each adds one.
    const std::size_t before = m_log.count(qz::base::log::LEVEL_DEBUG, skipped);
    // Injected without a request of this controller, as answers to another client would arrive.
    control::notify<TrafficMessages>([](TrafficMessages::IListener& l) {
        l.onGetMessageIds(nullptr, {7});
        l.onGetMessages(nullptr, {emergency(7, {"大雪警報"})});
    });
    ASSERT_TRUE(waitOnMain(
        [&] { return m_log.count(qz::base::log::LEVEL_DEBUG, skipped) >= before + 2; }));
    onMain([&] {
        // The handle is still kept up to date, although the list's content is ignored.
        EXPECT_EQ(1u, m_controller->listHandle());
        EXPECT_TRUE(m_latest.values().empty());
    });
    EXPECT_TRUE(m_tts.functions().empty());
    // Not even a request goes to the engine: the update is put aside before any message is
    // fetched.
    EXPECT_EQ(0u, control::callCount("traffic::TrafficMessages", "getMessageIds"));
    EXPECT_EQ(0u, control::callCount("traffic::TrafficMessages", "getMessages"));
}

// The first text of the first message picks the announcement. Each case scripts the engine's
// replies with two messages, of which the second always has the same other kind, to show that it
// does not influence the choice.
TEST_F(VicsControllerTest, TheFirstMessagesKindChoosesTheAnnouncement) {
    struct Case {
        std::vector<std::string> texts;
        const char* function;
        const char* caption;
    };
    // A listed kind has its own function; one that is not listed falls back to
    // "traffic:emergency_info". A message with a single text gets an empty caption.
    const Case cases[] = {
        {{"波浪警報", "High waves", "Coast of Chiba"}, "traffic:high_waves", "High waves"},
        {{"大津波警報"}, "traffic:tsunami", ""},
        {{"unlisted"}, "traffic:emergency_info", ""},
    };
    // Each case needs ids not seen before, since known messages are not announced again. The cases
    // use 101 and 151, 102 and 152, 103 and 153.
    std::uint32_t id = 100;
    for (const Case& c : cases) {
        // A braced list is evaluated from left to right, so the second message's id + 50 already
        // sees the increased id.
        const std::vector<pellium::traffic::Message> messages = {emergency(++id, c.texts),
                                                                 emergency(id + 50, {"大雪警報"})};
        const std::vector<std::uint32_t> ids = {messages[0].id, messages[1].id};
        // The replies capture the ids and messages by value, because they are run later, when the
        // engine is asked.
        control::scriptReply<TrafficMessages>(
            "getMessageIds", [ids](TrafficMessages::IListener& l, pellium::Ticket t) {
                l.onGetMessageIds(t, ids);
            });
        control::scriptReply<TrafficMessages>(
            "getMessages", [messages](TrafficMessages::IListener& l, pellium::Ticket t) {
                l.onGetMessages(t, messages);
            });
        // Counted before the list is announced: the announcement may come before the next line.
        const std::size_t before = m_tts.functions().size();
        // A new list with handle 4 and then its update with two messages: that is the order in
        // which the engine would report them.
        control::notify<TrafficMessages>([](TrafficMessages::IListener& l) {
            l.onCreateList(nullptr, 4);
            l.onListUpdate(4, 2);
        });
        // Waits for exactly one more; a second announcement for the other message would break the
        // equality.
        ASSERT_TRUE(waitOnMain([&] { return m_tts.functions().size() == before + 1; })) << c.function;
        EXPECT_EQ(c.function, m_tts.functions().back());
        onMain([&] {
            const auto list = m_latest.values().back().wideEmergencyMessageList;
            ASSERT_EQ(2u, list.messageList.size());
            EXPECT_EQ(c.texts[0], list.messageList[0].kind);
            EXPECT_EQ(c.caption, list.messageList[0].caption);
            // The second message is listed after the first and not sorted by kind or id.
            EXPECT_EQ(2, list.messageList[1].indexInCompleteList);
            EXPECT_EQ(2u, list.totalCount);
        });
    }
}

// Two attributes stay silent from sign-in on, and a few calls have nothing behind them. Since
// call() returns -1 for a method that has not answered on return, RESULT here proves that they
// answer at once.
TEST_F(VicsControllerTest, UnservedAttributesNeverPushAndUnservedCallsAnswerAtOnce) {
    onMain([&] {
        EXPECT_TRUE(m_pageAvailable.values().empty());
        EXPECT_TRUE(m_listInfos.values().empty());
    });
    Traffic::GetVersionRecord version;
    EXPECT_EQ(RESULT, (call<Traffic, Traffic::GetVersionRecord>(&Traffic::GetVersion, {}, &version)));
    EXPECT_EQ(0, version.m_Result.apiVersion.MajorNum);
    EXPECT_EQ("", version.m_Result.apiVersion.VersionString);
    EXPECT_EQ(RESULT, (call<Traffic, Traffic::RequestWeatherDataRecord>(&Traffic::RequestWeatherData)));
    EXPECT_EQ(RESULT, (call<TrafficInfoExtension, TrafficInfoExtension::RequestHistoryRecord>(
                          &TrafficInfoExtension::RequestHistory)));
}

// The list is requested twice, without and with a frequency table, to show that a missing table is
// a normal state and that the names come from the table in a fixed order.
TEST_F(VicsControllerTest, TheAreaListComesFromTheFrequencyTable) {
    Probe<TrafficInfoExtension::UpdateVicsFmInfoAreaListRecord> areas;
    onMain([&] {
        // Signing in may push a first value; it is cleared so that only requested lists are
        // counted.
        m_controller->signInUpdateVicsFmInfoAreaList(areas.registration());
        areas.clear();
    });
    auto request = [&] {
        EXPECT_EQ(RESULT, (call<TrafficInfoExtension, TrafficInfoExtension::RequestVicsFmInfoAreaListRecord>(
                              &TrafficInfoExtension::RequestVicsFmInfoAreaList)));
    };
    // No table configured: nothing is published, and as configured that is no error.
    request();
    onMain([&] { EXPECT_TRUE(areas.values().empty()); });
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_DEBUG, "Prefecture list is empty at setPrefectureList()"));
    // A missing table gives a debug line but none at error level, neither for the empty list nor
    // for a failed opening.
    EXPECT_FALSE(m_log.contains(qz::base::log::LEVEL_ERROR, "Prefecture list is empty"));
    EXPECT_FALSE(m_log.contains(qz::base::log::LEVEL_ERROR, "Can't open"));

    // Tokyo is inserted first but JP-01 comes out first, so the published order is not that of
    // insertion.
    const std::string path = makeFrequencyTable(
        "vics_areas", {{"JP-13", "東京都", "Tokyo", 825, 13}, {"JP-01", "北海道", "Hokkaido", 855, 1}});
    // The path can be set on a running controller; the next request reads the new table.
    onMain([&] { m_controller->frequencyDatabase().setPath(path); });
    request();
    onMain([&] {
        ASSERT_EQ(1u, areas.values().size());
        const auto list = areas.values().back().vicsFmInfoAreaList;
        ASSERT_EQ(2u, list.size());
        EXPECT_EQ(1u, list[0].Index);
        EXPECT_EQ("北海道", list[0].Text);
        // The index is the position in the published list counted from 1, not the region code:
        // Tokyo has region 13 here and index 2.
        EXPECT_EQ(2u, list[1].Index);
        EXPECT_EQ("東京都", list[1].Text);
    });
    // Closed on the main agent before the file is deleted, so that no open database is left
    // pointing to it.
    onMain([&] { m_controller->frequencyDatabase().close(); });
    std::remove(path.c_str());
}

// Sends the same kind of command lines with the engineering switch off and on and compares the
// pushes on four attributes. The answer is the same in all cases, so only the pushes and the log
// tell whether a command ran.
TEST_F(VicsControllerTest, EngineeringCommandsRunOnlyWithTheEngineeringSwitchOn) {
    using qz::base::log::LEVEL_WARN;
    Probe<TrafficInfoExtension::EmergencyMessageHistoryListRecord> history;
    Probe<TrafficInfoExtension::DetourRouteDataRecord> detour;
    Probe<TrafficInfoExtension::VicsSourceConnectionRecord> source;
    onMain([&] {
        m_controller->signInEmergencyMessageHistoryList(history.registration());
        m_controller->signInDetourRouteData(detour.registration());
        m_controller->signInVicsSourceConnection(source.registration());
        // Drops the values pushed at sign-in; otherwise the sum below would not start at zero.
        history.clear();
        detour.clear();
        source.clear();
    });
    // Every line is answered with an empty result, also one refused, unknown or empty.
    auto run = [&](const std::string& line) { EXPECT_TRUE(debugCommand(line)) << line; };
    // Adds up the pushes of all four attributes a command could invent data for, so one number
    // shows whether anything got out.
    auto pushes = [&] {
        std::size_t count = 0;
        onMain([&] {
            count = m_latest.values().size() + history.values().size() + detour.values().size() +
                    source.values().size();
        });
        return count;
    };

    // Switched off (the default): nothing is invented.
    for (const char* line : {"wideEmergency 2", "routeChangedStatus 2 1 30 1 9", "setIRConnectionStatus 1"}) {
        run(line);
        EXPECT_EQ(0u, pushes()) << line;
    }
    EXPECT_TRUE(m_log.contains(LEVEL_WARN, "ExecuteDebugCommand wideEmergency refused"));

    // Switched on while the controller is running and still effective, so the switch is looked up
    // when a command comes in and not just at the start.
    qz::base::config::Configuration::loadString("[engineering]\nenabled = true\n");
    // One argument short: this command needs five and is turned down with a hint in the log,
    // without pushing half-filled data.
    run("routeChangedStatus 2 1 30 1");
    EXPECT_EQ(0u, pushes());
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_DEBUG,
                               "process call ExecuteDebugCommand routeChangeStatus, please check input parameter numbers!"));
    run("wideEmergency 2");
    run("routeChangedStatus 2 1 30 1 9");
    run("setIRConnectionStatus 1");
    run("noSuchCommand 1");
    run("");
    // Words are split at spaces only: a tab belongs to its word, and blanks make no command.
    run("setIRConnectionStatus\t1");
    run("   ");
    onMain([&] {
        // One push for the one valid command; the refused line from before the switch was turned
        // on is not caught up on.
        ASSERT_EQ(1u, m_latest.values().size());
        const auto list = m_latest.values().back().wideEmergencyMessageList;
        // The argument 2 gives three messages, at the indexes 0 to 2. Their captions count from 1,
        // so index 1 is "message 2".
        ASSERT_EQ(3u, list.messageList.size());
        EXPECT_EQ("tsunami", list.messageList[2].kind);
        EXPECT_EQ("caption of message 2!!", list.messageList[1].caption);
        EXPECT_EQ(3u, list.totalCount);
        ASSERT_EQ(1u, history.values().size());
        EXPECT_EQ(3u, history.values().back().wideEmergencyMessageList.totalCount);
        ASSERT_EQ(1u, detour.values().size());
        const auto data = detour.values().back().detourRouteData;
        // The five arguments "2 1 30 1 9" land in order in the status, the source flags, the
        // seconds gained, the reason and the trigger; the five checks from here on follow that
        // order.
        EXPECT_EQ(Types::DetourStatus::NEW_OPTIMIZED_ROUTE_ACTIVATED, data.detourStatus);
        EXPECT_EQ(1u, data.detourSourceFlags);
        EXPECT_EQ(30, data.timeAdvantageAsSeconds);
        EXPECT_EQ(Types::DetourReason::TRAFFIC_JAM, data.detourReason);
        EXPECT_EQ(Types::DetourTrigger::DL_AUTOMATIC, data.trigger);
        // Only the line with a space got through. Had the tab been taken as a separator, there
        // would be a second push here.
        ASSERT_EQ(1u, source.values().size());
        EXPECT_EQ(Types::VicsSource::BEACON, source.values().back().vicsSource);
        EXPECT_TRUE(source.values().back().isConnected);
    });
    // Invented messages are not announced.
    EXPECT_TRUE(m_tts.functions().empty());
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_ERROR,
                               "process call ExecuteDebugCommand. No command matched. input: noSuchCommand"));
    // Counted, because two lines look empty: "" is reported as empty, whereas three blanks are not
    // and end up as an unmatched command with an empty name.
    EXPECT_EQ(1u, m_log.count(qz::base::log::LEVEL_ERROR,
                              "process call ExecuteDebugCommand : input parameter is empty!"));
    // The command comes from outside: its control characters are logged as escapes.
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_ERROR,
                          "process call ExecuteDebugCommand. No command matched. input: setIRConnectionStatus\\t1"));
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_DEBUG,
                          "process call ExecuteDebugCommand : setIRConnectionStatus\\t1"));
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_DEBUG, "process call ExecuteDebugCommand :    "));
    // Uses has() and not contains(), as this text is also the beginning of the lines logged for
    // the other unmatched commands.
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_ERROR, "process call ExecuteDebugCommand. No command matched. input: "));
}

// Tries to have files read aloud from inside and outside the allowed folder. A single valid file
// is spoken; the others fail for their place, their size, their content or because they do not
// exist.
TEST_F(VicsControllerTest, OnlyFilesBelowTheEngineeringFolderAreSpoken) {
    namespace fs = std::filesystem;
    // The allowed folder lies one level below the test's own, so there is a real file next to it
    // that can be reached but must not be read.
    const fs::path top = fs::path(::testing::TempDir()) / ("vics_speak_" + std::to_string(::getpid()));
    const fs::path folder = top / "debug";
    fs::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the content is on disk when
    // write() returns.
    auto write = [](const fs::path& path, const std::string& text) { std::ofstream(path) << text; };
    write(folder / "hello.txt", "Hello from the engineering folder");
    write(folder / "empty.txt", "");
    write(top / "secret.txt", "outside");
    // Inside the folder and readable, but too long to be spoken.
    write(folder / "big.txt", std::string(70000, 'x'));
    // The link's own path lies inside the folder while its target does not, so comparing the paths
    // as text would not be enough.
    fs::create_symlink(top / "secret.txt", folder / "link.txt");
    qz::base::config::Configuration::loadString("[engineering]\nenabled = true\nfile_dir = " +
                                                folder.string() + "\n");
    struct Case {
        std::string path;
        bool spoken;
    };
    // Joining paths does not resolve "..", so the second path still begins with the folder's name
    // though it leads out of it. The last case is the folder itself, which is not a file.
    const Case cases[] = {
        {(folder / "hello.txt").string(), true},
        {(folder / ".." / "secret.txt").string(), false},
        {(folder / "link.txt").string(), false},
        {(folder / "empty.txt").string(), false},
        {(folder / "big.txt").string(), false},
        {(folder / "absent.txt").string(), false},
        {folder.string(), false},
    };
    for (const Case& c : cases) {
        const std::size_t before = m_tts.sentences().size();
        // The command is answered in the normal way also when the file is refused; only the spoken
        // sentences tell the difference.
        EXPECT_TRUE(debugCommand("speakSentence " + c.path + " 1"));
        EXPECT_EQ(before + (c.spoken ? 1 : 0), m_tts.sentences().size()) << c.path;
    }
    EXPECT_EQ((std::vector<std::string>{"Hello from the engineering folder"}), m_tts.sentences());
    // A refused path is logged by its length only.
    const std::string outside = (folder / ".." / "secret.txt").string();
    // The length is that of the path as it was sent, with its "..", not of the resolved one.
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_ERROR,
                               "readFileIntoVector refused: not a file below the engineering "
                               "folder (" + std::to_string(outside.size()) + " characters)"));
    // A file missing inside the folder cannot be opened; one missing outside is refused.
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_ERROR,
                               "readFileIntoVector file open error, File Name:" +
                                   (folder / "absent.txt").string()));
    // Differs from the missing file above in its place: it lies outside, so the log says no more
    // than its length.
    const std::string missing = (top / "absent.txt").string();
    EXPECT_TRUE(debugCommand("speakSentence " + missing + " 1"));
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_ERROR,
                               "readFileIntoVector refused: no such file below the engineering "
                               "folder (" + std::to_string(missing.size()) + " characters)"));
    // Neither the name nor the full path of a file outside may turn up in an error line.
    EXPECT_FALSE(m_log.contains(qz::base::log::LEVEL_ERROR, "secret.txt"));
    EXPECT_FALSE(m_log.contains(qz::base::log::LEVEL_ERROR, missing));
    // Switched off, not even a file inside is read.
    qz::base::config::Configuration::loadString("[engineering]\nenabled = false\n");
    // The same file that was spoken at the beginning, so the switch alone explains that nothing is
    // added.
    EXPECT_TRUE(debugCommand("speakSentence " + (folder / "hello.txt").string() + " 1"));
    EXPECT_EQ(1u, m_tts.sentences().size());
    fs::remove_all(top);
}

// With the host's tuner: a fake ExtHall the controller subscribes to once it connects.
class VicsTunerTest : public VicsControllerTest {
protected:
    using StationList = ExtHall::NaviMethUpdateVicsStationListOperation;
    using Region = ExtHall::NaviMethUpdateCurrentRegionOperation;

    // Connects the fake host already in SetUp(), before the controller is started.
    bool withHost() const override { return true; }
    // Two rows for JP-13 give one area two stations and two region codes; the single row for JP-07
    // is the simple counterpart. The configuration has to name the file before the controller is
    // made.
    void prepare() override {
        m_tablePath = makeFrequencyTable("vics_tuner", {{"JP-13", "東京都", "Tokyo", 825, 13},
                                                        {"JP-13", "東京都", "Tokyo", 800, 14},
                                                        {"JP-07", "福島県", "Fukushima", 904, 7}});
        qz::base::config::Configuration::loadString("[IVI]\nvics_frequency_table = " + m_tablePath + "\n");
    }
    // The base class first destroys the controller, which may have the table open; then the file
    // can go.
    void TearDown() override {
        VicsControllerTest::TearDown();
        std::remove(m_tablePath.c_str());
    }

    // The station lists sent so far (waiting for `count` in all), answered with success.
    std::vector<std::vector<std::uint32_t>> stationLists(std::size_t count) {
        // The count is that of all calls since the start of the test, answered ones included. A
        // test therefore raises it by one for each further list it expects.
        EXPECT_TRUE(m_hall.waitForCalls<StationList>(count));
        // Answers whatever is pending, which may be more than was waited for; a surplus list thus
        // shows up in the returned value.
        while (m_hall.pendingCalls<StationList>() > 0)
            m_hall.answer<StationList>(ExtHall::NaviMethUpdateVicsStationListRecord::STATUS_RESULT,
                                       [this](ExtHall::NaviMethUpdateVicsStationListRecord& call) {
                                           m_stationLists.push_back(call.m_Argument.aU32VicsStationList);
                                           call.m_Result.bResult = true;
                                           return true;
                                       });
        return m_stationLists;
    }
    // Works like stationLists(), with the regions collected over the whole test.
    std::vector<std::uint32_t> regions(std::size_t count) {
        EXPECT_TRUE(m_hall.waitForCalls<Region>(count));
        while (m_hall.pendingCalls<Region>() > 0)
            m_hall.answer<Region>(ExtHall::NaviMethUpdateCurrentRegionRecord::STATUS_RESULT,
                                  [this](ExtHall::NaviMethUpdateCurrentRegionRecord& call) {
                                      EXPECT_EQ(0u, call.m_Argument.u32Value);
                                      m_regions.push_back(call.m_Argument.u32Region);
                                      // The host answers the call but reports a failure in its
                                      // result, so the controller's warning for that case can be
                                      // tested along the way.
                                      call.m_Result.bResult = false;
                                      return true;
                                  });
        return m_regions;
    }
    // Set on the main agent because the observers are told on the calling thread, and the
    // controller is one of them.
    void subcountry(const std::string& code) {
        onMain([&] { m_position.setSubcountry(code, "name of " + code); });
    }
    // Updates the settings and applies them at once, since the tuner gets its stations on
    // applying.
    void chooseArea(bool automatic, std::uint32_t index) {
        updateSettings([&](auto& s) {
            s.vicsFmInfoAreaAuto = automatic;
            s.vicsFmInfoArea.Index = index;
        });
        onMain([&] { m_controller->applySettings(0); });
    }
    // Pushes one batch as the tuner would: a frequency and its blocks, each with a status, a block
    // number and its data.
    void darcBatch(std::uint32_t frequency, std::vector<navigation::ExtHallTypes::VicsDarcData> blocks) {
        ExtHall::NaviSignalVicsDarcDataStatus status;
        status.u32Frequency = frequency;
        status.aVicsDarcDataList = std::move(blocks);
        m_hall.push<ExtHall::NaviSignalVicsDarcDataAttribute>(status);
    }
    // Counts the calls to the engine's VICS control since the start of the test. It does not wait,
    // so it comes after a wait for the call in question.
    std::size_t engineCalls(const char* operation) {
        return control::callCount("vics::VicsControl", operation);
    }

    std::string m_tablePath;
    // Grow over the whole test and are never cleared, matching the total counts that
    // stationLists() and regions() are given.
    std::vector<std::vector<std::uint32_t>> m_stationLists;
    std::vector<std::uint32_t> m_regions;
};

// Goes through a host connection from start to reconnect: the two subscriptions, the connection
// status, and which station lists the choice of an area sends.
TEST_F(VicsTunerTest, AConnectedTunerIsSubscribedAndGetsTheChosenAreasStations) {
    using EventKind = ::qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;
    ASSERT_TRUE(m_hall.waitForEvent(EventKind::SIGN_IN, ExtHall::NaviSignalVicsDarcDataAttribute::INDEX));
    ASSERT_TRUE(m_hall.waitForEvent(EventKind::SIGN_IN, ExtHall::NaviSignalVicsTunerServerStatusAttribute::INDEX));
    Probe<TrafficInfoExtension::VicsSourceConnectionRecord> source;
    onMain([&] { m_controller->signInVicsSourceConnection(source.registration()); });
    onMain([&] {
        // The probe is not cleared after signing in: the present state is delivered at once, so
        // one value is there without any event.
        ASSERT_EQ(1u, source.values().size());
        EXPECT_EQ(Types::VicsSource::FM, source.values().back().vicsSource);
        EXPECT_TRUE(source.values().back().isConnected);
    });

    // Manual areas: area 7 is looked up as JP-07, area 13 as JP-13; the same area again sends
    // nothing.
    chooseArea(false, 7);
    chooseArea(false, 13);
    chooseArea(false, 13);
    // The table's 904 goes out as 9040, and area 13 sends both of its rows in the table's order. A
    // third list from the repeated area would be noticed at the next count.
    EXPECT_EQ((std::vector<std::vector<std::uint32_t>>{{9040}, {8250, 8000}}), stationLists(2));
    // A reconnect sends the manual area's stations again.
    onMain([&] {
        m_controller->setExtHallProxy(qz::comm::DynamicProxy<ExtHall>(qz::comm::LocalProxy<ExtHall>(
            m_hallAgent, qz::core::AutoPtr<ExtHall>(&m_hall, nullptr))));
    });
    EXPECT_EQ((std::vector<std::uint32_t>{8250, 8000}), stationLists(3).back());
    // Automatic before any sub-country: the (empty) automatic list.
    chooseArea(true, 13);
    EXPECT_EQ(std::vector<std::uint32_t>(), stationLists(4).back());
    // The list is logged with a comma before each value, the first one included.
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_DEBUG, "sendFrequencyList: freq = ,8250,8000"));
}

// A change of the sub-country always matters for the region but for the stations only in automatic
// mode. The test walks through both modes, an unknown code, a reconnect and a missing table,
// counting regions and station lists as it goes.
TEST_F(VicsTunerTest, TheSubCountrySendsRegionAndInAutomaticModeTheStations) {
    chooseArea(false, 0);
    // No row belongs to area 0, so an empty list is sent rather than none at all.
    EXPECT_EQ(std::vector<std::uint32_t>(), stationLists(1).back());
    // Manual: the region only.
    subcountry("JP-07");
    EXPECT_EQ((std::vector<std::uint32_t>{7}), regions(1));
    // The fake refuses each region in its result. The controller logs that and still goes on to
    // send later ones.
    ASSERT_TRUE(waitOnMain([&] { return m_log.contains(qz::base::log::LEVEL_WARN, "NaviMethUpdateCurrentRegion failed"); }));
    chooseArea(true, 0);
    // Switching to automatic uses the sub-country reported earlier: JP-07 is still known and gives
    // 9040 without a new report.
    ASSERT_EQ((std::vector<std::uint32_t>{9040}), stationLists(2).back());
    // Automatic: region and stations; the same code again sends nothing.
    subcountry("JP-13");
    subcountry("JP-13");
    // JP-13 has rows with the regions 13 and 14, and 14 is the one sent. The repeated report adds
    // nothing.
    EXPECT_EQ((std::vector<std::uint32_t>{7, 14}), regions(2));
    EXPECT_EQ((std::vector<std::uint32_t>{8250, 8000}), stationLists(3).back());
    // A code the table does not know: no stations, region 0.
    subcountry("JP-99");
    // An unknown code is not ignored: region 0 and an empty list replace what the tuner had
    // before.
    EXPECT_EQ(0u, regions(3).back());
    EXPECT_EQ(std::vector<std::uint32_t>(), stationLists(4).back());
    // After a reconnect the same code is sent again.
    subcountry("JP-13");
    onMain([&] {
        m_controller->setExtHallProxy(qz::comm::DynamicProxy<ExtHall>(qz::comm::LocalProxy<ExtHall>(
            m_hallAgent, qz::core::AutoPtr<ExtHall>(&m_hall, nullptr))));
    });
    subcountry("JP-13");
    // In order: JP-07, JP-13, the unknown JP-99, JP-13, and JP-13 once more after the reconnect.
    // Without the reconnect the last report would have been dropped as a repetition.
    EXPECT_EQ((std::vector<std::uint32_t>{7, 14, 0, 14, 14}), regions(5));
    // The manual list, the one from switching to automatic, and one for each of the four later
    // reports. The reconnect itself adds none in automatic mode.
    EXPECT_EQ(6u, stationLists(6).size());
    // Without a table the lookup fails: region 2 and the automatic area's stations.
    onMain([&] {
        // Closed before the path is changed, so the next lookup cannot go on using the table that
        // is still open.
        m_controller->frequencyDatabase().close();
        m_controller->frequencyDatabase().setPath("");
    });
    subcountry("JP-07");
    // A failed lookup sends region 2, unlike a code that was looked up and not found, which sends
    // 0.
    EXPECT_EQ(2u, regions(6).back());
    EXPECT_EQ(std::vector<std::uint32_t>(), stationLists(7).back());
}

// Changes the language on a running controller and reads the newest published area list after each
// change; no request is needed in between.
TEST_F(VicsTunerTest, TheLanguageChoosesTheAreaNames) {
    Probe<TrafficInfoExtension::UpdateVicsFmInfoAreaListRecord> areas;
    onMain([&] { m_controller->signInUpdateVicsFmInfoAreaList(areas.registration()); });
    auto names = [&] {
        std::vector<std::string> texts;
        onMain([&] {
            // The newest push is enough: the read is queued on the main agent behind the change of
            // language, so the list made by that change is already there.
            const auto list = areas.values().back().vicsFmInfoAreaList;
            for (const auto& area : list) texts.push_back(std::to_string(area.Index) + " " + area.Text);
        });
        return texts;
    };
    struct Case {
        const char* language;
        std::vector<std::string> names;
    };
    // Japanese gets the Japanese column. English and any other language tried here, such as
    // Korean, get the English one; the order of the areas stays the same.
    const Case cases[] = {
        {"eng", {"1 Fukushima", "2 Tokyo"}},
        {"jpn", {"1 福島県", "2 東京都"}},
        {"kor", {"1 Fukushima", "2 Tokyo"}},
    };
    for (const Case& c : cases) {
        onMain([&] { m_configuration.setLocale(c.language, "JPN"); });
        EXPECT_EQ(c.names, names()) << c.language;
    }
}

// Sends a batch with good and bad blocks through to the engine, then a tuner status and the end of
// the subscription, which both show only in the log.
TEST_F(VicsTunerTest, GoodDarcBlocksReachTheEngineAndBadOnesAreCounted) {
    // The second block is the bad one: its status is the character '0', not the number. It must
    // not keep the third one from being passed on.
    darcBatch(8250, {{2, '1', {1, 2, 3}}, {'0', '2', {4}}, {3, '3', {5, 6}}});
    ASSERT_TRUE(control::waitForCall("vics::VicsControl", "setDarcData", 2, kTimeout));
    ASSERT_TRUE(waitOnMain([&] {
        return m_log.contains(qz::base::log::LEVEL_DEBUG,
                              "NaviSignalVicsDarcData received from frq: 8250, number of errors/packets: 1/3");
    }));
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_WARN,
                               "CRC check failed. RegisterStatus == 0; RegisterBlockNumber == 2"));
    const auto calls = control::calls("vics::VicsControl");
    std::vector<std::string> sizes;
    for (const auto& c : calls)
        if (c.operation == "setDarcData") sizes.push_back(c.arguments.front());
    // The blocks with three bytes and two bytes arrive in their order; the single byte of the bad
    // block does not.
    EXPECT_EQ((std::vector<std::string>{"3 bytes", "2 bytes"}), sizes);

    // The tuner's status goes to the log as text.
    m_hall.push<ExtHall::NaviSignalVicsTunerServerStatusAttribute>({4, 4});
    // The same number 4 is sent twice but reads differently, as status and state have separate
    // tables. The log puts the two texts together without a space, hence "ProgressTuner".
    ASSERT_TRUE(waitOnMain([&] {
        return m_log.contains(qz::base::log::LEVEL_DEBUG,
                              "printTunerStatus Tuner status: Requested is accepted and Command execution is in "
                              "ProgressTuner state: Tuner Server currently off");
    }));
    // The host ending the subscription is logged.
    m_hall.cancelAll<ExtHall::NaviSignalVicsDarcDataAttribute>();
    ASSERT_TRUE(waitOnMain(
        [&] { return m_log.contains(qz::base::log::LEVEL_WARN, "NaviSignalVicsDarcDataSubscription canceled"); }));
}

// The engine can name stations too. They are passed to the tuner in automatic mode, ignored in
// manual mode, and never stored as the area's own list.
TEST_F(VicsTunerTest, EngineStationsAreSentOnlyInAutomaticMode) {
    auto report = [] {
        ASSERT_TRUE(control::notify<pellium::vics::VicsControl>([](pellium::vics::VicsControl::IListener& l) {
            // Two stations with two and one frequencies become one flat list of three, each value
            // multiplied by ten.
            l.onUpdateFMStation({{"NHK FM", {825, 800}}, {"J-WAVE", {904}}});
        }));
    };
    report();
    // No area was chosen before this, so the settings are still at their default, which is
    // automatic.
    EXPECT_EQ((std::vector<std::uint32_t>{8250, 8000, 9040}), stationLists(1).back());
    // The engine's list does not replace the automatic area's.
    onMain([&] { EXPECT_TRUE(m_controller->currentFrequencies().empty()); });
    chooseArea(false, 0);
    report();
    // In manual mode nothing is sent, so the log line is the sign that the report was handled and
    // the lists can be counted.
    ASSERT_TRUE(waitOnMain([&] {
        return m_log.contains(qz::base::log::LEVEL_DEBUG,
                              "onUpdateFMStation. size=2, m_localSettings.vicsSettings.m_vicsFmInfoAreaAuto =0");
    }));
    // Only the manual area's (empty) list followed.
    EXPECT_EQ((std::vector<std::vector<std::uint32_t>>{{8250, 8000, 9040}, {}}), stationLists(2));
    // An empty task as a barrier: once it has run, the tasks queued on the main agent before it
    // are done, and a wrongly sent list would have left the controller.
    onMain([] {});
    EXPECT_EQ(0u, m_hall.pendingCalls<StationList>());
}

// Two connects in a row both open the phase at the engine and restart its timer. When the timer
// runs out, the phase is closed once.
TEST_F(VicsTunerTest, ABeaconPhaseIsOpenedAgainByEachConnectAndClosedAfterAMinute) {
    onMain([&] { m_controller->setIRConnectionStatus(true); });
    onMain([&] { m_controller->setIRConnectionStatus(true); });
    ASSERT_TRUE(control::waitForCall("vics::VicsControl", "startUpdateLBData", 2, kTimeout));
    ASSERT_TRUE(waitOnMain([&] { return m_timers.periods().size() == 2; }));
    // The periods are in microseconds: 60000000 is one minute. Both starts are listed, though just
    // one timer is left.
    EXPECT_EQ((std::vector<std::int64_t>{60000000, 60000000}), m_timers.periods());
    EXPECT_EQ((std::vector<std::int64_t>{0, 0}), m_timers.delays());
    // The second connect stopped the first timer; with both running the phase would be closed too
    // early or twice.
    ASSERT_TRUE(waitOnMain([&] { return m_timers.running() == 1; }));
    m_timers.fire();
    ASSERT_TRUE(control::waitForCall("vics::VicsControl", "stopUpdateLBData", 1, kTimeout));
    ASSERT_TRUE(waitOnMain([&] { return m_timers.running() == 0; }));
    onMain([&] { EXPECT_FALSE(m_controller->timerRunning("timeOut Check IR Beacon")); });
    // The engine's answers are only logged.
    ASSERT_TRUE(waitOnMain([&] { return m_log.contains(qz::base::log::LEVEL_DEBUG, "onStopUpdateLBData is called"); }));
    // Counted last, after the engine's answers were handled, so calls made in reply to them would
    // be included.
    EXPECT_EQ(2u, engineCalls("startUpdateLBData"));
    EXPECT_EQ(1u, engineCalls("stopUpdateLBData"));
}

// Push data open an ETC phase, and each further batch prolongs it. It ends when its timer runs out
// or when the area is left, whichever comes first, and a phase that is not open cannot be closed.
TEST_F(VicsTunerTest, AnEtcPushPhaseEndsFourSecondsAfterItsLastDataOrWhenTheAreaIsLeft) {
    // Leaving the area without a phase sends nothing.
    onMain([&] { m_controller->setEtcConnectionStatus(false); });
    for (int i = 0; i < 3; ++i) onMain([&] { m_controller->setEtcPushDataReceived({1, 2, 3}); });
    ASSERT_TRUE(control::waitForCall("vics::VicsControl", "updateRWData", 3, kTimeout));
    // Three batches but one start: only the first finds the phase closed. The earlier leaving of
    // the area has also sent no stop, as the next check shows.
    EXPECT_EQ(1u, engineCalls("startUpdateRWData"));
    EXPECT_EQ(0u, engineCalls("stopUpdateRWData"));
    // The push data also make the engine report reception: the first report starts the
    // reception timer, the later ones leave it running; each push data restarts the ETC timer.
    auto started = [&](std::int64_t period) {
        const auto periods = m_timers.periods();
        return std::count(periods.begin(), periods.end(), period);
    };
    // Two timers are left running: the four-second one, started three times in all, and the
    // reception timer. Waiting for all three conditions makes sure that the engine's reports have
    // been handled too.
    ASSERT_TRUE(waitOnMain([&] {
        return m_log.count(qz::base::log::LEVEL_DEBUG, "onVicsL1L2Status") == 3 &&
               started(4000000) == 3 && m_timers.running() == 2;
    }));
    // 600000000 microseconds are ten minutes. One start for three reports shows that the reception
    // timer was left alone.
    onMain([&] { EXPECT_EQ(1, started(600000000)); });
    // Lets both timers run out, so none is running afterwards.
    m_timers.fire();
    ASSERT_TRUE(control::waitForCall("vics::VicsControl", "stopUpdateRWData", 1, kTimeout));
    ASSERT_TRUE(waitOnMain([&] { return m_timers.running() == 0; }));
    onMain([&] { EXPECT_FALSE(m_controller->timerRunning("timeOut Check Push Data")); });
    // A new phase, ended by leaving the area.
    onMain([&] { m_controller->setEtcPushDataReceived({4}); });
    onMain([&] { m_controller->setEtcConnectionStatus(false); });
    // Leaving a second time finds no open phase; the total of two stops below would otherwise be
    // three.
    onMain([&] { m_controller->setEtcConnectionStatus(false); });
    ASSERT_TRUE(control::waitForCall("vics::VicsControl", "stopUpdateRWData", 2, kTimeout));
    EXPECT_EQ(2u, engineCalls("startUpdateRWData"));
    EXPECT_EQ(2u, engineCalls("stopUpdateRWData"));
}

// Checks that calls for the engine arrive with the right arguments, first from the controller's
// own methods and then from engineering commands.
TEST_F(VicsTunerTest, HooksAndEngineeringCommandsReachTheEnginesVicsControl) {
    onMain([&] {
        m_controller->clearEtcMemory(5);
        m_controller->forwardToVicsControl(1, 2, 3, 4);
    });
    ASSERT_TRUE(control::waitForCall("vics::VicsControl", "forwardRequest", 1, kTimeout));
    // Takes the first recorded call of that name and leaves out its last argument, which is not
    // compared. Without such a call the list is empty.
    auto arguments = [](const char* operation) {
        for (const auto& c : control::calls("vics::VicsControl"))
            if (c.operation == operation) return std::vector<std::string>(c.arguments.begin(), c.arguments.end() - 1);
        return std::vector<std::string>();
    };
    EXPECT_EQ((std::vector<std::string>{"5"}), arguments("clearEtcMemory"));
    // The four values are passed on in their order, with one further 1 among the leading ones.
    EXPECT_EQ((std::vector<std::string>{"1", "1", "2", "3", "4"}), arguments("forwardRequest"));

    // The engineering commands open and close the phases; a raw data file is replayed only
    // from below the engineering folder.
    namespace fs = std::filesystem;
    const fs::path top = fs::path(::testing::TempDir()) / ("vics_replay_" + std::to_string(::getpid()));
    fs::create_directories(top / "debug");
    std::ofstream(top / "debug" / "fm.raw") << "raw";
    std::ofstream(top / "outside.raw") << "raw";
    qz::base::config::Configuration::loadString("[engineering]\nenabled = true\nfile_dir = " +
                                                (top / "debug").string() + "\n");
    // One beacon phase opened and closed, one ETC phase opened, then two replays, of which the
    // first leads out of the folder through "..". All five are answered alike.
    for (const std::string& line : std::vector<std::string>{"IrBeaconAreaInOut 1", "IrBeaconAreaInOut 0", "EtcAreaInOut 1",
                                   "ReplayVicsRawDataFile " + (top / "debug" / ".." / "outside.raw").string(),
                                   "ReplayVicsRawDataFile " + (top / "debug" / "fm.raw").string()})
        EXPECT_TRUE(debugCommand(line));
    ASSERT_TRUE(control::waitForCall("vics::VicsControl", "replayRawDataFile", 1, kTimeout));
    ASSERT_TRUE(control::waitForCall("vics::VicsControl", "stopUpdateLBData", 1, kTimeout));
    EXPECT_EQ(1u, engineCalls("startUpdateLBData"));
    // Two replays were asked for and one arrived, so the outside file was stopped before it
    // reached the engine.
    EXPECT_EQ(1u, engineCalls("replayRawDataFile"));
    // The engine gets the resolved path. The expectation is resolved as well, since the temporary
    // folder may itself lie behind a symbolic link.
    EXPECT_EQ((std::vector<std::string>{fs::canonical(top / "debug" / "fm.raw").string(), "0", "0", "1"}),
              arguments("replayRawDataFile"));
    fs::remove_all(top);
}

// Follows the published reception status through a first reception, a newer one, the end of the
// ten minutes, a new start and the loss of the source. The number of pushes is used as the clock:
// each step waits for exactly one more.
TEST_F(VicsTunerTest, TheReceptionStatusShowsTheNewestTimeUntilTenMinutesAfterTheFirstReception) {
    Probe<Traffic::TrafficServiceReceptionStatusInfoRecord> reception;
    onMain([&] { m_controller->signInTrafficServiceReceptionStatusInfo(reception.registration()); });
    // Returns a copy of the newest status; at least one exists because signing in delivers the
    // present one.
    auto last = [&] {
        Traffic::TrafficServiceReceptionStatusInfoStatus value;
        onMain([&] { value = reception.values().back(); });
        return value;
    };
    // Nothing received yet.
    EXPECT_EQ(navigation::TrafficMessageInfos::TrafficReceptionState::NOT_AVAILABLE,
              last().trafficServiceReceptionStatusInfo.trafficReceptionState);
    EXPECT_EQ("VICS", last().trafficServiceReceptionStatusInfo.serviceName);
    const std::int64_t first = 1767272742;  // 2026-01-01 13:05:42 UTC
    // Reports each source as a pair of a receiving flag and the time of its last data, in seconds
    // since 1970.
    auto l1l2 = [](std::map<std::int32_t, pellium::vics::SourceStatus> status) {
        ASSERT_TRUE(control::notify<pellium::vics::VicsL1L2>(
            [status](pellium::vics::VicsL1L2::IListener& l) { l.onVicsL1L2Status(status); }));
    };
    // Source 1 has the later time but is not receiving, so its time must not be taken.
    l1l2({{0, {true, first}}, {1, {false, first + 999}}});
    ASSERT_TRUE(waitOnMain([&] { return reception.values().size() == 2; }));
    auto info = last().trafficServiceReceptionStatusInfo;
    EXPECT_EQ(navigation::TrafficMessageInfos::TrafficReceptionState::OK, info.trafficReceptionState);
    // Hours and minutes only: 13:05:42 is cut to 13:05, while the UTC field below keeps the full
    // seconds.
    EXPECT_EQ("13:05", info.trafficReceptionTime);
    EXPECT_EQ(static_cast<std::uint64_t>(first), info.trafficReceptionTimeUTC);
    EXPECT_TRUE(info.trafficServiceReceptionStatus);
    EXPECT_TRUE(info.trafficReceptionTimeValid);
    EXPECT_TRUE(last().trafficServiceReceptionStatusInfoValid);
    ASSERT_TRUE(waitOnMain([&] { return m_timers.running() == 1; }));
    EXPECT_EQ((std::vector<std::int64_t>{600000000}), m_timers.periods());

    // Five minutes later, from the traffic control: the newer time; the ten minutes still count
    // from the first reception, the timer is neither stopped nor started again.
    ASSERT_TRUE(control::notify<pellium::traffic::TIControl>([first](pellium::traffic::TIControl::IListener& l) {
        // Source 3 has just one of its three flags set and still counts as receiving. Source 4 has
        // none, so its later time is ignored.
        l.onTrafficDataSourceKindState({{3, {false, true, false, first + 300}}, {4, {false, false, false, first + 900}}});
    }));
    ASSERT_TRUE(waitOnMain([&] { return reception.values().size() == 3; }));
    // 300 seconds after 13:05:42 is 13:10:42.
    EXPECT_EQ("13:10", last().trafficServiceReceptionStatusInfo.trafficReceptionTime);
    onMain([&] {
        EXPECT_EQ(1u, m_timers.running());
        EXPECT_EQ((std::vector<std::int64_t>{600000000}), m_timers.periods());
    });

    // Ten minutes after the first reception: not available, though the second came later.
    m_timers.fire();
    ASSERT_TRUE(waitOnMain([&] { return reception.values().size() == 4; }));
    info = last().trafficServiceReceptionStatusInfo;
    EXPECT_EQ(navigation::TrafficMessageInfos::TrafficReceptionState::NOT_AVAILABLE, info.trafficReceptionState);
    // The old time is cleared and marked as not valid, so it cannot be shown as if it were
    // current.
    EXPECT_EQ("", info.trafficReceptionTime);
    EXPECT_FALSE(info.trafficReceptionTimeValid);
    ASSERT_TRUE(waitOnMain([&] { return m_timers.running() == 0; }));
    // The next reception shows OK with its time and starts the ten minutes again.
    l1l2({{0, {true, first + 1200}}});
    ASSERT_TRUE(waitOnMain([&] { return reception.values().size() == 5; }));
    info = last().trafficServiceReceptionStatusInfo;
    EXPECT_EQ(navigation::TrafficMessageInfos::TrafficReceptionState::OK, info.trafficReceptionState);
    // 1200 seconds after 13:05:42 is 13:25:42. The time that ran out before does not hold back a
    // new reception.
    EXPECT_EQ("13:25", info.trafficReceptionTime);
    ASSERT_TRUE(waitOnMain([&] { return m_timers.running() == 1; }));
    // Two starts in the whole test, one for each time that reception began.
    EXPECT_EQ((std::vector<std::int64_t>{600000000, 600000000}), m_timers.periods());
    // No source receiving: not available, and the timer stops.
    l1l2({{0, {false, first}}});
    ASSERT_TRUE(waitOnMain([&] { return reception.values().size() == 6; }));
    EXPECT_EQ(navigation::TrafficMessageInfos::TrafficReceptionState::NOT_AVAILABLE,
              last().trafficServiceReceptionStatusInfo.trafficReceptionState);
    ASSERT_TRUE(waitOnMain([&] { return m_timers.running() == 0; }));
}

// Pages: the stand-in engine holds FM pages and travel times once it has DARC data.
class VicsPagesTest : public VicsTunerTest {
protected:
    // Signs in three more probes once the controller is running, and clears them so that the first
    // values a test sees come from its own actions.
    void SetUp() override {
        VicsTunerTest::SetUp();
        onMain([&] {
            m_controller->signInUpdatePage(m_pages.registration());
            m_controller->signInUpdateHistory(m_history.registration());
            m_controller->signInUpdateAvailablePageList(m_available.registration());
            m_pages.clear();
            m_history.clear();
            m_available.clear();
        });
    }
    // One good DARC block is enough for the engine to report its pages. Waiting for the last of
    // the histories makes sure that the page list and the travel times have arrived as well.
    void receiveFm() {
        darcBatch(8250, {{2, 1, {1}}});
        // One history per listed set, completed set and travel-time table.
        ASSERT_TRUE(waitOnMain([&] { return !m_available.values().empty() && m_history.values().size() == 3; }));
    }
    // Returns only the status of the answer. The page itself comes through the update-page
    // attribute, for engine pages some time later.
    int requestPage(Kind kind, std::uint16_t program, std::uint8_t page) {
        return call<TrafficInfoExtension, TrafficInfoExtension::RequestPageRecord>(
            &TrafficInfoExtension::RequestPage, [&](auto& r) {
                r.m_Argument.selectPage.kind = kind;
                r.m_Argument.selectPage.fmProgramNo = program;
                r.m_Argument.selectPage.pageNo = page;
            });
    }
    // Reads the newest pushed page, so a page must have been pushed since the probe was cleared.
    Types::VicsPage lastPage() {
        Types::VicsPage page;
        onMain([&] { page = m_pages.values().back().vicsPage; });
        return page;
    }
    static constexpr int ERROR = TrafficInfoExtension::RequestPageRecord::STATUS_ERROR;

    Probe<TrafficInfoExtension::UpdatePageRecord> m_pages;
    Probe<TrafficInfoExtension::UpdateHistoryRecord> m_history;
    Probe<TrafficInfoExtension::UpdateAvailablePageListRecord> m_available;
};

// Required-time pages are made by the controller from the engine's travel times. Before there are
// any, a request is answered with a notice or an error; later the table's entries become pages.
TEST_F(VicsPagesTest, RequiredTimePagesWaitForTheEnginesTravelTimes) {
    EXPECT_EQ(RESULT, requestPage(Kind::FM_REQUIRED_TIME, 0, 0));
    // Page 0 without data is no error: the page is published with the text that the information is
    // not ready yet.
    EXPECT_EQ("情報が準備できていません", lastPage().fmStatusString);
    EXPECT_EQ(Kind::FM_REQUIRED_TIME, lastPage().currentPage.kind);
    // A definite page number does need a table. None has come from the beacon, so page 1 lies
    // beyond its end.
    EXPECT_EQ(ERROR, requestPage(Kind::BEACON_REQUIRED_TIME, 0, 1));
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_ERROR, "required time index size over"));

    // The beacon's table (a table of another source is ignored) joins the history.
    for (int source : {5, 1})
        ASSERT_TRUE(control::notify<pellium::vics::VicsL1L2>([source](pellium::vics::VicsL1L2::IListener& l) {
            // A route with a single place name and a travel time of 40 minutes, to see what
            // happens to the end point.
            l.onUnitTravelTimeContainer(source, 1767272742, {{{"海老名"}, -1, 40}});
        }));
    ASSERT_TRUE(waitOnMain([&] { return m_history.values().size() == 2; }));
    onMain([&] {
        const auto history = m_history.values().back().availablePagesHistory;
        ASSERT_EQ(1u, history.size());
        EXPECT_EQ(Kind::BEACON_REQUIRED_TIME, history[0].kind);
        EXPECT_EQ(1767272742u, history[0].receptionTimeUTC);
    });
    // Required-time pages have the program number 65535, which the history uses for them as well.
    EXPECT_EQ(RESULT, requestPage(Kind::BEACON_REQUIRED_TIME, 65535, 1));
    const Types::VicsPage page = lastPage();
    // The only name becomes the start point; the end point stays empty instead of repeating it.
    EXPECT_EQ("海老名", page.requiredTime.startPoint);
    EXPECT_EQ("", page.requiredTime.endPoint);
    EXPECT_EQ("40分", page.requiredTime.travelTime);
    EXPECT_EQ(1767272742u, page.currentPage.receptionTimeUTC);
}

// Takes FM data through the whole chain: the list of new pages with its sound, the history, an
// engine page shown on request, and the required-time pages that come from the same data.
TEST_F(VicsPagesTest, NewPagesAreListedSoundedAndShownOnRequest) {
    receiveFm();
    onMain([&] {
        const auto listed = m_available.values().back().availablePagesList;
        ASSERT_EQ(2u, listed.size());
        EXPECT_EQ(Kind::FM_TEXT, listed[0].kind);
        EXPECT_EQ(1u, listed[0].fmProgramNo);
        EXPECT_EQ(2u, listed[1].pageNo);
        EXPECT_TRUE(listed[0].isImportantPage);
        // The history: the engine's pages, then the FM required-time table.
        const auto history = m_history.values().back().availablePagesHistory;
        // Two pages from the engine and one entry for the whole required-time table, although the
        // table itself has two pages.
        ASSERT_EQ(3u, history.size());
        EXPECT_EQ(Kind::FM_REQUIRED_TIME, history[2].kind);
        EXPECT_EQ(65535u, history[2].fmProgramNo);
        EXPECT_EQ(1u, history[2].pageNo);
        EXPECT_FALSE(history[2].isImportantPage);
        EXPECT_TRUE(history[0].isImportantPage);
    });
    // Two pages are listed but a single sound is played for the list.
    EXPECT_EQ((std::vector<std::string>{"traffic:sound_pi"}), m_tts.functions());

    // The FM top page for program 0, page 0.
    EXPECT_EQ(RESULT, requestPage(Kind::FM_TEXT, 0, 0));
    // This page is fetched from the engine, so it is not there yet when the request is answered.
    ASSERT_TRUE(waitOnMain([&] { return !m_pages.values().empty(); }));
    const Types::VicsPage page = lastPage();
    // Program 0 with page 0 is not a real page; it is resolved to program 1, page 1.
    EXPECT_EQ(1u, page.currentPage.fmProgramNo);
    EXPECT_EQ(1u, page.currentPage.pageNo);
    EXPECT_NE(std::string::npos, page.svgMsgData.find("首都高速"));
    // The length counts bytes, not characters. A Japanese character such as those in this text
    // takes three bytes in UTF-8.
    EXPECT_EQ(page.svgMsgData.size(), page.msgDataLen);
    EXPECT_FALSE(page.audioMessage.empty());
    EXPECT_TRUE(page.pageAudioPlaying);  // audio and sound auto-play (on by default)
    ASSERT_EQ(2u, page.keyCodeMap.size());
    // Key 2 leads to page 2: the map ties the keys to the pages they open.
    EXPECT_EQ(2u, page.keyCodeMap[1].keyCode);
    EXPECT_EQ(2u, page.keyCodeMap[1].selectPage.pageNo);
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2}), page.pagesInProgram);
    EXPECT_EQ(2u, page.highestPageInProgram);

    // A page the engine does not hold: the error is logged.
    EXPECT_EQ(RESULT, requestPage(Kind::FM_TEXT, 1, 9));
    // RESULT for the request again means only that it was taken; that the page does not exist
    // comes back from the engine later.
    ASSERT_TRUE(waitOnMain([&] { return m_log.contains(qz::base::log::LEVEL_WARN, "onGetPageError : errCode=1"); }));

    // The required-time table, page by page.
    struct Case {
        std::uint8_t page;
        const char* start;
        const char* end;
        std::vector<std::string> via;
        const char* travel;
    };
    // The first name is the start, the last the end and any between are via points, an empty list
    // if there are none. From one hour on, the time is split into hours and minutes.
    const Case cases[] = {{1, "霞が関", "浦安", {"箱崎"}, "25分"}, {2, "用賀", "東京", {}, "1時間5分"}};
    for (const Case& c : cases) {
        EXPECT_EQ(RESULT, requestPage(Kind::FM_REQUIRED_TIME, 65535, c.page));
        // Can be read without waiting, unlike an engine page: the controller has the table and
        // publishes the page within the request.
        const Types::VicsPage times = lastPage();
        EXPECT_EQ(c.start, times.requiredTime.startPoint);
        EXPECT_EQ(c.end, times.requiredTime.endPoint);
        EXPECT_EQ(c.via, times.requiredTime.viaPoints);
        EXPECT_EQ(c.travel, times.requiredTime.travelTime);
        EXPECT_EQ((std::vector<std::uint8_t>{1, 2}), times.pagesInProgram);
        EXPECT_EQ(2u, times.highestPageInProgram);
        EXPECT_EQ(Kind::FM_REQUIRED_TIME, times.currentPage.kind);
    }
    // The table has two pages, so 3 is the first number past its end.
    EXPECT_EQ(ERROR, requestPage(Kind::FM_REQUIRED_TIME, 65535, 3));
    // Required-time pages are not the current page.
    onMain([&] { EXPECT_EQ(Kind::FM_TEXT, m_controller->currentPage().currentPage.kind); });
}

// Playing a page's audio publishes the page as playing. The mark goes off again when that very
// announcement ends or when the audio is stopped.
TEST_F(VicsPagesTest, PageAudioIsSpokenAndEndsWithItsAnnouncement) {
    Types::VicsPage page;
    page.audioMessage = "首都高速は渋滞です";
    EXPECT_EQ(RESULT, (call<TrafficInfoExtension, TrafficInfoExtension::PlayPageAudioRecord>(
                          &TrafficInfoExtension::PlayPageAudio, [&](auto& r) { r.m_Argument.page = page; })));
    // Can be checked at once, since the text is spoken before the call is answered.
    EXPECT_EQ((std::vector<std::string>{"首都高速は渋滞です"}), m_tts.sentences());
    EXPECT_TRUE(lastPage().pageAudioPlaying);
    // Another announcement's end changes nothing; the page audio's own ends it.
    onMain([&] { m_controller->onAnnouncementStatus(7, bl::mgr::tts::NAVI_ANNOUNCEMENT_STATUS_PLAY_OK); });
    EXPECT_TRUE(lastPage().pageAudioPlaying);
    // 2 is the handle FakeTts returns from speakSentence(); the 7 before it belonged to no
    // announcement of this page.
    onMain([&] { m_controller->onAnnouncementStatus(2, bl::mgr::tts::NAVI_ANNOUNCEMENT_STATUS_PLAY_OK); });
    EXPECT_FALSE(lastPage().pageAudioPlaying);
    // Without audio nothing is spoken.
    EXPECT_EQ(RESULT, (call<TrafficInfoExtension, TrafficInfoExtension::PlayPageAudioRecord>(
                          &TrafficInfoExtension::PlayPageAudio)));
    // The request without a text was answered with RESULT too; it adds no sentence and leaves an
    // error in the log.
    EXPECT_EQ(1u, m_tts.sentences().size());
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_ERROR,
                               "The method playPageAudio parameter m_page.m_audioMessage is empty."));
    EXPECT_EQ(RESULT, (call<TrafficInfoExtension, TrafficInfoExtension::StopPageAudioRecord>(
                          &TrafficInfoExtension::StopPageAudio)));
    EXPECT_FALSE(lastPage().pageAudioPlaying);
}

// Announces made-up page sets and checks which kinds get onto the list and which sound goes with
// them. The flags for availability and DSSS are varied, as the rules differ for pages that are not
// yet available.
TEST_F(VicsPagesTest, AnnouncedPagesAreListedByKindAndSource) {
    auto announce = [](std::vector<pellium::vics::PageEntry> pages) {
        ASSERT_TRUE(control::notify<pellium::vics::VicsL1L2>(
            [pages](pellium::vics::VicsL1L2::IListener& l) { l.onPageAvailable(pages); }));
    };
    // The kind also serves as the history number, so each entry in a set is easy to tell from
    // those of another kind.
    auto entry = [](int kind, bool available, bool dsss = false) {
        pellium::vics::PageEntry e;
        e.kind = kind;
        e.history = static_cast<std::uint32_t>(kind);
        e.available = available;
        e.dsss = dsss;
        return e;
    };
    auto listedKinds = [&] {
        std::vector<int> kinds;
        onMain([&] {
            const auto listed = m_available.values().back().availablePagesList;
            for (const auto& p : listed) kinds.push_back(static_cast<int>(p.kind));
        });
        return kinds;
    };
    // Available pages are listed unless their kind has no row or is 6, 7 or 8; the first one's
    // kind chooses the sound.
    announce({entry(17, true), entry(6, true), entry(7, true), entry(8, true), entry(12, true), entry(24, true),
              entry(1, true)});
    ASSERT_TRUE(waitOnMain([&] { return m_available.values().size() == 1; }));
    // Of the seven available pages, 6, 7, 8 and 24 are left out; the others keep the order in
    // which they were announced.
    EXPECT_EQ((std::vector<int>{17, 12, 1}), listedKinds());
    // Not yet available: beacon pages by the beacon rule (the figure refused with DSSS
    // information on and a DSSS page), urgent ones always.
    m_dsssBeaconInformation = true;
    // Kind 9 comes twice and is listed once: the DSSS one is refused and the other taken. Kinds 6,
    // 2 and 13 are not yet available and fall under neither rule.
    announce({entry(9, false, true), entry(9, false, false), entry(11, false), entry(6, false), entry(3, false),
              entry(2, false), entry(13, false)});
    ASSERT_TRUE(waitOnMain([&] { return m_available.values().size() == 2; }));
    EXPECT_EQ((std::vector<int>{9, 11, 3}), listedKinds());
    // The first set begins with kind 17 and the second with 9, which gives two different sounds,
    // one for each list.
    EXPECT_EQ((std::vector<std::string>{"traffic:sound_pinpon", "traffic:sound_pi"}), m_tts.functions());
    // Nothing listed: no list, no sound.
    announce({entry(2, false)});
    // An empty result pushes nothing, so the log line is the only sign that the set was handled.
    ASSERT_TRUE(waitOnMain([&] { return m_log.contains(qz::base::log::LEVEL_DEBUG, "onPageAvailable. size=1"); }));
    EXPECT_EQ(2u, m_tts.functions().size());
    // Each completed set asks for the history, the beacon's too.
    const std::size_t before = control::callCount("vics::VicsL1L2", "getHistory");
    // Sources 0, 1 and 2 each cause one request for the history; 5 is unknown and must cause none.
    for (int source : {0, 1, 2, 5})
        ASSERT_TRUE(control::notify<pellium::vics::VicsL1L2>(
            [source](pellium::vics::VicsL1L2::IListener& l) { l.onPagesCompleted(source); }));
    ASSERT_TRUE(control::waitForCall("vics::VicsL1L2", "getHistory", before + 3, kTimeout));
    // The unknown source was sent last, so once its warning is there the three before it have been
    // handled as well.
    ASSERT_TRUE(waitOnMain([&] {
        return m_log.contains(qz::base::log::LEVEL_WARN, "onPagesCompleted received invalid value. source_=5");
    }));
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_DEBUG,
                               "sound does not be played since select Pages include High priority info. SourceType=0"));
    // Checked again after that warning: a fourth request, caused by source 5, would show up here
    // and not in the wait above.
    EXPECT_EQ(before + 3, control::callCount("vics::VicsL1L2", "getHistory"));
}

}  // namespace
