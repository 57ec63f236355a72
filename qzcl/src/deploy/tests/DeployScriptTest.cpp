#include "DeployScript.h"

#include "ManagerTestSupport.h"

#include "log/Context.h"

#include <gtest/gtest.h>

#include <map>

namespace qz {
namespace app {
namespace deploy {
namespace {

using base::log::LEVEL_DEBUG;
using base::log::LEVEL_ERROR;
using base::log::LEVEL_WARN;

class ScriptReading : public testing::Test {
protected:
    ScriptReading() : m_Recorder(qztest::LogRecorder::install()), m_Log("DeployScriptTest") {}

    // Reads with the factories NavA, NavB, Other and A, B registered, and main.use_x = value
    // of m_Config.
    bool read(const std::string& text) {
        DeployScript script(
            m_Log, {"NavA", "Other", "NavB", "A", "B"},
            [this](const std::string& key) {
                auto it = m_Config.find(key);
                return it == m_Config.end() ? std::string() : it->second;
            },
            [this](const AgentSetting& setting) { m_Agents.push_back(setting); });
        return script.read(text, m_Settings, m_Records);
    }

    std::shared_ptr<qztest::LogRecorder> m_Recorder;
    base::log::ContextStandard m_Log;
    std::map<std::string, std::string> m_Config;
    DeploySettings m_Settings;
    std::vector<DeployInfo> m_Records;
    std::vector<AgentSetting> m_Agents;
};

TEST_F(ScriptReading, UnsignedValuesFollowTheConversionRules) {
    struct Case {
        const char* value;
        unsigned expected;
    } cases[] = {
        {"-5", 300000}, {"\"100\"", 300000}, {"2.9", 2}, {"true", 1}, {"7", 7},
        {"null", 300000}, {"[1]", 300000}, {"4294967295", 4294967295u}, {"4294967296", 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_Settings = DeploySettings();
        ASSERT_TRUE(read(std::string("{\"FinishTimeout\": ") + c.value + ", \"Instances\": []}"));
        EXPECT_EQ(c.expected, m_Settings.m_FinishTimeout);
        EXPECT_EQ(300000u, m_Settings.m_DrainTimeout);
    }
}

TEST_F(ScriptReading, WatchdogValuesAreReadOnlyFromAnObject) {
    ASSERT_TRUE(read(R"({"Watchdog": {"ServiceAgentTimeout": 100, "WorkerAgentTimeout": 200,
                         "CycleTime": 300, "StatisticCycleTime": 400}, "DrainTimeout": 50,
                         "Instances": []})"));
    EXPECT_EQ(100u, m_Settings.m_ServiceAgentTimeout);
    EXPECT_EQ(200u, m_Settings.m_WorkerAgentTimeout);
    EXPECT_EQ(300u, m_Settings.m_WatchdogCycleTime);
    EXPECT_EQ(400u, m_Settings.m_StatisticCycleTime);
    EXPECT_EQ(50u, m_Settings.m_DrainTimeout);
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "set WatchdogCycleTime:=300"));
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "set DrainTimeout:=50"));

    m_Settings = DeploySettings();
    ASSERT_TRUE(read(R"({"Watchdog": [1, 2], "Instances": []})"));
    EXPECT_EQ(0u, m_Settings.m_WatchdogCycleTime);
}

TEST_F(ScriptReading, LenientJsonIsAccepted) {
    const char* text = R"(// a deploy script
        { /* block */ "Instances": [ {"Name": "A"} ], "Instances": [ {"Name": "B"} ] }
        trailing text that is ignored)";
    ASSERT_TRUE(read(text));
    ASSERT_EQ(1u, m_Records.size());
    EXPECT_EQ("B", m_Records[0].m_Name);
}

TEST_F(ScriptReading, FailuresAreLoggedWithTheScriptAndKeepEarlierRecords) {
    // Nested past the reader's depth limit, which it reports by throwing.
    const std::string deep = std::string(1001, '[') + std::string(1001, ']');
    struct Case {
        std::string text;
        const char* line;
        std::size_t records;
    } cases[] = {
        {"{\"Instances\": [ {\"Name\": \"A\"} ", "can't parse script '", 0},
        {deep, "can't parse script '", 0},
        {"{\"Agents\": []}", "missing any instance in script '", 0},
        {"{\"Instances\": {\"Name\": \"A\"}}", "missing any instance in script '", 0},
        {"null", "missing any instance in script '", 0},
        {"{\"Instances\": [ {\"Name\": \"A\"}, \"B\" ]}", "exception while parse script '", 1},
        {"[ {\"Instances\": []} ]", "exception while parse script '", 0},
        {"{\"Instances\": [ {\"Regex\": \"(\"} ]}", "exception while parse script '", 0},
        {"{\"Agents\": [ 5 ], \"Instances\": []}", "exception while parse script '", 0},
        {"{\"Instances\": [ {\"Name\": \"A\", \"Import\": [ \"r\" ]} ]}", "exception while parse script '", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_Records.clear();
        m_Recorder->clear();
        EXPECT_FALSE(read(c.text));
        const auto lines = m_Recorder->find(LEVEL_ERROR, c.line);
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find(c.text.substr(0, 64))) << "the line names the script";
        EXPECT_EQ(c.records, m_Records.size());
    }
}

TEST_F(ScriptReading, EntriesExpandByNameRegexOrNames) {
    struct Expected {
        std::string name;
        std::string alias;
    };
    struct Case {
        const char* entry;
        std::vector<Expected> records;
        int level;
        const char* line;
    } cases[] = {
        {R"({"Name": "A", "Regex": "Nav.*"})", {{"A", "A"}}, LEVEL_WARN, "Regex expression 'Nav.*' useless"},
        {R"({"Name": "A", "Names": ["B"], "Alias": "x"})", {{"A", "x"}}, LEVEL_WARN, "Names expression useless"},
        {R"({"Name": "Missing"})", {{"Missing", "Missing"}}, LEVEL_WARN, "instance(s) 'Missing' not found"},
        {R"({"Regex": "Nav.*", "Alias": "a_"})", {{"NavA", "a_NavA"}, {"NavB", "a_NavB"}}, LEVEL_DEBUG,
         "Create using regex 'Nav.*' to '|NavA|NavB|'"},
        {R"({"Regex": "Nope.*"})", {}, LEVEL_DEBUG, "Create using regex 'Nope.*' to '|'"},
        {R"({"Regex": "Nav", "Names": ["A"]})", {}, LEVEL_WARN, "Names expression useless"},
        {R"({"Names": ["A", "B", 7], "Alias": "x"})", {{"A", "x"}, {"B", "x"}}, LEVEL_DEBUG, ""},
        {R"({"Names": ["A", "Gone"]})", {{"A", "A"}, {"Gone", "Gone"}}, LEVEL_WARN, "instance(s) 'Gone' not found"},
        {R"({"Alias": "x"})", {}, LEVEL_DEBUG, "Missing 'Name', 'Names' or 'Regex'"},
        {R"(null)", {}, LEVEL_DEBUG, "Missing 'Name', 'Names' or 'Regex'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        m_Records.clear();
        m_Recorder->clear();
        ASSERT_TRUE(read(std::string("{\"Instances\": [") + c.entry + "]}"));
        ASSERT_EQ(c.records.size(), m_Records.size());
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(c.records[i].name, m_Records[i].m_Name);
            EXPECT_EQ(c.records[i].alias, m_Records[i].m_Alias);
            EXPECT_EQ(c.records[i].name, m_Records[i].m_ServiceAgent);
        }
        if (*c.line) {
            EXPECT_TRUE(m_Recorder->has(c.level, c.line));
        }
    }
}

TEST_F(ScriptReading, EnabledFollowsTextRulesWithPlaceholders) {
    struct Case {
        const char* value;
        const char* config;  // main.use_x, or null for absent
        bool enabled;
    } cases[] = {
        {"\"${main.use_x}\"", "On", true}, {"\"${main.use_x}\"", nullptr, false},
        {"\"${main.use_x}\"", "off", false}, {"\"${main.use_x}\"", "YES", true},
        {"\"2\"", nullptr, true},           {"2", nullptr, true},
        {"\"0x1\"", nullptr, false},        {"[0]", nullptr, true},
        {"null", nullptr, true},            {"false", nullptr, false},
        {"\"  -3 apples\"", nullptr, true}, {"\"0\"", nullptr, false},
        {"\"maybe\"", nullptr, false},      {"{}", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_Records.clear();
        m_Config.clear();
        if (c.config) m_Config["main.use_x"] = c.config;
        ASSERT_TRUE(read(std::string(R"({"Instances": [{"Names": ["A", "B"], "Enabled": )") + c.value + "}]}"));
        ASSERT_EQ(2u, m_Records.size());
        EXPECT_EQ(c.enabled, m_Records[0].m_Enabled);
        EXPECT_EQ(c.enabled, m_Records[1].m_Enabled);
    }
}

TEST_F(ScriptReading, RolesDelaysFlagsAndAgentsApplyToEveryRecordOfAnEntry) {
    ASSERT_TRUE(read(R"({"Instances": [{
        "Regex": "Nav.*", "ServiceAgent": "shared", "StartupDelay": 500, "Optional": 1,
        "Import": [{"Rolename": "r", "Taste": "t", "Interfaces": ["I1", 3, "I2"]}, {}],
        "Export": [{"Rolename": "e", "Interfaces": [4]}]
    }, {"Name": "A", "ServiceAgent": "", "Optional": "true"}]})"));
    ASSERT_EQ(3u, m_Records.size());
    for (int i = 0; i < 2; ++i) {
        const DeployInfo& record = m_Records[i];
        SCOPED_TRACE(record.m_Name);
        EXPECT_EQ("shared", record.m_ServiceAgent);
        EXPECT_EQ(500u, record.m_StartupDelay);
        EXPECT_TRUE(record.m_Optional);
        ASSERT_EQ(3u, record.m_Imports.size());
        EXPECT_EQ("I1", record.m_Imports[0].m_Pattern);
        EXPECT_EQ("r", record.m_Imports[0].m_RoleName);
        EXPECT_EQ("#t", record.m_Imports[0].m_Taste);
        EXPECT_EQ("I2", record.m_Imports[1].m_Pattern);
        EXPECT_EQ(".*", record.m_Imports[2].m_Pattern) << "a role without interfaces takes every resource";
        EXPECT_EQ("", record.m_Imports[2].m_RoleName);
        EXPECT_EQ("", record.m_Imports[2].m_Taste);
        ASSERT_EQ(1u, record.m_Exports.size());
        EXPECT_EQ(".*", record.m_Exports[0].m_Pattern) << "no string pattern counts as none";
        EXPECT_TRUE(record.m_Parameters.empty()) << "only Name entries carry parameters";
    }
    EXPECT_EQ("A", m_Records[2].m_ServiceAgent) << "an empty service agent means the record's name";
    EXPECT_FALSE(m_Records[2].m_Optional) << "a string is not a flag";
    EXPECT_EQ(0u, m_Records[2].m_StartupDelay);
}

TEST_F(ScriptReading, NameEntriesKeepTheirScalarMembersAsParameters) {
    ASSERT_TRUE(read(R"({"Instances": [{"Name": "A", "Alias": "a", "Colour": "red", "Size": 3,
        "Ratio": 0.5, "On": true, "None": null, "List": [1], "Object": {}}]})"));
    ASSERT_EQ(1u, m_Records.size());
    const std::map<std::string, std::string> expected = {
        {"Alias", "a"}, {"Colour", "red"}, {"Name", "A"}, {"None", ""},
        {"On", "true"}, {"Ratio", "0.5"},  {"Size", "3"},
    };
    EXPECT_EQ(expected, m_Records[0].m_Parameters);
    EXPECT_EQ("a", m_Records[0].m_Alias);
}

TEST_F(ScriptReading, AgentSettingsAreHandedOnInOrderBeforeInstances) {
    ASSERT_TRUE(read(R"({"Agents": [{"Name": "A", "AgentTimeout": 10, "LogThresholdTime": 20},
        {"AgentTimeout": 5}, {"Name": "B", "LogThresholdTime": 7}, {"Name": "C", "AgentTimeout": -1}],
        "Instances": []})"));
    ASSERT_EQ(3u, m_Agents.size());
    EXPECT_EQ("A", m_Agents[0].m_Name);
    EXPECT_TRUE(m_Agents[0].m_HasTimeout);
    EXPECT_EQ(10u, m_Agents[0].m_Timeout);
    EXPECT_TRUE(m_Agents[0].m_HasLogThreshold);
    EXPECT_EQ(20u, m_Agents[0].m_LogThreshold);
    EXPECT_EQ("B", m_Agents[1].m_Name);
    EXPECT_FALSE(m_Agents[1].m_HasTimeout);
    EXPECT_EQ(7u, m_Agents[1].m_LogThreshold);
    EXPECT_EQ("C", m_Agents[2].m_Name);
    EXPECT_FALSE(m_Agents[2].m_HasTimeout);
    EXPECT_FALSE(m_Agents[2].m_HasLogThreshold);
}

}  // namespace
}  // namespace deploy
}  // namespace app
}  // namespace qz
