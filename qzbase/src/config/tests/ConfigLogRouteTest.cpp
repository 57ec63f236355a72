#include "config/Configuration.h"
#include "config/ConfigurationImpl.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"
#include "qztest/TempDir.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace config {
namespace {

class ConfigLogRoute : public ::testing::Test {
protected:
    // A line of exactly that context, level and text reached the framework's active back end.
    bool has(const std::string& context, int level, const std::string& text) const {
        for (const qztest::LogLine& line : m_Capture.lines()) {
            if (line.m_Context == context && line.m_Level == level && line.m_Text == text) return true;
        }
        return false;
    }

    qztest::LogCapture m_Capture;
};

TEST_F(ConfigLogRoute, StoreLinesReachTheFrameworkContextsByName) {
    ConfigurationImpl configuration;
    configuration.load("/nonexistent/qz-config-test.ini");
    configuration.loadString("a = 1\na = 2");
    EXPECT_TRUE(has("qz::base::config::Configuration", log::LEVEL_ERROR,
                    "Can't open configuration file '/nonexistent/qz-config-test.ini'"));
    EXPECT_TRUE(has("qz::base::config::Section", log::LEVEL_DEBUG,
                    "Key 'a': overwrite {\"1\"} with {\"2\"}"));
}

TEST_F(ConfigLogRoute, RegistryWarningsReachTheConfigurationContext) {
    const IConfigurationPtr external = boost::make_shared<ConfigurationImpl>();
    ASSERT_TRUE(Configuration::addExternal(external));
    EXPECT_FALSE(Configuration::addExternal(external));
    Configuration::removeExternal(external);
    EXPECT_TRUE(has("qz::base::config::Configuration", log::LEVEL_WARN,
                    "external configuration already added"));
}

TEST_F(ConfigLogRoute, LoadTimingsReachTheLoaderKpiContext) {
    log::setContextMask("qz::base::log::KPIMonitor::Trace", log::DEFAULT_MASK);
    qztest::TempDir dir;
    const std::string path = dir.write("timed.ini", "[main]\nx = 1\n");
    ConfigurationImpl configuration;
    configuration.load(path);
    // With the monitors' trace on, each timing item is one DEBUG line on the owner context.
    const std::vector<std::string> lines =
        m_Capture.texts(log::LEVEL_DEBUG, "qz::base::config::ConfigurationImpl::Loader::KPI");
    for (const char* monitor : {"load_buffered", "ProcessFile"}) {
        SCOPED_TRACE(monitor);
        int withFile = 0;
        for (const std::string& line : lines) {
            if (line.compare(0, std::strlen(monitor) + 1, std::string(monitor) + " ") == 0 &&
                line.find(path) != std::string::npos) {
                ++withFile;
            }
        }
        EXPECT_EQ(2, withFile);  // its start and its end
    }
    // The owner context carries the "::KPI" postfix the monitors insist on.
    EXPECT_TRUE(m_Capture.texts(log::LEVEL_ERROR, "qz::base::log::KPIMonitor").empty());
}

}  // namespace
}  // namespace config
}  // namespace base
}  // namespace qz
