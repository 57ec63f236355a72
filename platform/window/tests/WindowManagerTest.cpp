#include "config/ConfigurationImpl.h"
#include "log/GlobalContextLogging.h"
#include "platformcontrol/Control.h"
#include "window/WindowManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace control = qz::platform::control;
using control::Operation;

class WindowManagerStandIn : public ::testing::Test {
protected:
    void SetUp() override { control::reset(); }
    void TearDown() override { control::reset(); }
};

TEST_F(WindowManagerStandIn, RecordsCallsInOrderWithTheirArguments) {
    qz::sdk::WindowManager* windowManager = qz_sdk_createWindowManager(nullptr);
    ASSERT_NE(windowManager, nullptr);
    auto logging = boost::shared_ptr<qz::base::log::IContextLogging>(
        new qz::base::log::GlobalContextLogging());
    auto configuration = boost::shared_ptr<qz::base::config::IConfiguration>(
        new qz::base::config::ConfigurationImpl());
    windowManager->setContextLogging(logging);
    windowManager->setConfiguration(configuration);
    EXPECT_EQ(windowManager->initialize(), 0);
    EXPECT_EQ(windowManager->placeWindow("main", {0, 0}, 0), 0);
    EXPECT_EQ(windowManager->placeWindow("cluster", {-5, 1080}, 2), 0);
    windowManager->stop();
    windowManager->release();

    EXPECT_EQ(control::operations("WindowManager"),
              (std::vector<std::string>{"qz_sdk_createWindowManager", "setContextLogging",
                                        "setConfiguration", "initialize", "placeWindow",
                                        "placeWindow", "stop", "release"}));
    const std::vector<control::Call> calls = control::calls("WindowManager");
    EXPECT_EQ(calls[0].arguments, std::vector<std::string>{"null"});
    EXPECT_EQ(calls[1].arguments, std::vector<std::string>{control::pointerText(logging.get())});
    EXPECT_EQ(calls[2].arguments,
              std::vector<std::string>{control::pointerText(configuration.get())});
    EXPECT_EQ(calls[4].arguments, (std::vector<std::string>{"main", "0", "0", "0"}));
    EXPECT_EQ(calls[5].arguments, (std::vector<std::string>{"cluster", "-5", "1080", "2"}));
}

TEST_F(WindowManagerStandIn, KeepsItsOwnCopyOfTheConfiguration) {
    qz::sdk::WindowManager* windowManager = qz_sdk_createWindowManager(nullptr);
    ASSERT_NE(windowManager, nullptr);
    auto configuration = boost::shared_ptr<qz::base::config::IConfiguration>(
        new qz::base::config::ConfigurationImpl());
    configuration->loadString("[EGLWidgetManager]\nexternal_windows=true\n");
    const qz::base::config::IConfiguration* handed = configuration.get();
    windowManager->setConfiguration(configuration);
    configuration.reset();

    boost::shared_ptr<qz::base::config::IConfiguration> kept =
        control::windowManagerConfiguration();
    ASSERT_EQ(kept.get(), handed);
    EXPECT_TRUE(kept->hasSection("EGLWidgetManager"));
    kept.reset();
    windowManager->release();
    EXPECT_FALSE(control::windowManagerConfiguration());
}

TEST_F(WindowManagerStandIn, InitializeAndPlaceWindowAnswerTheirScriptedResults) {
    qz::sdk::WindowManager* windowManager = qz_sdk_createWindowManager(nullptr);
    ASSERT_NE(windowManager, nullptr);
    control::setResult(Operation::WINDOW_INITIALIZE, -1);
    control::setResult(Operation::WINDOW_PLACE, -98);
    EXPECT_EQ(windowManager->initialize(), -1);
    EXPECT_EQ(windowManager->placeWindow("main", {0, 0}, 0), -98);
    windowManager->release();
}

// Writes each touch as "kind window x,y ...".
class TouchRecorder : public qz::sdk::ITouchListener {
public:
    void onWindowTouch(const qz::sdk::WindowTouch& touch) override {
        static const char* const kinds[] = {"begin", "end", "update"};
        std::string line = std::string(kinds[touch.kind]) + " " + touch.window;
        for (const auto& c : touch.contacts) {
            char text[48];
            std::snprintf(text, sizeof text, " %d:%g,%g", c.id, c.x, c.y);
            line += text;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
        m_times.push_back(touch.timeMs);
        m_changed.notify_all();
    }
    std::vector<std::string> wait(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_lines.size() >= count; });
        return m_lines;
    }
    std::vector<uint32_t> times() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_times;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::vector<uint32_t> m_times;
};

TEST_F(WindowManagerStandIn, TouchesAppendedToTheTouchFileReachTheListenerAfterTheirWait) {
    char path[] = "/tmp/qz_touch_XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ::setenv("QZ_TOUCH_REQUESTS", path, 1);
    qz::sdk::WindowManager* windowManager = qz_sdk_createWindowManager(nullptr);
    ::unsetenv("QZ_TOUCH_REQUESTS");
    TouchRecorder recorder;
    windowManager->setTouchListener(&recorder);
    {
        std::ofstream out(path, std::ios::app);
        // A line it cannot read is skipped; a line not yet ended waits for its end.
        out << "main begin 0 0.5,0.25\nmain wiggle 0\nmain update 120 0.4,0.25 0.6,0.75\nmain end";
    }
    const auto lines = recorder.wait(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "begin main 0:0.5,0.25");
    EXPECT_EQ(lines[1], "update main 0:0.4,0.25 1:0.6,0.75");
    { std::ofstream(path, std::ios::app) << " 0\n"; }
    EXPECT_EQ(recorder.wait(3).back(), "end main");
    const auto times = recorder.times();
    EXPECT_GE(times[1] - times[0], 120u);

    // Without a listener the touches go nowhere.
    windowManager->setTouchListener(nullptr);
    { std::ofstream(path, std::ios::app) << "main begin 0 0.1,0.1\n"; }
    windowManager->release();
    EXPECT_EQ(recorder.wait(3).size(), 3u);
    std::remove(path);
}

}  // namespace
