// The built libqz_bl_sh.so brought up and down with the shipped deploy script and the stand-in
// engine, as a host runs it: the lifecycle reaches Ready, a stop drains it and unloads the
// engine, and engine faults end in their own states with a clean stop. What the BL logs is
// read from its console echo, which goes to a file here.

#include "qz_bl/PelliumBL.h"

#include "idl/sdk/navigation/EtcExtension.h"
#include "idl/sdk/navigation/Lifecycle.h"

#include "idl/sdk/pellium/common/Persistence.h"
#include "pellium/common/Session.h"
#include "platformcontrol/Control.h"
#include "qztest/CaseName.h"
#include "qztest/TempDir.h"
#include "qztest/Loopback.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace control = qz::platform::control;
using Strings = std::vector<std::string>;

const char* const READY = "clients; state: 3";
const char* const STOPPED = "clients; state: 7";

// Standard output redirected to a file for the object's life, readable while it is written.
class EchoFile {
public:
    explicit EchoFile(const std::string& path) : m_Path(path) {
        std::fflush(stdout);
        m_Saved = ::dup(1);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::close(fd);
    }
    // Test failures are printed to standard output too: after a failure the whole file,
    // failures and log, goes to the real output.
    ~EchoFile() {
        std::fflush(stdout);
        ::dup2(m_Saved, 1);
        ::close(m_Saved);
        if (testing::Test::HasFailure()) std::fputs(text().c_str(), stdout);
    }
    std::string text() const {
        std::fflush(stdout);
        std::ifstream in(m_Path);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The number of times the part occurs.
    std::size_t count(const std::string& part) const {
        const std::string all = text();
        std::size_t n = 0;
        for (std::size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) ++n;
        return n;
    }
    // Waits until the part occurs `times` times; false after a generous bound.
    bool waitFor(const std::string& part, std::size_t times = 1) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            if (count(part) >= times) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    std::string m_Path;
    int m_Saved = -1;
};

qz::sdk::PelliumBL* loadedApplication() {
    static qz::sdk::PelliumBL* bl = [] {
        void* handle = dlopen(QZ_BL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return static_cast<qz::sdk::PelliumBL*>(nullptr);
        auto factory = reinterpret_cast<qz::sdk::PelliumBL* (*)()>(
            dlvsym(handle, "qz_sdk_createPelliumBL", "QZ_BL_SH_1.0"));
        return factory ? factory() : nullptr;
    }();
    return bl;
}

// The shipped deploy script with longer finish and drain limits: these tests check what a stop
// does, and on a loaded machine an orderly stop can take longer than the shipped five seconds
// (the agents would then be stopped before the engine is).
std::string patientDeployScript() {
    static const qztest::TempDir folder;
    static const std::string path = [] {
        std::string script = qztest::readFile(std::string(QZ_SOURCE_DIR) + "/etc/qz_deploy.json");
        for (const std::string key : {"\"FinishTimeout\": 5000", "\"DrainTimeout\": 5000"}) {
            const std::size_t at = script.find(key);
            if (at == std::string::npos) return std::string("shipped deploy script changed");
            script.replace(at + key.size() - 4, 4, "120000");
        }
        return folder.write("qz_deploy.json", script);
    }();
    return path;
}

// The settings of these BLs in a folder of the test's own, never a user's.
const std::string& persistencyFolder() {
    static qztest::TempDir folder;
    static const std::string path = folder.file("persistency");
    return path;
}

// Every socket on a port of its own (the speed socket on one the system picks; the middleware
// and audio player the BL reaches are none of a host a developer runs beside the tests).
Strings arguments(bool fakeInit) {
    return {std::string("--config+=") + QZ_SOURCE_DIR + "/etc/qz_vorel.ini",
            "--bl.deploy=" + patientDeployScript(),
            "--interface.json_port=0", "--DLT.Output=D0F", "--DLT.Context=.* D0F",
            std::string("--main.fake_init=") + (fakeInit ? "true" : "false"),
            "--main.PersistencyPath=" + persistencyFolder(), "--IVI.speed_socket_port=0",
            "--IVI.middleware_port=" + std::to_string(qztest::freePort()),
            "--IVI.audio_player_port=" + std::to_string(qztest::freePort())};
}

using qz::sdk::com::quellor::navigation::Lifecycle;
namespace ConfigurationInfos = qz::sdk::com::quellor::navigation::ConfigurationInfos;

// Waits for the answer to Initialize; callbacks come on the BL's agent.
class LifecycleListener : public Lifecycle::IListener {
public:
    void onInitialize(void*) override { answered(1); }
    void onInitializeError(void*) override { answered(2); }
    void onInitializeNotProcessed(void*) override { answered(0); }
    bool waitForInitialize() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_Status >= 0; });
        return m_Status == 1;
    }

private:
    void answered(int status) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Status = status;
        m_Changed.notify_all();
    }
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Status = -1;
};

class BringUp : public testing::Test {
protected:
    void SetUp() override {
        control::reset();
        bl = loadedApplication();
        ASSERT_NE(nullptr, bl) << dlerror();
        echo.reset(new EchoFile(dir.file("bl.log")));
    }
    void TearDown() override { echo.reset(); }

    std::string log() const { return echo->text(); }
    std::size_t engineCalls(const char* operation) const {
        return control::callCount("PelliumClient", operation);
    }

    qztest::TempDir dir;
    qz::sdk::PelliumBL* bl = nullptr;
    std::unique_ptr<EchoFile> echo;
};

TEST_F(BringUp, FakeInitReachesReadyAndAStopDrainsAndUnloadsTheEngine) {
    bl->setArguments(arguments(true));
    ASSERT_EQ(0, bl->start());
    ASSERT_TRUE(echo->waitFor(READY));
    EXPECT_EQ(1u, engineCalls("qz_pellium_load"));
    EXPECT_EQ(1u, engineCalls("qz_pellium_start"));
    EXPECT_TRUE(echo->count("FakeInitialize") >= 1);
    EXPECT_EQ(1u, control::callCount("common::Session", "CreateSession"));
    // The engine client took the persistence client object the main manager made for it.
    EXPECT_EQ(1u, engineCalls("confirmPersistence"));

    EXPECT_EQ(0, bl->stop());
    const std::string text = log();
    EXPECT_NE(std::string::npos, text.find(STOPPED));
    EXPECT_NE(std::string::npos, text.find("<BL.StopBL done>"));
    EXPECT_EQ(1u, engineCalls("qz_pellium_stop"));
    EXPECT_EQ(1u, engineCalls("qz_pellium_unload"));
    // The engine went down before the objects that serve it were released.
    const Strings journal = control::operations("PelliumClient");
    const auto at = [&](const char* name) {
        for (std::size_t i = 0; i < journal.size(); ++i)
            if (journal[i] == name) return i;
        return journal.size();
    };
    EXPECT_LT(at("qz_pellium_unload"), at("release")) << testing::PrintToString(journal);
    // ... and was given no persistence object any more before the main manager went away.
    EXPECT_EQ(2u, engineCalls("setPersistence")) << testing::PrintToString(journal);
}

// The HMI's Initialize through the in-process Lifecycle client, with the screen it reports.
TEST_F(BringUp, WithoutFakeInitTheLifecycleInitializeBringsTheSystemToReady) {
    bl->setArguments(arguments(false));
    ASSERT_EQ(0, bl->start());
    ASSERT_TRUE(echo->waitFor("initializeClients"));
    EXPECT_EQ(0u, echo->count(READY));
    Lifecycle* lifecycle = bl->getLifecycle();
    ASSERT_NE(nullptr, lifecycle);
    LifecycleListener listener;
    lifecycle->addListener(&listener);
    ConfigurationInfos::SystemConfiguration infos;
    infos.screenSize.width = 800;
    infos.screenSize.height = 480;
    lifecycle->Initialize(infos, &listener);
    ASSERT_TRUE(echo->waitFor(READY));
    EXPECT_TRUE(listener.waitForInitialize());
    EXPECT_EQ(1u, control::callCount("common::Session", "CreateSession"));
    lifecycle->removeListener(&listener);
    lifecycle->reset();
    EXPECT_EQ(0, bl->stop());
    EXPECT_NE(std::string::npos, log().find(STOPPED));
}

TEST_F(BringUp, WithoutFakeInitTheEngineRunsButTheSystemWaitsForInitialize) {
    bl->setArguments(arguments(false));
    ASSERT_EQ(0, bl->start());
    ASSERT_TRUE(control::waitForCall("PelliumClient", "qz_pellium_start", 1, std::chrono::seconds(30)));
    ASSERT_TRUE(echo->waitFor("initializeClients"));
    EXPECT_EQ(0u, echo->count(READY));
    EXPECT_EQ(0u, control::callCount("common::Session", "CreateSession"));
    EXPECT_EQ(0, bl->stop());
    EXPECT_EQ(1u, engineCalls("qz_pellium_stop"));
    EXPECT_NE(std::string::npos, log().find(STOPPED));
}

// The status of an answer that comes on another agent: 0 not processed, 1 result, 2 error.
class AnswerStatus {
public:
    void answered(int status) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Status = status;
        m_Changed.notify_all();
    }
    // The status of the answer, -1 when none came within 30 s; `reset` waits for the next one
    // on the following call.
    int wait(bool reset) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_Status >= 0; });
        const int status = m_Status;
        if (reset) m_Status = -1;
        return status;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Status = -1;
};

// Answers of the persistence client that the BL hands to the engine.
class PersistenceListener : public qz::sdk::com::quellor::pellium::common::Persistence::IListener {
public:
    void onWrite(void*) override { m_Answer.answered(1); }
    void onWriteError(void*) override { m_Answer.answered(2); }
    void onWriteNotProcessed(void*) override { m_Answer.answered(0); }
    void onRead(void*, const std::vector<std::uint8_t>& data) override {
        {
            std::lock_guard<std::mutex> lock(m_DataMutex);
            m_Data = data;
        }
        m_Answer.answered(1);
    }
    void onReadError(void*) override { m_Answer.answered(2); }
    void onReadNotProcessed(void*) override { m_Answer.answered(0); }
    // The status of the next answer, -1 when none came.
    int next() { return m_Answer.wait(true); }
    std::vector<std::uint8_t> data() {
        std::lock_guard<std::mutex> lock(m_DataMutex);
        return m_Data;
    }

private:
    AnswerStatus m_Answer;
    std::mutex m_DataMutex;
    std::vector<std::uint8_t> m_Data;
};

// The persistence client of the running BL, as the engine received it last.
qz::sdk::com::quellor::pellium::common::Persistence* enginePersistence() {
    void* pointer = nullptr;
    for (const control::Call& call : control::calls("PelliumClient")) {
        if (call.operation != "setPersistence" || call.arguments.empty()) continue;
        void* read = nullptr;
        if (std::sscanf(call.arguments[0].c_str(), "%p", &read) == 1) pointer = read;
    }
    return static_cast<qz::sdk::com::quellor::pellium::common::Persistence*>(pointer);
}

// Waits for the one answer of RequestEtcBasicInformation; callbacks come on the provider's agent.
class EtcExtensionListener : public qz::sdk::com::quellor::navigation::EtcExtension::IListener {
public:
    using Information = qz::sdk::com::quellor::navigation::EtcExtensionTypes::EtcBasicInformation;
    void onRequestEtcBasicInformation(void*, const Information&) override { m_Answer.answered(1); }
    void onRequestEtcBasicInformationError(void*) override { m_Answer.answered(2); }
    void onRequestEtcBasicInformationNotProcessed(void*) override { m_Answer.answered(0); }
    // The status of the answer, or -1 when none came.
    int waitForAnswer() { return m_Answer.wait(false); }

private:
    AnswerStatus m_Answer;
};

// The shipped configuration creates the in-process provider of EtcExtension as the deploy
// script names it: it hands out clients, and since no controller serves the interface their
// calls are answered as not processed.
TEST_F(BringUp, TheShippedConfigurationHandsOutEtcExtensionClientsAnsweredNotProcessed) {
    bl->setArguments(arguments(true));
    ASSERT_EQ(0, bl->start());
    ASSERT_TRUE(echo->waitFor(READY));
    qz::sdk::com::quellor::navigation::EtcExtension* etc = bl->getEtcExtension();
    ASSERT_NE(nullptr, etc);
    EtcExtensionListener listener;
    ASSERT_TRUE(etc->addListener(&listener));
    int token = 0;
    etc->RequestEtcBasicInformation(&token);
    EXPECT_EQ(0, listener.waitForAnswer());
    etc->removeListener(&listener);
    etc->reset();
    EXPECT_EQ(0, bl->stop());
    // Nothing publishes the interface by design: that is no error of the deployment.
    const std::string text = log();
    EXPECT_NE(std::string::npos, text.find("WARN \"Desired 'instance:FCallCppProviderEtcExtension'"));
    EXPECT_EQ(std::string::npos, text.find("ERROR \"Desired 'instance:FCallCppProviderEtcExtension'"));
}

// With the shipped configuration a setting written through the BL is read back after a
// restart, from the folder the command line names.
TEST_F(BringUp, ASettingWrittenBeforeARestartIsReadBackAfterIt) {
    Strings args = arguments(true);
    args.push_back("--main.PersistencyPath=" + dir.file("persist"));
    const std::vector<std::uint8_t> value{'k', 'e', 'p', 't', 0, 1};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "write" : "read after the restart");
        control::reset();
        bl->setArguments(args);
        ASSERT_EQ(0, bl->start());
        ASSERT_TRUE(control::waitForCall("PelliumClient", "setPersistence", 1, std::chrono::seconds(30)));
        qz::sdk::com::quellor::pellium::common::Persistence* persistence = enginePersistence();
        ASSERT_NE(nullptr, persistence);
        PersistenceListener listener;
        persistence->addListener(&listener);
        if (round == 0) {
            persistence->Write("qz_host_test.setting", value, nullptr);
            EXPECT_EQ(1, listener.next());
        } else {
            persistence->Read("qz_host_test.setting", nullptr);
            EXPECT_EQ(1, listener.next());
            EXPECT_EQ(value, listener.data());
        }
        persistence->removeListener(&listener);
        EXPECT_EQ(0, bl->stop());
    }
}

// Each engine fault: its log line, no Ready, and a stop that still returns cleanly.
struct FaultCase {
    const char* name;
    void (*prepare)();
    const char* line;
};
QZ_CASE_PRINTS_NAME(FaultCase)

class BringUpFault : public BringUp, public testing::WithParamInterface<FaultCase> {};

TEST_P(BringUpFault, EndsInItsStateAndStopsCleanly) {
    const FaultCase& c = GetParam();
    c.prepare();
    bl->setArguments(arguments(true));
    ASSERT_EQ(0, bl->start());
    ASSERT_TRUE(echo->waitFor(c.line));
    EXPECT_EQ(0u, echo->count(READY));
    EXPECT_EQ(0, bl->stop());
    EXPECT_NE(std::string::npos, log().find("<BL.StopBL done>"));
    EXPECT_EQ(1u, control::callCount("PelliumClient", "release"));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, BringUpFault,
    testing::Values(
        FaultCase{"LoadFails", [] { control::setResult(control::Operation::ENGINE_LOAD, 5); },
                  "onLoadPellium : 5"},
        FaultCase{"StartFails", [] { control::setResult(control::Operation::ENGINE_START, 3); },
                  "setDataBaseStatus: 2"},
        FaultCase{"SessionRefused",
                  [] {
                      control::setReply<qz::sdk::com::quellor::pellium::common::Session>(
                          "CreateSession",
                          [](qz::sdk::com::quellor::pellium::common::Session::IListener& l,
                             control::Ticket t) { l.onCreateSessionError(t); });
                  },
                  "onCreateSessionError"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(BringUp, LosingTheEngineAtReadyShutsTheClientsDownAndTheStopStillReturns) {
    bl->setArguments(arguments(true));
    ASSERT_EQ(0, bl->start());
    ASSERT_TRUE(echo->waitFor(READY));
    control::setAvailability<qz::sdk::com::quellor::pellium::common::Session>(
        control::Availability::UNAVAILABLE);
    // The lifecycle learns of it and shuts the clients down.
    ASSERT_TRUE(echo->waitFor("onConnectionChanged: 0"));
    ASSERT_TRUE(echo->waitFor("clients; state: 6"));
    EXPECT_EQ(0, bl->stop());
    EXPECT_NE(std::string::npos, log().find("<BL.StopBL done>"));
}

// A stop while the engine is still starting is honoured: the start finishes, the engine is
// stopped and unloaded, and stop returns.
TEST_F(BringUp, AStopDuringBringUpIsHonoured) {
    control::block(control::Operation::ENGINE_START);
    bl->setArguments(arguments(true));
    ASSERT_EQ(0, bl->start());
    ASSERT_TRUE(control::waitForCall("PelliumClient", "qz_pellium_start", 1, std::chrono::seconds(30)));
    auto stopped = std::async(std::launch::async, [this] { return bl->stop(); });
    ASSERT_TRUE(echo->waitFor("start finish"));
    control::unblock(control::Operation::ENGINE_START);
    ASSERT_EQ(std::future_status::ready, stopped.wait_for(std::chrono::seconds(60)));
    EXPECT_EQ(0, stopped.get());
    EXPECT_EQ(0u, echo->count(READY));
    EXPECT_EQ(1u, engineCalls("qz_pellium_stop"));
    EXPECT_EQ(1u, engineCalls("qz_pellium_unload"));
}

// Host threads that take in-process clients and hand in services while a stop runs: each getter
// answers a client that works or null, never one of a provider being destroyed; after the stop
// only null.
TEST_F(BringUp, GettersAndSettersDuringAStopAnswerAWorkingClientOrNull) {
    bl->setArguments(arguments(true));
    ASSERT_EQ(0, bl->start());
    ASSERT_TRUE(echo->waitFor(READY));
    std::atomic<bool> stopped{false};
    std::atomic<int> made{0};
    std::vector<std::thread> hosts;
    for (int i = 0; i < 3; ++i) {
        hosts.emplace_back([&] {
            while (!stopped) {
                if (Lifecycle* lifecycle = bl->getLifecycle()) {
                    lifecycle->GetVersion(nullptr);
                    lifecycle->reset();
                    ++made;
                }
                bl->setVicsOnHorizon(nullptr);
            }
        });
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (made < 30 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(0, bl->stop());
    stopped = true;
    for (std::thread& host : hosts) host.join();
    EXPECT_GE(made, 30);
    EXPECT_EQ(nullptr, bl->getLifecycle());
}

// A second start after a stop works on the new engine objects only.
TEST_F(BringUp, ASecondStartAfterStopReachesReadyAgain) {
    bl->setArguments(arguments(true));
    ASSERT_EQ(0, bl->start());
    ASSERT_TRUE(echo->waitFor(READY));
    ASSERT_EQ(0, bl->stop());
    const std::size_t readyBefore = echo->count(READY);
    ASSERT_EQ(0, bl->start());
    ASSERT_TRUE(control::waitForCall("PelliumClient", "qz_pellium_load", 2, std::chrono::seconds(30)));
    ASSERT_TRUE(echo->waitFor(READY, readyBefore + 1));
    EXPECT_EQ(2u, engineCalls("qz_pellium_load"));
    EXPECT_EQ(2u, control::callCount("common::Session", "CreateSession"));
    EXPECT_EQ(0, bl->stop());
    EXPECT_EQ(2u, engineCalls("qz_pellium_unload"));
    EXPECT_EQ(2u, control::callCount("PelliumClient", "release"));
}

}  // namespace
