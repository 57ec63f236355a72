// The online traffic controller against the stand-in engine on a real agent: the master switch
// gates every download cycle, cycles count through the full-data phase with their timers, a
// missing data folder takes the cycle back, the timer outlives a stop and a start, a lost
// connection is reported once per switching on, one cycle runs at a time, the engine's on-route
// list becomes TrafficMessageListInfos, and one whole cycle against a local TLS stand-in of the
// service hands its decoded file to the engine.

#include "tpeg/BLTpegController.h"

#include "TlsTestServer.h"
#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/testing/StandInEngineTest.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/ManualTimers.h"
#include "qztest/Agents.h"
#include "qztest/AttributeProbe.h"
#include "qztest/LogCapture.h"
#include "qztest/TempDir.h"
#include "tpeg/BLTpegResponse.h"
#include "tpeg/BLTpegWrapping.h"

#include <gtest/gtest.h>

#include <condition_variable>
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
namespace Infos = navigation::TrafficMessageInfos;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::tpeg::BLTpegController;
using bl::mgr::tpeg::TpegCycleInput;
using bl::mgr::tpeg::TpegCycleOutcome;
using qz::base::config::Configuration;
using Traffic = navigation::Traffic;
using TrafficInfoExtension = navigation::TrafficInfoExtension;
using TimerMgr = qz::iface::mgr::system::timer::TimerMgr;
template <class Record>
using Probe = qztest::AttributeProbe<Record>;

const std::string APP_ID = "A1234567890123456789";     // 20
const std::string APP_CODE = "C123456789012345678901";  // 22
const std::string PROXY_PASSWORD = "proxy-secret-42";

using qztest::ManualTimers;

// A cycle in place of the exchanges: writes the cycle's decoded file (unless failing) and can
// be held until the test lets it go.
class ScriptedCycles {
public:
    TpegCycleOutcome run(const TpegCycleInput& input) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_inputs.push_back(input);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_hold; });
        TpegCycleOutcome outcome;
        outcome.cycle = input.cycle;
        if (m_fail) {
            outcome.result = -1;
            outcome.connectionLost = true;
            return outcome;
        }
        if (!m_dataPath.empty()) {
            std::ofstream out(bl::mgr::tpeg::tpegDecodedFileName(m_dataPath, input.cycle));
            out << "cycle " << input.cycle << "\n";
        }
        return outcome;
    }
    void setDataPath(const std::string& path) { m_dataPath = path; }
    void setFail(bool fail) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fail = fail;
    }
    void hold(bool held) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = held;
        m_changed.notify_all();
    }
    std::vector<TpegCycleInput> inputs() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_inputs;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<TpegCycleInput> m_inputs;
    std::string m_dataPath;
    bool m_fail = false;
    bool m_hold = false;
};

class TpegControllerTest : public bltest::StandInEngineTest {
protected:
    void TearDown() override {
        if (m_tpeg) onMain([this] { m_tpeg->onStop(0); });
        m_cycles.hold(false);
        // No cycle may outlive the fixture it runs on.
        if (m_tpeg) {
            EXPECT_TRUE(cyclesSettled());
        }
        if (m_tpeg) onMain([this] { m_tpeg.reset(); });
        m_agents.stop();
        releaseEngine();
        Configuration::clear();
    }

    // The controller started with these [TPEG] lines; the scripted cycles unless real.
    void start(const std::string& tpeg, bool masterSwitch, bool realCycles = false) {
        control::reset();
        Configuration::clear();
        Configuration::loadString("[TPEG]\n" + tpeg);
        m_client = qz_sdk_createPelliumClient();
        const char* arguments[] = {"qz_pellium_client"};
        m_client->start(1, arguments);
        control::setAvailability<pellium::traffic::TrafficMessages>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::traffic::TIControl>(control::Availability::AVAILABLE);
        ASSERT_NO_FATAL_FAILURE(startEngine());
        onMain([&] {
            const qz::core::ResourcesBinder binder(&m_model, m_main);
            m_tpeg.reset(new BLTpegController(binder, &m_factory, nullptr));
            m_tpeg->setActive(m_active);
            m_tpeg->setTimerMgr(qz::comm::DynamicProxy<TimerMgr>(qz::comm::LocalProxy<TimerMgr>(
                m_main, qz::core::AutoPtr<TimerMgr>(&m_timers, nullptr))));
            m_tpeg->setPositionSource([](double& latitude, double& longitude) {
                latitude = 48.1;
                longitude = 11.5;
                return true;
            });
            if (!realCycles)
                m_tpeg->setCycleRunner([this](const TpegCycleInput& input) { return m_cycles.run(input); });
            m_tpeg->signInTrafficMessageListInfos(m_list.registration());
            m_tpeg->signInTrafficServiceReceptionStatusInfo(m_reception.registration());
        });
        onMain([this] { m_tpeg->onStart(); });
        if (masterSwitch) switchMaster(true);
    }

    bool switchMaster(bool on) {
        auto record = std::make_shared<TrafficInfoExtension::UpdateMasterSwitchTrafficSettingsRecord>();
        record->m_Routine = [](TrafficInfoExtension::UpdateMasterSwitchTrafficSettingsRecord&) {};
        record->m_Argument.Traffic = on;
        onMain([&] {
            m_tpeg->UpdateMasterSwitchTrafficSettings(
                qz::comm::InterfaceBase::Call<TrafficInfoExtension::UpdateMasterSwitchTrafficSettingsRecord>(
                    record.get()));
        });
        EXPECT_EQ(TrafficInfoExtension::UpdateMasterSwitchTrafficSettingsRecord::STATUS_RESULT,
                  record->m_Status);
        return record->m_Result.isChanged;
    }
    // Waits until the controller took back every cycle it started.
    bool cyclesSettled() {
        return waitOnMain([this] { return m_tpeg->cyclesFinished() == m_tpeg->cyclesStarted(); });
    }
    std::uint32_t finished() {
        std::uint32_t n = 0;
        onMain([&] { n = m_tpeg->cyclesFinished(); });
        return n;
    }
    std::vector<std::string> openedFiles() const {
        std::vector<std::string> files;
        for (const control::Call& call : control::calls("traffic::TIControl"))
            if (call.operation == "OpenTrafficBinaryFile") files.push_back(call.arguments.at(0));
        return files;
    }
    std::size_t engineCalls(const std::string& operation) const {
        std::size_t n = 0;
        for (const control::Call& call : control::calls("traffic::TrafficMessages"))
            if (call.operation == operation) ++n;
        return n;
    }
    std::size_t lostReports() const {
        std::size_t n = 0;
        for (const auto& value : m_reception.values())
            if (value.trafficServiceReceptionStatusInfoValid &&
                value.trafficServiceReceptionStatusInfo.trafficReceptionState ==
                    Infos::TrafficReceptionState::CONNECTION_LOST)
                ++n;
        return n;
    }

    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    CInterfaceFactory m_factory;
    ManualTimers m_timers;
    ScriptedCycles m_cycles;
    qztest::TempDir m_data;
    Probe<Traffic::TrafficMessageListInfosRecord> m_list;
    Probe<Traffic::TrafficServiceReceptionStatusInfoRecord> m_reception;
    bool m_active = true;
    std::unique_ptr<BLTpegController> m_tpeg;
};

TEST_F(TpegControllerTest, WithTheMasterSwitchOffNoCycleStarts) {
    start("tpeg_message_data_path = " + m_data.path() + "/\ntpeg_update_frequency = 300\n", false);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->getOperationState() == 3; }));
    std::int32_t online = BLTpegController::NETWORK_ONLINE;
    onMain([&] {
        m_tpeg->setNetworkStatus(online);
        EXPECT_EQ(-1, m_tpeg->requestTpegData());
    });
    m_timers.fire();
    EXPECT_TRUE(cyclesSettled());
    EXPECT_TRUE(m_cycles.inputs().empty());

    // On: a cycle and the normal timer; off again: the timer stops and every layer goes off,
    // in the map views as well.
    std::vector<BLTpegController::MapLayer> shown;
    onMain([&] { m_tpeg->setMapLayerSink([&](const std::vector<BLTpegController::MapLayer>& l) { shown = l; }); });
    m_cycles.setDataPath(m_data.path() + "/");
    EXPECT_TRUE(switchMaster(true));
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->timerRunning(); }));
    EXPECT_FALSE(switchMaster(false));
    onMain([&] {
        EXPECT_FALSE(m_tpeg->timerRunning());
        const auto layers = m_tpeg->lastMapLayers();
        ASSERT_EQ(9u, layers.size());
        for (const auto& layer : layers) EXPECT_FALSE(layer.on) << layer.id;
        ASSERT_EQ(9u, shown.size());
        for (const auto& layer : shown) EXPECT_FALSE(layer.on) << layer.id;
    });
    auto record = std::make_shared<TrafficInfoExtension::GetTrafficMasterSettingStatusRecord>();
    record->m_Routine = [](TrafficInfoExtension::GetTrafficMasterSettingStatusRecord&) {};
    record->m_Result.IsOn = true;
    onMain([&] {
        m_tpeg->GetTrafficMasterSettingStatus(
            qz::comm::InterfaceBase::Call<TrafficInfoExtension::GetTrafficMasterSettingStatusRecord>(record.get()));
    });
    EXPECT_FALSE(record->m_Result.IsOn);
    EXPECT_EQ(1u, m_cycles.inputs().size());
}

// Three full-data cycles of 60 s, then the normal 300 s; each successful cycle hands its file
// over and restarts the timer. A period of 0 leaves the timer stopped.
TEST_F(TpegControllerTest, CyclesCountThroughTheFullDataPhaseWithTheirTimers) {
    const std::string path = m_data.path() + "/";
    m_cycles.setDataPath(path);
    start("tpeg_message_data_path = " + path +
              "\ntpeg_update_frequency = 300\ntpeg_update_full_data_time = 3\n"
              "tpeg_update_full_data_timer_frequency = 60\n",
          true);
    struct Step {
        std::uint32_t file;
        std::int64_t periodUs;
    };
    const Step steps[] = {{1, 60000000}, {2, 60000000}, {3, 300000000}, {1, 60000000}};
    std::size_t n = 0;
    for (const Step& step : steps) {
        ++n;
        // The timer's sign-in reaches the timer manager as a job of its own.
        ASSERT_TRUE(waitOnMain([&] {
            return m_tpeg->cyclesFinished() == n && m_timers.periods().size() == n && m_timers.running() == 1;
        })) << n;
        ASSERT_EQ(n, openedFiles().size());
        EXPECT_EQ(bl::mgr::tpeg::tpegDecodedFileName(path, step.file), openedFiles().back());
        EXPECT_EQ(step.periodUs, m_timers.periods().back()) << n;
        m_timers.fire();
    }
    // The inputs carried the position and the cycle numbers that named the filters.
    const auto inputs = m_cycles.inputs();
    ASSERT_GE(inputs.size(), 4u);
    EXPECT_DOUBLE_EQ(48.1, inputs[0].latitude);
    EXPECT_DOUBLE_EQ(11.5, inputs[0].longitude);
    EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 3, 1}),
              (std::vector<std::uint32_t>{inputs[0].cycle, inputs[1].cycle, inputs[2].cycle, inputs[3].cycle}));
}

// An engine disconnect or the restart around a map update: the download timer outlives the stop,
// so a first cycle that fails after the start is followed by the next one.
TEST_F(TpegControllerTest, AfterARestartWhoseFirstCycleFailsTheTimerStartsTheNext) {
    const std::string path = m_data.path() + "/";
    m_cycles.setDataPath(path);
    start("tpeg_message_data_path = " + path + "\ntpeg_update_frequency = 300\n", true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1 && m_timers.running() == 1; }));
    m_cycles.setFail(true);
    onMain([this] {
        m_tpeg->onStop(0);
        m_tpeg->onStart();
    });
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 2; }));
    ASSERT_EQ(1u, openedFiles().size());
    ASSERT_EQ(1u, m_timers.running());
    m_cycles.setFail(false);
    m_timers.fire();
    // The timer's new sign-in reaches the timer manager as a job of its own.
    EXPECT_TRUE(waitOnMain([this] {
        return m_tpeg->cyclesFinished() == 3 && m_timers.periods().size() == 2 && m_timers.running() == 1;
    }));
    EXPECT_EQ(2u, openedFiles().size());
}

TEST_F(TpegControllerTest, AZeroPeriodLeavesTheTimerStopped) {
    m_cycles.setDataPath(m_data.path() + "/");
    start("tpeg_message_data_path = " + m_data.path() + "/\ntpeg_update_frequency = 0\n", true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1; }));
    EXPECT_EQ(1u, openedFiles().size());
    EXPECT_EQ(0u, m_timers.running());
}

// A missing folder: nothing is opened, the cycle number is taken back, and only while online
// the 5 s retry timer runs.
class TpegMissingFolderTest : public TpegControllerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TpegMissingFolderTest, TakesTheCycleBack) {
    const bool online = GetParam();
    start("tpeg_message_data_path = " + m_data.path() + "/missing/\ntpeg_update_frequency = 300\n", true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1; }));
    std::int32_t status = online ? BLTpegController::NETWORK_ONLINE : BLTpegController::NETWORK_OFFLINE;
    onMain([&] { m_tpeg->setNetworkStatus(status); });
    ASSERT_TRUE(waitOnMain([&] { return m_tpeg->cyclesFinished() == (online ? 2u : 1u); }));
    onMain([&] {
        EXPECT_EQ(0u, m_tpeg->cycle());
        EXPECT_EQ(online, m_tpeg->timerRunning());
        if (online) {
            EXPECT_EQ("update tpeg data retry", m_tpeg->timerName());
            EXPECT_EQ(5u, m_tpeg->timerPeriod());
        }
    });
    EXPECT_EQ(online ? 2u : 1u, m_cycles.inputs().size());
    EXPECT_TRUE(openedFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(OnlineOrNot, TpegMissingFolderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Online" : "Offline";
                         });

TEST_F(TpegControllerTest, ALostConnectionIsReportedOncePerSwitchingOn) {
    m_cycles.setFail(true);
    start("tpeg_message_data_path = " + m_data.path() + "/\n", true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1; }));
    onMain([this] { EXPECT_EQ(0, m_tpeg->requestTpegData()); });
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 2; }));
    EXPECT_EQ(1u, lostReports());
    const auto last = m_reception.values().back().trafficServiceReceptionStatusInfo;
    EXPECT_EQ("TpegService", last.serviceName);
    EXPECT_TRUE(last.trafficServiceReceptionStatus);
    EXPECT_FALSE(last.trafficReceptionTimeValid);
    switchMaster(false);
    switchMaster(true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 3; }));
    EXPECT_EQ(2u, lostReports());
    EXPECT_TRUE(openedFiles().empty());
}

TEST_F(TpegControllerTest, OneCycleRunsAtATime) {
    m_cycles.setDataPath(m_data.path() + "/");
    m_cycles.hold(true);
    start("tpeg_message_data_path = " + m_data.path() + "/\ntpeg_update_frequency = 300\n", true);
    ASSERT_TRUE(waitOnMain([this] { return m_cycles.inputs().size() == 1; }));
    std::int32_t online = BLTpegController::NETWORK_ONLINE;
    onMain([&] {
        m_tpeg->setNetworkStatus(online);
        EXPECT_EQ(-1, m_tpeg->requestTpegData());
        EXPECT_TRUE(m_tpeg->cycleRunning());
    });
    m_cycles.hold(false);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1 && m_timers.running() == 1; }));
    EXPECT_EQ(1u, m_cycles.inputs().size());
    // The finished thread makes room for the next cycle.
    m_timers.fire();
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 2; }));
    EXPECT_EQ(2u, m_cycles.inputs().size());
}

TEST_F(TpegControllerTest, TheSameNetworkStatusTwiceChangesNothing) {
    m_cycles.setDataPath(m_data.path() + "/");
    start("tpeg_message_data_path = " + m_data.path() + "/\ntpeg_update_frequency = 300\n"
          "tpeg_update_full_data_time = 5\ntpeg_update_full_data_timer_frequency = 60\n",
          true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1; }));
    std::int32_t online = BLTpegController::NETWORK_ONLINE;
    onMain([&] { m_tpeg->setNetworkStatus(online); });
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 2; }));
    onMain([&] {
        EXPECT_EQ(1u, m_tpeg->cycle());
        m_tpeg->setNetworkStatus(online);
        EXPECT_EQ(1u, m_tpeg->cycle());
        EXPECT_EQ(BLTpegController::NETWORK_ONLINE, m_tpeg->networkStatus());
    });
    EXPECT_EQ(2u, m_cycles.inputs().size());
    EXPECT_EQ(1u, m_cycles.inputs().back().cycle);
}

// With "tpeg_check_network" a cycle runs only online; the scripted runner sees the flags.
TEST_F(TpegControllerTest, TheNetworkCheckTravelsWithTheCycle) {
    start("tpeg_check_network = true\n", true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1; }));
    ASSERT_EQ(1u, m_cycles.inputs().size());
    EXPECT_TRUE(m_cycles.inputs()[0].checkNetwork);
    EXPECT_FALSE(m_cycles.inputs()[0].online);
    const TpegCycleOutcome offline = BLTpegController::runCycle(m_cycles.inputs()[0]);
    EXPECT_EQ(-1, offline.result);
    EXPECT_TRUE(offline.connectionLost);
}

// The stand-in's on-route list (message 1) through the engine's list requests; a list update for
// another handle asks for nothing.
TEST_F(TpegControllerTest, TheEnginesOnRouteListIsPublished) {
    start("", false);
    ASSERT_TRUE(waitOnMain([this] {
        const auto values = m_list.values();
        return !values.empty() && values.back().trafficMessageListInfos.countOfAllTrafficMessages == 1;
    }));
    const auto list = m_list.values().back().trafficMessageListInfos;
    ASSERT_EQ(1u, list.trafficMessageInfos.size());
    const auto& message = list.trafficMessageInfos[0];
    EXPECT_EQ(1u, message.id);
    EXPECT_EQ("Congestion", message.text);
    EXPECT_EQ(1200u, message.distanceToTmInMeters);
    EXPECT_DOUBLE_EQ(35.6735, message.coordinate.latitude);
    EXPECT_DOUBLE_EQ(139.7510, message.coordinate.longitude);
    const std::size_t asked = engineCalls("getMessageIds");
    EXPECT_EQ(1u, asked);
    // Two updates before the first answer: each answer is asked for its messages.
    const std::size_t fetched = engineCalls("getMessages");
    onMain([this] {
        m_tpeg->onListUpdate(m_tpeg->listHandle(), 4);
        m_tpeg->onListUpdate(m_tpeg->listHandle(), 4);
    });
    ASSERT_TRUE(waitOnMain([&] { return engineCalls("getMessages") == fetched + 2; }));
    EXPECT_EQ(asked + 2, engineCalls("getMessageIds"));
    onMain([this] { m_tpeg->onListUpdate(static_cast<BLTpegController::ListHandle>(m_tpeg->listHandle() + 1), 4); });
    onMain([] {});
    EXPECT_EQ(asked + 2, engineCalls("getMessageIds"));
    onMain([this] { m_tpeg->onStop(0); });
    EXPECT_EQ(1u, engineCalls("releaseList"));
    EXPECT_EQ(1u, engineCalls("unregisterListUpdate"));
}

// Not the traffic source: the engine's list is still created (the other traffic controller
// follows it) but not followed here, and nothing is downloaded, whatever the switch says.
TEST_F(TpegControllerTest, AnInactiveControllerCreatesTheListAndLeavesTheServiceAlone) {
    m_active = false;
    m_cycles.setDataPath(m_data.path() + "/");
    start("tpeg_message_data_path = " + m_data.path() + "/\ntpeg_update_frequency = 300\n", true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->getOperationState() == 3; }));
    std::int32_t online = BLTpegController::NETWORK_ONLINE;
    onMain([&] {
        m_tpeg->setNetworkStatus(online);
        EXPECT_EQ(-1, m_tpeg->requestTpegData());
        EXPECT_EQ(0u, m_tpeg->cyclesStarted());
    });
    EXPECT_EQ(1u, engineCalls("createList"));
    EXPECT_EQ(1u, engineCalls("registerListUpdate"));
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->listHandle() != 0; }));
    onMain([this] { m_tpeg->onListUpdate(m_tpeg->listHandle(), 4); });
    onMain([] {});
    EXPECT_EQ(0u, engineCalls("getMessageIds"));
    EXPECT_TRUE(m_cycles.inputs().empty());
}

TEST(TpegMessageList, FieldsBecomeRecordFieldsAndMissingOnesStayDefault) {
    using Message = BLTpegController::EngineMessage;
    const std::map<std::uint32_t, std::string> icons = {{2, "jam.png"}, {5, "accident.png"}, {9, "works.png"}};
    Message full;
    full.id = 7;
    full.fields[pellium::traffic::FIELD_TEXTS] = std::vector<std::string>{"Jam", "second"};
    full.fields[pellium::traffic::FIELD_ICON_SET_IDS] = std::vector<std::uint32_t>{9, 4, 2, 5};
    full.fields[pellium::traffic::FIELD_POSITION] = pellium::traffic::GeoPosition{48.1, 11.5};
    full.fields[pellium::traffic::FIELD_DISTANCE] = std::uint32_t(880);
    Message bare;
    bare.id = 8;
    Message wrongTypes;
    wrongTypes.id = 9;
    wrongTypes.fields[pellium::traffic::FIELD_TEXTS] = std::uint32_t(3);
    wrongTypes.fields[pellium::traffic::FIELD_DISTANCE] = std::vector<std::string>{"far"};
    wrongTypes.fields[pellium::traffic::FIELD_ICON_SET_IDS] = std::vector<std::string>{};
    Message emptyTexts;
    emptyTexts.id = 10;
    emptyTexts.fields[pellium::traffic::FIELD_TEXTS] = std::vector<std::string>{};

    const auto list = BLTpegController::messageList({full, bare, wrongTypes, emptyTexts}, icons, "/icons");
    EXPECT_EQ(4u, list.countOfAllTrafficMessages);
    EXPECT_FALSE(list.focusedElementIndexValid);
    ASSERT_EQ(4u, list.trafficMessageInfos.size());
    const auto& first = list.trafficMessageInfos[0];
    EXPECT_EQ(7u, first.id);
    EXPECT_EQ("Jam", first.text);
    EXPECT_EQ(880u, first.distanceToTmInMeters);
    EXPECT_DOUBLE_EQ(48.1, first.coordinate.latitude);
    EXPECT_DOUBLE_EQ(11.5, first.coordinate.longitude);
    ASSERT_EQ(3u, first.imageBlobs.size());
    EXPECT_EQ("/icons/works.png", first.imageBlobs[0].iconFilePath);
    EXPECT_EQ("/icons/jam.png", first.imageBlobs[1].iconFilePath);
    EXPECT_EQ("/icons/accident.png", first.imageBlobs[2].iconFilePath);
    // Nothing carries over from the message before.
    for (std::size_t i = 1; i < 4; ++i) {
        const auto& record = list.trafficMessageInfos[i];
        EXPECT_EQ("", record.text) << i;
        EXPECT_EQ(0u, record.distanceToTmInMeters) << i;
        EXPECT_TRUE(record.imageBlobs.empty()) << i;
        EXPECT_DOUBLE_EQ(0.0, record.coordinate.latitude) << i;
    }
}

TEST(TpegMapLayers, AllNineFollowTheSwitch) {
    for (bool on : {false, true}) {
        const auto layers = BLTpegController::mapLayers(on);
        std::vector<std::uint32_t> ids;
        for (const auto& layer : layers) {
            ids.push_back(layer.id);
            EXPECT_EQ(on, layer.on);
        }
        EXPECT_EQ((std::vector<std::uint32_t>{4106, 4107, 4109, 4111, 4102, 44, 45, 4116, 4117}), ids);
    }
}

// One whole cycle against the local TLS stand-in of the service: the session, the wrapped
// messages request, the decoded file handed to the engine, whose list then carries the file's
// message. The credentials never reach the log.
class TpegControllerServiceTest : public TpegControllerTest {
protected:
    void SetUp() override {
        m_server.reset(new qztest::TlsTestServer("good", std::string(QZ_TPEG_TESTS_DIR) + "/tpeg_test_server.py",
                                                 "--dir=" + m_files.path()));
        ASSERT_TRUE(m_server->isRunning());
    }
    std::string settings() const {
        return "tpeg_appid = " + APP_ID + "\ntpeg_appcode = " + APP_CODE +
               "\ntpeg_service_host = 127.0.0.1:" + std::to_string(m_server->port()) +
               "\ntpeg_ca_file = " + qztest::TlsTestServer::authorityFile() +
               "\ntpeg_message_data_path = " + m_data.path() +
               "/\ntpeg_update_frequency = 300\ntpeg_timeout_ms = 20000\n"
               "tpeg_proxy_password = " + PROXY_PASSWORD + "\n";
    }
    qztest::TempDir m_files;
    std::unique_ptr<qztest::TlsTestServer> m_server;
};

TEST_F(TpegControllerServiceTest, ACycleHandsTheDecodedFileToTheEngine) {
    const bl::mgr::tpeg::Bytes key = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const std::string tpegData = "41;Stationary traffic on A9;2500;48.2;11.6\n";
    m_files.write("tpeg_1.0_initsession.reply",
                  "<init-session-response url=\"https://127.0.0.1:" + std::to_string(m_server->port()) +
                      "/getmessages\" key=\"000102030405060708090a0b0c0d0e0f\"/>");
    const bl::mgr::tpeg::Bytes body =
        bl::mgr::tpeg::wrapTpegRequest(tpegData, key, bl::mgr::tpeg::Bytes(16, 7));
    m_files.write("getmessages.reply", std::string(body.begin(), body.end()));
    start(settings(), true, true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1; }));
    ASSERT_EQ(1u, openedFiles().size());
    EXPECT_EQ(bl::mgr::tpeg::tpegDecodedFileName(m_data.path() + "/", 1), openedFiles()[0]);
    EXPECT_EQ(0u, lostReports());
    ASSERT_TRUE(waitOnMain([this] {
        const auto values = m_list.values();
        if (values.empty()) return false;
        for (const auto& m : values.back().trafficMessageListInfos.trafficMessageInfos)
            if (m.id == 41) return true;
        return false;
    }));
    const auto infos = m_list.values().back().trafficMessageListInfos.trafficMessageInfos;
    bool found = false;
    for (const auto& m : infos) {
        if (m.id != 41) continue;
        found = true;
        EXPECT_EQ("Stationary traffic on A9", m.text);
        EXPECT_EQ(2500u, m.distanceToTmInMeters);
    }
    EXPECT_TRUE(found);
    for (const auto& line : m_capture.lines()) {
        EXPECT_EQ(std::string::npos, line.m_Text.find(APP_CODE)) << line.m_Text;
        EXPECT_EQ(std::string::npos, line.m_Text.find(APP_ID)) << line.m_Text;
        EXPECT_EQ(std::string::npos, line.m_Text.find(PROXY_PASSWORD)) << line.m_Text;
    }
}

// A reply that does not unwrap leaves no file, so no older cycle's data is handed over as new.
TEST_F(TpegControllerServiceTest, AReplyThatDoesNotUnwrapHandsNothingOver) {
    m_files.write("tpeg_1.0_initsession.reply",
                  "<init-session-response url=\"https://127.0.0.1:" + std::to_string(m_server->port()) +
                      "/getmessages\" key=\"000102030405060708090a0b0c0d0e0f\"/>");
    m_files.write("getmessages.reply", std::string(20, 'x'));
    {
        std::ofstream stale(bl::mgr::tpeg::tpegDecodedFileName(m_data.path() + "/", 1));
        stale << "an older cycle\n";
    }
    start(settings(), true, true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1; }));
    EXPECT_TRUE(openedFiles().empty());
}

// A small reply whose data would inflate past [TPEG] tpeg_max_decoded_bytes is refused with an
// ERROR and ends its cycle as a failed download does (a lost connection, nothing handed over);
// the next cycle goes on and hands its file over.
TEST_F(TpegControllerServiceTest, AReplyInflatingPastItsBoundEndsOnlyItsCycle) {
    const bl::mgr::tpeg::Bytes key = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    m_files.write("tpeg_1.0_initsession.reply",
                  "<init-session-response url=\"https://127.0.0.1:" + std::to_string(m_server->port()) +
                      "/getmessages\" key=\"000102030405060708090a0b0c0d0e0f\"/>");
    const bl::mgr::tpeg::Bytes huge =
        bl::mgr::tpeg::wrapTpegRequest(std::string(1 << 20, '\0'), key, bl::mgr::tpeg::Bytes(16, 7));
    ASSERT_LT(huge.size(), 4096u);
    m_files.write("getmessages.reply", std::string(huge.begin(), huge.end()));
    start(settings() + "tpeg_max_decoded_bytes = 65536\n", true, true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1; }));
    EXPECT_TRUE(openedFiles().empty());
    EXPECT_EQ(1u, lostReports());
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_ERROR,
                              "TPEG_DEBUG reply refused: its data inflates past 65536 bytes (tpeg_max_decoded_bytes)"));

    const bl::mgr::tpeg::Bytes small = bl::mgr::tpeg::wrapTpegRequest(
        "41;Stationary traffic on A9;2500;48.2;11.6\n", key, bl::mgr::tpeg::Bytes(16, 7));
    m_files.write("getmessages.reply", std::string(small.begin(), small.end()));
    onMain([this] { EXPECT_EQ(0, m_tpeg->requestTpegData()); });
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 2; }));
    EXPECT_EQ(1u, openedFiles().size());
}

// The service unreachable (no init-session reply: 404): reported as a lost connection.
TEST_F(TpegControllerServiceTest, AnUnavailableServiceIsALostConnection) {
    start(settings(), true, true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1; }));
    EXPECT_EQ(1u, lostReports());
    EXPECT_TRUE(openedFiles().empty());
}

// A session key too short for the messages request: nothing is sent, and the missing reply is
// a lost connection as for any failed transfer.
TEST_F(TpegControllerServiceTest, AShortSessionKeyIsALostConnection) {
    m_files.write("tpeg_1.0_initsession.reply",
                  "<init-session-response url=\"https://127.0.0.1:" + std::to_string(m_server->port()) +
                      "/getmessages\" key=\"000102030405060708090a0b0c0d0e\"/>");
    start(settings(), true, true);
    ASSERT_TRUE(waitOnMain([this] { return m_tpeg->cyclesFinished() == 1; }));
    EXPECT_EQ(1u, lostReports());
    EXPECT_TRUE(openedFiles().empty());
    EXPECT_FALSE(std::ifstream(m_files.file("getmessages.request")).good());
}

}  // namespace
