/*
 * Calls the engine client directly and checks what a call returns, what the control journal keeps
 * of it and which thread it holds up. A test scripts results, blocks or availability through the
 * control, makes its calls and then reads the newest client entry with lastCall(). Recorders
 * receive service events on an engine thread, so tests wait for a number of events before they
 * look at them, and take the recorder off the service before it goes out of scope.
 */
#include "ClientFixture.h"
#include "TestListeners.h"
#include "log/GlobalContextLogging.h"
#include "pellium/Pellium.h"
#include "pellium/AllServices.h"
#include "platformcontrol/Control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using control::Operation;
using platformtest::kBound;

using platformtest::PelliumClientStandIn;

TEST_F(PelliumClientStandIn, CallsAnswerTheirDefaultOrScriptedResult) {
    // Only the address of this int is used. It isn't a Persistence object, so this works only as
    // long as the client doesn't look behind the pointer.
    int persistence = 0;
    auto* persistencePtr = reinterpret_cast<pellium::common::Persistence*>(&persistence);
    const char* argv[] = {"qz_pellium_client"};
    // One row for each operation. The scripted value differs from the default in every row, so a
    // script that had no effect would be noticed; calls that answer a bool are cast to int to fit
    // the same table.
    struct Case {
        const char* name;
        Operation operation;
        std::function<int(qz::sdk::PelliumClient&)> call;
        int defaultResult;
        int scripted;
    };
    const Case cases[] = {
        {"start", Operation::CLIENT_START, [&](auto& c) { return c.start(1, argv); }, 0, 3},
        {"notifyStarted", Operation::CLIENT_NOTIFY_STARTED,
         [](auto& c) { return c.notifyStarted(); }, 0, 1},
        {"qz_pellium_load", Operation::ENGINE_LOAD, [](auto& c) { return c.qz_pellium_load(); }, 0,
         5},
        {"qz_pellium_start", Operation::ENGINE_START, [](auto& c) { return c.qz_pellium_start(); },
         0, 3},
        {"qz_pellium_stop", Operation::ENGINE_STOP, [](auto& c) { return c.qz_pellium_stop(); }, 0,
         2},
        {"qz_pellium_unload", Operation::ENGINE_UNLOAD,
         [](auto& c) { return c.qz_pellium_unload(); }, 0, 4},
        {"setPersistence", Operation::SET_PERSISTENCE,
         [&](auto& c) { return static_cast<int>(c.setPersistence(persistencePtr)); }, 1, 0},
        {"confirmPersistence", Operation::CONFIRM_PERSISTENCE,
         [&](auto& c) { return static_cast<int>(c.confirmPersistence(persistencePtr)); }, 1, 0},
        {"setTtsEngine", Operation::SET_TTS_ENGINE,
         [](auto& c) { return static_cast<int>(c.setTtsEngine(nullptr)); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the journal so that the count at the end covers this row's calls alone.
        control::reset();
        EXPECT_EQ(c.call(*m_client), c.defaultResult);
        control::setResult(c.operation, c.scripted);
        EXPECT_EQ(c.call(*m_client), c.scripted);
        const control::Call call = lastCall();
        EXPECT_EQ(call.operation, c.name);
        // The journal holds results as text, and a bool as a digit: a scripted setPersistence
        // reads "0", not "false".
        EXPECT_EQ(call.result, std::to_string(c.scripted));
        // Two calls: the one with the default result and the scripted one.
        EXPECT_EQ(control::callCount("PelliumClient", c.name), 2U);
    }
}

TEST_F(PelliumClientStandIn, StartRecordsItsArgumentsAndRefusesMalformedVectors) {
    const char* argv[] = {"qz_pellium_client", "qz_pellium_bl",
                          "--EGLWidgetManager.external_windows=true",
                          "--EGLWidgetManager.auto_configure_windows=false"};
    EXPECT_EQ(m_client->start(4, argv), 0);
    EXPECT_EQ(lastCall().arguments,
              (std::vector<std::string>{"qz_pellium_client", "qz_pellium_bl",
                                        "--EGLWidgetManager.external_windows=true",
                                        "--EGLWidgetManager.auto_configure_windows=false"}));

    // A negative count and a missing vector are both answered with -1. Such a call is still
    // journaled, with a fixed text in place of its arguments.
    EXPECT_EQ(m_client->start(-1, argv), -1);
    EXPECT_EQ(m_client->start(2, nullptr), -1);
    EXPECT_EQ(lastCall().arguments, std::vector<std::string>{"invalid argument vector"});
}

TEST_F(PelliumClientStandIn, FactoryAndPointerArgumentsAreRecordedByIdentity) {
    // Depends on the fixture resetting the journal before it creates the client; the factory's
    // entry is then the first one.
    const std::vector<control::Call> calls = control::calls("PelliumClient");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().operation, "qz_sdk_createPelliumClient");
    EXPECT_EQ(calls.front().result, control::pointerText(m_client));

    auto logging = boost::shared_ptr<qz::base::log::IContextLogging>(
        new qz::base::log::GlobalContextLogging());
    m_client->setContextLogging(logging);
    EXPECT_EQ(lastCall().arguments, std::vector<std::string>{control::pointerText(logging.get())});
    // The client keeps its own copy.
    EXPECT_EQ(logging.use_count(), 2);

    int tts = 0;
    m_client->setTtsEngine(reinterpret_cast<pellium::tts::TtsEngine*>(&tts));
    EXPECT_EQ(lastCall().arguments, std::vector<std::string>{control::pointerText(&tts)});
}

TEST_F(PelliumClientStandIn, IsFoundAsEngineClientFromItsBase) {
    qz::sdk::Pellium* base = m_client;
    // The cast yields null if the object behind the base pointer isn't an engine client.
    EXPECT_EQ(dynamic_cast<qz::sdk::PelliumClient*>(base), m_client);
}

TEST_F(PelliumClientStandIn, BlockedLoadHoldsOnlyItsOwnCaller) {
    // Set before the thread starts, or the load could be over before the block takes effect.
    control::block(Operation::ENGINE_LOAD);
    control::setResult(Operation::ENGINE_LOAD, 5);
    // The load is held up, so availability is forced; the session service can then deliver events
    // without a running engine.
    control::setAvailability<pellium::common::Session>(control::Availability::AVAILABLE);
    // -1 means that the load hasn't returned yet; the scripted 5 replaces it once it has.
    std::atomic<int> result{-1};
    std::thread starter([&] { result = m_client->qz_pellium_load(); });
    // Waits until the call is in the journal, so that what follows really happens during the load.
    ASSERT_TRUE(control::waitForCall("PelliumClient", "qz_pellium_load", 1, kBound));

    // The engine keeps answering service requests meanwhile.
    platformtest::Recorder recorder(platformtest::Pull::ON_ENGINE_THREAD);
    pellium::common::Session* session = m_client->getSession();
    ASSERT_TRUE(session->addListener(&recorder));
    session->CreateSession("PelliumBL", nullptr);
    // The first event comes from registering while the service is available, the second is the
    // answer to CreateSession.
    ASSERT_TRUE(recorder.waitForEvents(2));
    EXPECT_EQ(recorder.events()[1], "onCreateSession null 1");
    EXPECT_EQ(result.load(), -1);

    // Has to come before join(), which would otherwise wait for a call that can't return.
    control::unblock(Operation::ENGINE_LOAD);
    starter.join();
    EXPECT_EQ(result.load(), 5);
    session->removeListener(&recorder);
}

TEST_F(PelliumClientStandIn, ReleaseFromAnEngineThreadIsRefused) {
    control::setAvailability<pellium::common::Session>(control::Availability::AVAILABLE);
    platformtest::Recorder recorder(platformtest::Pull::ON_ENGINE_THREAD);
    pellium::common::Session* session = m_client->getSession();
    qz::sdk::PelliumClient* client = m_client;
    // Installed before addListener(), because registering already triggers the first event. The
    // recorder pulls on the engine thread, so release() runs there.
    recorder.onNextEvent([client] { client->release(); });
    ASSERT_TRUE(session->addListener(&recorder));
    ASSERT_TRUE(recorder.waitForEvents(1));

    // Still alive and serving.
    session->CreateSession("PelliumBL", nullptr);
    ASSERT_TRUE(recorder.waitForEvents(2));
    // lastCall() reads only the client's own entries, so the CreateSession made on the service
    // doesn't hide the refused release. The client stays valid, and TearDown can release it from
    // the test's thread.
    EXPECT_EQ(lastCall().result, "refused on the engine thread");
    session->removeListener(&recorder);
}

}  // namespace
