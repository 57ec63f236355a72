// The VICS controller on the main manager's agent against the stand-in engine: settings updates,
// their application (area history, map layers) and resets; the master switch; message details
// and emergency lists from the shared traffic-message service, with their announcements.

#include "vics/BLVicsController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "mainmanager/CInterfaceFactory.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Answers.h"
#include "qztest/Agents.h"
#include "qztest/AttributeProbe.h"
#include "qztest/LogCapture.h"
#include "tts/IBLTtsController.h"
#include "tts/NullTtsController.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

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

template <class Record>
using Probe = qztest::AttributeProbe<Record>;

using qztest::answers;
using qztest::recordAnswer;

// Records the script announcements it is asked for.
class FakeTts : public bl::mgr::tts::NullTtsController {
public:
    std::vector<std::string> functions() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_functions;
    }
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

pellium::traffic::Message emergency(std::uint32_t id, std::vector<std::string> texts) {
    pellium::traffic::Message m;
    m.id = id;
    m.fields[pellium::traffic::FIELD_TEXTS] = std::move(texts);
    return m;
}

class VicsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        control::setAvailability<TrafficMessages>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::vics::VicsControl>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::vics::VicsL1L2>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::traffic::TIControl>(control::Availability::AVAILABLE);
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        m_main = m_agents.getAgent("BLMainManager", 60000, 1);
        ASSERT_TRUE(m_agents.startAgents());
        ASSERT_TRUE(m_agents.releaseAgents());
        onMain([this] {
            m_controller.reset(new BLVicsController(qz::core::ResourcesBinder(&m_model, m_main),
                                                    &m_factory, nullptr, &m_tts));
            m_controller->signInVicsSettings(m_settings.registration());
            m_controller->signInEmergencyMessageLatestList(m_latest.registration());
            m_controller->signInTrafficMessageDetailsInfo(m_details.registration());
            m_controller->signInPageAvailable(m_pageAvailable.registration());
            m_controller->signInTrafficMessageListInfos(m_listInfos.registration());
            m_controller->onStart();
            m_controller->applySettings(0);
            m_settings.clear();
            m_latest.clear();
            m_details.clear();
        });
        // The controller is registered for list updates before a test creates a list.
        ASSERT_TRUE(control::waitForCall("traffic::TrafficMessages", "registerListUpdate", 1, kTimeout));
    }

    void TearDown() override {
        if (m_controller) onMain([this] { m_controller->onStop(0); });
        m_agents.stop();
        m_controller.reset();
        CInterfaceFactory::setPelliumClient({});
        if (m_client != nullptr) m_client->release();
        control::reset();
    }

    void onMain(std::function<void()> function) { ASSERT_TRUE(qztest::runOnAgent(m_main, function)); }
    bool waitOnMain(std::function<bool()> condition) { return qztest::waitOnAgent(m_main, condition); }

    template <class Interface, class Record>
    int call(void (Interface::*slot)(qz::comm::InterfaceBase::Call<Record>),
             std::function<void(Record&)> fill = {}, Record* out = nullptr) {
        int status = -1;
        onMain([&] {
            Record record;
            record.m_Routine = &recordAnswer<Record>;
            if (fill) fill(record);
            answers().clear();
            (static_cast<Interface&>(*m_controller).*slot)(
                qz::comm::InterfaceBase::Call<Record>(&record));
            status = answers().empty() ? -1 : answers().back();
            if (out != nullptr) *out = record;
        });
        return status;
    }

    int updateSettings(std::function<void(BLVicsController::VicsSettings&)> change) {
        BLVicsController::VicsSettings settings;
        onMain([&] { m_controller->getVicsSettings(settings); });
        change(settings);
        return call<TrafficInfoExtension, TrafficInfoExtension::UpdateVicsSettingsRecord>(
            &TrafficInfoExtension::UpdateVicsSettings,
            [&](auto& r) { r.m_Argument.vicsSettings = settings; });
    }

    LocalVicsSettings held() {
        LocalVicsSettings copy;
        onMain([&] { copy = m_controller->localSettings(); });
        return copy;
    }

    std::size_t settingsPushes() {
        std::size_t count = 0;
        onMain([&] { count = m_settings.values().size(); });
        return count;
    }

    static constexpr std::chrono::seconds kTimeout{20};
    static constexpr int RESULT = TrafficInfoExtension::UpdateVicsSettingsRecord::STATUS_RESULT;

    qztest::LogCapture m_log;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agents m_agents;
    qz::core::Agent m_main;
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

TEST_F(VicsControllerTest, AnUpdateIsStoredAndPublishedOnlyWhenItDiffers) {
    // The same record: nothing changes.
    EXPECT_EQ(RESULT, updateSettings([](auto&) {}));
    EXPECT_EQ(0u, settingsPushes());
    onMain([&] { EXPECT_FALSE(m_controller->settingsChanged()); });

    // History texts do not count, indexes do.
    onMain([&] {
        BLVicsController::VicsSettings s;
        m_controller->getVicsSettings(s);
        ASSERT_FALSE(s.vicsFmInfoAreaHistoryList.empty());
    });
    EXPECT_EQ(RESULT, updateSettings([](auto& s) { s.vicsFmInfoAreaHistoryList[0].Text = "other"; }));
    EXPECT_EQ(0u, settingsPushes());

    EXPECT_EQ(RESULT, updateSettings([](auto& s) { s.vicsDisplayTargetRoad = Road::TOLL_ROADS; }));
    EXPECT_EQ(1u, settingsPushes());
    EXPECT_EQ(1, held().vicsSettings.vicsDisplayTargetRoad);
    onMain([&] { EXPECT_TRUE(m_controller->settingsChanged()); });
}

TEST_F(VicsControllerTest, ApplyingRunsOncePerChangeAndKeepsThreeAreasNewestFirst) {
    // Started and applied once in SetUp: a second plain apply does nothing.
    onMain([&] { m_controller->applySettings(0); });
    EXPECT_EQ(0u, settingsPushes());

    for (std::uint32_t index : {5u, 6u, 7u, 8u}) {
        updateSettings([index](auto& s) {
            s.vicsFmInfoArea.Index = index;
            s.vicsFmInfoArea.Text = "area " + std::to_string(index);
        });
        onMain([&] { m_controller->applySettings(0); });
    }
    auto indexes = [&] {
        std::vector<std::int32_t> list;
        for (const auto& area : held().vicsSettings.vicsFmInfoAreaHistoryList) list.push_back(area.Index);
        return list;
    };
    EXPECT_EQ((std::vector<std::int32_t>{8, 7, 6}), indexes());

    // An area already in the history is not added again.
    updateSettings([](auto& s) { s.vicsFmInfoArea.Index = 6; });
    onMain([&] { m_controller->applySettings(0); });
    EXPECT_EQ((std::vector<std::int32_t>{8, 7, 6}), indexes());
}

TEST(VicsMapLayers, FollowTheSettingsAndTheMasterSwitch) {
    struct Case {
        const char* name;
        bool master;
        std::int32_t road;
        bool parking;
        std::vector<BLVicsController::MapLayer> expected;
    };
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
        ASSERT_EQ(c.expected.size(), layers.size()) << c.name;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            EXPECT_EQ(c.expected[i].id, layers[i].id) << c.name;
            EXPECT_EQ(c.expected[i].on, layers[i].on) << c.name << " id " << layers[i].id;
        }
    }
}

TEST_F(VicsControllerTest, TheMasterSwitchIsAnsweredAtOnceAndReachesTheLayersAtTheNextApply) {
    std::vector<BLVicsController::MapLayer> sent;
    onMain([&] {
        m_controller->setMapLayerSink(
            [&sent](const std::vector<BLVicsController::MapLayer>& layers) { sent = layers; });
    });
    TrafficInfoExtension::UpdateMasterSwitchTrafficSettingsRecord update;
    EXPECT_EQ(RESULT, (call<TrafficInfoExtension, TrafficInfoExtension::UpdateMasterSwitchTrafficSettingsRecord>(
                          &TrafficInfoExtension::UpdateMasterSwitchTrafficSettings,
                          [](auto& r) { r.m_Argument.Traffic = false; }, &update)));
    EXPECT_TRUE(update.m_Result.isChanged);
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

TEST_F(VicsControllerTest, OnlyAFactoryOrFullResetRestoresTheDefaults) {
    updateSettings([](auto& s) { s.etc20ReceivingSound = false; });
    onMain([&] { m_controller->applySettings(0); });
    for (std::int32_t type : {1, 2, 3}) {
        onMain([&] { m_controller->resetOperation(type); });
        EXPECT_FALSE(held().vicsSettings.etc20ReceivingSound) << type;
    }
    m_settings.clear();
    onMain([&] { m_controller->resetOperation(4); });
    const LocalVicsSettings after = held();
    EXPECT_TRUE(after.vicsSettings.etc20ReceivingSound);
    EXPECT_TRUE(after.masterSwitchTraffic);
    EXPECT_EQ(1u, settingsPushes());
}

TEST_F(VicsControllerTest, DetailsOfAMessageArePublishedFromTheEngine) {
    EXPECT_EQ(RESULT, (call<Traffic, Traffic::RequestTrafficMessageDetailsRecord>(
                          &Traffic::RequestTrafficMessageDetails,
                          [](auto& r) { r.m_Argument.trafficmessageID = 2; })));
    ASSERT_TRUE(waitOnMain([&] { return !m_details.values().empty(); }));
    onMain([&] {
        const auto details = m_details.values().back().trafficMessageDetailsInfo;
        EXPECT_EQ(2u, details.id);
        EXPECT_EQ(3400u, details.distanceToTmInMeters);
        EXPECT_EQ("3400", details.distance);
        EXPECT_EQ(3400u, details.tmLengthInMeters);
        EXPECT_FALSE(details.isAlongRoute);
        EXPECT_EQ((std::vector<std::string>{"Accident", "Route 246, Aoyama 1-chome", "left lane closed"}),
                  details.textSections);
        EXPECT_FALSE(m_details.values().back().trafficMessageDetailsInfoValid);
        // A details answer is never taken for an emergency list.
        EXPECT_TRUE(m_latest.values().empty());
    });
    EXPECT_EQ("2|52,51,53,49", [] {
        for (const control::Call& c : control::calls("traffic::TrafficMessages"))
            if (c.operation == "getMessages") return c.arguments[0] + "|" + c.arguments[1];
        return std::string();
    }());
}

TEST_F(VicsControllerTest, ASupersededDetailsAnswerIsDropped) {
    // Both requests leave before either answer comes back.
    onMain([&] {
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
        ASSERT_EQ(1u, m_details.values().size());
        EXPECT_EQ(3u, m_details.values().back().trafficMessageDetailsInfo.id);
        EXPECT_TRUE(m_latest.values().empty());
    });
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_WARN,
                               "the id is different with the m_requestTrafficMessageDetailsId. id :1"));
}

TEST_F(VicsControllerTest, TheSharedListsNewMessagesArePublishedAndAnnouncedOnce) {
    // Another client (the online traffic) creates the list; its update reaches this controller.
    TrafficMessages* service = m_client->getTrafficMessages();
    service->createList("ONROUTE", "SORTBYROUTE", "FILTERROUTE", nullptr);
    ASSERT_TRUE(waitOnMain([&] { return !m_latest.values().empty(); }));
    onMain([&] {
        EXPECT_EQ(1u, m_controller->listHandle());
        const auto list = m_latest.values().back().wideEmergencyMessageList;
        ASSERT_EQ(1u, list.messageList.size());
        EXPECT_EQ("Congestion", list.messageList[0].kind);
        EXPECT_EQ(1, list.messageList[0].indexInCompleteList);
        EXPECT_EQ(1u, list.totalCount);
    });
    EXPECT_EQ((std::vector<std::string>{"traffic:emergency_info"}), m_tts.functions());

    // The same messages again: nothing new.
    control::notify<TrafficMessages>([](TrafficMessages::IListener& l) { l.onListUpdate(1, 1); });
    ASSERT_TRUE(control::waitForCall("traffic::TrafficMessages", "getMessages", 2, kTimeout));
    // A details answer queued behind the list's answer marks that the list was handled.
    call<Traffic, Traffic::RequestTrafficMessageDetailsRecord>(
        &Traffic::RequestTrafficMessageDetails, [](auto& r) { r.m_Argument.trafficmessageID = 2; });
    ASSERT_TRUE(waitOnMain([&] { return !m_details.values().empty(); }));
    onMain([&] { EXPECT_EQ(1u, m_latest.values().size()); });
    EXPECT_EQ(1u, m_tts.functions().size());
}

TEST_F(VicsControllerTest, TheFirstMessagesKindChoosesTheAnnouncement) {
    struct Case {
        std::vector<std::string> texts;
        const char* function;
        const char* caption;
    };
    const Case cases[] = {
        {{"波浪警報", "High waves", "Coast of Chiba"}, "traffic:high_waves", "High waves"},
        {{"大津波警報"}, "traffic:tsunami", ""},
        {{"unlisted"}, "traffic:emergency_info", ""},
    };
    std::uint32_t id = 100;
    for (const Case& c : cases) {
        const std::vector<pellium::traffic::Message> messages = {emergency(++id, c.texts),
                                                                 emergency(id + 50, {"大雪警報"})};
        const std::vector<std::uint32_t> ids = {messages[0].id, messages[1].id};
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
        control::notify<TrafficMessages>([](TrafficMessages::IListener& l) {
            l.onCreateList(nullptr, 4);
            l.onListUpdate(4, 2);
        });
        ASSERT_TRUE(waitOnMain([&] { return m_tts.functions().size() == before + 1; })) << c.function;
        EXPECT_EQ(c.function, m_tts.functions().back());
        onMain([&] {
            const auto list = m_latest.values().back().wideEmergencyMessageList;
            ASSERT_EQ(2u, list.messageList.size());
            EXPECT_EQ(c.texts[0], list.messageList[0].kind);
            EXPECT_EQ(c.caption, list.messageList[0].caption);
            EXPECT_EQ(2, list.messageList[1].indexInCompleteList);
            EXPECT_EQ(2u, list.totalCount);
        });
    }
}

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

TEST_F(VicsControllerTest, TheAreaListComesFromTheFrequencyTable) {
    Probe<TrafficInfoExtension::UpdateVicsFmInfoAreaListRecord> areas;
    onMain([&] {
        m_controller->signInUpdateVicsFmInfoAreaList(areas.registration());
        areas.clear();
    });
    auto request = [&] {
        EXPECT_EQ(RESULT, (call<TrafficInfoExtension, TrafficInfoExtension::RequestVicsFmInfoAreaListRecord>(
                              &TrafficInfoExtension::RequestVicsFmInfoAreaList)));
    };
    // No table configured: nothing is published and the failure is logged.
    request();
    onMain([&] { EXPECT_TRUE(areas.values().empty()); });
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_ERROR, "Prefecture list is empty at setPrefectureList()"));

    const std::string path = ::testing::TempDir() + "vics_areas_" + std::to_string(::getpid()) + ".sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                      "CREATE TABLE vics_frequencies (iso_subcountry_code TEXT, pref_jpn TEXT,"
                                      " pref_eng TEXT, freq INTEGER, reg_code INTEGER);"
                                      "INSERT INTO vics_frequencies VALUES ('JP-13', '東京都', 'Tokyo', 825, 13);"
                                      "INSERT INTO vics_frequencies VALUES ('JP-01', '北海道', 'Hokkaido', 855, 1);",
                                      nullptr, nullptr, nullptr));
    sqlite3_close(db);
    onMain([&] { m_controller->frequencyDatabase().setPath(path); });
    request();
    onMain([&] {
        ASSERT_EQ(1u, areas.values().size());
        const auto list = areas.values().back().vicsFmInfoAreaList;
        ASSERT_EQ(2u, list.size());
        EXPECT_EQ(1u, list[0].Index);
        EXPECT_EQ("北海道", list[0].Text);
        EXPECT_EQ(2u, list[1].Index);
        EXPECT_EQ("東京都", list[1].Text);
    });
    onMain([&] { m_controller->frequencyDatabase().close(); });
    std::remove(path.c_str());
}

TEST_F(VicsControllerTest, EngineeringCommandsRunOnlyWithTheEngineeringSwitchOn) {
    using qz::base::log::LEVEL_WARN;
    Probe<TrafficInfoExtension::EmergencyMessageHistoryListRecord> history;
    Probe<TrafficInfoExtension::DetourRouteDataRecord> detour;
    Probe<TrafficInfoExtension::VicsSourceConnectionRecord> source;
    onMain([&] {
        m_controller->signInEmergencyMessageHistoryList(history.registration());
        m_controller->signInDetourRouteData(detour.registration());
        m_controller->signInVicsSourceConnection(source.registration());
        history.clear();
        detour.clear();
        source.clear();
    });
    auto run = [&](const std::string& line) { onMain([&] { m_controller->executeDebugCommand(line); }); };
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

    qz::base::config::Configuration::loadString("[engineering]\nenabled = true\n");
    run("routeChangedStatus 2 1 30 1");
    EXPECT_EQ(0u, pushes());
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_DEBUG,
                               "process call ExecuteDebugCommand routeChangeStatus, please check input parameter numbers!"));
    run("wideEmergency 2");
    run("routeChangedStatus 2 1 30 1 9");
    run("setIRConnectionStatus 1");
    run("noSuchCommand 1");
    onMain([&] {
        ASSERT_EQ(1u, m_latest.values().size());
        const auto list = m_latest.values().back().wideEmergencyMessageList;
        ASSERT_EQ(3u, list.messageList.size());
        EXPECT_EQ("tsunami", list.messageList[2].kind);
        EXPECT_EQ("caption of message 2!!", list.messageList[1].caption);
        EXPECT_EQ(3u, list.totalCount);
        ASSERT_EQ(1u, history.values().size());
        EXPECT_EQ(3u, history.values().back().wideEmergencyMessageList.totalCount);
        ASSERT_EQ(1u, detour.values().size());
        const auto data = detour.values().back().detourRouteData;
        EXPECT_EQ(Types::DetourStatus::NEW_OPTIMIZED_ROUTE_ACTIVATED, data.detourStatus);
        EXPECT_EQ(1u, data.detourSourceFlags);
        EXPECT_EQ(30, data.timeAdvantageAsSeconds);
        EXPECT_EQ(Types::DetourReason::TRAFFIC_JAM, data.detourReason);
        EXPECT_EQ(Types::DetourTrigger::DL_AUTOMATIC, data.trigger);
        ASSERT_EQ(1u, source.values().size());
        EXPECT_EQ(Types::VicsSource::BEACON, source.values().back().vicsSource);
        EXPECT_TRUE(source.values().back().isConnected);
    });
    // Invented messages are not announced.
    EXPECT_TRUE(m_tts.functions().empty());
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_ERROR,
                               "process call ExecuteDebugCommand. No command matched. input: noSuchCommand"));
}

TEST_F(VicsControllerTest, OnlyFilesBelowTheEngineeringFolderAreSpoken) {
    namespace fs = std::filesystem;
    const fs::path top = fs::path(::testing::TempDir()) / ("vics_speak_" + std::to_string(::getpid()));
    const fs::path folder = top / "debug";
    fs::create_directories(folder);
    auto write = [](const fs::path& path, const std::string& text) { std::ofstream(path) << text; };
    write(folder / "hello.txt", "Hello from the engineering folder");
    write(folder / "empty.txt", "");
    write(top / "secret.txt", "outside");
    write(folder / "big.txt", std::string(70000, 'x'));
    fs::create_symlink(top / "secret.txt", folder / "link.txt");
    qz::base::config::Configuration::loadString("[engineering]\nenabled = true\nfile_dir = " +
                                                folder.string() + "\n");
    struct Case {
        std::string path;
        bool spoken;
    };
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
        onMain([&] { m_controller->executeDebugCommand("speakSentence " + c.path + " 1"); });
        EXPECT_EQ(before + (c.spoken ? 1 : 0), m_tts.sentences().size()) << c.path;
    }
    EXPECT_EQ((std::vector<std::string>{"Hello from the engineering folder"}), m_tts.sentences());
    // Switched off, not even a file inside is read.
    qz::base::config::Configuration::loadString("[engineering]\nenabled = false\n");
    onMain([&] { m_controller->executeDebugCommand("speakSentence " + (folder / "hello.txt").string() + " 1"); });
    EXPECT_EQ(1u, m_tts.sentences().size());
    fs::remove_all(top);
}

}  // namespace
