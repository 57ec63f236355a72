#include "DeployScript.h"

#include "JsonRead.h"

#include "log/Context.h"
#include "strings/JsonText.h"
#include "strings/StringUtils.h"

#include <boost/regex.hpp>

#include <json/json.h>

#include <cctype>
#include <memory>
#include <stdexcept>

namespace qz {
namespace app {
namespace deploy {

namespace {

using json::member;
using json::readString;
using json::readUnsigned;

void readRoles(const Json::Value& entry, const char* key, std::vector<RoleEntry>& roles) {
    const Json::Value* list = member(entry, key);
    if (!list || !list->isArray()) return;
    for (const Json::Value& role : *list) {
        std::string roleName, taste;
        readString(role, "Rolename", roleName);
        readString(role, "Taste", taste);
        if (!taste.empty()) taste = "#" + taste;
        std::vector<std::string> patterns;
        if (const Json::Value* interfaces = member(role, "Interfaces")) {
            if (interfaces->isArray())
                for (const Json::Value& pattern : *interfaces)
                    if (pattern.isString()) patterns.push_back(pattern.asString());
        }
        if (patterns.empty()) patterns.push_back(".*");
        for (const std::string& pattern : patterns) roles.push_back(RoleEntry{pattern, roleName, taste});
    }
}

bool hasFactory(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

}  // namespace

DeployScript::DeployScript(const base::log::Context& log, std::vector<std::string> factoryNames,
                           Resolver resolver, AgentSink agents)
    : m_Log(log),
      m_FactoryNames(std::move(factoryNames)),
      m_Resolver(std::move(resolver)),
      m_Agents(std::move(agents)) {}

bool DeployScript::isEnabledText(const std::string& text) {
    const std::string lower = base::strings::toLower(text);
    if (lower == "true" || lower == "on" || lower == "yes") return true;
    if (lower == "false" || lower == "off" || lower == "no") return false;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false, nonZero = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        digits = true;
        if (text[i] != '0') nonZero = true;
    }
    return digits && nonZero;
}

bool DeployScript::read(const std::string& text, DeploySettings& settings,
                        std::vector<DeployInfo>& records) const {
    Json::Value root;
    if (!qz::base::strings::readJson(Json::CharReaderBuilder(), text, root)) {
        m_Log.error("can't parse script '%s'", text.c_str());
        return false;
    }

    try {
        if (const Json::Value* watchdog = member(root, "Watchdog")) {
            if (watchdog->isObject()) {
                if (readUnsigned(*watchdog, "ServiceAgentTimeout", settings.m_ServiceAgentTimeout))
                    m_Log.debug("set ServiceAgentTimeout:=%u", settings.m_ServiceAgentTimeout);
                if (readUnsigned(*watchdog, "WorkerAgentTimeout", settings.m_WorkerAgentTimeout))
                    m_Log.debug("set WorkerAgentTimeout:=%u", settings.m_WorkerAgentTimeout);
                if (readUnsigned(*watchdog, "CycleTime", settings.m_WatchdogCycleTime))
                    m_Log.debug("set WatchdogCycleTime:=%u", settings.m_WatchdogCycleTime);
                if (readUnsigned(*watchdog, "StatisticCycleTime", settings.m_StatisticCycleTime))
                    m_Log.debug("set StatisticCycleTime:=%u", settings.m_StatisticCycleTime);
            }
        }
        if (readUnsigned(root, "FinishTimeout", settings.m_FinishTimeout))
            m_Log.debug("set FinishTimeout:=%u", settings.m_FinishTimeout);
        if (readUnsigned(root, "DrainTimeout", settings.m_DrainTimeout))
            m_Log.debug("set DrainTimeout:=%u", settings.m_DrainTimeout);

        if (const Json::Value* agents = member(root, "Agents")) {
            if (agents->isArray()) {
                for (const Json::Value& agent : *agents) {
                    AgentSetting setting;
                    if (!readString(agent, "Name", setting.m_Name)) continue;
                    setting.m_HasTimeout = readUnsigned(agent, "AgentTimeout", setting.m_Timeout);
                    setting.m_HasLogThreshold =
                        readUnsigned(agent, "LogThresholdTime", setting.m_LogThreshold);
                    if (m_Agents) m_Agents(setting);
                }
            }
        }

        const Json::Value* instances = member(root, "Instances");
        if (!instances || !instances->isArray()) {
            m_Log.error("missing any instance in script '%s'", text.c_str());
            return false;
        }

        for (const Json::Value& entry : *instances) {
            std::vector<DeployInfo> entryRecords;
            std::string name, alias, regex;
            const bool hasAlias = readString(entry, "Alias", alias);
            const Json::Value* names = member(entry, "Names");
            const bool hasNames = names && names->isArray();

            if (readString(entry, "Name", name)) {
                if (!hasFactory(m_FactoryNames, name))
                    m_Log.warn("instance(s) '%s' not found", name.c_str());
                DeployInfo record;
                record.m_Name = name;
                record.m_Alias = hasAlias ? alias : name;
                for (const std::string& key : entry.getMemberNames()) {
                    const Json::Value& value = entry[key];
                    if (value.isNull())
                        record.m_Parameters[key] = std::string();
                    else if (value.isString() || value.isNumeric() || value.isBool())
                        record.m_Parameters[key] = value.asString();
                }
                entryRecords.push_back(record);
                if (readString(entry, "Regex", regex))
                    m_Log.warn("Regex expression '%s' useless", regex.c_str());
                if (hasNames) m_Log.warn("Names expression useless");
            } else if (readString(entry, "Regex", regex)) {
                const boost::regex expression(regex, boost::regex::perl);
                std::string matched = "|";
                for (const std::string& factory : m_FactoryNames) {
                    bool match = false;
                    try {
                        match = boost::regex_match(factory, expression);
                    } catch (const std::exception&) {
                        continue;
                    }
                    if (!match) continue;
                    DeployInfo record;
                    record.m_Name = factory;
                    record.m_Alias = alias + factory;
                    entryRecords.push_back(record);
                    matched += factory + "|";
                }
                m_Log.debug("Create using regex '%s' to '%s'", regex.c_str(), matched.c_str());
                if (hasNames) m_Log.warn("Names expression useless");
            } else if (hasNames) {
                for (const Json::Value& element : *names) {
                    if (!element.isString()) continue;
                    const std::string factory = element.asString();
                    if (!hasFactory(m_FactoryNames, factory))
                        m_Log.warn("instance(s) '%s' not found", factory.c_str());
                    DeployInfo record;
                    record.m_Name = factory;
                    record.m_Alias = hasAlias ? alias : factory;
                    entryRecords.push_back(record);
                }
            } else {
                m_Log.debug("Missing 'Name', 'Names' or 'Regex'");
                continue;
            }

            std::string serviceAgent;
            const bool hasServiceAgent = readString(entry, "ServiceAgent", serviceAgent) &&
                                         !serviceAgent.empty();
            std::vector<RoleEntry> imports, exports;
            readRoles(entry, "Import", imports);
            readRoles(entry, "Export", exports);
            unsigned delay = 0;
            readUnsigned(entry, "StartupDelay", delay);
            bool optional = false;
            if (const Json::Value* value = member(entry, "Optional")) {
                if (value->isBool())
                    optional = value->asBool();
                else if (value->isNumeric())
                    optional = value->asDouble() != 0;
            }
            bool enabled = true;
            std::string enabledText;
            if (readString(entry, "Enabled", enabledText)) {
                const Resolver& resolver = m_Resolver;
                enabledText = base::strings::substitute(
                    enabledText, "${", "}", [&resolver](const std::string& placeholder) {
                        return resolver ? resolver(placeholder) : std::string();
                    });
                enabled = isEnabledText(enabledText);
            }

            for (DeployInfo& record : entryRecords) {
                record.m_ServiceAgent = hasServiceAgent ? serviceAgent : record.m_Name;
                record.m_Imports.insert(record.m_Imports.end(), imports.begin(), imports.end());
                record.m_Exports.insert(record.m_Exports.end(), exports.begin(), exports.end());
                record.m_StartupDelay = delay;
                record.m_Optional = optional;
                record.m_Enabled = enabled;
                records.push_back(record);
            }
        }
    } catch (const std::exception&) {
        m_Log.error("exception while parse script '%s'", text.c_str());
        return false;
    }
    return true;
}

}  // namespace deploy
}  // namespace app
}  // namespace qz
