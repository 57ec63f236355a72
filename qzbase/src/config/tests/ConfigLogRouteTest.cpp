#include "config/Configuration.h"
#include "config/ConfigurationImpl.h"
#include "log/Context.h"
#include "log/IMessageLogger.h"
#include "log/LogGlobals.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace config {
namespace {

// Keeps the text lines that reach the framework's active back end.
class TextRecorder : public log::IMessageLogger {
public:
    struct Line {
        std::string context;
        int level;
        std::string text;
    };

    bool registerContext(const std::shared_ptr<log::Anchor>&, int, int) override { return true; }
    bool contextMessage(const std::shared_ptr<log::Anchor>&, uint16_t, const std::string&, uint32_t,
                        const NDltTender::DltTender&) override {
        return true;
    }
    bool logText(const std::shared_ptr<log::Anchor>& anchor, const std::string& text,
                 const std::string&, int level, uint32_t, const NDltTender::DltTender&) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines.push_back(Line{anchor ? anchor->name() : std::string(), level, text});
        return true;
    }
    bool logMessage(const std::shared_ptr<log::Anchor>&, int, const google::protobuf::MessageLite&,
                    const NDltTender::DltTender&) override {
        return true;
    }
    bool logBinary(const std::shared_ptr<log::Anchor>&, uint32_t, const std::string&, int, uint32_t,
                   const NDltTender::DltTender&) override {
        return true;
    }

    bool has(const std::string& context, int level, const std::string& text) const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const Line& line : m_Lines) {
            if (line.context == context && line.level == level && line.text == text) {
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<Line> m_Lines;
};

class ConfigLogRoute : public ::testing::Test {
protected:
    void SetUp() override { log::setMessageLogger(m_Recorder); }
    void TearDown() override { log::setMessageLogger(nullptr); }

    std::shared_ptr<TextRecorder> m_Recorder = std::make_shared<TextRecorder>();
};

TEST_F(ConfigLogRoute, StoreLinesReachTheFrameworkContextsByName) {
    ConfigurationImpl configuration;
    configuration.load("/nonexistent/qz-config-test.ini");
    configuration.loadString("a = 1\na = 2");
    EXPECT_TRUE(m_Recorder->has("qz::base::config::Configuration", log::LEVEL_ERROR,
                                "Can't open configuration file '/nonexistent/qz-config-test.ini'"));
    EXPECT_TRUE(m_Recorder->has("qz::base::config::Section", log::LEVEL_DEBUG,
                                "Key 'a': overwrite {\"1\"} with {\"2\"}"));
}

TEST_F(ConfigLogRoute, RegistryWarningsReachTheConfigurationContext) {
    const IConfigurationPtr external = boost::make_shared<ConfigurationImpl>();
    ASSERT_TRUE(Configuration::addExternal(external));
    EXPECT_FALSE(Configuration::addExternal(external));
    Configuration::removeExternal(external);
    EXPECT_TRUE(m_Recorder->has("qz::base::config::Configuration", log::LEVEL_WARN,
                                "external configuration already added"));
}

}  // namespace
}  // namespace config
}  // namespace base
}  // namespace qz
