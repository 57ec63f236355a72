#include "deploy/Deploy.h"

#include "DeployInternal.h"
#include "DeployLog.pb.h"
#include "DeployScript.h"

#include "application/Common.h"
#include "application/IManagerFactory.h"
#include "config/Configuration.h"
#include "core/ReportAssertion.h"
#include "core/Thread.h"
#include "deploy/SystemInformationServer.h"
#include "log/Assertion.h"
#include "log/KPIMonitor.h"

#include <algorithm>
#include <map>
#include <new>
#include <typeinfo>

namespace qz {
namespace app {
namespace deploy {

namespace {

NDeployLog::Kind conjunctionKind(const manager::IConjunction& conjunction) {
    const int kind = conjunction.kind();
    return kind >= 0 && kind <= 3 ? static_cast<NDeployLog::Kind>(kind + 1) : NDeployLog::UNSPECIFIED;
}

NDeployLog::Kind desireKind(const manager::Desire::Nature& nature) {
    using namespace manager::Desire;
    if (dynamic_cast<const ProxyNature*>(&nature)) return NDeployLog::PROXY;
    if (dynamic_cast<const PointerNature*>(&nature)) return NDeployLog::POINTER;
    if (dynamic_cast<const AgentNature*>(&nature)) return NDeployLog::AGENT;
    if (dynamic_cast<const StringNature*>(&nature)) return NDeployLog::STRING;
    return NDeployLog::UNSPECIFIED;
}

void addRoles(const std::vector<RoleEntry>& entries,
              google::protobuf::RepeatedPtrField<NDeployLog::Role>* roles) {
    for (const RoleEntry& entry : entries) {
        NDeployLog::Role* role = roles->Add();
        role->set_pattern(entry.m_Pattern);
        role->set_role(entry.m_RoleName);
        role->set_taste(entry.m_Taste);
    }
}

std::atomic<std::uint32_t> g_DeployLogSequence{0};

}  // namespace

std::shared_ptr<Deploy> Deploy::create(const char* contextName, const std::shared_ptr<Deploy>& parent) {
    return std::shared_ptr<Deploy>(new Deploy(contextName, parent));
}

Deploy::Deploy(const char* contextName, const std::shared_ptr<Deploy>& parent)
    : m_Parent(parent),
      m_Model(&m_DefaultModel),
      m_Resolver(&Deploy::resolve),
      m_Regexes(new RegexCache),
      m_Log(typeid(Deploy*), contextName),
      m_Agents(new (std::nothrow) core::Agents) {
    if (!m_Agents)
        core::reportAssertion(1, 1, "reinterpret_cast<void*>(&m_Agents) != 0",
                              "qzcl/src/application/Deploy", 189);
}

Deploy::~Deploy() = default;

std::string Deploy::name() const { return typeid(Deploy).name(); }

std::string Deploy::resolve(const std::string& text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos) return text;
    const std::string section = text.substr(0, dot);
    const std::size_t end = text.find('.', dot + 1);
    const std::string key = text.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
    const base::config::Section handle = base::config::Configuration::getSection(section);
    return handle.getString(key, std::string());
}

void Deploy::setResolver(Resolver resolver) { m_Resolver = std::move(resolver); }

bool Deploy::readScript(const std::string& text) {
    std::vector<std::string> factories;
    for (const auto& factory : manager::factoryRegistry())
        if (factory) factories.push_back(factory->getName());
    core::Agents& agents = *m_Agents;
    DeployScript script(m_Log, std::move(factories), m_Resolver, [&agents](const AgentSetting& setting) {
        if (setting.m_HasTimeout) agents.setTimeout(setting.m_Name, setting.m_Timeout, true);
        if (setting.m_HasLogThreshold)
            agents.setLogThresholdTime(setting.m_Name, setting.m_LogThreshold, true);
    });
    const base::log::ContextStandard kpi(typeid(Deploy), "KPI");
    base::log::KPIMonitor monitor(kpi, "readScript", 1000);
    monitor.start(nullptr);
    const bool result = script.read(text, m_Settings, m_Instances);
    monitor.stop(nullptr);
    monitor.report();
    return result;
}

bool Deploy::createInstances() {
    const manager::FactoryList& registry = manager::factoryRegistry();
    std::map<std::string, int> counts;
    for (const auto& factory : registry)
        if (factory) counts[factory->getName()];
    bool result = true;
    int created = 0;
    const base::config::Section managerSection = base::config::Configuration::getSection("manager");

    for (DeployInfo& record : m_Instances) {
        std::shared_ptr<manager::IManagerFactory> factory;
        for (const auto& candidate : registry)
            if (candidate && candidate->getName() == record.m_Name) {
                factory = candidate;
                break;
            }
        const std::string plain = record.description(false);
        if (!factory) {
            if (record.m_Optional) {
                m_Log.debug("create %s not existing but optional", plain.c_str());
            } else {
                m_Log.error("create %s not existing", plain.c_str());
                result = false;
            }
            continue;
        }
        if (!managerSection.getBool("enable_" + record.m_Alias, record.m_Enabled)) {
            m_Log.debug("create %s disabled", plain.c_str());
            continue;
        }
        record.m_Factory = factory;
        try {
            if (factory->isInternal()) {
                record.m_Manager = factory->createShared();
            } else {
                if (record.m_ServiceAgent.empty()) {
                    m_Log.warn("service agent name must not empty creating %s", plain.c_str());
                    result = false;
                    continue;
                }
                record.m_Model = m_Model;
                const core::Agent agent =
                    m_Agents->getAgent(record.m_ServiceAgent, m_Settings.m_ServiceAgentTimeout, 1,
                                       [&factory] { return factory->createServiceAgent(); });
                record.m_Manager = factory->create(core::ResourcesBinder(m_Model, agent));
            }
        } catch (const std::exception& e) {
            record.m_Manager.reset();
            m_Log.error("create %s failed: %s", plain.c_str(), e.what());
        } catch (...) {
            record.m_Manager.reset();
            m_Log.error("create %s failed", plain.c_str());
        }
        m_Log.verbose("create %s", plain.c_str());
        ++counts[record.m_Name];
        ++created;
    }

    m_Log.debug("available manager implementations:%d instances:%d", static_cast<int>(registry.size()),
                created);
    for (const auto& count : counts)
        if (count.second != 1) m_Log.debug("instance:%s count:%d", count.first.c_str(), count.second);
    return result;
}

bool Deploy::start(const std::string& fileName, const std::string& text) {
    m_Started = false;
    m_Instances.clear();

    if (!readScript(text)) {
        informationDump(false);
        return false;
    }

    bool result = false;
    if (!createInstances()) {
        m_Log.error("create instances failed");
    } else {
        if (m_Settings.m_WatchdogCycleTime != 0) {
            m_Agents->setStatisticCycleTime(m_Settings.m_StatisticCycleTime);
            m_Agents->startWatchdog(m_Settings.m_WatchdogCycleTime);
        }
        if (!m_Agents->startAgents())
            base::log::assertionFailed("qzcl/src/application/Deploy", 325, "m_Agents.start()", nullptr);
        if (wire()) {
            for (DeployInfo& record : m_Instances)
                if (auto* server = dynamic_cast<SystemInformationServer*>(record.m_Manager.get()))
                    server->setDeploy(this);
            applyStartupDelays();
            m_Agents->releaseAgents();
            result = true;
        }
    }

    const core::Agent worker = m_Agents->getAgent("SystemInformationWorker", 0, 1);
    if (worker.isAvailable()) {
        core::exec::Procedure delay(detail::StartupDelay{m_Log, "SystemInformationWorker", 1000});
        worker.post(delay);
        core::exec::Procedure record(detail::LogDeploy{this, result, m_Instances, fileName});
        worker.post(record);
    }
    m_Started = result;
    return result;
}

void Deploy::applyStartupDelays() {
    struct Delay {
        std::string agentName;
        core::Agent agent;
        unsigned delay;
    };
    std::map<core::Agent, Delay> table;
    const base::config::Section mainSection = base::config::Configuration::getSection("main");
    for (const DeployInfo& record : m_Instances) {
        if (!record.m_Manager || !record.m_Manager->getAgent().isAvailable()) continue;
        const core::Agent& agent = record.m_Manager->getAgent();
        const unsigned delay = mainSection.getUInt("startup_delay_" + record.m_Alias, record.m_StartupDelay);
        auto it = table.find(agent);
        if (it != table.end()) {
            if (delay != it->second.delay) {
                const unsigned reduced = std::min(delay, it->second.delay);
                m_Log.warn("Startup delay ambiguous '%s' reduce %u to %u for agent '%s'",
                           record.description(true).c_str(), it->second.delay, reduced,
                           it->second.agentName.c_str());
                it->second.delay = reduced;
            }
        } else if (delay != 0) {
            table.emplace(agent, Delay{record.m_ServiceAgent, agent, delay});
        }
    }
    for (auto& entry : table) {
        if (entry.second.delay == 0) continue;
        core::exec::Procedure job(detail::StartupDelay{m_Log, entry.second.agentName, entry.second.delay});
        entry.second.agent.post(job);
    }
    for (DeployInfo& record : m_Instances) {
        if (!record.m_Manager) continue;
        manager::Common* manager = record.m_Manager.get();
        if (!manager->getAgent().isAvailable()) {
            manager->setBooted(true);
            continue;
        }
        const std::string plain = record.description(false);
        core::exec::Procedure job(detail::CallStart{manager, m_Log, plain});
        if (!manager->getAgent().post(job)) {
            // A start that cannot run must not hold the stop up until its time-outs.
            m_Log.error("start of %s refused by its agent", plain.c_str());
            manager->setBooted(true);
            manager->setFinished(true);
        }
    }
}

void Deploy::logDeploy(bool result, const std::vector<DeployInfo>& records,
                       const std::string& fileName) const {
    NDeployLog::DeployLog message;
    message.set_sequence(++g_DeployLogSequence);
    message.set_script(fileName);
    for (const DeployInfo& record : records) {
        NDeployLog::Deployable* deployable = message.add_deployable();
        deployable->set_name(record.m_Name);
        if (record.m_Alias != record.m_Name) deployable->set_alias(record.m_Alias);
        if (!record.m_ServiceAgent.empty()) deployable->set_agent(record.m_ServiceAgent);
        if (record.m_StartupDelay != 0) deployable->set_startup_delay(record.m_StartupDelay);
        if (record.m_Optional) deployable->set_is_optional(true);
        if (record.m_Manager) {
            deployable->set_created(true);
            deployable->set_wired(record.m_Wired);
            deployable->set_wire_time_ms(record.m_WireTimeMs);
        }
        if (record.m_Ambiguous != 0) deployable->set_ambiguous(record.m_Ambiguous);
        for (const auto& entry : record.m_Provided) {
            if (!entry.second) continue;
            NDeployLog::Resource* resource = deployable->add_provided();
            resource->set_kind(conjunctionKind(*entry.second));
            resource->set_name(entry.second->alias());
        }
        for (const auto& desire : record.m_Desires) {
            if (!desire) continue;
            NDeployLog::Resource* resource = deployable->add_desired();
            resource->set_kind(desireKind(*desire));
            resource->set_name(desire->qualifiedName());
            resource->set_required(desire->isRequired());
        }
        for (std::size_t i = 0; i < record.m_Resolved.size(); ++i) {
            const auto& entry = record.m_Resolved[i];
            if (!entry.second) continue;
            NDeployLog::Resource* resource = deployable->add_resolved();
            resource->set_kind(conjunctionKind(*entry.second));
            resource->set_name(entry.second->name());
            if (i < record.m_Sources.size()) resource->set_source(record.m_Sources[i]);
        }
        for (const auto& desire : record.m_Unresolved) {
            if (!desire) continue;
            NDeployLog::Resource* resource = deployable->add_unresolved();
            resource->set_kind(desireKind(*desire));
            resource->set_name(desire->name());
            resource->set_required(desire->isRequired());
        }
        addRoles(record.m_Exports, deployable->mutable_exports());
        addRoles(record.m_Imports, deployable->mutable_imports());
    }
    message.set_result(result);
    m_Log.debugBinary(message);
}

}  // namespace deploy
}  // namespace app
}  // namespace qz
