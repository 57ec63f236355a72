#include "config/ConfigurationImpl.h"
#include "log/GlobalContextLogging.h"
#include "platformcontrol/Control.h"
#include "window/WindowManager.h"

#include <gtest/gtest.h>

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

}  // namespace
